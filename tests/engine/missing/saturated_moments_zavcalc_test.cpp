// The saturated EM estimates of incomplete data as zavcalc reports them
// under MISSING=ML: the block of means and covariances in the listing and
// the interface file, and the warning when the EM stops at its limit.
//
// em2: V1 = 1..10, V2 = 3 2 5 4 6 8 in cases 1-6 and missing in 7-10, a
// monotone pattern whose ML estimates have the closed form of the factored
// likelihood (see em_expectation_test.cpp): mu = (5.5, 706/105 = 6.72381),
// s11 = 8.25, s12 = 297/35 = 8.485714, s22 = 105083/11025 = 9.531338.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

// V2 on V1 with both variances free has three parameters for three moments. `technical` goes in
// verbatim as the body of /TECHNICAL, so the caller supplies its semicolons. CASES=10 has to match
// the data file; a test with fewer cases edits that text.
std::string em2_job(const std::string& technical) {
  return "/TITLE\n em2\n/SPECIFICATIONS\n DATA='em2.dat'; VARIABLES=2; CASES=10; METHOD=ML;\n"
         " MATRIX=RAW; ANALYSIS=COVARIANCE; MISSING=ML;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n"
         "/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n/PRINT\n ZVI;\n/TECHNICAL\n" +
         technical + "\n/END\n";
}

const char kEm2Data[] = "1 3\n2 2\n3 5\n4 4\n5 6\n6 8\n7 *\n8 *\n9 *\n10 *\n";

// Held without its lead-in because the listing puts two blanks before it and the interface file a
// '>'.
const char kTitle[] =
    "MAXIMUM LIKELIHOOD ESTIMATES OF MEANS AND COVARIANCE MATRIX (S) BASED ON THE SATURATED (UNSTRUCTURED) "
    "MODEL";

std::vector<std::string> trimmed(std::vector<std::string> lines) {
  // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
  // is erased.
  for (auto& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

// Keeps only the words that strtod consumes to their last character, so labels such as ITEM2 or V2
// drop out and a matrix row yields just its values.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0') out.push_back(v);
  }
  return out;
}

class SaturatedMoments : public Zavcalc {};

TEST_F(SaturatedMoments, ListingAndInterfaceFileHoldTheEmEstimates) {
  write("em2.dat", kEm2Data);
  const auto out = trimmed(run_job(em2_job(" CONV=0.00000001;")));
  const int at = find_line(out, std::string("  ") + kTitle);
  ASSERT_GE(at, 0);
  // Searching from the title keeps an equal heading earlier in the listing from matching; the
  // fixed offsets pin the layout of the block.
  EXPECT_EQ(find_line(out, "  VARIABLE         ITEM1      ITEM2", at), at + 2);
  EXPECT_EQ(find_line(out, "                      V1         V2", at), at + 3);
  EXPECT_EQ(find_line(out, "  MEAN               5.5000     6.7238", at), at + 4);
  const int r1 = find_prefix(out, "   ITEM1", at), r2 = find_prefix(out, "   ITEM2", at);
  ASSERT_GT(r1, at);
  ASSERT_GT(r2, r1);
  // The rows are a lower triangle, one value and then two. Exact comparison works because both
  // sides are parsed from the same short decimals: 8.485714 prints as 8.486 and 9.531338 as 9.531.
  EXPECT_EQ(numbers(out[r1]), (std::vector<double>{8.25}));
  EXPECT_EQ(numbers(out[r2]), (std::vector<double>{8.486, 9.531}));
  EXPECT_EQ(find_prefix(out, " *** WARNING *** CALCULATION OF SATURATED MODEL"), -1);

  const auto zvi = trimmed(lines("x.zvi"));
  const int z = find_line(zvi, std::string(">") + kTitle);
  ASSERT_GE(z, 0);
  ASSERT_LT(z + 2, static_cast<int>(zvi.size()));
  EXPECT_EQ(zvi[z + 1], "D              1       2");
  const auto means = numbers(zvi[z + 2]);
  ASSERT_EQ(means.size(), 2u);
  EXPECT_NEAR(means[0], 5.5, 1e-4);
  EXPECT_NEAR(means[1], 706.0 / 105, 1e-4);
  const int c = find_line(zvi, ">COVARIANCE MATRIX", z);
  ASSERT_GT(c, z);
  // The 3 counts the stored lower triangle of two variables, 2 x 3 / 2, in the order s11, s12,
  // s22.
  EXPECT_EQ(zvi[c + 1], "D              1       3");
  const auto cov = numbers(zvi[c + 2]);
  ASSERT_EQ(cov.size(), 3u);
  EXPECT_NEAR(cov[0], 8.25, 1e-6);
  EXPECT_NEAR(cov[1], 297.0 / 35, 1e-6);
  EXPECT_NEAR(cov[2], 105083.0 / 11025, 1e-6);
}

TEST_F(SaturatedMoments, EmStoppedAtItsLimitIsReportedBeforeTheBlock) {
  write("em2.dat", kEm2Data);
  // Ten iterations are too few here to reach the criterion, so the limit ends the EM; the block of
  // estimates must still follow the warning.
  const auto out = trimmed(run_job(em2_job(" ITER=10; CONV=0.000001;")));
  const int w = find_line(out, " *** WARNING *** CALCULATION OF SATURATED MODEL DID NOT CONVERGE.");
  ASSERT_GE(w, 0);
  EXPECT_EQ(out[w + 1], std::string(17, ' ') + "YOU MAY WANT TO INCREASE THE CONVERGENCE");
  EXPECT_EQ(out[w + 2], std::string(17, ' ') + "CRITERION OR THE NUMBER OF ITERATIONS.");
  EXPECT_GT(find_line(out, std::string("  ") + kTitle), w);
}

TEST_F(SaturatedMoments, CompleteCasesGiveTheSampleMomentsOfDivisorN) {
  // Cases 1-6: means 21/6 and 28/6, s11 = 17.5/6, s12 = 18/6, s22 = 23.333/6.
  write("em2.dat", "1 3\n2 2\n3 5\n4 4\n5 6\n6 8\n");
  std::string job = em2_job(" CONV=0.000001;");
  // The 8 is the length of "CASES=10"; if em2_job no longer held that text, replace would throw.
  job.replace(job.find("CASES=10"), 8, "CASES=6");
  const auto out = trimmed(run_job(job));
  const int at = find_line(out, std::string("  ") + kTitle);
  ASSERT_GE(at, 0);
  EXPECT_EQ(find_line(out, "  MEAN               3.5000     4.6667", at), at + 4);
  const int r1 = find_prefix(out, "   ITEM1", at), r2 = find_prefix(out, "   ITEM2", at);
  ASSERT_GT(r1, at);
  ASSERT_GT(r2, r1);
  // 17.5/6 prints as 2.917 and 23.333/6 as 3.889; a divisor of N - 1 = 5 would give 3.5 and 4.667
  // instead.
  EXPECT_EQ(numbers(out[r1]), (std::vector<double>{2.917}));
  EXPECT_EQ(numbers(out[r2]), (std::vector<double>{3.0, 3.889}));
  EXPECT_EQ(find_prefix(out, " *** WARNING *** CALCULATION OF SATURATED MODEL"), -1);
}

}  // namespace
}  // namespace zav::testing
