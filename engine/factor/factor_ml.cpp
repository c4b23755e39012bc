// Maximum likelihood factor extraction (Joreskog 1967; Lawley and Maxwell
// 1971, ch. 4): F(u) = sum over the n - k largest eigenvalues theta of
// U R^-1 U of (ln theta + 1/theta - 1), u the square roots of the
// uniquenesses, minimised by Newton steps with the exact second
// derivatives (the approximate ones of the expected information when the
// exact matrix is not positive definite) and step halving. The loadings
// follow from the k smallest eigenvalues of T' U^2 T, T T' = R^-1.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// Unlike packed in the extraction code, this does not swap: (3,1) gives 7, but (1,3) would give 4,
// the place of (2,1).
inline std::size_t pk(int i, int j) {  // 0-based packed position, i >= j
  return static_cast<std::size_t>(i) * (i + 1) / 2 + j;
}

// Leaves NERR alone; FACML reports failure by its return code and FACALC does the counting.
void ml_error(Run& run, int number, std::initializer_list<std::string> lines) {
  if (!SHOWMSG(run, 1, number)) return;
  report_blank(run);
  for (const auto& l : lines) report(run, l);
  report_blank(run);
}

// The head is 17 characters wide, which is why continuation lines start with 17 blanks.
const char kHead[] = " ***  ERROR  *** ";

}  // namespace

// Mode 2 sweeps the n pivots of a matrix bordered by one extra row, leaving minus the inverse in
// the block and inverse times border in the last row: 4 with border 2 becomes -0.25 and 0.5. Other
// modes replace A by its lower Cholesky factor, 4, 2, 5 becoming 2, 1, 2; they test no pivot, so A
// must be positive definite.
void DSOLV(double* A, double* d, double* w, float tolerance, int mode, int& code, int n) {
  code = 0;
  const int order = mode == 2 ? n + 1 : n;
  for (int i = 0; i < n; ++i) d[i] = std::fabs(A[pk(i, i)]);
  for (int p = 0; p < n; ++p) {
    for (int i = 0; i < order; ++i) w[i] = i >= p ? A[pk(i, p)] : A[pk(p, i)];
    const double q = w[p];
    if (mode == 2) {
      // A pivot must stay above a fraction of its original diagonal, saved in d before
      // elimination. The negated test also rejects NaN. On failure A is left partly swept, so the
      // caller has to rebuild it.
      if (!(q > static_cast<double>(tolerance) * d[p])) {
        code = 1;
        return;
      }
      for (int i = 0; i < order; ++i) (i >= p ? A[pk(i, p)] : A[pk(p, i)]) = 0.0;
      w[p] = -1.0;
      for (int i = 0; i < order; ++i)
        for (int j = 0; j <= i; ++j) A[pk(i, j)] -= w[i] * w[j] / q;
    } else {
      const double r = std::sqrt(q);
      A[pk(p, p)] = r;
      for (int i = p + 1; i < n; ++i) A[pk(i, p)] /= r;
      for (int i = p + 1; i < n; ++i)
        for (int j = p + 1; j <= i; ++j) A[pk(i, j)] -= w[i] * w[j] / q;
    }
  }
}

