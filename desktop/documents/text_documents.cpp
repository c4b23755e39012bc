/*
 * Moves a plain text between a file, the view's editor and the undo snapshots. load_file decodes
 * the file into m_loadedText and remembers its line ends; once a view has set its two functions,
 * text() reads from the editor and a restored snapshot is written to it. Without a view, a
 * restored snapshot waits in m_restored and takes precedence over the loaded text. Saving encodes
 * whatever text() returns, with the remembered line ends. The command and output documents differ
 * in whether the file must be writable and in how Save As goes on.
 */
#include "documents/text_documents.h"

#include "documents/text_file.h"
#include "platform/atomic_write.h"
#include "platform/choosers.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"

CZAVTextDocument::CZAVTextDocument() : CUndo(4, 32768) {}

CZAVTextDocument::~CZAVTextDocument() = default;

bool CZAVTextDocument::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  const QString name = GetDocTemplate() ? GetDocTemplate()->GetDocString(DocStringIndex::docName) : QString();
  SetTitle(name.isEmpty() ? QStringLiteral("Untitled") : name);
  CheckPoint();
  return true;
}

QString CZAVTextDocument::text() const {
  if (m_readText) return m_readText();
  // The test is isNull, not isEmpty, so an empty but non-null restored text still replaces the
  // loaded one.
  return m_restored.isNull() ? m_loadedText : m_restored;
}

void CZAVTextDocument::set_text_source(std::function<QString()> read,
                                       std::function<void(const QString&)> write) {
  m_readText = std::move(read);
  m_writeText = std::move(write);
}

// Drops only the restored text; m_loadedText stays, and text() falls back to it when no view is
// attached.
void CZAVTextDocument::DeleteContents() { m_restored = QString(); }

void CZAVTextDocument::Serialize(SnapshotArchive& archive) {
  if (archive.IsStoring()) {
    archive.bytes() = text().toUtf8();
    return;
  }
  // Snapshots are UTF-8, unlike the Latin-1 file, so characters the file can't hold survive an
  // undo.
  const QString t = QString::fromUtf8(archive.bytes());
  if (m_writeText)
    m_writeText(t);
  else
    m_restored = t;
}

bool CZAVTextDocument::write_text(const QString& path, const QString& text, bool crlf) {
  if (!write_file_atomically(path, encode_text_file(text, crlf))) {
    message_box(text_cannot_save_file(path));
    return false;
  }
  return true;
}

bool CZAVTextDocument::OnSaveDocument(const QString& path) {
  // A failed write returns before the flag is cleared, so the document still counts as modified.
  if (!write_text(path, text(), m_crlf)) return false;
  SetModifiedFlag(false);
  return true;
}

bool CZAVTextDocument::load_file(const QString& path, bool writable) {
  QByteArray bytes;
  if (!read_text_file(path, writable, &bytes)) {
    message_box(text_cannot_open_file(path));
    return false;
  }
  const TextFileContents t = decode_text_file(bytes);
  // Members change only after a successful read. The text is set before CheckPoint because a
  // stored snapshot takes what text() returns.
  m_loadedText = t.text;
  m_crlf = t.crlf;
  SetPathName(path);
  SetModifiedFlag(false);
  CheckPoint();
  return true;
}

QString new_command_file_text() {
  return QStringLiteral(
      "/TITLE\n\tYour ZAV 6 Model\n/SPECIFICATIONS\nVARIABLES= ; CASES= ;\nDATAFILE=' '; MATRIX=RAW;\n"
      "METHOD=ML;\n/EQUATIONS\n\n/VARIANCES\n\n/COVARIANCES\n\n/LMTEST\n\n/END");
}

CZAVCommandDoc::CZAVCommandDoc() = default;

bool CZAVCommandDoc::OnOpenDocument(const QString& path) { return load_file(path, false); }

CDocument* CZAVCommandDoc::SaveAs() {
  ChooserRequest request;
  request.kind = ChooserKind::SaveFile;
  request.filters = {QStringLiteral("ZAV Command File(*.ZAV) (*.zav *.ZAV)")};
  const QString title = GetTitle();
  const QString stem = strip_file_extension(title);
  // An unsaved document proposes its title without the extension, or the full title if nothing is
  // left after stripping.
  request.initialPath = GetPathName().isEmpty() ? (stem.isEmpty() ? title : stem) : GetPathName();
  QString path;
  if (!choose_save_file(request, &path)) return nullptr;
  if (!has_extension(path, QStringLiteral("zav"))) path += QStringLiteral(".zav");
  if (!write_text(path, text(), m_crlf)) return nullptr;
  // The document is replaced by one opened from the saved file.
  CDocTemplate* tmpl = GetDocTemplate();
  // The template was fetched first because this object is not used again once OnCloseDocument has
  // run. The flag is cleared beforehand, as the text is already in the new file.
  SetModifiedFlag(false);
  OnCloseDocument();
  return tmpl ? tmpl->OpenDocumentFile(path) : nullptr;
}

CZAVOutputDoc::CZAVOutputDoc() = default;

bool CZAVOutputDoc::OnOpenDocument(const QString& path) { return load_file(path, true); }

bool CZAVOutputDoc::SaveAs() {
  ChooserRequest request;
  request.kind = ChooserKind::SaveFile;
  request.filters = {QStringLiteral("ZAV Output Files (*.out)"), QStringLiteral("All Files (*)")};
  request.initialPath = GetPathName().isEmpty() ? GetTitle() : GetPathName();
  QString path;
  if (!choose_save_file(request, &path)) return false;
  if (!OnSaveDocument(path)) return false;
  // The path changes only after the save succeeded, so a failed one leaves the document under its
  // old name.
  SetPathName(path);
  return true;
}
