// Small helpers shared by the phase-1 section parsers (inside the reader
// only): gated messages, statement echoes, range reading and the
// parameter offsets of earlier groups.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/base.h"
#include "common/run.h"
#include "reader/reader.h"

namespace zav::phase1 {

inline const std::string k14(14, ' ');
inline const std::string k15(15, ' ');
inline const std::string k17(17, ' ');

// Through the gate: an empty line, then the lines. True when written.
inline bool gated(Run& run, int kind, int number, std::initializer_list<std::string> lines) {
  if (!SHOWMSG(run, kind, number)) return false;
  report_blank(run);
  for (const std::string& l : lines) report(run, l);
  return true;
}

// An ERROR through the gate that raises NERR by one whether or not shown.
inline void counted_error(Run& run, int number, std::initializer_list<std::string> lines) {
  run.NERR += 1;
  gated(run, 1, number, lines);
}

// The statement in lines of 80 characters, each after `indent` blanks.
inline void echo_statement(Run& run, int indent, const char* text, int length) {
  for (int i = 0; i < length; i += 80) {
    const int n = std::min(80, length - i);
    report(run, std::string(static_cast<std::size_t>(indent), ' ') +
                    std::string(text + i, static_cast<std::size_t>(n)));
  }
}

// Position (1-based) of the first `c` in text(from..to), 0 when none.
inline int find_char(const char* text, int from, int to, char c) {
  for (int p = std::max(from, 1); p <= to; ++p)
    if (text[p - 1] == c) return p;
  return 0;
}

// GETTOO that also reads a range when an earlier error of the job has
// already raised NERR (the token layer reads ranges only while NERR is 0).
// The job's error count keeps whatever either side raised.
inline void read_range(Run& run, const LabelTableView& table, const char* text, int end, int set, int& pos,
                       int& kind, int& num1, int& num2, int& term) {
  const std::int32_t saved = run.NERR;
  run.NERR = 0;
  GETTOO(run, table, text, end, set, pos, kind, num1, num2, term);
  if (saved > 0) run.NERR = std::max(saved, run.NERR);
}

// The character at `pos` of text(1..end); '\0' outside it.
inline char at(const char* text, int pos, int end) { return pos >= 1 && pos <= end ? text[pos - 1] : '\0'; }

// A parameter's group: "(g" before it (a digit after the "(") gives group g
// and moves `pos` past the number; without it `g` keeps its value. False,
// with GLBERR 7, for a group outside 1..ngroups.
inline bool parameter_group(Run& run, const char* text, int& pos, int end, int ngroups, int& g) {
  if (at(text, pos, end) != '(' || at(text, pos + 1, end) < '0' || at(text, pos + 1, end) > '9') return true;
  std::int32_t iv = 0;
  double rv = 0.0;
  int term = 0;
  int p = pos + 1;
  GETVAL(run, p, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 12);
  if (iv < 1 || iv > std::max(1, ngroups)) {
    GLBERR(run, 7, 0, text + pos - 1, end - pos + 1);  // no such group
    return false;
  }
  g = iv;
  pos = p;
  return true;
}

// A probability (PVAL=), kept in `target` only when reading it raised no
// new error.
inline void probability_value(Run& run, const char* text, int& pos, int end, float& target) {
  std::int32_t iv = 0;
  double rv = 0.0;
  int term = 0;
  if (guarded_value(run, pos, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 3))
    target = static_cast<float>(rv);
}

// Free parameters of the groups before group g.
inline int free_before(const Run& run, int g) {
  int sum = 0;
  for (int k = 1; k < g; ++k) sum += run.count(k, GC_NFREE);
  return sum;
}

inline std::string trimmed(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// The number (from 1) of `key` in a section's keyword list, 0 when it is
// not there; the first match wins.
template <std::size_t N>
inline int keyword_number(const std::string& key, const char* const (&keys)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (key == keys[i]) return static_cast<int>(i) + 1;
  return 0;
}

// The two characters at `pos` (blanks beyond `end`).
inline std::string two_at(const char* text, int pos, int end) {
  std::string k(2, ' ');
  if (pos <= end) k[0] = text[pos - 1];
  if (pos + 1 <= end) k[1] = text[pos];
  return k;
}

}  // namespace zav::phase1
