// LMTLS1: the LM test's piece of an LS estimation. Under LS the estimates
// solve g(theta) = 1/2 tr(dSigma (S - Sigma)) = C' lambda with the
// information H = 1/2 tr(dSigma_a dSigma_b); the multipliers are
// lambda = P g with P = (C H^-1 C')^-1 C H^-1, the constraint rows of the
// swept bordered matrix. Under normality cov(sqrt(n) g) = M with
// M(a, b) = 1/2 tr(Sigma dSigma_a Sigma dSigma_b) at the estimates, so
// cov(sqrt(n) lambda) = P M P' (Browne 1984, eq. 2.12 with W = I; Satorra
// 1989 for the multipliers). M is the middle matrix of the LS standard
// errors, which the estimation computes at the LS estimates; the Kronecker
// form 2w T'(2 D'(A x A) D) T of the same matrix, with A = Sigma and the
// one-group weight w = 1/2, is equal to it.
#include "tests/tests.h"

namespace zav {

void LMTLS1(Run& run, int unit, int q, const double* M) {
  for (int i = 1; i <= q; ++i)
    run.units.write_unformatted(unit, M + static_cast<long>(i) * (i - 1) / 2,
                                static_cast<std::size_t>(i) * sizeof(double));
}

}  // namespace zav
