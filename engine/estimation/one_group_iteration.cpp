// The iteration loop of a pass of the one-group phase: the progress line,
// the gradient and information of the turn by the route the method and
// the model call for, the LS sandwich of the evaluation at the LS
// estimates, MINVAL, and the handling of its status (the final evaluation
// turn, the ML evaluation of an LS solution, a failed step).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "estimation/observed_steps.h"
#include "estimation/one_group_steps.h"
#include "estimation/partial_least_squares.h"
#include "model/model.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/number_fields.h"
#include "robust/corrected_statistics.h"
#include "robust/independence_chisquare.h"

namespace zav {

namespace {

// CV=M: the weight of the coefficients of variation at the model's
// coefficients, J(Sigma) Gamma J(Sigma)' from the moments' weight matrix
// of order p* + p and the sample means. The weight follows the estimates,
// so it is formed again, and swept, at every turn.
void cv_model_weight(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  const int p = run.BWVARS.NV, NV2 = run.BWVARS.NV2;
  const std::size_t q = static_cast<std::size_t>(NV2), k = q + static_cast<std::size_t>(p);
  if (s.cv_gamma.empty()) s.cv_gamma.assign(a.FourthMoments, a.FourthMoments + k * (k + 1) / 2);
  std::copy(s.cv_gamma.begin(), s.cv_gamma.end(), a.FourthMoments);
  std::vector<double> model(q);
  for (std::size_t e = 0; e < q; ++e) model[e] = a.Sigma[e] + a.S[e];
  s.cv_jacobian.assign(q * k, 0.0);
  s.cv_work.assign(q * (q + 1) / 2 + 1, 0.0);
  model_cv_weight(run, model.data(), a.Means, a.FourthMoments, s.cv_jacobian.data(), s.cv_work.data(), p);
  s.adf_sweep = true;
}

// Gradient and information of the distribution-free function
// e' Gamma^-1 e (AGLS): the fourth-order moments are swept at the pass's
// first turn and kept swept for the pass.
void distribution_free_gradient(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  EstimationArrays& a = s.a;
  const BWVarsRecord& b = run.BWVARS;
  if (s.cv_model_weight) cv_model_weight(run, s);
  // A correlation structure weights the residual correlations by the
  // inverse of their own asymptotic covariance, formed from the fourth
  // moments before the sweep; categorical variables brought theirs from
  // the data pass.
  const std::size_t n2 = static_cast<std::size_t>(s.central_means ? b.NV2 - 1 : b.NV2);
  if (s.adf_sweep && s.correlation_model && run.BWVARS.CategoricalList[kMaxListVariables] == 0 &&
      !correlation_gamma(run, s, a.FourthMoments, n2 * (n2 + 1) / 2))
    s.adf_failed = true;
  const std::size_t NV = static_cast<std::size_t>(b.NV), NV2 = static_cast<std::size_t>(b.NV2);
  // With the thresholds as parameters they are the last moments, after
  // those of the augmented matrix less the constant's own.
  const bool thresholds = !s.threshold_counts.empty();
  const std::size_t moments = thresholds ? NV2 - 1 + static_cast<std::size_t>(s.thresholds) : NV2;
  s.adf_delta.assign(moments * static_cast<std::size_t>(std::max(s.NP, 1)), 0.0);
  s.adf_d.assign(NV * static_cast<std::size_t>(std::max(b.N, 1)), 0.0);
  s.adf_e.assign(NV * static_cast<std::size_t>(std::max(b.M, 1)), 0.0);
  s.adf_residual.assign(a.Sigma, a.Sigma + NV2);
  if (thresholds) {
    s.adf_residual.resize(moments);
    threshold_route_residuals(b.NV2, s.thresholds, a.Sigma, a.CE + (s.NP - s.thresholds),
                              s.sample_thresholds.data(), s.adf_residual.data());
  }
  AdfArguments x;
  x.g = &s.p.g;
  x.delta = s.adf_delta.data();
  x.ld = static_cast<int>(moments);
  if (thresholds) {
    x.moments = static_cast<int>(moments);
    x.pairwise = true;
    x.threshold_counts = s.threshold_counts.data();
  }
  x.e = s.adf_residual.data();
  x.S = a.S;
  x.status = a.INN;
  x.gamma = a.FourthMoments;
  x.KD = a.KD;
  x.D = s.adf_d.data();
  x.E = s.adf_e.data();
  x.sweep = s.adf_sweep;
  x.correlation = s.correlation_model;
  x.o = 0.5f;
  x.iteration = !mp.stop && !s.independence ? run.IterationCount : -1;
  x.h = a.GST;
  x.H = a.H;
  ADFSUB(run, x);
  s.adf_sweep = false;
  if (x.failed) s.adf_failed = true;
}

// The model's moments in central order (the covariances, then the means)
// and their derivatives in that order (DERIV's columns, by differences with
// a mean of an independent factor), at the current estimates of the
// group's model `g` (its residuals `in.residual` = Sigma - S, raw).
void central_model(Run& run, const GroupModel& g, const ExactGroupMoments& in, std::vector<double>& moments,
                   std::vector<double>& delta) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = in.NV, NV2 = NV * (NV + 1) / 2, NP = in.NP;
  std::vector<double> derivatives(static_cast<std::size_t>(NV2) * std::max(NP, 1));
  std::vector<double> d(static_cast<std::size_t>(NV) * std::max(b.N, 1)),
      e(static_cast<std::size_t>(NV) * std::max(b.M, 1));
  DERIV(run, g, true, in.KD, derivatives.data(), d.data(), e.data(), CorrelationRule{false, false, in.INN},
        NV2);
  if (independent_means(run, g)) central_columns(run, g, -1, NP, NV2, derivatives.data(), NV2);
  std::vector<double> model(static_cast<std::size_t>(NV2));
  for (int x = 0; x < NV2; ++x) model[x] = in.residual[x] + in.S[x];
  central_moments(model.data(), NV, moments);
  central_derivatives(derivatives.data(), NV, NP, delta);
}

}  // namespace

