// The robust statistics of a one-group pass after convergence: the
// Satorra-Zavezed traces, the sandwich covariance matrix of the estimates
// and the robust information records (ROBNUL, ROBUST), for the last
// method of the range, and the residual-based statistic (NEVITT); under
// case-robust weighting the case-weighted or Huber-type statistics
// (ROBSTW, HUBRBST) from the robust moments and the case records instead;
// under MISSING=ML the Yuan-Zavezed correction from the case scores
// (CORECSE, CORREC1).
//
// What ROBUST receives: Delta from DERIV at the estimates (the Beta
// columns referred to the stored I - B values), M the parameter block of
// the swept information matrix as the final sweep left it (minus the
// inverse information, in the stored signs; the rows of parameters that
// sweep did not pivot, linearly dependent on the others, are 0; one held
// at its bound was pivoted, free at its value), A the inverse of the
// model covariance matrix (ML) or of S (GLS), Gamma the group's
// fourth-order moments of divisor N (for a correlation structure the
// covariance of the sample correlations from them by STEIGER, with ANLWGT's
// weight; with categorical variables the data pass's weight matrix of
// their correlations as it stands), s = S and e = Sigma - S. The sandwich comes back in the stored
// signs; the report reads it in the printed signs of Beta, which change the
// sign of the Beta rows and columns against the others.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "estimation/browne_residual.h"
#include "estimation/estimation_kernel.h"
#include "estimation/one_group_steps.h"
#include "missing/missing.h"
#include "model/model.h"
#include "numerics/numerics.h"
#include "robust/case_robust_statistics.h"
#include "robust/corrected_statistics.h"
#include "robust/independence_chisquare.h"
#include "robust/residual_tests.h"
#include "robust/satorra_zavezed.h"
#include "robust/weight_blocks.h"
#include "tests/nonlinear.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

}  // namespace

bool packed_inverse(Run& run, const double* X, int k, std::vector<double>& Y) {
  Y.assign(X, X + static_cast<long>(k) * (k + 1) / 2);
  std::vector<int> ipv(static_cast<std::size_t>(k));
  std::vector<double> w1(static_cast<std::size_t>(k)), w2(static_cast<std::size_t>(k));
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, k, Y.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "ROBUST_S", logdet, det,
         code);
  return code == 0;
}

void keep_robust_covariance(const Run& run, OneGroupPhase& s, const std::vector<double>& cov) {
  const BWVarsRecord& b = run.BWVARS;
  const int first_beta = b.NFPHI + b.NFGAM + 1;
  s.robust_cov_stored = cov;
  s.robust_cov = cov;
  for (int i = first_beta; i <= s.NP; ++i)
    for (int j = 1; j < first_beta; ++j) s.robust_cov[pk(i, j)] = -s.robust_cov[pk(i, j)];
}

// A correlation structure: Gamma of the sample correlations (STEIGER)
// from the fourth moments, which the data pass divides by N - 1 for this
// analysis. The standardised moments are taken with divisor N throughout,
// m_ijkl / (s_i s_j s_k s_l) with s_i^2 = m_ii, as Gamma of the
// covariances is: with N - 1 in both the fourth moments and the sample
// standard deviations every standardised moment, and so tr(U Gamma),
// would come out (N - 1)/N of its value. The correlations in the formula
// are the sample ones. With means (CM) Gamma holds the covariances, then
// the means, the third moments between them: the correlations' rows
// against a mean m_k become, by the delta method, m_ijk / (s_i s_j) -
// r_ij (m_iik / s_i^2 + m_jjk / s_j^2) / 2 (0 for a variance), and the
// means' block stays the covariance matrix. False without the standard
// deviations.
bool correlation_gamma(const Run& run, const OneGroupPhase& s, double* Gamma, std::size_t size) {
  return sample_correlation_gamma(run.BWVARS.NCASES, s.NV, s.central_means, s.a.S, s.a.StandardDeviations,
                                  Gamma, size, run.SPECIFICATIONS.MissingMode == kMissingPair);
}

bool sample_correlation_gamma(double N, int NV, bool central_means, const double* S, const double* deviations,
                              double* Gamma, std::size_t size, bool pairwise) {
  if (deviations == nullptr || !(N > 1.0)) return false;
  const int k = central_means ? NV - 1 : NV;
  const double f = (N - 1.0) / N;
  const long long q = static_cast<long long>(k) * (k + 1) / 2;
  std::vector<double> sd(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) sd[i] = deviations[i] * std::sqrt(f);
  std::vector<double> work(static_cast<std::size_t>(q * (q + 1) / 2));
  if (!central_means) {
    if (!pairwise)
      for (std::size_t x = 0; x < size; ++x) Gamma[x] *= f;
    STEIGER(k, Gamma, S, S, sd.data(), work.data(), false);
    return true;
  }
  // The means' own block comes with divisor N already; the fourth and
  // third moments of complete data take it here, the pairwise ones have
  // it already.
  if (static_cast<long long>(size) < (q + k) * (q + k + 1) / 2) return false;
  for (long long r = 1; r <= q + k && !pairwise; ++r)
    for (long long c = 1; c <= std::min(r, q); ++c) Gamma[pk(r, c)] *= f;
  // The sample correlations: the central block of the moment matrix, the
  // means in the constant's row.
  std::vector<double> R(static_cast<std::size_t>(q));
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) R[pk(i, j)] = S[pk(i, j)] - S[pk(NV, i)] * S[pk(NV, j)];
  for (int t = 1; t <= k; ++t) {
    double* row = Gamma + pk(q + t, 1);
    const std::vector<double> third(row, row + q);
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) {
        const long long p = pk(i, j);
        row[p] = i == j
                     ? 0.0
                     : third[p] / (sd[i - 1] * sd[j - 1]) - 0.5 * R[p] *
                                                                (third[pk(i, i)] / (sd[i - 1] * sd[i - 1]) +
                                                                 third[pk(j, j)] / (sd[j - 1] * sd[j - 1]));
      }
  }
  STEIGER(k, Gamma, R.data(), R.data(), sd.data(), work.data(), false);
  return true;
}

// ANLWGT's B for a correlation structure: the weight of the model with
// free scales, Sigma = D X D, less its part along the scales at D = I
// leaves the weight of the correlations; the scales' information is
// I + A o X (A = X^-1, o the elementwise product) and B its inverse.
bool scale_information_inverse(Run& run, const std::vector<double>& A, const double* X, int k,
                               std::vector<double>& B) {
  std::vector<double> I(A.size());
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) I[pk(i, j)] = A[pk(i, j)] * X[pk(i, j)] + (i == j ? 1.0 : 0.0);
  return packed_inverse(run, I.data(), k, B);
}

CorrelationResiduals correlation_residuals(int k, const double* Delta, int ld, int q, const double* e,
                                           const double* Gamma, bool means) {
  CorrelationResiduals out;
  std::vector<int> rows, cols;
  for (int i = 2; i <= k; ++i)
    for (int j = 1; j < i; ++j) rows.push_back(static_cast<int>(pk(i, j)));
  for (int i = 1; means && i <= k; ++i) rows.push_back(k * (k + 1) / 2 + i - 1);
  for (int c = 0; c < q; ++c)
    for (int x : rows)
      if (Delta[static_cast<long>(c) * ld + x] != 0.0) {
        cols.push_back(c);
        break;
      }
  out.m = static_cast<int>(rows.size());
  out.r = static_cast<int>(cols.size());
  out.Delta.assign(static_cast<std::size_t>(out.m) * std::max(out.r, 1), 0.0);
  out.e.assign(static_cast<std::size_t>(out.m), 0.0);
  out.Gamma.assign(static_cast<std::size_t>(out.m) * (out.m + 1) / 2, 0.0);
  for (int a = 0; a < out.m; ++a) {
    out.e[a] = e[rows[a]];
    for (int c = 0; c < out.r; ++c)
      out.Delta[static_cast<long>(c) * out.m + a] = Delta[static_cast<long>(cols[c]) * ld + rows[a]];
    for (int b = 0; b <= a; ++b) out.Gamma[pk(a + 1, b + 1)] = Gamma[pk(rows[a] + 1, rows[b] + 1)];
  }
  return out;
}

