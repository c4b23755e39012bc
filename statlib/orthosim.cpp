// OTH: the Orthosim rotation, an orthogonal rotation T of the loadings A
// that raises ln det(B'B), B the squared rotated loadings A T, by the
// iteration T <- H (H'H)^(-1/2), H = A' (L∘(B (B'B)^-1)), the gradient's
// orthogonal polar factor; the driver OTHSIM works in single precision in
// the caller's work array.
#include <cmath>

#include "packed_inverse.h"
#include "zavstat.h"

namespace {

const float TINY_PIVOT = 1.5e-38f;

// Pieces of OTH's work array, in order.
struct OrthosimWork {
  float* KD;      // P: row offsets I(I-1)/2
  float* AS;      // P x Q: the loadings in single precision
  float* CP;      // Q(Q+1)/2: B'B packed, inverted in place
  float* D;       // Q: tridiagonal diagonal
  float* E;       // Q: subdiagonal
  float* U;       // Q: a row of B C^-1; the inverse iteration's vector
  float* T;       // Q x Q: the rotation
  float* L;       // P x Q: rotated loadings; later the tridiagonal factors
  float* B;       // P x Q: their squares
  float* G;       // P x Q: the gradient
  float* LAMBDA;  // Q + 1: eigenvalues of H'H
  float* H;       // Q x Q: A' G
  float* S;       // Q x Q: H'H, reduced in place; then (H'H)^(-1/2)
  float* F;       // 100: the criterion history
  float* ROW;     // P
  float* X;       // 2Q: inverse iteration
  float* V;       // Q(Q+1): eigenvectors of H'H (Q x Q)
};

OrthosimWork carve(float* W, int P, int Q) {
  OrthosimWork w;
  float* at = W;
  auto take = [&](long n) {
    float* piece = at;
    at += n;
    return piece;
  };
  w.KD = take(P);
  w.AS = take(static_cast<long>(P) * Q);
  w.CP = take(Q * (Q + 1) / 2);
  w.D = take(Q);
  w.E = take(Q);
  w.U = take(Q);
  w.T = take(Q * Q);
  w.L = take(static_cast<long>(P) * Q);
  w.B = take(static_cast<long>(P) * Q);
  w.G = take(static_cast<long>(P) * Q);
  w.LAMBDA = take(Q + 1);
  w.H = take(Q * Q);
  w.S = take(Q * Q);
  w.F = take(100);
  w.ROW = take(P);
  w.X = take(2 * Q);
  w.V = take(Q * (Q + 1));
  return w;
}

// C (q x q) = X'Y for X and Y of n rows and q columns.
void cross_product(const float* X, const float* Y, float* C, int n, int q) {
  for (int r = 0; r < q; ++r)
    for (int c = 0; c < q; ++c) {
      float sum = 0.0f;
      for (int i = 0; i < n; ++i) sum += X[i + r * n] * Y[i + c * n];
      C[r + c * q] = sum;
    }
}

// Number of eigenvalues of the tridiagonal (D, E) below x, by the signs of
// the Sturm sequence.
int sturm_count(const float* D, const float* E, int n, float x) {
  int count = 0;
  float q = D[0] - x;
  for (int i = 0;; ++i) {
    if (q < 0.0f) ++count;
    if (i + 1 == n) break;
    if (q == 0.0f) q = TINY_PIVOT;
    q = D[i + 1] - x - E[i + 1] * E[i + 1] / q;
  }
  return count;
}

// Eigenvalues (ascending, LAMBDA) and unit eigenvectors (columns of V) of
// the symmetric n x n matrix S, in single precision: Householder reduction
// to tridiagonal form, bisection with Sturm counts, two steps of inverse
// iteration from a fixed start, back-transformation, and Gram-Schmidt among
// close eigenvalues (Wilkinson and Reinsch 1971, II/5). S is destroyed; the
// n x n block at WORK (5n floats) is scratch.
void symmetric_eigen(float* S, int n, float* D, float* E, float* LAMBDA, float* V, float* X, float* WORK) {
  auto s = [&](int i, int j) -> float& { return S[i + j * n]; };
  // Householder: column k below the subdiagonal keeps the vector v of
  // I - 2 v v'/(v'v); E[k + 1] the subdiagonal.
  for (int k = 0; k + 2 < n; ++k) {
    float norm = 0.0f;
    for (int i = k + 1; i < n; ++i) norm += s(i, k) * s(i, k);
    norm = std::sqrt(norm);
    if (norm == 0.0f) {
      for (int i = k + 1; i < n; ++i) s(i, k) = 0.0f;
      continue;
    }
    const float alpha = s(k + 1, k) >= 0.0f ? -norm : norm;
    s(k + 1, k) -= alpha;
    float vv = 0.0f;
    for (int i = k + 1; i < n; ++i) vv += s(i, k) * s(i, k);
    // p = S v / (v'v/2), w = p - (v'p/(v'v)) v; S -= v w' + w v'.
    float* p = X;
    for (int i = k + 1; i < n; ++i) {
      float sum = 0.0f;
      for (int j = k + 1; j < n; ++j) sum += s(i, j) * s(j, k);
      p[i] = 2.0f * sum / vv;
    }
    float vp = 0.0f;
    for (int i = k + 1; i < n; ++i) vp += s(i, k) * p[i];
    const float beta = vp / vv;
    for (int i = k + 1; i < n; ++i) p[i] -= beta * s(i, k);
    for (int i = k + 1; i < n; ++i)
      for (int j = k + 1; j < n; ++j) s(i, j) -= s(i, k) * p[j] + p[i] * s(j, k);
    s(k, k + 1) = alpha;  // the subdiagonal, kept above the diagonal
  }
  float trace = 0.0f, bound = 0.0f;
  for (int i = 0; i < n; ++i) {
    D[i] = s(i, i);
    // Reduced columns keep their subdiagonal above the diagonal.
    E[i] = i == 0 ? 0.0f : (i - 1 <= n - 3 ? s(i - 1, i) : s(i, i - 1));
    trace += D[i];
  }
  for (int i = 0; i < n; ++i) {
    const float row = std::fabs(D[i]) + std::fabs(E[i]) + (i + 1 < n ? std::fabs(E[i + 1]) : 0.0f);
    if (row > bound) bound = row;
  }
  for (int j = 0; j < n; ++j) {
    float lo = -bound, hi = bound;
    if (lo < -1.0e7f) lo = -1.0e7f;
    for (;;) {
      float mid = 0.5f * (lo + hi);
      if (std::fabs(mid) < TINY_PIVOT) mid = 0.0f;
      if (mid == lo || mid == hi) break;
      if (sturm_count(D, E, n, mid) > j)
        hi = mid;
      else
        lo = mid;
    }
    LAMBDA[j] = 0.5f * (lo + hi);
  }
  // Inverse iteration on the tridiagonal matrix minus lambda: LU with row
  // interchanges in the bands a (diagonal), b, f (super-diagonals), c (the
  // multipliers), swapped (the interchanges).
  float* a = WORK;
  float* b = WORK + n;
  float* c = WORK + 2 * n;
  float* f = WORK + 3 * n;
  float* swapped = WORK + 4 * n;
  float* y = X;
  for (int j = 0; j < n; ++j) {
    const float lambda = LAMBDA[j];
    const float replacement = lambda != 0.0f ? 3.0e-8f * std::fabs(lambda) : 8.999999e-16f * trace;
    auto pivot = [&](float value) { return std::fabs(value) <= TINY_PIVOT ? replacement : value; };
    for (int i = 0; i < n; ++i) {
      a[i] = D[i] - lambda;
      b[i] = i + 1 < n ? E[i + 1] : 0.0f;
      c[i] = i + 1 < n ? E[i + 1] : 0.0f;
      f[i] = 0.0f;
      swapped[i] = 0.0f;
    }
    for (int k = 0; k + 1 < n; ++k) {
      if (std::fabs(c[k]) <= std::fabs(a[k])) {
        a[k] = pivot(a[k]);
        c[k] /= a[k];
        a[k + 1] -= c[k] * b[k];
      } else {
        swapped[k] = 1.0f;
        const float mult = a[k] / c[k];
        a[k] = c[k];
        const float temp = a[k + 1];
        a[k + 1] = b[k] - mult * temp;
        if (k + 2 < n) {
          f[k] = b[k + 1];
          b[k + 1] = -mult * f[k];
        }
        b[k] = temp;
        c[k] = mult;
      }
    }
    a[n - 1] = pivot(a[n - 1]);
    // A fixed pseudo-random start (a linear congruential sequence).
    unsigned state = 12345u;
    for (int i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      y[i] = static_cast<float>((state >> 8) & 0xFFFF) / 65536.0f + 0.5f;
    }
    for (int step = 0; step < 2; ++step) {
      for (int k = 1; k < n; ++k) {
        if (swapped[k - 1] == 0.0f) {
          y[k] -= c[k - 1] * y[k - 1];
        } else {
          const float temp = y[k - 1];
          y[k - 1] = y[k];
          y[k] = temp - c[k - 1] * y[k];
        }
      }
      for (int k = n - 1; k >= 0; --k) {
        float sum = y[k];
        if (k + 1 < n) sum -= b[k] * y[k + 1];
        if (k + 2 < n) sum -= f[k] * y[k + 2];
        y[k] = sum / a[k];
      }
      float big = 0.0f;
      for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(y[i]));
      if (big > 0.0f)
        for (int i = 0; i < n; ++i) y[i] /= big;
    }
    // Back to the vectors of S: apply the reflections last to first.
    for (int k = n - 3; k >= 0; --k) {
      float vv = 0.0f, vy = 0.0f;
      for (int i = k + 1; i < n; ++i) {
        vv += s(i, k) * s(i, k);
        vy += s(i, k) * y[i];
      }
      if (vv == 0.0f) continue;
      const float factor = 2.0f * vy / vv;
      for (int i = k + 1; i < n; ++i) y[i] -= factor * s(i, k);
    }
    float norm = 0.0f;
    for (int i = 0; i < n; ++i) norm += y[i] * y[i];
    norm = std::sqrt(norm);
    for (int i = 0; i < n; ++i) V[i + j * n] = norm > 0.0f ? y[i] / norm : 0.0f;
    bool changed = false;
    for (int k = j - 1; k >= 0; --k) {
      const float lj = LAMBDA[j], lk = LAMBDA[k];
      const bool close =
          (lj == 0.0f && lk == 0.0f) || std::fabs(lj - lk) / (std::fabs(lj) + std::fabs(lk)) <= 0.04f;
      if (!close) break;
      float dot = 0.0f;
      for (int i = 0; i < n; ++i) dot += V[i + j * n] * V[i + k * n];
      for (int i = 0; i < n; ++i) V[i + j * n] -= dot * V[i + k * n];
      changed = true;
    }
    if (changed) {
      float length = 0.0f;
      for (int i = 0; i < n; ++i) length += V[i + j * n] * V[i + j * n];
      length = std::sqrt(length);
      if (length > 0.0f)
        for (int i = 0; i < n; ++i) V[i + j * n] /= length;
    }
  }
}