// The exact observed information of ML with means (SE=EXACTOBS) at the
// final estimates: the second derivatives of F in the central moments
// (covariances, then means) at S and the model moments, taken through the
// model's derivatives, Delta' W Delta (OBXACT). F of the raw moment
// matrix equals that of the central moments, |Sigma_a| being |Sigma| and
// tr(S_a Sigma_a^-1) = tr(S Sigma^-1) + r' Sigma^-1 r + 1. The inverse of
// the central model covariances is the upper block of the ML weight
// Sigma_a^-1. A GLS pass takes the same observed form with its own weight,
// the upper block of S_a^-1 (S^-1) in Sigma^-1's place. An LS pass keeps
// its expected information: the LS function's second derivatives in the
// moments are its constant identity weight, and the observed form with
// that weight in Sigma^-1's place would be no second derivative of any
// function the pass minimises (its ML evaluation at the LS estimates takes
// the ML form, for the LS chi-square).
void exact_moment_information(Run& run, const GroupModel& g, const ExactGroupMoments& in,
                              std::vector<double>& info) {
  const int k = in.NV - 1, ks = k * (k + 1) / 2;
  // Central moments of the data and of the model, and their difference.
  std::vector<double> sc, ec, delta;
  central_model(run, g, in, ec, delta);
  central_moments(in.S, in.NV, sc);
  for (std::size_t x = 0; x < ec.size(); ++x) ec[x] -= sc[x];
  const std::vector<double> A(in.W, in.W + ks);
  CorrectedArguments x;
  x.k = k;
  x.q = in.NP;
  x.means = true;
  x.Delta = delta.data();
  x.ld = ks + k;
  x.s = sc.data();
  x.e = ec.data();
  OBXACT(run, x, A.data(), info);
}

namespace {

void exact_information(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  std::vector<double> info;
  exact_moment_information(run, s.p.g, {a.KD, a.INN, a.Sigma, a.S, a.W, s.NV, s.NP}, info);
  std::copy(info.begin(), info.end(), a.H);
}

}  // namespace

// SE=EXACTOBS under MISSING=ML: OBXACTM's observed information of the
// incomplete data at the model's central moments and means, over the
// patterns as the likelihood saw them.
bool exact_incomplete_information(Run& run, const GroupModel& g, const ExactGroupMoments& in,
                                  const IncompleteMl& ml, std::vector<double>& info) {
  const int k = in.NV - 1, n = k * (k + 1) / 2 + k;
  if (ml.data.patterns.count < 1 || ml.data.cases == nullptr) return false;
  std::vector<double> central, delta, residual(static_cast<std::size_t>(n), 0.0);
  central_model(run, g, in, central, delta);
  CorrectedArguments x;
  x.k = k;
  x.q = in.NP;
  x.means = true;
  x.Delta = delta.data();
  x.ld = n;
  x.s = central.data();
  x.e = residual.data();
  incomplete_cases(ml, k, x);
  return OBXACTM(run, x, info);
}

namespace {

// A pattern whose covariances cannot be inverted leaves the information
// of the iterations.
void exact_incomplete_information(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  std::vector<double> info;
  if (exact_incomplete_information(run, s.p.g, {a.KD, a.INN, a.Sigma, a.S, a.W, s.NV, s.NP}, s.ml, info))
    std::copy(info.begin(), info.end(), a.H);
}

}  // namespace

// A correlation structure's correction terms, gradient and information at
// the residual `e` and weight `W` (raw moments) into `out` at the group's
// weight. With means the structure is that of the central block (see
// central_moment_form; its S is left at the start of the work area).
void correlation_gradient(Run& run, OneGroupPhase& s, int method, const CorrelationGroup& c, const double* e,
                          const double* W, const GradientInformation& out) {
  PassContext& p = s.p;
  const double *r = e, *S = c.S, *w = W;
  if (c.central) {
    central_moment_form(run, method, e, c.S, W, c.central_r, c.central_w, c.central_work);
    r = c.central_r;
    S = c.central_work;
    w = c.central_w;
  }
  ANLCOR(run, 4, r, S, w, s.ct_delta.data(), method, s.correlation_ct, p.IWORK, p.FWORK);
  CORGRD(run, r, w, s.ct_delta.data(), s.correlation_ct, c.weight, s.ct_work.data(), out, method);
}

