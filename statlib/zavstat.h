/* zavstat: statistical routines with a plain C interface.
 *
 * Every argument is passed by address; arrays are 1-based in the routines'
 * descriptions and stored column by column; a symmetric matrix is packed as
 * its lower triangle by rows (element (i, j), j <= i, at i(i-1)/2 + j). Work
 * arrays belong to the caller. Faults come back only through fault arguments
 * and special result values. The routines keep no state between calls.
 * statlib/README.md maps each routine to its source, whose comments say what
 * it computes and by which method. */
#ifndef ZAVSTAT_H
#define ZAVSTAT_H

#include <stdint.h>

#if defined(ZAVSTAT_BUILDING)
#define ZAVSTAT_API __attribute__((visibility("default")))
#else
#define ZAVSTAT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Distribution functions */
ZAVSTAT_API double GCDFI(const double* P);
ZAVSTAT_API float FCDF(const float* F, const int32_t* M, const int32_t* N);
ZAVSTAT_API double FTAIL(const double* F, const int32_t* M, const int32_t* N);
ZAVSTAT_API void SA01AD(const double* X, const int32_t* N, double* Q);
ZAVSTAT_API float XSTDF(const float* T, const int32_t* N);

/* Eigen-decomposition of packed symmetric matrices */
ZAVSTAT_API void XRSM(const int32_t* N, const int32_t* NV, const double* A, double* D, double* E, double* E2,
                      double* AW);
ZAVSTAT_API void XESTM(const int32_t* N, const double* D, const double* E, double* E2, double* W,
                       int32_t* IND, int32_t* IERR, double* RV1);
ZAVSTAT_API void XESM(const double* A, const int32_t* N, double* D, double* E, double* E2, double* W,
                      double* AW, int32_t* IND, int32_t* IERR, double* RV1);
ZAVSTAT_API void XEVTS(const int32_t* NM, const int32_t* N, const double* D, const double* E,
                       const double* E2, const int32_t* M, const double* W, const int32_t* IND, double* Z,
                       int32_t* IERR, double* RV1, double* RV2, double* RV3, double* RV4, double* RV6);
ZAVSTAT_API void XBTS(const int32_t* NM, const int32_t* N, const int32_t* NV, const double* A,
                      const int32_t* M, double* Z);
ZAVSTAT_API void XEVSM(const double* AW, const int32_t* N, const double* D, const double* E, const double* E2,
                       const double* W, const int32_t* IND, int32_t* IERR, double* RV1, double* RV2,
                       double* RV3, double* RV4, double* RV6, double* Z, const int32_t* NM, const int32_t* M);

/* Factor rotations */
ZAVSTAT_API void SUBVMAX(double* A, double* T, double* WA, double* WT, double* H, const int32_t* N,
                         const int32_t* M, int32_t* MAXIT);
ZAVSTAT_API void QUAROT(double* A, double* PHI, const double* GAMMA, const int32_t* N, const int32_t* M,
                        const int32_t* KNORM, int32_t* ITER, const double* EPS, double* W, double* H);
ZAVSTAT_API void OTH(double* A, float* W, const int32_t* P, const int32_t* Q, int32_t* ISTAT);

/* Factor-score coefficients and loading tables */
ZAVSTAT_API void SUBFC(double* A, double* B, double* X, double* RP, double* V, const double* R,
                       const int32_t* N, const int32_t* M, const int32_t* IFLAG);
ZAVSTAT_API void SUBCOM(const double* A, double* C, double* R, double* S, double* P, double* CP, double* T,
                        const int32_t* N, const int32_t* M);

/* Moments, stepwise sweep and axis scaling */
ZAVSTAT_API void MOMNTS(const double* X, const int32_t* K, int32_t* N, double* S1, double* S2, double* S3,
                        double* S4, int32_t* IFAULT);
ZAVSTAT_API void DSTEP(const int32_t* N, double* A, double* S, double* W, double* D, const float* TOL);
ZAVSTAT_API void SCALE(const float* XL, const float* XH, const int32_t* N, const int32_t* M, float* START,
                       float* STEP, int32_t* NLAB, int32_t* NDEC, int32_t* IFAULT);

#ifdef __cplusplus
}
#endif

#endif
