/*
 * Opens and saves a model document, either as binary records or as its command text.
 * OnSaveDocument chooses between the two by storeRecords, while SaveAs chooses by file extension.
 * After saving under a different path, SaveAs closes this document and opens the new file through
 * a document template. diagram() finds the companion .zvg document among the open ones when none
 * is attached.
 */
#include "documents/model_document.h"

#include <QFile>
#include <QFileInfo>

#include "documents/model_file.h"
#include "documents/text_documents.h"
#include "platform/atomic_write.h"
#include "platform/choosers.h"
#include "platform/frame_services.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"

CZAVModelDoc::CZAVModelDoc() : CUndo(4, 32768) {}

CZAVModelDoc::~CZAVModelDoc() = default;

QByteArray model_file_bytes(const ModelContents& contents) {
  const std::vector<std::uint8_t> bytes = WriteModelFile(contents);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool CZAVModelDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  contents = ModelContents{};
  return true;
}

bool CZAVModelDoc::OnOpenDocument(const QString& path) {
  modelPath = path;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    message_box(text_cannot_open_file(path));
    return false;
  }
  const QByteArray raw = f.readAll();
  const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
  // Parsed into a local first, so a file of the wrong format leaves the present contents as they
  // were.
  ModelContents read;
  if (!ReadModelFile(bytes, read)) {
    message_box(text_unexpected_file_format());
    return false;
  }
  contents = std::move(read);
  SetPathName(path);
  SetModifiedFlag(false);
  return true;
}

bool CZAVModelDoc::OnSaveDocument(const QString& path) {
  // A false storeRecords holds for one save only. It is set back before the write, so the next
  // save stores records even if this one fails.
  if (!storeRecords) {
    // The command text, once; the records' modified state is not the text's.
    storeRecords = true;
    return CZAVTextDocument::write_text(path, commandText, false);
  }
  if (!write_file_atomically(path, model_file_bytes(contents))) {
    message_box(text_cannot_save_file(path));
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

void CZAVModelDoc::Serialize(SnapshotArchive& archive) {
  if (archive.IsStoring()) archive.bytes() = model_file_bytes(contents);
}

CDocument* CZAVModelDoc::diagram() const {
  if (m_diagram) return m_diagram.data();
  // A model without a path has no file name to derive the diagram's from.
  if (modelPath.isEmpty() || GetPathName().isEmpty()) return nullptr;
  const QString zvg = base_path() + QStringLiteral(".zvg");
  for (const auto& t : CDocManager::instance().templates()) {
    if (t->GetDocString(DocStringIndex::filterExt).compare(QLatin1String(".zvg"), Qt::CaseInsensitive) != 0)
      continue;
    for (CDocument* d : t->documents())
      if (!d->GetPathName().isEmpty() &&
          canonical_document_path(d->GetPathName()) == canonical_document_path(zvg))
        return d;
  }
  return nullptr;
}

QString CZAVModelDoc::base_path() const {
  const QString stem = strip_file_extension(modelPath);
  // Falls back to the whole path when nothing is left after stripping the extension.
  return stem.isEmpty() ? modelPath : stem;
}

void CZAVModelDoc::SaveAs() {
  // Taken and cleared before the chooser opens, so a cancelled or failed save leaves no run
  // pending for a later one.
  const int runAfter = runAfterSave;
  runAfterSave = 0;
  ChooserRequest request;
  request.kind = ChooserKind::SaveFile;
  request.filters = {QStringLiteral("ZAV Model File(*.ZVM) (*.zvm *.ZVM)"),
                     QStringLiteral("ZAV Command File(*.ZAV) (*.zav *.ZAV)")};
  request.initialPath = modelPath.isEmpty() ? GetTitle() : modelPath;
  // The name may still gain an extension: the question comes below, once.
  request.confirmOverwrite = false;
  QString path;
  int filter = 0;
  if (!choose_save_file(request, &path, &filter)) return;
  path = QFileInfo(path).absoluteFilePath();
  if (!has_extension(path, QStringLiteral("zvm")) && !has_extension(path, QStringLiteral("zav")))
    path += filter == 1 ? QStringLiteral(".zav") : QStringLiteral(".zvm");
  if (QFileInfo::exists(path) &&
      message_box(QStringLiteral("%1 already exists. Replace it?").arg(path), MB_YESNO) != IDYES)
    return;
  const bool samePath = canonical_document_path(path) == canonical_document_path(GetPathName());
  // Captures only the local copy, not the document, so it can still be called after
  // OnCloseDocument.
  const auto run_again = [runAfter] {
    if (runAfter == 1)
      if (CFrameServices* f = frame_services()) f->route_command(cmd::kBuildRunZav);
  };
  if (has_extension(path, QStringLiteral("zvm"))) {
    storeRecords = true;
    if (!OnSaveDocument(path)) return;
    // Saving onto the document's own path keeps this window open. For another path the template is
    // fetched before closing, and from then on only locals are used.
    if (!samePath) {
      CDocTemplate* tmpl = GetDocTemplate();
      OnCloseDocument();
      if (!tmpl || !tmpl->OpenDocumentFile(path)) return;
    }
    run_again();
    return;
  }
  // The command file is written first, so it stays on disk even if the user then backs out of the
  // save question.
  if (!CZAVTextDocument::write_text(path, commandText, false)) return;
  // A command window on the new file replaces the model window; a modified
  // model is offered for saving first.
  if (!SaveModified()) return;
  CDocTemplate* commands = nullptr;
  // There is no break, so the last template matching the extension is the one used.
  for (const auto& t : CDocManager::instance().templates())
    if (t->MatchesExtension(path)) commands = t.get();
  OnCloseDocument();
  if (!commands || !commands->OpenDocumentFile(path)) return;
  run_again();
}
