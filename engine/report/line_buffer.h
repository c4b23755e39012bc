// The line buffer of the parameter printers: positions 1..132 of one
// report line, written as a record that starts with one blank, so that
// position k is printed in column k + 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run.h"
#include "platform/edits.h"

namespace zav {

class LineBuffer {
 public:
  LineBuffer() : text_(133, ' ') {}
  // Puts `s` at positions at..at + |s| - 1 (positions beyond 132 dropped).
  void put(int at, std::string_view s) {
    for (std::size_t k = 0; k < s.size(); ++k) {
      const std::size_t pos = static_cast<std::size_t>(at) + k;
      if (at + static_cast<int>(k) >= 1 && pos <= 132) text_[pos] = s[k];
    }
  }
  void put(int at, char c) { put(at, std::string_view(&c, 1)); }
  char at(int pos) const { return text_[static_cast<std::size_t>(pos)]; }
  void clear() { text_.assign(133, ' '); }
  // The record of positions 1..length: one blank and the buffer.
  std::string record(int length) const {
    if (length < 1) length = 0;
    if (length > 132) length = 132;
    return " " + text_.substr(1, static_cast<std::size_t>(length));
  }
  // Writes positions 1..length to the listing.
  void print(Run& run, int length) const { report(run, record(length)); }

 private:
  std::string text_;  // text_[0] unused
};

// One row of the matrix forms: the value line, then with statistics the
// standard-error and statistic lines (and the robust pair) and a blank
// line. The five buffers are cleared for the next row.
inline void print_matrix_row(Run& run, LineBuffer (&lines)[5], int length, bool stats, bool robust) {
  lines[0].print(run, length);
  if (stats) {
    lines[1].print(run, length);
    lines[2].print(run, length);
    if (robust) {
      lines[3].print(run, length);
      lines[4].print(run, length);
    }
    report(run, " ");
  }
  for (LineBuffer& l : lines) l.clear();
}

// The single-precision 1.96 every significance mark is tested against.
inline bool significant(double z) { return z > 1.9600000381469727 || z < -1.9600000381469727; }

// The note closing a table that marked parameters without standard errors.
inline void caret_note(Run& run) {
  report_blank(run);
  report(run, " ^ STANDARD ERRORS ARE NOT CALCULATED FOR");
  report(run, "   PARAMETERS WHICH ARE FUNCTIONS OF OTHER PARAMETERS.");
}

// Value of a coefficient or Phi element with code k: free k from `free`,
// -1 a fixed 1.0, k < -1 the (-k-1)-th of `fixed`.
inline double coded_value(std::int32_t k, const double* free, const double* fixed) {
  if (k > 0) return free[k - 1];
  if (k == -1) return 1.0;
  if (k < -1) return fixed[-k - 2];
  return 0.0;
}

// The parameter vector's standard errors and statistics, and their robust
// ones, that the matrix forms print under each free value: `stats` whether
// any are printed, `robust` whether the robust lines are.
struct CellStatistics {
  const double* se = nullptr;
  const double* z = nullptr;
  const double* rse = nullptr;
  const double* rz = nullptr;
  bool stats = false;
  bool robust = false;
};

// One cell of the matrix forms at field c (integer width p, d decimals,
// star position s = c + p + d + 1): the value in lines[0], and for a free
// parameter (q its 0-based place in the parameter vector) the standard
// error, statistic and robust ones of `statistics` in lines[1..4]; a robust
// statistic above the threshold shows "@" in place of its closing
// parenthesis. Returns true when a "^" was put for a missing standard error.
inline bool matrix_cell(LineBuffer* lines, int c, int p, int d, double value, bool free, int q,
                        const CellStatistics& statistics) {
  const double *se = statistics.se, *z = statistics.z, *rse = statistics.rse, *rz = statistics.rz;
  const bool stats = statistics.stats, robust = statistics.robust;
  const int s = c + p + d + 1;
  lines[0].put(c, DP2CHR(value, p, free, true, d));
  if (!free || !stats) return false;
  if (se[q] < 0.0) {
    lines[1].put(c + p, '^');
    return true;
  }
  lines[1].put(c, DP2CHR(se[q], p, false, true, d));
  lines[2].put(c, DP2CHR(z[q], p, false, true, d));
  if (significant(z[q])) lines[2].put(s, '@');
  if (robust) {
    lines[3].put(c - 2, '(');
    lines[3].put(c, DP2CHR(rse[q], p, false, true, d));
    lines[3].put(s, ')');
    lines[4].put(c - 2, '(');
    lines[4].put(c, DP2CHR(rz[q], p, false, true, d));
    lines[4].put(s, significant(rz[q]) ? '@' : ')');
  }
  return false;
}

}  // namespace zav
