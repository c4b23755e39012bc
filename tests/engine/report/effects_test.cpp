// Total and indirect effects: PATH3 through the report driver, the effect
// labels, and a model without Beta paths.
#include "report/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/base.h"
#include "estimation/effect_values.h"
#include "estimation/estimation.h"
#include "path3_fixture.h"
#include "report/report_driver.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::find_line;
using testing::Path3;
using testing::ReportRun;

using testing::rtrim;

// PATH3's report with EFFECT=YES and /PRINT TABLE= `table`.
std::vector<std::string> path3_listing(int table, OutputResults& out) {
  ReportRun r;
  INITMSG(r.run);
  r.run.PRTINF.JEFFCT = 1;
  r.run.PRTINF.JTABLE = table;
  Path3 m;
  OutputArguments a = m.set_up(r.run);
  report_values(r.run, a, out);
  OUTPUT(r.run, a, out);
  return r.listing();
}

TEST(Effects, Path3IndirectEffectsWithDeltaMethodErrors) {
  OutputResults out;
  const auto lines = path3_listing(0, out);
  const int head = find_line(lines, "  DECOMPOSITION OF EFFECTS WITH NONSTANDARDIZED VALUES");
  ASSERT_GE(head, 0);
  const int indirect = find_line(lines, "  PARAMETER INDIRECT EFFECTS", head);
  ASSERT_GT(indirect, head);
  const int v3 = testing::find_prefix(lines, " V3      =V3  =", indirect);
  ASSERT_GE(v3, 0);
  EXPECT_EQ(rtrim(lines[v3]), " V3      =V3  =   .200 V1    + .400 E2");
  // sqrt((b^2 .75 + a^2 .84) / 199) = .040722, z 4.911; SE(b) = .064970.
  EXPECT_EQ(rtrim(lines[v3 + 1]), std::string(18, ' ') + ".041" + std::string(9, ' ') + ".065");
  EXPECT_EQ(rtrim(lines[v3 + 2]), std::string(17, ' ') + "4.911@" + std::string(7, ' ') + "6.157@");
  // V2 has no indirect effects: nothing printed for it in this block.
  const int standardized = find_line(lines, "  DECOMPOSITION OF EFFECTS WITH STANDARDIZED VALUES");
  ASSERT_GT(standardized, indirect);
  const int v2 = testing::find_prefix(lines, " V2      =V2  =", indirect);
  EXPECT_TRUE(v2 < 0 || v2 > standardized);
  EXPECT_NEAR(out.effects.se_indirect_di[1 * 3 + 0], std::sqrt(0.33 / 199.0), 1e-9);
  // Totals: V3 on V2 .4 (free path), V1 .2, E2 .4, E3 1.
  const int total = testing::find_prefix(lines, " V3      =V3  =", head);
  ASSERT_GE(total, 0);
  EXPECT_EQ(rtrim(lines[total]), " V3      =V3  =   .400*V2    + .200 V1    + .400 E2    +1.000 E3");
  // Standardized: V1, V2, V3 have variance 1, E2 and E3 sd sqrt(.75) and
  // sqrt(.84): .4 x .866 = .346, .917.
  const int std_total = testing::find_prefix(lines, " V3      =V3  =", standardized);
  ASSERT_GE(std_total, 0);
  EXPECT_EQ(rtrim(lines[std_total]), " V3      =V3  =   .400*V2    + .200 V1    + .346 E2    + .917 E3");
}

