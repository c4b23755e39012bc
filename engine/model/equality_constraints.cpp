// EICON: the /CONSTRAINTS statements of a group as rows of the run's linear
// equality-constraint system.
//
// A statement is  term { term } "=" constant ";"  with a term
// [signed number] "(" [group ","] X "," Y ")"; a term without digits has
// coefficient 1 (a lone "-" gives -1), a missing constant is 0.
#include <algorithm>
#include <string>

#include "base/base.h"
#include "model/constraint_report.h"
#include "model/constraints.h"
#include "reader/reader.h"

namespace zav {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int free_offset(const Run& run, int group) {
  int off = 0;
  for (int g = 1; g < group; ++g) off += run.GroupCounts[g - 1][GC_NFREE - 1];
  return off;
}

const char* const kEquality[4][2] = {
    {"*** ERROR *** END OF CONSTRAINT FOUND.  PARENTHESES", " MAY BE MISSING."},
    {"*** ERROR *** COEFFICIENT OF A PARAMETER IN AN", " EQUALITY CONSTRAINT IS ZERO."},
    {"*** ERROR *** THE FOLLOWING CONSTRAINT CONTAINS A", " PARAMETER THAT IS NOT FREE:"},
    {"*** ERROR *** A PARAMETER APPEARS MORE THAN ONCE IN", " THE FOLLOWING CONSTRAINT:"},
};

}  // namespace

void EICON(Run& run, const ConstraintMatrix& rows, int R0, int& K, const std::int32_t* KEYS,
           const StatementTexts& statements, const std::int32_t* lists, const LabelList& names) {
  float *CE = rows.CE, *CSA = rows.CSA;
  const int NCONS = statements.COUNT;
  const std::int32_t* LENGTHS = statements.LENGTHS;
  const char* TEXT = statements.TEXT;
  const char* labels = names.labels;
  const int nlabels = names.nlabels;
  K = 0;
  const int jl = run.RunTotals.JLPGB;
  int start = 0;
  for (int s = 1; s <= NCONS; start += LENGTHS[s - 1], ++s) {
    const char* stmt = TEXT + start;
    const int end = LENGTHS[s - 1];
    const int r = R0 + s;
    float* row = CE + static_cast<long>(r - 1) * jl;
    bool mean_structure = false;

    // Abandons the statement: its row is cleared so that no half-read
    // constraint reaches the estimation.
    auto fail = [&](int number, int at) {
      std::fill(row, row + jl, 0.0f);
      CSA[r - 1] = 0.0f;
      run.NERR += 1;
      if (SHOWMSG(run, 1, number))
        constraint_report::syntax_error(
            run, std::string(kEquality[number - 168][0]) + kEquality[number - 168][1], stmt, end, at);
    };
    auto abandon = [&]() {
      std::fill(row, row + jl, 0.0f);
      CSA[r - 1] = 0.0f;
    };

    int pos = 1;
    std::int32_t iv = 0;
    double rv = 0.0;
    int term = 0;
    GETVAL(run, pos, end, iv, rv, stmt, term, ValueStops{'(', '=', ';'}, 1100);
    for (;;) {
      if (term != 0 || pos > end || stmt[pos - 1] != '(') {
        fail(168, pos);
        break;
      }
      const double c0 = iv + rv;
      if (c0 == 0.0) {
        fail(169, pos);
        break;
      }
      double c = c0;
      // The group of the term.
      int u = run.IGROUP;
      int q = pos;
      if (q + 1 <= end && is_digit(stmt[q])) {
        int p = q + 1;
        u = 0;
        while (p <= end && is_digit(stmt[p - 1])) u = std::min(10 * u + (stmt[p - 1] - '0'), 100000), ++p;
        if (p > end || stmt[p - 1] != ',') {
          fail(168, p);
          break;
        }
        q = p;  // CHKVAR starts one character before X
        if (u < 1 || u > run.NGRDEF) {
          fail(170, q);
          break;
        }
      }
      if (run.NGRDEF > 1) RECVAR(run, u, lists, lists ? 1 : 0);
      const int off = free_offset(run, u);
      int flag = 0, result = 0, t = 0;
      CHKVAR(run, q, end, stmt, ParameterCodes{KEYS + off, run.GroupCounts[u - 1][GC_NFREE - 1]}, t, flag,
             result, -1, LabelTableView{labels, nlabels});
      pos = q;
      // The lookup steps over a "=" directly followed by the final ";".
      if (pos > 1 && pos <= end && stmt[pos - 1] == ';' && stmt[pos - 2] == '=') --pos;
      if (result == 0) {
        if (flag == 1)
          fail(170, pos);
        else
          abandon();  // the token layer has reported the malformed pair
        break;
      }
      if (flag == -1) c = -c;
      if (flag == 999) mean_structure = true;
      const int k = off + result;
      if (row[k - 1] != 0.0f) {
        fail(171, pos);
        break;
      }
      row[k - 1] = static_cast<float>(c);
      if (pos <= end && stmt[pos - 1] == '=') {
        ++pos;
        GETVAL(run, pos, end, iv, rv, stmt, term, ValueStops{';', ';', ';'}, 0);
        if (term == 2) {
          abandon();  // reported by the number reader
          break;
        }
        CSA[r - 1] = static_cast<float>(iv + rv);
        if (mean_structure) ++K;
        break;
      }
      GETVAL(run, pos, end, iv, rv, stmt, term, ValueStops{'(', '=', ';'}, 1100);
    }
  }

  if (constraint_report::lists_on(run)) {
    for (int r = 1; r <= run.RunTotals.JNCON; ++r)
      constraint_report::floats(run, " CT-->", CE + static_cast<long>(r - 1) * jl, jl, 20, 5, 2);
    constraint_report::floats(run, " CSA->", CSA, run.RunTotals.JNCON, 20, 5, 2);
  }
}

}  // namespace zav
