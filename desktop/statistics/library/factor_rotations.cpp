// Kaiser normalisation, Kaiser's pairwise varimax and Jennrich and Sampson's
// single-factor direct oblimin, as the data sheet's factor analysis reports
// them.
#include <cmath>
#include <vector>

#include "statistics/library/factor_numerics.h"

namespace {

// Rotates factor loadings in place, either orthogonally by plane rotations of column pairs or
// obliquely by moving one factor at a time along another. Both drivers sweep over the pairs until
// a quiet state or an iteration cap, and both keep a companion matrix in step with the loadings:
// the transformation T for varimax, the factor correlations Phi for oblimin. Matrices are
// addressed column-major through this accessor, with the row count as stride. Row lengths saved by
// KaiserNormalize must stay untouched in the work array until KaiserDenormalize restores them.
inline double& at(double* M, int rows, int i, int j) { return M[static_cast<std::size_t>(j) * rows + i]; }

// Kaiser's thresholds, held in single precision: the smallest tangent worth
// a rotation and the square root of 1/2.
const double kVarimaxEpsilon = 0.006993;
const double kRootHalf = 0.7071067690849304;

// none leaves the pair unrotated; small still applies its rotation but counts towards convergence;
// rotate breaks the run of quiet pairs.
enum class PairOutcome { none, small, rotate };

// The varimax angle of columns x and y (n rows): its cosine c and sine s.
PairOutcome varimax_angle(const double* x, const double* y, int n, double* c, double* s) {
  double A = 0.0, B = 0.0, C = 0.0, D = 0.0;
  for (int i = 0; i < n; ++i) {
    // u is x^2 - y^2 in factored form and v is 2xy; the four sums over them suffice for the angle.
    const double u = (x[i] - y[i]) * (x[i] + y[i]);
    const double v = 2.0 * x[i] * y[i];
    A += u;
    B += v;
    C += (u - v) * (u + v);
    D += 2.0 * u * v;
  }
  // num/den is the tangent of four times the rotation angle. Only absolute values are used at
  // first, giving an acute angle; the signs of den and num are put back at the end.
  const double num = D - 2.0 * A * B / n;
  const double den = C - (A * A - B * B) / n;
  double cos4 = 0.0, sin4 = 0.0;
  if (std::fabs(num) < std::fabs(den)) {
    const double r = std::fabs(num) / std::fabs(den);
    // Here the angle is practically 45 degrees. For columns (0.7071, 0.7071) and (0.7071,
    // -0.7071), num = 0 and den = -2, and the rotation yields (1, 0) and (0, -1).
    if (r < kVarimaxEpsilon && den < 0.0) {
      *c = *s = kRootHalf;
      return PairOutcome::rotate;
    }
    cos4 = 1.0 / std::sqrt(1.0 + r * r);
    sin4 = r * cos4;
  } else if (std::fabs(num) > std::fabs(den)) {
    const double r = std::fabs(den) / std::fabs(num);
    if (r < kVarimaxEpsilon) {
      cos4 = 0.0;
      sin4 = 1.0;
    } else {
      sin4 = 1.0 / std::sqrt(1.0 + r * r);
      cos4 = r * sin4;
    }
  } else {
    // Both zero means that the criterion does not depend on the angle, so no direction is
    // preferred.
    if (num == 0.0) return PairOutcome::none;
    cos4 = sin4 = kRootHalf;
  }
  // Two half-angle steps lead from 4 phi to 2 phi and then to phi. The cosines are at least
  // sqrt(1/2), so the divisions are harmless.
  const double cos2 = std::sqrt((1.0 + cos4) * 0.5);
  const double sin2 = sin4 / (2.0 * cos2);
  const double cosp = std::sqrt((1.0 + cos2) * 0.5);
  const double sinp = sin2 / (2.0 * cosp);
  double sine = 0.0;
  if (den > 0.0) {
    *c = cosp;
    sine = sinp;
  } else {
    *c = (cosp + sinp) * kRootHalf;
    sine = (cosp - sinp) * kRootHalf;
  }
  *s = num > 0.0 ? sine : -sine;
  // For small angles the sine is about a quarter of the tangent of 4 phi, hence the threshold
  // divided by 4.
  return std::fabs(*s) < kVarimaxEpsilon / 4.0 ? PairOutcome::small : PairOutcome::rotate;
}

void rotate_columns(double* M, int rows, int j, int k, double c, double s) {
  for (int i = 0; i < rows; ++i) {
    // Both old entries are read first because each new entry needs both.
    const double x = at(M, rows, i, j), y = at(M, rows, i, k);
    at(M, rows, i, j) = c * x + s * y;
    at(M, rows, i, k) = c * y - s * x;
  }
}

void set_identity(double* M, int m) {
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) at(M, m, i, j) = i == j ? 1.0 : 0.0;
}

}  // namespace

