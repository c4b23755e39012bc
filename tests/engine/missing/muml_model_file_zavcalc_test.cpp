// A MULTILEVEL=MUML job with a /MODEL section: the pre-pass reads the
// clusters, writes the generated two-group model file TEMP.ZAV (the pooled
// within matrix for the within group, the between matrix and the grand
// means for the between group, whose equations add the scaled between
// factors) and the job starts again from it. The matrices are checked
// against the definitions summed in the test itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

// Case i (1-based) of cluster j of a two-variable fixture.
double value1(int j, int i) { return (i * i % 7) + 0.5 * j; }
double value2(int j, int i) { return (3 * i % 5) + 0.25 * (j * j % 6) + 0.1 * i; }

// `clusters` clusters of `size` cases: V1, V2, the cluster V3.
std::string data(int clusters, int size) {
  std::ostringstream s;
  for (int j = 1; j <= clusters; ++j)
    for (int i = 1; i <= size; ++i) s << value1(j, i) << ' ' << value2(j, i) << ' ' << j << '\n';
  return s.str();
}

std::string job(const std::string& extra_spec, const std::string& sections, int cases = 100) {
  return "/TITLE\n two-level items\n/SPECIFICATIONS\n DATA='mu.dat'; VARIABLES=3; CASES=" +
         std::to_string(cases) + "; MULTILEVEL=MUML; CLUSTER=V3;" + extra_spec +
         "\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/MODEL\n (V1,V2) ON F1 = .8*;\n VAR F1 = 1;\n VAR E1,E2 = "
         ".5*;\n" +
         sections + "/END\n";
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The reals of the lines after `header` up to the next "/" line.
std::vector<double> section_numbers(const std::vector<std::string>& lines, const std::string& header,
                                    int occurrence) {
  std::vector<double> out;
  int seen = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (trimmed(lines[k]) != header || ++seen != occurrence) continue;
    for (std::size_t r = k + 1; r < lines.size() && lines[r].rfind('/', 0) != 0; ++r) {
      std::istringstream in(lines[r]);
      for (double v; in >> v;) out.push_back(v);
    }
    break;
  }
  return out;
}

class MumlModelFile : public Zavcalc {};

