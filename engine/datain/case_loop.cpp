// The case loop of one group's raw data (RAWDAT): reading, selection and
// checks of the cases, the skipped-case report, case weights, and the
// complete-data moments, fourth-order moments, univariate table and
// Mardia's kurtosis that estimation and the report take from the data.
//
// Complete data (MISSING=COMPLETE) and pairwise-present data (MISSING=PAIR)
// are read in free format, under a FORMAT or from the data-sheet scratch
// file. A route that needs a subsystem this version does not hold
// (README.md lists them) ends the group with one listing line naming the
// option and NERR raised, before any case is read.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "datain/case_readers.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/data_scratch.h"
#include "report/interface_file.h"
#include "report/symmetric_print.h"
#include "robust/robust.h"
#include "tests/interactions.h"

namespace zav {
namespace {

// The next case of a replication's generated data kept in memory
// (run.ReplicationCases) in place of the free-format records of the data
// unit: true when the store stands for the unit, its records are still
// deferred, and its cases have the values of a case and were read back
// under the missing character in force; ieof 1 once its cases are taken
// (the end of the file).
bool stored_case(Run& run, double* x, int& ieof) {
  ReplicationCaseStore& s = run.ReplicationCases;
  const int unit = run.SPECIFICATIONS.IUNIT;
  if (s.unit != unit || unit == 0 || s.collecting || s.per_case != run.SPECIFICATIONS.IVB ||
      s.missing_char != run.SPECIFICATIONS.MissingChar || !run.units.has_deferred_records(unit))
    return false;
  const std::size_t n = static_cast<std::size_t>(s.per_case);
  if ((s.taken + 1) * n > s.read_back.size()) {
    ieof = 1;
    return true;
  }
  std::copy_n(s.read_back.data() + s.taken * n, n, x);
  ++s.taken;
  ieof = 0;
  return true;
}

bool not_built(Run& run, bool condition, const char* option) {
  if (!condition) return false;
  not_available(run, option, Unavailable::NotBuilt, true);
  return true;
}

bool missing_value(double x) { return !(std::fabs(x) < MissingDataMark); }

bool usable_weight(double w) { return w > 0 && w < MissingDataMark; }

// Whether the case loop reads the known groups of a MIXTURE= run's cases
// (CLUSTER= within the data record; the cases are read in group 1, whose
// record also holds a second data file's values after the file's own, so
// the later passes, which read the file's values alone, keep these).
bool known_memberships_read(const Run& run) {
  const SpecificationWords& s = run.SPECIFICATIONS;
  return s.MixtureCount > 0 && !run.SimPresent && s.ClusterVariable >= 1 && s.ClusterVariable <= s.IVB &&
         run.IGROUP == 1;
}

long packed(int i, int j) { return static_cast<long>(i) * (i - 1) / 2 + j - 1; }

// The 8-character labels of the model V's in ascending V number: the
// group's printed label list, which holds them in that order, or the V
// names when there is none.
std::string printed_labels(Run& run, const char* labels, int n) {
  if (labels != nullptr) return std::string(labels, 8L * n);
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> vars;
  for (int i = 0; i < b.NDV; ++i) vars.push_back(b.DVLIST[i]);
  for (int i = 0; i < b.NIV; ++i) vars.push_back(b.IVLIST[i]);
  std::sort(vars.begin(), vars.end());
  std::string out;
  for (int v : vars) {
    std::string label = "   V" + std::to_string(v);
    label.resize(8, ' ');
    out += label;
  }
  out.resize(8L * n, ' ');
  return out;
}

// The pairwise tables of a CV or RA analysis carry the unit constant
// appended after the model's V's (those models have no V999). The
// reordering printers build their codes from the model's V's alone, which
// would leave the constant's code unset and sort it first: here it takes
// the code 999, so it comes last, as V999 of a mean structure does, under
// its own label rather than the label list's next entry (an F). perm holds
// the 1-based source position of each printed position.
bool appended_constant(const BWVarsRecord& b) { return b.IANALY == 10 || b.IANALY == 11; }

struct ConstantLast {
  std::string labels;
  std::vector<std::int32_t> codes, perm;
};

ConstantLast constant_last(Run& run, const char* labels, int n) {
  const BWVarsRecord& b = run.BWVARS;
  ConstantLast c;
  std::vector<std::int32_t> built;
  for (int i = 0; i < b.NDV; ++i) built.push_back(b.DVLIST[i]);
  for (int i = 0; i < b.NIV; ++i) built.push_back(b.IVLIST[i]);
  // Positions the lists do not reach keep their place.
  for (int k = static_cast<int>(built.size()); k < n - 1; ++k) built.push_back(k + 1);
  built.resize(static_cast<std::size_t>(n) - 1);
  built.push_back(999);
  c.perm.resize(static_cast<std::size_t>(n));
  std::iota(c.perm.begin(), c.perm.end(), 1);
  std::stable_sort(c.perm.begin(), c.perm.end(), [&](std::int32_t x, std::int32_t y) {
    return built[static_cast<std::size_t>(x) - 1] < built[static_cast<std::size_t>(y) - 1];
  });
  for (std::int32_t q : c.perm) c.codes.push_back(built[static_cast<std::size_t>(q) - 1]);
  c.labels = printed_labels(run, labels, n - 1) + "   V999 ";
  return c;
}

// The packed matrix `source` in the printed order of `c`.
template <typename T>
std::vector<T> in_printed_order(const ConstantLast& c, const T* source) {
  const int n = static_cast<int>(c.perm.size());
  std::vector<T> out(static_cast<std::size_t>(n) * (n + 1) / 2 + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const int qi = c.perm[static_cast<std::size_t>(i) - 1], qj = c.perm[static_cast<std::size_t>(j) - 1];
      out[static_cast<std::size_t>(packed(i, j))] = source[packed(std::max(qi, qj), std::min(qi, qj))];
    }
  return out;
}

// A pairwise table after its heading line, and as an interface record of
// that name (42 characters).
void pairwise_table(Run& run, const std::string& heading, const std::function<void(double*)>& print, int n) {
  report_blank(run);
  report(run, "  " + heading);
  std::vector<double> result(static_cast<std::size_t>(n) * (n + 1) / 2 + 1);
  print(result.data());
  std::string name = heading;
  name.resize(42, ' ');
  ZVIDBL(run, name, result.data(), 1, n * (n + 1) / 2);
}

// The categories of the categorical variables (the leading columns of the
// N cases in d.CaseMatrix): GETCAT recodes them to category numbers, a
// missing value to 0, and CATHDR lists them with the categories' shares of
// all N cases.
void categories(Run& run, CaseLoopData& d, int N) {
  const BWVarsRecord& b = run.BWVARS;
  const int ncatv = b.CategoricalList[kMaxListVariables];
  std::vector<std::int32_t> codes(static_cast<std::size_t>(N) * static_cast<std::size_t>(ncatv));
  GETCAT(run, codes.data(), d.CaseMatrix, d.LD, N, run.Categories.data(), ncatv, MissingDataMark);
  std::vector<std::int32_t> measured(b.DVLIST, b.DVLIST + b.NDV);
  measured.insert(measured.end(), b.IVLIST, b.IVLIST + b.NIV);
  std::vector<std::int32_t> pos(static_cast<std::size_t>(ncatv));
  for (int k = 0; k < ncatv; ++k)
    pos[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::count_if(
        measured.begin(), measured.end(), [&](std::int32_t v) { return v <= b.CategoricalList[k]; }));
  const std::string labels = printed_labels(run, d.Labels, static_cast<int>(measured.size()));
  CATHDR(run, run.Categories.data(), categorical_stage_variables(b) - ncatv, N, codes.data(), d.LD,
         d.CaseMatrix, labels.data(), pos.data());
  category_totals(run);
}

// The auxiliary variables the cases carry: those of MISSING=TS.
int two_stage_auxiliaries(const Run& run) {
  return run.SPECIFICATIONS.MissingMode == kMissingTS ? run.BWVARS.NAUX : 0;
}

// What the incomplete-data route keeps for the rest of RAWDAT: the
// pattern-sorted cases and their pattern table, and the pair counts and
// weight totals.
struct IncompleteRoute {
  std::vector<double> sorted;  // the pattern-sorted cases
  std::vector<std::int32_t> bits, ends;
  MissingPatterns patterns;
  int complete = 0, incomplete = 0;
  long observed = 0;                    // cases times observed values, over the patterns
  std::vector<double> available_means;  // MISSING=ML: the available-case means
  std::vector<double> em_means;         // the means of the incomplete data, those of the EM under ML or TS
  std::vector<std::int32_t> counts;     // pair counts when the caller gives none
  std::vector<double> weights;          // pair weight totals when the caller gives none
  std::int32_t* pair_counts = nullptr;
  double* pair_weights = nullptr;
  std::vector<double> raw_categories;  // the categorical columns as read, for the case scratch
};

// MISSING=ML: the EM estimates of the saturated means and covariances
// (MEXPECT, from the available-case moments rescaled to n - 1) replace
// the moments and the means; warning 26 when they did not converge. The
// estimation takes -2 ln L at these moments (FUNSUB) as the saturated
// model's.
void saturated_moments(Run& run, CaseLoopData& d, IncompleteRoute& ir, int nvt, bool cons) {
  const int P = run.BWVARS.NVOBS + two_stage_auxiliaries(run);
  ir.available_means.assign(d.Means, d.Means + nvt);
  IncompleteData em{ir.sorted.data(), d.LD, ir.patterns, ir.complete, d.WeightTotal, run.IOUNIT.scratch28};
  int calls = 0;
  if (!MEXPECT(run, em, nvt, P, cons, d.Means, d.Moments, calls) && SHOWMSG(run, 2, 26)) {
    report_blank(run);
    report(run, " *** WARNING *** CALCULATION OF SATURATED MODEL DID NOT CONVERGE.");
    report(run, std::string(17, ' ') + "YOU MAY WANT TO INCREASE THE CONVERGENCE");
    report(run, std::string(17, ' ') + "CRITERION OR THE NUMBER OF ITERATIONS.");
  }
  std::copy(d.Means, d.Means + P, d.Means2);
}

// MISSING=TS: the asymptotic covariance matrix per case of the EM moments
// (TSINFO, with the room the caller left in d.TwoStageRoom) becomes the
// fourth-order moment matrix of the robust statistics. False after its
// error (room -1 on a shortage, else NERR raised).
bool two_stage_weights(Run& run, CaseLoopData& d, const IncompleteRoute& ir, int nvt) {
  IncompleteData em{const_cast<double*>(ir.sorted.data()),
                    d.LD,
                    ir.patterns,
                    ir.complete,
                    d.WeightTotal,
                    run.IOUNIT.scratch28};
  // A mean structure (ANALYSIS=MOMENT) takes the means as parameters too;
  // the constant, last in the moments, has no variance.
  const bool cons = run.BWVARS.IANALY == 1;
  TwoStageModel m;
  m.h = cons ? nvt - 1 : nvt;
  m.p = run.BWVARS.NVOBS;
  m.moment = cons;
  m.means = d.Means;
  m.cov = d.Moments;
  std::vector<double> gamma;
  if (!TSINFO(run, em, m, gamma, d.TwoStageRoom)) return false;
  std::copy(gamma.begin(), gamma.end(), d.Fourth);
  if (cons) {
    // The constant's row: 0 before its diagonal, 1 on it.
    const long r = static_cast<long>(m.p) * (m.p + 3) / 2 + 1;
    std::fill(d.Fourth + r * (r - 1) / 2, d.Fourth + r * (r + 1) / 2 - 1, 0.0);
    d.Fourth[r * (r + 1) / 2 - 1] = 1.0;
  }
  return true;
}

// MISSING=TS of a mean structure with auxiliary variables: the EM and the
// two-stage information run on the variables as the cases carry them, the
// model's, the auxiliary ones, the constant last; the model's moment
// matrix has the constant right after its own variables, so that its
// leading block is the one the model is fitted to. These move the
// constant of the `nvt` variables ahead of the auxiliary ones, in a
// packed matrix and in a vector.
template <typename T>
void constant_ahead(T* m, int nvt, int p) {
  if (m == nullptr) return;
  const auto from = [&](int i) { return i <= p ? i : i == p + 1 ? nvt : i - 1; };
  const std::vector<T> old(m, m + packed(nvt + 1, 1));
  for (int i = 1; i <= nvt; ++i)
    for (int j = 1; j <= i; ++j)
      m[packed(i, j)] =
          old[static_cast<std::size_t>(packed(std::max(from(i), from(j)), std::min(from(i), from(j))))];
}
template <typename T>
void constant_ahead_of_list(T* v, int nvt, int p) {
  if (v != nullptr) std::rotate(v + p, v + nvt - 1, v + nvt);
}

// The same for what the rest of RAWDAT reads: the moments, the pair
// tables, the per-variable moments and the selection list.
void constant_ahead(const Run& run, CaseLoopData& d, IncompleteRoute& ir, int nvt) {
  const int p = run.BWVARS.NVOBS;
  constant_ahead(d.Moments, nvt, p);
  constant_ahead(ir.pair_counts, nvt, p);
  constant_ahead(ir.pair_weights, nvt, p);
  for (double* v : {d.Means, d.Variances, d.Skewness, d.Kurtosis}) constant_ahead_of_list(v, nvt, p);
  constant_ahead_of_list(d.SelectionList, nvt, p);
  if (!ir.available_means.empty()) constant_ahead_of_list(ir.available_means.data(), nvt, p);
}

// The moments of incomplete data (MISSING=PAIR) for RAWDAT, once the N
// cases of the group are in d.CaseMatrix (reading order, missing values
// marked): the pattern order (the case numbers follow it), the
// available-case moments and the missingness summary, the means imputed
// into the case matrix, the fourth-order moments, the pairwise covariances
// rescaled to the divisor n - 1 of their own pair count, the pairwise
// tables. `used` receives the cases with a positive weight. Returns false
// after a failure of ORDER (NERR raised).
bool incomplete_moments(Run& run, CaseLoopData& d, IncompleteRoute& ir, int nvt, bool cons, bool weighted,
                        bool fourth, bool report_on, int& used, const std::function<void()>& full_fourth) {
  BWVarsRecord& b = run.BWVARS;
  const int N = d.Used, P = b.NVOBS + two_stage_auxiliaries(run), NV = b.NCASEV;
  const long nvt2 = static_cast<long>(nvt) * (nvt + 1) / 2;
  const int nwords = std::max<int>(b.NCASEB, (NV + 29) / 30);

  // Pattern order.
  ir.sorted.assign(static_cast<std::size_t>(d.LD) * NV, 0.0);
  ir.bits.assign(static_cast<std::size_t>(nwords) * N, 0);
  ir.ends.assign(static_cast<std::size_t>(N), 0);
  std::vector<std::int32_t> order(static_cast<std::size_t>(N), 0);
  std::vector<double> cp(static_cast<std::size_t>(nvt2) + 1), sums(static_cast<std::size_t>(nvt) + 1);
  std::unique_ptr<bool[]> present(new bool[static_cast<std::size_t>(NV) + 1]);
  std::int32_t none = 0;
  std::int32_t& bootstrap = run.SIMINF.MBB != 0 ? run.SIMINF.MBBTYPE : none;
  int ierr = 0;
  PatternOrder po{order.data(), ir.ends.data()};
  ORDER(run, d.CaseMatrix, d.LD, ir.sorted.data(), ir.bits.data(), po, bootstrap, ierr, ir.observed,
        OrderWork{cp.data(), sums.data(), present.get()});
  const int nfull = po.NFULL, npat = po.NPAT;
  if (ierr != 0) {
    ++run.NERR;
    return false;
  }
  std::vector<std::int32_t> numbers(d.CaseNumbers, d.CaseNumbers + N);
  for (int i = 0; i < N; ++i) d.CaseNumbers[i] = numbers[static_cast<std::size_t>(order[i] - 1)];
  ir.patterns = MissingPatterns{ir.bits.data(), nwords, ir.ends.data(), npat, NV, weighted ? NV : 0};
  ir.complete = nfull;
  ir.incomplete = N - nfull;
  if (d.KeepSorted) {
    d.SortedCases = ir.sorted;
    d.PatternEnds.assign(ir.ends.begin(), ir.ends.begin() + npat);
  }

  // Available-case moments.
  ir.pair_counts = d.Counts;
  if (ir.pair_counts == nullptr) {
    ir.counts.assign(static_cast<std::size_t>(nvt2), 0);
    ir.pair_counts = ir.counts.data();
  }
  ir.pair_weights = d.WeightSums;
  if (weighted && ir.pair_weights == nullptr) {
    ir.weights.assign(static_cast<std::size_t>(nvt2), 0.0);
    ir.pair_weights = ir.weights.data();
  }
  std::vector<double> third(static_cast<std::size_t>(nvt)), fourth4(static_cast<std::size_t>(nvt)),
      pair_means(static_cast<std::size_t>(nvt) * nvt);
  AvailableCaseMoments am;
  am.Means = d.Means;
  am.Variances = d.Variances;
  am.Third = third.data();
  am.Fourth = fourth4.data();
  am.Skewness = d.Skewness;
  am.Kurtosis = d.Kurtosis;
  am.PairCounts = ir.pair_counts;
  am.PairWeights = weighted ? ir.pair_weights : nullptr;
  am.PairMeans = pair_means.data();
  am.Covariances = d.Moments;
  RAWMIS(run, ir.sorted.data(), d.LD, N, nvt, P, cons, weighted, ir.patterns, am);
  used = am.UsedCases;
  d.WeightTotal = am.WeightTotal;
  // The sums of weights as read, for their table.
  if (weighted && d.WeightUnit != 1)
    for (long k = 0; k < nvt2; ++k) ir.pair_weights[k] /= d.WeightUnit;
  std::vector<std::int32_t> selection(d.SelectionList, d.SelectionList + nvt);
  if (report_on)
    PRPATT(run, ir.patterns, selection.data(), nvt, MissingnessCounts{N, am.UsedCases, ir.incomplete},
           bootstrap);
  // A thin pattern left unreported still takes the second transformation.
  if (bootstrap == -1) bootstrap = 2;
  // Categorical columns are recoded before the means are imputed: a
  // missing category stays 0, which every categorical estimator passes
  // over, and never becomes a fractional mean. The case scratch keeps the
  // codes as read, so a later pass recodes them as the first did. Only
  // MISSING=PAIR brings them here: the specification rules refuse
  // categorical variables under ML and TS (error 384).
  const int ncatv = b.CategoricalList[kMaxListVariables];
  if (ncatv > 0) {
    ir.raw_categories.assign(d.CaseMatrix, d.CaseMatrix + static_cast<std::size_t>(d.LD) * ncatv);
    categories(run, d, N);
  }
  IMPUTE(d.CaseMatrix, d.LD, N, P, MissingDataMark, d.Means);

  d.R1 = d.R2 = 0;
  const bool ml = run.SPECIFICATIONS.MissingMode == kMissingML,
             ts = run.SPECIFICATIONS.MissingMode == kMissingTS;
  if (ts) {
    // The two-stage method's weight matrix comes from the EM moments below.
  } else if (fourth && d.Fourth != nullptr && ml) {
    // ML: the fourth-order moments of the cases with the means imputed.
    full_fourth();
  } else if (fourth && d.Fourth != nullptr) {
    FRTHMIS(run, {ir.sorted.data(), d.LD, N, nvt, P, cons, weighted}, ir.patterns, d.Means, d.Moments,
            ir.pair_counts, d.Fourth);
    // The block of the pairs with the constant stays FRTHMIS's: the
    // covariance of the available-case means, N / (n_i n_j) times the sum
    // of d_i d_j over the cases observing both (N s_11 / n_1 for a
    // variance), and their third moments beside the covariances; the
    // pairwise covariances there would take no account of the cases a mean
    // misses. Only the constant's own row is set, as for complete data.
    if (cons) {
      const int kq = static_cast<int>(nvt2);
      for (int l = 1; l < kq; ++l) d.Fourth[packed(kq, l)] = 0;
      d.Fourth[packed(kq, kq)] = 1;
    }
  }

  // Each pairwise covariance to the divisor n - 1 of its own pair count;
  // the row of the constant keeps the means.
  for (int i = 1; i <= nvt; ++i)
    for (int j = 1; j <= i; ++j) {
      const int n = ir.pair_counts[packed(i, j)];
      if (cons && i == P + 1) continue;
      if (n > 1) d.Moments[packed(i, j)] *= static_cast<double>(n) / (n - 1);
    }
  std::copy(d.Means, d.Means + P, d.Means2);
  const bool moved = ts && cons && two_stage_auxiliaries(run) > 0;
  if (report_on) {
    // The tables show the model's variables, the auxiliary ones left out
    // (after the constant of a mean structure).
    std::vector<double> moments(d.Moments, d.Moments + nvt2);
    std::vector<std::int32_t> counts(ir.pair_counts, ir.pair_counts + nvt2);
    if (moved) {
      constant_ahead(moments.data(), nvt, b.NVOBS);
      constant_ahead(counts.data(), nvt, b.NVOBS);
    }
    const int shown = nvt - two_stage_auxiliaries(run);
    // A CV or RA analysis's constant has no label of its own: its list
    // holds one label fewer than the table shows.
    std::string labels = appended_constant(b) ? std::string() : printed_labels(run, d.Labels, shown);
    std::vector<std::int32_t> codes(static_cast<std::size_t>(shown) + 1),
        perm(static_cast<std::size_t>(shown) + 1);
    int mode = 1;
    if (appended_constant(b)) {
      const ConstantLast c = constant_last(run, d.Labels, shown);
      labels = c.labels;
      std::copy(c.codes.begin(), c.codes.end(), codes.begin());
      moments = in_printed_order(c, moments.data());
      counts = in_printed_order(c, counts.data());
      mode = 0;
    }
    pairwise_table(
        run, "PAIRWISE-PRESENT COVARIANCE MATRIX",
        [&](double* result) {
          if (mode == 0) std::copy(moments.begin(), moments.end() - 1, result);
          PRISYM(run, moments.data(), labels.data(), result, codes.data(), perm.data(), mode, shown);
        },
        shown);
    pairwise_table(
        run, "SAMPLE SIZES FOR EACH PAIR OF VARIABLES",
        [&](double* result) {
          PRSYMI(run, counts.data(), labels.data(), result, codes.data(), perm.data(), mode, shown);
        },
        shown);
  }
  if (ml || ts) saturated_moments(run, d, ir, nvt, cons);
  if (ts && fourth && d.Fourth != nullptr && !two_stage_weights(run, d, ir, nvt)) return false;
  if (moved) constant_ahead(run, d, ir, nvt);
  // Under ML the estimation fits the transformed cases themselves and takes
  // -2 ln L at these moments as the saturated model's, which only the EM
  // estimates maximise: they stay as they are, not standardised, their
  // means not set to 0. Under TS the two-stage covariance is that of these
  // EM moments of the z-scores (no correlation matrix): the model is
  // fitted to them as they are, not to their correlations, which it does
  // not describe.
  if (b.IANALY == -1 && !ml && !ts) STAND(d.Moments, nvt, d.IntWork, d.Moments);
  ir.em_means.assign(d.Means, d.Means + nvt);
  if (b.IANALY < 0 && !ml) {
    std::fill(d.Means, d.Means + P, 0.0);
    std::fill(d.Means2, d.Means2 + P, 0.0);
  }
  return true;
}

// Case-robust weighting (CR or HU) of complete data: the robust means and
// covariances replace the sample ones (with the constant among the
// variables also in its row of the moment matrix), the weights go into
// the last column of the case records and are listed; under HU the weight
// column then takes each case's distance for the Huber-type statistics.
// False when the weighting failed (its message printed, NERR raised).
bool case_robust_moments(Run& run, CaseLoopData& d, bool cons) {
  const BWVarsRecord& b = run.BWVARS;
  const int P = b.NVOBS, N = d.Used;
  CaseRobustMoments m;
  m.p = P;
  m.N = N;
  m.X = d.CaseMatrix;
  m.ld = d.LD;
  m.weight_column = b.NCASEV - 1;
  m.means = d.Means;
  m.moments = d.Moments;
  std::vector<double> distances(static_cast<std::size_t>(N));
  m.distances = distances.data();
  const int errors = run.NERR;
  if (run.SPECIFICATIONS.CaseWeighting == -2) {
    HUBRCOV(run, m, run.SPECIFICATIONS.HuberTuning > 0 ? run.SPECIFICATIONS.HuberTuning : 0.1);
  } else {
    // A group of a simulation may carry its own pair of constants.
    const auto& pair = run.SIMINF.CaseRobustPair[static_cast<std::size_t>(std::max(run.IGROUP, 1) - 1)];
    const double b1 = pair[0] > 0                               ? pair[0]
                      : run.SPECIFICATIONS.CrobustConstant1 > 0 ? run.SPECIFICATIONS.CrobustConstant1
                                                                : 2.0;
    const double b2 = pair[0] > 0 && pair[1] > 0                ? pair[1]
                      : run.SPECIFICATIONS.CrobustConstant2 > 0 ? run.SPECIFICATIONS.CrobustConstant2
                                                                : 1.25;
    RBSTCV(run, m, b1, b2, d.WeightScale);
  }
  if (run.NERR > errors) return false;
  if (cons)
    for (int j = 0; j < P; ++j) d.Moments[static_cast<long>(P) * (P + 1) / 2 + j] = d.Means[j];
  const std::string labels = printed_labels(run, d.Labels, P);
  PROBST(run, d.Means, d.Moments, P, d.SelectionList, labels.data());
  double* wcol = d.CaseMatrix + static_cast<long>(m.weight_column) * d.LD;
  SMLWTS(run, wcol, N, d.CaseNumbers);
  if (run.SPECIFICATIONS.CaseWeighting == -2) std::copy(distances.begin(), distances.end(), wcol);
  std::copy(d.Means, d.Means + P, d.Means2);
  return true;
}

// MULTILEVEL=ML reads complete, unweighted cases of a covariance or
// moment analysis. Of the others only the analysis reaches the case loop
// (a between group's other than COVARIANCE or MOMENT): the specification
// reader refuses missing data and case weights in multilevel runs.
bool incomplete_ml_pair(const Run& run) {
  const int ianaly = run.BWVARS.IANALY;
  return run.SPECIFICATIONS.MissingMode != kMissingComplete || run.SPECIFICATIONS.CaseWeighting != 0 ||
         (ianaly != 0 && ianaly != 1);
}

// The cluster record of an ML group, written by the multilevel pre-pass:
// the cluster variable, the leading clusters left out, the clusters'
// identifiers in the cluster order. A second data pass reads the records
// from the start again.
struct ClusterRecord {
  int variable = 0, skipped = 0;
  std::vector<std::int32_t> ids;
  std::unordered_map<std::int32_t, int> place;  // an identifier's first place, from 1
};

bool read_cluster_record(Run& run, ClusterRecord& out) {
  const int unit = run.IOUNIT.scratch28;
  std::vector<unsigned char> bytes;
  if (!run.units.read_unformatted(unit, bytes)) {
    run.units.rewind(unit);
    if (!run.units.read_unformatted(unit, bytes)) return false;
  }
  std::vector<std::int32_t> r(bytes.size() / sizeof(std::int32_t));
  if (r.size() < 3) return false;
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(r.size() * sizeof(std::int32_t)),
            reinterpret_cast<unsigned char*>(r.data()));
  const std::int32_t L = r[2];
  if (L < 0 || r.size() < static_cast<std::size_t>(L) + 3 || r[1] < 0 || r[1] > L) return false;
  if (r[0] < 1 || r[0] > run.SPECIFICATIONS.IVB) return false;
  out.variable = r[0];
  out.skipped = r[1];
  out.ids.assign(r.begin() + 3, r.begin() + 3 + L);
  for (int j = L; j >= 1; --j) out.place[out.ids[j - 1]] = j;
  return true;
}

// The cluster number (from 1, after the clusters left out) of a case's
// cluster value, or 0: a value beyond 2,000,000,000 in magnitude, an
// identifier not in the record or one of a cluster left out.
int cluster_number(const ClusterRecord& r, double v) {
  if (!(std::fabs(v) <= 2.0e9)) return 0;
  const auto at = r.place.find(static_cast<std::int32_t>(std::trunc(v)));
  return at != r.place.end() && at->second > r.skipped ? at->second - r.skipped : 0;
}

// The even group of an ML pair: its cases, the within group's list kept
// from the odd group's pass, and its own list become the pair's data.
bool two_level_pair_data(Run& run, const CaseLoopData& d, const std::vector<int>& clusters,
                         const ClusterRecord& record, int nvt, bool cons) {
  const int G = static_cast<int>(record.ids.size()) - record.skipped;
  TwoLevelCases in;
  in.data = d.CaseMatrix;
  in.ld = d.LD;
  in.cases = d.Used;
  in.clusters = G;
  in.cluster = clusters;
  in.grand_means = d.Means;
  in.total = d.Moments;
  const std::vector<int> within(run.TwoLevelWithinList.begin(), run.TwoLevelWithinList.end());
  const std::vector<int> between(d.SelectionList, d.SelectionList + nvt);
  const std::size_t pair = static_cast<std::size_t>((run.IGROUP - 1) / 2);
  if (run.TwoLevelPairs.size() <= pair) run.TwoLevelPairs.resize(pair + 1);
  in.ids.assign(record.ids.begin() + record.skipped, record.ids.end());
  return LVPREP(run, in, within, between, cons, run.TwoLevelPairs[pair]);
}

}  // namespace

