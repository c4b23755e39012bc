// The observed information of incomplete data (OBSRVD under MISSING=ML):
// the Hessian of the observed-data fit function -2 ln L / N by central
// differences of its gradient over the means and the free parameters.
//
// By Louis' (1982) form of Fisher's identity the gradient of the
// observed-data log-likelihood at (mu, theta) is the complete-data
// gradient at the expected sufficient statistics of the same point: the
// expectation step at Sigma(theta) and mu gives the expected means x_E and
// covariances S_E (divisor N), and with C = S_E + (x_E - mu)(x_E - mu)'
// the gradient of F = ln|Sigma| + tr(Sigma^-1 C) is 2 Sigma^-1 (mu - x_E)
// for the means and tr[W (Sigma - C) W dSigma_k] (CGSTAR) for a parameter.
// With incomplete data the mean-parameter block of the Hessian is not 0,
// so the parameters' information is that block's Schur complement,
// H_tt - H_tm H_mm^-1 H_mt: the inverse of the whole Hessian restricted to
// the parameters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "estimation/observed_steps.h"
#include "estimation/pass_context.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// A mean structure (moment form): the means are the model's, so the
// Hessian is over the free parameters alone. The gradient of the moment
// form's F = ln|Sigma| + tr(Sigma^-1 C) at the augmented model moments
// Sigma (the constant last) is CGSTAR's tr[W (Sigma - C) W dSigma_k], C
// the expected raw moments that the expectation step at Sigma gives.
void moment_observed(Run& run, const GroupModel& g, IncompleteMl& ml, double* H, int C, float D) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, np = b.NFREE;
  std::vector<double> sigma(NV2), W(NV2), expected(NV2), means(NV), residual(NV2);
  std::vector<double> products(static_cast<std::size_t>(gradient_products_size(run)));
  std::vector<double> trace(static_cast<std::size_t>(np) + 1);
  std::vector<double> plus(np), minus(np), q1(np), q2(np);
  std::vector<double> hess(static_cast<std::size_t>(np) * (np + 1) / 2, 0.0);
  std::vector<int> pivots(static_cast<std::size_t>(NV) + 1);
  std::vector<double> sweep(2 * static_cast<std::size_t>(NV) + 2);
  bool singular = false;
  auto gradient = [&](double* grad) {
    model_sigma(run, g, sigma.data(), run.IterationCount, false);
    sigma[NV2 - 1] = 1.0;
    if (expectation_step(run, ml, sigma.data(), means.data(), expected.data()) != 0) singular = true;
    for (int e = 0; e < NV2; ++e) residual[e] = sigma[e] - expected[e];
    residual[NV2 - 1] = 0.0;
    if (observed_weight(run, NV, sigma, W, pivots, sweep)) singular = true;
    CGSTAR(run, g, residual.data(), W.data(), grad, trace.data(), products.data());
  };
  const double pairs = std::max(1.0, np * (np - 1.0) / 2.0);
  double asymmetry = 0.0;
  for (int k = 0; k < np; ++k) {
    double& x = g.CE[k];
    const double x0 = x;
    double h = observed_step(x0);
    for (int stage = 1; stage <= 2; ++stage) {
      x = x0 + h;
      gradient(plus.data());
      x = x0 - h;
      gradient(minus.data());
      std::vector<double>& q = stage == 1 ? q1 : q2;
      for (int j = 0; j < np; ++j) q[j] = (plus[j] - minus[j]) / (2.0 * h);
      h *= 2.0;
    }
    x = x0;
    observed_hessian_row(hess, k, np, q1, q2, pairs, asymmetry);
  }
  run.ObservedAsymmetry = std::max(run.ObservedAsymmetry, static_cast<float>(asymmetry / pairs));
  for (int a = 1; a <= np; ++a)
    for (int c = 1; c <= a; ++c)
      H[static_cast<long long>(C) * a + static_cast<long long>(a) * (a - 1) / 2 + c - 1] =
          static_cast<double>(D) * hess[packed_place(a, c)];
  // The model's work arrays and the cases' expectations at the estimates.
  model_sigma(run, g, sigma.data(), run.IterationCount, false);
  sigma[NV2 - 1] = 1.0;
  expectation_step(run, ml, sigma.data(), means.data(), expected.data());
  if (singular) observed_singular_warning(run);
}

}  // namespace

