// The current group's variable lists built from its stored EQUATIONS and
// VARIANCES sections (GETIND with GETDEP, GETEQU and GETVAR), the
// variables added for auxiliary variables and moderation (AUXIND,
// MODRTRF), the check of user labels against the default names (OKLABL),
// the filing of a group's lists (CLEAR) and the rebuilding of every
// group's lists before a repeated pass (PRZAVST).
//
// Lists (BWVARS): DVLIST, DFLIST dependent V's and F's; IVLIST, IFLIST,
// ELIST, DLIST independent V's, F's, E's and D's; AuxiliaryList. Filed
// lists (GroupVariableLists, from word 1 of WORK): per group, in that
// order, the sorted lists and the auxiliary V's; LISTPOS words used.
#include <algorithm>
#include <string>

#include "base/base.h"
#include "missing/missing.h"
#include "platform/edits.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav {

namespace {

const char kLetters[] = "VFED";

void sizes(Run& run) {
  BWVarsRecord& b = run.BWVARS;
  b.NV = b.NDV + b.NIV;
  b.NV2 = b.NV * (b.NV + 1) / 2;
  b.M = b.NDV + b.NDF;
  b.N = b.NIV + b.NIF + b.NE + b.ND;
  b.N2 = b.N * (b.N + 1) / 2;
}

bool in_list(const std::int32_t* list, int n, int value) {
  return std::find(list, list + n, value) != list + n;
}

}  // namespace

// GETDEP: the dependent variable on the left of one equation.
void GETDEP(Run& run, int len, const char* stmt, const char* labels, int nlab) {
  if (run.TECH.MODERA != 0 && len > 0 && stmt[0] == '(') return;
  int pos = 1, kind = 0, num = 0, term = 0;
  GETLAB(run, labels, nlab, stmt, len, 5, pos, kind, num, term);
  if (kind == 0) return;
  if (pos > len || stmt[pos - 1] != '=') {
    int status = 0;
    EQUERR(run, 0, status, stmt, len);
    return;
  }
  if (kind == 3 || kind == 4) {
    GLBERR(run, 5, 0, stmt, len);
    return;
  }
  int status = 0;
  UPDVAR(run, num, -kind, status);
  if (status == 1) GLBERR(run, 6, 0, stmt, len);
}

// GETVAR: the variables of one VARIANCES statement, entered as independent;
// a dependent one is reported (ERROR 181) and left out.
void GETVAR(Run& run, int len, const char* stmt, const char* labels, int nlab) {
  int pos = 1;
  for (;;) {
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, stmt, len, 2, pos, kind, n1, n2, term);
    if (kind == 0) return;
    const int errors = run.NERR;
    for (int v = n1; v <= n2; ++v) {
      int status = 0;
      UPDVAR(run, v, kind, status);
      // A full list takes no more: the rest of a long range is not tried.
      if (run.NERR > errors) return;
      if (status == 2 && SHOWMSG(run, 1, 181)) {
        report_blank(run);
        report(run, std::string(" *** ERROR *** DEPENDENT VARIABLE ") + kLetters[kind - 1] + edit_I(v, 3) +
                        " SPECIFIED" + " IN VARIANCE SECTION");
      }
    }
    if (term == 1) return;
    ++pos;
  }
}

// AUXIND: an E for every auxiliary variable, unless MISSING=TS.
void AUXIND(Run& run) {
  BWVarsRecord& b = run.BWVARS;
  if (b.NAUX <= 0 || run.SPECIFICATIONS.MissingMode == kMissingTS) return;
  for (int i = 0; i < b.NAUX; ++i) {
    int status = 0;
    UPDVAR(run, b.AuxiliaryList[i], 3, status);
  }
}

// MODRTRF: in a moderation analysis every D n becomes the dependent F n;
// factors of the user's own are refused.
void MODRTRF(Run& run) {
  BWVarsRecord& b = run.BWVARS;
  if (b.NDF == 0 && b.NIF == 0) {
    for (int i = 0; i < b.ND; ++i) {
      int status = 0;
      UPDVAR(run, b.DLIST[i], -2, status);
    }
    return;
  }
  if (SHOWMSG(run, 1, 414)) {
    report_blank(run);
    report(run, " *** ERROR *** FACTORS ARE DISALLOWED IN MODERATION ANALYSIS.");
  }
  run.NERR = 1;
}

