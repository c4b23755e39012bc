// Factor analysis, reliability and regression: the services phases 1 and
// 2 and the pre-pass call for the exploratory factor analysis and its
// confirmatory model, the Guttman sets, the regression analysis and the
// /RELIABILITY expansion.
//
// The routines read FACINF and FactorFileName (FACALC, FACSUB and FACOUT
// write FAMETH, FANFAC, FAROTA and FACRIT back), GUTOPT, IRELPR and JPROUT,
// SVGUTT, SVEXTV, SVSIMS, SVQUAS and TECH (CONVCR, ITENOR, MODERA, TOL);
// RELEQU sets RELSTG and the run's reliability words.
//
// Built so far: FACPCA (principal_components.cpp), the reliability
// services (reliability_section.cpp) and GUTCOR (guttman_sets.cpp); the
// others are declarations only.
#pragma once

#include <cstdint>

#include "common/run.h"
#include "reader/model_sections.h"

namespace zav {

// FACSUB: exploratory factor analysis of the FACTOR section on the current
// group's moments (parallel analysis, extraction, rotation), with `room`
// 8-byte reals; `needed` receives the values it needs (more than `room`
// means it did not run). Sets FACINF.FACFA when a confirmatory model is
// asked for. The parallel analysis writes FactorFileName when a name was
// given.
void FACSUB(Run& run, const double* moments, double* work, int room, int& needed);

// FACFINL: builds the confirmatory model implied by the rotated factors
// into the current group's variable lists, code block and values and prints
// it as generated /EQUATIONS, /VARIANCES and /COVARIANCES; the group's
// model sizes change (the caller recomputes its Gamma and Beta positions).
void FACFINL(Run& run, const double* work, std::int32_t* lists, std::int32_t* codes, double* values);

// GUTCOR: lists the sets of binary variables that are each derived from
// one categorical variable (CV, RA and RM analyses) and adds the m(m-1)/2
// pairs of every set of m items to the job's count (OrderCounter, reset
// in group 1). printed, analysed: the 8-character labels of the nv
// analysed variables in model order; links[i]: the place (1-based) of the
// next item of variable i's set, 0 at the end of a set. Unless bit 1 of
// `flag` is set (the OR keyword gave the links) the links are derived
// from the analysed labels: a stem ending in B and an item number.
// `links` is left with the links that were used, all non-negative.
void GUTCOR(Run& run, const char* printed, const char* analysed, std::int32_t* links, int nv, int group,
            int flag);

// The links of GUTCOR for the nv measured variables of the current group
// (SETDX order) from the chain of the OR keyword, which holds by V number
// (1000 entries) the V number of the next variable, 0 at the end.
void guttman_set_links(Run& run, const std::int32_t* orderchain, std::int32_t* links, int nv);

// REGSUB: runs the REGRESSION section (exactly one dependent V and at
// least one independent V; raw data or simulation required) on the current
// group's moments; violations raise NERR.
void REGSUB(Run& run, const double* moments, double* work, int room);

// RELEQU: reads the /RELIABILITY keywords SC, CO, SP, RA, PR and TW of the
// current group into RELINF (TW sets TWOSTAGE to 1, back to 0 with NOTE 70
// when no COVARIATES list was read), registers the covariates as the
// group's independent V's and appends the /EQUATIONS text of the one-factor
// model to `out` under the heading "RELIABILITY ANALYSIS GENERATED THESE
// SECTIONS:" (report and interface file). Errors go through RELERR; `out`
// is left with room -1 when the text does not fit.
void RELEQU(Run& run, const char* labels, int nlabels, const SectionStatements& s, GeneratedText& out);

// RELCOV: appends the /COVARIANCES text among the covariates (the group's
// independent V's) to `out`, lists it in the report and, as its own block,
// on the interface file; then clears the group's independent V's.
void RELCOV(Run& run, GeneratedText& out);

// FACPCA: principal components of packed symmetric S (order n, unchanged;
// D, n(n+1)/2, receives a copy that EIGSYM destroys). w (n): eigenvalues,
// descending; Q (n x n): eigenvectors, the columns of the leading positive
// eigenvalues scaled by their square roots; W (n x n) = Q_k Q_k'; c (n):
// its diagonal, the communalities. code: EIGSYM's, or 1 when no eigenvalue
// is positive.
void FACPCA(int n, double* Q, const double* S, double* w, double* W, double* D, double* c, int& code);

}  // namespace zav
