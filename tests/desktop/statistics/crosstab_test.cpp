// Three-way cross tables against R's loglin(list(1, 2, 3)) (mutual
// independence; statistics also summed in python3) and
// chisq.test(correct = FALSE) when the control variable is constant; the
// two-way table against chisq.test(matrix(c(10, 30, 20, 40), 2), correct =
// FALSE) (X2 0.79365, p 0.37300) and G2 = 2 sum O ln(O/E) = 0.80435 with
// pchisq's p 0.36980.
#include <QFileInfo>

#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Builds cross tables from small sheets and checks counts, percentages, expected values and both
// chi-square statistics as they appear in the report. The three-way and two-way analyses run
// through the document and leave a report file, while the size and width limits are tested on
// MakeCrossTable, which returns its text directly. The three-way tests share one arrangement of A
// and B and vary the control variable C, so the same 16 cases serve for two subtables or for one.
class Crosstab : public stat_test::StatisticsTest {
 protected:
  // A and B together give the counts 4, 4 / 3, 5. The caller supplies C, which needs 16 values,
  // one per case.
  std::vector<zav_fixture::Variable> variables(std::vector<double> c) {
    return {numeric("A", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}),
            numeric("B", {1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 2, 2, 2, 2, 2, 1}), numeric("C", std::move(c))};
  }
};

TEST_F(Crosstab, ThreeVariables) {
  // C splits the cases into two subtables of eight: 2, 2 / 2, 2 and 2, 2 / 1, 3.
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
  // Under mutual independence a cell expects 16 * (8/16) * (7/16) * (8/16) = 1.75 where B is 1,
  // and 2.25 where B is 2. Four cells share the minimum, and the first of them is the one named.
  EXPECT_TRUE(has_line(r, "MINIMUM ESTIMATED EXPECTED VALUE IS     1.750 IN (  1,  1) of subtable  1"));
  // p within the incomplete gamma's accuracy: 0.943 and 0.939.
  EXPECT_TRUE(has_line(r, "Pearson               0.762           4      0.943"));
  EXPECT_TRUE(has_line(r, "Likelihood            0.796           4      0.939"));
  EXPECT_TRUE(has_line(r, std::string(49, '_')));  // the label column, two levels and TOTAL
}

TEST_F(Crosstab, ConstantControlIsTheTwoWayTest) {
  // With C always 1 the model reduces to independence of A and B in a single table.
  CZAVGridDoc& doc = open_sheet("ct1.zvd", variables(std::vector<double>(16, 1.0)));
  DocumentSheetAccess sheet(doc);
  const std::int32_t vars[] = {1, 2, 3};
  CrosstabSwitches switches;
  switches.percentages = true;
  switches.expected = true;
  run_three_way_crosstab(sheet, vars, switches);
  const std::string r = report_of("ct1.zvd");
  // Expected counts are 8 * 7 / 16 = 3.5 and 8 * 9 / 16 = 4.5, and each cell is off by 0.5, so the
  // statistic is 2 * (0.25 / 3.5 + 0.25 / 4.5) = 0.254 on (2 - 1) * (2 - 1) = 1 degree of freedom.
  EXPECT_TRUE(has_line(r, "Pearson               0.254           1      0.614"));
  EXPECT_EQ(r.find("Subtable  2"), std::string::npos);
  // Percentages of all used cases; the TOTAL column of ROW % is 100.
  EXPECT_TRUE(has_line(r, "|     CELL %|      25.00|      25.00|      50.00|"));
  EXPECT_TRUE(has_line(r, "|      ROW %|      50.00|      50.00|     100.00|"));
  EXPECT_TRUE(has_line(r, "|   EXPECTED|       3.50|       4.50|           |"));
}

TEST_F(Crosstab, NoCases) {
  // 1.0e35 is the missing value, so the only case is incomplete.
  CZAVGridDoc& doc = open_sheet("none.zvd", {numeric("A", {1.0e35}), numeric("B", {1}), numeric("C", {1})});
  DocumentSheetAccess sheet(doc);
  const std::int32_t vars[] = {1, 2, 3};
  EXPECT_EQ(messages_of([&] { run_three_way_crosstab(sheet, vars, CrosstabSwitches{}); }),
            "MSG -:  No used cases were found.\n");
}

// A sheet whose (A, B) pairs fill the table (10, 20 / 30, 40).
std::vector<zav_fixture::Variable> two_by_two() {
  std::vector<double> a, b;
  const int counts[2][2] = {{10, 20}, {30, 40}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int c = 0; c < counts[i][j]; ++c) {
        a.push_back(i + 1);
        b.push_back(j + 1);
      }
  return {numeric("A", a), numeric("B", b)};
}

