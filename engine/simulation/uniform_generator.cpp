// The engine's uniform generator: a multiple recursive generator of order
// 102 modulo the prime m = 2^31 - 1,
//   x_n = (46329 x_(n-102) + x_(n-1)) mod m,   u_n = x_n / m + c,
// with c = 2.328306437622898e-10 (about 1/(2m)), so that u is never 0 or 1.
// The 102 words are filled from one seed by the Lehmer recurrence
// x_i = 16807 x_(i-1) mod m (Park and Miller, 1988, "Random number
// generators: good ones are hard to find", CACM 31, 1192-1201).
//
// Arithmetic is in doubles with the floating remainder: every product stays
// below 2^53 (46329 m + m is about 9.95e13), so all words are exact whole
// numbers and the deviates are the same on every IEEE machine.
#include <cmath>

#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr double kModulus = 2147483647.0;
constexpr double kFillMultiplier = 16807.0;
constexpr double kMultiplier = 46329.0;
constexpr double kOffset = 2.328306437622898e-10;

// fmod(t, m) for the modulus, exact: below 2^52 the quotient's whole part
// q (under 2^21) times m is exact, and so is t - q m (its bits lie between
// t's last bit and 2^31), corrected by one m where the rounded division
// was one off; a zero keeps the sign of t, as fmod's. Larger or
// non-finite values take fmod itself.
double modulus_remainder(double t) {
  if (!(std::fabs(t) < 0x1p52)) return std::fmod(t, kModulus);
  const double q = static_cast<double>(static_cast<long long>(t / kModulus));
  double r = t - q * kModulus;
  if (t >= 0.0) {
    if (r < 0.0) r += kModulus;
    if (r >= kModulus) r -= kModulus;
  } else {
    if (r > 0.0) r -= kModulus;
    if (r <= -kModulus) r += kModulus;
  }
  return r == 0.0 ? std::copysign(0.0, t) : r;
}

}  // namespace

void FMRGI(Run& run, int mode, double& seed) {
  UniformGeneratorState& s = run.MRGSTA;
  if (mode == 0)
    s.X[0] = seed;
  else
    seed = s.X[0];
  for (int i = 1; i < kUniformOrder; ++i) s.X[i] = modulus_remainder(kFillMultiplier * s.X[i - 1]);
  s.K = 1;
}

double FMRGK(Run& run) {
  UniformGeneratorState& s = run.MRGSTA;
  const int k = s.K - 1;                             // 0-based word to update
  const int j = k == 0 ? kUniformOrder - 1 : k - 1;  // the word drawn last
  s.X[k] = modulus_remainder(kMultiplier * s.X[k] + s.X[j]);
  const double u = s.X[k] / kModulus + kOffset;
  s.K = s.K == kUniformOrder ? 1 : s.K + 1;
  return u;
}

void RANDU(Run& run, int n, double* u) {
  for (int i = 0; i < n; ++i) u[i] = FMRGK(run);
}

UniformGeneratorState save_uniform_state(const Run& run) { return run.MRGSTA; }

void restore_uniform_state(Run& run, const UniformGeneratorState& saved) { run.MRGSTA = saved; }

}  // namespace zav
