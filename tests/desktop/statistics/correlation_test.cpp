// Covariance and correlation matrices against R's cov, cor and
// cor(use = "pairwise.complete.obs") (values checked with python3's
// statistics module), Cronbach's alpha against hs9.alpha.csv, and the
// report and matrix sheet they leave.
#include <cmath>

#include "common/byte_codec.h"
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Runs the covariance and correlation analysis on small sheets and checks its three outputs: the
// report, the Matrix.zvd sheet and the arrays filled by do_correlation. The run helper serves the
// tests of the whole analysis, while the edge cases call the computing functions directly, where
// counts and status codes can be seen. Symmetric matrices travel as packed lower triangles, so two
// variables need three elements: first variance, covariance, second variance.
class Correlations : public stat_test::StatisticsTest {
 protected:
  // Analyses variables 1 to 3 with alpha switched on and returns the report found under the
  // document's title. The sheet must therefore have at least three variables. The messages are
  // handed back only when the caller passes a string for them.
  std::string run(CZAVGridDoc& doc, int covariance, int complete, bool matrix,
                  std::string* messages = nullptr) {
    DocumentSheetAccess sheet(doc);
    CorrelationOptions options;
    options.covariance_output = covariance;
    options.complete_cases = complete;
    options.compute_alpha = 1;
    const std::string out = messages_of([&] { run_correlation_analysis(sheet, {1, 2, 3}, options, matrix); });
    if (messages) *messages = out;
    return report_of(doc.GetTitle().toStdString());
  }
};

TEST_F(Correlations, ItemsCompleteCases) {
  CZAVGridDoc& doc = open_sheet("items.zvd", stat_test::items_variables());
  std::string messages;
  const std::string cor = run(doc, 0, 1, false, &messages);
  EXPECT_EQ(messages, "MSG -: CORRELATIONS DONE !\n");
  EXPECT_TRUE(has_line(cor, "CORRELATION MATRIX"));
  EXPECT_TRUE(has_line(cor, "         I2    0.7873    1.0000"));
  EXPECT_TRUE(has_line(cor, "         I3    0.8421    0.5984    1.0000"));
  // Alpha from the correlations: their mean is (0.7873 + 0.8421 + 0.5984) / 3 = 0.7426, and 3 *
  // 0.7426 / (1 + 2 * 0.7426) = 0.896.
  EXPECT_TRUE(has_line(cor, " Cronbach's alpha =      0.896"));
  const std::string cov = run(doc, 1, 1, false, &messages);
  EXPECT_EQ(messages, "MSG -: COVARIANCES DONE !\n");
  EXPECT_TRUE(has_line(cov, "         I3    1.3000    1.0667    2.1667"));
  // From covariances alpha weighs the items by their variances, so it differs from the 0.896 of
  // the correlation run. The variances sum to 4.733 and the whole matrix to 11.467, giving 1.5 *
  // (1 - 4.733 / 11.467) = 0.881.
  EXPECT_TRUE(has_line(cov, " Cronbach's alpha =      0.881"));
}