// The orthonormal basis of the column space of X (m x r, leading
// dimension m, its rank counted by the singular values above `tol` times
// the first) in place of X; r its rank. False when the decomposition fails.
bool column_basis(std::vector<double>& X, int m, int& r, double tol) {
  std::vector<double> A(X.begin(), X.begin() + static_cast<long>(m) * r);
  std::vector<double> sv(static_cast<std::size_t>(std::min(m + 1, r)) + 1),
      ev(static_cast<std::size_t>(r) + 1), U(static_cast<std::size_t>(m) * m),
      work(static_cast<std::size_t>(m) + 1);
  int info = 0;
  DSVDC(A.data(), m, m, r, sv.data(), ev.data(), U.data(), m, nullptr, 1, work.data(), 10, info);
  if (info != 0) return false;
  int rank = 0;
  while (rank < std::min(m, r) && sv[static_cast<std::size_t>(rank)] > tol * sv[0]) ++rank;
  X.assign(U.begin(), U.begin() + static_cast<long>(m) * rank);
  r = rank;
  return true;
}

std::vector<int> fixed_means(const Run& run, const GroupModel& g) {
  const BWVarsRecord& b = run.BWVARS;
  const int k = b.NDV + b.NIV - 1;
  std::vector<int> fixed(static_cast<std::size_t>(std::max(k, 0)), 1);
  // A dependent V's intercept stays free there unless the model fixes it
  // (a code below 0); an independent V's mean is fixed at the sample mean.
  for (int i = 1; i <= b.NDV && b.NIV >= 1; ++i)
    fixed[static_cast<std::size_t>(i - 1)] = g.ISG[static_cast<long>(b.NIV - 1) * b.M + (i - 1)] < 0 ? 1 : 0;
  return fixed;
}

void central_robust_moments(int NV, int q, std::vector<double>& sigma, std::vector<double>& S,
                            std::vector<double>& Delta) {
  std::vector<double> central;
  central_moments(sigma.data(), NV, central);
  sigma.swap(central);
  central_moments(S.data(), NV, central);
  S.swap(central);
  central_derivatives(Delta.data(), NV, q, central);
  Delta.swap(central);
}

bool cv_final_gamma(const Run& run, const CvMoments& m, std::vector<double>& Gamma) {
  const std::size_t p = static_cast<std::size_t>(m.p), q = p * (p + 1) / 2, k = q + p;
  if (m.raw == nullptr || m.means == nullptr || m.length < static_cast<long long>(k * (k + 1) / 2))
    return false;
  Gamma.assign(m.raw, m.raw + k * (k + 1) / 2);
  std::vector<double> model(q), jacobian(q * k), work(q * (q + 1) / 2 + 1);
  for (std::size_t e = 0; e < q; ++e) model[e] = m.residual[e] + m.S[e];
  model_cv_weight(run, model.data(), m.means, Gamma.data(), jacobian.data(), work.data(), m.p);
  Gamma.resize(q * (q + 1) / 2);
  return true;
}

namespace {

// Delta at the estimates (n x q) and M, the swept parameter block with
// the rows of the parameters that were not pivoted cleared. The working
// codes are the final sweep's: it pivots every estimable parameter with
// the bounds set aside, so a parameter held at its bound is free there at
// its value, as in the normal-theory standard errors and the degrees of
// freedom (the final codes keep its bound code for the report, and
// clearing its row of the free inverse would match neither that nor a
// fit with it fixed).
void derivatives(Run& run, OneGroupPhase& s, std::vector<double>& Delta, std::vector<double>& M) {
  EstimationArrays& a = s.a;
  const BWVarsRecord& b = run.BWVARS;
  const int k = s.NV, n = s.NV2, q = s.NP;
  Delta.assign(static_cast<std::size_t>(n) * std::max(q, 1), 0.0);
  std::vector<double> D(static_cast<std::size_t>(k) * std::max<int>(b.N, 1)),
      E(static_cast<std::size_t>(k) * std::max<int>(b.M, 1));
  if (q > 0)
    DERIV(run, s.p.g, true, a.KD, Delta.data(), D.data(), E.data(),
          CorrelationRule{s.correlation_model, false, a.INN}, n);
  M.assign(a.H, a.H + static_cast<long>(q) * (q + 1) / 2);
  const std::int32_t* status = a.INN;
  for (int i = 1; i <= q; ++i)
    if (status[i - 1] != -20)
      for (int j = 1; j <= q; ++j) M[pk(i, j)] = 0.0;
}

// The model and sample moments (Sigma = (Sigma - S) + S as WSIGMA left
// it), Delta and M at the estimates, and e = Sigma - S over the n moments;
// with a mean structure (`means_row`) all in central form, the
// covariances then the means (central_robust_moments).
void model_moments(Run& run, OneGroupPhase& s, bool means_row, int n, std::vector<double>& sigma,
                   std::vector<double>& S, std::vector<double>& Delta, std::vector<double>& M,
                   std::vector<double>& e) {
  const EstimationArrays& a = s.a;
  sigma.assign(static_cast<std::size_t>(s.NV2), 0.0);
  S.assign(a.S, a.S + s.NV2);
  for (int x = 0; x < s.NV2; ++x) sigma[x] = a.Sigma[x] + a.S[x];
  derivatives(run, s, Delta, M);
  if (means_row && independent_means(run, s.p.g))
    central_columns(run, s.p.g, -1, s.NP, s.NV2, Delta.data(), s.NV2);
  if (means_row) central_robust_moments(s.NV, s.NP, sigma, S, Delta);
  e.assign(static_cast<std::size_t>(n), 0.0);
  for (int x = 0; x < n; ++x) e[x] = sigma[x] - S[x];
}

// Browne's form of the residual-based statistic through the step
// routine: the AGLS information of the r columns of D, H = D'Gi D,
// bordered by g = D'Gi e and F = e'Gi e (Gi = Gamma^-1, packed), as the
// distribution-free function gives them at the estimates; BROWNR sweeps
// the parameter rows and leaves (N - 1)(F - g'H^-1 g) in t. Constraints
// are already eliminated from D (mode 3) or absent (mode 0), so the
// border has no constraint rows either way.
void browne_statistic(Run& run, const double* D, int n, int r, const std::vector<double>& e,
                      const std::vector<double>& Gi, int mode, double& t) {
  if (r < 1 || Gi.size() < static_cast<std::size_t>(n) * (n + 1) / 2) return;
  std::vector<double> GD(static_cast<std::size_t>(n) * r, 0.0), Ge(static_cast<std::size_t>(n), 0.0);
  for (int i = 1; i <= n; ++i)
    for (int l = 1; l <= n; ++l) {
      const double w = Gi[pk(i, l)];
      Ge[i - 1] += w * e[l - 1];
      for (int j = 0; j < r; ++j)
        GD[static_cast<long>(j) * n + i - 1] += w * D[static_cast<long>(j) * n + l - 1];
    }
  const int nb = r + 1;
  std::vector<double> A(static_cast<std::size_t>(nb) * (nb + 1) / 2, 0.0),
      g(static_cast<std::size_t>(r), 0.0), x(static_cast<std::size_t>(r), 0.0), delta(nb), diag(nb),
      toler(nb), row(nb);
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= i; ++j)
      for (int l = 0; l < n; ++l)
        A[pk(i, j)] += D[static_cast<long>(i - 1) * n + l] * GD[static_cast<long>(j - 1) * n + l];
  double F = 0.0;
  for (int l = 0; l < n; ++l) {
    F += e[l] * Ge[l];
    for (int j = 0; j < r; ++j) g[j] += GD[static_cast<long>(j) * n + l] * e[l];
  }
  std::vector<float> lo(static_cast<std::size_t>(r), -1.0e30f), hi(static_cast<std::size_t>(r), 1.0e30f),
      C(1, 0.0f), CC(1, 0.0f);
  std::vector<std::int32_t> status(static_cast<std::size_t>(nb), 20);
  std::vector<int> kd(static_cast<std::size_t>(nb) + 1);
  for (int i = 0; i <= nb; ++i) kd[i] = i * (i + 1) / 2;
  StepArguments step;
  step.A = A.data();
  step.C = C.data();
  step.CC = CC.data();
  step.X = x.data();
  step.G = g.data();
  step.PMIN = lo.data();
  step.PMAX = hi.data();
  step.STATUS = status.data();
  step.DELTA = delta.data();
  step.DIAG = diag.data();
  step.TOLER = toler.data();
  step.ROW = row.data();
  step.KD = kd.data();
  step.NPAR = r;
  step.NCON = 0;
  step.NPC = r;
  step.NSTEP = nb;
  step.NCORNER = nb * (nb + 1) / 2;
  step.CORNER = F;
  step.TOL = 1.0e-6f;
  step.LDC = r;
  BROWNR(run, step, mode, false, run.BWVARS.NCASES - 1.0, t);
}

