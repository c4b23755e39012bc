// The iterations of a MIXTURE= run in likelihood mode: every pass
// estimates each group's model on the cases weighted by their posteriors
// in that group (the first pass on the first partition), then the cases'
// posteriors are renewed under the groups' model-implied distributions
// (REASIGN), which makes the loop an EM algorithm whose M-step is each
// component's own model fit (Jedidi, Jagpal and DeSarbo 1997). The
// samples of an unstructured mixture run: every pass estimates the groups
// on the current assignment, then REASINE draws a new one from the
// posteriors.
#include <algorithm>
#include <cmath>
#include <vector>

#include "datain/group_data_reread.h"
#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav {

MixtureComponent mixture_component(const double* S, const double* residual, int n,
                                   const std::vector<int>& positions, double fraction) {
  const std::size_t len = static_cast<std::size_t>(n) * (n + 1) / 2;
  std::vector<double> s(S, S + len), r(residual, residual + len), v(n);
  // The pair in central form: s the sample covariances, s + r the model's,
  // the model means in the last row of the sum.
  MMANDS(r.data(), s.data(), v.data(), n, 4);
  MixtureComponent c;
  c.fraction = fraction;
  const int m = static_cast<int>(positions.size());
  for (int a = 0; a < m; ++a) {
    const int e = IDSYMM(n, positions[a]) - 1;
    c.means.push_back(s[e] + r[e]);
    for (int b = 0; b <= a; ++b) {
      const int f = IDSYMM(positions[a], positions[b]) - 1;
      c.cov.push_back(s[f] + r[f]);
    }
  }
  return c;
}

void mixture_iterations_start(MixtureIterations& s, int K, int n, const std::vector<int>& partition,
                              bool likelihood_mode) {
  const int N = static_cast<int>(partition.size());
  s = MixtureIterations{};
  s.count = n;
  s.iteration = 1;
  s.tables.assignment = partition;
  s.tables.posterior.assign(static_cast<std::size_t>(N) * K, 0.0);
  s.tables.fractions.assign(K, 0.0);
  for (int i = 0; i < N; ++i) {
    if (partition[i] < 1 || partition[i] > K) continue;  // in no group
    s.tables.posterior[static_cast<std::size_t>(i) * K + (partition[i] - 1)] = 1.0;
    s.tables.fractions[partition[i] - 1] += 1.0 / N;
  }
  s.history.K = K;
  s.history.cases = N;
  s.history.likelihood_mode = likelihood_mode;
  s.history.fractions = s.tables.fractions;
}

std::vector<double> mixture_group_weights(const MixtureIterations& s, int j) {
  const int K = s.history.K, N = s.history.cases;
  std::vector<double> w(N);
  for (int i = 0; i < N; ++i) w[i] = s.tables.posterior[static_cast<std::size_t>(i) * K + (j - 1)];
  // A classifying run estimates each group on the cases assigned to it.
  if (!s.history.likelihood_mode)
    for (int i = 0; i < N && i < static_cast<int>(s.tables.assignment.size()); ++i)
      w[i] = s.tables.assignment[static_cast<std::size_t>(i)] == j ? 1.0 : 0.0;
  return w;
}

bool mixture_pass_end(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps, int free,
                      MixtureIterations& s) {
  if (!s.history.likelihood_mode) return mixture_classification_end(run, x, comps, s);
  const ReassignmentResult r = REASIGN(run, x, comps, s.tables, true, 0, false);
  MixtureHistory& h = s.history;
  h.values.push_back(r.L);
  h.shifts.push_back(r.shifts);
  h.fractions.insert(h.fractions.end(), s.tables.fractions.begin(), s.tables.fractions.end());
  h.free = std::max(h.free, free);
  // The posteriors a column a group, as the summary lists them.
  const int K = h.K, N = h.cases;
  h.posterior.assign(static_cast<std::size_t>(N) * K, 0.0);
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < K; ++j)
      h.posterior[static_cast<std::size_t>(j) * N + i] =
          s.tables.posterior[static_cast<std::size_t>(i) * K + j];
  // The change of L is judged in single precision, as the criterion is.
  const float L = static_cast<float>(r.L);
  if (s.iteration > 1 && std::fabs(s.kept - L) <= run.TECH.CONVCR) s.converged = true;
  s.kept = L;
  h.converged = s.converged;
  s.ended = s.converged || s.iteration >= s.count;
  if (s.ended) return false;
  ++s.iteration;
  return true;
}

