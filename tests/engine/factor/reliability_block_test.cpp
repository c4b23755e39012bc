// The reliability block in process on a one-factor model of four tests
// with loadings l = (.8, .7, .6, .5), unit factor variance and error
// variances 1 - l^2, estimated exactly (Sigma = S = l l' + Theta):
// alpha = 4/3 (1 - 4 / 1'S1), rho = (sum l)^2 / 1'S1, the maximal
// reliability s/(1 + s) with s = sum l^2/theta, and the model loadings
// (D1)_i / sqrt(1'D1 s_ii) with D = l l', that is l_i.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "factor/reliability.h"
#include "support/listing_run.h"

namespace zav {
namespace {

constexpr double kL[4] = {0.8, 0.7, 0.6, 0.5};

struct OneFactor {
  test::ListingRun listing;
  std::vector<std::int32_t> isp, isg, isb;
  std::vector<double> phir, phir1, gamr, gamr1, betr, fixed, S, sigma;
  ReliabilityModel model;

  OneFactor() {
    Run& run = listing.run;
    BWVarsRecord& b = run.BWVARS;
    b.NDV = 4;
    b.NIF = 1;
    b.NE = 4;
    for (int i = 0; i < 4; ++i) {
      b.DVLIST[i] = i + 1;
      b.ELIST[i] = i + 1;
    }
    b.IFLIST[0] = 1;
    b.NCASES = 301;
    const int M = 4, N = 5;
    // Phi: F1 fixed at 1 (fixed value 1), E1-E4 free 1..4.
    isp.assign(N * (N + 1) / 2, 0);
    isp[0] = -2;
    for (int e = 2; e <= 5; ++e) isp[e * (e - 1) / 2 + e - 1] = e - 1;
    phir1 = {1.0};
    for (double l : kL) phir.push_back(1.0 - l * l);
    // Gamma: F1 loadings free 1..4, the E's fixed at 1.
    isg.assign(M * N, 0);
    for (int i = 0; i < 4; ++i) {
      isg[i] = i + 1;
      isg[(i + 1) * M + i] = -1;
      gamr.push_back(kL[i]);
    }
    isb.assign(M * M, 0);
    for (int i = 0; i < M; ++i) isb[i * M + i] = -1;
    fixed = {1.0};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j <= i; ++j) S.push_back(kL[i] * kL[j] + (i == j ? 1.0 - kL[i] * kL[i] : 0.0));
    sigma = S;
    model.ISP = isp.data();
    model.ISG = isg.data();
    model.ISB = isb.data();
    model.PHIR = phir.data();
    model.PHIR1 = phir1.data();
    model.GAMR = gamr.data();
    model.GAMR1 = gamr1.data();
    model.BETR = betr.data();
    model.FIXED = fixed.data();
    model.S = S.data();
    model.sigma = sigma.data();
  }
  Run& run() { return listing.run; }
  std::vector<std::string> report(int width = 8) {
    run().LongestVLabel = width;
    std::string labels;
    for (const char* l : {"VISPERC ", "CUBES   ", "LOZENGES", "PARCOMP "}) labels += l;
    PSTATG(run(), labels.data(), 4);
    return listing.lines();
  }
};

int find(const std::vector<std::string>& lines, const std::string& prefix) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  return -1;
}

TEST(Infoutg, AlphaRhoAndTheOneFactorCoefficients) {
  OneFactor f;
  f.model.integer_words = 0;
  INFOUTG(f.run(), f.model);
  const ModelStatisticsStore& st = f.run().ModelStatistics;
  double total = 0.0, sum = 0.0, s = 0.0;
  for (int i = 0; i < 4; ++i) {
    sum += kL[i];
    s += kL[i] * kL[i] / (1.0 - kL[i] * kL[i]);
  }
  total = sum * sum + 4.0 - (0.64 + 0.49 + 0.36 + 0.25);
  EXPECT_NEAR(st.S(22), 4.0 / 3.0 * (1.0 - 4.0 / total), 1e-12);
  EXPECT_NEAR(st.S(32), sum * sum / total, 1e-12);
  EXPECT_NEAR(st.S(41), s / (1.0 + s), 1e-12);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.run().RELVEC.ModelLoadings[i], kL[i], 1e-12);
    const double w = kL[i] / (1.0 - kL[i] * kL[i]) / std::sqrt(s);
    EXPECT_NEAR(f.run().RELVEC.MaximalWeights[i], w, 1e-12);
  }
  for (int k : {23, 24, 25, 26, 31, 33, 40, 42, 43}) EXPECT_EQ(st.S(k), -9.0) << k;
}

