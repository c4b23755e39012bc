// Extraction of the unrotated factors: the method choice, the correlation
// matrix with its squared multiple correlations (from a generalized inverse
// when it is singular), the eigenvalue histogram, the number of factors, and
// principal components, least squares (iterated principal axes; Harman
// 1976, ch. 8), Kaiser's Little Jiffy (Harris 1962 image analysis; Kaiser
// 1970) and maximum likelihood (factor_ml.cpp). EFAC is not built yet.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// A blank line and the error's lines when the gate lets them through.
void gated(Run& run, int kind, int number, std::initializer_list<std::string> lines) {
  if (!SHOWMSG(run, kind, number)) return;
  report_blank(run);
  for (const auto& l : lines) report(run, l);
}

// COVCOR leaves S untouched, so FACALC can call this again to get back a matrix whose diagonal it
// has overwritten with communalities.
std::vector<double> correlations(const double* S, int n) {
  std::vector<double> R(static_cast<std::size_t>(n) * (n + 1) / 2);
  std::vector<int> kd(static_cast<std::size_t>(n));
  COVCOR(R.data(), n, kd.data(), S);
  return R;
}

// Only the lower triangle is stored, row by row: (1,3) is swapped to (3,1) and lands at 6 + 1 = 7.
double& packed(std::vector<double>& P, int i, int j) {  // 0-based, any order
  if (j > i) std::swap(i, j);
  return P[static_cast<std::size_t>(i) * (i + 1) / 2 + j];
}

// EIGSYM on a copy of packed R: the eigenvalues (descending) and, when
// asked for, the vectors; the failure code, 0 on success.
int eigen(const std::vector<double>& R, int n, std::vector<double>& w, std::vector<double>* z) {
  std::vector<double> a(R), fv1(static_cast<std::size_t>(n)), fv2(static_cast<std::size_t>(n));
  w.assign(static_cast<std::size_t>(n), 0.0);
  std::vector<double> dummy(1);
  if (z != nullptr) z->assign(static_cast<std::size_t>(n) * n, 0.0);
  int ierr = 0;
  EIGSYM(n, n, static_cast<int>(a.size()), a.data(), w.data(), z != nullptr ? 1 : 0,
         z != nullptr ? z->data() : dummy.data(), fv1.data(), fv2.data(), ierr);
  return ierr;
}

void eigen_error(Run& run, int code) {
  gated(run, 1, 32,
        {" *** ERROR   *** UNABLE TO DETERMINE" + edit_I(code, 5) + "-TH EIGENVALUE",
         std::string(16, ' ') + " AFTER 30 ITERATIONS."});
  // Counted outside the gate, so a suppressed message still registers as an error.
  run.NERR += 1;
}

}  // namespace

// (n - k)^2 and n + k are both even or both odd, so the halving is exact. n = 6, k = 2 gives (16 -
// 8) / 2 = 4; n = 4, k = 2 gives -1, returned as 0.
int factor_degrees_of_freedom(int n, int k) {
  const int d = ((n - k) * (n - k) - n - k) / 2;
  return d > 0 ? d : 0;
}

void HISTEIG(Run& run, const double* lambda, int n) {
  report_blank(run);
  report(run, "   EIGENVALUE     HISTOGRAM");
  report_blank(run);
  const double scale = lambda[0] > 0.0 ? lambda[0] : 1.0;
  for (int i = 0; i < n; ++i) {
    // The largest eigenvalue gets 60 stars. If it is 3.0, then 1.5 gives 30 and 0.02 gives 0.9,
    // cut to none. Since the values descend, the first one without a star ends the histogram.
    const int b = static_cast<int>(std::min(60.0 * lambda[i] / scale + 0.5, 60.0));
    if (b >= 1) {
      report(run, " " + edit_I(i + 1, 3) + edit_G(lambda[i], 13, 6) + " " + std::string(b, '*'));
      continue;
    }
    report_blank(run);
    report(run, " REMAINING EIGENVALUES ARE TOO SMALL TO APPEAR.  THEY ARE--");
    for (int k = i; k < n; k += 6) {
      std::string line = " ";
      for (int m = k; m < n && m < k + 6; ++m) line += edit_G(lambda[m], 13, 6);
      report(run, line);
    }
    break;
  }
  if (lambda[n - 1] > 0.0) {
    report_blank(run);
    report(run, " CONDITION NUMBER =" + edit_G(lambda[0] / lambda[n - 1], 13, 4));
  }
}

