// CGFI. GFI after Joreskog and Sorbom (1981): for ML 1 - tr((Sigma^-1 S -
// I)^2)/tr((Sigma^-1 S)^2), for GLS-type weights 1 - tr((S^-1 Sigma -
// I)^2)/p, for LS 1 - tr((S - Sigma)^2)/tr(S^2).
#include "robust/gfi.h"

#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// One-based position of (i, j) in a lower triangle stored by rows, with the indices in either
// order: (3, 2) and (2, 3) both give 5. Array accesses subtract 1.
int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// Works in place, so the callers hand over copies of S and Sigma. False means INVSYM returned a
// nonzero code.
bool invert(Run& run, std::vector<double>& A, int n, const char* tag, double& logdet) {
  std::vector<int> ipv(n + 1);
  std::vector<double> w1(n + 1), w2(n + 1);
  double det = 0.0;
  int code = 0;
  INVSYM(run, n, A.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, tag, logdet, det, code);
  return code == 0;
}

}  // namespace

void CGFI(Run& run, int family, const GfiMatrices& matrices, int n, double& lnS, double& F, bool switch_flag,
          bool& singular, const FitFunction& funvl) {
  double* R = matrices.R;
  const double *S = matrices.S, *W = matrices.W, *V = matrices.V;
  ModelStatisticsStore& st = run.ModelStatistics;
  singular = false;
  // The replacement family holds for the rest of the routine, down to the call of funvl.
  if (switch_flag && run.SPECIFICATIONS.SmoothingMode != 2) family = 2;
  const int nn = n * (n + 1) / 2;
  double rmr = 0.0, srmr = 0.0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      const double r = R[packed(i, j) - 1];
      rmr += r * r;
      const double sii = S[packed(i, i) - 1], sjj = S[packed(j, j) - 1];
      // A zero variance would divide by zero, so such a pair adds nothing to the standardized sum,
      // though its residual still counts in rmr.
      if (sii != 0.0 && sjj != 0.0) srmr += r * r / (sii * sjj);
    }
  }
  st.S(10) = rmr;
  st.S(11) = srmr;
  const int kind = run.BWVARS.IANALY;
  const bool means = kind == 1 || kind == 3 || kind == 12;
  double gfi = 0.0;
  double ln_sigma = 0.0;
  if (family == 1) {
    const double den = TRACE(S, S, n);
    if (den != 0.0) gfi = 1.0 - TRACE(R, R, n) / den;
    // The LS index needs no inverse; S is inverted here just to give funvl its lnS.
    if (means) {
      std::vector<double> Si(S, S + nn);
      if (!invert(run, Si, n, "SAMPLCOV", lnS)) singular = true;
    }
  } else {
    std::vector<double> Si(S, S + nn);
    if (!invert(run, Si, n, "SAMPLCOV", lnS)) singular = true;
    std::vector<double> Sigma(nn);
    // R is Sigma - S, so adding S gives back the model matrix.
    for (int k = 0; k < nn; ++k) Sigma[k] = S[k] + R[k];
    std::vector<double> P(static_cast<std::size_t>(n) * n);
    double den = n;
    if (family == 3) {
      std::vector<double> Sigi = Sigma;
      if (!invert(run, Sigi, n, "MODELCOV", ln_sigma)) singular = true;
      MLPSYM(n, Sigi.data(), S, P.data());
      // The ML denominator tr(P^2) has to be taken before the unit matrix is subtracted from P
      // below.
      den = TRACE3(P.data(), P.data(), n);
    } else {
      MLPSYM(n, Si.data(), Sigma.data(), P.data());
    }
    for (int i = 0; i < n; ++i) P[static_cast<std::size_t>(i) * n + i] -= 1.0;
    const double num = TRACE3(P.data(), P.data(), n);
    // With n = 2 under GLS, a num of 0.1 gives 1 - 0.1/2 = 0.95. A zero denominator leaves the
    // index at 0.
    if (den != 0.0) gfi = 1.0 - num / den;
  }
  st.S(3) = gfi;
  if (singular && SHOWMSG(run, 2, 10)) {
    report_blank(run);
    report(run, " *** WARNING *** LISREL GFI AND AGFI CANNOT BE");
    report(run, std::string(17, ' ') + "CALCULATED BECAUSE OF A SINGULAR MATRIX.");
  }
  if (family == 3 && singular) {
    F = 0.0;
  } else if (funvl) {
    const int saved = run.BWVARS.IANALY;
    // The fit function runs with analysis kind 0 when means are analysed; the saved kind is put
    // back right after the call.
    if (means) run.BWVARS.IANALY = 0;
    F = funvl(family, R, family == 4 ? V : W, ln_sigma, lnS);
    run.BWVARS.IANALY = saved;
  }
}

}  // namespace zav
