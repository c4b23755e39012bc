// The interface file (<output>.zvi, unit 21): named records of result tables
// for zavdesk. A record is a section line (">" and the name at its full
// length), a 24-character type line (type code left in columns 1-8, rows
// right in 9-16, columns right in 17-24) and the body. Every writer writes
// only while the interface unit is positive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run.h"

namespace zav {

// Values per line of the bodies.
inline constexpr int kZviRealsFirstLine = 2340;
inline constexpr int kZviIntegersPerLine = 4096;
inline constexpr int kZviCellsFirstLine = 3641;

// The interface file is on.
inline bool interface_on(const Run& run) { return run.IOUNIT.interface > 0; }
// The type line of a record.
std::string zvi_type_line(std::string_view type, int rows, int cols);
// The section line and the type line of a record (no check of the unit).
void zvi_header(Run& run, std::string_view name, std::string_view type, int rows, int cols);
// One line of text into the interface file (no check of the unit).
void zvi_line(Run& run, std::string_view text);
// The 13-character real field of ZVIDBL (7 significant digits) and of the
// model-statistics records (5 significant digits).
std::string zvi_real(double value, int digits);

// ZVIDBL(name, values, rows, cols): a "D" record of rows x cols reals
// stored column after column; nothing when rows or cols is 0.
void ZVIDBL(Run& run, std::string_view name, const double* values, int rows, int cols);
// ZVIINT: the same with integers, an "I" record.
void ZVIINT(Run& run, std::string_view name, const std::int32_t* values, int rows, int cols);
// ZVIALF(name, cells, n): a "C8" record of n cells of 8 characters.
void ZVIALF(Run& run, std::string_view name, const char* cells, int n);
// ZVIUNI(stats, missing, eta, extra, p): the univariate statistics of a
// group; stats is p x 5 column after column (means, standard deviations,
// skewness, kurtosis, sample sizes), extra 2p values (percentages missing,
// kurtosis eta values).
void ZVIUNI(Run& run, const double* stats, bool missing, bool eta, const double* extra, int p);
// ZVIBEN1: the current group's six variable lists as integer records.
void ZVIBEN1(Run& run);

}  // namespace zav
