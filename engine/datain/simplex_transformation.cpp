// TRANS4: the simplex transformation of the raw moment matrix of a CV/RM
// form-4 analysis. With U the n x n successive-difference matrix (row 1
// keeps x(1), row i forms x(i) - x(i-1)), the moments of U x are U S U'.
#include <string>
#include <vector>

#include "datain/datain.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/interface_file.h"
#include "report/symmetric_print.h"

namespace zav {

// TRANS4: see datain.h. PERM (n entries, in) orders the variables of the
// transformation: its position i takes variable PERM(i) of S; PERM null or
// PERM(1) <= 0 keeps S's order. PERMLIST (n(n+1)/2 integers) receives the
// permutation of the packed moments. S (packed, n(n+1)/2) holds U S U' in
// its own order on return. T (n(n+1)/2) and U (n x n) are work.
void TRANS4(Run& run, const char* LABELS, std::int32_t* PERM, double* S, double* T, double* U,
            std::int32_t* PERMLIST, int UNIT) {
  const int n = run.BWVARS.NDV;
  if (n <= 0) return;
  const int nn = n * (n + 1) / 2;

  // 1. Into the transformation's order.
  const bool permuted = PERM != nullptr && PERM[0] > 0;
  if (permuted) {
    PRMCOV(PERM, n, PERMLIST);
    PRMUDV(run, S, nn, PERMLIST);
  }

  // 2. U: the identity with -1 below the diagonal, column-major.
  IDENTY(T, n);
  SYM(T, U, n, nn);
  for (int i = 2; i <= n; ++i) U[(i - 1) + static_cast<std::size_t>(i - 2) * n] = -1.0;

  // 3. T = U S U', back into S's order.
  ABAT(U, S, T, n, n, nn, nn);
  if (permuted) {
    PRMCDV(T, nn, PERMLIST, true, S);
  } else {
    for (int k = 0; k < nn; ++k) S[k] = T[k];
  }

  // 4, 5. The report and the interface record.
  const char* title = "";
  switch (run.BWVARS.IANALY) {
    case 12:
      title = "RAW MOMENT/MEAN MATRIX AFTER SIMPLEX TRANSFORMATION";
      break;
    case 11:
      title = "RAW MOMENT MATRIX AFTER SIMPLEX TRANSFORMATION";
      break;
    case 10:
      title = "COEFFICIENTS OF COVARIATION AFTER SIMPLEX TRANSFORMATION";
      break;
    default:
      break;
  }
  std::string field(title);
  field.resize(56, ' ');
  run.units.write_line(UNIT, "");
  run.units.write_line(UNIT, "");
  run.units.write_line(UNIT, "  " + field);
  run.units.write_line(UNIT, "  " + edit_I(n, 4) + " VARIABLES (SELECTED FROM" +
                                 edit_I(run.SPECIFICATIONS.IVB, 4) + " VARIABLES)" + ", BASED ON" +
                                 edit_I(run.SPECIFICATIONS.KNNN, 6) + " CASES.");
  std::vector<std::int32_t> codes(static_cast<std::size_t>(n)), order(static_cast<std::size_t>(n));
  PRISYM(run, S, LABELS, S, codes.data(), order.data(), -1, n);
  ZVIDBL(run, field, S, 1, nn);
}

}  // namespace zav
