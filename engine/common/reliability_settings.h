// RELINF, the settings of /RELIABILITY (one block per run: its fields keep
// their values from job to job unless a section sets them again), and the
// heading of the split-half statistic that the job driver fills in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zav {

struct ReliabilitySettings {
  double L4PROB = 0.95;          // probability of the lambda4 quantile (PR=), at least 0.5
  std::int32_t L4STARTS = 1000;  // random splits for lambda4 (RA=), at most 10000
  std::int32_t RELSTAGE = 0;     // stage of the lower-bound loadings sequence
  std::int32_t COVFACTOR = 0;    // the dependent factor whose equation holds the covariates
  // Two-stage method: 1 in the first stage (TW), 2 in the second (job
  // driver), else 0. This is the reader's two-stage word.
  std::int32_t TWOSTAGE = 0;
  bool SPLITHALF = false;  // SP: compute lambda4
  bool COVBASED = false;   // CO= given: covariate-based coefficients
};

// The per-variable results of the reliability block of the current model
// (one entry per measured variable, in the order of the variable numbers
// once the block has ended), read by its report.
struct ReliabilityVectors {
  std::vector<std::int32_t> GlbSelection;    // 1: in the short scale of the greatest lower bound
  std::vector<std::int32_t> AlphaSelection;  // 1: in the short scale of alpha
  std::vector<std::int32_t> OptimalSplit;    // +1 first half, -1 second half
  std::vector<double> MaximalWeights;        // weights of the maximal reliability
  std::vector<double> ShapiroWeights;        // error variances, then unique variances, then Shapiro's weights
  std::vector<double> ModelLoadings;         // loadings from the model; [0] -9 when none
  std::vector<double> BoundLoadings;         // loadings from the dimension-free bound's solution
};

struct ReliabilityRecords {
  ReliabilitySettings RELINF;
  // The statuses of the six lower bounds (greatest lower bound, its
  // correction, its short scale, the dimension-free bound, its correction,
  // Shapiro's bound): -2 not requested, -1 requested but not computed (no
  // room), 0 computed, 1 no convergence, 3 numerical problems. Set from the
  // request IRELPR at every call of the block.
  std::int32_t LowerBoundStatus[6] = {-2, -2, -2, -2, -2, -2};
  ReliabilityVectors RELVEC;
  // "SPLIT HALF RELIABILITY LAMBDA4 (" completed with L4PROB and ")" by
  // ADDPROB before phase 0 (60 characters).
  std::string Lambda4Heading = std::string(60, ' ');
  // The first stage of a two-stage model, which its second stage fixes:
  // per group the NDV loadings on the factor, then the NDV error variances.
  std::vector<double> FirstStage;
};

}  // namespace zav
