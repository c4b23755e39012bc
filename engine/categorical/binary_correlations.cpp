// Tetrachoric and biserial correlations of BINARY= variables in one pass
// over the cases. The tetrachoric correlation is the closed-form
// approximation of Bonett and Price (J. Educ. Behav. Stat. 30 (2005)
// 213-225): R = cos(pi/(1 + w^c)), w the odds ratio of the table with 0.5
// added to each cell, c = (1 - |n12 - n21|/(5n) - (1/2 - pmin)^2)/2. Its
// covariances follow by the delta method from those of the log odds
// ratios, Cov(ln w1, ln w2) = sum over the joint cells of +-n_abc/(n_ab n_ac)
// for pairs sharing a variable and the like over four variables, with the
// continuity corrections 0.25 and 0.125 of the joint cells. The biserial
// correlation is (M2 - M1) p q/(s phi(Phi^-1(p))).
#include <algorithm>
#include <cmath>
#include <vector>

#include "categorical/categorical.h"
#include "categorical/polychoric.h"
#include "datain/numeric_field.h"
#include "numerics/distributions.h"

namespace zav {

namespace {

// pi as half of the stored 2 pi.
constexpr double kPi = 6.283185307179586 / 2;

// 0-based place in a packed lower triangle stored row by row. (3,2) and (2,3) both give 3*2/2 + 2
// - 1 = 4, so callers need not order the pair.
std::size_t packed0(std::int64_t i, std::int64_t j) {  // 1-based, any order
  return static_cast<std::size_t>(i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1);
}

}  // namespace

// N holds n11, n21, n12, n22, the first variable's category running fastest. G is the derivative
// of R in ln w with c held fixed, which POLYBIN later multiplies into the covariances. With DIAG,
// *V is left untouched; an empty table gives R = 0 and G = 1.
void TETCOR(const double* N, bool DIAG, bool WANT, double& R, double* V, double& G) {
  R = 1.0;
  G = 1.0;
  if (DIAG) return;
  double n11 = N[0], n21 = N[1], n12 = N[2], n22 = N[3];
  const double n = n11 + n21 + n12 + n22;
  if (!(n > 0.0)) {
    R = 0.0;
    if (WANT && V != nullptr) *V = 0.0;
    return;
  }
  // The margins and c come from the raw counts, so this must precede the 0.5 added below. As pmin
  // is at most 0.5, e stays within 0 to 0.45 and c within 0.275 to 0.5.
  const double pmin = std::min({n11 + n12, n11 + n21, n12 + n22, n21 + n22}) / n;
  const double e = std::fabs(n12 - n21) / (5.0 * n) + (0.5 - pmin) * (0.5 - pmin);
  const double c = 0.5 * (1.0 - e);
  n11 += 0.5;
  n21 += 0.5;
  n12 += 0.5;
  n22 += 0.5;
  // The added 0.5 keeps w finite and above 0 when a cell is empty. Cells 40, 10, 10, 40 give c =
  // 0.5, w = (40.5/10.5)^2 = 14.88, w^c = 3.857 and R = cos(pi/4.857) = 0.798.
  const double w = n11 * n22 / (n12 * n21);
  const double wc = std::pow(w, c);
  const double a = kPi / (wc + 1.0);
  R = std::cos(a);
  if (WANT) {
    G = std::sin(a) * kPi * c * wc / ((wc + 1.0) * (wc + 1.0));
    if (V != nullptr) *V = (1.0 / n11 + 1.0 / n12 + 1.0 / n21 + 1.0 / n22) * G * G;
  }
}

// M2 is the sum of squares about the mean of both categories together, not a variance. The result
// is positive when category 2 has the larger mean, and 0 when a category is empty or the variable
// does not vary.
double BISERL(const double* N, const double* MEAN, double M2, bool weighted) {
  if (!(N[0] > 0.0) || !(N[1] > 0.0) || !(M2 > 0.0)) return 0.0;
  const double n = N[0] + N[1];
  // Weights can total 1 or less, which would make the divisor n - 1 zero or negative.
  if (weighted && !(n > 1.0)) return 0.0;
  const double s = std::sqrt(M2 / (n - 1.0));
  // Taking the smaller share changes nothing in the result, since p*q and the normal density at
  // the cut are the same for p and 1 - p.
  const double p = std::min(N[0], N[1]) / n, q = 1.0 - p;
  const double h = SDNOR(GAUINV(p));
  if (!(h > 0.0)) return 0.0;
  return (MEAN[1] - MEAN[0]) * p * q / (s * h);
}

// X holds the NCATV categorical columns, then the NCONT continuous ones, then the case weight if
// used. One pass fills the tables, from which the correlations and then, with WANT, their
// covariances are formed; the last step needs the G values the correlation step stores.
void POLYBIN(Run& run, BinaryArguments& a) {
  const int NCATV = a.NCATV, NCONT = a.NCONT, NVAR = NCATV + NCONT;
  const std::size_t q = static_cast<std::size_t>(NCATV) * static_cast<std::size_t>(NCONT);
  const std::int64_t npaird = static_cast<std::int64_t>(NCATV) * (NCATV + 1) / 2;
  std::vector<int> ic(static_cast<std::size_t>(NCATV));
  std::vector<double> S(2 * q, 0.0), CNT(2 * q, 0.0), MEAN0(q, 0.0), M2(q, 0.0);
  std::vector<double> N2(static_cast<std::size_t>(4 * npaird), 0.0), G(static_cast<std::size_t>(npaird), 1.0);
  std::vector<double> N3(static_cast<std::size_t>(8 * a.NTRIP), 0.0),
      N4(static_cast<std::size_t>(16 * a.NQUAD), 0.0);
  auto x = [&](int row, int col) {
    return a.X[static_cast<std::size_t>(row) + static_cast<std::size_t>(col) * a.LDX];
  };
  auto at = [&](int cat, int j, int o) { return static_cast<std::size_t>((cat - 1) + 2 * (j + NCATV * o)); };
  // The combinations of three and four variables in lexicographic order.
  auto each_combination = [&](int k, std::int64_t limit, auto&& body) {
    // body gets the running number t and the 0-based places c. Both the counting and the
    // covariance step walk through here, so t addresses the same table in each. Four variables
    // taken three at a time come as 012, 013, 023, 123.
    if (NCATV < k || limit <= 0) return;
    std::vector<int> c(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) c[static_cast<std::size_t>(i)] = i;
    for (std::int64_t t = 0; t < limit; ++t) {
      body(t, c);
      int i = k - 1;
      while (i >= 0 && c[static_cast<std::size_t>(i)] == NCATV - k + i) --i;
      if (i < 0) return;
      ++c[static_cast<std::size_t>(i)];
      for (int j = i + 1; j < k; ++j) c[static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j - 1)] + 1;
    }
  };

