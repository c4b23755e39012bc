// LVINFO: the levels of the cluster variable, the join of the second data
// file (XD=, XV=) to the cases, in the case order or the ascending order of
// the VS= key variable, and the joined cases as the group's data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

struct SecondData : ::testing::Test {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  std::vector<double> cases;

  // `n` cases of `nvar` values in free format on the data unit, `xv`
  // values a record in the second file.
  void data(const std::string& text, int n, int nvar, const std::string& second, int xv) {
    run.SPECIFICATIONS.IVB = nvar;
    run.SPECIFICATIONS.IFMT = 1;
    run.SPECIFICATIONS.KNNN = n;
    run.SPECIFICATIONS.IUNIT = 9;
    run.SPECIFICATIONS.SecondDataVariables = xv;
    ASSERT_TRUE(run.units.open(run.SPECIFICATIONS.IUNIT, lr.text_file("data.dat", text), UnitStatus::Old));
    run.SPECIFICATIONS.SecondDataFile = lr.text_file("second.dat", second);
    run.SPECIFICATIONS.SecondDataFile.resize(256, ' ');
    cases.assign(static_cast<std::size_t>(n) * (nvar + xv), -1.0);
  }
  void join() {
    std::vector<char> rec(1024);
    LVINFO(run, cases.data(), run.SPECIFICATIONS.KNNN, rec.data(), 1024, nullptr);
  }
  // The joined records the data unit now holds.
  std::vector<std::vector<double>> records(int n, int width) {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < n; ++i) {
      std::vector<double> r(static_cast<std::size_t>(width));
      EXPECT_EQ(run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, r.data(), r.size() * sizeof(double)),
                static_cast<long long>(r.size() * sizeof(double)));
      out.push_back(r);
    }
    EXPECT_LT(run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, nullptr, 0), 0);
    return out;
  }
};

TEST_F(SecondData, RecordsFollowTheCaseOrder) {
  data("1 30\n2 10\n3 20\n", 3, 2, "7\n8\n9\n", 1);
  join();
  ASSERT_EQ(run.NERR, 0);
  EXPECT_EQ(run.SPECIFICATIONS.IVB, 3);
  EXPECT_EQ(run.SPECIFICATIONS.IFMT, 3);
  EXPECT_EQ(run.SPECIFICATIONS.KNNN, 3);
  EXPECT_EQ(run.LevelCount, 0);
  EXPECT_EQ(records(3, 3), (std::vector<std::vector<double>>{{1, 30, 7}, {2, 10, 8}, {3, 20, 9}}));
}

TEST_F(SecondData, TheKeyVariableOrdersTheRecords) {
  // Keys 30, 10, 20: the first record goes to the smallest key (case 2),
  // then case 3, then case 1.
  data("1 30\n2 10\n3 20\n", 3, 2, "7 70\n8 80\n9 90\n", 2);
  run.SPECIFICATIONS.CaseCodeVariable = 2;
  join();
  ASSERT_EQ(run.NERR, 0);
  EXPECT_EQ(records(3, 4),
            (std::vector<std::vector<double>>{{1, 30, 9, 90}, {2, 10, 7, 70}, {3, 20, 8, 80}}));
}

TEST_F(SecondData, ARecordShortIsAnErrorAndWritesNoCases) {
  std::string text, second;
  for (int i = 1; i <= 12; ++i) text += std::to_string(i) + " 1\n";
  for (int i = 1; i <= 11; ++i) second += std::to_string(i) + "\n";
  data(text, 12, 2, second, 1);
  join();
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(lr.lines().back(), " *** ERROR *** DATA-FILE HAS   12 CASES, AND XDATA-FILE HAS   11.");
  EXPECT_NE(run.SPECIFICATIONS.IFMT, 3);
  EXPECT_FALSE(run.units.is_open(run.SPECIFICATIONS.IUNIT));
}

TEST_F(SecondData, LevelsAreTheTruncatedClusterValuesAscending) {
  std::string text;
  for (double v : {3.9, 3.1, -2.5, -2.2, 3.9, 2.5e9})
    for (int i = 0; i < 2; ++i) text += std::to_string(i) + " " + std::to_string(v) + "\n";
  data(text, 12, 2, "", 0);
  run.SPECIFICATIONS.MultilevelMode = kMultilevelHLM;
  run.SPECIFICATIONS.ClusterVariable = 2;
  join();
  ASSERT_EQ(run.NERR, 0);
  // 2.5E9 is beyond 2,000,000,000: the case stays, but adds no level.
  EXPECT_EQ(run.LevelCount, 2);
  EXPECT_EQ(run.LevelValues, (std::vector<std::int32_t>{-2, 3}));
  EXPECT_EQ(records(12, 2).size(), 12u);
}

TEST_F(SecondData, The5001stLevelIsAnError) {
  std::string text;
  for (int i = 1; i <= 5001; ++i) text += "0 " + std::to_string(i) + "\n";
  data(text, 5001, 2, "", 0);
  run.SPECIFICATIONS.MultilevelMode = kMultilevelHLM;
  run.SPECIFICATIONS.ClusterVariable = 2;
  join();
  EXPECT_EQ(run.NERR, 1);
  const std::vector<std::string> l = lr.lines();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], " *** ERROR *** LIMIT ( 5000) ON NUMBER OF LEVELS WAS");
  EXPECT_EQ(l.back(), std::string(15, ' ') + "EXCEEDED AT CASE NUMBER  5001");
}

}  // namespace
}  // namespace zav
