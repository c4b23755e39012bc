// Case-robust statistics of several groups.
//
// Each group's robust moments come from its own case weights (the data
// pass's RBSTCV or HUBRCOV on that group's cases), so its Gamma_w is
// formed from its own estimating equations (ROBSTW, HUBRBST) with the
// group's constants. The groups' samples are independent; the run's
// statistics join them as the Satorra-Zavezed statistics of several groups
// do (several_group_robust.cpp): with c = GroupWeight and the group's
// diagonal block M_gg each call adds its share
//   tr(W_g Gamma_w,g) + 2 c tr(M_gg G_g' Gamma_w,g G_g),  G = W Delta,
// to the run's trace tr(U Gamma_w), and its middle matrix G_g' Gamma_w,g
// G_g gives the group's block of the run's B. With one group both reduce
// to the one-group route's values.
//
// The trace takes Gamma_w as the one-group route does (for one group
// T d / tr(U Gamma_w)). The robust covariance of the estimates takes the
// robust moments' sampling covariance Gamma_w,g / n_g, as the one-group
// route's M G' Gamma_w G M / N does: with the run's weights r_g = (n_g -
// 1)/(N - G) the sandwich is M B M / (N - G) with
//   B_g = 2 c_g (n_g - 1) / n_g G_g' Gamma_w,g G_g,
// stored times the report's divisor over N - G, so that the report's
// division gives it back.
//
// Without constraints tr((U Gamma_w)^2) and the residual-based statistic
// (NEVITT with Gamma_w) are the sums of the groups'. When cross-group
// constraints join the groups' blocks of M, tr((U Gamma_w)^2) takes U's
// blocks between the groups too, and under equality constraints the
// residual-based statistic is RDUCDT's on the derivatives reduced by the
// constraints, with Gamma_w^-1 as each group's weight.
//
// With AGLS after the GLS or ML pass that pass has these statistics too.
// An LS, AGLS or elliptical pass takes U in another weight than M's: the
// normal-theory metric of the printed chi-square after LS, the pass's own
// weight after AGLS or an elliptical method. U's inverse information is
// then each group's own of that weight while M keeps the groups apart, and
// the run's, -(sum_g 2 c_g Delta_g'V_g Delta_g)^-1 over M's span (the
// constraints kept), when M joins them; its blocks between the groups
// enter tr((U Gamma_w)^2). The sandwich stays M B M with B in the fit's
// weight (the identity's after LS). A route whose statistics are not
// built keeps the note, and its AGLS pass reports Browne's residual-based
// statistic from its own weight.
#include "estimation/several_group_case_robust.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "estimation/one_group_steps.h"
#include "estimation/several_group_robust.h"
#include "numerics/numerics.h"
#include "robust/case_robust_statistics.h"
#include "robust/dense_blocks.h"
#include "robust/residual_tests.h"
#include "robust/satorra_zavezed.h"
#include "robust/weight_blocks.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

void make_current(Run& run, int g) { make_group_current(run, g); }

// Whether M joins the parameters of two different groups.
bool coupled(const std::vector<double>& M, const std::vector<RobustGroup>& groups) {
  for (const RobustGroup& a : groups)
    for (const RobustGroup& b : groups)
      if (b.k0 < a.k0)
        for (int i = a.k0 + 1; i <= a.k0 + a.np; ++i)
          for (int j = b.k0 + 1; j <= b.k0 + b.np; ++j)
            if (M[pk(i, j)] != 0.0) return true;
  return false;
}

// What the run's statistics keep of a group: its derivatives (n x q),
// residuals, Gamma_w (packed), the normal-theory weight W (packed) and
// its case count.
struct GroupPieces {
  int n = 0, q = 0;
  double cases = 0.0;
  std::vector<double> Delta, e, Gamma, W;
};

// One group's inputs to ROBSTW or HUBRBST: its cases, robust moments,
// model moments and derivatives, the weight-defining A, the fit's own
// weight, its diagonal block of M (and, when constraints join the groups,
// of the run's inverse information in U's weight).
struct GroupInputs {
  std::vector<double> X, means, weights, sigma, S, Delta, e, A, fit_weight, Mg, trace_Mg;
  int n = 0, ncases = 0;
  CaseRobustArguments ca;
};

