// The technical data file of /OUTPUT and its structure file: PATH3's
// block at its closed-form ML solution (a = .5, b = .4, variances 1, .75,
// .84, N = 200: standard errors sqrt(2 phi^2 / 199), sqrt(.75 / 199),
// sqrt(.84 / 199)), the Beta sign of every item, the names, the method
// numbers, and the files of several jobs of one run.
#include "report/technical_data_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation.h"
#include "path3_fixture.h"
#include "report/report_driver.h"
#include "report/result_files.h"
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
  // The next job of the run names `path` in its DATA=; the job end before
  // it closes the file, as the job driver does.
  void next_job(const std::string& path) {
    run.units.close(run.IOUNIT.output_data, CloseStatus::Keep);
    run.OutputDataFile = path;
    run.OutputDataFile.resize(256, ' ');
  }
};

TEST(TechnicalDataFile, Path3BlockWithStandardizedSolution) {
  Path3Block t("path3.dat");
  t.run.item(OUT_PARAMETERS) = 1;
  t.run.item(OUT_STANDARD_ERRORS) = 1;
  t.run.item(OUT_SSOLUTION) = 1;
  technical_standard_errors(t.run, t.ia);
  INFOR(t.run, t.ia);
  OutputResults out;
  report_values(t.run, t.oa, out);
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
  t.m.cov[1] = 0.2;    // packed (2, 1)
  technical_standard_errors(t.run, t.ia);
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
  const Case cases[] = {{3, 0, false, 0, 3}, {3, 0, false, 1, 13}, {3, 0, false, 2, 23},
                        {4, 0, false, 1, 7}, {2, 1, false, 1, 5},  {3, 1, false, 0, 6},
                        {2, 0, true, 0, 8},  {3, 0, true, 1, 19},  {1, 0, false, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(technical_method_number(c.method, c.distribution, c.hk, c.robust), c.number)
        << c.method << c.robust;
}

// A DATA= name that is the report itself: refused, the report intact.
TEST(TechnicalDataFile, RefusesTheReport) {
  Path3Block t("unused");
  t.run.OutputDataFile = t.listing_path();
  t.run.OutputDataFile.resize(256, ' ');
  t.run.item(OUT_PARAMETERS) = 1;
  report(t.run, "FIRST LINE");
  technical_standard_errors(t.run, t.ia);
  INFOR(t.run, t.ia);
  EXPECT_FALSE(t.run.units.is_open(t.run.IOUNIT.output_data));
  const auto lines = t.listing();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "FIRST LINE");
  EXPECT_NE(testing::find_line(lines, " *** ERROR OPENING FILE:"), -1);
}

// Jobs of one run, each writing one block with the parameter estimates.
// A block of PATH3 with PA is 15 lines: the heading, the model statistics
// (1 + 2 + 9 lines), the summary line and one line of the 5 estimates. The
// second job's first variance is 2 instead of 1, which tells the blocks
// apart. A second job naming the file the first wrote (by any spelling)
// appends its block; a second job naming another file gets a file of its
// own, and the first file keeps its one block.
TEST(TechnicalDataFile, EachJobOfTheRunWritesItsOwnBlocks) {
  struct Case {
    const char* second;  // the second job's DATA= name in the run's folder
    bool same_file;
  };
  for (const Case c : {Case{"a.dat", true}, Case{"./a.dat", true}, Case{"b.dat", false}}) {
    Path3Block t("a.dat");
    t.run.item(OUT_PARAMETERS) = 1;
    technical_standard_errors(t.run, t.ia);
    INFOR(t.run, t.ia);
    EXPECT_EQ(t.run.TechnicalFirstLine, 1);
    t.next_job(t.dir + "/" + c.second);
    t.estimates[0] = 2.0;
    technical_standard_errors(t.run, t.ia);
    INFOR(t.run, t.ia);
    const std::int64_t first = t.run.TechnicalFirstLine;
    t.next_job("");
    const auto a = testing::read_lines(t.dir + "/a.dat");
    const auto b = testing::read_lines(t.dir + "/b.dat");
    if (c.same_file) {
      ASSERT_EQ(a.size(), 30u) << c.second;
      EXPECT_EQ(first, 16);
      EXPECT_EQ(a[15], a[0]);
      EXPECT_EQ(a[0], "ANALYSIS USING METHOD = ML" + std::string(13, ' '));
      testing::expect_technical_line(a[14], {1.0, 0.75, 0.84, 0.5, 0.4}, 1e-12);
      testing::expect_technical_line(a[29], {2.0, 0.75, 0.84, 0.5, 0.4}, 1e-12);
      EXPECT_TRUE(b.empty());
    } else {
      ASSERT_EQ(a.size(), 15u);
      ASSERT_EQ(b.size(), 15u);
      EXPECT_EQ(first, 1);
      EXPECT_EQ(b[0], a[0]);
      testing::expect_technical_line(a[14], {1.0, 0.75, 0.84, 0.5, 0.4}, 1e-12);
      testing::expect_technical_line(b[14], {2.0, 0.75, 0.84, 0.5, 0.4}, 1e-12);
    }
  }
}

// Only the files of this run are appended to: a file that was there before
// the run, and a file an earlier run wrote, are started anew.
TEST(TechnicalDataFile, FilesNotWrittenByThisRunAreStartedAnew) {
  Path3Block t("old.dat");
  std::ofstream(t.dir + "/old.dat") << "LEFT FROM BEFORE\n";
  t.run.item(OUT_PARAMETERS) = 1;
  technical_standard_errors(t.run, t.ia);
  INFOR(t.run, t.ia);
  t.next_job("");
  auto f = testing::read_lines(t.dir + "/old.dat");
  ASSERT_EQ(f.size(), 15u);
  EXPECT_EQ(f[0], "ANALYSIS USING METHOD = ML" + std::string(13, ' '));

  Path3Block later("unused");
  later.run.item(OUT_PARAMETERS) = 1;
  later.next_job(t.dir + "/old.dat");
  technical_standard_errors(later.run, later.ia);
  INFOR(later.run, later.ia);
  EXPECT_EQ(later.run.TechnicalFirstLine, 1);
  later.next_job("");
  EXPECT_EQ(testing::read_lines(t.dir + "/old.dat").size(), 15u);
}

// A two-level HLM run writes one line per loop pass: the 5 estimates (the
// Beta estimate as the coefficient 0.4) and the sample size 200. The
// second job appends its two passes (first variances 3 and 4) after the
// first job's (1 and 2) and saves the parameters: SAVPAR reads from the
// job's first line, line 3, and gets the second job's passes only.
TEST(TechnicalDataFile, ParameterFileReadsTheJobsOwnPasses) {
  Path3Block t("hlm.dat");
  t.run.SPECIFICATIONS.MultilevelMode = kMultilevelHLM;
  for (double v : {1.0, 2.0}) {
    t.estimates[0] = v;
    technical_standard_errors(t.run, t.ia);
    INFOR(t.run, t.ia);
  }
  t.next_job(t.dir + "/hlm.dat");
  for (double v : {3.0, 4.0}) {
    t.estimates[0] = v;
    technical_standard_errors(t.run, t.ia);
    INFOR(t.run, t.ia);
  }
  ASSERT_EQ(t.run.TechnicalFirstLine, 3);
  const auto f = t.technical();
  ASSERT_EQ(f.size(), 4u);
  testing::expect_technical_line(f[0], {1.0, 0.75, 0.84, 0.5, 0.4, 200.0}, 1e-12);
  testing::expect_technical_line(f[3], {4.0, 0.75, 0.84, 0.5, 0.4, 200.0}, 1e-12);

  t.run.SaveFileName[0] = t.dir + "/p.zvd";
  t.run.SaveFileName[0].resize(kSaveFileNameLength, ' ');
  const std::string names = "V1  V1  E2  E2  E3  E3  V2  V1  V3  V2  ";
  std::vector<double> area(10, -7.0);
  SAVPAR(t.run, names.data(), area.data(), 5, 2, t.run.TechnicalFirstLine);
  const double expected[5][2] = {{3.0, 4.0}, {0.75, 0.75}, {0.84, 0.84}, {0.5, 0.5}, {0.4, 0.4}};
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(area[static_cast<std::size_t>(k * 2 + i)], expected[k][i], 1e-12) << k << " " << i;
  EXPECT_EQ(t.run.NERR, 0);
}

}  // namespace
}  // namespace zav
