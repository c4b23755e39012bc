// Models built from in-process diagrams: the numbering of the variables,
// the tables, the codes and free-parameter numbers written back onto the
// specs, and the text the tables give. Expected values worked out by hand
// from the diagrams.
#include "documents/model_from_diagram.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/documents/hs9d_model.h"
#include "desktop/documents/test_diagram.h"
#include "documents/command_text_builder.h"

namespace {

using test_diagram::Diagram;
using test_diagram::Node;

// V1..V3, F1; F1 -> V1 fixed "1", F1 -> V2, F1 -> V3 free; E -> V fixed "1";
// variances free.
struct OneFactor {
  Diagram d;
  // The arrays are indexed by variable number, so v[2] is V2 and slot 0 stays null.
  Node *v[4] = {}, *e[4] = {}, *f1 = nullptr, *load[4] = {};
  explicit OneFactor(bool constant = false) {
    f1 = d.variable(kKindF, 1, false);
    for (int i = 1; i <= 3; ++i) {
      v[i] = d.variable(kKindV, i, true);
      e[i] = d.variable(kKindE, i, false);
      // With i = 1 the path is fixed at "1"; for 2 and 3 it carries "*" and the free flag, which
      // leaves two free loadings to be numbered.
      load[i] = d.path(f1, v[i], i == 1 ? "1" : "*", i != 1);
      d.path(e[i], v[i], "1", false);
    }
    if (constant) {
      Node* k = d.variable(kKindV, 999, false);
      k->variance.SetVarianceMode(0);  // the constant has no variance
      d.path(k, v[1], "*", true);
      d.path(k, v[2], "*", true);
    }
  }
};

// The tests read groupList[0] after the build, so the model starts with one blank group for the
// build to fill.
ModelContents empty_model() {
  ModelContents m;
  m.groupList.emplace_back();
  return m;
}

std::vector<std::string> diagram_lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A line must match whole, blanks included: " E1 = *; " ends in a blank where " F1 = *;" does not.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ModelFromDiagram, OneFactorTablesAndNumbers) {
  OneFactor one;
  ModelContents m = empty_model();
  BuildModelFromDiagram(m, one.d.root, std::nullopt);
  const GroupEquationTable& t = m.equationTables[0];
  EXPECT_EQ(t.rows(), 5);
  EXPECT_EQ(t.stride(), 5);
  EXPECT_EQ(one.f1->variance.GetIndependentIndex(), 1);
  // F1 is numbered before the errors, so E1, E2 and E3 come out as independent variables 2, 3 and
  // 4.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(one.e[i]->variance.GetIndependentIndex(), i + 1);
  EXPECT_EQ(t.gammaColumns, 4);
  // Read this as three rows, V1 to V3, of four columns, F1 and then E1 to E3. The fixed loading is
  // -1, the free ones carry their numbers 1 and 2, and the fixed error paths leave 0.
  EXPECT_EQ(t.gammaCodes, (std::vector<std::int32_t>{-1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(t.betaCodes, std::vector<std::int32_t>(9, 0));
  EXPECT_EQ(one.load[2]->linkSpec.GetFreeNumber(), 1);
  EXPECT_EQ(one.load[3]->linkSpec.GetFreeNumber(), 2);
  EXPECT_EQ(one.load[2]->linkSpec.GetMatrixCode(), 1);
  // Variances are counted on their own, starting at 1 again although the loadings have already
  // used 1 and 2.
  EXPECT_EQ(one.f1->variance.GetFreeNumber(), 1);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(one.e[i]->variance.GetFreeNumber(), i + 1);
  EXPECT_EQ(m.covarianceTables[0].dependentMeasured, 3);
  EXPECT_EQ(m.covarianceTables[0].dependentFactors, 0);
  const std::vector<std::string> text = diagram_lines_of(BuildCommandText(m, 0, false).text);
  EXPECT_TRUE(has(text, "V1 =   1F1 + E1; "));
  EXPECT_TRUE(has(text, "V2 =   *F1 + E2; "));
  EXPECT_TRUE(has(text, " F1 = *;"));
  EXPECT_TRUE(has(text, " E1 = *; "));
  EXPECT_EQ(get(m.groupList[0].record, GroupRecordHeader::groupModelDone), 1);
  EXPECT_EQ(get(m.groupList[0].record, EquationBuildSettings::modelVariableCount), 3);
}

TEST(ModelFromDiagram, TheConstantAddsTheInterceptColumn) {
  OneFactor one(true);
  ModelContents m = empty_model();
  BuildModelFromDiagram(m, one.d.root, std::nullopt);
  EXPECT_EQ(m.equationTables[0].hasConstant, 1);
  EXPECT_EQ(get(m.groupList[0].record, SpecificationsRecord::analysisKind), 4);
  const std::vector<std::string> text = diagram_lines_of(BuildCommandText(m, 0, false).text);
  // The intercept comes first in the equation, and V1 keeps its fixed loading as 1F1 beside the
  // free intercept.
  EXPECT_TRUE(has(text, "V1 =   *V999 + 1F1 + E1; "));
  EXPECT_TRUE(has(text, "V2 =   *V999 + *F1 + E2; "));
}

TEST(ModelFromDiagram, GroupsAreOpenedAndLabelsSkipped) {
  Diagram d;
  Node* outer = d.add("Group");
  Node* inner = d.add("Group");
  d.root->children.push_back(outer);
  outer->children.push_back(inner);
  // The variable lies two groups down, so it is found only if the search descends through both.
  Node* deep = d.variable(kKindV, 1, false, inner);
  Node* label = d.add("Label");
  outer->children.push_back(label);
  DgmComponentList list;
  CollectDgmComponents(*d.root, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], deep);
}

TEST(ModelFromDiagram, AFullerSheetAsksToChooseVariables) {
  OneFactor one;
  ModelContents m = empty_model();
  // The sheet offers 12 variables while the diagram uses three, and that difference is what
  // switches chooseVariables on.
  BuildModelFromDiagram(m, one.d.root, 12);
  EXPECT_EQ(m.variableMap.availableVariables, 12);
  EXPECT_EQ(get(m.groupList[0].record, EquationBuildSettings::chooseVariables), 1);
}

// The HS9D diagram gives the tables hs9d_model.h writes by hand; a second
// free F1 -> V2 leaves the text alone and shares the parameter's number.
TEST(ModelFromDiagram, Hs9dDiagram) {
  Diagram d;
  Node *f[4] = {}, *v[10] = {}, *load[10] = {};
  for (int k = 1; k <= 3; ++k) {
    f[k] = d.variable(kKindF, k, false);
    f[k]->variance.SetVarianceMode(1);
    f[k]->variance.SetStartValue("1");
  }
  for (int i = 1; i <= 9; ++i) {
    v[i] = d.variable(kKindV, i, true);
    Node* e = d.variable(kKindE, i, false);
    // Integer division gives each factor three variables: i = 3 gives 2 / 3 + 1 = 1, and i = 4
    // gives 3 / 3 + 1 = 2.
    load[i] = d.path(f[(i - 1) / 3 + 1], v[i], "*", true);
    d.path(e, v[i], "1", false);
  }
  for (auto [a, b] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}}) {
    Node* cov = d.path(f[a], f[b], "*", true);
    cov->linkSpec.SetLinkType(1);
  }
  f[1]->variance.SetLabel("VISUAL");
  ModelContents m = hs9d::model();
  // The expected text has to be taken before the build, which replaces the tables hs9d::model()
  // filled.
  const std::string want = BuildCommandText(m, 0, true).text;
  BuildModelFromDiagram(m, d.root, std::nullopt);
  EXPECT_EQ(BuildCommandText(m, 0, true).text, want);
  EXPECT_EQ(m.equationTables[0].independentLabels[0].label(), "VISUAL");
  EXPECT_EQ(m.equationTables[0].independentLabels[0].code_name(), "F1");
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(load[i]->linkSpec.GetFreeNumber(), i);

  Node* twice = d.path(f[1], v[2], "*", true);
  BuildModelFromDiagram(m, d.root, std::nullopt);
  EXPECT_EQ(BuildCommandText(m, 0, true).text, want);
  EXPECT_EQ(load[2]->linkSpec.GetFreeNumber(), 2);
  // Both F1 -> V2 paths carry number 2, V3 stays at 3 and the count stays at 9; numbering path by
  // path would have reached 10.
  EXPECT_EQ(twice->linkSpec.GetFreeNumber(), 2);
  EXPECT_EQ(load[3]->linkSpec.GetFreeNumber(), 3);
  EXPECT_EQ(m.covarianceTables[0].freeGammaCount, 9);
}

}  // namespace
