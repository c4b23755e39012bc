// The two phases of the data sheet's factor analysis and the pieces of its
// reports (factor_analysis.h).
#include "statistics/factor_analysis.h"

#include <QString>
#include <cmath>
#include <new>

#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "platform/command_context.h"
#include "platform/document.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

namespace {

// Carries a factor analysis through two phases that communicate by one shared settings record. The
// first reduces a sheet to correlations and eigenvalues and keeps its report text; a choice of
// factor count follows; the second scales eigenvectors into loadings, rotates them and derives
// score coefficients and, on request, scores and a loading sheet. The completed flag says whether
// a second phase has anything to work on. Loadings lie column by column, so with 5 rows element
// (2, 1) is entry 7, whereas symmetric matrices hold n(n + 1) / 2 entries addressed by
// packed_index.
inline std::size_t at(int i, int j, int rows) {
  return static_cast<std::size_t>(j) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(i);
}

void say(const char* text) { message_box(QString::fromLatin1(text)); }

const char kNoMemory[] = " Not enough memory space !";

// Names follow the selection's order, so entry i belongs to row i of the loadings.
std::vector<std::string> analysed_names(const CZAVGridDoc& doc, const std::vector<std::int32_t>& selection) {
  std::vector<std::string> names;
  for (std::int32_t v : selection) names.push_back(doc.GetVariableName(v - 1));
  return names;
}

// Takes the first and last factor index counted from 0 and prints them from 1; the 11 blanks span
// the name column of the rows below.
std::string factor_heading_row(int b, int e) {
  std::string text = "\r\n" + blank_text(11);
  for (int j = b; j <= e; ++j) text += c_format("  FACTOR%2d", j + 1);
  return text + "\r\n";
}

}  // namespace

// Returns a reference into the shared state, so a change made by one phase is seen by the next.
FactorAnalysisSettings& factor_analysis_settings() { return statistics_state().factor_analysis; }

// ---- first phase ------------------------------------------------------------

