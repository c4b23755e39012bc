// The binary pattern summary of a CV analysis through zavcalc. Each case
// file below is counted by hand: the items go by ascending proportion of
// zeros, and a 0-1 variable's coefficient of variation c = (1 - p)/p
// (moments with divisor N) gives the model's probability of 0 as
// c/(c + 1) = 1 - p.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

std::string job(const std::string& model, const std::string& extra = "", const std::string& analysis = "CV") {
  return "/TITLE\n binary patterns\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW; DATA='b.dat';"
         " ANALYSIS=" +
         analysis + "; METHOD=LS;\n/MODEL\n " + model + "\n" + extra + "/END\n";
}

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The lines from `head` on, without trailing blanks (empty when absent).
std::vector<std::string> block(const std::vector<std::string>& out, const std::string& head, int count) {
  std::vector<std::string> got;
  const int at = find_line(out, head);
  if (at < 0) return got;
  for (int i = at; i < at + count && i < static_cast<int>(out.size()); ++i)
    got.push_back(trimmed(out[static_cast<std::size_t>(i)]));
  return got;
}

class BinaryPatterns : public Zavcalc {};

// Columns V1 V2 V3. Ones: V2 8 of 10, V3 5, V1 1, so the probabilities of
// 0 are .9, .2, .5 and the item order V2, V3, V1 (units row "231"). In that
// order the cases are 000 x2, 100 x3, 110 x4, 111 x1: a perfect Guttman
// scale, whose CV matrix (c_ij = (1 - p_i)/p_i for the easier item i) the
// simplex fitted in that order reproduces exactly, so the predicted percentages are the
// differences of .2, .5, .9 and 1: 20, 30, 40, 10, and the weights
// .2, .3, .4.
TEST_F(BinaryPatterns, AGuttmanScaleThroughTheReport) {
  write("b.dat", "0 0 0\n0 0 0\n0 1 0\n0 1 0\n0 1 0\n0 1 1\n0 1 1\n0 1 1\n0 1 1\n1 1 1\n");
  const std::vector<std::string> out = run_job(job("CV1 V2,V3,V1;", "/PRINT\n ZVI;\n"));
  const std::vector<std::string> table = {
      "  SUMMARY OF BINARY PATTERNS FOR    10 CASES",
      "",
      "                                VARIABLES",
      " PAT-   #     #   CASE-PERCENT",
      " TERN  ONES CASES ACTUAL PRED.  231",
      " ----  ---- ----- ------ -----",
      "    1     0     2  20.00 20.00  000",
      "    2     1     3  30.00 30.00  100",
      "    3     2     4  40.00 40.00  110",
      "    4     3     1  10.00 10.00  111",
      "",
      "  ALL PATTERNS ARE GUTTMAN PATTERNS.",
      "",
      "",
      " MODEL-BASED WEIGHTS USED TO COMPUTE SCORES FOR EACH PATTERN:",
      "",
      "   V2      V3      V1",
      "  0.2000  0.3000  0.4000",
  };
  EXPECT_EQ(block(out, table[0], static_cast<int>(table.size())), table);
  // The interface record holds the heading and the rows.
  const std::vector<std::string> zvi = lines("x.zvi");
  const int record = find_line(zvi, ">BINARY PATTERN SUMMARY");
  ASSERT_GE(record, 0);
  EXPECT_EQ(trimmed(zvi[static_cast<std::size_t>(record) + 1]), "C132          -1       1");
  std::vector<std::string> rows(table.begin(), table.begin() + 10);
  EXPECT_EQ(block(zvi, table[0], 10), rows);
}

