// The numerical kernel of the estimation: derivatives of the model moments,
// weight matrices, fit functions, gradient and information, the bounded and
// constrained step with its line search, one iteration, standard errors and
// the small bookkeeping routines. Used inside this folder by the phases and
// by the tests; the other subsystems reach the estimation through
// estimation.h.
//
// Storage, unless a routine says otherwise: a packed symmetric matrix of
// order n is its lower triangle by rows (element (i, j), j <= i, at
// i(i-1)/2 + j, 1-based); full matrices are column-major; `KD` is the
// row-offset table KD[i-1] = i(i-1)/2. Indices and codes keep their 1-based
// values. The current group is the one RECVAR made current (run.BWVARS).
// Parameter order of a group: free Phi, free Gamma, free Beta values; Beta
// values are held as elements of I - B (negated path coefficients).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"
#include "model/implied_moments.h"

namespace zav {

// The current group's model: codes, values (free ones in the estimate
// vector, fixed ones after it), the index lists of CINDEX and the products
// BINV = (I - B)^-1 and CNU = (BINV Gamma)' that CSIGMA leaves.
struct GroupModel {
  const std::int32_t* ISP = nullptr;  // packed N x N
  const std::int32_t* ISG = nullptr;  // M x N
  const std::int32_t* ISB = nullptr;  // M x M
  double* CE = nullptr;               // free values: Phi, Gamma, Beta
  double* FIXED = nullptr;            // fixed values: Phi, Gamma, Beta
  const std::int32_t* NPRH = nullptr;
  const std::int32_t* IPP = nullptr;
  const std::int32_t* NGC = nullptr;
  const std::int32_t* LPGC = nullptr;
  double* CNU = nullptr;          // N x M
  double* BINV = nullptr;         // M x M
  double* WN = nullptr;           // N reals of work for CSIGMA
  std::int32_t* IWORK = nullptr;  // M integers of work for CSIGMA

