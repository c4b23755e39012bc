// The case-robust ordinary bootstrap's cases (CRBDAT).
//
// The replications draw their cases from the case copy. Each case written
// is the case moved toward the robust means mu by its case-robust weight
// w_i and the scale k = sqrt((N - 1) / (sum w^2 - 1)) that RBSTCV leaves:
//   y_i = mu + k w_i (x_i - mu).
// Since mu = sum w x / sum w, the written cases have mean mu exactly, and
// their covariance with divisor N - 1 is
//   k^2 sum w^2 (x - mu)(x - mu)' / (N - 1) = sum w^2 (x - mu)(x - mu)' /
//   (sum w^2 - 1),
// the robust covariance matrix: the bootstrap resamples a sample whose
// ordinary moments are the robust ones. The means taken are those the
// case loop left, the robust ones (about the plain sample means the
// written cases would keep neither moment). With every weight 1 and k = 1
// the cases are written unchanged.
#include "robust/case_robust_bootstrap.h"

#include <algorithm>
#include <vector>

namespace zav {

void CRBDAT(Run& run, const CaseLoopData& d) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = b.NVOBS, N = d.Used;
  const double* weights = d.CaseMatrix + static_cast<long>(b.NCASEV - 1) * d.LD;
  std::vector<double> record(static_cast<std::size_t>(std::max(run.SPECIFICATIONS.IVB, 1)), 0.0);
  const int unit = run.IOUNIT.scratch27;
  for (int c = 0; c < N; ++c) {
    const double f = weights[c] * d.WeightScale;
    for (int i = 0; i < p; ++i) {
      const int at = d.SelectionList[i] - 1;
      if (at < 0 || at >= static_cast<int>(record.size())) continue;
      const double x = d.CaseMatrix[static_cast<long>(i) * d.LD + c];
      record[static_cast<std::size_t>(at)] = (x - d.Means[i]) * f + d.Means[i];
    }
    run.units.write_unformatted(unit, record.data(), sizeof(double) * record.size());
  }
  run.SPECIFICATIONS.KNNN = N;
}

}  // namespace zav
