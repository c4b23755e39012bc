// The multiple regression's completion box comes before its report is
// written and its window opens; the frequency tables' box comes after their
// report. Seen by a message presenter at the moment each box asks.
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>

#include "platform/document.h"
#include "platform/message_box.h"
#include "sheet_dialog_test_support.h"
#include "statistics/analysis_dialogs.h"

namespace {

using stat_test::numeric;

// Records each box with whether the report file and its window exist then.
class ReportWatcher : public MessagePresenter {
 public:
  explicit ReportWatcher(QString report) : report_(std::move(report)) {}
  int present(int id, const QString& text, int) override {
    bool window = false;
    for (CDocument* d : CDocManager::instance().all_documents())
      if (d->GetPathName() == report_) window = true;
    seen.push_back({id, text, QFileInfo::exists(report_), window});
    return 1;
  }
  struct Box {
    int id;
    QString text;
    bool file, window;
  };
  std::vector<Box> seen;

 private:
  QString report_;
};

class RegressionOrder : public stat_test::SheetDialogTest {
 protected:
  void TearDown() override {
    install_message_presenter(nullptr);
    set_headless(true);
    SheetDialogTest::TearDown();
  }
};

TEST_F(RegressionOrder, TheBoxComesBeforeTheReportWindow) {
  CZAVGridDoc* doc = open_columns("reg.zvd", {numeric("A", {1, 2, 3, 4, 5, 6, 7, 8}),
                                              numeric("Y", {3.1, 3.9, 6.2, 6.8, 9.9, 10.1, 13.8, 15.2})});
  ASSERT_NE(doc, nullptr);
  const QString path =
      QFileInfo(out_.path() + QStringLiteral("/reg.zvd01Mar03140509.out")).absoluteFilePath();
  ReportWatcher watcher(path);
  dlgGridStatRegStandard dialog(*view_of(doc));
  highlight(dialog.variableList(), {1});
  dialog.OnSetDependent();
  ASSERT_EQ(dialog.dependent()->text(), QStringLiteral("Y"));
  highlight(dialog.variableList(), {0});
  dialog.OnAddVariable();
  install_message_presenter(&watcher);
  set_headless(false);
  dialog.OnOK();
  set_headless(true);
  install_message_presenter(nullptr);
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].id, 11821);
  EXPECT_FALSE(watcher.seen[0].file);
  EXPECT_FALSE(watcher.seen[0].window);
  EXPECT_TRUE(QFileInfo::exists(path));
  const std::vector<CDocument*> docs = CDocManager::instance().all_documents();
  EXPECT_TRUE(std::any_of(docs.begin(), docs.end(), [&](CDocument* d) { return d->GetPathName() == path; }));
  EXPECT_TRUE(stat_test::has_line(report("reg.zvd"), "STANDARD MULTIPLE REGRESSION"));
  // The frequency tables' box: the report is there by then.
  ASSERT_TRUE(QFile::remove(path));
  install_message_presenter(&watcher);
  set_headless(false);
  EXPECT_TRUE(FrequencyTables(*view_of(doc), {1}, false));
  set_headless(true);
  install_message_presenter(nullptr);
  ASSERT_EQ(watcher.seen.size(), 2u);
  EXPECT_EQ(watcher.seen[1].text, QStringLiteral("FREQUENCY TABLES DONE !"));
  EXPECT_TRUE(watcher.seen[1].file);
}

}  // namespace
