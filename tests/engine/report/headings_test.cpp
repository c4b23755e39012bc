// Heading blocks, condition codes and the HTML copy of the report.
#include "report/headings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "report/condition_codes.h"
#include "report/interface_file.h"
#include "report_fixture.h"
#include "robust/fit_summary.h"

namespace zav {
namespace {

using testing::in_order;
using testing::ReportRun;

TEST(Headings, OneGroupWithoutMethodIsOneEmptyLine) {
  ReportRun r;
  // A value other than 0, so that the reset of the line count by GAJO can be seen.
  r.run.NLPAGE = 17;
  GAJO(r.run, 0, 0);
  EXPECT_EQ(r.listing(), std::vector<std::string>{""});
  EXPECT_EQ(r.run.NLPAGE, 0);
}

// The opposite of the test before: with the listing item off in replication 2 nothing is printed,
// and the line count must keep its 17 instead of being reset.
TEST(Headings, SkippedInRepeatedReplicationsWithoutListing) {
  ReportRun r;
  r.run.item(OUT_LISTING) = 0;
  r.run.SIMINF.CURREP = 2;
  r.run.NLPAGE = 17;
  GAJO(r.run, 3, 0);
  EXPECT_TRUE(r.listing().empty());
  EXPECT_EQ(r.run.NLPAGE, 17);
}

// Groups come in pairs of a within level and a between level. Group 3 of 4 is the within level of
// the second pair, which gives "GROUP  2" in the heading.
TEST(Headings, MultilevelGroupNamesItsLevelAndPair) {
  ReportRun r;
  r.run.NGRDEF = 4;
  r.run.IGROUP = 3;
  r.run.SPECIFICATIONS.MultilevelMode = kMultilevelML;
  // Titles are indexed from 0, so entry 2 belongs to group 3.
  r.run.CTLNAM.TITLE60[2] = "WITHIN GROUPS";
  GAJO(r.run, 0, 0);
  const auto lines = r.listing();
  ASSERT_EQ(lines.size(), 5u);
  // The title field is 60 wide: 13 characters and 47 blanks.
  EXPECT_EQ(lines[1], "  TITLE:   WITHIN GROUPS" + std::string(47, ' '));
  EXPECT_EQ(lines[3], "  MULTI-LEVEL ANALYSIS:  WITHIN-LEVEL FOR GROUP  2");
  EXPECT_EQ(lines[4], "");
}

TEST(Headings, TwoMultilevelGroupsHaveNoPairNumber) {
  ReportRun r;
  r.run.NGRDEF = 2;
  r.run.IGROUP = 2;
  r.run.SPECIFICATIONS.MultilevelMode = kMultilevelML;
  GAJO(r.run, 0, 0);
  const auto lines = r.listing();
  // With a single pair the level line is the last one; the empty line that closes the block with a
  // pair number is absent.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "  MULTI-LEVEL ANALYSIS: BETWEEN-LEVEL");
}

TEST(Headings, MethodTitles) {
  struct Case {
    // The first two are passed to GAJO as its second and third arguments and together choose the
    // title: 3 with 0 is maximum likelihood, 3 with 1 the reweighted elliptical solution. An
    // `itrelp` of 1 adds "LINEARIZED ESTIMATION" to the elliptical titles, 500 does not.
    int c, t, itrelp;
    const char* title;
  };
  const Case cases[] = {
      {3, 0, 500, "  MAXIMUM LIKELIHOOD SOLUTION (NORMAL DISTRIBUTION THEORY)"},
      {1, 0, 500, "  LEAST SQUARES SOLUTION (NORMAL DISTRIBUTION THEORY)"},
      {2, 0, 500, "  GENERALIZED LEAST SQUARES SOLUTION (NORMAL DISTRIBUTION THEORY)"},
      {4, 0, 500, "  GENERALIZED LEAST SQUARES SOLUTION (ARBITRARY DISTRIBUTION THEORY)"},
      {3, 1, 500, "  ITERATIVELY REWEIGHTED LEAST SQUARES SOLUTION (ELLIPTICAL DISTRIBUTION THEORY)"},
      {3, 1, 1,
       "  ITERATIVELY REWEIGHTED LEAST SQUARES SOLUTION (ELLIPTICAL DISTRIBUTION THEORY) LINEARIZED "
       "ESTIMATION"},
      {2, 1, 1,
       "  GENERALIZED LEAST SQUARES SOLUTION (ELLIPTICAL DISTRIBUTION THEORY) LINEARIZED ESTIMATION"},
  };
  // A new run for each case, so the listing holds one heading: the empty line and the title.
  for (const Case& c : cases) {
    ReportRun r;
    r.run.TECH.ITRELP = c.itrelp;
    GAJO(r.run, c.c, c.t);
    const auto lines = r.listing();
    ASSERT_EQ(lines.size(), 2u) << c.title;
    EXPECT_EQ(lines[1], c.title);
  }
}

// -3 prints the same title as 3. The sign alone suppresses the population line, although two
// groups are defined.
TEST(Headings, NegativeMethodCodeLeavesOutThePopulationLine) {
  ReportRun r;
  r.run.NGRDEF = 2;
  r.run.IGROUP = 2;
  GAJO(r.run, -3, 0);
  const auto lines = r.listing();
  EXPECT_EQ(testing::find_line(lines, "  MULTIPLE POPULATION ANALYSIS, INFORMATION IN GROUP  2"), -1);
  EXPECT_EQ(lines.back(), "  MAXIMUM LIKELIHOOD SOLUTION (NORMAL DISTRIBUTION THEORY)");
}

// CONDIT on a one-factor model of 2 variables: parameters in Phi, Gamma,
// Beta order; names in DBLAB cells.
struct ConditionCase {
  // One code per parameter, where -20 marks a regular one. Each case below has a single parameter
  // that differs, either the first or the third.
  std::vector<std::int32_t> status;
  // Counts that split the parameters in order: the first `nfphi` belong to Phi, the next `nfgam`
  // to Gamma and what is left to Beta.
  std::int32_t nfphi, nfgam;
  const char* text;  // the line of the first parameter
};

TEST(ConditionCodes, BoundSidesFollowTheStoredForm) {
  // The third parameter shows the rule: with counts 2 and 2 it is in Gamma and code 21 is the
  // lower bound, with 2 and 0 it is in Beta and the same 21 is the upper bound. Beta is stored
  // with its sign reversed, so a lower bound of the stored value is an upper bound of the printed
  // one.
  const ConditionCase cases[] = {
      {{-20, -20, 21, -20}, 2, 2, "CONSTRAINED AT LOWER BOUND"},  // a Gamma parameter at its lower bound
      {{-20, -20, 21, -20}, 2, 0, "CONSTRAINED AT UPPER BOUND"},  // a Beta parameter: I - B form
      {{22, -20, -20, -20}, 2, 2, "CONSTRAINED AT UPPER BOUND"},  // Phi upper
      {{-20, -20, 22, -20}, 2, 0, "CONSTRAINED AT LOWER BOUND"},  // Beta upper of the stored value
      {{0, -20, -20, -20}, 2, 2, "LINEARLY DEPENDENT ON OTHER PARAMETERS"},
      {{50, -20, -20, -20}, 2, 2, "LINEARLY DEPENDENT ON OTHER PARAMETERS"},  // excluded is no bound
  };
  for (const ConditionCase& c : cases) {
    ReportRun r;
    r.run.BWVARS.NFREE = 4;
    r.run.BWVARS.NFPHI = c.nfphi;
    r.run.BWVARS.NFGAM = c.nfgam;
    // Eight characters per parameter, two names of four each, so parameter j starts at 8 * j.
    const char names[] = "  E1E1    E2E2    V1F1    V2F1  ";
    std::int32_t flag = 0;
    CONDIT(r.run, c.status.data(), nullptr, names, flag, 0, 3);
    EXPECT_EQ(flag, 1);
    const auto lines = r.listing();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "  PARAMETER        CONDITION CODE");
    // Index of the parameter that differs: if the first one is regular it must be the third.
    const int j = c.status[0] == -20 ? 2 : 0;
    // The text before the condition takes 2 + 4 + 1 + 4 + 8 = 19 columns.
    EXPECT_EQ(lines[2].substr(0, 19), "  " + std::string(names + 8 * j, 4) + "," +
                                          std::string(names + 8 * j + 4, 4) + std::string(8, ' '));
    EXPECT_EQ(lines[2].substr(19), c.text);
  }
}

TEST(ConditionCodes, RegularSolutionInBothLineSizesAndTheInterfaceFile) {
  for (int jprout : {1, 0}) {
    ReportRun r;
    r.open_interface();
    r.run.PRTINF.JPROUT = jprout;
    r.run.BWVARS.NFREE = 2;
    const std::int32_t status[2] = {-20, -20};
    // Starts at 1 to show that CONDIT clears the flag for a regular solution and does not merely
    // leave it alone.
    std::int32_t flag = 1;
    CONDIT(r.run, status, nullptr, "  E1E1    E2E2  ", flag, 0, 3);
    EXPECT_EQ(flag, 0);
    const auto lines = r.listing();
    const std::string one =
        "  PARAMETER ESTIMATES APPEAR IN ORDER.  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING OPTIMIZATION.";
    if (jprout == 1) {
      EXPECT_EQ(lines,
                (std::vector<std::string>{"", "  PARAMETER ESTIMATES APPEAR IN ORDER,",
                                          "  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING OPTIMIZATION."}));
    } else {
      EXPECT_EQ(lines, (std::vector<std::string>{"", one}));
    }
    // Expected alike in both passes: the record has the one-line message even when the listing
    // splits it.
    EXPECT_EQ(r.interface_lines(),
              (std::vector<std::string>{">CONDITION CODE INFORMATION",
                                        "C132" + std::string(10, ' ') + "-1" + std::string(7, ' ') + "1", "",
                                        one}));
  }
}

TEST(ConditionCodes, HeadingBlockAfterEvery56Lines) {
  ReportRun r;
  r.run.BWVARS.NFREE = 57;
  // With all 57 parameters in Phi, code 21 reads as the lower bound for each of them.
  r.run.BWVARS.NFPHI = 57;
  std::vector<std::int32_t> status(57, 21);
  std::string names;
  for (int k = 0; k < 57; ++k) names += "  E1E1  ";
  std::int32_t flag = 0;
  CONDIT(r.run, status.data(), nullptr, names.data(), flag, 0, 3);
  const auto lines = r.listing();
  // empty, heading, 56 parameter lines, heading block (empty + title), 57th line, closing block.
  ASSERT_GE(lines.size(), 62u);
  // Index 0 is the empty line, 1 the heading and 2 to 57 are the 56 parameter lines. The repeated
  // heading block takes 58 and 59, which puts the last parameter at 60.
  EXPECT_EQ(lines[58], "");
  EXPECT_EQ(lines[59], "  MAXIMUM LIKELIHOOD SOLUTION (NORMAL DISTRIBUTION THEORY)");
  EXPECT_EQ(lines[60], "    E1,E1          CONSTRAINED AT LOWER BOUND");
}

TEST(ConditionCodes, ConstraintNotes) {
  ReportRun r;
  r.run.BWVARS.NFREE = 1;
  r.run.BWVARS.NCONST = 3;
  const std::int32_t status[1] = {-20};
  // The two codes of 30 are counted in the note and the -30 is not. Dependent constraints are no
  // failure, so the flag stays 0 and the message that all constraints were imposed still appears.
  const std::int32_t cstatus[3] = {30, 30, -30};
  std::int32_t flag = 0;
  CONDIT(r.run, status, cstatus, "  E1E1  ", flag, 0, 3);
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(in_order(r.listing(), {"  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED", "",
                                     "  NOTE:   2 CONSTRAINTS APPEAR TO BE LINEARLY DEPENDENT.",
                                     std::string(12, ' ') + "THE DEGREES OF FREEDOM HAVE BEEN ADJUSTED."}));
}

// The counterpart to the dependent constraints: a code of 7 counts as a failure and raises the
// flag, though the parameter itself is regular.
TEST(ConditionCodes, ConstraintNotImposedSetsTheFlag) {
  ReportRun r;
  r.run.BWVARS.NFREE = 1;
  r.run.BWVARS.NCONST = 1;
  const std::int32_t status[1] = {-20};
  const std::int32_t cstatus[1] = {7};
  std::int32_t flag = 0;
  CONDIT(r.run, status, cstatus, "  E1E1  ", flag, 0, 3);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(in_order(r.listing(), {"      1        EQUALITY CONSTRAINTS COULD NOT BE IMPOSED"}));
}

TEST(ConditionCodes, SeveralGroupNotesAndTheirRecord) {
  ReportRun r;
  r.open_interface();
  r.run.MixtureState = 1;  // no fit summary of all groups
  PstatArguments args;
  // The 2 among the arguments returns in the note as the number of degrees of freedom adjusted.
  OUTG(r.run, args, 0, 2, 0, 3, 4);
  EXPECT_TRUE(in_order(r.listing(), {"  STATISTICS FOR MULTIPLE POPULATION ANALYSIS", "",
                                     "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED", "",
                                     "  NOTE: CONSTRAINTS APPEAR TO BE LINEARLY DEPENDENT.",
                                     "     2 DEGREE(S) OF FREEDOM ADJUSTED"}));
  const auto zvi = r.interface_lines();
  ASSERT_GE(zvi.size(), 2u);
  EXPECT_EQ(zvi[0], ">STATISTICS FOR MULTIPLE POPULATION ANALYSIS");
  EXPECT_EQ(zvi[1], "C132" + std::string(10, ' ') + "-1" + std::string(7, ' ') + "1");
  // The notes go to the interface file as well as to the listing.
  EXPECT_TRUE(in_order(zvi, {"     2 DEGREE(S) OF FREEDOM ADJUSTED"}));
}

TEST(Html, CopyEscapesReportTextAndKeepsItsOwnTags) {
  // Kept so that the working directory can be put back at the end, since later tests in the same
  // process share it.
  const std::string cwd = std::filesystem::current_path().string();
  ReportRun r;
  // FILE.HTM has no path of its own and is expected in the run's directory, hence the move there
  // before the copy is started.
  std::filesystem::current_path(r.run.units.private_dir());
  // The first argument after the run selects the step: 0 starts the copy, 17 sets the summary's
  // anchor and -1 ends the report.
  HTMWRI(r.run, 0);
  HTMWRI(r.run, 0);  // a second call changes nothing
  report(r.run, " CFA4 <B> & C");
  report_blank(r.run);
  HTMWRI(r.run, 17);
  report(r.run, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML    ");
  HTMWRI(r.run, 17);  // once per run
  HTMWRI(r.run, 30);  // no such anchor
  const std::string html_path = r.run.units.private_dir() + "/x.htm";
  // Closes the report and completes the copy, so it has to come before the files are read back.
  HTMWRI(r.run, -1);
  EXPECT_FALSE(r.run.units.is_open(r.run.IOUNIT.report));
  const auto out = testing::read_lines(r.listing_path());
  int anchors = 0;
  for (const auto& l : out) anchors += l == "<A NAME=\"FITSUMRY\"></A>";
  // Two calls with 17 and one with 30 were made, and still one anchor line is in the report.
  EXPECT_EQ(anchors, 1);
  EXPECT_EQ(out[0], " CFA4 <B> & C");  // the report stays as written
  const auto html = testing::read_lines(html_path);
  ASSERT_FALSE(html.empty());
  EXPECT_EQ(html[0], "<HTML><HEAD>" + std::string(121, ' '));
  EXPECT_TRUE(in_order(html, {"<LI><A HREF=\"#FITSUMRY\">GOODNESS OF FIT SUMMARY" + std::string(27, ' ') +
                              "</A>" + std::string(133 - 78, ' ')}));
  // The padding is counted on the 13 characters of the unescaped title, not on the escaped text.
  // The entities add 3 + 3 + 4 = 10, so this line is 143 long.
  const std::string echo = " CFA4 &lt;B&gt; &amp; C" + std::string(133 - 13, ' ');
  const std::string x = "</PRE>" + std::string(127, ' ');
  const std::string o = "<PRE>" + std::string(128, ' ');
  const int e = testing::find_line(html, echo);
  ASSERT_GE(e, 0);
  // From the title on: the blank report line, then the notice between the tags that leave and
  // re-enter preformatted text, then the anchor, which begins by leaving it again.
  EXPECT_EQ(html[e + 1], std::string(133, ' '));
  EXPECT_EQ(html[e + 2], x);
  EXPECT_EQ(html[e + 3].rfind("<LI>FOR ANNOUNCEMENTS, WORKSHOPS, PROGRAM UPDATES, ETC. GO TO ", 0), 0u);
  EXPECT_EQ(html[e + 4], o);
  EXPECT_EQ(html[e + 5], x);  // the anchor lines, unescaped
  int notices = 0;
  for (const auto& l : html) {
    notices += l.rfind("<LI>FOR ANNOUNCEMENTS", 0) == 0;
    // Lines with an entity are longer than 133, as the title line shows, and are exempt.
    if (l.find('&') == std::string::npos) {
      EXPECT_EQ(l.size(), 133u) << l;
    }
  }
  EXPECT_EQ(notices, 1);
  const auto contents = testing::read_lines(r.run.units.private_dir() + "/FILE.HTM");
  ASSERT_FALSE(contents.empty());
  // This file's first line has no padding, unlike that of x.htm.
  EXPECT_EQ(contents[0], "<HTML><HEAD>");
  std::filesystem::current_path(cwd);
}

// No call with 0 comes first, so no copy is active: 17 must not put an anchor into the report, and
// -1 just closes it.
TEST(Html, WithoutHtmlTheEndOnlyClosesTheReport) {
  ReportRun r;
  report(r.run, "LINE");
  HTMWRI(r.run, 17);
  HTMWRI(r.run, -1);
  EXPECT_FALSE(r.run.units.is_open(r.run.IOUNIT.report));
  EXPECT_EQ(testing::read_lines(r.listing_path()), std::vector<std::string>{"LINE"});
}

}  // namespace
}  // namespace zav
