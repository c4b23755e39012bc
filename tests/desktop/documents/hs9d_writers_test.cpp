// Every section writer's text as zavcalc reads it: HS9D with each optional
// section switched on, and HS9D in two groups with the output switches of
// the last group. The expected degrees of freedom and chi-square come from
// the reference case hs9_cfa_ml (85.022 on 24 df, computed by an
// independent SEM program on the same data).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/documents/hs9d_model.h"
#include "documents/command_text_builder.h"
#include "engine/driver/zavcalc_fixture.h"

namespace {

class Hs9dWriters : public zav::testing::Zavcalc {
 protected:
  // hs9.dat of the reference cases, at `name` in the test folder.
  void copy_hs9(const std::string& name) {
    const std::filesystem::path data =
        std::filesystem::path(ZAV_TEST_SOURCE_DIR) / "../../data/reference/hs9.dat";
    std::ifstream in(data);
    write(name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  // Runs `text` as <job>.zav with the report <job>.out; the report's lines,
  // after checking that the engine ended well and refused nothing of it.
  std::vector<std::string> run_text(const std::string& job, const std::string& text) {
    write(job + ".zav", text);
    const zav::testing::Result run = this->run({"IN=" + job + ".zav", "OUT=" + job + ".out"});
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> report = lines(job + ".out");
    EXPECT_FALSE(report.empty());
    for (const std::string& line : report) {
      EXPECT_EQ(line.find("*** ERROR"), std::string::npos) << line;
      EXPECT_EQ(line.find("INVALID CONTROL STATEMENT"), std::string::npos) << line;
    }
    return report;
  }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    out.push_back(text.substr(from, end - from));
  return out;
}

// The text of each group: the lines up to and including each "/END".
std::vector<std::vector<std::string>> group_texts(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> groups(1);
  for (const std::string& line : lines) {
    groups.back().push_back(line);
    if (line == "/END") groups.emplace_back();
  }
  groups.pop_back();
  return groups;
}

bool holds(const std::vector<std::string>& lines, const std::string& line) {
  return zav::testing::find_line(lines, line) != -1;
}

// The data file 120 characters away in relative folders; /PRINT with every
// switch a dialog offers; a text /SAVE; ITER and TOL; the LM test with four
// submatrices and an a-priori parameter; a Wald test; one equality
// constraint (one more degree of freedom: 25) and an inequality that does
// not bind at the solution (E3's variance is 0.847 there).
TEST_F(Hs9dWriters, EveryOptionalSectionIsReadWithoutComplaint) {
  const std::string folder(112, 'a');
  const std::string data = folder + "/hs9.dat";
  ASSERT_EQ(data.size(), 120u);
  copy_hs9(data);

  ModelContents m = hs9d::model();
  ModelGroup& g = m.groupList[0];
  ModelGroupRecord& r = g.record;
  ASSERT_TRUE(set(r, SpecificationsRecord::dataFile, data));
  set(r, PrintRecord::printOn, 1);
  for (model_field::I16 flag :
       {PrintRecord::fitAllOn, PrintRecord::effectOn, PrintRecord::covarianceOn, PrintRecord::correlationOn,
        PrintRecord::parameterCorrelationsOn, PrintRecord::digitsOn, PrintRecord::lineSizeOn})
    set(r, flag, 1);
  set(r, PrintRecord::digits, 5);
  set(r, PrintRecord::lineSize, 132);
  set(r, PrintRecord::tableFormat, 1);
  set(r, SaveDataRecord::saveOn, 1);
  ASSERT_TRUE(set(r, SaveDataRecord::fileName, "s.dat"));
  set(r, SaveDataRecord::contents, 0);
  set(r, SaveDataRecord::fileType, 1);
  set(r, SaveDataRecord::delimiter, 1);
  set(r, SaveDataRecord::variablesPerLine, 9);
  set(r, SaveDataRecord::decimals, 3);
  set(r, TechnicalRecord::iterOn, 1);
  set(r, TechnicalRecord::iter, 500);
  set(r, TechnicalRecord::tolOn, 1);
  set(r, TechnicalRecord::tol, 1e-7);
  set(r, LMTestRecord::lmTestOn, 1);
  set(r, LMTestRecord::lmSetOn, 1);
  for (int k : {0, 2, 5, 11})  // PVV, PFF, PEE, GVF
    r.set_i16(LMTestRecord::lmSetMatrices + 2 * static_cast<std::size_t>(k), 1);
  append_entry(g.lmAprioriList, "(V9,F1)", 0);
  set(r, WaldTestRecord::waldOn, 1);
  set(r, WaldTestRecord::waldPValue, 0.05);
  append_entry(g.waldAprioriList, "(E4,E4)", 0);
  append_entry(g.constraintList, "(E1,E1)=(E2,E2);", 2);
  append_entry(g.inequalityList, "0 < (E3,E3);", 2);

  const CommandTextResult text = BuildCommandText(m, 0, true);
  ASSERT_FALSE(text.refusal) << *text.refusal;
  const std::vector<std::string> written = lines_of(text.text);
  // The writers' lines this run is about, so that a section left out fails
  // here and not only through a missing complaint.
  for (const char* line :
       {"FIT=ALL;", "EFFECT=YES;", "COVARIANCE=YES;", "CORRELATION=YES;", "PARAMETERS=YES;", "DIGITS=5;",
        "LINESIZE=132;", "TABLE=COMPACT;", "File='s.dat';", "TYPE=TEXT;", "ITER=500;", "TOL=0.0000001;",
        "SET=PVV,PFF,PEE,GVF;", "APRIORI=(V9,F1);", "/WTEST", "PVAL=0.05;", "APRIORI=(E4,E4);",
        "(E1,E1)=(E2,E2);", "0 < (E3,E3);"})
    EXPECT_TRUE(holds(written, line)) << line << "\n" << text.text;
  for (const std::string& line : written) EXPECT_LE(line.size(), 80u) << line;

  const std::vector<std::string> report = run_text("all", text.text);
  EXPECT_NE(zav::testing::find_prefix(report, "  CHI-SQUARE ="), -1);
  bool df25 = false;
  for (const std::string& line : report)
    if (line.rfind("  CHI-SQUARE =", 0) == 0 &&
        line.find("BASED ON      25 DEGREES OF FREEDOM") != std::string::npos)
      df25 = true;
  EXPECT_TRUE(df25);
  // Each test section was run, not only read: the headings of its report.
  for (const char* heading :
       {"  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED", "  WALD TEST (FOR DROPPING PARAMETERS)",
        "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"})
    EXPECT_NE(zav::testing::find_prefix(report, heading), -1) << heading;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "s.dat"));
  EXPECT_GT(std::filesystem::file_size(dir_ / "s.dat"), 0u);
}

// Two groups of the same data: each group's statistic is HS9D's, so the
// whole is 2 x 85.022 on 2 x 24 df. The output switches of the last group's
// record reach the engine through the first group's text.
TEST_F(Hs9dWriters, TwoGroupsTakeTheirOutputFromTheLastRecord) {
  copy_hs9("hs9.dat");
  ModelContents m = hs9d::model();
  ASSERT_TRUE(make_group_records(m, 2));
  m.equationTables[1] = m.equationTables[0];
  m.covarianceTables[1] = m.covarianceTables[0];
  ModelGroupRecord& last = m.groupList[1].record;
  set(last, OutputRecord::outputOn, 1);
  set(last, OutputRecord::parametersOn, 1);
  set(last, OutputRecord::listingOn, 1);
  set(last, OutputRecord::outputDataFileOn, 1);
  ASSERT_TRUE(set(last, OutputRecord::outputDataFile, "two.dat"));

  const CommandTextResult text = BuildCommandText(m, 0, true);
  ASSERT_FALSE(text.refusal) << *text.refusal;
  const std::vector<std::vector<std::string>> groups = group_texts(lines_of(text.text));
  ASSERT_EQ(groups.size(), 2u) << text.text;
  for (const char* line : {"/OUTPUT", "Parameters;", "Listing;", "DATA='two.dat';"}) {
    EXPECT_TRUE(holds(groups[0], line)) << line;
    EXPECT_FALSE(holds(groups[1], line)) << line;
  }

  const std::vector<std::string> report = run_text("two", text.text);
  EXPECT_NE(
      zav::testing::find_line(report, "  CHI-SQUARE =      170.044 BASED ON      48 DEGREES OF FREEDOM"), -1);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "two.dat"));
}

}  // namespace
