// The two-stage method of incomplete data (MISSING=TS) as zavcalc runs it
// for one group's covariance structure: the model is fitted to the EM
// estimates of the saturated moments, and their asymptotic covariance
// (the inverse of the expected information of each case's observed
// variables, averaged over the cases) gives the robust standard errors.
//
// The expected values are independent of the engine:
// - em2 (V1 = 1..10, V2 = 3 2 5 4 6 8 then four missing): the closed form
//   of the monotone pattern gives s11 = 8.25, s21 = 297/35,
//   s22 = 105083/11025. The information per case of (s11, s21, s22) is
//   (6 I(Sigma) + 4 I(s11)) / 10 with I(Sigma) = 0.5 D'(Sigma^-1 x
//   Sigma^-1)D and I(s11) = 0.5 / s11^2; Gamma is its inverse. The model
//   V2 = *V1 + E2 is saturated, so by the delta method the robust
//   covariance of (var V1, var E2, beta) is J Gamma J' / (N - 1), J the
//   derivatives of s11, s22 - s21^2/s11 and s21/s11. In exact fractions:
//   SEs 3.8890873, 0.4887965, 0.1342707.
// - poldem_miss.dat with all 66 variances and covariances free: the
//   estimates are the reference saturated moments
//   (poldem_sem_miss.saturated.csv, divisor N) and the robust SEs those of
//   two_stage_reference.py (plain python from that file and the data);
//   with the covariances between V1-V8 and V9-V11 fixed at 0, the ML
//   estimates are the two blocks in closed form and the script gives the
//   chi-square and its scaled form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "saturated_reference.h"

namespace zav::testing {
namespace {

std::string em2_job(const std::string& specifications, const std::string& equation) {
  return "/TITLE\n em2\n/SPECIFICATIONS\n DATA='em2.dat'; VARIABLES=3; CASES=10; METHOD=ML;\n"
         " MATRIX=RAW; " +
         specifications + "\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n " + equation +
         "\n/VARIANCES\n V1 = *; E2 = *;\n/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n/END\n";
}

std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0') out.push_back(v);
  }
  return out;
}

// The Satorra-Zavezed scaled chi-square of the report: `scaled` on `df`
// degrees of freedom, or (scaled < 0) no such line.
void expect_scaled(const std::vector<std::string>& out, double scaled, int df) {
  const int sb = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
  if (scaled < 0) {
    EXPECT_EQ(sb, -1);
    return;
  }
  ASSERT_GE(sb, 0);
  const auto v = numbers(out[sb].substr(out[sb].find('=') + 1));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], scaled, 1e-4);
  EXPECT_EQ(v[1], df);
}

class TwoStage : public Zavcalc {
 protected:
  static std::string reference_folder() {
    return std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";
  }

  // poldem_miss.dat under MISSING=TS with every variance free and every
  // covariance, or (`blocks`) only those within V1-V8 and within V9-V11.
  std::string poldem_job(bool blocks) {
    std::ifstream in(reference_folder() + "poldem_miss.dat");
    write("poldem_miss.dat", std::string(std::istreambuf_iterator<char>(in), {}));
    std::string job =
        "/TITLE\n poldem_miss\n/SPECIFICATIONS\n DATA='poldem_miss.dat'; VARIABLES=11; CASES=75;\n"
        " METHOD=ML; MATRIX=RAW; ANALYSIS=COVARIANCE; MISSING=TS;\n/VARIANCES\n V1 TO V11 = *;\n"
        "/COVARIANCES\n";
    int n = 0;
    for (int i = 2; i <= 11; ++i)
      for (int j = 1; j < i; ++j)
        if (!blocks || (i <= 8) == (j <= 8))
          job += " V" + std::to_string(i) + ",V" + std::to_string(j) + " = *;" + (++n % 6 ? "" : "\n");
    return job + "\n/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n/END\n";
  }

  // The values of the first .zvi record of this name (trailing blanks
  // aside): the line after its "D" line.
  std::vector<double> record(const std::string& name) {
    const auto zvi = lines("x.zvi");
    int at = -1;
    for (int i = 0; i < static_cast<int>(zvi.size()) && at < 0; ++i) {
      std::string z = zvi[static_cast<std::size_t>(i)];
      z.erase(z.find_last_not_of(' ') + 1);
      if (z == ">" + name) at = i;
    }
    if (at < 0 || at + 2 >= static_cast<int>(zvi.size())) return {};
    return numbers(zvi[at + 2]);
  }
};

TEST_F(TwoStage, RobustStandardErrorsComeFromTheEmMomentsCovariance) {
  // V3 is read but not in the model: the EM runs over V1 and V2 alone.
  write("em2.dat", "1 3 0\n2 2 0\n3 5 0\n4 4 0\n5 6 0\n6 8 0\n7 * 0\n8 * 0\n9 * 0\n10 * 0\n");
  const auto out = run_job(em2_job("ANALYSIS=COVARIANCE; MISSING=TS;", "V2 = *V1 + E2;"));
  EXPECT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
  // The saturated block takes the place of the matrix to be analysed.
  EXPECT_EQ(find_prefix(out, "  COVARIANCE  MATRIX TO BE ANALYZED"), -1);
  const int at =
      find_prefix(out, "  MAXIMUM LIKELIHOOD ESTIMATES OF MEANS AND COVARIANCE MATRIX (S) BASED ON THE");
  ASSERT_GE(at, 0);
  EXPECT_EQ(find_prefix(out, "  MEAN               5.5000     6.7238", at), at + 4);
  const auto s = record("COVARIANCE MATRIX");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NEAR(s[0], 8.25, 1e-6);
  EXPECT_NEAR(s[1], 297.0 / 35, 1e-6);
  EXPECT_NEAR(s[2], 105083.0 / 11025, 1e-6);
  const auto estimates = record("FREE PARAMETER VALUES");
  ASSERT_EQ(estimates.size(), 3u);
  EXPECT_NEAR(estimates[0], 8.25, 1e-6);                                             // var V1
  EXPECT_NEAR(estimates[1], 105083.0 / 11025 - 297.0 * 297 / 35 / 35 / 8.25, 1e-6);  // var E2
  EXPECT_NEAR(estimates[2], 36.0 / 35, 1e-6);                                        // beta
  const auto se = record("PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 3u);
  const double expected[] = {3.8890873, 0.4887965, 0.1342707};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(se[k], expected[k], 2e-6 * expected[k]) << k;
}

TEST_F(TwoStage, SaturatedPoliticalDemocracyModelGivesTheReferenceMoments) {
  run_job(poldem_job(false));

  // The estimates, packed row by row, against the reference moments.
  const auto estimates = record("FREE PARAMETER VALUES");
  ASSERT_EQ(estimates.size(), 66u);
  int compared = 0;
  for (const auto& e : saturated_reference(reference_folder())) {
    if (e.kind == "mean") continue;
    SCOPED_TRACE(e.line);
    const int i = e.first, j = e.second;
    EXPECT_NEAR(estimates[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)], e.estimate,
                1e-4 * std::fabs(e.estimate));
    ++compared;
  }
  EXPECT_EQ(compared, 66);

  // two_stage_reference.py's output.
  const double se_expected[] = {
      1.289736,  1.480274,  2.527155,  1.290449,  1.629331,  1.746036,  1.292162,  1.867852,  1.475513,
      1.819789,  1.028162,  1.34611,   1.134681,  1.197975,  1.107175,  1.328051,  2.023897,  1.46626,
      1.66641,   1.211264,  2.069151,  1.250526,  1.7206,    1.474823,  1.526934,  1.189772,  1.61449,
      1.751734,  1.247327,  1.717808,  1.382043,  1.548976,  1.149326,  1.689005,  1.501638,  1.708668,
      0.2517857, 0.3393278, 0.2901914, 0.3109512, 0.2522391, 0.316292,  0.2964116, 0.3007311, 0.08712928,
      0.5442271, 0.7612227, 0.6452239, 0.6935371, 0.5472015, 0.7130315, 0.6671225, 0.6707655, 0.1820746,
      0.4290175, 0.4673989, 0.650393,  0.5422435, 0.5797307, 0.4587203, 0.610585,  0.5617089, 0.5581262,
      0.1512725, 0.3396827, 0.3205249};
  const auto se = record("PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 66u);
  for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], se_expected[k], 2e-6 * se_expected[k]) << k;
}

