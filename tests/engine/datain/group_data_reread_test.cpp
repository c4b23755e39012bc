// READDA: what RITEDA wrote for a group comes back record for record, in
// each state the group file's layout knows, and a short file is an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_loop_fixture.h"
#include "datain/datain.h"
#include "datain_fixture.h"
#include "report/data_scratch.h"

namespace zav {
namespace {

// RITEDA and RAWDAT leave the group's records on this unit and READDA takes them from it, so each
// test has to rewind it between writing and reading.
constexpr int kGroupUnit = 29;

// A failed ASSERT_TRUE returns from this helper alone: the test is marked as failed, but its body
// carries on after the call.
void open_group_file(Run& run) {
  ASSERT_TRUE(run.units.open(kGroupUnit, "", UnitStatus::Scratch, UnitForm::Unformatted));
}

// Finds the end by trying to read one more record. If there is one it is consumed, so use this
// after the last read, or rewind before reading again.
bool at_end(Run& run) {
  std::vector<unsigned char> rest;
  return !run.units.read_unformatted(kGroupUnit, rest);
}

// Where READDA puts a group of nvt variables, n cases of nv values and a
// table of `columns` columns, every slot filled with -1 first.
struct Readback {
  std::vector<double> cases, means, table;
  std::vector<std::int32_t> labels;
  // Holds raw pointers into the vectors above. A copied Readback would still point at the vectors
  // of the one it was copied from.
  GroupDataArea a;
  Readback(int nvt, int nv, int n, int columns)
      : cases(static_cast<std::size_t>(nv) * n, -1),
        means(nvt, -1),
        table(static_cast<std::size_t>(nvt) * columns, -1),
        labels(n, -1) {
    a.nvt = a.nvm = nvt;
    a.nv = nv;
    // Cases are stored by column with leading dimension n, so case i of variable j, both from 0,
    // is at cases[j * n + i].
    a.ld = n;
    a.cases = cases.data();
    a.means = means.data();
    a.statistics = table.data();
    a.labels = labels.data();
  }
};

// Takes the full route: RAWDAT reads D10 and writes the group records, then READDA has to restore
// them without help from what is still in memory.
TEST(Readda, D10CasesMomentsAndTableComeBack) {
  test::Loop t(test::kD10, 3, 3, 10);
  t.run.SPECIFICATIONS.INDATA = 3;
  open_group_file(t.run);
  RAWDAT(t.run, t.d);
  ASSERT_EQ(t.run.NERR, 0);
  const double weights = t.d.WeightTotal;
  t.run.units.rewind(kGroupUnit);
  // Cleared so that the 10 expected below can only come from READDA.
  t.run.SPECIFICATIONS.KNNN = 0;

  Readback b(3, 3, 10, 4);
  GroupDataArea& a = b.a;
  std::vector<std::int32_t> perm(3, -1);
  a.permutation = perm.data();
  READDA(t.run, a, kGroupUnit);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_EQ(a.ncases, 10);
  EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, 10);
  EXPECT_EQ(a.weight_total, weights);
  EXPECT_EQ(perm[0], 0);  // the identity order
  const double v[3][10] = {
      {2, 4, 3, 5, 6, 4, 7, 5, 3, 6}, {3, 5, 4, 6, 7, 5, 8, 5, 4, 6}, {1, 3, 2, 4, 6, 3, 5, 4, 2, 5}};
  // The case values are small integers and must come back exactly, while the computed moments
  // below get a tolerance.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b.cases[j * 10 + i], v[j][i]) << i << "," << j;
  const double mean[] = {4.5, 5.3, 3.5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.means[i], mean[i], 1e-13);
    // The first nvt slots of the table are its first column, which repeats the means.
    EXPECT_NEAR(b.table[i], mean[i], 1e-13);
  }
  EXPECT_TRUE(at_end(t.run));
}

// A group written by hand through RITEDA in a given state, read back.
struct RoundTrip : test::ListingRun {
  std::vector<double> cases, means, table;
  std::vector<std::int32_t> order, labels, bits, ends, lists1, lists2, catcounts;
  std::vector<double> thresholds, catblock;
  DataScratchGroup g;

