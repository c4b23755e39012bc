// Neyman's smooth test of uniformity with four Legendre components
// (LEGNORM, SUMLEGN, TESTNEY); Neyman (1937), Skandinavisk Aktuarietidskrift
// 20, 149; the p-values of the blocks by Monte Carlo and their combination
// by Fisher's method.
//
// On [0, 1] the Legendre polynomial of degree k in x = 2u - 1, times
// sqrt(2k + 1), has mean 0 and variance 1 under uniformity, so for m points
// the statistic sum_k (sum_i v_k(u_i))^2 / m is asymptotically chi-square
// on 4 degrees of freedom; the simulated p-values avoid relying on that
// for small blocks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/distributions.h"
#include "simulation/simulation.h"
#include "tests/tests.h"

namespace zav {

namespace {

constexpr int kNeymanComponents = 4;
constexpr int kNeymanReplications = 10000;

}  // namespace

void LEGNORM(double u, double* v) {
  const double x = 2.0 * u - 1.0;
  const double p1 = x;
  const double p2 = (3.0 * x * p1 - 1.0) / 2.0;
  const double p3 = (5.0 * x * p2 - 2.0 * p1) / 3.0;
  v[3] = 0.75 * (7.0 * x * p3 - 3.0 * p2);
  v[0] = 1.7320508075688772 * p1;
  v[1] = 2.23606797749979 * p2;
  v[2] = 2.6457513110645907 * p3;
}

double SUMLEGN(int k, int m, const double* V) {
  double s = 0.0;
  for (int c = 0; c < k; ++c) {
    double t = 0.0;
    for (int i = 0; i < m; ++i) t += V[static_cast<std::size_t>(i) * k + c];
    s += t * t;
  }
  return m > 0 ? s / m : 0.0;
}

NeymanResult TESTNEY(Run& run, const double* u, int q, const std::int32_t* ends) {
  NeymanResult r;
  r.block_p.assign(static_cast<std::size_t>(std::max(q, 0)), 0.0);
  int largest = 0;
  for (int b = 0, start = 0; b < q; ++b) {
    largest = std::max(largest, ends[b] - start);
    start = ends[b];
  }
  // The test draws from the stream the current checkpoint starts; the
  // run's own stream continues afterwards as if the test had not drawn.
  const UniformGeneratorState saved = save_uniform_state(run);
  double seed = 0.0;
  FMRGI(run, 1, seed);
  std::vector<double> draws(static_cast<std::size_t>(largest));
  std::vector<double> V(static_cast<std::size_t>(largest) * kNeymanComponents);
  double sum = 0.0;
  for (int b = 0, start = 0; b < q; ++b) {
    const int m = ends[b] - start;
    for (int i = 0; i < m; ++i) LEGNORM(u[start + i], &V[static_cast<std::size_t>(i) * kNeymanComponents]);
    const double s = SUMLEGN(kNeymanComponents, m, V.data());
    int count = 0;
    for (int rep = 0; rep < kNeymanReplications; ++rep) {
      RANDU(run, m, draws.data());
      for (int i = 0; i < m; ++i) LEGNORM(draws[i], &V[static_cast<std::size_t>(i) * kNeymanComponents]);
      if (SUMLEGN(kNeymanComponents, m, V.data()) > s) ++count;
    }
    const double p = static_cast<double>(std::max(count, 1)) / kNeymanReplications;
    r.block_p[b] = p;
    sum += std::log(p);
    start = ends[b];
  }
  restore_uniform_state(run, saved);
  r.statistic = -2.0 * sum;
  SA01AD(r.statistic, 2 * q, r.probability);
  return r;
}

}  // namespace zav