TEST_F(TwoStage, BlockDiagonalModelGivesTheScaledChiSquareOfTheEmMoments) {
  // two_stage_reference.py: T = 67.572003 on 24 df, tr(U Gamma) / df =
  // 1.2336202, scaled T = 54.775369.
  const auto out = run_job(poldem_job(true));
  const int t = find_line(out, "  CHI-SQUARE =       67.572 BASED ON      24 DEGREES OF FREEDOM");
  EXPECT_GE(t, 0);
  const int sb = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
  ASSERT_GT(sb, t);
  const auto v = numbers(out[sb].substr(out[sb].find('=') + 1));
  ASSERT_EQ(v.size(), 2u);  // the value and the degrees of freedom
  EXPECT_NEAR(v[0], 54.775369, 1e-4);
  EXPECT_EQ(v[1], 24);
}

// em2 with V3 = 2 1 4 4 5 7 6 9 8 9, observed in every case. The values
// are two_stage_auxiliary_reference.py's: the EM moments of V1, V2 and the
// auxiliary V3 (or of V1 and V2 alone), the information of each case's
// observed variables (expected, or observed under SE=OBSERVED), the model
// variables' block of its inverse (the auxiliary variable integrated out)
// or of the sandwich under ROBUST, then the delta method for the
// saturated V2 = *V1 + E2 and the normal-theory sandwich with the scaled
// chi-square for V1, V2 uncorrelated.
TEST_F(TwoStage, AuxiliaryVariablesAndObservedInformationGiveTheReferenceStatistics) {
  const struct {
    const char* specifications;
    double estimates[3], se[3];  // the saturated model: var V1, var E2, beta
    double scaled, se0[2];       // V1, V2 uncorrelated: scaled T, SEs of the variances
  } cases[] = {
      {"METHOD=ML; MISSING=TS; AUX=V3;",
       {8.25, 0.9668805415, 0.8305144468},
       {3.88908730, 0.49238894, 0.11911253},
       9.29699172,
       {3.88908730, 3.17845788}},
      {"METHOD=ML; MISSING=TS; AUX=V3; SE=OBSERVED;",
       {8.25, 0.9668805415, 0.8305144468},
       {3.88908730, 0.49860768, 0.12182332},
       9.26087402,
       {3.88908730, 3.18658420}},
      {"METHOD=ML,ROBUST; MISSING=TS; AUX=V3;",
       {8.25, 0.9668805415, 0.8305144468},
       {2.42212028, 0.24239679, 0.09667383},
       29.71401438,
       {2.42212028, 1.77634252}},
      {"METHOD=ML; MISSING=TS; SE=OBSERVED;",
       {8.25, 0.8031746032, 36.0 / 35},
       {3.88908730, 0.48879650, 0.14664244},
       11.13761089,
       {3.88908730, 4.83340271}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.specifications);
    write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
    const auto job = [&](const char* model) {
      return std::string("/TITLE\n em2\n/SPECIFICATIONS\n DATA='em2.dat'; VARIABLES=3; CASES=10;\n") +
             " MATRIX=RAW; ANALYSIS=COVARIANCE; " + c.specifications +
             "\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n" + model +
             "/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n/END\n";
    };
    const auto saturated = run_job(job("/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n"));
    // The univariate table holds the model's variables (V3 left out).
    const int table = find_line(saturated, " VARIABLE            ITEM1      ITEM2");
    ASSERT_GE(table, 0);
    EXPECT_EQ(find_line(saturated, " SAMPLE SIZE           10.         6.", table), table + 2);
    const auto estimates = record("FREE PARAMETER VALUES");
    ASSERT_EQ(estimates.size(), 3u);
    const auto se = record("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(se.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(estimates[k], c.estimates[k], 1e-6 * c.estimates[k]) << k;
      EXPECT_NEAR(se[k], c.se[k], 2e-6 * c.se[k]) << k;
    }
    // The normal-theory SEs of the saturated model fit the EM moments
    // exactly, so the observed information of the ML function is the
    // expected one: var V1 and var E2 v sqrt(2 / (N - 1)), beta
    // sqrt(var E2 / (var V1 (N - 1))).
    const auto normal = record("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(normal.size(), 3u);
    const double closed[] = {c.estimates[0] * std::sqrt(2.0 / 9), c.estimates[1] * std::sqrt(2.0 / 9),
                             std::sqrt(c.estimates[1] / (c.estimates[0] * 9))};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(normal[k], closed[k], 2e-6 * closed[k]) << k;

    const auto out = run_job(job("/VARIANCES\n V1 TO V2 = *;\n"));
    const int sb = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
    ASSERT_GE(sb, 0);
    const auto v = numbers(out[sb].substr(out[sb].find('=') + 1));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], c.scaled, 1e-4);
    EXPECT_EQ(v[1], 1);
    const auto se0 = record("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(se0.size(), 2u);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(se0[k], c.se0[k], 2e-6 * c.se0[k]) << k;
    // This model is the independence model: the robust comparative fit
    // index 1 - (T - 1) / (T0 - 1) is 0, T0 the robust independence
    // chi-square, which the observed information does not give.
    const bool observed = std::string(c.specifications).find("SE=OBSERVED") != std::string::npos;
    EXPECT_EQ(find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE =") >= 0, !observed);
    EXPECT_EQ(find_line(out, "  COMPARATIVE FIT INDEX (CFI)         =     0.000", sb) >= 0, !observed);
    EXPECT_EQ(find_prefix(out, "  NOTE: POSSIBLE ERROR. INDEPENDENCE MODEL FIT IS ALMOST NEVER"), -1);
  }
}

// ANALYSIS=MOMENT: V1 = *V999 + E1, V2 = *V999 + *V1 + E2 on em2, the
// means among the saturated moments whose two-stage covariance weighs the
// residuals. two_stage_auxiliary_reference.py: the information of
// (s11, s21, s22, mu1, mu2), expected or the sandwich of the case scores
// under ROBUST, then the delta method for var E1, var E2, the intercepts
// of V1 and V2 and beta.
TEST_F(TwoStage, MeanStructureTakesTheMeansIntoTheTwoStageCovariance) {
  const struct {
    const char* method;
    double se[5];
  } cases[] = {
      {"ML", {3.88908730, 0.48879650, 0.95742711, 0.83312755, 0.13427066}},
      {"ML,ROBUST", {2.42212028, 0.19202700, 0.95742711, 1.08516843, 0.13439712}},
  };
  const double estimates[] = {8.25, 0.8031746032, 5.5, 1.0666666667, 36.0 / 35};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
    run_job(std::string("/TITLE\n em2\n/SPECIFICATIONS\n DATA='em2.dat'; VARIABLES=3; CASES=10; METHOD=") +
            c.method +
            ";\n MATRIX=RAW; ANALYSIS=MOMENT; MISSING=TS;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n"
            "/EQUATIONS\n V1 = *V999 + E1;\n V2 = *V999 + *V1 + E2;\n/VARIANCES\n E1 = *; E2 = *;\n"
            "/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n/END\n");
    const auto e = record("FREE PARAMETER VALUES");
    const auto se = record("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(e.size(), 5u);
    ASSERT_EQ(se.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(e[k], estimates[k], 1e-6 * estimates[k]) << k;
      EXPECT_NEAR(se[k], c.se[k], 2e-6 * c.se[k]) << k;
    }
  }
}

// ANALYSIS=MOMENT with the auxiliary V3: the EM moments and their
// two-stage covariance are formed over V1, V2, V3 and the constant, V3
// integrated out; the model's moment matrix is that of V1, V2 and V999.
// two_stage_auxiliary_reference.py (moment_aux_run): the information of
// the covariance elements and means of all three, the block of its
// inverse (or of the sandwich under ROBUST) for the model's, then the
// delta method for the saturated model (var E1, var E2, the intercepts,
// beta) or, for V1 and V2 uncorrelated with their means saturated, the
// normal-theory sandwich and the scaled chi-square.
TEST_F(TwoStage, MeanStructureWithAuxiliaryVariablesIntegratesThemOut) {
  const char* saturated = "V1 = *V999 + E1;\n V2 = *V999 + *V1 + E2;";
  const char* uncorrelated = "V1 = *V999 + E1;\n V2 = *V999 + E2;";
  const struct {
    const char* method;
    const char* equations;
    std::vector<double> estimates, se;
    double scaled;  // -1: no degrees of freedom
  } cases[] = {
      {"ML",
       saturated,
       {8.25, 0.9668805415, 5.5, 1.6589147287, 0.8305144468},
       {3.88908730, 0.49238894, 0.95742711, 0.73907384, 0.11911253},
       -1},
      {"ML,ROBUST",
       saturated,
       {8.25, 0.9668805415, 5.5, 1.6589147287, 0.8305144468},
       {2.42212028, 0.24239679, 0.95742711, 0.64510789, 0.09667383},
       -1},
      {"ML",
       uncorrelated,
       {8.25, 6.6573531, 5.5, 6.2267441860},
       {3.88908730, 3.17845788, 0.95742711, 0.86563505},
       9.29699172},
      {"ML,ROBUST",
       uncorrelated,
       {8.25, 6.6573531, 5.5, 6.2267441860},
       {2.42212028, 1.77634252, 0.95742711, 0.86563505},
       29.71401438},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + ": " + c.equations);
    write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
    const auto out = run_job(
        std::string("/TITLE\n em2\n/SPECIFICATIONS\n DATA='em2.dat'; VARIABLES=3; CASES=10; ") +
        "METHOD=" + c.method +
        ";\n MATRIX=RAW; ANALYSIS=MOMENT; MISSING=TS; AUX=V3;\n"
        "/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n " +
        c.equations + "\n/VARIANCES\n E1 = *; E2 = *;\n/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n/END\n");
    // The pairwise table's constant row holds the means, not V3.
    const int pairwise = find_line(out, "  PAIRWISE-PRESENT COVARIANCE MATRIX");
    ASSERT_GE(pairwise, 0);
    EXPECT_EQ(find_line(out, "      V999  V999       5.500      4.667      1.000", pairwise), pairwise + 7);
    const int saturated_block =
        find_prefix(out, "  MAXIMUM LIKELIHOOD ESTIMATES OF MEANS AND COVARIANCE MATRIX (S) BASED ON THE");
    ASSERT_GE(saturated_block, 0);
    EXPECT_EQ(find_prefix(out, "  MEAN               5.5000     6.2267", saturated_block),
              saturated_block + 4);
    const auto e = record("FREE PARAMETER VALUES");
    const auto se = record("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(e.size(), c.estimates.size());
    ASSERT_EQ(se.size(), c.se.size());
    for (std::size_t k = 0; k < e.size(); ++k) {
      EXPECT_NEAR(e[k], c.estimates[k], 1e-6 * c.estimates[k]) << k;
      EXPECT_NEAR(se[k], c.se[k], 2e-6 * c.se[k]) << k;
    }
    expect_scaled(out, c.scaled, 1);
  }
}

// Two groups with the auxiliary V3, each V1 and V2 uncorrelated (with
// their means saturated under ANALYSIS=MOMENT): em2 with V3 and em2c. The
// model is the independence model, so both chi-squares are the sum of
// the groups' (N_g - 1) ln(s11 s22 / |S|) at the EM moments (the second
// group's moments follow the first's auxiliary rows);
// two_stage_auxiliary_reference.py: 17.36462066 + 23.49454372, scaled
// 21.36428329 on 2 df, the second group's robust SEs.
TEST_F(TwoStage, SeveralGroupsWithAuxiliaryVariablesReadEachGroupsOwnMoments) {
  write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
  write("em2c.dat", "1 2 3\n2 4 2\n3 3 3\n4 6 5\n5 5 6\n6 7 6\n7 * 8\n8 9 7\n9 * 9\n10 * 10\n");
  const struct {
    const char* analysis;
    const char* model;
    std::vector<double> se;  // the second group's
  } cases[] = {
      {"COVARIANCE", "/EQUATIONS\n V2 = E2;\n/VARIANCES\n V1 = *; E2 = *;\n", {3.88908730, 3.66648123}},
      {"MOMENT",
       "/EQUATIONS\n V1 = *V999 + E1;\n V2 = *V999 + E2;\n/VARIANCES\n E1 = *; E2 = *;\n",
       {3.88908730, 3.66648123, 0.95742711, 0.93031220}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.analysis);
    const auto group = [&](const char* data, const char* extra) {
      return std::string("/TITLE\n ") + data + "\n/SPECIFICATIONS\n DATA='" + data +
             "'; VARIABLES=3; CASES=10; GROUPS=2;\n METHOD=ML; MATRIX=RAW; ANALYSIS=" + c.analysis +
             "; MISSING=TS; AUX=V3;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n" + c.model + extra + "/END\n";
    };
    const auto out =
        run_job(group("em2.dat", "") + group("em2c.dat", "/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n"));
    EXPECT_GE(
        find_line(out, "  INDEPENDENCE MODEL CHI-SQUARE        =      40.859 ON     2 DEGREES OF FREEDOM"),
        0);
    EXPECT_GE(find_line(out, "  CHI-SQUARE =       40.859 BASED ON       2 DEGREES OF FREEDOM"), 0);
    EXPECT_EQ(find_prefix(out, "  NOTE: POSSIBLE ERROR. INDEPENDENCE MODEL FIT IS ALMOST NEVER"), -1);
    const int sb = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
    ASSERT_GE(sb, 0);
    const auto v = numbers(out[sb].substr(out[sb].find('=') + 1));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], 21.36428329, 1e-4);
    const auto zvi = lines("x.zvi");
    const int first = find_line(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
    const int second = find_line(zvi, ">PARAMETER ROBUST STANDARD ERRORS", first + 1);
    ASSERT_GE(second, 0);
    const auto s = numbers(zvi[static_cast<std::size_t>(second) + 2]);
    ASSERT_EQ(s.size(), c.se.size());
    for (std::size_t k = 0; k < s.size(); ++k) EXPECT_NEAR(s[k], c.se[k], 2e-6 * c.se[k]) << k;
  }
}

