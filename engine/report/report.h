// Report and result files: the services the job control and the command
// reader call for report pages, the HTML copy, parameter labels, the
// interface file and the files written after the estimation.
//
// The writers of this subsystem read the print settings (PRTINF), OUTFLG and
// OutputDataFile, SAVOPT, SVMISS and SaveFileName, GUTOPT, TECH (MODERA,
// ITRELP, ITRADF, PLSMOD) and the label summary (LongestVLabel,
// LongestFLabel, LabelsDiffer).
//
// The services built so far are declared in the headers included below;
// the rest are declarations of services still to come.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run.h"
#include "report/condition_codes.h"
#include "report/data_scratch.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/labels.h"
#include "report/model_statistics_records.h"
#include "report/number_fields.h"
#include "report/report_driver.h"
#include "report/symmetric_print.h"

namespace zav {

// SAVPAR: writes the /SAVE parameter file (SVCONT 3) from the estimates in
// `area` and the labels in `names`.
void SAVPAR(Run& run, const char* names, const double* area);

// RETEST: writes the retest command file: opens the command file named by
// IN= again (unit 8) and the file named by RetestFileName (unit 10, status
// UNKNOWN, rewound) and writes the job's commands with the optimal
// parameter estimates, the LM and Wald results and the labels. Reads
// RetestFileName and JWDIFF. The driver calls it while IRTEST is positive
// and then sets IRTEST to 0.
void RETEST(Run& run);

}  // namespace zav
