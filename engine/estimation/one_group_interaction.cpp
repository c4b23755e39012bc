// A latent interaction model of one group (F7=F1&F3 with V999 the only
// independent V), fitted by least squares to the extended moment vector:
// the central second-order moments and the means, as in packed order, and
// after them one third-order central moment per third-order record,
//
//   F = e'e,   e = (sigma_c - s_c, mu - xbar, m3(model) - m3(sample)),
//
// the distribution-free form e' Gamma^-1 e with Gamma the identity. The
// product factors' disturbance (co)variances are functions of the factors'
// covariances (INTPH2: Var(D) = phi_aa phi_bb + phi_ab^2), refreshed at
// every evaluation and held out of the step; their derivative columns move
// onto the base parameters (INTDRV). The constant's own moment is no datum
// (its residual is set to 0).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "estimation/one_group_steps.h"
#include "numerics/numerics.h"
#include "robust/case_robust_statistics.h"
#include "robust/independence_chisquare.h"
#include "robust/residual_tests.h"
#include "tests/tests.h"

namespace zav {

namespace {

// The M x N total effects by columns from CNU ((I - B)^-1 Gamma)', N x M.
void total_effects(const Run& run, OneGroupPhase& s) {
  const BWVarsRecord& b = run.BWVARS;
  const long long M = b.M, N = b.N;
  for (long long t = 0; t < M; ++t)
    for (long long i = 0; i < N; ++i) s.int_total[i * M + t] = s.a.CNU[t * N + i];
}

// The model moments at the current values, the residual Sigma - S in
// a.Sigma (NV2) and in int_residual, followed by the third-order residuals
// model - sample, whose model moments go into the records' values.
void extended_residual(Run& run, OneGroupPhase& s, int iteration) {
  EstimationArrays& a = s.a;
  const GroupModel& g = s.p.g;
  const int NV2 = s.NV2;
  INTPAT(run, a.InteractionRecords, a.InteractionCount, a.ISG, s.int_pairs.data());
  INTPH2(run, s.int_pairs.data(), a.ISP, g.PHIR(run), g.PHIR1(run), s.int_ximean.data());
  model_sigma(run, g, a.Sigma, iteration, false);
  total_effects(run, s);
  INTSIGM(run, s.int_total.data(), a.Sigma, s.NV);
  for (int r = 0; r < NV2; ++r) a.Sigma[r] -= a.S[r];
  a.Sigma[NV2 - 1] = 0.0;
  std::copy(a.Sigma, a.Sigma + NV2, s.int_residual.begin());
  INTSIG3(run, a.InteractionRecords, a.InteractionCount, a.InteractionValues,
          {a.ISP, a.ISG, g.PHIR(run), g.PHIR1(run)}, s.int_total.data(), s.int_residual.data() + NV2,
          s.int_pairs.data(), s.int_ximean.data(), s.int_phi3.data());
}

// F = e'e of the extended residual, the second-order part in central
// form: -e'We with W = int_weight, the identity weight as swept (-I).
double extended_value(OneGroupPhase& s) {
  const int NV2 = s.NV2;
  std::vector<double> e(s.int_residual), S(s.a.S, s.a.S + NV2), work(static_cast<std::size_t>(s.NV) + 1);
  MMANDS(e.data(), S.data(), work.data(), s.NV, 4);
  e[static_cast<std::size_t>(NV2) - 1] = 0.0;
  return -QFORM(e.data(), s.int_weight.data(), static_cast<int>(e.size()));
}

bool interaction_value(Run& run, OneGroupPhase& s, int k, float& value) {
  extended_residual(run, s, k);
  const double F = extended_value(s);
  value = static_cast<float>(std::min(F, 1.7e38));
  run.GroupFunctionValue[0] = value;
  return std::isfinite(F);
}

}  // namespace

void interaction_setup(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  s.interaction = false;
  if (s.independence || a.InteractionRecords == nullptr || a.InteractionValues == nullptr ||
      a.InteractionCount < 1)
    return;
  int count = a.InteractionCount;
  INTCNT(run, count, a.InteractionRecords);
  if (run.INTCOM.FProductCount < 1) return;
  const BWVarsRecord& b = run.BWVARS;
  const std::size_t N = static_cast<std::size_t>(b.N), M = static_cast<std::size_t>(b.M);
  const std::size_t n =
      static_cast<std::size_t>(s.NV2) + static_cast<std::size_t>(run.INTCOM.ThirdOrderCount);
  s.interaction = true;
  s.int_distribution_free = false;
  s.int_pairs.assign(2 * N, 0);
  s.int_flags.assign(static_cast<std::size_t>(std::max(b.NFREE, 1)) + 1, 0);
  s.int_ximean.assign(N, 0.0);
  s.int_phi3.assign(N * N * N, 0.0);
  s.int_total.assign(M * N, 0.0);
  s.int_residual.assign(n, 0.0);
  // The identity weight, as ADFSUB holds a weight after its sweep: -I.
  s.int_weight.assign(n * (n + 1) / 2, 0.0);
  for (std::size_t i = 1; i <= n; ++i) s.int_weight[i * (i + 1) / 2 - 1] = -1.0;
  s.p.evaluate_groups = [&s](Run& r, int k, float& value, float& lr) {
    lr = 0.0f;
    return interaction_value(r, s, k, value);
  };
}

namespace {
bool extended_gamma(Run& run, OneGroupPhase& s, std::vector<double>& fourth);

// The weight of the distribution-free pass: Gamma of the extended moments
// as swept (-Gamma^-1), the constant's own moment, which is no datum, an
// identity row; false when Gamma is singular or not positive definite.
bool distribution_free_weight(Run& run, OneGroupPhase& s) {
  std::vector<double> fourth;
  if (!extended_gamma(run, s, fourth) ||
      !interaction_swept_weight(run, fourth, s.NV2 + run.INTCOM.ThirdOrderCount, s.NV2))
    return false;
  s.int_weight = fourth;
  return true;
}
}  // namespace

void interaction_gradient(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  EstimationArrays& a = s.a;
  interaction_pass_gradient(run, s, mp.method, mp.stop, {0.5f, a.GST, a.H, 0, a.INN});
}

bool interaction_pass_gradient(Run& run, OneGroupPhase& s, int method, bool stop,
                               const InteractionTarget& t) {
  // The AGLS pass weights by Gamma of the extended moments from its first
  // turn on (the LS pass before it by the identity).
  if (method == 4 && !s.int_distribution_free) {
    s.int_distribution_free = true;
    if (!distribution_free_weight(run, s)) {
      s.adf_failed = true;
      return false;
    }
  }
  interaction_group_gradient(run, s, stop, t);
  return true;
}

void interaction_group_gradient(Run& run, OneGroupPhase& s, bool stop, const InteractionTarget& t) {
  EstimationArrays& a = s.a;
  const BWVarsRecord& b = run.BWVARS;
  const int NV2 = s.NV2, n = NV2 + run.INTCOM.ThirdOrderCount;
  extended_residual(run, s, run.IterationCount);
  s.adf_delta.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(std::max(s.NP, 1)), 0.0);
  s.adf_d.assign(static_cast<std::size_t>(b.NV) * static_cast<std::size_t>(std::max(b.N, 1)), 0.0);
  s.adf_e.assign(static_cast<std::size_t>(b.NV) * static_cast<std::size_t>(std::max(b.M, 1)), 0.0);
  InteractionDerivativeInputs in;
  in.records = a.InteractionRecords;
  in.count = a.InteractionCount;
  in.isp = a.ISP;
  in.phir = s.p.g.PHIR(run);
  in.phir1 = s.p.g.PHIR1(run);
  in.isg = a.ISG;
  in.isb = a.ISB;
  in.total = s.int_total.data();
  in.inverse = b.NOBOFF ? nullptr : a.BINV;
  in.second_order_rows = NV2;
  AdfArguments x;
  x.g = &s.p.g;
  x.delta = s.adf_delta.data();
  x.ld = n;
  x.moments = n;
  x.e = s.int_residual.data();
  x.S = a.S;
  x.status = t.inn;
  x.gamma = s.int_weight.data();
  x.KD = a.KD;
  x.D = s.adf_d.data();
  x.E = s.adf_e.data();
  x.o = t.o;
  x.iteration = !stop && !s.independence ? run.IterationCount : -1;
  x.h = t.h;
  x.H = t.H;
  x.shift = t.shift;
  x.interaction = &in;
  x.interaction_mode = stop ? 1 : 0;
  ADFSUB(run, x);
  // The product (co)variances follow their factors' covariances.
  std::fill(s.int_flags.begin(), s.int_flags.end(), 0);
  INTDIR(run, s.int_pairs.data(), a.ISP, s.int_flags.data(), false);
  for (int i = 0; i < s.NP && i < b.NFREE; ++i)
    if (s.int_flags[static_cast<std::size_t>(i)] != 0) t.inn[i] = 50;
}