// Two groups, em2 and em2b (V2 = 2 4 3 6 5 7 * 9 * *), V2 = *V1 + E2 in
// each with beta equal across them: each group's two-stage covariance
// weighs its residuals. The values are two_stage_auxiliary_reference.py's
// (the constrained estimates in closed form and by Newton steps, the
// sandwich A^-1 (sum n_g D'W Gamma_g W D) A^-1 with n_g = N_g - 1, the
// scaled chi-square over the stacked groups, the independence model's
// chi-square and its robust form).
TEST_F(TwoStage, SeveralGroupsWeighEachGroupByItsOwnTwoStageCovariance) {
  write("em2.dat", "1 3 0\n2 2 0\n3 5 0\n4 4 0\n5 6 0\n6 8 0\n7 * 0\n8 * 0\n9 * 0\n10 * 0\n");
  write("em2b.dat", "1 2 0\n2 4 0\n3 3 0\n4 6 0\n5 5 0\n6 7 0\n7 * 0\n8 9 0\n9 * 0\n10 * 0\n");
  const auto group = [](const char* data, const char* extra) {
    return std::string("/TITLE\n ") + data + "\n/SPECIFICATIONS\n DATA='" + data +
           "'; VARIABLES=3; CASES=10; GROUPS=2;\n METHOD=ML; MATRIX=RAW; ANALYSIS=COVARIANCE; MISSING=TS;\n"
           "/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n" +
           extra + "/END\n";
  };
  const auto out =
      run_job(group("em2.dat", "") + group("em2b.dat",
                                           "/CONSTRAINTS\n (1,V2,V1) = (2,V2,V1);\n/PRINT\n ZVI;\n"
                                           "/TECHNICAL\n CONV=0.00000001;\n"));
  EXPECT_GE(find_line(out, "  CHI-SQUARE =        0.399 BASED ON       1 DEGREES OF FREEDOM"), 0);
  const int sb = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
  ASSERT_GE(sb, 0);
  const auto v = numbers(out[sb].substr(out[sb].find('=') + 1));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 0.25280999, 1e-4);
  // The independence model: 46.14762986 on 2 df, robust 23.47470461.
  EXPECT_GE(
      find_line(out, "  INDEPENDENCE MODEL CHI-SQUARE        =      46.148 ON     2 DEGREES OF FREEDOM"), 0);
  EXPECT_GE(
      find_line(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE =      23.475 ON     2 DEGREES OF FREEDOM"), 0);
  // Each group's records, in the order var V1, var E2, beta.
  const double estimates[2][3] = {{8.25, 0.8246322013, 0.9775722033}, {8.25, 0.5651120933, 0.9775722033}};
  const double se[2][3] = {{3.88908730, 0.50178721, 0.08325886}, {3.88908730, 0.31838941, 0.08325886}};
  const auto zvi = lines("x.zvi");
  int at = 0;
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    at = find_line(zvi, ">FREE PARAMETER VALUES", at);
    ASSERT_GE(at, 0);
    const auto e = numbers(zvi[static_cast<std::size_t>(at) + 2]);
    at = find_line(zvi, ">PARAMETER ROBUST STANDARD ERRORS", at);
    ASSERT_GE(at, 0);
    const auto s = numbers(zvi[static_cast<std::size_t>(at) + 2]);
    ASSERT_EQ(e.size(), 3u);
    ASSERT_EQ(s.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(e[k], estimates[g][k], 1e-6 * estimates[g][k]) << k;
      EXPECT_NEAR(s[k], se[g][k], 2e-6 * se[g][k]) << k;
    }
  }
}

