// CHKVAR and CHKLST: read a parameter written (X,Y) and find its code
// among the group's free parameters.
//
// A free parameter is coded matrix * 1000000 + row * 1000 + column: matrix
// 1 Phi (two independent variables, row >= column), 2 Gamma (dependent row,
// independent column), 3 Beta (two dependent variables). Dependent
// variables are numbered V's first, then F's; independent variables V's,
// F's, E's, then D's, by their positions in the group's lists.
#include <algorithm>

#include "reader/reader.h"

namespace zav {

namespace {

int position(const std::int32_t* list, int n, int value) {
  for (int i = 0; i < n; ++i)
    if (list[i] == value) return i + 1;
  return 0;
}

}  // namespace

// CHKLST: pair = {kind X, number X, kind Y, number Y}. `code` receives the
// parameter code (0 when the pair is not a parameter); when the code is in
// plist[0..nplist-1] at position i, `found` grows by i (and `flag` becomes
// -1 for a Beta code), otherwise `flag` becomes 1.
void CHKLST(Run& run, const int pair[4], const std::int32_t* plist, int nplist, int& found, int& flag,
            int& code, const char* text, int len) {
  const BWVarsRecord& b = run.BWVARS;
  int cls[2] = {0, 0}, index[2] = {0, 0};
  code = 0;
  for (int v = 0; v < 2; ++v) {
    const int kind = pair[2 * v], num = pair[2 * v + 1];
    int i = 0;
    if (kind == 3 || kind == 4) {
      i = kind == 3 ? position(b.ELIST, b.NE, num) : position(b.DLIST, b.ND, num);
      if (i == 0) {
        GLBERR(run, kind == 3 ? 2 : 3, 0, text, len);
        return;
      }
      cls[v] = 1;
      index[v] = b.NIV + b.NIF + (kind == 4 ? b.NE : 0) + i;
      continue;
    }
    const bool factor = kind == 2;
    if ((i = position(factor ? b.DFLIST : b.DVLIST, factor ? b.NDF : b.NDV, num)) > 0) {
      cls[v] = 2;
      index[v] = (factor ? b.NDV : 0) + i;
    } else if ((i = position(factor ? b.IFLIST : b.IVLIST, factor ? b.NIF : b.NIV, num)) > 0) {
      cls[v] = 1;
      index[v] = (factor ? b.NIV : 0) + i;
    }
  }
  if (cls[0] == 1 && cls[1] == 1)
    code = 1000000 + 1000 * std::max(index[0], index[1]) + std::min(index[0], index[1]);
  else if (cls[0] == 2 && cls[1] == 1)
    code = 2000000 + 1000 * index[0] + index[1];
  else if (cls[0] == 2 && cls[1] == 2)
    code = 3000000 + 1000 * index[0] + index[1];
  int at = code == 0 ? 0 : position(plist, nplist, code);
  if (at > 0) {
    found += at;
    if (code / 1000000 == 3) flag = -1;
  } else {
    flag = 1;
  }
}

// CHKVAR: reads (X,Y) at `pos` (on the "("). `result` is the parameter
// code with `mode` 1, otherwise its position in plist (0 when absent);
// with `mode` negative, `flag` becomes 999 when the pair is no parameter
// and Y is the constant V999. `term` is 1 when ";" follows.
void CHKVAR(Run& run, int& pos, int end, const char* text, const ParameterCodes& codes, int& term, int& flag,
            int& result, int mode, const LabelTableView& table) {
  const std::int32_t* plist = codes.plist;
  const int nplist = codes.nplist;
  const char* labels = table.labels;
  const int nlab = table.count;
  const int start = pos;
  const int saved = flag;
  flag = 0;
  ++pos;
  int kx = 0, nx = 0, ky = 0, ny = 0, t = 0;
  GETLAB(run, labels, nlab, text, end, 7, pos, kx, nx, t);
  bool ok = kx > 0 && t == -1;
  if (ok) {
    ++pos;
    GETLAB(run, labels, nlab, text, end, 7, pos, ky, ny, t);
    ok = ky > 0 && t == 0;
  }
  if (!ok) {
    result = 0;
    GLBERR(run, 7, 0, text + start - 1, end - start + 1);
    return;
  }
  term = t;
  ++pos;
  if (pos <= end && text[pos - 1] == ';') {
    term = 1;
  } else if (pos + 1 <= end && text[pos] == ';') {
    ++pos;
    term = 1;
  }
  flag = saved;
  int found = 0, code = 0;
  const int pair[4] = {kx, nx, ky, ny};
  CHKLST(run, pair, plist, nplist, found, flag, code, text, end);
  result = mode == 1 ? code : found;
  if (mode < 0 && flag == 0 && ky == 1 && ny == 999) flag = 999;
}

}  // namespace zav
