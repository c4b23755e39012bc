// The pairwise likelihood of a group with continuous variables: each
// categorical variable's thresholds are shifted case by case by its
// weights times the case's continuous values (GCMSHIFT), so the likelihood
// (GCMLIKE), its gradient (GCMGRAD) and its cross-product information
// (GCMHESS) run over the cases, from each case's pair scores (GCMSCORE).
// After the iteration GCMTRAN turns weights, residual correlations and
// thresholds into the unconditional model's polyserial and polychoric
// correlations and thresholds, and GCMCOVW gives that conversion's
// Jacobian for the covariance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "categorical/categorical.h"
#include "categorical/pairwise.h"
#include "numerics/distributions.h"

namespace zav {

namespace {

// Carries the pairwise likelihood from single cases to group totals. For one case GCMSHIFT refills
// a shift vector that the PairwiseCells view points at, and the cell functions then read
// thresholds moved by it, so the shift must be renewed before that case's pairs are evaluated.
// Scores, gradient, information and Jacobian share one parameter order: weights variable by
// variable, pair correlations, then thresholds. The final conversion rests on Unconditional, built
// from the unconverted weights. GCMCOVW must therefore run before GCMTRAN, which overwrites TH, R
// and W in place.
std::size_t packed(int i, int j) {  // 1-based, either order
  const int r = std::max(i, j), s = std::min(i, j);
  return static_cast<std::size_t>(r) * static_cast<std::size_t>(r - 1) / 2 + static_cast<std::size_t>(s - 1);
}

double weight(const PairwiseArguments& a, int r, int k) {
  return a.W[static_cast<std::size_t>(k - 1) * a.NCONT + static_cast<std::size_t>(r - 1)];
}

// Rows count from 0 but columns from 1. The continuous variables follow the categorical ones, so
// continuous variable q is column NCATV + q.
double value(const PairwiseArguments& a, int row, int column) {
  return a.X[static_cast<std::size_t>(row) + static_cast<std::size_t>(column - 1) * a.LDX];
}

// The case's pair scores, each handed to `use`.
template <class Use>
void each_pair_score(Run& run, const PairwiseArguments& a, int NPAR, Use use) {
  std::vector<double> shift(static_cast<std::size_t>(a.NCATV)), s(static_cast<std::size_t>(NPAR), 0.0);
  // c keeps the address of shift, so refilling the vector for a new case reaches the cell
  // functions without rebuilding c.
  const PairwiseCells c = pairwise_cells(a, shift.data());
  for (int r = 0; r < a.NCASE; ++r) {
    GCMSHIFT(a, r, shift.data());
    for (int j = 2; j <= a.NCATV; ++j)
      for (int i = 1; i < j; ++i) {
        // GCMSCORE adds into s, so the last pair's score must be cleared first; `use` sees one
        // pair's score, not the case's sum.
        std::fill(s.begin(), s.end(), 0.0);
        if (GCMSCORE(run, a, c, r, i, j, s.data())) use(s);
      }
  }
}

// sigma^2_k = 1 + W_k' Sigma W_k and a_k = Sigma W_k.
struct Unconditional {
  std::vector<double> var, A;  // var(k), A(r, k) at (k-1) NCONT + r - 1
  explicit Unconditional(const PairwiseArguments& a) {
    // The 1 is the residual variance. With one continuous variable of variance 1 and weight 0.75,
    // A is 0.75 and var is 1 + 0.75 * 0.75 = 1.5625, a standard deviation of 1.25.
    var.assign(static_cast<std::size_t>(a.NCATV), 1.0);
    A.assign(static_cast<std::size_t>(a.NCATV) * a.NCONT, 0.0);
    for (int k = 1; k <= a.NCATV; ++k)
      for (int u = 1; u <= a.NCONT; ++u) {
        double s = 0.0;
        for (int w = 1; w <= a.NCONT; ++w) s += a.COV[packed(u, w)] * weight(a, w, k);
        at(a, u, k) = s;
        var[static_cast<std::size_t>(k - 1)] += weight(a, u, k) * s;
      }
  }
  double& at(const PairwiseArguments& a, int u, int k) {
    return A[static_cast<std::size_t>(k - 1) * a.NCONT + static_cast<std::size_t>(u - 1)];
  }
  // W_i' Sigma W_j.
  double cross(const PairwiseArguments& a, int i, int j) {
    // Reads W afresh, so W must still hold the weights that A was built from.
    double s = 0.0;
    for (int u = 1; u <= a.NCONT; ++u) s += weight(a, u, i) * at(a, u, j);
    return s;
  }
};

}  // namespace

PairwiseCells pairwise_cells(const PairwiseArguments& a, const double* shift) {
  PairwiseCells c;
  c.NCATV = a.NCATV;
  c.M = a.MAXCAT;
  c.NCAT = a.NCAT;
  c.TH = a.TH;
  c.R = a.R;
  c.v = shift;
  return c;
}

// Direction 0 takes the start weights from the rows of COV below the continuous block; other
// values write W back there. The continuous block itself, which Unconditional reads, is left
// alone.
void MVPOLYS(const PairwiseArguments& a, int direction) {
  for (int k = 1; k <= a.NCATV; ++k)
    for (int r = 1; r <= a.NCONT; ++r) {
      double& w = a.W[static_cast<std::size_t>(k - 1) * a.NCONT + static_cast<std::size_t>(r - 1)];
      double& c = a.COV[packed(a.NCONT + k, r)];
      if (direction == 0)
        w = c;
      else
        c = w;
    }
}

void GCMSHIFT(const PairwiseArguments& a, int r, double* shift) {
  for (int k = 1; k <= a.NCATV; ++k) {
    double v = 0.0;
    for (int q = 1; q <= a.NCONT; ++q) v += weight(a, q, k) * value(a, r, a.NCATV + q);
    shift[k - 1] = v;
  }
}

// Adds the derivatives of ln P for one pair of case r into s, using the shift already stored in
// cells. On false, s is untouched: a category below 1 counts as missing, and a cell without
// positive probability has no usable logarithm.
bool GCMSCORE(Run& run, const PairwiseArguments& a, const PairwiseCells& cells, int r, int i, int j,
              double* s) {
  const int ai = static_cast<int>(value(a, r, i)), bj = static_cast<int>(value(a, r, j));
  if (ai < 1 || bj < 1) return false;
  const double rho = cells.Q(i, j);
  const double P = GCMIR(i, j, ai, bj, rho, cells);
  if (!(P > 0.0)) return false;
  const int nw = a.NCONT * a.NCATV;
  const int off = a.NCATV * (a.NCATV - 1) / 2 + nw;
  s[nw + (j - 1) * (j - 2) / 2 + i - 1] += GCMDR(i, j, ai, bj, rho, cells) / P;
  // The thresholds on either side of the case's category of u, and the
  // weights of u through them.
  auto side = [&](int u, int w, int au, int bw) {
    const int lo = INDGCM(run, off, a.NCAT, u, au - 1), hi = INDGCM(run, off, a.NCAT, u, au);
    double K = 0.0;
    if (lo > 0) {
      // Raising the lower threshold shrinks the cell, hence the minus sign; the upper threshold
      // below enlarges it.
      const double e = -GCMF1(u, w, au - 1, bw, rho, cells) * PHI(cells.T(u, au) + cells.shift(u), 0.0) / P;
      s[lo - 1] += e;
      K += e;
    }
    if (hi > 0) {
      const double e = GCMF1(u, w, au, bw, rho, cells) * PHI(cells.T(u, au + 1) + cells.shift(u), 0.0) / P;
      s[hi - 1] += e;
      K += e;
    }
    // A weight moves both thresholds of u by the same amount, the case's continuous value per
    // unit, so its derivative is the sum K of the two threshold terms times that value.
    for (int q = 1; q <= a.NCONT; ++q) s[(u - 1) * a.NCONT + q - 1] += K * value(a, r, a.NCATV + q);
  };
  side(i, j, ai, bj);
  // The roles are swapped so that j's thresholds are conditioned on i's category.
  side(j, i, bj, ai);
  return true;
}

double GCMLIKE(const PairwiseArguments& a) {
  std::vector<double> shift(static_cast<std::size_t>(a.NCATV));
  const PairwiseCells c = pairwise_cells(a, shift.data());
  double F = 0.0;
  for (int r = 0; r < a.NCASE; ++r) {
    GCMSHIFT(a, r, shift.data());
    for (int j = 2; j <= a.NCATV; ++j) {
      const int b = static_cast<int>(value(a, r, j));
      // A missing category drops just the pairs it belongs to; the case's other pairs still count.
      if (b < 1) continue;
      for (int i = 1; i < j; ++i) {
        const int ai = static_cast<int>(value(a, r, i));
        if (ai < 1) continue;
        const double P = GCMIR(i, j, ai, b, c.Q(i, j), c);
        if (P > 0.0) F -= std::log(P);
      }
    }
  }
  return F;
}

// Sums the scores of plus ln P, so the sign is opposite to the slope of GCMLIKE, which returns
// minus the log-likelihood.
void GCMGRAD(Run& run, const PairwiseArguments& a, double* g) {
  const int NPAR = pairwise_parameters(a);
  std::fill(g, g + NPAR, 0.0);
  each_pair_score(run, a, NPAR, [&](const std::vector<double>& s) {
    for (int p = 0; p < NPAR; ++p) g[p] += s[static_cast<std::size_t>(p)];
  });
}

void GCMHESS(Run& run, const PairwiseArguments& a, double* H) {
  const int NPAR = pairwise_parameters(a);
  std::fill(H, H + static_cast<std::size_t>(NPAR) * (NPAR + 1) / 2, 0.0);
  std::vector<int> nz;
  each_pair_score(run, a, NPAR, [&](const std::vector<double>& s) {
    nz.clear();
    // A pair's score touches at most its correlation, four thresholds and the two variables'
    // weights, 11 entries with three continuous variables, so products are formed over the nonzero
    // entries alone.
    for (int p = 0; p < NPAR; ++p)
      if (s[static_cast<std::size_t>(p)] != 0.0) nz.push_back(p);
    for (int p : nz)
      for (int q : nz)
        if (q <= p)
          H[packed(p + 1, q + 1)] += s[static_cast<std::size_t>(p)] * s[static_cast<std::size_t>(q)];
  });
}

// Row p of G holds the derivatives of converted estimate p, by the quotient rule with d var(k)/d
// W(w, k) = 2 A(w, k). TH, R and W must still be unconverted.
void GCMCOVW(const PairwiseArguments& a, double* G) {
  const int NPAR = pairwise_parameters(a);
  const std::size_t n = static_cast<std::size_t>(NPAR);
  std::fill(G, G + n * n, 0.0);
  auto g = [&](int row, int column) -> double& {
    return G[static_cast<std::size_t>(row - 1) * n + static_cast<std::size_t>(column - 1)];
  };
  Unconditional u(a);
  const int nw = a.NCONT * a.NCATV, off = a.NCATV * (a.NCATV - 1) / 2 + nw;
  int before = off;  // the thresholds of the variables before k
  // `before` advances ahead of k, so it grows by the threshold count of the variable just
  // finished.
  for (int k = 1; k <= a.NCATV; before += a.NCAT[k - 1] - 1, ++k) {
    const int base = (k - 1) * a.NCONT;
    const double v = u.var[static_cast<std::size_t>(k - 1)], s3 = v * std::sqrt(v);
    // The block is symmetric, so both halves are filled at once. With weight 0.75 and variance 1
    // the entry is (0.5625 - 1.5625) / 1.953125 = -0.512.
    for (int x = 1; x <= a.NCONT; ++x)
      for (int w = 1; w <= x; ++w)
        g(base + x, base + w) = g(base + w, base + x) =
            (u.at(a, x, k) * u.at(a, w, k) - v * a.COV[packed(x, w)]) / s3;
    for (int t = 1; t < a.NCAT[k - 1]; ++t) {
      const int p = before + t;
      const double T = a.TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(t) * a.NCATV];
      for (int w = 1; w <= a.NCONT; ++w) g(p, base + w) = -T * u.at(a, w, k) / s3;
      g(p, p) = 1.0 / std::sqrt(v);
    }
  }
  for (int j = 2; j <= a.NCATV; ++j)
    for (int i = 1; i < j; ++i) {
      const int p = nw + (j - 1) * (j - 2) / 2 + i;
      const double vi = u.var[static_cast<std::size_t>(i - 1)], vj = u.var[static_cast<std::size_t>(j - 1)];
      const double root = std::sqrt(vi * vj), c = u.cross(a, i, j) + a.R[packed(j, i)];
      for (int w = 1; w <= a.NCONT; ++w) {
        // c is the unscaled covariance of the two latent responses; a weight of i changes both c
        // and i's variance, which gives the two terms.
        g(p, (i - 1) * a.NCONT + w) = (vi * u.at(a, w, j) - c * u.at(a, w, i)) / (vi * root);
        g(p, (j - 1) * a.NCONT + w) = (vj * u.at(a, w, i) - c * u.at(a, w, j)) / (vj * root);
      }
      g(p, p) = 1.0 / root;
    }
}