// The raw moments of a Guttman scale, E[x_i x_j] = p of the harder item,
// follow the simplex when it is fitted from the hardest item on. Columns
// V1 V2 V3 with ones 8, 5, 1 (cases 000 x2, 100 x3, 110 x4, 111 x1): RA
// takes the probability of 0 as 1 - E[x^2], RM as 1 - the mean, both
// 1 - p = .2, .5, .9, so the predictions are 20, 30, 40 and 10 percent.
TEST_F(BinaryPatterns, RawMomentAnalysesPredictFromTheFittedMoments) {
  write("b.dat", "0 0 0\n0 0 0\n1 0 0\n1 0 0\n1 0 0\n1 1 0\n1 1 0\n1 1 0\n1 1 0\n1 1 1\n");
  const std::vector<std::string> rows = {
      " TERN  ONES CASES ACTUAL PRED.  123", " ----  ---- ----- ------ -----",
      "    1     0     2  20.00 20.00  000", "    2     1     3  30.00 30.00  100",
      "    3     2     4  40.00 40.00  110", "    4     3     1  10.00 10.00  111",
  };
  for (const std::string analysis : {"RA", "RM"}) {
    const std::vector<std::string> out = run_job(job("RM1 V3,V2,V1;", "", analysis));
    EXPECT_EQ(block(out, rows[0], static_cast<int>(rows.size())), rows) << analysis;
  }
}

// One case more off the scale: items V2, V3, V1 again (ones 7, 6, 2), the
// cases in item order 000 x2, 100 x2, 110 x3, 111 x2 and the non-Guttman
// 010 once, listed last with one 1 and predicted 0.00. (The fit is no
// longer exact, so the Guttman rows' predictions are not checked here.)
TEST_F(BinaryPatterns, ANonGuttmanPatternComesLast) {
  write("b.dat", "0 0 0\n0 0 0\n0 1 0\n0 1 0\n0 1 1\n0 1 1\n0 1 1\n1 1 1\n1 1 1\n0 0 1\n");
  const std::vector<std::string> out = run_job(job("CV1 V1 TO V3;"));
  const int head = find_line(out, "  SUMMARY OF BINARY PATTERNS FOR    10 CASES");
  ASSERT_GE(head, 0);
  EXPECT_EQ(trimmed(out[static_cast<std::size_t>(head) + 4]), " TERN  ONES CASES ACTUAL PRED.  231");
  const std::string rows[][2] = {{"    1     0     2  20.00", "  000"},
                                 {"    2     1     2  20.00", "  100"},
                                 {"    3     2     3  30.00", "  110"},
                                 {"    4     3     2  20.00", "  111"},
                                 {"    5     1     1  10.00", "  0.00  010"}};
  for (int k = 0; k < 5; ++k) {
    const std::string row = trimmed(out[static_cast<std::size_t>(head) + 6 + k]);
    EXPECT_EQ(row.substr(0, 24), rows[k][0]) << row;
    EXPECT_EQ(row.substr(row.size() - rows[k][1].size()), rows[k][1]) << row;
  }
  EXPECT_EQ(out[static_cast<std::size_t>(head) + 12], " THE LAST     1 PATTERN(S) ARE NON-GUTTMAN PATTERNS.");
  EXPECT_EQ(out[static_cast<std::size_t>(head) + 13], " THEIR PREDICTED PROBABILITIES ARE ZERO.");
}

// A value other than 0 or 1 stops the summary after its two lines.
TEST_F(BinaryPatterns, ANonBinaryValueStopsTheSummary) {
  write("b.dat", "0 0 0\n0 0 0\n0 1 0\n0 1 0\n0 1 0\n0 1 1\n0 1 1\n0 1 1\n0 1 1\n1 2 1\n");
  const std::vector<std::string> out = run_job(job("CV1 V1 TO V3;"));
  const int at = find_line(out, " PATTERN OF BINARY DATA CANNOT BE PRINTED BECAUSE SOME");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[static_cast<std::size_t>(at) + 1], " DATA VALUES ARE NEITHER ZERO NOR ONE.");
  EXPECT_EQ(find_prefix(out, "  SUMMARY OF BINARY PATTERNS FOR"), -1);
}

