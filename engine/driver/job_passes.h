// The job driver's own state across the phases of one job: the stage-1
// totals and regions, the stage-2 and phase-2 layouts, and the passes.
#pragma once

#include <cstdint>

#include "driver/passes.h"
#include "driver/phase0.h"
#include "tests/tests.h"

namespace zav {

struct JobLayout {
  Stage1Totals s1;
  Phase0Regions r0;
  Phase0Totals t0;
  std::int64_t nfixed = 0;    // fixed non-zero values of all groups (NF)
  std::int64_t names = 0;     // names IASAY counted
  std::int64_t labelpos = 0;  // first character of the label list in CMDTXT
  // Stage 2.
  std::int64_t B0 = 0, NC = 0;
  std::int64_t w_values = 0, w_start = 0, w_plist = 0, w_pmin = 0, w_pmax = 0, w_conmat = 0, w_conrhs = 0;
  std::int64_t w_lmwork = 0, w_work = 0;
  Phase1Arguments p1;
  Phase2Arguments p2;
  std::int64_t phase1_end = 0;      // first word after the regions of data-pass steps 6 to 10
  std::int64_t phase2_end = 0;      // first word after the phase-2 regions
  std::int64_t estimation_end = 0;  // first word after the estimation regions
  std::int64_t names_word = 0;      // the parameter names of the last estimation pass
  bool robust_noted = false;        // the note on robust statistics was written
};

// What the difference test reads of the job (DFTMDL).
inline DifferenceTestArrays difference_test_arrays(const JobLayout& job) {
  DifferenceTestArrays a;
  a.lists = job.p1.lists;
  a.codes = job.p1.codes;
  a.constraints = job.p1.conmat;
  a.moments = job.p1.moments;
  return a;
}

// How a job goes on after its passes.
enum class JobNext {
  End,           // the end of the job
  AfterPrepass,  // phase 0 again (the second stage of a reliability model)
  NextJob,       // the job loop again without the end of this job (second difference-test model)
};

// Stage 1, phase 0 and its checks; false when the job ends.
bool model_phases(Run& run, JobLayout& job);
// Stage 2, the data passes, phase 2 and the estimation passes.
JobNext data_passes(Run& run, JobLayout& job);

}  // namespace zav
