// Copies of the estimate vector between passes (MOVECE), the sign of its
// Beta blocks (RFIBCE) and the decisions on the elliptical and
// distribution-free follow-up passes (PREELP, PREADF).
//
// The estimate vector holds, group after group, the free Phi, Gamma and
// Beta values, then the estimated thresholds, then after all groups the
// fixed values of each group (Phi, Gamma, Beta). Beta values are in the
// working I - B sign unless run.BetaPrintedSign says that the report has
// turned them to the printed sign; they are turned back only then.
#include <algorithm>
#include <string>

#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"

namespace zav {

namespace {

int thresholds_in_ce(const Run& run) {
  return run.BWVARS.CategoricalList[kMaxListVariables] > 0 ? run.ThresholdTotal * run.NGRDEF : 0;
}

void negate(double* x, int n) {
  for (int i = 0; i < n; ++i) x[i] = 0.0 - x[i];
}

}  // namespace

void RFIBCE(Run& run, double* ce, int after_free, int mode) {
  if (!run.BetaPrintedSign || mode <= 0) return;
  int free_at = 0;
  int fixed_at = run.RunTotals.JLPGB + after_free;
  for (int g = 1; g <= std::max(1, run.NGRDEF); ++g) {
    const std::int32_t* c = run.GroupCounts[g - 1];
    const int nfphi = c[GC_NFPHI - 1], nfgam = c[GC_NFGAM - 1], nfbet = c[GC_NFBET - 1];
    const int nxphi = c[GC_NXPHI - 1], nxgam = c[GC_NXGAM - 1], nxbet = c[GC_NXBET - 1];
    negate(ce + fixed_at + nxphi + nxgam, nxbet);
    if (mode == 2) negate(ce + free_at + nfphi + nfgam, nfbet);
    free_at += c[GC_NFREE - 1];
    fixed_at += nxphi + nxgam + nxbet;
  }
  run.BetaPrintedSign = false;
}

void MOVECE(Run& run, double* dst, const double* src, int mode) {
  std::copy(src, src + run.RunTotals.JLPGB, dst);
  if (mode != 0) RFIBCE(run, dst, thresholds_in_ce(run), mode);
}

void PREELP(Run& run, int& pass, double* CE, const double* StartCE, double* sigma, const double* sigma_copy,
            int& restart, int& limit, int method) {
  restart = 0;
  pass = 0;
  if ((method == 1 && run.SPECIFICATIONS.KKELS == 1) || (method == 2 && run.SPECIFICATIONS.KKEGL == 1) ||
      (method == 3 && run.SPECIFICATIONS.KKEML == 1))
    pass = 1;
  if (pass == 0) return;
  if (run.TECH.ARBELP == 1) {
    restart = -1;
    MOVECE(run, CE, StartCE, 1);
    limit = std::max(run.TECH.ITRELP, run.TECH.ITENOR);
    return;
  }
  std::copy(sigma_copy, sigma_copy + run.BWVARS.NV2, sigma);
  RFIBCE(run, CE, thresholds_in_ce(run), 2);
  limit = run.TECH.ITRELP;
}

void PREADF(Run& run, int& pass, double* CE, const double* StartCE, double* sigma, const double* sigma_copy,
            int& limit, int& restart) {
  pass = 0;
  restart = 0;
  if (run.BWVARS.IADF > 1) {
    pass = 1;
    if (run.BWVARS.NCASES < run.BWVARS.NV2 && run.ADFSIZ != 0) {
      const std::string in(15, ' ');
      report_blank(run);
      report_blank(run);
      report(run, in + std::string(61, '*'));
      report(run, in + "*" + std::string(59, ' ') + "*");
      report(run, in + "*     ARBITRARY DISTRIBUTION THEORY ESTIMATION ABORTED.     *");
      report(run, in + "*  SAMPLE SIZE IS TOO SMALL TO YIELD MEANINGFUL ESTIMATES.  *");
      report(run, in + "*" + std::string(59, ' ') + "*");
      report(run, in + std::string(61, '*'));
      pass = 0;
    }
  }
  if (pass != 1) return;
  if (run.TECH.ARBADF == 1) {
    MOVECE(run, CE, StartCE, 1);
    restart = -1;
  } else {
    std::copy(sigma_copy, sigma_copy + run.BWVARS.NV2, sigma);
    RFIBCE(run, CE, thresholds_in_ce(run), 2);
  }
  limit = run.TECH.ITRADF;
}

}  // namespace zav
