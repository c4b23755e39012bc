// Generated missing values: exact counts of completely-at-random cells,
// the MAR conditions (read on the values as generated), the warning when
// too few cases meet a condition, and the 80-character missing-value
// records (fields checked against gfortran's F12.7 and E12.5).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "datain/numeric_field.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

constexpr int kDataUnit = 20;

struct DataFile {
  test::ListingRun listing;
  std::string path;
  DataFile() {
    path = listing.run.units.private_path("simdata.dat");
    listing.run.units.open(kDataUnit, path, UnitStatus::Unknown);
    double seed = 123456789.0;
    FMRGI(listing.run, 0, seed);
  }
  std::vector<std::string> records() {
    listing.run.units.flush(kDataUnit);
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST(Wrtmis, SixSlotsPerEightyCharacterRecord) {
  DataFile f;
  const double values[] = {-999.9999999, 10000.0, MissingDataMark, 1.5, 9999.9999999, -1000.0, 0.25};
  WRTMIS(f.listing.run, 7, kDataUnit, values);
  const std::vector<std::string> r = f.records();
  ASSERT_EQ(r.size(), 2u);
  // gfortran: (6(1X,F12.7)) and (1X,E12.5) for the values outside the range.
  std::string first = " -999.9999999  0.10000E+05     *           1.5000000 9999.9999999 -0.10000E+04";
  std::string second = "    0.2500000";
  first.resize(80, ' ');
  second.resize(80, ' ');
  EXPECT_EQ(r[0], first);
  EXPECT_EQ(r[1], second);
}

// Missing cells of a sample written by SETMIS, case after case.
std::vector<std::vector<bool>> mcar_cells() {
  DataFile f;
  zav::Run& run = f.listing.run;
  const int ncases = 100;
  // Five eligible variables; the third (the constant V999) is not.
  const std::int32_t field[6] = {1, 1, 0, 1, 1, 1};
  int candidates = ncases * 5;
  int missing = static_cast<int>(0.10 * candidates + 0.5);
  std::vector<std::vector<bool>> cells;
  for (int c = 0; c < ncases; ++c) {
    double values[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 1.0};
    SETMIS(run, 6, missing, candidates, kDataUnit, field, values);
    std::vector<bool> row;
    for (double v : values) row.push_back(v == MissingDataMark);
    cells.push_back(row);
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(f.records().size(), static_cast<std::size_t>(ncases));
  return cells;
}

TEST(Setmis, ExactlyTheComputedNumberOfEligibleCells) {
  const std::vector<std::vector<bool>> cells = mcar_cells();
  int total = 0;
  for (const auto& row : cells) {
    EXPECT_FALSE(row[2]);  // field 0
    for (bool b : row) total += b;
  }
  EXPECT_EQ(total, 50);
  // The same seed makes the same cells.
  EXPECT_EQ(mcar_cells(), cells);
}

TEST(Krelat, TheFourRelationsAndNoOther) {
  const double v[3] = {1.0, 2.0, 2.0};
  struct Case {
    int relation, k, m;
    double constant;
    int holds;
  };
  const Case cases[] = {
      {1, 2, 1, 0.0, 1}, {1, 1, 2, 0.0, 0}, {1, 2, 3, 0.0, 0},  // a > b
      {2, 1, 2, 0.0, 1}, {2, 2, 1, 0.0, 0}, {2, 2, 3, 0.0, 0},  // a < b
      {3, 2, 3, 0.0, 1}, {3, 1, 2, 0.0, 0},                     // a = b
      {4, 1, 2, 0.0, 1}, {4, 2, 3, 0.0, 0},                     // a != b
      {1, 1, 0, 0.5, 1}, {2, 1, 0, 0.5, 0}, {3, 2, 0, 2.0, 1},  // m = 0: the constant
      {5, 1, 2, 0.0, 0}, {5, 2, 1, 0.0, 0}, {0, 2, 1, 0.0, 0},  // no other relation holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relation << " " << c.k << " " << c.m);
    EXPECT_EQ(KRELAT(c.relation, c.k, c.m, c.constant, v), c.holds);
  }
}

// Two variables in the measured list V1, V2 (model order V2, V1 to show the
// ascending sort of the labels).
void two_variables(Run& run) {
  run.BWVARS.NDV = 2;
  run.BWVARS.DVLIST[0] = 2;
  run.BWVARS.DVLIST[1] = 1;
  run.BWVARS.NIV = 0;
}

TEST(Genmar, ConditionNoCaseMeetsWarnsAndLeavesTheVariableComplete) {
  DataFile f;
  zav::Run& run = f.listing.run;
  two_variables(run);
  const int ncases = 10;
  std::vector<double> sample;
  for (int c = 0; c < ncases; ++c) {
    sample.push_back(c + 1.0);
    sample.push_back(-(c + 1.0));
  }
  // V2 MAR 0.5 under V1 > 100.
  const std::int32_t field[2] = {0, 1 * 1000000 + 1 * 1000 + 0};
  const double fraction[2] = {0.0, 0.5};
  const double constant[2] = {0.0, 100.0};
  int iwork[2];
  GENMAR(run, field, fraction, constant, sample.data(), ncases, 2, kDataUnit, kPopulationMatrix, iwork);
  for (double v : sample) EXPECT_LT(v, MissingDataMark);
  const std::vector<std::string> lines = f.listing.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " *** WARNING *** FOR VARIABLE   V2,     5 MISSING VALUES");
  EXPECT_EQ(lines[2], std::string(17, ' ') + "SHOULD BE GENERATED, BUT ONLY     0 MEET THE CONDITION.");
  EXPECT_EQ(f.records().size(), static_cast<std::size_t>(ncases));
}

TEST(Genmar, ConditionsReadTheValuesAsGenerated) {
  DataFile f;
  zav::Run& run = f.listing.run;
  two_variables(run);
  const int ncases = 10;
  std::vector<double> sample, v1;
  for (int c = 0; c < ncases; ++c) {
    v1.push_back(c % 2 == 0 ? -1.0 : 1.0);
    sample.push_back(v1.back());
    sample.push_back(10.0 + c);
  }
  // V1 MAR 0.5 without a condition; V2 MAR 0.5 under V1 < 0 (5 of 10 cases,
  // so every one of them becomes missing, whatever V1 became).
  const std::int32_t field[2] = {0, 2 * 1000000 + 1 * 1000 + 0};
  const double fraction[2] = {0.5, 0.5};
  const double constant[2] = {0.0, 0.0};
  int iwork[2];
  GENMAR(run, field, fraction, constant, sample.data(), ncases, 2, kDataUnit, kPopulationMatrix, iwork);
  int v1_missing = 0;
  for (int c = 0; c < ncases; ++c) {
    SCOPED_TRACE(c);
    v1_missing += sample[2 * c] == MissingDataMark;
    EXPECT_EQ(sample[2 * c + 1] == MissingDataMark, v1[c] < 0.0);
  }
  EXPECT_EQ(v1_missing, 5);
  EXPECT_TRUE(f.listing.lines().empty());
}

}  // namespace
}  // namespace zav
