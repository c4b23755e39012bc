// Rotations that work on a transformation matrix T (B = A T): the
// normalised varimax start ORTOB (Kaiser 1958, by pairwise plane
// rotations of the column-normalised loadings), the factor simplicity
// index det(M)/prod diag(M), M = (B*B)'(B*B) (Bentler 1977), maximised
// orthogonally from random starts (ORTHSIM) and obliquely by projected
// gradient steps (OBLISIM), the primary product functionplane criterion
// sum_m log sum_i exp(-(p_im/0.15)^2) of the pattern P (Katz and Rohlf
// 1974) (PPFPL), and FTPCD, which turns T into the pattern A T and the
// factor correlations.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// Rotates factor loadings by changing a square matrix T, stored by columns like the loadings. The
// oblique searches OBLISIM and PPFPL share one loop: evaluate the criterion and its gradient at T,
// project the gradient, adapt the step h to the last gain, save T, then step. When T or the
// loadings can no longer be evaluated, they return the last saved T. ORTHSIM needs no step length,
// because it rebuilds T from a singular value decomposition in each pass, and it hands back
// rotated loadings instead of T. FTPCD rescales a T so that its factors have unit variance.
inline std::size_t at(int i, int j, int rows) { return static_cast<std::size_t>(j) * rows + i; }

// B = A T (NVAR x NF).
void times(const double* A, const double* T, double* B, int nvar, int nf) {
  // B must not overlap A or T, since both are still read after the first elements of B are
  // written.
  for (int j = 0; j < nf; ++j)
    for (int i = 0; i < nvar; ++i) {
      double s = 0.0;
      for (int r = 0; r < nf; ++r) s += A[at(i, r, nvar)] * T[at(r, j, nf)];
      B[at(i, j, nvar)] = s;
    }
}

// A column of zeros has no direction and is left as it is; has_zero_column finds it later.
void unit_columns(double* T, int nf) {
  for (int j = 0; j < nf; ++j) {
    double s = 0.0;
    for (int i = 0; i < nf; ++i) s += T[at(i, j, nf)] * T[at(i, j, nf)];
    const double r = std::sqrt(s);
    if (r > 0.0)
      for (int i = 0; i < nf; ++i) T[at(i, j, nf)] /= r;
  }
}

// The step of OBLISIM and PPFPL along the projected gradient G: every
// non-pivot element of column J moves by scale G(K,J), the pivot keeps the
// column at unit length. A column whose other squares would reach 1 halves
// h and retries, up to 10 times, and then keeps its values. False when the
// gradient size is 0 (T unchanged).
void projected_step(double* T, const double* G, const std::vector<int>& pivot, int nf, double g,
                    double factor, double& h) {
  // A zero gradient would make the step below a division by zero.
  if (g == 0.0) return;
  std::vector<double> col(static_cast<std::size_t>(nf));
  for (int J = 0; J < nf; ++J) {
    const int p = pivot[J];
    for (int attempt = 0; attempt <= 10; ++attempt) {
      // g carries the same multiplier as factor, so the moves of the non-pivot elements, taken
      // over all columns, have root sum of squares h as long as h is not halved.
      const double step = factor * h / g;
      double s = 0.0;
      for (int K = 0; K < nf; ++K) {
        col[K] = T[at(K, J, nf)];
        if (K == p) continue;
        col[K] += step * G[at(K, J, nf)];
        s += col[K] * col[K];
      }
      if (s < 1.0) {
        // The pivot is solved from the unit length and keeps its old sign: if the other squares
        // sum to 0.36, it becomes 0.8 or -0.8.
        col[p] = std::copysign(std::sqrt(1.0 - s), T[at(p, J, nf)]);
        for (int K = 0; K < nf; ++K) T[at(K, J, nf)] = col[K];
        break;
      }
      if (attempt == 10) break;
      // h belongs to the caller, so a halving also shortens the step of the columns after this one
      // and of the next iteration. Columns already moved are not redone.
      h /= 2.0;
    }
  }
}

