// The run words of the estimation passes that outlive one routine: the
// iteration counter and result, the divisor of the standard errors, the
// per-group log-determinants and function values, the elliptical kurtosis
// of each group and the sign in which the estimate vector holds its Beta
// values. Set by the driver (GroupDivisor, EllipticalKappa) and by the
// estimation phases; read by the report, the fit statistics and the tests.
#pragma once

#include <array>
#include <cstdint>

#include "common/bwvars.h"

namespace zav {

struct EstimationWords {
  // Iterations of the current estimation (0 before the first one).
  std::int32_t IterationCount = 0;
  // Result of the last iteration: 0 go on (and, once stored by a phase,
  // converged), -1 converged, 1 iteration limit reached, 2 no valid step.
  std::int32_t MinvalStatus = 0;
  // Divisor of the information matrix for the standard errors: the sample
  // size less the number of groups (n - 1 for one group). A 4-byte real.
  float GroupDivisor = 1.0f;
  // True while the Beta blocks (free and fixed) of the estimate vector are
  // in the printed model's sign; false in the working I - B sign. The
  // report sets it when it negates them; the estimate copies negate back
  // only when it is set, and clear it.
  bool BetaPrintedSign = false;
  // Per group: ln|S| of the sample matrix and ln|Sigma| of the last
  // ML-type weight refresh.
  std::array<double, kMaxGroups> LogDetS{};
  std::array<double, kMaxGroups> LogDetSigma{};
  // Per group: the weighted function value of the last evaluation.
  std::array<double, kMaxGroups> GroupFunctionValue{};
  // Per group: the elliptical kurtosis kappa chosen before estimation.
  std::array<double, kMaxGroups> EllipticalKappa{};
  // The largest mean squared asymmetry of a numerical Hessian of the
  // observed information, capped at 1; -9 until the first one. A 4-byte
  // real, set to -9 by the phases before estimation.
  float ObservedAsymmetry = -9.0f;
};

}  // namespace zav
