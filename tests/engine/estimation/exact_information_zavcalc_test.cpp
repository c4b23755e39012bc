// SE=EXACTOBS (ML with means, complete data) as zavcalc runs it, against a
// plain-python computation beside this file (exact_information_reference.py)
// that fits V_i = F1 + E_i, F1 = g V999 + D1 to hs9.dat by Newton steps on
// central differences of F = log|Sigma| + tr(S Sigma^-1) + (x - mu)'
// Sigma^-1 (x - mu) - log|S| - p (S of divisor N - 1) and takes the
// Hessian H of F by central differences at the minimum. The model is
// linear in its parameters, so H is the exact observed information; the
// standard errors are sqrt(diag((H/2)^-1) / (N - 1)). The script's
// expected-information standard errors (Delta' W Delta) are those of the
// default SE=FISHER: the equal-means model fits badly (chi-square 872.6 on
// 4 df with V1-V3), so the two kinds differ by up to 30 %.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

struct Case {
  int p;
  // g, D1, E1 .. Ep: estimate, exact-information se, expected se.
  std::vector<double> estimate, exact, expected;
};

const Case kCases[] = {
    {2,
     {5.50489865, 0.07684666, 1.60995890, 1.64959683},
     {0.07081462, 0.09863020, 0.18337260, 0.18570637},
     {0.05451651, 0.09862521, 0.16421738, 0.16681935}},
    {3,
     {5.09125285, 0.16833263, 1.17274142, 2.27397011, 9.29089942},
     {0.07062341, 0.11175431, 0.16942000, 0.23924792, 0.85091270},
     {0.05423929, 0.09191939, 0.13276676, 0.20853984, 0.77227736}},
};

class ExactInformation : public Zavcalc {
 protected:
  std::vector<double> record(const std::string& name) { return zvi_record(lines("x.zvi"), name); }

  std::string job(int p, const std::string& option) {
    std::string equations, variances = " D1 = *;";
    for (int i = 1; i <= p; ++i) {
      equations += " V" + std::to_string(i) + " = F1 + E" + std::to_string(i) + ";\n";
      variances += " E" + std::to_string(i) + " = *;";
    }
    return "/TITLE\n equal means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
           " ANALYSIS=MOMENT; METHOD=ML;" +
           option + "\n/EQUATIONS\n" + equations + " F1 = *V999 + D1;\n/VARIANCES\n" + variances +
           "\n/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n";
  }

  // Two groups' records of the run's interface file against the
  // reference's estimates and exact-information standard errors, five
  // values each.
  void expect_groups(const std::vector<std::vector<double>>& value,
                     const std::vector<std::vector<double>>& exact) {
    const auto estimates = zvi_record_values("FREE PARAMETER VALUES");
    const auto se = zvi_record_values("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(estimates.size(), 2u);
    ASSERT_EQ(se.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
      ASSERT_EQ(estimates[g].size(), 5u);
      ASSERT_EQ(se[g].size(), 5u);
      for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(estimates[g][k], value[g][k], 2e-6 * std::max(1.0, value[g][k])) << g << " " << k;
        EXPECT_NEAR(se[g][k], exact[g][k], 1e-5 * exact[g][k]) << g << " " << k;
      }
    }
  }
};

TEST_F(ExactInformation, StandardErrorsAreTheObservedHessiansOfTheScriptAndFisherKeepsTheExpected) {
  write("hs9.dat", slurp("hs9.dat"));
  for (const Case& c : kCases) {
    for (const bool exact : {true, false}) {
      SCOPED_TRACE(std::to_string(c.p) + (exact ? " EXACTOBS" : " FISHER"));
      const auto out = run_job(job(c.p, exact ? " SE=EXACTOBS;" : ""));
      EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
      EXPECT_EQ(find_prefix(out, " *** NOTE *** SE="), -1);
      const auto estimates = record("FREE PARAMETER VALUES");
      const auto se = record("PARAMETER STANDARD ERRORS");
      ASSERT_EQ(estimates.size(), c.estimate.size());
      ASSERT_EQ(se.size(), c.estimate.size());
      // The engine's parameter order is its own: each reference estimate
      // is found by value (they are far apart).
      for (std::size_t k = 0; k < c.estimate.size(); ++k) {
        std::size_t at = 0;
        for (std::size_t e = 1; e < estimates.size(); ++e)
          if (std::abs(estimates[e] - c.estimate[k]) < std::abs(estimates[at] - c.estimate[k])) at = e;
        EXPECT_NEAR(estimates[at], c.estimate[k], 2e-6 * std::max(1.0, c.estimate[k])) << k;
        const double reference = exact ? c.exact[k] : c.expected[k];
        EXPECT_NEAR(se[at], reference, 1e-5 * reference) << k;
      }
    }
  }
}

