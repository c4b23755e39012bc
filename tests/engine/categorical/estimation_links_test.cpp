// DRVGCM on a two-item model: V1 = l1 F1 + E1, V2 = l2 F1 + E2, F1 = k V999
// + D1, V1 with three categories (two thresholds), V2 binary. The entries
// are checked against central differences (step 1e-6) of the model's
// threshold (tau - lambda kappa)/sqrt(psi + phi lambda^2).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "categorical/categorical.h"
#include "common/run.h"
#include "engine/report/report_fixture.h"

namespace zav {
namespace {

struct Model {
  // Dependent V1, V2, F1; independent V999, E1, E2, D1.
  std::vector<std::int32_t> ISP, ISG, ISB;
  // Beta is stored as I - B: the loadings are 0.9 and 1.2.
  std::vector<double> PHIR{0.6, 0.5, 0.8}, PHIR1{0.7}, GAMR{0.4}, GAMR1{1.0}, BETR{-0.9, -1.2}, BETR1{1.0};
  std::int32_t ncat[2] = {3, 2};
  GcmModel m;
  Model(Run& run, bool psi_free) {
    BWVarsRecord& b = run.BWVARS;
    b.NDV = 2;
    b.NDF = 1;
    b.NIV = 1;
    b.NE = 2;
    b.ND = 1;
    b.M = 3;
    b.N = 4;
    b.NFPHI = 3;
    b.NFGAM = 1;
    b.NFBET = 2;
    b.DVLIST[0] = 1;
    b.DVLIST[1] = 2;
    b.CategoricalList[0] = 1;
    b.CategoricalList[1] = 2;
    b.CategoricalList[kMaxListVariables] = 2;
    run.ThresholdTotal = 3;
    ISP.assign(10, 0);
    ISP[0] = -1;                 // V999
    ISP[2] = psi_free ? 1 : -2;  // E1: psi, free or held at PHIR1(1)
    ISP[5] = 2;                  // E2
    ISP[9] = 3;                  // D1: phi
    ISG.assign(12, 0);           // 3 x 4, column-major
    ISG[0 * 3 + 2] = 1;          // F1 <- V999: kappa
    ISG[1 * 3 + 0] = -1;         // V1 <- E1
    ISG[2 * 3 + 1] = -1;         // V2 <- E2
    ISG[3 * 3 + 2] = -1;         // F1 <- D1
    ISB.assign(9, 0);
    for (int i = 0; i < 3; ++i) ISB[static_cast<std::size_t>(i * 4)] = -1;
    ISB[2 * 3 + 0] = 1;  // V1 <- F1: lambda 1
    ISB[2 * 3 + 1] = 2;  // V2 <- F1: lambda 2
    m.ISP = ISP.data();
    m.PHIR = PHIR.data();
    m.PHIR1 = PHIR1.data();
    m.ISG = ISG.data();
    m.GAMR = GAMR.data();
    m.GAMR1 = GAMR1.data();
    m.ISB = ISB.data();
    m.BETR = BETR.data();
    m.BETR1 = BETR1.data();
  }
};

double model_threshold(double tau, double kappa, double psi, double phi, double lambda) {
  return (tau - lambda * kappa) / std::sqrt(psi + phi * lambda * lambda);
}

TEST(Drvgcm, LaterGroupEntriesAreTheThresholdsDerivatives) {
  for (const bool psi_free : {true, false}) {
    SCOPED_TRACE(psi_free);
    zav::Run run;
    run.IGROUP = 2;
    Model x(run, psi_free);
    const int NS = 5, P = 6, T = 3;
    std::vector<double> D(static_cast<std::size_t>(NS) * (P + T), 7.0);
    const double tau[3] = {-0.4, 0.5, 0.1};
    DRVGCM(run, NS, x.m, tau, std::vector<std::int32_t>{2, 1}.data(), D.data());
    ASSERT_EQ(run.NERR, 0);
    auto at = [&](int r, int c) { return D[static_cast<std::size_t>(c - 1) * NS + (r - 1)]; };
    EXPECT_EQ(at(1, 1), 7.0);  // the model block stays
    const double h = 1e-6;
    for (int l = 1; l <= 3; ++l) {
      const int item = l <= 2 ? 1 : 2;
      const double psi = item == 1 ? (psi_free ? x.PHIR[0] : x.PHIR1[0]) : x.PHIR[1];
      const double lambda = -x.BETR[static_cast<std::size_t>(item - 1)];
      double v[5] = {tau[l - 1], x.GAMR[0], psi, x.PHIR[2], lambda};
      // Columns of tau, kappa, psi, phi and lambda.
      const int psi_column = item == 1 ? (psi_free ? 1 : 0) : 2;
      const int columns[5] = {P + l, 4, psi_column, 3, 4 + item};
      for (int q = 0; q < 5; ++q) {
        if (columns[q] == 0) continue;
        double up[5], down[5];
        for (int e = 0; e < 5; ++e) up[e] = down[e] = v[e];
        up[q] += h;
        down[q] -= h;
        // The loading's column is taken of its stored value, minus it.
        const double d = (q == 4 ? -1.0 : 1.0) *
                         (model_threshold(up[0], up[1], up[2], up[3], up[4]) -
                          model_threshold(down[0], down[1], down[2], down[3], down[4])) /
                         (2 * h);
        EXPECT_NEAR(at(NS - T + l, columns[q]), d, 1e-7 * std::max(1.0, std::fabs(d))) << l << "," << q;
      }
      if (item == 1 && !psi_free) {
        EXPECT_EQ(at(NS - T + l, 1), 0.0);
      }
    }
  }
}

TEST(Drvgcm, FirstGroupIdentityAndPathCount) {
  {
    zav::Run run;
    run.IGROUP = 1;
    Model x(run, true);
    std::vector<double> D(5 * 9, 7.0);
    const double tau[3] = {-0.4, 0.5, 0.1};
    DRVGCM(run, 5, x.m, tau, std::vector<std::int32_t>{2, 1}.data(), D.data());
    for (int c = 1; c <= 9; ++c)
      for (int r = 1; r <= 5; ++r) {
        const double v = D[static_cast<std::size_t>(c - 1) * 5 + (r - 1)];
        if (c <= 6 && r <= 2) {
          EXPECT_EQ(v, 7.0);
        } else {
          EXPECT_EQ(v, c > 6 && r > 2 && c - 6 == r - 2 ? 1.0 : 0.0) << r << "," << c;
        }
      }
  }
  {
    // V2 without its path: the error, nothing written.
    testing::ReportRun rr;
    rr.run.IGROUP = 2;
    Model x(rr.run, true);
    x.ISB[2 * 3 + 1] = 0;
    std::vector<double> D(5 * 9, 7.0);
    const double tau[3] = {-0.4, 0.5, 0.1};
    DRVGCM(rr.run, 5, x.m, tau, std::vector<std::int32_t>{2, 1}.data(), D.data());
    EXPECT_EQ(rr.run.NERR, 1);
    EXPECT_GE(
        testing::find_line(rr.listing(),
                           " *** ERROR *** THRESHOLDS OF V  2 NEED EXACTLY ONE FACTOR PATH IN LATER GROUPS."),
        0);
    for (double v : D) EXPECT_EQ(v, 7.0);
  }
}

// model_thresholds: the first group's are the parameters themselves; a
// later group's are (tau - lambda kappa)/sqrt(psi + phi lambda^2) by hand,
// and DRVGCM's entries are their central differences in every stored
// value the model reads (the free Phi, Gamma and Beta values and the
// thresholds), so that the distribution-free function and its gradient
// belong together.
TEST(ModelThresholds, ValuesAndDrvgcmsDerivatives) {
  const double tau[3] = {-0.4, 0.5, 0.1};
  const std::vector<std::int32_t> counts{2, 1};
  {
    zav::Run run;
    run.IGROUP = 1;
    Model x(run, true);
    double out[3] = {9, 9, 9};
    ASSERT_TRUE(model_thresholds(run, x.m, tau, counts.data(), out));
    for (int l = 0; l < 3; ++l) EXPECT_EQ(out[l], tau[l]);
  }
  for (const bool psi_free : {true, false}) {
    SCOPED_TRACE(psi_free);
    zav::Run run;
    run.IGROUP = 2;
    Model x(run, psi_free);
    double out[3];
    ASSERT_TRUE(model_thresholds(run, x.m, tau, counts.data(), out));
    const double psi1 = psi_free ? x.PHIR[0] : x.PHIR1[0];
    EXPECT_NEAR(out[0], model_threshold(-0.4, 0.4, psi1, 0.8, 0.9), 1e-15);
    EXPECT_NEAR(out[1], model_threshold(0.5, 0.4, psi1, 0.8, 0.9), 1e-15);
    EXPECT_NEAR(out[2], model_threshold(0.1, 0.4, 0.5, 0.8, 1.2), 1e-15);
    // (tau - 0.9 * 0.4) / sqrt(0.6 + 0.8 * 0.81) for the first, by hand.
    if (psi_free) {
      EXPECT_NEAR(out[0], -0.76 / std::sqrt(1.248), 1e-15);
    }
    const int NS = 5, P = 6, T = 3;
    std::vector<double> D(static_cast<std::size_t>(NS) * (P + T), 0.0);
    DRVGCM(run, NS, x.m, tau, counts.data(), D.data());
    // Parameter c (1-based): PHIR 1..3, GAMR 4, BETR 5..6, thresholds 7..9.
    auto value = [&](int c) -> double& {
      if (c <= 3) return x.PHIR[static_cast<std::size_t>(c - 1)];
      if (c == 4) return x.GAMR[0];
      return x.BETR[static_cast<std::size_t>(c - 5)];
    };
    const double h = 1e-6;
    for (int c = 1; c <= P + T; ++c) {
      double up[3], down[3], t[3] = {tau[0], tau[1], tau[2]};
      if (c > P) t[c - P - 1] += h;
      double& v = value(c > P ? 1 : c);
      const double keep = v;
      if (c <= P) v = keep + h;
      ASSERT_TRUE(model_thresholds(run, x.m, t, counts.data(), up));
      if (c > P) t[c - P - 1] -= 2 * h;
      if (c <= P) v = keep - h;
      ASSERT_TRUE(model_thresholds(run, x.m, t, counts.data(), down));
      v = keep;
      for (int l = 1; l <= T; ++l) {
        const double d = (up[l - 1] - down[l - 1]) / (2 * h);
        EXPECT_NEAR(D[static_cast<std::size_t>(c - 1) * NS + (NS - T + l - 1)], d,
                    1e-7 * std::max(1.0, std::fabs(d)))
            << "threshold " << l << ", parameter " << c;
      }
    }
  }
  {
    // An item without its path: DRVGCM's line, NERR, false.
    testing::ReportRun rr;
    rr.run.IGROUP = 2;
    Model x(rr.run, true);
    x.ISB[2 * 3 + 1] = 0;
    double out[3];
    EXPECT_FALSE(model_thresholds(rr.run, x.m, tau, counts.data(), out));
    EXPECT_EQ(rr.run.NERR, 1);
  }
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// Three items (V1 three categories, the reference indicator with its
// loading fixed; V2 binary; V3 three categories, loading free) of a
// one-factor model, in groups of 3, 2 (and 4) free parameters, with one
// user constraint.
struct Groups {
  std::vector<std::int32_t> ISG, ISB;
  std::int32_t ncat[3] = {3, 2, 3};
  explicit Groups(Run& run) {
    BWVarsRecord& b = run.BWVARS;
    b.NDV = 3;
    b.NIF = 1;
    b.NE = 3;
    b.M = 3;
    b.N = 4;
    for (int k = 0; k < 3; ++k) b.DVLIST[k] = b.CategoricalList[k] = k + 1;
    b.CategoricalList[kMaxListVariables] = 3;
    run.ThresholdTotal = 5;
    run.GroupCounts[0][GC_NFREE - 1] = 3;
    run.GroupCounts[1][GC_NFREE - 1] = 2;
    run.GroupCounts[2][GC_NFREE - 1] = 4;
    ISG.assign(12, 0);
    ISG[0] = -1;  // V1 <- F1 fixed
    ISG[1] = 1;   // V2 <- F1 free
    ISG[2] = 2;   // V3 <- F1 free
    ISB = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
  }
};

TEST(Gcmcon, ThresholdEquationsAcrossGroups) {
  const struct {
    int groups;
    bool one_for_others;
    int equations;  // per later group
  } cases[] = {{2, false, 5}, {2, true, 4}, {3, false, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.groups << " groups, switch " << c.one_for_others);
    zav::Run run;
    Groups g(run);
    EXPECT_TRUE(REFVAR(run, 1, g.ISG.data(), g.ISB.data()));
    EXPECT_FALSE(REFVAR(run, 3, g.ISG.data(), g.ISB.data()));
    const int user_rows = c.groups == 2 ? 5 : 9;
    std::vector<float> user(static_cast<std::size_t>(user_rows));
    for (int p = 0; p < user_rows; ++p) user[static_cast<std::size_t>(p)] = static_cast<float>(p + 1);
    const float user_rhs[1] = {2.5f};
    const int rows = user_rows + 5 * c.groups;
    std::vector<float> C(static_cast<std::size_t>(rows) * 20, 9.0f), rhs(20, 9.0f);
    int n = 1;
    GCMCON(run, rows, n, c.groups, {user.data(), user_rhs, C.data(), rhs.data()}, c.one_for_others, g.ncat,
           g.ISG.data(), g.ISB.data());
    ASSERT_EQ(n, 1 + c.equations * (c.groups - 1));
    auto at = [&](int r, int col) { return C[static_cast<std::size_t>(col - 1) * rows + (r - 1)]; };
    // Group blocks start at rows 1, 9 (and 16): the user coefficients in
    // the model rows, zeros in the threshold rows.
    const int start[3] = {0, 8, 15}, P[3] = {3, 2, 4};
    int from = 0;
    for (int q = 0; q < c.groups; ++q) {
      for (int p = 1; p <= P[q]; ++p) EXPECT_EQ(at(start[q] + p, 1), static_cast<float>(from + p));
      for (int t = 1; t <= 5; ++t) EXPECT_EQ(at(start[q] + P[q] + t, 1), 0.0f);
      from += P[q];
    }
    EXPECT_EQ(rhs[0], 2.5f);
    // The thresholds equated, item by item, each later group in turn: rows
    // within a block's thresholds V1 1, 2; V2 3; V3 4, 5.
    std::vector<std::vector<int>> items = {{1, 2}, {3}, {4, 5}};
    if (c.one_for_others) items[2] = {4};
    int col = 1;
    for (const auto& item : items)
      for (int q = 1; q < c.groups; ++q)
        for (int t : item) {
          ++col;
          for (int r = 1; r <= rows; ++r) {
            float want = 0.0f;
            if (r == start[0] + P[0] + t) want = 1.0f;
            if (r == start[q] + P[q] + t) want = -1.0f;
            EXPECT_EQ(at(r, col), want) << "column " << col << " row " << r;
          }
          EXPECT_EQ(rhs[static_cast<std::size_t>(col - 1)], 0.0f);
        }
  }
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// Two groups of 2 and 1 free parameters; items of 2, 1 and 4 categories
// (thresholds 1, 0 and 3, T = 4), two user constraints. Rows by hand:
// group 1 rows 1-2 its parameters, 3 item 1, 4-6 item 3; group 2 row 7,
// 8 item 1, 9-11 item 3. The item seen in one category has no threshold
// and so no equation.
TEST(Gcmcon, TwoUserConstraintsAndAnItemWithoutThresholds) {
  zav::Run run;
  Groups g(run);  // its items and codes, with the counts below
  run.ThresholdTotal = 4;
  run.GroupCounts[0][GC_NFREE - 1] = 2;
  run.GroupCounts[1][GC_NFREE - 1] = 1;
  const std::int32_t ncat[3] = {2, 1, 4};
  const float user[6] = {1.0f, -1.0f, 0.0f, 0.0f, 0.5f, 2.0f}, user_rhs[2] = {0.0f, 3.0f};
  const int rows = 11;
  std::vector<float> C(static_cast<std::size_t>(rows) * 8, 9.0f), rhs(8, 9.0f);
  int n = 2;
  GCMCON(run, rows, n, 2, {user, user_rhs, C.data(), rhs.data()}, false, ncat, g.ISG.data(), g.ISB.data());
  ASSERT_EQ(n, 5);
  const float want[5][11] = {
      {1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // user 1
      {0, 0.5, 0, 0, 0, 0, 2, 0, 0, 0, 0},  // user 2
      {0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0},   // item 1, threshold 1
      {0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0},   // item 3, threshold 1
      {0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0},   // item 3, threshold 2
  };
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < rows; ++r)
      EXPECT_EQ(C[static_cast<std::size_t>(c) * rows + r], want[c][r])
          << "column " << c + 1 << " row " << r + 1;
  const float want_rhs[6] = {0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 9.0f};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(rhs[static_cast<std::size_t>(c)], want_rhs[c]) << c + 1;
  for (int r = 0; r < rows; ++r) EXPECT_EQ(C[5u * rows + r], 9.0f) << "column 6 untouched, row " << r + 1;
}

// REFVAR: dependent V1, V2, V4 and factor F1 (row 4), independent F2
// (ISG's one column). The first non-zero Gamma code decides, else the
// first Beta code of the dependent factors; nothing, or no dependent V,
// is no reference indicator.
TEST(Refvar, GammaThenBetaDecide) {
  zav::Run run;
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 3;
  b.NIF = 1;
  b.M = 4;  // the dependent factor F1 is row and column 4
  const int dependent[3] = {1, 2, 4};
  for (int d = 0; d < 3; ++d) b.DVLIST[d] = dependent[d];
  std::int32_t ISG[4] = {0, 2, 0, 0}, ISB[16] = {0};
  ISB[3 * 4 + 0] = -1;  // V1 <- F1 fixed
  ISB[3 * 4 + 1] = -1;  // V2 <- F1 fixed, but V2 <- F2 free comes first
  const struct {
    int v;
    bool reference;
  } cases[] = {{1, true}, {2, false}, {4, false}, {3, false}};
  for (const auto& c : cases) EXPECT_EQ(REFVAR(run, c.v, ISG, ISB), c.reference) << "V" << c.v;
}

}  // namespace
}  // namespace zav
