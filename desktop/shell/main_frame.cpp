/*
 * Runs the application's main window: it builds the menus, toolbar, dock and MDI area, and carries
 * commands to whatever should handle them. A menu, toolbar or accelerator action ends in
 * route_command, which offers the id to the active view, its document, the child frame, this frame
 * and the application until one accepts it. update_command walks the same chain to ask for a
 * command's state, and update_command_ui applies the answers to the actions. Activating a child
 * window swaps the menu and refreshes those states. OnCreate must run after construction and
 * before the window is used, because it makes the widgets the other methods rely on.
 */
#include "shell/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include "common/preference_set.h"
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "datasheet/import_dialogs.h"
#include "datasheet/join_dialog.h"
#include "datasheet/merge_dialog.h"
#include "datasheet/spss_import.h"
#include "diagram/dgm_model_helper.h"
#include "diagram/diagram.h"
#include "platform/command_context.h"
#include "platform/command_ui.h"
#include "platform/document.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "platform/settings.h"
#include "platform/string_table.h"
#include "services/child_frame.h"
#include "services/preference_file.h"
#include "shell/docking_window.h"
#include "shell/preference_sheet.h"
#include "shell/startup_dialog.h"
#include "shell/tavo_app.h"
#include "statistics/factor_dialogs.h"
#include "statistics/statistics.h"

namespace {

// The one main frame while it lives (CMainFrame::instance); the windows
// below the shell reach it through frame_services() instead.
CMainFrame* g_mainFrame = nullptr;

// The thirteen plot buttons of the toolbar (and Multiple Frame Plot, pass-on only).
constexpr int kPlotButtons[] = {cmd::kPlotMissingData,
                                cmd::kPlotLine,
                                cmd::kPlotArea,
                                cmd::kPlotHistogram,
                                cmd::kPlotPieChart,
                                cmd::kPlotBarChart,
                                cmd::kPlotQuantile,
                                cmd::kPlotQuantileQuantile,
                                cmd::kPlotNormalProbability,
                                cmd::kPlotScatter,
                                cmd::kPlotSurface,
                                cmd::kPlotBox,
                                cmd::kPlotError};

}  // namespace

// Registers the frame globally before anything else. The command handlers added at the end look up
// the MDI area and toolbar only when they run, so they can be registered before OnCreate has made
// those widgets.
CMainFrame::CMainFrame() {
  g_mainFrame = this;
  set_frame_services(this);
  // The start-up folder becomes the current directory.
  QString startup;
  if (read_registry_value(QStringLiteral("StartupPath"), &startup) && !startup.isEmpty())
    QDir::setCurrent(startup);
  register_commands();
}

CMainFrame::~CMainFrame() {
  // Children closing from here on must not reach this half-destroyed frame.
  if (m_mdiArea) disconnect(m_mdiArea, nullptr, this, nullptr);
  // Clearing the lists deletes no action; it only keeps a late state refresh from touching actions
  // that are about to go.
  m_menuActions.clear();
  m_toolbarActions.clear();
  m_accelerators.clear();
  // If another frame has registered itself since, its registration has to stay, so the globals are
  // cleared only when they still belong to this one.
  if (g_mainFrame == this) {
    g_mainFrame = nullptr;
    set_frame_services(nullptr);
  }
  // The frame owns the shared preference set. The pointer is reset because OnCreate makes a new
  // set only when it finds null.
  if (thePreferences) {
    delete thePreferences;
    thePreferences = nullptr;
  }
}

CMainFrame* CMainFrame::instance() { return g_mainFrame; }

