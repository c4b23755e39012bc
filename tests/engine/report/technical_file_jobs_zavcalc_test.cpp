// The /OUTPUT technical data file over the passes and jobs of one zavcalc
// run. Each block of the regression V2 = b V1 + E2 with PARAMETERS is: the
// heading, 1 + 2 + 9 lines of model statistics, the summary line (sample
// size and measured variables first, 8 columns each) and one line of the 3
// estimates var(V1), var(E2), b. The estimates are the closed-form ML
// solution of the saturated model: with Sxx, Sxy, Syy the sums of squares
// and products about the means of n cases, var(V1) = Sxx / (n - 1),
// b = Sxy / Sxx, var(E2) = (Syy - Sxy^2 / Sxx) / (n - 1).
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "technical_lines.h"

namespace {

using zav::testing::Zavcalc;

constexpr const char* kHeading = "ANALYSIS USING METHOD = ML";

// The lines of the file that begin a block.
std::vector<std::size_t> headings(const std::vector<std::string>& f) {
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < f.size(); ++k)
    if (f[k].rfind(kHeading, 0) == 0) at.push_back(k);
  return at;
}

std::string regression_job(const std::string& title, const std::string& specs, const std::string& output) {
  return "/TITLE\n " + title + "\n/SPECIFICATIONS\n " + specs +
         "\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n/OUTPUT\n PARAMETERS; DATA='" +
         output + "';\n/END\n";
}

// LOOP=2 reads two data sets of 4 cases from one file; the job writes one
// block per data set into its one file.
//   set 1 (1,2) (2,1) (3,4) (4,3): Sxx = 5, Sxy = 3, Syy = 5:
//     var(V1) = 5/3, b = 0.6, var(E2) = (5 - 9/5) / 3 = 16/15;
//   set 2 (1,1) (2,3) (3,2) (4,5): Sxx = 5, Sxy = 5.5, Syy = 8.75:
//     var(V1) = 5/3, b = 1.1, var(E2) = (8.75 - 6.05) / 3 = 0.9.
// Each heading names its data set: the method name in 5 columns, the
// suffix of no robust kind (10 blanks), then "  IN REPLICATION" with the
// replication (1, there is no simulation) and "  IN LOOP" with the data
// set, both in 7 columns.
TEST_F(Zavcalc, LoopDataSetsWriteOneBlockEach) {
  write("d.dat", "1 2\n2 1\n3 4\n4 3\n1 1\n2 3\n3 2\n4 5\n");
  write("x.zav",
        regression_job("two data sets", "DATA='d.dat'; CASES=4; VARIABLES=2; METHOD=ML; MATRIX=RAW; LOOP=2;",
                       "loop.dat"));
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto f = lines("loop.dat");
  const auto at = headings(f);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0], 0u);
  const std::vector<std::vector<double>> estimates = {{5.0 / 3, 16.0 / 15, 0.6}, {5.0 / 3, 0.9, 1.1}};
  const char* loop_headings[] = {
      "ANALYSIS USING METHOD = ML               IN REPLICATION      1  IN LOOP      1",
      "ANALYSIS USING METHOD = ML               IN REPLICATION      1  IN LOOP      2",
  };
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(f[at[i]], loop_headings[i]) << i;
    ASSERT_GT(f.size(), at[i] + 14) << i;
    EXPECT_EQ(f[at[i] + 13].substr(0, 16), "       4       2") << i;
    zav::testing::expect_technical_line(f[at[i] + 14], estimates[i], 1e-6);
  }
}

// The same two data sets read under FORMAT=(2F2.0): the compiled format
// serves every data set of the job, so the second is read and estimated as
// the first (it was once read through a format that no longer existed).
TEST_F(Zavcalc, LoopDataSetsUnderAFormat) {
  write("d.dat", " 1 2\n 2 1\n 3 4\n 4 3\n 1 1\n 2 3\n 3 2\n 4 5\n");
  write("x.zav",
        regression_job("two data sets under a format",
                       "DATA='d.dat'; CASES=4; VARIABLES=2; METHOD=ML; MATRIX=RAW; LOOP=2;\n FORMAT=(2F2.0);",
                       "loop.dat"));
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto f = lines("loop.dat");
  const auto at = headings(f);
  ASSERT_EQ(at.size(), 2u) << read("x.out");
  const std::vector<std::vector<double>> estimates = {{5.0 / 3, 16.0 / 15, 0.6}, {5.0 / 3, 0.9, 1.1}};
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_GT(f.size(), at[i] + 14) << i;
    zav::testing::expect_technical_line(f[at[i] + 14], estimates[i], 1e-6);
  }
}

