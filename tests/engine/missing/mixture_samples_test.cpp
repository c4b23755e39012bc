// The summary of an unstructured mixture run (MIXSMU's lines).
//
// The expected lines were written by gfortran from the same formats
// ((1X,I4,I9,1X,8F7.3), (1X,I4,2X,8G9.3), (1X,10I7), (I4,10F7.3),
// (' CP ',10F7.3)) on the values below; the probability tables are the
// counts and sums divided by the 2 samples (by hand), the CP lines their
// column means: (0.9 + 0.2 + 0.05) / 3 = 0.383, (1 + 0.5 + 0) / 3 = 0.5.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

// The listing run with the interface file open as well; a record's rows
// as ZVIDBL writes them (one line a row for so few columns).
struct SamplesRun : test::ListingRun {
  std::string zvi;
  SamplesRun() {
    zvi = run.units.private_path("x.zvi");
    run.units.open(run.IOUNIT.interface, zvi, UnitStatus::Unknown);
  }
  std::vector<std::vector<double>> record(const std::string& name) {
    const std::vector<std::string> z = test::unit_lines(run, run.IOUNIT.interface, zvi);
    std::vector<std::vector<double>> rows;
    for (std::size_t k = 0; k + 1 < z.size(); ++k) {
      if (z[k] != ">" + name) continue;
      std::istringstream type(z[k + 1].substr(1));
      int n = 0, m = 0;
      type >> n >> m;
      for (int i = 0; i < n && k + 2 + i < z.size(); ++i) {
        std::istringstream row(z[k + 2 + i]);
        rows.emplace_back();
        for (double v; row >> v;) rows.back().push_back(v);
      }
      break;
    }
    return rows;
  }
};

// Two groups, three cases, two samples.
MixtureSamples three_cases() {
  MixtureSamples m;
  m.K = 2;
  m.cases = 3;
  m.shifts = {3, 0};
  m.fractions = {2.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3};
  m.kurtosis = {-1.25, 0.5, 2.0, -0.75};
  m.posterior = {0.9, 0.2, 0.05, 0.1, 0.8, 0.95};
  m.counts = {2, 1, 0, 0, 1, 2};
  m.sums = {1.7, 0.5, 0.1, 0.3, 1.5, 1.9};
  return m;
}

TEST(MixtureSamples, TheSamplesTheKurtosisAndTheThreeCaseTables) {
  ListingRun t;
  mixture_samples_summary(t.run, three_cases());
  const std::vector<std::string> want = {"",
                                         "",
                                         " RESULTS OF    2 MIXTURE SAMPLES",
                                         "",
                                         "        # GROUP   FRACTIONS IN GROUPS",
                                         " SAMPLE  SHIFTS      1      2",
                                         "    1        3   0.667  0.333",
                                         "    2        0   0.333  0.667",
                                         "",
                                         "         NORMALIZED KURTOSIS IN GROUP",
                                         " ITER.        1        2",
                                         "    1  -1.25    0.500",
                                         "    2   2.00    -.750",
                                         "",
                                         "",
                                         "",
                                         " POSTERIOR PROBABILITIES BASED ON FINAL IPP ESTIMATOR",
                                         " WITH COMPONENT PROBABILITIES (CP) AT BOTTOM",
                                         "",
                                         " CASE   GROUPS",
                                         "       1      2",
                                         "   1  0.900  0.100",
                                         "   2  0.200  0.800",
                                         "   3  0.050  0.950",
                                         " CP   0.383  0.617",
                                         "",
                                         "",
                                         "",
                                         " EMPIRICAL ASSIGNMENT PROBABILITIES BASED ON     2 IPP SAMPLES",
                                         " WITH COMPONENT PROBABILITIES (CP) AT BOTTOM",
                                         "",
                                         " CASE   GROUPS",
                                         "       1      2",
                                         "   1  1.000  0.000",
                                         "   2  0.500  0.500",
                                         "   3  0.000  1.000",
                                         " CP   0.500  0.500",
                                         "",
                                         "",
                                         "",
                                         " AVERAGE ASSIGNMENT PROBABILITIES BASED ON     2 IPP SAMPLES",
                                         " WITH COMPONENT PROBABILITIES (CP) AT BOTTOM",
                                         "",
                                         " CASE   GROUPS",
                                         "       1      2",
                                         "   1  0.850  0.150",
                                         "   2  0.250  0.750",
                                         "   3  0.050  0.950",
                                         " CP   0.383  0.617"};
  EXPECT_EQ(t.trimmed_lines(), want);
}

