// The interaction models: the counts and pairs behind the interaction
// records of a group (layout in common/interactions.h), the parameter
// flags of product variables, the simulation set-up, and the product
// variables formed case by case from the data copy. The data input
// (RAWDAT) calls INTFLL; the driver's phases call the rest.
//
// The product-pair table IPAIR is 2 x N (N = run.INTCOM.NAUG, the independent
// variables V, F, E, D in that order), column j at pairs[2(j-1)] and
// pairs[2(j-1)+1]: (j, 0) for an ordinary variable, the two factors'
// independent indices for the disturbance of a product factor, first word
// 0 for the constant V999 (independent variable 1 when the group has an
// independent V).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav {

// INTCNT: classifies the `count` records by their fourth word (negative: F
// products, then 0 or less: V products, positive: third-order records) and
// sets FProductCount, VProductCount, ThirdOrderCount, LargestVProduct and
// NAUG for the current group.
void INTCNT(Run& run, int& count, const std::int32_t* records);

// INTPAT: IPAIR of the current group from its F records and Gamma codes
// (M x N by columns); `pairs` has 2N words.
void INTPAT(Run& run, const std::int32_t* records, int count, const std::int32_t* isg, std::int32_t* pairs);

// INTDIR: flags[c - 1] = 1 for every free Phi code c that is a variance or
// covariance of product variables (flags are set, never cleared); returns
// their number when `counting`, else 0.
int INTDIR(Run& run, const std::int32_t* pairs, const std::int32_t* isp, std::int32_t* flags, bool counting);

// Where INTCON writes its constraints: the coefficients `ct` (JLPGB per
// constraint), the constants `rhs`, and the parameters of the earlier
// groups that come before the group's (`offset`).
struct ConstraintColumns {
  float* ct = nullptr;
  float* rhs = nullptr;
  int offset = 0;
};

// INTCON: the constraint of each product factor of the current group
// whose V999 coefficient is free: its mean equals the covariance of its
// two factors. Mode 1 counts them into NINCON and refuses F products
// unless V999 is the group's only independent V (the moments take V999 as
// independent variable 1); any other mode writes each as column NINCON of
// `out`'s coefficients (the group's parameters after its `offset`) with
// its constant in rhs[NINCON - 1], and prints its line: " (F7,V999) = (F1,F3)", or the
// fixed covariance 0, 1 or its G11.4 value. `pairs` receives IPAIR;
// `phir1` holds the group's fixed values.
void INTCON(Run& run, int mode, const std::int32_t* records, int count, std::int32_t* pairs,
            const std::int32_t* isp, const std::int32_t* isg, const double* phir1,
            const ConstraintColumns& out);

// INTLBL: appends to `line` "(", the group number and "," when the run has
// several groups, the label of i (the dependent F at dependent index i when
// `dependent_f`, else independent variable i), ",", the label of
// independent variable j and ")".
void INTLBL(Run& run, std::string& line, int i, int j, bool dependent_f);

// The current group's Phi codes (ISP), Gamma codes (ISG) and Phi values,
// free (phir; INTSIG3 replaces the product (co)variances by their implied
// values) and fixed (phir1).
struct InteractionCodes {
  const std::int32_t* isp = nullptr;
  const std::int32_t* isg = nullptr;
  double* phir = nullptr;
  const double* phir1 = nullptr;
};

// The moments of a latent interaction model (interaction_moments.cpp).
// Independent indices are 1-based; PHI3 is N x N x N, (i, j, k) at
// (i-1) + N((j-1) + N(k-1)); total effects are M x N by columns as Gamma.
//
// VLP: the covariance of independent variables i and j from the Phi codes
// (VALP), 0 for the constant V999 with itself. SIG246: the moment of
// order 0, 2, 4 or 6 of the zero-mean normal variables x[0..order-1]
// (other orders 0).
double VLP(Run& run, int i, int j, const std::int32_t* isp, const double* phir, const double* phir1);
double SIG246(Run& run, int order, const int* x, const std::int32_t* isp, const double* phir,
              const double* phir1);
// INTPH2: XIMEAN (1 for V999, the factors' covariance for a product, else
// 0), and every free Phi value that is a (co)variance of products replaced
// by its implied value.
void INTPH2(Run& run, const std::int32_t* pairs, const std::int32_t* isp, double* phir, const double* phir1,
            double* ximean);
// INTPH3: the third central moments of the independent vector into phi3.
void INTPH3(Run& run, const std::int32_t* pairs, const std::int32_t* isp, const double* phir,
            const double* phir1, const double* ximean, double* phi3);
