/*
 * Ties the desktop program together. The constructor installs the object as the provider of
 * services that lower windows call, and most of those calls are passed on to free functions or to
 * a document template. InitInstance then prepares the profile, the recent files and the templates
 * before it makes the main frame and opens a file. The templates belong to the document manager,
 * and the members here only point to them, so RegisterTemplates has to run before anything creates
 * or opens a document.
 */
#include "shell/tavo_app.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/import_dialogs.h"
#include "datasheet/save_data_dialog.h"
#include "diagram/diagram.h"
#include "documents/documents.h"
#include "modeldialogs/modeldialogs.h"
#include "platform/document.h"
#include "platform/resource_ids.h"
#include "platform/settings.h"
#include "platform/string_table.h"
#include "plots/plots.h"
#include "services/child_frame.h"
#include "shell/main_frame.h"
#include "shell/preference_sheet.h"
#include "shell/startup_dialog.h"
#include "statistics/analysis_dialogs.h"

namespace {

// Set by the constructor and cleared by the destructor, so instance() is null outside the object's
// life.
CZAVTavoApp* g_app = nullptr;

const QString kEditorSection = QStringLiteral("Editor\\Default Files");
const QString kRecentSection = QStringLiteral("Recent File List");
// Loading, adding and saving share this limit, so the profile keys run from File1 to File4.
constexpr int kRecentFileCount = 4;

// Makes the window of a data sheet: a child frame with its grid view.
bool make_data_sheet_frame(CDocTemplate* tmpl, CDocument* doc) {
  auto* sheet = dynamic_cast<CZAVGridDoc*>(doc);
  // A document of another type gets no window, and the false return reports it.
  if (!sheet) return false;
  auto* view = new CZAVGridView;
  sheet->AddView(view);
  auto* frame = new CChildFrame(view, view, tmpl->GetResourceId());
  // Runs once the view has its document and its frame. Without a main frame the child frame is
  // still made and the result is still true.
  view->OnInitialUpdate();
  if (CMainFrame* main = CMainFrame::instance()) main->add_child(frame);
  return true;
}

}  // namespace

CZAVTavoApp::CZAVTavoApp() {
  g_app = this;
  install_application_services(this);
  install_sheet_analysis_commands(this);
  install_model_dialog_commands(this);
  on_command(cmd::kFileNew, [this](int) { OnFileNew(); });
  on_command(cmd::kAppAbout, [this](int) { OnAppAbout(); });
  on_command(cmd::kFilePrintSetup, [](int) {
    // Static, so the page settings chosen once are still there the next time the dialog opens.
    static QPrinter printer;
    QPageSetupDialog dialog(&printer);
    dialog.exec();
  });
  on_command(
      cmd::kWindowNew,
      [this](int) {  // Window > New Window
        CView* view = m_pMainFrame ? m_pMainFrame->active_view() : nullptr;
        CDocument* doc = view ? view->GetDocument() : nullptr;
        // The second window shows the same document, not a copy, and comes from the template that
        // made the document.
        if (doc && doc->GetDocTemplate()) doc->GetDocTemplate()->CreateNewFrame(doc);
      },
      [this](CCmdUI& ui) { ui.Enable(m_pMainFrame && m_pMainFrame->active_view()); });
}

CZAVTavoApp::~CZAVTavoApp() {
  // The frame goes first and the documents next, while g_app and the installed services still
  // point to this object, so code that runs during the teardown can reach them. The frame pointer
  // is nulled before the documents are cleared because other methods test it.
  delete m_pMainFrame;
  m_pMainFrame = nullptr;
  CDocManager::instance().clear();
  // If another application object was constructed later, it has replaced this one in g_app, and
  // its registrations are left alone.
  if (g_app == this) {
    g_app = nullptr;
    install_application_services(nullptr);
    install_sheet_analysis_commands(nullptr);
    install_model_dialog_commands(nullptr);
  }
}

CDocument* CZAVTavoApp::active_data_sheet() const { return m_pCurrentGridDoc; }

void CZAVTavoApp::set_active_data_sheet(CDocument* sheet) {
  // The cast gives null for a document that is not a data sheet, so passing one leaves no current
  // sheet.
  m_pCurrentGridDoc = dynamic_cast<CZAVGridDoc*>(sheet);
}

