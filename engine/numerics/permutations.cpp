// Permutations in place by index vectors: new element i is old element
// IP(i). The in-place routines follow the cycles of the permutation and
// mark visited entries of IP by negating them (no second copy of the data);
// IP is restored before they return.
//
// An index vector that is not a permutation of 1..n (an entry out of range
// or repeated) is found by a check made before anything moves, so on that
// error X and IP are returned unchanged, error 408 is printed through the
// message gate and the job error count is raised.
#include <cstddef>
#include <string>

#include "base/base.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// True when IP(1..n) is a permutation of 1..n; IP is unchanged afterwards.
bool is_permutation(int* IP, int n) {
  for (int i = 0; i < n; ++i)
    if (IP[i] < 1 || IP[i] > n) return false;
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const int k = IP[i] < 0 ? -IP[i] : IP[i];
    if (IP[k - 1] < 0) {
      ok = false;
      break;
    }
    IP[k - 1] = -IP[k - 1];
  }
  for (int i = 0; i < n; ++i)
    if (IP[i] < 0) IP[i] = -IP[i];
  return ok;
}

void not_a_permutation(Run& run, const char* line) {
  run.NERR += 1;
  if (SHOWMSG(run, 1, 408)) {
    report_blank(run);
    report(run, line);
  }
}

// The cycle walk: move(dst, src) copies element src to dst; save(i) keeps
// element i aside and restore(j) puts it at j.
template <class Move, class Save, class Restore>
void permute_cycles(int* IP, int n, Move move, Save save, Restore restore) {
  for (int i = 1; i <= n; ++i) {
    if (IP[i - 1] < 0) continue;
    if (IP[i - 1] == i) {
      IP[i - 1] = -i;
      continue;
    }
    save(i);
    int j = i;
    int k = IP[i - 1];
    for (int step = 0; step < n; ++step) {
      move(j, k);
      IP[j - 1] = -k;
      j = k;
      k = IP[k - 1];
      if (k == i) break;
    }
    restore(j);
    IP[j - 1] = -i;
  }
  for (int i = 0; i < n; ++i) IP[i] = -IP[i];
}

template <class T>
void permute_vector(Run& run, T* X, int n, int* IP, const char* line) {
  if (n <= 1) return;
  if (!is_permutation(IP, n)) {
    not_a_permutation(run, line);
    return;
  }
  T saved{};
  permute_cycles(
      IP, n, [&](int dst, int src) { X[dst - 1] = X[src - 1]; }, [&](int i) { saved = X[i - 1]; },
      [&](int j) { X[j - 1] = saved; });
}

}  // namespace

// PRMUDV: X(i) := old X(IP(i)), i = 1..n, in place (8-byte reals). Nothing
// for n <= 1.
void PRMUDV(Run& run, double* X, int n, int* IP) {
  permute_vector(run, X, n, IP, " ***  ERROR  ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMUDV.");
}

// PRMUIV: the same for an integer vector.
void PRMUIV(Run& run, int* X, int n, int* IP) {
  permute_vector(run, X, n, IP, " ***  ERROR  ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMUIV.");
}

// PRMURV: the same for a 4-byte real vector.
void PRMURV(Run& run, float* X, int n, int* IP) {
  permute_vector(run, X, n, IP, " ***  ERROR  ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMURV.");
}

// PRMUDM: column i of A (m x n, leading dimension m) := old column IP(i), in
// place; W (m doubles) holds the saved column.
void PRMUDM(Run& run, double* A, int m, int n, int* IP, double* W) {
  if (n <= 1) return;
  if (!is_permutation(IP, n)) {
    not_a_permutation(run, " *** ERROR ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMUDM.");
    return;
  }
  auto col = [&](int j) { return A + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(m); };
  permute_cycles(
      IP, n,
      [&](int dst, int src) {
        for (int r = 0; r < m; ++r) col(dst)[r] = col(src)[r];
      },
      [&](int i) {
        for (int r = 0; r < m; ++r) W[r] = col(i)[r];
      },
      [&](int j) {
        for (int r = 0; r < m; ++r) col(j)[r] = W[r];
      });
}

// PRMCOV: JP (n(n+1)/2) = the permutation of packed positions that a
// variable permutation IP makes: JP(k) = IDSYMM(IP(i), IP(j)) in packed
// order of (i,j). PRMUDV(S, n(n+1)/2, JP) then permutes rows and columns of
// packed S.
void PRMCOV(const int* IP, int n, int* JP) {
  int k = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) JP[k++] = IDSYMM(IP[i - 1], IP[j - 1]);
}

// PRMCDV: Y from X through IP (X unchanged): IP(1) <= 0 copies; otherwise
// flag scatters, Y(IP(i)) = X(i), and no flag gathers, Y(i) = X(IP(i)).
void PRMCDV(const double* X, int n, const int* IP, bool flag, double* Y) {
  if (n < 1) return;
  if (IP[0] <= 0) {
    for (int i = 0; i < n; ++i) Y[i] = X[i];
  } else if (flag) {
    for (int i = 0; i < n; ++i) Y[IP[i] - 1] = X[i];
  } else {
    for (int i = 0; i < n; ++i) Y[i] = X[IP[i] - 1];
  }
}

// SHUFFL: mode 1 moves variable k+1 to the last position (k+2..n move up by
// one); any other mode moves the last variable back to position k+1. X (n)
// and the rows and columns of packed S (order n) follow; IP (n) and JP
// (n(n+1)/2) are work.
void SHUFFL(Run& run, int mode, int k, int n, double* X, double* S, int* IP, int* JP) {
  for (int i = 1; i <= k && i <= n; ++i) IP[i - 1] = i;
  if (mode == 1) {
    for (int i = k + 1; i <= n - 1; ++i) IP[i - 1] = i + 1;
    if (n >= 1) IP[n - 1] = k + 1;
  } else {
    if (k + 1 <= n) IP[k] = n;
    for (int i = k + 1; i <= n - 1; ++i) IP[i] = i;
  }
  PRMUDV(run, X, n, IP);
  PRMCOV(IP, n, JP);
  PRMUDV(run, S, n * (n + 1) / 2, JP);
}

}  // namespace zav
