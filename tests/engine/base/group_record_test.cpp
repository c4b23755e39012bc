// The current-group record: RECVAR's lists and derived sizes, SMPLNO and
// GPLIST.
#include "base/base.h"
#include "support/listing_run.h"

namespace zav {
namespace {

// Checks how the record of the current group is built from the run's tables. The helper here takes
// 1-based group and item numbers, as the GC_ constants are, and changes just the items it is
// given. RECVAR turns those counts, the option word and a run-wide list into the lists and sizes
// in BWVARS; GPLIST depends on those sizes, so RECVAR has to run first. SMPLNO works apart from
// that record, turning a run-wide parameter number into a group and a position within it.
void counts(Run& run, int g, std::initializer_list<std::pair<int, int>> items) {
  for (auto [item, value] : items) run.GroupCounts[g - 1][item - 1] = value;
}

TEST(Recvar, CategoricalDependentVariables) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  counts(run, 1, {{GC_NDV, 4}, {GC_NIF, 1}, {GC_NE, 4}});
  run.GroupOptionWords[0] = 2 * 64;  // two categorical variables
  // The list runs through four dependent variables, one factor and four errors; a minus sign marks
  // a categorical variable and is dropped when stored.
  const std::int32_t lists[9] = {3, -5, 8, -2, 1, 1, 2, 3, 4};
  RECVAR(run, 1, lists, 1);
  const BWVarsRecord& b = run.BWVARS;
  EXPECT_EQ(std::vector<int>(b.DVLIST, b.DVLIST + 4), (std::vector<int>{3, 5, 8, 2}));
  EXPECT_EQ(b.CategoricalList[0], 5);
  EXPECT_EQ(b.CategoricalList[1], 2);
  EXPECT_EQ(b.CategoricalList[200], 2);
  EXPECT_EQ(b.IFLIST[0], 1);
  EXPECT_EQ(std::vector<int>(b.ELIST, b.ELIST + 4), (std::vector<int>{1, 2, 3, 4}));
  RECVAR(run, 1, lists, -1);
  // With -1 the categorical variables come first, in reverse list order (2, 5), and the others
  // follow in their own order.
  EXPECT_EQ(std::vector<int>(b.DVLIST, b.DVLIST + 4), (std::vector<int>{2, 5, 3, 8}));
  EXPECT_EQ(run.NERR, 0);
}

TEST(Recvar, ListsOfALaterGroupFollowAuxiliaryLists) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 2;
  counts(run, 1, {{GC_NDV, 1}, {GC_NIV, 1}});
  run.GroupAuxCounts[0] = 2;
  counts(run, 2, {{GC_NDV, 2}});
  // Group 1 takes 1 + 1 + 2 = 4 entries, so group 2 starts at the 4. Leaving the auxiliaries out
  // of the offset would give it 7 and 9.
  const std::int32_t lists[] = {1, 2, 7, 9, 4, 6};
  RECVAR(run, 2, lists, 1);
  EXPECT_EQ(run.BWVARS.DVLIST[0], 4);
  EXPECT_EQ(run.BWVARS.DVLIST[1], 6);
  // Groups may be loaded in any order, as each call replaces the record.
  RECVAR(run, 1, lists, 1);
  EXPECT_EQ(run.BWVARS.AuxiliaryList[0], 7);
  EXPECT_EQ(run.BWVARS.AuxiliaryList[1], 9);
  EXPECT_EQ(run.BWVARS.NAUX, 2);
}

TEST(Recvar, CategoricalCountMismatchInSeveralGroups) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 2;
  counts(run, 1, {{GC_NDV, 2}});
  run.GroupOptionWords[0] = 64;  // one announced, none in the list
  const std::int32_t lists[] = {1, 2};
  RECVAR(run, 1, lists, 1);
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(lr.lines(), (std::vector<std::string>{" *** PROGRAM ERROR IN COUNTING CATEGORICAL VARIABLES."}));
  run.NGRDEF = 1;  // one group: not checked
  RECVAR(run, 1, lists, 1);
  // The count stays at 1, so the second call added no error.
  EXPECT_EQ(run.NERR, 1);
}

