// Factor rotations of a loading matrix (variables in rows, factors in
// columns, column-major): SUBVMAX, Kaiser's (1958) varimax by successive
// plane rotations of normalised rows, the angle of each pair as in Harman,
// Modern Factor Analysis (1976), 14.4; QUAROT, the direct oblimin family
// (Jennrich and Sampson 1966) by one-factor-at-a-time steps, each the root of
// a cubic, Jennrich (1979).
#include <cmath>

#include "zavstat.h"

namespace {

// Row lengths H and rows divided by them; a zero row is left as it is.
void VXNORM(double* A, double* H, int N, int M) {
  for (int I = 0; I < N; ++I) {
    double sum = 0.0;
    for (int J = 0; J < M; ++J) sum += A[I + J * N] * A[I + J * N];
    H[I] = std::sqrt(sum);
    if (H[I] == 0.0) continue;
    for (int J = 0; J < M; ++J) A[I + J * N] /= H[I];
  }
}

// Rows multiplied back by their lengths.
void VXDENM(double* A, const double* H, int N, int M) {
  for (int I = 0; I < N; ++I)
    for (int J = 0; J < M; ++J) A[I + J * N] *= H[I];
}

// Rotates columns K and L (0-based) of A and of T to the varimax optimum of
// the pair: rotated; skipped when its angle is below the tolerance (the pair
// counts as done); flat, left alone without counting, when the pair's
// criterion does not depend on the angle.
enum class PairResult { rotated, skipped, flat };

PairResult VXPAIR(int K, int L, double* A, double* T, double* WA, double* WT, int N, int M) {
  const double TOL = static_cast<double>(0.006993f);
  const double half_root2 = std::sqrt(0.5);
  double AU = 0.0, BV = 0.0, C = 0.0, D = 0.0;
  for (int I = 0; I < N; ++I) {
    const double X = A[I + K * N], Y = A[I + L * N];
    const double U = (X - Y) * (X + Y), V = 2.0 * X * Y;
    AU += U;
    BV += V;
    C += (U - V) * (U + V);
    D += 2.0 * U * V;
  }
  const double NUM = D - 2.0 * AU * BV / N;
  const double DEN = C - (AU * AU - BV * BV) / N;
  double cos4 = 0.0, sin4 = 0.0, cosp = 0.0, sinp = 0.0;
  bool halve = true;
  if (std::fabs(NUM) == std::fabs(DEN)) {
    if (NUM == 0.0) return PairResult::flat;
    cos4 = sin4 = half_root2;
  } else if (std::fabs(NUM) < std::fabs(DEN)) {
    const double TAN = std::fabs(NUM) / std::fabs(DEN);
    if (TAN >= TOL) {
      cos4 = 1.0 / std::sqrt(1.0 + TAN * TAN);
      sin4 = TAN * cos4;
    } else if (DEN > 0.0) {
      return PairResult::skipped;
    } else {
      cosp = sinp = half_root2;
      halve = false;
    }
  } else {
    const double CTN = std::fabs(DEN) / std::fabs(NUM);
    if (CTN >= TOL) {
      sin4 = 1.0 / std::sqrt(1.0 + CTN * CTN);
      cos4 = CTN * sin4;
    } else {
      cos4 = 0.0;
      sin4 = 1.0;
    }
  }
  if (halve) {
    const double cos2 = std::sqrt((1.0 + cos4) / 2.0);
    const double sin2 = sin4 / (2.0 * cos2);
    cosp = std::sqrt((1.0 + cos2) / 2.0);
    sinp = sin2 / (2.0 * cosp);
    if (DEN <= 0.0) {
      const double c = (cosp + sinp) * half_root2, s = (cosp - sinp) * half_root2;
      cosp = c;
      sinp = s;
    }
    if (NUM <= 0.0) sinp = -sinp;
  }
  // Columns K and L of a matrix with ROWS rows, through its work copy.
  auto rotate = [&](double* matrix, double* work, int rows) {
    for (int I = 0; I < rows; ++I) {
      const double X = matrix[I + K * rows], Y = matrix[I + L * rows];
      work[I + K * rows] = X * cosp + Y * sinp;
      work[I + L * rows] = Y * cosp - X * sinp;
      matrix[I + K * rows] = work[I + K * rows];
      matrix[I + L * rows] = work[I + L * rows];
    }
  };
  rotate(A, WA, N);
  rotate(T, WT, M);
  return PairResult::rotated;
}

inline double sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// A root of d^3 + a d^2 + b d + c by Newton's method from outside the
// turning points (or from 0.001 when there are none).
double cubic_root(double a, double b, double c) {
  auto p = [&](double d) { return ((d + a) * d + b) * d + c; };
  double d = 0.001;
  const double disc = a * a - 3.0 * b;
  if (disc > 0.0) {
    double r1 = -(sign(std::sqrt(disc), a) + a) / 3.0;
    double r2 = b / (3.0 * r1);
    if (r1 > r2) {
      const double r = r1;
      r1 = r2;
      r2 = r;
    }
    d = std::fabs(p(r1)) <= std::fabs(p(r2)) ? r2 + 1.0 : r1 - 1.0;
  }
  const double bound = (std::fabs(a) + std::fabs(b) + std::fabs(c) + 1.0) * 1.0e-5;
  for (int it = 0; it < 200 && std::fabs(p(d)) > bound; ++it) {
    const double slope = (3.0 * d + 2.0 * a) * d + b;
    if (slope == 0.0) break;
    d -= p(d) / slope;
  }
  return d;
}

}  // namespace

