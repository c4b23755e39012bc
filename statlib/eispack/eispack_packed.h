// The EISPACK path for real symmetric matrices in packed storage (lower
// triangle by rows; Smith et al. 1976): TRED3 reduction to tridiagonal form,
// eigenvalues by the implicit QL method IMTQLV, eigenvectors by inverse
// iteration TINVIT and back-transformation TRBAK3. zavstat's exports and the
// desktop's factor analysis both run it, each with its own tolerances, so
// they live in the caller's Tolerances. Arrays are 0-based C arrays holding
// the algorithms' 1-based elements; the eigenvector matrix is column-major.
#pragma once

#include <cstdint>

namespace eispack_packed {

struct Tolerances {
  // The relative precision in the tests for negligible subdiagonal elements
  // and for the zero pivots and equal roots of the inverse iteration.
  double machep;
  // The fraction of the matrix norm within which roots are grouped.
  double group;
  // Row elements at or below it count as zero in the reduction.
  double zero_element;
  // Vector entries below this fraction of their vector's largest are set to 0.
  double zero_ratio;
};

// Householder reduction of the packed A (order n) to a symmetric tridiagonal
// matrix: diagonal d, subdiagonal e (e[0] = 0), its squares e2; aw receives
// the transformations, A is left unchanged.
void reduce(int n, const double* A, double* d, double* e, double* e2, double* aw, const Tolerances& tol);
// Eigenvalues of the tridiagonal (d, e, e2), ascending in w, with ind the
// number of the submatrix each belongs to. 0, or l when the l-th (1-based)
// eigenvalue has not converged in 30 iterations.
int eigenvalues(int n, const double* d, const double* e, double* e2, double* w, std::int32_t* ind,
                double* rv1, const Tolerances& tol);
// Eigenvectors of the tridiagonal for the m eigenvalues w with their
// submatrix numbers ind (e2[0] tells their order: 2 descending), into z
// (nm x m). 0, or -r when vector r (1-based) did not converge in 5
// iterations (it is then zero).
int tridiagonal_vectors(int nm, int n, const double* d, const double* e, const double* e2, int m,
                        const double* w, const std::int32_t* ind, double* z, double* rv1, double* rv2,
                        double* rv3, double* rv4, double* rv6, const Tolerances& tol);
// Back-transformation of the m vectors in z (nm x m) with the reduction's
// aw; then entries below zero_ratio of their vector's largest become 0.
void back_transform(int nm, int n, const double* aw, int m, double* z, const Tolerances& tol);

}  // namespace eispack_packed
