// Default start values of the current group (DEFLCE) and a row gather
// (GTROWS).
//
// A free parameter given without a start value carries the marker 9999 or
// -9999. Independent V variances and covariances start at the sample
// moments, factor and error variances at the mean sample variance of the
// V's they reach, disturbance variances and other parameters at 1 (with
// the marker's sign for coefficients); then every defaulted parameter that
// reaches measured variable i is multiplied by s_i = sqrt|S_ii / Sigma_ii|,
// so that the implied variances come near the sample variances.
#include <cmath>
#include <vector>

#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "model/code_matrices.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// Default intercepts of a mean structure: with A = I - B, the means m of
// the dependent V's and the factor means mu, A_V. (m, mu) and A_F. (m, mu)
// give the intercepts; mu is the least-squares solution of the V rows, the
// solution of the F rows, or the mean of the two.
void intercepts(Run& run, const GroupModel& g, const double* S, const std::vector<int>& flag) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, NDV = b.NDV, NDF = M - NDV, NIV = b.NIV, NPHI = b.NFPHI;
  if (NIV < 1) return;
  bool wanted = false;
  for (int i = 1; i <= M; ++i) {
    const std::int32_t c = g.ISG[(NIV - 1) * M + (i - 1)];
    if (c > 0 && flag[NPHI + c - 1] != 0) wanted = true;
  }
  if (!wanted) return;
  std::vector<double> A(static_cast<std::size_t>(M) * M);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) A[(j - 1) * M + (i - 1)] = VALB(i, j, g.ISB, g.BETR(run), M, g.BETR1(run));
  auto a = [&](int i, int j) { return A[(j - 1) * M + (i - 1)]; };
  auto intercept = [&](int i) { return VALG(i, NIV, g.ISG, g.GAMR(run), M, g.GAMR1(run)); };
  std::vector<double> m(NDV + 1);
  for (int j = 1; j <= NDV; ++j) m[j - 1] = S[pk(b.NV, j) - 1];
  std::vector<double> mu(NDF + 1, 0.0), mu1(NDF + 1, 0.0);
  bool have1 = false, have2 = false;
  if (NDF > 0) {
    std::vector<double> G(NDF * (NDF + 1) / 2 + 1), w(2 * NDF + 2);
    std::vector<int> iw(NDF + 1);
    for (int p = 1; p <= NDF; ++p)
      for (int q = 1; q <= p; ++q) {
        double s = 0.0;
        for (int v = 1; v <= NDV; ++v) s += a(v, NDV + p) * a(v, NDV + q);
        G[pk(p, q) - 1] = s;
      }
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, NDF, G.data(), {iw.data(), w.data(), w.data() + NDF}, run.TECH.TOL, -1, "_DEFLCE_", logdet,
           det, code);
    if (code == 0) {
      std::vector<double> lt(NDF + 1, 0.0);
      for (int v = 1; v <= NDV; ++v) {
        double t = intercept(v);
        for (int j = 1; j <= NDV; ++j) t -= a(v, j) * m[j - 1];
        for (int p = 1; p <= NDF; ++p) lt[p - 1] += a(v, NDV + p) * t;
      }
      for (int p = 1; p <= NDF; ++p) {
        double s = 0.0;
        for (int q = 1; q <= NDF; ++q) s += G[pk(p, q) - 1] * lt[q - 1];
        mu1[p - 1] = s;
      }
      have1 = true;
    }
    std::vector<double> AFF(static_cast<std::size_t>(NDF) * NDF);
    for (int p = 1; p <= NDF; ++p)
      for (int q = 1; q <= NDF; ++q) AFF[(q - 1) * NDF + (p - 1)] = a(NDV + p, NDV + q);
    int ierr = 0;
    INVSQM(run, AFF.data(), NDF, 1.0e-12, ierr, iw.data(), -1);
    if (ierr == 0) {
      std::vector<double> r(NDF + 1);
      for (int p = 1; p <= NDF; ++p) {
        double t = intercept(NDV + p);
        for (int j = 1; j <= NDV; ++j) t -= a(NDV + p, j) * m[j - 1];
        r[p - 1] = t;
      }
      for (int p = 1; p <= NDF; ++p) {
        double s = 0.0;
        for (int q = 1; q <= NDF; ++q) s += AFF[(q - 1) * NDF + (p - 1)] * r[q - 1];
        mu[p - 1] = have1 ? 0.5 * (mu1[p - 1] + s) : s;
      }
      have2 = true;
    }
    if (!have2) {
      if (!have1) return;
      mu = mu1;
    }
  }
  for (int i = 1; i <= M; ++i) {
    const std::int32_t c = g.ISG[(NIV - 1) * M + (i - 1)];
    if (c <= 0 || flag[NPHI + c - 1] == 0) continue;
    double v = 0.0;
    for (int j = 1; j <= NDV; ++j) v += a(i, j) * m[j - 1];
    for (int p = 1; p <= NDF; ++p) v += a(i, NDV + p) * mu[p - 1];
    g.CE[NPHI + c - 1] = v;
  }
}

}  // namespace

