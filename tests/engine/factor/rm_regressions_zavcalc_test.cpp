// The regressions of an RM analysis whose structure carries the R letter,
// through zavcalc: the block score (the share of the cases with fewer
// ones) regressed on the chain without a constant, the model means that
// the equation implies, and the estimates structure 1 takes from them.
// Expected values: rm_regressions_reference.py (plain python: no-constant
// OLS by Gauss-Jordan inversion of X'X, HC3, the F tail by the incomplete
// beta function) on cases/rm8.dat and cases/rm12.dat; the chain's scores
// and means of rm8 also by hand (counts 0, 1, 2, 3 of ones give the shares
// 0, 1/8, 3/8, 5/8, fitted exactly by .125 V1 + .25 V2 + .25 V3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

std::string file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string rm_job(const std::string& data, int cases, const std::string& model,
                   const std::string& analysis = "RM", const std::string& tail = "") {
  return "/TITLE\n rm chain\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + std::to_string(cases) +
         "; MATRIX=RAW;\n DATA='" + data + "';\n ANALYSIS=" + analysis + "; METHOD=ML;\n/MODEL\n " + model +
         "\n" + tail + "/END\n";
}

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class RmRegressions : public Zavcalc {
 protected:
  void data(const std::string& name) {
    write(name, file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/" + name));
  }
  // The first `count` cases of a data set of cases/, written as `name`.
  void first_cases(const std::string& source, int count, const std::string& name) {
    std::istringstream all(file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/" + source));
    std::string first, line;
    for (int i = 0; i < count && std::getline(all, line); ++i) first += line + "\n";
    write(name, first);
  }
};

struct RegressionCase {
  std::string analysis, data;
  int cases;
  std::vector<std::string> anova;         // the REGRESSION, RESIDUAL and TOTAL rows
  std::vector<std::string> fit;           // MULTIPLE R to STD. ERROR OF EST.
  std::vector<std::string> coefficients;  // the V1 to V3 rows
  std::string beta;                       // the CV variation parameters' row, "" for RM
  std::string means;
};

const RegressionCase kCases[] = {
    // A perfect chain: SSE 0, so F is printed as its ceiling and R-square
    // is 1; SE and HSE 0 give t 999.999.
    {"RM",
     "rm8.dat",
     8,
     {" REGRESSION           1.484     3         0.495 9999999.999 0.000",
      " RESIDUAL             0.000     5         0.000", " TOTAL                1.484     8"},
     {" MULTIPLE R         =    1.0000", " R-SQUARE           =    1.0000", " ADJUSTED R-SQUARE  =    1.0000",
      " STD. ERROR OF EST. =    0.0000"},
     {"    V1     V1        0.1250      0.0000      0.0000      0.1741    999.999 0.000",
      "    V2     V2        0.2500      0.0000      0.0000      0.5096    999.999 0.000",
      "    V3     V3        0.2500      0.0000      0.0000      0.5096    999.999 0.000"},
     "",
     "       MEAN         0.3750     0.5000     0.7500"},
    // Non-Guttman patterns: SSR 2.314203, SSE 0.095519, F 72.683128.
    {"RM",
     "rm12.dat",
     12,
     {" REGRESSION           2.314     3         0.771      72.683 0.000",
      " RESIDUAL             0.096     9         0.011", " TOTAL                2.410    12"},
     {" MULTIPLE R         =    0.9800", " R-SQUARE           =    0.9604", " ADJUSTED R-SQUARE  =    0.9471",
      " STD. ERROR OF EST. =    0.1030"},
     {"    V1     V1        0.1871      0.0510      0.0630      0.3213      2.970 0.016",
      "    V2     V2        0.2390      0.0566      0.0798      0.4292      2.993 0.015",
      "    V3     V3        0.2437      0.0557      0.0772      0.4438      3.157 0.012"},
     "",
     "       MEAN         0.3302     0.5173     0.7563"},
    // ANALYSIS=CV regresses the odds s / (1 - s) of the score (reference
    // with --cv): the variation parameters are the running sums of the
    // coefficients, the means 1 / (sum + 1).
    {"CV",
     "rm12.dat",
     12,
     {" REGRESSION          23.574     3         7.858      12.859 0.001",
      " RESIDUAL             5.500     9         0.611", " TOTAL               29.074    12"},
     {" MULTIPLE R         =    0.9005", " R-SQUARE           =    0.8108", " ADJUSTED R-SQUARE  =    0.7478",
      " STD. ERROR OF EST. =    0.7817"},
     {"    V1     V1        0.5001      0.3872      0.4592      0.2003      1.089 0.304",
      "    V2     V2        0.7047      0.4295      0.5502      0.2951      1.281 0.232",
      "    V3     V3        0.9500      0.4227      0.5895      0.4035      1.612 0.142"},
     "       BETA         0.5001     1.2049     2.1549",
     "       MEAN         0.6666     0.4535     0.3170"},
};

TEST_F(RmRegressions, TheBlockScoreIsRegressedOnTheChainWithoutAConstant) {
  for (const RegressionCase& c : kCases) {
    SCOPED_TRACE(c.analysis + " " + c.data);
    data(c.data);
    const auto out = run_job(rm_job(c.data, c.cases, c.analysis + "1R V1 TO V3;", c.analysis));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    EXPECT_EQ(find_prefix(out, " *** THE R"), -1);
    const int at = find_line(out, " REGRESSION ANALYSIS OF VARIANCE");
    ASSERT_GE(at, 0);
    for (std::size_t i = 0; i < c.anova.size(); ++i) EXPECT_EQ(out[at + 4 + i], c.anova[i]);
    const int fit = find_line(
        out, c.analysis == "CV" ? " DEPENDENT VARIABLE =  ODSRATIO" : " DEPENDENT VARIABLE =  EMPBELOW", at);
    ASSERT_GT(fit, at);
    EXPECT_EQ(out[fit + 1],
              c.cases < 10 ? " NUMBER OF OBS.     =         8" : " NUMBER OF OBS.     =        12");
    for (std::size_t i = 0; i < c.fit.size(); ++i) EXPECT_EQ(out[fit + 2 + i], c.fit[i]);
    const int table = find_line(out, " *** REGRESSION COEFFICIENTS ***", fit);
    ASSERT_GT(table, fit);
    for (std::size_t i = 0; i < c.coefficients.size(); ++i) EXPECT_EQ(out[table + 5 + i], c.coefficients[i]);
    int from = table;
    if (!c.beta.empty()) {
      from = find_line(out, " MODEL VARIATION PARAMETERS FROM REGRESSION EQUATION:", table);
      ASSERT_GT(from, table);
      EXPECT_EQ(out[from + 3], c.beta);
    }
    const int means = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:", from);
    ASSERT_GT(means, from);
    EXPECT_EQ(trimmed(out[means + 2]), "     VARIABLE         V1         V2         V3");
    EXPECT_EQ(out[means + 3], c.means);
  }
}

// Structure 1's estimates are the factors' variances and covariances the
// regression implies (each variable's model mean, shared with the later
// ones) and the means from them; the zero iterations keep them. A chain
// ordered from its hardest item on fits exactly: the model means are the
// item means 3/8, 5/8, 7/8 and the chi-square is 0.
TEST_F(RmRegressions, StructureOneTakesItsEstimatesFromTheRegression) {
  write("rev.dat", "0 0 0\n0 0 1\n0 1 1\n1 1 1\n0 0 1\n0 1 1\n1 1 1\n1 1 1\n");
  const auto out = run_job(rm_job("rev.dat", 8, "RM1R V1 TO V3;"));
  const int means = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:");
  ASSERT_GE(means, 0);
  EXPECT_EQ(out[means + 3], "       MEAN         0.3750     0.6250     0.8750");
  EXPECT_GE(find_prefix(out, "  CHI-SQUARE =       -0.000 BASED ON       6 DEGREES OF FREEDOM"), 0);
  const int eq = find_line(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS");
  ASSERT_GE(eq, 0);
  EXPECT_GT(find_prefix(out, "    V1   =V1  =   .375*V999  +1.000 F1", eq), eq);
  EXPECT_GT(find_prefix(out, "    V2   =V2  =   .625*V999  +1.000 F2", eq), eq);
  EXPECT_GT(find_prefix(out, "    V3   =V3  =   .875*V999  +1.000 F3", eq), eq);
  // ANALYSIS=RA fits the raw moments without the means: the same chain
  // fits exactly on 3 degrees of freedom.
  const auto ra = run_job(rm_job("rev.dat", 8, "RM1R V1 TO V3;", "RA"));
  const int ra_means = find_line(ra, " MODEL MEANS FROM REGRESSION EQUATION:");
  ASSERT_GE(ra_means, 0);
  EXPECT_EQ(ra[ra_means + 3], "       MEAN         0.3750     0.6250     0.8750");
  EXPECT_GE(find_prefix(ra, "  CHI-SQUARE =        0.000 BASED ON       3 DEGREES OF FREEDOM"), 0);
  // rm8's chain runs the other way: the means .375, .5, .75 of the
  // regression become the factors' variances, and F1's covariances with
  // the later factors equal its variance.
  data("rm8.dat");
  const auto other = run_job(rm_job("rm8.dat", 8, "RM1R V1 TO V3;"));
  const int cov = find_line(other, "  COVARIANCES AMONG INDEPENDENT VARIABLES");
  ASSERT_GE(cov, 0);
  const int f21 =
      find_prefix(other, "                                I F2  -   F2                .375*I", cov);
  const int f31 =
      find_prefix(other, "                                I F3  -   F3                .375*I", cov);
  const int f32 =
      find_prefix(other, "                                I F3  -   F3                .500*I", cov);
  EXPECT_GT(f21, cov);
  EXPECT_GT(f31, f21);
  EXPECT_GT(f32, f31);
  // Under CV the factors' variances are the variation parameters 0.500123,
  // 1.204852, 2.154864 of rm12 (reference with --cv).
  data("rm12.dat");
  const auto cv = run_job(rm_job("rm12.dat", 12, "CV1R V1 TO V3;", "CV"));
  const int var = find_line(cv, "  VARIANCES OF INDEPENDENT VARIABLES");
  ASSERT_GE(var, 0);
  const int v1 = find_prefix(cv, "                                I F1  -   F1                .500*I", var);
  const int v2 = find_prefix(cv, "                                I F2  -   F2               1.205*I", var);
  const int v3 = find_prefix(cv, "                                I F3  -   F3               2.155*I", var);
  EXPECT_GT(v1, var);
  EXPECT_GT(v2, v1);
  EXPECT_GT(v3, v2);
}

// With the computed order (RM=FR) the chain runs along the fitting order
// V3, V2, V1 (rm8's row means .375, .542, .625): the equation's rows and
// the model means follow it, the means are the item means 3/8, 5/8, 7/8
// (by hand) and the perfect chain fits exactly.
TEST_F(RmRegressions, TheChainFollowsTheComputedOrder) {
  data("rm8.dat");
  const auto out = run_job(rm_job("rm8.dat", 8, "RM1R V1 TO V3;", "RM", "/TECHNICAL\n RM=FR;\n"));
  const int table = find_line(out, " *** REGRESSION COEFFICIENTS ***");
  ASSERT_GE(table, 0);
  EXPECT_EQ(out[table + 5],
            "    V3     V3        0.2500      0.0000      0.0000      0.5096    999.999 0.000");
  EXPECT_EQ(out[table + 6],
            "    V2     V2        0.2500      0.0000      0.0000      0.5096    999.999 0.000");
  EXPECT_EQ(out[table + 7],
            "    V1     V1        0.1250      0.0000      0.0000      0.1741    999.999 0.000");
  const int means = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:", table);
  ASSERT_GT(means, table);
  EXPECT_EQ(trimmed(out[means + 2]), "     VARIABLE         V3         V2         V1");
  EXPECT_EQ(out[means + 3], "       MEAN         0.3750     0.6250     0.8750");
  EXPECT_GE(find_prefix(out, "  CHI-SQUARE =        0.000 BASED ON       6 DEGREES OF FREEDOM"), 0);
}

// Structures 2 and 3 add one variance a variable along the chain (the
// variable's own F, under RM's structure 3 its own E): each takes the
// increment of the regression's model mean over the variable before it in
// the chain (CV: the coefficient, the increment of the variation
// parameter), and an RM analysis its means from them. On a perfect chain
// with item means 3/8, 5/8, 7/8 the increments are 3/8, 1/4, 1/4 by hand,
// and the model reproduces the raw moments p_min(i,j) exactly (chi-square
// 0); with RM=FR rm8's chain runs V3, V2, V1. rm12's values: the
// reference's means 0.330189, 0.517296, 0.756289 (increments 0.330189,
// 0.187107, 0.238993) and, with --cv, its coefficients 0.500123, 0.704729,
// 0.950012.
TEST_F(RmRegressions, StructuresTwoAndThreeTakeTheIncrementsAlongTheChain) {
  write("rev.dat", "0 0 0\n0 0 1\n0 1 1\n1 1 1\n0 0 1\n0 1 1\n1 1 1\n1 1 1\n");
  data("rm8.dat");
  data("rm12.dat");
  struct Case {
    std::string analysis, model, data;
    int cases;
    std::string tail;
    std::vector<std::string> variances;  // in the order printed
    int df;                              // 0: no exact fit to check
  };
  const std::string f(32, ' ');
  auto fv = [&](int k, const std::string& v) {
    return f + "I F" + std::to_string(k) + "  -   F" + std::to_string(k) + std::string(20 - v.size(), ' ') +
           v + "*I";
  };
  auto ev = [](int k, const std::string& v) {
    return " E" + std::to_string(k) + "  -   V" + std::to_string(k) + std::string(20 - v.size(), ' ') + v +
           "*I";
  };
  const std::vector<Case> cases = {
      {"RM", "RM2R V1 TO V3;", "rev.dat", 8, "", {fv(1, ".375"), fv(2, ".250"), fv(3, ".250")}, 6},
      {"RA", "RM2R V1 TO V3;", "rev.dat", 8, "", {fv(1, ".375"), fv(2, ".250"), fv(3, ".250")}, 3},
      {"RM", "RM3R V1 TO V3;", "rev.dat", 8, "", {ev(1, ".375"), ev(2, ".250"), ev(3, ".250")}, 6},
      {"RM",
       "RM2R V1 TO V3;",
       "rm8.dat",
       8,
       "/TECHNICAL\n RM=FR;\n",
       {fv(1, ".250"), fv(2, ".250"), fv(3, ".375")},
       6},
      {"RM", "RM2R V1 TO V3;", "rm12.dat", 12, "", {fv(1, ".330"), fv(2, ".187"), fv(3, ".239")}, 0},
      {"CV", "CV2R V1 TO V3;", "rm12.dat", 12, "", {fv(1, ".500"), fv(2, ".705"), fv(3, ".950")}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " " + c.model + " " + c.data);
    const auto out = run_job(rm_job(c.data, c.cases, c.model, c.analysis, c.tail));
    ASSERT_GE(find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:"), 0);
    int at = find_line(out, "  VARIANCES OF INDEPENDENT VARIABLES");
    ASSERT_GE(at, 0);
    for (const std::string& v : c.variances) {
      const int next = find_prefix(out, v, at);
      EXPECT_GT(next, at) << v;
      if (next > at) at = next;
    }
    if (c.df == 0) continue;
    const int chi = find_prefix(out, "  CHI-SQUARE =");
    ASSERT_GE(chi, 0);
    std::istringstream line(out[static_cast<std::size_t>(chi)].substr(14));
    double value = 1;
    std::string based, on;
    int df = -1;
    line >> value >> based >> on >> df;
    EXPECT_LT(std::fabs(value), 5e-4);
    EXPECT_EQ(df, c.df);
  }
}

// The C letter under structure 3: the two regressions' model means (each
// walked along its own block's items) give the chain's variances as their
// increments down the order V1, V2, ..., whether V1 leads the chain as an
// independent V (RA) or as a dependent one with its own E (RM). Expected:
// rm_regressions_reference.py --chain --alternate on the cases (c12's
// means V2 .845238, V1 .750000, V3 .916667, variances .750000 .095238
// .071429, RA's chi-square 112.929654 against the raw moments;
// rm12_two_blocks' variances .596774 0 .254859 0).
TEST_F(RmRegressions, TheCLettersThirdStructureTakesTheIncrementsAlongTheChain) {
  write("c12.dat", "1 0 1\n0 0 1\n1 1 1\n0 1 1\n0 1 0\n1 0 1\n1 1 0\n1 0 1\n1 1 0\n1 0 0\n0 1 1\n1 1 0\n");
  data("rm12_two_blocks.dat");
  auto row = [](const std::string& head, const std::string& v) {
    return head + std::string(20 - v.size(), ' ') + v + "*I";
  };
  struct Case {
    std::string analysis, data;
    int variables;
    std::vector<std::string> variances;  // in the order printed
    std::string chi;                     // empty: not checked
  };
  const std::vector<Case> cases = {
      {"RA",
       "c12.dat",
       3,
       {row(" V1  -   V1", ".750"), row(" E2  -   V2", ".095"), row(" E3  -   V3", ".071")},
       "  CHI-SQUARE =      112.930 BASED ON       3 DEGREES OF FREEDOM"},
      {"RM",
       "c12.dat",
       3,
       {row(" E1  -   V1", ".750"), row(" E2  -   V2", ".095"), row(" E3  -   V3", ".071")},
       ""},
      {"RA",
       "rm12_two_blocks.dat",
       4,
       {row(" V1  -   V1", ".597"), row(" E2  -   V2", ".000"), row(" E3  -   V3", ".255"),
        row(" E4  -   V4", ".000")},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " " + c.data);
    std::string text = rm_job(c.data, 12, "RM3C V1 TO V" + std::to_string(c.variables) + ";", c.analysis);
    text.replace(text.find("VARIABLES=3"), 11, "VARIABLES=" + std::to_string(c.variables));
    const auto out = run_job(text);
    ASSERT_GE(find_line(out, " *** FOR BOTH REGRESSIONS BELOW, THE DEPENDENT VARIABLE IS"), 0);
    int at = find_line(out, "  VARIANCES OF INDEPENDENT VARIABLES");
    ASSERT_GE(at, 0);
    for (const std::string& v : c.variances) {
      const int next = find_prefix(out, v, at);
      EXPECT_GT(next, at) << v;
      if (next > at) at = next;
    }
    if (!c.chi.empty()) {
      EXPECT_GE(find_line(out, c.chi), 0);
    }
  }
}

// Structure 4 fits the successive differences of the items along the
// order (V_i = F_i + E_i, adjacent errors covarying): each F's variance
// takes the increment of the regression's model mean (CV: the
// coefficient), an RM analysis's intercepts the model means, and the
// errors keep their start values, the differences' adjacent elements and
// the variances that make each error's row sum to 0. Perfect chains fit
// exactly, by hand: rev.dat's increments .375, .25, .25 (intercepts 3/8,
// 5/8, 7/8), rm8.dat's CV coefficients 1/7, 3/5 - 1/7, 5/3 - 3/5, the
// errors 0. rm12: rm_regressions_reference.py --simplex [--cv].
TEST_F(RmRegressions, StructureFourTakesTheIncrementsOfTheDifferences) {
  write("rev.dat", "0 0 0\n0 0 1\n0 1 1\n1 1 1\n0 0 1\n0 1 1\n1 1 1\n1 1 1\n");
  data("rm8.dat");
  data("rm12.dat");
  auto fv = [](int k, const std::string& v) {
    return std::string(32, ' ') + "I F" + std::to_string(k) + "  -   F" + std::to_string(k) +
           std::string(20 - v.size(), ' ') + v + "*I";
  };
  auto ev = [](int k, const std::string& v) {
    return " E" + std::to_string(k) + "  -   V" + std::to_string(k) + std::string(20 - v.size(), ' ') + v +
           "*I";
  };
  struct Case {
    std::string analysis, model, data;
    int cases;
    std::vector<std::string> f, e;  // the F and the E variances
    std::string chi;                // "" where the means enter the fit
    std::vector<std::string> intercepts;
  };
  const std::vector<Case> cases = {
      {"RA", "RM4R V1 TO V3;", "rev.dat", 8, {".375", ".250", ".250"}, {".000", ".000", ".000"}, "0.000", {}},
      {"RM",
       "RM4R V1 TO V3;",
       "rev.dat",
       8,
       {".375", ".250", ".250"},
       {".000", ".000", ".000"},
       "0.000",
       {".375", ".625", ".875"}},
      {"CV",
       "CV4R V1 TO V3;",
       "rm8.dat",
       8,
       {".143", ".457", "1.067"},
       {".000", ".000", ".000"},
       "0.000",
       {}},
      {"RA",
       "RM4R V1 TO V3;",
       "rm12.dat",
       12,
       {".330", ".187", ".239"},
       {".250", ".417", ".167"},
       "2.271",
       {}},
      {"CV",
       "CV4R V1 TO V3;",
       "rm12.dat",
       12,
       {".500", ".705", ".950"},
       {".429", ".929", ".500"},
       "6.502",
       {}},
      {"RM", "RM4R V1 TO V3;", "rm12.dat", 12, {".330", ".187", ".239"}, {}, "", {".330", ".517", ".756"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " " + c.model + " " + c.data);
    const auto out = run_job(rm_job(c.data, c.cases, c.model, c.analysis));
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE "), -1);
    ASSERT_GE(find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:"), 0);
    const int at = find_line(out, "  VARIANCES OF INDEPENDENT VARIABLES");
    ASSERT_GE(at, 0);
    for (std::size_t k = 0; k < c.f.size(); ++k)
      EXPECT_GT(find_prefix(out, fv(static_cast<int>(k) + 1, c.f[k]), at), at) << c.f[k];
    for (std::size_t k = 0; k < c.e.size(); ++k)
      EXPECT_GT(find_prefix(out, ev(static_cast<int>(k) + 1, c.e[k]), at), at) << c.e[k];
    if (!c.chi.empty()) {
      EXPECT_GE(find_prefix(out, "  CHI-SQUARE =" + std::string(13 - c.chi.size(), ' ') + c.chi +
                                     " BASED ON       1 DEGREES OF FREEDOM"),
                0);
    }
    const int eq = find_line(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS");
    for (std::size_t k = 0; k < c.intercepts.size(); ++k) {
      const std::string v = std::to_string(k + 1);
      const std::string head = "    V" + v + "   =V" + v + "  =";
      const int row = find_prefix(out, head, eq);
      ASSERT_GT(row, eq);
      std::string rest = out[static_cast<std::size_t>(row)].substr(head.size());
      rest.erase(0, rest.find_first_not_of(' '));
      EXPECT_EQ(rest.compare(0, c.intercepts[k].size() + 5, c.intercepts[k] + "*V999"), 0) << rest;
    }
  }
  // The LM test at these estimates is not taken.
  const auto lm = run_job(rm_job("rm12.dat", 12, "RM4R V1 TO V3;", "RM", "/LMTEST\n SET=PEE;\n"));
  EXPECT_GE(find_line(lm,
                      " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS IS NOT AVAILABLE IN "
                      "THIS VERSION."),
            0);
}

// A /DEFINE section's sets are the regressions' blocks. The C letter with
// T1=V1,V2; T2=V3,V4; on rm25.dat: rm_regressions_reference.py --two
// (the first half and the rest, each block's score on the other's items;
// means .497895 .763158 and .534915 .860339, increments .534915 .325424 0
// .265263). The R letter with T1=V3,V1,V2; on rm12.dat walks its running
// value along that list (the reference's b of V2, V1, V3 .238994,
// .187107, .243711 taken from 1: means V2 .761006, V1 .573899, V3 .330188),
// the increments still down the fitting order V1, V2, V3: .573899,
// .187107 and max(.330188 - .761006, 0) = 0.
TEST_F(RmRegressions, ADefineSectionGivesTheBlocks) {
  data("rm25.dat");
  data("rm12.dat");
  auto job = [](const std::string& data, int variables, int cases, const std::string& model,
                const std::string& define) {
    return "/TITLE\n define\n/SPECIFICATIONS\n VARIABLES=" + std::to_string(variables) +
           "; CASES=" + std::to_string(cases) + "; MATRIX=RAW;\n DATA='" + data +
           "';\n ANALYSIS=RM; METHOD=ML;\n/MODEL\n " + model + "\n/DEFINE\n " + define + "\n/END\n";
  };
  struct Case {
    std::string data;
    int variables, cases;
    std::string model, define;
    std::vector<std::string> labels, means, variances;
  };
  const std::vector<Case> cases = {
      {"rm25.dat",
       4,
       25,
       "RM2C V1 TO V4;",
       "T1=V1,V2; T2=V3,V4;",
       {"     VARIABLE         V3         V4", "     VARIABLE         V1         V2"},
       {"       MEAN         0.4979     0.7632", "       MEAN         0.5349     0.8603"},
       {".535", ".325", ".000", ".265"}},
      {"rm12.dat",
       3,
       12,
       "RM2R V1 TO V3;",
       "T1=V3,V1,V2;",
       {"     VARIABLE         V3         V1         V2"},
       {"       MEAN         0.3302     0.5739     0.7610"},
       {".574", ".187", ".000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model + " " + c.define);
    const auto out = run_job(job(c.data, c.variables, c.cases, c.model, c.define));
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE "), -1);
    EXPECT_EQ(find_prefix(out, " *** ERROR"), -1);
    int from = 0;
    for (std::size_t k = 0; k < c.means.size(); ++k) {
      from = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:", from + 1);
      ASSERT_GE(from, 0) << k;
      EXPECT_EQ(trimmed(out[from + 2]), c.labels[k]);
      EXPECT_EQ(out[from + 3], c.means[k]);
    }
    int at = find_line(out, "  VARIANCES OF INDEPENDENT VARIABLES");
    ASSERT_GE(at, 0);
    for (std::size_t k = 0; k < c.variances.size(); ++k) {
      const std::string f = "F" + std::to_string(k + 1), v = c.variances[k];
      const int row = find_prefix(
          out, std::string(32, ' ') + "I " + f + "  -   " + f + std::string(20 - v.size(), ' ') + v + "*I",
          at);
      EXPECT_GT(row, at) << v;
      if (row > at) at = row;
    }
  }
}

// In two groups each group takes its own blocks: the first (rev.dat, no
// /DEFINE section) its default chain, increments 3/8, 1/4, 1/4 by hand;
// the second (rm12.dat) its section's list V3, V1, V2, increments .573899,
// .187107, 0 (the reference's b, as in ADefineSectionGivesTheBlocks), here
// under structure 4's differences.
TEST_F(RmRegressions, EachGroupTakesItsOwnDefineSection) {
  write("rev.dat", "0 0 0\n0 0 1\n0 1 1\n1 1 1\n0 0 1\n0 1 1\n1 1 1\n1 1 1\n");
  data("rm12.dat");
  const std::string job =
      "/TITLE\n first\n/SPECIFICATIONS\n VARIABLES=3; CASES=8; MATRIX=RAW; GROUPS=2;\n DATA='rev.dat';\n"
      " ANALYSIS=RA; METHOD=ML;\n/MODEL\n RM4R V1 TO V3;\n/END\n"
      "/TITLE\n second\n/SPECIFICATIONS\n VARIABLES=3; CASES=12; MATRIX=RAW;\n DATA='rm12.dat';\n"
      " ANALYSIS=RA; METHOD=ML;\n/MODEL\n RM4R V1 TO V3;\n/DEFINE\n T1=V3,V1,V2;\n/END\n";
  const auto out = run_job(job);
  const std::vector<std::string> labels = {"     VARIABLE         V1         V2         V3",
                                           "     VARIABLE         V3         V1         V2"};
  const std::vector<std::string> means = {"       MEAN         0.3750     0.6250     0.8750",
                                          "       MEAN         0.3302     0.5739     0.7610"};
  int from = -1;
  for (std::size_t g = 0; g < 2; ++g) {
    from = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:", from + 1);
    ASSERT_GE(from, 0) << g;
    EXPECT_EQ(trimmed(out[from + 2]), labels[g]);
    EXPECT_EQ(out[from + 3], means[g]);
  }
  const char* rows[] = {"F1  -   F1                .375*I", "F2  -   F2                .250*I",
                        "F3  -   F3                .250*I", "F1  -   F1                .574*I",
                        "F2  -   F2                .187*I", "F3  -   F3                .000*I"};
  int row = find_line(out, "  VARIANCES OF INDEPENDENT VARIABLES");
  ASSERT_GE(row, 0);
  for (const char* r : rows) {
    const int next = find_prefix(out, std::string(32, ' ') + "I " + r, row + 1);
    EXPECT_GT(next, row) << r;
    if (next > row) row = next;
  }
}

// In two groups each group regresses its own cases: the perfect chain
// rev.dat (item means 3/8, 5/8, 7/8, fitted exactly) and rm8.dat (fitted
// exactly by .125 V1 + .25 V2 + .25 V3, means .375, .5, .75 by hand) give
// each group's factor variances and V999 coefficients its own means; the
// perfect chain adds nothing to the chi-square, which is rm8's alone, on
// 6 + 6 degrees of freedom.
TEST_F(RmRegressions, EachGroupTakesItsOwnRegression) {
  write("rev.dat", "0 0 0\n0 0 1\n0 1 1\n1 1 1\n0 0 1\n0 1 1\n1 1 1\n1 1 1\n");
  data("rm8.dat");
  auto group = [](int g, const std::string& data, bool first) {
    return "/TITLE\n rm chain, group " + std::to_string(g) +
           "\n/SPECIFICATIONS\n VARIABLES=3; CASES=8; MATRIX=RAW; DATA='" + data + "';" +
           (first ? " GROUPS=2;" : "") + "\n ANALYSIS=RM; METHOD=ML;\n/MODEL\n RM1R V1 TO V3;\n/END\n";
  };
  const auto out = run_job(group(1, "rev.dat", true) + group(2, "rm8.dat", false));
  const std::vector<std::vector<std::string>> means = {{".375", ".625", ".875"}, {".375", ".500", ".750"}};
  int at = 0;
  for (int g = 1; g <= 2; ++g) {
    SCOPED_TRACE(g);
    const int m = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:", at);
    ASSERT_GE(m, at);
    EXPECT_EQ(out[m + 3], "       MEAN         0" + means[g - 1][0] + "0     0" + means[g - 1][1] +
                              "0     0" + means[g - 1][2] + "0");
    at = m + 1;
  }
  for (int g = 1; g <= 2; ++g) {
    SCOPED_TRACE(g);
    for (int k = 1; k <= 3; ++k) {
      const std::string v = std::to_string(k);
      const int eq = find_prefix(
          out, "    V" + v + "   =V" + v + "  =   " + means[g - 1][k - 1] + "*V999  +1.000 F" + v, at);
      EXPECT_GT(eq, at) << k;
      if (eq > at) at = eq;
    }
  }
  // The perfect chain's group fits exactly, so the two groups' chi-square
  // is rm8's alone, on twice its degrees of freedom.
  const auto one = run_job(rm_job("rm8.dat", 8, "RM1R V1 TO V3;"));
  const int two_at = find_prefix(out, "  CHI-SQUARE =");
  const int one_at = find_prefix(one, "  CHI-SQUARE =");
  ASSERT_GE(two_at, 0);
  ASSERT_GE(one_at, 0);
  const auto chi = [](const std::string& line) { return std::stod(line.substr(line.find('=') + 1)); };
  EXPECT_GT(chi(one[one_at]), 1.0);
  EXPECT_NEAR(chi(out[two_at]), chi(one[one_at]), 1e-3);
  EXPECT_NE(out[two_at].find("BASED ON      12 DEGREES OF FREEDOM"), std::string::npos) << out[two_at];
  EXPECT_NE(one[one_at].find("BASED ON       6 DEGREES OF FREEDOM"), std::string::npos) << one[one_at];
}

// Structure 3 of a CV or RA analysis (V1 independent, V2 = V1 + E2, V3 =
// V2 + E3) walks the chain in the user's order: V1's variance and the
// errors' take the increments of the model means (CV: the coefficients,
// the increments of the variation parameters). Perfect chains fit
// exactly, by hand: RA on rev.dat (item means 3/8, 5/8, 7/8) .375, .25,
// .25; CV on rm8.dat (coefficients 1/7, 3/5, 5/3) 1/7, 3/5 - 1/7, 5/3 -
// 3/5. rm12: rm_regressions_reference.py --chain (RA .330189, .187107,
// .238994, chi-square 17.216718; CV .500123, .704729, .950012, 11.034470).
TEST_F(RmRegressions, StructureThreeOfCvAndRaTakesTheIncrements) {
  write("rev.dat", "0 0 0\n0 0 1\n0 1 1\n1 1 1\n0 0 1\n0 1 1\n1 1 1\n1 1 1\n");
  data("rm8.dat");
  data("rm12.dat");
  struct Case {
    std::string analysis, data;
    int cases;
    std::string chi_square, v1, e2, e3;
  };
  const Case cases[] = {
      {"RA", "rev.dat", 8, "  CHI-SQUARE =       -0.000 BASED ON       3 DEGREES OF FREEDOM", ".375", ".250",
       ".250"},
      {"CV", "rm8.dat", 8, "  CHI-SQUARE =        0.000 BASED ON       3 DEGREES OF FREEDOM", ".143", ".457",
       "1.067"},
      {"RA", "rm12.dat", 12, "  CHI-SQUARE =       17.217 BASED ON       3 DEGREES OF FREEDOM", ".330",
       ".187", ".239"},
      {"CV", "rm12.dat", 12, "  CHI-SQUARE =       11.034 BASED ON       3 DEGREES OF FREEDOM", ".500",
       ".705", ".950"},
  };
  auto row = [](const std::string& head, const std::string& value) {
    return head + std::string(20 - value.size(), ' ') + value + "*I";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " " + c.data);
    const std::string model = c.analysis == "CV" ? "CV3R V1 TO V3;" : "RM3R V1 TO V3;";
    const auto out = run_job(rm_job(c.data, c.cases, model, c.analysis));
    EXPECT_GE(find_line(out, c.chi_square), 0);
    EXPECT_GE(find_prefix(out, "    V2   =V2  =  1.000 V1    +1.000 E2"), 0);
    EXPECT_GE(find_prefix(out, row(" V1  -   V1", c.v1)), 0);
    EXPECT_GE(find_prefix(out, row(" E2  -   V2", c.e2)), 0);
    EXPECT_GE(find_prefix(out, row(" E3  -   V3", c.e3)), 0);
  }
}

// Structure 3 of a CV or RA analysis in the computed order (/TECHNICAL
// CV=FR or RM=FR): the rewrite makes the chain's first variable the
// independent V and permutes S and the cases, and the regression's means
// walk the chain in that order. Expected values: rm_regressions_reference.py
// --chain [--cv] on the data with its columns put in the computed order
// (the ordering the run prints): cases/rm25.dat RA V2, V4, V3, V1 (variances
// .088611 .289139 .227882 .186811, chi-square 40.722506), CV V1, V3, V4, V2
// (.166357 .887408 1.552906 4.307487, 64.401686); rm12.dat RA V3, V2, V1
// (.330189 .243711 .238994, 8.882308).
TEST_F(RmRegressions, StructureThreeInTheComputedOrderWalksItsChain) {
  data("rm25.dat");
  data("rm12.dat");
  struct Case {
    std::string analysis, data;
    int variables, cases;
    std::string ordering, chi_square;
    std::vector<std::string> lines;  // the chain's equations and variances
  };
  const Case cases[] = {
      {"RA",
       "rm25.dat",
       4,
       25,
       "                      V2         V4         V3         V1",
       "  CHI-SQUARE =       40.723 BASED ON       6 DEGREES OF FREEDOM",
       {"    V1   =V1  =  1.000 V3    +1.000 E1", "    V3   =V3  =  1.000 V4    +1.000 E3",
        "    V4   =V4  =  1.000 V2    +1.000 E4", " V2  -   V2                .089*I",
        " E1  -   V1                .187*I", " E3  -   V3                .228*I",
        " E4  -   V4                .289*I"}},
      {"CV",
       "rm25.dat",
       4,
       25,
       "                      V1         V3         V4         V2",
       "  CHI-SQUARE =       64.402 BASED ON       6 DEGREES OF FREEDOM",
       {"    V2   =V2  =  1.000 V4    +1.000 E2", "    V3   =V3  =  1.000 V1    +1.000 E3",
        "    V4   =V4  =  1.000 V3    +1.000 E4", " V1  -   V1                .166*I",
        " E2  -   V2               4.307*I", " E3  -   V3                .887*I",
        " E4  -   V4               1.553*I"}},
      {"RA",
       "rm12.dat",
       3,
       12,
       "                      V3         V2         V1",
       "  CHI-SQUARE =        8.882 BASED ON       3 DEGREES OF FREEDOM",
       {"    V1   =V1  =  1.000 V2    +1.000 E1", "    V2   =V2  =  1.000 V3    +1.000 E2",
        " V3  -   V3                .330*I", " E1  -   V1                .239*I",
        " E2  -   V2                .244*I"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " " + c.data);
    const std::string chain = c.variables == 4 ? " V1 TO V4;" : " V1 TO V3;";
    const auto out =
        run_job("/TITLE\n computed order\n/SPECIFICATIONS\n VARIABLES=" + std::to_string(c.variables) +
                "; CASES=" + std::to_string(c.cases) + "; MATRIX=RAW;\n DATA='" + c.data + "';\n ANALYSIS=" +
                c.analysis + "; METHOD=ML;\n/MODEL\n " + (c.analysis == "CV" ? "CV3R" : "RM3R") + chain +
                "\n/TECHNICAL\n " + (c.analysis == "CV" ? "CV" : "RM") + "=FR;\n/END\n");
    const int ordering = find_line(out, " LOW TO HIGH ORDERING BASED ON AVERAGE OF ABOVE TWO RANKINGS:");
    ASSERT_GE(ordering, 0);
    const int labels = out[ordering + 1].rfind(" ONE OR MORE TIES", 0) == 0 ? ordering + 2 : ordering + 1;
    EXPECT_EQ(trimmed(out[labels]), c.ordering);
    EXPECT_GE(find_line(out, " THE ORDER ABOVE IS USED IN FITTING THE MODEL."), 0);
    EXPECT_GE(find_line(out, c.chi_square), 0);
    for (const std::string& line : c.lines) EXPECT_GT(find_prefix(out, line, ordering), ordering) << line;
  }
}

// When the computed order's rewrite leaves the model's variables out of
// ascending order, the model covariance matrix is shown once more in the
// fitting order, and the correlation matrix in it: rm25.dat's RA chain
// V2, V4, V3, V1 with the variances .088611 .289139 .227882 .186811
// (rm_regressions_reference.py --chain on its columns in that order) has
// Sigma(i, j) the variance cumulated up to the earlier of the two places,
// .088611, .377750, .605632, .792443, and the correlations
// sqrt(cum_i / cum_j). A model listed in ascending order shows neither.
TEST_F(RmRegressions, TheModelMatricesAreShownInTheFittingOrder) {
  data("rm25.dat");
  auto job = [](const std::string& model, const std::string& technical) {
    return "/TITLE\n permuted\n/SPECIFICATIONS\n VARIABLES=4; CASES=25; MATRIX=RAW;\n DATA='rm25.dat';\n"
           " ANALYSIS=RA; METHOD=ML;\n/MODEL\n " +
           model + "\n/PRINT\n COVARIANCE=YES; CORRELATION=YES;\n" + technical + "/END\n";
  };
  const auto out = run_job(job("RM3R V1 TO V4;", "/TECHNICAL\n RM=FR;\n"));
  const int cov = find_line(out, "  MODEL COVARIANCE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:");
  ASSERT_GE(cov, 0);
  const std::vector<std::string> rows = {"      V2           0.089", "      V4           0.089      0.378",
                                         "      V3           0.089      0.378      0.606",
                                         "      V1           0.089      0.378      0.606      0.792"};
  EXPECT_EQ(trimmed(out[cov + 4]), "                    V2         V4         V3         V1");
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(trimmed(out[cov + 5 + k]), rows[k]);
  const int corr = find_line(out, "  MODEL CORRELATION MATRIX FOR MEASURED AND LATENT VARIABLES", cov);
  ASSERT_GT(corr, cov);
  const std::vector<std::string> correlations = {"      V2           1.000",
                                                 "      V4           0.484      1.000",
                                                 "      V3           0.383      0.790      1.000",
                                                 "      V1           0.334      0.690      0.874      1.000"};
  EXPECT_EQ(trimmed(out[corr + 4]), "                    V2         V4         V3         V1");
  for (std::size_t k = 0; k < correlations.size(); ++k)
    EXPECT_EQ(trimmed(out[corr + 5 + k]), correlations[k]);
  // The correlation matrix alone is put in the fitting order by itself.
  std::string alone = job("RM3R V1 TO V4;", "/TECHNICAL\n RM=FR;\n");
  alone.replace(alone.find("COVARIANCE=YES; "), 16, "");
  const auto only = run_job(alone);
  EXPECT_EQ(find_line(only, "  MODEL COVARIANCE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:"), -1);
  const int corr_only = find_line(only, "  MODEL CORRELATION MATRIX FOR MEASURED AND LATENT VARIABLES");
  ASSERT_GE(corr_only, 0);
  for (std::size_t k = 0; k < correlations.size(); ++k)
    EXPECT_EQ(trimmed(only[corr_only + 5 + k]), correlations[k]);
  const auto plain = run_job(job("RM2R V1 TO V4;", ""));
  EXPECT_GE(find_line(plain, "  MODEL CORRELATION MATRIX FOR MEASURED AND LATENT VARIABLES"), 0);
  EXPECT_EQ(find_line(plain, "  MODEL COVARIANCE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:"), -1);
}

// A bootstrap of structure 3 in the computed order: each replication
// rewrites the structure along its own order (replication 1 V2, V3, V4, V1;
// replications 2 and 3 V2, V4, V1, V3), and its index lists of the model's
// non-zero elements follow the rewrite (taken before it, they held the
// statement's chain, so that replication 2's ML fit stopped at 15.128).
// Expected values: rm_regressions_reference.py on the cases each
// replication wrote (SIM00k.DAT): --chain-ml ORDER (RM3) 13.442320,
// 10.752593 (increments .12 .2 .48 .28), 7.893359; --chain on the columns
// in the order (RM3R) 97.641905 and 32.613898 for replications 2 and 3
// (replication 1's first increment is 0, a singular Sigma).
TEST_F(RmRegressions, ABootstrapRewritesEachReplicationsStructureAlongItsOrder) {
  data("rm25.dat");
  struct Case {
    std::string model;
    std::vector<std::string> chi_squares;  // per replication, "" unchecked
  };
  const Case cases[] = {
      {"RM3", {"13.442", "10.753", "7.893"}},
      {"RM3R", {"", "97.642", "32.614"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const auto out = run_job(
        "/TITLE\n computed order\n/SPECIFICATIONS\n VARIABLES=4; CASES=25; MATRIX=RAW;\n DATA='rm25.dat';\n"
        " ANALYSIS=RA; METHOD=ML;\n/MODEL\n " +
        c.model + " V1 TO V4;\n/TECHNICAL\n RM=FR;\n/SIMULATION\n BOOTSTRAP=25; REPLICATIONS=3;\n/END\n");
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE(k);
      const std::string& chi = c.chi_squares[static_cast<std::size_t>(k - 1)];
      if (chi.empty()) continue;
      const int from = find_prefix(out, "  SIMULATION PROCEED IN REPLICATION     " + std::to_string(k));
      ASSERT_GT(from, 0);
      const int at = find_prefix(out, "  CHI-SQUARE =", from);
      ASSERT_GT(at, from);
      EXPECT_EQ(out[at], "  CHI-SQUARE =" + std::string(13 - chi.size(), ' ') + chi +
                             " BASED ON       6 DEGREES OF FREEDOM");
    }
  }
}

// The L letter's two generated variables (RM2L, CV2L: V5 = F1 + E5, V6 =
// *F1 + E6, F1 = *V1 + ... + *V4 + D1) take the block scores of the odd
// and the even items, which the first pass writes into their columns and
// the second analyses with the items. Expected values: the maximum
// likelihood fit of rm_regressions_reference.py --generated (plain python:
// the scores, the raw moments or coefficients of variation, Fisher
// scoring) on cases/rm30.dat. The free optimum has a negative variance
// (RA: D1 -0.001156; CV: D1 -3.519), so each fit holds one at 0: RA D1
// (F 1.80053132, chi-square 52.215408; holding E6 instead gives the worse
// 52.326547), CV E5 (42.374011; holding D1 gives 42.601418).
TEST_F(RmRegressions, TheLLetterAnalysesTheBlockScoresOfItsFirstPass) {
  data("rm30.dat");
  struct Case {
    std::string analysis, model;
    std::string v5_row, v6_row;  // the second pass's matrix
    std::string chi_square, v6_equation, f1_equation, e5, e6;
  };
  const Case cases[] = {
      {"RA", "RM2L V1 TO V4;", "      V5           0.236      0.158      0.189      0.046      0.144",
       "      V6           0.247      0.262      0.122      0.156      0.082      0.175",
       "  CHI-SQUARE =       52.215 BASED ON       3 DEGREES OF FREEDOM",
       "    V6   =V6  =   2.113*F1    + 1.000 E6",
       "    F1   =F1  =   -.003*V1    +  .197*V2    -  .004*V3    +  .206*V4",
       " E5  -   V5                .105*I D1  -   F1                .000*I",
       " E6  -   V6                .000*I"},
      {"CV", "CV2L V1 TO V4;", "      V5           0.233      0.382      1.775     -0.328      2.575",
       "      V6          -0.027      0.887     -0.052      2.396     -0.443      3.211",
       "  CHI-SQUARE =       42.374 BASED ON       3 DEGREES OF FREEDOM",
       "    V6   =V6  =   -.172*F1    + 1.000 E6",
       "    F1   =F1  =   1.445*V1    +  .007*V2    +  .970*V3    -  .089*V4",
       " E5  -   V5                .000*I D1  -   F1                .484*I",
       " E6  -   V6               3.134*I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const std::string job =
        "/TITLE\n l letter\n/SPECIFICATIONS\n VARIABLES=4; CASES=30; MATRIX=RAW;\n"
        " DATA='rm30.dat';\n ANALYSIS=" +
        c.analysis + "; METHOD=ML;\n/MODEL\n " + c.model +
        "\n/TECHNICAL\n CONVERGENCE=0.000001; ITERATIONS=200;\n/END\n";
    const auto out = run_job(job);
    for (const std::string& line : out)
      EXPECT_EQ(line.find("NOT AVAILABLE IN THIS VERSION"), std::string::npos);
    // NSPGEN's blocks: the odd and the even items.
    const int blocks = find_line(out, " DEP. VAR.   INDEPENDENT VARIABLES");
    ASSERT_GE(blocks, 0);
    EXPECT_EQ(trimmed(out[blocks + 2]), "    V5         V1       V3");
    EXPECT_EQ(trimmed(out[blocks + 3]), "    V6         V2       V4");
    // The first pass's matrix holds no scores yet; the second's does.
    const int first = find_line(out, "      V5           0.000      0.000      0.000      0.000      0.000");
    EXPECT_GE(first, 0);
    const int second = find_line(out, c.v5_row, blocks);
    ASSERT_GT(second, blocks);
    EXPECT_EQ(trimmed(out[second + 1]), c.v6_row);
    EXPECT_GE(find_line(out, c.chi_square), 0);
    EXPECT_GE(find_prefix(out, c.v6_equation), 0);
    EXPECT_GE(find_prefix(out, c.f1_equation), 0);
    EXPECT_GE(find_prefix(out, c.e5), 0);
    EXPECT_GE(find_prefix(out, c.e6), 0);
    EXPECT_EQ(find_line(out, " REGRESSION ANALYSIS OF VARIANCE"), -1);
  }
}

// Incomplete raw data (MISSING=PAIR) are scored as they stand: rm30.dat
// itself (no value missing) gives the pairwise-present moments, the
// covariances with divisor N - 1, whose fit holds D1 at 0
// (rm_regressions_reference.py --generated --pairwise --hold psi:
// chi-square 52.169341, lam 2.140441, theta1 .107950); a missing chain
// value is a value other than 0 and 1 (ERROR 410). A matrix has no cases
// to score, and keeps its line.
TEST_F(RmRegressions, TheLLetterScoresIncompleteRawData) {
  data("rm30.dat");
  std::string missing = file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/rm30.dat");
  std::size_t line = 0;
  for (int k = 0; k < 4; ++k) line = missing.find('\n', line) + 1;
  missing[line + 2] = '*';  // case 5's V2
  write("rm30m.dat", missing);
  auto job = [](const std::string& data, const std::string& input) {
    return "/TITLE\n l letter\n/SPECIFICATIONS\n VARIABLES=4; CASES=30; " + input + "\n DATA='" + data +
           "';\n ANALYSIS=RA; METHOD=ML;\n/MODEL\n RM2L V1 TO V4;\n"
           "/TECHNICAL\n CONVERGENCE=0.000001; ITERATIONS=200;\n/END\n";
  };
  auto out = run_job(job("rm30.dat", "MATRIX=RAW; MISSING=PAIR;"));
  EXPECT_EQ(find_prefix(out, " *** THE L LETTER"), -1);
  EXPECT_GE(find_line(out, "      V1           0.806"), 0);
  EXPECT_GE(find_prefix(out, "  CHI-SQUARE =       52.169 BASED ON       3 DEGREES OF FREEDOM"), 0);
  EXPECT_GE(find_prefix(out, "    V6   =V6  =   2.140*F1    + 1.000 E6"), 0);
  EXPECT_GE(find_prefix(out, " E5  -   V5                .108*I D1  -   F1                .000*I"), 0);
  out = run_job(job("rm30m.dat", "MATRIX=RAW; MISSING=PAIR;"), 1);
  EXPECT_GE(find_line(out, " *** ERROR *** VARIABLE V  2 HAS VALUES OTHER THAN 0 AND 1."), 0);
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE ="), -1);
  write("m.cov", "1\n.5 1\n.5 .5 1\n.5 .5 .5 1\n");
  out = run_job(job("m.cov", "MATRIX=COVARIANCE;"), 1);
  EXPECT_GE(
      find_line(
          out,
          " *** THE L LETTER OF A CV OR RM STRUCTURE WITHOUT RAW DATA IS NOT AVAILABLE IN THIS VERSION."),
      0);
}

// A /DEFINE section's statements give the blocks in place of the odd and
// the even items: statement g names the chain variables of generated
// variable g. Expected values: rm_regressions_reference.py --generated
// [--cv] --blocks B,B --hold NAME on cases/rm30.dat: RA with the blocks
// V4, V1 and V2, V3 (--blocks 14,23) holding theta2 92.930412 (lam
// 2.468254, b .000987 .158123 .154332 .001680, theta1 .113451; psi held
// instead 92.954024); CV with V1, V2 and V3, V4 (--blocks 12,34) holding
// theta1 27.459042 (lam -.379986, b .918164 .875095 -.014205 -.035044, psi
// .147788, theta2 6.067772; psi held instead 27.954071); the second pass's
// V5 rows are the reference's S.
TEST_F(RmRegressions, TheLLetterTakesItsBlocksFromTheDefineSection) {
  data("rm30.dat");
  struct Case {
    std::string analysis, model, define;
    std::string block1, block2, v5_row, chi_square, v6_equation, f1_equation, e5, e6;
  };
  const Case cases[] = {
      {"RA", "RM2L V1 TO V4;", " B1 = V4, V1;\n B2 = V2, V3;\n", "    V5         V4       V1",
       "    V6         V2       V3", "      V5           0.260      0.136      0.066      0.166      0.146",
       "  CHI-SQUARE =       92.930 BASED ON       3 DEGREES OF FREEDOM",
       "    V6   =V6  =  2.468*F1    +1.000 E6",
       "    F1   =F1  =   .001*V1    + .158*V2    + .154*V3    + .002*V4    +1.000 D1",
       " E5  -   V5                .113*I D1  -   F1                .000*I",
       " E6  -   V6                .000*I"},
      {"CV", "CV2L V1 TO V4;", " B1 = V1, V2;\n B2 = V3, V4;\n", "    V5         V1       V2",
       "    V6         V3       V4", "      V5           0.229      0.864      0.212      0.077      1.109",
       "  CHI-SQUARE =       27.459 BASED ON       3 DEGREES OF FREEDOM",
       "    V6   =V6  =   -.380*F1    + 1.000 E6",
       "    F1   =F1  =    .918*V1    +  .875*V2    -  .014*V3    -  .035*V4",
       " E5  -   V5                .000*I D1  -   F1                .148*I",
       " E6  -   V6               6.068*I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const auto out = run_job(
        "/TITLE\n l letter\n/SPECIFICATIONS\n VARIABLES=4; CASES=30; MATRIX=RAW;\n DATA='rm30.dat';\n "
        "ANALYSIS=" +
        c.analysis + "; METHOD=ML;\n/MODEL\n " + c.model + "\n/DEFINE\n" + c.define +
        "/TECHNICAL\n CONVERGENCE=0.000001; ITERATIONS=200;\n/END\n");
    for (const std::string& line : out)
      EXPECT_EQ(line.find("NOT AVAILABLE IN THIS VERSION"), std::string::npos);
    const int blocks = find_line(out, " DEP. VAR.   INDEPENDENT VARIABLES");
    ASSERT_GE(blocks, 0);
    EXPECT_EQ(trimmed(out[blocks + 2]), c.block1);
    EXPECT_EQ(trimmed(out[blocks + 3]), c.block2);
    EXPECT_GT(find_prefix(out, c.v5_row, blocks), blocks);
    for (const std::string& line : {c.chi_square, c.v6_equation, c.f1_equation, c.e5, c.e6})
      EXPECT_GT(find_prefix(out, line, blocks), blocks) << line;
  }
}

// In two groups each group's first pass writes its own block scores, and
// its second pass analyses them: group 1 the first 20 cases of rm30.dat,
// group 2 all 30, so that group 2 holds more cases than group 1. The
// groups share no parameter, so the run's chi-square is the sum of the
// groups' own fits: rm_regressions_reference.py --generated [--cv] --hold
// theta2,psi (RA) or theta1,theta1 (CV) rm20.dat rm30.dat (its matrix S of
// each group gives the V5 rows), each holding
// the variance that gives the better bound optimum (RA 45.941239 +
// 52.215408 = 98.156647; CV 36.530372 + 42.374011 = 78.904383).
TEST_F(RmRegressions, TheLLetterInTwoGroupsScoresEachGroupsOwnCases) {
  data("rm30.dat");
  first_cases("rm30.dat", 20, "rm20.dat");
  struct Group {
    std::string v5_row, f1_equation, e5, e6;
  };
  struct Case {
    std::string analysis, model, chi_square;
    Group groups[2];
  };
  const Case cases[] = {
      {"RA",
       "RM2L V1 TO V4;",
       "  CHI-SQUARE =       98.157 BASED ON       6 DEGREES OF FREEDOM",
       {{"      V5           0.265      0.165      0.215      0.055      0.153",
         "    F1   =F1  =   .002*V1    + .225*V2    + .005*V3    + .220*V4    +1.000 D1",
         " E5  -   V5                .102*I D1  -   F1                .000*I",
         " E6  -   V6                .000*I"},
        {"      V5           0.236      0.158      0.189      0.046      0.144",
         "    F1   =F1  =   -.003*V1    +  .197*V2    -  .004*V3    +  .206*V4",
         " E5  -   V5                .105*I D1  -   F1                .000*I",
         " E6  -   V6                .000*I"}}},
      {"CV",
       "CV2L V1 TO V4;",
       "  CHI-SQUARE =       78.904 BASED ON       6 DEGREES OF FREEDOM",
       {{"      V5           0.168      0.433      1.629     -0.275      1.791",
         "    F1   =F1  =    .895*V1    +  .042*V2    +  .861*V3    -  .026*V4",
         " E5  -   V5                .000*I D1  -   F1                .213*I",
         " E6  -   V6               2.600*I"},
        {"      V5           0.233      0.382      1.775     -0.328      2.575",
         "    F1   =F1  =   1.445*V1    +  .007*V2    +  .970*V3    -  .089*V4",
         " E5  -   V5                .000*I D1  -   F1                .484*I",
         " E6  -   V6               3.134*I"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    auto group = [&c](const std::string& data, int n, bool first) {
      return "/TITLE\n l letter\n/SPECIFICATIONS\n VARIABLES=4; CASES=" + std::to_string(n) +
             "; MATRIX=RAW;" + (first ? " GROUPS=2;" : "") + "\n DATA='" + data +
             "';\n ANALYSIS=" + c.analysis + "; METHOD=ML;\n/MODEL\n " + c.model +
             "\n/TECHNICAL\n CONVERGENCE=0.000001; ITERATIONS=200;\n/END\n";
    };
    const auto out = run_job(group("rm20.dat", 20, true) + group("rm30.dat", 30, false));
    for (const std::string& line : out)
      EXPECT_EQ(line.find("NOT AVAILABLE IN THIS VERSION"), std::string::npos);
    // Phase 1 prints both groups' matrices, then the estimation each
    // group's estimates.
    int at = 0;
    for (const bool estimates : {false, true}) {
      for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g + 1);
        const Group& e = c.groups[g];
        const std::vector<std::string> wanted = estimates
                                                    ? std::vector<std::string>{e.f1_equation, e.e5, e.e6}
                                                    : std::vector<std::string>{e.v5_row};
        for (const std::string& line : wanted) {
          const int found = find_prefix(out, line, at);
          EXPECT_GE(found, at) << line;
          if (found > at) at = found;
        }
      }
    }
    EXPECT_GE(find_line(out, c.chi_square, at), at);
  }
}

// Each replication of a bootstrap scores its own drawn cases: its first
// pass writes their block scores into the generated variables' columns
// and its second analyses them (read once, a replication's generated
// columns would hold zeros). Expected values: rm_regressions_reference.py
// --generated [--cv] --hold NAME on the cases each replication wrote
// (SIM001.DAT, SIM002.DAT): RA replication 1 holding psi 42.785368 (lam
// 4.310260, b -.003476 .077130 -.002876 .085818, theta1 .105910; theta2
// held instead 42.875148), replication 2 holding psi 54.639955 (lam
// 1.707116); CV replication 2 holding theta1 35.776807 (lam -.177726, b
// 1.208041 .225788 .887620 .001517, psi .452295, theta2 4.590391; psi held
// instead 36.226519). CV's replication 1 draws a singular matrix of
// coefficients of variation and is not checked. The jackknife's first
// replication (cases 2 to 30, read from the unformatted copy): RA holding
// psi 51.935785 (lam 2.092047, b -.005656 .194321 -.005246 .208370, theta1
// .106736). With the /DEFINE blocks V4, V1 and V2, V3 (--blocks 14,23)
// replication 1 of the bootstrap holding psi 81.460209 (lam 2.674594, b
// -.000240 .129630 .163490 -.002617, theta1 .123775; theta2 held instead
// 81.569874); its replication 2 draws a nearly singular matrix
// (determinant about 1e-8), whose chi-square rests on that determinant,
// and is not checked.
TEST_F(RmRegressions, EachReplicationOfTheLLetterScoresItsOwnCases) {
  data("rm30.dat");
  struct Replication {
    int number;
    std::string chi_square, v6_equation, f1_equation, e5, e6;
  };
  struct Case {
    std::string analysis, model, simulation;
    std::vector<Replication> replications;
  };
  const std::string bootstrap = "BOOTSTRAP=30; REPLICATIONS=2; SAVE=SEPARATED;";
  const Case cases[] = {
      {"RA",
       "RM2L V1 TO V4;",
       bootstrap,
       {{1, "  CHI-SQUARE =       42.785 BASED ON       3 DEGREES OF FREEDOM",
         "    V6   =V6  =   4.310*F1    + 1.000 E6",
         "    F1   =F1  =   -.003*V1    +  .077*V2    -  .003*V3    +  .086*V4",
         " E5  -   V5                .106*I D1  -   F1                .000*I",
         " E6  -   V6                .000*I"},
        {2, "  CHI-SQUARE =       54.640 BASED ON       3 DEGREES OF FREEDOM",
         "    V6   =V6  =   1.707*F1    + 1.000 E6",
         "    F1   =F1  =   -.005*V1    +  .236*V2    -  .016*V3    +  .257*V4",
         " E5  -   V5                .096*I D1  -   F1                .000*I",
         " E6  -   V6                .001*I"}}},
      {"CV",
       "CV2L V1 TO V4;",
       bootstrap,
       {{2, "  CHI-SQUARE =       35.777 BASED ON       3 DEGREES OF FREEDOM",
         "    V6   =V6  =  -.178*F1    +1.000 E6",
         "    F1   =F1  =  1.208*V1    + .226*V2    + .888*V3    + .002*V4    +1.000 D1",
         " E5  -   V5                .000*I D1  -   F1                .452*I",
         " E6  -   V6               4.590*I"}}},
      {"RA",
       "RM2L V1 TO V4;",
       "JACKKNIFE;",
       {{1, "  CHI-SQUARE =       51.936 BASED ON       3 DEGREES OF FREEDOM",
         "    V6   =V6  =   2.092*F1    + 1.000 E6",
         "    F1   =F1  =   -.006*V1    +  .194*V2    -  .005*V3    +  .208*V4",
         " E5  -   V5                .107*I D1  -   F1                .000*I",
         " E6  -   V6                .000*I"}}},
      {"RA",
       "RM2L V1 TO V4;\n/DEFINE\n B1 = V4, V1;\n B2 = V2, V3;",
       bootstrap,
       {{1, "  CHI-SQUARE =       81.460 BASED ON       3 DEGREES OF FREEDOM",
         "    V6   =V6  =  2.675*F1    +1.000 E6",
         "    F1   =F1  =  -.000*V1    + .130*V2    + .163*V3    - .003*V4    +1.000 D1",
         " E5  -   V5                .124*I D1  -   F1                .000*I",
         " E6  -   V6                .000*I"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const auto out = run_job(
        "/TITLE\n l letter bootstrap\n/SPECIFICATIONS\n VARIABLES=4; CASES=30; MATRIX=RAW;\n"
        " DATA='rm30.dat';\n ANALYSIS=" +
        c.analysis + "; METHOD=ML;\n/MODEL\n " + c.model +
        "\n/TECHNICAL\n CONVERGENCE=0.000001; ITERATIONS=200;\n/SIMULATION\n " + c.simulation + "\n/END\n");
    for (const std::string& line : out)
      EXPECT_EQ(line.find("NOT AVAILABLE IN THIS VERSION"), std::string::npos);
    // Each replication prints its chain's ordering once: the second pass
    // computes it silently.
    const auto orderings =
        std::count(out.begin(), out.end(), " LOW TO HIGH ORDERING OF VARIABLES BASED ON ROW/COLUMN MEANS:");
    EXPECT_EQ(orderings, c.simulation == "JACKKNIFE;" ? 30 : 2);
    for (const Replication& r : c.replications) {
      SCOPED_TRACE(r.number);
      // The replication's lines: from its heading (the jackknife prints
      // none, so its first replication starts at the job's heading) to the
      // next replication's chi-square.
      const std::string heading = c.simulation == "JACKKNIFE;"
                                      ? "                    JACK KNIFE SIMULATION IS ELECTED"
                                      : "  SIMULATION PROCEED IN REPLICATION     " + std::to_string(r.number);
      const int from = find_prefix(out, heading);
      ASSERT_GT(from, 0);
      const int next = find_prefix(out, "  CHI-SQUARE =", find_prefix(out, "  CHI-SQUARE =", from) + 1);
      const int to = next > from ? next : static_cast<int>(out.size());
      for (const std::string& line : {r.chi_square, r.v6_equation, r.f1_equation, r.e5, r.e6}) {
        const int found = find_prefix(out, line, from);
        EXPECT_GT(found, from) << line;
        EXPECT_LT(found, to) << line;
      }
    }
  }
}

// A two-group bootstrap of the L letter: each group's replication scores
// the cases it drew (group 1 from rm30.dat's first 20 cases, group 2 from
// all 30). Expected values: rm_regressions_reference.py --generated --hold
// theta2,psi on the two groups' cases of SIM001.DAT: 43.497445 (lam
// 1.487028, b .001553 .329231 .003610 .324613, theta1 .069342) + 54.639955
// (b -.004662 .236026 -.016309 .256716, theta1 .096380) = 98.137400, the
// best of the four choices of held variances (psi in group 1 gives
// 98.192135).
TEST_F(RmRegressions, ATwoGroupBootstrapOfTheLLetterScoresEachGroupsDraws) {
  data("rm30.dat");
  first_cases("rm30.dat", 20, "rm20.dat");
  auto group = [](const std::string& data, int n, bool first) {
    const std::string cases = std::to_string(n);
    return "/TITLE\n l letter\n/SPECIFICATIONS\n VARIABLES=4; CASES=" + cases + "; MATRIX=RAW;" +
           (first ? " GROUPS=2;" : "") + "\n DATA='" + data +
           "';\n ANALYSIS=RA; METHOD=ML;\n/MODEL\n RM2L V1 TO V4;\n/TECHNICAL\n CONVERGENCE=0.000001;"
           " ITERATIONS=200;\n/SIMULATION\n BOOTSTRAP=" +
           cases + "; REPLICATIONS=1; SAVE=SEPARATED;\n/END\n";
  };
  const auto out = run_job(group("rm20.dat", 20, true) + group("rm30.dat", 30, false));
  EXPECT_EQ(lines("SIM001.DAT").size(), 50u);
  int at = 0;
  for (const std::string& line :
       {std::string("    F1   =F1  =   .002*V1    + .329*V2    + .004*V3    + .325*V4    +1.000 D1"),
        std::string(" E5  -   V5                .069*I D1  -   F1                .000*I"),
        std::string("    F1   =F1  =   -.005*V1    +  .236*V2    -  .016*V3    +  .257*V4"),
        std::string(" E5  -   V5                .096*I D1  -   F1                .000*I"),
        std::string("  CHI-SQUARE =       98.137 BASED ON       6 DEGREES OF FREEDOM")}) {
    const int found = find_prefix(out, line, at);
    EXPECT_GT(found, at) << line;
    if (found > at) at = found;
  }
}

// The C letter's two blocks (the odd and the even items along the order):
// each block's score regressed on the other block's items, regression 1
// listing block 2's items, and the model means of each equation; under
// structure 2 each variable's F takes the increment of its model mean
// down the order (a negative one 0). Expected values:
// rm_regressions_reference.py --alternate cases/rm12_two_blocks.dat (SSR
// 0.894498, SSE 0.945780, F 4.728890 and 1.042787, 1.047491, 4.977545;
// means V2 .586538, V4 .785256, V1 .596774, V3 .841398; increments
// .596774, 0, .254859, 0).
TEST_F(RmRegressions, TheCLetterRegressesEachBlockOnTheOther) {
  data("rm12_two_blocks.dat");
  const std::string job = file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/rm_c_letter.zav");
  struct Regression {
    std::string anova, fit, first, second, labels, means;
  };
  const Regression expected[] = {
      {" REGRESSION           0.894     2         0.447       4.729 0.036", " R-SQUARE           =    0.4861",
       "    V2     V2        0.1987      0.1477      0.1492      0.4151      1.332 0.212",
       "    V4     V4        0.2147      0.1596      0.1751      0.4549      1.226 0.248",
       "     VARIABLE         V2         V4", "       MEAN         0.5865     0.7853"},
      {" REGRESSION           1.043     2         0.521       4.978 0.032", " R-SQUARE           =    0.4989",
       "    V1     V1        0.2446      0.1538      0.1520      0.4433      1.610 0.139",
       "    V3     V3        0.1586      0.1644      0.1303      0.3006      1.217 0.252",
       "     VARIABLE         V1         V3", "       MEAN         0.5968     0.8414"},
  };
  for (const std::string structure : {"RM1C", "RM2C", "RM4C"}) {
    SCOPED_TRACE(structure);
    std::string text = job;
    text.replace(text.find("RM2C"), 4, structure);
    const auto out = run_job(text);
    EXPECT_EQ(find_prefix(out, " *** THE C LETTER"), -1);
    const int note = find_line(out, " *** FOR BOTH REGRESSIONS BELOW, THE DEPENDENT VARIABLE IS");
    ASSERT_GE(note, 0);
    EXPECT_EQ(out[note + 1], "     CALCULATED FROM THE INDEPENDENT VARIABLES IN THE OTHER REGRESSION.");
    int at = note;
    for (const Regression& r : expected) {
      at = find_line(out, " REGRESSION ANALYSIS OF VARIANCE", at + 1);
      ASSERT_GT(at, note);
      EXPECT_EQ(out[at + 4], r.anova);
      const int fit = find_line(out, " DEPENDENT VARIABLE =  EMPBELOW", at);
      ASSERT_GT(fit, at);
      EXPECT_EQ(out[fit + 3], r.fit);
      const int table = find_line(out, " *** REGRESSION COEFFICIENTS ***", fit);
      ASSERT_GT(table, fit);
      EXPECT_EQ(out[table + 5], r.first);
      EXPECT_EQ(out[table + 6], r.second);
      const int means = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:", table);
      ASSERT_GT(means, table);
      EXPECT_EQ(trimmed(out[means + 2]), r.labels);
      EXPECT_EQ(out[means + 3], r.means);
      at = means;
    }
    EXPECT_EQ(find_line(out, " REGRESSION ANALYSIS OF VARIANCE", at), -1);
    if (structure == std::string("RM2C")) {
      // Two groups of the same cases: each group's own two regressions.
      std::string first = text, second = text;
      first.replace(first.find(" MATRIX=RAW;"), 12, " MATRIX=RAW; GROUPS=2;");
      const auto both = run_job(first + second);
      int from = -1;
      for (int g = 0; g < 2; ++g)
        for (const Regression& r : expected) {
          from = find_line(both, " MODEL MEANS FROM REGRESSION EQUATION:", from + 1);
          ASSERT_GE(from, 0) << g;
          EXPECT_EQ(trimmed(both[from + 2]), r.labels);
          EXPECT_EQ(both[from + 3], r.means);
        }
      EXPECT_EQ(find_line(both, " MODEL MEANS FROM REGRESSION EQUATION:", from + 1), -1);
    }
    // Structures 2 and 4: each variable's own F the increment down the
    // order (the reference's --alternate increments).
    if (structure != std::string("RM1C")) {
      const int var = find_line(out, "  VARIANCES OF INDEPENDENT VARIABLES");
      ASSERT_GT(var, at);
      const char* rows[] = {"F1  -   F1                .597*I", "F2  -   F2                .000*I",
                            "F3  -   F3                .255*I", "F4  -   F4                .000*I"};
      int row = var;
      for (const char* r : rows) {
        row = find_prefix(out, std::string("                                I ") + r, row + 1);
        EXPECT_GT(row, var) << r;
      }
    }
  }
}

// Structure 2 of the C letter holds a variance at 0 wherever a model mean
// does not rise down the order: F2 and F4 of rm12_two_blocks.dat (the
// increments above), F3 of rm25.dat in the DEFINE section's blocks V1, V2
// and V3, V4 (rm_regressions_reference.py --two cases/rm25.dat: increments
// .534915 .325424 0 .265263). With V_k = F1 + ... + F_k, Sigma = L Phi L'
// (L the unit lower triangle) has determinant phi1 phi2 phi3 phi4 = 0: no
// inverse, no log-determinant, no ML value. No chi-square is formed (W = 0
// and ln|Sigma| = 0 would give (n - 1)(-ln|S| - p), negative for
// rm12_two_blocks.dat, while a chi-square is never negative), nor what is
// built on it: the summary says so and prints no chi-square, probability,
// information criterion or index. Under FIT=ALL the indices of the
// residuals alone stay (RMR, SRMR; the GFI is not computed) under their
// heading; no not-computed mark is printed as a value. The same of two
// groups of rm12_two_blocks.dat.
TEST_F(RmRegressions, ASingularModelMatrixFormsNoChiSquare) {
  data("rm12_two_blocks.dat");
  data("rm25.dat");
  const std::string c = file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/rm_c_letter.zav");
  const std::string blocks = file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/rm_define_blocks.zav");
  auto fit_all = [](std::string text) { return text.insert(text.rfind("/END"), "/PRINT\n FIT=ALL;\n"); };
  std::string first = c;
  first.replace(first.find(" MATRIX=RAW;"), 12, " MATRIX=RAW; GROUPS=2;");
  const std::vector<std::string> zero_c = {"F2  -   F2                .000*I",
                                           "F4  -   F4                .000*I"};
  const struct Case {
    const char* name;
    std::string job;
    std::vector<std::string> zero;  // the variances held at 0
    bool full;
  } cases[] = {
      {"C letter", c, zero_c, false},
      {"C letter, FIT=ALL", fit_all(c), zero_c, true},
      {"DEFINE blocks", blocks, {"F3  -   F3                .000*I"}, false},
      {"two groups", first + c, zero_c, false},
  };
  const char* absent[] = {"  CHI-SQUARE =",
                          "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC",
                          "  INDEPENDENCE MODEL CHI-SQUARE",
                          "         MODEL AIC",
                          "  AKAIKE INFORMATION CRITERION",
                          "  BAYESIAN INFORMATION CRITERION",
                          "  ZAVEZED-BONETT",
                          "  COMPARATIVE FIT INDEX",
                          "  BOLLEN'S",
                          "  MCDONALD'S",
                          "  JORESKOG-SORBOM'S",
                          "  ROOT MEAN-SQUARE ERROR OF APPROXIMATION",
                          "  CANNOT COMPUTE BOUNDARY OF CONFIDENCE INTERVAL",
                          "  FIT INDICES (BASED ON COVARIANCE MATRIX AND MEANS)"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto out = run_job(k.job);
    for (const std::string& zero : k.zero)
      EXPECT_GT(find_prefix(out, "                                I " + zero), 0) << zero;
    const int summary = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML");
    ASSERT_GT(summary, 0);
    ASSERT_LT(static_cast<std::size_t>(summary + 2), out.size());
    EXPECT_EQ(trimmed(out[summary + 2]),
              "  *** CHI-SQUARE CANNOT BE CALCULATED BECAUSE OF A SINGULAR MATRIX.");
    for (const char* line : absent) EXPECT_EQ(find_prefix(out, line), -1) << line;
    const int end = find_prefix(out, "                         ITERATIVE SUMMARY", summary);
    ASSERT_GT(end, summary);
    for (int i = summary; i < end; ++i) EXPECT_EQ(out[i].find("-9.000"), std::string::npos) << out[i];
    const int heading = find_prefix(out, "  FIT INDICES (BASED ON COVARIANCE MATRIX ONLY, NOT THE MEANS)");
    if (!k.full) {
      EXPECT_EQ(heading, -1);
      continue;
    }
    EXPECT_GT(heading, summary);
    EXPECT_GT(find_prefix(out, "  ROOT MEAN-SQUARE RESIDUAL (RMR)     =", heading), heading);
    EXPECT_GT(find_prefix(out, "  STANDARDIZED RMR                    =", heading), heading);
  }
}

// A chain variable with another value than 0 or 1 ends the group before
// estimation (ERROR 410 names it).
TEST_F(RmRegressions, AValueOtherThanZeroOrOneEndsTheGroup) {
  write("two.dat", "0 0 0\n1 0 0\n1 2 0\n1 1 1\n");
  const auto out = run_job(rm_job("two.dat", 4, "RM1R V1 TO V3;"), 1);
  EXPECT_GE(find_line(out, " *** ERROR *** VARIABLE V  2 HAS VALUES OTHER THAN 0 AND 1."), 0);
  EXPECT_EQ(find_line(out, " REGRESSION ANALYSIS OF VARIANCE"), -1);
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE ="), -1);
}

// The R letter of incomplete raw data (MISSING=PAIR) regresses the cases
// as they stand: rm12.dat itself (no value missing) gives the same
// regression and increments, fitted to the pairwise-present moments, the
// covariances with divisor N - 1 (rm_regressions_reference.py --chain
// --pairwise [--cv]: RA 19.670924, CV 12.186930); a missing chain value
// is a value other than 0 and 1 (ERROR 410); a matrix keeps its line.
TEST_F(RmRegressions, TheRLetterRegressesIncompleteRawData) {
  data("rm12.dat");
  std::string missing = file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/rm12.dat");
  missing[missing.find('\n') + 3] = '*';  // case 2's V2
  write("rm12m.dat", missing);
  auto job = [](const std::string& analysis, const std::string& model, const std::string& input,
                const std::string& data) {
    return "/TITLE\n r letter\n/SPECIFICATIONS\n VARIABLES=3; CASES=12; " + input + "\n DATA='" + data +
           "';\n ANALYSIS=" + analysis + "; METHOD=ML;\n/MODEL\n " + model + "\n/END\n";
  };
  struct Case {
    std::string analysis, model, chi;
  };
  for (const Case& c : {Case{"RA", "RM2R V1 TO V3;", "19.671"}, Case{"CV", "CV2R V1 TO V3;", "12.187"}}) {
    SCOPED_TRACE(c.analysis);
    const auto out = run_job(job(c.analysis, c.model, "MATRIX=RAW; MISSING=PAIR;", "rm12.dat"));
    EXPECT_EQ(find_prefix(out, " *** THE R LETTER"), -1);
    EXPECT_GE(find_prefix(out, "  CHI-SQUARE =       " + c.chi + " BASED ON       3 DEGREES OF FREEDOM"), 0);
  }
  auto out = run_job(job("RA", "RM2R V1 TO V3;", "MATRIX=RAW; MISSING=PAIR;", "rm12m.dat"), 1);
  EXPECT_GE(find_line(out, " *** ERROR *** VARIABLE V  2 HAS VALUES OTHER THAN 0 AND 1."), 0);
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE ="), -1);
  write("m.cov", "1\n.5 1\n.5 .5 1\n");
  out = run_job(job("RA", "RM2R V1 TO V3;", "MATRIX=COVARIANCE;", "m.cov"), 1);
  EXPECT_GE(
      find_line(
          out,
          " *** THE R LETTER OF A CV OR RM STRUCTURE WITHOUT RAW DATA IS NOT AVAILABLE IN THIS VERSION."),
      0);
}

// The N letter's structures 2 and 3 (V_v = *F_v, the chain along the
// factors: under structure 2 the independent F's of each place, under
// structure 3 the first factor and the D's) take the variances the
// regression gives without the letter, the loadings 1: the fit is the
// structure's without the letter, the chain's cumulative variances.
// rm_regressions_reference.py --chain --cv: rm12.dat's coefficients
// .500123 .704729 .950012, chi-square 11.034470; with CV=FR rm25.dat's
// columns in the computed order V1, V3, V4, V2, chi-square 64.401686.
TEST_F(RmRegressions, TheNLetterTakesTheVariancesWithUnitLoadings) {
  data("rm12.dat");
  data("rm25.dat");
  struct Case {
    std::string model, data;
    int variables, cases;
    std::string tail, chi;
    std::vector<std::string> variances;  // "" where not checked
  };
  const std::vector<Case> cases = {
      {"CV2RN V1 TO V3;",
       "rm12.dat",
       3,
       12,
       "",
       "11.034",
       {"F4  -   F4 .500", "F5  -   F5 .705", "F6  -   F6 .950"}},
      {"CV3RN V1 TO V3;",
       "rm12.dat",
       3,
       12,
       "",
       "11.034",
       {"F1  -   F1 .500", "D2  -   F2 .705", "D3  -   F3 .950"}},
      {"CV3RN V1 TO V4;", "rm25.dat", 4, 25, "/TECHNICAL\n CV=FR;\n", "64.402", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model + " " + c.data);
    const std::string job = "/TITLE\n n letter\n/SPECIFICATIONS\n VARIABLES=" + std::to_string(c.variables) +
                            "; CASES=" + std::to_string(c.cases) + "; MATRIX=RAW;\n DATA='" + c.data +
                            "';\n ANALYSIS=CV; METHOD=ML;\n/MODEL\n " + c.model + "\n" + c.tail + "/END\n";
    const auto out = run_job(job);
    EXPECT_EQ(find_prefix(out, " *** THE R LETTER"), -1);
    ASSERT_GE(find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:"), 0);
    EXPECT_GE(find_prefix(out, "  CHI-SQUARE =" + std::string(13 - c.chi.size(), ' ') + c.chi + " BASED ON"),
              0);
    int at = find_line(out, "  VARIANCES OF INDEPENDENT VARIABLES");
    ASSERT_GE(at, 0);
    for (const std::string& v : c.variances) {
      const std::string name = v.substr(0, 10), value = v.substr(11);
      const int row = find_prefix(
          out, std::string(32, ' ') + "I " + name + std::string(20 - value.size(), ' ') + value + "*I", at);
      EXPECT_GT(row, at) << v;
      if (row > at) at = row;
    }
    const int eq = find_line(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS");
    ASSERT_GE(eq, 0);
    for (int k = 1; k <= c.variables; ++k) {
      const std::string v = std::to_string(k);
      EXPECT_GT(find_prefix(out, "    V" + v + "   =V" + v + "  =  1.000*F" + v, eq), eq);
    }
  }
}

}  // namespace
}  // namespace zav::testing
