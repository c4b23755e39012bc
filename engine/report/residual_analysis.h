// The residual section of the report: S - Sigma, its standardized form,
// the average absolute residuals, the largest standardized residuals and
// their histogram, and the residuals against a saturated model's moments.
//
// Storage: packed lower triangles by rows, e = p(p+1)/2 entries, in the
// model's order of the measured variables (the constant V999 last when
// means are analysed; its row holds the means). Labels: 8 characters per
// variable, in ascending variable-number order.
#pragma once

#include <cstdint>
#include <functional>

#include "common/run.h"

namespace zav {

// What RESID and RESDMIS read besides the run: the heading arguments of
// GAJO and the fitting order of a CV, RAW or RM analysis.
struct ResidualInput {
  const char* labels = nullptr;
  const double* S = nullptr;  // the sample matrix of the estimation
  int method = 3;             // GAJO's arguments
  int theory = 0;
  const std::int32_t* order = nullptr;  // fitting order: the model place (1..p) of each row
  // The third-order residuals of a latent interaction model, printed after
  // the residual matrix; empty otherwise.
  std::function<void()> third_order;
};

// RESID: prints the residual section. D holds Sigma - S on entry and on
// return; `work` (e reals) receives the standardized residuals in model
// order. In a CV, RAW or RM analysis whose /MODEL form lacks the L letter,
// with `order` a whole permutation of the p places, the residual and
// standardized residual matrices are shown a second time in the fitting
// order (with the mean residuals, but for RM), and the largest residuals
// are taken from that second showing.
void RESID(Run& run, const ResidualInput& in, double* D, double* work);

// RESMEAN: the mean residuals of a CV or RAW analysis: the diagonal of the
// reordered matrix R, divided for CV by 1 + S(k, k); k = |order(i)| is
// the place of row i in S and in `labels`.
void RESMEAN(Run& run, const double* R, const double* S, int p, int kind, const char* labels,
             const std::int32_t* order);

// DIAGON: the two average absolute residuals of R (kind 0 covariance, 1
// standardized residuals), printed and written as one record; for kind 1
// `classes` (12 counts) receives the histogram classes. Nothing for p = 1
// but the classes.
void DIAGON(Run& run, const double* R, int p, int v, std::int32_t* classes, int kind);

// SRTABS: idx (1-based, n entries) ordered so that |x(idx(1))| >=
// |x(idx(2))| >= ...; Singleton's quicksort (CACM Algorithm 347, 1969)
// with the order reversed on absolute values. x is not changed.
void SRTABS(int n, const double* x, std::int32_t* idx);

// LARGE: the (up to) twenty largest standardized residuals of R (printed
// order, permuted in place into decreasing absolute value) with their
// variable pairs; `codes` are the variable numbers of the printed rows.
void LARGE(Run& run, double* R, int p, const std::int32_t* codes);

// The 8-character cell of LARGE naming the residual of row variable `row`
// and column variable `column` (variable numbers): "V2, V1  ", "V12,V3  ",
// "V999V3  "; `separator` receives the character printed between its
// halves (blank, or the comma after a 4-character first name).
void residual_cell(int row, int column, char cell[8], char& separator);

// PLTRES: the histogram of the 12 class counts.
void PLTRES(Run& run, const std::int32_t* classes);

// RESDMIS: the residuals Sigma - S_sat against the saturated model's
// moments of incomplete data, printed as S_sat - Sigma with their
// averages. D (Sigma - S) is restored; `result` (e reals) receives the
// printed matrix; S_sat is turned into covariance form when means are
// analysed.
void RESDMIS(Run& run, const ResidualInput& in, double* D, double* saturated, double* result);

}  // namespace zav
