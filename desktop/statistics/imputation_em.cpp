// EM imputation: maximum likelihood means and covariances of a multivariate
// normal from incomplete data by the EM algorithm (Dempster, Laird and
// Rubin 1977; the sweep form of Little and Rubin, "Statistical Analysis
// with Missing Data", 2002, section 11.2), and every missing cell of the
// chosen variables replaced by its conditional expectation from the last E
// step, made with the estimates of the step before it.
//
// Cases are grouped by missing-data pattern; an E step sweeps one working
// copy of the covariance matrix on each pattern's observed variables,
// incrementally from the pattern before (a chain of nearest patterns). The
// M step divides by N. A case missing on every chosen variable is not
// used. All imputed cells go in as one undoable step; a singular start
// changes nothing.
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

namespace {

// The pattern table prints one character per variable and stops after this many columns. Variables
// beyond it still count in the "Missing" figure of each pattern.
constexpr int kPatternColumns = 100;
// Tolerance for sweeping a fresh copy of the covariance matrix, far below sweepTolerance. A failed
// incremental sweep is first retried from a fresh copy with this value, and a failure there is
// reported as singular.
constexpr double kFreshTolerance = 1e-14;

// The state of one run, passed from step to step. The steps must keep their order: load, sort the
// patterns, permute the rows, pairwise statistics, start values, iterations. Packed fields hold
// one triangle of a symmetric matrix with its diagonal, p(p+1)/2 entries, so 6 for three
// variables.
struct EMImputationRecord {
  std::int32_t usedCases = 0;      // N
  std::int32_t completeCases = 0;  // with no chosen variable missing
  std::int32_t variableCount = 0;  // p
  std::int32_t patternCount = 0;   // K
  std::int32_t maxIterations = 30;
  double convergenceCriterion = 0.001;
  double sweepTolerance = 1e-6;
  std::int16_t showMatrix = 0;
  std::vector<std::int32_t> variables;        // 1-based
  std::vector<std::int32_t> caseRows;         // 0-based sheet row of each used case
  std::vector<std::int32_t> caseOrder;        // used-case positions, pattern by pattern
  std::vector<std::int32_t> patternSizes;     // K
  std::vector<std::int32_t> pairCounts;       // packed p
  std::vector<std::int32_t> patternObserved;  // K x p, 1 observed
  std::vector<double> emMeans;                // p
  std::vector<double> emCovariance;           // packed p
  std::vector<double> caseData;               // N x p, rows in caseOrder (after PermuteCaseRows)
  std::vector<double> patternSums;            // K x p
  std::vector<double> patternCrossProducts;   // K x packed p
  int p() const { return variableCount; }
  std::size_t packed() const { return static_cast<std::size_t>(p()) * (p() + 1) / 2; }
  // `row` counts used cases in sheet order until PermuteCaseRows has run, and in pattern order
  // afterwards.
  double& x(int row, int j) { return caseData[static_cast<std::size_t>(row) * p() + j]; }
  bool observed(int k, int j) const { return patternObserved[static_cast<std::size_t>(k) * p() + j] != 0; }
  // First row of pattern k in the permuted data: sizes {5, 2, 3} give starts 0, 5 and 7.
  int pattern_start(int k) const {
    return std::accumulate(patternSizes.begin(), patternSizes.begin() + k, 0);
  }
};

// Callers pass the two indices in either order, so this relies on packed_index giving the same
// cell for (i, j) and (j, i).
std::size_t pk(int i, int j) { return static_cast<std::size_t>(packed_index(i, j)); }

// 0 loaded, 1 nothing to do (after its message), 2 failure.
int LoadEMData(DataSheetAccess& sheet, EMImputationRecord& r) {
  const int C = sheet.row_count();
  std::vector<std::int32_t> flags(static_cast<std::size_t>(C), 0);
  get_case_selection(sheet, flags.data());
  // A row is used when its flag is still 0 after both calls. caseRows keeps those rows in sheet
  // order and is the way back to the sheet when the cells are written.
  mark_missing_cases(sheet, flags.data(), r.variables.data(), C, r.p(), -1);
  for (int i = 0; i < C; ++i)
    if (flags[static_cast<std::size_t>(i)] == 0) r.caseRows.push_back(i);
  r.usedCases = static_cast<std::int32_t>(r.caseRows.size());
  // At least two cases are needed: ComputeStartValues divides by N - 1.
  if (r.usedCases < 2) {
    message_box(str::kImputationFewerThanTwoCases);
    return 1;
  }
  r.caseData.assign(static_cast<std::size_t>(r.usedCases) * r.p(), 1.0e35);
  std::vector<double> column(static_cast<std::size_t>(C));
  for (int j = 0; j < r.p(); ++j) {
    // Each column must deliver exactly one value per used case. With any other count the values
    // would no longer line up with caseRows, so the load fails.
    if (get_values_with_missing(sheet, column.data(), r.variables[static_cast<std::size_t>(j)],
                                flags.data()) != r.usedCases)
      return 2;
    for (int i = 0; i < r.usedCases; ++i) r.x(i, j) = column[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < r.usedCases; ++i) {
    bool complete = true;
    for (int j = 0; j < r.p(); ++j) complete = complete && !is_missing_marker(r.x(i, j));
    if (complete) ++r.completeCases;
  }
  // Stopping here also guarantees SortMissingPatterns at least one incomplete case, without which
  // its index of the starting case would stay at -1.
  if (r.completeCases == r.usedCases) {
    message_box(str::kImputationNoMissingData);
    return 1;
  }
  return 0;
}

// Patterns as a chain of nearest neighbours: the complete cases, the case
// with most missing values, then each time the pattern nearest the last.
void SortMissingPatterns(EMImputationRecord& r) {
  const int N = r.usedCases, p = r.p();
  std::vector<std::int32_t>& order = r.caseOrder;
  order.resize(static_cast<std::size_t>(N));
  std::iota(order.begin(), order.end(), 0);
  // Positions refer to `order`, not to caseData: the sort moves only indices, and the data rows
  // stay put until PermuteCaseRows.
  const auto missing = [&](int position, int j) { return is_missing_marker(r.x(order[position], j)); };
  const auto missing_count = [&](int position) {
    int m = 0;
    for (int j = 0; j < p; ++j) m += missing(position, j) ? 1 : 0;
    return m;
  };
  const auto exchange = [&](int a, int b) { std::swap(order[a], order[b]); };
  int c = 0, b = -1, mx = 0;
  for (int i = 0; i < N; ++i) {
    const int m = missing_count(i);
    if (m == 0) {
      exchange(c, i);
      // The exchange has just moved the case at c to i. If that was the case with most missing
      // values, b has to follow it.
      if (b == c) b = i;
      ++c;
    } else if (m > mx) {
      b = i;
      mx = m;
    }
  }
  // The complete cases now fill positions 0 to c - 1, and the case with most missing values heads
  // the first incomplete pattern.
  exchange(c, b);
  if (c > 0) r.patternSizes.push_back(c);
  // Each pass gathers the cases with the same pattern as case s directly behind it and remembers
  // the nearest differing one. Distance is the number of variables missing in one case but not in
  // the other: with only variable 1 missing against variables 1 and 2 missing it is 1. On a tie
  // the case with more missing values wins. Near neighbours keep the number of variables to sweep
  // between two patterns small.
  for (int s = c; s < N;) {
    std::vector<bool> reference(static_cast<std::size_t>(p));
    for (int j = 0; j < p; ++j) reference[static_cast<std::size_t>(j)] = missing(s, j);
    int next = s + 1, best = -1, best_distance = p + 1;
    for (int q = s + 1; q < N; ++q) {
      int d = 0;
      for (int j = 0; j < p; ++j) d += missing(q, j) != reference[static_cast<std::size_t>(j)] ? 1 : 0;
      if (d == 0) {
        exchange(next, q);
        // As above, the remembered case may have been the one moved out of position `next`.
        if (best == next) best = q;
        ++next;
      } else if (d < best_distance || (d == best_distance && missing_count(q) > mx)) {
        best = q;
        best_distance = d;
        mx = missing_count(q);
      }
    }
    r.patternSizes.push_back(next - s);
    // The nearest case becomes the head of the next pattern. No such case is left only when this
    // pattern reached the end, and then the loop stops.
    if (best >= 0) exchange(next, best);
    s = next;
  }
  r.patternCount = static_cast<std::int32_t>(r.patternSizes.size());
}

// Rows are copied into pattern order, while caseOrder stays as it is and still tells which used
// case each row came from.
void PermuteCaseRows(EMImputationRecord& r) {
  std::vector<double> rows(r.caseData.size());
  for (int i = 0; i < r.usedCases; ++i)
    std::copy_n(
        r.caseData.begin() + static_cast<std::ptrdiff_t>(r.caseOrder[static_cast<std::size_t>(i)]) * r.p(),
        r.p(), rows.begin() + static_cast<std::ptrdiff_t>(i) * r.p());
  r.caseData = std::move(rows);
  // The first row of a pattern speaks for all its rows. This must be noted before
  // ComputeStartValues overwrites the missing markers; from then on patternObserved alone tells
  // imputed cells from observed ones.
  r.patternObserved.assign(static_cast<std::size_t>(r.patternCount) * r.p(), 0);
  for (int k = 0, start = 0; k < r.patternCount; start += r.patternSizes[static_cast<std::size_t>(k)], ++k)
    for (int j = 0; j < r.p(); ++j)
      r.patternObserved[static_cast<std::size_t>(k) * r.p() + j] = is_missing_marker(r.x(start, j)) ? 0 : 1;
}

// Running pairwise-present means and covariances, and per pattern the sums
// and raw cross products of its observed values.
void ComputePairwiseStatistics(EMImputationRecord& r) {
  const int p = r.p();
  r.emMeans.assign(static_cast<std::size_t>(p), 0.0);
  r.emCovariance.assign(r.packed(), 0.0);
  r.pairCounts.assign(r.packed(), 0);
  r.patternSums.assign(static_cast<std::size_t>(r.patternCount) * p, 0.0);
  r.patternCrossProducts.assign(static_cast<std::size_t>(r.patternCount) * r.packed(), 0.0);
  for (int k = 0, row = 0; k < r.patternCount; ++k)
    for (int c = 0; c < r.patternSizes[static_cast<std::size_t>(k)]; ++c, ++row)
      for (int i = 0; i < p; ++i) {
        if (!r.observed(k, i)) continue;
        const double xi = r.x(row, i);
        // The deviation is taken from the mean before this case, and the products below use the
        // means after it, the usual updating formula. For the values 2 and 4 the second case has d
        // = 2 and new mean 3, adds (4 - 3) * 2 = 2, and the variance is 2 / (2 - 1) = 2.
        const double d = xi - r.emMeans[static_cast<std::size_t>(i)];
        // The diagonal count is raised only when j reaches i in the loop below, so the present
        // case is added by hand here.
        const int n = r.pairCounts[pk(i, i)] + 1;
        r.emMeans[static_cast<std::size_t>(i)] += d / n;
        r.patternSums[static_cast<std::size_t>(k) * p + i] += xi;
        for (int j = 0; j <= i; ++j) {
          if (!r.observed(k, j)) continue;
          const double xj = r.x(row, j);
          ++r.pairCounts[pk(i, j)];
          r.emCovariance[pk(i, j)] += (xj - r.emMeans[static_cast<std::size_t>(j)]) * d;
          r.patternCrossProducts[static_cast<std::size_t>(k) * r.packed() + pk(i, j)] += xi * xj;
        }
      }
  // A pair seen together in fewer than two cases gets covariance 0 instead of a division by zero.
  for (std::size_t e = 0; e < r.packed(); ++e)
    r.emCovariance[e] = r.pairCounts[e] >= 2 ? r.emCovariance[e] / (r.pairCounts[e] - 1) : 0.0;
}

std::string MakeMeansTable(const CZAVGridDoc& doc, int p, const std::int32_t* variables,
                           const std::int32_t* counts, const double* values) {
  std::string text;
  // Ten variables to a block, so 23 variables print as 10, 10 and 3. Without `counts` the line of
  // case numbers is left out; with it the numbers come from the diagonal of the packed pair
  // counts.
  for (int first = 0; first < p; first += 10) {
    const int last = std::min(p, first + 10);
    text += "\r\nVariable   ";
    for (int i = first; i < last; ++i)
      text += c_format(" %9s", doc.GetVariableName(variables[i] - 1).c_str());
    text += "\r\n";
    if (counts) {
      text += "No. Cases  ";
      for (int i = first; i < last; ++i) text += c_format("%10d", counts[packed_index(i, i)]);
      text += "\r\n";
    }
    text += "Mean       ";
    for (int i = first; i < last; ++i) text += c_format("%10.4f", values[i]);
    text += "\r\n";
  }
  return text;
}

std::string MakePatternReport(const CZAVGridDoc& doc, const EMImputationRecord& r) {
  const int p = r.p(), shown = std::min(p, kPatternColumns);
  std::string text = c_format(" Number of missingness patterns in the data .%7d\r\n", r.patternCount);
  text += "\r\n";
  text += c_format("In the summary of missingness patterns, %1s represents a missing value.\r\n", "M");
  text += "\r\n";
  text.append(25, ' ');
  text += "Variables";
  // The table rows begin with 25 characters before the first mark, so variable 100 stands in
  // column 125. The heading reaches that place with 25 blanks, the 9 letters of "Variables" and 90
  // more blanks, and puts the hundreds digit there.
  if (p >= 100) {
    text.append(90, ' ');
    text += '1';
  }
  text += "\r\n";
  std::string tens, units;
  for (int t = 1; t * 10 <= shown; ++t) {
    tens.append(9, ' ');
    tens += "1234567890"[(t - 1) % 10];
  }
  for (int j = 0; j < shown; ++j) units += "1234567890"[j % 10];
  text += c_format("   #        #       %1s    %s\r\n", "%", tens.c_str());
  text += c_format("Missing   Cases   Cases  %s\r\n", units.c_str());
  text += "-------   -----   -----\r\n";
  for (int k = 0; k < r.patternCount; ++k) {
    int missing = 0;
    std::string marks;
    for (int j = 0; j < p; ++j) {
      if (!r.observed(k, j)) ++missing;
      if (j < shown) marks += r.observed(k, j) ? ' ' : 'M';
    }
    const int n = r.patternSizes[static_cast<std::size_t>(k)];
    text += c_format("%7d%8d%8.2f  ", missing, n, 100.0 * n / r.usedCases);
    text += marks;
    text += "\r\n";
  }
  text += report_page_header();
  text += "\r\nVariable Means\r\n";
  text += MakeMeansTable(doc, p, r.variables.data(), r.pairCounts.data(), r.emMeans.data());
  text += "\r\nPairwise-Present Covariance Matrix\r\n";
  text += print_correlation_matrix(doc, p, r.variables.data(), r.emCovariance.data(), 0, -1);
  text += "\r\nSample Sizes for Each Pair of Variables\r\n";
  text += print_count_matrix(doc, p, r.variables.data(), r.pairCounts.data());
  return text;
}

// The start: the pairwise-present means; covariances over the pairs present
// with those means, divided by N - 1; missing cells at their means.
void ComputeStartValues(EMImputationRecord& r) {
  const int p = r.p();
  // This replaces the pairwise covariances, so the pattern report that prints them has to be made
  // first. Here every sum is divided by N - 1, however few pairs it holds, while the pairwise
  // matrix used each pair's own count.
  std::fill(r.emCovariance.begin(), r.emCovariance.end(), 0.0);
  for (int k = 0, row = 0; k < r.patternCount; ++k)
    for (int c = 0; c < r.patternSizes[static_cast<std::size_t>(k)]; ++c, ++row)
      for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j)
          if (r.observed(k, i) && r.observed(k, j))
            r.emCovariance[pk(i, j)] += (r.x(row, i) - r.emMeans[static_cast<std::size_t>(i)]) *
                                        (r.x(row, j) - r.emMeans[static_cast<std::size_t>(j)]);
  for (double& v : r.emCovariance) v /= r.usedCases - 1;
  for (int row = 0; row < r.usedCases; ++row)
    for (int j = 0; j < p; ++j)
      if (is_missing_marker(r.x(row, j))) r.x(row, j) = r.emMeans[static_cast<std::size_t>(j)];
}

// The working copy W of the old covariance matrix and the variables swept
// in it.
struct SweptCopy {
  std::vector<double> W, work, reference;
  std::vector<std::int32_t> states;
  std::vector<bool> swept;
  bool started = false;

