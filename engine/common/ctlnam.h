// CTLNAM: the section table of the command language and, per group, the
// set of sections the group holds and the group's title.
#pragma once

#include <cstdint>
#include <string>

#include "common/bwvars.h"

namespace zav {

inline constexpr int kSectionCount = 32;  // NSEC
inline constexpr int kEndSection = 32;    // KEND
inline constexpr int kNoSection = 33;     // ISEC after a header naming no section
inline constexpr int kSectionNameLength = 19;
inline constexpr int kTitleLength = 60;

// Section numbers: positions in the section table.
enum SectionNumber : int {
  SEC_TITLE = 1,
  SEC_SPECIFICATION,
  SEC_LABELS,
  SEC_EQUATIONS,
  SEC_VARIANCES,
  SEC_COVARIANCES,
  SEC_WTEST,
  SEC_LMTEST,
  SEC_SIMULATION,
  SEC_INEQUALITIES,
  SEC_CONSTRAINTS,
  SEC_OUTPUT,
  SEC_DIAGRAM,
  SEC_INTERACTION,
  SEC_MODEL,
  SEC_PRINT,
  SEC_MATRIX,
  SEC_MEANS,
  SEC_STANDARD_DEVIATIONS,
  SEC_RELIABILITY,
  SEC_DEFINE,
  SEC_SAVE,
  SEC_TECHNICAL,
  SEC_TCONSTRAINTS,
  SEC_KURTOSIS,
  SEC_THRESHOLDS,
  SEC_DTEST,
  SEC_FACTOR,
  SEC_GUTTMAN,
  SEC_REGRESSION,
  SEC_FUNCTION,
  SEC_END
};

struct CtlnamRecord {
  CtlnamRecord();
  // SECTAB(k), k = 1..32: 19 characters, blank-padded (SECTAB[k-1]).
  std::string SECTAB[kSectionCount];
  std::int32_t NSEC = kSectionCount;
  std::int32_t KEND = kEndSection;
  // SECSET(g) = (word 1, word 2): word 2 holds sections 1-30 as bits 0-29,
  // word 1 sections 31 and 32 as bits 0 and 1. SECSET[g-1][0] is word 1.
  std::int32_t SECSET[kMaxGroups][2] = {};
  // TITLE60(g): 60 characters, blank-padded.
  std::string TITLE60[kMaxGroups];
};

}  // namespace zav
