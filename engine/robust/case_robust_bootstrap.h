// The cases of the case-robust ordinary bootstrap (CRBDAT): see
// case_robust_bootstrap.cpp.
#pragma once

#include "common/run.h"
#include "datain/datain.h"

namespace zav {

// CRBDAT: after the case loop's case-robust weighting of the group
// (RBSTCV), every used case of `d` shrunk toward the robust means by its
// case weight w (the case matrix's last column) and the weight scale k =
// sqrt((N - 1) / (sum w^2 - 1)): x' = (x - mu) w k + mu for the first
// NVOBS variables, written as one record of IVB reals to the case copy
// (unit 27) from its current position, each value at its variable's place
// in the record (d.SelectionList), the other places 0. KNNN becomes the
// count written.
void CRBDAT(Run& run, const CaseLoopData& d);

}  // namespace zav