  // Sweeps W to the observed variables of `observed`; false when a fresh
  // copy cannot be swept (singular).
  bool sweep_to(const std::vector<double>& sigma, const std::vector<bool>& observed, double tolerance) {
    const int p = static_cast<int>(observed.size());
    // A state of 1 asks for a sweep, -1 for undoing one, and 0 leaves the variable alone. With
    // variables 1 and 2 swept and 1 and 3 observed next, the states are {0, -1, 1}.
    if (started) {
      for (int j = 0; j < p; ++j)
        states[static_cast<std::size_t>(j)] =
            observed[static_cast<std::size_t>(j)] == swept[static_cast<std::size_t>(j)]
                ? 0
                : (observed[static_cast<std::size_t>(j)] ? 1 : -1);
      if (run(p, tolerance, false)) return true;
    }
    // First use, or the incremental sweep failed and may have left W half changed. Starting again
    // from sigma discards that state, with no variable marked as swept.
    started = true;
    W = sigma;
    swept.assign(static_cast<std::size_t>(p), false);
    for (int j = 0; j < p; ++j)
      states[static_cast<std::size_t>(j)] = observed[static_cast<std::size_t>(j)] ? 1 : 0;
    return run(p, kFreshTolerance, true);
  }
  bool run(int p, double tolerance, bool fresh) {
    // The requests are copied because the sweep changes `states`: an entry that was asked for and
    // comes back as 0 counts as done. `swept` therefore records what W really holds, even if some
    // pivots are left over.
    const std::vector<std::int32_t> asked = states;
    SweepResult result;
    if (sweep_packed(p, W.data(), states.data(), work.data(), reference.data(), tolerance, fresh ? 1 : 0,
                     &result) != 0)
      return false;
    for (int j = 0; j < p; ++j)
      if (asked[static_cast<std::size_t>(j)] != 0 && states[static_cast<std::size_t>(j)] == 0)
        swept[static_cast<std::size_t>(j)] = asked[static_cast<std::size_t>(j)] == 1;
    return result.pivots_left <= 0;
  }
};

// 1 converged, 0 not yet, -1 singular.
int EMIteration(EMImputationRecord& r, int t) {
  const int p = r.p();
  const std::size_t P = r.packed();
  // Before the first step a throwaway copy of the start covariances is swept on all variables. If
  // a pivot is left over the run ends before any estimate or cell has changed.
  if (t == 0) {
    std::vector<double> copy = r.emCovariance, work(static_cast<std::size_t>(p)),
                        reference(static_cast<std::size_t>(p));
    std::vector<std::int32_t> states(static_cast<std::size_t>(p), 1);
    SweepResult result;
    if (sweep_packed(p, copy.data(), states.data(), work.data(), reference.data(), r.sweepTolerance, 1,
                     &result) != 0 ||
        result.pivots_left > 0)
      return -1;
  }
  // The E step reads the old estimates while the new sums build up in r.emMeans and
  // r.emCovariance. After a return of -1 from the pattern loop those two hold partial sums and
  // must not be used.
  const std::vector<double> mu_old = r.emMeans, sigma_old = r.emCovariance;
  std::vector<double>& mu = r.emMeans;
  std::vector<double>& sigma = r.emCovariance;
  int first = 0;
  // Complete cases are pattern 0 and have nothing to impute, so their sums from
  // ComputePairwiseStatistics start the totals and their rows are skipped in each iteration.
  if (r.completeCases > 0) {
    std::copy_n(r.patternSums.begin(), p, mu.begin());
    std::copy_n(r.patternCrossProducts.begin(), P, sigma.begin());
    first = 1;
  } else {
    std::fill(mu.begin(), mu.end(), 0.0);
    std::fill(sigma.begin(), sigma.end(), 0.0);
  }
  // The swept copy lives for one iteration only, since the next one starts from a different
  // covariance matrix.
  SweptCopy w;
  w.work.assign(static_cast<std::size_t>(p), 0.0);
  w.reference.assign(static_cast<std::size_t>(p), 0.0);
  w.states.assign(static_cast<std::size_t>(p), 0);
  int row = r.pattern_start(first);
  for (int k = first; k < r.patternCount; ++k) {
    const int n = r.patternSizes[static_cast<std::size_t>(k)];
    // T1 and T2 start from the observed sums of the pattern. Entries touching a missing variable
    // are still 0 there, because ComputePairwiseStatistics skipped them, and are filled in below.
    std::vector<double> T1(r.patternSums.begin() + static_cast<std::ptrdiff_t>(k) * p,
                           r.patternSums.begin() + static_cast<std::ptrdiff_t>(k + 1) * p);
    std::vector<double> T2(r.patternCrossProducts.begin() + static_cast<std::ptrdiff_t>(k * P),
                           r.patternCrossProducts.begin() + static_cast<std::ptrdiff_t>((k + 1) * P));
    std::vector<bool> observed(static_cast<std::size_t>(p));
    for (int j = 0; j < p; ++j) observed[static_cast<std::size_t>(j)] = r.observed(k, j);
    if (!w.sweep_to(sigma_old, observed, r.sweepTolerance)) return -1;
    const auto W = [&](int i, int j) { return w.W[pk(i, j)]; };
    // After the sweep, W holds for two missing variables their covariance given the observed ones.
    // It is added once per case; without it the imputed values would make the variances too small.
    for (int a = 0; a < p; ++a)
      for (int b = 0; b <= a; ++b)
        if (!observed[static_cast<std::size_t>(a)] && !observed[static_cast<std::size_t>(b)])
          T2[pk(b, a)] = n * W(b, a);
    for (int c = 0; c < n; ++c, ++row)
      for (int a = 0; a < p; ++a) {
        if (observed[static_cast<std::size_t>(a)]) continue;
        // The conditional mean is the old mean plus the regression on the observed variables,
        // whose coefficients stand in the swept W. With means 10 and 5, an observed 7 and a
        // coefficient of 0.5, y = 10 + 2 * 0.5 = 11.
        double y = mu_old[static_cast<std::size_t>(a)];
        for (int b = 0; b < p; ++b)
          if (observed[static_cast<std::size_t>(b)])
            y += (r.x(row, b) - mu_old[static_cast<std::size_t>(b)]) * W(b, a);
        r.x(row, a) = y;
        T1[static_cast<std::size_t>(a)] += y;
        // Products with other missing variables take b up to a, whose cells this pass has already
        // filled for the row. Each pair is thus added once and with current values; observed
        // variables need no such order and follow in the next loop.
        for (int b = 0; b <= a; ++b)
          if (!observed[static_cast<std::size_t>(b)]) T2[pk(b, a)] += y * r.x(row, b);
        for (int b = 0; b < p; ++b)
          if (observed[static_cast<std::size_t>(b)]) T2[pk(b, a)] += y * r.x(row, b);
      }
    for (int j = 0; j < p; ++j) mu[static_cast<std::size_t>(j)] += T1[static_cast<std::size_t>(j)];
    for (std::size_t e = 0; e < P; ++e) sigma[e] += T2[e];
  }
  // The means must be finished first, as the covariances subtract their products. Two cases with
  // values 1 and 3 give 10 / 2 - 2 * 2 = 1.
  for (double& m : mu) m /= r.usedCases;
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j)
      sigma[pk(i, j)] =
          sigma[pk(i, j)] / r.usedCases - mu[static_cast<std::size_t>(i)] * mu[static_cast<std::size_t>(j)];
  // The change is relative to the old value, but that is never taken as smaller than 1, so
  // estimates near zero are judged by absolute change. From 50 to 50.04 is 0.0008 and passes the
  // 0.001 criterion.
  const auto changed = [&](double now, double old) {
    return std::fabs(now - old) / std::max(std::fabs(old), 1.0) > r.convergenceCriterion;
  };
  for (int i = 0; i < p; ++i)
    if (changed(mu[static_cast<std::size_t>(i)], mu_old[static_cast<std::size_t>(i)])) return 0;
  for (std::size_t e = 0; e < P; ++e)
    if (changed(sigma[e], sigma_old[e])) return 0;
  return 1;
}

