// The robust statistics of hs9_cfa_robust.zav (METHOD=ML,ROBUST) as zavcalc
// prints and records them. Expected values: the reference files of an
// independent SEM program (chisq 85.022115, chisq.scaled, scaling.factor,
// pvalue.scaled, baseline.chisq 915.79893, robust_se) and closed forms
// computed in R (base functions only) from hs9.dat at the reference
// estimates, Gamma of divisor N: tr((U Gamma)^k) = 25.147857, 31.698583,
// 45.713461, 72.328474 for k = 1..4, tr(U0 Gamma) = 41.630982 for the
// diagonal model; the residual-based statistic (N - 1) e'Q (Q' Gamma
// Q)^-1 Q'e = 82.682847 (Q the orthogonal complement of Delta). From them:
//   robust independence chi-square T0 36 / 41.630982 = 791.9285;
//   mean- and variance-adjusted T tr/tr2 = 67.4517 on round(19.95) = 20;
//   skewness-adjusted T (tr2^3/tr3^2) / tr = 51.5303 on 15 (tr2^3/tr3^2 =
//   15.2416);
//   Yuan-Zavezed R n^2 / (n^2 + R N) = 64.7717, F R (N - d) / (n d) =
//   3.18099 on 24 and 277 (n = N - 1, d = 24);
//   Liu: T_L = 300 e'Ue = 81.097385, s1^2 <= s2, so delta = 0, l =
//   15.241627, (T_L - c1) / sqrt(2 c2) sqrt(2 l) + l = 54.0381;
//   Koerts-Abrahamse: R's integrate() of Imhof's formula over the 24
//   non-zero eigenvalues of U Gamma, 2.0E-6.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

std::string robust_job(const std::string& print, const std::string& technical) {
  std::string text = slurp("hs9_cfa_robust.zav");
  const auto at = text.find("/TECHNICAL\n");
  text.insert(at + 11, technical);
  if (!print.empty()) text.insert(at, "/PRINT\n" + print + "\n");
  return text;
}

double reference_fit(const std::string& measure) {
  std::ifstream in(reference_file("hs9_cfa_ml.fit.csv"));
  for (std::string line; std::getline(in, line);) {
    const auto c = line.find(',');
    if (line.substr(0, c) == measure) return std::stod(line.substr(c + 1));
  }
  ADD_FAILURE() << measure;
  return NAN;
}