TEST_F(Correlations, CovarianceReportWithTheMatrixSheet) {
  CZAVGridDoc& doc = open_sheet("items.zvd", stat_test::items_variables());
  const std::string cov = run(doc, 1, 1, true);
  EXPECT_TRUE(has_line(cov, "COVARIANCE MATRIX"));
  EXPECT_TRUE(has_line(cov, "         I3    1.3000    1.0667    2.1667"));
  const zav_fixture::Bytes bytes = zav_fixture::read_file(work_folder().toStdString() + "/Matrix.zvd");
  // The columns start at byte 211, and each takes a 48-byte record plus five doubles: 211 + 3 * 88
  // = 475. A fatal assertion is used because the reads below index into the buffer.
  ASSERT_EQ(bytes.size(), 475u);
  using zav_bytes::get_f64;
  using zav_bytes::get_i32;
  EXPECT_EQ(get_i32(bytes.data(), 116), 10);
  // Three columns, one per variable, and five rows: the three matrix rows, then standard
  // deviations and means.
  EXPECT_EQ(get_i32(bytes.data(), 120), 3);
  EXPECT_EQ(get_i32(bytes.data(), 124), 5);
  // The number of cases; the pairwise test below finds the average count, 5, at this offset.
  EXPECT_EQ(get_i32(bytes.data(), 128), 6);
  EXPECT_EQ(get_i32(bytes.data(), 144), 0);
  // The explicit length keeps the terminating zero byte in the comparison; a plain literal would
  // stop before it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 78, 10),
            std::string("ZOZAZUZAR\0", 10));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 203, 8), "$$&&$$&&");
  // Although the report was asked for covariances, the sheet holds correlations, followed by the
  // standard deviation and mean. The covariances can be recovered from these: 0.842 * sqrt(1.1) *
  // sqrt(2.1667) = 1.3, the value in the report.
  const double column1[] = {1.0, 0.787295821622, 0.842075358321, std::sqrt(1.1), 3.5};
  for (int r = 0; r < 5; ++r) EXPECT_NEAR(get_f64(bytes.data(), 211 + 48 + 8 * r), column1[r], 1e-12) << r;
  // A matrix sheet opens on it.
  CZAVGridDoc matrix;
  ASSERT_TRUE(matrix.OnOpenDocument(work_folder() + QStringLiteral("/Matrix.zvd")));
  EXPECT_TRUE(matrix.IsMatrix());
  EXPECT_EQ(matrix.GetRowCount(), 5);
}

TEST_F(Correlations, AllPairsStayWithinOne) {
  // I1 and I3 each lose a value here, so different pairs rest on different cases.
  CZAVGridDoc& doc = open_sheet("items.zvd", stat_test::items_variables(kEmpty, kEmpty));
  const std::string cor = run(doc, 0, 0, true);
  EXPECT_TRUE(has_line(cor, " Number of cases used in this analysis are ..      6"));
  EXPECT_TRUE(has_line(cor, " Number of cases used in this analysis are ..      5 - average"));
  EXPECT_TRUE(has_line(cor, "         I2    0.6814    1.0000"));
  // Each correlation must use the standard deviations of the pair's shared cases. Dividing the
  // pair's covariance 1.5833 by the deviations each variable has over its own cases, 0.8367 *
  // 1.5166, would give 1.248, outside the range of a correlation.
  EXPECT_TRUE(has_line(cor, "         I3    0.9683    0.5563    1.0000"));
  EXPECT_TRUE(has_line(cor, " Cronbach's alpha =      0.893"));
  const zav_fixture::Bytes bytes = zav_fixture::read_file(work_folder().toStdString() + "/Matrix.zvd");
  ASSERT_EQ(bytes.size(), 475u);
  EXPECT_EQ(zav_bytes::get_i32(bytes.data(), 128), 5);
  // The sheet's deviations and means come from each variable's own valid cases, not from the
  // shared cases behind the correlations.
  const double sds[] = {0.8366600265340756, 1.2110601416389966, 1.51657508881031};
  const double means[] = {3.2, 3.6666666666666665, 3.4};
  for (int j = 0; j < 3; ++j) {
    // Column j starts 88 * j bytes after the first and its values follow the 48-byte record; three
    // correlations precede the deviation at +24 and the mean at +32.
    const std::size_t column = 211 + static_cast<std::size_t>(j) * 88 + 48;
    EXPECT_NEAR(zav_bytes::get_f64(bytes.data(), column + 24), sds[j], 1e-14);
    EXPECT_NEAR(zav_bytes::get_f64(bytes.data(), column + 32), means[j], 1e-14);
    for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(zav_bytes::get_f64(bytes.data(), column + 8 * i)), 1.0);
  }
  const std::string cov = run(doc, 1, 0, false);
  EXPECT_TRUE(has_line(cov, "         I3    1.5833    1.1000    2.3000"));
  EXPECT_TRUE(has_line(cov, " Cronbach's alpha =      0.898"));
}

