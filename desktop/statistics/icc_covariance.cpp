// Within- and between-cluster covariance matrices and intraclass
// correlations of the clustered used cases, by the ad hoc estimator of the
// MUML approach (Muthen 1994, "Multilevel covariance structure analysis",
// Sociological Methods & Research 22, 376-398):
//   c   = (N^2 - sum_k m_k n_k^2) / ((G - 1) N),
//   S_PW = sum_g sum_i (y_gi - u_g)(y_gi - u_g)' / dW,
//   S_B  = sum_g n_g (u_g - m)(u_g - m)' / dB,
//   Sigma_B = (S_B - S_PW) / c on the within-level block, S_B / c elsewhere,
// with dB = G - 1, dW = N - G - 1 (or G and N - G). Between-level-only
// variables take their cluster's first value, weigh c (with another such
// variable) or n_g c G / N (with a within-level one), and have the identity
// as their within block. The intraclass correlation of a within-level
// variable is Sigma_B,ii over its total sum of squares / N.
//
// Variables are indexed between-level-only first, then within-level, each
// in data-sheet order; matrices packed, lower triangle by rows.
#include <algorithm>
#include <cmath>
#include <new>

#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

namespace {

constexpr int kSizesPerLine = 15;

// The run's matrices and vectors.
struct IntraclassWork {
  int p = 0, nB = 0, nW = 0, N = 0, G = 0;
  double c = 0.0, s = 0.0;
  double dB = 0.0, dW = 0.0;
  std::vector<double> means, scaledMeans;
  std::vector<double> betweenSSCP, betweenCorrelation, betweenDeviations;
  std::vector<double> estimatedBetween, estimatedBetweenCorrelation;
  std::vector<double> intraclassCorrelations;
  std::vector<double> pooledWithin, withinCorrelation, withinDeviations;
};

void AllocateIntraclassWork(IntraclassWork& w) {
  const std::size_t p = static_cast<std::size_t>(w.p), packed = p * (p + 1) / 2;
  w.means.assign(p, 0.0);
  w.scaledMeans.assign(p, 0.0);
  w.betweenSSCP.assign(packed, 0.0);
  w.betweenDeviations.assign(p, 0.0);
  w.pooledWithin.assign(packed, 0.0);
  w.withinDeviations.assign(p, 0.0);
  w.intraclassCorrelations.assign(static_cast<std::size_t>(w.nW), 0.0);
}

double& at(std::vector<double>& m, int i, int j) { return m[static_cast<std::size_t>(packed_index(i, j))]; }

// Steps 4 and 5: cluster vectors, means, the pooled within-cluster and the
// between-cluster sums of squares and cross-products.
void accumulate(DataSheetAccess& sheet, const IntraclassSettings& st, IntraclassWork& w) {
  const std::size_t N = static_cast<std::size_t>(w.N);
  std::vector<double> values(static_cast<std::size_t>(sheet.row_count())), ordered(N);
  std::vector<double> u(static_cast<std::size_t>(w.G) * static_cast<std::size_t>(w.p), 0.0);
  std::vector<double> within(N * static_cast<std::size_t>(w.nW));
  std::vector<int> sizes;  // n_g in reading order
  for (std::size_t k = 0; k < st.clusterSizes.size(); ++k)
    for (std::int64_t g = 0; g < st.sizeClassCounts[k]; ++g) sizes.push_back(st.clusterSizes[k]);
  const auto read = [&](int variable) {
    get_all_values(sheet, values.data(), variable, st.excludedCases.data());
    for (std::size_t k = 0; k < N; ++k) ordered[k] = values[static_cast<std::size_t>(st.caseOrder[k])];
  };
  const auto U = [&](int g, int i) -> double& {
    return u[static_cast<std::size_t>(g) * static_cast<std::size_t>(w.p) + static_cast<std::size_t>(i)];
  };
  for (int i = 0; i < w.nB; ++i) {
    at(w.pooledWithin, i, i) = 1.0;
    read(st.betweenVariables[static_cast<std::size_t>(i)]);
    for (int g = 0, first = 0; g < w.G; first += sizes[static_cast<std::size_t>(g)], ++g) {
      U(g, i) = ordered[static_cast<std::size_t>(first)];
      w.means[static_cast<std::size_t>(i)] += U(g, i);
    }
    w.means[static_cast<std::size_t>(i)] /= w.G;
  }
  for (int j = 0; j < w.nW; ++j) {
    read(st.withinVariables[static_cast<std::size_t>(j)]);
    std::copy(ordered.begin(), ordered.end(), within.begin() + static_cast<std::ptrdiff_t>(j * N));
  }
  const auto y = [&](int j, std::size_t k) { return within[static_cast<std::size_t>(j) * N + k]; };
  std::size_t k = 0;
  for (int g = 0; g < w.G; ++g) {
    for (int c = 0; c < sizes[static_cast<std::size_t>(g)]; ++c, ++k)
      for (int i = 0; i < w.nW; ++i) {
        for (int j = 0; j <= i; ++j) at(w.pooledWithin, w.nB + i, w.nB + j) += y(i, k) * y(j, k);
        U(g, w.nB + i) += y(i, k);
        w.means[static_cast<std::size_t>(w.nB + i)] += y(i, k);
      }
    for (int i = 0; i < w.nW; ++i) U(g, w.nB + i) /= sizes[static_cast<std::size_t>(g)];
  }
  for (int i = 0; i < w.nW; ++i) w.means[static_cast<std::size_t>(w.nB + i)] /= w.N;
  const double c2 = w.c * w.G / w.N;
  for (int g = 0; g < w.G; ++g) {
    const double n = sizes[static_cast<std::size_t>(g)];
    for (int i = 0; i < w.p; ++i)
      for (int j = 0; j <= i; ++j) {
        const double weight = i < w.nB ? w.c : j < w.nB ? n * c2 : n;
        at(w.betweenSSCP, i, j) += weight * (U(g, i) - w.means[static_cast<std::size_t>(i)]) *
                                   (U(g, j) - w.means[static_cast<std::size_t>(j)]);
        if (j >= w.nB) at(w.pooledWithin, i, j) -= n * U(g, i) * U(g, j);
      }
  }
}

// Steps 6 to 10: divisors, correlations, the estimated between matrix and
// the intraclass correlations, the scaled means.
void finish(IntraclassWork& w) {
  for (double& v : w.betweenSSCP) v /= w.dB;
  for (int i = w.nB; i < w.p; ++i)
    for (int j = w.nB; j <= i; ++j) at(w.pooledWithin, i, j) /= w.dW;
  w.withinCorrelation = w.pooledWithin;
  w.betweenCorrelation = w.betweenSSCP;
  covariance_to_correlation(w.p, w.withinCorrelation.data(), w.withinDeviations.data());
  covariance_to_correlation(w.p, w.betweenCorrelation.data(), w.betweenDeviations.data());
  // a_ii / (d_i d_i) is 1 only to rounding (sqrt(5)^2 is not 5): the saved
  // sheets carry an exact unit diagonal.
  for (int i = 0; i < w.p; ++i) {
    if (w.withinDeviations[static_cast<std::size_t>(i)] > 0.0) at(w.withinCorrelation, i, i) = 1.0;
    if (w.betweenDeviations[static_cast<std::size_t>(i)] > 0.0) at(w.betweenCorrelation, i, i) = 1.0;
  }
  w.estimatedBetween = w.betweenSSCP;
  for (int i = 0; i < w.nB; ++i)
    for (int j = 0; j <= i; ++j) at(w.estimatedBetween, i, j) /= w.c;
  for (int i = w.nB; i < w.p; ++i)
    for (int j = 0; j <= i; ++j) {
      double t = 0.0;
      if (j == i) t = (w.dB * at(w.betweenSSCP, i, i) + w.dW * at(w.pooledWithin, i, i)) / w.N;
      if (j >= w.nB) at(w.estimatedBetween, i, j) = at(w.betweenSSCP, i, j) - at(w.pooledWithin, i, j);
      at(w.estimatedBetween, i, j) /= w.c;
      if (j == i)
        w.intraclassCorrelations[static_cast<std::size_t>(i - w.nB)] =
            t != 0.0 ? at(w.estimatedBetween, i, i) / t : 0.0;
    }
  std::vector<double> d(static_cast<std::size_t>(w.p));
  for (int i = 0; i < w.p; ++i) {
    const double v = at(w.estimatedBetween, i, i);
    d[static_cast<std::size_t>(i)] = v > 0.0 ? 1.0 / std::sqrt(v) : 1.0;
  }
  w.estimatedBetweenCorrelation = w.estimatedBetween;
  for (int i = 0; i < w.p; ++i)
    for (int j = 0; j <= i; ++j)
      at(w.estimatedBetweenCorrelation, i, j) *=
          d[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(j)];
  for (int i = 0; i < w.p; ++i)
    w.scaledMeans[static_cast<std::size_t>(i)] = w.s * w.means[static_cast<std::size_t>(i)];
}

std::string MakeIntraclassReport(const CZAVGridDoc& doc, const IntraclassSettings& st, IntraclassWork& w) {
  std::string text;
  const int K = static_cast<int>(st.clusterSizes.size());
  std::vector<std::int32_t> order(static_cast<std::size_t>(K));
  index_sort_integers(st.clusterSizes.data(), K, order.data());
  for (int first = 0; first < K; first += kSizesPerLine) {
    const int last = std::min(K, first + kSizesPerLine);
    text += "\r\n Cluster Size ......";
    for (int k = first; k < last; ++k)
      text += c_format("%4d", st.clusterSizes[static_cast<std::size_t>(order[k])]);
    text += "\r\n Number of Clusters ";
    for (int k = first; k < last; ++k)
      text += c_format("%4d", static_cast<int>(st.sizeClassCounts[static_cast<std::size_t>(order[k])]));
    text += "\r\n";
  }
  const std::int32_t* vars = st.analysisVariables.data();
  const struct {
    const char* heading;
    const std::vector<double>& matrix;
  } matrices[] = {
      {"Pooled Within-Sample Covariance Matrix", w.pooledWithin},
      {"Pooled Within-Sample Correlation Matrix", w.withinCorrelation},
      {"Regular Between-Sample Covariance Matrix", w.betweenSSCP},
      {"Regular Between-Sample Correlation Matrix", w.betweenCorrelation},
      {"Estimated Between-Sample Covariance Matrix", w.estimatedBetween},
      {"Estimated Between-Sample Correlation Matrix", w.estimatedBetweenCorrelation},
  };
  for (const auto& m : matrices)
    text += std::string("\r\n\r\n") + m.heading + "\r\n" +
            print_correlation_matrix(doc, w.p, vars, m.matrix.data(), 0, -1);
  text += "\r\n\r\nEstimated Intraclass Correlations\r\n" +
          print_matrix(doc, w.nW, st.withinVariables.data(), w.intraclassCorrelations.data(), 0);
  text += "\r\n\r\nOverall Mean Vector\r\n" + print_matrix(doc, w.p, vars, w.means.data(), 0);
  text += "\r\n\r\nScaled Overall Mean Vector\r\n" + print_matrix(doc, w.p, vars, w.scaledMeans.data(), 0);
  text += "\r\n" + c_format("Ad Hoc Estimator Constant =%10.4f\r\n", w.c) +
          c_format("Square Root of Ad Hoc     =%10.4f (Scaling Factor)\r\n", w.s);
  return text;
}

// One matrix sheet of the run: the full matrix of a packed one, the
// deviations, the means or zeros; unopened.
ResultSheet intraclass_matrix_sheet(const CZAVGridDoc& doc, const IntraclassSettings& st,
                                    const IntraclassWork& w, const std::string& file_name,
                                    const std::vector<double>& matrix, const std::vector<double>& deviations,
                                    const std::vector<double>* means, int sample_size, int field132) {
  ResultSheet sheet;
  sheet.fileName = file_name;
  sheet.extension = "ZVD";
  sheet.programId = "ZOZAZUZAR   ";
  sheet.missingMark = "*";
  sheet.kind = kSheetKindMatrix;
  sheet.sampleSize = sample_size;
  sheet.reserved132 = field132;
  sheet.real136 = w.s;
  sheet.recordField12 = 30;
  sheet.open = false;
  for (int i = 0; i < w.p; ++i) {
    sheet.names.push_back(doc.GetVariableName(st.analysisVariables[static_cast<std::size_t>(i)] - 1));
    std::vector<double> column(static_cast<std::size_t>(w.p) + 2, 0.0);
    for (int j = 0; j < w.p; ++j)
      column[static_cast<std::size_t>(j)] = matrix[static_cast<std::size_t>(packed_index(i, j))];
    column[static_cast<std::size_t>(w.p)] = deviations[static_cast<std::size_t>(i)];
    if (means) column[static_cast<std::size_t>(w.p) + 1] = (*means)[static_cast<std::size_t>(i)];
    sheet.columns.push_back(std::move(column));
  }
  return sheet;
}

// The within-level file under the prefix and "BETWEEN.ZVD" in the current
// folder; a held or unwritable one gives its message and the run goes on.
void WriteIntraclassMatrixFiles(const CZAVGridDoc& doc, const IntraclassSettings& st,
                                const IntraclassWork& w) {
  try {
    write_result_sheet(intraclass_matrix_sheet(doc, st, w, st.filePrefix + ".ZVD", w.withinCorrelation,
                                               w.withinDeviations, nullptr, w.N - w.G, 8));
    write_result_sheet(intraclass_matrix_sheet(doc, st, w, "BETWEEN.ZVD", w.betweenCorrelation,
                                               w.betweenDeviations, &w.means, w.G, 7));
  } catch (const std::bad_alloc&) {
    message_box(str::kIntraclassMatrixNoMemory);
  }
}

}  // namespace

