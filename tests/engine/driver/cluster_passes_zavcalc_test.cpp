// A job with CLUSTER= and no MULTILEVEL= analyses each cluster alone, one
// data pass a cluster in ascending order of the cluster values: the
// /OUTPUT data file holds one record a cluster (its estimates and its size),
// and the replication summary runs over the clusters. Each cluster's
// estimates are those of a run of its cases alone and the closed-form
// regression of its cases, computed here; the summary's mean and standard
// deviation are recomputed from the records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../report/technical_lines.h"
#include "simple_regression.h"
#include "zavcalc_fixture.h"

namespace zav::testing {
namespace {

// 60 cases, clusters 3, 1 and 2 of 20 cases each in this order (V1), V2
// regressed on V3 with a slope that differs by cluster; every value a
// multiple of 1/16, written exactly.
int cluster_of(int k) { return k < 20 ? 3 : k < 40 ? 1 : 2; }
double v3(int k) { return ((k * 7) % 11) / 4.0 - 1.0 + 0.25 * (k % 3); }
double v2(int k) { return 0.5 * cluster_of(k) * v3(k) + ((k * 5) % 9) / 8.0 - 0.5; }

std::string case_line(int k) {
  std::ostringstream s;
  s << cluster_of(k) << ' ' << v2(k) << ' ' << v3(k) << '\n';
  return s.str();
}

// The closed-form estimates of the cluster's cases: var(V3), var(E2), b.
std::vector<double> regression(int cluster) {
  std::vector<double> x, y;
  for (int k = 0; k < 60; ++k)
    if (cluster_of(k) == cluster) x.push_back(v3(k)), y.push_back(v2(k));
  const SimpleRegression r = simple_regression(x, y);
  return {r.var_x, r.var_e, r.b};
}

const char kModel[] = "/EQUATIONS\n V2 = *V3 + E2;\n/VARIANCES\n V3 = *; E2 = *;\n";

class ClusterPasses : public Zavcalc {
 protected:
  // The estimates of one job on `cases` without CLUSTER=: the parameter
  // record after the group line of its output data file.
  std::vector<double> alone(const std::vector<int>& cases) {
    std::string data;
    for (int k : cases) data += case_line(k);
    write("one.dat", data);
    run_job("/TITLE\n one cluster\n/SPECIFICATIONS\n DATA='one.dat'; VARIABLES=3; CASES=" +
            std::to_string(cases.size()) + "; MATRIX=RAW;\n" + kModel +
            "/OUTPUT\n PARAMETERS; DATA='one.rec';\n/END\n");
    const auto file = lines("one.rec");
    char group[24];
    std::snprintf(group, sizeof group, "%8d%8d", static_cast<int>(cases.size()), 2);
    for (std::size_t i = 0; i + 1 < file.size(); ++i)
      if (file[i].rfind(group, 0) == 0) return technical_fields(file[i + 1]);
    ADD_FAILURE() << "no group line in one.rec";
    return {};
  }
};

TEST_F(ClusterPasses, EveryClusterIsEstimatedAloneAndSummarised) {
  std::string data;
  for (int k = 0; k < 60; ++k) data += case_line(k);
  write("c.dat", data);
  const auto out = run_job(
      "/TITLE\n clusters\n/SPECIFICATIONS\n DATA='c.dat'; VARIABLES=3; CASES=60; MATRIX=RAW; CLUSTER=V1;\n" +
      std::string(kModel) + "/OUTPUT\n PARAMETERS; DATA='c.rec';\n/END\n");
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE REPLICATION SUMMARY OF A CLUSTER RUN"), -1);
  EXPECT_EQ(find_prefix(out, " *** ERROR"), -1);
  // The first pass's sample is the first cluster's 20 cases.
  EXPECT_GE(find_line(out, "  BASED ON    20 CASES."), 0);
  EXPECT_EQ(find_line(out, "  BASED ON    60 CASES."), -1);

  std::vector<std::vector<double>> records;
  for (const std::string& l : lines("c.rec")) records.push_back(technical_fields(l));
  ASSERT_EQ(records.size(), 3u);
  for (int cluster = 1; cluster <= 3; ++cluster) {
    SCOPED_TRACE(cluster);
    const std::vector<double>& r = records[static_cast<std::size_t>(cluster - 1)];
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[3], 20.0);
    const std::vector<double> closed = regression(cluster);
    std::vector<int> cases;
    for (int k = 0; k < 60; ++k)
      if (cluster_of(k) == cluster) cases.push_back(k);
    const std::vector<double> one = alone(cases);
    ASSERT_EQ(one.size(), 3u);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(r[j], closed[j], 1e-6 * std::fabs(closed[j])) << j;
      EXPECT_EQ(r[j], one[j]) << j;
    }
  }

  // The summary over the three clusters: mean and standard deviation
  // (divisor n - 1) of each estimate, in the report's F11.4.
  const int at = find_line(out, " SUMMARY STATISTICS OF    3 GROUPS IN HIERARCHICAL RUN");
  ASSERT_GT(at, 0);
  const int block = find_line(out, " PARAMETER ESTIMATES", at);
  ASSERT_GT(block, at);
  const int header = find_line(out, "   PARAMETER         V3,V3      E2,E2      V2,V3  ", block);
  ASSERT_GT(header, block);
  std::string mean_line = "   MEAN          ", sd_line = "   STANDARD DEV. ";
  for (int j = 0; j < 3; ++j) {
    double m = 0, ss = 0;
    for (const auto& r : records) m += r[j] / 3;
    for (const auto& r : records) ss += (r[j] - m) * (r[j] - m);
    char cell[16];
    std::snprintf(cell, sizeof cell, "%11.4f", m);
    mean_line += cell;
    std::snprintf(cell, sizeof cell, "%11.4f", std::sqrt(ss / 2));
    sd_line += cell;
  }
  EXPECT_EQ(out[static_cast<std::size_t>(header + 1)], mean_line);
  EXPECT_EQ(out[static_cast<std::size_t>(header + 2)], sd_line);
}

}  // namespace
}  // namespace zav::testing
