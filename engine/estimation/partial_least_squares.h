// Partial least squares inside the estimation: the composite estimates of a
// group (CALPLSC with its two-stage least squares TSLS), the codes of the
// first efficient stage (INNPLS) and the PLSE2 base matrix (WGTPLS2). The
// model rules (CHKPLS) are in estimation.h, for the set-up phase.
//
// Blocks: one per factor, the dependent F's in list order, then the
// independent F's; a block's indicators are the dependent V's, in order,
// whose loading on its factor is free. P, the factor correlations, is
// packed in that block order.
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"
#include "estimation/estimation_kernel.h"

namespace zav {

// CALPLSC: the PLS estimates of the current group from its sample moments
// S (packed NV2) and standard deviations `sd` (NV): weights by Mode A with
// the centroid scheme over every pair of factors, loadings and factor
// correlations (consistent PLS in mode 2, Wold's composite correlations
// otherwise), the factor covariances and, by TSLS, the coefficients among
// factors, all written into g's free values. P receives the factor
// correlations. False, with its ERROR lines and NERR raised, when a
// composite or an equation among factors cannot be formed; then no value
// is stored.
bool CALPLSC(Run& run, const GroupModel& g, const double* S, const double* sd, std::vector<double>& P);

// TSLS: the free coefficients of the equations of the dependent F's by
// two-stage least squares on P with the independent F's as instruments,
// into `ce` (Beta values negated); in PLSE1 the dependent factors rescaled
// to the variances their equations give and estimated once more. False
// when an equation cannot be solved (`bad_factor` its F number).
bool TSLS(Run& run, const GroupModel& g, std::vector<double>& P, double* ce, int& bad_factor);

// INNPLS: in the first group every status entry (count of them) becomes 50;
// then the free coefficients among factors of the current group become 20
// (positions of the group's own parameters from `status`). True when it
// marked some.
bool INNPLS(Run& run, const std::int32_t* isg, const std::int32_t* isb, std::int32_t* status, int count,
            bool first_group);

// WGTPLS2: W0 = L P L' (packed NV2) from the free loadings L at the values
// `ce`, its diagonal replaced by S's.
void WGTPLS2(const Run& run, const std::int32_t* isg, const std::int32_t* isb, const double* ce,
             const double* S, const std::vector<double>& P, double* W0);

}  // namespace zav
