// Marks of the fixed and free elements of the current group's model for
// the Lagrange multiplier test's pattern builder.
//
// Marks written: 50 a free parameter, 2000 a fixed non-zero value (a Phi
// variance fixed at 1 included), -1 the Beta diagonal, ICODE > 0 a fixed
// zero to be tested in stage ICODE, 0 not tested. The BLOCK and LAG
// settings are read from the run (NOYESV, IDXV, IDXVL, LAG, LIST); VLIST
// holds the block variables concatenated in block order, and a variable's
// block is the first that holds it (0: none).
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/run.h"

namespace zav {

// The first block (1-based) whose VLIST entries satisfy `holds`; 0 if none.
template <class Match>
int lm_block_of(const Run& run, const std::int32_t* VLIST, Match holds) {
  int at = 0;
  for (int b = 1; b <= std::min<int>(run.IDXV, kMaxLmBlocks); ++b) {
    for (int k = 0; k < run.IDXVL[b - 1]; ++k)
      if (holds(VLIST[at + k])) return b;
    at += run.IDXVL[b - 1];
  }
  return 0;
}

// Whether a block distance is tested: always without LAG, else when it
// is among the lags.
bool lm_lag_allowed(const Run& run, int distance);

// The block of a model matrix a marking routine visits: rows I1..I2 and
// columns J1..J2 (1-based, both ends included).
struct BlockRange {
  int I1 = 0;
  int I2 = 0;
  int J1 = 0;
  int J2 = 0;
};

// GENBET: OUT(i, j) for the rows and columns of `range` of a Beta-shaped
// matrix (column-major, leading dimension M) from ISB. VLIST entries are
// dependent positions. With BLOCK, a path from a later block is not
// tested, and with LAG only block distances among the lags are. COUNT
// grows by the candidates and existing parameters marked (the diagonal
// never counts).
void GENBET(Run& run, int ICODE, int M, int& COUNT, const std::int32_t* ISB, std::int32_t* OUT,
            const BlockRange& range, const std::int32_t* VLIST);

// GENPHI: OUT(i, j), j <= i, of the packed Phi for i = I1..I2, j = J1..J2
// of `range` from ISP. A positive VLIST entry p stands for the error term
// of dependent p (GETED, through ISG); a negative entry -p for independent
// position p. With LAG only pairs whose block distance is among the lags
// are tested; there is no direction rule.
void GENPHI(Run& run, int ICODE, int& COUNT, const std::int32_t* ISP, std::int32_t* OUT,
            const std::int32_t* ISG, const BlockRange& range, const std::int32_t* VLIST);

}  // namespace zav
