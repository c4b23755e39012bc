// The constraint that ties a product factor's mean to the covariance of
// its two factors (INTCON, INTLBL) on a fresh Run, and zavcalc's refusal
// of F products beside an independent V other than V999. The model: V1 on
// E1; F7 = *V999 + D7 the product of F1 and F3; independent V999, F1, F3,
// E1, D7. The expected lines, coefficients and constants are worked by
// hand from the codes each case sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "common/run.h"
#include "report_job.h"
#include "support/listing_run.h"
#include "tests/interactions.h"

namespace zav {
namespace {

struct Group {
  std::vector<std::int32_t> isp = std::vector<std::int32_t>(15, 0);
  std::vector<std::int32_t> isg = std::vector<std::int32_t>(10, 0);
  std::vector<std::int32_t> records = {2, 2, 3, -1, 0, 0, 0, 1};
};

Group make_group(zav::Run& run, std::int32_t f1f3, std::int32_t mean_code) {
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 1;
  b.NDF = 1;
  b.DVLIST[0] = 1;
  b.DFLIST[0] = 7;
  b.NIV = 1;
  b.IVLIST[0] = 999;
  b.NIF = 2;
  b.IFLIST[0] = 1;
  b.IFLIST[1] = 3;
  b.NE = 1;
  b.ELIST[0] = 1;
  b.ND = 1;
  b.DLIST[0] = 7;
  b.M = 2;
  b.N = 5;
  b.N2 = 15;
  b.NFPHI = 3;
  Group g;
  g.isp[2] = -1;    // F1
  g.isp[4] = f1f3;  // F1,F3
  g.isp[5] = -1;    // F3
  g.isp[9] = 1;     // E1
  g.isp[14] = 2;    // D7
  g.isg[0 * 2 + 1] = mean_code;
  g.isg[4 * 2 + 1] = -1;
  g.isg[3 * 2 + 0] = -1;
  return g;
}

TEST(InteractionConstraints, MeanOfTheProductEqualsTheFactorsCovariance) {
  struct Case {
    std::int32_t f1f3;
    std::string line;
    float rhs;
    float covariance_coefficient;  // in the row of the covariance's parameter 3
  } cases[] = {
      {0, " (F7,V999) = 0", 0.0f, 0.0f},
      {-1, " (F7,V999) = 1", 1.0f, 0.0f},
      {-2, " (F7,V999) =  0.3000", 0.3f, 0.0f},
      {3, " (F7,V999) = (F1,F3)", 0.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::ListingRun t;
    zav::Run& run = t.run;
    Group g = make_group(run, c.f1f3, 1);
    run.RunTotals.JLPGB = 8;
    std::vector<float> ct(8 * 2, 9.0f), rhs(2, 9.0f);
    std::fill(ct.begin(), ct.begin() + 8, 0.0f);
    const std::vector<double> phir1 = {0.3};
    std::vector<std::int32_t> pairs(10);
    run.INTCOM.NINCON = 0;
    INTCON(run, 1, g.records.data(), 2, pairs.data(), g.isp.data(), g.isg.data(), phir1.data(),
           {ct.data(), rhs.data(), 2});
    EXPECT_EQ(run.INTCOM.NINCON, 1);
    EXPECT_EQ(run.NERR, 0);
    run.INTCOM.NINCON = 0;
    INTCON(run, 2, g.records.data(), 2, pairs.data(), g.isp.data(), g.isg.data(), phir1.data(),
           {ct.data(), rhs.data(), 2});
    EXPECT_EQ(run.INTCOM.NINCON, 1);
    // The mean: Gamma parameter 1 after the group's 3 Phi parameters and
    // the 2 parameters of the earlier groups.
    EXPECT_EQ(ct[5], 1.0f);
    EXPECT_EQ(ct[4], c.covariance_coefficient);
    EXPECT_FLOAT_EQ(rhs[0], c.rhs);
    EXPECT_EQ(rhs[1], 9.0f);
    std::vector<std::string> lines = t.lines();
    ASSERT_EQ(lines.size(), 1u);
    std::string line = lines[0];
    // A fixed value's line is padded to 35 characters after its blank.
    if (c.f1f3 <= 0) {
      EXPECT_EQ(line.size(), 36u) << line;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(line, c.line);
  }
}

TEST(InteractionConstraints, NoConstraintForAFixedMeanAndGroupNumbersInLabels) {
  {
    test::ListingRun t;
    Group g = make_group(t.run, 3, -1);
    std::vector<std::int32_t> pairs(10);
    t.run.INTCOM.NINCON = 0;
    INTCON(t.run, 1, g.records.data(), 2, pairs.data(), g.isp.data(), g.isg.data(), nullptr, {});
    EXPECT_EQ(t.run.INTCOM.NINCON, 0);
  }
  zav::Run run;
  make_group(run, 3, 1);
  run.NGRDEF = 2;
  run.IGROUP = 2;
  std::string line;
  INTLBL(run, line, 2, 1, true);
  line += " = ";
  INTLBL(run, line, 2, 3, false);
  EXPECT_EQ(line, "(2,F7,V999) = (2,F1,F3)");
}

// Two products in a row, both with fixed covariances: F7 = F1 & F3 with
// (F1,F3) fixed at 0.3 and F9 = F1 & F1 with F1's variance fixed at 1
// (independent V999, F1, F3, E1, D7, D9; F7, F9 on V999 free, Gamma 1
// and 2 after the three free Phi parameters E1, D7, D9). The second,
// shorter line keeps nothing of the first.
TEST(InteractionConstraints, TwoFixedValueLinesInARow) {
  test::ListingRun t;
  zav::Run& run = t.run;
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 1;
  b.DVLIST[0] = 1;
  b.NDF = 2;
  b.DFLIST[0] = 7;
  b.DFLIST[1] = 9;
  b.NIV = 1;
  b.IVLIST[0] = 999;
  b.NIF = 2;
  b.IFLIST[0] = 1;
  b.IFLIST[1] = 3;
  b.NE = 1;
  b.ELIST[0] = 1;
  b.ND = 2;
  b.DLIST[0] = 7;
  b.DLIST[1] = 9;
  b.M = 3;
  b.N = 6;
  b.N2 = 21;
  b.NFPHI = 3;
  std::vector<std::int32_t> isp(21, 0), isg(18, 0);
  isp[2] = -1;          // F1 fixed at 1
  isp[4] = -2;          // F1,F3 fixed at the first fixed value
  isp[5] = -1;          // F3
  isp[9] = 1;           // E1
  isp[14] = 2;          // D7
  isp[20] = 3;          // D9
  isg[0 * 3 + 1] = 1;   // F7 on V999
  isg[0 * 3 + 2] = 2;   // F9 on V999
  isg[3 * 3 + 0] = -1;  // V1 on E1
  isg[4 * 3 + 1] = -1;  // F7 on D7
  isg[5 * 3 + 2] = -1;  // F9 on D9
  const std::vector<std::int32_t> records = {2, 2, 3, -1, 3, 2, 2, -1};
  const std::vector<double> phir1 = {0.3};
  run.RunTotals.JLPGB = 5;
  std::vector<float> ct(5 * 2, 0.0f), rhs(2, 9.0f);
  std::vector<std::int32_t> pairs(12);
  run.INTCOM.NINCON = 0;
  INTCON(run, 2, records.data(), 2, pairs.data(), isp.data(), isg.data(), phir1.data(),
         {ct.data(), rhs.data(), 0});
  EXPECT_EQ(run.INTCOM.NINCON, 2);
  EXPECT_EQ(ct, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(rhs[0], 0.3f);
  EXPECT_FLOAT_EQ(rhs[1], 1.0f);
  const std::vector<std::string> lines = t.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " (F7,V999) =  0.3000" + std::string(16, ' '));
  EXPECT_EQ(lines[1], " (F9,V999) = 1" + std::string(22, ' '));
}

TEST(InteractionConstraints, OnlyIndependentVIsV999) {
  test::ListingRun t;
  Group g = make_group(t.run, 3, 1);
  t.run.BWVARS.IVLIST[0] = 4;  // V4 in place of V999
  std::vector<std::int32_t> pairs(10);
  t.run.INTCOM.NINCON = 0;
  INTCON(t.run, 1, g.records.data(), 2, pairs.data(), g.isp.data(), g.isg.data(), nullptr, {});
  EXPECT_EQ(t.run.NERR, 1);
  const std::vector<std::string> lines = t.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], " *** ERROR *** F INTERACTIONS REQUIRE V999 AS THE ONLY INDEPENDENT V.");
}

}  // namespace

namespace testing {
namespace {

// int500.dat (made by make_int500.py beside this test) under the latent
// interaction model, with V4 made an independent V of V5's equation: the
// job ends after phase 0.
TEST_F(ReportJob, FProductsBesideAnotherIndependentV) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  const std::vector<std::string> out =
      job("/TITLE\n latent interaction\n/SPECIFICATIONS\n DATA='int500.dat'; VARIABLES=5; CASES=500;\n"
          " MATRIX=RAW; ANALYSIS=MOMENT; METHOD=LS;\n/INTERACTION\n F7=F1&F3;\n/EQUATIONS\n"
          " V1 = *V999 + 1F1 + E1; V2 = *V999 + 1F1 + E2;\n V3 = *V999 + 1F3 + E3;\n"
          " V5 = *V999 + 1F8 + *V4 + E5; F7 = *V999 + D7; F8 = *F1 + *F3 + *F7 + D8;\n"
          "/VARIANCES\n F1 = 1; F3 = 1; E1 = 1; E2 = .25; E3 = 1; V4 = *; E5 = .25; D7 = *; D8 = *;\n"
          "/COVARIANCES\n F1,F3 = *;\n/END\n",
          1);
  EXPECT_GE(find_line(out, " *** ERROR *** F INTERACTIONS REQUIRE V999 AS THE ONLY INDEPENDENT V."), 0);
  EXPECT_LT(find_prefix(out, "  SAMPLE STATISTICS"), 0);
}

}  // namespace
}  // namespace testing
}  // namespace zav
