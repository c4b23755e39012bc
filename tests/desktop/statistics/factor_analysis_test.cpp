// The data sheet's factor analysis: the eigen-decomposition and rotations
// against closed forms and the reference cases of hs9 (hs9.efa3.fit.csv's
// eigenvalues of cor(X), hs9.efa3.csv's unrotated loadings U and varimax,
// hs9.efa3.quartimin.kaiser.csv with its factor correlations), and the two
// phases' reports, whose numbers come from R's eigen() and varimax() of
// hs9.dat and from the closed forms of an equicorrelation matrix.
#include "statistics/factor_analysis.h"

#include <QFile>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "statistics_test_support.h"

namespace {

using stat_test::numeric;

// A reference table: the numeric fields of each line after the header, the
// first (quoted) field dropped.
std::vector<std::vector<double>> read_reference_table(const std::string& file, bool header) {
  std::ifstream in(std::string(ZAV_REFERENCE_DIR "/") + file);
  std::vector<std::vector<double>> rows;
  std::string line;
  if (header) std::getline(in, line);
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream fields(line);
    std::vector<double> row;
    std::string field;
    while (fields >> field)
      if (field[0] != '"') row.push_back(std::stod(field));
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// Columns [first, first + m) of the table as an n x m column-major matrix.
std::vector<double> columns_of(const std::vector<std::vector<double>>& table, int first, int m) {
  const int n = static_cast<int>(table.size());
  std::vector<double> M(static_cast<std::size_t>(n * m));
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) M[static_cast<std::size_t>(j * n + i)] = table[i][first + j];
  return M;
}

std::vector<double> hs9_eigenvalues() {
  std::ifstream in(ZAV_REFERENCE_DIR "/hs9.efa3.fit.csv");
  std::vector<double> values;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("\"eigen", 0) == 0) values.push_back(std::stod(line.substr(line.find(',') + 1)));
  return values;
}

// The packed correlations of hs9.dat's nine columns (n - 1 divisors).
std::vector<double> hs9_correlations() {
  std::ifstream in(ZAV_REFERENCE_DIR "/hs9.dat");
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    double x;
    while (fields >> x) row.push_back(x);
    if (row.size() == 9) rows.push_back(row);
  }
  const int N = static_cast<int>(rows.size()), p = 9;
  std::vector<double> mean(p, 0.0), R(p * (p + 1) / 2, 0.0);
  for (const auto& r : rows)
    for (int j = 0; j < p; ++j) mean[j] += r[j] / N;
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      for (const auto& r : rows) s += (r[i] - mean[i]) * (r[j] - mean[j]);
      R[i * (i + 1) / 2 + j] = s;
    }
  std::vector<double> d(p);
  for (int i = 0; i < p; ++i) d[i] = std::sqrt(R[i * (i + 1) / 2 + i]);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) R[i * (i + 1) / 2 + j] /= d[i] * d[j];
  return R;
}

double packed_at(const std::vector<double>& A, int i, int j) {
  return i >= j ? A[i * (i + 1) / 2 + j] : A[j * (j + 1) / 2 + i];
}

// L Phi L' (Phi none: L L') at (i, k).
double implied(const std::vector<double>& L, const std::vector<double>* Phi, int n, int m, int i, int k) {
  double s = 0.0;
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b) {
      const double phi = Phi ? (*Phi)[b * m + a] : (a == b ? 1.0 : 0.0);
      s += L[a * n + i] * phi * L[b * n + k];
    }
  return s;
}

