// zavcalc with V products of /INTERACTION: the product of two input
// variables is formed case by case from their centred values, enters the
// matrix to be analysed and is estimated as any other variable. Expected
// values are computed by hand (exact fractions) from the D10 cases: the
// product (V2 - 5.3)(V3 - 3.5), its covariances with divisor n - 1, and the
// least-squares regression of V1 on V2, V3 and the product.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../model/d10_cases.h"
#include "../reference/report_numbers.h"
#include "report_job.h"

namespace zav::testing {
namespace {

std::string product_job(const std::string& product) {
  return "/TITLE\n d10 product\n/SPECIFICATIONS\n DATA='d10.dat'; VARIABLES=3; CASES=10; MATRIX=RAW;"
         " METHOD=ML;\n/INTERACTION\n " +
         product +
         "\n/EQUATIONS\n V1 = *V2 + *V3 + *V4 + E1;\n/VARIANCES\n V2 TO V4 = *; E1 = *;\n"
         "/COVARIANCES\n V2 TO V4 = *;\n/END\n";
}

class InteractionZavcalc : public ReportJob {
 protected:
  void SetUp() override {
    ReportJob::SetUp();
    write("d10.dat", kD10Cases);
  }
};

// The numbers of an equation or a variance line as printed: "*" ends a
// number, and a sign may stand apart from it (".622*V2 - .049*V4").
std::vector<double> printed_numbers(std::string line) {
  for (char& c : line)
    if (c == '*') c = ' ';
  std::istringstream in(line);
  std::vector<double> out;
  double sign = 1.0;
  for (std::string w; in >> w;) {
    if (w == "+" || w == "-") {
      sign = w == "-" ? -1.0 : 1.0;
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0') out.push_back(sign * v);
    sign = 1.0;
  }
  return out;
}

// The V4 row of the matrix to be analysed.
std::vector<double> product_row(const std::vector<std::string>& out) {
  const int at = find_prefix(out, "  COVARIANCE  MATRIX TO BE ANALYZED:");
  EXPECT_GE(at, 0);
  if (at < 0) return {};
  const int row = find_prefix(out, "      V4 ", at);
  EXPECT_GT(row, at);
  if (row < 0) return {};
  return numbers_of(out[static_cast<std::size_t>(row)].substr(9));
}

TEST_F(InteractionZavcalc, ProductOfCentredInputVariables) {
  struct Case {
    const char* product;
    std::vector<double> row;  // V1, V2, V3, V4
  } cases[] = {
      {"V4=V2&V3;", {-11.0 / 45, 4.0 / 45, -2.0 / 9, 64.0 / 15}},
      {"V4=2*V2&.5*V3;", {-11.0 / 45, 4.0 / 45, -2.0 / 9, 64.0 / 15}},
      // 6 times the product: covariances 6 times, the variance 36 times.
      {"V4=2*V2&3*V3;", {-66.0 / 45, 24.0 / 45, -12.0 / 9, 153.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    const std::vector<std::string> out = job(product_job(c.product));
    const std::vector<double> row = product_row(out);
    ASSERT_EQ(row.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(row[k], c.row[k], 0.0006) << k;
    // The data copy is a scratch file of the run's private folder.
    for (const std::string& f : files()) EXPECT_EQ(f.find("JUNK"), std::string::npos) << f;
  }
}

// V1 on V2, V3 and the centred product: the normal equations of the
// covariances above give 51/82, 169/410, -2/41, and the residual variance
// 32/369.
TEST_F(InteractionZavcalc, RegressionOnTheProduct) {
  const std::vector<std::string> out = job(product_job("V4=V2&V3;"));
  const std::string equation = line_with(out, "    V1   =V1  =");
  ASSERT_FALSE(equation.empty());
  const std::vector<double> b = printed_numbers(equation.substr(15));
  ASSERT_GE(b.size(), 3u) << equation;
  EXPECT_NEAR(b[0], 51.0 / 82, 0.0006);
  EXPECT_NEAR(b[1], 169.0 / 410, 0.0006);
  EXPECT_NEAR(b[2], -2.0 / 41, 0.0006);
  const std::string e1 = line_with(out, " E1  -   V1");
  ASSERT_FALSE(e1.empty());
  const std::vector<double> v = printed_numbers(e1.substr(11));
  ASSERT_FALSE(v.empty()) << e1;
  EXPECT_NEAR(v[0], 32.0 / 369, 0.0006);
}

// D10 as group 1 and, as group 2, D10 with V3 doubled: each group's
// product is formed from its own cases and centred on its own means, so
// group 2's is twice group 1's. By hand from the exact fractions above: the
// V4 row of group 2 is -22/45, 8/45, -8/9 and 256/15; the regression
// keeps 51/82 on V2 and halves the V3 and V4 coefficients (169/820,
// -1/41) with the residual variance 32/369 of group 1. The two groups'
// correlation matrices are equal, with determinant 424/81405 (exact
// elimination), so the ML independence model gives 2 x 9 x ln(81405/424)
// on 2 x 6 df. E1's variance equal in both groups adds a degree of
// freedom and no misfit.
TEST_F(InteractionZavcalc, ProductsOfTwoGroups) {
  write("d10b.dat", "2 3 2\n4 5 6\n3 4 4\n5 6 8\n6 7 12\n4 5 6\n7 8 10\n5 5 8\n3 4 4\n6 6 10\n");
  std::string second = product_job("V4=V2&V3;");
  second.replace(second.find("d10.dat"), 7, "d10b.dat");
  std::string first = product_job("V4=V2&V3;");
  first.replace(first.find(" DATA="), 6, " GROUPS=2; DATA=");
  for (const char* constraints : {"", "/CONSTRAINTS\n (1,E1,E1) = (2,E1,E1);\n"}) {
    SCOPED_TRACE(constraints);
    std::string text = first + second;
    text.insert(text.rfind("/END"), constraints);
    const std::vector<std::string> out = job(text);
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    const int matrix = find_prefix(out, "  COVARIANCE  MATRIX TO BE ANALYZED:");
    ASSERT_GE(matrix, 0);
    const std::vector<std::string> rest(out.begin() + matrix + 1, out.end());
    const std::vector<double> row = product_row(rest);
    const double expected[] = {-22.0 / 45, 8.0 / 45, -8.0 / 9, 256.0 / 15};
    ASSERT_EQ(row.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(row[k], expected[k], 0.0006) << k;
    const std::string heading = "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS";
    const int one = find_line(out, heading), two = find_line(out, heading, one + 1);
    ASSERT_GE(one, 0);
    ASSERT_GT(two, one);
    const double slopes[2][3] = {{51.0 / 82, 169.0 / 410, -2.0 / 41}, {51.0 / 82, 169.0 / 820, -1.0 / 41}};
    for (int g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<std::string> group(out.begin() + (g == 0 ? one : two), out.end());
      const std::vector<double> b = printed_numbers(line_with(group, "    V1   =V1  =").substr(15));
      ASSERT_GE(b.size(), 3u);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[static_cast<std::size_t>(k)], slopes[g][k], 0.0006) << k;
      const std::vector<double> v = printed_numbers(line_with(group, " E1  -   V1").substr(11));
      ASSERT_FALSE(v.empty());
      EXPECT_NEAR(v[0], 32.0 / 369, 0.0006);
    }
    const std::vector<double> independence = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
    ASSERT_EQ(independence.size(), 2u);
    EXPECT_NEAR(independence[0], 18 * std::log(81405.0 / 424), 0.0006);
    const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_NEAR(chi[0], 0.0, 0.0006);
    EXPECT_EQ(chi[1], *constraints ? 1 : 0);
    for (const std::string& f : files()) EXPECT_EQ(f.find("JUNK"), std::string::npos) << f;
  }
}

// The latent interaction F7 = F1 x F3 of two groups by LS
// (cases/interaction_groups_vproduct.zav): its model chi-square is
// Browne's residual-based statistic, n e'Q (Q'Gamma Q)^-1 Q'e over the d =
// M - q residual directions Q of the stacked moments. Each group's Gamma
// is a sum over its 10 cases of outer products of their moment vectors,
// of rank at most 10, so the stacked one has rank at most 20, while the 27
// means and covariances of the six variables of each group alone give M
// >= 54 against q <= 28 free parameters (14 a group): Q'Gamma Q (d >= 26)
// has no inverse and the statistic is not formed. The summary says so and prints no index
// built on it, nor the heading over none; under FIT=ALL the indices of the
// residuals alone (GFI, AGFI, RMR, SRMR) stay under their heading, and
// neither RMSEA nor the block of the means is printed.
TEST_F(InteractionZavcalc, NoIndicesOfAResidualStatisticThatWasNotFormed) {
  const std::string cases = std::string(ZAV_TEST_SOURCE_DIR) + "/cases/";
  for (const char* g : {"interaction_groups_g1.dat", "interaction_groups_g2.dat"})
    write(g, reference_text(cases + g));
  const std::string plain = reference_text(cases + "interaction_groups_vproduct.zav");
  std::string full = plain;
  for (std::size_t at = 0; (at = full.find(" DIGITS=6;", at)) != std::string::npos; at += 10)
    full.insert(at + 10, " FIT=ALL;");
  const char* absent[] = {"  CHI-SQUARE =",
                          "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC",
                          "  ZAVEZED-BONETT",
                          "  COMPARATIVE FIT INDEX",
                          "  BOLLEN'S",
                          "  MCDONALD'S",
                          "  ROOT MEAN-SQUARE ERROR OF APPROXIMATION",
                          "  CANNOT COMPUTE BOUNDARY OF CONFIDENCE INTERVAL",
                          "  FIT INDICES (BASED ON COVARIANCE MATRIX AND MEANS)"};
  const char* residual_indices[] = {
      "  JORESKOG-SORBOM'S  GFI  FIT INDEX   =", "  JORESKOG-SORBOM'S AGFI  FIT INDEX   =",
      "  ROOT MEAN-SQUARE RESIDUAL (RMR)     =", "  STANDARDIZED RMR                    ="};
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "FIT=ALL" : "default");
    const std::vector<std::string> out = job(all ? full : plain);
    const int summary = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = LS");
    ASSERT_GT(summary, 0);
    ASSERT_LT(static_cast<std::size_t>(summary + 2), out.size());
    EXPECT_EQ(out[summary + 2], "  *** CHI-SQUARE CANNOT BE CALCULATED BECAUSE OF A SINGULAR MATRIX.");
    for (const char* line : absent) EXPECT_EQ(find_prefix(out, line), -1) << line;
    const int heading = find_prefix(out, "  FIT INDICES (BASED ON COVARIANCE MATRIX ONLY, NOT THE MEANS)");
    if (!all) {
      EXPECT_EQ(heading, -1);
      continue;
    }
    EXPECT_GT(heading, summary);
    for (const char* line : residual_indices) EXPECT_GT(find_prefix(out, line, heading), heading) << line;
  }
}

}  // namespace
}  // namespace zav::testing
