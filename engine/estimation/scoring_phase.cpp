// The scoring phase with step halving (SAVE3HH): one group fitted under the
// two fixed nonlinear constraints of CONH by a reduced scoring iteration.
// Each iteration linearises the constraints (HNGH2), eliminates the
// dependent parameters through the reduced row form (SWPGH), takes the
// independent parameters' Newton step on A = C'C + H (STEP1) and accepts
// the whole step by halving on the merit F + kmax sum |h|; at convergence
// it prints the covariance matrix of the constrained estimates. The phase
// prints its working quantities as labelled lines and no report.
//
// A = C'C + H takes the symmetric information H as it is, in the step and
// in the covariance matrix. The constraint function reads parameter 14, so
// a model with fewer free parameters is refused.
#include "estimation/scoring_phase.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"

namespace zav {

namespace {

long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// One labelled vector: eight F8.3 values a line, the label repeated.
void labelled(Run& run, int unit, const std::string& label, const double* v, int n) {
  if (n <= 0) {
    run.units.write_line(unit, " " + label);
    return;
  }
  for (int i = 0; i < n; i += 8) {
    std::string line = " " + label;
    for (int j = i; j < std::min(n, i + 8); ++j) line += edit_F(v[j], 8, 3);
    run.units.write_line(unit, line);
  }
}

void labelled(Run& run, const std::string& label, const std::vector<double>& v) {
  labelled(run, run.IOUNIT.report, label, v.data(), static_cast<int>(v.size()));
}

// PIVOT: sweeps the q x (q + 1) matrix E on the admissible pivots in the
// order of their largest remaining diagonal ratio.
void PIVOT(std::vector<double>& E, const std::vector<double>& diagonal, double tol, std::vector<int>& flags,
           int q) {
  const int cols = q + 1;
  auto e = [&](int i, int j) -> double& { return E[static_cast<std::size_t>(j - 1) * q + (i - 1)]; };
  std::vector<double> next(E.size());
  for (int pass = 0; pass < q; ++pass) {
    int best = 0;
    double threshold = tol;
    for (int f = 1; f <= q; ++f) {
      if (flags[f - 1] == 0 || diagonal[f - 1] == 0.0) continue;
      const double ratio = e(f, f) / diagonal[f - 1];
      if (ratio > threshold) {
        best = f;
        threshold = ratio;
      }
    }
    if (best == 0) return;
    flags[best - 1] = 0;
    const int o = best;
    const double a = e(o, o);
    for (int t = 1; t <= q; ++t)
      for (int m = 1; m <= cols; ++m) {
        double v;
        if (t == o && m == o)
          v = 1.0 / a;
        else if (m == o)
          v = -e(t, o) / a;
        else if (t == o)
          v = e(o, m) / a;
        else
          v = e(t, m) - e(t, o) * e(o, m) / a;
        next[static_cast<std::size_t>(m - 1) * q + (t - 1)] = v;
      }
    E = next;
  }
}

// The phase's working state.
struct Scoring {
  Run& run;
  EstimationArrays& a;
  GroupModel g;
  int n = 0, NV = 0, NV2 = 0, N = 0;
  std::vector<double> products, trace, fwork, wn, H, gst;
  std::vector<int> iwork;
  double lnsigma = 0.0;

