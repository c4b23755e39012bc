// The steps the observed-information routines share (observed_information.cpp).
#pragma once

#include <vector>

#include "common/run.h"

namespace zav {

// Row k of the packed Hessian `hess` over coordinates 0 .. count-1 from
// the central differences of the gradient with steps h (q1) and 2h (q2),
// extrapolated to (4 q1 - q2) / 3. An element found before, when
// coordinate j < k was stepped, becomes the mean of its two values, and a
// quarter of their squared difference is added to `asymmetry` (which
// stays at most `pairs`).
void observed_hessian_row(std::vector<double>& hess, int k, int count, const std::vector<double>& q1,
                          const std::vector<double>& q2, double pairs, double& asymmetry);

// W = Sigma^-1 (packed order NV) at a stepped point, by INVSYM with
// the tag "W_2NDRIV"; true when Sigma is singular there. `pivots` holds
// NV + 1 integers, `sweep` 2 NV + 2 reals.
bool observed_weight(Run& run, int NV, const std::vector<double>& sigma, std::vector<double>& W,
                     std::vector<int>& pivots, std::vector<double>& sweep);

// WARNING 62: the observed information met a singular matrix at a stepped
// point.
void observed_singular_warning(Run& run);

}  // namespace zav
