// CZAVGridDoc: File > Save and File > Save As, the subset file and the
// tab-delimited export. Every writer goes through a temporary file beside
// its target and refuses a target held by an open document.
#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <set>

#include "datasheet/cell_number_text.h"
#include "datasheet/grid_doc.h"
#include "platform/atomic_write.h"
#include "platform/held_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "services/header_file_name.h"

namespace {

// A function-local static is built on first use, so the hook can be installed at any point of
// startup. All documents share it, and it stays empty until set.
CZAVGridDoc::SaveAsPrompter& save_as_prompter() {
  static CZAVGridDoc::SaveAsPrompter p;
  return p;
}

CZAVGridDoc::DocumentOpener& document_opener() {
  static CZAVGridDoc::DocumentOpener o;
  return o;
}

void add_to_recent_files(const QString& path) {
  // The callback is optional, and calling an empty std::function would throw.
  if (CDocManager::instance().on_recent_file) CDocManager::instance().on_recent_file(path);
}

// A target an export may replace: not a folder, not read-only, not held.
bool target_writable(const QString& path) {
  struct stat st {};
  // When stat fails, usually because the file does not exist yet, only the held-file test applies.
  // An existing target needs at least one write bit: mode 0444 is refused, 0644 passes.
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  }
  return !is_file_held(path);
}

}  // namespace

void CZAVGridDoc::SetSaveAsPrompter(SaveAsPrompter prompter) { save_as_prompter() = std::move(prompter); }

void CZAVGridDoc::SetDocumentOpener(DocumentOpener opener) { document_opener() = std::move(opener); }

// ---- File > Save -------------------------------------------------------------

bool CZAVGridDoc::OnFileSave() {
  const QString path = GetPathName();
  // A sheet with no data-sheet path of its own is saved through Save As.
  if (path.isEmpty() || get_file_extension(path).toLower() != QLatin1String("zvd")) return OnFileSaveAs();
  // Has to come before the save, which writes the sheet as it stands in memory.
  if (IsMatrix()) PrepareMatrixForSave();
  if (!OnSaveDocument(path)) return false;
  SetPathName(path);
  m_titlePath = MakeTitlePath(GetTitle());
  add_to_recent_files(path);
  return true;
}

// ---- File > Save As ----------------------------------------------------------

void CZAVGridDoc::PrepareSaveSelection() {
  // Built from scratch and moved in whole, so nothing chosen in an earlier Save As survives. Three
  // variables give the numbers 1, 2, 3.
  SaveSelection s;
  const int n = GetVariableCount();
  s.variableNumbers.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) s.variableNumbers[k] = k + 1;
  s.variablesToSave = n;
  s.allVariables = 1;
  s.caseFlags.assign(static_cast<std::size_t>(std::max(0, GetRowCount())), 0);
  s.casesToSave = GetRowCount();
  s.caseMode = 0;
  m_saveSelection = std::move(s);
}

// With 5 rows and rows 2 and 4 selected, mode 1 gives the flags 1,0,1,0,1 and 2 cases; mode -1
// inverts them to 0,1,0,1,0 and 3 cases.
void CZAVGridDoc::MarkCases(const std::vector<int>& selectedRows) {
  SaveSelection& s = m_saveSelection;
  const int rows = GetRowCount();
  s.caseFlags.assign(static_cast<std::size_t>(std::max(0, rows)), 0);
  if (s.caseMode == 0) {
    s.casesToSave = rows;
    return;
  }
  // The set drops duplicates and the test drops rows outside the sheet, so its size equals the
  // number of zero flags. The subset header takes its row count from that number.
  std::set<int> selected;
  for (int r : selectedRows)
    if (r >= 1 && r <= rows) selected.insert(r);
  std::fill(s.caseFlags.begin(), s.caseFlags.end(), 1);
  for (int r : selected) s.caseFlags[r - 1] = 0;
  int to_save = static_cast<int>(selected.size());
  if (s.caseMode == -1) {
    for (auto& f : s.caseFlags) f = f ? 0 : 1;
    to_save = rows - to_save;
  }
  if (to_save == 0 || to_save == rows) {
    message_box(QStringLiteral(" All cases are saved since there is no selection list."));
    // Going back to mode 0 also lets PerformSaveAs treat this as a whole-sheet save when every
    // variable is kept.
    s.caseMode = 0;
    std::fill(s.caseFlags.begin(), s.caseFlags.end(), 0);
    s.casesToSave = rows;
    return;
  }
  s.casesToSave = to_save;
}

