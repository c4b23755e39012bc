// The MCMC steps of POPULATION=MC: a random-walk Metropolis chain over the
// free parameters (Metropolis et al. 1953; Hastings 1970) whose log target
// is the sum over groups of the Wishart log density of n S_g given Sigma_g
// with n = N_g - 1 degrees of freedom, up to the terms free of Sigma:
//   L_g = -(n/2)(tr(S Sigma^-1) + ln|Sigma|) + ((n - p - 1)/2) ln|S|
//         - n p ln sqrt 2 - (p(p - 1)/2) ln sqrt pi
//         - sum_{j=1..p} lnGamma((n - j + 1)/2),
// which peaks at Sigma = S (the trace and the log determinant both carry
// n/2).
//
// Under ML the estimation's Sigma^-1 and log|Sigma| may be handed in; the
// estimation phases hand none, since at a proposal whose Sigma is singular
// they are left from an earlier point: Sigma is then inverted here, which
// finds the singular matrix.
//
// A step is decided only when every group formed its term; a step that
// could not be evaluated is rejected, and the first evaluated step after
// the burn-in is accepted and sets the reference. A chain that rejects
// 1000 steps in a row is stopped.
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr int kRejectionLimit = 1000;
constexpr double kLogSqrt2 = 0.34657359027997264;   // ln 1.414213562373095
constexpr double kLogSqrtPi = 0.57236494292470008;  // ln 1.772453850905516

void decide(Run& run, bool accept) {
  run.McmcAccepted = accept;
  if (accept) {
    run.McmcReference = run.McmcRunning;
    run.McmcReferenceSet = true;
    run.McmcRejectedInRow = 0;
    return;
  }
  if (++run.McmcRejectedInRow >= kRejectionLimit && !run.McmcStopped) {
    run.McmcStopped = true;
    report_blank(run);
    report(run, " *** WARNING *** THE MCMC CHAIN WAS STOPPED AFTER 1000 REJECTED STEPS IN A ROW.");
  }
}

}  // namespace

void MCSTEP(Run& run, const double* cur, double* next, int n) {
  RANDU(run, n, next);
  for (int i = 0; i < n; ++i) next[i] = cur[i] + (2.0 * next[i] - 1.0) * run.SIMINF.TUNE;
}

void MCCHEK(Run& run, int p, const double* D, const double* S, int g, int method, int R,
            const double* sigma_inv, int ncases, int ngroups) {
  const SimulationSettings& sim = run.SIMINF;
  const bool burn = R <= sim.BURN;
  if (g == 1) {
    run.McmcRunning = 0.0;
    run.McmcFormed = 0;
  }
  const double n = ncases - 1.0;
  double t = 0.0, a = 0.0;
  bool formed = true;
  if (method == 3 && sigma_inv != nullptr) {
    t = TRACE(S, sigma_inv, p);
    a = run.LogDetSigma[g - 1];
  } else {
    const std::size_t nn = static_cast<std::size_t>(p) * (p + 1) / 2;
    std::vector<double> sigma(nn), w(static_cast<std::size_t>(p)), d(static_cast<std::size_t>(p));
    std::vector<int> ipv(static_cast<std::size_t>(p));
    for (std::size_t k = 0; k < nn; ++k) sigma[k] = D[k] + S[k];
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, p, sigma.data(), {ipv.data(), w.data(), d.data()}, 0.0f, -1, "MCMC_MAT", logdet, det, code);
    formed = code == 0;
    if (formed) {
      t = TRACE(S, sigma.data(), p);
      a = logdet;
    }
  }
  if (formed) {
    double L = -(n / 2.0) * (t + a) + 0.5 * (n - p - 1.0) * run.LogDetS[g - 1] - n * p * kLogSqrt2 -
               (p * (p + 1.0) / 2.0 - p) * kLogSqrtPi;
    for (int j = 1; j <= p; ++j) L -= DLGAMA(0.5 * (n - j + 1.0));
    run.McmcRunning += L;
    ++run.McmcFormed;
  }
  if (g < ngroups) return;
  if (burn) {
    run.McmcAccepted = true;
    return;
  }
  if (run.McmcFormed < ngroups) {
    decide(run, false);
    return;
  }
  if (!run.McmcReferenceSet) {
    decide(run, true);
    return;
  }
  const double delta = run.McmcRunning - (run.McmcReference + std::log(sim.RATIO));
  if (delta >= 0.0) {
    decide(run, true);
    return;
  }
  double u = 0.0;
  RANDU(run, 1, &u);
  decide(run, u < std::exp(delta));
}

}  // namespace zav
