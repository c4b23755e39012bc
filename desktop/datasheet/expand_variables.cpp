/*
 * Reshapes a sheet so that each cluster of cases becomes one row. The cluster starts are found
 * first; then each variable is read as a whole column, tested for changes inside a cluster, and
 * copied into one or several output columns. Comparing and copying work on raw cell bytes, so
 * numbers and texts share one path.
 */
#include "datasheet/expand_variables.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "datasheet/grid_doc.h"
#include "datasheet/working_memory.h"
#include "platform/settings.h"
#include "services/header_file_name.h"
#include "statistics/library/data_sheet_access.h"

namespace {

// One column as the grid delivers it, `width` bytes per case.
struct Column {
  int width = 8;
  std::vector<std::uint8_t> bytes;
  const std::uint8_t* cell(int i) const { return bytes.data() + static_cast<std::size_t>(i) * width; }
  bool equal(int a, int b) const {
    return std::memcmp(cell(a), cell(b), static_cast<std::size_t>(width)) == 0;
  }
};

// Takes a 0-based variable number, while read_column counts from 1.
bool read(DataSheetAccess& sheet, const CZAVGridDoc& doc, int variable, Column& out) {
  const DataSheetVariableRecord& record = doc.GetVariableRecord(variable);
  out.width = record.is_string() ? std::max(1, static_cast<int>(record.width)) : 8;
  out.bytes = working_area<std::uint8_t>(static_cast<std::uint64_t>(doc.GetRowCount()) * out.width, 0);
  return sheet.read_column(variable + 1, out.bytes.data());
}

}  // namespace

bool expand_variables(DataSheetAccess& sheet, const ExpandRequest& request, const QString& target,
                      SheetFileContent* out) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = doc.GetRowCount();
  const int m = doc.GetVariableCount();
  // The first case of each cluster; the clusters are not sorted first.
  std::vector<int> starts;
  if (request.byCluster) {
    Column cluster;
    if (!read(sheet, doc, request.clusterVariable, cluster)) return false;
    // A case opens a cluster when it differs from the current cluster's first case: values 1, 1,
    // 2, 1 give starts 0, 2, 3, so the second run of 1 is a cluster of its own.
    for (int i = 0; i < n; ++i)
      if (starts.empty() || !cluster.equal(i, starts.back())) starts.push_back(i);
  } else {
    for (int i = 0; i < n; i += request.casesPerCluster) starts.push_back(i);
  }
  const int C = static_cast<int>(starts.size());
  // This end mark makes starts[c + 1] valid for the last cluster too; it is added after C is
  // taken, so it is not counted. Starts 0, 2, 3 with n = 4 give sizes 2, 1, 1 and S = 2.
  starts.push_back(n);
  int S = 1;
  for (int c = 0; c < C; ++c) S = std::max(S, starts[c + 1] - starts[c]);

  *out = SheetFileContent{};
  out->header = DataSheetHeader::fresh();
  set_header_file_name(out->header, target);
  out->header.kind = kSheetKindRaw;
  out->header.rowCount = C;
  for (int v = 0; v < m; ++v) {
    Column column;
    // A failure here leaves *out partly filled, so callers may use it only after true.
    if (!read(sheet, doc, v, column)) return false;
    // Constancy is judged by the cells' bytes, so texts and reals alike.
    bool constant = request.byCluster && v == request.clusterVariable;
    if (!constant) {
      constant = true;
      for (int c = 0; c < C && constant; ++c)
        for (int i = starts[c] + 1; i < starts[c + 1] && constant; ++i) constant = column.equal(i, starts[c]);
    }
    const int repeats = constant ? 1 : S;
    DataSheetVariableRecord record = doc.GetVariableRecord(v);
    record.fillerCount = 0;
    const bool text = record.is_string();
    std::string name = doc.GetVariableName(v);
    // Keeps the name within eight characters once the letter is added: INCOMEXY becomes INCOMEXA
    // and INCOMEXB.
    if (!constant && name.size() >= 8) name.resize(7);
    for (int j = 0; j < repeats; ++j) {
      out->names.push_back(constant ? name : name + static_cast<char>(65 + j));
      out->records.push_back(record);
      std::vector<std::uint8_t> cells =
          working_area<std::uint8_t>(static_cast<std::uint64_t>(C) * column.width, 0);
      for (int c = 0; c < C; ++c) {
        std::uint8_t* to = cells.data() + static_cast<std::size_t>(c) * column.width;
        const int i = starts[c] + j;
        // Position j can lie beyond a shorter cluster. Numbers then need the missing marker, while
        // a text cell keeps the zero bytes it was created with.
        if (i < starts[c + 1])
          std::memcpy(to, column.cell(i), static_cast<std::size_t>(column.width));
        else if (!text)
          std::memcpy(to, &kMissingCell, sizeof kMissingCell);
      }
      out->cells.push_back(std::move(cells));
    }
  }
  out->header.variableCount = static_cast<int>(out->names.size());
  return true;
}

// When the registry value is absent or empty, the current directory is used.
QString result_file_path(const CZAVGridDoc& doc, const QString& file_name) {
  QString folder;
  if (!doc.GetPathName().isEmpty())
    folder = QFileInfo(doc.GetPathName()).absolutePath();
  else if (!read_registry_value(QStringLiteral("StartupPath"), &folder) || folder.isEmpty())
    folder = QDir::currentPath();
  return QDir(folder).filePath(file_name);
}
