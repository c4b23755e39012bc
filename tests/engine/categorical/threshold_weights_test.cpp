// The room the grouped continuous model's thresholds take in group 1's
// weight matrix, when AGLS estimates them with the model (ANALYSIS=CM).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "categorical/pairwise.h"
#include "datain/group_data_reread.h"
#include "engine/driver/job_fixture.h"
#include "estimation/estimation_kernel.h"
#include "estimation/several_group_robust.h"
#include "estimation/threshold_route.h"
#include "numerics/numerics.h"

namespace zav {
namespace {

// ord2: a 2 x 2 table, two items of two categories, so T = 2 thresholds.
// With V999 the group has NV = 3 measured variables and NV2 = 6 moments.
std::string ord2_job(testing::JobRun& t, const std::string& method, const std::string& options) {
  std::string data;
  const std::pair<const char*, int> cells[] = {{"1 1", 40}, {"1 2", 10}, {"2 1", 10}, {"2 2", 40}};
  for (const auto& [row, n] : cells)
    for (int i = 0; i < n; ++i) data += std::string(row) + "\n";
  t.write("x.dat", data);
  return "/TITLE\n ORD2\n/SPECIFICATIONS\n DATA='x.dat'; VARIABLES=2; CASES=100; MATRIX=RAW; METHOD=" +
         method + "; ANALYSIS=CM;\n CATEGORY=V1,V2; " + options +
         "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E2 "
         "= "
         "*;\n/END\n";
}

// The weight matrix is packed of order K: K = NV2 + 1 = 7 without the
// thresholds (AGLS on the polychoric correlations), and T + NV2 + 1 = 9
// when AGLS with GCM estimates them, so K(K + 1)/2 = 28 or 45 reals. The
// weight-size word the estimation keeps for the parameters' room is then
// T = (2 - 1) + (2 - 1) = 2 thresholds, and 0 without them.
TEST(ThresholdWeights, GroupOneWeightMatrixHoldsTheThresholds) {
  struct Case {
    const char* method;
    const char* options;
    int size;
    int kept;
  } const cases[] = {
      {"AGLS", "GCM;", 45, 2},
      {"AGLS", "", 28, 0},
  };
  for (const Case& c : cases) {
    testing::JobRun t("");
    t.write("m.zav", ord2_job(t, c.method, c.options));
    // The data file is named relative to the job's folder.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(t.path("m.zav")).parent_path());
    t.go();
    std::filesystem::current_path(here);
    EXPECT_EQ(t.run.GroupWeightSizes[0], c.size) << c.method << " " << c.options;
    EXPECT_EQ(t.run.KeptWeightSize, c.kept) << c.method << " " << c.options;
  }
}

// bfi_a (five items of six categories, T = 25 thresholds, NV2 = 21 with
// V999): by AGLS with GCM on ANALYSIS=CM group 1's weight block holds
// (25 + 21 + 1)(25 + 21 + 2)/2 = 1128 reals, while the region phase 0 could
// size before the categories were counted held (21 + 1)(21 + 2)/2 = 253.
// The block the estimation receives must not reach into its own arrays
// (the information matrix lay 666 reals behind the block's start, so its
// clearing wiped the thresholds' weights).
TEST(ThresholdWeights, WeightBlockLeavesTheEstimationArraysAlone) {
  testing::JobRun t("");
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
  ASSERT_TRUE(in.good());
  std::stringstream data;
  data << in.rdbuf();
  t.write("bfi_a.dat", data.str());
  std::string model =
      "/TITLE\n BFI\n/SPECIFICATIONS\n DATA='bfi_a.dat'; VARIABLES=6; CASES=2709;\n MATRIX=RAW; "
      "METHOD=AGLS; ANALYSIS=CM;\n CATEGORY=V1 TO V5; GCM;\n/EQUATIONS\n";
  for (int i = 1; i <= 5; ++i) model += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
  model += " F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E5 = *;\n/END\n";
  t.write("m.zav", model);
  struct Seen {
    const double *fourth, *end;
    std::vector<const double*> others;
  };
  std::vector<Seen> seen;
  t.svc().SAVE3S = [&seen](zav::Run&, EstimationArrays& a) {
    if (a.FourthMoments == nullptr) return;
    seen.push_back({a.FourthMoments,
                    a.FourthMoments + a.FourthMomentLength,
                    {a.StartCE, a.W, a.GST, a.H, a.Sigma, a.Work}});
  };
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(t.path("m.zav")).parent_path());
  t.go();
  std::filesystem::current_path(here);
  EXPECT_EQ(t.run.GroupWeightSizes[0], 1128);
  ASSERT_FALSE(seen.empty());
  for (const Seen& s : seen) {
    EXPECT_EQ(s.end - s.fourth, 1128);
    for (const double* p : s.others)
      if (p != nullptr) {
        EXPECT_TRUE(p >= s.end || p < s.fourth) << (p - s.fourth);
      }
  }
}

// Two groups of bfi_a's first three items (600 cases each), AGLS with GCM
// on ANALYSIS=CM: T = 15 thresholds, NV2 = 10 with V999. The data pass
// files each group's weight block (order NV2 + 1, 66 reals) after the
// earlier group's as phase 0 sized it; the estimation receives group g's
// at the start of its slot of order T + NV2 + 1 (351 reals), group 2's 351
// reals after group 1's. Each block the estimation sees starts with the
// 66 values the categorical stage left for its group.
TEST(ThresholdWeights, EveryGroupsBlockStartsItsSlot) {
  testing::JobRun t("");
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
  ASSERT_TRUE(in.good());
  std::string line, first, second;
  for (int k = 0; k < 1200 && std::getline(in, line); ++k) (k < 600 ? first : second) += line + "\n";
  t.write("g1.dat", first);
  t.write("g2.dat", second);
  std::string model;
  for (int g = 1; g <= 2; ++g) {
    model += "/TITLE\n BFI\n/SPECIFICATIONS\n DATA='g" + std::to_string(g) +
             ".dat'; VARIABLES=6; CASES=600;\n MATRIX=RAW; METHOD=AGLS; ANALYSIS=CM;" +
             (g == 1 ? " GROUPS=2;" : "") + "\n CATEGORY=V1 TO V3; GCM;\n/EQUATIONS\n";
    for (int i = 1; i <= 3; ++i) model += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
    model += " F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E3 = *;\n/END\n";
  }
  t.write("m.zav", model);
  constexpr int kBlock = 66;
  std::vector<std::vector<double>> filed(2), received(2);
  std::vector<const double*> starts(2, nullptr);
  t.svc().POLY = [&filed](zav::Run& r, PolyArguments& p) {
    POLY(r, p);
    if (r.IGROUP >= 1 && r.IGROUP <= 2 && p.W4 != nullptr)
      filed[static_cast<std::size_t>(r.IGROUP - 1)].assign(p.W4, p.W4 + kBlock);
  };
  t.svc().SAVE3G = [&](zav::Run&, EstimationArrays&, std::vector<EstimationArrays>& groups) {
    for (std::size_t g = 0; g < 2 && g < groups.size(); ++g) {
      if (groups[g].FourthMoments == nullptr) continue;
      received[g].assign(groups[g].FourthMoments, groups[g].FourthMoments + kBlock);
      starts[g] = groups[g].FourthMoments;
    }
  };
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(t.path("m.zav")).parent_path());
  t.go();
  std::filesystem::current_path(here);
  EXPECT_EQ(t.run.GroupWeightSizes[0], 351);
  EXPECT_EQ(t.run.GroupWeightSizes[1], 351);
  ASSERT_NE(starts[0], nullptr);
  ASSERT_NE(starts[1], nullptr);
  EXPECT_EQ(starts[1] - starts[0], 351);
  for (std::size_t g = 0; g < 2; ++g) {
    ASSERT_EQ(filed[g].size(), static_cast<std::size_t>(kBlock)) << g;
    EXPECT_NE(filed[g][0], 0.0) << g;
    EXPECT_EQ(received[g], filed[g]) << "group " << g + 1;
  }
}

