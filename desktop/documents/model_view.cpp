// CZAVModelView: the read-only window of a model's command text, its
// Build_ZAV commands and its Run.
#include <QFile>
#include <QFileInfo>

#include "common/preference_set.h"
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "documents/command_text_builder.h"
#include "documents/engine_run.h"
#include "documents/interface_file_import.h"
#include "documents/model_dialog_commands.h"
#include "documents/model_document.h"
#include "documents/model_from_diagram.h"
#include "documents/section_commands.h"
#include "documents/sheet_data_header.h"
#include "documents/text_documents.h"
#include "documents/text_views.h"
#include "documents/text_windows_run.h"
#include "platform/frame_services.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "services/preference_file.h"

namespace {

// The diagram of the window active last (the model window is already
// active when it asks), else the first open diagram.
CDocument* open_diagram() {
  // Views are tried in the order of their activation, and a document counts as a diagram when it
  // implements DiagramDocumentAccess, so other windows are passed over.
  if (CFrameServices* f = frame_services()) {
    for (CView* v : f->views_by_activation())
      if (dynamic_cast<DiagramDocumentAccess*>(v->GetDocument())) return v->GetDocument();
    if (CView* v = f->active_view())
      if (dynamic_cast<DiagramDocumentAccess*>(v->GetDocument())) return v->GetDocument();
  }
  // Reached when no view led to a diagram, or when there are no frame services. The first matching
  // document of a ".zvg" template is taken, so with several open diagrams the template's list
  // order decides.
  for (const auto& t : CDocManager::instance().templates()) {
    if (t->GetDocString(DocStringIndex::filterExt).compare(QLatin1String(".zvg"), Qt::CaseInsensitive) != 0)
      continue;
    for (CDocument* d : t->documents())
      if (dynamic_cast<DiagramDocumentAccess*>(d)) return d;
  }
  return nullptr;
}

// `path` with its own extension `from` (any case) replaced by ".zvm", or
// ".zvm" appended.
QString model_path_for(const QString& path, const QString& from) {
  // With `from` "zvg", "study.ZVG" becomes "study.zvm", while "study.v2" keeps its whole name and
  // becomes "study.v2.zvm".
  if (has_extension(path, from)) return strip_file_extension(path) + QStringLiteral(".zvm");
  return path + QStringLiteral(".zvm");
}

// The section commands and the rules that grey them.
constexpr int kSectionCommands[] = {cmd::kBuildTitleSpecifications,
                                    cmd::kBuildEquations,
                                    cmd::kBuildVariancesCovariances,
                                    cmd::kBuildConstraints,
                                    cmd::kBuildInequality,
                                    cmd::kBuildLmTest,
                                    cmd::kBuildWaldTest,
                                    cmd::kBuildPrint,
                                    cmd::kBuildTechnical,
                                    cmd::kBuildSimulation,
                                    cmd::kBuildOutput,
                                    cmd::kBuildSaveData,
                                    cmd::kBuildReliability,
                                    cmd::kBuildEfa};

}  // namespace

// Wires each command to its handler and, where it can be greyed, to its update rule. The text is
// read-only because it is generated from the group records; a change has to go through those
// records.
CZAVModelView::CZAVModelView() : CZAVTextView(ColouringKind::CommandOrModel) {
  setReadOnly(true);
  on_command(
      cmd::kBuildRunZav, [this](int) { RunEngine(); },
      [this](CCmdUI& ui) {
        // Only a null document is guarded here: section_command_enabled itself handles an empty
        // group list and a currentGroup out of range.
        CZAVModelDoc* doc = GetDocument();
        ui.Enable(doc && section_command_enabled(doc->contents, currentGroup, builtFromDiagram != 0,
                                                 cmd::kBuildRunZav));
      });
  on_command(cmd::kBuildWorkingArray, [](int) {
    if (ModelDialogCommands* dialogs = model_dialog_commands()) dialogs->run_working_array_dialog();
  });
  on_command(cmd::kFileSaveAs, [this](int) {
    if (CZAVModelDoc* d = GetDocument()) d->SaveAs();
  });
  // A section command whose dialog is not built yet is greyed and does
  // nothing when sent.
  for (int id : kSectionCommands)
    on_command(
        id,
        [this, id](int) {
          // Both handlers ask for the dialogs at the time of the call, so a null result just
          // leaves the command without effect. `id` is captured by value because the handlers
          // outlive the loop.
          ModelDialogCommands* dialogs = model_dialog_commands();
          if (dialogs && dialogs->section_command_built(id)) dialogs->run_section_command(*this, id);
        },
        [this, id](CCmdUI& ui) {
          CZAVModelDoc* doc = GetDocument();
          const ModelDialogCommands* dialogs = model_dialog_commands();
          ui.Enable(dialogs && dialogs->section_command_built(id) && doc &&
                    section_command_enabled(doc->contents, currentGroup, builtFromDiagram != 0, id));
        });
}

