// GAJO, PRITTL and WARNEG: the heading block, the legend line and the
// square-root notes of the report sections.
#include "report/headings.h"

#include <cstdlib>

#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {

namespace {

// Both parts must hold: the listing item is 0 and this is a later replication or data pass. The
// first one is therefore never skipped.
bool listing_skips(const Run& run) {
  return run.item(OUT_LISTING) == 0 && (run.SIMINF.CURREP > 1 || run.DataPass > 1);
}

// The count is kept in the list's own array, at index kMaxListVariables.
int categorical_count(const Run& run) { return run.BWVARS.CategoricalList[kMaxListVariables]; }

// The method piece and theory piece of the title of |c| in 1..3; false when
// the heading has no title line.
bool title_pieces(const Run& run, int c, int t, std::string& method, std::string& theory) {
  // Heterogeneous kurtosis is tested first and so overrides `t`; least squares (c = 1) then has no
  // title.
  const bool hk = run.HeterogeneousKurtosisMode != 0;
  if (hk) {
    if (c == 1) return false;
    method =
        c == 2 ? "  GENERALIZED LEAST SQUARES SOLUTION " : "  ITERATIVELY REWEIGHTED LEAST SQUARES SOLUTION ";
    theory = "(HETEROGENEOUS KURTOSIS DISTRIBUTION THEORY)";
    return true;
  }
  if (t != 1) {
    if (c == 1)
      method = "  LEAST SQUARES SOLUTION ";
    else if (c == 2)
      method = run.SPECIFICATIONS.RGLSSW == 1 ? "  REGULARIZED GENERALIZED LEAST SQUARES SOLUTION "
                                              : "  GENERALIZED LEAST SQUARES SOLUTION ";
    else
      method = "  MAXIMUM LIKELIHOOD SOLUTION ";
    theory = "(NORMAL DISTRIBUTION THEORY)";
    return true;
  }
  const bool linearized = run.TECH.ITRELP < 2;
  if (c == 1 || c == 2) {
    method = c == 1 ? "  LEAST SQUARES SOLUTION " : "  GENERALIZED LEAST SQUARES SOLUTION ";
    theory = linearized ? "(ELLIPTICAL DISTRIBUTION THEORY) LINEARIZED ESTIMATION"
                        : "(ELLIPTICAL DISTRIBUTION THEORY)";
  } else {
    // The theory is already part of the method text here, so `theory` holds only the suffix or
    // stays empty.
    method = "  ITERATIVELY REWEIGHTED LEAST SQUARES SOLUTION (ELLIPTICAL DISTRIBUTION THEORY)";
    theory = linearized ? " LINEARIZED ESTIMATION" : "";
  }
  return true;
}

}  // namespace