  Scoring(Run& r, EstimationArrays& arrays) : run(r), a(arrays) {
    const BWVarsRecord& b = run.BWVARS;
    n = b.NFPHI + b.NFGAM + b.NFBET;
    NV = b.NV;
    NV2 = b.NV2;
    N = b.NCASES;
    products.assign(static_cast<std::size_t>(std::max<long long>(gradient_products_size(run), 1)), 0.0);
    trace.assign(n + 1, 0.0);
    fwork.assign(3 * static_cast<std::size_t>(NV) * NV + 3 * NV + 3, 0.0);
    wn.assign(b.N + 1, 0.0);
    iwork.assign(std::max({b.M, b.N, NV}) + 2, 0);
    H.assign(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
    gst.assign(n + 1, 0.0);
    g.ISP = a.ISP;
    g.ISG = a.ISG;
    g.ISB = a.ISB;
    g.CE = a.CE;
    g.FIXED = a.CE + run.RunTotals.JLPGB;
    g.NPRH = a.NPRH;
    g.IPP = a.IPP;
    g.NGC = a.NGC;
    g.LPGC = a.LPGC;
    g.CNU = a.CNU;
    g.BINV = a.BINV;
    g.WN = wn.data();
    g.IWORK = a.IntWork;
  }

  // Sigma - S at the current values.
  void residual(int iteration) {
    model_sigma(run, g, a.Sigma, iteration, false);
    for (int i = 0; i < NV2; ++i) a.Sigma[i] -= a.S[i];
  }
  double function(int m) {
    return FUNVL(run, m, a.Sigma, a.W, lnsigma, run.LogDetS[0], a.S, 0, fwork.data());
  }
};

// The reduced rows into C (r x n) and the reduced constants into h.
void reduce(const std::vector<double>& Y, int r, int n, int nin1, std::vector<double>& C,
            std::vector<double>& h) {
  for (int i = 0; i < nin1; ++i) {
    for (int j = 0; j < n; ++j)
      C[static_cast<std::size_t>(j) * r + i] = Y[static_cast<std::size_t>(j) * r + i];
    h[i] = Y[static_cast<std::size_t>(n) * r + i];
  }
}

// A = C'C over the reduced rows plus the symmetric H.
std::vector<double> bordered_information(const std::vector<double>& C, int r, int nin1,
                                         const std::vector<double>& H, int n) {
  std::vector<double> A(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = H[pk(i, j) - 1];
      for (int k = 0; k < nin1; ++k)
        s += C[static_cast<std::size_t>(i - 1) * r + k] * C[static_cast<std::size_t>(j - 1) * r + k];
      A[static_cast<std::size_t>(j - 1) * n + (i - 1)] = s;
    }
  return A;
}

// The covariance matrix of the constrained estimates,
// V = A^-1 - A^-1 C' (C A^-1 C')^-1 C A^-1, printed by rows; false when an
// inversion fails.
bool covariance_of_estimates(Run& run, const std::vector<double>& A, const std::vector<double>& C, int r,
                             int nin1, int n, int iteration) {
  std::vector<double> Ap(static_cast<std::size_t>(n) * (n + 1) / 2);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) Ap[pk(i, j) - 1] = A[static_cast<std::size_t>(j - 1) * n + (i - 1)];
  std::vector<int> iw(n + 1);
  std::vector<double> w(2 * static_cast<std::size_t>(n) + 2);
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, n, Ap.data(), {iw.data(), w.data(), w.data() + n}, run.TECH.TOL, iteration, "_BBINV__", logdet,
         det, code);
  if (code != 0) return false;
  auto ai = [&](int i, int j) { return Ap[pk(i, j) - 1]; };
  // B = C A^-1 (nin1 x n), then (B C')^-1.
  std::vector<double> B(static_cast<std::size_t>(std::max(nin1, 1)) * n, 0.0);
  for (int k = 0; k < nin1; ++k)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int l = 1; l <= n; ++l) s += C[static_cast<std::size_t>(l - 1) * r + k] * ai(l, j);
      B[static_cast<std::size_t>(j - 1) * nin1 + k] = s;
    }
  std::vector<double> Sc(static_cast<std::size_t>(std::max(nin1, 1)) * (nin1 + 1) / 2, 0.0);
  for (int k = 1; k <= nin1; ++k)
    for (int l = 1; l <= k; ++l) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j)
        s += B[static_cast<std::size_t>(j - 1) * nin1 + (k - 1)] *
             C[static_cast<std::size_t>(j - 1) * r + (l - 1)];
      Sc[pk(k, l) - 1] = s;
    }
  if (nin1 > 0) {
    std::vector<int> iw2(nin1 + 1);
    std::vector<double> w2(2 * static_cast<std::size_t>(nin1) + 2);
    INVSYM(run, nin1, Sc.data(), {iw2.data(), w2.data(), w2.data() + nin1}, run.TECH.TOL, iteration,
           "_SCHMAT_", logdet, det, code);
    if (code != 0) return false;
  }
  for (int i = 1; i <= n; ++i) {
    std::vector<double> row;
    for (int j = 1; j <= i; ++j) {
      double s = ai(i, j);
      for (int k = 1; k <= nin1; ++k)
        for (int l = 1; l <= nin1; ++l)
          s -= B[static_cast<std::size_t>(i - 1) * nin1 + (k - 1)] * Sc[pk(k, l) - 1] *
               B[static_cast<std::size_t>(j - 1) * nin1 + (l - 1)];
      row.push_back(s);
    }
    labelled(run, "STD", row);
  }
  return true;
}