TEST_F(MumlModelFile, TheGeneratedFileHoldsBothGroupsAndTheJobStartsAgainFromIt) {
  write("mu.dat", data(10, 10));
  const auto out = run_job(job("", "/SAVE\n FILE='RES1.DAT';\n"));
  EXPECT_GE(find_line(out, " NEW MODEL FILE IS BEING WRITTEN ON TEMP.ZAV"), 0);
  const std::vector<std::string> file = lines("TEMP.ZAV");
  ASSERT_FALSE(file.empty());
  std::vector<std::string> t;
  for (const std::string& l : file) t.push_back(trimmed(l));
  for (const std::string& l : file) EXPECT_LE(l.size(), 80u);
  // The two specifications: 100 cases in 10 clusters.
  const int spec1 = find_line(t, "/SPECIFICATION");
  ASSERT_GE(spec1, 0);
  EXPECT_EQ(file[spec1], "/SPECIFICATION      ");
  EXPECT_EQ(t[spec1 + 1], " VARIABLES =   2; CASES =      90; GROUPS =   2;");
  EXPECT_EQ(t[spec1 + 2], " MULTILEVEL = MUML; METHOD = ML;");
  const int spec2 = find_line(t, "/SPECIFICATION", spec1 + 1);
  ASSERT_GT(spec2, spec1);
  EXPECT_EQ(t[spec2 + 1], " VARIABLES =   2; CASES =      10; GROUPS =   2;");
  EXPECT_EQ(t[spec2 + 2], " MULTILEVEL = MUML; METHOD = ML;");
  EXPECT_EQ(t[spec2 + 3], " ANALYSIS  = MOMENT;");
  EXPECT_GE(find_line(t, " V1  =ITEM1   ;", spec2), 0);
  // Equal sizes 10: c = (100^2 - 10 * 10^2) / (100 * 9) = 10, sqrt 3.16228.
  EXPECT_GE(find_line(t, " V1=.8*F1+E1+3.16228 F2  ;", spec2), 0);
  EXPECT_GE(find_line(t, " V2=.8*F1+E2+3.16228 F3  ;", spec2), 0);
  // The new factors on the between copy F4 of F1, with disturbances.
  EXPECT_GE(find_line(t, " F2   = *V999 +.8*F4+D2;", spec2), 0);
  EXPECT_GE(find_line(t, " F3   = *V999 +.8*F4+D3;", spec2), 0);
  EXPECT_GE(find_line(t, " SET = ALL;", spec2), 0);
  // The within group keeps the user's /SAVE, the between group saves to the
  // next name.
  const int save1 = find_line(t, " FILE='RES1.DAT';");
  EXPECT_GT(save1, spec1);
  EXPECT_LT(save1, spec2);
  EXPECT_GT(find_line(t, " FILE=RES2.DAT;"), spec2);
  EXPECT_EQ(t.back(), "/END");

  // The matrices by their definitions: cluster means m_j, grand means
  // xbar, S_PW = sum (x - m_j)(x - m_j)' / (N - G - 1) and S_B = sum n_j
  // (m_j - xbar)(m_j - xbar)' / (G - 1), N = 100, G = 10.
  double m[11][2] = {}, xbar[2] = {};
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 10; ++i) {
      m[j][0] += value1(j, i) / 10, m[j][1] += value2(j, i) / 10;
      xbar[0] += value1(j, i) / 100, xbar[1] += value2(j, i) / 100;
    }
  double w[3] = {}, b[3] = {};
  for (int j = 1; j <= 10; ++j) {
    for (int i = 1; i <= 10; ++i) {
      const double d1 = value1(j, i) - m[j][0], d2 = value2(j, i) - m[j][1];
      w[0] += d1 * d1 / 89, w[1] += d2 * d1 / 89, w[2] += d2 * d2 / 89;
    }
    const double e1 = m[j][0] - xbar[0], e2 = m[j][1] - xbar[1];
    b[0] += 10 * e1 * e1 / 9, b[1] += 10 * e2 * e1 / 9, b[2] += 10 * e2 * e2 / 9;
  }
  const std::vector<double> within = section_numbers(file, "/MATRIX", 1);
  const std::vector<double> between = section_numbers(file, "/MATRIX", 2);
  ASSERT_EQ(within.size(), 3u);
  ASSERT_EQ(between.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(within[k], w[k], 6e-6 * std::fabs(w[k])) << k;
    EXPECT_NEAR(between[k], b[k], 6e-6 * std::fabs(b[k])) << k;
  }
  const std::vector<double> sd2 = section_numbers(file, "/STANDARD DEVIATIONS", 2);
  ASSERT_EQ(sd2.size(), 2u);
  EXPECT_NEAR(sd2[1], std::sqrt(b[2]), 6e-6 * std::sqrt(b[2]));
  const std::vector<double> means1 = section_numbers(file, "/MEANS", 1);
  const std::vector<double> means2 = section_numbers(file, "/MEANS", 2);
  EXPECT_EQ(means1, std::vector<double>({0.0, 0.0}));
  ASSERT_EQ(means2.size(), 2u);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(means2[k], xbar[k], 6e-6 * std::fabs(xbar[k])) << k;

  // The job read TEMP.ZAV: its records are listed after the first run's.
  const int again = find_prefix(out, "     4   VARIABLES =   2; CASES =      90; GROUPS =   2;");
  EXPECT_GT(again, find_line(out, " NEW MODEL FILE IS BEING WRITTEN ON TEMP.ZAV"));
}

// A second job after the first one's /END is not copied into the generated
// file, and a section that a generated model cannot take is refused.
TEST_F(MumlModelFile, OnlyTheJobsOwnSectionsAreCopied) {
  write("mu.dat", data(10, 10));
  const auto out =
      run_job(job("", "/PRINT\n FIT=ALL;\n") +
              "/TITLE\n second job\n/SPECIFICATIONS\n VARIABLES=2; CASES=10;\n/LMTEST\n SET=PEE;\n"
              "/EQUATIONS\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = *;\n/MATRIX\n 1\n .5 1\n/END\n");
  const std::vector<std::string> file = lines("TEMP.ZAV");
  std::vector<std::string> t;
  for (const std::string& l : file) t.push_back(trimmed(l));
  EXPECT_GE(find_line(t, "/PRINT"), 0);
  EXPECT_GE(find_line(t, " FIT=ALL;"), 0);
  EXPECT_EQ(find_prefix(t, "/LMTEST"), -1);
  EXPECT_EQ(find_prefix(t, " second job"), -1);
  EXPECT_EQ(find_prefix(t, " SET=PEE;"), -1);
  EXPECT_EQ(t.back(), "/END");
}

TEST_F(MumlModelFile, ARefusedSectionEndsTheJobBeforeTheRestart) {
  write("mu.dat", data(10, 10));
  const auto out = run_job(job("", "/THRESHOLDS\n V1 = 0;\n"), 1);
  const int at = find_line(out, " *** ERROR *** WHEN A MODEL SECTION IS USED WITH MULTILEVEL = ML");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(trimmed(out[at + 1]), std::string(15, ' ') + "OR MUML, THIS SECTION IS IGNORED: THRESHOLDS");
  // No second reading of the command file.
  EXPECT_EQ(find_prefix(out, "     4   VARIABLES =   2; CASES ="), -1);
}

