// Two matrices the report derives from a covariance matrix: the
// correlations of the parameter estimates (STPARA) and the factor score
// coefficients (FACOEF).
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// STPARA: turns the packed covariance matrix of the r estimates into
// correlations in place, prints them in blocks of columns and writes the
// record "CORRELATIONS OF PARAMETER ESTIMATES" (1 x r(r+1)/2). `names`:
// 8 characters per parameter (its two 4-character variable names).
void STPARA(Run& run, double* cov, const char* names, int method, int theory, int r);

// FACOEF: the factor score coefficients W (r x p, column by column) from
// the packed joint model matrix of the p measured variables (ascending)
// and the r factors. mode 0: regression or GLS weights as /SAVE FSCORE=
// asks, falling back to the sample matrix S (model order; `perm`, when its
// first entry is positive, gives S's position of each printed variable);
// 1: the same without fallback; negative: GLS weights, no fallback, no
// notes. Returns false when no weights can be computed.
//
// After the sweep on the measured variables the factor rows hold
// Phi L' Sigma^-1, the regression weights themselves. For GLS a second
// sweep on the factors leaves -(Phi L' Sigma^-1 L Phi)^-1 Phi L' Sigma^-1,
// and multiplying by Phi gives (L' Sigma^-1 L)^-1 L' Sigma^-1; only GLS
// takes that product.
bool FACOEF(Run& run, const double* joint, int p, int r, int mode, const double* S, const std::int32_t* perm,
            double* W);

}  // namespace zav
