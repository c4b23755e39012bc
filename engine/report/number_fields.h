// Widths of the report's number fields and the console's number texts. The
// field itself is DP2CHR of the edit layer (platform/edits.h), called with
// d = JDIGIT.
#pragma once

#include <string>

#include "common/run.h"

namespace zav {

// FMTPGB(values, n, d): the smallest k in 1..7 with 10**k >= P + r and
// 10**(k-1) >= -Q + r (P the largest positive value, Q the smallest value
// not above 0, r = 0.5 * 10**-d); 8 when none, and 8 when a value is not
// finite.
int FMTPGB(const double* values, int n, int d);

// CONV(x, w, d): x with w integer positions and d decimals (no mark), as
// the console progress lines show it: w characters when d <= 0, else
// w + d + 1.
std::string CONV(Run& run, float x, int w, int d);

}  // namespace zav