// The largest difference between columns of A and B after matching each
// column of B to the column of A it is closest to, up to sign.
double matched_difference(const std::vector<double>& A, const std::vector<double>& B, int n, int m,
                          std::vector<int>* match = nullptr, std::vector<double>* signs = nullptr) {
  double worst = 0.0;
  for (int j = 0; j < m; ++j) {
    double best = 1e300;
    int best_k = 0;
    double best_sign = 1.0;
    for (int k = 0; k < m; ++k)
      for (double sign : {1.0, -1.0}) {
        double d = 0.0;
        for (int i = 0; i < n; ++i) d = std::max(d, std::fabs(sign * A[k * n + i] - B[j * n + i]));
        if (d < best) {
          best = d;
          best_k = k;
          best_sign = sign;
        }
      }
    if (match) match->push_back(best_k);
    if (signs) signs->push_back(best_sign);
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(FactorNumerics, EigenvaluesOfClosedForms) {
  // diag(3, 1, 2): the diagonal, largest first.
  const double diagonal[] = {3, 0, 1, 0, 0, 2};
  PackedEigen eigen;
  ASSERT_EQ(packed_eigenvalues(3, diagonal, eigen), 0);
  EXPECT_DOUBLE_EQ(eigen.w[0], 3.0);
  EXPECT_DOUBLE_EQ(eigen.w[1], 2.0);
  EXPECT_DOUBLE_EQ(eigen.w[2], 1.0);
  // Their vectors are the unit vectors, with exact zeros elsewhere.
  std::vector<double> unit(9);
  ASSERT_EQ(packed_eigenvectors(eigen, 3, unit.data()), 0);
  const int position[] = {0, 2, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(std::fabs(unit[j * 3 + i]), i == position[j] ? 1.0 : 0.0) << i << "," << j;
  // Equal correlations 0.5: 1 + 2(0.5) = 2 and 1 - 0.5 twice; the equal
  // roots still get orthonormal vectors.
  const double eq3[] = {1, 0.5, 1, 0.5, 0.5, 1};
  ASSERT_EQ(packed_eigenvalues(3, eq3, eigen), 0);
  EXPECT_NEAR(eigen.w[0], 2.0, 1e-14);
  EXPECT_NEAR(eigen.w[1], 0.5, 1e-14);
  EXPECT_NEAR(eigen.w[2], 0.5, 1e-14);
  std::vector<double> z(9);
  ASSERT_EQ(packed_eigenvectors(eigen, 3, z.data()), 0);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double dot = 0.0;
      for (int i = 0; i < 3; ++i) dot += z[a * 3 + i] * z[b * 3 + i];
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12) << a << "," << b;
    }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(z[i]), 1.0 / std::sqrt(3.0), 1e-12);
}

TEST(FactorNumerics, Hs9EigenvaluesAndVectors) {
  const std::vector<double> R = hs9_correlations();
  const std::vector<double> reference = hs9_eigenvalues();
  ASSERT_EQ(reference.size(), 9u);
  PackedEigen eigen;
  ASSERT_EQ(packed_eigenvalues(9, R.data(), eigen), 0);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(eigen.w[k], reference[k], 1e-10) << k;
  std::vector<double> z(27);
  ASSERT_EQ(packed_eigenvectors(eigen, 3, z.data()), 0);
  for (int j = 0; j < 3; ++j) {
    double length = 0.0;
    for (int i = 0; i < 9; ++i) {
      double Az = 0.0;
      for (int k = 0; k < 9; ++k) Az += packed_at(R, i, k) * z[j * 9 + k];
      EXPECT_NEAR(Az, eigen.w[j] * z[j * 9 + i], 1e-10);
      length += z[j * 9 + i] * z[j * 9 + i];
    }
    EXPECT_NEAR(length, 1.0, 1e-12);
  }
}

TEST(FactorNumerics, RotationsOfTheHs9Loadings) {
  const auto efa = read_reference_table("hs9.efa3.csv", true);
  ASSERT_EQ(efa.size(), 9u);
  const std::vector<double> U = columns_of(efa, 0, 3), varimax = columns_of(efa, 3, 3);
  const int n = 9, m = 3;

  // Varimax: the reference's solution, and an orthogonal T with L = U T.
  std::vector<double> L = U, T(9), work(9);
  EXPECT_GT(RotateVarimax(L.data(), T.data(), work.data(), n, m), 0);
  EXPECT_LT(matched_difference(L, varimax, n, m), 1e-3);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      double ut = 0.0;
      for (int k = 0; k < m; ++k) ut += U[k * n + i] * T[j * m + k];
      EXPECT_NEAR(ut, L[j * n + i], 1e-12);
    }
  // Kaiser's square root of 1/2 is held in single precision, so each
  // rotation stretches by about 1e-8.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(implied(L, nullptr, n, m, i, k), implied(U, nullptr, n, m, i, k), 1e-7);

  // Direct oblimin with gamma 0 and Kaiser normalisation: quartimin.
  const auto quartimin = columns_of(read_reference_table("hs9.efa3.quartimin.kaiser.csv", true), 0, 3);
  const auto phi_table = read_reference_table("hs9.efa3.quartimin.kaiser.phi.txt", false);
  L = U;
  std::vector<double> Phi(9), w1(9), w2(9);
  EXPECT_GT(RotateDirectOblimin(L.data(), Phi.data(), 0.0, n, m, 1, 1.0e-5, w1.data(), w2.data()), 0);
  std::vector<int> match;
  std::vector<double> signs;
  EXPECT_LT(matched_difference(L, quartimin, n, m, &match, &signs), 2e-4);
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b)
      EXPECT_NEAR(signs[a] * signs[b] * Phi[match[b] * m + match[a]], phi_table[a][b], 2e-4) << a << "," << b;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(implied(L, &Phi, n, m, i, k), implied(U, nullptr, n, m, i, k), 1e-10);
}