// Projects G on the unit-length constraints of T's columns; the pivot row
// of every column in `pivot`; returns the sum of squares of the projected
// elements.
double project(const double* T, double* G, std::vector<int>& pivot, int nf) {
  double s2 = 0.0;
  for (int J = 0; J < nf; ++J) {
    int p = 0;
    // The largest element is the pivot. In a unit column it is at least 1/sqrt(nf) in size, which
    // keeps the division below away from zero.
    for (int K = 1; K < nf; ++K)
      if (std::fabs(T[at(K, J, nf)]) > std::fabs(T[at(p, J, nf)])) p = K;
    pivot[J] = p;
    // The pivot depends on the other elements through the unit length, so its gradient is passed
    // on to them by the chain rule. For a column (0.8, 0.6) with gradient (1, 2), the factor is
    // -1.25 and the second element becomes 2 - 0.75 = 1.25. The pivot's own entry of G stays
    // unprojected, and projected_step skips it.
    const double factor = -G[at(p, J, nf)] / T[at(p, J, nf)];
    for (int K = 0; K < nf; ++K) {
      if (K == p) continue;
      G[at(K, J, nf)] += factor * T[at(K, J, nf)];
      s2 += G[at(K, J, nf)] * G[at(K, J, nf)];
    }
  }
  return s2;
}

bool has_zero_column(const double* T, int nf) {
  for (int j = 0; j < nf; ++j) {
    double s = 0.0;
    for (int i = 0; i < nf; ++i) s += T[at(i, j, nf)] * T[at(i, j, nf)];
    if (s == 0.0) return true;
  }
  return false;
}

void table_heading(Run& run, const char* title) {
  report_blank(run);
  report(run, title);
  report_blank(run);
  report(run, " ITERATION   STEP   SIMPLICITY");
  report(run, std::string(13, ' ') + "SIZE    CRITERION");
}

}  // namespace

// Gathers the sums from which ORTOB finds the varimax angle of two columns. With u = x^2 - y^2 and
// v = 2xy they are the sums of u, v, u^2 - v^2 and 2uv.
void MXSP(const double* x, const double* y, double& SA, double& SB, double& SC, double& SD, int n) {
  SA = SB = SC = SD = 0.0;
  for (int i = 0; i < n; ++i) {
    const double u = (x[i] + y[i]) * (x[i] - y[i]), v = 2.0 * x[i] * y[i];
    SA += u;
    SB += v;
    SC += (u + v) * (u - v);
    SD += 2.0 * u * v;
  }
}

// Both old values are copied first because each new value needs both. ORTOB applies the same
// rotation to B and T, which keeps T in step with the loadings.
void MXAR(double* x, double* y, double cs, double sn, int n) {
  for (int i = 0; i < n; ++i) {
    const double a = x[i], b = y[i];
    x[i] = a * cs + b * sn;
    y[i] = b * cs - a * sn;
  }
}

