// zavcalc with /TECHNICAL MODERATION=YES: the moderator equations are read,
// checked and tied by the generated equality constraints, and the model is
// estimated by the moderated LS and ML regressions of the cases. The models
// are those of mod.dat (y, x, z) and of the same data behind a column of
// case numbers; the expected lines are the system's texts, the names those
// of the model's own E and D.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../reference/report_numbers.h"
#include "mod_cases.h"
#include "report_job.h"

namespace zav::testing {
namespace {

struct Model {
  std::string equations, variances, covariances;
};

const Model kMod = {" V1 = *V999 + *V2 + E1;\n (V1,V999) = *V999 + *V3 + D1;\n (V1,V2) = *V999 + *V3 + D2;\n",
                    " V2 = *; V3 = *; E1 = *; D1 = *; D2 = *;\n", ""};

std::string mod_job(const Model& m, int variables = 3, const char* data = "mod.dat",
                    const char* method = "ML") {
  std::string text = "/TITLE\n moderation\n/SPECIFICATIONS\n DATA='" + std::string(data) +
                     "'; VARIABLES=" + std::to_string(variables) +
                     "; CASES=24; MATRIX=RAW; ANALYSIS=MOMENT;\n METHOD=" + method +
                     ";\n/TECHNICAL\n MODERATION=YES;\n"
                     "/EQUATIONS\n" +
                     m.equations + "/VARIANCES\n" + m.variances;
  if (!m.covariances.empty()) text += "/COVARIANCES\n" + m.covariances;
  return text + "/END\n";
}

class ModerationZavcalc : public ReportJob {
 protected:
  void SetUp() override {
    ReportJob::SetUp();
    std::string mod, mod4;
    for (std::size_t i = 0; i < kModV1.size(); ++i) {
      const std::string x = std::to_string(kModV2[i]), z = std::to_string(kModV3[i]);
      const std::string y = std::to_string(kModV1[i]);
      mod += y + " " + x + " " + z + "\n";
      mod4 += std::to_string(i + 1) + " " + x + " " + z + " " + y + "\n";
    }
    write("mod.dat", mod);
    write("mod4.dat", mod4);
    // y = 1 + 0.5 z + 0.8 x + 0.3 xz exactly, on mod.dat's x and z.
    std::string exact;
    for (std::size_t i = 0; i < kModV1.size(); ++i) {
      const double x = kModV2[i], z = kModV3[i];
      exact += std::to_string(1.0 + 0.5 * z + 0.8 * x + 0.3 * x * z) + " " + std::to_string(x) + " " +
               std::to_string(z) + "\n";
    }
    write("exact.dat", exact);
    // mod.dat's x and z with y in the reverse order of the cases.
    std::string reversed;
    for (std::size_t i = 0; i < kModV1.size(); ++i)
      reversed += std::to_string(kModV1[kModV1.size() - 1 - i]) + " " + std::to_string(kModV2[i]) + " " +
                  std::to_string(kModV3[i]) + "\n";
    write("rev.dat", reversed);
  }
};

// The line after `heading`, or "".
std::string line_after(const std::vector<std::string>& out, const std::string& heading) {
  const auto at = std::find(out.begin(), out.end(), heading);
  return at == out.end() || at + 1 == out.end() ? std::string() : *(at + 1);
}

// Each dependent V's error variance equals the disturbance variance of its
// intercept's moderator equation; with the criterion in the fourth column
// the names are those of V4's error and the intercept's D.
TEST_F(ModerationZavcalc, GeneratedConstraintNamesTheErrorAndTheInterceptDisturbance) {
  struct Case {
    const char* name;
    std::string job, line;
  } cases[] = {
      {"mod", mod_job(kMod), " (E1  ,E1  )=(D1  ,D1  );"},
      {"mod4",
       mod_job({" V4 = *V999 + *V2 + E4;\n (V4,V999) = *V999 + *V3 + D1;\n (V4,V2) = *V999 + *V3 + D2;\n",
                " V2 = *; V3 = *; E4 = *; D1 = *; D2 = *;\n", ""},
               4, "mod4.dat"),
       " (E4  ,E4  )=(D1  ,D1  );"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> out = job(c.job);
    EXPECT_EQ(line_after(out, " EQUALITY CONSTRAINTS ADDED TO IDENTIFY PARAMETERS"), c.line);
    EXPECT_TRUE(line_with(out, " *** ERROR").empty()) << line_with(out, " *** ERROR");
  }
}

// One case per check of the moderator equations and of the variance and
// covariance sections, and per model the moderated regression cannot
// compute: each gives its lines and the job ends before phase 2.
TEST_F(ModerationZavcalc, SetUpChecksRefuseTheModel) {
  const std::string intercept = " (V1,V999) = *V999 + *V3 + D1;\n";
  struct Case {
    const char* name;
    Model model;
    std::vector<std::string> lines;
  } cases[] = {
      {"F in the pair",
       {" V1 = *V999 + *V2 + E1;\n" + intercept + " (V5,F1) = *V999 + *V3 + D2;\n", kMod.variances, ""},
       {" *** ERROR *** F, E, OR D APPEARS IN PARENTHESES IN A MODERATOR EQUATION."}},
      {"fixed Gamma",
       {" V1 = *V999 + .5V2 + E1;\n" + intercept + " (V1,V2) = *V999 + *V3 + D2;\n", kMod.variances, ""},
       {" *** ERROR *** THERE IS NO FREE PARAMETER CORRESPONDING TO THE",
        "               TWO VARIABLES IN A MODERATOR EQUATION: V  1 AND V  2."}},
      {"first V independent",
       {" V1 = *V999 + *V2 + E1;\n" + intercept + " (V2,V999) = *V999 + *V3 + D2;\n", kMod.variances, ""},
       {" *** ERROR *** VARIABLE V  2 IS THE FIRST VARIABLE IN PARENTHESES IN A",
        "               MODERATOR EQUATION, BUT IS NOT A DEPENDENT V."}},
      {"covariance of independent V's",
       {kMod.equations, kMod.variances, " V2,V3 = *;\n"},
       {" *** ERROR *** IN MODERATION ANALYSIS, THE VARIANCE AND COVARIANCE SECTIONS",
        "               MUST NOT INCLUDE ANY INDEPENDENT V."}},
      {"E-D covariance",
       {kMod.equations, kMod.variances, " E1,D2 = *;\n"},
       {" *** ERROR *** IN MODERATION ANALYSIS, AN ERROR CANNOT HAVE A",
        "               NONZERO COVARIANCE WITH A DISTURBANCE."}},
      {"second dependent V",
       {kMod.equations + " V3 = *V999 + E3;\n", " V2 = *; E1 = *; E3 = *; D1 = *; D2 = *;\n", ""},
       {" *** ERROR *** THIS MODERATION MODEL CANNOT BE ESTIMATED:",
        "               IT HAS MORE THAN ONE DEPENDENT V."}},
      {"no intercept equation",
       {" V1 = *V999 + *V2 + E1;\n (V1,V2) = *V999 + *V3 + D2;\n", " V2 = *; V3 = *; E1 = *; D2 = *;\n", ""},
       {" *** ERROR *** THIS MODERATION MODEL CANNOT BE ESTIMATED:",
        "               THERE IS NO MODERATOR EQUATION (V  1,V999)."}},
      {"slope ending in another D",
       {" V1 = *V999 + *V2 + E1;\n" + intercept + " (V1,V2) = *V999 + *V3 + D3;\n",
        " V2 = *; V3 = *; E1 = *; D1 = *; D3 = *;\n", ""},
       {" *** ERROR *** THIS MODERATION MODEL CANNOT BE ESTIMATED:",
        "               THE EQUATION OF (V  1,V  2) MUST END IN D  2."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> out = job(mod_job(c.model), 1);
    const auto first = std::find(out.begin(), out.end(), c.lines[0]);
    ASSERT_NE(first, out.end());
    for (std::size_t k = 1; k < c.lines.size(); ++k) {
      ASSERT_LT(static_cast<std::size_t>(first - out.begin()) + k, out.size());
      EXPECT_EQ(*(first + static_cast<long>(k)), c.lines[k]);
    }
    EXPECT_TRUE(line_with(out, " EQUALITY CONSTRAINTS ADDED").empty());
    EXPECT_TRUE(line_with(out, "  GOODNESS OF FIT SUMMARY").empty());
  }
}

// The numbers of the moderator equation `lhs` in the report of the method
// whose summary starts with the line `from`: estimates (the V3 term, then V999),
// standard errors, and the robust errors in parentheses when shown.
struct Equation {
  std::vector<double> estimates, se, robust;
};

std::vector<double> numbers_in(std::string line) {
  for (char& c : line)
    if (c == '*') c = ' ';
  return numbers_of(line);
}

Equation moderator_equation(const std::vector<std::string>& out, const std::string& from,
                            const std::string& lhs) {
  Equation e;
  auto starts = [](const std::string& prefix) {
    return [prefix](const std::string& l) { return l.rfind(prefix, 0) == 0; };
  };
  const auto at = std::find_if(std::find_if(out.begin(), out.end(), starts(from)), out.end(), starts(lhs));
  if (out.end() - at < 4) return e;
  e.estimates = numbers_in(at->substr(lhs.size()));
  e.se = numbers_in(*(at + 1));
  if ((at + 3)->find('(') != std::string::npos) e.robust = numbers_in(*(at + 3));
  return e;
}

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_GE(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 0.0015) << what << " " << k;
}

// mod.dat by the moderated LS and then ML regressions, the criterion in its
// first column and behind a column of case numbers. References: the LS
// coefficients and standard errors are the closed form s^2 (C'C)^-1 of y on
// (1, z, x, xz), worked in exact fractions in plain python (0.9314074,
// 0.6139552, 0.6876342, 0.3665236; se 1.3147, 1.0783, 0.4337, 0.3393; BIC
// 64.505780); the ML values are a direct maximisation of the normal
// likelihood with variance phi1 x^2 + 2 phi2 x + phi3 (-2 ln L - n ln 2 pi =
// 35.9039485, BIC = that + 7 ln 24 = 58.150325; phi (0.516199, -0.572216,
// 0.903397)), with the information and sandwich standard errors there.
TEST_F(ModerationZavcalc, EstimatesTheModeratedRegressionsByLsThenMl) {
  struct Case {
    const char* name;
    std::string job, y;
  } cases[] = {
      {"mod", mod_job(kMod, 3, "mod.dat", "ML,ROBUST"), "V1"},
      {"mod4",
       mod_job({" V4 = *V999 + *V2 + E4;\n (V4,V999) = *V999 + *V3 + D1;\n (V4,V2) = *V999 + *V3 + D2;\n",
                " V2 = *; V3 = *; E4 = *; D1 = *; D2 = *;\n", ""},
               4, "mod4.dat", "ML,ROBUST"),
       "V4"},
  };
  const std::string ls = "  GOODNESS OF FIT SUMMARY FOR METHOD = LS     FOR MODERATION ANALYSIS";
  const std::string ml = "  GOODNESS OF FIT SUMMARY FOR METHOD = ML     FOR MODERATION ANALYSIS";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> out = job(c.job);
    EXPECT_TRUE(line_with(out, " *** ERROR").empty()) << line_with(out, " *** ERROR");
    const std::string intercept = " (" + c.y + "  ,V999)  =", slope = " (" + c.y + "  ,V2  )  =";
    // LS: (z, 1) of the intercept equation, then of the slope equation.
    Equation e = moderator_equation(out, ls, intercept);
    expect_near_all(e.estimates, {0.6139552, 0.9314074}, "LS intercept");
    expect_near_all(e.se, {1.0782741, 1.3147024}, "LS intercept se");
    e = moderator_equation(out, ls, slope);
    expect_near_all(e.estimates, {0.3665236, 0.6876342}, "LS slope");
    expect_near_all(e.se, {0.3392767, 0.4337213}, "LS slope se");
    EXPECT_EQ(line_with(out, "  BIC_LS="), "  BIC_LS=      64.506");
    // ML, with the model and the robust errors.
    e = moderator_equation(out, ml, intercept);
    expect_near_all(e.estimates, {0.473980, 0.900774}, "ML intercept");
    expect_near_all(e.se, {0.485, 0.571}, "ML intercept se");
    expect_near_all(e.robust, {0.514311, 0.684058}, "ML intercept robust");
    e = moderator_equation(out, ml, slope);
    expect_near_all(e.estimates, {0.440713, 0.680025}, "ML slope");
    expect_near_all(e.se, {0.257, 0.328}, "ML slope se");
    expect_near_all(e.robust, {0.262460, 0.350707}, "ML slope robust");
    EXPECT_EQ(line_with(out, "  BIC_ML="), "  BIC_ML=      58.150");
    EXPECT_FALSE(line_with(out, "  ITERATIVELY REWEIGHTED LEAST SQUARES (IRLS) ALGORITHM").empty());
    const std::string converged = line_with(out, "  CONVERGED AFTER");
    ASSERT_EQ(converged.size(), 32u) << converged;
    EXPECT_EQ(converged.substr(21), " ITERATIONS");
    EXPECT_GT(std::stoi(converged.substr(17, 4)), 0);
    // The error variance and the intercept's disturbance variance are tied:
    // the ML report's E-D table, E's and D1's cells in one row, D2 below.
    const std::string e_row = " E" + c.y.substr(1) + " ";
    const auto row = std::find_if(
        std::find(out.begin(), out.end(), ml), out.end(),
        [&](const std::string& l) { return l.rfind(e_row, 0) == 0 && l.find(" D1 ") != std::string::npos; });
    ASSERT_NE(row, out.end());
    expect_near_all(numbers_in(*row), {0.903397, 0.903397}, "E and D1");
    const auto d2 = std::find_if(row, out.end(),
                                 [](const std::string& l) { return l.find(" D2 ") != std::string::npos; });
    ASSERT_NE(d2, out.end());
    expect_near_all(numbers_in(d2->substr(d2->find(" D2 ") + 4)), {0.516199}, "D2");
  }
}

const Model kMod4 = {
    " V4 = *V999 + *V2 + E4;\n (V4,V999) = *V999 + *V3 + D1;\n (V4,V2) = *V999 + *V3 + D2;\n",
    " V2 = *; V3 = *; E4 = *; D1 = *; D2 = *;\n", ""};

// Two groups, each with its own data file and model: the moderation switch
// of the first group's /TECHNICAL holds for the run.
std::string two_group_job(const char* second, int variables, const Model& model) {
  std::string text;
  for (int g = 1; g <= 2; ++g) {
    const Model& m = g == 1 ? kMod : model;
    text += "/TITLE\n group " + std::to_string(g) + "\n/SPECIFICATIONS\n DATA='" +
            (g == 1 ? "mod.dat" : second) + "'; VARIABLES=" + std::to_string(g == 1 ? 3 : variables) +
            "; CASES=24; MATRIX=RAW; ANALYSIS=MOMENT;\n METHOD=ML,ROBUST; GROUPS=2;\n";
    if (g == 1) text += "/TECHNICAL\n MODERATION=YES;\n";
    text += "/EQUATIONS\n" + m.equations + "/VARIANCES\n" + m.variances + "/END\n";
  }
  return text;
}

// The lines from the n-th (1-based) line that starts with `prefix`.
std::vector<std::string> from_nth(const std::vector<std::string>& out, const std::string& prefix, int n) {
  auto at = out.begin();
  for (int k = 0; k < n && at != out.end(); ++k) {
    if (k > 0) ++at;
    at = std::find_if(at, out.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  return {at, out.end()};
}

// What one group's report holds: the criterion's number, the BIC lines,
// the (V3, V999) coefficients and standard errors of the intercept and
// slope equations by LS and by ML, and the tied E and D1 variance.
struct GroupResults {
  std::string y, bic_ls, bic_ml;
  std::vector<double> ls_intercept, ls_intercept_se, ls_slope, ls_slope_se;
  std::vector<double> ml_intercept, ml_intercept_se, ml_slope, ml_slope_se;
  double e;
};

// mod.dat: the references of the one-group test above (the ML model
// errors are sqrt(diag (C'WC)^-1) at the direct maximum).
const GroupResults kModResults = {"1",
                                  "  BIC_LS=      64.506",
                                  "  BIC_ML=      58.150",
                                  {0.6139552, 0.9314074},
                                  {1.0782741, 1.3147024},
                                  {0.3665236, 0.6876342},
                                  {0.3392767, 0.4337213},
                                  {0.473980, 0.900774},
                                  {0.484885, 0.570564},
                                  {0.440713, 0.680025},
                                  {0.257492, 0.328267},
                                  0.903397};

// Several groups: each group's moderated regressions are fitted to its own
// cases with its own model, so each group's LS and ML results are those of
// a one-group run on its data, and each group ties its own error variance
// to its own D1. Group 1 reads mod.dat. Group 2 reads rev.dat (y in the
// reverse case order), with references from moderation_groups_reference.py
// beside this test (plain python: LS in exact fractions; ML by a direct
// Nelder-Mead maximisation of the likelihood, phi = (-1.655679, 4.366079,
// -1.207675) for x^2, 2x, 1; the script gives mod.dat's values too), or
// mod4.dat (case numbers in V1, y in V4), whose results are mod.dat's.
TEST_F(ModerationZavcalc, SeveralGroupsFitEachGroupOnItsOwnCases) {
  const GroupResults reversed = {"1",
                                 "  BIC_LS=      86.350",
                                 "  BIC_ML=      86.187",
                                 {1.4774128, 4.1368449},
                                 {1.6996867, 2.0723695},
                                 {-0.6343299, 0.3694726},
                                 {0.5348029, 0.6836762},
                                 {1.598857, 4.096889},
                                 {1.407201, 1.673101},
                                 {-0.797614, 0.580475},
                                 {0.330516, 0.410191},
                                 -1.207675};
  GroupResults behind_case_numbers = kModResults;
  behind_case_numbers.y = "4";
  struct Case {
    const char* name;
    std::string job;
    GroupResults second;
  } cases[] = {
      {"rev.dat", two_group_job("rev.dat", 3, kMod), reversed},
      {"mod4.dat", two_group_job("mod4.dat", 4, kMod4), behind_case_numbers},
  };
  const std::string ls = "  GOODNESS OF FIT SUMMARY FOR METHOD = LS     FOR MODERATION ANALYSIS";
  const std::string ml = "  GOODNESS OF FIT SUMMARY FOR METHOD = ML     FOR MODERATION ANALYSIS";
  for (const Case& c : cases) {
    const std::vector<std::string> out = job(c.job);
    EXPECT_TRUE(line_with(out, " *** ERROR").empty()) << c.name << ": " << line_with(out, " *** ERROR");
    for (int g = 1; g <= 2; ++g) {
      SCOPED_TRACE(std::string(c.name) + ", group " + std::to_string(g));
      const GroupResults& w = g == 1 ? kModResults : c.second;
      const std::string e = "E" + w.y;
      EXPECT_EQ(line_after(
                    out, " EQUALITY CONSTRAINTS ADDED TO IDENTIFY PARAMETERS IN GROUP  " + std::to_string(g)),
                " (" + e + "  ," + e + "  )=(D1  ,D1  );");
      const std::vector<std::string> at_ls = from_nth(out, ls, g), at_ml = from_nth(out, ml, g);
      ASSERT_FALSE(at_ls.empty());
      ASSERT_FALSE(at_ml.empty());
      EXPECT_EQ(line_with(at_ls, "  BIC_LS="), w.bic_ls);
      EXPECT_EQ(line_with(at_ml, "  BIC_ML="), w.bic_ml);
      const std::string intercept = " (V" + w.y + "  ,V999)  =", slope = " (V" + w.y + "  ,V2  )  =";
      Equation eq = moderator_equation(at_ls, ls, intercept);
      expect_near_all(eq.estimates, w.ls_intercept, "LS intercept");
      expect_near_all(eq.se, w.ls_intercept_se, "LS intercept se");
      eq = moderator_equation(at_ls, ls, slope);
      expect_near_all(eq.estimates, w.ls_slope, "LS slope");
      expect_near_all(eq.se, w.ls_slope_se, "LS slope se");
      eq = moderator_equation(at_ml, ml, intercept);
      expect_near_all(eq.estimates, w.ml_intercept, "ML intercept");
      expect_near_all(eq.se, w.ml_intercept_se, "ML intercept se");
      eq = moderator_equation(at_ml, ml, slope);
      expect_near_all(eq.estimates, w.ml_slope, "ML slope");
      expect_near_all(eq.se, w.ml_slope_se, "ML slope se");
      // The error's and D1's variances in one row of the group's ML report.
      const auto row = std::find_if(at_ml.begin(), at_ml.end(), [&](const std::string& l) {
        return l.rfind(" " + e + " ", 0) == 0 && l.find(" D1 ") != std::string::npos;
      });
      ASSERT_NE(row, at_ml.end());
      expect_near_all(numbers_in(*row), {w.e, w.e}, "E and D1");
    }
  }
}

// A second group whose criterion the regression fits exactly (exact.dat)
// stops the run's ML fit with the IRLS error after the first group's ML
// report: both LS summaries and the first group's ML summary (mod.dat's
// BIC) are printed, the second group's ML summary is not.
TEST_F(ModerationZavcalc, SeveralGroupsStopAtAGroupsFailedFit) {
  const std::vector<std::string> out = job(two_group_job("exact.dat", 3, kMod), 1);
  const auto first = std::find(out.begin(), out.end(),
                               " *** ERROR *** THE IRLS ALGORITHM OF THE MODERATION ANALYSIS FAILED");
  ASSERT_NE(first, out.end());
  ASSERT_NE(first + 1, out.end());
  EXPECT_EQ(*(first + 1), "               BECAUSE A PREDICTED VARIANCE IS NOT POSITIVE.");
  EXPECT_FALSE(from_nth(out, "  BIC_LS=", 2).empty());
  EXPECT_EQ(line_with(out, "  BIC_ML="), "  BIC_ML=      58.150");
  EXPECT_TRUE(from_nth(out, "  BIC_ML=", 2).empty());
}

// The standardized solution of the ML pass gives the slope equation the
// moderated regression's R-square, gamma4^2 var(z) / (gamma4^2 var(z) +
// phi1) = 0.20745 (var(z) = 16/23 from mod.dat by hand, gamma4 0.440713 and
// phi1 0.516199 from the direct ML fit), and its D2 the coefficient
// sqrt(1 - 0.20745) = 0.890, whatever the start value of z's variance (2
// here, which the model's own R-square would take as var(z)).
TEST_F(ModerationZavcalc, SlopeEquationShowsTheRegressionsRSquare) {
  Model m = kMod;
  m.variances = " V2 = *; V3 = 2*; E1 = *; D1 = *; D2 = *;\n";
  const std::vector<std::string> out = job(mod_job(m));
  const auto ml = std::find(out.begin(), out.end(),
                            "  GOODNESS OF FIT SUMMARY FOR METHOD = ML     FOR MODERATION ANALYSIS");
  const auto heading = std::find_if(
      ml, out.end(), [](const std::string& l) { return l.rfind("  STANDARDIZED SOLUTION:", 0) == 0; });
  ASSERT_NE(heading, out.end());
  const auto slope = std::find_if(heading, out.end(),
                                  [](const std::string& l) { return l.rfind(" (V1  ,V2  )  =", 0) == 0; });
  ASSERT_NE(slope, out.end());
  const std::vector<double> v = numbers_in(slope->substr(16));
  ASSERT_GE(v.size(), 2u) << *slope;
  EXPECT_NEAR(v.back(), 0.20745, 0.0006) << *slope;
  EXPECT_NEAR(v[v.size() - 2], std::sqrt(1 - 0.20745), 0.0006) << *slope;
}

// A criterion that the moderated regression fits exactly leaves the ML fit
// a predicted variance of 0: the IRLS error ends the method, and no ML
// summary follows the LS one.
TEST_F(ModerationZavcalc, ExactDataEndTheMlFitWithTheIrlsError) {
  const std::vector<std::string> out = job(mod_job(kMod, 3, "exact.dat"), 1);
  const auto first = std::find(out.begin(), out.end(),
                               " *** ERROR *** THE IRLS ALGORITHM OF THE MODERATION ANALYSIS FAILED");
  ASSERT_NE(first, out.end());
  ASSERT_NE(first + 1, out.end());
  EXPECT_EQ(*(first + 1), "               BECAUSE A PREDICTED VARIANCE IS NOT POSITIVE.");
  EXPECT_FALSE(line_with(out, "  BIC_LS=").empty());
  EXPECT_TRUE(line_with(out, "  BIC_ML=").empty());
}

// The moderated regression is fitted to the cases: a moderation model read
// from a covariance matrix and means ends its estimation with one ERROR.
TEST_F(ModerationZavcalc, CovarianceInputIsRefusedAtEstimation) {
  std::string text = mod_job(kMod);
  text.replace(text.find(" DATA='mod.dat';"), 16, "");
  text.replace(text.find("MATRIX=RAW"), 10, "MATRIX=COVARIANCE");
  text.replace(text.find("/END"), 4, "/MATRIX\n 1\n .5 1\n .2 .3 1\n/MEANS\n 1 2 3\n/END");
  const std::vector<std::string> out = job(text, 1);
  EXPECT_EQ(line_with(out, " *** ERROR"),
            " *** ERROR *** THE MODERATION ANALYSIS NEEDS THE RAW DATA OF THE GROUP.");
  EXPECT_TRUE(line_with(out, "  GOODNESS OF FIT SUMMARY").empty());
}

}  // namespace
}  // namespace zav::testing
