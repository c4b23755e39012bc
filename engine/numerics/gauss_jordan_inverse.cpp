// Inversion of a general square matrix in place by Gauss-Jordan elimination
// with partial pivoting (row interchanges, undone on the columns of the
// inverse at the end).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {

bool negative_zero(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return bits == 0x8000000000000000ULL;
}

}  // namespace

// INVSQM: A (n x n, leading dimension n) becomes A^-1 in place.
//   eps: a pivot of magnitude <= eps stops the elimination with ierr 1 (A
//     is left partly eliminated, columns not exchanged back); with
//     iter >= 0 an empty line and the singular-matrix line (naming the
//     order n twice) are printed, without the message gate.
//   IP (n integers): work, the pivot rows. ierr: 0 success, 1 singular.
// At step k the pivot is the first element of largest magnitude in rows
// k..n of column k.
void INVSQM(Run& run, double* A, int n, double eps, int& ierr, int* IP, int iter) {
  auto a = [&](int i, int j) -> double& {
    return A[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n) + (i - 1)];
  };
  // Which columns may hold a negative zero (see the elimination below).
  std::vector<unsigned char> signed_zero(static_cast<std::size_t>(std::max(n, 0)), 0);
  auto column_signed_zero = [&](int j) {
    const double* c = &a(1, j);
    for (int i = 0; i < n; ++i)
      if (negative_zero(c[i])) return true;
    return false;
  };
  for (int j = 1; j <= n; ++j) signed_zero[j - 1] = column_signed_zero(j);
  ierr = 0;
  for (int k = 1; k <= n; ++k) {
    stop_point();
    int kp = k;
    double p = a(k, k);
    for (int i = k; i <= n; ++i) {
      IP[i - 1] = 0;
      if (std::fabs(a(i, k)) > std::fabs(p)) {
        p = a(i, k);
        kp = i;
      }
    }
    if (!(std::fabs(p) > eps)) {
      ierr = 1;
      if (iter >= 0) {
        report_blank(run);
        report(run, "  IN ITERATION #" + edit_I(iter, 3) + " BETA(" + edit_I(n, 3) + "," + edit_I(n, 3) +
                        ") MAY BE ASINGULAR MATRIX.");
      }
      return;
    }
    IP[k - 1] = kp;
    for (int j = 1; j <= n; ++j) {
      const double t = a(kp, j) / p;
      a(kp, j) = a(k, j);
      a(k, j) = t;
      if (negative_zero(t) || negative_zero(a(kp, j))) signed_zero[j - 1] = 1;
    }
    // Column j less akj times column k, above and below row k: as daxpy's
    // a + (-akj) x, the same to the bit. A zero akj leaves an element as it
    // is unless column k's is not finite or the element is a negative zero
    // (whose sign the subtraction may turn), so only those are worked, and
    // only in a column that may hold one. A sum makes a negative zero only
    // of two, so the columns that hold none keep holding none.
    const double* ck = &a(1, k);
    bool finite = true;
    for (int i = 0; i < n && finite; ++i) finite = std::isfinite(ck[i]);
    for (int j = 1; j <= n; ++j) {
      if (j == k) continue;
      double* cj = &a(1, j);
      const double akj = cj[k - 1];
      if (akj != 0.0) {
        blas::daxpy(k - 1, -akj, ck, 1, cj, 1);
        blas::daxpy(n - k, -akj, ck + k, 1, cj + k, 1);
        continue;
      }
      if (!finite) {
        for (int i = 0; i < n; ++i)
          if (i != k - 1) cj[i] = cj[i] - akj * ck[i];
        signed_zero[j - 1] = column_signed_zero(j);
        continue;
      }
      if (!signed_zero[j - 1]) continue;
      bool held = false;
      for (int i = 0; i < n; ++i) {
        if (!negative_zero(cj[i])) continue;
        if (i != k - 1) cj[i] = cj[i] - akj * ck[i];
        held = held || negative_zero(cj[i]);
      }
      signed_zero[j - 1] = held;
    }
    for (int i = 1; i <= n; ++i) a(i, k) = -a(i, k) / p;
    a(k, k) = 1.0 / p;
    signed_zero[k - 1] = column_signed_zero(k);
  }
  for (int k = n; k >= 1; --k) {
    const int c = IP[k - 1];
    if (c != k) {
      for (int i = 1; i <= n; ++i) {
        const double t = a(i, k);
        a(i, k) = a(i, c);
        a(i, c) = t;
      }
    }
  }
}

}  // namespace zav