// GLS and LS (exact_information_reference.py gls, ls). A GLS pass's exact
// information is the ML function's observed form with its own weight S^-1
// in Sigma^-1's place: the script's Hessian of the ML function taken at
// the covariances S and the GLS estimates' means (the expected
// information gives g 0.05424 with three variables, not 0.09665). An LS
// pass keeps its sandwich (the LS function's second derivatives are its
// constant weight); its chi-square takes the exact ML Hessian at the LS
// estimates (7458.449 with the expected one, three variables).
struct MethodCase {
  const char* method;
  int p;
  double chi;
  std::vector<double> estimate, se;  // g, D1, E1 .. Ep
};

TEST_F(ExactInformation, GlsTakesTheObservedFormAtItsOwnWeightAndLsItsSandwich) {
  const MethodCase cases[] = {
      {"GLS",
       2,
       206.186973,
       {5.50489865, 0.40872923, 0.95416851, 0.97766058},
       {0.07081462, 0.07717092, 0.09109094, 0.09178764}},
      {"GLS",
       3,
       2899.573417,
       {4.45068161, 0.48492190, 0.83059083, 0.96305461, 0.72956574},
       {0.09664891, 0.06356756, 0.07877447, 0.05416184, 0.03426148}},
      {"LS",
       2,
       176.347012,
       {5.51190476, 0.40872923, 0.95416851, 0.97766058},
       {0.05451870, 0.08279628, 0.10867878, 0.11006193}},
      {"LS",
       3,
       2139.339910,
       {4.42474160, 0.48104301, 0.88185473, 0.90534680, 0.79807140},
       {0.05060618, 0.06487724, 0.09867220, 0.10033110, 0.09283720}},
  };
  write("hs9.dat", slurp("hs9.dat"));
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.p));
    std::string text = job(c.p, " SE=EXACTOBS;");
    text.replace(text.find("METHOD=ML;"), 10, std::string("METHOD=") + c.method + ";");
    const auto out = run_job(text);
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    const int chi = find_prefix(out, "  CHI-SQUARE =");
    ASSERT_GE(chi, 0);
    EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(chi)])[0], c.chi, 1e-3);
    const auto estimates = record("FREE PARAMETER VALUES");
    const auto se = record("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(estimates.size(), c.estimate.size());
    ASSERT_EQ(se.size(), c.estimate.size());
    // The record's order: E1 .. Ep, D1, g.
    for (std::size_t k = 0; k < c.estimate.size(); ++k) {
      const std::size_t at = k == 0 ? estimates.size() - 1 : k == 1 ? estimates.size() - 2 : k - 2;
      EXPECT_NEAR(estimates[at], c.estimate[k], 2e-6 * std::max(1.0, c.estimate[k])) << k;
      EXPECT_NEAR(se[at], c.se[k], 1e-5 * c.se[k]) << k;
    }
  }
}

