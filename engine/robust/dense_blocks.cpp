// The inversion of the dense work blocks. See dense_blocks.h.
#include "robust/dense_blocks.h"

#include "numerics/numerics.h"

namespace zav::dense {

int invert_packed(Run& run, const double* X, int k, const char* tag, std::vector<double>& inv) {
  inv.assign(X, X + packed_size(k));
  std::vector<int> ipv(static_cast<std::size_t>(k));
  std::vector<double> w1(static_cast<std::size_t>(k)), w2(static_cast<std::size_t>(k));
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, k, inv.data(), {ipv.data(), w1.data(), w2.data()}, 1.0e-6f, -1, tag, logdet, det, code);
  return code;
}

}  // namespace zav::dense