// GAJO(c, t): the heading block. c = 0 prints no method title; a negative c
// prints the title of |c| without the multiple-population line; t = 1 picks
// the elliptical titles. Skipped entirely (NLPAGE unchanged) when the
// listing is off in a repeated replication or pass.
void GAJO(Run& run, int c, int t) {
  // Returning before any assignment leaves the Heading fields as the last printed heading set
  // them.
  if (listing_skips(run)) return;
  const int ac = std::abs(c);
  run.Heading.MethodCode = ac;
  run.NLPAGE = 0;
  const int G = run.NGRDEF;
  int gp = 1;
  // Brings the group into 1..G before it indexes the titles: with G = 3, an IGROUP of 5 becomes 3
  // and 0 becomes 1.
  if (G > 1) {
    int m = run.IGROUP < G ? run.IGROUP : G;
    if (m >= 2) gp = m;
  }
  run.Heading.TitleGroup = gp;
  report_blank(run);
  if (G > 1) {
    std::string title = run.CTLNAM.TITLE60[gp - 1];
    title.resize(kTitleLength, ' ');
    report(run, "  TITLE:   " + title);
    report_blank(run);
    // The MUML mode counts as multilevel only when GOTSEC also reports the equations section.
    const bool multilevel =
        run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
        (run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML && GOTSEC(run, SEC_EQUATIONS, 0));
    if (multilevel) {
      // Consecutive groups form within/between pairs: group 3 is level 1 of pair 2, group 4 is
      // level 2 of pair 2. Level and Pair are assigned only in this branch and otherwise keep
      // earlier values.
      const int level = (gp - 1) % 2 + 1;
      const int pair = (gp - 1) / 2 + 1;
      run.Heading.Level = level;
      run.Heading.Pair = pair;
      const std::string text = level == 1 ? "  WITHIN-LEVEL" : " BETWEEN-LEVEL";
      if (G < 3) {
        report(run, "  MULTI-LEVEL ANALYSIS:" + text);
      } else {
        report(run, "  MULTI-LEVEL ANALYSIS:" + text + " FOR GROUP" + edit_I(pair, 3));
        report_blank(run);
      }
    } else if (c >= 0) {
      report(run, "  MULTIPLE POPULATION ANALYSIS, INFORMATION IN GROUP" + edit_I(gp, 3));
      report_blank(run);
    }
  }
  // With c = 0 the group lines above are still printed; only the method title is left out.
  if (ac == 0) return;
  const bool categorical = categorical_count(run) > 0;
  // Checked ahead of the method code, so these two modes replace every other title, including that
  // of method 4.
  if (run.TECH.PLSMOD == 11 || run.TECH.PLSMOD == 12) {
    report(run, "  EFFICIENT PARTIAL LEAST SQUARES SOLUTION (NORMAL DISTRIBUTION THEORY)");
    return;
  }
  if (ac == 4) {
    std::string theory = categorical            ? "(ZOD, ZUVU, AND ZAVEZED THEORY)"
                         : run.TECH.ITRADF >= 2 ? "(ARBITRARY DISTRIBUTION THEORY)"
                                                : "(ARBITRARY DISTRIBUTION THEORY) LINEARIZED ESTIMATION";
    report(run, "  GENERALIZED LEAST SQUARES SOLUTION " + theory);
    return;
  }
  std::string method, theory;
  if (ac <= 3 && title_pieces(run, ac, t, method, theory)) report(run, method + theory);
  // Independent of the title test, so this line can follow even when title_pieces returned false.
  if (categorical && run.SPECIFICATIONS.JROBST == 1)
    report(run, "  WITH ROBUST STATISTICS (ZOD, ZUVU, AND ZAVEZED OPTIMAL WEIGHT MATRIX)");
}

// The order of the tests decides: c = 4 wins over any k, and k = 2 keeps the plain legend even in
// an ML multilevel run.
void PRITTL(Run& run, int c, int k) {
  if (c == 4)
    report(run, "  (YUAN-ZAVEZED CORRECTED AGLS STATISTICS IN PARENTHESES)");
  else if (k == 2)
    report(run, "  (ROBUST STATISTICS IN PARENTHESES)");
  else if (k == 3 || run.SPECIFICATIONS.MultilevelMode == kMultilevelML)
    report(run, "  (YUAN-ZAVEZED ROBUST STATISTICS IN PARENTHESES)");
  else if (categorical_count(run) > 0)
    report(run, "  (CATEGORICAL-VARIABLE ROBUST STATISTICS IN PARENTHESES)");
  else
    report(run, "  (ROBUST STATISTICS IN PARENTHESES)");
}

// `flags` is a sum: 1 prints the note for m1, 2 the note for m2 with its R-squared line, 3 both.
// PRIEQU collects such a sum over its terms, while the effect printers pass 1, so their blank m2
// is not used.
void WARNEG(Run& run, int flags, char m1, char m2) {
  const std::string text = " IN COMPUTING THIS COEFFICIENT, SQRT(NEGATIVE) WAS ENCOUNTERED.";
  if (flags % 2 == 1) {
    report_blank(run);
    report(run, std::string(" ") + m1 + text);
  }
  if (flags >= 2) {
    report_blank(run);
    report(run, std::string(" ") + m2 + text);
    report(run, "   IN ADDITION, R-SQUARE WAS SET EQUAL TO 1.0");
  }
}

}  // namespace zav
