// The interaction records of /INTERACTION. Each record is four integers in
// the group's interaction block (after one count word per group) and two
// 8-byte real coefficients in a parallel value array. Records are stored F
// products first, then V products, then third-order records, each kind in
// statement order; the fourth word tells the kind.
//
//   word  F product (F7=F1&F3)             V product (V9=V2&V4)  third order
//   1     NDV + place among dependent F's  product V number      place of 1st V among dependent V's
//   2     Gamma column of the first F      first V number        place of 2nd V
//   3     Gamma column of the second F     second V number       place of 3rd V
//   4     -1                               0                     1
//   coefficients: weight before the first and before the second variable
//   (1 when none); not set for third-order records.
#pragma once

#include <cstdint>
#include <vector>

namespace zav {

inline constexpr int kInteractionRecordWords = 4;
inline constexpr int kInteractionRecordValues = 2;

enum InteractionKind : std::int32_t { kFProduct = -1, kVProduct = 0, kThirdOrder = 1 };

// The run accumulators of the robust statistics of an interaction model
// (INTROB), reset at the first group; -9.0 marks one as not computable,
// and it stays so for the later groups. T0, the independence model's
// trace, only when INTROB is given that model's residual weight.
struct InteractionTraces {
  double T0 = -9.0;  // traces of the independence model's U0 with the fourth-order matrix
  double T1 = 0.0;   // traces of U Gamma
  double T2 = 0.0;   // squared traces over 2r
  double T3 = 0.0;   // traces of (U Gamma)^2
};

// INTCOM: the interaction counts of the current group and the run's
// interaction words (run.INTCOM.NAUG ...).
struct InteractionCountsRecord {
  // Counts of the current group's records by kind (set by INTSYN and
  // INTCNT). Without third-order statements but with F products the
  // third-order count equals the F-product count and as many blank
  // third-order records follow for the interaction set-up to fill.
  std::int32_t FProductCount = 0;
  std::int32_t VProductCount = 0;
  std::int32_t ThirdOrderCount = 0;
  // Largest first word of the current group's V-product records (INTCNT).
  std::int32_t LargestVProduct = 0;
  // The job's interaction product total (F-product plus third-order counts
  // over the groups); after the last group of phase 1: 2 when IADF >= 2,
  // else 1 when ITF = 1, else 0.
  std::int32_t InteractionProductTotal = 0;
  // NAUG: the current group's number of independent variables, the length
  // of the independent vector of the interaction moments (INTCNT).
  std::int32_t NAUG = 0;
  // NINCON: the equality constraints generated for product factors, over
  // the groups counted so far (phase 0), or the running column while they
  // are written (phase 1).
  std::int32_t NINCON = 0;
};

struct InteractionWords {
  InteractionCountsRecord INTCOM;
  // The means of the current group's input variables over the cases that
  // enter its moments (INTPRP), by which INTFLL centres the components of
  // a V product; 0 for a variable no case observed.
  std::vector<double> InteractionMeans;
  InteractionTraces InteractionTrace;
  // Gamma of the extended moments (packed, NV2 + ThirdOrderCount) of a
  // one-group interaction model, as its LS fit's statistics formed it from
  // the cases; the robust LM test reads it. Empty otherwise.
  std::vector<double> InteractionFourthMoments;
};

}  // namespace zav