// Builds the window in an order that later steps depend on: show_menu refreshes the command
// states, and the rules behind them read the active child and the toolbar's visibility, so the MDI
// area and toolbar must exist before the menu is shown.
bool CMainFrame::OnCreate() {
  setWindowTitle(load_string(res::kMainFrame));
  m_mdiArea = new QMdiArea(this);
  m_mdiArea->setViewMode(QMdiArea::SubWindowView);
  setCentralWidget(m_mdiArea);
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::on_sub_window_activated);

  const CommandRoute route = [this](int id) { route_command(id); };

  // The default toolbar, docked at the top.
  m_toolBar = new QToolBar(QStringLiteral("Default"), this);
  m_toolBar->setObjectName(QStringLiteral("Default"));
  m_toolBar->setIconSize(QSize(19, 16));
  m_toolbarActions = build_toolbar(m_toolBar, res::kMainFrame, route);
  addToolBar(Qt::TopToolBarArea, m_toolBar);

  // The status bar's message pane.
  statusBar()->showMessage(QStringLiteral("Ready"));

  // The docking window at the left, 220 pixels wide.
  m_wndDocking = new CDockingWnd(this);
  m_wndDocking->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  addDockWidget(Qt::LeftDockWidgetArea, m_wndDocking);
  resizeDocks({m_wndDocking}, {220}, Qt::Horizontal);

  m_accelerators = build_accelerators(this, res::kMainFrame, route);
  show_menu(res::kMainFrame);

  ScreePlotMode = 0;

  // The shared preference set; the reader reports a missing file itself.
  if (!thePreferences) thePreferences = new PreferenceSet;
  ZAV_Preference_read_file(thePreferences);

  // Maximised (also where no window manager maximises it).
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  // windowHandle() stays null until a native window exists, and showing the frame creates it, so
  // the event filter below has to be installed after this.
  showMaximized();
  // The first paint of the window is its first exposure.
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
  m_nOpenFilterIndex = 0;
  update_command_ui();
  return true;
}

