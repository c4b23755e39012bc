// The t tests of a mean against a test value D: one sample, paired
// variables (their case-by-case difference), matched groups (the k-th case
// of the smaller grouping value paired with the k-th of the larger) and
// independent groups (pooled and Welch-Satterthwaite variances). Every test
// drops the cases missing on any of its variables; p is the two-sided tail
// of t, F(1, df) at t^2.
//
// The matched test tests its differences against D, as the paired test
// does: the heading and the result line show D, so D is what is tested.
#include <QString>
#include <cmath>
#include <new>
#include <vector>

#include "datasheet/cell_number_text.h"
#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/statistics.h"

namespace {

constexpr const char* kNoCases = "No used cases were found for this variable.\r\n";

// Scratch arrays with room for every case of the sheet. The flags mark cases with missing values;
// first and second receive the values of the remaining cases packed from index 0, so only the
// first n entries count after get_valid_values.
struct Work {
  std::vector<std::int32_t> flags;
  std::vector<double> first, second;
};

// The arrays of a run over `cases` cases; false after the memory box.
bool allocate(Work& work, int cases) {
  try {
    // A negative count would turn into a huge unsigned size, so it is raised to 0 first.
    const auto n = static_cast<std::size_t>(std::max(cases, 0));
    work.flags.assign(n, 0);
    work.first.resize(n);
    work.second.resize(n);
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  return true;
}

// Returns the printed block and leaves the statistics in `record`, which the callers pass on to
// t_line or t_test_statistics. It therefore has to run before the t line is made.
std::string describe(const double* values, int n, DescriptiveRecord& record) {
  record = DescriptiveRecord{};
  get_descriptive(values, &n, record);
  return print_descriptive(record);
}

// The t line of n values (mode 0) or differences (mode 1) against D.
std::string t_line(int mode, const DescriptiveRecord& record, int n, double D) {
  // There is only one sample, so the record is passed twice with a second size of 0. The second t
  // and its df are received only because the call requires them.
  double t = 0.0, df = 0.0, t2 = 0.0, df2 = 0.0, se = 0.0;
  t_test_statistics(mode, record, n, record, 0, D, &t, &df, &t2, &df2, &se);
  return print_t_test_line(record[2], D, t, se, n);
}

// The closing message appears only when the report was written; a failed write returns false
// without it.
bool finish(CZAVGridDoc& doc, const std::string& text) {
  if (!write_report(doc, text)) return false;
  message_box(QStringLiteral("T-TEST DONE !"));
  return true;
}

// The two groups of a matched or independent run: the test values of the
// complete cases split by the grouping value (smaller first), in case order.
struct Groups {
  double value[2] = {0.0, 0.0};
  std::vector<double> values[2];
};

// Fills `groups` from the cases complete on both variables, or shows a message and returns false
// when the grouping variable doesn't have exactly two values. With grouping values 1, 2, 2, 1 and
// test values 7, 10, 12, 11 the groups become {7, 11} and {10, 12}.
bool split_groups(DataSheetAccess& sheet, Work& work, int test, int grouping, Groups& groups) {
  const std::int32_t both[] = {test, grouping};
  // One set of flags covers both variables. Reading each variable through the same flags keeps
  // work.first[i] and work.second[i] on the same case, which the split below relies on.
  mark_missing_cases(sheet, work.flags.data(), both, sheet.row_count(), 2, 1);
  const int n = get_valid_values(sheet, work.second.data(), grouping, work.flags.data());
  // At least one element is kept, so the buffers are not empty when no case is complete.
  std::vector<double> distinct(static_cast<std::size_t>(std::max(n, 1)));
  std::vector<std::int32_t> counts(distinct.size());
  const int k = count_distinct_values(work.second.data(), n, distinct.data(), counts.data());
  if (k < 2) {
    message_box(QStringLiteral(" The grouping variable is constant!"));
    return false;
  }
  if (k > 2) {
    message_box(QStringLiteral(" The grouping variable has more than two values!"));
    return false;
  }
  get_valid_values(sheet, work.first.data(), test, work.flags.data());
  groups.value[0] = distinct[0];
  groups.value[1] = distinct[1];
  // Whatever differs from the first value goes to the second group. This holds only because more
  // than two distinct values were turned away above.
  for (int i = 0; i < n; ++i)
    groups.values[work.second[static_cast<std::size_t>(i)] == distinct[0] ? 0 : 1].push_back(
        work.first[static_cast<std::size_t>(i)]);
  return true;
}

// Besides the text, it fills both records, which the independent test needs for its statistics.
// Variable numbers count from 1 and GetVariableName from 0, hence the - 1.
std::string group_blocks(const CZAVGridDoc& doc, int test, int grouping, const Groups& groups,
                         DescriptiveRecord records[2]) {
  std::string text;
  for (int g = 0; g < 2; ++g)
    text += "\r\n" +
            c_format(" %9s on %9s (%6.2f)\r\n", doc.GetVariableName(test - 1).c_str(),
                     doc.GetVariableName(grouping - 1).c_str(), groups.value[g]) +
            describe(groups.values[g].data(), static_cast<int>(groups.values[g].size()), records[g]);
  return text;
}

// `cases` is the row count of the sheet, taken before cases with missing values are dropped.
std::string run_head(const CZAVGridDoc& doc, const char* title, int variables, int cases) {
  return report_page_header() + title + "\r\n\r\n" +
         report_selection_block(doc.GetTitle(), variables, cases, -1, -1);
}

}  // namespace

// Blank text is a valid entry and gives 0.0. False means the text is not a number, and the caller
// must not use the value.
bool read_number_field(const QString& text, double* value) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) {
    *value = 0.0;
    return true;
  }
  return parse_cell_number(s, value);
}

