// The distribution-free method (AGLS) seen from zavcalc: a saturated model
// whose estimates and standard errors have a closed form, and the fourth-
// order moments of too few cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "hs9_run.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

class DistributionFree : public Hs9Run {};

// V1 = E1, V2 = E2, V3 = E3 with the E variances and covariances free:
// Sigma = Phi and Delta = I, so the AGLS estimates are S (divisor n - 1), the
// chi-square 0, and the standard errors sqrt(gamma_kk / (n - 1)) with Gamma
// the fourth-order moments about the means (divisor n) less the products
// of the divisor-n covariances.
TEST_F(DistributionFree, SaturatedModelOfThreeVariables) {
  const std::string text =
      "/TITLE\n closed form\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; METHOD=AGLS; "
      "MATRIX=RAW;\n"
      " ANALYSIS=COVARIANCE;\n/EQUATIONS\n V1 = E1;\n V2 = E2;\n V3 = E3;\n/VARIANCES\n E1 TO E3 = *;\n"
      "/COVARIANCES\n E1 TO E3 = *;\n/TECHNICAL\n CONVERGENCE=0.000001;\n"
      "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END\n";
  const auto out = job(text);
  const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(at, 0);
  const int chi = find_prefix(out, "  CHI-SQUARE =", at);
  ASSERT_GE(chi, 0);
  EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(chi)])[0], 0.0, 1e-3);

  std::istringstream data(slurp("hs9.dat"));
  std::vector<std::vector<double>> x;
  for (std::string line; std::getline(data, line);) {
    std::istringstream f(line);
    std::vector<double> v;
    for (double d; f >> d;) v.push_back(d);
    if (v.size() >= 3) x.push_back({v[0], v[1], v[2]});
  }
  const double n = static_cast<double>(x.size());
  ASSERT_EQ(n, 301.0);
  double m[3] = {0, 0, 0};
  for (const auto& c : x)
    for (int i = 0; i < 3; ++i) m[i] += c[i] / n;
  // Parameter order: the packed E variances and covariances (1,1), (2,1),
  // (2,2), (3,1), (3,2), (3,3).
  const int pi[6] = {0, 1, 1, 2, 2, 2}, pj[6] = {0, 0, 1, 0, 1, 2};
  std::vector<double> est, se;
  for (int p = 0; p < 6; ++p) {
    double s = 0.0, q = 0.0;
    for (const auto& c : x) {
      const double d = (c[pi[p]] - m[pi[p]]) * (c[pj[p]] - m[pj[p]]);
      s += d;
      q += d * d;
    }
    est.push_back(s / (n - 1.0));
    const double cov = s / n;
    se.push_back(std::sqrt((q / n - cov * cov) / (n - 1.0)));
  }
  const std::vector<double> values = last_listing(lines("case.tec"));  // the AGLS block comes last
  ASSERT_GE(values.size(), 12u);
  for (int p = 0; p < 6; ++p) {
    EXPECT_NEAR(values[static_cast<std::size_t>(p)], est[static_cast<std::size_t>(p)], 1e-6) << p;
    EXPECT_NEAR(values[static_cast<std::size_t>(6 + p)], se[static_cast<std::size_t>(p)], 1e-6) << p;
  }
}

