// Whole jobs through zavcalc: the passes of the reference models, the
// defaults the driver applies to raw and matrix input without CASES=, the
// notes at the end of a job, the section errors that end a job after
// phase 1, the difference-test file and the files that cannot be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "zavcalc_fixture.h"

namespace {

namespace fs = std::filesystem;
using zav::testing::find_line;
using zav::testing::find_prefix;
using zav::testing::folded_reference;
using Zavcalc = zav::testing::Zavcalc;

// A data file of the reference cases as it stands.
std::string reference_data(const std::string& name) {
  // The iterators copy the stream character by character, so blanks and line ends reach the test's
  // own copy as they stand. A file that does not open gives an empty string, because both
  // iterators then compare equal at once.
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// `text` with the first occurrence of `from` replaced by `to`.
std::string with(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is replaced, and a text without `from` comes back unchanged. Sections are
  // inserted by letting `to` end with `from`: "/TECHNICAL" replaced by "/SAVE\n
  // DECIMAL=2;\n/TECHNICAL" puts /SAVE in front and keeps /TECHNICAL. `text` is taken by value, so
  // the caller's base model can be used again.
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The tests use these texts as landmarks in the report. Each "begins" line is expected directly
// after its "warnings above" line, and the leading blanks are part of the text.
const std::string kBeforeIndependence = " *** WARNING MESSAGES ABOVE, IF ANY, REFER TO THE MODEL PROVIDED.";
const std::string kIndependenceBegins = "     CALCULATIONS FOR INDEPENDENCE MODEL NOW BEGIN.";
const std::string kAfterIndependence = " *** WARNING MESSAGES ABOVE, IF ANY, REFER TO INDEPENDENCE MODEL.";
const std::string kUserBegins = "     CALCULATIONS FOR USER'S MODEL NOW BEGIN.";

// The report ends with the page line and the four timing lines.
void expect_report_end(const std::vector<std::string>& lines) {
  // The indexes below count back from the end in unsigned arithmetic, so with 3 lines n - 5 would
  // wrap round to a huge index. A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_GE(lines.size(), 5u);
  const std::size_t n = lines.size();
  EXPECT_EQ(lines[n - 5], "1");
  // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
  // rest of each timing line changes from run to run and is not compared.
  EXPECT_EQ(lines[n - 4].rfind("  today is ", 0), 0u);
  EXPECT_EQ(lines[n - 3].rfind("  Execution begins at ", 0), 0u);
  EXPECT_EQ(lines[n - 2].rfind("  Execution ends   at ", 0), 0u);
  EXPECT_EQ(lines[n - 1].rfind("  Elapsed time = ", 0), 0u);
}

// The line of the fit summary with the model chi-square.
std::string chi_square_line(const std::vector<std::string>& lines) {
  // Gives the first line with this prefix, or an empty string when the report has none. Callers
  // must therefore check for empty before they take two equal results as agreement.
  const int at = find_prefix(lines, "  CHI-SQUARE =");
  return at >= 0 ? lines[static_cast<std::size_t>(at)] : std::string();
}

TEST_F(Zavcalc, ReferenceModelsRunBothPasses) {
  write("hs9.dat", reference_data("hs9.dat"));
  // The data file is written once and serves both models, while m.zav and m.out are used again on
  // each pass. The streamed model name tells which of the two failed.
  for (const char* model : {"hs9_cov.zav", "hs9_cfa.zav"}) {
    write("m.zav", folded_reference(model));
    const auto r = run({"IN=m.zav", "OUT=m.out", "LEN=2000000"});
    EXPECT_EQ(r.status, 0) << model;
    const auto out = lines("m.out");
    const int b1 = find_line(out, kBeforeIndependence);
    ASSERT_GE(b1, 0) << model;
    EXPECT_EQ(out[b1 + 1], kIndependenceBegins);
    // The search starts at b1, so the independence pass must be finished after the point where it
    // began; a text found earlier in the report would not count.
    const int b2 = find_line(out, kAfterIndependence, b1);
    ASSERT_GT(b2, b1) << model;
    EXPECT_EQ(out[b2 + 1], kUserBegins);
    EXPECT_FALSE(chi_square_line(out).empty()) << model;
    expect_report_end(out);
  }
}

TEST_F(Zavcalc, RawDataWithoutCases) {
  write("hs9.dat", reference_data("hs9.dat"));
  // Removing the statement leaves the driver to assume a number of cases. The rest of the model is
  // unchanged, so the last part of the test can compare fits.
  write("m.zav", with(folded_reference("hs9_cfa.zav"), " CASES=301;", ""));
  run({"IN=m.zav", "OUT=m.out", "LEN=2000000"});
  auto out = lines("m.out");
  const int note =
      find_line(out, " *** NOTE *** THE NUMBER OF CASES WAS NOT SPECIFIED, SO 100000 CASES WILL BE READ.");
  ASSERT_GE(note, 0);
  // The search starts at the note, since the memory message must follow the assumed number of
  // cases that makes the model too large for LEN=2000000.
  const int need = find_prefix(out, " MODEL NEEDS AT LEAST", note);
  ASSERT_GT(need, note);
  // The number repeats the LEN= value of the run above, so the two have to be changed together.
  EXPECT_EQ(out[need + 1], " ONLY   2000000 WORDS WERE ALLOCATED.");
  // With room for the 100000 cases the data give the same fit as CASES=301.
  run({"IN=m.zav", "OUT=m.out", "LEN=4000000"});
  const std::string without = chi_square_line(lines("m.out"));
  write("m.zav", folded_reference("hs9_cfa.zav"));
  run({"IN=m.zav", "OUT=m.out", "LEN=4000000"});
  const std::string given = chi_square_line(lines("m.out"));
  // Two runs that both print no chi-square would give two empty strings, and the comparison below
  // would pass. This line rules that out.
  EXPECT_FALSE(given.empty());
  EXPECT_EQ(without, given);
}

TEST_F(Zavcalc, MatrixWithoutCases) {
  write("m.zav", with(folded_reference("hs9_cov.zav"), " CASES=301;", ""));
  run({"IN=m.zav", "OUT=m.out", "LEN=2000000"});
  const auto out = lines("m.out");
  const std::string first = " *** WARNING *** THE NUMBER OF CASES WAS NOT SPECIFIED.  THE INPUT MATRIX";
  int count = 0;
  // Each comparison adds 0 or 1, so the total is the number of whole lines equal to the warning.
  // One is expected, although the job fits two models.
  for (const auto& l : out) count += l == first;
  EXPECT_EQ(count, 1);
  const int at = find_line(out, first);
  // The bound is 1 and not 0 because the next check reads the line before the warning.
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[at - 1], "");
  // The 17 blanks are the width of " *** WARNING *** ", so the second line stands under the text
  // of the first. In the same way notes continue after 14 blanks and errors after 15.
  EXPECT_EQ(out[at + 1], std::string(17, ' ') + "IS ANALYZED AS IF IT CAME FROM 100 CASES.");
  bool based = false;
  // The assumed 100 must also reach the statistics, not just the warning. For matrix input the
  // default is 100 cases, against 100000 for raw data.
  for (const auto& l : out) based = based || l.find("BASED ON   100 CASES.") != std::string::npos;
  EXPECT_TRUE(based);
}

TEST_F(Zavcalc, NotesAtTheEndOfAJob) {
  const std::string base = folded_reference("hs9_cov.zav");
  const std::string note14 = " *** NOTE *** IF YOU WANT MODEL INFORMATION PRINTED,";
  // An /OUTPUT section that asks for a data file but not for LISTING brings up the note. The
  // second job below differs only in having LISTING, and its report must not contain the note.
  write("m.zav", with(base, "/TECHNICAL", "/OUTPUT\n PARAMETERS; DATA='r.dat';\n/TECHNICAL"));
  run({"IN=m.zav", "OUT=m.out"});
  auto out = lines("m.out");
  const int at = find_line(out, note14);
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[at + 1], std::string(14, ' ') + "YOU SHOULD ADD \"LISTING\" IN THE /OUTPUT SECTION.");
  // The search from the note finds the next page line, so the note has to be printed before the
  // closing timing block.
  EXPECT_GT(find_line(out, "1", at), at);
  write("m.zav", with(base, "/TECHNICAL", "/OUTPUT\n PARAMETERS; LISTING; DATA='r.dat';\n/TECHNICAL"));
  run({"IN=m.zav", "OUT=m.out"});
  EXPECT_EQ(find_line(lines("m.out"), note14), -1);

  // Both tests are switched on in /PRINT without a section of their own, so each must give its own
  // two-line note.
  write("m.zav", with(base, "/TECHNICAL", "/PRINT\n RETEST='r.zav'; LMTEST=YES; WTEST=YES;\n/TECHNICAL"));
  run({"IN=m.zav", "OUT=m.out"});
  out = lines("m.out");
  const std::string second = std::string(14, ' ') + "IN THE PRINT SECTION IS DEACTIVATED.";
  const int lm = find_line(out, " *** NOTE *** THERE IS NO LMTEST SECTION, SO LMTEST=YES");
  const int wt = find_line(out, " *** NOTE *** THERE IS NO WTEST SECTION, SO WTEST=YES");
  ASSERT_GE(lm, 0);
  // Both searches start at the top of the report, so this comparison really checks the order: the
  // LMTEST note first, then the WTEST note.
  ASSERT_GT(wt, lm);
  EXPECT_EQ(out[lm + 1], second);
  EXPECT_EQ(out[wt + 1], second);
}

// A section whose errors end the job after phase 1: no estimation, the
// page line and the timing lines.
void expect_phase1_end(const std::vector<std::string>& out) {
  // This line is printed just ahead of the independence model's calculations, so its absence shows
  // that the job stopped before any estimation.
  EXPECT_EQ(find_line(out, kBeforeIndependence), -1);
  expect_report_end(out);
}

TEST_F(Zavcalc, SectionErrorsEndTheJobAfterPhaseOne) {
  const std::string base = folded_reference("hs9_cov.zav");
  const std::string k10(10, ' ');
  {
    // One section with two errors: 2 decimal places lie below the range 3 to 8, and no file name
    // is given. Both must be reported, so the job may not stop at the first.
    write("m.zav", with(base, "/TECHNICAL", "/SAVE\n DECIMAL=2;\n/TECHNICAL"));
    run({"IN=m.zav", "OUT=m.out"});
    const auto out = lines("m.out");
    const int at = find_line(out, " *** ERROR IN SAVE SECTION");
    ASSERT_GE(at, 0);
    // The 20 characters are the 10 blanks of the indent and the 10 of "DECIMAL=2;". Whatever
    // follows on the line is left open.
    EXPECT_EQ(out[at + 1].substr(0, 20), k10 + "DECIMAL=2;");
    // A search that starts at `at` gives either an index from `at` on or -1, so this comparison
    // means "found at or after the heading".
    EXPECT_GE(find_line(out, k10 + "ERROR: NUMBER OF DECIMAL PLACES MUST BE AT LEAST 3 AND AT MOST 8.", at),
              at);
    const int name = find_line(out, " *** ERROR *** FOR GROUP  1 NO SAVE FILE NAME WAS GIVEN,", at);
    ASSERT_GT(name, at);
    EXPECT_EQ(out[name + 1], std::string(15, ' ') + "OR THE NAME BEGINS WITH A BLANK.");
    expect_phase1_end(out);
  }
  // A heading, the offending statement, and the message.
  struct Case {
    const char* section;
    const char* heading;
    // The statement the report echoes under the heading. For /WTEST it is HAPRIORI, the second of
    // the two, because the conflict exists only once that one is read.
    const char* statement;
    const char* message;
  } cases[] = {
      {"/LMTEST\n SET=BVE;\n", " *** ERROR IN LMTEST SECTION", "SET=BVE;",
       "      INVALID TAILING SUBMATRIX NAME AFTER \"B\""},
      {"/WTEST\n APRIORI=(V1,F1); HAPRIORI=(V2,F1);\n", " *** ERROR IN WALD TEST SECTION",
       "HAPRIORI=(V2,F1);", "      APRIORI AND HAPRIORI CANNOT COEXIST"},
  };
  for (const Case& c : cases) {
    write("m.zav", with(base, "/TECHNICAL", std::string(c.section) + "/TECHNICAL"));
    run({"IN=m.zav", "OUT=m.out"});
    const auto out = lines("m.out");
    const int at = find_line(out, c.heading);
    ASSERT_GE(at, 0) << c.heading;
    // The length follows the statement: for "SET=BVE;" it is 10 + 8 = 18 characters, and the rest
    // of the line is not compared.
    EXPECT_EQ(out[at + 1].substr(0, 10 + std::string(c.statement).size()), k10 + c.statement);
    EXPECT_GE(find_line(out, c.message, at), at) << c.message;
    expect_phase1_end(out);
  }
  {
    // This stands apart from the table because its heading has another form and the message
    // follows at once, with no echoed statement between them.
    write("m.zav", with(base, "/TECHNICAL", "/GUTTMAN\n ITEMS=5;\n/TECHNICAL"));
    run({"IN=m.zav", "OUT=m.out"});
    const auto out = lines("m.out");
    const int at = find_line(out, " *** ERROR *** IN THE GUTTMAN SECTION:");
    ASSERT_GE(at, 0);
    EXPECT_EQ(out[at + 1], std::string(15, ' ') + "YOU MUST SPECIFY A VARIABLE LIST VAR = ");
    expect_phase1_end(out);
  }
  {
    // The line end belongs to the searched text, so GROUPS=2 lands on a line of its own inside the
    // section. Only the first group's text carries it.
    std::string g1 = with(base, "/SPECIFICATIONS\n", "/SPECIFICATIONS\n GROUPS=2;\n");
    g1 = with(g1, "/TECHNICAL", "/SIMULATION\n REPLICATIONS=100;\n/TECHNICAL");
    const std::string g2 = with(base, "/TECHNICAL", "/SIMULATION\n REPLICATIONS=50;\n/TECHNICAL");
    write("m.zav", g1 + g2);
    run({"IN=m.zav", "OUT=m.out"});
    const auto out = lines("m.out");
    const int at = find_line(out, " *** ERROR IN SIMULATION SECTION");
    ASSERT_GE(at, 0);
    // The echoed statement must be the second group's 50. The first group's REPLICATIONS=100 is
    // allowed and must not be the one blamed.
    EXPECT_GE(find_line(out, " REPLICATIONS=50;", at), at);
    EXPECT_GE(find_line(out, "  ERROR: REPLICATIONS MAY ONLY BE SPECIFIED IN THE FIRST GROUP", at), at);
    expect_phase1_end(out);
  }
}

TEST_F(Zavcalc, ClusterVariableBeyondTheData) {
  std::string data;
  for (int i = 0; i < 20; ++i) {
    // Column v holds values from v to v + 6; case i = 3 has 15 % 7 + 5 = 6 in column 5. Column 7
    // is constant, since 7i % 7 is 0, but the model uses only V1 to V3, which vary.
    for (int v = 1; v <= 10; ++v) data += " " + std::to_string((i * v) % 7 + v);
    data += "\n";
  }
  write("c.dat", data);
  // CLUSTER=V12 points past the 10 variables declared and present in the file, which is the one
  // thing wrong with this job.
  write("m.zav",
        "/TITLE\n cluster\n/SPECIFICATIONS\n DATA='c.dat'; VARIABLES=10; CASES=20; CLUSTER=V12; METHOD=ML;\n"
        "/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = 1; E1 TO E3 = "
        "*;\n/END\n");
  run({"IN=m.zav", "OUT=m.out"});
  const auto out = lines("m.out");
  const int at = find_line(out, " *** ERROR *** THE CLUSTER VARIABLE EXCEEDS THE NUMBER OF VARIABLES READ.");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[at - 1], "");
}