// The residual-based statistic [15] of the model's pass: NEVITT on Delta,
// or with linear equality constraints on Delta K, K the orthonormal basis
// of the directions that keep them (ORTHCN; none when it fails, with its
// note); then Browne's form of it (BROWNR) with Gamma^-1 (none when Gamma
// is singular), which takes its place when the sweep pivots every
// parameter row. Under the optimizer's nonlinear constraints the rows are
// its equality constraints linearised at the estimates, those with which
// the final pass bordered the information matrix: the directions that
// keep them there are the model's local ones.
// The equality rows the final pass bordered the information matrix with:
// the linear constraints, or under the optimizer the nonlinear ones
// linearised at the estimates (kept in `linearised`). Null when the pass
// holds no such rows.
const float* bordering_rows(Run& run, const OneGroupPhase& s, std::vector<float>& linearised) {
  if (s.nonlinear_rows == 0) return s.a.C;
  std::vector<float> constants;
  linearised_constraints(run, s.a.CE, s.NP, s.nonlinear_rows, linearised, constants);
  return linearised.data();
}

void residual_statistic(Run& run, const OneGroupPhase& s, const std::vector<double>& Delta,
                        const std::vector<double>& e, const double* Gamma) {
  const int n = static_cast<int>(e.size()), q = s.NP, c = s.NCON;
  double t = run.ModelStatistics.S(15);
  CorrelationResiduals in;
  in.Delta = Delta;
  in.e = e;
  in.Gamma.assign(Gamma, Gamma + static_cast<long>(n) * (n + 1) / 2);
  in.m = n;
  in.r = q;
  int mode = 0;
  if (c > 0) {
    std::vector<float> linearised;
    const float* C = bordering_rows(run, s, linearised);
    if (C == nullptr || c != information_constraint_rows(run) || c >= q) return;
    std::vector<double> K(static_cast<std::size_t>(q) * q);
    if (ORTHCN(run, q, c, C, K.data(), run.TECH.TOL) != 0) return;
    in.r = q - c;
    in.Delta.assign(static_cast<std::size_t>(n) * in.r, 0.0);
    MTXP(ProductShape{n, q, in.r}, Delta.data(), K.data(), in.Delta.data(),
         StorageDimensions{n, q, q, in.r, n, in.r});
    mode = 3;
  }
  if (s.correlation_model) {
    in = correlation_residuals(s.central_means ? s.NV - 1 : s.NV, in.Delta.data(), n, in.r, e.data(), Gamma,
                               s.central_means);
    // Delta K mixes the directions that keep the constraints, so a column
    // of it may be non-zero over the correlations without adding to the
    // span (the error variances have no derivatives there): the statistic
    // depends on the span alone, whose orthonormal basis takes Delta K's
    // place, its rank the number of columns.
    if (c > 0 && in.r > 0 && !column_basis(in.Delta, in.m, in.r, static_cast<double>(run.TECH.TOL))) return;
  }
  std::vector<double> Gi;
  if (!packed_inverse(run, in.Gamma.data(), in.m, Gi)) Gi.clear();
  NEVITT(run, in.Delta.data(), in.m, in.m, in.r, in.e.data(), in.Gamma.data(), t);
  browne_statistic(run, in.Delta.data(), in.m, in.r, in.e, Gi, mode, t);
  run.ModelStatistics.S(15) = t;
}

// An AGLS pass, the last method of the range, with equality constraints
// (nonlinear ones linearised at the estimates), or under case-robust
// weighting (`unconstrained`) also without them: the residual-based
// statistic [15] is Browne's, formed from the pass's own weight (the
// fourth-order moments as the pass swept them, -Gamma^-1) on Delta K, K
// the directions that keep the constraints (ORTHCN; mode 3), or on Delta
// itself (mode 0). At the AGLS estimates
// K'Delta'Gamma^-1 e vanishes, so the value is the AGLS chi-square up to
// the convergence of the fit. A
// correlation structure, whose variance rows the sweep leaves alone, a
// mean structure and an interaction model take none.
void agls_residual_stage(Run& run, OneGroupPhase& s, const MethodPass& mp, bool unconstrained) {
  const int n = s.NV2, q = s.NP, c = s.NCON;
  const EstimationArrays& a = s.a;
  const long size = static_cast<long>(n) * (n + 1) / 2;
  if (s.independence || mp.m < s.last || mp.elliptical || (c < 1 && !unconstrained) || c >= q ||
      (c > 0 && c != information_constraint_rows(run)) || s.correlation_model || s.constant_variable ||
      s.interaction || s.missing_ml || s.adf_failed || a.FourthMoments == nullptr ||
      a.FourthMomentLength < size)
    return;
  std::vector<double> Gi(a.FourthMoments, a.FourthMoments + size);
  for (double& w : Gi) w = -w;
  std::vector<double> Delta, M, e(a.Sigma, a.Sigma + n);
  derivatives(run, s, Delta, M);
  if (c == 0) {
    double t = run.ModelStatistics.S(15);
    browne_statistic(run, Delta.data(), n, q, e, Gi, 0, t);
    run.ModelStatistics.S(15) = t;
    return;
  }
  std::vector<float> linearised;
  const float* C = bordering_rows(run, s, linearised);
  std::vector<double> K(static_cast<std::size_t>(q) * q);
  if (C == nullptr || ORTHCN(run, q, c, C, K.data(), run.TECH.TOL) != 0) return;
  const int r = q - c;
  std::vector<double> DK(static_cast<std::size_t>(n) * r);
  MTXP(ProductShape{n, q, r}, Delta.data(), K.data(), DK.data(), StorageDimensions{n, q, q, r, n, r});
  double t = run.ModelStatistics.S(15);
  browne_statistic(run, DK.data(), n, r, e, Gi, 3, t);
  run.ModelStatistics.S(15) = t;
}

