// The cross-section consistency checks and the notes of the specification
// rules that phase 1 writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase1_fixture.h"
#include "reader/phase1_sections.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::GroupLists;
using testing::ReaderRun;
using testing::set_group;

// Checks of phase 1 are run one at a time here on hand-built groups, without reading a command
// text. A test makes a ReaderRun on empty text, fills the variable lists with set_group, passes
// code arrays to the check, and reads the outcome from NERR and the report lines. In the code
// arrays a positive number is a free parameter, -1 a coefficient fixed at 1 and 0 no coefficient.
// The arrays must match the group's lists, since rows and columns follow the order of those lists.
// Table cases build a new ReaderRun each, because errors and report lines add up within a run.
const std::string k15(15, ' ');

TEST(Corcov, CorrelationBecomesCovariance) {
  // r = 0.5 with standard deviations 2 and 3: 2*2, 0.5*2*3, 3*3.
  double m[3] = {1.0, 0.5, 1.0};
  const double sd[2] = {2.0, 3.0};
  // The scaling is done in place on the packed lower triangle, ordered (1,1), (2,1), (2,2), so two
  // variables take three elements.
  CORCOV(m, sd, 2);
  EXPECT_DOUBLE_EQ(m[0], 4.0);
  EXPECT_DOUBLE_EQ(m[1], 3.0);
  EXPECT_DOUBLE_EQ(m[2], 9.0);
}

TEST(Okvars, VariablesBeyondTheDataButNeverTheConstant) {
  ReaderRun r("");
  zav::Run& run = r.run();
  // The six lists are dependent V's, dependent F's, independent V's, independent F's, E's and D's.
  // With ten variables read, V11 on the dependent side and V12 on the independent side are out of
  // range, while V999 is the constant and is exempt.
  set_group(run, 1, GroupLists{{2, 11}, {}, {1, 12, 999}, {}, {1, 2}, {}});
  OKVARS(run, 10);
  EXPECT_EQ(run.NERR, 2);
  EXPECT_EQ(r.count_lines(" *** ERROR *** VARIABLE NUMBER  11, A DEPENDENT VARIABLE,"), 1);
  EXPECT_EQ(r.count_lines(" *** ERROR *** VARIABLE NUMBER  12, AN INDEPENDENT VARIABLE,"), 1);
  // Both messages share this continuation line, so it appears once for each of the two bad
  // variables.
  EXPECT_EQ(r.count_lines(k15 + "EXCEEDS THE NUMBER OF VARIABLES READ."), 2);
  EXPECT_EQ(r.report_text().find("999"), std::string::npos);
}

TEST(Okbntrn, WrongShapeGivesBothErrorsAndOneClosingLine) {
  ReaderRun r("");
  zav::Run& run = r.run();
  // Two dependent V's, a factor and one error term: M = 2, N = V3, F1, E1.
  set_group(run, 1, GroupLists{{1, 2}, {}, {3}, {1}, {1}, {}});
  // The columns are V3 = (1, 2), F1 = (3, 4) and E1 = (-1, 0). Two rows break the rule of one
  // dependent variable, and the F1 column breaks the rule against factors.
  std::vector<std::int32_t> isg = {1, 2, 3, 4, -1, 0};  // column-major 2 x 3
  OKBNTRN(run, isg.data());
  EXPECT_EQ(run.NERR, 2);
  EXPECT_EQ(r.count_lines(" *** ERROR *** A BINARY OR TRINARY MODEL MUST HAVE EXACTLY ONE"), 1);
  EXPECT_EQ(r.count_lines(" *** ERROR *** A BINARY OR TRINARY MODEL MUST HAVE NO FACTORS OR DISTURBANCES."),
            1);
  // The closing line is written once per call, not once per error.
  EXPECT_EQ(r.count_lines(" MODEL FIT IS ABORTED BECAUSE OF ERRORS."), 1);

  ReaderRun good("");
  // The accepted shape: V1 alone is dependent, V2 and V3 are its predictors and E1 its error, so
  // the code matrix is 1 x 3.
  set_group(good.run(), 1, GroupLists{{1}, {}, {2, 3}, {}, {1}, {}});
  std::vector<std::int32_t> ok = {1, 2, -1};
  OKBNTRN(good.run(), ok.data());
  EXPECT_EQ(good.run().NERR, 0);
  EXPECT_EQ(good.count_lines(" MODEL FIT IS ABORTED BECAUSE OF ERRORS."), 0);
}

