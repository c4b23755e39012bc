// The files written after the estimation: the /SAVE data and parameter
// files, the retest command file, and the guard that keeps every result
// file off the run's own files.
#pragma once

#include <cstdint>
#include <string>

#include "common/run.h"
#include "report/data_sheet_writer.h"
#include "report/retest_file.h"
#include "report/saved_data.h"

namespace zav {

// True when `path` names one of the run's own files: the report, the
// command file, the technical data file or a data file of the job's groups
// (same device and inode). Opening a result file there would truncate it,
// so its writer treats such a target as a failed open; the window gets a
// line that names the file and why it is not written.
bool IS_RUN_FILE(Run& run, const std::string& path);

// SAVPAR: the /SAVE parameter file (contents PARAMETERS): a raw data sheet
// with one variable per free parameter and one case per loop pass, written
// under group 1's save file name whatever the file type says.
//   names: 8 characters per free parameter (two 4-character codes), NPAR
//     parameters.
//   area: work area of passes x NPAR reals (leading dimension `passes`),
//     filled with the estimates read back from the technical data file
//     (unit IOUNIT.output_data, formatted, 8D16.8 a line: the NPAR
//     estimates of a pass, then its sample size).
//   first_line: the line of the technical data file where this job's
//     records begin (1 for the file's first line), so an earlier job's
//     block in the same file is not taken for this job's.
// A pass whose set cannot be read (a "*" marker, a damaged field) or that
// is missing at the end of the file is saved as 3.402823466E38 in every
// variable. Reports ERROR 12 when the file cannot be opened (or is one of
// the run's own files) and ERROR 13 when a write fails.
void SAVPAR(Run& run, const char* names, double* area, int NPAR, int passes, std::int64_t first_line = 1);

}  // namespace zav
