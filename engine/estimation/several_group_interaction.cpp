// A latent interaction model of several groups, fitted jointly by LS to
// every group's extended moment vector (its central covariances, means and
// third-order moments, as for one group):
//
//   F = sum_g c_g e_g'e_g,   c_g = (n_g - 1) / (N - G),
//
// each group's gradient and information taking GroupWeight w_g = c_g / 2
// (ADFSUB with INTDRV's rows, as one group takes 1/2), the cross-group
// equality constraints acting on the run's arrays as for any model of
// several groups.
//
// After convergence the LS sandwich of the run: with B the swept parameter
// block (minus the inverse of sum_g c_g Delta_g'Delta_g under the
// constraints) the covariance of the estimates is B (sum_g c_g Delta_g'
// Gamma_g Delta_g) B / (N - G), Gamma_g the covariance of group g's case
// moment vectors (INTFRTH); its middle matrix is INTCOR's with r = w_g.
// The chi-square is Browne's residual-based statistic of the stacked
// groups: e'Qc (Qc' V Qc)^-1 Qc'e, Qc the complement of the stacked
// derivatives under the constraints, V = blockdiag(Gamma_g / (n_g - 1)).
//
// METHOD=AGLS follows the LS fit with the pass that minimises
// sum_g c_g e_g' Gamma_g^-1 e_g, each group's Gamma of its extended moments
// swept at the pass's first turn (interaction_pass_gradient); its
// statistics are those of any AGLS pass of several groups, each group's
// independence model on its central covariances (interaction_independence).
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "estimation/one_group_steps.h"
#include "estimation/several_group_robust.h"
#include "numerics/numerics.h"
#include "robust/residual_tests.h"
#include "tests/tests.h"