// bfi_a in halves (the first 1354 respondents, then 1355) by AGLS with GCM
// on ANALYSIS=CM: each group's start on the thresholds route, taken in the
// estimation phase from the driver's group arrays, has the group's own
// pairwise-likelihood thresholds as its sample thresholds and N_g times
// their variances (and the first correlation's) on the diagonal of its
// merged weight block. pairwise_two_group_reference.py (plain Python, exact
// rectangle probabilities, the sandwich with the cells' cross-products)
// gives each half's estimates and standard errors, and the two groups'
// independence statistic. Group 2's analysed matrix is its latent
// correlations too: the codes' means are no moments of the route.
const double kHalfThresholds[2][25] = {
    {-0.4529238, 0.3627080,  0.8014776,  1.2922883,  1.9614887,  -2.1438984, -1.6271797,
     -1.2503507, -0.5219457, 0.4600947,  -1.7987393, -1.2972771, -0.9814545, -0.3454522,
     0.5704414,  -1.6670004, -1.1314438, -0.8464564, -0.3421450, 0.2591571,  -1.9937531,
     -1.3790751, -0.9442806, -0.2641996, 0.7096926},
    {-0.4237157, 0.2986275,  0.6928450,  1.1735918,  1.7918289,  -2.0529380, -1.4357256,
     -1.1264138, -0.4334941, 0.5075171,  -1.8660568, -1.3164291, -0.9247205, -0.3058300,
     0.6468120,  -1.6653911, -1.1585155, -0.8921641, -0.3913436, 0.2121338,  -2.0040462,
     -1.3114169, -0.8847775, -0.2335128, 0.6602538}};
