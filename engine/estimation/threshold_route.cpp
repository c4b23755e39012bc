// The set-up of the first group's distribution-free pass when the
// grouped continuous model's thresholds are parameters (see
// threshold_route.h).
#include "estimation/threshold_route.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "categorical/categorical.h"
#include "estimation/estimation_kernel.h"

namespace zav {

void threshold_route_setup(Run& run, const ThresholdRouteArrays& a) {
  const int T = run.ThresholdTotal;
  const int NCATV = run.BWVARS.CategoricalList[kMaxListVariables];
  const long nv = a.nv;
  // The means: row nv of S, moments nv(nv - 1)/2 + j of Gamma. The mean
  // rows are the last of the moments' block, so no other moment's row holds
  // a column of theirs.
  const long first_mean = nv * (nv - 1) / 2;
  for (long j = 1; j <= a.nobs; ++j) {
    const long k = first_mean + j;
    a.S[k - 1] = 0.0;
    for (long c = 1; c < k; ++c) a.W[k * (k - 1) / 2 + c - 1] = 0.0;
    a.W[k * (k + 1) / 2 - 1] = 1.0;
  }
  if (T < 1) return;
  MOVTHD(run, a.NCAT, a.table, a.thresholds);
  const long e0 = static_cast<long>(a.nobs) * (a.nobs - 1) / 2;
  std::vector<double> A(static_cast<std::size_t>((e0 + T) * (e0 + T + 1) / 2));
  pairwise_threshold_weights(a.NCONT, NCATV, a.NCAT, a.cov, a.N, A.data());
  MERGWT(a.nobs, a.nv, T, A.data(), a.W);
}

void threshold_route_residuals(int NV2, int T, const double* moments, const double* model_thresholds,
                               const double* sample_thresholds, double* e) {
  std::copy(moments, moments + NV2 - 1, e);
  for (int l = 0; l < T; ++l) e[NV2 - 1 + l] = model_thresholds[l] - sample_thresholds[l];
}

}  // namespace zav
