// Cholesky factorization A = R'R (R upper triangular) of a symmetric
// positive definite matrix and its uses: the LINPACK routines DPPFA, DPPDI
// (packed), DPOFA, DPOSL and the inverse step of DPODI (full storage), from
// J. J. Dongarra, C. B. Moler, J. R. Bunch and G. W. Stewart, 1979,
// "LINPACK Users' Guide", SIAM, ch. 3 (LINPACK is in the public domain), and
// the engine's determinant routine DPPDET.
//
// Packed storage here is the upper triangle by columns, element (i,j),
// i <= j, at j(j-1)/2 + i: the same sequence as the engine's lower triangle
// by rows, so packed symmetric matrices are passed as they stand.
//
// DPPDET forms the log-determinant from LINPACK's determinant pair
// d1 * 10^d2 (1 <= d1 < 10) as ln d1 + d2 ln 10 for any decimal exponent,
// so a determinant too large or too small for a double still has its
// logarithm; the determinant itself is exp of that, floored at
// exp(-174.65) (the engine's exponent limit) and capped at the largest
// finite double.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>

#include "base/base.h"
#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {
constexpr float kExponentLimit = 174.65f;
constexpr double kLn10 = 2.302585092994046;
}  // namespace

// DPPFA: R overwrites packed symmetric ap (order n) column by column.
// info 0, or k when the leading minor of order k is not positive definite
// (the routine stops there; column k is partly overwritten).
void DPPFA(double* ap, int n, int& info) {
  int jj = 0;
  for (int j = 1; j <= n; ++j) {
    stop_point();
    info = j;
    double s = 0.0;
    int kj = jj;
    int kk = 0;
    for (int k = 1; k <= j - 1; ++k) {
      ++kj;
      double t = ap[kj - 1] - blas::ddot(k - 1, ap + kk, 1, ap + jj, 1);
      kk += k;
      t = t / ap[kk - 1];
      ap[kj - 1] = t;
      s += t * t;
    }
    jj += j;
    s = ap[jj - 1] - s;
    if (s <= 0.0) return;
    ap[jj - 1] = std::sqrt(s);
  }
  info = 0;
}

// DPPDI: with the packed factor R of DPPFA, job = 10a + b: a != 0 gives the
// determinant pair det(1) * 10^det(2), 1 <= det(1) < 10 or det(1) = 0;
// b != 0 replaces R by the packed inverse of the factored matrix,
// R^-1 (R^-1)'. A product that overflows leaves det(1) infinite (the
// normalisation stops there instead of running for ever).
void DPPDI(double* ap, int n, double* det, int job) {
  if (job / 10 != 0) {
    det[0] = 1.0;
    det[1] = 0.0;
    const double ten = 10.0;
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
      ii += i;
      det[0] = (ap[ii - 1] * ap[ii - 1]) * det[0];
      if (det[0] == 0.0 || !std::isfinite(det[0])) break;
      while (det[0] < 1.0) {
        det[0] = ten * det[0];
        det[1] = det[1] - 1.0;
      }
      while (det[0] >= ten) {
        det[0] = det[0] / ten;
        det[1] = det[1] + 1.0;
      }
    }
  }
  if (job % 10 == 0) return;
  // Inverse of R.
  int kk = 0;
  for (int k = 1; k <= n; ++k) {
    stop_point();
    const int k1 = kk + 1;
    kk += k;
    ap[kk - 1] = 1.0 / ap[kk - 1];
    double t = -ap[kk - 1];
    blas::dscal(k - 1, t, ap + k1 - 1, 1);
    int j1 = kk + 1;
    int kj = kk + k;
    for (int j = k + 1; j <= n; ++j) {
      t = ap[kj - 1];
      ap[kj - 1] = 0.0;
      blas::daxpy(k, t, ap + k1 - 1, 1, ap + j1 - 1, 1);
      j1 += j;
      kj += j;
    }
  }
  // Inverse(R) * trans(inverse(R)).
  int jj = 0;
  for (int j = 1; j <= n; ++j) {
    stop_point();
    const int j1 = jj + 1;
    jj += j;
    int k1 = 1;
    int kj = j1;
    for (int k = 1; k <= j - 1; ++k) {
      const double t = ap[kj - 1];
      blas::daxpy(k, t, ap + j1 - 1, 1, ap + k1 - 1, 1);
      k1 += k;
      ++kj;
    }
    blas::dscal(j, ap[jj - 1], ap + j1 - 1, 1);
  }
}