const double kHalfThresholdSE[2][25] = {
    {0.0355361, 0.0347646, 0.0382201, 0.0465005, 0.0724411, 0.0819095, 0.0565022, 0.0455917, 0.0355033,
     0.0352153, 0.0632145, 0.0466040, 0.0404723, 0.0346926, 0.0359124, 0.0577033, 0.0430962, 0.0386837,
     0.0346601, 0.0343959, 0.0733241, 0.0486174, 0.0400184, 0.0341979, 0.0372603},
    {0.0353319, 0.0345459, 0.0368798, 0.0438252, 0.0637706, 0.0767660, 0.0499224, 0.0430406, 0.0351534,
     0.0355201, 0.0659399, 0.0466617, 0.0395647, 0.0341929, 0.0366462, 0.0574003, 0.0437237, 0.0393977,
     0.0350012, 0.0340915, 0.0733378, 0.0464693, 0.0392998, 0.0342387, 0.0366486}};
const double kHalfFirstCorrelation[2] = {-0.3794542, -0.4375464};
const double kHalfFirstCorrelationSE[2] = {0.0242856, 0.0230431};

TEST(ThresholdWeights, EachGroupStartsFromItsOwnThresholds) {
  testing::JobRun t("");
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
  ASSERT_TRUE(in.good());
  std::string line, half[2];
  for (int k = 0; std::getline(in, line); ++k) half[k < 1354 ? 0 : 1] += line + "\n";
  t.write("g1.dat", half[0]);
  t.write("g2.dat", half[1]);
  std::string model;
  for (int g = 1; g <= 2; ++g) {
    model += "/TITLE\n BFI\n/SPECIFICATIONS\n DATA='g" + std::to_string(g) +
             ".dat'; VARIABLES=6; CASES=" + (g == 1 ? "1354" : "1355") +
             ";\n MATRIX=RAW; METHOD=AGLS; ANALYSIS=CM;" + (g == 1 ? " GROUPS=2;" : "") +
             "\n CATEGORY=V1 TO V5; GCM;\n/EQUATIONS\n";
    for (int i = 1; i <= 5; ++i) model += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
    model +=
        " F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E5 = *;\n/TECHNICAL\n "
        "CONVERGENCE=0.00000001;\n/END\n";
  }
  t.write("m.zav", model);
  struct Start {
    std::vector<double> thresholds, diagonal;
    std::vector<std::int32_t> counts;
    bool ok = false;
    double independence = 0.0, r21 = 0.0, v1 = 0.0;
  };
  std::vector<Start> starts(2);
  t.svc().SAVE3G = [&starts](zav::Run& run, EstimationArrays&, std::vector<EstimationArrays>& groups) {
    if (run.IndependencePass || groups.size() < 2) return;
    for (int g = 1; g <= 2; ++g) {
      EstimationArrays& a = groups[static_cast<std::size_t>(g - 1)];
      make_group_current(run, g);
      Start& s = starts[static_cast<std::size_t>(g - 1)];
      s.thresholds.assign(25, 0.0);
      s.ok = a.FourthMoments != nullptr &&
             group_threshold_start(run, run.BWVARS.NV, a.S, a.FourthMoments, s.thresholds.data(), s.counts);
      // Moments 1..20 (the constant's own left out), then the thresholds.
      for (int m = 1; m <= 45 && s.ok; ++m) s.diagonal.push_back(a.FourthMoments[m * (m + 1) / 2 - 1]);
      if (!s.ok) continue;
      s.r21 = a.S[1];
      s.v1 = a.S[0];
      // The block swept as the AGLS pass sweeps it: every moment but the
      // variances, whose rows are identity rows.
      std::vector<double> swept(a.FourthMoments, a.FourthMoments + 45 * 46 / 2);
      std::vector<int> ipv(45, 1);
      for (int i = 1; i <= 5; ++i) {
        const int k = i * (i + 1) / 2;
        ipv[static_cast<std::size_t>(k - 1)] = 0;
        swept[static_cast<std::size_t>(k * (k + 1) / 2 - 1)] = -1.0;
      }
      std::vector<double> w(46), d(46);
      int nleft = 0;
      double logdet = 0.0;
      bool neg = false, posdef = true;
      PVTSYM(45, swept.data(), ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
      s.independence = threshold_independence(
          run, {swept.data(), static_cast<long long>(swept.size()), a.S, run.BWVARS.NV, run.BWVARS.NV2, 25},
          run.BWVARS.NCASES - 1.0);
    }
    make_group_current(run, 1);
  };
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(t.path("m.zav")).parent_path());
  t.go();
  std::filesystem::current_path(here);
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    ASSERT_TRUE(starts[g].ok);
    const double N = g == 0 ? 1354.0 : 1355.0;
    EXPECT_EQ(starts[g].counts, (std::vector<std::int32_t>{5, 5, 5, 5, 5}));
    for (int r = 0; r < 25; ++r) {
      EXPECT_NEAR(starts[g].thresholds[static_cast<std::size_t>(r)], kHalfThresholds[g][r], 1e-5) << r;
      const double se = kHalfThresholdSE[g][r];
      EXPECT_NEAR(starts[g].diagonal[static_cast<std::size_t>(20 + r)] / N, se * se, 1e-3 * se * se) << r;
    }
    const double se = kHalfFirstCorrelationSE[g];
    EXPECT_NEAR(starts[g].diagonal[1] / N, se * se, 1e-3 * se * se);
    // The analysed matrix is the group's latent correlations, with no
    // products of the codes' means in it.
    EXPECT_NEAR(starts[g].r21, kHalfFirstCorrelation[g], 1e-5);
    EXPECT_NEAR(starts[g].v1, 1.0, 1e-12);
  }
  // The independence model of both groups, each group's correlations 0 and
  // its thresholds free: the sum of the groups' shares, (n_g - 1) times
  // each group's closed form (the reference: 3355.525416 on 20 df).
  EXPECT_NEAR(starts[0].independence + starts[1].independence, 3355.525416, 1e-5 * 3355.525416);
}

