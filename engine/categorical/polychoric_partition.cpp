// The polychoric partition: for every pair of categorical variables the
// thresholds of both and their polychoric correlation by maximum likelihood
// on the pair's contingency table alone (Olsson, Psychometrika 44 (1979)
// 443-460, the full ML method), by Fisher scoring with step halving. Under
// the bivariate normal model with thresholds a_i of the first variable,
// b_j of the second and correlation rho, cell (i, j) has probability
//   P_ij = Phi2(a_i, b_j) - Phi2(a_i, b_j-1) - Phi2(a_i-1, b_j) + Phi2(a_i-1, b_j-1),
// whose derivatives are (Olsson's equations 9-11)
//   dPhi2(a, b)/da = phi(a) Phi((b - rho a)/sqrt(1 - rho^2)),
//   dPhi2(a, b)/drho = phi2(a, b; rho).
// Phi2 is the exact bivariate normal (BIVNOR) and the derivatives use the
// exact Phi and unclamped densities, so that the gradient is that of the
// likelihood being maximised and the small cells count in full.
// BIVNOR stands in for the rectangle routine MULNOR with two lower-open
// sides at the accuracy 1e-4, which can fail in none of its ways there:
// the accuracy is above 1e-8, the dimension 2, no side is closed on both
// ends, the truncation point (about 4.3) is far below 12.5 and rho is held
// within +-0.9999; so its fault warning has no case to report. The
// conditional variance of one variable given the other is 1 - rho^2 (the
// 1 x 1 unit matrix to invert is never singular).
// The information per case is sum_cells dP dP' / P. Per pair it keeps the
// fitted probabilities, their derivatives and the scaled information for
// the asymptotic covariance of the correlations.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "categorical/polychoric.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// The correlation clamp, compared in single precision.
constexpr float kRhoLimit = 0.9999f;

double clamp_rho(double rho) {
  if (static_cast<float>(rho) > kRhoLimit) return static_cast<double>(kRhoLimit);
  if (static_cast<float>(rho) < -kRhoLimit) return -static_cast<double>(kRhoLimit);
  return rho;
}

}  // namespace

void SPROB(Run& /*run*/, int ni, int nj, const PairThresholds& G, double rho, int MAXCAT, double* P) {
  std::vector<double> C(static_cast<std::size_t>((ni + 1) * (nj + 1)), 0.0);
  auto c = [&](int a, int b) -> double& { return C[static_cast<std::size_t>((a - 1) + (b - 1) * (ni + 1))]; };
  for (int a = 1; a <= ni + 1; ++a)
    for (int b = 1; b <= nj + 1; ++b) {
      if (a == 1 || b == 1) {
        c(a, b) = 0.0;
      } else if (a == ni + 1 && b == nj + 1) {
        c(a, b) = 1.0;
      } else {
        // P(X <= h, Y <= k) = P(-X >= -h, -Y >= -k): exact, so that the
        // cells of small counts are fitted as they are observed.
        c(a, b) = BIVNOR(-G.at(1, a), -G.at(2, b), rho);
      }
    }
  for (int a = 1; a <= ni; ++a)
    for (int b = 1; b <= nj; ++b)
      P[(a - 1) + (b - 1) * MAXCAT] = c(a + 1, b + 1) - c(a + 1, b) - c(a, b + 1) + c(a, b);
}

double SFUN(int ni, int nj, const double* table, const double* P, int MAXCAT, double total) {
  double f = 0.0;
  for (int b = 0; b < nj; ++b)
    for (int a = 0; a < ni; ++a) {
      const double p = P[a + b * MAXCAT];
      if (p > 0.0) f += table[a + b * MAXCAT] * std::log(p);
    }
  return -f / total;
}

void SGRAD(int ni, int nj, const double* table, int NP, const double* P, const double* D, int MAXCAT,
           double total, double* g) {
  const std::size_t cells = static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(MAXCAT);
  for (int m = 0; m < NP; ++m) {
    double s = 0.0;
    for (int b = 0; b < nj; ++b)
      for (int a = 0; a < ni; ++a) {
        const double p = P[a + b * MAXCAT];
        if (p > 0.0) s += table[a + b * MAXCAT] * D[static_cast<std::size_t>(a + b * MAXCAT) + m * cells] / p;
      }
    g[m] = -s / total;
  }
}

