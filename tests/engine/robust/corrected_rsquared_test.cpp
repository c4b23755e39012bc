// Corrected R-squares. For a one-factor model of standardized variables
// R2_i = l_i^2 / (l_i^2 + theta_i): with CFA4's R estimates 0.575351,
// 0.527374, 0.277631, 0.229340 (the squared loadings, the variances being
// 1 to 1E-6).
#include "robust/corrected_rsquared.h"

#include <gtest/gtest.h>

#include "../report/path3_fixture.h"
#include "robust_fixture.h"

namespace zav {
namespace {

using testing::pk;

TEST(CorrectedRSquared, OneFactorModelGivesTheSquaredStandardizedLoadings) {
  testing::ReportRun r;
  r.open_interface();
  zav::Run& run = r.run;
  std::vector<std::int32_t> isp, isg, isb;
  testing::cfa4_structure(run, isp, isg, isb);
  const double phir[4] = {.424648, .472626, .722369, .770659};
  const double gamr[4] = {.758519, .726205, .526907, .478895};
  double result[4] = {};
  CORRSQ(run, phir, gamr, nullptr, nullptr, {isp.data(), isg.data(), isb.data()}, false, result, 0);
  const double expected[4] = {0.575351, 0.527374, 0.277631, 0.229340};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(result[i], expected[i], 1e-5) << i;
  EXPECT_EQ(run.BWVARS.M, 4);  // the counts are restored
  EXPECT_EQ(run.BWVARS.NDF, 0);
  const auto zvi = r.interface_lines();
  ASSERT_EQ(zvi.size(), 3u);
  EXPECT_EQ(zvi[0], ">ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS");
  double single = 0.0;
  CORRSQ(run, phir, gamr, nullptr, nullptr, {isp.data(), isg.data(), isb.data()}, false, &single, 3);
  EXPECT_NEAR(single, 0.277631, 1e-5);
  EXPECT_EQ(r.interface_lines().size(), 3u);  // no record in single-variable mode
}

TEST(CorrectedRSquared, PathModelAndVariableWithoutError) {
  zav::Run run;
  // PATH3: V2 = .5 V1 + E2, V3 = .4 V2 + E3, V1 independent (variance 1),
  // error variances .75 and .84: R2 = .25 and .16.
  testing::Path3 m;
  testing::Path3::group(run.BWVARS);
  // Phi over V1, E2, E3; Gamma 2 x 3: V2 on V1 (free 1), errors -1; Beta:
  // V3 on V2 (free 1), held as I - B (value -0.4).
  double result[2] = {};
  CORRSQ(run, m.phir, m.gamr, m.betr, nullptr, {m.isp, m.isg, m.isb}, false, result, 0);
  EXPECT_NEAR(result[0], 0.25, 1e-12);
  EXPECT_NEAR(result[1], 0.16, 1e-12);
  // Without V3's error term its R-square is 1.
  const std::int32_t isg_noerr[6] = {1, 0, -1, 0, 0, 0};
  CORRSQ(run, m.phir, m.gamr, m.betr, nullptr, {m.isp, isg_noerr, m.isb}, false, result, 0);
  EXPECT_NEAR(result[1], 1.0, 1e-12);
}

}  // namespace
}  // namespace zav
