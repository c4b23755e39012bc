// Inversion of packed symmetric matrices by pivoting sweeps (the sweep
// operator of Beaton, 1964, in the form of Goodnight, 1979, "A tutorial on
// the SWEEP operator", The American Statistician 33, 149-158).
//
// After the forward sweep of a set S of variables the matrix holds -A_SS^-1
// in the swept block, A_US A_SS^-1 in the rows of unswept and columns of
// swept variables, and A_UU - A_US A_SS^-1 A_SU in the unswept block; a
// reverse sweep of a swept variable takes it out again. One sweep of K with
// pivot p = A(K,K) is the rank-one update
//   A(i,j) := A(i,j) - W(i) W(j) / p    (W = column K before the sweep,
//                                        its K-th element replaced by -1
//                                        forward, +1 reverse, and column K
//                                        cleared first)
// which yields A(K,K) = -1/p, A(i,K) = A(i,K)/p forward (-A(i,K)/p
// reverse) and the Schur complement elsewhere.
#include <cmath>
#include <string>

#include "base/base.h"
#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {

inline double& el(double* A, int i, int j) { return A[IDSYMM(i, j) - 1]; }

// The engine's exponent limit, a single-precision constant.
constexpr float kExponentLimit = 174.65f;

// A tag printed in a field of 8 characters.
std::string tag8(std::string_view tag) {
  std::string t(tag.substr(0, 8));
  t.resize(8, ' ');
  return t;
}

}  // namespace

// PVTSYM: sweeps the variables that the pivot codes IPV select, in place on
// packed A of order n.
//   IPV (n, in/out): 0 not to be pivoted (and the mark of a variable swept
//     here); 1..9999 forward candidates, a lower code always before a higher
//     one; negative: reverse sweep, done as soon as the selection reaches
//     it; 10000 the designated variable (never pivoted; candidates are then
//     ranked by how much they reduce its diagonal). Rejected candidates
//     carry code + 10000 during the call and get their code back.
//   D (n, in/out): reference diagonals, set from A when tol >= 0, taken as
//     left by the caller when tol < 0; the designated entry is set to 0; a
//     variable with D = 0 is never pivoted.
//   W (n): work.
//   tol: t = max(|tol|, 1.0E-15) and r = 1/t in single precision. A
//     candidate needs |A(i,i)/D(i)| >= t, and is rejected when it would
//     give a swept variable i with negative diagonal a value
//     D(i)(A(i,K)^2/A(K,K) - A(i,i)) above r.
//   nleft: -1 when nothing was requested, else the number of requested
//     pivots not done. logdet: sum of ln|p| over forward pivots. neg: an odd
//     number of negative forward pivots. posdef: false when a forward pivot
//     was negative or a reverse pivot positive.
void PVTSYM(int n, double* A, int* IPV, double* W, double* D, float tol, int& nleft, double& logdet,
            bool& neg, bool& posdef) {
  const float tf = std::fmax(std::fabs(tol), 1.0E-15f);
  const float rf = 1.0f / tf;
  const double t = tf;
  const double r = rf;
  posdef = true;
  neg = false;
  logdet = 0.0;
  int count = 0;
  int designated = 0;
  for (int i = 1; i <= n; ++i) {
    if (IPV[i - 1] == 10000) {
      designated = i;
      D[i - 1] = 0.0;
    } else {
      if (tol >= 0.0f) D[i - 1] = el(A, i, i);
      if (IPV[i - 1] != 0) ++count;
    }
  }
  if (count <= 0) {
    nleft = -1;
    return;
  }

  while (count > 0) {
    // Selection.
    int K = 0;
    bool reverse = false;
    for (;;) {
      int best_code = 9999;
      double best_score = 0.0;
      K = 0;
      for (int i = 1; i <= n; ++i) {
        const int code = IPV[i - 1];
        if (code == 0 || code >= 10000 || D[i - 1] == 0.0) continue;
        if (code < 0) {
          K = i;
          reverse = true;
          break;
        }
        const double aii = el(A, i, i);
        double score = std::fabs(aii / D[i - 1]);
        if (!(score >= t)) continue;
        if (designated != 0) {
          const double agi = el(A, designated, i);
          score = agi * (agi / aii);
        }
        if (code < best_code || (code == best_code && score > best_score)) {
          K = i;
          best_code = code;
          best_score = score;
        }
      }
      if (K == 0 || reverse) break;
      // Test the choice against the variables already in.
      bool rejected = false;
      const double akk = el(A, K, K);
      for (int i = 1; i <= n; ++i) {
        if (IPV[i - 1] >= 10000 || D[i - 1] == 0.0) continue;
        const double aii = el(A, i, i);
        if (!(aii < 0.0)) continue;
        const double aik = el(A, i, K);
        const double v = D[i - 1] * (aik * aik / akk - aii);
        if (v > r) {
          rejected = true;
          break;
        }
      }
      if (!rejected) break;
      IPV[K - 1] += 10000;
    }
    if (K == 0) break;

    // Sweep K (a stop point: n sweeps of order n are O(n^3)).
    stop_point();
    for (int i = 1; i <= n; ++i) {
      double& a = el(A, i, K);
      W[i - 1] = a;
      a = 0.0;
    }
    const double p = W[K - 1];
    if (reverse) {
      if (p > 0.0) posdef = false;
      W[K - 1] = 1.0;
    } else {
      if (p < 0.0) {
        posdef = false;
        neg = !neg;
      }
      logdet += std::log(std::fabs(p));
      W[K - 1] = -1.0;
    }
    IPV[K - 1] = 0;
    for (int i = 1; i <= n; ++i) blas::daxpy(i, -W[i - 1] / p, W, 1, A + i * (i - 1) / 2, 1);
    --count;
  }
  nleft = count;
  for (int i = 1; i <= n; ++i)
    if (IPV[i - 1] > 10000) IPV[i - 1] %= 10000;
}

