// The default record layout of the simulated-data file: six values a
// record, each a blank and a 12-character field. The field is F12.7 as
// gfortran writes it; a value that F12.7 cannot hold keeps its 12 columns
// with fewer decimals (F12.d, the largest d below 7 that fits), and one
// beyond F12.0 takes E12.5, so that large bootstrapped, contaminated or
// shifted values are read back as written instead of as missing values.
//
// The FORMAT layout applies the job's compiled /SIMULATION FORMAT (the
// reader's table: records before each field, its column, scale factor,
// width and decimals, and the field's letter), never the text. Fields are
// written as gfortran writes them: F as Fw.d of the value times 10**k
// under kP, E and D as Ew.d and Dw.d (1PEw.d under 1P; other scale factors
// keep the 0.ddd mantissa, which reads back alike), G as Gw.d, I as the
// nearest integer. A value its form cannot hold keeps the width, as the
// default layout: F with fewer decimals, then Ew.(w-7); one that no form
// holds is written as asterisks, read back as a missing value, and the job
// says so once.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/base.h"
#include "datain/case_readers.h"
#include "datain/data_format.h"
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

std::string format_layout_field(double value, char letter, int w, int d, int scale) {
  const double scaled = scale == 0 ? value : value * std::pow(10.0, scale);
  std::string f;
  switch (letter) {
    case 'E':
    case 'D':
      f = scale == 1 ? edit_1PE(value, w, d) : edit_E(value, w, d, letter);
      if (scale == 1 && letter == 'D') std::replace(f.begin(), f.end(), 'E', 'D');
      break;
    case 'G':
      f = edit_G(value, w, d);
      break;
    case 'I':
      f = std::fabs(value) < 1e18 ? edit_I(std::llround(value), w)
                                  : std::string(static_cast<std::size_t>(w), '*');
      break;
    default:
      f = edit_F(scaled, w, d);
      break;
  }
  for (int k = std::min(d, w) - (letter == 'F' ? 1 : 0); !fits(f) && k >= 0; --k) f = edit_F(scaled, w, k);
  if (!fits(f) && w >= 8) f = edit_E(value, w, w - 7);
  return f;
}

bool compile_simulation_format(Run& run) {
  SimulationFormatTable& t = run.SimulationFormat;
  t.fields = std::max(run.SPECIFICATIONS.IVB, 1);
  t.kod.assign(5 * (static_cast<std::size_t>(t.fields) + 1), 0);
  t.warned = false;
  int ierr = 0;
  compile_data_format(run, run.SIMINF.SIMFORMAT, t.fields, kRecordLimit, t.kod.data(), ierr, &t.letters);
  t.compiled = ierr == 0;
  return t.compiled;
}

void write_format_records(Run& run, int n, int unit, const double* values) {
  SimulationFormatTable& t = run.SimulationFormat;
  const int nf = std::min(n, t.fields);
  std::string line;
  bool lost = false;
  for (int f = 1; f <= nf; ++f) {
    const std::int32_t* e = t.kod.data() + 5 * (f - 1);
    // The records the reader advances before the field: the first field
    // reads the case's first record.
    const int records = f == 1 ? std::max(e[0], 1) - 1 : e[0];
    for (int r = 0; r < records; ++r) {
      run.units.write_line(unit, line);
      line.clear();
    }
    const int column = std::abs(e[1]), w = e[3];
    const std::string field =
        format_layout_field(values[f - 1], t.letters[static_cast<std::size_t>(f - 1)], w, e[4], e[2]);
    lost = lost || !fits(field);
    if (static_cast<int>(line.size()) < column - 1 + w)
      line.resize(static_cast<std::size_t>(column - 1 + w), ' ');
    line.replace(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(w), field);
  }
  run.units.write_line(unit, line);
  if (nf == t.fields)
    for (int r = 0; r < t.kod[5 * static_cast<std::size_t>(nf)]; ++r) run.units.write_line(unit, "");
  if (lost && !t.warned) {
    t.warned = true;
    report_blank(run);
    report(run, " *** WARNING *** SOME SIMULATED VALUES DO NOT FIT THE SIMULATION FORMAT");
    report(run, std::string(17, ' ') + "AND ARE READ BACK AS MISSING VALUES.");
  }
}

void write_case_records(Run& run, int n, int unit, const double* values) {
  if (run.SIMINF.USERFMT && run.SimulationFormat.compiled)
    write_format_records(run, n, unit, values);
  else
    write_default_records(run, n, unit, values);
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
