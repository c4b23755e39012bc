// CORRSQ, COPYEM and BENRAY.
#include "robust/corrected_rsquared.h"

#include <cmath>
#include <vector>

#include "model/code_matrices.h"
#include "model/implied_moments.h"
#include "model/index_lists.h"
#include "numerics/numerics.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// Computes how strongly each dependent variable correlates with its error-free part, by doubling
// the model and reading off implied covariances. CORRSQ has COPYEM build codes and fixed values in
// which every dependent variable gains a partner, CINDEX indexes them, CSIGMA fills a packed
// covariance matrix, and BENRAY squares the correlation of each pair. The state they share is
// run.BWVARS: it must hold the original counts while COPYEM runs, the doubled ones for CINDEX and
// CSIGMA, and the original ones again when CORRSQ returns.
int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

}  // namespace

void COPYEM(Run& run, const std::int32_t* isg, const std::int32_t* isb, const double* fixed,
            std::int32_t* isg2, std::int32_t* isb2, double* fixed2) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  const int M2 = 2 * M;
  int k = 0;
  for (int i = 0; i < b.NXPHI + b.NXGAM; ++i) fixed2[k++] = fixed[i];
  // The new value goes last among Gamma's, so Phi and Gamma values keep their places and Beta's
  // move up by one: with NXPHI 2 and NXGAM 3 it takes slot 5 and Beta starts at slot 6.
  fixed2[k++] = -1.0;
  for (int i = 0; i < b.NXBET; ++i) fixed2[k++] = -fixed[b.NXPHI + b.NXGAM + i];
  // Gamma's fixed value number k has code -k - 1, so with NXGAM 3 the added fourth value gets -5.
  const int minus_one_code = -(b.NXGAM + 1) - 1;
  // Columns grow from M to 2M rows, so entries move: with M = 2, row 1 of column 2 goes from slot
  // 2 to slot 4.
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= M2; ++i)
      isg2[static_cast<std::size_t>(j - 1) * M2 + i - 1] =
          i <= M ? isg[static_cast<std::size_t>(j - 1) * M + i - 1] : 0;
  for (int i = 1; i <= M; ++i) {
    const int e = GETED(run, i, isg, M, N);
    if (e > 0) isg2[static_cast<std::size_t>(e - 1) * M2 + M + i - 1] = minus_one_code;
  }
  // The first M rows have codes in the first M columns only, so the added variables never feed
  // back into the original equations; row M + i refers to itself and to variable i.
  for (int j = 1; j <= M2; ++j)
    for (int i = 1; i <= M2; ++i) {
      std::int32_t code = 0;
      if (i <= M && j <= M)
        code = isb[static_cast<std::size_t>(j - 1) * M + i - 1];
      else if (i > M && (j == i - M || j == i))
        code = -1;
      isb2[static_cast<std::size_t>(j - 1) * M2 + i - 1] = code;
    }
}

void BENRAY(const double* sigma, int M, int first, int last, double* result) {
  int out = 0;
  for (int i = first; i <= last; ++i) {
    // Positions from packed count from 1, hence the - 1: with M = 2 and i = 1 the covariance is
    // packed(3, 1) = 4, slot 3. Variances 4 and 1 with covariance 1.5 give 2.25 / 4 = 0.5625.
    const double f = std::fabs(sigma[packed(i, i) - 1] * sigma[packed(M + i, M + i) - 1]);
    const double c = sigma[packed(M + i, i) - 1];
    result[out++] = f == 0.0 ? 0.0 : std::fmin(1.0, c * c / f);
  }
}

