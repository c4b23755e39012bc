// The second pre-pass of a MULTILEVEL=ML job: the clusters too small for
// /TECHNICAL CL=, identifiers that two clusters share, and with a /MODEL
// section the generated two-group file that the job starts again from
// (the restarted job reads the data of both groups of its pair).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A within and a between group of V1 on V2, the cluster V3.
std::string pair_job(const std::string& technical) {
  const std::string model = "/EQUATIONS\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = *;\n";
  return "/TITLE\n two-level\n/SPECIFICATIONS\n DATA='ml.dat'; VARIABLES=3; CASES=9; MULTILEVEL=ML;"
         " CLUSTER=V3; GROUPS=2;\n" +
         model + technical + "/END\n/TITLE\n between\n" + model + "/END\n";
}

class MlPrepass : public Zavcalc {};

TEST_F(MlPrepass, ClustersBelowTheMinimumSizeAreCounted) {
  // Clusters 5 and 6 of one case, 7 of two, 8 of five.
  write("ml.dat", "1 2 5\n2 3 6\n3 1 7\n4 4 7\n5 2 8\n6 1 8\n7 3 8\n8 2 8\n9 9 8\n");
  const auto out = run_job(pair_job("/TECHNICAL\n CL=2;\n"));
  const std::string rule = "  " + std::string(77, '-');
  const int at =
      find_line(out, "      2 CLUSTERS OUT OF    4 ARE NOT USED BECAUSE THEIR SIZE IS LESS THAN   2.");
  ASSERT_GE(at, 2);
  EXPECT_EQ(out[at - 1], rule);
  EXPECT_EQ(out[at - 2], "");
  EXPECT_EQ(out[at + 1], "  THE CASES NOT USED ARE     2 OUT OF     9.");
  EXPECT_EQ(out[at + 2], rule);
  // CL=1 leaves every cluster in.
  const auto all = run_job(pair_job("/TECHNICAL\n CL=1;\n"));
  EXPECT_EQ(find_prefix(all, "      2 CLUSTERS OUT OF"), -1);
}

TEST_F(MlPrepass, AnIdentifierOfTwoClustersIsAnError) {
  write("ml.dat", "1 2 7\n2 3 7\n3 1 8\n4 4 8\n5 2 7\n6 1 7\n7 3 9\n8 2 9\n9 9 9\n");
  const auto out = run_job(pair_job(""), 1);
  const int at = find_line(out, " *** ERROR *** THERE ARE AT LEAST TWO DISTINCT CLUSTERS WITH ID      7.");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(out[at + 1],
            std::string(15, ' ') + "USE ZAV FOR WINDOWS TO SORT THE DATA ON THE CLUSTER VARIABLE.");
  // The job ends after the pre-pass.
  EXPECT_EQ(find_prefix(out, " MULTILEVEL= IS NOT BUILT YET"), -1);
}

TEST_F(MlPrepass, ALongDataNameAndALongEquationStayWithinEightyColumns) {
  const std::string folder = std::string(70, 'd') + "/" + std::string(67, 'e') + "/xx";
  const std::string name = folder + "/ml20.dat";  // 150 characters
  std::string data;
  for (int c = 1; c <= 20; ++c)
    for (int i = 1; i <= 5; ++i) {
      for (int k = 1; k <= 20; ++k) data += std::to_string((c * 7 + i * 3 + k * k) % 11) + " ";
      data += std::to_string(c) + "\n";
    }
  write(name, data);
  // The user's file carries the name over three records.
  const auto out =
      run_job("/TITLE\n twenty\n/SPECIFICATIONS\n DATA='" + name.substr(0, 61) + "\n" + name.substr(61, 60) +
              "\n" + name.substr(121) +
              "';\n VARIABLES=21; CASES=100; MULTILEVEL=ML; CLUSTER=V21;\n/MODEL\n (V1) ON F1-F20 = .1*;\n"
              " VAR F1-F20 = 1;\n/END\n/TITLE\n next job\n/SPECIFICATIONS\n VARIABLES=2; CASES=5;\n/END\n");
  const std::vector<std::string> file = lines("TEMP.ZAV");
  ASSERT_FALSE(file.empty());
  for (const std::string& l : file) EXPECT_LE(l.size(), 80u) << l;
  std::vector<std::string> t;
  for (const std::string& l : file) t.push_back(trimmed(l));
  // 69 characters of the name on the DATA line, the rest at most 78 a
  // line: 78, then 3.
  const int d = find_prefix(t, " DATA = '");
  ASSERT_GE(d, 0);
  EXPECT_EQ(t[d], " DATA = '" + name.substr(0, 69));
  EXPECT_EQ(t[d + 1], name.substr(69, 78));
  EXPECT_EQ(t[d + 2], name.substr(147) + "';");
  EXPECT_EQ(t[d + 3], " VARIABLES =  21; CASES =     100; GROUPS =   2;");
  EXPECT_EQ(t[d + 4], " MULTILEVEL = ML; CLUSTER = V 21; MATRIX = RAW;");
  EXPECT_EQ(t[d + 5], " METHOD = ML;");
  // The equation of 21 terms continues on a second line; both groups
  // carry it.
  std::string eq;
  const int e = find_line(t, "/EQUATIONS");
  ASSERT_GE(e, 0);
  for (int k = e + 1; k < static_cast<int>(t.size()) && t[k][0] == ' '; ++k) eq += t[k].substr(1);
  std::string expected = "V1=";
  for (int k = 1; k <= 20; ++k) expected += ".1*F" + std::to_string(k) + "+";
  EXPECT_EQ(eq, expected + "E1;");
  EXPECT_GE(find_line(t, "/EQUATIONS", e + 1), e + 1);
  // Nothing of the next job.
  EXPECT_EQ(find_prefix(t, " next job"), -1);
  EXPECT_EQ(t.back(), "/END");
  // The restarted job reads TEMP.ZAV without a record beyond column 80.
  const int again = find_line(out, " NEW MODEL FILE IS BEING WRITTEN ON TEMP.ZAV");
  ASSERT_GE(again, 0);
  EXPECT_EQ(find_prefix(out, " *** WARNING *** RECORD", again), -1);
  EXPECT_EQ(find_prefix(out, "  INPUT FILE OPEN ERROR", again), -1);
  // Both groups' data are read and the pair goes on to its estimation.
  EXPECT_EQ(find_line(out, " *** MULTILEVEL= IS NOT AVAILABLE IN THIS VERSION."), -1);
  const int between = find_line(out, "  MULTI-LEVEL ANALYSIS: BETWEEN-LEVEL", again);
  ASSERT_GE(between, again);
  EXPECT_GE(find_prefix(out, "  COVARIANCE  MATRIX TO BE ANALYZED:", between), between);
}

}  // namespace
}  // namespace zav::testing