// The values of an interface-file record (the line after its type line).
std::vector<double> zvi_record(const std::vector<std::string>& zvi, const std::string& name) {
  const int at = find_line(zvi, name);
  if (at < 0 || at + 2 >= static_cast<int>(zvi.size())) return {};
  std::istringstream in(zvi[at + 2]);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

void expect_rel(double printed, double expected, double rel, double half_unit) {
  EXPECT_LE(std::fabs(printed - expected), std::max(rel * std::fabs(expected), half_unit))
      << printed << " against " << expected;
}

class RobustRun : public Zavcalc {
 protected:
  std::vector<std::string> run_robust(const std::string& print, const std::string& technical = "") {
    write("hs9.dat", slurp("hs9.dat"));
    write("x.zav", robust_job(print, technical));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    return lines("x.out");
  }
};

TEST_F(RobustRun, RobustBlockFollowsTheMlSummary) {
  const auto out = run_robust("");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const int ml = find_line(out, "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM");
  ASSERT_GE(ml, 0);
  const int block = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST", ml);
  ASSERT_GT(block, ml);
  const int ind = find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE =", block);
  ASSERT_GT(ind, block);
  EXPECT_NE(out[ind].find("ON    36 DEGREES OF FREEDOM"), std::string::npos);
  expect_rel(numbers_of(out[ind])[0], reference_fit("baseline.chisq") * 36.0 / 41.630982, 1e-4, 0.5e-3);
  const int sc = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =", ind);
  ASSERT_GT(sc, ind);
  EXPECT_NE(out[sc].find(" ON      24 DEGREES OF FREEDOM"), std::string::npos);
  expect_rel(numbers_of(out[sc])[0], reference_fit("chisq.scaled"), 1e-4, 0.5e-4);
  EXPECT_EQ(out[sc + 1], "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS      0.00000");
  EXPECT_EQ(out[sc + 2], "  SATORRA-ZAVEZED SCALING FACTOR      =     0.954");
  // Decision: the printed factor is d / tr(U Gamma) = 1 / scaling.factor.
  EXPECT_NEAR(1.0 / reference_fit("scaling.factor"), 0.954356, 1e-6);

  const double T = reference_fit("chisq");
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             =", sc);
  ASSERT_GT(mv, sc);
  EXPECT_NE(out[mv].find(" ON    20 D.F."), std::string::npos);
  expect_rel(numbers_of(out[mv])[0], T * 25.147857 / 31.698583, 1e-4, 0.5e-3);
  const int rb = find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC                      =", mv);
  ASSERT_GT(rb, mv);
  expect_rel(numbers_of(out[rb])[0], 82.682847, 1e-4, 0.5e-3);
  const int yz = find_prefix(out, "  YUAN-ZAVEZED RESIDUAL-BASED TEST STATISTIC         =", rb);
  ASSERT_GT(yz, rb);
  const double R = 82.682847, n = 300.0, N = 301.0;
  expect_rel(numbers_of(out[yz])[0], R * n * n / (n * n + R * N), 1e-4, 0.5e-3);
  const int f = find_prefix(out, "  YUAN-ZAVEZED RESIDUAL-BASED F-STATISTIC     =", yz);
  ASSERT_GT(f, yz);
  expect_rel(numbers_of(out[f])[0], R * 277.0 / (n * 24.0), 1e-4, 0.5e-3);
  EXPECT_EQ(out[f + 1], "  DEGREES OF FREEDOM  =                          24,   277");
}

// SE=OBSERVED puts the independence model's weight in the observed form,
// -1/2 Dsum(A0, A0) + Dsum(A0, A0 S A0), A0 = diag(S)^-1:
// observed_independence_reference.py (plain python from hs9.dat, whose
// expected form gives the 41.630982 above) has tr(U0 Gamma) = 58.99508951,
// so the robust independence chi-square is T0 36 / 58.99508951 (558.839077).
// The LS pass prints the normal-theory independence chi-square, so its
// independence model is weighed in ML's metric, in the same form. The
// ELS pass weighs it in LS's own metric, A0 = I, whose observed form is
// the expected one: tr(U0 Gamma) = 67.58227064, T0 36 / 67.58227064 =
// 487.831513 (ML's observed form of I gave 829.982723).
TEST_F(RobustRun, ObservedInformationWeighsTheIndependenceModelInItsForm) {
  write("hs9.dat", slurp("hs9.dat"));
  const struct {
    const char* method;
    const char* summary;  // the block whose robust summary follows
    double trace;
  } cases[] = {{"ML", "ML    ", 58.99508951}, {"LS", "LS    ", 58.99508951}, {"ELS", "ELS   ", 67.58227064}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::string job = edit(robust_job("", ""), " ANALYSIS=COVARIANCE;", " ANALYSIS=COVARIANCE; SE=OBSERVED;");
    job = edit(job, "METHOD=ML,ROBUST;", std::string("METHOD=") + c.method + ",ROBUST;");
    write("x.zav", job);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    const int block = find_line(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.summary);
    ASSERT_GE(block, 0);
    const int ind = find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE =", block);
    ASSERT_GT(ind, block);
    expect_rel(numbers_of(out[ind])[0], reference_fit("baseline.chisq") * 36.0 / c.trace, 1e-4, 0.5e-3);
  }
}

TEST_F(RobustRun, RobustStandardErrorsInParentheses) {
  const auto out = run_robust("ZVI;");
  const int title = find_line(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS");
  ASSERT_GE(title, 0);
  EXPECT_GE(find_line(out, "  (ROBUST STATISTICS IN PARENTHESES)", title), title);
  const int v1 = find_prefix(out, " VISPERC =V1  =    .901*F1    + 1.000 E1", title);
  ASSERT_GT(v1, title);
  auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
  EXPECT_EQ(trimmed(out[v1 + 1]), std::string(19, ' ') + ".081");
  EXPECT_EQ(trimmed(out[v1 + 2]), std::string(17, ' ') + "11.109@");
  EXPECT_EQ(trimmed(out[v1 + 3]), std::string(15, ' ') + "(   .093)");
  EXPECT_EQ(trimmed(out[v1 + 4]), std::string(15, ' ') + "(  9.69@)");
  // The record in the order of the free parameters: F2,F1, F3,F1, F3,F2,
  // E1-E9, the loadings of V1-V9; the reference file lists the loadings,
  // the error variances, then the covariances.
  std::ifstream in(reference_file("hs9_cfa_ml.estimates.csv"));
  std::vector<double> file;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) file.push_back(std::stod(line.substr(line.rfind(',') + 1)));
  ASSERT_EQ(file.size(), 21u);
  std::vector<double> expected(file.begin() + 18, file.end());
  expected.insert(expected.end(), file.begin() + 9, file.begin() + 18);
  expected.insert(expected.end(), file.begin(), file.begin() + 9);
  const auto rse = zvi_record(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(rse.size(), 21u);
  for (int k = 0; k < 21; ++k) expect_rel(rse[k], expected[k], 1e-3, 0.0);
}

TEST_F(RobustRun, FitIndicesAndModelStatisticsRecords) {
  const auto out = run_robust("FIT=ALL; ZVI;");
  const int block = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST");
  ASSERT_GE(block, 0);
  for (const char* text : {"  ZAVEZED-BONETT     NORMED FIT INDEX =     0.898",
                           "  ZAVEZED-BONETT NON-NORMED FIT INDEX =     0.887",
                           "  COMPARATIVE FIT INDEX (CFI)         =     0.924",
                           "  BOLLEN'S          (IFI) FIT INDEX   =     0.926",
                           "  MCDONALD'S        (MFI) FIT INDEX   =     0.909",
                           "  ROOT MEAN-SQUARE ERROR OF APPROXIMATION (RMSEA)    =     0.089",
                           "  90% CONFIDENCE INTERVAL OF RMSEA  (       0.068,         0.111)"})
    EXPECT_GT(find_line(out, text, block), block) << text;
  const auto zvi = lines("x.zvi");
  const auto s = zvi_record(zvi, ">MODEL STATISTICS");
  ASSERT_EQ(s.size(), 83u);
  const double T0r = reference_fit("baseline.chisq") * 36.0 / 41.630982, Ts = reference_fit("chisq.scaled");
  const double ln301 = std::log(301.0) + 1.0;
  struct Slot {
    int k;
    double value;
  };
  const Slot slots[] = {
      {2, reference_fit("chisq")},
      {45, Ts},
      {44, T0r},
      {67, T0r - 72.0},
      {68, T0r - ln301 * 36.0},
      {69, Ts - 48.0},
      {70, Ts - ln301 * 24.0},
      {73, reference_fit("chisq") * 25.147857 / 31.698583},
      {74, reference_fit("chisq") * (std::pow(31.698583, 3) / std::pow(45.713461, 2)) / 25.147857}};
  for (const Slot& sl : slots) {
    SCOPED_TRACE(sl.k);
    expect_rel(s[sl.k - 1], sl.value, 1e-4, 0.0);
  }
  EXPECT_NEAR(s[79] * reference_fit("scaling.factor"), 1.0, 1e-4);
  const auto p = zvi_record(zvi, ">PROBABILITIES FOR MODEL STATISTICS");
  ASSERT_EQ(p.size(), 20u);
  expect_rel(p[5], reference_fit("pvalue.scaled"), 1e-3, 0.0);
  const int at = find_line(zvi, ">INTEGERS FOR MODEL STATISTICS");
  ASSERT_GE(at, 0);
  const std::string& ints = zvi[at + 2];
  EXPECT_EQ(ints.substr(0, 8), "       3");
  EXPECT_EQ(ints.substr(48, 8), "     277");
  EXPECT_EQ(ints.substr(64, 8), "      20");
  EXPECT_EQ(ints.substr(72, 8), "      15");
}

TEST_F(RobustRun, LiuAndKoertsAbrahamse) {
  const auto out = run_robust("KO=YES; ZVI;", " OP=LIU;\n");
  const int liu = find_prefix(out, "  LIU EXPERIMENTAL CHI-SQUARE   =");
  ASSERT_GE(liu, 0);
  const auto v = numbers_of(out[liu]);
  ASSERT_EQ(v.size(), 2u);
  expect_rel(v[0], 54.0381, 1e-4, 0.5e-4);
  expect_rel(v[1], 15.241627, 1e-4, 0.5e-4);
  EXPECT_EQ(out[liu + 1], "  WITH NON-CENTRALITY PARAMETER =      0.0000      PROBABILITY VALUE IS  0.00000");
  const int sk = find_prefix(out, "  MEAN-SCALED AND SKEWNESS-ADJUSTED STATISTIC        =");
  ASSERT_GE(sk, 0);
  EXPECT_NE(out[sk].find(" ON    15 D.F."), std::string::npos);
  expect_rel(numbers_of(out[sk])[0], 51.5303, 1e-4, 0.5e-3);
  const int ml = find_line(out, "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM");
  ASSERT_GE(ml, 0);
  EXPECT_EQ(out[ml + 1], "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS      0.00000");
  EXPECT_EQ(out[ml + 2], "  KOERTS-ABRAHAMSE PROB.  FOR THE SAME STATISTIC IS      0.00000");
  const auto zvi = lines("x.zvi");
  const auto s = zvi_record(zvi, ">MODEL STATISTICS");
  const auto p = zvi_record(zvi, ">PROBABILITIES FOR MODEL STATISTICS");
  ASSERT_EQ(s.size(), 83u);
  ASSERT_EQ(p.size(), 20u);
  expect_rel(s[59], 54.0381, 1e-4, 0.0);
  expect_rel(s[60], 15.2416, 1e-4, 0.0);
  EXPECT_EQ(p[11], 0.0);
  EXPECT_NEAR(p[9], 2.0e-6, 1e-4);
}

// A correlation structure: HS9R with ANALYSIS=CORRELATION. Expected value:
// hs9_cor_robust.trace.txt (computed in R, base functions only, at the
// standardized reference solution): tr(U Gamma_R) = 24.8884573557, Gamma_R
// the delta-method covariance of the sample correlations from the fourth
// moments and standard deviations of divisor N, U from the normal-theory
// weight of the model correlations with the unit diagonal held; the
// factor [80] is 24 / trace = 0.9643024337 and the scaled statistic T 24 /
// trace. A plain-python computation on hs9.dat (W the inverse of the
// normal-theory covariance of the correlations at the model correlations,
// Delta of the nine loadings and three factor correlations) gives the same
// trace to 1e-11. Divisor N - 1 in both would give 24.8058 (factor
// 0.96752), the model correlations in the delta method 25.586: both miss
// by far more than 1e-4. The same python gives the robust standard errors
// sqrt(diag(I^-1 H I^-1) / (N - 1)), I = Delta'W Delta, H = Delta'W
// Gamma_R W Delta, the covariance route's convention (it reproduces that
// route's robust_se to 1e-9).
double cor_trace(const std::string& key) {
  std::ifstream in(reference_file("hs9_cor_robust.trace.txt"));
  for (std::string name; in >> name;) {
    double v = NAN;
    in >> v;
    if (name == key) return v;
  }
  ADD_FAILURE() << key;
  return NAN;
}

TEST_F(RobustRun, CorrelationStructureIsScaledByTheGammaOfTheCorrelations) {
  std::string text = robust_job("ZVI;", "");
  const auto at = text.find("ANALYSIS=COVARIANCE;");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 20, "ANALYSIS=CORRELATION;");
  write("hs9.dat", slurp("hs9.dat"));
  write("x.zav", text);
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY CORRELATION STRUCTURES"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const int block = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST");
  ASSERT_GE(block, 0);
  const int sc = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =", block);
  ASSERT_GT(sc, block);
  EXPECT_NE(out[sc].find(" ON      24 DEGREES OF FREEDOM"), std::string::npos);
  EXPECT_EQ(out[sc + 2], "  SATORRA-ZAVEZED SCALING FACTOR      =     0.964");
  const double trace = cor_trace("trace");
  const auto s = zvi_record(lines("x.zvi"), ">MODEL STATISTICS");
  ASSERT_EQ(s.size(), 83u);
  expect_rel(s[79], 24.0 / trace, 1e-4, 0.0);
  expect_rel(s[44], s[1] * 24.0 / trace, 1e-4, 0.0);
  // The record: F2,F1, F3,F1, F3,F2, E1-E9 (determined by the unit
  // diagonal: 0), the loadings of V1-V9.
  const double correlations[] = {0.071783, 0.0715761, 0.0743935};
  const double loadings[] = {0.0660518, 0.0571439, 0.0532594, 0.0250226, 0.0214716,
                             0.0227123, 0.0511747, 0.0448314, 0.0445908};
  const auto rse = zvi_record(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(rse.size(), 21u);
  for (int k = 0; k < 3; ++k) expect_rel(rse[k], correlations[k], 1e-3, 0.0);
  for (int k = 3; k < 12; ++k) EXPECT_EQ(rse[k], 0.0) << k;
  for (int k = 0; k < 9; ++k) expect_rel(rse[12 + k], loadings[k], 1e-3, 0.0);
  // correlation_robust_groups_reference.py whole (plain python, its own
  // fit): the residual-based statistic over the 36 correlations,
  // (N - 1) [e'G e - e'G Delta (Delta'G Delta)^-1 Delta'G e] with G =
  // Gamma_R^-1, 88.915920083 (with the variances' rows and the error
  // variances' zero columns left in, the complement of Delta missed part of
  // the correlations: 51.582); the independence model Sigma = I, whose
  // residual weight is the identity over the correlations: tr(U0 Gamma_R)
  // 31.6939237183, the sum of Gamma_R's diagonal.
  expect_rel(s[14], 88.915920083, 1e-4, 0.0);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 36.0 / 31.6939237183, 2e-3);
}