  explicit RoundTrip(int missing) {
    run.SPECIFICATIONS.MissingMode = missing;
    run.SPECIFICATIONS.INDATA = 3;
    run.BWVARS.NDV = 3;
    for (int i = 0; i < 3; ++i) run.BWVARS.DVLIST[i] = i + 1;
    open_group_file(run);
    // Twenty values make two columns of ten cases: 0 to 4.5 in the first, 5 to 9.5 in the second.
    for (int k = 0; k < 20; ++k) cases.push_back(0.5 * k);
    // Index 3 is the fourth case in column one and index 14 the fifth case in column two, so two
    // different cases are incomplete and eight are complete.
    cases[3] = MissingDataMark;
    cases[14] = MissingDataMark;
    means = {1.5, 2.5, 3.5};
    // Fifteen values fill three variables by five columns. A state with a four-column table uses
    // just the first twelve.
    for (int k = 0; k < 15; ++k) table.push_back(k + 0.25);
    order.assign(6, 0);
    for (int k = 0; k < 10; ++k) labels.push_back(100 + k);
    bits = {7, 5, 3};
    ends = {8, 9, 10};
    lists1 = {3, 1, 2};
    lists2 = {1, 1, 0};
    g.data_kind = 3;
    // The pointers in g are taken after the vectors are filled, because growing a vector may move
    // its storage. A test that replaces a vector later must keep this in mind.
    g.cases = cases.data();
    g.ncases = 10;
    g.ldx = 10;
    g.nv_columns = 2;
    g.means = means.data();
    g.weight_total = 10;
    g.p = 3;
    g.statistics = table.data();
    g.nv = 3;
    g.order = order.data();
    g.case_vector = labels.data();
  }
};

TEST(Readda, PairwiseGroupKeepsTheFiveColumnTableAndPatternCounts) {
  RoundTrip t(kMissingPair);
  t.g.pattern_bits = t.bits.data();
  t.g.pattern_words = 1;
  t.g.npatterns = 3;
  // The values 8, 9, 10 are running totals over the three patterns: eight cases, then one and one
  // more, which agrees with the 8 complete and 2 incomplete cases set below.
  t.g.pattern_counts = t.ends.data();
  t.g.incomplete_cases = 2;
  t.g.complete_cases = 8;
  t.g.observed_values = 0;
  RITEDA(t.run, t.g, kGroupUnit);
  t.run.units.rewind(kGroupUnit);

  Readback b(3, 2, 10, 5);
  GroupDataArea& a = b.a;
  std::vector<std::int32_t> bits(3), ends(3);
  a.pattern_words = 1;
  a.pattern_bits = bits.data();
  a.pattern_ends = ends.data();
  READDA(t.run, a, kGroupUnit);
  ASSERT_TRUE(a.ok);
  // Vector equality compares with ==, so this relies on the missing mark being an ordinary number;
  // a NaN would never equal itself.
  EXPECT_EQ(b.cases, t.cases);  // missing marks included
  EXPECT_EQ(b.table, t.table);
  EXPECT_EQ(b.labels, t.labels);
  EXPECT_EQ((std::vector<int>{a.npatterns, a.incomplete, a.complete, a.observed}),
            (std::vector<int>{3, 2, 8, 0}));
  EXPECT_EQ(bits, t.bits);
  EXPECT_EQ(ends, t.ends);
  EXPECT_TRUE(at_end(t.run));
}

TEST(Readda, CvRmListsEndTheGroupsRawRecords) {
  RoundTrip t(kMissingComplete);
  // RITEDA and READDA both get this run, so the settings made here choose the same record layout
  // for writing and reading.
  t.run.BWVARS.IANALY = 10;
  t.run.CvRmSettings.CvL = true;
  t.lists2 = {1001, 1003, 2002};
  t.g.cvrm_order = t.lists1.data();
  t.g.generated_codes = t.lists2.data();
  RITEDA(t.run, t.g, kGroupUnit);
  t.run.units.rewind(kGroupUnit);
  Readback b(3, 2, 10, 4);
  std::vector<std::int32_t> order(3, -1), codes(3, -1);
  b.a.cvrm_order = order.data();
  b.a.generated_codes = codes.data();
  READDA(t.run, b.a, kGroupUnit);
  ASSERT_TRUE(b.a.ok);
  EXPECT_EQ(order, t.lists1);
  EXPECT_EQ(codes, t.lists2);
  EXPECT_EQ(b.table, std::vector<double>(t.table.begin(), t.table.begin() + 12));
  EXPECT_EQ(b.labels, std::vector<std::int32_t>(10, -1));  // no labels after the lists
  EXPECT_TRUE(at_end(t.run));
}

