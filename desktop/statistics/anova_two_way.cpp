// Two-way analysis of variance with interaction for balanced designs
// (every cell of the crossing the same size), with descriptive statistics
// of the dependent overall and per cell. Cells are numbered a + a_n b
// (factor A fastest).
#include <QString>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/statistics.h"

namespace {

// Tests two factors and their interaction on a dependent variable when all cells of the crossing
// hold equally many cases. After cases with a missing value are dropped, the levels of each factor
// are found and the cell size follows from the number of cases. The values are laid out cell by
// cell, which serves the cell statistics and factor B; they are then reordered once so that factor
// A can be summed by the same routine. Interaction and error are obtained by subtraction, so the
// sums of squares must be computed in that order.
constexpr int kMaxCells = 36;

// Interaction and error sums come from subtractions that rounding can leave slightly below zero;
// these count as 0, as does a source without degrees of freedom.
double mean_square(double ss, int df) { return ss > 0.0 && df >= 1 ? ss / df : 0.0; }

// Exact comparison is enough because the levels are taken from the same values that are looked up.
// The caller uses the result as an index without testing for -1.
int level_of(const std::vector<double>& distinct, double v) {
  for (std::size_t i = 0; i < distinct.size(); ++i)
    if (distinct[i] == v) return static_cast<int>(i);
  return -1;
}

// SS of the levels of a factor whose level l is the run of `run` values
// from l * run in `values`.
double level_sum_of_squares(const std::vector<double>& values, int levels, int run, double grand,
                            int per_level) {
  double ss = 0.0;
  for (int l = 0; l < levels; ++l) {
    double s = 0.0;
    for (int i = 0; i < run; ++i)
      s += values[static_cast<std::size_t>(l) * run + static_cast<std::size_t>(i)];
    // Each run holds the complete level, so this is the level's mean. Runs must be contiguous,
    // which is why the caller reorders the values between the two factors.
    const double m = s / run;
    ss += (m - grand) * (m - grand);
  }
  return per_level * ss;
}

const char* const kUnbalanced = "The design is unbalanced (Cell sizes not all equal)!";

}  // namespace

