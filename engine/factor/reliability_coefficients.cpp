// The coefficients of a scale computed from every estimated model:
// Cronbach's alpha (Cronbach, 1951), its covariate-free and covariate-based
// parts (the partial covariances given the covariates), coefficient rho of
// the model (1 - sum of error covariances / variance of the unit-weight
// composite; Zavezed, 2009), the maximal weighted internal consistency of a
// one-factor model (s/(1 + s), s = phi sum lambda_i^2/psi_i; Li, 1997;
// Raykov, 2004), and the standardized loadings of the factor that
// generates the maximal reliability of the unit-weight composite.
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/reliability.h"
#include "model/code_matrices.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// Computes reliability coefficients of a scale from its covariance matrix and from the fitted
// model's parameters. Symmetric matrices are packed lower triangles, and pk finds an element
// whichever index is larger, so (2,1) and (1,2) both sit at 4. ISCVRS decides whether the
// covariate split applies; ALFCOVA makes that split for alpha and BENRHO for rho. BENRHO, ISFCTR
// and MICREL find each variable's error term through GETED, where a result below 1 counts as no
// error term.
int pk(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }  // 0-based

void covariate_note(Run& run, bool notes, int number, const std::string& second, const std::string& third) {
  if (!notes || !SHOWMSG(run, 3, number)) return;
  report_blank(run);
  report(run, " *** NOTE *** COVARIATE-BASED RELIABILITY COEFFICIENTS ARE NOT");
  report(run, std::string(14, ' ') + second);
  if (!third.empty()) report(run, std::string(14, ' ') + third);
}

// The number of covariates: the independent V's less a last V999.
int covariate_count(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  return b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999 ? b.NIV - 1 : b.NIV;
}

}  // namespace

// Accepts the covariate split when exactly one dependent F has covariates in its equation and
// every dependent V depends on that F, directly or through other variables. COVBASED is cleared
// first, so each early return leaves it off. iwork needs room for M positions.
void ISCVRS(Run& run, const std::int32_t* ISG, const std::int32_t* ISB, int* iwork, bool notes) {
  run.RELINF.COVBASED = false;
  if (run.TECH.MODERA != 0) return;
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF;
  const int ncov = covariate_count(run);
  if (b.NDF < 1 || b.NIF != 0 || b.NDV < 1 || ncov < 1) return;
  int factor = 0;  // dependent position of the F with covariates
  for (int f = b.NDV + 1; f <= M; ++f) {
    bool has = false;
    // The codes are stored by column with M rows: with M = 5, row 4 of covariate 2 is index 8.
    for (int j = 1; j <= ncov; ++j) has = has || ISG[(j - 1) * M + (f - 1)] != 0;
    if (!has) continue;
    if (factor != 0) {
      covariate_note(run, notes, 28,
                     "CALCULATED BECAUSE THE EQUATIONS OF BOTH F" + edit_I(b.DFLIST[factor - b.NDV - 1], 3) +
                         " AND F" + edit_I(b.DFLIST[f - b.NDV - 1], 3),
                     "INCLUDE COVARIATE(S)");
      return;
    }
    factor = f;
  }
  if (factor == 0) {
    covariate_note(run, notes, 29, "CALCULATED BECAUSE NO EQUATION OF A DEPENDENT F INCLUDES A", "COVARIATE");
    return;
  }
  // Breadth first from the factor through the Beta codes: j is reached when
  // its equation holds an already reached variable.
  int* reached = iwork;
  int count = 1, head = 0;
  reached[0] = factor;
  std::vector<char> in(static_cast<std::size_t>(M) + 1, 0);
  in[factor] = 1;
  while (head < count && count < M) {
    const int r = reached[head++];
    for (int j = 1; j <= M; ++j) {
      // The mark lets each variable join the queue once, so the search ends even when equations
      // form a loop, and reached stays within M entries.
      if (in[j] || ISB[(r - 1) * M + (j - 1)] == 0) continue;
      in[j] = 1;
      reached[count++] = j;
    }
  }
  for (int v = 1; v <= b.NDV; ++v) {
    if (!in[v]) {
      covariate_note(
          run, notes, 30,
          "CALCULATED BECAUSE NOT ALL DEPENDENT V'S DEPEND ON F" + edit_I(b.DFLIST[factor - b.NDV - 1], 3),
          "");
      return;
    }
  }
  run.RELINF.COVBASED = true;
  run.RELINF.COVFACTOR = factor;
}

double ALFCRON(const double* S, int n) {
  if (n <= 1) return 0.0;
  double d = 0.0, o = 0.0;
  for (int i = 0; i < n; ++i) {
    d += S[pk(i, i)];
    for (int j = 0; j < i; ++j) o += S[pk(i, j)];
  }
  // Two variables with variances 1 and covariance 0.5 give 2 * 2 * 0.5 / 3 = 0.667.
  return n / (n - 1.0) * 2.0 * o / (2.0 * o + d);
}