// Means through an independent factor's mean (its moment with V999), V1-V3
// of hs9: V1 = 0V999 + F1 + E1, V2 = l2 F1 + E2, V3 = l3 F1 + E3, F1's
// moment about zero and its mean free; "tied" gives V2 and V3 one free
// intercept. agls_factor_mean_reference.py (plain python, its own
// Gauss-Newton fit of e'Gamma^-1 e over the central covariances and the
// means, with the central moments' derivatives) gives T and the estimates
// with their standard errors, here in the listing's order: F1's mean, F1's
// moment, the E variances, then each equation's coefficients. When tied
// the function has two minima (23.957 and 36.560, the script's starts);
// from the LS estimates the AGLS pass reaches the one the script reaches
// from its start a = 5 ("tied 5"). With the raw columns of the factor's
// mean the fit stopped at 907.450 and 1353.844. The fit indices are the
// covariances' alone: the script's T_c = (N - 1) e_c' Gamma_cc^-1 e_c at
// the estimates (51.660296, 36.559466) against the independence model's
// 68.441047 on 3 df (NFI, NNFI, CFI, IFI, RMSEA in their closed forms on
// the model's df), read from the technical data file's statistics
// (5 digits).
TEST_F(DistributionFree, MeansThroughAnIndependentFactor) {
  const struct {
    const char* name;
    const char* v2;
    const char* v3;
    const char* constraint;
    const char* chi;
    std::vector<double> estimates, errors;
    std::vector<double> indices;  // NFI, NNFI, CFI, IFI, RMSEA
  } cases[] = {
      {"fixed",
       " V2 = *F1 + E2;",
       " V3 = *F1 + E3;",
       "",
       "  CHI-SQUARE =       51.870 BASED ON       2",
       {5.004473, 25.332270, 0.678322, 0.844199, 0.945127, 1.209847, 0.442135},
       {0.066605, 0.678524, 0.094977, 0.116432, 0.066447, 0.017204, 0.011477},
       {0.245185, -0.138283, 0.241145, 0.252566, 0.287693}},
      {"tied",
       " V2 = *V999 + *F1 + E2;",
       " V3 = *V999 + *F1 + E3;",
       "/CONSTRAINTS\n (V2,V999)=(V3,V999);\n",
       "  CHI-SQUARE =       36.560 BASED ON       1",
       {4.930480, 23.794787, 1.612551, 0.995404, 1.451663, 5.884242, 0.022549, 5.884242, -0.743569},
       {0.067284, 0.676184, 0.172435, 0.104113, 0.116424, 0.473195, 0.097443, 0.473195, 0.098191},
       {0.465825, -0.630145, 0.456618, 0.472733, 0.344284}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text =
        std::string(
            "/TITLE\n factor mean\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; "
            "METHOD=AGLS; MATRIX=RAW;\n ANALYSIS=MOMENT;\n/EQUATIONS\n V1 = 0V999 + F1 + E1;\n") +
        c.v2 + "\n" + c.v3 + "\n/VARIANCES\n F1 = *; E1 TO E3 = *;\n/COVARIANCES\n F1,V999 = *;\n" +
        c.constraint +
        "/TECHNICAL\n CONVERGENCE=0.000001;\n/OUTPUT\n PARAMETERS; SE; LISTING; "
        "DATA='case.tec';\n/END\n";
    const auto out = job(text);
    const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
    ASSERT_GE(at, 0);
    EXPECT_GT(find_prefix(out, c.chi, at), at);
    const auto tec = lines("case.tec");
    expect_listing(last_listing(tec), c.estimates, c.errors, 2e-6, 2e-6);
    // The AGLS block's statistics: NULCHI, CHI, GFI, AGFI, IFI, MFI, NFI,
    // NNFI, CFI, RMR on its fourth line, SRMR, RMSEA on the fifth.
    int block = -1;
    for (int i = 0; i < static_cast<int>(tec.size()); ++i)
      if (tec[static_cast<std::size_t>(i)].rfind("ANALYSIS USING METHOD = AGLS", 0) == 0) block = i;
    ASSERT_GE(block, 0);
    ASSERT_LT(block + 5, static_cast<int>(tec.size()));
    std::vector<double> v = numbers_of(tec[static_cast<std::size_t>(block) + 4]);
    for (double x : numbers_of(tec[static_cast<std::size_t>(block) + 5])) v.push_back(x);
    ASSERT_GE(v.size(), 12u);
    const double printed[] = {v[6], v[7], v[8], v[4], v[11]};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(printed[k], c.indices[k], 2e-5) << k;
  }
}

// Forty cases, 45 moments: the fourth-order moments are singular. With
// LI=NO the pass is not refused for its sample size; after the ML report
// the AGLS pass stops at its weight matrix and the job ends.
TEST_F(DistributionFree, SingularWeightOfFortyCases) {
  std::istringstream data(slurp("hs9.dat"));
  std::string cases, line;
  for (int i = 0; i < 40 && std::getline(data, line); ++i) cases += line + "\n";
  write("h40.dat", cases);
  std::string text = edit(slurp("hs9_cfa.zav"), "'hs9.dat'", "'h40.dat'");
  text = edit(text, "CASES=301; METHOD=ML;", "CASES=40; METHOD=ML,AGLS;");
  text = edit(text, "CONVERGENCE=0.000001;", "CONVERGENCE=0.000001; LI=NO;");
  write("m.zav", text);
  const Result r = run({"IN=m.zav", "OUT=m.out"});
  EXPECT_EQ(r.status, 1);  // the AGLS pass stopped on its error
  const auto out = lines("m.out");
  EXPECT_LT(find_prefix(out, "               *     ARBITRARY DISTRIBUTION THEORY ESTIMATION ABORTED."), 0);
  const int ml = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML");
  const int at = find_line(out, " *** ERROR *** AGLS WEIGHT MATRIX IS SINGULAR.");
  ASSERT_GE(ml, 0);
  ASSERT_GT(at, ml);
  EXPECT_EQ(out[static_cast<std::size_t>(at) - 1], "");
  EXPECT_LT(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS"), 0);
  EXPECT_NE(r.out.find(" ... ZAV is done ..."), std::string::npos);
}

// AGLS on the odd half of hs9 (151 cases), its covariances alone and with
// a free intercept of each variable (ANALYSIS=MOMENT). The independence
// model's means are free too, so both take the covariances' value: the
// variances best under Gamma^-1 of the covariances, on 9 x 8 / 2 = 36 df.
// agls_groups_reference.py's `independence` (plain python) gives 311.923475
// for hs9_odd.dat, from (s, Gamma) of the covariances alone and from the
// 54 moments with the third-order cross block alike. The chi-square and
// the indices of the covariances are those of the covariances alone too,
// NFI = 1 - T/T0.
TEST_F(DistributionFree, IndependenceModelOfAGroupWithFreeMeans) {
  std::vector<std::vector<double>> printed;
  for (const bool means : {false, true}) {
    SCOPED_TRACE(means ? "means" : "covariances");
    write("hs9_odd.dat", slurp("hs9_odd.dat"));
    std::string text = edit(slurp("hs9_cfa.zav"), "'hs9.dat'", "'hs9_odd.dat'");
    text = edit(text, "CASES=301; METHOD=ML;", "CASES=151; METHOD=AGLS;");
    if (means) {
      text = edit(text, "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT;");
      for (int i = 1; i <= 9; ++i)
        text = edit(text, " V" + std::to_string(i) + " = *F", " V" + std::to_string(i) + " = *V999 + *F");
    }
    const auto out = job(text);
    const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
    ASSERT_GE(at, 0);
    const int ind = find_prefix(out, "  INDEPENDENCE MODEL CHI-SQUARE", at);
    ASSERT_GE(ind, 0);
    const std::vector<double> v = numbers_of(out[static_cast<std::size_t>(ind)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], 311.923475, 6e-4);
    EXPECT_EQ(v[1], 36.0);
    std::vector<double> fit;
    for (const char* head : {"  CHI-SQUARE =", "  ZAVEZED-BONETT     NORMED FIT INDEX",
                             "  ZAVEZED-BONETT NON-NORMED FIT INDEX", "  COMPARATIVE FIT INDEX (CFI)"}) {
      const int k = find_prefix(out, head, at);
      ASSERT_GE(k, 0) << head;
      fit.push_back(numbers_of(out[static_cast<std::size_t>(k)]).at(0));
    }
    EXPECT_NEAR(fit[1], 1.0 - fit[0] / 311.923475, 6e-4);
    printed.push_back(fit);
  }
  ASSERT_EQ(printed.size(), 2u);
  for (std::size_t k = 0; k < printed[0].size(); ++k) EXPECT_NEAR(printed[1][k], printed[0][k], 1e-9) << k;
}

}  // namespace
}  // namespace zav::testing