bool DoIntraclassCorrelation(DataSheetAccess& sheet, IntraclassSettings& st) {
  const CZAVGridDoc& doc = sheet.sheet_document();
  IntraclassWork w;
  w.nB = st.betweenCount;
  w.nW = st.withinCount;
  w.p = w.nB + w.nW;
  w.N = static_cast<int>(st.caseCount);
  w.G = st.clusterCount;
  st.analysisVariables = st.betweenVariables;
  st.analysisVariables.insert(st.analysisVariables.end(), st.withinVariables.begin(),
                              st.withinVariables.end());
  std::string report = report_page_header() + "INTRACLASS CORRELATION\r\n" +
                       report_selection_block(doc.GetTitle(), w.p, sheet.row_count(), w.N, -1);
  try {
    AllocateIntraclassWork(w);
    double squares = 0.0;
    for (std::size_t k = 0; k < st.clusterSizes.size(); ++k)
      squares += static_cast<double>(st.sizeClassCounts[k]) * st.clusterSizes[k] * st.clusterSizes[k];
    w.c = (static_cast<double>(w.N) * w.N - squares) / (static_cast<double>(w.G - 1) * w.N);
    w.s = std::sqrt(w.c);
    w.dB = st.reducedDivisors ? w.G - 1 : w.G;
    w.dW = st.reducedDivisors ? w.N - w.G - 1 : w.N - w.G;
    accumulate(sheet, st, w);
  } catch (const std::bad_alloc&) {
    message_box(str::kIntraclassNoMemory);
    return false;
  }
  finish(w);
  report += MakeIntraclassReport(doc, st, w);
  if (st.saveMatrixFiles) WriteIntraclassMatrixFiles(doc, st, w);
  if (!write_report(doc, report)) return false;
  message_box(QStringLiteral("IntraClass IS DONE !"));
  return true;
}
