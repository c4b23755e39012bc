// The pairwise-likelihood estimation of a group's thresholds and
// polychoric correlations (POLYGCM, MVTHETA, CHKTHR), the sandwich
// covariance of its estimates (GCMCOV), the correlation block of that
// covariance for the weight matrix (GCMMOVE) and the group-file records of
// the results (RITEGCM).
//
// The objective is minus the sum over all pairs of the pair's
// log-likelihood; its gradient and information come from the pair tables,
// or with continuous variables from the cases.
// Each step is a bounded Newton step by STEP under the threshold
// constraints, followed by NEWALF's line search.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "categorical/pairwise.h"
#include "estimation/estimation_kernel.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

std::size_t packed(int i, int j) {  // 1-based, either order
  const int r = std::max(i, j), s = std::min(i, j);
  return static_cast<std::size_t>(r) * static_cast<std::size_t>(r - 1) / 2 + static_cast<std::size_t>(s - 1);
}

double& TH(const PairwiseArguments& a, int k, int c) {
  return a.TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(c - 1) * a.NCATV];
}

}  // namespace

int pairwise_parameters(const PairwiseArguments& a) {
  int n = a.NCATV * (a.NCATV - 1) / 2 + a.NCONT * a.NCATV;
  for (int k = 0; k < a.NCATV; ++k) n += a.NCAT[k] - 1;
  return n;
}

// MVTHETA: mode -1 applies the /THRESHOLDS values (codes != 0) and returns
// alpha -1 when every code is negative; modes -1 and 0 copy the estimates
// into theta with their bounds; mode 1 writes theta + alpha d back, held
// thresholds keeping their values and the outer bounds set to -+9999.
void MVTHETA(const PairwiseArguments& a, double* theta, float* L, float* H, const double* d, float& alpha,
             int mode) {
  const int K = a.NCATV;
  const int npair = K * (K - 1) / 2;
  auto code = [&](int k, int c) {
    return a.StartCodes != nullptr ? a.StartCodes[static_cast<std::size_t>(c - 1) * K + (k - 1)] : 0;
  };
  if (mode == -1) {
    alpha = -1.0f;
    for (int k = 1; k <= K; ++k)
      for (int c = 2; c <= a.NCAT[k - 1]; ++c) {
        if (code(k, c) != 0) TH(a, k, c) = a.StartValues[static_cast<std::size_t>(c - 1) * K + (k - 1)];
        if (code(k, c) >= 0) alpha = 1.0f;
      }
  }
  const int nw = a.NCONT * K;
  if (mode <= 0) {
    int p = 0;
    for (; p < nw; ++p) {
      theta[p] = a.W[p];
      L[p] = static_cast<float>(a.W[p] - 1.0);
      H[p] = static_cast<float>(a.W[p] + 1.0);
    }
    for (int j = 2; j <= K; ++j)
      for (int i = 1; i < j; ++i, ++p) {
        const double v = a.R[packed(j, i)];
        theta[p] = v;
        L[p] = static_cast<float>(0.5 * v - 0.5);
        H[p] = static_cast<float>(0.5 * v + 0.5);
      }
    for (int k = 1; k <= K; ++k) {
      const int nt = a.NCAT[k - 1] - 1;
      for (int t = 1; t <= nt; ++t, ++p) {
        const double v = TH(a, k, t + 1);
        theta[p] = v;
        L[p] = t > 1 ? static_cast<float>(0.75 * v + 0.25 * TH(a, k, t)) : -1000.0f;
        H[p] = t < nt ? static_cast<float>(0.75 * v + 0.25 * TH(a, k, t + 2)) : 1000.0f;
      }
    }
    return;
  }
  int p = 0;
  for (; p < nw; ++p) a.W[p] = theta[p] + alpha * d[p];
  for (int j = 2; j <= K; ++j) {
    a.R[packed(j - 1, j - 1)] = 1.0;
    for (int i = 1; i < j; ++i, ++p) a.R[packed(j, i)] = theta[p] + alpha * d[p];
  }
  a.R[packed(K, K)] = 1.0;
  for (int k = 1; k <= K; ++k) {
    TH(a, k, 1) = -9999.0;
    TH(a, k, a.NCAT[k - 1] + 1) = 9999.0;
    for (int c = 2; c <= a.NCAT[k - 1]; ++c, ++p)
      if (code(k, c) >= 0) TH(a, k, c) = theta[p] + alpha * d[p];
  }
  (void)npair;
}