// The guide's page of a window, by its document's kind; the contents when
// no window is in front.
static QString help_page_of(CView* view) {
  // A missing view, document or template each leads to the contents page, as does an extension not
  // in the table. The comparison includes the dot and ignores case, so ".ZVM" finds
  // model-window.html.
  CDocument* doc = view ? view->GetDocument() : nullptr;
  const CDocTemplate* t = doc ? doc->GetDocTemplate() : nullptr;
  if (!t) return QStringLiteral("index.html");
  static const struct {
    const char* extension;
    const char* page;
  } kPages[] = {{".zvd", "data-sheet.html"},   {".zav", "command-window.html"}, {".out", "report.html"},
                {".zvm", "model-window.html"}, {".zvg", "diagram.html"},        {".chf", "plots.html"}};
  const QString extension = t->GetDocString(DocStringIndex::filterExt);
  for (const auto& p : kPages)
    if (extension.compare(QLatin1String(p.extension), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(p.page);
  return QStringLiteral("index.html");
}

// Binds command ids to handlers. Where a further callable is given, it is the rule that sets the
// command's enabled or checked state when update_command asks for it.
void CMainFrame::register_commands() {
  on_command(cmd::kFileOpen, [this](int) { OnFileOpen(); });
  on_command(cmd::kFileCloseAllWindows, [](int) { close_all_windows(); });
  // Closes every data sheet and model without asking to save.
  on_command(cmd::kCloseDataSheetsAndModels, [](int) {
    if (CZAVTavoApp* app = CZAVTavoApp::instance()) {
      if (app->m_pDataSheetTemplate) app->m_pDataSheetTemplate->CloseAllDocuments();
      if (app->m_pModelTemplate) app->m_pModelTemplate->CloseAllDocuments();
    }
  });
  // File > Join Files and Merge Files: the source choosers start in the
  // folder of the window's sheet, else in StartupPath.
  const auto source_folder = [this] {
    QString folder;
    CView* view = active_view();
    const auto* sheet = view ? dynamic_cast<CZAVGridDoc*>(view->GetDocument()) : nullptr;
    // A sheet with an empty path name has no folder to offer, so it is treated like having no
    // sheet at all.
    if (sheet && !sheet->GetPathName().isEmpty())
      folder = QFileInfo(sheet->GetPathName()).absolutePath();
    else
      read_registry_value(QStringLiteral("StartupPath"), &folder);
    return folder;
  };
  on_command(cmd::kFileJoinFiles, [this, source_folder](int) {
    CdlgGridDataJoin dialog(source_folder(), this);
    run_modal(dialog);
  });
  on_command(cmd::kFileMergeFiles, [this, source_folder](int) {
    CdlgGridDataMerge dialog(source_folder(), this);
    run_modal(dialog);
  });
  // Edit > Preference... with no window of its own in front (the text
  // windows handle it themselves, as owners of the sheet).
  on_command(cmd::kEditPreference, [](int) { run_preference_sheet(nullptr); });
  // New Model Helper: on the sheet of the data-sheet window it was pressed
  // in, else the current sheet, taken once for every step it runs.
  on_command(
      cmd::kNewModelHelper,
      [this](int) {
        CView* view = active_view();
        CZAVGridDoc* sheet = view ? dynamic_cast<CZAVGridDoc*>(view->GetDocument()) : nullptr;
        CdlgDgmNewModelHelper helper(sheet ? sheet : get_current_data_sheet(), this);
        run_modal(helper);
      },
      [](CCmdUI& ui) { ui.Enable(new_model_helper_available()); });
  on_command(cmd::kHelpUsersGuide, [](int) { open_help_file(QStringLiteral("ZAV6W.hlp")); });
  on_command(cmd::kHelpProgramManual, [](int) { open_help_file(QStringLiteral("ZAV6PM.hlp")); });
  // F1: the guide's page of the window in front.
  on_command(cmd::kHelp, [this](int) { open_help_page(help_page_of(active_view())); });

  // Plot buttons: enabled when the active window shows a data sheet; a
  // command that reaches the frame goes on to the data-sheet view.
  const auto pass_on = [this](int id) {
    CView* view = active_view();
    if (view && dynamic_cast<CZAVGridDoc*>(view->GetDocument())) send_command_to_view(view, id);
  };
  const auto plot_rule = [this](CCmdUI& ui) {
    CView* view = active_view();
    ui.Enable(view && dynamic_cast<CZAVGridDoc*>(view->GetDocument()));
  };
  for (int id : kPlotButtons) on_command(id, pass_on, plot_rule);
  // No state rule is given here, unlike the buttons above; pass_on still checks for a data sheet
  // before it forwards the command.
  on_command(cmd::kPlotMultipleFrame, pass_on);
  // Factor Analysis > Specifications of the scree plot window: the second
  // phase, once a first phase completed.
  on_command(
      cmd::kFactorAnalysisSpecifications, [this](int) { OnFactorAnalysisSpecifications(); },
      [](CCmdUI& ui) { ui.Enable(factor_specifications_enabled()); });

  on_command(
      cmd::kFileClose,
      [this](int) {  // File > Close: the active document
        CView* view = active_view();
        CDocument* doc = view ? view->GetDocument() : nullptr;
        // CanCloseFrame is asked first and may refuse; the document then stays open.
        if (doc && doc->CanCloseFrame()) doc->OnCloseDocument();
      },
      [this](CCmdUI& ui) { ui.Enable(active_view() != nullptr); });
  on_command(cmd::kAppExit, [this](int) { close(); });
  on_command(
      cmd::kViewToolbar, [this](int) { m_toolBar->setVisible(!m_toolBar->isVisible()); },
      [this](CCmdUI& ui) { ui.SetCheck(m_toolBar->isVisible()); });
  on_command(
      cmd::kViewStatusBar, [this](int) { statusBar()->setVisible(!statusBar()->isVisible()); },
      [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisible()); });
  const auto has_child = [this](CCmdUI& ui) { ui.Enable(active_child() != nullptr); };
  on_command(
      cmd::kWindowCascade, [this](int) { m_mdiArea->cascadeSubWindows(); }, has_child);
  on_command(
      cmd::kWindowTile, [this](int) { m_mdiArea->tileSubWindows(); }, has_child);
  on_command(
      cmd::kWindowArrangeIcons, [this](int) { m_mdiArea->tileSubWindows(); }, has_child);
  on_command_range(
      cmd::kFileRecentFile, cmd::kFileRecentFile + 3,
      [](int id) {
        CZAVTavoApp* app = CZAVTavoApp::instance();
        const int i = id - cmd::kFileRecentFile;
        // Offsets count from 0: the base id plus 2 opens the third file. With only two files
        // listed, 2 < 2 fails and nothing is opened.
        if (app && i < app->recent_files().size()) app->OpenDocumentFile(app->recent_files().at(i));
      },
      [](CCmdUI& ui) {
        CZAVTavoApp* app = CZAVTavoApp::instance();
        ui.Enable(app && ui.id - cmd::kFileRecentFile < app->recent_files().size());
      });
}

CChildFrame* CMainFrame::active_child() const {
  if (!m_mdiArea) return nullptr;
  QMdiSubWindow* w = m_mdiArea->activeSubWindow();
  // Qt reports no active subwindow while a widget outside the MDI area is the active window. The
  // current subwindow still names the last one used, so commands keep their target during a
  // dialog.
  if (!w) w = m_mdiArea->currentSubWindow();
  return dynamic_cast<CChildFrame*>(w);
}

// Null when no child window is in front or when the child has no view; callers test for it before
// asking for the document.
CView* CMainFrame::active_view() const {
  CChildFrame* child = active_child();
  return child ? child->view() : nullptr;
}

void CMainFrame::show_status_text(const QString& text) {
  statusBar()->showMessage(text);
  // repaint() draws at once instead of waiting for the event loop, so the text appears even when
  // the caller goes on with long work.
  statusBar()->repaint();
}

void CMainFrame::add_child(QMdiSubWindow* child) {
  m_mdiArea->addSubWindow(child);
  child->showMaximized();
  m_mdiArea->setActiveSubWindow(child);
  // Called directly so that menu, caption and active sheet are right on return, whether or not the
  // activation signal has arrived. Running twice is harmless, since show_menu returns early for an
  // unchanged menu id.
  on_sub_window_activated(child);
}

// Lists the views with the most recently activated first. Qt returns the activation history oldest
// first, so it is walked backwards; windows that are not child frames or have no view are left
// out. Needs the MDI area from OnCreate.
std::vector<CView*> CMainFrame::views_by_activation() const {
  std::vector<CView*> views;
  const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto* child = dynamic_cast<CChildFrame*>(*it))
      if (CView* v = child->view()) views.push_back(v);
  return views;
}

