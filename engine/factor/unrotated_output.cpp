// The unrotated report of the extraction: communalities, the variance each
// factor explains in data and factor space (with the maximum alpha of the
// first principal component, Kaiser and Caffrey 1965), the loadings in VP
// order with the column sign rule, and the substitution of a bifactor
// rotation that two factors cannot carry.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

// Prints the unrotated solution and also leaves the extraction in its reported form. Communalities
// come first, as row sums of squares; the columns are then put in descending order of variance and
// given their signs, and the variance table and the loading matrix are printed from that order.
// The communalities, the first m entries of lambda and the loadings in x are overwritten, so later
// users of x see the sorted factors. The rotation setting in run may change at the end.
void FACOUT(Run& run, Extraction& x, const char* labels, int t, int iterations, bool converged) {
  FactorSettings& f = run.FACINF;
  const int n = x.n, m = x.nf, method = f.FAMETH;
  double* L = x.L.data();
  if (!converged) {
    report_blank(run);
    report(run, " COMMUNALITIES FAILED TO CONVERGE");
  }
  report_blank(run);
  report(run, " COMMUNALITIES OBTAINED FROM" + edit_I(m, 3) + " FACTORS AFTER" + edit_I(iterations, 5) +
                  " ITERATIONS.");
  report(run, " " + std::string(61, '-'));
  report_blank(run);
  report(run, " THE COMMUNALITY OF A VARIABLE IS ITS SQUARED MULTIPLE");
  report(run, " CORRELATION WITH THE FACTORS.");
  report(run, " ");
  double largest = 0.0;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < m; ++j)
      s += L[static_cast<std::size_t>(j) * n + i] * L[static_cast<std::size_t>(j) * n + i];
    x.h[i] = s;
    largest = std::max(largest, s);
    // Labels are fixed fields of 8 characters without terminators, so the buffer must hold 8 n
    // characters.
    report(run, " " + edit_I(i + 1, 5) + " " + std::string(labels + 8 * i, 8) + edit_F(s, 10, 4));
  }
  if (static_cast<float>(largest) > 1.00001f && SHOWMSG(run, 2, 17)) {
    report_blank(run);
    report(run, " *** WARNING *** A COMMUNALITY EXCEEDS ONE.");
    report_blank(run);
  }
  std::vector<double> vp = column_variances(L, n, m);
  // Only the first m entries are replaced; those after them keep their values and are read below.
  for (int j = 0; j < m; ++j) x.lambda[j] = vp[j];
  if (m > 1) {
    std::vector<int> order(static_cast<std::size_t>(m));
    SRTDWN(x.lambda.data(), m, order.data());
    // The sort gives 1-based positions, and the columns are moved from copies because moving them
    // in place would overwrite columns still to be read.
    std::vector<double> l2(x.lambda.begin(), x.lambda.begin() + m),
        a2(L, L + static_cast<std::size_t>(n) * m);
    for (int j = 0; j < m; ++j) {
      const int from = order[j] - 1;
      x.lambda[j] = l2[from];
      std::copy(a2.begin() + static_cast<long>(from) * n, a2.begin() + static_cast<long>(from + 1) * n,
                L + static_cast<std::size_t>(j) * n);
    }
  }
  FACSIGN(n, m, L, nullptr, nullptr);

  const bool pc = method == 2, full_rows = method == 2 || method == 4;
  double Tf = 0.0, Td = 0.0;
  for (int j = 0; j < m; ++j) Tf += x.lambda[j];
  // Stops at the first negative value, which relies on descending order: 2.5, 0.8, -0.3 gives 3.3.
  for (int i = 0; i < n && x.lambda[i] >= 0.0; ++i) Td += x.lambda[i];
  // Methods 2 and 4 list all n values, the others one row per factor. With fewer rows than
  // variables, the data-space total is the caller's t instead of the sum above.
  const int r = full_rows ? n : m;
  if (r < n) Td = t;
  report_blank(run);
  report(run,
         std::string(" FACTOR  VARIANCE    CUMULATIVE PROPORTION OF VARIANCE") + (pc ? "   MAXIMUM" : ""));
  report(run,
         std::string(9, ' ') + "EXPLAINED    IN DATA SPACE   IN FACTOR SPACE" + (pc ? "     ALPHA" : ""));
  report(run,
         std::string(" ------  ---------   ---------------------------------") + (pc ? "   ------" : ""));
  // A proportion of a zero total (no variance explained at all) stays blank.
  auto share = [](double part, double total) {
    return total != 0.0 ? edit_F(part / total, 16, 4) : std::string(16, ' ');
  };
  double C = 0.0;
  bool negative = false;
  for (int i = 0; i < r; ++i) {
    C += x.lambda[i];
    if (x.lambda[i] < 0.0) negative = true;
    std::string line = edit_I(i + 1, 5) + edit_F(x.lambda[i], 11, 4);
    if (i < m) {
      line += share(C, Td) + share(C, Tf);
      if (i == 0 && pc && n > 1 && x.lambda[0] != 0.0) {
        const double l1 = x.lambda[0];
        // With 10 variables and a first eigenvalue of 4 this is 10 * 3 / (9 * 4) = 0.8333. The
        // guard above excludes both zero divisors.
        line += edit_F(n * (l1 - 1.0) / ((n - 1) * l1), 15, 4);
      }
    } else if (!negative) {
      line += share(C, Td);
    }
    report(run, line);
  }
  if (pc) {
    report_blank(run);
    report(run, " THE VARIANCE EXPLAINED BY EACH FACTOR IS THE EIGENVALUE FOR THAT FACTOR.");
  }
  report_blank(run);
  report(run, " TOTAL VARIANCE IS DEFINED AS THE SUM OF THE POSITIVE EIGENVALUES OF THE");
  report(run, " CORRELATION MATRIX.");
  // Testing the last value is enough, since the values descend.
  if (full_rows && static_cast<float>(x.lambda[n - 1]) <= -0.0005f) {
    report_blank(run);
    report(run, " NEGATIVE VALUES FOR VARIANCE EXPLAINED INDICATE THE DEGREE");
    report(run, " TO WHICH THE COMMUNALITIES HAVE BEEN UNDERESTIMATED.");
    report(run, " LARGE NEGATIVE VALUES FOR VARIANCE EXPLAINED INDICATE THAT");
    report(run, " THE COVARIANCE OR CORRELATION MATRIX IS POORLY ESTIMATED.");
  }
  report_blank(run);
  report(run, " UNROTATED FACTOR LOADINGS (PATTERN)");
  report(run, " " + std::string(35, '-'));
  static const char* const kMethod[6] = {
      "", " FOR LITTLE JIFFY", " FOR PRINCIPAL COMPONENTS", " FOR MAXIMUM LIKELIHOOD", " FOR LEAST SQUARES",
      ""};
  if (method >= 1 && method <= 4) report(run, kMethod[method]);
  FACMAT(run, L, x.lambda.data(), labels, n, m);
  report_blank(run);
  report(run, " THE VP IS THE VARIANCE EXPLAINED BY THE FACTOR.");
  report(run, " IT IS COMPUTED AS THE SUM OF SQUARES FOR THE");
  report(run, " ELEMENTS OF THE FACTOR'S COLUMN IN THE FACTOR");
  report(run, " LOADING MATRIX.");
  if (m < 3 && (f.FAROTA == 10 || f.FAROTA == 11)) {
    if (SHOWMSG(run, 3, 22)) {
      report_blank(run);
      report(run, " *** NOTE *** BIFACTOR ROTATION REQUIRES 3 OR MORE FACTORS.");
      report(run, std::string(14, ' ') + "DEFAULT ROTATION SUBSTITUTED.");
    }
    // f refers to the settings in run, so the substitution (10 becomes 6, 11 becomes 1) outlasts
    // this call, and it is made even when the note is suppressed.
    f.FAROTA = f.FAROTA == 10 ? 6 : 1;
  }
}

}  // namespace zav
