// Three-way cross tables against R's loglin(list(1, 2, 3)) (mutual
// independence; statistics also summed in python3) and
// chisq.test(correct = FALSE) when the control variable is constant.
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::numeric;

class Crosstab : public stat_test::StatisticsTest {
 protected:
  std::vector<zav_fixture::Variable> variables(std::vector<double> c) {
    return {numeric("A", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}),
            numeric("B", {1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 2, 2, 2, 2, 2, 1}), numeric("C", std::move(c))};
  }
};

TEST_F(Crosstab, ThreeVariables) {
  CZAVGridDoc& doc = open_sheet("ct.zvd", variables({1, 2, 1, 1, 2, 1, 2, 2, 1, 1, 1, 2, 2, 2, 1, 2}));
  DocumentSheetAccess sheet(doc);
  const std::int32_t vars[] = {1, 2, 3};
  EXPECT_EQ(messages_of([&] { run_three_way_crosstab(sheet, vars, CrosstabSwitches{}); }),
            "MSG -: CROSSTAB DONE !\n");
  const std::string r = report_of("ct.zvd");
  EXPECT_TRUE(has_line(r, "CROSS TABULATIONS"));
  EXPECT_TRUE(has_line(r, "CROSS TABLES for A and B by C..."));
  EXPECT_TRUE(has_line(r, "Subtable  1 -- C =       1"));
  EXPECT_TRUE(has_line(r, "Subtable  2 -- C =       2"));
  EXPECT_TRUE(has_line(r, "|          A|          1|          2|      TOTAL|"));
  EXPECT_TRUE(has_line(r, "|          1|          2|          2|          4|"));
  EXPECT_TRUE(has_line(r, "MINIMUM ESTIMATED EXPECTED VALUE IS     1.750 IN (  1,  1) of subtable  1"));
  // p within the incomplete gamma's accuracy: 0.943 and 0.939.
  EXPECT_TRUE(has_line(r, "Pearson               0.762           4      0.943"));
  EXPECT_TRUE(has_line(r, "Likelihood            0.796           4      0.939"));
  EXPECT_TRUE(has_line(r, std::string(49, '_')));  // the label column, two levels and TOTAL
}

TEST_F(Crosstab, ConstantControlIsTheTwoWayTest) {
  CZAVGridDoc& doc = open_sheet("ct1.zvd", variables(std::vector<double>(16, 1.0)));
  DocumentSheetAccess sheet(doc);
  const std::int32_t vars[] = {1, 2, 3};
  CrosstabSwitches switches;
  switches.percentages = true;
  switches.expected = true;
  run_three_way_crosstab(sheet, vars, switches);
  const std::string r = report_of("ct1.zvd");
  EXPECT_TRUE(has_line(r, "Pearson               0.254           1      0.614"));
  EXPECT_EQ(r.find("Subtable  2"), std::string::npos);
  // Percentages of all used cases; the TOTAL column of ROW % is 100.
  EXPECT_TRUE(has_line(r, "|     CELL %|      25.00|      25.00|      50.00|"));
  EXPECT_TRUE(has_line(r, "|      ROW %|      50.00|      50.00|     100.00|"));
  EXPECT_TRUE(has_line(r, "|   EXPECTED|       3.50|       4.50|           |"));
}

TEST_F(Crosstab, NoCases) {
  CZAVGridDoc& doc = open_sheet("none.zvd", {numeric("A", {1.0e35}), numeric("B", {1}), numeric("C", {1})});
  DocumentSheetAccess sheet(doc);
  const std::int32_t vars[] = {1, 2, 3};
  EXPECT_EQ(messages_of([&] { run_three_way_crosstab(sheet, vars, CrosstabSwitches{}); }),
            "MSG -:  No used cases were found.\n");
}

}  // namespace