// The same two groups under the nonlinear constraint beta_1 = beta_2^2
// (NONLINEAR, B1-B2*B2=0): the constraint's row borders the pooled fit's
// final pass as it does for complete data. Under MISSING=TS each group
// fits its two-stage moments, under MISSING=PAIR its pairwise-present
// covariances. The values are two_stage_auxiliary_reference.py's (its
// "beta_1 = beta_2^2" and "pairwise-present" lines: the constraint
// substituted, T minimised over beta_2; the SEs from the bordered
// information, the robust ones P B P with each group's two-stage Gamma).
TEST_F(TwoStage, SeveralGroupsUnderANonlinearConstraintAcrossThem) {
  write("em2.dat", "1 3 0\n2 2 0\n3 5 0\n4 4 0\n5 6 0\n6 8 0\n7 * 0\n8 * 0\n9 * 0\n10 * 0\n");
  write("em2b.dat", "1 2 0\n2 4 0\n3 3 0\n4 6 0\n5 5 0\n6 7 0\n7 * 0\n8 9 0\n9 * 0\n10 * 0\n");
  const struct Case {
    const char* missing;
    const char* chi;
    double scaled;                                   // < 0: not checked
    double estimates[2][3], se[2][3], robust[2][3];  // robust[0][0] < 0: not checked
  } cases[] = {
      {"MISSING=TS;",
       "  CHI-SQUARE =        0.496 BASED ON       1 DEGREES OF FREEDOM",
       0.32859954,
       {{8.25, 0.8147503794, 0.9911131266}, {8.25, 0.5781426992, 0.9955466471}},
       {{3.88908730, 0.38407701, 0.08997434}, {3.88908730, 0.27253908, 0.04518841}},
       {{3.88908730, 0.49582127, 0.11429609}, {3.88908730, 0.32566844, 0.05740368}}},
      {"MISSING=PAIR;",
       "  CHI-SQUARE =        0.015 BASED ON       1 DEGREES OF FREEDOM",
       -1.0,
       {{9.1666666667, 3.2553745420, 0.3761269755}, {9.1666666667, 2.5403477079, 0.6132919170}},
       {{4.32120811, 1.53459828, 0.14597620}, {4.32120811, 1.19753139, 0.11901037}},
       {{-1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const auto group = [&c](const char* data, const char* extra) {
      return std::string("/TITLE\n ") + data + "\n/SPECIFICATIONS\n DATA='" + data +
             "'; VARIABLES=3; CASES=10; GROUPS=2; NONLINEAR;\n METHOD=ML; MATRIX=RAW; "
             "ANALYSIS=COVARIANCE; " +
             c.missing +
             "\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; "
             "E2 = *;\n" +
             extra + "/END\n";
    };
    const auto out = run_job(group("em2.dat", "") +
                             group("em2b.dat",
                                   "/DEFINE\n B1=(1,V2,V1); B2=(2,V2,V1);\n/CONSTRAINTS\n B1-B2*B2=0;\n"
                                   "/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n"));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    EXPECT_GE(find_line(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
    EXPECT_GE(find_line(out, c.chi), 0);
    if (c.scaled >= 0) expect_scaled(out, c.scaled, 1);
    const auto zvi = lines("x.zvi");
    double beta[2] = {0.0, 0.0};
    int at = 0;
    for (int g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      at = find_line(zvi, ">FREE PARAMETER VALUES", at);
      ASSERT_GE(at, 0);
      const auto e = numbers(zvi[static_cast<std::size_t>(at) + 2]);
      at = find_line(zvi, ">PARAMETER STANDARD ERRORS", at);
      ASSERT_GE(at, 0);
      const auto s = numbers(zvi[static_cast<std::size_t>(at) + 2]);
      at = find_line(zvi, ">PARAMETER ROBUST STANDARD ERRORS", at);
      ASSERT_GE(at, 0);
      const auto r = numbers(zvi[static_cast<std::size_t>(at) + 2]);
      ASSERT_EQ(e.size(), 3u);
      ASSERT_EQ(s.size(), 3u);
      ASSERT_EQ(r.size(), 3u);
      beta[g] = e[2];
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(e[k], c.estimates[g][k], 1e-6 * c.estimates[g][k]) << k;
        EXPECT_NEAR(s[k], c.se[g][k], 2e-6 * c.se[g][k]) << k;
        if (c.robust[0][0] >= 0) {
          EXPECT_NEAR(r[k], c.robust[g][k], 2e-6 * c.robust[g][k]) << k;
        }
      }
    }
    // The constraint at the printed estimates (seven digits).
    EXPECT_NEAR(beta[0] - beta[1] * beta[1], 0.0, 1e-6);
  }
}

// ANALYSIS=CENTER: the cases centred at their available-case means have
// the EM covariance matrix of the raw cases, so the covariance structure
// is fitted as under ANALYSIS=COVARIANCE: em2's closed form (the header),
// robust SEs 3.8890873, 0.4887965, 0.1342707. The analysed means are 0;
// Mardia's coefficient, taken about the EM means of the centred cases,
// is that of the raw cases.
TEST_F(TwoStage, CentredCasesAreFittedAsTheirCovarianceMatrix) {
  write("em2.dat", "1 3 0\n2 2 0\n3 5 0\n4 4 0\n5 6 0\n6 8 0\n7 * 0\n8 * 0\n9 * 0\n10 * 0\n");
  const auto raw = run_job(em2_job("ANALYSIS=COVARIANCE; MISSING=TS;", "V2 = *V1 + E2;"));
  const auto out = run_job(em2_job("ANALYSIS=CENTER; MISSING=TS;", "V2 = *V1 + E2;"));
  EXPECT_EQ(find_prefix(out, " MISSING=TS WITH THIS ANALYSIS"), -1);
  const auto e = record("FREE PARAMETER VALUES");
  const auto se = record("PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(e.size(), 3u);
  ASSERT_EQ(se.size(), 3u);
  const double estimates[] = {8.25, 0.8031746032, 36.0 / 35}, robust[] = {3.8890873, 0.4887965, 0.1342707};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(e[k], estimates[k], 1e-6 * estimates[k]) << k;
    EXPECT_NEAR(se[k], robust[k], 2e-6 * robust[k]) << k;
  }
  const int block =
      find_prefix(out, "  MAXIMUM LIKELIHOOD ESTIMATES OF MEANS AND COVARIANCE MATRIX (S) BASED ON THE");
  ASSERT_GE(block, 0);
  EXPECT_EQ(find_prefix(out, "  MEAN               0.0000     0.0000", block), block + 4);
  const int mardia = find_prefix(raw, "   YUAN, LAMBERT, & FOULADI'S COEFFICIENT (G2,P) =");
  ASSERT_GE(mardia, 0);
  EXPECT_GE(find_line(out, raw[static_cast<std::size_t>(mardia)]), 0);
}

// The GLS homogeneity tests of the patterns follow a MISSING=TS fit as an
// ML one, at the EM moments: two_stage_auxiliary_reference.py
// (homogeneity) gives for em2 the closed form's means 80/11, covariances
// 1.883900, total 9.156627, for em2b 5.209235, 0.860189, 6.069424; each
// group of two its own. With an auxiliary variable they are not formed.
TEST_F(TwoStage, HomogeneityTestsFollowTheFit) {
  write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
  write("em2b.dat", "1 2 0\n2 4 0\n3 3 0\n4 6 0\n5 5 0\n6 7 0\n7 * 0\n8 9 0\n9 * 0\n10 * 0\n");
  const double em2[3] = {80.0 / 11, 1.883900, 9.156627}, em2b[3] = {5.209235, 0.860189, 6.069424};
  const char* titles[3] = {" GLS TEST OF HOMOGENEITY OF MEANS",
                           " GLS TEST OF HOMOGENEITY OF COVARIANCE MATRICES",
                           " GLS COMBINED TEST OF HOMOGENEITY OF MEANS/COVARIANCES"};
  // The values of the three tests after line `from`, or none.
  const auto tests = [&](const std::vector<std::string>& out, int from) {
    std::vector<double> v;
    for (const char* title : titles) {
      const int at = find_line(out, title, from);
      if (at < 0) return std::vector<double>{};
      const auto n = numbers(out[static_cast<std::size_t>(at) + 2].substr(14));
      v.push_back(n.empty() ? NAN : n.front());
      from = at;
    }
    return v;
  };
  const struct {
    const char* specifications;
    const char* equation;
    bool formed;
  } one[] = {{"ANALYSIS=COVARIANCE; MISSING=TS;", "V2 = *V1 + E2;", true},
             {"ANALYSIS=MOMENT; MISSING=TS;", "V2 = *V999 + *V1 + E2;", true},
             {"ANALYSIS=COVARIANCE; MISSING=TS; AUX=V3;", "V2 = *V1 + E2;", false},
             // Centred cases: a shift of every case leaves the patterns'
             // differences as they are (the data file kept the centred
             // means, 0, beside the cases' own origin: 38.673 for 7.273).
             {"ANALYSIS=CENTER; MISSING=TS;", "V2 = *V1 + E2;", true}};
  for (const auto& c : one) {
    SCOPED_TRACE(c.specifications);
    const auto out = run_job(em2_job(c.specifications, c.equation));
    EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML"), 0);
    const auto v = tests(out, 0);
    ASSERT_EQ(v.size(), c.formed ? 3u : 0u);
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], em2[k], 6e-4) << k;
  }
  const auto group = [](const char* data, const char* extra) {
    return std::string("/TITLE\n ") + data + "\n/SPECIFICATIONS\n DATA='" + data +
           "'; VARIABLES=3; CASES=10; GROUPS=2;\n METHOD=ML; MATRIX=RAW; ANALYSIS=COVARIANCE; MISSING=TS;\n"
           "/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n" +
           extra + "/END\n";
  };
  const auto out = run_job(group("em2.dat", "") + group("em2b.dat", "/TECHNICAL\n CONV=0.00000001;\n"));
  const auto first = tests(out, 0);
  ASSERT_EQ(first.size(), 3u);
  const auto second = tests(out, find_line(out, titles[2]) + 1);
  ASSERT_EQ(second.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(first[k], em2[k], 6e-4) << k;
    EXPECT_NEAR(second[k], em2b[k], 6e-4) << k;
  }
}

// SE=OBSERVED of a mean structure by ML: the two-stage covariance Gamma of
// the EM moments (s11, s21, s22, m1, m2) from the observed information of
// the saturated moments (its sandwich under ROBUST), the model's standard
// errors from the Hessian of the ML function of the EM moments, the
// robust ones the delta method's J Gamma J' / (N - 1), J the derivative
// of the estimates in the moments, and the scaled chi-square T / tr(U
// Gamma), U = W - 1/2 C'H^-1 C (C the derivative of the gradient in the
// moments). two_stage_auxiliary_reference.py (normal_theory_observed, its
// own fit and derivatives by central differences): V1 = *V999 + E1, V2 =
// *V1 + E2, whose V2 mean misfits (var E1, var E2, the intercept of V1,
// beta), with and without the auxiliary V3; V1 and V2 uncorrelated with
// their means free, and the saturated model.
// By GLS, F = 1/2 tr[((S - Sigma) S^-1)^2] + (m - mu)'S^-1 (m - mu) at the
// EM moments, the same forms, the weight S^-1 moving with the moments so
// that C holds the residuals' terms; by LS, of V2 = 2V999 + *V1 + E2, the
// LS sandwich of the two-stage Gamma (its bread the Hessian of the LS
// function, or with the expected information D'Iw D) and the printed
// normal-theory chi-square over its normal-theory traces (under
// SE=OBSERVED that chi-square's one-step decrease on the Hessian of the ML
// function at the LS estimates). two_stage_auxiliary_reference.py
// (other_methods: its own fit, Hessian and C by central differences).
// A range of methods (METHOD=LS,ML, GLS,ML, LS,GLS) fits the last method
// from the first's estimates: each pass prints the standard errors its
// method alone prints, the robust ones and the scaled chi-square follow
// the last method's Hessian and derivative (other_methods by ML and GLS
// of V2 = 2V999 + *V1 + E2 with AUX=V3).
TEST_F(TwoStage, MeanStructureWithTheObservedInformationTakesTheDerivativeOfTheEstimates) {
  const char* misfit = "V1 = *V999 + E1;\n V2 = *V1 + E2;";
  const char* fixed_intercept = "V1 = *V999 + E1;\n V2 = 2V999 + *V1 + E2;";
  const struct {
    const char* specifications;
    const char* equations;
    std::vector<double> se, robust;
    double scaled;  // -1: no degrees of freedom
    // A range of methods: the last pass's standard errors (`se` the
    // first pass's).
    std::vector<double> last = {};
  } cases[] = {
      {"METHOD=ML; SE=OBSERVED;",
       misfit,
       {3.88908679, 0.49355306, 0.95742711, 0.05496908},
       {3.88908775, 0.64277180, 0.95742710, 0.12747913},
       0.96957530},
      {"METHOD=ML,ROBUST; SE=OBSERVED;",
       misfit,
       {3.88908679, 0.49355306, 0.95742711, 0.05496908},
       {2.42212034, 0.46334098, 0.95742710, 0.10541822},
       0.93296523},
      {"METHOD=ML; SE=OBSERVED; AUX=V3;",
       misfit,
       {3.88908728, 0.73378565, 0.95742711, 0.06702489},
       {3.88908681, 0.82159227, 0.95742710, 0.08096849},
       2.98133701},
      {"METHOD=ML,ROBUST; SE=OBSERVED; AUX=V3;",
       misfit,
       {3.88908728, 0.73378565, 0.95742711, 0.06702489},
       {2.42211998, 0.46873955, 0.95742710, 0.08057038},
       4.46310656},
      {"METHOD=ML; SE=OBSERVED; AUX=V3;",
       "V1 = *V999 + E1;\n V2 = *V999 + E2;",
       {},
       {3.88908730, 3.32588669, 0.95742711, 0.88945142},
       8.93778836},
      {"METHOD=ML; SE=OBSERVED;",
       "V1 = *V999 + E1;\n V2 = *V999 + *V1 + E2;",
       {},
       {3.88908730, 0.48879650, 0.95742711, 0.87944721, 0.22582120},
       -1},
      {"METHOD=GLS; SE=OBSERVED;",
       misfit,
       {3.36328160, 0.39476811, 0.93690252, 0.06031785},
       {4.25255722, 0.49776054, 0.92547126, 0.11102204},
       1.20616706},
      {"METHOD=GLS,ROBUST; SE=OBSERVED;",
       misfit,
       {3.36328160, 0.39476811, 0.93690252, 0.06031785},
       {3.94752895, 0.29667075, 0.91162602, 0.08861377},
       1.49376876},
      {"METHOD=GLS; SE=OBSERVED; AUX=V3;",
       misfit,
       {2.77641205, 0.50126624, 0.94688831, 0.07598280},
       {2.51220424, 0.44712660, 0.93951123, 0.08868220},
       1.73674936},
      {"METHOD=GLS,ROBUST; SE=OBSERVED; AUX=V3;",
       misfit,
       {2.77641205, 0.50126624, 0.94688831, 0.07598280},
       {1.94639370, 0.30004285, 0.93539332, 0.08909366},
       5.09788404},
      {"METHOD=LS; SE=OBSERVED; AUX=V3;",
       fixed_intercept,
       {3.92491361, 0.75230355, 1.00296353, 0.08435288},
       {3.88458119, 0.69286250, 0.99995203, 0.10417445},
       0.14172998},
      {"METHOD=LS,ROBUST; SE=OBSERVED; AUX=V3;",
       fixed_intercept,
       {3.92491361, 0.75230355, 1.00296353, 0.08435288},
       {2.38096164, 0.56651210, 1.01436661, 0.08460098},
       0.21446689},
      {"METHOD=LS;",
       fixed_intercept,
       {4.06889588, 0.95623705, 1.01459432, 0.09490814},
       {3.95941578, 0.87374075, 1.00987447, 0.08946432},
       2.56929474},
      {"METHOD=LS; AUX=V3;",
       fixed_intercept,
       {3.96428096, 0.75731066, 0.99422895, 0.08344653},
       {3.92275940, 0.71320656, 0.98987258, 0.07815021},
       0.30808868},
      {"METHOD=LS,ML; SE=OBSERVED; AUX=V3;",
       fixed_intercept,
       {3.92491361, 0.75230355, 1.00296353, 0.08435288},
       {3.88908739, 0.51382362, 0.95742710, 0.07399186},
       0.20455795,
       {3.88908715, 0.46754389, 0.95742711, 0.05350110}},
      {"METHOD=LS,ML,ROBUST; SE=OBSERVED; AUX=V3;",
       fixed_intercept,
       {3.92491361, 0.75230355, 1.00296353, 0.08435288},
       {2.42212032, 0.31487307, 0.95742710, 0.07175825},
       0.31415949,
       {3.88908715, 0.46754389, 0.95742711, 0.05350110}},
      {"METHOD=GLS,ML; SE=OBSERVED;",
       misfit,
       {3.36328160, 0.39476811, 0.93690252, 0.06031785},
       {3.88908775, 0.64277180, 0.95742710, 0.12747913},
       0.96957530,
       {3.88908679, 0.49355306, 0.95742711, 0.05496908}},
      {"METHOD=LS,GLS; SE=OBSERVED; AUX=V3;",
       fixed_intercept,
       {3.92491361, 0.75230355, 1.00296353, 0.08435288},
       {3.92738836, 0.52627331, 0.95490277, 0.07299730},
       0.22802291,
       {3.87332652, 0.45770015, 0.95215521, 0.05417733}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.specifications) + " " + c.equations);
    write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
    const auto out = run_job(
        std::string("/TITLE\n em2\n/SPECIFICATIONS\n DATA='em2.dat'; VARIABLES=3; CASES=10;\n ") +
        c.specifications +
        "\n MATRIX=RAW; ANALYSIS=MOMENT; MISSING=TS;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n"
        "/EQUATIONS\n " +
        c.equations + "\n/VARIANCES\n E1 = *; E2 = *;\n/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n/END\n");
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    const auto se = record("PARAMETER STANDARD ERRORS");
    const auto robust = record("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(robust.size(), c.robust.size());
    for (std::size_t k = 0; k < robust.size(); ++k)
      EXPECT_NEAR(robust[k], c.robust[k], 2e-6 * c.robust[k]) << k;
    if (!c.se.empty()) {
      ASSERT_EQ(se.size(), c.se.size());
      for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], c.se[k], 2e-6 * c.se[k]) << k;
    }
    const auto zvi = lines("x.zvi");
    const int second =
        find_line(zvi, ">PARAMETER STANDARD ERRORS", find_line(zvi, ">PARAMETER STANDARD ERRORS") + 1);
    if (c.last.empty()) {
      EXPECT_EQ(second, -1);
    } else {
      ASSERT_GE(second, 0);
      const auto last = numbers(zvi[static_cast<std::size_t>(second) + 2]);
      ASSERT_EQ(last.size(), c.last.size());
      for (std::size_t k = 0; k < last.size(); ++k) EXPECT_NEAR(last[k], c.last[k], 2e-6 * c.last[k]) << k;
    }
    expect_scaled(out, c.scaled, 1);
  }
}

