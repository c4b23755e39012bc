// GETFMT, NXTKOD, NONBL: the data format compiler. NXTKOD turns the text into
// elements one at a time; GETFMT walks the elements as a Fortran run time
// walks a format for NFIELD items (groups with repeat counts, slashes,
// reversion to the group of the last inner right parenthesis with a record
// change) and records where each numeric field reads.
#include "datain/data_format.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"

namespace zav {

namespace {

// The values up to DecimalsOverWidth are raised while the text is scanned, so a caret line follows
// their message; those after it come from compile_data_format and go straight to message, without
// a position.
enum class FormatError {
  LeftParenthesis,
  Nesting,
  EarlyClose,
  Unrecognized,
  FiveDigits,
  Positive,
  Nonnegative,
  Scale,
  Width,
  DecimalsOver99,
  DecimalsOverWidth,
  TooManyElements,
  Unclosed,
  Column,
  RecordLength,
  Reversion,
  Internal,
};

// Writes the message of error 180 (while the gate lets it through).
void message(Run& run, FormatError e, int number = 0) {
  // A closed gate suppresses only the text. The error itself travels in IERR, which the callers
  // set whether or not anything is printed.
  if (!SHOWMSG(run, 1, 180)) return;
  std::string first, second;
  switch (e) {
    case FormatError::LeftParenthesis:
      first = "FIRST CHARACTER OF DATA FORMAT MUST BE LEFT PARENTHESIS.";
      break;
    case FormatError::Nesting:
      first = "PARENTHESES ARE NESTED MORE THAN" + edit_I(number, 3) + " DEEP.";
      break;
    case FormatError::EarlyClose:
      first = "THE CLOSING RIGHT PARENTHESIS WAS FOUND BEFORE THE END OF";
      second = "THE FORMAT.";
      break;
    case FormatError::Unrecognized:
      first = "UNRECOGNIZED FORMAT FIELD.";
      break;
    case FormatError::FiveDigits:
      first = "NUMBER OR REPEAT COUNT EXCEEDS FIVE DIGITS.";
      break;
    case FormatError::Positive:
      first = "THE FORMAT PARSER EXPECTED A POSITIVE NUMBER.";
      break;
    case FormatError::Nonnegative:
      first = "THE FORMAT PARSER EXPECTED A NONNEGATIVE NUMBER.";
      break;
    case FormatError::Scale:
      first = "THE ABSOLUTE VALUE OF A SCALING FACTOR EXCEEDS 99.";
      break;
    case FormatError::Width:
      first = "THE WIDTH OF A NUMERIC FIELD EXCEEDS 999.";
      break;
    case FormatError::DecimalsOver99:
      first = std::string("THE WIDTH OF THE FRACTIONAL PART OF A") + " NUMERIC FIELD EXCEEDS 99.";
      break;
    case FormatError::DecimalsOverWidth:
      first = "THE WIDTH OF THE FRACTIONAL PART OF A NUMERIC FIELD";
      second = "EXCEEDS THE WIDTH OF THE WHOLE FIELD.";
      break;
    case FormatError::TooManyElements:
      first = "MORE THAN" + edit_I(number, 4) + " FORMAT ELEMENTS.  PLEASE SIMPLIFY THE FORMAT.";
      break;
    case FormatError::Unclosed:
      first = "IN THE DATA FORMAT, THERE ARE" + edit_I(number, 3);
      second = "MORE LEFT PARENTHESES THAN RIGHT PARENTHESES.";
      break;
    case FormatError::Column:
      first = "THE DATA FORMAT READS FROM COLUMN" + edit_I(number, 6) + ".";
      break;
    case FormatError::RecordLength:
      first = "THE DATA FORMAT READS MORE THAN" + edit_I(number, 5) + " CHARACTERS PER RECORD.";
      break;
    case FormatError::Reversion:
      first = std::string("THE REVERSION-LOOP OF THE DATA FORMAT") + " HAS NO NUMERIC FIELDS.";
      second = "SEE A FORTRAN MANUAL.";
      break;
    case FormatError::Internal:
      first = "PROGRAMMING ERROR IN INTERPRETING THE DATA FORMAT.";
      break;
  }
  report_blank(run);
  report(run, "*** ERROR *** " + first);
  if (!second.empty()) report(run, std::string(15, ' ') + second);
}

// A scanner error: the message, then (always) where the scan stood.
void scanner_error(Run& run, const FormatCompilation& s, FormatError e, int position, int& IERR,
                   int number = 0) {
  message(run, e, number);
  report(run, std::string(15, ' ') + "THE DATA FORMAT ERROR WAS FOUND AT OR NEAR THE ^-SIGN.");
  // Shows a window of at most 79 characters, with up to 39 of them after the error. With LEN 200
  // and position 100, columns 61 to 139 are printed and the caret comes after 40 blanks: 39 for
  // the columns before it and one for the blank that starts the text line.
  const int end = std::min(position + 39, s.LEN);
  const int start = std::max(end - 78, 1);
  const std::string_view shown = end >= start ? s.FMT.substr(start - 1, end - start + 1) : std::string_view();
  report(run, " " + std::string(shown));
  report(run, std::string(std::max(position - start + 1, 0), ' ') + "^");
  // Positions count from 1, so the position doubles as a nonzero error code.
  IERR = position;
}

// Scans one element per object: NXTKOD builds a new Scanner for every call, and what must last
// between calls (position, element table, stack of open parentheses) lives in the
// FormatCompilation. The bool methods return false once an error has been reported, and POS moves
// past an element only when that element was accepted.
class Scanner {
 public:
  Scanner(Run& run, FormatCompilation& s, int& ierr) : run_(run), s_(s), ierr_(ierr) {}

