// Words of the job driver's passes and of phases 0 to 2 that live beyond
// one routine: the per-group weight sizes, the mixture stage, the state of
// the estimation passes and what the phase-2 entry records for the
// estimation. One set per job.
#pragma once

#include <array>
#include <cstdint>

#include "common/bwvars.h"

namespace zav {

// The phase-wide state of phase 1 (SAVE1: the section pass, the data pass
// and the model tables of each group), set at the start of the phase.
struct Phase1State {
  bool SIM = false;              // a SIMULATION section in some group
  bool INTER = false;            // an INTERACTION section in some group
  bool FACT = false;             // a FACTOR section in some group
  bool REGR = false;             // a REGRESSION section in some group
  bool ML2 = false;              // MultilevelMode 2 with IFMT -3 (later: ONEDATA without SIM)
  bool ONEDATA = false;          // PARTITION or MixtureCount > 0: the data are read in group 1 only
  bool SPECEMPTY = false;        // the current group has no or an empty SPECIFICATION section
  std::int32_t SUMNFREE = 0;     // free parameters of the groups before the current one
  std::int32_t JACKCAP = 0;      // smallest jackknife sample size
  std::int32_t KeptKNNN = 0;     // KNNN as the phase started
  std::int32_t CvRmTwoPass = 0;  // CV/RM two-pass state: 0, 1 read again, 2 second pass
  std::int32_t DataIVB = 0;      // IVB kept when the data were opened (SIM, HLM), for later data passes
  std::int32_t DataCases = 0;    // HLM: the cases of the joined file, which every later level pass reads
};

struct PhaseWords {
  Phase1State Phase1;  // the state SAVE1 keeps over its three parts
  // Per group: distinct elements K(K+1)/2 of its weight matrix of sample
  // moments, 0 when it needs none (phase 0; phase 1 again with thresholds).
  std::array<std::int32_t, kMaxGroups> GroupWeightSizes{};
  // Per group: the cases of a jackknife's case copy, which every
  // replication reads in full (its stored case count is the count it
  // analyses, one fewer).
  std::array<std::int32_t, kMaxGroups> JackknifeCopyCases{};
  // Per group: the cases a model-based bootstrap wrote to its case copy
  // (0 before), fewer than the group's when a pattern lacked its weight.
  std::array<std::int32_t, kMaxGroups> ModelBootstrapCopyCases{};
  // Mixture stage: 0 before the first pass, then 1, 2 ...
  std::int32_t MixtureStage = 0;

  // ---- Estimation passes ----
  bool IndependencePass = false;  // the independence model is being estimated
  // 1 after the first pass of a mixture model, -1 after a pass on modified
  // data, 0 otherwise.
  std::int32_t MixtureMark = 0;
  bool MixtureDone = false;              // the extra mixture iteration has run
  bool ListingWasOff = false;            // the listing switch was -1 when the replications started
  std::int32_t KeptListingSwitch = 1;    // the listing switch when the replications started
  double ReferenceChiSquare = -9999.0;   // model chi-square before the model-based bootstrap
  std::int32_t BelowReferenceCount = 0;  // MBB replications not above the reference
  std::int32_t LmRoom = 0;               // words left for the LM test
  std::int32_t KeptJLPGB = 0;            // JLPGB kept before a parameter elimination
  std::int32_t KeptJNCON = 0;            // JNCON kept before a parameter elimination
  // A simulation's second round of replications for the Wald comparison:
  // phase 2 keeps the population and index lists of the first.
  bool WaldRound = false;
  std::int32_t FirstModelJLPGB = 0;  // JLPGB of the first model of a difference test
  std::int32_t FirstModelJNCON = 0;  // JNCON of the first model of a difference test
  std::int32_t KeptITENOR = 0;       // ITENOR kept aside in difference-test stage 2

  // ---- Data pass ----
  bool RobustMissingSwitch = false;  // JROBST is 1 or MissingMode is TS
  bool MlRobustSwitch = false;       // JROBST 1, MissingMode ML and no auxiliary variables
  std::int32_t OnePath = 0;          // CONCHK's answer: -1 no dependent V has two factor paths
  std::int32_t KeptDataUnit = 8;     // the data unit of /SPECIFICATIONS (IUNIT)
  // Run totals of BENWEE (cleared in group 1, summed over the groups): the
  // fixed non-zero parameters and the independent V's with a fixed
  // variance (FIXPAR), and the fixed error variances of correlation
  // structures (INNFIX).
  std::int32_t RunFixedNonzero = 0;
  std::int32_t RunFixedVariances = 0;
  std::int32_t RunFixedErrorVariances = 0;

  // ---- Phase-2 entry, for the estimation ----
  std::int32_t EstimationCases = 0;        // number of cases
  std::int32_t EstimationCasesLess1 = 0;   // number of cases - 1
  std::int32_t LargestKanoCorrection = 0;  // largest KanoCorrection over the groups
  // Copy of CaseWeighting, -1 when some group's case-robust simulation
  // constant is positive.
  std::int32_t CaseWeightingCopy = 0;
  std::int32_t KeptWeightSize = 0;  // weight-size word of phase 1, kept and cleared
};

}  // namespace zav
