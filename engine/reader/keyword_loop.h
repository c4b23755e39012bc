// The keyword loops of the sections written as `KEY = value` statements
// (inside the reader only). A keyword is known by its first two letters;
// the two faults every such section reports, a keyword without its "="
// (code 1) and a keyword not in the section's list (code 2), go to the
// section's error routine in the section table. The value readers leave
// `pos` on the character that ends the value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "common/run.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "reader/section_table.h"

namespace zav {

enum : int { kKeywordWithoutEquals = 1, kKeywordUnknown = 2 };

// The first two letters of the value at `pos` of the record read (GETKEY);
// `pos` moves to the "," or ";" that ends it.
inline std::string value_key(Run& run, int& pos) {
  char key[2] = {' ', ' '};
  int status = 0;
  GETKEY(run, key, pos, 0, status);
  return std::string(key, 2);
}

// One keyword found: its number in the section's list (from 1), the
// statement or record it stands in (text(1..end)), the column of its first
// letter, and `pos`, where its value begins.
struct KeywordAt {
  int rule = 0;
  const char* text = nullptr;
  int end = 0;
  int start = 1;
  int pos = 0;
  char third() const { return start + 2 <= end ? text[start + 1] : ' '; }
};

// The number (from 1) of the two letters text(start..start+1) in `keys`,
// 0 when they are not there; the first match wins.
template <std::size_t N>
int keyword_rule(const char* text, int start, int end, const char* const (&keys)[N]) {
  if (start + 1 > end) return 0;
  for (std::size_t i = 0; i < N; ++i)
    if (text[start - 1] == keys[i][0] && text[start] == keys[i][1]) return static_cast<int>(i) + 1;
  return 0;
}

// How a stored section's statements are checked: `keyword_first` looks the
// keyword up before the "=" is searched; `stop_at_unknown` ends the section
// at an unknown keyword.
struct StatementKeywordRules {
  bool keyword_first = false;
  bool stop_at_unknown = false;
};

// The keyword loop of a stored section (one keyword per statement, its
// "=" searched from the third column): calls apply(KeywordAt&) for each
// known keyword. `errors` counts the section's errors. False when an
// unknown keyword ended the section.
template <std::size_t N, class Apply>
bool statement_keywords(Run& run, int section, const SectionStatements& s, const char* const (&keys)[N],
                        StatementKeywordRules rules, int& errors, Apply apply) {
  const SectionError error = section_entry(section).error;
  const char* text = s.text;
  for (int st = 0; st < s.count; text += s.lengths[st], ++st) {
    const int end = s.lengths[st];
    KeywordAt k;
    k.text = text;
    k.end = end;
    int eq = 0;
    if (!rules.keyword_first) {
      for (int p = 3; p <= end && eq == 0; ++p)
        if (text[p - 1] == '=') eq = p;
      if (eq == 0) {
        error(run, kKeywordWithoutEquals, errors, text, end);
        continue;
      }
    }
    k.rule = keyword_rule(text, 1, end, keys);
    if (k.rule == 0) {
      error(run, kKeywordUnknown, errors, text, end);
      if (rules.stop_at_unknown) return false;
      continue;
    }
    if (rules.keyword_first) {
      for (int p = 3; p <= end && eq == 0; ++p)
        if (text[p - 1] == '=') eq = p;
      if (eq == 0) {
        error(run, kKeywordWithoutEquals, errors, text, end);
        continue;
      }
    }
    k.pos = eq + 1;
    apply(k);
  }
  return true;
}

// The keyword loop of a section parsed record by record as soon as its
// header is read (/PRINT, /TECHNICAL, /REGRESSION): reads the records up
// to the next header and calls apply(KeywordAt&) for each known keyword
// of a record. A keyword ends at the first "=" or ";" from its third
// letter; a record's rest without either is passed over. Only the keyword
// `bare` (0: none) may end with ";": it takes no value. The next keyword
// begins after the value's end.
template <std::size_t N, class Apply>
void record_keywords(Run& run, const char* const (&keys)[N], int bare, Apply apply) {
  const int section = run.ISEC;
  const SectionError error = section_entry(section).error;
  int count = 0;
  for (;;) {
    READIN(run);
    if (run.ISEC != section || run.AtEndOfFile) return;
    const std::string& s = run.LINBUF.STMT;
    const int n = run.LSTMT;
    int cur = 0;  // the keyword starts at cur + 1
    while (n - cur >= 3) {
      int q = cur + 3;
      while (q <= n && s[q - 1] != '=' && s[q - 1] != ';') ++q;
      if (q > n) break;
      const int rule = keyword_rule(s.data(), cur + 1, n, keys);
      if (s[q - 1] == ';' && (bare == 0 || rule != bare)) {
        error(run, kKeywordWithoutEquals, count, s.data(), n);
        cur = q;
        continue;
      }
      if (rule == 0) {
        error(run, kKeywordUnknown, count, s.data(), n);
        cur = q;
        continue;
      }
      KeywordAt k;
      k.rule = rule;
      k.text = s.data();
      k.end = n;
      k.start = cur + 1;
      k.pos = q + 1;
      apply(k);
      cur = rule == bare ? q : std::max(k.pos, q + 1);
    }
  }
}

}  // namespace zav
