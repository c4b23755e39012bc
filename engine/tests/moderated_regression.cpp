// The moderated regression of a moderation analysis: y = C gamma + e with
// Var(e_i) = (H phi)_i, C the products of the predictors with their
// moderators and H the squares, doubled cross-products and doubled values
// of the predictors and a constant. LSREG fits gamma by least squares with
// the heteroscedasticity-consistent standard errors HC0-HC4 of SW_LS
// (White 1980; MacKinnon and White 1985; Cribari-Neto 2004); NMLREG fits
// gamma and phi by normal maximum likelihood through iteratively
// reweighted least squares, with model-based and sandwich (SW_ML)
// standard errors; RSQUARE and XMCOVIN give the R-square of a moderator
// equation. Matrices are by columns, packed symmetric ones by rows of the
// lower triangle.
//
// The ML estimate solves, for fixed sigma^2 = H phi, the weighted normal
// equations C'WC gamma = C'Wy, W = diag(1/sigma^2), and the normal
// equations of the squared residuals, H'LH phi = H'L r^2 with L =
// diag(1/(2 sigma^4)) (the Fisher scoring step of the variance model,
// since E r^2 = sigma^2 and Var r^2 = 2 sigma^4); both are iterated to a
// change below 1.0E-4. -2 ln L - n ln(2 pi) = sum ln sigma^2 + sum
// r^2/sigma^2, to which BIC adds (number of parameters) ln n.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "tests/moderation.h"

namespace zav {

namespace {

const std::string k15(15, ' ');

long long kd(int i) { return static_cast<long long>(i) * (i - 1) / 2; }  // 1-based row offset

// The packed inverse of the packed symmetric A (order n) through INVSYM;
// false when it is singular or not positive definite.
bool invert_packed(Run& run, std::vector<double>& A, int n, const char* name) {
  std::vector<int> ipv(static_cast<std::size_t>(n));
  std::vector<double> w(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n));
  double logdet = 0, det = 0;
  int code = 0;
  INVSYM(run, n, A.data(), {ipv.data(), w.data(), d.data()}, run.TECH.TOL, -1, name, logdet, det, code);
  return code == 0;
}

// The full inverse of the packed symmetric A (order n) through INVSQM.
bool invert_square(Run& run, const std::vector<double>& packed, int n, std::vector<double>& full) {
  full.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const double v = packed[static_cast<std::size_t>(kd(i) + j - 1)];
      full[static_cast<std::size_t>((j - 1) * n + (i - 1))] = v;
      full[static_cast<std::size_t>((i - 1) * n + (j - 1))] = v;
    }
  std::vector<int> ip(static_cast<std::size_t>(n));
  int ierr = 0;
  INVSQM(run, full.data(), n, run.TECH.TOL, ierr, ip.data(), -1);
  return ierr == 0;
}

// The packed X'DX of X (n x k) with the weights d (all 1 when null).
std::vector<double> cross_products(const double* X, int n, int k, const double* d) {
  std::vector<double> A(static_cast<std::size_t>(kd(k + 1)), 0.0);
  for (int c = 0; c < n; ++c) {
    const double w = d != nullptr ? d[c] : 1.0;
    for (int i = 1; i <= k; ++i) {
      const double xi = X[static_cast<long long>(i - 1) * n + c] * w;
      for (int j = 1; j <= i; ++j)
        A[static_cast<std::size_t>(kd(i) + j - 1)] += xi * X[static_cast<long long>(j - 1) * n + c];
    }
  }
  return A;
}

// X'Dv.
std::vector<double> cross_vector(const double* X, int n, int k, const double* d, const double* v) {
  std::vector<double> b(static_cast<std::size_t>(k), 0.0);
  for (int i = 0; i < k; ++i)
    for (int c = 0; c < n; ++c)
      b[i] += X[static_cast<long long>(i) * n + c] * (d != nullptr ? d[c] : 1.0) * v[c];
  return b;
}

double packed_at(const std::vector<double>& A, int i, int j) {
  return i >= j ? A[static_cast<std::size_t>(kd(i) + j - 1)] : A[static_cast<std::size_t>(kd(j) + i - 1)];
}

// x' A x for the packed A and the row c of X.
double leverage(const std::vector<double>& A, const double* X, int n, int k, int c) {
  double h = 0.0;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      h += X[static_cast<long long>(i - 1) * n + c] * packed_at(A, i, j) *
           X[static_cast<long long>(j - 1) * n + c];
  return h;
}

