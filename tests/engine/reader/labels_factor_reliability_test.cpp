// /LABELS (the label table, equal labels, labels of missing variables, the
// printed label list), /FACTOR (its settings and generated /MODEL) and
// /RELIABILITY (the generated one-factor model and its notes and errors).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prepass_fixture.h"
#include "reader/model_sections.h"

namespace zav {
namespace {

using testing::PrepassRun;

// Blanks that open the indented report lines, counted out once because the expected texts spell
// out their leading blanks.
const std::string k14(14, ' ');
const std::string k15(15, ' ');
const std::string k17(17, ' ');

// `specs` joins the record that already holds CASES and MATRIX, while `sections` has to end in a
// newline because /END is put straight after it and must start a record.
std::string job(const std::string& specs, const std::string& sections) {
  return "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; MATRIX=COVARIANCE; " + specs + "\n" + sections + "/END\n";
}

// Each search starts on the line after the last match, so other report lines may stand between the
// expected ones, and a text listed twice needs two lines. The ASSERT leaves only this helper; the
// calling test goes on.
void expect_in_order(PrepassRun& t, const std::vector<std::string>& lines) {
  int at = 0;
  for (const std::string& l : lines) {
    const int found = t.find_line(l, at);
    ASSERT_GE(found, 0) << "missing or out of order: [" << l << "]\n" << t.report_text();
    at = found + 1;
  }
}

// Entries of factors come after those of the variables in the label table, so the message names V1
// before F1.
TEST(Labels, EqualLabelsAreReportedInEntryOrder) {
  PrepassRun t(job("VARIABLES=3;", "/LABELS\n V1 = AGE; F1 = AGE;\n/EQUATIONS\n V2=F1+E2;\n"));
  t.prepass();
  EXPECT_TRUE(t.has_line(" *** ERROR *** VARIABLES V  1 AND F  1 HAVE THE SAME LABEL:")) << t.report_text();
  EXPECT_TRUE(t.has_line(k15 + "AGE"));
  EXPECT_GT(t.run().NERR, 0);
}

// The labels are given in the order 3, 1, 2, but the messages pair neighbours by variable number:
// 1 with 2, then 2 with 3.
TEST(Labels, ThreeEqualLabelsGiveTwoErrors) {
  PrepassRun t(job("VARIABLES=3;", "/LABELS\n V3 = X; V1 = X; V2 = X;\n/EQUATIONS\n V2=F1+E2;\n"));
  t.prepass();
  EXPECT_TRUE(t.has_line(" *** ERROR *** VARIABLES V  1 AND V  2 HAVE THE SAME LABEL:")) << t.report_text();
  EXPECT_TRUE(t.has_line(" *** ERROR *** VARIABLES V  2 AND V  3 HAVE THE SAME LABEL:"));
}

// V12 lies beyond VARIABLES=10, so its label is dropped with a warning that does not count in
// NERR, and the other labels are still stored.
TEST(Labels, LabelsOfMissingVariablesAreIgnored) {
  PrepassRun t(
      job("VARIABLES=10;", "/LABELS\n V3 = AGE; V12 = X; F2 = SOCIAL-STATUS;\n/EQUATIONS\n V1=F1+E1;\n"));
  t.prepass();
  EXPECT_TRUE(t.has_line(" *** WARNING *** SOME LABELS WERE IGNORED BECAUSE THEY WERE")) << t.report_text();
  EXPECT_TRUE(t.has_line(k17 + "ASSIGNED TO VARIABLES WHICH DO NOT EXIST."));
  EXPECT_EQ(t.run().NERR, 0);
  // F2 is entry NVLAB + 1 + 2 = 13 of the table: its first 8 characters.
  ASSERT_EQ(t.run().LabelTableEntries[0], 13);
  // LabelTableChars holds the offset of the group's table within CMDTXT. Entries are 8 characters
  // wide and entry n starts at 8 * (n - 1): V3 at 16, F2 at 96. Shorter labels are padded with
  // blanks, longer ones cut.
  const char* table = t.run().CMDTXT.data() + t.run().LabelTableChars[0];
  EXPECT_EQ(std::string(table + 8 * 2, 8), "AGE     ");
  EXPECT_EQ(std::string(table + 8 * 12, 8), "SOCIAL-S");
}

TEST(Labels, TablesOfAThousandEntriesAreRead) {
  // The label table's count is kept apart from the LABELS slot, whose
  // packing cannot hold 1000 entries.
  PrepassRun t(job("VARIABLES=1200;",
                   "/LABELS\n V1100 = LATE; F1 = FACT;\n"
                   "/EQUATIONS\n V1 = *FACT + E1;\n LATE = *FACT + E2;\n"));
  t.both();
  EXPECT_EQ(t.run().NERR, 0) << t.report_text();
  EXPECT_FALSE(t.has_prefix(k14 + " ERROR: A VARIABLE MUST BE A USER-SPECIFIED LABEL, OR"));
  // F1 is entry NVLAB + 1 + 1, which is 1200 + 2 = 1202 here.
  EXPECT_EQ(t.run().LabelTableEntries[0], 1202);
  // The two free loadings are those of V1 and of V1100, which the second equation reaches through
  // its label LATE.
  EXPECT_EQ(t.run().count(1, GC_NFGAM), 2);
}

TEST(Labels, PrintedLabelList) {
  PrepassRun t("");
  zav::Run& run = t.run();
  // With five variables F1 is entry 5 + 1 + 1 = 7, hence the table of seven entries of 8
  // characters.
  run.NVLAB = 5;
  // Label table: V5 labelled.
  std::string table(8 * 7, ' ');
  table.replace(8 * 4, 3, "AGE");
  run.BWVARS.NDV = 1;
  run.BWVARS.DVLIST[0] = 5;
  run.BWVARS.NIV = 1;
  run.BWVARS.IVLIST[0] = 2;
  run.BWVARS.NIF = 1;
  run.BWVARS.IFLIST[0] = 1;
  // Three labels of 8 characters without a closing null, so the checks below pass the length with
  // each pointer.
  char list[3 * 8];
  ASSERT_EQ(CLABEL(run, list, table.data(), 7), 3);
  // A variable with a blank entry is printed under its own name. Names are centred in the 8
  // columns, and an odd blank goes to the right: AGE has two before it and three after.
  EXPECT_EQ(std::string(list, 8), "   V2   ");
  EXPECT_EQ(std::string(list + 8, 8), "  AGE   ");
  EXPECT_EQ(std::string(list + 16, 8), "   F1   ");
}

// The /FACTOR section becomes /MODEL text, which is then expanded into variances, equations and
// covariances. VAR(F1-F3)=1 gives the factors their scale, so even the first loading of each stays
// free.
TEST(Factor, GeneratedModelSection) {
  PrepassRun t(job("VARIABLES=6;", "/FACTOR\n METHOD=ML;\n"));
  t.prepass();
  EXPECT_EQ(t.run().NERR, 0) << t.report_text();
  expect_in_order(t,
                  {" FACTOR SECTION GENERATED THIS SECTION:", " /MODEL", "  (V1,V2,V3,V4,V5,V6)ON(F1-F3)=*;",
                   "  VAR(F1-F3)=1;", "  COV(F1-F3)=*;", "  F1-F3=1;", "  V1=*F1+*F2+*F3+E1;", "  F2,F1=*;",
                   " *** NOTE *** THIS MODEL WILL BE REVISED BASED ON RESULTS OF FACTOR ANALYSIS."});
  // Four variables allow one factor, since (9 - sqrt(33)) / 2 is about 1.6. A single factor has no
  // pair to covary, so no COV command is written.
  PrepassRun four(job("VARIABLES=4;", "/FACTOR\n METHOD=ML;\n"));
  four.prepass();
  EXPECT_TRUE(four.has_line("  (V1,V2,V3,V4)ON(F1-F1)=*;")) << four.report_text();
  EXPECT_FALSE(four.has_prefix("  COV("));
}

// For p = 9 the formula gives (19 - sqrt(73)) / 2, about 5.2, so 5. For p = 6 and p = 10 the root
// is whole (7 and 9) and the result is exactly 3 and 6, so a slightly low root would lose a
// factor.
TEST(Factor, NumberOfFactors) {
  // floor((2p + 1 - sqrt(8p + 1)) / 2), at least 1.
  struct Case {
    int p, k;
  } cases[] = {{4, 1}, {6, 3}, {9, 5}, {10, 6}};
  for (const Case& c : cases) {
    PrepassRun t("");
    // FACMOD is called without a /SPECIFICATIONS section having been read, so the number of
    // variables is set by hand.
    t.run().SPECIFICATIONS.IVB = c.p;
    std::string store(400, ' ');
    std::int32_t lengths[4];
    GeneratedText out;
    out.buffer = store.data();
    out.room = 400;
    out.lengths = lengths;
    out.length_room = 4;
    FACMOD(t.run(), SectionStatements{}, nullptr, 0, out);
    // The first generated statement ends at lengths[0]; comparing only its tail leaves out the
    // variable list, which differs from case to case.
    const std::string tail = "ON(F1-F" + std::to_string(c.k) + ")=*;";
    EXPECT_EQ(std::string(store.data() + lengths[0] - tail.size(), tail.size()), tail) << c.p;
  }
}

// Values are passed as they stand in the command text, with the ";" included in the length. A
// fresh run for each case keeps one rotation code from carrying over to the next.
TEST(Factor, RotationCodes) {
  struct Case {
    const char* value;
    int rotation;
  } cases[] = {{"EQUAMAX;", 3},  {"ORTHO-BLIQUE;", 4}, {"VARIMAX;", 1}, {"QUARTIMAX;", 2},
               {"OBLISIM;", 13}, {"BCONCAVE;", 8},     {"GEOMIN;", 9},  {"LOWER;", 12},
               {"PPFP;", 14},    {"OS;", 7},           {"NONE;", 0}};
  for (const Case& c : cases) {
    PrepassRun t("");
    factor_rotation(t.run(), c.value, static_cast<int>(std::strlen(c.value)));
    EXPECT_EQ(t.run().FACINF.FAROTA, c.rotation) << c.value;
  }
  PrepassRun t3("");
  // A target rotation sets two fields: the target's number goes to FATARG and FAROTA gets 1, the
  // same code as VARIMAX.
  factor_rotation(t3.run(), "T3;", 3);
  EXPECT_EQ(t3.run().FACINF.FATARG, 3);
  EXPECT_EQ(t3.run().FACINF.FAROTA, 1);
  // METHOD=EF with the bi-factor orthogonal rotation: no rotation.
  PrepassRun ef(job("VARIABLES=4;", "/FACTOR\n METHOD=EF; ROTATE=BF;\n"));
  ef.prepass();
  EXPECT_EQ(ef.run().FACINF.FAMETH, 5);
  EXPECT_EQ(ef.run().FACINF.FAROTA, 0);
}

// The first loading is fixed, as "V1=F1+E1;" has no star, and that gives the factor its scale, so
// the variance of F1 can be free.
TEST(Reliability, ScaleWithoutCovariates) {
  PrepassRun t(job("VARIABLES=4;", "/RELIABILITY\n SCALE=V1 TO V4;\n"));
  t.prepass();
  EXPECT_EQ(t.run().NERR, 0) << t.report_text();
  expect_in_order(t, {" RELIABILITY ANALYSIS GENERATED THESE SECTIONS:", " /EQUATIONS", "  V1=F1+E1;",
                      "  V2=*F1+E2;", "  V3=*F1+E3;", "  V4=*F1+E4;", " /VARIANCES", "  F1=*;"});
  const std::vector<std::string> zvi = t.interface_lines();
  const std::string c75 = "C75" + std::string(11, ' ') + "-1" + std::string(7, ' ') + "1";
  std::vector<std::string> want = {">RELIABILITY ANALYSIS GENERATED THESE SECTIONS:", c75, "/EQUATIONS",
                                   "V1=F1+E1;"};
  std::vector<std::string> block = {">", c75, "/VARIANCES", "F1=*;"};
  // Unlike expect_in_order this wants the lines next to each other, since the C75 record has to
  // stand between a caption and its section. The bound i + seq.size() keeps std::equal inside the
  // file's lines.
  auto contains = [&](const std::vector<std::string>& seq) {
    for (std::size_t i = 0; i + seq.size() <= zvi.size(); ++i)
      if (std::equal(seq.begin(), seq.end(), zvi.begin() + static_cast<std::ptrdiff_t>(i))) return true;
    return false;
  };
  EXPECT_TRUE(contains(want));
  EXPECT_TRUE(contains(block));
}

TEST(Reliability, CovariatesAndNotes) {
  {
    PrepassRun t(job("VARIABLES=6;", "/RELIABILITY\n SCALE=V1 TO V4; COVARIATES=V5,V6;\n"));
    t.prepass();
    EXPECT_EQ(t.run().NERR, 0) << t.report_text();
    expect_in_order(t, {"  F1=*V5+*V6+D1;", " /COVARIANCES", "  V6,V5=*;"});
    // With covariates F1 is a dependent variable with its own residual D1, so it has no variance
    // to generate.
    EXPECT_EQ(t.find_line(" /VARIANCES"), -1);
  }
  {
    PrepassRun t(job("VARIABLES=4;", "/RELIABILITY\n COVARIATES=V3;\n"));
    t.prepass();
    EXPECT_TRUE(t.has_line(" *** ERROR IN RELIABILITY SECTION")) << t.report_text();
    EXPECT_TRUE(t.has_line(k14 + " ERROR: THERE MUST BE EXACTLY ONE SCALE=... COMMAND."));
  }
  {
    // The number of starts is cut from 20000 to 10000, and TW is switched off because the scale
    // has no covariates. Both give notes.
    PrepassRun t(job("VARIABLES=4;", "/RELIABILITY\n SCALE=V1 TO V4; RA=20000; TW;\n"));
    t.prepass();
    EXPECT_TRUE(t.has_line(" *** NOTE *** NUMBER OF RANDOM STARTS FOR LAMBDA4 IS SET TO THE MAXIMUM: 10000"))
        << t.report_text();
    EXPECT_TRUE(t.has_line(" *** NOTE *** TWO STAGE METHOD IS NOT USED BECAUSE THERE ARE NO COVARIATES."));
    EXPECT_EQ(t.run().RELINF.L4STARTS, 10000);
    EXPECT_EQ(t.run().RELINF.TWOSTAGE, 0);
  }
}

}  // namespace
}  // namespace zav
