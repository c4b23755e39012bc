// The pairs of items within the sets of binary variables lower the
// degrees of freedom of a CV analysis: labels XB1-XB3 and YB1-YB2 on
// hs9's V1-V5 (tests/data/reference/hs9.dat) make two sets of 3 and 2
// items, 3 + 1 = 4 pairs (m(m-1)/2 by hand), against the same job with
// labels that form no set.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

// The degrees of freedom of the line beginning with `head`, -1 if none.
int degrees(const std::vector<std::string>& out, const std::string& head) {
  const int at = find_prefix(out, head);
  if (at < 0) return -1;
  const std::string& line = out[static_cast<std::size_t>(at)];
  const std::size_t end = line.find(" DEGREES OF FREEDOM");
  if (end == std::string::npos) return -1;
  return std::stoi(line.substr(line.rfind(' ', end - 1) + 1));
}

class GuttmanDegrees : public Zavcalc {};

TEST_F(GuttmanDegrees, SetsOfBinaryVariablesLowerTheDegreesOfFreedom) {
  write("hs9.dat", folded_reference("hs9.dat"));  // its lines are shorter than 80
  auto job = [](const std::string& labels) {
    return "/TITLE\n binary sets\n/SPECIFICATIONS\n VARIABLES=9; CASES=301; MATRIX=RAW; DATA='hs9.dat';"
           " ANALYSIS=CV; METHOD=LS;\n/LABELS\n" +
           labels + "\n/MODEL\n CV1 V1 TO V5;\n/END\n";
  };
  const auto plain = run_job(job(" V1=XA; V2=XC; V3=XD; V4=YA; V5=YC;"));
  const auto sets = run_job(job(" V1=XB1; V2=XB2; V3=XB3; V4=YB1; V5=YB2;"));
  const int df = degrees(plain, "  CHI-SQUARE =");
  ASSERT_GT(df, 4);
  EXPECT_EQ(degrees(sets, "  CHI-SQUARE ="), df - 4);
  EXPECT_EQ(find_prefix(plain, "  NOTE: DEGREES OF FREEDOM ARE REDUCED BY"), -1);
  const int note =
      find_line(sets, "  NOTE: DEGREES OF FREEDOM ARE REDUCED BY   4 BECAUSE SET(S) OF BINARY VARIABLES");
  ASSERT_GE(note, 1);
  EXPECT_EQ(sets[static_cast<std::size_t>(note) - 1], "");
  EXPECT_EQ(sets[static_cast<std::size_t>(note) + 1],
            "        ARE EACH DERIVED FROM ONE CATEGORICAL VARIABLE.  SEE DETAILS, ABOVE.");
  EXPECT_GE(find_prefix(sets, "   2.   YB1      YB2"), 0);
}

// A bootstrap's replications analyse the same labelled variables: the
// degrees of freedom of every record (the fifth integer of the line after
// each header of ZAVOUT.DAT) are those of the job without simulation, 4
// lower with the two sets.
TEST_F(GuttmanDegrees, BootstrapReplicationsCountTheSetsToo) {
  write("hs9.dat", folded_reference("hs9.dat"));
  auto job = [](const std::string& labels, bool boot) {
    return "/TITLE\n binary sets\n/SPECIFICATIONS\n VARIABLES=9; CASES=301; MATRIX=RAW; DATA='hs9.dat';"
           " ANALYSIS=CV; METHOD=LS;\n/LABELS\n" +
           labels + "\n/MODEL\n CV1 V1 TO V5;\n" +
           (boot ? "/SIMULATION\n BOOTSTRAP=301; REPLICATIONS=2;\n/OUTPUT\n PARAMETERS;\n" : "") + "/END\n";
  };
  const int df = degrees(run_job(job(" V1=XA; V2=XC; V3=XD; V4=YA; V5=YC;", false)), "  CHI-SQUARE =");
  ASSERT_GT(df, 4);
  for (const bool sets : {false, true}) {
    const auto out = run_job(
        job(sets ? " V1=XB1; V2=XB2; V3=XB3; V4=YB1; V5=YB2;" : " V1=XA; V2=XC; V3=XD; V4=YA; V5=YC;", true));
    const auto records = lines("ZAVOUT.DAT");
    int seen = 0;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
      if (records[i].rfind("ANALYS", 0) != 0) continue;
      std::istringstream in(records[i + 1]);
      int method = 0, condition = 0, convergence = 0, iterations = 0, record_df = 0;
      in >> method >> condition >> convergence >> iterations >> record_df;
      EXPECT_EQ(record_df, sets ? df - 4 : df) << "replication " << seen + 1;
      ++seen;
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(find_prefix(out, " SET(S) OF BINARY VARIABLES ARE EACH DERIVED") >= 0, sets);
  }
}

}  // namespace
}  // namespace zav::testing
