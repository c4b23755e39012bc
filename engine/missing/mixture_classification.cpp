// The iterations of a MIXTURE= run in classification mode (a run with a
// /SIMULATION section, which fits the mixture to every replication's
// cases): every pass estimates each group's model on the cases assigned
// to it, then REASIGN classifies the cases anew from their posteriors
// under the groups' model-implied distributions (a classification EM,
// Celeux and Govaert 1992). Two groups first try their labels the other
// way round (the swap of the first two iterations); an iteration whose
// criterion is clearly worse than the best so far stalls: its posteriors
// are not renewed, and the cases are classified again from the kept ones.
//
// The criterion of an iteration is minus the log-likelihood of the mixture
// under that pass's components and fractions, formed before the stop
// rules read it: the rules judge each pass on its own fit (the swap
// compares the first labelling's fit with the swapped one's), and REASIGN,
// which forms no likelihood in the first iteration's swap or in a stall,
// is left to classify. A smaller criterion is a better fit.
#include <algorithm>
#include <cmath>
#include <vector>

#include "datain/group_data_reread.h"
#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "numerics/numerics.h"

namespace zav {

double mixture_log_likelihood(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                              const MixtureTables& tables) {
  // REASIGN's likelihood, on a copy of the tables it would renew.
  MixtureTables copy = tables;
  return REASIGN(run, x, comps, copy, true, 0, false).L;
}

double assigned_kurtosis(Run& run, const double* values, int N, int M, int p,
                         const std::vector<int>& assignment, int group, const double* means,
                         const double* cov) {
  // Mardia's normalised kurtosis, sum_i (D_i^2 - p(p + 2)) / sqrt(8 n p (p
  // + 2)), D_i the squared distance of case i from the means under the
  // covariance matrix of divisor n, as the case loop forms it.
  std::vector<double> inverse(cov, cov + static_cast<std::size_t>(p) * (p + 1) / 2), d(p), w1(p), w2(p);
  std::vector<int> ipv(p);
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, p, inverse.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "_MARDIA_", logdet,
         det, code);
  const double pp2 = static_cast<double>(p) * (p + 2);
  double sum = 0.0;
  int n = 0;
  for (int i = 0; i < N && i < static_cast<int>(assignment.size()); ++i) {
    if (assignment[static_cast<std::size_t>(i)] != group) continue;
    for (int v = 0; v < p; ++v) d[v] = values[static_cast<std::size_t>(i) * M + v] - means[v];
    const double D = QFORM(d.data(), inverse.data(), p);
    sum += D * D - pp2;
    ++n;
  }
  return n > 0 ? sum / std::sqrt(8.0 * n * pp2) : 0.0;
}

bool mixture_classified_group(Run& run, int group, const double* means, const double* cov) {
  MixtureIterations& s = run.MixtureRun;
  const int K = s.history.K, N = s.history.cases, M = run.BWVARS.NCASEV, p = run.BWVARS.NVOBS;
  std::vector<double> values;
  if (group < 1 || group > K || p < 1 || p > M ||
      !read_case_records(run, run.SPECIFICATIONS.IUNIT, N, M, values))
    return false;
  s.kurtosis.resize(static_cast<std::size_t>(K), 0.0);
  s.kurtosis[static_cast<std::size_t>(group - 1)] =
      assigned_kurtosis(run, values.data(), N, M, p, s.tables.assignment, group, means, cov);
  return true;
}

bool mixture_classification_end(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                                MixtureIterations& s) {
  MixtureHistory& h = s.history;
  const int K = h.K, it = s.iteration;
  const double L = mixture_log_likelihood(run, x, comps, s.tables);
  // The rules compare in single precision, as their constants are.
  const float v = static_cast<float>(-L);
  int swap = 0;
  bool stall = false, converged = false;
  if (it == 1) {
    s.best = v;
    s.best_iteration = 1;
    if (K == 2) swap = 1;
  } else if (it == 2 && K == 2) {
    // The first labelling back when it fitted clearly better.
    if (static_cast<float>(-h.values.front()) < 0.99f * v) swap = 2;
  } else {
    converged = v > 0.01f && std::fabs(v - s.best) < 0.001f;
    stall = it - s.best_iteration < 10 && v - s.best > 0.005f * std::max(1.0f, std::fabs(s.best));
  }
  if (!stall) {
    s.best = v;
    s.best_iteration = it;
  }
  const ReassignmentResult r = REASIGN(run, x, comps, s.tables, false, swap, stall);
  // After a swap, or in a stall, the run may not stop: the next pass must
  // estimate the groups on the new assignment first.
  stall = stall || swap > 0;
  s.converged = (r.shifts == 0 || converged) && !stall;
  h.values.push_back(L);
  h.shifts.push_back(r.shifts);
  h.fractions.insert(h.fractions.end(), s.tables.fractions.begin(), s.tables.fractions.end());
  for (int j = 0; j < K; ++j)
    h.kurtosis.push_back(j < static_cast<int>(s.kurtosis.size()) ? s.kurtosis[static_cast<std::size_t>(j)]
                                                                 : 0.0);
  const int N = h.cases;
  h.posterior.assign(static_cast<std::size_t>(N) * K, 0.0);
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < K; ++j)
      h.posterior[static_cast<std::size_t>(j) * N + i] =
          s.tables.posterior[static_cast<std::size_t>(i) * K + j];
  h.converged = s.converged;
  s.ended = s.converged || it >= s.count;
  if (s.ended) return false;
  ++s.iteration;
  return true;
}

}  // namespace zav