TEST(Recvar, DerivedSizesAndOptionWord) {
  const struct {
    int ianaly, missing_mode, naux, svextv;
    int nvobs, ncasev;
  } cases[] = {
      {0, 1, 0, 0, 5, 5},   // plain
      {1, 1, 0, 0, 4, 4},   // MOMENT: V999 is among the V's
      {12, 1, 0, 0, 4, 4},  // RM
      {0, 1, 0, 3, 5, 6},   // a variable carried with each case
      {0, 6, 2, 0, 5, 7},   // MISSING=TS: auxiliaries + observed
  };
  for (const auto& c : cases) {
    test::ListingRun lr;
    zav::Run& run = lr.run;
    counts(run, 1, {{GC_NDV, 3}, {GC_NIV, 2}, {GC_NIF, 1}, {GC_NE, 3}, {GC_IANALY, c.ianaly}, {GC_IVB, 9}});
    run.GroupAuxCounts[0] = c.naux;
    run.SPECIFICATIONS.MissingMode = c.missing_mode;
    run.SAVOPT.SVEXTV = c.svextv;
    // The word is 2 + 4 + 24 = 30: the two low bits give 2, the next bit gives 1, and the part
    // from 8 up gives 3. The categorical count starts at 64 and is 0 here.
    run.GroupOptionWords[0] = 2 + 4 * 1 + 8 * 3;  // HK=AV, robust, raw data
    RECVAR(run, 1, run.WORK.data(), 0);
    const BWVarsRecord& b = run.BWVARS;
    EXPECT_EQ(b.M, 3);
    // N adds independent variables, factors and errors, 2 + 1 + 3, while NV is 3 + 2. The packed
    // sizes follow as 5*6/2 = 15 and 6*7/2 = 21.
    EXPECT_EQ(b.N, 6);
    EXPECT_EQ(b.NV, 5);
    EXPECT_EQ(b.NV2, 15);
    EXPECT_EQ(b.N2, 21);
    EXPECT_EQ(b.NVOBS, c.nvobs) << c.ianaly;
    // SVEXTV = 3 adds one value per case, not three: 5 + 1 = 6. The two auxiliaries give 2 + 5 =
    // 7.
    EXPECT_EQ(b.NCASEV, c.ncasev) << c.ianaly << " " << c.missing_mode;
    EXPECT_EQ(run.SPECIFICATIONS.KanoCorrection, 2);
    EXPECT_EQ(run.SPECIFICATIONS.JROBST, 1);
    EXPECT_EQ(run.SPECIFICATIONS.INDATA, 3);
    EXPECT_EQ(run.SPECIFICATIONS.IVB, 9);
  }
}

TEST(Recvar, CaseBlocksOfThirty) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  // The block count rounds up, so 30 variables fit in one block and the 31st opens a second.
  for (auto [nv, blocks] : {std::pair{30, 1}, std::pair{31, 2}, std::pair{1, 1}, std::pair{60, 2}}) {
    counts(run, 1, {{GC_NDV, nv}});
    RECVAR(run, 1, run.WORK.data(), 0);
    EXPECT_EQ(run.BWVARS.NCASEB, blocks) << nv;
  }
}

