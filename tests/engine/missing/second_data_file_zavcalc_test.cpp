// A run with a second data file (XD=, XV=): the joined cases are the
// group's data, so the regression of V1 on V2 is that of the data file
// (closed form in the test), and a second file one record short stops
// the job with ERROR 50.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

const char kData[] = "1 2\n2 1\n3 4\n4 3\n5 7\n6 5\n";

std::string job(const std::string& second) {
  return "/TITLE\n second file\n/SPECIFICATIONS\n DATA='d.dat'; VARIABLES=2; CASES=6; MATRIX=RAW; XD='" +
         second +
         "'; XV=1;\n/EQUATIONS\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = *;\n/PRINT\n ZVI;\n/END\n";
}

class SecondDataFile : public Zavcalc {};

TEST_F(SecondDataFile, TheJoinedCasesAreAnalysed) {
  write("d.dat", kData);
  write("x.dat", "10\n20\n30\n40\n50\n60\n");
  run_job(job("x.dat"));
  std::vector<double> values;
  const auto zvi = lines("x.zvi");
  for (std::size_t i = 0; i + 2 < zvi.size(); ++i)
    if (zvi[i].rfind(">FREE PARAMETER VALUES", 0) == 0) {
      std::istringstream in(zvi[i + 2]);
      for (double v; in >> v;) values.push_back(v);
    }
  // The closed form of the regression of y = V1 on x = V2 from the six
  // cases: b = Sxy / Sxx, the variances with divisor N - 1 = 5.
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  const double x[] = {2, 1, 4, 3, 7, 5}, y[] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) sx += x[i] / 6, sy += y[i] / 6;
  for (int i = 0; i < 6; ++i)
    sxx += (x[i] - sx) * (x[i] - sx), sxy += (x[i] - sx) * (y[i] - sy), syy += (y[i] - sy) * (y[i] - sy);
  const double b = sxy / sxx, var_x = sxx / 5, var_e = (syy - b * sxy) / 5;
  ASSERT_EQ(values.size(), 3u);
  // The order of the record: the variance of V2, of E1, the coefficient.
  EXPECT_NEAR(values[0], var_x, 1e-6 * var_x);
  EXPECT_NEAR(values[1], var_e, 1e-6 * var_e);
  EXPECT_NEAR(values[2], b, 1e-6 * b);
}

TEST_F(SecondDataFile, ARecordShortStopsTheJob) {
  write("d.dat", kData);
  write("x.dat", "10\n20\n30\n40\n50\n");
  const auto out = run_job(job("x.dat"), 1);
  EXPECT_GE(find_line(out, " *** ERROR *** DATA-FILE HAS    6 CASES, AND XDATA-FILE HAS    5."), 0);
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE"), -1);
}

}  // namespace
}  // namespace zav::testing
