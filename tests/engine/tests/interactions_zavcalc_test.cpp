// zavcalc with V products of /INTERACTION: the product of two input
// variables is formed case by case from their centred values, enters the
// matrix to be analysed and is estimated as any other variable. Expected
// values are computed by hand (exact fractions) from the D10 cases: the
// product (V2 - 5.3)(V3 - 3.5), its covariances with divisor n - 1, and the
// least-squares regression of V1 on V2, V3 and the product.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zav::testing
