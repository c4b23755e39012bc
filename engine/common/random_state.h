// MRGSTA, the state of the engine's uniform generator (a multiple recursive
// generator of order 102 modulo 2^31 - 1), and the seed of the private
// Lehmer stream of the short-scale alpha search. Both live for the whole
// run: the driver seeds MRGSTA once before the first job, and nothing resets
// either between jobs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zav {

inline constexpr int kUniformOrder = 102;

struct UniformGeneratorState {
  // The ring of recurrence values, whole numbers held as reals; X[0] is the
  // seed as passed until the first deviate is drawn.
  std::array<double, kUniformOrder> X{};
  // Ring position (1 ... 102) of the word the next deviate updates.
  std::int32_t K = 1;
};

// What the first replication of a /SIMULATION job prepares for one group
// and every later replication reuses: the per-variable settings as the
// section left them, the population's means and scales, the prepared
// correlation blocks (L1 of order u, then L2 of order v, packed lower by
// rows), the power-method coefficients and, under POPULATION=MODEL, the
// mapping of the written variables on the independent ones (n columns of
// r). `work` is the generation's scratch, sized once.
struct SimulationGroupState {
  bool prepared = false;
  int NG = 0;  // generated variables
  int n = 0;   // written values a case
  int r = 0;   // rows of T
  int u = 0, v = 0;
  int constant_position = 0;
  std::vector<double> skewness, kurtosis, means_divisors, scale, mar_fraction, mar_constant;
  std::vector<std::int32_t> codes, transformation, missing_field;
  std::vector<double> correlation;  // packed, order NG
  std::vector<double> factors, coefficients, T;
  std::vector<double> work;
  std::vector<int> integers;
};

// The sample of a group that a model-based bootstrap transforms once the
// model has been estimated on it: the N cases of the p model variables (column-major, in
// model order), each variable's place in the case record and the sample
// means; kept by the data pass of the first estimation. Under a mean
// structure the p measured variables are followed in the moments by the
// constant V999, which has no column here.
struct ModelBootstrapSample {
  bool kept = false;
  bool mean_structure = false;
  int ncases = 0;
  int p = 0;
  int record_length = 0;
  std::vector<double> cases, means;
  std::vector<std::int32_t> positions;
  // Incomplete data: the cases in pattern order (missing values marked),
  // each pattern's last case (from 1) and the variant of the transformation.
  std::vector<std::int32_t> pattern_ends;
  int variant = 0;
  // Case-robust weighting or case weights: each case's weight, whether it
  // is case-robust (then times the weight scale) and, for case weights,
  // the weight variable's place in the case record (from 1).
  std::vector<double> weights;
  bool case_robust = false;
  double weight_scale = 1.0;
  int weight_position = 0;
  // A correlation structure: the sample standard deviations, by which the
  // cases are standardised before the transformation and scaled back (a
  // CV analysis: the means).
  std::vector<double> scales;
  // An RA or RM analysis: the moments are raw, s_ij + m_i m_j, RA's without
  // a row of means (the cases keep the sample means), RM's with the
  // constant's.
  bool raw_moments = false;
};

// The /SIMULATION FORMAT compiled once per job for the IVB values of a
// case (`GETFMT`'s five words a field, then the records after the last),
// each field's letter beside it, and whether the job was told that some
// value did not fit.
struct SimulationFormatTable {
  bool compiled = false;
  int fields = 0;
  std::vector<std::int32_t> kod;
  std::string letters;
  bool warned = false;
};

// One group's generated cases of a replication, kept in memory while the
// file that would hold them is the run's own (no SAVE=): each value as
// generated, to write the records should the file be used after all, and
// as the free-format data input reads it back from them (under the
// missing-value character `missing_char`); the cases the data input has
// taken. `unit` is the data unit they stand for (0 when none); while
// `collecting` the generation's default records go here.
struct ReplicationCaseStore {
  int unit = 0;
  bool collecting = false;
  int per_case = 0;
  int missing_char = ' ';
  std::vector<double> generated, read_back;
  std::size_t taken = 0;
};

struct RandomRecords {
  UniformGeneratorState MRGSTA;
  // Per group (index g-1), for the job being run.
  std::vector<SimulationGroupState> SimulationGroups;
  // The MCMC chain of the job: the decision on the latest proposal, the log
  // target of the last accepted point (set once `McmcReferenceSet`), the
  // current step's running total over groups and the groups that formed
  // their term, and the rejections in a row; `McmcStopped` once the chain
  // gave up.
  bool McmcAccepted = true;
  bool McmcReferenceSet = false;
  double McmcReference = 0.0;
  double McmcRunning = 0.0;
  int McmcFormed = 0;
  int McmcRejectedInRow = 0;
  bool McmcStopped = false;
  // Per group (index g-1).
  std::vector<ModelBootstrapSample> MbbSamples;
  SimulationFormatTable SimulationFormat;
  ReplicationCaseStore ReplicationCases;
  // A mixture simulation's groups: each one's share of the cases and the
  // cases of all groups, set once a job; the draws redistribute the total.
  std::vector<double> MixtureProportions;
  std::int64_t MixtureTotal = 0;
  // A random partition run: the group each case of the pooled case file
  // falls in this replication (from 1, case order); the data input keeps
  // a group's own.
  std::vector<std::int32_t> PartitionGroups;
  // The end of the data file's records written so far in this job.
  long long SimulationDataEnd = 0;
  // ALFRND's seed: never reseeded within a run.
  double AlfrndSeed = 123456789.0;
};

}  // namespace zav
