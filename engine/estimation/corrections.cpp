// The correction terms of correlation structures (ANLCOR) and their
// helpers (INVSM2, MLPSMD).
//
// For a correlation structure with unit diagonal, the normal-theory
// function is corrected by the quadratic form of the diagonal residuals
// g = diag(e W) in Ccor = (W o S + I)^-1 (GLS), (W o Sigma + I)^-1 (ML) or
// 1/2 I (LS), and its gradient and information by the per-parameter
// diagonals X_k = diag(dSigma_k W) (Browne and Shapiro 1986).
//
// The LS sandwich of a correlation structure of continuous variables takes
// as its middle matrix the normal-theory covariance of the sample
// correlations at the model (normal_correlation_gamma).
#include <algorithm>
#include <cmath>
#include <vector>

#include "categorical/categorical.h"
#include "estimation/estimation_kernel.h"
#include "estimation/one_group_steps.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

}  // namespace

void INVSM2(double* C, float tol, int& status) {
  int flags[2] = {1, 1};
  double w[2], d[2], logdet = 0.0;
  int left = 0;
  bool neg = false, posdef = true;
  PVTSYM(2, C, flags, w, d, tol, left, logdet, neg, posdef);
  for (int r = 0; r < 3; ++r) C[r] = -C[r];
  status = left > 0 ? 1 : (posdef ? 0 : 2);
}

void MLPSMD(int n, const double* A, const double* B, double* d) {
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += A[pk(i, j) - 1] * B[pk(i, j) - 1];
    d[i - 1] = s;
  }
}

void ANLCOR(Run& run, int mode, const double* e, const double* S, const double* W, const double* delta,
            int method, CorrectionTerms& ct, int* iwork, double* work) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2;
  if (mode != 3) {
    if (!(mode == 2 && (method == 1 || method == 2)) && method <= 3) {
      double* C = ct.Ccor;
      if (method == 1) {
        IDENTY(C, NV);
        for (int i = 1; i <= NV; ++i) C[pk(i, i) - 1] = 0.5;
      } else {
        for (int i = 1; i <= NV; ++i)
          for (int j = 1; j <= i; ++j) {
            const long r = pk(i, j) - 1;
            C[r] = W[r] * (method == 2 ? S[r] : S[r] + e[r]) + (i == j ? 1.0 : 0.0);
          }
        double logdet = 0.0, det = 0.0;
        int code = 0;
        INVSYM(run, NV, C, {iwork, work, work + NV}, run.TECH.TOL, -1, "_ANLCOR_", logdet, det, code);
        if (code == 1)
          for (int r = 0; r < NV2; ++r) C[r] = 0.0;
        if (mode == 1) return;
      }
    }
    MLPSMD(NV, e, W, ct.gcor);
    if (mode == 1 || mode == 2) return;
  }
  if (delta == nullptr || ct.X == nullptr) return;
  for (int k = 1; k <= b.NFREE; ++k)
    MLPSMD(NV, delta + static_cast<long>(k - 1) * NV2, W, ct.X + static_cast<long>(k - 1) * NV);
}

void CORGRD(Run& run, const double* e, const double* W, const double* delta, const CorrectionTerms& ct,
            float o, double* work, const GradientInformation& result, int method) {
  double *h = result.h, *H = result.H;
  const int shift = result.shift;
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, NP = b.NFREE;
  const long nn = static_cast<long>(NV) * NV;
  const bool ls = method == 1;
  // Full NV x NV products: P = e W, and Q_k = dSigma_k W (W = I under LS).
  auto full_product = [&](const double* A, double* out) {
    for (int i = 1; i <= NV; ++i)
      for (int j = 1; j <= NV; ++j) {
        double s = 0.0;
        if (ls) {
          s = A[pk(i, j) - 1];
        } else {
          for (int l = 1; l <= NV; ++l) s += A[pk(i, l) - 1] * W[pk(l, j) - 1];
        }
        out[(j - 1) * NV + (i - 1)] = s;
      }
  };
  double* P = work;
  double* Q = work + nn;
  full_product(e, P);
  for (int k = 1; k <= NP; ++k) full_product(delta + static_cast<long>(k - 1) * NV2, Q + (k - 1) * nn);
  // tr(A B) of two full matrices.
  auto trace_product = [&](const double* A, const double* B) {
    double s = 0.0;
    for (int i = 0; i < NV; ++i)
      for (int j = 0; j < NV; ++j) s += A[j * NV + i] * B[i * NV + j];
    return s;
  };
  // d_a' C d_b with C = Ccor (packed), or the identity under LS (where
  // Ccor = 1/2 I and the factor 2 of the other methods cancels). Ridge
  // smoothing fits the ML function to the smoothed matrix as it stands,
  // without the diagonal terms (see FUNVL and CGSTAR), so its gradient and
  // information take none either.
  const bool ridge = run.SPECIFICATIONS.SmoothingMode == 2;
  auto correction = [&](const double* da, const double* db) {
    double s = 0.0;
    if (ridge) return s;
    for (int i = 1; i <= NV; ++i) {
      if (ls) {
        s += da[i - 1] * db[i - 1];
        continue;
      }
      for (int j = 1; j <= NV; ++j) s += 2.0 * da[i - 1] * ct.Ccor[pk(i, j) - 1] * db[j - 1];
    }
    return s;
  };
  for (int a = 1; a <= NP; ++a) {
    const double* Qa = Q + (a - 1) * nn;
    const double* da = ct.X + static_cast<long>(a - 1) * NV;
    h[a - 1] = o * (-trace_product(P, Qa) + correction(da, ct.gcor));
    double* row = H + static_cast<long>(shift) * a + static_cast<long>(a) * (a - 1) / 2;
    for (int c = 1; c <= a; ++c) {
      const double* Qc = Q + (c - 1) * nn;
      const double* dc = ct.X + static_cast<long>(c - 1) * NV;
      row[c - 1] = o * (trace_product(Qa, Qc) - correction(da, dc));
    }
  }
}