// A latent interaction model's LS fit: INTROB's traces of U Gamma take the
// places of ROBUST's (the scaled statistic of the chi-square base, the
// adjusted one from tr(U Gamma)^2 and tr((U Gamma)^2)), and the robust
// independence model's trace (interaction_independence_weight); the
// residual-based statistic is the model's chi-square itself; no Liu or
// Imhof statistic is formed for it.
void interaction_robust_stage(Run& run, OneGroupPhase& s, const MethodPass& mp, double chi) {
  // Its inputs are those of the LS pass (an AGLS pass after it has none).
  if (s.independence || mp.m < s.last || mp.method != 1 || run.SPECIFICATIONS.JROBST != 1) return;
  std::vector<double> cov;
  if (!interaction_robust(run, s, cov)) return;
  s.robust_kind = 1;
  interaction_traces_to_run(run, chi);
  keep_robust_covariance(run, s, cov);
}

// Case-robust weighting (CR or HU): the scaled statistic's traces and the
// corrected covariance matrix of the estimates from the case-robust
// moments (ROBSTW, HUBRBST), robust kind 3, no unit-1 records, then the
// residual-based statistics from their Gamma_w. An AGLS or elliptical
// pass takes U and the sandwich in its own weight (a normal-theory weight
// beside the AGLS information would be no covariance of the AGLS
// estimates); LS in the metric of its printed chi-square (see ROBSTW). A
// route whose statistics are not built keeps the normal-theory results
// with a note, once per job; an AGLS pass then gets Browne's
// residual-based statistic from its own weight.
void case_robust_stage(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  if (s.independence || mp.m < s.last) return;
  run.Traces.CaseRobustTrace = -1.0;
  // A mean structure: the central covariances and the means of the robust
  // moments and of the model (central_moments), the constant no case
  // column.
  const bool means_row = s.central_means;
  // The AGLS and elliptical passes take their own weight: the AGLS one
  // the data pass's, which the pass keeps negated (a mean structure's
  // over the central moments, its leading rows before the constant's
  // pairs), the elliptical one that of the method's matrix, a mean
  // structure's in central order (elliptical_fit_weight).
  // A heterogeneous-kurtosis pass its function's weight
  // (kurtosis_fit_weight).
  const bool kurtosis = run.SPECIFICATIONS.KanoCorrection > 0 && s.hk_pass && s.kurtosis_ct.kurtosis() &&
                        (mp.method == 2 || mp.method == 3) && !mp.elliptical;
  const bool own_weight = mp.method == 4 || mp.elliptical || kurtosis;
  const int n_fit = means_row ? (s.NV - 1) * s.NV / 2 + s.NV - 1 : s.NV2;
  const long weight_size = static_cast<long>(n_fit) * (n_fit + 1) / 2;
  if (!case_robust_route_built(run) ||
      (own_weight &&
       (s.correlation_model || s.adf_failed ||
        (mp.method == 4 && (s.a.FourthMoments == nullptr || s.a.FourthMomentLength < weight_size))))) {
    not_available(run, "THE CASE-ROBUST STATISTICS OF THIS ANALYSIS", Unavailable::Note, false);
    if (mp.method == 4) agls_residual_stage(run, s, mp, true);
    return;
  }
  const int k = means_row ? s.NV - 1 : s.NV, q = s.NP;
  const int n = means_row ? k * (k + 1) / 2 + k : s.NV2;
  std::vector<double> X, means, weights;
  int ncases = 0;
  if (!group_cases(run, s, X, ncases, means, &weights, k)) return;
  std::vector<double> sigma, S, A, Delta, M, e;
  model_moments(run, s, means_row, n, sigma, S, Delta, M, e);
  s.robust_kind = 3;
  if (!packed_inverse(run, mp.method == 2 ? S.data() : sigma.data(), k, A)) return;
  std::vector<double> fit_weight;
  if (mp.method == 4) {
    fit_weight.assign(s.a.FourthMoments, s.a.FourthMoments + weight_size);
    for (double& w : fit_weight) w = -w;
  } else if (mp.elliptical) {
    fit_weight = elliptical_fit_weight(s.p, mp.method, k, A, means_row);
  } else if (kurtosis && !kurtosis_fit_weight(run, s, mp.method == 2 ? S : sigma, k, fit_weight, means_row)) {
    return;
  }
  CaseRobustArguments ca;
  ca.k = k;
  ca.q = q;
  ca.Delta = Delta.data();
  ca.ld = n;
  ca.M = M.data();
  ca.A = A.data();
  // The robust means: with a mean structure those of the matrix analysed.
  ca.means = means_row ? S.data() + n - k : means.data();
  ca.s = S.data();
  ca.e = e.data();
  ca.mean_structure = means_row;
  ca.X = X.data();
  ca.ldx = ncases;
  ca.N = ncases;
  ca.distances = weights.data();
  ca.c = 0.5;
  ca.method = mp.method;
  if (!fit_weight.empty()) ca.fit_weight = fit_weight.data();
  case_robust_constants(run, run.IGROUP, ca);
  CaseRobustResults cr;
  if (run.SPECIFICATIONS.CaseWeighting == -2)
    HUBRBST(run, ca, cr);
  else
    ROBSTW(run, ca, cr);
  if (!cr.robust_cov.empty()) keep_robust_covariance(run, s, cr.robust_cov);
  if (!cr.robust_cov.empty() && cr.Gamma.size() == static_cast<std::size_t>(n) * (n + 1) / 2)
    residual_statistic(run, s, Delta, e, cr.Gamma.data());
}

}  // namespace

// The weight of a heterogeneous-kurtosis pass's function 1/2 tr[(e W)^2] -
// 1/4 u'Chk u, u = (-tr(e W), -tr(e W V W)), W = (K o V)^-1 (V = S by
// HKGLS, Sigma by HKRLS, K the kurtosis factors' products or sums), over
// the packed moments: 1/2 Dsum(W, W) - 1/4 [w1 w2] Chk [w1 w2]', w1 and
// w2 the coefficients of tr(e W) and tr(e W V W) (the diagonal's element,
// twice the others'). Chk is the pass's own. A mean structure (`means`,
// the central covariances then the means) adds the means' part of its
// function, e_mu' V^-1 e_mu: V^-1 in the means' block, none across (the
// kurtosis factors scale the covariances' fourth moments alone). False
// when K o V or V is singular.
bool kurtosis_fit_weight(Run& run, const OneGroupPhase& s, const std::vector<double>& V, int k,
                         std::vector<double>& out, bool means) {
  const int n = k * (k + 1) / 2;
  const bool products = run.SPECIFICATIONS.KanoCorrection == 1;
  const double* v = s.kurtosis_ct.v;
  std::vector<double> KV(static_cast<std::size_t>(n)), W;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j)
      KV[pk(i, j)] = V[pk(i, j)] * (products ? v[i - 1] * v[j - 1] : v[i - 1] + v[j - 1]);
  if (!packed_inverse(run, KV.data(), k, W)) return false;
  // WVW, full.
  std::vector<double> Wf(static_cast<std::size_t>(k) * k), Vf(Wf.size()), T(Wf.size(), 0.0),
      WVW(Wf.size(), 0.0);
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) {
      Wf[(i - 1) * k + j - 1] = W[pk(i, j)];
      Vf[(i - 1) * k + j - 1] = V[pk(i, j)];
    }
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      for (int l = 0; l < k; ++l) T[i * k + j] += Wf[i * k + l] * Vf[l * k + j];
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      for (int l = 0; l < k; ++l) WVW[i * k + j] += T[i * k + l] * Wf[l * k + j];
  std::vector<double> w1(static_cast<std::size_t>(n)), w2(static_cast<std::size_t>(n));
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) {
      const double f = i == j ? 1.0 : 2.0;
      w1[pk(i, j)] = f * W[pk(i, j)];
      w2[pk(i, j)] = f * WVW[(i - 1) * k + j - 1];
    }
  const int total = n + (means ? k : 0);
  out.assign(static_cast<std::size_t>(total) * (total + 1) / 2, 0.0);
  dsum(W.data(), W.data(), k, 0.5, out.data());
  const double* c = s.kurtosis_ct.Chk;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b <= a; ++b)
      out[pk(a + 1, b + 1)] -=
          0.25 * (w1[a] * (c[0] * w1[b] + c[1] * w2[b]) + w2[a] * (c[1] * w1[b] + c[2] * w2[b]));
  if (means) {
    std::vector<double> Vi;
    if (!packed_inverse(run, V.data(), k, Vi)) return false;
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) out[pk(n + i, n + j)] = Vi[pk(i, j)];
  }
  return true;
}