TEST(Readda, StoredOrderIsUndoneOnRequest) {
  // Model order V2 (dependent), V1 (independent): the means and each case
  // come back in input order only when the caller asks for it.
  for (bool permute : {false, true}) {
    SCOPED_TRACE(permute);
    RoundTrip t(kMissingComplete);
    BWVarsRecord& w = t.run.BWVARS;
    w.NDV = 1;
    w.DVLIST[0] = 2;
    w.NIV = 1;
    w.IVLIST[0] = 1;
    // In model order 7 belongs to V2 and 9 to V1, so input order is 9, 7. Two values fit the
    // storage that g.means already points to.
    t.means = {7, 9};
    t.g.p = t.g.nv = 2;
    RITEDA(t.run, t.g, kGroupUnit);
    t.run.units.rewind(kGroupUnit);
    Readback b(2, 2, 10, 4);
    b.a.permute = permute;
    READDA(t.run, b.a, kGroupUnit);
    ASSERT_TRUE(b.a.ok);
    EXPECT_EQ(b.means, permute ? (std::vector<double>{9, 7}) : (std::vector<double>{7, 9}));
    // With permute on, the first column read is the second one stored: b.cases[0] is t.cases[10] =
    // 5 and b.cases[10] is t.cases[0] = 0.
    const int first = permute ? 10 : 0, second = permute ? 0 : 10;
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(b.cases[i], t.cases[first + i]);
      EXPECT_EQ(b.cases[10 + i], t.cases[second + i]);
    }
    EXPECT_TRUE(at_end(t.run));
  }
}

TEST(Readda, MatrixInputHasOnlyTheCategoricalBlock) {
  struct Case {
    const char* what;
    int ncat;
  } cases[] = {{"no categorical variables", 0}, {"two categorical variables", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoundTrip t(kMissingComplete);
    t.run.SPECIFICATIONS.INDATA = 1;
    t.g.data_kind = 1;
    const std::vector<std::int32_t> counts = {3, 2};
    // Thresholds take two variables times cat_max = 3 slots. The second variable has a count of 2,
    // so its third slot is the filler 0, which must come back too.
    const std::vector<double> thresholds = {-1, 0, 1, -0.5, 0.5, 0}, block = {1, 0.3, 1};
    t.g.ncat = c.ncat;
    t.g.cat_max = 3;
    t.g.cat_counts = counts.data();
    t.g.thresholds = thresholds.data();
    t.g.cat_block = 3;
    t.g.cat_moments = block.data();
    RITEDA(t.run, t.g, kGroupUnit);
    t.run.units.rewind(kGroupUnit);
    if (c.ncat == 0) {
      EXPECT_TRUE(at_end(t.run));  // matrix input writes nothing
      // The check above has already tried to read, so go back to the start before READDA runs on
      // the empty file.
      t.run.units.rewind(kGroupUnit);
    }
    std::vector<std::int32_t> got_counts(2, -1);
    std::vector<double> got_thresholds(6, -1), got_block(3, -1);
    // No case, mean or table arrays are set, since matrix input has none to restore. cat_max is
    // left unset as well, because READDA must take it from the file.
    GroupDataArea a;
    a.ncat = c.ncat;
    a.cat_block = 3;
    a.cat_counts = got_counts.data();
    a.thresholds = got_thresholds.data();
    a.cat_moments = got_block.data();
    READDA(t.run, a, kGroupUnit);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(t.run.NERR, 0);
    if (c.ncat > 0) {
      EXPECT_EQ(a.cat_max, 3);
      EXPECT_EQ(got_counts, counts);
      EXPECT_EQ(got_thresholds, thresholds);
      EXPECT_EQ(got_block, block);
    }
    EXPECT_TRUE(at_end(t.run));
  }
}

TEST(Readda, ShortGroupFileIsAnError) {
  RoundTrip t(kMissingComplete);
  t.g.ncases = 10;
  RITEDA(t.run, t.g, kGroupUnit);
  // A second reader that expects one more case than were written.
  t.run.units.rewind(kGroupUnit);
  GroupDataArea first;
  first.nvt = first.nvm = 3;
  // RITEDA wrote two columns per case, so a request for four asks for more than a record holds.
  first.nv = 4;  // wider case records than were written
  first.ld = 10;
  // The failure has to show in three ways: ok is false, NERR is 1 and the listing has the error
  // line.
  READDA(t.run, first, kGroupUnit);
  EXPECT_FALSE(first.ok);
  EXPECT_EQ(t.run.NERR, 1);
  bool found = false;
  for (const std::string& l : t.lines())
    if (l == "*** ERROR *** CANNOT READ SCRATCH DATA FILE.") found = true;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zav
