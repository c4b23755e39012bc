// The state that the report writers and the fit statistics keep for a run:
// the heading state of GAJO, the HTML copy's flags, the condition flag of
// CONDIT, the independence-model store carried from the independence pass
// to the model pass, the difference-test values, the robust traces, the
// Liu and Imhof values, the Wald comparison store and the technical data
// files written so far. Members of the run (run.Heading, run.Html,
// run.ConditionFlag, run.IndependenceStore ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zav {

inline constexpr int kHtmlAnchors = 29;

struct HeadingState {
  std::int32_t MethodCode = 0;  // |c| of the last heading
  std::int32_t TitleGroup = 1;  // g' of the title
  std::int32_t Level = 1;       // 1 within, 2 between
  std::int32_t Pair = 1;        // pair number of a two-level run
};

struct HtmlState {
  bool On = false;
  bool Used[kHtmlAnchors + 1] = {};  // 1-based
  // Report lines (numbered from 1) that HTMWRI wrote as HTML tags; they go
  // into the HTML copy unescaped.
  std::vector<long> TagLines;
};

// IndependenceStore: cell (i, j) chosen by the two selector codes.
struct IndependenceStoreRecord {
  std::int32_t Df[3][3] = {};
  double ChiSquare[3][3] = {};
  double RobustChiSquare[3][3] = {};
  std::int32_t ConstraintCount = 0;
};

// DifferenceTestRecord: the values of the two models of a difference test
// (index 0 the first model, 1 the second). The state itself is DFTINF.
struct DifferenceTestRecord {
  std::int32_t Df[2] = {};
  double ChiSquare[2] = {};
  double Residual[2] = {-9.0, -9.0};      // residual-based statistics
  double YuanResidual[2] = {-9.0, -9.0};  // Yuan-Zavezed residual-based statistics
  double C1 = 0.0, C2 = 0.0;              // trace / d of the two models
  double Cd = -9.0;                       // scaling correction of the difference; -9 not formed
  bool FirstIsIndependence = false;       // the comparison is with the independence model
  char ModelText1[256] = {};              // nesting test texts
  char ModelText2[256] = {};
};

// RobustTraces: the traces of the robust statistics (index 1, 2, 3 of the
// trace in use: UGammaTrace, CaseRobustTrace, YuanTrace).
struct RobustTraces {
  double UGammaTrace = 0.0;
  double CaseRobustTrace = 0.0;
  double YuanTrace = 0.0;
  double UGammaTraceSq = 0.0;
  double UGamma2Trace = 0.0;
  double UGamma2TraceCubed = 0.0;
  double UGamma3TraceSq = 0.0;
};

struct ReportRecords {
  HeadingState Heading;
  HtmlState Html;
  // CONDIT's result, read by the fit summary and the LM and Wald tests;
  // cleared at the start of each job.
  std::int32_t ConditionFlag = 0;
  // The interface file was open at the last examination of CONDIT.
  bool InterfaceSwitch = false;

  IndependenceStoreRecord IndependenceStore;
  DifferenceTestRecord DifferenceTest;
  RobustTraces Traces;
  double IndependenceTrace = 0.0;  // run-wide, cleared at the first group
  double KurtosisTrace = 0.0;      // K of the corrected statistics: sum of tr(A_cov^-1 B_cov); -9 not formed

  // Liu and Imhof values (set by their routines; marks when not computed).
  double LiuStatistic = -9.0;
  double LiuDF = 0.0;
  double LiuNoncentrality = -9.0;
  double LiuProbability = -1.0;
  double ImhofStatistic = -9.0;
  double ImhofProbability = -1.0;
  std::int32_t ImhofStatus = -1;

  // The Wald comparison store: up to 10 model chi-squares and the running
  // count of places; the comparison degrees of freedom.
  double WaldChiSquares[10] = {};
  std::int32_t WaldCount = 0;
  std::int32_t WaldCompareDf = 0;

  // Set by the estimation phase while a heterogeneous-kurtosis method
  // (HKGLS, HKRLS) is reported.
  std::int32_t HeterogeneousKurtosisMode = 0;
  // One group's HKRLS independence model: its variances at its estimates,
  // kept by its pass for the robust independence model of the model's
  // pass; empty when none was kept.
  std::vector<double> KurtosisIndependenceVariances;

  // Switches of other phases read by CONDIT, named by role until their
  // owners declare them: the /SPECIFICATIONS condition-code switch (also
  // set by the constrained optimizer's binding), the /TECHNICAL optimizer
  // switch (constraints are not examined) and DOELIM's count of equality
  // constraints removed by parameter elimination.
  std::int32_t ConditionCodeSwitch = 0;
  std::int32_t OptimizerSwitch = 0;
  std::int32_t EliminatedConstraints = 0;
  // The run's diagnostic print level (9: diagnostic prints of ADFFIT and
  // LSCHIS).
  std::int32_t DiagnosticLevel = 0;
  // 1 when a mixture model has produced posterior probabilities.
  std::int32_t MixtureState = 0;

  // The technical data files of /OUTPUT that this run's jobs have written
  // (full names as the unit table holds them): a later job that names one
  // of them adds its blocks after the earlier jobs' instead of overwriting
  // them. TechnicalFirstLine is the line of the open file where the
  // current job's first record begins (1 in a file the job started); SAVPAR
  // reads the job's estimates from there.
  std::vector<std::string> TechnicalFilesWritten;
  std::int64_t TechnicalFirstLine = 1;

  // Words of the fit summary read from other phases, named by role.
  std::int32_t ModerationIterations = 0;  // IRLS iterations of a moderation model
  double ModerationBic = 0.0;
  std::int32_t BinaryDfReduction = 0;  // df removed for sets of binary variables
  std::int32_t BinaryDfSets = 0;
  std::int32_t TwoLevelClusters = 0;       // clusters of a two-level ML run
  std::int32_t ReliabilityRestricted = 0;  // /RELIABILITY restricted the scale
};

}  // namespace zav
