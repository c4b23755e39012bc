// The records of the command reader that other subsystems read: the section
// table and presence sets, the record buffer and the reader's state words,
// the flags LIST80 leaves per group, and the settings of the line-parsed
// sections (/PRINT, /TECHNICAL, /OUTPUT).
#pragma once

#include <cstdint>

#include "common/ctlnam.h"
#include "common/linbuf.h"
#include "common/output_settings.h"
#include "common/print_settings.h"
#include "common/tech.h"

namespace zav {

// LISTON, INQUOT, NQLINE, ISEC, NREC, NLPAGE ... are members through
// ReaderState; ADFSIZ, REDGRD ... through TechSwitches; OUTFLG and
// OutputDataFile through OutputSettings.
struct ReaderRecords : ReaderState, TechSwitches, OutputSettings {
  CtlnamRecord CTLNAM;
  LinbufRecord LINBUF;
  TechRecord TECH;
  PrintSettings PRTINF;

  // Flags left by LIST80 for the later phases.
  bool LMTON = false;   // an LMTEST section was stored
  bool WLDON = false;   // a WTEST section was stored
  bool COVON = false;   // a COVARIANCES section was met (or generated)
  bool DIAGSW = false;  // a DIAGRAM section was met
  bool OUTON = false;   // an OUTPUT section was parsed in group 1
  // 0 none, 1 MEANS seen, 2 STANDARD DEVIATIONS seen, 3 both (all groups read).
  std::int32_t IMNSD = 0;

  // Size count for later work arrays: one per group read, and 4 per
  // INTERACTION statement + 1 per INTERACTION section (set by the pre-pass).
  std::int32_t NRESERVE = 0;

  // Debugging print level; 2 and 9 print each group's variable lists.
  std::int32_t IDEBUG = 0;

  // Set by LIST80 when the command file holds no further job (NOTE 32 or
  // 33 was given): the job loop ends. Cleared by nothing but a new run.
  bool NoMoreInput = false;
};

}  // namespace zav
