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

namespace {

// The group's inputs of the analysis, as FACSUB received them.
struct FactorSample {
  const double* moments = nullptr;  // packed, the n variables
  const char* labels = nullptr;     // 8 characters each
  const double* means = nullptr;    // may be null
  const double* data = nullptr;     // the raw cases by columns, null for matrix input
  int ld = 0;
  int N = 0;  // cases
  int n = 0;  // variables
};

void run_analysis(Run& run, const FactorSample& sample, bool pa, bool file, double* work, int before) {
  const double *moments = sample.moments, *means = sample.means, *data = sample.data;
  const char* labels = sample.labels;
  const int ld = sample.ld, N = sample.N, n = sample.n;
  FactorSettings& f = run.FACINF;
  if (pa) {
    f.FANFAC = 0;
    const int count = FACPA(run, moments, means, data, ld, N, n, file);
    if (run.NERR > before) return;
    f.FANFAC = count;
  }
  Extraction x = FACALC(run, moments, n, labels, N);
  if (!x.ok || run.NERR > before) return;
  FACROT(run, x, labels);
  if (run.NERR > before) return;
  std::copy(x.L.begin(), x.L.begin() + static_cast<long>(n) * x.nf, work);
}

}  // namespace

void FACSUB(Run& run, const double* moments, const char* labels, const double* means, const double* data,
            int ld, double* work, int room, int& needed) {
  FactorSettings& f = run.FACINF;
  const bool file = f.FACRIT > 10;
  if (file) f.FACRIT -= 10;
  const bool pa = f.FACRIT == 3;
  const int n = run.BWVARS.NDV, N = run.BWVARS.NCASES;
  // The extraction and rotation arrays (the loadings and eigenvectors, two
  // packed matrices, the inverse and the vectors of the stages), and for
  // parallel analysis its random data sets and table.
  long long need = 4LL * n * n + 3LL * n * (n + 1) / 2 + 12LL * n;
  if (pa) need += 3LL * N * n + static_cast<long long>(std::max(f.FACYCL, 1)) * n + 2LL * n * n;
  needed = static_cast<int>(std::min<long long>(need, INT32_MAX));
  if (room < needed) return;
  if (file && !pa) {
    report_blank(run);
    report(run, " *** NOTE *** THE FACTOR LOADINGS FILE IS WRITTEN ONLY WITH COMPONENT=PA.");
  }
  const int before = run.NERR;
  run_analysis(run, {moments, labels, means, data, ld, N, n}, pa, file && pa, work, before);
  // The loadings file is closed and kept on every way out.
  if (run.units.is_open(kLoadingsUnit)) run.units.close(kLoadingsUnit);
}

}  // namespace zav