// Two groups (exact_information_reference.py halves): the odd- and the
// even-numbered cases of hs9 as groups of V1-V3, g equal across them; the
// exact observed information is the Hessian of T = sum_g (n_g - 1) F_g,
// each group's block OBXACT's at its own weight, standard errors
// sqrt(diag((H_T/2)^-1)). Each group's record: E1 .. E3, D1, g.
// By GLS (the script's gls-halves) each group's block is the ML observed
// form at its own weight S_g^-1; by LS below.
TEST_F(ExactInformation, TwoGroupsTakeTheExactHessianOfTheirPooledFunction) {
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  std::string method = "ML";
  auto group = [&](const std::string& data, int cases, const std::string& head, const std::string& tail) {
    std::string j = job(3, " SE=EXACTOBS;");
    j.replace(j.find("METHOD=ML;"), 10, "METHOD=" + method + ";");
    j.replace(j.find("DATA='hs9.dat'"), 14, "DATA='" + data + "'");
    j.replace(j.find("CASES=301;"), 10, "CASES=" + std::to_string(cases) + ";" + head);
    const std::size_t print = j.find("/PRINT");
    return j.substr(0, print) + tail + (head.empty() ? "/END\n" : j.substr(print));
  };
  const auto out = run_job(group("hs9_odd.dat", 151, " GROUPS=2;", "") +
                           group("hs9_even.dat", 150, "", "/CONSTRAINTS\n (1,F1,V999) = (2,F1,V999);\n"));
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const std::vector<std::vector<double>> value = {
      {1.01111294, 2.50149358, 9.09845839, 0.33405039, 5.09467806},
      {1.34014358, 2.05479002, 9.46903165, 0.01695538, 5.09467806}};
  const std::vector<std::vector<double>> exact = {
      {0.23633813, 0.34207860, 1.12865752, 0.18026347, 0.07051739},
      {0.24138087, 0.28795741, 1.17062351, 0.13952962, 0.07051739}};
  expect_groups(value, exact);
  method = "GLS";
  const auto gls = run_job(group("hs9_odd.dat", 151, " GROUPS=2;", "") +
                           group("hs9_even.dat", 150, "", "/CONSTRAINTS\n (1,F1,V999) = (2,F1,V999);\n"));
  EXPECT_EQ(find_prefix(gls, " *** ESTIMATION BY"), -1);
  expect_groups({{0.77771206, 1.04844022, 0.81239448, 0.57781611, 4.45457141},
                 {0.87324825, 0.86075684, 0.65348833, 0.39496916, 4.45457141}},
                {{0.09926200, 0.06937094, 0.04470717, 0.10129988, 0.09635227},
                 {0.08895043, 0.05822190, 0.03617333, 0.07790937, 0.09635227}});
  // By LS (ls-halves) the sandwich of its expected information, the
  // chi-square from the exact ML Hessian at the LS estimates (7597.467
  // with the expected one).
  method = "LS";
  const auto ls = run_job(group("hs9_odd.dat", 151, " GROUPS=2;", "") +
                          group("hs9_even.dat", 150, "", "/CONSTRAINTS\n (1,F1,V999) = (2,F1,V999);\n"));
  EXPECT_EQ(find_prefix(ls, " *** ESTIMATION BY"), -1);
  const int chi = find_prefix(ls, "  CHI-SQUARE =");
  ASSERT_GE(chi, 0);
  EXPECT_NEAR(numbers_of(ls[static_cast<std::size_t>(chi)])[0], 2143.554536, 1e-3);
  expect_groups({{0.82233858, 0.99564616, 0.85359456, 0.57266510, 4.42474234},
                 {0.94888702, 0.81342841, 0.74514891, 0.39072148, 4.42474234}},
                {{0.13961242, 0.15676338, 0.14265052, 0.10325545, 0.05073878},
                 {0.14099859, 0.12728975, 0.12056328, 0.08078594, 0.05073878}});
}