void FACPRP(Run& run, const double* R, int n, const char* labels, int ncases, std::vector<double>& smc,
            std::vector<double>& G, int& t) {
  const int nn = n * (n + 1) / 2;
  t = 0;
  for (int i = 0; i < n; ++i)
    if (R[static_cast<long>(i) * (i + 1) / 2 + i] != 0.0) ++t;
  G.assign(R, R + nn);
  std::vector<int> ipv(static_cast<std::size_t>(n));
  std::vector<double> w(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n));
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, n, G.data(), {ipv.data(), w.data(), d.data()}, run.TECH.TOL, -1, "CORRMAT_", logdet, det, code);
  int rank = n;
  // Each nonzero ipv entry lowers the rank by one and has its row and column cleared, which leaves
  // in G the inverse for the other variables, bordered by zeros.
  for (int i = 0; i < n; ++i) {
    if (ipv[i] == 0) continue;
    --rank;
    for (int j = 0; j < n; ++j) packed(G, i, j) = 0.0;
  }
  if (rank < n) {
    report_blank(run);
    report(run, " CORRELATION MATRIX IS SINGULAR.  RANK =" + edit_I(rank, 5) +
                    ".  A GENERALIZED INVERSE IS COMPUTED.");
  }
  smc.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    // g is a diagonal element of the inverse: g = 2.5 gives 1 - 1/2.5 = 0.6. A g between 0 and 1
    // would give a negative value and is cut to 0; a cleared variable (g = 0) gets 1.0, as fully
    // predictable from the others.
    const double g = packed(G, i, i);
    smc[i] = g > 0.0 ? std::max(0.0, 1.0 - 1.0 / g) : 1.0;
  }
  report_blank(run);
  report(run, " SQUARED MULTIPLE CORRELATIONS (SMC) OF");
  report(run, " EACH VARIABLE WITH ALL OTHER VARIABLES");
  report(run, " " + std::string(38, '-'));
  report_blank(run);
  for (int i = 0; i < n; ++i)
    report(run, " " + edit_I(i + 1, 4) + " " + std::string(labels + 8 * i, 8) + edit_F(smc[i], 10, 5));
  if (code == 2) {
    report_blank(run);
    report(run, " MATRIX TO BE FACTORED IS NOT POSITIVE SEMI-DEFINITE.");
  }
  if (rank < n) {
    if (n < ncases) {
      report_blank(run);
      report(run, " SINCE THE CORRELATION MATRIX IS SINGULAR, YOU MAY WANT TO");
      report(run, " REPEAT THE ANALYSIS ELIMINATING THE FOLLOWING VARIABLES.");
      report_blank(run);
      for (int i = 0; i < n; ++i)
        if (ipv[i] != 0)
          report(run, " " + edit_I(i + 1, 5) + std::string(5, ' ') + std::string(labels + 8 * i, 8));
    }
    // The message's closing "/" is a record break: an empty line ends it.
    const int method = run.FACINF.FAMETH;
    // Maximum likelihood works on the true inverse and Little Jiffy divides by sqrt(1 - SMC), so
    // neither can go on here. The other methods continue with the SMCs of the generalized inverse.
    if (method == 3 || method == 1) {
      const bool ml = method == 3;
      if (SHOWMSG(run, 1, ml ? 35 : 36)) {
        report_blank(run);
        report(run, ml ? "  *** ERROR ***  MAXIMUM LIKELIHOOD FACTOR ANALYSIS MAY"
                       : "  *** ERROR ***  KAISERS LITTLE JIFFY MAY");
        report(run, std::string(17, ' ') + "NOT BE USED WHEN CORRELATION MATRIX IS SINGULAR.");
        report_blank(run);
      }
      run.NERR += 1;
    }
  }
}

