// GETLAB and GETTOO: read a variable (V, F, E or D with a number, or a
// user label) or a range of variables ("X TO Y", "X-Y") at a position of a
// statement, ended by one of the three characters of a delimiter set.
#include <cstring>

#include "reader/reader.h"

namespace zav {

namespace {

struct DelimiterSet {
  char c1, c2, c3;
};

// Sets 1-11: variable in parentheses; list before "="; list up to ";";
// list up to ":"; dependent variable before "="; list item up to ";";
// element of (X,Y); term of an equation; left side or start value; joined
// items; sides of an inequality.
constexpr DelimiterSet kSets[11] = {
    {'T', ',', ')'}, {'T', ',', '='}, {'T', ',', ';'}, {'T', ';', ':'}, {',', ';', '='}, {',', ',', ';'},
    {')', ',', ';'}, {'+', '-', ';'}, {'=', '*', ';'}, {'&', '&', ';'}, {'>', '<', '='},
};

int kind_of(char c) {
  switch (c) {
    case 'V':
      return 1;
    case 'F':
      return 2;
    case 'E':
      return 3;
    case 'D':
      return 4;
    default:
      return 0;
  }
}

// The largest variable number: a variable is coded (kind - 1) * 10000 +
// number in generated text and code lists, so a larger number would stand
// for a variable of the next kind.
constexpr std::int32_t kMaxVariableNumber = 9999;

bool moment_flag(const Run& run) { return constant_in_variables(run.SPECIFICATIONS.IANALY); }

}  // namespace

void delimiter_set(int set, char& c1, char& c2, char& c3) {
  const DelimiterSet& d = kSets[(set >= 1 && set <= 11 ? set : 1) - 1];
  c1 = d.c1;
  c2 = d.c2;
  c3 = d.c3;
}

// GETLAB: `kind` 1-4 and `num` of the variable at `pos` (kind 0 after an
// error); `pos` rests on the terminating character. A letter V, F, E or D
// with a number of 1 to 9999 is that variable; anything else is read as a
// label, matched as the longest label of the table (8 characters each)
// that equals the same number of leading characters of the text; label
// entry i stands for V i up to NVLAB, for V999 (moment structures) or V i
// at NVLAB + 1, and for F (i - NVLAB - 1) beyond.
void GETLAB(Run& run, const char* labels, int nlab, const char* text, int end, int set, int& pos, int& kind,
            int& num, int& term) {
  char c1, c2, c3;
  delimiter_set(set, c1, c2, c3);
  kind = 0;
  num = 0;
  if (pos <= end) {
    int k = kind_of(text[pos - 1]);
    if (k > 0) {
      int p = pos + 1;
      std::int32_t iv = 0;
      double rv = 0.0;
      int t = 0;
      if (p <= end) {
        GETVAL(run, p, end, iv, rv, text, t, ValueStops{c1, c2, c3}, 1010);
        if (t != 2 && iv > 0 && iv <= kMaxVariableNumber) {
          kind = k;
          num = iv;
          term = t;
          pos = p;
          return;
        }
      }
    }
  }

  // A user label.
  int best = -1, best_len = 0;
  const int avail = end - pos + 1;
  for (int i = 0; i < nlab && avail > 0; ++i) {
    const char* lab = labels + 8 * i;
    int len = 8;
    while (len > 0 && lab[len - 1] == ' ') --len;
    if (len == 0 || len > avail || len <= best_len) continue;
    if (std::memcmp(lab, text + pos - 1, static_cast<std::size_t>(len)) == 0) {
      best = i;
      best_len = len;
    }
  }
  if (best < 0) {
    GLBERR(run, 1, 0, text, end);
    return;
  }
  int p = pos + best_len;
  if (p > end) {
    term = 1;
  } else {
    char c = text[p - 1];
    if (c == c3) {
      term = 1;
    } else if (c == c2) {
      if (c == ',' && p + 1 <= end && text[p] == c3) {
        term = 1;
        ++p;
      } else {
        term = -1;
      }
    } else if (c == c1 || (c == '-' && c1 == 'T')) {
      term = 0;
    } else {
      GLBERR(run, 1, 0, text, end);
      return;
    }
  }
  pos = p;
  const int entry = best + 1;
  if (entry <= run.NVLAB) {
    kind = 1;
    num = entry;
  } else if (entry == run.NVLAB + 1) {
    kind = 1;
    num = moment_flag(run) ? 999 : entry;
  } else {
    kind = 2;
    num = entry - run.NVLAB - 1;
  }
}

// GETTOO: a variable or, in delimiter sets 1-4, a range X TO Y or X-Y;
// `num1`..`num2` are the numbers of the range (equal for one variable).
void GETTOO(Run& run, const LabelTableView& table, const char* text, int end, int set, int& pos, int& kind,
            int& num1, int& num2, int& term) {
  const char* labels = table.labels;
  const int nlab = table.count;
  GETLAB(run, labels, nlab, text, end, set, pos, kind, num1, term);
  num2 = num1;
  if (kind == 0 || set < 1 || set > 4 || term != 0 || run.NERR != 0) return;
  if (pos <= end && text[pos - 1] == 'T') {
    ++pos;
    if (pos <= end && text[pos - 1] == 'O') ++pos;
  } else if (pos <= end && text[pos - 1] == '-') {
    ++pos;
  }
  int kind2 = 0;
  GETLAB(run, labels, nlab, text, end, set, pos, kind2, num2, term);
  if (run.NERR != 0) {
    kind = 0;
    return;
  }
  int code = 0;
  if (term == 0)
    code = 8;
  else if (kind2 != kind)
    code = 9;
  else if (num1 > num2)
    code = 10;
  if (code != 0) {
    GLBERR(run, code, 0, text, end);
    kind = 0;
  }
}

}  // namespace zav
