// EFFCALC and SE4EFF. The delta method (Sobel 1986): with T = (I - B)^-1,
// dT/dB(k,l) = T e_k e_l' T, so the total effect T(i,j) of dependent j on
// i has gradient T(i,k) T(l,j) over the free Beta(k,l); the total effect
// G(j,i) = (T Gamma)(i,j) of independent j has gradient T(i,k) over the
// free Gamma(k,j) and T(i,k) G(j,l) over the free Beta(k,l). An indirect
// effect subtracts its direct path, whose gradient is 1 at that path. The
// variance is g' Omega g / n.
#include "estimation/effect_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/code_matrices.h"
#include "report/line_buffer.h"

namespace zav {

namespace {

// Element (i, j) of slab `slab` of a rows x cols x 4 array, column-major.
std::size_t at3(int rows, int cols, int i, int j, int slab) {
  return (static_cast<std::size_t>(slab - 1) * cols + (j - 1)) * rows + (i - 1);
}

// Element (i, j) of a packed symmetric matrix (lower triangle by rows).
int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

}  // namespace

double effect_beta(const EffectModel& m, int M, int i, int j) {
  if (i == j) return 0.0;
  return coded_value(m.isb[static_cast<std::size_t>(j - 1) * M + i - 1], m.betr, m.betr1);
}

bool effect_totals(Run& run, EffectModel& m) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  // Gauss-Jordan on [I - B | I] with partial pivoting.
  std::vector<double> A(static_cast<std::size_t>(M) * M), T(static_cast<std::size_t>(M) * M, 0.0);
  auto a = [&](int i, int j) -> double& { return A[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  auto t = [&](int i, int j) -> double& { return T[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  for (int i = 1; i <= M; ++i) {
    t(i, i) = 1.0;
    for (int j = 1; j <= M; ++j) a(i, j) = (i == j ? 1.0 : 0.0) - effect_beta(m, M, i, j);
  }
  bool ok = true;
  for (int c = 1; c <= M && ok; ++c) {
    int r = c;
    for (int i = c + 1; i <= M; ++i)
      if (std::fabs(a(i, c)) > std::fabs(a(r, c))) r = i;
    if (std::fabs(a(r, c)) < 1.0e-300) {
      ok = false;
      break;
    }
    for (int j = 1; j <= M; ++j) {
      std::swap(a(c, j), a(r, j));
      std::swap(t(c, j), t(r, j));
    }
    const double pivot = a(c, c);
    for (int j = 1; j <= M; ++j) {
      a(c, j) /= pivot;
      t(c, j) /= pivot;
    }
    for (int i = 1; i <= M; ++i) {
      if (i == c || a(i, c) == 0.0) continue;
      const double f = a(i, c);
      for (int j = 1; j <= M; ++j) {
        a(i, j) -= f * a(c, j);
        t(i, j) -= f * t(c, j);
      }
    }
  }
  if (!ok) {
    T.assign(static_cast<std::size_t>(M) * M, 0.0);
    for (int i = 1; i <= M; ++i) t(i, i) = 1.0;
  }
  m.T = T;
  m.G.assign(static_cast<std::size_t>(N) * M, 0.0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      double s = 0.0;
      for (int k = 1; k <= M; ++k) s += t(i, k) * VALG(k, j, m.isg, m.gamr, M, m.gamr1);
      m.G[static_cast<std::size_t>(i - 1) * N + j - 1] = s;
    }
  (void)run;
  return ok;
}

void EFFCALC(Run& run, EffectModel& m, EffectArrays& e) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  const bool beta = b.BOFFD == 1;
  e.dd.assign(static_cast<std::size_t>(M) * M * 4, 0.0);
  e.di.assign(static_cast<std::size_t>(M) * N * 4, 0.0);
  auto T = [&](int i, int j) {
    return m.T[static_cast<std::size_t>(j - 1) * M + i - 1] - (i == j ? 1.0 : 0.0);
  };
  auto G = [&](int j, int i) { return m.G[static_cast<std::size_t>(i - 1) * N + j - 1]; };
  const bool mean = constant_in_variables(b.IANALY);
  for (int pass = 0; pass <= (beta ? 1 : 0); ++pass) {
    if (beta)
      for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j) {
          const double t = T(i, j);
          if (i == j && t == 0.0) continue;
          double v = t;
          if (pass == 0) {
            if (t == 0.0) continue;
          } else {
            const double a = effect_beta(m, M, i, j);
            if (std::fabs(t - a) <= 1.0e-6 * std::fabs(a)) continue;
            v = t - a;
          }
          e.dd[at3(M, M, i, j, pass + 1)] = v;
          if (m.sd_dep[i - 1] != 0.0)
            e.dd[at3(M, M, i, j, pass + 3)] = v * std::fabs(m.sd_dep[j - 1] / m.sd_dep[i - 1]);
        }
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) {
        const double t = beta ? G(j, i) : VALG(i, j, m.isg, m.gamr, M, m.gamr1);
        double v = t;
        if (pass == 0) {
          if (t == 0.0) continue;
        } else {
          const double g = VALG(i, j, m.isg, m.gamr, M, m.gamr1);
          if (!(std::fabs(t - g) > 1.0e-6 * std::fabs(g))) continue;
          v = t - g;
        }
        e.di[at3(M, N, i, j, pass + 1)] = v;
        if (m.sd_dep[i - 1] != 0.0 && !(mean && j == b.NIV))
          e.di[at3(M, N, i, j, pass + 3)] = v * std::fabs(m.sd_ind[j - 1] / m.sd_dep[i - 1]);
      }
  }
}

void SE4EFF(Run& run, const EffectModel& m, const double* omega, double n, bool indirect,
            std::vector<double>& dd, std::vector<double>& di) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  const int nphi = b.NFPHI, ngam = b.NFGAM, nbet = b.NFBET, q = nphi + ngam + nbet;
  dd.assign(static_cast<std::size_t>(M) * M, 0.0);
  di.assign(static_cast<std::size_t>(M) * N, 0.0);
  if (b.BOFFD != 1 || omega == nullptr || q < 1) return;
  auto T = [&](int i, int j) { return m.T[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  auto G = [&](int j, int i) { return m.G[static_cast<std::size_t>(i - 1) * N + j - 1]; };
  auto isb = [&](int i, int j) { return m.isb[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  auto isg = [&](int i, int j) { return m.isg[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  std::vector<double> g(q);
  // g' Omega g over the parameters from `from` (0-based) on.
  auto quad = [&](int from) {
    double s = 0.0;
    for (int a = from; a < q; ++a) {
      if (g[a] == 0.0) continue;
      for (int c = from; c < q; ++c) s += g[a] * g[c] * omega[packed(a + 1, c + 1)];
    }
    return s;
  };
  auto se = [&](double v) {
    const double x = std::fabs(v / n);
    return x <= 1.0e-20 ? 0.0 : std::sqrt(x);
  };
  // A parameter number shared by several elements (equality) gathers
  // their gradients.
  if (nbet > 0)
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j) {
        if (T(i, j) - (i == j ? 1.0 : 0.0) == 0.0) continue;
        std::fill(g.begin(), g.end(), 0.0);
        for (int k = 1; k <= M; ++k)
          for (int l = 1; l <= M; ++l) {
            const std::int32_t c = isb(k, l);
            if (c < 1 || k == l) continue;
            g[nphi + ngam + c - 1] += T(i, k) * T(l, j) - (indirect && k == i && l == j ? 1.0 : 0.0);
          }
        dd[static_cast<std::size_t>(i - 1) * M + j - 1] = se(quad(nphi + ngam));
      }
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      if (G(j, i) == VALG(i, j, m.isg, m.gamr, M, m.gamr1)) continue;
      std::fill(g.begin(), g.end(), 0.0);
      for (int k = 1; k <= M; ++k) {
        const std::int32_t c = isg(k, j);
        if (c >= 1) g[nphi + c - 1] += T(i, k) - (indirect && k == i ? 1.0 : 0.0);
      }
      for (int k = 1; k <= M; ++k)
        for (int l = 1; l <= M; ++l) {
          const std::int32_t c = isb(k, l);
          if (c < 1 || k == l) continue;
          g[nphi + ngam + c - 1] += T(i, k) * G(j, l);
        }
      di[static_cast<std::size_t>(i - 1) * N + j - 1] = se(quad(nphi));
    }
}

}  // namespace zav
