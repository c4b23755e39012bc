// One-pass univariate moments (MOMNTS, MOMWTS) and the centring or
// standardising of a case matrix (ZTRAN).
//
// With n observations so far, mean m and the sums Mk = sum (x - m)^k, a new
// value x with delta = x - m moves the mean by delta/(n+1) and the sums by
//   M2 += delta^2 n/(n+1)
//   M3 += delta^3 n(n-1)/(n+1)^2 - 3 delta M2/(n+1)
//   M4 += delta^4 n(n^2-n+1)/(n+1)^3 + 6 delta^2 M2/(n+1)^2 - 4 delta M3/(n+1)
// (the old M2, M3 on the right). With c = -delta/(n+1) and e = x - new mean
// = delta n/(n+1) these are the updates coded below: M2 += delta e,
// M3 += 3c M2 + n c^3 + e^3, M4 += c(4 M3 + 6c M2 + n c^3) + e^4.
// The weighted form replaces n by the weight sum so far and delta by
// w delta (West 1979, Commun. ACM 22, 532, for the mean and M2).
#include <cmath>

#include "datain/numeric_field.h"
#include "datain/sample_moments.h"

namespace zav {

// MOMWTS: the same for X with case weight W, SW the weight sum so far (not
// counting W; the caller adds W after the call). The first observation only
// sets the mean; its weight enters the later updates through SW.
void MOMWTS(double X, double W, double SW, int ORDER, double& MEAN, double& M2, double& M3, double& M4) {
  if (SW <= 0) {
    MEAN = X;
    M2 = M3 = M4 = 0;
    return;
  }
  const double dw = (X - MEAN) * W;
  const double c = -dw / (SW + W);
  MEAN -= c;
  if (ORDER < 2) return;
  const double m2o = M2;
  const double e = X - MEAN;
  M2 += dw * e;
  if (ORDER < 3) return;
  const double A = SW * c * c * c;
  const double B = W * e * e * e;
  const double C = 3 * c * m2o;
  if (ORDER > 3) M4 += c * (4 * M3 + 6 * c * m2o + A) + B * e;
  M3 += C + A + B;
}

// ZTRAN: centres (CODE -2) or standardises (CODE -1) in place the columns of
// the case matrix DATA (leading dimension LD, run.BWVARS.NCASES rows, NCOL
// columns). With case weights (run.SPECIFICATIONS.CaseWeighting > 0) the last column holds
// the weights: it is left as it is, and only rows whose weight is positive
// (or not a number) and below MissingDataMark enter the means. The SD is
// sqrt(M2/(T-1)), T the count or weight sum, or 1 when M2 <= 0 or T <= 1.
// Missing values (at or above MissingDataMark) keep their marks.
void ZTRAN(Run& run, int LD, int NCOL, int CODE, double* DATA) {
  const int rows = run.BWVARS.NCASES;
  const bool weighted = run.SPECIFICATIONS.CaseWeighting > 0;
  const int order = CODE == -1 ? 2 : 1;
  const int ncols = weighted ? NCOL - 1 : NCOL;
  const double* wcol = DATA + static_cast<long>(NCOL - 1) * LD;
  for (int j = 1; j <= ncols; ++j) {
    double* col = DATA + static_cast<long>(j - 1) * LD;
    double mean = 0, m2 = 0, m3 = 0, m4 = 0, t = 0;
    for (int r = 0; r < rows; ++r) {
      const double x = col[r];
      if (!(x < MissingDataMark)) continue;
      if (weighted) {
        const double w = wcol[r];
        if (w <= 0 || w >= MissingDataMark) continue;
        MOMWTS(x, w, t, order, mean, m2, m3, m4);
        t += w;
      } else {
        MOMNTS(x, t, order, mean, m2, m3, m4);
        t += 1;
      }
    }
    double sd = 1;
    if (CODE == -1 && m2 > 0 && t > 1) sd = std::sqrt(m2 / (t - 1));
    for (int r = 0; r < rows; ++r) {
      if (!(col[r] < MissingDataMark)) continue;
      col[r] = CODE == -1 ? (col[r] - mean) / sd : col[r] - mean;
    }
  }
}

}  // namespace zav
