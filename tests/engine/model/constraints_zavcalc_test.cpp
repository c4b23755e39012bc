// zavcalc on D10 with /CONSTRAINTS and /INEQUALITIES statements: the
// refused statements with their messages and echoes, the generated
// parameter limits, and a SET command with an unknown submatrix name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "d10_cases.h"

namespace zav::testing {
namespace {

const char* const kD10Data = kD10Cases;

// One factor, V1's loading fixed; `section` follows the model.
std::string d10_job(const std::string& section) {
  // The DATA name has to match the file that job() writes. (V1,F1) is the one loading without an
  // asterisk, and the "not free" case below depends on that. `section` must end with its own
  // newline, because "/END" is appended straight after it.
  return "/TITLE\n constraints\n/SPECIFICATIONS\n DATA='d10.dat'; VARIABLES=3; CASES=10;\n"
         " MATRIX=RAW; ANALYSIS=COVARIANCE;\n/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
         "/VARIANCES\n F1 = *; E1 TO E3 = *;\n" +
         section + "/END\n";
}

class ConstraintsZavcalc : public Zavcalc {
 protected:
  // The report's lines of `text` run as x.zav; `status` 1 for a job that
  // ends on an error.
  std::vector<std::string> job(const std::string& text, int status) {
    write("d10.dat", kD10Data);
    write("x.zav", text);
    // A non-fatal check, since gtest's fatal ones need a void function; after a wrong status the
    // lines are still returned for the caller's checks.
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, status);
    std::vector<std::string> out = lines("x.out");
    // Trailing blanks are cut so that whole lines compare equal whatever their padding, and so
    // that the last character of the caret line is the caret itself.
    for (std::string& l : out)
      while (!l.empty() && l.back() == ' ') l.pop_back();
    return out;
  }
  // True if `block` occurs in `l` as consecutive, exactly equal lines. The bound is written as a
  // sum because the sizes are unsigned: with 2 lines and a block of 3, 0 + 3 <= 2 fails at once,
  // where 2 - 3 would wrap round.
  static bool has_block(const std::vector<std::string>& l, const std::vector<std::string>& block) {
    for (std::size_t i = 0; i + block.size() <= l.size(); ++i) {
      bool all = true;
      // Testing `all` in the condition ends the loop at the first mismatch, so a later equal line
      // cannot set it back to true.
      for (std::size_t k = 0; k < block.size() && all; ++k) all = l[i + k] == block[k];
      if (all) return true;
    }
    return false;
  }
};

TEST_F(ConstraintsZavcalc, RefusedEqualityConstraints) {
  const std::string near = std::string(15, ' ') + "THE ERROR WAS FOUND AT OR NEAR THE ^-SIGN.";
  struct Case {
    const char* statement;
    // The last entry must be the echo, which the loop looks up with back(). It shows the statement
    // with its inner blanks removed.
    std::vector<std::string> lines;
  } cases[] = {
      {" (V2,F1) - (V2,F1) = 0;",
       {" *** ERROR *** A PARAMETER APPEARS MORE THAN ONCE IN THE FOLLOWING CONSTRAINT:", near,
        " (V2,F1)-(V2,F1)=0;"}},
      {" (V1,F1) = 1;",
       {" *** ERROR *** THE FOLLOWING CONSTRAINT CONTAINS A PARAMETER THAT IS NOT FREE:", near,
        " (V1,F1)=1;"}},
      {" 0(V2,F1) - (V3,F1) = 0;",
       {" *** ERROR *** COEFFICIENT OF A PARAMETER IN AN EQUALITY CONSTRAINT IS ZERO.", near,
        " 0(V2,F1)-(V3,F1)=0;"}},
  };
  for (const Case& c : cases) {
    const auto l = job(d10_job(std::string("/CONSTRAINTS\n") + c.statement + "\n"), 1);
    EXPECT_TRUE(has_block(l, c.lines)) << c.statement;
    // Under the echo, a caret in the statement's width.
    const int echo = find_line(l, c.lines.back());
    // Fatal, because with -1 the index echo + 1 would be 0 and the report's first line would be
    // taken for the caret line.
    ASSERT_GE(echo, 0) << c.statement;
    const std::string& caret = l[static_cast<std::size_t>(echo + 1)];
    // The first nonblank is also the last character, so the line holds a single mark. For the echo
    // " (V2,F1)-(V2,F1)=0;" it may stand no further right than column 19.
    EXPECT_EQ(caret.find_first_not_of(' '), caret.size() - 1) << c.statement;
    EXPECT_EQ(caret.back(), '^') << c.statement;
    EXPECT_LE(caret.size(), c.lines.back().size()) << c.statement;
    EXPECT_EQ(find_prefix(l, "  CHI-SQUARE ="), -1) << c.statement;
  }
}

TEST_F(ConstraintsZavcalc, InequalitiesAndGeneratedLimits) {
  struct Case {
    const char* statement;
    std::vector<std::string> lines;
    // Decides both the expected exit status and whether a chi-square line must appear.
    bool runs;
  } cases[] = {
      {" 0 < (E2,E2) > 10;",
       {" *** ERROR *** ILLEGAL FORM OF CONSTRAINT.  SEE THE MANUAL:", " 0<(E2,E2)>10;"},
       false},
      {" 5 < (E2,E2) < 1;",
       {" *** ERROR *** LOWER BOUND EXCEEDS UPPER BOUND IN THE CONSTRAINT:", " 5<(E2,E2)<1;"},
       false},
      {" (PEE) > 0.1;",
       {" THE FOLLOWING PARAMETER LIMITS WERE GENERATED:", std::string(46, '-'), "",
        "  0.1000     IS THE LOWER LIMIT FOR THESE FREE PARAMETERS-", " E1  ,E1   E2  ,E2   E3  ,E3"},
       true},
  };
  for (const Case& c : cases) {
    const auto l = job(d10_job(std::string("/INEQUALITIES\n") + c.statement + "\n"), c.runs ? 0 : 1);
    EXPECT_TRUE(has_block(l, c.lines)) << c.statement;
    // Comparing two truth values checks both directions: a refused job must print no chi-square,
    // an accepted one must.
    EXPECT_EQ(find_prefix(l, "  CHI-SQUARE =") >= 0, c.runs) << c.statement;
  }
}

TEST_F(ConstraintsZavcalc, SetCommandWithAnUnknownSubmatrix) {
  // Each call gives a complete job section with its own "/END" and inline matrix, so two results
  // can simply be concatenated. `spec` carries GROUPS=2 for the first group only.
  auto group = [](const std::string& title, const std::string& spec, const std::string& extra,
                  const std::string& matrix) {
    return "/TITLE\n " + title + "\n/SPECIFICATIONS\n VARIABLES=3; CASES=100; MATRIX=COVARIANCE;" + spec +
           "\n/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = *; E1 TO E3 = "
           "*;\n" +
           extra + "/MATRIX\n" + matrix + "/END\n";
  };
  const auto l =
      job(group("Group 1", " GROUPS=2;", "", " 1.0\n 0.5 1.0\n 0.4 0.3 1.0\n") +
              group("Group 2", "", "/CONSTRAINTS\n SET = PXX;\n", " 1.1\n 0.5 1.2\n 0.4 0.3 0.9\n"),
          1);
  const int head = find_line(l, " *** ERROR IN CONSTRAINTS SECTION");
  ASSERT_GE(head, 0);
  // The detail must come below the section heading, not merely somewhere in the report.
  EXPECT_GT(find_line(l, std::string(5, ' ') + " INVALID TAILING SUBMATRIX NAME AFTER \"P\"", head), head);
  EXPECT_EQ(find_prefix(l, "  CHI-SQUARE ="), -1);
}

}  // namespace
}  // namespace zav::testing