bool CZAVGridDoc::OnFileSaveAs() {
  // Runs before the prompt so that the dialog starts from every variable and every case, whatever
  // the previous save chose.
  PrepareSaveSelection();
  if (!save_as_prompter()) return false;
  QString path;
  QString filter_extension = QStringLiteral("zvd");
  // An empty path counts as cancelled, even if the prompt returned true.
  if (!save_as_prompter()(*this, m_saveSelection, path, filter_extension) || path.isEmpty()) return false;
  return PerformSaveAs(path, filter_extension);
}

bool CZAVGridDoc::PerformSaveAs(const QString& chosenPath, const QString& filterExtension) {
  QString path = chosenPath;
  QString ext = get_file_extension(path).toLower();
  if (ext != QLatin1String("zvd") && ext != QLatin1String("dat") && ext != QLatin1String("sav")) {
    // A name without one of the three types takes the chosen filter's.
    ext = filterExtension.toLower();
    if (ext != QLatin1String("zvd") && ext != QLatin1String("dat") && ext != QLatin1String("sav"))
      ext = QStringLiteral("zvd");
    // The type is appended, not swapped in: "survey.v2" with the filter "dat" becomes
    // "survey.v2.dat".
    path += QLatin1Char('.') + ext;
  }
  const SaveSelection& s = m_saveSelection;
  const bool subset = s.caseMode != 0 || !s.allVariables;
  if (ext == QLatin1String("zvd")) {
    // A subset leaves this document's path and title alone. Only a whole-sheet save below makes
    // the document take over the new path, and only once the write has succeeded.
    if (subset) return WriteSubsetFile(path);
    if (IsMatrix()) PrepareMatrixForSave();
    if (!OnSaveDocument(path)) return false;
    SetPathName(path);
    m_titlePath = MakeTitlePath(GetTitle());
    add_to_recent_files(path);
    return true;
  }
  if (ext == QLatin1String("sav")) {
    const bool ok = ExportSpssFile(path);
    message_box(ok ? str::kSpssSaveComplete : str::kSpssSaveError);
    return ok;
  }
  const bool ok = ExportTabText(path);
  message_box(ok ? str::kTabTextSaveComplete : str::kRawDataSaveError);
  return ok;
}

// ---- subset file ----------------------------------------------------------------

int CZAVGridDoc::ReadSelectedColumn(void* buffer, int k, const std::vector<std::int32_t>& caseFlags) const {
  // Kept cells are packed without gaps: flags 1,0,1,0 put rows 2 and 4 into slots 0 and 1. The
  // case mode comes from m_saveSelection, not from the caller, so in mode 0 the flags are not read
  // at all. Otherwise a row beyond the end of the flags is left out. The buffer must have room for
  // every row that passes.
  const ColumnBuffer* col = GetColumn(k);
  if (!col || k < 1) return 0;
  const DataSheetVariableRecord& rec = m_pVarRecords[k - 1];
  const int rows = GetRowCount();
  const bool all = m_saveSelection.caseMode == 0;
  std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
  int count = 0;
  for (int r = 1; r <= rows; ++r) {
    if (!all && (r - 1 >= static_cast<int>(caseFlags.size()) || caseFlags[r - 1] != 0)) continue;
    if (rec.is_string()) {
      const std::string t = col->text(r);
      // Clearing the slot first gives short texts a zero tail, so no leftover buffer bytes reach
      // the file.
      std::memset(out, 0, static_cast<std::size_t>(rec.width));
      std::memcpy(out, t.data(), t.size());
      out += rec.width;
    } else {
      const double v = normalize_missing(col->number(r));
      std::memcpy(out, &v, 8);
      out += 8;
    }
    ++count;
  }
  return count;
}

