// The reliability block of whole runs on the nine ability tests (hs9, N =
// 301), compared with closed forms from hs9.cov and the reference
// estimates, and with an independent semidefinite program (log-barrier
// solution of max sum psi subject to S - Psi >= 0, Psi >= 0 for a greatest
// lower bound; for Shapiro's bound max t subject to Psi - tS >= 0 and S -
// Psi >= 0), within the minimum trace passes' stopping rule.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;
using zav::testing::folded_reference;

std::string with(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// hs9_cov.zav with a /PRINT section before /TECHNICAL.
std::string hs9(const std::string& print) {
  return with(folded_reference("hs9_cov.zav"), "/TECHNICAL", print + "/TECHNICAL");
}
const std::string kZvi = "/PRINT\n ZVI;\n";
const std::string kBounds = "/PRINT\n RELIABILITY=YES; ZVI;\n";

// hs9_cov.zav with the model replaced by a /RELIABILITY section.
std::string reliability(const std::string& section, const std::string& print) {
  std::string text = folded_reference("hs9_cov.zav");
  const auto from = text.find("/EQUATIONS"), to = text.find("/TECHNICAL");
  return text.substr(0, from) + "/RELIABILITY\n" + section + print + text.substr(to);
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class Reliability : public zav::testing::Zavcalc {
 protected:
  std::vector<std::string> out, zvi;
  void job(const std::string& text) {
    out = run_job(text);
    for (auto& l : out) l = rtrim(l);
    zvi = lines("x.zvi");
  }
  // The value after "=" of the first line that starts with `prefix`.
  double value(const std::string& prefix) {
    const int at = find_prefix(out, prefix);
    EXPECT_GE(at, 0) << prefix;
    if (at < 0) return -99.0;
    return std::stod(out[at].substr(out[at].rfind('=') + 1));
  }
  // The values of the interface-file record `name` (its last one when
  // `last`: the second stage of a two-stage model writes its records after
  // the first's).
  std::vector<double> record(const std::string& name, bool last = false) {
    int at = find_line(zvi, ">" + name);
    for (int next = at; last && next >= 0; next = find_line(zvi, ">" + name, next + 1)) at = next;
    EXPECT_GE(at, 0) << name;
    std::vector<double> v;
    if (at < 0) return v;
    for (std::size_t i = at + 2; i < zvi.size() && (zvi[i].empty() || zvi[i][0] != '>'); ++i) {
      std::istringstream in(zvi[i]);
      for (double x; in >> x;) v.push_back(x);
    }
    return v;
  }
};

TEST_F(Reliability, EveryModelReportsAlphaRhoAndTheModelLoadings) {
  job(hs9(kZvi));
  const int at = find_line(out, "  RELIABILITY COEFFICIENTS");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[at + 1], "  " + std::string(24, '-'));
  // 9/8 (1 - tr S / 1'S1) from hs9.cov.
  EXPECT_EQ(out[at + 2], "  CRONBACH'S ALPHA                                   =     0.760");
  // 1 - sum theta / 1' Sigma 1 from the reference estimates.
  EXPECT_EQ(out[at + 3], "  RELIABILITY COEFFICIENT RHO                        =     0.845");
  EXPECT_LT(find_prefix(out, "  MAXIMAL WEIGHTED"), 0);
  EXPECT_GE(find_line(out, "  STANDARDIZED FACTOR LOADINGS FOR THE FACTOR THAT GENERATES", at), 0);
  EXPECT_GE(find_line(out, "  MAXIMAL RELIABILITY FOR THE UNIT-WEIGHT COMPOSITE", at), 0);
  const int model = find_line(out, "  BASED ON THE MODEL (RHO):", at);
  ASSERT_GE(model, 0);
  EXPECT_EQ(out[model + 1], "   VISPERC      CUBES   LOZENGES    PARCOMP    SENCOMP   WORDMEAN   SPEEDADD");
  EXPECT_LT(find_prefix(out, "  GREATEST LOWER BOUND"), 0);
  EXPECT_LT(find_prefix(out, " NOT ENOUGH MEMORY"), 0);

  const int alpha = find_line(zvi, ">CRONBACH'S ALPHA");
  ASSERT_GE(alpha, 0);
  EXPECT_EQ(rtrim(zvi[alpha + 1]), "D" + std::string(14, ' ') + "1" + std::string(7, ' ') + "1");
  ASSERT_EQ(record("CRONBACH'S ALPHA").size(), 1u);
  EXPECT_NEAR(record("CRONBACH'S ALPHA")[0], 0.7604886, 1e-6);
  EXPECT_NEAR(record("RELIABILITY COEFFICIENT RHO")[0], 0.8453352, 1e-4);
  // (D1)_i / sqrt(1'D1 Sigma_ii), D = Sigma - Theta.
  const double loadings[9] = {0.614116, 0.337021, 0.462355, 0.698819, 0.701677,
                              0.687681, 0.396715, 0.503661, 0.463235};
  const std::vector<double> got = record("BASED ON THE MODEL (RHO)");
  ASSERT_EQ(got.size(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], loadings[i], 2e-4) << i;
  // The model statistics hold alpha at [22] and rho at [32] (five digits
  // printed); the other coefficients of the block are not computed.
  const std::vector<double> st = record("MODEL STATISTICS");
  ASSERT_EQ(st.size(), 83u);
  EXPECT_NEAR(st[21], 0.7604886, 1e-5);
  EXPECT_NEAR(st[31], 0.8453352, 1e-5);
  for (int k = 23; k <= 43; ++k)
    if (k != 32) {
      EXPECT_EQ(st[static_cast<std::size_t>(k - 1)], -9.0) << k;
    }
}

TEST_F(Reliability, LowerBoundsAndTheShortScales) {
  job(hs9(kBounds));
  EXPECT_NEAR(record("GREATEST LOWER BOUND RELIABILITY")[0], 0.876618, 1e-3);
  EXPECT_NEAR(record("LI-ZAVEZED CORRECTED GREATEST LOWER BOUND RELIABILITY")[0], 0.873671, 1e-3);
  EXPECT_NEAR(record("GLB RELIABILITY FOR AN OPTIMAL SHORT SCALE")[0], 0.886657, 1e-3);
  EXPECT_NEAR(record("ZAVEZED'S DIMENSION-FREE LOWER BOUND RELIABILITY (BLB)")[0], 0.876618, 1e-3);
  EXPECT_NEAR(record("LI-ZAVEZED CORRECTED DIMENSION-FREE LOWER BOUND RELIABILITY")[0], 0.873671, 1e-3);
  EXPECT_NEAR(record("SHAPIRO'S LOWER BOUND RELIABILITY FOR A WEIGHTED COMPOSITE")[0], 0.912541, 1e-3);
  const int glb = find_prefix(out, "  GLB RELIABILITY FOR AN OPTIMAL SHORT SCALE");
  ASSERT_GE(glb, 0);
  EXPECT_EQ(out[glb].size(), 2u + 60u + 1u + 10u);
  EXPECT_EQ(out[glb + 1], "  BASED ON  7 VARIABLES, ALL EXCEPT:");
  EXPECT_EQ(out[glb + 2], "     CUBES   LOZENGES");
  const double shapiro[9] = {0.104548, 0.027309, 0.055921, 0.259792, 0.289021,
                             0.220136, 0.114183, 0.083395, 0.109102};
  const std::vector<double> w = record("WEIGHTS THAT ACHIEVE SHAPIRO'S LOWER BOUND");
  ASSERT_EQ(w.size(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(w[i], shapiro[i], 2e-3) << i;
  // The best alpha of all 502 subsets of two or more tests.
  const int alpha = find_line(out, "  COEFFICIENT ALPHA FOR AN OPTIMAL SHORT SCALE       =     0.883");
  ASSERT_GE(alpha, 0);
  EXPECT_EQ(out[alpha + 1], "  BASED ON THE FOLLOWING  3 VARIABLES");
  EXPECT_EQ(out[alpha + 2], "   PARCOMP    SENCOMP   WORDMEAN");
  const double glb_loadings[9] = {0.609509, 0.335077, 0.467878, 0.710450, 0.674928,
                                  0.700151, 0.391092, 0.460978, 0.574597};
  const std::vector<double> l = record("BASED ON THE GREATEST LOWER BOUND (GLB)");
  ASSERT_EQ(l.size(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(l[i], glb_loadings[i], 2e-3) << i;
}

TEST_F(Reliability, ThreeTestScaleWithSplitHalves) {
  job(reliability(" SCALE = V1 TO V3;\n SP;\n", kBounds));
  // One factor, just identified: Sigma = S; s12 = 0.4087292, s13 =
  // 0.5818323, s23 = 0.4525675.
  EXPECT_GE(find_line(out, "  CRONBACH'S ALPHA                                   =     0.626"), 0);
  EXPECT_GE(find_line(out, "  RELIABILITY COEFFICIENT RHO                        =     0.633"), 0);
  // The 4 splits enumerated, d = 1: both lines are the best split.
  EXPECT_GE(find_line(out, "  SPLIT HALF RELIABILITY LAMBDA4 (0.95)              =     0.598"), 0);
  const int best = find_line(out, "  SPLIT HALF RELIABILITY LAMBDA4 (OPTIMAL)           =     0.598");
  ASSERT_GE(best, 0);
  EXPECT_EQ(out[best + 1], "  VARIABLES IN FIRST  SET:");
  EXPECT_EQ(out[best + 2], "  LOZENGES");
  EXPECT_EQ(out[best + 3], "  VARIABLES IN SECOND SET:");
  EXPECT_EQ(out[best + 4], "   VISPERC      CUBES");
  // s = phi sum lambda_i^2 / theta_i, s / (1 + s).
  EXPECT_GE(find_line(out, "  MAXIMAL WEIGHTED INTERNAL CONSISTENCY RELIABILITY  =     0.660"), 0);
  EXPECT_GE(find_line(out, "  MAXIMAL RELIABILITY CAN BE OBTAINED BY WEIGHTING THE VARIABLES AS FOLLOWS:"),
            0);
  const double weights[3] = {0.621517, 0.378899, 0.907730};
  const double loadings[3] = {0.620931, 0.478870, 0.709689};
  const std::vector<double> w = record("WEIGHTS THAT ACHIEVE MAXIMAL RELIABILITY");
  const std::vector<double> l = record("BASED ON THE MODEL (RHO)");
  ASSERT_EQ(w.size(), 3u);
  ASSERT_EQ(l.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(w[i], weights[i], 1e-4) << i;
    EXPECT_NEAR(l[i], loadings[i], 1e-4) << i;
  }
  // The bounds: the minimum trace solution is theta.
  EXPECT_NEAR(record("GREATEST LOWER BOUND RELIABILITY")[0], 0.632553, 1e-3);
  EXPECT_NEAR(record("ZAVEZED'S DIMENSION-FREE LOWER BOUND RELIABILITY (BLB)")[0], 0.632553, 1e-3);
  EXPECT_NEAR(record("LI-ZAVEZED CORRECTED GREATEST LOWER BOUND RELIABILITY")[0], 0.631324, 1e-3);
  EXPECT_NEAR(record("LI-ZAVEZED CORRECTED DIMENSION-FREE LOWER BOUND RELIABILITY")[0], 0.631324, 1e-3);
  EXPECT_NEAR(record("GLB RELIABILITY FOR AN OPTIMAL SHORT SCALE")[0], 0.632553, 1e-3);
  EXPECT_NEAR(record("SHAPIRO'S LOWER BOUND RELIABILITY FOR A WEIGHTED COMPOSITE")[0], 0.659480, 1e-3);
  const double shapiro[3] = {0.375523, 0.228932, 0.511861};
  const std::vector<double> sw = record("WEIGHTS THAT ACHIEVE SHAPIRO'S LOWER BOUND");
  ASSERT_EQ(sw.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(sw[i], shapiro[i], 2e-3) << i;
  const int glb = find_prefix(out, "  GLB RELIABILITY FOR AN OPTIMAL SHORT SCALE");
  ASSERT_GE(glb, 0);
  EXPECT_EQ(out[glb + 1], "  BASED ON ALL VARIABLES");
  const int alpha = find_line(out, "  COEFFICIENT ALPHA FOR AN OPTIMAL SHORT SCALE       =     0.626");
  ASSERT_GE(alpha, 0);
  EXPECT_EQ(out[alpha + 1], "  BASED ON ALL VARIABLES");
}

TEST_F(Reliability, CovariateModel) {
  job(reliability(" SCALE = V1 TO V3;\n COVARIATES = V4, V5;\n SP;\n", kBounds));
  EXPECT_GE(find_line(out, "  RELIABILITY COEFFICIENTS USING DEPENDENT VARIABLES ONLY"), 0);
  // 3/2 times the off-diagonal sum of the partial covariances of V1-V3
  // given V4, V5, over 1'S11 1.
  EXPECT_GE(find_line(out, "  COVARIATE-FREE ALPHA                               =     0.546"), 0);
  EXPECT_GE(find_line(out, "  COVARIATE-BASED ALPHA                              =     0.080"), 0);
  EXPECT_NEAR(record("COVARIATE-FREE ALPHA")[0], 0.5458380, 1e-6);
  EXPECT_NEAR(record("COVARIATE-BASED ALPHA")[0], 0.0802791, 1e-6);
  // From hs9_relcov_ml.estimates.csv: rho = 1 - sum theta / 1'Sigma11 1,
  // r = g'Sxx g / (g'Sxx g + psi_D), based r rho, free rho - r rho.
  EXPECT_NEAR(record("RELIABILITY COEFFICIENT RHO")[0], 0.6253062, 1e-4);
  EXPECT_NEAR(record("COVARIATE-BASED RHO")[0], 0.1125198, 1e-4);
  EXPECT_NEAR(record("COVARIATE-FREE RHO")[0], 0.5127864, 1e-4);
  // The model re-estimated with the V2, V3 loadings fixed at the bound's
  // loadings relative to V1 (the minimum trace solution of the just
  // identified V1-V3 is theta, for both bounds, so both triples are
  // hs9_relcov_fixed_ml.estimates.csv's): rho = 1 - sum theta / 1'Sigma11 1
  // with Sigma11 = l l' (g'Sxx g + psi_D) + Theta, r = g'Sxx g / (g'Sxx g +
  // psi_D), based r rho, free rho - r rho.
  for (const char* bound : {"BLB", "GLB"}) {
    SCOPED_TRACE(bound);
    const std::string on = std::string(" BASED ON ") + bound + " LOADINGS";
    EXPECT_NEAR(record("RELIABILITY COEFFICIENT RHO" + on)[0], 0.6297776, 2e-3);
    EXPECT_NEAR(record("COVARIATE-FREE RHO" + on)[0], 0.5411685, 2e-3);
    EXPECT_NEAR(record("COVARIATE-BASED RHO" + on)[0], 0.0886091, 2e-3);
  }
  // The report shows the first stage's estimation: the same as without the
  // bounds, apart from the reliability block and the echo of /PRINT.
  const std::vector<std::string> with_bounds = out;
  job(reliability(" SCALE = V1 TO V3;\n COVARIATES = V4, V5;\n SP;\n", kZvi));
  auto outside_block = [](const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    bool block = false;
    for (const std::string& l : lines) {
      if (l == "  RELIABILITY COEFFICIENTS USING DEPENDENT VARIABLES ONLY") block = true;
      if (l.find("ITERATIVE SUMMARY") != std::string::npos) block = false;
      if (!block && l.find("Execution") == std::string::npos && l.find("Elapsed") == std::string::npos &&
          l.find("ZVI;") == std::string::npos && l.find("today is") == std::string::npos)
        kept.push_back(l);
    }
    return kept;
  };
  const std::vector<std::string> a = outside_block(with_bounds), b = outside_block(out);
  EXPECT_GT(a.size(), 100u);
  EXPECT_EQ(a, b);
}

// A covariate model whose first loading is free: its Betas are not the
// loadings the stages would replace, so it is estimated once, and the
// coefficients of the lower-bound loadings are not reported.
TEST_F(Reliability, CovariateModelOfAnotherShapeHasNoStages) {
  std::string text = folded_reference("hs9_cov.zav");
  const auto from = text.find("/EQUATIONS"), to = text.find("/TECHNICAL");
  text = text.substr(0, from) +
         "/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n F1 = *V4 + *V5 + D1;\n"
         "/VARIANCES\n D1 = 1;\n E1 TO E3 = *;\n V4 TO V5 = *;\n/COVARIANCES\n V4, V5 = *;\n" +
         kBounds + text.substr(to);
  job(text);
  for (const char* name :
       {"  CRONBACH'S ALPHA", "  COVARIATE-FREE ALPHA", "  COVARIATE-BASED ALPHA",
        "  RELIABILITY COEFFICIENT RHO ", "  COVARIATE-FREE RHO ", "  COVARIATE-BASED RHO ",
        "  GREATEST LOWER BOUND RELIABILITY", "  LI-ZAVEZED CORRECTED GREATEST LOWER BOUND RELIABILITY",
        "  GLB RELIABILITY FOR AN OPTIMAL SHORT SCALE",
        "  ZAVEZED'S DIMENSION-FREE LOWER BOUND RELIABILITY (BLB)",
        "  LI-ZAVEZED CORRECTED DIMENSION-FREE LOWER BOUND RELIABILITY",
        "  SHAPIRO'S LOWER BOUND RELIABILITY FOR A WEIGHTED COMPOSITE"})
    EXPECT_GE(find_prefix(out, name), 0) << name;
  for (const auto& l : out) EXPECT_EQ(l.find("LOADINGS  ="), std::string::npos) << l;
  EXPECT_LT(find_prefix(out, "  RELIABILITY COEFFICIENT RHO BASED ON"), 0);
}

TEST_F(Reliability, SplitHalvesOfNineTests) {
  // 256 splits enumerated; d = trunc(256 x 0.05 + 0.5) = 13.
  job(reliability(" SCALE = V1 TO V9;\n SP;\n", kZvi));
  EXPECT_GE(find_line(out, "  SPLIT HALF RELIABILITY LAMBDA4 (0.95)              =     0.826"), 0);
  const int best = find_line(out, "  SPLIT HALF RELIABILITY LAMBDA4 (OPTIMAL)           =     0.859");
  ASSERT_GE(best, 0);
  EXPECT_EQ(out[best + 2], "  LOZENGES    PARCOMP   WORDMEAN   SPEEDDOT   SPEEDCAP");
  EXPECT_EQ(out[best + 4], "   VISPERC      CUBES    SENCOMP   SPEEDADD");
  job(reliability(" SCALE = V1 TO V9;\n SP;\n PR = 0.9;\n", kZvi));
  EXPECT_GE(find_line(out, "  SPLIT HALF RELIABILITY LAMBDA4 (0.9)               =     0.818"), 0);
  // 100 random splits, each improved: many reach the best of the 256.
  for (int again = 0; again < 2; ++again) {
    job(reliability(" SCALE = V1 TO V9;\n SP;\n RA = 100;\n", kZvi));
    EXPECT_GE(find_line(out, "  SPLIT HALF RELIABILITY LAMBDA4 (0.95)              =     0.859"), 0) << again;
    EXPECT_GE(find_line(out, "  SPLIT HALF RELIABILITY LAMBDA4 (OPTIMAL)           =     0.859"), 0) << again;
  }
}

}  // namespace

namespace {

std::string reference_file(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// TW: the first stage (V1-V3 alone, just identified) gives lambda = (1,
// s23/s13, s23/s12) and theta_i = s_ii - lambda_i^2 s12 s13 / s23; the
// second stage fixes them and estimates F1's paths on the covariates.
TEST_F(Reliability, TwoStageModelFixesTheFirstStageLoadingsAndErrorVariances) {
  job(reliability(" SCALE = V1 TO V3;\n COVARIATES = V4, V5;\n SP;\n TW;\n", kZvi));
  const int stage = find_line(out, " FIRST STAGE RELIABILITY MODEL HAS FINISHED.  IN THE SECOND");
  ASSERT_GE(stage, 0);
  EXPECT_EQ(out[stage + 1], " STAGE, FACTOR LOADINGS AND E-VARIANCES WILL BE FIXED AT THEIR");
  // The second stage's fixed values: the error variances, then the loadings
  // of V2 and V3.
  const std::vector<double> fixed = record("FIXED PARAMETER VALUES", true);
  const double expected[5] = {0.8374250, 1.0684674, 0.6348777, 0.7778315, 1.1072550};
  ASSERT_EQ(fixed.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(fixed[i], expected[i], 1e-5) << i;
  const int f1 = find_prefix(out, " VISUAL  =F1  =", stage);
  ASSERT_GE(f1, 0);
  EXPECT_NE(out[f1].find("*V4"), std::string::npos) << out[f1];
  EXPECT_NE(out[f1].find("*V5"), std::string::npos) << out[f1];
  EXPECT_GE(find_line(out, " FREE LOADINGS OF DEPENDENT MEASURE VARIABLES ON F1 ABOVE, ARE", stage), 0);
  EXPECT_GE(find_line(out, " FREE ERROR VARIANCES ABOVE, ARE FIXED AT THE VALUES", stage), 0);
}

// Each group of several reports its own block: alpha from each half's
// covariance matrix (numpy), rho from hs9_halves_gvf.estimates.csv,
// 1 - sum theta / 1'(L Phi L' + Theta)1.
TEST_F(Reliability, EachGroupOfSeveralReportsItsBlock) {
  write("hs9_odd.dat", reference_file("hs9_odd.dat"));
  write("hs9_even.dat", reference_file("hs9_even.dat"));
  job(folded_reference("hs9_halves_gvf.zav"));
  int from = 0;
  const char* alpha[2] = {"0.767", "0.751"};
  const char* rho[2] = {"0.853", "0.836"};
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const int at = find_line(out, "  RELIABILITY COEFFICIENTS", from);
    ASSERT_GE(at, 0);
    EXPECT_GE(find_line(out, "  MULTIPLE POPULATION ANALYSIS, INFORMATION IN GROUP  " + std::to_string(g + 1),
                        at - 6),
              0);
    EXPECT_EQ(out[at + 2],
              std::string("  CRONBACH'S ALPHA                                   =     ") + alpha[g]);
    EXPECT_EQ(out[at + 3],
              std::string("  RELIABILITY COEFFICIENT RHO                        =     ") + rho[g]);
    from = at + 1;
  }
  EXPECT_LT(find_line(out, "  RELIABILITY COEFFICIENTS", from), 0);
}

// A covariate-based scale in each of two groups: the note that the rho of
// the bound loadings needs one group, once.
TEST_F(Reliability, SeveralGroupsNoteTheRhoOfTheBoundLoadingsOnce) {
  const std::string one = reliability(" SCALE = V1 TO V3;\n COVARIATES = V4, V5;\n", kBounds);
  std::string first = with(one, "ANALYSIS=COVARIANCE;", "ANALYSIS=COVARIANCE;\n GROUPS=2;");
  job(first + one);
  int notes = 0;
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == " *** NOTE *** RELIABILITY COEFFICIENTS RHO BASED ON GLB AND BLB LOADINGS ARE") {
      ++notes;
      EXPECT_EQ(out[i + 1], std::string(14, ' ') + "NOT CALCULATED IN MULTI-SAMPLE MODELS.");
    }
  EXPECT_EQ(notes, 1);
  EXPECT_LT(find_prefix(out, "  RELIABILITY COEFFICIENT RHO BASED ON"), 0);
}

// SM=MTFA smooths the correlation matrix that is not positive definite:
// the largest trace of Psi with R - Psi positive semidefinite (an
// independent SLSQP solution with scipy) is psi = (-31/140, 47/180,
// 32/95); the row of the negative unique variance is shrunk by
// sqrt(0.98^2 / (1 - psi_1)): r12 = 0.8423947, r13 = 0.7980582, r23 kept.
TEST_F(Reliability, MinimumTraceSmoothingOfTheInputMatrix) {
  job("/TITLE\n smoothing\n/SPECIFICATIONS\n VARIABLES=3; CASES=100; METHOD=ML;\n"
      " MATRIX=CORRELATION; ANALYSIS=CORRELATION; SM=MTFA;\n/EQUATIONS\n V1 = *F1 + E1;\n"
      " V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n/MATRIX\n 1\n .95 1\n .9 .7 "
      "1\n"
      "/END\n");
  const int at = find_line(out, " SMOOTHED CORRELATION MATRIX TO BE ANALYZED:");
  ASSERT_GE(at, 0);
  const int v2 = find_prefix(out, "      V2", at), v3 = find_prefix(out, "      V3", at);
  ASSERT_GE(v2, 0);
  ASSERT_GE(v3, 0);
  std::istringstream row2(out[v2].substr(8)), row3(out[v3].substr(8));
  double r12 = 0, r22 = 0, r13 = 0, r23 = 0, r33 = 0;
  row2 >> r12 >> r22;
  row3 >> r13 >> r23 >> r33;
  EXPECT_NEAR(r12, 0.8423947, 2e-3);
  EXPECT_NEAR(r13, 0.7980582, 2e-3);
  EXPECT_EQ(r23, 0.7);
  EXPECT_EQ(r22, 1.0);
  for (const auto& l : out) EXPECT_EQ(l.find("NOT AVAILABLE"), std::string::npos) << l;
}