DataScratchGroup case_loop_records(const Run& run, const CaseLoopData& d) {
  const BWVarsRecord& b = run.BWVARS;
  DataScratchGroup g;
  g.data_kind = 3;
  g.cases = d.CaseMatrix;
  g.ncases = d.Used;
  g.ldx = d.LD;
  g.nv_columns = b.NCASEV;
  g.means = d.Means;
  g.weight_total = d.WeightTotal;
  g.p = b.NV;
  g.statistics = d.UnivariateTable;
  g.nv = b.NV;
  g.case_vector = d.CaseNumbers;  // input case numbers, for the save file's order
  return g;
}

// RAWDAT: the case loop of the current group (run.BWVARS) into the slices of
// `d` (see CaseLoopData). Settings: VARIABLES= run.SPECIFICATIONS.IVB, CASES= run.SPECIFICATIONS.KNNN
// (below 1 read as 100000; on return the cases used, also in
// run.BWVARS.NCASES), data unit run.SPECIFICATIONS.IUNIT of kind run.SPECIFICATIONS.IFMT (1 free, 2
// FORMAT, 3 unformatted records of IVB reals), analysis run.BWVARS.IANALY,
// DELETE= run.SPECIFICATIONS.NDEL, WT= run.SPECIFICATIONS.CaseWeighting with WTN/WTE
// run.SPECIFICATIONS.CaseWeightKind, /SAVE external variable run.SAVOPT.SVEXTV. A row of the case matrix
// holds the P selected values, then the external variable (column P + 1), then the kurtosis contribution and
// the case weight (last column). MULTILEVEL= ML reads each case's cluster from the pre-pass's record on unit
// run.IOUNIT.scratch28 (a case of a cluster left out or unknown is
// skipped); the odd group of a pair keeps its list, the even group forms
// the pair's data (LVPREP) into run.TwoLevelPairs. Messages: error 58,
// warnings 31, 32, 33 (not in the even group of an ML pair), error 59;
// NERR raised on every error.
void RAWDAT(Run& run, CaseLoopData& d) {
  BWVarsRecord& b = run.BWVARS;
  const int ianaly = b.IANALY;
  // MISSING=ML and MISSING=TS come here with the covariance and moment
  // analyses and the centred or standardised cases (ANALYSIS=CENTER,
  // ZSCORE) alone: the specification reader turns every other analysis
  // into a covariance structure with its note 94 (a correlation structure
  // of incomplete data has no likelihood of its own here) and refuses
  // categorical variables with its error 384. A MULTILEVEL=MUML job never
  // reads cases here either: without a /MODEL section the job driver
  // stops it (error 108), with one it is estimated from the within and
  // between matrices of its generated model file.
  //
  // Of a MULTILEVEL=ML pair the reader refuses missing data (error 387),
  // case weights (389) and a job without a cluster variable (386), and
  // phase 1 one beyond the variables read (80); what remains is another
  // analysis than COVARIANCE or MOMENT, which the two-level likelihood,
  // of covariance and mean structures, does not take.
  if (not_built(run,
                run.SPECIFICATIONS.MultilevelMode == kMultilevelML &&
                    (incomplete_ml_pair(run) || run.SPECIFICATIONS.ClusterVariable < 1 ||
                     run.SPECIFICATIONS.ClusterVariable > run.SPECIFICATIONS.IVB),
                "MULTILEVEL=ML WITH MISSING DATA, CASE WEIGHTS OR THIS ANALYSIS") ||
      // Case-robust weighting of the centred or standardised cases
      // (ANALYSIS=CENTER, ZSCORE) weighs the transformed cases. The reader
      // refuses it for the other analyses (error 383); this stop guards
      // the case loop should one reach it: the robust moments' estimating
      // equations are of covariances and means, and nothing carries them
      // to correlations or to CV, RA and RM coefficients.
      not_built(run, run.SPECIFICATIONS.CaseWeighting < 0 && ianaly > 1,
                "WT=CROBUST OR HU WITH THIS ANALYSIS") ||
      // The cluster-based fourth moments are a step of complete data
      // alone; incomplete data take the pairwise Gamma (PAIR), the fourth
      // moments of the imputed cases (ML) or none (TS), and the robust
      // statistics of incomplete data the case scores or the two-stage
      // covariance, none of which is given a cluster form: the run stops
      // rather than print statistics that ignore the clusters it was
      // given.
      not_built(run,
                run.WTSWC != 0 && run.SPECIFICATIONS.ClusterVariable > 0 &&
                    run.SPECIFICATIONS.MissingMode != kMissingComplete,
                "WT=CLUSTER WITH MISSING DATA")) {
    run.RunTotals.RunCases = std::max(run.RunTotals.RunCases, run.SPECIFICATIONS.KNNN);
    return;
  }

  // Set-up.
  const bool cvrm = ianaly >= 10 && ianaly <= 12;
  // CV and RA models have no V999, but their means are needed: the unit
  // constant is appended to the moments for the accumulation.
  const bool appended = ianaly == 10 || ianaly == 11;
  bool cons = ianaly == 1 || ianaly == 3 || (ianaly >= 9 && ianaly <= 12);
  // Measured V's, V999 included; under MISSING=TS the auxiliary variables
  // follow the model's in the cases and the saturated moments.
  int nvt = b.NV + (appended ? 1 : 0) + two_stage_auxiliaries(run);
  const long nvt2 = static_cast<long>(nvt) * (nvt + 1) / 2;
  const int nsel = cons ? nvt - 1 : nvt;
  const int P = b.NVOBS;
  const int NV = b.NCASEV;
  const long nstar = nvt2;
  const long nfourth = nstar * (nstar + 1) / 2;
  const bool weighted = run.SPECIFICATIONS.CaseWeighting >= 1;
  // /TECHNICAL WT=C...: the fourth-order moments from the sums of the
  // clusters of CLUSTER='s variable, for complete data.
  const bool cluster_fourth = run.WTSWC != 0 && run.SPECIFICATIONS.ClusterVariable > 0 &&
                              run.SPECIFICATIONS.ClusterVariable <= run.SPECIFICATIONS.IVB &&
                              run.SPECIFICATIONS.MissingMode == kMissingComplete;
  std::vector<double> cluster_values;
  // A MIXTURE= run with CLUSTER=: each case's known group (its value of the
  // cluster variable, truncated, when it names a group; else 0, free), in
  // the order of the cases kept, which the case file follows.
  const bool mixture_known = known_memberships_read(run);
  if (mixture_known) run.MixtureKnown.clear();
  const bool fourth = d.FourthWanted && !run.SPECIFICATIONS.BinaryList;
  const bool corrlike = ianaly == 2 || ianaly == 3;
  std::vector<int> kdiag(nvt);
  for (int i = 1; i <= nvt; ++i) kdiag[i - 1] = i * (i + 1) / 2;
  if (run.SPECIFICATIONS.KNNN < 1) run.SPECIFICATIONS.KNNN = 100000;
  const int wanted = run.SPECIFICATIONS.KNNN;
  const bool incomplete_data = run.SPECIFICATIONS.MissingMode != kMissingComplete;
  // Weights as read (WT=) of incomplete data are scaled to sum to the
  // cases they weigh, as WTN= scales them: the available-case moments
  // divide each pair's weighted sums by its case count, so the weights'
  // unit would otherwise scale the moments, their Gamma and the EM
  // estimates. Complete data divide by the weights' sum and stay as read.
  const bool normalise = weighted && (run.SPECIFICATIONS.CaseWeightKind > 0 || incomplete_data);
  // The pattern summary and the pairwise tables: when the listing is on, or
  // in the first pass and replication.
  const bool report_on = run.item(OUT_LISTING) != 0 || (run.SIMINF.CURREP <= 1 && run.DataPass <= 1);
  std::fill(d.Moments, d.Moments + nvt2, 0.0);
  SETDAX(run, d.SelectionList);

  // Reading the cases.
  const int scratch = run.IOUNIT.scratch11;
  if (run.units.is_open(scratch)) run.units.rewind(scratch);
  if (run.IGROUP == 1 && run.units.is_open(run.IOUNIT.scratch29)) run.units.rewind(run.IOUNIT.scratch29);
  // A run of level passes reads the level of its pass from the first case
  // on.
  const bool hlm = level_passes(run) && run.SPECIFICATIONS.ClusterVariable >= 1 &&
                   run.SPECIFICATIONS.ClusterVariable <= run.SPECIFICATIONS.IVB;
  const bool level_known = run.DataPass >= 1 && run.DataPass <= static_cast<int>(run.LevelValues.size());
  const std::int32_t level = level_known ? run.LevelValues[static_cast<std::size_t>(run.DataPass) - 1] : 0;
  if (hlm) run.units.rewind(run.SPECIFICATIONS.IUNIT);
  // MULTILEVEL=ML: each case's cluster from the pre-pass's record; the
  // within group (odd) of a pair reports its skipped cases, the between
  // group reads the same ones.
  const bool ml_pair = run.SPECIFICATIONS.MultilevelMode == kMultilevelML;
  const bool between_group = ml_pair && run.IGROUP % 2 == 0;
  ClusterRecord clusters;
  std::vector<int> case_clusters;
  if (ml_pair && !read_cluster_record(run, clusters)) {
    report(run, " *** ERROR *** CANNOT READ SCRATCH DATA FILE.");
    ++run.NERR;
    run.RunTotals.RunCases = std::max(run.RunTotals.RunCases, run.SPECIFICATIONS.KNNN);
    return;
  }
  d.Used = d.Skipped = 0;
  if (d.ReuseCases) d.Used = std::clamp(b.NCASES, 0, d.LD);
  d.WeightTotal = 0;
  d.WeightUnit = 1;
  if (run.SPECIFICATIONS.IVB < 1) {
    if (SHOWMSG(run, 1, 58)) {
      report_blank(run);
      report(run, "*** ERROR *** NUMBER OF VARIABLES NOT SPECIFIED.");
    }
    ++run.NERR;
    run.RunTotals.RunCases = std::max(run.RunTotals.RunCases, run.SPECIFICATIONS.KNNN);
    return;
  }
  const int products = run.CvRmSettings.ProductTerms;
  const int base = nsel - products;  // values taken from the input
  double sw = 0, sw2 = 0;
  int weighed = 0;  // cases whose weight enters the normalisation
  std::string rec;
  std::vector<double> row(NV);
  for (int c = 1; !d.ReuseCases && c <= wanted; ++c) {
    int ieof = 0;
    if (run.SPECIFICATIONS.IFMT == 1 && stored_case(run, d.Input, ieof)) {
      // A replication's generated case, kept in memory.
    } else if (run.SPECIFICATIONS.IFMT == 1) {
      REDFRE(run, d.Input, run.SPECIFICATIONS.IVB, run.SPECIFICATIONS.IUNIT, rec, kRecordLimit, ieof);
    } else if (run.SPECIFICATIONS.IFMT == 2) {
      REDFMT(run, d.Input, run.SPECIFICATIONS.IVB, run.SPECIFICATIONS.IUNIT, rec, d.FMTKOD, ieof);
    } else {
      const std::size_t bytes = sizeof(double) * run.SPECIFICATIONS.IVB;
      const long long got = run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, d.Input, bytes);
      ieof = got < 0 ? 1 : got < static_cast<long long>(bytes) ? 2 : 0;
    }
    if (ieof == 1) {
      if (c == 1) run.DataExhausted = true;
      if (SHOWMSG(run, 2, 31)) {
        report_blank(run);
        report(run, "*** WARNING *** USER SPECIFIED" + edit_count(wanted, 7) + " INPUT CASES, BUT ONLY" +
                        edit_count(d.Used, 6));
        report(run, std::string(17, ' ') + "CASES WERE FOUND IN DATA FILE.");
        report(run, std::string(17, ' ') + "THE LATTER NUMBER WILL BE USED TO COMPUTE CHI-SQUARES.");
      }
      break;
    }
    if (ieof == 2) {
      if (SHOWMSG(run, 2, 32)) {
        report_blank(run);
        report(run, "*** WARNING *** INVALID DATA IN CASE # " + edit_I(c, 5) + ", THIS CASE IS SKIPPED.");
      }
      continue;
    }
    // HLM keeps the cases of its pass's level; a cluster value beyond
    // 2,000,000,000 is listed as skipped in the first pass only.
    if (hlm) {
      const double v = d.Input[run.SPECIFICATIONS.ClusterVariable - 1];
      if (std::fabs(v) > 2.0e9) {
        if (run.DataPass <= 1) {
          if (d.Skipped < d.LD) d.SkipList[d.Skipped] = c;
          ++d.Skipped;
        }
        continue;
      }
      if (!level_known || static_cast<std::int32_t>(std::trunc(v)) != level) continue;
    }
    const auto del_end =
        run.SPECIFICATIONS.NDEL.begin() +
        std::clamp(run.SPECIFICATIONS.NODEL, 0, static_cast<int>(run.SPECIFICATIONS.NDEL.size()));
    if (std::find(run.SPECIFICATIONS.NDEL.begin(), del_end, c) != del_end) continue;
    // A random partition keeps the pooled cases drawn into this group.
    if (run.SIMINF.PARTITION && run.SPECIFICATIONS.IFMT == 3 &&
        static_cast<std::size_t>(c) <= run.PartitionGroups.size() &&
        run.PartitionGroups[static_cast<std::size_t>(c - 1)] != run.IGROUP)
      continue;
    if (d.VProducts != nullptr && run.INTCOM.VProductCount > 0 &&
        static_cast<int>(run.InteractionMeans.size()) >= run.SPECIFICATIONS.IVB)
      INTFLL(run.INTCOM.VProductCount, d.VProducts, d.VProductWeights, run.InteractionMeans.data(),
             MissingDataMark, run.SPECIFICATIONS.IVB, d.Input);

    std::fill(row.begin(), row.end(), 0.0);
    bool allmiss = true, anymiss = false;
    // The external variable has its own column, so that the weight stays in
    // the last column that the moment routines read.
    if (run.SAVOPT.SVEXTV > 0 && P < NV) row[P] = d.Input[run.SAVOPT.SVEXTV - 1];
    if (weighted) {
      const double w = d.Input[run.SPECIFICATIONS.CaseWeighting - 1];
      row[NV - 1] = w;
      anymiss = !(w > 0) || w >= MissingDataMark;
    }
    for (int i = 1; i <= base; ++i) {
      const double x = d.Input[d.SelectionList[i - 1] - 1];
      row[i - 1] = x;
      if (missing_value(x)) {
        anymiss = true;
      } else {
        allmiss = false;
      }
    }
    const int cluster = ml_pair ? cluster_number(clusters, d.Input[clusters.variable - 1]) : 0;
    if (allmiss || (anymiss && !incomplete_data) || (ml_pair && cluster == 0)) {
      if (d.Skipped < d.LD) d.SkipList[d.Skipped] = c;
      ++d.Skipped;
      continue;
    }
    // Products of the base variables fill the places after them.
    if (products > 0) {
      int k = base;
      for (int j = 2; j <= base; ++j)
        for (int i = 1; i < j && k < nsel; ++i) {
          ++k;
          row[k - 1] = missing_value(row[i - 1]) || missing_value(row[j - 1]) ? MissingDataMark
                                                                              : row[i - 1] * row[j - 1];
        }
    }
    if (d.Used >= d.LD) break;  // the caller's case capacity is full
    d.CaseNumbers[d.Used] = c;
    if (ml_pair) case_clusters.push_back(cluster);
    if (cluster_fourth) cluster_values.push_back(d.Input[run.SPECIFICATIONS.ClusterVariable - 1]);
    if (mixture_known) {
      const double v = d.Input[run.SPECIFICATIONS.ClusterVariable - 1];
      const bool group = std::fabs(v) <= 2.0e9 && std::trunc(v) >= 1 && std::trunc(v) <= run.NGRDEF;
      run.MixtureKnown.push_back(group ? static_cast<int>(std::trunc(v)) : 0);
    }
    for (int j = 0; j < NV; ++j) d.CaseMatrix[static_cast<long>(j) * d.LD + d.Used] = row[j];
    ++d.Used;
    // Only usable weights enter the normalisation: under MISSING=PAIR a case
    // with a missing or non-positive weight is kept but enters no moment.
    if (normalise && usable_weight(row[NV - 1])) {
      sw += row[NV - 1];
      sw2 += row[NV - 1] * row[NV - 1];
      ++weighed;
    }
  }

  // Skipped cases.
  if (d.Skipped > 0 && !between_group && SHOWMSG(run, 2, 33)) {
    report_blank(run);
    report(run, "*** WARNING ***" + edit_count(d.Skipped, 6) + " CASES ARE SKIPPED BECAUSE" +
                    (incomplete_data ? " ALL VARIABLES ARE MISSING--" : " A VARIABLE IS MISSING--"));
    const int listed = std::min(d.Skipped > 100 ? 50 : d.Skipped, d.LD);
    for (int k = 0; k < listed; k += 10) {
      std::string line = " ";
      for (int m = k; m < std::min(k + 10, listed); ++m) line += edit_I(d.SkipList[m], 6);
      report(run, line);
    }
    if (d.Skipped > 100) report(run, "TO SEE ALL SKIPPED CASES, USE ZAV FOR WINDOWS.");
  }
  const int N = d.Used;
  if (N <= 1) {
    if (SHOWMSG(run, 1, 59)) {
      report_blank(run);
      report(run, "*** ERROR *** AT MOST ONE USABLE CASE WAS FOUND IN GROUP" + edit_I(run.IGROUP, 3));
    }
    ++run.NERR;
    run.RunTotals.RunCases = std::max(run.RunTotals.RunCases, run.SPECIFICATIONS.KNNN);
    return;
  }
  run.SPECIFICATIONS.KNNN = N;
  b.NCASES = N;
  if (normalise && weighed > 0) {
    const double factor = run.SPECIFICATIONS.CaseWeightKind == 2 ? sw / sw2 : weighed / sw;
    if (run.SPECIFICATIONS.CaseWeightKind == 0) d.WeightUnit = factor;
    double* wcol = d.CaseMatrix + static_cast<long>(NV - 1) * d.LD;
    for (int r = 0; r < N; ++r)
      if (usable_weight(wcol[r])) wcol[r] *= factor;
  }
  if (ianaly < 0) ZTRAN(run, d.LD, NV, ianaly, d.CaseMatrix);

  // Moments.
  double* m3 = d.Work;
  double* m4 = m3 + nvt;
  double* rowwork = m4 + nvt;
  double* z = rowwork + NV;
  double* dev = z + nstar;
  double* mwork = dev + nvt;
  const UnivariateMoments um{d.Means, d.Variances, d.Skewness, d.Kurtosis};
  const FourthMomentCases fourth_cases{
      static_cast<int>(nfourth), nvt, d.LD, d.CaseMatrix, d.Means, cons, d.Fourth, dev};
  IncompleteRoute ir;
  int positive = N;  // cases with a positive weight (incomplete data)
  if (incomplete_data) {
    const auto full_fourth = [&] {
      KurtosisRatios ratios;
      FRTHFUL(run, fourth_cases, rowwork, z, kdiag.data(), nullptr, weighted, d.Moments, corrlike, ratios);
      d.R1 = ratios.R1;
      d.R2 = ratios.R2;
      if (cons) UMOMNT(d.Moments, d.Fourth, P, static_cast<int>(nstar));
    };
    if (!incomplete_moments(run, d, ir, nvt, cons, weighted, fourth, report_on, positive, full_fourth)) {
      run.RunTotals.RunCases = std::max(run.RunTotals.RunCases, run.SPECIFICATIONS.KNNN);
      return;
    }
    // The auxiliary variables have done their part in the saturated
    // moments; the tables and statistics below are the model's.
    nvt -= two_stage_auxiliaries(run);
  } else {
    const bool counting = d.KurtosisCode == -9;
    RAWFUL(run, CaseRows{d.CaseMatrix, d.LD, N}, nvt, cons, weighted,
           PairMoments{d.Moments, counting ? d.Counts : nullptr, d.WeightSums}, um, m3, m4);
    if (weighted)
      for (int r = 0; r < N; ++r) {
        const double w = d.CaseMatrix[static_cast<long>(NV - 1) * d.LD + r];
        if (w > 0) d.WeightTotal += w;
      }
    else
      d.WeightTotal = N;
    d.R1 = d.R2 = 0;
    if (fourth && cluster_fourth) {
      std::vector<double> sums(static_cast<std::size_t>(nstar)), total(static_cast<std::size_t>(nstar));
      std::vector<int> order(static_cast<std::size_t>(N)), bounds(static_cast<std::size_t>(N));
      FRTHCLS(run, fourth_cases, sums.data(), total.data(), cluster_values.data(), order.data(),
              bounds.data());
      if (cons) d.Fourth[nfourth - 1] = 1.0;
    } else if (fourth) {
      // Weights as read (WT=) enter as if scaled to sum to N, as WTN=
      // scales them: the weighted moments do not move with the weights'
      // unit, so neither may the asymptotic covariance of those moments.
      FourthMomentCases scaled = fourth_cases;
      if (weighted && !normalise && d.WeightTotal > 0) scaled.WeightScale = N / d.WeightTotal;
      KurtosisRatios ratios;
      FRTHFUL(run, scaled, rowwork, z, kdiag.data(), nullptr, weighted, d.Moments, corrlike, ratios);
      d.R1 = ratios.R1;
      d.R2 = ratios.R2;
      if (cons) UMOMNT(d.Moments, d.Fourth, P, static_cast<int>(nstar));
    }
    // CV, RA and RM analyse the moments with divisor N.
    if (!cvrm && N - 1 > 0) {
      const double f = static_cast<double>(N) / (N - 1);
      for (int i = 1; i <= P; ++i)
        for (int j = 1; j <= i; ++j) d.Moments[i * (i - 1) / 2 + j - 1] *= f;
    }
    std::copy(d.Means, d.Means + P, d.Means2);
    if (ianaly == -1) STAND(d.Moments, nvt, d.IntWork, d.Moments);
  }

  // The sample means stay those of the univariate table and of Mardia's
  // coefficient when case-robust ones replace them. Incomplete data keep
  // their means (the EM's under ML or TS) also when ANALYSIS=CENTER sets
  // the analysed ones to 0: the centring took the available-case means.
  std::vector<double> sample_means(d.Means, d.Means + nvt);
  if (incomplete_data) std::copy(ir.em_means.begin(), ir.em_means.begin() + nvt, sample_means.begin());
  if ((run.SPECIFICATIONS.CaseWeighting < 0 || d.RobustRequested) && !incomplete_data &&
      !case_robust_moments(run, d, cons)) {
    run.RunTotals.RunCases = std::max(run.RunTotals.RunCases, run.SPECIFICATIONS.KNNN);
    return;
  }

  // The cases for the later passes: incomplete data with the means imputed.
  // A record a case: held, they reach the file in large writes.
  if (run.units.is_open(scratch)) {
    run.units.hold_records(scratch);
    for (int r = 0; r < N; ++r) {
      for (int j = 0; j < NV; ++j) rowwork[j] = d.CaseMatrix[static_cast<long>(j) * d.LD + r];
      for (std::size_t j = 0; j * d.LD < ir.raw_categories.size(); ++j)
        rowwork[j] = ir.raw_categories[j * d.LD + static_cast<std::size_t>(r)];
      run.units.write_unformatted(scratch, rowwork, sizeof(double) * NV);
    }
    run.units.flush_records(scratch);
  }
  if (incomplete_data && weighted && report_on) {
    std::string labels = appended ? std::string() : printed_labels(run, d.Labels, nvt);
    std::vector<std::int32_t> codes(static_cast<std::size_t>(nvt) + 1),
        perm(static_cast<std::size_t>(nvt) + 1);
    std::vector<double> ordered;
    if (appended) {
      const ConstantLast c = constant_last(run, d.Labels, nvt);
      labels = c.labels;
      std::copy(c.codes.begin(), c.codes.end(), codes.begin());
      ordered = in_printed_order(c, ir.pair_weights);
    }
    pairwise_table(
        run, "SUMS OF WEIGHTS FOR EACH PAIR OF VARIABLES",
        [&](double* result) {
          if (appended) std::copy(ordered.begin(), ordered.end() - 1, result);
          PRISYM(run, ir.pair_weights, labels.data(), result, codes.data(), perm.data(), appended ? 0 : 1,
                 nvt);
        },
        nvt);
  }

  // Kurtosis summary and standard deviations: the SD is the root of the
  // variable's own second moment rescaled to the divisor n - 1, n the cases
  // of the whole group or, for incomplete data, those of the variable;
  // CV, RA and RM keep the divisor N of their moments. The constant
  // appended for CV and RA leaves the moments here.
  if (appended) {
    cons = false;
    --nvt;
  }
  const double floor = -6.0 / (P + 2);
  double sumk = 0, sumk2 = 0;
  std::vector<std::int32_t> own(static_cast<std::size_t>(nvt), N);
  for (int i = 1; i <= nvt; ++i) {
    if (i <= P) {
      sumk += d.Kurtosis[i - 1];
      sumk2 += std::max(d.Kurtosis[i - 1], floor);
    }
    if (incomplete_data) own[i - 1] = ir.pair_counts[packed(i, i)];
    const int n = own[i - 1];
    const double fac = cvrm && !incomplete_data ? 1.0 : n > 1 ? static_cast<double>(n) / (n - 1) : 0.0;
    d.SD[i - 1] = std::sqrt(std::fabs(fac * d.Variances[i - 1]));
  }
  d.MeanScaledKurtosis = P > 0 ? sumk / (3.0 * P) : 0;
  d.AdjustedKurtosis = P > 0 ? sumk2 / (3.0 * P) : 0;

  // The univariate table in ascending input-variable order.
  if (ianaly == 3 && cons) d.SD[P] = 1;
  std::int32_t* order = d.IntWork;
  SORTIV(d.SelectionList, nvt, order);
  // The univariate table holds the sample statistics: under ML the
  // available-case means, not the EM estimates.
  UnivariateMoments table = um;
  table.MEANS = sample_means.data();
  if (!ir.available_means.empty()) table.MEANS = ir.available_means.data();
  UNISAV(order, nvt, P, cons, incomplete_data, N, table, d.SD, own.data(), d.UnivariateTable);

  // Mardia's kurtosis, which pairwise-present data do not have; under ML
  // from the cases with their conditional expectations.
  d.R1Copy = d.R1;
  if (!incomplete_data || run.SPECIFICATIONS.MissingMode == kMissingML ||
      run.SPECIFICATIONS.MissingMode == kMissingTS) {
    const MardiaInputs in{incomplete_data ? ir.sorted.data() : d.CaseMatrix,
                          d.LD,
                          N,
                          d.CaseNumbers,
                          sample_means.data(),
                          d.Moments,
                          d.MeanScaledKurtosis,
                          d.AdjustedKurtosis,
                          dev,
                          z,
                          mwork};
    MardiaResults out{d.Mardia,      d.NormalizedMardia, d.Top,         d.TopCases,
                      d.MardiaKappa, d.KappaUsed,        d.KurtosisCode};
    MARDIA(run, in, out);
    d.Mardia = out.G;
    d.NormalizedMardia = out.Z;
    d.MardiaKappa = out.KM;
    d.KappaUsed = out.KC;
    d.KurtosisCode = out.CODE;
  }

  // The categories of the categorical variables (the leading columns);
  // incomplete data had them before the means were imputed.
  if (b.CategoricalList[kMaxListVariables] > 0 && !incomplete_data) categories(run, d, N);

  // An ML pair: the within group's list for its between group, which
  // forms the pair's data from the cases.
  if (ml_pair && !between_group) {
    run.TwoLevelWithinList.clear();
    for (int i = 0; i < nsel; ++i) run.TwoLevelWithinList.push_back(d.SelectionList[i]);
  }
  if (between_group) {
    if (!two_level_pair_data(run, d, case_clusters, clusters, nvt, cons)) {
      run.RunTotals.RunCases = std::max(run.RunTotals.RunCases, run.SPECIFICATIONS.KNNN);
      return;
    }
  }

  // The CV, RA and RM analyses of complete data write their records with
  // the matrix to be analysed, once the fitting order is known (BENWEE).
  bool written = true;
  if (run.units.is_open(run.IOUNIT.scratch29) && !(cvrm && !incomplete_data)) {
    DataScratchGroup g = case_loop_records(run, d);
    g.order = d.IntWork;
    if (incomplete_data) {
      g.cases = ir.sorted.data();
      g.pattern_bits = ir.patterns.bits;
      g.pattern_words = ir.patterns.words;
      g.npatterns = ir.patterns.count;
      g.incomplete_cases = ir.incomplete;
      g.complete_cases = ir.complete;
      g.observed_values = run.SPECIFICATIONS.MissingMode == kMissingML ? static_cast<int>(ir.observed) : 0;
      g.pattern_counts = ir.patterns.ends;
      // The cases keep their own origin: beside them the EM means, also
      // when ANALYSIS=CENTER set the analysed means to 0 (the patterns'
      // tests of equal means read the two together).
      if (!ir.em_means.empty()) g.means = ir.em_means.data();
    }
    // A failed write has ended the job (NERR raised, the unit's message
    // listed): the group goes no further.
    written = RITEDA(run, g, run.IOUNIT.scratch29);
  }
  if (written && ianaly == 3) b.NIV = 0;
  // Incomplete data: the cases that count are those with a positive weight.
  if (incomplete_data) run.SPECIFICATIONS.KNNN = positive;
  run.RunTotals.RunCases = std::max(run.RunTotals.RunCases, run.SPECIFICATIONS.KNNN);
}

}  // namespace zav
