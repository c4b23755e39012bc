// Satorra-Zavezed robust statistics (ROBUST, ROBCAS) and the robust
// information records. See satorra_zavezed.h.
//
// The independence model's residual weight U0 = W0 - W0 K (K'W0K)^-1 K'W0
// (K selecting the variances) needs no inversion: W0 is the weight of a
// diagonal matrix diag(d), and K'W0K = diag(d_i^2 / 2), so (K'W0K)^-1 is
// diag(2 / d_i^2) = diag(2 s_ii^2) with d_i = 1/s_ii; the routine adds
// (W0 K) diag(-2 s_ii^2) (W0 K)'.
#include "robust/satorra_zavezed.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/numerics.h"
#include "robust/weight_blocks.h"
#include "robust/weighted_chisquares.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

inline std::size_t packed_size(long n) { return static_cast<std::size_t>(n * (n + 1) / 2); }

// The weight W (packed n x n) of the weight-defining matrix X (packed
// k x k): ROBUST1 with means, ANLWGT for a correlation structure, else
// the expected normal-theory form; in an elliptical pass the model's
// weight is the elliptical one. False when ROBUST1 fails.
bool weight_of(Run& run, const RobustArguments& a, const double* X, int mode, double* W) {
  const bool elliptical = mode == 2 && !a.correlation && (a.ell_a != 1.0 || a.ell_delta != 0.0);
  if (a.means) {
    Robust1Arguments r1;
    r1.k = a.k;
    r1.X = X;
    r1.Sigma = a.Sigma;
    r1.s = a.s;
    r1.e = a.e;
    r1.B = a.B;
    r1.correlation = a.correlation;
    r1.method = a.method;
    r1.expected_form = mode == 1 && a.identity_metric;
    if (!ROBUST1(run, mode, r1, a.Gamma, W)) return false;
    if (elliptical) elliptical_weight(a.k, X, a.ell_a, a.ell_delta, W, true);
    return true;
  }
  // Ridge smoothing fits the ML function to the smoothed matrix without
  // the correlation structure's diagonal terms: its weight is the
  // covariances' own, the variances' rows of Gamma left out as for any
  // correlation structure.
  if (a.correlation && run.SPECIFICATIONS.SmoothingMode != 2)
    ANLWGT(a.k, X, a.B, W, false);
  else if (mode == 1)
    CORREC3(a.s, a.e, X, a.k, false, a.identity_metric ? 1 : run.SPECIFICATIONS.ISEOPT, W);
  else
    dsum(X, X, a.k, 0.5, W);
  if (elliptical) elliptical_weight(a.k, X, a.ell_a, a.ell_delta, W);
  return true;
}

// Step 3: tr(U0 Gamma) of the independence model into IndependenceTrace.
void independence_trace(Run& run, const RobustArguments& a) {
  const int n = a.n, k = a.k;
  std::vector<double> A0(packed_size(k), 0.0);
  for (int i = 1; i <= k; ++i) A0[pk(i, i)] = a.d[i - 1];
  // d = -(K'W0 K)^-1 makes U0 the residual weight of the diagonal model
  // in W0's own metric: -2 s_ii^2 for ML's A0 = diag(1/s_ii), and
  // -2 / a0_ii^2 for LS, whose A0 is the identity (the LS weight itself);
  // a correction in any other metric would leave U0 no projection.
  for (int i = 1; i <= k; ++i) {
    const double sii = a.s[pk(i, i)];
    a.d[i - 1] = a.method == 1 ? -2.0 / (A0[pk(i, i)] * A0[pk(i, i)]) : -2.0 * sii * sii;
  }
  std::vector<double> W0(packed_size(n), 0.0);
  weight_of(run, a, A0.data(), 1, W0.data());
  // W0 K: column j is column (j, j) of W0.
  std::vector<double> WK(static_cast<std::size_t>(n) * k, 0.0);
  for (int j = 1; j <= k; ++j) {
    const long col = pk(j, j) + 1;
    if (col > n) continue;
    for (int r = 1; r <= n; ++r) WK[(j - 1) * static_cast<std::size_t>(n) + (r - 1)] = W0[pk(r, col)];
  }
  std::vector<double> add(packed_size(n));
  ADAT(WK.data(), a.d, add.data(), n, k);
  for (std::size_t x = 0; x < add.size(); ++x) W0[x] += add[x];
  // With a mean structure the independence model fits the means freely
  // (its degrees of freedom count the covariances alone), and its weight
  // has no means-by-covariances block: the residual weight of the means
  // is 0. Left in, their block A0 would add k to the trace. A mean the
  // independence model holds fixed keeps its row: of the diagonal A0 its
  // residual weight is A0's own, beside ROBUST1's means block, the
  // independence model's covariances diag(s_ii): 1 to the trace each in
  // ML's and GLS's metric diag(1/s_ii), s_ii in LS's.
  if (a.means)
    for (int r = k * (k + 1) / 2 + 1; r <= n; ++r) {
      if (a.fixed_means != nullptr && a.fixed_means[r - k * (k + 1) / 2 - 1] != 0) continue;
      for (int c = 1; c <= n; ++c) W0[pk(r, c)] = 0.0;
    }
  // GLS takes ROBNUL's trace of the covariances from the cases, and here
  // the rows of the fixed means alone; a correlation structure's
  // independence model, Sigma = I by either method, is in ML's metric.
  const bool fixed_rows_only = a.method == 2 && !a.correlation;
  if (fixed_rows_only && !(a.means && a.fixed_means != nullptr)) return;
  if (fixed_rows_only)
    for (int r = 1; r <= k * (k + 1) / 2; ++r)
      for (int c = 1; c <= n; ++c) W0[pk(r, c)] = 0.0;
  // In an elliptical pass the independence model's weight is
  // a W0 - delta w0 w0', and w0 (1/d_i at the variances) lies in the
  // span of W0 K, which the projection takes out: U0 is a times the
  // normal-theory one.
  const double t = a.ell_a * TRACE(W0.data(), a.Gamma, n);
  run.IndependenceTrace =
      std::isfinite(t) && run.IndependenceTrace != -9.0 ? run.IndependenceTrace + t : -9.0;
}

