// The EISPACK path for packed symmetric matrices (eispack_packed.h), the
// one source of zavstat's XRSM, XESTM, XEVTS, XBTS and of the desktop's
// factor analysis.
#include "eispack_packed.h"

#include <cmath>

namespace eispack_packed {

namespace {

// Packed position (1-based) of element (i, j) of a symmetric matrix.
inline int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

inline double sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

}  // namespace

// Householder reduction of the packed A (order N) to a symmetric tridiagonal
// matrix: diagonal D, subdiagonal E(2..N) (E(1) = 0), its squares E2; AW
// receives the transformations for back_transform, A is left unchanged.
void reduce(int N, const double* A, double* D, double* E, double* E2, double* AW, const Tolerances& tol) {
  const double TINY = tol.zero_element;
  auto d = [&](int k) -> double& { return D[k - 1]; };
  auto e = [&](int k) -> double& { return E[k - 1]; };
  auto aw = [&](int k) -> double& { return AW[k - 1]; };
  for (int k = 0; k < N * (N + 1) / 2; ++k) AW[k] = A[k];
  for (int I = N; I >= 1; --I) {
    const int L = I - 1;
    const int IZ = I * L / 2;
    double H = 0.0, SCALE = 0.0;
    for (int K = 1; K <= L; ++K) {
      d(K) = aw(IZ + K);
      if (std::fabs(d(K)) > TINY) SCALE += std::fabs(d(K));
    }
    if (L < 1 || SCALE <= TINY) {
      for (int K = 1; K <= L; ++K) {
        aw(IZ + K) = 0.0;
        d(K) = 0.0;
      }
      e(I) = 0.0;
      E2[I - 1] = 0.0;
    } else {
      for (int K = 1; K <= L; ++K) {
        d(K) /= SCALE;
        H += d(K) * d(K);
      }
      E2[I - 1] = SCALE * SCALE * H;
      double F = d(L);
      double G = -sign(std::sqrt(H), F);
      e(I) = SCALE * G;
      H -= F * G;
      d(L) = F - G;
      aw(IZ + L) = SCALE * d(L);
      if (L > 1) {
        F = 0.0;
        for (int J = 1; J <= L; ++J) {
          double sum = 0.0;
          for (int K = 1; K <= L; ++K) sum += d(K) * aw(packed(J, K));
          e(J) = sum / H;
          F += e(J) * d(J);
        }
        const double HH = F / (H + H);
        for (int J = 1; J <= L; ++J) {
          F = d(J);
          G = e(J) - HH * F;
          e(J) = G;
          for (int K = 1; K <= J; ++K) aw(packed(J, K)) -= F * e(K) + G * d(K);
        }
      }
    }
    d(I) = aw(IZ + I);
    aw(IZ + I) = SCALE * std::sqrt(H);
  }
}

// Eigenvalues of the symmetric tridiagonal matrix (D, E, E2) by the implicit
// QL method, ascending in W, with IND the number of the submatrix each
// belongs to; E2 gets zeros where the matrix splits. The result is L when the
// L-th eigenvalue has not converged in 30 iterations, else 0.
int eigenvalues(int N, const double* D, const double* E, double* E2, double* W, std::int32_t* IND,
                double* RV1, const Tolerances& tol) {
  const double MACHEP = tol.machep;
  auto w = [&](int k) -> double& { return W[k - 1]; };
  auto rv1 = [&](int k) -> double& { return RV1[k - 1]; };
  auto e2 = [&](int k) -> double& { return E2[k - 1]; };
  auto ind = [&](int k) -> std::int32_t& { return IND[k - 1]; };
  int K = 0, TAG = 0;
  for (int I = 1; I <= N; ++I) {
    w(I) = D[I - 1];
    if (I != 1) rv1(I - 1) = E[I - 1];
  }
  e2(1) = 0.0;
  rv1(N) = 0.0;
  for (int L = 1; L <= N; ++L) {
    int J = 0;
    for (;;) {
      int M = L;
      bool split_found = false;
      for (; M <= N; ++M) {
        if (M == N) break;
        if (std::fabs(rv1(M)) <= MACHEP * (std::fabs(w(M)) + std::fabs(w(M + 1)))) break;
        if (e2(M + 1) == 0.0) {
          split_found = true;
          break;
        }
      }
      if (split_found) {
        K = M;
        ++TAG;
      } else if (M > K) {
        if (M != N) e2(M + 1) = 0.0;
        K = M;
        ++TAG;
      }
      double P = w(L);
      if (M == L) {
        int I = L;
        for (; I >= 2 && P < w(I - 1); --I) {
          w(I) = w(I - 1);
          ind(I) = ind(I - 1);
        }
        w(I) = P;
        ind(I) = TAG;
        break;
      }
      if (J == 30) return L;
      ++J;
      double G = (w(L + 1) - P) / (2.0 * rv1(L));
      double R = std::sqrt(G * G + 1.0);
      G = w(M) - P + rv1(L) / (G + sign(R, G));
      double S = 1.0, C = 1.0;
      P = 0.0;
      for (int I = M - 1; I >= L; --I) {
        const double F = S * rv1(I);
        const double B = C * rv1(I);
        if (std::fabs(F) >= std::fabs(G)) {
          C = G / F;
          R = std::sqrt(C * C + 1.0);
          rv1(I + 1) = F * R;
          S = 1.0 / R;
          C *= S;
        } else {
          S = F / G;
          R = std::sqrt(S * S + 1.0);
          rv1(I + 1) = G * R;
          C = 1.0 / R;
          S *= C;
        }
        G = w(I + 1) - P;
        R = (w(I) - G) * S + 2.0 * C * B;
        P = S * R;
        w(I + 1) = G + P;
        G = C * R - B;
      }
      w(L) -= P;
      rv1(L) = G;
      rv1(M) = 0.0;
    }
  }
  return 0;
}

// Eigenvectors of the tridiagonal matrix (D, E, E2) for the M eigenvalues W
// with their submatrix numbers IND, by inverse iteration; Z is NM x M. Close
// eigenvalues of one submatrix are perturbed apart and their vectors
// orthogonalised. The result is -R when vector R did not converge in 5
// iterations (it is then zero), else 0.
int tridiagonal_vectors(int NM, int N, const double* D, const double* E, const double* E2, int M,
                        const double* W, const std::int32_t* IND, double* Z, double* RV1, double* RV2,
                        double* RV3, double* RV4, double* RV6, const Tolerances& tol) {
  const double MACHEP = tol.machep, GROUP_TOLERANCE = tol.group;
  int IERR = 0;
  auto d = [&](int k) { return D[k - 1]; };
  auto e = [&](int k) { return E[k - 1]; };
  auto e2 = [&](int k) { return E2[k - 1]; };
  auto rv1 = [&](int k) -> double& { return RV1[k - 1]; };
  auto rv2 = [&](int k) -> double& { return RV2[k - 1]; };
  auto rv3 = [&](int k) -> double& { return RV3[k - 1]; };
  auto rv4 = [&](int k) -> double& { return RV4[k - 1]; };
  auto rv6 = [&](int k) -> double& { return RV6[k - 1]; };
  auto z = [&](int i, int j) -> double& { return Z[(i - 1) + static_cast<long>(j - 1) * NM]; };
  if (M == 0) return 0;
  int TAG = 0;
  const double ORDER = 1.0 - e2(1);
  int Q = 0;
  double X0 = 0.0, EPS2 = 0.0, EPS3 = 0.0, EPS4 = 0.0, UK = 0.0;
  while (Q < N) {
    const int P = Q + 1;
    for (Q = P; Q < N && e2(Q + 1) != 0.0; ++Q) {
    }
    ++TAG;
    int S = 0;
    int GROUP = 0;
    for (int R = 1; R <= M; ++R) {
      if (IND[R - 1] != TAG) continue;
      int ITS = 1;
      double X1 = W[R - 1];
      double XU = 1.0;
      if (S == 0 && P == Q) {
        rv6(P) = 1.0;
      } else {
        if (S == 0) {
          double NORM = std::fabs(d(P));
          for (int I = P + 1; I <= Q; ++I) NORM += std::fabs(d(I)) + std::fabs(e(I));
          EPS2 = GROUP_TOLERANCE * NORM;
          EPS3 = MACHEP * NORM;
          UK = Q - P + 1;
          EPS4 = UK * EPS3;
          UK = EPS4 / std::sqrt(UK);
          S = P;
          GROUP = 0;
        } else if (std::fabs(X1 - X0) >= EPS2) {
          GROUP = 0;
        } else {
          ++GROUP;
          if (ORDER * (X1 - X0) <= 0.0) X1 = X0 + ORDER * EPS3;
        }
        // Elimination with interchanges and the starting vector.
        double U = 0.0, V = 0.0;
        for (int I = P; I <= Q; ++I) {
          rv6(I) = UK;
          if (I != P) {
            if (std::fabs(e(I)) >= std::fabs(U)) {
              XU = U / e(I);
              rv4(I) = XU;
              rv1(I - 1) = e(I);
              rv2(I - 1) = d(I) - X1;
              rv3(I - 1) = I != Q ? e(I + 1) : 0.0;
              U = V - XU * rv2(I - 1);
              V = -XU * rv3(I - 1);
              continue;
            }
            XU = e(I) / U;
            rv4(I) = XU;
            rv1(I - 1) = U;
            rv2(I - 1) = V;
            rv3(I - 1) = 0.0;
          }
          U = d(I) - X1 - XU * V;
          if (I != Q) V = e(I + 1);
        }
        if (U == 0.0) U = EPS3;
        rv1(Q) = U;
        rv2(Q) = 0.0;
        rv3(Q) = 0.0;
        for (;;) {
          // Back substitution.
          for (int I = Q; I >= P; --I) {
            rv6(I) = (rv6(I) - U * rv2(I) - V * rv3(I)) / rv1(I);
            V = U;
            U = rv6(I);
          }
          // Orthogonalisation against the group's earlier vectors.
          int J = R;
          for (int JJ = 1; JJ <= GROUP; ++JJ) {
            do --J;
            while (IND[J - 1] != TAG);
            double dot = 0.0;
            for (int I = P; I <= Q; ++I) dot += rv6(I) * z(I, J);
            for (int I = P; I <= Q; ++I) rv6(I) -= dot * z(I, J);
          }
          double NORM = 0.0;
          for (int I = P; I <= Q; ++I) NORM += std::fabs(rv6(I));
          if (NORM >= 1.0) {
            double sum = 0.0;
            for (int I = P; I <= Q; ++I) sum += (rv6(I) / NORM) * (rv6(I) / NORM);
            XU = 1.0 / (std::sqrt(sum) * NORM);
            break;
          }
          if (ITS == 5) {
            IERR = -R;
            XU = 0.0;
            break;
          }
          if (NORM == 0.0) {
            rv6(S) = EPS4;
            ++S;
            if (S > Q) S = P;
          } else {
            XU = EPS4 / NORM;
            for (int I = P; I <= Q; ++I) rv6(I) *= XU;
          }
          // Forward elimination on the new right-hand side.
          for (int I = P + 1; I <= Q; ++I) {
            U = rv6(I);
            if (rv1(I - 1) == e(I)) {
              U = rv6(I - 1);
              rv6(I - 1) = rv6(I);
            }
            rv6(I) = U - rv4(I) * rv6(I - 1);
          }
          ++ITS;
        }
      }
      if (S == 0) S = P;
      for (int I = 1; I <= N; ++I) z(I, R) = 0.0;
      for (int I = P; I <= Q; ++I) z(I, R) = rv6(I) * XU;
      X0 = X1;
    }
  }
  return IERR;
}

// Back-transformation of the M tridiagonal eigenvectors in Z (NM x M) into
// eigenvectors of the matrix reduce() reduced, from its transformations in
// A; elements below tol.zero_ratio of their vector's largest are then 0.
void back_transform(int NM, int N, const double* A, int M, double* Z, const Tolerances& tol) {
  if (M == 0 || N == 1) return;
  auto z = [&](int i, int j) -> double& { return Z[(i - 1) + static_cast<long>(j - 1) * NM]; };
  for (int I = 2; I <= N; ++I) {
    const int IZ = I * (I - 1) / 2;
    const double H = A[IZ + I - 1];
    if (H == 0.0) continue;
    for (int J = 1; J <= M; ++J) {
      double S = 0.0;
      for (int K = 1; K < I; ++K) S += A[IZ + K - 1] * z(K, J);
      S = (S / H) / H;
      for (int K = 1; K < I; ++K) z(K, J) -= S * A[IZ + K - 1];
    }
  }
  for (int J = 1; J <= M; ++J) {
    double BIG = 0.0;
    for (int I = 1; I <= N; ++I) BIG = std::fmax(BIG, std::fabs(z(I, J)));
    if (BIG == 0.0) continue;
    for (int I = 1; I <= N; ++I)
      if (std::fabs(z(I, J)) / BIG < tol.zero_ratio) z(I, J) = 0.0;
  }
}

}  // namespace eispack_packed