CorrelationGroup correlation_group(OneGroupPhase& s) {
  return {s.a.S,
          s.a.W,
          s.a.KD,
          s.a.INN,
          s.central_means,
          s.central_r.data(),
          s.central_w.data(),
          s.central_work.data(),
          0.5f};
}

// SE=OBSERVED of a correlation structure: the information is minus the
// derivative of CORGRD's gradient (-o dF/dtheta), the model formed at
// every point by the unit-diagonal rule (the error parameters follow it,
// their columns zero), W = Sigma^-1 and Ccor = (W o Sigma + I)^-1 of ML
// formed there too, GLS's S^-1 held; central differences with steps h and
// 2h extrapolated as OBSRVD's. OBSRVD's own Hessian forms Sigma without
// that rule: its diagonal would leave 1 and its gradient lack the
// correction terms the estimates solve. With means (ANALYSIS=CM) the
// gradient is the iteration's of the central block and the means; its
// derivative holds W within each evaluation's terms, so under ML, where W
// moves with the model, the two values of an element differ: each element
// is their mean, the difference entering the symmetry index, as for every
// observed information. A group of several writes its block (rows shifted
// by `shift`, its parameters' own) at its weight.
void correlation_observed_information(Run& run, OneGroupPhase& s, int method, const CorrelationGroup& c,
                                      double* H, int shift) {
  PassContext& p = s.p;
  const int NV = run.BWVARS.NV, NV2 = run.BWVARS.NV2, np = run.BWVARS.NFREE;
  std::vector<double> sigma(static_cast<std::size_t>(NV2)), e(static_cast<std::size_t>(NV2)),
      W(static_cast<std::size_t>(NV2));
  std::vector<double> plus(static_cast<std::size_t>(np) + 1), minus(static_cast<std::size_t>(np) + 1),
      q1(static_cast<std::size_t>(np) + 1), q2(static_cast<std::size_t>(np) + 1),
      work_h(static_cast<std::size_t>(np) * (np + 1) / 2 + 1), hess(work_h.size(), 0.0);
  std::vector<int> pivots(static_cast<std::size_t>(NV) + 1);
  std::vector<double> sweep(2 * static_cast<std::size_t>(NV) + 2);
  bool singular = false;
  auto gradient = [&](double* grad) {
    model_sigma(run, p.g, sigma.data(), run.IterationCount, true);
    for (int k = 0; k < NV2; ++k)
      e[static_cast<std::size_t>(k)] = sigma[static_cast<std::size_t>(k)] - c.S[k];
    if (method == 3) {
      if (observed_weight(run, NV, sigma, W, pivots, sweep)) singular = true;
    } else {
      std::copy(c.W, c.W + NV2, W.begin());
    }
    correlation_columns(run, p.g, c.KD, s.ct_delta.data(), s.ct_d.data(), s.ct_e.data(),
                        CorrelationRule{true, false, c.INN}, c.central);
    // With means, as the iteration takes them (the upper block of the
    // augmented matrix's inverse is the central one's inverse under ML).
    correlation_gradient(run, s, method, c, e.data(), W.data(), GradientInformation{grad, work_h.data(), 0});
  };
  const double B = static_cast<double>(NV) + np;
  const double pairs = std::max(1.0, B * (B - 1.0) / 2.0);
  double asymmetry = 0.0;
  for (int k = 0; k < np; ++k) {
    const double x0 = p.g.CE[k];
    double h = observed_step(x0);
    for (int stage = 1; stage <= 2; ++stage) {
      p.g.CE[k] = x0 + h;
      gradient(plus.data());
      p.g.CE[k] = x0 - h;
      gradient(minus.data());
      std::vector<double>& q = stage == 1 ? q1 : q2;
      for (int j = 0; j < np; ++j)
        q[static_cast<std::size_t>(j)] =
            (minus[static_cast<std::size_t>(j)] - plus[static_cast<std::size_t>(j)]) / (2.0 * h);
      h *= 2.0;
    }
    p.g.CE[k] = x0;
    observed_hessian_row(hess, k, np, q1, q2, pairs, asymmetry);
  }
  run.ObservedAsymmetry = std::max(run.ObservedAsymmetry, static_cast<float>(asymmetry / pairs));
  // The model, its error parameters and the correction terms at the
  // estimates themselves again.
  gradient(plus.data());
  for (int r = 1; r <= np; ++r)
    for (int t = 1; t <= r; ++t)
      H[static_cast<long long>(shift) * r + static_cast<long long>(r) * (r - 1) / 2 + t - 1] =
          hess[static_cast<std::size_t>(r - 1) * r / 2 + t - 1];
  if (singular) observed_singular_warning(run);
}

