// Save As in a running zavdesk: the selection comes from the grid of the
// window the command came from, and a subset opens in a new window while
// the sheet keeps its title.
#include <QItemSelectionModel>
#include <QListWidget>
#include <QRadioButton>

#include "../desk_test_support.h"
#include "datasheet/document_lookup.h"
#include "datasheet/save_data_dialog.h"
#include "platform/command_context.h"

namespace {

using desk_test::DeskTest;

// f3 with the first column replaced by `first`.
zav_fixture::Sheet sheet_with(std::vector<double> first) {
  zav_fixture::Sheet s = zav_fixture::f3_sheet();
  s.variables[0].numbers = std::move(first);
  return s;
}

class SaveAsWindowTest : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    install_data_sheet_prompters();
  }
  void TearDown() override {
    CZAVGridDoc::SetSaveAsPrompter({});
    CZAVGridDoc::SetDocumentOpener({});
    DeskTest::TearDown();
  }
  // Answers Save As with "Save Selected Cases" (or all) and `target`.
  void answer_save_as(const QString& target, bool selected_cases, std::vector<int> leave_out = {}) {
    CZAVGridDoc::SetSaveAsPrompter([=](CZAVGridDoc& doc, SaveSelection& sel, QString& path, QString& ext) {
      dlgGridSaveData dialog(doc, sel, selected_grid_rows(doc));
      for (auto it = leave_out.rbegin(); it != leave_out.rend(); ++it)
        dialog.saveList()->item(*it)->setSelected(true);
      dialog.OnMoveToList();
      if (selected_cases) dialog.selectedCases()->setChecked(true);
      dialog.OnOK();
      path = target;
      ext = QStringLiteral("zvd");
      return dialog.result() == QDialog::Accepted;
    });
  }
  static void select_rows(CZAVGridView* view, int first, int last) {
    auto* model = view->model();
    view->selectionModel()->select(QItemSelection(model->index(first - 1, 0), model->index(last - 1, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

TEST_F(SaveAsWindowTest, SelectedCasesComeFromTheCommandsWindow) {
  CZAVGridDoc* a = open_sheet(write_sheet("a.zvd", sheet_with({11, 12, 13})));
  CZAVGridDoc* b = open_sheet(write_sheet("b.zvd", sheet_with({21, 22, 23})));
  CZAVGridDoc* c = open_sheet(write_sheet("c.zvd", sheet_with({31, 32, 33})));
  ASSERT_TRUE(a && b && c);
  // Only the current cell: no case selection.
  EXPECT_EQ(selected_grid_rows(*b), (std::vector<int>{}));
  view_of(b)->clearSelection();
  select_rows(view_of(b), 2, 3);
  select_rows(view_of(c), 1, 1);
  EXPECT_EQ(selected_grid_rows(*b), (std::vector<int>{2, 3}));
  const QString target = dir_.path() + QStringLiteral("/rows.zvd");
  answer_save_as(target, true);
  {
    CommandViewScope scope(view_of(b));
    ASSERT_TRUE(b->OnCmdMsg(57604, nullptr));
  }
  desk_test::process_events();
  CZAVGridDoc* rows = find_data_sheet_by_path(target);
  ASSERT_NE(rows, nullptr);  // opened in a window of its own
  EXPECT_NE(view_of(rows), nullptr);
  EXPECT_EQ(rows->ReadNumericColumn(1), (std::vector<double>{22, 23}));
  EXPECT_EQ(b->GetTitle(), QStringLiteral("b.zvd"));
}

TEST_F(SaveAsWindowTest, SubsetOfVariablesKeepsTheSheetsTitle) {
  CZAVGridDoc* f3 = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  ASSERT_NE(f3, nullptr);
  const QString target = dir_.path() + QStringLiteral("/sub.zvd");
  answer_save_as(target, false, {1});  // V2 to "Variable list"
  {
    CommandViewScope scope(view_of(f3));
    ASSERT_TRUE(f3->OnCmdMsg(57604, nullptr));
  }
  desk_test::process_events();
  EXPECT_EQ(QFileInfo(target).size(), 550);
  CZAVGridDoc* sub = find_data_sheet_by_path(target);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetVariableCount(), 2);
  EXPECT_EQ(sub->GetVariableName(1), "S1");
  EXPECT_EQ(f3->GetTitle(), QStringLiteral("f3.zvd"));
  EXPECT_EQ(f3->GetPathName(), dir_.path() + QStringLiteral("/f3.zvd"));
}

}  // namespace
