// zavcalc on a covariance matrix without raw data, simulation or weight
// file: METHOD=...,AGLS and METHOD=...,ROBUST are warned about and really
// dropped, so the job ends normally with the normal-theory results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;
using zav::testing::folded_reference;
using zav::testing::Zavcalc;

// The command file `text` with its " METHOD=ML;" replaced by `method` on a
// record of its own, so that the records stay within 80 columns.
std::string with_method(std::string text, const std::string& method) {
  const std::string from = " METHOD=ML;";
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) text.replace(at, from.size(), "\n " + method);
  return text;
}

// The number after "CHI-SQUARE =" on the model's chi-square line; -1 when
// the report has none.
double model_chi_square(const std::vector<std::string>& lines) {
  const int at = find_prefix(lines, "  CHI-SQUARE =");
  if (at < 0) return -1.0;
  return std::atof(lines[static_cast<std::size_t>(at)].substr(15).c_str());
}

bool contains(const std::vector<std::string>& lines, const std::string& piece) {
  for (const auto& l : lines)
    if (l.find(piece) != std::string::npos) return true;
  return false;
}

const std::string k17(17, ' ');
const std::string kNoRawData = k17 + "DATA NOR SIMULATED DATA NOR A WEIGHT MATRIX IS PRESENT.";

struct IgnoredCase {
  const char* method;
  const char* warning;
  const char* absent;  // a heading of the dropped method's pass or statistics
};

// The nine ability tests' covariance matrix of the reference cases: its
// ML chi-square is 85.022 on 24 degrees of freedom (hs9_cfa_ml.fit.csv,
// chisq 85.02211472, computed independently of this program).
TEST_F(Zavcalc, MatrixInputDropsAnIgnoredMethodAndEndsWithTheMlResults) {
  const IgnoredCase cases[] = {
      {"METHOD=ML,AGLS;", " *** WARNING *** METHOD = AGLS IS IGNORED WHEN NEITHER RAW",
       "(ARBITRARY DISTRIBUTION THEORY)"},
      {"METHOD=ML,ROBUST;", " *** WARNING *** METHOD = ROBUST IS IGNORED WHEN NEITHER RAW",
       "ROBUST STATISTICS IN PARENTHESES"},
  };
  for (const IgnoredCase& c : cases) {
    write("m.zav", with_method(folded_reference("hs9_cov.zav"), c.method));
    const auto r = run({"IN=m.zav", "OUT=m.out"});
    EXPECT_EQ(r.status, 0) << c.method << r.out;
    const auto out = lines("m.out");
    const int warning = find_line(out, c.warning);
    ASSERT_GE(warning, 0) << c.method;
    EXPECT_EQ(out[static_cast<std::size_t>(warning) + 1], kNoRawData) << c.method;
    EXPECT_GE(find_prefix(out, "  MAXIMUM LIKELIHOOD SOLUTION (NORMAL DISTRIBUTION THEORY)"), 0) << c.method;
    EXPECT_NEAR(model_chi_square(out), 85.022, 0.0015) << c.method;
    EXPECT_FALSE(contains(out, c.absent)) << c.method;
    EXPECT_FALSE(contains(out, " *** ERROR ***")) << c.method;
  }
}

// With raw data the same METHOD=ML,AGLS keeps its AGLS pass: no warning,
// and the arbitrary-distribution heading is written.
TEST_F(Zavcalc, RawDataKeepsTheAglsPass) {
  std::ifstream data(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/hs9.dat");
  write("hs9.dat", std::string((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>()));
  write("m.zav", with_method(folded_reference("hs9_cfa.zav"), "METHOD=ML,AGLS;"));
  const auto r = run({"IN=m.zav", "OUT=m.out"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto out = lines("m.out");
  EXPECT_LT(find_line(out, " *** WARNING *** METHOD = AGLS IS IGNORED WHEN NEITHER RAW"), 0);
  EXPECT_TRUE(contains(out, "(ARBITRARY DISTRIBUTION THEORY)"));
  EXPECT_NEAR(model_chi_square(out), 85.022, 0.0015);
}

// Two groups of the same matrix: each group drops the ignored AGLS, and the
// several-group ML chi-square is twice the one-group 85.022 (identical
// groups add equal terms), 170.044 on 48 degrees of freedom.
TEST_F(Zavcalc, EachGroupDropsAnIgnoredAgls) {
  const std::string group = folded_reference("hs9_cov.zav");
  write("m.zav", with_method(group, "METHOD=ML,AGLS; GROUPS=2;") + with_method(group, "METHOD=ML,AGLS;"));
  const auto r = run({"IN=m.zav", "OUT=m.out"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto out = lines("m.out");
  const std::string warning = " *** WARNING *** METHOD = AGLS IS IGNORED WHEN NEITHER RAW";
  const int first = find_line(out, warning);
  ASSERT_GE(first, 0);
  EXPECT_GT(find_line(out, warning, first + 1), first);
  EXPECT_NEAR(model_chi_square(out), 170.044, 0.003);
  EXPECT_FALSE(contains(out, "(ARBITRARY DISTRIBUTION THEORY)"));
  EXPECT_FALSE(contains(out, " *** ERROR ***"));
}

}  // namespace
