// The reduced-gradient treatment of linear equality constraints: PVTREC
// eliminates one dependent parameter per constraint by Gauss-Jordan
// elimination with complete pivoting; REDUCEM reduces the information
// matrix and the gradient to the independent parameters; XPNDCE, XPNDIN,
// XPNDH and XPNDP take the estimates, status codes, swept information
// matrix and bounds back to all parameters in their natural order.
//
// PERM lists the parameters in the reduced order, the r = n - q
// independent ones first; dependent parameter i (reduced position r + i) is
// sum_j K(i, j) x_j - K(i, r + 1), K of q rows (column-major).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

double& packed_at(double* A, int i, int j) {  // 1-based, either order
  if (i < j) std::swap(i, j);
  return A[static_cast<long long>(i) * (i - 1) / 2 + j - 1];
}

}  // namespace

bool PVTREC(Run& run, const float* C, const float* CC, int q, int n, float tol, ReducedSpace& out) {
  const int ldw = q;
  std::vector<double> W(static_cast<std::size_t>(q) * (n + 1), 0.0);
  auto w = [&](int k, int j) -> double& { return W[static_cast<std::size_t>(j - 1) * ldw + (k - 1)]; };
  for (int k = 1; k <= q; ++k) {
    for (int j = 1; j <= n; ++j) w(k, j) = C[static_cast<std::size_t>(k - 1) * n + (j - 1)];
    w(k, n + 1) = CC[k - 1];
  }
  std::vector<int> iperm(static_cast<std::size_t>(n));
  for (int j = 1; j <= n; ++j) iperm[j - 1] = j;
  for (int k = 1; k <= q; ++k) {
    double big = 0.0;
    int pr = 0, pc = 0;
    for (int c = k; c <= n; ++c)
      for (int r = k; r <= q; ++r)
        if (std::fabs(w(r, c)) > big) {
          big = std::fabs(w(r, c));
          pr = r;
          pc = c;
        }
    if (!(big > static_cast<double>(tol))) {
      if (SHOWMSG(run, 1, 4)) {
        report_blank(run);
        report(run, " *** ERROR *** REDUCED GRADIENT METHOD CANNOT BE USED DUE TO TOLERANCE PROBLEMS.");
      }
      return false;
    }
    if (pc != k) {
      for (int r = 1; r <= q; ++r) std::swap(w(r, k), w(r, pc));
      std::swap(iperm[k - 1], iperm[pc - 1]);
    }
    if (pr != k)
      for (int j = k; j <= n + 1; ++j) std::swap(w(k, j), w(pr, j));
    const double pivot = w(k, k);
    for (int j = k + 1; j <= n + 1; ++j) w(k, j) /= pivot;
    w(k, k) = 1.0;
    for (int i = 1; i <= q; ++i) {
      if (i == k) continue;
      const double f = w(i, k);
      for (int j = k + 1; j <= n + 1; ++j) w(i, j) -= f * w(k, j);
      w(i, k) = 0.0;
    }
  }
  const int r = n - q;
  out.n = n;
  out.q = q;
  out.r = r;
  out.perm.assign(static_cast<std::size_t>(n), 0);
  for (int j = 1; j <= r; ++j) out.perm[j - 1] = iperm[q + j - 1];
  for (int i = 1; i <= q; ++i) out.perm[r + i - 1] = iperm[i - 1];
  out.K.assign(static_cast<std::size_t>(q) * (r + 1), 0.0);
  for (int j = 1; j <= r + 1; ++j)
    for (int i = 1; i <= q; ++i) out.K[static_cast<std::size_t>(j - 1) * q + (i - 1)] = -w(i, q + j);
  return true;
}

