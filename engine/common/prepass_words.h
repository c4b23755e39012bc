// Job words that the pre-pass and the model expansions keep beside the
// specification words.
#pragma once

#include <cstdint>

#include "common/reliability_settings.h"

namespace zav {

struct PrepassWords : ReliabilityRecords {
  // Positive when every group analyses a correlation structure (ANALYSIS=
  // CORRELATION or CM): 0 at job start, 1 when the pre-pass starts, cleared
  // by a group whose IANALY is neither 2 nor 3, turned into the number of
  // dependent V's of the job by IASAY.
  std::int32_t CorrelationStructureCount = 0;
  // Two-stage word of /RELIABILITY: 1 in the first stage, 2 in the second,
  // else 0. It is RELINF.TWOSTAGE under the reader's name: one word.
  std::int32_t& RELSTG = RELINF.TWOSTAGE;
  // The driver's second-stage word of a two-stage reliability model: set to
  // 1 when the second stage starts. It is RELINF.RELSTAGE: one word.
  std::int32_t& ReliabilitySecondStage = RELINF.RELSTAGE;
  // The run's reliability flag: set from a group's GLB flag of /RELIABILITY
  // (reliability coefficients based on GLB and BLB loadings); 0 at the start
  // of the pre-pass.
  std::int32_t ReliabilityFlag = 0;
};

}  // namespace zav
