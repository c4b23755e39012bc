// Satorra-Zavezed robust statistics of several groups.
//
// The pooled function F = sum_g r_g F_g, r_g = (n_g - 1) / (N - G), has
// the information I = sum_g w_g Delta_g' W_g Delta_g with w_g = r_g / 2
// (GroupWeight), and the gradient's covariance is block-diagonal over the
// groups, the groups' samples being independent: Var(s_g) = Gamma_g /
// (n_g - 1). The sandwich of the run is therefore
//   Cov(theta) = M B M / (N - G),  B = diag_g(2 w_g Delta_g' W_g Gamma_g W_g Delta_g),
// M minus the inverse information of the whole run (under equality
// constraints, cross-group ones included, the constrained inverse from
// the bordered matrix). ROBUST called with the scale c = w_g and the
// group's diagonal block M_gg returns exactly the block 2 c G' Gamma G
// of B, and the trace
//   tr(U Gamma) = sum_g [tr(W_g Gamma_g) + 2 w_g tr(M_gg G_g' Gamma_g G_g)],
// which needs only the diagonal blocks of M because Gamma is
// block-diagonal. W_g is the weight the fit used: of A = Sigma^-1 by ML,
// S^-1 by GLS and the identity by LS, in an elliptical pass the group's
// elliptical weight a_g W_g - delta_g w w' of its own kappa. With one group (w = 1/2) both are
// the one-group values;
// without cross-group constraints each group's block of the sandwich is
// the one-group sandwich of that group alone.
//
// The adjusted (mean and variance) statistic needs tr((U Gamma)^2), whose
// cross-group blocks do not vanish when M couples the groups: U_gh =
// delta_gh W_g + 2 sqrt(w_g w_h) G_g M_gh G_h' (G = W Delta), the
// residual weight of the whole run in each group's own scale; without
// coupling it is the sum of the groups' values. (tr U Gamma)^2 is formed
// from the run's whole trace. The residual-based statistic without
// constraints is the sum of the groups' (NEVITT); with them NEVITTR from
// each group's complement records (NEVITTG), or RDUCDT on the derivatives
// reduced by the constraints when a group is identified only through them.
// The GLS robust independence trace is ROBNUL's from each group's cases
// (the sum of the groups'), marked when a group's cannot be read.
// An LS fit of covariance, mean or correlation structures prints the
// normal-theory chi-square at its estimates, so U and its traces take each
// group's normal-theory weight V_g of Sigma_g^-1 with the blocks of the run's
// -(sum_g 2 w_g Delta_g'V_g Delta_g)^-1 over M's span in place of W_g and
// M, and the independence model's trace that of diag(S_g)^-1; B and the
// sandwich stay the LS weight's.
#include "estimation/several_group_robust.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"
#include "robust/corrected_statistics.h"
#include "robust/independence_chisquare.h"
#include "robust/residual_tests.h"
#include "robust/satorra_zavezed.h"
#include "robust/weight_blocks.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

// M with the rows and columns of the parameters that were not pivoted
// (linearly dependent, held out) cleared: they have no sampling variance.
// `status` holds the final sweep's codes, which pivot a parameter held at
// its bound, free there at its value as in the normal-theory standard
// errors.
std::vector<double> pivoted_inverse(const double* M, const std::int32_t* status, int NP) {
  std::vector<double> out(M, M + static_cast<long>(NP) * (NP + 1) / 2);
  for (int i = 1; i <= NP; ++i)
    if (status[i - 1] != -20)
      for (int j = 1; j <= NP; ++j) out[pk(i, j)] = 0.0;
  return out;
}

// Whether M has a non-zero element between two groups' parameters.
bool groups_coupled(const std::vector<double>& M, const std::vector<RobustGroup>& groups) {
  for (const RobustGroup& a : groups)
    for (const RobustGroup& b : groups) {
      if (b.k0 >= a.k0) continue;
      for (int i = a.k0 + 1; i <= a.k0 + a.np; ++i)
        for (int j = b.k0 + 1; j <= b.k0 + b.np; ++j)
          if (M[pk(i, j)] != 0.0) return true;
    }
  return false;
}

// The m x d orthonormal complement of Delta's q columns (m x q, leading
// dimension m): the last d = m - q left singular vectors (DSVDC). False
// when the decomposition fails or Delta has not full column rank (the
// q-th singular value not above `tol` times the first: a group identified
// only through the constraints).
bool complement(const std::vector<double>& Delta, int m, int q, double tol, std::vector<double>& Q) {
  std::vector<double> X(Delta.begin(), Delta.begin() + static_cast<long>(m) * q);
  std::vector<double> sv(static_cast<std::size_t>(std::min(m + 1, q)) + 1),
      ev(static_cast<std::size_t>(q) + 1), U(static_cast<std::size_t>(m) * m),
      work(static_cast<std::size_t>(m) + 1);
  int info = 0;
  DSVDC(X.data(), m, m, q, sv.data(), ev.data(), U.data(), m, nullptr, 1, work.data(), 10, info);
  if (info > q || !(sv[static_cast<std::size_t>(q) - 1] > tol * sv[0])) return false;
  Q.assign(U.begin() + static_cast<long>(q) * m, U.end());
  return true;
}

// The constraints of the run, for the residual-based statistic: the
// matrix (NP x JNCON, column-major) and the unit of NEVITTG's records.
struct ConstraintPart {
  const float* C = nullptr;
  int NP = 0;
  bool usable = false;  // ORTHCN found C of full rank
  int unit = 0;
  std::vector<double> K;  // NP x (NP - JNCON): the directions that keep the constraints
  // Each group's derivatives, residual and Gamma, for RDUCDT.
  std::vector<std::vector<double>> Delta, e, Gamma;
};

