// zavcalc on a coefficient-of-variation analysis of the D10 moments: the
// matrix analysed, the row statistics and the generated constraints of
// CV1, the refusal of a variable whose mean is not positive, and the
// structures 2, 3 and 4 rewritten along the computed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "d10_cases.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;

// D10's covariances with divisor N (9/10 of 5/2; 41/18, 67/30; 43/18,
// 13/6, 5/2) and its means 4.5, 5.3, 3.5 given as matrix input.
std::string cv_job(const std::string& means, const std::string& data = "",
                   const std::string& model = "CV1 V1 TO V3;") {
  const std::string input = data.empty() ? " MATRIX=COVARIANCE;" : " MATRIX=RAW; DATA='d10.dat';";
  std::string job = "/TITLE\n d10 cv\n/SPECIFICATIONS\n VARIABLES=3; CASES=10;" + input +
                    " ANALYSIS=CV;\n/MODEL\n " + model + "\n";
  if (data.empty()) job += "/MATRIX\n 2.25\n 2.05 2.01\n 2.15 1.95 2.25\n/MEANS\n" + means + "\n";
  return job + "/END\n";
}

using CvZavcalc = zav::testing::Zavcalc;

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
  EXPECT_EQ(out[e + 1],
            std::string(15, ' ') + "THAT VARIABLE CANNOT BE USED FOR COEFFICIENT OF VARIATION ANALYSIS.");
  EXPECT_EQ(find_prefix(out, "  COEFFICIENTS OF VARIATION/COVARIATION"), -1);
  EXPECT_EQ(find_line(out, " CONSTRAINTS GENERATED"), -1);
}

TEST_F(CvZavcalc, Cv1GeneratesTheChainOfConstraints) {
  // The estimation of these moments stops (no valid step): exit status 1.
  const std::vector<std::string> out = run_job(cv_job(" 4.5 5.3 3.5"), 1);
  expect_d10_cv1(out);
  EXPECT_GE(find_line(out, " ROW/COLUMN MEANS OF VARIATION/COVARIATION MATRIX, INCLUDING DIAGONAL ELEMENTS"),
            0);
  EXPECT_GE(find_line(out, " THE USER-SPECIFIED ORDER BELOW IS USED IN FITTING THE MODEL:"), 0);
  // The estimation phase takes the analysis up (its fits are checked in
  // tests/engine/estimation/cvrm_estimation_test.cpp; in this order the
  // chain's start values are not positive definite).
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  EXPECT_GE(find_prefix(out, "  DETERMINANT OF INPUT MATRIX IS"), 0);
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
  expect_v3_refused(run_job(cv_job(" 4.5 5.3 -0.5"), 1));
}

// CV1 with Q holds the error variance of the last variable at zero.
TEST_F(CvZavcalc, QAndTheOptionsNotBuiltYet) {
  struct Case {
    std::string from, to;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CV1 V1 TO V3;",
       "CV1Q V1 TO V3;",
       {" CONSTRAINTS GENERATED", " (F1  ,F1  )=(F1  ,F2  );", " (F1  ,F2  )=(F1  ,F3  );",
        " (F2  ,F2  )=(F2  ,F3  );", " (E3  ,E3  )=0;"}},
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
  write("d10.dat", zav::testing::kD10Cases);
  // The estimation of these moments stops (no valid step): exit status 1.
  const std::vector<std::string> out = run_job(cv_job("", "d10.dat"), 1);
  expect_d10_cv1(out);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  EXPECT_GE(find_prefix(out, "  DETERMINANT OF INPUT MATRIX IS"), 0);
  // V3 - 4.
  write("d10.dat", "2 3 -3\n4 5 -1\n3 4 -2\n5 6 0\n6 7 2\n4 5 -1\n7 8 1\n5 5 0\n3 4 -2\n6 6 1\n");
  expect_v3_refused(run_job(cv_job("", "d10.dat"), 1));
}

// The computed order of D10's CV matrix (hand values above): row means
// (0.111111 + 0.085954 + 0.136508)/3 = 0.111191 for V1, 0.087544 for V2,
// 0.141767 for V3; standard deviations 0.025277, 0.016839, 0.039539. Both
// rank V2, V1, V3, so do the rank sums 4, 2, 6: the order V2, V1, V3, the
// matrix shown in that order, and each structure rewritten along it.
struct OrderCase {
  std::string model;
  std::vector<std::vector<std::string>> blocks;  // consecutive lines, each block found after the order
};

