// GETEQU, EQUERR, UPDVAR and INSORT: the current group's variable lists
// (BWVARS: DVLIST, DFLIST dependent V's and F's; IVLIST, IFLIST, ELIST,
// DLIST independent V's, F's, E's, D's; 200 entries each).
#include <string>

#include "base/base.h"
#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {

// EQUERR: ERROR 175, an equation without "=".
void EQUERR(Run& run, int /*spare*/, int& status, const char* text, int len) {
  status = 1;
  run.NERR = 1;
  if (!SHOWMSG(run, 1, 175)) return;
  report_blank(run);
  report(run, std::string(10, ' ') + std::string(text, static_cast<std::size_t>(std::max(0, len))));
  report(run, "     \"=\" IS NOT FOUND IN EQUATION");
}

// GETEQU: enters the variables on the right of one equation as
// independent variables; coefficients and operators are passed over.
void GETEQU(Run& run, int len, const char* stmt, const char* labels, int nlab) {
  int eq = 0;
  for (int p = 1; p <= len; ++p)
    if (stmt[p - 1] == '=') {
      eq = p;
      break;
    }
  if (eq == 0) {
    int status = 0;
    EQUERR(run, 0, status, stmt, len);
    return;
  }
  int p = eq + 1;
  for (;;) {
    while (p <= len && !(stmt[p - 1] >= 'A' && stmt[p - 1] <= 'Z')) ++p;
    if (p > len) return;
    int kind = 0, num = 0, term = 0;
    GETLAB(run, labels, nlab, stmt, len, 8, p, kind, num, term);
    if (kind == 0) return;
    int status = 0;
    UPDVAR(run, num, kind, status);
    if (term == 1) return;
  }
}

// UPDVAR: enters variable `num` of `kind` (1 V, 2 F, 3 E, 4 D; negative for
// a dependent variable; any other kind counts as V). `status` 1: already
// dependent (a duplicate dependent), 2: entered as independent but already
// dependent.
void UPDVAR(Run& run, int num, int kind, int& status) {
  BWVarsRecord& b = run.BWVARS;
  status = 0;
  const bool dependent = kind < 0;
  int k = dependent ? -kind : kind;
  if (k < 2 || k > 4) k = 1;
  if (k <= 2) {
    const std::int32_t* list = k == 1 ? b.DVLIST : b.DFLIST;
    const int n = k == 1 ? b.NDV : b.NDF;
    for (int i = 0; i < n; ++i)
      if (list[i] == num) {
        status = dependent ? 1 : 2;
        return;
      }
  }
  std::int32_t* list = nullptr;
  std::int32_t* n = nullptr;
  if (dependent && k <= 2) {
    list = k == 1 ? b.DVLIST : b.DFLIST;
    n = k == 1 ? &b.NDV : &b.NDF;
  } else {
    switch (k) {
      case 1:
        list = b.IVLIST;
        n = &b.NIV;
        break;
      case 2:
        list = b.IFLIST;
        n = &b.NIF;
        break;
      case 3:
        list = b.ELIST;
        n = &b.NE;
        break;
      default:
        list = b.DLIST;
        n = &b.ND;
        break;
    }
    for (int i = 0; i < *n; ++i)
      if (list[i] == num) return;
  }
  if (*n >= kMaxListVariables) {
    if (SHOWMSG(run, 1, 357)) {
      static const char kLetters[] = "VFED";
      report_blank(run);
      report(run, std::string(" *** ERROR *** NUMBER OF ") + (dependent ? "  " : "IN") + "DEPENDENT " +
                      kLetters[k - 1] + "'S EXCEEDS" + edit_I(kMaxListVariables, 4));
    }
    run.NERR += 1;
    return;
  }
  list[(*n)++] = num;
}

// INSORT: inserts `value` into the ascending list[0..n-1] unless it is
// there already; the caller guarantees room.
void INSORT(std::int32_t* list, std::int32_t value, int& n) {
  int i = 0;
  while (i < n && list[i] < value) ++i;
  if (i < n && list[i] == value) return;
  for (int j = n; j > i; --j) list[j] = list[j - 1];
  list[i] = value;
  ++n;
}

}  // namespace zav
