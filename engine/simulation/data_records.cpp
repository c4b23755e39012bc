// The default record layout of the simulated-data file: six values a
// record, each a blank and a 12-character field. The field is F12.7 as
// gfortran writes it; a value that F12.7 cannot hold keeps its 12 columns
// with fewer decimals (F12.d, the largest d below 7 that fits), and one
// beyond F12.0 takes E12.5, so that large bootstrapped, contaminated or
// shifted values are read back as written instead of as missing values.
#include <string>

#include "platform/edits.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr int kValuesPerRecord = 6;
constexpr int kFieldWidth = 12;
constexpr int kDecimals = 7;

bool fits(const std::string& field) { return field.find('*') == std::string::npos; }

}  // namespace

std::string default_layout_field(double value) {
  for (int d = kDecimals; d >= 0; --d) {
    const std::string f = edit_F(value, kFieldWidth, d);
    if (fits(f)) return f;
  }
  return edit_E(value, kFieldWidth, 5);
}

void write_default_records(Run& run, int n, int unit, const double* values) {
  std::string line;
  line.reserve(static_cast<std::size_t>(kValuesPerRecord) * (kFieldWidth + 1));
  for (int j = 0; j < n; ++j) {
    line += ' ';
    line += default_layout_field(values[j]);
    if ((j + 1) % kValuesPerRecord == 0 || j == n - 1) {
      run.units.write_line(unit, line);
      line.clear();
    }
  }
}

}  // namespace zav
