// Mean imputation: every missing cell of the chosen variables takes its
// variable's mean over the used cases, or, with a grouping variable of 2 to
// 15 codes, the mean of the case's group (an empty group the variable's
// mean, marked " *").
//
// Cases are not deleted listwise: each variable is handled over every used
// case (the row selection, less the cases whose group is missing). A
// variable without any valid value keeps its cells as they are, user
// missing codes included. All cells of a run are stored as one undoable
// step once every variable's means are known.
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

namespace {

constexpr int kMaxGroupCodes = 15;

// One run: the used cases, their grid rows and group indices, and the
// means of the variable at hand.
struct MeanImputationState {
  int C = 0;                            // cases of the sheet
  std::vector<std::int32_t> exclusion;  // one per case, 0 used
  std::vector<int> rows;                // grid rows of the used cases, in data order
  std::vector<double> codes;            // the group codes, ascending
  std::vector<int> group;               // each used case's group index
  std::vector<double> values;           // the variable over the used cases
  std::vector<double> group_means;      // per group; the marker when empty
  double overall = 1.0e35;              // the variable's mean; the marker without valid values
  bool replaced = false;                // an empty group took the variable's mean
  int N() const { return static_cast<int>(rows.size()); }
  bool grouped() const { return !codes.empty(); }
};

void ComputeImputationMeans(DataSheetAccess& sheet, MeanImputationState& s, int v) {
  s.values.assign(static_cast<std::size_t>(s.N()), 1.0e35);
  get_values_with_missing(sheet, s.values.data(), v, s.exclusion.data());
  double sum = 0.0;
  int count = 0;
  std::vector<double> sums(s.codes.size(), 0.0);
  std::vector<int> counts(s.codes.size(), 0);
  for (int i = 0; i < s.N(); ++i) {
    const double x = s.values[static_cast<std::size_t>(i)];
    if (is_missing_marker(x)) continue;
    sum += x;
    ++count;
    if (s.grouped()) {
      sums[static_cast<std::size_t>(s.group[static_cast<std::size_t>(i)])] += x;
      ++counts[static_cast<std::size_t>(s.group[static_cast<std::size_t>(i)])];
    }
  }
  s.overall = count > 0 ? sum / count : 1.0e35;
  s.group_means.assign(s.codes.size(), 1.0e35);
  for (std::size_t g = 0; g < s.codes.size(); ++g)
    if (counts[g] > 0) s.group_means[g] = sums[g] / counts[g];
}

// The report lines of variable v; an empty group takes the overall mean
// here, before its cells are written.
std::string MakeMeanReportLines(const CZAVGridDoc& doc, MeanImputationState& s, int v) {
  const std::string name = doc.GetVariableName(v - 1);
  const bool none = is_missing_marker(s.overall);
  if (!s.grouped()) {
    if (none) return c_format("          %5d  %9s  NO VALID CASES\r\n", v, name.c_str());
    return c_format("          %5d  %9s    %11.4lf\r\n", v, name.c_str(), s.overall);
  }
  std::string text = "\r\n";
  if (none) return text + c_format("          %5d  %9s             NO VALID CASES\r\n", v, name.c_str());
  for (std::size_t g = 0; g < s.codes.size(); ++g) {
    text += g == 0 ? c_format("          %5d     %9s ", v, name.c_str()) : std::string(30, ' ');
    if (is_missing_marker(s.group_means[g])) {
      s.group_means[g] = s.overall;
      s.replaced = true;
      text += c_format("%11.2lf  %12.4lf *\r\n", s.codes[g], s.group_means[g]);
    } else {
      text += c_format("%11.2lf  %12.4lf\r\n", s.codes[g], s.group_means[g]);
    }
  }
  return text;
}

// The missing cells of v with their means; none when v has no valid value.
ColumnCells WriteMeanImputations(const MeanImputationState& s, int v) {
  ColumnCells column{v, {}};
  if (is_missing_marker(s.overall)) return column;
  for (int i = 0; i < s.N(); ++i) {
    if (!is_missing_marker(s.values[static_cast<std::size_t>(i)])) continue;
    const double mean = s.grouped()
                            ? s.group_means[static_cast<std::size_t>(s.group[static_cast<std::size_t>(i)])]
                            : s.overall;
    column.cells.emplace_back(s.rows[static_cast<std::size_t>(i)], mean);
  }
  return column;
}

// The used cases, their rows and, with a grouping variable, their groups.
// False after its message.
bool prepare_cases(DataSheetAccess& sheet, MeanImputationState& s, int grouping) {
  const CZAVGridDoc& doc = sheet.sheet_document();
  s.C = sheet.row_count();
  s.exclusion.assign(static_cast<std::size_t>(s.C), 0);
  get_case_selection(sheet, s.exclusion.data());
  if (grouping > 0) mark_missing_cases(sheet, s.exclusion.data(), nullptr, s.C, grouping, 0);
  for (int i = 0; i < s.C; ++i)
    if (s.exclusion[static_cast<std::size_t>(i)] == 0) s.rows.push_back(i + 1);
  if (s.N() < 2) {
    message_box(str::kImputationFewerThanTwoCases);
    return false;
  }
  if (grouping <= 0) return true;
  std::vector<double> g(static_cast<std::size_t>(s.N()));
  get_values_with_missing(sheet, g.data(), grouping, s.exclusion.data());
  std::vector<double> distinct(g.size());
  const int K = count_distinct_values(g.data(), s.N(), distinct.data(), nullptr);
  const std::string name = doc.GetVariableName(grouping - 1);
  if (K > kMaxGroupCodes) {
    message_box(QString::fromStdString(
        c_format("Grouping variable %-s has more than%3d categories.", name.c_str(), kMaxGroupCodes)));
    return false;
  }
  if (K < 2) {
    message_box(QString::fromStdString(c_format("Grouping variable %-s is a constant.", name.c_str())));
    return false;
  }
  s.codes.assign(distinct.begin(), distinct.begin() + K);
  for (double x : g) {
    int k = 0;
    while (k < K && s.codes[static_cast<std::size_t>(k)] != x) ++k;
    s.group.push_back(k);
  }
  return true;
}

}  // namespace

