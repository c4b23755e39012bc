// The matrices of the CV, RA and RM analyses: coefficients of variation
// and covariation (CVMAT), raw moments (RMMAT), the row statistics and the
// orderings of the variables that the structures rest on and the fitting
// order (CVROWS; with product variables through CVMERG2), and the
// delta-method transformation of the weight matrix of the sample moments
// to the analysed quantities (CVWGT, RMWGT).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/datain.h"
#include "datain/sample_moments.h"
#include "model/cvrm_common.h"
#include "model/cvrm_structures.h"
#include "model/model.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// The smallest difference of row means taken as distinct (the 4-byte
// constant 1.0E-4).
constexpr double kRowTolerance = static_cast<double>(1.0e-4f);

std::string label_of(const char* labels, int i) { return std::string(labels + 8L * (i - 1), 8); }

// The label of a message line: the printed label list centres short
// names, the messages carry them from their first character.
std::string named(const char* labels, int i) {
  std::string s = label_of(labels, i);
  const std::size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  s.resize(8, ' ');
  return s;
}

void error_pair(Run& run, int unit, int number, const std::string& first, const std::string& second) {
  run.NERR += 1;
  if (!SHOWMSG(run, 1, number)) return;
  run.units.write_line(unit, "");
  run.units.write_line(unit, first);
  run.units.write_line(unit, std::string(15, ' ') + second);
}

// Labels `which` (1-based positions) five to a line: 16 blanks, then 3
// blanks and the label per variable.
void label_lines(Run& run, int unit, const char* labels, const std::vector<int>& which) {
  for (std::size_t first = 0; first < which.size(); first += 5) {
    std::string line(16, ' ');
    for (std::size_t k = first; k < std::min(which.size(), first + 5); ++k)
      line += "   " + label_of(labels, which[k]);
    run.units.write_line(unit, line);
  }
}

// Values of the r variables in blocks of five: the labels, the values
// (15 blanks, then F11.3 each), an empty line.
void value_blocks(Run& run, int unit, const char* labels, const double* values, int r) {
  for (int first = 1; first <= r; first += 5) {
    std::vector<int> which;
    std::string line(15, ' ');
    for (int i = first; i <= std::min(r, first + 4); ++i) {
      which.push_back(i);
      line += edit_F(values[i - 1], 11, 3);
    }
    label_lines(run, unit, labels, which);
    run.units.write_line(unit, line);
    run.units.write_line(unit, "");
  }
}

std::vector<int> as_vector(const std::int32_t* v, int n) { return std::vector<int>(v, v + n); }

}  // namespace

void CVMAT(Run& run, double* S, const double* means, const double* tested_means, const double* tested_sd,
           const char* labels, int p, int d, int unit) {
  const std::string usage = "THAT VARIABLE CANNOT BE USED FOR COEFFICIENT OF VARIATION ANALYSIS.";
  for (int i = 1; i <= p - d; ++i) {
    const double m = tested_means[i - 1];
    if (m <= 0.0)
      error_pair(run, unit, 42, " *** ERROR *** THE MEAN OF " + named(labels, i) + " IS NOT POSITIVE.",
                 usage);
    else if (tested_sd[i - 1] > 10.0 * m)
      error_pair(run, unit, 43,
                 " *** ERROR *** THE COEFFICIENT OF VARIATION OF " + named(labels, i) + " EXCEEDS TEN.",
                 usage);
  }
  if (run.NERR != 0) return;
  for (int i = d + 1; i <= p; ++i)
    for (int j = d + 1; j <= i; ++j) S[cvrm::packed(i, j) - 1] /= means[i - 1] * means[j - 1];
}