// `variable` counts from 1. A variable without a usable case still yields a report, with a line
// saying so in place of the statistics.
bool DoOneSampleTTest(DataSheetAccess& sheet, int variable, double D) {
  CZAVGridDoc& doc = sheet.sheet_document();
  Work work;
  if (!allocate(work, sheet.row_count())) return false;
  std::string text =
      run_head(doc, "ONE-SAMPLE T-TEST", 1, sheet.row_count()) +
      c_format(" Compare %9s with test value =%8.3f\r\n", doc.GetVariableName(variable - 1).c_str(), D);
  // For a single variable the list is null and its number is passed directly, with 0 as the last
  // argument; the tests on two variables pass a list, its length 2 and a 1.
  mark_missing_cases(sheet, work.flags.data(), nullptr, sheet.row_count(), variable, 0);
  const int n = get_valid_values(sheet, work.first.data(), variable, work.flags.data());
  if (n == 0) {
    text += kNoCases;
  } else {
    DescriptiveRecord record;
    text += describe(work.first.data(), n, record);
    text += t_line(0, record, n, D);
  }
  return finish(doc, text);
}

// The difference is first minus second, so swapping the arguments changes the sign of the mean
// difference, while D keeps its sign.
bool DoPairedTTest(DataSheetAccess& sheet, int first, int second, double D) {
  CZAVGridDoc& doc = sheet.sheet_document();
  Work work;
  if (!allocate(work, sheet.row_count())) return false;
  std::string text =
      run_head(doc, "PAIRED-SAMPLES T-TEST", 2, sheet.row_count()) +
      c_format(" Compare %9s with %-9s using test value =%8.3f\r\n", doc.GetVariableName(first - 1).c_str(),
               doc.GetVariableName(second - 1).c_str(), D);
  const std::int32_t both[] = {first, second};
  // A case missing on either variable is dropped from both, so n comes out the same in both passes
  // of the loop and the i-th values belong to one case.
  mark_missing_cases(sheet, work.flags.data(), both, sheet.row_count(), 2, 1);
  int n = 0;
  for (int v : both) {
    text += "\r\n" + c_format(" Variable %9s\r\n", doc.GetVariableName(v - 1).c_str());
    n = get_valid_values(sheet, (v == first ? work.first : work.second).data(), v, work.flags.data());
    DescriptiveRecord record;
    text +=
        n == 0 ? std::string(kNoCases) : describe((v == first ? work.first : work.second).data(), n, record);
  }
  text += "\r\nDIFFERENCE\r\n";
  // Without a complete pair there is no difference to test.
  if (n == 0) return finish(doc, text + kNoCases);
  // The differences overwrite the first variable, which is possible because its own block has
  // already been printed. Values 5, 7 against 3, 8 become 2, -1.
  for (int i = 0; i < n; ++i)
    work.first[static_cast<std::size_t>(i)] -= work.second[static_cast<std::size_t>(i)];
  DescriptiveRecord difference;
  text += describe(work.first.data(), n, difference);
  return finish(doc, text + t_line(1, difference, n, D));
}

