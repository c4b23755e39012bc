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

double default_layout_read_back(double value, int missing_char) {
  const char m = static_cast<char>(missing_char);
  const char miss[2] = {m, m >= 'A' && m <= 'Z' ? static_cast<char>(m - 'A' + 'a') : m};
  // F12.7 holds every digit count n of |value| 10**7 below 10**11, or
  // 10**10 with the sign: its text is [-]W.FFFFFFF, which reads back as
  // n / 10**7 (one correctly rounded division, as the reader's), negated
  // with the sign; a field can then start only with a digit or "-".
  std::uint64_t n = 0;
  const bool negative = std::signbit(value) && value != 0.0;
  const bool starts_plain = (miss[0] < '0' || miss[0] > '9') && miss[0] != '-';
  const double magnitude = std::fabs(value);
  if (starts_plain && magnitude < 1000.0) {
    // Most values: |value| 10**7 is below 2**40, so its rounded product is
    // within 2**-14 of the exact one, and its nearest whole number (the
    // 2**52 shift, ties to even) is the exact one's unless it lies that
    // close to a half (fixed_point_digits then decides).
    const double product = magnitude * 1e7;
    const double whole = (product + 0x1p52) - 0x1p52;
    if (std::fabs(product - whole) < 0.5 - 0x1p-12) {
      const double v = whole / 1e7;
      return negative ? -v : v;
    }
  }
  if (starts_plain && fixed_point_digits(value, kDecimals, n) &&
      n < (negative ? 10000000000ULL : 100000000000ULL)) {
    const double v = static_cast<double>(n) / 1e7;
    return negative ? -v : v;
  }
  // Any other field as the free-format reader takes it: missing when it
  // starts with the missing character, else converted or missing.
  const std::string field = default_layout_field(value);
  const std::size_t j = field.find_first_not_of(' ');
  if (j == std::string::npos) return MissingDataMark;
  if (field[j] == miss[0] || field[j] == miss[1]) return MissingDataMark;
  double v = 0.0;
  return convert_numeric_field(std::string_view(field).substr(j), 0, 0, false, v) ? v : MissingDataMark;
}

void start_case_store(Run& run, int unit) {
  ReplicationCaseStore& s = run.ReplicationCases;
  s.unit = unit;
  s.collecting = true;
  s.per_case = 0;
  s.missing_char = run.SPECIFICATIONS.MissingChar;
  s.generated.clear();
  s.read_back.clear();
  s.taken = 0;
}

namespace {

// The kept cases written as their records after all: from the unit's
// position (where the data step left it, at its first record), then back
// to the first record the data input has not taken.
void write_kept_cases(Run& run) {
  ReplicationCaseStore& s = run.ReplicationCases;
  const int unit = s.unit;
  s.unit = 0;
  const std::size_t per_case = static_cast<std::size_t>(s.per_case);
  const std::size_t cases = per_case == 0 ? 0 : s.generated.size() / per_case;
  long long resume = -1;
  for (std::size_t c = 0; c < cases; ++c) {
    if (c == s.taken) resume = run.units.tell(unit);
    write_default_records(run, s.per_case, unit, s.generated.data() + c * per_case);
  }
  if (resume >= 0) run.units.seek(unit, resume);
  s.generated.clear();
  s.read_back.clear();
}

}  // namespace

void end_case_store(Run& run, bool defer) {
  ReplicationCaseStore& s = run.ReplicationCases;
  s.collecting = false;
  if (s.unit == 0 || s.generated.empty()) {
    s.unit = 0;
    return;
  }
  if (defer) {
    run.units.defer_records(s.unit, [&run] { write_kept_cases(run); });
    return;
  }
  s.taken = s.generated.size();  // no return to a first record
  write_kept_cases(run);
}

void write_case_records(Run& run, int n, int unit, const double* values) {
  if (run.SIMINF.USERFMT && run.SimulationFormat.compiled) {
    write_format_records(run, n, unit, values);
    return;
  }
  ReplicationCaseStore& s = run.ReplicationCases;
  if (s.collecting && s.unit == unit && unit != 0 && (s.per_case == 0 || s.per_case == n)) {
    if (s.per_case == 0) {
      s.per_case = n;
      // Room for a few hundred cases before the vectors grow.
      s.generated.reserve(static_cast<std::size_t>(n) * 512);
      s.read_back.reserve(static_cast<std::size_t>(n) * 512);
    }
    s.generated.insert(s.generated.end(), values, values + n);
    for (int j = 0; j < n; ++j) s.read_back.push_back(default_layout_read_back(values[j], s.missing_char));
    return;
  }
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