// The square roots of the diagonal of A^-1 M A^-1 (both packed, order m).
std::vector<double> sandwich(const std::vector<double>& Ainv, const std::vector<double>& M, int m) {
  std::vector<double> se(static_cast<std::size_t>(m));
  for (int r = 1; r <= m; ++r) {
    double v = 0.0;
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j) v += packed_at(Ainv, r, i) * packed_at(M, i, j) * packed_at(Ainv, j, r);
    se[static_cast<std::size_t>(r - 1)] = std::sqrt(std::max(v, 0.0));
  }
  return se;
}

void irls_failed(Run& run, const char* reason) {
  if (SHOWMSG(run, 1, 422)) {
    report_blank(run);
    report(run, " *** ERROR *** THE IRLS ALGORITHM OF THE MODERATION ANALYSIS FAILED");
    report(run, k15 + reason);
  }
  run.NERR += 1;
}

}  // namespace

void SW_LS(const double* e2, const std::vector<double>& ctc_inv, const double* C, int n, int k, double* se) {
  std::vector<std::vector<double>> M(4, std::vector<double>(static_cast<std::size_t>(kd(k + 1)), 0.0));
  for (int c = 0; c < n; ++c) {
    const double h = leverage(ctc_inv, C, n, k, c);
    const double f = 1.0 / (1.0 - h);
    const double delta = std::min(4.0, n * h / k);
    const double w[4] = {1.0, f, f * f, std::pow(f, delta)};
    for (int s = 0; s < 4; ++s)
      for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= i; ++j)
          M[s][static_cast<std::size_t>(kd(i) + j - 1)] += w[s] * e2[c] *
                                                           C[static_cast<long long>(i - 1) * n + c] *
                                                           C[static_cast<long long>(j - 1) * n + c];
  }
  const int column[4] = {0, 2, 3, 4};
  for (int s = 0; s < 4; ++s) {
    const std::vector<double> v = sandwich(ctc_inv, M[s], k);
    std::copy(v.begin(), v.end(), se + static_cast<long long>(column[s]) * k);
  }
  const double hc1 = std::sqrt(static_cast<double>(n) / (n - k));
  for (int i = 0; i < k; ++i) se[k + i] = se[i] * hc1;
}

bool LSREG(Run& run, const double* C, int n, int k, const double* y, int iselhc, LeastSquaresFit& out) {
  out.ctc_inv = cross_products(C, n, k, nullptr);
  if (!invert_packed(run, out.ctc_inv, k, "__CC_IN_")) return false;
  const std::vector<double> cty = cross_vector(C, n, k, nullptr, y);
  out.gamma.assign(static_cast<std::size_t>(k), 0.0);
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) out.gamma[i - 1] += packed_at(out.ctc_inv, i, j) * cty[j - 1];
  out.fitted.assign(static_cast<std::size_t>(n), 0.0);
  out.e2.assign(static_cast<std::size_t>(n), 0.0);
  double sse = 0.0;
  for (int c = 0; c < n; ++c) {
    for (int i = 0; i < k; ++i) out.fitted[c] += C[static_cast<long long>(i) * n + c] * out.gamma[i];
    const double e = y[c] - out.fitted[c];
    out.e2[c] = e * e;
    sse += e * e;
  }
  out.s2 = sse / (n - k);
  out.se_model.resize(static_cast<std::size_t>(k));
  for (int i = 1; i <= k; ++i) out.se_model[i - 1] = std::sqrt(out.s2 * packed_at(out.ctc_inv, i, i));
  out.bic = n * (std::log(sse / n) + 1.0) + (k + 1) * std::log(static_cast<double>(n));
  out.sandwich.assign(static_cast<std::size_t>(k) * 5, 0.0);
  SW_LS(out.e2.data(), out.ctc_inv, C, n, k, out.sandwich.data());
  const int col = iselhc < 0 ? 0 : iselhc;
  out.se_robust.assign(out.sandwich.begin() + static_cast<long long>(col) * k,
                       out.sandwich.begin() + static_cast<long long>(col + 1) * k);
  return true;
}

