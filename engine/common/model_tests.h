// The state of the model tests of one job: STPTST, the record of the
// stepwise Wald and Lagrange multiplier tables; LMFIT, the fit values the
// predicted RMSEA and CFI read; LMGRP, the expanded model's counts per
// group; and what each test wrote (run.STPTST, run.LMFIT, run.LMGRP,
// run.TestCounts).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zav {

struct StepwiseTestRecord {
  float CHIMUL = 1.0f;       // n: total sample size minus the number of groups
  std::int32_t NVOBS = 0;    // p of the table's degrees-of-freedom count
  std::int32_t NFREE = 0;    // q of the table's degrees-of-freedom count
  std::int32_t IDFBAS = 0;   // degrees of freedom carried into the process
  std::int32_t IDFCUM = 0;   // cumulative degrees of freedom of the last line
  std::int32_t IHNCDF = -1;  // Hancock's degrees of freedom; -1 off
  // Degrees of freedom of the LM test's model (d of the fit summary's
  // "BASED ON n DEGREES OF FREEDOM"); MDF of an LM line is d - IDFCUM.
  std::int32_t ModelDf = 0;
};

// The fit values of the model and of the independence model that LMPRED
// reads: T, d, T0, B = T0 - d0, G.
struct LmFitValues {
  double T = 0.0;
  std::int32_t d = 0;
  double T0 = 0.0;
  double B = 0.0;
  std::int32_t G = 1;
};

// Per group: NFRPM, NFRGM, NFRBM, LPGBM, LBETM, MPHAIM, LGAMM.
using LmGroupCounts = std::array<std::int32_t, 7>;

// Which tests ran in the job and how many /OUTPUT data-file lines each
// wrote (the codebook reads them).
struct ModelTestCounts {
  bool WaldRan = false, LmConstraintsRan = false, LmParametersRan = false;
  std::int32_t WaldLines = 0, LmConstraintLines = 0, LmParameterLines = 0;
};

// What the retest file reads of the LM test of a group: the expanded
// code matrices as numbered and FIXFRM as the report left it (positive:
// a candidate selected).
struct LmRetestPattern {
  std::vector<std::int32_t> ISPM, ISGM, ISBM, FIXFRM;
  std::int32_t NFRPM = 0, NFRGM = 0;
};

struct ModelTestRecords {
  StepwiseTestRecord STPTST;
  LmFitValues LMFIT;
  std::vector<LmGroupCounts> LMGRP;
  ModelTestCounts TestCounts;
  // The robust-test flag of the LM phase (set by the driver).
  bool LmRobustTest = false;
  // The estimation of an LS solution wrote its sandwich middle matrix
  // behind the constraint records of the information file (LMTLS1).
  bool LmLsMiddle = false;
  // Whether the information file holds middle matrices behind its
  // constraint records: the robust statistics' or the LS solution's. The
  // LM phase forms the multipliers' covariance from them and skips them.
  bool LmMiddleMatrices() const { return LmRobustTest || LmLsMiddle; }
  // Per group, the statement-store position (1-based, 0: none) of its
  // /CONSTRAINTS statements, which the LM test lists.
  std::vector<std::int64_t> ConstraintTextStart;
  // The job's last LM test per group, and the status codes of its last
  // Wald test (-20: dropped), for the retest file.
  std::vector<LmRetestPattern> LmRetest;
  std::vector<std::int32_t> WaldStatus;
};

}  // namespace zav