// Offers the command to each receiver in turn and stops at the first that accepts it, so a view
// can override what the frame or application would do with the same id. The result is false when
// nobody took it.
bool CMainFrame::route_command(int id) {
  bool handled = false;
  CChildFrame* child = active_child();
  CView* view = child ? child->view() : nullptr;
  if (view) {
    // The scope lasts only while the view, its document and the child frame are asked; it has
    // ended before the frame and the application get their turn.
    CommandViewScope scope(view);
    handled = view->OnCmdMsg(id, nullptr);
    if (!handled)
      if (CDocument* doc = view->GetDocument()) handled = doc->OnCmdMsg(id, nullptr);
    if (!handled) handled = child->OnCmdMsg(id, nullptr);
  }
  if (!handled) handled = OnCmdMsg(id, nullptr);
  if (!handled)
    if (CZAVTavoApp* app = CZAVTavoApp::instance()) handled = app->OnCmdMsg(id, nullptr);
  emit commandRouted(id);
  // A command can change what other commands may do, for instance closing the last document
  // disables File > Close, so the states are refreshed after each one, but only while this frame
  // is still the registered one.
  if (g_mainFrame == this) update_command_ui();
  return handled;
}

// Asks for a command's state along the same chain as route_command. Keep the two orders alike:
// otherwise a button could show the state of one receiver while a click runs another.
CCmdUI CMainFrame::update_command(int id) {
  CCmdUI ui;
  ui.id = id;
  bool found = false;
  CChildFrame* child = active_child();
  CView* view = child ? child->view() : nullptr;
  if (view) {
    CommandViewScope scope(view);
    found = view->OnCmdMsg(id, &ui);
    if (!found)
      if (CDocument* doc = view->GetDocument()) found = doc->OnCmdMsg(id, &ui);
    if (!found) found = child->OnCmdMsg(id, &ui);
  }
  if (!found) found = OnCmdMsg(id, &ui);
  if (!found)
    if (CZAVTavoApp* app = CZAVTavoApp::instance()) found = app->OnCmdMsg(id, &ui);
  if (!found) ui.enabled = false;  // no handler anywhere: greyed
  return ui;
}

