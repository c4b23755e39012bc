// The numbers of the data sheet's factor analysis: the eigen-decomposition
// of a packed correlation matrix (packed_eigen.cpp) and the factor rotations
// with their Kaiser normalisation (factor_rotations.cpp).
//
// Storage: symmetric matrices packed, the lower triangle by rows; loading
// matrices n x m and square m x m matrices column-major ((i, j) at j*n + i).
#pragma once

#include <cstdint>
#include <vector>

// ---- eigen-decomposition (packed_eigen.cpp) -------------------------------
// What the eigenvalue step leaves for the eigenvectors: the tridiagonal form
// (diagonal d, subdiagonal e, its squares e2), the Householder data aw, the
// eigenvalues w in descending order with their submatrix numbers ind.
struct PackedEigen {
  int n = 0;
  std::vector<double> d, e, e2, w, aw, scratch;
  std::vector<std::int32_t> ind;
};
// All n eigenvalues of the packed A, descending. 0, or nonzero when one
// needed more than 30 iterations.
int packed_eigenvalues(int n, const double* A, PackedEigen& eigen);
// Unit eigenvectors of eigenvalues 0 .. m-1 into z (n x m); entries below
// 2^-52 of their vector's largest are exactly 0. 0, or nonzero when one
// needed more than 5 iterations.
int packed_eigenvectors(const PackedEigen& eigen, int m, double* z);

// ---- rotations (factor_rotations.cpp, orthosim.cpp) ----------------------
// h(i) = the length of row i; rows of positive length are divided by it,
// and multiplied back.
void KaiserNormalize(int n, int m, double* L, double* h);
void KaiserDenormalize(int n, int m, double* L, const double* h);
// Kaiser's pairwise varimax of L (n x m, normalised rows), T the m x m
// transformation from identity; work holds n. The sweep at which every pair
// was quiet, or -1.
int RotateVarimax(double* L, double* T, double* work, int n, int m);
// Jennrich and Sampson's direct oblimin of the pattern L with the factor
// correlations Phi (m x m); work1 and work2 hold n each. The iteration at
// which the criterion settled, or -1.
int RotateDirectOblimin(double* L, double* Phi, double gamma, int n, int m, int normalise, double tolerance,
                        double* work1, double* work2);
double ObliminCriterion(const double* L, const double* row_sums, double g, int n, int m);
// The orthogonal rotation towards simplicity through singular value
// decompositions. The iteration at which it settled, or -1 (50 iterations:
// L rotated by the last T; a failed decomposition: L unchanged).
int RotateOrthosim(double* L, int n, int m);
// ln det(Q'Q) - sum ln (Q'Q)(j,j) of the squared loadings Q (n x m), and
// (Q'Q)^-1 by sweeping; with a pivot left unswept, 1 and *swept false.
double OrthosimCriterion(const double* Q, int n, int m, std::vector<double>& inverse, bool* swept);
// Columns with more than n/2 negative entries change sign, with column j of
// T (when given) or row and column j of Phi (when given).
void normalize_factor_signs(double* L, int n, int m, double* T, double* Phi);
