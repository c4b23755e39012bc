// Two-way cross tables: the joint counts of two variables over the complete
// cases, optional percentages and independence-expected counts n(i.) n(.j)
// / N, and Pearson's and the likelihood-ratio chi-square tests of
// independence with (R - 1)(C - 1) degrees of freedom. The block layout and
// the statistics lines are shared with the three-way tables.
//
// Expected counts multiply the totals as doubles: their 32-bit product
// overflows above 46,340 cases.
#include <QString>
#include <cmath>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/statistics.h"

namespace {

// Tallies two variables over their shared cases into a row-major R x C count array and formats the
// result as one report string. DoCrosstabTwo drives the run: it flags rows, reads both variables
// under the same flags so that index c means the same case in both, reduces them to levels with
// totals, and fills the cells. MakeCrossTable then hands counts, totals and labels over as
// callbacks, so print_cross_table_blocks and independence_test never learn how the counts are
// stored. The report is written once, after all text exists.
std::string percent(double count, double base) {
  // A zero count prints 0.00 without dividing, so an empty row or column of base 0 does not give
  // 0/0. A count of 3 on a base of 8 prints 37.50.
  return c_format("|  %9.2f", count == 0.0 ? 0.0 : count * 100.0 / base);
}

// As wide as a numeric cell, the bar and eleven characters, so the columns stay aligned where a
// figure has no meaning.
constexpr const char* kEmptyCell = "|           ";

}  // namespace

// The comparison is exact, so v must be one of the listed values; an unlisted value returns 0,
// which cannot be told from the first level.
int category_level(const std::vector<double>& distinct, double v) {
  for (std::size_t i = 0; i < distinct.size(); ++i)
    if (distinct[i] == v) return static_cast<int>(i);
  return 0;
}

// Column index C stands for the TOTAL column throughout, so a table has C + 1 printed columns, cut
// into blocks of five that each repeat the row labels.
std::string print_cross_table_blocks(const CrossTableBlocks& t, const CrosstabSwitches& switches) {
  const int C = t.columns;
  std::string text;
  // The bound includes C. With C = 7 the blocks are 0-4 and 5-7; with C = 5 the TOTAL column gets
  // a second block to itself.
  for (int b = 0; b <= C; b += 5) {
    const int e = std::min(b + 4, C);
    const int cells = e - b + 1;
    std::string rule = "|___________";
    for (int p = 0; p < cells; ++p) rule += "|___________";
    rule += "|\r\n";
    text += "____________";
    for (int p = 0; p < cells; ++p) text += "____________";
    text += "_\r\n" + c_format("|  %9s", t.row_name.c_str());
    for (int p = b; p <= e; ++p)
      text += p == C ? std::string("|      TOTAL") : c_format("|  %9s", t.column_text(p).c_str());
    text += "|\r\n" + rule;
    for (int i = 0; i < t.rows; ++i) {
      const int row_total = t.row_total(i);
      const auto cell = [&](int p) { return p == C ? row_total : t.count(i, p); };
      text += c_format("|  %9s", t.row_text(i).c_str());
      for (int p = b; p <= e; ++p) text += c_format("|  %9d", cell(p));
      text += "|\r\n";
      if (switches.percentages) {
        text += c_format("|  %9s", "CELL %");
        // The base is cell_base and not total, so a subtable can state its cells as shares of
        // something larger than itself.
        for (int p = b; p <= e; ++p) text += percent(cell(p), t.cell_base);
        text += "|\r\n" + c_format("|  %9s", "ROW %");
        for (int p = b; p <= e; ++p) text += percent(cell(p), row_total);
        text += "|\r\n" + c_format("|  %9s", "COLUMN %");
        // In the TOTAL column a column percentage is printed only for a subtable, as the row's
        // share of the subtable total; otherwise the cell stays blank.
        for (int p = b; p <= e; ++p)
          text += p != C ? percent(t.count(i, p), t.column_total(p))
                         : (t.subtable ? percent(row_total, t.total) : std::string(kEmptyCell));
        text += "|\r\n";
      }
      if (switches.expected) {
        text += c_format("|  %9s", "EXPECTED");
        for (int p = b; p <= e; ++p)
          text += p == C ? std::string(kEmptyCell) : c_format("|  %9.2f", t.expected(i, p));
        text += "|\r\n";
      }
      text += rule;
    }
    const auto total = [&](int p) { return p == C ? t.total : t.column_total(p); };
    text += c_format("|  %9s", "TOTAL");
    for (int p = b; p <= e; ++p) text += c_format("|  %9d", total(p));
    text += "|\r\n";
    if (switches.percentages) {
      text += c_format("|  %9s", "TOTAL %");
      for (int p = b; p <= e; ++p) text += percent(total(p), t.cell_base);
      text += "|\r\n";
      // A two-way table sets total and cell_base both to N, so this line would repeat TOTAL %
      // there; it carries news only when the two bases differ.
      if (t.subtable) {
        text += c_format("|  %9s", "ROW %");
        for (int p = b; p <= e; ++p) text += percent(total(p), t.total);
        text += "|\r\n";
      }
      text += c_format("|  %9s", "COLUMN %");
      for (int p = b; p <= e; ++p) text += p == C ? std::string(kEmptyCell) : c_format("|  %9.2f", 100.0);
      text += "|\r\n";
    }
    text += rule;
  }
  return text;
}

