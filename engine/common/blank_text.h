// Blank-padded fixed-length texts and tables of them, as the shared records
// hold file names, formats and labels (a name that begins with a blank
// counts as missing).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace zav {

// A table of N texts, each `length` blanks.
template <std::size_t N>
std::array<std::string, N> blank_texts(std::size_t length) {
  std::array<std::string, N> table;
  table.fill(std::string(length, ' '));
  return table;
}

}  // namespace zav