TEST_F(Correlations, AverageCountRoundsHalfUpAndSparsePairsAreZero) {
  // k = 2, pair counts 9 (X), 7 (X with Y) and 8 (Y): (3 + 2 * 24)/6 = 8.5,
  // rounded down to 8.
  std::vector<double> x(10), y(10);
  for (int i = 0; i < 10; ++i) {
    x[static_cast<std::size_t>(i)] = i;
    y[static_cast<std::size_t>(i)] = i * i % 7;
  }
  // The gaps fall on different rows: X keeps 9 values, Y keeps 8 and the pair 10 - 3 = 7. No row
  // lacks both, and the ten cases are all reported as used.
  x[3] = kEmpty;
  y[0] = kEmpty;
  y[5] = kEmpty;
  CZAVGridDoc& doc = open_sheet("pairs.zvd", {numeric("X", x), numeric("Y", y)});
  DocumentSheetAccess sheet(doc);
  CorrelationOptions options;
  options.complete_cases = 0;
  const std::int32_t vars[] = {1, 2};
  double cov[3], means[2], cor[3];
  ASSERT_EQ(do_correlation(sheet, 2, vars, options, cov, means, cor), 0);
  EXPECT_EQ(options.average_cases, 8);
  EXPECT_EQ(options.cases_used, 10);
  // A variable present in one case only: its variance, covariances and
  // correlations are 0.
  CZAVGridDoc& sparse =
      open_sheet("sparse.zvd", {numeric("A", {1, 2, 3}), numeric("B", {kEmpty, 5, kEmpty})});
  DocumentSheetAccess sparse_sheet(sparse);
  // The arrays still hold the results of the first call, so the zeros expected below must really
  // be written for the sparse pair.
  ASSERT_EQ(do_correlation(sparse_sheet, 2, vars, options, cov, means, cor), 0);
  EXPECT_EQ(cov[2], 0.0);
  EXPECT_EQ(cov[1], 0.0);
  EXPECT_EQ(cor[1], 0.0);
  // A constant variable: a zero diagonal, no division.
  double m[] = {0.0, 0.0, 2.0};
  double sd[2];
  covariance_to_correlation(2, m, sd);
  EXPECT_EQ(m[0], 0.0);
  EXPECT_DOUBLE_EQ(m[2], 1.0);
  // With one item the factor k / (k - 1) would divide by zero, so alpha is defined as 0.
  EXPECT_EQ(cronbach_alpha(m, 1), 0.0);
}

TEST_F(Correlations, FewerThanTwoCases) {
  // The second case has no A, which leaves a single complete case, and a variance needs two.
  CZAVGridDoc& doc = open_sheet("one.zvd", {numeric("A", {1, kEmpty}), numeric("B", {1, 2})});
  DocumentSheetAccess sheet(doc);
  CorrelationOptions options;
  const std::int32_t vars[] = {1, 2};
  double cov[3], means[2], cor[3];
  int status = 0;
  EXPECT_EQ(messages_of([&] { status = do_correlation(sheet, 2, vars, options, cov, means, cor); }),
            "MSG 11811: Fewer than two used cases were found!\n");
  // A nonzero status tells the caller that the matrices are unusable; the successful calls above
  // return 0.
  EXPECT_EQ(status, 2);
}

TEST_F(Correlations, Hs9CovarianceReportByteForByte) {
  const zav_fixture::Bytes hs9 = zav_fixture::read_file(ZAV_EXAMPLES_DIR "/hs9.zvd");
  // Stops here if the example could not be read, instead of analysing an empty sheet.
  ASSERT_FALSE(hs9.empty());
  CZAVGridDoc& doc = open_file("hs9.zvd", hs9);
  std::string messages;
  const std::string report = run(doc, 1, 1, false, &messages);
  EXPECT_EQ(messages, "MSG -: COVARIANCES DONE !\n");
  // Whole-text equality also covers spacing, line order and line ends, so a change in the report
  // layout shows up here.
  EXPECT_EQ(report, stat_test::kHs9Report);
  EXPECT_EQ(report.size(), 423u);
}

}  // namespace
