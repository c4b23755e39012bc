// The Anderson-Darling and Neyman tests across the missing-data patterns
// as zavcalc reports them after MISSING=ML.
//
// hw12: V1 = 1 2 3 4 5 6 7 8 9.5 11 13 16; V2 = 3 2 5 4 6 8 in cases 1-6,
// missing in 7-12; V2 = *V1 + E2 is saturated, so the estimates are the ML
// estimates of the monotone pattern, and the last expectation step fills
// V2 of cases 7-12 with the complete cases' least-squares line 14/3 +
// (36/35)(V1 - 3.5). From those twelve cases, offline in plain Python:
// the leave-one-out Hotelling F values of the two patterns (six cases each,
// F(2, 8)); the Scholz-Stephens k-sample statistic A2akN = 1.333554,
// standardised T = 0.507768, whose tail interpolated between the
// tabulated levels is 0.210574; the Neyman statistics of the two blocks
// of tail probabilities, 6.138931 and 2.633843, whose exceedance shares
// among 400000 simulated blocks of six uniforms are 0.17195 and 0.61364:
// a combined -2 sum ln p of 4.4978, with a standard deviation of 0.047
// from the 10000 draws a block the program takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

const char kHw12Data[] = "1 3\n2 2\n3 5\n4 4\n5 6\n6 8\n7 *\n8 *\n9.5 *\n11 *\n13 *\n16 *\n";
const char kEm2Data[] = "1 3\n2 2\n3 5\n4 4\n5 6\n6 8\n7 *\n8 *\n9 *\n10 *\n";

std::string group(const std::string& data, int cases, const std::string& extra) {
  return "/TITLE\n patterns\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=2; CASES=" + std::to_string(cases) +
         "; METHOD=ML;\n MATRIX=RAW; ANALYSIS=COVARIANCE; MISSING=ML;" + extra +
         "\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n"
         "/TECHNICAL\n CONV=0.00000001;\n/END\n";
}

// The report's lines with their trailing blanks removed.
std::vector<std::string> trimmed(std::vector<std::string> lines) {
  for (auto& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

// The block's lines from `at`, the Anderson-Darling line: T and its
// patterns, its probability, the Neyman statistic, its degrees of freedom
// and probability.
void expect_block(const std::vector<std::string>& out, int at, int cases) {
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 6, static_cast<int>(out.size()));
  EXPECT_EQ(out[at].substr(0, 46), "  ANDERSON-DARLING NORMALIZED TEST STATISTIC =");
  const auto ad = numbers_of(out[at].substr(46));
  ASSERT_EQ(ad.size(), 2u);
  EXPECT_NEAR(ad[0], 0.507768, 6e-4);
  EXPECT_EQ(ad[1], 2);
  const auto adp = numbers_of(out[at + 1]);
  ASSERT_EQ(adp.size(), 1u);
  EXPECT_EQ(out[at + 1].rfind("  PROBABILITY VALUE FOR THE ABOVE STATISTIC IS", 0), 0u);
  EXPECT_NEAR(adp[0], 0.210574, 6e-6);
  EXPECT_EQ(out[at + 2], "");
  EXPECT_EQ(out[at + 3].rfind("  COMBINED NEYMAN TEST OF UNIFORMITY", 0), 0u);
  const auto ny = numbers_of(out[at + 3].substr(out[at + 3].find('=') + 1));
  ASSERT_EQ(ny.size(), 2u);
  EXPECT_NEAR(ny[0], 4.4978, 4 * 0.047);
  EXPECT_EQ(ny[1], 4);
  // Its tail on 4 degrees of freedom, exp(-x/2)(1 + x/2), from the printed
  // statistic, whose rounding moves it by up to 0.125 x 0.0005.
  const auto nyp = numbers_of(out[at + 4]);
  ASSERT_EQ(nyp.size(), 1u);
  EXPECT_NEAR(nyp[0], std::exp(-ny[0] / 2) * (1 + ny[0] / 2), 1e-4);
  EXPECT_EQ(out[at + 6], "  ALL" + std::string(cases < 10 ? 6 : 5, ' ') + std::to_string(cases) +
                             " CASES WERE USED FOR ANDERSON-DARLING AND NEYMAN TESTS.");
}

class PatternTests : public Zavcalc {};

TEST_F(PatternTests, TwoKeptPatternsGiveBothTests) {
  write("hw12.dat", kHw12Data);
  const auto out = trimmed(run_job(group("hw12.dat", 12, "")));
  expect_block(out, find_prefix(out, "  ANDERSON-DARLING NORMALIZED TEST STATISTIC"), 12);
}

TEST_F(PatternTests, EachGroupOfSeveralTestsItsOwnPatterns) {
  write("hw12.dat", kHw12Data);
  const auto out = trimmed(run_job(group("hw12.dat", 12, " GROUPS=2;") + group("hw12.dat", 12, "")));
  const int first = find_prefix(out, "  ANDERSON-DARLING NORMALIZED TEST STATISTIC");
  expect_block(out, first, 12);
  expect_block(out, find_prefix(out, "  ANDERSON-DARLING NORMALIZED TEST STATISTIC", first + 1), 12);
}

TEST_F(PatternTests, OneKeptPatternIsNotTested) {
  // em2: six complete cases and four that miss V2; a pattern of four cases
  // is left out.
  write("em2.dat", kEm2Data);
  const auto out = trimmed(run_job(group("em2.dat", 10, "")));
  const int at = find_line(out, "  NEYMAN AND ANDERSON-DARLING TESTS ARE NOT COMPUTED");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[at + 1], "  BECAUSE ONLY 1 PATTERN HAS MORE THAN 4 CASES.");
  EXPECT_EQ(find_prefix(out, "  ANDERSON-DARLING NORMALIZED TEST STATISTIC"), -1);
}

}  // namespace
}  // namespace zav::testing
