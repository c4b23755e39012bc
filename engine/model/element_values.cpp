// Element values of the code matrices, error-term lookup, chained start
// values and the counts of fixed codes (VALB, VALG, VALP, GETED, FILLEQ,
// FIXPAR, FIXMDF). Every element is read from the current codes and values
// at each call; nothing is cached.
#include <cmath>

#include "model/code_matrices.h"

namespace zav {

namespace {

inline double by_code(std::int32_t code, const double* free_values, const double* fixed_values) {
  if (code == 0) return 0.0;
  if (code == -1) return 1.0;
  if (code > 0) return free_values[code - 1];
  return fixed_values[-code - 2];
}

}  // namespace

double VALB(int I, int J, const std::int32_t* ISB, const double* BETR, int M, const double* BETR1) {
  const std::int32_t code = ISB[(J - 1) * M + (I - 1)];
  if (code == -1) return I == J ? 1.0 : -1.0;
  return by_code(code, BETR, BETR1);
}

double VALG(int I, int J, const std::int32_t* ISG, const double* GAMR, int M, const double* GAMR1) {
  return by_code(ISG[(J - 1) * M + (I - 1)], GAMR, GAMR1);
}

double VALP(int I, int J, const std::int32_t* ISP, const double* PHIR, int /*N2*/, const double* PHIR1) {
  const int m = I > J ? I : J;
  const int c = I > J ? J : I;
  return by_code(ISP[m * (m - 1) / 2 + c - 1], PHIR, PHIR1);
}

double central_phi(int I, int J, const std::int32_t* ISP, const double* PHIR, const double* PHIR1, int C) {
  if (C <= 0) return VALP(I, J, ISP, PHIR, 0, PHIR1);
  if (I == C || J == C) return 0.0;
  return VALP(I, J, ISP, PHIR, 0, PHIR1) - VALP(I, C, ISP, PHIR, 0, PHIR1) * VALP(J, C, ISP, PHIR, 0, PHIR1);
}

// GETED: E columns NINVS+NINFS+1 .. NINVS+NINFS+NES for a dependent V, D
// columns NINVS+NINFS+NES+1 .. N for a dependent F. A fixed coefficient
// (code < 0) ends the scan; a free one is taken only when nothing was found
// before it.
int GETED(Run& run, int I, const std::int32_t* ISG, int M, int N) {
  const BWVarsRecord& b = run.BWVARS;
  int first = 0, last = 0;
  if (I <= b.NDV) {
    first = b.NIV + b.NIF + 1;
    last = b.NIV + b.NIF + b.NE;
  } else {
    first = b.NIV + b.NIF + b.NE + 1;
    last = N;
  }
  int result = -1;
  for (int j = first; j <= last; ++j) {
    const std::int32_t code = ISG[(j - 1) * M + (I - 1)];
    if (code < 0) return j;
    if (code > 0 && result == -1) result = j;
  }
  return result;
}

// A mark between -10000 and -10001 names no parameter (its truncation is 0)
// and is left as it is.
void FILLEQ(Run& /*run*/, double* X, int KOFF, int NFREE) {
  for (int i = 1; i <= NFREE; ++i) {
    const double j = -10000.0 - X[KOFF + i - 1];
    if (j >= 1.0 && j <= static_cast<double>(KOFF)) {
      const int k = static_cast<int>(std::trunc(j));
      X[KOFF + i - 1] = X[k - 1];
    }
  }
}

void FIXPAR(Run& run, const std::int32_t* ISB, const std::int32_t* ISG, const std::int32_t* ISP, int NINVS,
            int& NFIX, int& NFVAR) {
  const BWVarsRecord& b = run.BWVARS;
  NFIX = 0;
  for (int k = 0; k < b.N2; ++k)
    if (ISP[k] < 0) ++NFIX;
  for (int k = 0; k < b.M * b.N; ++k)
    if (ISG[k] < 0) ++NFIX;
  for (int j = 1; j <= b.M; ++j)
    for (int i = 1; i <= b.M; ++i)
      if (i != j && ISB[(j - 1) * b.M + (i - 1)] < 0) ++NFIX;
  NFVAR = 0;
  for (int i = 1; i <= NINVS; ++i)
    if (ISP[i * (i + 1) / 2 - 1] < 1) ++NFVAR;
}

int FIXMDF(Run& run, const std::int32_t* ISG, int J, int K) {
  const BWVarsRecord& b = run.BWVARS;
  int result = b.NV + K - 1;
  for (int i = 1; i <= b.M; ++i)
    if (ISG[(J - 1) * b.M + (i - 1)] > 0) --result;
  return result;
}

}  // namespace zav
