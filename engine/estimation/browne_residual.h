// Browne's residual-based statistic from the AGLS information that the
// estimation step has bordered: sweeping the parameter (and constraint)
// rows of [[Delta'Gamma^-1 Delta, g], [g', e'Gamma^-1 e]] leaves in the
// corner e'(Gamma^-1 - Gamma^-1 Delta (Delta'Gamma^-1 Delta)^-1
// Delta'Gamma^-1)e, under the constraints when their rows are swept too
// (Browne 1984, Br. J. Math. Stat. Psychol. 37, 62).
#pragma once

#include "common/run.h"
#include "estimation/estimation_kernel.h"

namespace zav {

// BROWNR: Browne's residual-based statistic n F, F the corner of the
// bordered matrix in `step` after STEP has pivoted it: the caller leaves the
// AGLS information Delta'Gamma^-1 Delta in its parameter rows, the gradient
// Delta'Gamma^-1 e in step.G and e'Gamma^-1 e in step.CORNER (with the
// constraint coefficients, constants, estimates, bounds, statuses, work
// and KD of the estimation step). Mode 0: the step's NPAR parameters and
// NCON constraints as bordered rows (nothing is computed in the
// independence-model pass); another mode: the constraints eliminated, so
// NPAR - NCON parameters and no constraint rows. The value is stored only
// when every parameter row was pivoted (or is excluded) and every
// constraint imposed; a statistic still negative then gets note 2.
void BROWNR(Run& run, StepArguments& step, int mode, bool independence_pass, double n, double& statistic);

}  // namespace zav