void CMainFrame::update_command_ui() {
  const auto apply = [this](QAction* a) {
    const int id = command_id_of(a);
    // Id 0 means the action carries no command, so its state is left alone.
    if (id == 0) return;
    const CCmdUI ui = update_command(id);
    a->setEnabled(ui.enabled);
    // Qt checks only checkable actions, so this has to come before setChecked. Once checkable, an
    // action stays so: when the toolbar is hidden, its menu entry keeps the property and merely
    // loses the mark.
    a->setCheckable(ui.checked || a->isCheckable());
    a->setChecked(ui.checked);
  };
  for (QAction* a : m_toolbarActions) apply(a);
  for (QAction* a : m_menuActions) apply(a);
  for (QAction* a : m_accelerators)
    a->setEnabled(true);  // accelerators route whatever the state; handlers check
}

// Swaps the menu bar for another menu and does nothing if that menu is already up, which keeps
// switching between windows of one kind cheap.
void CMainFrame::show_menu(int menu_id) {
  if (menu_id == m_currentMenu) return;
  m_currentMenu = menu_id;
  menuBar()->clear();
  // Replaces the list that still pointed at the actions of the menu just cleared; nothing may use
  // m_menuActions between these two lines.
  m_menuActions = build_menu(menuBar(), menu_id, [this](int id) { route_command(id); });
  // States are also refreshed as each top-level menu opens, since they can change without a
  // command having been routed.
  for (QAction* a : menuBar()->actions())
    if (QMenu* m = a->menu()) connect(m, &QMenu::aboutToShow, this, &CMainFrame::update_command_ui);
  // Needs the freshly built actions, and must precede the state refresh so that the entries it
  // adds are covered too.
  rebuild_recent_files();
  update_command_ui();
}

// Rebuilds the current menu, for example to show a changed recent file list. Setting the id to 0
// gets past the early return in show_menu; if the id already was 0, nothing happens.
void CMainFrame::refresh_menu() {
  const int menu = m_currentMenu;
  m_currentMenu = 0;
  show_menu(menu);
}

// Turns the single placeholder entry into one entry per recent file. Run it only on a newly built
// menu: a second run on the same menu would insert the extra entries again.
void CMainFrame::rebuild_recent_files() {
  CZAVTavoApp* app = CZAVTavoApp::instance();
  QStringList files = app ? app->recent_files() : QStringList();
  for (QAction* a : m_menuActions) {
    if (command_id_of(a) != cmd::kFileRecentFile) continue;
    QMenu* menu = qobject_cast<QMenu*>(a->parent());
    if (!menu || files.isEmpty()) return;  // "Recent File", greyed
    a->setText(QStringLiteral("&1 %1").arg(files.at(0)));
    QAction* after = a;
    const QList<QAction*> all = menu->actions();
    const qsizetype at = all.indexOf(a);
    // Each extra entry goes in front of this same action, so they end up in list order; null makes
    // insertAction append. With three files the entries read &1, &2 and &3, the last two with the
    // base id plus 1 and plus 2.
    QAction* before = at + 1 < all.size() ? all.at(at + 1) : nullptr;
    for (int i = 1; i < files.size(); ++i) {
      auto* extra = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files.at(i)), menu);
      const int id = cmd::kFileRecentFile + i;
      extra->setProperty(kCommandIdProperty, id);
      connect(extra, &QAction::triggered, this, [this, id] { route_command(id); });
      menu->insertAction(before, extra);
      m_menuActions.push_back(extra);
      after = extra;
    }
    (void)after;
    // The push_back above may have invalidated the iterators of the outer loop, so the method must
    // leave here and not continue the search.
    return;
  }
}

// Brings menu, caption and command states into line with the window in front. Qt also signals a
// null window when the active one merely loses activation; the menu is then kept, and the main
// frame's menu returns only once no child window is left.
void CMainFrame::on_sub_window_activated(QMdiSubWindow* window) {
  auto* child = dynamic_cast<CChildFrame*>(window);
  if (child) {
    show_menu(child->menu_id());
    // Only a data sheet changes the application's active sheet; bringing a window of another kind
    // to the front leaves the earlier choice in place.
    if (auto* sheet = dynamic_cast<CZAVGridDoc*>(child->document()))
      if (CZAVTavoApp* app = CZAVTavoApp::instance()) app->SetActiveGridDoc(sheet);
  } else if (m_mdiArea && m_mdiArea->subWindowList().isEmpty()) {
    show_menu(res::kMainFrame);
  }
  update_caption();
  update_command_ui();
}

