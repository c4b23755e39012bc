// The pairwise-likelihood method's shared pieces: the view of thresholds,
// correlations and shifts that the cell routines read, the cell
// probability and its derivatives, the likelihood of the pair tables and
// its gradient and information.
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {

// Thresholds TH (NCATV x (M+1), leading dimension NCATV; T(k, c), c =
// 2..NCAT(k), between categories c - 1 and c), packed correlations R
// (NCATV x NCATV) and the shift of each variable (null: none).
struct PairwiseCells {
  int NCATV = 0, M = 0;
  const std::int32_t* NCAT = nullptr;
  const double* TH = nullptr;
  const double* R = nullptr;
  const double* v = nullptr;
  double T(int k, int c) const {
    return TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(c - 1) * NCATV];
  }
  double Q(int i, int j) const {
    const int r = i > j ? i : j, s = i > j ? j : i;
    return R[static_cast<std::size_t>(r * (r - 1) / 2 + s - 1)];
  }
  double shift(int k) const { return v != nullptr ? v[k - 1] : 0.0; }
};

// GCMIR: the probability of category a of i and b of j at correlation rho;
// GCMDR, GCMDS its first and second derivatives in rho; GCMZ2 the
// derivative of the bivariate normal density in rho; GCMF1 the probability
// of category b of j given i's latent response at its threshold t; GCMF2,
// GCMF3 (without shift) with dGCMF1/dtau = -(rho/s) GCMF2 and dGCMF1/drho =
// GCMF3.
double GCMIR(int i, int j, int a, int b, double rho, const PairwiseCells& c);
double GCMDR(int i, int j, int a, int b, double rho, const PairwiseCells& c);
double GCMDS(int i, int j, int a, int b, double rho, const PairwiseCells& c);
double GCMZ2(double x, double y, double rho);
double GCMF1(int i, int j, int t, int b, double rho, const PairwiseCells& c);
double GCMF2(int i, int j, int t, int b, double rho, const PairwiseCells& c);
double GCMF3(int i, int j, int t, int b, double rho, const PairwiseCells& c);

}  // namespace zav

namespace zav {

// The frequency tables n_m(a, b) (M x M x NPAIR, pair m = (j-1)(j-2)/2 + i
// for i < j, a the category of i) of the pairs: the cases present on both.
void pair_tables(int NCATV, int M, const std::int32_t* NCAT, const double* X, int LDX, int NCASE,
                 std::int32_t* n);
// GCMLIKD: minus the pairwise log-likelihood of the tables.
double GCMLIKD(const PairwiseCells& c, const std::int32_t* n);
// GCMGRDD: the gradient g (NPAR) of the pairwise log-likelihood of the
// tables: the correlations in pair order, then the thresholds (positions
// by INDGCM with offset NPAIR).
void GCMGRDD(Run& run, const PairwiseCells& c, const std::int32_t* n, double* g);
// GCMHESD: the information as sum n grad ln P grad ln P' over the cells,
// packed NPAR; GCMHSDO: minus the analytic Hessian.
void GCMHESD(Run& run, const PairwiseCells& c, const std::int32_t* n, int NPAR, double* H);
void GCMHSDO(Run& run, const PairwiseCells& c, const std::int32_t* n, int NPAR, double* H);

}  // namespace zav
