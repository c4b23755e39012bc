// The criteria based on the log likelihood of an ML mean structure whose
// means are not fitted exactly, as zavcalc prints them for hs9.dat
// (ANALYSIS=MOMENT), against closed forms in the sample moments (x the
// means, S the covariances with divisor n = N - 1):
//   -2 ln L = N p ln(2 pi) + n (ln|Sigma| + tr((S + d d') Sigma^-1)),
// d = x - mu, p the measured variables (the constant V999 is none);
// AIC = -2 ln L + 2t, BIC = -2 ln L + t ln N.
//   (a) V1 = 4 V999 + E1: Sigma = s + d^2 at the minimum, d = x1 - 4, so
//       -2 ln L = N ln(2 pi) + n (ln(s + d^2) + 1), t = 1.
//   (b) V1 = F1 + E1, V2 = F1 + E2, F1 = *V999 + D1: mu = g 1 with
//       g = 1'S^-1 x / 1'S^-1 1 and Sigma = S + d d', so tr(...) = 2 and
//       ln|Sigma| = ln|S| + ln(1 + d'S^-1 d): -2 ln L = 2N ln(2 pi) +
//       n (ln|S| + ln(1 + d'S^-1 d) + 2), t = 4.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"

namespace zav::testing {
namespace {

// N, the means and the covariances of V1 and V2 of hs9.dat.
struct TwoVariables {
  double N = 0, x1 = 0, x2 = 0, s11 = 0, s22 = 0, s12 = 0;
};

TwoVariables first_two() {
  std::vector<double> v1, v2;
  std::ifstream in(reference_file("hs9.dat"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    double a = 0, b = 0;
    if (fields >> a >> b) {
      v1.push_back(a);
      v2.push_back(b);
    }
  }
  TwoVariables t;
  t.N = static_cast<double>(v1.size());
  for (std::size_t k = 0; k < v1.size(); ++k) {
    t.x1 += v1[k] / t.N;
    t.x2 += v2[k] / t.N;
  }
  for (std::size_t k = 0; k < v1.size(); ++k) {
    t.s11 += (v1[k] - t.x1) * (v1[k] - t.x1) / (t.N - 1);
    t.s22 += (v2[k] - t.x2) * (v2[k] - t.x2) / (t.N - 1);
    t.s12 += (v1[k] - t.x1) * (v2[k] - t.x2) / (t.N - 1);
  }
  return t;
}

TEST_F(Zavcalc, MeanStructureCriteriaWithMeanResiduals) {
  const TwoVariables m = first_two();
  ASSERT_EQ(m.N, 301.0);
  const double n = m.N - 1, ln2pi = std::log(2.0 * M_PI);

  const double d = m.x1 - 4.0;
  const double restricted = m.N * ln2pi + n * (std::log(m.s11 + d * d) + 1.0);

  const double det = m.s11 * m.s22 - m.s12 * m.s12;
  const double i11 = m.s22 / det, i22 = m.s11 / det, i12 = -m.s12 / det;
  const double g = ((i11 + i12) * m.x1 + (i12 + i22) * m.x2) / (i11 + i22 + 2.0 * i12);
  const double d1 = m.x1 - g, d2 = m.x2 - g;
  const double q = i11 * d1 * d1 + 2.0 * i12 * d1 * d2 + i22 * d2 * d2;
  const double equal = 2.0 * m.N * ln2pi + n * (std::log(det) + std::log(1.0 + q) + 2.0);

  struct Case {
    const char* label;
    const char* model;
    double minus2lnl;
    int t;
  };
  const Case cases[] = {
      {"fixed intercept", "/EQUATIONS\n V1 = 4V999 + E1;\n/VARIANCES\n E1 = *;\n", restricted, 1},
      {"equal means",
       "/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n F1 = *V999 + D1;\n/VARIANCES\n D1 = *; E1 TO E2 = *;\n",
       equal, 4},
  };
  write("hs9.dat", slurp("hs9.dat"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write("m.zav", std::string("/TITLE\n criteria\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301;"
                               " MATRIX=RAW;\n ANALYSIS=MOMENT; METHOD=ML;\n") +
                       c.model + "/TECHNICAL\n CONVERGENCE=0.000001;\n/END\n");
    ASSERT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
    const auto out = lines("m.out");
    // Printed with three decimals.
    EXPECT_NEAR(
        value_after(out, "  AKAIKE INFORMATION CRITERION (AIC) BASED ON LOG LIKELIHOOD").value_or(NAN),
        c.minus2lnl + 2.0 * c.t, 2e-3);
    EXPECT_NEAR(
        value_after(out, "  BAYESIAN INFORMATION CRITERION (BIC) BASED ON LOG LIKELIHOOD").value_or(NAN),
        c.minus2lnl + c.t * std::log(m.N), 2e-3);
  }
}

}  // namespace
}  // namespace zav::testing