bool run_factor_first_phase(DataSheetAccess& sheet) {
  FactorAnalysisSettings& s = factor_analysis_settings();
  CZAVGridDoc& doc = sheet.sheet_document();
  // The record is about to be replaced: until this phase completes there is
  // nothing for a second phase.
  s.completed = false;
  s.sheet = nullptr;
  const int n = static_cast<int>(s.selection.size());
  const std::size_t N = static_cast<std::size_t>(n);
  // Size of one triangle with its diagonal: four variables need 10 entries.
  const std::size_t E = N * (N + 1) / 2;
  try {
    s.means.assign(N, 0.0);
    s.standardDeviations.assign(N, 0.0);
    s.correlations.assign(E, 0.0);
    s.finalLoadings.clear();
  } catch (const std::bad_alloc&) {
    say(kNoMemory);
    return false;
  }
  // A matrix sheet already holds correlations or covariances, so it has no cases to count, to
  // average or to score.
  const bool matrix = doc.header().kind == kSheetKindMatrix;
  s.matrixInput = matrix ? 1 : 0;
  CorrelationOptions options;
  int in_file = 0;
  if (matrix) {
    const int rows = sheet.row_count();
    std::vector<double> column(static_cast<std::size_t>(rows));
    for (int i = 0; i < n; ++i) {
      get_all_values(sheet, column.data(), s.selection[i], nullptr);
      // The last two rows of a matrix sheet carry the standard deviations and then the means.
      s.standardDeviations[i] = rows >= 2 ? column[static_cast<std::size_t>(rows) - 2] : 0.0;
      s.means[i] = rows >= 1 ? column[static_cast<std::size_t>(rows) - 1] : 0.0;
      // Only one triangle is read, and the row is found by variable number. With variables 2 and 5
      // selected, entry (1, 0) comes from column 5, row 2.
      for (int j = 0; j <= i; ++j)
        s.correlations[static_cast<std::size_t>(packed_index(i, j))] =
            column[static_cast<std::size_t>(s.selection[j]) - 1];
    }
    // A sheet of covariances is factored as their correlations.
    bool unit_diagonal = true;
    for (int i = 0; i < n; ++i)
      if (s.correlations[static_cast<std::size_t>(packed_index(i, i))] != 1.0) unit_diagonal = false;
    if (!unit_diagonal) {
      // These deviations are dropped; the record keeps those read from the sheet's own row.
      std::vector<double> deviations(N);
      covariance_to_correlation(n, s.correlations.data(), deviations.data());
    }
    s.caseCount = doc.header().sampleSize;
    in_file = doc.header().sampleSize;
  } else {
    // The setting and the option have opposite senses: working with complete pairs means not
    // requiring complete cases.
    options.complete_cases = s.completePairs ? 0 : 1;
    std::vector<double> covariances(E), correlations(E);
    if (do_correlation(sheet, n, s.selection.data(), options, covariances.data(), s.means.data(),
                       correlations.data()) != 0)
      return false;
    // The covariances are converted here because that step also fills the standard deviations,
    // which the factor scores need later.
    s.correlations = covariances;
    covariance_to_correlation(n, s.correlations.data(), s.standardDeviations.data());
    // Read only after do_correlation, which receives the options and fills in the count.
    s.caseCount = options.cases_used;
    in_file = sheet.row_count();
  }
  std::string text = report_page_header() + "FACTOR ANALYSIS\r\n\r\n";
  text += report_selection_block(doc.GetTitle(), n, in_file, s.caseCount, -1);
  if (!matrix && s.completePairs)
    text += c_format(" Number of cases used in this analysis are ..%7d - average\r\n", options.average_cases);
  text += print_correlation_matrix(doc, n, s.selection.data(), s.correlations.data(), 0, -1);
  // Without convergence the eigenvalues are emptied and the report leaves them out, but the
  // correlation matrix is still reported.
  const bool converged = packed_eigenvalues(n, s.correlations.data(), s.eigen) == 0;
  if (!converged) {
    say(" Eigenvalue calculation failed to converge!");
    s.eigen = PackedEigen();
  } else {
    text += "\r\n  Eigenvalues\r\n\r\n";
    for (int k = 0; k < n; ++k) text += c_format("    %3d   %10.3lf\r\n", k + 1, s.eigen.w[k]);
    text += "\r\n";
  }
  // Kept because the second phase puts this text before its own part.
  s.firstReport = text;
  // The report is written first in this test, so it comes out even when the eigenvalues failed and
  // the phase returns false.
  if (!write_report(doc, text) || !converged) return false;
  // The plot takes its data from these shared variables, so they are set only once the eigenvalues
  // are good; the second phase puts the mode back to 0.
  ScreeEigenvalues = s.eigen.w;
  ScreeEigenvalueCount = n;
  ScreePlotMode = 1;
  // The sheet and the flag come last, so an early return above leaves the phase marked as not
  // completed.
  s.sheet = &doc;
  s.completed = true;
  return true;
}

void request_scree_plot(DataSheetAccess& sheet) {
  // The grid view is the access of a window; a document alone has none.
  if (CView* view = dynamic_cast<CView*>(&sheet)) send_command_to_view(view, cmd::kPlotLine);
}

bool factor_second_phase_available() { return factor_analysis_settings().completed; }

// Null while no sheet is recorded, since the cast passes a null pointer through.
CZAVGridDoc* factor_analysis_document() {
  return qobject_cast<CZAVGridDoc*>(factor_analysis_settings().sheet.data());
}

// ---- the Selection Box ------------------------------------------------------

std::vector<std::string> factor_selection_lines() {
  const FactorAnalysisSettings& s = factor_analysis_settings();
  std::vector<std::string> lines;
  // Stops at the first eigenvalue that is not positive, so line k always stands for factor k + 1.
  // This relies on the eigenvalues being in descending order.
  for (std::size_t k = 0; k < s.eigen.w.size() && s.eigen.w[k] > 0.0; ++k)
    lines.push_back(c_format("%d %38.3lf", static_cast<int>(k) + 1, s.eigen.w[k]));
  return lines;
}

// Picks the last factor before the first eigenvalue below the threshold, counted from 0.
// Eigenvalues 2.4, 1.0, 0.4, 0.2 with threshold 1.0 give 1, that is two factors; if none is below,
// all are taken.
int factor_default_choice() {
  const FactorAnalysisSettings& s = factor_analysis_settings();
  const int n = static_cast<int>(s.eigen.w.size());
  int d = n - 1;
  for (int k = 0; k < n; ++k)
    if (s.eigen.w[static_cast<std::size_t>(k)] < s.eigenvalueThreshold) {
      d = k - 1;
      break;
    }
  // When even the first eigenvalue is below the threshold, one factor is still proposed.
  if (d < 0) d = 0;
  const int listed = static_cast<int>(factor_selection_lines().size());
  // Keeps the choice within the lines factor_selection_lines offers, which leave out eigenvalues
  // that are not positive.
  return listed > 0 && d >= listed ? listed - 1 : d;
}

