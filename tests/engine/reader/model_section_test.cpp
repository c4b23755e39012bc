// The /MODEL expansion: generated /VARIANCES, /EQUATIONS and /COVARIANCES
// in the report and on the interface file, the scale of unscaled factors,
// the covariance commands, the CV/RM forms, the .zvq request and the
// errors of the section; and the bounded writers of generated text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prepass_fixture.h"
#include "reader/model_sections.h"

namespace zav {
namespace {

using testing::PrepassRun;

// The model text needs no closing newline, as one is added before /END.
std::string job(const std::string& specs, const std::string& model) {
  return "/TITLE\n T\n/SPECIFICATIONS\n" + specs + "\n/MODEL\n" + model + "\n/END\n";
}
const std::string kCov = " CASES=100; VARIABLES=6; MATRIX=COVARIANCE;";

// Lines expected in this order (each after the previous one).
void expect_in_order(PrepassRun& t, const std::vector<std::string>& lines) {
  int at = 0;
  for (const std::string& l : lines) {
    const int found = t.find_line(l, at);
    ASSERT_GE(found, 0) << "missing or out of order: [" << l << "]\n" << t.report_text();
    at = found + 1;
  }
}

// F1 has no VAR command, so its first loading is fixed at 1 to give it a scale. This replaces the
// .8* asked for V1, while V2 and V3 keep it as a free start value.
TEST(ModelSection, OnCommandFixesTheFirstLoadingOfAnUnscaledFactor) {
  PrepassRun t(job(kCov, " (V1,V2,V3) ON F1 = .8*;"));
  t.prepass();
  EXPECT_EQ(t.run().NERR, 0) << t.report_text();
  expect_in_order(t, {" MODEL SECTION GENERATED THESE SECTIONS:", " /EQUATIONS", "  V1=1F1+E1;",
                      "  V2=.8*F1+E2;", "  V3=.8*F1+E3;"});
  // No command asks for a variance, so the section is left out altogether.
  EXPECT_EQ(t.find_line(" /VARIANCES"), -1);
  // The interface file holds the same block.
  const std::vector<std::string> zvi = t.interface_lines();
  const std::string c75 = "C75" + std::string(11, ' ') + "-1" + std::string(7, ' ') + "1";
  bool block = false;
  // The four lines must follow each other directly. On the interface file they lack the report's
  // leading blanks, and the caption starts with ">".
  for (std::size_t i = 0; i + 3 < zvi.size(); ++i)
    if (zvi[i] == ">MODEL SECTION GENERATED THESE SECTIONS:" && zvi[i + 1] == c75 &&
        zvi[i + 2] == "/EQUATIONS" && zvi[i + 3] == "V1=1F1+E1;")
      block = true;
  EXPECT_TRUE(block);
}

// VAR without a value fixes the variance at 1.0. F1 then has its scale, so V1 keeps its free .8*.
// The command is typed after ON, yet it also decides the loadings, and /VARIANCES is generated
// first.
TEST(ModelSection, FixedVarianceKeepsEveryLoadingFree) {
  PrepassRun t(job(kCov, " (V1,V2,V3) ON F1 = .8*; VAR F1;"));
  t.prepass();
  expect_in_order(t, {" /VARIANCES", "  F1=1.0;", " /EQUATIONS", "  V1=.8*F1+E1;"});
}

// No value means fixed at 1.0, a star means free with that start value, and a bare number means
// fixed. A TO range is passed on with its blanks removed, and a list in parentheses loses them.
TEST(ModelSection, VarianceCommandForms) {
  struct Case {
    const char* command;
    const char* generated;
  } cases[] = {{" VAR F1 TO F3;", "  F1TOF3=1.0;"},
               {" VAR F1 TO F3 = 2*;", "  F1TOF3=2*;"},
               {" VAR (E1,E2) = .5;", "  E1,E2=.5;"}};
  for (const Case& c : cases) {
    PrepassRun t(job(kCov, std::string(" (V1,V2) ON F1; ") + c.command));
    t.prepass();
    EXPECT_TRUE(t.has_line(c.generated)) << c.command << "\n" << t.report_text();
  }
}

// The residual takes the number of its variable, so both numbers in an equation grow to four
// digits.
TEST(ModelSection, NumbersOfFourDigitsAreWrittenWhole) {
  PrepassRun t(job(" CASES=100; VARIABLES=1200; MATRIX=COVARIANCE;", " (V1000,V1001) ON F1;"));
  t.prepass();
  EXPECT_TRUE(t.has_line("  V1000=1F1+E1000;")) << t.report_text();
  EXPECT_TRUE(t.has_line("  V1001=*F1+E1001;"));
}

TEST(ModelSection, NegativeStartValueDropsThePlus) {
  // V1 and V4 already give F1 and F2 their scale, so both loadings of V6 keep the start value. The
  // sign of the second -.5 takes the place of the "+" that would join the terms.
  PrepassRun t(job(kCov, " (V1,V2,V3) ON F1; (V4,V5) ON F2; (V6) ON (F1,F2) = -.5*;"));
  t.prepass();
  EXPECT_TRUE(t.has_line("  V6=-.5*F1-.5*F2+E6;")) << t.report_text();
  EXPECT_TRUE(t.has_line("  V1=1F1+E1;"));
  EXPECT_TRUE(t.has_line("  V4=1F2+E4;"));
}

// Three variables give 3 * 2 / 2 = 3 pairs, written as a lower triangle with the higher number
// first. Each row has its own line, so V3 with V1 and V3 with V2 share one.
TEST(ModelSection, CovarianceCommands) {
  PrepassRun t(job(kCov, " (V4) ON (V1,V2,V3); COV (V1,V2,V3) = .3*;"));
  t.prepass();
  EXPECT_EQ(t.run().NERR, 0) << t.report_text();
  expect_in_order(t, {" /COVARIANCES", "  V2,V1=.3*;", "  V3,V1=.3*;V3,V2=.3*;"});
  EXPECT_TRUE(t.run().COVON);
}

// FF is spelled out pair by pair for the three factors of the model, while EE becomes a single
// range over the residuals E1 to E6.
TEST(ModelSection, CovarianceOfFactorPairsAndErrorRanges) {
  PrepassRun t(job(kCov, " (V1,V2) ON F1; (V3,V4) ON F2; (V5,V6) ON F3; COV FF, EE;"));
  t.prepass();
  expect_in_order(t, {" /COVARIANCES", "  F2,F1=*;", "  F3,F1=*;F3,F2=*;", "  E1-E6=*;"});
}

// COV crosses its two lists, giving 2 * 2 = 4 statements with one line for each member of the
// first list. PCOV pairs by position, E1 with E3 and E2 with E4, so its lists must be equally
// long.
TEST(ModelSection, TwoListCommands) {
  PrepassRun t(job(kCov, " (V1,V2) ON F1; (V3,V4) ON F2; (V1,V2) COV (V3,V4) = 0; (E1,E2) PCOV (E3,E4);"));
  t.prepass();
  expect_in_order(t, {"  V1,V3=0;V1,V4=0;", "  V2,V3=0;V2,V4=0;", "  E1,E3=*;", "  E2,E4=*;"});
}

TEST(ModelSection, CommandErrors) {
  struct Case {
    const char* model;
    const char* echoed;
    const char* message;
    // How often the heading, the echoed command and the message are each expected. The undefined
    // keyword is reported twice, the other errors once.
    int headings;
  } cases[] = {
      {" (V4) ON (V1,V2,V3); (V1,V2) PCOV (V3);", "(V1,V2)PCOV(V3);",
       " ERROR: THE LISTS IN THE PCOV-COMMAND ARE NOT THE SAME LENGTH.", 1},
      {" (V4) ON F1; XY=1;", "XY=1;", " ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS.", 2},
      {" (V4) ON (E1);", "(V4)ON(E1);", " ERROR: \"ON\" COMMAND MAY NOT HAVE E- OR D-RESIDUALS.", 1},
      {" (V4) ON F1; COV FF, V1;", "COVFF,V1;",
       " ERROR: THIS COV-COMMAND MAY NOT INCLUDE INDIVIDUAL VARIABLES,", 1},
      {" (V4) ON F1; PCOV (V1) (V2);", "PCOV(V1)(V2);",
       " ERROR: PCOV MAY ONLY APPEAR BETWEEN TWO LISTS IN PARENTHESES.", 1},
  };
  for (const Case& c : cases) {
    PrepassRun t(job(kCov, c.model));
    t.prepass();
    EXPECT_GT(t.run().NERR, 0) << c.model;
    EXPECT_EQ(t.count_lines(" *** ERROR IN MODEL SECTION"), c.headings) << c.model << "\n" << t.report_text();
    // The command is echoed without its blanks, ending in its ";".
    EXPECT_EQ(t.count_lines(std::string(10, ' ') + c.echoed), c.headings) << c.model;
    EXPECT_EQ(t.count_lines(std::string(14, ' ') + c.message), c.headings) << c.model;
  }
}

TEST(ModelSection, EquationFormatFileIsNamedAfterTheCommandFile) {
  // The folder name holds a "."; only the extension of the file is cut.
  PrepassRun t(job(kCov, " EQ; (V1,V2,V3) ON F1; EQ;"));
  const std::string folder = t.dir() + "/proj.v2";
  t.run().ModelFileName = folder + "/m.zav";
  // The name is padded with blanks to 256 characters, so the extension has to be found before the
  // padding.
  t.run().ModelFileName.resize(256, ' ');
  t.prepass();
  // EQ is given twice in the section but is announced once.
  EXPECT_EQ(t.count_lines(" NOTE.  A MODEL FILE WITH EQUATION FORMAT AND OPTIMAL PARAMETER ESTIMATES"), 1);
  EXPECT_TRUE(t.has_line(" WILL BE CREATED ON " + folder + "/m.zvq")) << t.report_text();
  EXPECT_EQ(t.run().PRTINF.IRTEST, 1);
  EXPECT_EQ(zvq_name("/d/proj.v2/m.zav"), "/d/proj.v2/m.zvq");
  // The only "." is in the folder name, so nothing is cut: the trailing blanks go and .zvq is
  // appended.
  EXPECT_EQ(zvq_name("/d/proj.v2/model     "), "/d/proj.v2/model.zvq");
}

// A group whose entries reach 1000 words cannot take a generated section:
// its slot could not be packed as C x 1000 + D.
TEST(ModelSection, TooManyCommandsForGeneratedSections) {
  // One thousand SET statements in a later section fill the group's entries, although the /MODEL
  // section itself is short.
  std::string lm = "/LMTEST\n";
  for (int i = 0; i < 1000; ++i) lm += " SET=PVV;\n";
  PrepassRun t("/TITLE\n T\n/SPECIFICATIONS\n" + kCov + "\n/MODEL\n (V1,V2,V3) ON F1;\n" + lm + "/END\n");
  t.prepass();
  EXPECT_GT(t.run().NERR, 0);
  EXPECT_TRUE(t.has_line(" *** ERROR *** IN GROUP  1 THERE ARE MORE THAN 999 COMMANDS.")) << t.report_text();
  EXPECT_TRUE(t.has_line(std::string(13, ' ') +
                         " TO RUN THIS MODEL, USE THE GENERATED SECTIONS ABOVE INSTEAD OF /MODEL"));
  // The caption must be absent too, so that the report does not announce sections the group cannot
  // take.
  EXPECT_EQ(t.find_line(" MODEL SECTION GENERATED THESE SECTIONS:"), -1);
}

// The CV and RM forms under their ANALYSIS codes.
TEST(ModelSection, CvRmForms) {
  // CV2 adds one more factor with each variable. CV3L numbers its new variables from V3, right
  // after the two of VARIABLES=2, and fixes the first loading on F1. RM3 regresses each variable
  // on the one before it. An unaccepted form falls back to CV1 with a note.
  struct Case {
    const char* specs;
    const char* model;
    std::vector<std::string> lines;
  } cases[] = {
      {" CASES=100; VARIABLES=3; ANALYSIS=CV;",
       " CV2 V1 TO V3;",
       {"  V1=F1;", "  V2=F1+F2;", "  V3=F1+F2+F3;"}},
      {" CASES=100; VARIABLES=2; ANALYSIS=CV;",
       " CV3L V1 TO V2;",
       {"  F1=*V1+*V2+D1;", "  V3=F1+E3;", "  V4=*F1+E4;", "  V5=*F1+E5;"}},
      {" CASES=100; VARIABLES=3; ANALYSIS=RA;", " RM3 V1 TO V3;", {"  V2=V1+E2;", "  V3=V2+E3;"}},
      {" CASES=100; VARIABLES=4; ANALYSIS=CV;",
       " CV5 V1 TO V4;",
       {" *** NOTE *** CV5 IS NOT ACCEPTED, SO CV1 IS USED."}},
  };
  for (const Case& c : cases) {
    PrepassRun t(job(c.specs, c.model));
    t.prepass();
    expect_in_order(t, c.lines);
  }
  PrepassRun rm(job(" CASES=100; VARIABLES=3; ANALYSIS=RA;", " RM3 V1 TO V3;"));
  rm.prepass();
  // RM3 works on the variables themselves, so it must not generate a factor equation for V1.
  EXPECT_EQ(rm.find_line("  V1=F1;"), -1);
  EXPECT_EQ(rm.run().CvRmSettings.RmForm, 3);
}

// Each writer stops at the end of its room: the room becomes -1 and nothing
// is written past it; with exactly the room needed the text is written.
struct Guarded {
  // The writer is told of `room` characters, but 64 more marked with "#" follow, so a write past
  // the end shows up. `out` points into this object's own store and lengths, so a copy would still
  // write into the first object.
  explicit Guarded(int room) : store(static_cast<std::size_t>(room) + 64, '#') {
    out.buffer = store.data();
    out.room = room;
    out.lengths = lengths;
    out.length_room = 16;
  }
  // Only the part beyond the room is looked at; what a stopped writer left inside the room is not
  // checked.
  bool guard_intact(int room) const {
    for (std::size_t i = static_cast<std::size_t>(room); i < store.size(); ++i)
      if (store[i] != '#') return false;
    return true;
  }
  std::string store;
  std::int32_t lengths[16] = {};
  GeneratedText out;
};

TEST(GeneratedText, WritersStopAtTheirRoom) {
  // FACMOD with six USE variables needs 31 + 13 + 13 characters.
  {
    PrepassRun t("");
    t.run().SPECIFICATIONS.IVB = 6;
    // The first statement's 31 characters fit in 35, but adding the 13 of the VAR statement makes
    // 44, so the writer stops at the second one.
    Guarded small(35);
    FACMOD(t.run(), SectionStatements{}, nullptr, 0, small.out);
    EXPECT_EQ(small.out.room, -1);
    EXPECT_TRUE(small.guard_intact(35));
    const int needed = 31 + 13 + 13;
    Guarded exact(needed);
    FACMOD(t.run(), SectionStatements{}, nullptr, 0, exact.out);
    // A room of 0 means that the text just fitted; only -1 tells of an overflow.
    EXPECT_EQ(exact.out.room, 0);
    EXPECT_EQ(std::string(exact.store.data(), needed),
              "(V1,V2,V3,V4,V5,V6)ON(F1-F3)=*;VAR(F1-F3)=1;COV(F1-F3)=*;");
  }
  // MODVAR on VAR F1; needs 7 characters.
  {
    const std::string text = "VARF1;";
    // The length counts the 6 characters of the statement with its ";", and blanks are already
    // squeezed out of the text.
    const std::int32_t len[1] = {6};
    const SectionStatements s{1, len, text.data()};
    // Four characters end the room within "F1=1.0;", and seven hold it exactly.
    for (int room : {4, 7}) {
      PrepassRun t("");
      Guarded g(room);
      std::vector<std::int32_t> fixed;
      ModelPassState state;
      MODVAR(t.run(), nullptr, 0, s, g.out, fixed, state);
      EXPECT_EQ(g.out.room, room == 4 ? -1 : 0);
      EXPECT_TRUE(g.guard_intact(room));
      if (room == 7) {
        EXPECT_EQ(std::string(g.store.data(), 7), "F1=1.0;");
      }
    }
  }
  // MODEQU with a 60-character value text.
  {
    // The point and 59 digits make the 60-character value. The equation then needs 4 + 59 + 7 = 70
    // characters, and a room of 50 ends inside the value.
    const std::string value(59, '1');
    const std::string text = "(V1)ONF1=." + value + "*;";
    const std::int32_t len[1] = {static_cast<std::int32_t>(text.size())};
    const SectionStatements s{1, len, text.data()};
    const int needed = static_cast<int>(std::string("V1=." + value + "*F1+E1;").size());
    for (int room : {50, needed}) {
      PrepassRun t("");
      t.run().SPECIFICATIONS.IVB = 2;
      t.run().NVLAB = 2;
      Guarded g(room);
      // F1's variance is fixed (VAR F1;), so its loading stays free.
      std::vector<std::int32_t> fixed{10001}, marks;
      ModelPassState state;
      MODEQU(t.run(), nullptr, 0, s, marks, g.out, fixed, state);
      EXPECT_EQ(g.out.room, room == 50 ? -1 : 0);
      EXPECT_TRUE(g.guard_intact(room));
      if (room == needed) {
        EXPECT_EQ(std::string(g.store.data(), needed), "V1=." + value + "*F1+E1;");
      }
    }
  }
}

}  // namespace
}  // namespace zav
