// Regularised covariance and weight matrices: the eigenvectors of the sample
// matrix are kept and each eigenvalue d_j is replaced by the maximiser of a
// penalised Gaussian likelihood,
//   theta_j = argmax  -n/2 (ln theta + d_j/theta) - lambda/2 (alpha theta
//             + (1 - alpha)/theta),
// whose stationarity condition is lambda alpha theta^2 + n theta - (n d_j +
// lambda (1 - alpha)) = 0. The penalty lambda > 0 and the mixing weight
// alpha in (0, 1) are chosen by k-fold cross-validation (k = min(n, 10)) of
// the Gaussian log-likelihood of the held-out cases,
//   criterion = sum_j ln theta_j + sum_j t_j / theta_j,
// t_j the mean squared projection of the held-out cases on the training
// set's j-th right singular vector (eigenvector of the centred training
// cross-products). Held-out cases are centred by their training set's
// means, so the criterion does not depend on the location of the data. The
// searches alternate over lambda and alpha on three-point grids moved by a
// parabola through the criteria (UPDATE3); every search and the outer loop
// stop after kMaxRounds rounds at the best point met so far. As lambda goes
// to 0 the root tends to d_j, which is used for lambda = 0.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "model/matrix_to_analyse.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

constexpr int kMaxRounds = 50;
constexpr double kHuge = std::numeric_limits<double>::max();

// The scratch of one regularisation, carved from the caller's work array.
struct Regularisation {
  int n = 0, q = 0, k = 0;
  const double* X = nullptr;
  int ldx = 0;
  std::int32_t bounds[10] = {};
  double* data = nullptr;     // n x q: the training (or all) cases, centred and scaled
  double* heldout = nullptr;  // n x q + 1: the held-out cases
  double* crit = nullptr;     // k x 3
  double* sv = nullptr;       // q: eigenvalues of the centred cross-products
  double* theta = nullptr;    // q x 3: shrunken values per grid point
  double* V = nullptr;        // q x q: right singular vectors
  double* totals = nullptr;   // 3
  std::vector<double> means, e, svdwork;
};

// CERNN: eigenvalues of the centred cross-products of the m cases in
// r.data (rows 1..m, leading dimension n), divided by m, from the singular
// values of the centred data / sqrt(m) (DSVDC, right vectors only); then the
// shrunken values for each lambda. The training means go to r.means. code 2
// when DSVDC does not converge, 1 from SHRINKE.
void CERNN(Regularisation& r, int m, const double* lambdas, int count, double alpha, int& code) {
  code = 0;
  const int n = r.n, q = r.q;
  const double scale = 1.0 / std::sqrt(static_cast<double>(m));
  for (int j = 0; j < q; ++j) {
    double* col = r.data + static_cast<long>(j) * n;
    double mean = 0.0;
    for (int i = 0; i < m; ++i) mean += (col[i] - mean) / (i + 1);
    r.means[j] = mean;
    for (int i = 0; i < m; ++i) col[i] = (col[i] - mean) * scale;
  }
  std::fill(r.sv, r.sv + q, 0.0);
  int info = 0;
  DSVDC(r.data, n, m, q, r.sv, r.e.data(), nullptr, 1, r.V, q, r.svdwork.data(), 1, info);
  if (info > 0) {
    code = 2;
    return;
  }
  for (int j = 0; j < q; ++j) r.sv[j] *= r.sv[j];
  SHRINKE(r.sv, q, lambdas, count, alpha, static_cast<double>(m), r.theta, code);
}

