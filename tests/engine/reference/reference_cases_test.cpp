// The reference cases run through zavcalc from command file to printed
// report, compared with the values an independent SEM program computed for
// the same data and model (tests/data/reference, README.md there).
//
// Each case is run as the user runs it, in a folder of its own holding the
// command file and its data. The command file gets a /PRINT section with
// FIT=ALL (the RMSEA and its interval, SRMR and the other indices are printed
// only then) and DIGITS=6, so that the estimates, standard errors and the
// standardized solution are printed with six decimals.
//
// Tolerances (the reference README): estimates, standardized values and fit
// measures to 1e-4 relative, standard errors to 1e-3 relative. Where the
// report prints fewer digits than that needs, half a unit of the last
// printed digit is allowed instead: the fit indices and the RMSEA are printed
// as F10.3 (0.0005), the probability of the chi-square as F13.5 (0.000005),
// the function value of the iterative summary as F13.5 (0.000005).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "report_numbers.h"

namespace zav::testing {
namespace {

const std::string kReference = ZAV_REFERENCE_DIR;

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The case's command file with a /PRINT section put before its /END.
std::string with_print_section(std::string text, const std::string& print) {
  const auto at = text.rfind("/END");
  EXPECT_NE(at, std::string::npos);
  text.insert(at, "/PRINT\n" + print + "\n");
  return text;
}

// Within `rel` relative, or half a unit of the last printed digit.
::testing::AssertionResult near(double printed, double expected, double rel, double half_unit) {
  const double tol = std::max(rel * std::fabs(expected), half_unit);
  if (std::fabs(printed - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "printed " << printed << ", reference " << expected << ", tolerance " << tol;
}

constexpr double kRelEstimate = 1e-4;
constexpr double kRelSe = 1e-3;
constexpr double kSixDecimals = 0.5e-6;
constexpr double kThreeDecimals = 0.5e-3;
constexpr double kFiveDecimals = 0.5e-5;

// The independence model of a case whose reference baseline differs from it
// (see GoodnessOfFitSummary): the case uses V1..V(used) of hs9.cov, and the
// reference baseline keeps the covariance of the exogenous pair free.
struct Baseline {
  int used = 0;  // 0: the reference baseline is the independence model
  int exogenous_a = 0, exogenous_b = 0;
};

struct Correction {
  const char* kind;
  const char* first;
  const char* second;
  double estimate;
};

// poldem_sem_miss: at the reference values the largest gradient element of
// the observed-data -2 ln L is 3e-4; two Newton steps (python numpy, central
// differences) bring it to 2e-7 and lower -2 ln L from 2919.52794973 to
// 2919.52794972. Only E4,E8, the weakest direction (SE 0.43), then moves by
// more than the relative 1e-4 of the comparison: 0.0932210 to 0.0932359.
const Correction kPoldemMissCorrections[] = {{"covariance", "E4", "E8", 0.09323588639605836}};

struct Case {
  const char* name;       // test name
  const char* command;    // command file in tests/data/reference
  const char* data;       // its data file ("" for a /MATRIX section)
  const char* estimates;  // NAME of NAME.estimates.csv ("" when there is none)
  const char* fit;        // NAME of NAME.fit.csv
  int cases;              // N
  const char* heading;    // the goodness-of-fit heading of its method
  bool fmin_divisor_n;    // the reference's fmin is T / (2N)
  Baseline baseline;
  // The engine's standard errors over the reference's: 1, or
  // sqrt(N / (N - 1)) where the reference divides the information by N and
  // the engine by N - 1 (GroupDivisor).
  double se_scale = 1.0;
  // A reference estimate replaced by the exact minimum where the reference
  // stopped short of it (kind, first, second, estimate), or none.
  const Correction* corrections = nullptr;
  int corrected = 0;
};

const char kMl[] = "  GOODNESS OF FIT SUMMARY FOR METHOD = ML";

const Case kCases[] = {
    {"hs9_cfa", "hs9_cfa.zav", "hs9.dat", "hs9_cfa_ml", "hs9_cfa_ml", 301, kMl, false, {}},
    // The same model from the covariance matrix (divisor N - 1) in /MATRIX:
    // the same reference values.
    {"hs9_cov", "hs9_cov.zav", "", "hs9_cfa_ml", "hs9_cfa_ml", 301, kMl, false, {}},
    {"hs9_cfa_gls",
     "hs9_cfa_gls.zav",
     "hs9.dat",
     "hs9_cfa_gls",
     "hs9_cfa_gls",
     301,
     "  GOODNESS OF FIT SUMMARY FOR METHOD = GLS",
     true,
     {}},
    {"poldem_sem", "poldem_sem.zav", "poldem.dat", "poldem_sem_ml", "poldem_sem_ml", 75, kMl, false, {}},
    // The hs9 model with uncorrelated factors (the nested model of hs9_cfa).
    {"hs9_orth", "hs9_orth.zav", "hs9.dat", "", "hs9_orth_ml", 301, kMl, false, {}},
    // A factor regressed on two measured variables, with free and with fixed
    // loadings.
    {"hs9_relcov", "hs9_relcov.zav", "hs9.dat", "hs9_relcov_ml", "hs9_relcov_ml", 301, kMl, false, {5, 4, 5}},
    {"hs9_relcov_fixed",
     "hs9_relcov_fixed.zav",
     "hs9.dat",
     "hs9_relcov_fixed_ml",
     "hs9_relcov_fixed_ml",
     301,
     kMl,
     false,
     {5, 4, 5}},
    // The distribution-free method and full-information ML with missing data.
    {"hs9_cfa_agls",
     "hs9_cfa_agls.zav",
     "hs9.dat",
     "hs9_cfa_agls",
     "hs9_cfa_agls",
     301,
     "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS",
     false,
     {}},
    // Its reference values: standard errors from the expected information
    // with divisor N (the engine's are those x sqrt(301/300), its divisor
    // being N - 1), chi-square -2 (ln L of the model - ln L of the saturated
    // model), which the engine prints as the likelihood-ratio chi-square.
    {"hs9_cfa_mlmiss",
     "hs9_cfa_mlmiss.zav",
     "hs9_miss7.dat",
     "hs9_cfa_mlmiss",
     "hs9_cfa_mlmiss",
     301,
     kMl,
     false,
     {},
     1.0016652800877812},
    // ANALYSIS=CORRELATION is not available under MISSING=ML: the run is
    // the covariance structure's, so hs9_cfa_mlmiss's values hold.
    {"hs9_corr_mlmiss",
     "hs9_corr_mlmiss.zav",
     "hs9_miss7.dat",
     "hs9_cfa_mlmiss",
     "hs9_cfa_mlmiss",
     301,
     kMl,
     false,
     {},
     1.0016652800877812},
    // So is it when a VS= variable gives the missing-data patterns (its
    // value one per pattern), which makes the run MISSING=ML.
    {"hs9_corr_vsmiss",
     "hs9_corr_vsmiss.zav",
     "hs9_miss7_vs.dat",
     "hs9_cfa_mlmiss",
     "hs9_cfa_mlmiss",
     301,
     kMl,
     false,
     {},
     1.0016652800877812},
    // The poldem model with its means (V999 paths) from data with missing
    // values: standard errors x sqrt(75/74) likewise.
    {"poldem_sem_miss",
     "poldem_sem_miss.zav",
     "poldem_miss.dat",
     "poldem_sem_miss",
     "poldem_sem_miss",
     75,
     kMl,
     false,
     {},
     1.0067340828210365,
     kPoldemMissCorrections,
     1},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The line by which a run says that it needs a part of the engine not built
// yet, or "".
std::string waits_for(const std::vector<std::string>& report) {
  for (const auto& line : report)
    if (line.find("NOT AVAILABLE IN THIS VERSION") != std::string::npos ||
        line.find("NOT BUILT YET") != std::string::npos)
      return line;
  return {};
}

// ln|R| of the correlation matrix of the variables `first`..`last` (1-based)
// of the full square covariance matrix `s`, by Cholesky decomposition.
double log_det_correlation(const std::vector<std::vector<double>>& s, int first, int last) {
  const int n = last - first + 1;
  std::vector<std::vector<double>> a(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      a[i][j] = s[first - 1 + i][first - 1 + j] /
                std::sqrt(s[first - 1 + i][first - 1 + i] * s[first - 1 + j][first - 1 + j]);
  double log_det = 0;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < j; ++k) a[j][j] -= a[j][k] * a[j][k];
    for (int i = j + 1; i < n; ++i) {
      for (int k = 0; k < j; ++k) a[i][j] -= a[i][k] * a[j][k];
      a[i][j] /= std::sqrt(a[j][j]);
    }
    log_det += std::log(a[j][j]);
    a[j][j] = std::sqrt(a[j][j]);
  }
  return log_det;
}

// The independence chi-square of the engine and the baseline chi-square of
// the reference program for `b`, from hs9.cov (divisor N - 1).
std::pair<double, double> baseline_chi_squares(const Baseline& b, int cases) {
  std::vector<std::vector<double>> s;
  std::istringstream in(slurp(kReference + "/hs9.cov"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<double> r;
    for (double v; row >> v;) r.push_back(v);
    if (!r.empty()) s.push_back(r);
  }
  EXPECT_EQ(s.size(), 9u);
  const double n1 = cases - 1;
  const double all = log_det_correlation(s, 1, b.used);
  const double pair = log_det_correlation(s, b.exogenous_a, b.exogenous_b);
  return {-n1 * all, -n1 * (all - pair)};
}

// Runs a command file of the reference folder as a user runs it, beside its
// data file, with `print` as its /PRINT section (none when empty) and
// `addition.second` put after the first `addition.first`; the report is
// "case.out".
class ReferenceRun : public Zavcalc {
 protected:
  std::vector<std::string> run_reference(const std::string& command, const std::string& data,
                                         const std::string& print,
                                         const std::pair<std::string, std::string>& addition = {}) {
    std::string text = slurp(kReference + "/" + command);
    if (!addition.first.empty()) {
      const auto at = text.find(addition.first);
      EXPECT_NE(at, std::string::npos) << addition.first;
      if (at != std::string::npos) text.insert(at + addition.first.size(), addition.second);
    }
    write(command, print.empty() ? text : with_print_section(text, print));
    if (!data.empty()) write(data, slurp(kReference + "/" + data));
    const Result r = run({"IN=" + command, "OUT=case.out", "NOBEEP"});
    EXPECT_EQ(r.status, 0) << r.out;
    return lines("case.out");
  }
};

constexpr char kFitAll[] = " FIT=ALL; DIGITS=6;";

class ReferenceCase : public ReferenceRun, public ::testing::WithParamInterface<Case> {
 protected:
  std::vector<std::string> run_case(const Case& c) { return run_reference(c.command, c.data, kFitAll); }
};

// The cases whose reference holds estimates.
std::vector<Case> cases_with_estimates() {
  std::vector<Case> out;
  for (const Case& c : kCases)
    if (*c.estimates != '\0') out.push_back(c);
  return out;
}

class ReferenceEstimates : public ReferenceCase {};

TEST_P(ReferenceEstimates, EstimatesStandardErrorsAndStandardizedSolution) {
  const Case& c = GetParam();
  const auto report = run_case(c);
  if (const auto w = waits_for(report); !w.empty()) GTEST_SKIP() << "waits for:" << w;
  const PrintedMap printed = read_parameters(report);
  auto expected = read_estimates(kReference + "/" + c.estimates + ".estimates.csv");
  ASSERT_FALSE(expected.empty());
  for (int k = 0; k < c.corrected; ++k) {
    const Correction& m = c.corrections[k];
    const auto e = std::find_if(expected.begin(), expected.end(), [&](const Expected& x) {
      return x.kind == m.kind && x.first == m.first && x.second == m.second;
    });
    ASSERT_NE(e, expected.end()) << m.first << "," << m.second;
    e->estimate = m.estimate;
  }

  for (const Expected& e : expected) {
    SCOPED_TRACE(e.kind + " " + e.first + " " + e.second);
    std::string key, std_key;
    // The standardized variance of an error E(n) or disturbance D(n) is the
    // square of the standardized coefficient of that term in the equation of
    // V(n) or F(n): 1 - R-squared.
    bool std_is_square = false;
    if (e.kind == "path") {
      key = "path:" + e.first + "," + e.second;
      std_key = "std." + key;
    } else if (e.kind == "mean") {
      // A mean is the coefficient of the constant V999 in the equation.
      key = "path:" + e.first + "," + e.second;
    } else if (e.kind == "variance") {
      key = "variance:" + e.first;
      if (e.first[0] == 'E' || e.first[0] == 'D') {
        std_key = "std.error:" + std::string(e.first[0] == 'E' ? "V" : "F") + e.first.substr(1);
        std_is_square = true;
      }
      // The standardized variance of a factor is 1 by definition and is not
      // printed.
    } else if (e.kind == "covariance") {
      key = pair_key("covariance", e.first, e.second);
      std_key = pair_key("std.covariance", e.first, e.second);
    } else {
      ADD_FAILURE() << "unexpected kind";
      continue;
    }
    const auto p = printed.find(key);
    ASSERT_NE(p, printed.end()) << "not printed: " << key;
    EXPECT_TRUE(near(p->second.estimate, e.estimate, kRelEstimate, kSixDecimals));
    ASSERT_TRUE(p->second.se.has_value()) << "no standard error printed for " << key;
    EXPECT_TRUE(near(*p->second.se, e.se * c.se_scale, kRelSe, kSixDecimals));
    if (std_key.empty() || std::isnan(e.standardized)) continue;
    const auto s = printed.find(std_key);
    ASSERT_NE(s, printed.end()) << "not printed: " << std_key;
    if (std_is_square) {
      const double v = s->second.estimate;
      EXPECT_TRUE(near(v * v, e.standardized, kRelEstimate, 2 * std::fabs(v) * kSixDecimals));
    } else {
      EXPECT_TRUE(near(s->second.estimate, e.standardized, kRelEstimate, kSixDecimals));
    }
  }
  // Every free parameter of the model was compared: the report prints as many
  // standard errors as the reference has rows.
  const auto with_se = std::count_if(printed.begin(), printed.end(), [](const auto& kv) {
    return kv.second.se.has_value() && kv.first.rfind("std.", 0) != 0;
  });
  EXPECT_EQ(static_cast<std::size_t>(with_se), expected.size());
}

TEST_P(ReferenceCase, GoodnessOfFitSummary) {
  const Case& c = GetParam();
  const auto report = run_case(c);
  if (const auto w = waits_for(report); !w.empty()) GTEST_SKIP() << "waits for:" << w;
  auto fit = read_fit(kReference + "/" + c.fit + ".fit.csv");
  ASSERT_TRUE(fit.count("chisq") && fit.count("df"));

  const int at = find_prefix(report, c.heading);
  ASSERT_GE(at, 0) << "no line " << c.heading;
  const std::vector<std::string> summary(report.begin() + at, report.end());

  // "  CHI-SQUARE =", F13.3, " BASED ON", I8, " DEGREES OF FREEDOM"; with
  // incomplete data "  LIKELIHOOD RATIO CHI-SQUARE =", F13.3, ...
  const bool lr = find_prefix(summary, "  LIKELIHOOD RATIO CHI-SQUARE =") >= 0;
  const auto chi = numbers_of(line_with(summary, lr ? "  LIKELIHOOD RATIO CHI-SQUARE =" : "  CHI-SQUARE ="));
  ASSERT_EQ(chi.size(), 2u);
  EXPECT_TRUE(near(chi[0], fit.at("chisq"), kRelEstimate, kThreeDecimals));
  EXPECT_EQ(chi[1], fit.at("df"));

  // The function value printed is F itself; the reference's fmin is F / 2
  // for ML. The GLS reference gives its fmin as T / (2N), not T / (2(N - 1)):
  // 77.47072339 / (2 * 0.1286889093) = 301.0 = N, where the ML case gives
  // 85.02211472 / (2 * 0.1417035245) = 300.0 = N - 1. With T = (N - 1) F, as
  // both the reference and the engine define it, the GLS F at the minimum is
  // 2 * fmin * N / (N - 1) = 2 * 0.1286889093 * 301 / 300 = 0.2582365.
  // The last row of the iterative summary holds the value at the minimum.
  if (fit.count("fmin")) {
    const double n = c.cases;
    const double f = 2 * fit.at("fmin") * (c.fmin_divisor_n ? n / (n - 1) : 1.0);
    const int it = find_prefix(summary, "  ITERATION ");
    ASSERT_GE(it, 0);
    std::vector<double> last;
    for (std::size_t i = static_cast<std::size_t>(it) + 1; i < summary.size(); ++i) {
      const auto row = numbers_of(summary[i]);
      if (row.size() != 4) break;
      last = row;
    }
    ASSERT_EQ(last.size(), 4u);
    EXPECT_TRUE(near(last[3], f, kRelEstimate, kFiveDecimals));
  }

  if (fit.count("logl") && fit.count("unrestricted.logl")) {
    // With incomplete data: "  -2LN(L) BASED ON THE UNSTRUCTURED MODEL =",
    // F12.3, and the same for the structured model.
    const auto saturated = value_after(summary, "  -2LN(L) BASED ON THE UNSTRUCTURED MODEL =");
    const auto model = value_after(summary, "  -2LN(L) BASED ON THE   STRUCTURED MODEL =");
    ASSERT_TRUE(saturated && model);
    EXPECT_TRUE(near(*saturated, -2 * fit.at("unrestricted.logl"), kRelEstimate, kThreeDecimals));
    EXPECT_TRUE(near(*model, -2 * fit.at("logl"), kRelEstimate, kThreeDecimals));
  }

  if (fit.count("pvalue")) {
    // L-prob: "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS", F13.5
    const auto p = numbers_of(line_with(summary, "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS"));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(near(p[0], fit.at("pvalue"), kRelEstimate, kFiveDecimals));
  }

  if (c.baseline.used > 0) {
    // The engine's independence model makes every measured variable of the
    // model independent: T0 = -(N - 1) ln|R| over them, with k(k - 1)/2
    // degrees of freedom (R their correlation matrix, from hs9.cov). The
    // reference program's baseline keeps the covariance of the two exogenous
    // measured variables free: T0' = -(N - 1) (ln|R| - ln|R_ab|) on one
    // degree of freedom less. For hs9_relcov (V1..V5, V4 and V5 exogenous)
    // T0 = 390.975 on 10 and T0' = 159.618 on 9 degrees of freedom, and the
    // reference CFI 1 - (14.77395 - 4) / (159.618 - 9) = 0.928468 is the one
    // of T0'; the engine's is 1 - 10.77395 / 380.975 = 0.971720.
    const auto [t0, t0_reference] = baseline_chi_squares(c.baseline, c.cases);
    const int k = c.baseline.used, d0 = k * (k - 1) / 2;
    const double t = fit.at("chisq"), d = fit.at("df");
    auto cfi = [&](double tb, double db) {
      return 1 - std::max(t - d, 0.0) / std::max({tb - db, t - d, 0.0});
    };
    ASSERT_TRUE(fit.count("cfi"));
    // The explanation holds: the reference CFI is the one of its baseline.
    EXPECT_NEAR(cfi(t0_reference, d0 - 1), fit.at("cfi"), 1e-6);
    fit["cfi"] = cfi(t0, d0);
    fit["baseline.chisq"] = t0;
    fit["baseline.df"] = d0;
  }

  if (fit.count("baseline.chisq")) {
    // L-chi37: "INDEPENDENCE MODEL CHI-SQUARE", "=", F12.3, " ON", I6, ...
    const auto base = numbers_of(line_with(summary, "  INDEPENDENCE MODEL CHI-SQUARE"));
    ASSERT_EQ(base.size(), 2u);
    EXPECT_TRUE(near(base[0], fit.at("baseline.chisq"), kRelEstimate, kThreeDecimals));
    EXPECT_EQ(base[1], fit.at("baseline.df"));
  }

  // The indices are printed with three decimals (F10.3).
  const struct {
    const char* measure;
    const char* line;
  } indices[] = {
      {"nfi", "  ZAVEZED-BONETT     NORMED FIT INDEX"},
      {"tli", "  ZAVEZED-BONETT NON-NORMED FIT INDEX"},
      {"cfi", "  COMPARATIVE FIT INDEX (CFI)"},
      {"srmr", "  STANDARDIZED RMR"},
      {"rmsea", "  ROOT MEAN-SQUARE ERROR OF APPROXIMATION (RMSEA)"},
  };
  for (const auto& index : indices) {
    if (!fit.count(index.measure)) continue;
    SCOPED_TRACE(index.measure);
    const auto v = value_after(summary, index.line);
    ASSERT_TRUE(v.has_value()) << "no line " << index.line;
    EXPECT_TRUE(near(*v, fit.at(index.measure), kRelEstimate, kThreeDecimals));
  }

  if (fit.count("rmsea.ci.lower")) {
    // The reference bounds are sqrt(lambda / ((N - 1) df)); the engine's are
    // sqrt(lambda / (N df)), lambda the same noncentrality bound. So
    // engine bound = reference bound * sqrt((N - 1) / N); for hs9 (N = 301)
    // 0.0713151 * sqrt(300/301) = 0.0711965 and 0.1136614 * sqrt(300/301)
    // = 0.1134724.
    const double n = c.cases;
    const double convert = std::sqrt((n - 1) / n);
    const auto ci = numbers_of(line_with(summary, "  90% CONFIDENCE INTERVAL OF RMSEA"));
    ASSERT_EQ(ci.size(), 3u);
    EXPECT_EQ(ci[0], 90);
    EXPECT_TRUE(near(ci[1], fit.at("rmsea.ci.lower") * convert, kRelEstimate, kThreeDecimals));
    EXPECT_TRUE(near(ci[2], fit.at("rmsea.ci.upper") * convert, kRelEstimate, kThreeDecimals));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Cases, ReferenceEstimates, ::testing::ValuesIn(cases_with_estimates()),
                         [](const auto& info) { return std::string(info.param.name); });

// Full-information ML of complete data (hs9_cfa.zav with MISSING=ML): the
// one pattern's likelihood is the normal likelihood with the sample
// covariances of divisor N, whose minimiser is the ML solution of S with
// divisor N - 1 rescaled: S_N = (300/301) S, so the loadings scale by
// sqrt(300/301), the error variances by 300/301 and the covariances of the
// unit-variance factors stay; their SEs scale alike (the information of
// the rescaled moments, the divisor N - 1 of both runs). The likelihood-ratio statistic is
// N F(S_N) = 301 x 0.283407049 = 85.3055 (F at the reference minimum).
class CompleteDataMl : public ReferenceRun {};

TEST_F(CompleteDataMl, ReproducesTheRescaledReference) {
  std::string text = slurp(kReference + "/hs9_cfa.zav");
  const auto at = text.find("ANALYSIS=COVARIANCE;");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 20, " MISSING=ML;");
  write("hs9_ml.zav", with_print_section(text, kFitAll));
  write("hs9.dat", slurp(kReference + "/hs9.dat"));
  const Result r = run({"IN=hs9_ml.zav", "OUT=case.out", "NOBEEP"});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto report = lines("case.out");
  ASSERT_TRUE(waits_for(report).empty()) << waits_for(report);
  const PrintedMap printed = read_parameters(report);
  const double f = std::sqrt(300.0 / 301.0);
  for (const Expected& e : read_estimates(kReference + "/hs9_cfa_ml.estimates.csv")) {
    SCOPED_TRACE(e.kind + " " + e.first + " " + e.second);
    std::string key;
    double scale = 1.0;
    if (e.kind == "path") {
      key = "path:" + e.first + "," + e.second;
      scale = f;
    } else if (e.kind == "variance") {
      key = "variance:" + e.first;
      scale = f * f;
    } else {
      key = pair_key("covariance", e.first, e.second);
    }
    const auto p = printed.find(key);
    ASSERT_NE(p, printed.end()) << key;
    EXPECT_TRUE(near(p->second.estimate, e.estimate * scale, kRelEstimate, kSixDecimals));
    ASSERT_TRUE(p->second.se.has_value());
    EXPECT_TRUE(near(*p->second.se, e.se * scale, kRelSe, kSixDecimals));
  }
  const auto chi = numbers_of(line_with(report, "  LIKELIHOOD RATIO CHI-SQUARE ="));
  ASSERT_EQ(chi.size(), 2u);
  EXPECT_TRUE(near(chi[0], 301 * 0.283407049, kRelEstimate, kThreeDecimals));
  EXPECT_EQ(chi[1], 24);
}

// hs9_cfa_mlmiss with negative start values for the error variances: no
// step leads anywhere (ERROR 20's four lines), and no solution is printed.
TEST_F(CompleteDataMl, BadStartValuesUnderMissingMlGiveNoSolution) {
  std::string text = slurp(kReference + "/hs9_cfa_mlmiss.zav");
  const auto at = text.find(" E1 TO E9 = *;");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 14, " E1 TO E9 = -1*;");
  write("neg.zav", text);
  write("hs9_miss7.dat", slurp(kReference + "/hs9_miss7.dat"));
  const Result r = run({"IN=neg.zav", "OUT=case.out", "NOBEEP"});
  ASSERT_EQ(r.status, 1) << r.out;  // the stopped estimation
  const auto report = lines("case.out");
  const int e = find_prefix(report, " *** ERROR *** AT ITERATION   1 NO VALID STEP COULD BE CALCULATED.");
  ASSERT_GE(e, 0);
  ASSERT_LT(static_cast<std::size_t>(e) + 3, report.size());
  const std::string in15(15, ' ');
  EXPECT_EQ(report[e + 1], in15 + "ZAV CANNOT PROCEED.  TRY DIFFERENT PARAMETER START VALUES.");
  EXPECT_EQ(report[e + 2], in15 + "BETTER START VALUES MAY BE GENERATED BY USING METHOD=LS");
  EXPECT_EQ(report[e + 3], in15 + "WITH RETEST.  SEE RETEST IN THE PRINT SECTION OF THE MANUAL.");
  EXPECT_EQ(find_prefix(report, "  MEASUREMENT EQUATIONS"), -1);
}

// ANALYSIS=CORRELATION under MISSING=ML (hs9_corr_mlmiss, and by the
// patterns of a VS= variable hs9_corr_vsmiss; their estimates and fit are
// checked with the reference cases): NOTE 94 turns the analysis
// into the covariance structure's, and the run carries none of a
// correlation structure's notes (the RLS function, the MTFA smoothing).
TEST_F(CompleteDataMl, CorrelationAnalysisBecomesCovarianceAnalysis) {
  for (const auto& [job, data] : {std::pair{"hs9_corr_mlmiss.zav", "hs9_miss7.dat"},
                                  std::pair{"hs9_corr_vsmiss.zav", "hs9_miss7_vs.dat"}}) {
    SCOPED_TRACE(job);
    const auto report = run_reference(job, data, kFitAll);
    EXPECT_TRUE(waits_for(report).empty()) << waits_for(report);
    EXPECT_GE(
        find_prefix(report, " *** NOTE: *** ANALYSIS=CORRELATION IS NOT AVAILABLE WHEN MISSING = ML OR TS."),
        0);
    EXPECT_EQ(find_prefix(report, " *** NOTE *** WITH CORRELATION STRUCTURE AND METHOD=ML,"), -1);
    EXPECT_EQ(find_prefix(report, " *** NOTE *** IF CORRELATION MATRIX IS NOT POSITIVE DEFINITE,"), -1);
    EXPECT_GE(find_prefix(report, "  LIKELIHOOD RATIO CHI-SQUARE ="), 0);
  }
}

// The same under MISSING=TS, and by ML with independent V's (whose
// variances a correlation structure would hold at 1): the note, then the
// covariance structure's run, estimate by estimate and its chi-square, as
// the job with ANALYSIS=COVARIANCE gives them.
TEST_F(CompleteDataMl, CorrelationAnalysisOfIncompleteDataIsTheCovarianceRun) {
  std::string two_stage = slurp(kReference + "/hs9_cfa_mlmiss.zav");
  const auto at = two_stage.find("MISSING=ML;");
  ASSERT_NE(at, std::string::npos);
  two_stage.replace(at, 11, "MISSING=TS;");
  const std::string regression =
      "/TITLE\n V1 on V2 and V3\n/SPECIFICATIONS\n"
      " DATA='hs9_miss7.dat'; VARIABLES=9; CASES=301; METHOD=ML; MATRIX=RAW;\n"
      " ANALYSIS=COVARIANCE; MISSING=ML;\n"
      "/EQUATIONS\n V1 = *V2 + *V3 + E1;\n/VARIANCES\n E1 = *;\n/COVARIANCES\n V2,V3 = *;\n/END\n";
  // The same regression with its patterns given by a VS= variable, which
  // the pre-pass must see to decode the model as the covariance analysis's.
  std::string by_patterns = regression;
  by_patterns.replace(by_patterns.find("'hs9_miss7.dat'; VARIABLES=9;"), 29,
                      "'hs9_miss7_vs.dat'; VARIABLES=10;");
  by_patterns.replace(by_patterns.find("MISSING=ML;"), 11, "VS=V10;");
  const struct {
    const char* name;
    std::string text;
    const char* chi;  // the model's chi-square line
  } cases[] = {{"two-stage", two_stage, "  CHI-SQUARE ="},
               {"independent V's by ML", regression, "  LIKELIHOOD RATIO CHI-SQUARE ="},
               {"independent V's by the patterns of V10", by_patterns, "  LIKELIHOOD RATIO CHI-SQUARE ="}};
  write("hs9_miss7.dat", slurp(kReference + "/hs9_miss7.dat"));
  write("hs9_miss7_vs.dat", slurp(kReference + "/hs9_miss7_vs.dat"));
  const auto run_job = [&](const std::string& text) {
    write("job.zav", with_print_section(text, kFitAll));
    const Result r = run({"IN=job.zav", "OUT=case.out", "NOBEEP"});
    EXPECT_EQ(r.status, 0) << r.out;
    return lines("case.out");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto covariance_report = run_job(c.text);
    std::string text = c.text;
    const auto analysis = text.find("ANALYSIS=COVARIANCE;");
    ASSERT_NE(analysis, std::string::npos);
    text.replace(analysis, 20, "ANALYSIS=CORRELATION;");
    const auto report = run_job(text);
    EXPECT_TRUE(waits_for(report).empty()) << waits_for(report);
    EXPECT_GE(
        find_prefix(report, " *** NOTE: *** ANALYSIS=CORRELATION IS NOT AVAILABLE WHEN MISSING = ML OR TS."),
        0);
    const auto covariance = read_parameters(covariance_report);
    const auto printed = read_parameters(report);
    ASSERT_FALSE(covariance.empty());
    ASSERT_EQ(covariance.size(), printed.size());
    for (const auto& [key, value] : covariance) {
      SCOPED_TRACE(key);
      const auto p = printed.find(key);
      ASSERT_NE(p, printed.end());
      EXPECT_TRUE(near(p->second.estimate, value.estimate, kRelEstimate, kSixDecimals));
      ASSERT_EQ(p->second.se.has_value(), value.se.has_value());
      if (value.se) {
        EXPECT_TRUE(near(*p->second.se, *value.se, kRelSe, kSixDecimals));
      }
    }
    const auto chi = numbers_of(line_with(report, c.chi));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_EQ(chi, numbers_of(line_with(covariance_report, c.chi)));
    // The regression with its free predictors' variances and covariance
    // is saturated: the likelihood's own maximum, 0 on 0.
    if (c.text.find("V1 = *V2 + *V3 + E1;") != std::string::npos) {
      EXPECT_NEAR(chi[0], 0.0, 1e-3);
      EXPECT_EQ(chi[1], 0.0);
    }
  }
}

// hs9_cfa_mlmiss of the centred and of the standardised cases
// (ANALYSIS=CENTER, ZSCORE under MISSING=ML). Full-information ML is
// equivariant under rescaling each variable, and the means are saturated:
// centred, every estimate and the likelihood-ratio chi-square are the
// reference's; standardised by the observed values' standard deviations
// s_i (missing_zscore_reference.py), each loading and its standard error
// are the reference's divided by s_i, each error variance's by s_i^2, the
// factor covariances and the chi-square the reference's. The standard
// errors are the reference's (divisor N) times sqrt(301/300), the engine's
// divisor being N - 1, as for the reference case itself.
TEST_F(CompleteDataMl, CentredAndStandardisedIncompleteCasesByMl) {
  const double divisor = std::sqrt(301.0 / 300.0);
  const double s[] = {1.1469196920, 1.1774505560, 1.1309794031, 1.1641162841, 1.2928169883,
                      1.0956031395, 1.0895335068, 1.0126151412, 1.0157975433};
  write("hs9_miss7.dat", slurp(kReference + "/hs9_miss7.dat"));
  for (const char* analysis : {"ANALYSIS=CENTER;", "ANALYSIS=ZSCORE;"}) {
    SCOPED_TRACE(analysis);
    const bool z = std::string(analysis) == "ANALYSIS=ZSCORE;";
    std::string text = slurp(kReference + "/hs9_cfa_mlmiss.zav");
    const auto at = text.find("ANALYSIS=COVARIANCE;");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 20, analysis);
    write("job.zav", with_print_section(text, kFitAll));
    const Result r = run({"IN=job.zav", "OUT=case.out", "NOBEEP"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto report = lines("case.out");
    EXPECT_EQ(find_prefix(report, " MISSING=ML WITH THIS ANALYSIS"), -1);
    const PrintedMap printed = read_parameters(report);
    int checked = 0;
    for (const Expected& e : read_estimates(kReference + "/hs9_cfa_mlmiss.estimates.csv")) {
      SCOPED_TRACE(e.kind + " " + e.first + " " + e.second);
      std::string key;
      double scale = 1.0;
      if (e.kind == "path") {
        key = "path:" + e.first + "," + e.second;
        scale = z ? 1.0 / s[std::stoi(e.first.substr(1)) - 1] : 1.0;
      } else if (e.kind == "variance") {
        key = "variance:" + e.first;
        const double si = e.first[0] == 'E' ? s[std::stoi(e.first.substr(1)) - 1] : 1.0;
        scale = z ? 1.0 / (si * si) : 1.0;
      } else if (e.kind == "covariance") {
        key = pair_key("covariance", e.first, e.second);
      } else {
        continue;
      }
      const auto p = printed.find(key);
      ASSERT_NE(p, printed.end()) << key;
      EXPECT_TRUE(near(p->second.estimate, e.estimate * scale, kRelEstimate, kSixDecimals));
      ASSERT_TRUE(p->second.se.has_value());
      EXPECT_TRUE(near(*p->second.se, e.se * scale * divisor, kRelSe, kSixDecimals));
      ++checked;
    }
    EXPECT_EQ(checked, 21);
    const auto chi = numbers_of(line_with(report, "  LIKELIHOOD RATIO CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_TRUE(near(chi[0], 80.72403223, kRelEstimate, kThreeDecimals));
    EXPECT_EQ(chi[1], 24);
  }
}

// The GLS tests of homogeneity across the eight patterns of
// poldem_miss.dat, computed independently (numpy) from the reference's
// saturated moments (poldem_sem_miss.saturated.csv): per pattern
// n_j d'S_j^-1 d and (n_j - 1) tr((S_j^-1 D_j)^2) / 2, D_j the pattern's
// covariance matrix (divisor n_j - 1) minus S_j; upper tails by
// scipy.stats.chi2.sf.
TEST_F(CompleteDataMl, HomogeneityTestsAcrossPatterns) {
  const auto report = run_reference("poldem_sem_miss.zav", "poldem_miss.dat", "");
  const struct {
    const char* title;
    double chi;
    int df;
    double p;
  } tests[] = {
      {" GLS TEST OF HOMOGENEITY OF MEANS", 72.81212632225832, 65, 0.23654925994659434},
      {" GLS TEST OF HOMOGENEITY OF COVARIANCE MATRICES", 387.1148713135083, 300, 0.0005054601058732213},
      {" GLS COMBINED TEST OF HOMOGENEITY OF MEANS/COVARIANCES", 459.9269976357666, 365,
       0.0005335202109146167},
  };
  for (const auto& test : tests) {
    SCOPED_TRACE(test.title);
    const int at = find_prefix(report, test.title);
    ASSERT_GE(at, 0);
    const std::vector<std::string> after(report.begin() + at, report.end());
    const auto chi = numbers_of(line_with(after, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_NEAR(chi[0], test.chi, 0.5e-3);
    EXPECT_EQ(chi[1], test.df);
    const auto p = numbers_of(line_with(after, "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS"));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0], test.p, 0.5e-5);
  }
  EXPECT_GE(find_prefix(report, "    NUMBER OF CASES USED FOR THE ABOVE STATISTIC IS           74"), 0);
}

// hs9_cfa_mlmiss with SE=OBSERVED: the reference's `se_observed` column is
// from the observed information of the incomplete data with divisor N
// (the means saturated), so the engine's standard errors, of divisor
// N - 1, are se_observed x sqrt(301/300); the estimates do not change.
// With incomplete data the means-by-parameters block of the observed
// information is not 0: the parameters' standard errors come from the
// inverse of the whole matrix, and agree with the reference to 1e-5
// relative (the parameter block alone would be up to 4.2e-4 off), so the
// test holds them to 5e-5.
TEST_F(CompleteDataMl, ObservedInformationOfIncompleteData) {
  const auto report =
      run_reference("hs9_cfa_mlmiss.zav", "hs9_miss7.dat", kFitAll, {" MISSING=ML;", " SE=OBSERVED;"});
  ASSERT_TRUE(waits_for(report).empty()) << waits_for(report);
  EXPECT_EQ(find_prefix(report, "*** WARNING *** OBSERVED INFORMATION MATRIX"), -1);
  const PrintedMap printed = read_parameters(report);
  const auto rows = read_csv(kReference + "/hs9_cfa_mlmiss.estimates.csv");
  ASSERT_EQ(rows.size(), 21u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 7u);
    SCOPED_TRACE(row[1] + " " + row[2] + " " + row[3]);
    const std::string key = row[1] == "path"       ? "path:" + row[2] + "," + row[3]
                            : row[1] == "variance" ? "variance:" + row[2]
                                                   : pair_key("covariance", row[2], row[3]);
    const auto p = printed.find(key);
    ASSERT_NE(p, printed.end()) << key;
    EXPECT_TRUE(near(p->second.estimate, std::stod(row[4]), kRelEstimate, kSixDecimals));
    ASSERT_TRUE(p->second.se.has_value());
    EXPECT_TRUE(near(*p->second.se, std::stod(row[6]) * std::sqrt(301.0 / 300.0), 5e-5, kSixDecimals));
  }
}

// The total effect of F1 on F3 in the political democracy model,
// (F2<-F1)(F3<-F2) + (F3<-F1), and its indirect part (F2<-F1)(F3<-F2), with
// their delta-method standard errors (/PRINT EFFECT=YES).
class EffectsCase : public ReferenceRun {};

TEST_F(EffectsCase, TotalAndIndirectEffectOfF1OnF3) {
  const PrintedMap effects =
      read_effects(run_reference("poldem_sem.zav", "poldem.dat", " EFFECT=YES; DIGITS=6;"));
  const auto expected = read_csv(kReference + "/poldem_sem_total.csv");
  ASSERT_EQ(expected.size(), 2u);
  for (const auto& row : expected) {
    SCOPED_TRACE(row[0]);
    const auto p = effects.find(row[0] + ".path:F3,F1");
    ASSERT_NE(p, effects.end());
    EXPECT_TRUE(near(p->second.estimate, std::stod(row[1]), kRelEstimate, kSixDecimals));
    ASSERT_TRUE(p->second.se.has_value());
    EXPECT_TRUE(near(*p->second.se, std::stod(row[2]), kRelSe, kSixDecimals));
  }
}

// The free parameters and their standard errors of a file, in the model's
// parameter order, against the reference rows: both sorted, then value by
// value (so the parameter order need not be known).
void expect_same_parameters(std::vector<double> est, std::vector<double> se,
                            const std::vector<Expected>& expected) {
  ASSERT_EQ(est.size(), expected.size());
  ASSERT_EQ(se.size(), expected.size());
  std::vector<double> ref_est, ref_se;
  for (const Expected& e : expected) {
    ref_est.push_back(e.estimate);
    ref_se.push_back(e.se);
  }
  for (auto* v : {&est, &se, &ref_est, &ref_se}) std::sort(v->begin(), v->end());
  for (std::size_t i = 0; i < est.size(); ++i) {
    EXPECT_TRUE(near(est[i], ref_est[i], kRelEstimate, 0.0)) << "estimate " << i;
    EXPECT_TRUE(near(se[i], ref_se[i], kRelSe, 0.0)) << "standard error " << i;
  }
}

// The /OUTPUT technical data file holds the free parameters and their
// standard errors at full precision (8 to a line, fields of 16 characters
// with 8 decimals and the exponent letter D), in the parameter order of the
// model (free Phi, Gamma, Beta).
class TechnicalDataFile : public ReferenceRun, public ::testing::WithParamInterface<Case> {};

TEST_P(TechnicalDataFile, EstimatesAndStandardErrorsAtFullPrecision) {
  const Case& c = GetParam();
  run_reference(c.command, c.data, " ZVI;\n/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';");
  if (!fs::exists(dir_ / "case.tec")) GTEST_SKIP() << "waits for the technical data file of /OUTPUT (INFOR)";

  const auto tec = lines("case.tec");
  const int at = find_prefix(tec, "ANALYSIS USING METHOD = ML");
  ASSERT_GE(at, 0);
  std::vector<double> values;
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < tec.size(); ++i) {
    if (tec[i].find('D') == std::string::npos) continue;
    std::string line = tec[i];
    std::replace(line.begin(), line.end(), 'D', 'E');
    for (double v : numbers_of(line)) values.push_back(v);
  }
  const auto expected = read_estimates(kReference + "/" + c.estimates + ".estimates.csv");
  const std::size_t q = expected.size();
  ASSERT_GE(values.size(), 2 * q);
  expect_same_parameters({values.begin(), values.begin() + q}, {values.begin() + q, values.begin() + 2 * q},
                         expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TechnicalDataFile, ::testing::Values(kCases[0], kCases[3]),
                         [](const auto& info) { return std::string(info.param.name); });

// The interface file holds the statistics of the method as the record
// "MODEL STATISTICS": 83 values with 5 significant digits, in the slot order
// NULCHI, CHI, GFI, AGFI, IFI, MFI, NFI, NNFI, CFI, RMR, STANDRMR, RMSEA,
// RMSEALOW, RMSEAUPR, ...
class InterfaceFile : public ReferenceRun {};

TEST_F(InterfaceFile, ModelStatisticsRecordOfTheHs9Case) {
  run_reference("hs9_cfa.zav", "hs9.dat", " FIT=ALL; ZVI;");
  const auto zvi = lines("case.zvi");
  ASSERT_FALSE(zvi.empty()) << "no interface file";
  const int at = find_line(zvi, ">MODEL STATISTICS");
  if (at < 0) GTEST_SKIP() << "waits for the model-statistics records of the interface file (ZVIOUT)";
  ASSERT_LT(static_cast<std::size_t>(at) + 2, zvi.size());
  EXPECT_EQ(numbers_of(zvi[at + 1]), (std::vector<double>{1, 83}));
  const auto v = numbers_of(zvi[at + 2]);
  ASSERT_EQ(v.size(), 83u);
  const auto fit = read_fit(kReference + "/hs9_cfa_ml.fit.csv");
  // The RMSEA bounds converted to the divisor N as in GoodnessOfFitSummary.
  const double convert = std::sqrt(300.0 / 301.0);
  const struct {
    int slot;
    double expected;
  } slots[] = {
      {1, fit.at("baseline.chisq")},
      {2, fit.at("chisq")},
      {7, fit.at("nfi")},
      {8, fit.at("tli")},
      {9, fit.at("cfi")},
      {11, fit.at("srmr")},
      {12, fit.at("rmsea")},
      {13, fit.at("rmsea.ci.lower") * convert},
      {14, fit.at("rmsea.ci.upper") * convert},
  };
  for (const auto& s : slots)
    EXPECT_TRUE(near(v[s.slot - 1], s.expected, kRelEstimate, 0.0)) << "slot " << s.slot;
}

// The interface file's records "FREE PARAMETER VALUES" and "PARAMETER
// STANDARD ERRORS" (1 x q, 7 significant digits; Beta in the printed sign).
class InterfaceParameters : public ReferenceRun, public ::testing::WithParamInterface<Case> {};

TEST_P(InterfaceParameters, EstimatesAndStandardErrors) {
  const Case& c = GetParam();
  run_reference(c.command, c.data, " ZVI;");
  const auto zvi = lines("case.zvi");
  const auto record = [&](const std::string& name) {
    const int at = find_line(zvi, ">" + name);
    EXPECT_GE(at, 0) << "no record " << name;
    if (at < 0 || static_cast<std::size_t>(at) + 2 >= zvi.size()) return std::vector<double>{};
    return numbers_of(zvi[at + 2]);
  };
  const auto expected = read_estimates(kReference + "/" + c.estimates + ".estimates.csv");
  expect_same_parameters(record("FREE PARAMETER VALUES"), record("PARAMETER STANDARD ERRORS"), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterfaceParameters, ::testing::Values(kCases[0], kCases[3]),
                         [](const auto& info) { return std::string(info.param.name); });

// Cronbach's alpha of the nine tests (/RELIABILITY SCALE=V1 TO V9), from the
// covariance matrix.
class ReliabilityCase : public ReferenceRun {};

TEST_F(ReliabilityCase, CronbachsAlphaOfTheNineTests) {
  const auto report = run_reference("hs9_alpha.zav", "hs9.dat", "");
  const auto alpha = value_after(report, "  CRONBACH'S ALPHA");
  ASSERT_TRUE(alpha.has_value()) << "no CRONBACH'S ALPHA line";
  const auto rows = read_csv(kReference + "/hs9.alpha.csv");
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0][0], "\"V1-V9\"");
  EXPECT_TRUE(near(*alpha, std::stod(rows[0][1]), kRelEstimate, kThreeDecimals));
}

// The worked examples of examples/, run unchanged as `./zav run` runs them:
// the goodness-of-fit lines the README shows, built from the reference
// values in the summary's layout ("  CHI-SQUARE =", F13.3, " BASED ON", I8,
// " DEGREES OF FREEDOM"; the CFI as 2X, A36, "=", F10.3).
struct Example {
  const char* command;
  const char* data;
  const char* expected;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.command; }

class WorkedExample : public Zavcalc, public ::testing::WithParamInterface<Example> {};

TEST_P(WorkedExample, PrintsTheReferenceFit) {
  const Example& e = GetParam();
  const std::string examples = ZAV_EXAMPLES_DIR;
  write(e.command, slurp(examples + "/" + e.command));
  write(e.data, slurp(examples + "/" + e.data));
  const Result r = run({std::string("IN=") + e.command, "OUT=example.out", "NOBEEP=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto report = lines("example.out");
  const auto fit = read_fit(kReference + "/" + e.expected + ".fit.csv");
  char chi[128], cfi[128];
  std::snprintf(chi, sizeof chi, "  CHI-SQUARE =%13.3f BASED ON%8d DEGREES OF FREEDOM", fit.at("chisq"),
                static_cast<int>(fit.at("df")));
  std::snprintf(cfi, sizeof cfi, "  %-36s=%10.3f", "COMPARATIVE FIT INDEX (CFI)", fit.at("cfi"));
  EXPECT_GE(find_line(report, chi), 0) << chi;
  EXPECT_GE(find_line(report, cfi), 0) << cfi;
  // The RMSEA lines belong to /PRINT FIT=ALL, which the examples do not ask for.
  EXPECT_LT(find_prefix(report, "  ROOT MEAN-SQUARE ERROR OF APPROXIMATION"), 0);
}

const Example kExamples[] = {
    {"hs9_cfa.zav", "hs9.dat", "hs9_cfa_ml"},
    {"poldem_sem.zav", "poldem.dat", "poldem_sem_ml"},
};

INSTANTIATE_TEST_SUITE_P(Examples, WorkedExample, ::testing::ValuesIn(kExamples));

// The README's tour: each example of examples/ it names, run as `./zav run`
// runs it, prints the line the README quotes, and the README quotes it; the
// line's numbers are the reference values (the statistic to the printed
// decimals and a relative 1e-4, the degrees of freedom exactly). The
// bootstrap's count of converged replications has no reference and is
// checked as the run prints it.
struct TourStop {
  const char* command;
  std::vector<const char*> data;
  const char* quoted;
  const char* reference;  // the .fit.csv of the statistic, or none
  const char* statistic;  // its measure
  const char* df;
  double half_unit = kThreeDecimals;  // half the last printed decimal
};

std::string rtrim(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

const TourStop kTour[] = {
    {"hs9_cfa.zav",
     {"hs9.dat"},
     "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM",
     "hs9_cfa_ml",
     "chisq",
     "df"},
    {"poldem_sem.zav",
     {"poldem.dat"},
     "  CHI-SQUARE =       37.617 BASED ON      35 DEGREES OF FREEDOM",
     "poldem_sem_ml",
     "chisq",
     "df"},
    {"hs9_groups.zav",
     {"hs9_odd.dat", "hs9_even.dat"},
     "  CHI-SQUARE =      115.053 BASED ON      54 DEGREES OF FREEDOM",
     "hs9_halves_gvf",
     "chisq",
     "df"},
    {"hs9_robust.zav",
     {"hs9.dat"},
     "  SATORRA-ZAVEZED SCALED CHI-SQUARE =     81.1414 ON      24 DEGREES OF FREEDOM",
     "hs9_cfa_ml",
     "chisq.scaled",
     "df",
     0.5e-4},
    {"hs9_missing.zav",
     {"hs9_miss7.dat"},
     "  LIKELIHOOD RATIO CHI-SQUARE =       80.724 BASED ON    24 DEGREES OF FREEDOM",
     "hs9_cfa_mlmiss",
     "chisq",
     "df"},
    // Its P-VALUE, 0.029, is the closed form of an even df:
    // exp(-x/2) sum_{i<6} (x/2)^i / i! = 0.0286155 at x = 22.8967346.
    {"hs9_efa.zav",
     {"hs9.dat"},
     " GOODNESS-OF-FIT CHI-SQUARE =    22.897  D.F. =  12  P-VALUE = 0.029",
     "hs9.efa3",
     "\"N_F\"",
     "\"df\""},
    {"hs9_bootstrap.zav",
     {"hs9.dat"},
     "   199 REPLICATIONS OUT OF  200 ( 99.50 PERCENT)",
     nullptr,
     nullptr,
     nullptr},
};

void PrintTo(const TourStop& t, std::ostream* os) { *os << t.command; }

class ReadmeTour : public Zavcalc, public ::testing::WithParamInterface<TourStop> {};

TEST_P(ReadmeTour, PrintsTheLineTheReadmeQuotes) {
  const TourStop& t = GetParam();
  const std::string quoted = t.quoted;
  std::istringstream readme(slurp(ZAV_README_PATH));
  bool inReadme = false;
  for (std::string line; std::getline(readme, line);) inReadme = inReadme || line == quoted;
  EXPECT_TRUE(inReadme) << "README.md does not quote: " << quoted;

  if (t.reference) {
    const auto fit = read_fit(kReference + "/" + t.reference + ".fit.csv");
    const std::vector<double> v = numbers_of(quoted);
    ASSERT_GE(v.size(), 2u);
    EXPECT_TRUE(near(v[0], fit.at(t.statistic), kRelEstimate, t.half_unit));
    EXPECT_EQ(v[1], fit.at(t.df));
  }

  const std::string examples = ZAV_EXAMPLES_DIR;
  write(t.command, slurp(examples + "/" + t.command));
  for (const char* d : t.data) write(d, slurp(examples + "/" + d));
  const Result r = run({std::string("IN=") + t.command, "OUT=example.out", "NOBEEP=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> report = lines("example.out");
  for (auto& l : report) l = rtrim(l);
  EXPECT_GE(find_line(report, quoted), 0) << quoted;
}

INSTANTIATE_TEST_SUITE_P(Examples, ReadmeTour, ::testing::ValuesIn(kTour));

// ML with robust statistics: the normal-theory part is the hs9 case, the
// scaled chi-square and its scaling factor come from the robust statistics.
// The report's factor is d / tr(U Gamma), the reciprocal of the reference's
// scaling.factor (tr(U Gamma) / d).
class RobustCase : public ReferenceRun {};

TEST_F(RobustCase, ScaledChiSquareAndScalingFactor) {
  const auto report = run_reference("hs9_cfa_robust.zav", "hs9.dat", kFitAll);
  const std::string scaled = line_with(report, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
  ASSERT_FALSE(scaled.empty());
  const auto fit = read_fit(kReference + "/hs9_cfa_ml.fit.csv");
  // "  SATORRA-ZAVEZED SCALED CHI-SQUARE =", F12.4, " ON", I8, " DEGREES OF FREEDOM"
  const auto v = numbers_of(scaled);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(near(v[0], fit.at("chisq.scaled"), kRelEstimate, 0.5e-4));
  EXPECT_EQ(v[1], fit.at("df"));
  // The scaling factor is printed after the scaled statistic (F10.3).
  const int at = find_prefix(report, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
  const auto factor = value_after(std::vector<std::string>(report.begin() + at, report.end()),
                                  "  SATORRA-ZAVEZED SCALING FACTOR");
  ASSERT_TRUE(factor.has_value());
  EXPECT_TRUE(near(*factor, 1.0 / fit.at("scaling.factor"), kRelEstimate, kThreeDecimals));
}

}  // namespace
}  // namespace zav::testing
