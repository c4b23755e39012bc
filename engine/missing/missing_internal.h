// Helpers the missing-data routines share.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/run.h"
#include "numerics/numerics.h"

namespace zav {

// A packed symmetric matrix of order n inverted in place by INVSYM with
// the technical TOL and no iteration number (its warning names `tag`);
// returns INVSYM's code (1 singular).
inline int invert_packed(Run& run, int n, double* A, std::string_view tag) {
  std::vector<int> ipv(static_cast<std::size_t>(std::max(n, 1)), 0);
  std::vector<double> w1(ipv.size()), w2(ipv.size());
  double logdet = 0, det = 0;
  int code = 0;
  INVSYM(run, n, A, ipv.data(), w1.data(), w2.data(), run.TECH.TOL, -1, tag, logdet, det, code);
  return code;
}

}  // namespace zav
