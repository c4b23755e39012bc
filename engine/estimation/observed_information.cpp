// The observed information: the Hessian of the fit function by central
// differences of its analytic gradient, each coordinate stepped twice
// (h and 2h) and the two quotients extrapolated.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "estimation/observed_steps.h"
#include "numerics/numerics.h"

namespace zav {

double observed_step(double x) {
  const double ax = std::fabs(x);
  const double h = 1.0e-4 * std::max(1.0, ax);
  // Rounded to the spacing of numbers near x, so that x + h - x is h.
  return (h - ax) + ax;
}

bool observed_information_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  // The elliptical pass corrects the observed information of its LS, GLS
  // or ML function by the trace term as it corrects the expected one (ELS,
  // EGLS and ERLS of covariance structures, ELS also of mean structures of
  // complete or pairwise-present data: the Hessian of the LS function of
  // the central moments (the pairwise covariances) and the means (the
  // available-case ones), its trace term over the covariances); for ELS
  // that is the bread of its LS sandwich and, with ROBUST, of its robust
  // sandwich and traces (the ELS gradient's derivative in the sample
  // moments is the elliptical weight times Delta, its weight not moving
  // with them).
  const bool egls = run.SPECIFICATIONS.KKEGL == 1 || run.SPECIFICATIONS.KKEML == 1;
  const bool complete_or_pairwise =
      run.SPECIFICATIONS.MissingMode == kMissingComplete || run.SPECIFICATIONS.MissingMode == kMissingPair;
  const bool other_elliptical =
      run.SPECIFICATIONS.KKELS == 1 && !(b.IANALY == 0 || (b.IANALY == 1 && complete_or_pairwise));
  // With means: of complete data the Hessian of the fit function, under
  // MISSING=ML that of the observed-data likelihood over the parameters;
  // under MISSING=TS, by LS, GLS or ML or a range of them, that of each
  // pass's function of the EM moments (the robust statistics follow the
  // last pass's), with the two-stage covariance from the observed
  // information of the saturated moments; under MISSING=PAIR that of the
  // function fitted to the pairwise covariances and the available-case
  // means, which a complete-data fit takes of its own moments alike.
  const bool two_stage = run.SPECIFICATIONS.MissingMode == kMissingTS && run.SPECIFICATIONS.ITI >= 1 &&
                         run.SPECIFICATIONS.ITI <= run.SPECIFICATIONS.ITF && run.SPECIFICATIONS.ITF <= 3;
  const bool means_data = run.SPECIFICATIONS.MissingMode == kMissingComplete ||
                          run.SPECIFICATIONS.MissingMode == kMissingML || two_stage ||
                          run.SPECIFICATIONS.MissingMode == kMissingPair;
  // A CV or RA analysis is fitted as a covariance structure of its
  // transformed matrix (the coefficients of variation, the raw moments),
  // an RM analysis as a mean structure of the raw moments and the means:
  // the Hessian of that function, by LS the bread of its sandwich. Under
  // MISSING=PAIR that of the matrix of the pairwise
  // covariances and the available-case means alike, by the first three
  // forms.
  const int form = b.IANALY == 10 ? run.CvRmSettings.CvForm : run.CvRmSettings.RmForm;
  const bool cv_pairwise = run.SPECIFICATIONS.MissingMode == kMissingPair && form >= 1 && form <= 3;
  const bool cv = (b.IANALY == 10 || b.IANALY == 11 || b.IANALY == 12) && run.SPECIFICATIONS.ITI >= 1 &&
                  !egls && (run.SPECIFICATIONS.MissingMode == kMissingComplete || cv_pairwise);
  // HKGLS and HKRLS of covariance and mean structures of complete data
  // differentiate the pass's own kurtosis gradient, in several groups
  // each group's at its weight; a mean structure under MISSING=PAIR that
  // of the function fitted to the pairwise covariances and the
  // available-case means.
  const bool kurtosis_built = (b.IANALY == 0 || (b.IANALY == 1 && complete_or_pairwise)) && !egls;
  // EGLS and ERLS of mean structures of complete or pairwise-present data
  // (the pairwise covariances and the available-case means in the central
  // moments' place): EGLS the Hessian of its GLS function of the central
  // moments and the means, ERLS that of the ML function of the augmented
  // moments (the function its reweighted iteration makes stationary),
  // each less the trace term's part in its expected form as for the
  // expected information.
  const bool elliptical_means = egls && complete_or_pairwise;
  return (b.IANALY == 0 || (b.IANALY == 1 && ((!egls && means_data) || elliptical_means)) || cv) &&
         !other_elliptical && b.IADF <= 1 && run.CorrelationStructureCount == 0 &&
         (run.SPECIFICATIONS.KanoCorrection == 0 || kurtosis_built);
}

