// Simulation and resampling: the services the job driver and phases 1 and
// 2 call for the random-number generator, the simulated and resampled data,
// the MCMC step, the mixture simulation and the replication summary.
//
// SIMINF (common/simulation_settings.h) holds the settings these routines
// read; the per-variable tables of /SIMULATION lie in the work array. The
// replication summary reads JKOABR, CILEVL and OUTFLG; REPPRT and SIMDEF
// read JPROUT.
//
// Declarations only: no source file defines these services.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// FMRGI: `mode` 0 seeds the uniform generator from `seed` (an 8-byte real
// holding an integer); any other mode returns the current seed in `seed`.
// The driver seeds once per run with SIMINF.SEED.
void FMRGI(Run& run, int mode, double& seed);

// SIMDEF: prints and checks the simulation definitions ("SIMULATION
// DEFINITIONS", the kind of resampling, seed, contamination, univariate
// characteristics of the simulated data) and writes them to the interface
// file; " *** ERROR *** VARIANCE OF INDEPENDENT VARIABLE MUST NOT BE ZERO."
// raises NERR.
void SIMDEF(Run& run, const double* population, double* work, int room);

// SIMUL: makes the data of one replication: reseeds the generator from SEED
// in replication 1 or continues it, opens the data file (DATA_PREFIX plus
// the replication number, SIMDAT.DAT or SIMZAV.DAT, on unit 20), makes the
// jackknife, bootstrap or partition draws, the nonnormal set-up and the
// generation by the /SIMULATION fields, and the missing data; `room` gets
// the count of words left. Failure raises NERR.
void SIMUL(Run& run, const double* population, double* work, int& room);

// CHKINIT: when any free Phi, Gamma or Beta start value has absolute value
// exactly 9999, error 24 through the gate (" *** ERROR *** POPULATION=MODEL,
// BUT SOME MODEL PARAMETERS HAVE NO" / "INITIAL ESTIMATES.") and NERR set to
// 1. The value blocks hold `nphi`, `ngamma` and `nbeta` free values.
void CHKINIT(Run& run, const double* phi, int nphi, const double* gamma, int ngamma, const double* beta,
             int nbeta, int unit);

// BBSDAT: model-based bootstrap: transforms the raw data so that their
// covariance equals the model covariance (per missing-data pattern); a
// non-zero `error` after "*** ERROR *** MODEL-BASED BOOTSTRAPPING CANNOT BE
// DONE BECAUSE" and a line with the reason.
void BBSDAT(Run& run, double* cases, int ncases, const double* model_covariance, double* work, int& error);

// CRBDAT: prepares the case-robust bootstrap data from the current group's
// cases.
void CRBDAT(Run& run, double* cases, int ncases, double* work);

// JAKBOO: reads the raw data used for jackknife, bootstrap or partition
// runs into `cases`; on a non-numeric entry prints "*** ERROR *** INPUT RAW
// DATA HAS NON-NUMERIC" and "DATA IN CASE NO." with the case number.
void JAKBOO(Run& run, double* cases, int room);

// MCSTEP: draws n uniforms u(i) and sets next(i) = cur(i) + (2u(i) - 1) x
// SIMINF.TUNE.
void MCSTEP(Run& run, const double* cur, double* next, int n);

// SIMMIX: `mode` 1 sets up, `mode` 2 draws the group membership of a
// mixture simulation before each replication, for `nmix` components.
void SIMMIX(Run& run, int mode, int nmix, double* work);

// REPSUM: reads the per-replication records of the output data unit 4 and
// writes the replication summary; called only when its need fits in the
// room left (otherwise the driver writes ERROR 109).
void REPSUM(Run& run, const double* area, int replications, double* work, int room);

}  // namespace zav
