// Case-robust weighting of hs9_cfa_robust.zav's model (METHOD=ML with
// CROBUST= or HU=) as zavcalc prints and records it. Expected values:
// hs9.dat's means and hs9.cov (divisor N - 1), the reference estimates of
// hs9_cfa_ml.estimates.csv (an independent SEM program), and closed forms:
// - CROBUST=100 puts d0 = 3 + 100/sqrt(2) beyond every case: every weight
//   is 1, the robust moments are the sample ones (divisor sum w^2 - 1 =
//   N - 1), Gamma_w = Gamma (N/(N - 1))^2 and the scaled chi-square is
//   T 24 / (25.147857 (301/300)^2) = 0.948025 T (25.147857 = tr(U Gamma)
//   computed in R at the reference estimates);
// - HU=0.0001 keeps every squared distance (at most 28.76) below r^2 =
//   33.7199: the moments are S (300/301) / kappa_9, kappa_9 = 0.99997281
//   (R pchisq/qchisq); by ML's scale invariance the loadings are the
//   reference's times sqrt((300/301) / kappa_9) = 0.998351, the error
//   variances times 0.996705, the factor covariances unchanged, T the
//   same, Gamma = Gamma_N / kappa_9^2 and U kappa_9^2 (301/300)^2 times
//   the reference's, so the scaled chi-square is again 0.948025 T.
// In both the residual-based statistic (N - 1) e'Q (Q'Gamma Q)^-1 Q'e (Q
// the complement of Delta, whose span the scale leaves alone) is
// 82.682847 (R, at the reference estimates with Gamma of divisor N) times
// (300/301)^2: e and Gamma scale by (300/301)/kappa_9 and 1/kappa_9^2
// under HU, by 1 and (301/300)^2 under CROBUST.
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

constexpr double kKappa9 = 0.99997281;
constexpr double kScaledRatio = 24.0 / (25.147857 * (301.0 / 300.0) * (301.0 / 300.0));  // 0.948025
constexpr double kResidualStatistic = 82.682847 * (300.0 / 301.0) * (300.0 / 301.0);     // 82.133

std::vector<double> zvi_values(const std::vector<std::string>& zvi, const std::string& name,
                               std::string* type = nullptr) {
  const int at = find_line(zvi, name);
  if (at < 0 || at + 2 >= static_cast<int>(zvi.size())) return {};
  if (type) *type = zvi[at + 1];
  std::istringstream in(zvi[at + 2]);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// hs9.cov packed by rows.
std::vector<double> hs9_cov() {
  std::ifstream in(reference_file("hs9.cov"));
  std::vector<double> full;
  for (double x; in >> x;) full.push_back(x);
  std::vector<double> packed;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j <= i; ++j) packed.push_back(full[static_cast<std::size_t>(i) * 9 + j]);
  return packed;
}

// The reference estimates in the engine's order: the factor covariances
// F2,F1, F3,F1, F3,F2, the error variances E1..E9, the loadings V1..V9.
std::vector<double> reference_estimates() {
  std::vector<double> file;
  for (const auto& r : read_csv(reference_file("hs9_cfa_ml.estimates.csv")))
    if (r.size() >= 5) file.push_back(std::stod(r[4]));
  std::vector<double> out(file.begin() + 18, file.begin() + 21);
  out.insert(out.end(), file.begin() + 9, file.begin() + 18);
  out.insert(out.end(), file.begin(), file.begin() + 9);
  return out;
}

// A mean structure (ANALYSIS=MOMENT) of hs9.dat by `method` with
// `weighting`, its equations and variances, and ZVI.
std::string moment_job(const std::string& weighting, const std::string& equations,
                       const std::string& variances, const std::string& method = "ML") {
  return "/TITLE\n means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
         " ANALYSIS=MOMENT; METHOD=" +
         method + "; " + weighting + "\n/EQUATIONS\n" + equations + "/VARIANCES\n" + variances +
         "\n/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n";
}

class CaseRobustRun : public Zavcalc {
 protected:
  // hs9_cfa_robust.zav by `method` with `weighting` in /SPECIFICATIONS and ZVI.
  std::vector<std::string> run_weighted(const std::string& weighting, const std::string& method = "ML") {
    std::string text = slurp("hs9_cfa_robust.zav");
    text = edit(text, "METHOD=ML,ROBUST;", "METHOD=" + method + ";\n " + weighting);
    text = edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
    write("hs9.dat", slurp("hs9.dat"));
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    return lines("x.out");
  }
  // The command file `job` on hs9.dat: the report's lines.
  std::vector<std::string> run_job_text(const std::string& job) {
    write("hs9.dat", slurp("hs9.dat"));
    write("x.zav", job);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    return lines("x.out");
  }
  // [54] / [2] of the model statistics record.
  double scaled_ratio() {
    const auto s = zvi_values(lines("x.zvi"), ">MODEL STATISTICS");
    if (s.size() < 54) return NAN;
    return s[53] / s[1];
  }
  // [15], the residual-based test statistic.
  double residual_statistic() {
    const auto s = zvi_values(lines("x.zvi"), ">MODEL STATISTICS");
    return s.size() < 15 ? NAN : s[14];
  }
};

