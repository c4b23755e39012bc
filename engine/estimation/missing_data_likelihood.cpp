// The likelihood of incomplete raw data by missing-data pattern (FUNSUB)
// and the expected information over the patterns (FISHER).
//
// Under data missing at random the observed-data log-likelihood of the
// cases of pattern k is that of the normal distribution of their observed
// variables, N(mu_k, Sigma_k), mu_k and Sigma_k the parts of the model
// moments on those variables (Finkbeiner 1979; Arbuckle 1996). Its
// expected information is the sum over patterns of the complete-data form
// with the pattern's own weight W_k = Sigma_k^-1, zero-embedded to the
// full order:
//   I_ab = 1/2 sum_k n_k tr(W_k dSigma_a W_k dSigma_b),
// which a moment-form model (the constant last, present in every pattern)
// gives for the means too: the augmented moment matrix's inverse holds
// Sigma^-1 and the means' part 2 dmu_a' Sigma^-1 dmu_b (Browne and Arminger
// 1995). An absent variable still shapes the moments of the present ones
// (V2 = b V1 + E2 with V1 absent keeps b and V1's variance in Var V2), so
// the code matrices stay whole: only W_k changes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav {

double FUNSUB(Run& run, const IncompleteData& data, int columns, int p, const double* mu, const double* sigma,
              int iteration, bool& bad, bool casewise) {
  double* D = data.cases;
  const int LD = data.ld;
  const MissingPatterns& pt = data.patterns;
  bad = false;
  double F = 0.0;
  const bool weighted = pt.weight_column > 0;
  const int out = casewise ? columns + (iteration < 0 ? 2 : 1) : 0;
  std::vector<int> index;
  std::vector<double> sub, cross, resid;
  std::vector<int> ipv(static_cast<std::size_t>(p) + 1);
  std::vector<double> w1(static_cast<std::size_t>(p) + 1), d1(static_cast<std::size_t>(p) + 1);
  int first = 1;
  for (int k = 1; k <= pt.count; ++k) {
    const int last = pt.ends[k - 1];
    const std::int32_t* bits = pt.bits + static_cast<std::size_t>(k - 1) * pt.words;
    auto x = [&](int i, int j) -> double& { return D[static_cast<std::size_t>(j - 1) * LD + i - 1]; };
    const bool skipped = weighted && !pattern_observed(bits, pt.words, pt.weight_column);
    index.clear();
    for (int j = 1; j <= p; ++j)
      if (pattern_observed(bits, pt.words, j)) index.push_back(j);
    const int m = static_cast<int>(index.size());
    if (skipped || m == 0) {
      if (casewise)
        for (int i = first; i <= last; ++i) x(i, out) = 0.0;
      first = last + 1;
      continue;
    }
    const std::size_t m2 = static_cast<std::size_t>(m) * (m + 1) / 2;
    sub.assign(m2, 0.0);
    cross.assign(m2, 0.0);
    resid.assign(static_cast<std::size_t>(m), 0.0);
    for (int a = 1; a <= m; ++a)
      for (int b = 1; b <= a; ++b) sub[packed_place(a, b)] = sigma[packed_place(index[a - 1], index[b - 1])];
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, m, sub.data(), {ipv.data(), w1.data(), d1.data()}, run.TECH.TOL, iteration, "SIGOOFUN",
           logdet, det, code);
    if (code == 1) bad = true;
    for (int i = first; i <= last; ++i) {
      const double w = weighted ? x(i, pt.weight_column) : 1.0;
      for (int a = 0; a < m; ++a) resid[a] = x(i, index[a]) - mu[index[a] - 1];
      if (casewise) {
        for (int a = 1; a <= m; ++a)
          for (int b = 1; b <= a; ++b) cross[packed_place(a, b)] = w * resid[a - 1] * resid[b - 1];
        const double c = logdet + TRACE(sub.data(), cross.data(), m);
        F += c;
        x(i, out) = c;
      } else {
        for (int a = 1; a <= m; ++a)
          for (int b = 1; b <= a; ++b) cross[packed_place(a, b)] += w * resid[a - 1] * resid[b - 1];
      }
    }
    if (!casewise) F += (last - first + 1) * logdet + TRACE(sub.data(), cross.data(), m);
    first = last + 1;
  }
  return F;
}

bool FISHER(Run& run, const GroupModel& g, const double* moments, const double* W, const IncompleteData& data,
            double* H, int C, float D, double* products) {
  const MissingPatterns& pt = data.patterns;
  const int complete_cases = data.complete_cases, ld = data.ld;
  const double* cases = data.cases;
  const double total = data.weight_total;
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NPAR = b.NFREE, P = b.NVOBS;
  const std::size_t nv2 = static_cast<std::size_t>(NV) * (NV + 1) / 2;
  auto h = [&](int a, int c) -> double& {
    return H[static_cast<long>(C) * a + static_cast<long>(a) * (a - 1) / 2 + c - 1];
  };
  for (int a = 1; a <= NPAR; ++a)
    for (int c = 1; c <= a; ++c) h(a, c) = 0.0;
  bool ok = true;
  const bool weighted = pt.weight_column > 0;
  PatternSweep sweep(NV);
  std::vector<int> present(static_cast<std::size_t>(NV) + 1, 1);
  std::vector<double> Wp(nv2 + 1), zero(nv2 + 1, 0.0), gstar(static_cast<std::size_t>(NPAR) + 1),
      trace(static_cast<std::size_t>(NPAR) + 1);
  std::vector<double> G(static_cast<std::size_t>(NPAR) * (NPAR + 1) / 2 + 1);
  int first = 1;
  for (int u = 1; u <= pt.count; ++u) {
    const int last = pt.ends[u - 1];
    const std::int32_t* bits = pt.bits + static_cast<std::size_t>(u - 1) * pt.words;
    const double* weight = W;
    if (!(u == 1 && complete_cases > 0)) {
      if (weighted && !pattern_observed(bits, pt.words, pt.weight_column)) {
        first = last + 1;
        continue;
      }
      // The model variables as the pattern has them; the constant of a
      // moment-form group (beyond NVOBS) is always there.
      for (int v = 1; v <= NV; ++v) present[v - 1] = v > P || pattern_observed(bits, pt.words, v) ? 1 : 0;
      if (!sweep.to(moments, present.data())) ok = false;
      std::fill(Wp.begin(), Wp.end(), 0.0);
      for (int i = 1; i <= NV; ++i)
        for (int j = 1; j <= i; ++j)
          if (present[i - 1] && present[j - 1] && sweep.swept[i - 1] && sweep.swept[j - 1])
            Wp[packed_place(i, j)] = -sweep.at(i, j);
      weight = Wp.data();
    }
    CGSTAR(run, g, zero.data(), weight, gstar.data(), trace.data(), products);
    CH(run, products, G.data(), 0, D);
    double z = 0.0;
    if (weighted) {
      for (int i = first; i <= last; ++i)
        z += cases[static_cast<std::size_t>(pt.weight_column - 1) * ld + i - 1];
    } else {
      z = last - first + 1;
    }
    for (int a = 1; a <= NPAR; ++a)
      for (int c = 1; c <= a; ++c) h(a, c) += z * G[packed_place(a, c)];
    first = last + 1;
  }
  if (total > 0)
    for (int a = 1; a <= NPAR; ++a)
      for (int c = 1; c <= a; ++c) h(a, c) /= total;
  return ok;
}

}  // namespace zav
