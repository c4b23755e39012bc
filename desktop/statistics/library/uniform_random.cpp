// The library's uniform generator: four multiplicative-congruential streams
// modulo 2^31 - 1, each step s_k = (46339 s_k + s_(k-1)) mod M, the streams
// taken in turn. State in the application's statistics state.
#include <cmath>

#include "statistics/library/statistics_library.h"
#include "statistics/library/statistics_state.h"

namespace {

constexpr double kModulus = 2147483647.0;

}  // namespace

// mode >= 1 seeds, mode < 0 returns the first stream's state, mode 0 draws.
double uniform_random(int mode, double seed) {
  StatisticsState& state = statistics_state();
  auto& s = state.generator;
  if (mode >= 1) {
    s = {seed, 1234567.0, 4321410.0, 5678901.0};
    state.generator_index = 0;
    return s[0] / kModulus;
  }
  if (mode < 0) return s[0];
  const int k = state.generator_index;
  const double previous = s[static_cast<std::size_t>((k + 3) % 4)];
  s[static_cast<std::size_t>(k)] = std::fmod(46339.0 * s[static_cast<std::size_t>(k)] + previous, kModulus);
  state.generator_index = (k + 1) % 4;
  return s[static_cast<std::size_t>(k)] / kModulus;
}

// random_residual_average: the mean of n values drawn with replacement from
// the first `count` of `values`, the generator seeded from *state; the
// read-back seed is stored into *state for the next call.
double random_residual_average(const double* values, int n, double* state, int count) {
  uniform_random(1, *state);
  double sum = 0.0;
  for (int d = 0; d < n; ++d) {
    int i = static_cast<int>(std::floor(uniform_random(0, 0.0) * count));
    if (i >= count) i = count - 1;
    sum += values[i];
  }
  *state = uniform_random(-1, 0.0);
  return n > 0 ? sum / n : 0.0;
}