void OBSRVD(Run& run, const GroupModel& g, IncompleteMl& ml, double* H, int C, float D) {
  if (ml.moment) {
    moment_observed(run, g, ml, H, C, D);
    return;
  }
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, np = b.NFREE, B = NV + np;
  std::vector<double> mu(ml.means.begin(), ml.means.begin() + NV);
  std::vector<double> sigma(NV2), W(NV2), expected(NV2), xe(NV), residual(NV2);
  std::vector<double> products(static_cast<std::size_t>(gradient_products_size(run)));
  std::vector<double> trace(static_cast<std::size_t>(np) + 1);
  std::vector<double> plus(B), minus(B), q1(B), q2(B);
  std::vector<double> hess(static_cast<std::size_t>(B) * (B + 1) / 2, 0.0);
  std::vector<int> pivots(static_cast<std::size_t>(NV) + 1);
  std::vector<double> sweep(2 * static_cast<std::size_t>(NV) + 2);
  bool singular = false;
  model_sigma(run, g, sigma.data(), run.IterationCount, false);
  // The gradient at the current means `mu` and sigma into `grad` (means
  // first).
  auto gradient = [&](double* grad) {
    std::copy(mu.begin(), mu.end(), xe.begin());
    if (expectation_step(run, ml, sigma.data(), xe.data(), expected.data()) != 0) singular = true;
    for (int i = 1; i <= NV; ++i)
      for (int j = 1; j <= i; ++j) {
        const std::size_t e = packed_place(i, j);
        residual[e] = sigma[e] - expected[e] - (xe[i - 1] - mu[i - 1]) * (xe[j - 1] - mu[j - 1]);
      }
    if (observed_weight(run, NV, sigma, W, pivots, sweep)) singular = true;
    for (int i = 1; i <= NV; ++i) {
      double s = 0.0;
      for (int j = 1; j <= NV; ++j) s += W[packed_place(i, j)] * (mu[j - 1] - xe[j - 1]);
      grad[i - 1] = 2.0 * s;
    }
    CGSTAR(run, g, residual.data(), W.data(), grad + NV, trace.data(), products.data());
  };
  const double pairs = std::max(1.0, B * (B - 1.0) / 2.0);
  double asymmetry = 0.0;
  for (int k = 0; k < B; ++k) {
    double& x = k < NV ? mu[k] : g.CE[k - NV];
    const double x0 = x;
    double h = observed_step(x0);
    for (int stage = 1; stage <= 2; ++stage) {
      x = x0 + h;
      if (k >= NV) model_sigma(run, g, sigma.data(), run.IterationCount, false);
      gradient(plus.data());
      x = x0 - h;
      if (k >= NV) model_sigma(run, g, sigma.data(), run.IterationCount, false);
      gradient(minus.data());
      std::vector<double>& q = stage == 1 ? q1 : q2;
      for (int j = 0; j < B; ++j) q[j] = (plus[j] - minus[j]) / (2.0 * h);
      h *= 2.0;
    }
    x = x0;
    if (k >= NV) model_sigma(run, g, sigma.data(), run.IterationCount, false);
    observed_hessian_row(hess, k, B, q1, q2, pairs, asymmetry);
  }
  run.ObservedAsymmetry = std::max(run.ObservedAsymmetry, static_cast<float>(asymmetry / pairs));
  // The parameters' block less what the means account for: sweeping the
  // mean coordinates leaves H_tt - H_tm H_mm^-1 H_mt in the parameter
  // block.
  std::vector<int> ipv(B, 0);
  std::vector<double> w1(B), w2(B);
  for (int k = 0; k < NV; ++k) ipv[k] = 1;
  int left = 0;
  double logdet = 0.0;
  bool neg = false, posdef = true;
  PVTSYM(B, hess.data(), ipv.data(), w1.data(), w2.data(), run.TECH.TOL, left, logdet, neg, posdef);
  if (left > 0) singular = true;
  for (int a = 1; a <= np; ++a)
    for (int c = 1; c <= a; ++c)
      H[static_cast<long long>(C) * a + static_cast<long long>(a) * (a - 1) / 2 + c - 1] =
          static_cast<double>(D) * hess[packed_place(NV + a, NV + c)];
  // The model's work arrays and the cases' expectations at the estimates.
  std::copy(mu.begin(), mu.end(), xe.begin());
  expectation_step(run, ml, sigma.data(), xe.data(), expected.data());
  if (singular) observed_singular_warning(run);
}

}  // namespace zav
