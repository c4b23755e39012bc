// Checks of the model against the data before estimation (ridge smoothing,
// unused independent variables, the spread of the variances) and the lists
// of generated variables. Numbered messages pass the message gate; a
// suppressed text leaves the flags and the error count as they would be.
#include <algorithm>
#include <string>

#include "base/base.h"
#include "model/code_matrices.h"
#include "model/matrix_to_analyse.h"
#include "platform/edits.h"
#include "report/labels.h"

namespace zav {

namespace {

// Variable numbers are 1-based and each label takes exactly 8 characters with no terminator, so
// variable 3 is read from offset 16.
std::string label_of(const char* labels, int v) { return std::string(labels + 8L * (v - 1), 8); }

// Same width as " *** WARNING *** ", so continuation lines start under the first word of the
// message.
const std::string kIndent17(17, ' ');

// The ratio warning of SRATIO (one line) and VRATIO (the ratio on the
// second line).
void ratio_warning(Run& run, int number, double ratio) {
  if (!SHOWMSG(run, 2, number)) return;
  const std::string head = " *** WARNING *** THE RATIO OF LARGEST TO SMALLEST VARIANCE IS";
  if (number == 7) {
    report(run, head + edit_E(ratio, 9, 2) + ".");
    report(run, kIndent17 + "IF THE MODEL FAILS TO CONVERGE, YOU MAY NEED TO");
  } else {
    report(run, head);
    report(run, kIndent17 + edit_E(ratio, 9, 2) + ".  IF THE MODEL FAILS TO CONVERGE, YOU MAY NEED TO");
  }
  report(run, kIndent17 + "GIVE GOOD STARTING VALUES FOR FREE PARAMETERS.");
}

}  // namespace

// The count of independent V's alone settles the answer when it is 1 or more, and the equations
// are then not examined. Otherwise the flag starts from that count and one equation without an
// error term raises it to 1.
void CHKRIDG(Run& run, const std::int32_t* ISG, int niv, int& flag) {
  flag = niv;
  if (niv >= 1) {
    if (SHOWMSG(run, 2, 3)) {
      report(run, " *** WARNING *** RIDGE SMOOTHING IS NOT APPROPRIATE WITH");
      report(run, kIndent17 + "INDEPENDENT MEASURE VARIABLES.");
    }
    return;
  }
  const BWVarsRecord& b = run.BWVARS;
  for (int i = 1; i <= b.NDV; ++i) {
    if (GETED(run, i, ISG, b.M, b.N) >= 1) continue;
    if (SHOWMSG(run, 2, 4))
      report(run,
             " *** WARNING *** THERE IS NO ERROR TERM IN THE EQUATION FOR V" + edit_I(b.DVLIST[i - 1], 3));
    // Set outside the message gate, so the caller still sees the result when the text is
    // suppressed.
    flag = 1;
  }
  if (flag > 0) report(run, kIndent17 + "THEREFORE, RIDGE SMOOTHING IS NOT APPROPRIATE.");
}

void CHKIND(Run& run, const std::int32_t* ISG, int v999_index) {
  const int M = run.BWVARS.M, N = run.BWVARS.N;
  for (int j = 1; j <= N; ++j) {
    bool used = false;
    // Gamma is column-major, so this walks down column j over the M equations. Any nonzero code
    // counts as use, fixed paths as well as free ones.
    for (int i = 1; i <= M && !used; ++i) used = ISG[static_cast<long>(j - 1) * M + (i - 1)] != 0;
    if (used) continue;
    if (SHOWMSG(run, 2, 5))
      report(run, " *** WARNING *** INDEPENDENT VARIABLE " + SNGLAB(run, j, 1, 2) +
                      " DOES NOT APPEAR IN ANY EQUATION.");
    if (j == v999_index) {
      if (SHOWMSG(run, 1, 29)) {
        report(run, " *** ERROR *** WHEN MISSING=ML, V999 MUST APPEAR IN AT LEAST ONE EQUATION,");
        report(run, std::string(15, ' ') + "WITH A NONZERO COEFFICIENT.  NORMALLY, EVERY V EQUATION");
        report(run, std::string(15, ' ') + "SHOULD HAVE *V999.");
      }
      // Counted even when message 29 is suppressed; the gate controls only the printing.
      run.NERR += 1;
    }
  }
}

void SRATIO(Run& run, int n, const double* sd) {
  if (n < 1) return;
  const auto [lo, hi] = std::minmax_element(sd, sd + n);
  // Tested first, so the division below never has a zero divisor.
  if (!(*lo > 0.0)) {
    if (SHOWMSG(run, 2, 6)) report(run, " *** WARNING *** A VARIABLE STANDARD DEVIATION IS NOT POSITIVE.");
  } else if (*lo <= 0.01 * *hi) {
    const double r = *hi / *lo;
    // The input holds standard deviations but the message speaks of variances, hence the square:
    // SDs 0.2 and 40 give r = 200 and a printed ratio of 40000.
    ratio_warning(run, 7, r * r);
  }
}

void VRATIO(Run& run, int n, const double* S) {
  if (n < 1) return;
  double lo = S[0], hi = S[0];
  for (int i = 2; i <= n; ++i) {
    // Diagonal element i of the packed lower triangle: offsets 0, 2, 5 for i = 1, 2, 3.
    const double v = S[i * (i + 1) / 2 - 1];
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (!(lo > 0.0)) {
    if (SHOWMSG(run, 2, 8)) report(run, " *** WARNING *** A VARIABLE VARIANCE IS NOT POSITIVE.");
  } else if (lo <= 0.01 * hi) {
    ratio_warning(run, 9, hi / lo);
  }
}

int NSPGEN(int n, int G, const std::int32_t* vars, std::int32_t* codes) {
  // A stride of 0 would keep the inner loop from ending.
  G = std::max(G, 1);
  int count = 0;
  // With n = 6, G = 3 and vars 4 to 9 the codes are 1004, 1007, 2005, 2008, 3006, 3009. LATVARS
  // splits them by 1000, so variable numbers must stay below 1000.
  for (int g = 1; g <= G; ++g)
    for (int v = g; v <= n; v += G) codes[count++] = g * 1000 + vars[v - 1];
  return count;
}

void LATVARS(Run& run, const std::int32_t* codes, int count, const char* labels) {
  report_blank(run);
  report_blank(run);
  report(run, " EACH DEPENDENT VARIABLE IS CALCULATED FROM SEVERAL INDEPENDENT VARIABLES");
  report_blank(run);
  report(run, " DEP. VAR.   INDEPENDENT VARIABLES");
  report(run, " ---------   ---------------------");
  const int niv = run.BWVARS.NIV;
  int next = 0;
  for (int k = 1; k <= run.BWVARS.NDV; ++k) {
    std::string line = " " + label_of(labels, k + niv) + "  ";
    int on_line = 0;
    // One forward pass over the codes suffices because they ascend by generated variable; `next`
    // carries over from one k to the next.
    while (next < count && codes[next] / 1000 <= k) {
      // After six labels the row continues on a new line, whose 11 blanks match the width of the
      // leading label column.
      if (on_line == 6) {
        report(run, line);
        line = std::string(11, ' ');
        on_line = 0;
      }
      line += " " + label_of(labels, codes[next] % 1000);
      ++on_line;
      ++next;
    }
    report(run, line);
  }
}

void PRODV2(Run& run, int n_in, int m, const char* labels) {
  report_blank(run);
  report_blank(run);
  report(run, " NEW VARIABLES ARE GENERATED AS PRODUCTS OF RAW VARIABLES");
  report_blank(run);
  report(run, " PRODUCT");
  report(run, " VARIABLE   COMPONENT VARIABLES");
  report_blank(run);
  int v = n_in;
  // Each unordered pair of different components gives one product, numbered on from n_in. With
  // n_in = 3 and m = 3, variables 4, 5 and 6 are the pairs (1,2), (1,3) and (2,3); this order must
  // match the order in which the products are stored.
  for (int a = 2; a <= m; ++a)
    for (int b = 1; b < a; ++b)
      report(run, " " + SNGLAB(run, ++v, 0, 2) + std::string(7, ' ') + label_of(labels, b) + "  " +
                      label_of(labels, a));
}

}  // namespace zav