// Result 0 still prints the estimates after the warning, while -1 prints none, as they may be
// partial sums.
std::string MakeEMResultReport(const CZAVGridDoc& doc, const EMImputationRecord& r, int result) {
  std::string text = report_page_header();
  if (result == -1) return text + "EM Imputation failed because of a singular matrix.\r\n";
  if (result == 0)
    text += c_format("Maximum likelihood algorithm did not converge in%4d iterations.\r\n", r.maxIterations);
  return text + "\r\nMaximum Likelihood Estimate of Means and Covariances\r\n" +
         MakeMeansTable(doc, r.p(), r.variables.data(), nullptr, r.emMeans.data()) +
         print_correlation_matrix(doc, r.p(), r.variables.data(), r.emCovariance.data(), 0, -1);
}

// The imputed cells, every column of the run in one step.
void WriteEMImputations(DataSheetAccess& sheet, const EMImputationRecord& r) {
  std::vector<ColumnCells> columns;
  // `row` runs through all patterns, also those where variable j is observed, to stay in step with
  // the data. The sheet row is found in two steps: with caseOrder[row] = 3 and caseRows[3] = 5 the
  // cell goes to sheet row 6. A variable without missing cells adds a column with an empty list.
  for (int j = 0; j < r.p(); ++j) {
    ColumnCells column{r.variables[static_cast<std::size_t>(j)], {}};
    for (int k = 0, row = 0; k < r.patternCount; ++k)
      for (int c = 0; c < r.patternSizes[static_cast<std::size_t>(k)]; ++c, ++row)
        if (!r.observed(k, j))
          column.cells.emplace_back(
              r.caseRows[static_cast<std::size_t>(r.caseOrder[static_cast<std::size_t>(row)])] + 1,
              r.caseData[static_cast<std::size_t>(row) * r.p() + j]);
    columns.push_back(std::move(column));
  }
  sheet.store_columns(columns);
  sheet.repaint_sheet();
}

}  // namespace

