// Residual-based test statistics: T = n e'(Gamma^-1 - Gamma^-1 Delta
// (Delta' Gamma^-1 Delta)^-1 Delta' Gamma^-1) e (Browne 1984, Br. J. Math.
// Stat. Psychol. 37, 62, eq. 2.20b), written with the orthogonal
// complement Qc of Delta's columns as n e'Qc (Qc' Gamma Qc)^-1 Qc'e, which
// needs no inverse of Gamma. The value goes to the model statistic [15]
// ("RESIDUAL-BASED TEST STATISTIC"); -9.0 marks it not available.
//
// Several groups joined by equality constraints: the complement of the
// constrained derivatives is spanned by each group's own complement Q_g and
// the c columns V = Delta (Delta'Delta)^-1 C stacked over the groups, so
// the statistic is n v' [[blockdiag(Q_g' Gamma~_g Q_g), B'], [B, sum of
// V_g' Gamma~_g V_g]]^-1 v with v = (Q_g'e_g ..., sum of V_g'e_g) and
// Gamma~_g = Gamma_g / (2 c_g). NEVITTG leaves one record per group on a
// scratch unit and NEVITTR inverts the bordered matrix by partitions,
// keeping one group's matrices in memory at a time.
#pragma once

#include <vector>

#include "common/run.h"

namespace zav {

// NEVITT(Delta, ld, m, q, e, Gamma, statistic): adds the current group's
// (N_g - 1) f P^-1 f' to `statistic`, with Qc the last d = m - q left
// singular vectors of Delta (DSVDC), P = Qc' Gamma Qc and f = e'Qc.
// Delta m x q with leading dimension ld, e of length m, Gamma packed
// m x m. Group 1 starts the sum at 0; a later group leaves a negative sum
// alone; q < 1 or d < 1 change nothing. A failed decomposition or a P
// (tag "RES_TEST") that is singular or not positive definite gives -9.0.
void NEVITT(Run& run, const double* Delta, int ld, int m, int q, const double* e, const double* Gamma,
            double& statistic);

// Notes 2 and 67 (through the message gate): a blank line, " *** NOTE ***
// RESIDUAL-BASED STATISTICS CANNOT BE" and, after 14 blanks, "CALCULATED
// BECAUSE OF PIVOTING PROBLEMS.".
void residual_pivoting_note(Run& run, int number);

// A derivative matrix Delta, m x q with leading dimension ld.
struct DerivativeColumns {
  const double* Delta = nullptr;
  int ld = 0;
  int m = 0;
  int q = 0;
};

// NEVITTG: the current group's record of the several-group statistic on
// `unit` (run.IOUNIT.save_files; opened as a scratch file at group 1). Delta
// m x q (leading dimension ld, equality constraints not eliminated), Q the
// m x d orthonormal complement of its columns (d = m - q), C the group's q
// rows of the run's constraint matrix (c columns, leading dimension ldc),
// e and Gamma as for NEVITT, weight_scale c_g. The record: d, d(d+1)/2,
// H = (Q'Gamma Q / 2c_g)^-1 packed, B = V'Gamma Q / 2c_g (c x d), S =
// V'Gamma V / 2c_g packed, u = Q'e, t = V'e. q < 1 writes nothing; a group
// with d = 0 writes its constraint part, which still counts. A negative
// unit (an earlier failure) does nothing. A singular Delta'Delta
// ("RESTSTG1") or Q'Gamma Q ("RESTSTG2") deletes the file and sets the
// unit to -9.
void NEVITTG(Run& run, const DerivativeColumns& derivatives, int& unit, int c, const float* C, int ldc,
             const double* e, const double* Gamma, const double* Q, double weight_scale);

// NEVITTR: the several-group statistic n v'Mv from the records of NEVITTG,
// M the inverse of the bordered matrix (order D + c, D the sum of the d_g)
// by partitions: Ssum = sum of (S - B H B'), the lower right block Ssum^-1,
// the lower left -Ssum^-1 G with G = [B_1 H_1 ... ], the upper left
// blockdiag(H_g) + G'Ssum^-1 G. A unit below 1 gives -9.0. A singular Ssum
// ("RES_TEST") gives -9.0 too, so the caller goes on to RDUCDT. The file is
// deleted and the unit set to -9 either way. `inverse`, when given,
// receives M packed.
void NEVITTR(Run& run, int& unit, int c, double n, double& statistic, std::vector<double>* inverse = nullptr);

// One group of RDUCDT: its moment count, case count N_g and packed m x m
// weight matrix V_g (the inverse of its Gamma for the residual-based
// statistic), its moments in the covariance form.
struct ReducedGroup {
  int m = 0;
  double cases = 0.0;
  const double* V = nullptr;
};
// RDUCDT: the statistic from the reduced derivatives Delta_r (the groups'
// moments stacked, r columns, leading dimension ld; equality constraints
// eliminated) with w_g = (N_g - 1)/n: J = sum of Delta_g' w_g V_g Delta_g,
// R = blockdiag(w_g V_g) - X J^-1 X' (X the stacked w_g V_g Delta_g) and
// statistic = n e'Re, e stacked. A singular J ("REDUCED ") leaves the
// statistic alone, with note 67 when it is negative.
void RDUCDT(Run& run, const std::vector<ReducedGroup>& groups, int r, const double* DeltaR, int ld,
            const double* e, double n, double& statistic);

// YUANTEE: the Yuan-Zavezed residual-based statistic of the two-level
// model, its two moment sets handled as one: I = Delta'V Delta (Delta
// total x q, leading dimension ld, as `derivatives` with m = total; V packed
// of order total), R = V - V
// Delta I^-1 Delta'V and statistic = h e'Re, e = s - sigma over both sets.
// status 1 on entry (an earlier failure) or a singular I ("T_RADF  ") give
// warning 54 and -9.0, with status 1.
void YUANTEE(Run& run, const DerivativeColumns& derivatives, const double* V, const double* s,
             const double* sigma, int h, int& status, double& statistic);

}  // namespace zav
