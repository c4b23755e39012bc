// Integer widths of number sets, console number texts and variable names.
#include "report/number_fields.h"

#include <gtest/gtest.h>

#include <limits>

#include "report/labels.h"
#include "report_fixture.h"

namespace zav {
namespace {

TEST(NumberFields, WidthIsTheSmallestThatHoldsAllValues) {
  struct Case {
    std::vector<double> values;
    int d, width;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {{0.5, -0.2}, 3, 1},                 // 10 >= 0.5005, 1 >= 0.2005
      {{-1.5}, 3, 2},                      // the sign takes a position: 10^1 >= 1.5005
      {{1.0e7}, 3, 8},                     // 10^7 < 10000000.0005
      {{9999999.0}, 3, 7},                 // 10^7 >= 9999999.0005
      {{9.9996}, 3, 2},                    // rounds up to 10.000
      {{9.9994}, 3, 1},    {{inf}, 3, 8},  // not finite: the widest
      {{}, 3, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FMTPGB(c.values.data(), static_cast<int>(c.values.size()), c.d), c.width) << c.values.size();
}

TEST(NumberFields, ConsoleTextKeepsDigitsAndRestoresTheDecimals) {
  zav::Run run;
  run.PRTINF.JDIGIT = 3;
  EXPECT_EQ(CONV(run, 12.0f, 4, 0), "  12");
  EXPECT_EQ(CONV(run, 0.5f, 7, 5), "       .50000");
  EXPECT_EQ(CONV(run, 1234.0f, 7, 0), "   1234");
  EXPECT_EQ(run.PRTINF.JDIGIT, 3);
}

TEST(Labels, NamesAreRightOrLeftAlignedInFourCharacters) {
  zav::Run run;
  EXPECT_EQ(SNGLAB(run, 5, 0, 1), "  V5");
  EXPECT_EQ(SNGLAB(run, 5, 0, 2), "V5  ");
  EXPECT_EQ(SNGLAB(run, 12, -1, 1), " F12");
  EXPECT_EQ(SNGLAB(run, 12, -1, 2), "F12 ");
  // Position 5 of the independent list V1, F1, E104, E105: E105 fills all 4.
  BWVarsRecord& b = run.BWVARS;
  b.NIV = 1;
  b.IVLIST[0] = 1;
  b.NIF = 1;
  b.IFLIST[0] = 1;
  b.NE = 3;
  b.ELIST[0] = 103;
  b.ELIST[1] = 104;
  b.ELIST[2] = 105;
  b.ND = 1;
  b.DLIST[0] = 2;
  EXPECT_EQ(SNGLAB(run, 5, 1, 1), "E105");
  EXPECT_EQ(SNGLAB(run, 5, 1, 2), "E105");
  EXPECT_EQ(SNGLAB(run, 6, 1, 1), "  D2");
  // Dependent list: V7, then F3.
  b.NDV = 1;
  b.DVLIST[0] = 7;
  b.NDF = 1;
  b.DFLIST[0] = 3;
  EXPECT_EQ(SNGLAB(run, 1, 2, 2), "V7  ");
  EXPECT_EQ(SNGLAB(run, 2, 2, 1), "  F3");
}

TEST(Labels, ParameterNamesFollowTheParameterVectorOrder) {
  zav::Run run;
  testing::one_factor_group(run, 2);
  // Phi over F1, E1, E2: variances of E1 and E2 free; Gamma: loadings on F1
  // free, errors fixed at 1.
  const std::int32_t isp[6] = {0, 0, 1, 0, 0, 2};
  const std::int32_t isg[6] = {1, 2, -1, 0, 0, -1};
  char names[8 * 4 + 1] = {};
  int count = 0;
  DBLAB(run, 1, isp, names, count, 0, 3, 3);
  DBLAB(run, 2, isg, names, count, 2, 2, 3);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::string(names, 32), "  E1E1    E2E2    V1F1    V2F1  ");
}

TEST(Labels, NameWithLabelTiesAnErrorToItsVariable) {
  zav::Run run;
  testing::one_factor_group(run, 2);
  const char labels[] = "VISPERC CUBES   VISUAL  ";
  const std::int32_t measured[2] = {1, 2};
  const std::int32_t factors[1] = {1};
  const std::int32_t isg[6] = {1, 2, -1, 0, 0, -1};
  EXPECT_EQ(SERLAB(run, 1, labels, factors, 1, measured, 2, isg), "F1  -VISUAL  ");
  EXPECT_EQ(SERLAB(run, 3, labels, factors, 1, measured, 2, isg), "E2  -CUBES   ");
  EXPECT_EQ(SERLBD(run, 1, labels, factors, 1, measured, 2), "V1  -VISPERC ");
}

}  // namespace
}  // namespace zav
