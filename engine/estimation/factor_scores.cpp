// The factor score coefficients of /SAVE FSCORE= (FACOEF), worked out
// after convergence from the model matrix in the report's ascending
// variable order.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"
#include "report/symmetric_print.h"

namespace zav {

namespace {

int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

}  // namespace

FactorScoreOutcome FACOEF(Run& run, const double* joint, int p, int r, int mode, const double* S,
                          const std::int32_t* perm, double* W) {
  const int n = p + r, size = n * (n + 1) / 2;
  const bool gls = mode < 0 || run.SAVOPT.SVFSCO == 1;
  std::vector<double> A(joint, joint + size), w(n), d(n);
  std::vector<int> ipv(n);
  bool sample = false;
  for (;;) {
    for (int i = 1; i <= r; ++i)
      for (int j = 1; j <= i; ++j) A[packed(p + i, p + j)] = 0.0;
    for (int k = 0; k < n; ++k) ipv[k] = k < p ? 1 : 0;
    int nleft = 0;
    double logdet = 0.0;
    bool neg = false, posdef = true;
    PVTSYM(n, A.data(), ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
    bool failed = nleft > 0;
    if (!failed && gls) {
      // The factor block holds -Phi L' Sigma^-1 L Phi: negative pivots are
      // expected here.
      for (int k = 0; k < n; ++k) ipv[k] = k < p ? 0 : 1;
      PVTSYM(n, A.data(), ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
      failed = nleft > 0;
    }
    if (!failed) break;
    if (mode == 0 && !sample && S != nullptr) {
      sample = true;
      A.assign(joint, joint + size);
      const bool permuted = perm != nullptr && perm[0] > 0;
      for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= i; ++j)
          A[packed(i, j)] = permuted ? S[packed(perm[i - 1], perm[j - 1])] : S[packed(i, j)];
      continue;
    }
    if (mode < 0) return FactorScoreOutcome::Failed;
    return sample ? FactorScoreOutcome::BothSingular : FactorScoreOutcome::ModelSingular;
  }
  std::vector<double> phi(static_cast<std::size_t>(r) * (r + 1) / 2);
  for (int i = 1; i <= r; ++i) {
    for (int j = 1; j <= p; ++j) {
      const double v = A[packed(p + i, j)];
      W[static_cast<std::size_t>(j - 1) * r + i - 1] = gls ? 0.0 - v : v;
    }
    for (int j = 1; j <= i; ++j) phi[packed(i, j)] = joint[packed(p + i, p + j)];
  }
  if (gls) {
    std::vector<double> column(r);
    for (int j = 0; j < p; ++j) {
      double* wj = W + static_cast<std::size_t>(j) * r;
      MLPSVC(r, phi.data(), wj, column.data());
      std::copy(column.begin(), column.end(), wj);
    }
  }
  return sample ? FactorScoreOutcome::FromSample : FactorScoreOutcome::Computed;
}

void factor_score_weights(Run& run, const OutputArguments& args, OutputResults& out) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = b.NDV + b.NIV, r = args.factors, pr = p + r, kind = b.IANALY;
  out.score_weights.clear();
  out.score_outcome = FactorScoreOutcome::Computed;
  if (run.TECH.MODERA != 0 || run.SAVOPT.SVFSCO <= 0 || r <= 0 || args.model_cov == nullptr) return;
  const bool means = kind == 1 || kind == 3 || kind == 12 || kind == 9;
  const bool correlations = b.CategoricalList[kMaxListVariables] > 0 || run.CorrelationStructureCount > 0;
  const int mode = correlations || kind == 3 ? 1 : 0;
  // The model matrix in the order the report prints it; the weights are
  // given in that order.
  std::vector<double> joint(static_cast<std::size_t>(pr) * (pr + 1) / 2, 0.0);
  std::vector<std::int32_t> codes(pr, 0), perm(pr, 0);
  PRISYM(run, args.model_cov, nullptr, joint.data(), codes.data(), perm.data(), -2, pr);
  // Under a mean structure the row of the constant V999 (the last measured
  // variable in ascending order) holds means, not covariances: the scores
  // regress the factors on the deviations from the means only, so V999
  // enters the weights as a variable of its own, unrelated to the others
  // (its weights are then 0).
  const bool constant = means && std::find(b.IVLIST, b.IVLIST + b.NIV, 999) != b.IVLIST + b.NIV;
  if (constant)
    for (int j = 1; j <= pr; ++j)
      if (j != p) joint[packed(p, j)] = 0.0;
  // The sample matrix stands in for a singular model matrix in central
  // form, as the report's residuals turn it.
  std::vector<double> S;
  if (args.S != nullptr) {
    S.assign(args.S, args.S + static_cast<std::size_t>(p) * (p + 1) / 2);
    if (moment_form(run) && args.residual != nullptr) MMANDS(nullptr, S.data(), nullptr, p, 3);
  }
  out.score_weights.assign(static_cast<std::size_t>(r) * p, 0.0);
  out.score_outcome = FACOEF(run, joint.data(), p, r, mode, S.empty() ? nullptr : S.data(), perm.data(),
                             out.score_weights.data());
  if (out.score_outcome != FactorScoreOutcome::Computed &&
      out.score_outcome != FactorScoreOutcome::FromSample)
    out.score_weights.clear();
}

}  // namespace zav
