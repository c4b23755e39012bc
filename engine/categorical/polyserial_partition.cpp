// The polyserial partition: for each categorical variable y, its
// thresholds and the covariances of its latent variable y* (variance 1)
// with the continuous variables x, by the conditional maximum likelihood
// of y given x (Olsson, Drasgow and Dorans, Psychometrika 47 (1982)
// 337-347): with y* | x normal, P(y = k | x) = Phi(A_(k+1) + b'x) -
// Phi(A_k + b'x), maximised by Newton-Raphson with step halving in the
// parameters b (slopes) and A (threshold parameters). With S the
// covariance of x and w = S b, the latent covariances are -w/sqrt(1 + b'w)
// and the thresholds A_k s - c'S^-1 mu, s = sqrt(1 - c'S^-1 c); their
// covariance follows by the delta method from the inverse Hessian.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "categorical/polychoric.h"
#include "categorical/two_step.h"
#include "datain/numeric_field.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// Fits an ordered probit regression of a categorical variable on the standardised continuous
// variables and turns slopes and thresholds into latent covariances, correlations and standard
// errors. POLYS standardises the data in place, hands the variables to POLYSE one by one and
// copies the results into arrays they share. POLYSE groups the cases in a Likelihood, minimises
// its value with the help of its derivatives, and uses the last inverted Hessian again for the
// delta method. Failures travel in two ways: a raised run.NERR makes POLYS drop the variable,
// while status -1 marks missing convergence and keeps the results.
int invert(Run& run, std::vector<double>& a, int n, const char* tag, int iter) {
  std::vector<int> ipv(static_cast<std::size_t>(std::max(n, 1)));
  std::vector<double> w1(ipv.size()), w2(ipv.size());
  double logdet = 0, det = 0;
  int code = 0;
  INVSYM(run, n, a.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, iter, tag, logdet, det, code);
  return code;
}

// Reads a symmetric matrix stored as its lower triangle row by row. Swapping the indices first
// makes their order irrelevant: (1, 2) and (2, 1) both give r = 2, c = 1 and entry 3 + 1 = 4.
double packed_at(const std::vector<double>& a, int i, int j) {  // 0-based
  const int r = std::max(i, j), c = std::min(i, j);
  return a[static_cast<std::size_t>(r * (r + 1) / 2 + c)];
}

// With GroupedContinuous set it returns without a message and without raising NERR. Otherwise NERR
// goes up even when SHOWMSG holds the text back, so callers can rely on the count and not on the
// printout.
void singular_stop(Run& run) {
  if (run.SPECIFICATIONS.GroupedContinuous) return;
  if (SHOWMSG(run, 1, 39)) report(run, " *** ANALYSIS STOPS BECAUSE OF A SINGULAR MATRIX.");
  run.NERR += 1;
}