bool DoEMImputation(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables, bool show_matrix) {
  const CZAVGridDoc& doc = sheet.sheet_document();
  EMImputationRecord r;
  r.variables = variables;
  r.variableCount = static_cast<std::int32_t>(variables.size());
  r.showMatrix = show_matrix ? 1 : 0;
  std::string report = report_page_header() + "EM IMPUTATION OF MISSING DATA\r\n\r\n";
  int result = 0;
  try {
    const int loaded = LoadEMData(sheet, r);
    // Result 1 has already shown its own message, so only the failure is announced here.
    if (loaded == 2) message_box(str::kImputationNoMemory);
    if (loaded != 0) return false;
    SortMissingPatterns(r);
    report += report_selection_block(doc.GetTitle(), r.p(), sheet.row_count(), r.usedCases, -1) +
              c_format(" Number of cases with missing data ..........%7d\r\n", r.usedCases - r.completeCases);
    PermuteCaseRows(r);
    ComputePairwiseStatistics(r);
    report += MakePatternReport(doc, r);
    ComputeStartValues(r);
    // Stops at the first result other than 0. If it is still 0 after maxIterations, the last
    // estimates and imputed cells are used all the same, and the report says that the algorithm
    // did not converge.
    for (int t = 0; t < r.maxIterations && result == 0; ++t) result = EMIteration(r, t);
  } catch (const std::bad_alloc&) {
    message_box(str::kImputationNoMemory);
    return false;
  }
  report += MakeEMResultReport(doc, r, result);
  // The report text is complete before emCovariance goes to covariance_to_correlation, so it shows
  // covariances whatever that call does to the array.
  if (result != -1) {
    WriteEMImputations(sheet, r);
    if (r.showMatrix) {
      std::vector<double> deviations(static_cast<std::size_t>(r.p()));
      covariance_to_correlation(r.p(), r.emCovariance.data(), deviations.data());
      write_matrix_file(doc, r.p(), r.usedCases, r.variables.data(), r.emCovariance.data(), deviations.data(),
                        r.emMeans.data());
    }
  }
  // The cells are stored before the report is written, so a false return does not by itself mean
  // that the sheet is unchanged.
  if (!write_report(doc, report) || result == -1) return false;
  message_box(str::kEmImputationDone);
  return true;
}