bool CZAVTavoApp::can_create_model() const {
  // False until RegisterTemplates has set the template.
  return m_pModelTemplate && m_pModelTemplate->CanCreateDocuments();
}

bool CZAVTavoApp::open_new_model() {
  // An empty path asks the template for a new document, as OnFileNew does.
  return can_create_model() && m_pModelTemplate->OpenDocumentFile(QString()) != nullptr;
}

// The leading :: is needed here and in the forwards below: without it the name would find the
// member itself, which would call itself without end.
void CZAVTavoApp::run_preference_sheet(QWidget* owner) { ::run_preference_sheet(owner); }

bool CZAVTavoApp::is_statistics_command(int id) const { return ::is_statistics_command(id); }

void CZAVTavoApp::run_statistics_command(int id, DataSheetAccess& sheet, QWidget* parent) {
  ::run_statistics_command(id, sheet, parent);
}

bool CZAVTavoApp::is_plot_command(int id) const { return ::is_plot_command(id); }

void CZAVTavoApp::run_plot_command(int id, QWidget* parent) { ::run_plot_command(id, parent); }

void CZAVTavoApp::run_working_array_dialog() { ::run_working_array_dialog(); }

bool CZAVTavoApp::section_command_built(int id) const { return section_command_handler(id) != nullptr; }

void CZAVTavoApp::run_section_command(CZAVModelView& view, int id) {
  // Looks up the same handler as section_command_built; an id without one does nothing.
  if (SectionCommandHandler run = section_command_handler(id)) run(view);
}

CZAVTavoApp* CZAVTavoApp::instance() { return g_app; }

// InitInstance calls this at each start without looking at what is stored, so values changed in
// this section are overwritten.
void CZAVTavoApp::write_editor_defaults() {
  write_profile_int(kEditorSection, QStringLiteral("Chroma"), 1);
  write_profile_string(kEditorSection, QStringLiteral("Keywords"), QStringLiteral("zavmodel.ini"));
  write_profile_string(kEditorSection, QStringLiteral("Comment Start 1"), QStringLiteral("!"));
  write_profile_string(kEditorSection, QStringLiteral("Comment End 1"), QString());
  write_profile_int(kEditorSection, QStringLiteral("Case"), 0);
  write_profile_int(kEditorSection, QStringLiteral("Tab size"), 4);
  sync_profile();
}

void CZAVTavoApp::load_recent_files() {
  m_recentFiles.clear();
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const QString f = get_profile_string(kRecentSection, QStringLiteral("File%1").arg(i));
    // Empty slots are skipped and the gap closes: File1 "a", File2 empty and File3 "c" load as a,
    // c.
    if (!f.isEmpty()) m_recentFiles << f;
  }
}

void CZAVTavoApp::add_recent_file(const QString& path) {
  // Removing the path first keeps the list free of duplicates: adding c to a, b, c, d gives c, a,
  // b, d, while adding e gives e, a, b, c. Only the list in memory changes; save_recent_files
  // writes it.
  m_recentFiles.removeAll(path);
  m_recentFiles.prepend(path);
  while (m_recentFiles.size() > kRecentFileCount) m_recentFiles.removeLast();
  if (m_pMainFrame) m_pMainFrame->refresh_menu();
}

void CZAVTavoApp::save_recent_files() const {
  // All four slots are written. With two files, File3 and File4 become empty, so older entries do
  // not come back at the next load.
  for (int i = 1; i <= kRecentFileCount; ++i)
    write_profile_string(kRecentSection, QStringLiteral("File%1").arg(i),
                         i <= m_recentFiles.size() ? m_recentFiles.at(i - 1) : QString());
  sync_profile();
}

