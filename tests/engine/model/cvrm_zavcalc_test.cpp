// zavcalc on a coefficient-of-variation analysis of the D10 moments: the
// matrix analysed, the row statistics and the generated constraints of
// CV1, and the refusal of a variable whose mean is not positive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;

// D10's covariances with divisor N (9/10 of 5/2; 41/18, 67/30; 43/18,
// 13/6, 5/2) and its means 4.5, 5.3, 3.5 given as matrix input.
std::string cv_job(const std::string& means, const std::string& data = "", const std::string& model = "CV1 V1 TO V3;") {
  const std::string input = data.empty() ? " MATRIX=COVARIANCE;" : " MATRIX=RAW; DATA='d10.dat';";
  std::string job = "/TITLE\n d10 cv\n/SPECIFICATIONS\n VARIABLES=3; CASES=10;" + input +
                    " ANALYSIS=CV;\n/MODEL\n " + model + "\n";
  if (data.empty()) job += "/MATRIX\n 2.25\n 2.05 2.01\n 2.15 1.95 2.25\n/MEANS\n" + means + "\n";
  return job + "/END\n";
}

class CvZavcalc : public zav::testing::Zavcalc {
 protected:
  std::vector<std::string> run_job(const std::string& job) {
    write("x.zav", job);
    const zav::testing::Result r = run({"IN=x.zav", "OUT=x.out"});
    EXPECT_EQ(r.status, 0) << r.out;
    return lines("x.out");
  }
};

// D10's CV matrix, s_ij / (m_i m_j): 2.25/20.25, 2.05/23.85, 2.01/28.09,
// 2.15/15.75, 1.95/18.55, 2.25/12.25, printed to three decimals, and the
// chain of constraints of CV1 in the variable order.
void expect_d10_cv1(const std::vector<std::string>& out) {
  const int head = find_line(out, "  COEFFICIENTS OF VARIATION/COVARIATION TO BE ANALYZED:  ");
  ASSERT_GE(head, 0);
  EXPECT_EQ(out[head + 1], "     3 VARIABLES (SELECTED FROM   3 VARIABLES), BASED ON    10 CASES.");
  EXPECT_GE(find_prefix(out, "      V1           0.111", head), 0);
  EXPECT_GE(find_prefix(out, "      V2           0.086      0.072", head), 0);
  EXPECT_GE(find_prefix(out, "      V3           0.137      0.105      0.184", head), 0);
  const int k = find_line(out, " CONSTRAINTS GENERATED", head);
  ASSERT_GE(k, 0);
  EXPECT_EQ(out[k - 1], "");
  EXPECT_EQ(out[k + 1], " (F1  ,F1  )=(F1  ,F2  );");
  EXPECT_EQ(out[k + 2], " (F1  ,F2  )=(F1  ,F3  );");
  EXPECT_EQ(out[k + 3], " (F2  ,F2  )=(F2  ,F3  );");
}

// V3's mean -0.5 (V3 - 4) is refused and nothing is analysed.
void expect_v3_refused(const std::vector<std::string>& out) {
  const int e = find_line(out, " *** ERROR *** THE MEAN OF V3       IS NOT POSITIVE.");
  ASSERT_GE(e, 0);
  EXPECT_EQ(out[e - 1], "");
  EXPECT_EQ(out[e + 1], std::string(15, ' ') + "THAT VARIABLE CANNOT BE USED FOR COEFFICIENT OF VARIATION ANALYSIS.");
  EXPECT_EQ(find_prefix(out, "  COEFFICIENTS OF VARIATION/COVARIATION"), -1);
  EXPECT_EQ(find_line(out, " CONSTRAINTS GENERATED"), -1);
}

TEST_F(CvZavcalc, Cv1GeneratesTheChainOfConstraints) {
  const std::vector<std::string> out = run_job(cv_job(" 4.5 5.3 3.5"));
  expect_d10_cv1(out);
  EXPECT_GE(find_line(out, " ROW/COLUMN MEANS OF VARIATION/COVARIATION MATRIX, INCLUDING DIAGONAL ELEMENTS"), 0);
  EXPECT_GE(find_line(out, " THE USER-SPECIFIED ORDER BELOW IS USED IN FITTING THE MODEL:"), 0);
  EXPECT_EQ(find_prefix(out, " *** ANALYSIS=CV"), -1);
}

