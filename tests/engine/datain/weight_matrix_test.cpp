// Weight-matrix files and the case-weighted covariance matrix, checked
// against hand computations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datain/sample_moments.h"
#include "datain_fixture.h"
#include "platform/units.h"

namespace zav {
namespace {

using test::ListingRun;

// Supplies the work buffers RDWEIG needs and turns a text into a weight file for it.
struct Weights : ListingRun {
  std::vector<std::int32_t> fmt = std::vector<std::int32_t>(200);
  std::vector<std::int32_t> perm = std::vector<std::int32_t>(64);
  std::string rec;
  // W of order n with three sentinels after it.
  std::vector<double> read(const std::string& text, int n, int analysis) {
    run.BWVARS.NV2 = n;
    run.SPECIFICATIONS.WeightFileName = text_file("w.dat", text);
    // The file name is passed as a fixed field of 256 characters, padded with blanks.
    run.SPECIFICATIONS.WeightFileName.resize(256, ' ');
    std::vector<double> w(n * (n + 1) / 2 + 3, -7.0);
    RDWEIG(run, w.data(), analysis, fmt.data(), perm.data(), rec, 1024);
    return w;
  }
};

TEST(Rdweig, FullSquareFileGivesThePackedLowerTriangle) {
  Weights t;
  // Each value spells its row and column, so a transposed read would show: 21 must be kept and 12
  // dropped.
  const std::vector<double> w = t.read("11 12 13\n21 22 23\n31 32 33\n", 3, 0);
  const double expected[] = {11, 21, 22, 31, 32, 33, -7, -7, -7};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(w[k], expected[k]) << k;
  EXPECT_EQ(t.run.NERR, 0);
}

TEST(Rdweig, MeanStructureReadsOneRowLessAndAddsTheConstantRow) {
  // ANALYSIS 1 and 9 (the latter kept inside W): n = 4, three rows read.
  for (int analysis : {1, 9}) {
    Weights t;
    // The packed matrix has 4 * 5 / 2 = 10 elements. The file gives the first six (1; 4, 5; 7, 8,
    // 9), and the constant's row 0, 0, 0, 1 is filled in without being read.
    const std::vector<double> w = t.read("1 2 3\n4 5 6\n7 8 9\n", 4, analysis);
    const double expected[] = {1, 4, 5, 7, 8, 9, 0, 0, 0, 1, -7, -7, -7};
    for (int k = 0; k < 13; ++k) EXPECT_EQ(w[k], expected[k]) << analysis << " " << k;
    EXPECT_EQ(t.run.NERR, 0);
  }
}

TEST(Rdweig, ShortFileAndMissingFileAreErrors) {
  Weights t;
  // Order 3 needs three rows but the text has two, so the message names row 3 as the case where
  // reading stopped.
  t.read("1 2 3\n4 5 6\n", 3, 0);
  EXPECT_EQ(t.run.NERR, 1);
  const std::vector<std::string> lines = t.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "*** UNEXPECTED EOF FOUND WHILE READING WEIGHT MATRIX");
  EXPECT_EQ(lines.back(), "     AT CASE     3.");

  Weights u;
  u.run.BWVARS.NV2 = 3;
  // This path is never written to. The read() helper is bypassed because it would create the file.
  u.run.SPECIFICATIONS.WeightFileName = u.run.units.private_path("none.dat");
  u.run.SPECIFICATIONS.WeightFileName.resize(256, ' ');
  double w[6];
  RDWEIG(u.run, w, 0, u.fmt.data(), u.perm.data(), u.rec, 1024);
  EXPECT_EQ(u.run.NERR, 1);
  EXPECT_EQ(u.lines().back(), " ERROR OPENING WEIGHT MATRIX FILE");
}

// Stored case records of one value each (P = 1) on unit 9.
struct Stored : ListingRun {
  // NCASES starts as the number of stored records, which tells WTCOV how many to read.
  Stored(const std::vector<double>& x, int analysis = 0) {
    run.BWVARS.NVOBS = 1;
    run.BWVARS.NCASEV = 1;
    run.BWVARS.NCASES = static_cast<int>(x.size());
    run.BWVARS.IANALY = analysis;
    run.SPECIFICATIONS.IUNIT = 9;
    EXPECT_TRUE(
        run.units.open(9, run.units.private_path("cases.tmp"), UnitStatus::Scratch, UnitForm::Unformatted));
    for (double v : x) run.units.write_unformatted(9, &v, sizeof v);
  }
};

TEST(Wtcov, WeightedMomentsAndTheCaseCount) {
  struct Case {
    std::vector<double> x, w;
    double sum, mean, c;
    int cases;
  } table[] = {
      {{1, 3}, {0.5, 1.5}, 2, 2.5, 0.75, 2},
      {{4}, {0.4}, 0.4, 4, 0, 1},
      {{2, 4, 3, 5}, {1, 1, 1, 1}, 4, 3.5, 1.25, 4},            // divisor N
      {{1, 3, 100, 50}, {0.5, 1.5, 1e-6, 0}, 2, 2.5, 0.75, 2},  // 1.0E-6 and 0 do not count
  };
  // First row by hand: the mean is (0.5 * 1 + 1.5 * 3) / 2 = 2.5 and the covariance (0.5 * 2.25 +
  // 1.5 * 0.25) / 2 = 0.75, the divisor being the sum of the weights. WTCOV also replaces NCASES
  // by the number of cases that count, so the last row goes from 4 to 2.
  for (const Case& c : table) {
    Stored t(c.x);
    double x[1], mean[1], cov[1], s = 0;
    std::int32_t perm[4];
    WTCOV(t.run, x, c.w.data(), mean, cov, perm, s);
    EXPECT_EQ(t.run.NERR, 0);
    EXPECT_DOUBLE_EQ(s, c.sum);
    EXPECT_DOUBLE_EQ(mean[0], c.mean);
    EXPECT_NEAR(cov[0], c.c, 1e-15);
    EXPECT_EQ(t.run.BWVARS.NCASES, c.cases);
  }
}

TEST(Wtcov, MeanStructureAppendsTheMeansRow) {
  Stored t({1, 3}, 1);
  double x[1], mean[2], cov[3], s = 0;
  std::int32_t perm[4];
  const std::vector<double> w = {0.5, 1.5};
  WTCOV(t.run, x, w.data(), mean, cov, perm, s);
  // The covariance stays centred, since a raw moment would be 0.75 + 2.5 * 2.5 = 7. The appended
  // row holds the mean and then 1 for the constant.
  EXPECT_DOUBLE_EQ(cov[0], 0.75);
  EXPECT_DOUBLE_EQ(cov[1], 2.5);
  EXPECT_EQ(cov[2], 1.0);
  EXPECT_EQ(mean[1], 1.0);
}

TEST(Wtcov, UnreadableRecordIsError5) {
  Stored t({1});
  t.run.BWVARS.NCASES = 2;  // one record more than stored
  double x[1], mean[1], cov[1], s = 0;
  std::int32_t perm[4];
  // Two weights are supplied to match NCASES, so the only thing lacking is the second record.
  const double w[] = {1, 1};
  WTCOV(t.run, x, w, mean, cov, perm, s);
  EXPECT_EQ(t.run.NERR, 1);
  const std::vector<std::string> lines = t.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "*** ERROR *** CANNOT READ SCRATCH DATA FILE.");
  EXPECT_EQ(lines.back(), std::string(15, ' ') + "PROBABLE PROGRAMMING ERROR.");
}

}  // namespace
}  // namespace zav