// The same by GLS and LS (LS also with SE=OBSERVED, whole-ls-observed:
// the sandwich's bread the derivative of the LS gradient, the chi-square
// the one-step value with the observed Hessian, 73.407182 of
// ../estimation/ls_correlation_reference.py observed), and by ML with
// (V2,F1)=(V3,F1): correlation_robust_groups_reference.py whole-gls,
// whole-ls and whole-tied (plain python, its own fits; W the inverse of the
// normal-theory covariance of the sample correlations for GLS; for LS,
// whose chi-square is the ML function at the LS estimates less its
// one-step improvement, the traces in that chi-square's metric, the
// inverse of the normal-theory covariance of the correlations at the LS
// model's, the sandwich in the identity's over the correlations; the tied
// model's derivatives Delta K over its 11 free values): T, tr(U
// Gamma_R), tr((U Gamma_R)^2), the residual-based statistic and the robust
// standard errors. The independence model is Sigma = I by either method,
// its trace ML's 31.6939237183 (read from the cases' covariances by the
// covariance route's GLS rule it was no trace of the correlations).
struct CorrelationMethodCase {
  const char* method;
  const char* constraints;
  double chi, trace, trace_squared, residual;
  std::vector<double> correlations, loadings;
  const char* option = "";  // SE=OBSERVED: the sandwich's bread the observed information
};