TEST_F(CaseRobustRun, EveryCrWeightOneKeepsTheSampleMoments) {
  const auto out = run_weighted("CROBUST=100,1.25;");
  EXPECT_LT(find_prefix(out, " WT=CROBUST"), 0);
  const int head = find_line(out, "  ROBUST ESTIMATES OF MEANS AND COVARIANCE MATRIX");
  ASSERT_GE(head, 0);
  EXPECT_EQ(out[head + 1], "  BASED ON CASE ROBUST METHOD");
  // hs9.dat's first five means.
  EXPECT_GT(
      find_line(out,
                "  MEAN" + std::string(10, ' ') + "     4.9358     6.0880     2.2504     3.0609     4.3405",
                head),
      head);
  EXPECT_GT(find_line(out, "   CASE ROBUST WEIGHTS FOR ALL CASES ARE 1.0.", head), head);
  const auto zvi = lines("x.zvi");
  EXPECT_LT(find_line(zvi, ">SMALLEST CASE ROBUST WEIGHTS"), 0);
  const auto cov = zvi_values(zvi, ">CASE ROBUST COVARIANCE MATRIX");
  const auto expected = hs9_cov();
  ASSERT_EQ(cov.size(), expected.size());
  for (std::size_t k = 0; k < cov.size(); ++k) EXPECT_NEAR(cov[k], expected[k], 1e-6) << k;
  const auto est = zvi_values(zvi, ">FREE PARAMETER VALUES");
  const auto ref = reference_estimates();
  ASSERT_EQ(est.size(), ref.size());
  for (std::size_t k = 0; k < est.size(); ++k) EXPECT_NEAR(est[k], ref[k], std::fabs(ref[k]) * 1e-4) << k;
  EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="), 0);
  EXPECT_NEAR(scaled_ratio(), kScaledRatio, 1e-5);
  EXPECT_NEAR(residual_statistic(), kResidualStatistic, kResidualStatistic * 1e-4);
}

