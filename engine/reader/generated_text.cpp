// PUTLAB and PUTNUM: writers of generated command text, and SORTNV, the
// index sort of 8-character names.
#include <algorithm>
#include <cstring>

#include "reader/reader.h"

namespace zav {

// PUTNUM: appends n (not negative) in decimal, every digit, without
// leading zeros, after text position `pos` (text[pos] is the next
// character); `pos` advances.
void PUTNUM(int n, char* text, int& pos) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && k < 12);
  while (k > 0) text[pos++] = digits[--k];
}

// PUTLAB: appends the variable coded (kind - 1) * 10000 + number: its
// letter (V, F, E, D) and its number.
void PUTLAB(int code, char* text, int& pos) {
  static const char kLetters[] = "VFED";
  int kind = code / 10000;
  text[pos++] = kLetters[kind >= 0 && kind <= 3 ? kind : 0];
  PUTNUM(code % 10000, text, pos);
}

// SORTNV: index[0..n-1] = 1..n ordered so that the names (8 characters
// each) ascend in character order; equal names keep no particular order.
void SORTNV(const char* names, int n, std::int32_t* index) {
  for (int i = 0; i < n; ++i) index[i] = i + 1;
  std::sort(index, index + n, [names](std::int32_t a, std::int32_t b) {
    return std::memcmp(names + 8 * (a - 1), names + 8 * (b - 1), 8) < 0;
  });
}

}  // namespace zav