// A user order other than the variable order: the matrix is shown in
// that order and the chain of constraints follows it.
TEST_F(CvZavcalc, TheUserOrderPermutesThePrintAndTheChain) {
  const std::vector<std::string> out = run_job(cv_job(" 4.5 5.3 3.5", "", "CV1 V2,V1,V3;"));
  const int u = find_line(out, " THE USER-SPECIFIED ORDER BELOW IS USED IN FITTING THE MODEL:");
  ASSERT_GE(u, 0);
  const int m = find_line(out, "  ABOVE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:", u);
  ASSERT_GE(m, 0);
  EXPECT_GE(find_prefix(out, "      V2           0.072", m), 0);
  EXPECT_GE(find_prefix(out, "      V1           0.086      0.111", m), 0);
  EXPECT_GE(find_prefix(out, "      V3           0.105      0.137      0.184", m), 0);
  const int k = find_line(out, " CONSTRAINTS GENERATED", m);
  ASSERT_GE(k, 0);
  EXPECT_EQ(out[k + 1], " (F2  ,F2  )=(F2  ,F1  );");
  EXPECT_EQ(out[k + 2], " (F2  ,F1  )=(F2  ,F3  );");
  EXPECT_EQ(out[k + 3], " (F1  ,F1  )=(F1  ,F3  );");
}

TEST_F(CvZavcalc, ANonPositiveMeanIsRefused) {
  // V3 - 4: its mean 3.5 becomes -0.5.
  expect_v3_refused(run_job(cv_job(" 4.5 5.3 -0.5")));
}

// CV1 with Q holds the error variance of the last variable at zero; the
// parts of the analyses not built yet end the job with one plain line.
TEST_F(CvZavcalc, QAndTheOptionsNotBuiltYet) {
  struct Case {
    std::string from, to;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CV1 V1 TO V3;", "CV1Q V1 TO V3;", {" CONSTRAINTS GENERATED", " (F1  ,F1  )=(F1  ,F2  );",
                                           " (F1  ,F2  )=(F1  ,F3  );", " (F2  ,F2  )=(F2  ,F3  );", " (E3  ,E3  )=0;"}},
      {"CV1 V1 TO V3;", "CV2 V1 TO V3;\n/TECHNICAL\n CV=FR;",
       {" *** A COMPUTED ORDER WITH CV2 TO CV4 OR RM2 TO RM4 IS NOT AVAILABLE IN THIS VERSION."}},
      {"ANALYSIS=CV;", "ANALYSIS=CV,2;",
       {" *** PRODUCT VARIABLES (ANALYSIS=CV,2, RA,2 OR RM,2) IS NOT AVAILABLE IN THIS VERSION."}},
  };
  for (const Case& c : cases) {
    std::string job = cv_job(" 4.5 5.3 3.5");
    job.replace(job.find(c.from), c.from.size(), c.to);
    const std::vector<std::string> out = run_job(job);
    const int first = find_line(out, c.lines[0]);
    ASSERT_GE(first, 0) << c.to;
    for (std::size_t i = 1; i < c.lines.size(); ++i) EXPECT_EQ(out[first + i], c.lines[i]) << c.to;
  }
}

// The same analyses from D10's cases: the moments of the case loop keep
// the divisor N, so the matrix analysed is the one of the matrix input.
TEST_F(CvZavcalc, Cv1FromRawData) {
  write("d10.dat", "2 3 1\n4 5 3\n3 4 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 4\n3 4 2\n6 6 5\n");
  const std::vector<std::string> out = run_job(cv_job("", "d10.dat"));
  expect_d10_cv1(out);
  EXPECT_EQ(find_prefix(out, " ANALYSIS=CV, RA OR RM IS NOT BUILT"), -1);
  // V3 - 4.
  write("d10.dat", "2 3 -3\n4 5 -1\n3 4 -2\n5 6 0\n6 7 2\n4 5 -1\n7 8 1\n5 5 0\n3 4 -2\n6 6 1\n");
  expect_v3_refused(run_job(cv_job("", "d10.dat")));
}

}  // namespace
