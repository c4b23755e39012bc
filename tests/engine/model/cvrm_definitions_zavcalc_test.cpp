// zavcalc on coefficient-of-variation analyses of the D10 moments: the
// sets of binary variables (none, from the labels, from the OR keyword),
// and the N letter's generated /DEFINE section and its estimation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;

// D10's covariances with divisor N and its means as matrix input (the
// same job as the CV1 analysis of D10 elsewhere).
std::string d10_job(const std::string& model, const std::string& specs = "", const std::string& extra = "") {
  return "/TITLE\n d10 cv\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=COVARIANCE; ANALYSIS=CV;" + specs +
         "\n" + extra + "/MODEL\n " + model +
         "\n/MATRIX\n 2.25\n 2.05 2.01\n 2.15 1.95 2.25\n/MEANS\n 4.5 5.3 3.5\n/END\n";
}

using CvDefinitions = zav::testing::Zavcalc;

const std::string kSetsHeading =
    " SET(S) OF BINARY VARIABLES ARE EACH DERIVED FROM ONE CATEGORICAL VARIABLE:";

// Without binary items the run lists no set, and nothing says that the
// listing is missing.
TEST_F(CvDefinitions, NoSetsNoNote) {
  // The estimation of these moments stops (no valid step): exit status 1.
  const std::vector<std::string> out = run_job(d10_job("CV1 V1 TO V3;"), 1);
  ASSERT_GE(find_line(out, " CONSTRAINTS GENERATED"), 0);
  EXPECT_EQ(find_line(out, kSetsHeading), -1);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE LISTING OF BINARY VARIABLES"), -1);
}

// Items named by their stem and B with the item number form one set; the
// OR keyword links V1 and V3 instead, whatever their names. The members
// are shown with the labels of the matrix print (centred in 8 places).
TEST_F(CvDefinitions, SetsFromLabelsAndFromOr) {
  struct Case {
    std::string specs, extra, set;
  };
  const Case cases[] = {
      {"", "/LABELS\n V1=A1B1; V2=A1B2; V3=A1B3;\n", "   1.   A1B1     A1B2     A1B3  "},
      {" OR=V1,V3;", "", "   1.    V1       V3   "},
  };
  for (const Case& c : cases) {
    // The estimation of these moments stops (no valid step): exit status 1.
    const std::vector<std::string> out = run_job(d10_job("CV1 V1 TO V3;", c.specs, c.extra), 1);
    const int h = find_line(out, kSetsHeading);
    ASSERT_GE(h, 2) << c.set;
    EXPECT_EQ(out[h - 1], "");
    EXPECT_EQ(out[h - 2], "");
    EXPECT_EQ(out[h + 1], "");
    EXPECT_EQ(out[h + 2], c.set);
    EXPECT_EQ(find_line(out, kSetsHeading, h + 1), -1);
  }
}

// CV1N: the loadings, covariances and variances of the three factors get
// names, listed as they are filled, and the constraints use the names. The
// job is then estimated under those constraints by the constraint
// optimizer.
//
// Reference (python3 with numpy/scipy offline): C = s_ij / (m_i m_j) of the
// D10 moments, Sigma = L Phi L with L = diag(l1, l2, l3) (Vk = lk Fk), the
// constraints lk (1 + phi_kk) = 1, phi_11 = phi_12 = phi_13 and
// phi_22 = phi_23, so that Sigma_ij = phi_mm / ((1 + phi_ii)(1 + phi_jj)),
// m = min(i, j), in the three variances; ML F = ln|Sigma| + tr(C Sigma^-1)
// - ln|C| - 3 minimised by Nelder-Mead (restarted to a simplex below
// 1e-14), and again over all nine parameters under the six equalities by
// SLSQP (chi-square 16.40803 both): phi = (0.1444928, 0.1589122,
// 0.2258130), l = (0.8737495, 0.8628782, 0.8157851), chi-square 9 F =
// 16.408031 on 6 - 3 = 3 degrees of freedom.
TEST_F(CvDefinitions, TheNLetterGeneratesTheDefineSectionAndIsEstimated) {
  const std::vector<std::string> out =
      run_job(d10_job("CV1N V1 TO V3;", "", "/PRINT\n DIGITS=7;\n/TECHNICAL\n CONVERGENCE=0.000001;\n"));
  const int d = find_line(out, " DEFINE SECTION GENERATED");
  ASSERT_GE(d, 1);
  EXPECT_EQ(out[d - 1], "");
  const std::vector<std::string> defs = {
      " LOADV1  =(V1  ,F1  );", " LOADV2  =(V2  ,F2  );", " LOADV3  =(V3  ,F3  );",
      " COVF12  =(F1  ,F2  );", " COVF13  =(F1  ,F3  );", " COVF23  =(F2  ,F3  );",
      "  VARF1  =(F1  ,F1  );", "  VARF2  =(F2  ,F2  );", "  VARF3  =(F3  ,F3  );"};
  for (std::size_t i = 0; i < defs.size(); ++i) EXPECT_EQ(out[d + 1 + i], defs[i]);
  const int k = find_line(out, " CONSTRAINTS GENERATED", d);
  ASSERT_GE(k, 0);
  const std::vector<std::string> cons = {"LOADV1*(1+VARF1)-1=0;",
                                         "LOADV2*(1+VARF2)-1=0;",
                                         "LOADV3*(1+VARF3)-1=0;",
                                         "VARF1-COVF12=0;",
                                         "VARF1-COVF13=0;",
                                         "VARF2-COVF23=0;",
                                         "VARF1>0;",
                                         "VARF2>0;",
                                         "VARF3>0;"};
  for (std::size_t i = 0; i < cons.size(); ++i)
    EXPECT_EQ(out[k + 1 + i].substr(0, 1 + cons[i].size()), " " + cons[i]);

  const zav::testing::PrintedMap p = zav::testing::read_parameters(out);
  const double phi[3] = {0.1444928, 0.1589122, 0.2258130};
  const double load[3] = {0.8737495, 0.8628782, 0.8157851};
  for (int i = 0; i < 3; ++i) {
    const std::string v = "V" + std::to_string(i + 1), f = "F" + std::to_string(i + 1);
    ASSERT_EQ(p.count("path:" + v + "," + f), 1u) << v;
    ASSERT_EQ(p.count("variance:" + f), 1u) << f;
    const double l = p.at("path:" + v + "," + f).estimate, var = p.at("variance:" + f).estimate;
    EXPECT_NEAR(l, load[i], 1e-5) << v;
    EXPECT_NEAR(var, phi[i], 1e-5) << f;
    // The generated nonlinear constraint, to the rounding of 7 decimals.
    EXPECT_LT(std::fabs(l * (1.0 + var) - 1.0), 1e-6) << v;
  }
  ASSERT_EQ(p.count("covariance:F1,F2"), 1u);
  ASSERT_EQ(p.count("covariance:F1,F3"), 1u);
  ASSERT_EQ(p.count("covariance:F2,F3"), 1u);
  EXPECT_NEAR(p.at("covariance:F1,F2").estimate, phi[0], 1e-5);
  EXPECT_NEAR(p.at("covariance:F1,F3").estimate, phi[0], 1e-5);
  EXPECT_NEAR(p.at("covariance:F2,F3").estimate, phi[1], 1e-5);
  const std::vector<double> chi = zav::testing::numbers_of(zav::testing::line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 16.408031, 1e-4 * 16.408031);
  EXPECT_EQ(chi[1], 3.0);
}

}  // namespace
