/*
 * Opens several data sheets at once and checks which sheet and which window the lookup functions
 * name as current, and which sheet a file path leads to. Two answers are kept apart: the current
 * sheet, which depends on a running command's window, a preferred mark and the order of opening,
 * and the application's active sheet, which follows window activation. The tests hold the document
 * pointers from opening and compare them with each lookup. The last test carries the rule into
 * Save As, where the command must store the selection of the window it was sent to.
 */
#include "datasheet/document_lookup.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QRadioButton>

#include "../desk_test_support.h"
#include "datasheet/save_data_dialog.h"
#include "platform/command_context.h"
#include "statistics/statistics.h"

namespace {

using desk_test::DeskTest;

class DocumentLookupTest : public DeskTest {
 protected:
  // Runs the pending events after the close, so that the next lookup sees the finished state; the
  // tests do not use the pointer again.
  void close(CZAVGridDoc* doc) {
    doc->OnCloseDocument();
    desk_test::process_events();
  }
};

TEST_F(DocumentLookupTest, CurrentSheetIsTheLastOpenedOrTheCommandsOwn) {
  EXPECT_EQ(get_current_data_sheet(), nullptr);
  EXPECT_EQ(get_data_sheet_view(), nullptr);
  CZAVGridDoc* a = open_sheet(write_sheet("a.zvd", zav_fixture::f3_sheet()));
  CZAVGridDoc* b = open_sheet(write_sheet("b.zvd", zav_fixture::f3_sheet()));
  CZAVGridDoc* c = open_sheet(write_sheet("c.zvd", zav_fixture::f3_sheet()));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(get_current_data_sheet(), c);
  EXPECT_EQ(get_last_data_sheet(), c);
  EXPECT_EQ(get_data_sheet_view(), view_of(c));

  // While a command of A's window runs, A is the current sheet.
  {
    // The inner block ends the scope, and with it the command: the check right after it expects
    // the last opened sheet again.
    CommandViewScope scope(view_of(a));
    EXPECT_EQ(get_current_data_sheet(), a);
    EXPECT_EQ(get_data_sheet_view(), view_of(a));
  }
  EXPECT_EQ(get_current_data_sheet(), c);

  // A preferred sheet wins.
  b->m_bPreferred = 1;
  // The mark beats the order of opening, since c was opened after b. It is cleared again because
  // the checks below expect c.
  EXPECT_EQ(get_current_data_sheet(), b);
  b->m_bPreferred = 0;

  // Closing the oldest sheet changes nothing, closing the last opened one falls back to b, and
  // closing b must give null and not a stale pointer.
  close(a);
  EXPECT_EQ(get_current_data_sheet(), c);
  close(c);
  EXPECT_EQ(get_current_data_sheet(), b);
  EXPECT_EQ(app_->GetActiveGridDoc(), b);
  close(b);
  EXPECT_EQ(get_current_data_sheet(), nullptr);
  EXPECT_EQ(app_->GetActiveGridDoc(), nullptr);
}

// A second window on a sheet whose command 9999 notes the current sheet.
class ProbeView : public QWidget, public CView {
 public:
  ProbeView() {
    // The lookups run inside the handler, so they record what a command sees while it is being
    // routed.
    on_command(9999, [this](int) {
      seen = get_current_data_sheet();
      seen_view = get_data_sheet_view();
    });
  }
  CZAVGridDoc* seen = nullptr;
  // Starts as a value no lookup returns, so a null found by the command differs from a handler
  // that never ran. It is only compared, not dereferenced.
  CZAVGridView* seen_view = reinterpret_cast<CZAVGridView*>(1);
};

TEST_F(DocumentLookupTest, RoutedCommandSeesTheSheetOfItsWindow) {
  CZAVGridDoc* a = open_sheet(write_sheet("a.zvd", zav_fixture::f3_sheet()));
  CZAVGridDoc* b = open_sheet(write_sheet("b.zvd", zav_fixture::f3_sheet()));
  ASSERT_TRUE(a && b);
  auto* probe = new ProbeView;
  // The probe belongs to a, the sheet opened first; a lookup that only took the last opened sheet
  // would give b and fail.
  a->AddView(probe);
  auto* child = new CChildFrame(probe, probe, 133);
  frame()->add_child(child);
  desk_test::process_events();
  // The command is meant for the probe, so its window must be in front before routing.
  ASSERT_EQ(frame()->active_view(), probe);
  EXPECT_TRUE(frame()->route_command(9999));
  EXPECT_EQ(probe->seen, a);
  EXPECT_EQ(probe->seen_view, view_of(a));  // the probe is no grid view: the sheet's first
  EXPECT_EQ(get_current_data_sheet(), b);
}

TEST_F(DocumentLookupTest, FindBySamePathButNotOtherCase) {
  const QString pb = write_sheet("b.zvd", zav_fixture::f3_sheet());
  CZAVGridDoc* b = open_sheet(pb);
  ASSERT_NE(b, nullptr);
  // The link gives a path with another name that leads to the same file, so comparing path texts
  // alone would not find b.
  ASSERT_TRUE(QFile::link(pb, dir_.path() + QStringLiteral("/sym.zvd")));
  EXPECT_EQ(find_data_sheet_by_path(dir_.path() + QStringLiteral("/./b.zvd")), b);
  EXPECT_EQ(find_data_sheet_by_path(dir_.path() + QStringLiteral("/sym.zvd")), b);
  EXPECT_EQ(find_data_sheet_by_path(dir_.path() + QStringLiteral("/B.zvd")), nullptr);
  EXPECT_EQ(find_data_sheet_by_path(dir_.path() + QStringLiteral("/B.ZVD")), nullptr);
  EXPECT_EQ(find_output_doc_by_path(pb), nullptr);
}

TEST_F(DocumentLookupTest, ActiveGridDocFollowsActivation) {
  CZAVGridDoc* a = open_sheet(write_sheet("a.zvd", zav_fixture::f3_sheet()));
  CZAVGridDoc* b = open_sheet(write_sheet("b.zvd", zav_fixture::f3_sheet()));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(app_->GetActiveGridDoc(), b);
  activate(a);
  EXPECT_EQ(app_->GetActiveGridDoc(), a);
  EXPECT_EQ(get_current_data_sheet(), b);  // the lookup does not follow activation
  EXPECT_EQ(frame()->active_view(), view_of(a));
}

TEST_F(DocumentLookupTest, SaveAsFromAWindowSavesThatWindowsSelectedRows) {
  // Three sheets whose cell (r, 1) holds 10 * sheet + r.
  const auto sheet = [](int k) {
    // For k = 2 the column holds 21, 22, 23, 24, so a cell's value tells both its sheet and its
    // row.
    zav_fixture::Sheet s;
    std::vector<double> cells;
    for (int r = 1; r <= 4; ++r) cells.push_back(10.0 * k + r);
    s.variables = {zav_fixture::Variable::numeric("V1", cells)};
    return s;
  };
  CZAVGridDoc* a = open_sheet(write_sheet("a.zvd", sheet(1)));
  CZAVGridDoc* b = open_sheet(write_sheet("b.zvd", sheet(2)));
  CZAVGridDoc* c = open_sheet(write_sheet("c.zvd", sheet(3)));
  ASSERT_TRUE(a && b && c);
  const QString target = dir_.path() + QStringLiteral("/rows.zvd");
  // The Save As dialog with "Save Selected Cases", then the chosen name.
  CZAVGridDoc::SetSaveAsPrompter(
      [target](CZAVGridDoc& doc, SaveSelection& selection, QString& path, QString& ext) {
        dlgGridSaveData dialog(doc, selection, selected_grid_rows(doc));
        dialog.selectedCases()->setChecked(true);
        dialog.OnOK();
        path = target;
        ext = QStringLiteral("zvd");
        return dialog.result() == QDialog::Accepted;
      });
  // b is neither the first nor the last opened sheet: rows taken from a would read 12, 13 and from
  // c 32, 33.
  activate(b);
  CZAVGridView* vb = view_of(b);
  vb->clearSelection();
  // Model indexes count from 0, so rows 1 and 2 are cases 2 and 3, the cells 22 and 23.
  vb->selectionModel()->select(QItemSelection(vb->table()->index(1, 0), vb->table()->index(2, 0)),
                               QItemSelectionModel::Select);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57604); }), "");
  desk_test::process_events();
  CZAVGridDoc* subset = find_data_sheet_by_path(target);
  ASSERT_NE(subset, nullptr);
  EXPECT_EQ(subset->ReadNumericColumn(1), (std::vector<double>{22, 23}));
  // Saving selected rows makes a sheet of its own; b keeps its title.
  EXPECT_EQ(b->GetTitle(), QStringLiteral("b.zvd"));
  // The prompter was set for the class, not for one sheet, so the usual ones are put back before
  // other tests save.
  install_data_sheet_prompters();
}

}  // namespace
