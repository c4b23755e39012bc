// INEQU, INXPAR, INXPAR1, INDROWS, DEPROWS and ADJBND: the bounds of the
// free parameters from the /INEQUALITIES section and their adjustment to
// the held values.
//
// Spreading a bound along an equality row c_a a + c_b b = K (written
// coefficients: a Beta entry of CE is held negated and is negated back):
// b = (K - c_a a) / c_b is monotone in a with slope -c_a / c_b, so a bound
// L on a gives b the bound (K - c_a L) / c_b on the same side when the
// slope is positive and on the other side when it is negative. A row of
// three or more parameters fixes no bound on any single one of them and
// spreads nothing.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/base.h"
#include "model/constraint_report.h"
#include "model/constraints.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "report/labels.h"

namespace zav {

namespace {

constexpr float kBig = 1.0e30f;

// Submatrix names by flag (1-based): the kind pairs of Phi, Gamma, Beta.
constexpr const char* kPhiPairs[10] = {"VV", "FV", "FF", "EV", "EF", "EE", "DV", "DF", "DE", "DD"};
constexpr const char* kGammaPairs[8] = {"VV", "VF", "VE", "VD", "FV", "FF", "FE", "FD"};
constexpr const char* kBetaPairs[4] = {"VV", "VF", "FV", "FF"};

int free_offset(const Run& run, int group) {
  int off = 0;
  for (int g = 1; g < group; ++g) off += run.GroupCounts[g - 1][GC_NFREE - 1];
  return off;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number at `pos`: [sign] digits [. digits] [E|D [sign] digits]. False
// when no digit is found; `pos` rests after the number.
bool read_number(const char* s, int end, int& pos, double& value) {
  int p = pos;
  std::string t;
  if (p <= end && (s[p - 1] == '+' || s[p - 1] == '-')) t += s[p++ - 1];
  int digits = 0;
  while (p <= end && is_digit(s[p - 1])) t += s[p++ - 1], ++digits;
  if (p <= end && s[p - 1] == '.') {
    t += s[p++ - 1];
    while (p <= end && is_digit(s[p - 1])) t += s[p++ - 1], ++digits;
  }
  if (digits == 0) return false;
  if (p <= end && (s[p - 1] == 'E' || s[p - 1] == 'D')) {
    int q = p + 1;
    std::string e = "E";
    if (q <= end && (s[q - 1] == '+' || s[q - 1] == '-')) e += s[q++ - 1];
    int ed = 0;
    while (q <= end && is_digit(s[q - 1])) e += s[q++ - 1], ++ed;
    if (ed > 0) {
      t += e;
      p = q;
    }
  }
  if (!parse_real(t, value)) return false;
  pos = p;
  return true;
}

// A relation at `pos`: +1 for ">" or "GT", -1 for "<" or "LT", 0 for none.
int read_relation(const char* s, int end, int& pos) {
  if (pos > end) return 0;
  const char c = s[pos - 1];
  if (c == '>' || c == '<') {
    ++pos;
    return c == '>' ? 1 : -1;
  }
  if (pos + 1 <= end && s[pos] == 'T' && (c == 'G' || c == 'L')) {
    pos += 2;
    return c == 'G' ? 1 : -1;
  }
  return 0;
}

const char* const k172 = "*** ERROR *** THE FOLLOWING CONSTRAINT CONTAINS A PARAMETER THAT IS NOT FREE:";
const char* const k173 = "*** ERROR *** LOWER BOUND EXCEEDS UPPER BOUND IN THE CONSTRAINT:";
const char* const k174 = "*** ERROR *** ILLEGAL FORM OF CONSTRAINT.  SEE THE MANUAL:";

bool is_beta(const std::int32_t* keys, int k) { return keys[k - 1] / 1000000 == 3; }

// Assigns a bound to run parameter k and spreads it along the two-term rows
// of CE (constants in CSA).
void assign(Run& run, float* PMIN, float* PMAX, const std::int32_t* KEYS, const float* CE, const float* CSA,
            int k, bool lower, double value) {
  (lower ? PMIN : PMAX)[k - 1] = static_cast<float>(value);
  const int jl = run.RunTotals.JLPGB;
  for (int r = 1; r <= run.RunTotals.JNCON; ++r) {
    const float* row = CE + static_cast<long>(r - 1) * jl;
    if (row[k - 1] == 0.0f) continue;
    int other = 0, terms = 0;
    for (int s = 1; s <= jl; ++s) {
      if (row[s - 1] == 0.0f) continue;
      ++terms;
      if (s != k) other = s;
    }
    if (terms != 2) continue;
    const double ca = is_beta(KEYS, k) ? -row[k - 1] : row[k - 1];
    const double cb = is_beta(KEYS, other) ? -row[other - 1] : row[other - 1];
    const bool same_side = -ca / cb > 0.0;
    double mapped;
    if (std::fabs(value) >= kBig)
      mapped = (same_side ? 1.0 : -1.0) * (value > 0 ? kBig : -kBig);
    else
      mapped = (CSA[r - 1] - ca * value) / cb;
    const bool other_lower = same_side ? lower : !lower;
    (other_lower ? PMIN : PMAX)[other - 1] = static_cast<float>(mapped);
  }
}

}  // namespace

void INDROWS(Run& run, int K, int& FIRST, int& LAST) {
  const BWVarsRecord& b = run.BWVARS;
  const int sizes[4] = {b.NIV, b.NIF, b.NE, b.ND};
  FIRST = 1;
  for (int k = 1; k < K; ++k) FIRST += sizes[k - 1];
  LAST = FIRST + sizes[K - 1] - 1;
}

void DEPROWS(Run& run, int K, int& FIRST, int& LAST) {
  const BWVarsRecord& b = run.BWVARS;
  FIRST = K == 1 ? 1 : b.NDV + 1;
  LAST = K == 1 ? b.NDV : b.NDV + b.NDF;
}

void INXPAR1(Run& run, int I, int J, int KIND_I, int KIND_J, int& COUNT, int LIMIT, std::string& LINE) {
  if (COUNT >= LIMIT) {
    while (!LINE.empty() && LINE.back() == ' ') LINE.pop_back();
    report(run, LINE);
    LINE.clear();
    COUNT = 0;
  }
  LINE += " " + SNGLAB(run, I, KIND_I == 2 ? 2 : 1, 2) + "," + SNGLAB(run, J, KIND_J == 2 ? 2 : 1, 2);
  COUNT += 2;
}

void INXPAR(Run& run, float* BOUND, int KIND, double VALUE, const std::int32_t* ISP, const std::int32_t* ISG,
            const std::int32_t* ISB, const bool* FLAGS) {
  const BWVarsRecord& b = run.BWVARS;
  report_blank(run);
  report(run, " " + edit_G(VALUE, 11, 4) + " IS THE " + (KIND == 1 ? "LOW" : "UPP") +
                  "ER LIMIT FOR THESE FREE PARAMETERS-");
  std::string line;
  int count = 0;
  const float v = static_cast<float>(VALUE);
  // Phi: row kinds V, F, E, D and column kinds up to the row's.
  for (int a = 1; a <= 4; ++a) {
    for (int c = 1; c <= a; ++c) {
      if (!FLAGS[a * (a - 1) / 2 + c - 1]) continue;
      int i1, i2, j1, j2;
      INDROWS(run, a, i1, i2);
      INDROWS(run, c, j1, j2);
      for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= std::min(j2, i); ++j) {
          const std::int32_t code = ISP[i * (i - 1) / 2 + j - 1];
          if (code <= 0) continue;
          BOUND[code - 1] = v;
          INXPAR1(run, i, j, 1, 1, count, 16, line);
        }
    }
  }
  // Gamma: dependent kinds V, F against independent kinds V, F, E, D.
  for (int a = 1; a <= 2; ++a)
    for (int c = 1; c <= 4; ++c) {
      if (!FLAGS[10 + (a - 1) * 4 + c - 1]) continue;
      int i1, i2, j1, j2;
      DEPROWS(run, a, i1, i2);
      INDROWS(run, c, j1, j2);
      for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) {
          const std::int32_t code = ISG[(j - 1) * b.M + i - 1];
          if (code <= 0) continue;
          BOUND[b.NFPHI + code - 1] = v;
          INXPAR1(run, i, j, 2, 1, count, 16, line);
        }
    }
  // Beta.
  for (int a = 1; a <= 2; ++a)
    for (int c = 1; c <= 2; ++c) {
      if (!FLAGS[18 + (a - 1) * 2 + c - 1]) continue;
      int i1, i2, j1, j2;
      DEPROWS(run, a, i1, i2);
      DEPROWS(run, c, j1, j2);
      for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) {
          const std::int32_t code = ISB[(j - 1) * b.M + i - 1];
          if (code <= 0) continue;
          BOUND[b.NFPHI + b.NFGAM + code - 1] = v;
          INXPAR1(run, i, j, 2, 2, count, 16, line);
        }
    }
  if (count > 0) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    report(run, line);
  }
}

}  // namespace zav