namespace {

// Gradient and information of the normal-theory function. The LS and GLS
// functions of a moment-form group are defined on the central moments (see
// FUNVL), so their derivatives are taken in that form; ML works on the raw
// moment matrix as it is.
void gradient_and_information(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  EstimationArrays& a = s.a;
  PassContext& p = s.p;
  const int NV2 = s.NV2, NP = s.NP;
  const int method = mp.method;
  if (s.interaction) {
    interaction_gradient(run, s, mp);
    return;
  }
  if (method == 4) {
    distribution_free_gradient(run, s, mp);
    return;
  }
  if (s.correlation_terms) {
    // The error parameters are functions of the others: their derivative
    // columns are zero and, while iterating, they are left out of the step.
    correlation_columns(run, p.g, a.KD, s.ct_delta.data(), s.ct_d.data(), s.ct_e.data(),
                        CorrelationRule{true, !mp.stop && !s.independence, a.INN}, s.central_means);
    correlation_gradient(run, s, method, correlation_group(s), a.Sigma, a.W,
                         GradientInformation{a.GST, a.H, 0});
    if (mp.stop && run.SPECIFICATIONS.ISEOPT == 2 && !s.independence && correlation_observed_built(run))
      correlation_observed_information(run, s, method, correlation_group(s), a.H, 0);
  } else if (s.hk_pass) {
    // The kurtosis terms at the current estimates (W as the last
    // evaluation left it) and their pairs from the derivatives.
    const bool c = s.central_means;
    const KurtosisGradient k{.method = method,
                             .S = a.S,
                             .residual = a.Sigma,
                             .W = a.W,
                             .ct = &s.kurtosis_ct,
                             .halved = &s.kurtosis_derivatives,
                             .KD = a.KD,
                             .delta = s.hk_delta.data(),
                             .d = s.hk_d.data(),
                             .e = s.hk_e.data(),
                             .work = KernelWork{p.IWORK, p.FWORK},
                             .central_r = c ? s.central_r.data() : nullptr,
                             .central_w = c ? s.central_w.data() : nullptr,
                             .central_work = c ? s.central_work.data() : nullptr};
    kurtosis_gradient(run, p.g, k, a.GST, p.TRACE, p.PRODUCTS);
  } else if (s.central_means && method != 3) {
    central_moment_form(run, method, a.Sigma, a.S, a.W, s.central_r.data(), s.central_w.data(),
                        s.central_work.data());
    CGSTAR(run, p.g, s.central_r.data(), s.central_w.data(), a.GST, p.TRACE, p.PRODUCTS, nullptr, true);
  } else {
    CGSTAR(run, p.g, a.Sigma, a.W, a.GST, p.TRACE, p.PRODUCTS);
  }
  if (!s.correlation_terms) {
    for (int i = 0; i < NP; ++i) a.GST[i] = -a.GST[i] * 0.5;
    if (s.missing_ml && mp.stop && run.SPECIFICATIONS.ISEOPT == 2 && !s.independence) {
      OBSRVD(run, p.g, s.ml, a.H, 0, 0.5f);
    } else if (s.missing_ml && mp.stop && run.SPECIFICATIONS.ISEOPT == 3 && s.ml.moment && !s.independence) {
      exact_incomplete_information(run, s);
    } else if (s.missing_ml && mp.stop) {
      // The final turn: the expected information of the incomplete data.
      std::vector<double> sigma(static_cast<std::size_t>(NV2));
      for (int e = 0; e < NV2; ++e) sigma[e] = a.Sigma[e] + a.S[e];
      if (s.ml.moment) sigma[NV2 - 1] = 1.0;
      const IncompleteData& d = s.ml.data;
      FISHER(run, p.g, sigma.data(), a.W, d, a.H, 0, 0.5f, p.PRODUCTS);
    } else if (mp.stop && run.SPECIFICATIONS.ISEOPT == 3 && !s.independence && method != 1) {
      exact_information(run, s);
    } else if (mp.stop && run.SPECIFICATIONS.ISEOPT == 2 && !s.independence) {
      const ObservedArguments x{
          .method = method, .S = a.S, .W = a.W, .kurtosis = s.hk_pass ? &s.kurtosis_ct : nullptr, .KD = a.KD};
      OBSRVD(run, p.g, x, a.H, 0, 0.5f);
    } else {
      CH(run, p.PRODUCTS, a.H, 0, 0.5f, s.hk_pass ? &s.kurtosis_derivatives : nullptr);
    }
  }
  if (mp.elliptical) {
    const double c = CTWSS(run, method, a.W, a.Sigma, a.S);
    ELLCOR(a.H, a.GST, NP, p.ell_delta, c, p.TRACE, p.ell_a, 0);
  }
}

}  // namespace

bool categorical_ls_route(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  return b.IANALY == 2 && b.CategoricalList[kMaxListVariables] > 0 && run.NGRDEF == 1;
}

bool categorical_correlations(const Run& run, const OneGroupPhase& s) {
  const long nv2 = s.NV2;
  return categorical_ls_route(run) && s.correlation_model && s.a.FourthMoments != nullptr &&
         s.a.FourthMomentLength >= nv2 * (nv2 + 1) / 2;
}