// disturbance_covariances: visit(a, c, d, h, code) for every F record of
// factors a and c whose product disturbance d has the free Phi code `code`
// with the independent F h.
void disturbance_covariances(Run& run, const std::int32_t* records, int nfint, const std::int32_t* isg,
                             const std::int32_t* isp,
                             const std::function<void(int a, int c, int d, int h, int code)>& visit);
// INTPH3C: a free covariance of a product disturbance with an independent
// F carries the third moment of the three factors into phi3.
void INTPH3C(Run& run, const std::int32_t* records, int nfint, const std::int32_t* isg,
             const std::int32_t* isp, const double* phir, double* phi3);
// contract3: sum over a, b, c of t(i, a) t(j, b) t(l, c) x(a, b, c), t the
// M x N total effects by columns and x N x N x N.
double contract3(const double* total, int m, int n, int i, int j, int l, const double* x);
// INTSIG3: IPAIR, XIMEAN and the product (co)variances; with third-order
// records (the counts of INTCNT) also PHI3, each record's model moment as
// the second of its two values and residuals[r] = model - sample.
void INTSIG3(Run& run, const std::int32_t* records, int count, double* values, const InteractionCodes& codes,
             const double* total, double* residuals, std::int32_t* pairs, double* ximean, double* phi3);
// INTSIGX: out[r] = the sample moment (kind 1), the model moment (2) or
// model minus sample (other kinds) of third-order record r.
void INTSIGX(Run& run, const double* values, double* out, int kind);
// INTSIGM: the constant's row of the packed model moments of order p (the
// constant the last variable, the dependent V's first): element (p, e),
// e = 1..NDV, becomes the total effect of V999 on V e, the mean that the
// product factors' means reach it through. `total` is M x N by columns.
void INTSIGM(Run& run, const double* total, double* sigma, int p);
// INTDMU: dmu (N x nphi by columns) = 1 at (product, free code of its
// factors' covariance), else 0.
void INTDMU(Run& run, const std::int32_t* pairs, const std::int32_t* isp, int nphi, double* dmu);

// The derivatives with respect to the free Phi codes 1..nphi
// (interaction_derivatives.cpp).
//
// PRTITN: advances `state` (0 at the start) to the next pair of positions
// p < q of list[0..order-1] holding j and i, in lexicographic order, and
// puts the other entries into `rest`; false (state 0) when none is left.
bool PRTITN(int order, const int* list, int j, int i, int* rest, int& state);
// DSIG246: the derivative of SIG246 of the ascending list with respect to
// the covariance of (j, i), j <= i: for order 2 whether the list is (j, i),
// for 4 and 6 the sum over PRTITN's pairs of the moment of the rest.
double DSIG246(Run& run, int order, const int* list, int j, int i, const std::int32_t* isp,
               const double* phir, const double* phir1);
// INTDPH2: dphi (N x N x nphi) the derivatives of the covariances of the
// independent variables, products included, and 1 for a free covariance
// of a product disturbance with an independent F. INTDPH3: dphi3 (N x N x
// N x nphi) those of PHI3, with 1 at the six orderings of (h, a, b) for
// the free covariance of h with the disturbance of the product of a and b.
// Both take XIMEAN, the product (co)variances (INTPH2) and dmu (INTDMU) of
// the current values; values at or below 1.0E-6 in magnitude stay 0.
void INTDPH2(Run& run, const std::int32_t* records, int nfint, const std::int32_t* pairs,
             const InteractionCodes& codes, const double* ximean, const double* dmu, int nphi, double* dphi);
void INTDPH3(Run& run, const std::int32_t* records, int nfint, const std::int32_t* pairs,
             const InteractionCodes& codes, const double* ximean, const double* dmu, const double* dphi,
             int nphi, double* dphi3);
// INTDRV1: every column of the derivative matrix (rows x columns, leading
// dimension ld) that belongs to a free (co)variance of product variables
// is moved onto the base parameters by DPHI's chain rule and cleared.
void INTDRV1(Run& run, const std::int32_t* pairs, const std::int32_t* isp, const double* dphi, int nphi,
             double* delta, int rows, int ld);