  // 2. The pass over the cases.
  for (int r = 0; r < a.NCASE; ++r) {
    double w = 1.0;
    if (a.weighted) {
      w = x(r, NVAR);
      if (!(w > 0.0 && w < MissingDataMark)) continue;
    }
    for (int j = 0; j < NCATV; ++j) {
      const double v = x(r, j);
      // Codes 1 and 2 are kept; everything else becomes 0, which leaves the variable out of this
      // case's tables without dropping the case.
      ic[static_cast<std::size_t>(j)] = v >= 1.0 && v < 3.0 ? static_cast<int>(v) : 0;
      const int cat = ic[static_cast<std::size_t>(j)];
      if (cat == 0) continue;
      for (int o = 0; o < NCONT; ++o) {
        const double y = x(r, NCATV + o);
        // Written as a negation so that a NaN is skipped as well.
        if (!(y < MissingDataMark)) continue;
        double& cn = CNT[at(cat, j, o)];
        double& mean = S[at(cat, j, o)];
        mean = cn > 0.0 ? mean + w * (y - mean) / (cn + w) : y;
        const std::size_t jo = static_cast<std::size_t>(j + NCATV * o);
        // The count before this case, over both categories; cn is one of the two terms, so it may
        // be raised only after the means are updated.
        const double before = CNT[at(1, j, o)] + CNT[at(2, j, o)];
        if (before > 0.0) {
          const double old = MEAN0[jo];
          MEAN0[jo] += w * (y - old) / (before + w);
          // One factor uses the old mean and the other the new one. Values 2 then 6 with unit
          // weights move the mean from 2 to 4 and give M2 = 4 * 2 = 8, the sum of squares about 4.
          M2[jo] += w * (y - old) * (y - MEAN0[jo]);
        } else {
          MEAN0[jo] = y;
          M2[jo] = 0.0;
        }
        cn += w;
      }
      for (int m = 0; m < j; ++m) {
        const int cm = ic[static_cast<std::size_t>(m)];
        if (cm == 0) continue;
        // Pair tables are numbered with the diagonal included, and the lower-numbered variable
        // runs fastest inside each, the cell order TETCOR reads. The diagonal tables stay zero.
        const std::size_t p = static_cast<std::size_t>((j + 1) * j / 2 + m);
        N2[4 * p + static_cast<std::size_t>(cm - 1 + 2 * (cat - 1))] += w;
      }
    }
    if (a.WANT) {
      each_combination(3, a.NTRIP, [&](std::int64_t t, const std::vector<int>& c) {
        const int u = ic[static_cast<std::size_t>(c[0])], v = ic[static_cast<std::size_t>(c[1])],
                  z = ic[static_cast<std::size_t>(c[2])];
        // A case enters a triple's table only when all three codes are present, whatever its other
        // variables hold.
        if (u && v && z) N3[static_cast<std::size_t>(8 * t + (u - 1) + 2 * (v - 1) + 4 * (z - 1))] += w;
      });
      each_combination(4, a.NQUAD, [&](std::int64_t t, const std::vector<int>& c) {
        int cell = 0, f = 1;
        for (int i = 0; i < 4; ++i, f *= 2) {
          const int k = ic[static_cast<std::size_t>(c[static_cast<std::size_t>(i)])];
          if (k == 0) return;
          // Each variable supplies one binary digit, the first the lowest: codes 2, 1, 2, 1 give
          // cell 1 + 4 = 5.
          cell += f * (k - 1);
        }
        N4[static_cast<std::size_t>(16 * t + cell)] += w;
      });
    }
  }