// One cross-validated search over the three points of `grid`: lambdas
// (alpha fixed) or alphas (lambda fixed). Ends with CERNN on all n cases
// at the best point, grid(1).
void search(Run& run, Regularisation& r, double* grid, double fixed, bool lambda_mode, int& code) {
  code = 0;
  const int n = r.n, q = r.q, k = r.k;
  int counter = 0;
  double best_point = grid[0], best_value = kHuge;
  for (int round = 1;; ++round) {
    for (int f = 1; f <= k; ++f) {
      for (int point = 0; point < 3; ++point) {
        int m = 0, h = 0;
        SKIPIND(f, k, r.bounds, r.X, r.ldx, q, n, r.data, m);
        const double lambda = lambda_mode ? grid[point] : fixed;
        const double alpha = lambda_mode ? fixed : grid[point];
        CERNN(r, m, &lambda, 1, alpha, code);
        if (code != 0) return;
        COPYIND(f, k, r.bounds, r.X, r.ldx, q, n, r.heldout, h);
        double value = 0.0;
        for (int j = 0; j < q && value < kHuge; ++j) {
          const double th = r.theta[j];
          if (!(th > 0.0) || !std::isfinite(th)) {
            value = kHuge;
            break;
          }
          double t = 0.0;
          for (int i = 0; i < h; ++i) {
            double proj = 0.0;
            for (int l = 0; l < q; ++l)
              proj +=
                  (r.heldout[static_cast<long>(l) * n + i] - r.means[l]) * r.V[static_cast<long>(j) * q + l];
            t += proj * proj;
          }
          if (h > 0) t /= h;
          value += std::log(th) + t / th;
        }
        if (!std::isfinite(value)) value = kHuge;
        r.crit[(f - 1) + point * k] = value;
      }
    }
    for (int point = 0; point < 3; ++point) {
      double total = 0.0;
      for (int f = 0; f < k; ++f) total = std::min(kHuge, total + r.crit[f + point * k]);
      r.totals[point] = total;
      if (total < best_value) {
        best_value = total;
        best_point = grid[point];
      }
    }
    UPDATE3(run, grid, r.totals, counter, lambda_mode);
    if (counter <= 0) break;
    if (round >= kMaxRounds) {
      grid[0] = best_point;
      break;
    }
  }
  int m = 0;
  SKIPIND(k + 1, k, r.bounds, r.X, r.ldx, q, n, r.data, m);
  const double lambda = lambda_mode ? grid[0] : fixed;
  const double alpha = lambda_mode ? fixed : grid[0];
  CERNN(r, m, &lambda, 1, alpha, code);
}

