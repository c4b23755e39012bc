// The driver's routines around phase 0 (in-process): the record index sort,
// the row permutation, the lambda4 heading, the optimizer mode, the
// replicated groups, and the memory check of stage 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "../reader/prepass_fixture.h"
#include "driver/job_passes.h"
#include "driver/phase0.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav {
namespace {

using testing::PrepassRun;

// Records lie end to end in the table, `rows` words each, and `keyrow` counts from 1. SORTIM
// leaves the table as it is and fills `order` with record numbers from 1, so the key of record r
// is at index (r - 1) * rows + keyrow - 1: record 4 of 3-word records with key word 2 gives index
// 10.
std::vector<int> keys_in_order(const std::vector<std::int32_t>& table, int rows, int keyrow) {
  const int n = static_cast<int>(table.size()) / rows;
  // At least one element, so that an empty table still passes a real buffer.
  std::vector<std::int32_t> order(static_cast<std::size_t>(std::max(n, 1)));
  SORTIM(table.data(), rows, n, keyrow, order.data());
  std::vector<int> keys;
  for (int i = 0; i < n; ++i)
    keys.push_back(table[static_cast<std::size_t>(order[i] - 1) * rows + keyrow - 1]);
  // The order is a permutation of 1..n.
  std::vector<std::int32_t> sorted(order.begin(), order.begin() + n);
  // Comparing keys alone would miss a record listed twice in place of another with the same key;
  // the sorted copy must read 1, 2, ..., n.
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < n; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);
  return keys;
}