TEST_F(Zavcalc, InterfaceFileThatCannotBeOpened) {
  const std::string base = folded_reference("hs9_cov.zav");
  // Both cases must survive the failed opening: a job that does not ask for the interface file and
  // one that asks for it with ZVI in /PRINT.
  for (bool keep : {false, true}) {
    // A directory with the file's name makes the opening fail without any change of permissions.
    // On the second pass it already exists, which create_directories accepts.
    fs::create_directories(dir_ / "run.zvi");
    write("m.zav", keep ? with(base, "/TECHNICAL", "/PRINT\n ZVI;\n/TECHNICAL") : base);
    const auto r = run({"IN=m.zav", "OUT=run.out"});
    EXPECT_EQ(r.status, 0);
    const auto out = lines("run.out");
    const int at = find_line(out, " *** ERROR OPENING FILE:");
    ASSERT_GE(at, 0) << keep;
    // Only the leading blank and the file name are compared, so a directory printed in front of
    // the name does not matter.
    EXPECT_EQ(out[at + 1][0], ' ');
    EXPECT_NE(out[at + 1].find("run.zvi"), std::string::npos) << out[at + 1];
    EXPECT_GE(find_line(out, kAfterIndependence), 0) << keep;
    expect_report_end(out);
    // The job must leave the directory in place, also when the interface file was not asked for.
    EXPECT_TRUE(fs::is_directory(dir_ / "run.zvi"));
  }
}

