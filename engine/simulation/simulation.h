// Simulation and resampling: the services the job driver and phases 1 and
// 2 call for the random-number generator, the simulated and resampled data,
// the MCMC step, the mixture simulation and the replication summary.
//
// SIMINF (common/simulation_settings.h) holds the settings these routines
// read; the per-variable tables of /SIMULATION lie in the work array. The
// replication summary reads JKOABR, CILEVL and OUTFLG; REPPRT and SIMDEF
// read JPROUT.
//
// Built so far: the uniform generator (uniform_generator.cpp) and the
// generated missing values (missing_values.cpp); the others are
// declarations only.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// FMRGI: `mode` 0 seeds the uniform generator from `seed` (an 8-byte real
// holding an integer, stored unreduced); any other mode returns the first
// state word in `seed` as a checkpoint. Both then refill words 2 ... 102 from
// the first by the Lehmer recurrence and restart the ring, so FMRGI(1, s)
// starts exactly the stream of FMRGI(0, s) (not the continuation of the
// stream before it). The driver seeds once per run with SIMINF.SEED.
void FMRGI(Run& run, int mode, double& seed);

// FMRGK: one uniform deviate in [c, 1 - c'], never 0 or 1.
double FMRGK(Run& run);

// RANDU: u[0 .. n-1] by n successive FMRGK draws; n <= 0 draws nothing.
void RANDU(Run& run, int n, double* u);

// The whole generator state (102 words and the ring position), for callers
// that draw from a seed of their own and must leave the main stream where
// it was: save, reseed with FMRGI(0, own seed), draw, restore.
UniformGeneratorState save_uniform_state(const Run& run);
void restore_uniform_state(Run& run, const UniformGeneratorState& saved);

// SETMIS: makes values of one case missing completely at random and writes
// the case with WRTMIS. Sequential selection over the sample's eligible
// cells (field[j] != 0): p = missing / candidates, one uniform per eligible
// cell while `missing` is positive, u <= p makes the cell MissingDataMark.
// Both counts carry over from case to case, so exactly the starting
// `missing` cells of the sample become missing.
void SETMIS(Run& run, int n, int& missing, int& candidates, int unit, const std::int32_t* field,
            double* values);

// WRTMIS: writes one case of n values in the missing-value layout: records
// of 80 characters, six 13-character slots each (a blank and a 12-character
// field): F12.7 from -999.9999999 to 9999.9999999, E12.5 otherwise, a
// missing value as the missing-value character in the field's fifth place.
void WRTMIS(Run& run, int n, int unit, const double* values);

// KRELAT: 1 when the case meets the condition a R b, a = values[k-1], b =
// the constant when m < 1, else values[m-1]; relation 1 >, 2 <, 3 =, 4 not
// equal; any other relation never holds.
int KRELAT(int relation, int k, int m, double constant, const double* values);

// GENMAR: applies the MAR conditions to the stored sample (n values per
// case, `ncases` cases one after the other) and writes every case with
// WRTMIS. For variable i with fraction[i] > 0, field[i] = relation x
// 1000000 + k x 1000 + m (relation 0: every case is a candidate);
// int(fraction x N + 0.5) of the candidates become missing by selection
// sampling, with WARNING 19 when fewer cases meet the condition. The
// conditions read the values as generated. iwork (the measured-variable
// count) receives the variable numbers for the warning's labels;
// `population` is SIMINF.POPULATION.
void GENMAR(Run& run, const std::int32_t* field, const double* fraction, const double* constant,
            double* sample, int ncases, int n, int unit, int population, int* iwork);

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
