// The two-step method (Olsson, Psychometrika 44 (1979) 443-460, the
// two-step estimator; Olsson, Drasgow and Dorans, Psychometrika 47 (1982)
// 337-347): each variable's thresholds from its margins, then each
// polychoric and polyserial correlation by maximum likelihood with the
// thresholds held, and the standard errors of all of them from one system
// of per-case estimating equations psi(theta) with the sandwich
// A^-1 B A^-T / N, A = -E[d psi/d theta'], B = E[psi psi'] (the means,
// standard deviations and correlations of the continuous variables enter
// the system so that their sampling error reaches the polyserial rows).
#include "categorical/two_step.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "categorical/pairwise.h"
#include "categorical/polychoric.h"
#include "datain/numeric_field.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// The correlation clamp and the step criterion, in single precision.
constexpr float kRhoLimit = 0.9999f;
// An absolute change in the correlation, not a relative one. It is widened to double where it is
// compared.
constexpr float kStepCriterion = 5.0e-6f;
// Shared by both scoring loops. On reaching it POLYSE1 keeps its last correlation, while POLYCD1
// returns 0.
constexpr int kScoringLimit = 500;

// Cuts a step so that rho + step stays within the limit: from 0.9 a step of 0.5 becomes 0.0999. At
// the limit an outward step becomes 0, which the callers take as convergence there.
double limit_step(double rho, double step) {
  const double lim = static_cast<double>(kRhoLimit);
  return std::min(lim - rho, std::max(-lim - rho, step));
}

// Infinite values are treated like NaN and start from 0, not from the nearer limit.
double clamp_start(double rho) {
  const double lim = static_cast<double>(kRhoLimit);
  if (!std::isfinite(rho)) return 0.0;
  return std::max(-lim, std::min(lim, rho));
}

}  // namespace

// Moment start for a polyserial correlation, in one pass with running means. The result is divided
// by the spread of Y only, so it is a correlation just when X already has unit variance. X = -1, 1
// with Y = 1, 2 gives Sxy = 1, Syy = 0.5 and the result 0.5 / 0.5 = 1.
double XMCOVP(int N, double MISS, const double* X, const double* Y) {
  double n = 0, mx = 0, my = 0, Syy = 0, Sxy = 0;
  for (int r = 0; r < N; ++r) {
    if (!(X[r] < MISS) || !(Y[r] > 0.0)) continue;
    n += 1;
    const double d = Y[r] - my;
    my += d / n;
    Syy += d * (Y[r] - my);
    const double e = X[r] - mx;
    mx += e / n;
    // Pairs the deviation of X from its old mean with that of Y from its new one. Using two old or
    // two new means would give a wrong cross product.
    Sxy += e * (Y[r] - my);
  }
  // Covers a constant Y and also the case of no usable pairs, so the divisions by n below are
  // never reached with n = 0.
  if (!(Syy > 0.0)) return 0.0;
  return (Sxy / n) / std::sqrt(Syy / n);
}

// Fisher scoring for each continuous column on its own, with the thresholds T[1..K - 1] held.
// STATUS is only ever set to -1, so the caller must clear it first, and one failed column marks
// the whole call while the others are still estimated.
void POLYSE1(int N, int NC, int K, int LDX, const double* X, const double* Y, const double* T, double* RHO,
             int& STATUS) {
  for (int j = 0; j < NC; ++j) {
    const double* x = X + static_cast<std::size_t>(j) * static_cast<std::size_t>(LDX);
    // A moment start can reach |R| >= 1 when the continuous column has no
    // spread left; the scoring needs 1 - rho^2 > 0.
    double rho = clamp_start(XMCOVP(N, MissingDataMark, x, Y));
    for (int it = 1;; ++it) {
      // s is recomputed in each iteration because it depends on rho. The derivative of Phi(z) by
      // rho is D1 / s3; leaving s3 out of g and dividing only once in h gives the same ratio g /
      // h.
      const double s = std::sqrt(1.0 - rho * rho);
      const double s3 = s * s * s;
      double g = 0.0, h = 0.0;
      for (int r = 0; r < N; ++r) {
        const double xv = x[r];
        if (!(xv < MissingDataMark) || !(Y[r] > 0.0)) continue;
        double F0 = 0.0, D0 = 0.0;
        // The difference of two neighbouring bounds gives a category, starting from 0 below the
        // first and ending with 1 above the last, so the outer entries of T are not read.
        for (int k = 1; k <= K; ++k) {
          double F1 = 1.0, D1 = 0.0;
          if (k < K) {
            const double t = T[k];
            const double z = (t - rho * xv) / s;
            F1 = ALNORM(z, false);
            D1 = SDNOR(z) * (t * rho - xv);
          }
          const double P = F1 - F0, dP = D1 - D0;
          if (P > 0.0) {
            // The score takes the observed category only, while the information sums over all
            // categories of the case. That expected form cannot turn negative, unlike an observed
            // second derivative.
            if (Y[r] == k) g += dP / P;
            h += dP * dP / (P * s3);
          }
          F0 = F1;
          D0 = D1;
        }
      }
      // Happens without usable cases, or with a single category, where P = 1 and dP = 0 leave h at
      // 0.
      if (!(h > 0.0) || !std::isfinite(g / h)) {
        // No information: there is no step to take.
        rho = 0.0;
        STATUS = -1;
        break;
      }
      const double step = limit_step(rho, g / h);
      rho += step;
      // The step is applied before the test, so the returned value includes the last correction.
      if (std::fabs(step) <= static_cast<double>(kStepCriterion)) break;
      if (it + 1 > kScoringLimit) {
        STATUS = -1;
        break;
      }
    }
    RHO[j] = rho;
  }
}