void RMMAT(Run& run, double* S, const double* means, const double* tested_means, int kanal,
           const char* labels, int p, int d, int unit) {
  if (kanal == 11 || kanal == 12) {
    for (int i = 1; i <= p - d; ++i)
      if (tested_means[i - 1] <= 0.0)
        error_pair(run, unit, 41, " *** ERROR *** THE MEAN OF " + named(labels, i) + " IS NOT POSITIVE.",
                   "THAT VARIABLE CANNOT BE USED FOR RAW MOMENT ANALYSIS.");
    if (run.NERR != 0) return;
  }
  for (int i = d + 1; i <= p; ++i)
    for (int j = d + 1; j <= i; ++j) S[cvrm::packed(i, j) - 1] += means[i - 1] * means[j - 1];
}

namespace {

// The labels of the current group's measured variables in the model order
// of its matrix, from its label table in ascending variable order.
std::string model_order_labels(Run& run, const char* labels) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = b.NVOBS;
  std::vector<int> list(static_cast<std::size_t>(std::max(b.NDV + b.NIV, p)) + 1, 0);
  SETDX(run, list.data());
  std::vector<int> sorted(list.begin(), list.begin() + b.NDV + b.NIV);
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (int i = 0; i < p; ++i) {
    const auto place =
        std::lower_bound(sorted.begin(), sorted.end(), list[static_cast<std::size_t>(i)]) - sorted.begin();
    out.append(labels + 8 * place, 8);
  }
  return out;
}

}  // namespace

bool cvrm_component_matrix(Run& run, double* S, const double* mu, const char* labels) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = b.NVOBS;
  const std::string tested = model_order_labels(run, labels);
  std::vector<double> sd(static_cast<std::size_t>(p));
  for (int i = 0; i < p; ++i)
    sd[static_cast<std::size_t>(i)] = std::sqrt(std::max(S[cvrm::packed(i + 1, i + 1) - 1], 0.0));
  const int errors = run.NERR;
  if (b.IANALY == 10)
    CVMAT(run, S, mu, mu, sd.data(), tested.data(), p, 0, run.IOUNIT.report);
  else
    RMMAT(run, S, mu, mu, b.IANALY, tested.data(), p, 0, run.IOUNIT.report);
  return run.NERR == errors;
}