// RDUCDT on the derivatives reduced by K (the groups' moments stacked),
// each group's weight the inverse of its Gamma: the statistic when a
// group's own derivatives leave its constraint part undefined (a group
// identified only through the constraints). The statistic depends on the
// span of the reduced derivatives alone: a correlation structure's error
// variances, which the unit diagonal determines, have no derivatives,
// and the span's orthonormal basis takes the place of the derivatives.
// False when a Gamma is singular.
bool reduced_statistic(Run& run, const std::vector<RobustGroup>& groups, const ConstraintPart& cp,
                       double& t) {
  const int r = cp.NP - information_constraint_rows(run);
  int total = 0;
  for (const std::vector<double>& e : cp.e) total += static_cast<int>(e.size());
  std::vector<double> DR(static_cast<std::size_t>(total) * r, 0.0), e(static_cast<std::size_t>(total));
  std::vector<std::vector<double>> V(groups.size());
  std::vector<ReducedGroup> rgs;
  int row = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const RobustGroup& rg = groups[g];
    const int m = static_cast<int>(cp.e[g].size()), q = rg.np;
    make_group_current(run, rg.g);
    if (!packed_inverse(run, cp.Gamma[g].data(), m, V[g])) return false;
    for (int i = 0; i < m; ++i) {
      e[row + i] = cp.e[g][i];
      for (int c = 0; c < r; ++c) {
        double v = 0.0;
        for (int j = 0; j < q; ++j)
          v += cp.Delta[g][static_cast<std::size_t>(j) * m + i] *
               cp.K[static_cast<std::size_t>(c) * cp.NP + rg.k0 + j];
        DR[static_cast<std::size_t>(c) * total + row + i] = v;
      }
    }
    ReducedGroup x;
    x.m = m;
    x.cases = run.BWVARS.NCASES;
    x.V = V[g].data();
    rgs.push_back(x);
    row += m;
  }
  make_group_current(run, groups.front().g);
  int rank = r;
  if (groups.front().phase->correlation_model &&
      !column_basis(DR, total, rank, static_cast<double>(run.TECH.TOL)))
    return false;
  RDUCDT(run, rgs, rank, DR.data(), total, e.data(), static_cast<double>(run.GroupDivisor), t);
  return true;
}

// Each group's pieces of U Gamma for tr((U Gamma)^2) when M couples the
// groups: W_g and Gamma_g (full, n x n) and G_g = W_g Delta_g (n x q).
struct CoupledPart {
  std::vector<std::vector<double>> W, Gamma, G;
  std::vector<int> n;  // each group's moments
};

std::vector<double> full_of(const double* P, int n) {
  std::vector<double> F(static_cast<std::size_t>(n) * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) F[static_cast<std::size_t>(j - 1) * n + (i - 1)] = P[pk(i, j)];
  return F;
}

// tr((U Gamma)^2) of the run, U_gh = delta_gh W_g + 2 sqrt(c_g c_h) G_g M_gh
// G_h' (the cross blocks of the residual weight of the whole run, the
// diagonal ones ROBUST's U), Gamma block-diagonal: the sum over g, h of
// tr(U_gh Gamma_h U_hg Gamma_g).
double coupled_trace(const std::vector<RobustGroup>& groups, const CoupledPart& cp,
                     const std::vector<double>& M) {
  const std::size_t G = groups.size();
  std::vector<std::vector<double>> A(G * G);  // A_gh = U_gh Gamma_h, n_g x n_h
  for (std::size_t g = 0; g < G; ++g)
    for (std::size_t h = 0; h < G; ++h) {
      const RobustGroup &a = groups[g], &b = groups[h];
      const int ng = cp.n[g], nh = cp.n[h];
      const double f = 2.0 * std::sqrt(a.weight * b.weight);
      // X = G_g M_gh (n_g x q_h), U = delta W_g + f X G_h'.
      std::vector<double> X(static_cast<std::size_t>(ng) * b.np, 0.0),
          U(static_cast<std::size_t>(ng) * nh, 0.0);
      for (int j = 0; j < b.np; ++j)
        for (int l = 0; l < a.np; ++l) {
          const double m = M[pk(a.k0 + l + 1, b.k0 + j + 1)];
          if (m == 0.0) continue;
          for (int i = 0; i < ng; ++i)
            X[static_cast<std::size_t>(j) * ng + i] += cp.G[g][static_cast<std::size_t>(l) * ng + i] * m;
        }
      for (int c = 0; c < nh; ++c)
        for (int i = 0; i < ng; ++i) {
          double v = g == h ? cp.W[g][static_cast<std::size_t>(c) * ng + i] : 0.0;
          for (int j = 0; j < b.np; ++j)
            v += f * X[static_cast<std::size_t>(j) * ng + i] * cp.G[h][static_cast<std::size_t>(j) * nh + c];
          U[static_cast<std::size_t>(c) * ng + i] = v;
        }
      std::vector<double>& Agh = A[g * G + h];
      Agh.assign(static_cast<std::size_t>(ng) * nh, 0.0);
      for (int c = 0; c < nh; ++c)
        for (int k = 0; k < nh; ++k) {
          const double y = cp.Gamma[h][static_cast<std::size_t>(c) * nh + k];
          for (int i = 0; i < ng; ++i)
            Agh[static_cast<std::size_t>(c) * ng + i] += U[static_cast<std::size_t>(k) * ng + i] * y;
        }
    }
  double t = 0.0;
  for (std::size_t g = 0; g < G; ++g)
    for (std::size_t h = 0; h < G; ++h) {
      const int ng = cp.n[g], nh = cp.n[h];
      const std::vector<double>&Agh = A[g * G + h], &Ahg = A[h * G + g];
      for (int i = 0; i < ng; ++i)
        for (int j = 0; j < nh; ++j)
          t += Agh[static_cast<std::size_t>(j) * ng + i] * Ahg[static_cast<std::size_t>(i) * nh + j];
    }
  return t;
}