// Two groups of incomplete data under MISSING=ML (exact_information_reference.py
// missing): V1, V5 and V9 of hs9_miss7.dat, its first 101 cases and its
// other 200 as the groups, the same model with g equal across them. Each
// group's -2 ln L_g is taken per case at its weight n_g - 1, T = sum_g
// (n_g - 1) / n_g (-2 ln L_g); the estimates are T's minimum (the plain
// likelihood's maximum puts g at 5.00793825), the exact observed
// information its Hessian, standard errors sqrt(diag((H_T/2)^-1)); the
// expected information gives g 0.04940, not 0.05564. The model being
// linear, SE=OBSERVED's numerical Hessian of each group's observed-data
// likelihood (its expectation steps on its own patterns) is the same
// matrix. Each group's record: E1, E5, E9, D1, g.
TEST_F(ExactInformation, TwoGroupsOfIncompleteDataTakeTheExactHessianOfTheirWeightedLikelihood) {
  std::istringstream data(slurp("hs9_miss7.dat"));
  std::string first, second;
  int cases = 0;
  for (std::string line; std::getline(data, line);) (++cases <= 101 ? first : second) += line + "\n";
  ASSERT_EQ(cases, 301);
  write("first.dat", first);
  write("second.dat", second);
  std::string option;
  auto group = [&option](const std::string& file, int n, const std::string& head, const std::string& tail) {
    return "/TITLE\n equal means, incomplete\n/SPECIFICATIONS\n DATA='" + file +
           "'; VARIABLES=9; CASES=" + std::to_string(n) + ";" + head +
           "\n ANALYSIS=MOMENT; METHOD=ML; MATRIX=RAW; MISSING=ML; SE=" + option +
           ";\n"
           "/EQUATIONS\n V1 = F1 + E1;\n V5 = F1 + E5;\n V9 = F1 + E9;\n F1 = *V999 + D1;\n"
           "/VARIANCES\n D1 = *; E1 = *; E5 = *; E9 = *;\n" +
           tail + "/TECHNICAL\n CONVERGENCE=0.00000001; ITERATIONS=500;\n/END\n";
  };
  const std::vector<std::vector<double>> value = {
      {1.04319991, 3.05646765, 0.89909385, 0.26307229, 5.00821221},
      {0.85131027, 1.18865996, 0.85479961, 0.36737444, 5.00821221}};
  const std::vector<std::vector<double>> exact = {
      {0.22066406, 0.49502127, 0.17349370, 0.12629885, 0.05564095},
      {0.12224928, 0.15183712, 0.12027014, 0.07840864, 0.05564095}};
  for (const char* se : {"EXACTOBS", "OBSERVED"}) {
    SCOPED_TRACE(se);
    option = se;
    const auto out = run_job(group("first.dat", 101, " GROUPS=2;", "/PRINT\n ZVI;\n") +
                             group("second.dat", 200, "", "/CONSTRAINTS\n (1,F1,V999) = (2,F1,V999);\n"));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    EXPECT_EQ(find_prefix(out, " *** WARNING *** OBSERVED INFORMATION MATRIX"), -1);
    expect_groups(value, exact);
  }
}

// Without means there is no exact-information form to take (the reader's
// note). LS before ML: the LS pass its sandwich and chi-square as LS alone
// (the GLS/LS test's), the ML pass the exact information of kCases.
// ML,ROBUST with SE=EXACTOBS: the sandwich's bread is the exact
// information, its middle the derivative of the gradient in the sample
// moments, U = W - 1/2 X'H^-1 X with W the normal weight at the estimates
// (the script with "robust"). On V8 and V9, whose equal means the data
// bear, tr(U Gamma) = 0.89314319, tr((U Gamma)^2) = 0.92889831 and the
// independence model's trace 0.22023515; on V1-V3 (chi-square 872.6 on 4 df) tr(U Gamma) = -1.305:
// no scaled statistic then (the Hessian of F in the moments as the
// weight, -0.9456, is no positive form there either), the sandwich still.
TEST_F(ExactInformation, RobustStatisticsTakeTheExactInformationAsTheirBread) {
  write("hs9.dat", slurp("hs9.dat"));
  struct Robust {
    const char* name;
    std::string equations, variances;
    double T, trace, trace_squared, independence_trace;  // trace 0: none printed
    int df;
    std::vector<double> se;  // the engine's order: E.., D1, g
  };
  const Robust cases[] = {
      {"V8,V9",
       " V8 = F1 + E8;\n V9 = F1 + E9;\n",
       " E8 = *; E9 = *;",
       6.168653,
       0.89314319,
       0.92889831,
       0.22023515,
       1,
       {0.08565675, 0.07714064, 0.06286922, 0.04956451}},
      {"V1-V3",
       " V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n",
       " E1 = *; E2 = *; E3 = *;",
       872.615008,
       0.0,
       0.0,
       0.0,
       4,
       {0.17252939, 0.30384424, 1.18593925, 0.11081089, 0.07528953}},
  };
  for (const Robust& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = run_job(
        "/TITLE\n equal means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
        " ANALYSIS=MOMENT; METHOD=ML,ROBUST; SE=EXACTOBS;\n/EQUATIONS\n" +
        c.equations + " F1 = *V999 + D1;\n/VARIANCES\n D1 = *;" + c.variances +
        "\n/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY OBSERVED OR EXACT INFORMATION IS NOT AVAILABLE"), 0);
    EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.T, 1e-3);
    if (c.trace > 0.0) {
      EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), c.T * c.df / c.trace, 2e-4);
      EXPECT_NEAR(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"),
                  c.T * c.trace / c.trace_squared, 1e-3);
      const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
      EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 / c.independence_trace,
                  0.5e-3 / c.independence_trace + 1e-3);
    } else {
      EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 0);
      EXPECT_GE(find_prefix(out, " *** WARNING *** CORRECTED CHI-SQUARE COULD NOT BE"), 0);
    }
    const auto se = record("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(se.size(), c.se.size());
    for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], c.se[k], 1e-5 * c.se[k]) << k;
  }
  // The standard errors stay the exact information's.
  const auto se = record("PARAMETER STANDARD ERRORS");
  const std::vector<double>& exact = kCases[1].exact;
  ASSERT_EQ(se.size(), exact.size());
  for (std::size_t k = 0; k < se.size(); ++k) {
    const double v = exact[k + 2 < se.size() ? k + 2 : se.size() - 1 - k];
    EXPECT_NEAR(se[k], v, 1e-5 * v) << k;
  }
}

