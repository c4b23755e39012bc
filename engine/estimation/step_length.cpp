// The line search along the scoring step: NEWALF proposes the step lengths
// and ends the search, QUADFIT interpolates a parabola through the value at
// the current estimates (step length 0) and two trials.
//
// Slots (index 0, 1, 2 for slots 1, 2, 3): the current estimate, the trial
// tried last and the better earlier trial; step lengths and values are
// 4-byte reals, as the caller keeps them.
#include <algorithm>
#include <cmath>

#include "estimation/estimation_kernel.h"

namespace zav {

float QUADFIT(const float* a, const float* f, const bool* ok) {
  const float r = 0.5f * a[1];
  if (!ok[0] || !ok[1] || !ok[2]) return r;
  const double u = a[1], v = a[2];
  const double d1 = static_cast<double>(f[1]) - f[0], d2 = static_cast<double>(f[2]) - f[0];
  const double c = (u * d2 - v * d1) / (u * v * (v - u));
  if (!(c > 0.0)) return r;
  const double t = 0.5 * (u - d1 / (c * u));
  if (t > 0.0) return static_cast<float>(t);
  return r;
}

void NEWALF(float amin, int& count, float* a, float* f, bool* ok, float& alpha) {
  count += 1;
  if (count == 1) {
    f[1] = 0.0f;
    a[1] = 1.0f;
    ok[1] = false;
    ok[2] = false;
    alpha = a[1];
    return;
  }
  if (a[1] <= amin || count > 11 || (count > 7 && (ok[1] || ok[2]))) {
    if (!ok[1] && !ok[2]) {
      count = -1;
    } else if (ok[1] && (!ok[2] || f[1] <= f[2] + 0.001f)) {
      count = -2;
    } else {
      count = -3;
      alpha = a[2];
    }
    return;
  }
  alpha = QUADFIT(a, f, ok);
  if (!ok[2] || (ok[1] && f[1] <= f[2])) {
    a[2] = a[1];
    ok[2] = ok[1];
    f[2] = f[1];
  }
  a[1] = std::max(amin, alpha);
  ok[1] = false;
  alpha = a[1];
}

}  // namespace zav
