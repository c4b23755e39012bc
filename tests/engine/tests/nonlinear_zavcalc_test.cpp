// zavcalc with nonlinear constraints and a /FUNCTION section over /DEFINE
// names: estimates under equality and inequality constraints, the value of
// the user-defined function (or of the generated reliability coefficient
// rho) at the estimates with its delta-method standard error, and the jobs
// the constraint optimizer refuses. Expected values
// come from the reference estimates (tests/data/reference), from direct
// minimisations of the ML function (R's optim, given at each case) and
// from the same model under the equivalent linear constraint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

const std::string kReference = ZAV_REFERENCE_DIR;

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The reference command file with `sections` put before its /END and
// `specification` added to /SPECIFICATIONS.
std::string reference_job(const std::string& name, const std::string& sections,
                          const std::string& specification = "") {
  std::string text = slurp(kReference + "/" + name);
  const auto end = text.rfind("/END");
  EXPECT_NE(end, std::string::npos);
  text.insert(end, sections);
  if (!specification.empty()) {
    const auto spec = text.find("/SPECIFICATIONS\n");
    EXPECT_NE(spec, std::string::npos);
    text.insert(spec + 16, " " + specification + "\n");
  }
  return text;
}

class NonlinearZavcalc : public Zavcalc {
 protected:
  // The report of `text` run as x.zav; `status` 1 for a job that ends on
  // an error.
  std::vector<std::string> job(const std::string& text, const std::string& data, int status = 0) {
    if (!data.empty()) write(data, slurp(kReference + "/" + data));
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, status);
    std::vector<std::string> out = lines("x.out");
    for (std::string& l : out)
      while (!l.empty() && l.back() == ' ') l.pop_back();
    return out;
  }
};

// The F12.4 value at the end of the line that starts with `prefix`.
double value_at_end(const std::vector<std::string>& l, const std::string& prefix) {
  const int at = find_prefix(l, prefix);
  EXPECT_GE(at, 0) << prefix;
  if (at < 0) return std::nan("");
  const std::string& line = l[static_cast<std::size_t>(at)];
  EXPECT_GE(line.size(), prefix.size() + 12) << line;
  return std::atof(line.substr(line.size() - 12).c_str());
}

// The hs9 halves with every factor variance 1 under group 1's (V2,F1)
// squared equal to group 2's (V3,F1) squared (NONLINEAR), `sections`
// after the constraint.
std::string constrained_halves(const std::string& sections) {
  std::string text = reference_job("hs9_halves_gvf.zav", "");
  const std::string set = "/CONSTRAINTS\n SET = GVF;\n";
  text.replace(text.find(set), set.size(),
               "/DEFINE\n P2=(1,V2,F1); P3=(2,V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n" + sections);
  const std::string second = "/VARIANCES\n F1 TO F3 = *;\n";
  text.replace(text.find(second), second.size(), "/VARIANCES\n F1 TO F3 = 1;\n");
  text.insert(text.find("GROUPS=2;") + 9, " NONLINEAR;");
  return text;
}