// ROBUST with SE=EXACTOBS beyond one group's ML fit. Two groups by ML
// (exact_information_reference.py robust-halves): V8 and V9 of the hs9
// halves, g equal across them; the bread the pooled exact Hessian H_T of
// T = sum_g (n_g - 1) F_g, the middle each group's gradient derivative in
// its moments X_g with its Gamma_g, U_gh = [g = h] W_g - 1/2 sqrt(c_g c_h)
// X_g' H_T^-1 X_h over the stacked groups (c_g = n_g - 1), the
// independence trace the sum of the groups'. One group by LS
// (ls-robust): V1-V3 of hs9.dat, the LS pass keeping its own information
// (its function's constant weight) as the sandwich's bread, the traces in
// the normal-theory metric at the LS estimates, the chi-square the exact
// ML Hessian's. The mean- and variance-adjusted statistic prints its
// degrees of freedom tr(U Gamma)^2 / tr((U Gamma)^2) rounded. GLS stays
// refused: its exact information, the ML observed form at S^-1, is not
// the second derivative of the function it minimises.
TEST_F(ExactInformation, SeveralGroupsByMlAndOneByLsTakeTheirRoutesRobustStatistics) {
  write("hs9.dat", slurp("hs9.dat"));
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  auto group = [](const std::string& method, const std::string& data, int cases, const std::string& head,
                  const std::vector<int>& vars, const std::string& tail) {
    std::string equations, variances;
    for (const int v : vars) {
      equations += " V" + std::to_string(v) + " = F1 + E" + std::to_string(v) + ";\n";
      variances += " E" + std::to_string(v) + " = *;";
    }
    return "/TITLE\n equal means\n/SPECIFICATIONS\n DATA='" + data +
           "'; VARIABLES=9; CASES=" + std::to_string(cases) + ";" + head +
           " MATRIX=RAW;\n ANALYSIS=MOMENT; METHOD=" + method + ",ROBUST; SE=EXACTOBS;\n/EQUATIONS\n" +
           equations + " F1 = *V999 + D1;\n/VARIANCES\n D1 = *;" + variances + "\n" + tail +
           "/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n";
  };
  struct Robust {
    const char* name;
    std::string job;
    double T, trace, trace_squared, independence_trace;
    int df, independence_df, adjusted_df;
    // Per group, the engine's order: E.., D1, g.
    std::vector<std::vector<double>> se, robust_se;
  };
  const Robust cases[] = {
      {"ML two groups",
       group("ML", "hs9_odd.dat", 151, " GROUPS=2;", {8, 9}, "/PRINT\n ZVI;\n") +
           group("ML", "hs9_even.dat", 150, "", {8, 9}, "/CONSTRAINTS\n (1,F1,V999) = (2,F1,V999);\n"),
       7.959322,
       2.75243205,
       2.79079494,
       0.42991910,
       3,
       2,
       3,
       {{0.09412045, 0.10189520, 0.08595001, 0.05041141}, {0.10862155, 0.10015598, 0.09862991, 0.05041141}},
       {{0.08747276, 0.11408763, 0.08028723, 0.05014505}, {0.14808767, 0.10197908, 0.09791512, 0.05014505}}},
      {"LS",
       group("LS", "hs9.dat", 301, "", {1, 2, 3}, "/PRINT\n ZVI;\n"),
       2139.339910,
       4.10950408,
       4.57048361,
       1.95618063,
       4,
       3,
       4,
       {{0.09867220, 0.10033110, 0.09283720, 0.06487724, 0.05060618}},
       {{0.09984573, 0.11052485, 0.08119494, 0.06406793, 0.05060618}}},
  };
  for (const Robust& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = run_job(c.job);
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY OBSERVED OR EXACT INFORMATION IS NOT AVAILABLE"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.T, 1e-3);
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), c.T * c.df / c.trace, 2e-4);
    const int adjusted = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(adjusted, 0);
    const auto mva = numbers_of(out[static_cast<std::size_t>(adjusted)]);
    ASSERT_GE(mva.size(), 2u);
    EXPECT_NEAR(mva[0], c.T * c.trace / c.trace_squared, 1e-3);
    EXPECT_EQ(mva[1], c.adjusted_df);
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"),
                T0 * c.independence_df / c.independence_trace,
                0.5e-3 * c.independence_df / c.independence_trace + 1e-3);
    const auto se = zvi_record_values("PARAMETER STANDARD ERRORS");
    const auto robust_se = zvi_record_values("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(se.size(), c.se.size());
    ASSERT_EQ(robust_se.size(), c.se.size());
    for (std::size_t g = 0; g < c.se.size(); ++g) {
      ASSERT_EQ(se[g].size(), c.se[g].size());
      ASSERT_EQ(robust_se[g].size(), c.se[g].size());
      for (std::size_t k = 0; k < c.se[g].size(); ++k) {
        EXPECT_NEAR(se[g][k], c.se[g][k], 1e-5 * c.se[g][k]) << g << " " << k;
        EXPECT_NEAR(robust_se[g][k], c.robust_se[g][k], 1e-5 * c.robust_se[g][k]) << g << " " << k;
      }
    }
  }
  const auto gls = run_job(group("GLS", "hs9.dat", 301, "", {1, 2, 3}, ""), 1);
  EXPECT_GE(find_prefix(gls, " *** ESTIMATION BY OBSERVED OR EXACT INFORMATION IS NOT AVAILABLE"), 0);
}