bool DoMeanImputation(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables, int grouping) {
  const CZAVGridDoc& doc = sheet.sheet_document();
  MeanImputationState s;
  std::string report;
  std::vector<ColumnCells> columns;
  try {
    if (!prepare_cases(sheet, s, grouping)) return false;
    const int count = static_cast<int>(variables.size());
    report = report_page_header() + "IMPUTE MISSING CELLS USING " + (grouping > 0 ? "GROUP" : "VARIABLE") +
             " MEANS\r\n\r\n" +
             report_selection_block(doc.GetTitle(), grouping > 0 ? count + 1 : count, s.C, s.N(), -1);
    if (grouping > 0)
      report += c_format("GROUPING VARIABLE IS VARIABLE #%d (%9s)\r\n", grouping,
                         doc.GetVariableName(grouping - 1).c_str()) +
                "\r\n    VARIABLE ID         NAME    GROUP CODE          MEAN\r\n";
    else
      report += "    VARIABLE ID      NAME            MEAN\r\n";
    for (const std::int32_t v : variables) {
      ComputeImputationMeans(sheet, s, v);
      report += MakeMeanReportLines(doc, s, v);
      columns.push_back(WriteMeanImputations(s, v));
    }
    if (s.replaced) report += "\r\n*  GROUP MEAN REPLACED BY VARIABLE MEAN (EMPTY GROUP)\r\n";
  } catch (const std::bad_alloc&) {
    message_box(str::kImputationNoMemory);
    return false;
  }
  sheet.store_columns(columns);
  sheet.repaint_sheet();
  if (!write_report(doc, report)) return false;
  message_box(str::kImputationDone);
  return true;
}
