// The /REGRESSION section through zavcalc on the reference data hs9.dat:
// V1 on V2 and V3 with an intercept. Expected values from an independent
// python computation (ordinary least squares by Gauss-Jordan inversion of
// X'X, HC3 = (X'X)^-1 X' diag(e^2 / (1 - h)^2) X (X'X)^-1, the
// standardized coefficient b sd(x) / sd(y)); the probabilities from the F
// distribution's tail (F = 41.736 on 2 and 298 df, t^2 on 1 and 298).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

std::string file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Regression : public Zavcalc {};

TEST_F(Regression, OrdinaryAndHeteroscedasticStandardErrors) {
  write("hs9.dat", file(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/hs9.dat"));
  const auto out = run_job(file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/hs9_regression.zav"));
  const int at = find_line(out, " REGRESSION ANALYSIS OF VARIANCE");
  ASSERT_GE(at, 0);
  const std::vector<std::string> anova = {
      " REGRESSION          89.466     2        44.733      41.736 0.000",
      " RESIDUAL           319.403   298         1.072",
      " TOTAL              408.869   300",
  };
  for (std::size_t i = 0; i < anova.size(); ++i) EXPECT_EQ(out[at + 4 + i], anova[i]);
  EXPECT_GT(find_line(out, " R-SQUARE           =    0.2188", at), at);
  EXPECT_GT(find_line(out, " STD. ERROR OF EST. =    1.0353", at), at);
  EXPECT_GT(
      find_line(out, " INTERCEPT V999      3.0367      0.3151      0.3351                  9.062 0.000", at),
      at);
  const int v2 = find_prefix(out, "    V2     V2", at), v3 = find_prefix(out, "    V3     V3", at);
  ASSERT_GT(v2, at);
  ASSERT_GT(v3, at);
  EXPECT_EQ(out[v2].substr(15), "      0.1654      0.0540      0.0549      0.1669      3.013 0.003");
  EXPECT_EQ(out[v3].substr(15), "      0.3963      0.0562      0.0551      0.3840      7.198 0.000");
  EXPECT_GT(find_line(out, " *** PROGRAM TERMINATED BECAUSE REGRESSION MODEL WAS NOT CHOSEN", at), at);
}

TEST_F(Regression, ExactlyOneDependentV) {
  write("hs9.dat", file(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/hs9.dat"));
  std::string job = file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/hs9_regression.zav");
  job.replace(job.find(" V1 = "), 0, " V4 = *V2 + E4;\n");
  job.replace(job.find(" E1 = *;"), 0, " E4 = *;");
  const auto out = run_job(job, 1);
  const int at = find_line(out, " *** ERROR *** REGRESSION SECTION REQUIRES EXACTLY ONE DEPENDENT");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[at + 1], std::string(15, ' ') + "V, AND AT LEAST ONE INDEPENDENT V.");
  EXPECT_EQ(find_line(out, " REGRESSION ANALYSIS OF VARIANCE"), -1);
}

}  // namespace
}  // namespace zav::testing
