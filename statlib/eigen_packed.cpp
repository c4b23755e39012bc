// Eigenvalues and eigenvectors of a real symmetric matrix in packed storage
// (lower triangle by rows), the EISPACK path for packed matrices (Smith et
// al. 1976): TRED3 reduction to tridiagonal form (XRSM), eigenvalues by the
// implicit QL method IMTQLV (XESTM), eigenvectors by inverse iteration
// TINVIT (XEVTS), back-transformation TRBAK3 (XBTS), and the drivers XESM
// (eigenvalues, descending) and XEVSM (their vectors). A relative machine
// precision of 1e-12 stands for EISPACK's MACHEP; elements below 1e-16 count
// as zero in the reduction and are cleared from the vectors.
#include "eispack_packed.h"
#include "zavstat.h"

namespace {

// The tolerances are single-precision constants widened to double.
const eispack_packed::Tolerances kTolerances{static_cast<double>(1.0e-12f), static_cast<double>(1.0e-3f),
                                             static_cast<double>(1.0e-16f), static_cast<double>(1.0e-16f)};

}  // namespace

// Householder reduction of the packed A (order N) to a symmetric tridiagonal
// matrix: diagonal D, subdiagonal E(2..N) (E(1) = 0), its squares E2; AW
// receives the transformations for XBTS, A is left unchanged.
extern "C" void XRSM(const int32_t* Np, const int32_t*, const double* A, double* D, double* E, double* E2,
                     double* AW) {
  eispack_packed::reduce(*Np, A, D, E, E2, AW, kTolerances);
}

// Eigenvalues of the symmetric tridiagonal matrix (D, E, E2) by the implicit
// QL method, ascending in W, with IND the number of the submatrix each
// belongs to; E2 gets zeros where the matrix splits. IERR = L when the L-th
// eigenvalue has not converged in 30 iterations.
extern "C" void XESTM(const int32_t* Np, const double* D, const double* E, double* E2, double* W,
                      int32_t* IND, int32_t* IERR, double* RV1) {
  *IERR = eispack_packed::eigenvalues(*Np, D, E, E2, W, IND, RV1, kTolerances);
}

// Eigenvalues of the packed A in descending order: XRSM, XESTM, then W and
// IND reversed and E2(1) = 2 to tell XEVTS the order.
extern "C" void XESM(const double* A, const int32_t* N, double* D, double* E, double* E2, double* W,
                     double* AW, int32_t* IND, int32_t* IERR, double* RV1) {
  const int32_t one = 1;
  XRSM(N, &one, A, D, E, E2, AW);
  XESTM(N, D, E, E2, W, IND, IERR, RV1);
  E2[0] = 2.0;
  const int n = *N;
  for (int I = 0; I < n / 2; ++I) {
    const double w = W[I];
    W[I] = W[n - 1 - I];
    W[n - 1 - I] = w;
    const int32_t k = IND[I];
    IND[I] = IND[n - 1 - I];
    IND[n - 1 - I] = k;
  }
}

// Eigenvectors of the tridiagonal matrix (D, E, E2) for the M eigenvalues W
// with their submatrix numbers IND, by inverse iteration; Z is NM x M. Close
// eigenvalues of one submatrix are perturbed apart and their vectors
// orthogonalised. IERR = -R when vector R did not converge in 5 iterations
// (it is then zero).
extern "C" void XEVTS(const int32_t* NMp, const int32_t* Np, const double* D, const double* E,
                      const double* E2, const int32_t* Mp, const double* W, const int32_t* IND, double* Z,
                      int32_t* IERR, double* RV1, double* RV2, double* RV3, double* RV4, double* RV6) {
  *IERR = eispack_packed::tridiagonal_vectors(*NMp, *Np, D, E, E2, *Mp, W, IND, Z, RV1, RV2, RV3, RV4, RV6,
                                              kTolerances);
}

// Back-transformation of the M tridiagonal eigenvectors in Z (NM x M) into
// eigenvectors of the matrix XRSM reduced, from its transformations in A;
// elements below 1e-16 of their vector's largest are then set to 0.
extern "C" void XBTS(const int32_t* NMp, const int32_t* Np, const int32_t*, const double* A,
                     const int32_t* Mp, double* Z) {
  eispack_packed::back_transform(*NMp, *Np, A, *Mp, Z, kTolerances);
}

// Eigenvectors for the eigenvalues XESM found: XEVTS, then XBTS with XESM's
// AW.
extern "C" void XEVSM(const double* AW, const int32_t* N, const double* D, const double* E, const double* E2,
                      const double* W, const int32_t* IND, int32_t* IERR, double* RV1, double* RV2,
                      double* RV3, double* RV4, double* RV6, double* Z, const int32_t* NM, const int32_t* M) {
  const int32_t one = 1;
  XEVTS(NM, N, D, E, E2, M, W, IND, Z, IERR, RV1, RV2, RV3, RV4, RV6);
  XBTS(NM, N, &one, AW, M, Z);
}