// ANALYSIS=ZSCORE and CENTER weigh the transformed cases. The weights
// depend on the cases through their Mahalanobis distances alone, which
// neither transformation moves, so under CROBUST=100 (every weight 1) the
// robust moments are the transformed cases' own: the sample correlations
// (ZSCORE, hs9.cov's s_ij / sqrt(s_ii s_jj)) or S (CENTER), means 0. By
// ML's scale invariance (the model's factor variances fixed, its loadings
// and error variances free) and Gamma_w's and U's scaling with the
// moments, the scaled statistic and the residual-based one are the
// covariance analysis's closed forms above; under HU=0.0001 the same.
TEST_F(CaseRobustRun, StandardisedAndCentredCasesAreWeighedAsTheyAre) {
  const auto S = hs9_cov();
  for (const char* analysis : {"ZSCORE", "CENTER"})
    for (const char* weighting : {"CROBUST=100,1.25;", "HU=0.0001;"}) {
      SCOPED_TRACE(std::string(analysis) + " " + weighting);
      std::string text = slurp("hs9_cfa_robust.zav");
      text = edit(text, "METHOD=ML,ROBUST;", "METHOD=ML;");
      text = edit(text, "ANALYSIS=COVARIANCE;", std::string("ANALYSIS=") + analysis + "; " + weighting);
      const auto out = run_job_text(edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n"));
      EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
      EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="), 0);
      EXPECT_NEAR(scaled_ratio(), kScaledRatio, 1e-5);
      EXPECT_NEAR(residual_statistic(), kResidualStatistic, kResidualStatistic * 1e-4);
      if (std::string(weighting) != "CROBUST=100,1.25;") continue;
      const auto zvi = lines("x.zvi");
      const auto cov = zvi_values(zvi, ">CASE ROBUST COVARIANCE MATRIX");
      const auto means = zvi_values(zvi, ">CASE ROBUST MEANS");
      ASSERT_EQ(cov.size(), S.size());
      ASSERT_EQ(means.size(), 9u);
      for (int i = 0, k = 0; i < 9; ++i) {
        EXPECT_NEAR(means[static_cast<std::size_t>(i)], 0.0, 1e-10) << i;
        for (int j = 0; j <= i; ++j, ++k) {
          const double sd = std::sqrt(S[static_cast<std::size_t>(i * (i + 1) / 2 + i)] *
                                      S[static_cast<std::size_t>(j * (j + 1) / 2 + j)]);
          const double want = std::string(analysis) == "ZSCORE" ? S[static_cast<std::size_t>(k)] / sd
                                                                : S[static_cast<std::size_t>(k)];
          EXPECT_NEAR(cov[static_cast<std::size_t>(k)], want, 1e-6) << k;
        }
      }
    }
}

TEST_F(CaseRobustRun, CrDefaultsListTheFiveSmallestWeights) {
  const auto out = run_weighted("CROBUST=2,1.25;");
  const int at = find_line(out, "   CASE NUMBERS WITH SMALLEST CASE ROBUST WEIGHTS");
  ASSERT_GE(at, 2);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(out[at - 2], "");
  EXPECT_EQ(out[at + 1], "   " + std::string(46, '-'));
  const int numbers = find_prefix(out, "   CASE NUMBER ", at);
  const int weights = find_prefix(out, "   WEIGHT ", at);
  ASSERT_GT(numbers, at);
  ASSERT_GT(weights, numbers);
  const std::vector<double> cases = numbers_of(out[numbers].substr(14)),
                            w = numbers_of(out[weights].substr(9));
  ASSERT_EQ(cases.size(), 5u);
  ASSERT_EQ(w.size(), 5u);
  // Case 180 lies farthest from the centre (distance 5.35 against d0 =
  // 3 + sqrt(2) = 4.414).
  EXPECT_EQ(cases[0], 180.0);
  for (int k = 0; k < 5; ++k) {
    EXPECT_LT(w[k], 1.0);
    if (k > 0) {
      EXPECT_LE(w[k - 1], w[k]);
    }
  }
  const auto zvi = lines("x.zvi");
  std::string type;
  const auto zcases = zvi_values(zvi, ">CASE NUMBERS WITH SMALLEST CASE ROBUST WEIGHTS", &type);
  EXPECT_EQ(type, "I" + std::string(14, ' ') + "1" + std::string(7, ' ') + "5");
  EXPECT_EQ(zcases, cases);
  const auto zw = zvi_values(zvi, ">SMALLEST CASE ROBUST WEIGHTS");
  ASSERT_EQ(zw.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(zw[k], w[k], 5e-5);
}

// METHOD=LS under CROBUST=2.0,1.25 (down-weighted cases): the LS fit to
// the case-robust moments, the scaled statistic in the metric of the
// printed normal-theory chi-square and the LS sandwich with Gamma_w, as
// case_robust_ls_reference.py (beside this file) re-weights the cases
// and forms Gamma_w from their estimating equations.
TEST_F(CaseRobustRun, LsFitsTheReweightedCases) {
  const auto out = run_weighted("CROBUST=2.0,1.25;", "LS");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
  EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="), 0);
  EXPECT_NEAR(scaled_ratio(), 0.87594281, 1e-5);
  const auto zvi = lines("x.zvi");
  const auto stats = zvi_values(zvi, ">MODEL STATISTICS");
  ASSERT_GE(stats.size(), 2u);
  EXPECT_NEAR(stats[1], 87.980358, 1e-3);
  const std::vector<double> est{0.4327859, 0.4421657, 0.2991326, 0.3463244, 1.1398401, 0.9144706, 0.3332582,
                                0.5279730, 0.2951384, 0.9350525, 0.5644341, 0.2782102, 0.9919015, 0.4702548,
                                0.5957642, 0.9888669, 1.0554133, 0.9237282, 0.4936722, 0.6157366, 0.8402441},
      se{0.0774627, 0.0745763, 0.0737987, 0.2017421, 0.1167542, 0.0905377, 0.0617861,
         0.0723759, 0.0523543, 0.0852772, 0.0735369, 0.1211437, 0.1132774, 0.0770086,
         0.0748955, 0.0631078, 0.0591081, 0.0644035, 0.0809139, 0.0720809, 0.0749123};
  const auto e = zvi_values(zvi, ">FREE PARAMETER VALUES"),
             r = zvi_values(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(e.size(), est.size());
  ASSERT_EQ(r.size(), se.size());
  for (std::size_t k = 0; k < est.size(); ++k) {
    EXPECT_NEAR(e[k], est[k], 1e-4) << k;
    EXPECT_NEAR(r[k], se[k], 1e-4 * se[k]) << k;
  }
}

// LS with every weight 1: CROBUST=100 keeps S and Gamma_w = Gamma_N
// (301/300)^2; HU=0.0001 takes S (300/301) / kappa_9 and Gamma_N /
// kappa_9^2, which leaves the normal-theory U times kappa_9^2 (301/300)^2
// at the scale-equivariant LS estimates. Either way the scaled statistic
// is T d / (tr(U Gamma_N) (301/300)^2), d / tr(U Gamma_N) = 0.93227263
// from ls_robust_reference.py.
TEST_F(CaseRobustRun, LsWithEveryWeightOneRescalesTheLsTrace) {
  for (const char* weighting : {"CROBUST=100;", "HU=0.0001;"}) {
    run_weighted(weighting, "LS");
    EXPECT_NEAR(scaled_ratio(), 0.93227263 * (300.0 / 301.0) * (300.0 / 301.0), 1e-5) << weighting;
  }
}

// The AGLS and elliptical passes under CROBUST=100 (every weight 1, the
// sample moments, Gamma_w = Gamma_N (301/300)^2) take their own weight W:
// U = W - W Delta (Delta'W Delta)^-1 Delta'W and the sandwich
// (Delta'W Delta)^-1 Delta'W Gamma_w W Delta (Delta'W Delta)^-1 / N.
// AGLS's W is Gamma_N^-1, so U Gamma_w is (301/300)^2 times a projection
// of rank 24: the scaled statistic is T (300/301)^2 and the robust
// standard errors those of the pass times 301/300 (both divisor N). EGLS and ERLS:
// elliptical_robust_reference.py's Satorra-Zavezed scaled statistics and robust standard errors (Gamma_N,
// divisor N - 1) times (300/301)^2 and sqrt(301/300).
TEST_F(CaseRobustRun, AglsAndEllipticalPassesTakeTheirOwnWeight) {
  struct Case {
    const char* method;
    const char* summary;
    double scaled;  // 0: AGLS, from its own T
    std::vector<double> se;
  };
  const std::vector<Case> cases{
      {"AGLS", "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS", 0.0, {}},
      {"EGLS",
       "  GOODNESS OF FIT SUMMARY FOR METHOD = EGLS",
       73.64650035,
       {0.08284435, 0.07892059, 0.07452158, 0.12337233, 0.09975131}},
      {"ERLS",
       "  GOODNESS OF FIT SUMMARY FOR METHOD = ERLS",
       77.39575686,
       {0.07191002, 0.07274631, 0.07465183, 0.13858465, 0.10761463}},
  };
  const double k2 = (300.0 / 301.0) * (300.0 / 301.0), se_factor = std::sqrt(301.0 / 300.0);
  for (const Case& c : cases) {
    const auto out = run_weighted("CROBUST=100;", c.method);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0) << c.method;
    const int at = find_prefix(out, c.summary);
    ASSERT_GE(at, 0) << c.method;
    const int chi = find_prefix(out, "  CHI-SQUARE =", at);
    const int cr = find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)", at);
    ASSERT_GT(chi, at) << c.method;
    ASSERT_GT(cr, chi) << c.method;
    const double T = numbers_of(out[chi].substr(14))[0];
    const double expected = (c.scaled > 0.0 ? c.scaled : T) * k2;
    EXPECT_NEAR(numbers_of(out[cr].substr(62))[0], expected, 1.5e-3) << c.method;
    // The last pass's records.
    const auto zvi = lines("x.zvi");
    std::vector<double> normal, robust;
    for (std::size_t l = 0; l + 2 < zvi.size(); ++l) {
      std::istringstream in(zvi[l + 2]);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      if (zvi[l] == ">PARAMETER STANDARD ERRORS") normal = v;
      if (zvi[l] == ">PARAMETER ROBUST STANDARD ERRORS") robust = v;
    }
    ASSERT_EQ(robust.size(), 21u) << c.method;
    ASSERT_EQ(normal.size(), 21u) << c.method;
    for (std::size_t j = 0; j < 5; ++j) {
      const double want = c.se.empty() ? normal[j] * 301.0 / 300.0 : c.se[j] * se_factor;
      EXPECT_NEAR(robust[j], want, 1e-4 * want) << c.method << " " << j;
    }
  }
}

TEST_F(CaseRobustRun, EveryHuberWeightOneScalesTheMomentsByKappa) {
  const auto out = run_weighted("HU=0.0001;");
  EXPECT_GE(find_line(out, "   CASE ROBUST WEIGHTS FOR ALL CASES ARE 1.0."), 0);
  const auto zvi = lines("x.zvi");
  const auto cov = zvi_values(zvi, ">CASE ROBUST COVARIANCE MATRIX");
  const auto S = hs9_cov();
  ASSERT_EQ(cov.size(), S.size());
  const double f = (300.0 / 301.0) / kKappa9;
  EXPECT_NEAR(cov[0], 1.358407, 1e-6);
  EXPECT_NEAR(cov[1], 0.407382, 1e-6);
  for (std::size_t k = 0; k < cov.size(); ++k) EXPECT_NEAR(cov[k], S[k] * f, 1e-6) << k;
  const auto est = zvi_values(zvi, ">FREE PARAMETER VALUES");
  const auto ref = reference_estimates();
  ASSERT_EQ(est.size(), 21u);
  for (int k = 0; k < 21; ++k) {
    const double scale = k < 3 ? 1.0 : k < 12 ? f : std::sqrt(f);
    EXPECT_NEAR(est[k], ref[k] * scale, std::fabs(ref[k]) * 1e-4) << k;
  }
  EXPECT_NEAR(est[12], 0.899633, 1e-4);
  EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"), 0);
  EXPECT_NEAR(scaled_ratio(), kScaledRatio, 1e-5);
  EXPECT_NEAR(residual_statistic(), kResidualStatistic, kResidualStatistic * 1e-4);
}

// A mean structure with every weight 1: the equal-means model V_i = F1 +
// E_i, F1 = g V999 + D1 of V1-V3, fitted by ML to the case-robust
// moments. case_robust_means_reference.py (plain python, beside this
// file) forms Gamma over the covariances and the means from the robust
// moments' estimating equations with every weight 1 and U from the normal
// weight with the means' block Sigma^-1 at the estimates:
// - CROBUST=100: the sample moments, Gamma_w = [[Gamma_N (N/(N - 1))^2,
//   m3 N/(N - 1)], [., S_N]]; T 872.615008 on 4 df, tr(U Gamma_w)
//   0.89182995, scaled 3913.817899, residual-based 3086.620977; robust
//   standard errors (g, D1, E1, E2, E3) 0.05414911 0.07548545 0.10411131
//   0.11529592 0.08535895 with the divisor N - 1; the case-robust ones
//   are printed with the divisor N, as for a covariance structure (there,
//   with every weight 1, the Satorra-Zavezed ones times sqrt(301/300)),
//   so times sqrt(300/301) here. The misfit of the means puts the trace
//   far below d: the scaled statistic is 4.49 T.
// - HU=0.0001: the largest squared distance 15.68 lies below r^2 =
//   21.11; the Huber moments x and S_N / kappa_3, Gamma_h = [[Gamma_N /
//   kappa^2, m3 / kappa], [., S_N]], the model fitted to those moments:
//   T 873.911857, scaled 3917.810015, residual-based 3086.620977 (the
//   scale of the moments cancels in it); estimates (g, D1, E1, E2, E3)
//   5.09159301 0.16698955 1.17012868 2.26967778 9.28920552, robust
//   standard errors with the divisor N 0.05406294 0.07512533 0.10360925
//   0.11473581 0.08499496.
// By GLS (the script's "gls" argument) the model is fitted to the same
// moments (x, S) by 1/2 tr(((S - Sigma) S^-1)^2) + (x - mu)'S^-1 (x - mu);
// U and M take the normal weight at A = S^-1, the fit's own, and so does
// the sandwich under HU; under CR the sandwich takes the model's Sigma^-1
// (as every CR fit but ML without means): CROBUST=100 T 2899.573417,
// scaled 2814.903048; HU=0.0001 T 2909.024101, scaled 2819.625820. By LS
// ("ls") the fit minimises 1/2 tr((S - Sigma)^2) + (x - mu)'(x - mu), U
// takes the normal weight at the model's Sigma^-1 (the metric of the
// printed normal-theory chi-square, so only scaled / T = d / tr(U Gamma)
// is checked) and the sandwich the LS weight. Estimates and standard
// errors (divisor N) in the table. The model is linear in its
// parameters, so the residual-based statistic is the same at every fit.
struct MeansCase {
  const char* method;
  const char* weighting;
  // T 0: only the ratio scaled / T is checked.
  double T, scaled, ratio, residual;
  // nullptr: the line is not checked.
  const char* scaled_line;
  // The engine's order: E1, E2, E3, D1, then g; no estimates: not checked.
  std::vector<double> estimates, se;
  double se_factor;
};

TEST_F(CaseRobustRun, EveryWeightOneWithMeansGivesTheScriptsStatistics) {
  const MeansCase cases[] = {
      {"ML",
       "CROBUST=100,1.25;",
       872.615008,
       3913.817899,
       4.48515998,
       3086.620977,
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =  3913.818",
       {},
       {0.10411131, 0.11529592, 0.08535895, 0.07548545, 0.05414911},
       std::sqrt(300.0 / 301.0)},
      {"ML",
       "HU=0.0001;",
       873.911857,
       3917.810015,
       4.48307229,
       3086.620977,
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =  3917.810",
       {1.17012868, 2.26967778, 9.28920552, 0.16698955, 5.09159301},
       {0.10360925, 0.11473581, 0.08499496, 0.07512533, 0.05406294},
       1.0},
      {"GLS",
       "CROBUST=100,1.25;",
       2899.573417,
       2814.903048,
       0.97079903,
       3086.620977,
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =  2814.903",
       {0.83059083, 0.96305461, 0.72956574, 0.48492190, 4.45068161},
       {0.09675637, 0.10870733, 0.07445165, 0.06455331, 0.05102135},
       1.0},
      {"GLS",
       "HU=0.0001;",
       2909.024101,
       2819.625820,
       0.96926864,
       3086.620977,
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =  2819.626",
       {0.82788889, 0.95992176, 0.72719244, 0.48334444, 4.45068161},
       {0.09202521, 0.10373813, 0.07262007, 0.06355010, 0.05041684},
       1.0},
      {"LS",
       "CROBUST=100,1.25;",
       0.0,
       0.0,
       0.97157603,
       3086.620977,
       nullptr,
       {0.88185473, 0.90534680, 0.79807140, 0.48104301, 4.42474160},
       {0.10001200, 0.11070890, 0.08133015, 0.06417462, 0.05043805},
       1.0},
      {"LS",
       "HU=0.0001;",
       0.0,
       0.0,
       0.97004899,
       3086.620977,
       nullptr,
       {0.87898603, 0.90240167, 0.79547524, 0.47947816, 4.42474160},
       {0.09968665, 0.11034876, 0.08106558, 0.06396586, 0.05043805},
       1.0},
  };
  for (const MeansCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.weighting);
    const auto out = run_job_text(
        moment_job(c.weighting, " V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n F1 = *V999 + D1;\n",
                   " D1 = *; E1 = *; E2 = *; E3 = *;", c.method));
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
    EXPECT_LT(find_prefix(out, " WT=CROBUST OR HU"), 0);
    EXPECT_GE(find_line(out, "   CASE ROBUST WEIGHTS FOR ALL CASES ARE 1.0."), 0);
    if (c.scaled_line != nullptr) {
      EXPECT_GE(find_prefix(out, c.scaled_line), 0);
    }
    const auto zvi = lines("x.zvi");
    const auto s = zvi_values(zvi, ">MODEL STATISTICS");
    ASSERT_GE(s.size(), 54u);
    if (c.T > 0.0) {
      EXPECT_NEAR(s[1], c.T, 1e-4 * c.T);
      EXPECT_NEAR(s[53], c.scaled, 1e-4 * c.scaled);
    }
    EXPECT_NEAR(s[53] / s[1], c.ratio, 1e-4 * c.ratio);
    EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
    const auto est = zvi_values(zvi, ">FREE PARAMETER VALUES");
    const auto se = zvi_values(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(est.size(), 5u);
    ASSERT_EQ(se.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
      if (!c.estimates.empty()) {
        EXPECT_NEAR(est[k], c.estimates[k], 1e-5 * c.estimates[k]) << k;
      }
      const double expected = c.se[k] * c.se_factor;
      EXPECT_NEAR(se[k], expected, 1e-4 * expected) << k;
    }
  }
}

// The AGLS pass of the equal-means model under CROBUST=100 (METHOD=AGLS:
// the LS pass, then AGLS from its estimates) takes the case-robust
// statistics in its own weight, the inverse of the data's Gamma over the
// central moments: case_robust_means_reference.py agls (plain python, the
// fit of e'Gamma^-1 e in closed form, the model being linear): T
// 3086.810911 on 4 df, scaled / T 0.99667192, adjusted 3076.501779 on 4
// df, residual-based 3086.620977 (as every fit's of this model), the
// estimates and the robust standard errors with the divisor N.
TEST_F(CaseRobustRun, AglsWithMeansTakesItsOwnWeight) {
  const auto out = run_job_text(
      moment_job("CROBUST=100,1.25;", " V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n F1 = *V999 + D1;\n",
                 " D1 = *; E1 = *; E2 = *; E3 = *;", "AGLS"));
  EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
  const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(agls, 0);
  const int scaled =
      find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =", agls);
  ASSERT_GT(scaled, agls);
  const int adjusted = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE", agls);
  ASSERT_GT(adjusted, agls);
  EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(adjusted)]).at(0), 3076.501779, 1e-3);
  EXPECT_EQ(numbers_of(out[static_cast<std::size_t>(adjusted)]).at(1), 4.0);
  // The AGLS pass's records, the last of each name.
  const auto zvi = lines("x.zvi");
  auto last = [&](const std::string& name) {
    int at = -1;
    for (int k = find_line(zvi, name); k >= 0; k = find_line(zvi, name, k + 1)) at = k;
    std::vector<double> v;
    if (at < 0 || at + 2 >= static_cast<int>(zvi.size())) return v;
    std::istringstream in(zvi[static_cast<std::size_t>(at) + 2]);
    for (double x; in >> x;) v.push_back(x);
    return v;
  };
  const auto s = last(">MODEL STATISTICS");
  ASSERT_GE(s.size(), 54u);
  EXPECT_NEAR(s[1], 3086.810911, 1e-4 * 3086.810911);
  EXPECT_NEAR(s[53] / s[1], 0.99667192, 1e-5);
  EXPECT_NEAR(s[14], 3086.620977, 1e-4 * 3086.620977);
  // The engine's order: E1, E2, E3, D1, then g.
  const double estimates[] = {0.49063011, 1.08206224, 1.53150368, 0.56553998, 4.50058402};
  const double se[] = {0.08918686, 0.10315237, 0.07128075, 0.06191642, 0.04965950};
  const auto est = last(">FREE PARAMETER VALUES");
  const auto rse = last(">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(est.size(), 5u);
  ASSERT_EQ(rse.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(est[k], estimates[k], 1e-5 * estimates[k]) << k;
    EXPECT_NEAR(rse[k], se[k], 1e-4 * se[k]) << k;
  }
}