TEST_F(CvZavcalc, AComputedOrderRewritesTheStructure) {
  const std::string labels = std::string(22, ' ') + "V2         V1         V3   ";
  const OrderCase cases[] = {
      // Structure 2: the lists stay; the loadings follow the order.
      {"CV2 V1 TO V3;",
       {{"            DEPENDENT V'S :     1    2    3", "        NUMBER OF INDEPENDENT VARIABLES =  3",
         "            INDEPENDENT F'S :     1    2    3"}}},
      // Structure 3: V2, first of the order, heads the chain as the
      // independent V; V1 returns among the dependent V's.
      {"CV3 V1 TO V3;",
       {{"            DEPENDENT V'S :     1    3", "        NUMBER OF INDEPENDENT VARIABLES =  3",
         "            INDEPENDENT V'S :     2", "            INDEPENDENT E'S :     1    3"}}},
      // With Q the chain runs through the factors: F2 is independent, the
      // D's follow the dependent F's; the last of the order, V3, has its
      // error variance held at zero.
      {"CV3Q V1 TO V3;",
       {{"            DEPENDENT V'S :     1    2    3", "            DEPENDENT F'S :     1    3"},
        {"            INDEPENDENT F'S :     2", "            INDEPENDENT E'S :     1    2    3",
         "            INDEPENDENT D'S :     1    3"},
        {" CONSTRAINTS GENERATED", " (E3  ,E3  )=0;"}}},
      // Structure 4: the errors of neighbours in the order covary, and the
      // sums of the constraints run along it (first and last two terms).
      {"CV4 V1 TO V3;",
       {{" CONSTRAINTS GENERATED", " (E2  ,E2  )+(E2  ,E1  )=0;", " (E1  ,E1  )+(E1  ,E3  )+(E1  ,E2  )=0;",
         " (E3  ,E3  )+(E3  ,E1  )=0;"}}},
  };
  for (const OrderCase& c : cases) {
    std::string job = cv_job(" 4.5 5.3 3.5", "", c.model);
    job.replace(job.find("/END"), 4, "/TECHNICAL\n CV=FR;\n/END");
    const std::vector<std::string> out = run_job(job);
    EXPECT_EQ(find_prefix(out, " *** A COMPUTED ORDER"), -1) << c.model;
    // With Q the diagonal is left out: row means 0.111231, 0.095538,
    // 0.120815 and standard deviations |difference|/sqrt(2) 0.035747,
    // 0.013553, 0.022194 rank V2, V1, V3 and V2, V3, V1; the rank sums
    // 5, 2, 5 tie V1 and V3, and the tie keeps V1 (mean 4.5) before V3
    // (3.5) under CV=FR.
    const bool q = c.model.find('Q') != std::string::npos;
    const std::vector<std::string> expected = {
        labels, q ? std::string(22, ' ') + "V2         V3         V1   " : labels,
        q ? " ONE OR MORE TIES WERE BROKEN USING VARIABLE MEANS." : labels};
    const char* headings[] = {" LOW TO HIGH ORDERING OF VARIABLES BASED ON ROW/COLUMN MEANS:",
                              " LOW TO HIGH ORDERING OF VARIABLES BASED ON STANDARD DEVIATIONS:",
                              " LOW TO HIGH ORDERING BASED ON AVERAGE OF ABOVE TWO RANKINGS:"};
    for (int k = 0; k < 3; ++k) {
      const int h = find_line(out, headings[k]);
      ASSERT_GE(h, 0) << c.model << headings[k];
      EXPECT_EQ(out[h + 1], expected[static_cast<std::size_t>(k)]) << c.model << headings[k];
    }
    if (q) {
      EXPECT_EQ(out[find_line(out, expected[2]) + 1], labels);
    }
    const int u = find_line(out, " THE ORDER ABOVE IS USED IN FITTING THE MODEL.");
    ASSERT_GE(u, 1) << c.model;
    EXPECT_EQ(out[u - 1], "");
    const int m = find_line(out, "  ABOVE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:", u);
    ASSERT_GE(m, 0) << c.model;
    EXPECT_GE(find_prefix(out, "      V2           0.072", m), 0) << c.model;
    EXPECT_GE(find_prefix(out, "      V1           0.086      0.111", m), 0) << c.model;
    EXPECT_GE(find_prefix(out, "      V3           0.105      0.137      0.184", m), 0) << c.model;
    for (const std::vector<std::string>& block : c.blocks) {
      const int first = find_line(out, block[0], m);
      ASSERT_GE(first, 0) << c.model << ": " << block[0];
      for (std::size_t i = 1; i < block.size(); ++i) EXPECT_EQ(out[first + i], block[i]) << c.model;
    }
  }
}

