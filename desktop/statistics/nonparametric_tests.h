// The rank tests of the nonparametric run as functions of value vectors:
// the paired tests of two columns (sign, Wilcoxon signed-rank, Kendall's
// tau-b, Spearman's rho, the Kolmogorov-Smirnov two-sample test) and the
// Kruskal-Wallis and Friedman statistics. Columns hold the run's used cases
// in case order; a cell holding the missing marker leaves its case out of
// the paired tests and its value out of the Kolmogorov-Smirnov sample. Every
// p-value is two-tailed; a p-value of kNotComputed was not computed because
// too few cases were used.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace nonparametric {

constexpr double kNotComputed = 1.0e35;

struct SignTestResult {
  std::int32_t nonzero = 0;   // differences x - y different from 0
  std::int32_t positive = 0;  // differences above 0
  double p = 1.0;
};
struct WilcoxonResult {
  std::int32_t nonzero = 0;
  double T = 0.0;  // the smaller sum of like-signed ranks
  double p = 1.0;
};
struct CoefficientResult {
  double value = 0.0;  // tau, rho or D
  double p = 1.0;
};

SignTestResult SignTestPair(const double* x, const double* y, int N);
WilcoxonResult WilcoxonPair(const double* x, const double* y, int N);
CoefficientResult KendallPair(const double* x, const double* y, int N);
CoefficientResult SpearmanPair(const double* x, const double* y, int N);
CoefficientResult KolmogorovSmirnovPair(const double* x, const double* y, int N);
// The asymptotic tail probability of the two-sample statistic at lambda
// squared (D^2 nA nB / (nA + nB)).
double KolmogorovSmirnovTail(double lambda_squared);

// One test variable across K groups: group[c] the 0-based group of case c.
struct KruskalWallisResult {
  std::vector<std::int32_t> frequencies;  // K
  std::vector<double> rank_sums;          // K
  double H = 0.0;                         // after the tie correction
  double ties = 0.0;                      // sum of t^3 - t of the ranking
  std::int32_t n = 0;                     // values entered
};
KruskalWallisResult KruskalWallisVariable(const double* values, const std::int32_t* group, int N, int K);

// Friedman's rank sums over p columns of N cases: every case with all p
// values present is ranked within itself. `complete` gets the cases ranked.
std::vector<double> FriedmanRankSums(const std::vector<const double*>& columns, int N,
                                     std::int32_t* complete);
struct FriedmanResult {
  double Fr = 0.0;
  double W = 0.0;  // Kendall's coefficient of concordance
  std::int32_t df = 0;
  double p = 1.0;
};
FriedmanResult FriedmanStatistic(const std::vector<double>& rank_sums, int complete);

}  // namespace nonparametric

class DataSheetAccess;

namespace nonparametric {

// The run after the dialog's OK: test variables 1-based in sheet order
// (string variables already removed), the grouping variable or -1.
struct NonparametricRequest {
  std::vector<std::int32_t> variables;
  std::int32_t grouping = -1;
  bool complete_cases = true;
  bool sign = false, wilcoxon = false, kendall = false, spearman = false, kolmogorov = false;
  bool kruskal = false, friedman = false;
  // Called before each pair and each Kruskal-Wallis variable; false cancels
  // the run (no report).
  std::function<bool()> progress;
};
// False when it stopped before its completion box (after its message, or
// cancelled).
bool DoNonparametricTests(DataSheetAccess& sheet, const NonparametricRequest& request);

}  // namespace nonparametric