void CMainFrame::update_caption() {
  // Starts again from the string resource, so document titles do not pile up: with a document
  // titled Sheet1 the caption ends in " - [Sheet1]", and without one it is the plain title.
  QString caption = load_string(res::kMainFrame);
  if (CChildFrame* child = active_child())
    if (CDocument* doc = child->document())
      caption += QStringLiteral(" - [") + doc->GetTitle() + QLatin1Char(']');
  setWindowTitle(caption);
}

// Builds the file dialog's type list. Its order matters, because m_nOpenFilterIndex remembers the
// last choice as a position in it.
QStringList CMainFrame::open_file_filters() {
  // Each type matches its extension in any case.
  static const char* const kTypes[][2] = {
      {"ZAV System Data(*.ZVD)", "zvd"},      {"ZAV Model Files(*.ZVM)", "zvm"},
      {"Raw Data Files(*.DAT)", "dat"},       {"Diagram Files(*.ZVG)", "zvg"},
      {"SPSS System Files(*.SAV)", "sav"},    {"ZAV Output Files(*.OUT)", "out"},
      {"ZAV Command Files(*.ZAV)", "zav"},    {"Covariance Matrix Files(*.COV)", "cov"},
      {"ZAV Simulation Files(*.ZVT)", "zvt"}, {"ZAV Chart Files(*.CHF)", "chf"},
  };
  QStringList filters;
  for (const auto& t : kTypes) {
    // The letters become pairs in brackets, so "zvd" gives *.[Zz][Vv][Dd], which also matches on
    // file systems that distinguish case.
    QString pattern = QStringLiteral("*.");
    for (const char c : QByteArray(t[1]))
      pattern += QStringLiteral("[%1%2]").arg(QChar(c).toUpper()).arg(QChar(c));
    filters << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(t[0]), pattern);
  }
  filters << QStringLiteral("All Files(*.*) (*)");
  return filters;
}

QString CMainFrame::open_dialog_folder() const {
  CView* view = active_view();
  CDocument* doc = view ? view->GetDocument() : nullptr;
  if (doc && !doc->GetPathName().isEmpty()) {
    const QFileInfo file(doc->GetPathName());
    // The document's folder may have been removed since it was opened; the current directory is
    // used then.
    if (file.absoluteDir().exists()) return file.absolutePath();
  }
  return QDir::currentPath();
}

void CMainFrame::OnFactorAnalysisSpecifications() { run_factor_analysis_specifications(this); }