// ERRMOM over the combinations of analysis, data kind and means sections.
struct MomentCase {
  const char* name;
  bool v999;
  // IANALY is 1 for a moment analysis and 0 for covariances. INDATA is 3 for raw data, 1 for a
  // covariance matrix and 4 for correlations. IMNSD is 1 when means were given.
  int ianaly, indata, imnsd;
  // IANALY is compared after the call as well, because ERRMOM may change it: V999 with raw data
  // turns 0 into 1.
  int expect_ianaly, expect_nerr;
  const char* line;  // a line that must appear (empty: no message at all)
};

TEST(Errmom, MeanStructureRules) {
  const MomentCase cases[] = {
      {"covariance with raw data assumes moments", true, 0, 3, 0, 1, 0,
       "               ANALYSIS = MOMENT; ASSUMED."},
      {"covariance matrix without means fails", true, 0, 1, 0, 0, 1,
       " *** ERROR *** V999 FOUND, BUT ANALYSIS=MOMENT; IS NOT SPECIFIED."},
      {"moments from a matrix with means pass", true, 1, 1, 1, 1, 0, ""},
      {"moments from a matrix without means", true, 1, 1, 0, 1, 1,
       " *** ERROR *** MEANS REQUIRED IN THIS ANALYSIS BUT NO /MEAN SECTION FOUND."},
      {"moments without V999", false, 1, 3, 0, 1, 1,
       " *** ERROR *** ANALYSIS=MOMENT; FOUND, BUT V999 IS NOT SPECIFIED."},
      {"covariances from correlations need deviations", false, 0, 4, 0, 0, 1,
       " *** ERROR *** TO ANALYZE THE COVARIANCE MATRIX FROM"},
  };
  for (const MomentCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    zav::Run& run = r.run();
    GroupLists l{{1, 2}, {}, {}, {1}, {1, 2}, {}};
    if (c.v999) l.iv = {999};
    set_group(run, 1, l);
    run.SPECIFICATIONS.IANALY = c.ianaly;
    run.SPECIFICATIONS.INDATA = c.indata;
    run.IMNSD = c.imnsd;
    // N depends on the case: F1, E1 and E2 give 3, and V999 makes it 4. It has to be read after
    // set_group, so that the packed Phi codes get 6 or 10 elements and the Gamma codes 2 x N.
    const int n = run.BWVARS.N;
    std::vector<std::int32_t> isp(static_cast<std::size_t>(n * (n + 1) / 2), 0);
    std::vector<std::int32_t> isg(static_cast<std::size_t>(2 * n), 0);
    int saturation = 0;
    ERRMOM(run, isp.data(), isg.data(), 0, 1, saturation, 0);
    EXPECT_EQ(run.SPECIFICATIONS.IANALY, c.expect_ianaly);
    EXPECT_EQ(run.NERR, c.expect_nerr);
    if (*c.line) {
      EXPECT_EQ(r.count_lines(c.line), 1) << r.report_text();
    } else {
      // An empty expected line is the stricter case: the report must hold nothing at all, not even
      // a blank line.
      EXPECT_EQ(r.report_lines().size(), 0u) << r.report_text();
    }
  }
}

// Same analysis and data kind as the first case of the table above, which expects NERR to stay 0.
// The ERROR line is therefore printed without being counted when moments can be assumed. This test
// fixes the order of the lines: a blank, the error, then the assumption.
TEST(Errmom, AssumedMomentsFollowTheError) {
  ReaderRun r("");
  zav::Run& run = r.run();
  set_group(run, 1, GroupLists{{1}, {}, {999}, {}, {1}, {}});
  run.SPECIFICATIONS.IANALY = 0;
  run.SPECIFICATIONS.INDATA = 3;
  std::vector<std::int32_t> isp(3, 0), isg(2, 0);
  int saturation = 0;
  ERRMOM(run, isp.data(), isg.data(), 0, 1, saturation, 0);
  const std::vector<std::string> lines = r.report_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " *** ERROR *** V999 FOUND, BUT ANALYSIS=MOMENT; IS NOT SPECIFIED.");
  EXPECT_EQ(lines[2], "               ANALYSIS = MOMENT; ASSUMED.");
}