// DPPDET: determinant and log-determinant of packed symmetric A (order n,
// unchanged); work (n(n+1)/2) receives the Cholesky factor.
//   info 0: logdet = ln d1 + d2 ln 10, det = exp(max(logdet, -174.65))
//     capped at the largest finite double;
//   info k > 0: not positive definite; warning 56 names the matrix (8
//     characters) through the message gate; det = logdet = 0;
//   info -1: the determinant pair is unusable (d1 zero or not finite);
//     logdet = -174.65, det = 0, no message.
void DPPDET(Run& run, const double* A, int n, std::string_view name, double* work, double& det,
            double& logdet, int& info) {
  det = 0.0;
  logdet = 0.0;
  const int nn = n * (n + 1) / 2;
  for (int k = 0; k < nn; ++k) work[k] = A[k];
  DPPFA(work, n, info);
  if (info != 0) {
    if (SHOWMSG(run, 2, 56)) {
      std::string tag(name.substr(0, 8));
      tag.resize(8, ' ');
      report(run, " *** WARNING *** MATRIX " + tag + " MAY NOT BE POSITIVE DEFINITE.");
    }
    return;
  }
  double d[2] = {0.0, 0.0};
  DPPDI(work, n, d, 10);
  const double limit = kExponentLimit;
  if (d[0] > 0.0 && std::isfinite(d[0])) {
    logdet = std::log(d[0]) + kLn10 * d[1];
    det = std::exp(std::fmax(logdet, -limit));
    if (det > DBL_MAX) det = DBL_MAX;
  } else {
    info = -1;
    logdet = -limit;
  }
}

// DPOFA: Cholesky factor R of full symmetric a (n x n, leading dimension
// lda) in its upper triangle (the strict lower triangle is not touched);
// info as for DPPFA.
void DPOFA(double* a, int lda, int n, int& info) {
  auto col = [&](int j) { return a + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda); };
  for (int j = 1; j <= n; ++j) {
    stop_point();
    info = j;
    double s = 0.0;
    for (int k = 1; k <= j - 1; ++k) {
      double t = col(j)[k - 1] - blas::ddot(k - 1, col(k), 1, col(j), 1);
      t = t / col(k)[k - 1];
      col(j)[k - 1] = t;
      s += t * t;
    }
    s = col(j)[j - 1] - s;
    if (s <= 0.0) return;
    col(j)[j - 1] = std::sqrt(s);
  }
  info = 0;
}

// DPOSL: solves A x = b with the factor of DPOFA: R'y = b forward, then
// R x = y backward; x overwrites b.
void DPOSL(const double* a, int lda, int n, double* b) {
  auto col = [&](int j) { return a + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda); };
  for (int k = 1; k <= n; ++k) {
    const double t = blas::ddot(k - 1, col(k), 1, b, 1);
    b[k - 1] = (b[k - 1] - t) / col(k)[k - 1];
  }
  for (int k = n; k >= 1; --k) {
    b[k - 1] = b[k - 1] / col(k)[k - 1];
    const double t = -b[k - 1];
    blas::daxpy(k - 1, t, col(k), 1, b, 1);
  }
}

// DPORI: replaces the factor R of DPOFA by R^-1 in the upper triangle (the
// first half of LINPACK's DPODI inverse; no product, no determinant).
void DPORI(double* a, int lda, int n) {
  auto col = [&](int j) { return a + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda); };
  for (int k = 1; k <= n; ++k) {
    stop_point();
    col(k)[k - 1] = 1.0 / col(k)[k - 1];
    double t = -col(k)[k - 1];
    blas::dscal(k - 1, t, col(k), 1);
    for (int j = k + 1; j <= n; ++j) {
      t = col(j)[k - 1];
      col(j)[k - 1] = 0.0;
      blas::daxpy(k, t, col(k), 1, col(j), 1);
    }
  }
}

}  // namespace zav