// Asks for a file, converts it if its type needs that, and opens the result. The prompter, when
// set, takes the place of the dialog and supplies path and filter; everything after the choice is
// the same for both.
void CMainFrame::OnFileOpen() {
  const QStringList filters = open_file_filters();
  QString path;
  // Starts from the remembered filter, so a prompter that leaves it untouched keeps the last
  // choice.
  int chosen = m_nOpenFilterIndex;
  bool accepted = false;
  if (m_openFilePrompter) {
    accepted = m_openFilePrompter(filters, m_nOpenFilterIndex, &path, &chosen);
  } else {
    QFileDialog dialog(nullptr, QString(), open_dialog_folder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(filters);
    if (m_nOpenFilterIndex >= 0 && m_nOpenFilterIndex < filters.size())
      dialog.selectNameFilter(filters.at(m_nOpenFilterIndex));
    accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (accepted) {
      path = dialog.selectedFiles().constFirst();
      chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    }
  }
  if (!accepted) return;
  // The path keeps its case.
  path = QFileInfo(path).absoluteFilePath();
  // indexOf gives -1 when the selected filter text is not in the list; the first filter is
  // remembered in that case.
  m_nOpenFilterIndex = chosen < 0 ? 0 : chosen;
  // Override cursors stack, so this call must be matched by the restore at the end. That is why
  // the failures below clear the converted flag and do not return early.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // SPSS, raw-data, matrix and simulation files become a data-sheet file
  // beside them, which is then opened; every other type goes straight to
  // the templates.
  const QString ext = get_file_extension(path).toLower();
  bool converted = true;
  if (ext == QLatin1String("sav")) {
    converted = import_spss_file(path) != 0;
  } else if (ext == QLatin1String("dat")) {
    // The dialog edits the frame's own settings through the pointer, and import_text_data then
    // reads the same object, so the choices also carry over to the next import.
    dlgGridRawdataSpec dialog(&m_rawDataSettings, path);
    converted = run_modal(dialog) == QDialog::Accepted;
    // Cancelling the dialog ends the open silently; the message is only for a read that failed.
    if (converted && !import_text_data(path)) {
      message_box(str::kRawDataReadError);
      converted = false;
    }
  } else if (ext == QLatin1String("cov")) {
    dlgGridMatrixSpec dialog(&m_rawDataSettings);
    converted = run_modal(dialog) == QDialog::Accepted;
    if (converted && !import_text_data(path)) {
      message_box(str::kMatrixReadError);
      converted = false;
    }
  } else if (ext == QLatin1String("zvt")) {
    // This type has no dialog, so its settings are fixed here. They overwrite whatever an earlier
    // raw-data or matrix import left in the shared settings.
    m_rawDataSettings.inputKind = 7;
    m_rawDataSettings.missingMark.assign(1, '*');
    m_rawDataSettings.delimiters.clear();
    m_rawDataSettings.clear_layout();
    if (!import_text_data(path)) {
      message_box(str::kSimulationWithoutCodebook);
      converted = false;
    }
  }
  if (converted) {
    const bool imported = ext == QLatin1String("sav") || ext == QLatin1String("dat") ||
                          ext == QLatin1String("cov") || ext == QLatin1String("zvt");
    const QString target = imported ? imported_sheet_path(path) : path;
    if (CZAVTavoApp* app = CZAVTavoApp::instance())
      app->OpenDocumentFile(target);
    else
      CDocManager::instance().OpenDocumentFile(target);
  }
  QGuiApplication::restoreOverrideCursor();
}

// Reads a text file with the settings currently held by the frame, so these must be filled in
// before the call. OnFileOpen takes 0 as failure.
int CMainFrame::import_text_data(const QString& path) {
  TextImporter importer(m_rawDataSettings, lineBufferSize, maxVariables);
  return importer.import_text_data(path);
}

// The leading :: selects the free function; without it the member would call itself without end.
int CMainFrame::import_spss_file(const QString& path) { return ::import_spss_file(path); }

void CMainFrame::run_startup_dialog() {
  if (!thePreferences || !thePreferences->general || thePreferences->general->showStartupTips == 0) return;
  dlgZAVStartup dialog;
  // The dialog receives the address of the shared setting and not a copy, so the preference set
  // must stay alive until the dialog has finished.
  dialog.m_pShowStartupTips = &thePreferences->general->showStartupTips;
  // A damaged user file is replaced only by the preference sheet's OK.
  if (run_modal(dialog) == QDialog::Accepted && !preference_file_damaged())
    ZAV_Preference_write_file(thePreferences);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends expose events when a window is hidden as well, hence the isExposed test. The flag is
  // cleared before the timer is set, so later exposures cannot start a second dialog, and the
  // event still goes on to the base class.
  if (m_bFirstPaint && event->type() == QEvent::Expose && watched == windowHandle() &&
      windowHandle()->isExposed()) {
    m_bFirstPaint = false;
    // Offered once per run, after the paint has finished.
    QTimer::singleShot(0, this, &CMainFrame::run_startup_dialog);
  }
  return QMainWindow::eventFilter(watched, event);
}

// Every way of closing the window, File > Exit included, arrives here. Saving is settled before
// any document is closed, so a cancelled prompt leaves all of them open.
void CMainFrame::closeEvent(QCloseEvent* event) {
  // Every modified document is offered for saving; Cancel keeps the program.
  if (!CDocManager::instance().SaveAllModified()) {
    event->ignore();
    return;
  }
  CDocManager::instance().CloseAllDocuments();
  if (CZAVTavoApp* app = CZAVTavoApp::instance()) app->save_recent_files();
  event->accept();
}
