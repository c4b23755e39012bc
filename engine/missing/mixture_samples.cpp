// The summary of an unstructured mixture run (MIXSMU): the fractions and
// the cases moved in every mixture sample, the groups' normalised kurtosis
// per sample, and three tables of the cases' probabilities: the posteriors
// of the final sample, the share of the samples that put the case in each
// group, and its posteriors averaged over the samples.
#include <algorithm>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "platform/edits.h"
#include "report/interface_file.h"

namespace zav {

namespace {

std::string probability(double v) { return mixture_probability(v); }

// One of the three case tables: its title, the groups' numbers, a row per
// case, the column means as the CP line, and the record of the values.
void case_table(Run& run, const std::string& title, const std::string& record, const std::vector<double>& v,
                int N, int K) {
  report_blank(run);
  report_blank(run);
  report_blank(run);
  report(run, title);
  report(run, " WITH COMPONENT PROBABILITIES (CP) AT BOTTOM");
  report_blank(run);
  report(run, " CASE   GROUPS");
  table_row(run, " ", 1, K, [](int j) { return edit_I(j + 1, 7); });
  auto at = [&](int i, int j) { return v[static_cast<std::size_t>(j) * N + i]; };
  for (int i = 0; i < N; ++i)
    table_row(run, edit_I(i + 1, 4), 4, K, [&](int j) { return probability(at(i, j)); });
  std::vector<double> cp(static_cast<std::size_t>(K), 0.0);
  for (int j = 0; j < K; ++j) {
    for (int i = 0; i < N; ++i) cp[j] += at(i, j);
    if (N > 0) cp[j] /= N;
  }
  table_row(run, " CP ", 4, K, [&](int j) { return probability(cp[j]); });
  ZVIDBL(run, record, v.data(), N, K);
}

}  // namespace

void mixture_samples_summary(Run& run, const MixtureSamples& m) {
  const int K = m.K, N = m.cases, S = static_cast<int>(m.shifts.size()), c = std::min(K, 8);
  report_blank(run);
  report_blank(run);
  report(run, " RESULTS OF" + edit_I(S, 5) + " MIXTURE SAMPLES");
  report_blank(run);
  report(run, std::string(8, ' ') + "# GROUP   FRACTIONS IN GROUPS");
  std::string groups = " SAMPLE  SHIFTS";
  for (int j = 1; j <= c; ++j) groups += edit_I(j, 7);
  report(run, groups);
  for (int s = 0; s < S; ++s) {
    std::string line = " " + edit_I(s + 1, 4) + edit_I(m.shifts[s], 9) + " ";
    for (int j = 0; j < c; ++j) line += probability(m.fractions[static_cast<std::size_t>(s) * K + j]);
    report(run, line);
  }
  ZVIDBL(run, "FRACTIONS IN GROUPS", m.fractions.data(), K, S);
  kurtosis_table(run, K, S, m.kurtosis.data());
  // The counts and sums over the samples divided by their number once, so
  // that each case's probabilities sum to 1 over the groups.
  std::vector<double> empirical(m.counts), average(m.sums);
  if (S > 0) {
    for (double& v : empirical) v /= S;
    for (double& v : average) v /= S;
  }
  case_table(run, " POSTERIOR PROBABILITIES BASED ON FINAL IPP ESTIMATOR", "POSTERIOR PROBABILITIES",
             m.posterior, N, K);
  case_table(run, " EMPIRICAL ASSIGNMENT PROBABILITIES BASED ON" + edit_I(S, 6) + " IPP SAMPLES",
             "EMPIRICAL ASSIGNMENT PROBABILITIES", empirical, N, K);
  case_table(run, " AVERAGE ASSIGNMENT PROBABILITIES BASED ON" + edit_I(S, 6) + " IPP SAMPLES",
             "AVERAGE ASSIGNMENT PROBABILITIES", average, N, K);
}

}  // namespace zav