// One group's ROBUST call: its traces added to the run's, its block of B
// into `B` (packed, order NP), its share of the residual-based statistic
// (NEVITT without constraints, else its NEVITTG record). False when its
// statistics fail. With `collect` it only adds the group's share of the
// LS run's normal-theory information into it (see normal_theory_inverse).
bool group_robust(Run& run, RobustGroup& rg, const std::vector<double>& M, std::vector<double>& B,
                  ConstraintPart& cp, CoupledPart* coupled, const std::vector<double>& normal_M,
                  bool normal_unavailable, std::vector<double>* collect = nullptr) {
  OneGroupPhase& s = *rg.phase;
  // A mean structure: the central covariances and the means of the model
  // and of the sample (central_robust_moments), n = k* + k moments without
  // the constant's own; the leading n rows of the group's fourth-order
  // moments of the augmented moments are Gamma of those.
  const bool means_row = s.central_means;
  const int k = means_row ? s.NV - 1 : s.NV, q = rg.np;
  const int n = means_row ? k * (k + 1) / 2 + k : s.NV2;
  const long gamma_size = static_cast<long>(n) * (n + 1) / 2;
  if (rg.Gamma == nullptr || rg.gamma_length < gamma_size) return false;
  std::vector<double> sigma, S, Delta, e, A;
  group_moments(run, rg, sigma, S, Delta, e);
  // LS weighs each group's residuals by the identity, the weight-defining
  // matrix of its model and of its independence model alike.
  const bool ls = rg.method == 1;
  if (ls) {
    A.assign(static_cast<std::size_t>(k) * (k + 1) / 2, 0.0);
    for (int i = 1; i <= k; ++i) A[pk(i, i)] = 1.0;
  } else if (!packed_inverse(run, rg.method == 2 ? S.data() : sigma.data(), k, A)) {
    return false;
  }
  std::vector<double> Gamma(rg.Gamma, rg.Gamma + gamma_size);
  // CV=M: the group's coefficients' Gamma at its final coefficients.
  if (run.BWVARS.IANALY == 10 && run.CVSWM != 0 &&
      !cv_final_gamma(run, {rg.Gamma, rg.gamma_length, rg.residual, rg.S, rg.means, s.NV}, Gamma))
    return false;
  // A correlation structure: Gamma of the group's sample correlations
  // and ANLWGT's weight of them, as one group's. Categorical variables
  // bring their own Gamma, the group's weight matrix of the estimated
  // correlations, which the codes' fourth moments would not give.
  const bool correlation = s.correlation_model;
  const bool categorical = run.BWVARS.CategoricalList[kMaxListVariables] > 0;
  std::vector<double> B_scales;
  if (correlation && ((!categorical && !correlation_gamma(run, s, Gamma.data(), Gamma.size())) ||
                      !scale_information_inverse(run, A,
                                                 ls               ? A.data()
                                                 : rg.method == 2 ? S.data()
                                                                  : sigma.data(),
                                                 k, B_scales)))
    return false;
  // An LS pass in the normal-theory metric (normal_M, see above).
  const bool normal = !normal_unavailable && (!normal_M.empty() || collect != nullptr);
  std::vector<double> normal_A, normal_B, normal_Mg;
  if (normal && (!packed_inverse(run, sigma.data(), k, normal_A) ||
                 (correlation && !scale_information_inverse(run, normal_A, sigma.data(), k, normal_B))))
    return false;
  std::vector<double> d(static_cast<std::size_t>(k));
  for (int i = 1; i <= k; ++i) d[i - 1] = ls && !normal ? 1.0 : 1.0 / S[pk(i, i)];
  // A heterogeneous-kurtosis group weighs by its function's own weight at
  // the estimates, as one group's (kurtosis_fit_weight).
  const bool kurtosis = group_kurtosis(run, rg);
  std::vector<double> fit_weight;
  if (kurtosis && !kurtosis_fit_weight(run, s, rg.method == 2 ? S : sigma, k, fit_weight, means_row))
    return false;

  // The group's diagonal block of M.
  std::vector<double> Mg(static_cast<std::size_t>(q) * (q + 1) / 2 + 1, 0.0);
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= i; ++j) Mg[pk(i, j)] = M[pk(rg.k0 + i, rg.k0 + j)];
  if (!normal_M.empty()) {
    normal_Mg.assign(Mg.size(), 0.0);
    for (int i = 1; i <= q; ++i)
      for (int j = 1; j <= i; ++j) normal_Mg[pk(i, j)] = normal_M[pk(rg.k0 + i, rg.k0 + j)];
  }

  // GLS's robust independence trace comes from the group's cases; a
  // correlation structure's, whose independence model is Sigma = I by
  // either method, from ROBUST in ML's metric.
  // A CV (RA, RM) group's independence model is one of its coefficients
  // (raw moments): by GLS too ROBUST's trace with their Gamma (see the
  // one-group route).
  const bool cv = run.BWVARS.IANALY >= 10 && run.BWVARS.IANALY <= 12;
  const int family = correlation || (cv && rg.method == 2) ? 3 : rg.method;
  std::vector<double> cases_x, means(static_cast<std::size_t>(k), 0.0);
  int ncases = 0;
  const bool cases = family == 2 && group_cases(run, s, cases_x, ncases, means, nullptr, means_row ? k : 0);
  // ROBNUL starts the sum at the first group; a group without its trace
  // leaves the run's marked.
  // An elliptical pass takes the group's share in the elliptical metric,
  // a_g times the normal-theory one (as one group's).
  const PassContext& pc = s.p;
  const double before = run.IGROUP <= 1 ? 0.0 : run.IndependenceTrace;
  if (collect == nullptr && (run.IGROUP <= 1 || run.IndependenceTrace != -9.0))
    ROBNUL(run, S.data(), k, false, {1.0, 0.0, 0}, kurtosis ? s.kurtosis_ct.v : nullptr, family,
           {cases ? cases_x.data() : nullptr, ncases, ncases, 0}, means.data());
  if (family == 2 && !cases) run.IndependenceTrace = -9.0;
  if (family == 2 && pc.elliptical && run.IndependenceTrace != -9.0)
    run.IndependenceTrace = before + pc.ell_a * (run.IndependenceTrace - before);
  RobustArguments ra;
  ra.n = n;
  ra.k = k;
  ra.q = q;
  ra.Delta = Delta.data();
  ra.ld = n;
  ra.M = Mg.data();
  ra.A = A.data();
  ra.Gamma = Gamma.data();
  ra.s = S.data();
  ra.e = e.data();
  ra.d = d.data();
  ra.c = rg.weight;
  ra.sandwich = false;
  ra.method = cv && rg.method == 2 ? 3 : rg.method;
  ra.identity_metric = ls && !normal;
  if (pc.elliptical) {
    ra.ell_a = pc.ell_a;
    ra.ell_delta = pc.ell_delta;
  }
  ra.S = S.data();
  ra.means = means_row;
  // Gamma's means block, the covariance of the means: the model's by ML
  // (the weight formed from it), the sample's by GLS (the same) and by LS
  // (whose weight is the identity).
  const double* X = rg.method == 3 ? sigma.data() : S.data();
  ra.Sigma = X;
  ra.correlation = correlation;
  ra.B = B_scales.empty() ? nullptr : B_scales.data();
  std::vector<int> fixed;
  if (means_row) {
    fixed = fixed_means(run, s.p.g);
    if (static_cast<int>(fixed.size()) == k) ra.fixed_means = fixed.data();
  }
  ra.trace_unavailable = normal_unavailable;
  if (normal) {
    ra.trace_A = normal_A.data();
    ra.trace_B = normal_B.empty() ? nullptr : normal_B.data();
    ra.trace_Sigma = sigma.data();
    ra.trace_M = normal_Mg.empty() ? nullptr : normal_Mg.data();
  }
  // With the observed information HKGLS's middle rows move with S, as one
  // group's (kurtosis_gradient_rows).
  std::vector<double> fit_rows;
  if (kurtosis) ra.fit_weight = fit_weight.data();
  if (kurtosis && run.SPECIFICATIONS.ISEOPT == 2 && rg.method == 2) {
    if (!kurtosis_gradient_rows(run, s, S, e, Delta, k, q, means_row, fit_rows)) return false;
    ra.fit_rows = fit_rows.data();
  }
  if (collect != nullptr) {
    std::vector<double> H;
    if (!normal_theory_information(run, ra, H)) return false;
    for (int i = 1; i <= q; ++i)
      for (int j = 1; j <= i; ++j) (*collect)[pk(rg.k0 + i, rg.k0 + j)] += H[pk(i, j)];
    return true;
  }
  RobustResults rr;
  ROBUST(run, ra, rr);
  // An intercept under a cross-group constraint stays constrained in the
  // independence model, whose means then are no longer each group's own:
  // its trace, formed group by group, is not that model's. A constraint
  // within the group (RM's intercepts tied to their variances) leaves the
  // independence model's means free.
  if (!fixed.empty() && information_constraint_rows(run) > 0 && cp.C != nullptr) {
    const BWVarsRecord& b = run.BWVARS;
    auto across = [&](int c) {
      const float* row = cp.C + static_cast<long>(c) * cp.NP;
      for (long x = 0; x < cp.NP; ++x)
        if (row[x] != 0.0f && (x < rg.k0 || x >= rg.k0 + q)) return true;
      return false;
    };
    for (int i = 1; i <= b.NDV && b.NIV >= 1; ++i) {
      const std::int32_t code = s.p.g.ISG[static_cast<long>(b.NIV - 1) * b.M + (i - 1)];
      const long at = rg.k0 + b.NFPHI + code - 1;
      for (int c = 0; code > 0 && at < cp.NP && c < information_constraint_rows(run); ++c)
        if (cp.C[static_cast<long>(c) * cp.NP + at] != 0.0f && across(c)) run.IndependenceTrace = -9.0;
    }
  }
  if (coupled != nullptr) {
    // The weight as ROBUST forms it (the elliptical one in an elliptical
    // pass): with means the
    // covariances' block and A for the means, Gamma's means block then the
    // covariances the weight is formed from.
    std::vector<double> W(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0),
        G(static_cast<std::size_t>(n) * std::max(q, 1));
    std::vector<double> Gm(Gamma);
    // Ridge smoothing fits the ML function of the smoothed matrix without
    // the diagonal terms: the covariances' own weight, as ROBUST takes it.
    const bool ridge = run.SPECIFICATIONS.SmoothingMode == 2;
    if (kurtosis)
      W = fit_weight;
    else if (correlation && normal && !ridge)
      ANLWGT(k, normal_A.data(), normal_B.data(), W.data(), false);
    else if (correlation && !ridge)
      ANLWGT(k, A.data(), B_scales.data(), W.data(), false);
    else if (normal)
      dsum(normal_A.data(), normal_A.data(), k, 0.5, W.data());
    else
      dsum(A.data(), A.data(), k, 0.5, W.data());
    // ROBUST leaves the variances' own diagonal out of a correlation
    // structure's Gamma.
    if (correlation)
      for (int i = 1; i <= k; ++i) Gm[pk(pk(i, i) + 1, pk(i, i) + 1)] = 0.0;
    if (means_row) {
      const int ks = k * (k + 1) / 2;
      for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= i; ++j) {
          if (!kurtosis) W[pk(ks + i, ks + j)] = normal ? normal_A[pk(i, j)] : A[pk(i, j)];
          // A correlation structure keeps its raw means' own covariance.
          if (!correlation) Gm[pk(ks + i, ks + j)] = X[pk(i, j)];
        }
    }
    if (pc.elliptical) elliptical_weight(k, A.data(), pc.ell_a, pc.ell_delta, W.data(), means_row);
    // With the observed information the rows are the fit's gradient's
    // derivative in the moments, as ROBUST takes them for U_gg.
    if (q > 0 && !fit_rows.empty()) {
      std::copy(fit_rows.begin(), fit_rows.begin() + static_cast<long>(n) * q, G.begin());
    } else if (q > 0) {
      MLPSFL(n, q, W.data(), Delta.data(), G.data());
      if (ra.fit_weight == nullptr && ra.trace_A == nullptr && observed_middle(run, ra))
        observed_middle_rows(ra, G.data(), n);
    }
    coupled->W.push_back(full_of(W.data(), n));
    coupled->Gamma.push_back(full_of(Gm.data(), n));
    coupled->G.push_back(G);
    coupled->n.push_back(n);
  }
  if (information_constraint_rows(run) == 0 && correlation) {
    // Over the group's correlations alone (correlation_residuals).
    const CorrelationResiduals cr =
        correlation_residuals(k, Delta.data(), n, q, e.data(), Gamma.data(), means_row);
    double t = run.ModelStatistics.S(15);
    NEVITT(run, cr.Delta.data(), cr.m, cr.m, cr.r, cr.e.data(), cr.Gamma.data(), t);
    run.ModelStatistics.S(15) = t;
  } else if (information_constraint_rows(run) == 0) {
    double t = run.ModelStatistics.S(15);
    NEVITT(run, Delta.data(), n, n, q, e.data(), Gamma.data(), t);
    run.ModelStatistics.S(15) = t;
  } else if (cp.usable && q > 0 && q <= n) {
    cp.Delta.emplace_back(Delta.begin(), Delta.begin() + static_cast<long>(n) * q);
    cp.e.push_back(e);
    cp.Gamma.push_back(Gamma);
    std::vector<double> Q;
    if (cp.unit >= 0 && complement(Delta, n, q, static_cast<double>(run.TECH.TOL), Q)) {
      NEVITTG(run, {Delta.data(), n, n, q}, cp.unit, information_constraint_rows(run), cp.C + rg.k0, cp.NP,
              e.data(), Gamma.data(), Q.data(), rg.weight);
    } else {
      // No records: RDUCDT takes the statistic.
      if (cp.unit > 0) run.units.close(cp.unit, CloseStatus::Delete);
      cp.unit = -9;
    }
  }
  if (rr.weight_failed || rr.H.size() < static_cast<std::size_t>(q) * (q + 1) / 2) return false;
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= i; ++j) B[pk(rg.k0 + i, rg.k0 + j)] = rr.H[pk(i, j)];
  return true;
}

