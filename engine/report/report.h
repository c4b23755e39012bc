// Report and result files: the services the job control and the command
// reader call for report pages, the HTML copy, parameter labels, the
// interface file and the files written after the estimation.
//
// The writers of this subsystem read the print settings (PRTINF), OUTFLG and
// OutputDataFile, SAVOPT, SVMISS and SaveFileName, GUTOPT, TECH (MODERA,
// ITRELP, ITRADF, PLSMOD) and the label summary (LongestVLabel,
// LongestFLabel, LabelsDiffer).
//
// Declarations only: no source file defines these services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run.h"

namespace zav {

// GAJO: begins a new report page with the page heading block selected by
// `a` and `b` (the reader and the section error routines pass 0, 0) and
// sets NLPAGE to 0. When the listing switch (OUTFLG item 18) is 0 and the
// run is past its first replication (CURREP > 1) or data pass
// (DataPass > 1) it returns at once and leaves NLPAGE as it was.
void GAJO(Run& run, int a, int b);

// HTMWRI: with 0, opens the contents file of the report's HTML copy and
// starts copying the report into HTML (OUT=HTML of /SPECIFICATIONS, each
// time it is read). With -1, at the end of the run: when HTML output is on,
// writes the closing lines of the HTML copy and its contents file and
// copies the listing into <output>.htm; otherwise closes the listing
// (unit 3) with status KEEP.
void HTMWRI(Run& run, int mode);

// DBLAB: scans `codes` (kind 1 Phi, packed lower triangle by rows, row i
// columns 1..i; kind 2 Gamma; any other kind Beta; Gamma and Beta row by
// row) and for every free code (above 0) adds 1 to `count` (c) and writes
// the label of the row variable into word 2c-1 and that of the column
// variable into word 2c of `labels`, 4 characters a word. `ld` is the
// leading dimension of the code matrix, `rows` and `cols` its size.
void DBLAB(Run& run, int kind, const std::int32_t* codes, char* labels, int& count, int ld, int rows, int cols);

// SNGLAB: with `mode` 1, the 4-character name (letter and number, such as
// E7) of the current group's independent variable at `index` (order V's,
// F's, E's, D's), or the user's label.
std::string SNGLAB(Run& run, int index, int mode);

// SSLAB: writes the labels of the standardized solution into the label
// area from word `count` + 1 on, raising `count`; `format` is the 240
// characters of the simulation format text.
void SSLAB(Run& run, char* labels, int& count, std::string_view format);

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

// ZVIALF: writes one record of `n` 8-character text cells to the interface
// file under the 12-character `name` (only while the interface unit is
// positive).
void ZVIALF(Run& run, std::string_view name, const char* cells, int n);

}  // namespace zav