// INVSYM: inverts packed symmetric A (order n) in place by sweeping every
// variable (PVTSYM with all codes 1) and negating the result.
//   work: IPV, W, D, n words each; on return IPV(i) is 0 for the swept
//     variables and 1 for the others.
//   tol (4-byte real): the pivot tolerance of PVTSYM. iter: the iteration
//     number for the warnings (negative outside iterations). tag: the
//     matrix's name, printed in 8 characters.
//   logdet: sum of ln|pivot|. det: exp(logdet) signed by the number of
//     negative pivots, capped at exp(174.65) and 0 below exp(-174.65).
//   code: 0 success, 1 some pivots were not done (may be singular; A then
//     holds the inverse of the swept block, -A_US A_SS^-1 in the mixed rows
//     and the negated residual in the unswept block), 2 a negative pivot
//     (not positive definite; A holds the inverse of the indefinite matrix).
// Warnings 55 and 56 go through the message gate.
void INVSYM(Run& run, int n, double* A, InversionWork work, float tol, int iter, std::string_view tag,
            double& logdet, double& det, int& code) {
  int* IPV = work.IPV;
  double* W = work.W;
  double* D = work.D;
  code = 0;
  for (int i = 0; i < n; ++i) IPV[i] = 1;
  int nleft = 0;
  bool neg = false;
  bool posdef = true;
  PVTSYM(n, A, IPV, W, D, tol, nleft, logdet, neg, posdef);
  const int nn = n * (n + 1) / 2;
  for (int k = 0; k < nn; ++k) A[k] = -A[k];

  const double limit = kExponentLimit;
  if (logdet > limit)
    det = std::exp(limit);
  else if (logdet >= -limit)
    det = std::exp(logdet);
  else
    det = 0.0;
  if (neg) det = -det;

  const std::string where = iter < 0 ? std::string(" *** WARNING *** MATRIX ")
                                     : " *** WARNING *** IN ITERATION #" + edit_I(iter, 3) + ", MATRIX ";
  if (nleft > 0) {
    code = 1;
    if (SHOWMSG(run, 2, 55)) {
      report_blank(run);
      report(run, where + tag8(tag) + " MAY BE SINGULAR.");
      report(run, std::string(17, ' ') + "TOLERANCE =" + edit_D(tol, 15, 6));
    }
  } else if (!posdef) {
    code = 2;
    if (SHOWMSG(run, 2, 56)) {
      report_blank(run);
      report(run, where + tag8(tag) +
                      (iter < 0 ? " MAY NOT BE POSITIVE DEFINITE." : " MAY NOT BE POS. DEFINITE."));
    }
  }
}

}  // namespace zav