TEST_F(ExactInformation, WithoutMeansTheReaderFallsBackAndLsBeforeMlKeepsEachPassItsOwn) {
  write("hs9.dat", slurp("hs9.dat"));
  std::string covariances = job(2, " SE=EXACTOBS;");
  covariances.replace(covariances.find(" ANALYSIS=MOMENT;"), 17, "");
  covariances.replace(covariances.find(" F1 = *V999 + D1;\n"), 18, "");
  covariances.replace(covariances.find(" D1 = *;"), 8, " F1 = *;");
  const auto out = run_job(covariances);
  EXPECT_GE(find_prefix(out, " *** NOTE *** SE=EXACTOBS REQUIRES ANALYSIS=MOMENT OR CM."), 0);

  std::string ls = job(2, " SE=EXACTOBS;");
  ls.replace(ls.find("METHOD=ML;"), 10, "METHOD=LS,ML;");
  const auto both = run_job(ls);
  EXPECT_EQ(find_prefix(both, " *** ESTIMATION BY"), -1);
  const int first = find_prefix(both, "  CHI-SQUARE =");
  ASSERT_GE(first, 0);
  EXPECT_NEAR(numbers_of(both[static_cast<std::size_t>(first)])[0], 176.347012, 1e-3);
  const auto se = zvi_record_values("PARAMETER STANDARD ERRORS");
  ASSERT_EQ(se.size(), 2u);
  const std::vector<double> ls_se = {0.10867878, 0.11006193, 0.08279628, 0.05451870};
  // E1, E2, D1, g of the ML pass against kCases[0] (g, D1, E1, E2).
  const std::vector<double> ml_se = {kCases[0].exact[2], kCases[0].exact[3], kCases[0].exact[1],
                                     kCases[0].exact[0]};
  ASSERT_EQ(se[0].size(), 4u);
  ASSERT_EQ(se[1].size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(se[0][k], ls_se[k], 1e-5 * ls_se[k]) << k;
    EXPECT_NEAR(se[1][k], ml_se[k], 1e-5 * ml_se[k]) << k;
  }
}

}  // namespace
}  // namespace zav::testing
