// printf formatting in the C locale, whatever the process's locale: the
// reports print decimal points and the English names of the C library.
// Underlines and blank runs of the report tables.
#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstdio>

#include "statistics/library/statistics_library.h"

namespace {

locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

}  // namespace

std::string c_format(const char* format, ...) {
  const locale_t old = uselocale(c_locale());
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (size > 0) {
    out.resize(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(size));
  }
  va_end(args);
  uselocale(old);
  return out;
}

std::string underline_text(int n) {
  return std::string(static_cast<std::size_t>(std::max(n, 0)), '_') + "\r\n";
}

std::string blank_text(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }
