// The records the report of one method adds to the /OUTPUT technical data
// file after the R-squares: the factor means of a potential structured
// means model and the univariate statistics of the raw variables, before
// the model-based standard deviations that close every group. PATH3 at its
// closed-form solution (a = .5, b = .4, variances 1, .75, .84): R-squares
// .25 / 1 and 1 - .84 / 1 = .16; model-based standard deviations 1, 1 of
// V2, V3 and 1, sqrt(.75), sqrt(.84) of V1, E2, E3. The univariate table is
// one the test writes on the data scratch file itself, so each record must
// carry one of its columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation.h"
#include "path3_fixture.h"
#include "report/data_scratch.h"
#include "report/report_driver.h"
#include "report_fixture.h"
#include "technical_lines.h"

namespace zav {
namespace {

using testing::expect_technical_line;
using testing::ReportRun;

const std::vector<double> kRsquares = {0.25, 0.16};
const std::vector<double> kSdDep = {1.0, 1.0};
const std::vector<double> kSdInd = {1.0, 0.8660254038, 0.9165151390};

// PATH3's group with /OUTPUT on and the technical data file open.
struct Path3Records : ReportRun {
  testing::Path3 m;
  OutputArguments oa;
  // A univariate table of four rows (V1-V3 and a fourth input variable
  // the model does not use), column after column: mean, SD, g1, g2, cases.
  double table[20] = {1.5, 2.5, 3.5,  9.0,  0.5, 0.25, 0.125, 9.0,  0.1,  -0.2,
                      0.3, 9.0, -1.0, -0.5, 2.0, 9.0,  40.0,  38.0, 39.0, 9.0};
  double cases[8] = {1, 2, 3, 4, 5, 6, 7, 8};  // two cases of four columns
  double means[4] = {3, 4, 5, 6};
  std::int32_t order[8] = {};
  std::int32_t bits[1] = {15};
  std::int32_t ends[1] = {2};
  std::int32_t numbers[2] = {1, 2};

  Path3Records() {
    INITMSG(run);
    oa = m.set_up(run);
    run.item(OUT_PRESENT) = 1;
    run.units.open(run.IOUNIT.output_data, run.units.private_path("t.dat"), UnitStatus::Unknown);
  }
  // The group's records on the data scratch file, as the data pass of a
  // raw-data group leaves them.
  void write_scratch() {
    run.SPECIFICATIONS.INDATA = 3;
    run.BWVARS.NV = 4;
    run.BWVARS.NCASEV = 4;
    const int unit = run.IOUNIT.scratch29;
    run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
    const DataScratchGroup g{.data_kind = 3,
                             .cases = cases,
                             .ncases = 2,
                             .ldx = 2,
                             .nv_columns = 4,
                             .means = means,
                             .weight_total = 2.0,
                             .p = 4,
                             .statistics = table,
                             .pattern_bits = bits,
                             .pattern_words = 1,
                             .npatterns = 1,
                             .pattern_counts = ends,
                             .case_vector = numbers,
                             .nv = 4,
                             .order = order};
    RITEDA(run, g, unit);
  }
  std::vector<std::string> technical() {
    OutputResults out;
    report_values(run, oa, out);
    OUTPUT(run, oa, out);
    run.units.flush(run.IOUNIT.output_data);
    return testing::read_lines(run.units.private_path("t.dat"));
  }
  // Column c (0-based) of the table over the three measured variables.
  std::vector<double> column(int c) const { return {table[4 * c], table[4 * c + 1], table[4 * c + 2]}; }
};

// Each record on one line here: R-squares, factor means, the univariate
// records, then sd_dep and sd_ind.
TEST(TechnicalRecords, FactorMeansAndUnivariateRecordsInTheirPlaces) {
  struct Case {
    const char* name;
    int missing;
    int columns;
  };
  for (const Case& c : {Case{"complete", kMissingComplete, 4}, Case{"ML", kMissingML, 5}}) {
    Path3Records t;
    t.run.SPECIFICATIONS.MissingMode = c.missing;
    t.write_scratch();
    t.run.item(OUT_RSQUARE) = 1;
    t.run.item(OUT_FM) = 1;
    t.run.item(OUT_UNIVARIATE) = 1;
    const double fm[2] = {0.25, -0.5};
    t.oa.statistics.factor_means = fm;
    t.oa.statistics.nfactors = 2;
    t.run.ModelStatistics.StructuredMeansDf = 3;
    const std::vector<std::string> f = t.technical();
    ASSERT_EQ(f.size(), 2u + c.columns + 2u) << c.name;
    expect_technical_line(f[0], kRsquares, 1e-7);
    expect_technical_line(f[1], {0.25, -0.5}, 1e-12);
    for (int k = 0; k < c.columns; ++k) expect_technical_line(f[2 + k], t.column(k), 1e-12);
    expect_technical_line(f[2 + c.columns], kSdDep, 1e-7);
    expect_technical_line(f[3 + c.columns], kSdInd, 1e-7);
    EXPECT_EQ(f[2].substr(0, 16), "  0.15000000D+01") << c.name;
  }
}

// What leaves the records out: a negative structured-means degrees of
// freedom (the test could not be formed), no factor means handed over, no
// raw data, or the request not given.
TEST(TechnicalRecords, RecordsLeftOut) {
  struct Case {
    const char* name;
    int df;
    bool means_given, raw, fm, un;
    int lines;  // besides sd_dep and sd_ind
  };
  const Case cases[] = {
      {"all", 0, true, true, true, true, 5},
      {"df negative", -6, true, true, true, true, 4},
      {"no factor means", 2, false, true, true, true, 4},
      {"matrix input", 2, true, false, true, true, 1},
      {"neither asked", 2, true, true, false, false, 0},
  };
  for (const Case& c : cases) {
    Path3Records t;
    if (c.raw) t.write_scratch();
    t.run.item(OUT_FM) = c.fm ? 1 : 0;
    t.run.item(OUT_UNIVARIATE) = c.un ? 1 : 0;
    const double fm[2] = {0.25, -0.5};
    if (c.means_given) t.oa.statistics.factor_means = fm;
    t.oa.statistics.nfactors = 2;
    t.run.ModelStatistics.StructuredMeansDf = c.df;
    const std::vector<std::string> f = t.technical();
    ASSERT_EQ(f.size(), static_cast<std::size_t>(c.lines) + 2u) << c.name;
    if (c.lines == 5 || c.lines == 1) expect_technical_line(f[0], {0.25, -0.5}, 1e-12);
    if (c.lines == 4) expect_technical_line(f[0], t.column(0), 1e-12);
    expect_technical_line(f[f.size() - 1], kSdInd, 1e-7);
  }
}

// The data scratch file is left rewound for the readers after the report.
TEST(TechnicalRecords, ScratchFileRewound) {
  Path3Records t;
  t.write_scratch();
  t.run.item(OUT_UNIVARIATE) = 1;
  t.technical();
  std::vector<unsigned char> first;
  ASSERT_TRUE(t.run.units.read_unformatted(t.run.IOUNIT.scratch29, first));
  EXPECT_EQ(first.size(), 4u * sizeof(std::int32_t));
}

}  // namespace
}  // namespace zav
