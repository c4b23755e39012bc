// NLPARS, NLCARG, NLPERR, NLGENR: the compiler of the expression language.
// Statements are translated by operator precedence (Dijkstra's shunting
// yard) into postfix code; the operator stack lives in the top words of
// NLCODE, so code and stack together are bounded by its 20000 words.
// Operators of equal precedence group from the left (P1**P2**P3 is
// (P1**P2)**P3). The unary minus is a prefix operator: it is pushed without
// emitting what the stack holds, so P1MOD-P2 is P1 MOD (-P2).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "tests/nonlinear.h"

namespace zav {

namespace {

// A token code is also the operator word in the compiled code, and NLGENR writes some of them as
// bare numbers, so a renumbering has to reach both.
constexpr int kPlus = 1, kMinus = 2, kMod = 6;
constexpr int kFirstFunction = 17, kLastFunction = 29;
constexpr int kUnaryMinus = 33, kGE = 34, kGreater = 35, kOpen = 36, kClose = 37, kEqual = 38, kEnd = 39;
// The token of constant 1, which NLPARS sets to 0.0 before reading; constant k has the token
// -(10000 + k).
constexpr int kZeroToken = -10001;

struct TokenEntry {
  const char* text;
  int precedence;
};

// Token table: code k is entry k - 1.
constexpr TokenEntry kTokens[39] = {
    {"+", 5},   {"-", 5},   {"*", 6},    {"/", 6},    {"**", 7},   {"MOD", 7}, {"", 0},     {"", 0},
    {"", 0},    {"", 0},    {"", 0},     {"", 0},     {"", 0},     {"", 0},    {"", 0},     {"", 0},
    {"LN", 8},  {"LOG", 8}, {"SQRT", 8}, {"EXP", 8},  {"ABS", 8},  {"INT", 8}, {"SIGN", 8}, {"SIN", 8},
    {"COS", 8}, {"TAN", 8}, {"ASIN", 8}, {"ACOS", 8}, {"ATAN", 8}, {"", 8},    {"", 8},     {"", 8},
    {"-", 6},   {"GE", 2},  {">", 2},    {"(", -2},   {")", -2},   {"=", 2},   {";", 0}};

int precedence(int code) { return kTokens[code - 1].precedence; }
// Operand tokens are negative, minus a name's place or -(10000 + k) for a constant, so they must
// not be passed to precedence, which would index before the table.
bool operand(int t) { return t < 0; }
bool two_operand(int t) { return t >= 1 && t <= kMod; }
bool function_name(int t) { return t >= kFirstFunction && t <= kLastFunction; }
bool relation(int t) { return t == kGE || t == kGreater || t == kEqual; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// True when text[pos..] (1-based, `tlen` characters in all) begins with `s`.
bool at(const char* text, int tlen, int pos, const char* s) {
  const int n = static_cast<int>(std::strlen(s));
  if (n == 0 || pos + n - 1 > tlen) return false;
  return std::memcmp(text + pos - 1, s, static_cast<std::size_t>(n)) == 0;
}

// The symbols in the order the tokenizer tries them.
constexpr int kSymbolOrder[] = {6,  5,  4,  3,  2,  1,  39, 38, 37, 36, 35, 34, 33,
                                29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17};

// Row m is the message of gate 255 + m. Unset strings are null and end the printing in NLPERR,
// which also completes rows 1 and 20 with a limit.
const char* const kMessages[21][5] = {
    {},
    {"ERROR: MORE THAN "},
    {"ERROR: AN OPERATOR IS MISSING BETWEEN TWO CONSTANTS", "PARAMETERS, OR A FUNCTION REFERENCE."},
    {"ERROR: A FUNCTION DIRECTLY FOLLOWS A PARAMETER OR A", "CONSTANT WITH NO OPERATOR BETWEEN THEM."},
    {"ERROR: AN UNDEFINED PARAMETER WAS FOUND IN AN", "EXPRESSION."},
    {"ERROR: THE CONSTRAINT ABOVE IS INCOMPLETE."},
    {"ERROR: THE PARENTHESES ARE UNBALANCED."},
    {"ERROR: EXCEEDED AVAILABLE STORAGE IN PARSING CONSTRAINTS."},
    {"ERROR: THE FORM OF A NONLINEAR CONSTRAINT MUST BE",
     "EXPRESSION = 0; OR EXPRESSION > 0; BETWEEN = (OR >) AND", "SEMICOLON, THERE CAN ONLY BE ZERO."},
    {"ERROR: THE PARENTHESES ENCLOSING THE ARGUMENT TO A", "FUNCTION ARE NOT BALANCED."},
    {"ERROR: AN ARITHMETIC OPERATOR IS MISSING BETWEEN", "TWO FUNCTION REFERENCES."},
    {"ERROR: AN ARITHMETIC OPERATOR IS MISSING BETWEEN", "A FUNCTION REFERENCE AND A LEFT PARENTHESIS."},
    {"ERROR: A PARAMETER OR A CONSTANT WAS FOUND IMMEDI-",
     "ATELY AFTER A RIGHT PARENTHESIS.  AN OPERATOR WAS", "LIKELY OMITTED."},
    {"ERROR: A RIGHT PARENTHESIS WAS FOLLOWED BY A LEFT", "PARENTHESIS.  AN OPERATOR IS MISSING."},
    {"ERROR: AN IMPROPER CONSTRAINT WAS FOUND.  THE", "PROPER FORM IS EXPRESSION (OP) CONSTANT;, WHERE OP IS",
     "=, GE, OR >."},
    {"ERROR: A LEFT PARENTHESIS WAS FOUND IMMEDIATELY", "AFTER A PARAMETER, CONSTANT, OR FUNCTION REFERENCE.",
     "AN OPERATOR WAS LIKELY OMITTED."},
    {"ERROR: A TWO-OPERAND OPERATOR HAS NO OPERAND BEFORE IT.", "A LEADING MINUS MUST BE WRITTEN AS (-...)."},
    {"ERROR: AN OPERATOR IMMEDIATELY FOLLOWS A FUNCTION",
     "NAME.  FUNCTIONS MUST BE FOLLOWED BY THE ARGUMENT(S) IN",
     "PARENTHESES.  A PARAMETER NAME IDENTICAL TO A FUNCTION", "NAME MAY HAVE BEEN USED."},
    {"ERROR: A RIGHT PARENTHESIS IMMEDIATELY FOLLOWS AN", "OPERATOR.  A PARAMETER WAS LIKELY OMITTED."},
    {},
    {"ERROR: MORE THAN "},
};

// The message index m of an error code (gate 255 + m); 0 for none.
int message_index(int code) {
  switch (code) {
    case 7:
      return 1;
    case 8:
      return 16;
    case 9:
      return 2;
    case 10:
      return 3;
    case 11:
      return 4;
    case 13:
      return 5;
    case 17:
      return 6;
    case 18:
      return 7;
    case 19:
      return 8;
    case 28:
      return 9;
    case 29:
      return 10;
    case 31:
      return 11;
    case 36:
      return 12;
    case 38:
      return 13;
    case 39:
      return 14;
    case 40:
      return 15;
    case 43:
      return 17;
    case 46:
      return 18;
    case 49:
      return 20;
    default:
      return 0;
  }
}

// The state of one NLPARS call.
struct Parser {
  // Code grows up from word 1 and the stack down from the last word, so both fit as long as ncode
  // + depth stays within kNlCodeWords. Word 0 is unused, so the vector needs one element more than
  // that.
  Run& run;
  std::vector<std::int32_t>& code;
  int ncode = 0;  // code words
  int depth = 0;  // operator-stack entries (entry j at word 20001 - j)
  int error = 0;

  bool full() const { return ncode + depth >= kNlCodeWords; }
  // Needs depth > 0, since an empty stack would point past the last word.
  int top() const { return code[static_cast<std::size_t>(kNlCodeWords + 1 - depth)]; }
  void pop() { --depth; }
  // A failure is kept in error as well as returned, so a caller that ignores the result is still
  // stopped by the loop's test of error.
  bool append(int w) {
    if (full()) {
      error = 18;
      return false;
    }
    code[static_cast<std::size_t>(++ncode)] = w;
    return true;
  }
  bool push(int t) {
    if (full()) {
      error = 18;
      return false;
    }
    ++depth;
    code[static_cast<std::size_t>(kNlCodeWords + 1 - depth)] = t;
    return true;
  }
};

}  // namespace

// Reads one token at pos and moves pos past it. Status 0 means token is set, 11 that nothing was
// recognized, and 9 that the constants are used up. Names are tried first, so a parameter called
// LNX is read whole and not as the function LN.
void NLCARG(Run& run, const char* text, int tlen, int send, const DefinedNames& defined, int& nconst,
            int limit, int& token, int& pos, int& status) {
  const char* names = defined.names;
  const std::int32_t* places = defined.places;
  const int nnames = defined.nnames;
  status = 0;
  // Names: the longest entry equal to the text at the position.
  int best = 0;
  for (int k = 0; k < nnames; ++k) {
    const char* entry = names + 8 * k;
    int len = 8;
    while (len > 0 && entry[len - 1] == ' ') --len;
    // Entries are eight characters, padded with blanks. Asking for a longer match than the best so
    // far lets P12 win over P1 in either order, and keeps an all-blank entry from matching.
    if (len > best && pos + len - 1 <= tlen &&
        std::memcmp(text + pos - 1, entry, static_cast<std::size_t>(len)) == 0) {
      best = len;
      token = -places[k];
    }
  }
  if (best > 0) {
    pos += best;
    return;
  }
  // The order puts ** ahead of *, which would otherwise match its first half. Code 2 also comes
  // ahead of 33, which has the same text, so a minus is read as binary here and NLPARS decides
  // whether it is unary.
  for (const int code : kSymbolOrder) {
    if (at(text, tlen, pos, kTokens[code - 1].text)) {
      token = code;
      pos += static_cast<int>(std::strlen(kTokens[code - 1].text));
      return;
    }
  }
  // Numbers: digits and at most one point, within 21 characters and before
  // the statement's ";".
  const int last = std::min(pos + 20, send - 1);
  int p = pos;
  bool point = false, digits = false;
  while (p <= last) {
    const char c = text[p - 1];
    if (digit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++p;
  }
  // A lone point is no number.
  if (!digits) {
    status = 11;
    return;
  }
  // An exponent: E or D, an optional sign and up to four digits, when a
  // digit follows the letter or the sign.
  if (p < send && (text[p - 1] == 'E' || text[p - 1] == 'D')) {
    int q = p + 1;
    if (q < send && (text[q - 1] == '+' || text[q - 1] == '-')) ++q;
    if (q < send && digit(text[q - 1])) {
      int n = 0;
      while (q < send && n < 4 && digit(text[q - 1])) {
        ++q;
        ++n;
      }
      p = q;
    }
  }
  std::string number(text + pos - 1, static_cast<std::size_t>(p - pos));
  number += ';';
  int from = 1, term = 0;
  std::int32_t ival = 0;
  double rval = 0.0;
  GETVAL(run, from, static_cast<int>(number.size()), ival, rval, number.c_str(), term,
         ValueStops{';', ';', ';'}, 0);
  // Both parts start at zero, so one that GETVAL leaves alone adds nothing.
  const double value = static_cast<double>(ival) + rval;
  pos = p;
  std::vector<double>& con = run.DONLC2.NLCON;
  // Equal values share one entry. As entry 1 is 0.0, a zero written 0, 0.0 or 0E5 becomes
  // kZeroToken, which NLPARS relies on for the right-hand side.
  for (int k = 1; k <= nconst; ++k) {
    if (con[static_cast<std::size_t>(k)] == value) {
      token = -(10000 + k);
      return;
    }
  }
  ++nconst;
  if (nconst > limit) {
    status = 9;
    return;
  }
  con[static_cast<std::size_t>(nconst)] = value;
  token = -(10000 + nconst);
}

// The error is counted and NERR set before the tests that may drop the message, so a code without
// a text still registers.
void NLPERR(Run& run, int code, int& errors, const char* statement, int length) {
  ++errors;
  run.NERR = 1;
  const int m = message_index(code);
  if (code < 1 || code > 49 || m == 0) return;
  if (!SHOWMSG(run, 1, 255 + m)) return;
  if (errors == 1) {
    if (run.DONLC1.NLMODE == 1) {
      report_blank(run);
      report(run, " *** ERROR IN NONLINEAR CONSTRAINTS ---");
    } else if (run.DONLC1.NLMODE == 2) {
      report_blank(run);
      report(run, " *** ERROR IN FUNCTION SECTION ---");
    }
  }
  // Printed in pieces of 80 characters: a statement of 200 takes lines of 80, 80 and 40.
  for (int from = 0; from < length; from += 80) {
    const int n = std::min(80, length - from);
    report(run, std::string(10, ' ') + std::string(statement + from, static_cast<std::size_t>(n)));
  }
  const char* const* lines = kMessages[m];
  std::string first = lines[0];
  if (code == 7) first += edit_I(kNlConstants, 5) + " CONSTANTS WERE FOUND.";
  if (code == 49) first += edit_I(kNlStatements, 5) + " CONSTRAINTS WERE FOUND.";
  report(run, std::string(14, ' ') + first);
  for (int k = 1; k < 5 && lines[k] != nullptr; ++k) report(run, std::string(21, ' ') + lines[k]);
}

// Compiles the statements, stored end to end in text, and files their start words in NLBEG.
// P1+P2*P3=0; becomes P1 P2 P3 * + = ; where the zero is checked but not emitted. The first error
// ends the parsing. When by_statement is given, its table for the statement replaces names, places
// and nnames.
void NLPARS(Run& run, int count, const std::int32_t* lengths, const char* text, const char* names,
            const std::int32_t* places, int nnames, const DefinedNames* by_statement) {
  DONLC1Record& d1 = run.DONLC1;
  std::vector<std::int32_t>& beg = run.DONLC2.NLBEG;
  Parser ps{run, run.DONLC2.NLCODE};
  int errors = 0;
  run.DONLC2.NLCON[1] = 0.0;
  int nconst = 1;
  int tlen = 0;
  for (int k = 0; k < count; ++k) tlen += lengths[k];

  int statement = 0;  // the statement being read (1-based)
  int sbeg = 1, send = 0;
  if (count > kNlStatements) {
    NLPERR(run, 49, errors, text, lengths[0]);
    return;
  }
  d1.NLNH = 0;
  d1.NLNG = 0;
  // True while the expression before the relation is read; after the relation, a zero and the ';'
  // are what is accepted.
  bool left = true;
  bool equality = false;
  int parens = 0;
  // Follows function references: Named from the name until its argument's parentheses balance,
  // Closed just after that. fcount is the nesting inside the argument: in SQRT(LN(P1)) it goes 1,
  // 2, 1, 0.
  enum class Fn { None, Named, Closed } fn = Fn::None;
  int fcount = 0;
  int current = kEnd, previous = kEnd;
  int pos = 1;
  int start_word = 1;

  // Ends the statement with its terminator and files its start word.
  auto file_statement = [&]() -> bool {
    if (!ps.append(kEnd)) return false;
    // Equalities fill NLBEG from the front and inequalities from the back, because the number of
    // equalities is not known yet: with count = 3 the first inequality goes to entry 3 and the
    // next to 2. A statement without a relation, allowed in mode 2, is filed with the
    // inequalities.
    if (equality) {
      ++d1.NLNH;
      beg[static_cast<std::size_t>(d1.NLNH)] = start_word;
      if (d1.NLMODE == 2) d1.NLNH = 0;
    } else {
      beg[static_cast<std::size_t>(count - d1.NLNG)] = start_word;
      ++d1.NLNG;
    }
    return true;
  };
  // Works the stack for operator token t; true when the next token is to be
  // read, false on an error or when t = ";" finished the statement (then
  // `finished` is set).
  bool finished = false;
  // Pushes t onto a non-empty stack (and "(" onto any stack).
  auto push_checked = [&](int t) -> bool {
    if (ps.full()) {
      ps.error = 18;
      return false;
    }
    // pos is already past the operator, so just the ';' is left and the operator has no operand.
    if (pos == send) {
      ps.error = 13;
      return false;
    }
    return ps.push(t);
  };
  auto work_stack = [&](int t) -> bool {
    if (function_name(previous)) {
      ps.error = 43;
      return false;
    }
    if (two_operand(t) && previous > 0 && previous != kClose) {
      ps.error = 8;
      return false;
    }
    // Operators that bind at least as tightly as t are emitted first, which groups equal ones from
    // the left. A '(' ranks below the other operators and so holds them back until a ')' comes,
    // which empties the stack down to it and drops both.
    while (ps.depth > 0) {
      const int s = ps.top();
      if (precedence(s) < precedence(t)) return push_checked(t);
      ps.pop();
      if (s == kOpen && t == kClose) return true;
      if (!ps.append(s)) return false;
    }
    if (t == kEnd) {
      finished = true;
      return file_statement();
    }
    if (t == kClose) {
      ps.error = 17;
      return false;
    }
    return ps.push(t);
  };

  for (statement = 1; statement <= count && ps.error == 0; ++statement) {
    // ncode runs on across statements, so their code lies end to end in NLCODE.
    start_word = ps.ncode + 1;
    sbeg = send + 1;
    pos = sbeg;
    send += lengths[statement - 1];
    equality = false;
    bool had_relation = false;
    finished = false;
    while (!finished && ps.error == 0) {
      previous = current;
      int status = 0;
      if (pos > send) {
        // A statement the store ended without ";" reads as ended.
        current = kEnd;
      } else {
        NLCARG(run, text, tlen, send,
               by_statement != nullptr ? by_statement[statement - 1] : DefinedNames{names, places, nnames},
               nconst, kNlConstants, current, pos, status);
      }
      if (status == 9) {
        ps.error = 7;
        break;
      }
      if (status == 11) {
        ps.error = 11;
        break;
      }
      const int t = current;
      // An operand goes straight to the code, provided an operator separates it from what came
      // before. A zero constant is refused on this side of the relation.
      if (left && operand(t)) {
        if (previous == kClose) {
          ps.error = 36;
        } else if (operand(previous)) {
          ps.error = 9;
        } else if (t == kZeroToken) {
          ps.error = 19;
        } else {
          ps.append(t);
        }
        continue;
      }
      if (!left && t != kEnd) {
        if (t != kZeroToken) ps.error = 19;
        continue;
      }
      // The statement must be complete here. The parentheses have to be tested before work_stack,
      // because a '(' left on the stack ranks below ';', which would then be pushed like an
      // operator instead of ending the statement.
      if (t == kEnd) {
        if (!had_relation && d1.NLMODE != 2) {
          ps.error = 39;
          break;
        }
        left = true;
        if (parens != 0) {
          ps.error = 17;
          break;
        }
        if (relation(previous)) {
          ps.error = 13;
          break;
        }
        if (fn == Fn::Named && fcount != 0) {
          ps.error = 28;
          break;
        }
        if (two_operand(previous) || previous == kUnaryMinus || previous == kEnd) {
          ps.error = 13;
          break;
        }
        if (fn == Fn::Closed) fn = Fn::None;
        work_stack(kEnd);
        continue;
      }
      // Any other operator token.
      if (t == kClose && previous > 0 && previous != kClose) {
        ps.error = 46;
        break;
      }
      if (t == kOpen) ++parens;
      if (t == kClose) --parens;
      if (t == kOpen && operand(previous)) {
        ps.error = 40;
        break;
      }
      if (relation(t)) {
        if (two_operand(previous) || previous == kUnaryMinus || previous == kEnd) {
          ps.error = 13;
          break;
        }
        left = false;
        had_relation = true;
        equality = t == kEqual;
      }
      // What follows a function's argument must be an operator or ')': SQRT(P1)LN(P2) gives error
      // 29 and SQRT(P1)(P2) error 31.
      if (fn == Fn::Closed) {
        if (function_name(t)) {
          ps.error = 29;
          break;
        }
        if (t == kOpen) {
          ps.error = 31;
          break;
        }
        fn = Fn::None;
      } else if (fn == Fn::Named) {
        if (t == kOpen) ++fcount;
        if (t == kClose) --fcount;
        if (fcount == 0) {
          if (function_name(t)) {
            ps.error = 29;
            break;
          }
          fn = Fn::Closed;
        }
      }
      if (t == kOpen && previous == kClose) {
        ps.error = 38;
        break;
      }
      if (function_name(t)) {
        if (operand(previous)) {
          ps.error = 10;
          break;
        }
        fn = Fn::Named;
      }
      // A '(' emits nothing, since the operators waiting on the stack still need its value as
      // their operand.
      if (t == kOpen) {
        push_checked(t);
        continue;
      }
      int u = t;
      // The start of a statement is not among these cases, so a leading -P1 fails in work_stack
      // with error 8 and has to be written (-P1).
      if (t == kMinus &&
          (previous == kOpen || relation(previous) || previous == kMod || function_name(previous)))
        u = kUnaryMinus;
      // Stored back so that the next token sees the unary minus as its predecessor.
      current = u;
      if (u == kUnaryMinus) {
        // A prefix operator: nothing waiting on the stack is emitted.
        if (function_name(previous)) {
          ps.error = 43;
          break;
        }
        // Precedence 6 makes (-P1+P2) mean (-P1)+P2, but (-P1**P2) mean -(P1**P2).
        if (ps.depth > 0)
          push_checked(u);
        else
          ps.push(u);
        continue;
      }
      work_stack(u);
    }
    if (ps.error != 0) break;
  }
  // A function reference still open after the last statement counts as incomplete.
  if (ps.error == 0 && (fn != Fn::None || fcount != 0)) ps.error = 13;
  // The inequalities were filed from the end: put them in source order.
  for (int d = 1; d <= d1.NLNG / 2; ++d)
    std::swap(beg[static_cast<std::size_t>(d1.NLNH + d)], beg[static_cast<std::size_t>(count + 1 - d)]);
  // The break above leaves sbeg and send at the failed statement, so that is the one printed.
  if (ps.error != 0) NLPERR(run, ps.error, errors, text + sbeg - 1, send - sbeg + 1);
}

// Writes the code of a fixed ratio S / (S + P2 + ... + P(p+1)) with S = P1 * (1 + P(p+2) + ... +
// P(2p)) ** 2, where Pn is the operand at place n. It overwrites NLCODE from word 1 and takes 6p +
// 8 words, which must fit. For p = 2 the 20 words are P1 1 P4 + 2 ** * twice, then P2 + P3 + / and
// the terminator.
void NLGENR(Run& run, int p) {
  std::vector<std::int32_t>& code = run.DONLC2.NLCODE;
  run.DONLC2.NLBEG[1] = 1;
  // The tokens -10002 and -10003 below stand for the second and third of these constants, 1.0 and
  // 2.0.
  run.DONLC2.NLCON[1] = 0.0;
  run.DONLC2.NLCON[2] = 1.0;
  run.DONLC2.NLCON[3] = 2.0;
  std::size_t w = 0;
  // S stands in both the numerator and the denominator, so its code is written twice.
  for (int twice = 0; twice < 2; ++twice) {
    code[++w] = -1;
    code[++w] = -10002;
    for (int j = 2; j <= p; ++j) {
      code[++w] = -(p + j);
      code[++w] = kPlus;
    }
    code[++w] = -10003;
    code[++w] = 5;
    code[++w] = 3;
  }
  for (int j = 1; j <= p; ++j) {
    code[++w] = -(1 + j);
    code[++w] = kPlus;
  }
  code[++w] = 4;
  code[++w] = kEnd;
}

}  // namespace zav
