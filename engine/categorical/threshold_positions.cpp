// INDGCM: the position of a threshold in the parameter vector of the
// categorical model. The vector holds the weights and correlations first
// (`base` entries), then the thresholds variable by variable, c - 1 of them
// for a variable with c categories; the open ends below the first and
// above the last category are no parameters.
#include "categorical/categorical.h"

namespace zav {

// Threshold k of the variable at place x: base + sum over places 1..x-1 of
// (categories - 1) + k; 0 when k < 1 or k >= categories[x - 1].
int INDGCM(Run& /*run*/, int base, const std::int32_t* categories, int x, int k) {
  if (x < 1 || k < 1 || k >= categories[x - 1]) return 0;
  int position = base;
  for (int i = 0; i < x - 1; ++i) position += categories[i] - 1;
  return position + k;
}

}  // namespace zav
