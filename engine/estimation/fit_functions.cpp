// Fit functions of the normal-theory and moment-weight methods (FUNVL), the
// elliptical trace (CTWSS) and the evaluation of one group at the current
// values (CFUNCT).
//   LS   F = 1/2 tr(e^2) (+ sum of squared mean residuals),
//   GLS  F = 1/2 tr[(e W)^2] (+ e_mu' W e_mu), W = S^-1 (RLS: Sigma^-1),
//        HKGLS, HKRLS less 1/4 u' Chk u (the means weighted by V^-1),
//   ML   F = ln|Sigma| - ln|S| + tr(S Sigma^-1) - p,
//   moment weight  F = -e' V e, V the swept (negated inverse) weight,
// with e = Sigma - S packed; Joreskog (1969), Browne (1974, 1984).
#include <cmath>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// Steps 6 and 7: the correlation-structure and heterogeneous-kurtosis
// corrections.
double corrected(Run& run, int kind, double F, const CorrectionTerms* ct) {
  if (ct == nullptr) return F;
  const BWVarsRecord& b = run.BWVARS;
  if (run.CorrelationStructureCount > 0 && run.SPECIFICATIONS.SmoothingMode != 2 && ct->correlation()) {
    if (kind == 1) {
      double s = 0.0;
      for (int i = 0; i < b.NVOBS; ++i) s += ct->gcor[i] * ct->gcor[i];
      F -= 0.5 * s;
    } else {
      F -= QFORM(ct->gcor, ct->Ccor, b.NVOBS);
    }
  }
  if (run.SPECIFICATIONS.KanoCorrection > 0 && ct->kurtosis()) {
    const double* c = ct->Chk;
    const double* u = ct->u;
    F -= 0.25 * (u[0] * u[0] * c[0] + 2.0 * u[0] * u[1] * c[1] + u[1] * u[1] * c[2]);
  }
  return F;
}

}  // namespace

double FUNVL(Run& run, int kind, double* e, const double* W, double lnsigma, double lns, double* S,
             int elliptical, double* work, const CorrectionTerms* ct) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NVOBS = b.NVOBS;
  const int g = b.IANALY;
  const bool M = moment_form(run);
  const bool P = M || g == 3 || g == 9;
  if (kind == 3) {
    if (elliptical != 1 && run.SPECIFICATIONS.KanoCorrection < 1)
      return corrected(run, 3, lnsigma - lns + TRACE(S, W, NV) - NV, ct);
    // ERLS of a mean structure: the RLS form of the ML function of the
    // augmented moments, 1/2 tr[(e W)^2] over the whole order with W =
    // Sigma^-1 of the augmented matrix, the function whose gradient the
    // iteration follows (the raw moments' weight of the ML route). The
    // central form differs from it by the mean residuals' products d d' in
    // the covariance block, so its value is not the function the estimates
    // make stationary.
    if (elliptical == 1 && run.SPECIFICATIONS.KanoCorrection < 1 && M) {
      std::vector<int> kd(NV);
      for (int i = 1; i <= NV; ++i) kd[i - 1] = i * (i - 1) / 2;
      return TRPROD(e, W, NV, 0.5, kd.data());
    }
    kind = 2;
  }
  if (M) MMANDS(e, S, work, NV, 4);
  double F = 0.0;
  std::vector<int> kd(NV);
  for (int i = 1; i <= NV; ++i) kd[i - 1] = i * (i - 1) / 2;
  const long mean_row = static_cast<long>(NV) * NVOBS / 2;
  if (kind == 4) {
    int n = NV * (NV + 1) / 2;
    if (P) n -= 1;
    F = -QFORM(e, W, n);
    if (M) MMANDS(e, S, work, NV, 2);
    return F;
  }
  if (kind == 2) {
    if (g == 9) {
      F = TRPROD(e, W, NV, 0.5, kd.data());
    } else {
      F = TRPROD(e, W, NVOBS, 0.5, kd.data());
      // Under heterogeneous kurtosis the means keep their normal-theory
      // weight V^-1 (see weight_matrices.cpp).
      const bool own =
          M && ct != nullptr && run.SPECIFICATIONS.KanoCorrection > 0 && ct->kurtosis() && ct->mean_weight;
      if (P) F += QFORM(e + mean_row, own ? ct->mean_weight : W, NVOBS);
    }
  } else {
    if (g == 9) {
      F = 0.5 * TRACE(e, e, NV);
    } else {
      F = 0.5 * TRACE(e, e, NVOBS);
      if (P)
        for (int i = 0; i < NVOBS; ++i) F += e[mean_row + i] * e[mean_row + i];
    }
  }
  F = corrected(run, kind, F, ct);
  if (M) MMANDS(e, S, work, NV, 2);
  return F;
}