double interaction_group_value(Run& run, OneGroupPhase& s, int k) {
  extended_residual(run, s, k);
  return extended_value(s);
}

namespace {

ExtendedMoments extended_moments(const OneGroupPhase& s, const std::vector<double>& fourth, int n) {
  const int NV2 = s.NV2, NP = s.NP, skip = NV2 - 1;
  ExtendedMoments x;
  x.m = n - 1;
  std::vector<double> e(s.int_residual), S(s.a.S, s.a.S + NV2), work(static_cast<std::size_t>(s.NV) + 1);
  MMANDS(e.data(), S.data(), work.data(), s.NV, 4);
  auto keep = [&](int r) { return r < skip ? r : r + 1; };
  x.e.resize(static_cast<std::size_t>(x.m));
  x.delta.resize(static_cast<std::size_t>(x.m) * std::max(NP, 1));
  x.gamma.resize(static_cast<std::size_t>(x.m) * (x.m + 1) / 2);
  for (int r = 0; r < x.m; ++r) {
    x.e[static_cast<std::size_t>(r)] = e[static_cast<std::size_t>(keep(r))];
    for (int k = 0; k < NP; ++k)
      x.delta[static_cast<std::size_t>(k) * x.m + r] = s.adf_delta[static_cast<std::size_t>(k) * n + keep(r)];
    for (int c = 0; c <= r; ++c) {
      const long long i = keep(r) + 1, j = keep(c) + 1;
      x.gamma[static_cast<std::size_t>(r) * (r + 1) / 2 + c] =
          fourth[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)];
    }
  }
  return x;
}

