// File > Join Files: two sources side by side, by position and by key,
// the target as a data sheet, and the refusals.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "data_operations_support.h"
#include "datasheet/document_lookup.h"
#include "datasheet/join_dialog.h"
#include "datasheet/merge_dialog.h"
#include "platform/choosers.h"
#include "platform/message_box.h"

namespace {

using data_operations::DataOperationTest;
using data_operations::M;
using data_operations::Variable;

// The tests fill this with brace lists, so the order of the fields matters: sources, target, mode,
// keys, and the place to report back to.
struct JoinRun {
  QString source1, source2, target = QStringLiteral("t.zvd");
  int mode = 0;              // 0 common (14), 1 either (15), 2 expand (1142)
  int key1 = -1, key2 = -1;  // entries of lists 11 and 13; -1: by position
  // Written only when set; it tells whether the dialog refused to close after OK.
  bool* stayed_open = nullptr;
};

class Join : public DataOperationTest {
 protected:
  // Writes the variables to a file and returns its path without opening it, since a source that is
  // open in a window would be refused.
  QString source(const std::string& name, std::vector<Variable> variables) {
    zav_fixture::Sheet s;
    s.variables = std::move(variables);
    return write_sheet(name, s);
  }
  QString path(const char* name) const { return dir_.path() + QLatin1Char('/') + QLatin1String(name); }
  // Runs File > Join Files; returns what it printed.
  std::string join(const JoinRun& run) {
    return messages_of([&] {
      // Queued before the command runs, because the driver has to act while the dialog is up. It
      // captures a copy of the run.
      queue_dialog_driver([run](QDialog& d) {
        auto& dialog = dynamic_cast<CdlgGridDataJoin&>(d);
        // Each answer is queued just before the chooser that uses it, so the two sides cannot get
        // each other's file.
        queue_chooser_answer(run.source1);
        dialog.OnChooseSource(1);
        queue_chooser_answer(run.source2);
        dialog.OnChooseSource(2);
        dialog.m_target->setText(run.target);
        // One key is enough to switch to joining by key. The other list then gets index -1, which
        // means no selection, and this is how a forgotten key is tested.
        if (run.key1 >= 0 || run.key2 >= 0) {
          dialog.m_byKey->setChecked(true);
          dialog.m_key[0]->setCurrentIndex(run.key1);
          dialog.m_key[1]->setCurrentIndex(run.key2);
        }
        // click() also emits clicked, as a user's press would, while setChecked() does not. Mode 0
        // touches neither control and relies on the dialog's initial state.
        if (run.mode == 1) dialog.m_either->click();
        if (run.mode == 2) dialog.m_expand->setChecked(true);
        dialog.accept();
        // A dialog that has been accepted has the result 1, so -1 means that accept() turned the
        // input down and did not end it.
        if (run.stayed_open) *run.stayed_open = dialog.result() == -1;
      });
      frame()->route_command(cmd::kFileJoinFiles);
      desk_test::process_events();
    });
  }
  // Reads the file through a document of its own. The column is counted from 1. A failed read is
  // only an EXPECT, because ASSERT cannot be used in a function that returns a value.
  std::vector<double> column(const QString& file, int k) {
    CZAVGridDoc doc;
    EXPECT_TRUE(doc.ReadWithoutHold(file));
    std::vector<double> v;
    for (int r = 1; r <= doc.GetRowCount(); ++r) v.push_back(doc.GetColumn(k)->number(r));
    return v;
  }
};

TEST_F(Join, ByPositionEachModeAndTheTargetBytes) {
  Variable id = Variable::numeric("ID", {1, 2, 3, 4, 5});
  const Variable name = Variable::string("NAME", 4, {"a", "bb", "ccc", "dddd", "e"});
  id.missingKind = 1;
  id.missingCode1 = 99;
  const QString s1 = source("s1.zvd", {id, name});
  const QString s2 = source("s2.zvd", {Variable::numeric("X", {10, 20, 30})});
  // The sources have 5 and 3 rows: common keeps the shorter length, the other two modes the
  // longer.
  const int cases[3] = {3, 5, 5};
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    // Every mode writes the same target, so the second and third runs also show that an existing
    // file that is not in use is replaced.
    EXPECT_EQ(join({s1, s2, QStringLiteral("t.zvd"), mode}), "MSG -: JOIN FILES DONE!\n");
    // The joined file is only written; it is not opened as a document.
    EXPECT_EQ(find_data_sheet_by_path(path("t.zvd")), nullptr);
    CZAVGridDoc t;
    ASSERT_TRUE(t.ReadWithoutHold(path("t.zvd")));
    EXPECT_EQ(t.GetRowCount(), cases[mode]);
    if (mode != 1) continue;
    zav_fixture::Sheet expected;
    // The whole path when it fits the field's 29 characters.
    const std::string full = path("t.zvd").toStdString();
    expected.fileName = full.size() <= 29 ? full : "t.zvd";
    // X has no values for rows 4 and 5, so they are filled with missing. The byte comparison also
    // covers the missing kind and code of ID, which must be carried over from the source.
    Variable x = Variable::numeric("X", {10, 20, 30, M, M});
    expected.variables = {id, name, x};
    EXPECT_EQ(zav_fixture::read_file(path("t.zvd").toStdString()), zav_fixture::build_zvd(expected));
  }
}