TEST_F(RobustRun, EachMethodsCorrelationStructureIsScaledByTheGammaOfTheCorrelations) {
  const CorrelationMethodCase cases[] = {
      {"GLS",
       "",
       90.152063859,
       25.2552371380,
       29.9954342853,
       88.516899656,
       {0.066846955, 0.061330554, 0.064235061},
       {0.057468350, 0.050414731, 0.047044026, 0.022376772, 0.019119870, 0.021463965, 0.042744960,
        0.036645751, 0.034619005}},
      {"LS",
       "",
       80.079538041,
       25.3325636779,
       32.7955346734,
       84.313259411,
       {0.072929077, 0.071312938, 0.073834946},
       {0.074361659, 0.058803410, 0.057705778, 0.029089225, 0.026438383, 0.028798829, 0.059808272,
        0.054166175, 0.060887411}},
      {"LS",
       "",
       73.407182,
       25.3325636779,
       32.7955346734,
       84.313259411,
       {0.071072539, 0.070870187, 0.073006766},
       {0.073780108, 0.061964822, 0.061896560, 0.029523964, 0.026610378, 0.029376348, 0.067447995,
        0.062580292, 0.068134048},
       " SE=OBSERVED;"},
      {"ML",
       "/CONSTRAINTS\n (V2,F1)=(V3,F1);\n",
       84.772724434,
       25.5381469706,
       31.8410281660,
       108.239625557,
       {0.073504200, 0.072719214, 0.074385403},
       {0.068103681, 0.043739466, 0.043739466, 0.025039286, 0.021428820, 0.022722902, 0.051287832,
        0.045069269, 0.045005511}},
  };
  write("hs9.dat", slurp("hs9.dat"));
  for (const CorrelationMethodCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.constraints + c.option);
    std::string text =
        edit(robust_job("ZVI;", ""), "ANALYSIS=COVARIANCE;", std::string("ANALYSIS=CORRELATION;") + c.option);
    text = edit(text, "METHOD=ML,ROBUST;", std::string("METHOD=") + c.method + ",ROBUST;");
    text.insert(text.find("/PRINT\n"), c.constraints);
    const int df = c.constraints[0] == '\0' ? 24 : 25;
    write("x.zav", text);
    ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY CORRELATION STRUCTURES"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    const auto s = zvi_record(lines("x.zvi"), ">MODEL STATISTICS");
    ASSERT_EQ(s.size(), 83u);
    expect_rel(s[1], c.chi, 1e-4, 0.0);
    expect_rel(s[79], df / c.trace, 1e-4, 0.0);
    expect_rel(s[44], c.chi * df / c.trace, 1e-4, 0.0);
    expect_rel(s[72], c.chi * c.trace / c.trace_squared, 1e-4, 0.0);
    expect_rel(s[14], c.residual, 1e-4, 0.0);
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 36.0 / 31.6939237183,
                2e-3);
    const auto rse = zvi_record(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(rse.size(), 21u);
    for (int k = 0; k < 3; ++k) expect_rel(rse[k], c.correlations[k], 1e-4, 0.0);
    for (int k = 3; k < 12; ++k) EXPECT_EQ(rse[k], 0.0) << k;
    for (int k = 0; k < 9; ++k) expect_rel(rse[12 + k], c.loadings[k], 1e-4, 0.0);
  }
}