void INFMX(const double* D, const double* P, int ni, int nj, int NP, int MAXCAT, double* I) {
  const std::size_t cells = static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(MAXCAT);
  std::size_t e = 0;
  for (int m = 0; m < NP; ++m)
    for (int l = 0; l <= m; ++l) {
      double s = 0.0;
      for (int b = 0; b < nj; ++b)
        for (int a = 0; a < ni; ++a) {
          const std::size_t k = static_cast<std::size_t>(a + b * MAXCAT);
          if (P[k] > 0.0) s += D[k + m * cells] * D[k + l * cells] / P[k];
        }
      I[e++] = s;
    }
}

void SDPAR(Run& /*run*/, const PairThresholds& G, double rho, int ni, int nj, int MAXCAT, double* D) {
  const std::size_t cells = static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(MAXCAT);
  const int n[3] = {0, ni, nj};
  const int NP = ni + nj - 1;
  const double s = std::sqrt(std::max(0.0, 1.0 - rho * rho));
  for (int a = 1; a <= ni; ++a)
    for (int b = 1; b <= nj; ++b) {
      const std::size_t k = static_cast<std::size_t>((a - 1) + (b - 1) * MAXCAT);
      int m = 0;
      for (int v = 1; v <= 2; ++v) {
        const int u = 3 - v;
        const int f = v == 1 ? a : b;
        const int e = v == 1 ? b : a;
        for (int c = 2; c <= n[v]; ++c, ++m) {
          double d = 0.0;
          if (c == f || c == f + 1) {
            const double tau = G.at(v, c);
            double bracket = 0.0;
            for (int side = 0; side < 2; ++side) {
              const double z = s > 0.0 ? (G.at(u, e + side) - rho * tau) / s : 0.0;
              const double phi = ALNORM(z, false);
              bracket += side == 0 ? -phi : phi;
            }
            d = SDNOR(tau) * bracket * (c == f + 1 ? 1.0 : -1.0);
          }
          D[k + static_cast<std::size_t>(m) * cells] = d;
        }
      }
      auto corner = [&](double x, double y) { return Z2(x, y, rho); };
      D[k + static_cast<std::size_t>(NP - 1) * cells] =
          corner(G.at(1, a + 1), G.at(2, b + 1)) + corner(G.at(1, a), G.at(2, b)) -
          corner(G.at(1, a + 1), G.at(2, b)) - corner(G.at(1, a), G.at(2, b + 1));
    }
}

double XMCOV2(int ni, int nj, const double* table, int MAXCAT, double N) {
  double W = 0.0, mean[2] = {0, 0}, C[3] = {0, 0, 0};
  for (int b = 1; b <= nj; ++b)
    for (int a = 1; a <= ni; ++a) {
      const double w = table[(a - 1) + (b - 1) * MAXCAT];
      // Empty cells carry no weight; the first filled cell sets the means.
      if (!(w > 0.0)) continue;
      W += w;
      const double x[2] = {static_cast<double>(a), static_cast<double>(b)};
      double d[2];
      for (int l = 0; l < 2; ++l) {
        d[l] = (x[l] - mean[l]) * w;
        mean[l] += d[l] / W;
      }
      C[0] += d[0] * (x[0] - mean[0]);
      C[1] += d[1] * (x[0] - mean[0]);
      C[2] += d[1] * (x[1] - mean[1]);
    }
  if (N > 1.0)
    for (double& v : C) v /= N - 1.0;
  if (!(W > 0.0) || !(C[0] > 0.0) || !(C[2] > 0.0)) return 0.0;
  return C[1] / std::sqrt(C[0] * C[2]);
}

