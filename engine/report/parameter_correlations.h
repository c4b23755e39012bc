// The correlations of the parameter estimates (STPARA) and the notes of
// the factor score coefficients.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// STPARA: turns the packed covariance matrix of the r estimates into
// correlations in place, prints them in blocks of columns and writes the
// record "CORRELATIONS OF PARAMETER ESTIMATES" (1 x r(r+1)/2). `names`:
// 8 characters per parameter (its two 4-character variable names).
void STPARA(Run& run, double* cov, const char* names, int method, int theory, int r);

// How the factor score coefficients of /SAVE FSCORE= came out (FACOEF,
// estimation.h): from the model matrix, from the sample matrix because the
// model matrix is singular, not at all because both are singular or
// because the model matrix is singular and no sample matrix may stand in,
// or not at all without a note (the caller's GLS weights).
enum class FactorScoreOutcome { Computed, FromSample, BothSingular, ModelSingular, Failed };

// The note that goes with the factor score coefficients of /SAVE FSCORE=
// (computed by FACOEF before the report): the sample matrix used for a
// singular model matrix, or why no scores can be saved; gated by warnings
// 19-21.
void factor_score_note(Run& run, FactorScoreOutcome outcome);

}  // namespace zav