// B is overwritten. The column scaling is recorded in T but the row scaling is not, so the final B
// equals the input times T only up to a factor for each row.
void ORTOB(int nvar, int nf, double* B, double* T, double r, double c) {
  for (int i = 0; i < nf; ++i)
    for (int j = 0; j < nf; ++j) T[at(i, j, nf)] = i == j ? 1.0 : 0.0;
  if (c < 0.9999)
    for (int j = 0; j < nf; ++j) {
      double S = 0.0;
      for (int i = 0; i < nvar; ++i) S += B[at(i, j, nvar)] * B[at(i, j, nvar)];
      if (S > 0.0) {
        // A column with sum of squares S ends with S^c: for c = 0 and S = 4 the multiplier is 0.5
        // and the new sum is 1. The row scaling below works the same way with r.
        S = std::pow(S, c / 2.0 - 0.5);
        for (int i = 0; i < nvar; ++i) B[at(i, j, nvar)] *= S;
      }
      T[at(j, j, nf)] = S;
    }
  if (r < 0.9999)
    for (int i = 0; i < nvar; ++i) {
      double S = 0.0;
      for (int j = 0; j < nf; ++j) S += B[at(i, j, nvar)] * B[at(i, j, nvar)];
      if (S <= 0.0) continue;
      S = std::pow(S, r / 2.0 - 0.5);
      for (int j = 0; j < nf; ++j) B[at(i, j, nvar)] *= S;
    }
  for (int sweep = 0; sweep < 200; ++sweep) {
    bool converged = true;
    for (int j = 0; j + 1 < nf; ++j)
      for (int k = j + 1; k < nf; ++k) {
        double SA, SB, SC, SD;
        MXSP(B + at(0, j, nvar), B + at(0, k, nvar), SA, SB, SC, SD, nvar);
        const double num = SD - 2.0 * SA * SB / nvar, den = SC - (SA * SA - SB * SB) / nvar;
        // atan2 copes with a zero denominator and picks the quadrant, so the angle stays within 45
        // degrees either way and leads to a maximum of the criterion for this pair.
        const double angle = std::atan2(num, den) / 4.0;
        if (std::fabs(angle) > 1.0e-4) converged = false;
        MXAR(B + at(0, j, nvar), B + at(0, k, nvar), std::cos(angle), std::sin(angle), nvar);
        MXAR(T + at(0, j, nf), T + at(0, k, nf), std::cos(angle), std::sin(angle), nf);
      }
    // The sweeps end once a whole sweep has needed no angle above 0.0001 radian, or after 200
    // sweeps.
    if (converged) break;
  }
}

// When the inversion fails the result is false: T already has unit columns, but P, phi and d are
// not written.
bool FTPCD(Run& run, int nvar, int nf, const double* A, double* P, double* T, double* phi, double* d) {
  unit_columns(T, nf);
  std::vector<double> U(T, T + static_cast<std::size_t>(nf) * nf);
  std::vector<int> ip(static_cast<std::size_t>(nf));
  int ierr = 0;
  INVSQM(run, U.data(), nf, 1.0e-15, ierr, ip.data(), -1);
  if (ierr != 0) return false;
  for (int j = 0; j < nf; ++j) {
    double s = 0.0;
    for (int k = 0; k < nf; ++k) s += U[at(j, k, nf)] * U[at(j, k, nf)];
    const double len = std::sqrt(s);
    d[j] = 1.0 / len;
    // Dividing a row of the inverse and multiplying the matching column of T by the same length
    // keeps U the inverse of T and gives phi a unit diagonal. For T with columns (1, 0) and (0.6,
    // 0.8), both lengths are 1.25, d is 0.8 twice and the factor correlation is -0.6.
    for (int k = 0; k < nf; ++k) U[at(j, k, nf)] /= len;
    for (int k = 0; k < nf; ++k) T[at(k, j, nf)] *= len;
  }
  for (int i = 0; i < nf; ++i)
    for (int j = 0; j < nf; ++j) {
      double s = 0.0;
      for (int k = 0; k < nf; ++k) s += U[at(i, k, nf)] * U[at(j, k, nf)];
      phi[at(i, j, nf)] = s;
    }
  times(A, T, P, nvar, nf);
  return true;
}