// Steps 5 to 7: U, the robust middle matrix H and the sandwich M H M.
// With the observed information (`observed`) of a mean structure by ML
// or GLS, M is minus the inverse of the Hessian of the fit function, and
// G, the sandwich's middle, the derivative of the gradient in the sample
// moments, so that M H M is the delta method's covariance of the
// estimates as they move with the sample moments (for a covariance
// structure by ML that derivative is W Delta itself, as by ELS, whose
// observed bread M then inverts, W its elliptical weight of I; GLS's
// includes its weight S^-1 moving with the sample covariances).
void model_matrices(const RobustArguments& a, RobustResults& r, const double* W, bool observed) {
  const int n = a.n, q = a.q;
  const double twoc = 2.0 * a.c;
  std::vector<double> Delta(static_cast<std::size_t>(n) * q);
  for (int j = 0; j < q; ++j)
    std::copy(a.Delta + static_cast<long>(j) * a.ld, a.Delta + static_cast<long>(j) * a.ld + n,
              Delta.begin() + static_cast<long>(j) * n);
  std::vector<double> G(static_cast<std::size_t>(n) * q);
  if (a.fit_rows != nullptr)
    std::copy(a.fit_rows, a.fit_rows + G.size(), G.begin());
  else
    MLPSFL(n, q, W, Delta.data(), G.data());
  if (observed) observed_middle_rows(a, G.data(), n);
  std::vector<double> GMG(packed_size(n));
  ABAT(G.data(), a.M, GMG.data(), n, q, 0, 0);
  for (std::size_t x = 0; x < GMG.size(); ++x) r.U[x] = W[x] + twoc * GMG[x];
  ATBA(G.data(), a.Gamma, r.H.data(), q, n, 0, 0);
  for (double& h : r.H) h *= twoc;
  if (a.sandwich) {
    std::vector<int> kd(static_cast<std::size_t>(q));
    INITKD(kd.data(), q);
    std::vector<double> work(static_cast<std::size_t>(q));
    r.sandwich.assign(packed_size(q), 0.0);
    MLPMTX(r.H.data(), r.sandwich.data(), a.M, kd.data(), q, work.data());
  }
}

// The arguments of an LS pass's normal-theory weight (see
// RobustArguments::trace_A): ML's form of trace_A (and of trace_Sigma for
// the means, trace_B for a correlation structure), on a copy of Gamma, so
// that Gamma's means block stays the one the pass took.
RobustArguments normal_arguments(const RobustArguments& a, std::vector<double>& Gamma) {
  RobustArguments v = a;
  v.A = a.trace_A;
  if (a.correlation) v.B = a.trace_B;
  if (a.means) v.Sigma = a.trace_Sigma;
  v.method = 3;
  v.sandwich = false;
  v.ell_a = 1.0;
  v.ell_delta = 0.0;
  Gamma.assign(a.Gamma, a.Gamma + packed_size(a.n));
  v.Gamma = Gamma.data();
  return v;
}

// V of `v` (packed n x n) and the information 2c Delta'V Delta (packed
// q x q). False when the weight cannot be formed.
bool normal_weight_information(Run& run, const RobustArguments& v, std::vector<double>& V,
                               std::vector<double>& H) {
  const int n = v.n, q = v.q;
  V.assign(packed_size(n), 0.0);
  if (!weight_of(run, v, v.A, 2, V.data())) return false;
  std::vector<double> D(static_cast<std::size_t>(n) * q);
  for (int j = 0; j < q; ++j)
    std::copy(v.Delta + static_cast<long>(j) * v.ld, v.Delta + static_cast<long>(j) * v.ld + n,
              D.begin() + static_cast<long>(j) * n);
  H.assign(packed_size(q), 0.0);
  if (q > 0) ATBA(D.data(), V.data(), H.data(), q, n, 0, 0);
  for (double& h : H) h *= 2.0 * v.c;
  return true;
}

// An LS pass's U in the normal-theory metric of a.trace_A (see
// RobustArguments) into r.U; false when its weight or inverse fails.
bool normal_theory_residual_weight(Run& run, const RobustArguments& a, RobustResults& r) {
  const int n = a.n, q = a.q;
  std::vector<double> Gamma, V, H, Mv;
  RobustArguments v = normal_arguments(a, Gamma);
  if (!normal_weight_information(run, v, V, H)) return false;
  if (a.trace_M != nullptr)
    Mv.assign(a.trace_M, a.trace_M + packed_size(q));
  else if (!inverse_over_span(run, a.M, H.data(), q, Mv))
    return false;
  v.M = Mv.data();
  RobustResults rv;
  rv.U.assign(packed_size(n), 0.0);
  rv.H.assign(packed_size(q), 0.0);
  model_matrices(v, rv, V.data(), false);
  r.U.swap(rv.U);
  return true;
}