// Packed lower triangle by rows, 1-based.
std::size_t at(int i, int j) {
  if (i < j) std::swap(i, j);
  return static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1;
}

// A covariance of NPAR estimates whose element (p, q), p >= q, is 10p + q,
// so that every entry names its two estimates.
std::vector<double> named_covariance(int npar) {
  std::vector<double> V(static_cast<std::size_t>(npar) * (npar + 1) / 2);
  for (int p = 1; p <= npar; ++p)
    for (int q = 1; q <= p; ++q) V[at(p, q)] = 10.0 * p + q;
  return V;
}

// One continuous variable and three items of 2, 3 and 2 categories. The
// pairwise likelihood's estimates are, in order, the items' correlations
// with the continuous variable (1, 2, 3), the items' pairs (2,1), (3,1),
// (3,2) (4, 5, 6) and the four thresholds (7 to 10). The matrix to be
// analysed has the continuous variable first, so its correlations (2,1),
// (3,1), (3,2), (4,1), (4,2), (4,3) are the estimates 1, 2, 4, 3, 5, 6; the
// thresholds follow.
TEST(ThresholdWeights, CorrelationsInTheAnalysedOrderThenThresholds) {
  const std::int32_t ncat[3] = {2, 3, 2};
  const std::vector<double> V = named_covariance(10);
  std::vector<double> A(55, -1.0);
  pairwise_threshold_weights(1, 3, ncat, V.data(), 2.0, A.data());
  const int estimate[10] = {1, 2, 4, 3, 5, 6, 7, 8, 9, 10};
  for (int p = 1; p <= 10; ++p)
    for (int q = 1; q <= p; ++q) {
      const int e = estimate[p - 1], f = estimate[q - 1];
      EXPECT_DOUBLE_EQ(A[at(p, q)], 2.0 * (10.0 * std::max(e, f) + std::min(e, f))) << p << "," << q;
    }
  // Two continuous variables: their own correlation (2,1) has no
  // pairwise-likelihood estimate; item 1's correlations (3,1), (3,2) are
  // estimates 1 and 2, its threshold estimate 3.
  const std::int32_t one[1] = {2};
  const std::vector<double> V3 = named_covariance(3);
  std::vector<double> B(10, -1.0);
  pairwise_threshold_weights(2, 1, one, V3.data(), 1.0, B.data());
  const double expected[10] = {0, 0, 11, 0, 21, 22, 0, 31, 32, 33};
  for (std::size_t e = 0; e < 10; ++e) EXPECT_DOUBLE_EQ(B[e], expected[e]) << e;
}

