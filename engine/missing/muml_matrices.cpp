// The matrices of Muthen's (1994) MUML method (MUTHEN), Sociological
// Methods & Research 22, 376: the pooled within-cluster covariance matrix
// S_PW = sum_j sum_(i in j) (x_i - m_j)(x_i - m_j)' / (N - G - 1), the
// between-cluster matrix S_B = sum_j n_j (m_j - xbar)(m_j - xbar)' / (G - 1),
// the scaling constant c = (N^2 - sum n_j^2) / (N (G - 1)), whose square
// root scales the between group's paths in the generated model, and the
// dispersion D of the cluster sizes that the MUML information corrects for
// (both 0 and c = n for equal sizes n). The size sums are formed in 64-bit
// integers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"

namespace zav {

bool MUTHEN(Run& run, const double* cases, int P, const std::vector<int>& sizes, MumlMatrices& out) {
  const int G = static_cast<int>(sizes.size());
  std::int64_t N = 0, S2 = 0, S3 = 0;
  for (int n : sizes) {
    N += n;
    S2 += static_cast<std::int64_t>(n) * n;
    S3 += static_cast<std::int64_t>(n) * n * n;
  }
  // Zero or negative divisors: not a MUML problem.
  if (G < 2 || N - G - 1 <= 0) {
    report_blank(run);
    report(run, " *** ERROR *** MULTILEVEL=MUML NEEDS AT LEAST TWO CLUSTERS AND AT LEAST");
    report(run, std::string(15, ' ') + "TWO MORE CASES THAN CLUSTERS.");
    run.NERR += 1;
    return false;
  }
  // 1-4. The size statistics.
  const double nbar = static_cast<double>(N) / G, m2 = static_cast<double>(S2) / G,
               m3 = static_cast<double>(S3) / G, g = G;
  out.scale = static_cast<double>(N * N - S2) / (static_cast<double>(N) * (G - 1));
  const double q = m2 / nbar;
  out.dispersion = (g * g * (m2 - nbar * nbar) + g * (q * q - 2 * m3 / nbar + m2) + 2 * (m3 / nbar - q * q)) /
                   ((g - 1) * (g - 1) * (g - 1));
  out.scale_root = std::sqrt(out.scale);
  // The clusters by ascending size, ties in the order they appear.
  std::vector<int> order(G);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sizes[a] < sizes[b]; });
  std::vector<int> column(G);
  for (int k = 0; k < G; ++k) column[order[k]] = k;
  const std::size_t PP = static_cast<std::size_t>(P) * (P + 1) / 2;
  out.means.assign(P, 0.0);
  out.within.assign(PP, 0.0);
  out.between.assign(PP, 0.0);
  out.cluster_means.assign(static_cast<std::size_t>(P) * G, 0.0);
  // 5-6. Cluster means, grand means and raw cross-products, case by case.
  std::int64_t row = 0;
  for (int j = 0; j < G; ++j) {
    double* m = out.cluster_means.data() + static_cast<std::size_t>(column[j]) * P;
    for (int i = 0; i < sizes[j]; ++i, ++row) {
      const double* x = cases + static_cast<std::size_t>(row) * P;
      for (int a = 0; a < P; ++a) {
        m[a] += x[a];
        out.means[a] += x[a];
        for (int b = 0; b <= a; ++b) out.within[packed_place(a + 1, b + 1)] += x[a] * x[b];
      }
    }
    for (int a = 0; a < P; ++a) m[a] /= sizes[j];
  }
  // 7-8.
  for (double& v : out.means) v /= static_cast<double>(N);
  for (int k = 0; k < G; ++k) {
    const double n = sizes[order[k]];
    const double* m = out.cluster_means.data() + static_cast<std::size_t>(k) * P;
    for (int a = 0; a < P; ++a)
      for (int b = 0; b <= a; ++b) {
        const std::size_t e = packed_place(a + 1, b + 1);
        out.between[e] += n * (m[a] - out.means[a]) * (m[b] - out.means[b]);
        out.within[e] -= n * m[a] * m[b];
      }
  }
  // 9.
  for (double& v : out.within) v /= static_cast<double>(N - G - 1);
  for (double& v : out.between) v /= G - 1;
  return true;
}

}  // namespace zav
