// POLYM: the asymptotic covariance of all correlations of a mixed analysis
// from the partition estimates, as the sandwich H^-1 V H^-1 of the stacked
// case-wise scores (Muthen, Psychometrika 49 (1984) 115-132; Joreskog,
// Psychometrika 59 (1994) 381-389), H block-diagonal over the partitions.
//
// Only the rows of H^-1 that carry a correlation are needed: with h_l the
// row of its block's inverse for the parameter carrying correlation l and
// s_b(c) the case's score of that block, (H^-1 V H^-1)(l, m) =
// sum_c w_c (h_l . s_b(l)(c)) (h_m . s_b(m)(c)), so the middle matrix is
// never formed. The continuous correlations enter with the influence
// function of r_ab for standardised data, z_a z_b - r_ab (z_a^2 + z_b^2)/2,
// and the identity over the weight total as their block of H^-1, so that
// for normal data N Var(r) = (1 - r^2)^2. A Jacobian carries the
// polyserial slopes b to the latent covariances -Sb/sqrt(1 + b'Sb).
// The continuous correlation matrix itself is not inverted here: the
// influence function needs no inverse, and the polyserial stage inverted
// the same matrix with the same tolerance first (its singular stop ends
// the categorical stage before this; under the grouped continuous model
// both go on, its warning having named the matrix).
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "categorical/polychoric.h"
#include "datain/numeric_field.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

bool invert(Run& run, std::vector<double>& a, int n, const char* tag) {
  std::vector<int> ipv(static_cast<std::size_t>(n));
  std::vector<double> w1(static_cast<std::size_t>(n)), w2(static_cast<std::size_t>(n));
  double logdet = 0, det = 0;
  int code = 0;
  INVSYM(run, n, a.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, tag, logdet, det, code);
  if (code != 1 || run.SPECIFICATIONS.GroupedContinuous) return true;
  if (SHOWMSG(run, 1, 407)) {
    report_blank(run);
    report(run, " *** ERROR *** ANALYSIS STOPS BECAUSE OF A SINGULAR MATRIX.");
  }
  run.NERR += 1;
  return false;
}

// Row r (0-based) of a packed symmetric matrix of order n.
std::vector<double> packed_row(const std::vector<double>& a, int n, int r) {
  std::vector<double> row(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const int i = std::max(r, k), j = std::min(r, k);
    row[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(i * (i + 1) / 2 + j)];
  }
  return row;
}

// The 0-based place of correlation (row, col), row > col (1-based), in
// the strictly lower triangle by rows.
std::size_t corr_index(int row, int col) {
  return static_cast<std::size_t>((row - 1) * (row - 2) / 2 + col - 1);
}

}  // namespace