// The six-line box of ML on a matrix with a negative determinant.
void negative_determinant_box(Run& run) {
  const std::string lead(24, ' ');
  const std::string stars = lead + std::string(85, '*');
  const std::string side = lead + "*" + std::string(83, ' ') + "*";
  report_blank(run);
  report_blank(run);
  report(run, stars);
  report(run, side);
  report(run, lead + "*  INPUT COVARIANCE MATRIX HAS A NEGATIVE DETERMINANT.  ML ESTIMATION IS ABORTED.   *");
  report(run, lead + "*" + std::string(17, ' ') + "  PLEASE RECOMPUTE COVARIANCE MATRIX FROM RAW DATA." +
                  std::string(17, ' ') + "*");
  report(run, side);
  report(run, stars);
}

enum class MethodEnd { Next, Failed };

// The iterations of method m from the current estimates.
MethodEnd scoring_method(Scoring& s, int m) {
  Run& run = s.run;
  const int n = s.n, r = 2;
  double* theta = s.a.CE;
  std::vector<double> h(r), C(static_cast<std::size_t>(r) * n), Y, d2;
  std::vector<int> IN1, IN2;
  for (int kiter = 1;; ++kiter) {
    if (kiter > 30) {
      report(run, " TOO MANY ITERATION");
      run.NERR = 1;
      return MethodEnd::Failed;
    }
    model_sigma(run, s.g, s.a.Sigma, kiter, false);
    report(run, " ITT=" + edit_I(m, 5));
    int code = 0;
    WSIGMA(run, 1, FitMoments{s.a.Sigma, s.a.W, s.a.S}, m, kiter, s.lnsigma, code,
           KernelWork{s.iwork.data(), s.fwork.data()});
    CONH(h.data(), theta);
    HNGH2(run, C, theta, n, kScoringJacobianUnit);
    CGSTAR(run, s.g, s.a.Sigma, s.a.W, s.gst.data(), s.trace.data(), s.products.data());
    std::vector<double> g(s.gst.begin(), s.gst.begin() + n);
    for (double& v : g) v *= 0.5;
    labelled(run, "GST", g);
    std::fill(s.H.begin(), s.H.end(), 0.0);
    CH(run, s.products.data(), s.H.data(), 0, 0.5f);
    const double F = s.function(m);
    report(run, " F" + edit_F(F, 8, 3));
    const int shortfall = SWPGH(C, h.data(), r, n, Y, IN1, IN2);
    const int nin1 = static_cast<int>(IN1.size());
    // A vanishing reduced row, or a constraint row left with its constant
    // alone, leaves no step the constraints define.
    if (shortfall != 0 || std::any_of(IN1.begin(), IN1.end(), [&](int c) { return c > n; })) {
      run.NERR = 1;
      return MethodEnd::Failed;
    }
    reduce(Y, r, n, nin1, C, h);
    for (int i = 0; i < nin1; ++i) {
      std::vector<double> row(static_cast<std::size_t>(n));
      for (int j = 0; j < n; ++j) row[j] = C[static_cast<std::size_t>(j) * r + i];
      labelled(run, "GH,", row);
    }
    labelled(run, "HH", std::vector<double>(h.begin(), h.begin() + nin1));
    const int q = static_cast<int>(IN2.size());
    report(run, " IN1 IN2" + edit_I(nin1, 5) + edit_I(q, 5));
    if (static_cast<int>(d2.size()) != q) d2.assign(q, 0.0);
    const std::vector<double> A = bordered_information(C, r, nin1, s.H, n);
    auto at = [&](int i, int j) { return A[static_cast<std::size_t>(j - 1) * n + (i - 1)]; };
    // Z (nin1 x q): the reduced coefficients of the independent parameters.
    auto Z = [&](int i, int j) { return C[static_cast<std::size_t>(IN2[j] - 1) * r + i]; };
    for (int i = 0; i < nin1; ++i) {
      std::vector<double> row(static_cast<std::size_t>(q));
      for (int j = 0; j < q; ++j) row[j] = Z(i, j);
      labelled(run, "A FINAL", row);
    }
    // D = A22 + Z'A11 Z + A21 Z + Z'A12, b = g2 + Z'g1 + A21 c + Z'A11 c.
    std::vector<double> D(static_cast<std::size_t>(q) * q, 0.0), b(q, 0.0);
    std::vector<double> A11Z(static_cast<std::size_t>(nin1) * q, 0.0), A11c(nin1, 0.0);
    for (int k = 0; k < nin1; ++k) {
      for (int j = 0; j < q; ++j) {
        double t = 0.0;
        for (int l = 0; l < nin1; ++l) t += at(IN1[k], IN1[l]) * Z(l, j);
        A11Z[static_cast<std::size_t>(j) * nin1 + k] = t;
      }
      double t = 0.0;
      for (int l = 0; l < nin1; ++l) t += at(IN1[k], IN1[l]) * h[l];
      A11c[k] = t;
    }
    for (int i = 0; i < q; ++i) {
      for (int j = 0; j < q; ++j) {
        double v = at(IN2[i], IN2[j]);
        for (int k = 0; k < nin1; ++k)
          v += Z(k, i) * A11Z[static_cast<std::size_t>(j) * nin1 + k] + at(IN2[i], IN1[k]) * Z(k, j) +
               Z(k, i) * at(IN1[k], IN2[j]);
        D[static_cast<std::size_t>(j) * q + i] = v;
      }
      double v = g[IN2[i] - 1];
      for (int k = 0; k < nin1; ++k)
        v += Z(k, i) * g[IN1[k] - 1] + at(IN2[i], IN1[k]) * h[k] + Z(k, i) * A11c[k];
      b[i] = v;
    }
    labelled(run, "GT", b);
    STEP1(d2, D, b, q);
    labelled(run, "DT ", d2);
    // The dependent step, the multipliers and the full step.
    std::vector<double> d1(nin1), K(nin1), L(n, 0.0);
    for (int k = 0; k < nin1; ++k) {
      double v = h[k];
      for (int j = 0; j < q; ++j) v += Z(k, j) * d2[j];
      d1[k] = v;
    }
    for (int k = 0; k < nin1; ++k) {
      double v = g[IN1[k] - 1];
      for (int l = 0; l < nin1; ++l) v += at(IN1[k], IN1[l]) * d1[l];
      for (int j = 0; j < q; ++j) v += at(IN1[k], IN2[j]) * d2[j];
      K[k] = v;
    }
    for (int k = 0; k < nin1; ++k) L[IN1[k] - 1] = d1[k];
    for (int j = 0; j < q; ++j) L[IN2[j] - 1] = d2[j];
    double kmax = 0.0, vv = 0.0;
    for (int k = 0; k < nin1; ++k) kmax = std::max(kmax, std::fabs(K[k]));
    for (int i = 0; i < n; ++i) {
      double v = g[i];
      for (int k = 0; k < nin1; ++k) v += K[k] * C[static_cast<std::size_t>(i) * r + k];
      vv += v * v;
    }
    const long long nN = static_cast<long long>(n) * s.N;
    const double vnec = std::sqrt(vv / static_cast<double>(nN));
    report(run, " VNEC=" + edit_F(vnec, 8, 3));
    if (vnec < 0.01) {
      labelled(run, "TETA", std::vector<double>(theta, theta + n));
      HNGH2(run, C, theta, n, kScoringJacobianUnit);
      SWPGH(C, h.data(), r, n, Y, IN1, IN2);
      reduce(Y, r, n, static_cast<int>(IN1.size()), C, h);
      const std::vector<double> Af = bordered_information(C, r, static_cast<int>(IN1.size()), s.H, n);
      if (!covariance_of_estimates(run, Af, C, r, static_cast<int>(IN1.size()), n, kiter)) {
        run.NERR = 1;
        return MethodEnd::Failed;
      }
      return MethodEnd::Next;
    }
    // Step halving on the merit F + kmax sum |h|.
    double sum_c = 0.0;
    for (int k = 0; k < nin1; ++k) sum_c += std::fabs(h[k]);
    const double cmold = F + kmax * sum_c;
    const std::vector<double> saved(theta, theta + n);
    for (int ihcnt = 0;;) {
      const double f = std::ldexp(1.0, -ihcnt);
      for (int i = 0; i < n; ++i) theta[i] = saved[i] + f * L[i];
      s.residual(kiter);
      std::vector<double> ht(r);
      CONH(ht.data(), theta);
      labelled(run, "HH AFTER UPDATED", std::vector<double>(ht.begin(), ht.begin() + nin1));
      const double Ft = s.function(m);
      report(run, " F" + edit_F(Ft, 8, 3));
      double sum_h = 0.0;
      for (int k = 0; k < nin1; ++k) sum_h += std::fabs(ht[k]);
      const double cm = Ft + kmax * sum_h;
      report(run, " CMOLD CM VNEC KITER" + edit_F(cmold, 8, 3) + edit_F(cm, 8, 3) + edit_F(vnec, 8, 3) +
                      edit_I(kiter, 5));
      if (cm < cmold) break;
      ihcnt += 1;
      report(run, " IHCNT" + edit_I(ihcnt, 5));
      if (ihcnt > 10) {
        report(run, " TOO MANY STEP-HALVING");
        run.NERR = 1;
        return MethodEnd::Failed;
      }
    }
  }
}

}  // namespace