void KaiserNormalize(int n, int m, double* L, double* h) {
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < m; ++j) sum += at(L, n, i, j) * at(L, n, i, j);
    h[i] = std::sqrt(sum);
    // A row of zeros keeps h = 0 and is not divided; multiplying by h later leaves it zero. A row
    // (0.3, 0.4) gets h = 0.5 and becomes (0.6, 0.8).
    if (h[i] > 0.0)
      for (int j = 0; j < m; ++j) at(L, n, i, j) /= h[i];
  }
}

void KaiserDenormalize(int n, int m, double* L, const double* h) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) at(L, n, i, j) *= h[i];
}

int RotateVarimax(double* L, double* T, double* work, int n, int m) {
  KaiserNormalize(n, m, L, work);
  set_identity(T, m);
  // The number of column pairs, and also the length of the unbroken run of small rotations that
  // ends the work.
  const int P = m * (m - 1) / 2;
  int result = -1, quiet = 0;
  for (int sweep = 1; sweep <= 200 && quiet < P; ++sweep) {
    for (int j = 0; j < m && quiet < P; ++j) {
      for (int k = j + 1; k < m && quiet < P; ++k) {
        double c = 1.0, s = 0.0;
        const PairOutcome outcome = varimax_angle(L + static_cast<std::size_t>(j) * n,
                                                  L + static_cast<std::size_t>(k) * n, n, &c, &s);
        if (outcome != PairOutcome::none) {
          rotate_columns(L, n, j, k, c, s);
          // T receives the same rotation as L, so the starting loadings times T equal the rotated
          // ones. Scaling rows does not disturb this relation.
          rotate_columns(T, m, j, k, c, s);
        }
        if (outcome == PairOutcome::small) {
          // The run may span two sweeps: with three factors, a small last pair in sweep 4 and two
          // small ones in sweep 5 give the result 5.
          if (++quiet == P) result = sweep;
        } else {
          quiet = 0;
        }
      }
    }
  }
  KaiserDenormalize(n, m, L, work);
  return result;
}

double ObliminCriterion(const double* L, const double* row_sums, double g, int n, int m) {
  double rows2 = 0.0, fourth = 0.0, total = 0.0, columns2 = 0.0;
  for (int i = 0; i < n; ++i) {
    rows2 += row_sums[i] * row_sums[i];
    total += row_sums[i];
  }
  for (int j = 0; j < m; ++j) {
    double column = 0.0;
    for (int i = 0; i < n; ++i) {
      const double a = L[static_cast<std::size_t>(j) * n + i] * L[static_cast<std::size_t>(j) * n + i];
      column += a;
      fourth += a * a;
    }
    columns2 += column * column;
  }
  // rows2 - fourth is the sum over rows of products of squared loadings on different factors, and
  // the g term subtracts the matching products of column sums. row_sums must therefore belong to
  // the current L.
  return rows2 - fourth + g * (columns2 - total * total);
}

