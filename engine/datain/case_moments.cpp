// Complete-data sample moments of a case matrix in one pass (RAWFUL), the
// weighted third and fourth sums (WTSUMS), the univariate table (UNISAV)
// and the rescaling of a generated case (RAWMOD).
//
// Cross products follow the one-pass co-moment update: with the mean of i
// before and the mean of j after the row's update,
//   C_ij += w (x_i - mean_i,old)(x_j - mean_j,new),
// which for j = i is the M2 update of MOMNTS/MOMWTS (Welford 1962,
// Technometrics 4, 419; West 1979, Commun. ACM 22, 532).
#include <algorithm>
#include <cmath>
#include <vector>

#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "numerics/elementwise.h"

namespace zav {
namespace {

long pos(long i, long j) {
  if (i < j) std::swap(i, j);
  return i * (i - 1) / 2 + j - 1;
}

// Column of the case row holding variable i: V999 (position P + 1 with the
// constant) takes none.
int column_of(int i, int P, bool CONST) { return CONST && i > P + 1 ? i - 1 : i; }

bool present(double x) { return x < MissingDataMark; }

}  // namespace

// RAWFUL: means, packed moment matrix COV (NVT(NVT+1)/2) and univariate
// moments of the NVT variables from the NROWS rows of DATA (leading
// dimension LD; row width run.BWVARS.NCASEV, the weight in the last column
// when WEIGHTED; P = run.BWVARS.NVOBS). With CONST the variable P + 1 is
// V999: mean 1, its row of COV holds the means. COUNTS (packed, integer)
// receives the pairwise counts when not null (counting); WSUMS (packed) the
// pairwise weight sums when WEIGHTED. A weighted row is used when its weight
// is positive (a not-a-number weight counts as positive). Cross products are
// divided by the used count, or by their pair count or weight sum. Weighted
// third and fourth sums come from WTSUMS (sum w^1.5 d^3, sum w^2 d^4).
// Skewness m3/m2^1.5 and kurtosis m4/m2^2 - 3 (0 and -3 when m2 <= 0). M3,
// M4: NVT reals of work. DATA, LD and NROWS come in `rows`; COV, COUNTS and
// WSUMS in `pairs`. Returns the used count.
int RAWFUL(Run& run, const CaseRows& rows, int NVT, bool CONST, bool WEIGHTED, const PairMoments& pairs,
           const UnivariateMoments& out, double* M3, double* M4) {
  const double* DATA = rows.DATA;
  const int LD = rows.LD, NROWS = rows.NROWS;
  double *COV = pairs.COV, *WSUMS = pairs.WSUMS;
  std::int32_t* COUNTS = pairs.COUNTS;
  const int P = run.BWVARS.NVOBS;
  const int width = run.BWVARS.NCASEV;
  const long nvt2 = static_cast<long>(NVT) * (NVT + 1) / 2;
  const int vconst = CONST ? P + 1 : 0;
  double* MEANS = out.MEANS;
  double* M2 = out.VAR;
  std::fill(MEANS, MEANS + NVT, 0.0);
  std::fill(M2, M2 + NVT, 0.0);
  std::fill(M3, M3 + NVT, 0.0);
  std::fill(M4, M4 + NVT, 0.0);
  std::fill(COV, COV + nvt2, 0.0);
  if (COUNTS != nullptr) std::fill(COUNTS, COUNTS + nvt2, 0);
  if (WEIGHTED && WSUMS != nullptr) std::fill(WSUMS, WSUMS + nvt2, 0.0);
  std::vector<double> x(NVT + 1), d(NVT + 1);
  int used = 0;
  for (int r = 1; r <= NROWS; ++r) {
    double w = 1;
    if (WEIGHTED) {
      w = DATA[static_cast<long>(width - 1) * LD + r - 1];
      if (w <= 0) continue;
    }
    ++used;
    for (int i = 1; i <= NVT; ++i)
      x[i] = i == vconst ? MissingDataMark : DATA[static_cast<long>(column_of(i, P, CONST) - 1) * LD + r - 1];
    // An unweighted complete case without pair counts updates each packed
    // row as one run: d[j] is x_j less its mean as updated for this case,
    // the factor the general loop forms, so the sums are the same.
    bool complete = !WEIGHTED && COUNTS == nullptr && vconst == 0;
    for (int i = 1; i <= NVT && complete; ++i) complete = present(x[i]);
    if (complete) {
      const double n = used - 1.0;
      for (int i = 1; i <= NVT; ++i) {
        const double di = n > 0 ? x[i] - MEANS[i - 1] : 0.0;
        MOMNTS(x[i], n, 4, MEANS[i - 1], M2[i - 1], M3[i - 1], M4[i - 1]);
        d[i] = x[i] - MEANS[i - 1];
        const double dw = di * w;
        double* row = COV + pos(i, 1);
        const double* dev = d.data() + 1;
        add_multiple(row, dev, dw, i);
      }
      continue;
    }
    for (int i = 1; i <= NVT; ++i) {
      if (i == vconst || !present(x[i])) continue;
      const long ii = pos(i, i);
      double di = 0;  // a starting value has no deviation
      if (WEIGHTED) {
        const double t = WSUMS[ii];
        if (t > 0) di = x[i] - MEANS[i - 1];
        double unused3 = 0, unused4 = 0;
        MOMWTS(x[i], w, t, 2, MEANS[i - 1], M2[i - 1], unused3, unused4);
      } else {
        const double n = COUNTS != nullptr ? COUNTS[ii] : used - 1.0;
        if (n > 0) di = x[i] - MEANS[i - 1];
        MOMNTS(x[i], n, 4, MEANS[i - 1], M2[i - 1], M3[i - 1], M4[i - 1]);
      }
      for (int j = 1; j <= i; ++j) {
        if (j == vconst || !present(x[j])) continue;
        const long ij = pos(i, j);
        if (COUNTS != nullptr) COUNTS[ij] += 1;
        if (WEIGHTED) WSUMS[ij] += w;
        COV[ij] += di * w * (x[j] - MEANS[j - 1]);
      }
    }
  }
  for (int i = 1; i <= NVT; ++i) {
    if (i == vconst) continue;
    for (int j = 1; j <= i; ++j) {
      if (j == vconst) continue;
      const long ij = pos(i, j);
      const double div = WEIGHTED ? WSUMS[ij] : COUNTS != nullptr ? COUNTS[ij] : used;
      if (div > 0) COV[ij] /= div;
    }
  }
  if (CONST) {
    MEANS[vconst - 1] = 1;
    for (int j = 1; j <= NVT; ++j) COV[pos(vconst, j)] = MEANS[j - 1];
  }
  if (WEIGHTED) WTSUMS(run, rows, NVT, CONST, MEANS, M3, M4);
  for (int i = 1; i <= NVT; ++i) {
    if (i == vconst) {
      M2[i - 1] = 0;
      out.SKEW[i - 1] = 0;
      out.KURT[i - 1] = 0;
      continue;
    }
    const long ii = pos(i, i);
    const double div = WEIGHTED ? WSUMS[ii] : COUNTS != nullptr ? COUNTS[ii] : used;
    if (div > 0) {
      M2[i - 1] /= div;
      M3[i - 1] /= div;
      M4[i - 1] /= div;
    }
    const double m2 = M2[i - 1];
    out.SKEW[i - 1] = 0;
    out.KURT[i - 1] = -3;
    if (!(m2 <= 0)) {
      out.SKEW[i - 1] = M3[i - 1] / (m2 * std::sqrt(m2));
      out.KURT[i - 1] = M4[i - 1] / (m2 * m2) - 3;
    }
  }
  return used;
}

// WTSUMS: third and fourth moment sums of complete weighted data (weight
// in the last column of the row): for a row of weight w > 0 and a present
// value, t = sqrt(w)(x - mean), M3 += t^3, M4 += t^4. V999 is left out.
void WTSUMS(Run& run, const CaseRows& rows, int NVT, bool CONST, const double* MEANS, double* M3,
            double* M4) {
  const double* DATA = rows.DATA;
  const int LD = rows.LD, NROWS = rows.NROWS;
  const int P = run.BWVARS.NVOBS;
  const int width = run.BWVARS.NCASEV;
  const int vconst = CONST ? P + 1 : 0;
  for (int r = 1; r <= NROWS; ++r) {
    const double w = DATA[static_cast<long>(width - 1) * LD + r - 1];
    if (!(w > 0)) continue;
    const double s = std::sqrt(w);
    for (int i = 1; i <= NVT; ++i) {
      if (i == vconst) continue;
      const double x = DATA[static_cast<long>(column_of(i, P, CONST) - 1) * LD + r - 1];
      if (!present(x)) continue;
      const double t = s * (x - MEANS[i - 1]);
      M3[i - 1] += t * t * t;
      M4[i - 1] += t * t * t * t;
    }
  }
}

// UNISAV: the univariate table TABLE (NVT rows, 5 columns, column-major):
// mean, standard deviation, skewness, kurtosis and, for incomplete data,
// the variable's own count. Row r takes the variable ORDER(r) (the order
// that sorts the measured-variable list ascending). With CONST the row of
// V999 (variable P + 1) holds mean 1, zeros, and CASES as its count.
void UNISAV(const int* ORDER, int NVT, int P, bool CONST, bool INCOMPLETE, int CASES,
            const UnivariateMoments& in, const double* SD, const std::int32_t* OWNCOUNT, double* TABLE) {
  for (int r = 1; r <= NVT; ++r) {
    const int v = ORDER[r - 1];
    double* row[5];
    for (int c = 0; c < 5; ++c) row[c] = TABLE + static_cast<long>(c) * NVT + r - 1;
    if (CONST && v == P + 1) {
      *row[0] = 1;
      *row[1] = *row[2] = *row[3] = 0;
      if (INCOMPLETE) *row[4] = CASES;
      continue;
    }
    *row[0] = in.MEANS[v - 1];
    *row[1] = SD[v - 1];
    *row[2] = in.SKEW[v - 1];
    *row[3] = in.KURT[v - 1];
    if (INCOMPLETE) *row[4] = OWNCOUNT[v - 1];
  }
}

// RAWMOD: rescales a generated case of n values about the means: value =
// mean + SCALE sqrt(q) (value - mean) when q >= 1.0E-6 (or not a number);
// else the case becomes the means.
void RAWMOD(int n, double SCALE, double q, double* CASE, const double* MEANS) {
  const bool keep = !(q < 1.0e-6);
  for (int i = 0; i < n; ++i)
    CASE[i] = keep ? MEANS[i] + SCALE * std::sqrt(q) * (CASE[i] - MEANS[i]) : MEANS[i];
}

}  // namespace zav