TEST(Infoutg, LowerBoundsNeedTheirWorkSpaceAndTheRequestOfEachJob) {
  OneFactor f;
  ASSERT_EQ(lower_bound_words(4), 665);
  ASSERT_EQ(lower_bound_words(1), 77);
  const std::string note = " NOT ENOUGH MEMORY TO CALCULATE LOWER BOUND RELIABILITY COEFFICIENTS.";
  f.run().PRTINF.IRELPR = -1;
  f.model.integer_words = 665;
  INFOUTG(f.run(), f.model);
  EXPECT_NE(f.run().LowerBoundStatus[0], -1);
  EXPECT_NEAR(f.run().ModelStatistics.S(26), 0.7494457, 1e-3);
  // Too little room, also after a computed model: the first status stays
  // -1 and the note is printed.
  f.model.integer_words = 664;
  INFOUTG(f.run(), f.model);
  EXPECT_EQ(f.run().LowerBoundStatus[0], -1);
  EXPECT_EQ(f.run().ModelStatistics.S(26), -9.0);
  std::vector<std::string> lines = f.report();
  EXPECT_GE(find(lines, note), 0);
  EXPECT_LT(find(lines, "  GREATEST LOWER BOUND RELIABILITY"), 0);
  // Not requested: neither the bounds nor the note.
  f.run().PRTINF.IRELPR = -2;
  f.model.integer_words = 665;
  INFOUTG(f.run(), f.model);
  OneFactor g;
  g.run().PRTINF.IRELPR = -2;
  g.model.integer_words = 665;
  INFOUTG(g.run(), g.model);
  lines = g.report();
  EXPECT_LT(find(lines, note), 0);
  EXPECT_LT(find(lines, "  GREATEST LOWER BOUND RELIABILITY"), 0);
  EXPECT_GE(find(lines, "  CRONBACH'S ALPHA"), 0);
}

TEST(Glbwts, LabelsPerLineByTheLongestLabel) {
  struct Case {
    int width, per_line;
  };
  for (const Case c : {Case{8, 7}, Case{10, 6}, Case{14, 5}, Case{18, 4}, Case{25, 3}, Case{26, 2}}) {
    SCOPED_TRACE(c.width);
    test::ListingRun l;
    l.run.LongestVLabel = c.width;
    std::string labels;
    std::vector<double> x;
    for (int i = 0; i < 9; ++i) {
      labels += "VAR" + std::to_string(i + 1) + "    ";
      x.push_back(0.1 * (i + 1));
    }
    GLBWTS(l.run, 9, x.data(), labels.data());
    const std::vector<std::string> lines = l.lines();
    const int blocks = (9 + c.per_line - 1) / c.per_line;
    ASSERT_EQ(lines.size(), 2u * blocks);
    int labels_seen = 0;
    for (int b = 0; b < blocks; ++b) {
      std::istringstream in(lines[2 * b]);
      int count = 0;
      for (std::string w; in >> w;) ++count;
      EXPECT_EQ(count, std::min(c.per_line, 9 - labels_seen));
      labels_seen += count;
    }
  }
}

TEST(Pstatg, AFailedShapiroBoundPrintsItsReasonAndNoWeights) {
  OneFactor f;
  f.run().PRTINF.IRELPR = -1;
  f.model.integer_words = 665;
  INFOUTG(f.run(), f.model);
  f.run().LowerBoundStatus[0] = 0;
  f.run().LowerBoundStatus[5] = 3;
  const std::vector<std::string> lines = f.report();
  const int at = find(lines, "  SHAPIRO'S LOWER BOUND RELIABILITY FOR A WEIGHTED COMPOSITE   COULD NOT BE");
  ASSERT_GE(at, 0);
  EXPECT_EQ(lines[at + 1], "  CALCULATED BECAUSE OF NUMERICAL PROBLEMS.");
  EXPECT_LT(find(lines, "  WEIGHTS THAT ACHIEVE SHAPIRO'S LOWER BOUND:"), 0);
}

TEST(Coefficients, EdgeCases) {
  const double one[1] = {2.0};
  EXPECT_EQ(ALFCRON(one, 1), 0.0);
  OneFactor f;
  // A composite variance of 0: rho 1.
  std::vector<double> zero(10, 0.0);
  double rho[3] = {-9, -9, -9};
  double w[1] = {0.0};
  BENRHO(f.run(), f.phir.data(), f.phir1.data(), w, zero.data(), f.isp.data(), f.isg.data(), 1, rho);
  EXPECT_EQ(rho[0], 1.0);
  // An error variance of 0: maximal reliability 1, weight 1 on that test.
  f.phir[2] = 0.0;
  double r = 0.0, weights[4];
  MICREL(f.run(), f.isp.data(), f.isg.data(), f.phir.data(), f.phir1.data(), f.gamr.data(), f.gamr1.data(), r,
         weights);
  EXPECT_EQ(r, 1.0);
  const double expected[4] = {0.0, 0.0, 1.0, 0.0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(weights[i], expected[i]);
}

}  // namespace
}  // namespace zav
