// CZAVTavoApp: the application object. Writes the editor defaults into the
// profile, registers the seven document templates, makes the main frame and
// opens the files named on the command line; keeps the data sheet whose
// window was activated last.
#pragma once

#include <QString>
#include <QStringList>

#include "datasheet/sheet_analysis_commands.h"
#include "documents/model_dialog_commands.h"
#include "platform/command_target.h"
#include "services/application_services.h"

class CDocTemplate;
class CDocument;
class CMainFrame;
class CZAVGridDoc;
class QWidget;

class CZAVTavoApp : public CCmdTarget,
                    public ApplicationServices,
                    public SheetAnalysisCommands,
                    public ModelDialogCommands {
 public:
  CZAVTavoApp();
  ~CZAVTavoApp() override;
  static CZAVTavoApp* instance();

  // The start-up sequence; `files` are the command line's file names,
  // already absolute. False ends the program.
  bool InitInstance(const QStringList& files);
  // Registers the templates (also used by tests that need no main frame).
  void RegisterTemplates();

  void SetActiveGridDoc(CZAVGridDoc* doc) { m_pCurrentGridDoc = doc; }
  CZAVGridDoc* GetActiveGridDoc() const { return m_pCurrentGridDoc; }

  // What the windows below the shell ask of it (installed while it lives).
  CDocument* active_data_sheet() const override;
  void set_active_data_sheet(CDocument* sheet) override;
  bool can_create_model() const override;
  bool open_new_model() override;
  void run_preference_sheet(QWidget* owner) override;
  // The analyses and plots of the data-sheet windows' menus.
  bool is_statistics_command(int id) const override;
  void run_statistics_command(int id, DataSheetAccess& sheet, QWidget* parent) override;
  bool is_plot_command(int id) const override;
  void run_plot_command(int id, QWidget* parent) override;
  // The Build_ZAV dialogs of the model and command windows.
  void run_working_array_dialog() override;
  bool section_command_built(int id) const override;
  void run_section_command(CZAVModelView& view, int id) override;

  // Opens a file through the templates (activating an open one).
  CDocument* OpenDocumentFile(const QString& path);

  // The recent-file list (at most 4, newest first), kept in the profile.
  const QStringList& recent_files() const { return m_recentFiles; }
  void add_recent_file(const QString& path);
  void save_recent_files() const;

  // The six File New kinds, and whether each can be made now.
  struct NewKind {
    QString name;
    CDocTemplate* tmpl;
    bool available;
  };
  std::vector<NewKind> file_new_kinds() const;
  void OnFileNew();
  void OnAppAbout();

  CMainFrame* main_frame() const { return m_pMainFrame; }

  CDocTemplate* m_pChartTemplate = nullptr;
  CDocTemplate* m_pPlotTemplate = nullptr;
  CDocTemplate* m_pCommandTemplate = nullptr;
  CDocTemplate* m_pModelTemplate = nullptr;
  CDocTemplate* m_pDiagramTemplate = nullptr;
  CDocTemplate* m_pOutputTemplate = nullptr;
  CDocTemplate* m_pDataSheetTemplate = nullptr;

 private:
  void write_editor_defaults();
  void load_recent_files();

  CZAVGridDoc* m_pCurrentGridDoc = nullptr;
  CMainFrame* m_pMainFrame = nullptr;
  QStringList m_recentFiles;
};

// The File New list: one entry per kind; unavailable kinds are disabled.
// Returns the chosen kind's template, or none.
CDocTemplate* run_file_new_dialog(const std::vector<CZAVTavoApp::NewKind>& kinds, QWidget* parent);