// The LM test of releasing V2's intercept in that misfitting model takes
// the information of the method's function of the EM moments: (N - 1)/2
// g'H^-1 g over the released model (by ML with SE=OBSERVED 3.92281507,
// with the auxiliary V3 14.07182864; after GLS,ML the ML pass's). Its
// robust form takes the two-stage covariance Gm of the EM moments as the
// middle matrix, the means' block of the EM means included: l^2 / (L C Gm
// C'L' / (N - 1)), l = L g the candidate's efficient score, C the
// derivative of the gradient in the moments (with the observed
// information by central differences, with the expected one -2 D'W).
// two_stage_auxiliary_reference.py (lm_tests, its own fit and
// derivatives); LS of V2 = 2V999 + *V1 + E2, the covariance structure of
// V1 and V2 uncorrelated with the candidate V2,V1. A covariance structure
// by GLS with SE=OBSERVED holds the weight S^-1 in C, as its robust
// standard errors do (0.29542227; moving it would give 1.92891593). The
// observed conditional information of GLS's intercept is negative
// (-0.80638604 as the statistic), so 0 prints beside the robust form.
TEST_F(TwoStage, LagrangeMultiplierTestTakesTheTwoStageCovarianceAsTheRobustMiddle) {
  const char* misfit = "V1 = *V999 + E1;\n V2 = *V1 + E2;";
  const char* fixed_intercept = "V1 = *V999 + E1;\n V2 = 2V999 + *V1 + E2;";
  const char* uncorrelated = "V2 = 0V1 + E2;";
  const struct {
    const char* specifications;
    const char* equations;
    const char* lmtest;
    const char* line;  // the normal-theory test's
    double robust;
  } cases[] = {
      {"METHOD=ML; SE=OBSERVED; ANALYSIS=MOMENT;", misfit, "SET=GVV;",
       "    1  2 11       V2,V999    3.923  0.048  0.048", 1.86302314},
      {"METHOD=ML; SE=OBSERVED; ANALYSIS=MOMENT; AUX=V3;", misfit, "SET=GVV;",
       "    1  2 11       V2,V999   14.072  0.000  0.000", 5.11531022},
      {"METHOD=GLS,ML; SE=OBSERVED; ANALYSIS=MOMENT;", misfit, "SET=GVV;",
       "    1  2 11       V2,V999    3.923  0.048  0.048", 1.86302314},
      {"METHOD=ML,ROBUST; SE=OBSERVED; ANALYSIS=MOMENT; AUX=V3;", misfit, "SET=GVV;",
       "    1  2 11       V2,V999   14.072  0.000  0.000", 8.10681630},
      {"METHOD=ML; ANALYSIS=MOMENT; AUX=V3;", misfit, "SET=GVV; APRIORI=(V2,V999);",
       "    1  1  1       V2,V999    3.410", 2.82182473},
      {"METHOD=GLS; ANALYSIS=MOMENT;", misfit, "SET=GVV; APRIORI=(V2,V999);",
       "    1  1  1       V2,V999    1.826", 1.28247347},
      {"METHOD=GLS; SE=OBSERVED; ANALYSIS=MOMENT; AUX=V3;", misfit, "SET=GVV; APRIORI=(V2,V999);",
       "    1  1  1       V2,V999    0.000", 2.31362333},
      {"METHOD=LS; SE=OBSERVED; ANALYSIS=MOMENT; AUX=V3;", fixed_intercept, "SET=GVV; APRIORI=(V2,V999);",
       "    1  1  1       V2,V999    0.382", 0.20808651},
      {"METHOD=LS,ROBUST; SE=OBSERVED; ANALYSIS=MOMENT;", fixed_intercept, "SET=GVV; APRIORI=(V2,V999);",
       "    1  1  1       V2,V999    2.303", 1.48945129},
      {"METHOD=ML; AUX=V3;", uncorrelated, "SET=GVV;", "    1  2 11       V2,V1      7.693", 4.11875912},
      {"METHOD=GLS; SE=OBSERVED; AUX=V3;", uncorrelated, "SET=GVV; APRIORI=(V2,V1);",
       "    1  1  1       V2,V1      0.000", 0.29542227},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.specifications) + " " + c.equations);
    write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
    const bool means = std::string(c.equations).find("V999") != std::string::npos;
    const auto out = run_job(
        std::string("/TITLE\n em2\n/SPECIFICATIONS\n DATA='em2.dat'; VARIABLES=3; CASES=10;\n ") +
        c.specifications + " MATRIX=RAW; MISSING=TS;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n " +
        c.equations + "\n/VARIANCES\n " + (means ? "E1" : "V1") + " = *; E2 = *;\n/LMTEST\n " + c.lmtest +
        "\n/TECHNICAL\n CONV=0.00000001;\n/END\n");
    const int lm = find_line(out, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)");
    ASSERT_GE(lm, 0);
    EXPECT_GT(find_prefix(out, c.line, lm), lm);
    const int robust = find_line(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", lm);
    ASSERT_GT(robust, lm);
    const int at = find_prefix(out, "    1    CONSTR:    1 ", robust);
    ASSERT_GT(at, robust);
    const auto v = numbers(out[static_cast<std::size_t>(at)]);
    ASSERT_GE(v.size(), 3u);
    EXPECT_NEAR(v[2], c.robust, 6e-4);
  }
}