// The expected keys, found without SORTIM: with rows 3 and keyrow 2 it picks indexes 1, 4, 7 and
// so on, then sorts the values. The order among equal keys is therefore not tested.
std::vector<int> sorted_keys(const std::vector<std::int32_t>& table, int rows, int keyrow) {
  std::vector<int> keys;
  for (std::size_t i = static_cast<std::size_t>(keyrow - 1); i < table.size();
       i += static_cast<std::size_t>(rows))
    keys.push_back(table[i]);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(RecordIndexSort, KeyOrder) {
  const std::vector<std::int32_t> twelve = {5, 3, 9, 1, 7, 7, 2, 8, 6, 4, 0, 3};
  EXPECT_EQ(keys_in_order(twelve, 1, 1), sorted_keys(twelve, 1, 1));
  // 300 records of 3 words, sorted and reversed by word 2, and shuffled.
  std::vector<std::int32_t> up, down, shuffled;
  // Word 1 falls while the key rises, so sorting by the wrong word would return the keys reversed.
  for (int i = 0; i < 300; ++i) up.insert(up.end(), {1000 - i, i, 7 * i});
  for (int i = 0; i < 300; ++i) down.insert(down.end(), {i, 300 - i, 1});
  std::vector<int> perm(300);
  std::iota(perm.begin(), perm.end(), 0);
  // The fixed seed gives the same shuffle on each run with a given standard library.
  std::shuffle(perm.begin(), perm.end(), std::mt19937(7));
  // 300 records share 17 keys, so each key occurs 17 or 18 times and ties are exercised.
  for (int i : perm) shuffled.insert(shuffled.end(), {0, i % 17, i});
  for (const auto* t : {&up, &down, &shuffled}) EXPECT_EQ(keys_in_order(*t, 3, 2), sorted_keys(*t, 3, 2));
  std::vector<std::int32_t> one = {42};
  EXPECT_EQ(keys_in_order(one, 1, 1), std::vector<int>{42});
}

TEST(RecordIndexSort, PermutationOfRows) {
  PrepassRun t("");
  std::vector<std::int32_t> table = {1, 10, 2, 20, 3, 30};
  std::vector<std::int32_t> perm = {3, 1, 2};
  std::int32_t work[2];
  PRMUIM(t.run(), table.data(), 2, 3, perm.data(), work);
  // Entry i of the permutation names the old record that moves to place i: 3, 1, 2 brings {3, 30}
  // to the front. The inverse reading would give {2, 20} first, so the example fixes the
  // direction.
  EXPECT_EQ(table, (std::vector<std::int32_t>{3, 30, 1, 10, 2, 20}));
  // The permutation must come back unchanged, so that a caller can apply it again.
  EXPECT_EQ(perm, (std::vector<std::int32_t>{3, 1, 2}));
  // 0 lies outside 1..3, which must be reported in the listing.
  std::vector<std::int32_t> bad = {1, 0, 2};
  PRMUIM(t.run(), table.data(), 2, 3, bad.data(), work);
  EXPECT_TRUE(t.has_line(" ***  ERROR  ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMUIM."));
}

TEST(Phase0Checks, Lambda4Heading) {
  struct Case {
    double value;
    const char* heading;
  } cases[] = {{0.95, "SPLIT HALF RELIABILITY LAMBDA4 (0.95)"},
               {0.5, "SPLIT HALF RELIABILITY LAMBDA4 (0.5)"},
               {0.975, "SPLIT HALF RELIABILITY LAMBDA4 (0.975)"}};
  for (const Case& c : cases) {
    std::string text = "SPLIT HALF RELIABILITY LAMBDA4 (";
    // The text ends at the open parenthesis; ADDPROB appends the value without padding zeros (0.5,
    // not 0.50) and the closing parenthesis. Trailing blanks are stripped before the comparison.
    ADDPROB(text, c.value, 60);
    EXPECT_EQ(PrepassRun::rstrip(text), c.heading);
  }
}

// Each result ends with /END, so several can be joined into one multi-group command file.
std::string job(const std::string& specs, const std::string& sections) {
  return "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; MATRIX=COVARIANCE; " + specs + "\n" + sections + "/END\n";
}

TEST(Phase0Checks, OptimizerMode) {
  struct Case {
    std::string text;
    int mode;
  } cases[] = {
      {job("VARIABLES=4;", "/RELIABILITY\n SCALE=V1 TO V4;\n"), 2},
      {job("VARIABLES=2;", "/EQUATIONS\n V1=*F1+E1;\n V2=*F1+E2;\n/FUNCTION\n P1;\n"), 2},
      {job("VARIABLES=2; NONLINEAR;", "/EQUATIONS\n V1=*F1+E1;\n V2=*F1+E2;\n"), 1},
      {job("VARIABLES=2;", "/EQUATIONS\n V1=*F1+E1;\n V2=*F1+E2;\n"), 0},
  };
  for (const Case& c : cases) {
    PrepassRun t(c.text);
    ASSERT_TRUE(t.both()) << t.report_text();
    EXPECT_EQ(t.run().OptimizerMode, c.mode);
  }
}

TEST(Phase0Checks, ReplicatedGroupsTakeGroupOne) {
  PrepassRun t(job("GROUPS=3R; VARIABLES=3;",
                   "/EQUATIONS\n V1=F1+E1;\n V2=*F1+E2;\n V3=*F1+E3;\n"
                   "/VARIANCES\n F1=*;\n"));
  ASSERT_TRUE(t.both()) << t.report_text();
  zav::Run& run = t.run();
  EXPECT_EQ(run.NGRDEF, 3);
  for (int g = 2; g <= 3; ++g) {
    for (int k = 1; k <= kSectionCount; ++k) EXPECT_EQ(GOTSEC(run, k, g), GOTSEC(run, k, 1)) << g << " " << k;
    for (int item = 1; item <= kGroupCountItems; ++item)
      EXPECT_EQ(run.count(g, item), run.count(1, item)) << g << " " << item;
  }
  // Equality between groups would also hold if the counts were all zero, so two are checked by
  // value: the free loadings of V2 and V3, and the variances of F1 and E1 to E3.
  EXPECT_EQ(run.count(3, GC_NFGAM), 2);
  EXPECT_EQ(run.count(3, GC_NFPHI), 4);
}

// The groups differ in size, so counts carried over from group 1 would show. Group 2 has 3 free
// loadings and 6 free variances and covariances (F1, E1 to E4, and E1,E2), 9 in all.
TEST(Phase0Checks, TwoGroupsAreDecodedInTurn) {
  const std::string g1 = job("GROUPS=2; VARIABLES=3;", "/EQUATIONS\n V1=F1+E1;\n V2=*F1+E2;\n V3=*F1+E3;\n");
  const std::string g2 = job("VARIABLES=4;",
                             "/EQUATIONS\n V1=F1+E1;\n V2=*F1+E2;\n V3=*F1+E3;\n V4=*F1+E4;\n"
                             "/COVARIANCES\n E1,E2=*;\n");
  PrepassRun t(g1 + g2);
  ASSERT_TRUE(t.both()) << t.report_text();
  zav::Run& run = t.run();
  EXPECT_EQ(run.count(1, GC_NFGAM), 2);
  EXPECT_EQ(run.count(1, GC_NFPHI), 4);
  EXPECT_EQ(run.count(2, GC_NFGAM), 3);
  EXPECT_EQ(run.count(2, GC_NFPHI), 6);
  EXPECT_EQ(run.count(2, GC_NFREE), 9);
}

// 34 indicators of three factors under ANALYSIS=CORRELATION: E = 37 x 38 / 2
// + 34 x 71 = 3117, so the value region alone reaches beyond word 9000.
std::string big_model() {
  std::string eq = "/EQUATIONS\n";
  for (int v = 1; v <= 34; ++v)
    eq +=
        " V" + std::to_string(v) + "=*F" + std::to_string((v - 1) % 3 + 1) + "+E" + std::to_string(v) + ";\n";
  // With the factor variances fixed at 1, each of the 34 loadings can be free, which is the count
  // StageOneMemory expects.
  return job("VARIABLES=34; ANALYSIS=CORRELATION;", eq + "/VARIANCES\n F1 TO F3=1;\n");
}

TEST(Phase0Checks, StageOneMemory) {
  const std::string first = " *** ERROR ***    10000 INTEGER WORDS OF MEMORY WERE ALLOCATED.";
  const std::string second = std::string(15, ' ') + "MUCH MORE MEMORY WILL BE NEEDED TO RUN THE MODEL.";
  PrepassRun small(big_model(), 10000);
  // The pre-pass must succeed in the small array, so that the failure below belongs to the memory
  // check.
  EXPECT_GE(small.prepass(), 0);
  ASSERT_EQ(small.run().NERR, 0) << small.report_text();
  EXPECT_FALSE(small.phase0());
  EXPECT_TRUE(small.has_line(first)) << small.report_text();
  EXPECT_TRUE(small.has_line(second));
  PrepassRun enough(big_model(), 20000);
  EXPECT_TRUE(enough.both()) << enough.report_text();
  EXPECT_FALSE(enough.has_prefix(" *** ERROR ***"));
  EXPECT_EQ(enough.run().count(1, GC_NFGAM), 34);
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// The whole of stage 1 (codes, values and the decoders' marks, with the
// margin of 1000 words) must end below the statement directory, not only
// the codes: at the first length that is too short, the codes still fit,
// the memory error comes before phase 0 and the directory is untouched.
TEST(Phase0Checks, StageOneValuesAndMarksBelowTheDirectory) {
  // Results go out by reference because ASSERT_GE needs a function returning void. If it fails,
  // the flags keep the caller's values.
  auto attempt = [](int len, bool& ok, bool& codes_fit, bool& directory_kept, bool& decoded) {
    PrepassRun t(big_model(), len);
    ASSERT_GE(t.prepass(), 0);
    zav::Run& run = t.run();
    // IP gives the address of a word counted from 1; the + 1 makes the range include the last
    // word, LEN.
    const std::vector<std::int32_t> before(run.WORK.IP(run.DIRPOS), run.WORK.IP(run.WORK.LEN()) + 1);
    JobLayout job;
    ok = model_phases(run, job);
    codes_fit = job.r0.codes + job.r0.code_words + 1000 <= run.DIRPOS;
    const std::vector<std::int32_t> after(run.WORK.IP(run.DIRPOS), run.WORK.IP(run.WORK.LEN()) + 1);
    directory_kept = before == after;
    decoded = run.count(1, GC_NFGAM) > 0;
  };
  // The shortest length that runs phase 0, by bisection.
  int lo = 10000, hi = 20000;
  // Invariant: `lo` is too short and `hi` is long enough. StageOneMemory shows this for the
  // starting lengths 10000 and 20000. The loop ends with the two adjacent.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    bool ok = false, fit = false, kept = false, decoded = false;
    attempt(mid, ok, fit, kept, decoded);
    (ok ? hi : lo) = mid;
  }
  // Each flag starts at the value that fails its check below, so an attempt that stops early
  // cannot pass.
  bool ok = true, codes_fit = false, kept = false, decoded = true;
  // Run again at `lo`, as the last bisection step may have tried the length that became `hi`.
  attempt(lo, ok, codes_fit, kept, decoded);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(codes_fit);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(decoded);
}

}  // namespace
}  // namespace zav
