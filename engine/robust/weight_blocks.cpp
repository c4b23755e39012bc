// The normal-theory weight matrices of the robust statistics (CORREC3,
// ANLWGT, ROBUST1) and their blocks (dsum, SIGDSIG, KRTRAN, CORAUG1 to
// CORAUG3). See weight_blocks.h for the storage and Dsum.
#include "robust/weight_blocks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "numerics/numerics.h"

namespace zav {

namespace {

// Packed position (from 0) of element (i, j) of a packed matrix, either
// order, indices from 1.
inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

inline long mapped(const std::int32_t* map, int i) { return map ? map[i - 1] : i; }

}  // namespace

void dsum(const double* X, const double* Y, int k, double scale, double* out) {
  const int m = k * k, nn = k * (k + 1) / 2;
  const long count = static_cast<long>(nn) * (nn + 1) / 2;
  // Left unset: CROSYM2 writes every element before it reads one. With
  // 100 variables the Kronecker product (p^2 x p^2) alone is 800 MB, whose
  // clearing took seconds without a stop point (platform/stop_signals.h).
  std::unique_ptr<double[]> W(new double[static_cast<std::size_t>(std::max<long>(2L * m, count))]);
  std::unique_ptr<double[]> K(new double[static_cast<std::size_t>(m) * m]);
  std::vector<int> idx(2 * static_cast<std::size_t>(nn));
  CROSYM2(true, k, m, X, Y, W.get(), K.get(), scale, idx.data());
  std::copy(W.get(), W.get() + count, out);
}

void SIGDSIG(const double* Sinv, int k, int i, int j, double* out) {
  // A variance has one term: its score is half the diagonal element.
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b <= a; ++b)
      out[pk(a, b)] = i == j ? 0.5 * Sinv[pk(a, i)] * Sinv[pk(b, i)]
                             : 0.5 * (Sinv[pk(a, i)] * Sinv[pk(b, j)] + Sinv[pk(a, j)] * Sinv[pk(b, i)]);
}

void KRTRAN(int p, const double* K, double* C) {
  int col = 0;
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j, ++col) {
      const double* k1 = K + static_cast<long>((i - 1) * p + j - 1) * p;
      const double* k2 = K + static_cast<long>((j - 1) * p + i - 1) * p;
      double* c = C + static_cast<long>(col) * p;
      for (int r = 0; r < p; ++r) c[r] = i == j ? k1[r] : k1[r] + k2[r];
    }
}

void CORAUG1(const std::int32_t* map, int k, double scale, const double* X, double* R) {
  // Pair a = (i, j) of the block is pair (I, J) of the larger set.
  const int ks = k * (k + 1) / 2;
  std::vector<long> full(static_cast<std::size_t>(ks));
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) full[pk(i, j)] = pk(mapped(map, i), mapped(map, j)) + 1;
  for (int a = 1; a <= ks; ++a)
    for (int b = 1; b <= a; ++b) R[pk(full[a - 1], full[b - 1])] += scale * X[pk(a, b)];
}

void CORAUG2(const std::int32_t* map, int k, double scale, const double* X, double* R, int offset) {
  for (int i = 1; i <= k; ++i) {
    const long row = offset + mapped(map, i);
    for (int l = 1; l <= k; ++l)
      for (int m = 1; m <= l; ++m) {
        const long col = pk(mapped(map, l), mapped(map, m)) + 1;
        R[pk(row, col)] += scale * X[(i - 1) + static_cast<long>(pk(l, m)) * k];
      }
  }
}

void CORAUG3(const std::int32_t* map, int k, double scale, const double* X, double* R, int offset) {
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j)
      R[pk(offset + mapped(map, i), offset + mapped(map, j))] += scale * X[pk(i, j)];
}

void CORREC3(const double* s, const double* e, const double* A, int k, bool means, int information_kind,
             double* W) {
  const int ks = k * (k + 1) / 2;
  const int n = means ? ks + k : ks;
  std::fill(W, W + static_cast<long>(n) * (n + 1) / 2, 0.0);
  const bool expected = information_kind == 1;
  std::vector<double> block(static_cast<std::size_t>(ks) * (ks + 1) / 2);
  dsum(A, A, k, expected ? 0.5 : -0.5, block.data());
  CORAUG1(nullptr, k, 1.0, block.data(), W);
  if (means) CORAUG3(nullptr, k, 1.0, A, W, ks);
  if (expected) return;
  // The observed form: G = S + r r', B = A G A.
  std::vector<double> G(s, s + ks), B(static_cast<std::size_t>(ks)), work(static_cast<std::size_t>(k));
  const double* r = means ? e + ks : nullptr;
  if (r)
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) G[pk(i, j)] += r[i - 1] * r[j - 1];
  std::vector<int> kd(static_cast<std::size_t>(k));
  INITKD(kd.data(), k);
  MLPMTX(G.data(), B.data(), A, kd.data(), k, work.data());
  dsum(A, B.data(), k, 1.0, block.data());
  CORAUG1(nullptr, k, 1.0, block.data(), W);
  if (!means) return;
  // v = -A r; the p x p^2 product A (x) v' reduced to p x p*.
  std::vector<double> v(static_cast<std::size_t>(k)), full(static_cast<std::size_t>(k) * k);
  MLPSVC(k, A, r, v.data());
  for (double& x : v) x = -x;
  SYM(A, full.data(), k, ks);
  std::vector<double> K(static_cast<std::size_t>(k) * k * k), C(static_cast<std::size_t>(k) * ks);
  CROSS(KroneckerShape{k, k, 1, k}, full.data(), v.data(), K.data(), StorageDimensions{k, k, 1, k, k, k * k});
  KRTRAN(k, K.data(), C.data());
  CORAUG2(nullptr, k, 1.0, C.data(), W, ks);
}

