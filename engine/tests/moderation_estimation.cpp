// The estimation of a moderation model from the group's cases (NMLSUB):
// the predictor and moderator lists of the model (NMLSUB1), the design
// matrices of the mean and of the variance (DOCMAT, DOHMAT), the LS or,
// in the last pass, the ML moderated regression, and the results written
// into the model's free parameters (FILLGAM, FILLPHI), with the R-square of
// each moderator equation of the ML fit (moderation_rsquares).
#include <algorithm>
#include <vector>

#include "tests/moderation.h"
#include "tests/tests.h"

namespace zav {
namespace {

// Regresses one dependent V on products of predictors and moderators, in the last pass with a
// variance that depends on the predictors, and hands the results to the model's parameter vectors.
// NMLSUB drives the work: NMLSUB1's lists fix the column order of C and H, the solver returns
// gamma and phi in that order, and FILLGAM, FILLPHI and moderation_rsquares find their values
// again by counting. No labels travel with the numbers, so a change of the column order in DOCMAT
// or DOHMAT needs the same change in those three.
constexpr int kConstant = 999;

// `isg` is stored by columns with M rows, and row and column count from 1: with M = 3, row 2 of
// column 3 is element 7. A code above 0 marks a free coefficient and is its number among the Gamma
// parameters.
std::int32_t gamma_code(const BWVarsRecord& b, const std::int32_t* isg, int row, int column) {
  return isg[static_cast<std::size_t>(column - 1) * b.M + row - 1];
}

// The V numbers with a free coefficient in `row` (1-based), V999 first.
std::vector<int> free_terms(const BWVarsRecord& b, const std::int32_t* isg, int row) {
  std::vector<int> out;
  for (int j = 1; j <= b.NIV; ++j)
    if (gamma_code(b, isg, row, j) > 0) out.push_back(b.IVLIST[j - 1]);
  const auto constant = std::find(out.begin(), out.end(), kConstant);
  // The rotation brings V999 to the front and moves the terms before it one place back, so the
  // others keep their IVLIST order; a swap would not.
  if (constant != out.end()) std::rotate(out.begin(), constant, constant + 1);
  return out;
}

// The scores of V v, or ones for V999.
double score(const double* X, int ld, int i, int v) {
  return v == kConstant ? 1.0 : X[static_cast<std::size_t>(v - 1) * ld + i];
}

}  // namespace

void NMLSUB1(Run& run, const std::int32_t* isg, ModerationDesign& d) {
  const BWVarsRecord& b = run.BWVARS;
  d.P = free_terms(b, isg, 1);
  d.Z.clear();
  for (int a = 1; a <= b.NDF; ++a) d.Z.push_back(free_terms(b, isg, b.NDV + a));
}

void DOCMAT(const double* X, int ld, int n, const ModerationDesign& d, std::vector<double>& C) {
  C.clear();
  // With P = {999, 1} and both Z lists {999, 2}, the columns are 1, V2, V1 and V1 V2. Slot j is
  // paired with moderator equation j by position alone, which is why MODRTR1 insists on that
  // order.
  for (std::size_t j = 0; j < d.P.size() && j < d.Z.size(); ++j)
    for (int z : d.Z[j])
      for (int i = 0; i < n; ++i) C.push_back(score(X, ld, i, d.P[j]) * score(X, ld, i, z));
}

void DOHMAT(const double* X, int ld, int n, const ModerationDesign& d, std::vector<double>& H) {
  // The predictors x_1..x_K are the slots after the intercept's.
  std::vector<int> x;
  for (int v : d.P)
    if (v != kConstant) x.push_back(v);
  const int K = static_cast<int>(x.size());
  H.clear();
  auto column = [&](auto value) {
    for (int i = 0; i < n; ++i) H.push_back(value(i));
  };
  for (int t = 0; t < K; ++t) column([&](int i) { return score(X, ld, i, x[t]) * score(X, ld, i, x[t]); });
  // The doubling makes each phi here a covariance itself, since it enters the variance of a sum
  // twice. For K = 2 the columns are x1^2, x2^2, 2 x2 x1, 2 x1, 2 x2, 1: (K + 1)(K + 2)/2 = 6.
  for (int t = 1; t < K; ++t)
    for (int u = 0; u < t; ++u)
      column([&](int i) { return 2.0 * score(X, ld, i, x[t]) * score(X, ld, i, x[u]); });
  for (int t = 0; t < K; ++t) column([&](int i) { return 2.0 * score(X, ld, i, x[t]); });
  column([](int) { return 1.0; });
}

void FILLGAM(Run& run, const std::int32_t* isg, double* estimates, double* se, double* rse,
             const std::vector<double>& gamma, const std::vector<double>& gamma_se,
             const std::vector<double>& gamma_rse) {
  const BWVarsRecord& b = run.BWVARS;
  std::size_t next = 0;
  for (int row = b.NDV + 1; row <= b.M; ++row) {
    // The last independent V (V999 when present) first, then the others.
    for (int k = 0; k < b.NIV; ++k) {
      // With IVLIST 1, 2, 999 the columns are visited as 3, 1, 2, the order free_terms gives, so
      // `next` stays in step with C's columns.
      const int j = k == 0 ? b.NIV : k;
      const int code = gamma_code(b, isg, row, j);
      if (code <= 0 || next >= gamma.size()) continue;
      // Gamma parameters follow the NFPHI Phi parameters, and codes count from 1, hence the - 1.
      const int p = b.NFPHI + code - 1;
      estimates[p] = gamma[next];
      se[p] = next < gamma_se.size() ? gamma_se[next] : 0.0;
      rse[p] = next < gamma_rse.size() ? gamma_rse[next] : 0.0;
      ++next;
    }
  }
}

void FILLPHI(Run& run, const std::int32_t* isp, const ModerationDesign& d, double* estimates, double* se,
             double* rse, const std::vector<double>& phi, const std::vector<double>& phi_se,
             const std::vector<double>& phi_rse) {
  const BWVarsRecord& b = run.BWVARS;
  const int first_e = b.NIV + b.NIF + 1, first_d = b.NIV + b.NIF + b.NE + 1;
  auto put = [&](int i, int j, std::size_t component) {
    if (i > j) std::swap(i, j);
    // Packed storage holds only i <= j, so the swap above lets callers pass a pair in either
    // order; (2,3) is element 3 + 2 - 1 = 4.
    const int code = isp[static_cast<std::size_t>(j) * (j - 1) / 2 + i - 1];
    if (code <= 0 || component >= phi.size()) return;
    estimates[code - 1] = phi[component];
    se[code - 1] = component < phi_se.size() ? phi_se[component] : 0.0;
    rse[code - 1] = component < phi_rse.size() ? phi_rse[component] : 0.0;
  };
  // The last phi belongs to H's column of ones. For an empty phi the unsigned subtraction wraps to
  // a huge value, which `put` skips.
  if (b.NE > 0) put(first_e, first_e, phi.size() - 1);
  std::vector<int> x;
  for (int v : d.P)
    if (v != kConstant) x.push_back(v);
  auto d_of = [&](int v) {
    for (int k = 0; k < b.ND; ++k)
      if (b.DLIST[k] == v) return first_d + k;
    return 0;
  };
  const int K = static_cast<int>(x.size());
  for (int t = 0; t < K; ++t)
    if (d_of(x[t]) > 0) put(d_of(x[t]), d_of(x[t]), static_cast<std::size_t>(t));
  // The cross-products start after the K squares. `component` advances even for a pair without a
  // matching D, or later pairs would take the wrong phi.
  std::size_t component = static_cast<std::size_t>(K);
  for (int t = 1; t < K; ++t)
    for (int u = 0; u < t; ++u, ++component)
      if (d_of(x[t]) > 0 && d_of(x[u]) > 0) put(d_of(x[t]), d_of(x[u]), component);
}

void moderation_rsquares(const Run& run, const double* X, int ld, int n, const ModerationDesign& d,
                         const std::vector<double>& gamma, const std::vector<double>& phi, double* rsquared) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF, slots = static_cast<int>(std::min(d.P.size(), d.Z.size()));
  // Marks the slots' entries as having no R-square; the loop below replaces those of the slots
  // that have a predictor.
  for (int j = 1; j <= slots && b.NDV + j <= M; ++j) rsquared[b.NDV + j - 1] = -1.0;
  std::size_t column = 0;  // gamma's place of slot j's first term
  std::size_t component = 0;
  for (int j = 1; j <= slots; ++j) {
    const std::vector<int>& z = d.Z[static_cast<std::size_t>(j - 1)];
    const bool intercept = d.P[static_cast<std::size_t>(j - 1)] == kConstant;
    if (!intercept && b.NDV + j <= M) {
      std::vector<int> vars;
      std::vector<double> g;
      for (std::size_t t = 0; t < z.size(); ++t)
        if (z[t] != kConstant && column + t < gamma.size()) {
          vars.push_back(z[t]);
          g.push_back(gamma[column + t]);
        }
      // `component` counts only slots with a predictor, as the squares in H do, so the intercept
      // slot uses up no phi.
      const double residual = component < phi.size() ? phi[component] : 0.0;
      rsquared[b.NDV + j - 1] =
          vars.empty() ? 0.0
                       : RSQUARE(n, static_cast<int>(vars.size()), X, ld, vars.data(), g.data(), residual);
      ++component;
    }
    // The intercept slot's terms count here too: with two terms in each slot, slot 2 starts at
    // gamma[2], and its V999 coefficient is passed over because a constant adds no variance.
    column += z.size();
  }
}

