// The small text helpers every subsystem shares: LENSTR, FILEXT, DRAW.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/base.h"

namespace zav {

int LENSTR(std::string_view text) {
  std::size_t n = text.size();
  // Eight blanks at a time first: names and records are padded by hundreds.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  while (n >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + n - 8, 8);
    if (word != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && text[n - 1] == ' ') --n;
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '\x1a')) --n;
  return static_cast<int>(n);
}

std::string FILEXT(int n, std::string_view name, std::string_view ext) {
  // A name longer than the text width (a long OUT= path) is taken whole.
  const int whole = LENSTR(name);
  if (whole > n) n = whole + 4;
  std::string result(name.substr(0, std::min<std::size_t>(name.size(), n)));
  result.resize(n, ' ');
  int len = LENSTR(result);
  std::string e(ext.substr(0, 3));
  e.resize(3, ' ');
  // The extension's "." must stand in the file name itself, not in a folder.
  int slash = static_cast<int>(result.find_last_of('/', len == 0 ? 0 : len - 1));
  if (len == 0) slash = -1;
  int k = -1;
  for (int pos = len; pos >= len - 3 && pos >= 1; --pos) {
    if (pos - 1 > slash && result[pos - 1] == '.') {
      k = pos;
      break;
    }
  }
  if (k < 0) {
    k = std::min(len + 1, n - 3);
    result[k - 1] = '.';
  }
  for (int i = 0; i < 3; ++i) result[k + i] = e[i];
  // Anything after the new extension belonged to the old one.
  for (int i = k + 3; i < n; ++i) result[i] = ' ';
  return result;
}

void DRAW(Run& run, int /*row*/, int /*column*/, std::string_view text, int /*n*/) {
  // The iteration lines come here: a stop signal takes effect between them.
  run.units.safe_point();
  run.console.write_line(std::string(" ") + std::string(text));
}

}  // namespace zav
