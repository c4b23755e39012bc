// The variable selection of a join or merge source: picks in any order
// stored in file order, the refused move, all and none, Cancel.
#include <QLabel>
#include <QListWidget>

#include "data_operations_support.h"
#include "datasheet/source_pair.h"
#include "datasheet/variable_selection_dialog.h"

namespace {

using data_operations::DataOperationTest;
using data_operations::Variable;

class VariableSelection : public DataOperationTest {
 protected:
  void SetUp() override {
    DataOperationTest::SetUp();
    zav_fixture::Sheet s;
    s.fileName = "source.zvd";
    for (const char* n : {"A", "B", "C", "D", "E", "F", "G"})
      s.variables.push_back(Variable::numeric(n, {1}));
    ASSERT_TRUE(doc_.OnOpenDocument(write_sheet("source.zvd", s)));
    pair_.source[1] = &doc_;
    pair_.selection[1] = {0, 1, 2, 3, 4, 5, 6};
  }
  static void pick(QListWidget* list, int row) {
    list->clearSelection();
    list->item(row)->setSelected(true);
  }
  CZAVGridDoc doc_;
  SourcePair pair_;
};

TEST_F(VariableSelection, PicksAreStoredInFileOrder) {
  CdlgGridSelVariable d(&pair_, 2);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Variable Selection Dialog Box"));
  EXPECT_EQ(d.m_fileName->text(), QStringLiteral("source.zvd"));
  EXPECT_EQ(d.m_chosen->count(), 7);
  d.OnRemoveAll();
  EXPECT_EQ(d.m_available->count(), 7);
  EXPECT_EQ(messages_of([&] { d.OnChoose(); }), "MSG -:  Do not Select Variable !\n");
  pick(d.m_available, 5);  // F
  d.OnChoose();
  pick(d.m_available, 2);  // C
  d.OnChoose();
  pick(d.m_available, 2);  // D, now third of the rest
  d.OnChoose();
  ASSERT_EQ(d.m_chosen->count(), 3);
  EXPECT_EQ(d.m_chosen->item(0)->text(), QStringLiteral("C"));
  EXPECT_EQ(d.m_chosen->item(2)->text(), QStringLiteral("F"));
  d.accept();
  EXPECT_EQ(pair_.selection[1], (std::vector<std::int32_t>{2, 3, 5}));

  // Reopened: the stored selection on the right; several move at once.
  CdlgGridSelVariable e(&pair_, 2);
  EXPECT_EQ(e.m_chosen->count(), 3);
  e.m_available->item(0)->setSelected(true);
  e.m_available->item(3)->setSelected(true);
  e.OnChoose();
  pick(e.m_chosen, 1);  // C back
  e.OnRemove();
  EXPECT_EQ(messages_of([&] {
              e.m_chosen->clearSelection();
              e.OnRemove();
            }),
            "MSG -:  Do not Select Variable !\n");
  e.reject();
  EXPECT_EQ(pair_.selection[1], (std::vector<std::int32_t>{2, 3, 5}));
  CdlgGridSelVariable f(&pair_, 2);
  f.OnChooseAll();
  f.OnRemoveAll();
  f.accept();
  EXPECT_EQ(pair_.selected_count(2), 0);
}

}  // namespace
