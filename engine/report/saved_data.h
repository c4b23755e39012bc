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
void SCRATLB(Run& run, const char* labels, int n, int caseweight, int kurtosis, bool likelihood,
             bool pattern);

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

namespace zav {

// What the report driver hands SAVDAT for the current group. X holds one
// row per held case and one column per case-record column (column-major,
// leading dimension `cases`); nothing of it is overwritten.
struct SaveDataInput {
  // 8 characters an entry: the measured variables in the saved (ascending)
  // order, then the factors from m + 1.
  const char* labels = nullptr;
  const double* X = nullptr;
  int cases = 0;
  int columns = 0;                        // NV, the case-record columns
  int measured = 0;                       // m, the measured variables of a case record
  int factors = 0;                        // r
  const double* score_weights = nullptr;  // r x m, column by column
  const double* means = nullptr;          // m
  const double* sds = nullptr;            // m
  const double* cov = nullptr;            // packed m x m
  const double* weight = nullptr;         // packed m* x m*, held with reversed sign
  int weight_kind = 1;                    // > 1: the weight matrix precedes a text matrix file
  int sample_size = 0;
  // Column k of the saved raw data is case-record column variable_order[k-1]
  // (ascending variable order); nullptr when the record is in that order.
  const std::int32_t* variable_order = nullptr;
  // Input case number of every held row; nullptr when held in input order.
  const std::int32_t* input_numbers = nullptr;
  // Missing-data patterns: held rows after pattern_end[g-2] up to
  // pattern_end[g-1] are pattern g; observed[(g-1) m + v-1] is 1 when v is
  // observed in pattern g. No patterns: 0.
  int patterns = 0;
  const std::int32_t* pattern_end = nullptr;
  const std::int32_t* observed = nullptr;
  // The two per-case log-likelihood terms (cases x 2) for LI; nullptr:
  // columns NV + 1 and NV + 2 of X.
  const double* likelihood_terms = nullptr;
  const double* posterior = nullptr;  // cases x groups, for PR
  int posterior_groups = 0;
  // Simplex, quasi-simplex or binary columns (cases x width) placed by
  // their subsystem; nullptr: columns NV + 1 onwards of X.
  const double* extra_block = nullptr;
  int binaries = 0;
  const char* binary_labels = nullptr;  // 8 characters each
  bool case_weights = false;            // the last record column is the case weight
  bool pairwise = false;                // MISSING=PAIR
  bool categorical = false;             // the group has categorical variables
  bool first_call = true;               // first loop pass of the first replication
  bool last_call = true;                // the file is complete after this call
};

// The save gate of the report: true when SAVDAT is to run for the current
// group. Writes NOTEs 54 to 57 when a request cannot be met and then clears
// the factor-score, raw-data, posterior and simplex requests (SAVOPT) for
// the rest of the job's report. `raw_data`: the group's data are raw;
// `simulation`: a SIMULATION section exists; `has_factors`: the model has
// F variables; `raw_analysis`: ANALYSIS is CV, RAW or RMM; `listing`: the
// listing flag is 1. The mixture state is run.MixtureState.
bool SAVE_GATE(Run& run, bool raw_data, bool simulation, bool has_factors, bool raw_analysis, bool listing);

// Opens the save file (unit 25) on the blank-padded name `padded`. A name
// that cannot be opened, or that is one of the run's own files, gives
// ERROR `error_number` (" *** ERROR *** CANNOT OPEN SAVE FILE " and the
// name), deletes the label scratch file and returns false.
bool OPEN_SAVE_FILE(Run& run, const std::string& padded, UnitForm form, int error_number);
// The report lines that open a save file's description: its name in a
// 256-character field and " TYPE    = " `type`.
void SAVE_FILE_BANNER(Run& run, const std::string& padded, const char* type);

// SAVDAT: the /SAVE data file of one call: raw data with factor scores,
// posterior probabilities, binaries or simplex scores, likelihood and
// pattern columns, or the covariance matrix; as text or as a data sheet.
void SAVDAT(Run& run, const SaveDataInput& in);

}  // namespace zav
