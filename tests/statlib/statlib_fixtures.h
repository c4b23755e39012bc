// Shared inputs of zavstat's tests: hs9.dat's correlation matrix (packed),
// the loading tables of the hs9.efa3 reference case, and the matching of a
// rotated solution's columns and signs to a reference.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace statlib_test {

inline std::string reference_path(const std::string& name) {
  return std::string(ZAV_TEST_SOURCE_DIR) + "/../data/reference/" + name;
}

// hs9.dat (301 cases of V1..V9): the correlation matrix, packed by rows.
inline std::vector<double> hs9_correlations() {
  std::ifstream in(reference_path("hs9.dat"));
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    double value;
    while (fields >> value) row.push_back(value);
    if (row.size() == 9) rows.push_back(row);
  }
  const size_t n = rows.size();
  double mean[9] = {};
  for (const auto& row : rows)
    for (int j = 0; j < 9; ++j) mean[j] += row[j] / n;
  double cov[9][9] = {};
  for (const auto& row : rows)
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j) cov[i][j] += (row[i] - mean[i]) * (row[j] - mean[j]);
  std::vector<double> packed;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j <= i; ++j) packed.push_back(cov[i][j] / std::sqrt(cov[i][i] * cov[j][j]));
  return packed;
}

// Columns of a reference CSV ("var", then numbers) whose headers start with
// PREFIX, as one column-major matrix.
inline std::vector<double> reference_columns(const std::string& file, const std::string& prefix,
                                             int& columns) {
  std::ifstream in(reference_path(file));
  std::string line;
  std::getline(in, line);
  std::vector<int> chosen;
  {
    std::istringstream header(line);
    std::string field;
    for (int k = 0; std::getline(header, field, ','); ++k)
      if (field.rfind("\"" + prefix, 0) == 0) chosen.push_back(k);
  }
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    std::vector<double> all;
    for (int k = 0; std::getline(fields, field, ','); ++k) all.push_back(k == 0 ? 0.0 : std::stod(field));
    std::vector<double> row;
    for (int k : chosen) row.push_back(all[k]);
    rows.push_back(row);
  }
  columns = static_cast<int>(chosen.size());
  std::vector<double> matrix(rows.size() * columns);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int j = 0; j < columns; ++j) matrix[i + j * rows.size()] = rows[i][j];
  return matrix;
}

// A square matrix of whitespace-separated numbers.
inline std::vector<double> reference_matrix(const std::string& file) {
  std::ifstream in(reference_path(file));
  std::vector<double> values;
  double value;
  while (in >> value) values.push_back(value);
  return values;
}

// The permutation and signs that bring the columns of X (n x m) closest to
// those of REF: for reference column r the unused column of X with the
// largest |inner product| (column[r]), its sign by that product (sign[r]).
struct ColumnMatch {
  std::vector<int> column;
  std::vector<double> sign;
};

inline ColumnMatch find_match(const std::vector<double>& X, const std::vector<double>& ref, int n, int m) {
  ColumnMatch match{std::vector<int>(m), std::vector<double>(m)};
  std::vector<bool> used(m, false);
  for (int r = 0; r < m; ++r) {
    int best = -1;
    double best_dot = 0.0;
    for (int c = 0; c < m; ++c) {
      if (used[c]) continue;
      double dot = 0.0;
      for (int i = 0; i < n; ++i) dot += X[i + c * n] * ref[i + r * n];
      if (best < 0 || std::fabs(dot) > std::fabs(best_dot)) {
        best = c;
        best_dot = dot;
      }
    }
    used[best] = true;
    match.column[r] = best;
    match.sign[r] = best_dot < 0 ? -1.0 : 1.0;
  }
  return match;
}

// X with its columns reordered and signed as REF's.
inline std::vector<double> match_columns(const std::vector<double>& X, const std::vector<double>& ref, int n,
                                         int m) {
  const ColumnMatch match = find_match(X, ref, n, m);
  std::vector<double> out(X.size());
  for (int r = 0; r < m; ++r)
    for (int i = 0; i < n; ++i) out[i + r * n] = match.sign[r] * X[i + match.column[r] * n];
  return out;
}

// The factor correlations PHI of X reordered and signed as X's columns are
// to match REF.
inline std::vector<double> match_phi(const std::vector<double>& X, const std::vector<double>& phi,
                                     const std::vector<double>& ref, int n, int m) {
  const ColumnMatch match = find_match(X, ref, n, m);
  std::vector<double> out(m * m);
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b)
      out[a + b * m] = match.sign[a] * match.sign[b] * phi[match.column[a] + match.column[b] * m];
  return out;
}

}  // namespace statlib_test
