// Case-robust moments (HUBRCOV, RBSTCV), their printout (PROBST) and the
// smallest case weights (SMLWTS). See case_robust.h.
#include "robust/case_robust.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/labels.h"
#include "report/symmetric_print.h"
#include "robust/case_weights.h"

namespace zav {

namespace {

// Zero-based place of element (i, j), counted from 1, in a lower triangle packed by rows. Either
// order of indices works: (3, 2) and (2, 3) both give 3 + 2 - 1 = 4.
long pk(int i, int j) {
  return i >= j ? static_cast<long>(i) * (i - 1) / 2 + j - 1 : static_cast<long>(j) * (j - 1) / 2 + i - 1;
}

// ITENOR can raise the limit but not bring it below 30.
int iteration_limit(const Run& run) { return std::max<int>(run.TECH.ITENOR, 30); }

// The floor of 1 in the divisor makes this an absolute change for small values and avoids division
// by zero: 200 to 210 gives 0.05, but 0.001 to 0.002 gives only 0.001.
double relative_change(double now, double before) {
  return std::fabs(now - before) / std::max(1.0, std::fabs(before));
}

// The inverse of the packed p x p matrix `sigma` into `inv`; the code of
// INVSYM (0 success).
int invert(Run& run, const std::vector<double>& sigma, int p, const char* tag, std::vector<double>& inv) {
  // INVSYM gets a copy, because the callers still need sigma for their convergence test.
  inv = sigma;
  std::vector<int> ipv(static_cast<std::size_t>(p));
  std::vector<double> w1(static_cast<std::size_t>(p)), w2(static_cast<std::size_t>(p));
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, p, inv.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, tag, logdet, det, code);
  return code;
}

// Besides printing, this counts the failure in run.NERR, so it should be called once for each
// failed estimation.
void failure_message(Run& run) {
  report_blank(run);
  report(run, "*** CASE ROBUST WEIGHTING FAILED DUE TO A MATRIX WHICH");
  report(run, "     IS NOT POSITIVE DEFINITE.");
  ++run.NERR;
}

// z' A z, A packed.
double quadratic(const std::vector<double>& A, const double* z, int p) {
  double s = 0.0;
  for (int i = 1; i <= p; ++i) {
    double row = 0.0;
    for (int j = 1; j <= p; ++j) row += A[pk(i, j)] * z[j - 1];
    s += z[i - 1] * row;
  }
  return s;
}

// The largest relative change of the means and covariances.
double largest_change(const std::vector<double>& mu, const std::vector<double>& mu0,
                      const std::vector<double>& sigma, const std::vector<double>& sigma0) {
  double change = 0.0;
  for (std::size_t i = 0; i < mu.size(); ++i) change = std::max(change, relative_change(mu[i], mu0[i]));
  for (std::size_t i = 0; i < sigma.size(); ++i)
    change = std::max(change, relative_change(sigma[i], sigma0[i]));
  return change;
}

}  // namespace

// Reweights the cases and recomputes the moments until they settle. The caller's means and moments
// are the starting values and are replaced after each completed iteration, so a failed inversion
// leaves the last completed values there. Returns the INVSYM code on failure and 0 otherwise, also
// when the iteration limit is reached without convergence.
int HUBRCOV(Run& run, CaseRobustMoments& m, double phi) {
  const int p = m.p, N = m.N;
  const long p2 = static_cast<long>(p) * (p + 1) / 2;
  double r = 0.0;
  const double kappa = HUBRKAP(p, phi, &r);
  std::vector<double> mu(m.means, m.means + p), sigma(m.moments, m.moments + p2);
  std::vector<double> inv, z(static_cast<std::size_t>(p)), w(static_cast<std::size_t>(N)),
      d(static_cast<std::size_t>(N));
  // X is stored by columns with m.ld rows each; case c and variable i count from 0. The first p
  // columns are the data, so the weight column must lie outside them or the next iteration would
  // read weights as data.
  auto x = [&](int c, int i) { return m.X[static_cast<long>(i) * m.ld + c]; };
  const int limit = iteration_limit(run);
  for (int it = 1; it <= limit; ++it) {
    const int code = invert(run, sigma, p, "HUBERCOV", inv);
    if (code != 0) {
      failure_message(run);
      return code;
    }
    std::vector<double> acc(static_cast<std::size_t>(p), 0.0), cov(static_cast<std::size_t>(p2), 0.0);
    double sw = 0.0;
    for (int c = 0; c < N; ++c) {
      for (int i = 0; i < p; ++i) z[i] = x(c, i) - mu[i];
      // Rounding can leave the quadratic form slightly negative; the absolute value keeps the root
      // from giving NaN.
      d[c] = std::sqrt(std::fabs(quadratic(inv, z.data(), p)));
      w[c] = HUBRWT(d[c], r);
      sw += w[c];
      for (int i = 0; i < p; ++i) acc[i] += w[c] * x(c, i);
    }
    std::vector<double> mu_new(static_cast<std::size_t>(p));
    for (int i = 0; i < p; ++i) mu_new[i] = acc[i] / sw;
    // A second pass is needed because the deviations are taken from the new means, which are known
    // only after all cases are weighted. The weights themselves still come from the old means.
    for (int c = 0; c < N; ++c) {
      const double f = w[c] * w[c] / kappa;
      for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= i; ++j)
          cov[pk(i, j)] += f * (x(c, i - 1) - mu_new[i - 1]) * (x(c, j - 1) - mu_new[j - 1]);
    }
    for (double& v : cov) v /= N;
    // Must come before mu and sigma are overwritten, or the change would be zero and the loop
    // would stop at once.
    const double change = largest_change(mu_new, mu, cov, sigma);
    mu = mu_new;
    sigma = cov;
    // The iteration is complete: its values are the caller's.
    std::copy(mu.begin(), mu.end(), m.means);
    std::copy(sigma.begin(), sigma.end(), m.moments);
    for (int c = 0; c < N; ++c) {
      if (m.weight_column >= 0) m.X[static_cast<long>(m.weight_column) * m.ld + c] = w[c];
      if (m.distances) m.distances[c] = d[c];
    }
    // Tested after the copies above, so the converged iteration also reaches the caller.
    if (change <= run.TECH.CONVCR) break;
  }
  return 0;
}