// The function, gradient and Hessian of one variable at (A, B).
struct Likelihood {
  // The parameter vector has the NC slopes first and the K - 1 inner thresholds after them. The
  // outer bounds A[0] and A[K] are held fixed and have no place in it.
  int NC, K;
  // Cases grouped by category: for category k (1-based) its rows of NC values.
  std::vector<std::vector<double>> cases;
  // Sums -log P over the cases, so smaller is better. A must have K + 1 entries, bounds included,
  // because category k lies between A[k - 1] and A[k].
  double value(const std::vector<double>& A, const std::vector<double>& B) const {
    double f = 0.0;
    for (int k = 1; k <= K; ++k) {
      const std::vector<double>& g = cases[static_cast<std::size_t>(k - 1)];
      for (std::size_t r = 0; r < g.size(); r += static_cast<std::size_t>(NC)) {
        double bx = 0.0;
        for (int j = 0; j < NC; ++j)
          bx += B[static_cast<std::size_t>(j)] * g[r + static_cast<std::size_t>(j)];
        const double P = ALNORM(A[static_cast<std::size_t>(k)] + bx, false) -
                         ALNORM(A[static_cast<std::size_t>(k - 1)] + bx, false);
        // One case without positive probability makes the whole function infinite, and the negated
        // test catches NaN as well. The step halving in POLYSE depends on this to reject a trial
        // point whose thresholds have crossed.
        if (!(P > 0.0)) return std::numeric_limits<double>::infinity();
        f -= std::log(P);
      }
    }
    return f;
  }
  // G (NPAR) and the packed Hessian H (NPAR).
  void derivatives(const std::vector<double>& A, const std::vector<double>& B, std::vector<double>& G,
                   std::vector<double>& H) const {
    const int NPAR = NC + K - 1;
    G.assign(static_cast<std::size_t>(NPAR), 0.0);
    H.assign(static_cast<std::size_t>(NPAR * (NPAR + 1) / 2), 0.0);
    auto h = [&](int i, int j) -> double& {  // 0-based, i >= j
      return H[static_cast<std::size_t>(i * (i + 1) / 2 + j)];
    };
    for (int k = 1; k <= K; ++k) {
      const std::vector<double>& g = cases[static_cast<std::size_t>(k - 1)];
      for (std::size_t r = 0; r < g.size(); r += static_cast<std::size_t>(NC)) {
        const double* x = g.data() + r;
        double bx = 0.0;
        for (int j = 0; j < NC; ++j) bx += B[static_cast<std::size_t>(j)] * x[j];
        const double z0 = A[static_cast<std::size_t>(k - 1)] + bx, z1 = A[static_cast<std::size_t>(k)] + bx;
        const double P = ALNORM(z1, false) - ALNORM(z0, false);
        // At a point accepted by the loop in POLYSE the function is finite, so no case is skipped.
        // The skip matters after a start with an infinite function, where the derivatives are
        // still taken once behind the loop.
        if (!(P > 0.0)) continue;
        const double f0 = SDNOR(z0), f1 = SDNOR(z1), D = f1 - f0;
        // These are derivatives of -log P. P changes with slope p by x[p] * D, and a normal
        // density f at z changes by -z * f, which gives the (z1 * f1 - z0 * f0) / P part of the
        // Hessian.
        for (int p = 0; p < NC; ++p) {
          G[static_cast<std::size_t>(p)] -= x[p] * D / P;
          for (int q = 0; q <= p; ++q) h(p, q) += x[p] * x[q] * (D * D / (P * P) + (z1 * f1 - z0 * f0) / P);
        }
        // Threshold k + 1 (parameter NC + k - 1) is this category's upper
        // bound, threshold k (parameter NC + k - 2) its lower one.
        if (k + 1 <= K) {
          // The last category has no upper term, since A[K] is fixed. With NC = 2 and K = 3,
          // category 2 has its upper threshold at parameter 3 and its lower one at parameter 2.
          const int m = NC + k - 1;
          G[static_cast<std::size_t>(m)] -= f1 / P;
          for (int p = 0; p < NC; ++p) h(m, p) += x[p] * f1 * (D / (P * P) + z1 / P);
          h(m, m) += f1 * (z1 * P + f1) / (P * P);
        }
        if (k >= 2) {
          const int m = NC + k - 2;
          // Raising the lower threshold takes probability away from the category, hence the signs
          // opposite to those of the upper one.
          G[static_cast<std::size_t>(m)] += f0 / P;
          for (int p = 0; p < NC; ++p) h(m, p) -= x[p] * f0 * (D / (P * P) + z0 / P);
          h(m, m) -= f0 * (z0 * P - f0) / (P * P);
          // Two thresholds share a Hessian entry only through a category that lies between them,
          // so just neighbours are coupled and only a middle category adds here.
          if (k + 1 <= K) h(m + 1, m) -= f1 * f0 / (P * P);
        }
      }
    }
  }
};

}  // namespace