double CTWSS(Run& run, int kind, const double* W, const double* e, const double* S) {
  const int NV = run.BWVARS.NV, NVOBS = run.BWVARS.NVOBS;
  if (S != nullptr && kind != 3 && moment_form(run)) {
    // Over the raw moments the trace would hold 2 xbar_i d_i + d_i^2 (d the
    // mean residuals): the function would change with the variables'
    // origin and fall without bound as the means grow. The central
    // residual is e_ij less mu_i mu_j - xbar_i xbar_j = d_i d_j + d_i xbar_j
    // + xbar_i d_j.
    const long mean_row = static_cast<long>(NV) * NVOBS / 2;
    const double *d = e + mean_row, *m = S + mean_row;
    std::vector<double> ec(static_cast<std::size_t>(NVOBS) * (NVOBS + 1) / 2);
    for (int i = 0, k = 0; i < NVOBS; ++i)
      for (int j = 0; j <= i; ++j, ++k) ec[k] = e[k] - d[i] * d[j] - d[i] * m[j] - m[i] * d[j];
    if (kind == 2) return -TRACE(W, ec.data(), NVOBS);
    double t = 0.0;
    for (int i = 1; i <= NVOBS; ++i) t += ec[i * (i + 1) / 2 - 1];
    return -t;
  }
  if (kind == 2 || kind == 3) return -TRACE(W, e, NV);
  double t = 0.0;
  for (int i = 1; i <= NV; ++i) t += e[i * (i + 1) / 2 - 1];
  return -t;
}

FunctionValue CFUNCT(Run& run, const GroupModel& g, const FitMoments& moments, int method, int iteration,
                     const EllipticalScaling& scaling, int* iwork, double* work, CorrectionTerms* ct) {
  double *sigma = moments.sigma, *W = moments.W;
  const double* S = moments.S;
  const double lns = moments.lns, a = scaling.a, delta = scaling.delta;
  const int elliptical = scaling.elliptical;
  const BWVarsRecord& b = run.BWVARS;
  FunctionValue out;
  // Every group analysed as correlations with means (CM) is a correlation
  // structure of its central block.
  const bool correlation = b.IANALY == 2 || b.IANALY == 3;
  model_sigma(run, g, sigma, iteration, correlation);
  int type = method;
  if (run.TECH.PLSMOD == 12) type = -1;
  int code = 0;
  // Under heterogeneous kurtosis WSIGMA scales the rebuilt W and refreshes
  // Chk and u (`work` then holds 3 NV^2 + 2 NV reals).
  const bool kurtosis = ct != nullptr && run.SPECIFICATIONS.KanoCorrection > 0 && ct->kurtosis();
  WSIGMA(run, 2, FitMoments{sigma, W, S}, type, iteration, out.lnsigma, code, KernelWork{iwork, work},
         kurtosis ? ct : nullptr);
  if (type == 3) run.LogDetSigma[run.IGROUP - 1] = out.lnsigma;
  const bool corrections = ct != nullptr && run.CorrelationStructureCount > 0 && ct->correlation();
  if (corrections && moment_form(run)) {
    // With means the terms are those of the central block (see
    // central_moment_form).
    const int NV2 = b.NV2;
    std::vector<double> e(NV2), Wc(NV2), central(2 * static_cast<std::size_t>(NV2) + b.NV);
    central_moment_form(run, method, sigma, S, W, e.data(), Wc.data(), central.data());
    ANLCOR(run, 2, e.data(), central.data(), Wc.data(), nullptr, method, *ct, iwork, work);
  } else if (corrections) {
    ANLCOR(run, 2, sigma, S, W, nullptr, method, *ct, iwork, work);
  }
  out.valid = code == 0;
  if (iteration == 1 && !out.valid && SHOWMSG(run, 2, 57)) {
    report(run, "*** WARNING *** YOU HAVE BAD START VALUES TO BEGIN WITH.");
    report(run, std::string(17, ' ') + "IF ABOVE MESSAGE APPEARS ON EVERY ITERATION,");
    report(run, std::string(17, ' ') + "PLEASE PROVIDE BETTER START VALUES AND RE-RUN THE JOB.");
  }
  double F;
  if (method == 4) {
    F = FUNVL(run, 4, sigma, W, out.lnsigma, lns, const_cast<double*>(S), elliptical, work);
  } else {
    int k = method;
    if ((run.CorrelationStructureCount > 0 || b.CategoricalList[kMaxListVariables] > 0) &&
        run.SPECIFICATIONS.SmoothingMode != 2)
      k = 2;
    const double Q = FUNVL(run, k, sigma, W, out.lnsigma, lns, const_cast<double*>(S), elliptical, work,
                           corrections || kurtosis ? ct : nullptr);
    F = a * Q;
    if (delta != 0.0) {
      out.trace = CTWSS(run, method, W, sigma, S);
      F -= delta * out.trace * out.trace;
    }
  }
  if (F > 1.7e38) F = 1.7e38;
  out.value = static_cast<float>(F);
  return out;
}

}  // namespace zav
