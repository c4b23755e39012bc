// Three-way cross tables: one two-way subtable per category of the control
// variable, with optional percentages and expected counts, and the Pearson
// and likelihood-ratio chi-square statistics of mutual independence of the
// three variables (expected counts f_i f_j f_k / m^2, df = RCK - (R + C + K)
// + 2; Y. M. M. Bishop, S. E. Fienberg and P. W. Holland, Discrete
// Multivariate Analysis, 1975, ch. 3).
#include <QString>
#include <cmath>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/statistics.h"

namespace {

int level_of(const std::vector<double>& distinct, double v) {
  for (std::size_t i = 0; i < distinct.size(); ++i)
    if (distinct[i] == v) return static_cast<int>(i);
  return 0;
}

std::string percent(double count, double base) {
  return c_format("|  %9.2f", count == 0.0 ? 0.0 : count * 100.0 / base);
}

}  // namespace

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
  const auto n_at = [&](int k, int i, int j) {
    return counts[static_cast<std::size_t>(k) * R * C + static_cast<std::size_t>(i) * C +
                  static_cast<std::size_t>(j)];
  };
  const double m2 = static_cast<double>(m) * m;
  std::string text = "\r\n" + c_format("CROSS TABLES for %s and %s by %s...\r\n", names[0].c_str(),
                                       names[1].c_str(), names[2].c_str());
  for (int k = 0; k < K; ++k) {
    text += k == 0 ? std::string("\r\n") : report_page_header();
    text += c_format("Subtable%3d -- %s =%s\r\n", k + 1, names[2].c_str(), level_text(2, k).c_str()) +
            "\r\n" + c_format("             %s ==>\r\n", names[1].c_str());
    const int sub_total = frequencies[2][static_cast<std::size_t>(k)];
    const auto row_total = [&](int i) {
      return row_totals[static_cast<std::size_t>(k) * R + static_cast<std::size_t>(i)];
    };
    const auto col_total = [&](int j) {
      return column_totals[static_cast<std::size_t>(k) * C + static_cast<std::size_t>(j)];
    };
    for (int b = 0; b <= C; b += 5) {
      const int e = std::min(b + 4, C);
      const int cells = e - b + 1;
      std::string rule = "|___________";
      for (int p = 0; p < cells; ++p) rule += "|___________";
      rule += "|\r\n";
      text += "____________";
      for (int p = 0; p < cells; ++p) text += "____________";
      text += "_\r\n" + c_format("|  %9s", names[0].c_str());
      for (int p = b; p <= e; ++p)
        text += p == C ? std::string("|      TOTAL") : c_format("|  %9s", level_text(1, p).c_str());
      text += "|\r\n" + rule;
      for (int i = 0; i < R; ++i) {
        text += c_format("|  %9s", level_text(0, i).c_str());
        for (int p = b; p <= e; ++p) text += c_format("|  %9d", p == C ? row_total(i) : n_at(k, i, p));
        text += "|\r\n";
        if (switches.percentages) {
          text += c_format("|  %9s", "CELL %");
          for (int p = b; p <= e; ++p) text += percent(p == C ? row_total(i) : n_at(k, i, p), m);
          text += "|\r\n" + c_format("|  %9s", "ROW %");
          for (int p = b; p <= e; ++p) text += percent(p == C ? row_total(i) : n_at(k, i, p), row_total(i));
          text += "|\r\n" + c_format("|  %9s", "COLUMN %");
          for (int p = b; p <= e; ++p)
            text += p == C ? percent(row_total(i), sub_total) : percent(n_at(k, i, p), col_total(p));
          text += "|\r\n";
        }
        if (switches.expected) {
          text += c_format("|  %9s", "EXPECTED");
          for (int p = b; p <= e; ++p)
            text += p == C ? std::string("|           ")
                           : c_format("|  %9.2f",
                                      static_cast<double>(frequencies[0][static_cast<std::size_t>(i)]) *
                                          frequencies[1][static_cast<std::size_t>(p)] *
                                          frequencies[2][static_cast<std::size_t>(k)] / m2);
          text += "|\r\n";
        }
        text += rule;
      }
      text += c_format("|  %9s", "TOTAL");
      for (int p = b; p <= e; ++p) text += c_format("|  %9d", p == C ? sub_total : col_total(p));
      text += "|\r\n";
      if (switches.percentages) {
        text += c_format("|  %9s", "TOTAL %");
        for (int p = b; p <= e; ++p) text += percent(p == C ? sub_total : col_total(p), m);
        text += "|\r\n" + c_format("|  %9s", "ROW %");
        for (int p = b; p <= e; ++p) text += percent(p == C ? sub_total : col_total(p), sub_total);
        text += "|\r\n" + c_format("|  %9s", "COLUMN %");
        for (int p = b; p <= e; ++p)
          text += p == C ? std::string("|           ") : c_format("|  %9.2f", 100.0);
        text += "|\r\n";
      }
      text += rule;
    }
  }
  double pearson = 0.0, likelihood = 0.0, smallest = m2;
  int si = 0, sj = 0, sk = 0;
  for (int k = 0; k < K; ++k)
    for (int i = 0; i < R; ++i)
      for (int j = 0; j < C; ++j) {
        const double E = static_cast<double>(frequencies[0][static_cast<std::size_t>(i)]) *
                         frequencies[1][static_cast<std::size_t>(j)] *
                         frequencies[2][static_cast<std::size_t>(k)] / m2;
        const double o = n_at(k, i, j);
        pearson += (o - E) * (o - E) / E;
        if (o > 0.0) likelihood += o * std::log(o / E);
        if (E < smallest) {
          smallest = E;
          si = i + 1;
          sj = j + 1;
          sk = k + 1;
        }
      }
  likelihood *= 2.0;
  const long df = static_cast<long>(R) * C * K - (R + C + K) + 2;
  text += "\r\n" +
          c_format("MINIMUM ESTIMATED EXPECTED VALUE IS %9.3f IN (%3d,%3d) of subtable%3d\r\n", smallest, si,
                   sj, sk) +
          "\r\nSTATISTICS        chi-square         DF        p\r\n" +
          "--------------------------------------------------\r\n" +
          c_format("Pearson          %10.3f      %6ld %10.3f\r\n", pearson, df,
                   chi_square_probability(pearson, static_cast<int>(df))) +
          c_format("Likelihood       %10.3f      %6ld %10.3f\r\n", likelihood, df,
                   chi_square_probability(likelihood, static_cast<int>(df)));
  return text;
}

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
    for (int v = 0; v < 3; ++v) {
      values[v].resize(static_cast<std::size_t>(n));
      distinct[v].resize(static_cast<std::size_t>(n));
      frequencies[v].resize(static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  mark_missing_cases(sheet, flags.data(), variables, n, 3, 1);
  int m = 0;
  for (int v = 0; v < 3; ++v) m = get_valid_values(sheet, values[v].data(), variables[v], flags.data());
  text += report_selection_block(doc.GetTitle(), 3, n, m, -1);
  if (m == 0) {
    message_box(QStringLiteral(" No used cases were found."));
    return false;
  }
  int levels[3];
  for (int v = 0; v < 3; ++v) {
    levels[v] = count_distinct_values(values[v].data(), m, distinct[v].data(), frequencies[v].data());
    distinct[v].resize(static_cast<std::size_t>(levels[v]));
    frequencies[v].resize(static_cast<std::size_t>(levels[v]));
  }
  const int R = levels[0], C = levels[1], K = levels[2];
  // R C K cells can pass 2^31: counted in 64 bits.
  const long long cells = static_cast<long long>(R) * C * K;
  std::vector<std::int32_t> counts, row_totals, column_totals;
  try {
    counts.assign(static_cast<std::size_t>(cells), 0);
    row_totals.assign(static_cast<std::size_t>(K) * R, 0);
    column_totals.assign(static_cast<std::size_t>(K) * C, 0);
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  for (int c = 0; c < m; ++c) {
    const int i = level_of(distinct[0], values[0][static_cast<std::size_t>(c)]);
    const int j = level_of(distinct[1], values[1][static_cast<std::size_t>(c)]);
    const int k = level_of(distinct[2], values[2][static_cast<std::size_t>(c)]);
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