// INTDRV2, INTDRV3: the tied pairs (two run parameter numbers each) of the
// current group, whose parameters follow the `earlier` ones of the earlier
// groups and number `nfree`: INTDRV2 replaces both columns by their mean,
// INTDRV3 adds the second to the first and clears the second.
void INTDRV2(const std::int32_t* tied, int npairs, int earlier, int nfree, double* delta, int rows, int ld);
void INTDRV3(const std::int32_t* tied, int npairs, int earlier, int nfree, double* delta, int rows, int ld);
// What INTDRV reads of the current group: its interaction records (the
// counts of INTCNT), the code matrices and values, the total effects (M x
// N), (I - B) inverse (M x M, null when Beta has no off-diagonal code), the
// run's tied pairs with the parameters of the earlier groups, and the
// number of second-order rows of the derivative matrix.
struct InteractionDerivativeInputs {
  const std::int32_t* records = nullptr;
  int count = 0;
  const std::int32_t* isp = nullptr;
  double* phir = nullptr;
  const double* phir1 = nullptr;
  const std::int32_t* isg = nullptr;
  const std::int32_t* isb = nullptr;
  const double* total = nullptr;
  const double* inverse = nullptr;
  const std::int32_t* tied = nullptr;
  int npairs = 0;
  int earlier = 0;
  int second_order_rows = 0;
};
// INTDRV: refreshes the moments, writes the third-order rows of the
// derivative matrix (leading dimension ld; columns the NFPHI Phi, NFGAM
// Gamma and the Beta parameters, a Beta column for the value as held, of
// reversed sign), moves the product (co)variance columns onto their base
// parameters and treats the tied pairs by INTDRV2 (mode 0) or INTDRV3 (1).
void INTDRV(Run& run, const InteractionDerivativeInputs& in, double* delta, int ld, int mode);

// The weight of a distribution-free fit of the n extended moments: Gamma
// (packed) as swept, -Gamma^-1, the constant's own moment (number
// `constant`), which is no datum, an identity row; false when Gamma is
// singular or not positive definite.
bool interaction_swept_weight(Run& run, std::vector<double>& gamma, int n, int constant);

struct GroupModel;
// The LM test of a latent interaction model fitted by LS or AGLS
// (interaction_lm.cpp): for the expanded model g of the current group at
// its values, the gradient h = -w dF/dtheta and the information H = 2w
// Delta'W Delta (packed) of F = e'W e, W = I or Gamma^-1, over the extended moments (central
// covariances, means, third-order moments; the constant's own moment left
// out), the product (co)variance columns moved onto their factors'.
// `table` holds the groups' blocks one after the other (each a count word
// and its records), `values` their INTVAL pairs; `group` is the group whose
// block is read. S the sample moments (raw, packed NV2); false when ADFSUB
// fails.
// With `middle`, also the robust test's middle matrix 2w Delta'E Gamma E
// Delta (packed, the group's parameters; E drops the constant's moment)
// from the group's Gamma in run.InteractionFourthMoments; left empty when
// that is missing.
// Where the LM test's gradient and information of a group go: the
// information H (packed), the gradient h, and with `middle` also the
// robust test's middle matrix.
struct LmGradientInformation {
  double* H = nullptr;
  double* h = nullptr;
  std::vector<double>* middle = nullptr;
};

bool interaction_lm_gradient_information(Run& run, const GroupModel& g, const std::int32_t* table,
                                         double* values, const double* S, float w, bool distribution_free,
                                         const LmGradientInformation& out, int group = 1);
// The expanded model's moments are an interaction model's extended ones:
// the run's table has F products and the fit was LS or AGLS.
bool interaction_lm_extended(const Run& run, const std::int32_t* table);
// The LM test of an interaction model fitted by AGLS: each group's weight
// the inverse of the extended Gamma its LS statistics kept (of several
// groups one after another; `distribution_free` above; false when that
// Gamma is missing or singular).
bool interaction_lm_distribution_free(const Run& run, int method);
// The robust LM test of an interaction model: a group, or several, fitted
// by LS with the ROBUST option and no equality constraints but the
// generated ones that tie the products' means (the candidates are
// conditioned on them), the groups' extended Gammas kept.
bool interaction_lm_robust(const Run& run);

// The higher moments of the data (interaction_higher_moments.cpp).
//
// MINRES1: the one-factor minimum-residual loadings of the h x h
// correlation matrix R (full); returns the place (1-based) of the largest
// loading in magnitude, the later one on a tie.
int MINRES1(const std::vector<double>& R, int h, std::vector<double>& loading);
// INT3FL: when the job gave no third-order statement, chooses for each F
// product one indicator of the product factor and of each of its factors
// (the one with the largest one-factor loading among several, searching
// through at most 11 layers of factors), stores the three dependent-V
// places ascending in its third-order record and lists them under "ZAV
// CHOSE THESE 3RD-ORDER MOMENTS FOR F-INTERACTIONS:". `covariance(i, j)`
// gives the sample covariance of dependent V's i and j. Returns 0, or the
// factor for which no indicator exists (ERROR 46).
int INT3FL(Run& run, const std::int32_t* frecords, std::int32_t* third, const std::int32_t* isg,
           const std::int32_t* isb, const std::function<double(int, int)>& covariance);