bool kurtosis_gradient_rows(Run& run, const OneGroupPhase& s, const std::vector<double>& S,
                            const std::vector<double>& e, const std::vector<double>& Delta, int k, int q,
                            bool means, std::vector<double>& G) {
  const int ks = k * (k + 1) / 2, n = ks + (means ? k : 0);
  const std::size_t kk = static_cast<std::size_t>(k) * k;
  const bool products = run.SPECIFICATIONS.KanoCorrection == 1;
  const double* v = s.kurtosis_ct.v;
  auto K = [&](int i, int j) { return products ? v[i] * v[j] : v[i] + v[j]; };
  auto full = [k](const double* P) {
    std::vector<double> F(static_cast<std::size_t>(k) * k);
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= k; ++j) F[(i - 1) * k + j - 1] = P[pk(i, j)];
    return F;
  };
  auto mul = [k, kk](const std::vector<double>& A, const std::vector<double>& B) {
    std::vector<double> C(kk, 0.0);
    for (int i = 0; i < k; ++i)
      for (int l = 0; l < k; ++l)
        for (int j = 0; j < k; ++j) C[i * k + j] += A[i * k + l] * B[l * k + j];
    return C;
  };
  auto trace = [k](const std::vector<double>& A, const std::vector<double>& B) {
    double t = 0.0;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) t += A[i * k + j] * B[j * k + i];
    return t;
  };
  std::vector<double> KS(static_cast<std::size_t>(ks)), Wp, Vi;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) KS[pk(i, j)] = S[pk(i, j)] * K(i - 1, j - 1);
  if (!packed_inverse(run, KS.data(), k, Wp) || (means && !packed_inverse(run, S.data(), k, Vi)))
    return false;
  const std::vector<double> W = full(Wp.data()), Sf = full(S.data()), E = full(e.data());
  std::vector<double> I(kk, 0.0);
  for (int i = 0; i < k; ++i) I[i * k + i] = 1.0;
  const std::vector<double> WS = mul(W, Sf), WSW = mul(WS, W), eW = mul(E, W);
  const double h = 0.5 * k;
  const double* c = s.kurtosis_ct.Chk;
  // Chk moves with S where it is the inverse of the matrix C the function
  // formed (WSIGMA's test); the fixed matrix does not.
  const double c12 = 0.5 * trace(WS, I), c22 = 0.5 * trace(WS, WS) - 1.0;
  const double det = (h + 1.0) * c22 - c12 * c12;
  const bool moving = c22 > 0.0 && c22 <= 4.0 * h && det != 0.0 && std::fabs((h + 1.0) / det) <= 4.0 * h;
  const double u[2] = {-trace(eW, I), -trace(E, WSW)};
  // Each parameter's dSigma_k and its pair tau_k.
  std::vector<std::vector<double>> D(static_cast<std::size_t>(q));
  std::vector<double> tau(2 * static_cast<std::size_t>(std::max(q, 1)));
  for (int x = 0; x < q; ++x) {
    D[x] = full(Delta.data() + static_cast<long>(x) * n);
    tau[2 * x] = trace(W, D[x]);
    tau[2 * x + 1] = trace(WSW, D[x]);
  }
  G.assign(static_cast<std::size_t>(n) * std::max(q, 1), 0.0);
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b <= a; ++b) {
      // The moment s_ab: dS the symmetric unit, de = -dS, dW = -W (K o dS) W.
      std::vector<double> dS(kk, 0.0), KdS(kk, 0.0);
      dS[(a - 1) * k + b - 1] = dS[(b - 1) * k + a - 1] = 1.0;
      KdS[(a - 1) * k + b - 1] = KdS[(b - 1) * k + a - 1] = K(a - 1, b - 1);
      std::vector<double> dW = mul(mul(W, KdS), W);
      for (double& x : dW) x = -x;
      const std::vector<double> dWS = mul(dW, Sf), WdS = mul(W, dS);
      std::vector<double> dWSW = mul(dWS, W);
      const std::vector<double> WdSW = mul(WdS, W), WSdW = mul(WS, dW);
      for (std::size_t x = 0; x < kk; ++x) dWSW[x] += WdSW[x] + WSdW[x];
      const double du[2] = {trace(dS, W) - trace(E, dW), trace(dS, WSW) - trace(E, dWSW)};
      double dChk[3] = {0.0, 0.0, 0.0};
      if (moving) {
        std::vector<double> dWSpWdS(dWS);
        for (std::size_t x = 0; x < kk; ++x) dWSpWdS[x] += WdS[x];
        const double d12 = 0.5 * trace(dWSpWdS, I), d22 = trace(dWSpWdS, WS);
        // dChk = -Chk dC Chk, dC = [[0, d12], [d12, d22]].
        const double m11 = c[1] * d12, m12 = c[0] * d12 + c[1] * d22;
        const double m21 = c[2] * d12, m22 = c[1] * d12 + c[2] * d22;
        dChk[0] = -(m11 * c[0] + m12 * c[1]);
        dChk[1] = -(m11 * c[1] + m12 * c[2]);
        dChk[2] = -(m21 * c[1] + m22 * c[2]);
      }
      const std::vector<double> dWeW = mul(mul(dW, E), W), WeWd = mul(mul(W, E), dW);
      for (int x = 0; x < q; ++x) {
        const double* t = &tau[2 * x];
        const double dt[2] = {trace(dW, D[x]), trace(dWSW, D[x])};
        double dg = trace(dWeW, D[x]) - trace(WdSW, D[x]) + trace(WeWd, D[x]);
        dg += 0.5 * (du[0] * (c[0] * t[0] + c[1] * t[1]) + du[1] * (c[1] * t[0] + c[2] * t[1]));
        dg += 0.5 * (u[0] * (dChk[0] * t[0] + dChk[1] * t[1]) + u[1] * (dChk[1] * t[0] + dChk[2] * t[1]));
        dg += 0.5 * (u[0] * (c[0] * dt[0] + c[1] * dt[1]) + u[1] * (c[1] * dt[0] + c[2] * dt[1]));
        // The means' part 2 dmu_k'V^-1 e_mu, V = S: -2 dmu_k'V^-1 dS V^-1 e_mu.
        if (means) {
          const double* dm = Delta.data() + static_cast<long>(x) * n + ks;
          const double* em = e.data() + ks;
          double l = 0.0, r = 0.0;
          for (int i = 1; i <= k; ++i) {
            l += dm[i - 1] * Vi[pk(i, a)];
            r += Vi[pk(b, i)] * em[i - 1];
          }
          double l2 = 0.0, r2 = 0.0;
          for (int i = 1; i <= k; ++i) {
            l2 += dm[i - 1] * Vi[pk(i, b)];
            r2 += Vi[pk(a, i)] * em[i - 1];
          }
          dg -= 2.0 * (a == b ? l * r : l * r + l2 * r2);
        }
        G[static_cast<long>(x) * n + pk(a, b)] = -0.5 * dg;
      }
    }
  // The means' rows: the means' part's derivative in xbar, -2 V^-1 dmu_k.
  for (int x = 0; x < q && means; ++x) {
    const double* dm = Delta.data() + static_cast<long>(x) * n + ks;
    for (int i = 1; i <= k; ++i) {
      double y = 0.0;
      for (int j = 1; j <= k; ++j) y += Vi[pk(i, j)] * dm[j - 1];
      G[static_cast<long>(x) * n + ks + i - 1] = y;
    }
  }
  return true;
}