// CR weighting of a mean structure fits the robust means: with free
// intercepts and a just-identified covariance structure (V1-V3, one
// factor) the intercepts are the ">CASE ROBUST MEANS" of the same run,
// which under the default constants differ from hs9.dat's sample means.
TEST_F(CaseRobustRun, CrWithMeansFitsTheRobustMeans) {
  const auto out = run_job_text(moment_job(
      "CROBUST=2,1.25;", " V1 = *V999 + *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n",
      " F1 = 1; E1 = *; E2 = *; E3 = *;"));
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
  const auto zvi = lines("x.zvi");
  const auto robust = zvi_values(zvi, ">CASE ROBUST MEANS");
  const auto estimates = zvi_values(zvi, ">FREE PARAMETER VALUES");
  ASSERT_EQ(robust.size(), 3u);
  ASSERT_EQ(estimates.size(), 9u);
  std::ifstream in(reference_file("hs9.dat"));
  std::vector<double> sum(3, 0.0);
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    double x[3];
    if (!(s >> x[0] >> x[1] >> x[2])) continue;
    for (int i = 0; i < 3; ++i) sum[i] += x[i];
    ++cases;
  }
  ASSERT_EQ(cases, 301);
  // The engine's order: the error variances, then each V's intercept and
  // loading.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(estimates[3 + 2 * i], robust[i], 1e-6) << i;
    EXPECT_GT(std::fabs(robust[i] - sum[i] / cases), 1e-3) << i;
  }
}

