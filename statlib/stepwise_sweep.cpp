// DSTEP: forward stepwise selection by sweeping a packed cross-product (or
// correlation) matrix, entering the candidate that most reduces the
// dependent variable's residual sum of squares (Efroymson 1960), refusing one
// that would make an entered variable's tolerance fall below TOL.
#include <cmath>

#include "zavstat.h"

// A: packed symmetric matrix of order N, swept in place. S: status per
// variable (0 none, (0, 2) candidate, 2 the dependent, negative forced in at
// once; a swept variable gets 0). D: reference diagonal (taken from A when
// TOL >= 0). On return W(1) = variables still to enter (-1 when none had a
// status), W(2) = 1 when a pivot had the wrong sign, W(3) = the sum of
// ln|pivot| of entered variables, W(4..N) the last pivot column.
extern "C" void DSTEP(const int32_t* Np, double* A, double* S, double* W, double* D, const float* TOL) {
  const int N = *Np;
  auto a = [&](int i, int j) -> double& {
    return i >= j ? A[i * (i - 1) / 2 + j - 1] : A[j * (j - 1) / 2 + i - 1];
  };
  auto diag = [&](int i) -> double& { return A[i * (i + 1) / 2 - 1]; };
  const double tol = *TOL;
  const double T = tol == 0.0 ? static_cast<double>(1.0e-5f) : std::fabs(tol);
  int NIN = 0, IFLAG = 0, KDEP = 0;
  double SLOG = 0.0;
  for (int I = 1; I <= N; ++I) {
    if (tol >= 0.0) D[I - 1] = diag(I);
    if (S[I - 1] != 0.0) {
      if (S[I - 1] == 2.0) {
        KDEP = I;
        D[I - 1] = 0.0;
      } else {
        ++NIN;
      }
    }
  }
  if (NIN == 0) NIN = -1;
  for (;;) {
    int K = 0;
    bool forced = false;
    double best = 0.0;
    for (int I = 1; I <= N; ++I) {
      const double s = S[I - 1];
      if (s * D[I - 1] == 0.0 || s >= 2.0) continue;
      if (s < 0.0) {
        K = I;
        forced = true;
        break;
      }
      double R = std::fabs(diag(I) / D[I - 1]);
      if (R < T) continue;
      if (KDEP != 0) R = a(I, KDEP) * a(I, KDEP) / diag(I);
      if (K == 0 || R >= best) {
        K = I;
        best = R;
      }
    }
    if (K == 0) break;
    if (!forced) {
      bool refused = false;
      for (int J = 1; J <= N && !refused; ++J) {
        if (!(diag(J) < 0.0) || S[J - 1] == 2.0 || D[J - 1] == 0.0) continue;
        const double V = diag(J) - a(K, J) * a(K, J) / diag(K);
        if (V * D[J - 1] < -1.0 / T) refused = true;
      }
      if (refused) {
        S[K - 1] = 3.0;
        continue;
      }
    }
    --NIN;
    for (int J = 1; J <= N; ++J) {
      W[J - 1] = a(K, J);
      a(K, J) = 0.0;
    }
    const double PIV = W[K - 1];
    if (S[K - 1] * PIV < 0.0) IFLAG = 1;
    if (S[K - 1] > 0.0) SLOG += std::log(std::fabs(PIV));
    W[K - 1] = -S[K - 1];
    S[K - 1] = 0.0;
    for (int I = 1; I <= N; ++I)
      for (int J = 1; J <= I; ++J) a(I, J) -= W[J - 1] * W[I - 1] / PIV;
  }
  W[0] = NIN;
  if (N >= 2) W[1] = IFLAG;
  if (N >= 3) W[2] = SLOG;
  for (int I = 0; I < N; ++I)
    if (S[I] == 3.0) S[I] = 1.0;
}
