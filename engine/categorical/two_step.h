// The two-step estimators and their standard errors, shared inside the
// categorical folder (the driver, the polyserial partition and the tests).
#pragma once

#include <cstdint>

#include "categorical/polychoric.h"
#include "common/run.h"

namespace zav {

// The two-step method: thresholds from the margins, each correlation by
// scoring with the thresholds held.

// XMCOVP: the moment correlation of X with the category numbers Y over the
// cases with X < MISS and Y > 0 (X taken as of unit variance); 0 when Y has
// no spread.
double XMCOVP(int N, double MISS, const double* X, const double* Y);
// POLYSE1: the polyserial correlation RHO(j) of the categories Y (1..K,
// thresholds T(2..K) held, T at T[0..K]) with each standardised column j of
// X (leading dimension LDX) by Fisher scoring, within +-0.9999; STATUS
// becomes -1 when one does not converge in 500 steps or has no
// information (then its RHO is 0).
void POLYSE1(int N, int NC, int K, int LDX, const double* X, const double* Y, const double* T, double* RHO,
             int& STATUS);
// PIFUNC: the probability of cell (a, b) of a pair at G and rho; PIDERIV
// its derivative in rho.
double PIFUNC(int a, int b, double rho, int ni, int nj, const PairThresholds& G);
double PIDERIV(int a, int b, double rho, const PairThresholds& G);
// POLYCD1: the marginal thresholds of the table (bounds -12, +12) into G
// and its correlation by scoring from rho; flag -1 (rho 0) when it does not
// converge or the table is empty.
void POLYCD1(int MAXCAT, int ni, int nj, PairThresholds& G, const double* table, double& rho, int& flag);
// POLYC1: every pair's thresholds and correlation, starting from the
// moment correlations of the leading block of COV (packed, categorical
// first); TH receives the means of the pair thresholds, R the correlations.
void POLYC1(Run& run, PolychoricArguments& c, const double* COV);

// The arguments of POLYTWO: the data as POLYS left them (category numbers,
// then the standardised continuous columns), the thresholds TH (NCATV x
// (MAXCAT+1)), the polychoric correlations R (packed), the correlations of
// the continuous variables CCOV (packed), the polyserial correlations PS
// (NCATV x NCONT, leading dimension NCATV), the standardising deviations s,
// and the variable numbers and 8-character labels of the data columns.
struct TwoStepArguments : CategoricalData {
  const double* TH = nullptr;
  const double* R = nullptr;
  const double* CCOV = nullptr;
  const double* PS = nullptr;
  const double* s = nullptr;
  const std::int32_t* numbers = nullptr;
};
// POLYTWO: the sandwich standard errors of the two-step estimates, their
// tables and interface-file records; a singular A writes " *** WARNING ***
// TWO-STEP STANDARD ERRORS COULD NOT BE COMPUTED (SINGULAR MATRIX)." and
// nothing else.
void POLYTWO(Run& run, TwoStepArguments& t);

}  // namespace zav