// The inputs of group rg; false when its cases or a matrix cannot be had.
bool prepare_group(Run& run, const RobustGroup& rg, const std::vector<double>& M, GroupInputs& in) {
  OneGroupPhase& s = *rg.phase;
  // A mean structure: the central covariances and the means of the robust
  // moments and of the model, the constant no case column.
  const bool means_row = s.central_means;
  const int k = means_row ? s.NV - 1 : s.NV, q = rg.np;
  const int n = means_row ? k * (k + 1) / 2 + k : s.NV2;
  in.n = n;
  if (!group_cases(run, s, in.X, in.ncases, in.means, &in.weights, k) || in.ncases < 2) return false;
  group_moments(run, rg, in.sigma, in.S, in.Delta, in.e);
  if (!packed_inverse(run, rg.method == 2 ? in.S.data() : in.sigma.data(), k, in.A)) return false;
  // The AGLS pass takes U and the sandwich in its own weight, the inverse
  // of the group's fourth-order moments as the fit took them; an
  // elliptical pass its method's elliptical weight of its own kappa.
  if (rg.method == 4 && !packed_inverse(run, rg.Gamma, n, in.fit_weight)) return false;
  if (s.p.elliptical && rg.method != 4)
    in.fit_weight = elliptical_fit_weight(s.p, rg.method, k, in.A, means_row);
  // A heterogeneous-kurtosis pass its function's, whose information M
  // inverts, as GLS's and ML's.
  if (group_kurtosis(run, rg) &&
      !kurtosis_fit_weight(run, s, rg.method == 2 ? in.S : in.sigma, k, in.fit_weight, means_row))
    return false;
  in.Mg.assign(static_cast<std::size_t>(q) * (q + 1) / 2 + 1, 0.0);
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= i; ++j) in.Mg[pk(i, j)] = M[pk(rg.k0 + i, rg.k0 + j)];

  in.ca = CaseRobustArguments{.k = k,
                              .q = q,
                              .Delta = in.Delta.data(),
                              .ld = n,
                              .M = in.Mg.data(),
                              .A = in.A.data(),
                              .means = means_row ? in.S.data() + n - k : in.means.data(),
                              .s = in.S.data(),
                              .e = in.e.data(),
                              .X = in.X.data(),
                              .ldx = in.ncases,
                              .N = in.ncases,
                              .distances = in.weights.data(),
                              .c = rg.weight,
                              .method = rg.method,
                              .mean_structure = means_row};
  if (!in.fit_weight.empty()) in.ca.fit_weight = in.fit_weight.data();
  case_robust_constants(run, rg.g, in.ca);
  return true;
}

// The run's inverse information in the weight U takes, over the span of
// M (its constraints kept), its diagonal blocks into the groups' inputs:
// an LS pass's U is in the normal-theory metric and an AGLS or elliptical
// pass's in its own weight, whose information joined groups share. False
// when it cannot be inverted.
bool joined_information(Run& run, const std::vector<RobustGroup>& groups, std::vector<GroupInputs>& in,
                        const std::vector<double>& M, int NP, std::vector<double>& Mu) {
  std::vector<double> H(M.size(), 0.0);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const RobustGroup& rg = groups[g];
    const std::vector<double> Hg = case_robust_information(in[g].ca);
    for (int i = 1; i <= rg.np; ++i)
      for (int j = 1; j <= i; ++j) H[pk(rg.k0 + i, rg.k0 + j)] += Hg[pk(i, j)];
  }
  if (!inverse_over_span(run, M.data(), H.data(), NP, Mu)) return false;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const RobustGroup& rg = groups[g];
    in[g].trace_Mg.assign(static_cast<std::size_t>(rg.np) * (rg.np + 1) / 2 + 1, 0.0);
    for (int i = 1; i <= rg.np; ++i)
      for (int j = 1; j <= i; ++j) in[g].trace_Mg[pk(i, j)] = Mu[pk(rg.k0 + i, rg.k0 + j)];
    in[g].ca.trace_M = in[g].trace_Mg.data();
  }
  return true;
}

