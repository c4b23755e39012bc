// Matrix input: one row of a file's lower triangle into the packed matrix
// of the selected variables (PUTS).
#include <cmath>

#include "datain/numeric_field.h"
#include "datain/sample_moments.h"

namespace zav {
namespace {

// Position of file variable v among the selected ones: LIST1 first, then
// LIST2 after its N1 entries; 0 when v is not selected.
int selected(int v, const std::int32_t* LIST1, int N1, const std::int32_t* LIST2, int N2) {
  for (int k = 0; k < N1; ++k)
    if (LIST1[k] == v) return k + 1;
  for (int k = 0; k < N2; ++k)
    if (LIST2[k] == v) return N1 + k + 1;
  return 0;
}

}  // namespace

// PUTS: stores the N values ROW of file row I (file columns OFFSET + 1 ...
// OFFSET + N) into the packed matrix S of the selected variables (KD(i) =
// (i-1)i/2): cell (r, c) of the selected positions goes to
// S(KD(max(r,c)) + min(r,c)). A row or column variable in neither list is
// passed over. A selected value at or above MissingDataMark in absolute
// value sets MISS and ends the row.
void PUTS(int N, const double* ROW, double* S, const std::int32_t* KD, const std::int32_t* LIST1, int N1,
          const std::int32_t* LIST2, int N2, int I, int OFFSET, bool& MISS) {
  const int r = selected(I, LIST1, N1, LIST2, N2);
  if (r == 0) return;
  for (int m = 1; m <= N; ++m) {
    const int c = selected(OFFSET + m, LIST1, N1, LIST2, N2);
    if (c == 0) continue;
    const double x = ROW[m - 1];
    if (!(std::fabs(x) < MissingDataMark)) {
      MISS = true;
      return;
    }
    const int hi = r > c ? r : c, lo = r > c ? c : r;
    S[KD[hi - 1] + lo - 1] = x;
  }
}

}  // namespace zav