void REDUCEM(const ReducedSpace& x, double* H, double* g) {
  const int q = x.q, r = x.r;
  const int* P = x.perm.data();
  auto K = [&](int i, int j) { return x.K[static_cast<std::size_t>(j - 1) * q + (i - 1)]; };
  auto h = [&](int a, int b) { return packed_at(H, P[a - 1], P[b - 1]); };  // reduced positions
  std::vector<double> hr(static_cast<std::size_t>(r) * (r + 1) / 2, 0.0);
  // H_id K (r x r) and H_dd K (q x r), then the reduced matrix.
  std::vector<double> HidK(static_cast<std::size_t>(r) * r, 0.0), HddK(static_cast<std::size_t>(q) * r, 0.0);
  for (int a = 1; a <= r; ++a)
    for (int b = 1; b <= r; ++b) {
      double v = 0.0;
      for (int k = 1; k <= q; ++k) v += h(a, r + k) * K(k, b);
      HidK[static_cast<std::size_t>(a - 1) * r + (b - 1)] = v;
    }
  for (int k = 1; k <= q; ++k)
    for (int b = 1; b <= r; ++b) {
      double v = 0.0;
      for (int l = 1; l <= q; ++l) v += h(r + k, r + l) * K(l, b);
      HddK[static_cast<std::size_t>(k - 1) * r + (b - 1)] = v;
    }
  for (int a = 1; a <= r; ++a)
    for (int b = 1; b <= a; ++b) {
      double v = h(a, b) + HidK[static_cast<std::size_t>(a - 1) * r + (b - 1)] +
                 HidK[static_cast<std::size_t>(b - 1) * r + (a - 1)];
      for (int k = 1; k <= q; ++k) v += K(k, a) * HddK[static_cast<std::size_t>(k - 1) * r + (b - 1)];
      hr[static_cast<std::size_t>(a) * (a - 1) / 2 + b - 1] = v;
    }
  std::vector<double> gr(static_cast<std::size_t>(r), 0.0);
  for (int a = 1; a <= r; ++a) {
    double v = g[P[a - 1] - 1];
    for (int k = 1; k <= q; ++k) v += K(k, a) * g[P[r + k - 1] - 1];
    gr[a - 1] = v;
  }
  std::copy(hr.begin(), hr.end(), H);
  std::copy(gr.begin(), gr.end(), g);
}

void XPNDCE(const ReducedSpace& x, const double* reduced, double* natural) {
  const int q = x.q, r = x.r;
  auto K = [&](int i, int j) { return x.K[static_cast<std::size_t>(j - 1) * q + (i - 1)]; };
  for (int j = 1; j <= r; ++j) natural[x.perm[j - 1] - 1] = reduced[j - 1];
  for (int i = 1; i <= q; ++i) {
    double v = -K(i, r + 1);
    for (int j = 1; j <= r; ++j) v += K(i, j) * reduced[j - 1];
    natural[x.perm[r + i - 1] - 1] = v;
  }
}

void XPNDIN(const ReducedSpace& x, const std::int32_t* reduced, std::int32_t* natural) {
  std::vector<std::int32_t> saved(reduced, reduced + x.r);
  for (int j = 0; j < x.n; ++j) natural[j] = -20;
  for (int j = 1; j <= x.r; ++j) natural[x.perm[j - 1] - 1] = saved[j - 1];
}

void XPNDH(const ReducedSpace& x, double* M) {
  const int n = x.n, q = x.q, r = x.r;
  auto K = [&](int i, int j) { return x.K[static_cast<std::size_t>(j - 1) * q + (i - 1)]; };
  // T = [I; K] in the reduced order; the full matrix T P T'.
  std::vector<double> T(static_cast<std::size_t>(n) * r, 0.0);
  for (int j = 1; j <= r; ++j) T[static_cast<std::size_t>(j - 1) * r + (j - 1)] = 1.0;
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= r; ++j) T[static_cast<std::size_t>(r + i - 1) * r + (j - 1)] = K(i, j);
  std::vector<double> P(static_cast<std::size_t>(r) * (r + 1) / 2);
  std::copy(M, M + P.size(), P.begin());
  std::vector<double> TP(static_cast<std::size_t>(n) * r, 0.0);
  for (int a = 0; a < n; ++a)
    for (int b = 1; b <= r; ++b) {
      double v = 0.0;
      for (int c = 1; c <= r; ++c)
        v += T[static_cast<std::size_t>(a) * r + (c - 1)] * packed_at(P.data(), c, b);
      TP[static_cast<std::size_t>(a) * r + (b - 1)] = v;
    }
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= a; ++b) {
      double v = 0.0;
      for (int c = 0; c < r; ++c)
        v += TP[static_cast<std::size_t>(a - 1) * r + c] * T[static_cast<std::size_t>(b - 1) * r + c];
      packed_at(M, x.perm[a - 1], x.perm[b - 1]) = v;
    }
}