// Under the constraint optimizer's P2*P2-P3*P3=0 ((V2,F1) and (V3,F1))
// with CROBUST=100 (every weight 1): the constraint's row linearised at
// the estimates bounds M = I^-1 - I^-1 c (c'I^-1 c)^-1 c'I^-1 in the
// fit's weight (LS's U takes the same of the normal-theory information),
// and the residual-based statistic is over the directions c'd = 0, on 25
// df. Expected values: elliptical_robust_groups_reference.py
// ls|els|egls|erls|agls nonlinear-one crobust (plain python: hs9.dat as
// one group, the fit by the bordered Gauss-Newton system, Gamma_w =
// Gamma_N (301/300)^2, the sandwich with Gamma_w / N). LS's and ELS's T is
// the engine's normal-theory statistic: their ratios to T are checked. At
// the LS estimates every residual variance is 0, so ELS keeps them.
// Under HU=0.0001 (every Huber weight 1: the largest squared distance lies
// below r^2 = 33.72): elliptical_robust_groups_reference.py
// els|egls|erls|agls nonlinear-one huber (the Huber moments S (N - 1) /
// (N kappa_h), Gamma_h = Gamma_N / kappa_h^2 in the traces and the
// sandwich, the AGLS weight the data pass's Gamma_N^-1, the elliptical
// kappa Mardia's in the Huber covariance).
TEST_F(CaseRobustRun, NonlinearConstraintRowAtTheEstimatesBoundsEachMethod) {
  struct Case {
    const char* method;
    double T;  // 0: not checked
    double scaled_ratio, adjusted_ratio;
    int adjusted_df;
    double residual;
    std::vector<double> se;  // the engine's order
    const char* weighting = "CROBUST=100,1.25;";
  };
  const std::vector<Case> cases{
      {"LS", 0.0, 0.94049702, 0.74752827, 20, 90.89939718, {0.07525243, 0.07360714, 0.07361265, 0.18211750,
                                                            0.11526527, 0.08198482, 0.06151997, 0.07119520,
                                                            0.05204787, 0.08391773, 0.08812919, 0.12155844,
                                                            0.10791266, 0.05907920, 0.05907920, 0.06193987,
                                                            0.05762547, 0.06317159, 0.07831070, 0.07141134,
                                                            0.07830835}},
      {"ELS", 0.0, 1.22389587, 0.65856520, 13, 90.89939718, {0.07525243, 0.07360714, 0.07361265, 0.18211750,
                                                             0.11526527, 0.08198482, 0.06151997, 0.07119520,
                                                             0.05204787, 0.08391773, 0.08812919, 0.12155844,
                                                             0.10791266, 0.05907920, 0.05907920, 0.06193987,
                                                             0.05762547, 0.06317159, 0.07831070, 0.07141134,
                                                             0.07830835}},
      {"EGLS", 76.24770091, 1.01380850, 0.88936917, 22, 93.14013982, {0.08855053, 0.08410551, 0.07495758,
                                                                      0.12508023, 0.09999556, 0.06846316,
                                                                      0.04745064, 0.05217268, 0.04505451,
                                                                      0.07190123, 0.06843952, 0.06406590,
                                                                      0.09647574, 0.05756226, 0.05756226,
                                                                      0.06150556, 0.05500978, 0.05863545,
                                                                      0.06484542, 0.06308766, 0.05606356}},
      {"ERLS", 79.37112239, 1.00600168, 0.82315363, 20, 91.95936036, {0.07290988, 0.07350678, 0.07477635,
                                                                      0.14007689, 0.10890768, 0.07520929,
                                                                      0.05019530, 0.05816660, 0.04640671,
                                                                      0.07895144, 0.07477795, 0.06840693,
                                                                      0.09408154, 0.05647265, 0.05647265,
                                                                      0.06113752, 0.05468575, 0.05825591,
                                                                      0.06702261, 0.06553828, 0.05925798}},
      {"ML,AGLS", 92.93960426, 0.99336652, 0.99336652, 25, 92.32309118, {0.07423507, 0.07260090, 0.07078632,
                                                                         0.10260960, 0.09555826, 0.06537942,
                                                                         0.04691025, 0.04917798, 0.04222262,
                                                                         0.06725252, 0.06136680, 0.05987479,
                                                                         0.08416505, 0.05078339, 0.05078339,
                                                                         0.05784226, 0.05144354, 0.05373293,
                                                                         0.06049251, 0.05896830, 0.05092701}},
      {"ELS",
       0.00000000,
       1.24016135,
       0.66731747,
       13,
       90.89939718,
       {0.07525243, 0.07360714, 0.07361265, 0.18151739, 0.11488545, 0.08171467, 0.06131725,
        0.07096060, 0.05187636, 0.08364121, 0.08783879, 0.12115789, 0.10773471, 0.05898178,
        0.05898178, 0.06183773, 0.05753045, 0.06306742, 0.07818157, 0.07129359, 0.07817922},
       "HU=0.0001;"},
      {"EGLS",
       75.61957975,
       1.02058725,
       0.89530715,
       22,
       93.14013982,
       {0.08869860, 0.08424615, 0.07508292, 0.12466850, 0.09966517, 0.06826008, 0.04729000,
        0.05199969, 0.04490045, 0.07167445, 0.06820569, 0.06385085, 0.09639527, 0.05751821,
        0.05751821, 0.06146288, 0.05496332, 0.05858508, 0.06479349, 0.06303546, 0.05602108},
       "HU=0.0001;"},
      {"ERLS",
       78.84890392,
       1.01266446,
       0.82860539,
       20,
       91.95936036,
       {0.07290988, 0.07350678, 0.07477635, 0.13961531, 0.10854882, 0.07496146, 0.05002990,
        0.05797493, 0.04625379, 0.07869129, 0.07453154, 0.06818152, 0.09392640, 0.05637953,
        0.05637953, 0.06103670, 0.05459558, 0.05815985, 0.06691209, 0.06543021, 0.05916027},
       "HU=0.0001;"},
      {"ML,AGLS",
       92.32811263,
       0.99994561,
       0.99994561,
       25,
       92.32309118,
       {0.07423507, 0.07260090, 0.07078632, 0.10227149, 0.09524338, 0.06516398, 0.04675567,
        0.04901593, 0.04208348, 0.06703092, 0.06116459, 0.05967750, 0.08402627, 0.05069965,
        0.05069965, 0.05774688, 0.05135871, 0.05364433, 0.06039276, 0.05887106, 0.05084303},
       "HU=0.0001;"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.weighting);
    std::string text = slurp("hs9_cfa_robust.zav");
    text = edit(text, "METHOD=ML,ROBUST;",
                std::string("METHOD=") + c.method + ";\n " + c.weighting + " NONLINEAR;");
    text =
        edit(text, "/TECHNICAL\n",
             "/DEFINE\n P2=(V2,F1); P3=(V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n/PRINT\n ZVI;\n/TECHNICAL\n");
    const auto out = run_job_text(text);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
    const std::string method = c.method;
    const int pass =
        find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + method.substr(method.rfind(',') + 1));
    ASSERT_GE(pass, 0);
    EXPECT_GT(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =", pass),
              pass);
    const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE", pass);
    ASSERT_GE(at, 0);
    EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(at)]).at(1)), c.adjusted_df);
    // The last pass's records.
    const auto zvi = lines("x.zvi");
    std::vector<double> s, se;
    for (std::size_t l = 0; l + 2 < zvi.size(); ++l) {
      std::istringstream in(zvi[l + 2]);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      if (zvi[l] == ">MODEL STATISTICS") s = v;
      if (zvi[l] == ">PARAMETER ROBUST STANDARD ERRORS") se = v;
    }
    ASSERT_GE(s.size(), 73u);
    if (c.T > 0.0) {
      EXPECT_NEAR(s[1], c.T, 1e-4 * c.T);
    }
    EXPECT_NEAR(s[53] / s[1], c.scaled_ratio, 1e-4 * c.scaled_ratio);
    EXPECT_NEAR(s[72] / s[1], c.adjusted_ratio, 1e-4 * c.adjusted_ratio);
    EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
    ASSERT_EQ(se.size(), c.se.size());
    for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], c.se[k], 1e-4 * c.se[k]) << k;
  }
}

}  // namespace
}  // namespace zav::testing