// Takes the index of the chosen line, from 0, which must lie within the eigenvalues. The threshold
// moves to the eigenvalue of the last factor kept.
void accept_factor_selection(int s) {
  FactorAnalysisSettings& settings = factor_analysis_settings();
  settings.factorCount = s + 1;
  settings.eigenvalueThreshold = settings.eigen.w[static_cast<std::size_t>(s)];
  // A single factor has nothing to be rotated against. The setting itself is cleared, so the
  // second phase sees no rotation.
  if (s == 0 && settings.rotation != 0) {
    say(" With one factor, no rotation is done.");
    settings.rotation = 0;
  }
}

// ---- report pieces ------------------------------------------------------------

Communalities ComputeCommunalities(const double* L, int n, int m) {
  Communalities c;
  c.h.assign(static_cast<std::size_t>(n), 0.0);
  c.v.assign(static_cast<std::size_t>(m), 0.0);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      // One square feeds two sums: along the row it gives the variable's communality, down the
      // column the factor's variance. Loadings 0.8 and 0.6 of one variable give 0.64 + 0.36 = 1.
      const double a = L[at(i, j, n)] * L[at(i, j, n)];
      c.h[static_cast<std::size_t>(i)] += a;
      c.v[static_cast<std::size_t>(j)] += a;
    }
  // The total must be complete before the proportions are formed; a total of 0 gives proportions
  // of 0.
  for (double v : c.v) c.total += v;
  for (double h : c.h) c.proportion.push_back(c.total != 0.0 ? h / c.total : 0.0);
  return c;
}

// Fills order with row numbers from 1, in descending order of a key, and leaves M untouched. Rows
// that stand apart from those above them are sorted again by their loadings on the next factor,
// which groups variables by factor.
void SortLoadingRows(std::int32_t* order, int n, int m, const double* M, int sortOrder) {
  std::vector<double> key(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    order[i] = i + 1;
    // Order 1 starts from the size of the loading on the first factor; other values start from the
    // sum of absolute loadings over the factors.
    if (sortOrder == 1) {
      key[static_cast<std::size_t>(i)] = std::fabs(M[at(i, 0, n)]);
    } else {
      double sum = 0.0;
      for (int j = 0; j < m; ++j) sum += std::fabs(M[at(i, j, n)]);
      key[static_cast<std::size_t>(i)] = sum;
    }
  }
  const double t = 1.0 / n;
  int start = 0;
  for (int k = 0; k < m; ++k) {
    // Exchange sort from start onward; key and row number are swapped together so that they stay
    // paired.
    for (int a = start; a < n - 1; ++a)
      for (int b = a + 1; b < n; ++b)
        if (key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)]) {
          std::swap(key[static_cast<std::size_t>(a)], key[static_cast<std::size_t>(b)]);
          std::swap(order[a], order[b]);
        }
    // A drop of more than 1/n splits the rows. With n = 4 and keys 0.9, 0.8, 0.3, 0.2 the drop
    // after the second row exceeds 0.25, so rows three and four take their loadings on the next
    // factor as keys. The scan then goes on over the new keys, and start ends behind the last
    // split found.
    if (k < m - 1)
      for (int a = 0; a < n - 1; ++a)
        if (key[static_cast<std::size_t>(a)] - key[static_cast<std::size_t>(a) + 1] > t) {
          for (int b = a + 1; b < n; ++b)
            key[static_cast<std::size_t>(b)] = std::fabs(M[at(order[b] - 1, k + 1, n)]);
          start = a + 1;
        }
  }
}