// Step 10d: the eigenvalues of U Gamma and their Imhof probability.
void imhof_probability(Run& run, const RobustArguments& a, const RobustResults& r) {
  const int n = a.n;
  std::vector<double> A1(static_cast<std::size_t>(n) * n), wr(n), wi(n), fv1(n);
  std::vector<int> iv1(n);
  std::vector<std::int32_t> mult(n);
  MLPSYM(n, r.U.data(), a.Gamma, A1.data());
  int ierr = 0;
  EIGREL(n, n, A1.data(), wr.data(), wi.data(), 0, nullptr, iv1.data(), fv1.data(), ierr);
  if (ierr != 0) {
    run.ImhofProbability = -1.0;
    run.ImhofStatus = 5;
    return;
  }
  IMHOFP(run, n, wr.data(), wi.data(), mult.data());
}

}  // namespace

bool observed_middle(const Run& run, const RobustArguments& a) {
  return (run.SPECIFICATIONS.ISEOPT == 2 || run.SPECIFICATIONS.ISEOPT == 3) && a.means &&
         (a.method == 3 || a.method == 2) && !a.correlation && a.ell_a == 1.0 && a.ell_delta == 0.0;
}

void observed_middle_rows(const RobustArguments& a, double* G, int n) {
  if (a.method == 2) {
    weight_residual_rows(a.k, a.A, a.e, {a.Delta, a.ld, a.q}, G, n);
    return;
  }
  // e's means are mu - m.
  const int ks = a.k * (a.k + 1) / 2;
  std::vector<double> r(static_cast<std::size_t>(a.k));
  for (int i = 0; i < a.k; ++i) r[i] = -a.e[ks + i];
  mean_residual_rows(a.k, a.A, r.data(), {a.Delta, a.ld, a.q}, G, n);
}

// -Q (Q'H Q)^-1 Q' (packed q x q) with Q the orthonormal basis of the
// span of M's columns (its rank counted by the singular values above
// 1e-10 of the first): the inverse of the information H over the
// directions M's own inverse runs in (the constraints and the bounds
// kept). False when the decomposition or the inversion fails.
bool inverse_over_span(Run& run, const double* M, const double* H, int q, std::vector<double>& out) {
  std::vector<double> F(static_cast<std::size_t>(q) * q);
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= q; ++j) F[static_cast<std::size_t>(j - 1) * q + i - 1] = M[pk(i, j)];
  std::vector<double> sv(static_cast<std::size_t>(q) + 2), ev(static_cast<std::size_t>(q) + 1),
      Q(static_cast<std::size_t>(q) * q), work(static_cast<std::size_t>(q) + 1);
  int info = 0;
  DSVDC(F.data(), q, q, q, sv.data(), ev.data(), Q.data(), q, nullptr, 1, work.data(), 10, info);
  if (info != 0) return false;
  int r = 0;
  while (r < q && sv[static_cast<std::size_t>(r)] > 1.0e-10 * sv[0]) ++r;
  out.assign(packed_size(q), 0.0);
  if (r == 0) return true;
  // Q'H Q, packed r x r.
  std::vector<double> HQ(static_cast<std::size_t>(q) * r, 0.0), C(packed_size(r), 0.0);
  for (int j = 0; j < r; ++j)
    for (int i = 1; i <= q; ++i)
      for (int l = 1; l <= q; ++l)
        HQ[static_cast<std::size_t>(j) * q + i - 1] +=
            H[pk(i, l)] * Q[static_cast<std::size_t>(j) * q + l - 1];
  for (int a = 1; a <= r; ++a)
    for (int b = 1; b <= a; ++b)
      for (int i = 0; i < q; ++i)
        C[pk(a, b)] +=
            Q[static_cast<std::size_t>(a - 1) * q + i] * HQ[static_cast<std::size_t>(b - 1) * q + i];
  std::vector<int> ipv(static_cast<std::size_t>(r));
  std::vector<double> w1(static_cast<std::size_t>(r)), w2(static_cast<std::size_t>(r));
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, r, C.data(), {ipv.data(), w1.data(), w2.data()}, 1.0e-6f, -1, "ROBUSTLS", logdet, det, code);
  if (code != 0) return false;
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= i; ++j) {
      double v = 0.0;
      for (int a = 1; a <= r; ++a)
        for (int b = 1; b <= r; ++b)
          v += Q[static_cast<std::size_t>(a - 1) * q + i - 1] * C[pk(a, b)] *
               Q[static_cast<std::size_t>(b - 1) * q + j - 1];
      out[pk(i, j)] = -v;
    }
  return true;
}

// An elliptical pass weighs the moments by the inverse of their elliptical
// covariance, (kappa + 1) W^-1 + kappa sigma sigma', which is
// a W - delta w w' (a = 1/(kappa + 1), delta Browne's constant, w the
// moments' coefficients in tr(X (S - Sigma)): x_ii for a variance, 2 x_ij
// for a covariance), the second derivatives of the elliptical function
// whose information M inverts. The normal-theory W beside that M would
// leave U no projection. With means, the elliptical function of the
// augmented moments: to second order in the residuals its trace term
// holds the covariances alone (an intercept's coefficient
// tr(X_aug dSigma_aug) is 0), and its quadratic term weighs the means by
// X, so the means' block is a X.
void elliptical_weight(int k, const double* X, double a, double delta, double* W, bool means) {
  std::vector<double> w(packed_size(k));
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) w[pk(i, j)] = (i == j ? 1.0 : 2.0) * X[pk(i, j)];
  const long n = static_cast<long>(w.size());
  for (long r = 1; r <= n; ++r)
    for (long c = 1; c <= r; ++c) W[pk(r, c)] = a * W[pk(r, c)] - delta * w[r - 1] * w[c - 1];
  for (long r = n + 1; means && r <= n + k; ++r)
    for (long c = 1; c <= r; ++c) W[pk(r, c)] *= a;
}

