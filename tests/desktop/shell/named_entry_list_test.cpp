/*
 * Checks the lists that name a model's parameters as text with a kind number, and the basic
 * operations on such lists. PairModel supplies a small set of tables; the pair-listing functions
 * turn its free cells into entries, and list_pair_names() also fills kindCodes in the tables. The
 * last test works on hand-made entries and needs no model.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/model_parameter_tables.h"
#include "shell/parameter_pair_lists.h"

namespace {

// Copies text and kind into plain pairs, so a whole list can be compared in one step, order
// included.
std::vector<std::pair<std::string, int>> entries(const NamedEntryList& list) {
  std::vector<std::pair<std::string, int>> out;
  for (const NamedEntry& e : list) out.emplace_back(e.text, e.kind);
  return out;
}

ModelNameEntry name(const char* text) {
  ModelNameEntry e;
  e.set_name(text);
  return e;
}

// Independents V999, E1, E2 (free (2,2), (3,2), (3,3)); dependents V1 on
// V999 and E1, V2 on V999, E2 and V1. Blocks A = 1, B = 2, C = 1; the
// kind-code array is sized 2 by the counts, fewer than the 8 parameters.
struct PairModel {
  ModelParameterTables tables;
  ModelVariableCounts counts;
  PairModel() {
    counts.word1 = 1;
    counts.word2 = 2;
    counts.word3 = 1;
    counts.word6 = 2;
    tables.constantMarker = 1;
    tables.independentCount = 3;
    tables.independentNames = {name("V999"), name("E1"), name("E2")};
    // The cells are a lower triangle stored row by row: three variables need 3 * 4 / 2 = 6, and
    // (r,c) sits at r(r-1)/2 + c - 1. So (3,2) is at 3 + 1 = 4.
    tables.independentCells.resize(6);
    for (auto& cell : tables.independentCells) cell.words[2] = 1;  // fixed
    tables.independentCells[2].words[2] = 0;                       // (2,2)
    tables.independentCells[4].words[2] = 0;                       // (3,2)
    tables.independentCells[5].words[2] = 0;                       // (3,3)
    tables.dependentCount = 2;
    tables.dependentNames = {name("V1"), name("V2")};
    // One row per dependent and one column per independent: {1,1,0} is V1 on V999 and E1, {1,0,1}
    // is V2 on V999 and E2.
    tables.dependentOnIndependent = {1, 1, 0, 1, 0, 1};
    tables.dependentTableRows = 2;
    tables.dependentTableColumns = 2;
    tables.dependentColumnNames = {name("V1"), name("V2")};
    // Row V2, column V1 is the single 1, giving the pair (V2,V1).
    tables.dependentOnDependent = {0, 0, 1, 0};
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
  // The array must have grown from the 2 given by the counts to one code per listed pair; the size
  // is asserted before the loop indexes it.
  ASSERT_EQ(m.tables.kindCodes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(m.tables.kindCodes[i], expected[i].second);

  // Removal modes: 4 drops the covariances (kind 3), 3 nothing, 7 all.
  remove_entries(list, 0, 3);
  EXPECT_EQ(count_entries(list), 8);
  remove_entries(list, 0, 4);
  EXPECT_EQ(count_entries(list), 7);
  // Indexes start at 0 and close up after a removal: (E2,E2) was at 2 until (E2,E1) went.
  EXPECT_STREQ(get_entry_at(list, 1, nullptr), "(E2,E2)");
  append_unique_entry(list, "(E1,E1)", 1);
  EXPECT_EQ(count_entries(list), 7);
  // Uniqueness is case-sensitive, so the lower-case e makes this a new entry.
  append_unique_entry(list, "(e1,E1)", 1);
  EXPECT_EQ(count_entries(list), 8);
  remove_entries(list, 0, 7);
  EXPECT_FALSE(has_entries(list));

  clear_data_info_record(m.tables);
  EXPECT_TRUE(m.tables.kindCodes.empty());
  EXPECT_EQ(m.tables.independentCount, 3);  // the counts stay
  EXPECT_EQ(m.tables.constantMarker, 0);
}

TEST(ParameterPairs, GroupPairsNameTheGroupAndTheConstantColumn) {
  PairModel m;  // constant marker 1: V999 is column 1
  NamedEntryList list;
  // Pairs come in the same order as without a group, but the text gains the group number and the
  // kinds differ: (V1,V999) was 7 and is 12 here.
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
  // text_size() is not the character count: a one-letter text gives 3.
  EXPECT_EQ(list[0].text_size(), 3);
  append_entry(list, "b", 2);
  append_entry(list, "c", 8888);
  append_entry(list, "d", 2);
  std::int32_t kind = -1;
  EXPECT_STREQ(get_entry_at(list, 3, &kind), "d");
  EXPECT_EQ(kind, 2);
  // Reset to a value no entry has, so that the check below shows a failed lookup leaving the
  // caller's variable untouched.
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
  // In mode 0 the second argument picks the entry by index: 5 matched nothing above, while 0
  // removes the last one left.
  remove_entries(list, 0, 0);
  EXPECT_FALSE(has_entries(list));
}

}  // namespace
