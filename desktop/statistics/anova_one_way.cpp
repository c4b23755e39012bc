// One-way analysis of variance for balanced designs (every group the same
// size), with descriptive statistics of the dependent overall and per group.
#include <QString>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/statistics.h"

namespace {

// Splits the variation of a dependent variable into a part between groups and a part within them,
// and reports the F ratio with descriptive statistics. Cases missing either variable are left out
// first, then the grouping values are counted and the design is refused unless it has 2 to 36
// groups of equal size. The dependent's values are next laid out group by group so that each group
// can be described as one slice. The group means give the sum of squares between groups, and the
// error is what remains of the total.
constexpr int kMaxGroups = 36;

// Returns 0 where no ratio is possible: no degrees of freedom, or a sum of squares that is zero or
// that rounding in a subtraction left below zero.
double mean_square(double ss, int df) { return ss > 0.0 && df >= 1 ? ss / df : 0.0; }

}  // namespace

// Both variable numbers are 1-based. The result is true only once the report has been written.
bool run_one_way_anova(DataSheetAccess& sheet, int dependent, int independent) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = sheet.row_count();
  std::vector<std::int32_t> flags;
  std::vector<double> groups_of_cases, values;
  try {
    flags.resize(static_cast<std::size_t>(n));
    groups_of_cases.resize(static_cast<std::size_t>(n));
    values.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  std::string text = report_page_header() + "ONE-WAY ANOVA\r\n\r\n";
  const std::int32_t both[] = {dependent, independent};
  std::fill(flags.begin(), flags.end(), 0);
  // One set of flags serves both variables, so index i means the same case in groups_of_cases and
  // in values.
  mark_missing_cases(sheet, flags.data(), both, n, 2, 1);
  const int used = get_valid_values(sheet, groups_of_cases.data(), independent, flags.data());
  if (used == 0) {
    message_box(QStringLiteral(" No used cases were found!"));
    return false;
  }
  text += report_box_title(doc, dependent - 1, independent - 1) + "\r\n" +
          report_selection_block(doc.GetTitle(), 2, n, used, -1);
  // There can be no more distinct values than used cases, so this size is enough.
  std::vector<double> distinct(static_cast<std::size_t>(used));
  std::vector<std::int32_t> counts(static_cast<std::size_t>(used));
  const int k = count_distinct_values(groups_of_cases.data(), used, distinct.data(), counts.data());
  if (k < 2) {
    message_box(QStringLiteral(" Independent variable is a constant!"));
    return false;
  }
  // The message has no space before the number because the width of 3 in the format supplies it.
  if (k > kMaxGroups) {
    message_box(
        QString::fromStdString(c_format("Independent variable has more than%3d categories!", kMaxGroups)));
    return false;
  }
  for (int g = 1; g < k; ++g)
    if (counts[static_cast<std::size_t>(g)] != counts[0]) {
      message_box(QStringLiteral("Independent variable has unequal-size categories!"));
      return false;
    }
  const int ng = counts[0];
  get_valid_values(sheet, values.data(), dependent, flags.data());
  // The cell block: group after group, cases in order.
  std::vector<double> cells(static_cast<std::size_t>(k) * ng);
  std::vector<int> filled(static_cast<std::size_t>(k), 0);
  // Group g owns the places from g * ng, and filled[g] counts those taken. With ng = 4 the third
  // case of group 1 goes to 1 * 4 + 2 = 6. Equal group sizes keep each group inside its own slice.
  for (int i = 0; i < used; ++i)
    for (int g = 0; g < k; ++g)
      if (groups_of_cases[static_cast<std::size_t>(i)] == distinct[static_cast<std::size_t>(g)]) {
        cells[static_cast<std::size_t>(g) * ng +
              static_cast<std::size_t>(filled[static_cast<std::size_t>(g)]++)] =
            values[static_cast<std::size_t>(i)];
        break;
      }
  const std::string dep_name = doc.GetVariableName(dependent - 1);
  const std::string ind_name = doc.GetVariableName(independent - 1);
  const ValueLabelRecord* labels = find_category_labels(ind_name, doc.GetValueLabels());
  DescriptiveRecord all{};
  get_descriptive(values.data(), &used, all);
  text += c_format("Variable %-8s\r\n", dep_name.c_str()) + "-----------------\r\n" + print_descriptive(all);
  double ss_between = 0.0;
  for (int g = 0; g < k; ++g) {
    DescriptiveRecord group{};
    get_descriptive(cells.data() + static_cast<std::size_t>(g) * ng, &ng, group);
    text += "\r\n" +
            c_format("%-s (%-s)\r\n", ind_name.c_str(),
                     category_label_text(labels, distinct[static_cast<std::size_t>(g)]).c_str()) +
            "-------------------\r\n" + print_descriptive(group);
    // Entry 2 of the record serves as the mean, and entry 4 below as the total sum of squares.
    ss_between += (group[2] - all[2]) * (group[2] - all[2]);
  }
  // One common factor is enough because all groups have ng cases. Means 2, 4 and 6 around 4 with
  // ng = 5 give (4 + 0 + 4) * 5 = 40.
  ss_between *= ng;
  const double ss_error = all[4] - ss_between;
  // Three groups of 5 cases give 2 and 12 degrees of freedom. With one case per group the error
  // has none, its mean square is 0 and F is reported as 0.
  const std::int32_t df[] = {k - 1, used - k};
  const double ss[] = {ss_between, ss_error};
  const double ms[] = {mean_square(ss_between, df[0]), mean_square(ss_error, df[1])};
  const double F[] = {ms[0] > 0.0 && ms[1] > 0.0 ? ms[0] / ms[1] : 0.0, 0.0};
  text += print_anova_table({ind_name, "ERROR"}, ss, df, ms, F, 2);
  if (!write_report(doc, text)) return false;
  message_box(QStringLiteral("ANOVA IS DONE !"));
  return true;
}