// The loading of `v` on F1 (or on `on`) and its standard error in group
// `g`'s measurement equations.
std::vector<double> loading_and_se(const std::vector<std::string>& l, int g, const std::string& v,
                                   const std::string& on = "F1") {
  int at = -1;
  for (int k = 0; k < g; ++k)
    at = find_line(l, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS", at + 1);
  EXPECT_GE(at, 0);
  const int row = find_prefix(l, "    " + v + "   =" + v + "  =", at);
  EXPECT_GT(row, at);
  if (row < 0) return std::vector<double>{NAN, NAN};
  // "    V2   =V2  =    .565892*F1    + ...": the field before "*F1".
  const std::string& text = l[static_cast<std::size_t>(row)];
  const auto star = text.find("*" + on);
  EXPECT_NE(star, std::string::npos);
  if (star == std::string::npos) return std::vector<double>{NAN, NAN};
  const auto begin = text.find_last_of(' ', star);
  return std::vector<double>{std::stod(text.substr(begin + 1, star - begin - 1)),
                             numbers_of(l[static_cast<std::size_t>(row + 1)])[0]};
}

struct FunctionCase {
  const char* file;
  const char* data;
  const char* define;
  const char* function;
  double value, se;  // reference values
  bool warning;
  double corrected;  // the robust standard error; NaN: no such line
};

TEST_F(NonlinearZavcalc, UserFunctionValueAndStandardError) {
  // hs9_cfa_ml: V1,F1 = 0.9011184206 with SE 0.081116087 and robust SE
  // 0.092988057, so lambda^2 = 0.8120144, 2 lambda SE = 0.1461904 and
  // 2 lambda robust SE = 0.1675865. poldem_sem_total.csv: total
  // 1.814118405, SE 0.37610392.
  const double none = std::nan("");
  const FunctionCase cases[] = {
      {"hs9_cfa.zav", "hs9.dat", " P1=(V1,F1);\n", " P1**2;\n", 0.8120144, 0.1461904, false, none},
      {"hs9_cfa.zav", "hs9.dat", " P1=(V1,F1);\n", " P1**2;\n P1*P1*P1;\n", 0.8120144, 0.1461904, true, none},
      {"poldem_sem.zav", "poldem.dat", " P1=(F2,F1); P2=(F3,F2); P3=(F3,F1);\n", " P1*P2+P3;\n", 1.814118405,
       0.37610392, false, none},
      {"hs9_cfa_robust.zav", "hs9.dat", " P1=(V1,F1);\n", " P1**2;\n", 0.8120144, 0.1461904, false,
       0.1675865},
  };
  const std::string fn(50, ' ');
  for (const FunctionCase& c : cases) {
    const auto l =
        job(reference_job(c.file, std::string("/DEFINE\n") + c.define + "/FUNCTION\n" + c.function), c.data);
    const int head = find_line(l, "  RESULTS FOR USER-DEFINED FUNCTION");
    ASSERT_GE(head, 0) << c.function;
    EXPECT_EQ(l[static_cast<std::size_t>(head + 1)], "  " + std::string(33, '-'));
    // Half a unit of the fourth decimal, and the reference tolerance of
    // standard errors (1e-3 relative).
    EXPECT_NEAR(value_at_end(l, "  USER-DEFINED FUNCTION   "), c.value, 0.5e-4 + 1e-4 * c.value)
        << c.function;
    EXPECT_NEAR(value_at_end(l, "  STANDARD ERROR OF USER-DEFINED FUNCTION"), c.se, 0.5e-4 + 1e-3 * c.se)
        << c.function;
    const std::string corrected = "  CORRECTED STANDARD ERROR OF USER-DEFINED FUNCTION";
    if (std::isnan(c.corrected))
      EXPECT_EQ(find_prefix(l, corrected), -1) << c.file;
    else
      EXPECT_NEAR(value_at_end(l, corrected), c.corrected, 0.5e-4 + 1e-3 * c.corrected) << c.file;
    const int warning =
        find_line(l, " *** WARNING *** ONLY THE FIRST STATEMENT OF THE FUNCTION SECTION IS USED.");
    EXPECT_EQ(warning >= 0, c.warning) << c.function;
  }
}

// The printed estimates and the chi-square line's numbers of a job run with
// /PRINT DIGITS=6 (six decimals).
struct Fit {
  PrintedMap estimates;
  std::vector<double> chi;  // chi-square, degrees of freedom
};

class NonlinearFit : public NonlinearZavcalc {
 protected:
  Fit fit(const std::string& file, const std::string& data, const std::string& sections,
          const std::string& specification) {
    const auto l = job(reference_job(file, sections + "/PRINT\n DIGITS=6;\n", specification), data);
    Fit f;
    f.estimates = read_parameters(l);
    f.chi = numbers_of(line_with(l, "  CHI-SQUARE ="));
    EXPECT_EQ(f.chi.size(), 2u) << file << sections;
    if (f.chi.size() != 2) f.chi.assign(2, std::nan(""));
    return f;
  }
};

TEST_F(NonlinearFit, EqualityMatchesTheLinearConstraintAndDirectMinimisation) {
  // P2^2 = P3^2 holds at P2 = P3. The direct minimisation gives both
  // loadings 0.5844785 with SE 0.0569909 and chi-square 87.67825 on 25
  // degrees of freedom.
  Fit nl = fit("hs9_cov.zav", "", "/DEFINE\n P2=(V2,F1); P3=(V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n",
               "NONLINEAR;");
  const Fit lin = fit("hs9_cov.zav", "", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n", "");
  const Printed& p2 = nl.estimates["path:V2,F1"];
  const Printed& p3 = nl.estimates["path:V3,F1"];
  EXPECT_NEAR(p2.estimate, 0.584479, 1e-5);
  EXPECT_NEAR(p3.estimate, 0.584479, 1e-5);
  ASSERT_TRUE(p2.se.has_value());
  EXPECT_NEAR(*p2.se, 0.056991, 1e-4);
  EXPECT_NEAR(p2.estimate * p2.estimate - p3.estimate * p3.estimate, 0.0, 1e-6);
  EXPECT_NEAR(nl.chi[0], 87.678, 1e-4 * 87.678);
  EXPECT_EQ(nl.chi[1], 25.0);
  EXPECT_NEAR(lin.chi[0], nl.chi[0], 1e-4 * 87.678);
  ASSERT_GT(lin.estimates.size(), 20u);
  for (const auto& [key, value] : lin.estimates) {
    const auto it = nl.estimates.find(key);
    ASSERT_NE(it, nl.estimates.end()) << key;
    EXPECT_NEAR(it->second.estimate, value.estimate, 1e-4) << key;
  }
}

TEST_F(NonlinearFit, ActiveInequalityHoldsTheLoadingOnItsBound) {
  // The direct minimisation under P2 >= 0.7 ends on the bound with
  // chi-square 90.97773.
  Fit nl = fit("hs9_cov.zav", "", "/DEFINE\n P2=(V2,F1);\n/CONSTRAINTS\n P2-0.7GE0;\n", "NONLINEAR;");
  EXPECT_NEAR(nl.estimates["path:V2,F1"].estimate, 0.7, 1e-5);
  EXPECT_NEAR(nl.chi[0], 90.97773, 1e-4 * 90.978);
}

// The numbers of the LM report's line that starts with `prefix` after the
// line `after` (an empty vector when there is none).
std::vector<double> numbers_after(const std::vector<std::string>& l, const std::string& after,
                                  const std::string& prefix) {
  const int head = find_line(l, after);
  EXPECT_GE(head, 0) << after;
  const int at = head < 0 ? -1 : find_prefix(l, prefix, head + 1);
  EXPECT_GT(at, head) << prefix;
  return at < 0 ? std::vector<double>{} : numbers_of(l[static_cast<std::size_t>(at)]);
}

// The numbers behind `parameter` on its row of the ordered univariate LM
// table: chi-square, probability, Hancock's probability, change, ...
std::vector<double> lm_row(const std::vector<std::string>& l, const std::string& parameter) {
  const int head = find_line(l, "  ORDERED UNIVARIATE TEST STATISTICS:");
  EXPECT_GE(head, 0);
  for (std::size_t k = static_cast<std::size_t>(std::max(head, 0)) + 1; head >= 0 && k < l.size(); ++k) {
    const auto at = l[k].find(" " + parameter + " ");
    if (at != std::string::npos) return numbers_of(l[k].substr(at + 1 + parameter.size()));
  }
  ADD_FAILURE() << parameter;
  return {};
}

TEST_F(NonlinearZavcalc, TheTestsOfTheEstimatesTakeTheNonlinearConstraints) {
  auto hs9_job = [&](const std::string& constraint, const std::string& test) {
    return job(
        reference_job("hs9_cov.zav", "/DEFINE\n P2=(V2,F1); P3=(V3,F1);\n/CONSTRAINTS\n" + constraint + test,
                      "NONLINEAR;"),
        "");
  };
  const std::string releasing = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
  // The LM test takes the equality linearised at the estimates.
  // nonlinear_lm_reference.py: the multiplier of the Lagrangian F + mu h,
  // stationary at the solution by central differences of F, is
  // mu = -0.09529442; releasing the constraint LM = (n/2) mu^2 c'A^-1 c =
  // 2.852666 with h's change -0.199569; adding (V3,F2) under it LM
  // 2.770398, change -0.121841.
  // An inequality off its bound beside it (written first) binds nothing
  // there: the same test, the equality listed as the one constraint.
  for (const char* constraints : {" P2*P2-P3*P3=0;\n", " P2-0.1GE0;\n P2*P2-P3*P3=0;\n"}) {
    SCOPED_TRACE(constraints);
    const auto l = hs9_job(constraints, "/LMTEST\n");
    EXPECT_GE(find_line(l, "          CONSTR:    1   P2*P2-P3*P3=0;"), 0);
    EXPECT_EQ(find_prefix(l, "          CONSTR:    2"), -1);
    // "    1    CONSTR:    1       2.853       0.091     -0.200"
    const auto c = numbers_after(l, releasing, "    1    CONSTR:    1 ");
    ASSERT_EQ(c.size(), 5u);
    EXPECT_NEAR(c[2], 2.852666, 0.5e-3 + 1e-4 * 2.853);
    EXPECT_NEAR(c[3], 0.091, 1e-3);  // pchisq(2.852666, 1, lower.tail = FALSE) = 0.09123
    EXPECT_NEAR(c[4], -0.199569, 0.5e-3 + 1e-4 * 0.2);
    // "    9  2 12       V3,F2      2.770  0.096  1.000   -0.122 ..."
    const auto v = lm_row(l, "V3,F2");
    ASSERT_GE(v.size(), 4u);
    EXPECT_NEAR(v[0], 2.770398, 0.5e-3 + 1e-4 * 2.770);
    EXPECT_NEAR(v[3], -0.121841, 0.5e-3 + 1e-4 * 0.122);
    EXPECT_EQ(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), -1);
  }
  // With ROBUST the robust test of releasing it is that of the linear
  // constraint (V2,F1)-(V3,F1)=0 on the same raw data, which defines the
  // same set: the statistic does not depend on the constraint's scale, the
  // change of h is the linear one's times dh/d(P2 - P3) = 2 P2 (P2 =
  // 0.5844786, the reference above).
  {
    auto robust = [&](const std::string& sections, const std::string& specification) {
      std::string text = reference_job("hs9_cfa.zav", sections + "/LMTEST\n", specification);
      text.replace(text.find("METHOD=ML;"), 10, "METHOD=ML,ROBUST;");
      const auto l = job(text, "hs9.dat");
      return numbers_after(l, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                           "    1    CONSTR:    1 ");
    };
    const auto nl =
        robust("/DEFINE\n P2=(V2,F1); P3=(V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n", "NONLINEAR;");
    const auto lin = robust("/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n", "");
    ASSERT_EQ(nl.size(), 5u);
    ASSERT_EQ(lin.size(), 5u);
    EXPECT_NEAR(nl[2], lin[2], 1e-3);
    EXPECT_NEAR(nl[4], lin[4] * 2 * 0.5844786, 1e-3);
  }
  // An inequality away from its bound leaves the test of the model without
  // it: (V9,F1) as hs9_cfa_ml.lm.csv gives it (36.29001365, change
  // 0.5199636487), and no constraint to release.
  {
    const auto l = hs9_job(" P2-0.1GE0;\n", "/LMTEST\n");
    EXPECT_EQ(find_line(l, releasing), -1);
    const auto v = lm_row(l, "V9,F1");
    ASSERT_GE(v.size(), 4u);
    EXPECT_NEAR(v[0], 36.29001365, 0.5e-3 + 1e-4 * 36.29);
    EXPECT_NEAR(v[3], 0.5199636487, 0.5e-3 + 1e-4 * 0.52);
  }
  // An inequality on its bound binds as an equality would, but the
  // estimation's multipliers leave it out: the test says it is not
  // available.
  {
    const auto l = hs9_job(" P2-0.7GE0;\n", "/LMTEST\n");
    EXPECT_GE(find_prefix(l, "  CHI-SQUARE ="), 0);
    EXPECT_GE(
        find_line(l,
                  " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS IS NOT AVAILABLE IN THIS "
                  "VERSION."),
        0);
    EXPECT_EQ(find_line(l, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"), -1);
  }
  // The Wald test takes the estimation's covariance, the information
  // bordered by the constraint's gradient at the estimates:
  // nonlinear_wald_reference.py gives (V3,F1) 105.178189, with (V1,F1)
  // 239.895697, the increment 134.717508.
  const auto l = job(reference_job("hs9_cov.zav",
                                   "/DEFINE\n P2=(V2,F1); P3=(V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n"
                                   "/WTEST\n APRIORI=(V3,F1),(V1,F1);\n",
                                   "NONLINEAR;"),
                     "");
  // The step, the statistic, its degrees of freedom, its probability and
  // the increment's.
  const std::vector<double> first = numbers_of(line_with(l, "    1     V3,F1"));
  const std::vector<double> second = numbers_of(line_with(l, "    2     V1,F1"));
  ASSERT_EQ(first.size(), 6u);
  ASSERT_EQ(second.size(), 6u);
  EXPECT_NEAR(first[1], 105.178189, 0.5e-3 + 1e-4 * 105.178);
  EXPECT_NEAR(second[1], 239.895697, 0.5e-3 + 1e-4 * 239.896);
  EXPECT_EQ(second[2], 2.0);
  EXPECT_NEAR(second[4], 134.717508, 0.5e-3 + 1e-4 * 134.718);
}

// The residual-based statistic over the directions that keep the equality
// linearised at the estimates, as robust_groups_reference.py nonlinear-one
// gives it (hs9 under P2*P2-P3*P3=0 fitted by its own scoring), with its
// Yuan-Zavezed forms, the F-statistic on 25 and 276 degrees of freedom. An
// inequality off its bound beside it adds no row; CROBUST=100 weighs every
// case 1, the ML fit with the case-robust Gamma. AGLS: Browne's statistic
// from the pass's weight, at the AGLS estimates its chi-square.
TEST_F(NonlinearZavcalc, ResidualStatisticTakesTheLinearisedEquality) {
  const std::string residual = "  RESIDUAL-BASED TEST STATISTIC",
                    yuan = "  YUAN-ZAVEZED RESIDUAL-BASED TEST STATISTIC",
                    f = "  YUAN-ZAVEZED RESIDUAL-BASED F-STATISTIC";
  const struct {
    const char* method;
    const char* specification;
    const char* constraints;
    std::vector<std::pair<std::string, double>> statistics;
  } cases[] = {
      {"ML,ROBUST",
       "NONLINEAR;",
       " P2*P2-P3*P3=0;\n",
       {{residual, 92.573445}, {yuan, 70.687972}, {f, 3.406703}}},
      {"ML,ROBUST",
       "NONLINEAR;",
       " P2-0.1GE0;\n P2*P2-P3*P3=0;\n",
       {{residual, 92.573445}, {yuan, 70.687972}, {f, 3.406703}}},
      {"GLS,ROBUST",
       "NONLINEAR;",
       " P2*P2-P3*P3=0;\n",
       {{residual, 93.762109}, {yuan, 71.378945}, {f, 3.450446}}},
      {"LS,ROBUST",
       "NONLINEAR;",
       " P2*P2-P3*P3=0;\n",
       {{residual, 91.506403}, {yuan, 70.064116}, {f, 3.367436}}},
      {"ML,ROBUST",
       "NONLINEAR; CROBUST=100;",
       " P2*P2-P3*P3=0;\n",
       {{residual, 91.959360}, {yuan, 70.329357}, {f, 3.384104}}},
      {"AGLS",
       "NONLINEAR;",
       " P2*P2-P3*P3=0;\n",
       {{"  CHI-SQUARE =", 92.939604}, {residual, 92.939604}, {"  YUAN-ZAVEZED AGLS F-STATISTIC", 3.420177}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.specification + " " + c.constraints);
    std::string text = reference_job(
        "hs9_cfa.zav", std::string("/DEFINE\n P2=(V2,F1); P3=(V3,F1);\n/CONSTRAINTS\n") + c.constraints,
        c.specification);
    text.replace(text.find("METHOD=ML;"), 10, std::string("METHOD=") + c.method + ";");
    const auto l = job(text, "hs9.dat");
    for (const auto& [prefix, value] : c.statistics) {
      // The model's lines follow the independence model's chi-square.
      int at = -1;
      for (int k = 0; k < static_cast<int>(l.size()); ++k)
        if (l[static_cast<std::size_t>(k)].rfind(prefix, 0) == 0) at = k;
      ASSERT_GE(at, 0) << prefix;
      const auto v = value_after({l[static_cast<std::size_t>(at)]}, prefix);
      ASSERT_TRUE(v.has_value()) << prefix;
      EXPECT_NEAR(*v, value, 0.5e-3 + 1e-5 * value) << prefix;
    }
    const auto df = numbers_of(line_with(l, "  DEGREES OF FREEDOM  =                          "));
    ASSERT_EQ(df.size(), 2u);
    EXPECT_EQ(df[0], 25.0);
    EXPECT_EQ(df[1], 276.0);
  }
}

TEST_F(NonlinearFit, BetaPathsEnterInTheModelsSign) {
  // F2,F1 times F3,F2 = 1 in the printed sign; the direct minimisation
  // gives F2,F1 1.2270567, F3,F2 0.8149583 and chi-square 38.09290 on 36
  // degrees of freedom.
  Fit nl = fit("poldem_sem.zav", "poldem.dat",
               "/DEFINE\n P1=(F2,F1); P2=(F3,F2);\n/CONSTRAINTS\n P1*P2-1=0;\n", "NONLINEAR;");
  const double b21 = nl.estimates["path:F2,F1"].estimate, b32 = nl.estimates["path:F3,F2"].estimate;
  EXPECT_NEAR(b21, 1.2271, 0.5e-4 + 1e-4);
  EXPECT_NEAR(b32, 0.8150, 0.5e-4 + 1e-4);
  EXPECT_NEAR(b21 * b32, 1.0, 1e-5);
  EXPECT_NEAR(nl.chi[0], 38.09290, 1e-4 * 38.093);
  EXPECT_EQ(nl.chi[1], 36.0);
}

// A covariance-matrix job of the variables first..last (1-based) of
// hs9.cov with `section` after /SPECIFICATIONS.
std::string hs9_block_job(int first, int last, const std::string& section) {
  std::ifstream in(kReference + "/hs9.cov");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    rows.emplace_back();
    for (std::string w; words >> w;) rows.back().push_back(w);
  }
  const int p = last - first + 1;
  std::string text = "/TITLE\n rho\n/SPECIFICATIONS\n VARIABLES=" + std::to_string(p) +
                     "; CASES=301; MATRIX=COVARIANCE;\n" + section + "/MATRIX\n";
  for (int i = first; i <= last; ++i) {
    for (int j = first; j <= i; ++j)
      text += " " + rows.at(static_cast<std::size_t>(i - 1)).at(static_cast<std::size_t>(j - 1));
    text += "\n";
  }
  return text + "/END\n";
}

TEST_F(NonlinearZavcalc, ReliabilityCoefficientRhoOfTheOneFactorModel) {
  // V4-V6 of hs9.cov: the just-identified model reproduces S, so rho is
  // (sum of loadings)^2 phi / 1'S1 = 0.8858809 in closed form; its
  // delta-method SE from the expected information is 0.0114622 (numpy).
  const auto l = job(hs9_block_job(4, 6, "/RELIABILITY\n SCALE=V1 TO V3;\n"), "");
  const int head = find_line(l, "  RESULTS FOR RELIABILITY COEFFICIENT RHO");
  ASSERT_GE(head, 0);
  EXPECT_EQ(l[static_cast<std::size_t>(head + 1)], "  " + std::string(39, '-'));
  EXPECT_NEAR(value_at_end(l, "  RHO                      ="), 0.8858809, 0.5e-4 + 1e-4);
  EXPECT_NEAR(value_at_end(l, "  STANDARD ERROR           ="), 0.0114622, 0.5e-4 + 1e-3 * 0.0114622);
  // With covariates the loadings are Beta paths: no generated rho.
  const auto c = job(hs9_block_job(4, 8, "/RELIABILITY\n SCALE=V1 TO V3;\n COVARIATES=V4,V5;\n"), "");
  EXPECT_GE(find_prefix(c, "  CHI-SQUARE ="), 0);
  EXPECT_EQ(find_line(c, "  RESULTS FOR RELIABILITY COEFFICIENT RHO"), -1);
}

// A refused job still ends as every job does: the report closes with the
// page line and the four timing lines, and the interface file holds whole
// records (a section line, a type line with its counts, then the body: the
// row count of text lines, every line to the next section for -1, numbers
// to the next section) from ">ZVI START", with the command records (80
// columns each) through "/END".
void expect_whole_outputs(const std::vector<std::string>& report, const std::vector<std::string>& zvi) {
  const std::string end[] = {"1", "  today is ", "  Execution begins at ", "  Execution ends   at ",
                             "  Elapsed time = "};
  ASSERT_GE(report.size(), 5u);
  const std::size_t last = report.size() - 5;
  EXPECT_EQ(report[last], end[0]);
  for (std::size_t k = 1; k < 5; ++k) EXPECT_EQ(report[last + k].rfind(end[k], 0), 0u) << end[k];
  ASSERT_GE(zvi.size(), 2u);
  EXPECT_EQ(zvi[0], ">ZVI START");
  std::vector<std::string> sections;
  bool commands_end = false;
  for (std::size_t k = 0; k < zvi.size();) {
    ASSERT_EQ(zvi[k].rfind(">", 0), 0u) << "record at line " << k + 1;
    sections.push_back(zvi[k]);
    ASSERT_LT(k + 1, zvi.size()) << zvi[k];
    const std::string type = zvi[k + 1];
    ASSERT_GE(type.size(), 24u) << zvi[k];
    const std::string code = type.substr(0, 8);
    const int rows = std::atoi(type.substr(8, 8).c_str());
    k += 2;
    const bool text = code.rfind("C", 0) == 0;
    if (text && rows >= 0) {
      ASSERT_LE(k + static_cast<std::size_t>(rows), zvi.size()) << sections.back();
      for (int r = 0; r < rows; ++r) EXPECT_NE(zvi[k + static_cast<std::size_t>(r)].rfind(">", 0), 0u);
      k += static_cast<std::size_t>(rows);
    } else {
      EXPECT_TRUE(text || code.rfind("D ", 0) == 0 || code.rfind("I ", 0) == 0) << sections.back();
      for (; k < zvi.size() && zvi[k].rfind(">", 0) != 0; ++k)
        commands_end = commands_end || (sections.back() == ">PROGRAM CONTROL INFORMATION" &&
                                        zvi[k].substr(0, zvi[k].find_last_not_of(' ') + 1) == "/END");
    }
  }
  EXPECT_TRUE(commands_end);
}

// Two groups (the hs9 halves) under a nonlinear constraint across them:
// group 1's (V2,F1) squared equal to group 2's (V3,F1) squared.
// nonlinear_groups_reference.py (beside this file) minimises the ML
// function of the two groups on the constraint's positive branch from
// plain starts: T = 113.249727 on 46 degrees of freedom (90 moments, 45
// free parameters, one constraint), both loadings 0.5658896, group 1's
// (V3,F1) 0.6681704, group 2's (V2,F1) 0.3966900. The linear constraint
// (1,V2,F1)-(2,V3,F1)=0 defines the same set there: its standard errors
// are those of the nonlinear fit too.
TEST_F(NonlinearZavcalc, ConstraintAcrossTwoGroupsHoldsAtTheSolution) {
  const std::string halves = reference_job("hs9_halves_gvf.zav", "");
  auto two_group_job = [&](const std::string& spec, const std::string& constraint) {
    std::string text = halves;
    const auto set = text.find("/CONSTRAINTS\n SET = GVF;\n");
    EXPECT_NE(set, std::string::npos);
    text.replace(set, std::string("/CONSTRAINTS\n SET = GVF;\n").size(), constraint + "/PRINT\n DIGITS=6;\n");
    const auto fit = text.find("/PRINT\n FIT=ALL;\n");
    EXPECT_NE(fit, std::string::npos);
    text.erase(fit, std::string("/PRINT\n FIT=ALL;\n").size());
    const auto groups = text.find("GROUPS=2;");
    text.insert(groups + 9, spec);
    write("hs9_even.dat", slurp(kReference + "/hs9_even.dat"));
    return job(text, "hs9_odd.dat");
  };
  const auto loading = [](const std::vector<std::string>& l, int g, const std::string& v) {
    return loading_and_se(l, g, v);
  };
  const auto nl =
      two_group_job(" NONLINEAR;", "/DEFINE\n P2=(1,V2,F1); P3=(2,V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n");
  const auto lin = two_group_job("", "/CONSTRAINTS\n (1,V2,F1)-(2,V3,F1)=0;\n");
  EXPECT_LT(find_prefix(nl, " *** ESTIMATION BY"), 0);
  const auto chi = numbers_of(line_with(nl, "  CHI-SQUARE ="));
  const auto chi_lin = numbers_of(line_with(lin, "  CHI-SQUARE ="));
  ASSERT_EQ(chi.size(), 2u);
  ASSERT_EQ(chi_lin.size(), 2u);
  EXPECT_EQ(chi[1], 46.0);
  EXPECT_NEAR(chi[0], 113.249727, 1e-3);
  EXPECT_NEAR(chi[0], chi_lin[0], 1e-3);
  const auto p2 = loading(nl, 1, "V2"), p3 = loading(nl, 2, "V3");
  EXPECT_NEAR(p2[0] * p2[0] - p3[0] * p3[0], 0.0, 1e-6);
  EXPECT_NEAR(p2[0], 0.5658896, 1e-5);
  EXPECT_NEAR(loading(nl, 1, "V3")[0], 0.6681704, 1e-5);
  EXPECT_NEAR(loading(nl, 2, "V2")[0], 0.3966900, 1e-5);
  const auto l2 = loading(lin, 1, "V2"), l3 = loading(lin, 2, "V3");
  EXPECT_NEAR(p2[0], l2[0], 1e-5);
  EXPECT_NEAR(p3[0], l3[0], 1e-5);
  EXPECT_NEAR(p2[1], l2[1], 1e-5);
  EXPECT_NEAR(p3[1], l3[1], 1e-5);
  EXPECT_GE(find_line(nl, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
  // Case-robust weighting of such a run takes the constraint's rows
  // linearised at the estimates (case_robust_groups_zavcalc_test.cpp
  // checks its statistics): the job runs through.
  std::string robust = reference_job("hs9_halves_gvf.zav", "");
  robust.replace(robust.find("/CONSTRAINTS\n SET = GVF;\n"),
                 std::string("/CONSTRAINTS\n SET = GVF;\n").size(),
                 "/DEFINE\n P2=(1,V2,F1); P3=(2,V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n");
  robust.insert(robust.find("GROUPS=2;") + 9, " NONLINEAR;\n CROBUST=2.0,1.25;");
  const auto weighted = job(robust, "hs9_odd.dat");
  EXPECT_LT(find_line(weighted, " *** ESTIMATION BY NONLINEAR CONSTRAINTS IS NOT AVAILABLE IN THIS VERSION."),
            0);
}

// A later group's Beta paths under a NONLINEAR constraint enter it in the
// printed sign, as group 1's do: V1 to V3 of the hs9 halves as the chain
// V2 on V1 (a Gamma path) and V3 on V2 (a Beta path, V2 being dependent)
// in each group, group 2's V3,V2 tied to its own V2,V1 or to group 1's
// V3,V2. nonlinear_groups_reference.py chain (and chain across) minimises
// the two groups' ML function, T = sum (n_g - 1) F_ML,g, under the tie.
TEST_F(NonlinearZavcalc, LaterGroupsBetaPathsEnterInTheModelsSign) {
  struct Case {
    const char* name;
    const char* define;
    double T, g1, b1, g2, b2;  // chi-square; each group's V2,V1 and V3,V2
  };
  const Case cases[] = {
      {"group 2's Beta equal to its Gamma", " P1=(2,V3,V2); P2=(2,V2,V1);\n", 47.311223, 0.3870166, 0.3391809,
       0.2585305, 0.2585305},
      {"group 2's Beta equal to group 1's", " P1=(1,V3,V2); P2=(2,V3,V2);\n", 46.563717, 0.3870166, 0.3238582,
       0.2093252, 0.3238582},
  };
  const std::string chain =
      "/EQUATIONS\n V2 = *V1 + E2;\n V3 = *V2 + E3;\n/VARIANCES\n V1 = *; E2 TO E3 = *;\n";
  write("hs9_even.dat", slurp(kReference + "/hs9_even.dat"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text =
        "/TITLE\n odd half\n/SPECIFICATIONS\n DATA='hs9_odd.dat'; VARIABLES=9; CASES=151; METHOD=ML; "
        "MATRIX=RAW;\n"
        " GROUPS=2; NONLINEAR;\n" +
        chain + "/TECHNICAL\n CONVERGENCE=0.000001;\n/PRINT\n DIGITS=6;\n/END\n" +
        "/TITLE\n even half\n/SPECIFICATIONS\n DATA='hs9_even.dat'; VARIABLES=9; CASES=150; METHOD=ML;"
        " MATRIX=RAW;\n" +
        chain + "/DEFINE\n" + c.define + "/CONSTRAINTS\n P1-P2=0;\n/END\n";
    const auto l = job(text, "hs9_odd.dat");
    EXPECT_LT(find_prefix(l, " *** ESTIMATION BY"), 0);
    const auto chi = numbers_of(line_with(l, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_NEAR(chi[0], c.T, 1e-3);
    EXPECT_EQ(chi[1], 3.0);
    // Six printed decimals.
    EXPECT_NEAR(loading_and_se(l, 1, "V2", "V1")[0], c.g1, 2e-6);
    EXPECT_NEAR(loading_and_se(l, 1, "V3", "V2")[0], c.b1, 2e-6);
    EXPECT_NEAR(loading_and_se(l, 2, "V2", "V1")[0], c.g2, 2e-6);
    EXPECT_NEAR(loading_and_se(l, 2, "V3", "V2")[0], c.b2, 2e-6);
    EXPECT_GE(find_line(l, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
  }
}

// The same constraint over case-weighted halves (every factor variance 1):
// case i (from 0) of each file weighs 1 + 0.5 (i mod 3).
// nonlinear_lm_groups_reference.py weighted fits the weighted moments by
// its own scoring: T = 112.479622 on 49 df, P2 = P3 = 0.6145378, group 1's
// (V3,F1) 0.6598169.
TEST_F(NonlinearZavcalc, CaseWeightedGroupsUnderAConstraintAcrossThem) {
  for (const char* half : {"hs9_odd", "hs9_even"}) {
    std::istringstream in(slurp(kReference + "/" + half + ".dat"));
    std::string line, out;
    for (int i = 0; std::getline(in, line);)
      if (line.find_first_not_of(' ') != std::string::npos)
        out += line + " " + std::to_string(1.0 + 0.5 * (i++ % 3)) + "\n";
    write(std::string(half) + "_w.dat", out);
  }
  std::string text = constrained_halves("/PRINT\n DIGITS=7;\n");
  text.replace(text.find("/PRINT\n FIT=ALL;\n"), std::string("/PRINT\n FIT=ALL;\n").size(), "");
  for (const char* half : {"hs9_odd", "hs9_even"}) {
    const std::string data = std::string("'") + half + ".dat'; VARIABLES=9;";
    text.replace(text.find(data), data.size(), std::string("'") + half + "_w.dat'; VARIABLES=10; WT=V10;");
  }
  const auto l = job(text, "");
  EXPECT_LT(find_prefix(l, " *** ESTIMATION BY"), 0);
  const auto chi = numbers_of(line_with(l, "  CHI-SQUARE ="));
  ASSERT_EQ(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 112.479622, 0.5e-3 + 1e-5 * 112.5);
  EXPECT_EQ(chi[1], 49.0);
  auto loading = [&](int g, const std::string& v) { return loading_and_se(l, g, v)[0]; };
  EXPECT_NEAR(loading(1, "V2"), 0.6145378, 2e-6);
  EXPECT_NEAR(loading(2, "V3"), 0.6145378, 2e-6);
  EXPECT_NEAR(loading(1, "V3"), 0.6598169, 2e-6);
  EXPECT_NEAR(loading(1, "V2") * loading(1, "V2") - loading(2, "V3") * loading(2, "V3"), 0.0, 1e-6);
}

// The LM test of two groups under a constraint across them: the hs9
// halves, every group's factor variances 1, group 1's (V2,F1) squared equal
// to group 2's (V3,F1) squared. nonlinear_lm_groups_reference.py: T =
// 113.326430 on 49 degrees of freedom; the multiplier of the Lagrangian
// T + mu h by central differences mu = -2.94728809, so releasing the
// constraint LM = mu^2/4 c'I^-1 c = 0.070030 with h's change -0.047522;
// adding group 1's (V9,F1) LM 21.152667, change 0.466543.
TEST_F(NonlinearZavcalc, LmTestOfTwoGroupsUnderAConstraintAcrossThem) {
  const std::string text = constrained_halves("/LMTEST\n");
  write("hs9_even.dat", slurp(kReference + "/hs9_even.dat"));
  const auto l = job(text, "hs9_odd.dat");
  const auto chi = numbers_of(line_with(l, "  CHI-SQUARE ="));
  ASSERT_EQ(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 113.326430, 0.5e-3 + 1e-5 * 113.3);
  EXPECT_EQ(chi[1], 49.0);
  EXPECT_GE(find_line(l, "          CONSTRAINTS FROM GROUP  2"), 0);
  EXPECT_GE(find_line(l, "          CONSTR:    1   P2*P2-P3*P3=0;"), 0);
  const auto c =
      numbers_after(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", "    1    CONSTR:    1 ");
  ASSERT_EQ(c.size(), 5u);
  EXPECT_NEAR(c[2], 0.070030, 0.5e-3 + 1e-4 * 0.07);
  EXPECT_NEAR(c[4], -0.047522, 0.5e-3 + 1e-4 * 0.048);
  const auto v = lm_row(l, "1,  V9,F1");
  ASSERT_GE(v.size(), 4u);
  EXPECT_NEAR(v[0], 21.152667, 0.5e-3 + 1e-4 * 21.15);
  EXPECT_NEAR(v[3], 0.466543, 0.5e-3 + 1e-4 * 0.467);
  EXPECT_EQ(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), -1);
}

// The N letter's /DEFINE quantities of a CV analysis: its generated
// equalities tested as released constraints, the candidates under them.
// D10's moments as matrix input; cv_define_lm_reference.py cv1n | cv3n
// (the fit, the Lagrangian's multipliers by central differences, the
// bordered information). CV3N's loadings of V2 and V3 are on dependent
// factors: their rows take the Beta values in the iteration's sign (with
// the printed sign V3,F1 printed 71.547). The third step's constraint of
// each stepwise test ties with the others left (each spends the last
// degree of freedom), so only its statistic is checked.
TEST_F(NonlinearZavcalc, TheNLettersQuantitiesAreTestedUnderTheirConstraints) {
  struct Candidate {
    const char* label;
    double lm, change;
  };
  struct Case {
    const char* model;
    std::vector<std::pair<double, double>> released;  // LM, change
    std::vector<int> steps;                           // the constraints of steps 1 and 2
    std::vector<double> cumulative;                   // steps 1 to 3 (CV3N 1 and 2)
    std::vector<Candidate> candidates;
  };
  const std::vector<Case> cases = {
      {"CV1N",
       {{4.375665, 0.221580},
        {6.469813, -0.236690},
        {2.442810, 0.303888},
        {12.702155, 0.031693},
        {8.691195, -0.029104},
        {6.448701, 0.026917}},
       {4, 3},
       {12.702155, 15.094541, 15.441847},
       {{"V1,F2", 4.375666, 0.209211},
        {"V1,F3", 11.970013, 0.273412},
        {"V2,F1", 8.314684, -0.238287},
        {"V2,F3", 13.167133, -0.262014},
        {"V3,F1", 5.685960, 0.444874},
        {"V3,F2", 2.442810, 0.278283}}},
      {"CV3N",
       {{1.212262, 0.080326}, {2.733120, -0.121751}, {0.845988, 0.321497}},
       {2},
       {2.733120, 3.263107},
       {{"V2,F1", 3.959429, -0.101477},
        {"V3,F1", 4.165988, 0.545626},
        {"F2,F1", 2.191838, -0.113041},
        {"F3,F2", 0.845988, 0.342601}}},
  };
  auto near = [](double got, double want) { EXPECT_NEAR(got, want, 0.5e-3 + 1e-4 * std::fabs(want)); };
  const std::string releasing = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const auto l = job(std::string("/TITLE\n d10 cv\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; "
                                   "MATRIX=COVARIANCE; ANALYSIS=CV;\n/TECHNICAL\n CONVERGENCE=0.000001;\n"
                                   "/MODEL\n ") +
                           c.model +
                           " V1 TO V3;\n/LMTEST\n SET=GVF;\n/MATRIX\n 2.25\n 2.05 2.01\n 2.15 1.95 "
                           "2.25\n/MEANS\n 4.5 5.3 3.5\n/END\n",
                       "");
    EXPECT_EQ(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), -1);
    for (std::size_t k = 0; k < c.released.size(); ++k) {
      const std::string n = std::to_string(k + 1);
      // "    1    CONSTR:    1       4.376       0.036      0.222"
      const auto r = numbers_after(l, releasing, "    " + n + "    CONSTR:    " + n + " ");
      ASSERT_EQ(r.size(), 5u) << n;
      near(r[2], c.released[k].first);
      near(r[4], c.released[k].second);
    }
    for (std::size_t k = 0; k < c.cumulative.size(); ++k) {
      // "    1  CONSTR:    4    12.702      1      0.000            12.702       0.000"
      const auto r = numbers_after(l, releasing, "    " + std::to_string(k + 1) + "  CONSTR:    ");
      ASSERT_EQ(r.size(), 7u) << k;
      if (k < c.steps.size()) {
        EXPECT_EQ(r[1], c.steps[k]);
      }
      near(r[2], c.cumulative[k]);
    }
    for (const Candidate& v : c.candidates) {
      SCOPED_TRACE(v.label);
      const auto r = lm_row(l, v.label);
      ASSERT_GE(r.size(), 4u);
      near(r[0], v.lm);
      near(r[3], v.change);
    }
  }
}

// The N letter in two groups: each group's generated constraints name its
// own parameters, so that each group is fitted under its own equalities
// (D10's moments and a second group's; cv_define_lm_reference.py cv1n and
// cv1n group2: the loadings 0.8737 0.8629 0.8158 and 0.8573 0.7875
// 0.7178, chi-squares 16.408031 and 4.310153). Degrees of freedom by
// hand: 2 x 6 moments - 2 x 9 parameters + 2 x 6 equalities = 6.
TEST_F(NonlinearZavcalc, TheNLettersConstraintsHoldInEachGroup) {
  const std::string group =
      " MATRIX=COVARIANCE; ANALYSIS=CV;\n/TECHNICAL\n CONVERGENCE=0.000001;\n/MODEL\n CV1N V1 TO V3;\n";
  const auto l = job("/TITLE\n d10 cv\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; GROUPS=2;" + group +
                         "/MATRIX\n 2.25\n 2.05 2.01\n 2.15 1.95 2.25\n/MEANS\n 4.5 5.3 3.5\n/END\n"
                         "/TITLE\n second\n/SPECIFICATIONS\n VARIABLES=3; CASES=12;" +
                         group + "/MATRIX\n 1.90\n 1.40 2.10\n 1.20 1.30 1.70\n/MEANS\n 4.0 4.8 3.9\n/END\n",
                     "");
  const std::vector<std::vector<double>> loadings = {{0.8737495, 0.8628782, 0.8157851},
                                                     {0.8572956, 0.7875036, 0.7177557}};
  int at = -1;
  for (std::size_t g = 0; g < loadings.size(); ++g) {
    at = find_line(l, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS", at + 1);
    ASSERT_GE(at, 0) << g;
    for (std::size_t v = 0; v < 3; ++v) {
      const std::string name = "V" + std::to_string(v + 1), f = "*F" + std::to_string(v + 1);
      const int row = find_prefix(l, "    " + name + "   =" + name + "  =", at);
      ASSERT_GT(row, at) << g << name;
      const std::string& text = l[static_cast<std::size_t>(row)];
      const auto star = text.find(f);
      ASSERT_NE(star, std::string::npos) << text;
      const auto begin = text.find_last_of(' ', star);
      EXPECT_NEAR(std::stod(text.substr(begin + 1, star - begin - 1)), loadings[g][v], 0.6e-3) << g << name;
    }
  }
  const int chi = find_prefix(l, "  CHI-SQUARE =");
  ASSERT_GE(chi, 0);
  const auto c = numbers_of(l[static_cast<std::size_t>(chi)]);
  ASSERT_GE(c.size(), 2u);
  EXPECT_NEAR(c[0], 16.408031 + 4.310153, 0.6e-3);
  EXPECT_EQ(c[1], 6);
}

TEST_F(NonlinearZavcalc, RefusedJobsEndWithTheirReasons) {
  const std::string terminated = " *** PROGRAM TERMINATED.  SEE ERROR MESSAGE(S) ABOVE.";
  const std::string zvi = "/PRINT\n ZVI;\n";
  {
    // A constraint that is not of the form expression = 0.
    const auto l =
        job(reference_job("hs9_cov.zav", "/DEFINE\n P1=(V2,F1); P2=(V3,F1);\n/CONSTRAINTS\n P1=P2;\n" + zvi,
                          "NONLINEAR;"),
            "", 1);
    const int at = find_line(l, " *** ERROR IN NONLINEAR CONSTRAINTS ---");
    ASSERT_GE(at, 0);
    EXPECT_EQ(l[static_cast<std::size_t>(at + 1)], std::string(10, ' ') + "P1=P2;");
    EXPECT_EQ(l[static_cast<std::size_t>(at + 2)],
              std::string(14, ' ') + "ERROR: THE FORM OF A NONLINEAR CONSTRAINT MUST BE");
    EXPECT_GE(find_line(l, terminated), 0);
    EXPECT_EQ(find_prefix(l, "  CHI-SQUARE ="), -1);
    expect_whole_outputs(l, lines("x.zvi"));
  }
  {
    const auto l = job(
        reference_job("hs9_cov.zav",
                      "/DEFINE\n P1=(V2,F1); P2=(V3,F1);\n/CONSTRAINTS\n P1-P2=0;\n/FUNCTION\n P1;\n" + zvi,
                      "NONLINEAR;"),
        "", 1);
    EXPECT_GE(find_line(l, " *** ERROR *** NONLINEAR CONSTRAINTS DISALLOW A FUNCTION SECTION."), 0);
    EXPECT_EQ(find_prefix(l, "  CHI-SQUARE ="), -1);
    expect_whole_outputs(l, lines("x.zvi"));
  }
}

TEST_F(NonlinearZavcalc, MoreThanAThousandFreeParametersAreRefused) {
  // 45 variables with every variance and covariance free: 1035 parameters.
  std::string text =
      "/TITLE\n saturated\n/SPECIFICATIONS\n VARIABLES=45; CASES=100; MATRIX=COVARIANCE;\n"
      " NONLINEAR;\n/EQUATIONS\n";
  for (int i = 1; i <= 45; ++i) text += " V" + std::to_string(i) + " = E" + std::to_string(i) + ";\n";
  text += "/VARIANCES\n E1 TO E45 = *;\n/COVARIANCES\n E1 TO E45 = *;\n";
  text += "/DEFINE\n P1=(E1,E1);\n/CONSTRAINTS\n P1-1=0;\n/PRINT\n ZVI;\n/MATRIX\n";
  for (int i = 1; i <= 45; ++i) {
    for (int j = 1; j <= i; ++j) text += j == i ? " 1.0" : " 0.1";
    text += "\n";
  }
  text += "/END\n";
  const auto l = job(text, "", 1);
  EXPECT_GE(find_line(l, " *** ERROR *** THE CONSTRAINT OPTIMIZER ALLOWS AT MOST 1000 FREE PARAMETERS."), 0);
  EXPECT_EQ(find_prefix(l, "  CHI-SQUARE ="), -1);
  expect_whole_outputs(l, lines("x.zvi"));
}

}  // namespace
}  // namespace zav::testing