namespace {

// The LS sandwich of correlations takes as its middle matrix their own
// covariance Gamma: for categorical variables the group's weight matrix
// (categorical_ls_middle), for continuous ones the normal-theory
// covariance at the model (normal_correlation_middle, with means that of
// the central block's correlations and the means). The LS information of
// the correlations is Delta' Delta, and HLS divides Delta' Gamma Delta by
// N - 1 as the ML standard errors of the same correlations do. Delta at
// the estimates by the correlation structure's rule.
std::vector<double> correlation_delta(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  const BWVarsRecord& b = run.BWVARS;
  const int NV = s.NV, NV2 = s.NV2, NP = s.NP;
  std::vector<double> Delta(static_cast<std::size_t>(NV2) * std::max(NP, 1), 0.0);
  std::vector<double> D(static_cast<std::size_t>(NV) * std::max<int>(b.N, 1)),
      E(static_cast<std::size_t>(NV) * std::max<int>(b.M, 1));
  correlation_columns(run, s.p.g, a.KD, Delta.data(), D.data(), E.data(), CorrelationRule{true, false, a.INN},
                      s.central_means);
  return Delta;
}

// The LS sandwich: the middle matrix 1/2 tr(Sigma dS_a Sigma dS_b) at the
// LS estimates, from scratch copies; HLS turns it into the LS standard
// errors. A pass that holds the thresholds has them only for the model's
// parameters (the held ones have no information and no names).
void ls_sandwich(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  PassContext& p = s.p;
  const int NV = s.NV, NV2 = s.NV2, NP = s.NP - s.thresholds + p.thresholds, NB = s.NB;
  const long long NBP = s.NBP;
  const long long need = static_cast<long long>(NV2) * 2 + gradient_products_size(run) +
                         static_cast<long long>(NP) * (NP + 1) + 2LL * NB + NBP;
  s.ls_middle.clear();
  if (need + NBP > s.scratch_room) return;
  // The ML information at the LS estimates, kept for the information file.
  std::copy(a.H, a.H + NBP, s.scratch);
  double* sig = s.scratch + NBP;
  double* zero = sig + NV2;
  double* prod = zero + NV2;
  double* mid = prod + gradient_products_size(run);
  double* cov = mid + static_cast<long long>(NP) * (NP + 1) / 2;
  double* row = cov + static_cast<long long>(NP) * (NP + 1) / 2;
  double* hinv = row + 2 * NB;
  for (int r = 0; r < NV2; ++r) {
    sig[r] = a.Sigma[r] + a.S[r];
    zero[r] = 0.0;
  }
  // A moment-form group: the LS function is that of the central moments
  // and the means, whose covariance is blockdiag(Sigma_c, 1) in the central
  // derivatives (the sample means independent of the sample covariances,
  // with variance Sigma_c / n).
  if (s.central_means) {
    MMANDS(nullptr, sig, nullptr, NV, 3);
    for (int j = 0; j < NV - 1; ++j) sig[NV2 - NV + j] = 0.0;
    sig[NV2 - 1] = 1.0;
  }
  std::vector<double> g2(NP + 1), t2(NP + 1);
  CGSTAR(run, p.g, zero, sig, g2.data(), t2.data(), prod, nullptr, s.central_means);
  CH(run, prod, mid, 0, 0.5f);
  // The augmented moment matrix: its moments are not Wishart. With
  // mu_a = (mu, 1), the last column of Sigma_a, the sample raw moments and
  // means have the covariance of the Wishart form less
  // 2 vech(mu_a mu_a') vech(mu_a mu_a')', the part that the fixed constant
  // takes away; in the middle matrix that is
  // 1/2 (mu_a' dS_a mu_a)(mu_a' dS_b mu_a), and
  // mu_a' dS mu_a = tr(Sigma_a e e' Sigma_a dS) with e the constant's unit
  // vector.
  if (run.BWVARS.IANALY == 9) {
    zero[NV2 - 1] = 1.0;
    CGSTAR(run, p.g, zero, sig, g2.data(), t2.data(), prod);
    for (int i = 0; i < NP; ++i)
      for (int j = 0; j <= i; ++j) mid[i * (i + 1) / 2 + j] -= 0.5 * g2[i] * g2[j];
  }
  if (categorical_correlations(run, s))
    categorical_ls_middle(NV, NP, correlation_delta(run, s).data(), a.FourthMoments, 1.0, mid);
  else if (s.correlation_model)
    normal_correlation_middle(NV, NP, correlation_delta(run, s).data(), sig, s.central_means, 1.0, mid);
  if (run.LMTON) s.ls_middle.assign(mid, mid + static_cast<long long>(NP) * (NP + 1) / 2);
  HLS(run, mid, cov, hinv, row, a.KD, a.LsStandardErrors, NP, static_cast<int>(NBP), a.ParameterNames);
}

// ML evaluation at the LS estimates: the ML value and the LS chi-square
// from it (the ML value less its one-step improvement); the pass is
// reported as LS again.
void ml_evaluation_of_ls(Run& run, OneGroupPhase& s, MethodPass& mp) {
  EstimationArrays& a = s.a;
  PassContext& p = s.p;
  const int k = run.IterationCount;
  // A correlation structure's ML function is the one its ML pass
  // minimises, with the diagonal terms, whose gradient and information the
  // evaluation turn formed.
  const double F = s.correlation_terms
                       ? CFUNCT(run, p.g, FitMoments{a.Sigma, a.W, a.S, run.LogDetS[0]}, 3, k,
                                EllipticalScaling{}, p.IWORK, p.FWORK, p.ct)
                             .value
                       : FUNVL(run, 3, a.Sigma, a.W, run.LogDetSigma[0], run.LogDetS[0], a.S, 0, p.FWORK);
  p.history(2, k) = static_cast<float>(p.ell_a * F);
  std::vector<double> ml_gradient(a.GST, a.GST + s.NB);
  float chi = p.history(2, k);
  run.units.rewind(s.unit1);
  std::vector<unsigned char> first_record;
  run.units.read_unformatted(s.unit1, first_record);
  LSCHIS(run, a.H, a.GST, ml_gradient.data(), chi, a.INN, s.NP, s.NCON, s.unit1);
  p.history(2, k + 1) = chi;
  keep_bound_codes(s.a.INN, s.NB, s.NP);  // over the LS pass's final codes
  mp.method = 1;
}

// No valid step: ERROR 20 with its advice. False when the phase ends.
bool no_valid_step(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  s.skip = s.skip_runs;
  no_valid_step_error(run, 20);
  if (s.skip) return true;
  no_valid_step_advice(run, s.NP < run.BWVARS.NVOBS, mp.m != 1);
  return false;
}

}  // namespace

