// The state of a mixture run across its passes: the cases' tables, the
// iteration history of a MIXTURE= run and the samples of an unstructured
// one (the components of a mixture are the groups of the job).
#pragma once

#include <vector>

namespace zav {

// One component: its fraction (the group's sample size over N) and its
// model-implied means and packed covariance matrix over the mixture
// variables.
struct MixtureComponent {
  double fraction = 0.0;
  std::vector<double> means, cov;
};

// The caller's mixture tables: CaseAssignment (1-based components),
// PosteriorMatrix (N x K, case-major), the fractions, and the known
// memberships (0 where unknown) with their switch.
struct MixtureTables {
  std::vector<int> assignment;
  std::vector<double> posterior, fractions;
  std::vector<int> known;
  bool known_switch = false;
};

// The history of a mixture run for its summary: per iteration the
// mixture's log-likelihood under the pass's components (REASIGN's) and the
// cases moved; the fractions K x (iterations + 1), column i those in effect in
// iteration i (column 1 the first partition's shares); the normalised
// kurtosis K x iterations; the posteriors N x K (a column a group); the
// free parameters k and the cases N.
struct MixtureHistory {
  int K = 0, cases = 0, free = 0;
  bool converged = false, likelihood_mode = true, print_posteriors = false;
  std::vector<double> values, fractions, kurtosis, posterior;
  std::vector<int> shifts;
};

// The iterations of a MIXTURE= run (likelihood or classification mode): the number n
// (MixtureCount) allowed, the current one (MixtureIteration, from 1), the
// convergence switch, whether the iterations have ended (converged, or
// the n-th done), the last log-likelihood in single precision, each
// group's weight total in the current pass, the cases' tables for REASIGN
// and the history for the summary.
struct MixtureIterations {
  int count = 0, iteration = 0;
  bool converged = false, ended = false;
  float kept = 0.0f;
  std::vector<double> weight_totals;
  // Classification mode: the best criterion so far with its iteration, and
  // each group's normalised kurtosis over its cases in the current pass.
  float best = 0.0f;
  int best_iteration = 0;
  std::vector<double> kurtosis;
  MixtureTables tables;
  MixtureHistory history;
};

// The samples of an unstructured mixture run for its summary: the shifts
// of each of the S samples, the fractions and normalised kurtosis K x S
// (column s those of sample s), and N x K tables (a column a group): the
// final sample's posteriors, the number of samples that assigned each case
// to each group and the sums of its posteriors over the samples.
struct MixtureSamples {
  int K = 0, cases = 0;
  std::vector<int> shifts;
  std::vector<double> fractions, kurtosis, posterior, counts, sums;
};

// The state of an unstructured mixture run across its samples: the cases'
// groups (1-based), the current sample's posteriors and, summed over the
// samples, the posteriors and the assignment counts (N x K, a column a
// group), the known memberships (0 free) with their switch.
struct MixtureSamplerState {
  std::vector<int> assignment, known;
  std::vector<double> posterior, sums, counts;
  bool known_switch = false;
};

// The samples of an unstructured mixture run: the number n
// (MixtureCount) to draw, the current one (from 1), whether the samples
// have ended, the groups' components and normalised kurtosis of the
// current sample (their moments over its cases), REASINE's state and the
// tables for MIXSMU.
struct MixtureSampling {
  int count = 0, sample = 0;
  bool ended = false;
  std::vector<MixtureComponent> components;
  std::vector<double> kurtosis;
  MixtureSamplerState state;
  MixtureSamples samples;
};

// A mixture run's state over its passes: the iterations of a MIXTURE=
// run (MixtureRun) or the samples of METHOD=UNSTRUCTURED (MixtureSampler),
// laid out when phase 2 builds the first partition, and the cases' known
// groups.
struct MixtureRecords {
  MixtureIterations MixtureRun;
  MixtureSampling MixtureSampler;
  // With CLUSTER=: each case's known group (the case loop's, in the order
  // of the case file), 0 where it is free.
  std::vector<int> MixtureKnown;
  // The cases the first pass of a mixture run wrote to the case file, all
  // groups' (a replication's generated cases).
  int MixturePooledCases = 0;
  // Each group's declared cases, which every replication of a mixture run
  // generates anew (the passes leave a group's count at its classified
  // cases).
  std::vector<int> MixtureGeneratedCases;
};

}  // namespace zav