  // The continuous block, continuous first, from the Pearson correlations
  // of the continuous columns.
  if (NCONT > 0) {
    std::vector<double> mean(static_cast<std::size_t>(NCONT)),
        cov(static_cast<std::size_t>(NCONT * (NCONT + 1) / 2));
    XMCOV(run, a.LDX, a.NCASE, NCONT, a.X + static_cast<std::size_t>(NCATV) * a.LDX, mean.data(), cov.data(),
          a.WeightTotal);
    for (int i = 1; i <= NCONT; ++i)
      for (int j = 1; j <= i; ++j) {
        // The ratio cancels whatever scale XMCOV put on the cross-products. A constant column gets
        // correlation 0 with the others.
        const double d = std::sqrt(cov[packed0(i, i)] * cov[packed0(j, j)]);
        a.COV[packed0(i, j)] = i == j ? 1.0 : d > 0.0 ? cov[packed0(i, j)] / d : 0.0;
      }
  }
  // 3. The biserial and tetrachoric correlations.
  for (int j = 1; j <= NCATV; ++j) {
    // COV lists the continuous variables first, the reverse of the column order in X.
    const int row = NCONT + j;
    for (int o = 1; o <= NCONT; ++o) {
      const double n[2] = {CNT[at(1, j - 1, o - 1)], CNT[at(2, j - 1, o - 1)]};
      const double m[2] = {S[at(1, j - 1, o - 1)], S[at(2, j - 1, o - 1)]};
      a.COV[packed0(row, o)] =
          BISERL(n, m, M2[static_cast<std::size_t>(j - 1 + NCATV * (o - 1))], a.weighted);
    }
    for (int m = 1; m <= j; ++m) {
      const std::size_t p = static_cast<std::size_t>(j * (j - 1) / 2 + m - 1);
      // t numbers the pairs without the diagonal, as ACOV does: (2,1), (3,1), (3,2) are 1, 2, 3. p
      // above counts the diagonal, so the two must not be exchanged.
      const std::int64_t t = static_cast<std::int64_t>(j - 1) * (j - 2) / 2 + m;
      double* V = a.WANT && m < j ? &a.ACOV[packed0(t, t)] : nullptr;
      TETCOR(&N2[4 * p], m == j, a.WANT, a.COV[packed0(row, NCONT + m)], V, G[p]);
    }
  }
  if (!a.WANT) return;

