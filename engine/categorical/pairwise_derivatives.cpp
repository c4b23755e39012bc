// The pairwise log-likelihood of the pair tables, sum over pairs and cells
// of n ln P, with its gradient, its cross-product information sum n
// (grad ln P)(grad ln P)' and its observed information (minus the analytic
// Hessian), in the parameters (correlations in pair order, thresholds
// variable by variable).
#include <algorithm>
#include <cmath>
#include <vector>

#include "categorical/categorical.h"
#include "categorical/pairwise.h"
#include "numerics/distributions.h"

namespace zav {

namespace {

// Works from counts instead of cases: pair_tables reduces the data once to an M by M table per
// pair, and the likelihood, gradient and both information matrices then loop over its cells. They
// all read the counts through one accessor that accepts a pair in either order, which lets the
// threshold sums treat a variable as the first of the pair whatever its number. Parameters are the
// correlations in pair order followed by the thresholds, and matrices are packed lower triangles.
// The two information routines fill the same layout, so a caller can exchange them.
std::size_t pair_index(int i, int j) {
  return static_cast<std::size_t>((j - 1) * (j - 2) / 2 + i - 1);
}  // i < j

// n(a, b) of the pair {i, j} with a the category of i (either order).
double count(const PairwiseCells& c, const std::int32_t* n, int i, int j, int a, int b) {
  const std::size_t cells = static_cast<std::size_t>(c.M) * static_cast<std::size_t>(c.M);
  if (i < j) return n[pair_index(i, j) * cells + static_cast<std::size_t>((a - 1) + (b - 1) * c.M)];
  return n[pair_index(j, i) * cells + static_cast<std::size_t>((b - 1) + (a - 1) * c.M)];
}

int npairs(const PairwiseCells& c) { return c.NCATV * (c.NCATV - 1) / 2; }

// The offset is the number of correlations, so there is no room for weights here. Positions count
// from 1, and callers subtract 1 to index g.
int position(Run& run, const PairwiseCells& c, int k, int t) { return INDGCM(run, npairs(c), c.NCAT, k, t); }

// Accumulates into one cell for (p, q) and (q, p), so an off-diagonal term must be handed over
// once, not in both orders.
void add(double* H, int p, int q, double v) {  // 1-based positions
  const int r = std::max(p, q), s = std::min(p, q);
  H[static_cast<std::size_t>(r * (r - 1) / 2 + s - 1)] += v;
}

}  // namespace

void pair_tables(int NCATV, int M, const std::int32_t* NCAT, const double* X, int LDX, int NCASE,
                 std::int32_t* n) {
  const std::size_t cells = static_cast<std::size_t>(M) * static_cast<std::size_t>(M);
  std::fill(n, n + cells * static_cast<std::size_t>(NCATV * (NCATV - 1) / 2), 0);
  for (int r = 0; r < NCASE; ++r)
    for (int j = 2; j <= NCATV; ++j) {
      const int b = static_cast<int>(X[static_cast<std::size_t>(r) + static_cast<std::size_t>(j - 1) * LDX]);
      // A category outside 1 to NCAT would land in another cell or table. Skipping it drops the
      // case from this variable's pairs alone, so tables can have different totals.
      if (b < 1 || b > NCAT[j - 1]) continue;
      for (int i = 1; i < j; ++i) {
        const int a =
            static_cast<int>(X[static_cast<std::size_t>(r) + static_cast<std::size_t>(i - 1) * LDX]);
        if (a < 1 || a > NCAT[i - 1]) continue;
        n[pair_index(i, j) * cells + static_cast<std::size_t>((a - 1) + (b - 1) * M)] += 1;
      }
    }
}

double GCMLIKD(const PairwiseCells& c, const std::int32_t* n) {
  double F = 0.0;
  for (int j = 2; j <= c.NCATV; ++j)
    for (int i = 1; i < j; ++i)
      for (int b = 1; b <= c.NCAT[j - 1]; ++b)
        for (int a = 1; a <= c.NCAT[i - 1]; ++a) {
          const double P = GCMIR(i, j, a, b, c.Q(i, j), c);
          // The test keeps log from a zero or negative probability, which the differences of
          // orthant probabilities can produce by rounding; such a cell adds nothing.
          if (P > 0.0) F -= count(c, n, i, j, a, b) * std::log(P);
        }
  return F;
}

// Gives the gradient of plus the log-likelihood, the opposite sign to GCMLIKD's slope.
void GCMGRDD(Run& run, const PairwiseCells& c, const std::int32_t* n, double* g) {
  const int NPAR = npairs(c) + [&] {
    int t = 0;
    for (int k = 0; k < c.NCATV; ++k) t += c.NCAT[k] - 1;
    return t;
  }();
  std::fill(g, g + NPAR, 0.0);
  for (int j = 2; j <= c.NCATV; ++j)
    for (int i = 1; i < j; ++i) {
      const double rho = c.Q(i, j);
      double s = 0.0;
      for (int b = 1; b <= c.NCAT[j - 1]; ++b)
        for (int a = 1; a <= c.NCAT[i - 1]; ++a) {
          const double P = GCMIR(i, j, a, b, rho, c);
          if (P > 0.0) s += count(c, n, i, j, a, b) * GCMDR(i, j, a, b, rho, c) / P;
        }
      g[pair_index(i, j)] = s;
    }
  for (int i = 1; i <= c.NCATV; ++i)
    for (int t = 1; t < c.NCAT[i - 1]; ++t) {
      double s = 0.0;
      for (int j = 1; j <= c.NCATV; ++j) {
        if (j == i) continue;
        const double rho = c.Q(i, j);
        for (int b = 1; b <= c.NCAT[j - 1]; ++b) {
          const double P0 = GCMIR(i, j, t, b, rho, c), P1 = GCMIR(i, j, t + 1, b, rho, c);
          if (!(P0 > 0.0) || !(P1 > 0.0)) continue;
          // Raising threshold t moves probability from category t + 1 to t at the rate phi times
          // GCMF1, so the two cells enter with opposite signs. With counts 30 and 10 and
          // probabilities 0.3 and 0.2 the bracket is 100 - 50 = 50.
          s += GCMF1(i, j, t, b, rho, c) * (count(c, n, i, j, t, b) / P0 - count(c, n, i, j, t + 1, b) / P1);
        }
      }
      // The density at the threshold is common to all partners and is multiplied in once.
      g[position(run, c, i, t) - 1] = PHI(c.T(i, t + 1), 0.0) * s;
    }
}

void GCMHESD(Run& run, const PairwiseCells& c, const std::int32_t* n, int NPAR, double* H) {
  std::fill(H, H + static_cast<std::size_t>(NPAR) * static_cast<std::size_t>(NPAR + 1) / 2, 0.0);
  for (int j = 2; j <= c.NCATV; ++j)
    for (int i = 1; i < j; ++i) {
      const double rho = c.Q(i, j);
      const int m = static_cast<int>(pair_index(i, j)) + 1;
      for (int b = 1; b <= c.NCAT[j - 1]; ++b)
        for (int a = 1; a <= c.NCAT[i - 1]; ++a) {
          const double P = GCMIR(i, j, a, b, rho, c);
          if (!(P > 0.0)) continue;
          // d holds derivatives of P, not of ln P, so the two missing divisions by P are put into
          // the weight.
          const double w = count(c, n, i, j, a, b) / (P * P);
          int pos[5];
          double d[5];
          int k = 0;
          pos[k] = m;
          d[k++] = GCMDR(i, j, a, b, rho, c);
          // A zero position marks a side of the cell with no threshold parameter, as below the
          // first category, so k can end below 5.
          auto entry = [&](int p, double v) {
            if (p == 0) return;
            pos[k] = p;
            d[k++] = v;
          };
          entry(position(run, c, i, a - 1), -PHI(c.T(i, a), 0.0) * GCMF1(i, j, a - 1, b, rho, c));
          entry(position(run, c, i, a), PHI(c.T(i, a + 1), 0.0) * GCMF1(i, j, a, b, rho, c));
          entry(position(run, c, j, b - 1), -PHI(c.T(j, b), 0.0) * GCMF1(j, i, b - 1, a, rho, c));
          entry(position(run, c, j, b), PHI(c.T(j, b + 1), 0.0) * GCMF1(j, i, b, a, rho, c));
          // Takes each unordered pair of entries once, as add requires.
          for (int p = 0; p < k; ++p)
            for (int q = 0; q <= p; ++q) add(H, pos[p], pos[q], w * d[p] * d[q]);
        }
    }
}

void GCMHSDO(Run& run, const PairwiseCells& c, const std::int32_t* n, int NPAR, double* H) {
  std::fill(H, H + static_cast<std::size_t>(NPAR) * static_cast<std::size_t>(NPAR + 1) / 2, 0.0);
  auto P = [&](int i, int j, int a, int b) { return GCMIR(i, j, a, b, c.Q(i, j), c); };
  auto N = [&](int i, int j, int a, int b) { return count(c, n, i, j, a, b); };
  // 1. The correlations.
  for (int j = 2; j <= c.NCATV; ++j)
    for (int i = 1; i < j; ++i) {
      const double rho = c.Q(i, j);
      double s = 0.0;
      for (int b = 1; b <= c.NCAT[j - 1]; ++b)
        for (int a = 1; a <= c.NCAT[i - 1]; ++a) {
          const double p = P(i, j, a, b);
          if (!(p > 0.0)) continue;
          const double d = GCMDR(i, j, a, b, rho, c) / p;
          // This is the second derivative of ln P, P''/P - (P'/P)^2, weighted by the count.
          s += N(i, j, a, b) * (GCMDS(i, j, a, b, rho, c) / p - d * d);
        }
      const int m = static_cast<int>(pair_index(i, j)) + 1;
      // Two different correlations share no cell, so their block has just this diagonal. The minus
      // turns the Hessian into information.
      add(H, m, m, -s);
    }
  // 2-5. The threshold rows.
  for (int i = 1; i <= c.NCATV; ++i)
    for (int t = 1; t < c.NCAT[i - 1]; ++t) {
      const int r = position(run, c, i, t);
      const double phi1 = PHI(c.T(i, t + 1), 0.0), phi0 = PHI(c.T(i, t), 0.0);
      double diag = 0.0, previous = 0.0;
      for (int j = 1; j <= c.NCATV; ++j) {
        if (j == i) continue;
        const double rho = c.Q(i, j);
        // s is a divisor below, so a correlation at or beyond 1 in size is left out.
        if (!(std::fabs(rho) < 1.0)) continue;
        const double s = std::sqrt(1.0 - rho * rho);
        const int nj = c.NCAT[j - 1];
        // 2. With the pair's correlation.
        double h2 = 0.0;
        for (int b = 1; b <= nj; ++b) {
          double p0 = P(i, j, t, b), p1 = P(i, j, t + 1, b);
          if (!(p0 > 0.0)) p0 = 1.0e6;
          if (!(p1 > 0.0)) p1 = 1.0e6;
          const double n0 = N(i, j, t, b), n1 = N(i, j, t + 1, b);
          // Differentiates GCMF1 * (n0/p0 - n1/p1) by rho: GCMF3 is the derivative of the first
          // factor, and the second line comes from the quotients.
          h2 += GCMF3(i, j, t, b, rho, c) * (n0 / p0 - n1 / p1) -
                GCMF1(i, j, t, b, rho, c) * (n0 * GCMDR(i, j, t, b, rho, c) / (p0 * p0) -
                                             n1 * GCMDR(i, j, t + 1, b, rho, c) / (p1 * p1));
        }
        // Done for partners on both sides, since each gives a different correlation; min and max
        // restore the order pair_index needs.
        add(H, r, static_cast<int>(pair_index(std::min(i, j), std::max(i, j))) + 1, -phi1 * h2);
        // 3. With the thresholds of a lower-numbered partner.
        if (j < i) {
          for (int l = 1; l < nj; ++l) {
            auto e = [&](int a, int b) {
              const double p = P(i, j, a, b);
              return p > 0.0 ? N(i, j, a, b) / p : 0.0;
            };
            auto e2 = [&](int a, int b) {
              const double p = P(i, j, a, b);
              return p > 0.0 ? N(i, j, a, b) / (p * p) : 0.0;
            };
            // j's threshold l standardized given i's response at its threshold t. Moving it raises
            // GCMF1 for category l and lowers it for l + 1 by the same density over s, hence the
            // signs in E.
            const double z = (c.T(j, l + 1) - rho * c.T(i, t + 1)) / s;
            const double E = e(t, l) - e(t + 1, l) - e(t, l + 1) + e(t + 1, l + 1);
            // G1 and G2 are the changes of n0/p0 - n1/p1 in columns l and l + 1, without the
            // density of j's threshold, which is multiplied in below.
            const double G1 =
                -GCMF1(j, i, l, t, rho, c) * e2(t, l) + GCMF1(j, i, l, t + 1, rho, c) * e2(t + 1, l);
            const double G2 =
                GCMF1(j, i, l, t, rho, c) * e2(t, l + 1) - GCMF1(j, i, l, t + 1, rho, c) * e2(t + 1, l + 1);
            add(H, r, position(run, c, j, l),
                -phi1 *
                    (E * PHI(z, 0.0) / s + PHI(c.T(j, l + 1), 0.0) * (GCMF1(i, j, t, l, rho, c) * G1 +
                                                                      GCMF1(i, j, t, l + 1, rho, c) * G2)));
          }
        }
        for (int b = 1; b <= nj; ++b) {
          double p0 = P(i, j, t, b), p1 = P(i, j, t + 1, b);
          const double n0 = N(i, j, t, b), n1 = N(i, j, t + 1, b);
          // 4. With the previous threshold of the same variable.
          if (t > 1 && p0 > 0.0)
            previous += GCMF1(i, j, t - 1, b, rho, c) * phi1 * n0 / (p0 * p0) * GCMF1(i, j, t, b, rho, c);
          // 5. With itself.
          if (!(p0 > 0.0)) p0 = 1.0e6;
          if (!(p1 > 0.0)) p1 = 1.0e6;
          const double F1 = GCMF1(i, j, t, b, rho, c), F2 = GCMF2(i, j, t, b, rho, c);
          // d has the reverse sign of the gradient's bracket, and e is the rate at which it grows
          // with the threshold, before the factor phi1 * F1.
          const double d = n1 / p1 - n0 / p0, e = n1 / (p1 * p1) + n0 / (p0 * p0);
          // The three terms come from the density, whose derivative is -tau times itself, from the
          // quotients, and from GCMF1, whose derivative is -rho / s times GCMF2.
          diag += F1 * (c.T(i, t + 1) * d - phi1 * F1 * e) + d * F2 * rho / s;
        }
      }
      // Neighbouring thresholds share category t alone, and a variable's thresholds lie side by
      // side, so r - 1 is the previous one. More distant thresholds share no cell and stay zero.
      if (t > 1) add(H, r, r - 1, -phi0 * previous);
      add(H, r, r, -phi1 * diag);
    }
}

}  // namespace zav
