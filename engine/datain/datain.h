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

namespace zav {

// RAWDAT: reads the cases of the current group from the data unit IUNIT in
// the mode IFMT (1 free layout, 2 a compiled FORMAT, 3 the unformatted case
// scratch file), skips invalid and missing cases, selects the group and the
// deleted cases (NDEL) and computes means, covariances (or pairwise-present
// ones), case weights and, with `fourth`, fourth-order moments into
// `moments`, `weights` and the data-area regions at `area`. Also sets the
// group's threshold count, CMAX and, for categorical data, ThresholdTotal;
// returns the group's kind code and value in `kind` and `value`. Reads
// WTSWC and SVEXTV. Failure: its own messages, NERR raised.
void RAWDAT(Run& run, double* moments, double* weights, std::int32_t* area, int room, bool fourth,
            int& kind, double& value);

// RDWEIG: reads the user's weight-matrix file of the current group
// (WeightFileName, free or under WeightFormat) into `weights` (`room`
// 8-byte reals). Failure raises NERR.
void RDWEIG(Run& run, double* weights, int room);

// SELMAT: reads the matrix input of the current group (/MATRIX, /MEANS,
// /STANDARD DEVIATIONS, /KURTOSIS sections or a matrix file) for the
// selected variables into `moments` and the statistics vectors `stats`.
// Returns true after a missing or non-numeric entry or a correlation matrix
// that looks like a covariance matrix.
bool SELMAT(Run& run, double* moments, double* stats, std::int32_t* area, int room);

// TRANS4: simplex (compositional) transformation of the current group's raw
// moments for the CV/RM form 4.
void TRANS4(Run& run, double* moments, double* work);

// WTCOV: the case-weighted covariance matrix of the current group from the
// scratch case data (mixture stages 2 and later, in place of RAWDAT).
void WTCOV(Run& run, double* moments, const double* cases, const double* case_weights, int ncases);

}  // namespace zav
