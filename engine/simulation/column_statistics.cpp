// Summary statistics of the columns of the replication matrix: count,
// mean, standard deviation (divisor m - 1), skewness G1 = m3 / m2^1.5 and
// kurtosis G2 = m4 / m2^2 - 3 (moments with divisor m), a lower and an
// upper percentile point, and for the tail probabilities the number above
// the level.
//
// The points interpolate between neighbouring order statistics of the m
// values present: with D = floor(alpha m) and B = alpha m - D,
//   upper = (1 - B) x(m - D) + B x(m - D - 1),
//   lower = (1 - B) x(D + 1) + B x(D + 2).
// A value is present unless it is its column's not-applicable marker (-1
// for a tail probability, -9 for another model statistic or a standard
// error) or a field that did not convert (NaN); presence is recorded as each value is read, so a genuine
// value below a marker, or equal to the other marker, is kept in its place.
#include <algorithm>
#include <cmath>

#include "datain/sample_moments.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr int kTailColumns = 20;

// The marker that excludes a value of column j (1-based), or 0 when no
// value of the column is excluded.
double excluded_marker(int j, int S, const ColumnRange* se, int nse) {
  if (S > 0 && j <= kTailColumns) return -1.0;
  if (j <= S) return -9.0;
  for (int g = 0; g < nse; ++g)
    if (j >= se[g].first && j <= se[g].last) return -9.0;
  return 0.0;
}

double order_statistic(const double* x, int m, int k) { return x[std::clamp(k, 1, m) - 1]; }

}  // namespace

void SUMSTT(const ReplicationRows& rows, double* values, double pct, int S, bool first, const ColumnRange* se,
            int nse, ColumnStatistics& out) {
  const double* matrix = rows.matrix;
  const int ld = rows.ld, row0 = rows.row0, nrows = rows.nrows, ncol = rows.ncol;
  const double alpha = pct / 100.0;
  if (first)
    for (int j = 0; j < S; ++j) out.present[j] = 1;
  for (int j = 1; j <= ncol; ++j) {
    const bool statistic = j <= S;
    if (statistic && out.present[j - 1] == 0) continue;
    const double marker = excluded_marker(j, S, se, nse);
    const bool tail = S > 0 && j <= kTailColumns;
    const double* column = matrix + static_cast<std::ptrdiff_t>(j - 1) * ld + row0;
    int m = 0, count = 0;
    double mean = 0.0, m2 = 0.0, m3 = 0.0, m4 = 0.0;
    for (int i = 0; i < nrows; ++i) {
      const double v = column[i];
      if (std::isnan(v) || (marker != 0.0 && v == marker)) continue;
      if (tail && v > alpha) ++count;
      MOMNTS(v, m, 4, mean, m2, m3, m4);
      values[m++] = v;
    }
    if (statistic) {
      out.N[j - 1] = m;
      if (first && m == 0) out.present[j - 1] = 0;
    }
    if (tail) out.COUNT[j - 1] = count;
    if (m > 0) {
      m2 /= m;
      m3 /= m;
      m4 /= m;
    } else {
      mean = 0.0;
      m2 = 0.0;
    }
    const int k = j - 1;
    out.mean[k] = mean;
    if (m2 > 0.0) {
      out.skew[k] = m3 / (m2 * std::sqrt(m2));
      out.kurt[k] = m4 / (m2 * m2) - 3.0;
      out.sd[k] = std::sqrt(m2 * m / (m - 1.0));
      std::sort(values, values + m);
      const int D = static_cast<int>(std::floor(alpha * m));
      const double B = alpha * m - D;
      out.upper[k] =
          (1.0 - B) * order_statistic(values, m, m - D) + B * order_statistic(values, m, m - D - 1);
      out.lower[k] = (1.0 - B) * order_statistic(values, m, D + 1) + B * order_statistic(values, m, D + 2);
    } else {
      out.sd[k] = 0.0;
      out.skew[k] = 0.0;
      out.kurt[k] = -3.0;
      out.lower[k] = out.upper[k] = mean;
    }
  }
}

}  // namespace zav
