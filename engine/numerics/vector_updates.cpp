// Strided vector updates in the shape of the level-1 AXPY (Lawson, Hanson,
// Kincaid and Krogh, 1979): element k of a vector with increment inc stands
// at 1 + (k-1)inc for inc >= 0 and at 1 + (n-k)|inc| for inc < 0 (walked
// from its far end). Each element is computed on its own, so the order of
// the walk does not change any result. y must not overlap x.
#include "numerics/numerics.h"

namespace zav {

namespace {

inline int start(int n, int inc) { return inc < 0 ? (1 - n) * inc + 1 : 1; }

}  // namespace

// DAYPX: y := x + a*y, element by element; no early return for a = 0 (then
// y receives x).
void DAYPX(int n, double a, const double* x, int incx, double* y, int incy) {
  if (n < 1) return;
  int ix = start(n, incx);
  int iy = start(n, incy);
  for (int k = 1; k <= n; ++k) {
    y[iy - 1] = x[ix - 1] + a * y[iy - 1];
    ix += incx;
    iy += incy;
  }
}

// DRAXPY: y := y + a*x with x in 4-byte reals widened to double; returns at
// once when n < 1 or a = 0.
void DRAXPY(int n, double a, const float* x, int incx, double* y, int incy) {
  if (n < 1 || a == 0.0) return;
  int ix = start(n, incx);
  int iy = start(n, incy);
  for (int k = 1; k <= n; ++k) {
    y[iy - 1] = y[iy - 1] + a * static_cast<double>(x[ix - 1]);
    ix += incx;
    iy += incy;
  }
}

}  // namespace zav