// COVRSUB: the regularised matrix of packed S (order q) from the n cases of
// X, to S (overwrite) or to `out`. `work` holds 2nq + 2q^2 + 5q + 37 reals.
void COVRSUB(Run& run, double* S, const double* X, int ldx, int n, int q, double* out, double* work,
             bool overwrite, int& code) {
  code = 0;
  if (n < 2) {
    code = 2;
    return;
  }
  const long nq = static_cast<long>(n) * q, qq = static_cast<long>(q) * q,
             packed = static_cast<long>(q) * (q + 1) / 2;
  Regularisation r;
  r.n = n;
  r.q = q;
  r.k = std::min(n, 10);
  r.X = X;
  r.ldx = ldx;
  double* w = work;
  double* eigenvalues = w;
  w += q;
  double* Z = w;
  w += qq;
  r.data = w;
  w += nq;
  r.crit = w;
  w += 30;
  double* lambdas = w;
  w += 3;
  r.sv = w;
  w += q;
  r.theta = w;
  w += 3L * q;
  r.V = w;
  w += qq;
  r.totals = w;
  w += 3;
  r.heldout = w;
  r.means.assign(q, 0.0);
  r.e.assign(q + 1, 0.0);
  r.svdwork.assign(n + 1, 0.0);
  fold_bounds(n, r.k, r.bounds);

  // Eigenvectors of S, from a copy (EIGSYM destroys its matrix).
  std::vector<double> copy(S, S + packed), fv1(q), fv2(q);
  int ierr = 0;
  EIGSYM(q, q, static_cast<int>(packed), copy.data(), eigenvalues, 1, Z, fv1.data(), fv2.data(), ierr);
  if (ierr != 0) {
    code = 2;
    return;
  }
  double alpha = 0.5;
  const double D = std::sqrt((1.0 - alpha) / alpha);
  double lmax = 0.0;
  for (int i = 0; i < q; ++i)
    lmax = std::max(lmax, std::fabs(0.5 * (D * n * eigenvalues[i] / (1.0 - alpha) - n / alpha)) / (0.01 * D));
  lambdas[0] = 0.1;
  lambdas[1] = (0.1 + lmax) / 2.0;
  lambdas[2] = lmax;
  double best = lambdas[0];
  for (int round = 1; round <= kMaxRounds; ++round) {
    const double middle = lambdas[1];
    search(run, r, lambdas, alpha, true, code);
    if (code != 0) return;
    best = lambdas[0];
    if (middle != 0.0 && std::fabs(best - middle) / std::fabs(middle) < 0.001) break;
    const double old_alpha = alpha;
    double alphas[3] = {0.01, alpha, 0.99};
    search(run, r, alphas, best, false, code);
    if (code != 0) return;
    alpha = alphas[0];
    if (std::fabs(alpha - old_alpha) / old_alpha < 0.001) break;
    lambdas[0] = 0.25 * best;
    lambdas[1] = best;
    lambdas[2] = 1.75 * best;
  }
  // The shrunken values of the chosen point on all n cases.
  int m = 0;
  SKIPIND(r.k + 1, r.k, r.bounds, X, ldx, q, n, r.data, m);
  CERNN(r, m, &best, 1, alpha, code);
  if (code != 0) return;
  ADAT(Z, r.theta, overwrite ? S : out, q, q);
}

}  // namespace

void fold_bounds(int n, int k, std::int32_t* bounds) {
  const double s = static_cast<double>(n) / k;
  for (int w = 1; w < k; ++w) bounds[w - 1] = static_cast<std::int32_t>(s * w + 0.5);
  bounds[k - 1] = n;
}

void SKIPIND(int f, int k, const std::int32_t* bounds, const double* X, int ldx, int q, int n, double* out,
             int& rows) {
  const int lo = f <= k ? (f == 1 ? 0 : bounds[f - 2]) : n;
  const int hi = f <= k ? bounds[f - 1] : n;
  rows = 0;
  for (int i = 0; i < n; ++i) {
    if (i >= lo && i < hi) continue;
    for (int j = 0; j < q; ++j) out[static_cast<long>(j) * n + rows] = X[static_cast<long>(j) * ldx + i];
    ++rows;
  }
}

void COPYIND(int f, int k, const std::int32_t* bounds, const double* X, int ldx, int q, int n, double* out,
             int& rows) {
  (void)k;
  const int lo = f == 1 ? 0 : bounds[f - 2];
  const int hi = bounds[f - 1];
  rows = 0;
  for (int i = lo; i < hi; ++i) {
    for (int j = 0; j < q; ++j) out[static_cast<long>(j) * n + rows] = X[static_cast<long>(j) * ldx + i];
    ++rows;
  }
}

void SHRINKE(const double* d, int q, const double* lambdas, int count, double alpha, double n, double* theta,
             int& code) {
  code = 0;
  if (q > 0 && d[q - 1] < 0.0) {
    code = 1;
    return;
  }
  for (int g = 0; g < count; ++g) {
    const double lambda = lambdas[g], la = lambda * alpha;
    for (int j = 0; j < q; ++j) {
      double& t = theta[static_cast<long>(g) * q + j];
      if (la == 0.0) {
        t = d[j];
      } else {
        t = (-n + std::sqrt(n * n + 4.0 * la * (n * d[j] + lambda * (1.0 - alpha)))) / (2.0 * la);
      }
    }
  }
}