void CORRSQ(Run& run, const double* phir, const double* gamr, const double* betr, const double* fixed,
            const ModelCodeMatrices& codes, bool means, double* result, int mode) {
  const std::int32_t *isp = codes.isp, *isg = codes.isg, *isb = codes.isb;
  // Everything copied from here to the maxima is written back at the end; a return added in
  // between must restore it too, or later code sees the doubled sizes.
  const BWVarsRecord saved = run.BWVARS;
  const int g = run.IGROUP;
  std::int32_t saved_counts[kGroupCountItems];
  for (int k = 0; k < kGroupCountItems; ++k) saved_counts[k] = run.GroupCounts[g - 1][k];
  const std::int32_t maxima[4] = {run.RunTotals.MaxM, run.RunTotals.MaxN, run.RunTotals.MaxNIFNDF,
                                  run.RunTotals.MaxNFREE};

  const int M = saved.NDV + saved.NDF;
  const int N = saved.NIV + saved.NIF + saved.NE + saved.ND;
  const int M2 = 2 * M;
  std::vector<std::int32_t> isg2(static_cast<std::size_t>(M2) * N), isb2(static_cast<std::size_t>(M2) * M2);
  std::vector<double> fixed2(saved.NXPHI + saved.NXGAM + 1 + saved.NXBET);
  COPYEM(run, isg, isb, fixed, isg2.data(), isb2.data(), fixed2.data());

  BWVarsRecord& b = run.BWVARS;
  // Must follow COPYEM, which takes M from NDV + NDF and would otherwise double the model twice.
  b.NDF += M;
  b.M = M2;
  b.M2 = M2 * (M2 + 1) / 2;
  b.BOFFD = 1;
  b.NXGAM += 1;
  std::vector<std::int32_t> lower(N), nprh(N), ngc(N), ngr(M2), nbr(M2);
  std::vector<std::int32_t> lpgr(static_cast<std::size_t>(M2) * N), lpgc(static_cast<std::size_t>(M2) * N);
  std::vector<std::int32_t> lpbr(static_cast<std::size_t>(M2) * M2), ipp(static_cast<std::size_t>(N) * N);
  CINDEX(run, isp, isg2.data(), isb2.data(),
         IndexLists{lower.data(), nprh.data(), ngc.data(), ngr.data(), nbr.data(), lpgr.data(), lpgc.data(),
                    lpbr.data(), ipp.data()},
         g);
  // Set again so that CSIGMA finds 1 whatever CINDEX left in the record.
  b.BOFFD = 1;

  const int order = M2 + b.NIV + b.NIF;
  std::vector<double> sigma(static_cast<std::size_t>(order) * (order + 1) / 2);
  std::vector<double> w(N), cnu(static_cast<std::size_t>(N) * M2), binv(static_cast<std::size_t>(M2) * M2);
  std::vector<std::int32_t> iwork(M2);
  std::vector<double> phi(phir, phir + saved.NFPHI), gam(gamr, gamr + saved.NFGAM);
  const ImpliedMomentArrays arrays{.ISP = isp,
                                   .NPRH = nprh.data(),
                                   .IPP = ipp.data(),
                                   .PHIR = phi.data(),
                                   .ISG = isg2.data(),
                                   .NGC = ngc.data(),
                                   .LPGC = lpgc.data(),
                                   .GAMR = gam.data(),
                                   .ISB = isb2.data(),
                                   .BETR = betr,
                                   .FIXED = fixed2.data(),
                                   .W = w.data(),
                                   .CNU = cnu.data(),
                                   .BINV = binv.data(),
                                   .IWORK = iwork.data()};
  CSIGMA(run, sigma.data(), arrays, 0, 1, false);
  if (means) {
    std::vector<double> r(sigma.size(), 0.0), v(order, 0.0);
    MMANDS(r.data(), sigma.data(), v.data(), order, 1000 + M2 + saved.NIV);
  }
  if (mode <= 0)
    BENRAY(sigma.data(), M, 1, M, result);
  else
    BENRAY(sigma.data(), M, mode, mode, result);

  run.BWVARS = saved;
  for (int k = 0; k < kGroupCountItems; ++k) run.GroupCounts[g - 1][k] = saved_counts[k];
  run.RunTotals.MaxM = maxima[0];
  run.RunTotals.MaxN = maxima[1];
  run.RunTotals.MaxNIFNDF = maxima[2];
  run.RunTotals.MaxNFREE = maxima[3];
  // Comes after the restore, so the record is written with the caller's counts in place.
  if (mode == 0) corrected_rsquared_record(run, result, M);
}

void corrected_rsquared_record(Run& run, const double* result, int M) {
  ZVIDBL(run, "ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS", result, 1, M);
}

}  // namespace zav
