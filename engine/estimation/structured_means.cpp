// The potential structured means test (BENSTT): the factor means the
// sample means imply and the quadratic form Q of the residual means.
#include <cstdint>
#include <vector>

#include "estimation/estimation.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

// The factor means kappa = B xbar with the GLS factor score coefficients
// B of `joint`; false when they cannot be computed.
bool factor_means(Run& run, const std::vector<double>& joint, int p, int r, const double* means,
                  std::vector<double>& kappa) {
  std::vector<double> B(static_cast<std::size_t>(r) * p, 0.0);
  if (FACOEF(run, joint.data(), p, r, -1, nullptr, nullptr, B.data()) == FactorScoreOutcome::Failed)
    return false;
  kappa.assign(static_cast<std::size_t>(r), 0.0);
  for (int k = 0; k < r; ++k)
    for (int i = 0; i < p; ++i) kappa[k] += B[static_cast<std::size_t>(i) * r + k] * means[i];
  return true;
}

}  // namespace

StructuredMeansResult BENSTT(Run& run, const StructuredMeansInput& in) {
  StructuredMeansResult out;
  const int p = in.p, r = in.r, n = p + r;
  std::vector<double> joint(in.joint, in.joint + static_cast<std::size_t>(n) * (n + 1) / 2), kappa;
  if (!factor_means(run, joint, p, r, in.means, kappa)) return out;
  // The estimation error of the free loadings widens the covariances of
  // the measured variables: kappa_D kappa_H cov(a, b) for the free
  // coefficient a of factor D in V_i's equation and b of H in V_j's.
  if (in.loading_parameters != nullptr && in.parameter_covariance != nullptr) {
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= i; ++j)
        for (int d = 0; d < r; ++d) {
          const int a = in.loading_parameters[static_cast<std::size_t>(i - 1) * r + d];
          if (a < 0) continue;
          for (int h = 0; h < r; ++h) {
            const int b = in.loading_parameters[static_cast<std::size_t>(j - 1) * r + h];
            if (b < 0) continue;
            joint[packed(i, j)] += kappa[d] * kappa[h] * in.parameter_covariance[packed(a + 1, b + 1)];
          }
        }
    if (!factor_means(run, joint, p, r, in.means, kappa)) return out;
  }
  out.success = true;
  out.factor_means = kappa;
  std::vector<int> ipv(n);
  std::vector<double> w(n), dd(n);
  double logdet = 0.0, det = 0.0;
  // Lambda' = Sigma_FF^-1 Sigma_FV (r x p, column by column).
  std::vector<double> ff(static_cast<std::size_t>(r) * (r + 1) / 2), fv(static_cast<std::size_t>(r) * p);
  for (int k = 1; k <= r; ++k) {
    for (int l = 1; l <= k; ++l) ff[packed(k, l)] = joint[packed(p + k, p + l)];
    for (int i = 1; i <= p; ++i) fv[static_cast<std::size_t>(i - 1) * r + k - 1] = joint[packed(p + k, i)];
  }
  INVSYM(run, r, ff.data(), {ipv.data(), w.data(), dd.data()}, run.TECH.TOL, -1, "SIGMA_FF", logdet, det,
         out.inversion_status);
  if (out.inversion_status == 1) return out;
  std::vector<double> lt(static_cast<std::size_t>(r) * p);
  MLPSFL(r, p, ff.data(), fv.data(), lt.data());
  std::vector<double> resid(static_cast<std::size_t>(p));
  for (int i = 0; i < p; ++i) {
    double s = in.means[i];
    for (int k = 0; k < r; ++k) s -= lt[static_cast<std::size_t>(i) * r + k] * kappa[k];
    resid[i] = s;
  }
  std::vector<double> vv(static_cast<std::size_t>(p) * (p + 1) / 2);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) vv[packed(i, j)] = joint[packed(i, j)];
  INVSYM(run, p, vv.data(), {ipv.data(), w.data(), dd.data()}, run.TECH.TOL, -1, "SIGMA_VV", logdet, det,
         out.inversion_status);
  if (out.inversion_status == 1) return out;
  out.Q = QFORM(resid.data(), vv.data(), p);
  out.computed = true;
  return out;
}

}  // namespace zav