// An LS fit of every group's covariance, mean or correlation structure:
// the run's -(sum_g 2 w_g Delta_g'V_g Delta_g)^-1 over M's span, V_g the
// group's normal-theory weight at its LS estimates (packed NP x NP); empty
// for any other fit, and `failed` when it cannot be formed (then each
// group's ROBUST takes no traces).
std::vector<double> normal_theory_inverse(Run& run, std::vector<RobustGroup>& groups,
                                          const std::vector<double>& M, int NP, bool& failed) {
  failed = false;
  std::vector<double> H(static_cast<std::size_t>(NP) * (NP + 1) / 2, 0.0), out, unused_B;
  for (RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    if (rg.method != 1 || !normal_metric_route(run, *rg.phase)) {
      make_group_current(run, groups.front().g);
      return out;
    }
  }
  ConstraintPart unused_cp;
  for (RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    if (!group_robust(run, rg, M, unused_B, unused_cp, nullptr, out, false, &H)) failed = true;
  }
  make_group_current(run, groups.front().g);
  if (failed || !inverse_over_span(run, M.data(), H.data(), NP, out)) {
    failed = true;
    out.clear();
  }
  return out;
}

// The rows of the run's middle matrix B on unit 1, block-diagonal over
// the groups in the run's scale, as the one-group robust statistics write
// theirs, behind the records HSAVE wrote (the information and, with the LM
// test, the information again and, with constraints, their rows, the
// multipliers' matrix and the multipliers). The Wald tests form the robust
// covariance from them (HMATRS); the robust LM test reads them when
// `lm_form` says its form of this analysis is built. With an LM test of
// another form the report writes its standard deviations for the LM test
// right behind HSAVE's records (LMHPOS), where the rows would be lost:
// they are not written.
void write_information_records(Run& run, const std::vector<double>& B, int NP, bool lm_form) {
  const int unit = run.IOUNIT.job_scratch;
  if (NP != run.RunTotals.JLPGB || !run.units.is_open(unit) || (run.LMTON && !lm_form)) return;
  run.units.rewind(unit);
  std::vector<unsigned char> skip;
  const int q = information_constraint_rows(run);
  const int records = 1 + (run.LMTON ? 1 + (q > 0 ? 2 * q + 1 : 0) : 0);
  for (int k = 0; k < records; ++k)
    if (!run.units.read_unformatted(unit, skip)) return;
  write_robust_information(run, unit, NP, B.data());
  if (lm_form) run.LmRobustTest = true;
}

