// Frequency tables: every distinct value of a chosen variable with its
// count, cell and cumulative percent over the used rows, empty cells as a
// last "MISSING" row; optionally the variable's descriptive statistics
// first.
//
// The user missing codes mark rows by their kind: a value equal to the first
// code is "VARMISS" for the kinds that use that code (1, 2, 3, 5); for the
// range kinds (4, 5) values below code 3 get " <" and above code 2 " >".
// Other kinds mark nothing, so discrete codes never read as a range.
#include <QString>
#include <new>

#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/statistics.h"

namespace {

int missing_kind(const DataSheetVariableRecord& record) {
  const double kind = record.missingKind;
  return kind >= 1.0 && kind < 6.0 ? static_cast<int>(kind) : 0;
}

}  // namespace

std::string PrintFrequencyTable(int N, int k, const double* values, const std::int32_t* counts,
                                const ValueLabelRecord* labels, const DataSheetVariableRecord& record) {
  const int kind = missing_kind(record);
  const bool has_code = kind == 1 || kind == 2 || kind == 3 || kind == 5;
  const bool has_range = kind == 4 || kind == 5;
  std::string text = "\r\n       CATEGORY                     P  E  R  C  E  N  T\r\n";
  text += labels ? "       NAME(  VALUE)    COUNT       CELL     CUMULATIVE\r\n"
                 : "         VALUE          COUNT       CELL     CUMULATIVE\r\n";
  const std::string rule = std::string(55, '_') + "\r\n";
  text += rule;
  double cumulative = 0.0;
  int total = 0;
  bool marked = false;
  for (int i = 0; i < k; ++i) {
    const double v = values[i];
    const double cell = counts[i] * 100.0 / N;
    cumulative += cell;
    total += counts[i];
    text += labels ? c_format("  %9s(", category_label_text(labels, v).c_str()) : blank_text(7);
    std::string mark = "  ";
    if (is_missing_marker(v)) {
      text += c_format("%7s", "MISSING");
    } else if (has_code && v == record.missingCode1) {
      text += c_format("%7s", "VARMISS");
    } else {
      text += c_format("%7.2f", v);
      if (has_range && v < record.missingCode3)
        mark = " <";
      else if (has_range && v > record.missingCode2)
        mark = " >";
      marked = marked || mark != "  ";
    }
    if (labels) text += ")";
    text += mark + (labels ? "  " : blank_text(8)) +
            c_format("%5d      %5.2f         %6.2f\r\n", counts[i], cell, cumulative);
  }
  text += rule + c_format("        TOTAL COUNTS    %5d     TOTAL PERCENT  %6.2f\r\n", total, cumulative);
  if (marked)
    text += "\r\nValues above the maximum are denoted by >\r\nValues below the minimum are denoted by <\r\n";
  return text;
}

bool FrequencyTables(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables, bool descriptives) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int cases = sheet.row_count();
  std::vector<double> values, distinct;
  std::vector<std::int32_t> counts, flags;
  try {
    const auto n = static_cast<std::size_t>(std::max(cases, 0));
    values.resize(n);
    distinct.resize(n);
    counts.resize(n);
    flags.resize(n);
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  std::string text =
      report_page_header() + "FREQUENCY TABLES\r\n\r\n" +
      report_selection_block(doc.GetTitle(), static_cast<int>(variables.size()), cases, -1, -1);
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const int v = variables[i];
    if (i > 0) text += report_page_header();
    text += report_box_title(doc, v - 1);
    if (descriptives) {
      std::fill(flags.begin(), flags.end(), 0);
      mark_missing_cases(sheet, flags.data(), nullptr, cases, v, 0);
      const int n = get_valid_values(sheet, values.data(), v, flags.data());
      DescriptiveRecord record{};
      get_descriptive(values.data(), &n, record);
      text += print_descriptive(record);
    }
    const int N = get_all_values(sheet, values.data(), v, nullptr);
    if (N == 0) {
      text += "No used cases were found for this variable.\r\n";
      continue;
    }
    const int k = count_distinct_values(values.data(), N, distinct.data(), counts.data());
    const ValueLabelRecord* labels = find_category_labels(doc.GetVariableName(v - 1), doc.GetValueLabels());
    text += PrintFrequencyTable(N, k, distinct.data(), counts.data(), labels, doc.GetVariableRecord(v - 1));
  }
  if (!write_report(doc, text)) return false;
  message_box(QStringLiteral("FREQUENCY TABLES DONE !"));
  return true;
}
