// Standard errors from a covariance matrix of the estimates (CSE) and the
// sandwich standard errors of least-squares estimates (HLS).
//
// For LS, theta - theta0 ~ H^-1 g with H = 1/2 tr(dSigma_a dSigma_b) and
// g = 1/2 tr(dSigma (S - Sigma)); under normality cov(vec S) =
// (2/n)(Sigma x Sigma), so cov(g) = M/n with M(a, b) =
// 1/2 tr(Sigma dSigma_a Sigma dSigma_b), and cov(theta) = B M B / n with
// B = H^-1 (Browne 1984, eq. 2.12 with W = I).
#include <cmath>
#include <string>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"
#include "report/condition_codes.h"

namespace zav {

std::vector<int> covariance_standard_errors(double divisor, double* se, int n, double* cov, int offset) {
  std::vector<int> zeroed;
  for (int i = 1; i <= n; ++i) {
    const long r = i + offset;
    const long d = r * (r + 1) / 2 - 1;
    const double v = cov[d];
    se[i - 1] = 0.0;
    if (v > 0.0) {
      if (v > 1.0e-19) se[i - 1] = std::sqrt(v / divisor);
      continue;
    }
    // A non-positive variance, and one that is not a number, is no valid
    // estimate: the standard error is 0 and the listing says so.
    cov[d] = 0.0;
    zeroed.push_back(i);
  }
  return zeroed;
}

void CSE(Run& run, int unit, double divisor, double* se, int n, double* cov, const char* names, int offset) {
  zero_variance_lines(run, unit, names, covariance_standard_errors(divisor, se, n, cov, offset));
}

void HLS(Run& run, const double* info, double* cov, double* hinv, double* work, const int* kd, double* se,
         int n, int count, const char* names) {
  const int unit = run.IOUNIT.job_scratch;
  run.units.rewind(unit);
  const std::size_t bytes = static_cast<std::size_t>(count > 0 ? count : 0) * sizeof(double);
  if (run.units.read_unformatted(unit, hinv, bytes) < 0)
    for (int i = 0; i < count; ++i) hinv[i] = 0.0;
  MLPMTX(info, cov, hinv, kd, n, work);
  const double d = static_cast<double>(run.GroupDivisor);
  CSE(run, run.IOUNIT.report, d, se, n, cov, names, 0);
}

}  // namespace zav
