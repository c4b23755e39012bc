// PKINV: in-place inverse of a packed symmetric positive definite matrix,
// shared by the factor-score coefficients (double storage) and the Orthosim
// rotation (single-precision storage).
#pragma once

namespace zavstat {

// Inverts AP (order N, packed lower triangle by rows) in place by the
// Gauss-Jordan method with cyclic shifting, Bauer and Reinsch (1971), as
// J. C. Nash, Compact Numerical Methods (1979), algorithm 9: each of the N
// steps divides by the leading element, updates and shifts the matrix up and
// left, and puts the new row last. DET is the product of the pivots. A pivot
// <= TOL stops the inversion with IERR = 1 (2 when it is below -TOL), the
// matrix left partly inverted. V (N) is work in the storage's precision;
// the arithmetic is double whatever the storage.
template <typename Real>
void PKINV(int N, Real* AP, Real* V, double TOL, double& DET, int& IERR) {
  IERR = 0;
  DET = 1.0;
  auto ap = [&](int k) -> Real& { return AP[k - 1]; };
  for (int K = N; K >= 1; --K) {
    const double pivot = ap(1);
    DET *= pivot;
    if (pivot <= TOL) {
      IERR = pivot < -TOL ? 2 : 1;
      return;
    }
    int m = 1;
    int q = 0;
    for (int I = 2; I <= N; ++I) {
      q = m;
      m += I;
      const double F = ap(q + 1);
      V[I - 1] = static_cast<Real>(I > K ? F / pivot : -F / pivot);
      for (int J = q + 2; J <= m; ++J)
        ap(J - I) = static_cast<Real>(ap(J) + F * static_cast<double>(V[J - q - 1]));
    }
    q = m - N;
    ap(m) = static_cast<Real>(1.0 / pivot);
    for (int I = 2; I <= N; ++I) ap(q + I - 1) = V[I - 1];
  }
}

}  // namespace zavstat
