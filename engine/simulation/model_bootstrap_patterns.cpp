// The transformation of the model-based bootstrap's third variant for
// incomplete data: one matrix Sigma* for all patterns, the root of the
// score of the patterns' normal likelihoods
//   g(Sigma*) = sum_j n_j (A_j Sigma* B_j Sigma* A_j - A_j),
// A_j the inverse of the target's block of pattern j's observed variables
// and B_j the pattern's covariance matrix (divisor n_j), both padded with
// zeros to order p. With one complete pattern the root solves
// Sigma* S Sigma* = Sigma, so that cases times Sigma* have the target
// covariance. Newton's method on the p(p+1)/2 distinct elements, from the
// identity: the derivative of A Sigma* B Sigma* A in the direction D is
// A D B Sigma* A + A Sigma* B D A, whose vec is (W2 (x) A) vec D plus its
// transpose's, W2 = A Sigma* B; GDOTADD sums the two positions of an
// off-diagonal element and doubles a diagonal one's single position.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "numerics/numerics.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

std::size_t packed(int i, int j) {  // 0-based, i >= j
  return static_cast<std::size_t>(i) * (i + 1) / 2 + j;
}

double packed_at(const double* a, int i, int j) { return i >= j ? a[packed(i, j)] : a[packed(j, i)]; }

// C = A B for full p x p matrices (column-major).
void product(const std::vector<double>& A, const std::vector<double>& B, std::vector<double>& C, int p) {
  C.assign(static_cast<std::size_t>(p) * p, 0.0);
  for (int j = 0; j < p; ++j)
    for (int k = 0; k < p; ++k) {
      const double b = B[static_cast<std::size_t>(j) * p + k];
      if (b == 0.0) continue;
      for (int i = 0; i < p; ++i)
        C[static_cast<std::size_t>(j) * p + i] += A[static_cast<std::size_t>(k) * p + i] * b;
    }
}

}  // namespace

void GETOBS(int m, const int* observed, const double* packed_matrix, double* full) {
  for (int i = 0; i < m; ++i)
    for (int j = 0; j <= i; ++j) {
      const double v = packed_at(packed_matrix, observed[i], observed[j]);
      full[static_cast<std::size_t>(j) * m + i] = v;
      full[static_cast<std::size_t>(i) * m + j] = v;
    }
}

void GDOTADD(int q, int p2, const int* pairs, double s, const double* K, double* H) {
  for (int j = 0; j < q; ++j) {
    const int* pj = pairs + 2 * j;
    const double w = pj[1] == 0 ? 2.0 : 1.0;
    for (int i = 0; i < q; ++i) {
      const int* pi = pairs + 2 * i;
      double sum = 0.0;
      for (int a = 0; a < 2; ++a) {
        if (pj[a] == 0) continue;
        for (int b = 0; b < 2; ++b) {
          if (pi[b] == 0) continue;
          sum += K[static_cast<std::size_t>(pi[b] - 1) * p2 + (pj[a] - 1)];
        }
      }
      H[static_cast<std::size_t>(i) * q + j] += s * w * sum;
    }
  }
}

int BBSVKH(Run& run, int p, int npatterns, const std::int32_t* observed, const double* target, int unit,
           double* sigma_star) {
  const std::size_t record = 1 + static_cast<std::size_t>(p) + static_cast<std::size_t>(p) * (p + 1) / 2;
  std::vector<double> records(record * static_cast<std::size_t>(std::max(npatterns, 0)));
  run.units.rewind(unit);
  for (int t = 0; t < npatterns; ++t)
    if (run.units.read_unformatted(unit, records.data() + record * t, sizeof(double) * record) <
        static_cast<long long>(sizeof(double) * record))
      return 1;
  return BBSVKH(run, p, npatterns, observed, target, records.data(), sigma_star);
}