// The residual-based statistic over the parameters that are not functions
// of others (their columns are 0 after INTDRV), the equality constraints
// eliminated by an orthonormal basis of the directions that keep them.
double residual_chisquare(Run& run, OneGroupPhase& s, const ExtendedMoments& x) {
  const int NP = s.NP, NCON = s.NCON, ld = run.RunTotals.JLPGB;
  std::vector<int> kept;
  for (int k = 0; k < NP; ++k)
    if (s.int_flags[static_cast<std::size_t>(k)] == 0) kept.push_back(k);
  const int q = static_cast<int>(kept.size()), m = x.m;
  std::vector<double> D(static_cast<std::size_t>(m) * std::max(q, 1));
  for (int j = 0; j < q; ++j)
    std::copy(x.delta.begin() + static_cast<long>(kept[j]) * m,
              x.delta.begin() + static_cast<long>(kept[j] + 1) * m, D.begin() + static_cast<long>(j) * m);
  double t = 0.0;
  run.IGROUP = 1;
  if (NCON == 0) {
    NEVITT(run, D.data(), m, m, q, x.e.data(), x.gamma.data(), t);
    return t;
  }
  if (s.a.C == nullptr || NCON >= q || s.nonlinear_rows != 0) return -9.0;
  std::vector<float> C(static_cast<std::size_t>(q) * NCON);
  for (int c = 0; c < NCON; ++c)
    for (int j = 0; j < q; ++j)
      C[static_cast<std::size_t>(c) * q + j] = s.a.C[static_cast<long>(c) * ld + kept[j]];
  std::vector<double> K(static_cast<std::size_t>(q) * q);
  if (ORTHCN(run, q, NCON, C.data(), K.data(), run.TECH.TOL) != 0) return -9.0;
  const int r = q - NCON;
  std::vector<double> DK(static_cast<std::size_t>(m) * r);
  MTXP(ProductShape{m, q, r}, D.data(), K.data(), DK.data(), StorageDimensions{m, q, q, r, m, r});
  NEVITT(run, DK.data(), m, m, r, x.e.data(), x.gamma.data(), t);
  return t;
}

