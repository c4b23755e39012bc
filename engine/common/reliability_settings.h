// RELINF, the settings of /RELIABILITY (one block per run: its fields keep
// their values from job to job unless a section sets them again), and the
// heading of the split-half statistic that the job driver fills in.
#pragma once

#include <cstdint>
#include <string>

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

struct ReliabilityRecords {
  ReliabilitySettings RELINF;
  // "SPLIT HALF RELIABILITY LAMBDA4 (" completed with L4PROB and ")" by
  // ADDPROB before phase 0 (60 characters).
  std::string Lambda4Heading = std::string(60, ' ');
};

}  // namespace zav
