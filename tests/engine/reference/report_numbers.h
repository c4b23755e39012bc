// Test support: the numbers of a printed zavcalc report, read back from its
// text, and the expected values of a reference case, read from its CSV files.
//
// The report is read as a user reads it: the equation blocks (estimate line,
// standard-error line under it, test-statistic line), the two-column tables
// of the variances and covariances of the independent variables, the
// standardized solution, the correlations among the independent variables
// and the lines of the goodness-of-fit summary.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zav::testing {

// One printed parameter: its estimate and, when the report shows one, its
// standard error.
struct Printed {
  double estimate = 0.0;
  std::optional<double> se;
};

// Keys: "path:V1,F1" (coefficient of F1 in the equation of V1),
// "variance:E1", "covariance:F1,F2" (names in ascending order) and the same
// with the prefix "std." for the standardized solution.
using PrintedMap = std::map<std::string, Printed>;

inline std::string pair_key(const std::string& kind, std::string a, std::string b) {
  auto rank = [](const std::string& n) { return std::make_pair(n.substr(0, 1), std::stoi(n.substr(1))); };
  if (rank(b) < rank(a)) std::swap(a, b);
  return kind + ":" + a + "," + b;
}

// A heading of the report: two blanks and an upper-case word at the start of
// the line. The "5% LEVEL" line under a table title is not one.
inline bool is_heading(const std::string& line) {
  return line.size() > 2 && line[0] == ' ' && line[1] == ' ' &&
         std::isupper(static_cast<unsigned char>(line[2])) && line.rfind("  STATISTICS SIGNIFICANT", 0) != 0;
}

// The number that ends at column `end` (exclusive) of `line`, if any.
inline std::optional<double> number_ending_at(const std::string& line, std::size_t end) {
  if (end > line.size()) return std::nullopt;
  std::size_t b = end;
  while (b > 0 &&
         (std::isdigit(static_cast<unsigned char>(line[b - 1])) || line[b - 1] == '.' || line[b - 1] == '-'))
    --b;
  if (b == end) return std::nullopt;
  return std::stod(line.substr(b, end - b));
}

// The equation blocks that follow every line beginning with `title`: each term
// "value*Name" or "value Name" of an equation line, signed by the "-" before it,
// and the standard error printed under the value.
// With `first_only` just the block under the first such line is read (the
// decomposition of effects repeats its titles for the standardized values).
// (Compiled once, in report_numbers.cpp: the regular expressions cost each
// including test several seconds of compile time.)
void read_equations(const std::vector<std::string>& lines, const std::string& title,
                    const std::string& prefix, PrintedMap& out, bool first_only = false);

// The two-column tables (cells in columns 1-32 and 34-65) that follow every
// line beginning with `title`. A variance cell is a row "Name -label value",
// then the standard error; a covariance (or correlation) cell holds the
// second name in its second row, before the standard error.
void read_cells(const std::vector<std::string>& lines, const std::string& title, const std::string& kind,
                PrintedMap& out);

// Every parameter a one-group report prints.
inline PrintedMap read_parameters(const std::vector<std::string>& lines) {
  PrintedMap out;
  read_equations(lines, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS", "", out);
  read_equations(lines, "  CONSTRUCT EQUATIONS WITH STANDARD ERRORS", "", out);
  read_equations(lines, "  STANDARDIZED SOLUTION:", "std.", out);
  read_cells(lines, "  VARIANCES OF INDEPENDENT VARIABLES", "variance", out);
  read_cells(lines, "  COVARIANCES AMONG INDEPENDENT VARIABLES", "covariance", out);
  read_cells(lines, "  CORRELATIONS AMONG INDEPENDENT VARIABLES", "std.covariance", out);
  return out;
}

// The nonstandardized total and indirect effects (/PRINT EFFECT=YES), keys
// "total.path:..." and "indirect.path:...".
inline PrintedMap read_effects(const std::vector<std::string>& lines) {
  PrintedMap out;
  read_equations(lines, "  PARAMETER TOTAL EFFECTS", "total.", out, true);
  read_equations(lines, "  PARAMETER INDIRECT EFFECTS", "indirect.", out, true);
  return out;
}

// The number after the first "=" of the first line beginning with `prefix`
// (the fit-index lines: 2X, A36, "=", F10.3).
inline std::optional<double> value_after(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const auto& line : lines) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream in(line.substr(line.find('=', prefix.size() - 1) + 1));
    double v;
    if (in >> v) return v;
  }
  return std::nullopt;
}

// The first line beginning with `prefix`, or "".
inline std::string line_with(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) == 0) return line;
  return {};
}

// The numbers of a line, in order (a "(" "," ")" separates like a blank).
inline std::vector<double> numbers_of(std::string line) {
  for (char& c : line)
    if (c == '(' || c == ',' || c == ')' || c == '=' || c == '%') c = ' ';
  std::istringstream in(line);
  std::vector<double> out;
  for (std::string w; in >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0') out.push_back(v);
  }
  return out;
}

// The standard errors in brackets of the report lines [from, to) (robust
// or corrected, under the estimates), in the order of the lines: a number
// with three decimals up to the bracket; the test statistic under it has
// two and a blank or a mark.
inline std::vector<double> bracketed_errors(std::vector<std::string>::const_iterator from,
                                            std::vector<std::string>::const_iterator to) {
  std::vector<double> errors;
  for (auto line = from; line != to; ++line)
    for (std::size_t at = line->find('('); at != std::string::npos; at = line->find('(', at + 1)) {
      const std::size_t end = line->find(')', at);
      if (end == std::string::npos || end < at + 5 || (*line)[end - 4] != '.' ||
          !std::all_of(line->begin() + static_cast<long>(end) - 3, line->begin() + static_cast<long>(end),
                       [](char c) { return c >= '0' && c <= '9'; }))
        continue;
      errors.push_back(std::stod(line->substr(at + 1, end - at - 1)));
    }
  return errors;
}

// One row of a reference NAME.estimates.csv.
struct Expected {
  std::string kind, first, second;
  double estimate = 0, se = 0, standardized = 0;  // standardized: NaN when the file has none
};

inline std::vector<std::vector<std::string>> read_csv(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> row;
    std::istringstream s(line);
    for (std::string f; std::getline(s, f, ',');) row.push_back(f);
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<Expected> read_estimates(const std::string& path) {
  // The standardized estimate is the seventh column where the header names
  // it so (some references give other values there, like se_observed).
  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  const bool standardized = header.find(",se,standardized") != std::string::npos;
  std::vector<Expected> out;
  for (const auto& r : read_csv(path))
    if (r.size() >= 6)
      out.push_back({r[1], r[2], r[3], std::stod(r[4]), std::stod(r[5]),
                     standardized && r.size() >= 7 ? std::stod(r[6]) : NAN});
  return out;
}

inline std::map<std::string, double> read_fit(const std::string& path) {
  std::map<std::string, double> out;
  for (const auto& r : read_csv(path))
    if (r.size() >= 2) out[r[0]] = std::stod(r[1]);
  return out;
}

}  // namespace zav::testing