// The same in two groups with the auxiliary V3 (em2 with V3 and em2c, as
// above), V1 = *V999 + E1, V2 = *V1 + E2 in each, by ML and by GLS: the
// chi-square the sum of the groups' (ML 4.28562625 + 4.50375817, GLS
// 2.65389746 + 2.72583408), the scaled one T / (sum_g tr(U_g Gamma_g) /
// 2), the second group's standard errors and robust ones as one group's.
// The LM test of each group's V2,V999 is that group's own, its robust
// form too (lm_tests; em2c's 16.67100303 by ML and robust 4.94899832, by
// GLS robust 1.74582140): the second group reads its own moments after
// the first group's auxiliary rows.
TEST_F(TwoStage, SeveralGroupsOfAMeanStructureTakeEachGroupsObservedForm) {
  const struct {
    const char* method;
    const char* chisquare;
    double scaled;
    std::vector<double> se, robust;
    const char* lm;  // the second group's candidate
    std::vector<double> robust_lm;
  } cases[] = {
      {"ML",
       "  CHI-SQUARE =        8.789 BASED ON       2 DEGREES OF FREEDOM",
       5.29096413,
       {3.88908684, 0.43186768, 0.95742711, 0.05141938},
       {3.88908650, 0.51477740, 0.95742711, 0.08023051},
       "    1  1  2   2,  V2,V999   16.671",
       {5.11531022, 4.94899832}},
      {"GLS",
       "  CHI-SQUARE =        5.380 BASED ON       2 DEGREES OF FREEDOM",
       3.12017278,
       {2.71569705, 0.29017487, 0.94800913, 0.05845770},
       {2.67515172, 0.27289010, 0.94180556, 0.07810678},
       "    1  1  2   2,  V2,V999    0.000",
       {2.31362333, 1.74582140}},
  };
  write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
  write("em2c.dat", "1 2 3\n2 4 2\n3 3 3\n4 6 5\n5 5 6\n6 7 6\n7 * 8\n8 9 7\n9 * 9\n10 * 10\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto group = [&](const char* data, const char* extra) {
      return std::string("/TITLE\n ") + data + "\n/SPECIFICATIONS\n DATA='" + data +
             "'; VARIABLES=3; CASES=10; GROUPS=2;\n METHOD=" + c.method +
             "; SE=OBSERVED; MATRIX=RAW; ANALYSIS=MOMENT;"
             " MISSING=TS; AUX=V3;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V1 = *V999 + E1;\n"
             " V2 = *V1 + E2;\n/VARIANCES\n E1 = *; E2 = *;\n" +
             extra + "/END\n";
    };
    const auto out = run_job(group("em2.dat", "") +
                             group("em2c.dat",
                                   "/LMTEST\n SET=GVV; APRIORI=(1,V2,V999),(2,V2,V999);\n/PRINT\n ZVI;\n"
                                   "/TECHNICAL\n CONV=0.00000001;\n"));
    EXPECT_GE(find_line(out, c.chisquare), 0);
    expect_scaled(out, c.scaled, 2);
    const int lm = find_line(out, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)");
    ASSERT_GE(lm, 0);
    EXPECT_GT(find_prefix(out, c.lm, lm), lm);
    const int robust = find_line(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", lm);
    ASSERT_GT(robust, lm);
    for (int k = 1; k <= 2; ++k) {
      const int at =
          find_prefix(out, "    " + std::to_string(k) + "    CONSTR:    " + std::to_string(k) + " ", robust);
      ASSERT_GT(at, robust);
      const auto v = numbers(out[static_cast<std::size_t>(at)]);
      ASSERT_GE(v.size(), 3u);
      EXPECT_NEAR(v[2], c.robust_lm[static_cast<std::size_t>(k - 1)], 6e-4) << k;
    }
    const auto zvi = lines("x.zvi");
    const auto second = [&](const std::string& name) {
      const int first = find_line(zvi, name);
      const int at = find_line(zvi, name, first + 1);
      return at < 0 ? std::vector<double>{} : numbers(zvi[static_cast<std::size_t>(at) + 2]);
    };
    const auto s = second(">PARAMETER STANDARD ERRORS"), r = second(">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(s.size(), c.se.size());
    ASSERT_EQ(r.size(), c.robust.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
      EXPECT_NEAR(s[k], c.se[k], 2e-6 * c.se[k]) << k;
      EXPECT_NEAR(r[k], c.robust[k], 2e-6 * c.robust[k]) << k;
    }
  }
}

// MISSING=ML carries an auxiliary variable in the model (its error
// correlated with V1 and E2): the saturated V2 = *V1 + E2 with AUX=V3 of
// em2 is the saturated model of V1, V2 and V3, whose estimates are
// the EM moments of the three, and with ROBUST its corrected standard
// errors come from Gamma = A^-1 B A^-1 of those moments' case scores,
// whose block of V1 and V2 is the two-stage robust covariance: var V1, var
// E2 and beta take two_stage_auxiliary_reference.py's values of the
// auxiliary variable (the normal-theory SEs those of its expected
// information, V3 integrated out).
TEST_F(TwoStage, MaximumLikelihoodWithAnAuxiliaryVariableTakesTheCorrectedStatistics) {
  write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
  std::string job = em2_job("ANALYSIS=COVARIANCE; MISSING=ML; AUX=V3;", "V2 = *V1 + E2;");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ML,ROBUST;");
  const auto out = run_job(job);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), -1);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY MISSING=ML IS NOT AVAILABLE"), -1);
  EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR YUAN-ZAVEZED CORRECTION BASED ON EXPECTED INFO."),
            0);
  // The parameters in the order var V1, var E2, E3's covariances with V1
  // and E2, var E3, beta.
  const auto e = record("FREE PARAMETER VALUES");
  const auto se = record("PARAMETER STANDARD ERRORS");
  const auto robust = record("PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(e.size(), 6u);
  ASSERT_EQ(se.size(), 6u);
  ASSERT_EQ(robust.size(), 6u);
  const int at[] = {0, 1, 5};
  const double estimates[] = {8.25, 0.9668805415, 0.8305144468},
               normal[] = {3.88908730, 0.49238894, 0.11911253},
               corrected[] = {2.42212028, 0.24239679, 0.09667383};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(e[at[k]], estimates[k], 1e-6 * estimates[k]) << k;
    EXPECT_NEAR(se[at[k]], normal[k], 2e-6 * normal[k]) << k;
    EXPECT_NEAR(robust[at[k]], corrected[k], 2e-6 * corrected[k]) << k;
  }
  // V3 is complete: its covariance with the complete V1 and its variance
  // are the cases' (divisor N), 72.5 / 10 and 70.5 / 10.
  EXPECT_NEAR(e[2], 7.25, 1e-6);
  EXPECT_NEAR(e[4], 7.05, 1e-6);

  // The same saturated model written without equations (V1 and V2
  // correlated): the auxiliary V3 still gets its own equation, so the
  // fit has 0 degrees of freedom and the EM moments above (V2's variance
  // beta^2 var V1 + var E2, its covariance with V1 beta var V1). Without
  // the equation V3 stayed out of the model while E3's three covariances
  // were counted: -3 degrees of freedom.
  std::string saturated = em2_job("ANALYSIS=COVARIANCE; MISSING=ML; AUX=V3;", "");
  saturated.replace(saturated.find("/EQUATIONS\n \n"), 13, "");
  saturated.replace(saturated.find("V1 = *; E2 = *;"), 15, "V1 = *; V2 = *;\n/COVARIANCES\n V2,V1 = *;");
  const auto no_equations = run_job(saturated);
  const int lr = find_prefix(no_equations, "  LIKELIHOOD RATIO CHI-SQUARE =");
  ASSERT_GE(lr, 0);
  EXPECT_NE(no_equations[static_cast<std::size_t>(lr)].find("BASED ON     0 DEGREES OF FREEDOM"),
            std::string::npos)
      << no_equations[static_cast<std::size_t>(lr)];
  const auto free = record("FREE PARAMETER VALUES");
  ASSERT_EQ(free.size(), 6u);
  const double beta = estimates[2], var_v2 = beta * beta * 8.25 + estimates[1];
  std::vector<double> sorted(free.begin(), free.end());
  std::sort(sorted.begin(), sorted.end());
  const std::vector<double> expected_sorted = [&] {
    std::vector<double> v = {8.25, var_v2, beta * 8.25, 7.25, 7.05, e[3] + beta * 7.25};
    std::sort(v.begin(), v.end());
    return v;
  }();
  for (std::size_t k = 0; k < sorted.size(); ++k) EXPECT_NEAR(sorted[k], expected_sorted[k], 1e-5) << k;

  // With V2's coefficient fixed at 0.8 (1 degree of freedom): the
  // full-information fit, the likelihood-ratio statistic, the scaled and
  // residual-based statistics and the standard errors of
  // ml_auxiliary_reference.py (its own Newton fit of the observed-data
  // log L, its Yuan-Zavezed quantities from their definitions; standard
  // errors times sqrt(10 / 9) for the engine's divisor N - 1).
  job.replace(job.find("V2 = *V1 + E2;"), 14, "V2 = 0.8V1 + E2;");
  run_job(job);
  const auto fit = record("FREE PARAMETER VALUES");
  const auto fit_se = record("PARAMETER STANDARD ERRORS");
  const auto fit_robust = record("PARAMETER ROBUST STANDARD ERRORS");
  const auto statistics = record("MODEL STATISTICS");
  ASSERT_EQ(fit.size(), 5u);
  ASSERT_EQ(fit_se.size(), 5u);
  ASSERT_EQ(fit_robust.size(), 5u);
  ASSERT_GE(statistics.size(), 55u);
  const double divisor = std::sqrt(10.0 / 9);
  const double script[] = {8.25, 0.9881076463, 7.1286628561, 0.7640529915, 6.8403099162},
               script_se[] = {3.68951216, 0.47681115, 3.20577963, 0.36268311, 2.83195167},
               script_robust[] = {2.29782506, 0.25849619, 2.01803561, 0.22904153, 1.84942036};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(fit[k], script[k], 1e-6 * script[k]) << k;
    EXPECT_NEAR(fit_se[k], script_se[k] * divisor, 2e-6 * script_se[k]) << k;
    EXPECT_NEAR(fit_robust[k], script_robust[k] * divisor, 2e-6 * script_robust[k]) << k;
  }
  // The interface file's statistics carry five digits: T (slot 2), the
  // residual-based (15) and the scaled (55) statistics.
  EXPECT_NEAR(statistics[1], 0.0488208506, 1e-4 * 0.0488208506);
  EXPECT_NEAR(statistics[14], 0.1175814597, 1e-4 * 0.1175814597);
  EXPECT_NEAR(statistics[54], 0.0803316223, 1e-4 * 0.0803316223);

  // Two groups, em2 and em2c (the script's em2c): the groups' T and
  // residual-based statistics add, the scaled statistic is their T over
  // their traces' sum on 2 degrees of freedom (0.60774138 + 0.64113766),
  // and group 2 has its own robust standard errors.
  write("em2c.dat", "1 2 3\n2 4 2\n3 3 3\n4 6 5\n5 5 6\n6 7 6\n7 * 8\n8 9 7\n9 * 9\n10 * 10\n");
  std::string second = job;
  second.replace(second.find("'em2.dat'"), 9, "'em2c.dat'");
  std::string first = job.substr(0, job.find("/PRINT"));
  first.replace(first.find("CASES=10;"), 9, "CASES=10; GROUPS=2;");
  const auto two = run_job(first + "/END\n" + second);
  const auto printed = [&](const std::string& prefix) {
    const int at = find_prefix(two, prefix);
    EXPECT_GE(at, 0) << prefix;
    return at < 0 ? NAN : numbers(two[static_cast<std::size_t>(at)].substr(prefix.size()))[0];
  };
  EXPECT_NEAR(printed("  LIKELIHOOD RATIO CHI-SQUARE ="), 0.0488208506 + 0.7440905355, 6e-4);
  EXPECT_NEAR(printed("  SCALED CHI-SQUARE (YUAN-ZAVEZED)     ="),
              (0.0488208506 + 0.7440905355) * 2 / (0.60774138 + 0.64113766), 6e-4);
  EXPECT_NEAR(printed("  RESIDUAL-BASED TEST STATISTIC                      ="), 0.1175814597 + 2.0877564669,
              6e-4);
  const auto zvi = lines("x.zvi");
  const int group2 = find_line(zvi, ">PARAMETER ROBUST STANDARD ERRORS",
                               find_line(zvi, ">PARAMETER ROBUST STANDARD ERRORS") + 1);
  ASSERT_GE(group2, 0);
  const auto robust2 = numbers(zvi[static_cast<std::size_t>(group2) + 2]);
  const double script2[] = {2.29782506, 0.15031682, 1.97357400, 0.20900219, 1.84942868};
  ASSERT_EQ(robust2.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(robust2[k], script2[k] * divisor, 2e-6 * script2[k]) << k;
}

