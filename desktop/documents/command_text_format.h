// The pieces every section writer of the command text uses: the text being
// built with its 80-column records, the refusal of texts that cannot be
// written, and number texts that do not depend on the process locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a text is in the command file; each role refuses what would change
// the statements zavcalc reads.
enum class TextRole {
  kFree,       // written nowhere, or as plain data: only control characters and '"'
  kTitle,      // the /TITLE line: also a first non-blank "/"
  kQuoted,     // a value between apostrophes: also "'"
  kListEntry,  // a statement of a list (constraints, bounds, tests): also "'"
  kName,       // a variable name of /LABELS: also "'", ";", "=", ",", "!"
};

// True when `text` can stand in the command file in its role.
bool is_writable_text(std::string_view text, TextRole role);

// The command text with its records: no record passes column 80.
class CommandText {
 public:
  static constexpr std::size_t kColumns = 80;

  // Appends a keyword item (or term) to the current record; when it would
  // pass column 80 the record ends first. Returns true when it ended one. An
  // item longer than a record is cut at column 80, never so that a
  // continuation starts with "/" or "!".
  bool item(std::string_view text);
  // Ends the current record (an empty one too).
  void end_line();
  // A whole record: item() then end_line().
  void line(std::string_view text);
  // "KEYWORD='value';" as one item; a value that does not fit is continued
  // on the next records, each cut moved left before blanks (which start the
  // next record) and before a "/" or "!".
  void quoted_item(std::string_view keyword, std::string_view value, std::string_view close);
  // Records the first text of group `group` (0-based) that cannot be written.
  void refuse(int group, std::string_view text);
  // Checks `text` in its role and refuses it when it cannot be written.
  bool check(int group, std::string_view text, TextRole role);

  bool refused() const { return m_refusal.has_value(); }
  const std::string& refusal() const { return *m_refusal; }
  const std::string& text() const { return m_text; }
  std::size_t line_length() const { return m_line.size(); }

 private:
  std::string m_text;
  std::string m_line;
  std::optional<std::string> m_refusal;
};

// "%d".
std::string format_int(long long value);
// C's "%W.Pf" (with the blank flag when `sign_blank`), in the C locale.
std::string format_fixed(double value, int width, int precision, bool sign_blank = false);
// As format_fixed when that text reads back as `value`; otherwise the
// shortest fixed-point text that does, with the same sign blank and width.
std::string format_exact(double value, int width, int precision, bool sign_blank = false);