bool CHKTHR(Run& run, int NCON, int NPAR, const float* A, const float* b, const double* theta) {
  for (int c = 0; c < NCON; ++c) {
    double r = -static_cast<double>(b[c]);
    for (int p = 0; p < NPAR; ++p)
      r += static_cast<double>(A[static_cast<std::size_t>(c) * NPAR + p]) * theta[p];
    if (std::fabs(r) >= 0.001) {
      run.NERR = 1;
      if (SHOWMSG(run, 1, 37)) {
        report_blank(run);
        report(run, " *** ERROR *** THRESHOLD CONSTRAINT(S) ARE VIOLATED.");
        report(run, std::string(15, ' ') + "CHECK STARTING VALUES IN THE THRESHOLD SECTION.");
      }
      return false;
    }
  }
  return true;
}

bool GCMCOV(Run& run, const PairwiseArguments& a, double* H, double* V) {
  const int NPAR = pairwise_parameters(a);
  const std::size_t np = static_cast<std::size_t>(NPAR);
  // 1. H^-1, refused when singular: the sandwich of a singular information
  // would be formed from an incomplete inverse.
  {
    std::vector<int> ipv(np);
    std::vector<double> w1(np), w2(np);
    double logdet = 0, det = 0;
    int code = 0;
    INVSYM(run, NPAR, H, {ipv.data(), w1.data(), w2.data()}, 0.0f, -1, "HESSIAN ", logdet, det, code);
    if (code == 1) {
      if (SHOWMSG(run, 1, 407)) {
        report_blank(run);
        report(run, " *** ERROR *** ANALYSIS STOPS BECAUSE OF A SINGULAR MATRIX.");
      }
      run.NERR += 1;
      return false;
    }
  }
  // 2, 3. J, the sum over cases of the outer products of the case scores.
  std::vector<double> J(np * np, 0.0), s(np), shift(static_cast<std::size_t>(a.NCATV), 0.0);
  PairwiseCells c = pairwise_cells(a, nullptr);
  c.v = shift.data();
  for (int r = 0; r < a.NCASE; ++r) {
    std::fill(s.begin(), s.end(), 0.0);
    GCMSHIFT(a, r, shift.data());
    for (int j = 2; j <= a.NCATV; ++j)
      for (int i = 1; i < j; ++i) GCMSCORE(run, a, c, r, i, j, s.data());
    for (std::size_t p = 0; p < np; ++p)
      if (s[p] != 0.0)
        for (std::size_t q = 0; q < np; ++q) J[p * np + q] += s[p] * s[q];
  }
  // 4. V = H^-1 J H^-1.
  std::vector<double> Hi(np * np), T(np * np, 0.0);
  for (int p = 1; p <= NPAR; ++p)
    for (int q = 1; q <= NPAR; ++q) Hi[static_cast<std::size_t>(p - 1) * np + (q - 1)] = H[packed(p, q)];
  for (std::size_t p = 0; p < np; ++p)
    for (std::size_t k = 0; k < np; ++k) {
      const double h = Hi[p * np + k];
      if (h == 0.0) continue;
      for (std::size_t q = 0; q < np; ++q) T[p * np + q] += h * J[k * np + q];
    }
  for (int p = 1; p <= NPAR; ++p)
    for (int q = 1; q <= p; ++q) {
      double v = 0.0;
      for (std::size_t k = 0; k < np; ++k)
        v += T[static_cast<std::size_t>(p - 1) * np + k] * Hi[k * np + static_cast<std::size_t>(q - 1)];
      V[packed(p, q)] = v;
    }
  if (a.NCONT == 0) return true;
  // 5. The covariance of the converted estimates, G V G'; H keeps the
  // unconverted one.
  std::copy(V, V + np * (np + 1) / 2, H);
  std::vector<double> G(np * np);
  GCMCOVW(a, G.data());
  for (int p = 1; p <= NPAR; ++p)
    for (int q = 1; q <= NPAR; ++q) Hi[static_cast<std::size_t>(p - 1) * np + (q - 1)] = V[packed(p, q)];
  std::fill(T.begin(), T.end(), 0.0);
  for (std::size_t p = 0; p < np; ++p)
    for (std::size_t k = 0; k < np; ++k) {
      const double e = G[p * np + k];
      if (e == 0.0) continue;
      for (std::size_t q = 0; q < np; ++q) T[p * np + q] += e * Hi[k * np + q];
    }
  for (int p = 1; p <= NPAR; ++p)
    for (int q = 1; q <= p; ++q) {
      double v = 0.0;
      for (std::size_t k = 0; k < np; ++k)
        v += T[static_cast<std::size_t>(p - 1) * np + k] * G[static_cast<std::size_t>(q - 1) * np + k];
      V[packed(p, q)] = v;
    }
  return true;
}