// S holds the q dependent variables first, then the p - q covariates; W is a working copy, so S
// stays unchanged. results takes alpha, the covariate-free part and the covariate-based part, in
// that order.
void ALFCOVA(Run& run, const double* S, int p, int q, double* W, int* iwork, double* results) {
  const int npack = p * (p + 1) / 2;
  for (int i = 0; i < npack; ++i) W[i] = S[i];
  double d = 0.0, o = 0.0;
  for (int i = 0; i < q; ++i) {
    d += S[pk(i, i)];
    for (int j = 0; j < i; ++j) o += S[pk(i, j)];
  }
  const double total = 2.0 * o + d;
  results[0] = q <= 1 ? 0.0 : q / (q - 1.0) * 2.0 * o / total;
  // Sweep the covariates out: the dependent block becomes their partial
  // covariances.
  for (int i = 0; i < p; ++i) iwork[i] = i < q ? 0 : i - q + 1;
  std::vector<double> work(p), diag(p);
  int nleft = 0;
  double logdet = 0.0;
  bool neg = false, posdef = true;
  PVTSYM(p, W, iwork, work.data(), diag.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
  // On this return the last two results keep whatever the caller put there.
  if (nleft > 0 || !posdef || q <= 1) return;
  double po = 0.0;
  for (int i = 0; i < q; ++i)
    for (int j = 0; j < i; ++j) po += W[pk(i, j)];
  // The divisor is still the total before the sweep, so the two parts add up to alpha.
  results[1] = q / (q - 1.0) * 2.0 * po / total;
  results[2] = results[0] - results[1];
}

void BENRHO(Run& run, const double* PHIR, const double* PHIR1, const double* W, const double* model,
            const std::int32_t* ISP, const std::int32_t* ISG, int kind, double* rho) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  rho[0] = 1.0;
  double total = 0.0;
  // Running over both triangles counts each covariance twice, which gives the variance of the
  // unit-weight sum.
  for (int i = 0; i < b.NDV; ++i)
    for (int j = 0; j < b.NDV; ++j) total += model[pk(i, j)];
  if (total != 0.0) {
    std::vector<int> err(static_cast<std::size_t>(b.NDV));
    for (int i = 0; i < b.NDV; ++i) err[i] = GETED(run, i + 1, ISG, M, N);
    double e = 0.0;
    for (int i = 0; i < b.NDV; ++i) {
      if (err[i] < 1) continue;
      for (int j = 0; j < b.NDV; ++j)
        if (err[j] >= 1) e += VALP(err[i], err[j], ISP, PHIR, 0, PHIR1);
    }
    rho[0] = 1.0 - e / total;
  }
  if (kind > 1) {
    // W[0] is the covariate-based share: rho 0.8 with share 0.25 gives 0.6 in rho[1] and 0.2 in
    // rho[2].
    const double r = W[0];
    rho[2] = r * rho[0];
    rho[1] = rho[0] - r * rho[0];
  }
}

// Returns the number of factors, or 0 when the model does not qualify, which includes a single
// dependent V without an error term.
int ISFCTR(Run& run, const std::int32_t* ISG) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  if (b.NDV < 1 || b.NIV > 1 || b.NIF < 1) return 0;
  if (b.NIV == 1 && b.IANALY != 1 && b.IANALY != 3) return 0;
  for (int i = 1; i <= b.NDV; ++i)
    if (GETED(run, i, ISG, M, N) < 1) return 0;
  return b.NDF + b.NIF;
}

void MICREL(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const double* PHIR,
            const double* PHIR1, const double* GAMR, const double* GAMR1, double& result, double* weights) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  bool perfect = false;
  std::vector<double> psi(static_cast<std::size_t>(b.NDV), 0.0);
  for (int i = 0; i < b.NDV; ++i) {
    const int e = GETED(run, i + 1, ISG, M, N);
    psi[i] = e >= 1 ? VALP(e, e, ISP, PHIR, 0, PHIR1) : 0.0;
    weights[i] = psi[i] > 0.0 ? 1.0 / psi[i] : 0.0;
    perfect = perfect || !(psi[i] > 0.0);
  }
  if (perfect) {
    result = 1.0;
    // Variables without positive error variance still hold weight 0 here, so the flip gives them
    // weight 1 and drops the others.
    for (int i = 0; i < b.NDV; ++i) weights[i] = weights[i] == 0.0 ? 1.0 : 0.0;
    return;
  }
  const int factor = b.NIV + 1;
  double s = 0.0;
  for (int i = 0; i < b.NDV; ++i) {
    const double lambda = VALG(i + 1, factor, ISG, GAMR, M, GAMR1);
    weights[i] = lambda / psi[i];
    s += lambda * lambda / psi[i];
  }
  // Taken before phi enters s, so the weighted error variance becomes 1. Loadings 1, 1 with error
  // variances 0.5, 0.5 and phi 0.5 give s = 4, c = 2, weights 1, 1 and a result of 2 / 3.
  const double c = std::sqrt(s);
  s *= VALP(factor, factor, ISP, PHIR, 0, PHIR1);
  result = s / (s + 1.0);
  for (int i = 0; i < b.NDV; ++i) weights[i] /= c;
}

void STNFAC(int n, const double* C, const double* psi, double* loadings, double* D, double* ones,
            int& status) {
  const int npack = n * (n + 1) / 2;
  for (int i = 0; i < npack; ++i) D[i] = C[i];
  for (int i = 0; i < n; ++i) {
    // Removing the error variances from the diagonal leaves the common part of the covariances in
    // D.
    D[pk(i, i)] -= psi[i];
    ones[i] = 1.0;
  }
  MLPSVC(n, D, ones, loadings);
  const double c = std::abs(QFORM(ones, D, n));
  // With c at 0 the loadings stay unscaled.
  if (c > 0.0)
    for (int i = 0; i < n; ++i)
      if (C[pk(i, i)] > 0.0) loadings[i] /= std::sqrt(c * C[pk(i, i)]);
  // status is written only on a loading beyond 1 in size, so the caller must set it beforehand.
  for (int i = 0; i < n; ++i)
    if (std::abs(loadings[i]) > 1.0) status = 3;
}

}  // namespace zav