  double* PHIR(const Run&) const { return CE; }
  double* GAMR(const Run& run) const { return CE + run.BWVARS.NFPHI; }
  double* BETR(const Run& run) const { return CE + run.BWVARS.NFPHI + run.BWVARS.NFGAM; }
  double* PHIR1(const Run&) const { return FIXED; }
  double* GAMR1(const Run& run) const { return FIXED + run.BWVARS.NXPHI; }
  double* BETR1(const Run& run) const { return FIXED + run.BWVARS.NXPHI + run.BWVARS.NXGAM; }
  // The arrays CSIGMA reads at the current values.
  ImpliedMomentArrays implied(const Run& run) const {
    return {.ISP = ISP,
            .NPRH = NPRH,
            .IPP = IPP,
            .PHIR = PHIR(run),
            .ISG = ISG,
            .NGC = NGC,
            .LPGC = LPGC,
            .GAMR = GAMR(run),
            .ISB = ISB,
            .BETR = BETR(run),
            .FIXED = FIXED,
            .W = WN,
            .CNU = CNU,
            .BINV = BINV,
            .IWORK = IWORK};
  }
};

// Sigma of the measured variables (packed NV2, dependent V's then
// independent V's) at the current values, with BINV and CNU refreshed.
void model_sigma(Run& run, const GroupModel& g, double* sigma, int iteration, bool correlation);

// ---- Derivatives of the model moments (model_derivatives.cpp) ----

// The unit-diagonal rule of a correlation structure as DERIV applies it:
// with `correlation` the diagonal rows and the error parameters' columns
// are zeroed and, with `mark`, those parameters' `status` set to 50.
struct CorrelationRule {
  bool correlation = false;
  bool mark = false;
  std::int32_t* status = nullptr;
};
// DERIV: column k (leading dimension LDD >= NV2) of DER = packed
// d Sigma / d theta_k for the group's NFREE parameters; D (NV x N) = T Phi
// and E (NV x M) = D CNU; KD filled up to max(NV, NCONST + NFREE + 1).
// `negate_beta` refers the Beta columns to the stored (negated) values.
// `rule`: the unit-diagonal structure's rule (`CorrelationRule`).
void DERIV(Run& run, const GroupModel& g, bool negate_beta, int* KD, double* DER, double* D, double* E,
           const CorrelationRule& rule, int LDD);
// The unit-diagonal structure's rule on columns of d Sigma (DERIV's, or
// the central moments' of central_columns): the variances' rows out and
// the columns of the parameters that only fill the unit diagonal (an
// error's variance or path) zero, those marked 50 under `rule.mark`.
void unit_diagonal_columns(Run& run, const GroupModel& g, double* DER, const CorrelationRule& rule, int LDD);
// MLPY: D and E alone (see DERIV).
void MLPY(Run& run, const GroupModel& g, double* D, double* E, bool mean_structure);
// True when an independent variable other than the constant has a mean:
// a Phi element with V999 (the last independent V), free or fixed. DERIV's
// columns of a moment matrix are those of the central moments only while
// the constant is the one independent variable with a mean: with a mean of
// an independent factor they keep that mean's products, which the central
// moments do not have.
bool independent_means(const Run& run, const GroupModel& g);
// central_columns: the derivatives of the model's central moments in the
// packed layout with the constant last (the covariances about the model
// means, the means in the constant's row), n rows per free parameter in
// columns of leading dimension ld, for the first np free values; the
// model's matrices are left at the values.
void central_columns(Run& run, const GroupModel& g, int iteration, int np, int n, double* delta, int ld);
// With a mean of an independent factor (independent_means), or `always`,
// the central moments' derivatives (central_columns) in place of DERIV's
// raw columns, under `rule` again for a correlation structure with means;
// nothing otherwise. `always` serves a model whose factor means may all
// stand at 0 (the LM test's candidates), where DERIV's raw columns of them
// keep the products with the other means.
void central_mean_columns(Run& run, const GroupModel& g, int iteration, int np, int n, double* delta, int ld,
                          const CorrelationRule& rule, bool always = false);
// The derivatives of a correlation structure's moments by its rule
// (DERIV's columns, of leading dimension NV2); with means (`central`)
// those of its central block and the means (central_mean_columns, with
// `always`).
void correlation_columns(Run& run, const GroupModel& g, int* KD, double* DER, double* D, double* E,
                         const CorrelationRule& rule, bool central, bool always = false);

// ---- Weight matrices (weight_matrices.cpp, corrections.cpp) ----

// The correction terms of heterogeneous kurtosis and of correlation
// structures that the weight routines fill and the gradient, information
// and fit routines subtract.
struct CorrectionTerms {
  int method = 3;  // method code of the pass (1 LS ...)
  // Heterogeneous kurtosis: per-variable factors v (NV), the packed 2 x 2
  // matrix Chk, the pair u and 2 reals per parameter (t1_k, t2_k).
  const double* v = nullptr;
  double Chk[3] = {0.0, 0.0, 0.0};
  double u[2] = {0.0, 0.0};
  double* pairs = nullptr;
  // A moment-form group (V999 last): the weight of the means, V^-1 packed
  // of order NVOBS (V the central S or Sigma); W, Chk, u and the pairs
  // are then those of the central covariance block (WSIGMA fills it all).
  double* mean_weight = nullptr;
  // Correlation structures: Ccor (packed NV2), gcor (NV), X (NV x NPAR).
  double* Ccor = nullptr;
  double* gcor = nullptr;
  double* X = nullptr;
  bool kurtosis() const { return v != nullptr; }
  bool correlation() const { return Ccor != nullptr && gcor != nullptr; }
};

// The group's moments CFUNCT fits and WSIGMA weighs: `sigma` (written),
// the weight W (refreshed), the sample moments S and their log-determinant
// lns (CFUNCT's; WSIGMA does not read it).
struct FitMoments {
  double* sigma = nullptr;
  double* W = nullptr;
  const double* S = nullptr;
  double lns = 0.0;
};
// The work space a weight or function routine is lent: integers in iwork
// and reals in work (each routine says how many).
struct KernelWork {
  int* iwork = nullptr;
  double* work = nullptr;
};
// WSIGMA(mode, sigma, S, type, iteration, lnsigma, W, code): the weight
// matrix W (packed NV2) of weight type `type` (-1 keep, <= 1 identity, 2
// S-based, 3 Sigma-based, >= 4 S-based) and the residual sigma - S in place
// of `sigma`. Modes: 0 build W only (no inversion); 1 build, invert, form
// the residual; 2 function mode (rebuild and invert for type 3 only); 3
// and 4 the derivative modes (nothing more without heterogeneous kurtosis).
// With RGLSSW and type 2 the W passed in (the regularised matrix) is
// inverted instead of S. `code`: 0 inverted, 1 singular, 2 not positive
// definite (W is then zero, and lnsigma 0 for type 3). `work`: NV integers
// and 2 NV reals.
// With `ct` and run.SPECIFICATIONS.KanoCorrection > 0 the heterogeneous-kurtosis terms
// are formed (modes 2-4; `delta` the derivative matrix in modes 3 and 4,
// leading dimension NV2); `work` then needs 3 NV^2 + 2 NV reals. For a
// group in moment form they are taken in central form (see
// CorrectionTerms::mean_weight) and W holds the central weight of the
// covariance block, its constant's row zero but for a 1 in the corner.
// sigma, S and W come in `FitMoments`, iwork and work in `KernelWork`.
void WSIGMA(Run& run, int mode, const FitMoments& moments, int type, int iteration, double& lnsigma,
            int& code, const KernelWork& space, CorrectionTerms* ct = nullptr, const double* delta = nullptr);
// INVSM2: the packed 2 x 2 matrix C inverted in place by a sweep with
// tolerance tol; status 0 inverted, 1 a row could not be pivoted, 2 not
// positive definite.
void INVSM2(double* C, float tol, int& status);
// MLPSMD: d_i = sum_j A_ij B_ij = diag(A B), A and B packed of order n.
void MLPSMD(int n, const double* A, const double* B, double* d);
// ANLCOR(mode, e, S, W, delta, method): the correlation-structure terms
// Ccor, gcor and X of `ct` (mode 1 pass set-up, 2 function, 3 X only, 4
// derivative step). `work`: NV integers and 2 NV reals.
void ANLCOR(Run& run, int mode, const double* e, const double* S, const double* W, const double* delta,
            int method, CorrectionTerms& ct, int* iwork, double* work);
// Where a routine writes the gradient h and the information H (packed, row
// i shifted by shift * i places).
struct GradientInformation {
  double* h = nullptr;
  double* H = nullptr;
  int shift = 0;
};
// CORGRD: the gradient h = -o dF/dtheta and the information H = o times
// the Gauss-Newton Hessian (packed, row i shifted by shift * i places) of
// the corrected function F = 1/2 tr[(e W)^2] - gcor' Ccor gcor (method 1:
// W = I and the correction 1/2 gcor' gcor), with W and Ccor held fixed,
// for the group's NFREE parameters; `delta` the derivative columns
// (leading dimension NV2), the diagonals d_k = diag(dSigma_k W) taken from
// ct.X (ANLCOR mode 3 or 4 fills them). `work`: NV^2 (NFREE + 1) reals.
// h, H and shift come in `GradientInformation`.
void CORGRD(Run& run, const double* e, const double* W, const double* delta, const CorrectionTerms& ct,
            float o, double* work, const GradientInformation& result, int method);
// ELLCOR: g := a g - delta t z; H := a H - delta t t' (packed, row i
// shifted by shift * i places), n parameters.
void ELLCOR(double* H, double* g, int n, double delta, double z, const double* t, double a, int shift);

// ---- Reduced-gradient elimination (reduced_gradient.cpp) ----

// The reduced parameter space of n parameters under q linear equality
// constraints: PERM (1-based natural positions) lists the r = n - q
// independent parameters first, then the dependent ones; dependent i
// (reduced position r + i) is sum_j K(i, j) x_j - K(i, r + 1), K of q rows
// and r + 1 columns, column-major.
struct ReducedSpace {
  int n = 0, q = 0, r = 0;
  std::vector<int> perm;
  std::vector<double> K;
};
// PVTREC: the elimination by Gauss-Jordan with complete pivoting of the
// constraints sum_j C(j, k) x_j = CC(k) (C n x q, column-major); false
// with ERROR 4 when a pivot is not above tol.
bool PVTREC(Run& run, const float* C, const float* CC, int q, int n, float tol, ReducedSpace& out);
// REDUCEM: H (packed order n, natural order) becomes the reduced
// information H_ii + H_id K + K' H_di + K' H_dd K in its first r(r+1)/2
// places, g (n) the reduced gradient g_i + K' g_d in its first r.
void REDUCEM(const ReducedSpace& x, double* H, double* g);
// XPNDCE: the r independent estimates (reduced order) into all n, natural
// order, the dependent ones from K.
void XPNDCE(const ReducedSpace& x, const double* reduced, double* natural);
// XPNDIN: r reduced codes into n natural ones, the dependent ones -20.
void XPNDIN(const ReducedSpace& x, const std::int32_t* reduced, std::int32_t* natural);
// XPNDH: M (packed order r, reduced order) becomes T M T' (packed order
// n, natural order), T = [I; K].
void XPNDH(const ReducedSpace& x, double* M);
// XPNDP: the bounds from the reduced order back to the natural order;
// reduced_bounds the other way.
void XPNDP(const ReducedSpace& x, float* PMIN, float* PMAX);
void reduced_bounds(const ReducedSpace& x, float* PMIN, float* PMAX);
// ORTHCN: an orthonormal basis of the directions d with C' d = 0 (C n x q,
// column-major) into the first n - q columns of U (n x n, column-major),
// from the left singular vectors of C. Status 1 with NOTE 53, U not to be
// used, when the decomposition fails or C's q-th singular value is not
// above tol times its first (C of rank below q); else 0.
int ORTHCN(Run& run, int n, int q, const float* C, double* U, float tol);
// IN2CON: for each of the last m of the q constraints, the first and the
// last parameter with a non-zero coefficient into pairs (two per
// constraint); (0, 0) for a constraint on fewer than two parameters, and
// for all of them when skip (the independence pass) is set.
void IN2CON(int n, int q, int m, const float* C, std::int32_t* pairs, bool skip);

// ---- Robust covariance of several groups (robust_covariance.cpp) ----

struct HmatrsArguments {
  double* H = nullptr;  // packed information matrix, npack elements (in/out)
  double* A = nullptr;  // packed robust covariance, npack elements (out)
  long long npack = 0;  // packed size of all free parameters
  int n = 0;            // free parameters of the run (JLPGB)
  int groups = 0;
  const int* group_parameters = nullptr;  // free parameters of each group
  int previous_mode = 0;                  // evaluation mode of the pass just ended
  bool independence = false;
  bool copy_back = false;  // H takes the robust covariance
  int unit = 0;            // the information file
  // The final codes of the parameters: when given, those not pivoted
  // (code other than -20) leave their rows of H out of the product.
  const std::int32_t* status = nullptr;
};
// HMATRS: reads the information matrix back from the information file
// (the second record after an interaction pass) and, for the robust kinds
// 1 and 2, the group blocks of the middle matrix B that follow the
// records of HSAVE (one record of i reals per free parameter i of each
// group; a longer record gives its last i reals), and forms A = H B H. A file that ends early leaves A
// unformed, sets robust_kind to 0 and prints two warning lines. Two-level runs take B from H itself.
void HMATRS(Run& run, const HmatrsArguments& x, int& robust_kind);

// ---- Distribution-free gradient and information (distribution_free.cpp) ----

struct InteractionDerivativeInputs;

// The arguments of one ADFSUB call. The moments are the NV2 elements of
// the packed sample matrix, less the constant's own moment of a mean
// structure, or `moments` when the caller gives more (extra moments).
struct AdfArguments {
  const GroupModel* g = nullptr;
  double* delta = nullptr;  // derivatives, column k over the moments (out; in under function_mode)
  int ld = 0;               // leading dimension of delta (>= NV2)
  int moments = 0;          // the caller's moment count (0: as above)
  double* e = nullptr;      // residual Sigma - S (out with `sweep` or outside function mode)
  double* S = nullptr;      // sample moments (put back as they came)
  std::int32_t* status = nullptr;
  double* gamma = nullptr;  // in: Gamma; after the sweep -Gamma^-1
  int* KD = nullptr;        // DERIV's row table
  double* D = nullptr;      // DERIV's products (NV x N, NV x M)
  double* E = nullptr;
  bool sweep = false;          // sweep gamma now
  bool correlation = false;    // correlation structure: variance moments not swept
  bool function_mode = false;  // value and statuses only
  bool no_information = false;
  float o = 0.5f;                 // the group weight
  int iteration = -1;             // to CSIGMA; not negative: DERIV marks excluded parameters
  int status_offset = 0;          // function mode: the statuses are copied from here
  double* accumulator = nullptr;  // function mode: + 2 o e' Gamma^-1 e (reset at group 1)
  double* h = nullptr;            // out: -o dF/dtheta
  double* H = nullptr;            // out: o 2 Delta' Gamma^-1 Delta, packed, row i shifted by shift i
  int shift = 0;
  bool failed = false;  // out: a moment could not be swept
  // The pairwise-likelihood route: the group's ThresholdTotal thresholds
  // are the last moments (so `moments` = `ld` = NV2 + ThresholdTotal) and
  // the last parameters, their values after the model's in g->CE; DRVGCM
  // writes their rows and columns of delta. threshold_counts(k) = NCAT(k)
  // - 1 per item.
  bool pairwise = false;
  const std::int32_t* threshold_counts = nullptr;
  // A latent interaction model: the third-order rows of delta (after the
  // NV2 of the second order) and its product columns by INTDRV in this
  // mode (0 or 1); null otherwise.
  const InteractionDerivativeInputs* interaction = nullptr;
  int interaction_mode = 0;
};
// ADFSUB: the weight sweep, the residual and derivatives, and the gradient
// and information of F = e' Gamma^-1 e for the current group.
void ADFSUB(Run& run, AdfArguments& x);

// ---- Fit functions (fit_functions.cpp) ----

// FUNVL: F of kind 1 LS, 2 GLS/RLS, 3 ML, 4 moment weight for residual e
// (Sigma - S), weight W, ln|Sigma|, ln|S| and S of the current group;
// elliptical 1 turns kind 3 into the RLS form. e and S are as they came in.
// `work`: NV reals.
double FUNVL(Run& run, int kind, double* e, const double* W, double lnsigma, double lns, double* S,
             int elliptical, double* work, const CorrectionTerms* ct = nullptr);
// CTWSS: -tr(W e) for kinds 2 and 3, else minus the trace of e. Given the
// sample matrix S of a moment-form group, kinds other than 3 take the
// trace over the central covariance block (W's leading block for kind 2),
// the one the gradient's trace derivatives follow.
double CTWSS(Run& run, int kind, const double* W, const double* e, const double* S = nullptr);

// CFUNCT's saved scalars and outputs of one call.
struct FunctionValue {
  float value = 0.0f;  // the function value (capped at 1.7E38)
  bool valid = true;   // W inverted without trouble
  double trace = 0.0;  // z of the elliptical correction (when delta != 0)
  double lnsigma = 0.0;
};
// The elliptical scaling of the function value: a Q - delta z^2, and the
// switch that turns the reweighted form into the RLS form (FUNVL).
struct EllipticalScaling {
  double a = 1.0;
  double delta = 0.0;
  int elliptical = 0;
};
// CFUNCT: Sigma at the current values into `sigma` (left as the residual
// Sigma - S), the weight refresh of `method`, and the function value with
// the elliptical scaling a Q - delta z^2.
// With a correlation structure `ct` receives the refreshed terms of ANLCOR
// (mode 2) and the value is corrected by them; under heterogeneous
// kurtosis (`ct` with v) W is the kurtosis-scaled weight, Chk and u are
// refreshed and the value is corrected by them (`work` 3 NV^2 + 2 NV
// reals). The moments come in `FitMoments`, the scaling in
// `EllipticalScaling`.
FunctionValue CFUNCT(Run& run, const GroupModel& g, const FitMoments& moments, int method, int iteration,
                     const EllipticalScaling& scaling, int* iwork, double* work,
                     CorrectionTerms* ct = nullptr);

// ---- Gradient and information (gradient.cpp, information.cpp) ----

// Reals of the product area that CGSTAR fills and CH reads.
long long gradient_products_size(const Run& run);
// CGSTAR: G*(k) = tr[W R W dSigma_k] and trace(k) = tr[W dSigma_k] for the
// group's NFREE parameters (Beta referred to the stored values), R the
// residual, W the weight (the identity under LS). Leaves in `products`
// each parameter's rank-two factors dSigma_k = s_k (x y' + y x') with W x
// and W y, which CH reads.
// With `central` (a group in moment form, V999 last) the derivatives are
// taken in central form, d Sigma_c in the covariance block and d mu in
// the constant's row (the constant's own moment 0), and R and W are to be
// in that form too (central_moment_form).
void CGSTAR(Run& run, const GroupModel& g, const double* R, const double* W, double* gstar, double* trace,
            double* products, const CorrectionTerms* ct = nullptr, bool central = false);
// True when the current group's moments are held in moment form (raw
// second moments, the constant V999 last with the means in its row).
bool moment_form(const Run& run);
// The residual and weight of the LS and GLS functions of a moment-form
// group in the central form that CGSTAR takes with `central`: Rc the
// residual Sigma - S with the covariance block centred (mean residuals in
// the last row, 0 in the corner), Wc the identity (method 1) or W with
// the constant's row cleared but for a 1 in the corner (the leading block
// of the inverse of the moment matrix is the inverse of the covariance
// matrix). R, S, W packed of order NV; `work` 2 NV2 + NV reals.
void central_moment_form(Run& run, int method, const double* R, const double* S, const double* W, double* Rc,
                         double* Wc, double* work);
// CH: H(a, b) = D tr[W dSigma_a W dSigma_b] at position C a + a(a-1)/2 + b
// from the products of the preceding CGSTAR call (same group, values and
// W); the first C places of each row are not touched.
// With `ct` of a moment-form group under heterogeneous kurtosis (its
// mean_weight set, CGSTAR called with `central` and the corner of W 0)
// CGSTAR adds 2 e_mu' Wm d mu_k and CH D 2 d mu_a' Wm d mu_b, the means'
// part with their own weight Wm.
void CH(Run& run, const double* products, double* H, int C, float D, const CorrectionTerms* ct = nullptr);
// The gradient of a heterogeneous-kurtosis pass (HKGLS, HKRLS) at the
// current values: `residual` holds e = Sigma - S, W the pass's weight and
// `ct` Chk and u as the function evaluation (WSIGMA mode 2) left them.
// DERIV's columns give the pairs (WSIGMA mode 3) and CGSTAR adds the
// kurtosis terms; a moment-form group is taken in central form, its means
// weighted by ct's mean weight. `halved` receives ct with Chk halved,
// which CH takes for the information.
struct KurtosisGradient {
  int method = 2;
  const double* S = nullptr;
  double* residual = nullptr;
  double* W = nullptr;
  CorrectionTerms* ct = nullptr;
  CorrectionTerms* halved = nullptr;
  int* KD = nullptr;
  double* delta = nullptr;  // NV2 x NFREE
  double* d = nullptr;      // NV x N
  double* e = nullptr;      // NV x M
  KernelWork work;
  double* central_r = nullptr;  // NV2 each, and 2 NV2 + NV reals of work:
  double* central_w = nullptr;  // a moment-form group's central form
  double* central_work = nullptr;
};
void kurtosis_gradient(Run& run, const GroupModel& g, const KurtosisGradient& k, double* gstar, double* trace,
                       double* products);

// FISHER: the expected information of the current group's parameters
// over its missing-data patterns, into the bordered rows of H (element
// (a, b) at C a + a(a-1)/2 + b, 1-based) for the NFREE parameters:
//   H = D sum_p z_p tr(W_p dSigma_a W_p dSigma_b) / total,
// `moments` the model moment matrix (packed NV2; in moment form with the
// constant last, which is present in every pattern), W_p the inverse of its
// block of the variables present in pattern p embedded in zeros (from an
// incremental sweep), z_p the pattern's cases or, with case weights, the
// sum of their weights. The group's incomplete data come in `data`: the
// cases (leading dimension ld, weight in patterns.weight_column; a
// pattern whose weight is missing adds nothing), the patterns, the
// complete cases and `total`, the weight total (weight_total). The
// complete pattern (pattern 1 when complete_cases > 0) takes W as given.
// The products of each pattern are formed by CGSTAR from W_p with the full
// code matrices. Returns false when some block could not be swept (its
// partly swept inverse still counts). `products`: gradient_products_size
// reals.
struct IncompleteData;
bool FISHER(Run& run, const GroupModel& g, const double* moments, const double* W, const IncompleteData& data,
            double* H, int C, float D, double* products);

// ---- Observed information (observed_information.cpp) ----

struct ObservedArguments {
  int method = 3;             // 3 ML: W = Sigma^-1 at every point
  const double* S = nullptr;  // NV2 moments the estimates were fitted to
  const double* W = nullptr;  // NV2 fixed weight of the other methods
  // HKGLS, HKRLS: the pass's kurtosis terms (their factors and mean
  // weight are read) and the row-offset table DERIV fills.
  const CorrectionTerms* kurtosis = nullptr;
  int* KD = nullptr;
};
// The step of a coordinate at x: 1e-4 max(1, |x|), rounded so that
// (x + h) - x is h.
double observed_step(double x);
// OBSRVD: H(a, b) = D d2F / dtheta_a dtheta_b at position C a + a(a-1)/2 + b
// (as CH places it), F the function whose gradient CGSTAR gives, with the
// moments S the estimates were fitted to: central differences of that
// gradient with steps h and 2h extrapolated, the two values of each
// off-diagonal element averaged. Raises run.ObservedAsymmetry to the mean
// squared difference of those values; a singular Sigma at a stepped point
// gives WARNING 62. The free values of g are restored and Sigma's work
// arrays (CNU, BINV) computed again at them. LS and GLS of a group in
// moment form differentiate the function of the central moments and the
// means, as the estimation does.
void OBSRVD(Run& run, const GroupModel& g, const ObservedArguments& x, double* H, int C, float D);
// True when the current group's analysis takes the observed information:
// covariance and mean structures (ANALYSIS=MOMENT) by the normal-theory
// methods without correction terms, also of incomplete data by ML,
// covariance structures by ELS, EGLS and ERLS (mean structures of complete
// data too) and, one group's or several, covariance and mean structures by
// HKGLS and HKRLS.
bool observed_information_built(const Run& run);

// ---- Step and line search (parameter_step.cpp, step_length.cpp) ----

// What STEP hands its line writer after a step of a test process: the
// swept matrix A with the objective cell's position `corner`, the step
// count, the item with its 8-character label and its group (0 with one
// group), the increment and its probability, the test mode (-1 Wald, 0
// LM), the level and the no-probability flag.
struct StepLine {
  const double* A = nullptr;    // the swept matrix
  long corner = 0;              // its objective cell (1-based)
  int step = 0;                 // the step count
  int item = 0;                 // the row that entered or left
  const char* label = nullptr;  // 8 characters
  int group = 0;                // 0 with one group
  double increment = 0.0;       // the step's statistic
  double increment_prob = 0.0;  // its probability on 1 df
  int test_mode = 0;            // -1 Wald, 0 LM
  float level = 0.0f;           // the test's level
  int noprob = 0;               // non-zero: no cumulative probability (LM)
};
// The line writer of a stepwise test (CHIVAL of the model tests), called
// by STEP after every step of a test process with the step's `StepLine`,
// the step code (in and out: 8 rejects the step, 9 ends a process 1 after
// it) and the process code (in and out).
using StepLineWriter = void (*)(Run& run, const StepLine& line, int& step_code, int& process);

struct StepArguments {
  double* A = nullptr;        // bordered packed matrix, order NSTEP
  const float* C = nullptr;   // LDC x NCON constraint coefficients
  const float* CC = nullptr;  // NCON constants
  const double* X = nullptr;  // NPAR estimates
  const double* G = nullptr;  // NPAR gradient
  const float* PMIN = nullptr;
  const float* PMAX = nullptr;
  std::int32_t* STATUS = nullptr;  // NSTEP status codes
  double* DELTA = nullptr;         // NPC step / multipliers
  double* DIAG = nullptr;          // NSTEP
  double* TOLER = nullptr;         // NPAR
  double* ROW = nullptr;           // NSTEP
  const int* KD = nullptr;
  int NPAR = 0, NCON = 0, NPC = 0, NSTEP = 0, NCORNER = 0;
  double CORNER = 0.0;
  float TOL = 1.0e-6f;
  bool OK = true;
  int BACKWARD = 0;
  int LDC = 0;
  const std::int32_t* CHIROW = nullptr;
  int MODE = 0;
  float CRIT = 0.0f, FAC = 1.0f;
  int NLIST = 0;
  const std::int32_t* LIST = nullptr;
  bool EXEMPT = false;
  const std::int32_t* EXFLAG = nullptr;
  // Test modes: the line writer, the items' labels (8 characters each) and
  // whether the run has several groups (the item's group then comes from
  // SMPLNO: of the row itself in a backward step, of the parameter number
  // LIST(NLIST + row) in a forward one).
  StepLineWriter LINE = nullptr;
  const char* LABELS = nullptr;
  bool GROUPS = false;
};
// STEP: the bounded, constrained scoring step by sweeping the bordered
// matrix (see parameter_step.cpp).
void STEP(Run& run, StepArguments& s);
// SYMPRO: A (packed order N) := C C', C N x M by columns (4-byte).
void SYMPRO(double* A, const float* C, int N, int M);
// The start values PRESTP checks: the NPAR estimates X with their bounds
// PMIN, PMAX, and the NCON linear constraint rows C (NPAR coefficients a
// row) with their constants CC.
struct StartValues {
  double* X = nullptr;
  const float* PMIN = nullptr;
  const float* PMAX = nullptr;
  int NPAR = 0;
  const float* C = nullptr;
  const float* CC = nullptr;
  int NCON = 0;
};
// The arrays PRESTP lends to its step onto the constraints: the bordered
// packed matrix A with its diagonal positions KD, the step DELTA, the
// status codes STATUS and the step's rows DIAG, TOLER, ROW.
struct StartStepWork {
  double* A = nullptr;
  const int* KD = nullptr;
  double* DELTA = nullptr;
  std::int32_t* STATUS = nullptr;
  double* DIAG = nullptr;
  double* TOLER = nullptr;
  double* ROW = nullptr;
};
// PRESTP: status codes, clamping into the bounds and, when the start values
// violate the linear constraints, one bounded least-squares step onto
// them. Fills NPC, NSTEP, NCORNER; may change X, STATUS, TOL (0 becomes
// 0.001) and NERR (ERROR 3). The values come in `StartValues`, the work
// arrays in `StartStepWork`.
void PRESTP(Run& run, const StartValues& start, const StartStepWork& work, int& NPC, int& NSTEP, int& NCORNER,
            bool& OK, float& TOL);

// NEWALF(amin, count, a, f, ok, alpha): next step length of the line
// search; a, f, ok are the three slots (index 0..2 for slots 1..3).
void NEWALF(float amin, int& count, float* a, float* f, bool* ok, float& alpha);
// QUADFIT(a, f, ok): the minimum of the parabola through (0, f1),
// (a2, f2), (a3, f3), or a2/2.
float QUADFIT(const float* a, const float* f, const bool* ok);

// ---- Standard errors (standard_errors.cpp) ----

// CSE(unit, divisor, se, n, cov, names, offset): se(i) =
// sqrt(cov(r, r) / divisor), r = i + offset; a non-positive or undefined
// variance gives 0, a zeroed diagonal and the zero-variance line.
// names: 8 characters per parameter.
void CSE(Run& run, int unit, double divisor, double* se, int n, double* cov, const char* names, int offset);
// CSE without its lines: the parameters (from 1) whose variance was set to
// 0, for the report to write their lines where it shows the errors.
std::vector<int> covariance_standard_errors(double divisor, double* se, int n, double* cov, int offset);
// HLS(info, cov, hinv, work, kd, se, n, count, names): C = B A B with B
// the first record of unit 1 (count reals, the swept LS matrix) and A the
// middle matrix `info`; se(i) = sqrt(C(i, i) / GroupDivisor), 0 with CSE's
// zero-variance line when C(i, i) <= 0.
void HLS(Run& run, const double* info, double* cov, double* hinv, double* work, const int* kd, double* se,
         int n, int count, const char* names);

// ---- Bookkeeping (bookkeeping.cpp) ----

void DIRFLG(Run& run, std::int32_t* marks, const std::int32_t* isp, const std::int32_t* isg, int& count,
            bool count_on);
void INTFIX(Run& run, const std::int32_t* marks, const double* values, std::int32_t* status, double* cov,
            double* se, int mode);
void WGTFIX(int n, double* G, const double* a, const double* b);
void CEMEAN(Run& run, double* ce, const float* C);
void COPYH(const double* H, double* D, int n, int k0, const int* KD);
void SCHINV(Run& run, double* H, const std::int32_t* status, const int* kd, int k0);
// HSAVE: H (and the second record) on the information file and, with the
// LM test, the rows of the constraints JNCON: their coefficients at the
// JLPGB model parameters, the packed block of their multipliers'
// covariance and the multipliers. With the thresholds as parameters
// (`route`) H's constraint rows follow all the route's parameters, the
// model's among them at their own places.
struct RouteRows {
  int parameters = 0;          // the route's parameter count, the thresholds included
  const int* model = nullptr;  // each model parameter's place among them, 0-based
};
void HSAVE(Run& run, const double* H, const double* g, int unit, int count, double* S, int mode,
           const RouteRows* route = nullptr);
void HREAD(Run& run, double* H, int unit, int count);
void MERGWT(int nobs, int nv, int t, const double* A, double* W);
// MOVTHD: the thresholds of each categorical variable, in order.
void MOVTHD(Run& run, const std::int32_t* counts, const double* table, double* out);

// ---- Estimate copies (estimate_copy.cpp) ----

// PREELP / PREADF: whether the elliptical / distribution-free pass follows
// and its start (see estimate_copy.cpp).
void PREELP(Run& run, int& pass, double* CE, const double* StartCE, double* sigma, const double* sigma_copy,
            int& restart, int& limit, int method);
void PREADF(Run& run, int& pass, double* CE, const double* StartCE, double* sigma, const double* sigma_copy,
            int& limit, int& restart);
// turn_beta_sign: the M x M Beta values coded by `isb` (free ones in
// `betr`, fixed ones in `betr1`) between the working I - B form and the
// printed sign: v becomes -v, 1 - v on the diagonal (its own inverse).
void turn_beta_sign(const std::int32_t* isb, double* betr, double* betr1, int M);
// RFIBCE: the Beta blocks of the current group's estimate vector `ce`
// (free ones after the Phi and Gamma values, fixed ones after the free
// values and `after_free` more) back to the working sign when they are in
// the printed sign; clears run.BetaPrintedSign. `mode` 2 both blocks, 1
// the fixed block only.
void RFIBCE(Run& run, double* ce, int after_free, int mode);

// ---- Default start values (start_values.cpp) ----

void GTROWS(int nrows, const int* rows, const double* A, int lda, int ncols, double* B);

}  // namespace zav
