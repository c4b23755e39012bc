// The summary of a mixture run over its iterations (MIXSUM): the history of
// the log-likelihood (or, in classification mode, of the criterion and the
// cases moved) with the fractions in the groups, the log-odds of the last
// fractions against group 1, the information criteria AIC = -2L + 2k,
// BIC = -2L + 2k ln N and the Schwarz index -2L + k ln N, and the cases'
// posterior probabilities.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "platform/edits.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// G12.4, or F12.4 for a value outside -9999.999 .. 99999.999.
std::string history_value(double v) {
  return v < -9999.999 || v > 99999.999 ? edit_F(v, 12, 4) : edit_G(v, 12, 4);
}

std::string probability(double v) { return mixture_probability(v); }

std::string padded(std::string s, std::size_t width) {
  s.resize(std::max(s.size(), width), ' ');
  return s;
}

}  // namespace

std::string mixture_probability(double v) { return edit_F(v, 7, 3); }

void kurtosis_table(Run& run, int K, int columns, const double* kurtosis) {
  const int c = std::min(K, 8);
  report_blank(run);
  report(run, std::string(9, ' ') + "NORMALIZED KURTOSIS IN GROUP");
  std::string head = " ITER.";
  for (int j = 1; j <= c; ++j) head += edit_I(j, 9);
  report(run, head);
  for (int i = 0; i < columns; ++i) {
    std::string line = " " + edit_I(i + 1, 4) + "  ";
    for (int j = 0; j < c; ++j) line += edit_G(kurtosis[static_cast<std::size_t>(i) * K + j], 9, 3);
    report(run, line);
  }
  ZVIDBL(run, "NORMALIZED KURTOSIS IN GROUPS", kurtosis, K, columns);
}

void mixture_summary(Run& run, const MixtureHistory& h) {
  const int K = h.K, it = static_cast<int>(h.values.size()), c = std::min(K, 8);
  auto fraction = [&](int j, int col) { return h.fractions[static_cast<std::size_t>(col) * K + j]; };
  ZVIDBL(run, "FRACTIONS IN GROUPS", h.fractions.data(), K, it);
  report_blank(run);
  report(run, h.converged ? " *** MIXTURE MODELING CONVERGED AFTER" + edit_I(it, 5) + " ITERATIONS."
                          : " *** MIXTURE MODELING FAILED TO CONVERGE IN" + edit_I(it, 5) + " ITERATIONS.");
  std::string groups;
  for (int j = 1; j <= c; ++j) groups += edit_I(j, 7);
  if (!h.likelihood_mode) {
    report_blank(run);
    report(run, std::string(16, ' ') + "# GROUP   FRACTIONS IN GROUPS");
    report(run, " ITER.   FUNC.   SHIFTS " + groups);
    for (int i = 0; i < it; ++i) {
      std::string line = " " + edit_I(i + 1, 4) + history_value(h.values[i]) + edit_I(h.shifts[i], 9) + " ";
      for (int j = 0; j < c; ++j) line += probability(fraction(j, i));
      report(run, line);
    }
    kurtosis_table(run, K, it, h.kurtosis.data());
    return;
  }
  report_blank(run);
  report(run, std::string(16, ' ') + " FRACTIONS IN GROUPS");
  report(run, " ITER.  LOG LIKE. " + groups);
  for (int i = 0; i < it; ++i) {
    std::string line = " " + edit_I(i + 1, 4) + history_value(h.values[i]) + " ";
    for (int j = 0; j < c; ++j) line += probability(fraction(j, i));
    report(run, line);
  }
  // The log-odds of each shown group's fraction against group 1's in the
  // last iteration.
  report_blank(run);
  std::string logits(4, ' ');
  for (int j = 1; j < c; ++j)
    logits += std::string(4, ' ') + "C#" + edit_I(j, 2) + "=" +
              edit_F(std::log(fraction(j, it - 1) / fraction(0, it - 1)), 10, 4);
  report(run, logits);
  // The criteria in single precision.
  const double L = it > 0 ? h.values[it - 1] : 0.0, k = h.free, lnN = std::log(static_cast<double>(h.cases));
  const float aic = static_cast<float>(-2 * L + 2 * k), bic = static_cast<float>(-2 * L + 2 * k * lnN),
              schwarz = static_cast<float>(-2 * L + k * lnN);
  report_blank(run);
  report_blank(run);
  report(run, " INFORMATION INDEX VALUES FOR THE CHOSEN NUMBER OF GROUPS");
  report_blank(run);
  report(run, padded("   AIC", 36) + edit_G(aic, 9, 2));
  report(run, padded("   BIC", 36) + edit_G(bic, 9, 2));
  report(run, padded("   SCHWARZ INDEX", 36) + edit_G(schwarz, 9, 2));
  if (!h.print_posteriors) return;
  report_blank(run);
  report_blank(run);
  report(run, " POSTERIOR PROBABILITIES BASED ON FINAL ESTIMATOR");
  report_blank(run);
  report(run, " CASE  GROUP");
  // Ten to a line; the group numbers go on after 1 blank, the cases'
  // rows after 4.
  auto rows = [&](const std::string& first, std::size_t indent, auto cell) {
    table_row(run, first, indent, K, cell);
  };
  rows(" ", 1, [](int j) { return edit_I(j + 1, 7); });
  for (int i = 0; i < h.cases; ++i)
    rows(edit_I(i + 1, 4), 4,
         [&](int j) { return probability(h.posterior[static_cast<std::size_t>(j) * h.cases + i]); });
}

}  // namespace zav