// Under case-robust weighting the covariances and means the model is
// fitted to are the robust ones (RBSTCV, or HUBRCOV's), the third-order
// moments those of the cases. Gamma's block of the robust moments and its
// covariance with the third-order moments come from the robust moments'
// estimating equations (case_robust_gamma, or huber_gamma with the
// Huber-type weights: J^-1 psi against the third-order terms
// d_i d_j d_l - (d_i s_jl + d_j s_il + d_l s_ij), centred, about the
// cases' means and covariances S as INTFRTH takes them); the third-order
// block stays INTFRTH's. X: the p measured variables' N cases by columns.
bool case_robust_extended_gamma(Run& run, const OneGroupPhase& s, const std::vector<double>& X, int N,
                                const std::vector<double>& means, const std::vector<double>& S,
                                std::vector<double>& fourth) {
  const int p = s.NV - 1, ps = p * (p + 1) / 2, n2 = ps + p, T = run.INTCOM.ThirdOrderCount;
  // The robust moments: the matrix analysed, its moments back to
  // covariances; its last row holds the means.
  std::vector<double> R(s.a.S, s.a.S + s.NV2), e(R.size(), 0.0), work(static_cast<std::size_t>(s.NV) + 1);
  MMANDS(e.data(), R.data(), work.data(), s.NV, 3);
  const std::int32_t* third =
      s.a.InteractionRecords + 4 * (run.INTCOM.FProductCount + run.INTCOM.VProductCount);
  std::vector<double> terms(static_cast<std::size_t>(N) * std::max(T, 1), 0.0);
  for (int k = 0; k < T; ++k) {
    const int i = third[4 * k] - 1, j = third[4 * k + 1] - 1, l = third[4 * k + 2] - 1;
    double* t = terms.data() + static_cast<long>(k) * N;
    double mean = 0.0;
    for (int c = 0; c < N; ++c) {
      auto d = [&](int v) {
        return X[static_cast<std::size_t>(v) * N + c] - means[static_cast<std::size_t>(v)];
      };
      t[c] = d(i) * d(j) * d(l) - (d(i) * S[static_cast<std::size_t>(packed_at(j, l))] +
                                   d(j) * S[static_cast<std::size_t>(packed_at(i, l))] +
                                   d(l) * S[static_cast<std::size_t>(packed_at(i, j))]);
      mean += t[c] / N;
    }
    for (int c = 0; c < N; ++c) t[c] -= mean;
  }
  CaseRobustArguments ca;
  ca.k = p;
  ca.s = R.data();
  ca.means = R.data() + ps;
  ca.X = X.data();
  ca.ldx = N;
  ca.N = N;
  ca.method = 1;
  ca.mean_structure = true;
  ca.extra = terms.data();
  ca.extra_count = T;
  // Each group's own pair of constants, its cases' moments.
  case_robust_constants(run, std::max(run.IGROUP, 1), ca);
  CaseRobustResults cr;
  // The Huber-type weights: HUBRCOV's distances, in the records' weight
  // column, are HUBRBST's.
  std::vector<double> cases, case_means, distances;
  int rows = 0;
  const bool huber = run.SPECIFICATIONS.CaseWeighting == -2;
  if (huber) {
    if (!group_cases(run, s, cases, rows, case_means, &distances, p) || rows != N) return false;
    ca.distances = distances.data();
  }
  if (!(huber ? huber_gamma(run, ca, cr) : case_robust_gamma(run, ca, cr))) return false;
  for (int x = 0; x < n2; ++x)
    for (int y = 0; y <= x; ++y)
      fourth[static_cast<std::size_t>(packed_at(x, y))] = cr.Gamma[static_cast<std::size_t>(packed_at(x, y))];
  // The third-order rows follow the constant's.
  for (int k = 0; k < T; ++k)
    for (int x = 0; x < n2; ++x)
      fourth[static_cast<std::size_t>(packed_at(n2 + 1 + k, x))] =
          cr.extra_cross[static_cast<std::size_t>(k) * n2 + x];
  return true;
}

