// MISSING=ML with METHOD=ML,ROBUST in two groups tied by a cross-group
// constraint: em2 (V1 = 1..10, V2 = 3 2 5 4 6 8 and four missing) and
// em2b (V2 = 2 4 3 6 5 7 * 9 * *), V2 = *V1 + E2 in each with beta equal
// across them. The values are several_group_corrected_reference.py's
// (plain python: the joint maximum of both groups' observed-data
// likelihoods, each case's scores by central differences, the expected
// information over the cases, n_g = N_g - 1): the estimates, the
// normal-theory and the robust (sandwich) standard errors, the
// Yuan-Zavezed scaled statistic, the residual-based statistic of the
// stacked groups, the independence model's chi-square and its scaled
// form, the robust Wald tests on the run's robust covariance (cross-group
// blocks included) and the robust Lagrange multiplier test of releasing
// the constraint. The same values hold with the equality written as a
// nonlinear constraint through the constraint optimizer (its gradient at
// the solution spans the linear constraint's row).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

class SeveralGroupCorrected : public Zavcalc {
 protected:
  // `nonlinear`: the equality of beta as the constraint optimizer's
  // B1*B1 - B2*B2 = 0, which near the solution (beta positive) is the same
  // set as B1 = B2: the estimates and every first-order statistic are the
  // linear constraint's.
  std::vector<std::string> run_groups(const std::string& sections, bool nonlinear = false) {
    write("em2.dat", "1 3 0\n2 2 0\n3 5 0\n4 4 0\n5 6 0\n6 8 0\n7 * 0\n8 * 0\n9 * 0\n10 * 0\n");
    write("em2b.dat", "1 2 0\n2 4 0\n3 3 0\n4 6 0\n5 5 0\n6 7 0\n7 * 0\n8 9 0\n9 * 0\n10 * 0\n");
    const auto group = [nonlinear](const char* data, const std::string& extra) {
      return std::string("/TITLE\n ") + data + "\n/SPECIFICATIONS\n DATA='" + data +
             "'; VARIABLES=3; CASES=10; GROUPS=2;" + (nonlinear ? " NONLINEAR;" : "") +
             "\n"
             " METHOD=ML,ROBUST; MATRIX=RAW; ANALYSIS=COVARIANCE; MISSING=ML;\n"
             "/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = "
             "*;\n" +
             extra + "/END\n";
    };
    const std::string constraint =
        nonlinear ? "/DEFINE\n B1=(1,V2,V1); B2=(2,V2,V1);\n/CONSTRAINTS\n B1*B1-B2*B2=0;\n"
                  : "/CONSTRAINTS\n (1,V2,V1) = (2,V2,V1);\n";
    return run_job(
        group("em2.dat", "") +
        group("em2b.dat", constraint + sections + "/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n"));
  }

  // The reference's estimates, standard errors and statistics in the
  // report `out` and in x.zvi.
  void expect_reference_statistics(const std::vector<std::string>& out);
  // The values of each group's .zvi record of this name.
  std::vector<std::vector<double>> records(const std::string& name) {
    std::vector<std::vector<double>> out;
    const auto zvi = lines("x.zvi");
    for (std::size_t i = 0; i + 2 < zvi.size(); ++i) {
      std::string z = zvi[i];
      z.erase(z.find_last_not_of(' ') + 1);
      if (z == ">" + name) out.push_back(numbers_of(zvi[i + 2]));
    }
    return out;
  }
};

// The value after `prefix` on the first line that starts with it after
// line `from`.
double value_after(const std::vector<std::string>& out, const std::string& prefix, int from = 0) {
  const int at = find_prefix(out, prefix, from);
  EXPECT_GE(at, 0) << prefix;
  if (at < 0) return NAN;
  const auto v = numbers_of(out[static_cast<std::size_t>(at)].substr(prefix.size()));
  return v.empty() ? NAN : v.front();
}

TEST_F(SeveralGroupCorrected, EachGroupsScoresGiveTheRunsSandwichAndScaledStatistic) {
  for (const bool nonlinear : {false, true}) {
    SCOPED_TRACE(nonlinear ? "nonlinear" : "linear");
    expect_reference_statistics(run_groups("", nonlinear));
  }
}

