// The records of the engine's job control: unit numbers, the message gate's
// counters, the job error count, the run arguments, the group tables and the
// current-group record, the work array and the driver's per-job words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bwvars.h"
#include "common/iounit.h"
#include "common/message.h"
#include "common/mixture_data.h"
#include "common/statement_store.h"
#include "common/two_level_data.h"
#include "platform/work_array.h"

namespace zav {

inline constexpr int kFileNameLength = 256;

// RunTotals: the eight run words kept by the model-structure routines and
// carried as one record of the model state (RECMOD): the largest M, N,
// NFREE, NV and NIF + NDF over the groups, the run's case count (kept by
// the data input), JLPGB (free parameters of the run) and JNCON (equality
// constraint rows of the run).
struct RunTotalsRecord {
  std::int32_t MaxM = 0, MaxN = 0, MaxNFREE = 0, MaxNV = 0, MaxNIFNDF = 0, RunCases = 0;
  std::int32_t JLPGB = 0, JNCON = 0;
};
// The model state's file holds the record as its eight 4-byte words in
// this order.
static_assert(sizeof(RunTotalsRecord) == 8 * sizeof(std::int32_t));

struct DriverRecords : GroupTables, TwoLevelRecords, MixtureRecords {
  IOUnitRecord IOUNIT;
  MessageRecord MESSAGE;
  // The job error count: every error path raises it; a positive value ends
  // the job after the current phase.
  std::int32_t NERR = 0;
  // Set when a job of the run stopped on an error during its estimation
  // passes: the run then ends with exit status 1, so that a caller can
  // tell a failed estimation from a finished one. A route this version
  // does not hold ends its job with NERR too, but says so in the report
  // and sets RouteRefused (cleared at each job's start) instead: such a
  // stop leaves the exit status as it was.
  bool EstimationStopped = false;
  bool RouteRefused = false;
  // Jobs of the run that ended with their error count raised (the end of
  // the command file, which ends the job loop through NERR too, aside): a
  // syntax error, a data file that cannot be opened or read, an error of
  // the data or of the estimation, or a route this version refuses. The
  // run then ends with exit status 1.
  std::int32_t FailedJobs = 0;
  // Set when a job ends, through NERR, after everything it asked for: an
  // exploratory factor analysis or a regression with no model chosen for
  // estimation. Such a job counts no error (cleared at each job's start).
  bool EndedAsAsked = false;
  // Set when the work array is below the driver's minimum of 10000 words:
  // no job ran, and the run ends with exit status 2.
  bool WorkArrayRefused = false;

  // Path of the command file, blank-padded to 256 characters; a difference
  // test exchanges it for the second model's file.
  std::string ModelFileName = std::string(kFileNameLength, ' ');

  // The work array and the statement store of a job.
  WorkArray WORK;
  StatementStore CMDTXT;

  BWVarsRecord BWVARS;
  // Words of WORK taken by GroupVariableLists from word 1.
  std::int32_t LISTPOS = 0;
  // The current group, kept by the callers of RECVAR.
  std::int32_t IGROUP = 1;

  // Split of WORK (word numbers from 1). WTOP, the upper bound of the
  // regions, is LEN + 1 from the first data pass on, one past the largest
  // word count: it is held in 64 bits.
  std::int32_t NDIRW = 0, NUMW = 0, DIRPOS = 0;
  std::int64_t WTOP = 0;

  // Per-job words of the driver.
  std::int32_t NAMESHELD = 0;
  std::int32_t NAMESPOS = 0;
  // First word of the held names in WORK (two words per name).
  std::int32_t NAMESREG = 1;
  bool SimPresent = false;
  bool LoopFlag = false;
  bool GcWeightMode = false;
  std::int32_t DataPass = 0;
  // Set by the case loop when a data pass met the end of the data file
  // before its first case: a repeating job (LOOP=) has no data set left.
  bool DataExhausted = false;
  std::int32_t MaxIter = 0;
  std::int32_t OptimizerMode = 0;
  // The weight-size word of phase 1 (extra order of each group's weight
  // block), kept across the independence pass.
  std::int32_t WeightSize = 0;
  // Total of free parameters left by the previous job (0 when none).
  std::int32_t PreviousFreeTotal = 0;

  RunTotalsRecord RunTotals;

  // A job restarted from the generated multilevel model file ("TEMP.ZAV")
  // runs no second multilevel set-up.
  bool GeneratedModelRead = false;
  // MUML: the scale c and the size dispersion D of user group g, kept in
  // entry 2g (1-based), the between group of the generated job; they
  // outlive the restart.
  double MumlScaleTable[2 * kMaxGroups + 1] = {};
  double MumlDispersionTable[2 * kMaxGroups + 1] = {};
  // The levels of an HLM run or the clusters of an ML pair: their number
  // (1 without a multilevel run) and their values (HLM: the distinct
  // truncated cluster values ascending, at most 5000).
  std::int32_t LevelCount = 1;
  std::vector<std::int32_t> LevelValues;

  // The run's date for the report headings ("17-Dec-26").
  std::string RunDate = std::string(9, ' ');
};

}  // namespace zav
