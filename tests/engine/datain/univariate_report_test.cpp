// The univariate and kurtosis report of D10 and B4 after the case loop,
// against hand computations: D10 means 4.5, 5.3, 3.5, kurtosis -142/135,
// -2834/4489, SDs sqrt(5/2), sqrt(43/18), b2,p = 8516/507; B4 b2,p =
// 560/121 below T(4,2) = 5.30. Interface records by name and type line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_loop_fixture.h"
#include "datain/sample_moments.h"
#include "report/interface_file.h"

namespace zav {
namespace {

using test::kD10;
using test::Loop;

// RAWDAT has to run before kapapt(), which hands on the statistics RAWDAT leaves in d. The
// variable count goes to Loop twice. Listing lines come from lines(), interface records from
// zvi().
struct Report : Loop {
  std::string zvi_path;
  Report(const std::string& text, int dv) : Loop(text, dv, dv, 100) {
    zvi_path = run.units.private_path("x.zvi");
    // A non-fatal check, because gtest's ASSERT macros return from the enclosing function and
    // cannot be used in a constructor.
    EXPECT_TRUE(run.units.open(run.IOUNIT.interface, zvi_path, UnitStatus::Unknown));
  }
  void kapapt() {
    const int n = run.BWVARS.NV;
    std::string labels;
    for (int i = 0; i < n; ++i) {
      // Labels are 8 characters each, blank-padded and run together without separators. Positions
      // past NDV get V999: with NDV = 2 and NV = 3 the labels are V1, V2, V999.
      std::string l = run.BWVARS.NDV > i ? "V" + std::to_string(i + 1) : "V999";
      l.resize(8, ' ');
      labels += l;
    }
    std::vector<double> w(2 * n);
    std::vector<std::int32_t> iw(2 * n);
    // The values are matched to the members by position, so this order must follow the declaration
    // of KurtosisStatistics.
    const KurtosisStatistics k{
        d.Mardia, d.NormalizedMardia, d.MardiaKappa, d.MeanScaledKurtosis, d.R1,
        d.R2,     d.TopCases,         d.Top,         d.KappaUsed,          d.KurtosisCode};
    KAPAPT(run, labels.data(), table.data(), k, w.data(), iw.data(), false, n, n);
  }
  std::vector<std::string> zvi() {
    // The file is read back through a second stream while the unit is still open, so buffered
    // records must be written out first.
    run.units.flush(run.IOUNIT.interface);
    std::ifstream in(zvi_path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The numbers after the 15-character name field of the row `name`.
  std::vector<double> row(const std::string& name) {
    // The first line that starts with a blank and the name wins, and reading stops at the first
    // token that is not a number. Without a match the result is empty, so callers check the size
    // before indexing.
    for (const std::string& l : lines()) {
      if (l.size() > 15 && l.rfind(" " + name, 0) == 0) {
        std::istringstream in(l.substr(15));
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        return v;
      }
    }
    return {};
  }
};

// Compares whole lines, so leading and trailing blanks count, and a longer line holding the same
// text does not match.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST(Kapapt, D10UnivariateTable) {
  Report t(kD10, 3);
  RAWDAT(t.run, t.d);
  t.kapapt();
  const std::vector<std::string> lines = t.lines();
  EXPECT_TRUE(contains(lines, "  SAMPLE STATISTICS BASED ON COMPLETE CASES"));
  EXPECT_TRUE(contains(lines, std::string(28, ' ') + "UNIVARIATE STATISTICS"));
  EXPECT_TRUE(contains(lines, " VARIABLE" + std::string(6, ' ') + "         V1         V2         V3"));
  struct Row {
    const char* name;
    double v[3];
  } rows[] = {{"MEAN", {4.5, 5.3, 3.5}},
              {"SKEWNESS (G1)", {0, 0.3032, 0}},
              {"KURTOSIS (G2)", {-142.0 / 135, -2834.0 / 4489, -142.0 / 135}},
              {"STANDARD DEV.", {std::sqrt(2.5), std::sqrt(67.0 / 30), std::sqrt(2.5)}}};
  // The listing prints four decimals, so a correct value may be off by half a unit there, 5e-5,
  // plus a little for floating point. For example -142/135 = -1.051852 prints as -1.0519, off by
  // 4.8e-5.
  for (const Row& r : rows) {
    const std::vector<double> got = t.row(r.name);
    ASSERT_EQ(got.size(), 3u) << r.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], r.v[i], 5.0001e-5) << r.name << " " << i;
  }
  const std::vector<std::string> zvi = t.zvi();
  const char* names[] = {">SAMPLE SIZE", ">MEAN", ">SKEWNESS (G1)", ">KURTOSIS (G2)", ">STANDARD DEV."};
  for (const char* name : names) {
    // A record is its name line, then its type line, then the values, hence at + 1 and at + 2. The
    // fatal check below keeps at from being dereferenced when the name is absent.
    auto at = std::find(zvi.begin(), zvi.end(), std::string(name));
    ASSERT_NE(at, zvi.end()) << name;
    const bool size = std::string(name) == ">SAMPLE SIZE";
    EXPECT_EQ(*(at + 1), zvi_type_line(size ? "I" : "D", 1, size ? 1 : 3)) << name;
    if (size) {
      EXPECT_EQ(std::atoi((at + 2)->c_str()), 10);
    }
  }
}

TEST(Kapapt, D10KurtosisReport) {
  Report t(kD10, 3);
  RAWDAT(t.run, t.d);
  t.kapapt();
  const std::vector<std::string> lines = t.lines();
  EXPECT_TRUE(contains(lines, std::string(28, ' ') + "MULTIVARIATE KURTOSIS"));
  // With p = 3, p(p + 2) = 15, so G2,P = 8516/507 - 15 = 1.7968. The normalized estimate divides
  // this by sqrt(8 * 15 / N) = sqrt(12) for N = 10, giving 0.5187.
  EXPECT_TRUE(contains(lines, "   MARDIA'S COEFFICIENT (G2,P) =      1.7968"));
  EXPECT_TRUE(contains(lines, "   NORMALIZED ESTIMATE =              0.5187"));
  EXPECT_TRUE(contains(lines, std::string(21, ' ') + "ELLIPTICAL THEORY KURTOSIS ESTIMATES"));
  // The Mardia-based kappa is 1.7968 / 15 = 0.1198. The other is a third of the mean univariate
  // kurtosis: (-1.0519 - 0.6313 - 1.0519) / 3 = -0.9117, and a third of that is -0.3039.
  EXPECT_TRUE(
      contains(lines, "   MARDIA-BASED KAPPA =      0.1198 MEAN SCALED UNIVARIATE KURTOSIS =    -0.3039"));
  EXPECT_TRUE(contains(lines, "   MARDIA-BASED KAPPA IS USED IN COMPUTATION. KAPPA=           0.1198"));
  EXPECT_TRUE(
      contains(lines, "   CASE NUMBERS WITH LARGEST CONTRIBUTION TO NORMALIZED MULTIVARIATE KURTOSIS:"));
  // Each case number: 5 blanks, I5, 3 blanks.
  EXPECT_TRUE(contains(lines, "   CASE NUMBER" + std::string(9, ' ') + "1" + std::string(12, ' ') + "5" +
                                  std::string(12, ' ') + "7" + std::string(12, ' ') + "8" +
                                  std::string(11, ' ') + "10   "));
  // The estimates use the same 13-column spacing as the case numbers and follow ascending case
  // number, not size: case 1 has -1.9917 and case 10 has 0.5895.
  EXPECT_TRUE(
      contains(lines, "   ESTIMATE        -1.9917      13.4413      13.4413       0.5895       0.5895"));
  // b2,p = 8516/507 = 16.797 above T(10,3), about 15.2.
  EXPECT_TRUE(contains(lines, "   BONETT-WOODWARD-RANDALL TEST SHOWS SIGNIFICANT EXCESS KURTOSIS"));
  EXPECT_TRUE(contains(lines, "   INDICATIVE OF NON-NORMALITY AT A ONE-TAIL .05 LEVEL."));
  const std::vector<std::string> zvi = t.zvi();
  struct Rec {
    const char* name;
    const char* type;
    int cols;
  } recs[] = {{">(G2,P) AND NORMALIZED ESTIMATE", "D", 2},
              {">MARDIA-BASED KAPPA AND MEAN-SCALED MULTIVARIATE KURTOSIS", "D", 2},
              {">KAPPA USED IN COMPUTATION", "D", 1},
              {">LARGEST CONTRIBUTIONS TO NORMALIZED MULTIVARIATE KURTOSIS", "D", 5},
              {">THEIR CASE NUMBERS", "I", 5}};
  for (const Rec& r : recs) {
    auto at = std::find(zvi.begin(), zvi.end(), std::string(r.name));
    ASSERT_NE(at, zvi.end()) << r.name;
    EXPECT_EQ(*(at + 1), zvi_type_line(r.type, 1, r.cols)) << r.name;
  }
}

TEST(Kurtst, B4ShowsNoSignificantExcessAlsoWithTheConstant) {
  // b2,p = 560/121 < T(4,2) = 5.30; with V999 in the model the test still
  // takes p = 2 measured variables.
  for (bool moment : {false, true}) {
    Report t("1 1\n2 3\n3 2\n10 10\n", 2);
    // The second pass adds the constant 999 as an independent variable, raising NV from 2 to 3.
    // The size() call comes after the change of NV and before RAWDAT, so that the arrays fit the
    // larger model.
    if (moment) {
      t.run.BWVARS.IANALY = 1;
      t.run.BWVARS.NIV = 1;
      t.run.BWVARS.IVLIST[0] = 999;
      t.run.BWVARS.NV = 3;
      t.size(100);
    }
    RAWDAT(t.run, t.d);
    ASSERT_EQ(t.run.NERR, 0);
    // Mardia is stored as b2,p - p(p + 2), so 8 is added back for p = 2. By hand, the means are 4
    // and 4, the squared distances 8/11, 24/11, 24/11 and 32/11, and the mean of their squares is
    // 2240/121/4 = 560/121.
    EXPECT_NEAR(t.d.Mardia + 8, 560.0 / 121, 1e-12);
    KURTST(t.run, t.d.Mardia);
    const std::vector<std::string> lines = t.lines();
    EXPECT_TRUE(contains(lines, "   BONETT-WOODWARD-RANDALL TEST SHOWS NO SIGNIFICANT EXCESS"));
    EXPECT_TRUE(contains(lines, "   KURTOSIS INDICATIVE OF NON-NORMALITY."));
    const std::vector<std::string> zvi = t.zvi();
    ASSERT_GE(zvi.size(), 2u);
    // The interface file holds the sentence in one record, where the listing splits it over two
    // lines. The record after it has zero dimensions and is the last, so no values follow.
    EXPECT_EQ(
        zvi[zvi.size() - 2],
        ">BONETT-WOODWARD-RANDALL TEST SHOWS NO SIGNIFICANT EXCESS KURTOSIS INDICATIVE OF NON-NORMALITY.");
    EXPECT_EQ(zvi.back(), "I" + std::string(14, ' ') + "0" + std::string(7, ' ') + "0");
  }
}

TEST(Kurtst, RangeSignificanceAndTheGivenCells) {
  struct Case {
    int n, p;
    double g2p;
    int expect;  // 0 no line, 1 significant, 2 not significant
  } table[] = {
      {4, 2, -2.5, 1},                    // b = 5.5 > 5.30
      {4, 2, -2.75, 2},                   // b = 5.25
      {120, 2, 50, 0},                    // N > 100
      {4, 1, 50, 0},                      // p < 2
      {21, 20, 1e4, 0},                   // p > N - 2
      {100, 20, 440.65 - 440 + 0.01, 1},  // b just above T(100,20) = 440.65
      {100, 20, NAN, 1},                  // not a number counts as significant
      {10, 3, 1.7968, 1},                 // D10: b = 16.797 above the simulated T(10,3), about 15.2
      {10, 3, 0.0, 2},                    // b = 15 below it
  };
  for (const Case& c : table) {
    Report t(kD10, 1);
    // N and p are overwritten directly and RAWDAT is not run, so the outcome rests on the table
    // row alone. KURTST gets b by adding p(p + 2) to g2p: for p = 2, -2.5 + 8 = 5.5.
    t.run.BWVARS.NCASES = c.n;
    t.run.BWVARS.NVOBS = c.p;
    KURTST(t.run, c.g2p);
    const std::vector<std::string> lines = t.lines();
    // The significant verdict takes two listing lines and both must be present. Rows expecting 0
    // make this check and the next one require that neither verdict is printed.
    EXPECT_EQ(contains(lines, "   BONETT-WOODWARD-RANDALL TEST SHOWS SIGNIFICANT EXCESS KURTOSIS") &&
                  contains(lines, "   INDICATIVE OF NON-NORMALITY AT A ONE-TAIL .05 LEVEL."),
              c.expect == 1)
        << c.n << " " << c.p;
    EXPECT_EQ(contains(lines, "   BONETT-WOODWARD-RANDALL TEST SHOWS NO SIGNIFICANT EXCESS"), c.expect == 2)
        << c.n << " " << c.p;
  }
  const struct {
    int n, p;
    float t;
  } given[] = {{4, 2, 5.30f},  {10, 2, 9.12f},  {20, 2, 10.07f},   {100, 2, 9.52f},   {5, 3, 11.0f},
               {6, 4, 18.52f}, {10, 5, 31.72f}, {20, 10, 114.09f}, {22, 20, 403.63f}, {100, 20, 440.65f}};
  // Exact comparison works because the expected values are float literals, like the returned type.
  for (const auto& g : given) EXPECT_EQ(BWRCritical(g.n, g.p), g.t);
  // A simulated cell: the upper 2.5% point of b2,p for N = 10, p = 3 is
  // about 15.2.
  EXPECT_NEAR(BWRCritical(10, 3), 15.2f, 0.1f);
  // Zero marks a pair outside the table. N must be at least p + 2, so (4, 2) is the smallest cell,
  // and both pairs here fall one case short.
  EXPECT_EQ(BWRCritical(3, 2), 0.0f);  // N < p + 2
  EXPECT_EQ(BWRCritical(4, 3), 0.0f);
  // Every cell of the range holds a value, above the normal expectation
  // of b2,p for large N, p(p + 2), less a little for small N.
  for (int p = 2; p <= 20; ++p)
    for (int n = p + 2; n <= 100; ++n) EXPECT_GT(BWRCritical(n, p), 0.5f * p * (p + 2)) << n << " " << p;
  EXPECT_EQ(BWRCritical(50, 1), 0.0f);  // p = 1
}

}  // namespace
}  // namespace zav
