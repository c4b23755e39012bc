// CMainFrame: the multiple-document main window. Builds the toolbar, menus,
// status bar and docking window, reads the preference file, offers the
// start-up dialog on its first paint, routes commands (active view, its
// document, its frame, this frame, the application) and handles the
// commands that belong to no document: File Open, Close All Window, the plot
// buttons' pass-on, help, exit.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "datasheet/text_import.h"
#include "platform/command_target.h"
#include "platform/frame_services.h"

class CChildFrame;
class CDockingWnd;
class CDocument;
class CView;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

class CMainFrame : public QMainWindow, public CCmdTarget, public CFrameServices {
  Q_OBJECT
 public:
  // Makes StartupPath the current directory.
  CMainFrame();
  ~CMainFrame() override;
  static CMainFrame* instance();

  // Builds bars, dock and menus, reads the preferences, shows maximised.
  bool OnCreate();

  QMdiArea* mdi_area() const { return m_mdiArea; }
  CDockingWnd* docking_window() const { return m_wndDocking; }
  QToolBar* tool_bar() const { return m_toolBar; }
  const std::vector<QAction*>& toolbar_actions() const { return m_toolbarActions; }
  // The current child frame and its view (none when no window is open).
  CChildFrame* active_child() const;
  CView* active_view() const override;
  void show_status_text(const QString& text) override;
  void add_child(QMdiSubWindow* child) override;
  std::vector<CView*> views_by_activation() const override;

  // Runs command `id` through the route; true when a handler took it.
  bool route_command(int id) override;
  // Asks the route whether `id` is enabled; commands nobody handles are
  // disabled.
  CCmdUI update_command(int id);
  // Refreshes the enabled and checked state of the toolbar and the menus.
  void update_command_ui();
  // The menu bar shows menu `menu_id` (131 with no document, else the
  // active window's template).
  void show_menu(int menu_id);
  int current_menu() const { return m_currentMenu; }
  // Rebuilds the current menu (the recent-file list changed).
  void refresh_menu();
  std::vector<QAction*> menu_actions() const { return m_menuActions; }

  // File Open (57601).
  void OnFileOpen();
  // Factor Analysis > Specifications (32920): the factor analysis's second phase.
  void OnFactorAnalysisSpecifications();
  // Where File > Open starts: the folder of the document in front, else the
  // start-up folder (the current folder).
  QString open_dialog_folder() const;
  // The open-file dialog; tests may replace it. Given the filters and the
  // filter index to start on, it returns false on Cancel, else the chosen
  // path and filter index.
  using OpenFilePrompter =
      std::function<bool(const QStringList& filters, int initial_index, QString* path, int* chosen_index)>;
  void set_open_file_prompter(OpenFilePrompter prompter) { m_openFilePrompter = std::move(prompter); }
  static QStringList open_file_filters();

  // Start-up dialog of the first paint.
  void run_startup_dialog();

  // The importers File Open runs (1 when the data-sheet file was written).
  int import_text_data(const QString& path);
  int import_spss_file(const QString& path);

  int m_nOpenFilterIndex = 0;
  RawDataSettings m_rawDataSettings;
  int lineBufferSize = 65535;
  int maxVariables = 102400;
  bool m_bFirstPaint = true;

 signals:
  void commandRouted(int id);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void register_commands();
  void on_sub_window_activated(QMdiSubWindow* window);
  void update_caption();
  void rebuild_recent_files();

  QMdiArea* m_mdiArea = nullptr;
  QToolBar* m_toolBar = nullptr;
  CDockingWnd* m_wndDocking = nullptr;
  std::vector<QAction*> m_toolbarActions;
  std::vector<QAction*> m_menuActions;
  std::vector<QAction*> m_accelerators;
  int m_currentMenu = 0;
  OpenFilePrompter m_openFilePrompter;
};
