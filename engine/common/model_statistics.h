// ModelStatistics: the statistics of the current estimation method, in the
// slot order of the statistic-name tables (robust/statistic_tables.h): 83
// statistics and 20 tail probabilities, 1-based (STAT[1]..STAT[83],
// PROB[1]..PROB[20]; element 0 is unused). A statistic not computed holds
// -9.0 and a probability not computed -1.0; every slot holds its mark when
// a job starts, and INFOUT sets the marks again before it computes.
// Seven statistics (16, 21, 54, 56, 58, 78, 79) lie outside the block that
// ZVIOUT clears of values below 1E-99.
#pragma once

#include <cstdint>

namespace zav {

inline constexpr int kStatisticSlots = 83;
inline constexpr int kProbabilitySlots = 20;
inline constexpr int kStatisticIntegers = 14;
inline constexpr double kStatisticMark = -9.0;
inline constexpr double kProbabilityMark = -1.0;

struct ModelStatisticsStore {
  ModelStatisticsStore() { set_marks(); }

  double STAT[kStatisticSlots + 1] = {};
  double PROB[kProbabilitySlots + 1] = {};

  double& S(int k) { return STAT[k]; }
  double S(int k) const { return STAT[k]; }
  double& P(int k) { return PROB[k]; }
  double P(int k) const { return PROB[k]; }

  // True for the seven statistics held outside the cleared block.
  static bool outside_block(int k) {
    return k == 16 || k == 21 || k == 54 || k == 56 || k == 58 || k == 78 || k == 79;
  }

  // Every statistic -9.0, every probability -1.0, and the reals beside the
  // slots at their marks.
  void set_marks() {
    for (int k = 1; k <= kStatisticSlots; ++k) STAT[k] = kStatisticMark;
    for (int k = 1; k <= kProbabilitySlots; ++k) PROB[k] = kProbabilityMark;
    MeanMfi = MeanRmsea = MeanRmseaLower = MeanRmseaUpper = kStatisticMark;
    RobustMeanMfi = RobustMeanRmsea = RobustMeanRmseaLower = RobustMeanRmseaUpper = kStatisticMark;
  }

  // ---- Reals beside the slots ----
  double LikelihoodRatioChiSquare = kStatisticMark;  // against the saturated model
  double UnstructuredM2LnL = kStatisticMark;         // -2 ln L of the saturated model
  double RlsChiSquare = -1.0;                        // normal-theory RLS chi-square; negative: not computed
  double MeanMfi = kStatisticMark, MeanRmsea = kStatisticMark;
  double MeanRmseaLower = kStatisticMark, MeanRmseaUpper = kStatisticMark;
  double RobustMeanMfi = kStatisticMark, RobustMeanRmsea = kStatisticMark;
  double RobustMeanRmseaLower = kStatisticMark, RobustMeanRmseaUpper = kStatisticMark;
  std::int32_t PatternCasesUsed = 0;              // cases used by the Anderson-Darling and Neyman tests
  std::int32_t PatternThreshold = 0;              // patterns of this many cases or fewer are erased
  std::int32_t GlsCasesUsed = 0;                  // cases used by the GLS homogeneity test
  double AccumulatedMlFunction = kStatisticMark;  // sum over groups of (N_g - 1) F

  // ---- Integers ----
  std::int32_t ConditionCount = 0;     // free parameters with a condition code
  std::int32_t Convergence = 0;        // 0 converged, 1 iteration limit reached
  std::int32_t IndependenceState = 0;  // 0 none, 1 computed, 2 a df is 0, 3 T0 <= d0, 5 modified model failed
  std::int32_t RobustState = 0;        // the same codes for the robust indices
  std::int32_t Iterations = 0;
  std::int32_t DegreesOfFreedom = 0;
  std::int32_t ConstraintCount = 0;
  std::int32_t DependentConstraints = 0;  // constraints with status 30
  std::int32_t OtherConstraints = 0;      // constraints not imposed
  std::int32_t DenominatorDf = 0;         // of the F tests
  std::int32_t StructuredMeansDf = 0;     // negative values carry reasons as bits
  std::int32_t MeanVarianceDf = 0;        // of statistic 73
  std::int32_t SkewnessDf = 0;            // of statistic 74
  std::int32_t PatternCount = 0;          // patterns of the Anderson-Darling test; negative: singular
  std::int32_t GlsDf[3] = {};             // the three GLS homogeneity tests
  std::int32_t DfAdjustment = 0;          // a: de = d - a
  std::int32_t MomentCount = 0;           // sample moments
  std::int32_t DfIncrement = 0;
  std::int32_t ReplacementConstraintCount = -1;  // >= 0: taken instead of the status scan
  std::int32_t IndependenceConstraintCount = 0;  // constraints of the independence model
  std::int32_t GroupCount = 1;                   // G
  std::int32_t SampleSize = 0;                   // N
  float FitMultiplier = 0.0f;                    // n
  std::int32_t AnalysisKind = 0;
  float SymmetryIndex = -1.0f;  // negative: not computed
  float SymmetryThreshold = 0.0f;
  std::int32_t AicSampleVariables = 0;  // sum over groups of N_g x measured variables
};

// The statistics store as a member of the run (run.ModelStatistics).
struct ModelStatisticsRecords {
  ModelStatisticsStore ModelStatistics;
};

}  // namespace zav
