// zavcalc with /TECHNICAL MODERATION=YES: the moderator equations are read,
// checked and tied by the generated equality constraints. The models are
// those of mod.dat (y, x, z) and of the same data behind a column of case
// numbers; the expected lines are the system's texts, the names those of
// the model's own E and D.
#include <gtest/gtest.h>

#include <algorithm>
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

std::string mod_job(const Model& m, int variables = 3, const char* data = "mod.dat") {
  std::string text = "/TITLE\n moderation\n/SPECIFICATIONS\n DATA='" + std::string(data) +
                     "'; VARIABLES=" + std::to_string(variables) +
                     "; CASES=24; MATRIX=RAW; ANALYSIS=MOMENT; METHOD=ML;\n/TECHNICAL\n MODERATION=YES;\n"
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
    const std::vector<std::string> out = job(mod_job(c.model));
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

}  // namespace
}  // namespace zav::testing
