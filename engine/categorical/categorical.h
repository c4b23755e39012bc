// Categorical variables: the services phases 1 and 2 and the threshold
// parsers call for the categorical-variable store, the thresholds and the
// polychoric and polyserial correlations, and the binary and trinary
// regression method.
//
// The threshold tables of /THRESHOLDS and the constraint rows of
// /TCONSTRAINTS lie in the categorical regions of the work array; the
// category counts are run.Categories, run.CMAX, run.ThresholdTotal. The
// routines read IBINTR, TOL and CONVCR of the technical settings.
//
// INDGCM is defined in threshold_positions.cpp; CLRCAT, POLY and TRINBIN are
// declarations only, with no definition yet.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// CLRCAT: clears the categorical-variable store of group `group` before its
// data are read; on an inconsistent store writes "*** PROGRAM ERROR IN
// STORING CATEGORICAL VARIABLES" and raises NERR.
void CLRCAT(Run& run, int group, const std::int32_t* lists);

// INDGCM: parameter number of threshold k of the categorical variable at
// place x: base + the sum of (categories - 1) over places 1..x-1 + k; 0 when
// k < 1 or k >= the categories of x. `categories` is indexed by place from 1
// (categories[0] is place 1).
int INDGCM(Run& run, int base, const std::int32_t* categories, int x, int k);

// POLY: thresholds and polychoric, polyserial, tetrachoric and biserial
// correlations and their asymptotic covariance for the current group's
// categorical variables by the selected method, from the case data
// (`ncases` cases) into `moments`, the categorical regions and `stats`.
// `threshold_rows` are the /TCONSTRAINTS rows. When its work does not fit
// it writes "POLY STAGE OF COMPUTATION REQUIRED", the number, "WORDS OF"
// and "MEMORY." and returns `room` negative; other failures raise NERR.
void POLY(Run& run, int cmax, const double* data, int ncases, double* categorical, double* moments,
          double* stats, const float* threshold_rows, const char* labels, int& room);

// TRINBIN: start values of the binary and trinary regression method
// (IBINTR 2 or 3) by weighted regressions on the `p` moment variables.
// Failure raises NERR.
void TRINBIN(Run& run, int p, const double* moments, double* work, double* values);

}  // namespace zav
