// Total and indirect effects of one solution: T = (I - B)^-1 and G, their
// values and standardized values (EFFCALC) and delta-method standard
// errors (SE4EFF), into the records the report's effect section prints
// (report/effects.h).
#pragma once

#include <vector>

#include "common/run.h"
#include "report/effects.h"

namespace zav {

// B(i, j) in the printed sign: 0 on the diagonal, 1 for code -1.
double effect_beta(const EffectModel& m, int M, int i, int j);
// Fills T = (I - B)^-1 and G from B and Gamma; false when I - B is
// singular (T and G left as identity and Gamma).
bool effect_totals(Run& run, EffectModel& m);

// EFFCALC: the four slabs of both arrays.
void EFFCALC(Run& run, EffectModel& m, EffectArrays& e);

// SE4EFF: the standard errors of the total (indirect false) or indirect
// effects from the packed covariance matrix `omega` of the q estimates
// (Phi, Gamma, Beta blocks) scaled by the divisor n.
void SE4EFF(Run& run, const EffectModel& m, const double* omega, double n, bool indirect,
            std::vector<double>& dd, std::vector<double>& di);

}  // namespace zav