// Gamma of the extended moment vector (packed, NV2 + N3RD, the constant's
// row that of INTFRTH) from the group's cases (central moments of divisor
// N - 1), under case-robust weighting that of the robust moments with the
// cases' third-order ones; false without them.
bool extended_gamma(Run& run, OneGroupPhase& s, std::vector<double>& fourth) {
  const int n = s.NV2 + run.INTCOM.ThirdOrderCount, p = s.NV - 1;
  std::vector<double> X;
  int N = 0;
  if (!measured_cases(run, s, p, X, N)) return false;
  std::vector<double> means(static_cast<std::size_t>(p), 0.0),
      S(static_cast<std::size_t>(p) * (p + 1) / 2, 0.0);
  for (int i = 0; i < p; ++i) {
    for (int c = 0; c < N; ++c) means[static_cast<std::size_t>(i)] += X[static_cast<std::size_t>(i) * N + c];
    means[static_cast<std::size_t>(i)] /= N;
  }
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      double v = 0.0;
      for (int c = 0; c < N; ++c)
        v += (X[static_cast<std::size_t>(i) * N + c] - means[static_cast<std::size_t>(i)]) *
             (X[static_cast<std::size_t>(j) * N + c] - means[static_cast<std::size_t>(j)]);
      S[static_cast<std::size_t>(i) * (i + 1) / 2 + j] = v / (N - 1);
    }
  s.int_variances.resize(static_cast<std::size_t>(p));
  for (int i = 0; i < p; ++i)
    s.int_variances[static_cast<std::size_t>(i)] = S[static_cast<std::size_t>(i) * (i + 3) / 2];
  fourth.assign(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
  const int first = run.INTCOM.FProductCount + run.INTCOM.VProductCount;
  INTFRTH(run, N, p, X.data(), N, means.data(), true, s.a.InteractionRecords + 4 * first, S.data(),
          fourth.data());
  if (interaction_case_robust(run)) return case_robust_extended_gamma(run, s, X, N, means, S, fourth);
  return true;
}

}  // namespace

bool interaction_group_moments(Run& run, OneGroupPhase& s, ExtendedMoments& x, std::vector<double>* gamma) {
  std::vector<double> fourth;
  if (!extended_gamma(run, s, fourth)) return false;
  x = extended_moments(s, fourth, s.NV2 + run.INTCOM.ThirdOrderCount);
  if (gamma != nullptr) gamma->insert(gamma->end(), fourth.begin(), fourth.end());
  return true;
}

void interaction_statistics(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  const int NV2 = s.NV2, NP = s.NP, n = NV2 + run.INTCOM.ThirdOrderCount;
  std::vector<double> fourth;
  run.InteractionFourthMoments.clear();
  // Under case-robust weighting the sandwich and the residual-based
  // statistic take the robust moments' Gamma: no case-weighted scaling
  // of a chi-square follows.
  if (interaction_case_robust(run)) run.Traces.CaseRobustTrace = -1.0;
  if (!extended_gamma(run, s, fourth)) return;
  run.InteractionFourthMoments = fourth;
  const ExtendedMoments x = extended_moments(s, fourth, n);
  // The sandwich B (Delta' Gamma Delta) B, B the parameter block of the
  // final turn's swept matrix (minus the inverse of Delta'Delta under the
  // constraints). Its middle is INTCOR's correction with the LS weight I
  // for P and Gamma for B, which with r = 1/2 is -Delta' Gamma Delta; the
  // generated constraint stays an equality row of the information, so no
  // pair shares a row here.
  const long mm = static_cast<long>(x.m) * (x.m + 1) / 2, nn = static_cast<long>(NP) * (NP + 1) / 2;
  std::vector<double> P(static_cast<std::size_t>(std::max(mm, nn)), 0.0), mid(static_cast<std::size_t>(nn));
  for (long i = 1; i <= x.m; ++i) P[static_cast<std::size_t>(i * (i + 1) / 2 - 1)] = 1.0;
  const std::vector<std::int32_t> untied(2 * static_cast<std::size_t>(std::max(run.INTCOM.NINCON, 0)), 0);
  INTCOR(run, x.delta.data(), x.gamma.data(), 0.5f, x.m, NP, untied.data(), 0, P.data(), mid.data());
  for (double& v : mid) v = -v;
  // The parameters that are functions of others have no variance of their
  // own (their rows of the swept matrix are 0): no zero-variance line.
  std::vector<double> cov(mid.size()), row(2 * static_cast<std::size_t>(s.NB));
  MLPMTX(mid.data(), cov.data(), a.H, a.KD, NP, row.data());
  for (int i = 0; i < NP; ++i)
    if (s.int_flags[static_cast<std::size_t>(i)] != 0) cov[static_cast<std::size_t>(i) * (i + 3) / 2] = 1.0;
  s.int_covariance = cov;
  if (a.LsStandardErrors != nullptr) {
    CSE(run, run.IOUNIT.report, static_cast<double>(run.GroupDivisor), a.LsStandardErrors, NP, cov.data(),
        a.ParameterNames, 0);
    for (int i = 0; i < NP; ++i)
      if (s.int_flags[static_cast<std::size_t>(i)] != 0) a.LsStandardErrors[i] = 0.0;
  }
  // The statistic takes the place the LS chi-square of the evaluation
  // pass has in the history.
  s.p.history(2, run.IterationCount + 1) = static_cast<float>(residual_chisquare(run, s, x));
  // What the robust statistics take: the moments without the constant's,
  // the swept block and the chi-square base.
  s.int_m = x.m;
  s.int_delta = x.delta;
  s.int_gamma = x.gamma;
  s.int_swept.assign(a.H, a.H + static_cast<long>(NP) * (NP + 1) / 2);
  double ee = 0.0;
  for (double v : x.e) ee += v * v;
  s.int_base = static_cast<double>(run.GroupDivisor) * ee;
}

