// Printers of the parameter estimates: the equations (PRIEQU, GTIRSQ) and
// the variances, covariances and correlations of the independent variables
// (PPVC, PRIVAR), each value with its standard error, test statistic and
// robust statistics below it.
//
// Storage: ISG is M x N and ISB M x M, column-major (row = equation); ISP
// is the packed lower triangle of Phi by rows. A code 0 is no parameter,
// k > 0 free parameter k of its block, -1 a fixed 1.0, k < -1 the
// (-k-1)-th fixed value of the block. The standard errors and statistics
// are in parameter-vector order: the Phi block, the Gamma block, the Beta
// block; a negative standard error marks a parameter that is a function of
// others. Beta values arrive as B (the coefficient in the equation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav {

// What the report driver hands the parameter printers for the current
// group. Counts come from run.BWVARS; JPROUT, JDIGIT from run.PRTINF; the
// moderation switch from run.TECH.MODERA.
struct ParameterPrintInput {
  int p = 1;                            // integer positions of the numbers (FMTPGB)
  const char* labels = nullptr;         // 8 characters an entry: V list order, then F list order
  const std::int32_t* vlist = nullptr;  // V numbers of the label list
  int nv = 0;
  const std::int32_t* flist = nullptr;  // F numbers of the label list
  int nf = 0;
  const double* se = nullptr;   // standard errors of the free parameters
  const double* z = nullptr;    // test statistics (estimate / se)
  const double* rse = nullptr;  // robust standard errors (robust only)
  const double* rz = nullptr;   // robust statistics (robust only)
  bool robust = false;
  bool no_se = false;  // the run's no-standard-errors flag
  const std::int32_t* isp = nullptr;
  const std::int32_t* isg = nullptr;
  const std::int32_t* isb = nullptr;
  const double* phir = nullptr;
  const double* phir1 = nullptr;
  const double* gamr = nullptr;
  const double* gamr1 = nullptr;
  const double* betr = nullptr;
  const double* betr1 = nullptr;
  const double* sd_dep = nullptr;            // signed standard deviations (mode 2): M
  const double* sd_ind = nullptr;            // and N; negative for a negative variance
  const double* rsquared = nullptr;          // corrected R-squared of each dependent variable
  int first_between = 0;                     // first between-level equation; 0 none
  const std::int32_t* moderation = nullptr;  // two V numbers per construct equation
  int method = 3;                            // method code and group argument for GAJO
  int group = 0;
  int robust_kind = 0;  // PRITTL's legend
};

// GTIRSQ: -1 when equation i lies on a feedback loop of length two, else
// the error term's independent position (GETED), -1 when none.
int GTIRSQ(Run& run, int i, const std::int32_t* isg, const std::int32_t* isb);

// The 8-character label of dependent position i (a V by its V-list place,
// an F by NV plus its F-list place); blanks when it is not listed.
std::string dependent_label(Run& run, const ParameterPrintInput& in, int i);

// PRIEQU: the equations in equation form. Mode 0 the measurement
// equations, 1 the construct (or moderator) equations, 2 the standardized
// solution with each equation's R-squared at the right margin.
void PRIEQU(Run& run, const ParameterPrintInput& in, int mode);

// The entries of PRIVAR's table: pairs (i, l) of independent positions,
// i >= l, grouped by the kind of l (V, F, E, D in this order).
struct VarianceEntries {
  std::vector<int> first, second;  // i and l of each entry
  int count[4] = {0, 0, 0, 0};     // entries of kind V, F, E, D
  int largest = 0;                 // the largest of the four counts
};

// PPVC: mode 0 the variances (i = l; V999 left out in a mean-structure
// analysis), any other mode the covariances (i != l) with a non-zero ISP
// code. Replaces the contents of `out`.
void PPVC(Run& run, const std::int32_t* isp, VarianceEntries& out, int mode);

// PRIVAR: mode 0 variances, 1 covariances, 2 correlations (from the list
// left by the last covariance call) of the independent variables, in kind
// columns V, F, E, D.
void PRIVAR(Run& run, const ParameterPrintInput& in, VarianceEntries& entries, int mode);

// Integer widths of the compact tables' columns (FMTPGB): estimates,
// standard errors, statistics, robust standard errors and robust
// statistics. The printers cap z and rz at 3 and leave them capped.
struct CompactWidths {
  int b = 1, s = 1, z = 1, rs = 1, rz = 1;
};

// PRIZAV: every equation as a block of lines, one per predictor, with B,
// the standardized BETA, S.E., Z (and the robust S.E. and Z), and the
// equation's R-squared on the line of the dependent variable.
void PRIZAV(Run& run, const ParameterPrintInput& in, CompactWidths& w);

// PRIVRS: the variances of the independent variables in the compact
// columns and, when the group has covariances, the covariances with their
// correlations.
void PRIVRS(Run& run, const ParameterPrintInput& in, CompactWidths& w);

// PRIEQM: the measurement and construct equations as one matrix, a row
// per equation, a column per predictor, in blocks of columns.
void PRIEQM(Run& run, const ParameterPrintInput& in);

// STOLAB: the heading of display index x of the matrix forms (independent
// F's, then independent V's, then E's and D's): an F's or V's 8-character
// label, an E's or D's right-aligned name, into `dest`. Returns the
// independent position.
int STOLAB(Run& run, int x, const ParameterPrintInput& in, std::string& dest);

// PRIVRM: the lower triangle of Phi with standard errors and statistics,
// rows and columns in display order.
void PRIVRM(Run& run, const ParameterPrintInput& in);

}  // namespace zav