bool CZAVGridDoc::WriteSubsetFile(const QString& path) {
  const SaveSelection& s = m_saveSelection;
  // The header is encoded before any column is read, so casesToSave must already match the number
  // of zero flags; MarkCases sets both together.
  const int saved_rows = s.caseMode == 0 ? GetRowCount() : s.casesToSave;
  DataSheetHeader header = DataSheetHeader::fresh();
  set_header_file_name(header, path);
  // The result is a raw data sheet even when this one is a matrix.
  header.kind = kSheetKindRaw;
  header.variableCount = s.variablesToSave;
  header.rowCount = saved_rows;
  std::vector<std::string> names;
  for (int i = 0; i < s.variablesToSave; ++i) names.push_back(GetVariableName(s.variableNumbers[i] - 1));
  // Counted from the same name list that WriteValueLabels gets below, because the header goes out
  // ahead of the labels.
  header.valueLabelCount = CountValueLabels(names);

  std::vector<std::uint8_t> out(DataSheetHeader::kSize);
  header.encode(out.data());
  for (const std::string& name : names) {
    char slot[kNameSlotSize];
    set_name_slot(slot, name);
    out.insert(out.end(), slot, slot + kNameSlotSize);
  }
  WriteValueLabels(names, out);
  out.insert(out.end(), kDataSheetMarker, kDataSheetMarker + kDataSheetMarkerSize);
  for (int i = 0; i < s.variablesToSave; ++i) {
    const int k = s.variableNumbers[i];
    // A copy, so the adjustments below do not reach the open sheet's own record.
    DataSheetVariableRecord rec = m_pVarRecords[k - 1];
    rec.fillerCount = 0;
    // Keeps the written record in step with ReadSelectedColumn, which stores eight bytes for
    // anything that is not a string.
    if (!rec.is_string()) rec.width = 8;
    std::uint8_t raw[DataSheetVariableRecord::kSize];
    rec.encode(raw);
    out.insert(out.end(), raw, raw + sizeof raw);
    // Sized for all rows; only the cells actually returned are appended.
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(GetRowCount()) * rec.width);
    const int got = ReadSelectedColumn(cells.data(), k, s.caseFlags);
    out.insert(out.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(got) * rec.width);
  }
  if (!SaveBytesTo(path, out)) {
    message_box(text_cannot_save_file(path));
    return false;
  }
  // The subset opens as a document of its own. The opener's result is ignored, so true means that
  // the file was written.
  if (document_opener()) document_opener()(path);
  return true;
}

// ---- tab-delimited export ------------------------------------------------------

bool CZAVGridDoc::ExportTabText(const QString& path) {
  // The whole text is built in memory before the target is looked at. The first line holds the
  // names of the chosen variables, then one line follows per kept case.
  const SaveSelection& s = m_saveSelection;
  std::string text;
  for (int i = 0; i < s.variablesToSave; ++i) {
    if (i) text += '\t';
    text += GetVariableName(s.variableNumbers[i] - 1);
  }
  text += '\n';
  for (int r = 1; r <= GetRowCount(); ++r) {
    // The same row rule as in ReadSelectedColumn, so both export the same cases for one selection.
    if (s.caseMode != 0 && (r - 1 >= static_cast<int>(s.caseFlags.size()) || s.caseFlags[r - 1] != 0))
      continue;
    for (int i = 0; i < s.variablesToSave; ++i) {
      const int k = s.variableNumbers[i];
      const DataSheetVariableRecord& rec = m_pVarRecords[k - 1];
      const ColumnBuffer& col = *m_columns[k];
      if (i) text += '\t';
      if (rec.is_string()) {
        text += '\'';
        text += col.text(r);
        text += '\'';
      } else {
        // Missing cells become the chosen code, such as -9, or "*" when no code was asked for.
        // Other numbers use the shortest text that reads back to the same double, not the four
        // decimals of the grid.
        const double v = normalize_missing(col.number(r));
        if (v == kMissingCell)
          text += s.writeMissingCode ? std::to_string(s.missingCode) : std::string("*");
        else
          text += shortest_number_text(v);
      }
    }
    text += '\n';
  }
  if (!target_writable(path)) {
    message_box(str::kRawDataOpenError);
    return false;
  }
  AtomicFileWriter writer(path);
  if (!writer.open()) {
    message_box(str::kRawDataOpenError);
    return false;
  }
  writer.write(text.data(), text.size());
  return writer.commit();
}
