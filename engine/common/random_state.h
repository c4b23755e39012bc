// MRGSTA, the state of the engine's uniform generator (a multiple recursive
// generator of order 102 modulo 2^31 - 1), and the seed of the private
// Lehmer stream of the short-scale alpha search. Both live for the whole
// run: the driver seeds MRGSTA once before the first job, and nothing resets
// either between jobs.
#pragma once

#include <array>
#include <cstdint>

namespace zav {

inline constexpr int kUniformOrder = 102;

struct UniformGeneratorState {
  // The ring of recurrence values, whole numbers held as reals; X[0] is the
  // seed as passed until the first deviate is drawn.
  std::array<double, kUniformOrder> X{};
  // Ring position (1 ... 102) of the word the next deviate updates.
  std::int32_t K = 1;
};

struct RandomRecords {
  UniformGeneratorState MRGSTA;
  // ALFRND's seed: never reseeded within a run.
  double AlfrndSeed = 123456789.0;
};

}  // namespace zav