const char* mixture_route_not_built(const Run& run) {
  const SpecificationWords& s = run.SPECIFICATIONS;
  if (s.MixtureCount < 1) return nullptr;
  // Each pass fits every group's model by the run's one normal-theory
  // method (LS, GLS or ML; by ML the pass is the M-step of the EM
  // algorithm) to its weighted moments; the unstructured sampler
  // estimates no model. A pass forms each group's posterior-weighted
  // means and covariances alone: nothing defines the fourth-order
  // moments or the kurtosis of such weighted cases, from which the
  // distribution-free weight matrix (AGLS), the elliptical kappa (ELS,
  // EGLS, ERLS) and the robust covariance and scaled statistics (ROBUST)
  // are formed. The data pass's are the pooled cases', no component's,
  // so these runs keep the note rather than print numbers that no one
  // could check. With a /SIMULATION section
  // the passes classify every replication's cases; the unstructured
  // sampler has no classification mode, and its samples of a replication
  // would have nothing to summarise them over the replications.
  // RGLS regularises its weight matrix from the unweighted cases of the
  // data pass, and the heterogeneous-kurtosis forms (HKGLS, HKRLS, HK=)
  // scale theirs by the univariate kurtosis of those pooled cases (a
  // /KURTOSIS section is read by the data pass alone): neither weight is
  // a component's.
  const bool normal_theory = s.ITI == s.ITF && s.ITI >= 1 && s.ITI <= 3 && s.JROBST != 1 && s.KKELS != 1 &&
                             s.KKEGL != 1 && s.KKEML != 1 && run.BWVARS.IADF <= 1 && s.RGLSSW == 0 &&
                             !s.HkgChosen && !s.HkrChosen && s.KanoCorrection == 0;
  // A /SAVE file of a mixture run is written by group 1's report with the
  // listing on, which only the additional pass of likelihood mode has; the
  // sampler lists none of its samples, so its report would save nothing.
  const SaveOptions& o = run.SAVOPT;
  const bool saved_cases =
      s.UnstructuredMixture && (o.SVCONT == 1 || o.SVCONT == 2 || o.SVFSCO > 0 || o.SVPOST != 0 ||
                                o.SVSIMS != 0 || o.SVQUAS != 0 || o.SVGUTT > 0);
  // One group (K = 1) is the normal model itself: every posterior is 1
  // and the second pass repeats the first; the sampler of one group draws
  // every case into it in every sample. The components are normal
  // densities of complete cases over continuous variables, so these keep
  // the note: an incomplete case (only the k-means partition tolerates a
  // missing value, and the sampler asks for complete data); a case weight
  // (the likelihood, the posteriors and the fractions count every case
  // once, and nothing says how a weight would enter them); a categorical
  // variable (a group's model moments are those of its latent variables,
  // whose density the category codes do not have); a two-level run (its
  // groups are the levels of one model, not components).
  // A bootstrap or jackknife resamples each group's own cases, copied
  // from the group's data before the first replication (the model-based
  // bootstrap its cases transformed by the group's fit), and draws a
  // group's sample from its copy alone. A mixture run reads its cases in
  // the first group only: its groups are components, whose cases are
  // the pooled ones classified anew in every pass, so no group has a
  // copy to draw from, and nothing says how the pooled cases would be
  // resampled and shared among the groups' draws.
  const SimulationSettings& sim = run.SIMINF;
  const bool resampled = run.SimPresent && (sim.MBB != 0 || sim.BOOTSTRAP > 0 || sim.JACKKNIFE != 0);
  if ((run.SimPresent && s.UnstructuredMixture) || resampled || s.MissingMode != kMissingComplete ||
      s.CaseWeighting != 0 || s.MultilevelMode != 0 || (!normal_theory && !s.UnstructuredMixture) ||
      run.BWVARS.CategoricalList[kMaxListVariables] > 0 || saved_cases)
    return "MIXTURE MODELS";
  return nullptr;
}

