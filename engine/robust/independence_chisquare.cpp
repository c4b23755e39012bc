// FITED, ADFFIT, LSCHIS, TRDIAG and ROBNUL.
//
// The ML independence model of S is diag(S): F0 = sum ln s_ii - ln|S|
// (the other terms of the ML function vanish). Under GLS with weight W the
// best diagonal D minimises tr(((D - S)W)^2)/2: its derivative in d_i is
// (W(D - S)W)_ii, zero when sum_j w_ij^2 d_j = (WSW)_ii; with the GLS
// weight W = S^-1 the right side is w_ii, so d = (W o W)^-1 diag(W). Under
// AGLS with weight V the variances d minimise (s - d)'V(s - d) over the
// variance positions: A d = g, A the block of V at those positions and g
// the same rows of V times s.
#include "robust/independence_chisquare.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/symmetric_print.h"

namespace zav {

namespace {

// One-based position in a lower triangle stored by rows, in either index order. The diagonal falls
// at 1, 3, 6, and so on, which ADFFIT uses to find the variances.
int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// Prints at most a warning; the callers go on with whatever INVSYM left in the matrix.
void singular_warning(Run& run, int number) {
  if (!SHOWMSG(run, 2, number)) return;
  report_blank(run);
  report(run, " *** WARNING *** INDEPENDENCE MODEL CHI-SQUARE MAY NOT BE");
  report(run, std::string(17, ' ') + "ACCURATE BECAUSE OF A SINGULAR MATRIX.");
}

// tr(A B) of two packed matrices and the GLS value tr((A B)^2)/2.
double gls_value(const double* R, const double* W, int p) {
  std::vector<int> KD(p + 1);
  INITKD(KD.data(), p);
  return TRPROD(R, W, p, 0.5, KD.data());
}

}  // namespace

// Families 1 and 3 share L - lnS and leave R alone. Family 2 builds its best diagonal D and
// overwrites R with D - S, so R no longer holds the model residual afterwards.
void FITED(Run& run, double* R, const double* S, const double* W, double lnS,
           const EllipticalConstants& scaling, const FunctionHistory& function_history, int family,
           double agls_chi, int N) {
  const double a = scaling.a, b = scaling.b;
  const int elliptical = scaling.elliptical;
  const float* history = function_history.history;
  const int k = function_history.k;
  // The constant V999 is not counted. Because the triangle is stored by rows, the first p rows are
  // a prefix of the array and can be used without copying.
  const int p = [&] {
    const int kind = run.BWVARS.IANALY;
    const int measured = run.BWVARS.NDV + run.BWVARS.NIV;
    return constant_in_variables(kind) ? measured - 1 : measured;
  }();
  const int pp = p * (p + 1) / 2;
  ModelStatisticsStore& st = run.ModelStatistics;
  double L = 0.0;
  for (int i = 1; i <= p; ++i) {
    const double sii = S[packed(i, i) - 1];
    // A zero variance is passed over, since its logarithm does not exist.
    if (sii != 0.0) L += std::log(std::fabs(sii));
  }
  double F0 = 0.0;
  if (family == 1) {
    F0 = L - lnS;
    if (elliptical == 1) {
      // Here R is still the residual matrix from the caller, so this trace is that of the fitted
      // model's residual.
      const double T = TRACE(R, W, p);
      F0 = a * F0 - b * T * T;
    }
  } else if (family == 2) {
    std::vector<double> B(pp);
    // Elementwise square, the W o W of the equations for d, not a matrix product.
    for (int q = 0; q < pp; ++q) B[q] = W[q] * W[q];
    std::vector<int> ipv(p + 1);
    std::vector<double> w1(p + 1), w2(p + 1);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, p, B.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "GL_FITED", logdet, det,
           code);
    if (code != 0) singular_warning(run, 18);
    std::vector<double> d(p + 1, 0.0);
    // Check with p = 1 and s = 2: w = 0.5, B = 0.25 with inverse 4, and d = 4 * 0.5 = 2, the
    // variance itself.
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= p; ++j) d[i] += B[packed(i, j) - 1] * W[packed(j, j) - 1];
    if (elliptical == 1) {
      const double h = b / (a / 2.0);
      double sdw = 0.0;
      for (int i = 1; i <= p; ++i) sdw += d[i] * W[packed(i, i) - 1];
      // Minimising a tr(((D - S)W)^2)/2 - b tr((D - S)W)^2 only rescales the d found above when W
      // = S^-1. Setting the derivative to zero gives this factor, with h = 2b/a and sdw = tr(DW).
      // For p = 2, h = 0.1 and sdw = 1.5 it is 0.8/0.85 = 0.941; with b = 0 it is 1.
      const double factor = (1.0 - h * p) / (1.0 - h * sdw);
      for (int i = 1; i <= p; ++i) d[i] *= factor;
    }
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= i; ++j) R[packed(i, j) - 1] = (i == j ? d[i] : 0.0) - S[packed(i, j) - 1];
    F0 = gls_value(R, W, p);
    if (elliptical == 1) {
      const double T = TRACE(R, W, p);
      F0 = a * F0 - b * T * T;
    }
  } else if (family == 3) {
    F0 = L - lnS;
    if (elliptical == 1) {
      std::vector<double> Dinv(pp, 0.0);
      for (int i = 1; i <= p; ++i) {
        const double sii = S[packed(i, i) - 1];
        Dinv[packed(i, i) - 1] = sii != 0.0 ? 1.0 / sii : 100.0;
      }
      // Half the sum of squared correlations, less p/2 for the diagonal. Two variables correlated
      // 0.5 give 2.5/2 - 1 = 0.25. No b term is needed, because S - diag(S) has a zero diagonal
      // and so a zero trace against the diagonal weight.
      const double F = gls_value(S, Dinv.data(), p);
      F0 = a * (F - p / 2.0);
    }
  }
  // The AGLS value arrives from the caller already multiplied by N - 1, as ADFFIT computes it.
  st.S(1) = family == 4 ? agls_chi : (N - 1.0) * F0;
  // With k = 5, LS takes history[5] unscaled, so that entry must already be a chi-square, the kind
  // of value LSCHIS stores. The other families take history[4], a function value, and scale it:
  // 0.2 with N = 101 becomes 20.
  if (history != nullptr) st.S(2) = family == 1 ? history[k] : (N - 1.0) * history[k - 1];
}

