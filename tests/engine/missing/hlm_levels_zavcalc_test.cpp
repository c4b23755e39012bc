// A MULTILEVEL=HLM job runs one data pass a level of its cluster variable,
// the levels being its distinct truncated values in ascending order, each
// pass analysing only that level's cases as one sample. The results of
// each pass (the listing shows the first; ZAVOUT.DAT holds one record a
// pass) are the closed-form regression of that level's cases, computed in
// the test; so are the saved parameter file's columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/simple_regression.h"
#include "../driver/zavcalc_fixture.h"
#include "../report/technical_lines.h"

namespace zav::testing {
namespace {

// Cluster values 3.9, 3.1, -2.5, -2.2 in this order, three cases each: the
// levels are -2 (the last six cases) and 3 (the first six).
const double kCluster[] = {3.9, 3.1, -2.5, -2.2};
double v1(int k) { return (k * 7 % 5) + 0.5 * (k % 3); }
double v2(int k) { return (k * 3 % 4) + 0.25 * k; }

using Regression = SimpleRegression;

// V1 on V2 over the cases listed (0-based).
Regression regression(const std::vector<int>& cases) {
  std::vector<double> x, y;
  for (int k : cases) x.push_back(v2(k)), y.push_back(v1(k));
  return simple_regression(x, y);
}

// Over cases first..last (0-based).
Regression regression(int first, int last) {
  std::vector<int> cases;
  for (int k = first; k <= last; ++k) cases.push_back(k);
  return regression(cases);
}

// The numbers of the records of an output data file, one vector a line.
std::vector<std::vector<double>> record_values(const std::vector<std::string>& file) {
  std::vector<std::vector<double>> records;
  for (const std::string& line : file) records.push_back(technical_fields(line));
  return records;
}

class HlmLevels : public Zavcalc {
 protected:
  // The job on the twelve cases, its later sections after the model's.
  std::vector<std::string> run_levels(const std::string& sections) {
    std::ostringstream data;
    for (int k = 0; k < 12; ++k) data << v1(k) << ' ' << v2(k) << ' ' << kCluster[k / 3] << '\n';
    write("h.dat", data.str());
    return run_job(
        "/TITLE\n hlm\n/SPECIFICATIONS\n DATA='h.dat'; VARIABLES=3; CASES=12; MATRIX=RAW; MULTILEVEL=HLM;"
        " CLUSTER=V3;\n/EQUATIONS\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = *;\n" +
        sections + "/END\n");
  }
};

TEST_F(HlmLevels, EachLevelIsAPassOfItsOwnCases) {
  const auto out = run_levels("");
  const int heading =
      find_line(out, "  *** GROUP   1 OF HIERARCHICAL RUN.  VALUE OF CLUSTER VARIABLE IS      -2");
  ASSERT_GE(heading, 1);
  EXPECT_EQ(out[heading - 1], "");
  EXPECT_GT(find_line(out, "  BASED ON     6 CASES."), heading);
  // One record a pass: the variances of V2 and E1, the coefficient and the
  // cases.
  const auto records = record_values(lines("ZAVOUT.DAT"));
  ASSERT_EQ(records.size(), 2u);
  const Regression level[] = {regression(6, 11), regression(0, 5)};  // -2, then 3
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(records[p].size(), 4u) << p;
    EXPECT_NEAR(records[p][0], level[p].var_x, 1e-6 * level[p].var_x) << p;
    EXPECT_NEAR(records[p][1], level[p].var_e, 1e-6 * level[p].var_e) << p;
    EXPECT_NEAR(records[p][2], level[p].b, 1e-6 * std::fabs(level[p].b)) << p;
    EXPECT_EQ(records[p][3], 6.0) << p;
  }
}

// The run's closing products over its levels, with /SAVE CONTENT=PARAMETERS
// and a codebook: the parameter file is a data sheet of one variable a free
// parameter and one case a level (176 header bytes, 9 a name, the 8-byte
// marker, then per variable 48 bytes and one double a case), its columns the
// levels' closed-form regressions; the technical description and the
// codebook name only the estimates with the sample size, 3 + 1 values on one
// line of 8, with no summary line.
TEST_F(HlmLevels, TheLevelsEstimatesAreSavedAndDescribed) {
  const auto out = run_levels(
      "/OUTPUT\n PARAMETERS; CODEBOOK; DATA='h.out';\n/SAVE\n FILE='p.zvd'; CONTENT=PARAMETERS;\n");
  const int saved = find_line(out, " A SAVE FILE IS BEING WRITTEN ON FILE ");
  ASSERT_GT(saved, 0);
  EXPECT_GT(find_line(out, " CONTENT = PARAMETERS", saved), saved);
  EXPECT_GT(find_line(out, " THERE ARE     3 VARIABLES ON THE FILE.", saved), saved);
  const int described = find_line(out, "  FOLLOWING TECHNICAL INFORMATION HAS BEEN STORED IN");
  ASSERT_GT(described, 0);
  const int section = find_line(out, "  INFORMATION SECTION CONTAINS--", described);
  ASSERT_GT(section, described);
  EXPECT_EQ(out[section - 1], "");
  const std::vector<std::string> block = {
      "  PARAMETERS TO BE WRITTEN ARE:",
      "   V2,V2     E1,E1     V1,V2  ",  // the 80-column report's 8(1X,A4,',',A4)
      "          4 PARAMETER ESTIMATES, AND SAMPLE SIZE ON LINE 1",
      "  TOTAL NUMBER OF LINES IN INFORMATION SECTION IS:     1",
      "  OUTPUT FORMAT FOR INFORMATION SECTION IS: (8E16.8)"};
  ASSERT_LT(section + block.size() + 2, out.size());
  for (std::size_t k = 0; k < block.size(); ++k) EXPECT_EQ(out[section + 1 + k], block[k]) << k;
  EXPECT_EQ(out[section + block.size() + 2], "  TOTAL NUMBER OF LINES PER SET IS:     1");
  EXPECT_EQ(find_prefix(out, "  9 NUMBERS ON LINE"), -1);
  EXPECT_EQ(find_prefix(out, "  (SUMMARY SECTION PLUS INFORMATION SECTION(S))"), -1);
  EXPECT_EQ(find_prefix(out, "  TOTAL NUMBER OF LINES IN SUMMARY SECTION IS:"), -1);
  // The codebook: 1 line a set; repetition kind 2 (more than one loop),
  // robust kind 0, no means; the estimates' 4 values from line 1, one
  // entry each.
  const auto cbk = lines("h.cbk");
  ASSERT_EQ(cbk.size(), 12u);
  auto i8 = [](int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8d", v);
    return std::string(buf);
  };
  const std::string b8(8, ' ');
  EXPECT_EQ(cbk[0], b8 + i8(1));
  EXPECT_EQ(cbk[1], b8 + i8(2) + i8(0) + i8(0));
  EXPECT_EQ(cbk[2].substr(0, 16), b8 + i8(4));
  EXPECT_EQ(cbk[5].substr(0, 16), b8 + i8(1));
  for (int k = 1; k <= 4; ++k) {
    const std::string key = "PA" + std::to_string(k);
    EXPECT_EQ(cbk[static_cast<std::size_t>(7 + k)].substr(0, 53),
              key + std::string(13 - key.size(), ' ') + "  1 PARAMETER ESTIMATES, AND SAMPLE SIZE")
        << k;
  }

  const std::string b = read("p.zvd");
  const int npar = 3, passes = 2;
  const std::size_t columns = 176 + 9 * npar + 8;
  ASSERT_EQ(b.size(), columns + npar * (48 + 8 * passes));
  // A name is the pair's two cells, the row's right-aligned, the column's
  // left-aligned, trailing blanks dropped.
  EXPECT_EQ(b.substr(176, 9), std::string("  V2V2") + std::string(3, '\0'));
  EXPECT_EQ(b.substr(176 + 18, 9), std::string("  V1V2") + std::string(3, '\0'));
  EXPECT_EQ(b.substr(176 + 9 * npar, 8), "$$&&$$&&");
  const Regression level[] = {regression(6, 11), regression(0, 5)};  // -2, then 3
  for (int p = 0; p < passes; ++p) {
    const double expected[] = {level[p].var_x, level[p].var_e, level[p].b};
    for (int k = 0; k < npar; ++k) {
      double v = 0;
      std::memcpy(&v, b.data() + columns + k * (48 + 8 * passes) + 48 + 8 * p, 8);
      EXPECT_NEAR(v, expected[k], 1e-6 * std::fabs(expected[k])) << p << " " << k;
    }
  }
}

// Each pass reads the whole file for its level, wherever the level's cases
// stand in it: a file sorted by its cluster variable (ascending or
// descending), one with the levels interleaved, and one of three levels
// each give every level its own pass, with /OUTPUT LISTING the listing of
// every pass, one record a pass in ascending order of the levels, and the
// closing summary over all of them.
struct LevelOrder {
  const char* name;
  std::vector<int> cluster;  // the cluster value of each case
};

void PrintTo(const LevelOrder& order, std::ostream* os) { *os << order.name; }

class HlmLevelOrders : public Zavcalc, public ::testing::WithParamInterface<LevelOrder> {};

TEST_P(HlmLevelOrders, EveryLevelIsReadWhereverItsCasesStand) {
  const LevelOrder& order = GetParam();
  const int n = static_cast<int>(order.cluster.size());
  std::ostringstream data;
  for (int k = 0; k < n; ++k) data << v1(k) << ' ' << v2(k) << ' ' << order.cluster[k] << '\n';
  write("h.dat", data.str());
  const auto out = run_job(
      "/TITLE\n hlm\n/SPECIFICATIONS\n DATA='h.dat'; VARIABLES=3; CASES=" + std::to_string(n) +
      "; MATRIX=RAW;\n MULTILEVEL=HLM; CLUSTER=V3;\n/EQUATIONS\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = "
      "*;\n/OUTPUT\n LISTING; PARAMETERS; DATA='h.rec';\n/END\n");
  std::vector<int> levels = order.cluster;
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  const auto records = record_values(lines("h.rec"));
  ASSERT_EQ(records.size(), levels.size());
  int from = 0;
  for (std::size_t p = 0; p < levels.size(); ++p) {
    std::vector<int> cases;
    for (int k = 0; k < n; ++k)
      if (order.cluster[k] == levels[p]) cases.push_back(k);
    char heading[96];
    std::snprintf(heading, sizeof heading,
                  "  *** GROUP%4d OF HIERARCHICAL RUN.  VALUE OF CLUSTER VARIABLE IS%8d",
                  static_cast<int>(p + 1), levels[p]);
    const int at = find_line(out, heading, from);
    ASSERT_GT(at, from) << p;
    char based[32];
    std::snprintf(based, sizeof based, "  BASED ON%6d CASES.", static_cast<int>(cases.size()));
    from = find_line(out, based, at);
    EXPECT_GT(from, at) << p;
    const Regression r = regression(cases);
    ASSERT_EQ(records[p].size(), 4u) << p;
    EXPECT_NEAR(records[p][0], r.var_x, 1e-6 * r.var_x) << p;
    EXPECT_NEAR(records[p][1], r.var_e, 1e-6 * r.var_e) << p;
    EXPECT_NEAR(records[p][2], r.b, 1e-6 * std::fabs(r.b)) << p;
    EXPECT_EQ(records[p][3], static_cast<double>(cases.size())) << p;
  }
  char summary[64];
  std::snprintf(summary, sizeof summary, " SUMMARY STATISTICS OF%5d GROUPS IN HIERARCHICAL RUN",
                static_cast<int>(levels.size()));
  EXPECT_GT(find_line(out, summary, from), from);
  EXPECT_EQ(find_prefix(out, "*** ERROR ***"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, HlmLevelOrders,
    ::testing::Values(LevelOrder{"Ascending", {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
                      LevelOrder{"Descending", {2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}},
                      LevelOrder{"Interleaved", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
                      LevelOrder{"ThreeLevels", {1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3}}),
    [](const ::testing::TestParamInfo<LevelOrder>& info) { return std::string(info.param.name); });

// twolevel.dat, its 597 cases sorted by their cluster (V5, 100 clusters of
// 2 to 10 cases): a pass a cluster, each record the cluster's own sample
// variance of V1 (the saturated model's estimate) and its size, computed
// here from the file.
TEST_F(HlmLevels, EveryClusterOfTheTwoLevelReferenceIsAnalysed) {
  const fs::path reference = fs::path(ZAV_TEST_SOURCE_DIR) / "../../data/reference/twolevel.dat";
  fs::copy_file(reference, dir_ / "twolevel.dat");
  std::map<int, std::vector<double>> clusters;
  {
    std::ifstream in(reference);
    for (double x[5]; in >> x[0] >> x[1] >> x[2] >> x[3] >> x[4];)
      clusters[static_cast<int>(x[4])].push_back(x[0]);
  }
  ASSERT_EQ(clusters.size(), 100u);
  const auto out = run_job(
      "/TITLE\n twolevel by clusters\n/SPECIFICATIONS\n DATA='twolevel.dat'; VARIABLES=5; CASES=597;"
      " MATRIX=RAW;\n CLUSTER=V5; MULTILEVEL=HLM;\n/VARIANCES\n V1 = *;\n/END\n");
  EXPECT_GT(find_line(out, " SUMMARY STATISTICS OF  100 GROUPS IN HIERARCHICAL RUN"), 0);
  const auto records = record_values(lines("ZAVOUT.DAT"));
  ASSERT_EQ(records.size(), 100u);
  std::size_t p = 0;
  for (const auto& [id, x] : clusters) {
    const double m = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    double ss = 0;
    for (double v : x) ss += (v - m) * (v - m);
    const double variance = ss / static_cast<double>(x.size() - 1);
    ASSERT_EQ(records[p].size(), 2u) << id;
    EXPECT_NEAR(records[p][0], variance, 1e-6 * variance) << id;
    EXPECT_EQ(records[p][1], static_cast<double>(x.size())) << id;
    ++p;
  }
}

}  // namespace
}  // namespace zav::testing