void GCMTRAN(const PairwiseArguments& a) {
  Unconditional u(a);
  for (int k = 1; k <= a.NCATV; ++k) {
    const double v = u.var[static_cast<std::size_t>(k - 1)], s = std::sqrt(v);
    // Just the inner thresholds are rescaled; the outer bounds in columns 1 and NCAT + 1 stay.
    // With variance 1.5625 a threshold of 0.5 becomes 0.5 / 1.25 = 0.4.
    for (int c = 2; c <= a.NCAT[k - 1]; ++c)
      a.TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(c - 1) * a.NCATV] /= s;
    for (int i = 1; i < k; ++i)
      a.R[packed(k, i)] =
          (a.R[packed(k, i)] + u.cross(a, i, k)) / std::sqrt(u.var[static_cast<std::size_t>(i - 1)] * v);
  }
  // W is replaced in a second loop because cross still needs the old weights above. The sign turns
  // because weights are added to the thresholds: a positive weight raises them and so lowers the
  // response. A weight of 0.75 gives -0.75 / 1.25 = -0.6.
  for (int k = 1; k <= a.NCATV; ++k) {
    const double s = std::sqrt(u.var[static_cast<std::size_t>(k - 1)]);
    for (int r = 1; r <= a.NCONT; ++r)
      a.W[static_cast<std::size_t>(k - 1) * a.NCONT + static_cast<std::size_t>(r - 1)] = -u.at(a, r, k) / s;
  }
}

}  // namespace zav
