// The retest command file's generated sections: a group's parameter
// pattern for the retest (NEWPAT) and its /EQUATIONS, /VARIANCES and
// /COVARIANCES statements with the final estimates as start values
// (TSTEQU, TSTVAR).
//
// Code matrices: Phi packed lower triangle by rows over the N independent
// variables, Gamma M x N and Beta M x M column-major (M = NDV + NDF
// dependent, N = NIV + NIF + NE + ND independent variables of the current
// group). Codes: 0 no parameter; k > 0 free parameter k of its matrix
// (estimate k of that matrix's part); -1 fixed at 1.0; -(k+1) fixed at the
// k-th fixed value of that matrix's part; in the retest pattern only, -999
// added by the LM test (free, no start value) and -9999 dropped by the Wald
// test (fixed at 0).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/run.h"

namespace zav {

inline constexpr int kRetestAdded = -999;
inline constexpr int kRetestDropped = -9999;

// The integer positions of the retest number fields for a set of values:
// int(log10(m) + 2.9999), m the largest of 0.999 and the absolute values,
// at most 8 (8 also when a value is not finite), so that no statement line
// outgrows its 80 columns; a value wider than its field takes DP2CHR's
// overflow form.
int RETEST_DIGITS(const double* values, int n);

// TSTEQU: one statement per dependent variable on `unit`, 80-column lines:
// the label in columns 5-8, "=" in 9, terms of width W = JDIGIT + I + 7
// from column 10 (70 / W a line; continuation lines leave 1-9 blank): the
// number field (DP2CHR, I integer positions, JDIGIT decimals, "*" for a
// free parameter; an LM-added term shows only the "*"), the predictor's
// label, "+" before every later term whose value is not negative; " ;"
// after the last label. Beta terms (c != r) first, then Gamma. Estimates
// and fixed values as the model writes them (Beta with the sign of the
// equations, not the working I - B form). A dependent variable without
// terms gets no statement.
void TSTEQU(Run& run, int unit, const double* gam_est, const double* gam_fix, const double* bet_est,
            const double* bet_fix, const std::int32_t* ISG, const std::int32_t* ISB, int I);

// TSTVAR: mode 0 one line per variance (diagonal of Phi), mode 1 one per
// covariance (below the diagonal): the label of i right-aligned in columns
// 6-9, in mode 1 "," and the label of j left-aligned in 11-14, then "=",
// the number field of JDIGIT + I + 2 columns and " ;".
void TSTVAR(Run& run, int unit, const std::int32_t* ISP, const double* phi_est, const double* phi_fix,
            int mode, int I);

// What RETEST needs of one group (the arrays of the job's group records).
struct RetestGroup {
  const std::int32_t* ISP = nullptr;  // codes, as above
  const std::int32_t* ISG = nullptr;
  const std::int32_t* ISB = nullptr;
  // The retest pattern: on entry the LM candidate numbers at the tested
  // positions (or zeros); NEWPAT fills it.
  std::int32_t* NEWP = nullptr;
  std::int32_t* NEWG = nullptr;
  std::int32_t* NEWB = nullptr;
  // Free-parameter estimates, Phi, then Gamma, then Beta (Beta with the
  // sign of the equations), and the fixed values of each matrix.
  const double* estimates = nullptr;
  int nfree_phi = 0, nfree_gam = 0, nfree_bet = 0;
  const double* phi_fix = nullptr;
  const double* gam_fix = nullptr;
  const double* bet_fix = nullptr;
  const char* names = nullptr;          // 8 characters per free parameter (two 4-character codes)
  const std::int32_t* LMSEL = nullptr;  // LM selection over the candidates (nullptr: none)
  int nlm = 0, nphi_candidates = 0, ngam_candidates = 0;
  const std::int32_t* WALD = nullptr;  // Wald status per free parameter (nullptr: none)
};

// NEWPAT: the group's retest pattern in NEWP (Phi), NEWG (Gamma), NEWB
// (Beta) of `grp`, which on entry hold at every position the LM test
// examined its candidate number. With `lm_on` every position holding a
// candidate selected by the test (LMSEL(i) > 0 for the nlm candidates; none
// without LMSEL; candidates numbered over Phi (`nphi_candidates`), then
// Gamma (`ngam_candidates`), then Beta) becomes -999; every other position
// takes the group's code (ISP, ISG, ISB). With `wald_on` every free
// parameter whose Wald status (WALD) is -20 becomes -9999 (status vector
// over the free parameters, Phi first (`nfree_phi`), then Gamma
// (`nfree_gam`), then Beta).
void NEWPAT(Run& run, const RetestGroup& grp, bool lm_on, bool wald_on);

struct RetestInput {
  std::vector<RetestGroup> groups;
  // Makes group g (1-based) current (RECVAR) when there are several.
  std::function<void(int g)> make_current;
  int nconstraints = 0;              // equality constraints of the model
  std::string_view constraint_text;  // the last group's stored /CONSTRAINTS statements
};

// RETEST: the retest command file named by /PRINT RETEST=: the command
// file copied line by line (132 columns, line ends and end-of-file marks
// stripped, its "/END" kept), three "!" comment lines, then per group
// /EQUATIONS, /VARIANCES, /COVARIANCES with the final estimates (and a
// /WTEST list when JWDIFF asks for it), the /CONSTRAINTS statements and
// "/END". LMTEST=YES (IRLM) and WTEST=YES (IRWLD) change the pattern
// (NEWPAT). A retest file that cannot be opened, or that is one of the
// run's own files (the command file above all), is reported with
// " *** ERROR OPENING FILE:" and its name, and nothing is written.
void RETEST(Run& run, const RetestInput& input);

}  // namespace zav
