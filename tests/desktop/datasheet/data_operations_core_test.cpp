// The Data operations over a document alone (no window): the sort of the
// cases, equal groups, lagged series and reversed codes.
#include <cstring>

#include "datasheet/contract_variables.h"
#include "datasheet/expand_variables.h"
#include "datasheet/grouping.h"
#include "datasheet/join_files.h"
#include "datasheet/merge_files.h"
#include "datasheet/reverse_categories.h"
#include "datasheet/series_operations.h"
#include "datasheet/sort_cases.h"
#include "sheet_test_support.h"
#include "statistics/library/data_sheet_access.h"

namespace {

using zav_fixture::Variable;
// Stands for a missing number. The cases below expect it wherever a result has no value, and as
// sort input it ranks above ordinary numbers.
constexpr double M = 1.0e35;

class DataOperationsCore : public SheetTest {};

TEST_F(DataOperationsCore, SortByTextThenNumberMovesWideTexts) {
  const std::string wide_a(300, 'a'), wide_b(299, 'b');
  zav_fixture::Sheet s;
  // "B" sorts before "a", so the text order is by character code, not by alphabet. With N
  // descending inside equal texts, the source cases come out as 5, 4, 2, 3, 1.
  s.variables = {Variable::string("T", 3, {"b", "a", "b", "a", "B"}), Variable::numeric("N", {2, 1, M, 3, 0}),
                 Variable::string("W", 300, {wide_b, "x", wide_a, "y", "z"})};
  auto doc = open(write_sheet("sort.zvd", s));
  DocumentSheetAccess access(*doc);
  // T ascending, then N descending within equal texts.
  ASSERT_TRUE(sort_cases(access, {{0, true}, {1, false}}));
  EXPECT_TRUE(doc->IsModified());
  std::vector<double> n(5);
  // Columns are read from 1 here, while the sort keys above count from 0, so column 2 is the N of
  // key 1.
  ASSERT_TRUE(access.read_column(2, n.data()));
  EXPECT_EQ(n, (std::vector<double>{0, 3, 1, M, 2}));
  std::vector<char> w(5 * 300);
  ASSERT_TRUE(access.read_column(3, w.data()));
  EXPECT_EQ(std::string(w.data(), strnlen(w.data(), 300)), "z");
  // A 300-character text fills its cell and leaves no room for a terminator, so the length must be
  // bounded by the width.
  EXPECT_EQ(std::string(w.data() + 3 * 300, strnlen(w.data() + 3 * 300, 300)), wide_a);
  EXPECT_EQ(std::string(w.data() + 4 * 300, strnlen(w.data() + 4 * 300, 300)), wide_b);
  // A key out of range sorts nothing.
  doc->SetModifiedFlag(false);
  EXPECT_FALSE(sort_cases(access, {{7, true}}));
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DataOperationsCore, EqualGroupsAndSeriesOfMissingValues) {
  DataSheetVariableRecord range = DataSheetVariableRecord::default_record();
  range.missingKind = 4;  // 90 .. 99
  // The low end of the range sits in missingCode3 and the high end in missingCode2.
  range.missingCode3 = 90;
  range.missingCode2 = 99;
  bool same = false;
  // 95 and 91 fall in the missing range, so only 1, 2, 3 and 4 are shared out, two to each group.
  EXPECT_EQ(equal_groups({95, 1, 2, 91, 3, 4}, 2, range, &same), (std::vector<double>{M, 1, 1, M, 2, 2}));
  EXPECT_TRUE(same);
  // No valid value: every case is left without a group.
  EXPECT_EQ(equal_groups({M, 92}, 3, range, &same), (std::vector<double>{M, M}));
  EXPECT_TRUE(same);
  // Each case has the following one subtracted from it: 4 - 9 gives -5. The last case has no
  // successor, and a missing value on either side makes the result missing.
  EXPECT_EQ(lag_differences({1, 95, 4, 9}, 1, range), (std::vector<double>{M, M, -5, M}));
  // The missing 95 is passed over, so the first case averages 1, 4 and 9. From the later cases on,
  // fewer than three valid values remain.
  EXPECT_EQ(moving_average({1, 95, 4, 9}, 3, range), (std::vector<double>{14.0 / 3, M, M, M}));
}

TEST_F(DataOperationsCore, ReverseSortsTheRecordFirst) {
  ValueLabelRecord r;
  set_name_slot(r.variableName.data(), "C");
  set_category_entry(r, 0, "HIGH", "3");
  set_category_entry(r, 1, "LOW", "1");
  set_category_entry(r, 2, "MID", "2");
  r.entryCount = 3;
  std::vector<double> values{1, 2, 3, 4};
  // The entries are ordered by value first (LOW 1, MID 2, HIGH 3), then the codes are mirrored, so
  // LOW comes first and now carries 3. The value 4 has no entry and stays as it is.
  reverse_categories(r, values, true, false);
  EXPECT_EQ(values, (std::vector<double>{3, 2, 1, 4}));
  EXPECT_STREQ(r.entries[0].label.data(), "LOW");
  EXPECT_EQ(std::string(r.entries[0].value.data(), 1), "3");
}

TEST_F(DataOperationsCore, ExpandAndContractLayTextsInTheirWidth) {
  zav_fixture::Sheet s;
  s.variables = {Variable::numeric("CL", {1, 1, 2}), Variable::string("W", 5, {"abcde", "ab", "x"}),
                 Variable::numeric("X", {1, 2, 3})};
  auto doc = open(write_sheet("wide.zvd", s));
  DocumentSheetAccess access(*doc);
  SheetFileContent flat;
  // Variable 0 is the cluster and each cluster gets two places. Cluster 1 fills both and cluster 2
  // only the first, which leaves its WB cell as zero bytes.
  ASSERT_TRUE(expand_variables(access, {true, 0, 2}, qpath("expand_data.zvd"), &flat));
  EXPECT_EQ(flat.names, (std::vector<std::string>{"CL", "WA", "WB", "XA", "XB"}));
  EXPECT_EQ(flat.header.rowCount, 2);
  // Two rows of width 5. Asserted, because the iterator arithmetic below would run past a shorter
  // buffer.
  ASSERT_EQ(flat.cells[1].size(), 10u);
  EXPECT_EQ(std::string(flat.cells[1].begin(), flat.cells[1].begin() + 5), "abcde");
  EXPECT_EQ(std::string(flat.cells[2].begin() + 5, flat.cells[2].end()), std::string(5, '\0'));
  SheetFileContent clustered;
  // CL and X become the two positions of G, so three cases give six rows, and W, which is not
  // contracted, is repeated in both rows of its case.
  ASSERT_TRUE(contract_variables(access, {{"G", {0, 2}}}, false, qpath("contract_data.zvd"), &clustered));
  EXPECT_EQ(clustered.names, (std::vector<std::string>{"W", "G"}));
  EXPECT_EQ(clustered.header.rowCount, 6);
  ASSERT_EQ(clustered.cells[0].size(), 30u);
  // Case 2 of the result (the second source case, first position).
  EXPECT_EQ(std::string(clustered.cells[0].begin() + 10, clustered.cells[0].begin() + 15),
            std::string("ab\0\0\0", 5));
  EXPECT_EQ(std::string(clustered.cells[0].begin() + 5, clustered.cells[0].begin() + 10), "abcde");
  // Six rows of 8-byte doubles.
  EXPECT_EQ(clustered.cells[1].size(), 48u);
}

TEST_F(DataOperationsCore, JoinAndMergeCarryTextsInTheirWidths) {
  zav_fixture::Sheet a, b;
  a.variables = {Variable::numeric("K", {1, 2}), Variable::string("T", 3, {"abc", "d"})};
  b.variables = {Variable::numeric("K", {2, M}), Variable::string("T", 6, {"efghij", "k"})};
  auto s1 = open(write_sheet("a.zvd", a));
  auto s2 = open(write_sheet("b.zvd", b));
  JoinSide j1{s1.get(), {0, 1}, 0}, j2{s2.get(), {0, 1}, 0};
  SheetFileContent joined;
  // Key 2 is matched, while key 1 and the missing key each keep a row of their own, which makes
  // three rows. The side without a partner is filled with zero bytes.
  ASSERT_EQ(join_files(j1, j2, JoinMode::Either, qpath("t.zvd"), &joined), JoinOutcome::Done);
  EXPECT_EQ(joined.header.rowCount, 3);
  ASSERT_EQ(joined.cells[3].size(), 18u);
  EXPECT_EQ(std::string(joined.cells[3].begin() + 6, joined.cells[3].begin() + 12), "efghij");
  EXPECT_EQ(std::string(joined.cells[1].begin() + 6, joined.cells[1].end()), std::string(3, '\0'));
  SheetFileContent merged;
  std::string mismatch;
  ASSERT_EQ(merge_files({s1.get(), {0, 1}}, {s2.get(), {0, 1}}, true, qpath("m.zvd"), &merged, &mismatch),
            MergeOutcome::Done);
  // T is 3 wide in one file and 6 in the other. The merged column takes the wider, and the shorter
  // texts are padded with zero bytes.
  EXPECT_EQ(merged.records[1].width, 6);
  ASSERT_EQ(merged.cells[1].size(), 24u);
  EXPECT_EQ(std::string(merged.cells[1].begin(), merged.cells[1].begin() + 6), std::string("abc\0\0\0", 6));
  // The second file's cases follow the first file's two, so its first text starts at 2 * 6 = 12.
  EXPECT_EQ(std::string(merged.cells[1].begin() + 12, merged.cells[1].begin() + 18), "efghij");
}

}  // namespace
