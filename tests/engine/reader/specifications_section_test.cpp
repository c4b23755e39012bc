// /SPECIFICATIONS: the pre-pass form inside a job (its errors stop the job
// before phase 0), the rules after the section, and the phase-1 form called
// in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prepass_fixture.h"
#include "reader/model_sections.h"

namespace zav {
namespace {

using testing::PrepassRun;

// The expected report lines are matched with their indent, so these blanks pin the column a
// message starts in: k14 followed by " ERROR:" puts the E in column 16.
const std::string k14(14, ' ');
const std::string k15(15, ' ');
const std::string k17(17, ' ');

// A job whose equations hold F2 on both sides: ERROR 102 shows that phase 0
// ran.
std::string job(const std::string& specs, const std::string& extra = "") {
  // specs goes after MATRIX=RAW; and before /EQUATIONS, so its statements are read last in the
  // section. extra goes straight before /END and has to close with its own newline, as "/DEFINE\n
  // A = (F1,V2);\n" does; otherwise /END would be joined to its last line.
  return "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; VARIABLES=4; MATRIX=RAW;\n" + specs +
         "\n/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n F2 = *F2 + D2;\n V3 = F2 + E3;\n" + extra +
         "/END\n";
}
const char* kError102 = " *** ERROR *** THIS VARIABLE APPEARS ON BOTH THE LEFT AND RIGHT";

// Rows of two kinds: an undefined keyword or subkeyword is an error and must hold the job back,
// while a changed option (MISSING=JUNK) or a note (AU=V7) must let it go on.
TEST(SpecificationsPrepass, ErrorsStopTheJobBeforePhaseZero) {
  struct Case {
    const char* statement;
    std::vector<std::string> lines;
    // True when ERROR 102 is expected in the report, that is, when the statement did not stop the
    // job.
    bool phase0;
  } cases[] = {
      {" ZZ=1;",
       {" *** ERROR IN SPECIFICATION SECTION", std::string(10, ' ') + "ZZ=1;",
        k14 + " ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS"},
       false},
      {" METHOD=ML,TS;", {k14 + " ERROR: UNDEFINED SUBKEYWORD IN \"METHOD\" SECTION"}, false},
      {" MISSING=JUNK;", {" *** MISSING = JU IS NOT IMPLEMENTED.  IT IS CHANGED TO MISSING = ML."}, true},
      {" AU=V7;",
       {" *** NOTE *** WHEN AUXILIARY VARIABLES ARE SPECIFIED,", k14 + "MISSING = TS; IS THE DEFAULT."},
       true},
  };
  for (const Case& c : cases) {
    PrepassRun t(job(c.statement));
    // both() rather than prepass(), since the test needs the phase after the pre-pass to have its
    // chance to run and to report ERROR 102.
    t.both();
    for (const std::string& l : c.lines)
      EXPECT_TRUE(t.has_line(l)) << c.statement << ": " << l << "\n" << t.report_text();
    // Compared for equality so that it tests both directions: the message must be absent after an
    // error and present after a mere note or changed option.
    EXPECT_EQ(t.has_line(kError102), c.phase0) << c.statement;
  }
}

TEST(SpecificationsPrepass, MultilevelRules) {
  {
    // GROUPS=2 needs a model for both groups, so the job holds two complete ones up to their own
    // /END. MULTILEVEL=HLM stands in the first group alone, and that is enough to raise the error.
    PrepassRun t(
        "/TITLE\n T\n/SPECIFICATIONS\n GROUPS=2; CASES=100; VARIABLES=5; MATRIX=RAW; CLUSTER=V5;"
        " MULTILEVEL=HLM;\n/EQUATIONS\n V1=F1+E1;\n V2=*F1+E2;\n/END\n"
        "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; VARIABLES=5; MATRIX=RAW;\n/EQUATIONS\n V1=F1+E1;\n"
        " V2=*F1+E2;\n/END\n");
    t.prepass();
    EXPECT_TRUE(t.has_line(" *** ERROR *** MULTISAMPLE RUNS DISALLOW MULTILEVEL=HLM.")) << t.report_text();
  }
  {
    // With 2R the second group repeats the first model, so one model makes a complete job. The
    // replication message must then appear, not the plain multisample one.
    PrepassRun t(
        "/TITLE\n T\n/SPECIFICATIONS\n GROUPS=2R; CASES=100; VARIABLES=5; MATRIX=RAW; CLUSTER=V5;"
        " MULTILEVEL=HLM;\n/EQUATIONS\n V1=F1+E1;\n V2=*F1+E2;\n/END\n");
    t.prepass();
    EXPECT_TRUE(t.has_line(" *** ERROR *** MODEL REPLICATION CANNOT BE USED IN A MULTILEVEL RUN EXCEPT FOR"))
        << t.report_text();
    // Continuation line of the same message, with an indent of its own; both halves must be in the
    // report.
    EXPECT_TRUE(t.has_line(k15 + "MULTILEVEL=ML WITH GROUPS=2R AND NO MODEL SECTION."));
  }
}

TEST(SpecificationsPrepass, DefineWithoutNonlinear) {
  // The specifications are left without any NONLINEAR statement, which is the condition the third
  // line of the message names.
  PrepassRun t(job("", "/DEFINE\n A = (F1,V2);\n"));
  t.prepass();
  EXPECT_TRUE(t.has_line(" *** ERROR *** THE DEFINE SECTION CANNOT BE INTERPRETED BECAUSE PARAMETER"))
      << t.report_text();
  EXPECT_TRUE(t.has_line(k17 + "NAMES FROM A PREVIOUS RUN ARE NOT AVAILABLE, AND NONLINEAR"));
  EXPECT_TRUE(t.has_line(k17 + "WAS NOT SPECIFIED."));
}

// The phase-1 form of SUBSPE on a list of statements.
struct Phase1 {
  // The statements are joined with no separator, and lengths is what splits them again:
  // MATRIX=RAW; and METHOD=ML; give lengths 11 and 10, so the second begins at offset 11. They are
  // written as the store would hold them, in upper case and without blanks.
  explicit Phase1(const std::vector<std::string>& statements) : t("") {
    for (const std::string& s : statements) {
      text += s;
      lengths.push_back(static_cast<std::int32_t>(s.size()));
    }
  }
  // Sets the group count and makes group 1 current, then hands SUBSPE views into text and lengths.
  // Nothing else in the run is reset, so a test may prepare other fields of t.run() before the
  // call, as the categorical and multilevel tests do. kappa is local, so a value stored there is
  // lost to the tests.
  void call(int groups = 1) {
    t.run().NGRDEF = groups;
    t.run().IGROUP = 1;
    double kappa = 0.0;
    // Work space handed to SUBSPE; it is released on return, so results are read from the run and
    // the report.
    std::vector<std::int32_t> chain(1000);
    SUBSPE(t.run(), SectionStatements{static_cast<int>(lengths.size()), lengths.data(), text.data()}, kappa,
           false, false, chain.data(), nullptr, 0, 0);
  }
  PrepassRun t;
  std::string text;
  std::vector<std::int32_t> lengths;
};

// The three numbers read as first, last and step over the methods LS = 1, GLS = 2, ML = 3. LS,ML
// gives 1, 3, 2 and so visits 1 and 3, skipping GLS; LS,GLS,ML gives 1, 3, 1 and visits all three.
// ROBUST alone gives the same range as ML,ROBUST.
TEST(SpecificationsPhase1, MethodRange) {
  struct Case {
    const char* method;
    int iti, itf, itm;
  } cases[] = {{"METHOD=LS,ML;", 1, 3, 2},
               {"METHOD=LS,GLS,ML;", 1, 3, 1},
               {"METHOD=ML,ROBUST;", 3, 3, 1},
               {"METHOD=AGLS;", 1, 1, 1},
               {"METHOD=ROBUST;", 3, 3, 1}};
  for (const Case& c : cases) {
    Phase1 p({"MATRIX=RAW;", c.method});
    p.call();
    EXPECT_EQ(p.t.run().SPECIFICATIONS.ITI, c.iti) << c.method;
    EXPECT_EQ(p.t.run().SPECIFICATIONS.ITF, c.itf) << c.method;
    EXPECT_EQ(p.t.run().SPECIFICATIONS.ITM, c.itm) << c.method;
  }
  Phase1 erls({"MATRIX=RAW;", "METHOD=ERLS;"});
  erls.call();
  EXPECT_EQ(erls.t.run().SPECIFICATIONS.KKEML, 1);
  // AGLS gives the range 1, 1, 1 in the table above, which does not tell it from a plain run of
  // the first method; IADF = 2 is the extra mark.
  Phase1 agls({"MATRIX=RAW;", "METHOD=AGLS;"});
  agls.call();
  EXPECT_EQ(agls.t.run().SPECIFICATIONS.IADF, 2);
}

// Conflicts between statements that are valid one by one, or between a statement and the number of
// groups. The table looks at the report line and not at NERR, because the MISSING=ML row expects a
// notice and not an error.
TEST(SpecificationsPhase1, RuleMessages) {
  struct Case {
    std::vector<std::string> statements;
    int groups;
    std::string line;
  } cases[] = {
      {{"METHOD=ERLS,HKRLS;"}, 1, " *** ERROR *** KANO CORRECTION DISALLOWS ELLIPTICAL METHODS."},
      {{"MISSING=ML;"}, 1, " *** THE DEFAULT METHOD IS ML WHEN MISSING=ML."},
      {{"MATRIX=RAW;", "METHOD=LS,ML;"},
       2,
       " *** ERROR *** MULTISAMPLE RUNS DISALLOW MORE THAN ONE OF METHOD = LS,GLS,ML."},
      {{"MATRIX=COVARIANCE;", "MISSING=ML;"}, 1, " *** ERROR *** IF RAW DATA IS NOT READ OR GENERATED, THEN"},
      // The elliptical methods take no incomplete data by ML or TS and no
      // analysis of correlations, coefficients or raw moments.
      {{"MATRIX=RAW;", "MISSING=ML;", "METHOD=ELS;"},
       1,
       " *** ERROR *** THE SPECIFIED METHOD IS NOT ALLOWED WHEN MISSING=ML OR TS."},
      {{"MATRIX=RAW;", "MISSING=TS;", "METHOD=ERLS;"},
       1,
       " *** ERROR *** THE SPECIFIED METHOD IS NOT ALLOWED WHEN MISSING=ML OR TS."},
      {{"MATRIX=RAW;", "ANALYSIS=CV;", "METHOD=EGLS;"},
       1,
       " *** ERROR *** ANALYSIS=CORR; DISALLOWS ELLIPTICAL METHODS."},
      {{"MATRIX=RAW;", "ANALYSIS=RA;", "METHOD=ELS;"},
       1,
       " *** ERROR *** ANALYSIS=CORR; DISALLOWS ELLIPTICAL METHODS."},
      {{"MATRIX=RAW;", "ANALYSIS=RM;", "METHOD=ERLS;"},
       1,
       " *** ERROR *** ANALYSIS=CORR; DISALLOWS ELLIPTICAL METHODS."},
  };
  for (const Case& c : cases) {
    Phase1 p(c.statements);
    // The group count matters: METHOD=LS,ML is accepted with one group in MethodRange and refused
    // here with two.
    p.call(c.groups);
    EXPECT_TRUE(p.t.has_line(c.line)) << c.line << "\n" << p.t.report_text();
  }
}

// The list 5,3,5,12 has a repeat and is out of order. It must be stored as 3, 5, 12, so NODEL is 3
// and not 4.
TEST(SpecificationsPhase1, DeletedCasesAreListedInOrder) {
  Phase1 p({"MATRIX=RAW;", "DELETE=5,3,5,12;"});
  p.call();
  EXPECT_EQ(p.t.run().SPECIFICATIONS.NODEL, 3);
  EXPECT_TRUE(p.t.has_line("  CASE NUMBERS DELETED FROM RAW DATA ARE:"));
  // The numbers are right-justified in fields of eight characters: seven blanks before 3 and
  // before 5, six before 12.
  EXPECT_TRUE(p.t.has_line("       3       5      12")) << p.t.report_text();
}

// Without CASES= a covariance matrix is given 100 cases and one warning. Raw data keeps the count
// 0 without a warning, and a stated count such as 50 is kept as it is.
TEST(SpecificationsPhase1, CasesAssumedForAMatrix) {
  const std::string warning = " *** WARNING *** THE NUMBER OF CASES WAS NOT SPECIFIED.  THE INPUT MATRIX";
  Phase1 matrix({"MATRIX=COVARIANCE;"});
  matrix.call();
  EXPECT_EQ(matrix.t.run().SPECIFICATIONS.KNNN, 100);
  EXPECT_EQ(matrix.t.count_lines(warning), 1);
  EXPECT_EQ(matrix.t.count_lines(std::string(17, ' ') + "IS ANALYZED AS IF IT CAME FROM 100 CASES."), 1);
  Phase1 raw({"MATRIX=RAW;"});
  raw.call();
  EXPECT_EQ(raw.t.run().SPECIFICATIONS.KNNN, 0);
  EXPECT_EQ(raw.t.count_lines(warning), 0);
  Phase1 given({"MATRIX=COVARIANCE;", "CASES=50;"});
  given.call();
  EXPECT_EQ(given.t.run().SPECIFICATIONS.KNNN, 50);
  EXPECT_EQ(given.t.count_lines(warning), 0);
}

// MATRIX= sets INDATA (covariance 1, raw 3, correlation 4) and ANALYSIS= sets IANALY (covariance
// 0, moment 1, correlation 2). The two are independent: the ANALYSIS rows name no matrix and
// INDATA reads 1, the same as for MATRIX=COVARIANCE.
TEST(SpecificationsPhase1, ValueWords) {
  struct Case {
    const char* statement;
    int indata, ianaly;
  } cases[] = {{"MATRIX=CORRELATION;", 4, 0},
               {"MATRIX=COVARIANCE;", 1, 0},
               {"ANALYSIS=CORRELATION;", 1, 2},
               {"ANALYSIS=COVARIANCE;", 1, 0},
               {"ANALYSIS=MOMENT;", 1, 1}};
  for (const Case& c : cases) {
    Phase1 p({c.statement});
    p.call();
    EXPECT_EQ(p.t.run().SPECIFICATIONS.INDATA, c.indata) << c.statement;
    EXPECT_EQ(p.t.run().SPECIFICATIONS.IANALY, c.ianaly) << c.statement;
  }
  Phase1 raw({"MATRIX=RAW;"});
  raw.call();
  EXPECT_EQ(raw.t.run().SPECIFICATIONS.INDATA, 3);
  EXPECT_EQ(raw.t.run().SPECIFICATIONS.IUNIT, 9);
}

TEST(SpecificationsPhase1, StatementErrors) {
  struct Case {
    std::vector<std::string> statements;
    std::string message;
  } cases[] = {
      {{"MATRIX=RAW;", "AU=V1TOV150,V151TOV260;"},
       " ERROR: MORE THAN 200 CATEGORICAL OR MIXTURE ORAUXILIARY VARIABLES"},
      {{"MATRIX=RAW;", "LOOP=3;", "CLUSTER=V5;"}, ""},
      {{"MATRIX=RAW;", "MISSING=XYZ;"}, " ERROR: INVALID MISSING DATA PROCESS OPTION"},
      {{"MATRIX=RAW;", "CROBUST=2,3;", "WT=V4;"},
       " ERROR: CASE ROBUST WEIGHTS AND CASE WEIGHTS CANNOT BOTH BE USED."},
      {{"MATRIX=RAW;", "METHOD=ML,TS;"}, " ERROR: UNDEFINED SUBKEYWORD IN \"METHOD\" SECTION"},
  };
  for (const Case& c : cases) {
    Phase1 p(c.statements);
    p.call();
    EXPECT_GT(p.t.run().NERR, 0) << c.statements.back();
    // An empty message means that the row checks NERR alone. The LOOP with CLUSTER row needs this
    // because its line starts with " ***" and not at the k14 indent; it is looked for separately
    // below.
    if (!c.message.empty()) {
      EXPECT_TRUE(p.t.has_line(k14 + c.message)) << p.t.report_text();
    }
  }
  // V1TOV150 fills 150 places and V151TOV260 would add 110, making 260 against a limit of 200. The
  // second range is refused as a whole, so NAUX stays at 150 and is not filled up to 200.
  Phase1 au({"MATRIX=RAW;", "AU=V1TOV150,V151TOV260;"});
  au.call();
  EXPECT_EQ(au.t.run().BWVARS.NAUX, 150);
  Phase1 loop({"MATRIX=RAW;", "LOOP=3;", "CLUSTER=V5;"});
  loop.call();
  EXPECT_TRUE(loop.t.has_line(" *** ERROR *** CLUSTER=... AND LOOP=... CANNOT COEXIST, AND ONLY"));
  // An invalid word must leave the earlier valid choice in force, here PAIR.
  Phase1 missing({"MATRIX=RAW;", "MISSING=PAIR;", "MISSING=XYZ;"});
  missing.call();
  EXPECT_EQ(missing.t.run().SPECIFICATIONS.MissingMode, kMissingPair);
}

TEST(SpecificationsPhase1, CategoricalLists) {
  // V1TOV3 is cut down to the variables in DVLIST, which is preset below to V1 and V3 because no
  // equations are read here. V2 is dropped with a note, and the second CATEGORY statement is
  // refused without changing the first list.
  Phase1 p({"MATRIX=RAW;", "CATEGORY=V1TOV3;", "CATEGORY=V1;"});
  p.t.run().BWVARS.NDV = 2;
  p.t.run().BWVARS.DVLIST[0] = 1;
  p.t.run().BWVARS.DVLIST[1] = 3;
  p.call();
  const BWVarsRecord& b = p.t.run().BWVARS;
  // The count sits in the word after the last possible entry, at index kMaxListVariables. It is
  // asserted because the entries mean nothing if it is wrong.
  ASSERT_EQ(b.CategoricalList[kMaxListVariables], 2);
  EXPECT_EQ(b.CategoricalList[0], 1);
  EXPECT_EQ(b.CategoricalList[1], 3);
  EXPECT_TRUE(p.t.has_line(" *** NOTE *** VARIABLE  2 IS NOT TREATED AS CATEGORICAL")) << p.t.report_text();
  EXPECT_TRUE(p.t.has_line(k14 + " ERROR: THE MODEL CAN CONTAIN AT MOST ONE LIST"));
}

TEST(SpecificationsPhase1, MultilevelRefusesAndEndsTheSection) {
  // The order matters: KAPPA is the refused statement and CASES=77 comes after it, so a KNNN other
  // than 77 shows that reading ended at the refusal.
  Phase1 p({"MATRIX=RAW;", "KAPPA=0.1;", "CASES=77;"});
  p.t.run().SPECIFICATIONS.MultilevelMode = kMultilevelML;
  p.call();
  EXPECT_TRUE(p.t.has_line(k14 + " ERROR: THIS COMMAND IS DISALLOWED WHEN MULTILEVEL = ML OR MUML."))
      << p.t.report_text();
  EXPECT_NE(p.t.run().SPECIFICATIONS.KNNN, 77);
}

// A format typed with its parentheses is stored with a blank in front, one typed without them is
// wrapped, and an empty quoted one becomes "()". rstrip removes trailing blanks, so the leading
// blank still counts in the comparison.
TEST(SpecificationsPhase1, FormatTexts) {
  struct Case {
    const char* statement;
    const char* stored;
  } cases[] = {{"FORMAT=(5F4.1);", " (5F4.1)"}, {"FORMAT=5F4.1;", "(5F4.1)"}, {"FORMAT='';", "()"}};
  for (const Case& c : cases) {
    Phase1 p({c.statement});
    p.call();
    EXPECT_EQ(PrepassRun::rstrip(p.t.run().SPECIFICATIONS.DataFormat), c.stored) << c.statement;
  }
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// File names read without quotes keep the case typed in the command file
// (the statement store keeps each statement as typed beside its upper-cased
// text); quoted names keep theirs as before. The pre-pass reads DATA=; the
// phase-1 call of the stored section reads WE= and XD=.
TEST(SpecificationsFileNames, TakenAsTyped) {
  // Phase1 would not serve here: its text lies outside the statement store, where no typed form is
  // kept. The job therefore goes through the pre-pass, and the stored section itself is given to
  // SUBSPE.
  PrepassRun t(
      "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; VARIABLES=4; MATRIX=RAW; data = Data/hs9.Dat;\n"
      " We=Weights.txt; Xd='My Second.dat'; XV=1;\n"
      "/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = *; E1 TO E3 = *;\n"
      "/END\n");
  t.prepass();
  const SpecificationWords& s = t.run().SPECIFICATIONS;
  EXPECT_EQ(PrepassRun::rstrip(s.DataFileName[0]), "Data/hs9.Dat");
  // Offsets in the directory are one-based word positions, hence the - 1. The sum is formed in 64
  // bits.
  const GroupBlockView v{&t.run().WORK.I(static_cast<std::int64_t>(t.run().DIRPOS) + kFirstBlockWord - 1),
                         t.run().CMDTXT.data()};
  const SectionStatements specs = section_statements(v, SLOT_SPECIFICATION);
  // The upper-cased text stays what the other keywords read.
  const std::size_t at = static_cast<std::size_t>(specs.lengths[0] + specs.lengths[1] + specs.lengths[2]);
  EXPECT_EQ(std::string(specs.text + at, static_cast<std::size_t>(specs.lengths[3])), "DATA=DATA/HS9.DAT;");
  double kappa = 0.0;
  std::vector<std::int32_t> chain(1000);
  SUBSPE(t.run(), specs, kappa, false, false, chain.data(), nullptr, 0, 0);
  // s refers to the run's own record, so this looks at the name again after the phase-1 call and
  // shows that the upper-cased text did not replace it.
  EXPECT_EQ(PrepassRun::rstrip(s.DataFileName[0]), "Data/hs9.Dat");
  EXPECT_EQ(PrepassRun::rstrip(s.WeightFileName), "Weights.txt");
  EXPECT_EQ(PrepassRun::rstrip(s.SecondDataFile), "My Second.dat");
}

}  // namespace
}  // namespace zav