TEST(Effects, WithoutBetaOnlyTotals) {
  // One equation V2 = .5*V1 + E2: the totals are the Gamma values.
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NDV = 1;
  b.NIV = 1;
  b.NE = 1;
  b.M = 1;
  b.N = 2;
  b.NFGAM = 1;
  const std::int32_t isg[2] = {1, -1}, isb[1] = {-1};
  const double gamr[1] = {0.5}, none[1] = {0.0};
  EffectModel m;
  m.isg = isg;
  m.isb = isb;
  m.gamr = gamr;
  m.gamr1 = m.betr = m.betr1 = none;
  const double sd_dep[1] = {1.0}, sd_ind[2] = {2.0, 0.5};
  m.sd_dep = sd_dep;
  m.sd_ind = sd_ind;
  ASSERT_TRUE(effect_totals(r.run, m));
  EffectArrays e;
  EFFCALC(r.run, m, e);
  ASSERT_EQ(e.di.size(), 8u);
  EXPECT_EQ(e.di[0], 0.5);  // total of V1
  EXPECT_EQ(e.di[1], 1.0);  // total of E2
  EXPECT_EQ(e.di[2], 0.0);  // no indirect effects
  EXPECT_EQ(e.di[4], 1.0);  // standardized: .5 x 2 / 1
  EXPECT_EQ(e.di[5], 0.5);
  const double omega[1] = {1.0};
  std::vector<double> dd, di;
  SE4EFF(r.run, m, omega, 1.0, false, dd, di);
  for (double v : di) EXPECT_EQ(v, 0.0);
}

TEST(Effects, LabelsOfAnEffectRange) {
  // PATH3's effects on V2: V2, V3, V1, E2, E3 (numbers 1-5); 3 to 5 give
  // six cells: V2 with V1, E2 and E3.
  ReportRun r;
  Path3 m;
  m.set_up(r.run);
  std::vector<std::string> cells;
  EFFLAB(r.run, 3, 5, cells);
  const std::vector<std::string> expected = {"  V2", "V1  ", "  V2", "E2  ", "  V2", "E3  "};
  EXPECT_EQ(cells, expected);
}

// The printed form: each pair through the caller's format. PATH3 has five
// effects (ten cells) per dependent variable, so each variable's cells
// make one record; a pair of "(8(1X,A4,',',A4))" is a blank, the two
// cells and a comma between them; "(1X,16A4)" puts the cells side by side.
TEST(Effects, PrintedLabelsOfPath3) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"(8(1X,A4,',',A4))",
       {"   V2,V2     V2,V3     V2,V1     V2,E2     V2,E3  ",
        "   V3,V2     V3,V3     V3,V1     V3,E2     V3,E3  "}},
      {"(1X,16A4)",
       {"   V2V2    V2V3    V2V1    V2E2    V2E3  ", "   V3V2    V3V3    V3V1    V3E2    V3E3  "}},
  };
  for (const auto& [format, expected] : cases) {
    ReportRun r;
    Path3 m;
    m.set_up(r.run);
    EFFLAB(r.run, format);
    EXPECT_EQ(r.listing(), expected) << format;
  }
}

// Nine effects per dependent variable (V1, V2 on V1, V2, V3, V4, F1, E1,
// E2, D1, D2): 16 cells fill a record, the two left make a record of their
// own; at 132 columns the record starts with 10 blanks and a pair with 3.
TEST(Effects, PrintedLabelsWrapAfterSixteenCells) {
  struct Case {
    const char* format;
    std::string lead, gap;
  };
  const Case cases[] = {{"(8(1X,A4,',',A4))", "", " "},
                        {"((10X,8(3X,A4,',',A4)))", std::string(10, ' '), "   "}};
  for (const Case& c : cases) {
    ReportRun r;
    BWVarsRecord& b = r.run.BWVARS;
    auto list = [](std::int32_t& count, std::int32_t* to, std::initializer_list<std::int32_t> v) {
      count = static_cast<std::int32_t>(v.size());
      std::copy(v.begin(), v.end(), to);
    };
    list(b.NDV, b.DVLIST, {1, 2});
    list(b.NIV, b.IVLIST, {3, 4});
    list(b.NIF, b.IFLIST, {1});
    list(b.NE, b.ELIST, {1, 2});
    list(b.ND, b.DLIST, {1, 2});
    b.M = 2;
    b.N = 7;
    EFFLAB(r.run, c.format);
    const char* sources[9] = {"V1  ", "V2  ", "V3  ", "V4  ", "F1  ", "E1  ", "E2  ", "D1  ", "D2  "};
    std::vector<std::string> expected;
    for (const char* dep : {"  V1", "  V2"}) {
      std::string full = c.lead;
      for (int k = 0; k < 8; ++k) full += c.gap + dep + "," + sources[k];
      expected.push_back(full);
      expected.push_back(c.lead + c.gap + dep + "," + sources[8]);
    }
    EXPECT_EQ(r.listing(), expected) << c.format;
  }
}