TEST_F(Zavcalc, DifferenceTestModelFile) {
  const std::string base = folded_reference("hs9_cov.zav");
  // Records of the command file as the copy keeps them: no blank or
  // comment record, no trailing blanks.
  const std::string model = with(with(base, "/TECHNICAL", "\n! a comment\n/TECHNICAL"), "/END",
                                 "/DTEST\n (E1,E1)=(E2,E2);   \n/PRINT\n ZVI;\n/END");
  write("m.zav", model);
  run({"IN=m.zav", "OUT=m.out"});
  const auto out = lines("m.out");
  const int at = find_line(out, " A DTEST SECTION WAS ENCOUNTERED.  THESE RUN(S) WILL BE MADE:");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[at + 1], " 1. THE MODEL ABOVE,");
  EXPECT_EQ(out[at + 2], " 2. THE MODEL AFTER ADDING CONSTRAINTS FROM THE DTEST SECTION.");
  EXPECT_EQ(out[at + 3], "    THIS MODEL IS WRITTEN ONTO SCRATCH FILE");
  EXPECT_NE(out[at + 4].find("m.dft"), std::string::npos) << out[at + 4];
  EXPECT_EQ(out[at + 5], " 3. THE NESTING AND EQUIVALENCE TEST.");
  // The copy: the command file without blank and comment records and
  // trailing blanks, /CONSTRAINT in place of /DTEST, /PRINT kept.
  std::vector<std::string> expected;
  std::istringstream in(model);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Trailing blanks are gone by now, so a record of blanks counts as empty. The test for empty
    // must come first, because line[0] is read only after it.
    if (line.empty() || line[0] == '!') continue;
    // Only a record that is exactly "/DTEST" is renamed; its statement "(E1,E1)=(E2,E2);" is kept,
    // without the three blanks that followed it.
    expected.push_back(line == "/DTEST" ? "/CONSTRAINT" : line);
  }
  EXPECT_EQ(lines("m.dft"), expected);
  // Each command record is listed once in the report and written once to
  // the interface file by each model's run: the first model's, and the
  // second model's, which reads the copy.
  const int second = find_line(out, " *** THE SECOND MODEL FOR THE DIFFERENCE TEST IS READ FROM FILE");
  ASSERT_GE(second, 0);
  int listed = 0, listed_first = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const bool has = out[k].find("(E1,E1)=(E2,E2);") != std::string::npos;
    listed += has;
    // Lines before the second model's heading belong to the first run. With 1 counted there and 2
    // in all, exactly one is left for the second run.
    listed_first += has && static_cast<int>(k) < second;
  }
  EXPECT_EQ(listed_first, 1);
  EXPECT_EQ(listed, 2);
  int written = 0;
  for (const auto& l : lines("m.zvi")) written += l.find("(E1,E1)=(E2,E2);") != std::string::npos;
  // Two records show that the second run adds to m.zvi; a run that started the file afresh would
  // leave only one.
  EXPECT_EQ(written, 2);

  // /CONSTRAINTS, /PRINT, /DTEST: the two sections must stand together.
  fs::remove(dir_ / "m.dft");
  // /PRINT stands between the two sections here, which is enough to make the job refuse them.
  write("m.zav", with(base, "/END",
                      "/CONSTRAINTS\n (E3,E3)=(E4,E4);\n/PRINT\n ZVI;\n/DTEST\n (E1,E1)=(E2,E2);\n/END"));
  run({"IN=m.zav", "OUT=m.out"});
  const auto bad = lines("m.out");
  const int e = find_line(bad, " *** ERROR *** WHEN THE DTEST AND CONSTRAINTS SECTIONS ARE BOTH USED,");
  ASSERT_GE(e, 0);
  EXPECT_EQ(bad[e + 1], " THEY MUST BE PLACED ONE AFTER THE OTHER IN THE LAST GROUP.");
  // The copy of the first job was removed above, so a file found here could only come from the
  // refused job.
  EXPECT_FALSE(fs::exists(dir_ / "m.dft"));
}

TEST_F(Zavcalc, RobustOptionNotedOnce) {
  // The robust statistics of case-weighted continuous variables with the
  // observed information are not built; those with the expected one (WT=,
  // WTN=, WTE=), and of unweighted data by LS, GLS, ML, their elliptical
  // forms and HKGLS, are.
  write("hs9.dat", reference_data("hs9.dat"));
  // ROBUST is asked for together with a case weight and observed standard errors, the combination
  // that still prints the note.
  write("m.zav",
        with(folded_reference("hs9_cfa.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;\n WT=V9; SE=OBSERVED;"));
  run({"IN=m.zav", "OUT=m.out"});
  const auto out = lines("m.out");
  const std::string note =
      " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE IN THIS VERSION.";
  int count = 0;
  // Whole lines are counted, so the note must appear exactly once and the job must still go on to
  // its fit summary.
  for (const auto& l : out) count += l == note;
  EXPECT_EQ(count, 1);
  // The normal-theory results stand.
  EXPECT_FALSE(chi_square_line(out).empty());
  expect_report_end(out);
}

}  // namespace