void OBLISIM(Run& run, int nvar, int nf, const double* A, double* T, bool print) {
  unit_columns(T, nf);
  double h = 0.01, prev_step = 0.01, prev_f = -1.0e20, prev_g = 1.0;
  if (print) table_heading(run, " OBLISIM ROTATION");
  const std::size_t np = static_cast<std::size_t>(nf) * (nf + 1) / 2;
  std::vector<double> B(static_cast<std::size_t>(nvar) * nf), P(np), D(nf),
      W(static_cast<std::size_t>(nf) * nf), G(static_cast<std::size_t>(nf) * nf), v(nf), w1(nf), w2(nf),
      good(T, T + static_cast<std::size_t>(nf) * nf);
  std::vector<int> ipv(nf), pivot(nf);
  for (int n = 1; n <= 200; ++n) {
    // OBLX1: B = A T, M = (B*B)'(B*B).
    times(A, T, B.data(), nvar, nf);
    std::fill(P.begin(), P.end(), 0.0);
    for (int i = 0; i < nvar; ++i) {
      for (int j = 0; j < nf; ++j) v[j] = B[at(i, j, nvar)] * B[at(i, j, nvar)];
      for (int j = 0; j < nf; ++j)
        for (int l = 0; l <= j; ++l) P[static_cast<std::size_t>(j) * (j + 1) / 2 + l] += v[j] * v[l];
    }
    double product = 1.0;
    for (int j = 0; j < nf; ++j) {
      // The diagonal is saved here because INVSYM overwrites P, and both the index and the
      // gradient still need it.
      D[j] = P[static_cast<std::size_t>(j) * (j + 1) / 2 + j];
      product *= D[j];
    }
    // A zero product means that a column of loadings vanished, which would divide by zero below,
    // so T goes back to the last one evaluated.
    if (product == 0.0 || has_zero_column(T, nf)) {
      std::copy(good.begin(), good.end(), T);
      break;
    }
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, nf, P.data(), {ipv.data(), w1.data(), w2.data()}, 1.0e-15f, n, "FACTRCOR", logdet, det, code);
    // The inverse of M less the reciprocals of its old diagonal is the weight matrix of the
    // gradient of log det M - sum log D.
    for (int j = 0; j < nf; ++j) P[static_cast<std::size_t>(j) * (j + 1) / 2 + j] -= 1.0 / D[j];
    SYM(P.data(), W.data(), nf, nf);
    // The index is 1 when the squared loadings of different factors do not overlap. For M with 2
    // on the diagonal and 1 beside it, it is 3/4.
    const double f = det / product;
    // OBLX2: the gradient of log det M - sum log D with respect to T.
    std::fill(G.begin(), G.end(), 0.0);
    for (int i = 0; i < nvar; ++i) {
      for (int l = 0; l < nf; ++l) v[l] = B[at(i, l, nvar)] * B[at(i, l, nvar)];
      for (int k = 0; k < nf; ++k) {
        double s = 0.0;
        for (int l = 0; l < nf; ++l) s += v[l] * W[at(l, k, nf)];
        s *= B[at(i, k, nvar)];
        for (int j = 0; j < nf; ++j) G[at(j, k, nf)] += s * A[at(i, j, nvar)];
      }
    }
    const double g = 4.0 * std::sqrt(project(T, G.data(), pivot, nf));
    // The step grows only if the last one gained more than 5 percent of step times gradient size;
    // four growths in a row double it. The huge negative start value of prev_f makes the first
    // pass grow. After a zero gradient the strict comparison shrinks h, so the loop runs out.
    if (f - prev_f > 0.05 * prev_step * prev_g)
      h *= 1.189207;
    else
      h /= 2.5;
    std::copy(T, T + good.size(), good.begin());
    projected_step(T, G.data(), pivot, nf, g, 4.0, h);
    if (print) report(run, edit_I(n, 6) + edit_F(h, 13, 6) + edit_F(f, 13, 6));
    prev_f = f;
    prev_g = g;
    prev_step = h;
    if (h <= 1.0e-4) break;
  }
}