// Prints blocks of six factors. With names it lists the rows in the given order, or as they stand
// if order is null; without names it treats M as square with columns rows and ignores both rows
// and order.
std::string PrintFactorMatrix(const double* M, int rows, int columns, const std::vector<std::string>& names,
                              const std::int32_t* order) {
  std::string text;
  for (int b = 0; b < columns; b += 6) {
    const int e = std::min(b + 5, columns - 1);
    text += factor_heading_row(b, e);
    if (!names.empty()) {
      const std::string rule = underline_text(10 * (e - b + 1) + 11);
      text += rule;
      for (int r = 0; r < rows; ++r) {
        const int i = order ? order[r] - 1 : r;
        text += c_format("  %9s", names[static_cast<std::size_t>(i)].c_str());
        for (int j = b; j <= e; ++j) text += c_format("%10.3lf", M[at(i, j, rows)]);
        text += "\r\n";
      }
      text += rule;
    } else {
      // Row r shows only columns up to r, so a triangle appears. With 8 factors the first block
      // runs over rows 1 to 8 and the second over rows 7 and 8.
      for (int r = b; r < columns; ++r) {
        text += c_format(" FACTOR%2d  ", r + 1);
        for (int k = b; k <= std::min(b + 5, r); ++k) text += c_format("%10.3lf", M[at(k, r, columns)]);
        text += "\r\n";
      }
    }
  }
  return text;
}

std::string PrintCommunalityTable(const Communalities& c, int n, int m, const std::vector<std::string>& names,
                                  const std::int32_t* order, bool variance) {
  const std::string rule = underline_text(41);
  std::string text = "            Communal.     Prop.  Cum.Prop.\r\n" + rule;
  double cumulative = 0.0;
  for (int r = 0; r < n; ++r) {
    const std::size_t i = static_cast<std::size_t>(order ? order[r] - 1 : r);
    // Accumulates in display order, so the cumulative column depends on the sorting while the
    // other two figures do not.
    cumulative += c.proportion[i];
    text += c_format("  %9s%10.3lf%10.3lf%10.3lf\r\n", names[i].c_str(), c.h[i], c.proportion[i], cumulative);
  }
  text += rule;
  // The direct oblimin report ends here: for correlated factors the column sums of squares do not
  // divide the total variance among them.
  if (!variance) return text;
  text += "\r\n   Variance Explained by Each Factor:\r\n\r\n";
  for (int b = 0; b < m; b += 6) {
    const int e = std::min(b + 5, m - 1);
    text += blank_text(11);
    for (int j = b; j <= e; ++j) text += c_format("  FACTOR%2d", j + 1);
    text += "\r\n";
    const std::string block_rule = underline_text(10 * (e - b + 1) + 11);
    text += block_rule + blank_text(11);
    for (int j = b; j <= e; ++j) text += c_format("%10.3lf", c.v[static_cast<std::size_t>(j)]);
    text += "\r\n" + block_rule;
  }
  return text + "\r\n    Total: " + c_format("%10.3lf\r\n", c.total);
}

// Solves for W = inverse(R) Lc on a copy of R, so the caller's correlations stay usable. Returns
// 0, or 2 with a message when R is singular, and W is not filled then.
int ComputeFactorScoreCoefficients(const double* Lc, double* W, const double* R, int n, int m) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> swept(R, R + N * (N + 1) / 2), work(N), saved(N);
  std::vector<std::int32_t> pivots(N, 1);
  SweepResult result;
  sweep_packed(n, swept.data(), pivots.data(), work.data(), saved.data(), 1.0e-5, 1, &result);
  if (result.pivots_left > 0) {
    say(" Factor score coefficients cannot be calculated: a matrix is singular.");
    return 2;
  }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      // The sum is subtracted because the sweep leaves the inverse with its sign reversed.
      for (int k = 0; k < n; ++k)
        sum -= swept[static_cast<std::size_t>(packed_index(i, k))] * Lc[at(k, j, n)];
      W[at(i, j, n)] = sum;
    }
  return 0;
}

bool WriteLoadingSheet(const double* loadings, int n, int m) {
  ResultSheet sheet;
  // The factor count is part of the file name, so three factors give factor3.zvd.
  sheet.fileName = c_format("factor%d.zvd", m);
  sheet.kind = kSheetKindRaw;
  for (int j = 0; j < m; ++j) {
    // The shorter stem from the hundredth factor on keeps names at eight characters: FACTOR99,
    // then FACTR100. Cutting FACTOR100 instead would make it FACTOR10 again.
    std::string name = c_format(j < 99 ? "FACTOR%d" : "FACTR%d", j + 1);
    sheet.names.push_back(name.substr(0, 8));
    // A factor is one contiguous run of n values, which the column-by-column layout allows to be
    // copied with two pointers.
    sheet.columns.emplace_back(loadings + at(0, j, n), loadings + at(0, j, n) + n);
  }
  return write_result_sheet(sheet);
}

