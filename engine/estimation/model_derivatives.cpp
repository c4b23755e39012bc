// First derivatives of the model moments of the current group (DERIV,
// MLPY) and the model moments themselves at the current values.
//
// With T (NV x N) the map from independent to measured variables (rows of
// BINV Gamma for the dependent V's, unit rows for the independent V's),
// Sigma = T Phi T'. For the three kinds of free parameter:
//   Phi(i, j):   dSigma = t_i t_j' + t_j t_i'   (t_i t_i' for a variance),
//   Gamma(i, j): dSigma = a_i d_j' + d_j a_i',  a_i = column i of BINV on
//                the dependent-V rows (0 elsewhere), d_j = column j of
//                D = T Phi,
//   Beta(i, j):  dSigma = -(a_i e_j' + e_j a_i') with respect to the stored
//                element of I - B (d BINV = -BINV E_ij BINV), e_j = column j
//                of E = D CNU.
#include <algorithm>
#include <cmath>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "model/code_matrices.h"
#include "model/implied_moments.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// c(t, i) = (BINV Gamma)(t, i) for a dependent V t.
double total_effect(const Run& run, const GroupModel& g, int t, int i) {
  const BWVarsRecord& b = run.BWVARS;
  if (b.NOBOFF) return VALG(t, i, g.ISG, g.GAMR(run), b.M, g.GAMR1(run));
  return g.CNU[(t - 1) * b.N + (i - 1)];
}

// Gamma(h, m), or CNU(m, h) with Beta paths: the element that E = D CNU
// takes from column m of D for column h.
// The model's central moments in the packed layout with the constant
// last: the covariances about the model means, then the means.
void central_model_moments(Run& run, const GroupModel& g, int iteration, std::vector<double>& out) {
  const BWVarsRecord& b = run.BWVARS;
  out.assign(static_cast<std::size_t>(b.NV2), 0.0);
  model_sigma(run, g, out.data(), iteration, false);
  MMANDS(nullptr, out.data(), nullptr, b.NV, 3);
}

double cnu_element(const Run& run, const GroupModel& g, int m, int h) {
  const BWVarsRecord& b = run.BWVARS;
  if (b.NOBOFF) return VALG(h, m, g.ISG, g.GAMR(run), b.M, g.GAMR1(run));
  return g.CNU[(h - 1) * b.N + (m - 1)];
}

}  // namespace

void model_sigma(Run& run, const GroupModel& g, double* sigma, int iteration, bool correlation) {
  CSIGMA(run, sigma, g.implied(run), iteration, 0, correlation);
  // Without Beta paths CSIGMA leaves CNU alone; the derivative routines read
  // it as Gamma'.
  const BWVarsRecord& b = run.BWVARS;
  if (b.NOBOFF)
    for (int t = 1; t <= b.M; ++t)
      for (int i = 1; i <= b.N; ++i)
        g.CNU[(t - 1) * b.N + (i - 1)] = VALG(t, i, g.ISG, g.GAMR(run), b.M, g.GAMR1(run));
}

void MLPY(Run& run, const GroupModel& g, double* D, double* E, bool means) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, N = b.N, M = b.M, NDV = b.NDV, NIV = b.NIV;
  auto d = [&](int r, int c) -> double& { return D[(c - 1) * NV + (r - 1)]; };
  const double* phir = g.PHIR(run);
  const double* phir1 = g.PHIR1(run);
  for (int l = 1; l <= N; ++l)
    for (int t = 1; t <= NDV; ++t) d(t, l) = 0.0;
  for (int l = 1; l <= N; ++l) {
    if (means && l == NIV) continue;
    for (int m = 1; m <= N; ++m) {
      const double p = VALP(m, l, g.ISP, phir, 0, phir1);
      if (b.NOBOFF && p == 0.0) continue;
      for (int t = 1; t <= NDV; ++t) d(t, l) += p * total_effect(run, g, t, m);
    }
  }
  for (int l = 1; l <= NIV; ++l)
    for (int h = 1; h <= N; ++h) d(NDV + l, h) = VALP(l, h, g.ISP, phir, 0, phir1);
  for (int h = 1; h <= M; ++h)
    for (int r = 1; r <= NV; ++r) {
      double s = 0.0;
      for (int m = 1; m <= N; ++m) s += d(r, m) * cnu_element(run, g, m, h);
      E[(h - 1) * NV + (r - 1)] = s;
    }
}

