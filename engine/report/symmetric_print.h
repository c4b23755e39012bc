// Printers of packed symmetric matrices (lower triangle by rows) into the
// report: labelled blocks of columns sized to the line width, d = JDIGIT
// decimals in fields of d + 8, optional reordering into ascending variable
// order (the V's, then the F's).
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// PRISYM(source, labels, result, codes, perm, mode, n). labels: 8
// characters per printed row. Mode 0 prints `result` with the caller's
// codes (variable numbers, for the 4-character names); -1 the same with
// the codes taken from the group's dependent-V list; 1 builds the codes
// from the dependent and independent V's, reorders `source` into `result`
// and prints; any other mode also places the dependent F's (when n exceeds
// the measured variables) and the independent F's (while fewer than n
// codes are built); a mode below -1 reorders without printing. After a
// reordering `codes` holds the printed order's variable numbers and `perm`
// the source position of each printed position.
void PRISYM(Run& run, const double* source, const char* labels, double* result, std::int32_t* codes,
            std::int32_t* perm, int mode, int n);
// PRSYMI: the same for a matrix of whole numbers, printed without decimals
// in fields of 11; mode 0 prints, 1 reorders by the V's, any other non-zero
// mode also by the F's, a negative mode does not print. `result` receives
// the (reordered) source as reals.
void PRSYMI(Run& run, const std::int32_t* source, const char* labels, double* result, std::int32_t* codes,
            std::int32_t* perm, int mode, int n);
// PRMUSYM(labels, matrix, order, codes, perm, n): permutes `matrix` in
// place into the order of source positions `order` (first m entries, m the
// measured variables; later positions repeat it shifted by m) and prints
// it. A negative first entry of `order` means the matrix is already in
// that order: the entry is made positive and `codes` is taken as left by
// the earlier call. `perm` needs n(n+1)/2 entries. labels: by source
// position. `codes` holds source positions; the 4-character names (shown
// with user labels) are V and F with the position, or, when `numbers`
// gives the variable number of each source position (V's first, then
// F's), with those numbers.
void PRMUSYM(Run& run, const char* labels, double* matrix, std::int32_t* order, std::int32_t* codes,
             std::int32_t* perm, int n, const std::int32_t* numbers = nullptr);
// PNTSYM(matrix, n): one line per row, a blank and the values F9.4, 10 a
// line, no labels.
void PNTSYM(Run& run, const double* matrix, int n);

}  // namespace zav
