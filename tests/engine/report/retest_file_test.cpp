// The retest file's generated statements: digits of the number fields,
// the retest pattern, equations and variances in their columns.
#include "report/retest_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "report_fixture.h"

namespace zav {
namespace {

constexpr int kUnit = 10;

// A run with one open output file in its private folder. The path is built from run, so run must
// stay declared before it.
struct RetestRun {
  Run run;
  std::string path = run.units.private_path("p.ret");
  RetestRun() { run.units.open(kUnit, path, UnitStatus::Unknown); }
  std::vector<std::string> lines() {
    // The statements may still be in the unit's buffer; without the flush the file could be read
    // too early.
    run.units.flush(kUnit);
    return zav::testing::read_lines(path);
  }
};

// Generated lines are padded with blanks to 80 columns; the comparisons drop the padding.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// PATH3: V2 = .5*V1 + E2, V3 = .4*V2 + E3; Phi: V1 1.0, E2 .75, E3 .84.
void path3(Run& run) {
  // The lists fix the order of the matrices: Gamma and Beta have the rows V2, V3, and the columns
  // of Gamma, like the rows of Phi, are V1, E2, E3.
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 2;
  b.DVLIST[0] = 2, b.DVLIST[1] = 3;
  b.NIV = 1;
  b.IVLIST[0] = 1;
  b.NE = 2;
  b.ELIST[0] = 2, b.ELIST[1] = 3;
}

TEST(RetestFile, IntegerDigitsOfTheFields) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> values;
    int digits;
  };
  // The size counts, not the sign: 10.5 and -99 both give 4. An empty list gives 2, as small
  // values do, and a NaN beside an ordinary value still gives the upper bound of 8.
  const Case cases[] = {
      {{0.5, -0.4}, 2}, {{1.0}, 2},  // 2.9999 is cut, not rounded
      {{10.5}, 4},      {{-99.0}, 4},    {{}, 2},
      {{1e12}, 8},      {{nan, 0.5}, 8}, {{-inf}, 8},  // bounded: no line outgrows 80 columns
  };
  for (const Case& c : cases)
    EXPECT_EQ(RETEST_DIGITS(c.values.data(), static_cast<int>(c.values.size())), c.digits) << c.values.size();
}

TEST(RetestFile, Path3StatementsInTheirColumns) {
  RetestRun t;
  path3(t.run);
  // Gamma 2 x 3 column-major: (1,1) free 1, (1,2) -1, (2,3) -1; Beta (2,1) free 1.
  const std::int32_t isg[6] = {1, 0, -1, 0, 0, -1};
  // Also column-major: the second element is row V3, column V2.
  const std::int32_t isb[4] = {0, 1, 0, 0};
  const double gam[1] = {0.5}, bet[1] = {0.4};
  // Packed lower triangle: the three variances are free and the zeros between them are absent
  // covariances.
  const std::int32_t isp[6] = {1, 0, 2, 0, 0, 3};
  const double phi[3] = {1.0, 0.75, 0.84};
  // The fixed-value arrays may be null here, since the code -1 stands for a fixed 1 and needs no
  // lookup.
  TSTEQU(t.run, kUnit, gam, nullptr, bet, nullptr, isg, isb, 2);
  TSTVAR(t.run, kUnit, isp, phi, nullptr, 0, 2);
  // The argument before the last chooses the part: 0 writes the variances, 1 the covariances. Phi
  // has no covariance here, so this call adds no line and the total is 2 equations + 3 variances =
  // 5.
  TSTVAR(t.run, kUnit, isp, phi, nullptr, 1, 2);
  const auto lines = t.lines();
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& l : lines) EXPECT_EQ(l.size(), 80u);
  // A "*" after the number marks a free parameter; the fixed error path has a blank in its place.
  EXPECT_EQ(rtrim(lines[0]), "      V2=  .500*V1  + 1.000 E2   ;");
  EXPECT_EQ(rtrim(lines[1]), "      V3=  .400*V2  + 1.000 E3   ;");
  EXPECT_EQ(rtrim(lines[2]), "       V1= 1.000* ;");
  EXPECT_EQ(rtrim(lines[3]), "       E2=  .750* ;");
  EXPECT_EQ(rtrim(lines[4]), "       E3=  .840* ;");
}

