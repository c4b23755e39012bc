// CvRmSettings: the CV/RM forms of /MODEL (CVn and RMn commands with their
// suffixes), set by the equation pass of the /MODEL expansion and read by the
// covariance pass, the pre-pass, RECVAR and the model, data, estimation,
// report and regression code. Group 1 of a job clears everything but
// IndicatorCount at the start of the pass; later groups keep what earlier
// groups set.
#pragma once

#include <cstdint>
#include <vector>

namespace zav {

struct CvRmSettingsRecord {
  std::int32_t CvForm = 0;          // 0 none; 1 to 4 the CV form in force; -1 an L form
  std::int32_t RmForm = 0;          // 0 none; 1 to 4 the RM form in force; -1 an L form
  std::int32_t IndicatorCount = 0;  // digit of an L form; after the pass 1 with an R suffix, 2 with C
  std::int32_t ProductTerms = 0;    // k(k-1)/2 product variables generated
  bool QSuffix = false;             // the last CV/RM command had the suffix Q
  bool CvR = false;                 // suffix R on a CV command
  bool RmR = false;                 // suffix R on an RM command
  bool CvC = false;                 // suffix C on a CV command
  bool RmC = false;                 // suffix C on an RM command
  bool CvL = false;                 // suffix L on a CV command
  bool RmL = false;                 // suffix L on an RM command
  // The fitting order of the current group: entry b is the place (1-based,
  // in the dependent-V list) of the b-th variable; set by BENWEE, read by
  // the constraint and start-value generators.
  std::vector<std::int32_t> FittingOrder;
  // Each group's fitting order as its data phase left it (entry g - 1 for
  // group g): the data phases of all groups run before the several-group
  // estimation, which makes each group's own order current again.
  std::vector<std::vector<std::int32_t>> GroupFittingOrders;
  // Kept by phase 1 of a simulation for its replications, whose data step
  // reads no section (entry g - 1 for group g, empty when there is none):
  // the L letter's blocks from the group's /DEFINE section (DEFSYNR's
  // codes) and the user's order of the CV/RM statement (CVORDR's places).
  std::vector<std::vector<std::int32_t>> GroupDefinedBlocks;
  std::vector<std::vector<std::int32_t>> GroupUserOrders;
  // BINPROB's values after the group's latest fit: per variable (g = the
  // measured variables less the product variables) the probability of the
  // value 0 of a variable coded 0 and 1, then the end mark 1.000001 (g + 1
  // entries); with the Q letter also the values before the final
  // transformation (g entries, else empty). Left for the report.
  std::vector<double> BinaryProbabilities;
  std::vector<double> BinaryUntransformed;
};

}  // namespace zav