// Sums both statistics over K subtables of R x C cells and notes the smallest expected count with
// its position counted from 1. The position is set only once an expected count falls below start,
// so start must lie above them.
IndependenceTest independence_test(int R, int C, int K, const std::function<int(int, int, int)>& count,
                                   const std::function<double(int, int, int)>& expected, double start) {
  IndependenceTest test;
  test.smallest = start;
  for (int k = 0; k < K; ++k)
    for (int i = 0; i < R; ++i)
      for (int j = 0; j < C; ++j) {
        const double E = expected(k, i, j);
        const double o = count(k, i, j);
        // Divides by E, so the expected counts must be positive. With o = 10 and E = 8 Pearson
        // gains 4 / 8 = 0.5 and the likelihood sum 10 ln 1.25 = 2.231.
        test.pearson += (o - E) * (o - E) / E;
        // An empty cell adds nothing, which is the limit of o ln(o / E) at 0; computing it would
        // give 0 times minus infinity, a NaN that spoils the sum.
        if (o > 0.0) test.likelihood += o * std::log(o / E);
        // The strict comparison keeps the first of several equal minima.
        if (E < test.smallest) {
          test.smallest = E;
          test.row = i + 1;
          test.column = j + 1;
          test.subtable = k + 1;
        }
      }
  test.likelihood *= 2.0;
  return test;
}

std::string print_independence_statistics(const IndependenceTest& test, long df, bool zero_df_is_certain) {
  // A single row or column leaves 0 degrees of freedom; the caller can have p reported as 1 then,
  // without asking the chi-square function.
  const auto p = [&](double x) {
    return zero_df_is_certain && df == 0 ? 1.0 : chi_square_probability(x, static_cast<int>(df));
  };
  return "\r\nSTATISTICS        chi-square         DF        p\r\n" + std::string(50, '-') + "\r\n" +
         c_format("Pearson          %10.3f      %6ld %10.3f\r\n", test.pearson, df, p(test.pearson)) +
         c_format("Likelihood       %10.3f      %6ld %10.3f\r\n", test.likelihood, df, p(test.likelihood));
}

