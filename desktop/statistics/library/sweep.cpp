// Packed symmetric matrices (lower triangle by rows) and the sweep operator
// with its pivot choice, tolerance test and log-determinant.
//
// Sweep: A. E. Beaton, "The use of special matrix operators in statistical
// calculus", ETS Research Bulletin RB-64-51 (1964); J. H. Goodnight, "A
// tutorial on the SWEEP operator", The American Statistician 33 (1979)
// 149-158. Sweeping on k maps a(k,k) to -1/a(k,k), a(i,k) to a(i,k)/a(k,k)
// (minus that for a reverse sweep) and a(i,j) to a(i,j) - a(i,k) a(j,k)/a(k,k).
#include <cmath>
#include <cstring>

#include "statistics/library/statistics_library.h"

int packed_index(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }

double dot_product(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

double matrix_trace(const double* A, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += A[i * n + i];
  return s;
}

double packed_trace_product(const double* A, const double* B, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      const int k = packed_index(i, j);
      s += (i == j ? 1.0 : 2.0) * A[k] * B[k];
    }
  return s;
}

double packed_bilinear_form(const double* x, const double* A, const double* y, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) s += x[i] * A[packed_index(i, j)] * y[j];
  return s;
}

double packed_quadratic_form(const double* x, const double* A, int n) {
  return packed_bilinear_form(x, A, x, n);
}

void packed_times_matrix(const double* A, const double* B, int n, int m, double* C) {
  for (int c = 0; c < m; ++c)
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += A[packed_index(i, k)] * B[c * n + k];
      C[c * n + i] = s;
    }
}

// C = A B A (packed); T receives A B by columns.
void packed_sandwich_product(const double* A, const double* B, int n, double* T, double* C) {
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += A[packed_index(i, k)] * B[packed_index(k, c)];
      T[c * n + i] = s;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += T[k * n + i] * A[packed_index(k, j)];
      C[packed_index(i, j)] = s;
    }
}

// choose_sweep_pivot: a reverse sweep first; else the requested variable
// with the largest score (its tolerance ratio, or the reduction of the
// criterion's diagonal) that passes the tolerance test against the
// variables already swept.
int choose_sweep_pivot(int n, const double* A, std::int32_t* states, const double* saved, double tolerance,
                       int criterion, double* score) {
  *score = 1.0;
  for (int i = 0; i < n; ++i)
    if (states[i] < 0 && saved[i] != 0.0) return i;
  for (;;) {
    double best_score = 0.0;
    int best = -1;
    for (int i = 0; i < n; ++i) {
      if (states[i] != 1 || saved[i] == 0.0) continue;
      const double d = A[packed_index(i, i)];
      const double ratio = std::fabs(d / saved[i]);
      if (ratio < tolerance) continue;
      double s = ratio;
      if (criterion >= 0) {
        const double c = A[packed_index(criterion, i)];
        s = c * c / d;
      }
      if (best < 0 || s >= best_score) {
        best_score = s;
        best = i;
      }
    }
    if (best < 0) {
      for (int i = 0; i < n; ++i)
        if (states[i] == 3) states[i] = 1;
      *score = 0.0;
      return -1;
    }
    const double d = A[packed_index(best, best)];
    bool fails = false;
    for (int j = 0; j < n && !fails; ++j) {
      if (j == best || states[j] == 2 || saved[j] == 0.0) continue;
      const double djj = A[packed_index(j, j)];
      if (!(djj < 0.0)) continue;
      const double bj = A[packed_index(best, j)];
      const double t = djj - bj * bj / d;
      if (t * saved[j] < -1.0 / tolerance) fails = true;
    }
    if (!fails) {
      *score = best_score;
      return best;
    }
    states[best] = 3;
  }
}

void sweep_step(int n, double* A, std::int32_t* states, double* work, const double* saved, double tolerance,
                int k) {
  for (int j = 0; j < n; ++j) {
    work[j] = A[packed_index(k, j)];
    A[packed_index(k, j)] = 0.0;
  }
  const double p = work[k];
  work[k] = -states[k];
  states[k] = 0;
  for (int i = 0; i < n; ++i) {
    const double o = A[packed_index(i, i)];
    const double f = work[i] / p;
    for (int j = 0; j <= i; ++j) A[packed_index(i, j)] -= f * work[j];
    if (i == k || saved[i] == 0.0) continue;
    double& d = A[packed_index(i, i)];
    if (o == 0.0) {
      d = 0.0;
    } else if (!(d / o > 0.0)) {
      // Rounding moved the diagonal through zero.
      d = std::copysign(std::fabs(saved[i]) * tolerance * 0.5, o);
    }
  }
}

int sweep_packed(int n, double* A, std::int32_t* states, double* work, double* saved, double tolerance,
                 int save_flag, SweepResult* result) {
  if (!A || !states || !work || !saved) {
    if (result) result->pivots_left = 1;
    return 2;
  }
  int criterion = -1, requested = 0;
  for (int i = 0; i < n; ++i) {
    if (save_flag) saved[i] = A[packed_index(i, i)];
    if (states[i] == 2) {
      criterion = i;
    } else if (states[i] != 0) {
      ++requested;
    }
  }
  if (criterion >= 0) saved[criterion] = 0.0;
  if (requested == 0) requested = -1;
  SweepResult r;
  while (requested >= 1) {
    double score = 1.0;
    const int k = choose_sweep_pivot(n, A, states, saved, tolerance, criterion, &score);
    if (k < 0) break;
    const double p = A[packed_index(k, k)];
    r.log_determinant += std::log(std::fabs(p));
    r.smallest_score = std::fmin(r.smallest_score, score);
    if (r.positive_definite && !(states[k] * p >= 0.0)) r.positive_definite = 0;
    sweep_step(n, A, states, work, saved, tolerance, k);
    --requested;
  }
  if (requested > 0 || !r.positive_definite) r.log_determinant = -40.0;
  r.pivots_left = requested;
  if (result) *result = r;
  return 0;
}

int invert_packed_safe(int n, double* A, std::int32_t* states, double* work, double* saved, double tolerance,
                       double* backup, SweepResult* result) {
  const std::size_t size = static_cast<std::size_t>(n) * (n + 1) / 2;
  std::memcpy(backup, A, size * sizeof(double));
  for (int i = 0; i < n; ++i) states[i] = 1;
  SweepResult r;
  const int status = sweep_packed(n, A, states, work, saved, tolerance, 1, &r);
  if (result) *result = r;
  if (status == 0 && r.positive_definite && r.pivots_left <= 0) return 1;
  std::memcpy(A, backup, size * sizeof(double));
  return 0;
}
