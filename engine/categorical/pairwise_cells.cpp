// The pairwise-likelihood method's cell of a pair under the bivariate
// normal latent-response model (Joreskog and Moustaki, Multivariate Behav.
// Res. 36 (2001) 347-387; Katsikatsou et al., Comput. Stat. Data Anal. 56
// (2012) 4243-4258): the probability of cell (a, b) as a rectangle of the
// standard bivariate normal, by upper-orthant probabilities U, and its
// derivatives. With phi2 the density,
//   dPhi2(x, y; rho)/drho = phi2,  dphi2/drho = phi2 (rho - f/g)/g,
// g = 1 - rho^2, f = rho (x^2 + y^2) - x y (1 + rho^2), and the derivative
// of a cell along a threshold tau of i is phi(tau) times the conditional
// probability of j's category given the latent response at tau,
// Phi((T_j,b+1 - rho tau)/s) - Phi((T_j,b - rho tau)/s), s = sqrt(g).
#include <cmath>

#include "categorical/pairwise.h"
#include "numerics/distributions.h"

namespace zav {

namespace {

constexpr double kOpenLower = -1.0e10;

struct Bounds {
  double l, u;
  bool has_l, has_u;
};

Bounds bounds(int k, int a, const PairwiseCells& c) {
  Bounds b;
  b.has_l = a > 1;
  b.has_u = a < c.NCAT[k - 1];
  b.l = b.has_l ? c.T(k, a) + c.shift(k) : kOpenLower;
  b.u = b.has_u ? c.T(k, a + 1) + c.shift(k) : 0.0;
  return b;
}

}  // namespace

double GCMIR(int i, int j, int a, int b, double rho, const PairwiseCells& c) {
  const Bounds x = bounds(i, a, c), y = bounds(j, b, c);
  double p = BIVNOR(x.l, y.l, rho);
  if (x.has_u) p -= BIVNOR(x.u, y.l, rho);
  if (y.has_u) p -= BIVNOR(x.l, y.u, rho);
  if (x.has_u && y.has_u) p += BIVNOR(x.u, y.u, rho);
  return p;
}

double GCMZ2(double x, double y, double rho) {
  if (!(std::fabs(rho) < 1.0)) return 0.0;
  const double g = 1.0 - rho * rho;
  const double f = rho * (x * x + y * y) - x * y * (rho * rho + 1.0);
  return Z2(x, y, rho) * (rho - f / g) / g;
}

namespace {

template <class Kernel>
double corners(int i, int j, int a, int b, const PairwiseCells& c, Kernel&& k) {
  const Bounds x = bounds(i, a, c), y = bounds(j, b, c);
  double d = 0.0;
  if (x.has_l && y.has_l) d += k(x.l, y.l);
  if (x.has_l && y.has_u) d -= k(x.l, y.u);
  if (x.has_u && y.has_l) d -= k(x.u, y.l);
  if (x.has_u && y.has_u) d += k(x.u, y.u);
  return d;
}

}  // namespace

double GCMDR(int i, int j, int a, int b, double rho, const PairwiseCells& c) {
  return corners(i, j, a, b, c, [&](double x, double y) { return Z2(x, y, rho); });
}

double GCMDS(int i, int j, int a, int b, double rho, const PairwiseCells& c) {
  if (!(std::fabs(rho) < 1.0)) return 0.0;
  return corners(i, j, a, b, c, [&](double x, double y) { return GCMZ2(x, y, rho); });
}

double GCMF1(int i, int j, int t, int b, double rho, const PairwiseCells& c) {
  const double g = 1.0 - rho * rho;
  if (t <= 0 || t >= c.NCAT[i - 1] || !(g > 0.0)) return 0.0;
  const double s = std::sqrt(g);
  const double tau = c.T(i, t + 1) + c.shift(i);
  const double mu = c.shift(j) - rho * tau;
  const int nj = c.NCAT[j - 1];
  const double upper = b == nj ? 1.0 : ALNORM((c.T(j, b + 1) + mu) / s, false);
  const double lower = b == 1 ? 0.0 : ALNORM((c.T(j, b) + mu) / s, false);
  return upper - lower;
}

double GCMF2(int i, int j, int t, int b, double rho, const PairwiseCells& c) {
  const double g = 1.0 - rho * rho;
  if (t <= 0 || t >= c.NCAT[i - 1] || !(g > 0.0)) return 0.0;
  const double s = std::sqrt(g);
  const double tau = c.T(i, t + 1);
  const int nj = c.NCAT[j - 1];
  double f = 0.0;
  if (b < nj) f += SDNOR((c.T(j, b + 1) - rho * tau) / s);
  if (b > 1) f -= SDNOR((c.T(j, b) - rho * tau) / s);
  return f;
}

double GCMF3(int i, int j, int t, int b, double rho, const PairwiseCells& c) {
  const double g = 1.0 - rho * rho;
  if (t <= 0 || t >= c.NCAT[i - 1] || !(g > 0.0)) return 0.0;
  const double s = std::sqrt(g);
  const double tau = c.T(i, t + 1);
  const int nj = c.NCAT[j - 1];
  double f = 0.0;
  if (b < nj) f += (rho * c.T(j, b + 1) - tau) * SDNOR((c.T(j, b + 1) - rho * tau) / s);
  if (b > 1) f -= (rho * c.T(j, b) - tau) * SDNOR((c.T(j, b) - rho * tau) / s);
  return f / (s * s * s);
}

}  // namespace zav
