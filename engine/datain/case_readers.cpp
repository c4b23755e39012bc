// REDFMT, REDFRE, GETFLD: reading cases of text data. Fields are converted
// by the Gw.d input rules (numeric_field.cpp); a field that does not convert
// is missing.
#include "datain/case_readers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zav {

namespace {

// The two missing characters: MC= and, for an upper-case letter, its
// lower-case form.
void missing_characters(const Run& run, char miss[2]) {
  const char m = static_cast<char>(run.SPECIFICATIONS.MissingChar);
  miss[0] = m;
  miss[1] = m >= 'A' && m <= 'Z' ? static_cast<char>(m - 'A' + 'a') : m;
}

double empty_value(const Run& run) { return run.SPECIFICATIONS.MissingChar == ' ' ? MissingDataMark : 0.0; }

bool starts_with_end(const std::string& rec, int at) { return rec.compare(at - 1, 3, "END") == 0; }

bool digit(char c) { return c >= '0' && c <= '9'; }

// A section header of the command file: "/" in the first column that is
// not a blank or a TAB.
bool section_header(std::string_view rec) {
  const std::size_t first = rec.find_first_not_of(" \t");
  return first != std::string_view::npos && rec[first] == '/';
}

}  // namespace

void REDFMT(Run& run, double* X, int NVAR, int UNIT, std::string& REC, const std::int32_t* FMTKOD, int& IEOF,
            bool SECTION) {
  IEOF = 0;
  char miss[2];
  missing_characters(run, miss);
  for (int f = 1; f <= NVAR + 1; ++f) {
    const std::int32_t* entry = FMTKOD + 5 * (f - 1);
    const int records = f == 1 ? std::max(entry[0], 1) : entry[0];
    for (int r = 0; r < records; ++r) {
      if (!run.units.read_record(UNIT, REC, kRecordLimit)) {
        IEOF = 1;
        return;
      }
      if (SECTION && section_header(REC)) {
        run.units.backspace(UNIT);
        IEOF = 1;
        return;
      }
    }
    if (f == NVAR + 1) return;
    const bool blanks_as_zeros = entry[1] < 0;
    const int c = std::abs(entry[1]), k = entry[2], w = entry[3], d = entry[4];
    const std::string_view field = std::string_view(REC).substr(c - 1, w);
    const std::size_t j = field.find_first_not_of(' ');
    double& x = X[f - 1];
    if (j == std::string_view::npos) {
      x = empty_value(run);
      continue;
    }
    if (f == 1 && starts_with_end(REC, c + static_cast<int>(j))) {
      IEOF = 1;
      return;
    }
    if (field[j] == miss[0] || field[j] == miss[1]) {
      x = MissingDataMark;
      continue;
    }
    double v = 0.0;
    x = convert_numeric_field(field, d, k, blanks_as_zeros, v) ? v : MissingDataMark;
  }
}