void cvrm_component_order(Run& run, const double* S, const double* mu, const char* labels, int group) {
  const BWVarsRecord& b = run.BWVARS;
  const int r = b.NVOBS, p = b.IANALY == 12 ? r + 1 : r;
  const std::string names = model_order_labels(run, labels);
  std::vector<double> row_mean(static_cast<std::size_t>(r)), row_sd(static_cast<std::size_t>(r));
  std::vector<std::int32_t> ranking(static_cast<std::size_t>(r)), ranks(static_cast<std::size_t>(r));
  std::vector<std::int32_t> order(static_cast<std::size_t>(r) + 2);
  for (int i = 0; i <= r; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  int permute = 0;
  CVROWS(run, CvRowInput{S, mu, names.data(), r}, RowStatistics{row_mean.data(), row_sd.data()},
         RowOrdering{ranking.data(), ranks.data(), order.data()}, b.IANALY, run.IOUNIT.report, permute);
  CvRmSettingsRecord& cv = run.CvRmSettings;
  cv.FittingOrder.assign(order.begin(), order.begin() + p);
  if (cv.GroupFittingOrders.size() < static_cast<std::size_t>(group))
    cv.GroupFittingOrders.resize(static_cast<std::size_t>(group));
  cv.GroupFittingOrders[static_cast<std::size_t>(group - 1)] = cv.FittingOrder;
}

void CVROWS(Run& run, const CvRowInput& rows, const RowStatistics& stats, const RowOrdering& ordering,
            int kanal, int unit, int& permute, bool quiet) {
  const double *S = rows.S, *means = rows.means;
  const char* labels = rows.labels;
  const int r = rows.r;
  double *row_mean = stats.row_mean, *row_sd = stats.row_sd;
  std::int32_t *ranking = ordering.ranking, *ranks = ordering.ranks, *order = ordering.order;
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const bool q_option = cv.QSuffix;
  const bool print = !quiet && run.Phase1.CvRmTwoPass != 2;
  const bool computed = kanal == 10 ? run.CVSWFR != 0 : run.RMSWFR != 0;
  auto line = [&](const std::string& s) {
    if (print) run.units.write_line(unit, s);
  };
  auto labels_in = [&](const std::vector<int>& which) {
    if (print) label_lines(run, unit, labels, which);
  };

  // 1. Row statistics.
  for (int i = 1; i <= r; ++i) {
    double mean = 0, m2 = 0, m3 = 0, m4 = 0;
    int k = 0;
    for (int j = 1; j <= r; ++j) {
      if (q_option && j == i) continue;
      MOMNTS(S[cvrm::packed(i, j) - 1], k, 2, mean, m2, m3, m4);
      ++k;
    }
    row_mean[i - 1] = k > 0 ? mean : 0.0;
    row_sd[i - 1] = k > 1 ? std::sqrt(m2 / (k - 1)) : 0.0;
  }
  // 2, 3. The ranking by row means and the printed statistics.
  SORTDV(row_mean, r, ranking);
  const std::string cluding = std::string(q_option ? "EX" : "IN") + "CLUDING DIAGONAL ELEMENTS";
  line("");
  line("");
  line(std::string(kanal == 10 ? " ROW/COLUMN MEANS OF VARIATION/COVARIATION MATRIX, "
                               : " ROW/COLUMN MEANS OF RAW MOMENT MATRIX, ") +
       cluding);
  line(" " + std::string(kanal == 10 ? 77 : 66, '-'));
  if (print) value_blocks(run, unit, labels, row_mean, r);
  line("");
  line(" ROW/COLUMN STANDARD DEVIATIONS OF ABOVE MATRIX, " + cluding);
  line(" " + std::string(75, '-'));
  if (print) value_blocks(run, unit, labels, row_sd, r);
  line("");
  line("");
  line(" LOW TO HIGH ORDERING OF VARIABLES BASED ON ROW/COLUMN MEANS:");
  labels_in(as_vector(ranking, r));
  // 4. A row mean near zero.
  if (r >= 1 && row_mean[ranking[0] - 1] < kRowTolerance)
    line(" *** ROW MEAN  FOR " + named(labels, ranking[0]) + " IS LESS THAN" + edit_F(kRowTolerance, 9, 6));
  // 5. Near-ties of the row means; with Q a single bubble step by the
  // diagonal.
  for (int k = 2; k <= r; ++k) {
    const int prev = ranking[k - 2], cur = ranking[k - 1];
    if (row_mean[cur - 1] - row_mean[prev - 1] < kRowTolerance) {
      line(" *** ROW MEANS FOR " + named(labels, prev) + " AND " + named(labels, cur) +
           " DIFFER BY LESS THAN" + edit_F(kRowTolerance, 9, 6));
      if (q_option && S[cvrm::packed(prev, prev) - 1] > S[cvrm::packed(cur, cur) - 1])
        std::swap(ranking[k - 2], ranking[k - 1]);
    }
  }
  // 6. Ranks by means, then by standard deviations.
  for (int k = 1; k <= r; ++k) ranks[ranking[k - 1] - 1] = k;
  SORTDV(row_sd, r, ranking);
  line("");
  line(" LOW TO HIGH ORDERING OF VARIABLES BASED ON STANDARD DEVIATIONS:");
  labels_in(as_vector(ranking, r));
  for (int k = 1; k <= r; ++k) ranks[ranking[k - 1] - 1] += k;
  // 7. The ranking by rank sums, ties broken by the variable means.
  SORTIV(ranks, r, ranking);
  bool tied = false;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int k = 2; k <= r; ++k) {
      const int prev = ranking[k - 2], cur = ranking[k - 1];
      if (ranks[prev - 1] != ranks[cur - 1]) continue;
      tied = true;
      const bool out_of_order =
          run.CVSWFR != 0 ? means[prev - 1] < means[cur - 1] : means[prev - 1] > means[cur - 1];
      if (out_of_order) {
        std::swap(ranking[k - 2], ranking[k - 1]);
        swapped = true;
      }
    }
  }
  line("");
  line(" LOW TO HIGH ORDERING BASED ON AVERAGE OF ABOVE TWO RANKINGS:");
  if (tied) line(" ONE OR MORE TIES WERE BROKEN USING VARIABLE MEANS.");
  labels_in(as_vector(ranking, r));
  // 8. The fitting order.
  line("");
  permute = 0;
  if (run.SPECIFICATIONS.CvRmVariant == 2) {
    CVMERG2(run, r, order, ranking, computed);
    line(" THE ORDER BELOW IS USED IN FITTING THE MODEL.");
    labels_in(as_vector(order, r));
    permute = -1;
  } else {
    if (computed) {
      std::copy(ranking, ranking + r, order);
      line(" THE ORDER ABOVE IS USED IN FITTING THE MODEL.");
    } else {
      line(" THE USER-SPECIFIED ORDER BELOW IS USED IN FITTING THE MODEL:");
      labels_in(as_vector(order, r));
    }
    for (int k = 2; k <= r; ++k)
      if (order[k - 1] < order[k - 2]) permute = -1;
  }
  // 9. The constant stays last.
  if (kanal == 12) order[r] = r + 1;
}