void CONH(double* h, const double* theta) {
  h[0] = theta[9] * theta[9] + theta[1] - 1.0;
  h[1] = theta[13] * theta[13] + theta[4] - 1.0;
}

void HNGH2(Run& run, std::vector<double>& C, const double* theta, int n, int unit) {
  const int r = 2;
  const double d = 0.01;
  C.assign(static_cast<std::size_t>(r) * n, 0.0);
  std::vector<double> x(theta, theta + n);
  double T[6][2];
  for (int i = 0; i < n; ++i) {
    std::copy(theta, theta + n, x.begin());
    for (int k = 1; k <= 6; ++k) {
      x[i] = theta[i] + (k <= 3 ? k - 4 : k - 3) * d;
      CONH(T[k - 1], x.data());
    }
    // The sixth-order central difference taken as differences of the
    // symmetric pairs: a parameter the constraint does not contain gets
    // exactly 0, which the reduced row form reads as "no coefficient" (the
    // plain weighted sum leaves rounding noise there, and a pivot on it).
    for (int j = 0; j < r; ++j)
      C[static_cast<std::size_t>(i) * r + j] =
          (45.0 * (T[3][j] - T[2][j]) - 9.0 * (T[4][j] - T[1][j]) + (T[5][j] - T[0][j])) / 60.0 / d;
  }
  if (!run.units.is_open(unit)) return;
  for (int j = 0; j < r; ++j) {
    std::vector<double> row(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) row[i] = C[static_cast<std::size_t>(i) * r + j];
    labelled(run, unit, "GH", row.data(), n);
  }
}

