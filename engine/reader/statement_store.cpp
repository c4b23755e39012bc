// STOGEN and STOCON: store the statements of one section in the statement
// store and its directory while the section's records are read.
//
// A statement is the text up to and including its ";", as READIN made it;
// one that runs over several records is stored as one piece. The section's
// count word receives the number of statements, and one length word per
// statement follows it. A statement's length word is written only when its
// ";" has been read.
#include <cstring>
#include <string>

#include "base/base.h"
#include "reader/reader.h"
#include "reader/section_table.h"

namespace zav {

namespace {

// The running state of one section being stored.
struct SectionSink {
  Run& run;
  std::int32_t* count;
  std::int32_t* lengths;
  char* text;
  int dirroom;
  int& textroom;
  int error_number;  // directory full: 327 (STOGEN) or 325 (STOCON)
  int stored = 0;    // characters stored in this section
  int last_end = 0;  // end of the last complete statement
  bool failed = false;

  // Appends n characters, with `typed` as their typed form (the
  // characters themselves when there is none); false (textroom -1) when
  // they do not fit.
  bool put(const char* s, int n, const char* typed = nullptr) {
    if (stored + n > textroom) {
      textroom = -1;
      failed = true;
      return false;
    }
    std::memcpy(text + stored, s, static_cast<std::size_t>(n));
    run.CMDTXT.keep_typed(text + stored, typed != nullptr ? typed : s, static_cast<std::size_t>(n));
    stored += n;
    return true;
  }
  // Ends a statement: one more count, its length word. The count word and
  // the length words must all fit in the entry words left.
  bool end_statement() {
    ++*count;
    if (*count + 1 > dirroom) {
      if (SHOWMSG(run, 1, error_number)) {
        report_blank(run);
        report(run, " *** ERROR *** NOT ENOUGH MEMORY TO STORE ZAV INSTRUCTIONS.");
      }
      run.NERR += 1;
      failed = true;
      return false;
    }
    lengths[*count - 1] = stored - last_end;
    last_end = stored;
    return true;
  }
};

void error_326(Run& run) {
  if (SHOWMSG(run, 1, 326)) {
    report_blank(run);
    report(run, " *** ERROR *** = OR ; IS MISSING IN PREVIOUS SECTION");
  }
  run.NERR += 1;
}

// The /SPECIFICATIONS keywords that VERGRP looks at, from the first
// characters of a statement.
int vergrp_code(const char* s, int n, bool& method_seen) {
  if (n < 2) return 0;
  if (s[0] == 'G' && s[1] == 'R') return 1;
  if (s[0] == 'M' && s[1] == 'I') return 2;
  if (s[0] == 'M' && s[1] == 'E') {
    method_seen = true;
    return 22;
  }
  if (s[0] == 'A' && s[1] == 'N') return 3;
  if (!method_seen && n >= 3 && s[0] == 'C' && s[1] == 'A' && s[2] == 'T') return 4;
  if (s[0] == 'M' && s[1] == 'U') return 5;
  return 0;
}

}  // namespace

void STOGEN(Run& run, int& nchar, int& ndir, std::int32_t* count, std::int32_t* lengths, char* text,
            int dirroom, int& textroom) {
  *count = 0;
  SectionSink sink{run, count, lengths, text, dirroom, textroom, 327};
  bool equal_seen = false, complete = true, method_seen = false;
  const int section = run.ISEC;
  for (;;) {
    READIN(run);
    if (run.ISEC != section || run.AtEndOfFile) {
      nchar += sink.stored;
      ndir += *count + 1;
      if (equal_seen || !complete) error_326(run);
      return;
    }
    const int n = run.LSTMT;
    const std::string& stmt = run.LINBUF.STMT;
    const std::string& typed = run.LINBUF.TypedSTMT;
    int start = 1;
    while (start <= n) {
      int p = start;
      bool ended = false;
      for (; p <= n; ++p) {
        char c = stmt[p - 1];
        if (c == ';') {
          ended = true;
          break;
        }
        if (c == '=') {
          if (equal_seen) error_326(run);
          equal_seen = true;
        }
      }
      if (ended) {
        equal_seen = false;
      } else {
        p = n;
      }
      const bool begins_statement = complete;
      complete = ended;
      if (!sink.put(stmt.data() + start - 1, p - start + 1, typed.data() + start - 1)) return;
      // Only the first piece of a statement carries its keyword.
      if (section == SEC_SPECIFICATION && begins_statement) {
        int code = vergrp_code(stmt.data() + start - 1, p - start + 1, method_seen);
        if (code != 0) VERGRP(run, start, p, code);
      }
      if (ended && !sink.end_statement()) return;
      start = p + 1;
    }
  }
}

namespace {

// The element E of an equality chain, negated for the statement L-E=0:
// every sign outside parentheses is reversed (a sign of an exponent, after
// E or D that follows a digit or a point, is kept), and an element that
// does not begin with a sign gets "-".
std::string negated_element(const std::string& e) {
  std::string out;
  if (e.empty() || (e[0] != '+' && e[0] != '-')) out += '-';
  int depth = 0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    char c = e[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if ((c == '+' || c == '-') && depth == 0) {
      bool exponent = i >= 2 && (e[i - 1] == 'E' || e[i - 1] == 'D') &&
                      ((e[i - 2] >= '0' && e[i - 2] <= '9') || e[i - 2] == '.');
      if (!exponent) c = c == '+' ? '-' : '+';
    }
    out += c;
  }
  return out;
}

// Position (from 1) of the first ")" of s(1..n), 0 when none.
int first_close(const std::string& s, int n) {
  for (int p = 1; p <= n; ++p)
    if (s[p - 1] == ')') return p;
  return 0;
}

}  // namespace

// STOCON: as STOGEN, for CONSTRAINTS and TCONSTRAINTS, with the equality
// chain: a record whose first ")" is followed by "=(" starts a chain
// L=E1=E2=...; each element becomes a statement of its own, L-E=0;, so
// that (V1,F1)=(V2,F1)=(V3,F1); gives (V1,F1)-(V2,F1)=0; and
// (V1,F1)-(V3,F1)=0;. A chain may go on over records; an element broken
// at the end of a record is joined with the start of the next one.
void STOCON(Run& run, int& nchar, int& ndir, std::int32_t* count, std::int32_t* lengths, char* text,
            int dirroom, int& textroom) {
  *count = 0;
  SectionSink sink{run, count, lengths, text, dirroom, textroom, 325};
  const int section = run.ISEC;
  bool chain = false;
  std::string left, pending;

  auto emit = [&](const std::string& element) -> bool {
    if (element.empty()) return true;
    std::string s = left + negated_element(element) + "=0;";
    if (!sink.put(s.data(), static_cast<int>(s.size()))) return false;
    return sink.end_statement();
  };
  // Ordinary statements from position `pos` of the record.
  auto ordinary = [&](const std::string& stmt, int n, int pos) -> bool {
    int start = pos;
    while (start <= n) {
      int p = start;
      while (p <= n && stmt[p - 1] != ';') ++p;
      bool ended = p <= n;
      if (!ended) p = n;
      if (!sink.put(stmt.data() + start - 1, p - start + 1)) return false;
      if (ended && !sink.end_statement()) return false;
      start = p + 1;
    }
    return true;
  };
  // Chain elements from position `pos`; the chain ends at ";".
  auto elements = [&](const std::string& stmt, int n, int pos) -> bool {
    for (;;) {
      int q = pos;
      while (q <= n && stmt[q - 1] != '=' && stmt[q - 1] != ';') ++q;
      std::string e =
          pending + stmt.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(q - pos));
      pending.clear();
      if (q > n) {
        // End of the record inside the chain.
        if (!e.empty() && e.back() != ')') {
          pending = e;
          return true;
        }
        return emit(e);
      }
      if (!emit(e)) return false;
      if (stmt[q - 1] == ';') {
        chain = false;
        return ordinary(stmt, n, q + 1);
      }
      pos = q + 1;
    }
  };