std::vector<double> elliptical_fit_weight(const PassContext& p, int method, int k,
                                          const std::vector<double>& A, bool means) {
  std::vector<double> X(A);
  if (method == 1) {
    std::fill(X.begin(), X.end(), 0.0);
    for (int i = 1; i <= k; ++i) X[pk(i, i)] = 1.0;
  }
  const int ks = k * (k + 1) / 2, n = ks + (means ? k : 0);
  std::vector<double> W(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
  // The covariances' block leads the packed rows of W.
  dsum(X.data(), X.data(), k, 0.5, W.data());
  if (means)
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) W[pk(ks + i, ks + j)] = X[pk(i, j)];
  elliptical_weight(k, X.data(), p.ell_a, p.ell_delta, W.data(), means);
  return W;
}

void incomplete_cases(const IncompleteMl& ml, int k, CorrectedArguments& ca) {
  const MissingPatterns& pt = ml.data.patterns;
  ca.X = ml.data.cases;
  ca.ldx = ml.data.ld;
  ca.N = pt.count > 0 ? pt.ends[pt.count - 1] : 0;
  ca.weights =
      pt.weight_column > 0 ? ml.data.cases + static_cast<long>(pt.weight_column - 1) * ml.data.ld : nullptr;
  ca.patterns.clear();
  for (int u = 0; u < pt.count; ++u) {
    CasePattern cp;
    cp.last = pt.ends[u];
    const std::int32_t* bits = pt.bits + static_cast<std::size_t>(u) * pt.words;
    for (int v = 1; v <= k; ++v)
      if (pattern_observed(bits, pt.words, v)) cp.observed.push_back(v - 1);
    ca.patterns.push_back(cp);
  }
}

bool corrected_group(Run& run, OneGroupPhase& s, const double* M, CorrectedGroup& g) {
  EstimationArrays& a = s.a;
  const IncompleteMl& ml = s.ml;
  const MissingPatterns& pt = ml.data.patterns;
  // A mean structure: the central covariances, then the means.
  const bool means = ml.moment;
  const int k = means ? s.NV - 1 : s.NV, ks = k * (k + 1) / 2, n = ks + (means ? k : 0), q = s.NP;
  if (pt.count < 1 || ml.data.cases == nullptr || static_cast<int>(ml.saturated_cov.size()) < ks ||
      static_cast<int>(ml.saturated_means.size()) < k || static_cast<int>(ml.means.size()) < k)
    return false;
  std::vector<double> raw(static_cast<std::size_t>(s.NV2)), central;
  g.saturated.assign(ml.saturated_cov.begin(), ml.saturated_cov.begin() + ks);
  for (int x = 0; x < s.NV2; ++x) raw[x] = a.Sigma[x] + a.S[x];
  derivatives(run, s, g.Delta, g.M);
  if (M != nullptr) g.M.assign(M, M + static_cast<long>(q) * (q + 1) / 2);
  if (means) {
    central_moments(raw.data(), s.NV, g.model);
    g.saturated.insert(g.saturated.end(), ml.saturated_means.begin(), ml.saturated_means.begin() + k);
    if (independent_means(run, s.p.g)) central_columns(run, s.p.g, -1, q, s.NV2, g.Delta.data(), s.NV2);
    central_derivatives(g.Delta.data(), s.NV, q, central);
    g.Delta.swap(central);
  } else {
    g.model = raw;
  }
  g.e.assign(static_cast<std::size_t>(n), 0.0);
  for (int x = 0; x < n; ++x) g.e[x] = g.model[x] - g.saturated[x];
  g.ca = CorrectedArguments{.k = k,
                            .q = q,
                            .means = means,
                            .Delta = g.Delta.data(),
                            .ld = n,
                            .M = g.M.data(),
                            .s = g.saturated.data(),
                            .e = g.e.data(),
                            .data_means = ml.means.data(),
                            .c = 0.5,
                            .independence = s.independence};
  incomplete_cases(ml, k, g.ca);
  return true;
}

CorrectedArguments covariance_part(const Run& run, const GroupModel& model, CorrectedGroup& g,
                                   std::vector<double>& Delta, std::vector<double>& M) {
  const BWVarsRecord& b = run.BWVARS;
  CorrectedArguments ca = g.ca;
  // The independence model keeps the constraints on the intercepts that
  // it can state: its means are then not saturated, and its test is that
  // of its moments whole.
  if (!g.ca.means || run.SPECIFICATIONS.TestMoment != 0 || (g.ca.independence && run.RunTotals.JNCON > 0))
    return ca;
  const int k = g.ca.k, ks = k * (k + 1) / 2, q = g.ca.q;
  std::vector<bool> intercept(static_cast<std::size_t>(q), false);
  if (!g.ca.independence && b.NIV >= 1)
    for (int i = 1; i <= b.M; ++i) {
      const std::int32_t code = model.ISG[static_cast<long>(b.NIV - 1) * b.M + (i - 1)];
      const long at = static_cast<long>(b.NFPHI) + code - 1;
      if (code > 0 && at < q) intercept[static_cast<std::size_t>(at)] = true;
    }
  std::vector<int> kept;
  for (int c = 0; c < q; ++c)
    if (!intercept[static_cast<std::size_t>(c)]) kept.push_back(c);
  const int r = static_cast<int>(kept.size());
  Delta.assign(static_cast<std::size_t>(ks) * std::max(r, 1), 0.0);
  M.assign(static_cast<std::size_t>(r) * (r + 1) / 2, 0.0);
  for (int c = 0; c < r; ++c) {
    const double* from = g.ca.Delta + static_cast<long>(kept[c]) * g.ca.ld;
    std::copy(from, from + ks, Delta.begin() + static_cast<long>(c) * ks);
    for (int d = 0; d <= c; ++d) M[pk(c + 1, d + 1)] = g.ca.M[pk(kept[c] + 1, kept[d] + 1)];
  }
  ca.means = false;
  ca.q = r;
  ca.Delta = Delta.data();
  ca.ld = ks;
  ca.M = M.data();
  ca.data_means = g.model.data() + ks;
  ca.saturated_means = g.saturated.data() + ks;
  return ca;
}

