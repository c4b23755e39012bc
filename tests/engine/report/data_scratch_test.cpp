// The data scratch records of a group, read back through the record frame
// and through READDA; a failed write ends the job.
#include "report/data_scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datain/group_data_reread.h"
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

// Three cases of two variables V1, V2 (ascending model order). With
// `cvrm`, also the two lists of a CV or RM structure with the L letter
// (fitting order, generated-variable codes) and one categorical variable
// of three categories.
struct Fixture {
  double X[3 * 4] = {1, 2, 3, 4, 5, 6, 1, 1, 1, 9, 9, 9};  // columns: V1, V2, weight, extra
  double means[2] = {2.0, 5.0};
  double stats[2 * 5] = {2, 5, 1, 1, 0, 0, -1.5, -1.5, 3, 3};
  std::int32_t cases[3] = {1, 2, 3};
  std::int32_t bits[2] = {3, 1};
  std::int32_t counts[2] = {2, 3};
  std::int32_t order[4] = {};
  std::int32_t fitting[2] = {2, 1}, generated[2] = {1001, 1002};
  std::int32_t categories[1] = {3};
  double thresholds[3] = {0, -0.5, 0.5};
  double block[3] = {1, 0.25, 1};
  DataScratchGroup group(bool cvrm = false) {
    // The members in their order of declaration.
    DataScratchGroup g{.data_kind = 3,
                       .cases = X,
                       .ncases = 3,
                       .ldx = 3,
                       .nv_columns = 2,
                       .means = means,
                       .weight_total = 3.0,
                       .p = 2,
                       .statistics = stats,
                       .pattern_bits = bits,
                       .pattern_words = 1,
                       .npatterns = 2,
                       .pattern_counts = counts,
                       .case_vector = cases,
                       .cvrm_order = cvrm ? fitting : nullptr,
                       .generated_codes = cvrm ? generated : nullptr,
                       .nv = 2,
                       .order = order,
                       .ncat = cvrm ? 1 : 0,
                       .cat_max = cvrm ? 3 : 0,
                       .cat_counts = categories,
                       .thresholds = thresholds,
                       .cat_block = cvrm ? 3 : 0,
                       .cat_moments = block};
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
    r.run.SPECIFICATIONS.MissingMode = kMissingML;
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

// The run state of ANALYSIS=`analysis` with the L letter on a CV (else an
// RM) structure, and the group file open.
int cvrm_state(Run& run, int analysis, bool cv_letter) {
  two_variables(run);
  run.SPECIFICATIONS.INDATA = 3;
  run.BWVARS.IANALY = analysis;
  (cv_letter ? run.CvRmSettings.CvL : run.CvRmSettings.RmL) = true;
  const int unit = run.IOUNIT.scratch29;
  run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  return unit;
}

// The L letter ends the group's raw records with the two lists; the
// categorical block still follows. The same flag outside ANALYSIS=CV, RA
// and RM leaves the per-case labels.
TEST(DataScratch, CvRmListsComeBeforeTheCategoricalBlock) {
  struct Case {
    int analysis;
    bool cv_letter;
    bool lists;
  } cases[] = {{10, true, true}, {11, false, true}, {12, false, true}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis);
    ReportRun r;
    const int unit = cvrm_state(r.run, c.analysis, c.cv_letter);
    Fixture f;
    ASSERT_TRUE(RITEDA(r.run, f.group(true), unit));
    const Records rec = read_back(r.run, unit);
    // order, moments, 3 cases, the table, then the two lists or the
    // labels, then the four categorical records.
    ASSERT_EQ(rec.items.size(), c.lists ? 12u : 11u);
    int k = 6;
    if (c.lists) {
      EXPECT_EQ(rec.size(k), 2u * 4u);
      EXPECT_EQ(rec.i4(k, 0), 2);
      EXPECT_EQ(rec.i4(k, 4), 1);
      ++k;
      EXPECT_EQ(rec.size(k), 2u * 4u);
      EXPECT_EQ(rec.i4(k, 0), 1001);
      EXPECT_EQ(rec.i4(k, 4), 1002);
    } else {
      EXPECT_EQ(rec.size(k), 3u * 4u);  // one label a case
    }
    ++k;
    EXPECT_EQ(rec.size(k), 4u);
    EXPECT_EQ(rec.i4(k, 0), 3);
    EXPECT_EQ(rec.size(k + 1), 4u);
    EXPECT_EQ(rec.size(k + 2), 3u * 8u);
    EXPECT_EQ(rec.r8(k + 2, 16), 0.5);
    EXPECT_EQ(rec.size(k + 3), 3u * 8u);
    EXPECT_EQ(rec.r8(k + 3, 8), 0.25);
  }
}

// RITEDA then READDA: the lists and the categorical block come back, and
// the reader stops where the group ends.
TEST(DataScratch, CvRmListsRoundTripThroughReadda) {
  ReportRun r;
  const int unit = cvrm_state(r.run, 12, false);
  Fixture f;
  ASSERT_TRUE(RITEDA(r.run, f.group(true), unit));
  r.run.units.rewind(unit);

  // Only the lists, the labels and the categorical block are kept; the
  // records before them are read and passed over.
  GroupDataArea a;
  a.nvt = a.nvm = a.nv = 2;
  a.ncat = 1;
  a.cat_block = 3;
  std::vector<std::int32_t> order(2, -1), codes(2, -1), labels(3, -1), categories(1, -1);
  std::vector<double> thresholds(3, -1), block(3, -1);
  a.cvrm_order = order.data();
  a.generated_codes = codes.data();
  a.labels = labels.data();
  a.cat_counts = categories.data();
  a.thresholds = thresholds.data();
  a.cat_moments = block.data();
  READDA(r.run, a, unit);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(r.run.NERR, 0);
  EXPECT_EQ(a.ncases, 3);
  EXPECT_EQ(order, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1001, 1002}));
  EXPECT_EQ(labels, std::vector<std::int32_t>(3, -1));  // no labels after the lists
  EXPECT_EQ(a.cat_max, 3);
  EXPECT_EQ(categories[0], 3);
  EXPECT_EQ(thresholds, (std::vector<double>{0, -0.5, 0.5}));
  EXPECT_EQ(block, (std::vector<double>{1, 0.25, 1}));
  std::vector<unsigned char> rest;
  EXPECT_FALSE(r.run.units.read_unformatted(unit, rest));
}

// A write that fails (a full device) ends the job: the unit table's
// message in the listing, NERR raised, and nothing written after it.
TEST(DataScratch, FailedWriteEndsTheJobWithTheUnitMessage) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ReportRun r;
  two_variables(r.run);
  const int unit = r.run.IOUNIT.scratch29;
  ASSERT_TRUE(r.run.units.open(unit, "/dev/full", UnitStatus::Unknown, UnitForm::Unformatted));
  Fixture f;
  EXPECT_FALSE(RITEDA(r.run, f.group(), unit));
  EXPECT_EQ(r.run.NERR, 1);
  const std::string message =
      " I/O ERROR WRITING UNIT " + std::to_string(unit) + ", FILE /dev/full: " + std::strerror(ENOSPC);
  const auto listing = r.listing();
  EXPECT_EQ(std::count(listing.begin(), listing.end(), message), 1);  // reported once, at the first record
}

}  // namespace
}  // namespace zav