// One group's case-robust call: its traces added to the run's, its block
// of B (scaled to the sandwich of the run) into `B`, its residual-based
// statistic added to [15] when there are no constraints, its pieces into
// `out`. False when its statistics fail.
bool group_case_robust(Run& run, const RobustGroup& rg, const GroupInputs& in, std::vector<double>& B,
                       GroupPieces& out) {
  const int n = in.n, q = rg.np, ncases = in.ncases;
  CaseRobustResults cr;
  if (run.SPECIFICATIONS.CaseWeighting == -2)
    HUBRBST(run, in.ca, cr);
  else
    ROBSTW(run, in.ca, cr);
  if (cr.robust_cov.empty() || cr.middle.size() < static_cast<std::size_t>(q) * (q + 1) / 2 ||
      cr.Gamma.size() < static_cast<std::size_t>(n) * (n + 1) / 2 || cr.W.size() < cr.Gamma.size())
    return false;
  if (information_constraint_rows(run) == 0) {
    double t = run.ModelStatistics.S(15);
    NEVITT(run, in.Delta.data(), n, n, q, in.e.data(), cr.Gamma.data(), t);
    run.ModelStatistics.S(15) = t;
  }
  const double f = 2.0 * rg.weight * (ncases - 1.0) / ncases;
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= i; ++j) B[pk(rg.k0 + i, rg.k0 + j)] = f * cr.middle[pk(i, j)];
  out.n = n;
  out.q = q;
  out.cases = ncases;
  out.Delta.assign(in.Delta.begin(), in.Delta.begin() + static_cast<long>(n) * q);
  out.e = in.e;
  out.Gamma = cr.Gamma;
  out.W = cr.W;
  return true;
}

// tr((U Gamma_w)^2) of the run when M joins the groups: U's block between
// groups g and h is delta_gh W_g + 2 sqrt(c_g c_h) G_g M_gh G_h' (G = W
// Delta), Gamma_w block-diagonal, so the trace is the sum over g, h of
// tr(U_gh Gamma_h U_hg Gamma_g).
double joined_trace(const std::vector<RobustGroup>& groups, const std::vector<GroupPieces>& pieces,
                    const std::vector<double>& M) {
  using namespace dense;
  const std::size_t G = groups.size();
  std::vector<Dense> WD, Gamma;
  for (const GroupPieces& x : pieces) {
    Dense D(x.n, x.q);
    D.v = x.Delta;
    WD.push_back(product(full(x.W.data(), x.n), D));
    Gamma.push_back(full(x.Gamma.data(), x.n));
  }
  std::vector<Dense> UG;  // U_gh Gamma_h, g major
  for (std::size_t g = 0; g < G; ++g)
    for (std::size_t h = 0; h < G; ++h) {
      const RobustGroup &a = groups[g], &b = groups[h];
      Dense Mgh(a.np, b.np);
      for (int i = 0; i < a.np; ++i)
        for (int j = 0; j < b.np; ++j) Mgh(i, j) = M[pk(a.k0 + i + 1, b.k0 + j + 1)];
      Dense U = product(product(WD[g], Mgh), transpose(WD[h]));
      const double f = 2.0 * std::sqrt(a.weight * b.weight);
      for (double& u : U.v) u *= f;
      if (g == h) {
        const Dense W = full(pieces[g].W.data(), pieces[g].n);
        for (std::size_t x = 0; x < U.v.size(); ++x) U.v[x] += W.v[x];
      }
      UG.push_back(product(U, Gamma[h]));
    }
  double t = 0.0;
  for (std::size_t g = 0; g < G; ++g)
    for (std::size_t h = 0; h < G; ++h) {
      const Dense &X = UG[g * G + h], &Y = UG[h * G + g];
      for (int i = 0; i < X.n; ++i)
        for (int j = 0; j < X.m; ++j) t += X(i, j) * Y(j, i);
    }
  return t;
}

// The residual-based statistic under the run's equality constraints:
// RDUCDT on the derivatives reduced to the directions K that keep the
// constraints (ORTHCN on C, NP x their count; the optimizer's nonlinear
// ones linearised at the estimates), each group's weight the inverse of
// its Gamma_w. -9 when K or an inverse cannot be formed.
double reduced_residual_statistic(Run& run, const std::vector<RobustGroup>& groups,
                                  const std::vector<GroupPieces>& pieces, const float* C, int NP) {
  const int c = information_constraint_rows(run), r = NP - c;
  if (C == nullptr || c < 1 || r < 1) return kStatisticMark;
  std::vector<double> K(static_cast<std::size_t>(NP) * NP, 0.0);
  if (ORTHCN(run, NP, c, C, K.data(), run.TECH.TOL) != 0) return kStatisticMark;
  int total = 0;
  for (const GroupPieces& x : pieces) total += x.n;
  std::vector<double> DR(static_cast<std::size_t>(total) * r, 0.0), e;
  std::vector<std::vector<double>> V(pieces.size());
  std::vector<ReducedGroup> reduced;
  int row = 0;
  for (std::size_t g = 0; g < pieces.size(); ++g) {
    const GroupPieces& x = pieces[g];
    if (!packed_inverse(run, x.Gamma.data(), x.n, V[g])) return kStatisticMark;
    for (int col = 0; col < r; ++col)
      for (int j = 0; j < x.q; ++j) {
        const double kj = K[static_cast<std::size_t>(col) * NP + groups[g].k0 + j];
        if (kj == 0.0) continue;
        for (int i = 0; i < x.n; ++i)
          DR[static_cast<std::size_t>(col) * total + row + i] +=
              x.Delta[static_cast<std::size_t>(j) * x.n + i] * kj;
      }
    e.insert(e.end(), x.e.begin(), x.e.end());
    reduced.push_back(ReducedGroup{x.n, x.cases, V[g].data()});
    row += x.n;
  }
  double t = kStatisticMark;
  RDUCDT(run, reduced, r, DR.data(), total, e.data(), static_cast<double>(run.GroupDivisor), t);
  return t;
}