void DERIV(Run& run, const GroupModel& g, bool negate_beta, int* KD, double* DER, double* D, double* E,
           const CorrelationRule& rule, int LDD) {
  const bool correlation = rule.correlation, mark = rule.mark;
  std::int32_t* status = rule.status;
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, N = b.N, M = b.M, NDV = b.NDV, NIV = b.NIV;
  const int NPHI = b.NFPHI, NGAM = b.NFGAM, NBET = b.NFBET, NPAR = b.NFREE;
  const int nkd = std::max(NV, b.NCONST + NPAR + 1);
  for (int i = 1; i <= nkd; ++i) KD[i - 1] = i * (i - 1) / 2;
  auto col = [&](int k) { return DER + static_cast<long>(k - 1) * LDD; };

  // Phi block.
  if (NPHI > 0) {
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j <= i; ++j) {
        const std::int32_t k = g.ISP[pk(i, j) - 1];
        if (k <= 0) continue;
        double* c = col(k);
        for (int t = 1; t <= NDV; ++t)
          for (int s = 1; s <= t; ++s) {
            const double cti = total_effect(run, g, t, i), csi = total_effect(run, g, s, i);
            double v;
            if (i == j) {
              v = cti * csi;
            } else {
              v = cti * total_effect(run, g, s, j) + total_effect(run, g, t, j) * csi;
            }
            c[pk(t, s) - 1] = v;
          }
        if (NIV > 0) {
          for (int r = NDV * (NDV + 1) / 2 + 1; r <= NV2; ++r) c[r - 1] = 0.0;
          if (j <= NIV)
            for (int s = 1; s <= NDV; ++s) c[pk(NDV + j, s) - 1] = total_effect(run, g, s, i);
          if (i <= NIV && i != j)
            for (int s = 1; s <= NDV; ++s) c[pk(NDV + i, s) - 1] = total_effect(run, g, s, j);
          if (i <= NIV) c[pk(NDV + i, NDV + j) - 1] = 1.0;
        }
      }
  }

  MLPY(run, g, D, E, constant_in_variables(b.IANALY));

  // One Gamma or Beta column: u = column i of BINV on the dependent V's,
  // v a column of D or E, sign sg.
  auto coefficient_column = [&](double* c, int i, const double* v, double sg) {
    for (int r = 1; r <= NV2; ++r) c[r - 1] = 0.0;
    auto u = [&](int t) -> double {
      if (b.NOBOFF) return t == i ? 1.0 : 0.0;
      return g.BINV[(i - 1) * M + (t - 1)];
    };
    if (b.NOBOFF && i > NDV) return;
    for (int t = 1; t <= NDV; ++t)
      for (int s = 1; s <= t; ++s) c[pk(t, s) - 1] = sg * (u(t) * v[s - 1] + v[t - 1] * u(s));
    for (int t = NDV + 1; t <= NV; ++t)
      for (int s = 1; s <= NDV; ++s) c[pk(t, s) - 1] = sg * v[t - 1] * u(s);
  };

  if (NGAM > 0)
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) {
        const std::int32_t k = g.ISG[(j - 1) * M + (i - 1)];
        if (k > 0) coefficient_column(col(NPHI + k), i, D + static_cast<long>(j - 1) * NV, 1.0);
      }
  if (NBET > 0)
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j) {
        const std::int32_t k = g.ISB[(j - 1) * M + (i - 1)];
        if (k > 0)
          coefficient_column(col(NPHI + NGAM + k), i, E + static_cast<long>(j - 1) * NV,
                             negate_beta ? -1.0 : 1.0);
      }

  if (correlation) unit_diagonal_columns(run, g, DER, CorrelationRule{correlation, mark, status}, LDD);
}

void unit_diagonal_columns(Run& run, const GroupModel& g, double* DER, const CorrelationRule& rule, int LDD) {
  const bool mark = rule.mark;
  std::int32_t* status = rule.status;
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, N = b.N, M = b.M, NDV = b.NDV;
  const int NPHI = b.NFPHI, NPAR = b.NFREE;
  auto col = [&](int k) { return DER + static_cast<long>(k - 1) * LDD; };
  for (int k = 1; k <= NPAR; ++k)
    for (int i = 1; i <= NV; ++i) col(k)[i * (i + 1) / 2 - 1] = 0.0;
  for (int l = 1; l <= NDV; ++l) {
    const int e = GETED(run, l, g.ISG, M, N);
    if (e < 1) continue;
    int p = 0;
    const std::int32_t gc = g.ISG[(e - 1) * M + (l - 1)];
    if (gc > 0) {
      p = NPHI + gc;
    } else {
      const std::int32_t pc = g.ISP[pk(e, e) - 1];
      if (pc > 0) p = pc;
    }
    if (p == 0) continue;
    for (int r = 1; r <= LDD; ++r) col(p)[r - 1] = 0.0;
    if (mark && status) status[p - 1] = 50;
  }
}

bool independent_means(const Run& run, const GroupModel& g) {
  const BWVarsRecord& b = run.BWVARS;
  if (b.NIV < 1) return false;
  for (int m = 1; m <= b.N; ++m)
    if (m != b.NIV && VALP(m, b.NIV, g.ISP, g.PHIR(run), 0, g.PHIR1(run)) != 0.0) return true;
  return false;
}

// By central differences: the moments are at most quadratic in a Phi or
// Gamma element, so the differences are exact for those.
void central_columns(Run& run, const GroupModel& g, int iteration, int np, int n, double* delta, int ld) {
  std::vector<double> up, down;
  for (int c = 0; c < np; ++c) {
    const double kept = g.CE[c], h = 1e-4 * std::max(1.0, std::fabs(kept));
    g.CE[c] = kept + h;
    central_model_moments(run, g, iteration, up);
    g.CE[c] = kept - h;
    central_model_moments(run, g, iteration, down);
    g.CE[c] = kept;
    double* d = delta + static_cast<long long>(c) * ld;
    for (int r = 0; r < n; ++r) d[r] = (up[r] - down[r]) / (2.0 * h);
  }
  // The model's matrices (CNU, BINV) back at the values.
  central_model_moments(run, g, iteration, up);
}

void central_mean_columns(Run& run, const GroupModel& g, int iteration, int np, int n, double* delta, int ld,
                          const CorrelationRule& rule, bool always) {
  if (!always && !independent_means(run, g)) return;
  central_columns(run, g, iteration, np, n, delta, ld);
  // The differences fill the variances' rows and the error parameters'
  // columns, which the unit diagonal takes out again.
  if (rule.correlation) unit_diagonal_columns(run, g, delta, rule, ld);
}

void correlation_columns(Run& run, const GroupModel& g, int* KD, double* DER, double* D, double* E,
                         const CorrelationRule& rule, bool central, bool always) {
  const int NV2 = run.BWVARS.NV2;
  DERIV(run, g, true, KD, DER, D, E, rule, NV2);
  if (central)
    central_mean_columns(run, g, rule.mark ? run.IterationCount : -1, run.BWVARS.NFREE, NV2, DER, NV2, rule,
                         always);
}

}  // namespace zav
