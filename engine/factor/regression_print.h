// The printed parts shared by the /REGRESSION section (REGSUB) and the
// regressions of the CV, RA and RM analyses (RMREGR2): the analysis of
// variance, the fit block and the coefficient table's heading and rows.
// The values are computed before; these only lay them out.
#pragma once

#include <string>

#include "common/run.h"

namespace zav {

// One regression's analysis of variance and fit.
struct RegressionFit {
  double ssr = 0, sse = 0, sst = 0, msr = 0, mse = 0, F = 0, p = 0;
  double r2 = 0, adjusted = 0, see = 0;
  int dfr = 0, dfe = 0, dft = 0, cases = 0;
};

// The analysis of variance (REGRESSION, RESIDUAL and TOTAL rows) after two
// empty lines.
void print_regression_anova(Run& run, const RegressionFit& f);

// The fit block after two empty lines: `dependent` is what follows
// " DEPENDENT VARIABLE =".
void print_regression_fit(Run& run, const RegressionFit& f, const std::string& dependent);

// The coefficient table's title and heading lines.
void print_coefficient_heading(Run& run);

// One entered variable's row: `head` up to its name, then b, SE, HSE and
// the standardized coefficient (blank when `standardized` is false), t
// (from HSE, else SE, else 999.999) and its p on (1, dfe).
void print_coefficient_row(Run& run, const std::string& head, double b, double se, double hse,
                           bool standardized, double stand, int dfe);

// The note after a table with variables that did not enter.
void print_tolerance_note(Run& run);

}  // namespace zav
