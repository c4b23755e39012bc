// Three-way cross tables: one two-way subtable per category of the control
// variable, with optional percentages and expected counts, and the Pearson
// and likelihood-ratio chi-square statistics of mutual independence of the
// three variables (expected counts f_i f_j f_k / m^2, df = RCK - (R + C + K)
// + 2; Y. M. M. Bishop, S. E. Fienberg and P. W. Holland, Discrete
// Multivariate Analysis, 1975, ch. 3).
#include <QString>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/statistics.h"

// Builds three-way tables as one row-by-column subtable per control category, with a test of
// mutual independence over all cells. run_three_way_crosstab reads the cases, finds the distinct
// values of each variable and counts the cells, and this function turns the counts into text. The
// arrays are shared by layout: the control category varies slowest, then the row, then the column,
// and the row and column totals are kept per subtable. A change of that order must be made both in
// the counting loop and in the accessors here.
std::string print_three_way_tables(const std::vector<std::int32_t>& counts, int m, int R, int C, int K,
                                   const std::string names[3], const ValueLabelRecord* labels[3],
                                   const std::vector<double> distinct[3],
                                   const std::vector<std::int32_t> frequencies[3],
                                   const std::vector<std::int32_t>& row_totals,
                                   const std::vector<std::int32_t>& column_totals,
                                   const CrosstabSwitches& switches) {
  const auto level_text = [&](int variable, int level) {
    return category_label_text(labels[variable], distinct[variable][static_cast<std::size_t>(level)]);
  };
  // With R = 2 and C = 3, cell k = 1, i = 1, j = 2 is at 6 + 3 + 2 = 11, the last of the 12 cells
  // of two subtables.
  const auto n_at = [&](int k, int i, int j) {
    return counts[static_cast<std::size_t>(k) * R * C + static_cast<std::size_t>(i) * C +
                  static_cast<std::size_t>(j)];
  };
  // Squared in floating point, because m * m passes the int range for m = 50000.
  const double m2 = static_cast<double>(m) * m;
  std::string text = "\r\n" + c_format("CROSS TABLES for %s and %s by %s...\r\n", names[0].c_str(),
                                       names[1].c_str(), names[2].c_str());
  for (int k = 0; k < K; ++k) {
    // The first subtable continues on the current page; later ones begin with a new page header.
    text += k == 0 ? std::string("\r\n") : report_page_header();
    text += c_format("Subtable%3d -- %s =%s\r\n", k + 1, names[2].c_str(), level_text(2, k).c_str()) +
            "\r\n" + c_format("             %s ==>\r\n", names[1].c_str());
    // The frequency of control category k is also the sum of its subtable, since all counts come
    // from the same m cases.
    const int sub_total = frequencies[2][static_cast<std::size_t>(k)];
    const auto row_total = [&](int i) {
      return row_totals[static_cast<std::size_t>(k) * R + static_cast<std::size_t>(i)];
    };
    const auto col_total = [&](int j) {
      return column_totals[static_cast<std::size_t>(k) * C + static_cast<std::size_t>(j)];
    };
    // The accessors capture k and the local lambdas by reference, so blocks must be printed within
    // this pass of the loop.
    CrossTableBlocks blocks;
    blocks.rows = R;
    blocks.columns = C;
    blocks.total = sub_total;
    // The cell base is all m cases, while total covers this subtable only.
    blocks.cell_base = m;
    blocks.row_name = names[0];
    blocks.row_text = [&](int i) { return level_text(0, i); };
    blocks.column_text = [&](int j) { return level_text(1, j); };
    blocks.count = [&](int i, int j) { return n_at(k, i, j); };
    blocks.row_total = row_total;
    blocks.column_total = col_total;
    // Uses the totals over the whole table, not those of the subtable. With m = 100 and
    // frequencies 40, 50 and 20 the expected count is 40 * 50 * 20 / 10000 = 4. The cast of the
    // first factor makes the whole product floating point.
    blocks.expected = [&](int i, int j) {
      return static_cast<double>(frequencies[0][static_cast<std::size_t>(i)]) *
             frequencies[1][static_cast<std::size_t>(j)] * frequencies[2][static_cast<std::size_t>(k)] / m2;
    };
    blocks.subtable = true;
    text += print_cross_table_blocks(blocks, switches);
  }
  // The callbacks take the control index first, unlike the accessors in blocks, which have k
  // fixed.
  const IndependenceTest test = independence_test(
      R, C, K, [&](int k, int i, int j) { return n_at(k, i, j); },
      [&](int k, int i, int j) {
        return static_cast<double>(frequencies[0][static_cast<std::size_t>(i)]) *
               frequencies[1][static_cast<std::size_t>(j)] * frequencies[2][static_cast<std::size_t>(k)] / m2;
      },
      m2);
  // A 2 x 2 x 2 table gives 8 - 6 + 2 = 4 degrees of freedom.
  const long df = static_cast<long>(R) * C * K - (R + C + K) + 2;
  text += "\r\n" +
          c_format("MINIMUM ESTIMATED EXPECTED VALUE IS %9.3f IN (%3d,%3d) of subtable%3d\r\n", test.smallest,
                   test.row, test.column, test.subtable) +
          print_independence_statistics(test, df, false);
  return text;
}