void SW_ML(Run& run, const double* e, const double* sigma2, const double* C, const double* H, int n, int k,
           int nh, double* se) {
  std::vector<double> ctc = cross_products(C, n, k, nullptr), hth = cross_products(H, n, nh, nullptr);
  invert_packed(run, ctc, k, "__CC_IN_");
  invert_packed(run, hth, nh, "__HH_IN_");
  const int m = k + nh;
  const long long size = kd(m + 1);
  std::vector<double> A(static_cast<std::size_t>(size), 0.0);
  std::vector<std::vector<double>> B(4, std::vector<double>(static_cast<std::size_t>(size), 0.0));
  std::vector<double> z(static_cast<std::size_t>(m));
  for (int c = 0; c < n; ++c) {
    for (int i = 0; i < k; ++i) z[i] = C[static_cast<long long>(i) * n + c];
    for (int i = 0; i < nh; ++i) z[k + i] = H[static_cast<long long>(i) * n + c];
    const double s = sigma2[c], r = e[c];
    const double fx = 1.0 / (1.0 - leverage(ctc, C, n, k, c));
    const double fh = 1.0 / (1.0 - leverage(hth, H, n, nh, c));
    const double dx = std::min(4.0, n * (1.0 - 1.0 / fx) / k), dh = std::min(4.0, n * (1.0 - 1.0 / fh) / nh);
    const double wx[4] = {1.0, fx, fx * fx, std::pow(fx, dx)};
    const double wh[4] = {1.0, fh, fh * fh, std::pow(fh, dh)};
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= i; ++j) {
        const bool gi = i <= k, gj = j <= k;
        const double zz = z[i - 1] * z[j - 1];
        double info = 0.0, score = 0.0;
        if (gi && gj) {
          info = zz / s;
          score = zz * r * r / (s * s);
        } else if (gi != gj) {
          info = zz * r / (s * s);
          score = zz * r * (r * r - s) / (2.0 * s * s * s);
        } else {
          info = zz * (r * r - s / 2.0) / (s * s * s);
          score = zz * (r * r - s) * (r * r - s) / (4.0 * s * s * s * s);
        }
        const std::size_t at = static_cast<std::size_t>(kd(i) + j - 1);
        A[at] += info;
        for (int t = 0; t < 4; ++t) {
          const double w = gi && gj ? wx[t] : (gi != gj ? std::sqrt(wx[t] * wh[t]) : wh[t]);
          B[t][at] += w * score;
        }
      }
  }
  invert_packed(run, A, m, "__AMAT__");
  const int column[4] = {0, 2, 3, 4};
  for (int t = 0; t < 4; ++t) {
    const std::vector<double> v = sandwich(A, B[t], m);
    std::copy(v.begin(), v.end(), se + static_cast<long long>(column[t]) * m);
  }
  const double c2 = std::sqrt(static_cast<double>(n) / (n - m));
  for (int i = 0; i < m; ++i) se[m + i] = se[i] * c2;
}