namespace {

// MISSING=ML with ROBUST (the Yuan-Zavezed correction, robust kind 2):
// the corrected covariance matrix of the estimates from the case scores of
// the parameters (CORECSE, which also writes the robust information
// records) and the scaled and residual-based statistics from Gamma = A^-1
// B A^-1 of the saturated moments' scores (CORREC1), over the missing-data
// patterns of the cases as the likelihood saw them (corrected_group). The
// parameters' scores are taken at the estimates, Sigma: the sandwich is
// that of the likelihood's estimating equations, whose scores sum to 0
// there (at the saturated moments the standard errors come out 2-5 %
// away). In the independence pass CORREC1 gives the independence model's
// trace alone.
void corrected_stage(Run& run, OneGroupPhase& s) {
  CorrectedGroup g;
  if (!corrected_group(run, s, nullptr, g)) return;
  s.robust_kind = 2;
  if (!s.independence) {
    std::vector<double> B, cov;
    if (s.NP > 0) run.LmRobustTest = true;
    CorrectedArguments at_model = g.ca;
    at_model.s = g.model.data();
    CORECSE(run, at_model, true, s.unit1, B, cov);
    if (!cov.empty()) keep_robust_covariance(run, s, cov);
  }
  CorrectedResults cr;
  double statistic = run.ModelStatistics.S(15);
  std::vector<double> Delta, M;
  CORREC1(run, covariance_part(run, s.p.g, g, Delta, M), cr, statistic);
  if (!s.independence) run.ModelStatistics.S(15) = statistic;
}

}  // namespace

bool normal_metric_route(const Run& run, const OneGroupPhase& s) {
  const int analysis = run.BWVARS.IANALY;
  if (s.p.elliptical) return false;
  // CV and RA analyses are fitted as covariance structures of their
  // coefficients or raw moments, RM analyses as mean structures.
  const bool covariances = analysis == 0 || analysis == 10 || analysis == 11;
  return (covariances && !s.correlation_model) || ((analysis == 1 || analysis == 12) && s.central_means) ||
         s.correlation_model;
}