// Returns false after memory runs out, when no case is usable or when the report cannot be
// written. The variables are row, column and control, numbered from 1, hence the - 1 for the
// document's index.
bool run_three_way_crosstab(DataSheetAccess& sheet, const std::int32_t* variables,
                            const CrosstabSwitches& switches) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = sheet.row_count();
  std::string text = report_page_header() + "CROSS TABULATIONS\r\n\r\n";
  std::string names[3];
  const ValueLabelRecord* labels[3];
  for (int v = 0; v < 3; ++v) {
    names[v] = doc.GetVariableName(variables[v] - 1);
    labels[v] = find_category_labels(names[v], doc.GetValueLabels());
  }
  std::vector<std::int32_t> flags;
  std::vector<double> values[3], distinct[3];
  std::vector<std::int32_t> frequencies[3];
  try {
    flags.resize(static_cast<std::size_t>(n));
    // Sized for the worst case, in which every case has a different value.
    for (int v = 0; v < 3; ++v) {
      values[v].resize(static_cast<std::size_t>(n));
      distinct[v].resize(static_cast<std::size_t>(n));
      frequencies[v].resize(static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  // The three variables are marked together in one set of flags, so position c in each value array
  // belongs to the same case.
  mark_missing_cases(sheet, flags.data(), variables, n, 3, 1);
  int m = 0;
  // Each pass uses the same flags and so yields the same m; the last one is kept.
  for (int v = 0; v < 3; ++v) m = get_valid_values(sheet, values[v].data(), variables[v], flags.data());
  text += report_selection_block(doc.GetTitle(), 3, n, m, -1);
  // Leaves before write_report, so the text gathered so far is dropped.
  if (m == 0) {
    message_box(QStringLiteral(" No used cases were found."));
    return false;
  }
  int levels[3];
  for (int v = 0; v < 3; ++v) {
    levels[v] = count_distinct_values(values[v].data(), m, distinct[v].data(), frequencies[v].data());
    // category_level is given only the vector, so it has to be cut to the real number of levels;
    // the unused tail would otherwise count as categories.
    distinct[v].resize(static_cast<std::size_t>(levels[v]));
    frequencies[v].resize(static_cast<std::size_t>(levels[v]));
  }
  const int R = levels[0], C = levels[1], K = levels[2];
  // R C K cells can pass 2^31: counted in 64 bits.
  const long long cells = static_cast<long long>(R) * C * K;
  std::vector<std::int32_t> counts, row_totals, column_totals;
  try {
    // Starts at zero, as the loop below only increments.
    counts.assign(static_cast<std::size_t>(cells), 0);
    row_totals.assign(static_cast<std::size_t>(K) * R, 0);
    column_totals.assign(static_cast<std::size_t>(K) * C, 0);
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  // One pass fills the cells and both sets of totals, so the totals agree with the cells without a
  // separate summation.
  for (int c = 0; c < m; ++c) {
    const int i = category_level(distinct[0], values[0][static_cast<std::size_t>(c)]);
    const int j = category_level(distinct[1], values[1][static_cast<std::size_t>(c)]);
    const int k = category_level(distinct[2], values[2][static_cast<std::size_t>(c)]);
    ++counts[static_cast<std::size_t>(k) * R * C + static_cast<std::size_t>(i) * C +
             static_cast<std::size_t>(j)];
    ++row_totals[static_cast<std::size_t>(k) * R + static_cast<std::size_t>(i)];
    ++column_totals[static_cast<std::size_t>(k) * C + static_cast<std::size_t>(j)];
  }
  text += print_three_way_tables(counts, m, R, C, K, names, labels, distinct, frequencies, row_totals,
                                 column_totals, switches);
  if (!write_report(doc, text)) return false;
  message_box(QStringLiteral("CROSSTAB DONE !"));
  return true;
}
