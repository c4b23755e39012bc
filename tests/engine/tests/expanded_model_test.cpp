// The expanded model of the LM test on hand-built code matrices (the hs9
// factor model and a two-block path model), and the LM test on
// constraints on hand-made multipliers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../report/report_fixture.h"
#include "tests/lm_model.h"
#include "tests/tests_internal.h"

namespace zav {
namespace {

using testing::ReportRun;
using testing::rtrim;

long pk(int i, int j) { return i >= j ? static_cast<long>(i) * (i - 1) / 2 + j - 1 : pk(j, i); }

// hs9: V1-V9 on F1-F3 (three each, free), F variances fixed at 1, F
// covariances free, E1-E9 free with unit paths. Independent order F1-F3,
// E1-E9; dependent V1-V9.
struct Hs9Model {
  std::vector<std::int32_t> ISP, ISG, ISB;
  std::vector<double> CE, FIXED;
  std::vector<float> PMIN, PMAX;
  Hs9Model(Run& run) {
    BWVarsRecord& b = run.BWVARS;
    b.NDV = 9;
    b.NIF = 3;
    b.NE = 9;
    b.M = 9;
    b.N = 12;
    for (int i = 0; i < 9; ++i) b.DVLIST[i] = i + 1, b.ELIST[i] = i + 1;
    for (int i = 0; i < 3; ++i) b.IFLIST[i] = i + 1;
    ISP.assign(78, 0);
    int k = 0;
    for (int i = 1; i <= 3; ++i) ISP[pk(i, i)] = -1;
    ISP[pk(2, 1)] = ++k;
    ISP[pk(3, 1)] = ++k;
    ISP[pk(3, 2)] = ++k;
    for (int i = 4; i <= 12; ++i) ISP[pk(i, i)] = ++k;
    b.NFPHI = k;
    ISG.assign(9 * 12, 0);
    for (int i = 1; i <= 9; ++i) {
      ISG[static_cast<long>((i - 1) / 3) * 9 + (i - 1)] = i;
      ISG[static_cast<long>(3 + i - 1) * 9 + (i - 1)] = -1;
    }
    b.NFGAM = 9;
    ISB.assign(81, 0);
    for (int i = 0; i < 9; ++i) ISB[i * 9 + i] = -1;
    b.NFREE = b.NFPHI + b.NFGAM;
    CE.assign(b.NFREE, 0.5);
    PMIN.assign(b.NFREE, -1e30f);
    PMAX.assign(b.NFREE, 1e30f);
  }
};

TEST(ExpandedModel, Hs9DefaultSets) {
  zav::Run run;
  Hs9Model h(run);
  LmGroupModel m;
  MODPAT(run, h.ISP.data(), h.ISG.data(), h.ISB.data(), m, nullptr);
  EXPECT_EQ(m.NFRPM, 15);
  EXPECT_EQ(m.NFRGM, 27);
  EXPECT_EQ(m.LPGBM, 42);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(m.ISPM[pk(i, i)], 2000);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(m.ISGM[static_cast<long>(3 + i - 1) * 9 + (i - 1)], -1) << "E" << i;
    EXPECT_EQ(m.ISGM[static_cast<long>((i - 1) / 3) * 9 + (i - 1)], 50);
    EXPECT_EQ(m.ISGM[static_cast<long>(((i - 1) / 3 + 1) % 3) * 9 + (i - 1)],
              2012);  // a fixed-zero loading of set GVF
  }
  h.PMIN[3] = 0.25f;  // the model's own bound of the E1 variance
  number_expanded_model(run, h.ISP.data(), h.ISG.data(), h.ISB.data(), m, h.CE.data(), nullptr, h.PMIN.data(),
                        h.PMAX.data());
  EXPECT_EQ(m.LGAMM, 36);
  EXPECT_EQ(m.LBETM, 9);
  EXPECT_EQ(m.MPHAIM, 18);
  ASSERT_EQ(m.LPGBM, 42);
  // The factor variances start at their fixed value 1, as candidates with
  // lower bound 0; the free parameters keep the model's own bounds.
  int candidates = 0;
  for (int k = 0; k < 42; ++k)
    if (m.FIXFRM[k] != 0) ++candidates;
  EXPECT_EQ(candidates, 21);
  EXPECT_EQ(m.CEM[m.ISPM[pk(1, 1)] - 1], 1.0);
  EXPECT_EQ(m.PMINM[m.ISPM[pk(1, 1)] - 1], 0.0f);
  EXPECT_EQ(m.PMINM[m.ISPM[pk(4, 4)] - 1], 0.25f);
  EXPECT_EQ(m.PMINM[m.ISPM[pk(2, 1)] - 1], -1e30f);
}

TEST(ExpandedModel, AprioriAndNofreeEntries) {
  zav::Run run;
  Hs9Model h(run);
  run.LMTINF.JLMAPR = 1;
  run.LMTINF.NLMAPR = 3;
  run.LMTINF.JLMFRE = 1;
  run.LMTINF.NLMFRE = 1;
  // NOFREE (F1,F1), fixed at 1 in the model; APRIORI (V1,F1) free,
  // (V9,F1) a fixed zero, and a Beta diagonal (V1,V1), which is ignored.
  const std::int32_t list[] = {1000000 + 1001, 2000000 + 1001, 2000000 + 9001, 3000000 + 1001};
  LmGroupModel m;
  MODPAT(run, h.ISP.data(), h.ISG.data(), h.ISB.data(), m, nullptr);
  NOFAPR(run, h.ISP.data(), h.ISG.data(), h.ISB.data(), m, list, 1, 1);
  EXPECT_EQ(m.ISGM[0], 1001);
  EXPECT_EQ(m.ISGM[8], 1002);
  EXPECT_EQ(m.ISBM[0], -1);
  EXPECT_EQ(m.ISPM[0], -1);  // the model's code back
  EXPECT_EQ(m.NFRPM, 14);
  EXPECT_EQ(m.NFRGM, 27);
  number_expanded_model(run, h.ISP.data(), h.ISG.data(), h.ISB.data(), m, h.CE.data(), nullptr, h.PMIN.data(),
                        h.PMAX.data());
  // The NOFREE element is numbered nowhere: counts, numbering, FIXFRM, the
  // start values and the bounds agree.
  EXPECT_EQ(m.LPGBM, 41);
  EXPECT_EQ(m.FIXFRM.size(), 41u);
  EXPECT_EQ(m.CEM.size(), 41u);
  EXPECT_EQ(m.PMINM.size(), 41u);
  EXPECT_EQ(m.ISPM[0], -1);
  int maxp = 0;
  for (std::int32_t c : m.ISPM) maxp = std::max(maxp, static_cast<int>(c));
  EXPECT_EQ(maxp, 14);
  // The free (V1,F1) stays a free parameter; (V9,F1) is a stage-1
  // candidate at 0.
  const int v1 = m.NFRPM + m.ISGM[0], v9 = m.NFRPM + m.ISGM[8];
  EXPECT_EQ(m.FIXFRM[v1 - 1], 0);
  EXPECT_EQ(m.FIXFRM[v9 - 1], 1002);
  EXPECT_EQ(m.CEM[v9 - 1], 0.0);
}

// Two blocks, LAG=1: V1 and V3 in block 1, V2 and V4 in block 2; V2 and
// V3 dependent (positions 1, 2), V1 and V4 independent (1, 2).
TEST(ExpandedModel, BlockAndLag) {
  zav::Run run;
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 2;
  b.NIV = 2;
  b.NE = 2;
  b.M = 2;
  b.N = 4;
  std::vector<std::int32_t> ISP(10, 0), ISG(8, 0), ISB(4, 0);
  ISP[pk(1, 1)] = 1;
  ISP[pk(2, 2)] = 2;
  ISP[pk(3, 3)] = 3;
  ISP[pk(4, 4)] = 4;
  b.NFPHI = 4;
  b.NFREE = 4;
  ISG[2 * 2 + 0] = -1;  // V2 <- E2
  ISG[3 * 2 + 1] = -1;  // V3 <- E3
  ISB[0] = ISB[3] = -1;
  run.NOYESV = 1;
  run.IDXV = 2;
  run.IDXVL[0] = 2;
  run.IDXVL[1] = 2;
  run.LAG = 1;
  run.LIST[0] = 1;
  const std::int32_t blocks[] = {-1, 2, 1, -2};
  LmGroupModel m;
  MODPAT(run, ISP.data(), ISG.data(), ISB.data(), m, blocks);
  EXPECT_EQ(m.ISGM[0 * 2 + 0], 2011);  // V2 (block 2) <- V1 (block 1): tested
  EXPECT_EQ(m.ISGM[1 * 2 + 1], 0);     // V3 (block 1) <- V4 (block 2): not tested
}

TEST(ConstraintTest, VarianceThatIsNotANumber) {
  ReportRun t;
  zav::Run& run = t.run;
  run.STPTST.CHIMUL = 100.0f;
  run.RunTotals.JLPGB = 3;
  run.RunTotals.JNCON = 2;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double V[3] = {0.5, 0.0, nan};
  const double lambda[2] = {0.1, 0.2};
  const float cc[2] = {0, 0};
  LMCON(run, false, 2, V, lambda, cc);
  const auto l = t.listing();
  // 100 x 0.01 / 0.5 = 2.000, change 0.2.
  EXPECT_GE(testing::find_prefix(l, "    1    CONSTR:    1       2.000       0.157      0.200"), 0);
  EXPECT_GE(testing::find_line(l, "    2    CONSTR:    2   NOT TESTED DUE TO NUMERICAL PROBLEMS."), 0);
}

// A constraint of 1500 characters: the next one is found behind its ";".
TEST(ConstraintTest, LongConstraintLeavesTheNextIntact) {
  ReportRun t;
  zav::Run& run = t.run;
  run.NGRDEF = 1;
  run.BWVARS.NCONST = 2;
  std::string first = "(V1,V1)";
  while (first.size() < 1490) first += "+(V1,V1)";
  first += "-(V2,V2)=0;";
  const std::string text = first + "(V3,V3)-(V4,V4)=0;";
  run.CMDTXT.replace(100, text.size(), text);
  run.ConstraintTextStart = {101};
  LABCON(run);
  const auto l = t.listing();
  EXPECT_GE(testing::find_line(l, "          CONSTR:    2   (V3,V3)-(V4,V4)=0;"), 0);
  EXPECT_EQ(l.front().substr(0, 32), "          CONSTR:    1   (V1,V1)");
}

}  // namespace
}  // namespace zav