void UPDATE3(Run& run, double* g, const double* c, int& counter, bool lambda_mode) {
  counter += 1;
  int order[3];
  SORTDV(c, 3, order);
  const int i1 = order[0] - 1, i2 = order[1] - 1, i3 = order[2] - 1;
  const float dc2 = static_cast<float>(c[i2] - c[i1]), dc3 = static_cast<float>(c[i3] - c[i1]);
  const float dg2 = static_cast<float>(g[i2] - g[i1]), dg3 = static_cast<float>(g[i3] - g[i1]);
  const auto finish = [&] {
    g[0] = g[i1];
    counter = 0;
  };
  if (dc2 <= 0.0f || dc3 < 0.005f * std::fabs(static_cast<float>(c[i1]))) {
    finish();
    return;
  }
  if (lambda_mode && dc3 > 20.0f * dc2) {
    g[i3] += 0.05 * g[i2];
    return;
  }
  const float a[3] = {0.0f, dg2, dg3}, f[3] = {0.0f, dc2, dc3};
  const bool ok[3] = {true, true, true};
  const double offset = QUADFIT(a, f, ok);
  if (std::fabs(offset) > 0.005 * std::fabs(g[i1])) {
    g[i3] = offset + g[i1];
    int idx[3];
    SORTDV(g, 3, idx);
    PRMUDV(run, g, 3, idx);
    return;
  }
  if (counter <= 5 || lambda_mode) {
    g[0] = (g[0] + g[1]) / 2.0;
    return;
  }
  finish();
}

void CROSSP(int p, int pstar, int ldx, int n, const double* X, const double* means, double* e,
            bool mean_structure, double* Z) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < p; ++j) e[j] = X[static_cast<long>(j) * ldx + i] - means[j];
    if (mean_structure) e[p] = 1.0;
    long col = 0;
    for (int a = 0; a < pstar; ++a)
      for (int b = 0; b <= a; ++b) Z[col++ * n + i] = e[b] * e[a];
  }
}

std::int64_t covreg_need(int n, int p) {
  const std::int64_t n64 = n, p64 = p;
  return 2 * n64 * p64 + 2 * p64 * p64 + 5 * p64 + 37;
}

std::int64_t weitreg_need(int n, int p, bool mean_structure) {
  const std::int64_t pstar = mean_structure ? p + 1 : p, c = pstar * (pstar + 1) / 2, d = c * (c + 1) / 2,
                     n64 = n;
  return n64 * d + d + 2 * c * c + 5 * c + 2 * n64 * c + 37;
}

void COVREG(Run& run, double* S, double* J, const RegularisedCases& cases,
            const RegularisationScratch& scratch, std::int64_t& needed, int& code) {
  const double* X = cases.X;
  const int ldx = cases.ldx, n = cases.n, p = cases.p;
  double* work = scratch.work;
  const std::int64_t available = scratch.available;
  needed = covreg_need(n, p);
  code = 0;
  if (available < needed) return;
  COVRSUB(run, S, X, ldx, n, p, J, work, run.TECH.REGCOV != 0, code);
}

void WEITREG(Run& run, double* W, const double* means, bool mean_structure, const RegularisedCases& cases,
             const RegularisationScratch& scratch, std::int64_t& needed, int& code) {
  const double* X = cases.X;
  const int ldx = cases.ldx, n = cases.n, p = cases.p;
  double* work = scratch.work;
  const std::int64_t available = scratch.available;
  const int pstar = mean_structure ? p + 1 : p;
  const std::int64_t c = static_cast<std::int64_t>(pstar) * (pstar + 1) / 2, n64 = n;
  needed = weitreg_need(n, p, mean_structure);
  code = 0;
  if (available < needed) return;
  double* Z = work;
  std::vector<double> e(pstar);
  CROSSP(p, pstar, ldx, n, X, means, e.data(), mean_structure, Z);
  COVRSUB(run, W, Z, n, n, static_cast<int>(c), nullptr, work + n64 * c, true, code);
}

}  // namespace zav
