// The level-1 kernels of the reference BLAS (libblas), declared for the
// numerical routines, with thin by-value wrappers. The reference library is
// linked on purpose: its sums run in a fixed order, so results do not
// depend on the machine's vector width.
#pragma once

extern "C" {
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void daxpy_(const int* n, const double* a, const double* x, const int* incx, double* y, const int* incy);
void dscal_(const int* n, const double* a, double* x, const int* incx);
double dnrm2_(const int* n, const double* x, const int* incx);
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);
void dswap_(const int* n, double* x, const int* incx, double* y, const int* incy);
void drot_(const int* n, double* x, const int* incx, double* y, const int* incy, const double* c,
           const double* s);
void drotg_(double* a, double* b, double* c, double* s);
}

namespace zav::blas {

inline double ddot(int n, const double* x, int incx, const double* y, int incy) {
  return ddot_(&n, x, &incx, y, &incy);
}
inline void daxpy(int n, double a, const double* x, int incx, double* y, int incy) {
  daxpy_(&n, &a, x, &incx, y, &incy);
}
inline void dscal(int n, double a, double* x, int incx) { dscal_(&n, &a, x, &incx); }
inline double dnrm2(int n, const double* x, int incx) { return dnrm2_(&n, x, &incx); }
inline void dcopy(int n, const double* x, int incx, double* y, int incy) { dcopy_(&n, x, &incx, y, &incy); }
inline void dswap(int n, double* x, int incx, double* y, int incy) { dswap_(&n, x, &incx, y, &incy); }
inline void drot(int n, double* x, int incx, double* y, int incy, double c, double s) {
  drot_(&n, x, &incx, y, &incy, &c, &s);
}
inline void drotg(double& a, double& b, double& c, double& s) { drotg_(&a, &b, &c, &s); }

}  // namespace zav::blas