// The target has the columns K, A, K, B, so A is column 2 and B column 4. Common pairs equal keys
// one to one: key 2 gives A 2 with B 6, and the second 2 is dropped. Either keeps the unpaired
// rows and fills them with missing. Expand repeats the match for each duplicate in source 1, so B
// 6 appears twice, while B 8, a duplicate in source 2, is dropped. Missing keys match each other:
// A 5 goes with B 10 in each mode.
TEST_F(Join, ByKeyInEachMode) {
  const QString s1 =
      source("k1.zvd", {Variable::numeric("K", {1, 2, 2, 3, M}), Variable::numeric("A", {1, 2, 3, 4, 5})});
  const QString s2 =
      source("k2.zvd", {Variable::numeric("K", {2, 3, 3, 4, M}), Variable::numeric("B", {6, 7, 8, 9, 10})});
  struct Case {
    int mode;
    std::vector<double> a, b;
  } cases[] = {
      {0, {2, 4, 5}, {6, 7, 10}},
      {1, {1, 2, 3, 4, M, M, 5}, {M, 6, M, 7, 8, 9, 10}},
      {2, {2, 3, 4, 5}, {6, 6, 7, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(join({s1, s2, QStringLiteral("t.zvd"), c.mode, 0, 0}), "MSG -: JOIN FILES DONE!\n");
    EXPECT_EQ(column(path("t.zvd"), 2), c.a);
    EXPECT_EQ(column(path("t.zvd"), 4), c.b);
  }
}

TEST_F(Join, RefusalsLeaveTheTargetAlone) {
  const QString s1 =
      source("u1.zvd", {Variable::numeric("K", {3, 1}), Variable::string("NAME", 4, {"a", "b"})});
  const QString s2 = source("u2.zvd", {Variable::numeric("K", {1, 3})});
  const QString other = source("o.zvd", {Variable::numeric("K", {7, 8})});
  // The keys run 3, 1. Joining by key needs both files in ascending order, so the join stops
  // before a target is created.
  EXPECT_EQ(join({s1, s2, QStringLiteral("t.zvd"), 0, 0, 0}),
            "MSG -: Source file 1 is not sorted by its key variable.\n");
  EXPECT_FALSE(QFile::exists(path("t.zvd")));
  bool stayed_open = false;
  // Entry 1 of the first list is NAME, a text variable, which cannot serve as a key. The dialog
  // stays open so that the choice can be corrected.
  EXPECT_EQ(join({s1, s2, QStringLiteral("t.zvd"), 0, 1, 0, &stayed_open}),
            "MSG -: NAME variable is alphanumeric.\n");
  EXPECT_TRUE(stayed_open);
  // Only the second key is chosen, and a join by key needs one on each side.
  EXPECT_EQ(join({s1, s2, QStringLiteral("t.zvd"), 0, -1, 0, &stayed_open}),
            "MSG -:  You must select one variable !\n");
  EXPECT_TRUE(stayed_open);
  // Keys 1, 3 and 7, 8 have nothing in common, so no case is left to write. Only the message
  // number is compared, which is the first ten characters.
  EXPECT_EQ(join({s2, other, QStringLiteral("t.zvd"), 0, 0, 0}).substr(0, 10), "MSG 11073:");
  EXPECT_FALSE(QFile::exists(path("t.zvd")));
  // A target equal to a source, or open in a window, stays as it is.
  const zav_fixture::Bytes before = zav_fixture::read_file(s2.toStdString());
  // The target is the full path of source 1, which is in use as input and must not be overwritten.
  EXPECT_EQ(join({s2, other, s2}).substr(0, 10), "MSG 11075:");
  EXPECT_EQ(zav_fixture::read_file(s2.toStdString()), before);
  const QString shown = source("shown.zvd", {Variable::numeric("Z", {1})});
  ASSERT_NE(open_sheet(shown), nullptr);
  const zav_fixture::Bytes shown_before = zav_fixture::read_file(shown.toStdString());
  EXPECT_EQ(join({s2, other, shown}).substr(0, 10), "MSG 11075:");
  EXPECT_EQ(zav_fixture::read_file(shown.toStdString()), shown_before);
  // A target that cannot be written (its folder is missing).
  EXPECT_EQ(join({s2, other, path("missing/t.zvd")}).substr(0, 10), "MSG 11075:");
  // The missing folder is not created on the way.
  EXPECT_FALSE(QFileInfo::exists(path("missing")));
  // A source open in a window is not taken.
  EXPECT_EQ(join({shown, other, QStringLiteral("t.zvd"), 0, -1, -1, &stayed_open}).substr(0, 10),
            "MSG 11065:");
}

// A relative target lands beside the source chosen last; a file the other
// side holds is refused and the side keeps its choice; the target copies
// source 1's identifier only when it is this family's.
TEST_F(Join, TargetFolderHeldSourcesAndTheIdentifier) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("a")));
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("b")));
  zav_fixture::Sheet one, two;
  one.variables = {Variable::numeric("A", {1, 2})};
  // Source 1 carries a foreign identifier here, and source 2 keeps the fixture's own; the second
  // join below swaps the two.
  one.programId = "OTHERPROG   ";
  one.version = "ZAVW603";
  two.variables = {Variable::numeric("B", {3, 4})};
  two.version = "ZAVW609";
  const QString s1 = write_sheet("a/s1.zvd", one);
  const QString s2 = write_sheet("b/s2.zvd", two);
  QString side2;
  queue_dialog_driver([&](QDialog& d) {
    auto& dialog = dynamic_cast<CdlgGridDataJoin&>(d);
    queue_chooser_answer(s1);
    dialog.OnChooseSource(1);
    queue_chooser_answer(s2);
    dialog.OnChooseSource(2);
    // The choice is refused, so the side keeps s2.zvd. The target folder stays b as well, although
    // a file from folder a was asked for last.
    queue_chooser_answer(s1);  // held by side 1
    dialog.OnChooseSource(2);
    side2 = dialog.m_source[1]->text();
    dialog.m_target->setText(QStringLiteral("t.zvd"));
    dialog.accept();
  });
  EXPECT_EQ(messages_of([&] {
              frame()->route_command(cmd::kFileJoinFiles);
              desk_test::process_events();
            }),
            "MSG -: Cannot open file " + s1.toStdString() + ".\nMSG -: JOIN FILES DONE!\n");
  EXPECT_EQ(side2, QStringLiteral("s2.zvd"));
  EXPECT_FALSE(QFile::exists(path("a/t.zvd")));
  const zav_fixture::Bytes fresh = zav_fixture::read_file(path("b/t.zvd").toStdString());
  ASSERT_GT(fresh.size(), 176u);
  // The 19 bytes from offset 78 are the program identifier, padded to 12, followed by the 7
  // characters of the version. OTHERPROG must not appear in them.
  EXPECT_EQ(std::string(fresh.begin() + 78, fresh.begin() + 97), "ZOZAZUZAR   ZAVW603");
  EXPECT_EQ(column(path("b/t.zvd"), 2), (std::vector<double>{3, 4}));
  // Source 1 of this family: its identifier and version go over; a target
  // without a "." has an empty extension field.
  EXPECT_EQ(join({s2, s1, QStringLiteral("plain")}), "MSG -: JOIN FILES DONE!\n");
  const zav_fixture::Bytes kept = zav_fixture::read_file(path("a/plain").toStdString());
  ASSERT_GT(kept.size(), 176u);
  EXPECT_EQ(std::string(kept.begin() + 78, kept.begin() + 97), std::string("ZOZAZUZAR   ZAVW609", 19));
  // The extension field is 30 bytes from offset 42, and all of them must be zero, not only the
  // first.
  EXPECT_EQ(std::string(kept.begin() + 42, kept.begin() + 72), std::string(30, '\0'));
}