CZAVModelView::~CZAVModelView() = default;

// Hides the base class's GetDocument to give the model type. The result is null when the view has
// no document or one of another class, so callers that can run then must test it.
CZAVModelDoc* CZAVModelView::GetDocument() const { return dynamic_cast<CZAVModelDoc*>(CView::GetDocument()); }

CDocument* CZAVModelView::FindDiagramDoc() const {
  CZAVModelDoc* doc = GetDocument();
  return doc ? doc->diagram() : nullptr;
}

// Regenerates the text from the group records, then updates the document and the window together.
// It needs a document. A refusal is shown to the user and leaves the earlier text in both places.
void CZAVModelView::BuildCommandText(int code) {
  CZAVModelDoc* doc = GetDocument();
  // The `::` is needed: the member of the same name would otherwise hide the free function that
  // produces the text.
  const CommandTextResult r = ::BuildCommandText(doc->contents, code, FindDiagramDoc() != nullptr);
  if (r.refusal) {
    message_box(QString::fromLatin1(*r.refusal));
    return;
  }
  doc->commandText = QString::fromLatin1(r.text);
  SetWindowText(doc->commandText);
  ColorizeAll();
}

// Runs one section dialog on the group that the command edits and rebuilds the text after OK. The
// return value is true only for a confirmed dialog; a missing document or an empty group list
// gives false before anything is shown.
bool CZAVModelView::RunSectionDialog(int id, int code, SectionDialogRun& dialog) {
  CZAVModelDoc* doc = GetDocument();
  if (!doc) return false;
  // currentGroup goes in by reference and may move to the last group here, and it stays there even
  // if the dialog is then cancelled.
  const int index = section_command_group(doc->contents, id, currentGroup);
  if (index < 0) return false;
  // The dialog receives the address of the list element itself, so groups must not be added or
  // removed while it is open. The record has to be attached before OnInitDialog.
  dialog.attach_record(&doc->contents.groupList[static_cast<std::size_t>(index)]);
  dialog.OnInitDialog();
  // Both answers are required: the modal loop must end in Accepted and the dialog must report that
  // it was confirmed.
  const bool confirmed = run_modal(dialog.modal_dialog()) == QDialog::Accepted && dialog.confirmed();
  if (confirmed) {
    doc->SetModifiedFlag(true);
    BuildCommandText(code);
  } else if (id == cmd::kBuildTitleSpecifications) {
    // A cancelled Title/Specifications dialog still regenerates the text, with code 0, but does
    // not mark the document as modified.
    BuildCommandText(0);
  }
  return confirmed;
}

// An empty modelPath marks a new model, which gets its path, defaults, data description and
// possibly a diagram's equations here. A stored model already has its records and only needs its
// text.
void CZAVModelView::OnInitialUpdate() {
  CZAVModelDoc* doc = GetDocument();
  CZAVGridDoc* sheet = get_current_data_sheet();
  const bool isNew = doc->modelPath.isEmpty();
  CDocument* diagram = nullptr;
  if (isNew) {
    diagram = open_diagram();
    // A diagram built from a sheet is modelled on that sheet's data, not
    // on whichever sheet is current now.
    if (auto* access = dynamic_cast<DiagramDocumentAccess*>(diagram))
      if (auto* source = dynamic_cast<CZAVGridDoc*>(access->GetSourceDataSheet())) sheet = source;
    // The model is named after the diagram if that has a path, else after the sheet, else
    // "Untitled.zvm" in the current directory. A diagram "a.zvg" beside a sheet "b.zvd" therefore
    // gives "a.zvm".
    QString path;
    if (diagram && !diagram->GetPathName().isEmpty())
      path = model_path_for(diagram->GetPathName(), QStringLiteral("zvg"));
    else if (sheet && !sheet->GetPathName().isEmpty())
      path = model_path_for(sheet->GetPathName(), QStringLiteral("zvd"));
    else
      path = QFileInfo(QStringLiteral("Untitled.zvm")).absoluteFilePath();
    doc->SetPathName(path);
    doc->modelPath = path;
    // Must precede the BuildCommandText call below, which asks the document for its diagram to
    // decide how the text is built.
    doc->set_diagram(diagram);
  }
  setup_editor(true);
  setReadOnly(true);
  if (isNew) {
    modelPreferences = std::make_unique<PreferenceSet>();
    ZAV_Preference_read_file(modelPreferences.get(), PreferenceReadReport::kSilent);
    // Without a model part in the preferences, a default-constructed record supplies the defaults.
    const ModelGroupRecord defaults = modelPreferences->model ? *modelPreferences->model : ModelGroupRecord{};
    // Stays empty unless the sheet has an open data file; the missing mark is then '*' instead of
    // the sheet's own.
    std::optional<std::string> dataFile;
    char mark = '*';
    if (sheet && sheet->GetDataFile().is_open()) {
      dataFile = QFile::encodeName(sheet->GetDataFile().path()).toStdString();
      mark = sheet->header().missingMark[0];
    }
    // A path that is too long does not stop the new model: after the message it is started again
    // with the same defaults and no data file.
    if (!start_new_model(doc->contents, defaults, dataFile, mark)) {
      message_box(QStringLiteral("The data file path is longer than 128 characters: %1")
                      .arg(QString::fromStdString(*dataFile)));
      start_new_model(doc->contents, defaults, std::nullopt, mark);
    }
    // The sheet's description from the start, so the text says what the
    // data hold before any dialog is confirmed.
    if (sheet) take_data_description(doc->contents.groupList.front(), data_header_of(*sheet));
    currentGroup = 0;
    // Without a diagram no text is built here, so a new model's window gets none from this
    // function.
    if (auto* access = dynamic_cast<DiagramDocumentAccess*>(diagram)) {
      builtFromDiagram = 1;
      std::optional<int> variables;
      if (sheet) variables = sheet->header().variableCount;
      BuildModelFromDiagram(doc->contents, access->GetModel(), variables);
      BuildCommandText(0);
    }
  } else if (!doc->contents.groupList.empty()) {
    currentGroup = 0;
    // A stored model that is not marked done needs a current data sheet before its text is built;
    // otherwise the user gets a message instead.
    if (get(doc->contents.groupList.front().record, GroupRecordHeader::groupModelDone) != 0 || sheet)
      BuildCommandText(0);
    else
      message_box(str::kIncompleteModelNeedsData);
  }
  // Comes last so that the setup above does not count as an edit. RunEngine tests this flag and
  // would otherwise start with a save.
  doc->SetModifiedFlag(false);
  UpdateStatusRibbon();
}