bool run_two_way_anova(DataSheetAccess& sheet, int dependent, int first, int second) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = sheet.row_count();
  std::vector<std::int32_t> flags;
  std::vector<double> a_values, b_values, y;
  try {
    flags.assign(static_cast<std::size_t>(n), 0);
    a_values.resize(static_cast<std::size_t>(n));
    b_values.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  std::string text = report_page_header() + "TWO-WAY ANOVA\r\n\r\n";
  const std::int32_t three[] = {dependent, first, second};
  // The flags cover all three variables, so a_values, b_values and y line up case by case.
  mark_missing_cases(sheet, flags.data(), three, n, 3, 1);
  const int used = get_valid_values(sheet, a_values.data(), first, flags.data());
  if (used == 0) {
    message_box(QStringLiteral(" No used cases were found!"));
    return false;
  }
  text += report_box_title(doc, dependent - 1, first - 1, second - 1) + "\r\n" +
          report_selection_block(doc.GetTitle(), 3, n, used, -1);
  std::vector<double> a_distinct(static_cast<std::size_t>(used)), b_distinct(static_cast<std::size_t>(used));
  const int an = count_distinct_values(a_values.data(), used, a_distinct.data(), nullptr);
  get_valid_values(sheet, b_values.data(), second, flags.data());
  const int bn = count_distinct_values(b_values.data(), used, b_distinct.data(), nullptr);
  // level_of searches the whole vector, so the vectors are cut down to the levels found.
  a_distinct.resize(static_cast<std::size_t>(an));
  b_distinct.resize(static_cast<std::size_t>(bn));
  const int C = an * bn;
  // Integer division gives the only cell size a balanced design could have; the checks below
  // decide whether it really holds.
  const int nc = C > 0 ? used / C : 0;
  if (an < 2) {
    message_box(QStringLiteral(" First independent variable is a constant!"));
    return false;
  }
  if (bn < 2) {
    message_box(QStringLiteral(" Second independent variable is a constant!"));
    return false;
  }
  if (C > kMaxCells) {
    message_box(QString::fromStdString(c_format("The design has more than%3d cells!", kMaxCells)));
    return false;
  }
  // This catches only fewer cases than cells. An empty cell among enough cases shows up as another
  // cell overflowing in the loop below.
  if (nc < 1) {
    message_box(QStringLiteral("Some cells are empty!"));
    return false;
  }
  // A remainder rules out equal cells, but a clean division does not prove them. Eight cases in
  // four cells can still fall 3, 1, 2, 2.
  if (used != C * nc) {
    message_box(QString::fromLatin1(kUnbalanced));
    return false;
  }
  get_valid_values(sheet, y.data(), dependent, flags.data());
  std::vector<double> cells(static_cast<std::size_t>(used));
  std::vector<std::int32_t> index(static_cast<std::size_t>(used));
  std::vector<int> filled(static_cast<std::size_t>(C), 0);
  for (int i = 0; i < used; ++i) {
    const int a = level_of(a_distinct, a_values[static_cast<std::size_t>(i)]);
    const int b = level_of(b_distinct, b_values[static_cast<std::size_t>(i)]);
    const int cell = a + an * b;
    int& f = filled[static_cast<std::size_t>(cell)];
    // As used equals C * nc, no cell can be short unless another is overfull, so refusing the case
    // after the nc-th proves balance. It also keeps the writes below inside the cell's own slice.
    if (f == nc) {
      message_box(QString::fromLatin1(kUnbalanced));
      return false;
    }
    const int at = cell * nc + f;
    cells[static_cast<std::size_t>(at)] = y[static_cast<std::size_t>(i)];
    // Where this value stands in the B-fastest order (b + b_n a).
    index[static_cast<std::size_t>((b + bn * a) * nc + f)] = at;
    // f refers into filled, so it may advance only after both positions have been worked out from
    // it.
    ++f;
  }
  const std::string dep = doc.GetVariableName(dependent - 1);
  const std::string a_name = doc.GetVariableName(first - 1), b_name = doc.GetVariableName(second - 1);
  const ValueLabelRecord* a_labels = find_category_labels(a_name, doc.GetValueLabels());
  const ValueLabelRecord* b_labels = find_category_labels(b_name, doc.GetValueLabels());
  DescriptiveRecord all{};
  get_descriptive(y.data(), &used, all);
  const double grand = all[2];
  text += c_format("Variable %-8s\r\n", dep.c_str()) + "-----------------\r\n" + print_descriptive(all);
  double ss_cells = 0.0;
  for (int b = 0; b < bn; ++b)
    for (int a = 0; a < an; ++a) {
      DescriptiveRecord cell{};
      // The slice of a cell starts at its number times nc: with an = 2 and nc = 4, the cell a = 1,
      // b = 2 has number 5 and starts at 20.
      get_descriptive(cells.data() + static_cast<std::size_t>(a + an * b) * nc, &nc, cell);
      text += "\r\n" +
              c_format("%-s (%-s) and %-s (%-s)\r\n", a_name.c_str(),
                       category_label_text(a_labels, a_distinct[static_cast<std::size_t>(a)]).c_str(),
                       b_name.c_str(),
                       category_label_text(b_labels, b_distinct[static_cast<std::size_t>(b)]).c_str()) +
              std::string(43, '-') + "\r\n" + print_descriptive(cell);
      ss_cells += (cell[2] - grand) * (cell[2] - grand);
    }
  ss_cells *= nc;
  // What the cell means do not explain of the total is the variation within cells.
  const double ss_error = all[4] - ss_cells;
  // Must come before the reordering: here A still runs fastest, so a level of B is one run of an *
  // nc values.
  const double ss_b = level_sum_of_squares(cells, bn, an * nc, grand, used / bn);
  // Afterwards B runs fastest and a level of A is one run of bn * nc values. With an = 2, bn = 3
  // and nc = 1, the value at 1 (a = 1, b = 0) moves to 0 + 3 * 1 = 3. The cell slices used above
  // no longer apply.
  permute_values(cells.data(), used, index.data());
  const double ss_a = level_sum_of_squares(cells, an, bn * nc, grand, used / an);
  const double ss_ab = ss_cells - ss_a - ss_b;
  // For 2 by 3 levels with 4 cases per cell these are 1, 2, 2 and 18, together one less than the
  // 24 cases.
  const std::int32_t df[] = {an - 1, bn - 1, (an - 1) * (bn - 1), used - C};
  const double ss[] = {ss_a, ss_b, ss_ab, ss_error};
  double ms[4], F[4] = {};
  for (int r = 0; r < 4; ++r) ms[r] = mean_square(ss[r], df[r]);
  // Each effect is tested against the error in row 3, whose own F stays 0. With one case per cell
  // the error has no degrees of freedom, so all ratios are 0.
  for (int r = 0; r < 3; ++r) F[r] = ms[r] > 0.0 && ms[3] > 0.0 ? ms[r] / ms[3] : 0.0;
  text += print_anova_table({a_name, b_name, "INTERACTION", "ERROR"}, ss, df, ms, F, 4);
  if (!write_report(doc, text)) return false;
  message_box(QStringLiteral("ANOVA IS DONE !"));
  return true;
}