double interaction_independence(Run& run, const OneGroupPhase& s) {
  if (!s.int_distribution_free) return 0.0;
  // The swept weight's leading block is that of the central covariances.
  std::vector<double> S(s.a.S, s.a.S + s.NV2), e(S.size(), 0.0), work(static_cast<std::size_t>(s.NV) + 1);
  if (s.central_means) MMANDS(e.data(), S.data(), work.data(), s.NV, 4);
  double base = 0.0, chi = 0.0;
  ADFFIT(run, s.int_weight.data(), S.data(), s.NV - 1, run.BWVARS.NCASES, base, chi);
  return chi;
}

void interaction_traces_to_run(Run& run, double chi) {
  const InteractionTraces& t = run.InteractionTrace;
  RobustTraces& tr = run.Traces;
  tr.UGammaTrace = t.T1;
  tr.UGammaTraceSq = t.T2;
  tr.UGamma2Trace = t.T3;
  tr.UGamma2TraceCubed = tr.UGamma3TraceSq = 0.0;
  // The robust independence model's chi-square scales by its trace.
  run.IndependenceTrace = t.T0 > 0.0 ? t.T0 : 0.0;
  run.ImhofStatus = -1;
  run.ModelStatistics.S(15) = chi;
}

std::vector<double> interaction_sandwich(const std::vector<double>& V, const std::vector<double>& middle,
                                         int n) {
  std::vector<double> VM(static_cast<std::size_t>(n) * n, 0.0),
      out(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double v = 0.0;
      for (int k = 0; k < n; ++k)
        v += V[static_cast<std::size_t>(packed_at(i, k))] * middle[static_cast<std::size_t>(packed_at(k, j))];
      VM[static_cast<std::size_t>(i) * n + j] = v;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double v = 0.0;
      for (int k = 0; k < n; ++k)
        v += VM[static_cast<std::size_t>(i) * n + k] * V[static_cast<std::size_t>(packed_at(k, j))];
      out[static_cast<std::size_t>(packed_at(i, j))] = v;
    }
  return out;
}

std::vector<double> interaction_independence_weight(const std::vector<double>& v, int m) {
  // The independence model is that of the independence pass, whose
  // normal-theory chi-square the report prints: the diagonal model of the
  // covariances, the means free. Its residual weight in that chi-square's
  // metric, 1/2 Dsum(A0, A0) with A0 = diag(1/s_ii) less its projection on
  // the variances, is diagonal: 1/(s_ii s_jj) at a covariance (i, j),
  // 0 at the variances it fits and at the means; the third-order moments
  // are no moments of it.
  const int p = static_cast<int>(v.size());
  if (p < 1 || p * (p + 1) / 2 > m) return {};
  std::vector<double> w(static_cast<std::size_t>(m), 0.0);
  for (int i = 0; i < p; ++i) {
    if (!(v[static_cast<std::size_t>(i)] > 0.0)) return {};
    for (int j = 0; j < i; ++j)
      w[static_cast<std::size_t>(i) * (i + 1) / 2 + j] =
          1.0 / (v[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(j)]);
  }
  return w;
}

