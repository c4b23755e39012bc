// SAVE4: the Lagrange multiplier test phase of a one-group run, and LMNOR,
// the LM statistics it hands to the report. The phase builds the expanded
// model (the estimated model with every candidate of the LMTEST settings
// added as a parameter at its fixed value), checks the memory the phase
// needs, reads what the estimation left on unit 1 (the multipliers of the
// equality constraints with their covariance matrix, and the model-based
// standard deviations the report appended), tests the constraints (LMCON),
// and forms the gradient and the expected information of the expanded
// model at the estimates:
//     g_k = -w G*_k,  G*_k = tr[W (Sigma - S) W dSigma_k],
//     H_ab = w tr[W dSigma_a W dSigma_b],
// w = (n_g - 1) / 2 / (N - G), W = Sigma^-1 (ML), S^-1 (GLS) or I (LS).
// The gradient of a free parameter is (near) zero; that of a candidate is
// its unscaled multiplier. LMREAD then prints the tests.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "model/index_lists.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/labels.h"
#include "tests/lm_model.h"
#include "tests/tests.h"
#include "tests/tests_internal.h"

namespace zav {

namespace {

// What the estimation left on unit 1 for the phase.
struct ScratchRecords {
  std::vector<double> V;       // packed JNCON x JNCON multiplier covariance
  std::vector<double> lambda;  // JNCON multipliers
  std::vector<double> sd_dep, sd_ind;
  bool complete = false;
};

// LMHCON: the records of the estimation, then the report's standard
// deviations right behind them.
ScratchRecords LMHCON(Run& run) {
  ScratchRecords r;
  const int unit = run.IOUNIT.job_scratch, q = run.JNCON;
  const BWVarsRecord& b = run.BWVARS;
  if (!run.units.is_open(unit)) return r;
  run.units.rewind(unit);
  std::vector<unsigned char> rec;
  auto reals = [&](std::vector<double>& out, std::size_t n) {
    out.assign(n, 0.0);
    if (!run.units.read_unformatted(unit, rec)) return false;
    const std::size_t bytes = std::min(rec.size(), n * sizeof(double));
    if (bytes > 0) std::memcpy(out.data(), rec.data(), bytes);
    return true;
  };
  bool ok = run.units.read_unformatted(unit, rec) && run.units.read_unformatted(unit, rec);
  if (ok && q > 0) {
    std::vector<double> row;
    for (int k = 1; k <= q && ok; ++k) ok = reals(row, static_cast<std::size_t>(run.JLPGB));
    r.V.assign(static_cast<std::size_t>(q) * (q + 1) / 2, 0.0);
    for (int k = 1; k <= q && ok; ++k) {
      ok = reals(row, static_cast<std::size_t>(k));
      std::copy(row.begin(), row.begin() + k, r.V.begin() + static_cast<long>(k) * (k - 1) / 2);
    }
    ok = ok && reals(r.lambda, static_cast<std::size_t>(q));
  }
  ok = ok && reals(r.sd_dep, static_cast<std::size_t>(b.M)) && reals(r.sd_ind, static_cast<std::size_t>(b.N));
  r.complete = ok;
  return r;
}

// The words the phase needs, by its work-array regions (one group, no
// robust test, expected information).
long long required_words(const Run& run, const LmGroupModel& m) {
  const BWVarsRecord& b = run.BWVARS;
  const long long L = m.LPGBM, J = run.JNCON, D = J + L + 1, M = b.M, N = b.N, p = b.NV, ps = b.NV2;
  const long long nxlm = 0;
  long long w = (L + J) + 2 * L + 2 * (M + N) + 2LL * m.LGAMM + m.LBETM + m.MPHAIM + 3 * D + 2 * ps +
                2 * std::max(L, nxlm + J) + (J + L + 2) * (J + L + 1) +
                std::max((nxlm + J) * L, 2 * J * run.JLPGB) + (J + nxlm) +
                std::max(L + run.LMTINF.NLMAPR, nxlm) + 2 * ps;
  long long F =
      10 * M * N + 4 * M * M + 4 * N * N + 2 * M * (M + 1) + N * (N + 1) + 4 * N * p + 2 * M * p + 2 * L;
  F += (run.GroupOptionWords[0] & 3) == 0 ? 4 * p : 2 * (p * p + (ps + 2) * b.NFREE);
  w += std::max(F, 2 * (N + M + L + 5 * D));
  return w;
}

// The route of this version: covariance structures by LS, GLS or ML with
// the expected information.
const char* route_not_built(const Run& run, int method) {
  const BWVarsRecord& b = run.BWVARS;
  if (method < 1 || method > 3) return "THE LAGRANGE MULTIPLIER TEST FOR THIS METHOD";
  if (b.IANALY != 0 || run.CorrelationStructureCount > 0)
    return "THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS";
  if (run.InformationKind != 1 || run.MissingMode == kMissingML)
    return "THE LAGRANGE MULTIPLIER TEST WITH OBSERVED INFORMATION";
  if (run.KanoCorrection > 0 || run.KKEGL == 1 || run.KKEML == 1 || run.KKELS == 1)
    return "THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL OR KURTOSIS THEORY";
  return nullptr;
}

// The gradient and information of the expanded model of the current
// group at its start values, into GST(1..K) and the leading block of HBLM.
bool expanded_gradient_information(Run& run, const LmGroupModel& m, const double* FIXED, const double* S,
                                   int method, double* HBLM, double* GST) {
  BWVarsRecord& b = run.BWVARS;
  const BWVarsRecord kept = b;
  std::int32_t kept_counts[kGroupCountItems];
  std::copy(run.GroupCounts[0], run.GroupCounts[0] + kGroupCountItems, kept_counts);
  const std::int32_t kept_max[5] = {run.MaxM, run.MaxN, run.MaxNFREE, run.MaxNV, run.MaxNIFNDF};
  const int M = b.M, N = b.N, NV = b.NV, NV2 = b.NV2;
  b.NFPHI = m.NFRPM;
  b.NFGAM = m.NFRGM;
  b.NFBET = m.NFRBM;
  b.NFREE = m.LPGBM;
  std::vector<std::int32_t> lower(N + 1), nprh(N + 1), ngc(N + 1), ngr(M + 1), nbr(M + 1);
  std::vector<std::int32_t> lpgr(static_cast<std::size_t>(M) * N + 1),
      lpgc(static_cast<std::size_t>(M) * N + 1), lpbr(static_cast<std::size_t>(M) * M + 1),
      ipp(static_cast<std::size_t>(N) * N + 1);
  CINDEX(run, m.ISPM.data(), m.ISGM.data(), m.ISBM.data(), lower.data(), nprh.data(), ngc.data(), ngr.data(),
         nbr.data(), lpgr.data(), lpgc.data(), lpbr.data(), ipp.data(), 1);
  std::vector<double> cem = m.CEM, fixed(FIXED, FIXED + b.NXPHI + b.NXGAM + b.NXBET);
  if (run.BetaPrintedSign)
    for (int k = b.NXPHI + b.NXGAM; k < b.NXPHI + b.NXGAM + b.NXBET; ++k) fixed[k] = -fixed[k];
  std::vector<double> cnu(static_cast<std::size_t>(N) * M + 1), binv(static_cast<std::size_t>(M) * M + 1),
      wn(N + 1);
  std::vector<std::int32_t> iwork(M + 1);
  GroupModel g;
  g.ISP = m.ISPM.data();
  g.ISG = m.ISGM.data();
  g.ISB = m.ISBM.data();
  g.CE = cem.data();
  g.FIXED = fixed.data();
  g.NPRH = nprh.data();
  g.IPP = ipp.data();
  g.NGC = ngc.data();
  g.LPGC = lpgc.data();
  g.CNU = cnu.data();
  g.BINV = binv.data();
  g.WN = wn.data();
  g.IWORK = iwork.data();
  std::vector<double> sigma(NV2), W(NV2), R(NV2);
  model_sigma(run, g, sigma.data(), 0, false);
  bool ok = true;
  if (method == 1) {
    std::fill(W.begin(), W.end(), 0.0);
    for (int i = 1; i <= NV; ++i) W[static_cast<std::size_t>(i) * (i + 1) / 2 - 1] = 1.0;
  } else {
    W = method == 3 ? sigma : std::vector<double>(S, S + NV2);
    std::vector<int> ipv(NV + 1);
    std::vector<double> w1(NV + 1), w2(NV + 1);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, NV, W.data(), ipv.data(), w1.data(), w2.data(), run.TECH.TOL, -1, "LMWEIGHT", logdet, det,
           code);
    ok = code == 0;
  }
  if (ok) {
    for (int k = 0; k < NV2; ++k) R[k] = sigma[k] - S[k];
    std::vector<double> gstar(m.LPGBM + 1), trace(m.LPGBM + 1), products(gradient_products_size(run));
    CGSTAR(run, g, R.data(), W.data(), gstar.data(), trace.data(), products.data());
    const float w = static_cast<float>((b.NCASES - 1) * 0.5 / run.STPTST.CHIMUL);
    for (int k = 0; k < m.LPGBM; ++k) GST[k] = -static_cast<double>(w) * gstar[k];
    CH(run, products.data(), HBLM, 0, w);
  }
  b = kept;
  std::copy(kept_counts, kept_counts + kGroupCountItems, run.GroupCounts[0]);
  run.MaxM = kept_max[0];
  run.MaxN = kept_max[1];
  run.MaxNFREE = kept_max[2];
  run.MaxNV = kept_max[3];
  run.MaxNIFNDF = kept_max[4];
  return ok;
}

void singular_warning(Run& run) {
  if (!SHOWMSG(run, 2, 59)) return;
  report_blank(run);
  report(run, " *** WARNING *** LAGRANGE MULTIPLIER TEST CANNOT BE CALCULATED");
  report(run, std::string(17, ' ') + "BECAUSE OF A SINGULAR MATRIX.");
}

// LMNOR for one group.
void LMNOR(Run& run, LmGroupModel& m, const LmPhaseArguments& a, const ScratchRecords& rec, int method) {
  BWVarsRecord& b = run.BWVARS;
  const int K = m.LPGBM, J = run.JNCON, order = J + K + 1;
  // 2. The LM test on the equality constraints.
  if (J > 0) {
    if (run.REDGRD != 0) {
      report_blank(run);
      report(run, " *** THE LAGRANGE MULTIPLIER TEST ON EQUALITY CONSTRAINTS CANNOT");
      report(run, " *** BE CALCULATED WHEN THE REDUCED GRADIENT METHOD IS USED.");
    } else if (rec.V.size() == static_cast<std::size_t>(J) * (J + 1) / 2 &&
               rec.lambda.size() == static_cast<std::size_t>(J)) {
      LMCON(run, false, J, rec.V.data(), rec.lambda.data(), a.CC);
      if (run.item(OUT_LISTING) == 1) GAJO(run, -method, 0);
    }
  }
  // 3. The matrix and the gradient of the expanded model.
  std::vector<double> HBLM(static_cast<std::size_t>(order) * (order + 1) / 2, 0.0), GST(order, 0.0);
  if (!expanded_gradient_information(run, m, a.values + run.JLPGB, a.S, method, HBLM.data(), GST.data())) {
    singular_warning(run);
    return;
  }
  // GETCT: the constraint rows of the expanded model.
  std::vector<float> CTM(static_cast<std::size_t>(K) * std::max(J, 1), 0.0f), CTCM(std::max(J, 1), 0.0f);
  for (int j = 0; j < J; ++j) {
    for (int i = 0; i < K; ++i)
      if (m.ModelPlace[i] >= 0)
        CTM[static_cast<std::size_t>(j) * K + i] =
            a.C[static_cast<std::size_t>(j) * run.JLPGB + m.ModelPlace[i]];
    CTCM[j] = a.CC[j];
  }
  // Labels.
  std::string labels(8 * static_cast<std::size_t>(K) + 8, ' ');
  int count = 0;
  DBLAB(run, 1, m.ISPM.data(), labels.data(), count, b.N, b.N, b.N);
  DBLAB(run, 2, m.ISGM.data(), labels.data(), count, b.M, b.M, b.N);
  DBLAB(run, 3, m.ISBM.data(), labels.data(), count, b.M, b.M, b.M);
  LmReportInputs in;
  in.P = K;
  in.C = J;
  in.HBLM = HBLM.data();
  in.GST = GST.data();
  in.CTM = CTM.data();
  in.CTCM = CTCM.data();
  in.CEM = m.CEM.data();
  in.PMINM = m.PMINM.data();
  in.PMAXM = m.PMAXM.data();
  in.FIXFRM = m.FIXFRM.data();
  in.labels = labels.data();
  in.model = &m;
  // Without the standard deviations the standardized changes print 0.
  in.sd_dep = rec.complete ? rec.sd_dep.data() : nullptr;
  in.sd_ind = rec.complete ? rec.sd_ind.data() : nullptr;
  in.method = method;
  LMREAD(run, in);
  run.LmRetest.assign(1, LmRetestPattern{m.ISPM, m.ISGM, m.ISBM, m.FIXFRM, m.NFRPM, m.NFRGM});
}

}  // namespace

