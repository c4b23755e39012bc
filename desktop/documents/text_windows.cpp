// The command and output views, their frames, and the Run shared by the
// command and model windows.
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "common/preference_set.h"
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "documents/engine_run.h"
#include "documents/model_dialog_commands.h"
#include "documents/model_document.h"
#include "documents/text_documents.h"
#include "documents/text_views.h"
#include "documents/text_windows_run.h"
#include "platform/choosers.h"
#include "platform/frame_services.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "services/ruler_child_frame.h"

// ---- Run, shared -----------------------------------------------------------

void show_engine_progress(const QString& line) {
  // Without a main window the line is dropped, so the engine can run all the same.
  if (CFrameServices* f = frame_services()) f->show_status_text(line);
}

int working_array_words() {
  return thePreferences && thePreferences->general ? thePreferences->general->workingArrayLength : 0;
}

// Closes whatever holds the files, removes the old results, runs the engine and opens its report.
// The caller must pass a valid status pointer and gets null when the engine failed without leaving
// a report. A failed run that did write one still has it opened, after the message.
CDocument* run_engine_and_open_report(const EngineRunPlan& plan, const QString& interfaceFile, int* status) {
  // A window showing the old report closes without asking.
  if (CDocument* stale = find_output_doc_by_path(plan.reportFile)) stale->OnCloseDocument();
  // The data sheet lets the engine read its file while it runs.
  CZAVGridDoc* sheet = get_current_data_sheet();
  // Doubles as the mark that the sheet's file was closed here. It stays empty when there was
  // nothing to close, and then nothing is reopened after the run.
  QString sheetFile;
  if (sheet && sheet->GetDataFile().is_open() && !sheet->GetDataFile().path().isEmpty()) {
    sheetFile = sheet->GetDataFile().path();
    sheet->GetDataFile().close();
  }
  // An earlier run's report and estimates must not pass for this run's.
  QFile::remove(plan.reportFile);
  if (!interfaceFile.isEmpty()) QFile::remove(interfaceFile);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  *status = run_engine(plan, show_engine_progress);
  // Qt stacks override cursors, so each one set needs exactly one restore. It comes before the
  // message boxes, which would otherwise show the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!sheetFile.isEmpty() && !sheet->GetDataFile().open_again())
    message_box(text_cannot_open_file(sheetFile));
  if (*status != 0) {
    message_box(QStringLiteral("The engine ended abnormally."));
    // The old report was deleted before the run, so one found here can be taken as written by this
    // run.
    if (!QFileInfo::exists(plan.reportFile)) return nullptr;
  }
  return CDocManager::instance().OpenDocumentFile(plan.reportFile);
}

// ---- CZAVCommandView -----------------------------------------------------

CZAVCommandView::CZAVCommandView() : CZAVTextView(ColouringKind::CommandOrModel) {
  on_command(cmd::kBuildRunZav, [this](int) { RunEngine(); });
  on_command(cmd::kFileSaveAs, [this](int) {
    if (CZAVCommandDoc* d = GetDocument()) d->SaveAs();
  });
  on_command(cmd::kBuildWorkingArray, [](int) {
    if (ModelDialogCommands* dialogs = model_dialog_commands()) dialogs->run_working_array_dialog();
  });
}

// Null while no document is attached or when it is of another type. The command handlers test for
// this.
CZAVCommandDoc* CZAVCommandView::GetDocument() const {
  return dynamic_cast<CZAVCommandDoc*>(CView::GetDocument());
}

// The document is its own undo history, so the pointer converts directly.
CUndo* CZAVCommandView::undo_history() const { return GetDocument(); }

// The order matters: the editor set-up loads the keywords that the first colouring needs, and the
// change handler is connected last, so that filling the window does not mark the document as
// modified. A document without loaded text receives the new-file text instead.
void CZAVCommandView::OnInitialUpdate() {
  CZAVCommandDoc* doc = GetDocument();
  setup_editor(true);
  const bool fromFile = !doc->loadedText().isEmpty();
  SetWindowText(fromFile ? doc->loadedText() : new_command_file_text());
  ColorizeAll();
  // Gives the document a way to read the window's text and to replace it. Replaced text is
  // coloured again at once, because SetWindowText brings in only characters.
  doc->set_text_source([this] { return GetWindowText(); },
                       [this](const QString& t) {
                         SetWindowText(t);
                         ColorizeAll();
                       });
  // A new text counts as modified from the start, so closing or running it leads to the question
  // of saving.
  doc->SetModifiedFlag(!fromFile);
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    // Colouring changes formats and fires this signal as well; only changes outside a colouring
    // pass count as edits.
    if (colorizing == 0)
      if (CDocument* d = CView::GetDocument()) d->SetModifiedFlag(true);
  });
  UpdateStatusRibbon();
}