void GETFLD(Run& run, int UNIT, const char SEPS[2], std::string& REC, int RECLEN, const char MISS[2],
            FreeField& field, bool LASTVAR) {
  bool& ISMISS = field.ISMISS;
  int &IEOF = field.IEOF, &FSTART = field.FSTART, &FEND = field.FEND, &REPEAT = field.REPEAT;
  ISMISS = false;
  IEOF = 0;
  REPEAT = -1;
  // The record, the separators and the missing characters are read through
  // locals: the stores through the reference arguments could otherwise
  // alias them and force a reload for each character.
  const char* rec = REC.data();
  const char sep0 = SEPS[0], sep1 = SEPS[1];
  auto at = [&](int i) { return rec[i - 1]; };
  auto separator = [&](char c) { return c == sep0 || c == sep1; };
  auto ends_field = [&](char c) { return c == ' ' || separator(c) || c == '/' || (LASTVAR && c == ';'); };

  // To the start of the field: blanks are passed over, one separator is
  // consumed, a second one before any field (or one at the start of a new
  // record) ends an empty field there.
  int pos = FEND + 1;
  // Past the last column that is not a blank only blanks follow.
  int last = std::min(field.LAST, RECLEN);
  bool separator_seen = field.NEWREC;
  field.NEWREC = false;
  for (;;) {
    if (pos > last) {
      // One column more than scanned, so that a longer record is told apart.
      const RecordRead r = run.units.read_line(UNIT, REC, static_cast<std::size_t>(RECLEN) + 1);
      if (r == RecordRead::End) {
        IEOF = 1;
        return;
      }
      if (r == RecordRead::TooLong || static_cast<int>(REC.size()) > RECLEN) {
        IEOF = 2;
        FEND = RECLEN;
        return;
      }
      last = static_cast<int>(REC.size());
      while (last > 0 && REC[static_cast<std::size_t>(last) - 1] == ' ') --last;
      field.LAST = last;
      REC.resize(static_cast<std::size_t>(RECLEN), ' ');
      rec = REC.data();
      pos = 1;
      while (pos <= last && (at(pos) == ' ' || at(pos) == '\t')) ++pos;
      if (field.SECTION && pos <= last && at(pos) == '/') {
        run.units.backspace(UNIT);
        IEOF = 1;
        FEND = RECLEN;
        return;
      }
      separator_seen = true;
      continue;
    }
    const char c = at(pos);
    if (c == ' ') {
      ++pos;
      continue;
    }
    if (separator(c)) {
      if (separator_seen) {
        FSTART = pos;
        FEND = pos - 1;
        return;
      }
      separator_seen = true;
      ++pos;
      continue;
    }
    break;
  }

  // A number (digits, points, signs) that a blank, a separator, "/", ";"
  // of the last variable or the record's end ends: the field, found in one
  // pass (no repeat count, exponent or missing character in it).
  {
    const char first = at(pos);
    if (first != MISS[0] && first != MISS[1] &&
        (digit(first) || first == '.' || first == '-' || first == '+')) {
      int q = pos + 1;
      while (q <= last && (digit(at(q)) || at(q) == '.' || at(q) == '-' || at(q) == '+')) ++q;
      if (q > last || ends_field(at(q))) {
        FSTART = pos;
        FEND = q - 1;
        return;
      }
    }
  }
  if (at(pos) == '/') {
    IEOF = -1;
    FSTART = FEND = pos;
    return;
  }
  // A repeat count n* (1 <= n <= 32759): the value right after the "*" is
  // used n times; nothing right after it gives n empty values.
  if (at(pos) != MISS[0] && at(pos) != MISS[1]) {
    int q = pos;
    long n = 0;
    while (q <= RECLEN && digit(at(q))) {
      if (n <= 32759) n = n * 10 + (at(q) - '0');
      ++q;
    }
    if (q > pos && q <= RECLEN && at(q) == '*' && n >= 1 && n <= 32759) {
      REPEAT = static_cast<int>(n) - 1;
      if (q == RECLEN || at(q + 1) == ' ' || separator(at(q + 1))) {
        FSTART = q + 1;
        FEND = q;
        return;
      }
      pos = q + 1;
      if (at(pos) == '/') {
        IEOF = -1;
        FSTART = FEND = pos;
        return;
      }
    }
  }
  FSTART = pos;
  if (at(pos) == MISS[0] || at(pos) == MISS[1]) {
    ISMISS = true;
    while (pos <= RECLEN && !ends_field(at(pos))) ++pos;
    FEND = pos - 1;
    return;
  }
  // The field runs to the next blank, separator or "/" (";" for the last
  // variable); a blank right after a first exponent letter without digits
  // yet does not end it (1.5E 3); a second exponent letter makes the field
  // missing.
  int exponent_letters = 0;
  bool exponent_pending = false;
  // Digits, the point and signs end no field and are no exponent letters:
  // most of a number is passed over here.
  while (pos <= last && (digit(at(pos)) || at(pos) == '.' || at(pos) == '-' || at(pos) == '+')) ++pos;
  for (; pos <= RECLEN; ++pos) {
    const char c = at(pos);
    // A digit never ends a field (the separators are a comma and a TAB).
    if (digit(c)) {
      exponent_pending = false;
      continue;
    }
    if (c == ' ' && exponent_pending) {
      // Only blanks follow the last column: the field runs to the end.
      if (pos > last) pos = RECLEN;
      continue;
    }
    if (ends_field(c)) break;
    if (c == 'E' || c == 'D' || c == 'e' || c == 'd') {
      ++exponent_letters;
      exponent_pending = exponent_letters == 1;
      if (exponent_letters == 2) ISMISS = true;
    } else if (digit(c)) {
      exponent_pending = false;
    }
  }
  FEND = pos - 1;
  while (FEND >= FSTART && at(FEND) == ' ') --FEND;
}

