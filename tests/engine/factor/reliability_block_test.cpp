// The reliability block in process on a one-factor model of four tests
// with loadings l = (.8, .7, .6, .5), unit factor variance and error
// variances 1 - l^2, estimated exactly (Sigma = S = l l' + Theta):
// alpha = 4/3 (1 - 4 / 1'S1), rho = (sum l)^2 / 1'S1, the maximal
// reliability s/(1 + s) with s = sum l^2/theta, and the model loadings
// (D1)_i / sqrt(1'D1 s_ii) with D = l l', that is l_i.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// Moments about zero with the last row holding the means are turned into
// covariances for the block on a copy: the caller's matrices keep every
// bit, at the first stage and at the bound stages, and the block equals
// that of the covariances given directly. The moment form is built here
// from the covariances by s_ij + x_i x_j (i, j < 4, x the last row).
TEST(Infoutg, MomentMatricesKeepTheirBits) {
  for (int stage : {0, 1, 3}) {
    SCOPED_TRACE(stage);
    OneFactor plain, moment;
    for (OneFactor* f : {&plain, &moment}) {
      f->run().PRTINF.IRELPR = -1;
      f->run().RELINF.RELSTAGE = stage;
      f->model.integer_words = 665;
    }
    auto to_moments = [](std::vector<double>& m) {
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= i; ++j) m[i * (i - 1) / 2 + j - 1] += m[6 + i - 1] * m[6 + j - 1];
    };
    to_moments(moment.S);
    to_moments(moment.sigma);
    moment.model.S = moment.S.data();
    moment.model.sigma = moment.sigma.data();
    moment.model.moments = true;
    const std::vector<double> S = moment.S, sigma = moment.sigma;
    INFOUTG(plain.run(), plain.model);
    INFOUTG(moment.run(), moment.model);
    EXPECT_EQ(std::memcmp(S.data(), moment.S.data(), S.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(sigma.data(), moment.sigma.data(), sigma.size() * sizeof(double)), 0);
    for (int k = 22; k <= 43; ++k)
      EXPECT_NEAR(moment.run().ModelStatistics.S(k), plain.run().ModelStatistics.S(k), 1e-12) << k;
    if (stage == 0) {
      EXPECT_NE(plain.run().ModelStatistics.S(26), -9.0);  // the bounds ran
    }
  }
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

namespace zav {
namespace {

// The covariate-model test on two dependent V's (V1, V2), dependent F1, F2
// (dependent positions 3, 4), one independent V (the covariate V3, or the
// constant V999) and the E's and D's: the notes that say why no
// covariate-based coefficients are computed.
TEST(Iscvrs, CovariateModelsAndTheReasonsForNone) {
  struct Case {
    const char* what;
    int covariate;         // the independent V's number
    bool f1, f2;           // F1, F2 regressed on it
    bool v2_on_f1;         // V2's equation holds F1 (V1's always does)
    bool covariate_based;  // the decision
    std::vector<std::string> note;
  } cases[] = {
      {"both factors",
       3,
       true,
       true,
       true,
       false,
       {" *** NOTE *** COVARIATE-BASED RELIABILITY COEFFICIENTS ARE NOT",
        std::string(14, ' ') + "CALCULATED BECAUSE THE EQUATIONS OF BOTH F  1 AND F  2",
        std::string(14, ' ') + "INCLUDE COVARIATE(S)"}},
      {"no factor",
       3,
       false,
       false,
       true,
       false,
       {" *** NOTE *** COVARIATE-BASED RELIABILITY COEFFICIENTS ARE NOT",
        std::string(14, ' ') + "CALCULATED BECAUSE NO EQUATION OF A DEPENDENT F INCLUDES A",
        std::string(14, ' ') + "COVARIATE"}},
      {"V2 apart from F1",
       3,
       true,
       false,
       false,
       false,
       {" *** NOTE *** COVARIATE-BASED RELIABILITY COEFFICIENTS ARE NOT",
        std::string(14, ' ') + "CALCULATED BECAUSE NOT ALL DEPENDENT V'S DEPEND ON F  1"}},
      {"covariate model", 3, true, false, true, true, {}},
      {"V999 is no covariate", 999, true, false, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ListingRun l;
    zav::Run& run = l.run;
    BWVarsRecord& b = run.BWVARS;
    b.NDV = 2;
    b.NDF = 2;
    b.NIV = 1;
    b.NE = 2;
    b.ND = 2;
    b.DVLIST[0] = 1;
    b.DVLIST[1] = 2;
    b.DFLIST[0] = 1;
    b.DFLIST[1] = 2;
    b.IVLIST[0] = c.covariate;
    const int M = 4, N = 5;
    std::vector<std::int32_t> isg(M * N, 0), isb(M * M, 0);
    auto g = [&](int i, int j) -> std::int32_t& { return isg[(j - 1) * M + (i - 1)]; };
    auto bb = [&](int i, int j) -> std::int32_t& { return isb[(j - 1) * M + (i - 1)]; };
    for (int i = 1; i <= M; ++i) bb(i, i) = -1;
    if (c.f1) g(3, 1) = 1;
    if (c.f2) g(4, 1) = 2;
    g(1, 2) = g(2, 3) = g(3, 4) = g(4, 5) = -1;  // E1, E2, D1, D2
    bb(1, 3) = -1;
    if (c.v2_on_f1) bb(2, 3) = 3;
    run.RELINF.COVBASED = true;
    int iwork[8];
    ISCVRS(run, isg.data(), isb.data(), iwork);
    EXPECT_EQ(run.RELINF.COVBASED, c.covariate_based);
    if (c.covariate_based) {
      EXPECT_EQ(run.RELINF.COVFACTOR, 3);
    }
    std::vector<std::string> lines = l.lines();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    EXPECT_EQ(lines, c.note);
    // Without its notes the decision is the same.
    test::ListingRun quiet;
    quiet.run.BWVARS = b;
    ISCVRS(quiet.run, isg.data(), isb.data(), iwork, false);
    EXPECT_EQ(quiet.run.RELINF.COVBASED, c.covariate_based);
    EXPECT_TRUE(quiet.lines().empty());
  }
}

// A one-factor model of V1, V2 with the constant V999 as its one
// independent V is a factor model under ANALYSIS=MOMENT, not otherwise.
TEST(Isfctr, TheConstantIsTheOneIndependentVOfAMeanStructure) {
  test::ListingRun l;
  zav::Run& run = l.run;
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 2;
  b.NIV = 1;
  b.NIF = 1;
  b.NE = 2;
  b.IVLIST[0] = 999;
  const int M = 2, N = 4;
  std::vector<std::int32_t> isg(M * N, 0);
  isg[0 * M + 0] = 1;   // V1 on V999 (its mean)
  isg[1 * M + 0] = 2;   // V1 on F1
  isg[1 * M + 1] = 3;   // V2 on F1
  isg[2 * M + 0] = -1;  // E1
  isg[3 * M + 1] = -1;  // E2
  b.IANALY = 1;
  EXPECT_EQ(ISFCTR(run, isg.data()), 1);
  b.IANALY = 0;
  EXPECT_EQ(ISFCTR(run, isg.data()), 0);
}

}  // namespace
}  // namespace zav
