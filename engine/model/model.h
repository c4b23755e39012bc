// Model structure: the services the job control and the command reader call
// on the model in Zavezed-Zivid form.
//
// Code matrices of the current group: ISP the packed lower triangle of Phi
// by rows (N(N+1)/2 words), ISG Gamma (M x N, column-major), ISB Beta
// (M x M, column-major). Codes: 0 no path, -1 fixed at 1, k > 0 free
// parameter k of its matrix, k < -1 fixed value -k-1 of its matrix. The
// value area of a group holds, in order, the free and fixed Phi values, the
// free and fixed Gamma values and the free and fixed Beta values (8-byte
// reals, signs as written); a free value of magnitude 9999 marks a
// parameter without a start value. Bounds and constraint coefficients are
// 4-byte reals.
//
// The services built so far are declared in the headers included below;
// the rest are declarations of services still to come.
#pragma once

#include <cstdint>

#include "common/run.h"
#include "model/code_matrices.h"
#include "model/constraints.h"
#include "model/correlation_structure_errors.h"
#include "model/cross_group_constraints.h"
#include "model/implied_moments.h"
#include "model/index_lists.h"
#include "model/lm_code_marking.h"
#include "model/parameter_elimination.h"

namespace zav {

// BENWEE: prints the Zavezed-Zivid representation of the current group
// (variable lists, free and fixed parameter counts, memory check) and
// prepares and prints the matrix to be analysed (covariance, correlation,
// raw or augmented moments, with smoothing and regularisation as REGCOV,
// REGWGT, CVSWM, CVSWFR, RMSWFR, WTSWM and MODERA ask). Reads the group's
// moments (`p` moment variables), labels, codes, values, interaction
// records and GroupVariableLists; leaves the matrix to be analysed in
// `moments` and `work`. Failure: its own messages and NERR raised. May
// rewrite item 17 of the group's GroupCounts.
void BENWEE(Run& run, double* moments, int p, const char* labels, int nlabels, double* work, int room,
            const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* isb, double* values,
            const std::int32_t* interactions, const double* intvalues, const std::int32_t* lists,
            int ncases);

// BINCON1: writes the generated CONSTRAINTS statements of a binary or
// trinary model for the current group after the group's text and directory
// entries and raises `textlen` and `entries`. The caller has set NCONST to
// NV - 2 and the CONSTRAINTS slot. `room` goes negative when the text does
// not fit.
void BINCON1(Run& run, int& textlen, int& entries, std::int32_t& count_word, std::int32_t* lengths,
             char* text, int& room);

// BINCON2: generates and lists the constraints of the binary and trinary
// regression method for the current group from its Gamma values; rows go to
// `constraints` from `position` on. `mode` is 1.
void BINCON2(Run& run, double* work, const double* gamma_values, float* constraints, int& position,
             int mode);

// CONSTR4, RMCON, CVCON, CVCON2: the equality constraints of the CV/RM
// analyses (form 4, RM, CV, CV with the sorted variable order) as rows of
// `constraints` (JLPGB coefficients each) and `rhs`, from the group's codes
// and the /CONSTRAINTS text at `text_position`. They do not raise NERR.
void CONSTR4(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
             int text_position, double* work);
void RMCON(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
           int text_position);
void CVCON(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
           int text_position);
void CVCON2(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
            int text_position);

// CVDEFCN: fills the variables into the blank fields of the group's /DEFINE
// templates (21 characters each, written by the /MODEL expansion for a CV
// or RM model with the N choice) and lists the finished text under "DEFINE
// SECTION GENERATED" (with " IN GROUP" and the group number after the
// first group). The /DEFINE decoders then read the text.
void CVDEFCN(Run& run, int group, int count, const std::int32_t* lengths, char* text);

// DEFLCV4, DEFLRM, DEFLCV: default start values of the CV/RM models, written
// into `values` after the free parameters of the earlier groups, from the
// group's moments and the constraint matrix.
void DEFLCV4(Run& run, double* values, const double* moments, const float* constraints, double* work);
void DEFLRM(Run& run, double* values, const double* moments, const float* constraints);
void DEFLCV(Run& run, double* values, const double* moments, const float* constraints);

// MODCON: writes the /CONSTRAINTS statements of a CV or RM model into
// `buffer` as the group's generated CONSTRAINTS section, each statement's
// length in `lengths`, and raises the totals; sets `free_space` to -1 and
// writes nothing when the text does not fit.
void MODCON(Run& run, int& text_total, int& statement_total, int& statement_count, std::int32_t* lengths,
            char* buffer, int n, int& free_space);

// PRTCON: lists the constraints generated for `group` under "CONSTRAINTS
// GENERATED" on `unit`.
void PRTCON(Run& run, int group, int nconst, const std::int32_t* lengths, const char* text, int unit);

}  // namespace zav