// Records what a source chooser was asked and answers Cancel.
class RecordingChooser : public ChooserPresenter {
 public:
  ChooserAnswer present(const ChooserRequest& request) override {
    // Keeps a copy, as the test looks at the request after the dialog has closed.
    requests.push_back(request);
    // A default answer counts as Cancel, so the dialog goes on without a file.
    return {};
  }
  std::vector<ChooserRequest> requests;
};
// Stands for the message boxes while the chooser is on screen; none shows.
class NoMessages : public MessagePresenter {
 public:
  int present(int, const QString& text, int) override {
    // Reports the text as a test failure and returns at once, so an unexpected message cannot
    // block the run waiting for a click.
    ADD_FAILURE() << text.toStdString();
    return 1;
  }
};

// The first source chooser of either dialog starts in the folder of the
// window's sheet, else in StartupPath, on the data-sheet filter.
TEST_F(Join, SourceChoosersStartInTheSheetsFolderElseTheStartupFolder) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("sub")));
  zav_fixture::Sheet s;
  s.variables = {Variable::numeric("A", {1})};
  const QString in_sub = write_sheet("sub/front.zvd", s);
  // The run without a sheet must come first, because the sheet opened in the second round stays in
  // its window.
  for (bool with_sheet : {false, true}) {
    if (with_sheet) activate(open_sheet(in_sub));
    for (int command : {cmd::kFileJoinFiles, cmd::kFileMergeFiles}) {
      RecordingChooser chooser;
      NoMessages no_messages;
      queue_dialog_driver([&](QDialog& d) {
        // Both presenters are locals of this round, so they must be uninstalled before it ends or
        // the pointers would dangle.
        install_chooser_presenter(&chooser);
        install_message_presenter(&no_messages);
        set_headless(false);
        // A pointer cast gives null for the wrong type, so one driver serves both dialogs.
        if (auto* join = dynamic_cast<CdlgGridDataJoin*>(&d)) join->OnChooseSource(1);
        if (auto* merge = dynamic_cast<CdlgGridDataMerge*>(&d)) merge->OnChooseSource(1);
        // Headless mode returns before the presenters are taken out, so there is no moment at
        // which a real chooser or message box could appear.
        set_headless(true);
        install_message_presenter(nullptr);
        install_chooser_presenter(nullptr);
        d.reject();
      });
      frame()->route_command(command);
      desk_test::process_events();
      // Asserted because the checks below read element 0.
      ASSERT_EQ(chooser.requests.size(), 1u) << command;
      EXPECT_EQ(chooser.requests[0].initialPath,
                with_sheet ? path("sub") : QDir(desk_test::startup_folder()).absolutePath())
          << command;
      EXPECT_EQ(chooser.requests[0].filters, QStringList{QStringLiteral("ZVD Files (*.ZVD *.zvd)")})
          << command;
    }
  }
}