  for (;;) {
    READIN(run);
    if (run.ISEC != section || run.AtEndOfFile) {
      if (chain && !pending.empty()) {
        std::string e = pending;
        pending.clear();
        if (!emit(e)) return;
      }
      nchar += sink.stored;
      ndir += *count + 1;
      return;
    }
    const int n = run.LSTMT;
    if (n == 0) continue;
    const std::string stmt = run.LINBUF.STMT;
    bool ok = true;
    const int rp = first_close(stmt, n);
    const bool starts_chain = rp > 0 && rp + 2 <= n && stmt[rp] == '=' && stmt[rp + 1] == '(';
    if (chain && !pending.empty()) {
      ok = elements(stmt, n, 1);
    } else if (chain && stmt[0] == '=') {
      ok = elements(stmt, n, 2);
    } else if (starts_chain) {
      chain = true;
      left = stmt.substr(0, static_cast<std::size_t>(rp));
      ok = elements(stmt, n, rp + 2);
    } else if (chain && rp > 0 && rp + 1 <= n && stmt[rp] == '=') {
      chain = false;
      ok = ordinary(stmt, n, 1);
    } else if (chain) {
      ok = elements(stmt, n, 1);
    } else {
      ok = ordinary(stmt, n, 1);
    }
    if (!ok) return;
  }
}

}  // namespace zav
