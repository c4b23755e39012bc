// One run of the engine: every shared record lives in this object, members
// named after the records (run.NERR, run.MESSAGE, run.TECH ...). Routines
// take it as their first argument; there is no global mutable state, so a
// test builds a fresh Run and several runs can live in one process.
#pragma once

#include <memory>
#include <string_view>

#include "common/driver_records.h"
#include "common/estimation_words.h"
#include "common/job_records.h"
#include "common/model_statistics.h"
#include "common/nonlinear_records.h"
#include "common/random_state.h"
#include "common/reader_records.h"
#include "common/report_records.h"
#include "platform/console.h"
#include "platform/units.h"

namespace zav {

struct ServiceTable;

struct Run : DriverRecords,
             ReaderRecords,
             JobRecords,
             ReportRecords,
             ModelStatisticsRecords,
             EstimationWords,
             RandomRecords,
             NonlinearRecords {
  UnitTable units;
  Console console;
  // The services of the other subsystems as the driver calls them (made
  // with the real routines on first use; tests may replace entries).
  std::shared_ptr<ServiceTable> Services;

  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
};

// One line to the output listing (unit 3).
inline void report(Run& run, std::string_view line) { run.units.write_line(run.IOUNIT.report, line); }
// An empty line to the output listing.
inline void report_blank(Run& run) { run.units.write_line(run.IOUNIT.report, ""); }

// A job of one data pass a value of its cluster variable, each pass a
// sample of that cluster's cases alone, its output data record the
// cluster's estimates: MULTILEVEL=HLM, and CLUSTER= without MULTILEVEL on
// the raw data of a one-group job unless the clusters are a mixture's
// known classes, the weights' clusters (WT=C) or a simulation's.
inline bool level_passes(const Run& run) {
  const SpecificationWords& s = run.SPECIFICATIONS;
  return s.MultilevelMode == kMultilevelHLM ||
         (s.MultilevelMode == kMultilevelNone && s.ClusterVariable > 0 && s.INDATA == 3 && run.NGRDEF == 1 &&
          s.MixtureCount < 1 && run.WTSWC == 0 && !run.SimPresent);
}

// The constraint rows the information file holds behind its matrices (and
// the LM test reads): the run's linear equality constraints, or, under the
// constraint optimizer, its equality constraints linearised at the
// estimates, with which the final pass borders the information matrix
// (the reader admits no linear ones beside them).
inline int information_constraint_rows(const Run& run) {
  if (run.DONLC1.NLMODE == 1 && !run.IndependencePass && run.DONLC1.NLNH + run.DONLC1.NLNG > 0)
    return run.DONLC1.NLNH;
  return run.RunTotals.JNCON;
}

}  // namespace zav
