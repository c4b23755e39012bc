// CINDEX's index lists and counts; IASAY's run totals and run vectors.
#include "model/code_matrices.h"
#include "model_fixture.h"

namespace zav {
namespace {

std::vector<int> first(const std::vector<std::int32_t>& v, int n) {
  return std::vector<int>(v.begin(), v.begin() + n);
}

TEST(IndexLists, PhiRowsOverTheFullSymmetricMatrix) {
  test::ListingRun lr;
  // One dependent V; independent: one V, two E's (N = 3).
  test::GroupModel g(1, 0, 1, 0, 2, 0);
  g.phi(1, 1, 1.0).phi(2, 1, 0.2).phi(2, 2, 1.0).phi(3, 3, 1.0, false);
  g.gamma(1, 1, 0.5).gamma(1, 2, 1.0, false);
  test::CurrentGroup cg(lr.run, g);
  EXPECT_EQ(first(cg.lower, 3), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(first(cg.nprh, 3), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(first(cg.ipp, 5), (std::vector<int>{1, 2, 1, 2, 3}));
  const BWVarsRecord& b = lr.run.BWVARS;
  EXPECT_EQ(b.MPHAI, 5);
  EXPECT_EQ(b.LGAM, 2);
  EXPECT_EQ(first(cg.ngr, 1), (std::vector<int>{2}));
  EXPECT_EQ(first(cg.lpgr, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(first(cg.ngc, 3), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(first(cg.lpgc, 2), (std::vector<int>{1, 1}));
  EXPECT_EQ(b.HASIV, 1);
  EXPECT_EQ(b.HASDV, 1);
}

TEST(IndexLists, BetaWithoutOffDiagonalCodesAndSavedItems) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  // Group 1: three dependent V's, one F, three E's, no independent V.
  test::GroupModel g(3, 0, 0, 1, 3, 0);
  for (int i = 1; i <= 3; ++i) g.gamma(i, 1, 0.5).gamma(i, 1 + i, 1.0, false);
  test::CurrentGroup cg(run, g);
  const BWVarsRecord& b = run.BWVARS;
  EXPECT_EQ(b.BOFFD, 0);
  EXPECT_EQ(b.LBET, 3);
  EXPECT_EQ(first(cg.nbr, 3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(first(cg.lpbr, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(b.HASIV, 0);
  const std::int32_t* saved = run.GroupCounts[0];
  EXPECT_EQ(std::vector<int>(saved + 18, saved + 24), (std::vector<int>{0, 6, 3, 0, 1, 0}));
  EXPECT_EQ(run.RunTotals.MaxM, 3);
  EXPECT_EQ(run.RunTotals.MaxN, 4);

  // Group 2, larger N, smaller M, with an off-diagonal Beta code: the
  // maxima only rise.
  test::GroupModel g2(2, 0, 2, 1, 2, 0);
  g2.beta(2, 1, 0.5);
  test::CurrentGroup cg2(run, g2, 2);
  EXPECT_EQ(run.BWVARS.BOFFD, 1);
  EXPECT_EQ(run.BWVARS.LBET, 3);
  EXPECT_EQ(first(cg2.nbr, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(first(cg2.lpbr, 3), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(run.GroupCounts[1][GC_BOFFD - 1], 1);
  EXPECT_EQ(run.RunTotals.MaxM, 3);
  EXPECT_EQ(run.RunTotals.MaxN, 5);
  EXPECT_EQ(run.RunTotals.MaxNIFNDF, 1);
}

TEST(IndexLists, ListsPrintAtLevelTwo) {
  test::ListingRun lr;
  lr.run.IDEBUG = 2;
  test::GroupModel g(1, 0, 0, 1, 1, 0);
  g.phi(1, 1, 1.0, false).phi(2, 2, 0.5);
  g.gamma(1, 1, 0.7).gamma(1, 2, 1.0, false);
  test::CurrentGroup cg(lr.run, g);
  const std::vector<std::string> lines = lr.lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], " MPHAI=   2  LGAM=   2  LBET=   1");
  EXPECT_EQ(lines[1], "  ISP (N2):");
  EXPECT_EQ(lines[2], "                1   2");
  EXPECT_EQ(lines[3], "      1        -1");
  EXPECT_EQ(lines[4], "      2         0   1");
  EXPECT_EQ(lines[5], " NPRH(N)-->   1   1");
}

// Two groups with counts only; the value blocks are given per test.
struct TwoGroups {
  test::ListingRun lr;
  test::GroupModel g1{2, 0, 1, 0, 2, 0};
  test::GroupModel g2{2, 0, 1, 0, 2, 0};
  TwoGroups() {
    zav::Run& run = lr.run;
    run.NGRDEF = 2;
    g1.phi(1, 1, 2.0).phi(2, 2, 0.5).phi(3, 3, 0.25, false);
    g1.gamma(1, 1, 0.9).gamma(2, 1, 3.0, false);
    g1.beta(2, 1, 0.4).beta(1, 2, 1.5, false);
    g1.ncons = 2;
    g2.phi(1, 1, 7.0).phi(2, 2, 8.0).phi(3, 3, 9.0);
    g2.gamma(1, 1, 0.6).gamma(2, 1, 0.8);
    g2.beta(2, 1, 0.0);
    g2.ncons = 1;
    g1.store_counts(run, 1);
    g2.store_counts(run, 2);
    run.GroupCounts[1][GC_IADF - 1] = 2;
  }
  // The decoders' block: per group PHIR, PHIR1, GAMR, GAMR1, BETR, BETR1,
  // signs as written; group 2's free Beta starts from run parameter 4 (group
  // 1's free Beta).
  std::vector<double> written() const {
    return {2.0, 0.5, 0.25, 0.9, 3.0, 0.4, 1.5, 7.0, 8.0, 9.0, 0.6, 0.8, -10004.0};
  }
};

TEST(RunVectors, TwoGroupsAreLaidOutWithBetaNegated) {
  TwoGroups t;
  zav::Run& run = t.lr.run;
  std::vector<double> x = t.written();
  std::vector<double> free(x.size()), fixed(x.size());
  run.CorrelationStructureCount = 1;
  int ntot = 0, flag = 0, jlpgbx = 0;
  IASAY(run, nullptr, ntot, x.data(), free.data(), fixed.data(), flag, jlpgbx);
  EXPECT_EQ(run.RunTotals.JLPGB, 4 + 6);
  EXPECT_EQ(jlpgbx, 3);
  EXPECT_EQ(run.RunTotals.JNCON, 3);
  EXPECT_EQ(ntot, 3 + 3);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(run.CorrelationStructureCount, 4);
  const std::vector<double> expected = {2.0,  0.5, 0.9, -0.4,                 // group 1 free
                                        7.0,  8.0, 9.0, 0.6,  0.8, -10004.0,  // group 2 free
                                        0.25, 3.0, -1.5};                     // fixed
  EXPECT_EQ(x, expected);
  // Group 2's GAMR starts at NFREE(1) + NPHIR(2) + 1 = 8.
  EXPECT_EQ(x[7], 0.6);
  // The chained Beta start of group 2 becomes group 1's held value.
  FILLEQ(run, x.data(), 4, 6);
  EXPECT_EQ(x[9], -0.4);
}

TEST(RunVectors, TotalsPrintAtLevelNine) {
  TwoGroups t;
  zav::Run& run = t.lr.run;
  run.IDEBUG = 9;
  run.GroupCounts[1][GC_IADF - 1] = 1;
  std::vector<double> x = t.written(), free(x.size()), fixed(x.size());
  int ntot = 0, flag = 0, jlpgbx = 0;
  IASAY(run, nullptr, ntot, x.data(), free.data(), fixed.data(), flag, jlpgbx);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(run.CorrelationStructureCount, 0);
  EXPECT_EQ(t.lr.lines(),
            (std::vector<std::string>{" NDFS+NINFS   =   0", " IR+NDFS+NINFS=   6", " JNCON        =   3",
                                      " JLPGB        =  10", " JLPGBX       =   3"}));
}

}  // namespace
}  // namespace zav
