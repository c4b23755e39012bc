// The independence model rewrite of a group.
#include "robust/independence_model.h"

#include <gtest/gtest.h>

#include "robust_fixture.h"

namespace zav {
namespace {

using testing::pk;

// CFA4's structure: V1-V4 = *F1 + E1-E4, F1 = 1, E1-E4 = *. Parameters:
// the four error variances (Phi), then the four loadings (Gamma).
IndependenceModelData cfa4(Run& run) {
  testing::one_factor_group(run, 4);
  BWVarsRecord& b = run.BWVARS;
  b.NFPHI = 4;
  b.NFGAM = 4;
  b.NFREE = 8;
  b.NCASES = 200;
  IndependenceModelData d;
  IndependenceGroup g;
  g.isp.assign(15, 0);
  g.isp[pk(1, 1)] = -1;
  for (int k = 2; k <= 5; ++k) g.isp[pk(k, k)] = k - 1;
  g.isg.assign(20, 0);
  for (int i = 1; i <= 4; ++i) {
    g.isg[i - 1] = i;                                     // loading on F1
    g.isg[static_cast<std::size_t>(i) * 4 + i - 1] = -1;  // error E_i
  }
  g.isb.assign(16, 0);
  for (int i = 0; i < 4; ++i) g.isb[i * 4 + i] = -1;
  g.moments = testing::cfa4_S();
  g.weight = g.moments;
  d.groups.push_back(g);
  d.free_values = {.424648, .472626, .722369, .770659, .758519, .726205, .526907, .478895};
  d.lower.assign(8, -1e30f);
  d.upper.assign(8, 1e30f);
  d.descriptors.assign(8, 0);
  run.RunTotals.JLPGB = 8;
  return d;
}

TEST(IndependenceModel, OneFreeVariancePerMeasuredVariable) {
  zav::Run run;
  IndependenceModelData d = cfa4(run);
  INDMDL(run, d);
  const BWVarsRecord& b = run.BWVARS;
  EXPECT_EQ(b.NDV, 4);
  EXPECT_EQ(b.NE, 4);
  EXPECT_EQ(b.NIF + b.NDF + b.NIV + b.ND, 0);
  EXPECT_EQ(run.RunTotals.JLPGB, 4);
  const IndependenceGroup& g = d.groups[0];
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(g.isp[pk(i, i)], i);
    for (int j = 1; j < i; ++j) EXPECT_EQ(g.isp[pk(i, j)], 0);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(g.isg[(j - 1) * 4 + i - 1], i == j ? -1 : 0);
      EXPECT_EQ(g.isb[(j - 1) * 4 + i - 1], i == j ? -1 : 0);
    }
  }
  EXPECT_EQ(d.free_values, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
  EXPECT_EQ(d.descriptors, (std::vector<std::int32_t>{1001001, 1002002, 1003003, 1004004}));
  EXPECT_EQ(run.count(1, GC_NFREE), 4);
  EXPECT_EQ(run.count(1, GC_NFGAM), 0);
}

TEST(IndependenceModel, ConstraintsOnErrorVariancesSurviveOthersAreDropped) {
  zav::Run run;
  IndependenceModelData d = cfa4(run);
  // E1 - E2 = 0 (old parameters 1, 2) and E3 - loading of V1 = 0 (3, 5).
  d.constraints.assign(16, 0.0f);
  d.constraints[0] = 1.0f;
  d.constraints[1] = -1.0f;
  d.constraints[8 + 2] = 1.0f;
  d.constraints[8 + 4] = -1.0f;
  d.constants = {0.0f, 0.5f};
  run.RunTotals.JNCON = 2;
  INDMDL(run, d);
  EXPECT_EQ(run.RunTotals.JNCON, 1);
  ASSERT_EQ(d.constraints.size(), 4u);
  EXPECT_EQ(d.constraints, (std::vector<float>{1.0f, -1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(d.constants, (std::vector<float>{0.0f}));
  EXPECT_EQ(run.BWVARS.NCONST, 1);
}

TEST(IndependenceModel, ErrorVarianceFixedAtZeroBecomesTheSampleVariance) {
  zav::Run run;
  IndependenceModelData d = cfa4(run);
  d.groups[0].moments[pk(2, 2)] = 2.5;  // V2's variance
  d.groups[0].isp[pk(3, 3)] = 0;        // E2 fixed at 0
  for (int k = 4; k <= 5; ++k) d.groups[0].isp[pk(k, k)] = k - 2;
  run.BWVARS.NFPHI = 3;
  run.BWVARS.NFREE = 7;
  d.free_values.erase(d.free_values.begin() + 1);
  INDMDL(run, d);
  const IndependenceGroup& g = d.groups[0];
  EXPECT_EQ(g.isp[pk(2, 2)], -2);  // fixed value 1 of the Phi block
  EXPECT_EQ(d.fixed_values, (std::vector<double>{2.5}));
  EXPECT_EQ(run.RunTotals.JLPGB, 3);
}

TEST(IndependenceModel, AuxiliaryCovarianceIsFreeWithStartZero) {
  zav::Run run;
  IndependenceModelData d = cfa4(run);
  // V2 auxiliary: the user's model has its error covariance with E1 free.
  run.BWVARS.AuxiliaryList[0] = 2;
  run.BWVARS.AuxiliaryList[kMaxListVariables] = 1;
  IndependenceGroup& g = d.groups[0];
  for (int k = 2; k <= 5; ++k) g.isp[pk(k, k)] = k - 1;
  g.isp[pk(3, 2)] = 5;
  run.BWVARS.NFPHI = 5;
  run.BWVARS.NFREE = 9;
  d.free_values.insert(d.free_values.begin() + 4, 0.1);
  INDMDL(run, d);
  // New Phi in packed order: (1,1), (2,1) covariance, (2,2), (3,2), (3,3), (4,2), (4,4).
  EXPECT_GT(d.groups[0].isp[pk(2, 1)], 0);
  EXPECT_EQ(d.groups[0].isp[pk(3, 1)], 0);
  EXPECT_EQ(d.free_values[1], 0.0);
  EXPECT_EQ(d.descriptors[1], 1002001);
}

TEST(IndependenceModel, MeanStructureFixesTheConstantAndIndependentMeans) {
  zav::Run run;
  BWVarsRecord& b = run.BWVARS;
  // V1 = *V2 + *V999 + E1 with V2 and V999 independent V's.
  b.IANALY = 1;
  b.NDV = 1;
  b.DVLIST[0] = 1;
  b.NIV = 2;
  b.IVLIST[0] = 2;
  b.IVLIST[1] = 999;
  b.NE = 1;
  b.ELIST[0] = 1;
  b.M = 1;
  b.N = 3;
  b.NFPHI = 2;
  b.NFGAM = 2;
  b.NFREE = 4;
  IndependenceModelData d;
  IndependenceGroup g;
  g.isp = {1, 0, -1, 0, 0, 2};
  g.isg = {1, 2, -1};
  g.isb = {-1};
  // Moments (V1, V2, V999): means 2 and 3 in the last row.
  g.moments = {5.0, 6.5, 10.0, 2.0, 3.0, 1.0};
  d.groups.push_back(g);
  d.free_values = {1.0, 1.0, 0.5, 1.5};
  run.RunTotals.JLPGB = 4;
  INDMDL(run, d);
  const IndependenceGroup& n = d.groups[0];
  EXPECT_EQ(b.NDV, 2);
  EXPECT_EQ(b.NIV, 1);
  EXPECT_EQ(b.IVLIST[0], 999);
  EXPECT_EQ(n.isp[0], -1);        // V999's variance fixed at 1
  EXPECT_EQ(n.isp[pk(2, 2)], 1);  // V1's variance
  EXPECT_EQ(n.isp[pk(3, 3)], 2);  // V2's variance
  EXPECT_EQ(n.isg[0], 1);         // V1's intercept free
  EXPECT_EQ(n.isg[1], -2);        // V2's intercept fixed at its mean
  EXPECT_EQ(d.fixed_values, (std::vector<double>{3.0}));
  // Variances 5 - 2^2 and 10 - 3^2, then the intercept start 2.
  EXPECT_EQ(d.free_values, (std::vector<double>{1.0, 1.0, 2.0}));
  EXPECT_EQ(d.descriptors[2], 2001001);
}

TEST(IndependenceModel, SeveralGroupsKeepCrossGroupConstraintsInTheLastGroup) {
  zav::Run run;
  run.NGRDEF = 2;
  // Two groups of V1 = *F1 + E1; V2 = *F1 + E2 (F1 = 1): per group the two
  // error variances, then the two loadings.
  IndependenceModelData d;
  for (int g = 1; g <= 2; ++g) {
    const int items[18] = {2, 0, 0, 1, 2, 0, 2, 2, 0, 0, 0, 0, 4, 0, 0, 100, 0, 0};
    for (int k = 0; k < 18; ++k) run.count(g, k + 1) = items[k];
    IndependenceGroup grp;
    grp.isp = {-1, 0, 1, 0, 0, 2};
    grp.isg = {1, 2, -1, 0, 0, -1};
    grp.isb = {-1, 0, 0, -1};
    grp.moments = {1.0, 0.4, g == 1 ? 2.0 : 3.0};
    d.groups.push_back(grp);
  }
  // Lists: per group DV (1, 2), IF (1), E (1, 2).
  d.lists = {1, 2, 1, 1, 2, 1, 2, 1, 1, 2};
  d.free_values = {.5, .6, .7, .8, .5, .6, .7, .8};
  // E1 of group 1 equal to E1 of group 2; a loading of group 2 equal to 0.5.
  d.constraints.assign(16, 0.0f);
  d.constraints[0] = 1.0f;
  d.constraints[4] = -1.0f;
  d.constraints[8 + 6] = 1.0f;
  d.constants = {0.0f, 0.5f};
  run.RunTotals.JLPGB = 8;
  run.RunTotals.JNCON = 2;
  INDMDL(run, d);
  EXPECT_EQ(run.RunTotals.JLPGB, 4);
  EXPECT_EQ(run.RunTotals.JNCON, 1);
  EXPECT_EQ(d.constraints, (std::vector<float>{1.0f, 0.0f, -1.0f, 0.0f}));
  EXPECT_EQ(run.count(1, GC_NCONST), 0);
  EXPECT_EQ(run.count(2, GC_NCONST), 1);
  EXPECT_EQ(d.lists, (std::vector<std::int32_t>{1, 2, 1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(d.free_values, (std::vector<double>{1.0, 2.0, 1.0, 3.0}));
  EXPECT_EQ(run.BWVARS.NDV, 2);  // group 1 current again
  EXPECT_EQ(run.BWVARS.NE, 2);
}

}  // namespace
}  // namespace zav