// Three items of 2, 3 and 2 categories as RITEGCM files them on a group
// file of matrix input (no case records): the threshold table, column-major
// 3 x 4 with the outer bounds in columns 1 and NCAT + 1, and the
// covariance V of the 3 correlations and 4 thresholds.
const std::int32_t kThreeItems[3] = {2, 3, 2};

std::vector<double> three_item_table() {
  return {-9999, -9999, -9999, 0.1, -0.5, 0.2, 9999, 0.4, 9999, 0, 9999, 0};
}

// RITEGCM's records of the three items with the covariance V, after what
// the open unit holds.
bool write_three_items(zav::Run& run, int unit, const std::vector<double>& V) {
  std::vector<double> th = three_item_table();
  PairwiseArguments g;
  g.NCATV = 3;
  g.MAXCAT = 3;
  g.NCAT = kThreeItems;
  g.TH = th.data();
  return RITEGCM(run, unit, g, V.data());
}

bool file_three_items(zav::Run& run, int unit, const std::vector<double>& V) {
  run.SPECIFICATIONS.INDATA = 1;
  if (!run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted)) return false;
  return write_three_items(run, unit, V);
}

// RITEGCM's four records are the categorical block READDA reads back (the
// matrix to be analysed from MATRIX=COVARIANCE input has no case records),
// and the threshold weights formed from them land in MERGWT's threshold
// rows. Three items (2, 3, 2 categories) and the constant: nobs = 3, nv =
// 4, so the weight matrix's moments are m0 = 4 x 5 / 2 - 1 = 9 and the
// thresholds are its rows 10 to 13; the pairs (2,1), (3,1), (3,2) are the
// moments 2, 4, 5 and the estimates 1, 2, 3 (no continuous variable).
TEST(ThresholdWeights, GroupFileRecordsReachTheMergedWeights) {
  zav::Run run;
  const int unit = run.IOUNIT.scratch29;
  const std::int32_t* ncat = kThreeItems;
  const std::vector<double> th = three_item_table();
  const int npar = 3 + 4;
  std::vector<double> V = named_covariance(npar);
  ASSERT_TRUE(file_three_items(run, unit, V));
  run.units.rewind(unit);

  GroupDataArea area;
  area.ncat = 3;
  area.cat_block = npar * (npar + 1) / 2;
  std::vector<std::int32_t> counts(3);
  std::vector<double> table(3 * 4), block(static_cast<std::size_t>(area.cat_block));
  area.cat_counts = counts.data();
  area.thresholds = table.data();
  area.cat_moments = block.data();
  READDA(run, area, unit);
  ASSERT_TRUE(area.ok);
  EXPECT_EQ(area.cat_max, 4);
  EXPECT_EQ(counts, std::vector<std::int32_t>(ncat, ncat + 3));
  EXPECT_EQ(table, th);
  EXPECT_EQ(block, V);

  std::vector<double> A(static_cast<std::size_t>(npar) * (npar + 1) / 2);
  pairwise_threshold_weights(0, 3, counts.data(), block.data(), 100.0, A.data());
  std::vector<double> W(13 * 14 / 2, -1.0);
  MERGWT(3, 4, 4, A.data(), W.data());
  // Threshold 1 (estimate 4, row 10): the pairs' moments 2, 4, 5 hold
  // 100 V(4, 1..3); the variances' moments 1, 3, 6 and the constant's 7 to
  // 9 hold 0; its own column 100 V(4, 4).
  const double row10[10] = {0, 4100, 0, 4200, 4300, 0, 0, 0, 0, 4400};
  for (int c = 1; c <= 10; ++c) EXPECT_DOUBLE_EQ(W[at(10, c)], row10[c - 1]) << c;
  // Threshold 4 (estimate 7, row 13) with the thresholds 1 to 4.
  const double row13[4] = {7400, 7500, 7600, 7700};
  for (int c = 10; c <= 13; ++c) EXPECT_DOUBLE_EQ(W[at(13, c)], row13[c - 10]) << c;
  // The moments' own block is not touched.
  EXPECT_DOUBLE_EQ(W[at(9, 9)], -1.0);
}