// The engine reads the file on disk and not the window, so a modified or unnamed document must be
// saved first. Cancelling the chooser or a failed save ends the command before anything is run.
void CZAVCommandView::RunEngine() {
  CZAVCommandDoc* doc = GetDocument();
  QString path = doc->GetPathName();
  if (doc->IsModified() || path.isEmpty()) {
    ChooserRequest request;
    request.kind = ChooserKind::SaveFile;
    request.filters = {QStringLiteral("ZAV Command File(*.ZAV) (*.zav *.ZAV)"),
                       QStringLiteral("All Files (*)")};
    request.initialPath = path.isEmpty() ? doc->GetTitle() : path;
    QString chosen;
    if (!choose_save_file(request, &chosen)) return;
    chosen = QFileInfo(chosen).absoluteFilePath();
    if (!doc->OnSaveDocument(chosen)) return;
    // Compared in canonical form, so that two spellings of one path do not count as different
    // files.
    if (canonical_document_path(chosen) != canonical_document_path(path)) {
      // Fetched before the close, after which the document must not be used any more. The rest of
      // the function works only with local values, as this view may go with its document.
      CDocTemplate* tmpl = doc->GetDocTemplate();
      doc->OnCloseDocument();
      if (tmpl) tmpl->OpenDocumentFile(chosen);
    } else {
      doc->SetPathName(chosen);
    }
    path = chosen;
  }
  const EngineRunPlan plan =
      make_run_plan(install_path(), path, command_report_path(path), working_array_words());
  // Checked before the run, which starts by closing windows and deleting the old report; a refused
  // plan leaves both alone.
  if (const auto refusal = refuse_run(plan)) {
    message_box(*refusal);
    return;
  }
  int status = 0;
  // A command file has no interface file to remove. The status needs no further handling, since a
  // failure has already been reported.
  run_engine_and_open_report(plan, QString(), &status);
}

// ---- CZAVOutputView ------------------------------------------------------

CZAVOutputView::CZAVOutputView() : CZAVTextView(ColouringKind::Output) {
  on_command(cmd::kFileSaveAs, [this](int) {
    if (CZAVOutputDoc* d = GetDocument()) d->SaveAs();
  });
}

CZAVOutputDoc* CZAVOutputView::GetDocument() const {
  return dynamic_cast<CZAVOutputDoc*>(CView::GetDocument());
}

CUndo* CZAVOutputView::undo_history() const { return GetDocument(); }

void CZAVOutputView::OnInitialUpdate() {
  CZAVOutputDoc* doc = GetDocument();
  // Reports have no quoted strings to colour, so no quote characters are set.
  setup_editor(false);
  SetWindowText(doc->loadedText());
  ColorizeAll();
  doc->set_text_source([this] { return GetWindowText(); },
                       [this](const QString& t) {
                         SetWindowText(t);
                         ColorizeAll();
                       });
  doc->SetModifiedFlag(doc->loadedText().isEmpty());
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (colorizing == 0)
      if (CDocument* d = CView::GetDocument()) d->SetModifiedFlag(true);
  });
  UpdateStatusRibbon();
}

// ---- the frames ----------------------------------------------------------

namespace {

// Builds view and frame for one document type and refuses a document of another type. The view is
// attached to its document before OnInitialUpdate, which reads the document, and placed in its
// frame before it too, since the status ribbon is found through the parent chain.
template <typename View, typename Doc>
bool make_text_frame(CDocTemplate*, CDocument* document) {
  auto* doc = dynamic_cast<Doc*>(document);
  if (!doc) return false;
  auto* view = new View;
  doc->AddView(view);
  auto* frame = new CRulerChildFrame(view, view);
  if (CFrameServices* main = frame_services()) main->add_child(frame);
  view->OnInitialUpdate();
  view->setFocus();
  return true;
}

}  // namespace

// A null template is skipped, so a caller can install just some of the three window kinds.
void install_text_windows(CDocTemplate* command, CDocTemplate* model, CDocTemplate* output) {
  if (command) command->SetFrameFactory(make_text_frame<CZAVCommandView, CZAVCommandDoc>);
  if (model) model->SetFrameFactory(make_text_frame<CZAVModelView, CZAVModelDoc>);
  if (output) output->SetFrameFactory(make_text_frame<CZAVOutputView, CZAVOutputDoc>);
}