void PPFPL(Run& run, int nvar, int nf, const double* A, double* T, bool print) {
  constexpr double c1 = -44.44444444444444, c2 = -2.0 * c1;
  unit_columns(T, nf);
  double h = 0.01, prev_step = 0.01, prev_f = -1.0e20, prev_g = 1.0;
  if (print) table_heading(run, " PRIMARY PRODUCT FUNCTIONPLANE ROTATION");
  const std::size_t ff = static_cast<std::size_t>(nf) * nf;
  std::vector<double> U(ff), G(ff), S1(nf), good(T, T + ff);
  std::vector<int> ip(nf), pivot(nf);
  for (int n = 1; n <= 200; ++n) {
    double f = 0.0;
    std::fill(G.begin(), G.end(), 0.0);
    std::copy(T, T + ff, U.begin());
    int ierr = 0;
    INVSQM(run, U.data(), nf, 1.0e-15, ierr, ip.data(), -1);
    if (ierr != 0 || has_zero_column(T, nf)) {
      std::copy(good.begin(), good.end(), T);
      break;
    }
    for (int m = 0; m < nf; ++m) {
      double r2 = 0.0;
      // r2 is the squared length of row m of the inverse of T. It turns the raw product y into the
      // squared pattern loading y^2 r2 without rescaling T in each iteration.
      for (int k = 0; k < nf; ++k) r2 += U[at(m, k, nf)] * U[at(m, k, nf)];
      const double cm = c1 * r2;
      double S0 = 0.0, sum = 0.0;
      for (int i = 0; i < nvar; ++i) {
        double y = 0.0;
        for (int k = 0; k < nf; ++k) y += A[at(i, k, nvar)] * T[at(k, m, nf)];
        const double z = cm * y * y;
        // Terms beyond exp(-25) count as zero, which is the case for pattern loadings of about
        // 0.75 or more in size. A loading of 0.15 gives exp(-1), about 0.37.
        const double e = z > -25.0 ? std::exp(z) : 0.0;
        S0 += e;
        sum += y * y * e;
        for (int k = 0; k < nf; ++k) G[at(k, m, nf)] += A[at(i, k, nvar)] * (y * e);  // PPFX1
      }
      S1[m] = c2 * sum / S0;
      f += std::log(S0);
      for (int k = 0; k < nf; ++k)
        G[at(k, m, nf)] = G[at(k, m, nf)] * (2.0 * cm / S0) + U[at(m, k, nf)] * S1[m] * r2;
      // Moving one column of T also changes the lengths of the other rows of the inverse, so each
      // pair of factors adds to both gradients. This must follow the scaling of column m above,
      // and S1[l] is already known because l < m.
      for (int l = 0; l < m; ++l) {
        double d = 0.0;
        for (int k = 0; k < nf; ++k) d += U[at(l, k, nf)] * U[at(m, k, nf)];
        const double sa = d * S1[m], sb = d * S1[l];
        for (int k = 0; k < nf; ++k) G[at(k, l, nf)] += U[at(m, k, nf)] * sa;  // PPFX2
        for (int k = 0; k < nf; ++k) G[at(k, m, nf)] += U[at(l, k, nf)] * sb;
      }
    }
    const double g = std::sqrt(project(T, G.data(), pivot, nf));
    if (f - prev_f >= 0.4 * prev_g * prev_step)
      h *= 1.189207;
    else
      h /= 2.5;
    std::copy(T, T + ff, good.begin());
    projected_step(T, G.data(), pivot, nf, g, 1.0, h);
    prev_f = f;
    prev_g = g;
    prev_step = h;
    if (print) report(run, edit_I(n, 6) + edit_F(h, 13, 6) + edit_F(f, 13, 6));
    if (h <= 1.0e-4) break;
  }
}

