/*
 * Builds one small equation model by hand and checks which parameter names and kind codes are
 * listed from it, then checks the plain list operations on their own. PairModel supplies the label
 * tables, the free cells and the counts; the two ParameterPairs tests pass them to the listing
 * functions, and the entries helper turns the result into pairs that can be compared. List order
 * matters throughout, because entries are looked up and removed by position.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/equation_tables.h"
#include "services/parameter_pair_lists.h"

namespace {

// Copies text and kind in list order, so one comparison catches a wrong name, a wrong code or a
// wrong place.
std::vector<std::pair<std::string, int>> entries(const NamedEntryList& list) {
  std::vector<std::pair<std::string, int>> out;
  for (const NamedEntry& e : list) out.emplace_back(e.text, e.kind);
  return out;
}

LabelEntry name(const char* text, std::int16_t number = 0) {
  LabelEntry e;
  e.set_label(text);
  e.set_code_name(text);
  e.number = number;
  return e;
}

// Independents V999, E1, E2 (free (2,2), (3,2), (3,3)); dependents V1 on
// V999 and E1, V2 on V999, E2 and V1. Blocks: 1 independent measured
// (V999), 2 independent factors, 1 dependent measured; the kind-code buffer
// is sized 2 by the free counts, fewer than the 8 parameters.
struct PairModel {
  // The measured counts split the label lists by position: V999 comes first as measured, then the
  // factors E1 and E2. V1 is the measured dependent and V2 the factor, which is why their
  // coefficients get different kinds below.
  GroupEquationTable tables;
  GroupCovarianceTable counts;
  PairModel() {
    counts.independentMeasured = 1;
    counts.independentFactors = 2;
    counts.dependentMeasured = 1;
    counts.freeGammaCount = 2;
    tables.hasConstant = 1;
    tables.gammaColumns = 3;
    tables.independentLabels = {name("V999", 999), name("E1"), name("E2")};
    tables.varianceCells.resize(10);
    // Every cell starts as fixed, so the three cells freed next are the only variances and
    // covariances that are listed.
    for (auto& cell : tables.varianceCells) cell.state = kStateFixed;
    tables.variance(2, 2)->state = kStateFree;
    tables.variance(3, 2)->state = kStateFree;
    tables.variance(3, 3)->state = kStateFree;
    tables.gammaRows = 2;
    tables.dependentRowLabels = {name("V1"), name("V2")};
    // Stored row by row with three columns: V1 has 1, 1, 0 (V999 and E1) and V2 has 1, 0, 1 (V999
    // and E2).
    tables.gammaCodes = {1, 1, 0, 1, 0, 1};
    tables.betaRows = 2;
    tables.betaColumns = 2;
    tables.dependentColumnLabels = {name("V1"), name("V2")};
    tables.betaCodes = {0, 0, 1, 0};
  }
};

TEST(ParameterPairs, SingleGroupPairsAndKindsWithoutOverrun) {
  PairModel m;
  NamedEntryList list = new_entry_list();
  list_pair_names(list, m.tables, m.counts);
  const std::vector<std::pair<std::string, int>> expected = {
      {"(E1,E1)", 1}, {"(E2,E1)", 3},    {"(E2,E2)", 1}, {"(V1,V999)", 7},
      {"(V1,E1)", 4}, {"(V2,V999)", 11}, {"(V2,E2)", 5}, {"(V2,V1)", 9},
  };
  EXPECT_EQ(entries(list), expected);
  // The buffer ends with one code for each listed pair, eight here, in the same order as the list,
  // although the free count alone would give two.
  ASSERT_EQ(m.tables.workBuffer.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(m.tables.workBuffer[i], expected[i].second);

  // Removal modes: 4 drops the covariances (kind 3), 3 nothing, 7 all.
  remove_entries(list, 0, 3);
  EXPECT_EQ(count_entries(list), 8);
  remove_entries(list, 0, 4);
  EXPECT_EQ(count_entries(list), 7);
  // With (E2,E1) gone from index 1, the entry behind it moves up.
  EXPECT_STREQ(get_entry_at(list, 1, nullptr), "(E2,E2)");
  // An entry already listed is not added again, but the comparison is case-sensitive, so (e1,E1)
  // counts as new.
  append_unique_entry(list, "(E1,E1)", 1);
  EXPECT_EQ(count_entries(list), 7);
  append_unique_entry(list, "(e1,E1)", 1);
  EXPECT_EQ(count_entries(list), 8);
  remove_entries(list, 0, 7);
  EXPECT_FALSE(has_entries(list));

  clear_data_info_record(m.tables);
  EXPECT_TRUE(m.tables.workBuffer.empty());
  EXPECT_EQ(m.tables.gammaColumns, 3);  // the counts stay
  EXPECT_EQ(m.tables.hasConstant, 0);
}

TEST(ParameterPairs, GroupPairsNameTheGroupAndTheConstantColumn) {
  PairModel m;  // V999 is column 1
  NamedEntryList list;
  // The order is that of the single-group list, with the group number put in front. The kinds
  // differ: (E1,E1) has 6 instead of 1, and (V1,V999) has 12 instead of 7.
  list_group_pair_names(list, m.tables, m.counts, 2);
  const auto got = entries(list);
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0], (std::pair<std::string, int>{"(2,E1,E1)", 6}));  // i = 2 <= A + m
  EXPECT_EQ(got[3], (std::pair<std::string, int>{"(2,V1,V999)", 12}));
  EXPECT_EQ(got[5], (std::pair<std::string, int>{"(2,V2,V999)", 13}));
}

TEST(NamedEntries, ListOperations) {
  NamedEntryList list = new_entry_list();
  EXPECT_FALSE(has_entries(list));
  append_entry(list, "a", 1);
  ASSERT_TRUE(has_entries(list));
  EXPECT_EQ(count_entries(list), 1);
  EXPECT_EQ(list[0].text_size(), 3);
  append_entry(list, "b", 2);
  append_entry(list, "c", 8888);
  append_entry(list, "d", 2);
  std::int32_t kind = -1;
  EXPECT_STREQ(get_entry_at(list, 3, &kind), "d");
  EXPECT_EQ(kind, 2);
  // Reset so that the failed lookup, one past the last index, can be seen to leave the caller's
  // value alone.
  kind = -1;
  EXPECT_EQ(get_entry_at(list, 4, &kind), nullptr);
  EXPECT_EQ(kind, -1);

  // Removing one entry also removes the entry already marked 8888.
  remove_entry(list, 1);
  EXPECT_EQ(entries(list), (std::vector<std::pair<std::string, int>>{{"a", 1}, {"d", 2}}));
  // Walking backwards visits the same entries in reverse.
  ASSERT_EQ(count_entries(list), 2);
  EXPECT_EQ(list.rbegin()->text, "d");
  EXPECT_EQ(std::next(list.rbegin())->text, "a");

  remove_entries_by_kind(list, 1);
  EXPECT_EQ(list.front().text, "d");
  EXPECT_EQ(count_entries(list), 1);
  remove_entries(list, 5, 0);  // out of range: nothing
  EXPECT_EQ(count_entries(list), 1);
  // Mode 0 goes by the index: 5 matched no entry, while 0 takes the last one left.
  remove_entries(list, 0, 0);
  EXPECT_FALSE(has_entries(list));
}

}  // namespace
