// The data-sheet file (.zvd) as the engine writes it: header, name table,
// marker, then one variable record with its column per variable. The
// savers open the save file (unit 25) Unformatted and write it as a plain
// byte stream (UnitTable::write_bytes); integers little-endian, reals IEEE
// 754 doubles. The caller closes the file.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

inline constexpr int kSaveUnit = 25;          // the /SAVE file
inline constexpr int kLabelScratchUnit = 32;  // one label a record, name in columns 1-8
// The user missing code every saved variable declares (the largest single-
// precision value); every held missing value (1.0E30 or more) is written as it.
inline constexpr double kSavedMissingCode = 3.402823466E38;

// ZVDHED: the 176-byte header. Bytes 0-77 zero, "ZOZAZUZAR" at 78,
// "   ZAVW602" at 87, zeros to 115; int32 kind at 116 (2 raw, 10 with
// `matrix`), number of variables at 120, rows at 124 (cases, or variables
// + 2) and at 128 the cases again (raw) or `sample_size` (matrix); zeros to
// 175. `status` 0 when written, 1 when a write failed.
void ZVDHED(Run& run, int nvar, int ncases, int sample_size, bool matrix, int& status);

// ZVDLBL: rewinds the label scratch file and writes the 9-byte name slots
// of its first `n` labels: the name up to its last non-blank character,
// zero bytes to 9. A label file with fewer than `n` records is a failure
// (status 1), never a read past its end.
void ZVDLBL(Run& run, int n, int& status);

// ZVDCAT: the marker "$$&&$$&&" that ends the name table (the engine
// writes no value-label records).
void ZVDCAT(Run& run, int& status);

// ZVDVAR: one 48-byte variable record (int16 4, int16 0, int32 0, int32 8,
// int32 80, the three user missing codes `missing`, kind 1.0), then `n`
// values and `nextra` extra values, all as doubles.
//   Raw mode (`matrix_row` 0): value i is values(i), or values(case_index(i))
//     when `permute` is set; case_index names for every output row (1..n)
//     the position (1..n) of its row in `values`.
//   Matrix mode (`matrix_row` k > 0): value i is the packed element
//     IDSYMM(k, i) of `values` (lower triangle by rows), or
//     IDSYMM(case_index(k), case_index(i)) when `permute` is set.
//   Then extra(1..nextra) (matrix mode: standard deviation, mean).
// Every value of 1.0E30 or more (a missing value as the engine holds it,
// 1.0E30 or 1.0E31) goes into the file as `missing`, so that both readers
// take it as missing. An index outside 1..n sets status 1 and writes
// nothing.
void ZVDVAR(Run& run, const std::int32_t* case_index, const double* values, const double* extra, int nextra,
            bool permute, int matrix_row, int n, double missing, int& status);

}  // namespace zav
