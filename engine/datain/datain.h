// Data input: the services the job control and the command reader call to
// open and read the data named by /SPECIFICATIONS and to compute the sample
// moments.
//
// The compiled data format (FMTKOD) is five integers per numeric field:
// records to advance, start column, scale factor, width, decimals. The
// category counts the raw-data reader writes (per categorical place, CMAX
// and the run's number of thresholds) are run.Categories, run.CMAX and
// run.ThresholdTotal (common/category_counts.h).
//
// The services built so far are declared in the headers included below;
// the rest are declarations of services still to come.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/run.h"
#include "datain/case_readers.h"
#include "datain/data_format.h"
#include "datain/data_sheet_input.h"
#include "datain/sample_moments.h"

namespace zav {

// SELMAT: reads the matrix input of the current group (/MATRIX, /MEANS,
// /STANDARD DEVIATIONS, /KURTOSIS sections or a matrix file) for the
// selected variables into `moments` and the statistics vectors `stats`.
// Returns true after a missing or non-numeric entry or a correlation matrix
// that looks like a covariance matrix.
bool SELMAT(Run& run, double* moments, double* stats, std::int32_t* area, int room);

// TRANS4: simplex (compositional) transformation of the current group's raw
// moments for the CV/RM form 4.
void TRANS4(Run& run, double* moments, double* work);

}  // namespace zav
