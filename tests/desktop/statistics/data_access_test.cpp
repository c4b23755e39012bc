// Data access: the missing-value kinds, the row selection, the all and any
// modes of marking cases, string variables and value labels.
#include "statistics_test_support.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

// Checks the layer that turns sheet columns into the numbers an analysis sees. Missing codes
// decide whether a value counts, the row selection decides which cases take part, and marking
// combines the missing values of several variables into one flag per case. The getters then return
// how many values they stored. String variables and value labels are tested at the same level,
// since they decide which variables are usable and how categories are printed.
class DataAccess : public stat_test::StatisticsTest {};

TEST_F(DataAccess, MissingCodeKinds) {
  DataSheetVariableRecord r;
  // Kind 4 is an inclusive range between the second and third codes. They are given here in
  // descending order, 9 then 7, and 8 must still fall inside.
  r.missingKind = 4.0;
  r.missingCode2 = 9.0;
  r.missingCode3 = 7.0;
  for (double v : {7.0, 8.0, 9.0}) EXPECT_TRUE(is_missing_value(v, r)) << v;
  EXPECT_FALSE(is_missing_value(6.99, r));
  // The first code is not part of kind 4; kind 5 below adds it to the range.
  EXPECT_FALSE(is_missing_value(99.0, r));
  r.missingKind = 5.0;
  r.missingCode1 = 99.0;
  EXPECT_TRUE(is_missing_value(99.0, r));
  EXPECT_TRUE(is_missing_value(8.0, r));
  // With these kinds the codes stay in the record but are ignored; 1.0e35 is missing regardless of
  // the kind.
  for (double kind : {0.0, 6.0}) {
    r.missingKind = kind;
    EXPECT_FALSE(is_missing_value(99.0, r)) << kind;
    EXPECT_FALSE(is_missing_value(8.0, r)) << kind;
    EXPECT_TRUE(is_missing_value(1.0e35, r)) << kind;
  }
  // The comparison with 1.0e35 is exact: even the next larger double is an ordinary value.
  EXPECT_FALSE(is_missing_value(std::nextafter(1.0e35, 2.0e35), r));
  // Kind 2 compares with two separate codes and spans no range.
  r.missingKind = 2.0;
  r.missingCode1 = 1.0;
  r.missingCode2 = 2.0;
  EXPECT_TRUE(is_missing_value(2.0, r));
  EXPECT_FALSE(is_missing_value(3.0, r));
}

TEST_F(DataAccess, SelectedRowsAreTheCases) {
  CZAVGridDoc& doc = open_sheet("sel.zvd", {numeric("A", {10, 20, 30, 40, 50})});
  // Row numbers are 1-based, so this selects the values 20 and 30.
  DocumentSheetAccess sheet(doc, {2, 3});
  std::int32_t flags[5];
  EXPECT_EQ(get_case_selection(sheet, flags), 2);
  // The flags read the other way round from the count: 0 is a case that takes part, 1 one that is
  // left out.
  EXPECT_EQ((std::vector<std::int32_t>(flags, flags + 5)), (std::vector<std::int32_t>{1, 0, 0, 1, 1}));
  double out[5];
  ASSERT_EQ(get_all_values(sheet, out, 1, nullptr), 2);
  // Selected values are packed at the front of the output, not kept at their row positions.
  EXPECT_EQ(out[0], 20.0);
  EXPECT_EQ(out[1], 30.0);
  // Without a row list the whole sheet is selected.
  DocumentSheetAccess all(doc);
  EXPECT_EQ(get_case_selection(all, flags), 5);
  EXPECT_EQ(get_all_values(all, out, 1, nullptr), 5);
}

