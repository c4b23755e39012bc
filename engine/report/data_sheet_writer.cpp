/*
 * Builds each piece of the data-sheet file in a zero-filled buffer and sends it to the save unit
 * in one write, so a piece that fails its checks adds nothing to the file. The stream has no
 * record marks, so the caller must ask for header, name table, marker and variable records in that
 * order. The put helpers store numbers least significant byte first whatever the host's order, and
 * check no bounds: each buffer must be sized beforehand.
 */
#include "report/data_sheet_writer.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

using Bytes = std::vector<unsigned char>;

void put_i16(Bytes& b, std::size_t at, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  b[at] = static_cast<unsigned char>(u & 0xFF);
  b[at + 1] = static_cast<unsigned char>(u >> 8);
}

void put_i32(Bytes& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFF);
}

void put_f64(Bytes& b, std::size_t at, double v) {
  std::uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  for (int k = 0; k < 8; ++k) b[at + k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFF);
}

void put_text(Bytes& b, std::size_t at, const char* text) {
  std::memcpy(b.data() + at, text, std::strlen(text));
}

void write(Run& run, const Bytes& b, int& status) {
  status = run.units.write_bytes(kSaveUnit, b.data(), b.size()) ? 0 : 1;
}

// A held value as it goes into the file.
double cell(double v, double missing) { return v >= 1.0E30 ? missing : v; }

}  // namespace

void ZVDHED(Run& run, int nvar, int ncases, int sample_size, bool matrix, int& status) {
  Bytes h(176, 0);
  put_text(h, 78, "ZOZAZUZAR");
  put_text(h, 87, "   ZAVW602");
  put_i32(h, 116, matrix ? 10 : 2);
  put_i32(h, 120, nvar);
  // A matrix of 5 variables declares 7 rows, since two extra values follow the 5 coefficients of
  // each variable.
  put_i32(h, 124, matrix ? nvar + 2 : ncases);
  put_i32(h, 128, matrix ? sample_size : ncases);
  write(run, h, status);
}

void ZVDLBL(Run& run, int n, int& status) {
  status = 0;
  run.units.rewind(kLabelScratchUnit);
  // The zero fill pads short names and leaves a zero byte after an 8-character one.
  Bytes names(9 * static_cast<std::size_t>(n > 0 ? n : 0), 0);
  std::string label;
  for (int v = 0; v < n; ++v) {
    if (!run.units.read_record(kLabelScratchUnit, label, 8)) {
      status = 1;
      return;
    }
    const int len = LENSTR(label);
    std::memcpy(names.data() + 9 * static_cast<std::size_t>(v), label.data(), static_cast<std::size_t>(len));
  }
  write(run, names, status);
}

void ZVDCAT(Run& run, int& status) {
  Bytes m(8, 0);
  put_text(m, 0, "$$&&$$&&");
  write(run, m, status);
}

void ZVDVAR(Run& run, const std::int32_t* case_index, const double* values, const double* extra, int nextra,
            bool permute, int matrix_row, int n, double missing, int& status) {
  status = 0;
  // Must come before the buffer is sized: a negative count cast to size_t would ask for an
  // enormous allocation.
  if (n < 0 || nextra < 0 || (matrix_row > 0 && matrix_row > n) || (permute && case_index == nullptr)) {
    status = 1;
    return;
  }
  auto position = [&](int i, int& at) {  // 1-based index through the case index
    at = permute ? case_index[i - 1] : i;
    return at >= 1 && at <= n;
  };
  Bytes r(48 + 8 * static_cast<std::size_t>(n + nextra), 0);
  put_i16(r, 0, 4);
  put_i16(r, 2, 0);
  put_i32(r, 4, 0);
  put_i32(r, 8, 8);
  put_i32(r, 12, 80);
  put_f64(r, 16, missing);
  put_f64(r, 24, missing);
  put_f64(r, 32, missing);
  put_f64(r, 40, 1.0);
  int row = 0;
  if (matrix_row > 0 && !position(matrix_row, row)) {
    status = 1;
    return;
  }
  for (int i = 1; i <= n; ++i) {
    int at = 0;
    if (!position(i, at)) {
      status = 1;
      return;
    }
    // With k 1 and case_index 3, 1, 2, row is 3; at i = 3 the column is 2, so packed element 5 is
    // taken, values[4].
    const double v = matrix_row > 0 ? values[IDSYMM(row, at) - 1] : values[at - 1];
    put_f64(r, 48 + 8 * static_cast<std::size_t>(i - 1), cell(v, missing));
  }
  for (int e = 0; e < nextra; ++e)
    put_f64(r, 48 + 8 * static_cast<std::size_t>(n + e), cell(extra[e], missing));
  write(run, r, status);
}

}  // namespace zav