void POLYSE(Run& run, PolyserialVariable& v) {
  const int NC = v.NC, K = v.K, NPAR = NC + K - 1;
  const std::size_t npack = static_cast<std::size_t>(NPAR * (NPAR + 1) / 2);
  v.status = 0;
  // 2. The cases by category.
  Likelihood L{NC, K, std::vector<std::vector<double>>(static_cast<std::size_t>(K))};
  std::vector<double> count(static_cast<std::size_t>(K), 0.0);
  for (int r = 0; r < v.NCASE; ++r) {
    const double c = v.y[r];
    // Written as a negated range test so that NaN is dropped along with codes outside 1..K. A
    // dropped case enters neither the counts nor the likelihood.
    if (!(c >= 1 && c <= K)) continue;
    const int k = static_cast<int>(c);
    count[static_cast<std::size_t>(k - 1)] += 1;
    for (int j = 0; j < NC; ++j) {
      const double z = v.Z[static_cast<std::size_t>(r) + static_cast<std::size_t>(j) * v.LDX];
      // A missing x becomes 0, the centre of a column standardised by POLYS, so it adds nothing to
      // b'x and the case still counts for its category.
      L.cases[static_cast<std::size_t>(k - 1)].push_back(z < MissingDataMark ? z : 0.0);
    }
  }
  // 3. Start thresholds from the cumulative proportions.
  // Under the two-step method the thresholds stay as the margins gave them.
  if (!run.SPECIFICATIONS.TwoStep) {
    v.T.assign(static_cast<std::size_t>(K + 1), 0.0);
    double cum = 0.0;
    // Counts of 20, 50 and 30 in 100 cases give cumulative shares 0.2 and 0.7, and so start
    // thresholds of about -0.84 and 0.52.
    for (int k = 1; k <= K - 1; ++k) {
      cum += count[static_cast<std::size_t>(k - 1)];
      v.T[static_cast<std::size_t>(k)] = GAUINV(cum / v.NCASE);
    }
    // The outer bounds are normally -12 and 12, where the normal tail is negligible. The maximum
    // keeps the upper bound above the last threshold even if that one exceeds 11.
    v.T[static_cast<std::size_t>(K)] = std::max(11.0, v.T[static_cast<std::size_t>(K - 1)]) + 1.0;
    v.T[0] = -v.T[static_cast<std::size_t>(K)];
  }
  // 4. Start parameters: with y* uncorrelated with x, B = 0 and A = T.
  std::vector<double> mean(static_cast<std::size_t>(NC)), C(static_cast<std::size_t>(NC * (NC + 1) / 2));
  XMCOV(run, v.LDX, v.NCASE, NC, v.Z, mean.data(), C.data(), v.WeightTotal);
  {
    // The inverse itself is thrown away; the copy is inverted only to find out whether C is
    // singular. Returning here leaves v.A empty, so POLYS skips the variable even when
    // singular_stop raised no error.
    std::vector<double> S = C;
    if (invert(run, S, NC, "POLYSE_C", 0) == 1) return singular_stop(run);
  }
  v.A = v.T;
  v.B.assign(static_cast<std::size_t>(NC), 0.0);

  // 5-8. Newton-Raphson with step halving.
  std::vector<double> G, Hm, Hinv, V(static_cast<std::size_t>(NPAR * NPAR)), DB(static_cast<std::size_t>(NC)),
      DA(static_cast<std::size_t>(K + 1), 0.0), savedA = v.A, savedB = v.B;
  double previous = std::numeric_limits<double>::infinity();
  bool first = true, stepped = false;
  int counter = 0, halvings = 1;
  double factor = 1.0;
  // Each pass evaluates the current trial point. An accepted point gets a convergence test and a
  // new Newton direction; a rejected one gets a shorter step along the old direction from the
  // saved point.
  for (;;) {
    const double F = L.value(v.A, v.B);
    // Without a finite start there is no value to compare later points with. The loop is left but
    // not the method; the raised NERR is what stops POLYS from storing the results.
    if (first && !std::isfinite(F)) {
      if (SHOWMSG(run, 1, 40)) report(run, "******** ERROR IN FINDING THE FUNCTION VALUE**********");
      run.NERR += 1;
      break;
    }
    // Equality counts as progress. After the first pass previous is finite, so an infinite or NaN
    // value fails this test and leads to a halving.
    if (first || F <= previous) {
      first = false;
      previous = F;
      L.derivatives(v.A, v.B, G, Hm);
      double ss = 0.0;
      for (double g : G) ss += g * g;
      // The criterion applies to the root mean square of the gradient, so it does not tighten as
      // parameters are added: four entries of 0.001 give 0.001, just as one would.
      if (std::sqrt(ss / NPAR) < v.criterion) break;
      if (counter >= v.maxit) {
        v.status = -1;
        break;
      }
      ++counter;
      // The convergence test breaks out before this line, so after at least one step v.H and Hinv
      // belong to the point from which the last direction was taken, not to the final estimates.
      v.H = Hm;
      Hinv = Hm;
      // With the identity in place of the inverse the step becomes the plain gradient, which still
      // points downhill once subtracted. The halvings then have to find a suitable length.
      if (invert(run, Hinv, NPAR, "POLYSE_H", counter) != 0) {
        IDENTY(Hinv.data(), NPAR);
        report(run, " ITERATION=" + edit_I(counter, 4) +
                        ",HESSIAN MATRIX IS NOT POSITIVE DEFINITE, USE IDENTITY MATRIX");
      }
      stepped = true;
      factor = 1.0;
      halvings = 1;
      SYM(Hinv.data(), V.data(), NPAR, static_cast<int>(npack));
      for (int p = 0; p < NPAR; ++p) {
        double s = 0.0;
        for (int q = 0; q < NPAR; ++q)
          s += V[static_cast<std::size_t>(p + q * NPAR)] * G[static_cast<std::size_t>(q)];
        if (p < NC)
          DB[static_cast<std::size_t>(p)] = s;
        else
          DA[static_cast<std::size_t>(p - NC + 1)] = s;
      }
      // Every halving restarts from this accepted point, so it must be saved before the trial
      // update below overwrites A and B.
      savedA = v.A;
      savedB = v.B;
    } else {
      // The counter starts at 1 for the full step, so maxhalve is the number of trial points per
      // direction: a value of 5 allows the full step and four shorter ones.
      if (halvings >= v.maxhalve) {
        // The halvings ran out: back to the last accepted point.
        v.status = -1;
        v.A = savedA;
        v.B = savedB;
        break;
      }
      factor *= 0.5;
      ++halvings;
    }
    // The trial point, the direction scaled cumulatively.
    for (int j = 0; j < NC; ++j) {
      // DB itself is overwritten, so the factors multiply up: successive trials use 1, 1/2, 1/8
      // and 1/64 of the Newton step, not 1/2, 1/4 and 1/8.
      DB[static_cast<std::size_t>(j)] *= factor;
      v.B[static_cast<std::size_t>(j)] =
          savedB[static_cast<std::size_t>(j)] - DB[static_cast<std::size_t>(j)];
    }
    for (int k = 1; k <= K - 1; ++k) {
      DA[static_cast<std::size_t>(k)] *= factor;
      v.A[static_cast<std::size_t>(k)] =
          savedA[static_cast<std::size_t>(k)] - DA[static_cast<std::size_t>(k)];
    }
    // Puts crossed thresholds back in order from below: inner values 0.3 and 0.1 become 0.3 and
    // 0.31. The count starts afresh at each trial point and a threshold is repaired at most once
    // per pass, so the limit needs at least 52 categories.
    int repairs = 0;
    for (int k = 1; k <= K - 1; ++k)
      if (v.A[static_cast<std::size_t>(k)] < v.A[static_cast<std::size_t>(k - 1)]) {
        v.A[static_cast<std::size_t>(k)] = v.A[static_cast<std::size_t>(k - 1)] + 0.01;
        if (++repairs > 50) {
          if (SHOWMSG(run, 1, 38)) {
            for (int i = 0; i < 3; ++i) report_blank(run);
            report(run, " *** FATAL ERROR ESTIMATING THRESHOLDS ***");
            const std::string six(6, ' ');
            report(run, six + "ADJUSTMENTS HAVE BEEN MADE TO THRESHOLDS.  ZAV CANNOTCONTINUE");
            report(run, six + "FURTHER ADJUSTMENTS DUE TO ILL CONDITIONED DATA.");
            report_blank(run);
            report(run, six + "YOU MAY HAVE ONE OF THE FOLLOWING CONDITIONS IN YOUR DATA.");
            report(run, six + "(1) THE SAMPLE SIZE IS TOO SMALL FOR CONTINGENCY TABLES.");
            report(run, six + "(2) TOO MANY CATEGORIES IN SOME VARIABLES.");
            report(run, six + "(3) TOO MANY CATEGORICAL VARIABLES IN YOUR DATA FILE.");
          }
          run.NERR += 1;
          // COVXY has not been filled yet, and NERR is raised even without the message, so POLYS
          // stores nothing for this variable.
          return;
        }
      }
  }
  // Without a Newton step the information is the Hessian at the estimates.
  if (!stepped) {
    L.derivatives(v.A, v.B, G, Hm);
    v.H = Hm;
    Hinv = Hm;
    if (invert(run, Hinv, NPAR, "POLYSE_H", 0) != 0) IDENTY(Hinv.data(), NPAR);
  }

  // 9. The latent covariances, correlations and thresholds.
  XMCOV(run, v.LDX, v.NCASE, NC, v.Z, mean.data(), C.data(), v.WeightTotal);
  std::vector<double> w(static_cast<std::size_t>(NC), 0.0);
  double bw = 0.0;
  // For one x with variance 1 and b = -0.75: w = -0.75, b'w = 0.5625, g = 1.5625, and the
  // covariance is 0.75 / 1.25 = 0.6. The sign turns because the model adds b'x to the threshold.
  for (int j = 0; j < NC; ++j) {
    for (int l = 0; l < NC; ++l)
      w[static_cast<std::size_t>(j)] += packed_at(C, j, l) * v.B[static_cast<std::size_t>(l)];
    bw += v.B[static_cast<std::size_t>(j)] * w[static_cast<std::size_t>(j)];
  }
  const double g = 1.0 + bw;
  v.COVXY.assign(static_cast<std::size_t>(NC), 0.0);
  v.corr.assign(static_cast<std::size_t>(NC), 0.0);
  for (int j = 0; j < NC; ++j)
    v.COVXY[static_cast<std::size_t>(j)] = -w[static_cast<std::size_t>(j)] / std::sqrt(g);
  // One inversion of C serves the thresholds here and the delta method
  // below; a second inversion of the same matrix with the same tolerance
  // could only repeat this one's status and warning. C is the covariance
  // matrix of the standardised data whose correlation block the start
  // inverted (a singular one has stopped there).
  std::vector<double> Cinv = C;
  if (invert(run, Cinv, NC, "THSOLD_C", -1) == 1) return singular_stop(run);
  std::vector<double> cw(static_cast<std::size_t>(NC), 0.0);  // C^-1 COVXY
  for (int j = 0; j < NC; ++j)
    for (int l = 0; l < NC; ++l)
      cw[static_cast<std::size_t>(j)] += packed_at(Cinv, j, l) * v.COVXY[static_cast<std::size_t>(l)];
  double mq = 0.0, qq = 0.0;
  for (int j = 0; j < NC; ++j) {
    mq += cw[static_cast<std::size_t>(j)] * mean[static_cast<std::size_t>(j)];
    qq += cw[static_cast<std::size_t>(j)] * v.COVXY[static_cast<std::size_t>(j)];
  }
  // In exact arithmetic 1 - qq equals 1 / g, so the maximum only catches rounding. In the example
  // above this is sqrt(1 - 0.36) = 0.8.
  const double s2 = std::sqrt(std::max(0.0, 1.0 - qq));
  // Under the two-step method T keeps the margin thresholds and corr stays at zero until POLYS
  // puts the separately estimated correlations there.
  if (!run.SPECIFICATIONS.TwoStep) {
    for (int j = 0; j < NC; ++j)
      v.corr[static_cast<std::size_t>(j)] =
          v.COVXY[static_cast<std::size_t>(j)] / std::sqrt(packed_at(C, j, j));
    // The loop includes the outer bounds, so they are rescaled as well: with s2 = 0.8 and zero
    // means a bound of 12 becomes 9.6 in T.
    for (int k = 0; k <= K; ++k)
      v.T[static_cast<std::size_t>(k)] = v.A[static_cast<std::size_t>(k)] * s2 - mq;
  }

  // 10. The covariance of (COVXY, T(2..K)) by the delta method.
  std::vector<double> J(static_cast<std::size_t>(NPAR * NPAR), 0.0);
  // Rows are the parameters (slopes, then A) and columns the results (COVXY, then T), so Jat(p, r)
  // is the derivative of result r by parameter p.
  auto Jat = [&](int r, int c) -> double& { return J[static_cast<std::size_t>(r + c * NPAR)]; };
  const double g15 = std::pow(g, 1.5);
  for (int p = 0; p < NC; ++p)
    for (int j = 0; j < NC; ++j)
      Jat(p, j) =
          (w[static_cast<std::size_t>(p)] * w[static_cast<std::size_t>(j)] - g * packed_at(C, p, j)) / g15;
  for (int m = 1; m <= K - 1; ++m) {
    // T is A * s2 minus a term free of A, so a threshold depends on its own A only. The slopes
    // reach it through COVXY, hence the chain rule below.
    Jat(NC + m - 1, NC + m - 1) = s2;
    // M(., m) = A(m+1) COVXY/s2 + mean; the slope rows get -Jss C^-1 M.
    std::vector<double> M(static_cast<std::size_t>(NC)), CM(static_cast<std::size_t>(NC), 0.0);
    for (int j = 0; j < NC; ++j)
      M[static_cast<std::size_t>(j)] =
          (s2 > 0 ? v.A[static_cast<std::size_t>(m)] * v.COVXY[static_cast<std::size_t>(j)] / s2 : 0.0) +
          mean[static_cast<std::size_t>(j)];
    for (int j = 0; j < NC; ++j)
      for (int l = 0; l < NC; ++l)
        CM[static_cast<std::size_t>(j)] += packed_at(Cinv, j, l) * M[static_cast<std::size_t>(l)];
    for (int p = 0; p < NC; ++p) {
      double s = 0.0;
      for (int j = 0; j < NC; ++j) s += Jat(p, j) * CM[static_cast<std::size_t>(j)];
      Jat(p, NC + m - 1) = -s;
    }
  }
  // V still holds what the last Newton step expanded, or nothing useful if there was none, so it
  // is filled again from the final Hinv.
  SYM(Hinv.data(), V.data(), NPAR, static_cast<int>(npack));
  v.se_cov.assign(static_cast<std::size_t>(NC), 0.0);
  v.se_thresholds.assign(static_cast<std::size_t>(K - 1), 0.0);
  // Only the diagonal of J'VJ is formed. A negative value, possible with rounding or an indefinite
  // inverse, is reported as a standard error of 0.
  for (int r = 0; r < NPAR; ++r) {
    double s = 0.0;
    for (int a = 0; a < NPAR; ++a)
      for (int b = 0; b < NPAR; ++b) s += Jat(a, r) * V[static_cast<std::size_t>(a + b * NPAR)] * Jat(b, r);
    const double se = std::sqrt(std::max(0.0, s));
    if (r < NC)
      v.se_cov[static_cast<std::size_t>(r)] = se;
    else
      v.se_thresholds[static_cast<std::size_t>(r - NC)] = se;
  }
}