// Orthosim keeps the rotation orthogonal and raises its criterion
// ln det(Q'Q) - sum ln (Q'Q)(j,j) (at most 0, by Hadamard's inequality).
TEST(FactorNumerics, OrthosimOnTheHs9Loadings) {
  const std::vector<double> U = columns_of(read_reference_table("hs9.efa3.csv", true), 0, 3);
  const int n = 9, m = 3;
  auto criterion = [&](const std::vector<double>& L) {
    std::vector<double> Q(L.size()), inverse;
    for (std::size_t k = 0; k < L.size(); ++k) Q[k] = L[k] * L[k];
    bool swept = false;
    const double f = OrthosimCriterion(Q.data(), n, m, inverse, &swept);
    EXPECT_TRUE(swept);
    return f;
  };
  std::vector<double> L = U;
  EXPECT_GE(RotateOrthosim(L.data(), n, m), 1);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(implied(L, nullptr, n, m, i, k), implied(U, nullptr, n, m, i, k), 1e-10);
  const double before = criterion(U), after = criterion(L);
  EXPECT_LE(after, 0.0);
  EXPECT_GT(after, before + 0.1);
  // The criterion's closed form on a diagonal Q'Q: 0.
  const std::vector<double> simple = {0.8, 0.7, 0, 0, 0, 0, 0.6, 0.5};
  std::vector<double> Q(8), inverse;
  for (int k = 0; k < 8; ++k) Q[k] = simple[k] * simple[k];
  bool swept = false;
  EXPECT_NEAR(OrthosimCriterion(Q.data(), 4, 2, inverse, &swept), 0.0, 1e-14);
}

TEST(FactorNumerics, SimplePatternsAndSigns) {
  // Each variable on one factor only: oblimin's criterion is 0 at once and
  // the solution settles after one iteration, unchanged.
  const std::vector<double> simple = {0.8, 0.7, 0, 0, 0, 0, 0.6, 0.5};
  std::vector<double> L = simple, Phi(4), w1(4), w2(4);
  EXPECT_EQ(RotateDirectOblimin(L.data(), Phi.data(), 0.0, 4, 2, 1, 1.0e-5, w1.data(), w2.data()), 1);
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(L[k], simple[k], 1e-15);
  // Varimax with two factors treats one pair per sweep: already simple, it
  // is quiet after sweep 1.
  L = simple;
  std::vector<double> T(4), work(4);
  EXPECT_EQ(RotateVarimax(L.data(), T.data(), work.data(), 4, 2), 1);
  // Two zero columns leave the pair alone for ever: no convergence.
  std::vector<double> zero(8, 0.0);
  EXPECT_EQ(RotateVarimax(zero.data(), T.data(), work.data(), 4, 2), -1);
  // Signs: a column turns only with more than n/2 negative entries.
  std::vector<double> M = {-1, -2, 3, 4, -1, -2, -3, 4};
  std::vector<double> T2 = {1, 0, 0, 1};
  normalize_factor_signs(M.data(), 4, 2, T2.data(), nullptr);
  EXPECT_EQ(M[0], -1.0);  // exactly two of four negative: kept
  EXPECT_EQ(M[4], 1.0);   // three of four: turned
  EXPECT_EQ(T2[3], -1.0);
  EXPECT_EQ(T2[0], 1.0);
}

