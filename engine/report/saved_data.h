// Pieces of the /SAVE data files: the text form of saved numbers and
// labels, the label scratch records of the saved columns, the values-per-
// line limit of text files and the output order of the held cases.
//
// The label scratch file (kLabelScratchUnit, SCRATCH, formatted) holds one
// label a record, the first 8 characters being the label. Text lines go to
// the save file (kSaveUnit); the number form, delimiter, values per line
// and missing character come from SAVOPT and SVMISS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav {

// The text of one saved number with d decimals (3 to 8): the missing
// character for 1.0E30 or more, else the 1PE(d+7).d edit without trailing
// zeros of the decimals (the point stays), without the blank of a
// positive value and without an exponent of "E+00" (d = 5: 1.5 "1.5",
// 0.25 "2.5E-01", -12.5 "-1.25E+01", 0 "0.").
std::string SAVNUM(double value, int d, char missing);

// SAVCAS: the n values of one case or matrix row as text lines on the save
// file, SVPERL values a line, separated by a blank, a comma or a tab
// (SVDELM 0, 1, 2). `status` 0, or 1 when a write failed.
void SAVCAS(Run& run, const double* values, int n, int& status);

// SAVLBL: rewinds the label scratch file and writes its first n labels,
// each without leading and trailing blanks, joined and broken into lines
// as SAVCAS does. A label file with fewer records is a failure (status 1).
void SAVLBL(Run& run, int n, int& status);

// SCRATLB: appends n labels (8 characters each in `labels`) to the label
// scratch file; the label at `caseweight` becomes "CASEWEIT" and the one at
// `kurtosis` "KURTOSIS" (positions from 1; 0 none); then "LIKLHOOD" and
// "PATTERN" when `likelihood` and `pattern` are set.
void SCRATLB(Run& run, const char* labels, int n, int caseweight, int kurtosis, bool likelihood, bool pattern);

// BKPOST: appends the labels POST1 .. POSTk.
void BKPOST(Run& run, int k);

// SMPNAM: appends the six simplex-score labels (`simplex`) or the six
// quasi-simplex ones; with an external variable n > 0 the last three are
// "V" n "HAT", "EXTBELOW", "EXTCDF".
void SMPNAM(Run& run, bool simplex, int external);

// The values per line of a text save file of n columns: when (SVDECI + 8)
// x min(SVPERL, n) exceeds 256, SVPERL is reduced to 256 / (SVDECI + 8)
// for the rest of the job and NOTE 73 is written.
void SAVE_VALUES_PER_LINE(Run& run, int n);

// The output order of held cases: entry i (from 1) is the held row (1..n)
// whose input case number is the i-th smallest. Works with gaps in the
// input numbers (deleted or dropped cases); nothing is indexed by them.
std::vector<std::int32_t> SAVE_CASE_ORDER(const std::vector<std::int32_t>& input_numbers);

}  // namespace zav