// Same scheme as HUBRCOV, with weights from CMBLWT and a divisor taken from the squared weights.
// On false the caller's moments are those of the last completed iteration, or the starting ones,
// and scale is untouched if the first inversion failed.
bool RBSTCV(Run& run, CaseRobustMoments& m, double b1, double b2, double& scale) {
  const int p = m.p, N = m.N;
  const long p2 = static_cast<long>(p) * (p + 1) / 2;
  // The distance passed to CMBLWT as its cutoff grows with the number of variables: p = 4 and b1 =
  // 2 give 2 + 1.414 = 3.414.
  const double d0 = std::sqrt(static_cast<double>(p)) + b1 / std::sqrt(2.0);
  std::vector<double> mu(m.means, m.means + p), sigma(m.moments, m.moments + p2);
  std::vector<double> inv, z(static_cast<std::size_t>(p)), w(static_cast<std::size_t>(N));
  auto x = [&](int c, int i) { return m.X[static_cast<long>(i) * m.ld + c]; };
  const int limit = iteration_limit(run);
  for (int it = 1; it <= limit; ++it) {
    if (invert(run, sigma, p, "ROBUSTCV", inv) != 0) {
      failure_message(run);
      return false;
    }
    std::vector<double> acc(static_cast<std::size_t>(p), 0.0), cov(static_cast<std::size_t>(p2), 0.0);
    double sw = 0.0, sw2 = 0.0, unused = 0.0;
    for (int c = 0; c < N; ++c) {
      for (int i = 0; i < p; ++i) z[i] = x(c, i) - mu[i];
      const double d = std::sqrt(std::fabs(quadratic(inv, z.data(), p)));
      CMBLWT(b2, d0, d, w[c], unused, 0);
      sw += w[c];
      sw2 += w[c] * w[c];
      for (int i = 0; i < p; ++i) acc[i] += w[c] * x(c, i);
      // The deviations here are from the old means, unlike in HUBRCOV, so one pass over the cases
      // is enough. At convergence the two sets of means nearly agree.
      for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= i; ++j) cov[pk(i, j)] += w[c] * w[c] * z[i - 1] * z[j - 1];
    }
    std::vector<double> mu_new(static_cast<std::size_t>(p));
    for (int i = 0; i < p; ++i) mu_new[i] = acc[i] / sw;
    // With all weights 1 this is the usual N - 1. The floor of 1 prevents a zero or negative
    // divisor when the weights are tiny.
    const double divisor = std::max(1.0, sw2 - 1.0);
    for (double& v : cov) v /= divisor;
    // Equals 1 when no case is downweighted and grows as weights shrink: N = 101 with squared
    // weights summing to 82 gives sqrt(100 / 81) = 1.11.
    scale = std::sqrt((N - 1.0) / divisor);
    const double change = largest_change(mu_new, mu, cov, sigma);
    mu = mu_new;
    sigma = cov;
    std::copy(mu.begin(), mu.end(), m.means);
    std::copy(sigma.begin(), sigma.end(), m.moments);
    if (m.weight_column >= 0)
      for (int c = 0; c < N; ++c) m.X[static_cast<long>(m.weight_column) * m.ld + c] = w[c];
    if (change <= run.TECH.CONVCR) break;
  }
  return true;
}

