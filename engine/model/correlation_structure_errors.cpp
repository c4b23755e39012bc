// INNFIX: marks the error parameters that a correlation structure
// determines, by the same rule the implied-moment routine applies.
#include "model/correlation_structure_errors.h"

#include "model/code_matrices.h"

namespace zav {

// Walks the dependent V's once, turns each into a parameter position p and lets MODE choose what
// is written at p. GETED supplies the error column of the V's row; a V without one borrows the
// column of its single dependent factor. A V that yields no free parameter causes no write and
// stays in the count that MODE 9 returns.
void INNFIX(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const std::int32_t* ISB,
            const double* X, std::int32_t* STATUS, double* PACKED, double* VALUES, const float* PMIN,
            int MODE) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  auto gamma_code = [&](int i, int j) { return ISG[(j - 1) * M + (i - 1)]; };
  auto beta_code = [&](int i, int j) { return ISB[(j - 1) * M + (i - 1)]; };
  int count = b.NDV;
  for (int i = 1; i <= b.NDV; ++i) {
    int c = GETED(run, i, ISG, M, N);
    if (c < 1) {
      // No E term: the error may come through the one factor the V loads on.
      bool gamma_row_empty = true;
      for (int j = 1; j <= N; ++j)
        if (gamma_code(i, j) != 0) gamma_row_empty = false;
      bool other_v = false;
      for (int j = 1; j <= b.NDV; ++j)
        if (j != i && beta_code(i, j) != 0) other_v = true;
      int factors = 0, factor = 0;
      for (int j = b.NDV + 1; j <= M; ++j)
        if (beta_code(i, j) != 0) ++factors, factor = j;
      if (!gamma_row_empty || other_v || factors != 1) continue;
      c = GETED(run, factor, ISG, M, N);
      if (c < 1) continue;
    }
    int p = 0;
    bool variance = false;
    // A borrowed column fails this test, because the fallback requires row i of gamma to be empty,
    // so such a V goes on to the variance of c.
    if (gamma_code(i, c) > 0) {
      p = b.NFPHI + gamma_code(i, c);
    } else {
      // Diagonal element c of the packed triangle: c = 3 reads ISP[5].
      const std::int32_t v = ISP[c * (c + 1) / 2 - 1];
      if (v <= 0) continue;
      p = v;
      variance = true;
    }
    switch (MODE) {
      case 0:
      case 1:
        STATUS[p - 1] = variance && X[p - 1] <= PMIN[p - 1] ? 21 : -20;
        if (MODE == 1) PACKED[static_cast<long>(p) * (p + 1) / 2 - 1] = 1.0e-20;
        break;
      case 2:
        VALUES[p - 1] = -1.0;
        break;
      case 3:
        VALUES[p - 1] = 0.0;
        break;
      default:
        break;
    }
    if (MODE == 2 || MODE == 3 || MODE == 9) --count;
  }
  if (MODE == 9) STATUS[0] = count;
}

}  // namespace zav
