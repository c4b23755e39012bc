// The missing-data diagnosis: for every pair of variables the cases missing
// on either, as counts and percentages, and the correlations of the
// variables' present/missing indicators. Over all cases and all variables.
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

// missing_indicator_moments: K indicator rows (1 present, 0 missing) over
// the cases, one after another; packed covariances and pair counts (cases
// missing on j or l), K means.
void missing_indicator_moments(int K, int cases, const std::int32_t* indicators, double* covariances,
                               double* means, std::int32_t* counts) {
  const int E = K * (K + 1) / 2;
  for (int e = 0; e < E; ++e) {
    covariances[e] = 0.0;
    counts[e] = 0;
  }
  for (int j = 0; j < K; ++j) means[j] = 0.0;
  const auto I = [&](int j, int c) { return indicators[static_cast<std::size_t>(j) * cases + c]; };
  for (int c = 0; c < cases; ++c)
    for (int j = 0; j < K; ++j) {
      const double d = I(j, c) - means[j];
      means[j] += d / (c + 1);
      for (int l = 0; l <= j; ++l) {
        covariances[packed_index(j, l)] += (I(l, c) - means[l]) * d;
        if (!(I(j, c) == 1 && I(l, c) == 1)) ++counts[packed_index(j, l)];
      }
    }
  if (cases > 1)
    for (int e = 0; e < E; ++e) covariances[e] /= cases - 1;
}

bool do_missing_diagnosis(DataSheetAccess& sheet) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = sheet.row_count();
  const int variables = doc.GetVariableCount();
  std::vector<std::int32_t> flags;
  try {
    flags.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    message_box(str::kMissingDiagnosisNoMemoryFlags);
    return false;
  }
  if (get_case_selection(sheet, flags.data()) != n) {
    message_box(str::kMissingDiagnosisSelectedRows);
    return false;
  }
  std::string text = report_page_header() + "MISSING DATA DIAGNOSIS\r\n" + "\r\n" +
                     report_selection_block(doc.GetTitle(), variables, n, n, -1);
  if (n <= 1) {
    message_box(str::kMissingDiagnosisOneCase);
    return false;
  }
  std::vector<double> column;
  std::vector<std::int32_t> table, indicators;
  try {
    column.resize(static_cast<std::size_t>(n));
    table.reserve(static_cast<std::size_t>(variables));
    indicators.reserve(static_cast<std::size_t>(variables) * static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    message_box(str::kMissingDiagnosisNoMemory);
    return false;
  }
  // A Yes makes every later variable of its kind stay out without asking;
  // after a No the next one is asked about again (and left out too).
  bool skip_complete = false, skip_empty = false;
  for (int v = 1; v <= variables; ++v) {
    // A string variable has no numbers to be missing: it is left out.
    if (doc.GetVariableRecord(v - 1).is_string()) continue;
    const int got = get_values_with_missing(sheet, column.data(), v, nullptr);
    int missing = 0;
    for (int c = 0; c < got; ++c)
      if (is_missing_marker(column[static_cast<std::size_t>(c)])) ++missing;
    if (missing == 0) {
      if (!skip_complete) {
        const int answer =
            message_box(QString::asprintf("Variable #%d is not used because it has no missing data.  "
                                          "Ignore all other variables without missing cells?",
                                          v),
                        MB_YESNO);
        if (answer == IDYES) skip_complete = true;
      }
      continue;
    }
    if (missing == n) {
      if (!skip_empty) {
        const int answer =
            message_box(QString::asprintf("Variable #%d is not used because it has all missing data.  "
                                          "Ignore all other variables with all missing?",
                                          v),
                        MB_YESNO);
        if (answer == IDYES) skip_empty = true;
      }
      continue;
    }
    table.push_back(v);
    for (int c = 0; c < n; ++c)
      indicators.push_back(is_missing_marker(column[static_cast<std::size_t>(c)]) ? 0 : 1);
  }
  const int K = static_cast<int>(table.size());
  const std::size_t E = static_cast<std::size_t>(K) * (K + 1) / 2;
  std::vector<double> covariances(E), means(static_cast<std::size_t>(K)), percentages(E);
  std::vector<std::int32_t> counts(E);
  missing_indicator_moments(K, n, indicators.data(), covariances.data(), means.data(), counts.data());
  text +=
      "Pairwise Frequencies of Missing Data\r\n" + print_count_matrix(doc, K, table.data(), counts.data());
  for (std::size_t e = 0; e < E; ++e) percentages[e] = counts[e] * (100.0 / n);
  text += "\r\n\r\nPairwise Percentages of Missing Data\r\n" +
          print_correlation_matrix(doc, K, table.data(), percentages.data(), 0, -1);
  covariance_to_correlation(K, covariances.data(), nullptr);
  text += "\r\n\r\nCorrelations of the Dichotomized Variables\r\n" +
          print_correlation_matrix(doc, K, table.data(), covariances.data(), 0, -1);
  if (!write_report(doc, text)) return false;
  message_box(str::kMissingDiagnosisDone);
  return true;
}