// A job with CLUSTER= repeats itself, so the job after it in the command
// file runs too. The cluster job writes one record a cluster, its
// estimates and its size (clusters 1 and 2 hold LOOP=2's two data sets
// above). That second job reads 6 cases:
//   (1,2) (2,1) (3,4) (4,3) (1,1) (2,3): Sxx = 41/6, Sxy = 14/3, Syy = 22/3:
//     var(V1) = 41/30, b = 28/41, var(E2) = (22/3 - 392/123) / 5 = 102/123.
// Naming another file, it gets a file of its own holding its one block,
// and the first job's file keeps only that job's blocks. Naming the first
// job's file, it adds its block after them: the file is then the first
// job's blocks followed by exactly the block the second job wrote alone.
TEST_F(Zavcalc, JobAfterAClusterJobWritesItsOwnBlock) {
  write("c.dat", "1 2 1\n2 1 1\n3 4 1\n4 3 1\n1 1 2\n2 3 2\n3 2 2\n4 5 2\n");
  write("d.dat", "1 2\n2 1\n3 4\n4 3\n1 1\n2 3\n");
  auto command_file = [](const std::string& second) {
    return regression_job("cluster job",
                          "DATA='c.dat'; CASES=8; VARIABLES=3; METHOD=ML; MATRIX=RAW; CLUSTER=V3;", "a.dat") +
           regression_job("second job", "DATA='d.dat'; CASES=6; VARIABLES=2; METHOD=ML; MATRIX=RAW;", second);
  };

  write("x.zav", command_file("b.dat"));
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto first = lines("a.dat");
  const auto second = lines("b.dat");
  ASSERT_EQ(headings(second), std::vector<std::size_t>{0});
  ASSERT_GE(second.size(), 15u);
  EXPECT_EQ(second[13].substr(0, 16), "       6       2");
  zav::testing::expect_technical_line(second[14], {41.0 / 30, 102.0 / 123, 28.0 / 41}, 1e-6);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(headings(first).empty());
  zav::testing::expect_technical_line(first[0], {5.0 / 3, 16.0 / 15, 0.6, 4}, 1e-6);
  zav::testing::expect_technical_line(first[1], {5.0 / 3, 0.9, 1.1, 4}, 1e-6);

  std::filesystem::remove(dir_ / "a.dat");
  std::filesystem::remove(dir_ / "b.dat");
  write("x.zav", command_file("a.dat"));
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.dat"));
  std::vector<std::string> both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(lines("a.dat"), both);
}

// METHOD=LS,ML with ME=LAST over the two data sets of LoopDataSetsWrite-
// OneBlockEach: only ML's results go to the file, and neither LS pass
// writes a record there, also not in the second data set, when the file is
// open. A set is the heading, 12 lines of statistics, the summary line, the
// 3 estimates, the model-based standard deviations of the dependent and of
// the independent variables (17 lines), then the ML pass's a priori Wald
// test of its 2 parameters, one line a step. The description, printed
// before the first set, knows those lines from the LS pass's test.
TEST_F(Zavcalc, TheLastMethodsSetsHoldItsWaldLinesAsTheDescriptionSays) {
  write("d.dat", "1 2\n2 1\n3 4\n4 3\n1 1\n2 3\n3 2\n4 5\n");
  write("x.zav",
        "/TITLE\n two methods, the last written\n/SPECIFICATIONS\n DATA='d.dat'; CASES=4; VARIABLES=2;"
        " METHOD=LS,ML; MATRIX=RAW; LOOP=2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n"
        "/WTEST\n APRIORI=(E2,E2),(V2,V1);\n/OUTPUT\n PARAMETERS; WTEST; ME=LAST; DATA='loop.dat';\n/END\n");
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_GE(
      zav::testing::find_line(out, "          2 WTEST STATISTICS ON LINES 18-19 (OR POSSIBLY FEWER LINES)"),
      0);
  EXPECT_GE(zav::testing::find_line(out, "  TOTAL NUMBER OF LINES PER SET IS:    19 OR FEWER"), 0);
  const auto f = lines("loop.dat");
  ASSERT_EQ(headings(f), (std::vector<std::size_t>{0, 19}));
  ASSERT_EQ(f.size(), 38u);
  for (std::size_t set : {0u, 19u}) {
    EXPECT_EQ(f[set + 17].substr(0, 15), "    1     E2,E2") << set;
    EXPECT_EQ(f[set + 18].substr(0, 15), "    2     V2,V1") << set;
  }
  zav::testing::expect_technical_line(f[14], {5.0 / 3, 16.0 / 15, 0.6}, 1e-6);
  zav::testing::expect_technical_line(f[33], {5.0 / 3, 0.9, 1.1}, 1e-6);
}