namespace zav {

bool several_group_interaction_built(const Run& run) {
  // V products alone are variables of the group's data like any other
  // (each group's formed from its own cases), so every method fits them.
  if (run.INTCOM.FProductCount == 0 && run.INTCOM.ThirdOrderCount == 0) return true;
  // LS, LS with the ROBUST option's statistics, or LS followed by AGLS
  // (INTMOD 2) on the extended moments; V products beside F products are
  // further variables of each group's moments, as in one group.
  const bool ls = run.INTCOM.InteractionProductTotal == 1 && run.SPECIFICATIONS.IADF <= 1 &&
                  run.SPECIFICATIONS.JROBST <= 1;
  const bool agls = run.INTCOM.InteractionProductTotal == 2 && run.SPECIFICATIONS.IADF == 2 &&
                    run.SPECIFICATIONS.JROBST == 0;
  // Under CROBUST= or HU= each group's moments are its robust ones, their
  // Gamma extended by the third-order moments as one group's, the groups'
  // block-diagonal in the stacked sandwich and statistic.
  const bool weighted = run.SPECIFICATIONS.CaseWeighting == 0 || interaction_case_robust(run);
  // A moderation analysis (MODERA) never reaches here with F products:
  // its groups may hold no factor (ERROR 414 of the model reader), and an
  // F product is one of factors.
  return (ls || agls) && run.SPECIFICATIONS.ITI == 1 && run.SPECIFICATIONS.ITF == 1 &&
         run.BWVARS.IANALY == 1 && run.SPECIFICATIONS.MissingMode == kMissingComplete && weighted &&
         run.SPECIFICATIONS.KKELS == 0 && run.TECH.MODERA == 0;
}

void several_group_interaction_setup(Run& run, OneGroupPhase& s) { interaction_setup(run, s); }

void several_group_interaction_current(Run& run, const OneGroupPhase& s) {
  if (!s.interaction) return;
  int count = s.a.InteractionCount;
  INTCNT(run, count, s.a.InteractionRecords);
}

namespace {

// The statistic over the parameters that are not functions of others,
// the run's equality constraints eliminated; -9 when it cannot be formed.
double stacked_statistic(Run& run, const std::vector<InteractionGroup>& groups,
                         const std::vector<ExtendedMoments>& x, const float* C, int NP, int NCON) {
  std::vector<int> kept;
  for (const InteractionGroup& ig : groups)
    for (int i = 0; i < ig.np; ++i)
      if (ig.s->int_flags[static_cast<std::size_t>(i)] == 0) kept.push_back(ig.k0 + i);
  int M = 0;
  for (const ExtendedMoments& m : x) M += m.m;
  const int q = static_cast<int>(kept.size());
  if (q < 1 || M <= q) return -9.0;
  // Stacked derivatives (M x q), residuals and V scaled by n_1 - 1, which
  // NEVITT multiplies by group 1's.
  std::vector<double> D(static_cast<std::size_t>(M) * q, 0.0), e(static_cast<std::size_t>(M), 0.0),
      V(static_cast<std::size_t>(M) * (M + 1) / 2, 0.0);
  const double n1 = run.count(groups.front().g, GC_NCASES) - 1.0;
  int r0 = 0;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const InteractionGroup& ig = groups[k];
    const ExtendedMoments& m = x[k];
    const double scale = n1 / (run.count(ig.g, GC_NCASES) - 1.0);
    for (int j = 0; j < q; ++j) {
      const int p = kept[static_cast<std::size_t>(j)] - ig.k0;
      if (p < 0 || p >= ig.np) continue;
      for (int r = 0; r < m.m; ++r)
        D[static_cast<std::size_t>(j) * M + r0 + r] = m.delta[static_cast<std::size_t>(p) * m.m + r];
    }
    for (int r = 0; r < m.m; ++r) {
      e[static_cast<std::size_t>(r0 + r)] = m.e[static_cast<std::size_t>(r)];
      for (int c = 0; c <= r; ++c)
        V[static_cast<std::size_t>(packed_at(r0 + r, r0 + c))] =
            scale * m.gamma[static_cast<std::size_t>(packed_at(r, c))];
    }
    r0 += m.m;
  }
  double t = 0.0;
  run.IGROUP = 1;
  if (NCON == 0) {
    NEVITT(run, D.data(), M, M, q, e.data(), V.data(), t);
    return t;
  }
  if (C == nullptr || NCON >= q) return -9.0;
  std::vector<float> Ck(static_cast<std::size_t>(q) * NCON);
  for (int c = 0; c < NCON; ++c)
    for (int j = 0; j < q; ++j)
      Ck[static_cast<std::size_t>(c) * q + j] =
          C[static_cast<long>(c) * NP + kept[static_cast<std::size_t>(j)]];
  std::vector<double> K(static_cast<std::size_t>(q) * q);
  if (ORTHCN(run, q, NCON, Ck.data(), K.data(), run.TECH.TOL) != 0) return -9.0;
  const int r = q - NCON;
  std::vector<double> DK(static_cast<std::size_t>(M) * r);
  MTXP(ProductShape{M, q, r}, D.data(), K.data(), DK.data(), StorageDimensions{M, q, q, r, M, r});
  NEVITT(run, DK.data(), M, M, r, e.data(), V.data(), t);
  return t;
}

// What the robust statistics take, kept in the first group's view: the
// stacked derivatives (group g's rows times sqrt(2 w_g) = sqrt(c_g), in the
// run's parameter columns), Gamma block-diagonal over the groups, the
// swept parameter block of the run and the base sum_g (n_g - 1) e_g'e_g.
void keep_stacked_inputs(Run& run, const std::vector<InteractionGroup>& groups,
                         const std::vector<ExtendedMoments>& x, const double* H, int NP) {
  OneGroupPhase& f = *groups.front().s;
  int M = 0;
  for (const ExtendedMoments& m : x) M += m.m;
  f.int_m = M;
  f.int_delta.assign(static_cast<std::size_t>(M) * NP, 0.0);
  f.int_gamma.assign(static_cast<std::size_t>(M) * (M + 1) / 2, 0.0);
  f.int_swept.assign(H, H + static_cast<long>(NP) * (NP + 1) / 2);
  f.int_base = 0.0;
  // The run's independence model is each group's diagonal model.
  f.int_stacked_independence.clear();
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const std::vector<double> w = interaction_independence_weight(groups[k].s->int_variances, x[k].m);
    if (w.empty()) {
      f.int_stacked_independence.clear();
      break;
    }
    f.int_stacked_independence.insert(f.int_stacked_independence.end(), w.begin(), w.end());
  }
  int r0 = 0;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const InteractionGroup& ig = groups[k];
    const ExtendedMoments& m = x[k];
    const double root = std::sqrt(2.0 * static_cast<double>(ig.weight));
    for (int p = 0; p < ig.np; ++p)
      for (int r = 0; r < m.m; ++r)
        f.int_delta[static_cast<std::size_t>(ig.k0 + p) * M + r0 + r] =
            root * m.delta[static_cast<std::size_t>(p) * m.m + r];
    double ee = 0.0;
    for (int r = 0; r < m.m; ++r) {
      ee += m.e[static_cast<std::size_t>(r)] * m.e[static_cast<std::size_t>(r)];
      for (int c = 0; c <= r; ++c)
        f.int_gamma[static_cast<std::size_t>(packed_at(r0 + r, r0 + c))] =
            m.gamma[static_cast<std::size_t>(packed_at(r, c))];
    }
    f.int_base += (run.count(ig.g, GC_NCASES) - 1.0) * ee;
    r0 += m.m;
  }
}

}  // namespace

