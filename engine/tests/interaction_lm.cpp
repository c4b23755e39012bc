// The Lagrange multiplier test of a latent interaction model fitted by LS:
// the gradient and information of the expanded model come from the same
// extended moment vector the estimation fitted (the central covariances,
// the means and the third-order moments), with the products' moments
// refreshed at the expanded model's values, weighted by the identity (LS)
// or by the inverse of the extended moments' Gamma (AGLS); with the ROBUST
// option also the middle matrix of the robust test from that Gamma.
#include <algorithm>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"
#include "tests/interactions.h"

namespace zav {

bool interaction_swept_weight(Run& run, std::vector<double>& gamma, int n, int constant) {
  if (gamma.size() != static_cast<std::size_t>(n) * (n + 1) / 2 || constant < 1 || constant > n) return false;
  for (long long j = 1; j <= n; ++j) {
    const long long hi = std::max<long long>(constant, j), lo = std::min<long long>(constant, j);
    gamma[static_cast<std::size_t>(hi * (hi - 1) / 2 + lo - 1)] = j == constant ? 1.0 : 0.0;
  }
  std::vector<int> ipv(static_cast<std::size_t>(n), 1);
  std::vector<double> w(static_cast<std::size_t>(n) + 1), d(static_cast<std::size_t>(n) + 1);
  int nleft = 0;
  double logdet = 0.0;
  bool negative = false, posdef = true;
  PVTSYM(n, gamma.data(), ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, negative, posdef);
  return nleft == 0 && posdef;
}

bool interaction_lm_gradient_information(Run& run, const GroupModel& g, const std::int32_t* table,
                                         double* values, const double* S, float w, bool distribution_free,
                                         const LmGradientInformation& out, int group) {
  double *H = out.H, *h = out.h;
  std::vector<double>* middle = out.middle;
  const BWVarsRecord& b = run.BWVARS;
  // The group's block after those of the groups before it, and its Gamma
  // after theirs (NV2 + N3RD of each, packed).
  std::size_t gamma_at = 0;
  for (int k = 1; k < group; ++k) {
    const int n = std::max(table[0], 0);
    int counted = n;
    INTCNT(run, counted, table + 1);
    const std::size_t nv = static_cast<std::size_t>(run.count(k, GC_NDV) + run.count(k, GC_NIV)),
                      m = nv * (nv + 1) / 2 + static_cast<std::size_t>(run.INTCOM.ThirdOrderCount);
    gamma_at += m * (m + 1) / 2;
    table += 1 + 4 * n;
    values += 2 * n;
  }
  const std::int32_t* records = table + 1;
  int count = table[0];
  INTCNT(run, count, records);
  const int NV = b.NV, NV2 = b.NV2, M = b.M, N = b.N, n = NV2 + run.INTCOM.ThirdOrderCount;
  const int K = std::max(b.NFREE, 1);
  std::vector<std::int32_t> pairs(2 * static_cast<std::size_t>(N), 0);
  std::vector<double> ximean(static_cast<std::size_t>(N), 0.0),
      phi3(static_cast<std::size_t>(N) * N * N, 0.0), total(static_cast<std::size_t>(M) * N, 0.0),
      e(static_cast<std::size_t>(n), 0.0);
  // The model moments with the products' (co)variances and means, and
  // the residual Sigma - S followed by the third-order residuals.
  INTPAT(run, records, count, g.ISG, pairs.data());
  INTPH2(run, pairs.data(), g.ISP, g.PHIR(run), g.PHIR1(run), ximean.data());
  model_sigma(run, g, e.data(), 0, false);
  for (int t = 0; t < M; ++t)
    for (int i = 0; i < N; ++i) total[static_cast<std::size_t>(i) * M + t] = g.CNU[t * N + i];
  INTSIGM(run, total.data(), e.data(), NV);
  for (int r = 0; r < NV2; ++r) e[r] -= S[r];
  // The constant's own moment is no datum.
  e[static_cast<std::size_t>(NV2) - 1] = 0.0;
  INTSIG3(run, records, count, values, {g.ISP, g.ISG, g.PHIR(run), g.PHIR1(run)}, total.data(),
          e.data() + NV2, pairs.data(), ximean.data(), phi3.data());
  // The identity weight, as ADFSUB holds a weight after its sweep: -I.
  std::vector<double> weight(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0), moments(S, S + NV2),
      delta(static_cast<std::size_t>(n) * K), D(static_cast<std::size_t>(NV) * std::max(N, 1)),
      E(static_cast<std::size_t>(NV) * std::max(M, 1));
  for (long long i = 1; i <= n; ++i) weight[static_cast<std::size_t>(i * (i + 1) / 2 - 1)] = -1.0;
  if (distribution_free) {
    // AGLS: Gamma of the extended moments as swept, the constant's own
    // moment an identity row (as in the estimation's AGLS pass).
    const std::vector<double>& all = run.InteractionFourthMoments;
    if (all.size() < gamma_at + weight.size()) return false;
    std::copy(all.begin() + static_cast<long>(gamma_at),
              all.begin() + static_cast<long>(gamma_at + weight.size()), weight.begin());
    if (!interaction_swept_weight(run, weight, n, NV2)) return false;
  }
  std::vector<int> KD(static_cast<std::size_t>(std::max(NV, b.NCONST + b.NFREE + 1)) + 1);
  std::vector<std::int32_t> status(static_cast<std::size_t>(K) + 1, 0);
  InteractionDerivativeInputs in;
  in.records = records;
  in.count = count;
  in.isp = g.ISP;
  in.phir = g.PHIR(run);
  in.phir1 = g.PHIR1(run);
  in.isg = g.ISG;
  in.isb = g.ISB;
  in.total = total.data();
  in.inverse = b.NOBOFF ? nullptr : g.BINV;
  in.second_order_rows = NV2;
  AdfArguments x;
  x.g = &g;
  x.delta = delta.data();
  x.ld = n;
  x.moments = n;
  x.e = e.data();
  x.S = moments.data();
  x.status = status.data();
  x.gamma = weight.data();
  x.KD = KD.data();
  x.D = D.data();
  x.E = E.data();
  x.o = w;
  x.iteration = -1;
  x.h = h;
  x.H = H;
  x.interaction = &in;
  x.interaction_mode = 1;
  ADFSUB(run, x);
  if (x.failed) return false;
  // The product (co)variances follow their factors' covariances: their
  // columns are 0 (moved onto the factors'), and a unit diagonal keeps
  // them apart from the others where the information is inverted whole.
  std::vector<std::int32_t> flags(static_cast<std::size_t>(K) + 1, 0);
  INTDIR(run, pairs.data(), g.ISP, flags.data(), false);
  for (long long i = 0; i < b.NFREE; ++i)
    if (flags[static_cast<std::size_t>(i)] != 0 && H[i * (i + 3) / 2] == 0.0) H[i * (i + 3) / 2] = 1.0;
  if (middle == nullptr) return true;
  // The robust middle matrix 2w T' Gamma T, T = E Delta with E the
  // identity less the constant's own moment.
  const std::vector<double>& all = run.InteractionFourthMoments;
  middle->clear();
  const std::size_t own = static_cast<std::size_t>(n) * (n + 1) / 2;
  if (all.size() < gamma_at + own) return true;
  const double* gamma = all.data() + gamma_at;
  for (int r = 0; r < K; ++r) delta[static_cast<std::size_t>(r) * n + NV2 - 1] = 0.0;
  auto G = [&](int r, int c) {  // 0-based, packed symmetric
    if (r < c) std::swap(r, c);
    return gamma[static_cast<std::size_t>(r) * (r + 1) / 2 + c];
  };
  const int np = b.NFREE;
  std::vector<double> y(static_cast<std::size_t>(n));
  middle->assign(static_cast<std::size_t>(np) * (np + 1) / 2, 0.0);
  for (int i = 0; i < np; ++i) {
    const double* di = delta.data() + static_cast<std::size_t>(i) * n;
    for (int r = 0; r < n; ++r) {
      double v = 0.0;
      for (int c = 0; c < n; ++c) v += G(r, c) * di[c];
      y[static_cast<std::size_t>(r)] = v;
    }
    for (int j = 0; j <= i; ++j) {
      const double* dj = delta.data() + static_cast<std::size_t>(j) * n;
      double v = 0.0;
      for (int r = 0; r < n; ++r) v += y[static_cast<std::size_t>(r)] * dj[r];
      (*middle)[static_cast<std::size_t>(i) * (i + 1) / 2 + j] = 2.0 * static_cast<double>(w) * v;
    }
  }
  return true;
}

bool interaction_lm_extended(const Run& run, const std::int32_t* table) {
  return table != nullptr && table[0] > 0 && run.INTCOM.InteractionProductTotal > 0;
}

bool interaction_lm_distribution_free(const Run& run, int method) {
  return method == 4 && run.INTCOM.InteractionProductTotal == 2 && !run.InteractionFourthMoments.empty();
}

bool interaction_lm_robust(const Run& run) {
  return run.SPECIFICATIONS.JROBST == 1 && run.INTCOM.InteractionProductTotal == 1 &&
         run.RunTotals.JNCON == run.INTCOM.NINCON && !run.InteractionFourthMoments.empty();
}

}  // namespace zav
