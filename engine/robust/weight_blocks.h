// The normal-theory weight matrices of the robust statistics and their
// building blocks, shared with the corrected statistics and the two-stage
// missing-data correction.
//
// Storage: symmetric matrices packed by rows (element (i, j), j <= i, at
// i(i-1)/2 + j, from 1); general matrices column-major. A moment vector of
// k variables holds the k* = k(k+1)/2 covariances in packed order, then,
// with a mean structure, the k means: the mean of variable i at k* + i.
//
// Dsum(X, Y) for packed k x k matrices X and Y is the packed k* x k*
// matrix D'(X (x) Y)D, D the duplication matrix: element ((i,j), (l,m)) is
// the sum of (X (x) Y) over the row indices {(i-1)k+j, (j-1)k+i} and the
// column indices {(l-1)k+m, (m-1)k+l}, each pair counted once when its two
// indices coincide. 0.5 Dsum(S^-1, S^-1) is the normal-theory information
// of the covariances (Browne 1974, S. Afr. Statist. J. 8, 1).
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// scale Dsum(X, Y), packed of order k* into out (k*(k*+1)/2 reals), by
// CROSYM2.
void dsum(const double* X, const double* Y, int k, double scale, double* out);

// SIGDSIG(Sinv, k, i, j, out): out (packed k x k) = 0.5 (Sinv e_i e_j' Sinv
// + Sinv e_j e_i' Sinv), i.e. out(a, b) = 0.5 (Sinv_ai Sinv_bj + Sinv_aj
// Sinv_bi), for i != j; for i = j the one term 0.5 Sinv_ai Sinv_bi. Then
// tr(out R) (TRACE) is the normal-theory score 0.5 (Sinv R Sinv)_ii of a
// variance and (Sinv R Sinv)_ij of a covariance for R = dd' - Sigma.
void SIGDSIG(const double* Sinv, int k, int i, int j, double* out);

// KRTRAN(p, K, C): C (p x p*) = K D, K p x p^2: column (i, j) of C,
// i > j, is K(:, (i-1)p+j) + K(:, (j-1)p+i), column (i, i) is
// K(:, (i-1)p+i). Columns of C in packed order.
void KRTRAN(int p, const double* K, double* C);

// The CORAUG routines add a block of k variables into the packed matrix R
// of a larger moment vector (covariances of P variables in packed order,
// then their means at `offset` + variable, offset = P(P+1)/2). With `map`
// non-null, variable i of the block is variable map[i-1] (from 1) of the
// larger set; without it the numbering is the same.
// CORAUG1: R(covariance block) += scale X, X packed k* x k*.
void CORAUG1(const std::int32_t* map, int k, double scale, const double* X, double* R);
// CORAUG2: R(mean row of variable i, covariance column (l, m)) += scale
// X(i, (l, m)), X full k x k* (leading dimension k).
void CORAUG2(const std::int32_t* map, int k, double scale, const double* X, double* R, int offset);
// CORAUG3: R(mean block) += scale X, X packed k x k.
void CORAUG3(const std::int32_t* map, int k, double scale, const double* X, double* R, int offset);

// CORREC3(s, e, A, k, means, information_kind, W): W, packed n x n
// (n = k* or k* + k), the normal-theory weight of the moment vector, from
// the weight-defining matrix A (packed k x k, the inverse of the model
// covariance matrix). Expected form (information_kind 1): 0.5 Dsum(A, A)
// and A in the means block. Observed form (otherwise): -0.5 Dsum(A, A) +
// Dsum(A, A G A), G = S + r r' (S the covariances of s, r the means of e),
// and the reduced form (KRTRAN) of A (x) (-A r)' in the mean-by-covariance
// block. Both forms hold A in the means block.
void CORREC3(const double* s, const double* e, const double* A, int k, bool means, int information_kind,
             double* W);

// ANLWGT(p, R, B, W, negate): W (packed p* x p*) for a correlation
// structure: 0.5 Dsum(R, R) with the rows of the variance positions made
// unit rows and each covariance row (i, j) corrected by
// -R_ij R_lm (B_il + B_jl + B_im + B_jm) in its columns (l, m), l > m, up
// to its own, the variance columns cleared. With negate every element
// changes sign.
void ANLWGT(int p, const double* R, const double* B, double* W, bool negate);

// ROBUST1 modes: 1 the independence pass, 2 the model, 3 restoring Gamma.
// For a moment vector with means (k observed variables; the means block
// of Gamma in rows and columns k* + 1 .. k* + k):
//  mode 1: Gamma's means block = diag(1/x_ii) from X (packed k x k; for
//          method code 1 (LS) diag(s_ii) of s), W = ANLWGT or CORREC3
//          with means from X;
//  mode 2: F = the covariance block of Sigma (packed, the first k*
//          elements); Gamma's means block = F; F inverted (tag
//          "ROBSTMOM"), W from F in CORREC3's expected form whatever the
//          information; for method code 1 (LS) W from the identity and
//          Gamma's means block the covariance block of s;
//  mode 3: Gamma's means block = the covariance block of s.
// When gamma_keeps_means_block, and for a correlation structure (CM,
// whose means block is the raw means' own covariance), Gamma's means block
// is left alone; a correlation structure's W is ANLWGT's beside the matrix W is
// formed from in the means' block. Returns false when F cannot be
// inverted (status 1).
struct Robust1Arguments {
  int k = 0;                      // observed variables
  const double* X = nullptr;      // mode 1: weight-defining matrix, packed k x k
  const double* Sigma = nullptr;  // mode 2: model moments (covariance block first)
  const double* s = nullptr;      // sample moment vector
  const double* e = nullptr;      // residual moment vector
  const double* B = nullptr;      // ANLWGT's auxiliary matrix (correlation structures)
  bool correlation = false;       // ANLWGT instead of CORREC3
  int method = 3;
  bool expected_form = false;  // mode 1 in the expected form whatever SE= says
};
bool ROBUST1(Run& run, int mode, const Robust1Arguments& a, double* Gamma, double* W);
// True when the data pass's Gamma of a mean structure holds its own means
// block, which no covariance matrix of the model or the data replaces
// (ROBUST1 and the robust LM test alike): the two-stage method's, the
// covariance of the EM means; the pairwise one's (MISSING=PAIR), the
// covariance of the available-case means, whose cases differ from
// variable to variable; an RM analysis's, the sample covariance of the
// means, its covariance block holding raw moments.
bool gamma_keeps_means_block(const Run& run);

}  // namespace zav