void central_moments(const double* raw, int NV, std::vector<double>& out) {
  const int k = NV - 1, ks = k * (k + 1) / 2, c = NV - 1;
  out.assign(static_cast<std::size_t>(ks) + k, 0.0);
  for (int i = 0; i < k; ++i) {
    const double mi = raw[packed_at(c, i)];
    for (int j = 0; j <= i; ++j) out[packed_at(i, j)] = raw[packed_at(i, j)] - mi * raw[packed_at(c, j)];
    out[ks + i] = mi;
  }
}

void central_derivatives(const double* derivatives, int NV, int q, std::vector<double>& out) {
  const int k = NV - 1, ks = k * (k + 1) / 2, c = NV - 1, NV2 = NV * (NV + 1) / 2;
  out.assign(static_cast<std::size_t>(ks + k) * std::max(q, 1), 0.0);
  for (int t = 0; t < q; ++t) {
    const double* r = derivatives + static_cast<long>(t) * NV2;
    double* o = out.data() + static_cast<long>(t) * (ks + k);
    for (int i = 0; i < k; ++i) {
      o[ks + i] = r[packed_at(c, i)];
      for (int j = 0; j <= i; ++j) o[packed_at(i, j)] = r[packed_at(i, j)];
    }
  }
}

bool exact_information_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  const bool elliptical =
      run.SPECIFICATIONS.KKELS == 1 || run.SPECIFICATIONS.KKEGL == 1 || run.SPECIFICATIONS.KKEML == 1;
  // Under MISSING=ML the ROBUST option's corrected statistics take the
  // case scores in the observed form of this information (CORREC1), and
  // the sandwich its inverse.
  // By ML of complete data, one group's or several groups', their
  // sandwich takes it as its bread (of several the run's pooled one), the
  // middle and U those of SE=OBSERVED (see ROBUST; each group's U_gg
  // joined by the run's inverse information).
  // By LS of one group the pass keeps its expected information, its
  // function's own second derivatives, and so the sandwich and U of the
  // LS route, the chi-square its ML evaluation's with the exact Hessian.
  // GLS has none: its exact information, the ML observed form at S^-1,
  // is not the second derivative of the function it minimises, which the
  // sandwich and U of the robust statistics take.
  const bool ls_robust = run.SPECIFICATIONS.ITI == 1 && run.SPECIFICATIONS.ITF == 1 && run.NGRDEF == 1;
  const bool robust =
      run.SPECIFICATIONS.JROBST <= 0 ||
      (run.SPECIFICATIONS.JROBST == 1 && run.SPECIFICATIONS.MissingMode == kMissingML) ||
      (run.SPECIFICATIONS.JROBST == 1 && run.SPECIFICATIONS.MissingMode == kMissingComplete &&
       b.IANALY == 1 && ((run.SPECIFICATIONS.ITI == 3 && run.SPECIFICATIONS.ITF == 3) || ls_robust));
  // LS, GLS and ML (a range of them too): each pass's final information
  // takes its own weight (see exact_moment_information); RGLS's moving
  // weight is not among them.
  // A correlation structure with means (CM) has no exact form: OBXACT's
  // second derivatives are of the covariances' ML function, and the
  // structure's own information is CORGRD's whatever SE= asks for.
  // (Each group's of several likewise.)
  const bool correlation_means = b.IANALY == 3 && run.CorrelationStructureCount > 0 &&
                                 b.CategoricalList[kMaxListVariables] == 0 &&
                                 !run.SPECIFICATIONS.GroupedContinuous;
  return (b.IANALY == 1 || correlation_means) && run.SPECIFICATIONS.ITI >= 1 && run.SPECIFICATIONS.ITF <= 3 &&
         run.SPECIFICATIONS.RGLSSW == 0 &&
         (run.SPECIFICATIONS.MissingMode == kMissingComplete ||
          run.SPECIFICATIONS.MissingMode == kMissingML) &&
         robust && run.SPECIFICATIONS.CaseWeighting == 0 && b.IADF <= 1 &&
         run.SPECIFICATIONS.KanoCorrection == 0 && !elliptical &&
         (run.CorrelationStructureCount == 0 || correlation_means) && run.INTCOM.FProductCount == 0 &&
         run.INTCOM.VProductCount == 0;
}