// Varimax rotation of A (N x M) with Kaiser's row normalisation: T (M x M)
// the accumulated rotation, H the row lengths, WA and WT work; MAXIT in the
// most cycles, out the cycle in which the rotation ended. It ends once every
// pair in turn has an angle below the tolerance since the last rotation.
extern "C" void SUBVMAX(double* A, double* T, double* WA, double* WT, double* H, const int32_t* Np,
                        const int32_t* Mp, int32_t* MAXIT) {
  const int N = *Np, M = *Mp;
  VXNORM(A, H, N, M);
  for (int I = 0; I < M; ++I)
    for (int J = 0; J < M; ++J) T[I + J * M] = I == J ? 1.0 : 0.0;
  const int pairs = M * (M - 1) / 2;
  int NP = pairs;
  int cycle = 0;
  bool done = false;
  for (int ITER = 1; ITER <= *MAXIT && !done; ++ITER) {
    cycle = ITER;
    for (int K = 0; K < M - 1 && !done; ++K)
      for (int L = K + 1; L < M && !done; ++L) {
        const PairResult result = VXPAIR(K, L, A, T, WA, WT, N, M);
        if (result == PairResult::rotated)
          NP = pairs;
        else if (result == PairResult::skipped)
          --NP;
        done = NP == 0;
      }
  }
  *MAXIT = cycle;
  VXDENM(A, H, N, M);
}

// Direct oblimin rotation of A (N x M) to the pattern matrix, with obliqueness
// GAMMA (0 quartimin), the factor correlations in PHI (M x M); KNORM != 0
// normalises the rows (a zero row is left alone). ITER in the most
// iterations, out those completed; EPS the relative change of the criterion
// that ends it. W and H (N) are work.
extern "C" void QUAROT(double* A, double* PHI, const double* GAMMA, const int32_t* Np, const int32_t* Mp,
                       const int32_t* KNORM, int32_t* ITER, const double* EPS, double* W, double* H) {
  const int N = *Np, M = *Mp;
  auto a = [&](int i, int k) -> double& { return A[i + k * N]; };
  auto phi = [&](int i, int k) -> double& { return PHI[i + k * M]; };
  const double G = *GAMMA / N;
  if (*KNORM != 0) VXNORM(A, H, N, M);
  for (int I = 0; I < M; ++I)
    for (int J = 0; J < M; ++J) phi(I, J) = I == J ? 1.0 : 0.0;
  double FOLD = 1.0e30;
  const int limit = *ITER;
  for (int IT = 1; IT <= limit + 1; ++IT) {
    double F = 0.0, fourth = 0.0, total = 0.0, columns = 0.0;
    for (int I = 0; I < N; ++I) {
      double sum = 0.0;
      for (int K = 0; K < M; ++K) {
        const double s = a(I, K) * a(I, K);
        sum += s;
        fourth += s * s;
      }
      W[I] = sum;
      F += sum * sum;
      total += sum;
    }
    for (int K = 0; K < M; ++K) {
      double sum = 0.0;
      for (int I = 0; I < N; ++I) sum += a(I, K) * a(I, K);
      columns += sum * sum;
    }
    F = F - fourth - G * (total * total - columns);
    if (std::fabs(F - FOLD) <= std::fabs(F * *EPS) || IT == limit + 1) {
      *ITER = IT - 1;
      break;
    }
    FOLD = F;
    for (int K = 0; K < M; ++K)
      for (int L = 0; L < M; ++L) {
        if (K == L) continue;
        double C1 = 0.0, C2 = 0.0, C3 = 0.0, C4 = 0.0, C5 = 0.0;
        double sumS = 0.0, sumT2 = 0.0, sumP = 0.0, sumW = 0.0;
        for (int I = 0; I < N; ++I) {
          const double S = a(I, L) * a(I, L), T2 = a(I, K) * a(I, K), P = a(I, K) * a(I, L);
          W[I] = W[I] - S - T2;
          C1 += P * S;
          C2 += T2 * S;
          C3 += S * S;
          C4 += W[I] * S;
          C5 += W[I] * P;
          if (G != 0.0) {
            sumS += S;
            sumT2 += T2;
            sumP += P;
            sumW += W[I];
          }
        }
        if (G != 0.0) {
          C1 -= G * sumP * sumS;
          C2 -= G * sumT2 * sumS;
          C3 -= G * sumS * sumS;
          C4 -= G * sumW * sumS;
          C5 -= G * sumW * sumP;
        }
        const double f = phi(K, L);
        double d = 0.0;
        if (C3 != 0.0) {
          const double ca = (f - C1 / C3) * 1.5;
          const double cb = ((2.0 * C4 + C2 - 4.0 * f * C1) / C3 + 1.0) / 2.0;
          const double cc = ((C4 + C2) * f - C1 - C5) / C3 / 2.0;
          if (std::fabs(ca) + std::fabs(cb) + std::fabs(cc) != 0.0) d = cubic_root(ca, cb, cc);
        }
        const double s = std::sqrt(1.0 + 2.0 * d * f + d * d);
        for (int I = 0; I < N; ++I) {
          a(I, K) -= d * a(I, L);
          a(I, L) *= s;
          W[I] += a(I, K) * a(I, K) + a(I, L) * a(I, L);
        }
        for (int J = 0; J < M; ++J) {
          phi(J, L) = (d * phi(J, K) + phi(J, L)) / s;
          phi(L, J) = phi(J, L);
        }
        phi(L, L) = 1.0;
      }
  }
  if (*KNORM != 0) VXDENM(A, H, N, M);
}