// The AGLS pass under case-robust weighting whose statistics keep their
// note (a mean or correlation structure): the residual-based statistic [15] is Browne's
// from the pass's own weight, each group's Gamma as the fit took it: the
// groups' NEVITT sum without constraints, RDUCDT on the derivatives
// reduced by them otherwise. At the AGLS estimates the gradient term
// vanishes, so [15] is the AGLS chi-square. Mean, correlation and
// interaction structures take none, as in one group.
void agls_residual(Run& run, const std::vector<RobustGroup>& groups, int NP, const float* C) {
  ModelStatisticsStore& st = run.ModelStatistics;
  st.S(15) = kStatisticMark;
  std::vector<GroupPieces> pieces(groups.size());
  double t = kStatisticMark;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const RobustGroup& rg = groups[g];
    make_current(run, rg.g);
    OneGroupPhase& s = *rg.phase;
    const int n = s.NV2, q = rg.np;
    if (q < 1 || q >= n || s.central_means || s.constant_variable || s.correlation_model || s.interaction ||
        s.nonlinear_rows != 0 || rg.Gamma == nullptr || rg.gamma_length < static_cast<long>(n) * (n + 1) / 2)
      return;
    const BWVarsRecord& b = run.BWVARS;
    std::vector<double> Delta(static_cast<std::size_t>(n) * q, 0.0);
    std::vector<double> D(static_cast<std::size_t>(s.NV) * std::max<int>(b.N, 1)),
        E(static_cast<std::size_t>(s.NV) * std::max<int>(b.M, 1));
    DERIV(run, s.p.g, true, s.a.KD, Delta.data(), D.data(), E.data(), CorrelationRule{false, false, s.a.INN},
          s.NV2);
    GroupPieces& x = pieces[g];
    x.n = n;
    x.q = q;
    x.cases = b.NCASES;
    x.e.assign(rg.residual, rg.residual + n);
    x.Gamma.assign(rg.Gamma, rg.Gamma + static_cast<long>(n) * (n + 1) / 2);
    if (run.RunTotals.JNCON == 0) NEVITT(run, Delta.data(), n, n, q, x.e.data(), x.Gamma.data(), t);
    x.Delta = std::move(Delta);
  }
  make_current(run, groups.front().g);
  if (run.RunTotals.JNCON > 0) t = reduced_residual_statistic(run, groups, pieces, C, NP);
  st.S(15) = std::isfinite(t) && t >= 0.0 ? t : kStatisticMark;
}

}  // namespace

