// The mixture SEM start of a two-group WT=MIXTURE job as zavcalc reports
// it: a singular sample covariance matrix, a k-means cluster too small for
// its covariance matrix and a cloud whose every start is singular stop the
// job with their lines; a start that succeeds ends with the note that the
// groups cannot take the mixture estimates yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

std::string group(const std::string& extra) {
  return "/TITLE\n mixture start\n/SPECIFICATIONS\n DATA='mix.dat'; VARIABLES=2; CASES=40; METHOD=ML;" +
         extra +
         "\n MATRIX=RAW;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = "
         "*; E2 = "
         "*;\n/TECHNICAL\n WT=MIXTURE;\n/END\n";
}

// 20 cases near (0, 0) and 20 near (100, 100); `line` puts the lower cloud
// on the line x2 = x1, `twice` every case on x2 = 2 x1, `cases` keeps the
// first ones.
std::string clouds(bool line, bool twice, int cases) {
  std::string text;
  for (int i = 0; i < cases; ++i) {
    const double base = i < 20 ? 0.0 : 100.0;
    const int k = i % 20;
    const double a = base + (k % 5) - 2 + 0.1 * (k / 5);
    double b = base + ((3 * k) % 7) - 3 + (i < 20 ? 0.0 : 0.05 * k);
    if (line && i < 20) b = a;
    if (twice) b = 2 * a;
    text += std::to_string(a) + " " + std::to_string(b) + "\n";
  }
  return text;
}

struct StartCase {
  const char* name;
  std::string data;
  int cases;
  std::vector<std::string> expected;  // from its first line on
};

class MixtureStartJob : public Zavcalc, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MixtureStartJob, StopsWithItsLines) {
  const StartCase& c = GetParam();
  write("mix.dat", c.data);
  std::string first = group(" GROUPS=2;");
  first.replace(first.find("CASES=40"), 8, "CASES=" + std::to_string(c.cases));
  std::string second = group("");
  second.replace(second.find("CASES=40"), 8, "CASES=" + std::to_string(c.cases));
  const auto out = run_job(first + second);
  const int at = find_line(out, c.expected[0]);
  ASSERT_GE(at, 1) << c.name;
  ASSERT_LE(at + c.expected.size(), out.size());
  for (std::size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(out[at + k], c.expected[k]) << c.name;
  EXPECT_EQ(find_prefix(out, " PARAMETER ESTIMATES"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, MixtureStartJob,
    ::testing::Values(StartCase{"V2 = 2 V1",
                                clouds(false, true, 40),
                                40,
                                {" *** WARNING *** MATRIX SIGMAJ   MAY NOT BE POSITIVE DEFINITE.", "",
                                 " *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE THE SAMPLE",
                                 "               COVARIANCE MATRIX IS SINGULAR OR NOT POSITIVE DEFINITE."}},
                      StartCase{"a k-means cluster of two",
                                clouds(false, false, 22),
                                22,
                                {" *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE THE",
                                 "               K-MEANS CLUSTERING PRODUCED A CLUSTER HAVING AT MOST   2",
                                 "               CASES"}},
                      StartCase{"a cloud on a line",
                                clouds(true, false, 40),
                                40,
                                {" *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE NO START GAVE",
                                 "               NONSINGULAR COMPONENT COVARIANCE MATRICES."}},
                      StartCase{"a start that succeeds",
                                clouds(false, false, 40),
                                40,
                                {" *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."}}));

}  // namespace
}  // namespace zav::testing
