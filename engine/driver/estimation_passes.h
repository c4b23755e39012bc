// The driver's estimation passes, repetitions and closing summaries (the
// part of the job that follows phase 2).
#pragma once

#include "driver/job_passes.h"

namespace zav {

// What the passes after a phase-2 entry lead to.
enum class PassOutcome { End, NextDataPass, AfterPrepass, NextJob };

// The phase-2 entry of one replication or mixture stage (data_passes.cpp).
// False when the pass cannot go on; `memory` tells a room shortage.
bool phase2_entry(Run& run, JobLayout& job, bool& memory);
// Every replication and mixture stage of the current data pass, with the
// estimation passes, the LM phase and, after the last, the summaries.
PassOutcome replications(Run& run, JobLayout& job);
// The labels and summaries, once after the last pass of the job.
void closing_summaries(Run& run, JobLayout& job);
// Steps 1 and 2 of the end of phase 2: the command file and the data unit
// are closed when the job will not read them again.
void end_of_phase2_closing(Run& run);

}  // namespace zav