namespace {

// Expects labels and numbers to point at the first continuous variable already. T carries its
// lower bound at index 0 and se_thresholds does not, which is why the two indices differ by one.
void CATINF(Run& run, const PolyserialVariable& v, const char* labels, const std::int32_t* numbers) {
  report_blank(run);
  report_blank(run);
  report(run, std::string(35, ' ') + "THRESHOLDS");
  report_blank(run);
  report(run, std::string(25, ' ') + "ESTIMATES       STD. ERROR");
  for (int k = 2; k <= v.K; ++k)
    report(run, std::string(25, ' ') + edit_F(v.T[static_cast<std::size_t>(k - 1)], 9, 4) +
                    edit_F(v.se_thresholds[static_cast<std::size_t>(k - 2)], 15, 4));
  ZVIDBL(run, "THRESHOLDS", v.T.data() + 1, 1, v.K - 1);
  ZVIDBL(run, "THRESHOLDS STD. ERRORS", v.se_thresholds.data(), 1, v.K - 1);
  for (int i = 0; i < 3; ++i) report_blank(run);
  report(run, std::string(25, ' ') + "ESTIMATES");
  report(run, "   VARIABLE");
  report(run, "  NO.    NAME    COVARIANCE   STD. ERROR");
  report_blank(run);
  for (int j = 0; j < v.NC; ++j)
    report(run, "  " + edit_I(numbers[j], 3) + "   " +
                    std::string(labels + 8 * static_cast<std::size_t>(j), 8) +
                    edit_F(v.COVXY[static_cast<std::size_t>(j)], 10, 4) +
                    edit_F(v.se_cov[static_cast<std::size_t>(j)], 12, 4));
  ZVIDBL(run, "COVARIANCES WITH CONTINUOUS VARIABLES", v.COVXY.data(), 1, v.NC);
  ZVIDBL(run, "COVARIANCES STD. ERRORS", v.se_cov.data(), 1, v.NC);
}

}  // namespace