void SWEEPII(const std::vector<double>& C, const double* h, int r, int n, std::vector<double>& Y) {
  const int cols = n + 1;
  Y.assign(static_cast<std::size_t>(r) * cols, 0.0);
  auto y = [&](int i, int j) -> double& { return Y[static_cast<std::size_t>(j - 1) * r + (i - 1)]; };
  for (int i = 1; i <= r; ++i) {
    for (int j = 1; j <= n; ++j) y(i, j) = C[static_cast<std::size_t>(j - 1) * r + (i - 1)];
    y(i, cols) = h[i - 1];
  }
  for (int k = 1; k <= r; ++k) {
    int row = 0, col = 0;
    for (int m = k; m <= r; ++m) {
      int c = 0;
      for (int j = 1; j <= cols && c == 0; ++j)
        if (y(m, j) != 0.0) c = j;
      if (c != 0 && (col == 0 || c < col)) {
        row = m;
        col = c;
      }
    }
    if (row == 0) return;
    if (row != k)
      for (int j = 1; j <= cols; ++j) std::swap(y(k, j), y(row, j));
    const double a = y(k, col);
    for (int j = 1; j <= cols; ++j) y(k, j) = -y(k, j) / a;
    for (int u = 1; u <= r; ++u) {
      if (u == k) continue;
      const double f = y(u, col);
      for (int e = 1; e <= cols; ++e) {
        const double t = 1.0e-8 * std::fabs(y(u, e));
        y(u, e) += y(k, e) * f;
        if (std::fabs(y(u, e)) <= t) y(u, e) = 0.0;
      }
    }
  }
}