TEST(Secord, FactorOnlyLoadingOnFactors) {
  ReaderRun r("");
  zav::Run& run = r.run();
  // F1 (independent) loads only on the dependent factor F2; V1 and V2 load
  // on F2.
  set_group(run, 1, GroupLists{{1, 2}, {2}, {}, {1}, {1, 2}, {1}});
  const int m = 3, n = 4;  // dependent V1 V2 F2; independent F1 E1 E2 D1
  std::vector<std::int32_t> isg(static_cast<std::size_t>(m * n), 0), isb(static_cast<std::size_t>(m * m), 0);
  // Column-major with zero-based indices, [column * m + row]: column 0 is F1 and row 2 is F2, the
  // third dependent variable.
  isg[0 * m + 2] = 1;  // F2 on F1
  isb[2 * m + 0] = 1;  // V1 on F2
  isb[2 * m + 1] = 2;  // V2 on F2
  // Starting from -1 shows that SECORD sets the flag itself. The second call reuses the variable,
  // so it must also bring a 1 back to 0.
  int flag = -1;
  SECORD(run, isg.data(), isb.data(), flag);
  EXPECT_EQ(flag, 1);

  // The same measured variables directly on F1: first order.
  std::vector<std::int32_t> isg2(static_cast<std::size_t>(m * n), 0),
      isb2(static_cast<std::size_t>(m * m), 0);
  // V1 now loads on F1 and F2 no longer does, so F1 reaches a measured variable directly. V2 stays
  // on F2.
  isg2[0 * m + 0] = 1;
  isb2[2 * m + 1] = 2;
  SECORD(run, isg2.data(), isb2.data(), flag);
  EXPECT_EQ(flag, 0);
}

TEST(Chkcon, BoundOrConstraintOnADeterminedParameter) {
  // V1 = F1 + E1 with the E1 coefficient fixed: the E1 variance is
  // determined in a correlation structure.
  struct Case {
    const char* name;
    // Lower bound of parameter 2, the E1 variance. Zero is the default for a variance, so only
    // another value counts as a bound set by the user.
    float lower;
    float coefficient;  // of parameter 2 (the E1 variance) in the one constraint row
    int expect_nerr;
  };
  const Case cases[] = {
      {"default bounds, no constraint", 0.0f, 0.0f, 0},
      {"a lower bound", 0.1f, 0.0f, 1},
      {"an equality constraint", 0.0f, 1.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    zav::Run& run = r.run();
    set_group(run, 1, GroupLists{{1}, {}, {}, {1}, {1}, {}}, nullptr, 3);
    // Phi parameters are numbered before Gamma parameters. With two free variances the loading,
    // code 1 in Gamma, is parameter 3, and the bounds and constraint arrays below are indexed in
    // that order.
    run.BWVARS.NFPHI = 2;
    run.BWVARS.NFGAM = 1;
    const std::int32_t isp[3] = {1, 0, 2};  // F1 variance, E1 variance
    const std::int32_t isg[2] = {1, -1};    // V1 on F1 (free), E1 fixed at 1
    const float big = 1.0e30f;
    const float lower[3] = {0.0f, c.lower, -big};
    const float upper[3] = {big, big, big};
    // One constraint row over three parameters. When all its coefficients are zero the row
    // involves no parameter, so the first two cases have in effect no constraint.
    const float constraints[3] = {0.0f, c.coefficient, 0.0f};
    CHKCON(run, isp, isg, lower, upper, constraints, 1, 3, big);
    EXPECT_EQ(run.NERR, c.expect_nerr);
    const std::string text = r.report_text();
    // Tested in both directions: the message must be there when an error is expected and absent
    // when it is not.
    EXPECT_EQ(text.find(" IN GROUP  1 IS FUNCTIONALLY DEPENDENT") != std::string::npos, c.expect_nerr == 1)
        << text;
    if (c.expect_nerr == 1) {
      EXPECT_NE(text.find(" *** ERROR *** PARAMETER   E1,E1   IN GROUP  1"), std::string::npos) << text;
      EXPECT_EQ(r.count_lines(k15 + "EQUALITY AND INEQUALITY CONSTRAINTS."), 1);
    }
  }
}

TEST(SpecificationNotes, CasesAssumedAndNoMethod) {
  ReaderRun r("");
  zav::Run& run = r.run();
  // The order of the two calls fixes the line indices checked below. The warning does not raise
  // NERR, so the total is 1, from the missing method alone.
  warn_cases_assumed(run);
  report_no_method(run);
  const std::vector<std::string> lines = r.report_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], " *** WARNING *** THE NUMBER OF CASES WAS NOT SPECIFIED.  THE INPUT MATRIX");
  EXPECT_EQ(lines[2], std::string(17, ' ') + "IS ANALYZED AS IF IT CAME FROM 100 CASES.");
  EXPECT_EQ(lines[4], " *** ERROR *** NO ESTIMATION METHOD WAS CHOSEN.  CHECK THE METHOD STATEMENT.");
  EXPECT_EQ(run.NERR, 1);
}

}  // namespace
}  // namespace zav
