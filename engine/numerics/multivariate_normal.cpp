// Bivariate and multivariate normal rectangle probabilities.
//
// BIVNOR: algorithm 462, T. G. Donnelly, "Bivariate normal distribution",
// Comm. ACM 16 (1973) 638, after D. B. Owen, Ann. Math. Statist. 27 (1956)
// 1075-1090: P(X > h, Y > k) from the marginal tails and Owen's T function,
// T(h, a) = (atan a - sum_j c_j a^(2j+1))/(2 pi),
// c_j = (-1)^j (1 - e^(-h^2/2) sum_{i<=j} (h^2/2)^i/i!)/(2j + 1),
// with T(h, a) for |a| > 1 reduced to T(ah, 1/a). Accuracy target 1e-8.
//
// MULNOR: algorithm AS 195, M. J. Schervish, "Multivariate normal
// probabilities with error bound", Applied Statistics 33 (1984) 81-94: every
// variable is truncated to [-Z, Z], Z = -GAUINV(0.15 TOL/N), with the lost
// mass D = P(Z' > Z) per truncated side added to the bound; N = 1 and 2 are
// direct; for N >= 3 variables N, N-1, ..., 3 are integrated in turn, each
// against its conditional density given the outer ones, with the bivariate
// probability of variables 1 and 2 given all others innermost. Each level's
// range is cut at the zeros of the Hermite polynomials He_2 .. He_5 (He_2 ..
// He_7 when Boole's rule may be used) scaled by the level's conditional
// standard deviation; on each piece the trapezoidal, Simpson and Boole rules
// are tried in that order against the piece's share of the level's allowance
// (proportional to its width), and a piece that fits none is halved.
//
// The rule error bounds need bounds M_n of the n-th derivative of the
// integrand h(x) = f(x) G(x), f the conditional density of the level's
// variable (mean m, standard deviation s) and G the probability of the inner
// variables' box given it. By Leibniz,
//   |h^(n)| <= sum_j C(n, j) |f^(j)| |G^(n-j)|,
//   f^(j)(x) = (-1)^j s^(-j-1) He_j(t) phi(t), t = (x - m)/s.
// G is a Gaussian-smoothed indicator, G(x) = int_box phi_S(y - c - b x) dy,
// so G^(i)(x) = (-1)^i int_box (b . grad)^i phi_S and
//   |G^(i)| <= int |(b . grad)^i phi_S| = sigma^i E|He_i(W)|, W ~ N(0, 1),
// where sigma^2 = b' S^-1 b. For the level of variable k, with Lambda the
// inverse correlation matrix and s_k^2 the variance of x_k given the outer
// variables, sigma^2 = Lambda_kk - 1/s_k^2 (the inverse of the conditional
// covariance of x_1..x_k is the leading k x k block of Lambda). Between two
// consecutive zeros of He_(j+1) the function He_j phi is monotone, so its
// largest modulus on a piece is at an end of the piece: the cut points make
// this hold for every j the chosen rules need. The derivative bounds are thus
// rigorous; the approximation error of the inner levels is carried outwards
// weighted by the outer rule's weights times the density. The bivariate
// probabilities themselves are taken as exact (accurate to about 1e-8).

#include <algorithm>
#include <cmath>

#include "numerics/distributions.h"
#include "numerics/numerics.h"

