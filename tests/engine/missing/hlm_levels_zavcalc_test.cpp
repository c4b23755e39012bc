// A MULTILEVEL=HLM job runs one data pass a level of its cluster variable,
// the levels being its distinct truncated values in ascending order, each
// pass analysing only that level's cases as one sample. The results of
// each pass (the listing shows the first; ZAVOUT.DAT holds one record a
// pass) are the closed-form regression of that level's cases, computed in
// the test.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

// Cluster values 3.9, 3.1, -2.5, -2.2 in this order, three cases each: the
// levels are -2 (the last six cases) and 3 (the first six).
const double kCluster[] = {3.9, 3.1, -2.5, -2.2};
double v1(int k) { return (k * 7 % 5) + 0.5 * (k % 3); }
double v2(int k) { return (k * 3 % 4) + 0.25 * k; }

struct Regression {
  double var_x, var_e, b;
};

// V1 on V2 over cases first..last (0-based), divisor n - 1.
Regression regression(int first, int last) {
  const int n = last - first + 1;
  double mx = 0, my = 0;
  for (int k = first; k <= last; ++k) mx += v2(k) / n, my += v1(k) / n;
  double sxx = 0, sxy = 0, syy = 0;
  for (int k = first; k <= last; ++k) {
    sxx += (v2(k) - mx) * (v2(k) - mx);
    sxy += (v2(k) - mx) * (v1(k) - my);
    syy += (v1(k) - my) * (v1(k) - my);
  }
  const double b = sxy / sxx;
  return {sxx / (n - 1), (syy - b * sxy) / (n - 1), b};
}

class HlmLevels : public Zavcalc {};

TEST_F(HlmLevels, EachLevelIsAPassOfItsOwnCases) {
  std::ostringstream data;
  for (int k = 0; k < 12; ++k) data << v1(k) << ' ' << v2(k) << ' ' << kCluster[k / 3] << '\n';
  write("h.dat", data.str());
  const auto out = run_job(
      "/TITLE\n hlm\n/SPECIFICATIONS\n DATA='h.dat'; VARIABLES=3; CASES=12; MATRIX=RAW; MULTILEVEL=HLM;"
      " CLUSTER=V3;\n/EQUATIONS\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = *;\n/END\n");
  const int heading =
      find_line(out, "  *** GROUP   1 OF HIERARCHICAL RUN.  VALUE OF CLUSTER VARIABLE IS      -2");
  ASSERT_GE(heading, 1);
  EXPECT_EQ(out[heading - 1], "");
  EXPECT_GT(find_line(out, "  BASED ON     6 CASES."), heading);
  // One record a pass: the variances of V2 and E1, the coefficient and the
  // cases.
  std::vector<std::vector<double>> records;
  for (const std::string& line : lines("ZAVOUT.DAT")) {
    std::string l = line;
    for (char& c : l)
      if (c == 'D') c = 'E';
    std::istringstream in(l);
    std::vector<double> r;
    for (double v; in >> v;) r.push_back(v);
    if (!r.empty()) records.push_back(r);
  }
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

}  // namespace
}  // namespace zav::testing
