// The model of a group in Zavezed-Zivid form: eta = B eta + Gamma xi, with
// Phi the covariance matrix of the independent variables xi.
//
// Code matrices (4-byte integers) of the current group:
//   ISP  Phi, N x N symmetric, packed lower triangle by rows: (i, j) at
//        m(m-1)/2 + min(i, j), m = max(i, j);
//   ISG  Gamma, M x N, column-major: (i, j) at (j-1)M + i;
//   ISB  Beta, M x M, column-major, code -1 on the whole diagonal, so that
//        the matrix read through VALB is I - B.
// Codes: 0 fixed zero, -1 fixed one, k > 0 free value k of the matrix,
// k < -1 fixed value -k-1 of the matrix. Dependent variables are ordered
// dependent V's, dependent F's; independent ones V's, F's, E's, D's.
// Beta values (free and fixed) are held with reversed sign once the run
// vectors are built, so VALB returns elements of I - B directly.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// Element (I, J) of I - B: code 0 gives 0; -1 gives 1 on the diagonal and
// -1 off it; k > 0 gives BETR(k), k < -1 gives BETR1(-k-1), as held.
double VALB(int I, int J, const std::int32_t* ISB, const double* BETR, int M, const double* BETR1);
// Element (I, J) of Gamma (M rows, the leading dimension).
double VALG(int I, int J, const std::int32_t* ISG, const double* GAMR, int M, const double* GAMR1);
// Element (I, J) of Phi, I and J in either order; N2 is not used.
double VALP(int I, int J, const std::int32_t* ISP, const double* PHIR, int N2, const double* PHIR1);
// Element (I, J) of Phi about the means. Under a mean structure the
// independent variables' moments are taken about zero and the unit
// constant, column C (the last independent V), holds their means in its
// covariances: the central covariance is Phi(I, J) - Phi(I, C) Phi(J, C),
// and the constant has none. C = 0 (no mean structure) gives Phi(I, J).
double central_phi(int I, int J, const std::int32_t* ISP, const double* PHIR, const double* PHIR1, int C);

// Column (independent position) of the error term of dependent variable I:
// an E column for a dependent V, a D column for a dependent F; the first
// column with a fixed coefficient wins, else the first free one; -1 when
// none. N is the number of independent variables.
int GETED(Run& run, int I, const std::int32_t* ISG, int M, int N);

// Start values chained across groups: a value -10000 - j (j <= KOFF, taken
// by truncation) of the current group's block X(KOFF+1 .. KOFF+NFREE) is
// replaced by X(j) when 1 <= j. X is the free run vector.
void FILLEQ(Run& run, double* X, int KOFF, int NFREE);

// NFIX: negative codes of ISP, ISG and the off-diagonal part of ISB. NFVAR:
// independent V's (1..NINVS) whose variance code is below 1.
void FIXPAR(Run& run, const std::int32_t* ISB, const std::int32_t* ISG, const std::int32_t* ISP, int NINVS,
            int& NFIX, int& NFVAR);

// IR + K - 1 minus the free codes of column J of ISG (the intercept count of
// a mean structure, J the column of V999).
int FIXMDF(Run& run, const std::int32_t* ISG, int J, int K);

}  // namespace zav
