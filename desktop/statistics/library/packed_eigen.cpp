// Eigenvalues and eigenvectors of the factor analysis's packed correlation
// matrix through the EISPACK path (TRED3, IMTQLV, TINVIT, TRBAK3) with
// double precision's own epsilon in the convergence and pivot tests.
#include <algorithm>

#include "eispack_packed.h"
#include "statistics/library/factor_numerics.h"

namespace {

// 2^-52; the grouping fraction 0.001 is a single-precision constant widened.
const eispack_packed::Tolerances kTolerances{2.220446049250313e-16, static_cast<double>(0.001f), 0.0,
                                             2.220446049250313e-16};

}  // namespace

int packed_eigenvalues(int n, const double* A, PackedEigen& eigen) {
  const std::size_t N = static_cast<std::size_t>(n);
  eigen.n = n;
  eigen.d.assign(N, 0.0);
  eigen.e.assign(N, 0.0);
  eigen.e2.assign(N, 0.0);
  eigen.w.assign(N, 0.0);
  eigen.scratch.assign(N, 0.0);
  eigen.ind.assign(N, 0);
  eigen.aw.assign(N * (N + 1) / 2, 0.0);
  if (n == 0) return 0;
  eispack_packed::reduce(n, A, eigen.d.data(), eigen.e.data(), eigen.e2.data(), eigen.aw.data(), kTolerances);
  const int status =
      eispack_packed::eigenvalues(n, eigen.d.data(), eigen.e.data(), eigen.e2.data(), eigen.w.data(),
                                  eigen.ind.data(), eigen.scratch.data(), kTolerances);
  if (status != 0) return status;
  // Largest first; e2[0] = 2 tells the inverse iteration the order.
  std::reverse(eigen.w.begin(), eigen.w.end());
  std::reverse(eigen.ind.begin(), eigen.ind.end());
  eigen.e2[0] = 2.0;
  return 0;
}

int packed_eigenvectors(const PackedEigen& eigen, int m, double* z) {
  const int n = eigen.n;
  if (m <= 0 || n == 0) return 0;
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> rv1(N), rv2(N), rv3(N), rv4(N), rv6(N);
  const int status = eispack_packed::tridiagonal_vectors(
      n, n, eigen.d.data(), eigen.e.data(), eigen.e2.data(), m, eigen.w.data(), eigen.ind.data(), z,
      rv1.data(), rv2.data(), rv3.data(), rv4.data(), rv6.data(), kTolerances);
  if (status != 0) return status;
  eispack_packed::back_transform(n, n, eigen.aw.data(), m, z, kTolerances);
  return 0;
}
