// The interaction records of a group on a fresh Run: the counts by kind
// (INTCNT), the V products of a case (INTFLL), the flags of the product
// (co)variances (INTDIR) and the simulation's view of the F records
// (INTSIM1, INTSIM2). Expected values are worked by hand from the records
// given in each case.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/run.h"
#include "support/listing_run.h"
#include "tests/interactions.h"

namespace zav {
namespace {

std::vector<std::int32_t> records_with_kinds(const std::vector<std::int32_t>& kinds) {
  std::vector<std::int32_t> r;
  int k = 0;
  for (std::int32_t w : kinds) {
    ++k;
    r.insert(r.end(), {k + 10, 2, 3, w});
  }
  return r;
}

TEST(InteractionRecords, CountsByKind) {
  struct Case {
    std::vector<std::int32_t> kinds;
    int f, v, third, largest;
  } cases[] = {
      {{-1, -1, 0, 0, 1, 1}, 2, 2, 2, 14},  // first words 11 ... 16: the V records are 13, 14
      {{-1, -1}, 2, 0, 0, 0},
      {{0, 0, 0}, 0, 3, 0, 13},
      {{1, 1}, 0, 0, 2, 0},
      {{-1, 1}, 1, 0, 1, 0},
      {{}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.kinds));
    zav::Run run;
    run.BWVARS.N = 5;
    run.INTCOM.FProductCount = run.INTCOM.VProductCount = run.INTCOM.ThirdOrderCount = 9;
    std::vector<std::int32_t> records = records_with_kinds(c.kinds);
    int count = static_cast<int>(c.kinds.size());
    INTCNT(run, count, records.data());
    EXPECT_EQ(count, static_cast<int>(c.kinds.size()));
    EXPECT_EQ(run.INTCOM.FProductCount, c.f);
    EXPECT_EQ(run.INTCOM.VProductCount, c.v);
    EXPECT_EQ(run.INTCOM.ThirdOrderCount, c.third);
    EXPECT_EQ(run.INTCOM.LargestVProduct, c.largest);
    EXPECT_EQ(run.INTCOM.NAUG, 5);
  }
}

// V4 = V2 & V3, V5 = 2 V4 & V1 over three input variables with the means
// (1, 2, 3): V4 = (x2 - 2)(x3 - 3), V5 = (2 V4)(x1 - 1), the product V4
// taken uncentred.
TEST(InteractionRecords, ProductsOfACase) {
  const std::vector<std::int32_t> records = {4, 2, 3, 0, 5, 4, 1, 0};
  const std::vector<double> weights = {1.0, 1.0, 2.0, 1.0};
  const std::vector<double> means = {1.0, 2.0, 3.0};
  const double mark = 1.0E30;
  struct Case {
    std::array<double, 3> input;
    double v4, v5;
  } cases[] = {
      {{4.0, 5.0, 7.0}, 3.0 * 4.0, 2.0 * 12.0 * 3.0},
      {{0.0, 1.0, 1.0}, (-1.0) * (-2.0), 2.0 * 2.0 * (-1.0)},
      {{4.0, mark, 7.0}, mark, mark},  // a missing component, and a product of it
      {{mark, 5.0, 7.0}, 12.0, mark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input[0]);
    std::vector<double> x = {c.input[0], c.input[1], c.input[2], -7.0, -7.0};
    INTFLL(2, records.data(), weights.data(), means.data(), mark, 3, x.data());
    EXPECT_DOUBLE_EQ(x[3], c.v4);
    EXPECT_DOUBLE_EQ(x[4], c.v5);
    EXPECT_DOUBLE_EQ(x[0], c.input[0]);
  }
}

// Independent variables V999, F1, F3, D7, D8 (N = 5); D7 stands for
// F1 x F3 and D8 for F1 x F1. The Phi codes (packed by rows) free the
// variances of F1, F3, D7 and D8 and the covariances F1-F3 and D7-D8, and
// fix D8-F1 at a value: only the codes of (D7,D7), (D8,D7), (D8,D8) are
// product (co)variances.
TEST(InteractionRecords, ProductCovarianceFlags) {
  zav::Run run;
  run.BWVARS.N = 5;
  //                       (1,1) (2,1) (2,2) (3,1) (3,2) (3,3) (4,1..4)     (5,1..5)
  const std::vector<std::int32_t> isp = {0, 0, 1, 0, 2, 3, 0, 0, 0, 4, 0, -2, 0, 5, 6};
  const std::vector<std::int32_t> pairs = {0, 0, 2, 0, 3, 0, 2, 3, 2, 2};
  std::vector<std::int32_t> flags(6, 0);
  flags[0] = 1;  // flags are set, never cleared
  EXPECT_EQ(INTDIR(run, pairs.data(), isp.data(), flags.data(), true), 3);
  EXPECT_EQ(flags, (std::vector<std::int32_t>{1, 0, 0, 1, 1, 1}));
  std::vector<std::int32_t> again(6, 0);
  EXPECT_EQ(INTDIR(run, pairs.data(), isp.data(), again.data(), false), 0);
  EXPECT_EQ(again, (std::vector<std::int32_t>{0, 0, 0, 1, 1, 1}));
}

// One dependent V (V1) and the product factor F7 (dependent index 2); the
// independent variables V999, F1, F3, E1, D7. F7 = *V999 + D7, and F1-F3
// is free parameter 2 of Phi with the value 0.3. INTSIM1 sets the mean of
// the product to 0.3 and word 4 to D7's column 5; INTSIM2 gives back the
// table as it was.
TEST(InteractionRecords, SimulationViewOfTheFRecords) {
  zav::Run run;
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 1;
  b.NDF = 1;
  b.M = 2;
  b.N = 5;
  b.N2 = 15;
  std::vector<std::int32_t> isp(15, 0);
  isp[2] = 1;   // (2,2) F1
  isp[4] = 2;   // (3,2) F1,F3
  isp[5] = -1;  // (3,3) F3 fixed at 1
  std::vector<std::int32_t> isg(10, 0);
  isg[0 * 2 + 1] = 1;   // F7 on V999
  isg[4 * 2 + 1] = -1;  // F7 on D7
  isg[3 * 2 + 0] = -1;  // V1 on E1
  const std::vector<double> phir = {1.0, 0.3};
  const std::vector<double> phir1 = {0.0};
  std::vector<std::int32_t> records = {2, 2, 3, -1, 0, 0, 0, 1};
  const std::vector<std::int32_t> kept = records;
  std::vector<double> means(2, -1.0);
  INTSIM1(run, records.data(), 2, isp.data(), isg.data(), phir.data(), phir1.data(), means.data());
  EXPECT_DOUBLE_EQ(means[0], 0.3);
  EXPECT_DOUBLE_EQ(means[1], -1.0);
  EXPECT_EQ(records, (std::vector<std::int32_t>{2, 2, 3, 5, 0, 0, 0, 1}));
  INTSIM2(run, records.data(), 2);
  EXPECT_EQ(records, kept);
}

// INTPRP on three free-format cases of V1, V2 (the model's V1 dependent,
// V2 independent): the means (5, 20/3) by hand, every case copied as one
// binary record of the group's scratch file JUNK&&1.DAT, which becomes the
// group's data; with a folder of that name in its place the file cannot
// be opened: ERROR 122 in column 1, NERR + 1, and the data stay as they
// were.
TEST(InteractionRecords, DataCopyOfTheGroup) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "blocked" : "copied");
    test::ListingRun t;
    zav::Run& run = t.run;
    run.IGROUP = 1;
    BWVarsRecord& b = run.BWVARS;
    b.NDV = 1;
    b.DVLIST[0] = 1;
    b.NIV = 1;
    b.IVLIST[0] = 2;
    run.SPECIFICATIONS.IVB = 2;
    run.SPECIFICATIONS.KNNN = 3;
    run.SPECIFICATIONS.IFMT = 1;
    run.SPECIFICATIONS.IUNIT = 8;
    const std::string data = t.text_file("cases.dat", "4 6\n5 8\n6 6\n");
    ASSERT_TRUE(run.units.open(8, data, UnitStatus::Old, UnitForm::Formatted));
    if (blocked) std::filesystem::create_directory(run.units.private_path("JUNK&&1.DAT"));
    EXPECT_EQ(INTPRP(run, nullptr), 3);
    if (blocked) {
      EXPECT_EQ(run.NERR, 1);
      const std::vector<std::string> lines = t.trimmed_lines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), "*** ERROR *** TRYING TO OPEN A FILE.");
      EXPECT_EQ(run.SPECIFICATIONS.IFMT, 1);
      continue;
    }
    EXPECT_EQ(run.NERR, 0);
    ASSERT_EQ(run.InteractionMeans.size(), 2u);
    EXPECT_DOUBLE_EQ(run.InteractionMeans[0], 5.0);
    EXPECT_NEAR(run.InteractionMeans[1], 20.0 / 3, 1e-12);
    EXPECT_EQ(run.SPECIFICATIONS.IFMT, 3);
    const double expected[3][2] = {{4, 6}, {5, 8}, {6, 6}};
    for (const auto& c : expected) {
      double x[2] = {-1, -1};
      EXPECT_EQ(run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, x, sizeof x),
                static_cast<long long>(sizeof x));
      EXPECT_EQ(x[0], c[0]);
      EXPECT_EQ(x[1], c[1]);
    }
    EXPECT_TRUE(std::filesystem::exists(run.units.private_path("JUNK&&1.DAT")));
  }
}

}  // namespace
}  // namespace zav