namespace {

// The estimate behind each correlation of the group's list (continuous
// variables first, pairs (2,1), (3,1), (3,2), ...): 0 for the continuous
// variables' own, else its place among POLYGCM's parameters (each item's
// correlations with the continuous variables, then the items' pairs).
std::vector<int> correlation_estimates(int NCONT, int NCATV) {
  const int nv = NCONT + NCATV;
  std::vector<int> estimate;
  for (int r = 2; r <= nv; ++r)
    for (int q = 1; q < r; ++q) {
      const int k = r - NCONT;
      if (k < 1)
        estimate.push_back(0);
      else if (q <= NCONT)
        estimate.push_back((k - 1) * NCONT + q);
      else
        estimate.push_back(NCONT * NCATV + (k - 1) * (k - 2) / 2 + (q - NCONT));
    }
  return estimate;
}

}  // namespace

void GCMMOVE(int NCONT, int NCATV, const double* V, double* C) {
  if (NCONT == 0) {
    const std::size_t npair = static_cast<std::size_t>(NCATV) * static_cast<std::size_t>(NCATV - 1) / 2;
    std::copy(V, V + npair * (npair + 1) / 2, C);
    return;
  }
  const std::vector<int> estimate = correlation_estimates(NCONT, NCATV);
  const int c0 = NCONT * (NCONT - 1) / 2;
  for (int p = c0 + 1; p <= static_cast<int>(estimate.size()); ++p)
    for (int q = 1; q <= p; ++q)
      C[packed(p, q)] = q <= c0 ? 0.0
                                : V[packed(estimate[static_cast<std::size_t>(p - 1)],
                                           estimate[static_cast<std::size_t>(q - 1)])];
}

void pairwise_threshold_weights(int NCONT, int NCATV, const std::int32_t* NCAT, const double* V, double N,
                                double* A) {
  std::vector<int> estimate = correlation_estimates(NCONT, NCATV);
  int first = NCONT * NCATV + NCATV * (NCATV - 1) / 2;
  for (int k = 0; k < NCATV; ++k)
    for (int t = 1; t < NCAT[k]; ++t) estimate.push_back(++first);
  const int n = static_cast<int>(estimate.size());
  for (int p = 1; p <= n; ++p)
    for (int q = 1; q <= p; ++q) {
      const int e = estimate[static_cast<std::size_t>(p - 1)], f = estimate[static_cast<std::size_t>(q - 1)];
      A[packed(p, q)] = e > 0 && f > 0 ? N * V[packed(e, f)] : 0.0;
    }
}

