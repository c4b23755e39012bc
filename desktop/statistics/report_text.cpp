// The pieces every analysis report shares: page header, selection block,
// boxed titles, the matrix and vector printers and the rules. Each returns
// a new text (lines end CR LF) that the caller appends to its report.
//
// Matrices are packed symmetric (lower triangle by rows, (i, j) with i >= j
// at i(i+1)/2 + j); variable numbers are 1-based data-sheet columns.
#include <cmath>
#include <ctime>

#include "datasheet/grid_doc.h"
#include "platform/settings.h"
#include "statistics/library/statistics_state.h"
#include "statistics/statistics.h"

namespace {

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm local_time() {
  const std::time_t now = statistics_time();
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

std::string name_of(const CZAVGridDoc& doc, int variable) { return doc.GetVariableName(variable - 1); }

// One entry of the correlation printer and the vector printer: "%10.4f",
// "%10.1f" from 10000 on when the caller asked 0, "%10g" from 1.0e7 on.
std::string matrix_entry(double v, int format) {
  if (is_missing_marker(v)) return "     *    ";
  int f = format;
  if (f == 0 && std::fabs(v) >= 10000.0) f = 1;
  if (std::fabs(v) >= 1.0e7) f = 2;
  // A rounding residue below the last printed digit prints as 0, not -0.
  if (f == 0 && std::fabs(v) < 0.00005) v = 0.0;
  if (f == 1 && std::fabs(v) < 0.05) v = 0.0;
  switch (f) {
    case 1:
      return c_format("%10.1f", v);
    case 2:
      return c_format("%10g", v);
    default:
      return c_format("%10.4f", v);
  }
}

std::string block_names(const CZAVGridDoc& doc, const std::int32_t* variables, int b, int e) {
  std::string text = "\r\n           ";
  for (int c = b; c <= e; ++c) text += c_format(" %9s", name_of(doc, variables[c]).c_str());
  return text + "\r\n";
}

// The lower-triangle printer of both matrix kinds, ten columns a block.
template <typename Entry>
std::string lower_triangle(const CZAVGridDoc& doc, int n, const std::int32_t* variables, Entry entry) {
  std::string text;
  for (int b = 0; b < n; b += 10) {
    const int e = std::min(b + 9, n - 1);
    text += block_names(doc, variables, b, e);
    for (int r = b; r < n; ++r) {
      text += c_format("  %9s", name_of(doc, variables[r]).c_str());
      for (int c = b; c <= std::min(e, r); ++c) text += entry(packed_index(r, c));
      text += "\r\n";
    }
  }
  return text;
}

}  // namespace

// current_time_text: asctime's text (C-locale names, its line feed kept).
std::string current_time_text() {
  const std::tm t = local_time();
  return c_format("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDayNames[t.tm_wday % 7], kMonthNames[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
}

// The stamp of a report's file name: "%y%b%d%H%M%S" with C-locale months.
std::string report_time_stamp() {
  const std::tm t = local_time();
  return c_format("%02d%.3s%02d%02d%02d%02d", t.tm_year % 100, kMonthNames[t.tm_mon % 12], t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
}

std::string report_page_header() {
  char product[30] = {};
  if (!read_registry_value(kZavdeskRegistryKey, "ProductName", product, sizeof product)) product[0] = '\0';
  const int page = ++statistics_state().page_counter;
  return "\r\n" + std::string(product) + "       " + c_format("%19s", current_time_text().c_str()) +
         "       Page" + c_format("%8d\r\n", page) + "\r\n\r\n";
}

std::string report_selection_block(const QString& title, int variables, int in_file, int used, int deleted) {
  std::string text = c_format("%d ", variables) + "  Variables are selected from file   " +
                     title.toLatin1().toStdString() + "\r\n\r\n";
  static constexpr const char* kLines[] = {" Number of cases in data file are ...........%7d\r\n",
                                           " Number of cases used in this analysis are ..%7d\r\n",
                                           " Number of cases deleted are ................%7d\r\n"};
  const int counts[] = {in_file, used, deleted};
  bool printed = false;
  for (int i = 0; i < 3 && counts[i] >= 0; ++i) {
    text += c_format(kLines[i], counts[i]);
    printed = true;
  }
  if (printed) text += "\r\n\r\n";
  return text;
}

std::string report_box_title(const CZAVGridDoc& doc, int first, int second, int third) {
  std::string stars = " **************";
  std::string names = c_format(" *  %-9s *", doc.GetVariableName(first).c_str());
  if (second >= 0) {
    stars += "      **************";
    names += c_format("  by  *  %-9s *", doc.GetVariableName(second).c_str());
    if (third >= 0) {
      stars += "     **************";
      names += c_format(" and *  %-9s *", doc.GetVariableName(third).c_str());
    }
  }
  return "\r\n" + stars + "\r\n" + names + "\r\n" + stars + "\r\n";
}

std::string print_count_matrix(const CZAVGridDoc& doc, int n, const std::int32_t* variables,
                               const std::int32_t* counts) {
  return lower_triangle(doc, n, variables, [&](int at) { return c_format("%10d", counts[at]); });
}

std::string print_correlation_matrix(const CZAVGridDoc& doc, int n, const std::int32_t* variables,
                                     const double* matrix, int format, int threshold) {
  bool asterisk = false;
  std::string text = lower_triangle(doc, n, variables, [&](int at) {
    if (is_missing_marker(matrix[at])) asterisk = true;
    return matrix_entry(matrix[at], format);
  });
  if (threshold >= 1 && asterisk)
    text += "\r\n" +
            c_format("An asterisk indicates that the number of used cases is less than%3d.\r\n", threshold);
  return text;
}

std::string print_matrix(const CZAVGridDoc& doc, int n, const std::int32_t* variables, const double* values,
                         int format) {
  std::string text;
  for (int b = 0; b < n; b += 10) {
    const int e = std::min(b + 9, n - 1);
    text += block_names(doc, variables, b, e) + "           ";
    for (int c = b; c <= e; ++c) text += matrix_entry(values[c], format);
    text += "\r\n";
  }
  return text;
}