// Structure 3 from D10's cases: the case columns move with the head, so
// the matrix analysed is the same as from the moments.
TEST_F(CvZavcalc, Cv3FromRawDataInAComputedOrder) {
  write("d10.dat", zav::testing::kD10Cases);
  std::string job = cv_job("", "d10.dat", "CV3 V1 TO V3;");
  job.replace(job.find("/END"), 4, "/TECHNICAL\n CV=FR;\n/END");
  const std::vector<std::string> out = run_job(job);
  const int m = find_line(out, "  ABOVE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:");
  ASSERT_GE(m, 0);
  EXPECT_GE(find_prefix(out, "      V2           0.072", m), 0);
  EXPECT_GE(find_prefix(out, "      V1           0.086      0.111", m), 0);
  EXPECT_GE(find_prefix(out, "      V3           0.105      0.137      0.184", m), 0);
  EXPECT_GE(find_line(out, "            INDEPENDENT V'S :     2", m), 0);
}

}  // namespace

// RM4 on D10's raw moments (divisor N) differences neighbours along the
// fitting order V1, V2, V3: rows x1, x2 - x1, x3 - x2. By hand:
// E[x1^2] = 225/10; E[x1(x2 - x1)] = (259 - 225)/10; E[(x2 - x1)^2] = 8/10;
// E[x1(x3 - x2)] = -80/10; E[(x2 - x1)(x3 - x2)] = -16/10;
// E[(x3 - x2)^2] = 36/10.
TEST_F(CvZavcalc, Rm4TransformsTheRawMomentsAlongTheOrder) {
  write("d10.dat", zav::testing::kD10Cases);
  const std::vector<std::string> out = run_job(
      "/TITLE\n d10 ra4\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW; DATA='d10.dat'; ANALYSIS=RA;\n"
      "/MODEL\n RM4 V1 TO V3;\n/END\n");
  const int head = find_prefix(out, "  RAW MOMENT MATRIX AFTER SIMPLEX TRANSFORMATION");
  ASSERT_GE(head, 0);
  EXPECT_EQ(out[head + 1], "     3 VARIABLES (SELECTED FROM   3 VARIABLES), BASED ON    10 CASES.");
  EXPECT_GE(find_prefix(out, "      V1          22.500", head), 0);
  EXPECT_GE(find_prefix(out, "      V2           3.400      0.800", head), 0);
  EXPECT_GE(find_prefix(out, "      V3          -8.000     -1.600      3.600", head), 0);
}

// An RM analysis generates its constraints (each intercept tied to a
// variance) over the group's constraint statements, with or without a
// /MODEL section: a /CONSTRAINTS section of the user's own equations is
// refused there as with RM1, where it had been overwritten ("(V1
// 1V9992,FF1  ;" printed for (V1,F1) = (V2,F1)) and V1's intercept held at
// F1's variance 1 without a word. The same model without the section
// runs. An RA analysis of the user's own model keeps its constraints.
TEST_F(CvZavcalc, AnRmAnalysisRefusesTheUsersConstraints) {
  write("d10.dat", zav::testing::kD10Cases);
  auto job = [](const std::string& analysis, const std::string& constraints) {
    const std::string v999 = analysis == "RM" ? "4*V999 + " : "";
    return "/TITLE\n d10\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW; DATA='d10.dat';\n ANALYSIS=" +
           analysis + "; METHOD=LS;\n/EQUATIONS\n V1 = " + v999 + "4*F1 + E1;\n V2 = " + v999 +
           "4*F1 + E2;\n V3 = " + v999 + "4*F1 + E3;\n/VARIANCES\n F1 = 1;\n E1 TO E3 = 1;\n" + constraints +
           "/END\n";
  };
  const std::string tie = "/CONSTRAINTS\n (V1,F1) = (V2,F1);\n";
  const std::vector<std::string> out = run_job(job("RM", tie), 1);
  const int e = find_line(out, " *** ERROR *** CONSTRAINTS CANNOT BE SUPPLIED FOR CV1 OR RAW1 MODELS,");
  ASSERT_GE(e, 0);
  EXPECT_EQ(out[e - 1], "");
  EXPECT_EQ(out[e + 1],
            std::string(15, ' ') + "OR WHEN ANALYSIS=RMM.  ALL CONSTRAINTS ARE GENERATED BY ZAV.");
  EXPECT_EQ(find_line(out, " CONSTRAINTS GENERATED"), -1);
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE ="), -1);
  for (const auto& [analysis, constraints] :
       {std::pair<std::string, std::string>{"RM", ""}, std::pair<std::string, std::string>{"RA", tie}}) {
    SCOPED_TRACE(analysis + (constraints.empty() ? "" : " constrained"));
    const std::vector<std::string> fit = run_job(job(analysis, constraints));
    EXPECT_EQ(find_prefix(fit, " *** ERROR ***"), -1);
    EXPECT_GE(find_prefix(fit, "  CHI-SQUARE ="), 0);
  }
}