void robust_stage(Run& run, OneGroupPhase& s, const MethodPass& mp, double chi) {
  s.robust_kind = 0;
  s.robust_cov.clear();
  s.robust_cov_stored.clear();
  // The robust LM test follows only the records this model's pass writes.
  if (!s.independence) run.LmRobustTest = false;
  run.ModelStatistics.S(15) = kStatisticMark;
  if (s.interaction) {
    interaction_robust_stage(run, s, mp, chi);
    return;
  }
  if (run.SPECIFICATIONS.CaseWeighting < 0) {
    case_robust_stage(run, s, mp);
    return;
  }
  if (mp.method == 4) {
    agls_residual_stage(run, s, mp, false);
    return;
  }
  if (!robust_route_built(run) || mp.m < s.last) return;
  // A heterogeneous-kurtosis pass (complete or pairwise-present data)
  // weighs by its function's own weight at the estimates, which its
  // independence pass does not keep: that pass forms no robust
  // statistics. By HKRLS it keeps its variances at its estimates, whose
  // weight the model's robust independence model takes (see below).
  const bool kurtosis = run.SPECIFICATIONS.KanoCorrection > 0 && s.hk_pass && s.kurtosis_ct.kurtosis() &&
                        (mp.method == 2 || mp.method == 3) && !mp.elliptical;
  if (kurtosis && s.independence) {
    run.KurtosisIndependenceVariances.clear();
    if (mp.method == 3 && run.NGRDEF <= 1 && run.SPECIFICATIONS.JROBST == 1) {
      const int k = s.central_means ? s.NV - 1 : s.NV;
      std::vector<double> sigma, S, Delta, M, e;
      model_moments(run, s, s.central_means, s.central_means ? k * (k + 1) / 2 + k : s.NV2, sigma, S, Delta,
                    M, e);
      for (int i = 1; i <= k; ++i) run.KurtosisIndependenceVariances.push_back(sigma[pk(i, i)]);
    }
    return;
  }
  if (s.missing_ml) {
    corrected_stage(run, s);
    return;
  }
  EstimationArrays& a = s.a;
  // A mean structure (ML): the central covariances and the means of the
  // model and of the sample (central_robust_moments), n = k* + k moments
  // without the constant's own; the data pass's fourth-order moments of
  // the augmented moments hold, in their leading n rows, Gamma of those
  // (the covariances' block, the third moments by the means, and the means'
  // block that ROBUST1 replaces by the matrix the weight is formed from).
  const bool means_row = s.central_means;
  const int k = means_row ? s.NV - 1 : s.NV, q = s.NP;
  const int n = means_row ? k * (k + 1) / 2 + k : s.NV2;
  const long gamma_size = static_cast<long>(n) * (n + 1) / 2;
  if (a.FourthMoments == nullptr || a.FourthMomentLength < gamma_size) return;
  s.robust_kind = 1;
  run.ImhofStatistic = chi;
  run.ImhofStatus = -1;

  std::vector<double> sigma, S, Delta, M, e, A;
  model_moments(run, s, means_row, n, sigma, S, Delta, M, e);
  // LS weighs the residuals by the identity, the weight-defining matrix of
  // the model and of its independence model alike.
  const bool ls = mp.method == 1;
  if (ls) {
    A.assign(static_cast<std::size_t>(k) * (k + 1) / 2, 0.0);
    for (int i = 1; i <= k; ++i) A[pk(i, i)] = 1.0;
  } else if (!packed_inverse(run, mp.method == 2 ? S.data() : sigma.data(), k, A)) {
    run.Traces.UGammaTrace = run.Traces.UGammaTraceSq = -9.0;
    return;
  }
  std::vector<double> fit_weight;
  if (kurtosis && !kurtosis_fit_weight(run, s, mp.method == 2 ? S : sigma, k, fit_weight, means_row)) {
    run.Traces.UGammaTrace = run.Traces.UGammaTraceSq = -9.0;
    return;
  }
  std::vector<double> Gamma(a.FourthMoments, a.FourthMoments + gamma_size);
  if (run.BWVARS.IANALY == 10 && run.CVSWM != 0) {
    const std::size_t k = static_cast<std::size_t>(s.NV2 + run.BWVARS.NV);
    const CvMoments cm{s.cv_gamma.empty() ? a.FourthMoments : s.cv_gamma.data(),
                       s.cv_gamma.empty() ? a.FourthMomentLength : static_cast<long long>(k * (k + 1) / 2),
                       a.Sigma,
                       a.S,
                       a.Means,
                       run.BWVARS.NV};
    if (!cv_final_gamma(run, cm, Gamma)) return;
  }
  std::vector<double> B;
  // Categorical variables bring their own Gamma: the weight matrix of the
  // data pass holds N times the covariance of the estimated correlations,
  // which the codes' fourth moments would not give.
  const bool categorical = run.BWVARS.CategoricalList[kMaxListVariables] > 0;
  if (s.correlation_model && ((!categorical && !correlation_gamma(run, s, Gamma.data(), Gamma.size())) ||
                              !scale_information_inverse(run, A,
                                                         ls               ? A.data()
                                                         : mp.method == 2 ? S.data()
                                                                          : sigma.data(),
                                                         k, B))) {
    run.Traces.UGammaTrace = run.Traces.UGammaTraceSq = -9.0;
    return;
  }
  // An LS fit of a covariance or correlation structure prints the
  // normal-theory chi-square at its estimates (the ML function there less
  // its one-step improvement): its traces take the normal-theory weight of
  // Sigma^-1 there (a correlation structure's ANLWGT weight of it), and
  // its independence model's those of diag(s_ii), the LS and ML estimates
  // of the diagonal model, whose normal-theory chi-square the independence
  // pass prints.
  std::vector<double> normal_A, normal_B;
  const bool normal_metric = ls && !mp.elliptical && normal_metric_route(run, s);
  // A model matrix that is not positive definite has no such metric: its
  // traces are marked, the LS sandwich stays.
  const bool normal_unavailable =
      normal_metric &&
      (!packed_inverse(run, sigma.data(), k, normal_A) ||
       (s.correlation_model && !scale_information_inverse(run, normal_A, sigma.data(), k, normal_B)));
  std::vector<double> d(static_cast<std::size_t>(k));
  for (int i = 1; i <= k; ++i) d[i - 1] = ls && !normal_metric ? 1.0 : 1.0 / S[pk(i, i)];

  // The cases, for ROBNUL's GLS trace and ROBCAS. A correlation
  // structure's independence model, Sigma = I by either method, takes
  // ROBUST's trace in ML's metric (the cases' covariances are no
  // correlations).
  // A CV (RA, RM) analysis's independence model is one of the
  // coefficients (raw moments), whose Gamma is no Gamma of the cases'
  // covariances: by GLS too it takes ROBUST's trace with that Gamma in the
  // weight of diag(c_ii)^-1, the metric of ROBNUL's GLS trace.
  const bool cv = run.BWVARS.IANALY >= 10 && run.BWVARS.IANALY <= 12;
  const int family = s.correlation_model || (cv && mp.method == 2) ? 3 : mp.method;
  // With case weights of a covariance structure the GLS trace weighs each
  // case, its weight following the cases as their last column; ROBCAS has
  // no weighted form, so a failed trace stays unavailable. Weights as read
  // (WT=) enter scaled to sum to the group's N, as Gamma takes them: the
  // weighted moments do not move with the weights' unit, so neither may
  // the trace.
  const bool case_weighted = run.SPECIFICATIONS.CaseWeighting > 0 && run.BWVARS.IANALY == 0;
  std::vector<double> X, means, weights;
  int ncases = 0;
  const bool cases =
      (!means_row || mp.method == 2) &&
      group_cases(run, s, X, ncases, means, case_weighted ? &weights : nullptr, means_row ? k : 0);
  if (cases && case_weighted && run.SPECIFICATIONS.CaseWeightKind == 0) {
    double total = 0.0;
    for (double w : weights)
      if (w > 0.0 && w < 1.0e30) total += w;
    const double N = run.BWVARS.NCASES > 0 ? run.BWVARS.NCASES : ncases;
    if (total > 0.0)
      for (double& w : weights) w *= N / total;
  }
  if (cases && case_weighted) X.insert(X.end(), weights.begin(), weights.end());
  ROBNUL(run, S.data(), k, false, {1.0, 0.0, 0}, kurtosis ? s.kurtosis_ct.v : nullptr, family,
         {cases ? X.data() : nullptr, ncases, cases ? ncases : 0, cases && case_weighted ? k + 1 : 0},
         means.data());
  // An elliptical GLS pass: the residual weight of the independence model
  // in the elliptical metric is a times the normal-theory one (see ROBUST's
  // independence trace). ROBNUL's own elliptical form, a A - b t^2 with the
  // normal-theory correction 2 (beta_i D_i)^2, is no projection: it leaves
  // part of the variances' directions in U0.
  if (mp.elliptical && mp.method == 2 && run.IndependenceTrace > 0.0) run.IndependenceTrace *= s.p.ell_a;

  RobustArguments ra;
  ra.n = n;
  ra.k = k;
  ra.q = q;
  ra.Delta = Delta.data();
  ra.ld = n;
  ra.M = M.data();
  ra.A = A.data();
  ra.Gamma = Gamma.data();
  ra.s = S.data();
  ra.e = e.data();
  ra.d = d.data();
  ra.c = 0.5;
  ra.sandwich = true;
  ra.independence = s.independence;
  ra.method = cv && mp.method == 2 ? 3 : mp.method;
  ra.identity_metric = ls && !normal_metric;
  if (mp.elliptical) {
    ra.ell_a = s.p.ell_a;
    ra.ell_delta = s.p.ell_delta;
  }
  ra.S = S.data();
  ra.means = means_row;
  // The means' weight is formed from the fit's own matrix: the model
  // covariances by ML, the sample ones by GLS (LS weighs them by the
  // identity, Gamma's means block then S).
  ra.Sigma = mp.method == 3 ? sigma.data() : S.data();
  ra.correlation = s.correlation_model;
  ra.B = B.empty() ? nullptr : B.data();
  if (cases && !case_weighted) {
    ra.data = X.data();
    ra.ldx = ncases;
    ra.ncases = ncases;
    ra.data_means = means.data();
  }
  ra.unit = s.unit1;
  if (normal_unavailable) {
    ra.trace_unavailable = true;
  } else if (normal_metric) {
    ra.trace_A = normal_A.data();
    ra.trace_B = normal_B.empty() ? nullptr : normal_B.data();
    ra.trace_Sigma = sigma.data();
  }
  std::vector<int> fixed;
  if (means_row) {
    fixed = fixed_means(run, s.p.g);
    if (static_cast<int>(fixed.size()) == k) ra.fixed_means = fixed.data();
  }
  // The robust LM test follows (after an elliptical pass in the elliptical
  // weight, as these records). The LM test of a heterogeneous-kurtosis
  // pass takes no robust middle: it keeps its own form, and no records.
  std::vector<double> fit_rows;
  if (kurtosis) {
    ra.fit_weight = fit_weight.data();
    ra.unit = 0;
    if (run.SPECIFICATIONS.ISEOPT == 2 && mp.method == 2) {
      if (!kurtosis_gradient_rows(run, s, S, e, Delta, k, q, means_row, fit_rows)) {
        run.Traces.UGammaTrace = run.Traces.UGammaTraceSq = -9.0;
        return;
      }
      ra.fit_rows = fit_rows.data();
    }
  }
  if (!s.independence && q > 0 && !kurtosis) run.LmRobustTest = true;
  RobustResults rr;
  ROBUST(run, ra, rr);
  // Its robust independence model is ROBNUL's of HKGLS of complete data,
  // in the weight of the kurtosis-scaled diagonal model (K o diag(S))^-1:
  // the kurtosis terms of that model's weight lie along its variances,
  // which its projection takes out. Pairwise-present data give ROBNUL no
  // complete cases (as by GLS): none is formed. By HKRLS the weight is
  // that of its own independence model, (K o D0)^-1 at its estimates D0
  // (ROBUST's trace would be the unscaled diagonal model's): the same
  // projection leaves tr(U0 Gamma) = sum over i > j of Gamma_(ij,ij) /
  // (K_ii d0_i K_jj d0_j), of complete or pairwise-present data (the
  // means, free in that model, leave with their rows).
  if (kurtosis && mp.method == 3 && static_cast<int>(run.KurtosisIndependenceVariances.size()) == k) {
    const double* v = s.kurtosis_ct.v;
    const bool products = run.SPECIFICATIONS.KanoCorrection == 1;
    std::vector<double> D(static_cast<std::size_t>(k));
    for (int i = 1; i <= k; ++i)
      D[i - 1] = (products ? v[i - 1] * v[i - 1] : 2.0 * v[i - 1]) * run.KurtosisIndependenceVariances[i - 1];
    double t0 = 0.0;
    for (int i = 2; i <= k; ++i)
      for (int j = 1; j < i; ++j) t0 += Gamma[pk(pk(i, j) + 1, pk(i, j) + 1)] / (D[i - 1] * D[j - 1]);
    run.IndependenceTrace = std::isfinite(t0) && t0 > 0.0 ? t0 : -9.0;
    // Kept for this pass alone.
    run.KurtosisIndependenceVariances.clear();
  } else if (kurtosis && !(mp.method == 2 && run.SPECIFICATIONS.MissingMode == kMissingComplete)) {
    run.IndependenceTrace = -9.0;
  }
  if (!s.independence) residual_statistic(run, s, Delta, e, Gamma.data());
  if (!rr.sandwich.empty()) keep_robust_covariance(run, s, rr.sandwich);
}

}  // namespace zav
