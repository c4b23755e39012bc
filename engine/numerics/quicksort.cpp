// Sorting by the quicksort of R. C. Singleton, 1969, "Algorithm 347: an
// efficient algorithm for sorting with minimal storage", Comm. ACM 12,
// 185-187: median of three, an explicit stack of pending segments (the
// larger part is pushed, the smaller one is partitioned next) and straight
// insertion for segments of at most 11 elements. The sorts are not stable;
// the order of equal keys is the one these steps produce, and callers print
// and process cases in that order, so the steps are kept exactly.
//
// The stack has 32 levels: the segment carried on is never larger than
// half of the one it came from, so fewer than 31 levels are ever in use for
// any int count of keys. A NaN key compares as +infinity, which keeps every
// scan inside the array.
#include <cmath>
#include <limits>

#include "numerics/numerics.h"

namespace zav {

namespace {

constexpr int kStackLevels = 32;

// Sorts A(1..n) of entries ascending by key(entry), in place.
template <class Entry, class Key>
void singleton_sort(Entry* A1, int n, Key key) {
  Entry* A = A1 - 1;  // A[1..n]
  int il[kStackLevels + 1];
  int iu[kStackLevels + 1];
  int m = 1;
  int i = 1;
  int j = n;
  int k = 0, l = 0, ij = 0;
  Entry t{}, tt{};

  enum class Step { Check, Partition, Size, Pop } step = Step::Check;
  for (;;) {
    switch (step) {
      case Step::Check:
        step = (i >= j) ? Step::Pop : Step::Partition;
        break;

      case Step::Partition: {
        // Median of three.
        k = i;
        ij = (i + j) / 2;
        t = A[ij];
        if (key(A[i]) > key(t)) {
          A[ij] = A[i];
          A[i] = t;
          t = A[ij];
        }
        l = j;
        if (key(A[j]) < key(t)) {
          A[ij] = A[j];
          A[j] = t;
          t = A[ij];
          if (key(A[i]) > key(t)) {
            A[ij] = A[i];
            A[i] = t;
            t = A[ij];
          }
        }
        // Partition.
        for (;;) {
          do {
            --l;
          } while (key(A[l]) > key(t));
          tt = A[l];
          do {
            ++k;
          } while (key(A[k]) < key(t));
          if (k > l) break;
          A[l] = A[k];
          A[k] = tt;
        }
        // Push the larger part, carry on with the smaller.
        if (l - i > j - k) {
          il[m] = i;
          iu[m] = l;
          i = k;
        } else {
          il[m] = k;
          iu[m] = j;
          j = l;
        }
        ++m;
        step = Step::Size;
        break;
      }

      case Step::Size:
        if (j - i > 10) {
          step = Step::Partition;
          break;
        }
        if (i == 1) {
          step = Step::Check;
          break;
        }
        // Straight insertion, A[i-1] being the sentinel.
        for (int ii = i; ii <= j - 1; ++ii) {
          t = A[ii + 1];
          if (key(A[ii]) <= key(t)) continue;
          int kk = ii;
          do {
            A[kk + 1] = A[kk];
            --kk;
          } while (!(key(A[kk]) <= key(t)));
          A[kk + 1] = t;
        }
        step = Step::Pop;
        break;

      case Step::Pop:
        --m;
        if (m == 0) return;
        i = il[m];
        j = iu[m];
        step = Step::Size;
        break;
    }
  }
}

inline double real_key(double x) { return std::isnan(x) ? std::numeric_limits<double>::infinity() : x; }

// IDX(1..n) = 1..n, the start of the index sorts.
void identity(int* IDX, int n) {
  for (int i = 0; i < n; ++i) IDX[i] = i + 1;
}

}  // namespace

// SORT: A(1..n) (integers) sorted ascending in place, by signed comparison.
void SORT(int n, int* A) {
  if (n < 2) return;
  singleton_sort(A, n, [](int v) { return v; });
}

// SORTIV: IDX (n) such that X(IDX(1)) <= X(IDX(2)) <= ... for integer keys
// X, which stay unchanged.
void SORTIV(const int* X, int n, int* IDX) {
  identity(IDX, n);
  if (n < 2) return;
  singleton_sort(IDX, n, [X](int e) { return X[e - 1]; });
}

// SORTDV: the same for 8-byte real keys, ascending; a NaN key sorts as
// +infinity.
void SORTDV(const double* X, int n, int* IDX) {
  identity(IDX, n);
  if (n < 2) return;
  singleton_sort(IDX, n, [X](int e) { return real_key(X[e - 1]); });
}

// SRTDWN: the same, descending: every key comparison of SORTDV reversed
// (done by comparing negated keys, which reverses < and <= exactly).
void SRTDWN(const double* X, int n, int* IDX) {
  identity(IDX, n);
  if (n < 2) return;
  singleton_sort(IDX, n, [X](int e) { return -real_key(X[e - 1]); });
}

}  // namespace zav