TEST_F(Crosstab, TwoWayTableAndItsTests) {
  CZAVGridDoc& doc = open_sheet("two.zvd", two_by_two());
  DocumentSheetAccess sheet(doc);
  const std::int32_t vars[] = {1, 2};
  CrosstabSwitches switches;
  switches.percentages = switches.expected = true;
  EXPECT_EQ(messages_of([&] { DoCrosstabTwo(sheet, vars, switches); }), "MSG -: CROSSTAB DONE !\n");
  const std::string r = report_of("two.zvd");
  // Worked cell (1, 1): expected 30 * 40 / 100 = 12, cell share 10 / 100, row share 10 / 30,
  // column share 10 / 40. Every cell is off by 2, so Pearson's statistic is 4 * (1/12 + 1/18 +
  // 1/28 + 1/42) = 0.794.
  for (const char* line : {"CROSS TABULATIONS",
                           "2   Variables are selected from file   two.zvd",
                           " Number of cases used in this analysis are ..    100",
                           "CROSS TABLE for A and B ...",
                           "                               Column Variable is B",
                           "_________________________________________________",
                           "|          A|          1|          2|      TOTAL|",
                           "|___________|___________|___________|___________|",
                           "|          1|         10|         20|         30|",
                           "|     CELL %|      10.00|      20.00|      30.00|",
                           "|      ROW %|      33.33|      66.67|     100.00|",
                           "|   COLUMN %|      25.00|      33.33|           |",
                           "|   EXPECTED|      12.00|      18.00|           |",
                           "|          2|         30|         40|         70|",
                           "|      TOTAL|         40|         60|        100|",
                           "|    TOTAL %|      40.00|      60.00|     100.00|",
                           "|   COLUMN %|     100.00|     100.00|           |",
                           "MINIMUM ESTIMATED EXPECTED VALUE IS    12.000 IN (  1,  1)",
                           "STATISTICS        chi-square         DF        p",
                           "Pearson               0.794           1      0.373",
                           "Likelihood            0.804           1      0.370"})
    EXPECT_TRUE(has_line(r, line)) << line;
  // The totals carry no ROW % line in the two-way table.
  EXPECT_EQ(r.find("|      ROW %|      40.00"), std::string::npos);
}

TEST_F(Crosstab, TwoWayEdges) {
  // A constant row variable: DF 0, p 1.
  CZAVGridDoc& constant = open_sheet("k.zvd", {numeric("A", {1, 1, 1, 1}), numeric("B", {1, 2, 1, 2}),
                                               numeric("E", {kEmpty, kEmpty, kEmpty, kEmpty})});
  DocumentSheetAccess sheet(constant);
  const std::int32_t vars[] = {1, 2};
  messages_of([&] { DoCrosstabTwo(sheet, vars, CrosstabSwitches{}); });
  // One row category gives (1 - 1) * (2 - 1) = 0 degrees of freedom; the report must still show a
  // defined p.
  EXPECT_TRUE(has_line(report_of("k.zvd"), "Pearson               0.000           0      1.000"));
  // No complete case: no report.
  QFile::remove(output_folder() + "/k.zvd01Mar03140509.out");
  const std::int32_t empty[] = {1, 3};
  EXPECT_EQ(messages_of([&] { DoCrosstabTwo(sheet, empty, CrosstabSwitches{}); }),
            "MSG -:  No used cases were found.\n");
  EXPECT_FALSE(QFileInfo::exists(output_folder() + "/k.zvd01Mar03140509.out"));
  // 100,000 cases: the expected counts do not overflow.
  const std::vector<std::int32_t> counts(4, 25000), totals(2, 50000);
  const std::string names[2] = {"R", "C"};
  // Null label records are allowed; the categories are then printed as numbers.
  const ValueLabelRecord* labels[2] = {nullptr, nullptr};
  const std::vector<double> distinct[2] = {{1, 2}, {1, 2}};
  CrosstabSwitches expected;
  expected.expected = true;
  const std::string t =
      MakeCrossTable(counts, 100000, 2, 2, names, labels, distinct, totals, totals, expected);
  EXPECT_TRUE(has_line(t, "|   EXPECTED|   25000.00|   25000.00|           |"));
  EXPECT_TRUE(has_line(t, "Pearson               0.000           1      1.000"));
  // Six column categories: the TOTAL column in a second block.
  const std::vector<std::int32_t> wide(6, 1), one(1, 6), ones(6, 1);
  const std::vector<double> six[2] = {{1}, {1, 2, 3, 4, 5, 6}};
  const std::string w = MakeCrossTable(wide, 6, 1, 6, names, labels, six, one, ones, CrosstabSwitches{});
  // A block holds five value columns. TOTAL counts as a column, so it moves along with category 6,
  // and the row label is repeated at the head of the second block.
  EXPECT_TRUE(has_line(w, "|          R|          1|          2|          3|          4|          5|"));
  EXPECT_TRUE(has_line(w, "|          R|          6|      TOTAL|"));
}

}  // namespace