// On entry G holds R^-1 and u the starting values; at the end G holds T and u the final estimates.
// Returns 0 when converged, 1 at the iteration limit, 2 when no Newton system could be solved, 3
// for an eigenvalue of one or more, 4 for a failed eigenanalysis, 5 for nonpositive or equal
// eigenvalues. chisq and df may be null.
int FACML(Run& run, double* G, int n, int k, const FactorMlSolution& solution, const FactorMlControl& control,
          double ncases, int& iterations, double* chisq, int* df) {
  double *u = solution.u, *L = solution.L, *h = solution.h;
  const int limit = control.limit;
  const float tolerance = control.tolerance;
  const bool print = control.print;
  if (print) {
    report_blank(run);
    report(run, " ITERATION FOR MAXIMUM LIKELIHOOD");
    report(run, " " + std::string(32, '-'));
    report(run, " ITERATION   MAXIMUM CHANGE IN    LIKELIHOOD CRITERION      NUMBER OF");
    report(run, "  NUMBER      SQRT(UNIQUENESS)      TO BE MINIMIZED       STEP HALVINGS");
    report_blank(run);
  }
  const int nn = n * (n + 1) / 2;
  const int nu = n - k;  // the unique eigenvalues, the largest ones
  std::vector<double> Sstar(static_cast<std::size_t>(nn)), theta(static_cast<std::size_t>(n)),
      V(static_cast<std::size_t>(n) * n), fv1(static_cast<std::size_t>(n)), fv2(static_cast<std::size_t>(n)),
      delta(static_cast<std::size_t>(n), 0.0), g(static_cast<std::size_t>(n)),
      H(static_cast<std::size_t>(n + 1) * (n + 2) / 2), a(static_cast<std::size_t>(n)),
      dw(static_cast<std::size_t>(n + 1)), ww(static_cast<std::size_t>(n + 1));
  auto Gat = [&](int i, int j) { return i >= j ? G[pk(i, j)] : G[pk(j, i)]; };
  auto Vat = [&](int i, int m) -> double& { return V[static_cast<std::size_t>(m) * n + i]; };
  int it = 0, halvings = 0;
  // The huge Fprev lets the first evaluation pass as a decrease, so no halving is tried before a
  // step exists.
  double F = 0.0, Fprev = 1.0e36, dmax = 0.0;
  char flag = ' ';
  int code = 0;
  for (;;) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) Sstar[pk(i, j)] = u[i] * u[j] * G[pk(i, j)];
    int ierr = 0;
    EIGSYM(n, n, nn, Sstar.data(), theta.data(), 1, V.data(), fv1.data(), fv2.data(), ierr);
    if (ierr != 0) {
      ml_error(run, 403, {std::string(kHead) + "IN EIGENANALYSIS.  COMPUTATION CANNOT PROCEED."});
      return 4;
    }
    F = 0.0;
    for (int m = 0; m < nu; ++m) {
      if (theta[m] <= 0.0) {
        ml_error(run, 406,
                 {std::string(kHead) + "UNABLE TO PERFORM MAXIMUM LIKELIHOOD ANALYSIS PROBABLY DUE TO",
                  std::string(17, ' ') + "REQUESTING TOO MANY FACTORS."});
        return 5;
      }
      F += std::log(theta[m]) + 1.0 / theta[m] - 1.0;
    }
    // Not tested after a halving, where a small change in F may only reflect the shortened step.
    if (halvings == 0 && std::fabs(F - Fprev) < 1.0e-8 * std::max({F, Fprev, 1.0})) break;
    // A rise of up to about 0.1 percent is accepted. Beyond that, adding back half the step
    // retreats towards the old point without storing it: after a step of 0.4, u sits 0.2 and then
    // 0.1 from its start. Halvings do not count as iterations, and after ten the step is accepted
    // as it is.
    if (F >= static_cast<double>(1.001f * static_cast<float>(Fprev))) {
      if (halvings < 10) {
        for (int i = 0; i < n; ++i) {
          delta[i] /= 2.0;
          u[i] += delta[i];
        }
        dmax /= 2.0;
        ++halvings;
        continue;
      }
      if (print && SHOWMSG(run, 2, 16)) {
        report_blank(run);
        report(run, " *** WARNING *** MORE THAN TEN STEP HALVINGS IN MAXIMUM LIKELIHOOD ESTIMATION");
        report_blank(run);
      }
    }
    Fprev = F;
    if (print) {
      if (it > 0)
        report(run, " " + edit_I(it, 6) + " " + std::string(1, flag) + edit_F(dmax, 22, 6) +
                        edit_F(F, 22, 6) + edit_I(halvings, 15));
      else
        report(run, std::string(31, ' ') + edit_F(F, 22, 6));
    }
    halvings = 0;
    for (double& v : V)
      if (std::fabs(v) < 1.0e-8) v = 0.0;

    // The Newton system, exact first, then approximate.
    bool solved = false;
    for (int exact = 1; exact >= 0 && !solved; --exact) {
      std::fill(H.begin(), H.end(), 0.0);
      std::fill(g.begin(), g.end(), 0.0);
      for (int m = nu - 1; m >= 0; --m) {
        for (int i = 0; i < n; ++i) {
          double s = 0.0;
          for (int j = 0; j < n; ++j) s += Gat(i, j) * u[j] * Vat(j, m);
          a[i] = 2.0 / theta[m] * s;
        }
        // a[i] times theta[m] times the vector element is the derivative of theta[m] by u[i];
        // multiplied by 1/theta - 1/theta^2, the derivative of the criterion's term, it gives this
        // product.
        for (int i = 0; i < n; ++i) g[i] += (1.0 - 1.0 / theta[m]) * a[i] * Vat(i, m);
        if (exact == 1) {
          for (int l = n - 1; l >= nu; --l) {
            if (theta[m] == theta[l]) {
              ml_error(run, 406,
                       {std::string(kHead) + "UNABLE TO PERFORM MAXIMUM LIKELIHOOD ANALYSIS PROBABLY DUE TO",
                        std::string(17, ' ') + "EQUAL EIGENVALUES."});
              return 5;
            }
            const double c = (theta[m] + theta[l] - 2.0) / (theta[m] - theta[l]);
            for (int i = 0; i < n; ++i)
              for (int j = 0; j <= i; ++j) H[pk(i, j)] += c * (a[i] * Vat(i, l)) * (a[j] * Vat(j, l));
          }
          // This term turns negative once theta[m] exceeds 3, one way the exact matrix can fail to
          // be positive definite.
          for (int i = 0; i < n; ++i) H[pk(i, i)] -= (1.0 - 3.0 / theta[m]) * a[i] * a[i] / 2.0;
        } else {
          for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) H[pk(i, j)] += a[i] * a[j];
        }
      }
      // The approximate matrix is the elementwise product of two sums of outer products, hence
      // positive semidefinite in exact arithmetic. The second factor can be applied only after the
      // loop over m has completed the first.
      if (exact == 0)
        for (int i = 0; i < n; ++i)
          for (int j = 0; j <= i; ++j) {
            double s = 0.0;
            for (int m = 0; m < nu; ++m) s += Vat(i, m) * Vat(j, m);
            H[pk(i, j)] *= s;
          }
      // With the gradient as border row, DSOLV leaves the Newton step H^-1 g in that row, where
      // the update of u reads it.
      for (int j = 0; j < n; ++j) H[pk(n, j)] = g[j];
      H[pk(n, n)] = 0.0;
      int c = 0;
      DSOLV(H.data(), dw.data(), ww.data(), 1.0e-8f, 2, c, n);
      if (c == 0) {
        solved = true;
        flag = exact == 1 ? ' ' : '*';
      }
    }
    if (!solved) {
      ml_error(run, 404,
               {std::string(kHead) + "MAXIMUM LIKELIHOOD ESTIMATION FAILED BECAUSE THE MATRIX OF",
                std::string(17, ' ') + "APPROXIMATE SECOND DERIVATIVES IS NOT POSITIVE DEFINITE."});
      return 2;
    }
    dmax = 0.0;
    for (int i = 0; i < n; ++i) {
      delta[i] = H[pk(n, i)];
      u[i] -= delta[i];
      dmax = std::max(dmax, std::fabs(delta[i]));
    }
    ++it;
    // A small step from the approximate derivatives does not count as convergence; an exact step
    // has to confirm it.
    if (dmax < static_cast<double>(tolerance) && flag == ' ') break;
    if (it >= limit) {
      code = 1;
      break;
    }
  }
  iterations = it;

  // T with T T' = R^-1.
  {
    int c = 0;
    DSOLV(G, dw.data(), ww.data(), 0.0f, 3, c, n);
  }
  if (print) report(run, " " + edit_I(it, 6) + " " + std::string(1, flag) + edit_F(dmax, 22, 6));
  // F comes from the last evaluation. When the loop ends on the step size or the limit, u has
  // since moved by one more step.
  const double x2 = F * ncases;
  const int d = factor_degrees_of_freedom(n, k);
  double p = 0.0;
  SA01AD(x2, d, p);
  if (chisq != nullptr) *chisq = x2;
  if (df != nullptr) *df = d;
  if (print) {
    report_blank(run);
    report(run, " GOODNESS-OF-FIT CHI-SQUARE =" + edit_F(x2, 10, 3) + "  D.F. =" + edit_I(d, 4) +
                    "  P-VALUE =" + edit_F(p, 6, 3));
  }
  // P = T' U^2 T.
  auto T = [&](int i, int j) { return i >= j ? G[pk(i, j)] : 0.0; };
  std::vector<double> P(static_cast<std::size_t>(nn));
  // T is lower triangular, so the sum can start at r = i. P equals (U T)'(U T) and therefore has
  // the same eigenvalues as U R^-1 U, whose k smallest were left out of F.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int r = i; r < n; ++r) s += T(r, i) * u[r] * u[r] * T(r, j);
      P[pk(i, j)] = s;
    }
  int ierr = 0;
  EIGSYM(n, n, nn, P.data(), theta.data(), 1, V.data(), fv1.data(), fv2.data(), ierr);
  if (ierr != 0) {
    ml_error(run, 403, {std::string(kHead) + "IN EIGENANALYSIS.  COMPUTATION CANNOT PROCEED."});
    return 4;
  }
  for (int m = 0; m < k; ++m) {
    const int src = n - 1 - m;  // the m-th smallest
    for (int i = 0; i < n; ++i) {
      const double v = Vat(i, src);
      L[static_cast<std::size_t>(m) * n + i] = std::fabs(v) > 1.0e-8 ? v : 0.0;
    }
  }
  if (print) {
    report_blank(run);
    report_blank(run);
    report(run, " APPROXIMATE DERIVATIVE USED IF AN ASTERISK APPEARS AFTER THE ITERATION NUMBER.");
    report_blank(run);
    report_blank(run);
    report(run, " CANONICAL CORRELATIONS");
    report(run, " " + std::string(22, '-'));
    report(run, " ");
  }
  for (int m = 0; m < k; ++m) {
    // The smallest eigenvalue gives the largest canonical correlation: 0.19 gives sqrt(0.81) =
    // 0.9.
    const double e = 1.0 - theta[n - 1 - m];
    if (e <= 0.0) {
      ml_error(run, 405,
               {std::string(kHead) + "MAXIMUM LIKELIHOOD ESTIMATION FAILED BECAUSE AN EIGENVALUE",
                std::string(17, ' ') + "EXCEEDED ONE."});
      return 3;
    }
    const double c = std::sqrt(e);
    if (print) report(run, " " + edit_F(c, 22, 4));
    // column m := c (T')^-1 column m, by back substitution from the last row.
    double* col = L + static_cast<std::size_t>(m) * n;
    // T' is upper triangular, so going upwards finds col[r] already solved for r > i and the
    // solution can overwrite the eigenvector. T(i, i) must be nonzero.
    for (int i = n - 1; i >= 0; --i) {
      double s = col[i];
      for (int r = i + 1; r < n; ++r) s -= T(r, i) * col[r];
      col[i] = s / T(i, i);
    }
    for (int i = 0; i < n; ++i) col[i] *= c;
  }
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int m = 0; m < k; ++m)
      s += L[static_cast<std::size_t>(m) * n + i] * L[static_cast<std::size_t>(m) * n + i];
    h[i] = s;
  }
  return code;
}

}  // namespace zav