// Join Files and Merge Files from the File menu: menu 131 with no
// document, and the data sheet's menu.
TEST_F(Join, BothOpenWithNoDocumentAndFromADataSheet) {
  for (bool with_sheet : {false, true}) {
    if (with_sheet) sheet({Variable::numeric("A", {1})});
    // Menu 131 must be current exactly when no sheet is open; comparing the two conditions checks
    // both directions at once.
    EXPECT_EQ(frame()->current_menu() == 131, !with_sheet);
    for (const auto& [item, title] : {std::pair{"Join Files", "Join Two Files Side by Side"},
                                      std::pair{"Merge Files", "Merge Two Files End to End"}}) {
      QAction* action = data_operations::menu_action(frame(), QStringLiteral("File"), QLatin1String(item));
      ASSERT_NE(action, nullptr) << item;
      ASSERT_TRUE(action->isEnabled()) << item;
      QString shown;
      queue_dialog_driver([&](QDialog& d) {
        shown = d.windowTitle();
        // The title is noted first and the dialog then cancelled, so neither item needs source
        // files. If no dialog came up, the title would stay empty and fail the check below.
        d.reject();
      });
      action->trigger();
      desk_test::process_events();
      EXPECT_EQ(shown, QLatin1String(title)) << item << " " << with_sheet;
    }
  }
}

}  // namespace