namespace zav {

using distributions::EPS;
using distributions::EXPLIM;
using distributions::TWOPI;

namespace {

// One pass of BIVNOR: adds sign x T(h, w) (with Owen's reduction for |w| > 1)
// to b; g is the upper tail at h.
void bivnor_pass(double h, double w, double g, double& b) {
  static constexpr double PI = 3.141592653589793;
  double sign = -1.0;
  double x = -h;
  if (w == 0.0) return;
  if (std::fabs(w) == 1.0) {
    b += sign * (w * g * (1.0 - g) / 2.0);
    return;
  }
  if (std::fabs(w) > 1.0) {
    sign = 1.0;
    x *= w;
    const double g2 = ALNORM(x, false);
    w = 1.0 / w;
    if (w < 0.0) b += 0.5;
    b = b - (g + g2) / 2.0 + g * g2;
  }
  const double a2 = w * w;
  const double hs = x * x / 2.0;
  // Near |w| = 1 the series below converges like the harmonic series (for
  // h = k at a correlation near 0 it takes some 10^7 terms): there T(x, w)
  // is its integral, (1/2 pi) int_0^w exp(-x^2 (1 + t^2)/2)/(1 + t^2) dt,
  // by 20-point Gauss-Legendre.
  if (a2 > 0.8) {
    static constexpr double node[10] = {
        0.0765265211334973, 0.2277858511416451, 0.3737060887154195, 0.5108670019508271, 0.6360536807265150,
        0.7463319064601508, 0.8391169718222188, 0.9122344282513259, 0.9639719272779138, 0.9931285991850949};
    static constexpr double weight[10] = {
        0.1527533871307258, 0.1491729864726037, 0.1420961093183820, 0.1316886384491766, 0.1181945319615184,
        0.1019301198172404, 0.0832767415767048, 0.0626720483341091, 0.0406014298003869, 0.0176140071391521};
    double sum = 0.0;
    for (int k = 0; k < 10; ++k)
      for (const double side : {-1.0, 1.0}) {
        const double t = 0.5 * w * (1.0 + side * node[k]), q = 1.0 + t * t;
        const double e = hs * q;
        sum += weight[k] * (e < EXPLIM ? std::exp(-e) : 0.0) / q;
      }
    b += sign * 0.5 * w * sum / TWOPI;
    return;
  }
  const double ex = hs < EXPLIM ? std::exp(-hs) : 0.0;
  double gn = hs * ex;
  double ap = 1.0;
  double sp = 1.0 - ex;
  double s2 = sp;
  double cn = 1.0;
  double sn = 2.0;
  sp -= gn;
  const double conex = PI * std::fabs(w) * 1e-8;
  while (std::fabs(ap) > EPS) {
    if (std::fabs(a2) <= EPS) break;
    if (std::fabs(gn) <= EPS || std::fabs(hs) <= EPS)
      gn = 0.0;
    else
      gn = gn * hs / sn;
    ap = -ap * a2;
    const double c = ap * sp / (cn + sn);
    s2 += c;
    if (std::fabs(c) <= conex) break;
    cn = sn;
    sn += 1.0;
    sp -= gn;
  }
  const double t = (std::atan(w) - w * s2) / TWOPI;
  b += sign * t;
}

}  // namespace

// BIVNOR(AH, AK, R): P(X > AH, Y > AK), correlation R.
double BIVNOR(double AH, double AK, double R) {
  double b = 0.0;
  const double gh = ALNORM(AH, true);
  const double gk = ALNORM(AK, true);
  const double rr = 1.0 - R * R;
  if (R == 0.0) {
    b = gh * gk;
  } else if (rr == 0.0) {
    if (R == 1.0)
      b = AK <= AH ? gh : gk;
    else
      b = AH + AK < 0.0 ? gh + gk - 1.0 : 0.0;
  } else if (rr > 0.0) {
    const double sqr = std::sqrt(rr);
    if (AH == 0.0 && AK == 0.0) {
      b = 0.25 + std::atan(R / sqr) / TWOPI;
    } else if (AH != 0.0) {
      b = gh / 2.0;
      if (AK != 0.0) {
        if ((AH < 0.0) != (AK < 0.0)) b -= 0.5;
        b += gk / 2.0;
      }
      bivnor_pass(AH, (AK / AH - R) / sqr, gh, b);
      if (AK != 0.0) bivnor_pass(AK, (AH / AK - R) / sqr, gk, b);
    } else {
      b = gk / 2.0;
      bivnor_pass(AK, (AH / AK - R) / sqr, gk, b);
    }
  }
  return std::clamp(b, 0.0, 1.0);
}

namespace {

// Bounds of E|He_i(W)|, W standard normal, i = 0..6.
constexpr double HERMITE_ABS_MEAN[7] = {1.0,        0.79788457, 0.96788290, 1.51001301,
                                        2.80060031, 5.91008583, 13.81559705};

// Zeros of He_2 .. He_5 (the positive half; 0 is added separately), and
// the further zeros of He_6 and He_7.
constexpr double CUTS13[6] = {0.74196378, 1.0, 1.3556262, 1.7320508, 2.3344142, 2.85697};
constexpr double CUTS25[12] = {0.61670659, 0.74196378, 1.0,        1.15440539, 1.3556262, 1.7320508,
                               1.8891759,  2.3344142,  2.36675941, 2.85697,    3.3242574, 3.75043972};

constexpr int MAX_PENDING = 35;

// He_j(t) phi(t) for j = 0..6.
void hermite_density(double t, double* out) {
  const double phi = SDNOR(t);
  double h0 = 1.0, h1 = t;
  out[0] = phi;
  out[1] = t * phi;
  for (int j = 2; j <= 6; ++j) {
    const double h2 = t * h1 - (j - 1) * h0;
    out[j] = h2 * phi;
    h0 = h1;
    h1 = h2;
  }
}

struct Mulnor {
  int n = 0;
  bool boole = false;
  bool orthant = false;
  double s = 1.0;  // +1: rectangle or lower orthant, -1: upper orthant
  double a[8] = {}, b[8] = {};
  // Per level k (3..n): conditional mean coefficients coef[k][j] on x_j,
  // j = k+1..n; conditional standard deviation sd[k]; derivative scale
  // sigma[k].
  double coef[8][8] = {};
  double sd[8] = {};
  double sigma[8] = {};
  // Variables 1 and 2 given 3..n: mean coefficients, deviations, correlation.
  double mu1[8] = {}, mu2[8] = {};
  double sd1 = 1.0, sd2 = 1.0, rho = 0.0;
  double allowance = 0.0;
  double x[8] = {};
  bool failed = false;