// A group's pieces of the residual-based statistic of the Yuan-Zavezed
// correction: its n moments, q parameters, N cases, Delta (n x q), the
// residuals and Gamma (packed).
struct StackedResidual {
  int n = 0, q = 0;
  double cases = 0.0;
  std::vector<double> Delta, e, Gamma;
};

// The residual-based statistic of groups tied by the constraints C (NP x
// JNCON, column-major): with K the directions that keep them (ORTHCN) and
// D_g = Delta_g K_g, V_g = Gamma_g^-1, T = sum_g N_g e_g'V_g e_g - b'J^-1
// b, b = sum_g N_g D_g'V_g e_g, J = sum_g N_g D_g'V_g D_g: CORREC1's
// N e'(V - V D (D'V D)^-1 D'V)e of the stacked groups. The mark when C
// or a matrix is singular.
double stacked_residual_statistic(Run& run, const std::vector<RobustGroup>& groups,
                                  const std::vector<StackedResidual>& parts, const float* C, int NP) {
  const int J = information_constraint_rows(run), r = NP - J;
  if (C == nullptr || r < 1) return kStatisticMark;
  std::vector<double> K(static_cast<std::size_t>(NP) * NP, 0.0);
  if (ORTHCN(run, NP, J, C, K.data(), run.TECH.TOL) != 0) return kStatisticMark;
  std::vector<double> Jr(static_cast<std::size_t>(r) * (r + 1) / 2, 0.0), b(static_cast<std::size_t>(r), 0.0);
  double t = 0.0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const StackedResidual& x = parts[g];
    make_group_current(run, groups[g].g);
    std::vector<double> V;
    if (!packed_inverse(run, x.Gamma.data(), x.n, V)) return kStatisticMark;
    // D = Delta K_g (n x r) and V D, V e.
    std::vector<double> D(static_cast<std::size_t>(x.n) * r, 0.0), VD(D.size(), 0.0), Ve(x.n, 0.0);
    for (int c = 0; c < r; ++c)
      for (int j = 0; j < x.q; ++j) {
        const double k = K[static_cast<std::size_t>(c) * NP + groups[g].k0 + j];
        if (k != 0.0)
          for (int i = 0; i < x.n; ++i)
            D[static_cast<std::size_t>(c) * x.n + i] += x.Delta[static_cast<std::size_t>(j) * x.n + i] * k;
      }
    for (int i = 1; i <= x.n; ++i)
      for (int l = 1; l <= x.n; ++l) {
        const double v = V[pk(i, l)];
        Ve[i - 1] += v * x.e[l - 1];
        for (int c = 0; c < r; ++c)
          VD[static_cast<std::size_t>(c) * x.n + i - 1] += v * D[static_cast<std::size_t>(c) * x.n + l - 1];
      }
    for (int i = 0; i < x.n; ++i) t += x.cases * x.e[i] * Ve[i];
    for (int c = 0; c < r; ++c) {
      for (int i = 0; i < x.n; ++i) b[c] += x.cases * D[static_cast<std::size_t>(c) * x.n + i] * Ve[i];
      for (int d = 0; d <= c; ++d)
        for (int i = 0; i < x.n; ++i)
          Jr[pk(c + 1, d + 1)] +=
              x.cases * D[static_cast<std::size_t>(c) * x.n + i] * VD[static_cast<std::size_t>(d) * x.n + i];
    }
  }
  make_group_current(run, groups.front().g);
  std::vector<double> Ji;
  if (!packed_inverse(run, Jr.data(), r, Ji)) return kStatisticMark;
  for (int c = 1; c <= r; ++c)
    for (int d = 1; d <= r; ++d) t -= b[c - 1] * Ji[pk(c, d)] * b[d - 1];
  return std::isfinite(t) && t >= 0.0 ? t : kStatisticMark;
}