TEST(FactorNumerics, SortingOnFactorsAndCommunality) {
  // One factor, sorted on communality: descending |loading|.
  const double one[] = {0.2, -0.9, 0.5, 0.7};
  std::int32_t order[4];
  SortLoadingRows(order, 4, 1, one, 2);
  EXPECT_EQ(std::vector<std::int32_t>(order, order + 4), (std::vector<std::int32_t>{2, 4, 3, 1}));
  // Two factors on factors: rows high on factor 1 first, the rest re-keyed
  // by factor 2 (threshold 1/n).
  const double two[] = {0.1, 0.9, 0.2, 0.8, 0.7, 0.1, 0.6, 0.2};
  SortLoadingRows(order, 4, 2, two, 1);
  EXPECT_EQ(std::vector<std::int32_t>(order, order + 4), (std::vector<std::int32_t>{2, 4, 1, 3}));
}

class FactorAnalysis : public stat_test::StatisticsTest {
 protected:
  CZAVGridDoc& open_hs9(const std::string& name, int emptied_case = -1) {
    QFile file(QStringLiteral(ZAV_REFERENCE_DIR "/hs9.dat"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    zav_fixture::Sheet sheet;
    EXPECT_TRUE(zav_fixture::sheet_from_free_format(file.readAll().toStdString(), name, &sheet));
    if (emptied_case >= 0) sheet.variables[0].numbers[emptied_case] = stat_test::kEmpty;
    return open_file(name, zav_fixture::build_zvd(sheet));
  }
  // The Factor Analysis dialog's choices, as its OK leaves them.
  void choose(std::vector<std::int32_t> selection, int rotation, int adjusted = 1) {
    FactorAnalysisSettings& s = factor_analysis_settings();
    s.selection = std::move(selection);
    s.rotation = rotation;
    s.adjusted = adjusted;
    s.eigenvalueThreshold = 1.0;
  }
  static bool has_line(const std::string& report, const std::string& line) {
    return report.find("\r\n" + line + "\r\n") != std::string::npos;
  }
};

TEST_F(FactorAnalysis, Hs9FirstAndSecondPhaseWithVarimax) {
  CZAVGridDoc& doc = open_hs9("hs9.zvd");
  DocumentSheetAccess access(doc);
  choose({1, 2, 3, 4, 5, 6, 7, 8, 9}, 2);
  bool done = false;
  EXPECT_EQ(messages_of([&] { done = run_factor_first_phase(access); }), "");
  ASSERT_TRUE(done);
  const std::string first = report_of(doc.GetTitle().toStdString());
  EXPECT_NE(first.find("9   Variables are selected from file   hs9.zvd\r\n"), std::string::npos);
  EXPECT_TRUE(has_line(first, " Number of cases used in this analysis are ..    301"));
  EXPECT_TRUE(has_line(first, "      1        3.216"));
  EXPECT_TRUE(has_line(first, "      9        0.238"));
  const std::vector<double> reference = hs9_eigenvalues();
  ASSERT_EQ(ScreeEigenvalueCount, 9);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(ScreeEigenvalues[k], reference[k], 1e-10);
  EXPECT_EQ(ScreePlotMode, 1);
  EXPECT_TRUE(factor_second_phase_available());
  EXPECT_EQ(factor_analysis_document(), &doc);

  // The Selection Box: nine lines, the third proposed (eigenvalue 4 < 1).
  const std::vector<std::string> lines = factor_selection_lines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "1                                  3.216");
  EXPECT_EQ(factor_default_choice(), 2);
  std::string messages = messages_of([&] {
    accept_factor_selection(2);
    done = run_factor_second_phase(access);
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(messages, "MSG -: FACTOR ANALYSIS DONE !\n");
  EXPECT_EQ(ScreePlotMode, 0);
  // The second report starts with the first; the numbers are R's: c the mean
  // of eigenvalues 4 to 9, the adjusted components, their varimax with
  // Kaiser normalisation, and solve(R, rotated).
  const std::string second = report_of(doc.GetTitle().toStdString());
  ASSERT_EQ(second.compare(0, first.size(), first), 0);
  EXPECT_TRUE(has_line(second, " Number of factors selected are .......     3"));
  EXPECT_TRUE(has_line(second, " Constant for non-selected eigenvalues=     0.463"));
  EXPECT_TRUE(has_line(second, " COMPONENT MATRIX (ADJUSTED COMPONENTS) [Used in calculations below]"));
  EXPECT_TRUE(has_line(second, " COMPONENT MATRIX (PRINCIPAL COMPONENTS)"));
  EXPECT_TRUE(has_line(second, " FACTOR LOADINGS (KAISER VARIMAX SOLUTION)"));
  EXPECT_TRUE(has_line(second, "         V4     0.796     0.102     0.140"));
  EXPECT_TRUE(has_line(second, "         V4     0.664     0.137     0.413"));
  EXPECT_TRUE(has_line(second, "    Total:      4.830"));
  const std::size_t coefficients = second.find(" FACTOR SCORE COEFFICIENTS\r\n");
  ASSERT_NE(coefficients, std::string::npos);
  EXPECT_NE(second.find("         V4     0.332    -0.019    -0.037\r\n", coefficients), std::string::npos);
  EXPECT_EQ(state_.factor_analysis_variables, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(doc.m_factorAnalysisMark, 1);
}

// Equal correlations 0.5 of three variables: eigenvalues 2, 0.5, 0.5; one
// factor of loadings sqrt(2/3) (principal) and sqrt(0.5) (adjusted, c = 0.5),
// communality 0.5 of total 1.5, coefficients R^-1 L = L / 2.
TEST_F(FactorAnalysis, EquicorrelationMatrixSheet) {
  CZAVGridDoc& doc = open_file(
      "eq3.zvd",
      zav_fixture::build_zvd(zav_fixture::matrix_sheet(
          {"V1", "V2", "V3"}, {{1, 0.5, 0.5, 1, 0}, {0.5, 1, 0.5, 1, 0}, {0.5, 0.5, 1, 1, 0}}, 100)));
  DocumentSheetAccess access(doc);
  choose({1, 2, 3}, 2);
  factor_analysis_settings().loadingSheet = 1;
  ASSERT_TRUE(run_factor_first_phase(access));
  ASSERT_EQ(ScreeEigenvalueCount, 3);
  EXPECT_NEAR(ScreeEigenvalues[0], 2.0, 1e-12);
  EXPECT_NEAR(ScreeEigenvalues[1], 0.5, 1e-12);
  EXPECT_NEAR(ScreeEigenvalues[2], 0.5, 1e-12);
  EXPECT_EQ(factor_default_choice(), 0);
  std::string messages = messages_of([&] {
    accept_factor_selection(0);
    run_factor_second_phase(access);
  });
  // (No data-sheet windows here: the loading sheet is written, not opened.)
  EXPECT_EQ(messages.find("MSG -:  With one factor, no rotation is done.\n"), 0u);
  EXPECT_NE(messages.find("MSG -: FACTOR ANALYSIS DONE !\n"), std::string::npos);
  const std::string report = report_of(doc.GetTitle().toStdString());
  EXPECT_EQ(report.find("nan"), std::string::npos);
  EXPECT_TRUE(has_line(report, "         V1     0.816"));
  EXPECT_TRUE(has_line(report, "         V1     0.707"));
  EXPECT_TRUE(has_line(report, "         V1     0.500     0.333     0.333"));
  EXPECT_TRUE(has_line(report, "         V1     0.354"));
  EXPECT_EQ(report.find("VARIMAX"), std::string::npos);

  // The loading sheet: 176 + 9 + 8 + 48 + 3 x 8 bytes.
  const zav_fixture::Bytes sheet = zav_fixture::read_file(work_folder().toStdString() + "/factor1.zvd");
  ASSERT_EQ(sheet.size(), 265u);
  EXPECT_EQ(std::string(sheet.begin() + 78, sheet.begin() + 87), "ZOZAZUZAR");
  auto int_at = [&](std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, sheet.data() + at, 4);
    return v;
  };
  EXPECT_EQ(int_at(116), 2);
  EXPECT_EQ(int_at(120), 1);
  EXPECT_EQ(int_at(124), 3);
  EXPECT_EQ(std::string(sheet.begin() + 176, sheet.begin() + 183), "FACTOR1");
  for (int i = 0; i < 3; ++i) {
    double v;
    std::memcpy(&v, sheet.data() + 176 + 9 + 8 + 48 + 8 * i, 8);
    EXPECT_NEAR(v, std::sqrt(0.5), 1e-12);
  }
  EXPECT_EQ(doc.m_bPreferred, 1);

  // Two factors: w(2) - c is 0.5 - 0.5, zero or a rounding below it; the
  // second adjusted column is 0, never NaN.
  factor_analysis_settings().rotation = 2;
  factor_analysis_settings().loadingSheet = 0;
  messages_of([&] {
    accept_factor_selection(1);
    run_factor_second_phase(access);
  });
  const std::string two = report_of(doc.GetTitle().toStdString());
  EXPECT_TRUE(has_line(two, " Number of factors selected are .......     2"));
  EXPECT_EQ(two.find("nan"), std::string::npos);
  EXPECT_TRUE(has_line(two, "         V1     0.707     0.000") ||
              has_line(two, "         V1     0.707    -0.000"))
      << two;

  // zavcalc reads it as a raw-data sheet of one variable and three cases.
  const std::string model =
      "/TITLE\n loadings\n/SPECIFICATIONS\n DATA='factor1.zvd'; VARIABLES=1; CASES=3; MATRIX=RAW;\n"
      "/VARIANCES\n V1=*;\n/END\n";
  ASSERT_TRUE(zav_fixture::write_file(work_folder().toStdString() + "/m.zav",
                                      zav_fixture::Bytes(model.begin(), model.end())));
  const std::string command = "cd '" + work_folder().toStdString() +
                              "' && '" ZAVCALC_PATH
                              "' IN=m.zav OUT=m.out NOBEEP=1 >/dev/null 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  const zav_fixture::Bytes out = zav_fixture::read_file(work_folder().toStdString() + "/m.out");
  const std::string listing(out.begin(), out.end());
  // Only the reading matters here: a one-variable model has nothing to fit.
  (void)status;
  EXPECT_NE(listing.find("    IT IS A RAW DATA ZVD FILE"), std::string::npos) << listing;
}

TEST_F(FactorAnalysis, Hs9OrthosimAndTooFewObservations) {
  CZAVGridDoc& doc = open_hs9("hs9.zvd");
  DocumentSheetAccess access(doc);
  choose({1, 2, 3, 4, 5, 6, 7, 8, 9}, 1);
  ASSERT_TRUE(run_factor_first_phase(access));
  EXPECT_EQ(messages_of([&] {
              accept_factor_selection(2);
              run_factor_second_phase(access);
            }),
            "MSG -: FACTOR ANALYSIS DONE !\n");
  const std::string report = report_of(doc.GetTitle().toStdString());
  EXPECT_TRUE(has_line(report, " FACTOR LOADINGS (ORTHOSIM SOLUTION)"));
  EXPECT_NE(report.find(" FACTOR SCORE COEFFICIENTS\r\n"), std::string::npos);
  // A sample no larger than the variables: no rotation, no coefficients.
  CZAVGridDoc& small =
      open_file("eq3n.zvd",
                zav_fixture::build_zvd(zav_fixture::matrix_sheet(
                    {"V1", "V2", "V3"}, {{1, 0.5, 0.5, 1, 0}, {0.5, 1, 0.5, 1, 0}, {0.5, 0.4, 1, 1, 0}}, 3)));
  DocumentSheetAccess small_access(small);
  choose({1, 2, 3}, 1);
  factor_analysis_settings().eigenvalueThreshold = 0.0;
  ASSERT_TRUE(run_factor_first_phase(small_access));
  EXPECT_EQ(messages_of([&] {
              accept_factor_selection(1);
              run_factor_second_phase(small_access);
            }),
            "MSG -:  Too few observations to compute factor rotation !\nMSG -: FACTOR ANALYSIS DONE !\n");
  const std::string cut = report_of(small.GetTitle().toStdString());
  EXPECT_TRUE(has_line(cut, " Number of factors selected are .......     2"));
  EXPECT_EQ(cut.find("COMPONENT MATRIX"), std::string::npos);
}

TEST_F(FactorAnalysis, CovarianceSheetIsFactoredAsCorrelations) {
  // Variances 4, covariances 2: the correlations of the equicorrelation case.
  CZAVGridDoc& doc = open_file(
      "cov3.zvd", zav_fixture::build_zvd(zav_fixture::matrix_sheet(
                      {"V1", "V2", "V3"}, {{4, 2, 2, 2, 0}, {2, 4, 2, 2, 0}, {2, 2, 4, 2, 0}}, 100)));
  DocumentSheetAccess access(doc);
  choose({1, 2, 3}, 0);
  ASSERT_TRUE(run_factor_first_phase(access));
  EXPECT_NEAR(ScreeEigenvalues[0], 2.0, 1e-12);
  EXPECT_NEAR(ScreeEigenvalues[1], 0.5, 1e-12);
  EXPECT_NEAR(ScreeEigenvalues[2], 0.5, 1e-12);
}

TEST_F(FactorAnalysis, OneCaseSheetLeavesNoSecondPhase) {
  CZAVGridDoc& doc = open_sheet("one.zvd", {numeric("A", {1}), numeric("B", {2})});
  DocumentSheetAccess access(doc);
  choose({1, 2}, 2);
  bool done = true;
  EXPECT_EQ(messages_of([&] { done = run_factor_first_phase(access); }),
            "MSG 11811: Fewer than two used cases were found!\n");
  EXPECT_FALSE(done);
  EXPECT_FALSE(factor_second_phase_available());
  EXPECT_TRUE(QDir(output_folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(FactorAnalysis, ScoresOfUnrotatedComponentsAreStandardAndUncorrelated) {
  CZAVGridDoc& doc = open_hs9("hs9.zvd", 4);
  DocumentSheetAccess access(doc);
  choose({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0);
  factor_analysis_settings().computeScores = 1;
  ASSERT_TRUE(run_factor_first_phase(access));
  messages_of([&] {
    accept_factor_selection(1);
    run_factor_second_phase(access);
  });
  ASSERT_EQ(doc.header().variableCount, 11);
  EXPECT_EQ(doc.GetVariableName(9), "FACTOR1A");
  EXPECT_EQ(doc.GetVariableName(10), "FACTOR2A");
  std::vector<double> f1(301), f2(301);
  ASSERT_TRUE(access.read_column(10, f1.data()));
  ASSERT_TRUE(access.read_column(11, f2.data()));
  EXPECT_TRUE(is_missing_marker(f1[4]));
  EXPECT_TRUE(is_missing_marker(f2[4]));
  double m1 = 0, m2 = 0;
  for (int c = 0; c < 301; ++c)
    if (c != 4) {
      m1 += f1[c] / 300;
      m2 += f2[c] / 300;
    }
  double s11 = 0, s22 = 0, s12 = 0;
  for (int c = 0; c < 301; ++c)
    if (c != 4) {
      s11 += (f1[c] - m1) * (f1[c] - m1) / 299;
      s22 += (f2[c] - m2) * (f2[c] - m2) / 299;
      s12 += (f1[c] - m1) * (f2[c] - m2) / 299;
    }
  EXPECT_NEAR(std::sqrt(s11), 1.0, 1e-10);
  EXPECT_NEAR(std::sqrt(s22), 1.0, 1e-10);
  EXPECT_NEAR(s12 / std::sqrt(s11 * s22), 0.0, 1e-10);
}

TEST_F(FactorAnalysis, ClosedSheetIsNoLongerTheAnalysed) {
  CZAVGridDoc& doc = open_hs9("hs9.zvd");
  DocumentSheetAccess access(doc);
  choose({1, 2, 3}, 2);
  ASSERT_TRUE(run_factor_first_phase(access));
  EXPECT_EQ(factor_analysis_document(), &doc);
  docs_.clear();
  EXPECT_EQ(factor_analysis_document(), nullptr);
  EXPECT_TRUE(factor_second_phase_available());
}

// OutputPath a plain file: phase 1's report cannot be made, so no second
// phase is offered.
TEST_F(FactorAnalysis, AFirstReportThatCannotBeWrittenLeavesNoSecondPhase) {
  CZAVGridDoc& doc = open_hs9("hs9.zvd");
  const QString file = dir_.path() + QStringLiteral("/plain");
  ASSERT_TRUE(zav_fixture::write_file(file.toStdString(), {'x'}));
  set_installation(QStringLiteral("OutputPath=%1\n").arg(file));
  DocumentSheetAccess access(doc);
  choose({1, 2, 3, 4, 5, 6, 7, 8, 9}, 2);
  bool done = true;
  EXPECT_EQ(messages_of([&] { done = run_factor_first_phase(access); }),
            "MSG -: Cannot save file " + file.toStdString() + "/hs9.zvd01Mar03140509.out.\n");
  EXPECT_FALSE(done);
  EXPECT_FALSE(factor_second_phase_available());
}

}  // namespace