  // Probability of the box of variables 1 and 2 given x(3..n).
  double inner(const double* xv) const {
    double m1 = 0.0, m2 = 0.0;
    for (int j = 3; j <= n; ++j) {
      m1 += mu1[j] * xv[j];
      m2 += mu2[j] * xv[j];
    }
    const double a1 = (a[1] - m1) / sd1, a2 = (a[2] - m2) / sd2;
    const double b1 = (b[1] - m1) / sd1, b2 = (b[2] - m2) / sd2;
    if (orthant) {
      if (s > 0.0) return BIVNOR(-b1, -b2, rho);
      return BIVNOR(a1, a2, rho);
    }
    return BIVNOR(-a1, -a2, rho) - BIVNOR(-a1, -b2, rho) - BIVNOR(-b1, -a2, rho) + BIVNOR(-b1, -b2, rho);
  }

  // Integrand of level k at x(k) = xk: density times the inner probability;
  // err receives the inner error bound times the density.
  double integrand(int k, double xk, double m, double& err) {
    x[k] = xk;
    const double dens = SDNOR((xk - m) / sd[k]) / sd[k];
    if (dens == 0.0) {
      err = 0.0;
      return 0.0;
    }
    double value, e = 0.0;
    if (k == 3)
      value = inner(x);
    else
      value = level(k - 1, e);
    err = dens * e;
    return dens * value;
  }

  // Bound of the n-th derivative of level k's integrand on [u, v].
  double derivative_bound(int k, int order, double u, double v, double m) const {
    double hu[7], hv[7];
    hermite_density((u - m) / sd[k], hu);
    hermite_density((v - m) / sd[k], hv);
    double bound = 0.0, binom = 1.0;
    for (int j = 0; j <= order; ++j) {
      const double fj = std::max(std::fabs(hu[j]), std::fabs(hv[j])) / std::pow(sd[k], j + 1);
      const double gi = std::pow(sigma[k], order - j) * HERMITE_ABS_MEAN[order - j];
      bound += binom * fj * gi;
      binom = binom * (order - j) / (j + 1);
    }
    return bound;
  }

