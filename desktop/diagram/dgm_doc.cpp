/*
 * Keeps a diagram as a document: the component model, display words, title settings and a settings
 * record, stored together in one archive. Serialize and Deserialize must agree on the order of the
 * fields. The model has a modified flag of its own beside the document's; a model change raises
 * the document's flag, and a successful open or save clears both. Save and Save As both write
 * through OnSaveDocument, while TieToDataSheet proposes a file name taken from a data sheet.
 */
#include "diagram/dgm_doc.h"

#include <QFile>
#include <QFileInfo>

#include "common/diagram_archive.h"
#include "diagram/dgm_symbol.h"
#include "platform/atomic_write.h"
#include "platform/choosers.h"
#include "platform/message_box.h"

namespace {
constexpr std::uint32_t kViewSchema = 0xFFFF;

bool ends_with_ci(const QString& s, const char* ext) {
  return s.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}
}  // namespace

CZAVDgmDoc::CZAVDgmDoc() : m_pSettings(std::make_unique<DgmSettingsRecord>()) {
  CZAVDgmSym::RegisterClasses();
  // Any change of the model is a change of the document.
  m_model.on_changed = [this] {
    // The flag is raised only on the first change, but modelChanged goes out for every one,
    // including those that leave the model unmodified.
    if (m_model.IsModified() && !CDocument::IsModified()) SetModifiedFlag(true);
    emit modelChanged();
  };
}

// Members are destroyed after this body, so the callback is removed first; otherwise a change
// reported by the dying model would reach a half-destroyed document.
CZAVDgmDoc::~CZAVDgmDoc() { m_model.on_changed = nullptr; }

// The title is not part of the model, so a real change has to mark the document modified itself;
// setting the same text does not.
void CZAVDgmDoc::SetTitleTemplate(const QString& t) {
  if (t == m_strTitle) return;
  m_strTitle = t;
  SetModifiedFlag(true);
}

void CZAVDgmDoc::SetShowTitle(std::int32_t on) {
  if (on == m_nShowTitle) return;
  m_nShowTitle = on;
  SetModifiedFlag(true);
}

// Resets the content and the model's flag, but not the document's own modified flag or path;
// OnOpenDocument sets those after a successful load.
void CZAVDgmDoc::DeleteContents() {
  m_model.Clear();
  *m_pSettings = DgmSettingsRecord{};
  m_strTitle.clear();
  m_nShowTitle = 0;
  m_display = DgmDisplayWords{};
  m_nEstimatesPresent = 0;
  m_model.SetModified(false);
}

bool CZAVDgmDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  m_model.SetModified(false);
  return true;
}

std::vector<std::uint8_t> CZAVDgmDoc::Serialize() const {
  DiagramArchiveWriter ar;
  m_model.Store(ar);
  ar.put_u32(kViewSchema);
  for (std::int32_t w : m_display.words) ar.put_i32(w);
  ar.put_i32(m_nShowTitle);
  ar.put_string(m_strTitle.toStdString());
  m_pSettings->Store(ar);
  return ar.bytes();
}

// The model is loaded in place, the rest into locals that are assigned only once everything has
// parsed. A format error at any point empties the document, so a half-read diagram is never left
// behind.
bool CZAVDgmDoc::Deserialize(const std::vector<std::uint8_t>& bytes) {
  DiagramArchiveReader ar(bytes.data(), bytes.size());
  try {
    m_model.Load(ar);
    ar.get_u32();  // the view's schema, any value
    DgmDisplayWords display;
    for (std::int32_t& w : display.words) w = ar.get_i32();
    const std::int32_t show = ar.get_i32();
    const std::string title = ar.get_string();
    DgmSettingsRecord record;
    record.Load(ar);
    // Bytes left over mean the layout was not the expected one, so the file is refused even though
    // every field could be read.
    if (!ar.at_end()) throw DiagramFormatError("bytes after the statistics");
    m_display = display;
    m_nShowTitle = show;
    m_strTitle = QString::fromStdString(title);
    *m_pSettings = record;
  } catch (const DiagramFormatError&) {
    DeleteContents();
    return false;
  }
  // This flag is not stored in the file, so it starts at 0 after each load.
  m_nEstimatesPresent = 0;
  m_model.SetModified(false);
  return true;
}