void XPNDP(const ReducedSpace& x, float* PMIN, float* PMAX) {
  std::vector<float> lo(PMIN, PMIN + x.n), hi(PMAX, PMAX + x.n);
  for (int j = 1; j <= x.n; ++j) {
    PMIN[x.perm[j - 1] - 1] = lo[j - 1];
    PMAX[x.perm[j - 1] - 1] = hi[j - 1];
  }
}

void reduced_bounds(const ReducedSpace& x, float* PMIN, float* PMAX) {
  std::vector<float> lo(PMIN, PMIN + x.n), hi(PMAX, PMAX + x.n);
  for (int j = 1; j <= x.n; ++j) {
    PMIN[j - 1] = lo[x.perm[j - 1] - 1];
    PMAX[j - 1] = hi[x.perm[j - 1] - 1];
  }
}

int ORTHCN(Run& run, int n, int q, const float* C, double* U, float tol) {
  if (q < 1) return 0;
  std::vector<double> X(static_cast<std::size_t>(n) * q);
  for (std::size_t k = 0; k < X.size(); ++k) X[k] = C[k];
  std::vector<double> sv(static_cast<std::size_t>(std::min(n + 1, q)) + 1, 0.0),
      e(static_cast<std::size_t>(q) + 1, 0.0), work(static_cast<std::size_t>(n) + 1, 0.0);
  int info = 0;
  DSVDC(X.data(), n, n, q, sv.data(), e.data(), U, n, nullptr, 1, work.data(), 10, info);
  // The last n - q left vectors span the directions that keep the
  // constraints only when C has full column rank q; a rank below q (two
  // equal constraints, say) would leave directions that break one of them.
  const bool full_rank = q <= n && info == 0 && sv[q - 1] > static_cast<double>(tol) * sv[0];
  if (!full_rank) {
    if (SHOWMSG(run, 3, 53)) {
      report_blank(run);
      report(run, " *** NOTE *** REDUCED-DERIVATIVE STATISTICS CANNOT BE");
      report(run, std::string(14, ' ') + "CALCULATED BECAUSE OF NUMERICAL PROBLEMS.");
    }
    return 1;
  }
  for (int j = 1; j <= n - q; ++j)
    for (int i = 1; i <= n; ++i)
      U[static_cast<std::size_t>(j - 1) * n + (i - 1)] = U[static_cast<std::size_t>(q + j - 1) * n + (i - 1)];
  return 0;
}

void IN2CON(int n, int q, int m, const float* C, std::int32_t* pairs, bool skip) {
  for (int i = 1; i <= m; ++i) {
    std::int32_t* pair = pairs + 2 * (i - 1);
    pair[0] = pair[1] = 0;
    if (skip) continue;
    const float* column = C + static_cast<std::size_t>(q - m + i - 1) * n;
    int first = 0, last = 0;
    for (int j = 1; j <= n; ++j) {
      if (column[j - 1] == 0.0f) continue;  // NaN counts as non-zero
      if (first == 0) first = j;
      last = j;
    }
    if (first != last) {
      pair[0] = first;
      pair[1] = last;
    }
  }
}

}  // namespace zav