// Case weights normalised to N (WTN=V10; by ML also to the effective
// number of cases, WTE=V10) of hs9.dat's cases, case c (from 0) reading
// 0.5 + 0.25 (c mod 5): Gamma of the weighted fourth moments, each case's
// deviation products about the weighted means carrying its weight, less
// the products of the weighted covariances. weighted_robust_reference.py
// (plain python from the weighted data) fits ML, GLS and LS and gives the
// statistics at its estimates; GLS's robust independence trace is its
// case-by-case one of the weighted cases. LS's printed chi-square is the
// normal-theory one at its estimates, scaled by 24 / tr(U_V Gamma) in the
// weight of Sigma^-1 there (`ratio`, 0.8445952812); its independence model
// is ML's. The weights as read (WT=V10), at those weights and at twice
// them (the script's "wt 1" and "wt 2", which print the same), enter
// Gamma and the GLS trace scaled to sum to N: the same statistics as WTN=.
// The mean- and variance-adjusted statistic is the script's "adjusted"
// (LS's its factor times the printed chi-square).
TEST_F(RobustRun, CaseWeightsEnterGammaAsTheSquareOfTheWeight) {
  std::istringstream data(slurp("hs9.dat"));
  std::string weighted, doubled_weights;
  int c = 0;
  for (std::string line; std::getline(data, line);)
    if (line.find_first_not_of(' ') != std::string::npos) {
      const double w = 0.5 + 0.25 * (c++ % 5);
      weighted += line + " " + std::to_string(w) + "\n";
      doubled_weights += line + " " + std::to_string(2.0 * w) + "\n";
    }
  ASSERT_EQ(c, 301);
  struct Case {
    const char* method;
    const char* weights;                           // WTN, WTE or WT
    double unit;                                   // the weights' multiple in the data
    double scaled, ratio, residual, independence;  // ratio: scaled / printed T, else 0
    double adjusted;                               // LS (ratio > 0): its factor to the printed T
    int adjusted_df;
    std::vector<double> rse;  // F2,F1, F3,F1, F3,F2, E1..E9, the loadings of V1..V9
  };
  const std::vector<double> ml_rse = {0.07016459, 0.07240982, 0.07757516, 0.13514374, 0.09893945, 0.08555843,
                                      0.05767350, 0.06040262, 0.05428438, 0.08154797, 0.08121106, 0.07384987,
                                      0.08885001, 0.07755281, 0.07087592, 0.06522386, 0.05886816, 0.06292766,
                                      0.07234863, 0.07613592, 0.06290759};
  const std::vector<double> gls_rse = {0.08113933, 0.07932178, 0.07568714, 0.12937692, 0.09103037, 0.07733310,
                                       0.05145353, 0.05446644, 0.05159617, 0.07325371, 0.07429267, 0.06751117,
                                       0.09128517, 0.07483181, 0.07361266, 0.06419581, 0.05893346, 0.06231689,
                                       0.06912897, 0.07434881, 0.05844553};
  const std::vector<double> ls_rse = {0.07267022, 0.07132958, 0.07547556, 0.17289510, 0.10684249, 0.09129180,
                                      0.07294641, 0.07472005, 0.05753298, 0.08682858, 0.09840945, 0.13224684,
                                      0.10028442, 0.07944367, 0.07600301, 0.06784152, 0.06291209, 0.06797217,
                                      0.08672824, 0.07752213, 0.08253168};
  const Case cases[] = {
      {"ML", "WTN", 1, 75.23006320, 0.0, 75.78532005, 715.60592499, 60.16334187, 19, ml_rse},
      {"GLS", "WTN", 1, 66.01714750, 0.0, 76.39964011, 212.55778165, 57.14870773, 21, gls_rse},
      {"LS", "WTN", 1, 0.0, 0.8445952812, 77.75911359, 715.60592499, 0.6473696749, 18, ls_rse},
      // The weights as read, at their unit and at twice it.
      {"ML", "WT", 1, 75.23006320, 0.0, 75.78532005, 715.60592499, 60.16334187, 19, ml_rse},
      {"ML", "WT", 2, 75.23006320, 0.0, 75.78532005, 715.60592499, 60.16334187, 19, ml_rse},
      {"GLS", "WT", 1, 66.01714750, 0.0, 76.39964011, 212.55778165, 57.14870773, 21, gls_rse},
      {"GLS", "WT", 2, 66.01714750, 0.0, 76.39964011, 212.55778165, 57.14870773, 21, gls_rse},
      {"LS", "WT", 2, 0.0, 0.8445952812, 77.75911359, 715.60592499, 0.6473696749, 18, ls_rse},
      // Normalised to the effective number of cases (the script's "wte").
      {"ML",
       "WTE",
       1,
       95.61559806,
       0.0,
       102.96926691,
       927.14554820,
       76.51108272,
       19,
       {0.06232253, 0.06431682, 0.06890485, 0.11936400, 0.08309322, 0.07233708, 0.05023490,
        0.05238829, 0.04720122, 0.06944234, 0.07101866, 0.06368860, 0.07796549, 0.06855333,
        0.06239894, 0.05644355, 0.05018189, 0.05455713, 0.06374982, 0.06690954, 0.05515840}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.method) + " " + k.weights + " x" + std::to_string(k.unit));
    write("hs9.dat", k.unit == 1 ? weighted : doubled_weights);
    std::string job = edit(robust_job("ZVI;", ""), "VARIABLES=9;", "VARIABLES=10;");
    job = edit(job, " ANALYSIS=COVARIANCE;", std::string(" ANALYSIS=COVARIANCE; ") + k.weights + "=V10;");
    job = edit(job, "METHOD=ML,ROBUST;", std::string("METHOD=") + k.method + ",ROBUST;");
    write("x.zav", job);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    const int block = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST");
    ASSERT_GE(block, 0);
    const int ind = find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE =", block);
    ASSERT_GT(ind, block);
    expect_rel(numbers_of(out[ind])[0], k.independence, 1e-5, 0.5e-3);
    const int sc = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =", ind);
    ASSERT_GT(sc, ind);
    EXPECT_NE(out[sc].find(" ON      24 DEGREES OF FREEDOM"), std::string::npos);
    if (k.ratio > 0) {
      const int T = find_prefix(out, "  CHI-SQUARE =");
      ASSERT_GE(T, 0);
      expect_rel(numbers_of(out[sc])[0], numbers_of(out[T])[0] * k.ratio, 1e-4, 0.5e-4);
    } else {
      expect_rel(numbers_of(out[sc])[0], k.scaled, 1e-5, 0.5e-4);
    }
    const int adj = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             =", sc);
    ASSERT_GT(adj, sc);
    const auto adjusted = numbers_of(out[adj]);
    ASSERT_GE(adjusted.size(), 2u);
    if (k.ratio > 0)
      expect_rel(adjusted[0], numbers_of(out[find_prefix(out, "  CHI-SQUARE =")])[0] * k.adjusted, 1e-4,
                 0.5e-3);
    else
      expect_rel(adjusted[0], k.adjusted, 1e-5, 0.5e-3);
    EXPECT_EQ(adjusted[1], k.adjusted_df);
    const int rb = find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC                      =", adj);
    ASSERT_GT(rb, adj);
    expect_rel(numbers_of(out[rb])[0], k.residual, 1e-5, 0.5e-3);
    const auto rse = zvi_record(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(rse.size(), 21u);
    for (int j = 0; j < 21; ++j) expect_rel(rse[j], k.rse[j], 1e-4, 0.0);
  }
  // Weights as read (WT=) twice those above, 1 + 0.5 (c mod 5), by AGLS:
  // Gamma is that of the weights scaled to sum to N, as the moments are
  // those of any multiple of the weights (weighted_robust_reference.py
  // agls: T, the independence model's T0, the estimates and standard
  // errors in the order of the ROBUST rows).
  std::istringstream doubled(weighted);
  std::string twice;
  c = 0;
  for (std::string line; std::getline(doubled, line);) {
    std::istringstream words(line);
    std::string row, x;
    for (int j = 0; j < 9 && words >> x; ++j) row += " " + x;
    twice += row + " " + std::to_string(1.0 + 0.5 * (c++ % 5)) + "\n";
  }
  write("hs9.dat", twice);
  write("x.zav", edit(edit(edit(robust_job("ZVI;", ""), "VARIABLES=9;", "VARIABLES=10;"),
                           " ANALYSIS=COVARIANCE;", " ANALYSIS=COVARIANCE; WT=V10;"),
                      "METHOD=ML,ROBUST;", "METHOD=AGLS;"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto agls = lines("x.out");
  const int block = find_prefix(agls, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(block, 0);
  const int ind = find_prefix(agls, "  INDEPENDENCE MODEL CHI-SQUARE", block);
  ASSERT_GT(ind, block);
  expect_rel(numbers_of(agls[ind])[0], 321.88955934, 1e-5, 0.5e-3);
  const int T = find_prefix(agls, "  CHI-SQUARE =", ind);
  ASSERT_GT(T, ind);
  expect_rel(numbers_of(agls[T])[0], 76.28283382, 1e-5, 0.5e-3);
  const std::vector<double> estimates = {
      0.47095870, 0.54423430, 0.28493512, 0.47322613, 0.98438253, 0.82128393, 0.27771865,
      0.40265502, 0.27268499, 0.60305942, 0.38579397, 0.41807997, 0.76976134, 0.36431510,
      0.57715882, 0.95163184, 1.04231097, 0.89046033, 0.68042302, 0.76022198, 0.71054182};
  const std::vector<double> se = {0.07599864, 0.07492933, 0.07086218, 0.10922512, 0.08610361, 0.07934611,
                                  0.04616747, 0.04992986, 0.04634652, 0.07039254, 0.06559630, 0.06021723,
                                  0.08395075, 0.07054075, 0.07030739, 0.05965288, 0.05539495, 0.05466761,
                                  0.06205173, 0.06537672, 0.05257287};
  // The records of the LS pass, then of the AGLS pass.
  const auto zvi = lines("x.zvi");
  const int agls_values =
      find_line(zvi, ">FREE PARAMETER VALUES", find_line(zvi, ">FREE PARAMETER VALUES") + 1);
  ASSERT_GT(agls_values, 0);
  const std::vector<std::string> tail(zvi.begin() + agls_values, zvi.end());
  const auto v = zvi_record(tail, ">FREE PARAMETER VALUES");
  const auto e = zvi_record(tail, ">PARAMETER STANDARD ERRORS");
  ASSERT_EQ(v.size(), 21u);
  ASSERT_EQ(e.size(), 21u);
  for (int j = 0; j < 21; ++j) {
    expect_rel(v[j], estimates[j], 1e-4, 0.0);
    expect_rel(e[j], se[j], 1e-4, 0.0);
  }
}

}  // namespace
}  // namespace zav::testing
