// The routines of the model tests that the folder's own files and its tests
// call: the stepwise table line and its shared texts, the predicted fit,
// the Wald test for dropping parameters with its correlation helpers, and
// the pieces of the Lagrange multiplier test.
//
// Storage as in the estimation: packed symmetric matrices by rows of the
// lower triangle (1-based (i, j), j <= i, at i(i-1)/2 + j); labels are two
// 4-character names per item, row variable first.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/run.h"
#include "estimation/estimation.h"

namespace zav {

// A line to the report and, when it is open, to the interface file.
void tests_both(Run& run, std::string_view line);
// The interface file's table name line ">" + name and the C132 control
// line, when the interface file is open.
void tests_table_name(Run& run, std::string_view name);
// The stepwise table heading with its two 6-character items (six blanks or
// "ROBUST"), to the report when `to_report` and to the open interface file.
void stepwise_heading(Run& run, std::string_view first, std::string_view second, bool to_report = true);
// The condition-code warning: to the report when the message gate admits
// WARNING 15, to the open interface file always.
void condition_code_warning(Run& run);

// CHIVAL: see stepwise_line.cpp; its signature is StepLineWriter's.
struct StepLine;
void CHIVAL(Run& run, const StepLine& values, int& step_code, int& process);

// LMPRED: the predicted CFI and RMSEA after freeing parameters with joint
// statistic chi on k degrees of freedom, from run.LMFIT and CHIMUL.
void LMPRED(Run& run, double chi, int k, double& cfi, double& rmsea);

// SRANKS: values(1..n) replaced by their mid-ranks; T the tie-corrected
// sum of squares (n(n^2-1) - sum t(t^2-1)) / 12; ties true when any.
void SRANKS(int n, double* values, double& T, bool& ties);
// CORCO: X(k) = estimates(list(k)), Y(k) = constants(k); result[0] the
// product-moment correlation (mode != 2), result[1] the rank correlation
// (mode != 1; 0 when n <= 1). list holds 1-based parameter numbers.
void CORCO(const std::int32_t* list, int n, const double* estimates, const float* constants, double* X,
           double* Y, double* result, int mode);
// WCSORT: with priority 1 (ZERO) or 2 (NONZERO) the entries whose constant
// counts as zero (-1.0E-6 < c <= 1.0E-6), or does not, come first, each
// part in its given order; list and constants are reordered alike.
void WCSORT(int priority, int n, std::int32_t* list, float* constants);
// The sub-pass rule of the prioritized Wald test: a constant that counts
// as zero.
inline bool wald_zero_constant(float c) { return c > -1.0e-6f && c <= 1.0e-6f; }

// The element codes of the cross-group Wald test: a dependent variable
// (CWDEP: the dependent V's, then F's) or an independent one (CWIND: V's,
// F's, E's, D's) as 1000 + number for a V, 2000 + for an F, 3000 + for an
// E, 4000 + for a D; CWFUNC the code of an element of kind 1 Phi, 2 Gamma,
// 3 Beta as row code x 10000 + column code; CWCODE stores the codes of one
// code matrix's free entries at offset + entry.
int CWDEP(const BWVarsRecord& b, int i);
int CWIND(const BWVarsRecord& b, int i);
int CWFUNC(const BWVarsRecord& b, int kind, int row, int column);
void CWCODE(const BWVarsRecord& b, const std::int32_t* codes, int kind, int offset,
            std::vector<int>& element);

}  // namespace zav