int SWPGH(const std::vector<double>& C, const double* h, int r, int n, std::vector<double>& Y,
          std::vector<int>& IN1, std::vector<int>& IN2) {
  SWEEPII(C, h, r, n, Y);
  IN1.clear();
  IN2.clear();
  for (int i = 1; i <= r; ++i) {
    int c = 0;
    for (int j = 1; j <= n + 1 && c == 0; ++j)
      if (Y[static_cast<std::size_t>(j - 1) * r + (i - 1)] != 0.0) c = j;
    if (c == 0) break;
    IN1.push_back(c);
  }
  const int code = static_cast<int>(IN1.size()) - r;
  if (code != 0) return code;
  for (int j = 1; j <= n; ++j)
    if (std::find(IN1.begin(), IN1.end(), j) == IN1.end()) IN2.push_back(j);
  return 0;
}

int STEP1(std::vector<double>& J, const std::vector<double>& D, const std::vector<double>& b, int q) {
  if (q <= 0) return 1;
  std::vector<double> E(static_cast<std::size_t>(q) * (q + 1), 0.0), diagonal(q);
  std::copy(D.begin(), D.begin() + static_cast<std::size_t>(q) * q, E.begin());
  for (int i = 0; i < q; ++i) {
    double s = 0.0;
    for (int j = 0; j < q; ++j) s += D[static_cast<std::size_t>(j) * q + i] * J[j];
    E[static_cast<std::size_t>(q) * q + i] = -(s + b[i]);
    diagonal[i] = D[static_cast<std::size_t>(i) * q + i];
  }
  std::vector<int> flags(q, 1);
  PIVOT(E, diagonal, 1.0e-15, flags, q);
  int pivoted = 0;
  for (int i = 0; i < q; ++i)
    if (flags[i] != 1) {
      J[i] += E[static_cast<std::size_t>(q) * q + i];
      ++pivoted;
    }
  return 4 * (q - pivoted) >= q ? 1 : 0;
}

void SAVE3HH(Run& run, EstimationArrays& a) {
  if (run.NERR >= 1) return;
  RECVAR(run, 1, nullptr, 0);
  const BWVarsRecord& b = run.BWVARS;
  Scoring s(run, a);
  if (s.n < 14) {
    report(run, " *** ERROR *** THE SCORING PHASE NEEDS AT LEAST 14 FREE PARAMETERS.");
    run.NERR = 1;
    return;
  }
  run.TECH.TOL = 1.4899665e-8f;
  run.IGROUP = 1;
  {
    std::vector<double> diag(s.n + run.RunTotals.JNCON + 2), toler(s.n + 2),
        row(s.n + run.RunTotals.JNCON + 2);
    int npc = 0, nstep = 0, ncorner = 0;
    bool ok = true;
    PRESTP(run, StartValues{a.CE, a.PMIN, a.PMAX, s.n, a.C, a.CC, run.RunTotals.JNCON},
           StartStepWork{a.H, a.KD, a.DELTA, a.INN, diag.data(), toler.data(), row.data()}, npc, nstep,
           ncorner, ok, run.TECH.TOL);
    if (run.NERR >= 1) return;
  }
  if (a.StartCE) MOVECE(run, a.StartCE, a.CE, 0);
  bool negative = false;
  {
    std::vector<double> copy(a.S, a.S + b.NV2), w(2 * static_cast<std::size_t>(b.NV) + 2);
    std::vector<int> iw(b.NV + 1);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, b.NV, copy.data(), {iw.data(), w.data(), w.data() + b.NV}, 0.0f, 0, "S_MATRIX", logdet, det,
           code);
    if (run.item(OUT_LISTING) == 1) {
      report_blank(run);
      report(run, "  DETERMINANT OF INPUT MATRIX IS " + edit_E(det, 13, 5));
    }
    negative = det < 0.0;
    run.LogDetS[0] = std::log(std::max(1.0e-38, std::fabs(det)));
  }
  const int first = run.SPECIFICATIONS.ITI, last = run.SPECIFICATIONS.ITF,
            step = std::max(run.SPECIFICATIONS.ITM, 1);
  if (run.units.is_open(kScoringJacobianUnit) == false)
    run.units.open(kScoringJacobianUnit, "", UnitStatus::Scratch, UnitForm::Formatted);
  for (int m = first; m <= last; m += step) {
    const int listing = run.item(OUT_LISTING);
    if (listing == 1 || (listing == 0 && run.SIMINF.CURREP <= 1)) GAJO(run, m, 0);
    if (m == 3 && negative) {
      negative_determinant_box(run);
      continue;
    }
    if (scoring_method(s, m) == MethodEnd::Failed) return;
  }
}

}  // namespace zav