void SAVE4(Run& run, const LmPhaseArguments& a, int& lm_room) {
  RECVAR(run, 1, a.lists, 0);
  run.LmRetest.clear();
  BWVarsRecord& b = run.BWVARS;
  const int method = a.method;
  run.STPTST.ModelDf = run.LMFIT.d;
  if (const char* route = route_not_built(run, method)) {
    not_available(run, route, Unavailable::Note, false);
    return;
  }
  // 1. The heading.
  if (run.item(OUT_LISTING) == 1) GAJO(run, method, 0);
  // 2-7. The expanded model.
  const std::int32_t* ISP = a.codes;
  const std::int32_t* ISG = ISP + static_cast<long>(b.N) * (b.N + 1) / 2;
  const std::int32_t* ISB = ISG + static_cast<long>(b.M) * b.N;
  LmGroupModel m;
  MODPAT(run, ISP, ISG, ISB, m, run.NOYESV != 0 ? a.BLKLST : nullptr);
  NOFAPR(run, ISP, ISG, ISB, m, a.LMLIST, 1, 1);
  number_expanded_model(run, ISP, ISG, ISB, m, a.values, a.values + run.JLPGB, a.PMIN, a.PMAX);
  run.LMGRP.assign(1, LmGroupCounts{m.NFRPM, m.NFRGM, m.NFRBM, m.LPGBM, m.LBETM, m.MPHAIM, m.LGAMM});
  // 8. The memory check.
  const long long needed = required_words(run, m);
  lm_room = static_cast<int>(std::max<long long>(static_cast<long long>(lm_room) - needed, -2000000000LL));
  if (lm_room < 0) {
    report_blank(run);
    report(run, " *** WARNING *** LAGRANGE MULTIPLIER TEST CANNOT BE CALCULATED");
    report(run, std::string(17, ' ') + "BECAUSE OF INSUFFICIENT MEMORY.");
    return;
  }
  // 9.
  const ScratchRecords rec = LMHCON(run);
  LMNOR(run, m, a, rec, method);
}

void SAVE4G(Run& run, const LmPhaseArguments& /*a*/, int& /*lm_room*/) {
  not_available(run, "THE LAGRANGE MULTIPLIER TEST OF SEVERAL GROUPS", Unavailable::Note, false);
}

}  // namespace zav
