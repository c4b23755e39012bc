// CWALD: the multivariate stepwise Wald test for dropping parameters
// (Bentler 1986; Dijkstra's backward stepping of the Wald statistic). After
// a set S of parameters has been dropped the statistic is
//     W(S) = n theta_S' V_SS^-1 theta_S,
// theta the working estimates (the estimates less the user's constants),
// V the covariance matrix of the estimates scaled by n = CHIMUL. STEP
// forms it by sweeping V bordered by theta: each sweep adds one parameter
// to S, and minus the objective cell times n is W(S). The a priori pass
// drops the listed parameters (smallest increment first, or in the user's
// order under HAPRIORI); the simultaneous pass then drops, smallest
// increment first, every other parameter until the increment or the
// cumulative statistic is significant. With constants also the
// product-moment and mid-rank correlations of constants and estimates
// (CORCO, SRANKS), and the prioritized sub-passes (WCSORT).
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "tests/tests.h"
#include "tests/tests_internal.h"

namespace zav {

// Sorts indices rather than values, gives each run of equal values the mean of its 1-based
// positions, then overwrites the input. For 3, 1, 3 the ranks are 2.5, 1, 2.5 and T = (24 - 6) /
// 12 = 1.5. T is 0 when all values are equal, which CORCO must guard against.
void SRANKS(int n, double* values, double& T, bool& ties) {
  std::vector<int> idx(static_cast<std::size_t>(n));
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return values[a] < values[b]; });
  double sum_t = 0.0;
  ties = false;
  // The ranks need their own buffer, because the search for ties still compares the original
  // values through idx.
  std::vector<double> ranks(static_cast<std::size_t>(n));
  for (int f = 0; f < n;) {
    int l = f;
    while (l + 1 < n && values[idx[l + 1]] == values[idx[f]]) ++l;
    const double mid = 0.5 * ((f + 1) + (l + 1));
    for (int k = f; k <= l; ++k) ranks[idx[k]] = mid;
    const double t = l - f + 1;
    if (t > 1.0) {
      sum_t += t * (t * t - 1.0);
      ties = true;
    }
    f = l + 1;
  }
  std::copy(ranks.begin(), ranks.end(), values);
  const double dn = n;
  T = (dn * (dn * dn - 1.0) - sum_t) / 12.0;
}

// X and Y are the caller's work arrays of at least n entries. With mode 3 both correlations are
// formed; mode 1 leaves result[1] untouched and mode 2 leaves result[0] untouched. The
// product-moment part has to come first, since SRANKS then replaces X and Y by their ranks.
void CORCO(const std::int32_t* list, int n, const double* estimates, const float* constants, double* X,
           double* Y, double* result, int mode) {
  for (int k = 0; k < n; ++k) {
    X[k] = estimates[list[k] - 1];
    Y[k] = static_cast<double>(constants[k]);
  }
  const double dn = n;
  if (mode != 2) {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int k = 0; k < n; ++k) {
      sx += X[k];
      sy += Y[k];
      sxx += X[k] * X[k];
      syy += Y[k] * Y[k];
      sxy += X[k] * Y[k];
    }
    const double D = (dn * sxx - sx * sx) * (dn * syy - sy * sy);
    // D is zero when either column is constant, as it must be for n = 1; the correlation is then
    // given as 0 instead of dividing by zero.
    result[0] = D > 0.0 ? (dn * sxy - sx * sy) / std::sqrt(D) : 0.0;
    if (mode == 1) return;
  }
  result[1] = 0.0;
  if (n <= 1) return;
  double tx = 0, ty = 0;
  bool ties_x = false, ties_y = false;
  SRANKS(n, X, tx, ties_x);
  SRANKS(n, Y, ty, ties_y);
  double d2 = 0.0;
  for (int k = 0; k < n; ++k) d2 += (X[k] - Y[k]) * (X[k] - Y[k]);
  // With ties the shortcut formula no longer holds, so the tie-corrected sums of squares enter.
  // Ranks 1, 2, 3 against 1.5, 1.5, 3 give tx = 2, ty = 1.5, d2 = 0.5 and 3 / (2 sqrt(3)) = 0.866.
  // A column that is one single tie has a zero sum and yields 0.
  if (ties_x || ties_y)
    result[1] = tx > 0.0 && ty > 0.0 ? (tx + ty - d2) / (2.0 * std::sqrt(tx * ty)) : 0.0;
  else
    result[1] = 1.0 - 6.0 * d2 / (dn * (dn * dn - 1.0));
}