// Solves A d = g for the best variances, removes them from s and evaluates the quadratic form on
// what is left. The form on the untouched s is returned as stat19, without the factor N - 1.
void ADFFIT(Run& run, const double* V, const double* s, int p, int N, double& stat19, double& chi) {
  const int ps = p * (p + 1) / 2;
  // True weight: the negative of what is held.
  auto v = [&](int r, int c) { return -V[packed(r, c) - 1]; };
  std::vector<int> pos(p + 1);
  // Places of the variances in the moment vector: 1, 3, 6 for three variables.
  for (int i = 1; i <= p; ++i) pos[i] = i * (i + 1) / 2;
  double svs = 0.0;
  for (int r = 1; r <= ps; ++r)
    for (int c = 1; c <= ps; ++c) svs += s[r - 1] * v(r, c) * s[c - 1];
  stat19 = svs;
  std::vector<double> A(p * (p + 1) / 2);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) A[packed(i, j) - 1] = v(pos[i], pos[j]);
  std::vector<int> ipv(p + 1);
  std::vector<double> w1(p + 1), w2(p + 1);
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, p, A.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "_ADFFIT_", logdet, det,
         code);
  if (code != 0) singular_warning(run, 1);
  std::vector<double> g(p + 1, 0.0), d(p + 1, 0.0);
  for (int i = 1; i <= p; ++i)
    for (int c = 1; c <= ps; ++c) g[i] += v(pos[i], c) * s[c - 1];
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j) d[i] += A[packed(i, j) - 1] * g[j];
  std::vector<double> e(s, s + ps);
  // Just the variance positions are reduced; the covariances stay whole in e, because the
  // independence model puts them at zero.
  for (int i = 1; i <= p; ++i) e[pos[i] - 1] -= d[i];
  double eve = 0.0;
  for (int r = 1; r <= ps; ++r)
    for (int c = 1; c <= ps; ++c) eve += e[r - 1] * v(r, c) * e[c - 1];
  chi = (N - 1.0) * eve;
  if (run.DiagnosticLevel == 9) {
    report_blank(run);
    report_blank(run);
    report(run, " IN ROUTINE \"ADFFIT\"");
    report(run, "  TBBN=" + edit_F(svs, 13, 6));
    report(run, "  NULL MODEL CHI-SQUARE FOR AGLS IS" + edit_F(chi, 12, 4));
  }
}

// On entry the unit must stand just after record 1, and H must hold the inverse ML information.
// Status and gradient come from the next two records; the rewind then makes record 1 available for
// H.
void LSCHIS(Run& run, double* H, double* gradient, const double* ml_gradient, float& history,
            std::int32_t* status, int n, int nconst, int unit) {
  // The incoming codes have to be looked at first, since the read below replaces them. One warning
  // is enough, hence the break.
  for (int j = 0; j < n; ++j) {
    if (status[j] != -20) {
      report(run, "  WARNING : INVERSE OF ML INFORMATION MATRIX IS NOT WELL BEHAVED");
      break;
    }
  }
  const std::size_t m = static_cast<std::size_t>(n + nconst);
  run.units.read_unformatted(unit, status, m * sizeof(std::int32_t));
  run.units.read_unformatted(unit, gradient, m * sizeof(double));
  const double F = history;
  // Uses H before the last read overwrites it with the LS information matrix.
  const double q = QFORM(ml_gradient, H, n);
  // With a multiplier of 100, F = 0.3 and q = -0.05, the result is 25.
  const double chi = std::fabs(static_cast<double>(run.ModelStatistics.FitMultiplier) * (F + q));
  history = static_cast<float>(chi);
  run.units.rewind(unit);
  run.units.read_unformatted(unit, H, static_cast<std::size_t>(n) * (n + 1) / 2 * sizeof(double));
  if (run.DiagnosticLevel == 9) {
    report(run, "****ML FUNCTION VALUE AT LS SOLUTION=" + edit_D(F, 13, 6));
    report(run, "****LS MODIFIER (G'*H~*G)=" + edit_D(q, 13, 6));
    report(run, "****LS CHI-SQUARES VALUE=" + edit_F(chi, 13, 6));
    report(run, "ORIGINAL  LS INFORMATION MATRIX");
    PNTSYM(run, H, n);
  }
}