// The sandwich M B M of the run, its diagonal blocks to the groups as
// their robust covariance matrices (of robust kind `kind`).
void groups_sandwich(Run& run, std::vector<RobustGroup>& groups, const std::vector<double>& B,
                     const std::vector<double>& M, int NP, int kind) {
  std::vector<double> cov(B.size(), 0.0), work(static_cast<std::size_t>(NP) + 1);
  std::vector<int> kd(static_cast<std::size_t>(NP) + 1);
  INITKD(kd.data(), NP);
  MLPMTX(B.data(), cov.data(), M.data(), kd.data(), NP, work.data());
  for (RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    std::vector<double> block(static_cast<std::size_t>(rg.np) * (rg.np + 1) / 2, 0.0);
    for (int i = 1; i <= rg.np; ++i)
      for (int j = 1; j <= i; ++j) block[pk(i, j)] = cov[pk(rg.k0 + i, rg.k0 + j)];
    keep_robust_covariance(run, *rg.phase, block);
    rg.phase->robust_kind = kind;
  }
  make_group_current(run, groups.front().g);
}

}  // namespace

void group_moments(Run& run, const RobustGroup& rg, std::vector<double>& sigma, std::vector<double>& S,
                   std::vector<double>& Delta, std::vector<double>& e) {
  const OneGroupPhase& s = *rg.phase;
  const int q = rg.np, k = s.central_means ? s.NV - 1 : s.NV;
  const int n = s.central_means ? k * (k + 1) / 2 + k : s.NV2;
  sigma.assign(static_cast<std::size_t>(s.NV2), 0.0);
  S.assign(rg.S, rg.S + s.NV2);
  for (int x = 0; x < s.NV2; ++x) sigma[x] = rg.residual[x] + rg.S[x];
  const BWVarsRecord& b = run.BWVARS;
  Delta.assign(static_cast<std::size_t>(s.NV2) * std::max(q, 1), 0.0);
  std::vector<double> D(static_cast<std::size_t>(s.NV) * std::max<int>(b.N, 1)),
      E(static_cast<std::size_t>(s.NV) * std::max<int>(b.M, 1));
  if (q > 0)
    DERIV(run, s.p.g, true, s.a.KD, Delta.data(), D.data(), E.data(),
          CorrelationRule{s.correlation_model, false, s.a.INN}, s.NV2);
  if (s.central_means && independent_means(run, s.p.g))
    central_columns(run, s.p.g, -1, q, s.NV2, Delta.data(), s.NV2);
  if (s.central_means) central_robust_moments(s.NV, q, sigma, S, Delta);
  e.assign(static_cast<std::size_t>(n), 0.0);
  for (int x = 0; x < n; ++x) e[x] = sigma[x] - S[x];
}

void keep_kurtosis_independence(Run& run, std::vector<RobustGroup>& groups) {
  std::vector<double>& kept = run.KurtosisIndependenceVariances;
  kept.clear();
  bool any = false;
  for (RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    any = any || (group_kurtosis(run, rg) && rg.method == 3);
  }
  for (RobustGroup& rg : groups) {
    if (!any) break;
    make_group_current(run, rg.g);
    std::vector<double> sigma, S, Delta, e;
    group_moments(run, rg, sigma, S, Delta, e);
    const int k = rg.phase->central_means ? rg.phase->NV - 1 : rg.phase->NV;
    for (int i = 1; i <= k; ++i) kept.push_back(sigma[pk(i, i)]);
  }
  if (!groups.empty()) make_group_current(run, groups.front().g);
}

bool group_kurtosis(const Run& run, const RobustGroup& rg) {
  const OneGroupPhase& s = *rg.phase;
  return run.SPECIFICATIONS.KanoCorrection > 0 && s.hk_pass && s.kurtosis_ct.kurtosis() &&
         (rg.method == 2 || rg.method == 3) && !s.p.elliptical;
}

void make_group_current(Run& run, int g) {
  RECVAR(run, g, run.WORK.IP(1), 1);
  run.IGROUP = g;
  // A CV, RA or RM group's fitting order: the later groups' data phases
  // overwrote the current one.
  CvRmSettingsRecord& cv = run.CvRmSettings;
  if (g >= 1 && static_cast<std::size_t>(g) <= cv.GroupFittingOrders.size() &&
      !cv.GroupFittingOrders[static_cast<std::size_t>(g - 1)].empty())
    cv.FittingOrder = cv.GroupFittingOrders[static_cast<std::size_t>(g - 1)];
}

bool correlation_robust_groups_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  // Continuous variables' pairwise-present correlations by GLS or ML with
  // the expected information, each group on the Gamma of its own (as one
  // group's).
  const bool pairwise_correlations =
      run.SPECIFICATIONS.MissingMode == kMissingPair && b.IANALY == 2 &&
      b.CategoricalList[kMaxListVariables] == 0 && !run.SPECIFICATIONS.GroupedContinuous &&
      run.SPECIFICATIONS.ISEOPT == 1 && (run.SPECIFICATIONS.ITF == 2 || run.SPECIFICATIONS.ITF == 3);
  return run.SPECIFICATIONS.JROBST == 1 && (b.IANALY == 2 || b.IANALY == 3) && run.SPECIFICATIONS.ITF >= 1 &&
         run.SPECIFICATIONS.ITF <= 3 && b.IADF <= 1 && raw_cases_input(run) &&
         (run.SPECIFICATIONS.MissingMode == kMissingComplete ||
          (run.SPECIFICATIONS.MissingMode == kMissingPair && b.CategoricalList[kMaxListVariables] > 0) ||
          pairwise_correlations) &&
         (run.SPECIFICATIONS.CaseWeighting == 0 ||
          (run.SPECIFICATIONS.CaseWeighting > 0 && b.CategoricalList[kMaxListVariables] > 0));
}