// OKLABL: a label of the default form (V, F, E or D, at most three digits
// and a blank) that names another variable of the group is refused
// (ERROR 124); V k at entry k, F k at entry NVLAB + 1 + k and V999 beyond
// NVLAB name their own variable and are accepted.
void OKLABL(Run& run, const char* labels, int nlab) {
  const BWVarsRecord& b = run.BWVARS;
  bool shown = false, any = false;
  std::string line;
  int on_line = 0;
  for (int i = 1; i <= nlab; ++i) {
    const char* lab = labels + 8 * (i - 1);
    int kind = 0;
    for (int k = 0; k < 4; ++k)
      if (lab[0] == kLetters[k]) kind = k + 1;
    if (kind == 0) continue;
    int num = 0, p = 1;
    while (p < 5 && lab[p] >= '0' && lab[p] <= '9') num = num * 10 + (lab[p++] - '0');
    if (p == 1 || p >= 5 || lab[p] != ' ') continue;  // not of the default form
    bool own = (kind == 1 && num == i && i <= run.NVLAB) || (kind == 2 && i == run.NVLAB + 1 + num) ||
               (kind == 1 && num == 999 && i > run.NVLAB);
    if (own) continue;
    bool conflict = false;
    switch (kind) {
      case 1:
        conflict = in_list(b.DVLIST, b.NDV, num) || in_list(b.IVLIST, b.NIV, num);
        break;
      case 2:
        conflict = in_list(b.DFLIST, b.NDF, num) || in_list(b.IFLIST, b.NIF, num);
        break;
      case 3:
        conflict = in_list(b.ELIST, b.NE, num);
        break;
      default:
        conflict = in_list(b.DLIST, b.ND, num);
        break;
    }
    if (!conflict) continue;
    if (!any) {
      any = true;
      shown = SHOWMSG(run, 1, 124);
      if (shown) {
        report_blank(run);
        report(run, " *** ERROR *** THESE USER-SPECIFIED LABELS ARE IDENTICAL TO");
        report(run, std::string(15, ' ') + "THE DEFAULT LABELS OF OTHER VARIABLES IN THE MODEL--");
        report_blank(run);
      }
    }
    line += ' ';
    line += std::string(lab, 8);
    if (++on_line == 8) {
      if (shown) report(run, line);
      line.clear();
      on_line = 0;
    }
  }
  if (!any) return;
  if (shown) {
    if (on_line > 0) report(run, line);
    report_blank(run);
    report(run,
           std::string(" PLEASE AVOID LABELS WHICH CONSIST OF V, F, E, OR D, FOLLOWED") + " BY A NUMBER,");
    report(run, " ALTHOUGH V1=V1, F5=F5, ETC., ARE OK.");
  }
  run.NERR += 1;
}

// GETIND: the current group's lists from its stored sections. The label
// table is found through the LABELS slot (characters before it * 1000 +
// number of entries).
void GETIND(Run& run, const GroupBlockView& group) {
  // The label table's start and count are kept in words of their own (the
  // LABELS slot's packing cannot hold 1000 entries or more).
  const LabelTableView table = label_table(run, run.IGROUP, group);
  const char* labels = table.labels;
  const int nlab = table.count;
  auto each = [&](int slot, int n, void (*f)(Run&, int, const char*, const char*, int)) {
    const char* p = group.section_text(slot);
    for (int i = 1; i <= n; ++i) {
      const int len = group.length(slot, i);
      f(run, len, p, labels, nlab);
      if (run.NERR > 0) return false;
      p += len;
    }
    return true;
  };
  if (group.has(SLOT_EQUATIONS)) {
    int n = group.count(SLOT_EQUATIONS) - (run.RELSTG == 1 ? 1 : 0);
    if (!each(SLOT_EQUATIONS, n, GETDEP)) return;
    // The auxiliary V's become dependent V's (each gets an equation of its
    // own from the auxiliary terms).
    AUXDEP(run);
    if (run.NERR > 0) return;
    if (!each(SLOT_EQUATIONS, n, GETEQU)) return;
  } else {
    AUXDEP(run);
    if (run.NERR > 0) return;
  }
  if (group.has(SLOT_VARIANCES) && run.RELSTG != 2)
    if (!each(SLOT_VARIANCES, group.count(SLOT_VARIANCES), GETVAR)) return;
  AUXIND(run);
  if (run.TECH.MODERA != 0) MODRTRF(run);
  if (run.NERR > 0) return;
  sizes(run);
  OKLABL(run, labels, nlab);
}

