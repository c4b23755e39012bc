// Fourth-order moments of a group's data: FRTHFUL (from the complete case
// matrix), FRTHCLS (cluster-based), REDUND (completion of the canonical
// half), UMOMNT (the block of the unit constant V999), FLINT3 (third-order
// moments with the constant as fourth factor).
//
// F is packed symmetric of order NSTAR = Q(Q+1)/2 over the pairs k(a,b);
// F(k(a,b), k(c,d)) is the mean of the product of the four deviations. Every
// element equals its canonical element, whose row pair holds the two largest
// and whose column pair the two smallest of a, b, c, d: only those are
// accumulated, REDUND copies the rest. Less the products of the covariances,
// F is the asymptotic covariance matrix of the sample covariances (Browne
// 1984, Br. J. Math. Stat. Psychol. 37, 62).
#include <algorithm>
#include <cmath>
#include <vector>

#include "datain/sample_moments.h"
#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {
namespace {

long pair_index(long a, long b) {
  if (a < b) std::swap(a, b);
  return a * (a - 1) / 2 + b;
}

// Position of element (k,l) of a packed symmetric matrix, either order.
long packed(long k, long l) {
  if (k < l) std::swap(k, l);
  return k * (k - 1) / 2 + l;
}

// Position of the canonical element of the quadruple a, b, c, d.
long canonical(long a, long b, long c, long d) {
  long v[4] = {a, b, c, d};
  std::sort(v, v + 4, [](long x, long y) { return x > y; });
  return packed(pair_index(v[0], v[1]), pair_index(v[2], v[3]));
}

}  // namespace

// REDUND: sets every element F(k(a,b), k(c,d)), k(c,d) <= k(a,b), with
// c > b to its canonical element; with FLAG the same copies are made in
// COMPANION (a count array of the same layout). KDIAG and WORK are not
// needed by this traversal.
void REDUND(int Q, const int* /*KDIAG*/, double* /*WORK*/, double* F, double* COMPANION, bool FLAG) {
  for (long a = 1; a <= Q; ++a) {
    for (long b = 1; b <= a; ++b) {
      const long k = pair_index(a, b);
      for (long c = b + 1; c <= a; ++c) {
        for (long d = 1; d <= c; ++d) {
          const long l = pair_index(c, d);
          if (l > k) break;
          const long to = packed(k, l) - 1;
          const long from = canonical(a, b, c, d) - 1;
          F[to] = F[from];
          if (FLAG && COMPANION != nullptr) COMPANION[to] = COMPANION[from];
        }
      }
    }
  }
}

