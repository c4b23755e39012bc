// A fresh run over a command text for the pre-pass and phase-0 tests: the
// reader's run (command file on unit 8, listing on unit 3) with the
// interface file (unit 21), the command file as the run's model file and
// WORK split as the job driver splits it. `prepass()` runs the job
// pre-pass, `phase0()` the driver's stage 1, phase 0 and the checks after
// it.
#pragma once

#include <string>

#include "common/run.h"
#include "driver/job_driver.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav::testing {

class PrepassRun : public ReaderRun {
 public:
  explicit PrepassRun(const std::string& command_text, int len = 200000) : ReaderRun(command_text, true) {
    Run& r = run();
    r.ModelFileName = command_path();
    r.ModelFileName.resize(256, ' ');
    allocate(len);
    r.WTOP = r.DIRPOS;
  }

  int prepass() { return PRZAV(run(), 1); }
  bool phase0() {
    run().SimPresent = false;
    return model_phases(run());
  }
  // Pre-pass and phase 0 while no error stopped the job.
  bool both() {
    if (prepass() < 0 || run().NERR > 0) return false;
    return phase0();
  }
};

}  // namespace zav::testing