  // A position outside the text reads as a blank, so callers may look one past the end without a
  // test of their own.
  char at(int i) const { return i >= 1 && i <= s_.LEN ? s_.FMT[i - 1] : ' '; }
  // The first non-blank position at or after i; LEN + 1 past the end.
  int skip(int i) const {
    while (i <= s_.LEN && at(i) == ' ') ++i;
    return i;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
  static bool numeric_letter(char c) { return c == 'D' || c == 'E' || c == 'F' || c == 'G' || c == 'I'; }

  bool fail(FormatError e, int position, int number = 0) {
    scanner_error(run_, s_, e, position, ierr_, number);
    return false;
  }

  // Digits from `pos` with blanks between them; `pos` ends on the first
  // non-blank character after the number.
  bool number(int& pos, int& value, bool nonnegative) {
    int digits = 0;
    long long v = 0;
    while (pos <= s_.LEN && digit(at(pos))) {
      // Stops accumulating once v has seven digits, so a long run of digits cannot overflow; the
      // digit count still grows and rejects it below. Leading zeros count as digits too, so 000001
      // is refused.
      if (v < 1000000) v = v * 10 + (at(pos) - '0');
      ++digits;
      pos = skip(pos + 1);
    }
    if (digits > 5) return fail(FormatError::FiveDigits, pos);
    if (digits == 0) return fail(nonnegative ? FormatError::Nonnegative : FormatError::Positive, pos);
    value = static_cast<int>(v);
    return true;
  }

  // The depth is tested before the push, which keeps STACK within its bounds. What is pushed is
  // the index of this left parenthesis in the element table, so NELEM must already have been
  // advanced to it.
  bool open(FormatElement& e, int pos) {
    e.code = 6;
    if (s_.NOPEN >= kMaxFormatDepth) return fail(FormatError::Nesting, pos, kMaxFormatDepth);
    s_.STACK[s_.NOPEN++] = s_.NELEM;
    return true;
  }

  // Width and decimals of a numeric field, from `pos`.
  bool field(FormatElement& e, int pos, char letter) {
    e.code = 1;
    e.letter = letter;
    pos = skip(pos);
    if (!number(pos, e.width, false)) return false;
    if (e.width == 0) return fail(FormatError::Positive, pos);
    if (e.width > 999) return fail(FormatError::Width, pos);
    if (at(pos) == '.' && pos <= s_.LEN) {
      pos = skip(pos + 1);
      if (!number(pos, e.decimals, true)) return false;
      if (e.decimals > 99) return fail(FormatError::DecimalsOver99, pos);
      if (e.decimals > e.width) return fail(FormatError::DecimalsOverWidth, pos);
    }
    s_.POS = pos;
    return true;
  }

  // What follows a count (a repeat count, the n of nX, or a scale factor).
  bool after_count(FormatElement& e, int pos, int value) {
    const char c = upper(at(pos));
    // The scale factor is tried before the test for a positive value, because it alone may be zero
    // or negative: -2P is stored with count -2, while 0X or -2F5.0 fails below. No comma is needed
    // after the P, so 1PF8.2 gives two elements.
    if (c == 'P' && pos <= s_.LEN) {
      e.code = 5;
      e.count = value;
      if (value > 99 || value < -99) return fail(FormatError::Scale, pos);
      s_.POS = pos + 1;
      return true;
    }
    if (value <= 0) return fail(FormatError::Positive, pos);
    e.count = value;
    if (pos > s_.LEN) return fail(FormatError::Unrecognized, pos);
    if (c == '(') {
      if (!open(e, pos)) return false;
      s_.POS = pos + 1;
      return true;
    }
    if (c == 'X') {
      e.code = 3;
      s_.POS = pos + 1;
      return true;
    }
    if (numeric_letter(c)) return field(e, pos + 1, c);
    return fail(FormatError::Unrecognized, pos);
  }

  // Adds at most one element to the table. Blanks and commas before it are skipped, and if nothing
  // else is left, POS ends past LEN, no element is added, and the caller's loop stops.
  bool scan() {
    int pos = s_.POS;
    while (pos <= s_.LEN && (at(pos) == ' ' || at(pos) == ',')) {
      if (at(pos) == ',' && s_.NELEM == 0) return fail(FormatError::LeftParenthesis, pos);
      ++pos;
    }
    s_.POS = pos;
    if (pos > s_.LEN) return true;
    const char c = at(pos);
    if (s_.NELEM == 0 && c != '(') return fail(FormatError::LeftParenthesis, pos);
    // Adjacent slashes share one element whose count is the number of records to advance. Commas
    // have been skipped by now, so "/,/" merges just as "//" does.
    if (c == '/' && s_.NELEM > 0 && s_.element(s_.NELEM).code == 8) {
      s_.element(s_.NELEM).count += 1;
      s_.POS = pos + 1;
      return true;
    }
    ++s_.NELEM;
    FormatElement& e = s_.element(s_.NELEM);
    e = FormatElement{};
    if (c == '(') {
      if (!open(e, pos)) return false;
      s_.POS = pos + 1;
      return true;
    }
    if (c == ')') {
      e.code = 7;
      if (s_.NOPEN == 0) return fail(FormatError::EarlyClose, pos);
      // For a right parenthesis, width holds the index of the matching left one; the walk in
      // compile_data_format uses it to jump back for repeats and for reversion.
      e.width = s_.STACK[--s_.NOPEN];
      const bool more = skip(pos + 1) <= s_.LEN;
      if (more && s_.NOPEN == 0) return fail(FormatError::EarlyClose, pos);
      // REVPT ends up at the last right parenthesis before the final one, or at the final one when
      // the format has no inner group. In (F4.0,2(F3.0)) the elements are numbered 1 to 6, and
      // REVPT stays at 5, whose width is 3.
      if (more || s_.REVPT == 0) s_.REVPT = s_.NELEM;
      s_.POS = pos + 1;
      return true;
    }
    if (c == '/') {
      e.code = 8;
      s_.POS = pos + 1;
      return true;
    }
    if (c == ':') {
      e.code = 9;
      s_.POS = pos + 1;
      return true;
    }
    if (c == '+' || c == '-') {
      int q = skip(pos + 1);
      int value = 0;
      if (!number(q, value, false)) return false;
      return after_count(e, q, c == '-' ? -value : value);
    }
    if (digit(c)) {
      int q = pos;
      int value = 0;
      if (!number(q, value, false)) return false;
      return after_count(e, q, value);
    }
    const char u = upper(c);
    if (u == 'X') {
      e.code = 3;
      s_.POS = pos + 1;
      return true;
    }
    if (u == 'B') {
      const int q = skip(pos + 1);
      if (at(q) == 'Z' || at(q) == 'N') {
        e.code = 4;
        // A count of 1 stands for BN and 0 for BZ; the walk turns the 0 into its blanks-as-zeros
        // state.
        e.count = at(q) == 'N' ? 1 : 0;
        s_.POS = q + 1;
        return true;
      }
      return fail(FormatError::Unrecognized, q);
    }
    if (u == 'T') {
      int q = skip(pos + 1);
      int sign = 0;
      if (at(q) == 'R') sign = 1;
      if (at(q) == 'L') sign = -1;
      if (sign != 0) q = skip(q + 1);
      int value = 0;
      if (!number(q, value, false)) return false;
      if (value == 0) return fail(FormatError::Positive, q);
      // Tn is an absolute column (code 2). TRn and TLn become the same relative move as nX (code
      // 3), with a negative count for TL, so TL3 is stored as -3.
      e.code = sign == 0 ? 2 : 3;
      e.count = sign == 0 ? value : sign * value;
      s_.POS = q;
      return true;
    }
    if (numeric_letter(u)) return field(e, pos + 1, u);
    return fail(FormatError::Unrecognized, pos);
  }

 private:
  Run& run_;
  FormatCompilation& s_;
  int& ierr_;
};

}  // namespace

// Returns LEN when only blanks remain, so a result of LEN does not prove that the character there
// is non-blank; Scanner::skip returns LEN + 1 in that case. LEN must not exceed the length of FMT.
int NONBL(std::string_view FMT, int I, int LEN) {
  for (int i = std::max(I, 1); i <= LEN; ++i)
    if (FMT[i - 1] != ' ') return i;
  return LEN;
}

// On failure IERR is the position of the error in the text; the bool from scan adds nothing to
// that and is dropped.
void NXTKOD(Run& run, FormatCompilation& S, int& IERR) {
  IERR = 0;
  Scanner(run, S, IERR).scan();
}

void GETFMT(Run& run, std::string_view FMT, int NFIELD, int MAXCOL, std::int32_t* FMTKOD, int& IERR) {
  compile_data_format(run, FMT, NFIELD, MAXCOL, FMTKOD, IERR, nullptr);
}

// Works in two passes: the text is first scanned into elements, then those are walked once per
// field to fill FMTKOD, which needs room for 5 * (NFIELD + 1) integers. IERR is just 0 or 1 here.
// An error during the walk leaves the entries of the earlier fields already written.
void compile_data_format(Run& run, std::string_view FMT, int NFIELD, int MAXCOL, std::int32_t* FMTKOD,
                         int& IERR, std::string* LETTERS) {
  IERR = 0;
  if (LETTERS != nullptr) LETTERS->assign(static_cast<std::size_t>(std::max(NFIELD, 0)), 'F');
  FormatCompilation s;
  s.FMT = FMT;
  s.LEN = LENSTR(FMT);
  if (s.LEN == 0) {
    int position = 0;
    scanner_error(run, s, FormatError::LeftParenthesis, 1, position);
    IERR = 1;
    return;
  }
  while (s.POS <= s.LEN) {
    if (s.NELEM == kMaxFormatElements) {  // and text remains
      message(run, FormatError::TooManyElements, kMaxFormatElements);
      IERR = 1;
      return;
    }
    int e = 0;
    NXTKOD(run, s, e);
    if (e != 0) {
      IERR = 1;
      return;
    }
  }
  if (s.NOPEN > 0) {
    message(run, FormatError::Unclosed, s.NOPEN);
    IERR = 1;
    return;
  }

  // Both indexes count from 1. The five numbers of a field are the records to advance before it,
  // its column (negative when blanks count as zeros), scale, width and decimals.
  auto kod = [&](int f, int k) -> std::int32_t& { return FMTKOD[5 * (f - 1) + (k - 1)]; };
  struct Group {
    int left, remaining;
  };
  std::vector<Group> groups;
  // records counts the advances owed since the previous field. It starts at 1 because the first
  // field needs a record to be read, and returns to 0 after each field is stored.
  int column = 1, records = 1, scale = 0;
  bool blanks_as_zeros = false;
  int cur = 1, remaining = 0, noted = 0;
  // The extra round, NFIELD + 1, stores no field. It walks on to the next numeric field, colon or
  // final parenthesis to collect slashes after the last value, and leaves their count in the last
  // entry.
  for (int f = 1; f <= NFIELD + 1; ++f) {
    bool newly = false;
    if (!(s.element(cur).code == 1 && remaining > 0)) {
      ++cur;
      newly = true;
    }
    // Step through the elements up to the next numeric field.
    for (;;) {
      if (cur >= s.NELEM) {  // the final right parenthesis
        if (f == NFIELD + 1) {
          kod(f, 1) = records;
          return;
        }
        // Reaching the end twice for the same field means that the reverted part holds no numeric
        // field; without this test the walk would loop forever, as for (5X) with one field.
        if (noted == f) {
          message(run, FormatError::Reversion);
          IERR = 1;
          return;
        }
        noted = f;
        records += 1;
        column = 1;
        groups.clear();
        // Reversion starts a new record at the left parenthesis matching REVPT and restores that
        // group's repeat count; scale and blank handling carry over. With (F4.0,2(F3.0)) and five
        // fields, the columns are 1, 5, 8, then 1 and 4 on the next record. Index 1 is the outer
        // parenthesis, which has no entry in groups on the first pass either.
        cur = s.element(s.REVPT).width;
        if (cur != 1) groups.push_back({cur, s.element(cur).count - 1});
        ++cur;
        continue;
      }
      const FormatElement& e = s.element(cur);
      if (e.code == 1) break;
      switch (e.code) {
        case 2:
          column = e.count;
          break;
        case 3:
          column += e.count;
          break;
        case 4:
          blanks_as_zeros = e.count == 0;
          break;
        case 5:
          scale = e.count;
          break;
        case 6:
          groups.push_back({cur, e.count - 1});
          break;
        case 7:
          if (!groups.empty() && groups.back().remaining > 0) {
            groups.back().remaining -= 1;
            // Lands on the left parenthesis, and the increment after the switch steps past it, so
            // the group is not pushed again with a fresh count.
            cur = e.width;
          } else if (!groups.empty()) {
            groups.pop_back();
          }
          break;
        case 8:
          records += e.count;
          column = 1;
          break;
        case 9:
          // With no value left to read, a colon ends the walk at once, so slashes after it are not
          // counted.
          if (f == NFIELD + 1) {
            kod(f, 1) = records;
            return;
          }
          break;
        default:
          message(run, FormatError::Internal);
          IERR = 1;
          return;
      }
      ++cur;
      newly = true;
    }
    if (f == NFIELD + 1) {
      kod(f, 1) = records;
      return;
    }
    const FormatElement& e = s.element(cur);
    if (newly) remaining = e.count;
    // Checked only where a field reads, so a TL may carry the column below 1 as long as a later T,
    // TR, X or slash brings it back first.
    if (column < 1) {
      message(run, FormatError::Column, column);
      IERR = 1;
      return;
    }
    kod(f, 1) = records;
    // The sign is free to carry the blanks-as-zeros state because the column is at least 1 here.
    kod(f, 2) = blanks_as_zeros ? -column : column;
    kod(f, 3) = scale;
    kod(f, 4) = e.width;
    kod(f, 5) = e.decimals;
    if (LETTERS != nullptr) (*LETTERS)[static_cast<std::size_t>(f - 1)] = e.letter;
    records = 0;
    column += e.width;
    // column already points past the field, so the last column read is column - 1: an F8.0 at
    // column 73 ends at 80 and passes when MAXCOL is 80.
    if (column - 1 > MAXCOL) {
      message(run, FormatError::RecordLength, MAXCOL);
      IERR = 1;
      return;
    }
    remaining = std::max(remaining - 1, 0);
  }
}

}  // namespace zav
