// Missing data, multilevel and mixture models: the services the job
// control and the command reader call for auxiliary variables, the second
// data file, the two-stage method, the multilevel set-up and the mixture
// runs.
//
// The routines read JPOSTP, JPROUT and JDIGIT (GENMOD and GENEQU also set
// JDIGIT for the generated model file), MINCLS, CONVCR, ITENOR and TOL of
// the technical settings.
//
// Declarations only: no source file defines these services.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// AUXDEP: when the current group has auxiliary variables and MissingMode
// is not TS, enters each auxiliary V as a dependent V (UPDVAR with kind
// -1). An auxiliary V that is already dependent raises NERR by 1 with
// ERROR 95 (" *** ERROR *** AUXILIARY VARIABLE " and its label, " IS A
// DEPENDENT" and its two continuation lines).
void AUXDEP(Run& run);

// KBUILD: k-means partition of the cases into the mixture components, the
// start of a mixture run (stage 1, group 1).
void KBUILD(Run& run, const double* cases, int ncases, int nvalues, std::int32_t* membership, double* work);

// LVINFO: for HLM runs and whenever SecondDataVariables > 0, reads the
// second data file named by XD= (free format, SecondDataVariables values a
// case, one record a case; the case counts must agree) and stores each
// case's values after its IVB input values; with NAMESPOS > 0 also stores
// value i in the column of the V `heldvars`[i-1] where that is positive.
// Counts the levels (at most 5000), writes the joined case scratch
// JUNK&&.DAT and reports the case count. `recbuf` holds `reclen` (1024)
// characters of one data record. Failure raises NERR.
void LVINFO(Run& run, double* cases, int ncases, char* recbuf, int reclen, const std::int32_t* heldvars);

// MIXGAMA: information-matrix blocks of the mixture model between
// components.
void MIXGAMA(Run& run, double* work, int room);

// MIXRITE: writes the estimated sample covariance matrices and statistics
// of the mixture model to the report and the interface file.
void MIXRITE(Run& run, const double* work);

// MIXSGMA: mixture start (k-means start, component covariances,
// log-likelihood, random starts); stops the job with NERR on a k-means
// cluster that is too small or a singular sample matrix.
void MIXSGMA(Run& run, double* work, int room);

// MIXSMU: prints the summary of an unstructured mixture run.
void MIXSMU(Run& run, const double* work);

// MIXSUM: prints the summary of a structured mixture run over its stages.
void MIXSUM(Run& run, const double* work);

// MUPREP1: reads the current group's raw data once for the multilevel
// set-up (cluster variable, clusters, cases) into the six work areas;
// `name` is the 1024-character name area, `unit` a unit word. Leaves the
// cluster count in `clusters` and returns the count k; raises NERR on
// failure.
int MUPREP1(Run& run, std::int32_t* areas[6], char* name, int& clusters, int& unit, bool generated,
            int name_length);

// MUPREP2: builds the pooled within and between matrices from the cluster
// counts and writes the generated multilevel model file (TEMP.ZAV) that the
// next job of the loop reads; `room` goes negative when the work array is
// too small; `generated` is set when a model file was made.
void MUPREP2(Run& run, const std::int32_t* clusters, std::int32_t* stmdir, char* cmdtxt,
             std::int32_t* areas[6], bool& generated, int& room);

// REASINE: estimates an unstructured mixture on its ten arrays (placed by
// the driver); raises NERR on failure.
void REASINE(Run& run, double* arrays[10]);

// SAMEVRS: checks that the groups of a mixture or partition run use the
// same variables and fills the mixture blocks `a` and `b`; raises NERR on
// failure.
void SAMEVRS(Run& run, const std::int32_t* lists, std::int32_t* a, std::int32_t* b);

// TSINFO: the two-stage method (MISSING=TS): corrected information matrix
// and standard errors, with `room` words (half of those left). When they do
// not suffice it writes "*** ERROR *** AT LEAST", the number and "MORE
// INTEGER WORDS OF MEMORY ARE NEEDED." and returns `room` negative.
void TSINFO(Run& run, int p2, double* work, int& room);

}  // namespace zav