TEST(RetestFile, CovariancesAndTheRetestCodes) {
  RetestRun t;
  BWVarsRecord& b = t.run.BWVARS;
  b.NDV = 1;
  b.DVLIST[0] = 4;
  b.NIV = 3;
  b.IVLIST[0] = 1, b.IVLIST[1] = 2, b.IVLIST[2] = 3;
  b.NE = 1;
  b.ELIST[0] = 4;
  // V4 = -.3*V1 + [LM-added] V2 + [Wald-dropped] V3 + 2.5 (fixed) E4.
  const std::int32_t isg[4] = {1, kRetestAdded, kRetestDropped, -2};
  // A positive code k takes free value k; a code of -2 takes the first fixed value, so E4 gets
  // 2.5.
  const double gam[1] = {-0.3}, gfix[1] = {2.5};
  const std::int32_t isb[1] = {0};
  TSTEQU(t.run, kUnit, gam, gfix, nullptr, nullptr, isg, isb, 2);
  // Phi over V1, V2, V3, E4: V12,V1 free .25, V3,V1 added, V3,V2 fixed .5.
  const std::int32_t isp[10] = {0, 1, 0, kRetestAdded, -2, 0, 0, 0, 0, 0};
  const double phi[1] = {0.25}, pfix[1] = {0.5};
  TSTVAR(t.run, kUnit, isp, phi, pfix, 1, 2);
  const auto lines = t.lines();
  // One equation and three covariances; the zero element for V2's variance and the others on the
  // diagonal write nothing.
  ASSERT_EQ(lines.size(), 4u);
  const std::string& e = lines[0];
  EXPECT_EQ(e.substr(4, 5), "  V4=");
  EXPECT_EQ(e.substr(9, 11), " -.300*V1  ");    // first term: no sign of its own
  EXPECT_EQ(e.substr(20, 12), "+      *V2  ");  // LM-added: "*" only, counted as positive
  EXPECT_EQ(e.substr(32, 12), "+  .000 V3  ");  // dropped: 0 without "*"
  EXPECT_EQ(rtrim(e.substr(44)), "+ 2.500 E4   ;");
  EXPECT_EQ(rtrim(lines[1]), "       V2,V1  =  .250* ;");
  EXPECT_EQ(rtrim(lines[2]), "       V3,V1  =      * ;");
  EXPECT_EQ(rtrim(lines[3]), "       V3,V2  =  .500  ;");
}