bool NMLREG(Run& run, const double* C, const double* H, const double* y, int n, int k, int nh, int iselhc,
            MaximumLikelihoodFit& out) {
  LeastSquaresFit ls;
  if (!LSREG(run, C, n, k, y, iselhc, ls)) return false;
  out.gamma = ls.gamma;
  out.phi.assign(static_cast<std::size_t>(nh), 0.0);
  double S = 1.0;
  for (long long i = 0; i < static_cast<long long>(n) * nh; ++i) S += std::fabs(H[i]);
  for (int j = 0; j < nh; ++j) {
    double sum = 0.0;
    for (int c = 0; c < n; ++c) sum += H[static_cast<long long>(j) * n + c];
    out.phi[j] = ls.s2 * sum / S;
  }
  // A predicted variance at or below 1.0E-12 of the criterion's variance is
  // rounding (the residuals of data fitted exactly), not a variance.
  double ybar = 0.0, syy = 0.0;
  for (int c = 0; c < n; ++c) ybar += y[c] / n;
  for (int c = 0; c < n; ++c) syy += (y[c] - ybar) * (y[c] - ybar);
  const double floor = 1.0E-12 * syy / std::max(n - 1, 1);
  std::vector<double> sigma2(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n)),
      l(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n)), r2(static_cast<std::size_t>(n));
  std::vector<double> cwc_inv, hlh_inv;
  // sigma2 = H phi; false, with the IRLS ERROR, when one is not positive.
  auto predicted_variances = [&]() {
    for (int c = 0; c < n; ++c) {
      double s = 0.0;
      for (int j = 0; j < nh; ++j) s += H[static_cast<long long>(j) * n + c] * out.phi[j];
      if (!(s > floor)) {
        irls_failed(run, "BECAUSE A PREDICTED VARIANCE IS NOT POSITIVE.");
        return false;
      }
      sigma2[c] = s;
    }
    return true;
  };
  bool converged = false;
  int iteration = 0;
  while (!converged) {
    if (iteration == kIrlsLimit) {
      irls_failed(run, "AFTER 300 ITERATIONS.");
      return false;
    }
    ++iteration;
    if (!predicted_variances()) return false;
    for (int c = 0; c < n; ++c) {
      w[c] = 1.0 / sigma2[c];
      l[c] = 1.0 / (2.0 * sigma2[c] * sigma2[c]);
    }
    if (!invert_square(run, cross_products(C, n, k, w.data()), k, cwc_inv)) return false;
    const std::vector<double> cwy = cross_vector(C, n, k, w.data(), y);
    std::vector<double> gamma(static_cast<std::size_t>(k), 0.0);
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) gamma[i] += cwc_inv[static_cast<std::size_t>(j * k + i)] * cwy[j];
    for (int c = 0; c < n; ++c) {
      double f = 0.0;
      for (int i = 0; i < k; ++i) f += C[static_cast<long long>(i) * n + c] * gamma[i];
      r[c] = y[c] - f;
      r2[c] = r[c] * r[c];
    }
    if (!invert_square(run, cross_products(H, n, nh, l.data()), nh, hlh_inv)) return false;
    const std::vector<double> hlr = cross_vector(H, n, nh, l.data(), r2.data());
    std::vector<double> phi(static_cast<std::size_t>(nh), 0.0);
    for (int i = 0; i < nh; ++i)
      for (int j = 0; j < nh; ++j) phi[i] += hlh_inv[static_cast<std::size_t>(j * nh + i)] * hlr[j];
    double change = 0.0;
    for (int i = 0; i < k; ++i) change = std::max(change, std::fabs(gamma[i] - out.gamma[i]));
    for (int i = 0; i < nh; ++i) change = std::max(change, std::fabs(phi[i] - out.phi[i]));
    out.gamma = gamma;
    out.phi = phi;
    converged = change < 1.0E-4;
  }
  out.iterations = iteration;
  // The variances of the fitted model, which must all be positive too.
  if (!predicted_variances()) return false;
  out.bic = (k + nh) * std::log(static_cast<double>(n));
  for (int c = 0; c < n; ++c)
    if (sigma2[c] > 0.0) out.bic += std::log(sigma2[c]) + r2[c] / sigma2[c];
  out.sandwich.assign(static_cast<std::size_t>(k + nh) * 5, 0.0);
  SW_ML(run, r.data(), sigma2.data(), C, H, n, k, nh, out.sandwich.data());
  const int col = iselhc < 0 ? 0 : iselhc;
  out.se_robust.assign(out.sandwich.begin() + static_cast<long long>(col) * (k + nh),
                       out.sandwich.begin() + static_cast<long long>(col + 1) * (k + nh));
  out.se_gamma.resize(static_cast<std::size_t>(k));
  out.se_phi.resize(static_cast<std::size_t>(nh));
  for (int i = 0; i < k; ++i)
    out.se_gamma[i] = std::sqrt(std::max(cwc_inv[static_cast<std::size_t>(i * k + i)], 0.0));
  for (int i = 0; i < nh; ++i)
    out.se_phi[i] = std::sqrt(std::max(hlh_inv[static_cast<std::size_t>(i * nh + i)], 0.0));
  return true;
}

void XMCOVIN(int n, int k, const double* X, int ldx, const int* vars, double* means, double* S) {
  std::fill(means, means + k, 0.0);
  std::fill(S, S + kd(k + 1), 0.0);
  std::vector<double> d(static_cast<std::size_t>(k));
  for (int c = 0; c < n; ++c) {
    const double t = c + 1.0;
    for (int i = 0; i < k; ++i) {
      const double x = X[static_cast<long long>(vars[i] - 1) * ldx + c];
      d[i] = x - means[i];
      means[i] += d[i] / t;
    }
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j)
        S[kd(i) + j - 1] += d[i - 1] * (X[static_cast<long long>(vars[j - 1] - 1) * ldx + c] - means[j - 1]);
  }
  if (n > 1)
    for (long long i = 0; i < kd(k + 1); ++i) S[i] /= (n - 1);
}

double RSQUARE(int n, int k, const double* X, int ldx, const int* vars, const double* g, double residual) {
  std::vector<double> means(static_cast<std::size_t>(k)), S(static_cast<std::size_t>(kd(k + 1)));
  XMCOVIN(n, k, X, ldx, vars, means.data(), S.data());
  double q = 0.0;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      q += g[i - 1] * S[static_cast<std::size_t>(i >= j ? kd(i) + j - 1 : kd(j) + i - 1)] * g[j - 1];
  return q / (q + residual);
}

}  // namespace zav