bool RITEGCM(Run& run, int unit, const PairwiseArguments& a, const double* V) {
  const int M1 = a.MAXCAT + 1;
  const int NPAR = pairwise_parameters(a);
  const std::size_t nth = static_cast<std::size_t>(a.NCATV) * static_cast<std::size_t>(M1);
  const std::size_t nv = static_cast<std::size_t>(NPAR) * static_cast<std::size_t>(NPAR + 1) / 2;
  UnitWrite w = run.units.write_unformatted(unit, &M1, sizeof M1);
  if (w.ok)
    w = run.units.write_unformatted(unit, a.NCAT, sizeof(std::int32_t) * static_cast<std::size_t>(a.NCATV));
  if (w.ok) w = run.units.write_unformatted(unit, a.TH, sizeof(double) * nth);
  if (w.ok) w = run.units.write_unformatted(unit, V, sizeof(double) * nv);
  if (w.ok) return true;
  report_blank(run);
  report(run, " " + w.message);
  run.NERR += 1;
  return false;
}

void POLYGCM(Run& run, PairwiseArguments& a) {
  const int K = a.NCATV;
  const int NPAR = pairwise_parameters(a);
  const int NCON = a.NCON;
  const int NB = NPAR + NCON + 1;
  const std::size_t nb = static_cast<std::size_t>(NB);
  const PairwiseCells c = pairwise_cells(a, nullptr);

  // 1. The pair tables; 2. KD.
  std::vector<std::int32_t> n(static_cast<std::size_t>(a.MAXCAT) * static_cast<std::size_t>(a.MAXCAT) *
                              static_cast<std::size_t>(std::max(K * (K - 1) / 2, 1)));
  pair_tables(K, a.MAXCAT, a.NCAT, a.X, a.LDX, a.NCASE, n.data());
  std::vector<int> KD(nb);
  for (int i = 1; i <= NB; ++i) KD[static_cast<std::size_t>(i - 1)] = i * (i - 1) / 2;
  std::vector<double> theta(nb, 0.0), g(nb, 0.0), info(nb * (nb + 1) / 2, 0.0), d(nb, 0.0), diag(nb),
      toler(nb), row(nb);
  std::vector<float> L(nb, 0.0f), H(nb, 0.0f);
  std::vector<std::int32_t> kinds(nb);

  // 3. The start weights; 4, 5. the /THRESHOLDS values, then the
  // constraint check.
  if (a.NCONT > 0) MVPOLYS(a, 0);
  float alpha = 0.0f;
  MVTHETA(a, theta.data(), L.data(), H.data(), d.data(), alpha, -1);
  if (!CHKTHR(run, NCON, NPAR, a.A, a.b, theta.data())) return;
  // Held thresholds are no parameters of the step: STEP passes over them,
  // and the change criterion counts the others only.
  std::vector<bool> held(static_cast<std::size_t>(NPAR), false);
  {
    int p = K * (K - 1) / 2 + a.NCONT * K;
    for (int k = 1; k <= K; ++k)
      for (int cc = 2; cc <= a.NCAT[k - 1]; ++cc, ++p)
        held[static_cast<std::size_t>(p)] =
            a.StartCodes != nullptr && a.StartCodes[static_cast<std::size_t>(cc - 1) * K + (k - 1)] < 0;
  }
  const bool cases = a.NCONT > 0;
  auto objective = [&]() { return cases ? GCMLIKE(a) : GCMLIKD(c, n.data()); };
  auto information = [&](double* out) {
    if (cases)
      GCMHESS(run, a, out);
    else if (run.SPECIFICATIONS.ISEOPT == 1)
      GCMHESD(run, c, n.data(), NPAR, out);
    else
      GCMHSDO(run, c, n.data(), NPAR, out);
  };

  // 6, 7.
  double F0 = objective();
  bool converged = false;
  int it = 1;
  while (it <= a.limit) {
    if (cases)
      GCMGRAD(run, a, g.data());
    else
      GCMGRDD(run, c, n.data(), g.data());
    information(info.data());
    MVTHETA(a, theta.data(), L.data(), H.data(), d.data(), alpha, 0);
    for (int p = 0; p < NB; ++p)
      kinds[static_cast<std::size_t>(p)] = p < NPAR ? (held[static_cast<std::size_t>(p)] ? 50 : 20) : 30;
    StepArguments s;
    s.A = info.data();
    s.C = a.A;
    s.CC = a.b;
    s.X = theta.data();
    s.G = g.data();
    s.PMIN = L.data();
    s.PMAX = H.data();
    s.STATUS = kinds.data();
    s.DELTA = d.data();
    s.DIAG = diag.data();
    s.TOLER = toler.data();
    s.ROW = row.data();
    s.KD = KD.data();
    s.NPAR = NPAR;
    s.NCON = NCON;
    s.NPC = NPAR + NCON;
    s.NSTEP = NB;
    s.NCORNER = NB * (NB + 1) / 2;
    s.CORNER = 1.0;
    s.TOL = run.TECH.TOL;
    s.LDC = std::max(NPAR, 1);
    s.MODE = it == a.limit ? -1 : 0;
    STEP(run, s);
    float delta = 0.0f;
    int counted = 0;
    for (int p = 0; p < NPAR; ++p) {
      if (held[static_cast<std::size_t>(p)]) {
        d[static_cast<std::size_t>(p)] = 0.0;
        continue;
      }
      delta += static_cast<float>(std::fabs(d[static_cast<std::size_t>(p)]));
      ++counted;
    }
    if (counted > 0) delta /= static_cast<float>(counted);
    if (delta <= run.TECH.CONVCR) {
      converged = true;
      break;
    }
    // 7.9. The line search.
    const double target = F0 + 1e-7 * std::fabs(F0);
    float sa[3] = {0.0f, 0.0f, 0.0f}, sf[3] = {static_cast<float>(F0), 0.0f, 0.0f};
    bool sok[3] = {true, false, false};
    int count = 0;
    bool accepted = false;
    std::vector<double> q(static_cast<std::size_t>(K) * static_cast<std::size_t>(K + 1) / 2);
    for (;;) {
      NEWALF(0.001f, count, sa, sf, sok, alpha);
      if (count <= 0) break;
      MVTHETA(a, theta.data(), L.data(), H.data(), d.data(), alpha, 1);
      std::copy(a.R, a.R + q.size(), q.begin());
      int fail = 0;
      DPPFA(q.data(), K, fail);
      if (fail != 0) continue;  // an indefinite trial gets no value: NEWALF halves alpha
      const double F = objective();
      if (F < target) {
        F0 = F;
        accepted = true;
        break;
      }
      sf[1] = static_cast<float>(F);
      sok[1] = true;
    }
    if (!accepted) break;
    ++it;
  }
  // 8. The estimates held in theta: a rejected trial is undone.
  alpha = 0.0f;
  MVTHETA(a, theta.data(), L.data(), H.data(), d.data(), alpha, 1);
  if (!converged) {
    report_blank(run);
    report(run, " *** WARNING *** MAXIMUM PAIRWISE LIKELIHOOD ESTIMATION DID NOT CONVERGE.");
  }
  // 9, 10, 11. The information at the final estimates and the covariance.
  std::vector<double> Hf(static_cast<std::size_t>(NPAR) * static_cast<std::size_t>(NPAR + 1) / 2);
  information(Hf.data());
  if (!GCMCOV(run, a, Hf.data(), a.V)) return;
  if (a.ACOV != nullptr) GCMMOVE(a.NCONT, K, a.V, a.ACOV);
  // 12. The unconditional model's estimates.
  if (cases) {
    GCMTRAN(a);
    MVPOLYS(a, 1);
  }
}

}  // namespace zav
