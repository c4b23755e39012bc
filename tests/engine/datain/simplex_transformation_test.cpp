// TRANS4: the successive-difference transformation of a raw moment matrix,
// checked against the moments of the differences worked out by hand, its
// heading and its interface record.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datain/datain.h"
#include "datain_fixture.h"

namespace zav {
namespace {

struct Trans4Run : test::ListingRun {
  std::string zvi_path;
  explicit Trans4Run(int n, int analysis) {
    run.BWVARS.NDV = n;
    for (int i = 0; i < n; ++i) run.BWVARS.DVLIST[i] = i + 1;
    run.BWVARS.IANALY = analysis;
    run.SPECIFICATIONS.IVB = 5;
    run.SPECIFICATIONS.KNNN = 20;
    zvi_path = run.units.private_path("x.zvi");
    EXPECT_TRUE(run.units.open(run.IOUNIT.interface, zvi_path, UnitStatus::Unknown));
  }
  std::vector<std::string> zvi() {
    run.units.flush(run.IOUNIT.interface);
    std::ifstream in(zvi_path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::vector<double> call(std::vector<double> S, std::int32_t* perm) {
    const int n = run.BWVARS.NDV;
    std::vector<double> T(S.size()), U(static_cast<std::size_t>(n) * n);
    std::vector<std::int32_t> permlist(S.size());
    const std::string labels(8 * static_cast<std::size_t>(n), ' ');
    TRANS4(run, labels.c_str(), perm, S.data(), T.data(), U.data(), permlist.data(), run.IOUNIT.report);
    return S;
  }
};

TEST(Trans4, MomentsOfSuccessiveDifferences) {
  // S = (4; 2, 5; 1, 3, 6). In S's order: var(x1) 4, cov(x2-x1, x1) -2,
  // var(x2-x1) 5, cov(x3-x2, x1) -1, cov(x3-x2, x2-x1) -1, var(x3-x2) 5.
  // In the order (x3, x1, x2): y = (x3, x1-x3, x2-x1), put back by
  // variable: var(x1-x3) 8, cov(x2-x1, x1-x3) -4, var(x2-x1) 5,
  // cov(x3, x1-x3) -5, cov(x3, x2-x1) 2, var(x3) 6.
  const std::vector<double> S = {4, 2, 5, 1, 3, 6};
  std::int32_t order[] = {3, 1, 2};
  struct Case {
    const char* what;
    std::int32_t* perm;
    std::vector<double> want;
  } cases[] = {
      {"own order", nullptr, {4, -2, 5, -1, -1, 5}},
      {"order x3, x1, x2", order, {8, -4, 5, -5, 2, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trans4Run t(3, 10);
    const std::vector<double> got = t.call(S, c.perm);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(got[k], c.want[k], 1e-13) << k;
    EXPECT_EQ(t.run.NERR, 0);
  }
}

TEST(Trans4, OneVariableIsUnchanged) {
  Trans4Run t(1, 11);
  EXPECT_EQ(t.call({2.5}, nullptr), (std::vector<double>{2.5}));
}

TEST(Trans4, HeadingAndInterfaceRecordByAnalysis) {
  struct Case {
    int analysis;
    std::string title;
  } cases[] = {
      {12, "RAW MOMENT/MEAN MATRIX AFTER SIMPLEX TRANSFORMATION"},
      {11, "RAW MOMENT MATRIX AFTER SIMPLEX TRANSFORMATION"},
      {10, "COEFFICIENTS OF COVARIATION AFTER SIMPLEX TRANSFORMATION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Trans4Run t(2, c.analysis);
    t.call({1, 0.5, 2}, nullptr);
    std::string field = c.title;
    field.resize(56, ' ');
    const auto lines = t.lines();
    bool heading = false;
    for (std::size_t k = 2; k + 1 < lines.size(); ++k)
      if (lines[k] == "  " + field) {
        heading = lines[k - 1].empty() && lines[k - 2].empty() &&
                  lines[k + 1] == "     2 VARIABLES (SELECTED FROM   5 VARIABLES), BASED ON    20 CASES.";
      }
    EXPECT_TRUE(heading);
    const auto zvi = t.zvi();
    ASSERT_GE(zvi.size(), 3u);
    EXPECT_EQ(zvi[0], ">" + field);
    // One row of the three packed values: (1; -0.5, 2).
    EXPECT_NE(zvi[1].find('D'), std::string::npos);
    std::istringstream values(zvi[2]);
    std::vector<double> v;
    for (double x; values >> x;) v.push_back(x);
    EXPECT_EQ(v, (std::vector<double>{1, -0.5, 2}));
  }
}

}  // namespace
}  // namespace zav
