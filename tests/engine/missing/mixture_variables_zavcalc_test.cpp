// The variable lists of a two-group MIXTURE= job (SAMEVRS) as zavcalc
// reports them: the groups must measure the same variables in the same
// order, and the VM= list must name one of them (the constant V999 of the
// mean structure is not a mixture variable). A job that passes is
// estimated: its iterations start from the k-means partition over the
// mixture variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

const char kData[] = "1 3 2\n2 2 4\n3 5 1\n4 4 3\n5 6 6\n6 8 5\n7 7 8\n8 9 7\n";

// One group of three variables whose equations are `equations`.
std::string group(const std::string& extra, const std::string& equations, const std::string& variances) {
  return "/TITLE\n mixture\n/SPECIFICATIONS\n DATA='mix.dat'; VARIABLES=3; CASES=8; METHOD=ML;" + extra +
         "\n MATRIX=RAW; ANALYSIS=MOMENT;\n/EQUATIONS\n" + equations + "/VARIANCES\n" + variances + "/END\n";
}

const std::string kV1V2 = " V1 = *V999 + E1;\n V2 = *V999 + *V1 + E2;\n";
const std::string kV1V3 = " V1 = *V999 + E1;\n V3 = *V999 + *V1 + E3;\n";
// V2 depends on V1 (independent), or on V3.
const std::string kV2onV1 = " V2 = *V999 + *V1 + E2;\n";
const std::string kV2onV3 = " V2 = *V999 + *V3 + E2;\n";

struct ListCase {
  const char* name;
  std::string vm, first, first_var, second, second_var;
  std::vector<std::string> expected;  // from the first blank line after the program listing
};

class MixtureVariables : public Zavcalc, public ::testing::WithParamInterface<ListCase> {};

TEST_P(MixtureVariables, TheListsAreComparedByPosition) {
  const ListCase& c = GetParam();
  write("mix.dat", kData);
  const bool refused = c.expected[0].rfind(" *** ERROR", 0) == 0;
  const auto out =
      run_job(group(" GROUPS=2; MIXTURE=2;" + c.vm, c.first, c.first_var) + group("", c.second, c.second_var),
              refused ? 1 : 0);
  const int at = find_line(out, c.expected[0]);
  ASSERT_GE(at, 1) << c.name;
  EXPECT_EQ(out[at - 1], "");
  ASSERT_LE(at + c.expected.size(), out.size());
  for (std::size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(out[at + k], c.expected[k]) << c.name;
  // A job that fails the check ends there: no estimation.
  if (refused) {
    EXPECT_EQ(find_prefix(out, " PARAMETER ESTIMATES"), -1);
  }
}

const std::string kVars12 = " E1 = *; E2 = *;\n", kVars13 = " E1 = *; E3 = *;\n";
const std::string kVarsV1 = " V1 = *; E2 = *;\n", kVarsV3 = " V3 = *; E2 = *;\n";
const std::string kIdentity1 = " FOR MIXTURE MODELING OR PARTITIONING, THE LISTS OF";
const std::string kIdentity2 = " MEASURE VARIABLES IN EACH GROUP MUST BE IDENTICAL.";

INSTANTIATE_TEST_SUITE_P(
    Lists, MixtureVariables,
    ::testing::Values(
        // (V1, V2, V999) against (V1, V3, V999): at the second place group
        // 1's V2 is the smaller number, a dependent V of group 2's list.
        ListCase{"group 1 only",
                 "",
                 kV1V2,
                 kVars12,
                 kV1V3,
                 kVars13,
                 {" *** ERROR *** VARIABLE NUMBER   2 IS A DEPENDENT",
                  "               VARIABLE IN GROUP 1, BUT NOT IN GROUP  2.", kIdentity1, kIdentity2}},
        ListCase{"group 2 only",
                 "",
                 kV1V3,
                 kVars13,
                 kV1V2,
                 kVars12,
                 {" *** ERROR *** VARIABLE NUMBER   2 IS A DEPENDENT",
                  "               VARIABLE IN GROUP  2 BUT NOT IN GROUP 1.", kIdentity1, kIdentity2}},
        // (V2, V1, V999) against (V2, V3, V999): the second place lies past
        // the one dependent V.
        ListCase{"independent",
                 "",
                 kV2onV1,
                 kVarsV1,
                 kV2onV3,
                 kVarsV3,
                 {" *** ERROR *** VARIABLE NUMBER   1 IS AN INDEPENDENT",
                  "               VARIABLE IN GROUP 1, BUT NOT IN GROUP  2.", kIdentity1, kIdentity2}},
        // Equal lists (V1, V2, V999): the mixture variables are V1 and V2.
        ListCase{"VM names none",
                 " VM=V3;",
                 kV1V2,
                 kVars12,
                 kV1V2,
                 kVars12,
                 {" *** ERROR *** THERE ARE NO VALID MIXTURE VARIABLES."}},
        ListCase{"VM names the constant",
                 " VM=V999;",
                 kV1V2,
                 kVars12,
                 kV1V2,
                 kVars12,
                 {" *** ERROR *** THERE ARE NO VALID MIXTURE VARIABLES."}},
        ListCase{"VM names V2",
                 " VM=V2;",
                 kV1V2,
                 kVars12,
                 kV1V2,
                 kVars12,
                 // V2 = 3 2 5 4 6 8 7 9 split at its mean 5.5 into cases
                 // 1-4 (mean 3.5) and 5-8 (7.5), which the passes keep:
                 // fractions .5 and .5; the saturated groups' V2 has
                 // variance 1.25 in both, and the mixture of the two
                 // normals over V2 alone gives L = -17.404368 (by hand,
                 // plain python).
                 {" *** MIXTURE MODELING FAILED TO CONVERGE IN    2 ITERATIONS.", "",
                  "                 FRACTIONS IN GROUPS", " ITER.  LOG LIKE.       1      2",
                  "    1  -17.40       0.500  0.500"}}),
    [](const ::testing::TestParamInfo<ListCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

}  // namespace
}  // namespace zav::testing
