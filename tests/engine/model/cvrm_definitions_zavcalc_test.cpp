// zavcalc on coefficient-of-variation analyses of the D10 moments: the
// sets of binary variables (none, from the labels, from the OR keyword)
// and the N letter's generated /DEFINE section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;

// D10's covariances with divisor N and its means as matrix input (the
// same job as the CV1 analysis of D10 elsewhere).
std::string d10_job(const std::string& model, const std::string& specs = "", const std::string& extra = "") {
  return "/TITLE\n d10 cv\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=COVARIANCE; ANALYSIS=CV;" + specs +
         "\n" + extra + "/MODEL\n " + model +
         "\n/MATRIX\n 2.25\n 2.05 2.01\n 2.15 1.95 2.25\n/MEANS\n 4.5 5.3 3.5\n/END\n";
}

using CvDefinitions = zav::testing::Zavcalc;

const std::string kSetsHeading =
    " SET(S) OF BINARY VARIABLES ARE EACH DERIVED FROM ONE CATEGORICAL VARIABLE:";

// Without binary items the run lists no set, and nothing says that the
// listing is missing.
TEST_F(CvDefinitions, NoSetsNoNote) {
  const std::vector<std::string> out = run_job(d10_job("CV1 V1 TO V3;"));
  ASSERT_GE(find_line(out, " CONSTRAINTS GENERATED"), 0);
  EXPECT_EQ(find_line(out, kSetsHeading), -1);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE LISTING OF BINARY VARIABLES"), -1);
}

// Items named by their stem and B with the item number form one set; the
// OR keyword links V1 and V3 instead, whatever their names. The members
// are shown with the labels of the matrix print (centred in 8 places).
TEST_F(CvDefinitions, SetsFromLabelsAndFromOr) {
  struct Case {
    std::string specs, extra, set;
  };
  const Case cases[] = {
      {"", "/LABELS\n V1=A1B1; V2=A1B2; V3=A1B3;\n", "   1.   A1B1     A1B2     A1B3  "},
      {" OR=V1,V3;", "", "   1.    V1       V3   "},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> out = run_job(d10_job("CV1 V1 TO V3;", c.specs, c.extra));
    const int h = find_line(out, kSetsHeading);
    ASSERT_GE(h, 2) << c.set;
    EXPECT_EQ(out[h - 1], "");
    EXPECT_EQ(out[h - 2], "");
    EXPECT_EQ(out[h + 1], "");
    EXPECT_EQ(out[h + 2], c.set);
    EXPECT_EQ(find_line(out, kSetsHeading, h + 1), -1);
  }
}

// A part of the run that is not built yet ends it with its NOT AVAILABLE
// line; the test then has nothing to check.
bool not_built(const std::vector<std::string>& out, const std::string& what) {
  return find_prefix(out, " *** " + what) >= 0;
}

// CV1N: the loadings, covariances and variances of the three factors get
// names, listed as they are filled, and the constraints use the names.
TEST_F(CvDefinitions, TheNLetterGeneratesTheDefineSection) {
  const std::vector<std::string> out = run_job(d10_job("CV1N V1 TO V3;"));
  if (not_built(out, "THE N LETTER OF A CV OR RM STRUCTURE IS NOT AVAILABLE"))
    GTEST_SKIP() << "the N letter is refused before its definitions";
  const int d = find_line(out, " DEFINE SECTION GENERATED");
  ASSERT_GE(d, 1);
  EXPECT_EQ(out[d - 1], "");
  const std::vector<std::string> defs = {
      " LOADV1  =(V1  ,F1  );", " LOADV2  =(V2  ,F2  );", " LOADV3  =(V3  ,F3  );",
      " COVF12  =(F1  ,F2  );", " COVF13  =(F1  ,F3  );", " COVF23  =(F2  ,F3  );",
      "  VARF1  =(F1  ,F1  );", "  VARF2  =(F2  ,F2  );", "  VARF3  =(F3  ,F3  );"};
  for (std::size_t i = 0; i < defs.size(); ++i) EXPECT_EQ(out[d + 1 + i], defs[i]);
  const int k = find_line(out, " CONSTRAINTS GENERATED", d);
  ASSERT_GE(k, 0);
  const std::vector<std::string> cons = {"LOADV1*(1+VARF1)-1=0;",
                                         "LOADV2*(1+VARF2)-1=0;",
                                         "LOADV3*(1+VARF3)-1=0;",
                                         "VARF1-COVF12=0;",
                                         "VARF1-COVF13=0;",
                                         "VARF2-COVF23=0;",
                                         "VARF1>0;",
                                         "VARF2>0;",
                                         "VARF3>0;"};
  for (std::size_t i = 0; i < cons.size(); ++i)
    EXPECT_EQ(out[k + 1 + i].substr(0, 1 + cons[i].size()), " " + cons[i]);
}

}  // namespace