// Prints the means in ascending order of V number and then the covariances, and sends both to the
// interface file. The means and vnumbers are reordered here, while labels must already be in
// ascending order, 8 characters each.
void PROBST(Run& run, const double* means, const double* moments, int p, const std::int32_t* vnumbers,
            const char* labels) {
  GAJO(run, 0, 0);
  std::vector<int> order(static_cast<std::size_t>(p));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return vnumbers[a] < vnumbers[b]; });
  report_blank(run);
  report(run, "  ROBUST ESTIMATES OF MEANS AND COVARIANCE MATRIX");
  report(run, "  BASED ON CASE ROBUST METHOD");
  // The V names go below the labels when /LABELS gave any.
  bool labelled = false;
  for (int k = 0; k < p; ++k) {
    std::string label(labels + 8L * k, 8), name = "V" + std::to_string(vnumbers[order[k]]);
    // A blank label ends up empty: the search finds nothing, so this erases the whole string, and
    // the next line's npos + 1 wraps to 0. It then counts as different from its V name.
    label.erase(0, label.find_first_not_of(' '));
    label.erase(label.find_last_not_of(' ') + 1);
    if (label != name) labelled = true;
  }
  // Each variable takes 11 places after a 16-place margin, so a line is 16 + 55 = 71 or 16 + 110 =
  // 126 wide.
  const int block = run.PRTINF.JPROUT == 1 ? 5 : 10;
  std::vector<double> sorted(static_cast<std::size_t>(p));
  for (int k = 0; k < p; ++k) sorted[k] = means[order[k]];
  for (int first = 0; first < p; first += block) {
    const int last = std::min(p, first + block);
    std::string head = "  VARIABLE      ", names(15, ' '), values = "  MEAN          ";
    for (int k = first; k < last; ++k) {
      head += "   " + std::string(labels + 8L * k, 8);
      std::string v = SNGLAB(run, vnumbers[order[k]], 0, 1);
      // Pads or cuts the name to 4 places so that the columns stay aligned.
      v.resize(4, ' ');
      names += std::string(7, ' ') + v;
      values += edit_F(sorted[k], 11, 4);
    }
    report_blank(run);
    report(run, head);
    if (labelled) report(run, names);
    report(run, values);
  }
  ZVIDBL(run, "CASE ROBUST MEANS", sorted.data(), 1, p);
  const int p2 = p * (p + 1) / 2;
  std::vector<double> result(static_cast<std::size_t>(p2) + 1);
  std::vector<std::int32_t> codes(static_cast<std::size_t>(p) + 1), perm(static_cast<std::size_t>(p) + 1);
  // Has to run before the ZVIDBL call, which writes the result array handed over here rather than
  // the moments themselves.
  PRISYM(run, moments, labels, result.data(), codes.data(), perm.data(), 1, p);
  ZVIDBL(run, "CASE ROBUST COVARIANCE MATRIX", result.data(), 1, p2);
}

// Lists at most five cases, and only those with weights below 1. A null case_numbers means the
// cases are numbered from 1 in their stored order.
void SMLWTS(Run& run, const double* weights, int N, const std::int32_t* case_numbers) {
  std::vector<int> kept;  // case indices, weights ascending
  for (int c = 0; c < N; ++c) {
    // Inserting after equal weights lets the earlier case win a tie: weights 0.5, 0.2, 0.5 give
    // the order 1, 0, 2.
    auto at = std::upper_bound(kept.begin(), kept.end(), weights[c],
                               [&](double w, int k) { return w < weights[k]; });
    // A place beyond the fifth means five weights at least as small are already kept, so the case
    // is skipped.
    if (at - kept.begin() < 5) {
      kept.insert(at, c);
      if (kept.size() > 5) kept.pop_back();
    }
  }
  // Counts the kept weights below 1; as they ascend, the first one that is not ends the count.
  int k = 0;
  while (k < static_cast<int>(kept.size()) && weights[kept[k]] < 1.0) ++k;
  report_blank(run);
  report_blank(run);
  report(run, "   CASE NUMBERS WITH SMALLEST CASE ROBUST WEIGHTS");
  report(run, "   " + std::string(46, '-'));
  // Returns before the interface records, so none are written when there is nothing to list.
  if (k == 0) {
    report_blank(run);
    report(run, "   CASE ROBUST WEIGHTS FOR ALL CASES ARE 1.0.");
    return;
  }
  std::string numbers = "   CASE NUMBER", values = "   WEIGHT        ";
  std::vector<std::int32_t> cases(static_cast<std::size_t>(k));
  std::vector<double> w(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) {
    cases[i] = case_numbers ? case_numbers[kept[i]] : kept[i] + 1;
    w[i] = weights[kept[i]];
    numbers += std::string(5, ' ') + edit_I(cases[i], 5);
    values += edit_F(w[i], 10, 4);
  }
  report_blank(run);
  report(run, numbers);
  report_blank(run);
  report(run, values);
  // A kept weight that is not below 1 shows that no case outside the list is below 1 either. When
  // all five are below 1 nothing is known of the rest, so the line is left out.
  if (k < static_cast<int>(kept.size())) {
    report_blank(run);
    report(run, "   CASE ROBUST WEIGHTS FOR ALL OTHER CASES ARE 1.0.");
  }
  ZVIINT(run, "CASE NUMBERS WITH SMALLEST CASE ROBUST WEIGHTS", cases.data(), 1, k);
  ZVIDBL(run, "SMALLEST CASE ROBUST WEIGHTS", w.data(), 1, k);
}

}  // namespace zav