// INTFRTH: the packed m x m covariance (divisor n - 1) of the cases' moment
// vectors (m = p(p+1)/2, then p + 1 with means, then one per third-order
// record): d_i d_j by rows, the raw values and 1, and d_i d_j d_l - (d_i
// s_jl + d_j s_il + d_l s_ij); with means the constant's diagonal is 1.
// `cases` holds the p model V's by columns (leading dimension ld), S their
// packed sample covariances.
void INTFRTH(Run& run, int n, int p, const double* cases, int ld, const double* means, bool with_means,
             const std::int32_t* third, const double* S, double* fourth);
// INT3RD: the table of the third-order records' sample (kind 1) or model
// (2) moments or residuals, sample minus model (3); `values` holds the
// records' two values each.
void INT3RD(Run& run, int kind, const std::int32_t* third, const double* values);

// The corrections of an interaction model (interaction_corrections.cpp).
// delta is the m x n derivative matrix of the group's moments (by
// columns), `tied` the run's NINCON pairs of tied parameters (run-wide
// numbers, the group's after `offset` earlier parameters).
//
// INTCOR: P (packed, order m) becomes the packed n x n matrix (P delta)' B
// (P delta) with tied parameters sharing the first's row and column; row
// offset + i of the packed run matrix gets `offset` zeros and -2r P(i, 1..i).
void INTCOR(Run& run, const double* delta, const double* B, float r, int m, int n, const std::int32_t* tied,
            int offset, double* P, double* run_matrix);
// INTCHI: chi (0 at the first group) += cases e'Xe, X = 2r (A delta) V
// (A delta)' - A, V packed of order n, A packed of order m.
void INTCHI(Run& run, const double* delta, const double* V, const double* A, float r, const double* e, int m,
            int n, double cases, double& chi);
// How INTROB forms R: V R V with `full_covariance`, the first moment
// skipped with `skip_first`, and with means the constant's moment of order
// p (p(p+1)/2 + p + 1) taken out of U. `independence` (m values, or none)
// is the diagonal of the independence model's residual weight U0 over the
// moments, 0 where that model fits a moment exactly; with it T0 takes
// tr(U0 Gamma).
struct InteractionRobustForm {
  bool full_covariance = false;
  bool skip_first = false;
  bool with_means = false;
  int p = 0;
  const double* independence = nullptr;
};
// INTROB: U = I + 2r Y V Y' (Y = I delta, the constant's diagonal 0 with
// means), R = 2r Y' Gamma Y (V R V with `full_covariance`), written row by
// row to the job scratch unit when it is open and to R (packed n) when not
// null; the traces of U Gamma (and of U0 Gamma) accumulate in
// run.InteractionTrace.
void INTROB(Run& run, const double* delta, const double* V, const double* Gamma, float r, int m, int n,
            const InteractionRobustForm& form, double* R);

// INTSIM1: before the data of a replication are simulated, means[k] = the
// Phi value of the two factors of F record k (the mean of their product),
// and word 4 of the record becomes the largest Gamma column of its row
// with a non-zero code (the product's disturbance; 0 when none). INTSIM2
// sets word 4 of every F record back to -1.
void INTSIM1(Run& run, std::int32_t* records, int count, const std::int32_t* isp, const std::int32_t* isg,
             const double* phir, const double* phir1, double* means);
void INTSIM2(Run& run, std::int32_t* records, int count);

// INTPRP: copies the current group's data (run.SPECIFICATIONS.IUNIT of kind run.SPECIFICATIONS.IFMT, 1
// free format, 2 under the compiled FORMAT `format`, 3 binary records of
// run.SPECIFICATIONS.IVB reals) into the scratch file JUNK&&<group>.DAT of the run's
// private folder, one binary record of run.SPECIFICATIONS.IVB reals per case read, and
// makes it the group's data (run.SPECIFICATIONS.IFMT = 3). The means of the input
// variables over the cases that will enter the moments go to
// run.InteractionMeans. Returns the number of cases read; a scratch file
// that cannot be opened gives ERROR 122 and raises NERR.
int INTPRP(Run& run, const std::int32_t* format);

// INTFLL: the `nvint` V products of one case, in record order, into
// x[product - 1]: (w1 (a - mean a)) (w2 (b - mean b)) for the components a
// and b, an input variable (number <= `ninput`) centred by `means`, an
// earlier product taken as it is; a missing component (|value| >= `mark`)
// makes the product `mark`. `weights` holds the two weights of each record.
void INTFLL(int nvint, const std::int32_t* records, const double* weights, const double* means, double mark,
            int ninput, double* x);

}  // namespace zav