int BBSVKH(Run& run, int p, int npatterns, const std::int32_t* observed, const double* target,
           const double* records, double* sigma_star) {
  const int q = p * (p + 1) / 2, p2 = p * p;
  const std::size_t record = 1 + static_cast<std::size_t>(p) + static_cast<std::size_t>(q);
  // The duplication pairs: element (i, j), i >= j, sits at vec positions
  // i p + j + 1 and, off the diagonal, j p + i + 1.
  std::vector<int> pairs(2 * static_cast<std::size_t>(q));
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      const std::size_t k = packed(i, j);
      pairs[2 * k] = i * p + j + 1;
      pairs[2 * k + 1] = i == j ? 0 : j * p + i + 1;
    }
  std::fill(sigma_star, sigma_star + q, 0.0);
  for (int i = 0; i < p; ++i) sigma_star[packed(i, i)] = 1.0;
  std::vector<double> g(static_cast<std::size_t>(q)), H(static_cast<std::size_t>(q) * q);
  std::vector<double> A, B, S, W1, W2, W3, W1t, K(static_cast<std::size_t>(p2) * p2);
  std::vector<int> ip(static_cast<std::size_t>(q));
  for (int iteration = 1; iteration <= 100; ++iteration) {
    std::fill(g.begin(), g.end(), 0.0);
    std::fill(H.begin(), H.end(), 0.0);
    S.assign(static_cast<std::size_t>(p2), 0.0);
    for (int i = 0; i < p; ++i)
      for (int j = 0; j < p; ++j) S[static_cast<std::size_t>(j) * p + i] = packed_at(sigma_star, i, j);
    for (int t = 0; t < npatterns; ++t) {
      const double* rec = records + record * t;
      const double n = rec[0];
      std::vector<int> obs;
      for (int i = 0; i < p; ++i)
        if (observed[static_cast<std::size_t>(t) * p + i] != 0) obs.push_back(i);
      const int m = static_cast<int>(obs.size());
      if (m == 0 || n <= 0.0) continue;
      // The inverse of the target's observed block.
      std::vector<double> block(static_cast<std::size_t>(m) * (m + 1) / 2);
      for (int i = 0; i < m; ++i)
        for (int j = 0; j <= i; ++j) block[packed(i, j)] = packed_at(target, obs[i], obs[j]);
      std::vector<int> ipv(static_cast<std::size_t>(m));
      std::vector<double> w1(static_cast<std::size_t>(m)), w2(static_cast<std::size_t>(m));
      double logdet = 0.0, det = 0.0;
      int code = 0;
      INVSYM(run, m, block.data(), {ipv.data(), w1.data(), w2.data()}, 0.0f, -1, "_SIGMAJ_", logdet, det,
             code);
      if (code == 1) return 1;
      A.assign(static_cast<std::size_t>(p2), 0.0);
      B.assign(static_cast<std::size_t>(p2), 0.0);
      const double* sums = rec + 1;
      const double* cross = rec + 1 + p;
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
          const int a = obs[i], b = obs[j];
          A[static_cast<std::size_t>(b) * p + a] = i >= j ? block[packed(i, j)] : block[packed(j, i)];
          B[static_cast<std::size_t>(b) * p + a] = packed_at(cross, a, b) / n - (sums[a] / n) * (sums[b] / n);
        }
      product(A, S, W1, p);
      product(W1, B, W2, p);
      W1t.assign(static_cast<std::size_t>(p2), 0.0);
      for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
          W1t[static_cast<std::size_t>(j) * p + i] = W1[static_cast<std::size_t>(i) * p + j];
      product(W2, W1t, W3, p);
      CROSS(KroneckerShape{p, p, p, p}, W2.data(), A.data(), K.data(), StorageDimensions{p, p, p, p, p2, p2});
      GDOTADD(q, p2, pairs.data(), n, K.data(), H.data());
      for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j) {
          const std::size_t at = static_cast<std::size_t>(j) * p + i;
          g[packed(i, j)] += n * (W3[at] - A[at]);
        }
    }
    int ierr = 0;
    INVSQM(run, H.data(), q, 0.0, ierr, ip.data(), 0);
    if (ierr != 0) return 1;
    std::vector<double> step(static_cast<std::size_t>(q), 0.0);
    double s = 0.0;
    for (int i = 0; i < q; ++i) {
      for (int j = 0; j < q; ++j) step[i] += H[static_cast<std::size_t>(j) * q + i] * g[j];
      s += std::fabs(step[i]);
    }
    if (s <= 0.0001) return 0;
    const double scale = std::max(1.0, s);
    for (int i = 0; i < q; ++i) sigma_star[i] -= step[i] / scale;
  }
  return -1;
}

}  // namespace zav
