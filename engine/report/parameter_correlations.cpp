// STPARA and the notes of the factor score coefficients.
#include "report/parameter_correlations.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// Index into the lower triangle stored by rows, 0-based for 1-based i and j in either order: (3,
// 2) and (2, 3) both give 3 + 2 - 1 = 4.
int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

// The result has 9 characters with or without names, which keeps the headings above their columns.
std::string pair_name(const char* names, int k) {
  if (names == nullptr) return "    ,    ";
  return std::string(names + 8 * static_cast<std::size_t>(k - 1), 4) + "," +
         std::string(names + 8 * static_cast<std::size_t>(k - 1) + 4, 4);
}

}  // namespace

void STPARA(Run& run, double* cov, const char* names, int method, int theory, int r) {
  // With no parameters nothing is printed and no interface record is written.
  if (r < 1) return;
  std::vector<int> kd(r + 1);
  STAND(cov, r, kd.data(), cov);
  HTMWRI(run, 10);
  report_blank(run);
  report(run, "  CORRELATIONS OF PARAMETER ESTIMATES");
  // A row starts with 14 characters (number, marker, name pair) and each value takes 10, so 6
  // columns need 74 characters and 10 need 114.
  const int C = run.PRTINF.JPROUT == 1 ? 6 : 10;
  const double limit = 1.0010000467300415;  // 1.001 in single precision
  for (int j1 = 1; j1 <= r; j1 += C) {
    const int j2 = std::min(j1 + C - 1, r);
    report_blank(run);
    report_blank(run);
    std::string numbers(10, ' '), heads(14, ' ');
    for (int j = j1; j <= j2; ++j) {
      numbers += edit_I(j, 10);
      heads += " " + pair_name(names, j);
    }
    report(run, numbers);
    report(run, heads);
    int lines = 7;
    // Rows above j1 have no lower-triangle element in this block. With r = 8 and C = 6 the first
    // block prints rows 1 to 8, row 3 with three values, and the second only rows 7 and 8.
    for (int i = j1; i <= r; ++i) {
      ++lines;
      const int last = std::min(i, j2);
      std::string values;
      char marker = ' ';
      for (int j = j1; j <= last; ++j) {
        const double v = cov[packed(i, j)];
        // One value beyond the limit marks the whole row of this block; the margin over 1 lets
        // rounding pass unmarked.
        if (v > limit || v < -limit) marker = '#';
        values += edit_F(v, 9, 3) + " ";
      }
      report(run, edit_I(i, 4) + marker + pair_name(names, i) + values);
      // The count starts at 7 and grows by one a row, so a new page begins after 50 rows.
      if (lines > 56) {
        GAJO(run, method, theory);
        report_blank(run);
        report(run, "  CORRELATIONS OF PARAMETER ESTIMATES (CONTINUED)");
        lines = 7;
      }
    }
  }
  GAJO(run, method, theory);
  // STAND has overwritten cov by now, so the record holds the correlations, in the same packed
  // order.
  ZVIDBL(run, "CORRELATIONS OF PARAMETER ESTIMATES", cov, 1, r * (r + 1) / 2);
}

// Computed and Failed print nothing. SHOWMSG is asked only once the outcome has matched, so a run
// consults at most the one warning that applies to it.
void factor_score_note(Run& run, FactorScoreOutcome outcome) {
  if (outcome == FactorScoreOutcome::FromSample && SHOWMSG(run, 3, 19)) {
    report_blank(run);
    report(run, " *** NOTE *** FACTOR SCORES ARE CALCULATED USING THE SAMPLE");
    report(run, std::string(14, ' ') + "COVARIANCE MATRIX BECAUSE THE MODEL COVARIANCE MATRIX IS");
    report(run, std::string(14, ' ') + "SINGULAR.");
  } else if (outcome == FactorScoreOutcome::BothSingular && SHOWMSG(run, 3, 21)) {
    report_blank(run);
    report(run, " *** NOTE *** FACTOR SCORES CANNOT BE CALCULATED BECAUSE");
    report(run, std::string(14, ' ') + "BOTH THE MODEL COVARIANCE MATRIX AND SAMPLE COVARIANCE");
    report(run, std::string(14, ' ') + "MATRIX ARE SINGULAR.  NO FILE WILL BE SAVED.");
  } else if (outcome == FactorScoreOutcome::ModelSingular && SHOWMSG(run, 3, 20)) {
    report_blank(run);
    report(run, " *** NOTE *** FACTOR SCORES CANNOT BE CALCULATED BECAUSE THE");
    report(run, std::string(14, ' ') + "MODEL COVARIANCE MATRIX IS SINGULAR AND THE SAMPLE");
    report(run, std::string(14, ' ') + "COVARIANCE MATRIX IS UNAVAILABLE.  NO FILE WILL BE SAVED.");
  }
}

}  // namespace zav