bool interaction_robust(Run& run, OneGroupPhase& s, std::vector<double>& cov) {
  const int NP = s.NP, m = s.int_m;
  if (m < 1 || NP < 1 || s.int_delta.size() < static_cast<std::size_t>(m) * NP ||
      s.int_swept.size() < static_cast<std::size_t>(NP) * (NP + 1) / 2)
    return false;
  // The swept block is minus the inverse of Delta'Delta under the
  // constraints, so with r = 1/2 U = I - Delta (Delta'Delta)^-1 Delta' and
  // V (Delta' Gamma Delta) V is the LS sandwich.
  cov.assign(static_cast<std::size_t>(NP) * (NP + 1) / 2, 0.0);
  run.IGROUP = 1;
  const std::vector<double> w0 = interaction_independence_weight(s.int_variances, m);
  INTROB(run, s.int_delta.data(), s.int_swept.data(), s.int_gamma.data(), 0.5f, m, NP,
         {false, false, false, 0, w0.empty() ? nullptr : w0.data()}, cov.data());
  cov = interaction_sandwich(s.int_swept, cov, NP);
  // The robust LM test reads the extended Gamma that the statistics kept.
  if (!s.independence && !run.InteractionFourthMoments.empty()) run.LmRobustTest = true;
  return true;
}

namespace {

// The LS sandwich into the parameter block of the packed V (the bordered
// layout of the information). The sandwich refers the Beta parameters
// to the values as held (reversed, as Delta's columns are); the report and
// the Wald test read covariances in the printed sign, as the robust matrix
// is kept for them: a Beta parameter's covariances with the others change
// sign.
bool sandwich_block(const Run& run, const OneGroupPhase& s, int method, double* V) {
  if (!s.interaction || method != 1 || s.int_covariance.empty()) return false;
  const int beta = run.BWVARS.NFPHI + run.BWVARS.NFGAM;
  for (int i = 0; i < s.NP; ++i)
    for (int j = 0; j <= i; ++j) {
      const double v = s.int_covariance[static_cast<std::size_t>(packed_at(i, j))];
      V[static_cast<std::size_t>(packed_at(i, j))] = (i >= beta) != (j >= beta) ? -v : v;
    }
  return true;
}

}  // namespace

void interaction_wald_covariance(const Run& run, const OneGroupPhase& s, int method, std::vector<double>& V) {
  if (V.size() >= s.int_covariance.size()) sandwich_block(run, s, method, V.data());
}

double* interaction_report_covariance(const Run& run, OneGroupPhase& s, int method) {
  s.int_report_covariance.assign(s.a.H, s.a.H + s.NBP);
  if (static_cast<long long>(s.int_covariance.size()) > s.NBP ||
      !sandwich_block(run, s, method, s.int_report_covariance.data()))
    return nullptr;
  return s.int_report_covariance.data();
}

bool interaction_method_check(Run& run) {
  // The interaction mode is 0 for ML and GLS, 2 when AGLS follows: an
  // AGLS pass after ML or GLS would start from their fit, which has no
  // third-order moments either (the distribution-free pass is built on
  // the LS fit's).
  const int mode = run.INTCOM.InteractionProductTotal;
  if ((run.INTCOM.FProductCount < 1 && run.INTCOM.ThirdOrderCount < 1) || mode == 1 ||
      (mode == 2 && run.SPECIFICATIONS.ITF == 1))
    return true;
  if (SHOWMSG(run, 1, 424)) {
    report_blank(run);
    report(run, " *** ERROR *** ML AND GLS CANNOT FIT F INTERACTIONS OR 3RD-ORDER MOMENTS.");
    report(run, std::string(15, ' ') + "USE METHOD=LS, METHOD=LS,ROBUST OR METHOD=AGLS.");
  }
  run.NERR += 1;
  return false;
}

bool interaction_case_robust(const Run& run) {
  const int mode = run.INTCOM.InteractionProductTotal, adf = run.SPECIFICATIONS.IADF;
  const int weighting = run.SPECIFICATIONS.CaseWeighting;
  return (weighting == -1 || weighting == -2) && run.SPECIFICATIONS.JROBST <= 0 &&
         ((mode == 1 && adf <= 1) || (mode == 2 && adf == 2 && run.SPECIFICATIONS.ITF == 1));
}

bool interaction_robust_route(const Run& run) {
  return run.SPECIFICATIONS.JROBST == 1 && (run.INTCOM.FProductCount > 0 || run.INTCOM.ThirdOrderCount > 0) &&
         run.INTCOM.InteractionProductTotal == 1 && run.SPECIFICATIONS.IADF <= 1 &&
         (run.NGRDEF == 1 || several_group_interaction_built(run));
}

}  // namespace zav