// Method codes: 1 Little Jiffy, 2 principal components, 3 maximum likelihood, 4 least squares, 5
// EFAC. The settled method, rotation and number of factors are written back to run.FACINF. x.ok is
// set only after FACOUT, so the caller must test it before using the loadings.
Extraction FACALC(Run& run, const double* S, int n, const char* labels, int ncases) {
  FactorSettings& f = run.FACINF;
  Extraction x;
  x.n = n;
  // The method and the rotation force each other for Little Jiffy.
  if (f.FAMETH == 0) {
    if (f.FAROTA == 4)
      f.FAMETH = 1;
    else if (f.FACFA == 0)
      f.FAMETH = 2;
    else
      f.FAMETH = run.SPECIFICATIONS.ITF > 1 ? 3 : 4;
  } else if (f.FAMETH == 1 && f.FAROTA != 0 && f.FAROTA != 4) {
    f.FAROTA = 4;
    gated(run, 3, 17, {" *** NOTE *** LITTLE JIFFY FACTOR METHOD FORCES ORTHOBLIQUE ROTATION."});
  } else if (f.FAMETH >= 2 && f.FAMETH <= 5 && f.FAROTA == 4) {
    f.FAMETH = 1;
    gated(run, 3, 18, {" *** NOTE *** ORTHOBLIQUE ROTATION FORCES LITTLE JIFFY FACTOR METHOD."});
  }
  const int method = f.FAMETH;

  std::vector<double> R = correlations(S, n);
  std::vector<double> smc, G;
  int t = 0;
  const int before = run.NERR;
  // FACPRP reads FAMETH from run.FACINF, so the method must be settled before this call. It
  // returns no status; a rise in NERR is the sign of failure.
  FACPRP(run, R.data(), n, labels, ncases, smc, G, t);
  if (run.NERR > before) {
    run.NERR += 1;
    return x;
  }
  if (f.FANFAC > n) {
    report_blank(run);
    report(run, " *** ERROR   *** NUMBER OF FACTORS EXCEEDS THE NUMBER OF VARIABLES.");
    run.NERR += 1;
    return x;
  }
  const int K = f.FANFAC > 0 ? std::min(n, f.FANFAC) : n;
  const bool vectors = method != 1 && method != 3;

  x.L.assign(static_cast<std::size_t>(n) * n, 0.0);
  x.h.assign(static_cast<std::size_t>(n), 0.0);
  x.s.assign(static_cast<std::size_t>(n), 0.0);
  x.e.assign(static_cast<std::size_t>(n), 0.0);
  std::vector<double> estimates = smc, z;
  int iterations = 1;
  bool converged = true;
  // Only least squares goes round again; the other methods leave during the first pass. x.lambda
  // is overwritten on each pass, but the number of factors is fixed on the first.
  for (int it = 1;; ++it) {
    if (method == 4)
      for (int i = 0; i < n; ++i) packed(R, i, i) = estimates[i];
    const int code = eigen(R, n, x.lambda, vectors ? &z : nullptr);
    if (code != 0) {
      eigen_error(run, code);
      return x;
    }
    if (it == 1) {
      report_blank(run);
      report_blank(run);
      if (method == 4) {
        report(run, " HISTOGRAM OF INITIAL EIGENVALUES, AFTER REPLACING");
        report(run, " DIAGONAL OF CORRELATION MATRIX BY SQUARED MULTIPLE CORRELATIONS");
      } else {
        report(run, " HISTOGRAM OF EIGENVALUES OF UNALTERED CORRELATION MATRIX");
      }
      HISTEIG(run, x.lambda.data(), n);
      if (method == 4) {
        report_blank(run);
        report_blank(run);
        report(run, " ITERATION FOR INITIAL FACTORS");
        report(run, " " + std::string(29, '-'));
        report_blank(run);
        report(run, " ITERATION    MAXIMUM CHANGE IN COMMUNALITY");
      }
      int k = 0;
      while (k<K&& static_cast<float>(x.lambda[k])> f.FAEIGV) ++k;
      // k counts the leading eigenvalues above FAEIGV, at most K of them: 2.1, 1.2, 0.4 with a
      // limit of 1 give 2. A request for two or more factors stands whatever k is; a request for
      // one becomes 0, and so an error, when even the first eigenvalue is too small. The
      // comparison is in single precision, so 1 + 1e-10 does not exceed 1.
      if (f.FANFAC <= 1) f.FANFAC = k;
      if (f.FANFAC == 0) {
        gated(run, 1, 33, {" *** ERROR   *** EIGENVALUES ARE ALL TOO SMALL."});
        run.NERR += 1;
        return x;
      }
    }
    const int nf = f.FANFAC;
    x.nf = nf;
    if (method == 3) {
      std::vector<double> u(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) u[i] = std::sqrt(1.0 - smc[i]);
      int steps = 0;
      // FACML starts from u and overwrites both u and G, so G is no longer the inverse afterwards.
      // A result of 0 means converged and 1 means the 25 iterations ran out, which still yields a
      // usable solution reported as not converged; higher codes are failures.
      const int ml =
          FACML(run, G.data(), n, nf, FactorMlSolution{u.data(), x.L.data(), x.h.data()},
                FactorMlControl{25, 0.0001f, true}, static_cast<double>(static_cast<float>(ncases)), steps);
      if (ml > 1) {
        gated(run, 1, 34, {" *** ERROR   *** MAXIMUM LIKELIHOOD SOLUTION FAILED."});
        run.NERR += 1;
        return x;
      }
      iterations = steps;
      converged = ml == 0;
      break;
    }
    if (method == 1) {
      R = correlations(S, n);
      // Scales R on both sides by 1 / sqrt(1 - SMC): an SMC of 0.75 gives a factor of 2 and a
      // diagonal of 4. An SMC of 1 would divide by zero, which is why FACPRP stops this method on
      // a singular matrix.
      for (int i = 0; i < n; ++i) x.s[i] = 1.0 / std::sqrt(packed(R, i, i) - smc[i]);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) packed(R, i, j) *= x.s[i] * x.s[j];
      std::vector<double> eta;
      const int code2 = eigen(R, n, eta, &z);
      if (code2 != 0) {
        eigen_error(run, code2);
        return x;
      }
      report_blank(run);
      report_blank(run);
      report(run, " HARRIS EIGENVALUES   IMAGE EIGENVALUES");
      report(run, " " + std::string(38, '-'));
      for (int i = 0; i < n; ++i) {
        // Harris eigenvalue 4 becomes 9 / 4 = 2.25, and 1 becomes 0. These replace the eigenvalues
        // of R in x.lambda, although nf was already chosen from the latter.
        x.lambda[i] = (eta[i] - 1.0) * (eta[i] - 1.0) / eta[i];
        report(run, edit_F(eta[i], 18, 3) + edit_F(x.lambda[i], 20, 3));
      }
      for (int j = 0; j < n; ++j) x.e[j] = std::sqrt(x.lambda[j]);
      // Dividing by s undoes the scaling, so the loadings refer to the variables of R again. The
      // communalities x.h are not filled on this path.
      for (int j = 0; j < nf; ++j)
        for (int i = 0; i < n; ++i)
          x.L[static_cast<std::size_t>(j) * n + i] = x.e[j] * z[static_cast<std::size_t>(j) * n + i] / x.s[i];
      iterations = 1;
      break;
    }
    for (int j = 0; j < nf; ++j) {
      // Replacing the diagonal by communalities can make eigenvalues negative; the absolute value
      // keeps the root real when such a factor is retained.
      const double r = std::sqrt(std::fabs(x.lambda[j]));
      for (int i = 0; i < n; ++i)
        x.L[static_cast<std::size_t>(j) * n + i] = z[static_cast<std::size_t>(j) * n + i] * r;
    }
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int j = 0; j < nf; ++j)
        s += x.L[static_cast<std::size_t>(j) * n + i] * x.L[static_cast<std::size_t>(j) * n + i];
      x.h[i] = s;
    }
    if (method == 2) {
      iterations = 1;
      break;
    }
    if (method == 5) {
      R = correlations(S, n);
      const int code = EFAC(run, R.data(), n, nf, x.L.data(), iterations);
      if (run.NERR > before) return x;
      converged = code == 0;
      break;
    }
    // Least squares: the communalities replace the diagonal until they settle.
    R = correlations(S, n);
    double change = 0.0;
    // Compares the new communalities with the ones that stood on the diagonal in this pass.
    for (int i = 0; i < n; ++i) change = std::max(change, std::fabs(x.h[i] - estimates[i]));
    report(run, " " + edit_I(it, 9) + edit_F(change, 20, 5));
    converged = static_cast<float>(change) < 0.001f;
    iterations = it;
    // Running out of passes is no error: the loadings of the 25th pass go to FACOUT with converged
    // false.
    if (converged || it == 25) break;
    estimates = x.h;
  }
  FACOUT(run, x, labels, t, iterations, converged);
  x.ok = true;
  return x;
}

}  // namespace zav
