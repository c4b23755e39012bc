// Names of variables and parameters in the report.
//
// A name is 4 characters: the kind letter (V, F, E, D) and the number
// without leading zeros, right-aligned ("  V1") or left-aligned ("V1  ").
// A name with label is 13 characters: the name left-aligned, "-", the
// 8-character label. A parameter is named by two cells of 4 characters:
// its row variable right-aligned and its column variable left-aligned.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/run.h"

namespace zav {

// SNGLAB(p, mode, alignment): mode 0 p is a V number, -1 an F number, 2 a
// position in the current group's dependent list (V's, then F's), any
// other a position in its independent list (V's, F's, E's, D's).
// Alignment 2 left-aligns, any other value right-aligns.
std::string SNGLAB(Run& run, int p, int mode, int alignment);

// SERLAB: the 13-character name with label of position p of the
// independent list. `labels` holds 8 characters per entry: the p measured
// variables (positions of `measured`, length `nmeasured`) and then the
// factors (positions of `factors`, length `nfactors`). `isg` is Gamma's
// code matrix (M x N) that ties an E or D to its dependent variable. With
// the moderation switch on only the name is written (positions 6-13 blank).
std::string SERLAB(Run& run, int p, const char* labels, const std::int32_t* factors, int nfactors,
                   const std::int32_t* measured, int nmeasured, const std::int32_t* isg);
// SERLBD: the same for position p of the dependent list.
std::string SERLBD(Run& run, int p, const char* labels, const std::int32_t* factors, int nfactors,
                   const std::int32_t* measured, int nmeasured);

// DBLAB(kind, codes, labels, count, ld, rows, cols): for every free code of
// the matrix (kind 1 Phi packed by rows, 2 Gamma, 3 Beta column-major with
// leading dimension ld) adds 1 to count and writes the row name into cell
// 2*count - 1 and the column name into cell 2*count of `labels` (4
// characters a cell). Called for Phi, Gamma and Beta in turn with one count
// it names the parameters in parameter-vector order.
void DBLAB(Run& run, int kind, const std::int32_t* codes, char* labels, int& count, int ld, int rows,
           int cols);

// SSLAB: the name pairs of every non-zero Phi, Gamma and off-diagonal Beta
// code of the current group, appended to `names` (4 characters a cell)
// with `count` pairs. With print mode 1 the count starts at 0 and every 16
// cells (and the rest at the end) are printed as one line made by `line`
// from the cells; the table is then emptied.
void SSLAB(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* isb, char* names,
           int& count, int print_mode, const std::function<std::string(const char* cells, int ncells)>& line);

}  // namespace zav
