// CGFI: the goodness-of-fit index of the method's family and the sums of
// squared (standardized) residuals behind RMR and SRMR.
#pragma once

#include <functional>

#include "common/run.h"

namespace zav {

// The fit function of the estimation phase (FUNVL) as CGFI calls it:
// family, residual R = Sigma - S, weight, ln|Sigma|, ln|S|.
using FitFunction =
    std::function<double(int family, const double* R, const double* weight, double ln_sigma, double ln_s)>;

// The matrices CGFI works on: the residual R (restored on return), S, the
// weight W and the AGLS weight V.
struct GfiMatrices {
  double* R = nullptr;
  const double* S = nullptr;
  const double* W = nullptr;
  const double* V = nullptr;
};

// CGFI(family, matrices, n, lnS, F, switch_flag, singular, funvl): GFI
// into statistic [3] (1 - tr(R^2)/tr(S^2) for LS; 1 - tr((P - I)^2)/den
// otherwise, with P = Sigma^-1 S and den = tr(P^2) for ML, P = S^-1 Sigma
// and den = n for GLS and AGLS), the sum of r_k^2 into [10] and of
// r_ij^2/(s_ii s_jj) into [11]. R, S, W packed of order n (R is restored);
// V the AGLS weight. lnS from the inversion of S; F = funvl(...) at the
// solution (0 for ML with a singular matrix; left unchanged when funvl is
// empty). `singular` is set when S or Sigma cannot be inverted (warning 10).
void CGFI(Run& run, int family, const GfiMatrices& matrices, int n, double& lnS, double& F, bool switch_flag,
          bool& singular, const FitFunction& funvl);

}  // namespace zav
