// The CV and RM structures in a computed fitting order: the order with
// product variables (CVMERG2), the rewrites of the code matrices that
// structures 2, 3 and 4 need when the order is computed from the data
// rather than written by the user (CVGEN2, CVGEN3, CVGEN4), the undoing of
// the chain-head exchange of structure 3 after the fit (CVAMU3), and the
// undoing of the categorical-first variable order (SRTWGT).
//
// Orders are 1-based positions in the measured-variable list (dependent
// V's, then independent V's, as SETDX lists them). Code matrices are
// those of the current group (run.BWVARS): ISG column-major M x N, ISB
// column-major M x M, ISP packed lower triangle by rows.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// CVMERG2: the fitting order with product variables. Of the r variables
// the last k = run.CvRmSettings.ProductTerms are the products; product of
// base variables i > j is number a + (i-1)(i-2)/2 + j, a = r - k. Each
// base variable, taken in the order of `ranking` (computed order) or of
// the first a entries of `order` (user's order), is followed by those of
// its products not placed yet, all in ranking order. `order` (r) is
// written; `ranking` (r) is consumed (its placed entries become 0).
// `computed` says which base order applies.
void CVMERG2(Run& run, int r, std::int32_t* order, std::int32_t* ranking, bool computed);

// CVGEN2: structure 2 in the fitting order `order` (NDV entries): each
// dependent V loads with fixed 1 on the factors of itself and of every
// variable before it. `means` (V999 in column 1) adds the free intercepts
// 1..NDV in column 1. `nletter` puts the loadings in the rows of the
// dependent F's.
void CVGEN2(Run& run, bool means, bool nletter, const std::int32_t* order, std::int32_t* isg);

// The data that CVGEN3 reorders when the head of the chain changes: the
// means and standard deviations (p each), S (packed, order p), the case
// matrix (CaseRows x p, column-major, CaseRows its leading dimension; null
// when there are no cases) and the weight matrix of the sample moments
// (packed, order WeightOrder: p* covariances then p means, or p*; null
// when none). p = NDV + NIV, the measured variables; any pointer may be
// null.
struct Cvgen3Data {
  double* Means = nullptr;
  double* SD = nullptr;
  double* S = nullptr;
  double* Cases = nullptr;
  std::int32_t CaseRows = 0;
  double* Weights = nullptr;
  std::int32_t WeightOrder = 0;
};

// CVGEN3: structure 3 (a chain of fixed unit paths along `order`, p
// entries). The variable at the first position of the order becomes the
// head of the chain; without Q or N it becomes the independent V, the
// former head returns among the dependent V's (kept ascending), the data
// of `data` follow the new lists and `order` is carried over to the new
// positions (in/out). The group's filed lists are rewritten. `qletter`
// and `nletter` are the Q and N letters of the statement.
void CVGEN3(Run& run, bool means, bool qletter, bool nletter, std::int32_t* order, std::int32_t* isg,
            std::int32_t* isb, Cvgen3Data& data);

// CVGEN4: structure 4: the covariances of the errors of neighbours in the
// fitting order (NE entries) become free, the others between errors of
// neighbouring positions are cleared.
void CVGEN4(Run& run, const std::int32_t* order, std::int32_t* isp);

// CVAMU3: after a structure-3 fit with a computed order and neither Q nor
// N: entry p of the dependent-V list becomes the number of the first
// independent V (the head of the chain), and `in` (p values in ascending
// variable-number order) is scattered to `out` in list order,
// out(perm(i)) = in(i) with perm the ascending sort of the list. `perm`
// (p words) is work.
void CVAMU3(Run& run, int p, double* out, const double* in, std::int32_t* perm);

// SRTWGT: the dependent-V list `lstdv` (p entries, the k categorical ones
// of run.BWVARS.CategoricalList first) is rotated so they come last; S
// (packed, order p, in the rotated order) follows the ascending sort of
// the rotated list; the list is left ascending. When `weights` is given (packed, order p* =
// p(p+1)/2) it follows the same permutation of packed positions, and
// `weights2` too with SmoothingMode 2 (null to skip). Only the first NDV
// entries are rotated and sorted; later positions map to themselves.
void SRTWGT(Run& run, std::int32_t* lstdv, int p, double* S, double* weights, double* weights2);

}  // namespace zav