void GTROWS(int nrows, const int* rows, const double* A, int lda, int ncols, double* B) {
  for (int c = 1; c <= ncols; ++c)
    for (int r = 1; r <= nrows; ++r) B[(c - 1) * nrows + (r - 1)] = A[(c - 1) * lda + (rows[r - 1] - 1)];
}

void DEFLCE(Run& run, const GroupModel& g, const double* S) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N, NDV = b.NDV, NIV = b.NIV, NPAR = b.NFREE;
  double* ce = g.CE;
  std::vector<int> flag(NPAR + 1, 0);
  bool any = false;
  for (int k = 1; k <= NPAR; ++k) {
    const double v = ce[k - 1];
    if (std::fabs(v) != 9999.0) continue;
    flag[k - 1] = v < 0.0 ? -1 : 1;
    ce[k - 1] = k <= b.NFPHI ? 1.0 : static_cast<double>(flag[k - 1]);
    any = true;
  }
  auto phi_code = [&](int i, int j) { return g.ISP[pk(i, j) - 1]; };
  auto gam_code = [&](int i, int j) { return g.ISG[(j - 1) * M + (i - 1)]; };
  auto bet_code = [&](int i, int j) { return g.ISB[(j - 1) * M + (i - 1)]; };
  auto s_at = [&](int i, int j) { return S[pk(i, j) - 1]; };

  // Independent V's.
  for (int i = 1; i <= NIV; ++i)
    for (int j = 1; j <= i; ++j) {
      const std::int32_t k = phi_code(i, j);
      if (k > 0 && flag[k - 1] != 0) ce[k - 1] = s_at(NDV + i, NDV + j);
    }
  // Variances of the F's, E's and D's.
  const int first_d = NIV + b.NIF + b.NE + 1;
  for (int v = NIV + 1; v <= N; ++v) {
    const std::int32_t k = phi_code(v, v);
    if (k <= 0 || flag[k - 1] == 0) continue;
    double value = 1.0;
    if (v < first_d) {
      double sum = 0.0;
      int count = 0;
      for (int j = 1; j <= NDV; ++j)
        if (gam_code(j, v) != 0) {
          sum += s_at(j, j);
          ++count;
        }
      if (count > 0 && sum / count > 0.0) value = sum / count;
    }
    ce[k - 1] = value;
  }
  if (run.TECH.MODERA != 0) return;
  if (b.IANALY == 1 || b.IANALY == 3) intercepts(run, g, S, flag);
  if (!any) return;

  // Rescaling towards the sample variances.
  std::vector<double> sigma(b.NV2);
  model_sigma(run, g, sigma.data(), -1, false);
  std::vector<double> s(b.NV + 1, 1.0);
  for (int i = 1; i <= b.NV; ++i) {
    const double si = sigma[pk(i, i) - 1];
    s[i - 1] = std::fabs(si) > 1.0e-4 ? std::sqrt(std::fabs(s_at(i, i) / si)) : 1.0;
  }
  auto scale = [&](int k, double f) {
    if (k > 0 && flag[k - 1] != 0) ce[k - 1] *= f;
  };
  const int NPHI = b.NFPHI, NGAM = b.NFGAM;
  for (int i = 1; i <= NDV; ++i) {
    const double f = s[i - 1];
    for (int j = 1; j <= N; ++j) {
      const std::int32_t c = gam_code(i, j);
      if (c > 0) scale(NPHI + c, f);
    }
    for (int j = 1; j <= M; ++j) {
      const std::int32_t c1 = bet_code(j, i), c2 = bet_code(i, j);
      if (c1 > 0) scale(NPHI + NGAM + c1, f);
      if (c2 > 0) scale(NPHI + NGAM + c2, f);
    }
    const int e = GETED(run, i, g.ISG, M, N);
    if (e >= 1) {
      for (int r = 1; r <= M; ++r) {
        const std::int32_t c = gam_code(r, e);
        if (c > 0) scale(NPHI + c, f);
      }
      for (int j = 1; j <= N; ++j) {
        const std::int32_t c = phi_code(e, j);
        if (c > 0) scale(c, f);
      }
    }
  }
  for (int i = 1; i <= NIV; ++i) {
    const double f = s[NDV + i - 1];
    for (int j = 1; j <= N; ++j) {
      const std::int32_t c = phi_code(i, j);
      if (c > 0) scale(c, f);
    }
  }
}

}  // namespace zav
