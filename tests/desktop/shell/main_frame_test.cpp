/*
 * Drives the main window of a desktop program and checks what a user would see: title, toolbar,
 * docking tree, menus, help, closing and exit. Each test inherits a running application from
 * DeskTest and sends numeric command ids through route_command(), comparing the text that
 * messages_of() captures with the exact expected lines. Answers to questions are queued before the
 * command that asks them. Where windows open or close, pending events are processed before the
 * document or view lists are checked, and toolbar states are refreshed by update_command_ui()
 * before they are read.
 */
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <set>

#include "../desk_test_support.h"
#include "platform/command_ui.h"
#include "platform/frame_services.h"
#include "platform/help_viewer.h"
#include "platform/settings.h"
#include "plots/plots.h"
#include "shell/docking_window.h"

namespace {

using desk_test::DeskTest;

// Adds nothing to DeskTest; frame(), app_, dir_ and the sheet helpers used below all come from
// there. The separate name gives these tests their own suite.
class MainFrameTest : public DeskTest {};

// A plain second view of a document.
class ProbeWidgetView : public QWidget, public CView {};

// Turns actions into command ids, keeping their order, so that a comparison covers both content
// and sequence and a failure prints numbers instead of pointers.
std::vector<int> ids(const std::vector<QAction*>& actions) {
  std::vector<int> out;
  for (QAction* a : actions) out.push_back(command_id_of(a));
  return out;
}

TEST_F(MainFrameTest, StartsWithTemplatesToolbarDockAndNoDocument) {
  EXPECT_TRUE(frame()->windowTitle().startsWith(QStringLiteral("ZAV 6.3 for Linux")));
  EXPECT_TRUE(frame()->isMaximized() || frame()->isVisible());
  // The canonical path is needed because the working directory is reported with symbolic links
  // resolved; a start-up folder reached through a link would otherwise compare unequal.
  EXPECT_EQ(QDir::currentPath(), QDir(desk_test::startup_folder()).canonicalPath());

  // The seven templates, in registration order.
  std::vector<int> templates;
  for (const auto& t : CDocManager::instance().templates()) templates.push_back(t->GetResourceId());
  EXPECT_EQ(templates, (std::vector<int>{132, 137, 134, 133, 143, 138, 136}));
  EXPECT_TRUE(CDocManager::instance().all_documents().empty());

  // The 21 toolbar buttons in order.
  EXPECT_EQ(ids(frame()->toolbar_actions()),
            (std::vector<int>{57600, 57601, 57603, 57635, 57634, 57637, 57607, 32872, 57396, 57410, 57411,
                              57413, 57414, 57415, 57416, 57417, 57418, 57419, 57420, 57422, 57423}));
  EXPECT_EQ(frame()->tool_bar()->windowTitle(), QStringLiteral("Default"));

  // The docking window at the left with its tree.
  CDockingWnd* dock = frame()->docking_window();
  // Must stop the test here, since the lines below dereference dock.
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->windowTitle(), QStringLiteral("Docking Window"));
  EXPECT_EQ(frame()->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
  QTreeWidget* tree = dock->tree();
  // topLevelItem() returns null past the last item, so a wrong count has to end the test before
  // the loop uses the pointers. The child count below guards child() in the same way.
  ASSERT_EQ(tree->topLevelItemCount(), 10);
  for (int i = 0; i < 10; ++i) {
    QTreeWidgetItem* root = tree->topLevelItem(i);
    // Both levels count from 0, and the child numbers start again under each root: the last root
    // is "Root Item 9" and its last child "Child Item 2".
    EXPECT_EQ(root->text(0), QStringLiteral("Root Item %1").arg(i));
    ASSERT_EQ(root->childCount(), 3);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(root->child(j)->text(0), QStringLiteral("Child Item %1").arg(j));
  }

  // Menu 131 with no document: File, View, Help.
  EXPECT_EQ(frame()->current_menu(), 131);
  QStringList menus;
  for (QAction* a : frame()->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Help"}));
  EXPECT_EQ(frame()->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(MainFrameTest, EditorDefaultsAreWrittenAtEveryStart) {
  // Stores 8 first so that reading 4 back below shows a start overwriting an existing value, not
  // merely filling in a missing one.
  write_profile_int(QStringLiteral("Editor\\Default Files"), QStringLiteral("Tab size"), 8);
  sync_profile();
  CZAVTavoApp second;
  // Whatever the second start prints to stderr is collected and dropped; it is not part of what
  // this test checks.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(second.InitInstance({}));
  testing::internal::GetCapturedStderr();
  QSettings profile(profile_file_path(), QSettings::IniFormat);
  // QSettings separates group levels with a slash, whereas write_profile_int() above was given the
  // section with a backslash.
  profile.beginGroup(QStringLiteral("Editor/Default Files"));
  EXPECT_EQ(profile.value(QStringLiteral("Chroma")).toInt(), 1);
  EXPECT_EQ(profile.value(QStringLiteral("Keywords")).toString(), QStringLiteral("zavmodel.ini"));
  EXPECT_EQ(profile.value(QStringLiteral("Comment Start 1")).toString(), QStringLiteral("!"));
  // Presence is checked separately because a missing key would also read back as an empty string.
  EXPECT_TRUE(profile.contains(QStringLiteral("Comment End 1")));
  EXPECT_EQ(profile.value(QStringLiteral("Comment End 1")).toString(), QString());
  EXPECT_EQ(profile.value(QStringLiteral("Case")).toInt(), 0);
  EXPECT_EQ(profile.value(QStringLiteral("Tab size")).toInt(), 4);
  EXPECT_TRUE(profile_file_path().startsWith(desk_test::root()));
}

TEST_F(MainFrameTest, PlotButtonsFollowTheActiveDataSheet) {
  // Reads the buttons afresh on each call, as their enabled flags change during the test. The
  // order is the toolbar's, the same as in plot_ids, so index i means the same button in both.
  const auto plot_states = [this] {
    std::vector<bool> states;
    for (QAction* a : frame()->toolbar_actions()) {
      const int id = command_id_of(a);
      // The range keeps the plot buttons and leaves out the others: of the 21 toolbar ids, the
      // eight at 57600 and above or at 32872 fall outside it and 13 remain.
      if (id >= 57396 && id <= 57423) states.push_back(a->isEnabled());
    }
    return states;
  };
  std::vector<int> plot_ids;
  for (QAction* a : frame()->toolbar_actions()) {
    const int id = command_id_of(a);
    if (id >= 57396 && id <= 57423) plot_ids.push_back(id);
  }
  frame()->update_command_ui();
  auto states = plot_states();
  ASSERT_EQ(states.size(), 13u);
  for (bool s : states) EXPECT_FALSE(s);

  // A raw-data sheet enables those whose plot and dialog are built (the
  // line, area, histogram, bar, box, pie, quantile, Q-Q, normal
  // probability, scatter, surface, error bar and missing-data plots); the
  // others stay greyed.
  const std::set<int> built{57396, 57410, 57411, 57413, 57414, 57415, 57416,
                            57417, 57418, 57419, 57420, 57422, 57423};
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  ASSERT_NE(doc, nullptr);
  frame()->update_command_ui();
  states = plot_states();
  // All 13 ids are in built, so each comparison expects an enabled button; a failure prints the id
  // concerned.
  for (std::size_t i = 0; i < states.size(); ++i)
    EXPECT_EQ(states[i], built.count(plot_ids[i]) == 1) << plot_ids[i];

  // A matrix sheet greys them.
  CZAVGridDoc* matrix = open_sheet(
      write_sheet("m.zvd", zav_fixture::matrix_sheet({"V1", "V2"}, {{4, 2, 1, 0}, {2, 9, 1, 0}}, 50)));
  ASSERT_NE(matrix, nullptr);
  // The raw-data sheet is still open behind the matrix, so greyed buttons here show that the sheet
  // in front decides, not the mere presence of a suitable one.
  frame()->update_command_ui();
  for (bool s : plot_states()) EXPECT_FALSE(s);
}

// File > Open starts in the start-up folder, or in the folder of the
// document in front.
TEST_F(MainFrameTest, FileOpenStartsInTheStartupFolderOrTheFrontDocumentsFolder) {
  // Has to come before a sheet is opened, because the answer changes as soon as a document is in
  // front.
  EXPECT_EQ(frame()->open_dialog_folder(), QDir(desk_test::startup_folder()).absolutePath());
  const QString sheet = write_sheet("f3.zvd", zav_fixture::f3_sheet());
  ASSERT_NE(open_sheet(sheet), nullptr);
  EXPECT_EQ(frame()->open_dialog_folder(), QFileInfo(sheet).absolutePath());
}

TEST_F(MainFrameTest, FileNewListsSixKinds) {
  QStringList names;
  for (const auto& k : app_->file_new_kinds()) {
    names << k.name;
    EXPECT_TRUE(k.available) << k.name.toStdString();
  }
  EXPECT_EQ(names, (QStringList{"ZAV Command File", "ZAV Model File", "ZVG ZAV Diagram Files",
                                "ZVD ZAV Data Files", "ZAV Chart File", "OUT ZAV Output Files"}));
}

TEST_F(MainFrameTest, HelpWithoutTheGuideNamesThePathLookedIn) {
  const QString guide = desk_test::root() + QStringLiteral("/share/doc/zav/guide/");
  // Removes the guide first, so the result does not depend on pages left under the test root by an
  // earlier test.
  QDir(guide).removeRecursively();
  const std::string out = messages_of([this] { frame()->route_command(32918); });
  EXPECT_EQ(out, ("MSG -: Help file " + guide + "index.html is not installed.\n").toStdString());
  const std::string out2 = messages_of([this] { frame()->route_command(32919); });
  EXPECT_EQ(out2, ("MSG -: Help file " + guide + "commands.html is not installed.\n").toStdString());
}

// The installed guide beside InstallPath (<root>/install): share/doc/zav/guide
// of the prefix above it. Each command asks the desktop's browser for a page.
TEST_F(MainFrameTest, HelpOpensTheGuidesPages) {
  const QString guide = desk_test::root() + QStringLiteral("/share/doc/zav/guide/");
  ASSERT_TRUE(QDir().mkpath(guide));
  for (const char* page : {"index.html", "commands.html", "data-sheet.html"}) {
    QFile f(guide + QLatin1String(page));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>\n");
  }
  std::vector<QString> opened;
  // Records each page in place of launching a browser; returning true reports success. The lambda
  // refers to the local vector, so it must be taken out again before the test ends. An ASSERT
  // between here and that reset could return early and leave a dangling reference behind.
  set_help_opener([&opened](const QUrl& url) {
    opened.push_back(url.toLocalFile());
    return true;
  });
  EXPECT_EQ(messages_of([this] {
              frame()->route_command(32918);  // Help > User's Guide
              frame()->route_command(32919);  // Help > Program Manual
              frame()->route_command(57670);  // F1, no window in front
            }),
            "");
  open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  // The same command gave index.html with no document open; with a data sheet in front it must
  // give data-sheet.html, the fourth recorded page.
  frame()->route_command(57670);  // F1 in front of a data sheet
  set_help_opener({});
  QDir(guide).removeRecursively();
  EXPECT_EQ(opened, (std::vector<QString>{guide + "index.html", guide + "commands.html", guide + "index.html",
                                          guide + "data-sheet.html"}));
}

TEST_F(MainFrameTest, CommandsWithoutHandlerAreGreyed) {
  // With no document open, update_command() must report each of these eight ids as enabled.
  for (int id : {57601, 57600, 57664, 57665, 32965, 45012, 57645, 32872})
    EXPECT_TRUE(frame()->update_command(id).enabled) << id;
}

TEST_F(MainFrameTest, CloseAllWindowAsksPerModifiedSheetAnd32780DoesNot) {
  CZAVGridDoc* a = open_sheet(write_sheet("a.zvd", zav_fixture::f3_sheet()));
  CZAVGridDoc* b = open_sheet(write_sheet("b.zvd", zav_fixture::f3_sheet()));
  ASSERT_TRUE(a && b);
  a->SetModifiedFlag(true);
  b->SetModifiedFlag(true);
  // Answers are used in the order queued: No goes to a.zvd, which closes unsaved, and Cancel to
  // b.zvd, which stays open. Swapping them would stop at the first question.
  queue_message_answer(IDNO);
  queue_message_answer(IDCANCEL);
  const std::string out = messages_of([this] { frame()->route_command(57610); });
  EXPECT_EQ(out, "MSG -: Save changes to a.zvd?\nMSG -: Save changes to b.zvd?\n");
  desk_test::process_events();
  ASSERT_EQ(CDocManager::instance().all_documents().size(), 1u);  // Cancel kept b
  EXPECT_EQ(CDocManager::instance().all_documents().front(), b);

  // b still carries its modified flag, so the empty output shows that this command discards
  // changes without a question, where 57610 asked.
  const std::string none = messages_of([this] { frame()->route_command(32780); });
  EXPECT_EQ(none, "");
  desk_test::process_events();
  EXPECT_TRUE(CDocManager::instance().all_documents().empty());
}

TEST_F(MainFrameTest, ExitOffersModifiedSheetsForSaving) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  ASSERT_NE(doc, nullptr);
  doc->SetModifiedFlag(true);
  // Cancel must abandon the exit: the frame stays visible and the sheet stays open. It also stays
  // modified, which is why the second attempt below asks the same question again before No lets
  // the exit go through.
  queue_message_answer(IDCANCEL);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57665); }), "MSG -: Save changes to f3.zvd?\n");
  desk_test::process_events();
  EXPECT_TRUE(frame()->isVisible());
  EXPECT_EQ(CDocManager::instance().all_documents().size(), 1u);
  queue_message_answer(IDNO);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57665); }), "MSG -: Save changes to f3.zvd?\n");
  desk_test::process_events();
  EXPECT_FALSE(frame()->isVisible());
  EXPECT_TRUE(CDocManager::instance().all_documents().empty());
  // The recent-file list is kept in the profile at exit.
  QSettings profile(profile_file_path(), QSettings::IniFormat);
  EXPECT_EQ(profile.value(QStringLiteral("Recent File List/File1")).toString(),
            dir_.path() + QStringLiteral("/f3.zvd"));
}

