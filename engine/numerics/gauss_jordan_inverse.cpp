// Inversion of a general square matrix in place by Gauss-Jordan elimination
// with partial pivoting (row interchanges, undone on the columns of the
// inverse at the end).
#include <cmath>
#include <cstddef>

#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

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
  ierr = 0;
  for (int k = 1; k <= n; ++k) {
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
    }
    for (int j = 1; j <= n; ++j) {
      if (j == k) continue;
      const double akj = a(k, j);
      for (int i = 1; i <= n; ++i) {
        if (i == k) continue;
        a(i, j) = a(i, j) - akj * a(i, k);
      }
    }
    for (int i = 1; i <= n; ++i) a(i, k) = -a(i, k) / p;
    a(k, k) = 1.0 / p;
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
