// The greatest lower bound to the reliability of a composite by a
// row-by-row iteration on a factor matrix T, with S - Psi = T T' positive
// semidefinite by construction (after ten Berge, Snijders and Zegers,
// 1981, "Computational aspects of the greatest lower bound to the
// reliability and constrained minimum trace factor analysis",
// Psychometrika 46, 201-213). Each row t_j of T minimises the trace of Psi
// given the other rows: with v = sum over k != j of s_jk t_k, t_j = -v/|v|
// and psi_j = s_jj - |v| while |v| < s_jj, else t_j = -v/s_jj and psi_j = 0.
// Ranks r = n - 1 (n > 3) or n down to 1 are tried until the solution's
// rank agrees with the number of zero eigenvalues of S - Psi.
#include <cmath>
#include <cstddef>

#include "factor/reliability.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

constexpr int kMaxSweeps = 5000;
constexpr double kNotComputed = -9.0;

double packed(const double* S, int i, int j) {  // 0-based
  return i >= j ? S[i * (i + 1) / 2 + j] : S[j * (j + 1) / 2 + i];
}

}  // namespace

void INITT(double* T, int n, int r) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) T[static_cast<std::ptrdiff_t>(j) * n + i] = (j <= i && j < r) ? 1.0 : 0.0;
}

void GLBBW(const double* S, int n, double& bound, int& common, int& rank, double* psi, const GlbWork& work) {
  double *T = work.T, *P = work.P, *v = work.v, *w = work.w, *fv1 = work.fv1, *fv2 = work.fv2;
  const int npack = n * (n + 1) / 2;
  double total = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) total += packed(S, i, j);
  bound = kNotComputed;
  common = rank = 0;
  bool found = false;
  const int r0 = n > 3 ? n - 1 : n;
  auto t = [&](int i, int l) -> double& { return T[static_cast<std::ptrdiff_t>(l) * n + i]; };
  for (int r = r0; r >= 1 && !found; --r) {
    INITT(T, n, r);
    for (int i = 0; i < n; ++i) psi[i] = 0.0;
    double previous = -1.0;
    bool converged = false;
    for (int sweep = 0; sweep < kMaxSweeps && !converged; ++sweep) {
      for (int j = 0; j < n; ++j) {
        double norm = 0.0;
        for (int l = 0; l < n; ++l) {
          double s = 0.0;
          for (int k = 0; k < n; ++k)
            if (k != j) s += packed(S, j, k) * t(k, l);
          v[l] = s;
          norm += s * s;
        }
        norm = std::sqrt(norm);
        const double sjj = packed(S, j, j);
        if (norm > 1e-4) {
          const double scale = norm >= sjj ? sjj : norm;
          for (int l = 0; l < n; ++l) t(j, l) = -v[l] / scale;
          psi[j] = norm >= sjj ? 0.0 : sjj - norm;
        } else {
          double len = 0.0;
          for (int l = 0; l < n; ++l) len += t(j, l) * t(j, l);
          len = std::sqrt(len);
          if (len > 0.0)
            for (int l = 0; l < n; ++l) t(j, l) /= len;
          psi[j] = sjj;
        }
      }
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += psi[i];
      const double value = 1.0 - sum / total;
      converged = std::abs(value - previous) <= 1e-6;
      previous = value;
    }
    bool failed = !converged;
    if (converged) {
      // Eigenvalues of T T' and of S - Psi, descending.
      int ierr = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
          double s = 0.0;
          for (int l = 0; l < n; ++l) s += t(i, l) * t(j, l);
          P[i * (i + 1) / 2 + j] = s;
        }
      EIGSYM(n, n, npack, P, v, 0, nullptr, fv1, fv2, ierr);
      if (ierr == 0) {
        for (int i = 0; i < npack; ++i) P[i] = S[i];
        for (int i = 0; i < n; ++i) P[i * (i + 1) / 2 + i] -= psi[i];
        EIGSYM(n, n, npack, P, w, 0, nullptr, fv1, fv2, ierr);
      }
      failed = ierr != 0;
      if (!failed) {
        const double tol = 0.001 * std::max(1.0, v[0] + w[0]);
        int npos = 0, nzero = 0;
        bool negative = false;
        for (int i = 0; i < n; ++i) {
          npos += v[i] >= tol;
          nzero += w[i] < tol;
          negative = negative || w[i] <= -tol;
        }
        if (negative) {
          bound = kNotComputed;
          common = rank = -9;
          failed = true;
        } else if (nzero >= npos) {
          bound = previous;
          common = n - nzero;
          rank = npos;
          found = true;
        } else {
          failed = true;
        }
      }
    }
    if (failed && r == 1) {
      bound = kNotComputed;
      common = rank = -9;
    }
  }
  if (!found)
    for (int i = 0; i < n; ++i) psi[i] = kNotComputed;
}

}  // namespace zav
