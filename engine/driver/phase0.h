// Phase 0 of a job (SAVE0) and the checks the driver makes after it.
#pragma once

#include <cstdint>
#include <string>

#include "common/run.h"

namespace zav {

// Stage-1 regions of WORK (word numbers from 1) that phase 0 fills.
struct Phase0Regions {
  std::int64_t codes = 0;  // code blocks of the groups
  std::int64_t code_words = 0;
  std::int64_t values = 0;        // value blocks (8-byte reals)
  std::int64_t value_count = 0;   // reals the value region holds
  std::int64_t interactions = 0;  // per group a count word and 4 words a record
  std::int64_t intvalues = 0;     // 2 reals a record
  std::int64_t marks = 0;         // the decoders' marks
  std::int64_t marks_words = 0;
  bool thrflag = false;  // the driver's threshold flag
};

// What phase 0 returns to the driver.
struct Phase0Totals {
  int ncodes = 0;         // code words of all groups
  int nvalues = 0;        // value reals of all groups
  int summom = 0;         // sum of NV2
  int sumweight = 0;      // sum of GroupWeightSizes
  int sumcase = 0;        // sum of NAUX + NV
  int sumcasecov = 0;     // sum of (NAUX + NV)(NAUX + NV + 1)/2
  int textused = 0;       // text position after the last group's statements
  bool overflow = false;  // a region would overflow: the driver's ERROR 110
};

void SAVE0(Run& run, const Phase0Regions& regions, Phase0Totals& totals);

// CHKNLC: NONLINEAR refuses the reduced-gradient method and interactions
// (messages not gated, NERR := 1); with NONLINEAR the linear equality
// constraint count `ncon` becomes 0.
void CHKNLC(Run& run, int nonlin, int& ncon);
// ADDPROB: `text` (n characters) with VALUE and ")" written after its first
// "(" (8 decimals, trailing zeros dropped down to 3 characters).
void ADDPROB(std::string& text, double value, int n);
// The optimizer mode of the job after phase 0: 2 when the last group has a
// FUNCTION section, or (without NONLINEAR) a one-group job with a
// RELIABILITY section; 1 with NONLINEAR; else 0.
int optimizer_mode(Run& run);

}  // namespace zav