// The same block through the AGLS set-up's reader (R = 3 + 1 = 4 table
// columns; 7 estimates) comes back whole from the start of the file, the
// table cut to its 3 x 4 values, and the file is left at its start; a file
// without the block fails.
TEST(ThresholdWeights, CategoricalBlockIsReadBackFromTheGroupFile) {
  zav::Run run;
  run.ThresholdTotal = 4;
  run.BWVARS.CategoricalList[kMaxListVariables] = 3;
  const int unit = run.IOUNIT.scratch29;
  std::vector<double> V(28);
  for (std::size_t k = 0; k < V.size(); ++k) V[k] = 0.5 + static_cast<double>(k);
  ASSERT_TRUE(file_three_items(run, unit, V));
  for (int reading = 1; reading <= 2; ++reading) {
    ThresholdBlock b;
    ASSERT_TRUE(read_threshold_block(run, unit, 4, 4, 7, b)) << reading;
    EXPECT_EQ(b.R, 4);
    EXPECT_EQ(b.NCAT, std::vector<std::int32_t>(kThreeItems, kThreeItems + 3));
    EXPECT_EQ(b.table, three_item_table());
    EXPECT_EQ(b.cov, V);
  }
  const int empty = run.IOUNIT.scratch28;
  ASSERT_TRUE(run.units.open(empty, "", UnitStatus::Scratch, UnitForm::Unformatted));
  ThresholdBlock none;
  EXPECT_FALSE(read_threshold_block(run, empty, 4, 4, 7, none));
}

// With several groups the groups' blocks follow one another in the file:
// the current group's is read past the earlier groups' (each of them its
// own four categorical records), group 2's covariance here, not group 1's.
TEST(ThresholdWeights, LaterGroupReadsItsOwnBlock) {
  zav::Run run;
  run.ThresholdTotal = 4;
  run.NGRDEF = 2;
  // Matrix input with three categorical variables in both groups.
  run.GroupOptionWords[0] = run.GroupOptionWords[1] = 64 * 3 + 8 * 1;
  const int unit = run.IOUNIT.scratch29;
  std::vector<double> V1(28), V2(28);
  for (std::size_t k = 0; k < V1.size(); ++k) {
    V1[k] = 0.5 + static_cast<double>(k);
    V2[k] = -1.0 - static_cast<double>(k);
  }
  ASSERT_TRUE(file_three_items(run, unit, V1));
  ASSERT_TRUE(write_three_items(run, unit, V2));
  for (const int group : {2, 1}) {
    SCOPED_TRACE(group);
    RECVAR(run, group, nullptr, 0);
    run.IGROUP = group;
    ThresholdBlock b;
    ASSERT_TRUE(read_threshold_block(run, unit, 4, 4, 7, b));
    EXPECT_EQ(b.NCAT, std::vector<std::int32_t>(kThreeItems, kThreeItems + 3));
    EXPECT_EQ(b.table, three_item_table());
    EXPECT_EQ(b.cov, group == 2 ? V2 : V1);
  }
}

}  // namespace
}  // namespace zav
