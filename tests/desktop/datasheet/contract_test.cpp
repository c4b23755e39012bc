// Data > Contract Variables: groups of variables into clustered cases, the
// members' missing codes, and the dialog's lists.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include "data_operations_support.h"
#include "datasheet/contract_dialog.h"
#include "datasheet/document_lookup.h"

namespace {

using data_operations::DataOperationTest;
using data_operations::M;
using data_operations::Variable;
using data_operations::zavcalc_report;

// Moves the variables of `rows` to the middle list and adds them as a
// group named `name`.
void add_group(dlgGridDataSplitVariable& d, std::vector<int> rows, const QString& name) {
  // Row numbers are 0-based list positions. A selection left by an earlier call would move along
  // with `rows`, so it is cleared first.
  d.m_variables->clearSelection();
  for (int r : rows) d.m_variables->item(r)->setSelected(true);
  d.OnMoveRight();
  // The name is typed over whatever the dialog proposes, and Add then takes it together with the
  // middle list.
  d.m_name->setText(name);
  EXPECT_TRUE(d.OnAdd());
}

// Fixture whose contract() runs the menu command, lets the test fill the dialog, presses OK and
// hands back the sheet found at result(), the fixed output path in the test's directory.
class Contract : public DataOperationTest {
 protected:
  QString result() const { return dir_.path() + QStringLiteral("/contract_data.zvd"); }
  // `build` runs inside the modal dialog, before accept(). The cast is to a reference, so a dialog
  // of another class throws instead of going on with a null pointer.
  CZAVGridDoc* contract(std::function<void(dlgGridDataSplitVariable&)> build) {
    run_command(cmd::kDataContractVariables, [build](QDialog& d) {
      auto& dialog = dynamic_cast<dlgGridDataSplitVariable&>(d);
      build(dialog);
      dialog.accept();
    });
    // The lookup goes by path, so an earlier result that is still open is found even when the
    // command refused. A non-null return alone does not prove that a new sheet was made.
    return find_data_sheet_by_path(result());
  }
  static std::vector<std::string> names(const CZAVGridDoc* doc) {
    std::vector<std::string> out;
    for (int k = 0; k < doc->GetVariableCount(); ++k) out.push_back(doc->GetVariableName(k));
    return out;
  }
};

// Two cases with three members become 2 x 3 = 6 cases: case 1 holds 5, 6, 7 and fills rows 1 to 3,
// case 2 holds 8, 9, 10 and fills rows 4 to 6. ID is in no group and is repeated on the three rows
// of its case.
TEST_F(Contract, AGroupBecomesClustersWithClusterAndSequence) {
  CZAVGridView* source = sheet({Variable::numeric("ID", {1, 2}), Variable::numeric("T1", {5, 8}),
                                Variable::numeric("T2", {6, 9}), Variable::numeric("T3", {7, 10})});
  CZAVGridDoc* flat = contract([](dlgGridDataSplitVariable& d) {
    EXPECT_EQ(d.m_name->text(), QStringLiteral("G1"));
    // Chosen in any order, the members go in file order.
    d.m_variables->item(3)->setSelected(true);
    // Items 3, 1, 2 are picked out of order on purpose; the values 5, 6, 7 checked below show T1,
    // T2, T3 order.
    d.m_variables->item(1)->setSelected(true);
    d.m_variables->item(2)->setSelected(true);
    d.OnMoveRight();
    EXPECT_TRUE(d.OnAdd());
    EXPECT_EQ(d.m_name->text(), QStringLiteral("G2"));
    EXPECT_EQ(d.m_members->count(), 3);
    // This box adds the CLUSTER and SEQ columns; the test below leaves it alone and gets neither.
    d.m_clusterAndSequence->setChecked(true);
  });
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(names(flat), (std::vector<std::string>{"ID", "G1", "CLUSTER", "SEQ"}));
  // Columns of the view count from 1 while variable names count from 0, so column 2 is the G1 at
  // index 1 of the names.
  CZAVGridView* v = view_of(flat);
  EXPECT_EQ(numbers(v, 1), (std::vector<double>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(numbers(v, 2), (std::vector<double>{5, 6, 7, 8, 9, 10}));
  // CLUSTER is the number of the source case and SEQ the member's place within it. ID happens to
  // hold 1 and 2 as well, which is why columns 1 and 3 look alike.
  EXPECT_EQ(numbers(v, 3), (std::vector<double>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(numbers(v, 4), (std::vector<double>{1, 2, 3, 1, 2, 3}));
  const zav_fixture::Bytes bytes = zav_fixture::read_file(result().toStdString());
  // Stops the test on a short file, since the iterator arithmetic on bytes 78 to 96 would
  // otherwise run past the end.
  ASSERT_GT(bytes.size(), 176u);
  EXPECT_EQ(std::string(bytes.begin() + 78, bytes.begin() + 97), "ZOZAZUZAR   ZAVW603");

  // With the earlier result open, nothing is written or opened.
  activate(source->GetDocument());
  // Cleared so that the IsModified check after the refused command sees that command's effect
  // alone.
  source->GetDocument()->SetModifiedFlag(false);
  EXPECT_EQ(messages_of([&] {
              contract([](dlgGridDataSplitVariable& d) { add_group(d, {1, 2}, QStringLiteral("G")); });
            }),
            "MSG -: Cannot save file " + result().toStdString() + ".\n");
  EXPECT_EQ(find_data_sheet_by_path(result()), flat);
  EXPECT_FALSE(source->GetDocument()->IsModified());
  EXPECT_EQ(zav_fixture::read_file(result().toStdString()), bytes);

  // The sheet is closed before zavcalc reads its file; the checks from here on use the file and
  // the bytes copied earlier, not `flat`.
  flat->OnCloseDocument();
  desk_test::process_events();
  const std::string report = zavcalc_report(dir_.path(), "contract_data.zvd", 4, 6);
  EXPECT_NE(report.find("    THERE ARE   4 VARIABLES AND     6 CASES"), std::string::npos) << report;
  EXPECT_NE(report.find("    IT IS A RAW DATA ZVD FILE"), std::string::npos);
  // Without the identifier zavcalc would not read it as raw data.
  zav_fixture::Bytes zeroed = bytes;
  // Zeroes the nine characters ZOZAZUZAR at 78 to 86 and leaves the rest of the file as it was, so
  // the changed report can be put down to them.
  std::fill(zeroed.begin() + 78, zeroed.begin() + 87, 0);
  ASSERT_TRUE(zav_fixture::write_file((dir_.path() + QStringLiteral("/zeroed.zvd")).toStdString(), zeroed));
  EXPECT_EQ(zavcalc_report(dir_.path(), "zeroed.zvd", 4, 6).find("IT IS A RAW DATA ZVD FILE"),
            std::string::npos);
}

// A has no missing codes, B has 8 and 9, C has 99 and D has 98. Cells are judged by their own
// variable's codes, while the new variable's record can carry one set of codes.
TEST_F(Contract, MembersMissingCodesAndShorterGroups) {
  Variable a = Variable::numeric("A", {1, 8});
  Variable b = Variable::numeric("B", {9, 2});
  b.missingKind = 2;
  b.missingCode1 = 8;
  b.missingCode2 = 9;
  Variable c = Variable::numeric("C", {99, 3});
  c.missingKind = 1;
  c.missingCode1 = 99;
  Variable d = Variable::numeric("D", {98, 4});
  d.missingKind = 1;
  d.missingCode1 = 98;
  sheet({a, b, c, d, Variable::string("S", 3, {"x", "yy"})});
  CZAVGridDoc* flat = contract([](dlgGridDataSplitVariable& dialog) {
    add_group(dialog, {0, 1, 2}, QStringLiteral("GROUPNAME1"));
    // C, row 2, is in both groups: adding a group does not take its members off the list, so row
    // numbers hold from one call to the next.
    add_group(dialog, {2, 3}, QStringLiteral("K"));
  });
  ASSERT_NE(flat, nullptr);
  // The ungrouped S comes first, then the groups in the order they were added. GROUPNAME1 is cut
  // to its first eight characters.
  EXPECT_EQ(names(flat), (std::vector<std::string>{"S", "GROUPNAM", "K"}));
  const DataSheetVariableRecord& first = flat->GetVariableRecord(1);
  // A has no codes, so the group gets those of B, the first member that has some; K likewise gets
  // 99 from C, not 98 from D.
  EXPECT_EQ(first.missingKind, 2);
  EXPECT_EQ(first.missingCode1, 8);
  EXPECT_EQ(first.missingCode2, 9);
  const DataSheetVariableRecord& second = flat->GetVariableRecord(2);
  EXPECT_EQ(second.missingKind, 1);
  EXPECT_EQ(second.missingCode1, 99);
  CZAVGridView* v = view_of(flat);
  // Each member's own missing values go in empty; K has no third member.
  EXPECT_EQ(numbers(v, 2), (std::vector<double>{1, M, M, 8, 2, 3}));
  EXPECT_EQ(numbers(v, 3), (std::vector<double>{M, M, M, 3, 4, M}));
  EXPECT_EQ(texts(v, 1), (std::vector<std::string>{"x", "x", "x", "yy", "yy", "yy"}));
  EXPECT_EQ(flat->GetVariableRecord(0).width, 3);
}

// Drives the dialog directly, without the menu command, and goes through its refusals before it
// builds and deletes groups.
TEST_F(Contract, ListMessagesAndRefusals) {
  CZAVGridView* v =
      sheet({Variable::numeric("A", {1}), Variable::string("S", 2, {"x"}), Variable::numeric("B", {2})});
  dlgGridDataSplitVariable d(v);
  struct Step {
    std::function<void()> act;
    const char* line;
  } steps[] = {
      {[&] { d.OnMoveRight(); }, "MSG -:  No variable(s) to contract are selected.\n"},
      {[&] { d.OnMoveLeft(); }, "MSG -:  No variable(s) are selected to be removed.\n"},
      {[&] { d.OnAdd(); }, "MSG -: Variable(s) to Contract listbox is empty\n"},
      {[&] { d.OnDelete(); }, "MSG -: No contract group variable is selected.\n"},
      {[&] { d.accept(); }, "MSG -: There is no new variable specified.\n"},
      {[&] {
         // Moving a text variable to the middle list is allowed; Add is what refuses it, and S
         // stays in the list for the steps that follow.
         d.m_variables->item(1)->setSelected(true);
         d.OnMoveRight();
         d.OnAdd();
       },
       "MSG -: S variable is alphanumeric.\n"},
      {[&] { d.OnMoveLeft(); }, "MSG -: No variable(s) are selected to be removed.\n"},
      {[&] {
         // S is still pending here, yet the message is about the name, so the name is checked
         // before the variables' types.
         d.m_name->clear();
         d.OnAdd();
       },
       "MSG -: Contract group variable name is not specified\n"},
  };
  // The steps share one dialog and depend on their order: the early ones need empty lists, the
  // later ones need S left pending.
  for (const Step& s : steps) EXPECT_EQ(messages_of(s.act), s.line);
  // "<" takes entries back from the middle list; Add stores what it shows.
  d.m_pending->item(0)->setSelected(true);
  d.OnMoveLeft();
  EXPECT_EQ(d.m_pending->count(), 0);
  add_group(d, {0, 2}, QStringLiteral("G1"));
  add_group(d, {2}, QStringLiteral("G2"));
  d.m_groupList->setCurrentRow(0);
  EXPECT_EQ(d.m_members->count(), 2);
  d.OnDelete();
  // Row 0 was current, so G1 went and G2 moved up to index 0.
  ASSERT_EQ(d.m_groups.size(), 1u);
  EXPECT_EQ(d.m_groups[0].name, "G2");
  // With one group left the proposal is still G3, so the number is not taken from the count of
  // groups.
  EXPECT_EQ(d.m_name->text(), QStringLiteral("G3"));
  EXPECT_FALSE(QFile::exists(result()));
}

}  // namespace