std::vector<int> mixture_positions(const Run& run, int n) {
  std::vector<int> positions;
  const int m = run.SPECIFICATIONS.MixtureVariableList[kMaxListVariables];
  for (int k = 0; k < m && k < kMaxListVariables; ++k) {
    const int at = run.SPECIFICATIONS.MixtureVariableList[static_cast<std::size_t>(k)];
    if (at >= 1 && at <= n) positions.push_back(at);
  }
  if (positions.empty())
    for (int v = 1; v <= n; ++v) positions.push_back(v);
  return positions;
}

bool mixture_groups_end(Run& run, const std::vector<MixtureGroupMoments>& groups, int free) {
  MixtureIterations& s = run.MixtureRun;
  const int K = static_cast<int>(groups.size()), N = s.history.cases, M = run.BWVARS.NCASEV;
  std::vector<double> values;
  if (K != s.history.K || K < 1 || static_cast<int>(s.weight_totals.size()) != K ||
      !read_case_records(run, run.SPECIFICATIONS.IUNIT, N, M, values))
    return false;
  // The mixture variables are among the measured ones, which stand first
  // in a case record and in the moment matrix (the constant after them).
  const MixtureCases x{values.data(), N, M, mixture_positions(run, std::min(M, groups.front().n - 1))};
  std::vector<MixtureComponent> comps;
  for (int j = 0; j < K; ++j)
    comps.push_back(
        mixture_component(groups[j].S, groups[j].residual, groups[j].n, x.positions, s.weight_totals[j] / N));
  mixture_pass_end(run, x, comps, free, s);
  // The last pass of a classifying run writes the replication's records
  // of the /OUTPUT file.
  if (!s.history.likelihood_mode && s.ended) run.item(OUT_PRESENT) = std::abs(run.item(OUT_PRESENT));
  return true;
}

bool mixture_saved_cases(Run& run, int group, int m, std::vector<double>& X, std::vector<double>& means,
                         std::vector<double>& sds) {
  const MixtureHistory& h = run.MixtureRun.history;
  const int K = h.K, N = h.cases, M = run.BWVARS.NCASEV;
  std::vector<double> values;
  if (group < 1 || group > K || m < 1 || m > M || h.posterior.size() != static_cast<std::size_t>(N) * K ||
      !read_case_records(run, run.SPECIFICATIONS.IUNIT, N, M, values))
    return false;
  X.assign(static_cast<std::size_t>(N) * M, 0.0);
  for (int i = 0; i < N; ++i)
    for (int v = 0; v < M; ++v)
      X[static_cast<std::size_t>(v) * N + i] = values[static_cast<std::size_t>(i) * M + v];
  const double* w = h.posterior.data() + static_cast<std::size_t>(group - 1) * N;
  double total = 0.0;
  for (int i = 0; i < N; ++i) total += w[i];
  means.assign(static_cast<std::size_t>(m), 0.0);
  sds.assign(static_cast<std::size_t>(m), 0.0);
  if (!(total > 0.0)) return true;
  for (int v = 0; v < m; ++v) {
    const double* x = X.data() + static_cast<std::size_t>(v) * N;
    double mean = 0.0, ss = 0.0;
    for (int i = 0; i < N; ++i) mean += w[i] * x[i];
    mean /= total;
    for (int i = 0; i < N; ++i) ss += w[i] * (x[i] - mean) * (x[i] - mean);
    means[static_cast<std::size_t>(v)] = mean;
    sds[static_cast<std::size_t>(v)] = std::sqrt(ss / total);
  }
  return true;
}