// ME=LAST where the run's last pass is a further pass after its method:
// the AGLS pass (one group or two), the elliptical ERLS pass after ML in
// two groups. Only that pass's results reach the file, as the headings and
// the summary lines show: one summary line per group (8 cases, 2
// variables, ...), each followed by the 3 estimates, the model-based
// standard deviation of V2 and those of V1 and E2, and the file ends there.
// The model is saturated, so every method fits S (divisor n - 1) exactly:
//   group 1 x = 1..8, y = 2 1 4 3 7 4 8 5: Sxx = 42, Sxy = 30, Syy = 39.5:
//     var(V1) = 6, var(E2) = (39.5 - 900/42) / 7 = 2.5816327, b = 5/7;
//   group 2 x = 1..8, y = 1 3 2 5 4 8 6 9: Sxx = 42, Sxy = 44, Syy = 55.5:
//     var(V1) = 6, var(E2) = (55.5 - 1936/42) / 7 = 1.3435374, b = 22/21;
// the standard deviations sqrt(Syy / 7) and sqrt(var(V1)), sqrt(var(E2)).
TEST_F(Zavcalc, LastMethodOnlyWritesTheFurtherPassAlone) {
  write("a.dat", "1 2\n2 1\n3 4\n4 3\n5 7\n6 4\n7 8\n8 5\n");
  write("b.dat", "1 1\n2 3\n3 2\n4 5\n5 4\n6 8\n7 6\n8 9\n");
  struct Group {
    double var_e2, b, syy;
  };
  const std::vector<Group> data = {{(39.5 - 900.0 / 42) / 7, 30.0 / 42, 39.5},
                                   {(55.5 - 1936.0 / 42) / 7, 44.0 / 42, 55.5}};
  struct Case {
    const char* methods;
    int groups;
    const char* heading;
  };
  const Case cases[] = {
      {"ML,AGLS", 1, "ANALYSIS USING METHOD = AGLS "},
      {"ML,AGLS", 2, "ANALYSIS USING METHOD = AGLS "},
      {"ML,ERLS", 2, "ANALYSIS USING METHOD = ERLS "},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.methods) + " in " + std::to_string(c.groups);
    auto group = [&](int g) {
      return std::string("/TITLE\n group\n/SPECIFICATIONS\n DATA='") + (g == 1 ? "a" : "b") +
             ".dat'; CASES=8; VARIABLES=2; METHOD=" + c.methods + "; MATRIX=RAW;" +
             (g == 1 && c.groups > 1 ? " GROUPS=2;" : "") +
             "\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n" +
             (g == 1 ? "/OUTPUT\n PARAMETERS; ME=LAST; DATA='last.dat';\n" : "") + "/END\n";
    };
    std::filesystem::remove(dir_ / "last.dat");
    write("x.zav", c.groups > 1 ? group(1) + group(2) : group(1));
    ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0) << name;
    const auto f = lines("last.dat");
    std::size_t headings_seen = 0;
    std::vector<std::size_t> summaries;
    for (std::size_t k = 0; k < f.size(); ++k) {
      if (f[k].rfind("ANALYSIS USING METHOD = ", 0) == 0) {
        EXPECT_EQ(f[k].rfind(c.heading, 0), 0u) << name << ": " << f[k];
        ++headings_seen;
      }
      if (f[k].rfind("       8       2", 0) == 0) summaries.push_back(k);
    }
    EXPECT_EQ(f.at(0).rfind(c.heading, 0), 0u) << name;
    ASSERT_EQ(summaries.size(), static_cast<std::size_t>(c.groups)) << name;
    EXPECT_LE(headings_seen, summaries.size()) << name;
    EXPECT_EQ(f.size(), summaries.back() + 4) << name;
    for (int g = 0; g < c.groups; ++g) {
      const std::size_t k = summaries[static_cast<std::size_t>(g)];
      const Group& d = data[static_cast<std::size_t>(g)];
      SCOPED_TRACE(name + ", group " + std::to_string(g + 1));
      zav::testing::expect_technical_line(f.at(k + 1), {6.0, d.var_e2, d.b}, 1e-6);
      zav::testing::expect_technical_line(f.at(k + 2), {std::sqrt(d.syy / 7)}, 1e-6);
      zav::testing::expect_technical_line(f.at(k + 3), {std::sqrt(6.0), std::sqrt(d.var_e2)}, 1e-6);
    }
  }
}

}  // namespace
