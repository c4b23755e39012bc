// The case-robust statistics of a pass of several groups: see
// several_group_case_robust.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "estimation/several_group_robust.h"

namespace zav {

// Under CROBUST= or HU= weighting of several groups: each group's
// case-weighted or Huber-type statistics (ROBSTW, HUBRBST) from its own
// robust moments, case records and block of M, joined into the run's
// traces, residual-based statistic and sandwich, whose diagonal blocks
// become the groups' robust covariance matrices. M is the parameter block
// of the swept information matrix (packed, order NP, stored signs),
// `status` the final codes, C the constraint matrix (NP x JNCON,
// column-major). `run_covariance` takes the whole sandwich, cross-group
// blocks included, in the report's scale (empty when none is formed), for
// the Wald tests. Returns the robust kind: 3, or 0 when the route is not
// built (with its note) or a group's statistics fail.
int several_group_case_robust(Run& run, std::vector<RobustGroup>& groups, const double* M,
                              const std::int32_t* status, int NP, const float* C,
                              std::vector<double>& run_covariance);

}  // namespace zav