bool correlation_observed_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  // By LS the observed bread of its sandwich; the robust statistics of that
  // fit are built on it in one group, their middle the identity weight's
  // W Delta, the gradient's derivative in the sample moments.
  const bool ls_robust = run.SPECIFICATIONS.ITI == 1 && run.SPECIFICATIONS.JROBST > 0 && run.NGRDEF > 1;
  // Several groups by GLS or ML alone, with ROBUST those of correlations
  // without means (M the inverse of the run's information): their LS
  // sandwich and, with means, their robust statistics are not built on it.
  const bool groups =
      run.NGRDEF == 1 || (run.SPECIFICATIONS.ITI >= 2 && (run.SPECIFICATIONS.JROBST <= 0 || b.IANALY == 2));
  return (b.IANALY == 2 || b.IANALY == 3) && run.CorrelationStructureCount > 0 && !ls_robust && groups &&
         b.CategoricalList[kMaxListVariables] == 0 && !run.SPECIFICATIONS.GroupedContinuous &&
         run.SPECIFICATIONS.ITI >= 1 && run.SPECIFICATIONS.ITI == run.SPECIFICATIONS.ITF && b.IADF <= 1 &&
         run.SPECIFICATIONS.MissingMode == kMissingComplete && run.SPECIFICATIONS.CaseWeighting == 0 &&
         run.SPECIFICATIONS.SmoothingMode != 2;
}

void progress_line(Run& run, const PassContext& p, bool stop, bool replications, bool independence) {
  // The later lower-bound stages re-estimate quietly.
  if (run.IterationCount <= 0 || stop || run.RELINF.RELSTAGE > 1) return;
  if (!replications) {
    DRAW(run, 0, 0,
         "Iteration : " + edit_I(run.IterationCount, 4) +
             " Function : " + CONV(run, p.history(2, run.IterationCount), 7, 5));
  } else if (run.IterationCount == 1 && independence &&
             (run.SIMINF.REPLICATION > 1 || run.SPECIFICATIONS.LoopCount > 1)) {
    // One line per replication instead of the iteration lines.
    DRAW(run, 0, 0, "Simulation proceeding, in replication :" + edit_I(run.SIMINF.CURREP, 7) + "  ");
  }
}

void hold_stage_betas(const Run& run, std::int32_t* inn) {
  const int stage = run.RELINF.RELSTAGE;
  if (stage != 2 && stage != 4) return;
  const BWVarsRecord& b = run.BWVARS;
  const int first = b.NFPHI + b.NFGAM;
  for (int i = first; i < first + b.NFBET; ++i) inn[i] = 50;
}

void keep_bound_codes(std::int32_t* inn, int nb, int np) {
  for (int i = 0; i < nb; ++i) {
    const std::int32_t held = inn[nb + i];
    const bool bound = i < np && (std::abs(held) == 21 || std::abs(held) == 22);
    if (!bound) inn[nb + i] = inn[i];
  }
}

void no_valid_step_error(Run& run, int message) {
  if (!SHOWMSG(run, 1, message)) return;
  report_blank(run);
  report(run, " *** ERROR *** AT ITERATION" + edit_I(run.IterationCount, 4) +
                  " NO VALID STEP COULD BE CALCULATED.");
  report(run, std::string(15, ' ') + "ZAV CANNOT PROCEED.  TRY DIFFERENT PARAMETER START VALUES.");
}

void no_valid_step_advice(Run& run, bool fewer_parameters, bool hint) {
  if (fewer_parameters) {
    if (SHOWMSG(run, 3, 81)) {
      report_blank(run);
      report(run, " *** NOTE  *** MODEL HAS FEWER FREE PARAMETERS THAN MEASURE VARIABLES.");
      report(run, std::string(15, ' ') + "YOU MAY WANT TO FREE SOME FIXED PARAMETERS.");
    }
  } else if (hint) {
    report(run, std::string(15, ' ') + "BETTER START VALUES MAY BE GENERATED BY USING METHOD=LS");
    report(run, std::string(15, ' ') + "WITH RETEST.  SEE RETEST IN THE PRINT SECTION OF THE MANUAL.");
  }
}

