// The routines behind BENWEE (declared in model.h): the cross-validated
// regularisation of a covariance or weight matrix, and the model checks and
// generated-variable lists it prints before estimation.
//
// Storage: packed symmetric matrices hold the lower triangle by rows; case
// data are column-major (rows = cases); reals are 8-byte. Space counts are
// 8-byte reals in 64-bit arithmetic.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// ---- Covariance regularisation (covariance_regularisation.cpp) ----

// The scratch reals COVREG and WEITREG need (see below).
std::int64_t covreg_need(int n, int p);
std::int64_t weitreg_need(int n, int p, bool mean_structure);

// The cases COVREG and WEITREG regularise from: n cases, the rows of X (p
// columns, leading dimension ldx; X is not changed).
struct RegularisedCases {
  const double* X = nullptr;
  int ldx = 0;
  int n = 0;
  int p = 0;
};
// Their scratch: `available` reals at `work`.
struct RegularisationScratch {
  double* work = nullptr;
  std::int64_t available = 0;
};

// COVREG: regularised covariance matrix of the cases whose sample
// covariance is packed S (order p). needed = 2np + 2p^2 + 5p + 37 reals;
// nothing is done when `available` is smaller. With run.TECH.REGCOV set the
// result overwrites S, otherwise it goes to J (packed, order p) and S is
// kept. code: 0 done, 1 a negative eigenvalue, 2 an eigen-decomposition
// failed.
void COVREG(Run& run, double* S, double* J, const RegularisedCases& cases,
            const RegularisationScratch& scratch, std::int64_t& needed, int& code);

// WEITREG: regularised weight matrix W (packed, order c = p*(p*+1)/2, p* =
// p, or p + 1 with a mean structure), from the per-case cross-products of
// the n cases' deviations from `means`. needed = n*d + d + 2c^2 + 5c + 2nc
// + 37 reals, d = c(c+1)/2. The result always overwrites W. Codes as COVREG.
void WEITREG(Run& run, double* W, const double* means, bool mean_structure, const RegularisedCases& cases,
             const RegularisationScratch& scratch, std::int64_t& needed, int& code);

// CROSSP: row i of Z (n x c, leading dimension n) = the products e_b e_a,
// a = 1..p*, b = 1..a, of case i's deviations e_j = x(i,j) - mean(j) (and
// e_(p+1) = 1 with the mean-structure flag). `e` (p*) is scratch.
void CROSSP(int p, int pstar, int ldx, int n, const double* X, const double* means, double* e,
            bool mean_structure, double* Z);

// SHRINKE: theta(j, point) = the positive root of
// lambda alpha theta^2 + n theta - (n d_j + lambda (1 - alpha)) = 0 for
// every lambda of `lambdas` (count points, theta q x count); lambda = 0
// takes the limit theta = d_j. code 1 (nothing computed) when d_q < 0.
void SHRINKE(const double* d, int q, const double* lambdas, int count, double alpha, double n, double* theta,
             int& code);

// UPDATE3: one move of the three-point grid g (criteria c) towards the
// criterion's minimum; `counter` goes to 0 when the search is finished, and
// g(1) then holds the best point. `lambda_mode`: the grid holds lambdas.
void UPDATE3(Run& run, double* g, const double* c, int& counter, bool lambda_mode);

// SKIPIND / COPYIND: the cases of X (n x q, ldx) but fold f (f = k + 1: all
// n), or those of fold f (b(f-1)+1 .. b(f)), to `out` (leading dimension
// n); `rows` receives the number copied.
void SKIPIND(int f, int k, const std::int32_t* bounds, const double* X, int ldx, int q, int n, double* out,
             int& rows);
void COPYIND(int f, int k, const std::int32_t* bounds, const double* X, int ldx, int q, int n, double* out,
             int& rows);

// Fold bounds of k-fold cross-validation over n cases: b(w) = int(w n/k +
// 0.5), w = 1..k-1, b(k) = n.
void fold_bounds(int n, int k, std::int32_t* bounds);

// ---- Model checks and generated-variable lists (model_checks.cpp) ----

// CHKRIDG: flag > 0 when ridge smoothing must not be applied (independent
// V's in the model, or a V equation without an error term), with warnings
// 3 and 4.
void CHKRIDG(Run& run, const std::int32_t* ISG, int niv, int& flag);
// CHKIND: warning 5 for every independent variable absent from all
// equations; error 29 (NERR + 1) when that variable is `v999_index`.
void CHKIND(Run& run, const std::int32_t* ISG, int v999_index);
// SRATIO / VRATIO: warnings 6-9 when a variance is not positive or the
// variances differ by a factor of 10000 or more (from SDs / a packed
// matrix's diagonal).
void SRATIO(Run& run, int n, const double* sd);
void VRATIO(Run& run, int n, const double* S);
// NSPGEN: codes g*1000 + v of the G generated variables: variables g, g+G,
// g+2G ... of `vars` (n) for g = 1..G, all of g = 1 first. Returns the
// number of codes.
int NSPGEN(int n, int G, const std::int32_t* vars, std::int32_t* codes);
// LATVARS: the list of the variables each generated (dependent) V is
// calculated from; `count` codes as NSPGEN leaves them; labels 8
// characters by variable number.
void LATVARS(Run& run, const std::int32_t* codes, int count, const char* labels);
// PRODV2: the product variables n_in + 1, ... of the m components.
void PRODV2(Run& run, int n_in, int m, const char* labels);

}  // namespace zav