double TRDIAG(const double* X, const double* y, int n) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum += X[packed(i, i) - 1] * y[i - 1];
  return sum;
}

void ROBNUL(Run& run, const double* S, int IR, bool constant, const EllipticalConstants& scaling,
            const double* kappa, int family, const IndependenceCases& cases, const double* means) {
  const double a = scaling.a, b = scaling.b;
  const int elliptical = scaling.elliptical;
  const double* X = cases.X;
  const int ldx = cases.ldx, ncases = cases.ncases, weight_column = cases.weight_column;
  // Cleared ahead of the family test, so for families other than GLS the trace ends at zero
  // instead of keeping an earlier value.
  if (run.IGROUP <= 1) run.IndependenceTrace = 0.0;
  if (family != 2) return;
  const int p = constant ? IR - 1 : IR;
  std::vector<double> D(IR + 1), z(IR + 1), delta(IR * (IR + 1) / 2), beta(IR + 1);
  for (int i = 1; i <= IR; ++i) {
    const double sii = S[packed(i, i) - 1];
    // D takes the place of the variances in the weight. For a variance of 4 and kappa 1.5,
    // correction 1 gives 9 and correction 2 gives 12.
    D[i] = sii;
    if (run.SPECIFICATIONS.KanoCorrection == 1)
      D[i] = sii * kappa[i - 1] * kappa[i - 1];
    else if (run.SPECIFICATIONS.KanoCorrection == 2)
      D[i] = 2.0 * sii * kappa[i - 1];
  }
  const double Ng = run.BWVARS.NCASES > 0 ? run.BWVARS.NCASES : ncases;
  double total = 0.0;
  for (int l = 0; l < ncases; ++l) {
    const double w = weight_column > 0 ? X[static_cast<std::size_t>(weight_column - 1) * ldx + l] : 1.0;
    // Written so that a NaN weight is skipped too, along with zero, negative and huge ones.
    if (!(w > 0.0 && w < 1.0e30)) continue;
    for (int i = 1; i <= IR; ++i) {
      if (i > p) {
        // The constant has no deviation, so its row of delta comes from S alone.
        z[i] = 0.0;
        continue;
      }
      const double x = X[static_cast<std::size_t>(i - 1) * ldx + l];
      // A value of 1e30 or more is treated as lying at the mean.
      z[i] = x >= 1.0e30 ? 0.0 : x - means[i - 1];
    }
    double A = 0.0;
    for (int i = 1; i <= IR; ++i) {
      for (int j = 1; j <= i; ++j) {
        // The case's product less its expected share of S. Dividing by sqrt(Ng) turns the sum of
        // squares over the cases into a mean: for Ng = 100, 0.99 s_ij is subtracted and the rest
        // divided by 10.
        const double dij = (w * z[i] * z[j] - ((Ng - 1.0) / Ng) * S[packed(i, j) - 1]) / std::sqrt(Ng);
        delta[packed(i, j) - 1] = dij;
        // A is tr((delta D^-1)^2)/2. An off-diagonal element occurs twice in that trace, which
        // cancels the half.
        const double c = i == j ? 0.5 : 1.0;
        A += c * dij * dij / (D[i] * D[j]);
      }
    }
    for (int i = 1; i <= IR; ++i) beta[i] = 0.5 * delta[packed(i, i) - 1] / (D[i] * D[i]);
    if (elliptical == 1) {
      std::vector<double> invD(IR);
      for (int i = 1; i <= IR; ++i) invD[i - 1] = 1.0 / D[i];
      // TRDIAG reads its vector from element 0, hence the shifted copy of 1/D.
      const double t = TRDIAG(delta.data(), invD.data(), IR);
      A = a * A - b * t * t;
      for (int i = 1; i <= IR; ++i) beta[i] = a * beta[i] - b * t / D[i];
    }
    double corr = 0.0;
    // Removes the part explained by the free variances. Without the elliptical terms it cancels
    // the diagonal share of A: delta_ii = 2 and D = 4 give 0.125 in both, so just the off-diagonal
    // squares remain.
    for (int i = 1; i <= IR; ++i) corr += 2.0 * (beta[i] * D[i]) * (beta[i] * D[i]);
    total += A - corr;
  }
  run.IndependenceTrace += total;
}

}  // namespace zav