std::string MakeCrossTable(const std::vector<std::int32_t>& counts, int N, int R, int C,
                           const std::string names[2], const ValueLabelRecord* labels[2],
                           const std::vector<double> distinct[2], const std::vector<std::int32_t>& row_totals,
                           const std::vector<std::int32_t>& column_totals, const CrosstabSwitches& switches) {
  const auto at = [](const auto& v, int i) { return v[static_cast<std::size_t>(i)]; };
  // Row-major: with C = 3 the cell (2, 1) is entry 7. The tally in DoCrosstabTwo uses the same
  // formula, so both must change together.
  const auto n_at = [&](int i, int j) { return at(counts, i * C + j); };
  const auto expected = [&](int i, int j) {
    return static_cast<double>(at(row_totals, i)) * static_cast<double>(at(column_totals, j)) / N;
  };
  std::string text = "\r\n" +
                     c_format("CROSS TABLE for %s and %s ...\r\n", names[0].c_str(), names[1].c_str()) +
                     c_format("                               Column Variable is %s\r\n", names[1].c_str());
  // The callbacks below capture parameters and locals by reference, so blocks must not outlive
  // this call.
  CrossTableBlocks blocks;
  blocks.rows = R;
  blocks.columns = C;
  blocks.total = N;
  blocks.cell_base = N;
  blocks.row_name = names[0];
  blocks.row_text = [&](int i) { return category_label_text(labels[0], at(distinct[0], i)); };
  blocks.column_text = [&](int j) { return category_label_text(labels[1], at(distinct[1], j)); };
  blocks.count = n_at;
  blocks.row_total = [&](int i) { return at(row_totals, i); };
  blocks.column_total = [&](int j) { return at(column_totals, j); };
  blocks.expected = expected;
  text += print_cross_table_blocks(blocks, switches);
  // Row and column totals are at most N, hence so is each expected count; the start value N * N
  // therefore gives way to the first cell as soon as N exceeds 1.
  const IndependenceTest test = independence_test(
      R, C, 1, [&](int, int i, int j) { return n_at(i, j); },
      [&](int, int i, int j) { return expected(i, j); }, static_cast<double>(N) * N);
  const long df = static_cast<long>(R - 1) * (C - 1);
  text += "\r\n" +
          c_format("MINIMUM ESTIMATED EXPECTED VALUE IS %9.3f IN (%3d,%3d)\r\n", test.smallest, test.row,
                   test.column) +
          print_independence_statistics(test, df, true);
  return text;
}

bool DoCrosstabTwo(DataSheetAccess& sheet, const std::int32_t* variables, const CrosstabSwitches& switches) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = sheet.row_count();
  std::string text = report_page_header() + "CROSS TABULATIONS\r\n\r\n";
  std::string names[2];
  const ValueLabelRecord* labels[2];
  for (int v = 0; v < 2; ++v) {
    names[v] = doc.GetVariableName(variables[v] - 1);
    labels[v] = find_category_labels(names[v], doc.GetValueLabels());
  }
  std::vector<std::int32_t> flags;
  std::vector<double> values[2], distinct[2];
  std::vector<std::int32_t> totals[2];
  // The arrays are sized for the worst case, in which all rows are valid and all values differ,
  // and are cut down once the levels are known.
  try {
    flags.assign(static_cast<std::size_t>(n), 0);
    for (int v = 0; v < 2; ++v) {
      values[v].resize(static_cast<std::size_t>(n));
      distinct[v].resize(static_cast<std::size_t>(n));
      totals[v].resize(static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  // Both variables are flagged before either is read; flagging one at a time would let the two
  // value arrays drop different rows and pair the wrong values.
  mark_missing_cases(sheet, flags.data(), variables, n, 2, 1);
  const int N = get_valid_values(sheet, values[0].data(), variables[0], flags.data());
  text += report_selection_block(doc.GetTitle(), 2, n, N, -1);
  if (N == 0) {
    message_box(QStringLiteral(" No used cases were found."));
    return false;
  }
  get_valid_values(sheet, values[1].data(), variables[1], flags.data());
  int levels[2];
  for (int v = 0; v < 2; ++v) {
    // Cutting to the level count matters because category_level and the labels treat the vector's
    // size as the number of levels.
    levels[v] = count_distinct_values(values[v].data(), N, distinct[v].data(), totals[v].data());
    distinct[v].resize(static_cast<std::size_t>(levels[v]));
    totals[v].resize(static_cast<std::size_t>(levels[v]));
  }
  const int R = levels[0], C = levels[1];
  std::vector<std::int32_t> counts;
  try {
    // Guarded separately because the size is known only now and can dwarf the earlier arrays: two
    // variables with 20,000 distinct values each need 400 million cells.
    counts.assign(static_cast<std::size_t>(R) * static_cast<std::size_t>(C), 0);
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  // Each case costs a linear search in both level lists, so the time grows with N (R + C).
  for (int c = 0; c < N; ++c)
    ++counts[static_cast<std::size_t>(category_level(distinct[0], values[0][static_cast<std::size_t>(c)])) *
                 C +
             static_cast<std::size_t>(category_level(distinct[1], values[1][static_cast<std::size_t>(c)]))];
  text += MakeCrossTable(counts, N, R, C, names, labels, distinct, totals[0], totals[1], switches);
  if (!write_report(doc, text)) return false;
  message_box(QStringLiteral("CROSSTAB DONE !"));
  return true;
}