// A run goes through fixed stages: set the import switches, save if modified, check the plan,
// write the command file, run the engine, then import the estimates into the diagram. Each stage
// that fails ends the run.
void CZAVModelView::RunEngine() {
  CZAVModelDoc* doc = GetDocument();
  CDocument* diagram = FindDiagramDoc();
  if (diagram && !doc->contents.groupList.empty()) {
    // The switches the import needs, in the record whose /OUTPUT the
    // engine reads (the last group's, written into group 1's text). Set
    // before the modified test, so the saved model holds what runs.
    ModelGroupRecord& r = doc->contents.groupList.back().record;
    for (auto f : {OutputRecord::outputOn, OutputRecord::listingOn, OutputRecord::parametersOn,
                   OutputRecord::standardErrorsOn})
      if (get(r, f) != 1) {
        set(r, f, static_cast<std::int16_t>(1));
        // Set only when a switch really changes, so a second run with all four already at 1 does
        // not ask for a save again.
        doc->SetModifiedFlag(true);
      }
  }
  // The run does not continue here after the save: runAfterSave is set before SaveAs, and this
  // call returns.
  if (doc->IsModified()) {
    doc->runAfterSave = 1;
    doc->SaveAs();
    return;
  }
  // The three files share the model's base: a base of "study" gives "study.zav" for the commands,
  // "study.out" for the report and "study.zvi" for the estimates.
  const QString base = doc->base_path();
  const QString commandFile = base + QStringLiteral(".zav");
  const QString reportFile = base + QStringLiteral(".out");
  const QString interfaceFile = base + QStringLiteral(".zvi");
  const EngineRunPlan plan = make_run_plan(install_path(), commandFile, reportFile, working_array_words());
  // Tested before the command file is written, so a refused plan leaves the files and the shown
  // text as they were.
  if (const auto refusal = refuse_run(plan)) {
    message_box(*refusal);
    return;
  }
  // The text runs as it is now, "ZVI;" included when the diagram is open.
  const CommandTextResult text = ::BuildCommandText(doc->contents, 0, diagram != nullptr);
  if (text.refusal) {
    message_box(QString::fromLatin1(*text.refusal));
    return;
  }
  doc->commandText = QString::fromLatin1(text.text);
  SetWindowText(doc->commandText);
  ColorizeAll();
  // Has to be set before OnSaveDocument, which is given the command file's path here.
  doc->storeRecords = false;
  if (!doc->OnSaveDocument(plan.commandFile)) return;
  int status = 0;
  run_engine_and_open_report(plan, interfaceFile, &status);
  if (status != 0) return;
  // The diagram is looked up again because the engine run and the opening of the report lie in
  // between. If there is none now, the run ends without an import.
  diagram = FindDiagramDoc();
  auto* access = dynamic_cast<DiagramDocumentAccess*>(diagram);
  if (!access) return;
  // Only a successful import flags the estimates. The diagram is marked as modified, not the
  // model, because the diagram is what received them.
  if (ImportInterfaceFile(interfaceFile, doc->contents, *access)) {
    access->SetEstimatesFlag(1);
    diagram->SetModifiedFlag(true);
    message_box(str::kEstimatesInserted);
  }
}
