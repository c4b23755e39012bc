// The distribution-free weights: the quadratic form e' Gamma^-1 e of the
// residual moments with its gradient and information (ADFSUB; in the
// pairwise-likelihood route the thresholds are moments and parameters
// too, their derivatives by DRVGCM; for a latent interaction model the
// third-order moments too), and the
// asymptotic covariance of correlations from that of the covariances
// (STEIGER).
#include <cmath>
#include <utility>
#include <vector>

#include "categorical/categorical.h"
#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"
#include "tests/tests.h"

namespace zav {

void ADFSUB(Run& run, AdfArguments& x) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, np = b.NFREE + (x.pairwise ? run.ThresholdTotal : 0);
  const int kind = b.IANALY;
  int n = constant_in_variables(kind) ? NV2 - 1 : NV2;
  if (x.moments > 0) n = x.moments;
  // A group with means takes its residuals in central form; under CM every
  // group's central block is its correlation structure.
  const bool M = kind == 1 || kind == 12 || kind == 3;
  auto G = [&](int r, int c) -> double {  // 1-based, packed symmetric
    if (r < c) std::swap(r, c);
    return x.gamma[static_cast<long long>(r) * (r - 1) / 2 + c - 1];
  };
  if (x.sweep) {
    // Every moment is swept but the variances of a correlation structure,
    // whose rows are identity rows (STEIGER); their diagonal becomes -1.
    std::vector<int> ipv(static_cast<std::size_t>(n), 1);
    if (x.correlation) {
      const int R = n < NV2 + (x.pairwise ? run.ThresholdTotal : 0) ? NV - 1 : NV;
      for (int i = 1; i <= R; ++i) {
        const long long k = static_cast<long long>(i) * (i + 1) / 2;
        ipv[static_cast<std::size_t>(k - 1)] = 0;
        x.gamma[k * (k + 1) / 2 - 1] = -1.0;
      }
    }
    std::vector<double> w(static_cast<std::size_t>(n) + 1), d(static_cast<std::size_t>(n) + 1);
    int nleft = 0;
    double logdet = 0.0;
    bool neg = false, posdef = true;
    PVTSYM(n, x.gamma, ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
    // A weight that is singular, or not positive definite, gives no
    // quadratic form to minimise.
    x.failed = nleft > 0 || !posdef;
  }
  if (x.sweep && !x.function_mode) {
    // In the pairwise route the thresholds' residuals, the caller's,
    // follow the moments, which may stop short of the constant's own
    // moment: only the moments before them are rebuilt.
    const int rebuilt = x.pairwise ? n - run.ThresholdTotal : NV2;
    std::vector<double> sigma(static_cast<std::size_t>(NV2));
    model_sigma(run, *x.g, sigma.data(), x.iteration, false);
    for (int k = 0; k < rebuilt; ++k) x.e[k] = sigma[static_cast<std::size_t>(k)] - x.S[k];
  }
  if (x.function_mode) {
    if (x.accumulator != nullptr) {
      if (run.IGROUP <= 1) *x.accumulator = 0.0;
      *x.accumulator -= 2.0 * static_cast<double>(x.o) * QFORM(x.e, x.gamma, n);
    }
    for (int i = 0; i < np; ++i) {
      x.status[i] = x.status[x.status_offset + i];
      if (x.status[i] != 50) x.status[i] = 20;
    }
  } else {
    DERIV(run, *x.g, true, x.KD, x.delta, x.D, x.E,
          CorrelationRule{x.correlation, x.iteration >= 0, x.status}, x.ld);
    // The thresholds' rows and columns follow the model's block.
    if (x.pairwise) {
      const GcmModel m{.ISP = x.g->ISP,
                       .PHIR = x.g->PHIR(run),
                       .PHIR1 = x.g->PHIR1(run),
                       .ISG = x.g->ISG,
                       .GAMR = x.g->GAMR(run),
                       .GAMR1 = x.g->GAMR1(run),
                       .ISB = x.g->ISB,
                       .BETR = x.g->BETR(run),
                       .BETR1 = x.g->BETR1(run)};
      DRVGCM(run, x.ld, m, x.g->CE + b.NFREE, x.threshold_counts, x.delta);
    }
    if (x.interaction != nullptr) INTDRV(run, *x.interaction, x.delta, x.ld, x.interaction_mode);
    // A mean of an independent factor leaves its products in DERIV's raw
    // columns; the central moments (of a correlation structure with means
    // its correlations, whose unit diagonal then holds again) do not have
    // them.
    if (M && !x.pairwise && x.interaction == nullptr && x.moments <= 0)
      central_mean_columns(run, *x.g, x.iteration, np, n, x.delta, x.ld,
                           CorrelationRule{x.correlation, x.iteration >= 0, x.status});
  }
  std::vector<double> work(static_cast<std::size_t>(NV) + 1);
  if (M) MMANDS(x.e, x.S, work.data(), NV, 4);
  const double o2 = 2.0 * static_cast<double>(x.o);
  std::vector<double> y(static_cast<std::size_t>(n));
  for (int i = 1; i <= np; ++i) {
    const double* di = x.delta + static_cast<long long>(i - 1) * x.ld;
    for (int r = 1; r <= n; ++r) {
      double v = 0.0;
      for (int c = 1; c <= n; ++c) v += G(r, c) * di[c - 1];
      y[static_cast<std::size_t>(r - 1)] = v;
    }
    double he = 0.0;
    for (int r = 0; r < n; ++r) he += y[static_cast<std::size_t>(r)] * x.e[r];
    x.h[i - 1] = o2 * he;
    if (x.no_information || x.H == nullptr) continue;
    for (int j = 1; j <= i; ++j) {
      const double* dj = x.delta + static_cast<long long>(j - 1) * x.ld;
      double v = 0.0;
      for (int r = 0; r < n; ++r) v += y[static_cast<std::size_t>(r)] * dj[r];
      x.H[static_cast<long long>(i) * (i - 1) / 2 + static_cast<long long>(x.shift) * i + j - 1] = -o2 * v;
    }
  }
  if (M) MMANDS(x.e, x.S, work.data(), NV, 2);
}

void STEIGER(int n, double* gamma, const double* R, const double* R2, const double* sd, double* work,
             bool add) {
  if (n < 1) return;
  // Packed positions: of the pair (i, j) among the pairs, and of an element
  // of a packed matrix; both symmetric, 1-based.
  auto pair = [](int i, int j) -> long long {
    if (i < j) std::swap(i, j);
    return static_cast<long long>(i) * (i - 1) / 2 + j;
  };
  auto at = [](long long p, long long q) -> long long {
    if (p < q) std::swap(p, q);
    return p * (p - 1) / 2 + q - 1;
  };
  // a(ij, kl) = gamma(ij, kl) / (s_i s_j s_k s_l).
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      for (int k = 1; k <= n; ++k)
        for (int l = 1; l <= k; ++l) {
          const long long p = pair(i, j), q = pair(k, l);
          if (q > p) continue;
          work[at(p, q)] = gamma[at(p, q)] / (sd[i - 1] * sd[j - 1] * sd[k - 1] * sd[l - 1]);
        }
  auto a = [&](int i, int j, int k, int l) { return work[at(pair(i, j), pair(k, l))]; };
  auto rho = [&](int i, int j) {
    const long long q = pair(i, j) - 1;
    return add ? R[q] + R2[q] : R[q];
  };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      for (int k = 1; k <= n; ++k)
        for (int l = 1; l <= k; ++l) {
          const long long p = pair(i, j), q = pair(k, l);
          if (q > p) continue;
          double v;
          if (i == j && k == l && i == k) {
            v = 1.0;
          } else if (i == j || k == l) {
            v = 0.0;
          } else {
            const double rij = rho(i, j), rkl = rho(k, l);
            v = a(i, j, k, l) +
                0.5 * (0.5 * rij * rkl * (a(i, i, k, k) + a(j, j, k, k) + a(i, i, l, l) + a(j, j, l, l)) -
                       rij * (a(i, i, k, l) + a(j, j, k, l)) - rkl * (a(i, j, k, k) + a(i, j, l, l)));
          }
          gamma[at(p, q)] = v;
        }
}

}  // namespace zav