void mean_residual_rows(int k, const double* A, const double* r, const ColumnBlock& Delta, double* G, int n) {
  const int ks = k * (k + 1) / 2;
  std::vector<double> v(static_cast<std::size_t>(k), 0.0), w(static_cast<std::size_t>(k));
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) v[i - 1] += A[pk(i, j)] * r[j - 1];
  for (int c = 0; c < Delta.q; ++c) {
    const double* d = Delta.columns + static_cast<long>(c) * Delta.ld;
    for (int l = 1; l <= k; ++l) {
      double x = 0.0;
      for (int m = 1; m <= k; ++m) x += d[pk(l, m)] * v[m - 1];
      w[l - 1] = x;
    }
    for (int i = 1; i <= k; ++i) {
      double y = 0.0;
      for (int l = 1; l <= k; ++l) y += A[pk(i, l)] * w[l - 1];
      G[static_cast<long>(c) * n + ks + i - 1] += y;
    }
  }
}

void weight_residual_rows(int k, const double* A, const double* e, const ColumnBlock& Delta, double* G,
                          int n) {
  const int ks = k * (k + 1) / 2;
  const std::size_t kk = static_cast<std::size_t>(k) * k;
  auto at = [k](int i, int j) { return static_cast<std::size_t>(j - 1) * k + i - 1; };
  // AEA = A R A (full), v = A r.
  std::vector<double> AE(kk), AEA(kk, 0.0), v(static_cast<std::size_t>(k), 0.0);
  MLPSYM(k, A, e, AE.data());
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) {
      for (int l = 1; l <= k; ++l) AEA[at(i, j)] += AE[at(i, l)] * A[pk(l, j)];
      v[i - 1] += A[pk(i, j)] * e[ks + j - 1];
    }
  std::vector<double> AD(kk), B(kk), w(static_cast<std::size_t>(k));
  for (int c = 0; c < Delta.q; ++c) {
    const double* d = Delta.columns + static_cast<long>(c) * Delta.ld;
    // B_c = (A dSigma_c) AEA + v (A dmu_c)'.
    MLPSYM(k, A, d, AD.data());
    for (int i = 1; i <= k; ++i) {
      w[i - 1] = 0.0;
      for (int j = 1; j <= k; ++j) w[i - 1] += A[pk(i, j)] * d[ks + j - 1];
    }
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= k; ++j) {
        double x = v[i - 1] * w[j - 1];
        for (int l = 1; l <= k; ++l) x += AD[at(i, l)] * AEA[at(l, j)];
        B[at(i, j)] = x;
      }
    double* g = G + static_cast<long>(c) * n;
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) g[pk(i, j)] += i == j ? B[at(i, i)] : B[at(i, j)] + B[at(j, i)];
  }
}

bool normal_theory_information(Run& run, const RobustArguments& a, std::vector<double>& H) {
  std::vector<double> Gamma, V;
  return normal_weight_information(run, normal_arguments(a, Gamma), V, H);
}

bool raw_cases_input(const Run& run) {
  const SimulationSettings& sim = run.SIMINF;
  return run.SPECIFICATIONS.INDATA == 3 ||
         (run.SimPresent && (sim.POPULATION == kPopulationMatrix || sim.POPULATION == kPopulationModel));
}

