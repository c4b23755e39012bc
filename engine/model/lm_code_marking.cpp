// GENBET and GENPHI: the LM test's marks of a block of Beta or Phi.
#include "model/lm_code_marking.h"

#include <algorithm>

#include "model/code_matrices.h"

namespace zav {

// LAG is the number of LIST entries in use, capped at kMaxLmBlocks. With LAG 2 and LIST starting
// 0, 1, distance 1 passes and distance 2 does not; distance 0 also has to be listed.
bool lm_lag_allowed(const Run& run, int distance) {
  if (run.LAG <= 0) return true;
  const int n = std::min<int>(run.LAG, kMaxLmBlocks);
  return std::find(run.LIST.begin(), run.LIST.begin() + n, distance) != run.LIST.begin() + n;
}

void GENBET(Run& run, int ICODE, int M, int& COUNT, const std::int32_t* ISB, std::int32_t* OUT,
            const BlockRange& range, const std::int32_t* VLIST) {
  const int I1 = range.I1, I2 = range.I2, J1 = range.J1, J2 = range.J2;
  const bool blocks = run.NOYESV != 0 && VLIST != nullptr;
  for (int i = I1; i <= I2; ++i) {
    const int bi = blocks ? lm_block_of(run, VLIST, [&](std::int32_t v) { return v == i; }) : 0;
    for (int j = J1; j <= J2; ++j) {
      const long at = static_cast<long>(j - 1) * M + (i - 1);
      // The code is read before OUT is cleared at the same index.
      const std::int32_t code = ISB[at];
      OUT[at] = 0;
      bool test = ICODE != 0;
      if (test && blocks) {
        const int bj = lm_block_of(run, VLIST, [&](std::int32_t v) { return v == j; });
        // Column j is the path's source and row i its target: bj 1 to bi 2 passes at distance 1,
        // the reverse fails. A target in no block has bi 0, so it accepts only sources in no
        // block.
        test = bj <= bi && lm_lag_allowed(run, bi - bj);
      }
      // COUNT rises first and is taken back for the diagonal, which is recognised only by a
      // negative code; a zero code there would become a candidate.
      if (test) {
        ++COUNT;
        if (code == 0)
          OUT[at] = ICODE;
        else if (code > 0)
          OUT[at] = 50;
        else if (i == j)
          OUT[at] = -1, --COUNT;
        else
          OUT[at] = 2000;
      } else if (code > 0) {
        // A refused test drops only zero codes; existing parameters keep their marks and still
        // count.
        OUT[at] = 50;
        ++COUNT;
      } else if (code < 0) {
        if (i == j) {
          OUT[at] = -1;
        } else {
          OUT[at] = 2000;
          ++COUNT;
        }
      }
    }
  }
}

void GENPHI(Run& run, int ICODE, int& COUNT, const std::int32_t* ISP, std::int32_t* OUT,
            const std::int32_t* ISG, const BlockRange& range, const std::int32_t* VLIST) {
  const int I1 = range.I1, I2 = range.I2, J1 = range.J1, J2 = range.J2;
  const bool blocks = run.NOYESV != 0 && VLIST != nullptr;
  const BWVarsRecord& b = run.BWVARS;
  // Block of independent position p: named directly (-p) or through the
  // dependent variable whose error term it is.
  auto block = [&](int p) {
    return lm_block_of(run, VLIST,
                       [&](std::int32_t v) { return v < 0 ? -v == p : GETED(run, v, ISG, b.M, b.N) == p; });
  };
  for (int i = I1; i <= I2; ++i) {
    const int bi = blocks ? block(i) : 0;
    for (int j = J1; j <= std::min(J2, i); ++j) {
      // Packed lower triangle by rows: i = 3, j = 2 gives index 4.
      const long at = static_cast<long>(i) * (i - 1) / 2 + j - 1;
      const std::int32_t code = ISP[at];
      OUT[at] = 0;
      bool test = ICODE != 0;
      if (test && blocks) test = lm_lag_allowed(run, std::abs(block(j) - bi));
      if (test) {
        ++COUNT;
        OUT[at] = code == 0 ? ICODE : code > 0 ? 50 : 2000;
      } else if (code != 0) {
        OUT[at] = code > 0 ? 50 : 2000;
        ++COUNT;
      }
    }
  }
}

}  // namespace zav