// The iteration loop. The final evaluation turn pivots every estimable
// parameter with the bounds widened, so its codes no longer say which
// parameters the iterations held at a bound. The final codes keep the
// bound codes (the condition codes and the fit counts read them); the
// working codes stay as the evaluation left them, matching the swept
// information matrix whose signs SCHINV fixes.
IterationEnd iteration_loop(Run& run, OneGroupPhase& s, MethodPass& mp) {
  EstimationArrays& a = s.a;
  const int NP = s.NP, NB = s.NB;
  bool iterated = false;  // a converging turn has filled the final codes
  if (run.TECH.MODERA != 0)
    return moderation_pass(run, s, mp) ? IterationEnd::Converged : IterationEnd::Failed;
  for (;;) {
    progress_line(run, s.p, mp.stop, s.skip_runs, s.independence);
    run.IterationCount += 1;
    std::fill(a.H, a.H + s.NBP, 0.0);
    // The thresholds stay held outside the AGLS pass (see pass_setup).
    for (int i = 0; i < NP; ++i) a.INN[i] = mp.method != 4 && i >= NP - s.thresholds ? 50 : 20;
    gradient_and_information(run, s, mp);
    if (s.adf_failed) {
      if (SHOWMSG(run, 1, 21)) {
        report_blank(run);
        report(run, " *** ERROR *** AGLS WEIGHT MATRIX IS SINGULAR.");
      }
      if (!s.skip_runs) return IterationEnd::Failed;
      s.skip = true;
      return IterationEnd::Converged;
    }
    if (s.evaluation_mode == 1 && a.LsStandardErrors) ls_sandwich(run, s);
    for (int i = NP; i < NB; ++i) a.INN[i] = 30;
    hold_stage_betas(run, a.INN);
    if (s.pls_stage == 3) INNPLS(run, a.ISG, a.ISB, a.INN, NP, true);
    // The final pass borders with the nonlinear equality constraints.
    if (mp.stop) s.p.ncon += s.nonlinear_rows;
    // A pass that holds the thresholds steps the model's parameters alone,
    // so its constraint rows and the gradient's border row follow them, in
    // the places of the first thresholds: as held rows the sweep would pass
    // the border over and the step would not be the information's.
    const int stepped = NP - s.thresholds + s.p.thresholds, border = std::min(NP, stepped + s.p.ncon + 1);
    for (int i = stepped; i < border; ++i) a.INN[i] = 30;
    MINVAL(run, s.p, run.IterationCount, mp.stop);
    // The constraints' codes to their places after all the parameters,
    // where the report and the statistics read them.
    if (stepped < NP)
      for (int k = 0; k < s.p.ncon; ++k) a.INN[NP + k] = a.INN[stepped + k];
    for (int i = stepped; i < border; ++i) a.INN[i] = 50;
    if (mp.stop) s.p.ncon -= s.nonlinear_rows;

    // PLSE1 takes one step of its efficient stage.
    if (s.pls_stage == 4 && run.TECH.PLSMOD == 11 && !mp.stop) {
      mp.stop = true;
      continue;
    }
    if (run.MinvalStatus == 0 && !mp.stop) continue;
    run.IGROUP = 1;
    if (a.DerivativeMatrix && a.DerivativeD && a.DerivativeE)
      DERIV(run, s.p.g, true, a.KD, a.DerivativeMatrix, a.DerivativeD, a.DerivativeE,
            CorrelationRule{s.correlation_model, false, a.INN}, s.NV2);
    if (s.evaluation_mode == 1) {
      ml_evaluation_of_ls(run, s, mp);
      return IterationEnd::Converged;
    }
    if (run.MinvalStatus < 2 || mp.limit < 1) {
      if (mp.stop && iterated)
        keep_bound_codes(s.a.INN, s.NB, s.NP);
      else
        std::copy(a.INN, a.INN + NB, a.INN + NB);
      iterated = !mp.stop;
    }
    if (mp.stop) {
      if (run.IterationCount > 1) run.IterationCount -= 1;
      return IterationEnd::Converged;
    }
    if (run.MinvalStatus <= 1 && s.pls_stage == 3 && run.TECH.PLSMOD > 9) {
      // The efficient stage: every parameter moves, by the pass's own
      // method (PLSE1) or by GLS (PLSE2).
      s.pls_stage = 4;
      run.IterationCount = 0;
      mp.method = run.TECH.PLSMOD == 12 ? 2 : mp.m;
      s.p.method = mp.method;
      pls_stage_weights(run, s, mp.method);
      continue;
    }
    if (run.MinvalStatus <= 1) {
      run.MinvalStatus = std::max(run.MinvalStatus, 0);
      mp.stop = true;
      continue;
    }
    // No valid step.
    if (s.independence) {
      std::copy(a.INN, a.INN + NB, a.INN + NB);
      return IterationEnd::Converged;
    }
    return no_valid_step(run, s, mp) ? IterationEnd::Converged : IterationEnd::Failed;
  }
}

}  // namespace zav
