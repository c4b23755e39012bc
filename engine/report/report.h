// Report and result files: the services the job control and the command
// reader call for report pages, the HTML copy, parameter labels, the
// interface file and the files written after the estimation.
//
// The writers of this subsystem read the print settings (PRTINF), OUTFLG and
// OutputDataFile, SAVOPT, SVMISS and SaveFileName, GUTOPT, TECH (MODERA,
// ITRELP, ITRADF, PLSMOD) and the label summary (LongestVLabel,
// LongestFLabel, LabelsDiffer).
//
// The routines the others call are declared here and in the headers
// included below.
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
#include "report/parameter_printers.h"
#include "report/report_driver.h"
#include "report/result_files.h"
#include "report/symmetric_print.h"
#include "report/technical_data_file.h"
