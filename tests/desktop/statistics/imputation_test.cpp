// The imputations on small sheets without a window: the cells they change
// (means and group means worked by hand), the report lines and the runs
// that end before anything changes.
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

class Imputation : public stat_test::StatisticsTest {
 protected:
  // mi.zvd: V1 = 1, ·, 3, 2; V2 = 1, 1, 2, 2; V3 = 4, ·, ·, 8; V4 = -9 x4
  // with -9 its user missing code.
  CZAVGridDoc& open_mi(const std::string& file = "mi.zvd") {
    zav_fixture::Variable v4 = numeric("V4", {-9, -9, -9, -9});
    v4.missingCode1 = -9;
    v4.missingKind = 1;
    return open_sheet(file, {numeric("V1", {1, kEmpty, 3, 2}), numeric("V2", {1, 1, 2, 2}),
                             numeric("V3", {4, kEmpty, kEmpty, 8}), v4});
  }
  bool mean(CZAVGridDoc& doc, std::vector<std::int32_t> variables, int grouping, std::string* messages,
            std::vector<int> selected = {}) {
    DocumentSheetAccess sheet(doc, std::move(selected));
    bool done = false;
    *messages = messages_of([&] { done = DoMeanImputation(sheet, variables, grouping); });
    return done;
  }
};

TEST_F(Imputation, VariableMeansFillTheEmptyCellsAndKeepAVariableWithoutValues) {
  CZAVGridDoc& doc = open_mi();
  std::string messages;
  EXPECT_TRUE(mean(doc, {1, 4}, 0, &messages));
  EXPECT_EQ(messages, "MSG 11840: \"IMPUTATION DONE !\"\n");
  // (1 + 3 + 2) / 3
  EXPECT_EQ(doc.ReadNumericColumn(1), (std::vector<double>{1, 2, 3, 2}));
  // No valid value: the user missing codes stay (not the empty-cell marker).
  EXPECT_EQ(doc.ReadNumericColumn(4), (std::vector<double>{-9, -9, -9, -9}));
  EXPECT_TRUE(doc.IsModified());
  const std::string r = report_of("mi.zvd");
  EXPECT_TRUE(has_line(r, "IMPUTE MISSING CELLS USING VARIABLE MEANS"));
  EXPECT_TRUE(has_line(r, "2   Variables are selected from file   mi.zvd"));
  EXPECT_TRUE(has_line(r, " Number of cases in data file are ...........      4"));
  EXPECT_TRUE(has_line(r, " Number of cases used in this analysis are ..      4"));
  EXPECT_TRUE(has_line(r, "    VARIABLE ID      NAME            MEAN"));
  EXPECT_TRUE(has_line(r, "              1         V1         2.0000"));
  EXPECT_TRUE(has_line(r, "              4         V4  NO VALID CASES"));
}

