// Factor-score coefficients (SUBFC) and the table of squared loadings with
// its totals and proportions (SUBCOM).
#include "packed_inverse.h"
#include "zavstat.h"

namespace {

// B (N1 x N2) = A.
void MATCPY(int N1, int N2, double* B, const double* A) {
  for (int k = 0; k < N1 * N2; ++k) B[k] = A[k];
}

// B (N2 x N1) = A' for A (N1 x N2).
void MATTRN(int N1, int N2, const double* A, double* B) {
  for (int i = 0; i < N1; ++i)
    for (int j = 0; j < N2; ++j) B[j + i * N2] = A[i + j * N1];
}

// C (N x M) = A (N x K) B (K x M).
void MATMUL(int N, int K, int M, const double* A, const double* B, double* C) {
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < M; ++j) {
      double sum = 0.0;
      for (int l = 0; l < K; ++l) sum += A[i + l * N] * B[l + j * K];
      C[i + j * N] = sum;
    }
}

// AP = the lower triangle of A (N x N) by rows.
void PACKSY(int N, const double* A, double* AP) {
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= i; ++j) AP[i * (i - 1) / 2 + j - 1] = A[(i - 1) + (j - 1) * N];
}

// A (N x N) = the symmetric matrix packed in AP.
void UNPKSY(int N, const double* AP, double* A) {
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= i; ++j)
      A[(i - 1) + (j - 1) * N] = A[(j - 1) + (i - 1) * N] = AP[i * (i - 1) / 2 + j - 1];
}

}  // namespace

// Factor-score coefficients from the loadings A (N x M) and the packed
// correlation matrix R (order N, unchanged): IFLAG = 0 the regression
// coefficients R^-1 A (Thurstone 1935), else Bartlett's R^-1 A (A' R^-1 A)^-1.
// The result replaces A, which must hold max(N M, M M) elements; X holds
// max(N N, M N, M M). An indefinite matrix is inverted only partly, unchecked.
extern "C" void SUBFC(double* A, double* B, double* X, double* RP, double* V, const double* R,
                      const int32_t* Np, const int32_t* Mp, const int32_t* IFLAG) {
  using zavstat::PKINV;
  const int N = *Np, M = *Mp;
  double DET = 0.0;
  int IERR = 0;
  for (int k = 0; k < N * (N + 1) / 2; ++k) RP[k] = R[k];
  PKINV(N, RP, V, 0.0, DET, IERR);
  UNPKSY(N, RP, X);
  MATMUL(N, N, M, X, A, B);
  if (*IFLAG == 0) {
    MATCPY(N, M, A, B);
    return;
  }
  MATTRN(N, M, A, X);
  MATMUL(M, N, M, X, B, A);
  PACKSY(M, A, RP);
  PKINV(M, RP, V, 0.0, DET, IERR);
  UNPKSY(M, RP, X);
  MATMUL(N, M, M, B, X, A);
}

// Squared loadings C = A∘A of the N x M loadings A (both stored with leading
// dimension M), their column sums S, grand total T, row sums R, row
// proportions P = R/T and cumulative proportions CP. An all-zero A gives
// non-numbers in P and CP.
extern "C" void SUBCOM(const double* A, double* C, double* R, double* S, double* P, double* CP, double* T,
                       const int32_t* Np, const int32_t* Mp) {
  const int N = *Np, M = *Mp;
  for (int J = 0; J < M; ++J)
    for (int I = 0; I < N; ++I) C[I + J * M] = A[I + J * M] * A[I + J * M];
  double total = 0.0;
  for (int J = 0; J < M; ++J) {
    double sum = 0.0;
    for (int I = 0; I < N; ++I) sum += C[I + J * M];
    S[J] = sum;
    total += sum;
  }
  *T = total;
  for (int I = 0; I < N; ++I) {
    double sum = 0.0;
    for (int J = 0; J < M; ++J) sum += C[I + J * M];
    R[I] = sum;
    P[I] = sum / total;
    CP[I] = I == 0 ? P[0] : CP[I - 1] + P[I];
  }
}