double several_group_interaction_statistics(Run& run, std::vector<InteractionGroup>& groups, double* H,
                                            int* KD, const float* C, int NP, int NCON, double* se,
                                            const char* names) {
  std::vector<ExtendedMoments> x(groups.size());
  std::vector<double> mid(static_cast<std::size_t>(NP) * (NP + 1) / 2, 0.0);
  // Under case-robust weighting the sandwich and the residual-based
  // statistic take the robust moments' Gammas: no case-weighted scaling
  // of a chi-square follows.
  if (interaction_case_robust(run)) run.Traces.CaseRobustTrace = -1.0;
  // Each group's Gamma after those of the groups before it, for the LM
  // test after AGLS.
  run.InteractionFourthMoments.clear();
  for (std::size_t k = 0; k < groups.size(); ++k) {
    InteractionGroup& ig = groups[k];
    make_group_current(run, ig.g);
    several_group_interaction_current(run, *ig.s);
    if (!interaction_group_moments(run, *ig.s, x[k], &run.InteractionFourthMoments)) {
      run.InteractionFourthMoments.clear();
      return -9.0;
    }
    // INTCOR's middle rows -2 w_g P Delta' Gamma Delta P with P = I.
    const ExtendedMoments& m = x[k];
    const long mm = static_cast<long>(m.m) * (m.m + 1) / 2, nn = static_cast<long>(ig.np) * (ig.np + 1) / 2;
    std::vector<double> P(static_cast<std::size_t>(std::max(mm, nn)), 0.0);
    for (long i = 1; i <= m.m; ++i) P[static_cast<std::size_t>(i * (i + 1) / 2 - 1)] = 1.0;
    const std::vector<std::int32_t> untied(2 * static_cast<std::size_t>(std::max(run.INTCOM.NINCON, 0)), 0);
    INTCOR(run, m.delta.data(), m.gamma.data(), ig.weight, m.m, ig.np, untied.data(), ig.k0, P.data(),
           mid.data());
  }
  make_group_current(run, groups.front().g);
  several_group_interaction_current(run, *groups.front().s);
  for (double& v : mid) v = -v;
  std::vector<double> cov(mid.size()), row(2 * static_cast<std::size_t>(NP + NCON + 1));
  MLPMTX(mid.data(), cov.data(), H, KD, NP, row.data());
  // The parameters that are functions of others have no variance of their
  // own: no zero-variance line.
  for (const InteractionGroup& ig : groups)
    for (int i = 0; i < ig.np; ++i)
      if (ig.s->int_flags[static_cast<std::size_t>(i)] != 0)
        cov[static_cast<std::size_t>(packed_at(ig.k0 + i, ig.k0 + i))] = 1.0;
  // The Wald tests read the run's matrix in the printed sign: a Beta
  // parameter's covariances with the others change sign (the sandwich
  // refers them to the values as held, reversed).
  {
    std::vector<char> beta(static_cast<std::size_t>(NP), 0);
    for (const InteractionGroup& ig : groups) {
      make_group_current(run, ig.g);
      const int first_beta = run.BWVARS.NFPHI + run.BWVARS.NFGAM;
      for (int i = first_beta; i < ig.np; ++i) beta[static_cast<std::size_t>(ig.k0 + i)] = 1;
    }
    make_group_current(run, groups.front().g);
    std::vector<double>& w = groups.front().s->int_run_covariance;
    w = cov;
    for (int i = 0; i < NP; ++i)
      for (int j = 0; j <= i; ++j)
        if (beta[static_cast<std::size_t>(i)] != beta[static_cast<std::size_t>(j)])
          w[static_cast<std::size_t>(packed_at(i, j))] = -w[static_cast<std::size_t>(packed_at(i, j))];
  }
  // Each group's block is the covariance its report prints.
  for (InteractionGroup& ig : groups) {
    std::vector<double>& own = ig.s->int_covariance;
    own.assign(static_cast<std::size_t>(ig.np) * (ig.np + 1) / 2, 0.0);
    for (int i = 0; i < ig.np; ++i)
      for (int j = 0; j <= i; ++j)
        own[static_cast<std::size_t>(packed_at(i, j))] =
            cov[static_cast<std::size_t>(packed_at(ig.k0 + i, ig.k0 + j))];
  }
  if (se != nullptr) {
    CSE(run, run.IOUNIT.report, static_cast<double>(run.GroupDivisor), se, NP, cov.data(), names, 0);
    for (const InteractionGroup& ig : groups)
      for (int i = 0; i < ig.np; ++i)
        if (ig.s->int_flags[static_cast<std::size_t>(i)] != 0) se[ig.k0 + i] = 0.0;
  }
  keep_stacked_inputs(run, groups, x, H, NP);
  return stacked_statistic(run, groups, x, C, NP, NCON);
}

