// LMPRED: the RMSEA and CFI a model would have after freeing parameters
// whose joint Lagrange multiplier statistic is chi on k degrees of freedom:
// T' = T - chi and d' = d - k replace the model's chi-square and degrees of
// freedom in the usual definitions (Steiger and Lind 1980; Bentler 1990),
//     RMSEA = sqrt(G (T'/d' - 1) / n),
//     CFI   = 1 - (min(max(T', 0), T0) - d') / B,   B = T0 - d0,
// with n = CHIMUL. A value that cannot be formed is the mark 99.999 (RMSEA:
// d' <= 0 or T' < d') or 9.999 (CFI: B <= 0), both when the model's
// chi-square was not formed (its mark -9); the CFI is held in [0, 1].
#include <algorithm>
#include <cmath>

#include "tests/tests_internal.h"

namespace zav {

void LMPRED(Run& run, double chi, int k, double& cfi, double& rmsea) {
  const LmFitValues& f = run.LMFIT;
  const double T1 = f.T - chi;
  const double d1 = static_cast<double>(f.d - k);
  const double n = static_cast<double>(run.STPTST.CHIMUL);
  rmsea = 99.999;
  cfi = 9.999;
  if (f.T == kStatisticMark) return;
  if (T1 >= d1 && d1 > 0.0 && n > 0.0) rmsea = std::sqrt(f.G * (T1 / d1 - 1.0) / n);
  if (f.B > 0.0) cfi = std::clamp(1.0 - (std::min(std::max(T1, 0.0), f.T0) - d1) / f.B, 0.0, 1.0);
}

}  // namespace zav
