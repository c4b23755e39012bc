// Test support: the first line of a listing equal to, or beginning with, a
// text.
#pragma once

#include <algorithm>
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

}  // namespace zav::testing
