// ZVIDBL, ZVIINT, ZVIALF, ZVIUNI, ZVIBEN1: the general writers of the
// interface file. A real is written in 13 characters with 7 significant
// digits as gfortran's G13.7 writes it (" 1.000000    ", "-.5000000    ",
// "0.1000000-119"); an integer in 8 columns (8 asterisks when it does not
// fit). Body lines stay within 32768 characters: at most 2340 reals (then
// 2339 a line, each after a blank), 4096 integers, 3641 cells (then 3640).
#include "report/interface_file.h"

#include <vector>

#include "platform/edits.h"

namespace zav {

// The result is 24 characters as long as the numbers fit. The type is padded or cut to 8, so "D"
// with 3 rows and 2 columns gives "D", 7 blanks, then "3" and "2" each right-aligned in 8 columns.
std::string zvi_type_line(std::string_view type, int rows, int cols) {
  std::string t(type);
  t.resize(8, ' ');
  return t + edit_I(rows, 8) + edit_I(cols, 8);
}

// ZVIDBL, ZVIINT and ZVIALF call this only after testing the unit and the sizes, so an empty table
// leaves no header without a body.
void zvi_header(Run& run, std::string_view name, std::string_view type, int rows, int cols) {
  run.units.write_line(run.IOUNIT.interface, ">" + std::string(name));
  run.units.write_line(run.IOUNIT.interface, zvi_type_line(type, rows, cols));
}

void zvi_line(Run& run, std::string_view text) { run.units.write_line(run.IOUNIT.interface, text); }

std::string zvi_real(double value, int digits) { return edit_G(value, 13, digits); }

// Values are stored by column but written by row, each row starting a new line. With rows = 2 and
// cols = 3, the first row takes values[0], values[2] and values[4].
void ZVIDBL(Run& run, std::string_view name, const double* values, int rows, int cols) {
  if (!interface_on(run) || rows == 0 || cols == 0) return;
  zvi_header(run, name, "D", rows, cols);
  for (int i = 0; i < rows; ++i) {
    std::string line;
    int on_line = 0;
    bool first_line = true;
    for (int j = 0; j < cols; ++j) {
      const int limit = first_line ? kZviRealsFirstLine : kZviRealsFirstLine - 1;
      // Flushing before the next field is added, not after, keeps a row of exactly 2340 values
      // from ending in an empty line.
      if (on_line == limit) {
        zvi_line(run, line);
        line.clear();
        on_line = 0;
        first_line = false;
      }
      const std::string field = zvi_real(values[static_cast<std::size_t>(j) * rows + i], 7);
      // The test is on j, not on_line, so continuation lines begin with a blank.
      line += (j == 0 ? field : " " + field);
      ++on_line;
    }
    zvi_line(run, line);
  }
}

void ZVIINT(Run& run, std::string_view name, const std::int32_t* values, int rows, int cols) {
  if (!interface_on(run) || rows == 0 || cols == 0) return;
  zvi_header(run, name, "I", rows, cols);
  for (int i = 0; i < rows; ++i) {
    std::string line;
    int on_line = 0;
    for (int j = 0; j < cols; ++j) {
      // Integers have no separator between them, so a full line is 4096 * 8 = 32768 characters and
      // can only be split by column position.
      if (on_line == kZviIntegersPerLine) {
        zvi_line(run, line);
        line.clear();
        on_line = 0;
      }
      line += edit_I(values[static_cast<std::size_t>(j) * rows + i], 8);
      ++on_line;
    }
    zvi_line(run, line);
  }
}

// The cells lie end to end without terminators, so the caller must supply 8 * n readable
// characters. A full first line is 8 + 3640 * 9 = 32768 characters.
void ZVIALF(Run& run, std::string_view name, const char* cells, int n) {
  if (!interface_on(run) || n == 0) return;
  zvi_header(run, name, "C8", 1, n);
  std::string line;
  int on_line = 0;
  bool first_line = true;
  for (int k = 0; k < n; ++k) {
    const int limit = first_line ? kZviCellsFirstLine : kZviCellsFirstLine - 1;
    if (on_line == limit) {
      zvi_line(run, line);
      line.clear();
      on_line = 0;
      first_line = false;
    }
    const std::string cell(cells + static_cast<std::size_t>(k) * 8, 8);
    line += (k == 0 ? cell : " " + cell);
    ++on_line;
  }
  zvi_line(run, line);
}

// With p = 3 the columns of stats start at 0, 3, 6, 9 and 12. The records do not follow that
// storage order: standard deviations come last of the four. extra is read only when missing or eta
// is set.
void ZVIUNI(Run& run, const double* stats, bool missing, bool eta, const double* extra, int p) {
  if (missing) {
    ZVIDBL(run, "SAMPLE SIZE", stats + 4 * static_cast<std::size_t>(p), 1, p);
    ZVIDBL(run, "% MISSING", extra, 1, p);
  } else {
    const std::int32_t n = run.BWVARS.NCASES;
    ZVIINT(run, "SAMPLE SIZE", &n, 1, 1);
  }
  ZVIDBL(run, "MEAN", stats, 1, p);
  ZVIDBL(run, "SKEWNESS (G1)", stats + 2 * static_cast<std::size_t>(p), 1, p);
  ZVIDBL(run, "KURTOSIS (G2)", stats + 3 * static_cast<std::size_t>(p), 1, p);
  ZVIDBL(run, "STANDARD DEV.", stats + static_cast<std::size_t>(p), 1, p);
  if (eta) ZVIDBL(run, "KURTOSIS (ETA)", extra + p, 1, p);
}

// An empty list produces no record, because ZVIINT returns when cols is 0, so a group may have
// fewer than six.
void ZVIBEN1(Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  ZVIINT(run, "DEPENDENT V'S", b.DVLIST, 1, b.NDV);
  ZVIINT(run, "DEPENDENT F'S", b.DFLIST, 1, b.NDF);
  ZVIINT(run, "INDEPENDENT V'S", b.IVLIST, 1, b.NIV);
  ZVIINT(run, "INDEPENDENT F'S", b.IFLIST, 1, b.NIF);
  ZVIINT(run, "INDEPENDENT E'S", b.ELIST, 1, b.NE);
  ZVIINT(run, "INDEPENDENT D'S", b.DLIST, 1, b.ND);
}

}  // namespace zav
