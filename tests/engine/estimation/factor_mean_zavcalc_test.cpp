// Mean structures whose means come through an independent factor's mean
// (its moment with the constant V999) estimated by the normal-theory
// methods whose functions are those of the central moments, LS and GLS,
// and the robust statistics of ML, taken in the central moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hs9_run.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

class FactorMean : public Hs9Run {};

// V1-V3 of `data`: V1 = 0V999 + F1 + E1, V2 = l2 F1 + E2, V3 = l3 F1 + E3,
// F1's moment about zero and its mean free, by `method`; `first` the
// first group's settings, with the listing in case.tec.
std::string factor_mean_group(const std::string& data, int cases, const std::string& method,
                              const std::string& first) {
  return "/TITLE\n factor mean\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=9; CASES=" + std::to_string(cases) + "; METHOD=" + method +
         "; MATRIX=RAW;\n ANALYSIS=MOMENT;" + first +
         "\n/EQUATIONS\n V1 = 0V999 + F1 + E1;\n V2 = *F1 + E2;\n"
         " V3 = *F1 + E3;\n/VARIANCES\n F1 = *; E1 TO E3 = *;\n/COVARIANCES\n F1,V999 = *;\n" +
         (first.empty() ? ""
                        : "/TECHNICAL\n CONVERGENCE=0.0000001;\n/OUTPUT\n PARAMETERS; SE; LISTING; "
                          "DATA='case.tec';\n") +
         "/END\n";
}

// The model of hs9.dat as one group.
std::string factor_mean_job(const std::string& method) {
  return factor_mean_group("hs9.dat", 301, method, " ");
}

// The model of factor_mean_job. normal_factor_mean_reference.py
// (plain python, its own Gauss-Newton fit of the central moments' function
// with their derivatives by differences) gives T and the estimates with
// their standard errors, here in the listing's order: F1's mean, F1's
// moment, the E variances, then V2's and V3's loadings. The same script
// fits F1 = k V999 + D1 to the same T. With the central form's means taken
// from T's column of the constant alone the fits stopped at the iteration
// limit (LS 152.655, GLS 242.186).
TEST_F(FactorMean, LsAndGlsReachTheMinimumOfTheCentralFunction) {
  const struct {
    const char* method;
    const char* chi;
    std::vector<double> estimates, errors;
  } cases[] = {
      {"LS",
       "  CHI-SQUARE =       37.699 BASED ON       2",
       {4.926173, 24.767730, 0.862348, 0.625243, 1.169408, 1.233135, 0.468157},
       {0.067378, 0.672022, 0.095283, 0.103456, 0.102462, 0.016294, 0.013613}},
      {"GLS",
       "  CHI-SQUARE =       38.280 BASED ON       2",
       {4.941346, 24.728689, 0.796188, 0.836355, 0.816153, 1.232377, 0.460488},
       {0.067390, 0.672620, 0.091242, 0.112755, 0.080212, 0.018278, 0.011842}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = job(factor_mean_job(c.method));
    const int at = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    EXPECT_GT(find_prefix(out, c.chi, at), at);
    EXPECT_LT(find_prefix(out, " ** NOTE: DO NOT TRUST THIS OUTPUT."), 0);
    expect_listing(last_listing(lines("case.tec")), c.estimates, c.errors, 2e-6, 2e-6);
  }
}

// ML,ROBUST of the same model, of hs9 and of its halves as two groups
// (each with its own parameters), and GLS,ROBUST of hs9:
// robust_factor_mean_reference.py (plain python, its own Fisher scoring
// fit of the ML function of the central moments, or Gauss-Newton fit of
// the GLS one ("gls"); W, Gamma and Delta over the central covariances,
// then the means, the model's Sigma in Gamma's means block, S after GLS;
// the halves' statistics the sums of theirs) gives the scaled, adjusted and residual-based
// statistics and the robust standard errors of the last group (the
// listing's third line of values, in its order). With DERIV's columns of
// the factor's mean the corrected chi-square could not be formed and the
// robust errors were wrong (F1's moment 5.075 for .681).
TEST_F(FactorMean, RobustStatisticsTakeTheCentralMomentsDerivatives) {
  const struct {
    const char* name;
    std::string text;
    std::vector<const char*> printed;
    std::vector<double> robust;
  } cases[] = {
      {"one group",
       factor_mean_job("ML,ROBUST"),
       {"  SATORRA-ZAVEZED SCALED CHI-SQUARE =     38.7771 ON       2",
        "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             =      33.473 ON     2",
        "  RESIDUAL-BASED TEST STATISTIC                      =    52.495"},
       {0.068000, 0.681475, 0.103173, 0.118021, 0.069007, 0.017651, 0.013286}},
      {"GLS",
       factor_mean_job("GLS,ROBUST"),
       {"  SATORRA-ZAVEZED SCALED CHI-SQUARE =     39.0811 ON       2",
        "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             =      36.815 ON     2",
        "  RESIDUAL-BASED TEST STATISTIC                      =    51.973"},
       {0.067289, 0.676503, 0.096766, 0.117302, 0.069158, 0.018350, 0.012039}},
      {"halves",
       factor_mean_group("hs9_odd.dat", 151, "ML,ROBUST", " GROUPS=2;") +
           factor_mean_group("hs9_even.dat", 150, "ML,ROBUST", ""),
       {"  SATORRA-ZAVEZED SCALED CHI-SQUARE =     38.9473 ON       4",
        "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             =      33.410 ON     3",
        "  RESIDUAL-BASED TEST STATISTIC                      =    52.921"},
       {0.096015, 0.961552, 0.150799, 0.159492, 0.095738, 0.025179, 0.018133}},
  };
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = job(c.text);
    const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST");
    ASSERT_GE(at, 0);
    for (const char* line : c.printed) EXPECT_GT(find_prefix(out, line, at), at) << line;
    const std::vector<double> values = last_listing(lines("case.tec"));
    const std::size_t q = c.robust.size();
    ASSERT_GE(values.size(), 3 * q);
    for (std::size_t p = 0; p < q; ++p) EXPECT_NEAR(values[2 * q + p], c.robust[p], 2e-6) << p;
  }
}

}  // namespace
}  // namespace zav::testing