// The saved pattern scores (SCORE=SIMSCORE) of the perfect scale above:
// after the three items each case carries SIMBELOW and SIMCDF, the
// predicted shares below and up to its pattern (20/30/40/10 percent: 0,
// .2, .5, .9 and .2, .5, .9, 1 held at 1 - 1/1000), SIMPLEXZ, the normal
// quantile of SIMCDF (python's statistics.NormalDist: -0.841621, 0,
// 1.281552, 3.090232), TOTSCORE, the items that are 1, and EMPBELOW and
// EMPCDF, the shares of the cases with a smaller and with a smaller or
// equal total, counted by hand from the ten cases. Each case takes two
// records of the text file.
TEST_F(BinaryPatterns, TheSavedPatternScoresFollowTheItems) {
  const char data[] = "0 0 0\n0 0 0\n0 1 0\n0 1 0\n0 1 0\n0 1 1\n0 1 1\n0 1 1\n0 1 1\n1 1 1\n";
  write("b.dat", data);
  run_job(job("CV1 V2,V3,V1;", "/SAVE\n FILE='s.txt'; SCORE=SIMSCORE; TYPE=TEXT; DECIMAL=6;\n"));
  const std::vector<std::string> file = lines("s.txt");
  ASSERT_EQ(file.size(), 22u);
  EXPECT_EQ(trimmed(file[0]), "V1 V2 V3 SIMBELOW SIMCDF SIMPLEXZ");
  EXPECT_EQ(trimmed(file[1]), "TOTSCORE EMPBELOW EMPCDF");
  // By the number of ones of the case: SIMBELOW, SIMCDF, SIMPLEXZ,
  // EMPBELOW, EMPCDF.
  const double by_ones[4][5] = {{0, .2, -0.841621, 0, .2},
                                {.2, .5, 0, .2, .5},
                                {.5, .9, 1.281552, .5, .9},
                                {.9, .999, 3.090232, .9, 1}};
  std::istringstream cases(data);
  for (int c = 0; c < 10; ++c) {
    double x[3] = {};
    cases >> x[0] >> x[1] >> x[2];
    std::istringstream record(file[static_cast<std::size_t>(2 + 2 * c)] + " " +
                              file[static_cast<std::size_t>(3 + 2 * c)]);
    std::vector<double> v;
    for (double t; record >> t;) v.push_back(t);
    ASSERT_EQ(v.size(), 9u) << c;
    const int ones = static_cast<int>(x[0] + x[1] + x[2]);
    const double* e = by_ones[ones];
    const double want[9] = {x[0], x[1], x[2], e[0], e[1], e[2], static_cast<double>(ones), e[3], e[4]};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k)], want[k], 5e-6) << c << " " << k;
  }
}

// A value other than 0 or 1 stops the summary before its scores: the save
// file that would hold them is not written, and a line says so.
TEST_F(BinaryPatterns, NoPatternScoresAreSavedWithoutTheSummary) {
  write("b.dat", "0 0 0\n0 0 0\n0 1 0\n0 1 0\n0 1 0\n0 1 1\n0 1 1\n0 1 1\n0 1 1\n1 2 1\n");
  const std::vector<std::string> out =
      run_job(job("CV1 V1 TO V3;", "/SAVE\n FILE='s.txt'; SCORE=SIMSCORE; TYPE=TEXT;\n"));
  EXPECT_GE(find_line(out, " PATTERN OF BINARY DATA CANNOT BE PRINTED BECAUSE SOME"), 0);
  EXPECT_GE(
      find_line(out,
                " *** NOTE *** SAVING PATTERN SCORES WITHOUT THE BINARY PATTERN SUMMARY IS NOT AVAILABLE "
                "IN THIS VERSION."),
      0);
  EXPECT_TRUE(lines("s.txt").empty());
}

}  // namespace
}  // namespace zav::testing