// FRTHFUL: fourth-order moment matrix F (NFOURTH 8-byte reals) of the Q
// variables from the run.BWVARS.NCASES rows of DATA (leading dimension LD),
// deviations from MEANS; with CONST the last variable is V999 (deviation 1);
// all of these in the record `c`, R1 and R2 in `ratios`.
// WEIGHTED: each pair product carries the row's weight (last column of the
// case row) times c.WeightScale, so F carries its square. F is divided by N, or N - 1 when
// CORRLIKE. Under MISSING=COMPLETE (run.SPECIFICATIONS.MissingMode 1) R1 and R2 compare the
// canonical elements f with the normal-theory values B = s_ab s_cd +
// s_ac s_bd + s_ad s_bc from COV (packed, divisor N):
//   R1 = sum(B f)/sum(B^2) - 1,  R2 = mean over all canonical quadruples of
// f/B - 1 (a quadruple with B = 0 adds nothing but counts); else 0. Unless
// CORRLIKE, the block of the pairs without V999 then becomes
// F(k,l) - COV(k) COV(l). ROW, DEV (Q) and Z (NSTAR) are work vectors.
void FRTHFUL(Run& run, const FourthMomentCases& c, double* ROW, double* Z, const int* KDIAG, double* WORK,
             bool WEIGHTED, const double* COV, bool CORRLIKE, KurtosisRatios& ratios) {
  const int NFOURTH = c.NFOURTH, Q = c.Q, LD = c.LD;
  const double *DATA = c.DATA, *MEANS = c.MEANS;
  const bool CONST = c.CONST;
  double *F = c.F, *DEV = c.DEV;
  double &R1 = ratios.R1, &R2 = ratios.R2;
  const int rows = run.BWVARS.NCASES;
  const int width = run.BWVARS.NCASEV;
  const int nvar = CONST ? Q - 1 : Q;  // variables with a deviation
  const long nstar = static_cast<long>(Q) * (Q + 1) / 2;
  std::fill(F, F + NFOURTH, 0.0);
  if (CONST) DEV[Q - 1] = 1;
  for (int r = 0; r < rows; ++r) {
    // A case of p variables adds p*(p*+1)/2 products: a stop point.
    stop_point();
    for (int j = 0; j < width; ++j) ROW[j] = DATA[static_cast<long>(j) * LD + r];
    for (int i = 0; i < nvar; ++i) DEV[i] = ROW[i] - MEANS[i];
    const double w = WEIGHTED ? ROW[width - 1] * c.WeightScale : 1.0;
    for (long a = 1; a <= Q; ++a)
      for (long b = 1; b <= a; ++b) Z[pair_index(a, b) - 1] = DEV[a - 1] * DEV[b - 1] * w;
    for (long a = 1; a <= Q; ++a) {
      for (long b = 1; b <= a; ++b) {
        const long k = pair_index(a, b);
        const double zk = Z[k - 1];
        double* row = F + k * (k - 1) / 2;
        const long last = b * (b + 1) / 2;
        for (long l = 1; l <= last; ++l) row[l - 1] += zk * Z[l - 1];
      }
    }
  }
  REDUND(Q, KDIAG, WORK, F, nullptr, false);
  const double divisor = CORRLIKE ? rows - 1.0 : static_cast<double>(rows);
  for (int k = 0; k < NFOURTH; ++k) F[k] /= divisor;

  R1 = R2 = 0;
  if (run.SPECIFICATIONS.MissingMode == 1) {
    auto s = [&](long i, long j) { return COV[pair_index(i, j) - 1]; };
    double s1 = 0, s2 = 0, s3 = 0, count = 0;
    for (long a = 1; a <= Q; ++a)
      for (long b = 1; b <= a; ++b)
        for (long c = 1; c <= b; ++c)
          for (long d = 1; d <= c; ++d) {
            count += 1;
            const double B = s(a, b) * s(c, d) + s(a, c) * s(b, d) + s(a, d) * s(b, c);
            if (B == 0) continue;
            const double f = F[packed(pair_index(a, b), pair_index(c, d)) - 1];
            s1 += B * f;
            s2 += B * B;
            s3 += f / B;
          }
    if (s2 != 0) R1 = s1 / s2 - 1;
    if (count > 0) R2 = s3 / count - 1;
  }

  if (!CORRLIKE) {
    const long lead = static_cast<long>(nvar) * (nvar + 1) / 2;
    for (long k = 1; k <= std::min(lead, nstar); ++k)
      for (long l = 1; l <= k; ++l) F[packed(k, l) - 1] -= COV[k - 1] * COV[l - 1];
  }
}

