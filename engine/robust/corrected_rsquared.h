// CORRSQ: the corrected R-squared of every dependent variable (the
// Zavezed-Viriri coefficients), the squared correlation of y_i with its
// systematic part y_i - e_i, from the covariances implied by the model
// augmented with the variables y*_i = y_i - e_i.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// The code matrices of the current group's Phi, Gamma and Beta.
struct ModelCodeMatrices {
  const std::int32_t* isp = nullptr;
  const std::int32_t* isg = nullptr;
  const std::int32_t* isb = nullptr;
};

// CORRSQ(phir, gamr, betr, fixed, codes, means, result, mode): the
// current group's free values (Beta in the I - B form the estimation holds),
// its fixed values (PHIR1, GAMR1, then BETR1 in the B form the report
// prints: CORRSQ reverses their sign for the implied moments) and code
// matrices. Mode 0: the M coefficients into result[0..M-1] and the
// interface record; mode -1: the M coefficients alone (the report writes the
// record where it shows them); mode k > 0: dependent variable k only, into
// result[0].
void CORRSQ(Run& run, const double* phir, const double* gamr, const double* betr, const double* fixed,
            const ModelCodeMatrices& codes, bool means, double* result, int mode);
// The interface record of the M coefficients.
void corrected_rsquared_record(Run& run, const double* result, int M);

// COPYEM: the augmented Gamma (2M x N) and Beta (2M x 2M) codes and fixed
// values (PHIR1, GAMR1, -1.0, -BETR1) of CORRSQ.
void COPYEM(Run& run, const std::int32_t* isg, const std::int32_t* isb, const double* fixed,
            std::int32_t* isg2, std::int32_t* isb2, double* fixed2);

// BENRAY: R2_i = min(1, S*(M+i, i)^2 / |S*(i, i) S*(M+i, M+i)|), 0 when the
// product is 0, for i = first..last, into result from its first element.
void BENRAY(const double* sigma, int M, int first, int last, double* result);

}  // namespace zav