int several_group_interaction_robust(Run& run, std::vector<RobustGroup>& groups, int NP, double chi) {
  if (groups.empty() || groups.front().phase == nullptr) return 0;
  const OneGroupPhase& f = *groups.front().phase;
  const int M = f.int_m;
  if (run.SPECIFICATIONS.JROBST != 1 || M < 1 || NP < 1 ||
      f.int_delta.size() != static_cast<std::size_t>(M) * NP ||
      f.int_swept.size() != static_cast<std::size_t>(NP) * (NP + 1) / 2)
    return 0;
  std::vector<double> cov(static_cast<std::size_t>(NP) * (NP + 1) / 2, 0.0);
  // INTROB writes the rows of the middle matrix where unit 1 stands:
  // behind the records the statistics wrote for the LM test (the
  // information twice and, with constraints, their rows, the multipliers'
  // matrix and the multipliers), which the LM test and the report expect.
  const int unit = run.IOUNIT.job_scratch;
  if (run.units.is_open(unit)) {
    run.units.rewind(unit);
    std::vector<unsigned char> skip;
    const int q = information_constraint_rows(run);
    const int records = 2 + (q > 0 ? 2 * q + 1 : 0);
    for (int k = 0; k < records; ++k) run.units.read_unformatted(unit, skip);
  }
  run.IGROUP = 1;
  const bool independence = f.int_stacked_independence.size() == static_cast<std::size_t>(M);
  INTROB(run, f.int_delta.data(), f.int_swept.data(), f.int_gamma.data(), 0.5f, M, NP,
         {false, false, false, 0, independence ? f.int_stacked_independence.data() : nullptr}, cov.data());
  cov = interaction_sandwich(f.int_swept, cov, NP);
  interaction_traces_to_run(run, chi);
  // The robust LM test reads the groups' extended Gammas the statistics kept.
  if (!run.InteractionFourthMoments.empty()) run.LmRobustTest = true;
  for (RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    std::vector<double> block(static_cast<std::size_t>(rg.np) * (rg.np + 1) / 2, 0.0);
    for (int i = 0; i < rg.np; ++i)
      for (int j = 0; j <= i; ++j)
        block[static_cast<std::size_t>(packed_at(i, j))] =
            cov[static_cast<std::size_t>(packed_at(rg.k0 + i, rg.k0 + j))];
    keep_robust_covariance(run, *rg.phase, block);
    rg.phase->robust_kind = 1;
  }
  make_group_current(run, groups.front().g);
  return 1;
}

void several_group_interaction_wald_covariance(const OneGroupPhase& first, int method, int NP,
                                               std::vector<double>& V) {
  const std::size_t n = static_cast<std::size_t>(NP) * (NP + 1) / 2;
  if (!first.interaction || method != 1 || first.int_run_covariance.size() != n || V.size() < n) return;
  std::copy(first.int_run_covariance.begin(), first.int_run_covariance.end(), V.begin());
}

double several_group_interaction_base(const OneGroupPhase& first, double chi) {
  return first.interaction && !first.independence ? first.int_base : chi;
}

int several_group_interaction_df(const std::vector<InteractionGroup>& groups, Run& run) {
  int d = 0;
  for (const InteractionGroup& ig : groups) {
    if (!ig.s->interaction) continue;
    make_group_current(run, ig.g);
    several_group_interaction_current(run, *ig.s);
    d += run.INTCOM.ThirdOrderCount +
         static_cast<int>(
             std::count_if(ig.s->int_flags.begin(),
                           ig.s->int_flags.begin() + std::min<std::size_t>(ig.s->int_flags.size(), ig.np),
                           [](std::int32_t f) { return f != 0; }));
  }
  make_group_current(run, groups.front().g);
  several_group_interaction_current(run, *groups.front().s);
  return d;
}

}  // namespace zav