bool several_group_robust_built(Run& run, const std::vector<RobustGroup>& groups) {
  // The two-stage method always takes the robust statistics.
  bool built = run.SPECIFICATIONS.JROBST == 1 || run.SPECIFICATIONS.MissingMode == kMissingTS;
  for (const RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    built = built && robust_route_built(run) && rg.method >= 1 && rg.method <= 3 && rg.Gamma != nullptr &&
            (run.BWVARS.IANALY == 0 || run.BWVARS.IANALY == 10 || run.BWVARS.IANALY == 11 ||
             ((run.BWVARS.IANALY == 1 || run.BWVARS.IANALY == 12) && rg.phase->central_means) ||
             ((run.BWVARS.IANALY == 2 || (run.BWVARS.IANALY == 3 && rg.phase->central_means)) &&
              rg.phase->correlation_model && correlation_robust_groups_built(run)));
  }
  if (!groups.empty()) make_group_current(run, groups.front().g);
  return built;
}

int several_group_robust(Run& run, std::vector<RobustGroup>& groups, const double* M0,
                         const std::int32_t* status, int NP, const float* C) {
  if (groups.empty() || NP < 1) return 0;
  const std::vector<double> M = pivoted_inverse(M0, status, NP);
  std::vector<double> B(static_cast<std::size_t>(NP) * (NP + 1) / 2, 0.0);
  run.ModelStatistics.S(15) = kStatisticMark;
  ConstraintPart cp;
  cp.C = C;
  cp.NP = NP;
  if (information_constraint_rows(run) > 0 && C != nullptr && information_constraint_rows(run) < NP) {
    cp.K.assign(static_cast<std::size_t>(NP) * NP, 0.0);
    cp.usable = ORTHCN(run, NP, information_constraint_rows(run), C, cp.K.data(), run.TECH.TOL) == 0;
  }
  bool ok = true;
  const bool coupled = groups_coupled(M, groups);
  CoupledPart parts;
  bool normal_failed = false;
  const std::vector<double> normal_M = normal_theory_inverse(run, groups, M, NP, normal_failed);
  // Each group's share of the robust independence trace as its statistics
  // leave it, whether it is fitted by HKRLS and, then, its kurtosis
  // factors' form (the group's own settings, read while it is current).
  std::vector<double> shares;
  std::vector<int> rls_groups;  // 0 not HKRLS, 1 HKRLS, 2 HKRLS of products
  for (RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    const double before = run.IGROUP <= 1 ? 0.0 : run.IndependenceTrace;
    ok = group_robust(run, rg, M, B, cp, coupled ? &parts : nullptr, normal_M, normal_failed) && ok;
    shares.push_back(before == -9.0 || run.IndependenceTrace == -9.0 ? -9.0 : run.IndependenceTrace - before);
    rls_groups.push_back(
        group_kurtosis(run, rg) && rg.method == 3 ? (run.SPECIFICATIONS.KanoCorrection == 1 ? 2 : 1) : 0);
  }
  make_group_current(run, groups.front().g);
  // HKRLS groups' robust independence model: the sum of the groups'
  // traces, an HKRLS group's in the weight of its own independence model
  // at its estimates, the variances its pass kept (see the one-group
  // route), another group's its own; an intercept tied across the groups
  // (above) leaves none.
  bool rls = false;
  std::size_t variances = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const RobustGroup& rg = groups[g];
    rls = rls || rls_groups[g] > 0;
    variances += static_cast<std::size_t>(rg.phase->central_means ? rg.phase->NV - 1 : rg.phase->NV);
  }
  if (rls && run.IndependenceTrace != -9.0 && run.KurtosisIndependenceVariances.size() == variances) {
    double t0 = 0.0;
    std::size_t at = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const RobustGroup& rg = groups[g];
      const OneGroupPhase& s = *rg.phase;
      const int k = s.central_means ? s.NV - 1 : s.NV;
      if (rls_groups[g] == 0) {
        t0 += shares[g];
        at += static_cast<std::size_t>(k);
        continue;
      }
      const bool products = rls_groups[g] == 2;
      std::vector<double> D(static_cast<std::size_t>(k));
      for (int i = 0; i < k; ++i)
        D[i] = (products ? s.kurtosis_ct.v[i] * s.kurtosis_ct.v[i] : 2.0 * s.kurtosis_ct.v[i]) *
               run.KurtosisIndependenceVariances[at + i];
      for (int i = 2; i <= k; ++i)
        for (int j = 1; j < i; ++j) t0 += rg.Gamma[pk(pk(i, j) + 1, pk(i, j) + 1)] / (D[i - 1] * D[j - 1]);
      at += static_cast<std::size_t>(k);
    }
    run.IndependenceTrace = std::isfinite(t0) && t0 > 0.0 ? t0 : -9.0;
  } else if (rls) {
    run.IndependenceTrace = -9.0;
  }
  if (rls) run.KurtosisIndependenceVariances.clear();
  // The residual-based statistic of the groups joined by the constraints.
  // NEVITTR from the groups' records; when they could not be formed or
  // its bordered matrix is singular, RDUCDT on the reduced derivatives.
  if (cp.usable && cp.Delta.size() == groups.size()) {
    double t = kStatisticMark;
    if (cp.unit > 0)
      NEVITTR(run, cp.unit, information_constraint_rows(run), static_cast<double>(run.GroupDivisor), t);
    if (t < 0.0 && !reduced_statistic(run, groups, cp, t)) t = kStatisticMark;
    run.ModelStatistics.S(15) = t >= 0.0 ? t : kStatisticMark;
  }
  if (cp.unit > 0) run.units.close(cp.unit, CloseStatus::Delete);
  RobustTraces& tr = run.Traces;
  // An LS run whose normal-theory metric could not be formed (a model
  // matrix not positive definite) has no traces; its sandwich stands.
  if (normal_failed) tr.UGammaTrace = tr.UGammaTraceSq = tr.UGamma2Trace = -9.0;
  // The adjusted statistics of the pooled U Gamma.
  if (tr.UGammaTraceSq >= 0.0 && tr.UGammaTrace > 0.0) tr.UGammaTraceSq = tr.UGammaTrace * tr.UGammaTrace;
  if (coupled && tr.UGamma2Trace >= 0.0 && parts.G.size() == groups.size()) {
    const double t2 = coupled_trace(groups, parts, normal_M.empty() ? M : normal_M);
    tr.UGamma2Trace = std::isfinite(t2) && t2 > 0.0 ? t2 : -9.0;
  } else if (coupled) {
    tr.UGammaTraceSq = tr.UGamma2Trace = -9.0;
  }
  tr.UGamma2TraceCubed = tr.UGamma3TraceSq = -9.0;
  if (!ok) return 0;

  groups_sandwich(run, groups, B, M, NP, 1);
  // The rows of B (after LS in the identity's metric, after an elliptical
  // pass in the elliptical one, of correlation structures in the
  // correlations', as its sandwich), for the Wald tests and the robust LM
  // test. The LM test of heterogeneous-kurtosis groups keeps its own form,
  // as one group's.
  bool kurtosis = false;
  for (const RobustGroup& rg : groups) kurtosis = kurtosis || group_kurtosis(run, rg);
  write_information_records(run, B, NP, !kurtosis);
  return 1;
}