// Builds the cell from quadrants beyond a corner: the one beyond the lower corner, less those
// beyond each upper bound, plus their overlap. For a last category nothing lies beyond, so those
// terms drop out. In a 2 by 2 table with zero thresholds and rho = 0, cell (1, 1) is 1 + 0.25 -
// 0.5 - 0.5 = 0.25.
double PIFUNC(int a, int b, double rho, int ni, int nj, const PairThresholds& G) {
  const double lo1 = a > 1 ? G.at(1, a) : -1.0e10, lo2 = b > 1 ? G.at(2, b) : -1.0e10;
  const double up1 = G.at(1, a + 1), up2 = G.at(2, b + 1);
  double P = BIVNOR(lo1, lo2, rho);
  if (a < ni && b < nj) P += BIVNOR(up1, up2, rho) - BIVNOR(up1, lo2, rho) - BIVNOR(lo1, up2, rho);
  if (a < ni && b == nj) P -= BIVNOR(up1, lo2, rho);
  if (a == ni && b < nj) P -= BIVNOR(lo1, up2, rho);
  return P;
}

// The derivative of a bivariate normal probability by rho is the density at its corner, so the
// four corners suffice. Here the outer columns of G are read as they stand; at -12 and 12 their
// terms practically vanish.
double PIDERIV(int a, int b, double rho, const PairThresholds& G) {
  const double lo1 = G.at(1, a), lo2 = G.at(2, b), up1 = G.at(1, a + 1), up2 = G.at(2, b + 1);
  return Z2(up1, up2, rho) - Z2(up1, lo2, rho) - Z2(lo1, up2, rho) + Z2(lo1, lo2, rho);
}

// Estimates one pair from its table, stored by columns with stride MAXCAT. On entry rho is the
// start value; on return it is the estimate, or 0 with flag -1. G receives the thresholds of both
// variables, and they stay valid when only the scoring fails.
void POLYCD1(int MAXCAT, int ni, int nj, PairThresholds& G, const double* table, double& rho, int& flag) {
  flag = 0;
  double T = 0.0;
  for (int b = 0; b < nj; ++b)
    for (int a = 0; a < ni; ++a) T += table[a + b * MAXCAT];
  G.at(1, 1) = G.at(2, 1) = -12.0;
  G.at(1, ni + 1) = 12.0;
  G.at(2, nj + 1) = 12.0;
  // A table without cases has no margins to take thresholds from.
  if (!(T > 0.0)) {
    for (int c = 2; c <= ni; ++c) G.at(1, c) = 0.0;
    for (int c = 2; c <= nj; ++c) G.at(2, c) = 0.0;
    flag = -1;
    rho = 0.0;
    return;
  }
  // S is not reset between categories, so it is cumulative: row totals of 30, 50 and 20 give 0.3
  // and 0.8, and thresholds of about -0.52 and 0.84.
  double S = 0.0;
  for (int c = 1; c < ni; ++c) {
    for (int b = 0; b < nj; ++b) S += table[(c - 1) + b * MAXCAT];
    G.at(1, c + 1) = GAUINV(S / T);
  }
  S = 0.0;
  for (int c = 1; c < nj; ++c) {
    for (int a = 0; a < ni; ++a) S += table[a + (c - 1) * MAXCAT];
    G.at(2, c + 1) = GAUINV(S / T);
  }
  rho = clamp_start(rho);
  for (int it = 1; it <= kScoringLimit; ++it) {
    double s = 0.0, j = 0.0;
    for (int b = 1; b <= nj; ++b)
      for (int a = 1; a <= ni; ++a) {
        const double P = PIFUNC(a, b, rho, ni, nj, G);
        // A cell of probability 0 has no usable ratio and is left out of both the score and the
        // information.
        if (P == 0.0) continue;
        const double d = PIDERIV(a, b, rho, G);
        s += table[(a - 1) + (b - 1) * MAXCAT] * d / P;
        j += d * d / P;
      }
    // Turns the information of one case into that of the table, to match s, which sums over the
    // counts.
    j *= T;
    if (!(j > 0.0) || !std::isfinite(s / j)) break;  // no step: the pair fails
    const double step = limit_step(rho, s / j);
    rho += step;
    // The only successful way out. Running out of iterations and a missing step both end at the
    // failure lines below.
    if (std::fabs(step) < static_cast<double>(kStepCriterion)) return;
  }
  flag = -1;
  rho = 0.0;
}

