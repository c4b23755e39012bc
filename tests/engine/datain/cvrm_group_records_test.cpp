// The group file of a CV or RA analysis of complete raw data: the case
// loop leaves it alone, the matrix set-up writes the group's records once
// the fitting order is known, and READDA reads exactly one group back. D10
// (V1 = 2 4 3 5 6 4 7 5 3 6, V2 = 3 5 4 6 7 5 8 5 4 6, V3 = 1 3 2 4 6 3 5 4
// 2 5): means 45/10, 53/10, 35/10; standard deviations with divisor N the
// roots of 9/10 of 5/2, 67/30, 5/2 (hand computation).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "case_loop_fixture.h"
#include "datain/datain.h"
#include "model/model.h"
#include "report/data_scratch.h"

namespace zav {
namespace {

constexpr int kGroupUnit = 29;

bool at_end(Run& run) {
  std::vector<unsigned char> rest;
  return !run.units.read_unformatted(kGroupUnit, rest);
}

// A CV1 (or RM1) model of D10 as the matrix set-up sees it: V1..V3
// dependent, each on its own free F, the F's free variances.
struct CvGroup {
  test::Loop t{test::kD10, 3, 3, 10};
  std::vector<std::int32_t> isp, isg, isb;
  std::vector<double> means_sd, work, copy, reg;
  std::string labels = "V1      V2      V3      ";
  explicit CvGroup(int analysis) {
    Run& run = t.run;
    BWVarsRecord& b = run.BWVARS;
    b.NV = 4;  // room for the moments of order 4 with the appended constant
    t.size(200);
    b.NV = 3;
    b.IANALY = analysis;
    run.SPECIFICATIONS.IANALY = analysis;
    run.SPECIFICATIONS.INDATA = 3;
    if (analysis == 10)
      run.CvRmSettings.CvForm = 1;
    else
      run.CvRmSettings.RmForm = 1;
    b.NIF = 3;
    for (int i = 0; i < 3; ++i) b.IFLIST[i] = i + 1;
    b.M = 3;
    b.N = 3;
    b.NCASES = 10;
    isp = {1, 0, 2, 0, 0, 3};
    isg = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
    isb = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
    EXPECT_TRUE(run.WORK.allocate(20000));
    EXPECT_TRUE(run.units.open(kGroupUnit, "", UnitStatus::Scratch, UnitForm::Unformatted));
  }
  // The case loop, then the matrix set-up with the loop's records.
  void run_both() {
    Run& run = t.run;
    RAWDAT(run, t.d);
    ASSERT_EQ(run.NERR, 0);
    means_sd.assign(6, 0.0);
    for (int i = 0; i < 3; ++i) {
      means_sd[i] = t.means[i];
      means_sd[3 + i] = t.sd[i];
    }
    work.assign(4000, 0.0);
    copy.assign(6, 0.0);
    reg.assign(6, 0.0);
    const DataScratchGroup records = case_loop_records(run, t.d);
    BenweeArguments a;
    a.S = t.moments.data();
    a.Labels = labels.data();
    a.Work = work.data();
    a.MeansSD = means_sd.data();
    a.NV = 3;
    a.ISP = isp.data();
    a.ISG = isg.data();
    a.ISB = isb.data();
    a.SCopy = copy.data();
    a.RegularisedCopy = reg.data();
    a.FreeDoubles = static_cast<std::int64_t>(work.size());
    // Nothing on the group file before the set-up writes it.
    run.units.rewind(kGroupUnit);
    EXPECT_TRUE(at_end(run));
    a.DataScratch = &records;
    BENWEE(run, a);
  }
};

TEST(CvRmGroupRecords, WrittenOnceWithTheMatrixAndReadBack) {
  for (const int analysis : {10, 11}) {
    CvGroup g(analysis);
    g.run_both();
    zav::Run& run = g.t.run;
    ASSERT_EQ(run.NERR, 0) << analysis;
    run.units.rewind(kGroupUnit);
    run.SPECIFICATIONS.KNNN = 0;

    std::vector<double> cases(30, -1), means(3, -1), table(12, -1);
    std::vector<std::int32_t> perm(3, -1), labels(10, -1);
    GroupDataArea a;
    a.nvt = a.nvm = 3;
    a.nv = 3;
    a.ld = 10;
    a.cases = cases.data();
    a.means = means.data();
    a.statistics = table.data();
    a.permutation = perm.data();
    a.labels = labels.data();
    READDA(run, a, kGroupUnit);
    ASSERT_TRUE(a.ok) << analysis;
    EXPECT_EQ(a.ncases, 10);
    EXPECT_EQ(run.SPECIFICATIONS.KNNN, 10);
    EXPECT_EQ(a.weight_total, 10.0);  // unweighted: one per case
    EXPECT_EQ(perm[0], 0);            // V1, V2, V3: the identity order
    const double v[3][10] = {
        {2, 4, 3, 5, 6, 4, 7, 5, 3, 6}, {3, 5, 4, 6, 7, 5, 8, 5, 4, 6}, {1, 3, 2, 4, 6, 3, 5, 4, 2, 5}};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 10; ++i) EXPECT_EQ(cases[j * 10 + i], v[j][i]) << analysis << " " << i << "," << j;
    const double mean[] = {4.5, 5.3, 3.5};
    const double variance[] = {0.9 * 5 / 2, 0.9 * 67 / 30, 0.9 * 5 / 2};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(means[i], mean[i], 1e-13) << analysis;
      EXPECT_NEAR(table[i], mean[i], 1e-13) << analysis;
      EXPECT_NEAR(table[3 + i], std::sqrt(variance[i]), 1e-13) << analysis;
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(labels[i], i + 1) << analysis;  // the input case numbers
    EXPECT_TRUE(at_end(run)) << analysis;                                  // one group, written once
  }
}

}  // namespace
}  // namespace zav
