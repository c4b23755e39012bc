// The short-scale alpha search: the subset of the scale variables with the
// largest Cronbach's alpha, by a local search (one variable added or
// removed at a time) from deterministic cuts of the variables' scores
// (their covariance with the others over their variance) and from random
// starts of a private Lehmer stream.
#include <algorithm>
#include <cmath>
#include <vector>

#include "factor/reliability.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

constexpr int kMaxLocalIterations = 100;
constexpr int kMaxRandomStarts = 1000;

int pk(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }  // 0-based

double subset_alpha(int n, const double* S, const double* diag, const double* w, int m) {
  return m / (m - 1.0) * (1.0 - DFORM(w, diag, n) / QFORM(w, S, n));
}

}  // namespace

void ALFRND(Run& run, int n, double* u) {
  // Lehmer (1951) with Park and Miller's (1988) multiplier, in doubles:
  // 16807 (2^31 - 2) stays well below 2^53, so the seed stays exact.
  for (int i = 0; i < n; ++i) {
    run.AlfrndSeed = std::fmod(16807.0 * run.AlfrndSeed, 2147483647.0);
    u[i] = run.AlfrndSeed * 0x1p-31;
  }
}

double DFORM(const double* w, const double* d, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += w[i] * w[i] * d[i];
  return s;
}

void GETCUT(int n, const double* S, const double* diag, double* scores, int* order, double& fraction) {
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
      if (j != i) sum += S[pk(i, j)];
    scores[i] = sum / diag[i];
  }
  SORTDV(scores, n, order);
  const int rank = static_cast<int>(fraction * n) + 1;
  fraction = scores[order[std::min(rank, n) - 1] - 1];
}

void ALFBTR(Run& run, int n, const double* S, double* diag, double* score, int* order, int* result,
            double& alpha) {
  alpha = -9.0;
  if (n <= 1) return;
  for (int i = 0; i < n; ++i) {
    diag[i] = S[pk(i, i)];
    if (!(diag[i] > 0.0)) return;
  }
  alpha = -1.0;
  int restarts = 0, start = 0, hits = 0;
  const int K = std::min(n, 8);
  std::vector<double> w(static_cast<std::size_t>(n));
  bool random = false;
  for (;;) {
    double cut = 0.5;
    if (!random) {
      cut = static_cast<double>(start) / K;
      GETCUT(n, S, diag, score, order, cut);
      ++start;
    }
    for (;;) {
      int m = 0;
      for (int i = 0; i < n; ++i) {
        w[i] = score[i] >= cut ? 1.0 : 0.0;
        m += w[i] == 1.0;
      }
      if (m > 1) {
        for (int it = 0; it < kMaxLocalIterations; ++it) {
          const double a = subset_alpha(n, S, diag, w.data(), m);
          double best = a;
          int toggle = -1;
          for (int i = 0; i < n; ++i) {
            const bool in = w[i] == 1.0;
            if (in && m <= 2) continue;
            w[i] = in ? 0.0 : 1.0;
            const double t = subset_alpha(n, S, diag, w.data(), in ? m - 1 : m + 1);
            w[i] = in ? 1.0 : 0.0;
            if (t > best) {
              best = t;
              toggle = i;
            }
          }
          if (toggle < 0) break;
          m += w[toggle] == 1.0 ? -1 : 1;
          w[toggle] = 1.0 - w[toggle];
        }
        const double final_alpha = subset_alpha(n, S, diag, w.data(), m);
        if (final_alpha > alpha) {
          for (int i = 0; i < n; ++i) result[i] = w[i] == 1.0 ? 1 : 0;
          hits = 0;
        }
        if (final_alpha >= alpha) {
          alpha = final_alpha;
          ++hits;
        }
        if (n <= 2) return;
        break;
      }
      // Too few selected: a random start instead.
      ALFRND(run, n, score);
      cut = 0.5;
      ++restarts;
    }
    if (start < K) {
      random = false;
      continue;
    }
    if (hits >= 5 || restarts >= kMaxRandomStarts) return;
    ALFRND(run, n, score);
    ++restarts;
    random = true;
  }
}

}  // namespace zav
