// Helpers shared by the CV and RM routines of the model structure.
#pragma once

#include <utility>

#include "common/run.h"

namespace zav::cvrm {

// Position (1-based) of element (i, j) of a packed symmetric matrix.
inline long packed(long i, long j) {
  if (i < j) std::swap(i, j);
  return i * (i - 1) / 2 + j;
}

// Free parameters of the groups before `group`.
int free_offset(const Run& run, int group);

}  // namespace zav::cvrm
