// The sections phase 1 parses from the statement store, and the checks that
// need both the decoded model and the specifications in hand:
// /SIMULATION, /DTEST (with the difference-test model file), /THRESHOLDS
// and /TCONSTRAINTS, /DEFINE (three readers) and the CV/RM variable order,
// /LMTEST, /SAVE, /GUTTMAN, /WTEST; the line parser of /REGRESSION; and
// the cross-section consistency checks.
//
// Statements come as the store holds them (SectionStatements): without
// blanks, upper case outside quotes, each ending with its ";". Texts are
// 1-based like the command language: position p of a statement is
// text[p - 1]. Code matrices: ISP packed lower triangle by rows (element
// (i, j), i >= j, at i(i-1)/2 + j), ISG M x N and ISB M x M column-major.
#pragma once

#include <cstdint>

#include "common/run.h"
#include "reader/model_sections.h"

namespace zav {

// --- Cross-section consistency checks (consistency_checks.cpp) -----------
// ERRMOM: the mean-structure rules of the current group (V999, ANALYSIS=
// MOMENT, means sections, mixtures, regularization). `saturation` is kept
// by the caller over the groups of the job.
void ERRMOM(Run& run, const std::int32_t* isp, const std::int32_t* isg, int nconstr, int missing,
            int& saturation, int ncat);
// OKBNTRN: the shape a binary or trinary regression model must have.
void OKBNTRN(Run& run, const std::int32_t* isg);
// OKVARS: every V of the model is among the `nread` variables read.
void OKVARS(Run& run, int nread);
// OKAUX: under MISSING=TS no auxiliary variable stands in the model.
void OKAUX(Run& run, int ndv, int niv);
// CHKCON: the E and D parameters of a correlation structure carry neither
// an equality constraint nor a bound other than the default. `lower` and
// `upper` are the group's free-parameter bounds (Phi first, then Gamma);
// `constraints` holds `nrows` rows of `rowlen` coefficients (row r,
// run parameter k at (r-1) * rowlen + k).
void CHKCON(Run& run, const std::int32_t* isp, const std::int32_t* isg, const float* lower,
            const float* upper, const float* constraints, int nrows, int rowlen, float big);
// SECORD: `flag` 1 when the group has a factor on which no dependent V is
// regressed (a second-order factor), else 0.
void SECORD(Run& run, const std::int32_t* isg, const std::int32_t* isb, int& flag);
// CORCOV: a packed correlation matrix of order n becomes the covariance
// matrix of the standard deviations `sd`, in place.
void CORCOV(double* matrix, const double* sd, int n);
// The ungated notes of the specification rules that phase 1 writes once
// per group: a matrix analysed as 100 cases because CASES= is missing, and
// a group without an estimation method (this one also raises NERR).
void warn_cases_assumed(Run& run);
void report_no_method(Run& run);

// --- Simulation section (simulation_section.cpp) --------------------------
// The per-variable arrays of /SIMULATION, `n` entries each (the count of
// simulated variables phase 1 set before the call; indexed by the position
// among the independent variables under a model population, among the
// sorted measured variables otherwise). DISTRIBUTION holds four words a
// variable: distribution, modification, distribution of the modifying
// variate, function of the modifying variate. MEANS_CONSTANT two reals a
// variable: mean, multiplying constant. THRESHOLDS is a word store of
// `threshold_room` words: thresholds as 4-byte reals from word
// SIMINF.NTHRESH + 1 on, then the packed words of CATEGO; a store that
// would overflow leaves `threshold_room` at -1.
struct SimulationArrays {
  int n = 0;
  double* SKEWNESS = nullptr;
  double* KURTOSIS = nullptr;
  double* MEANS_CONSTANT = nullptr;
  std::int32_t* DISTRIBUTION = nullptr;
  std::int32_t* TRANSFORMATION = nullptr;
  std::int32_t* SELECTION = nullptr;
  double* MISSING = nullptr;
  double* CONDITION = nullptr;
  std::int32_t* THRESHOLDS = nullptr;
  int threshold_room = 0;
  std::int32_t* FIRST = nullptr;
  std::int32_t* COUNT = nullptr;
};
// SIMSYN: group `group`'s /SIMULATION statements (none for a group without
// the section). `varlist` receives the group's measured variables sorted
// ascending (room for NDV + NIV). `modified` tells whether the section
// modifies the data (transformation, categorization, contamination,
// missing values).
void SIMSYN(Run& run, const SectionStatements& s, SimulationArrays& a, std::int32_t* varlist,
            const char* labels, int nlab, int group, bool& modified);
void SIMERR(Run& run, int n, int& count, const char* text, int length);
// ANAVAR: one variable or range at `cursor`, mapped to the index range of
// the simulation arrays; kind 1-4 (V F E D), 0 unknown, -1 the constant
// V999. `limit` is the number of array entries.
// The sorted measured list ANAVAR maps V's through: `count` entries.
struct SortedVariables {
  const std::int32_t* list = nullptr;
  int count = 0;
};
void ANAVAR(Run& run, const char* text, int& kind, int range[2], const SortedVariables& sorted, int& cursor,
            int end, const LabelTableView& table, int mode, int limit);
// CATEGO: out(i) = first(i) * 100 + count(i), i = 1..n.
void CATEGO(std::int32_t* out, const std::int32_t* first, const std::int32_t* count, int n);

// --- DTEST section (dtest_section.cpp) -------------------------------------
void DFTSYN(Run& run, const SectionStatements& s);
void DFTERR(Run& run, int n, int& count, const char* text, int length);
// DFTCPY: writes <command file>.dft, the command file of the second model.
void DFTCPY(Run& run);

// --- Thresholds sections (thresholds_section.cpp) -------------------------
// Tables of K x CMAX, element (x, r) at (r - 1) * K + x (row r is threshold
// r - 1; row 1 unused). Codes 0 none, 1 free, -1 fixed. `categories` is
// indexed by the place in the categorical list (categories[0] place 1).
void THRSYN(Run& run, const SectionStatements& s, double* values, std::int32_t* codes, int cmax,
            const std::int32_t* categories, bool present);
// TEICON: one constraint row of `p` coefficients per statement (row r,
// parameter j at (r-1) * p + j), its right-hand side in `rhs`; `nrows`
// counts the rows; `room` (reals) becomes -1 when the rows would not fit.
void TEICON(Run& run, float* rows, float* rhs, const SectionStatements& s, const std::int32_t* codes,
            int cmax, const std::int32_t* categories, int& nrows, int p, int& room);

// --- Define section and CV/RM variable order (define_section.cpp) --------
// DEFSYN: `names` the `nnames` held names (8 characters each); result[i]
// the V that held name i becomes, 0 when none.
void DEFSYN(Run& run, const SectionStatements& s, const char* names, int nnames, std::int32_t* result,
            int nlabels, const char* labels);
// DEFSYNC: the last group's /DEFINE names of free parameters. `plist` the
// job's free-parameter codes, group after group; `lists` what RECVAR
// reads. result[i] the run parameter of name i, `names` 8 characters each
// (room for s.count names). A pair without a group number is of group
// `group` (the generated sections of the N letter name their own group's).
void DEFSYNC(Run& run, const SectionStatements& s, std::int32_t* result, char* names, int& nnames,
             const std::int32_t* plist, const std::int32_t* lists, int nlabels, const char* labels,
             int group = 1);
// DEFSYNR: the CV/RM sets: result[i] = statement * 1000 + place (n places).
void DEFSYNR(Run& run, int n, const SectionStatements& s, int nlabels, const char* labels,
             std::int32_t* result);
// CVORDR: places of the model's V's in the order the CV/RM statements of
// /MODEL name them; `nresult` their number.
void CVORDR(Run& run, int nv, const char* labels, int nlabels, const SectionStatements& model,
            std::int32_t* result, int& nresult);

// --- LMTEST section (lmtest_section.cpp) ----------------------------------
// `plist` the job's free-parameter codes, group after group; `lmt` the LM
// parameter list with its running count; `blockvars` the block variable
// list; `lists` what RECVAR reads.
// The block variable list of LMTSYN: `room` words at `vars`.
struct BlockVariables {
  std::int32_t* vars = nullptr;
  int room = 0;
};
void LMTSYN(Run& run, const SectionStatements& s, const std::int32_t* plist, std::int32_t* lmt, int& lmtcount,
            const BlockVariables& blocks, const LabelTableView& table, int ngroups, int group,
            const std::int32_t* lists);
void LMTERR(Run& run, int code, int& count, const char* text, int length);

// --- Save section (save_section.cpp) --------------------------------------
void SAVSYN(Run& run, const SectionStatements& s, int nvars, const char* names, int group);
void SAVERR(Run& run, int code, int& count, const char* text, int length, int flag);

// --- Guttman and regression sections (guttman_regression.cpp) ------------
// `measured` the model's measured variables (`nmeasured`), as SETDX lists them.
void GUTTSYN(Run& run, const SectionStatements& s, const char* labels, int nlab, const std::int32_t* measured,
             int nmeasured);
void GUTTERR(Run& run, int code, int& count, const char* text, int length, int flag);
// REGSYN: the header just read is /REGRESSION; reads its records and
// returns with the next section's header read.
void REGSYN(Run& run, int group);
void REGERR(Run& run, int code, int& count);

// --- Wald test section (wald_section.cpp) ----------------------------------
// Appends to `list` (count `listcount`) the NOFIX parameters, the a-priori
// parameters and their constants. `plist` the job's free-parameter codes,
// group after group; `lists` what RECVAR reads.
void WALSYN(Run& run, const SectionStatements& s, std::int32_t* list, int& listcount, const char* labels,
            int nlab, int group, const std::int32_t* plist, const std::int32_t* lists);
void WTERR(Run& run, int code, int& count, const char* text, int length, int flag);

}  // namespace zav
