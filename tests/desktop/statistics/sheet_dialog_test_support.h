// The fixture of the dialog tests that run an analysis through its
// Analysis command on a sheet's window in a started zavdesk (offscreen,
// headless): the statistics clock stopped, OutputPath a scratch folder.
#pragma once

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <functional>

#include "../desk_test_support.h"
#include "platform/modal_dialog.h"
#include "statistics_test_support.h"

namespace stat_test {

// Drives real dialogs; state_ and out_ live as long as one test, so whatever refers to them must
// be undone in TearDown.
class SheetDialogTest : public desk_test::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    state_.clock = stat_test::fixed_time;
    install_statistics_state(&state_);
    // Checked before its path goes into the settings as OutputPath.
    ASSERT_TRUE(out_.isValid());
    write_ini(QStringLiteral("ProductName=ZAV\nOutputPath=%1\n").arg(out_.path()));
  }
  void TearDown() override {
    // Drops drivers that a failed test left queued, which would otherwise meet the next test's
    // dialog.
    clear_dialog_drivers();
    DeskTest::TearDown();
    install_statistics_state(nullptr);
    // The settings file is outside out_ and outlives the test, so it is rewritten without the
    // scratch OutputPath.
    write_ini(QString());
  }
  void write_ini(const QString& extra) {
    QFile ini(desk_test::root() + QStringLiteral("/zavdesk.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // `extra` is appended after arg() has run, so a percent sign in it is not taken for a
    // placeholder.
    ini.write((QStringLiteral("StartupPath=%1\nInstallPath=%2\n")
                   .arg(desk_test::startup_folder(), desk_test::install_folder()) +
               extra)
                  .toUtf8());
  }
  std::string report(const std::string& title) const {
    const zav_fixture::Bytes b =
        zav_fixture::read_file(out_.path().toStdString() + "/" + title + "01Mar03140509.out");
    return std::string(b.begin(), b.end());
  }
  CZAVGridDoc* open_columns(const std::string& name, std::vector<zav_fixture::Variable> variables) {
    zav_fixture::Sheet sheet;
    sheet.fileName = name;
    sheet.variables = std::move(variables);
    CZAVGridDoc* doc = open_sheet(write_sheet(name, sheet));
    if (doc) activate(doc);
    return doc;
  }
  // Rows count from 0 and must exist; the old selection is cleared first so that it does not add
  // to the new one.
  static void highlight(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) list->item(r)->setSelected(true);
  }
  // Runs command `id` on the sheet's window; `drive` gets its dialog.
  template <typename Dialog>
  std::string run_command(CZAVGridDoc* doc, int id, std::function<void(Dialog&)> drive) {
    // Queued before the command is sent, because the dialog opens while OnCmdMsg runs.
    queue_dialog_driver([drive](QDialog& d) {
      auto* dialog = dynamic_cast<Dialog*>(&d);
      ASSERT_NE(dialog, nullptr);
      drive(*dialog);
      // Closes a dialog that `drive` did not accept, so that the command can return.
      if (dialog->result() != QDialog::Accepted) dialog->reject();
    });
    return messages_of([&] { view_of(doc)->OnCmdMsg(id, nullptr); });
  }
  StatisticsState state_;
  QTemporaryDir out_;
};

}  // namespace stat_test