double ORTHSIM(Run& run, int nvar, int nf, double* A, bool print) {
  const std::size_t ff = static_cast<std::size_t>(nf) * nf, vf = static_cast<std::size_t>(nvar) * nf;
  std::vector<double> T(ff), B(vf), C(vf), G(vf), H(ff), U(ff), V(ff), s(nf + 1), e(nf + 1), work(nf),
      M(static_cast<std::size_t>(nf) * (nf + 1) / 2), w1(nf), w2(nf), best_loadings(A, A + vf), kept(vf);
  std::vector<int> ipv(nf);
  double best = -1.0e30, previous = 0.0, last_change = 1.0;
  int best_count = 0;
  for (int start = 0; start < 100; ++start) {
    QRANDM(run, nf, T.data());
    double f = 0.0;
    // 51 marks a start that used all 50 passes without meeting the stopping rule.
    int count = 51;
    for (int n = 1; n <= 50; ++n) {
      times(A, T.data(), B.data(), nvar, nf);
      // T is replaced at the end of the pass, so the loadings that belong to f have to be kept
      // now.
      kept = B;  // the loadings at which f is computed
      for (std::size_t q = 0; q < vf; ++q) C[q] = B[q] * B[q];
      std::fill(M.begin(), M.end(), 0.0);
      for (int j = 0; j < nf; ++j)
        for (int l = 0; l <= j; ++l) {
          double sum = 0.0;
          for (int i = 0; i < nvar; ++i) sum += C[at(i, j, nvar)] * C[at(i, l, nvar)];
          M[static_cast<std::size_t>(j) * (j + 1) / 2 + l] = sum;
        }
      double L = 0.0;
      for (int j = 0; j < nf; ++j) {
        const double d = M[static_cast<std::size_t>(j) * (j + 1) / 2 + j];
        if (d > 0.0) L += std::log(d);
      }
      double logdet = 0.0, det = 0.0;
      int code = 0;
      INVSYM(run, nf, M.data(), {ipv.data(), w1.data(), w2.data()}, 1.0e-15f, n, "ORTHSIM2", logdet, det,
             code);
      if (code == 1) {
        f = 1.0;
        previous = 2.0;
      } else {
        f = logdet - L;
      }
      // G = (C M^-1) * B, H = A'G, T = U V'.
      for (int j = 0; j < nf; ++j)
        for (int i = 0; i < nvar; ++i) {
          double sum = 0.0;
          for (int l = 0; l < nf; ++l) {
            // M holds only the lower triangle, so the larger index has to come first.
            const double m = l >= j ? M[static_cast<std::size_t>(l) * (l + 1) / 2 + j]
                                    : M[static_cast<std::size_t>(j) * (j + 1) / 2 + l];
            sum += C[at(i, l, nvar)] * m;
          }
          G[at(i, j, nvar)] = sum * B[at(i, j, nvar)];
        }
      for (int j = 0; j < nf; ++j)
        for (int k = 0; k < nf; ++k) {
          double sum = 0.0;
          for (int i = 0; i < nvar; ++i) sum += A[at(i, k, nvar)] * G[at(i, j, nvar)];
          H[at(k, j, nf)] = sum;
        }
      int info = 0;
      // Job 11 asks for both sets of singular vectors. Their product U V' is the orthogonal matrix
      // with the largest trace of T'H, so T stays orthogonal without a constraint step.
      DSVDC(H.data(), nf, nf, nf, s.data(), e.data(), U.data(), nf, V.data(), nf, work.data(), 11, info);
      for (int j = 0; j < nf; ++j)
        for (int i = 0; i < nf; ++i) {
          double sum = 0.0;
          for (int r = 0; r < nf; ++r) sum += U[at(i, r, nf)] * V[at(j, r, nf)];
          T[at(i, j, nf)] = sum;
        }
      const double change = std::fabs(f - previous);
      // Two successive small changes are needed, so one chance near-repeat of f does not end the
      // search.
      const bool stop = change < static_cast<double>(1.0e-4f) && last_change < static_cast<double>(1.0e-4f);
      previous = f;
      last_change = change;
      if (stop) {
        count = n;
        break;
      }
    }
    if (f > best) {
      best = f;
      best_count = count;
      best_loadings = kept;
    }
  }
  if (print) {
    report_blank(run);
    report_blank(run);
    report(run, " BEST ORTHOSIM ROTATION OF" + edit_I(100, 4) + " RANDOM STARTS:");
    report(run, " " + edit_I(best_count, 4) + " ITERATIONS, MAXIMIZED FUNCTION =" + edit_F(best, 12, 6));
  }
  // A is written only here because every start multiplies the original loadings.
  std::copy(best_loadings.begin(), best_loadings.end(), A);
  return best;
}

}  // namespace zav
