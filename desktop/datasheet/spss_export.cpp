// CZAVGridDoc::ExportSpssFile: the saved variables and cases as an SPSS
// system file, written with ReadStat. Every call and every write is checked;
// the file goes to a temporary file beside the target and is renamed over it
// only when all of it was written.
#include <readstat.h>
#include <sys/stat.h>

#include <QFile>
#include <cmath>
#include <memory>
#include <string>

#include "datasheet/cell_number_text.h"
#include "datasheet/grid_doc.h"
#include "platform/atomic_write.h"
#include "platform/held_file.h"

namespace {

// ReadStat hands over its output piece by piece through this callback; ctx is the pointer given to
// readstat_begin_writing_sav. Returning -1 makes the ReadStat call in progress fail, which ends
// the export.
ssize_t write_to_file(const void* data, size_t len, void* ctx) {
  auto* writer = static_cast<AtomicFileWriter*>(ctx);
  return writer->write(data, len) ? static_cast<ssize_t>(len) : -1;
}

struct WriterDeleter {
  void operator()(readstat_writer_t* w) const { readstat_writer_free(w); }
};

// The user missing values of a numeric variable, by its missing-code kind.
bool add_missing_values(readstat_variable_t* var, const DataSheetVariableRecord& rec) {
  // The kind is stored as a double. Kinds 1 to 3 are that many single codes, 4 is a range, and 5
  // is a range plus one code.
  const int kind = static_cast<int>(rec.missingKind);
  switch (kind) {
    case 1:
      return readstat_variable_add_missing_double_value(var, rec.missingCode1) == READSTAT_OK;
    case 2:
      return readstat_variable_add_missing_double_value(var, rec.missingCode1) == READSTAT_OK &&
             readstat_variable_add_missing_double_value(var, rec.missingCode2) == READSTAT_OK;
    case 3:
      return readstat_variable_add_missing_double_value(var, rec.missingCode1) == READSTAT_OK &&
             readstat_variable_add_missing_double_value(var, rec.missingCode2) == READSTAT_OK &&
             readstat_variable_add_missing_double_value(var, rec.missingCode3) == READSTAT_OK;
    case 4:
      // ReadStat takes the low end first, and the record keeps it in code 3 with the high end in
      // code 2. Codes -5 in code 3 and -1 in code 2 thus mark -5 to -1 as missing.
      return readstat_variable_add_missing_double_range(var, rec.missingCode3, rec.missingCode2) ==
             READSTAT_OK;
    case 5:
      return readstat_variable_add_missing_double_range(var, rec.missingCode3, rec.missingCode2) ==
                 READSTAT_OK &&
             readstat_variable_add_missing_double_value(var, rec.missingCode1) == READSTAT_OK;
    default:
      return true;
  }
}

}  // namespace

bool CZAVGridDoc::ExportSpssFile(const QString& path) {
  const SaveSelection& s = m_saveSelection;
  struct stat st {};
  // The final rename would replace a file whatever its own write bits say, so a target that is no
  // regular file or has no write bit set is refused here. If stat fails, as for a new file, the
  // export goes on.
  if (::stat(QFile::encodeName(path).constData(), &st) == 0 &&
      (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
    return false;
  if (is_file_held(path)) return false;

  AtomicFileWriter file(path);
  if (!file.open()) return false;
  // Declared after the file, so on an early return the writer is freed first, while the file it
  // writes to still exists.
  std::unique_ptr<readstat_writer_t, WriterDeleter> writer(readstat_writer_init());
  if (!writer || readstat_set_data_writer(writer.get(), write_to_file) != READSTAT_OK) return false;

  std::vector<readstat_variable_t*> vars;
  for (int i = 0; i < s.variablesToSave; ++i) {
    // Saved variable numbers count from 1: records and names are read at k - 1, but m_columns is
    // indexed with k itself.
    const int k = s.variableNumbers[i];
    const DataSheetVariableRecord& rec = m_pVarRecords[k - 1];
    const std::string name = GetVariableName(k - 1);
    readstat_variable_t* var = nullptr;
    if (rec.is_string()) {
      // Texts are declared at most 256 bytes wide; the row loop cuts longer values to the same
      // limit.
      var = readstat_add_variable(writer.get(), name.c_str(), READSTAT_TYPE_STRING,
                                  static_cast<size_t>(std::min(rec.width, 256)));
      if (!var) return false;
      readstat_variable_set_measure(var, READSTAT_MEASURE_UNKNOWN);
    } else {
      var = readstat_add_variable(writer.get(), name.c_str(), READSTAT_TYPE_DOUBLE, 0);
      if (!var) return false;
      readstat_variable_set_measure(var, READSTAT_MEASURE_SCALE);
      if (!add_missing_values(var, rec)) return false;
    }
    readstat_variable_set_label(var, name.c_str());
    // Kept in saving order, so vars[i] belongs to variableNumbers[i] when the rows are written.
    vars.push_back(var);
  }

  const int rows = GetRowCount();
  long saved = 0;
  // Mode 0 saves every case. In other modes a case is saved only if its flag is 0, and one beyond
  // the end of the flags is left out: 4 rows with flags 0, 1, 0 save rows 1 and 3, so the count is
  // 2.
  for (int r = 1; r <= rows; ++r)
    if (s.caseMode == 0 || (r - 1 < static_cast<int>(s.caseFlags.size()) && s.caseFlags[r - 1] == 0)) ++saved;
  // The number of cases is passed before the first row, hence the separate counting pass. The test
  // in the loop below must stay the exact opposite of the counting test, or the count and the rows
  // written would differ.
  if (readstat_begin_writing_sav(writer.get(), &file, saved) != READSTAT_OK) return false;
  for (int r = 1; r <= rows; ++r) {
    if (s.caseMode != 0 && (r - 1 >= static_cast<int>(s.caseFlags.size()) || s.caseFlags[r - 1] != 0))
      continue;
    if (readstat_begin_row(writer.get()) != READSTAT_OK) return false;
    for (int i = 0; i < s.variablesToSave; ++i) {
      const int k = s.variableNumbers[i];
      const DataSheetVariableRecord& rec = m_pVarRecords[k - 1];
      const ColumnBuffer& col = *m_columns[k];
      readstat_error_t err = READSTAT_OK;
      if (rec.is_string()) {
        std::string t = col.text(r);
        if (t.size() > 256) t.resize(256);
        err = readstat_insert_string_value(writer.get(), vars[i], t.c_str());
      } else {
        const double v = normalize_missing(col.number(r));
        // Empty cells become system-missing values, and so do infinities and NaN. User-missing
        // codes are written as ordinary numbers, since the variable's own definition marks them as
        // missing.
        err = (v == kMissingCell || !std::isfinite(v))
                  ? readstat_insert_missing_value(writer.get(), vars[i])
                  : readstat_insert_double_value(writer.get(), vars[i], v);
      }
      if (err != READSTAT_OK) return false;
    }
    if (readstat_end_row(writer.get()) != READSTAT_OK) return false;
  }
  // Ending the writing can still produce output and fail, so it has to come before the commit.
  if (readstat_end_writing(writer.get()) != READSTAT_OK) return false;
  writer.reset();
  // The only exit that puts the new file in place; every earlier return leaves the writer
  // uncommitted.
  return file.commit();
}
