// The chi-squares of the independence model in closed form, the AGLS
// independence value, the LS chi-square from the ML function at the LS
// estimates, and the independence trace of the robust statistics for GLS.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// The elliptical constants of the statistics: the kurtosis constants a and
// b and the elliptical switch.
struct EllipticalConstants {
  double a = 1.0;
  double b = 0.0;
  int elliptical = 0;
};

// The function history of the iteration, 1-based (history[0] is iteration
// 1), and the iteration k at the solution.
struct FunctionHistory {
  const float* history = nullptr;
  int k = 0;
};

// FITED(R, S, W, lnS, scaling, history, family, agls_chi, N):
// statistic [1] = (N - 1) F0 with F0 the independence function value of
// the family (1 LS, 2 GLS, 3 ML: sum ln s_ii - ln|S|; GLS: the GLS function
// of D - S with d = (W o W)^-1 diag(W); 4 AGLS: agls_chi as it is) and
// statistic [2] from the function history (family 1: entry k + 1 as it is;
// others: (N - 1) x entry k). R: packed p x p, the residual matrix on
// entry, overwritten. `history` is 1-based (history[0] is iteration 1).
void FITED(Run& run, double* R, const double* S, const double* W, double lnS,
           const EllipticalConstants& scaling, const FunctionHistory& history, int family, double agls_chi,
           int N);

// ADFFIT(V, s, p, N, stat19, chi): V the AGLS weight matrix as the
// estimation phase holds it (reversed sign, packed of order p*), s the
// moment vector (p* values, (i, j <= i) order): statistic [19]'s base s'Vs
// and the AGLS independence chi-square (N - 1) e'Ve, e = s less the
// variances d = A^-1 g that are best under V.
void ADFFIT(Run& run, const double* V, const double* s, int p, int N, double& stat19, double& chi);

// LSCHIS(H, gradient, ml_gradient, history, status, n, nconst, unit): the
// LS chi-square |n (F + g'Hg)| into `history` (in: the ML function F at the
// LS estimates). Restores the LS status codes and gradient from records 2
// and 3 of `unit` (from where it stands) and the LS information matrix
// from record 1 into H.
void LSCHIS(Run& run, double* H, double* gradient, const double* ml_gradient, float& history,
            std::int32_t* status, int n, int nconst, int unit);

// TRDIAG(X, y, n): sum_i X_ii y_i for a packed X.
double TRDIAG(const double* X, const double* y, int n);

// The cases ROBNUL sums over: X with leading dimension ldx, ncases rows,
// the case weight in column `weight_column`.
struct IndependenceCases {
  const double* X = nullptr;
  int ldx = 0;
  int ncases = 0;
  int weight_column = 0;
};

// ROBNUL: adds the GLS independence trace of the current group, case by
// case, to run.IndependenceTrace (cleared at the first group). S packed
// over IR variables (the constant last when means are analysed), X the
// cases (leading dimension ldx, the case weight in column `weight_column`
// when case weights are used, else weights 1), means of the p variables.
void ROBNUL(Run& run, const double* S, int IR, bool constant, const EllipticalConstants& scaling,
            const double* kappa, int family, const IndependenceCases& cases, const double* means);

}  // namespace zav