void CZAVTavoApp::RegisterTemplates() {
  CDocManager& manager = CDocManager::instance();
  // Clearing first lets this run again without registering a template twice.
  manager.clear();
  const auto add = [&manager](int id, CDocTemplate::DocumentFactory factory) {
    auto tmpl = std::make_unique<CDocTemplate>(id, load_string(id), std::move(factory));
    // Taken before the move, which leaves tmpl empty. The manager owns the template from then on.
    CDocTemplate* raw = tmpl.get();
    manager.AddDocTemplate(std::move(tmpl));
    return raw;
  };
  m_pCommandTemplate = add(res::kCommandTemplate, create_command_document);
  m_pModelTemplate = add(res::kModelTemplate, create_model_document);
  m_pDiagramTemplate = add(res::kDiagramTemplate, create_diagram_document);
  m_pDiagramTemplate->SetFrameFactory(make_diagram_frame);
  m_pDataSheetTemplate =
      add(res::kDataSheetTemplate, [] { return static_cast<CDocument*>(new CZAVGridDoc); });
  m_pDataSheetTemplate->SetFrameFactory(make_data_sheet_frame);
  m_pPlotTemplate = add(res::kPlotTemplate, create_plot_document);
  m_pPlotTemplate->SetFrameFactory(make_plot_frame);
  // Charts share the document and frame factories of plots; only the resource id, and the string
  // loaded by it, differ.
  m_pChartTemplate = add(res::kChartTemplate, create_plot_document);
  m_pChartTemplate->SetFrameFactory(make_plot_frame);
  m_pOutputTemplate = add(res::kOutputTemplate, create_output_document);
  install_text_windows(m_pCommandTemplate, m_pModelTemplate, m_pOutputTemplate);
  manager.on_recent_file = [this](const QString& path) { add_recent_file(path); };
  // Save As of a data sheet: its dialogs, and a written subset in a new window.
  install_data_sheet_prompters();
  install_new_sheet_prompter();
}

bool CZAVTavoApp::InitInstance(const QStringList& files) {
  write_editor_defaults();
  load_recent_files();
  // Has to come before the file is opened below, since the manager opens files through these
  // templates.
  RegisterTemplates();
  SetActiveGridDoc(nullptr);
  m_pMainFrame = new CMainFrame;
  // A frame that fails here stays in m_pMainFrame and is deleted by the destructor.
  if (!m_pMainFrame->OnCreate()) return false;
  // No empty document at start; a named file is opened (one, as the
  // standard command line does).
  if (!files.isEmpty() && !OpenDocumentFile(files.constFirst())) return false;
  return true;
}

CDocument* CZAVTavoApp::OpenDocumentFile(const QString& path) {
  return CDocManager::instance().OpenDocumentFile(path);
}

std::vector<CZAVTavoApp::NewKind> CZAVTavoApp::file_new_kinds() const {
  std::vector<NewKind> kinds;
  for (const auto& t : CDocManager::instance().templates()) {
    const QString name = t->GetDocString(DocStringIndex::fileNewName);
    // A template without a name for File New is left out of the list, though it can still open
    // files.
    if (name.isEmpty()) continue;
    const bool available = t->CanCreateDocuments();
    kinds.push_back(NewKind{name, t.get(), available});
  }
  return kinds;
}

void CZAVTavoApp::OnFileNew() {
  // Null, from Cancel or from no usable choice, makes nothing.
  if (CDocTemplate* chosen = run_file_new_dialog(file_new_kinds(), m_pMainFrame))
    chosen->OpenDocumentFile(QString());
}

void CZAVTavoApp::OnAppAbout() {
  CAboutDlg dialog(m_pMainFrame);
  dialog.exec();
}

CDocTemplate* run_file_new_dialog(const std::vector<CZAVTavoApp::NewKind>& kinds, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("FileNewDialog"));
  dialog.setWindowTitle(QStringLiteral("New"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("&New"), &dialog));
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("kinds"));
  for (const auto& k : kinds) {
    auto* item = new QListWidgetItem(k.name, list);
    // A kind that cannot be made is greyed but still gets its item, so a row number in the list is
    // also the index into kinds.
    if (!k.available) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  const int row = list->currentRow();
  // The current row is -1 when nothing was picked, so the sign is tested before the cast to an
  // unsigned type. Availability is tested again because being the current row does not prove that
  // an item is enabled.
  if (row < 0 || static_cast<std::size_t>(row) >= kinds.size() ||
      !kinds[static_cast<std::size_t>(row)].available)
    return nullptr;
  return kinds[static_cast<std::size_t>(row)].tmpl;
}
