// Pattern order of incomplete cases, the sort-variable checks, bit strings
// and the per-pattern sums, on small hand-built case matrices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "datain_fixture.h"
#include "platform/units.h"

namespace zav {
namespace {

using test::ListingRun;
// Checks ORDER, which groups cases by which of their values are present. Each test hands a small
// case matrix to Ordering, which lays it out by column, sets the run's dimensions and passes its
// own buffers to ORDER through run_order. The tests then read back the case order, the pattern
// ends, the presence bits and the reordered data, or the error lines in the listing. Settings such
// as the weight column or the scratch unit must be in place before run_order.
const double M = MissingDataMark;

// The work arrays have fixed lengths chosen for these small matrices, so a much larger case matrix
// needs them enlarged first.
struct Ordering : ListingRun {
  std::vector<double> data, y, cp = std::vector<double>(16), sums = std::vector<double>(8);
  std::vector<std::int32_t> bits = std::vector<std::int32_t>(16), patend = std::vector<std::int32_t>(16),
                            order;
  bool present[8] = {};
  std::int32_t simflag = 0;
  int ierr = 0, nfull = 0, npat = 0;
  long observed = 0;
  // rows: one vector per case of nv values.
  Ordering(const std::vector<std::vector<double>>& rows, const std::vector<std::int32_t>& sort = {}) {
    const int n = static_cast<int>(rows.size()), nv = static_cast<int>(rows[0].size());
    run.BWVARS.NCASES = n;
    run.BWVARS.NCASEV = nv;
    run.BWVARS.NVOBS = nv;
    run.BWVARS.NCASEB = 1;
    data.assign(static_cast<std::size_t>(n) * nv, 0.0);
    // Column-major with n as leading dimension: in a 5-case matrix, row 3 of column 2 lands at
    // index 1 * 5 + 2 = 7.
    for (int r = 0; r < n; ++r)
      for (int j = 0; j < nv; ++j) data[j * n + r] = rows[r][j];
    y.assign(data.size(), 0.0);
    // order goes in holding the sort values, zeros when none are given, and comes back holding
    // 1-based case numbers.
    order = sort.empty() ? std::vector<std::int32_t>(n, 0) : sort;
  }
  void run_order(bool sortflag = false) {
    PatternOrder po{order.data(), patend.data(), nfull, npat, sortflag};
    ORDER(run, data.data(), run.BWVARS.NCASES, y.data(), bits.data(), po, simflag, ierr, observed,
          OrderWork{cp.data(), sums.data(), present});
    nfull = po.NFULL;
    npat = po.NPAT;
  }
};

TEST(Order, AllCompleteIsOnePatternInReadingOrder) {
  Ordering t({{1, 2}, {3, 4}, {5, 6}});
  t.run_order();
  EXPECT_EQ(t.ierr, 0);
  EXPECT_EQ(t.npat, 1);
  EXPECT_EQ(t.patend[0], 3);
  EXPECT_EQ(t.order, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(t.bits[0], 3);
  EXPECT_EQ(t.observed, 6);
}

TEST(Order, CompleteThenMostMissingThenNearestPattern) {
  // A complete (rows 2, 4), B missing columns 2 and 3 (row 3), C missing
  // column 3 (rows 1, 5): A, B, then C, one column away from B.
  Ordering t({{1, 1, M}, {2, 2, 2}, {3, M, M}, {4, 4, 4}, {5, 5, M}});
  t.run_order();
  EXPECT_EQ(t.ierr, 0);
  EXPECT_EQ(t.order, (std::vector<std::int32_t>{2, 4, 3, 1, 5}));
  EXPECT_EQ(t.nfull, 2);
  EXPECT_EQ(t.npat, 3);
  // patend holds running totals, not sizes: patterns of 2, 1 and 2 cases end at 2, 3 and 5.
  EXPECT_EQ(t.patend[0], 2);
  EXPECT_EQ(t.patend[1], 3);
  EXPECT_EQ(t.patend[2], 5);
  // Column j sets bit j - 1 when present, so all three columns give 1 + 2 + 4 = 7 and columns 1
  // and 2 give 3.
  EXPECT_EQ(t.bits[0], 7);
  EXPECT_EQ(t.bits[1], 1);
  EXPECT_EQ(t.bits[2], 3);
  EXPECT_EQ(t.observed, 2 * 3 + 1 + 2 * 2);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(t.y[j * 5 + 2], t.data[j * 5 + 2]);  // row 3 stays third
  EXPECT_EQ(t.y[0], 2.0);
}

TEST(Order, NoCompleteCaseStartsWithTheMostMissing) {
  Ordering t({{1, M, 3}, {M, M, 3}, {1, 2, M}});
  t.run_order();
  EXPECT_EQ(t.nfull, 0);
  EXPECT_EQ(t.order[0], 2);
  EXPECT_EQ(t.patend[t.npat - 1], 3);
}

TEST(Order, SortValueOfCompleteAndIncompleteCasesIsError57) {
  Ordering t({{1, 2}, {3, M}}, {7, 7});
  t.run_order(true);
  EXPECT_EQ(t.ierr, 1);
  EXPECT_EQ(t.order[0], -1);
  const std::vector<std::string> lines = t.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "*** ERROR *** SOME CASES WITH THE SORT VARIABLE =     7");
  EXPECT_EQ(lines.back(), std::string(15, ' ') + "ARE COMPLETE AND SOME HAVE MISSING DATA.");
}

TEST(Order, SortValueWithTwoPatternsIsError56) {
  // Cases 2 to 4 share sort value 5, but case 4 lacks column 2 where the others lack column 3.
  Ordering t({{1, 2, 3}, {1, 2, M}, {1, 2, M}, {1, M, 3}}, {1, 5, 5, 5});
  t.run_order(true);
  EXPECT_EQ(t.ierr, 1);
  const std::vector<std::string> lines = t.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "*** ERROR *** CASES WITH THE SORT VARIABLE =     5");
  EXPECT_EQ(lines.back(), std::string(15, ' ') + "HAVE DIFFERENT MISSING DATA PATTERNS.");
}

TEST(Order, ZeroWeightMakesACaseIncomplete) {
  // Columns: x, weight.
  Ordering t({{1, 0}, {2, 1.5}});
  t.run.SPECIFICATIONS.CaseWeighting = 2;
  // The weight sits in column 2, so only x counts as an observed variable while NCASEV stays 2.
  t.run.BWVARS.NVOBS = 1;
  t.run_order();
  EXPECT_EQ(t.nfull, 1);
  EXPECT_EQ(t.order, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(t.bits[0], 3);  // x and the weight
  EXPECT_EQ(t.bits[1], 1);  // x only
}

TEST(Order, MaximumLikelihoodPatternSums) {
  Ordering t({{1, 2}, {5, M}, {3, 4}});
  t.run.SPECIFICATIONS.MissingMode = kMissingML;
  ASSERT_TRUE(t.run.units.open(t.run.IOUNIT.scratch28, t.run.units.private_path("patterns.tmp"),
                               UnitStatus::Scratch, UnitForm::Unformatted));
  t.run_order();
  t.run.units.rewind(t.run.IOUNIT.scratch28);
  std::vector<double> rec(6);
  ASSERT_EQ(t.run.units.read_unformatted(t.run.IOUNIT.scratch28, rec.data(), 48), 48);
  // Count, sums, then the lower triangle of raw cross products over cases 1 and 3: 1 + 9 = 10, 2 +
  // 12 = 14, 4 + 16 = 20.
  EXPECT_EQ(rec, (std::vector<double>{2, 4, 6, 10, 14, 20}));
  ASSERT_EQ(t.run.units.read_unformatted(t.run.IOUNIT.scratch28, rec.data(), 48), 48);
  // The missing column keeps its places in the record, with zeros in its sum and products.
  EXPECT_EQ(rec, (std::vector<double>{1, 5, 0, 25, 0, 0}));
}

}  // namespace
}  // namespace zav