bool robust_route_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  // The two-stage method always takes the robust statistics, its weight
  // matrix being the EM moments' covariance.
  const bool ts = run.SPECIFICATIONS.MissingMode == kMissingTS;
  // Pairwise-present data (MISSING=PAIR): a covariance structure fitted to
  // the pairwise covariances takes them with Gamma of those covariances,
  // the data pass's fourth-order moments over the cases observing all four
  // variables, scaled by the pair counts (several groups each its own).
  // A mean structure likewise, Gamma's means block the covariance of the
  // available-case means and its cross block their third moments over the
  // cases observing all three, both scaled by the counts as the
  // covariances' block; with the expected information or the observed
  // one, whose bread and middle (the gradient's derivative in those
  // moments) are a complete-data fit's of the same function.
  const bool pairwise =
      run.SPECIFICATIONS.MissingMode == kMissingPair &&
      (b.IANALY == 0 ||
       (b.IANALY == 1 && (run.SPECIFICATIONS.ISEOPT == 1 || run.SPECIFICATIONS.ISEOPT == 2))) &&
      run.CorrelationStructureCount == 0;
  // Categorical variables' correlations of pairwise-present data take
  // them from the data pass's weight matrix, the covariance of the
  // correlations estimated each from the cases present on its pair, as
  // of complete data.
  const bool categorical_pairwise = run.SPECIFICATIONS.MissingMode == kMissingPair && b.IANALY == 2 &&
                                    b.CategoricalList[kMaxListVariables] > 0 &&
                                    !run.SPECIFICATIONS.GroupedContinuous;
  // A correlation structure of continuous variables' pairwise-present
  // correlations by GLS or ML with the expected information: Gamma of
  // those correlations by the delta method from the pairwise Gamma of the
  // covariances (above), as of complete data from theirs (several groups
  // each its own).
  const bool pairwise_correlation = run.SPECIFICATIONS.MissingMode == kMissingPair && b.IANALY == 2 &&
                                    b.CategoricalList[kMaxListVariables] == 0 &&
                                    !run.SPECIFICATIONS.GroupedContinuous &&
                                    run.CorrelationStructureCount > 0 && run.SPECIFICATIONS.ISEOPT == 1 &&
                                    (run.SPECIFICATIONS.ITF == 2 || run.SPECIFICATIONS.ITF == 3);
  // With case weights (WT=) likewise: that weight matrix weighs each
  // case's scores, and a correlation structure takes no case-level term.
  const bool categorical_weighted =
      run.SPECIFICATIONS.CaseWeighting > 0 && b.IANALY == 2 && b.CategoricalList[kMaxListVariables] > 0 &&
      !run.SPECIFICATIONS.GroupedContinuous && run.CorrelationStructureCount > 0;
  // Under MISSING=ML a covariance structure, or a mean structure tested in
  // all its moments (TEST=MOMENT) or, its means saturated, in its
  // covariances alone (TEST=COVARIANCE; its constraints bind intercepts or
  // tie one to another parameter, the intercepts' columns leaving, M's
  // covariance block the constrained inverse's), takes the Yuan-Zavezed
  // correction from the case scores (CORECSE, CORREC1; several groups each
  // its own), with the expected or the observed information (SE=), whose
  // form CORREC1 then takes too.
  const bool corrected = run.SPECIFICATIONS.MissingMode == kMissingML && (b.IANALY == 0 || b.IANALY == 1);
  // A mean structure of complete data takes them by ML or GLS with either
  // information, over the central covariances and the means (each group's
  // of several); with the observed one the sandwich's middle is the
  // derivative of the gradient in the sample moments (see ROBUST), by GLS
  // with its weight S^-1 moving with them. (GLS's covariance structures'
  // route leaves that part of the derivative out.)
  // SE=EXACTOBS by ML likewise (one group or several), its bread the
  // exact information; by LS of one group the LS route below, its pass's
  // information the expected one.
  const bool observed_means =
      (run.SPECIFICATIONS.ISEOPT == 2 && b.IANALY == 1 && run.CorrelationStructureCount == 0) ||
      (run.SPECIFICATIONS.ISEOPT == 3 && b.IANALY == 1 && run.CorrelationStructureCount == 0 &&
       ((run.SPECIFICATIONS.ITI == 3 && run.SPECIFICATIONS.ITF == 3) ||
        (run.SPECIFICATIONS.ITI == 1 && run.SPECIFICATIONS.ITF == 1 && run.NGRDEF == 1)));
  const bool means = run.SPECIFICATIONS.MissingMode == kMissingComplete &&
                     (run.SPECIFICATIONS.ITF == 3 || run.SPECIFICATIONS.ITF == 2) &&
                     (run.SPECIFICATIONS.ISEOPT == 1 || observed_means);
  // LS takes them for covariance, mean and correlation structures of
  // complete data, one group's or several groups', the sandwich in the
  // metric of the LS weight (a mean structure with either information:
  // the LS gradient's derivative in the sample moments is the identity
  // weight's), the traces in that of the printed LS chi-square, the
  // normal-theory weight at the LS estimates (RobustArguments::trace_A).
  // Under MISSING=TS likewise for covariance and mean structures, Gamma
  // the two-stage covariance of the EM moments.
  const bool ls = run.SPECIFICATIONS.ITF == 1 &&
                  (run.SPECIFICATIONS.MissingMode == kMissingComplete || (ts && b.IANALY != 2) || pairwise ||
                   categorical_pairwise) &&
                  ((b.IANALY == 0 && run.CorrelationStructureCount == 0) ||
                   (b.IANALY == 1 && (run.SPECIFICATIONS.ISEOPT == 1 || observed_means) &&
                    run.CorrelationStructureCount == 0) ||
                   b.IANALY == 2);
  // The elliptical methods take them for covariance structures of
  // complete data (each group's of several), in the metric of the
  // elliptical weight.
  // A correlation structure with means (CM) of continuous variables takes
  // them by LS, GLS or ML with the expected information, the correlations
  // and the means each in its own weight; with the observed information
  // (one group by LS, GLS or ML alone) M is its inverse, the weight and the
  // middle the expected form's.
  const bool cm_observed = run.SPECIFICATIONS.ISEOPT == 2 && run.NGRDEF == 1 && run.SPECIFICATIONS.ITI >= 1 &&
                           run.SPECIFICATIONS.ITI == run.SPECIFICATIONS.ITF;
  const bool cm = b.IANALY == 3 && run.SPECIFICATIONS.MissingMode == kMissingComplete &&
                  (run.SPECIFICATIONS.ISEOPT == 1 || cm_observed) && run.CorrelationStructureCount > 0 &&
                  b.CategoricalList[kMaxListVariables] == 0 && !run.SPECIFICATIONS.GroupedContinuous;
  // A CV analysis of complete data, fitted as a covariance structure,
  // takes them from its coefficients' Gamma (each group's own): the data
  // pass's (the delta method at the sample coefficients) or under
  // /TECHNICAL CV=M the one at the final coefficients. An RA analysis
  // likewise from its raw moments' Gamma (RMWGT's). By LS, GLS or ML, LS
  // in the metrics of the other LS routes. With the products of
  // CV,2 or RA,2 the data pass's Gamma (each group's) is that of the six
  // variables' moments, the products among them: singular, each product's
  // mean being its factors' raw moment, so the traces and the sandwich
  // stand and no residual-based statistic is formed. With the expected
  // information, or by LS or ML with the observed one: the Hessian of the
  // function of the analysed moments is the bread of the robust sandwich
  // (and by ML of its traces; LS's stay those of the printed chi-square's
  // normal-theory metric), the gradient's derivative in those moments its
  // middle, W Delta (with an RM analysis's mean residuals' part by ML), as
  // of covariance and mean structures. By GLS the note stays: with the
  // weight S^-1 held in that derivative, as of covariance structures, the
  // observed bread can leave tr(U Gamma) below 0 on a plain one-factor
  // model, and moving S^-1 with the analysed moments leaves it further
  // below.
  const bool cv_information =
      run.SPECIFICATIONS.ISEOPT == 1 || (run.SPECIFICATIONS.ISEOPT == 2 && run.SPECIFICATIONS.ITF != 2);
  // Under MISSING=PAIR the first three CV forms (no letter) likewise with
  // the expected information, the coefficients' Gamma by the same delta
  // method from the pairwise Gamma of the covariances and the
  // available-case means (the mean structures' above), at the sample or
  // (CV=M) the model's coefficients; an RA analysis's first three RM forms
  // from the raw moments' Gamma by RMWGT's Jacobian of that pairwise Gamma.
  // Several groups each from its own pairwise Gamma, as of complete data.
  // (CV3's chain moves the variables of the analysed matrix, of Gamma and
  // of the means alike, so CV=M's Jacobian pairs each coefficient with its
  // own variables' means.) The first three forms take
  // the observed information too, by LS or ML as of complete data (the
  // estimation's observed Hessian of the pairwise analysed moments). The
  // fourth forms with CV=M, the letters and the products of CV,2 or RA,2
  // of pairwise-present data keep the note: no independent computation
  // checks them yet.
  const CvRmSettingsRecord& forms = run.CvRmSettings;
  const int pairwise_form = b.IANALY == 10 ? forms.CvForm : forms.RmForm;
  const bool pairwise_information =
      run.SPECIFICATIONS.ISEOPT == 1 || (pairwise_form >= 1 && pairwise_form <= 3);
  // The fourth form by LS, GLS or ML (with the weight at the sample
  // coefficients): the simplex transformation carries the pairwise Gamma
  // as it carries the complete data's.
  const bool pairwise_simplex = pairwise_form == 4 && run.CVSWM == 0;
  const bool pairwise_forms = (pairwise_form >= 1 && pairwise_form <= 3) || pairwise_simplex;
  const bool cv_pairwise = run.SPECIFICATIONS.MissingMode == kMissingPair &&
                           (b.IANALY == 10 || b.IANALY == 11) && pairwise_forms &&
                           run.SPECIFICATIONS.CvRmVariant == 1 && pairwise_information && !forms.QSuffix &&
                           !forms.CvR && !forms.CvC && !forms.CvL && !forms.RmR && !forms.RmC && !forms.RmL;
  const bool cv = (b.IANALY == 10 || b.IANALY == 11) &&
                  (run.SPECIFICATIONS.MissingMode == kMissingComplete || cv_pairwise) &&
                  run.SPECIFICATIONS.ITF >= 1 && run.SPECIFICATIONS.ITF <= 3 && cv_information;
  // An RM analysis, a mean structure of the raw moments and the means, by
  // LS, GLS or ML from their joint Gamma by the delta method (RMWGT's),
  // LS in the metrics of the other LS routes. With the products of RM,2
  // (several groups each its own) the data pass's Gamma of the six
  // variables' raw moments and means, by LS or GLS: its ML fit has no
  // start, the products' variances being set by no generated constraint,
  // and stops at its first iteration, so ML keeps the note.
  // Under MISSING=PAIR the first three RM forms (no letter) likewise by
  // LS, GLS or ML with the expected information, Gamma by the same delta
  // method from the pairwise Gamma of the covariances and the
  // available-case means (each group's of several), also with the
  // observed information, and RM4. The letters and the products of RM,2
  // keep the note there: no independent computation checks them yet.
  const bool rm_pairwise = run.SPECIFICATIONS.MissingMode == kMissingPair && b.IANALY == 12 &&
                           run.SPECIFICATIONS.CvRmVariant == 1 && pairwise_information && pairwise_forms &&
                           !forms.QSuffix && !forms.RmR && !forms.RmC && !forms.RmL;
  const bool rm = b.IANALY == 12 && (run.SPECIFICATIONS.MissingMode == kMissingComplete || rm_pairwise) &&
                  run.SPECIFICATIONS.ITF >= 1 &&
                  run.SPECIFICATIONS.ITF <= (run.SPECIFICATIONS.CvRmVariant == 2 ? 2 : 3) && cv_information;
  const bool elliptical =
      run.SPECIFICATIONS.KKELS != 0 || run.SPECIFICATIONS.KKEGL != 0 || run.SPECIFICATIONS.KKEML != 0;
  // A mean structure by ERLS, EGLS or ELS with the expected information
  // too: ERLS's trace term tr(Sigma_a^-1 (S_a - Sigma_a)) of the augmented
  // moments has no part along an intercept at the model, and EGLS's and
  // ELS's run over the central covariances alone (CTWSS), so the means'
  // weight is a X beside the covariances' elliptical one. With the
  // observed information as well: M inverts the observed bread (ELS's of
  // its LS part, EGLS's and ERLS's the information of their functions),
  // the middle the elliptical weight times Delta, as of covariance
  // structures. Under MISSING=PAIR covariance and mean structures likewise,
  // with either information, Gamma that of the pairwise covariances (and
  // the available-case means) and kappa the one the fit took (the user's
  // KAPPA=, else 0: pairwise-present data have no Mardia coefficient).
  // HKGLS and HKRLS of one group's covariance structure of complete or
  // pairwise-present data: the sandwich's bread and U take the pass's own
  // function's weight at the estimates, its middle Gamma (the pairwise one
  // under MISSING=PAIR). With the observed information M inverts the
  // observed bread; the middle is the derivative of the gradient in the
  // sample moments: HKRLS's W_F Delta (its weight formed from Sigma), by
  // HKGLS with its weight (K o S)^-1 and Chk moving with S (the pairwise
  // S under MISSING=PAIR; kurtosis_gradient_rows).
  // A mean structure likewise, the means' weight of its function V^-1 (V
  // = S or Sigma) beside the covariances' block, Gamma's means block under
  // MISSING=PAIR the available-case means' own; several groups of complete
  // data each in its own function's weight, with either information.
  const bool kurtosis_built = run.SPECIFICATIONS.KanoCorrection > 0 &&
                              (pairwise || run.SPECIFICATIONS.MissingMode == kMissingComplete) &&
                              (run.NGRDEF == 1 || run.SPECIFICATIONS.MissingMode == kMissingComplete) &&
                              (b.IANALY == 0 || b.IANALY == 1) && run.CorrelationStructureCount == 0 &&
                              (run.SPECIFICATIONS.ISEOPT == 1 || run.SPECIFICATIONS.ISEOPT == 2) &&
                              !elliptical && (run.SPECIFICATIONS.ITF == 2 || run.SPECIFICATIONS.ITF == 3);
  const bool complete = run.SPECIFICATIONS.MissingMode == kMissingComplete;
  // Case weights of continuous variables (normalised, WTN= and WTE=, or
  // as read, WT=): a covariance structure of one group's complete data by
  // LS, GLS or ML with the expected information takes Gamma from the data
  // pass's weighted fourth moments (each case's deviation products about
  // the weighted means carrying its weight, so their mean carries its
  // square, less the products of the weighted covariances) and the GLS
  // independence trace from the weighted cases. Weights as read enter
  // both scaled to sum to N, as WTN= scales them: the moments are those of
  // any multiple of the weights, and so are the statistics. Mean
  // structures keep the note: their Gamma's means block is the model's covariance
  // matrix, the covariance of unweighted means, not of weighted ones.
  // Several groups, the observed information, the elliptical and
  // heterogeneous-kurtosis methods keep it as well: no independent
  // computation checks them yet.
  const bool continuous_weighted =
      run.SPECIFICATIONS.CaseWeighting > 0 && complete && run.NGRDEF == 1 && b.IANALY == 0 &&
      run.CorrelationStructureCount == 0 && b.CategoricalList[kMaxListVariables] == 0 &&
      run.SPECIFICATIONS.ISEOPT == 1 && !elliptical && run.SPECIFICATIONS.KanoCorrection == 0 &&
      run.SPECIFICATIONS.ITF >= 1 && run.SPECIFICATIONS.ITF <= 3;
  const bool elliptical_built =
      (complete || pairwise) &&
      (b.IANALY == 0 ||
       (b.IANALY == 1 && (run.SPECIFICATIONS.ISEOPT == 1 || run.SPECIFICATIONS.ISEOPT == 2))) &&
      run.CorrelationStructureCount == 0;
  return (run.SPECIFICATIONS.JROBST == 1 || ts) &&
         (run.NGRDEF == 1 || run.SPECIFICATIONS.MissingMode == kMissingComplete || ts || corrected ||
          pairwise || categorical_pairwise || cv_pairwise || rm_pairwise || pairwise_correlation) &&
         (b.IANALY == 0 || (b.IANALY == 2 && !ts) ||
          (b.IANALY == 1 && (corrected || means || ls || ts || pairwise)) || cm || cv || rm) &&
         raw_cases_input(run) &&
         (run.SPECIFICATIONS.MissingMode == kMissingComplete || ts || corrected || pairwise ||
          categorical_pairwise || pairwise_correlation || cv || rm) &&
         (run.SPECIFICATIONS.CaseWeighting == 0 || categorical_weighted || continuous_weighted) &&
         (run.SPECIFICATIONS.ITF == 2 || run.SPECIFICATIONS.ITF == 3 || ls || cv || rm ||
          (cm && run.SPECIFICATIONS.ITF == 1)) &&
         (!elliptical || elliptical_built) && b.IADF <= 1 &&
         (run.SPECIFICATIONS.KanoCorrection == 0 || kurtosis_built) &&
         run.SPECIFICATIONS.MultilevelMode == 0 &&
         (run.CorrelationStructureCount == 0 || b.IANALY == 2 || b.IANALY == 3) &&
         run.INTCOM.FProductCount == 0 && run.INTCOM.VProductCount == 0;
}

