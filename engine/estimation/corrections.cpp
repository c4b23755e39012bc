// The correction terms of correlation structures (ANLCOR) and their
// helpers (INVSM2, MLPSMD).
//
// For a correlation structure with unit diagonal, the normal-theory
// function is corrected by the quadratic form of the diagonal residuals
// g = diag(e W) in Ccor = (W o S + I)^-1 (GLS), (W o Sigma + I)^-1 (ML) or
// 1/2 I (LS), and its gradient and information by the per-parameter
// diagonals X_k = diag(dSigma_k W) (Browne and Shapiro 1986).
#include <vector>

#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

}  // namespace

void INVSM2(double* C, float tol, int& status) {
  int flags[2] = {1, 1};
  double w[2], d[2], logdet = 0.0;
  int left = 0;
  bool neg = false, posdef = true;
  PVTSYM(2, C, flags, w, d, tol, left, logdet, neg, posdef);
  for (int r = 0; r < 3; ++r) C[r] = -C[r];
  status = left > 0 ? 1 : (posdef ? 0 : 2);
}

void MLPSMD(int n, const double* A, const double* B, double* d) {
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += A[pk(i, j) - 1] * B[pk(i, j) - 1];
    d[i - 1] = s;
  }
}

void ANLCOR(Run& run, int mode, const double* e, const double* S, const double* W, const double* delta, int method,
            CorrectionTerms& ct, int* iwork, double* work) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2;
  if (mode != 3) {
    if (!(mode == 2 && (method == 1 || method == 2)) && method <= 3) {
      double* C = ct.Ccor;
      if (method == 1) {
        IDENTY(C, NV);
        for (int i = 1; i <= NV; ++i) C[pk(i, i) - 1] = 0.5;
      } else {
        for (int i = 1; i <= NV; ++i)
          for (int j = 1; j <= i; ++j) {
            const long r = pk(i, j) - 1;
            C[r] = W[r] * (method == 2 ? S[r] : S[r] + e[r]) + (i == j ? 1.0 : 0.0);
          }
        double logdet = 0.0, det = 0.0;
        int code = 0;
        INVSYM(run, NV, C, iwork, work, work + NV, run.TECH.TOL, -1, "_ANLCOR_", logdet, det, code);
        if (code == 1)
          for (int r = 0; r < NV2; ++r) C[r] = 0.0;
        if (mode == 1) return;
      }
    }
    MLPSMD(NV, e, W, ct.gcor);
    if (mode == 1 || mode == 2) return;
  }
  if (delta == nullptr || ct.X == nullptr) return;
  for (int k = 1; k <= b.NFREE; ++k) MLPSMD(NV, delta + static_cast<long>(k - 1) * NV2, W, ct.X + static_cast<long>(k - 1) * NV);
}

}  // namespace zav
