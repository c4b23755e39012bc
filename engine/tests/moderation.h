// The moderated regression of a moderation analysis (moderated_regression.cpp).
// The design matrices are n x k by columns: C the products x_t z_m of the
// predictors with their moderators (slot by slot, the intercept slot
// first), H the squares, the doubled cross-products and the doubled values
// of the predictors and a last column of ones; y the criterion.
#pragma once

#include <vector>

#include "common/run.h"

namespace zav {

inline constexpr int kIrlsLimit = 300;

struct LeastSquaresFit {
  std::vector<double> gamma, se_model, se_robust;
  std::vector<double> ctc_inv;     // packed (C'C)^-1
  std::vector<double> fitted, e2;  // fitted values and squared residuals
  std::vector<double> sandwich;    // k x 5: HC0, HC1, HC2, HC3, HC4
  double s2 = 0.0;                 // residual variance, divisor n - k
  double bic = 0.0;                // n (ln(SSE/n) + 1) + (k + 1) ln n
};

struct MaximumLikelihoodFit {
  std::vector<double> gamma, phi;
  std::vector<double> se_gamma, se_phi;  // model-based
  std::vector<double> se_robust;         // gamma then phi, the selected sandwich column
  std::vector<double> sandwich;          // (k + nh) x 5
  double bic = 0.0;                      // sum ln sigma^2 + sum r^2/sigma^2 + (k + nh) ln n
  int iterations = 0;
};

// LSREG: gamma = (C'C)^-1 C'y with its model and sandwich standard errors;
// the robust ones are sandwich column `iselhc` + 1 (column 1 for -1).
// False when C'C is singular (INVSYM's warning names "__CC_IN_").
bool LSREG(Run& run, const double* C, int n, int k, const double* y, int iselhc, LeastSquaresFit& out);
// SW_LS: the k x 5 standard errors HC0, HC1 = HC0 sqrt(n/(n-k)), HC2, HC3
// and HC4 (leverage powers f, f^2, f^min(4, nh/k), f = 1/(1-h)).
void SW_LS(const double* e2, const std::vector<double>& ctc_inv, const double* C, int n, int k, double* se);
// NMLREG: the normal ML fit of gamma and phi by IRLS from the LS fit; at
// most 300 iterations, a change below 1.0E-4 converges. A fit that does
// not converge, or meets a predicted variance that is not positive, gives
// the IRLS ERROR, raises NERR and returns false.
bool NMLREG(Run& run, const double* C, const double* H, const double* y, int n, int k, int nh, int iselhc,
            MaximumLikelihoodFit& out);
// SW_ML: the (k + nh) x 5 sandwich standard errors of the ML estimates
// from the residuals e and the predicted variances sigma2.
void SW_ML(Run& run, const double* e, const double* sigma2, const double* C, const double* H, int n, int k,
           int nh, double* se);
// XMCOVIN: means and packed covariances (divisor n - 1) of the k listed
// V's (numbers in `vars`) of the data matrix X (leading dimension ldx).
void XMCOVIN(int n, int k, const double* X, int ldx, const int* vars, double* means, double* S);
// RSQUARE: g'Sg / (g'Sg + residual), S the covariances of the listed V's.
double RSQUARE(int n, int k, const double* X, int ldx, const int* vars, const double* g, double residual);

// The lists of a moderation model (NMLSUB1): P the V numbers with a free
// coefficient in the dependent V's equation, Z[a] those of the a-th
// moderator equation, V999 first in each.
struct ModerationDesign {
  std::vector<int> P;
  std::vector<std::vector<int>> Z;
};
void NMLSUB1(Run& run, const std::int32_t* isg, ModerationDesign& d);
// The R-squares of the moderator equations of an ML fit: for slot j of
// the dependent V's equation that is not V999 (the t-th such slot), the
// moderators of slot j but V999 with their gamma values and phi_t as the
// residual variance (RSQUARE) into rsquared[NDV + j - 1]; the intercept
// slot's entry is -1. gamma in DOCMAT's column order; rsquared has NDV +
// NDF entries.
void moderation_rsquares(const Run& run, const double* X, int ld, int n, const ModerationDesign& d,
                         const std::vector<double>& gamma, const std::vector<double>& phi, double* rsquared);
// DOCMAT: C (n x k by columns), for slot j and each of its terms z the
// column x_j z (V999 the constant 1). DOHMAT: H, the columns x_t^2, then
// 2 x_t x_u (t = 2..K, u < t), then 2 x_t and a last column of ones. X
// holds V v in column v (leading dimension ld).
void DOCMAT(const double* X, int ld, int n, const ModerationDesign& d, std::vector<double>& C);
void DOHMAT(const double* X, int ld, int n, const ModerationDesign& d, std::vector<double>& H);
// FILLGAM: the free Gamma coefficients of the dependent F's, row by row,
// V999 first, take gamma in order (parameter NFPHI + code). FILLPHI: the
// first E's variance takes the last phi, the D numbered as predictor t
// takes phi_t, and the covariances of two such D's the cross-product
// components; targets without a free code are skipped.
void FILLGAM(Run& run, const std::int32_t* isg, double* estimates, double* se, double* rse,
             const std::vector<double>& gamma, const std::vector<double>& gamma_se,
             const std::vector<double>& gamma_rse);
void FILLPHI(Run& run, const std::int32_t* isp, const ModerationDesign& d, double* estimates, double* se,
             double* rse, const std::vector<double>& phi, const std::vector<double>& phi_se,
             const std::vector<double>& phi_rse);

}  // namespace zav
