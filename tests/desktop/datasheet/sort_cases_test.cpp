// Data > Sort: the case order by up to three keys, every column moved with
// its case, and the sheet's modified flag and undo history.
#include <QComboBox>
#include <QRadioButton>
#include <bit>

#include "data_operations_support.h"
#include "datasheet/sort_dialog.h"

namespace {

using data_operations::DataOperationTest;
using data_operations::M;
using data_operations::Variable;

// Drives "Sort Variables": key slot k gets variable `variable` (0-based) in
// direction `ascending`; OK.
struct Key {
  int slot, variable;
  bool ascending;
};
DialogDriver choose(std::vector<Key> keys, bool* stayed_open = nullptr) {
  return [keys, stayed_open](QDialog& d) {
    auto& dialog = dynamic_cast<CdlgGridDataSort&>(d);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sort Variables"));
    for (const Key& k : keys) {
      dialog.m_keys[k.slot]->setCurrentIndex(k.variable);
      (k.ascending ? dialog.m_ascending[k.slot] : dialog.m_descending[k.slot])->setChecked(true);
    }
    dialog.accept();
    if (stayed_open) *stayed_open = dialog.result() == -1;
  };
}

using SortCases = DataOperationTest;

TEST_F(SortCases, TwoKeysInOppositeDirectionsMoveEveryColumnBitForBit) {
  const double tenth_sum = 0.1 + 0.2;  // 0.30000000000000004
  const std::string long_text(300, 'x');
  CZAVGridView* v = sheet({Variable::numeric("K1", {1, 2, 1, 2}), Variable::numeric("K2", {5, 3, 7, 4}),
                           Variable::numeric("X", {tenth_sum, 1, 2, 3}),
                           Variable::string("S", 300, {"a", "b", long_text, "d"})});
  ASSERT_NE(v, nullptr);
  run_command(cmd::kDataSort, choose({{0, 0, true}, {1, 1, false}}));
  // R: order(c(1,2,1,2), -c(5,3,7,4)) is 3 1 4 2.
  EXPECT_EQ(numbers(v, 1), (std::vector<double>{1, 1, 2, 2}));
  EXPECT_EQ(numbers(v, 2), (std::vector<double>{7, 5, 4, 3}));
  const std::vector<double> x = numbers(v, 3);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(x[1]), std::bit_cast<std::uint64_t>(tenth_sum));
  EXPECT_EQ(x, (std::vector<double>{2, tenth_sum, 3, 1}));
  EXPECT_EQ(texts(v, 4), (std::vector<std::string>{long_text, "a", "d", "b"}));
  EXPECT_EQ(v->GetDocument()->GetVariableName(3), "S");
}

TEST_F(SortCases, EmptyCellsAndTextKeysAndKeysMovedUp) {
  // Variable 3 chosen alone, descending: empty cells come first.
  CZAVGridView* v = sheet({Variable::numeric("A", {1, 2, 3}), Variable::numeric("B", {0, 0, 0}),
                           Variable::numeric("C", {3, M, 1})});
  run_command(cmd::kDataSort, choose({{2, 2, false}}));
  EXPECT_EQ(numbers(v, 3), (std::vector<double>{M, 3, 1}));
  EXPECT_EQ(numbers(v, 1), (std::vector<double>{2, 1, 3}));
  // Text key: bytes compare unsigned, capitals first; R's
  // order(c("b","B","a"), method = "radix") is 2 3 1.
  CZAVGridView* t = sheet({Variable::string("T", 4, {"b", "B", "a"}), Variable::numeric("N", {1, 2, 3})});
  run_command(cmd::kDataSort, choose({{0, 0, true}}));
  EXPECT_EQ(texts(t, 1), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_EQ(numbers(t, 2), (std::vector<double>{2, 3, 1}));
  // Variables 1 and 3 chosen: a text second key sorts within runs of the first.
  CZAVGridView* w = sheet({Variable::numeric("G", {2, 1, 2, 1}), Variable::numeric("Y", {0, 0, 0, 0}),
                           Variable::string("U", 3, {"zz", "b", "aa", "a"})});
  run_command(cmd::kDataSort, choose({{0, 0, true}, {2, 2, true}}));
  EXPECT_EQ(texts(w, 3), (std::vector<std::string>{"a", "b", "aa", "zz"}));
  // One case and no case keep their data.
  CZAVGridView* one = sheet({Variable::numeric("A", {4})});
  run_command(cmd::kDataSort, choose({{0, 0, false}}));
  EXPECT_EQ(numbers(one, 1), (std::vector<double>{4}));
  CZAVGridView* none = sheet({Variable::numeric("A", {})});
  run_command(cmd::kDataSort, choose({{0, 0, true}}));
  EXPECT_EQ(none->GetDocument()->GetRowCount(), 0);
}

TEST_F(SortCases, OkMarksModifiedAndClearsUndoCancelDoesNeither) {
  CZAVGridView* v = sheet({Variable::numeric("A", {4, 1, 2})});
  CZAVGridDoc* doc = v->GetDocument();
  make_undoable_edit(v, 1, 3);
  bool stayed_open = false;
  EXPECT_EQ(messages_of([&] { run_command(cmd::kDataSort, choose({}, &stayed_open)); }),
            "MSG -:  No sort variables are selected !\n");
  EXPECT_TRUE(stayed_open);
  EXPECT_FALSE(doc->IsModified());
  run_command(cmd::kDataSort, [](QDialog& d) {
    dynamic_cast<CdlgGridDataSort&>(d).m_keys[0]->setCurrentIndex(0);
    d.reject();
  });
  EXPECT_FALSE(doc->IsModified());
  EXPECT_GT(v->undo_stack()->count(), 0);
  EXPECT_EQ(numbers(v, 1), (std::vector<double>{3, 1, 2}));
  run_command(cmd::kDataSort, choose({{0, 0, true}}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(v->undo_stack()->count(), 0);
  EXPECT_EQ(numbers(v, 1), (std::vector<double>{1, 2, 3}));
}

}  // namespace