// The old contents go first, so a file that fails to open or parse leaves an empty document.
bool CZAVDgmDoc::OnOpenDocument(const QString& path) {
  DeleteContents();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    message_box(text_cannot_open_file(path));
    return false;
  }
  const QByteArray data = file.readAll();
  const std::vector<std::uint8_t> bytes(data.begin(), data.end());
  // The read error is tested first, so data cut short by a failed read is not parsed.
  if (file.error() != QFileDevice::NoError || !Deserialize(bytes)) {
    message_box(text_unexpected_file_format());
    return false;
  }
  SetPathName(path);
  SetModifiedFlag(false);
  m_model.SetModified(false);
  return true;
}

// Both modified flags are cleared only after commit() succeeds, so a failed save leaves the
// changes marked as unsaved. The document's path is not changed here; that is up to the caller.
bool CZAVDgmDoc::OnSaveDocument(const QString& path) {
  const std::vector<std::uint8_t> bytes = Serialize();
  AtomicFileWriter writer(path);
  if (!writer.open() || !writer.write(bytes.data(), bytes.size()) || !writer.commit()) {
    message_box(text_cannot_save_file(path));
    return false;
  }
  m_model.SetModified(false);
  SetModifiedFlag(false);
  return true;
}

bool CZAVDgmDoc::DoFileSave() {
  if (GetPathName().isEmpty()) return SaveAs();
  if (!OnSaveDocument(GetPathName())) return false;
  NoteSaved(GetPathName());
  return true;
}

// Reports a path chosen by TieToDataSheet to the recent list once, at the first save, since no
// file existed when it was chosen.
void CZAVDgmDoc::NoteSaved(const QString& path) {
  if (!m_bRecentAtFirstSave) return;
  m_bRecentAtFirstSave = false;
  if (CDocManager::instance().on_recent_file) CDocManager::instance().on_recent_file(path);
}

// Names the diagram after the sheet: /data/run.v2.csv gives /data/run.v2.zvg, as only the last
// extension is replaced. If that file doesn't exist, it becomes the path and the first Save writes
// it without asking. An unsaved sheet has no folder, so only a title is set. A null sheet just
// clears the tie.
void CZAVDgmDoc::TieToDataSheet(CDocument* sheet) {
  SetSourceDataDoc(sheet);
  if (!sheet) return;
  const QString sheetPath = sheet->GetPathName();
  QString name = sheetPath.isEmpty() ? sheet->GetTitle() : QFileInfo(sheetPath).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  name = (dot < 0 ? name : name.left(dot)) + QStringLiteral(".zvg");
  const QString folder = sheetPath.isEmpty() ? QString() : QFileInfo(sheetPath).absolutePath();
  const QString path = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
  if (path.isEmpty() || QFileInfo::exists(path)) {
    // Never over a file that is there already: the first Save asks.
    SetPathName(QString(), false);
    SetTitle(name);
    // Save As starts in this folder while the document has no path.
    m_saveFolder = folder;
    m_bRecentAtFirstSave = false;
  } else {
    SetPathName(path);
    m_bRecentAtFirstSave = true;
  }
  m_model.SetModified(false);
  SetModifiedFlag(false);
}

bool CZAVDgmDoc::SaveAs() {
  ChooserRequest request;
  request.kind = ChooserKind::SaveFile;
  request.filters = {QStringLiteral("ZAV Diagram File (*.zvg *.ZVG)")};
  const QString title = GetTitle();
  const int dot = title.lastIndexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? title : title.left(dot);
  const QString folder = GetPathName().isEmpty() ? m_saveFolder : QFileInfo(GetPathName()).absolutePath();
  request.initialPath = folder.isEmpty() ? base : folder + QLatin1Char('/') + base;
  request.confirmOverwrite = true;
  QString path;
  if (!choose_save_file(request, &path)) return false;
  // Choosing .svg exports a picture only. The result is false because the diagram itself was not
  // saved, so its path and modified flags stay as they were.
  if (ends_with_ci(path, ".svg")) {
    if (write_picture) write_picture(path);
    return false;
  }
  // The extension is appended, not swapped: plan.txt becomes plan.txt.zvg.
  if (!ends_with_ci(path, ".zvg")) path += QStringLiteral(".zvg");
  // Canonical paths let two spellings of one file count as the same. This must be worked out
  // before SetPathName changes the path.
  const bool same =
      !GetPathName().isEmpty() && canonical_document_path(path) == canonical_document_path(GetPathName());
  if (!OnSaveDocument(path)) return false;
  if (!same) {
    // The open document moves to the new file, keeping its window.
    SetPathName(path);
    // Clearing the flag keeps NoteSaved below from reporting the same path a second time.
    m_bRecentAtFirstSave = false;
    if (CDocManager::instance().on_recent_file) CDocManager::instance().on_recent_file(path);
  }
  NoteSaved(path);
  return true;
}