// A stable partition in two passes over the list; priority 0 keeps the user's order. With priority
// 2 and constants 0, 0.5, 0, 0.3 the entries come out in the order 2, 4, 1, 3.
void WCSORT(int priority, int n, std::int32_t* list, float* constants) {
  if (priority == 0) return;
  std::vector<int> order;
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < n; ++k) {
      const bool first = (priority == 1) == wald_zero_constant(constants[k]);
      if (first == (pass == 0)) order.push_back(k);
    }
  // Copies are taken because writing in place would overwrite entries that are still to be moved.
  std::vector<std::int32_t> l(list, list + n);
  std::vector<float> c(constants, constants + n);
  for (int k = 0; k < n; ++k) {
    list[k] = l[order[k]];
    constants[k] = c[order[k]];
  }
}

namespace {

const char* const kProcessNames[] = {"  APRIORI   ", "HIERARCHICAL", "SIMULTANEOUS"};
const char* const kPriorityWords[] = {"  ZERO ", "NONZERO"};
const char* const kRobustNotes[] = {"ROBUST INFORMATION MATRIX USED IN THIS WALD TEST",
                                    "ROBUST ASYMPTOTIC COVARIANCE MATRIX USED IN THIS WALD TEST"};

bool listing(const Run& run) { return run.item(OUT_LISTING) == 1; }

// Puts eight values on a line, each line led by head, with line breaks between lines but none
// after the last, so that print_lines adds no empty line at the end.
std::string estimate_lines(const char* head, const double* v, int n) {
  std::string out;
  for (int k = 0; k < n; k += 8) {
    if (!out.empty()) out += '\n';
    out += head;
    for (int j = k; j < std::min(n, k + 8); ++j) out += edit_F(v[j], 10, 4);
  }
  return out;
}

void print_lines(Run& run, const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    report(run, text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

// Step 1: the heading, the robust note and the condition-code warning.
std::string wald_heading(Run& run, const WaldArguments& w) {
  std::string robust(6, ' ');
  if (!listing(run)) return robust;
  GAJO(run, -w.method_index, w.heading);
  HTMWRI(run, 28);
  report_blank(run);
  report_blank(run);
  report(run, "  WALD TEST (FOR DROPPING PARAMETERS)");
  tests_table_name(run, "WALD TEST (FOR DROPPING PARAMETERS)");
  if (w.matrix_kind == 1 || w.matrix_kind == 2) {
    robust = "ROBUST";
    tests_both(run, std::string("  ") + kRobustNotes[w.matrix_kind - 1]);
  }
  if (run.ConditionFlag != 0) condition_code_warning(run);
  return robust;
}

}  // namespace

void CWALD(Run& run, WaldArguments& w) {
  const WaldTestSettings& set = run.WLDINF;
  StepwiseTestRecord& st = run.STPTST;
  const int q = w.q;
  // At -1 CHIVAL neither counts this field down nor takes its branch with the predicted fit, so
  // the Wald table gets the ordinary line layout.
  st.IHNCDF = -1;
  st.IDFCUM = 0;
  // The technical file's description gives the lines of the latest test.
  run.TestCounts.WaldRan = true;
  run.TestCounts.WaldLines = 0;
  const std::string robust = wald_heading(run, w);
  // 2-5. Pass codes and working estimates.
  st.NVOBS = run.BWVARS.NV;
  st.NFREE = q;
  // The code divided by 1000 is the pass that may drop the parameter: 2 simultaneous, 1 a priori,
  // 0 none.
  std::vector<int> pass(static_cast<std::size_t>(q), 2000);
  std::vector<double> work(w.estimates, w.estimates + q);
  const int level = run.DiagnosticLevel;
  if (level == 8 || level == 9) {
    report(run, " MODEL PARAMETER ESTIMATES");
    print_lines(run, estimate_lines("    CE=", work.data(), q));
    if (set.NWCON > 0) {
      report(run, " CONSTANT IMPORTED FROM WTEST");
      std::vector<double> c(w.constants, w.constants + set.NWCON);
      print_lines(run, estimate_lines(" CONST=", c.data(), set.NWCON));
    }
  }
  if (set.JWFIX != 0)
    for (int k = 0; k < set.NWFIX; ++k)
      if (w.nofix[k] >= 1 && w.nofix[k] <= q) pass[w.nofix[k] - 1] = 0;
  // This runs after the JWFIX list, so a parameter named in both lists ends with the a priori
  // code.
  if (set.JWAPR != 0) {
    for (int k = 0; k < set.NWAPR; ++k)
      if (w.apriori[k] >= 1 && w.apriori[k] <= q) pass[w.apriori[k] - 1] = 1000 + w.apriori[k];
    if (set.NWCON > 0) {
      std::vector<double> X(set.NWAPR), Y(set.NWAPR);
      double r[2] = {0.0, 0.0};
      CORCO(w.apriori, set.NWAPR, w.estimates, w.constants, X.data(), Y.data(), r, 3);
      tests_both(run, "");
      tests_both(run, "  WALD TEST ON " + edit_I(set.NWCON, 3) + " USER SPECIFIED PARAMETER CONSTANTS");
      tests_both(run, "  CORRELATION BETWEEN APRIORI CONSTANTS AND FINAL ESTIMATES IS" + edit_F(r[0], 16, 4));
      tests_both(run,
                 "  RANK CORRELATION BETWEEN APRIORI CONSTANTS AND FINAL ESTIMATES IS" + edit_F(r[1], 11, 4));
      for (int k = 0; k < set.NWAPR; ++k)
        work[w.apriori[k] - 1] = w.estimates[w.apriori[k] - 1] - static_cast<double>(w.constants[k]);
      if (level == 8 || level == 9) {
        report(run, " CE BEFORE GOING INTO WTEST");
        print_lines(run, estimate_lines(" CE=", work.data(), q));
      }
      // Only the hierarchical process depends on the list's order. The caller's own list and
      // constants are rearranged together, so each constant stays with its parameter.
      if (set.JWAPR == 2) WCSORT(set.JWPRI, set.NWAPR, w.apriori, w.constants);
      if (set.JWPRI > 0) {
        tests_both(run, "");
        tests_both(run, "");
        tests_both(run, std::string("  WALD TEST PRIORITIZED ON ") + kPriorityWords[set.JWPRI - 1] +
                            " CONSTANT PARAMETERS");
      }
    }
  }
  // 6. The carried objective value.
  double carried = 0.0;
  st.IDFBAS = 0;
  std::vector<double> delta(static_cast<std::size_t>(q) + 1), diag(static_cast<std::size_t>(q) + 1),
      toler(static_cast<std::size_t>(q) + 1), row(static_cast<std::size_t>(q) + 1);
  // Diagonal cell (i, i) of the packed triangle for a 1-based i; i = 3 reads index 5.
  auto variance = [&](int i) { return w.matrix[static_cast<long>(i) * (i + 1) / 2 - 1]; };
  const bool prioritized = set.NWCON > 0 && set.JWPRI > 0;
  int zero_count = 0;
  for (int k = 0; k < set.NWAPR && prioritized; ++k)
    if (wald_zero_constant(w.constants[k])) ++zero_count;
  // 7. The passes.
  for (int p = set.JWAPR == 0 ? 2 : 1; p <= 2; ++p) {
    const int subpasses = p == 1 && prioritized ? 2 : 1;
    // Says which constants the current sub-pass tests; it is flipped after each sweep, so the
    // second sub-pass takes the other group.
    bool zero_group = set.JWPRI == 1;
    for (int sp = 1; sp <= subpasses; ++sp) {
      int process = p == 1 ? set.JWAPR + 1 : 1;
      if (w.method_index == 1) process += 10;
      // c. The status codes.
      w.status[q] = 30;
      for (int i = 1; i <= q; ++i) {
        std::int32_t& s = w.status[i - 1];
        // These codes, like 50, take a parameter out of this and every later pass, since 50 is
        // never changed back here.
        if (s == 21 || s == 22 || s == -21 || s == -22) {
          s = 50;
          continue;
        }
        if (s == 50) continue;
        const int ip = pass[i - 1] / 1000;
        // 20 marks a candidate of this pass and 40 one that waits. In pass 2 the a priori
        // parameters have ip = 1 and become 50, while those that waited in pass 1 turn from 40 to
        // 20.
        s = 40;
        if (ip == p) s = 20;
        if (ip < p) s = 50;
      }
      const std::int32_t* list = w.apriori;
      int nlist = set.NWAPR;
      if (subpasses == 2) {
        for (int k = 0; k < set.NWAPR; ++k) {
          std::int32_t& s = w.status[w.apriori[k] - 1];
          if (s == 50) continue;
          // With JWPRI = 1 and constants 0 and 0.5, the first sub-pass sets 20 and 40, the second
          // 40 and 20.
          s = wald_zero_constant(w.constants[k]) == zero_group ? 20 : 40;
        }
        if (set.JWAPR == 2) {
          // WCSORT has put the preferred group at the front, so each sub-pass gets one contiguous
          // slice. With five entries, two of them zero, and JWPRI = 2, the first slice has 3
          // entries and the second starts at offset 3 with 2.
          const int first_size = set.JWPRI == 1 ? zero_count : set.NWAPR - zero_count;
          if (sp == 1) {
            nlist = first_size;
          } else {
            list = w.apriori + first_size;
            nlist = set.NWAPR - first_size;
          }
        }
      }
      // e, f. The headings.
      if (p == 2 && set.JWAPR != 0 && listing(run)) GAJO(run, -w.method_index, w.heading);
      const char* name = kProcessNames[(p == 1 ? set.JWAPR : 3) - 1];
      if (listing(run)) {
        if (sp == 2) {
          tests_both(run, "");
          tests_both(run, "");
        }
        tests_both(run, std::string("  MULTIVARIATE WALD TEST BY ") + name + " PROCESS");
        stepwise_heading(run, robust, robust);
      }
      // g. A priori entries that cannot be tested.
      if (p == 1 && listing(run))
        for (int k = 0; k < set.NWAPR; ++k) {
          const int i = w.apriori[k];
          // Entries of the other sub-pass are skipped here. The negated comparison also skips a
          // NaN variance, so only a diagonal at or below the tolerance is listed.
          if (w.status[i - 1] == 40 || !(variance(i) <= static_cast<double>(run.TECH.TOL))) continue;
          tests_both(run, std::string(8, ' ') + std::string(w.labels + 8L * (i - 1), 4) + "," +
                              std::string(w.labels + 8L * (i - 1) + 4, 4) +
                              "  NOT TESTED DUE TO CONDITION CODE");
        }
      // h. The sweeps.
      StepArguments s;
      // The matrix is swept in place, so each later pass continues from the sweeps before it;
      // restoring it between passes would break the cumulative statistic.
      s.A = w.matrix;
      s.X = w.estimates;
      s.G = work.data();
      s.PMIN = w.lower;
      s.PMAX = w.upper;
      s.STATUS = w.status;
      s.DELTA = delta.data();
      s.DIAG = diag.data();
      s.TOLER = toler.data();
      s.ROW = row.data();
      s.KD = w.KD;
      s.NPAR = q;
      s.NCON = 0;
      s.NPC = q;
      s.NSTEP = q + 1;
      // Last cell of the packed matrix of order q + 1, counted from 1: for q = 3 it is 10.
      s.NCORNER = (q + 1) * (q + 2) / 2;
      // Hands on the objective value reached so far, which keeps the chi-square cumulative across
      // sub-passes and passes.
      s.CORNER = carried;
      s.TOL = run.TECH.TOL;
      s.BACKWARD = -1;
      s.LDC = q;
      s.MODE = process;
      s.CRIT = set.WPVAL;
      s.FAC = st.CHIMUL;
      s.NLIST = nlist;
      s.LIST = list;
      // CHIVAL prints each step and can also refuse it: in the simultaneous process a significant
      // cumulative statistic sets step code 8.
      s.LINE = CHIVAL;
      s.LABELS = w.labels;
      s.GROUPS = run.NGRDEF > 1;
      STEP(run, s);
      carried = s.CORNER;
      // i. The next pass starts from the objective row as the sweeps left
      // it, for the parameters still in the model.
      for (int i = 0; i < q; ++i) work[i] = delta[i];
      zero_group = !zero_group;
      // CHIVAL adds the step number to this base. If two parameters were dropped before, the first
      // line of the next table shows 3 degrees of freedom.
      st.IDFBAS = st.IDFCUM;
      // CHIVAL sets the process to 9 when it meets step code 8 at the very first step, so the
      // table has no lines and this note explains why.
      if (s.MODE == 9 && listing(run)) {
        tests_both(run, "");
        tests_both(run, "     ************");
        tests_both(run, "          NONE OF THE FREE PARAMETERS IS DROPPED IN THIS PROCESS.");
      }
    }
  }
  st.NFREE = 0;
  st.IDFBAS = 0;
  st.IDFCUM = 0;
  // Keeps the final codes of the q parameters; the border's entry at index q is left out.
  run.WaldStatus.assign(w.status, w.status + q);
}

}  // namespace zav
