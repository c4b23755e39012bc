// The data scratch records of a group, read back through the record frame.
#include <gtest/gtest.h>

#include <cstring>

#include "report/data_scratch.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::ReportRun;

struct Records {
  std::vector<std::vector<unsigned char>> items;
  std::size_t size(int k) const { return items[k].size(); }
  std::int32_t i4(int k, int at) const {
    std::int32_t v;
    std::memcpy(&v, items[k].data() + at, 4);
    return v;
  }
  double r8(int k, int at) const {
    double v;
    std::memcpy(&v, items[k].data() + at, 8);
    return v;
  }
};

Records read_back(Run& run, int unit) {
  run.units.rewind(unit);
  Records r;
  std::vector<unsigned char> rec;
  while (run.units.read_unformatted(unit, rec)) r.items.push_back(rec);
  return r;
}

// Three cases of two variables V1, V2 (ascending model order).
struct Fixture {
  double X[3 * 4] = {1, 2, 3, 4, 5, 6, 1, 1, 1, 9, 9, 9};  // columns: V1, V2, weight, extra
  double means[2] = {2.0, 5.0};
  double stats[2 * 5] = {2, 5, 1, 1, 0, 0, -1.5, -1.5, 3, 3};
  std::int32_t cases[3] = {1, 2, 3};
  std::int32_t bits[2] = {3, 1};
  std::int32_t counts[2] = {2, 3};
  std::int32_t order[4] = {};
  DataScratchGroup group() {
    DataScratchGroup g;
    g.data_kind = 3;
    g.cases = X;
    g.ncases = 3;
    g.ldx = 3;
    g.nv_columns = 2;
    g.means = means;
    g.weight_total = 3.0;
    g.p = 2;
    g.statistics = stats;
    g.pattern_bits = bits;
    g.pattern_words = 1;
    g.npatterns = 2;
    g.pattern_counts = counts;
    g.case_vector = cases;
    g.nv = 2;
    g.order = order;
    return g;
  }
};

void two_variables(Run& run) {
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 2;
  b.DVLIST[0] = 1;
  b.DVLIST[1] = 2;
}

TEST(DataScratch, MatrixInputWritesNothing) {
  ReportRun r;
  const int unit = r.run.IOUNIT.scratch29;
  r.run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  Fixture f;
  DataScratchGroup g = f.group();
  g.data_kind = 1;
  RITEDA(r.run, g, unit);
  EXPECT_TRUE(read_back(r.run, unit).items.empty());
}

TEST(DataScratch, CompleteRawDataWritesOrderMomentsCasesAndTable) {
  ReportRun r;
  two_variables(r.run);
  const int unit = r.run.IOUNIT.scratch29;
  r.run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  Fixture f;
  RITEDA(r.run, f.group(), unit);
  const Records rec = read_back(r.run, unit);
  // order, moments, 3 cases, the table, the per-case labels.
  ASSERT_EQ(rec.items.size(), 7u);
  EXPECT_EQ(rec.size(0), 2u * 4u);
  EXPECT_EQ(rec.i4(0, 0), 0);  // ascending order: no reordering
  EXPECT_EQ(rec.size(1), 2u * 8u + 8u + 4u);
  EXPECT_EQ(rec.r8(1, 8), 5.0);
  EXPECT_EQ(rec.r8(1, 16), 3.0);
  EXPECT_EQ(rec.i4(1, 24), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rec.size(2 + i), 2u * 8u);
    EXPECT_EQ(rec.r8(2 + i, 0), f.X[i]);
    EXPECT_EQ(rec.r8(2 + i, 8), f.X[3 + i]);
  }
  EXPECT_EQ(rec.size(5), 2u * 4u * 8u);
  EXPECT_EQ(rec.size(6), 3u * 4u);
}

TEST(DataScratch, ModelOrderOutOfSequenceIsRecorded) {
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NDV = 1;
  b.DVLIST[0] = 2;
  b.NIV = 1;
  b.IVLIST[0] = 1;
  const int unit = r.run.IOUNIT.scratch29;
  r.run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  Fixture f;
  RITEDA(r.run, f.group(), unit);
  const Records rec = read_back(r.run, unit);
  EXPECT_EQ(rec.i4(0, 0), 2);
  EXPECT_EQ(rec.i4(0, 4), 1);
}

TEST(DataScratch, MissingDataAddCaseVectorAndPatterns) {
  for (bool likelihood : {false, true}) {
    ReportRun r;
    two_variables(r.run);
    r.run.MissingMode = kMissingML;
    r.run.SAVOPT.SVLISW = likelihood ? -1 : 0;
    const int unit = r.run.IOUNIT.scratch29;
    r.run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
    Fixture f;
    RITEDA(r.run, f.group(), unit);
    const Records rec = read_back(r.run, unit);
    // order, moments, 3 cases, 2 x 5 table, case vector, 4 pattern words, bits, counts.
    ASSERT_EQ(rec.items.size(), 10u);
    EXPECT_EQ(rec.i4(0, 0), 0);
    EXPECT_EQ(rec.size(2), (likelihood ? 4u : 2u) * 8u);  // two R8 longer with LI
    EXPECT_EQ(rec.size(5), 2u * 5u * 8u);
    EXPECT_EQ(rec.size(6), 3u * 4u);
    EXPECT_EQ(rec.size(7), 4u * 4u);
    EXPECT_EQ(rec.i4(7, 0), 2);
    EXPECT_EQ(rec.i4(7, 8), 0);
    EXPECT_EQ(rec.size(8), 2u * 4u);
    EXPECT_EQ(rec.i4(8, 0), 3);
    EXPECT_EQ(rec.size(9), 2u * 4u);
    EXPECT_EQ(rec.i4(9, 4), 3);
  }
}

TEST(DataScratch, MixtureWritesOnlyOrderMomentsAndCases) {
  ReportRun r;
  two_variables(r.run);
  r.run.MixtureState = 1;
  const int unit = r.run.IOUNIT.scratch29;
  r.run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  Fixture f;
  RITEDA(r.run, f.group(), unit);
  EXPECT_EQ(read_back(r.run, unit).items.size(), 5u);
}

TEST(DataScratch, CvRmFlagsEndWithTwoIntegerVectors) {
  ReportRun r;
  two_variables(r.run);
  r.run.CvRmSettings.CvL = true;
  const int unit = r.run.IOUNIT.scratch29;
  r.run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  Fixture f;
  RITEDA(r.run, f.group(), unit);
  const Records rec = read_back(r.run, unit);
  ASSERT_EQ(rec.items.size(), 8u);
  EXPECT_EQ(rec.size(6), 2u * 4u);
  EXPECT_EQ(rec.i4(7, 4), 3);
}

}  // namespace
}  // namespace zav
