// BROWNR. See browne_residual.h.
#include "estimation/browne_residual.h"

#include "robust/residual_tests.h"

namespace zav {

// Borrows the caller's step for one sweep: it resizes the counts, lets STEP pivot, takes the
// statistic from the corner and puts NPAR and NCON back, while NPC, NSTEP and NCORNER keep the new
// sizes.
void BROWNR(Run& run, StepArguments& step, int mode, bool independence_pass, double n, double& statistic) {
  if (mode != 0 || !independence_pass) {
    const int parameters = step.NPAR, constraints = step.NCON;
    const int u = mode == 0 ? parameters : parameters - constraints;
    const int k = mode == 0 ? constraints : 0;
    step.NPAR = u;
    step.NCON = k;
    step.NPC = u + k;
    step.NSTEP = u + k + 1;
    // With NPAR 5 and NCON 2, mode 0 gives 8 rows and corner 36, another mode 4 and 10.
    step.NCORNER = static_cast<int>(static_cast<long>(step.NSTEP) * (step.NSTEP + 1) / 2);
    for (int i = u; i < u + k + 1; ++i) step.STATUS[i] = 30;
    STEP(run, step);
    bool pivoted = true;
    for (int i = 0; i < u; ++i) pivoted = pivoted && (step.STATUS[i] == -20 || step.STATUS[i] == 50);
    for (int i = u; i < u + k; ++i) pivoted = pivoted && step.STATUS[i] == -30;
    if (pivoted) statistic = step.CORNER * n;
    step.NPAR = parameters;
    step.NCON = constraints;
  }
  if (statistic < 0.0) residual_pivoting_note(run, 2);
}

}  // namespace zav