// TABLE=COMPACT: one line per effect; q = 1, d = 3: coefficient at 25,
// standardized at 33, S.E. at 39, Z at 46 with "@" at 51.
TEST(Effects, Path3CompactTable) {
  OutputResults out;
  const auto lines = path3_listing(2, out);
  const int head = find_line(lines, "  DECOMPOSITION OF EFFECTS");
  ASSERT_GE(head, 0);
  EXPECT_EQ(find_line(lines, "  DECOMPOSITION OF EFFECTS WITH NONSTANDARDIZED VALUES"), -1);
  const int indirect = find_line(lines, "  PARAMETER INDIRECT EFFECTS", head);
  ASSERT_GT(indirect, head);
  const int dep = testing::find_prefix(lines, " V3  -V3", indirect);
  ASSERT_GE(dep, 0);
  const std::string& l = lines[dep + 1];
  EXPECT_EQ(l.substr(10, 8), "V1  -V1 ");
  EXPECT_EQ(l.substr(25, 6), " .200 ");
  EXPECT_EQ(l.substr(33, 5), " .200");
  EXPECT_EQ(l.substr(39, 5), " .041");
  EXPECT_EQ(rtrim(l.substr(46)), "4.911@");
  const int heading = testing::find_prefix(lines, " DEP.VAR.    PREDICTOR", indirect);
  ASSERT_GE(heading, 0);
  EXPECT_EQ(lines[heading].substr(25, 4), "COEF");
  EXPECT_EQ(lines[heading - 1].substr(34, 4), "STD.");
}

// The technical data file's records of one method: effects (EF), the
// standardized parameters (SS), the R-squares (RS), then the standard
// deviations; PATH3's values by hand (standardized Gamma of E2 sqrt(.75),
// of E3 sqrt(.84); R-squares .25 and .16).
TEST(Effects, TechnicalDataRecords) {
  ReportRun r;
  zav::Run& run = r.run;
  for (int item : {OUT_PRESENT, OUT_EFFECTS, OUT_SSOLUTION, OUT_RSQUARE}) run.item(item) = 1;
  const std::string path = run.units.private_path("path3.dat");
  run.units.open(run.IOUNIT.output_data, path, UnitStatus::Unknown);
  Path3 m;
  OutputArguments a = m.set_up(run);
  OutputResults out;
  report_values(run, a, out);
  OUTPUT(run, a, out);
  run.units.flush(run.IOUNIT.output_data);
  const auto lines = testing::read_lines(path);
  const double s75 = std::sqrt(0.75), s84 = std::sqrt(0.84);
  const std::vector<std::vector<double>> expected = {
      {0, 0, 0.5, 1, 0},
      {0.4, 0, 0.2, 0.4, 1},  // totals on V2, V3
      {0, 0, 0, 0, 0},
      {0, 0, 0.2, 0.4, 0},            // indirect effects
      {1, 1, 1, 0.5, s75, s84, 0.4},  // standardized Phi, Gamma, Beta
      {0.25, 0.16},
      {1, 1},
      {1, s75, s84}};
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(lines[k].size(), 16 * expected[k].size());
    for (std::size_t j = 0; j < expected[k].size(); ++j) {
      std::string f = lines[k].substr(16 * j, 16);
      f[f.find('D')] = 'E';
      EXPECT_NEAR(std::stod(f), expected[k][j], 1e-8);
    }
  }
  EXPECT_EQ(lines[4].substr(0, 16), "  0.10000000D+01");
}

}  // namespace
}  // namespace zav
