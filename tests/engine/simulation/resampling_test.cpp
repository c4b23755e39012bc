// The bootstrap draw from the case copy: case numbers int(N u) + 1 of the
// first uniforms after seeding (python's independent generator,
// reference/uniform_reference.py: 6, 1, 2, 4, 3, 2 for N = 6 and seed
// 123456789), written sorted, each as often as drawn; the group sizes of
// a mixture simulation drawn from the same uniforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

TEST(Trap, DrawnCasesInAscendingOrder) {
  test::ListingRun l;
  zav::Run& run = l.run;
  const int copy = 27, out = 20;
  run.units.open(copy, run.units.private_path("copy.bin"), UnitStatus::Scratch, UnitForm::Unformatted);
  for (int i = 1; i <= 6; ++i) {
    const double c[2] = {static_cast<double>(i), -0.5 * i};
    run.units.write_unformatted(copy, c, sizeof c);
  }
  run.units.rewind(copy);
  const std::string path = run.units.private_path("boot.dat");
  run.units.open(out, path, UnitStatus::Unknown);
  double seed = 123456789.0;
  FMRGI(run, 0, seed);
  double draws[6], buffer[2];
  TRAP(run, 6, 6, 2, draws, buffer, copy, out);
  const std::vector<std::string> expected = {"    1.0000000   -0.5000000", "    2.0000000   -1.0000000",
                                             "    2.0000000   -1.0000000", "    3.0000000   -1.5000000",
                                             "    4.0000000   -2.0000000", "    6.0000000   -3.0000000"};
  EXPECT_EQ(test::unit_lines(run, out, path), expected);
  // The copy is left at its end.
  double more[2];
  EXPECT_LT(run.units.read_unformatted(copy, more, sizeof more), 0);
}

// The case copy of a resampling job: CASES=6 over a file of five cases
// reads to its end at case 6, which the error names; the copy holds the
// five cases read and the job's case count becomes 5.
TEST(Jakboo, AFileShorterThanItsCasesStopsTheCopy) {
  test::ListingRun l;
  zav::Run& run = l.run;
  const int data = 8;
  const std::string path = l.text_file("five.dat", "1 2\n3 4\n5 6\n7 8\n9 10\n");
  run.units.open(data, path, UnitStatus::Old);
  run.units.open(run.IOUNIT.scratch27, run.units.private_path("copy.bin"), UnitStatus::Scratch,
                 UnitForm::Unformatted);
  run.SPECIFICATIONS.IVB = 2;
  run.SPECIFICATIONS.KNNN = 6;
  run.SPECIFICATIONS.IFMT = 1;
  run.SPECIFICATIONS.IUNIT = data;
  run.SPECIFICATIONS.NODEL = 0;
  double buffer[2];
  std::string record;
  JAKBOO(run, buffer, nullptr, record);
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(run.SPECIFICATIONS.KNNN, 5);
  const std::vector<std::string> out = l.trimmed_lines();
  const auto at = std::find(out.begin(), out.end(),
                            " *** ERROR *** INPUT RAW DATA HAS NON-NUMERIC DATA IN CASE NO.       6.");
  ASSERT_NE(at, out.end());
  ASSERT_NE(at + 1, out.end());
  EXPECT_EQ(*(at + 1),
            std::string(15, ' ') + "CHECK THE FILE NAME AND CONTENTS.  PROGRAM WILL BE TERMINATED.");
  run.units.rewind(run.IOUNIT.scratch27);
  for (int i = 1; i <= 5; ++i) {
    double c[2] = {0, 0};
    ASSERT_EQ(run.units.read_unformatted(run.IOUNIT.scratch27, c, sizeof c),
              static_cast<long long>(sizeof c));
    EXPECT_EQ(c[0], 2 * i - 1);
    EXPECT_EQ(c[1], 2 * i);
  }
  double more[2];
  EXPECT_LT(run.units.read_unformatted(run.IOUNIT.scratch27, more, sizeof more), 1);
}

// The group sizes of a mixture simulation: the shares of the groups' sample
// sizes, one uniform a case, a case to group 1 when its deviate is at most
// the first share. The counts of the first 100 deviates after each seed
// are python's (reference/uniform_reference.py): seed 123456789, shares
// .7/.3: 74 and 26; shares .99/.01: seed 2 leaves group 2 two cases, seed
// 1 one case, which fails the draw.
TEST(Simmix, GroupSizesAreRedrawnFromTheGroupsShares) {
  struct Case {
    double seed;
    int first, second;  // the sample sizes given
    int drawn1, drawn2;
    bool fails;
  } cases[] = {{123456789.0, 70, 30, 74, 26, false}, {2.0, 99, 1, 98, 2, false}, {1.0, 99, 1, 99, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    test::ListingRun l;
    zav::Run& run = l.run;
    run.NGRDEF = 2;
    run.count(1, GC_NCASES) = c.first;
    run.count(2, GC_NCASES) = c.second;
    SIMMIX(run, 1, 0, nullptr);
    double seed = c.seed;
    FMRGI(run, 0, seed);
    SIMMIX(run, 2, 0, nullptr);
    EXPECT_EQ(run.count(1, GC_NCASES), c.drawn1);
    EXPECT_EQ(run.count(2, GC_NCASES), c.drawn2);
    EXPECT_EQ(run.NERR, c.fails ? 1 : 0);
    const auto out = l.lines();
    const std::string line = " *** ERROR *** THE MIXTURE DRAW LEFT GROUP  2 WITH FEWER THAN 2 CASES.";
    const auto at = std::find(out.begin(), out.end(), line);
    EXPECT_EQ(at != out.end(), c.fails);
    if (at != out.end()) {
      ASSERT_NE(at, out.begin());
      EXPECT_EQ(*(at - 1), "");
    }
  }
}

// The partition: group int(G u) + 1 of each case's deviate, in case
// order; python's generator with seed 123456789 and G = 3 gives the first
// twelve groups 3, 1, 1, 2, 2, 1, 2, 3, 3, 2, 2, 1 and, over 1000 cases,
// 316, 340 and 344 cases in the three groups, none outside them.
TEST(Partit, EveryCaseFallsInOneOfTheGroups) {
  test::ListingRun l;
  zav::Run& run = l.run;
  double seed = 123456789.0;
  FMRGI(run, 0, seed);
  std::vector<std::int32_t> groups(1000, -7);
  PARTIT(run, 3, 1000, groups.data());
  const std::vector<std::int32_t> first(groups.begin(), groups.begin() + 12);
  EXPECT_EQ(first, (std::vector<std::int32_t>{3, 1, 1, 2, 2, 1, 2, 3, 3, 2, 2, 1}));
  EXPECT_EQ(std::count(groups.begin(), groups.end(), 1), 316);
  EXPECT_EQ(std::count(groups.begin(), groups.end(), 2), 340);
  EXPECT_EQ(std::count(groups.begin(), groups.end(), 3), 344);
}

TEST(Simgen, ReplicationNumberInAtLeastThreeDigits) {
  struct Case {
    std::string prefix;
    int replications, R;
    const char* name;
  } cases[] = {{"", 1000, 1, "SIM0001.DAT"},
               {"SIM", 100, 100, "SIM100.DAT"},
               {"SIM", 99, 7, "SIM007.DAT"},
               {"RUN", 5, 3, "RUN003.DAT"}};
  for (const Case& c : cases) {
    std::string name = c.prefix;
    int length = static_cast<int>(c.prefix.size());
    SIMGEN(name, length, c.replications, c.R);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(length, static_cast<int>(name.size()) - 4);
  }
}

}  // namespace
}  // namespace zav