void MIXSUM(Run& run, const double* /*work*/) { mixture_summary(run, run.MixtureRun.history); }

void mixture_sampling_start(MixtureSampling& s, int K, int n, const std::vector<int>& partition) {
  s = MixtureSampling{};
  s.count = n;
  s.sample = 1;
  s.state.assignment = partition;
  s.samples.K = K;
  s.samples.cases = static_cast<int>(partition.size());
}

bool mixture_sample_end(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                        const std::vector<double>& kurtosis, MixtureSampling& s) {
  const MixtureSample r = mixture_sample(run, x, comps, s.state, s.sample);
  MixtureSamples& out = s.samples;
  out.shifts.push_back(r.shifts);
  out.fractions.insert(out.fractions.end(), r.fractions.begin(), r.fractions.end());
  for (int j = 0; j < out.K; ++j)
    out.kurtosis.push_back(j < static_cast<int>(kurtosis.size()) ? kurtosis[j] : 0.0);
  if (s.sample < s.count) {
    ++s.sample;
    return true;
  }
  out.posterior = s.state.posterior;
  out.counts = s.state.counts;
  out.sums = s.state.sums;
  s.ended = true;
  return false;
}

bool mixture_sample_group(Run& run, int group, const double* means, const double* cov, double weight) {
  MixtureSampling& s = run.MixtureSampler;
  const int K = s.samples.K, N = s.samples.cases, M = run.BWVARS.NCASEV, p = run.BWVARS.NVOBS;
  std::vector<double> values;
  if (group < 1 || group > K || p < 1 || p > M ||
      !read_case_records(run, run.SPECIFICATIONS.IUNIT, N, M, values))
    return false;
  s.components.resize(static_cast<std::size_t>(K));
  s.kurtosis.resize(static_cast<std::size_t>(K), 0.0);
  MixtureComponent& c = s.components[static_cast<std::size_t>(group - 1)];
  c = MixtureComponent{};
  c.fraction = weight / N;
  const std::vector<int> positions = mixture_positions(run, p);
  for (std::size_t a = 0; a < positions.size(); ++a) {
    c.means.push_back(means[positions[a] - 1]);
    for (std::size_t b = 0; b <= a; ++b) c.cov.push_back(cov[IDSYMM(positions[a], positions[b]) - 1]);
  }
  // Mardia's normalised kurtosis of the cases the sample assigns to the group.
  s.kurtosis[static_cast<std::size_t>(group - 1)] =
      assigned_kurtosis(run, values.data(), N, M, p, s.state.assignment, group, means, cov);
  return true;
}

void REASINE(Run& run, double* /*arrays*/[10]) {
  MixtureSampling& s = run.MixtureSampler;
  const int N = s.samples.cases, M = run.BWVARS.NCASEV;
  std::vector<double> values;
  if (static_cast<int>(s.components.size()) != s.samples.K || s.samples.K < 1 ||
      !read_case_records(run, run.SPECIFICATIONS.IUNIT, N, M, values)) {
    scratch_data_unreadable(run);
    return;
  }
  const MixtureCases x{values.data(), N, M, mixture_positions(run, std::min(M, run.BWVARS.NVOBS))};
  mixture_sample_end(run, x, s.components, s.kurtosis, s);
}

void MIXSMU(Run& run, const double* /*work*/) { mixture_samples_summary(run, run.MixtureSampler.samples); }

void mixture_iterations_summary(Run& run, const MixtureIterations& s) {
  mixture_summary(run, s.history);
  report_blank(run);
  report(run, " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION");
}

}  // namespace zav
