// The technical data file of /OUTPUT and its structure file: PATH3's
// block at its closed-form ML solution (a = .5, b = .4, variances 1, .75,
// .84, N = 200: standard errors sqrt(2 phi^2 / 199), sqrt(.75 / 199),
// sqrt(.84 / 199)), the Beta sign of every item, the names and the
// method numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "path3_fixture.h"
#include "report/report_driver.h"
#include "report/technical_data_file.h"
#include "report_fixture.h"
#include "technical_lines.h"

namespace zav {
namespace {

using testing::ReportRun;

struct Path3Block : ReportRun {
  testing::Path3 m;
  OutputArguments oa;
  InforArguments ia;
  double estimates[5] = {1.0, 0.75, 0.84, 0.5, -0.4};  // Beta in the stored I - B sign
  std::string dir = run.units.private_dir();

  // The DATA= name: `file` in the run's private folder.
  explicit Path3Block(const std::string& file) {
    INITMSG(run);
    oa = m.set_up(run);
    run.item(OUT_PRESENT) = 1;
    run.OutputDataFile = dir + "/" + file;
    run.OutputDataFile.resize(256, ' ');
    ia.method = 3;
    ia.estimates = estimates;
    ia.inverse = m.cov.data();
    ia.isp = m.isp;
    ia.isg = m.isg;
    ia.isb = m.isb;
    ia.names = m.names.data();
  }
  std::vector<std::string> technical() {
    run.units.flush(run.IOUNIT.output_data);
    return testing::read_lines(run.units.name(run.IOUNIT.output_data));
  }
};

TEST(TechnicalDataFile, Path3BlockWithStandardizedSolution) {
  Path3Block t("path3.dat");
  t.run.item(OUT_PARAMETERS) = 1;
  t.run.item(OUT_STANDARD_ERRORS) = 1;
  t.run.item(OUT_SSOLUTION) = 1;
  INFOR(t.run, t.ia);
  OutputResults out;
  OUTPUT(t.run, t.oa, out);
  const std::vector<std::string> f = t.technical();
  ASSERT_EQ(f.size(), 19u);
  EXPECT_EQ(f[0], "ANALYSIS USING METHOD = ML" + std::string(13, ' '));
  EXPECT_EQ(f[1].substr(0, 8), "       3");
  testing::expect_technical_line(f[14], {1.0, 0.75, 0.84, 0.5, 0.4}, 1e-7);
  testing::expect_technical_line(f[15], {0.1002509, 0.0751882, 0.0842108, 0.0613909, 0.0649700}, 1e-7);
  EXPECT_EQ(f[14].substr(0, 16), "  0.10000000D+01");
  testing::expect_technical_line(f[16], {1, 1, 1, 0.5, 0.8660254, 0.9165151, 0.4}, 1e-6);
  testing::expect_technical_line(f[17], {1, 1}, 1e-6);
  testing::expect_technical_line(f[18], {1, 0.8660254, 0.9165151}, 1e-6);
  const std::vector<std::string> zvp = testing::read_lines(t.dir + "/path3.zvp");
  ASSERT_GE(zvp.size(), 2u);
  EXPECT_EQ(zvp[0], "   V1   E2   E3");
  EXPECT_EQ(zvp[1], "   V2   V3");
  // Phi (3 rows), Gamma (2 rows of 3), Beta (2 rows of 2), 8 columns each.
  ASSERT_EQ(zvp.size(), 9u);
  EXPECT_EQ(zvp[2], "       1       0       0");
  EXPECT_EQ(zvp[5], "       1      -1       0");
  EXPECT_EQ(zvp[7], "      -1       0");
  EXPECT_EQ(zvp[8], "       1      -1");
}

// The covariance matrix of the estimates is taken with respect to the
// coefficients (as the report prints it): its rows go out as handed, a
// Beta x Gamma covariance of -0.1 stays -0.1, while the Beta estimate
// itself changes from its stored -0.4 to 0.4.
TEST(TechnicalDataFile, EstimatesAndInverseInTheCoefficientSign) {
  Path3Block t("in.dat");
  t.run.item(OUT_INFORMATION) = 1;
  t.run.item(OUT_PARAMETERS) = 1;
  t.m.cov[13] = -0.1;  // packed (5, 4)
  t.m.cov[1] = 0.2;   // packed (2, 1)
  INFOR(t.run, t.ia);
  const std::vector<std::string> f = t.technical();
  ASSERT_EQ(f.size(), 15u + 5u);
  testing::expect_technical_line(f[14], {1.0, 0.75, 0.84, 0.5, 0.4}, 1e-12);
  testing::expect_technical_line(f[15], {2.0, 0.2, 0.0, 0.0, 0.0}, 1e-12);
  testing::expect_technical_line(f[18], {0.0, 0.0, 0.0, 0.75, -0.1}, 1e-12);
  testing::expect_technical_line(f[19], {0.0, 0.0, 0.0, -0.1, 0.84}, 1e-12);
  EXPECT_NE(f[15].find('E'), std::string::npos);
}

// 20 free parameters: each vector on 3 lines (8, 8 and 4 fields); a
// 10-variable matrix row on 2 lines.
TEST(TechnicalDataFile, LineBreaks) {
  ReportRun r;
  std::vector<double> v(20, 0.5);
  r.run.units.open(r.run.IOUNIT.output_data, r.run.units.private_path("b.dat"), UnitStatus::Unknown);
  technical_record(r.run, v);
  std::vector<double> sym(55, 1.0);
  DBLMAT(r.run, r.run.IOUNIT.output_data, 10, sym.data(), nullptr, true);
  r.run.units.flush(r.run.IOUNIT.output_data);
  const auto f = testing::read_lines(r.run.units.private_path("b.dat"));
  ASSERT_EQ(f.size(), 3u + 20u);
  EXPECT_EQ(f[0].size(), 128u);
  EXPECT_EQ(f[2].size(), 64u);
  EXPECT_EQ(f[3].substr(0, 16), " -0.10000000E+01");
  EXPECT_EQ(f[4].size(), 32u);
}

TEST(TechnicalDataFile, StructureFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"path3.dat", "path3.zvp"},
      {"./out.d/run", "./out.d/run.zvp"},
      {"/home/j.doe/r.dat", "/home/j.doe/r.zvp"},
      {"RESULTS        ", "RESULTS.zvp"},
      {"a.b.c", "a.b.zvp"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(structure_file_name(in), expected) << in;
}

TEST(TechnicalDataFile, MethodNumbers) {
  struct Case {
    int method, distribution;
    bool hk;
    int robust, number;
  };
  const Case cases[] = {{3, 0, false, 0, 3},  {3, 0, false, 1, 13}, {3, 0, false, 2, 23}, {4, 0, false, 1, 7},
                        {2, 1, false, 1, 5},  {3, 1, false, 0, 6},  {2, 0, true, 0, 8},   {3, 0, true, 1, 19},
                        {1, 0, false, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(technical_method_number(c.method, c.distribution, c.hk, c.robust), c.number) << c.method << c.robust;
}

// A DATA= name that is the report itself: refused, the report intact.
TEST(TechnicalDataFile, RefusesTheReport) {
  Path3Block t("unused");
  t.run.OutputDataFile = t.listing_path();
  t.run.OutputDataFile.resize(256, ' ');
  t.run.item(OUT_PARAMETERS) = 1;
  report(t.run, "FIRST LINE");
  INFOR(t.run, t.ia);
  EXPECT_FALSE(t.run.units.is_open(t.run.IOUNIT.output_data));
  const auto lines = t.listing();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "FIRST LINE");
  EXPECT_NE(testing::find_line(lines, " *** ERROR OPENING FILE:"), -1);
}

}  // namespace
}  // namespace zav