// ---- second phase -------------------------------------------------------------

namespace {

// One rotation of L (n x m) as the settings choose it, for the display order
// or for the report; T and Phi receive its transformation or factor
// correlations. The rotation's result (iterations or -1), or -2 when the
// rotation cannot run (its message shown).
int rotate_loadings(int rotation, double* L, int n, int m, std::vector<double>& T, std::vector<double>& Phi) {
  const std::size_t M = static_cast<std::size_t>(m);
  std::vector<double> work1(static_cast<std::size_t>(n)), work2(static_cast<std::size_t>(n));
  switch (rotation) {
    case 2:
      // Only the matrix that belongs to the chosen method is sized; the other stays empty and must
      // not be read.
      T.assign(M * M, 0.0);
      return RotateVarimax(L, T.data(), work1.data(), n, m);
    case 3:
      Phi.assign(M * M, 0.0);
      return RotateDirectOblimin(L, Phi.data(), 0.0, n, m, 1, 1.0e-5, work1.data(), work2.data());
    case 1: {
      // This method needs more cases than variables, so it is refused before L is changed.
      if (factor_analysis_settings().caseCount <= n) {
        say(" Too few observations to compute factor rotation !");
        return -2;
      }
      const int result = RotateOrthosim(L, n, m);
      // A negative result ends the analysis here, whereas the two methods above hand it back and
      // the report prints it as a failure to converge.
      if (result < 0) {
        say(" Orthogonal rotation failed.  Try another method !");
        return -2;
      }
      return result;
    }
    default:
      return 0;
  }
}

std::string convergence_line(int result) {
  // A result of 0 counts as a failure too.
  return result < 1 ? std::string("Failure to converge\r\n")
                    : c_format(" Converge after %ld iterations\r\n", static_cast<long>(result));
}

// The part of the second report after the first report; the carried and
// final matrices when it got that far. False when it ended early.
bool extract_and_rotate(DataSheetAccess& sheet, std::string& text) {
  FactorAnalysisSettings& s = factor_analysis_settings();
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = static_cast<int>(s.selection.size());
  const int m = s.factorCount;
  const std::size_t N = static_cast<std::size_t>(n), M = static_cast<std::size_t>(m);
  const std::vector<double>& w = s.eigen.w;
  // The mean of the eigenvalues left out: for 2.4, 1.0, 0.4, 0.2 and two factors it is 0.6 / 2 =
  // 0.3. With all factors kept it stays 0 and the division by n - m = 0 is avoided.
  double c = 0.0;
  if (m < n) {
    for (int j = m; j < n; ++j) c += w[static_cast<std::size_t>(j)];
    c /= (n - m);
  }
  text += report_page_header();
  text += c_format(" Number of factors selected are .......%6d\r\n", m);
  text += c_format(" Constant for non-selected eigenvalues=%10.3lf\r\n", c);
  text += "\r\n Sorting is performed based on the information produced by factor rotations.\r\n";
  text += s.sortOrder == 1   ? " Factor loading is sorted by the order of factors.\r\n"
          : s.sortOrder == 2 ? " Factor loading is sorted by the order of communality.\r\n"
                             : " Factor loading is not sorted.\r\n";
  text += "\r\n";
  std::vector<double> z(N * M);
  if (packed_eigenvectors(s.eigen, m, z.data()) != 0) {
    say(" Eigenvector calculation failed to converge!");
    return false;
  }
  // With equal eigenvalues w - c may fall below 0 by rounding: it is 0 then.
  auto scale = [&](int j, bool adjusted) {
    // With the eigenvalue 1.0 and c = 0.3 the factor is 1.0 unadjusted and the root of 0.7, about
    // 0.837, adjusted.
    const double a = adjusted ? w[static_cast<std::size_t>(j)] - c : w[static_cast<std::size_t>(j)];
    return a > 0.0 ? std::sqrt(a) : 0.0;
  };
  const std::vector<std::string> names = analysed_names(doc, s.selection);
  std::vector<double> L0(N * M);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) L0[at(i, j, n)] = scale(j, s.adjusted != 0) * z[at(i, j, n)];
  std::vector<std::int32_t> order(N);
  {
    // A trial rotation on a copy, needed because the component matrices are printed before the
    // reported rotation yet must already show the rows in the order it leads to.
    std::vector<double> copy = L0, T, Phi;
    if (rotate_loadings(s.rotation, copy.data(), n, m, T, Phi) == -2) return false;
    if (s.sortOrder != 0) {
      SortLoadingRows(order.data(), n, m, copy.data(), s.sortOrder);
    } else {
      for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
    }
  }
  std::vector<double> carried;
  // Both versions are printed, first principal, then adjusted components, but only the one the
  // setting names is carried into rotation and coefficients.
  for (int pass = 0; pass < 2; ++pass) {
    const bool adjusted = pass == 1;
    std::vector<double> L(N * M);
    for (int j = 0; j < m; ++j) {
      int negative = 0;
      for (int i = 0; i < n; ++i)
        if (z[at(i, j, n)] < 0.0) ++negative;
      // An eigenvector's sign is arbitrary, so a column with more than half its entries negative
      // is turned round. For n = 5 three negatives do it; for n = 4 two do not.
      const double sj = negative > n / 2 ? -scale(j, adjusted) : scale(j, adjusted);
      for (int i = 0; i < n; ++i) L[at(i, j, n)] = sj * z[at(i, j, n)];
    }
    text += report_page_header() + "\r\n";
    text += adjusted ? " COMPONENT MATRIX (ADJUSTED COMPONENTS)" : " COMPONENT MATRIX (PRINCIPAL COMPONENTS)";
    if (adjusted == (s.adjusted != 0)) {
      text += " [Used in calculations below]";
      carried = L;
    }
    text += "\r\n\r\n" + PrintFactorMatrix(L.data(), n, m, names, order.data()) + "\r\n\r\n";
    text += PrintCommunalityTable(ComputeCommunalities(L.data(), n, m), n, m, names, order.data(), true);
    text += "\r\n";
  }
  // The reported rotation; `carried` goes on to the coefficients.
  std::vector<double> L = carried, T, Phi;
  // Stands as the final result when no rotation is chosen; the branches below replace it.
  s.finalLoadings = carried;
  if (s.rotation == 1) {
    const int result = rotate_loadings(s.rotation, L.data(), n, m, T, Phi);
    if (result == -2) return false;
    // This method yields no transformation or correlation matrix, so none is passed along.
    normalize_factor_signs(L.data(), n, m, nullptr, nullptr);
    text += report_page_header() + "\r\n FACTOR LOADINGS (ORTHOSIM SOLUTION)\r\n";
    text += c_format(" Converge after %ld iterations\r\n", static_cast<long>(result)) + "\r\n";
    text += PrintFactorMatrix(L.data(), n, m, names, order.data()) + "\r\n\r\n";
    text +=
        PrintCommunalityTable(ComputeCommunalities(L.data(), n, m), n, m, names, order.data(), true) + "\r\n";
    s.finalLoadings = L;
    carried = L;
  } else if (s.rotation == 2 || s.rotation == 3) {
    const int result = rotate_loadings(s.rotation, L.data(), n, m, T, Phi);
    const bool varimax = s.rotation == 2;
    // The matrix that belongs to the method goes along, because turning a factor's sign concerns
    // its row or column there as well.
    normalize_factor_signs(L.data(), n, m, varimax ? T.data() : nullptr, varimax ? nullptr : Phi.data());
    text += report_page_header() + "\r\n";
    text += varimax ? " FACTOR LOADINGS (KAISER VARIMAX SOLUTION)\r\n"
                    : " FACTOR LOADINGS (DIRECT OBLIMIN SOLUTION)\r\n";
    text += convergence_line(result) + "\r\n";
    text += PrintFactorMatrix(L.data(), n, m, names, order.data()) + "\r\n\r\n";
    // The last argument leaves out the variance table for direct oblimin, whose factors may
    // correlate.
    text += PrintCommunalityTable(ComputeCommunalities(L.data(), n, m), n, m, names, order.data(), varimax);
    s.finalLoadings = L;
    if (varimax) {
      text += "\r\n\r\n FACTOR TRANSFORMATION MATRIX\r\n" + PrintFactorMatrix(T.data(), m, m, {}, nullptr);
      carried = L;
    } else {
      text += "\r\n\r\n\r\n FACTOR CORRELATION MATRIX\r\n" + PrintFactorMatrix(Phi.data(), m, m, {}, nullptr);
      // The structure matrix L Phi goes on to the coefficients.
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
          double sum = 0.0;
          // With loadings 0.7 and 0.1 and a factor correlation of 0.3 the structure values are
          // 0.73 and 0.31. finalLoadings keeps the unmultiplied loadings.
          for (int k = 0; k < m; ++k) sum += L[at(i, k, n)] * Phi[at(k, j, m)];
          carried[at(i, j, n)] = sum;
        }
    }
  }
  std::vector<double> W(N * M);
  if (ComputeFactorScoreCoefficients(carried.data(), W.data(), s.correlations.data(), n, m) != 0)
    return false;
  // Printed in selection order, without the sorting applied to the loading tables.
  text += "\r\n FACTOR SCORE COEFFICIENTS\r\n" + PrintFactorMatrix(W.data(), n, m, names, nullptr);
  // Scores need the cases themselves, which a matrix sheet does not have.
  if (s.computeScores && !s.matrixInput) {
    const int cases = sheet.row_count();
    std::vector<std::int32_t> flags;
    std::vector<double> scores, values, scratch;
    try {
      flags.assign(static_cast<std::size_t>(cases), 0);
      values.assign(static_cast<std::size_t>(cases), 0.0);
      scratch.assign(static_cast<std::size_t>(cases), 0.0);
    } catch (const std::bad_alloc&) {
      say(kNoMemory);
      return false;
    }
    // The case selection goes in first and missing values are added to the same flags; a flag of 0
    // then marks a case that counts.
    get_case_selection(sheet, flags.data());
    mark_missing_cases(sheet, flags.data(), s.selection.data(), cases, n, 1);
    int used = 0;
    for (std::int32_t f : flags)
      if (f == 0) ++used;
    scores.assign(static_cast<std::size_t>(used) * M, 0.0);
    // Works variable by variable, so one column of values is in memory at a time and the scores
    // build up as sums over the variables.
    for (int i = 0; i < n; ++i) {
      // Reading with the flags packs the used cases together, so c2 counts used cases and not
      // sheet rows.
      get_all_values(sheet, values.data(), s.selection[static_cast<std::size_t>(i)], flags.data());
      const double mean = s.means[static_cast<std::size_t>(i)],
                   sd = s.standardDeviations[static_cast<std::size_t>(i)];
      for (int c2 = 0; c2 < used; ++c2) {
        const double x = values[static_cast<std::size_t>(c2)];
        // A constant variable or a missing value contributes 0, as the mean would. With x = 14,
        // mean 10, deviation 2 and coefficient 0.25 the score grows by 0.5.
        const double zc = sd > 0.0 && !is_missing_marker(x) ? (x - mean) / sd : 0.0;
        for (int j = 0; j < m; ++j) scores[at(c2, j, used)] += zc * W[at(i, j, n)];
      }
    }
    // The flags go along because the scores are indexed by used case and have to find their way
    // back to sheet rows.
    add_factor_score_variables(sheet, scores.data(), scratch.data(), flags.data(), m, used, cases);
  }
  return true;
}

}  // namespace

