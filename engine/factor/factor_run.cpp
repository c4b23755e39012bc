// FACSUB, the exploratory factor analysis of one group's /FACTOR section:
// the number of factors (parallel analysis when COMPONENT=PA), the
// extraction with its report, the rotation with its report, and the final
// loading matrix left at the start of the work slice for the confirmatory
// model.
#include <algorithm>
#include <string>

#include "base/base.h"
#include "factor/exploratory.h"
#include "factor/factor.h"

namespace zav {

void FACSUB(Run& run, const double* moments, const char* labels, double* work, int room, int& needed) {
  FactorSettings& f = run.FACINF;
  const bool file = f.FACRIT > 10;
  if (file) f.FACRIT -= 10;
  const bool pa = f.FACRIT == 3;
  const int n = run.BWVARS.NDV;
  // The extraction and rotation arrays: the loadings and eigenvectors, two
  // packed matrices, the inverse and the vectors of the stages.
  const long long need = 4LL * n * n + 3LL * n * (n + 1) / 2 + 12LL * n;
  needed = static_cast<int>(std::min<long long>(need, INT32_MAX));
  if (room < needed) return;
  if (file && !pa) {
    report_blank(run);
    report(run, " *** NOTE *** THE FACTOR LOADINGS FILE IS WRITTEN ONLY WITH COMPONENT=PA.");
  }
  if (pa) {
    f.FANFAC = 0;
    not_available(run, "PARALLEL ANALYSIS (COMPONENT=PA)", Unavailable::Note, true);
    return;
  }
  const int before = run.NERR;
  Extraction x = FACALC(run, moments, n, labels, run.BWVARS.NCASES);
  if (!x.ok || run.NERR > before) return;
  FACROT(run, x, labels);
  if (run.NERR > before) return;
  std::copy(x.L.begin(), x.L.begin() + static_cast<long>(n) * x.nf, work);
}

}  // namespace zav