// Estimates all pairs and then averages each variable's thresholds over its pairs. R and TH of c
// are overwritten; COV is the packed covariance matrix of the category numbers.
void POLYC1(Run& run, PolychoricArguments& c, const double* COV) {
  const int NCATV = c.NCATV, MAXCAT = c.MAXCAT;
  // Column 1 is the lower bound and column nk + 1 the upper one. POLYS reads the same layout
  // counting from 0.
  auto TH = [&](int k, int col) -> double& {
    return c.TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(col - 1) * NCATV];
  };
  // 1. The start correlations: the moment correlations of the category
  // numbers.
  const std::size_t np = static_cast<std::size_t>(NCATV) * static_cast<std::size_t>(NCATV + 1) / 2;
  // R starts as a copy of COV and is standardised in place. The pair loop replaces only the
  // entries below the diagonal, each having first served as the start value of its own pair.
  std::copy(COV, COV + np, c.R);
  {
    std::vector<int> kd(static_cast<std::size_t>(NCATV) + 1);
    STAND(c.R, NCATV, kd.data(), c.R);
  }
  // 2.
  std::fill(c.TH, c.TH + static_cast<std::size_t>(NCATV) * static_cast<std::size_t>(MAXCAT + 1), 0.0);
  std::vector<int> fitted(static_cast<std::size_t>(NCATV), 0);
  const std::size_t cells = static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(MAXCAT);
  std::vector<double> table(cells);
  bool failed = false;
  PairThresholds G;
  G.size(MAXCAT);
  // 3.
  for (int i = 2; i <= NCATV; ++i)
    for (int j = 1; j < i; ++j) {
      const int ni = c.NCAT[i - 1], nj = c.NCAT[j - 1];
      pair_table(c, i, j, table.data());
      int added = 0;
      // Mode 2 adds the value to every cell of the pair; any other nonzero mode adds it to empty
      // cells only. The number of changed cells goes into the messages.
      if (run.SPECIFICATIONS.CellAddMode != 0)
        for (int b = 0; b < nj; ++b)
          for (int a = 0; a < ni; ++a) {
            double& n = table[static_cast<std::size_t>(a + b * MAXCAT)];
            if (run.SPECIFICATIONS.CellAddMode == 2 || !(n > 0.0)) {
              n += run.SPECIFICATIONS.CellAddValue;
              ++added;
            }
          }
      // Taken after the additions, so a pair that has only added values still counts as having
      // cases.
      double total = 0.0;
      for (double v : table) total += v;
      const std::size_t at = static_cast<std::size_t>(i * (i - 1) / 2 + j - 1);
      double rho = c.R[at];
      int flag = 0;
      POLYCD1(MAXCAT, ni, nj, G, table.data(), rho, flag);
      failed = failed || flag == -1;
      pair_messages(run, c, i, j, flag == -1, added);
      // A pair without cases has no thresholds to add to the means.
      if (total > 0.0) {
        // The bounds -12 and 12 are summed along with the inner thresholds, so the division at the
        // end returns them unchanged.
        for (int col = 1; col <= ni + 1; ++col) TH(i, col) += G.at(1, col);
        for (int col = 1; col <= nj + 1; ++col) TH(j, col) += G.at(2, col);
        ++fitted[static_cast<std::size_t>(i - 1)];
        ++fitted[static_cast<std::size_t>(j - 1)];
      }
      c.R[at] = rho;
    }
  // 4, 5.
  pair_loop_messages(run, failed, MAXCAT, true);
  // 6. The means over the pairs that had cases; a variable without any
  // keeps its bounds.
  for (int k = 1; k <= NCATV; ++k) {
    const int n = fitted[static_cast<std::size_t>(k - 1)];
    const int nk = c.NCAT[k - 1];
    // The inner thresholds of such a variable stay at 0 from the fill above; skipping the rest
    // also avoids dividing by zero.
    if (n == 0) {
      TH(k, 1) = -12.0;
      TH(k, nk + 1) = 12.0;
      continue;
    }
    for (int col = 1; col <= nk + 1; ++col) TH(k, col) /= n;
  }
}

