// SAVPAR on hand-written technical data files: the parameter data sheet,
// the skipping of damaged passes, the job's own block, refused targets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "report/data_sheet_writer.h"
#include "report/result_files.h"
#include "report_fixture.h"
#include "support/zvd_fixture.h"

namespace zav {
namespace {

using zav_fixture::Bytes;
constexpr double kCode = 3.402823466E38;

// The estimate of parameter k (0-based) in pass i (0-based).
double estimate(int i, int k) { return (i + 1) + 0.0625 * k; }

// One pass's set as the estimation writes it: 8 fields of 16 columns a
// line (the D16.8 form), the estimates, then the sample size.
std::vector<std::string> set_lines(int i, int npar) {
  std::vector<std::string> lines;
  std::string line;
  for (int k = 0; k <= npar; ++k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%16.8E", k < npar ? estimate(i, k) : 200.0);
    std::string f = buf;
    f[f.find('E')] = 'D';
    line += f;
    if ((k + 1) % 8 == 0 || k == npar) {
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

struct ParamRun : zav::testing::ReportRun {
  std::string tech_path = run.units.private_dir() + "/tech.dat";
  std::string save_path = run.units.private_dir() + "/p.zvd";
  ParamRun() {
    INITMSG(run);
    run.SaveFileName[0] = save_path;
    run.SaveFileName[0].resize(kSaveFileNameLength, ' ');
  }
  void tech(const std::vector<std::string>& lines) {
    std::ofstream out(tech_path);
    for (const auto& l : lines) out << l << '\n';
    out.close();
    ASSERT_TRUE(run.units.open(run.IOUNIT.output_data, tech_path, UnitStatus::Old));
  }
  std::vector<double> save(int npar, int passes, std::int64_t first = 1) {
    std::string names;
    for (int k = 1; k <= npar; ++k) {
      std::string a = "V" + std::to_string(k), b = "F1";
      a.resize(4, ' ');
      b.resize(4, ' ');
      names += a + b;
    }
    std::vector<double> area(static_cast<std::size_t>(npar * passes), -7.0);
    SAVPAR(run, names.data(), area.data(), npar, passes, first);
    return area;
  }
  Bytes file() { return zav_fixture::read_file(save_path); }
};

double f64_at(const Bytes& b, std::size_t at) {
  double v = 0;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
std::int32_t i32_at(const Bytes& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(ParameterFile, ThreePassesOfTenParameters) {
  ParamRun t;
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i)
    for (auto& l : set_lines(i, 10)) lines.push_back(l);
  t.tech(lines);
  const auto area = t.save(10, 3);
  const Bytes b = t.file();
  ASSERT_EQ(b.size(), 994u);  // 176 + 90 + 8 + 10 x (48 + 24)
  EXPECT_EQ(i32_at(b, 116), 2);
  EXPECT_EQ(i32_at(b, 120), 10);
  EXPECT_EQ(i32_at(b, 124), 3);
  EXPECT_EQ(i32_at(b, 128), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 176, 9),
            std::string("V1  F1") + std::string(3, '\0'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 266, 8), "$$&&$$&&");
  const std::size_t first_column = 176 + 90 + 8 + 48;
  for (int k = 0; k < 10; ++k)
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(f64_at(b, first_column + k * 72 + 8 * i), estimate(i, k)) << k << " " << i;
      EXPECT_DOUBLE_EQ(area[static_cast<std::size_t>(k * 3 + i)], estimate(i, k));
    }
  EXPECT_TRUE(zav::testing::in_order(
      t.listing(), {"", " A SAVE FILE IS BEING WRITTEN ON FILE ", " TYPE    = ZAV", " CONTENT = PARAMETERS",
                    " THERE ARE    10 VARIABLES ON THE FILE."}));
  EXPECT_EQ(t.run.NERR, 0);
}

// A damaged first line of pass 2 loses that pass only: the rest of its set
// is skipped and pass 3 is read from its own first line.
TEST(ParameterFile, DamagedPassIsSkippedWhole) {
  struct Case {
    int npar;
    int lines_per_set;
  };
  for (const Case c : {Case{9, 2}, Case{8, 2}, Case{7, 1}}) {
    ParamRun t;
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
      auto set = set_lines(i, c.npar);
      ASSERT_EQ(static_cast<int>(set.size()), c.lines_per_set);
      if (i == 1) set[0].replace(16, 16, std::string(15, ' ') + "*");  // a skipped estimation's marker
      for (auto& l : set) lines.push_back(l);
    }
    t.tech(lines);
    const auto area = t.save(c.npar, 3);
    for (int k = 0; k < c.npar; ++k) {
      EXPECT_DOUBLE_EQ(area[static_cast<std::size_t>(k * 3 + 0)], estimate(0, k)) << c.npar;
      EXPECT_EQ(area[static_cast<std::size_t>(k * 3 + 1)], kCode) << c.npar;
      EXPECT_DOUBLE_EQ(area[static_cast<std::size_t>(k * 3 + 2)], estimate(2, k)) << c.npar;
    }
    EXPECT_EQ(t.file().size(), 176u + 9u * c.npar + 8u + c.npar * (48u + 24u));
  }
}

TEST(ParameterFile, PassesPastTheEndAreMissing) {
  ParamRun t;
  t.tech(set_lines(0, 3));
  const auto area = t.save(3, 2);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(area[static_cast<std::size_t>(k * 2)], estimate(0, k));
    EXPECT_EQ(area[static_cast<std::size_t>(k * 2 + 1)], kCode);
  }
  // Without a technical data file every pass is missing.
  ParamRun none;
  const auto empty = none.save(2, 2);
  for (double v : empty) EXPECT_EQ(v, kCode);
  EXPECT_EQ(none.file().size(), 176u + 18u + 8u + 2u * (48u + 16u));
}

TEST(ParameterFile, EarlierJobsBlockIsNotRead) {
  ParamRun t;
  std::vector<std::string> lines = {"ANALYSIS USING METHOD = ML", std::string(16, ' ') + "9.99999999D+02"};
  for (auto& l : set_lines(1, 2)) lines.push_back(l);
  t.tech(lines);
  const auto area = t.save(2, 1, 3);
  EXPECT_DOUBLE_EQ(area[0], estimate(1, 0));
  EXPECT_DOUBLE_EQ(area[1], estimate(1, 1));
}

TEST(ParameterFile, TargetThatIsTheReportIsRefused) {
  ParamRun t;
  report(t.run, "LINE OF THE REPORT");
  t.run.units.flush(t.run.IOUNIT.report);
  t.run.SaveFileName[0] = t.listing_path();
  t.run.SaveFileName[0].resize(kSaveFileNameLength, ' ');
  t.save(2, 1);
  const auto lines = t.listing();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "LINE OF THE REPORT");  // not truncated
  EXPECT_TRUE(zav::testing::in_order(
      lines, {"", " *** ERROR *** CANNOT OPEN SAVE FILE ", std::string(15, ' ') + t.listing_path()}));
  EXPECT_FALSE(t.run.units.is_open(kSaveUnit));
}

// A job's data file, reached by another spelling of its path, is one of
// the run's own files as well; a new name is not.
TEST(ParameterFile, RunFilesAreKnownByDeviceAndInode) {
  ParamRun t;
  const std::string data = t.run.units.private_dir() + "/g2.dat";
  std::ofstream(data) << "1 2 3\n";
  t.run.SPECIFICATIONS.DataFileName[1] = data;
  t.run.SPECIFICATIONS.DataFileName[1].resize(kSpecFileNameLength, ' ');
  const std::string other_spelling = t.run.units.private_dir() + "/./g2.dat   ";
  EXPECT_TRUE(IS_RUN_FILE(t.run, other_spelling));
  EXPECT_TRUE(IS_RUN_FILE(t.run, t.listing_path()));
  EXPECT_FALSE(IS_RUN_FILE(t.run, t.save_path));  // not there yet
  EXPECT_FALSE(IS_RUN_FILE(t.run, "   "));
  t.run.SaveFileName[0] = other_spelling;
  t.save(1, 1);
  std::ifstream in(data);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "1 2 3");  // left as it was
}

}  // namespace
}  // namespace zav