  // 4. The covariances between correlations.
  auto cell2 = [&](int lo, int hi, int ca, int cb) {  // variables 0-based, lo < hi
    // Valid only for lo < hi, since just that half of the pair tables is filled.
    const std::size_t p = static_cast<std::size_t>((hi + 1) * hi / 2 + lo);
    return N2[4 * p + static_cast<std::size_t>((ca - 1) + 2 * (cb - 1))];
  };
  // Turns sum, the covariance of two log odds ratios, into that of the two correlations by
  // multiplying in both derivatives, and files it under the two pair numbers.
  auto BINWGT = [&](int u1, int v1, int u2, int v2, double sum) {  // 0-based, u < v
    const std::int64_t t1 = static_cast<std::int64_t>(v1) * (v1 - 1) / 2 + u1 + 1;
    const std::int64_t t2 = static_cast<std::int64_t>(v2) * (v2 - 1) / 2 + u2 + 1;
    const double g1 = G[static_cast<std::size_t>((v1 + 1) * v1 / 2 + u1)];
    const double g2 = G[static_cast<std::size_t>((v2 + 1) * v2 / 2 + u2)];
    a.ACOV[packed0(t1, t2)] = g1 * g2 * sum;
  };
  each_combination(3, a.NTRIP, [&](std::int64_t t, const std::vector<int>& c) {
    const int u = c[0], v = c[1], w = c[2];
    double s1 = 0, s2 = 0, s3 = 0;
    for (int ca = 1; ca <= 2; ++ca)
      for (int cb = 1; cb <= 2; ++cb)
        for (int cc = 1; cc <= 2; ++cc) {
          const double n3 =
              N3[static_cast<std::size_t>(8 * t + (ca - 1) + 2 * (cb - 1) + 4 * (cc - 1))] + 0.25;
          // Each pair cell is the sum of two triple cells, so 0.5 here matches 0.25 on each of
          // those.
          const double uv = cell2(u, v, ca, cb) + 0.5, uw = cell2(u, w, ca, cc) + 0.5,
                       vw = cell2(v, w, cb, cc) + 0.5;
          // The shared variable u enters both odds ratios with the same sign, which cancels,
          // leaving the codes of v and w to set it.
          s1 += ((cb + cc) % 2 == 0 ? 1 : -1) * n3 / (uv * uw);
          s2 += ((ca + cc) % 2 == 0 ? 1 : -1) * n3 / (uv * vw);
          s3 += ((ca + cb) % 2 == 0 ? 1 : -1) * n3 / (uw * vw);
        }
    BINWGT(u, v, u, w, s1);
    BINWGT(u, v, v, w, s2);
    BINWGT(u, w, v, w, s3);
  });
  each_combination(4, a.NQUAD, [&](std::int64_t t, const std::vector<int>& c) {
    const int u = c[0], v = c[1], w = c[2], z = c[3];
    double s1 = 0, s2 = 0, s3 = 0;
    for (int cell = 0; cell < 16; ++cell) {
      const int ca = 1 + (cell & 1), cb = 1 + ((cell >> 1) & 1), cc = 1 + ((cell >> 2) & 1),
                cd = 1 + ((cell >> 3) & 1);
      // Four of these cells make up a pair cell, and 4 * 0.125 is again 0.5.
      const double n4 = N4[static_cast<std::size_t>(16 * t + cell)] + 0.125;
      const double sign = (ca + cb + cc + cd) % 2 == 0 ? 1 : -1;
      // The three sums are the three ways to split four variables into two disjoint pairs, and one
      // sign serves all of them. With four variables the triples give 12 covariances and these 3,
      // together the 15 among six correlations.
      s1 += sign * n4 / ((cell2(u, v, ca, cb) + 0.5) * (cell2(w, z, cc, cd) + 0.5));
      s2 += sign * n4 / ((cell2(u, w, ca, cc) + 0.5) * (cell2(v, z, cb, cd) + 0.5));
      s3 += sign * n4 / ((cell2(u, z, ca, cd) + 0.5) * (cell2(v, w, cb, cc) + 0.5));
    }
    BINWGT(u, v, w, z, s1);
    BINWGT(u, w, v, z, s2);
    BINWGT(u, z, v, w, s3);
  });
}

}  // namespace zav