// Cases are paired by their position within each group, so the order of the rows in the sheet
// decides the pairs. Unlike the one-sample and paired tests, a run that can't form its groups
// returns false and writes no report.
bool DoMatchedTTest(DataSheetAccess& sheet, int test, int grouping, double D) {
  CZAVGridDoc& doc = sheet.sheet_document();
  Work work;
  if (!allocate(work, sheet.row_count())) return false;
  std::string text =
      run_head(doc, "MATCHED-SAMPLES T-TEST", 2, sheet.row_count()) +
      c_format(" %9s is paired by %-9s using test value =%8.3f\r\n", doc.GetVariableName(test - 1).c_str(),
               doc.GetVariableName(grouping - 1).c_str(), D);
  Groups groups;
  if (!split_groups(sheet, work, test, grouping, groups)) return false;
  // The k-th case of one group needs a k-th case in the other. The check also keeps the
  // subtraction below inside the second array.
  if (groups.values[0].size() != groups.values[1].size()) {
    message_box(QStringLiteral(" The two groups are not the same size!"));
    return false;
  }
  DescriptiveRecord records[2];
  text += group_blocks(doc, test, grouping, groups, records);
  // The group with the smaller grouping value comes first: groups {7, 11} and {10, 12} give the
  // differences -3 and -1.
  std::vector<double> differences = groups.values[0];
  for (std::size_t k = 0; k < differences.size(); ++k) differences[k] -= groups.values[1][k];
  const int pairs = static_cast<int>(differences.size());
  DescriptiveRecord difference;
  text += "\r\nDIFFERENCE\r\n" + describe(differences.data(), pairs, difference);
  return finish(doc, text + t_line(1, difference, pairs, D));
}

std::string PrintVarianceTable(double t, double df, double separate_t, double separate_df) {
  const auto p = [](double tt, double d) {
    // The F probability takes whole degrees of freedom, so df is rounded to the nearest integer
    // for p while the table prints it with one decimal. A df of 17.6 is shown as such but p uses
    // 18; a df of 0.4 rounds to 0 and p is set to 1.0.
    const int k = static_cast<int>(d + 0.5);
    return k < 1 ? 1.0 : f_probability(tt * tt, 1, k);
  };
  return "\r\nVARIANCE                 t        DF           p\r\n" + std::string(50, '-') + "\r\n" +
         c_format("EQUAL           %12.3f  %8.1f   %9.3f\r\n", t, df, p(t, df)) +
         c_format("UNEQUAL         %12.3f  %8.1f   %9.3f\r\n", separate_t, separate_df,
                  p(separate_t, separate_df));
}

bool DoIndependentTTest(DataSheetAccess& sheet, int test, int grouping, double D) {
  CZAVGridDoc& doc = sheet.sheet_document();
  Work work;
  if (!allocate(work, sheet.row_count())) return false;
  std::string text =
      run_head(doc, "INDEPENDENT-SAMPLES T-TEST", 2, sheet.row_count()) +
      c_format(" %9s is grouped by %-9s using test value =%8.3f\r\n", doc.GetVariableName(test - 1).c_str(),
               doc.GetVariableName(grouping - 1).c_str(), D);
  Groups groups;
  if (!split_groups(sheet, work, test, grouping, groups)) return false;
  DescriptiveRecord records[2];
  text += group_blocks(doc, test, grouping, groups, records);
  double t = 0.0, df = 0.0, t2 = 0.0, df2 = 0.0, se = 0.0;
  // Mode 2 compares two groups and fills both results in one call: t and df for the EQUAL row, t2
  // and df2 for the UNEQUAL row.
  t_test_statistics(2, records[0], static_cast<int>(groups.values[0].size()), records[1],
                    static_cast<int>(groups.values[1].size()), D, &t, &df, &t2, &df2, &se);
  return finish(doc, text + PrintVarianceTable(t, df, t2, df2));
}