bool NMLSUB(Run& run, const double* X, int ld, int n, bool last_pass, const std::int32_t* isp,
            const std::int32_t* isg, const ModerationResults& results, double* rsquared) {
  double *estimates = results.estimates, *se = results.se, *rse = results.rse;
  const BWVarsRecord& b = run.BWVARS;
  ModerationDesign d;
  NMLSUB1(run, isg, d);
  if (d.P.empty() || b.NDV < 1) return false;
  std::vector<double> C, H;
  DOCMAT(X, ld, n, d, C);
  DOHMAT(X, ld, n, d, H);
  // The column counts come from the sizes of the filled matrices; the max avoids a division by
  // zero when there are no cases.
  const int k = static_cast<int>(C.size()) / std::max(n, 1), nh = static_cast<int>(H.size()) / std::max(n, 1);
  // The criterion is the dependent V's own column.
  std::vector<double> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = score(X, ld, i, b.DVLIST[0]);
  const int iselhc = run.MODCNT.ISELHC;
  // Passes before the last write only the Gamma parameters, leaving the Phi estimates as they
  // were. A failed fit returns before anything is written to the parameter vectors.
  if (!last_pass) {
    LeastSquaresFit ls;
    if (!LSREG(run, C.data(), n, k, y.data(), iselhc, ls)) return false;
    run.ModerationBic = ls.bic;
    FILLGAM(run, isg, estimates, se, rse, ls.gamma, ls.se_model, ls.se_robust);
    return true;
  }
  MaximumLikelihoodFit ml;
  if (!NMLREG(run, C.data(), H.data(), y.data(), n, k, nh, iselhc, ml)) return false;
  run.ModerationBic = ml.bic;
  run.ModerationIterations = ml.iterations;
  const std::vector<double> gamma_rse(ml.se_robust.begin(),
                                      ml.se_robust.begin() + std::min<std::size_t>(k, ml.se_robust.size()));
  // The robust errors come as one vector, the k of gamma first and those of phi after; the min
  // keeps both ranges valid if it is shorter than k.
  const std::vector<double> phi_rse(ml.se_robust.begin() + std::min<std::size_t>(k, ml.se_robust.size()),
                                    ml.se_robust.end());
  FILLPHI(run, isp, d, estimates, se, rse, ml.phi, ml.se_phi, phi_rse);
  FILLGAM(run, isg, estimates, se, rse, ml.gamma, ml.se_gamma, gamma_rse);
  if (rsquared != nullptr) moderation_rsquares(run, X, ld, n, d, ml.gamma, ml.phi, rsquared);
  return true;
}

}  // namespace zav
