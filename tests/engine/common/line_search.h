// Test support: the first line of a listing equal to, or beginning with, a
// text.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zav::testing {

// Index of the first line equal to `text` at or after `from`; -1 if none.
inline int find_line(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < lines.size(); ++i)
    if (lines[i] == text) return static_cast<int>(i);
  return -1;
}

// Index of the first line that begins with `text` at or after `from`; -1
// if none.
inline int find_prefix(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < lines.size(); ++i)
    if (lines[i].compare(0, text.size(), text) == 0) return static_cast<int>(i);
  return -1;
}

// The value after the last "=" of the first line that begins with `text`;
// NaN if none.
inline double printed_value(const std::vector<std::string>& lines, const std::string& text) {
  const int at = find_prefix(lines, text);
  if (at < 0) return NAN;
  const std::string& line = lines[static_cast<std::size_t>(at)];
  return std::stod(line.substr(line.rfind('=') + 1));
}

}  // namespace zav::testing