// LS of a covariance structure takes the two-stage covariance as the other
// methods do: of the saturated V2 = *V1 + E2 the robust standard errors
// are the saturated model's at the EM moments, with the expected or the
// observed information of the saturated moments (the saturated SEs of
// two_stage_auxiliary_reference.py without the auxiliary variable); in two
// groups (em2 and em2c's V1, V2) each group's own.
TEST_F(TwoStage, CovarianceStructureByLsTakesTheTwoStageCovariance) {
  const struct {
    const char* specifications;
    std::vector<double> robust;
  } cases[] = {
      {"ANALYSIS=COVARIANCE; MISSING=TS;", {3.88908730, 0.48879650, 0.13427066}},
      {"ANALYSIS=COVARIANCE; MISSING=TS; SE=OBSERVED;", {3.88908730, 0.48879650, 0.14664244}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.specifications);
    write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
    std::string job = em2_job(c.specifications, "V2 = *V1 + E2;");
    job.replace(job.find("METHOD=ML;"), 10, "METHOD=LS;");
    const auto out = run_job(job);
    EXPECT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
    const auto robust = record("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(robust.size(), c.robust.size());
    for (std::size_t k = 0; k < robust.size(); ++k)
      EXPECT_NEAR(robust[k], c.robust[k], 2e-6 * c.robust[k]) << k;
  }
  write("em2c.dat", "1 2 3\n2 4 2\n3 3 3\n4 6 5\n5 5 6\n6 7 6\n7 * 8\n8 9 7\n9 * 9\n10 * 10\n");
  const auto group = [](const char* data, const char* extra) {
    return std::string("/TITLE\n ") + data + "\n/SPECIFICATIONS\n DATA='" + data +
           "'; VARIABLES=3; CASES=10; GROUPS=2;\n METHOD=LS; MATRIX=RAW; ANALYSIS=COVARIANCE; MISSING=TS;\n"
           "/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n" +
           extra + "/END\n";
  };
  run_job(group("em2.dat", "") + group("em2c.dat", "/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n"));
  const auto zvi = lines("x.zvi");
  const std::vector<double> expected[] = {{3.88908730, 0.48879650, 0.13427066},
                                          {3.88908730, 0.31272687, 0.10333870}};
  int at = -1;
  for (const auto& robust : expected) {
    at = find_line(zvi, ">PARAMETER ROBUST STANDARD ERRORS", at + 1);
    ASSERT_GE(at, 0);
    const auto r = numbers(zvi[static_cast<std::size_t>(at) + 2]);
    ASSERT_EQ(r.size(), robust.size());
    for (std::size_t k = 0; k < r.size(); ++k) EXPECT_NEAR(r[k], robust[k], 2e-6 * robust[k]) << k;
  }
}

// ANALYSIS=ZSCORE: the cases are standardised by their available cases'
// means and standard deviations (divisor n - 1; em2: V1 s1^2 = 82.5 / 9,
// V2 observed in its first six cases, s2^2 = 70 / 15), and the covariance
// structure is fitted to the EM moments of these z-scores as they are
// (no correlation matrix: V2's EM variance 2.269366 with divisor N - 1,
// two_stage_auxiliary_reference.py), whose two-stage covariance the run
// takes. EM and its two-stage covariance, with the expected or the
// observed information, are equivariant under rescaling each variable, so
// the saturated V2 = *V1 + E2 has the raw cases' closed form (the header)
// rescaled: var V1 and its SEs over s1^2, var E2's over s2^2, beta's times
// s1 / s2; with SE=OBSERVED beta's robust SE 0.14664244 rescaled alike.
TEST_F(TwoStage, StandardisedCasesAreFittedAsTheEmMomentsOfTheirZScores) {
  const double s1 = std::sqrt(82.5 / 9), s2 = std::sqrt(70.0 / 15);
  const double scale[] = {1 / (s1 * s1), 1 / (s2 * s2), s1 / s2};
  const struct {
    const char* method;
    const char* specifications;
    double estimates[3], robust[3];  // of the raw cases
  } cases[] = {
      {"METHOD=ML;",
       "ANALYSIS=ZSCORE; MISSING=TS;",
       {8.25, 0.8031746032, 36.0 / 35},
       {3.88908730, 0.48879650, 0.13427066}},
      {"METHOD=LS,ML;",
       "ANALYSIS=ZSCORE; MISSING=TS; SE=OBSERVED;",
       {8.25, 0.8031746032, 36.0 / 35},
       {3.88908730, 0.48879650, 0.14664244}},
      // The auxiliary V3 integrated out, as of the raw cases (the table of
      // AuxiliaryVariablesAndObservedInformationGiveTheReferenceStatistics).
      {"METHOD=ML;",
       "ANALYSIS=ZSCORE; MISSING=TS; AUX=V3;",
       {8.25, 0.9668805415, 0.8305144468},
       {3.88908730, 0.49238894, 0.11911253}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.specifications);
    write("em2.dat", "1 3 2\n2 2 1\n3 5 4\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * 8\n10 * 9\n");
    std::string job = em2_job(c.specifications, "V2 = *V1 + E2;");
    job.replace(job.find("METHOD=ML;"), 10, c.method);
    const auto out = run_job(job);
    EXPECT_EQ(find_prefix(out, " MISSING=TS WITH THIS ANALYSIS"), -1);
    EXPECT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
    const auto e = record("FREE PARAMETER VALUES");
    const auto se = record("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(e.size(), 3u);
    ASSERT_EQ(se.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(e[k], c.estimates[k] * scale[k], 1e-6 * c.estimates[k] * scale[k]) << k;
      EXPECT_NEAR(se[k], c.robust[k] * scale[k], 2e-6 * c.robust[k] * scale[k]) << k;
    }
  }
}

}  // namespace
}  // namespace zav::testing