void POLYM(Run& run, JointArguments& q) {
  const int NC = q.NCONT, NCATV = q.NCATV, P = NC + NCATV, MAXCAT = q.MAXCAT;
  const std::size_t nc = static_cast<std::size_t>(P) * static_cast<std::size_t>(std::max(P - 1, 0)) / 2;
  const std::size_t cells = static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(MAXCAT);
  const int npmax = 2 * MAXCAT - 1;
  const std::size_t npairs =
      static_cast<std::size_t>(NCATV) * static_cast<std::size_t>(std::max(NCATV - 1, 0)) / 2;
  auto S = [&](int a, int b) {  // 1-based, packed
    const int i = std::max(a, b), j = std::min(a, b);
    return q.S[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)];
  };
  auto Bv = [&](int i, int j) {
    return q.B[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NCATV];
  };
  auto Av = [&](int i, int k) {
    return q.A[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * NCATV];
  };

  // 3. The rows of the block inverses that carry correlations: for
  // polyserial block i the slope rows 1..NC, for a pair its last row.
  std::vector<std::vector<double>> serial_rows(static_cast<std::size_t>(NCATV));
  if (NC > 0) {
    int npack_max = 0;
    for (int i = 1; i <= NCATV; ++i) {
      const int np = NC + q.NCAT[i - 1] - 1;
      npack_max = std::max(npack_max, np * (np + 1) / 2);
    }
    (void)npack_max;
    const double scale = q.NCASE > 0 ? q.WeightTotal / q.NCASE : 1.0;
    for (int i = 1; i <= NCATV; ++i) {
      const int np = NC + q.NCAT[i - 1] - 1;
      std::vector<double> h(static_cast<std::size_t>(np * (np + 1) / 2));
      for (std::size_t e = 0; e < h.size(); ++e)
        h[e] = q.INFO[static_cast<std::size_t>(i - 1) + e * NCATV] * scale;
      if (!invert(run, h, np, "_SCHSK7_")) return;
      std::vector<double>& rows = serial_rows[static_cast<std::size_t>(i - 1)];
      rows.resize(static_cast<std::size_t>(NC * np));
      for (int j = 0; j < NC; ++j) {
        const std::vector<double> r = packed_row(h, np, j);
        std::copy(r.begin(), r.end(), rows.begin() + static_cast<std::ptrdiff_t>(j * np));
      }
    }
  }
  std::vector<std::vector<double>> pair_rows(npairs);
  {
    std::size_t p = 0;
    for (int i = 2; i <= NCATV; ++i)
      for (int i1 = 1; i1 < i; ++i1, ++p) {
        const int np = q.NCAT[i - 1] + q.NCAT[i1 - 1] - 1;
        std::vector<double> h(static_cast<std::size_t>(np * (np + 1) / 2));
        for (std::size_t e = 0; e < h.size(); ++e) h[e] = q.PairI[p + e * npairs];
        if (!invert(run, h, np, "_SCHSK9_")) return;
        pair_rows[p] = packed_row(h, np, np - 1);
      }
  }

  // 2, 5. The scores of each case, reduced to one value per correlation.
  std::vector<double> res(nc * (nc + 1) / 2, 0.0), u(nc),
      s(static_cast<std::size_t>(NC + MAXCAT + 2 * MAXCAT));
  std::vector<double> x(static_cast<std::size_t>(NC));
  std::vector<bool> present(static_cast<std::size_t>(NC));
  for (int c = 0; c < q.NCASE; ++c) {
    const double wt = q.weights != nullptr ? q.weights[c] : 1.0;
    std::fill(u.begin(), u.end(), 0.0);
    for (int j = 0; j < NC; ++j) {
      const double v = q.Z[static_cast<std::size_t>(c) + static_cast<std::size_t>(j) * q.LDX];
      present[static_cast<std::size_t>(j)] = v < MissingDataMark;
      x[static_cast<std::size_t>(j)] = present[static_cast<std::size_t>(j)] ? v : 0.0;
    }
    // Continuous correlations.
    for (int a = 2; a <= NC; ++a)
      for (int b = 1; b < a; ++b) {
        if (!present[static_cast<std::size_t>(a - 1)] || !present[static_cast<std::size_t>(b - 1)]) continue;
        const double za = x[static_cast<std::size_t>(a - 1)], zb = x[static_cast<std::size_t>(b - 1)];
        u[corr_index(a, b)] = (za * zb - S(a, b) * (za * za + zb * zb) / 2) / q.WeightTotal;
      }
    // Polyserial blocks.
    for (int i = 1; i <= NCATV && NC > 0; ++i) {
      const double cat = q.X[static_cast<std::size_t>(c) + static_cast<std::size_t>(i - 1) * q.LDX];
      const int K = q.NCAT[i - 1];
      if (!(cat >= 1 && cat <= K)) continue;
      const int k = static_cast<int>(cat);
      const int np = NC + K - 1;
      double bx = 0.0;
      for (int j = 1; j <= NC; ++j)
        if (present[static_cast<std::size_t>(j - 1)]) bx += x[static_cast<std::size_t>(j - 1)] * Bv(i, j);
      const double z0 = Av(i, k) + bx, z1 = Av(i, k + 1) + bx;
      const double Pk = ALNORM(z1, false) - ALNORM(z0, false);
      const double div = Pk != 0.0 ? Pk : 1.0;
      const double r = -(SDNOR(z1) - SDNOR(z0)) / div;
      s.assign(static_cast<std::size_t>(np), 0.0);
      for (int j = 1; j <= NC; ++j)
        s[static_cast<std::size_t>(j - 1)] = r * x[static_cast<std::size_t>(j - 1)];
      for (int mth = 2; mth <= K; ++mth) {
        const double ph = SDNOR(Av(i, mth) + bx) / div;
        if (k == mth) s[static_cast<std::size_t>(NC + mth - 2)] = ph;
        if (k == mth - 1) s[static_cast<std::size_t>(NC + mth - 2)] = -ph;
      }
      const std::vector<double>& rows = serial_rows[static_cast<std::size_t>(i - 1)];
      for (int j = 1; j <= NC; ++j) {
        double v = 0.0;
        for (int e = 0; e < np; ++e)
          v += rows[static_cast<std::size_t>((j - 1) * np + e)] * s[static_cast<std::size_t>(e)];
        u[corr_index(NC + i, j)] = v;
      }
    }
    // Pair blocks.
    std::size_t p = 0;
    for (int i = 2; i <= NCATV; ++i)
      for (int i1 = 1; i1 < i; ++i1, ++p) {
        const double c2 = q.X[static_cast<std::size_t>(c) + static_cast<std::size_t>(i - 1) * q.LDX];
        const double c1 = q.X[static_cast<std::size_t>(c) + static_cast<std::size_t>(i1 - 1) * q.LDX];
        if (!(c2 >= 1 && c2 <= q.NCAT[i - 1] && c1 >= 1 && c1 <= q.NCAT[i1 - 1])) continue;
        const std::size_t cell =
            static_cast<std::size_t>(static_cast<int>(c2) - 1 + (static_cast<int>(c1) - 1) * MAXCAT);
        const double prob = q.PairP[cells * p + cell];
        const double div = prob != 0.0 ? prob : 1.0;
        const std::vector<double>& h = pair_rows[p];
        double v = 0.0;
        for (std::size_t l = 0; l < h.size(); ++l)
          v += h[l] * -q.PairD[cells * static_cast<std::size_t>(npmax) * p + l * cells + cell] / div;
        u[corr_index(NC + i, NC + i1)] = v;
      }
    std::size_t e = 0;
    for (std::size_t l = 0; l < nc; ++l) {
      const double ul = wt * u[l];
      for (std::size_t k = 0; k <= l; ++k) res[e++] += ul * u[k];
    }
  }

  // 6. The Jacobian (row: carrying parameter, column: correlation).
  std::vector<double> J(nc * nc, 0.0);
  auto Jat = [&](std::size_t r, std::size_t col) -> double& { return J[r + col * nc]; };
  for (int a = 2; a <= NC; ++a)
    for (int b = 1; b < a; ++b) Jat(corr_index(a, b), corr_index(a, b)) = 1.0;
  for (int i = 1; i <= NCATV; ++i) {
    if (NC > 0) {
      std::vector<double> w(static_cast<std::size_t>(NC), 0.0);
      double bw = 0.0;
      for (int j = 1; j <= NC; ++j) {
        for (int l = 1; l <= NC; ++l) w[static_cast<std::size_t>(j - 1)] += S(j, l) * Bv(i, l);
        bw += Bv(i, j) * w[static_cast<std::size_t>(j - 1)];
      }
      const double g = std::sqrt(1.0 + bw), g3 = g * g * g;
      for (int j = 1; j <= NC; ++j)
        for (int l = 1; l <= NC; ++l)
          Jat(corr_index(NC + i, j), corr_index(NC + i, l)) =
              -(S(j, l) * g * g - w[static_cast<std::size_t>(j - 1)] * w[static_cast<std::size_t>(l - 1)]) /
              g3;
      auto T = [&](int a, int b, int l) {
        return 0.5 * Bv(i, a) * Bv(i, b) * w[static_cast<std::size_t>(l - 1)] / g3 -
               (b == l ? Bv(i, a) / g : 0.0);
      };
      for (int a = 2; a <= NC; ++a)
        for (int b = 1; b < a; ++b)
          for (int l = 1; l <= NC; ++l)
            Jat(corr_index(a, b), corr_index(NC + i, l)) = T(a, b, l) + T(b, a, l);
    }
    for (int i1 = 1; i1 < i; ++i1) Jat(corr_index(NC + i, NC + i1), corr_index(NC + i, NC + i1)) = 1.0;
  }

  // 7. J' RES J, packed.
  auto R = [&](std::size_t a, std::size_t b) {
    return a >= b ? res[a * (a + 1) / 2 + b] : res[b * (b + 1) / 2 + a];
  };
  std::vector<double> RJ(nc * nc, 0.0);
  for (std::size_t col = 0; col < nc; ++col)
    for (std::size_t k = 0; k < nc; ++k) {
      const double jk = Jat(k, col);
      if (jk == 0.0) continue;
      for (std::size_t r = 0; r < nc; ++r) RJ[r + col * nc] += R(r, k) * jk;
    }
  std::size_t e = 0;
  for (std::size_t l = 0; l < nc; ++l)
    for (std::size_t m2 = 0; m2 <= l; ++m2) {
      double v = 0.0;
      for (std::size_t r = 0; r < nc; ++r) v += Jat(r, l) * RJ[r + m2 * nc];
      q.ACOV[e++] = v;
    }
}

}  // namespace zav