// Normal data: N cov(s_ij, s_kl) = p_ik p_jl + p_il p_jk for the
// standardised covariances P of the model, which STEIGER carries to the
// correlations (unit standard deviations, the model correlations in its
// formula).
void normal_correlation_gamma(int nv, const double* sigma, std::vector<double>& gamma) {
  const long n2 = static_cast<long>(nv) * (nv + 1) / 2;
  std::vector<double> sd(static_cast<std::size_t>(nv), 1.0), P(static_cast<std::size_t>(n2));
  for (long i = 1; i <= nv; ++i) sd[i - 1] = std::sqrt(sigma[pk(i, i) - 1]);
  for (long i = 1; i <= nv; ++i)
    for (long j = 1; j <= i; ++j) P[pk(i, j) - 1] = sigma[pk(i, j) - 1] / (sd[i - 1] * sd[j - 1]);
  auto p = [&](long i, long j) { return P[pk(i, j) - 1]; };
  gamma.assign(static_cast<std::size_t>(n2 * (n2 + 1) / 2), 0.0);
  for (long i = 1; i <= nv; ++i)
    for (long j = 1; j <= i; ++j)
      for (long k = 1; k <= nv; ++k)
        for (long l = 1; l <= k; ++l) {
          const long u = pk(i, j), v = pk(k, l);
          if (v <= u) gamma[pk(u, v) - 1] = p(i, k) * p(j, l) + p(i, l) * p(j, k);
        }
  std::vector<double> ones(static_cast<std::size_t>(nv), 1.0), work(gamma.size());
  STEIGER(nv, gamma.data(), P.data(), P.data(), ones.data(), work.data(), false);
}

void normal_correlation_middle(int nv, int np, const double* Delta, const double* sigma, bool means,
                               double scale, double* middle) {
  std::vector<double> gamma;
  if (!means) {
    normal_correlation_gamma(nv, sigma, gamma);
    categorical_ls_middle(nv, np, Delta, gamma.data(), scale, middle);
    return;
  }
  const int k = nv - 1, ks = k * (k + 1) / 2;
  std::vector<double> central;
  central_derivatives(Delta, nv, np, central);
  // The correlations' rows alone, then their block.
  std::vector<double> rows(static_cast<std::size_t>(ks) * (np > 0 ? np : 1));
  for (int t = 0; t < np; ++t)
    std::copy_n(central.begin() + static_cast<long>(t) * (ks + k), ks,
                rows.begin() + static_cast<long>(t) * ks);
  normal_correlation_gamma(k, sigma, gamma);
  categorical_ls_middle(k, np, rows.data(), gamma.data(), scale, middle);
  for (int x = 0; x < np; ++x)
    for (int y = 0; y <= x; ++y) {
      const double* dx = central.data() + static_cast<long>(x) * (ks + k) + ks;
      const double* dy = central.data() + static_cast<long>(y) * (ks + k) + ks;
      double sum = 0.0;
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) sum += dx[i] * sigma[packed_at(i, j)] * dy[j];
      middle[x * (x + 1) / 2 + y] += scale * sum;
    }
}

}  // namespace zav
