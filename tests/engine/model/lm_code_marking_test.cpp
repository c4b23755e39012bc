// GENBET and GENPHI: the LM test's marks, with and without BLOCK and LAG.
#include "model/lm_code_marking.h"

#include "constraint_fixture.h"

namespace zav {
namespace {

// Four dependent V's with their E's; Beta: V2 = *V1 (free), V4 = 0.7 V3
// (fixed value).
test::GroupModel beta_group() {
  test::GroupModel g(4, 0, 0, 0, 4, 0);
  for (int i = 1; i <= 4; ++i) g.gamma(i, i, 1.0, false).phi(i, i, 1.0);
  g.beta(2, 1, 0.5).beta(4, 3, 0.7, false);
  return g;
}

struct Marked {
  std::vector<std::int32_t> out;
  int count = 0;
  int M = 0;
  int at(int i, int j) const { return out[(j - 1) * M + (i - 1)]; }
};

Marked mark_beta(Run& run, const test::GroupModel& g, int icode, const std::vector<std::int32_t>& vlist,
                 int i1 = 1, int i2 = 4, int j1 = 1, int j2 = 4) {
  Marked m;
  m.M = g.M();
  m.out.assign(g.isb.size(), 777);
  GENBET(run, icode, m.M, m.count, g.isb.data(), m.out.data(), BlockRange{i1, i2, j1, j2},
         vlist.empty() ? nullptr : vlist.data());
  return m;
}

void set_blocks(Run& run, std::vector<int> sizes, std::vector<int> lags) {
  run.NOYESV = 1;
  run.IDXV = static_cast<int>(sizes.size());
  for (std::size_t b = 0; b < sizes.size(); ++b) run.IDXVL[b] = sizes[b];
  run.LAG = static_cast<int>(lags.size());
  for (std::size_t k = 0; k < lags.size(); ++k) run.LIST[k] = lags[k];
}

TEST(LmCodeMarking, BetaWithoutBlocks) {
  test::ListingRun lr;
  const test::GroupModel g = beta_group();
  // In SET: every fixed zero gets the stage; the diagonal is -1, uncounted.
  Marked m = mark_beta(lr.run, g, 3, {});
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const int want = i == j ? -1 : (i == 2 && j == 1) ? 50 : (i == 4 && j == 3) ? 2000 : 3;
      EXPECT_EQ(m.at(i, j), want) << i << "," << j;
    }
  EXPECT_EQ(m.count, 12);
  // Not in SET: only the existing elements, the diagonal uncounted.
  m = mark_beta(lr.run, g, 0, {});
  EXPECT_EQ(m.at(2, 1), 50);
  EXPECT_EQ(m.at(4, 3), 2000);
  EXPECT_EQ(m.at(1, 2), 0);
  EXPECT_EQ(m.at(3, 3), -1);
  EXPECT_EQ(m.count, 2);
  // Elements outside the block are left alone.
  m = mark_beta(lr.run, g, 3, {}, 2, 3, 1, 2);
  EXPECT_EQ(m.at(2, 1), 50);
  EXPECT_EQ(m.at(3, 2), 3);
  EXPECT_EQ(m.at(1, 1), 777);
  EXPECT_EQ(m.at(4, 3), 777);
  EXPECT_EQ(m.at(2, 3), 777);
  EXPECT_EQ(m.count, 3);
}

TEST(LmCodeMarking, BetaBlocksAndLags) {
  test::ListingRun lr;
  const test::GroupModel g = beta_group();
  // BLOCK = (V1,V2),(V3,V4): no path from the later block is tested.
  set_blocks(lr.run, {2, 2}, {});
  Marked m = mark_beta(lr.run, g, 3, {1, 2, 3, 4});
  EXPECT_EQ(m.at(1, 3), 0);  // V3 -> V1
  EXPECT_EQ(m.at(2, 4), 0);
  EXPECT_EQ(m.at(3, 1), 3);  // V1 -> V3
  EXPECT_EQ(m.at(1, 2), 3);  // within a block
  EXPECT_EQ(m.at(2, 1), 50);
  EXPECT_EQ(m.count, 8);

  // BLOCK = (V1),(V2),(V3), LAG = 1; V4 is in no block (block 0).
  set_blocks(lr.run, {1, 1, 1}, {1});
  m = mark_beta(lr.run, g, 3, {1, 2, 3});
  EXPECT_EQ(m.at(3, 2), 3);  // neighbouring blocks
  EXPECT_EQ(m.at(3, 1), 0);  // two blocks apart
  EXPECT_EQ(m.at(1, 4), 3);  // a predictor in no block, one block below
  EXPECT_EQ(m.at(2, 4), 0);  // two below: LAG excludes it
  EXPECT_EQ(m.at(4, 1), 0);  // a dependent in no block, predictor in block 1
  EXPECT_EQ(m.at(4, 3), 2000);
  EXPECT_EQ(m.at(4, 4), -1);
}

// V1 = F1 + E1, V2 = *F1 + E2; independent F1 (1), E1 (2), E2 (3); the
// variance of F1 fixed at 1, those of E1 and E2 free.
test::GroupModel phi_group() {
  test::GroupModel g(2, 0, 0, 1, 2, 0);
  g.phi(1, 1, 1.0, false).phi(2, 2, 1.0).phi(3, 3, 1.0);
  g.gamma(1, 1, 1.0, false).gamma(2, 1, 0.5).gamma(1, 2, 1.0, false).gamma(2, 3, 1.0, false);
  return g;
}

std::vector<std::int32_t> mark_phi(Run& run, const test::GroupModel& g, int icode,
                                   const std::vector<std::int32_t>& vlist, int& count) {
  std::vector<std::int32_t> out(g.isp.size(), 777);
  count = 0;
  GENPHI(run, icode, count, g.isp.data(), out.data(), g.isg.data(), BlockRange{1, 3, 1, 3},
         vlist.empty() ? nullptr : vlist.data());
  return out;
}

TEST(LmCodeMarking, PhiMarks) {
  test::ListingRun lr;
  test::GroupModel g = phi_group();
  test::CurrentGroup cg(lr.run, g);
  int count = 0;
  // Packed by rows: (1,1) (2,1) (2,2) (3,1) (3,2) (3,3).
  EXPECT_EQ(mark_phi(lr.run, g, 5, {}, count), (std::vector<std::int32_t>{2000, 5, 50, 5, 5, 50}));
  EXPECT_EQ(count, 6);
  // The variance fixed at 1 is an existing element and counts.
  EXPECT_EQ(mark_phi(lr.run, g, 0, {}, count), (std::vector<std::int32_t>{2000, 0, 50, 0, 0, 50}));
  EXPECT_EQ(count, 3);
  // Blocks (V1), (V2, F1) with LAG = 1: E1 and E2 are blocked through V1
  // and V2; F1 is named as independent position 1.
  set_blocks(lr.run, {1, 2}, {1});
  EXPECT_EQ(mark_phi(lr.run, g, 5, {1, 2, -1}, count), (std::vector<std::int32_t>{2000, 5, 50, 0, 5, 50}));
  EXPECT_EQ(count, 5);
}

}  // namespace
}  // namespace zav