// Needs a completed first phase, which the caller must ask about beforehand. The return value
// tells whether the report was written: an analysis that stopped early still returns true, with
// the text it had reached.
bool run_factor_second_phase(DataSheetAccess& sheet) {
  FactorAnalysisSettings& s = factor_analysis_settings();
  CZAVGridDoc& doc = sheet.sheet_document();
  // Withdraws the scree plot data that the first phase announced.
  ScreePlotMode = 0;
  s.finalLoadings.clear();
  std::string part;
  const bool complete = extract_and_rotate(sheet, part);
  // The model dialogs adopt the analysed variables.
  statistics_state().factor_analysis_variables = s.selection;
  doc.m_factorAnalysisMark = 1;
  // The saved text of the first phase leads, so the new report is whole by itself.
  if (!write_report(doc, s.firstReport + part)) return false;
  // A stopped analysis may already have loadings in the record, so the sheet is written only after
  // a complete run.
  if (complete && s.loadingSheet && !s.finalLoadings.empty()) {
    // The analysed sheet stays the current data sheet beside the new one.
    doc.m_bPreferred = 1;
    WriteLoadingSheet(s.finalLoadings.data(), static_cast<int>(s.selection.size()), s.factorCount);
  }
  say("FACTOR ANALYSIS DONE !");
  return true;
}