// Six terms at 5 a line: the sixth on a continuation line with its sign in
// column 9; huge or non-finite estimates never push a line past 80 columns.
TEST(RetestFile, LongAndWideEquationsStayInTheirLines) {
  RetestRun t;
  BWVarsRecord& b = t.run.BWVARS;
  b.NDV = 1;
  b.DVLIST[0] = 7;
  b.NIV = 6;
  for (int k = 0; k < 6; ++k) b.IVLIST[k] = k + 1;
  const std::int32_t isg[6] = {1, 2, 3, 4, 5, 6};
  const std::int32_t isb[1] = {0};
  const double gam[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  TSTEQU(t.run, kUnit, gam, nullptr, nullptr, nullptr, isg, isb, RETEST_DIGITS(gam, 6));
  auto lines = t.lines();
  ASSERT_EQ(lines.size(), 2u);
  // Nine leading columns, a first term of 11 and four terms of 12 make 68, and the last two are
  // the padding of the label V5.
  EXPECT_EQ(rtrim(lines[0]).size(), 66u);  // the fifth label "V5" ends in column 66
  EXPECT_EQ(rtrim(lines[1]), "        +  .600*V6   ;");

  RetestRun w;
  w.run.BWVARS = b;
  // Seven decimals together with the bound of 8 digits make the widest terms, so fewer of them fit
  // on a line.
  w.run.PRTINF.JDIGIT = 7;
  const double wide[6] = {1e12, std::numeric_limits<double>::quiet_NaN(), -1e12, 0.5, 1e300, -0.5};
  TSTEQU(w.run, kUnit, wide, nullptr, nullptr, nullptr, isg, isb, RETEST_DIGITS(wide, 6));
  lines = w.lines();
  ASSERT_EQ(lines.size(), 2u);  // 3 terms of 22 columns a line
  for (const auto& l : lines) EXPECT_EQ(l.size(), 80u);
  EXPECT_NE(rtrim(lines[0]).find("V3"), std::string::npos);
  EXPECT_EQ(rtrim(lines[1]).substr(rtrim(lines[1]).size() - 6), "V6   ;");
}

TEST(RetestFile, NewPatternAddsAndDrops) {
  zav::Run run;
  run.BWVARS.NDV = 1;
  run.BWVARS.NIV = 2;
  // Phi of two variables, packed: both variances are free and their covariance is absent.
  const std::int32_t isp[3] = {1, 0, 2}, isg[2] = {1, 0}, isb[1] = {0};
  // Indexed by free parameter, Phi before Gamma: entry 3 is Gamma 1 because two Phi parameters
  // come first.
  const std::int32_t wald[3] = {0, -20, -20};  // Phi 2 and Gamma 1 dropped
  struct Case {
    bool lm, wald;
    std::vector<std::int32_t> phi, gam;
  };
  const Case cases[] = {
      {true, true, {1, kRetestAdded, kRetestDropped}, {kRetestDropped, 0}},
      {true, false, {1, kRetestAdded, 2}, {1, 0}},
      {false, true, {1, 0, kRetestDropped}, {kRetestDropped, 0}},
      {false, false, {1, 0, 2}, {1, 0}},
  };
  // NEWPAT overwrites the candidate numbers with the new pattern, so the arrays are set up again
  // for each case. A candidate that is not selected must end as 0: a number left behind would read
  // as a free parameter. With both options on, Phi {0, 1, 0} becomes free 1, added, dropped.
  for (const Case& c : cases) {
    // On entry: the candidate numbers at the tested positions (Phi
    // candidate 1 at V2,V1; Gamma candidate 1 at V3's second column).
    std::int32_t newp[3] = {0, 1, 0}, newg[2] = {0, 1}, newb[1] = {0};
    // Phi candidates come first here too, then the Gamma candidates.
    const std::int32_t lmsel[2] = {1, 0};  // only the Phi candidate selected
    NEWPAT(run,
           RetestGroup{.ISP = isp,
                       .ISG = isg,
                       .ISB = isb,
                       .NEWP = newp,
                       .NEWG = newg,
                       .NEWB = newb,
                       .nfree_phi = 2,
                       .nfree_gam = 1,
                       .LMSEL = lmsel,
                       .nlm = 2,
                       .nphi_candidates = 1,
                       .ngam_candidates = 1,
                       .WALD = wald},
           c.lm, c.wald);
    EXPECT_EQ(std::vector<std::int32_t>(newp, newp + 3), c.phi) << c.lm << c.wald;
    EXPECT_EQ(std::vector<std::int32_t>(newg, newg + 2), c.gam) << c.lm << c.wald;
    EXPECT_EQ(newb[0], 0);
  }
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// RETEST for PATH3 from a command file on disk.
struct RetestJob : zav::testing::ReportRun {
  // The base class is constructed before these members, so run is ready here; command_path in turn
  // needs dir.
  std::string dir = run.units.private_dir();
  std::string command_path = dir + "/path3.zav";
  // CR LF line ends and a closing Ctrl-Z byte. Neither may reach the retest file, whose expected
  // lines are free of both.
  std::string command_text =
      "/TITLE\r\n PATH3\r\n/EQUATIONS\r\n V2 = *V1 + E2;\r\n V3 = *V2 + E3;\r\n/END\r\n\x1a";
  std::int32_t isg[6] = {1, 0, -1, 0, 0, -1};
  std::int32_t isb[4] = {0, 1, 0, 0};
  std::int32_t isp[6] = {1, 0, 2, 0, 0, 3};
  std::int32_t newp[6] = {}, newg[6] = {}, newb[4] = {};
  // One array for all free parameters, in the order of the counts nfree_phi, nfree_gam and
  // nfree_bet.
  double est[5] = {1.0, 0.75, 0.84, 0.5, 0.4};  // Phi V1, E2, E3; Gamma V2,V1; Beta V3,V2
  // Two labels of four characters for each estimate, in the order of est.
  std::string names = "  V1  V1  E2  E2  E3  E3  V2  V1  V3  V2";
  RetestInput input;

  RetestJob() {
    // Binary mode keeps the line ends as written, and the temporary stream closes at the end of
    // the statement, so the file is complete before RETEST reads it.
    std::ofstream(command_path, std::ios::binary) << command_text;
    run.ModelFileName = command_path;
    // File names are held blank-padded to a fixed length.
    run.ModelFileName.resize(kFileNameLength, ' ');
    path3(run);
    RetestGroup g;
    // The group points into this object's own arrays; a copied job would still refer to the first
    // one.
    g.ISP = isp, g.ISG = isg, g.ISB = isb;
    g.NEWP = newp, g.NEWG = newg, g.NEWB = newb;
    g.estimates = est;
    g.nfree_phi = 3, g.nfree_gam = 1, g.nfree_bet = 1;
    g.names = names.data();
    input.groups.push_back(g);
  }
  void target(const std::string& path) {
    run.PRTINF.RetestFileName = path;
    run.PRTINF.RetestFileName.resize(256, ' ');
  }
};

std::vector<std::string> trimmed_lines(const std::string& path) {
  auto lines = zav::testing::read_lines(path);
  for (auto& l : lines) l = rtrim(l);
  return lines;
}

TEST(RetestCommandFile, Path3CopyThenStatements) {
  RetestJob t;
  const std::string out = t.dir + "/p.ret";
  t.target(out);
  RETEST(t.run, t.input);
  const auto raw = zav::testing::read_lines(out);
  ASSERT_GE(raw.size(), 6u);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(raw[static_cast<std::size_t>(k)].size(), 132u) << k;  // copied lines padded
  // The copy of the command file comes first, including its /END, and the generated sections
  // follow. /COVARIANCES appears with nothing under it because no covariance is free or fixed.
  EXPECT_EQ(trimmed_lines(out), (std::vector<std::string>{
                                    "/TITLE", " PATH3", "/EQUATIONS", " V2 = *V1 + E2;", " V3 = *V2 + E3;",
                                    "/END", "!", "! FOLLOWING LISTS ARE GENERATED FROM RETEST", "!",
                                    "/EQUATIONS", "      V2=  .500*V1  + 1.000 E2   ;",
                                    "      V3=  .400*V2  + 1.000 E3   ;", "/VARIANCES", "       V1= 1.000* ;",
                                    "       E2=  .750* ;", "       E3=  .840* ;", "/COVARIANCES", "/END"}));
  EXPECT_EQ(raw[7], "! FOLLOWING LISTS ARE GENERATED FROM RETEST ");  // its trailing blank
}

TEST(RetestCommandFile, WtestListAndConstraints) {
  RetestJob t;
  const std::string out = t.dir + "/w.ret";
  t.target(out);
  t.run.PRTINF.JWDIFF = 1;
  t.input.nconstraints = 3;  // more than the stored text holds: the copy stops at its end
  // 17 + 130 + 1 = 148 characters, more than one line takes: 131 go after the leading blank of the
  // first line and the other 17 onto the next.
  const std::string long_one = "(V2,V1)-(V3,V2)=0" + std::string(130, ' ') + ";";
  // The third piece has no closing semicolon and leaves no line in the file, as the line count at
  // the end confirms.
  const std::string text = "(E2,E2)-(E3,E3)=0;" + long_one + "(V1,V1)";
  t.input.constraint_text = text;
  RETEST(t.run, t.input);
  const auto lines = trimmed_lines(out);
  const int w = zav::testing::find_line(lines, "/WTEST");
  ASSERT_GE(w, 0);
  // One line for each of the five estimates, w + 1 to w + 5. They end in a comma, except the last,
  // which closes the list with a semicolon.
  EXPECT_EQ(lines[w + 1], "  APRIORI=(  V1,  V1):    1.00000,");
  EXPECT_EQ(lines[w + 4], "          (  V2,  V1):    0.50000,");
  EXPECT_EQ(lines[w + 5], "          (  V3,  V2):    0.40000;");
  EXPECT_EQ(lines[w + 6], "/CONSTRAINTS ! SECTION FOR GROUP  1");
  EXPECT_EQ(lines[w + 7], " (E2,E2)-(E3,E3)=0;");
  // The blanks at the end of the first part were trimmed when the file was read, so the expected
  // text is trimmed as well.
  EXPECT_EQ(lines[w + 8], rtrim(" " + long_one.substr(0, 131)));
  EXPECT_EQ(lines[w + 9], " " + long_one.substr(131));
  EXPECT_EQ(lines[w + 10], "/END");
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(w + 11));
}

// With the command file named as its own target, RETEST reports an error in the listing and writes
// nothing; otherwise the copy would overwrite the text it is made from.
TEST(RetestCommandFile, CommandFileAsTargetIsLeftAlone) {
  RetestJob t;
  t.target(t.command_path);
  RETEST(t.run, t.input);
  // Read in binary so that the line ends and the final Ctrl-Z take part in the comparison.
  std::ifstream in(t.command_path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, t.command_text);  // byte for byte
  EXPECT_TRUE(zav::testing::in_order(t.listing(), {" *** ERROR OPENING FILE:", " " + t.command_path}));
}

}  // namespace
}  // namespace zav
