// Packed symmetric storage: positions, the row-offset table, conversion to
// full storage, packed identities and the transpose of a full matrix.
// Packed storage is the lower triangle by rows, (1,1), (2,1), (2,2), (3,1) ...
#include "numerics/numerics.h"

namespace zav {

// INITKD: the row-offset table KD(i) = i(i-1)/2, i = 1..n, so that element
// (i,j), j <= i, of a packed matrix stands at KD(i) + j. Nothing for n <= 0.
void INITKD(int* KD, int n) {
  for (int i = 1; i <= n; ++i) KD[i - 1] = i * (i - 1) / 2;
}

// SYM: full symmetric F (n x n, leading dimension n) from packed S; nn only
// declares the length of S.
void SYM(const double* S, double* F, int n, int /*nn*/) {
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      const double v = S[k++];
      F[(j - 1) * n + (i - 1)] = v;
      F[(i - 1) * n + (j - 1)] = v;
    }
  }
}

// IDENTY: S becomes the packed identity of order n (untouched for n <= 0).
void IDENTY(double* S, int n) {
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) S[k++] = (i == j) ? 1.0 : 0.0;
  }
}

// CROSSLS: the packed identity of order q; with flag, its diagonal element
// (a,a), a = p(p+1)/2 (the place of element (p,p) in the packed order of a
// p-variable matrix), is then set to 0. Callers pass q >= p(p+1)/2.
void CROSSLS(double* S, int p, int q, bool flag) {
  IDENTY(S, q);
  if (flag) {
    const int a = p * (p + 1) / 2;
    if (a >= 1 && a <= q) S[IDSYMM(a, a) - 1] = 0.0;
  }
}

// TRNSPOS: B (n x m, leading dimension n) = A' for A (m x n, leading
// dimension m).
void TRNSPOS(const double* A, double* B, int m, int n) {
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= m; ++i) B[(i - 1) * n + (j - 1)] = A[(j - 1) * m + (i - 1)];
  }
}

}  // namespace zav