TEST_F(MumlModelFile, ADataFileThatCannotBeOpenedEndsThePrepass) {
  // No mu.dat: the second pre-pass cannot open it.
  const auto out = run_job(job("", ""), 1);
  const int at = find_line(out, " *** ERROR *** CANNOT OPEN DATA FILE.  PLEASE CHECK FILE NAME.");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_TRUE(lines("TEMP.ZAV").empty());
  EXPECT_EQ(find_prefix(out, "  GOODNESS OF FIT SUMMARY"), -1);
}

struct PrepassCase {
  const char* name;
  std::string data;
  std::string extra_spec;
  int cases;
  std::vector<std::string> expected;  // consecutive report lines
  bool generated;                     // TEMP.ZAV written
};

class MumlPrepass : public Zavcalc, public ::testing::WithParamInterface<PrepassCase> {};

TEST_P(MumlPrepass, ReportsItsCasesAndClusters) {
  const PrepassCase& c = GetParam();
  write("mu.dat", c.data);
  // A pre-pass that writes no model file ends the job on its error.
  const auto out = run_job(job(c.extra_spec, "", c.cases), c.generated ? 0 : 1);
  const int at = find_line(out, c.expected[0]);
  ASSERT_GE(at, 1) << c.name;
  EXPECT_EQ(out[at - 1], "") << c.name;
  ASSERT_LE(at + c.expected.size(), out.size());
  for (std::size_t k = 1; k < c.expected.size(); ++k)
    EXPECT_EQ(trimmed(out[at + k]), c.expected[k]) << c.name;
  const auto names = files();
  EXPECT_EQ(std::find(names.begin(), names.end(), "TEMP.ZAV") != names.end(), c.generated) << c.name;
}

std::string with_case3_missing() {
  std::string d = data(10, 10);
  std::size_t p = 0;
  for (int k = 0; k < 2; ++k) p = d.find('\n', p) + 1;
  return d.substr(0, p) + "* " + d.substr(d.find(' ', p) + 1);
}

std::string all_missing() {
  std::string d;
  for (int i = 1; i <= 4; ++i) d += "* 1 " + std::to_string(i) + "\n";
  return d;
}

std::string each_case_a_cluster(int n) {
  std::ostringstream s;
  for (int i = 1; i <= n; ++i) s << i % 3 << ' ' << i % 5 << ' ' << i << '\n';
  return s.str();
}

const std::string k15(15, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, MumlPrepass,
    ::testing::Values(
        PrepassCase{"case 3 skipped",
                    with_case3_missing(),
                    "",
                    100,
                    {" *** WARNING *** THESE CASES ARE SKIPPED BECAUSE A VARIABLE IS MISSING--", "      3"},
                    true},
        PrepassCase{"every case skipped",
                    all_missing(),
                    "",
                    4,
                    {" *** WARNING *** THESE CASES ARE SKIPPED BECAUSE A VARIABLE IS MISSING--",
                     "      1     2     3     4", "", "", "", " *** ERROR *** NO USABLE CASES WERE FOUND."},
                    false},
        PrepassCase{"one cluster",
                    data(1, 12),
                    "",
                    12,
                    {" *** ERROR *** MULTILEVEL=MUML NEEDS AT LEAST TWO CLUSTERS AND AT LEAST",
                     k15 + "TWO MORE CASES THAN CLUSTERS."},
                    false},
        PrepassCase{"5001 clusters",
                    each_case_a_cluster(5001),
                    "",
                    5001,
                    {" *** ERROR *** MORE THAN  5000 CLUSTERS WERE FOUND.",
                     k15 + "CHECK THAT THE CLUSTER VARIABLE IS SPECIFIED CORRECTLY,",
                     k15 + "AND THAT THE DATA IS ORDERED ON THAT VARIABLE."},
                    false},
        PrepassCase{"short data",
                    data(10, 10),
                    "",
                    120,
                    {" *** WARNING *** USER SPECIFIED    120 INPUT CASES, BUT ONLY   100",
                     std::string(17, ' ') + "CASES WERE FOUND IN DATA FILE.",
                     std::string(17, ' ') + "THE LATTER NUMBER WILL BE USED TO COMPUTE CHI-SQUARES."},
                    true}),
    [](const ::testing::TestParamInfo<PrepassCase>& i) {
      std::string n = i.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The 5000 clusters that are the limit pass (each of 2 cases here makes
// N - G - 1 positive).
TEST_F(MumlModelFile, FiveThousandClustersAreTaken) {
  std::ostringstream s;
  for (int i = 1; i <= 10000; ++i) s << i % 3 << ' ' << i % 7 << ' ' << (i + 1) / 2 << '\n';
  write("mu.dat", s.str());
  const auto out = run_job(job("", "", 10000));
  EXPECT_EQ(find_prefix(out, " *** ERROR *** MORE THAN"), -1);
  std::vector<std::string> t;
  for (const std::string& l : lines("TEMP.ZAV")) t.push_back(trimmed(l));
  EXPECT_GE(find_line(t, " VARIABLES =   2; CASES =    5000; GROUPS =   2;"), 0);
}

}  // namespace
}  // namespace zav::testing
