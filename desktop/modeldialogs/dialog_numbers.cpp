/*
 * Turns dialog text into numbers and numbers into text. The readers take the longest number at the
 * front of the text, so 12abc reads as 12 and a text without a number as 0. front_number serves
 * both the real fields and the grid cells, and it alone can tell a typed 0 from no number at all.
 */
#include "modeldialogs/dialog_numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The number atof reads at the front of `text` (C locale), and whether one
// was read at all.
double front_number(const QByteArray& bytes, bool* read) {
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  double v = 0.0;
  // from_chars ignores the locale but accepts neither leading blanks nor a plus sign, which is why
  // both are consumed by hand above.
  const auto r = std::from_chars(p, end, v);
  if (r.ec == std::errc::result_out_of_range) {
    *read = true;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  *read = r.ec == std::errc() && r.ptr != p;
  if (!*read) return 0.0;
  return negative ? -v : v;
}

}  // namespace

std::optional<std::int32_t> read_whole_number(const QString& text, std::int32_t lo, std::int32_t hi) {
  const QByteArray bytes = text.toLatin1();
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Digits only, as atoi: the value grows past any field long before it
  // overflows a 64-bit number.
  long long v = 0;
  for (; p < end && std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    v = v * 10 + (*p - '0');
    if (v > (1LL << 40)) break;
  }
  if (negative) v = -v;
  // With bounds of -32768 and 32767, 40000 gives none rather than a wrapped value.
  if (v < lo || v > hi) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

double read_real_number(const QString& text) {
  bool read = false;
  return front_number(text.toLatin1(), &read);
}

QString shortest_real_text(double value) {
  char buf[64];
  // 95 fails with one digit and reads back with two, so it becomes "95".
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, value);
    if (std::strtod(buf, nullptr) == value) return QString::fromLatin1(buf);
  }
  // Reached by a NaN, which equals nothing, itself included; 17 digits bring back every finite
  // double.
  return QString::fromLatin1(buf);
}

QString c_format(const char* format, double value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, value);
  return QString::fromLatin1(buf);
}

QString c_format_int(std::int32_t value) { return QString::number(value); }

QString text_number_out_of_range() { return QStringLiteral("The number is out of range."); }

QString text_reserved_value() { return QStringLiteral("The value -999 is reserved and cannot be entered."); }

GridCellReading read_grid_cell(const QString& text, bool constantColumn) {
  GridCellReading r;
  if (text.isEmpty()) return r;
  if (text == QLatin1String("1")) {
    r.state = 1;
    r.value = 1.0;
    return r;
  }
  if (constantColumn && text == QLatin1String("0")) {
    r.value = 0.0;
    return r;
  }
  bool read = false;
  const double v = front_number(text.toLatin1(), &read);
  // Just a mark for the caller, since the reading goes on. -999* sets it as well, because the
  // number at its front counts.
  r.reserved = read && v == -999.0;
  if (text == QLatin1String("*")) {
    r.state = 0;
    return r;
  }
  // The star makes the cell free and the number its start value: 0.5* is free from 0.5, while 0.5
  // is fixed there.
  r.state = text.contains(QLatin1Char('*')) ? 0 : 1;
  r.value = v;
  return r;
}

QString grid_cell_text(int state, double value) {
  if (state == 0) return value == -999.0 ? QStringLiteral("*") : c_format("%5.2f*", value);
  if (state == 1) return value == 1.0 || value == -999.0 ? QStringLiteral("1") : c_format("%5.2f", value);
  return QString();
}