namespace {

// The derivatives of one analysed element (i, j) with respect to its own
// moment and to the means m_i and m_j.
struct ElementDerivatives {
  double own, by_mean_i, by_mean_j;
};

// Gamma (order p* + p) becomes J Gamma J' of order `rows`: J has the
// derivatives of every element (i, j) at packed row m, and with rows > p*
// the means pass through unchanged.
template <class Derivatives>
void delta_method(double* gamma, double* jacobian, double* work, int p, int rows, Derivatives derivatives) {
  const int ps = p * (p + 1) / 2, cols = ps + p;
  std::fill(jacobian, jacobian + static_cast<long>(rows) * cols, 0.0);
  auto J = [&](int row, int col) -> double& { return jacobian[static_cast<long>(col - 1) * rows + row - 1]; };
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) {
      const int m = static_cast<int>(cvrm::packed(i, j));
      const ElementDerivatives d = derivatives(i, j, m);
      J(m, m) = d.own;
      J(m, ps + i) += d.by_mean_i;
      J(m, ps + j) += d.by_mean_j;
    }
  if (rows > ps)
    for (int i = 1; i <= p; ++i) J(ps + i, ps + i) = 1.0;
  ABAT(jacobian, gamma, work, rows, cols, cols * (cols + 1) / 2, rows * (rows + 1) / 2);
  std::copy(work, work + static_cast<long>(rows) * (rows + 1) / 2, gamma);
}

}  // namespace

void CVWGT(const double* cv, const double* means, double* gamma, double* jacobian, double* work, int p) {
  delta_method(gamma, jacobian, work, p, p * (p + 1) / 2, [&](int i, int j, int m) {
    const double c = cv[m - 1];
    return ElementDerivatives{1.0 / (means[i - 1] * means[j - 1]), -c / means[i - 1], -c / means[j - 1]};
  });
}

void model_cv_weight(const Run& run, double* model, const double* means, double* gamma, double* jacobian,
                     double* work, int p) {
  const bool simplex = simplex_transformed(run);
  if (simplex) simplex_restore(run, model);
  CVWGT(model, means, gamma, jacobian, work, p);
  if (simplex) simplex_weights(run, gamma, p * (p + 1) / 2);
}

void RMWGT(const double* means, double* gamma, double* jacobian, double* work, int p, int rows) {
  delta_method(gamma, jacobian, work, p, rows, [&](int i, int j, int) {
    return ElementDerivatives{1.0, means[j - 1], means[i - 1]};
  });
}

}  // namespace zav
