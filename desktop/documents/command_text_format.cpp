/*
 * Builds command text as records of at most 80 columns. Pieces gather in an open line, and
 * finished lines move to the text with an LF, so the last item needs an end_line() before the text
 * is read. A failed check only stores the refusal and writing can go on, so the caller has to look
 * at refused() before using the text. Numbers go through to_chars and from_chars, which ignore the
 * locale.
 */
#include "documents/command_text_format.h"

#include <charconv>
#include <cmath>

bool is_writable_text(std::string_view text, TextRole role) {
  for (char ch : text) {
    // Plain char may be signed; without the cast, bytes from 0x80 on would be negative and count
    // as control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || ch == '"') return false;
    if (role != TextRole::kFree && role != TextRole::kTitle && ch == '\'') return false;
    if (role == TextRole::kName && (ch == ';' || ch == '=' || ch == ',' || ch == '!')) return false;
  }
  if (role == TextRole::kTitle) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos && text[first] == '/') return false;
  }
  return true;
}

namespace {

bool starts_bad(char c) { return c == '/' || c == '!'; }

}  // namespace

// Exactly 80 columns still fit: after 75 columns an item of 5 stays on the record, one of 6 ends
// it first. The result reports only that break, not the cuts of an overlong item.
bool CommandText::item(std::string_view text) {
  bool broke = false;
  if (!m_line.empty() && m_line.size() + text.size() > kColumns) {
    end_line();
    broke = true;
  }
  m_line.append(text);
  // An item longer than a record: cut at column 80.
  while (m_line.size() > kColumns) {
    // The cut stops at 1, so each pass removes at least one character and the outer loop ends.
    std::size_t cut = kColumns;
    while (cut > 1 && starts_bad(m_line[cut])) --cut;
    m_text.append(m_line, 0, cut);
    m_text.push_back('\n');
    m_line.erase(0, cut);
  }
  return broke;
}

void CommandText::end_line() {
  m_text.append(m_line);
  m_text.push_back('\n');
  m_line.clear();
}

void CommandText::line(std::string_view text) {
  item(text);
  end_line();
}

void CommandText::quoted_item(std::string_view keyword, std::string_view value, std::string_view close) {
  std::string whole(keyword);
  whole.append(value);
  whole.append(close);
  if (m_line.size() + whole.size() <= kColumns) {
    m_line.append(whole);
    return;
  }
  if (!m_line.empty()) end_line();
  std::string rest = whole;
  while (rest.size() > kColumns) {
    std::size_t cut = kColumns;
    // Trailing blanks of a record are lost, and a record must not begin
    // with "/" or "!": the cut moves left before them.
    while (cut > keyword.size() + 1 && (rest[cut - 1] == ' ' || starts_bad(rest[cut]))) --cut;
    m_text.append(rest, 0, cut);
    m_text.push_back('\n');
    rest.erase(0, cut);
  }
  m_line = rest;
}

void CommandText::refuse(int group, std::string_view text) {
  if (!m_refusal)
    m_refusal = "Group " + std::to_string(group + 1) + ": \"" + std::string(text) +
                "\" cannot be written to a command file.";
}

bool CommandText::check(int group, std::string_view text, TextRole role) {
  if (is_writable_text(text, role)) return true;
  refuse(group, text);
  return false;
}

std::string format_int(long long value) { return std::to_string(value); }

namespace {

std::string pad(std::string digits, double value, int width, bool sign_blank) {
  // signbit and not "< 0": the digits of -0.0 already carry a minus, so it gets no blank.
  if (sign_blank && !std::signbit(value)) digits.insert(digits.begin(), ' ');
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  return digits;
}

std::string fixed_digits(double value, int precision) {
  // A sign, 309 digits and the point leave room for 89 decimals.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  return std::string(buf, r.ptr);
}

bool reads_back(const std::string& digits, double value) {
  double back = 0.0;
  const char* first = digits.data();
  while (*first == ' ') ++first;
  const auto r = std::from_chars(first, digits.data() + digits.size(), back);
  return r.ec == std::errc() && back == value;
}

}  // namespace

std::string format_fixed(double value, int width, int precision, bool sign_blank) {
  return pad(fixed_digits(value, precision), value, width, sign_blank);
}

std::string format_exact(double value, int width, int precision, bool sign_blank) {
  // With precision 2, 0.125 gives "0.12", which does not read back, so "0.125" is written.
  std::string digits = fixed_digits(value, precision);
  if (!reads_back(digits, value)) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    digits.assign(buf, r.ptr);
  }
  return pad(digits, value, width, sign_blank);
}