TEST_F(Imputation, GroupMeansAndTheEmptyGroup) {
  CZAVGridDoc& doc = open_mi();
  std::string messages;
  EXPECT_TRUE(mean(doc, {3}, 2, &messages));
  EXPECT_EQ(doc.ReadNumericColumn(3), (std::vector<double>{4, 4, 8, 8}));
  std::string r = report_of("mi.zvd");
  EXPECT_TRUE(has_line(r, "IMPUTE MISSING CELLS USING GROUP MEANS"));
  EXPECT_TRUE(has_line(r, "2   Variables are selected from file   mi.zvd"));
  EXPECT_TRUE(has_line(r, "GROUPING VARIABLE IS VARIABLE #2 (       V2)"));
  EXPECT_TRUE(has_line(r, "    VARIABLE ID         NAME    GROUP CODE          MEAN"));
  EXPECT_TRUE(has_line(r, "              3            V3        1.00        4.0000"));
  EXPECT_TRUE(has_line(r, std::string(30, ' ') + "       2.00        8.0000"));
  EXPECT_EQ(r.find("REPLACED"), std::string::npos);

  // Codes 3, 1, 3, 1, 2 (listed ascending): group 1 has the mean 1, group 3
  // (2 + 6) / 2 = 4; group 2 has no valid Y and takes Y's mean
  // (2 + 6 + 1) / 3 = 3. Case 6, its code missing, is neither used nor filled.
  CZAVGridDoc& g = open_sheet(
      "grp.zvd", {numeric("G", {3, 1, 3, 1, 2, kEmpty}), numeric("Y", {2, kEmpty, 6, 1, kEmpty, kEmpty})});
  EXPECT_TRUE(mean(g, {2}, 1, &messages));
  EXPECT_EQ(g.ReadNumericColumn(2), (std::vector<double>{2, 1, 6, 1, 3, kEmpty}));
  r = report_of("grp.zvd");
  EXPECT_TRUE(has_line(r, " Number of cases used in this analysis are ..      5"));
  EXPECT_TRUE(has_line(r, "              2             Y        1.00        1.0000"));
  EXPECT_TRUE(has_line(r, std::string(30, ' ') + "       2.00        3.0000 *"));
  EXPECT_TRUE(has_line(r, std::string(30, ' ') + "       3.00        4.0000"));
  EXPECT_TRUE(has_line(r, "*  GROUP MEAN REPLACED BY VARIABLE MEAN (EMPTY GROUP)"));
}

TEST_F(Imputation, GroupMeansDifferFromTheVariableMean) {
  // Group 1: (2 + 4) / 2 = 3, group 2: 10; overall (2 + 4 + 10) / 3.
  CZAVGridDoc& doc =
      open_sheet("gm.zvd", {numeric("G", {1, 2, 1, 2, 1}), numeric("Y", {2, 10, 4, kEmpty, kEmpty})});
  std::string messages;
  EXPECT_TRUE(mean(doc, {2}, 1, &messages));
  EXPECT_EQ(doc.ReadNumericColumn(2), (std::vector<double>{2, 10, 4, 10, 3}));
  CZAVGridDoc& plain =
      open_sheet("pm.zvd", {numeric("G", {1, 2, 1, 2, 1}), numeric("Y", {2, 10, 4, kEmpty, kEmpty})});
  EXPECT_TRUE(mean(plain, {2}, 0, &messages));
  EXPECT_EQ(plain.ReadNumericColumn(2), (std::vector<double>{2, 10, 4, 16.0 / 3, 16.0 / 3}));
}

TEST_F(Imputation, RunsThatEndBeforeAnyCellChanges) {
  std::vector<double> codes, y;
  for (int i = 0; i < 16; ++i) {
    codes.push_back(i);
    y.push_back(i == 3 ? kEmpty : i);
  }
  CZAVGridDoc& doc = open_sheet("g16.zvd", {numeric("G", codes), numeric("Y", y)});
  std::string messages;
  EXPECT_FALSE(mean(doc, {2}, 1, &messages));
  EXPECT_EQ(messages, "MSG -: Grouping variable G has more than 15 categories.\n");
  EXPECT_EQ(doc.ReadNumericColumn(2), y);
  EXPECT_FALSE(doc.IsModified());

  CZAVGridDoc& constant = open_sheet("c.zvd", {numeric("G", {7, 7, 7}), numeric("Y", {1, kEmpty, 3})});
  EXPECT_FALSE(mean(constant, {2}, 1, &messages));
  EXPECT_EQ(messages, "MSG -: Grouping variable G is a constant.\n");
  EXPECT_EQ(constant.ReadNumericColumn(2), (std::vector<double>{1, kEmpty, 3}));

  CZAVGridDoc& one = open_sheet("one.zvd", {numeric("G", {1, kEmpty}), numeric("Y", {1, kEmpty})});
  EXPECT_FALSE(mean(one, {2}, 1, &messages));
  EXPECT_EQ(messages, "MSG 11836: There are fewer than two used cases.  Imputation cannot proceed.\n");
  EXPECT_EQ(one.ReadNumericColumn(2), (std::vector<double>{1, kEmpty}));
}

}  // namespace
