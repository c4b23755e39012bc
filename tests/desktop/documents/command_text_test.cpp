// The command text of model records: each row gives records and the exact
// lines the text must hold (in order, as consecutive lines where a row says
// so). Expected lines are the command-language texts, worked out by hand
// from the record fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/documents/hs9d_model.h"
#include "documents/command_text_builder.h"
#include "documents/command_text_format.h"

namespace {

// Checks the command text that BuildCommandText makes from model records. The usual path starts at
// base_model, edits the group's record, lists or tables, builds the text with text_of, splits it
// with lines_of and looks for expected lines with has_run or by counting. one_factor fills the
// equation and covariance tables for tests that need model sections. These tables are held beside
// the groups under the same index, so a test that adds a group has to copy its tables as well.
// Refusals are tested by calling BuildCommandText directly, because text_of reports a refusal as a
// failure.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Zeroed record, title "T", data file "d.dat", header ANX, DEP, STR; 3
// variables, 10 cases, data-sheet raw data, ML.
GroupDataHeader three_names() {
  GroupDataHeader h;
  h.bytes[120] = 3;
  for (const char* n : {"ANX", "DEP", "STR"}) {
    // The slot starts zeroed, so the bytes behind a short name are zero; snprintf would cut a name
    // that leaves no room for its terminator.
    std::array<char, kNameSlotSize> slot{};
    std::snprintf(slot.data(), slot.size(), "%s", n);
    h.names.push_back(slot);
  }
  return h;
}

// Gives the shortest complete text of one group: title, specifications, labels and /END. Other
// sections in a test therefore come from that test's own edits. The group number stays 0, which
// marks the first group; tests that add groups number them from 1.
ModelContents base_model() {
  ModelContents m;
  ModelGroup g;
  set(g.record, SpecificationsRecord::title, "T");
  set(g.record, SpecificationsRecord::dataFile, "d.dat");
  set(g.record, SpecificationsRecord::variableCount, 3);
  set(g.record, SpecificationsRecord::caseCount, 10);
  set(g.record, SpecificationsRecord::inputKind, 1);
  set(g.record, SpecificationsRecord::methodFamily, 2);
  g.set_data_header(three_names());
  m.groupList.push_back(std::move(g));
  return m;
}

// The dependent side comes first, then the predictor, each as a kind and a number. Without a
// value, a fixed cell is written as 1 and a free one as a bare asterisk; a free cell with 12.5 is
// written as 12.50*.
TermCell cell(std::int32_t dKind, std::int32_t dNumber, std::int32_t pKind, std::int32_t pNumber,
              std::int32_t state, double value = kNoValue) {
  return hs9d::term(dKind, dNumber, pKind, pNumber, state, value);
}

// One factor F1 and measured V1..V3 with errors E1..E3: V_i = a_i F1 + E_i.
// `loading(i)` gives the cell of V_i's F1 term.
void one_factor(ModelContents& m, const std::function<TermCell(int)>& loading) {
  // Fills index 0 alone, the tables of the first group; tests with more groups copy them to the
  // other indexes.
  GroupEquationTable& t = m.equationTables[0];
  t.make_tables(3, 1, 0);  // R = 5, W = 5: F1 column 1, V's 2..4, errors 5
  for (int i = 1; i <= 3; ++i) {
    *t.term(i, 1) = loading(i);
    // Set after the cell is assigned, since the assignment replaces the whole cell.
    t.term(i, 1)->dependentNumber = i;
    *t.term(i, 5) = cell(kKindV, i, kKindE, i, kStateFixed, 1.0);
  }
  GroupCovarianceTable& c = m.covarianceTables[0];
  // One flag for each of V1, V2, V3 and F1, in that order: the measured variables are dependent
  // and the factor is not. The independent variables are thus F1 and the three errors, which is
  // the order of the variance table below.
  c.dependentFlags = {1, 1, 1, 0};
  c.dependentMeasured = 3;
  c.independentFactors = 1;
  // Independent F1, E1..E3: F1 fixed at 1, errors free.
  *t.variance(1, 1) = cell(kKindF, 1, kKindF, 1, kStateFixed, 1.0);
  // F1 takes index 1, so an error's index is one more than its number: E1 sits at (2, 2) and E3 at
  // (4, 4).
  for (int e = 2; e <= 4; ++e) *t.variance(e, e) = cell(kKindE, e - 1, kKindE, e - 1, kStateFree);
}

// Builds the whole text with section code 0. The streamed refusal is evaluated only when the
// expectation fails, so an empty optional is not read.
std::string text_of(const ModelContents& m, bool diagram = false) {
  const CommandTextResult r = BuildCommandText(m, 0, diagram);
  EXPECT_FALSE(r.refusal) << *r.refusal;
  return r.text;
}

// True when `want` appears in `lines` as consecutive lines.
bool has_run(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  if (want.empty()) return true;
  // The bound is written as a sum because subtracting a longer `want` from the unsigned line count
  // would wrap around; here the loop simply does not start.
  for (std::size_t i = 0; i + want.size() <= lines.size(); ++i) {
    bool all = true;
    for (std::size_t k = 0; k < want.size() && all; ++k) all = lines[i + k] == want[k];
    if (all) return true;
  }
  return false;
}

// `edit` receives a fresh base_model for its row, so rows cannot affect one another and may stand
// in any order.
struct Row {
  const char* name;
  std::function<void(ModelContents&)> edit;
  std::vector<std::string> run;  // consecutive lines the text holds
};

TEST(CommandText, RecordsGiveTheirLines) {
  using namespace SpecificationsRecord;
  // Lines are compared whole, so the trailing blanks in the expected texts matter: several
  // statements end in a semicolon and a blank, others in the semicolon alone.
  const std::vector<Row> rows = {
      {"frame of one group",
       [](ModelContents&) {},
       {"/TITLE", "T", "/SPECIFICATIONS", "DATA='d.dat';", "VARIABLES=3; CASES=10; ",
        "METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=RAW; ", "/LABELS", "V1=ANX; V2=DEP; V3=STR; ", "/END"}},
      {"matrix item by input kind 0",
       [](ModelContents& m) { set(m.groupList[0].record, inputKind, 0); },
       {"METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=COVARIANCE; "}},
      {"matrix item by input kind 2",
       [](ModelContents& m) { set(m.groupList[0].record, inputKind, 2); },
       {"METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=COVARIANCE; "}},
      {"matrix item by input kind 3",
       [](ModelContents& m) { set(m.groupList[0].record, inputKind, 3); },
       {"METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=RAW; "}},
      {"HLM names the cluster by number",
       [](ModelContents& m) {
         set(m.groupList[0].record, multilevelOn, 1);
         set(m.groupList[0].record, clusterVariable, 4);
         set(m.groupList[0].record, optionFlags, 0x40);
       },
       {"MULTILEVEL=HLM; CLUSTER=V5; "}},
      {"missing character of a text raw-data file",
       [](ModelContents& m) {
         set(m.groupList[0].record, inputKind, 3);
         set(m.groupList[0].record, missingChar, ".");
       },
       {"METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=RAW; ", "MC='.'; ", "/LABELS"}},
      {"loop divides the cases",
       [](ModelContents& m) {
         set(m.groupList[0].record, caseCount, 1000);
         set(m.groupList[0].record, loopCount, 3);
       },
       {"VARIABLES=3; CASES=333; ", "METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=RAW; ", "LOOP=3; "}},
      {"LS with heterogeneous kurtosis",
       [](ModelContents& m) {
         set(m.groupList[0].record, methodFamily, 0);
         set(m.groupList[0].record, hetKurtosisOn, 1);
       },
       {"METHOD=LS; ANALYSIS=COVARIANCE; MATRIX=RAW; ", "HK=AVERAGE; "}},
      {"case-robust weights: plain method and CROBUST",
       [](ModelContents& m) {
         set(m.groupList[0].record, robustOn, 1);
         set(m.groupList[0].record, robustKind, 1);
         set(m.groupList[0].record, caseRobustParam1, 2.0);
         set(m.groupList[0].record, caseRobustParam2, 1.25);
       },
       {"METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=RAW; ", "CROBUST=2.00,1.25; "}},
      {"eleven deleted cases",
       [](ModelContents& m) {
         set(m.groupList[0].record, deleteOn, 1);
         // Ten numbers go on a line. The eleventh starts the next one, and the comma stays at the
         // end of the full line.
         m.groupList[0].set_delete_list({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
       },
       {"DELETE=1,2,3,4,5,6,7,8,9,10,", "11;"}},
      {"one factor model sections",
       [](ModelContents& m) {
         // The loading of V1 is fixed at 1 and the other two are free, so one equation shows 1F1
         // and two show *F1.
         one_factor(m, [](int i) {
           return i == 1 ? cell(kKindV, 1, kKindF, 1, kStateFixed, 1.0)
                         : cell(kKindV, i, kKindF, 1, kStateFree);
         });
       },
       {"/EQUATIONS", "V1 =   1F1 + E1; ", "V2 =   *F1 + E2; ", "V3 =   *F1 + E3; ", "/VARIANCES", " F1 = 1;",
        " E1 = *; ", " E2 = *; ", " E3 = *; ", "/COVARIANCES", "/END"}},
      {"fixed without a value is fixed at 1",
       [](ModelContents& m) {
         // V3's loading and E3's variance are both fixed without a value, which checks the default
         // of 1 in an equation as well as in a variance.
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, i == 3 ? kStateFixed : kStateFree); });
         *m.equationTables[0].variance(4, 4) = cell(kKindE, 3, kKindE, 3, kStateFixed);
       },
       {"V3 =   1F1 + E3; ", "/VARIANCES", " F1 = 1;", " E1 = *; ", " E2 = *; ", " E3 = 1; "}},
      {"fixed values read back as stored",
       [](ModelContents& m) {
         // Two decimals hold 0.5 exactly, so it is written as 0.50; 0.7778315 would lose digits
         // and is written in full. The variance of one third below likewise needs sixteen decimals
         // to read back as the same number.
         one_factor(m, [](int i) {
           return cell(kKindV, i, kKindF, 1, kStateFixed, i == 2 ? 0.7778315 : i == 3 ? 0.5 : 1.0);
         });
         *m.equationTables[0].variance(1, 1) = cell(kKindF, 1, kKindF, 1, kStateFixed, 1.0 / 3.0);
         *m.equationTables[0].variance(3, 2) = cell(kKindE, 2, kKindE, 1, kStateFixed, 0.3);
       },
       {"V2 =  0.7778315F1 + E2; ", "V3 =   0.50F1 + E3; ", "/VARIANCES", "F1 = 0.3333333333333333; ",
        " E1 = *; ", " E2 = *; ", " E3 = *; ", "/COVARIANCES", "E2,E1 =  0.30;"}},
      {"print with every flag off",
       [](ModelContents& m) {
         // No flag besides printOn is set, so the TABLE line must come from the section itself.
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
         set(m.groupList[0].record, PrintRecord::printOn, 1);
       },
       {"/PRINT", "TABLE=EQUATION;", "/END"}},
      {"technical: CONV in six decimals, a TOL too small for them",
       [](ModelContents& m) {
         // Six decimals give 0.000500 for CONV, but would turn a TOL of 1e-7 into zero, so that
         // one gets a seventh. AITER is expected before HITER although it is set after it: the
         // writer fixes the order of the lines.
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
         ModelGroupRecord& r = m.groupList[0].record;
         set(r, TechnicalRecord::technicalOn, 1);
         set(r, TechnicalRecord::convOn, 1);
         set(r, TechnicalRecord::conv, 0.0005);
         set(r, TechnicalRecord::tolOn, 1);
         set(r, TechnicalRecord::tol, 1e-7);
         set(r, TechnicalRecord::hIterOn, 1);
         set(r, TechnicalRecord::hIter, 40);
         set(r, TechnicalRecord::aIterOn, 1);
         set(r, TechnicalRecord::aIter, 30);
       },
       {"/TECHNICAL", "AITER=30;", "HITER=40;", "CONV=0.000500;", "TOL=0.0000001;", "/END"}},
      {"save to a data sheet",
       [](ModelContents& m) {
         // The seven variables per line leave no trace for a data sheet: the run goes from
         // TYPE=ZVD straight to /END.
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
         ModelGroupRecord& r = m.groupList[0].record;
         set(r, SaveDataRecord::saveOn, 1);
         set(r, SaveDataRecord::fileName, "s.zvd");
         set(r, SaveDataRecord::variablesPerLine, 7);
       },
       {"/SAVE", "File='s.zvd';", "CONTENTS=RAW;", "TYPE=ZVD;", "/END"}},
      {"output: all stores, no listing",
       [](ModelContents& m) {
         // allOn alone stands for fifteen lines. Listing is not among them, as it depends on a
         // flag of its own.
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
         set(m.groupList[0].record, OutputRecord::outputOn, 1);
         set(m.groupList[0].record, OutputRecord::allOn, 1);
       },
       {"/OUTPUT", "Derivative;", "Gradients;", "Information matrix;", "Parameters;", "Sigma;", "Effects;",
        "Covariance matrix;", "Standard Errors;", "SSolution;", "Lmtest;", "Wtest;", "RSquare;",
        "Weight matrix;", "Codebook;", "Univariate;", "/END"}},
      {"simulation with contamination: proportion first",
       [](ModelContents& m) {
         // The factor 3.0 is set before the proportion 0.05 but written after it. No data prefix
         // is set, so the DATA line falls back to SIM.
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
         ModelGroupRecord& r = m.groupList[0].record;
         set(r, SimulationRecord::simulationOn, 1);
         set(r, SimulationRecord::contaminateOn, 1);
         set(r, SimulationRecord::contaminationFactor, 3.0);
         set(r, SimulationRecord::contaminationPercent, 0.05);
         set(r, SimulationRecord::replications, 100);
         set(r, SimulationRecord::seed, 123456789.0);
         set(r, SimulationRecord::saveMode, 1);
       },
       {"/SIMULATION", "POPULATION=MODEL;", "CONTAMINATE=0.05,3.00;", "REPLICATIONS=100;",
        "SEED=123456789.0;", "SAVE=SEPARATE;", "DATA='SIM';", "/END"}},
      {"bootstrap ignores the population, contamination and missing values; a data prefix",
       [](ModelContents& m) {
         // Population, contamination and missing values are switched on deliberately: a line for
         // one of them would interrupt the expected run. The sample size of 50 goes into the
         // BOOTSTRAP line, and the prefix ABC takes the place of SIM.
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
         ModelGroupRecord& r = m.groupList[0].record;
         set(r, SimulationRecord::simulationOn, 1);
         set(r, SimulationRecord::simulationType, 1);
         set(r, SimulationRecord::sampleSize, 50);
         set(r, SimulationRecord::population, 1);
         set(r, SimulationRecord::contaminateOn, 1);
         set(r, SimulationRecord::contaminationFactor, 3.0);
         set(r, SimulationRecord::contaminationPercent, 0.05);
         set(r, SimulationRecord::missingOn, 1);
         set(r, SimulationRecord::missingRatio, 0.1);
         set(r, SimulationRecord::replications, 20);
         set(r, SimulationRecord::seed, 7.0);
         set(r, SimulationRecord::saveMode, 1);
         set(r, SimulationRecord::dataPrefix, "ABC");
       },
       {"/SIMULATION", "BOOTSTRAP=50;", "REPLICATIONS=20;", "SEED=7.0;", "SAVE=SEPARATE;", "DATA='ABC';",
        "/END"}},
      {"factor analysis with parallel analysis",
       [](ModelContents& m) {
         // The section needs no equation tables. The rotation is left at zero, which is written as
         // VARIMAX. Percentile and loading are padded to six places, hence one blank before 95.00
         // and two before 0.50.
         ModelGroupRecord& r = m.groupList[0].record;
         set(r, EFARecord::efaOn, 1);
         set(r, EFARecord::paDistribution, 1);
         set(r, EFARecord::paCycles, 1000);
         set(r, EFARecord::paPercentile, 95.0);
         set(r, EFARecord::extractionMethod, 2);
         set(r, EFARecord::loadingThreshold, 0.5);
         // These variable numbers count from one, giving V1, V2 and V3, whereas clusterVariable
         // counts from zero: the row above that sets it to 4 expects V5.
         m.groupList[0].set_use_variables({1, 2, 3});
       },
       {"/FACTOR", "COMPONENT=PA; DISTRIBUTION=NORMAL; CYCLE=1000; PERCENT= 95.00;", "METHOD=ML;",
        "ROTATE=VARIMAX;", "LOADING=  0.50;", "CFA=NO; ", "USE=V1,V2,V3;", "/END"}},
      {"no rotation named writes no ROTATE",
       [](ModelContents& m) {
         set(m.groupList[0].record, EFARecord::efaOn, 1);
         set(m.groupList[0].record, EFARecord::rotationMethod, 15);
       },
       {"METHOD=PCA;", "LOADING=  0.00;"}},
      {"reliability group keeps its later sections",
       [](ModelContents& m) {
         // The group has no equations, and /PRINT is still expected after /RELIABILITY.
         ModelGroupRecord& r = m.groupList[0].record;
         set(r, ReliabilityRecord::reliabilityOn, 1);
         m.groupList[0].set_scale_variables({1, 2, 3});
         set(r, PrintRecord::printOn, 1);
         set(r, PrintRecord::reliabilityCoefficientsOn, 1);
       },
       {"/RELIABILITY", "SCALE=V1,V2,V3;", "/PRINT", "RELIABILITY=YES;", "TABLE=EQUATION;", "/END"}},
      {"LM test: SET=NO without a submatrix, a-priori list",
       [](ModelContents& m) {
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
         ModelGroup& g = m.groupList[0];
         set(g.record, LMTestRecord::lmTestOn, 1);
         set(g.record, LMTestRecord::lmSetOn, 1);
         // An entry and its comma take 8 columns. After six entries the line is 8 + 6 * 8 = 56
         // long, after the seventh 64; a list line ends once it has passed 60, so the eighth entry
         // starts a new one.
         for (const char* p :
              {"(V1,F1)", "(V2,F1)", "(V3,F1)", "(E1,E1)", "(E2,E2)", "(E3,E3)", "(F1,F1)", "(E2,E1)"})
           append_entry(g.lmAprioriList, p, 0);
       },
       {"/LMTEST", "PROCESS=SIMULTANEOUS;", "SET=NO;",
        "APRIORI=(V1,F1),(V2,F1),(V3,F1),(E1,E1),(E2,E2),(E3,E3),(F1,F1),", "(E2,E1);", "/END"}},
      {"constraints and inequality",
       [](ModelContents& m) {
         one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
         // Constraint and inequality entries carry their own semicolon and are written as they
         // stand, unlike the a-priori entries above, which the writer joins with commas.
         append_entry(m.groupList[0].constraintList, "(E1,E1)=(E2,E2);", 2);
         append_entry(m.groupList[0].inequalityList, "0 < (E3,E3);", 2);
       },
       {"/CONSTRAINTS", "(E1,E1)=(E2,E2);", "/INEQUALITY", "0 < (E3,E3);", "/END"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelContents m = base_model();
    row.edit(m);
    const std::vector<std::string> lines = lines_of(text_of(m));
    EXPECT_TRUE(has_run(lines, row.run)) << text_of(m);
    // Applies to the whole text of the row, not just to the lines searched for, so a line that is
    // too long elsewhere also fails.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  }
}

// Having nothing to write is not treated like a refusal: the closing /END is still there, both for
// a code outside the range and for a model without groups.
TEST(CommandText, SectionCodeOutsideTheRangeGivesEndAlone) {
  const ModelContents m = base_model();
  for (int code : {-1, 15}) EXPECT_EQ(BuildCommandText(m, code, false).text, "/END\n");
  EXPECT_EQ(BuildCommandText(ModelContents{}, 0, false).text, "/END\n");
}

TEST(CommandText, GroupWithoutEquationsEndsTheText) {
  ModelContents m = base_model();
  set(m.groupList[0].record, GroupRecordHeader::groupCount, 2);
  // Copied after the group count is set, so both records carry the count 2 and differ in their
  // group number alone.
  m.groupList.push_back(m.groupList[0]);
  set(m.groupList[1].record, SpecificationsRecord::groupNumber, 1);
  const std::vector<std::string> lines = lines_of(text_of(m));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "/END");
  // A single /TITLE shows that the second group is not written: the first has no equations, and
  // the text stops with it.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/TITLE"), 1);
}

TEST(CommandText, LastGroupSectionsAndTheFirstGroupsOutput) {
  ModelContents m = base_model();
  one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
  // Used only before the loop below, because adding groups to the list may move the existing ones
  // and leave the reference dangling.
  ModelGroup& head = m.groupList[0];
  set(head.record, GroupRecordHeader::groupCount, 3);
  set(head.record, SpecificationsRecord::groupsEntered, 3);
  set(head.record, PrintRecord::printOn, 1);
  set(head.record, LMTestRecord::lmTestOn, 1);
  for (int k = 1; k < 3; ++k) {
    m.groupList.push_back(m.groupList[0]);
    set(m.groupList.back().record, SpecificationsRecord::groupNumber, static_cast<std::int16_t>(k));
    // The group's record alone is not enough: without its own tables the copy would have no
    // equations.
    m.equationTables[static_cast<std::size_t>(k)] = m.equationTables[0];
    m.covarianceTables[static_cast<std::size_t>(k)] = m.covarianceTables[0];
  }
  // Taken after the loop, when no more groups are added and the reference stays valid.
  ModelGroupRecord& last = m.groupList[2].record;
  set(last, OutputRecord::outputOn, 1);
  set(last, OutputRecord::parametersOn, 1);
  set(last, OutputRecord::listingOn, 1);
  set(last, OutputRecord::outputDataFileOn, 1);
  set(last, OutputRecord::outputDataFile, "two.dat");
  const std::vector<std::string> lines = lines_of(text_of(m));
  // Each group closes with its own /END. The print and LM test flags are on in all three records,
  // as the copies inherit them, yet each of the two sections may appear once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/END"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/PRINT"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/LMTEST"), 1);
  EXPECT_TRUE(has_run(lines, {"VARIABLES=3; CASES=10; GROUPS=3;"}));
  // /OUTPUT sits in group 1's text (before its /END), from group 3's record.
  const auto output = std::find(lines.begin(), lines.end(), "/OUTPUT");
  const auto firstEnd = std::find(lines.begin(), lines.end(), "/END");
  ASSERT_NE(output, lines.end());
  EXPECT_LT(output, firstEnd);
  EXPECT_TRUE(has_run(lines, {"/OUTPUT", "Parameters;", "Listing;", "DATA='two.dat';"}));
  // A diagram gives every group a /PRINT with "ZVI;".
  const std::vector<std::string> withDiagram = lines_of(text_of(m, true));
  EXPECT_EQ(std::count(withDiagram.begin(), withDiagram.end(), "ZVI;"), 3);
}

TEST(CommandText, LongTextsStayWithinEightyColumns) {
  using namespace SpecificationsRecord;
  ModelContents m = base_model();
  // A 100-character path whose 74th character is a blank.
  std::string path(100, 'p');
  path[73] = ' ';
  set(m.groupList[0].record, dataFile, path);
  std::vector<std::string> lines = lines_of(text_of(m));
  // DATA=' takes 6 columns, so 74 characters of the path would fit. The 74th is the blank, and the
  // break is put before it: the first line has 79 columns and the blank opens the next line
  // instead of ending this one.
  EXPECT_TRUE(has_run(lines, {"DATA='" + path.substr(0, 73), path.substr(73) + "';"}));
  // 73 characters: the closing quote ends the record, ";" the next.
  const std::string p73(73, 'q');
  set(m.groupList[0].record, dataFile, p73);
  lines = lines_of(text_of(m));
  // The opening 6 columns and the 73 characters make 79, and the quote fills column 80, so the
  // semicolon gets a line to itself.
  EXPECT_TRUE(has_run(lines, {"DATA='" + p73 + "'", ";"}));
  // A 100-character title: its first 80.
  set(m.groupList[0].record, title, std::string(100, 't'));
  lines = lines_of(text_of(m));
  EXPECT_TRUE(has_run(lines, {"/TITLE", std::string(80, 't'), "/SPECIFICATIONS"}));
}

TEST(CommandText, TextsThatCannotBeWrittenAreRefused) {
  using namespace SpecificationsRecord;
  // `title` selects the field that receives the text: the title when true, the data file when
  // false.
  struct Case {
    const char* text;
    bool title;
    const char* refusal;
  };
  // A data file is refused for a quote of either kind, a title for a slash as its first character
  // after any blanks.
  const Case cases[] = {
      {"a'b.dat", false, "Group 1: \"a'b.dat\" cannot be written to a command file."},
      {"a\"b.dat", false, "Group 1: \"a\"b.dat\" cannot be written to a command file."},
      {"/END", true, "Group 1: \"/END\" cannot be written to a command file."},
      {" /x", true, "Group 1: \" /x\" cannot be written to a command file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ModelContents m = base_model();
    ModelGroupRecord& r = m.groupList[0].record;
    // The setter refuses it; a record read from a file may still hold it.
    const model_field::Text field = c.title ? title : dataFile;
    EXPECT_FALSE(set(r, field, c.text));
    // Writes past the setter into the raw bytes, without a terminator. The texts there before, T
    // and d.dat, are shorter than the ones copied over them, so the zero bytes behind still end
    // the text.
    std::memcpy(r.bytes.data() + field.offset, c.text, std::strlen(c.text));
    const CommandTextResult result = BuildCommandText(m, 0, false);
    ASSERT_TRUE(result.refusal);
    // The message counts groups from one and quotes the text exactly as stored, inner quotes and
    // leading blanks included.
    EXPECT_EQ(*result.refusal, c.refusal);
    EXPECT_TRUE(result.text.empty());
  }
  ModelContents ok = base_model();
  // The counterpart of the refused cases: a title may hold a quote, and a slash that does not come
  // first; a path may start with a slash and contain blanks.
  EXPECT_TRUE(set(ok.groupList[0].record, title, "It's /a model"));
  EXPECT_TRUE(set(ok.groupList[0].record, dataFile, "/data/my data/x.dat"));
  EXPECT_FALSE(set(ok.groupList[0].record, SaveDataRecord::fileName, "a\nb"));
  EXPECT_FALSE(BuildCommandText(ok, 0, false).refusal);
}

TEST(CommandText, NumbersDoNotDependOnTheLocale) {
  // The second argument is the least width and the third the number of decimals: 0.3 is padded to
  // five places, while 12.50 already fills them.
  EXPECT_EQ(format_fixed(0.3, 5, 2), " 0.30");
  EXPECT_EQ(format_fixed(0.5, 5, 2, true), " 0.50");
  EXPECT_EQ(format_fixed(12.5, 5, 2), "12.50");
  // format_exact starts from the given decimals and adds more when they would not give the value
  // back: 1e-7 needs seven, whereas 0.000001 fits in six.
  EXPECT_EQ(format_exact(0.7778315, 5, 2), "0.7778315");
  EXPECT_EQ(format_exact(1e-7, 0, 6), "0.0000001");
  EXPECT_EQ(format_exact(0.000001, 0, 6), "0.000001");
  EXPECT_EQ(format_exact(-0.25, 5, 2, true), "-0.25");
}

}  // namespace

namespace {

// Statements longer than a record: each record ends before an item that
// would pass column 80, and the records joined give the unbroken statement.
TEST(CommandText, LongStatementsBreakBeforeColumnEightyOne) {
  ModelContents m = base_model();
  GroupEquationTable& t = m.equationTables[0];
  t.make_tables(8, 0, 0);  // V101..V107 and V123; errors in column 9
  // Row and column are positions, while the variable numbers are carried in the cell: V123 stands
  // in row 8 and V101 in column 1. The text must show the numbers from the cells.
  for (int k = 1; k <= 7; ++k) *t.term(8, k) = cell(kKindV, 123, kKindV, 100 + k, kStateFree, 12.5);
  *t.term(8, 9) = cell(kKindV, 123, kKindE, 123, kStateFixed, 1.0);
  GroupCovarianceTable& c = m.covarianceTables[0];
  // Eight flags for the eight measured variables; the last one, for V123, marks the single
  // dependent variable.
  c.dependentFlags = {0, 0, 0, 0, 0, 0, 0, 1};
  c.independentMeasured = 7;
  c.dependentMeasured = 1;
  ModelGroup& g = m.groupList[0];
  set(g.record, LMTestRecord::lmTestOn, 1);
  set(g.record, LMTestRecord::lmHierarchical, 1);
  for (int k = 0; k < 7; ++k) append_entry(g.lmAprioriList, "(ABCDEFGH,ABCDEFGH)", 0);
  std::string chain;
  // Each link takes 9 characters and a separator, 10 in all, so the chain is 90 long and its 80th
  // character is the equals sign after the eighth link.
  for (int k = 1; k <= 9; ++k) chain += "(" + std::to_string(k) + ",F1,F1)" + (k < 9 ? "=" : ";");
  append_entry(g.constraintList, chain, 1);
  const std::string file(128, 's');
  set(g.record, SaveDataRecord::saveOn, 1);
  set(g.record, SaveDataRecord::fileName, file);

  const std::vector<std::string> lines = lines_of(text_of(m));
  std::string first = "V123 = ";
  for (int k = 1; k <= 6; ++k)
    first += std::string(k == 1 ? " " : "+") + "12.50*V" + std::to_string(100 + k) + " ";
  // The opening takes 7 columns and each term 12: 7 + 6 * 12 = 79. A seventh term would pass
  // column 80, so it moves to the next line together with its plus sign.
  ASSERT_EQ(first.size(), 79u);
  EXPECT_TRUE(has_run(lines, {first, "+12.50*V107 + E123; "}));
  const std::string entry = "(ABCDEFGH,ABCDEFGH),";
  // An entry with its comma takes 20 columns. The first line reaches 9 + 3 * 20 = 69, past 60, and
  // ends. On the second, three entries make exactly 60, which is not past it, so the fourth still
  // follows and its semicolon lands in column 80.
  EXPECT_TRUE(
      has_run(lines, {"HAPRIORI=" + entry + entry + entry, entry + entry + entry + "(ABCDEFGH,ABCDEFGH);"}));
  EXPECT_TRUE(has_run(lines, {"/CONSTRAINTS", chain.substr(0, 80), chain.substr(80)}));
  // Makes sure that the break falls between two parameters and not inside one.
  EXPECT_EQ(chain.substr(0, 80).back(), '=');
  // The name has no blank to avoid, so the line is filled: 6 + 74 = 80 columns, with the other 54
  // characters on the next line.
  EXPECT_TRUE(has_run(lines, {"File='" + file.substr(0, 74), file.substr(74) + "';"}));
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
}

TEST(CommandText, ListEntriesAndNamesThatCannotBeWritten) {
  ModelContents m = base_model();
  // Replaces the second variable's name; the rest of the slot becomes zero. A semicolon inside a
  // name would end its item in the /LABELS statement too early.
  m.groupList[0].dataHeader->names[1] = {'A', ';', 'B'};
  CommandTextResult r = BuildCommandText(m, 0, false);
  ASSERT_TRUE(r.refusal);
  EXPECT_EQ(*r.refusal, "Group 1: \"A;B\" cannot be written to a command file.");

  ModelContents two = base_model();
  one_factor(two, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
  set(two.groupList[0].record, GroupRecordHeader::groupCount, 2);
  two.groupList.push_back(two.groupList[0]);
  set(two.groupList[1].record, SpecificationsRecord::groupNumber, 1);
  two.equationTables[1] = two.equationTables[0];
  two.covarianceTables[1] = two.covarianceTables[0];
  // The quote is placed in the second group's list, while the first group could be written without
  // trouble.
  append_entry(two.groupList[1].constraintList, "(E1,E1)='x';", 2);
  r = BuildCommandText(two, 0, false);
  ASSERT_TRUE(r.refusal);
  // The record numbers this group 1, but the message counts from one and says Group 2.
  EXPECT_EQ(*r.refusal, "Group 2: \"(E1,E1)='x';\" cannot be written to a command file.");
  // A refusal in a later group also discards what the first group would have given.
  EXPECT_TRUE(r.text.empty());
}

}  // namespace

namespace {

TEST(CommandText, TestSectionsBreakTheirLists) {
  ModelContents m = base_model();
  one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
  ModelGroup& g = m.groupList[0];
  set(g.record, LMTestRecord::lmTestOn, 1);
  set(g.record, LMTestRecord::lmSetOn, 1);
  // Nine 16-bit switches lie two bytes apart, one for each submatrix, and all are turned on, so
  // that the list is long enough to break.
  for (int k = 0; k < 9; ++k)
    g.record.set_i16(LMTestRecord::lmSetMatrices + 2 * static_cast<std::size_t>(k), 1);
  set(g.record, LMTestRecord::lmBlockOn, 1);
  for (const char* b : {"(V1,V2)", "(F1)", "(E1,E2)"}) append_entry(g.lmBlockList, b, 0);
  append_entry(g.lmLagList, "2", 2);
  append_entry(g.lmLagList, "1", 1);
  set(g.record, WaldTestRecord::waldOn, 1);
  set(g.record, WaldTestRecord::waldPValue, 0.05);
  // Entries of 15 characters: the fourth passes 60 (6 + 4 * 16 = 70), so
  // every line of the list holds at most four.
  for (int k = 1; k <= 9; ++k) append_entry(g.waldNoFixList, "(ABCDEF,GHIJK" + std::to_string(k) + ")", 3);
  const std::vector<std::string> lines = lines_of(text_of(m));
  // This list breaks by count and not by width: eight names fill a line of just 36 columns, and
  // the ninth follows on the next.
  EXPECT_TRUE(has_run(lines, {"SET=PVV,PFV,PFF,PEV,PEF,PEE,PDV,PDF,", "PDE;"}));
  // Each block gets a line of its own, however short. The lags share a line and keep the order in
  // which they were added, 2 before 1.
  EXPECT_TRUE(has_run(lines, {"BLOCK=(V1,V2),", "(F1),", "(E1,E2);", "LAG=2,1;"}));
  EXPECT_TRUE(has_run(
      lines, {"/WTEST", "PVAL=0.05;", "PRIORITY=ZERO;",
              "NOFIX=(ABCDEF,GHIJK1),(ABCDEF,GHIJK2),(ABCDEF,GHIJK3),(ABCDEF,GHIJK4),",
              "(ABCDEF,GHIJK5),(ABCDEF,GHIJK6),(ABCDEF,GHIJK7),(ABCDEF,GHIJK8),", "(ABCDEF,GHIJK9);"}));
}

TEST(CommandText, WaldParametersOfEveryGroupInTheLast) {
  ModelContents m = base_model();
  one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
  set(m.groupList[0].record, GroupRecordHeader::groupCount, 2);
  set(m.groupList[0].record, WaldTestRecord::waldOn, 1);
  // Added before the group is copied, so both groups hold the same entry.
  append_entry(m.groupList[0].waldNoFixList, "(V2,F1)", 4);
  m.groupList.push_back(m.groupList[0]);
  set(m.groupList[1].record, SpecificationsRecord::groupNumber, 1);
  m.equationTables[1] = m.equationTables[0];
  m.covarianceTables[1] = m.covarianceTables[0];
  std::vector<std::string> lines = lines_of(text_of(m));
  // The entries of both groups are gathered in one list, and each gets its group number, counted
  // from one, as a new first element.
  EXPECT_TRUE(has_run(lines, {"NOFIX=(1,V2,F1),(2,V2,F1);"}));
  set(m.groupList[1].record, WaldTestRecord::waldOn, 0);
  lines = lines_of(text_of(m));
  // The last group's switch decides: the first group still has the test on and an entry in its
  // list, yet no section is written.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/WTEST"), 0);
}

TEST(CommandText, MultilevelGroups) {
  ModelContents m = base_model();
  one_factor(m, [](int i) { return cell(kKindV, i, kKindF, 1, kStateFree); });
  set(m.groupList[0].record, GroupRecordHeader::groupCount, 2);
  set(m.groupList[0].record, SpecificationsRecord::multilevelOn, 1);
  set(m.groupList[0].record, SpecificationsRecord::optionFlags, 0x10);
  set(m.groupList[0].record, SpecificationsRecord::clusterVariable, 2);
  // Copied after the multilevel settings are made, so both records carry them.
  m.groupList.push_back(m.groupList[0]);
  set(m.groupList[1].record, SpecificationsRecord::groupNumber, 1);
  m.equationTables[1] = m.equationTables[0];
  m.covarianceTables[1] = m.covarianceTables[0];
  std::vector<std::string> lines = lines_of(text_of(m));
  // The option flags choose the kind: 0x10 gives ML, 0x20 below gives MUML, and 0x40 gave HLM in
  // the table of rows. The cluster variable counts from zero, so 2 is written as V3.
  EXPECT_TRUE(has_run(lines, {"MULTILEVEL=ML; CLUSTER=V3; "}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/SPECIFICATIONS"), 1);  // not in the second group
  // MUML: the two headings, and a comment the analyst completes.
  for (ModelGroup& g : m.groupList) set(g.record, SpecificationsRecord::optionFlags, 0x20);
  lines = lines_of(text_of(m));
  EXPECT_TRUE(has_run(lines, {"!MULTILEVEL=MUML; "}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/STANDARD DEVIATIONS"), 2);
  // No kind: the text ends in the first group's specifications.
  for (ModelGroup& g : m.groupList) set(g.record, SpecificationsRecord::optionFlags, 0);
  lines = lines_of(text_of(m));
  // Without a kind not even the labels are written, although the groups have names and equations.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/LABELS"), 0);
  EXPECT_EQ(lines.back(), "/END");
}

// An equation breaks after its seventh term; when the seventh is the error
// term that ends it, the break leaves an empty line behind the equation.
TEST(CommandText, EquationsBreakAfterTheSeventhTerm) {
  // Builds one equation for V1 with the given number of factors and returns the lines of the text.
  // The error is the last term, so seven factors push it behind the break, while with six it is
  // the seventh term itself.
  const auto equation_of = [](int factors) {
    ModelContents m = base_model();
    GroupEquationTable& t = m.equationTables[0];
    t.make_tables(1, factors, 0);  // V1 in row 1; F1..Fk in columns 1..k, errors last
    for (int k = 1; k <= factors; ++k) {
      *t.term(1, k) = cell(kKindV, 1, kKindF, k, kStateFree);
      t.term(1, k)->dependentNumber = 1;
    }
    *t.term(1, t.stride()) = cell(kKindV, 1, kKindE, 1, kStateFixed, 1.0);
    GroupCovarianceTable& c = m.covarianceTables[0];
    // One flag for V1 and one for each factor; V1 alone is then marked as dependent.
    c.dependentFlags.assign(static_cast<std::size_t>(factors + 1), 0);
    c.dependentFlags[0] = 1;
    c.dependentMeasured = 1;
    c.independentFactors = factors;
    return lines_of(text_of(m));
  };
  EXPECT_TRUE(has_run(equation_of(7), {"/EQUATIONS", "V1 =   *F1 + *F2 + *F3 + *F4 + *F5 + *F6 + *F7 ",
                                       "+ E1; ", "/VARIANCES"}));
  EXPECT_TRUE(has_run(equation_of(6),
                      {"/EQUATIONS", "V1 =   *F1 + *F2 + *F3 + *F4 + *F5 + *F6 + E1; ", "", "/VARIANCES"}));
}

TEST(CommandText, TenScaleVariablesFillOneLine) {
  ModelContents m = base_model();
  set(m.groupList[0].record, ReliabilityRecord::reliabilityOn, 1);
  // Ten is exactly one full line. The semicolon takes the place of the comma, and no empty line
  // follows, unlike an equation that ends on its seventh term.
  m.groupList[0].set_scale_variables({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_TRUE(
      has_run(lines_of(text_of(m)), {"/RELIABILITY", "SCALE=V1,V2,V3,V4,V5,V6,V7,V8,V9,V10;", "/END"}));
}

TEST(CommandText, TwelveScaleVariablesAndWeights) {
  ModelContents m = base_model();
  ModelGroup& g = m.groupList[0];
  set(g.record, ReliabilityRecord::reliabilityOn, 1);
  // Two more than a line holds, so the list breaks after V10 and the closing semicolon moves to
  // the second line.
  g.set_scale_variables({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  set(g.record, SpecificationsRecord::weightOn, 1);
  set(g.record, SpecificationsRecord::weightKind, 1);
  set(g.record, SpecificationsRecord::weightVariable, 2);
  const std::vector<std::string> lines = lines_of(text_of(m));
  EXPECT_TRUE(has_run(lines, {"/RELIABILITY", "SCALE=V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,", "V11,V12;"}));
  // The weight variable counts from zero, so 2 is written as V3, while the scale variables above
  // count from one.
  EXPECT_TRUE(has_run(lines, {"WTN=V3; "}));
}

}  // namespace