void ANLWGT(int p, const double* R, const double* B, double* W, bool negate) {
  const int ps = p * (p + 1) / 2;
  dsum(R, R, p, 0.5, W);
  int a = 0;
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) {
      ++a;
      if (i == j) {
        for (int b = 1; b < a; ++b) W[pk(a, b)] = 0.0;
        W[pk(a, a)] = 1.0;
        continue;
      }
      int b = 0;
      for (int k = 1; k <= p && b < a; ++k)
        for (int l = 1; l <= k && b < a; ++l) {
          ++b;
          if (k == l) {
            W[pk(a, b)] = 0.0;
            continue;
          }
          W[pk(a, b)] -= R[pk(i, j)] * R[pk(k, l)] * (B[pk(i, k)] + B[pk(j, k)] + B[pk(i, l)] + B[pk(j, l)]);
        }
    }
  if (negate)
    for (long x = 0; x < static_cast<long>(ps) * (ps + 1) / 2; ++x) W[x] = -W[x];
}

bool gamma_keeps_means_block(const Run& run) {
  return run.SPECIFICATIONS.MissingMode == kMissingTS || run.SPECIFICATIONS.MissingMode == kMissingPair ||
         run.BWVARS.IANALY == 12;
}

bool ROBUST1(Run& run, int mode, const Robust1Arguments& a, double* Gamma, double* W) {
  const int k = a.k, ks = k * (k + 1) / 2;
  // Gamma's means block (rows and columns ks + 1 .. ks + k) from a packed
  // k x k matrix, unless the data pass's Gamma holds its own.
  // A correlation structure with means (CM) keeps the distribution-free
  // covariance of its means, that of the raw variables: the matrix its
  // weight is formed from holds correlations, no covariance of those means
  // unless every variance is 1.
  auto set_means_block = [&](const double* X, bool diagonal_inverse) {
    if (gamma_keeps_means_block(run) || a.correlation) return;
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) {
        double v = X[pk(i, j)];
        if (diagonal_inverse) v = i == j && v != 0.0 ? 1.0 / v : 0.0;
        Gamma[pk(ks + i, ks + j)] = v;
      }
  };
  // The correlations' weight and, the sample means being independent of
  // the sample correlations under normality, F in the means' block.
  // The model's weight (mode 2) is the expected form whatever the
  // information: the sandwich's middle is the derivative of the gradient
  // in the sample moments, W Delta as a covariance structure's weight
  // gives it (ROBUST adds the mean residuals' part under SE=OBSERVED).
  // CORREC3's observed form is the Hessian in the model's moments, which
  // is no such derivative once the moments do not fit.
  auto weight = [&](const double* F, int information_kind) {
    if (a.correlation) {
      std::fill(W, W + static_cast<long>(ks + k) * (ks + k + 1) / 2, 0.0);
      ANLWGT(k, F, a.B, W, false);
      CORAUG3(nullptr, k, 1.0, F, W, ks);
    } else
      CORREC3(a.s, a.e, F, k, true, information_kind, W);
  };
  if (mode == 1) {
    // The independence model's covariances diag(1/x_ii) of ML's and GLS's
    // X = diag(1/s_ii); LS's X is the identity, its model's the same
    // diag(s_ii).
    if (a.method == 1) {
      std::vector<double> D(static_cast<std::size_t>(ks), 0.0);
      for (int i = 1; i <= k; ++i) D[pk(i, i)] = a.s[pk(i, i)];
      set_means_block(D.data(), false);
    } else {
      set_means_block(a.X, true);
    }
    // The independence model fits the means freely: in the observed form
    // its mean residuals are 0 (the model's would tie the independence
    // trace to the structural model).
    if (!a.correlation && (run.SPECIFICATIONS.ISEOPT == 2 || run.SPECIFICATIONS.ISEOPT == 3) &&
        !a.expected_form) {
      std::vector<double> e0(a.e, a.e + ks + k);
      std::fill(e0.begin() + ks, e0.end(), 0.0);
      CORREC3(a.s, e0.data(), a.X, k, true, 2, W);
    } else {
      weight(a.X, a.expected_form ? 1 : run.SPECIFICATIONS.ISEOPT);
    }
    return true;
  }
  if (mode == 2) {
    // LS weighs the covariances and the means by the identity; Gamma's
    // means block, the covariance of the means, is then the sample one.
    // (Formed from Sigma itself, the weight would be no LS weight, and
    // from the weight's own identity no covariance of the means.)
    if (a.method == 1) {
      std::vector<double> I(static_cast<std::size_t>(ks), 0.0);
      for (int i = 1; i <= k; ++i) I[pk(i, i)] = 1.0;
      set_means_block(a.s, false);
      weight(I.data(), 1);
      return true;
    }
    std::vector<double> F(a.Sigma, a.Sigma + ks);
    set_means_block(F.data(), false);
    {
      std::vector<int> ipv(static_cast<std::size_t>(k));
      std::vector<double> w1(static_cast<std::size_t>(k)), w2(static_cast<std::size_t>(k));
      double logdet = 0.0, det = 0.0;
      int code = 0;
      INVSYM(run, k, F.data(), {ipv.data(), w1.data(), w2.data()}, 1.0e-6f, -1, "ROBSTMOM", logdet, det,
             code);
      if (code == 1) return false;
    }
    weight(F.data(), 1);
    return true;
  }
  set_means_block(a.s, false);
  return true;
}

}  // namespace zav