void OBSRVD(Run& run, const GroupModel& g, const ObservedArguments& x, double* H, int C, float D) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, np = b.NFREE;
  // The Hessian is taken of the function the estimates minimise, with the
  // matrix they were fitted to. Rescaling S to divisor n here would
  // differentiate another function away from its minimum: at a perfect
  // fit the information would shrink by (n - 2)/n instead of equalling the
  // expected one, and its gradient would not vanish at the estimates.
  const std::vector<double> data(x.S, x.S + NV2);
  std::vector<double> sigma(static_cast<std::size_t>(NV2)), W(static_cast<std::size_t>(NV2));
  std::vector<double> products(static_cast<std::size_t>(gradient_products_size(run)));
  std::vector<double> trace(static_cast<std::size_t>(np) + 1);
  std::vector<double> plus(static_cast<std::size_t>(np) + 1), minus(static_cast<std::size_t>(np) + 1);
  std::vector<double> q1(static_cast<std::size_t>(np) + 1), q2(static_cast<std::size_t>(np) + 1);
  std::vector<double> hess(static_cast<std::size_t>(np) * (np + 1) / 2 + 1, 0.0);
  std::vector<int> pivots(static_cast<std::size_t>(NV) + 1);
  std::vector<double> sweep(2 * static_cast<std::size_t>(NV) + 2);
  bool singular = false;
  // LS and GLS of a group in moment form are the functions of the central
  // moments and the means, as the estimation takes them; ML works on the
  // raw moment matrix as it is.
  const bool central = moment_form(run) && x.method != 3;
  std::vector<double> central_r, central_w, central_work;
  if (central) {
    central_r.resize(static_cast<std::size_t>(NV2));
    central_w.resize(static_cast<std::size_t>(NV2));
    central_work.resize(2 * static_cast<std::size_t>(NV2) + NV);
  }
  // HKGLS and HKRLS: the pass's own gradient, its kurtosis terms Chk, u
  // and pairs formed again at every point and, for HKRLS, its weight
  // (K o Sigma)^-1 re-formed. CGSTAR's plain gradient, or W = Sigma^-1,
  // would be the gradient of another function.
  CorrectionTerms hk, hk_half;
  std::vector<double> hk_pairs, hk_mean, hk_delta, hk_d, hk_e, hk_work;
  std::vector<int> hk_iwork;
  if (x.kurtosis != nullptr) {
    hk = *x.kurtosis;
    hk_pairs.assign(2 * static_cast<std::size_t>(std::max(np, 1)), 0.0);
    hk.pairs = hk_pairs.data();
    if (x.kurtosis->mean_weight != nullptr) {
      hk_mean.assign(x.kurtosis->mean_weight, x.kurtosis->mean_weight + NV2);
      hk.mean_weight = hk_mean.data();
    }
    hk_delta.assign(static_cast<std::size_t>(NV2) * std::max(np, 1), 0.0);
    hk_d.assign(static_cast<std::size_t>(NV) * std::max<int>(b.N, 1), 0.0);
    hk_e.assign(static_cast<std::size_t>(NV) * std::max<int>(b.M, 1), 0.0);
    hk_work.assign(3 * static_cast<std::size_t>(NV) * NV + 3 * static_cast<std::size_t>(NV) + 3, 0.0);
    hk_iwork.assign(static_cast<std::size_t>(NV) + 1, 0);
    if (moment_form(run) && central_r.empty()) {
      central_r.resize(static_cast<std::size_t>(NV2));
      central_w.resize(static_cast<std::size_t>(NV2));
      central_work.resize(2 * static_cast<std::size_t>(NV2) + NV);
    }
  }
  auto kurtosis_point = [&](double* grad) {
    std::copy(x.W, x.W + NV2, W.begin());
    double lnsigma = 0.0;
    int code = 0;
    WSIGMA(run, 2, FitMoments{sigma.data(), W.data(), data.data()}, x.method, -1, lnsigma, code,
           KernelWork{hk_iwork.data(), hk_work.data()}, &hk);
    if (code == 1) singular = true;
    const bool c = moment_form(run);
    const KurtosisGradient k{.method = x.method,
                             .S = data.data(),
                             .residual = sigma.data(),
                             .W = W.data(),
                             .ct = &hk,
                             .halved = &hk_half,
                             .KD = x.KD,
                             .delta = hk_delta.data(),
                             .d = hk_d.data(),
                             .e = hk_e.data(),
                             .work = KernelWork{hk_iwork.data(), hk_work.data()},
                             .central_r = c ? central_r.data() : nullptr,
                             .central_w = c ? central_w.data() : nullptr,
                             .central_work = c ? central_work.data() : nullptr};
    kurtosis_gradient(run, g, k, grad, trace.data(), products.data());
  };
  // The gradient of the fit function at the current values into `grad`.
  auto gradient = [&](double* grad) {
    model_sigma(run, g, sigma.data(), run.IterationCount, false);
    if (x.kurtosis != nullptr) {
      kurtosis_point(grad);
      return;
    }
    std::vector<double> residual(sigma);
    for (int k = 0; k < NV2; ++k) residual[static_cast<std::size_t>(k)] -= data[static_cast<std::size_t>(k)];
    if (x.method == 3) {
      if (observed_weight(run, NV, sigma, W, pivots, sweep)) singular = true;
    } else {
      std::copy(x.W, x.W + NV2, W.begin());
    }
    if (central) {
      central_moment_form(run, x.method, residual.data(), data.data(), W.data(), central_r.data(),
                          central_w.data(), central_work.data());
      CGSTAR(run, g, central_r.data(), central_w.data(), grad, trace.data(), products.data(), nullptr, true);
    } else {
      CGSTAR(run, g, residual.data(), W.data(), grad, trace.data(), products.data());
    }
  };
  // The mean coordinates come first in the full coordinate set. At the
  // saturated means every mean residual is 0, so the cross terms of a mean
  // and a parameter vanish exactly and the parameter block depends on the
  // parameter steps alone; the count of pairs still covers all of them.
  const double B = static_cast<double>(NV) + np;
  const double pairs = std::max(1.0, B * (B - 1.0) / 2.0);
  double asymmetry = 0.0;
  // The asymmetry compares the values of the information itself, half the
  // Hessian of F.
  for (int k = 0; k < np; ++k) {
    const double x0 = g.CE[k];
    double h = observed_step(x0);
    for (int stage = 1; stage <= 2; ++stage) {
      g.CE[k] = x0 + h;
      gradient(plus.data());
      g.CE[k] = x0 - h;
      gradient(minus.data());
      std::vector<double>& q = stage == 1 ? q1 : q2;
      for (int j = 0; j < np; ++j)
        q[static_cast<std::size_t>(j)] =
            (plus[static_cast<std::size_t>(j)] - minus[static_cast<std::size_t>(j)]) / (2.0 * h);
      h *= 2.0;
    }
    g.CE[k] = x0;
    observed_hessian_row(hess, k, np, q1, q2, pairs, asymmetry);
  }
  run.ObservedAsymmetry = std::max(run.ObservedAsymmetry, static_cast<float>(asymmetry / pairs));
  // Sigma and the model's work arrays at the values themselves again.
  model_sigma(run, g, sigma.data(), run.IterationCount, false);
  for (int a = 1; a <= np; ++a)
    for (int bb = 1; bb <= a; ++bb)
      H[static_cast<long long>(C) * a + static_cast<long long>(a) * (a - 1) / 2 + bb - 1] =
          static_cast<double>(D) * hess[static_cast<std::size_t>(a - 1) * a / 2 + bb - 1];
  if (singular) observed_singular_warning(run);
}