// FRTHCLS: cluster-based fourth-order matrix. Cases (run.BWVARS.NCASES rows
// of DATA) are ordered by CLUSVAL (SORTDV) and cut where the value changes:
// C clusters. Per cluster the sums CLUSUM(k(a,b)) = sum of dev_a dev_b
// (deviations from MEANS, or about zero with CONST, whose V999 deviation is
// 1) go as one unformatted record of NSTAR reals to the cluster scratch unit
// (run.IOUNIT.scratch28, open); TOTAL is their mean. F = sum over clusters of
// (CLUSUM - TOTAL)(CLUSUM - TOTAL)' / N. With CONST the caller sets the last
// diagonal element to 1. ORDER and BOUNDS: integer work of the case count.
void FRTHCLS(Run& run, const FourthMomentCases& c, double* CLUSUM, double* TOTAL, const double* CLUSVAL,
             int* ORDER, int* BOUNDS) {
  const int NFOURTH = c.NFOURTH, Q = c.Q, LD = c.LD;
  const double *DATA = c.DATA, *MEANS = c.MEANS;
  const bool CONST = c.CONST;
  double *F = c.F, *DEV = c.DEV;
  const int rows = run.BWVARS.NCASES;
  const int unit = run.IOUNIT.scratch28;
  const int nvar = CONST ? Q - 1 : Q;
  const long nstar = static_cast<long>(Q) * (Q + 1) / 2;
  SORTDV(CLUSVAL, rows, ORDER);
  int nclus = 0;
  for (int i = 1; i <= rows; ++i) {
    const bool cut = i == rows || !(CLUSVAL[ORDER[i] - 1] == CLUSVAL[ORDER[i - 1] - 1]);
    if (cut) BOUNDS[nclus++] = i;  // last ordered position of the cluster
  }
  run.units.rewind(unit);
  std::fill(TOTAL, TOTAL + nstar, 0.0);
  std::fill(F, F + NFOURTH, 0.0);
  if (CONST) DEV[Q - 1] = 1;
  int first = 1;
  for (int c = 0; c < nclus; ++c) {
    std::fill(CLUSUM, CLUSUM + nstar, 0.0);
    for (int i = first; i <= BOUNDS[c]; ++i) {
      const long r = ORDER[i - 1] - 1;
      for (int v = 0; v < nvar; ++v) {
        const double x = DATA[static_cast<long>(v) * LD + r];
        DEV[v] = CONST ? x : x - MEANS[v];
      }
      for (long a = 1; a <= Q; ++a)
        for (long b = 1; b <= a; ++b) CLUSUM[pair_index(a, b) - 1] += DEV[a - 1] * DEV[b - 1];
    }
    first = BOUNDS[c] + 1;
    run.units.write_unformatted(unit, CLUSUM, sizeof(double) * nstar);
    for (long k = 0; k < nstar; ++k) TOTAL[k] += CLUSUM[k];
  }
  if (nclus > 0)
    for (long k = 0; k < nstar; ++k) TOTAL[k] /= nclus;
  run.units.rewind(unit);
  for (int c = 0; c < nclus; ++c) {
    stop_point();
    if (run.units.read_unformatted(unit, CLUSUM, sizeof(double) * nstar) < 0) break;
    for (long k = 0; k < nstar; ++k) CLUSUM[k] -= TOTAL[k];
    for (long k = 1; k <= nstar; ++k) {
      double* row = F + k * (k - 1) / 2;
      for (long l = 1; l <= k; ++l) row[l - 1] += CLUSUM[k - 1] * CLUSUM[l - 1];
    }
  }
  if (rows > 0)
    for (int k = 0; k < NFOURTH; ++k) F[k] /= rows;
}

// UMOMNT: the block of the pairs with V999 (variable Q = P + 1): for
// i = 1..P, j = 1..i, F(k(Q,i), k(Q,j)) = COV(k(i,j)); the row of the pair
// (Q,Q) is 0 before its diagonal and 1 on it.
void UMOMNT(const double* COV, double* F, int P, int NSTAR) {
  const long q = P + 1;
  for (long i = 1; i <= P; ++i)
    for (long j = 1; j <= i; ++j)
      F[packed(pair_index(q, i), pair_index(q, j)) - 1] = COV[pair_index(i, j) - 1];
  const long kq = NSTAR;
  for (long l = 1; l < kq; ++l) F[packed(kq, l) - 1] = 0;
  F[packed(kq, kq) - 1] = 1;
}

// FLINT3: OUT(t) = F(k(Q,l), k(j,i)) for the NT triples (i, j, l) held as
// four integers each in TRIPLES: the moment of x_i x_j x_l with the
// constant V999 (variable Q) as fourth factor.
void FLINT3(int NT, int Q, const double* F, const std::int32_t* TRIPLES, double* OUT) {
  for (int t = 0; t < NT; ++t) {
    const std::int32_t* tr = TRIPLES + 4L * t;
    OUT[t] = F[packed(pair_index(Q, tr[2]), pair_index(tr[1], tr[0])) - 1];
  }
}

}  // namespace zav
