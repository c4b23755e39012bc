// The sweep of a moment matrix to the variables observed in a missing-data
// pattern, carried from pattern to pattern: the expectation step (CEXPECT)
// and the information over patterns (FISHER) both take it.
//
// After a forward sweep on the observed set O (PVTSYM's convention) the
// matrix holds -Sigma_OO^-1 in the observed block, the regression
// coefficients Sigma_MO Sigma_OO^-1 of the missing on the observed
// variables in the mixed block and the conditional covariance
// Sigma_MM - Sigma_MO Sigma_OO^-1 Sigma_OM in the missing block
// (Beaton 1964; Little and Rubin 2002, section 7.4). Consecutive patterns
// differ in few variables, so only the changed variables are swept in or
// out; a failed incremental sweep starts afresh from the moments.
#include <algorithm>

#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav {

PatternSweep::PatternSweep(int order)
    : n(order),
      A(static_cast<std::size_t>(order) * (order + 1) / 2 + 1, 0.0),
      swept(static_cast<std::size_t>(order) + 1, 0),
      request(static_cast<std::size_t>(order) + 1, 0),
      reference(static_cast<std::size_t>(order) + 1, 0.0),
      work(static_cast<std::size_t>(order) + 1, 0.0) {}

bool PatternSweep::to(const double* moments, const int* present) {
  const std::size_t packed = static_cast<std::size_t>(n) * (n + 1) / 2;
  for (;;) {
    const bool was_fresh = fresh;
    if (fresh) {
      std::fill(swept.begin(), swept.end(), 0);
      std::copy(moments, moments + packed, A.begin());
      tol = 0.0f;
    }
    bool any = false;
    for (int v = 0; v < n; ++v) {
      const int want = present[v] != 0 ? 1 : 0;
      request[v] = want - swept[v];
      swept[v] = want;
      any = any || request[v] != 0;
    }
    int nleft = -1;
    double logdet = 0.0;
    bool neg = false, posdef = true;
    if (any)
      PVTSYM(n, A.data(), request.data(), work.data(), reference.data(), tol, nleft, logdet, neg, posdef);
    fresh = false;
    tol = -1.0e-4f;
    if (nleft <= 0) return true;
    if (was_fresh) {
      // The variables that could not be swept in stay out.
      for (int v = 0; v < n; ++v)
        if (request[v] > 0) swept[v] = 0;
      return false;
    }
    fresh = true;
  }
}

}  // namespace zav