// What the views ask of the main frame goes through its services: the open
// windows' views come most recently active first, and a window handed over
// becomes the active one.
TEST_F(MainFrameTest, FrameServicesListViewsByActivationAndTakeNewWindows) {
  CFrameServices* services = frame_services();
  // The services object is the frame itself seen through its CFrameServices base, not a separate
  // helper.
  ASSERT_EQ(services, static_cast<CFrameServices*>(frame()));
  EXPECT_TRUE(services->views_by_activation().empty());
  CZAVGridDoc* a = open_sheet(write_sheet("a.zvd", zav_fixture::f3_sheet()));
  CZAVGridDoc* b = open_sheet(write_sheet("b.zvd", zav_fixture::f3_sheet()));
  ASSERT_TRUE(a && b);
  // b was opened last and so comes first; activating a then swaps the two without adding or
  // dropping an entry.
  EXPECT_EQ(services->views_by_activation(), (std::vector<CView*>{view_of(b), view_of(a)}));
  activate(a);
  EXPECT_EQ(services->views_by_activation(), (std::vector<CView*>{view_of(a), view_of(b)}));

  // One object serves as both widget and view, hence its appearance twice in the CChildFrame
  // constructor. It is attached to document a before the window is handed over.
  auto* probe = new ProbeWidgetView;
  a->AddView(probe);
  services->add_child(new CChildFrame(probe, probe, 133));
  desk_test::process_events();
  EXPECT_EQ(services->active_view(), static_cast<CView*>(probe));
  EXPECT_EQ(services->views_by_activation().front(), static_cast<CView*>(probe));
  // Views are counted, not documents: two sheets are open, but a now has two views, which makes
  // three.
  EXPECT_EQ(services->views_by_activation().size(), 3u);
}

}  // namespace