namespace {

// The polyserial quantities of categorical variable k (0-based) against a
// continuous value z: the bound of threshold column c (1..n+1), the outer
// columns as they stand.
struct Serial {
  // Points into the caller's threshold array without owning it, so a Serial must not outlive that
  // array.
  const double* TH;
  int NCATV, k, n;
  double rho, q;
  double tau(int c) const {
    return TH[static_cast<std::size_t>(k) + static_cast<std::size_t>(c - 1) * NCATV];
  }
  // The outer columns are neither shifted nor scaled, so they keep acting as the ends of the scale
  // whatever z is.
  double bound(int c, double z) const { return c == 1 || c == n + 1 ? tau(c) : (tau(c) - rho * z) / q; }
  // The same numerator as D1 in POLYSE1; the factor 1/q^3 is left to the code that uses it.
  double g(int c, double z) const { return SDNOR(bound(c, z)) * (tau(c) * rho - z); }
};

// The walk of POLY512 and POLY55 over the categories of one case: (g, phi,
// Phi) at 0 below category 1, the upper bound of category c after it.
template <class Term>
void walk(const Serial& s, double z, Term&& term) {
  double g0 = 0.0, f0 = 0.0, F0 = 0.0;
  for (int c = 1; c <= s.n; ++c) {
    const double v = s.bound(c + 1, z);
    const double g1 = s.g(c + 1, z), f1 = SDNOR(v), F1 = ALNORM(v, false);
    const double P = F1 - F0;
    // A category without probability is passed over, but the running values still move on, so the
    // next difference starts at the right bound.
    if (P > 0.0) term(g1 - g0, f1 - f0, P);
    g0 = g1;
    f0 = f1;
    F0 = F1;
  }
}

}  // namespace