void observed_hessian_row(std::vector<double>& hess, int k, int count, const std::vector<double>& q1,
                          const std::vector<double>& q2, double pairs, double& asymmetry) {
  for (int j = 0; j < count; ++j) {
    const double d = (4.0 * q1[static_cast<std::size_t>(j)] - q2[static_cast<std::size_t>(j)]) / 3.0;
    const int r = std::max(k, j), s = std::min(k, j);
    double& e = hess[static_cast<std::size_t>(r) * (r + 1) / 2 + s];
    if (j < k) {
      asymmetry = std::min(pairs, asymmetry + 0.25 * (e - d) * (e - d));
      e = 0.5 * (e + d);
    } else {
      e = d;
    }
  }
}

bool observed_weight(Run& run, int NV, const std::vector<double>& sigma, std::vector<double>& W,
                     std::vector<int>& pivots, std::vector<double>& sweep) {
  std::copy(sigma.begin(), sigma.end(), W.begin());
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, NV, W.data(), {pivots.data(), sweep.data(), sweep.data() + NV}, run.TECH.TOL, -1, "W_2NDRIV",
         logdet, det, code);
  return code == 1;
}

void observed_singular_warning(Run& run) {
  if (!SHOWMSG(run, 2, 62)) return;
  report_blank(run);
  report(run, "*** WARNING *** OBSERVED INFORMATION MATRIX AND ASYMPTOTIC");
  report(run, std::string(17, ' ') + "STANDARD ERRORS ARE NOT ACCURATE BECAUSE OF A SINGULAR MATRIX.");
}

}  // namespace zav