// Inverts the pair's information I (packed, order NP) in place with a ridge
// that doubles while INVSYM finds it singular, at most 30 times and never
// after a non-finite element; W receives N times the (ridged) information.
// False when no inverse was found.
bool ridged_inverse(Run& run, double* I, double* W, int NP, double N) {
  const std::size_t nn = static_cast<std::size_t>(NP) * static_cast<std::size_t>(NP + 1) / 2;
  std::vector<int> ipv(static_cast<std::size_t>(NP));
  std::vector<double> w1(static_cast<std::size_t>(NP)), w2(static_cast<std::size_t>(NP));
  double r = std::min(0.001, static_cast<double>(run.TECH.TOL));
  for (int doubling = 0;; ++doubling) {
    for (std::size_t e = 0; e < nn; ++e) {
      if (!std::isfinite(I[e])) return false;
      W[e] = N * I[e];
    }
    double logdet = 0, det = 0;
    int code = 0;
    INVSYM(run, NP, I, {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "HESSIAN ", logdet, det, code);
    if (code != 1) return true;
    if (doubling >= 30) return false;
    for (std::size_t e = 0; e < nn; ++e) I[e] = W[e] / N;
    for (int d = 1; d <= NP; ++d) I[static_cast<std::size_t>(d * (d + 1) / 2 - 1)] += r;
    r *= 2.0;
  }
}

void POLYCD(Run& run, PolychoricPair& q) {
  const int ni = q.ni, nj = q.nj, MAXCAT = q.MAXCAT;
  const int NP = ni + nj - 1;
  const std::size_t cells = static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(MAXCAT);
  const std::size_t npack = static_cast<std::size_t>(NP) * static_cast<std::size_t>(NP + 1) / 2;
  double* table = q.table;
  q.flag = 0;
  q.added = 0;

  // 1. Constants.
  double raw = 0.0;
  for (int b = 0; b < nj; ++b)
    for (int a = 0; a < ni; ++a) raw += table[a + b * MAXCAT];
  double Tadd = 0.0;
  if (run.SPECIFICATIONS.CellAddMode != 0)
    for (int b = 0; b < nj; ++b)
      for (int a = 0; a < ni; ++a) {
        double& n = table[a + b * MAXCAT];
        if (run.SPECIFICATIONS.CellAddMode == 2 || !(n > 0.0)) {
          n += run.SPECIFICATIONS.CellAddValue;
          Tadd += run.SPECIFICATIONS.CellAddValue;
          ++q.added;
        }
      }
  const double total = q.N + Tadd;
  PairThresholds& G = q.G;

  // 2. Start values.
  if (!run.SPECIFICATIONS.TwoStep) {
    G.at(1, 1) = G.at(2, 1) = -5.0;
    G.at(1, ni + 1) = 5.0;
    G.at(2, nj + 1) = 5.0;
    double S = 0.0;
    for (int c = 1; c < ni; ++c) {
      for (int b = 0; b < nj; ++b) S += table[(c - 1) + b * MAXCAT];
      G.at(1, c + 1) = total > 0.0 ? GAUINV(S / total) : 0.0;
    }
    S = 0.0;
    for (int c = 1; c < nj; ++c) {
      for (int a = 0; a < ni; ++a) S += table[a + (c - 1) * MAXCAT];
      G.at(2, c + 1) = total > 0.0 ? GAUINV(S / total) : 0.0;
    }
    q.rho = clamp_rho(XMCOV2(ni, nj, table, MAXCAT, q.N));
  }
  // A table without cases has nothing to fit.
  if (!(raw > 0.0) || !(total > 0.0)) {
    q.flag = -1;
    q.empty = true;
    std::fill(q.P, q.P + cells, 0.0);
    std::fill(q.D, q.D + cells * static_cast<std::size_t>(NP), 0.0);
    std::fill(q.W, q.W + npack, 0.0);
    return;
  }
  q.empty = false;
  const PairThresholds start = G;
  const double start_rho = q.rho;

  // 3.
  SPROB(run, ni, nj, G, q.rho, MAXCAT, q.P);
  double F = SFUN(ni, nj, table, q.P, MAXCAT, total);
  std::vector<double> g(static_cast<std::size_t>(NP)), I(npack), V(static_cast<std::size_t>(NP * NP));
  PairThresholds DA, saved;
  DA.size(MAXCAT);
  int t = 0;
  // 4. Scoring.
  for (;;) {
    const double F0 = F;
    SDPAR(run, G, q.rho, ni, nj, MAXCAT, q.D);
    SGRAD(ni, nj, table, NP, q.P, q.D, MAXCAT, total, g.data());
    double ss = 0.0;
    for (double v : g) ss += v * v;
    const double grms = std::sqrt(ss / NP);
    if (run.SPECIFICATIONS.TwoStep) break;
    if (grms < q.criterion && t > 0) break;
    if (t >= q.maxit) {
      q.flag = -1;
      break;
    }
    ++t;
    INFMX(q.D, q.P, ni, nj, NP, MAXCAT, I.data());
    if (!ridged_inverse(run, I.data(), q.W, NP, q.N)) {
      // No step can be taken: the pair fails with its start values.
      q.flag = -1;
      G = start;
      q.rho = start_rho;
      SPROB(run, ni, nj, G, q.rho, MAXCAT, q.P);
      SDPAR(run, G, q.rho, ni, nj, MAXCAT, q.D);
      std::fill(q.W, q.W + npack, 0.0);
      return;
    }
    SYM(I.data(), V.data(), NP, static_cast<int>(npack));
    int row = 0;
    for (int k = 1; k <= 2; ++k) {
      const int nk = k == 1 ? ni : nj;
      DA.at(k, 1) = DA.at(k, nk + 1) = 0.0;
      for (int c = 2; c <= nk; ++c, ++row) {
        double s = 0.0;
        for (int m = 0; m < NP; ++m)
          s += V[static_cast<std::size_t>(row + m * NP)] * g[static_cast<std::size_t>(m)];
        DA.at(k, c) = s;
      }
    }
    double DR = 0.0;
    for (int m = 0; m < NP; ++m)
      DR += V[static_cast<std::size_t>(NP - 1 + m * NP)] * g[static_cast<std::size_t>(m)];
    saved = G;
    const double saved_rho = q.rho;
    double factor = 1.0;
    bool stop = false;
    for (int h = 1;; ++h) {
      for (int k = 1; k <= 2; ++k) {
        const int nk = k == 1 ? ni : nj;
        for (int c = 2; c <= nk; ++c) {
          DA.at(k, c) *= factor;
          G.at(k, c) = saved.at(k, c) - DA.at(k, c);
        }
      }
      DR *= factor;
      q.rho = saved_rho - DR;
      for (int k = 1; k <= 2; ++k) {
        const int nk = k == 1 ? ni : nj;
        for (int c = nk; c >= 1; --c)
          if (G.at(k, c) >= G.at(k, c + 1)) {
            G.at(k, c) = G.at(k, c + 1) - 0.1;
            DA.at(k, c) = saved.at(k, c) - G.at(k, c);
          }
      }
      q.rho = clamp_rho(q.rho);
      DR = saved_rho - q.rho;
      SPROB(run, ni, nj, G, q.rho, MAXCAT, q.P);
      F = SFUN(ni, nj, table, q.P, MAXCAT, total);
      if (!(F <= F0)) {
        if (h >= q.maxhalve) {
          // The halvings ran out: back to the last accepted point.
          q.flag = -1;
          G = saved;
          q.rho = saved_rho;
          SPROB(run, ni, nj, G, q.rho, MAXCAT, q.P);
          SDPAR(run, G, q.rho, ni, nj, MAXCAT, q.D);
          F = F0;
          stop = true;
          break;
        }
        factor *= 0.5;
        continue;
      }
      break;
    }
    if (stop) break;
  }
  // 5. The information at the final point: the sandwich of the weight
  // matrix pairs it with the scores there, and one Newton step back it
  // would be off by the size of that step.
  INFMX(q.D, q.P, ni, nj, NP, MAXCAT, I.data());
  std::vector<double> last(q.W, q.W + npack);
  if (!ridged_inverse(run, I.data(), q.W, NP, q.N)) std::copy(last.begin(), last.end(), q.W);
}

void pair_table(const PolychoricArguments& c, int i, int j, double* table) {
  const int ni = c.NCAT[i - 1], nj = c.NCAT[j - 1], MAXCAT = c.MAXCAT;
  std::fill(table, table + static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(MAXCAT), 0.0);
  const double* xi = c.X + static_cast<std::size_t>(i - 1) * c.LDX;
  const double* xj = c.X + static_cast<std::size_t>(j - 1) * c.LDX;
  for (int r = 0; r < c.NCASE; ++r) {
    const double a = xi[r], b = xj[r];
    if (!(a >= 1 && a <= ni && b >= 1 && b <= nj)) continue;
    const double w = c.weights != nullptr ? c.weights[r] : 1.0;
    table[static_cast<std::size_t>(static_cast<int>(a) - 1 + (static_cast<int>(b) - 1) * MAXCAT)] += w;
  }
}

void pair_messages(Run& run, const PolychoricArguments& c, int i, int j, bool failed, int added) {
  const std::string li(c.labels + 8 * (i - 1), 8), lj(c.labels + 8 * (j - 1), 8);
  if (failed && SHOWMSG(run, 2, 60)) {
    report_blank(run);
    report(run, " *** WARNING *** POLYCHORIC CORRELATION FAILED TO CONVERGE FOR");
    report(run, std::string(17, ' ') + "VARIABLES " + li + " " + lj);
  }
  if (run.SPECIFICATIONS.CellAddMode == 1 && added > 0) {
    report_blank(run);
    report(run, " IN CALCULATING THE POLYCHORIC CORRELATION FOR " + li + " " + lj);
    report(run, " " + edit_F(run.SPECIFICATIONS.CellAddValue, 7, 4) + " WAS ADDED TO" + edit_I(added, 3) +
                    " EMPTY CELLS.");
  }
}

void pair_loop_messages(Run& run, bool failed, int MAXCAT, bool every_cell) {
  if (failed && MAXCAT == 2) {
    report_blank(run);
    report(run, " SINCE ALL CATEGORICAL VARIABLES ARE BINARY, YOU MAY AVOID");
    report(run, " THESE FAILURES BY USING BINARY = INSTEAD OF CATEGORICAL = .");
  }
  if (every_cell && run.SPECIFICATIONS.CellAddMode == 2) {
    report_blank(run);
    report(run, " IN CALCULATING POLYCHORIC CORRELATIONS,");
    report(run, " " + edit_F(run.SPECIFICATIONS.CellAddValue, 7, 4) + " WAS ADDED TO EACH CELL.");
  }
}

void POLYC(Run& run, PolychoricArguments& c) {
  const int NCATV = c.NCATV, MAXCAT = c.MAXCAT;
  const int npair = NCATV * (NCATV - 1) / 2;
  const std::size_t cells = static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(MAXCAT);
  const int npmax = 2 * MAXCAT - 1;
  const std::size_t infsize = static_cast<std::size_t>(MAXCAT) * static_cast<std::size_t>(npmax);
  auto TH = [&](int k, int col) -> double& {
    return c.TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(col - 1) * NCATV];
  };
  if (!run.SPECIFICATIONS.TwoStep)
    std::fill(c.TH, c.TH + static_cast<std::size_t>(NCATV) * static_cast<std::size_t>(MAXCAT + 1), 0.0);
  std::vector<int> fitted(static_cast<std::size_t>(NCATV), 0);
  std::vector<double> table(cells), P(cells), D(cells * static_cast<std::size_t>(npmax)), W(infsize);
  bool failed = false;
  int p = 0;
  for (int i = 2; i <= NCATV; ++i)
    for (int j = 1; j < i; ++j, ++p) {
      const int ni = c.NCAT[i - 1], nj = c.NCAT[j - 1];
      PolychoricPair q;
      q.G.size(MAXCAT);
      q.ni = ni;
      q.nj = nj;
      q.MAXCAT = MAXCAT;
      q.N = c.WeightTotal;
      q.maxit = c.maxit;
      q.maxhalve = c.maxhalve;
      q.criterion = c.criterion;
      if (run.SPECIFICATIONS.TwoStep) {
        for (int col = 1; col <= ni + 1; ++col) q.G.at(1, col) = TH(i, col);
        for (int col = 1; col <= nj + 1; ++col) q.G.at(2, col) = TH(j, col);
        q.rho = c.R[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)];
      }
      pair_table(c, i, j, table.data());
      // With pairwise-present data a pair's sample is the cases that have
      // both of its variables: its table's total, not the group's.
      if (run.SPECIFICATIONS.MissingMode == kMissingPair)
        q.N = std::accumulate(table.begin(), table.end(), 0.0);
      q.table = table.data();
      q.P = P.data();
      q.D = D.data();
      q.W = W.data();
      POLYCD(run, q);
      if (run.NERR > 0) return;
      if (!run.SPECIFICATIONS.TwoStep) {
        failed = failed || q.flag == -1;
        pair_messages(run, c, i, j, q.flag == -1, q.added);
        if (!q.empty) {
          for (int col = 1; col <= ni + 1; ++col) TH(i, col) += q.G.at(1, col);
          for (int col = 1; col <= nj + 1; ++col) TH(j, col) += q.G.at(2, col);
          ++fitted[static_cast<std::size_t>(i - 1)];
          ++fitted[static_cast<std::size_t>(j - 1)];
        }
        c.R[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)] = q.rho;
      }
      const int NP = ni + nj - 1;
      std::copy(P.begin(), P.end(), c.PairP + cells * static_cast<std::size_t>(p));
      std::copy(D.begin(), D.begin() + static_cast<std::ptrdiff_t>(cells * NP),
                c.PairD + cells * static_cast<std::size_t>(npmax) * static_cast<std::size_t>(p));
      for (std::size_t e = 0; e < infsize; ++e)
        c.PairI[static_cast<std::size_t>(p) + e * static_cast<std::size_t>(npair)] =
            e < static_cast<std::size_t>(NP * (NP + 1) / 2) ? W[e] : 0.0;
    }
  pair_loop_messages(run, failed, MAXCAT, !run.SPECIFICATIONS.TwoStep);
  if (run.SPECIFICATIONS.TwoStep) return;
  for (int k = 1; k <= NCATV; ++k) {
    const int n = fitted[static_cast<std::size_t>(k - 1)];
    if (n == 0) continue;
    for (int col = 1; col <= c.NCAT[k - 1] + 1; ++col) TH(k, col) /= n;
  }
}

}  // namespace zav