// The interface records: the fractions and kurtosis K x S, each table
// N x K; the empirical and average probabilities of every case sum to 1.
TEST(MixtureSamples, TheRecordsHoldTheTablesAndEachCaseSumsToOne) {
  SamplesRun t;
  mixture_samples_summary(t.run, three_cases());
  const auto fractions = t.record("FRACTIONS IN GROUPS");
  ASSERT_EQ(fractions.size(), 2u);
  ASSERT_EQ(fractions[0].size(), 2u);
  EXPECT_NEAR(fractions[0][1], 1.0 / 3, 1e-6);
  const auto kurtosis = t.record("NORMALIZED KURTOSIS IN GROUPS");
  ASSERT_EQ(kurtosis.size(), 2u);
  ASSERT_EQ(kurtosis[1].size(), 2u);
  EXPECT_NEAR(kurtosis[1][1], -0.75, 1e-6);
  const auto posterior = t.record("POSTERIOR PROBABILITIES");
  ASSERT_EQ(posterior.size(), 3u);
  ASSERT_EQ(posterior[2].size(), 2u);
  EXPECT_NEAR(posterior[2][0], 0.05, 1e-6);
  const auto empirical = t.record("EMPIRICAL ASSIGNMENT PROBABILITIES");
  const auto average = t.record("AVERAGE ASSIGNMENT PROBABILITIES");
  ASSERT_EQ(empirical.size(), 3u);
  ASSERT_EQ(average.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(empirical[i].size(), 2u);
    ASSERT_EQ(average[i].size(), 2u);
    EXPECT_NEAR(empirical[i][0] + empirical[i][1], 1.0, 1e-6) << i;
    EXPECT_NEAR(average[i][0] + average[i][1], 1.0, 1e-6) << i;
  }
  EXPECT_NEAR(average[1][1], 0.75, 1e-6);
  EXPECT_NEAR(empirical[0][0], 1.0, 1e-6);
}

// Eleven groups: the sample tables show groups 1 to 8, the case tables
// all eleven, ten to a line with the eleventh on a line of its own
// (the group numbers, (1X,10I7), go on after 1 blank, the case and CP
// rows after 4).
TEST(MixtureSamples, MoreThanEightGroups) {
  ListingRun t;
  MixtureSamples m;
  m.K = 11;
  m.cases = 1;
  m.shifts = {0};
  m.fractions.assign(11, 0.0);
  m.fractions[10] = 1.0;
  m.kurtosis.assign(11, 0.0);
  m.posterior = m.fractions;
  m.counts = m.fractions;
  m.sums = m.fractions;
  mixture_samples_summary(t.run, m);
  const std::vector<std::string> lines = t.trimmed_lines();
  ASSERT_GE(lines.size(), 24u);
  EXPECT_EQ(lines[5], " SAMPLE  SHIFTS      1      2      3      4      5      6      7      8");
  EXPECT_EQ(lines[6], "    1        0   0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000");
  EXPECT_EQ(lines[9], " ITER.        1        2        3        4        5        6        7        8");
  EXPECT_EQ(lines[18], "       1      2      3      4      5      6      7      8      9     10");
  EXPECT_EQ(lines[19], "      11");
  EXPECT_EQ(lines[20], "   1  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000");
  EXPECT_EQ(lines[21], "      1.000");
  EXPECT_EQ(lines[22], " CP   0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000");
  EXPECT_EQ(lines[23], "      1.000");
}

}  // namespace
}  // namespace zav
