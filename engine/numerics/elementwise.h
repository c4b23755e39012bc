// y += c x, element by element, four elements at a time. Each lane does the
// scalar multiply and add of its element, in the same order, so the result
// is the same to the bit as the plain loop (and as reference DAXPY with a
// nonzero c), without DAXPY's call and its test of c.
#pragma once

#include <cstring>

namespace zav {

inline void add_multiple(double* __restrict y, const double* __restrict x, double c, int n) {
  typedef double Lanes __attribute__((vector_size(32)));
  const Lanes cv = {c, c, c, c};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes a, b;
    std::memcpy(&a, y + i, sizeof a);
    std::memcpy(&b, x + i, sizeof b);
    a += b * cv;
    std::memcpy(y + i, &a, sizeof a);
  }
  for (; i < n; ++i) y[i] += x[i] * c;
}

}  // namespace zav