  // Integral of level k over [a(k), b(k)] given x(k+1..n); err receives its
  // error bound.
  double level(int k, double& err) {
    err = 0.0;
    if (failed) return 0.0;
    double m = 0.0;
    for (int j = k + 1; j <= n; ++j) m += coef[k][j] * x[j];
    const double lo = a[k], hi = b[k];
    // Cut points scaled to the level, inside (lo, hi), ascending.
    double cuts[27];
    int ncut = 0;
    cuts[ncut++] = lo;
    const double* half = boole ? CUTS25 : CUTS13;
    const int nhalf = boole ? 12 : 6;
    double pts[25];
    int np = 0;
    for (int i = nhalf - 1; i >= 0; --i) pts[np++] = m - half[i] * sd[k];
    pts[np++] = m;
    for (int i = 0; i < nhalf; ++i) pts[np++] = m + half[i] * sd[k];
    for (int i = 0; i < np; ++i)
      if (pts[i] > lo && pts[i] < hi) cuts[ncut++] = pts[i];
    cuts[ncut++] = hi;

    // Pending pieces, the next one on top.
    double pend_lo[MAX_PENDING], pend_hi[MAX_PENDING];
    int npend = 0;
    if (ncut - 1 > MAX_PENDING) {
      failed = true;
      return 0.0;
    }
    for (int i = ncut - 2; i >= 0; --i) {
      pend_lo[npend] = cuts[i];
      pend_hi[npend] = cuts[i + 1];
      ++npend;
    }
    const double range = hi - lo;
    double total = 0.0;
    while (npend > 0) {
      --npend;
      const double u = pend_lo[npend], v = pend_hi[npend];
      const double w = v - u;
      const double share = allowance * w / range;
      double rule_err;
      int rule = 0;
      double e;
      if ((rule_err = w * w * w / 12.0 * derivative_bound(k, 2, u, v, m)) <= share) {
        rule = 1;
      } else {
        const double h = w / 2.0;
        if ((rule_err = std::pow(h, 5) / 90.0 * derivative_bound(k, 4, u, v, m)) <= share) {
          rule = 2;
        } else if (boole) {
          const double q = w / 4.0;
          if ((rule_err = 8.0 * std::pow(q, 7) / 945.0 * derivative_bound(k, 6, u, v, m)) <= share) rule = 3;
        }
      }
      if (rule == 0) {
        if (npend + 2 > MAX_PENDING) {
          failed = true;
          return 0.0;
        }
        const double mid = u + w / 2.0;
        pend_lo[npend] = mid;
        pend_hi[npend] = v;
        ++npend;
        pend_lo[npend] = u;
        pend_hi[npend] = mid;
        ++npend;
        continue;
      }
      double sum = 0.0, esum = 0.0;
      if (rule == 1) {
        sum = integrand(k, u, m, e);
        esum = e;
        sum += integrand(k, v, m, e);
        esum += e;
        sum *= w / 2.0;
        esum *= w / 2.0;
      } else if (rule == 2) {
        static constexpr double WT[3] = {1.0, 4.0, 1.0};
        for (int i = 0; i < 3; ++i) {
          sum += WT[i] * integrand(k, u + i * w / 2.0, m, e);
          esum += WT[i] * e;
        }
        sum *= w / 6.0;
        esum *= w / 6.0;
      } else {
        static constexpr double WT[5] = {7.0, 32.0, 12.0, 32.0, 7.0};
        for (int i = 0; i < 5; ++i) {
          sum += WT[i] * integrand(k, u + i * w / 4.0, m, e);
          esum += WT[i] * e;
        }
        sum *= w / 90.0;
        esum *= w / 90.0;
      }
      if (failed) return 0.0;
      total += sum;
      err += rule_err + esum;
    }
    return total;
  }
};

// Element (i, j) of a packed lower triangle by rows.
inline int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

}  // namespace

// MULNOR: rectangle probability of a standardized normal vector of
// dimension N with error bound (AS 195, see the file's header).
//   UPPER, LOWER (N): limits, used as INF says (0: (LOWER, inf), 1: (-inf,
//     UPPER), 2: (LOWER, UPPER)); SIGMA (N(N-1)/2): r21, r31, r32, ...
//   TOL: requested accuracy; PROB, BOUND out.
//   IFAULT: 0 success; 2 TOL <= 1e-8; 3 N outside 1..7; 100 + I when
//     UPPER(I) < LOWER(I) for INF(I) = 2 (the largest such I); 1 when the
//     truncation point exceeds 12.5; 4 a correlation matrix that is not
//     positive definite or a (partial) correlation of variables 1 and 2
//     outside [-1, 1]; 5 when the integration needs more than 35 pending
//     pieces on a level. PROB and BOUND are unchanged for 2, 3 and 100 + I,
//     PROB is unchanged for 1 and 4 (0 when the partial correlation fails),
//     0 for 5; BOUND is TOL for 1, 4 and 5.
void MULNOR(const double* UPPER, const double* LOWER, const double* SIGMA, double TOL, int N, const int* INF,
            double& PROB, double& BOUND, int& IFAULT) {
  IFAULT = 0;
  if (!(TOL > 1e-8)) IFAULT = 2;
  if (N < 1 || N > 7) IFAULT = 3;
  if (IFAULT != 0) return;
  for (int i = 1; i <= N; ++i)
    if (INF[i - 1] == 2 && UPPER[i - 1] < LOWER[i - 1]) IFAULT = 100 + i;
  if (IFAULT != 0) return;

  BOUND = TOL;
  double z = -GAUINV(0.15 * TOL / N);
  if (std::fabs(z) > 12.5) {
    IFAULT = 1;
    return;
  }
  z += 1e-8;
  const double d = ALNORM(z, true);

  Mulnor m;
  m.n = N;
  // Full correlation matrix, packed lower triangle by rows.
  double corr[28];
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j < i; ++j) corr[packed(i, j)] = SIGMA[packed(i - 1, j)];
    corr[packed(i, i)] = 1.0;
  }

  double lam[28], cinv[5 * 15];
  if (N >= 3) {
    double det;
    int ierr;
    INVERT(corr, lam, cinv, N, det, ierr);
    if (ierr != 0) {
      IFAULT = ierr;
      return;
    }
    m.boole = det < 0.05 || TOL <= 6e-5;
    PROB = 0.0;
    const double c11 = lam[packed(1, 1)], c21 = lam[packed(2, 1)], c22 = lam[packed(2, 2)];
    const double dd = c11 * c22 - c21 * c21;
    m.rho = -c21 / std::sqrt(c11 * c22);
    if (!(std::fabs(m.rho) <= 1.0) || !(dd > 0.0)) {
      IFAULT = 4;
      return;
    }
    m.sd1 = std::sqrt(c22 / dd);
    m.sd2 = std::sqrt(c11 / dd);
    for (int j = 3; j <= N; ++j) {
      const double l1 = lam[packed(1, j)], l2 = lam[packed(2, j)];
      m.mu1[j] = -(c22 * l1 - c21 * l2) / dd;
      m.mu2[j] = -(-c21 * l1 + c11 * l2) / dd;
    }
    // Levels: x_k given x_(k+1..N), from the inverse of the trailing block
    // of order f = N - k (row f of the inverse's companion array).
    for (int k = 3; k <= N; ++k) {
      const int f = N - k;
      double var = 1.0;
      for (int p = 1; p <= f; ++p) {
        double cp = 0.0;
        for (int q = 1; q <= f; ++q) cp += cinv[(f - 1) + 5 * packed(p, q)] * corr[packed(k + q, k)];
        m.coef[k][k + p] = cp;
        var -= corr[packed(k + p, k)] * cp;
      }
      if (!(var > 0.0)) {
        IFAULT = 4;
        return;
      }
      m.sd[k] = std::sqrt(var);
      m.sigma[k] = std::sqrt(std::max(0.0, lam[packed(k, k)] - 1.0 / var));
    }
  }

  double errsum = 0.0;
  for (int k = 1; k <= N; ++k) {
    const int inf = INF[k - 1];
    double ak = std::max(LOWER[k - 1], -z);
    double bk = std::min(UPPER[k - 1], z);
    if (inf == 0) bk = z;
    if (inf == 1) ak = -z;
    if (UPPER[k - 1] > z || inf == 0) errsum += d;
    if (LOWER[k - 1] < -z || inf == 1) errsum += d;
    if (ak >= bk) {
      PROB = 0.0;
      IFAULT = 0;
      BOUND = TOL;
      return;
    }
    m.a[k] = ak;
    m.b[k] = bk;
  }

  if (N == 1) {
    PROB = ALNORM(m.b[1], false) - ALNORM(m.a[1], false);
    return;
  }

  if (INF[0] == 1 && INF[1] == 1) {
    m.orthant = true;
    errsum -= 2.0 * d;
  } else if (INF[0] == 0 && INF[1] == 0) {
    m.s = -1.0;
    m.orthant = true;
    m.b[1] = m.a[1];
    m.b[2] = m.a[2];
    errsum -= 2.0 * d;
  }

  if (N == 2) {
    const double r = SIGMA[0];
    if (!(std::fabs(r) <= 1.0)) {
      IFAULT = 4;
      return;
    }
    const double s = m.s;
    double p = BIVNOR(-s * m.b[1], -s * m.b[2], r);
    if (!m.orthant)
      p = BIVNOR(-m.a[1], -m.a[2], r) - BIVNOR(-m.a[1], -m.b[2], r) - BIVNOR(-m.b[1], -m.a[2], r) + p;
    PROB = p;
    return;
  }

  // N >= 3: nested integration; IFAULT stays 5 unless it completes.
  IFAULT = 5;
  PROB = 0.0;
  m.allowance = (TOL - errsum) / (N - 2);
  double err;
  const double p = m.level(N, err);
  if (m.failed || !(m.allowance > 0.0)) return;
  IFAULT = 0;
  PROB = p;
  BOUND = err + errsum;
}

}  // namespace zav
