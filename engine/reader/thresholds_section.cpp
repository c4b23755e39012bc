// THRSYN and TEICON: /THRESHOLDS (start values, fixed and free thresholds
// of the categorical variables) and /TCONSTRAINTS (linear equality
// constraints among thresholds, one row of the categorical model's
// parameters per constraint).
#include <string>
#include <vector>

#include "categorical/categorical.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"

namespace zav {

using namespace phase1;

namespace {

// Place (from 1) of V`v` in the categorical list, 0 when it is not there.
int categorical_place(const Run& run, int v) {
  const BWVarsRecord& b = run.BWVARS;
  const int k = b.CategoricalList[kMaxListVariables];
  for (int i = 0; i < k && i < kMaxListVariables; ++i)
    if (b.CategoricalList[i] == v) return i + 1;
  return 0;
}

int categorical_count(const Run& run) { return run.BWVARS.CategoricalList[kMaxListVariables]; }

}  // namespace

// THRSYN: both tables cleared, then each statement T v [- T w] [, k] =
// value [*]; sets rows of the value and code tables. The first error of a
// statement is reported through THRERR and ends that statement.
void THRSYN(Run& run, const SectionStatements& s, double* values, std::int32_t* codes, int cmax,
            const std::int32_t* categories, bool present) {
  const int K = categorical_count(run);
  for (int i = 0; i < K * cmax; ++i) {
    values[i] = 0.0;
    codes[i] = 0;
  }
  if (!present) return;
  int errors = 0;
  const char* text = s.text;
  for (int st = 0; st < s.count; ++st) {
    const int end = s.lengths[st];
    auto fail = [&](int code) { THRERR(run, code, errors, text, end); };
    std::int32_t iv = 0;
    double rv = 0.0;
    int term = 0;
    int pos = 1;
    if (at(text, pos, end) != 'T') {
      fail(1);
      text += end;
      continue;
    }
    ++pos;
    GETVAL(run, pos, end, iv, rv, text, term, ValueStops{'-', ',', '='}, 1010);
    const char stop1 = at(text, pos, end);
    if (iv < 1 || (stop1 != '=' && stop1 != ',' && stop1 != '-')) {
      fail(2);
      text += end;
      continue;
    }
    const int first = iv;
    int last = iv;
    if (stop1 == '-') {
      ++pos;
      if (at(text, pos, end) != 'T') {
        fail(1);
        text += end;
        continue;
      }
      ++pos;
      GETVAL(run, pos, end, iv, rv, text, term, ValueStops{'-', ',', '='}, 1010);
      const char stop2 = at(text, pos, end);
      if (iv < 1 || (stop2 != '=' && stop2 != ',')) {
        fail(2);
        text += end;
        continue;
      }
      last = iv;
    }
    int row_first = 2, row_last = cmax + 1, k = 0;
    if (at(text, pos, end) == ',') {
      ++pos;
      GETVAL(run, pos, end, iv, rv, text, term, ValueStops{'=', '=', '='}, 1010);
      if (iv < 1 || at(text, pos, end) != '=') {
        fail(4);
        text += end;
        continue;
      }
      k = iv;
      row_first = row_last = k + 1;
    }
    ++pos;  // past "="
    GETVAL(run, pos, end, iv, rv, text, term, ValueStops{'*', ';', ';'}, 1000);
    int code = 0;
    if (at(text, pos, end) == '*')
      code = 1;
    else if (at(text, pos, end) == ';')
      code = -1;
    if (code == 0) {
      fail(5);
      text += end;
      continue;
    }
    const double value = iv + rv;
    // Every variable of the range must be categorical before any is set.
    bool ok = true;
    for (int v = first; v <= last && ok; ++v) {
      const int x = categorical_place(run, v);
      if (x == 0) {
        fail(3);
        ok = false;
      } else if (k > 0 && first == last && k >= categories[x - 1]) {
        fail(6);
        ok = false;
      }
    }
    if (ok) {
      for (int v = first; v <= last; ++v) {
        const int x = categorical_place(run, v);
        const int c = categories[x - 1];
        for (int r = std::min(c, row_first); r <= std::min(c, row_last); ++r) {
          if (r < 2 || r > cmax) continue;
          const int at_index = (r - 1) * K + x - 1;
          values[at_index] = value;
          codes[at_index] = code;
        }
      }
    }
    text += end;
  }
}

namespace {

// One TEICON error: NERR := 1, the message, the caret line under the
// character where reading stopped.
void teicon_error(Run& run, int number, const char* text, int length, int pos) {
  run.NERR = 1;
  std::vector<std::string> lines;
  switch (number) {
    case 202:
      lines = {std::string(" *** ERROR *** THE FOLLOWING CONSTRAINT CONTAINS A") +
               " THRESHOLD THAT IS NOT FREE:"};
      break;
    case 203:
      lines = {std::string(" *** ERROR *** COEFFICIENT OF A THRESHOLD IN AN") +
               " EQUALITY CONSTRAINT IS ZERO."};
      break;
    case 204:
      lines = {std::string(" *** ERROR *** END OF CONSTRAINT FOUND.  PARENTHESES") + " MAY BE MISSING."};
      break;
    case 205:
      lines = {std::string(" *** ERROR *** A THRESHOLD APPEARS MORE THAN ONCE IN") +
               " THE FOLLOWING CONSTRAINT:"};
      break;
    case 206:
      lines = {std::string(" *** ERROR *** A THRESHOLD MUST BE T, FOLLOWED BY THE") +
               " VARIABLE NUMBER, E.G. T9."};
      break;
    case 207:
      lines = {" *** ERROR *** VARIABLE IS NOT CATEGORICAL."};
      break;
    case 208:
      lines = {
          std::string(" *** ERROR *** IN A CONSTRAINT, SINGLE THRESHOLDS") + " (E.G. T5,2) CANNOT BE MIXED",
          k15 + "WITH NOTATION INDICATING" + " ALL THRESHOLDS OF A VARIABLE (E.G. T7)."};
      break;
    case 209:
      lines = {" *** ERROR *** NUMBER MUST FOLLOW COMMA."};
      break;
    default:
      lines = {std::string(" *** ERROR *** THRESHOLD NUMBER MUST BE SMALLER THAN") +
               " THE NUMBER OF CATEGORIES."};
      break;
  }
  if (!SHOWMSG(run, 1, number)) return;
  report_blank(run);
  for (const std::string& l : lines) report(run, l);
  report(run, k15 + "THE ERROR WAS FOUND AT OR NEAR THE " + "^" + "-SIGN.");
  echo_statement(run, 1, text, length);
  const int before = std::max(0, std::min(pos, length + 1) - 1);
  report(run, " " + std::string(static_cast<std::size_t>(before), ' ') + "^");
}

}  // namespace

// TEICON: terms [c](Tv[,k]) ... = constant; per statement one row of P
// coefficients located with INDGCM (base K(K-1)/2 + p_other * K, where
// p_other = p - base - thresholds is the number of other model V's), and
// for all-thresholds terms (Tv) one further row per further threshold,
// each shifted by one parameter.
void TEICON(Run& run, float* rows, float* rhs, const SectionStatements& s, const std::int32_t* codes,
            int cmax, const std::int32_t* categories, int& nrows, int p, int& room) {
  const int K = categorical_count(run);
  int thresholds = 0;
  for (int x = 0; x < K; ++x) thresholds += categories[x] - 1;
  const int base = p - thresholds;  // K(K-1)/2 correlations, then p_other * K
  auto new_row = [&]() -> bool {
    ++nrows;
    if (static_cast<long long>(nrows) * p > room) {
      room = -1;
      return false;
    }
    for (int j = 0; j < p; ++j) rows[static_cast<std::size_t>(nrows - 1) * p + j] = 0.0f;
    rhs[nrows - 1] = 0.0f;
    return true;
  };
  const char* text = s.text;
  for (int st = 0; st < s.count; ++st, text += s.lengths[st - 1]) {
    const int end = s.lengths[st];
    if (!new_row()) return;
    float* row = rows + static_cast<std::size_t>(nrows - 1) * p;
    int n = cmax;  // no all-thresholds term yet
    int pos = 1;
    bool failed = false;
    auto fail = [&](int number) {
      teicon_error(run, number, text, end, pos);
      failed = true;
    };
    for (;;) {
      std::int32_t iv = 0;
      double rv = 0.0;
      int term = 0;
      GETVAL(run, pos, end, iv, rv, text, term, ValueStops{'(', '(', ';'}, 1100);
      const double coefficient = iv + rv;
      if (at(text, pos, end) != '(') {
        fail(204);
        break;
      }
      if (coefficient == 0.0) {
        fail(203);
        break;
      }
      ++pos;  // past "("
      if (at(text, pos, end) != 'T') {
        fail(206);
        break;
      }
      ++pos;
      GETVAL(run, pos, end, iv, rv, text, term, ValueStops{')', ',', ';'}, 1010);
      const char after = at(text, pos, end);
      if (iv < 1 || (after != ')' && after != ',')) {
        fail(206);
        break;
      }
      const int x = categorical_place(run, iv);
      if (x == 0) {
        fail(207);
        break;
      }
      const int c = categories[x - 1];
      int k = 1;
      if (after == ',') {
        if (n > 0 && n < cmax) {  // an all-thresholds term came before
          fail(208);
          break;
        }
        n = 0;
        ++pos;
        GETVAL(run, pos, end, iv, rv, text, term, ValueStops{')', ')', ';'}, 1010);
        if (iv < 1 || at(text, pos, end) != ')') {
          fail(209);
          break;
        }
        k = iv;
        if (k + 1 <= cmax && codes[k * K + x - 1] == -1) {
          fail(202);
          break;
        }
      } else {
        if (n == 0) {
          fail(208);
          break;
        }
        int free_lead = 0;
        while (free_lead < c - 1 && free_lead + 2 <= cmax && codes[(free_lead + 1) * K + x - 1] != -1)
          ++free_lead;
        if (free_lead == 0 && c > 1) {
          fail(202);
          break;
        }
        n = std::min(n, free_lead);
      }
      const int parameter = INDGCM(run, base, categories, x, k);
      if (parameter == 0 || parameter > p) {
        fail(210);
        break;
      }
      if (row[parameter - 1] != 0.0f) {
        fail(205);
        break;
      }
      row[parameter - 1] = static_cast<float>(coefficient);
      ++pos;  // past ")"
      if (at(text, pos, end) == '=') {
        ++pos;
        GETVAL(run, pos, end, iv, rv, text, term, ValueStops{';', ';', ';'}, 0);
        rhs[nrows - 1] = static_cast<float>(iv + rv);
        break;
      }
      if (pos > end || at(text, pos, end) == ';') {
        fail(204);
        break;
      }
    }
    if (failed) continue;
    // All-thresholds terms: constraint m holds threshold m of every
    // variable named.
    for (int m = 2; m <= n; ++m) {
      const std::vector<float> previous(row, row + p);
      const float constant = rhs[nrows - 1];
      if (!new_row()) return;
      row = rows + static_cast<std::size_t>(nrows - 1) * p;
      for (int j = 1; j < p; ++j) row[j] = previous[j - 1];
      row[0] = 0.0f;
      rhs[nrows - 1] = constant;
    }
  }
}

}  // namespace zav