void write_robust_information(Run& run, int unit, int q, const double* H) {
  std::vector<double> zeros(static_cast<std::size_t>(std::max(q, 1)), 0.0);
  for (int i = 1; i <= q; ++i) {
    const double* row = H ? H + static_cast<long>(i) * (i - 1) / 2 : zeros.data();
    run.units.write_unformatted(unit, row, static_cast<std::size_t>(i) * sizeof(double));
  }
}

bool read_robust_information(Run& run, int unit, int q, double* H) {
  for (int i = 1; i <= q; ++i) {
    const std::size_t bytes = static_cast<std::size_t>(i) * sizeof(double);
    if (run.units.read_unformatted(unit, H + static_cast<long>(i) * (i - 1) / 2, bytes) <
        static_cast<long long>(bytes))
      return false;
  }
  return true;
}

double ROBCAS(const RobustArguments& a) {
  const int k = a.k, q = a.q, N = a.ncases;
  const int ks = k * (k + 1) / 2;
  if (N < 1 || a.data == nullptr || a.data_means == nullptr || a.S == nullptr) return -9.0;
  const double f = (N - 1.0) / N, root = std::sqrt(static_cast<double>(N));
  // A Delta_k, full k x k, for every parameter.
  std::vector<double> ADelta(static_cast<std::size_t>(k) * k * std::max(q, 1));
  for (int j = 0; j < q; ++j)
    MLPSYM(k, a.A, a.Delta + static_cast<long>(j) * a.ld, ADelta.data() + static_cast<long>(j) * k * k);
  std::vector<double> z(static_cast<std::size_t>(ks)), Z(static_cast<std::size_t>(k) * k), d(k), v(q), Mv(q);
  double result = 0.0;
  for (int c = 0; c < N; ++c) {
    for (int i = 0; i < k; ++i) d[i] = a.data[static_cast<long>(i) * a.ldx + c] - a.data_means[i];
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) z[pk(i, j)] = (d[i - 1] * d[j - 1] - f * a.S[pk(i, j)]) / root;
    MLPSYM(k, a.A, z.data(), Z.data());
    const double t = 0.5 * TRACE3(Z.data(), Z.data(), k);
    for (int j = 0; j < q; ++j)
      v[j] = 0.5 * TRACE3(ADelta.data() + static_cast<long>(j) * k * k, Z.data(), k);
    result += t + (q > 0 ? QFORM(v.data(), a.M, q) : 0.0);
  }
  return result;
}