int several_group_case_robust(Run& run, std::vector<RobustGroup>& groups, const double* M0,
                              const std::int32_t* status, int NP, const float* C,
                              std::vector<double>& run_covariance) {
  run_covariance.clear();
  if (groups.empty() || NP < 1) return 0;
  // M with the rows of the parameters that were not pivoted cleared.
  std::vector<double> M(M0, M0 + static_cast<long>(NP) * (NP + 1) / 2);
  for (int i = 1; i <= NP; ++i)
    if (status[i - 1] != -20)
      for (int j = 1; j <= NP; ++j) M[pk(i, j)] = 0.0;
  const bool joined = coupled(M, groups);
  // An LS group's U is in the normal-theory metric of the printed
  // chi-square, an AGLS or elliptical group's in its own weight, each with
  // the inverse information of that weight: the group's own while M keeps
  // the groups apart, the run's when it joins them (joined_information).
  // Those own weights are of covariance structures and of mean
  // structures' central moments, as one group's.
  // Under the optimizer's nonlinear constraints M is bordered by their
  // rows linearised at the estimates, so its span is the directions that
  // keep them there, and U's inverse information is inverted over that
  // span as over linear constraints' (inverse_over_span).
  bool built = true, agls = false, own_metric = false;
  for (const RobustGroup& rg : groups) {
    agls = agls || rg.method == 4;
    make_current(run, rg.g);
    const OneGroupPhase& s = *rg.phase;
    const long n = s.NV2;
    const bool agls_weight = rg.method == 4 && rg.Gamma != nullptr && rg.gamma_length >= n * (n + 1) / 2;
    const bool own_weight =
        (agls_weight || s.p.elliptical || group_kurtosis(run, rg)) && !s.correlation_model;
    const bool normal_metric = rg.method == 1 && !s.p.elliptical;
    own_metric = own_metric || normal_metric || own_weight;
    built = built && case_robust_groups_built(run) &&
            (((rg.method == 2 || rg.method == 3) && !s.p.elliptical) || normal_metric || own_weight) &&
            rg.np == rg.phase->NP;
  }
  make_current(run, groups.front().g);
  run.Traces.CaseRobustTrace = -1.0;
  if (!built) {
    not_available(run, "THE CASE-ROBUST STATISTICS OF THIS ANALYSIS", Unavailable::Note, false);
    if (agls) agls_residual(run, groups, NP, C);
    make_current(run, groups.front().g);
    return 0;
  }
  std::vector<double> B(M.size(), 0.0);
  run.ModelStatistics.S(15) = kStatisticMark;
  bool ok = true;
  std::vector<GroupInputs> inputs(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    make_current(run, groups[g].g);
    ok = ok && prepare_group(run, groups[g], M, inputs[g]);
  }
  // The traces' inverse information: M itself for GLS and ML, whose U is
  // in the fit's weight; the run's in U's weight otherwise once M joins
  // the groups.
  std::vector<double> Mu;
  make_current(run, groups.front().g);
  if (ok && joined && own_metric) ok = joined_information(run, groups, inputs, M, NP, Mu);
  std::vector<GroupPieces> pieces(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    make_current(run, groups[g].g);
    ok = ok && group_case_robust(run, groups[g], inputs[g], B, pieces[g]);
  }
  make_current(run, groups.front().g);
  RobustTraces& tr = run.Traces;
  if (!ok || tr.CaseRobustTrace < 0.0) {
    tr.CaseRobustTrace = -1.0;
    run.ModelStatistics.S(15) = kStatisticMark;
    return 0;
  }
  // The adjusted statistic of the pooled U Gamma_w: without coupling
  // tr((U Gamma_w)^2) is the groups' sum, as ROBSTW and HUBRBST leave it.
  tr.UGammaTraceSq = tr.CaseRobustTrace * tr.CaseRobustTrace;
  if (joined) {
    const double t2 = joined_trace(groups, pieces, Mu.empty() ? M : Mu);
    tr.UGamma2Trace = std::isfinite(t2) && t2 > 0.0 ? t2 : -9.0;
  }
  if (information_constraint_rows(run) > 0) {
    const double t = reduced_residual_statistic(run, groups, pieces, C, NP);
    run.ModelStatistics.S(15) = std::isfinite(t) && t >= 0.0 ? t : kStatisticMark;
  }

  // The sandwich M B M of the run, in the report's scale.
  std::vector<double> cov(B.size(), 0.0), work(static_cast<std::size_t>(NP) + 1);
  std::vector<int> kd(static_cast<std::size_t>(NP) + 1);
  INITKD(kd.data(), NP);
  MLPMTX(B.data(), cov.data(), M.data(), kd.data(), NP, work.data());
  const double scale = standard_error_divisor(run) / static_cast<double>(run.GroupDivisor);
  for (double& v : cov) v *= scale;
  for (RobustGroup& rg : groups) {
    make_current(run, rg.g);
    std::vector<double> block(static_cast<std::size_t>(rg.np) * (rg.np + 1) / 2, 0.0);
    for (int i = 1; i <= rg.np; ++i)
      for (int j = 1; j <= i; ++j) block[pk(i, j)] = cov[pk(rg.k0 + i, rg.k0 + j)];
    keep_robust_covariance(run, *rg.phase, block);
    rg.phase->robust_kind = 3;
  }
  make_current(run, groups.front().g);
  run_covariance = std::move(cov);
  return 3;
}

}  // namespace zav
