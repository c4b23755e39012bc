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
// The routines the others call are declared here and in the headers
// included below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run.h"
#include "datain/case_readers.h"
#include "datain/data_format.h"
#include "datain/data_sheet_input.h"
#include "datain/group_data_reread.h"
#include "datain/sample_moments.h"

namespace zav {

// SELMAT: the matrix input of the current group (MatrixType INDATA other
// than RAW): the matrix from /MATRIX in the command file, a text matrix
// file or a converted matrix data sheet, with the /STANDARD DEVIATIONS,
// /MEANS and /KURTOSIS sections, kept for the selected variables (the
// group's dependent V's, then its independent V's; q of them, V999 not
// read) and turned into the matrix analysed.
//   arrays: the areas it reads into (MatrixInputArrays).
//   REWIND: the first call of a run; the command file is rewound and the
//      walk starts at group IGROUP's sections. Later calls go on from where
//      the previous group's walk ended (the next group).
//   IERR: -1 after an input error (the message is printed), else 0.
//   REC, RECLEN: the readers' record buffer and its scanned length.
//   SECTIONFLAG: the group has a /KURTOSIS section; the arrays' KURT
//      receives its q selected values. For raw data (INDATA 3) only that
//      section is read.
//   FMTKOD: the compiled data format when IFMT is 2.
// Conversion failures (errors 69-71, warning 43) raise NERR and leave S
// as read.
// The areas SELMAT reads into.
//   ROW: IVB reals of work (one file row).
//   S: packed lower triangle by rows of order q, or q + 1 when means are
//      read (row q + 1: the means, then 1); room for (q+1)(q+2)/2 reals.
//   MEAN, SD: q reals (defaults 0 and 1). KD: q + 1 row offsets, set here.
//   KURT: q reals for the /KURTOSIS values.
struct MatrixInputArrays {
  double* ROW = nullptr;
  double* S = nullptr;
  double* MEAN = nullptr;
  double* SD = nullptr;
  std::int32_t* KD = nullptr;
  double* KURT = nullptr;
};
void SELMAT(Run& run, const MatrixInputArrays& arrays, bool REWIND, int& IERR, std::string& REC, int RECLEN,
            bool SECTIONFLAG, const std::int32_t* FMTKOD);

// TRANS4: simplex transformation (successive differences) of the packed
// raw moment matrix S of the n = NDV dependent V's of a CV/RM form-4
// analysis: S := U S U', U(i, i) = 1, U(i, i-1) = -1, taken in the order
// PERM gives (position i is variable PERM(i) of S; null or PERM(1) <= 0:
// S's own order) and returned in S's order; prints the result under its
// heading and writes it to the interface file (n(n+1)/2 values). LABELS:
// 8 characters per variable, as PRISYM takes them. PERMLIST: n(n+1)/2
// integers of work; T, U: n(n+1)/2 and n x n reals of work; UNIT: the
// report unit.
void TRANS4(Run& run, const char* LABELS, std::int32_t* PERM, double* S, double* T, double* U,
            std::int32_t* PERMLIST, int UNIT);

// True when the current group's moments are simplex-transformed (TRANS4
// runs): the CV or RM structure 4 without the constraint optimizer.
bool simplex_transformed(const Run& run);

// The simplex transformation is linear in the packed moments of the
// dependent V's (y = K x, K of order n(n+1)/2 from U along the fitting
// order), so their asymptotic covariance follows it: GAMMA (packed, order
// `order` >= n(n+1)/2, the moments first; the means after them, if any,
// are not transformed) becomes K GAMMA K'.
void simplex_weights(const Run& run, double* GAMMA, int order);

// The inverse transformation of a packed moment matrix of the dependent
// V's (order n): S := U^-1 S U^-1', U^-1 summing along the fitting order.
// The model's matrix of the transformed moments back in the moments the
// transformation took.
void simplex_restore(const Run& run, double* S);

// SMUTHR: smooths packed correlation matrix R (order n, in place) that is
// not positive definite (correlation_smoothing.cpp). run.SPECIFICATIONS.SmoothingMode 3
// takes the communalities from FACPCA; otherwise (mode 1, and any call
// without the test flag) 1 less the unique variances of the first pass of
// minimum trace factor analysis (MTFSUB; its status is returned when it
// fails). D: n(n+1)/2 reals of work (the Cholesky factor of DPPDET, the
// copy of FACPCA and MTFSUB); `area`: its work reals and what it needs.
// test (in): non-zero tests positive definiteness before every cycle;
// (out) -1 when R was changed, else 0.
std::int64_t smoothing_room(int n, int mode);
// What SMUTHR leaves.
struct SmoothingResult {
  double det = 0.0;     // DPPDET's last determinant
  double logdet = 0.0;  // and its log
  int status = 0;       // 0 positive definite (or a clean last cycle), else the last test's or FA's code
};
// SMUTHR's work area; nothing is done when `available` is below `needed`.
struct SmoothingArea {
  double* T = nullptr;         // the work reals
  std::int64_t available = 0;  // how many there are
  std::int64_t needed = 0;     // out: smoothing_room(n, mode), set first
};
void SMUTHR(Run& run, double* R, int n, std::string_view name, double* D, SmoothingResult& result,
            SmoothingArea& area, int& test);

}  // namespace zav