// The Orthosim iteration on A (P x Q, double, leading dimension P); ISTAT 0
// converged, 3 B'B singular (A unchanged), 50 the iteration limit.
void OTHSIM(float* W, int P, int Q, int32_t* ISTAT, double* A) {
  OrthosimWork w = carve(W, P, Q);
  for (int I = 1; I <= P; ++I) w.KD[I - 1] = static_cast<float>(I * (I - 1) / 2);
  for (long k = 0; k < static_cast<long>(P) * Q; ++k) w.AS[k] = static_cast<float>(A[k]);
  for (int i = 0; i < Q; ++i)
    for (int j = 0; j < Q; ++j) w.T[i + j * Q] = i == j ? 1.0f : 0.0f;
  int status = 50;
  int stale = 0;
  for (int it = 1; it <= 50; ++it) {
    // L = A T, B = L∘L, C = B'B.
    for (int i = 0; i < P; ++i)
      for (int j = 0; j < Q; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < Q; ++k) sum += w.AS[i + k * P] * w.T[k + j * Q];
        w.L[i + j * P] = sum;
        w.B[i + j * P] = sum * sum;
      }
    for (int r = 1; r <= Q; ++r)
      for (int c = 1; c <= r; ++c) {
        float sum = 0.0f;
        for (int i = 0; i < P; ++i) sum += w.B[i + (r - 1) * P] * w.B[i + (c - 1) * P];
        w.CP[r * (r - 1) / 2 + c - 1] = sum;
      }
    double det = 0.0;
    int ierr = 0;
    zavstat::PKINV(Q, w.CP, w.U, static_cast<double>(1.0e-7f), det, ierr);
    if (ierr != 0) {
      *ISTAT = 3;
      return;
    }
    w.F[it - 1] = static_cast<float>(std::log(det));
    // G = L∘(B C^-1), H = A'G, S = H'H.
    auto cinv = [&](int r, int c) { return r >= c ? w.CP[r * (r + 1) / 2 + c] : w.CP[c * (c + 1) / 2 + r]; };
    for (int i = 0; i < P; ++i) {
      for (int j = 0; j < Q; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < Q; ++k) sum += w.B[i + k * P] * cinv(k, j);
        w.U[j] = sum;
      }
      for (int j = 0; j < Q; ++j) w.G[i + j * P] = w.L[i + j * P] * w.U[j];
    }
    cross_product(w.AS, w.G, w.H, P, Q);
    cross_product(w.H, w.H, w.S, Q, Q);
    // T = H (H'H)^(-1/2) = H V diag(1/sqrt(lambda)) V'.
    symmetric_eigen(w.S, Q, w.D, w.E, w.LAMBDA, w.V, w.X, w.L);
    for (int r = 0; r < Q; ++r)
      for (int c = 0; c < Q; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < Q; ++k) sum += w.V[r + k * Q] * w.V[c + k * Q] / std::sqrt(w.LAMBDA[k]);
        w.S[r + c * Q] = sum;
      }
    for (int r = 0; r < Q; ++r)
      for (int c = 0; c < Q; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < Q; ++k) sum += w.H[r + k * Q] * w.S[k + c * Q];
        w.T[r + c * Q] = sum;
      }
    if (it >= 2) {
      const float change = w.F[it - 1] - w.F[it - 2];
      const float before = it >= 3 ? w.F[it - 2] - w.F[it - 3] : 0.0f;
      if (change > 0.0f) {
        stale = 0;
      } else if (it != 2 && std::fabs((before + change) / 2.0f) < 1.0e-4f) {
        status = 0;
        break;
      } else if (++stale > 5) {
        status = 0;
        break;
      }
    }
  }
  for (int i = 0; i < P; ++i)
    for (int j = 0; j < Q; ++j) {
      double sum = 0.0;
      for (int k = 0; k < Q; ++k) sum += static_cast<double>(w.AS[i + k * P]) * w.T[k + j * Q];
      A[i + j * P] = sum;
    }
  *ISTAT = status;
}

}  // namespace

// Orthosim rotation of A (P x Q); W is single-precision work of at least
// P + PQ + Q(Q+1)/2 + 3Q + 3Q^2 + 3PQ + Q + 1 + 100 + P + 2Q + Q(Q+1)
// elements.
extern "C" void OTH(double* A, float* W, const int32_t* P, const int32_t* Q, int32_t* ISTAT) {
  OTHSIM(W, *P, *Q, ISTAT, A);
}
