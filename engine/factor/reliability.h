// The reliability kernels of the folder: the coefficients computed after
// every estimated model, the short-scale and split-half searches, the
// minimum trace factor analysis and its quadratic programming solver.
// Packed symmetric matrices hold the lower triangle by rows.
#pragma once

#include "common/run.h"

namespace zav {

// ISCVRS: decides whether the current group's model is a covariate model
// (one dependent F whose equation holds covariates, every dependent V
// reached from it through the Beta codes): sets RELINF.COVBASED and
// COVFACTOR (the F's dependent position), or prints NOTE 28, 29 or 30
// (only the decision when `notes` is false). The covariates are the
// independent V's less a last V999. iwork: M ints.
void ISCVRS(Run& run, const std::int32_t* ISG, const std::int32_t* ISB, int* iwork, bool notes = true);

// ALFCRON: Cronbach's alpha of the first n variables of packed S; 0 for n
// <= 1.
double ALFCRON(const double* S, int n);

// ALFCOVA: alpha of the first q of the p variables of packed S in
// results[0]; with the covariates q+1..p swept out of W (a packed copy),
// the covariate-free alpha (partial covariances over the total variance)
// in results[1] and the covariate-based alpha in results[2]; a failed
// sweep leaves these two as they were. iwork: p ints.
void ALFCOVA(Run& run, const double* S, int p, int q, double* W, int* iwork, double* results);

// BENRHO: rho[0] = 1 - (sum of the error covariances of the dependent V's)
// / (1' Sigma_VV 1) from the model matrix (packed, dependent V's first);
// 1 when that variance is 0. kind > 1: rho[2] = r rho, rho[1] = rho - r
// rho, r = W[0].
void BENRHO(Run& run, const double* PHIR, const double* PHIR1, const double* W, const double* model,
            const std::int32_t* ISP, const std::int32_t* ISG, int kind, double* rho);

// ISFCTR: the number of factors of a factor model (dependent V's, each with
// its error, independent F's, at most the constant as independent V under
// ANALYSIS=MOMENT or CM), else 0.
int ISFCTR(Run& run, const std::int32_t* ISG);

// MICREL: the maximal weighted internal consistency reliability of a
// one-factor model and its weights (dependent V's); 1 with weights on the
// errorless variables when some error variance is not positive.
void MICREL(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const double* PHIR,
            const double* PHIR1, const double* GAMR, const double* GAMR1, double& result, double* weights);

// STNFAC: loadings (D1)_i / sqrt(1'D1 C_ii), D = C - diag(psi), C packed;
// status 3 when a loading exceeds 1 in absolute value, else unchanged.
// D (packed) and ones (n) are work.
void STNFAC(int n, const double* C, const double* psi, double* loadings, double* D, double* ones,
            int& status);

// ALFRND: u[0 .. n-1] from the short-scale search's private Lehmer stream,
// seed = 16807 seed mod (2^31 - 1), u = seed 2^-31. The seed lives in the
// run (run.AlfrndSeed) and is never reseeded; the engine's main generator
// is not touched.
void ALFRND(Run& run, int n, double* u);

// DFORM: sum of w_i^2 d_i.
double DFORM(const double* w, const double* d, int n);

// GETCUT: scores_i = (sum over j != i of s_ij) / diag_i, `order` their
// ascending order (1-based); `fraction` in, the score at rank trunc(f n) + 1
// out.
void GETCUT(int n, const double* S, const double* diag, double* scores, int* order, double& fraction);

// ALFBTR: the largest Cronbach's alpha over subsets of the n variables of
// packed S, and its subset in result (1 selected, 0 not). alpha stays -9
// for n <= 1 or a variance <= 0. diag, score (n reals) and order (n ints)
// are work.
void ALFBTR(Run& run, int n, const double* S, double* diag, double* score, int* order, int* result,
            double& alpha);

// SIGTEE: the side (-1 or +1) of variable j (1-based) that lowers t'Dt
// given the sides of the others: -1 when sum over i != j of D_ji t_i >= 0.
int SIGTEE(const double* D, const double* t, int n, int j);

// SETTK: split number k (from 0): t_i = 2 bit(i-1) of k - 1, t_n = +1.
void SETTK(int n, long k, double* t);

// RLLIST: inserts the value of split k into the ascending list of the d
// smallest values (list[1..d], list[d+1] free); a new smallest value stores
// t as the best split (+1, -1).
void RLLIST(int n, int d, long k, double* list, double value, const double* t, int* best);

// SPLITRL: lambda4 of packed S (n variables) at the RELINF.L4PROB quantile
// of the splits (results[0]) and at their optimum (results[1]), with the
// best split. Leaves both results as they were when L4STARTS < 1 or 1'S1
// <= 0. The engine's generator is left exactly as it was found. Work: D
// (packed), t, ones (n reals), order (n ints).
void SPLITRL(Run& run, int n, const double* S, double* D, double* t, double* ones, int* order, int* best,
             double* results);

// The objective -d'b + 1/2 b'Db of QPGEN2: D (n x n, leading dimension
// ldd) and d (n).
struct QuadraticObjective {
  double* D = nullptr;
  double* d = nullptr;
  int ldd = 0;
  int n = 0;
};

// The constraints A'b >= b0 of QPGEN2: A (n x q, leading dimension lda) and
// b0 (q), the first meq of them equalities.
struct LinearConstraints {
  double* A = nullptr;
  double* b0 = nullptr;
  int lda = 0;
  int q = 0;
  int meq = 0;
};

// QPGEN2: minimises the objective subject to the constraints (Goldfarb and
// Idnani's dual method). D is factorised here and returns J; d returns
// D^-1 d; A and b0 may return equality columns with their signs turned.
// iact (q) holds the active constraints (1-based, in order of entry), nact
// their count, iter the additions and the drops. work: 2n + r(r+5)/2 + 2q + 1
// reals, r = min(n, q); the multiplier of the j-th active constraint at
// work[2n + r + j - 1]. ierr (0 on entry): 0 solved, 1 inconsistent
// constraints, 2 D not positive definite or more than 100 additions or
// drops.
void QPGEN2(const QuadraticObjective& objective, double* b, double& value,
            const LinearConstraints& constraints, int* iact, int& nact, int* iter, double* work, int& ierr);

// INITT: T (n x n by columns) := 1 where column j <= min(row i, r), else 0.
void INITT(double* T, int n, int r);

// The work arrays of GLBBW for order n: T (n x n), P (packed), v, w, fv1,
// fv2 (n each).
struct GlbWork {
  double* T = nullptr;
  double* P = nullptr;
  double* v = nullptr;
  double* w = nullptr;
  double* fv1 = nullptr;
  double* fv2 = nullptr;
};

// GLBBW: the greatest lower bound of packed S (order n) by row iteration:
// bound (-9 when none was found), the number of common factors and the rank
// of T T' (-9 on failure), psi (n; all -9 on failure).
void GLBBW(const double* S, int n, double& bound, int& common, int& rank, double* psi, const GlbWork& work);

// MTFSUB: one pass of minimum trace factor analysis of packed S (order n):
// pass 1 the dimension-free lower bound (result slot 4, corrected 5), 2 the
// greatest lower bound (slot 1, corrected 2), 3 the same for the subset S
// (slot 3), 4 Shapiro's bound (slot 6); slots 1-based in U (status: 0
// computed, 1 no convergence in 500 iterations, 3 numerical problems) and
// V (values). T (n): pass 1 leaves its unique variances (its start values
// when it fails), passes 2 and 4 start from it, pass 4 leaves its weights.
// On success passes 2 and 3 leave the unique variances in S[0..n); in
// stages 1 and 3 of RELSTAGE passes 1 and 2 leave the loadings of the
// composite's factor there instead; a greatest lower bound found by the
// fallback GLBBW sets S[0] to -1. The corrected bound is 1 - (N-1)/(N -
// npos - 1)(1 - V), clamped to [0, 1]; N - npos - 1 <= 0 gives status 3.
// work: mtfsub_reals(n) reals; iact: n(n+1)/2 + n integers. Reads NCASES
// and IANALY of the current group, RELSTAGE and CONVCR.
void MTFSUB(Run& run, int n, double* S, double* work, int* iact, double* T, int* U, double* V, int pass);

// The reals MTFSUB works in: n^3 + 10n^2 + 24n + 1.
long mtfsub_reals(int n);

// GETPSI: the start values of a pass (pass 1 also copies them into T).
// analysis: the group's analysis code (2 uses S as correlations as it is).
void GETPSI(const double* S, double* C, int n, int npack, int pass, int analysis, int* iwork, double* psi,
            double* T);

// MTFLOAD: the loadings C1/sqrt(1'C1) of the unit-weight composite's factor,
// C = S - Psi (kind 1 psi, kind 2 psi = x^2), divided by the first loading.
void MTFLOAD(int kind, int n, const double* psi, const double* S, double* loadings, double* ones, double* C);

}  // namespace zav
