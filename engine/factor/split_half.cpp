// Guttman's (1945) split-half coefficient lambda4 = 1 - var(A - B)/var(A +
// B) over splits of the scale into halves A and B: for a split t (+1 first
// half, -1 second), var(A - B) = t'St = tr S + t'Dt with D the off-diagonal
// part of S. All 2^(n-1) splits are enumerated when they are no more than
// the random starts asked for; otherwise random splits, each improved by
// moving single variables to the side that lowers t'Dt (a local search of
// Callender and Osburn, 1977), are drawn from the engine's generator
// seeded 987654321, whose state is restored afterwards.
#include <cmath>
#include <vector>

#include "factor/reliability.h"
#include "numerics/numerics.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr int kMaxSweeps = 100;

int pk(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }  // 0-based

}  // namespace

int SIGTEE(const double* D, const double* t, int n, int j) {
  double s = 0.0;
  for (int i = 0; i < n; ++i)
    if (i != j - 1) s += D[pk(j - 1, i)] * t[i];
  return s >= 0.0 ? -1 : 1;
}

void SETTK(int n, long k, double* t) {
  for (int i = 0; i < n - 1; ++i) t[i] = 2.0 * static_cast<double>((k >> i) & 1L) - 1.0;
  t[n - 1] = 1.0;
}

void RLLIST(int n, int d, long k, double* list, double value, const double* t, int* best) {
  // list is 1-based here: list[1..d], with list[d+1] free.
  long p = k <= d ? k : d + 1;
  while (p > 1 && value < list[p - 1]) {
    list[p] = list[p - 1];
    --p;
  }
  if (p == 1)
    for (int i = 0; i < n; ++i) best[i] = t[i] > 0.0 ? 1 : -1;
  if (p <= d) list[p] = value;
}

void SPLITRL(Run& run, int n, const double* S, double* D, double* t, double* ones, int* order, int* best,
             double* results) {
  const int starts = run.RELINF.L4STARTS;
  for (int i = 0; i < n; ++i) ones[i] = 1.0;
  const double total = QFORM(ones, S, n);
  if (starts < 1 || !(total > 0.0) || n < 1) return;
  long N = starts;
  const bool enumerate = std::pow(2.0f, static_cast<float>(n - 1)) <= static_cast<float>(N);
  if (enumerate) N = 1L << (n - 1);
  const int d = std::max(1, static_cast<int>(N * (1.0 - run.RELINF.L4PROB) + 0.5));
  UniformGeneratorState saved;
  if (!enumerate) {
    saved = save_uniform_state(run);
    double own = 987654321.0;
    FMRGI(run, 0, own);
  }
  const int npack = n * (n + 1) / 2;
  for (int i = 0; i < npack; ++i) D[i] = S[i];
  double trace = 0.0;
  for (int i = 0; i < n; ++i) {
    trace += S[pk(i, i)];
    D[pk(i, i)] = 0.0;
  }
  std::vector<double> list(static_cast<std::size_t>(d) + 2, 0.0), u(static_cast<std::size_t>(n));
  for (long k = 1; k <= N; ++k) {
    if (enumerate) {
      SETTK(n, k - 1, t);
    } else {
      RANDU(run, n, u.data());
      SORTDV(u.data(), n, order);
      RANDU(run, n, u.data());
      for (int i = 0; i < n; ++i) t[i] = u[i] > 0.5 ? 1.0 : -1.0;
      int last = order[n - 1];
      bool done = false;
      for (int sweep = 0; sweep < kMaxSweeps && !done; ++sweep) {
        for (int o = 0; o < n && !done; ++o) {
          const int j = order[o];
          const int side = SIGTEE(D, t, n, j);
          if (side != static_cast<int>(t[j - 1])) {
            t[j - 1] = side;
            last = j;
          } else if (j == last) {
            done = true;
          }
        }
      }
    }
    RLLIST(n, d, k, list.data(), QFORM(t, D, n), t, best);
  }
  if (!enumerate) restore_uniform_state(run, saved);
  results[0] = 1.0 - (trace + list[d]) / total;
  results[1] = 1.0 - (trace + list[1]) / total;
}

}  // namespace zav