namespace zav {

void INEQU(Run& run, float* PMAX, float* PMIN, const std::int32_t* KEYS, const StatementTexts& statements,
           const ConstraintMatrix& rows, const std::int32_t* ISP, const std::int32_t* ISG,
           const std::int32_t* ISB, const LabelList& names) {
  const int NINEQ = statements.COUNT;
  const std::int32_t* LENGTHS = statements.LENGTHS;
  const char* TEXT = statements.TEXT;
  const float *CE = rows.CE, *CSA = rows.CSA;
  const char* labels = names.labels;
  const int nlabels = names.nlabels;
  const int off = free_offset(run, run.IGROUP);
  const int nfree = run.GroupCounts[run.IGROUP - 1][GC_NFREE - 1];
  bool heading = false;
  int section_errors = 0;
  int start = 0;
  for (int s = 1; s <= NINEQ; start += LENGTHS[s - 1], ++s) {
    const char* stmt = TEXT + start;
    const int end = LENGTHS[s - 1];
    auto refuse = [&](const char* message, int at, bool caret) {
      run.NERR += 1;
      const int number = message == k172 ? 172 : message == k173 ? 173 : 174;
      if (SHOWMSG(run, 1, number)) constraint_report::echo(run, message, stmt, end, at, caret);
    };
    if (end < 2) {
      refuse(k174, 1, false);
      continue;
    }

    // Submatrix form.
    const char c2 = stmt[1];
    if (stmt[0] == '(' &&
        (c2 == 'P' || c2 == 'G' || c2 == 'B' || (c2 == 'A' && end >= 3 && stmt[2] == 'L'))) {
      bool flags[22] = {};
      int pos = 2;
      if (c2 == 'A') {
        std::fill(flags, flags + 22, true);
        pos = 4;
        if (pos <= end && stmt[pos - 1] == 'L') ++pos;
        if (pos <= end && stmt[pos - 1] == ')') ++pos;
      } else {
        for (;;) {
          const char m = pos <= end ? stmt[pos - 1] : ' ';
          const char* const* pairs = m == 'P' ? kPhiPairs : m == 'G' ? kGammaPairs : kBetaPairs;
          const int npairs = m == 'P' ? 10 : m == 'G' ? 8 : 4;
          const int first_flag = m == 'P' ? 0 : m == 'G' ? 10 : 18;
          int found = -1;
          if ((m == 'P' || m == 'G' || m == 'B') && pos + 2 <= end)
            for (int k = 0; k < npairs; ++k)
              if (stmt[pos] == pairs[k][0] && stmt[pos + 1] == pairs[k][1]) found = k;
          if (found < 0) {
            // The names read so far still apply; the relation follows the ")".
            CONERR(run, m == 'G' ? 5 : m == 'B' ? 6 : 4, section_errors, stmt, end);
            while (pos <= end && stmt[pos - 1] != ')') ++pos;
            ++pos;
            break;
          }
          flags[first_flag + found] = true;
          pos += 3;
          if (pos <= end && stmt[pos - 1] == ',') {
            ++pos;
            continue;
          }
          ++pos;  // the closing character
          break;
        }
      }
      const int rel = read_relation(stmt, end, pos);
      double value = 0.0;
      if (rel == 0 || !read_number(stmt, end, pos, value) || (pos <= end && stmt[pos - 1] != ';')) {
        refuse(k174, pos, false);
        continue;
      }
      if (!heading) {
        heading = true;
        report_blank(run);
        report_blank(run);
        report_blank(run);
        report(run, " THE FOLLOWING PARAMETER LIMITS WERE GENERATED:");
        report(run, std::string(46, '-'));
      }
      const bool lower = rel > 0;
      INXPAR(run, (lower ? PMIN : PMAX) + off, lower ? 1 : 2, value, ISP, ISG, ISB, flags);
      continue;
    }

    // Parameter forms. A leading number and its relation come first.
    int pos = 1;
    double lead_value = 0.0;
    int lead_rel = 0;
    if (stmt[0] != '(') {
      if (!read_number(stmt, end, pos, lead_value) || (lead_rel = read_relation(stmt, end, pos)) == 0 ||
          pos > end || stmt[pos - 1] != '(') {
        refuse(k174, pos, false);
        continue;
      }
    }
    int flag = 0, result = 0, t = 0;
    CHKVAR(run, pos, end, stmt, ParameterCodes{KEYS + off, nfree}, t, flag, result, 0,
           LabelTableView{labels, nlabels});
    if (result == 0) {
      if (flag == 1) refuse(k172, pos, true);
      continue;  // a malformed pair is reported by the token layer
    }
    const int k = off + result;
    if (pos <= end && stmt[pos - 1] == ';') {
      // A bare parameter after its leading item.
      if (lead_rel == 0)
        refuse(k174, pos, false);
      else
        assign(run, PMIN, PMAX, KEYS, CE, CSA, k, lead_rel < 0, lead_value);
      continue;
    }
    if (lead_rel != 0) {
      int p = pos;
      double trail_value = 0.0;
      const int trail_rel = read_relation(stmt, end, p);
      if (trail_rel == 0 || !read_number(stmt, end, p, trail_value) || (p <= end && stmt[p - 1] != ';')) {
        refuse(k174, p, false);
        continue;
      }
      if (trail_rel != lead_rel) {
        refuse(k174, p, false);
        continue;
      }
      // lead rel x: "a < (X) < b" gives [a, b], "a > (X) > b" gives [b, a].
      const double lo = lead_rel < 0 ? lead_value : trail_value;
      const double hi = lead_rel < 0 ? trail_value : lead_value;
      if (hi < lo) {
        refuse(k173, p, false);
        continue;
      }
      assign(run, PMIN, PMAX, KEYS, CE, CSA, k, true, lo);
      assign(run, PMIN, PMAX, KEYS, CE, CSA, k, false, hi);
      continue;
    }
    // Relation-number items after the parameter, separated by ",".
    struct Item {
      bool lower;
      double value;
    } items[16];
    int n = 0;
    bool bad = false;
    for (;;) {
      const int rel = read_relation(stmt, end, pos);
      double v = 0.0;
      if (rel == 0 || !read_number(stmt, end, pos, v)) {
        bad = true;
        break;
      }
      if (n < 16) items[n++] = {rel > 0, v};
      if (pos <= end && stmt[pos - 1] == ',') {
        ++pos;
        continue;
      }
      if (pos <= end && stmt[pos - 1] != ';') bad = true;
      break;
    }
    if (bad) {
      refuse(k174, pos, false);
      continue;
    }
    for (int i = 0; i < n; ++i) assign(run, PMIN, PMAX, KEYS, CE, CSA, k, items[i].lower, items[i].value);
  }

  if (constraint_report::lists_on(run)) {
    report(run, " BEFORE ADJUSTMENT FOR BETA PARAMETERS");
    constraint_report::floats(run, " PMIN->", PMIN, run.RunTotals.JLPGB, 10, 10, 2, true);
    constraint_report::floats(run, " PMAX->", PMAX, run.RunTotals.JLPGB, 10, 10, 2, true);
  }
}

void ADJBND(Run& run, float* PMIN, float* PMAX, const double* FIXED, const std::int32_t* ISP, int IGROUP,
            float BIG, std::int32_t& HELD) {
  const BWVarsRecord& b = run.BWVARS;
  if (HELD == 0) {
    for (int i = 1; i <= b.NFBET; ++i) {
      const int p = b.NFPHI + b.NFGAM + i;
      const float lo = PMIN[p - 1];
      PMIN[p - 1] = -PMAX[p - 1];
      PMAX[p - 1] = -lo;
    }
    HELD = 1;
  }
  // Root of a fixed variance: 1 for the code -1, sqrt|f| for a fixed value
  // f; 0 when the variance is not fixed or fixed at zero.
  auto fixed_sd = [&](int i) -> double {
    const std::int32_t code = ISP[i * (i + 1) / 2 - 1];
    if (code == -1) return 1.0;
    if (code < -1) return std::sqrt(std::fabs(FIXED[-code - 2]));
    return 0.0;
  };
  for (int i = 2; i <= b.N; ++i) {
    const double vi = fixed_sd(i);
    if (vi == 0.0) continue;
    for (int j = 1; j < i; ++j) {
      const std::int32_t c = ISP[i * (i - 1) / 2 + j - 1];
      if (c <= 0) continue;
      const double vj = fixed_sd(j);
      if (vj == 0.0) continue;
      const float bound = static_cast<float>(vi * vj);
      if (std::fabs(PMAX[c - 1]) >= BIG) PMAX[c - 1] = bound;
      if (std::fabs(PMIN[c - 1]) >= BIG) PMIN[c - 1] = -bound;
    }
  }
  if (constraint_report::lists_on(run)) {
    report(run, " IN GROUP" + edit_I(IGROUP, 4) + " AFTER ADJUSTMENT FOR BETA PARAMETER");
    constraint_report::floats(run, " PMIN-->", PMIN, b.NFREE, 10, 10, 3, true);
    constraint_report::floats(run, " PMAX-->", PMAX, b.NFREE, 10, 10, 3, true);
  }
}

}  // namespace zav
