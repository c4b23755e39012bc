// The nonparametric run over a data sheet: the used cases, the requested
// rank tests of every pair of test variables, Kruskal-Wallis per variable
// across the groups, Friedman over all variables, and their report.
#include <QString>
#include <algorithm>
#include <new>

#include "datasheet/grid_doc.h"
#include "datasheet/working_memory.h"
#include "platform/message_box.h"
#include "statistics/nonparametric_tests.h"
#include "statistics/statistics.h"

namespace nonparametric {

namespace {

// Runs the requested rank tests over one data sheet and writes a single text report.
// DoNonparametricTests settles which cases count, codes the groups, loads columns, fills a
// NonparametricJob with the results, and then hands the job to the section functions, which only
// read it. The order matters: the case flags fix N, and the group codes and all columns are read
// under the same flags, so position c means the same case in each of them. A cancel or failure on
// the way returns before write_report, so no partial report is written.
constexpr int kMaxGroups = 15;

// What one run works on: each run makes its own, nothing outlives it.
struct NonparametricJob {
  // N counts the cases the pair tests and Kruskal-Wallis work on, Nc those complete on every test
  // variable; p is the number of test variables and K the number of groups, 0 without grouping.
  int N = 0, Nc = 0, p = 0, K = 0;
  // `flags` has an entry for each sheet row, `group` one for each used case, holding 0 to K - 1.
  std::vector<std::int32_t> flags, group;
  std::vector<std::string> labels;
  // Every test variable's column when Friedman needs them all; else the
  // row and column variables of a pair, or one column for Kruskal-Wallis.
  std::vector<std::vector<double>> columns;
  // True when columns[v] is test variable v for the whole run; otherwise the slots are reloaded as
  // the pair loop moves on.
  bool all_kept = false;
  // Pair results at packed_index(i, j).
  std::vector<std::int32_t> nonzero, positive;
  std::vector<double> sign_p, T, wilcoxon_p, tau, tau_p, rho, rho_p, D, D_p;
  // One result per test variable in request order, filled only when a grouping variable is in use.
  std::vector<KruskalWallisResult> kruskal;
  std::vector<double> friedman;
};

std::string line(const std::string& text) { return text + "\r\n"; }

// The coefficients are printed for any N, their p-values only from `threshold` used cases on: with
// a threshold of 10, a run of 9 cases gets the sentence instead of the second matrix.
std::string matrix_section(const CZAVGridDoc& doc, const NonparametricJob& job,
                           const std::vector<std::int32_t>& vars, const char* heading,
                           const std::vector<double>& values, const char* p_heading,
                           const std::vector<double>& p, int threshold) {
  std::string text = report_page_header() + "\r\n" + line(heading) + "\r\n" +
                     print_correlation_matrix(doc, job.p, vars.data(), values.data(), 0, 0) + "\r\n";
  if (job.N >= threshold)
    text += line(p_heading) + print_correlation_matrix(doc, job.p, vars.data(), p.data(), 0, threshold);
  else
    text += c_format("p-values are not printed when the number of used cases is less than%3d.", threshold);
  return text;
}

// Mean-rank comparisons at three overall levels, Bonferroni-split.
// Kruskal-Wallis form: names the group labels; Friedman form: the variables.
std::string multiple_comparisons(bool kruskal_form, const std::vector<std::string>& names,
                                 const std::vector<double>& mean_ranks,
                                 const std::vector<std::int32_t>& sizes, const std::vector<double>& se_factor,
                                 double V, double friedman_se) {
  const int k = static_cast<int>(names.size());
  if (k < 2) return {};
  // The number of pairs, by which each overall level is divided: 4 names give 6.
  const int c = k * (k - 1) / 2;
  // The levels as 4-byte reals: the critical values are those of 0.1,
  // 0.05 and 0.01 in single precision.
  const float levels[3] = {0.10f, 0.05f, 0.01f};
  double z[3];
  std::string text = "\r\n" + line("Multiple Comparisons") + "\r\n" +
                     line("The null hypothesis is rejected if the z-statistic is larger in absolute") +
                     line("value than critical z, which depends on the probability level alpha, and") +
                     line(c_format("the number of comparisons.  For this analysis (%4d comparisons),", c)) +
                     line("critical z-values are:");
  for (int l = 0; l < 3; ++l) {
    // Each level is split over c comparisons and two tails: for c = 3, 0.05 becomes 0.00833 and
    // critical z about 2.394. The absolute value makes z positive whichever tail the quantile
    // belongs to.
    z[l] = std::fabs(normal_quantile(static_cast<double>(levels[l]) / (2.0 * c)));
    text += line(c_format("%29.3f for an overall alpha of %5.2f (", z[l], static_cast<double>(levels[l])) +
                 std::string(static_cast<std::size_t>(l + 1), '*') + ")");
  }
  text += "\r\n";
  if (kruskal_form)
    text += line("A minus sign after the z-statistic indicates that you should consult a") +
            line("table of significance values, because a group size is smaller than 11.");
  text += "\r\n" + line("     Comparison       Mean Rank   Standard") +
          line(kruskal_form ? "   Group  -   Group   Difference   Error     z-statistic"
                            : "Variable - Variable   Difference   Error     z-statistic");
  for (int a = 0; a + 1 < k; ++a) {
    // Friedman passes the same positive case count for every variable, so only the Kruskal-Wallis
    // form can skip a row here.
    if (sizes[static_cast<std::size_t>(a)] <= 0) continue;
    for (int b = a + 1; b < k; ++b) {
      // A group empty for this variable has no mean rank to compare.
      if (sizes[static_cast<std::size_t>(b)] <= 0) continue;
      const double diff = mean_ranks[static_cast<std::size_t>(a)] - mean_ranks[static_cast<std::size_t>(b)];
      // Kruskal-Wallis errors differ by pair, since the factors are 1 / group size; in Friedman
      // all variables rank the same cases, so one error serves every pair.
      const double se =
          kruskal_form
              ? std::sqrt((se_factor[static_cast<std::size_t>(a)] + se_factor[static_cast<std::size_t>(b)]) *
                          V)
              : friedman_se;
      // A zero error, as when V is 0, prints z as 0 instead of dividing by it.
      const double zs = se > 0.0 ? diff / se : 0.0;
      text += c_format("%9s %9s", names[static_cast<std::size_t>(a)].c_str(),
                       names[static_cast<std::size_t>(b)].c_str()) +
              c_format("%12.3f%10.3f%10.3f", diff, se, zs);
      // A pair with a group under 11 gets the minus sign in place of stars. Otherwise there is one
      // star per critical value passed: with 3 comparisons these are about 2.128, 2.394 and 2.935,
      // so a z of 2.5 gets two, the mark shown beside the 0.05 level.
      if (kruskal_form &&
          std::min(sizes[static_cast<std::size_t>(a)], sizes[static_cast<std::size_t>(b)]) < 11)
        text += " -";
      else
        for (double zc : z)
          if (std::fabs(zs) > zc) text += "*";
      text += "\r\n";
    }
  }
  return text;
}

// Prints one variable's group table, its test statistics and the comparisons between groups.
// Labels, frequencies and rank sums all share the group code g as index.
std::string kruskal_section(const CZAVGridDoc& doc, const NonparametricJob& job,
                            const std::vector<std::int32_t>& vars, int grouping, int i) {
  const KruskalWallisResult& r = job.kruskal[static_cast<std::size_t>(i)];
  std::string text =
      report_page_header() +
      line(c_format(" Kruskal-Wallis One-way ANOVA for %9s",
                    doc.GetVariableName(vars[static_cast<std::size_t>(i)] - 1).c_str())) +
      "\r\n" +
      line(c_format(" %9s Frequency   Rank Sum   Mean Rank", doc.GetVariableName(grouping - 1).c_str()));
  // m counts the groups that have values for this variable and can be below K, for instance when
  // all pairs are used and a group is missing throughout; `first` is the lowest such group.
  int m = 0, first = -1;
  bool small = false;
  for (int g = 0; g < job.K; ++g) {
    const int f = r.frequencies[static_cast<std::size_t>(g)];
    if (f <= 0) continue;
    ++m;
    if (first < 0) first = g;
    // One group under 6 withholds only the p-value; the statistics and degrees of freedom are
    // still printed.
    if (f < 6) small = true;
    text += line(c_format("%8s%8d%14.1f%12.3f", job.labels[static_cast<std::size_t>(g)].c_str(), f,
                          r.rank_sums[static_cast<std::size_t>(g)],
                          r.rank_sums[static_cast<std::size_t>(g)] / f));
  }
  text += "\r\n";
  if (m == 0) {
    text += line("For this variable, all groups are empty.");
  } else if (m == 1) {
    text += line("For this variable, there is only one non-empty group.");
  } else {
    if (m == 2) {
      // The rank sum less its smallest possible value, taken for the first non-empty group: ranks
      // 1, 2 and 4 give 7 - 3 * 4 / 2 = 1.
      const double nf = r.frequencies[static_cast<std::size_t>(first)];
      text += line(c_format("Mann-Whitney Test Statistic   =%14.1f",
                            r.rank_sums[static_cast<std::size_t>(first)] - nf * (nf + 1.0) / 2.0));
    }
    text += line(c_format("Kruskal-Wallis Test Statistic =%13.4f", r.H)) +
            line(c_format("Degrees of Freedom            =%8d", m - 1));
    if (small)
      text += line(c_format("The p-value is not calculated when a group size is smaller than%5d.", 6));
    else
      text += line(
          c_format(m == 2 ? "P-value for both statistics   =%13.4f" : "P-value                       =%13.4f",
                   chi_square_probability(r.H, m - 1)));
  }
  // Empty groups keep zeros here, which are not used because multiple_comparisons passes over
  // groups with no cases.
  std::vector<double> means(static_cast<std::size_t>(job.K), 0.0),
      factors(static_cast<std::size_t>(job.K), 0.0);
  for (int g = 0; g < job.K; ++g) {
    const int f = r.frequencies[static_cast<std::size_t>(g)];
    if (f > 0) {
      means[static_cast<std::size_t>(g)] = r.rank_sums[static_cast<std::size_t>(g)] / f;
      factors[static_cast<std::size_t>(g)] = 1.0 / f;
    }
  }
  const double n = r.n;
  // The variance of the ranks, lowered for ties. Without ties n = 10 gives 110 / 12 = 9.17, and
  // two groups of 5 then have a standard error of sqrt(9.17 * 0.4) = 1.91. Below two cases n - 1
  // would make the division fail, so V is 0.
  double V = n >= 2 ? ((n + 1.0) * n - r.ties / (n - 1.0)) / 12.0 : 0.0;
  // Keeps a negative difference out of the square root in multiple_comparisons.
  if (V < 0.0) V = 0.0;
  return text + multiple_comparisons(true, job.labels, means, r.frequencies, factors, V, 0.0);
}

std::string friedman_section(const CZAVGridDoc& doc, const NonparametricJob& job,
                             const std::vector<std::int32_t>& vars) {
  std::string text =
      report_page_header() + "\r\n" +
      line(c_format("Friedman Two-way ANOVA by Ranks, Using%4d Variables and%7d Cases", job.p, job.Nc)) +
      "\r\n";
  // Also guards the divisions by Nc further down.
  if (job.Nc < 1) return text + line("No complete cases were found.");
  text += line("Variable        Rank Sum   Mean Rank") + "\r\n";
  std::vector<std::string> names;
  std::vector<double> means;
  for (int v = 0; v < job.p; ++v) {
    names.push_back(doc.GetVariableName(vars[static_cast<std::size_t>(v)] - 1));
    means.push_back(job.friedman[static_cast<std::size_t>(v)] / job.Nc);
    text += line(c_format("%9s %14.1f%12.3f", names.back().c_str(), job.friedman[static_cast<std::size_t>(v)],
                          means.back()));
  }
  const FriedmanResult f = FriedmanStatistic(job.friedman, job.Nc);
  text += "\r\n" + line(c_format("Kendall's Coefficient of Concordance =%18.4f", f.W)) +
          line(c_format("Friedman Test Statistic              =%18.4f", f.Fr)) +
          line(c_format("Degrees of Freedom                   =%13d", f.df)) +
          line(c_format("P-value                              =%18.4f", f.p));
  // The standard error of a difference of two mean ranks is sqrt(k(k + 1) / (6 Nc)): 3 variables
  // and 12 cases give sqrt(12 / 72) = 0.408. The factor list and V stay empty because this form
  // does not read them.
  const double k = job.p;
  return text + multiple_comparisons(false, names, means, std::vector<std::int32_t>(names.size(), job.Nc), {},
                                     0.0, std::sqrt(k * (k + 1.0) / (6.0 * job.Nc)));
}

}  // namespace

// Returns true only once the report is written. Variable numbers in the request are 1-based, and
// its progress function may be left unset; when set, a false from it ends the run without a
// message.
bool DoNonparametricTests(DataSheetAccess& sheet, const NonparametricRequest& request) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const std::vector<std::int32_t>& vars = request.variables;
  const int rows = sheet.row_count();
  // Both the test and a grouping variable are needed; without either, all group work below is
  // skipped.
  const bool grouped = request.kruskal && request.grouping > 0;
  NonparametricJob job;
  job.p = static_cast<int>(vars.size());
  std::string text = report_page_header() + "NONPARAMETRIC STATISTICS\r\n\r\n";
  std::vector<double> scratch;
  try {
    // The working areas are claimed as the data operations claim theirs,
    // so that a shortage can be asked for.
    claim_working_area();
    job.flags.assign(static_cast<std::size_t>(std::max(rows, 0)), 0);
    scratch.resize(job.flags.size());
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  // Must come before the reads of vars[0] below, which need at least one variable.
  if (job.p < 1) return false;
  // The used cases: complete on every test variable (and the grouping
  // variable); with all pairs, only the grouping variable's missing cases
  // are left out.
  mark_missing_cases(sheet, job.flags.data(), vars.data(), rows, job.p, 1);
  // With a null list, the grouping variable's number takes the place of the list's length.
  if (grouped) mark_missing_cases(sheet, job.flags.data(), nullptr, rows, request.grouping, 0);
  // The first variable is read just for the number of cases returned; the values in `scratch` are
  // overwritten later.
  job.Nc = get_values_with_missing(sheet, scratch.data(), vars[0], job.flags.data());
  if (request.complete_cases) {
    job.N = job.Nc;
  } else {
    // All pairs: the flags start afresh so that cases missing on a test variable stay in. Of 10
    // rows, one missing on a test variable and another on the grouping variable, Nc is 8 and N is
    // 9.
    std::fill(job.flags.begin(), job.flags.end(), 0);
    if (grouped) mark_missing_cases(sheet, job.flags.data(), nullptr, rows, request.grouping, 0);
    job.N = get_values_with_missing(sheet, scratch.data(), vars[0], job.flags.data());
  }
  if (job.N < 1) {
    message_box(QStringLiteral(" No used cases were found."));
    return false;
  }
  if (grouped) {
    // Reads the grouping variable under the final flags, so its values line up with the test
    // columns loaded later.
    get_values_with_missing(sheet, scratch.data(), request.grouping, job.flags.data());
    std::vector<double> distinct(static_cast<std::size_t>(job.N));
    job.K = count_distinct_values(scratch.data(), job.N, distinct.data(), nullptr);
    if (job.K < 2) {
      message_box(QStringLiteral(" Grouping variable is a constant."));
      return false;
    }
    if (job.K > kMaxGroups) {
      message_box(
          QString::fromStdString(c_format(" Grouping variable has more than%3d categories.", kMaxGroups)));
      return false;
    }
    const ValueLabelRecord* labels =
        find_category_labels(doc.GetVariableName(request.grouping - 1), doc.GetValueLabels());
    // Labels follow the order of `distinct`, so labels[g] belongs to group code g; they are cut to
    // the 8 characters of the table's first column.
    for (int g = 0; g < job.K; ++g)
      job.labels.push_back(category_label_text(labels, distinct[static_cast<std::size_t>(g)]).substr(0, 8));
    // A case's code is the position of its value among the distinct ones: with 1, 3 and 7, a 3
    // gets code 1. The binary search relies on `distinct` being in ascending order.
    for (int c = 0; c < job.N; ++c)
      job.group.push_back(static_cast<std::int32_t>(
          std::lower_bound(distinct.begin(), distinct.begin() + job.K, scratch[static_cast<std::size_t>(c)]) -
          distinct.begin()));
  }
  text += report_selection_block(doc.GetTitle(), job.p + (grouped ? 1 : 0), rows, job.N, -1);
  // The lower triangle with its diagonal, the layout packed_index addresses: 3 variables take 6
  // entries.
  const std::size_t pairs = static_cast<std::size_t>(job.p) * (job.p + 1) / 2;
  const bool paired =
      request.sign || request.wilcoxon || request.kendall || request.spearman || request.kolmogorov;
  try {
    claim_working_area();
    // Friedman needs every column at once, a pair test two, Kruskal-Wallis alone one. Five
    // variables with only pair tests therefore keep two columns and reread the sheet as needed.
    const int kept_columns = request.friedman ? job.p : std::min(job.p, paired ? 2 : 1);
    job.all_kept = kept_columns == job.p;
    job.columns.assign(static_cast<std::size_t>(kept_columns),
                       std::vector<double>(static_cast<std::size_t>(rows)));
    job.nonzero.assign(pairs, 0);
    job.positive.assign(pairs, 0);
    // Cells that no test fills, such as the diagonal, print a p-value of 1 and a statistic of 0.
    for (auto* a : {&job.sign_p, &job.wilcoxon_p, &job.tau_p, &job.rho_p, &job.D_p}) a->assign(pairs, 1.0);
    for (auto* a : {&job.T, &job.tau, &job.rho, &job.D}) a->assign(pairs, 0.0);
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  // Overwrites the slot, so a pointer obtained earlier for the same slot then sees the new
  // variable's values.
  const auto load = [&](int slot, int v) {
    double* column = job.columns[static_cast<std::size_t>(slot)].data();
    get_values_with_missing(sheet, column, vars[static_cast<std::size_t>(v)], job.flags.data());
    return column;
  };
  if (job.all_kept)
    for (int v = 0; v < job.p; ++v) load(v, v);
  const int N = job.N;
  for (int i = 0; i < job.p; ++i) {
    // Slot 0 holds the row variable for the whole inner loop while slot 1 is reloaded for each j;
    // sharing one slot would destroy y.
    const double* y = job.all_kept ? job.columns[static_cast<std::size_t>(i)].data() : load(0, i);
    for (int j = 0; j <= i; ++j) {
      // Called for diagonal cells too, and once more per variable when grouped; a caller that
      // shows progress must count its steps the same way.
      if (request.progress && !request.progress()) return false;
      const std::size_t at = static_cast<std::size_t>(packed_index(i, j));
      // A variable correlates perfectly with itself, so the diagonal is set without running a
      // test.
      if (j == i) {
        job.tau[at] = job.rho[at] = 1.0;
        continue;
      }
      if (!paired) continue;
      const double* x = job.all_kept ? job.columns[static_cast<std::size_t>(j)].data() : load(1, j);
      // The Wilcoxon report also prints the number of nonzero differences, which comes from the
      // sign test, so that runs for either request.
      if (request.sign || request.wilcoxon) {
        // x is the matrix's column variable and y its row variable; the heading "Column-Row" in
        // the report depends on this order of arguments.
        const SignTestResult s = SignTestPair(x, y, N);
        job.nonzero[at] = s.nonzero;
        job.positive[at] = s.positive;
        job.sign_p[at] = s.p;
      }
      if (request.wilcoxon) {
        const WilcoxonResult w = WilcoxonPair(x, y, N);
        job.T[at] = w.T;
        job.wilcoxon_p[at] = w.p;
      }
      if (request.kendall) {
        const CoefficientResult r = KendallPair(x, y, N);
        job.tau[at] = r.value;
        job.tau_p[at] = r.p;
      }
      if (request.spearman) {
        const CoefficientResult r = SpearmanPair(x, y, N);
        job.rho[at] = r.value;
        job.rho_p[at] = r.p;
      }
      if (request.kolmogorov) {
        const CoefficientResult r = KolmogorovSmirnovPair(x, y, N);
        job.D[at] = r.value;
        job.D_p[at] = r.p;
      }
    }
    // y still holds variable i, as slot 0 changes only with the next i. Appending once per i makes
    // kruskal[i] the result for vars[i].
    if (grouped) {
      if (request.progress && !request.progress()) return false;
      job.kruskal.push_back(KruskalWallisVariable(y, job.group.data(), N, job.K));
    }
  }
  // A Friedman request made kept_columns equal to p, so `columns` holds every test variable here.
  // The count of complete cases it returns replaces Nc, which the section uses for mean ranks and
  // standard error.
  if (request.friedman) {
    std::vector<const double*> columns;
    for (const auto& c : job.columns) columns.push_back(c.data());
    std::int32_t complete = 0;
    job.friedman = FriedmanRankSums(columns, N, &complete);
    job.Nc = complete;
  }
  const auto counts = [&](const char* heading, const std::vector<std::int32_t>& m) {
    return line(heading) + print_count_matrix(doc, job.p, vars.data(), m.data());
  };
  if (request.sign)
    text += report_page_header() + "\r\n" + line("Sign Test Results") + "\r\n" +
            counts("Number of Nonzero Differences", job.nonzero) + "\r\n" +
            counts("Number of Positive (Column-Row) Differences", job.positive) + "\r\n" +
            line("Two-tail p-values of Sign Test") +
            print_correlation_matrix(doc, job.p, vars.data(), job.sign_p.data(), 0, 0);
  if (request.wilcoxon)
    text += report_page_header() + "\r\n" + line("Wilcoxon Signed Rank Test Results") + "\r\n" +
            counts("Number of Nonzero Differences", job.nonzero) + "\r\n" +
            line("Smaller Sum of Like-Signed Ranks") +
            print_correlation_matrix(doc, job.p, vars.data(), job.T.data(), 1, 0) + "\r\n" +
            line("Two-tail p-values of Wilcoxon Signed Rank Test") +
            print_correlation_matrix(doc, job.p, vars.data(), job.wilcoxon_p.data(), 0, 0);
  if (request.kendall)
    text += matrix_section(doc, job, vars, "Kendall Rank Correlation Coefficients", job.tau,
                           "Two-tail p-values of Kendall Correlations", job.tau_p, 11);
  if (request.spearman)
    text += matrix_section(doc, job, vars, "Spearman Rank Correlation Coefficients", job.rho,
                           "Two-tail p-values of Spearman Correlations", job.rho_p, 10);
  if (request.kolmogorov)
    text += matrix_section(doc, job, vars, "Kolmogorov-Smirnov Two-Sample Test Statistics", job.D,
                           "Two-tail p-values of Kolmogorov-Smirnov Tests", job.D_p, 20);
  // Tests `grouped` and not the request alone, because job.kruskal is empty without a grouping
  // variable.
  if (grouped)
    for (int i = 0; i < job.p; ++i) text += kruskal_section(doc, job, vars, request.grouping, i);
  if (request.friedman) text += friedman_section(doc, job, vars);
  // The closing message appears only after the report has been written.
  if (!write_report(doc, text)) return false;
  message_box(QStringLiteral("NONPAR IS DONE !"));
  return true;
}

}  // namespace nonparametric