// CLEAR: sorts group g's lists, files its counts and appends its lists to
// `save` (GroupVariableLists, save[0] is word 1) after LISTPOS words.
void CLEAR(Run& run, int g, std::int32_t* save) {
  BWVarsRecord& b = run.BWVARS;
  sizes(run);
  std::int32_t* lists[6] = {b.DVLIST, b.DFLIST, b.IVLIST, b.IFLIST, b.ELIST, b.DLIST};
  std::int32_t* counts[6] = {&b.NDV, &b.NDF, &b.NIV, &b.NIF, &b.NE, &b.ND};
  for (int k = 0; k < 6; ++k) std::sort(lists[k], lists[k] + *counts[k]);
  std::sort(b.AuxiliaryList, b.AuxiliaryList + b.NAUX);
  if (b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999 && run.SPECIFICATIONS.IANALY != 3 &&
      run.SPECIFICATIONS.IANALY != 12)
    run.SPECIFICATIONS.IANALY = 1;

  if (run.IDEBUG == 2 || run.IDEBUG == 9) {
    static const char* const kNames[7] = {
        " DEP V=", " DEP F=", " IND V=", " IND F=", " IND E=", " IND D=", " AUX V="};
    for (int k = 0; k < 7; ++k) {
      const std::int32_t* list = k < 6 ? lists[k] : b.AuxiliaryList;
      const int n = k < 6 ? *counts[k] : b.NAUX;
      std::string line = kNames[k];
      for (int i = 0; i < n; ++i) {
        if (i > 0 && i % 20 == 0) {
          report(run, line);
          line = std::string(7, ' ');
        }
        line += edit_I(list[i], 4);
      }
      report(run, line);
    }
  }

  for (int k = 0; k < 6; ++k) run.count(g, k + 1) = *counts[k];
  run.count(g, GC_NCONST) = b.NCONST;
  run.count(g, GC_NINEQ) = b.NINEQ;
  run.GroupAuxCounts[g - 1] = b.NAUX;

  if (run.NGRDEF == 1 && (run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
                          run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML)) {
    run.LISTPOS = 2;
    return;
  }
  int at = run.LISTPOS;
  for (int k = 0; k < 7; ++k) {
    std::int32_t* list = k < 6 ? lists[k] : b.AuxiliaryList;
    const int n = k < 6 ? *counts[k] : b.NAUX;
    for (int i = 0; i < n; ++i) {
      save[at++] = list[i];
      list[i] = 0;
    }
  }
  run.LISTPOS += b.M + b.N + b.NAUX;
  for (int k = 0; k < 6; ++k) *counts[k] = 0;
  b.NCONST = 0;
  b.NINEQ = 0;
  b.NAUX = 0;
}

// PRZAVST: rebuilds every group's lists from the directory `dir` (STMDIR
// word 1) and the store `text`. Replicated groups 1..NGRDEF-1 read group
// 1's block and text, the last group the copy that follows them.
void PRZAVST(Run& run, std::int32_t* save, const std::int32_t* dir, const char* text) {
  const std::int32_t* block = dir + (kFirstBlockWord - 1);
  const char* t = text;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    run.IGROUP = g;
    BWVarsRecord& b = run.BWVARS;
    b.NDV = b.NDF = b.NIV = b.NIF = b.NE = b.ND = 0;
    GETIND(run, GroupBlockView{block, t});
    CLEAR(run, g, save);
    const bool stay = run.REPGRP && g < run.NGRDEF - 1;
    if (!stay) {
      const int len = dir[g - 1];
      block += block[0];
      t += len;
    }
  }
}

}  // namespace zav