void ROBUST(Run& run, const RobustArguments& a, RobustResults& r) {
  RobustTraces& tr = run.Traces;
  const int n = a.n, q = a.q, k = a.k;
  // 1. The sums start at the first group.
  if (run.IGROUP <= 1) {
    tr.UGammaTrace = tr.UGammaTraceSq = tr.UGamma2Trace = 0.0;
    if (a.method != 2 || a.correlation) run.IndependenceTrace = 0.0;
  }
  r.U.assign(packed_size(n), 0.0);
  r.H.assign(packed_size(std::max(q, 0)), 0.0);
  r.sandwich.clear();
  r.failed = r.weight_failed = false;
  // 2. A correlation structure leaves the variances out of Gamma.
  if (a.correlation)
    for (int i = 1; i <= k; ++i) a.Gamma[pk(pk(i, i) + 1, pk(i, i) + 1)] = 0.0;
  // 3. The independence model.
  if (!a.independence) independence_trace(run, a);
  // 4. The model's weight.
  std::vector<double> W(packed_size(n), 0.0);
  // A mean structure's Gamma takes its means block as for the
  // normal-theory weight (ROBUST1), from the matrix the means' weight of
  // the pass's own function is formed from.
  if (a.fit_weight != nullptr && a.means && !weight_of(run, a, a.A, 2, W.data())) {
    r.failed = r.weight_failed = true;
  } else if (a.fit_weight != nullptr) {
    std::copy(a.fit_weight, a.fit_weight + W.size(), W.begin());
    if (q > 0) model_matrices(a, r, W.data(), false);
  } else if (!weight_of(run, a, a.A, 2, W.data())) {
    r.failed = r.weight_failed = true;
  } else if (q > 0) {
    model_matrices(a, r, W.data(), observed_middle(run, a));
    if (a.trace_unavailable || (a.trace_A != nullptr && !normal_theory_residual_weight(run, a, r)))
      r.failed = true;
  }
  if (q <= 0 && !r.failed) r.U = W;
  // 8. The records of the robust LM test; a failed weight writes zeros.
  if (a.unit != 0 && q > 0) write_robust_information(run, a.unit, q, r.weight_failed ? nullptr : r.H.data());
  if (r.weight_failed) r.sandwich.clear();
  // 9. The trace.
  double t = 0.0;
  if (!r.failed) {
    t = TRACE(r.U.data(), a.Gamma, n);
    if (!(t > 0.0) || !std::isfinite(t)) r.failed = true;
  }
  // 10. The traces of the adjusted statistics, Liu and Imhof.
  if (!a.independence) {
    if (r.failed) tr.UGammaTraceSq = -9.0;
    if (tr.UGammaTraceSq >= 0.0) {
      std::vector<int> kd(static_cast<std::size_t>(n));
      INITKD(kd.data(), n);
      const double t2 = TRPROD(r.U.data(), a.Gamma, n, 1.0, kd.data());
      tr.UGammaTraceSq += t * t / (2.0 * a.c);
      tr.UGamma2Trace = std::isfinite(t2) ? tr.UGamma2Trace + t2 : -9.0;
      if (!std::isfinite(tr.UGammaTraceSq)) tr.UGammaTraceSq = -9.0;
    }
    // A failed weight or trace leaves no U worth approximating.
    if (!r.failed) {
      LIUCHI(run, n, a.e, r.U.data(), a.Gamma);
      if (a.sandwich && run.PRTINF.JKOABR == 1) imhof_probability(run, a, r);
    }
  }
  // 11, 12. Gamma as it came in.
  if (a.means) {
    Robust1Arguments r1;
    r1.k = k;
    r1.s = a.s;
    r1.correlation = a.correlation;
    ROBUST1(run, 3, r1, a.Gamma, nullptr);
  }
  if (a.correlation)
    for (int i = 1; i <= k; ++i) a.Gamma[pk(pk(i, i) + 1, pk(i, i) + 1)] = 1.0;
  // 13. The trace of the scaled statistic.
  if (tr.UGammaTrace >= 0.0) {
    if (!r.failed) {
      tr.UGammaTrace += t;
    } else if (a.independence || run.BWVARS.IANALY != 0 || a.means || a.correlation || a.trace_A != nullptr ||
               a.trace_unavailable) {
      tr.UGammaTrace = -9.0;
    } else {
      const double tc = ROBCAS(a);
      tr.UGammaTrace = tc > 0.0 && std::isfinite(tc) ? tr.UGammaTrace + tc : -9.0;
    }
  }
}

}  // namespace zav
