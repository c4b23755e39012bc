// The corrections of an interaction model estimated by least squares on
// its second- and third-order moments: the correction matrix of the
// parameters (INTCOR), the chi-square correction summed over the groups
// (INTCHI) and the trace accumulators of the scaled statistics with the
// robust covariance rows (INTROB). Matrices are by columns, packed ones by
// rows of the lower triangle; r is the caller's 4-byte real scale.
#include <algorithm>
#include <vector>

#include "tests/interactions.h"

namespace zav {

namespace {

long long kd(long long i) { return i * (i - 1) / 2; }  // 1-based row offset

double at(const double* P, int i, int j) { return i >= j ? P[kd(i) + j - 1] : P[kd(j) + i - 1]; }

// C = A' B A, A m x n by columns, B packed of order m; C packed of order n.
std::vector<double> atba(const double* A, const double* B, int m, int n) {
  std::vector<double> BA(static_cast<std::size_t>(m) * n, 0.0);
  for (int c = 0; c < n; ++c)
    for (int i = 1; i <= m; ++i)
      for (int k = 1; k <= m; ++k)
        BA[static_cast<std::size_t>(c) * m + i - 1] += at(B, i, k) * A[static_cast<long long>(c) * m + k - 1];
  std::vector<double> C(static_cast<std::size_t>(kd(n + 1)), 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      for (int k = 0; k < m; ++k)
        C[static_cast<std::size_t>(kd(i) + j - 1)] +=
            A[static_cast<long long>(i - 1) * m + k] * BA[static_cast<std::size_t>(j - 1) * m + k];
  return C;
}

// The full m x n product of the packed P (order m) with A (m x n).
std::vector<double> packed_times(const double* P, const double* A, int m, int n) {
  std::vector<double> Q(static_cast<std::size_t>(m) * n, 0.0);
  for (int c = 0; c < n; ++c)
    for (int i = 1; i <= m; ++i)
      for (int k = 1; k <= m; ++k)
        Q[static_cast<std::size_t>(c) * m + i - 1] += at(P, i, k) * A[static_cast<long long>(c) * m + k - 1];
  return Q;
}

// The transpose of an m x n matrix by columns.
std::vector<double> transposed(const std::vector<double>& A, int m, int n) {
  std::vector<double> T(A.size());
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      T[static_cast<std::size_t>(i) * n + j] = A[static_cast<std::size_t>(j) * m + i];
  return T;
}

}  // namespace

void INTCOR(Run& run, const double* delta, const double* B, float r, int m, int n, const std::int32_t* tied,
            int offset, double* P, double* run_matrix) {
  const double c = -2.0 * static_cast<double>(r);
  const std::vector<double> Q = packed_times(P, delta, m, n);
  std::vector<double> G = atba(Q.data(), B, m, n);
  auto g = [&](int i, int j) -> double& {
    return i >= j ? G[static_cast<std::size_t>(kd(i) + j - 1)] : G[static_cast<std::size_t>(kd(j) + i - 1)];
  };
  for (int k = 0; k < run.INTCOM.NINCON; ++k) {
    const int a = tied[2 * k] - offset, b = tied[2 * k + 1] - offset;
    if (a > n) break;
    if (a < 1 || b < 1 || b > n) continue;
    const double aa = g(a, a);
    for (int h = 1; h <= n; ++h) g(h, b) = g(h, a);
    g(b, b) = aa;
    g(a, b) = aa;
  }
  std::copy(G.begin(), G.end(), P);
  for (int i = 1; i <= n; ++i) {
    double* row = run_matrix + kd(offset + i);
    std::fill(row, row + offset, 0.0);
    for (int j = 1; j <= i; ++j) row[offset + j - 1] = c * g(i, j);
  }
}

void INTCHI(Run& run, const double* delta, const double* V, const double* A, float r, const double* e, int m,
            int n, double cases, double& chi) {
  if (run.IGROUP <= 1) chi = 0.0;
  // X = (A delta) V (A delta)', of order m.
  const std::vector<double> AD = packed_times(A, delta, m, n);
  const std::vector<double> X = atba(transposed(AD, m, n).data(), V, n, m);
  double q = 0.0;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      const double x = 2.0 * static_cast<double>(r) * at(X.data(), i, j) - at(A, i, j);
      q += e[i - 1] * x * e[j - 1];
    }
  chi += cases * q;
}

void INTROB(Run& run, const double* delta, const double* V, const double* Gamma, float r, int m, int n,
            const InteractionRobustForm& form, double* R) {
  const bool full_covariance = form.full_covariance, skip_first = form.skip_first,
             with_means = form.with_means;
  const int p = form.p;
  InteractionTraces& t = run.InteractionTrace;
  if (run.IGROUP <= 1) t = InteractionTraces{};
  const double r2 = 2.0 * static_cast<double>(r);
  // U = I (the constant's diagonal 0 with means) + 2r Y V Y', Y = U delta.
  const int qc = p * (p + 1) / 2 + p + 1;  // the constant's position with means
  std::vector<double> U(static_cast<std::size_t>(kd(m + 1)), 0.0);
  for (int i = 1; i <= m; ++i) U[static_cast<std::size_t>(kd(i) + i - 1)] = with_means && i == qc ? 0.0 : 1.0;
  const std::vector<double> Y = packed_times(U.data(), delta, m, n);
  const std::vector<double> YVY = atba(transposed(Y, m, n).data(), V, n, m);
  for (std::size_t k = 0; k < U.size(); ++k) U[k] += r2 * YVY[k];
  std::vector<double> RR = atba(Y.data(), Gamma, m, n);
  for (double& v : RR) v *= r2;
  if (full_covariance) {
    // V R V.
    std::vector<double> full(static_cast<std::size_t>(n) * n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) full[static_cast<std::size_t>(j - 1) * n + i - 1] = at(V, i, j);
    RR = atba(full.data(), RR.data(), n, n);
  }
  if (R != nullptr) std::copy(RR.begin(), RR.end(), R);
  if (run.units.is_open(run.IOUNIT.job_scratch))
    for (int i = 1; i <= n; ++i)
      run.units.write_unformatted(run.IOUNIT.job_scratch, RR.data() + kd(i),
                                  sizeof(double) * static_cast<std::size_t>(i));
  // t = tr(U Gamma); tr(U Gamma U Gamma) for the third accumulator.
  std::vector<double> UG(static_cast<std::size_t>(m) * m, 0.0);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j)
      for (int k = 1; k <= m; ++k)
        UG[static_cast<std::size_t>(j - 1) * m + i - 1] += at(U.data(), i, k) * at(Gamma, k, j);
  double trace = 0.0, trace2 = 0.0;
  for (int i = 0; i < m; ++i) {
    trace += UG[static_cast<std::size_t>(i) * m + i];
    for (int k = 0; k < m; ++k)
      trace2 += UG[static_cast<std::size_t>(k) * m + i] * UG[static_cast<std::size_t>(i) * m + k];
  }
  if (!skip_first) {
    if (trace <= 0.0) t.T2 = -9.0;
    if (t.T2 >= 0.0) {
      t.T2 += trace * trace / r2;
      t.T3 += trace2;
    }
  }
  t.T1 = (t.T1 < 0.0 || trace <= 0.0) ? -9.0 : t.T1 + trace;
  // The independence model's U0 is diagonal: its trace with Gamma is the
  // weighted sum of Gamma's diagonal.
  if (form.independence == nullptr) return;
  if (run.IGROUP <= 1) t.T0 = 0.0;
  double trace0 = 0.0;
  for (int i = 1; i <= m; ++i) trace0 += form.independence[i - 1] * at(Gamma, i, i);
  t.T0 = (t.T0 < 0.0 || trace0 <= 0.0) ? -9.0 : t.T0 + trace0;
}

}  // namespace zav
