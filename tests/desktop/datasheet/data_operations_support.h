// The Data operations' tests: a started zavdesk with a sheet open in a
// window, its columns read back, and the dialogs driven as a user would.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QUndoStack>
#include <cstring>
#include <string>
#include <vector>

#include "../desk_test_support.h"
#include "engine/driver/zavcalc_fixture.h"
#include "platform/choosers.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"

namespace data_operations {

using zav_fixture::Variable;

inline constexpr double M = 1.0e35;

// The (value text, label) entries of the document's category record of
// `name`; none when it has no record.
struct Pair {
  std::string value, label;
  bool operator==(const Pair&) const = default;
};
inline std::vector<Pair> category_pairs(const CZAVGridDoc* doc, const std::string& name) {
  std::vector<Pair> out;
  for (const ValueLabelRecord& r : doc->GetValueLabels())
    if (r.name() == name) {
      for (int i = 0; i < r.entryCount; ++i)
        out.push_back({std::string(r.entries[i].value.data(), strnlen(r.entries[i].value.data(), 3)),
                       std::string(r.entries[i].label.data(), strnlen(r.entries[i].label.data(), 9))});
      break;
    }
  return out;
}

// zavcalc's report of a job reading `data` (in `folder`) as raw data.
inline std::string zavcalc_report(const QString& folder, const char* data, int variables, int cases) {
  QFile job(folder + QStringLiteral("/read.zav"));
  EXPECT_TRUE(job.open(QIODevice::WriteOnly));
  job.write(QStringLiteral("/TITLE\n read\n/SPECIFICATIONS\n DATA='%1'; VARIABLES=%2; CASES=%3;\n"
                           " METHOD=ML; MATRIX=RAW;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n"
                           " V1 = *; E2 = *;\n/END\n")
                .arg(QString::fromLatin1(data))
                .arg(variables)
                .arg(cases)
                .toLatin1());
  job.close();
  QProcess run;
  run.setWorkingDirectory(folder);
  run.start(QString::fromStdString(zav::testing::zavcalc_program()),
            {QStringLiteral("IN=read.zav"), QStringLiteral("OUT=read.out")});
  EXPECT_TRUE(run.waitForFinished(60000));
  QFile out(folder + QStringLiteral("/read.out"));
  EXPECT_TRUE(out.open(QIODevice::ReadOnly));
  return out.readAll().toStdString();
}

// The frame's menu-bar action `item` of menu `title`, the menu updated as
// when the user opens it; null when there is none.
inline QAction* menu_action(QMainWindow* frame, const QString& title, const QString& item) {
  for (QAction* top : frame->menuBar()->actions())
    if (top->text().remove(QLatin1Char('&')) == title && top->menu()) {
      emit top->menu()->aboutToShow();
      for (QAction* a : top->menu()->actions())
        if (a->text().remove(QLatin1Char('&')) == item) return a;
    }
  return nullptr;
}

class DataOperationTest : public desk_test::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    clear_dialog_drivers();
    clear_chooser_answers();
  }
  void TearDown() override {
    clear_dialog_drivers();
    clear_chooser_answers();
    DeskTest::TearDown();
  }
  // A sheet of `variables` (and `labels`) open in its own window, in front.
  CZAVGridView* sheet(std::vector<Variable> variables, std::vector<zav_fixture::LabelRecord> labels = {}) {
    zav_fixture::Sheet s;
    s.variables = std::move(variables);
    s.labels = std::move(labels);
    CZAVGridDoc* doc = open_sheet(write_sheet("sheet" + std::to_string(++count_) + ".zvd", s));
    if (doc) activate(doc);
    return view_of(doc);
  }
  static std::vector<double> numbers(CZAVGridView* view, int k) {
    std::vector<double> v(static_cast<std::size_t>(view->GetDocument()->GetRowCount()));
    EXPECT_TRUE(view->GetColumnData(k, v.data()));
    return v;
  }
  static std::vector<std::string> texts(CZAVGridView* view, int k) {
    const CZAVGridDoc* doc = view->GetDocument();
    const int width = doc->GetVariableRecord(k - 1).width;
    std::vector<char> bytes(static_cast<std::size_t>(doc->GetRowCount()) * width);
    EXPECT_TRUE(view->GetColumnData(k, bytes.data()));
    std::vector<std::string> out;
    for (int r = 0; r < doc->GetRowCount(); ++r) {
      const char* cell = bytes.data() + static_cast<std::size_t>(r) * width;
      out.emplace_back(cell, strnlen(cell, static_cast<std::size_t>(width)));
    }
    return out;
  }
  // An undoable edit in the grid (row 1 of `column` becomes `value`), so
  // that a later change can be seen to clear the history.
  static void make_undoable_edit(CZAVGridView* view, int column, double value) {
    view->store_cell(1, column, QString::number(value));
    EXPECT_GT(view->undo_stack()->count(), 0);
    view->GetDocument()->SetModifiedFlag(false);
  }
  // Sends the command `id` to the window in front; `drive` runs its dialog.
  void run_command(int id, DialogDriver drive) {
    queue_dialog_driver(std::move(drive));
    frame()->route_command(id);
    desk_test::process_events();
    clear_dialog_drivers();
  }
  int count_ = 0;
};

}  // namespace data_operations
