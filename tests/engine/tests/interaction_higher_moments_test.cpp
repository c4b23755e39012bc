// The higher moments of an interaction model's data: the one-factor fit
// that picks an indicator (MINRES1), the automatic choice of third-order
// moments (INT3FL), the fourth-order matrix of the moment vectors
// (INTFRTH), and zavcalc's set-up of int.zav (int500.dat, made by
// make_int500.py beside this test). Expected values are worked by hand or
// computed directly from the data in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "common/run.h"
#include "report_job.h"
#include "support/listing_run.h"
#include "tests/interactions.h"

namespace zav {
namespace {

TEST(InteractionHigherMoments, OneFactorFitPicksTheLaterOfEqualIndicators) {
  struct Case {
    std::vector<double> R;
    int h, chosen;
  } cases[] = {
      {{1, 0.6, 0.6, 1}, 2, 2},                         // equal loadings: the later
      {{1, -1, -1, 1}, 2, 2},                           // every other loading 0: finite, the later
      {{1, 0.2, 0.3, 0.2, 1, 0.8, 0.3, 0.8, 1}, 3, 3},  // V3 loads most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    std::vector<double> loading;
    EXPECT_EQ(MINRES1(c.R, c.h, loading), c.chosen);
    for (double l : loading) EXPECT_TRUE(std::isfinite(l));
  }
}

// Dependent V1-V5 and F7, F8 (places 6, 7), independent V999, F1, F3 and
// the errors: V1, V2 on F1, V3 on F3, V5 on F8, F8 on F7 (a second-order
// path) and the F record F7 = F1 & F3.
struct Layout {
  std::vector<std::int32_t> isg = std::vector<std::int32_t>(7 * 10, 0);
  std::vector<std::int32_t> isb = std::vector<std::int32_t>(7 * 7, 0);
  std::vector<std::int32_t> records = {6, 2, 3, -1, 0, 0, 0, 1};
};

Layout layout(zav::Run& run) {
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 5;
  b.NDF = 2;
  b.M = 7;
  for (int v = 0; v < 5; ++v) b.DVLIST[v] = v + 1;
  b.DFLIST[0] = 7;
  b.DFLIST[1] = 8;
  b.NIV = 1;
  b.IVLIST[0] = 999;
  b.NIF = 2;
  b.IFLIST[0] = 1;
  b.IFLIST[1] = 3;
  b.NE = 5;
  b.ND = 2;
  b.N = 10;
  Layout l;
  auto g = [](int dep, int ind) { return (ind - 1) * 7 + (dep - 1); };
  l.isg[g(1, 2)] = l.isg[g(2, 2)] = -1;
  l.isg[g(3, 3)] = -1;
  l.isb[g(5, 7)] = -1;  // V5 on F8
  l.isb[g(7, 6)] = 1;   // F8 on F7
  run.FProductCount = run.ThirdOrderCount = 1;
  return l;
}

TEST(InteractionHigherMoments, AutomaticChoiceOfThirdOrderMoments) {
  test::ListingRun t;
  Layout l = layout(t.run);
  // V1 and V2 correlate 0.6: the later, V2; F3 has V3 alone; F7 reaches V5
  // through F8.
  auto cov = [](int i, int j) { return i == j ? 1.0 : 0.6; };
  EXPECT_EQ(INT3FL(t.run, l.records.data(), l.records.data() + 4, l.isg.data(), l.isb.data(), cov), 0);
  EXPECT_EQ(std::vector<std::int32_t>(l.records.begin() + 4, l.records.end()),
            (std::vector<std::int32_t>{2, 3, 5, 1}));
  std::vector<std::string> lines = t.lines();
  for (std::string& s : lines)
    while (!s.empty() && s.back() == ' ') s.pop_back();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "ZAV CHOSE THESE 3RD-ORDER MOMENTS FOR F-INTERACTIONS:");
  EXPECT_EQ(lines[3], " FACTOR   VARIABLES");
  EXPECT_EQ(lines[4], " F7       V2   V3   V5");
}

TEST(InteractionHigherMoments, NoIndicatorForAFactor) {
  test::ListingRun t;
  Layout l = layout(t.run);
  l.isg[(3 - 1) * 7 + (3 - 1)] = 0;  // F3 without an indicator
  auto cov = [](int i, int j) { return i == j ? 1.0 : 0.6; };
  EXPECT_EQ(INT3FL(t.run, l.records.data(), l.records.data() + 4, l.isg.data(), l.isb.data(), cov), 3);
  const std::vector<std::string> lines = t.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "*** ERROR *** NO 3RD-ORDER MOMENT COULD BE FOUND FOR F3  ");
  EXPECT_EQ(lines.back(), std::string(15, ' ') + "SO YOU MUST SPECIFY 3RD-ORDER MOMENTS.");
}