int several_group_corrected(Run& run, std::vector<RobustGroup>& groups, const double* M0,
                            const std::int32_t* status, int NP, bool independence, const float* C) {
  if (groups.empty() || NP < 1) return 0;
  const std::vector<double> M = pivoted_inverse(M0, status, NP);
  std::vector<double> B(static_cast<std::size_t>(NP) * (NP + 1) / 2, 0.0);
  double statistic = kStatisticMark;
  bool ok = true;
  // Under cross-group constraints each group's pieces for the statistics
  // of the stacked groups. A mean structure tested in its covariances
  // alone has none there: its constraints bind intercepts alone, whose
  // rows leave M, and with the means saturated the covariance parameters'
  // block of M is that of the groups' covariances, block-diagonal over
  // the groups.
  const bool covariances_alone = run.BWVARS.IANALY == 1 && run.SPECIFICATIONS.TestMoment == 0;
  const bool coupled = !independence && !covariances_alone && information_constraint_rows(run) > 0 &&
                       groups_coupled(M, groups);
  CoupledPart parts;
  std::vector<StackedResidual> stacked;
  for (RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    const int q = rg.np;
    std::vector<double> Mg(static_cast<std::size_t>(q) * (q + 1) / 2 + 1, 0.0);
    for (int i = 1; i <= q; ++i)
      for (int j = 1; j <= i; ++j) Mg[pk(i, j)] = M[pk(rg.k0 + i, rg.k0 + j)];
    CorrectedGroup cg;
    if (!corrected_group(run, *rg.phase, Mg.data(), cg)) {
      ok = false;
      continue;
    }
    cg.ca.c = rg.weight;
    rg.phase->robust_kind = 2;
    if (!independence) {
      CorrectedArguments at_model = cg.ca;
      at_model.s = cg.model.data();
      std::vector<double> Bg, unused;
      CORECSE(run, at_model, false, 0, Bg, unused);
      if (Bg.size() < static_cast<std::size_t>(q) * (q + 1) / 2) ok = false;
      for (int i = 1; ok && i <= q; ++i)
        for (int j = 1; j <= i; ++j) B[pk(rg.k0 + i, rg.k0 + j)] = Bg[pk(i, j)];
    }
    CorrectedResults cr;
    std::vector<double> Dc, Mc;
    CORREC1(run, covariance_part(run, rg.phase->p.g, cg, Dc, Mc), cr, statistic);
    const int n = cg.ca.ld;
    const std::size_t size = static_cast<std::size_t>(n) * (n + 1) / 2;
    if (coupled && cr.A.size() == size && cr.Gamma.size() == size) {
      std::vector<double> G(static_cast<std::size_t>(n) * std::max(q, 1), 0.0);
      if (q > 0) MLPSFL(n, q, cr.A.data(), cg.Delta.data(), G.data());
      parts.W.push_back(full_of(cr.A.data(), n));
      parts.Gamma.push_back(full_of(cr.Gamma.data(), n));
      parts.G.push_back(G);
      parts.n.push_back(n);
      stacked.push_back({n, q, static_cast<double>(cg.ca.N), cg.Delta, cg.e, cr.Gamma});
    }
  }
  make_group_current(run, groups.front().g);
  if (independence) return ok ? 2 : 0;
  RobustTraces& tr = run.Traces;
  // (tr U Gamma)^2 of the run's whole trace; with coupled groups
  // tr((U Gamma)^2) with its cross-group blocks, and the residual-based
  // statistic of the stacked groups.
  if (tr.UGammaTraceSq >= 0.0 && tr.YuanTrace > 0.0) tr.UGammaTraceSq = tr.YuanTrace * tr.YuanTrace;
  if (coupled && tr.UGamma2Trace >= 0.0 && parts.G.size() == groups.size()) {
    const double t2 = coupled_trace(groups, parts, M);
    tr.UGamma2Trace = std::isfinite(t2) && t2 > 0.0 ? t2 : -9.0;
  } else if (coupled) {
    tr.UGammaTraceSq = tr.UGamma2Trace = -9.0;
  }
  if (coupled)
    // CORREC1's sum marks a group's failure; its value, of the groups'
    // own fits, stands for nothing here.
    statistic = statistic != kStatisticMark && stacked.size() == groups.size()
                    ? stacked_residual_statistic(run, groups, stacked, C, NP)
                    : kStatisticMark;
  run.ModelStatistics.S(15) = statistic >= 0.0 ? statistic : kStatisticMark;
  if (!ok) return 0;
  groups_sandwich(run, groups, B, M, NP, 2);
  write_information_records(run, B, NP, true);
  return 2;
}

}  // namespace zav