// Computes the joint standard errors of all two-step estimates and prints them. It reads t and
// writes to the report only. The continuous columns of t.X must already be standardised, with
// their standard deviations in t.s.
void POLYTWO(Run& run, TwoStepArguments& t) {
  const int NCATV = t.NCATV, NC = t.NCONT, N = t.NCASE;
  int T = 0;
  for (int k = 0; k < NCATV; ++k) T += t.NCAT[k] - 1;
  const int npc = NCATV * (NCATV - 1) / 2;
  // Example: two continuous variables and two categorical ones with 3 and 4 categories have T = 5
  // and W = 4 + 5 + 1 + 4 + 1 = 15.
  const int W = 2 * NC + T + NC * (NC - 1) / 2 + NCATV * NC + npc;
  std::vector<int> toff(static_cast<std::size_t>(NCATV) + 1, 0);
  for (int k = 0; k < NCATV; ++k)
    toff[static_cast<std::size_t>(k) + 1] = toff[static_cast<std::size_t>(k)] + t.NCAT[k] - 1;
  // Positions in theta (0-based); k, l, i, j 1-based, c the threshold column.
  auto p_mu = [&](int j) { return j - 1; };
  auto p_s = [&](int j) { return NC + j - 1; };
  // Threshold columns start at 2, since column 1 is the fixed lower bound. In the example toff is
  // 0, 2, 5, so the first threshold of the second variable sits at 4 + 2 = 6.
  auto p_tau = [&](int k, int c) { return 2 * NC + toff[static_cast<std::size_t>(k - 1)] + c - 2; };
  auto p_r = [&](int i, int j) { return 2 * NC + T + (i - 1) * (i - 2) / 2 + j - 1; };
  const int base_ps = 2 * NC + T + NC * (NC - 1) / 2;
  auto p_ps = [&](int k, int j) { return base_ps + (j - 1) * NCATV + k - 1; };
  const int base_pc = base_ps + NCATV * NC;
  auto p_pc = [&](int k, int l) {
    const int a = std::max(k, l), b = std::min(k, l);
    return base_pc + (a - 1) * (a - 2) / 2 + b - 1;
  };
  auto TH = [&](int k, int c) {
    return t.TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(c - 1) * NCATV];
  };
  auto r_at = [&](int i, int j) {
    const int a = std::max(i, j), b = std::min(i, j);
    return t.CCOV[static_cast<std::size_t>(a * (a - 1) / 2 + b - 1)];
  };
  auto rho_ps = [&](int k, int j) {
    return t.PS[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(j - 1) * NCATV];
  };
  auto z_at = [&](int j, int r) {
    return t.X[static_cast<std::size_t>(NCATV + j - 1) * static_cast<std::size_t>(t.LDX) +
               static_cast<std::size_t>(r)];
  };
  auto y_at = [&](int k, int r) {
    return t
        .X[static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(t.LDX) + static_cast<std::size_t>(r)];
  };
  PairwiseCells cells;
  cells.NCATV = NCATV;
  cells.M = t.MAXCAT;
  cells.NCAT = t.NCAT;
  cells.TH = t.TH;
  cells.R = t.R;
  // Serves both the expected derivatives and the per-case functions, so the two use the same
  // score. A cell without probability scores 0.
  auto ratio = [&](int l, int k, int a, int b, double rho) {
    const double P = GCMIR(l, k, a, b, rho, cells);
    return P > 0.0 ? GCMDR(l, k, a, b, rho, cells) / P : 0.0;
  };
  auto serial = [&](int k, int j) {
    const double rho = rho_ps(k, j);
    // The maximum keeps the root real if rounding puts rho beyond 1; rows with q = 0 are left out
    // further down.
    return Serial{t.TH, NCATV, k - 1, t.NCAT[k - 1], rho, std::sqrt(std::max(0.0, 1.0 - rho * rho))};
  };

  // The shares of the cases that have each categorical variable and each
  // pair of them: a case without a category has no estimating function of
  // that threshold or correlation, so the expected derivatives are over the
  // cases that have it (every case for complete data).
  std::vector<double> share(static_cast<std::size_t>(NCATV), 0.0),
      pair_share(static_cast<std::size_t>(std::max(npc, 1)), 0.0);
  auto present = [&](int k, int r) { return y_at(k, r) >= 1 && y_at(k, r) <= t.NCAT[k - 1]; };
  for (int r = 0; r < N; ++r)
    for (int k = 1; k <= NCATV; ++k) {
      if (!present(k, r)) continue;
      // Each case adds 1/N, so a variable observed in 80 of 100 cases gets the share 0.8.
      share[static_cast<std::size_t>(k - 1)] += 1.0 / N;
      for (int l = 1; l < k; ++l)
        if (present(l, r)) pair_share[static_cast<std::size_t>((k - 1) * (k - 2) / 2 + l - 1)] += 1.0 / N;
    }
  auto both = [&](int k, int l) {
    const int a = std::max(k, l), b = std::min(k, l);
    return pair_share[static_cast<std::size_t>((a - 1) * (a - 2) / 2 + b - 1)];
  };

  // 1, 2. A, column-major.
  std::vector<double> A(static_cast<std::size_t>(W) * static_cast<std::size_t>(W), 0.0);
  // Rows are estimating equations and columns parameters. Entries not set below stay 0 because the
  // equation does not involve that parameter.
  auto a = [&](int row, int col) -> double& {
    return A[static_cast<std::size_t>(row) + static_cast<std::size_t>(col) * static_cast<std::size_t>(W)];
  };
  for (int j = 1; j <= NC; ++j) {
    a(p_mu(j), p_mu(j)) = 1.0;
    // The equation is m * m - s * s, whose negative derivative by s is 2s.
    a(p_s(j), p_s(j)) = 2.0 * t.s[j - 1];
  }
  for (int k = 1; k <= NCATV; ++k)
    for (int c = 2; c <= t.NCAT[k - 1]; ++c)
      a(p_tau(k, c), p_tau(k, c)) = SDNOR(TH(k, c)) * share[static_cast<std::size_t>(k - 1)];
  for (int i = 2; i <= NC; ++i)
    for (int j = 1; j < i; ++j) {
      const double r = r_at(i, j);
      a(p_r(i, j), p_s(j)) = r * t.s[i - 1];
      a(p_r(i, j), p_s(i)) = r * t.s[j - 1];
      a(p_r(i, j), p_r(i, j)) = t.s[i - 1] * t.s[j - 1];
    }
  for (int k = 1; k <= NCATV; ++k)
    for (int j = 1; j <= NC; ++j) {
      const Serial s = serial(k, j);
      const int row = p_ps(k, j);
      double n = 0.0, S1 = 0.0, S2 = 0.0, S5 = 0.0;
      std::vector<double> S3(static_cast<std::size_t>(s.n), 0.0);
      for (int r = 0; r < N; ++r) {
        const double z = z_at(j, r);
        if (!(z < MissingDataMark)) continue;
        // Counts the case before its category is checked, so the averages below include cases
        // without a category as zeros, just as the shares do elsewhere.
        n += 1;
        if (!present(k, r)) continue;
        // POLY512 and POLY55.
        walk(s, z, [&](double dg, double df, double P) {
          const double H = dg * df / P;
          S1 += H;
          S2 += H * z;
          S5 += dg * dg / P;
        });
        // POLY53, thresholds c + 1 = 2..n.
        for (int c = 1; c <= s.n - 1; ++c) {
          // Threshold c + 1 separates categories c and c + 1. Moving it up gives probability to
          // the lower category and takes it from the upper one, hence the plus for PL and the
          // minus for PU.
          const double bL = s.bound(c, z), bC = s.bound(c + 1, z), bU = s.bound(c + 2, z);
          const double gL = s.g(c, z), gC = s.g(c + 1, z), gU = s.g(c + 2, z);
          const double PL = ALNORM(bC, false) - ALNORM(bL, false), PU = ALNORM(bU, false) - ALNORM(bC, false);
          double v = 0.0;
          if (PL > 0.0) v += (gC - gL) / PL;
          if (PU > 0.0) v -= (gU - gC) / PU;
          S3[static_cast<std::size_t>(c - 1)] += SDNOR(bC) * v;
        }
      }
      // Leaves the row at zero, which makes A singular, so the method ends with the warning below.
      if (!(n > 0.0) || !(s.q > 0.0)) continue;
      a(row, p_mu(j)) = S1 * s.rho / (n * s.q * t.s[j - 1]);
      a(row, p_s(j)) = S2 * s.rho / (n * s.q * t.s[j - 1]);
      for (int c = 1; c <= s.n - 1; ++c)
        a(row, p_tau(k, c + 1)) = S3[static_cast<std::size_t>(c - 1)] / (n * s.q);
      // The estimating function is dg / P without the factor 1/q^3 of the true score. The factor
      // therefore enters its derivative by rho only once.
      a(row, row) = S5 / (n * s.q * s.q * s.q);
    }
  for (int k = 1; k <= NCATV; ++k)
    for (int c = 1; c <= t.NCAT[k - 1] - 1; ++c) {
      const double tau = TH(k, c + 1);
      for (int l = 1; l <= NCATV; ++l) {
        if (l == k) continue;
        // POLY63.
        const double rho = cells.Q(k, l);
        const double sq = std::sqrt(std::max(0.0, 1.0 - rho * rho));
        const int nl = t.NCAT[l - 1];
        double sum = 0.0, F0 = 0.0;
        for (int b = 1; b <= nl; ++b) {
          // Conditional distribution of variable l when the latent variable of k lies exactly on
          // the threshold tau. Weighting with F1 - F0 averages the jump in the score over the
          // categories of l.
          const double F1 = b < nl ? (sq > 0.0 ? ALNORM((TH(l, b + 1) - rho * tau) / sq, false) : 0.0) : 1.0;
          sum += (ratio(l, k, b, c, rho) - ratio(l, k, b, c + 1, rho)) * (F1 - F0);
          F0 = F1;
        }
        a(p_pc(k, l), p_tau(k, c + 1)) = sum * SDNOR(tau) * both(k, l);
      }
    }
  for (int k = 2; k <= NCATV; ++k)
    for (int l = 1; l < k; ++l) {
      // POLY66.
      const double rho = cells.Q(k, l);
      double sum = 0.0;
      for (int bk = 1; bk <= t.NCAT[k - 1]; ++bk)
        for (int al = 1; al <= t.NCAT[l - 1]; ++al) {
          const double P = GCMIR(l, k, al, bk, rho, cells);
          if (P > 0.0) {
            const double d = GCMDR(l, k, al, bk, rho, cells);
            sum += d * d / P;
          }
        }
      a(p_pc(k, l), p_pc(k, l)) = sum * both(k, l);
    }

  // 3. A singular A has no standard errors to give.
  {
    std::vector<int> ip(static_cast<std::size_t>(std::max(W, 1)));
    int ierr = 0;
    // Replaces A by its inverse, which ABAT uses later, so A must not be read as the derivative
    // matrix after this point.
    INVSQM(run, A.data(), W, 0.0, ierr, ip.data(), -1);
    bool finite = true;
    for (double v : A) finite = finite && std::isfinite(v);
    if (ierr != 0 || !finite) {
      report_blank(run);
      report(run, " *** WARNING *** TWO-STEP STANDARD ERRORS COULD NOT BE COMPUTED (SINGULAR MATRIX).");
      // Leaves before any table is printed, so the estimates are not listed here either.
      return;
    }
  }

  // 4. B from the per-case estimating functions.
  const std::size_t npack = static_cast<std::size_t>(W) * static_cast<std::size_t>(W + 1) / 2;
  std::vector<double> B(npack, 0.0), psi(static_cast<std::size_t>(W));
  for (int r = 0; r < N; ++r) {
    std::fill(psi.begin(), psi.end(), 0.0);
    for (int j = 1; j <= NC; ++j) {
      const double z = z_at(j, r);
      // Brings the standardised value back to its own scale, centred at 0: z = 1.5 with s = 2
      // gives m = 3 and a variance entry of 9 - 4 = 5. A missing value counts as its mean.
      const double m = z < MissingDataMark ? z * t.s[j - 1] : 0.0;
      psi[static_cast<std::size_t>(p_mu(j))] = m;
      psi[static_cast<std::size_t>(p_s(j))] = m * m - t.s[j - 1] * t.s[j - 1];
    }
    for (int k = 1; k <= NCATV; ++k) {
      const double y = y_at(k, r);
      if (!present(k, r)) continue;
      // The entry is the indicator of y below the threshold minus its expected value. For y = 2 of
      // 3 categories it is -Phi at c = 2 and 1 - Phi at c = 3.
      for (int c = 2; c <= t.NCAT[k - 1]; ++c)
        psi[static_cast<std::size_t>(p_tau(k, c))] =
            -ALNORM(TH(k, c), false) + (y >= 1 && y <= c - 1 ? 1.0 : 0.0);
    }
    // Uses the centred values stored in psi at the mean positions, so the loop over the continuous
    // variables has to run first.
    for (int i = 2; i <= NC; ++i)
      for (int j = 1; j < i; ++j)
        psi[static_cast<std::size_t>(p_r(i, j))] =
            psi[static_cast<std::size_t>(p_mu(i))] * psi[static_cast<std::size_t>(p_mu(j))] -
            r_at(i, j) * t.s[i - 1] * t.s[j - 1];
    for (int k = 1; k <= NCATV; ++k) {
      const double yk = y_at(k, r);
      for (int j = 1; j <= NC; ++j) {
        // POLYG5.
        const double z = z_at(j, r);
        if (!(z < MissingDataMark) || yk < 1) continue;
        const Serial s = serial(k, j);
        const int y = static_cast<int>(yk);
        if (y > s.n || !(s.q > 0.0)) continue;
        const double P = ALNORM(s.bound(y + 1, z), false) - ALNORM(s.bound(y, z), false);
        // Must stay on the same scale as the matching rows of A, so 1/q^3 is left out here too.
        // Cases that are skipped keep the 0 from the fill.
        if (P > 0.0) psi[static_cast<std::size_t>(p_ps(k, j))] = (s.g(y + 1, z) - s.g(y, z)) / P;
      }
    }
    for (int k = 2; k <= NCATV; ++k)
      for (int l = 1; l < k; ++l) {
        // POLYG6.
        const double yl = y_at(l, r), yk = y_at(k, r);
        if (yl < 1 || yk < 1) continue;
        psi[static_cast<std::size_t>(p_pc(k, l))] =
            ratio(l, k, static_cast<int>(yl), static_cast<int>(yk), cells.Q(k, l));
      }
    // Adds the lower triangle row by row, so the diagonal of row m, counted from 1, ends up at m *
    // (m + 1) / 2 - 1, where the variances are read later.
    std::size_t e = 0;
    for (int m = 0; m < W; ++m)
      for (int n = 0; n <= m; ++n)
        B[e++] += psi[static_cast<std::size_t>(m)] * psi[static_cast<std::size_t>(n)];
  }
  // 5, 6.
  for (double& v : B) v /= N;
  std::vector<double> Sigma(npack, 0.0);
  ABAT(A.data(), B.data(), Sigma.data(), W, W, static_cast<int>(npack), static_cast<int>(npack));
  std::vector<double> se(static_cast<std::size_t>(W), 0.0);
  for (int m = 1; m <= W; ++m) {
    // Sigma is the sandwich for a single case, so the variance of an estimate is v / N: v = 4 with
    // 400 cases gives 0.1. Values that are not positive are shown as 0.
    const double v = Sigma[static_cast<std::size_t>(m * (m + 1) / 2 - 1)];
    se[static_cast<std::size_t>(m - 1)] = v > 0.0 ? std::sqrt(v / N) : 0.0;
  }

  // 7. The tables and records.
  auto label = [&](int d) { return std::string(t.labels + 8 * static_cast<std::size_t>(d - 1), 8); };
  auto number = [&](int d) { return edit_I(t.numbers[d - 1], 3); };
  if (NC > 0) {
    GAJO(run, 0, 0);
    report_blank(run);
    report_blank(run);
    report(run, " POLYSERIAL CORRELATIONS FROM TWO-STEP ESTIMATOR");
    report_blank(run);
    report(run, " CAT. VAR.     CONT. VAR.      CORR.   STANDARD ERROR");
    report(run, " NO.  NAME      NO.  NAME");
    report_blank(run);
    std::vector<double> values, errors;
    for (int k = 1; k <= NCATV; ++k) {
      report(run, " " + number(k) + label(k));
      for (int j = 1; j <= NC; ++j)
        report(run, std::string(16, ' ') + number(NCATV + j) + label(NCATV + j) +
                        edit_F(rho_ps(k, j), 10, 4) +
                        edit_F(se[static_cast<std::size_t>(p_ps(k, j))], 10, 4));
    }
    // The printed table runs by categorical variable, but the interface records take the
    // categorical index fastest, the order of t.PS, so the values are collected in a second loop.
    for (int j = 1; j <= NC; ++j)
      for (int k = 1; k <= NCATV; ++k) {
        values.push_back(rho_ps(k, j));
        errors.push_back(se[static_cast<std::size_t>(p_ps(k, j))]);
      }
    ZVIDBL(run, "POLYSERIAL CORRELATIONS", values.data(), 1, static_cast<int>(values.size()));
    ZVIDBL(run, "POLYSERIAL STD. ERRORS", errors.data(), 1, static_cast<int>(errors.size()));
  }
  GAJO(run, 0, 0);
  report_blank(run);
  report_blank(run);
  report(run, " POLYCHORIC CORRELATIONS FROM TWO-STEP ESTIMATOR");
  report_blank(run);
  report(run, " VARIABLE       VARIABLE       CORR.   STANDARD ERROR");
  report(run, " NO.  NAME      NO.  NAME");
  report_blank(run);
  std::vector<double> pc_se;
  for (int k = 2; k <= NCATV; ++k) {
    report(run, " " + number(k) + label(k));
    for (int l = 1; l < k; ++l) {
      const double v = se[static_cast<std::size_t>(p_pc(k, l))];
      report(run,
             std::string(16, ' ') + number(l) + label(l) + edit_F(cells.Q(k, l), 10, 4) + edit_F(v, 10, 4));
      // Collected row by row below the diagonal, the same order as the p_pc positions.
      pc_se.push_back(v);
    }
  }
  ZVIDBL(run, "POLYCHORIC CORRELATIONS", t.R, 1, NCATV * (NCATV + 1) / 2 - 1);
  ZVIDBL(run, "POLYCHORIC STD. ERRORS", pc_se.data(), 1, npc);
  report_blank(run);
  report_blank(run);
  report(run, " THRESHOLDS FROM TWO-STEP ESTIMATOR");
  report_blank(run);
  report(run, " VARIABLE       THRESHOLD     STANDARD ERROR");
  report(run, " NO.  NAME");
  report_blank(run);
  std::vector<double> th, th_se;
  const bool zvi = interface_on(run);
  for (int k = 1; k <= NCATV; ++k) {
    report(run, " " + number(k) + label(k));
    for (int c = 1; c <= t.NCAT[k - 1] - 1; ++c) {
      // Gathered variable by variable in the order of theta, T values in all, which is the length
      // passed to ZVIDBL at the end.
      th.push_back(TH(k, c + 1));
      th_se.push_back(se[static_cast<std::size_t>(p_tau(k, c + 1))]);
      report(run,
             std::string(14, ' ') + edit_I(c, 3) + edit_F(th.back(), 10, 4) + edit_F(th_se.back(), 10, 4));
    }
  }
  if (zvi) {
    zvi_header(run, "THRESHOLDS OF DISCRETE VARIABLES", "D", NCATV, t.MAXCAT - 1);
    for (int k = 1; k <= NCATV; ++k) {
      // A line has only as many values as its variable has thresholds, so it can be shorter than
      // the MAXCAT - 1 columns given in the header.
      std::string row;
      for (int c = 2; c <= t.NCAT[k - 1]; ++c) row += edit_G(TH(k, c), 13, 5);
      zvi_line(run, row);
    }
  }
  ZVIDBL(run, "THRESHOLDS", th.data(), 1, T);
  ZVIDBL(run, "THRESHOLDS STD. ERRORS", th_se.data(), 1, T);
}

}  // namespace zav