// Three cases of two variables, with means, and the third-order record
// (1, 1, 2): the moment vectors built directly and their covariance with
// divisor n - 1.
TEST(InteractionHigherMoments, FourthOrderMatrixOfTheMomentVectors) {
  zav::Run run;
  run.FProductCount = 0;
  run.ThirdOrderCount = 1;
  const std::vector<double> cases = {1.0, 2.0, 6.0, 0.0, 3.0, 3.0};  // two columns
  const std::vector<double> means = {3.0, 2.0};
  const std::vector<double> S = {7.0, 1.5, 3.0};  // packed covariances, divisor n - 1
  const std::vector<std::int32_t> third = {1, 1, 2, 1};
  const int m = 3 + 3 + 1;
  std::vector<double> fourth(m * (m + 1) / 2);
  INTFRTH(run, 3, 2, cases.data(), 3, means.data(), true, third.data(), S.data(), fourth.data());
  std::vector<std::vector<double>> x;
  for (int c = 0; c < 3; ++c) {
    const double d1 = cases[c] - 3.0, d2 = cases[3 + c] - 2.0;
    x.push_back({d1 * d1, d2 * d1, d2 * d2, cases[c], cases[3 + c], 1.0,
                 d1 * d1 * d2 - (d1 * 1.5 + d1 * 1.5 + d2 * 7.0)});
  }
  for (int i = 0; i < m; ++i)
    for (int j = 0; j <= i; ++j) {
      double mi = 0, mj = 0;
      for (int c = 0; c < 3; ++c) {
        mi += x[c][i] / 3;
        mj += x[c][j] / 3;
      }
      double s = 0;
      for (int c = 0; c < 3; ++c) s += (x[c][i] - mi) * (x[c][j] - mj);
      const double expected = i == 5 && j == 5 ? 1.0 : s / 2;
      EXPECT_NEAR(fourth[i * (i + 1) / 2 + j], expected, 1e-10) << i << "," << j;
    }
}

}  // namespace

namespace testing {
namespace {

// int.zav: the set-up of a latent interaction model, which the estimation
// does not take yet.
TEST_F(ReportJob, LatentInteractionSetUp) {
  const std::string data = reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat");
  write("int500.dat", data);
  const std::vector<std::string> out =
      job("/TITLE\n latent interaction\n/SPECIFICATIONS\n DATA='int500.dat'; VARIABLES=5; CASES=500;\n"
          " MATRIX=RAW; ANALYSIS=MOMENT; METHOD=LS;\n/PRINT\n COVARIANCE=YES;\n/INTERACTION\n F7=F1&F3;\n"
          "/EQUATIONS\n V1 = *V999 + 1F1 + E1; V2 = *V999 + 1F1 + E2;\n V3 = *V999 + 1F3 + E3;"
          " V4 = *V999 + 1F3 + E4;\n V5 = *V999 + 1F8 + E5; F7 = *V999 + D7; F8 = *F1 + *F3 + *F7 + D8;\n"
          "/VARIANCES\n F1 = 1; F3 = 1; E1 = 1; E2 = .25; E3 = 1; E4 = .25; E5 = .25; D7 = *; D8 = *;\n"
          "/COVARIANCES\n F1,F3 = *;\n/END\n");
  const int chose = find_line(out, "ZAV CHOSE THESE 3RD-ORDER MOMENTS FOR F-INTERACTIONS:");
  ASSERT_GE(chose, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(chose) + 1], " FACTOR   VARIABLES");
  EXPECT_EQ(out[static_cast<std::size_t>(chose) + 2], " F7       V2   V4   V5");
  const int sample = find_line(out, " 3RD-ORDER SAMPLE MOMENTS", chose);
  ASSERT_GT(sample, chose);
  const int heading = find_line(out, "   VARIABLES       MOMENT", sample);
  ASSERT_GT(heading, sample);
  const std::string& line = out[static_cast<std::size_t>(heading) + 1];
  EXPECT_EQ(line.substr(0, 15), " V2   V4   V5  ");
  // (1/N) sum d2 d4 d5 from the file.
  std::vector<std::vector<double>> rows;
  std::istringstream in(data);
  for (std::string l; std::getline(in, l);) {
    std::istringstream f(l);
    std::vector<double> r(5);
    for (double& v : r) f >> v;
    rows.push_back(r);
  }
  double m[5] = {};
  for (const auto& r : rows)
    for (int i = 0; i < 5; ++i) m[i] += r[i] / rows.size();
  double s = 0;
  for (const auto& r : rows) s += (r[1] - m[1]) * (r[3] - m[3]) * (r[4] - m[4]);
  s /= rows.size();
  ASSERT_EQ(line.size(), 25u) << line;
  EXPECT_NEAR(std::stod(line.substr(15)), s, 0.0005) << line;
  const int note = find_line(out, " *** NOTE *** INTERACTIONS GENERATED THESE   1 ADDITIONAL CONSTRAINT(S):");
  ASSERT_GE(note, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(note) + 1], " (F7,V999) = (F1,F3)");
  EXPECT_GE(
      find_line(out,
                " *** ESTIMATION BY INTERACTION AND MODERATION MODELS IS NOT AVAILABLE IN THIS VERSION."),
      0);
}

}  // namespace
}  // namespace testing
}  // namespace zav