// X holds the NCATV categorical columns first and the continuous ones after them. The continuous
// columns are overwritten by their standardised values, so the caller gets changed data back.
void POLYS(Run& run, PolyserialArguments& a) {
  const int NCATV = a.NCATV, NC = a.NCONT, P = NC + NCATV, MAXCAT = a.MAXCAT;
  double* Z = a.X + static_cast<std::size_t>(NCATV) * a.LDX;
  // 2. Standardise the continuous block; its moments from here on.
  const std::size_t ncc = static_cast<std::size_t>(NC * (NC + 1) / 2);
  XMCOV(run, a.LDX, a.NCASE, NC, Z, a.means, a.CCOV, a.WeightTotal);
  for (int j = 0; j < NC; ++j) {
    // The index j * (j + 3) / 2 walks the diagonal of the packed triangle: 0, 2, 5 and so on.
    const double sd = std::sqrt(a.CCOV[static_cast<std::size_t>(j * (j + 3) / 2)]);
    if (a.SD != nullptr) a.SD[j] = sd;
    const double mean = a.means[j];
    double* col = Z + static_cast<std::size_t>(j) * a.LDX;
    for (int r = 0; r < a.NCASE; ++r)
      if (col[r] < MissingDataMark) col[r] = sd > 0 ? (col[r] - mean) / sd : 0.0;
  }
  XMCOV(run, a.LDX, a.NCASE, NC, Z, a.means, a.CCOV, a.WeightTotal);
  // 3.
  std::fill(a.COVXY, a.COVXY + static_cast<std::size_t>(NCATV) * NC, 0.0);
  std::fill(a.B, a.B + static_cast<std::size_t>(NCATV) * NC, 0.0);
  std::fill(a.R, a.R + static_cast<std::size_t>(P) * (P + 1) / 2, 0.0);
  // R orders the continuous variables first, so their block is the leading part of the packed
  // triangle. With NC = 2 the first categorical variable has its unit diagonal at entry 5. Entries
  // between two categorical variables stay 0 here.
  std::copy(a.CCOV, a.CCOV + ncc, a.R);
  for (int i = 1; i <= NCATV; ++i) a.R[static_cast<std::size_t>((NC + i) * (NC + i + 1) / 2 - 1)] = 1.0;
  const int npack_max = (MAXCAT + NC - 1) * (MAXCAT + NC) / 2;
  // 4.
  for (int i = 1; i <= NCATV; ++i) {
    const int K = a.NCAT[i - 1];
    const char* label = a.labels + 8 * static_cast<std::size_t>(i - 1);
    if (!run.SPECIFICATIONS.TwoStep) {
      GAJO(run, 0, 0);
      report_blank(run);
      report_blank(run);
      const std::string heading = "RESULTS OF POLYSERIAL PARTITION USING " + std::string(label, 8) + " (V" +
                                  edit_I(a.numbers[i - 1], 3) + ") --" + edit_I(K, 3) + " CATEGORIES";
      report(run, "  " + heading);
      if (interface_on(run)) zvi_header(run, heading, "I", 0, 0);
    }
    PolyserialVariable v;
    v.NC = NC;
    v.K = K;
    v.NCASE = a.NCASE;
    v.LDX = a.LDX;
    v.y = a.X + static_cast<std::size_t>(i - 1) * a.LDX;
    v.Z = Z;
    v.WeightTotal = a.WeightTotal;
    v.maxit = a.maxit;
    v.maxhalve = a.maxhalve;
    v.criterion = a.criterion;
    if (run.SPECIFICATIONS.TwoStep) {
      v.T.assign(static_cast<std::size_t>(K + 1), 0.0);
      // TH is stored with the variable index running fastest, so neighbouring thresholds of one
      // variable lie NCATV entries apart.
      for (int k = 0; k <= K; ++k)
        v.T[static_cast<std::size_t>(k)] =
            a.TH[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k) * NCATV];
    }
    // The two-step correlations, each continuous variable on its own with
    // the thresholds held.
    std::vector<double> rho1(static_cast<std::size_t>(NC), 0.0);
    if (run.SPECIFICATIONS.TwoStep) {
      int status = 0;
      POLYSE1(a.NCASE, NC, K, a.LDX, Z, v.y, v.T.data(), rho1.data(), status);
      if (status == -1) {
        report_blank(run);
        report(run, " *** POLYSERIAL CORRELATIONS FAILED TO CONVERGE FOR VARIABLE " + std::string(label, 8));
      }
    }
    // Remembers the error count so that only an error raised by this variable, and not one from
    // earlier, makes the loop skip it.
    const int nerr = run.NERR;
    POLYSE(run, v);
    // Only the correlations are replaced; B, A and COVXY still come from the joint fit in POLYSE.
    if (run.SPECIFICATIONS.TwoStep) v.corr = rho1;
    // A skipped variable keeps the zeros filled in above for B, COVXY and its correlations, and
    // the loop goes on with the next one.
    if (run.NERR > nerr || v.A.empty() || v.COVXY.empty()) continue;
    if (!run.SPECIFICATIONS.TwoStep)
      CATINF(run, v, a.labels + 8 * static_cast<std::size_t>(NCATV), a.numbers + NCATV);
    if (v.status == -1) {
      report_blank(run);
      report(run, " *** POLYSERIAL CORRELATIONS FAILED TO CONVERGE FOR VARIABLE " + std::string(label, 8));
    }
    for (int j = 0; j < NC; ++j) {
      a.B[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j) * NCATV] =
          v.B[static_cast<std::size_t>(j)];
      a.COVXY[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j) * NCATV] =
          v.COVXY[static_cast<std::size_t>(j)];
      a.R[static_cast<std::size_t>((NC + i - 1) * (NC + i) / 2 + j)] = v.corr[static_cast<std::size_t>(j)];
    }
    for (int k = 0; k <= K; ++k) {
      if (!run.SPECIFICATIONS.TwoStep)
        a.TH[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k) * NCATV] =
            v.T[static_cast<std::size_t>(k)];
      a.A[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k) * NCATV] =
          v.A[static_cast<std::size_t>(k)];
    }
    // The packed Hessian is shorter for variables with fewer categories than MAXCAT; the entries
    // of INFO behind its end are not touched.
    for (std::size_t e = 0; e < v.H.size() && e < static_cast<std::size_t>(npack_max); ++e)
      a.INFO[static_cast<std::size_t>(i - 1) + e * NCATV] = v.H[e];
  }
}

}  // namespace zav