// Mode -1 walks the model's free parameters of each group, mode 0 the LM
// test's expanded-model sizes (LPGBM, item 4 of each group's LMGRP record).
TEST(Smplno, FindsTheGroupOfAParameter) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 3;
  counts(run, 1, {{GC_NFREE, 4}});
  counts(run, 2, {{GC_NFREE, 3}});
  counts(run, 3, {{GC_NFREE, 2}});
  // The fourth field gives sizes 6, 5 and 1, chosen to differ from the free counts 4, 3 and 2 so
  // that a mix-up of modes shows.
  run.LMGRP = {{0, 0, 0, 6, 0, 0, 0}, {0, 0, 0, 5, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0}};
  const struct {
    // Earlier groups' sizes are subtracted: in mode -1, number 5 becomes 5 - 4 = 1 in group 2.
    // Number 12 exceeds the total of 9 and stays in the last group, as 12 - 7 = 5.
    int mode, k, group, kloc;
  } cases[] = {{-1, 1, 1, 1}, {-1, 4, 1, 4}, {-1, 5, 2, 1}, {-1, 7, 2, 3}, {-1, 8, 3, 1}, {-1, 12, 3, 5},
               {0, 5, 1, 5},  {0, 6, 1, 6},  {0, 7, 2, 1},  {0, 11, 2, 5}, {0, 12, 3, 1}};
  for (const auto& c : cases) {
    int ig = 0, kloc = 0;
    SMPLNO(run, c.k, c.mode, ig, kloc);
    EXPECT_EQ(ig, c.group) << c.mode << " " << c.k;
    EXPECT_EQ(kloc, c.kloc) << c.mode << " " << c.k;
  }
  run.NGRDEF = 1;
  int ig = 0, kloc = 0;
  // With one group the number comes back unchanged, even though 9 is above that group's 4
  // parameters.
  SMPLNO(run, 9, -1, ig, kloc);
  EXPECT_EQ(ig, 1);
  EXPECT_EQ(kloc, 9);
}

TEST(Gplist, DescriptorsAndBounds) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  counts(run, 1, {{GC_NDV, 2}, {GC_NIF, 1}, {GC_NE, 1}});
  RECVAR(run, 1, run.WORK.data(), 0);  // M = 2, N = 2
  // Phi (packed): F1 variance free, (E1,F1) fixed, E1 variance free.
  const std::int32_t isp[3] = {1, -3, 2};
  // Gamma 2 x 2, column-major: V1 <- F1 free, V2 <- F1 fixed at 1, V1 <- E1 free.
  const std::int32_t isg[4] = {1, -1, 2, 0};
  // Beta 2 x 2: V2 <- V1 free.
  const std::int32_t isb[4] = {0, 1, 0, 0};
  std::int32_t plist[8] = {};
  float pmin[8] = {}, pmax[8] = {};
  GPLIST(run, isp, isg, isb, plist, pmin, pmax, 1, 1.0e30f);
  // A descriptor is matrix*1000000 + row*1000 + column, with Phi 1, Gamma 2 and Beta 3, so 3002001
  // is Beta row 2, column 1. Fixed entries get none.
  EXPECT_EQ(std::vector<int>(plist, plist + 5),
            (std::vector<int>{1001001, 1002002, 2001001, 2001002, 3002001}));
  // Variances are bounded below by 0, while coefficients get the full range passed in.
  EXPECT_EQ(pmin[0], 0.0f);
  EXPECT_EQ(pmin[1], 0.0f);
  EXPECT_EQ(pmin[2], -1.0e30f);
  EXPECT_EQ(pmax[4], 1.0e30f);
  EXPECT_EQ(run.GroupCounts[0][GC_MPHAI - 1], 4);  // two diagonal + the symmetric pair
  // The counts include fixed entries: Gamma has two free and one fixed.
  EXPECT_EQ(run.GroupCounts[0][GC_LGAM - 1], 3);
  EXPECT_EQ(run.GroupCounts[0][GC_LBET - 1], 1);
}

TEST(Gplist, ThreeFreeVariancesOnly) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  counts(run, 1, {{GC_NIV, 3}});
  RECVAR(run, 1, run.WORK.data(), 0);
  // In packed order the diagonal sits at positions 0, 2 and 5.
  const std::int32_t isp[6] = {1, 0, 2, 0, 0, 3};
  std::int32_t plist[3];
  float pmin[3], pmax[3];
  // There are no dependent variables, so Gamma and Beta have no rows and may be null.
  GPLIST(run, isp, nullptr, nullptr, plist, pmin, pmax, 1, 1.0e30f);
  EXPECT_EQ(run.GroupCounts[0][GC_MPHAI - 1], 3);
  for (float v : pmin) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace zav