void REDFRE(Run& run, double* X, int NVAR, int UNIT, std::string& REC, int RECLEN, int& IEOF, bool SECTION) {
  IEOF = 0;
  char miss[2];
  missing_characters(run, miss);
  // Comma and TAB separate, except the one that is the missing character.
  char seps[2] = {',', '\t'};
  if (miss[0] == ',') seps[0] = '\t';
  if (miss[0] == '\t') seps[1] = ',';
  if (static_cast<int>(REC.size()) < RECLEN) REC.resize(static_cast<std::size_t>(RECLEN), ' ');
  FreeField field;
  field.FEND = RECLEN;
  field.SECTION = SECTION;
  const int &fstart = field.FSTART, &fend = field.FEND;
  int& repeat = field.REPEAT;
  for (int i = 1; i <= NVAR; ++i) {
    if (repeat > 0) {
      X[i - 1] = X[i - 2];
      --repeat;
      continue;
    }
    field.ISMISS = false;
    field.IEOF = 0;
    // In place: a plain number ([sign] digits [. digits], at most 15
    // digits) after blanks on the record at hand and ended by a blank, a
    // separator, "/" or the record's end (";" for the last variable), read
    // in one pass as GETFLD and the conversion would take it; anything
    // else by GETFLD.
    {
      // A case's first field is on a new record: read here, its leading
      // blanks and TABs passed, as GETFLD reads it.
      if (fend + 1 > std::min(field.LAST, RECLEN)) {
        const RecordRead r = run.units.read_line(UNIT, REC, static_cast<std::size_t>(RECLEN) + 1);
        if (r == RecordRead::End) {
          IEOF = 1;
          return;
        }
        if (r == RecordRead::TooLong || static_cast<int>(REC.size()) > RECLEN) {
          field.FEND = RECLEN;
          IEOF = 2;
          return;
        }
        int last = static_cast<int>(REC.size());
        while (last > 0 && REC[static_cast<std::size_t>(last) - 1] == ' ') --last;
        field.LAST = last;
        REC.resize(static_cast<std::size_t>(RECLEN), ' ');
        int pos = 1;
        while (pos <= last && (REC[static_cast<std::size_t>(pos) - 1] == ' ' ||
                               REC[static_cast<std::size_t>(pos) - 1] == '\t'))
          ++pos;
        if (SECTION && pos <= last && REC[static_cast<std::size_t>(pos) - 1] == '/') {
          run.units.backspace(UNIT);
          field.FEND = RECLEN;
          IEOF = 1;
          return;
        }
        field.FEND = pos - 1;
        field.NEWREC = true;
      }
      // The plain numbers that follow on the record, one after another.
      const char* const rec = REC.data();
      // Past the last non-blank column only blanks follow (or the record's
      // end, whose terminating NUL is no digit either), so the digit loops
      // stop there by themselves.
      const char* const lim = rec + std::min(field.LAST, RECLEN);
      const char* end = rec + fend;  // after the last field taken
      const char* start = end;
      const char m0 = miss[0], m1 = miss[1], s0 = seps[0], s1 = seps[1];
      const int first_i = i;
      for (; i <= NVAR; ++i) {
        const char* p = end;
        while (p < lim && *p == ' ') ++p;
        if (p >= lim || *p == m0 || *p == m1) break;
        const char* const at = p;
        const bool negative = *p == '-';
        if (negative || *p == '+') ++p;
        const char* const whole = p;
        std::uint64_t m = 0;
        unsigned d = 0;
        while ((d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0')) < 10) {
          m = m * 10 + d;
          ++p;
        }
        long long digits = p - whole, fraction = 0;
        if (*p == '.') {  // (never the byte at lim: a blank or the NUL)
          const char* const from = ++p;
          while ((d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0')) < 10) {
            m = m * 10 + d;
            ++p;
          }
          fraction = p - from;
        }
        const char after = *p;
        if (p == at || digits + fraction > 15 ||
            !(after == ' ' || p == lim || after == s0 || after == s1 || after == '/' ||
              (i == NVAR && after == ';')))
          break;
        double v = 0.0;
        numeric_field_detail::quick_value(static_cast<std::int64_t>(m), 0, -fraction, v);
        X[i - 1] = negative ? -v : v;
        start = at;
        end = p;
      }
      if (i > first_i) {
        field.FSTART = static_cast<int>(start - rec) + 1;
        field.FEND = static_cast<int>(end - rec);
        field.REPEAT = -1;
        field.NEWREC = false;
      }
      if (i > NVAR) break;
    }
    GETFLD(run, UNIT, seps, REC, RECLEN, miss, field, i == NVAR);
    const bool ismiss = field.ISMISS;
    const int e = field.IEOF;
    if (e > 0) {
      IEOF = e;
      return;
    }
    if (e == -1) {
      // A slash ends the case: this variable and the rest are missing.
      std::fill(X + (i - 1), X + NVAR, MissingDataMark);
      return;
    }
    const bool empty = fend < fstart;
    if (i == 1 && !empty && starts_with_end(REC, fstart)) {
      IEOF = 1;
      return;
    }
    if (ismiss) {
      X[i - 1] = MissingDataMark;
    } else if (empty) {
      X[i - 1] = empty_value(run);
    } else {
      const int length = fend - fstart + 1;
      double v = 0.0;
      // The conversion buffer holds 30 characters; a longer field is invalid.
      X[i - 1] = length <= 30 && convert_numeric_field(std::string_view(REC).substr(fstart - 1, length), 0, 0,
                                                       false, v)
                     ? v
                     : MissingDataMark;
    }
  }
}

}  // namespace zav