TEST_F(DataAccess, AllAndAnyModes) {
  // B's second value is its own missing code and C's third is empty, so cases 2 and 3 each lack
  // one variable and no case lacks all three.
  zav_fixture::Variable b = numeric("B", {1, 2, 3});
  b.missingKind = 1.0;
  b.missingCode1 = 2.0;
  CZAVGridDoc& doc = open_sheet("modes.zvd", {numeric("A", {1, 2, 3}), b, numeric("C", {1, 2, kEmpty})});
  DocumentSheetAccess sheet(doc);
  const std::int32_t vars[] = {1, 2, 3};
  std::int32_t all_mode[3] = {}, any_mode[3] = {};
  // -1 marks a case when every listed variable is missing, 1 when at least one is.
  mark_missing_cases(sheet, all_mode, vars, 3, 3, -1);
  mark_missing_cases(sheet, any_mode, vars, 3, 3, 1);
  EXPECT_EQ((std::vector<std::int32_t>(all_mode, all_mode + 3)), (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ((std::vector<std::int32_t>(any_mode, any_mode + 3)), (std::vector<std::int32_t>{0, 1, 1}));
  std::int32_t single[3] = {};
  // With no list, mode 0 looks at one variable, and the fifth argument is its number instead of a
  // list length.
  mark_missing_cases(sheet, single, nullptr, 3, 2, 0);
  EXPECT_EQ((std::vector<std::int32_t>(single, single + 3)), (std::vector<std::int32_t>{0, 1, 0}));
  double out[3];
  EXPECT_EQ(get_valid_values(sheet, out, 2, nullptr), 2);
  // This getter keeps every case in place and turns the user's code 2 into 1.0e35, so later steps
  // need to know one missing value; get_valid_values drops the case instead.
  EXPECT_EQ(get_values_with_missing(sheet, out, 2, nullptr), 3);
  EXPECT_EQ(out[1], 1.0e35);
}

TEST_F(DataAccess, StringVariablesAreDroppedWithAMessage) {
  CZAVGridDoc& doc =
      open_sheet("str.zvd", {zav_fixture::Variable::string("S1", 8, {"a", "b"}), numeric("N", {1, 2}),
                             zav_fixture::Variable::string("S2", 12, {"c", "d"})});
  std::int32_t vars[] = {1, 2, 3};
  int kept = 0;
  EXPECT_EQ(
      messages_of([&] { kept = drop_alphanumeric_variables(doc, vars, 3, 1, QStringLiteral("Selected")); }),
      "MSG -: 2 Selected variables are alphanumeric, and are ignored.\n");
  EXPECT_EQ(kept, 1);
  // The list is compacted in place, and entries beyond the returned count are not to be used.
  EXPECT_EQ(vars[0], 2);
  std::int32_t strings[] = {1, 3};
  EXPECT_EQ(messages_of(
                [&] { kept = drop_alphanumeric_variables(doc, strings, 2, 1, QStringLiteral("Selected")); }),
            "MSG -: Selected variables are all alphanumeric.\n");
  EXPECT_EQ(kept, 0);
  std::int32_t one[] = {1, 2};
  EXPECT_EQ(
      messages_of([&] { kept = drop_alphanumeric_variables(doc, one, 2, 1, QStringLiteral("Selected")); }),
      "MSG -: Selected variable is alphanumeric, and is ignored.\n");
  // With a null list and mode 0 the third argument is a single variable number, and the result is
  // 1 for a usable variable and 0 for a string one.
  EXPECT_EQ(
      messages_of([&] { kept = drop_alphanumeric_variables(doc, nullptr, 3, 0, QStringLiteral("Row")); }),
      "MSG -: Row variable is alphanumeric.\n");
  EXPECT_EQ(kept, 0);
  EXPECT_EQ(drop_alphanumeric_variables(doc, nullptr, 2, 0, QStringLiteral("Row")), 1);
  // A string column is never read as numbers.
  DocumentSheetAccess sheet(doc);
  double out[2];
  EXPECT_EQ(get_all_values(sheet, out, 3, nullptr), 0);
}

TEST_F(DataAccess, ValueLabelsReadTheirThreeBytes) {
  zav_fixture::LabelRecord labels;
  labels.variableName = "G";
  // Codes are stored as text and have to be matched by their number.
  labels.entries = {{"hundred", "100"}, {"5yrs", "5"}, {"one", "1"}};
  CZAVGridDoc& doc = open_sheet("lab.zvd", {numeric("G", {1, 5, 100})}, {labels});
  const ValueLabelRecord* record = find_category_labels("G", doc.GetValueLabels());
  ASSERT_NE(record, nullptr);
  // Variable names are matched case-sensitively.
  EXPECT_EQ(find_category_labels("g", doc.GetValueLabels()), nullptr);
  EXPECT_EQ(category_label_text(record, 100.0), "hundred");
  EXPECT_EQ(category_label_text(record, 5.0), "5yrs");
  // Comparing just three characters would take 1005 for 100 and print "hundred". A value without a
  // label is printed as a number, right-aligned in eight characters.
  EXPECT_EQ(category_label_text(record, 1005.0), "    1005");
  // A null record is a valid argument, so the result of find_category_labels can be passed on
  // unchecked.
  EXPECT_EQ(category_label_text(nullptr, 2.5), "     2.5");
}

}  // namespace