void SeveralGroupCorrected::expect_reference_statistics(const std::vector<std::string>& out) {
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), -1);
  // Each group's var V1, var E2 and beta.
  const double estimates[2][3] = {{8.25, 0.8151142444, 0.9645902497}, {8.25, 0.5574380918, 0.9645902497}};
  const double se[2][3] = {{3.88908730, 0.49606273, 0.08222895}, {3.88908730, 0.31408078, 0.08222895}};
  const double robust[2][3] = {{2.42212029, 0.21101132, 0.07025218}, {2.42212029, 0.18991436, 0.07025218}};
  const auto e = records("FREE PARAMETER VALUES");
  const auto s = records("PARAMETER STANDARD ERRORS");
  const auto r = records("PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(e.size(), 2u);
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(r.size(), 2u);
  for (int g = 0; g < 2; ++g) {
    ASSERT_EQ(e[g].size(), 3u);
    ASSERT_EQ(s[g].size(), 3u);
    ASSERT_EQ(r[g].size(), 3u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(e[g][k], estimates[g][k], 2e-6 * estimates[g][k]) << g << " " << k;
      EXPECT_NEAR(s[g][k], se[g][k], 2e-6 * se[g][k]) << g << " " << k;
      EXPECT_NEAR(r[g][k], robust[g][k], 2e-6 * robust[g][k]) << g << " " << k;
    }
  }
  const int summary =
      find_line(out, "  GOODNESS OF FIT SUMMARY FOR YUAN-ZAVEZED CORRECTION BASED ON EXPECTED INFO.");
  ASSERT_GE(summary, 0);
  EXPECT_NEAR(value_after(out, "  LIKELIHOOD RATIO CHI-SQUARE ="), 0.11877722, 6e-4);
  EXPECT_NEAR(value_after(out, "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =", summary), 0.14088857, 6e-4);
  const auto statistics = records("MODEL STATISTICS");
  ASSERT_FALSE(statistics.empty());
  ASSERT_GE(statistics.front().size(), 55u);
  EXPECT_NEAR(statistics.front()[54], 0.14088857, 1e-4);
  // The constraint couples the groups: the residual-based statistic is
  // that of the stacked groups, 0.33546955 (each group alone is
  // saturated), with its Yuan-Zavezed form R n^2 / (n^2 + N R), N = 20, n
  // = 19; the adjusted statistic takes tr((U Gamma)^2) with the
  // cross-group blocks, here on 1 df the scaled one.
  const double R = 0.33546955;
  EXPECT_NEAR(value_after(out, "  RESIDUAL-BASED TEST STATISTIC                      =", summary), R, 6e-4);
  ASSERT_GE(statistics.front().size(), 16u);
  EXPECT_NEAR(statistics.front()[14], R, 1e-5);
  EXPECT_NEAR(statistics.front()[15], R * 361.0 / (361.0 + 20.0 * R), 1e-5);
  EXPECT_GE(find_line(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             =       0.141 ON     1 D.F.",
                      summary),
            summary);
  // The independence model, whose pass takes V1 before V2 (the model
  // lists V2 first) with each group's cases in that order: 24.82234240 on
  // 2 df, scaled 23.21318252.
  EXPECT_NEAR(value_after(out, "  INDEPENDENCE MODEL CHI-SQUARE        ="), 24.82234240, 6e-4);
  EXPECT_NEAR(value_after(out, "  SCALED (YUAN-ZAVEZED) INDEPENDENCE MODEL CHI-SQUARE="), 23.21318252, 6e-4);
  ASSERT_GE(statistics.front().size(), 56u);
  EXPECT_NEAR(statistics.front()[0], 24.82234240, 1e-3);
  EXPECT_NEAR(statistics.front()[55], 23.21318252, 1e-3);
}

// The robust Wald tests: the equality of var V1 and var E2 across the
// groups on the robust covariance of the contrasts, 0.82595009 on 2 df;
// dropping parameters, whose robust statistics are all significant (var
// E2 of group 2 alone 8.61544405) where the normal-theory one of var E2
// (2.700) is not: nothing is dropped. The robust Lagrange multiplier test
// of releasing the equality of beta: 0.06119811.
TEST_F(SeveralGroupCorrected, WaldAndLagrangeMultiplierTestsReadTheRobustCovariance) {
  const auto out = run_groups("/LMTEST\n/WTEST\n");
  const int equality = find_line(out, "  WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)");
  ASSERT_GE(equality, 0);
  EXPECT_EQ(find_line(out, "  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED IN THIS WALD TEST", equality),
            equality + 1);
  EXPECT_NEAR(value_after(out, "    2     E2,E2", equality), 0.82595009, 1.5e-3);
  const int dropping = find_line(out, "  WALD TEST (FOR DROPPING PARAMETERS)");
  ASSERT_GE(dropping, 0);
  EXPECT_EQ(find_line(out, "  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED IN THIS WALD TEST", dropping),
            dropping + 1);
  EXPECT_GT(find_line(out, "          NONE OF THE FREE PARAMETERS IS DROPPED IN THIS PROCESS.", dropping),
            dropping);
  const int lm = find_line(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(lm, 0);
  EXPECT_NEAR(value_after(out, "    1    CONSTR:    1", lm), 0.06119811, 1.5e-3);
  EXPECT_EQ(
      find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST OF THIS MODEL IS NOT AVAILABLE"),
      -1);
}

}  // namespace
}  // namespace zav::testing