namespace {

// One step moving factor j towards factor k; rs the row sums of squares,
// o a scratch of n.
void oblimin_step(double* L, double* Phi, double* rs, double* o, double g, int n, int m, int j, int k) {
  const double r = at(Phi, m, j, k);
  double Sa = 0.0, Sb = 0.0, Se = 0.0, So = 0.0;
  double ae = 0.0, ab = 0.0, aa = 0.0, ao = 0.0, eo = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = at(L, n, i, j), y = at(L, n, i, k);
    const double a = x * x, b = y * y, e = x * y;
    // What the other factors contribute to the row; it stays constant during this step.
    o[i] = rs[i] - a - b;
    // These sums are used only multiplied by g, so they may stay 0 when g is 0.
    if (g != 0.0) {
      Sa += a;
      Sb += b;
      Se += e;
      So += o[i];
    }
    ae += a * e;
    ab += a * b;
    aa += a * a;
    ao += a * o[i];
    eo += e * o[i];
  }
  const double P1 = ae - g * Sa * Se, P2 = ab - g * Sa * Sb, P3 = aa - g * Sa * Sa;
  const double P4 = ao - g * Sa * So, P5 = eo - g * Se * So;
  if (P3 == 0.0) return;
  // p, q and s are the coefficients of the criterion's derivative in the step length, divided by 4
  // P3 to make the cubic monic. Its root is the step sought.
  const double p = 1.5 * (r - P1 / P3);
  const double q = 0.5 * ((2.0 * P4 + P2 - 4.0 * r * P1) / P3 + 1.0);
  const double s = 0.5 * (((P2 + P4) * r - P1 - P5) / P3);
  const double size = std::fabs(p) + std::fabs(q) + std::fabs(s);
  if (size == 0.0) return;
  auto F = [&](double x) { return ((x + p) * x + q) * x + s; };
  const double t = (size + 1.0) * static_cast<double>(1.0e-5f);
  double x = static_cast<double>(0.001f);
  const double discriminant = p * p - 3.0 * q;
  if (discriminant > 0.0) {
    // Roots of the cubic's derivative. w adds magnitudes of equal sign to avoid cancellation, and
    // the other root follows from the product q/3.
    double w = std::fabs(p) + std::sqrt(discriminant);
    if (p > 0.0) w = -w;
    const double first = q / w, second = w / 3.0;
    const double lo = std::fmin(first, second), hi = std::fmax(first, second);
    // Starts on the side where an outer root lies. For x^3 - 3x + 1 the stationary points are -1
    // and 1 with values 3 and -1, so the start is -2 and the root found is near -1.879.
    x = std::fabs(F(lo)) <= std::fabs(F(hi)) ? hi + 1.0 : lo - 1.0;
  }
  // Newton's method from outside the stationary points; the cap only keeps
  // a non-finite start from running for ever.
  for (int guard = 0; guard < 1000; ++guard) {
    const double f = F(x);
    x -= f / ((2.0 * p + 3.0 * x) * x + q);
    // f belongs to the point before the update, so one more Newton step has been taken when the
    // test passes; a NaN also ends the loop.
    if (!(std::fabs(f) > t)) break;
  }
  const double delta = x;
  // The standard deviation of factor j plus delta times factor k, given their correlation r.
  const double norm = std::sqrt((2.0 * r + delta) * delta + 1.0);
  for (int i = 0; i < n; ++i) {
    // Column k must change first, since it needs column j unscaled. Together the two updates leave
    // the reproduced data unchanged.
    at(L, n, i, k) -= delta * at(L, n, i, j);
    at(L, n, i, j) *= norm;
    // Keeps the row sums current for the next pair.
    rs[i] = o[i] + at(L, n, i, k) * at(L, n, i, k) + at(L, n, i, j) * at(L, n, i, j);
  }
  for (int c = 0; c < m; ++c) {
    at(Phi, m, j, c) = (delta * at(Phi, m, k, c) + at(Phi, m, j, c)) / norm;
    at(Phi, m, c, j) = at(Phi, m, j, c);
  }
  // The pass with c == j does not produce a unit diagonal, so it is set here.
  at(Phi, m, j, j) = 1.0;
}

}  // namespace

int RotateDirectOblimin(double* L, double* Phi, double gamma, int n, int m, int normalise, double tolerance,
                        double* work1, double* work2) {
  const double g = gamma / n;
  if (normalise) KaiserNormalize(n, m, L, work2);
  set_identity(Phi, m);
  std::vector<double> others(static_cast<std::size_t>(n));
  double f_old = 1.0e30;
  int result = -1;
  for (int iter = 0; iter <= 200; ++iter) {
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < m; ++j) sum += at(L, n, i, j) * at(L, n, i, j);
      work1[i] = sum;
    }
    const double f = ObliminCriterion(L, work1, g, n, m);
    // Tested before each round; the start value 1e30 normally keeps iteration 0 from passing. The
    // tolerance is relative to f.
    if (std::fabs(f - f_old) <= std::fabs(f * tolerance)) {
      result = iter;
      break;
    }
    if (iter == 200) break;
    f_old = f;
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        if (j != k) oblimin_step(L, Phi, work1, others.data(), g, n, m, j, k);
  }
  if (normalise) KaiserDenormalize(n, m, L, work2);
  return result;
}

void normalize_factor_signs(double* L, int n, int m, double* T, double* Phi) {
  for (int j = 0; j < m; ++j) {
    int negative = 0;
    for (int i = 0; i < n; ++i)
      if (at(L, n, i, j) < 0.0) ++negative;
    // Integer division: with n = 5 three negatives flip the column, with n = 4 two do not.
    if (negative <= n / 2) continue;
    for (int i = 0; i < n; ++i) at(L, n, i, j) = -at(L, n, i, j);
    if (T)
      for (int i = 0; i < m; ++i) at(T, m, i, j) = -at(T, m, i, j);
    if (Phi) {
      for (int c = 0; c < m; ++c) {
        at(Phi, m, j, c) = -at(Phi, m, j, c);
        at(Phi, m, c, j) = -at(Phi, m, c, j);
      }
      at(Phi, m, j, j) = 1.0;
    }
  }
}
