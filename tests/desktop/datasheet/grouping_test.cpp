// Data > Group: equal groups by rank, customized categories, the result
// column and the category records handed over at Done.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <cmath>

#include "data_operations_support.h"
#include "datasheet/custom_categories_dialog.h"
#include "datasheet/document_lookup.h"
#include "datasheet/group_dialog.h"

namespace {

using data_operations::category_pairs;
using data_operations::DataOperationTest;
using data_operations::M;
using data_operations::Pair;
using data_operations::Variable;

// Keeps the order in which the document stores the records, because the tests check that order as
// well as the names.
std::vector<std::string> record_names(const CZAVGridDoc* doc) {
  std::vector<std::string> out;
  for (const ValueLabelRecord& r : doc->GetValueLabels()) out.push_back(r.name());
  return out;
}
const std::vector<Pair> kThreeGroups{{"1", "GROUP1"}, {"2", "GROUP2"}, {"3", "GROUP3"}};

// One OK of "Group/Recode Variable ": variable `row`, option 0-3, a name
// (null: the proposal).
void group_once(CdlgGridDataGroup& d, int row, int option, const QString& name = QString()) {
  d.m_variables->setCurrentRow(row);
  // Options 0, 1 and 2 make two, three and four equal groups; option 3 opens the dialog for
  // customized categories.
  d.m_options[option]->setChecked(true);
  // QString("") is empty but not null, so it does clear the field, which asks for the variable
  // itself to be replaced. Only a null QString keeps the proposal.
  if (!name.isNull()) d.m_name->setText(name);
  d.OnOK();
}

// Row 11 is missing. Row 12 holds 99 out of order, and a test can treat it either as data or as a
// missing code, which gives 11 or 10 valid values.
std::vector<double> tens() { return {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, M, 99}; }

class Grouping : public DataOperationTest {
 protected:
  // Puts the variable under test first in a sheet of five, so the first result is proposed as V6
  // and lands in column 6. The fillers have 12 rows to match tens().
  CZAVGridView* five(Variable first) {
    return sheet({first, Variable::numeric("V2", std::vector<double>(12, 0)),
                  Variable::numeric("V3", std::vector<double>(12, 0)),
                  Variable::numeric("V4", std::vector<double>(12, 0)),
                  Variable::numeric("V5", std::vector<double>(12, 0))});
  }
};

TEST_F(Grouping, ANewUserGroupsTheExampleData) {
  const QString copy = dir_.path() + QStringLiteral("/hs9.zvd");
  // Works on a copy, since the test saves the sheet at the end.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/hs9.zvd"), copy));
  // File > Open, the file chosen as a user would.
  frame()->set_open_file_prompter([copy](const QStringList&, int, QString* out, int* chosen) {
    *out = copy;
    *chosen = 0;
    return true;
  });
  frame()->route_command(cmd::kFileOpen);
  desk_test::process_events();
  CZAVGridDoc* doc = find_data_sheet_by_path(copy);
  ASSERT_NE(doc, nullptr);
  CZAVGridView* v = view_of(doc);
  // Read before grouping, so the means below are taken over the original values.
  const std::vector<double> v1 = numbers(v, 1);
  QAction* group = data_operations::menu_action(frame(), QStringLiteral("Data"), QStringLiteral("Group"));
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(group->isEnabled());
  std::string printed;
  // Queued before the action is triggered, because the driver has to be waiting when the dialog
  // comes up. Casting to a reference throws if another dialog appears.
  queue_dialog_driver([&](QDialog& d) {
    auto& dialog = dynamic_cast<CdlgGridDataGroup&>(d);
    EXPECT_EQ(dialog.m_name->text(), QStringLiteral("V10"));
    printed = messages_of([&] { group_once(dialog, 0, 1); });
    EXPECT_TRUE(doc->IsModified());
    dialog.accept();
  });
  group->trigger();
  desk_test::process_events();
  EXPECT_EQ(printed, "MSG -: Not all groups are the same size.\n");
  // The sheet has nine variables, so V10 is appended at index 9, which is grid column 10.
  ASSERT_EQ(doc->FindVariable("V10"), 9);
  const std::vector<double> groups = numbers(v, 10);
  double sum[3] = {}, count[3] = {};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Group codes start at 1 and the arrays at 0. The range check must come before the code is
    // used as an index.
    const int g = static_cast<int>(groups[i]) - 1;
    ASSERT_TRUE(g >= 0 && g < 3) << i;
    sum[g] += v1[i];
    ++count[g];
  }
  // 301 cases do not divide by three. The odd one goes to the first group, and this is also why
  // the message about unequal sizes is printed.
  EXPECT_EQ(count[0], 101);
  EXPECT_EQ(count[1], 100);
  EXPECT_EQ(count[2], 100);
  // R: s <- sort(read.table("examples/hs9.dat")$V1);
  //    c(mean(s[1:101]), mean(s[102:201]), mean(s[202:301]))
  EXPECT_NEAR(sum[0] / count[0], 3.655115510594, 1e-12);
  EXPECT_NEAR(sum[1] / count[1], 4.99, 1e-12);
  EXPECT_NEAR(sum[2] / count[2], 6.175, 1e-12);
  // The category records reach the document when the dialog is accepted, so the save has to come
  // after that to put them in the file.
  frame()->route_command(cmd::kFileSave);
  desk_test::process_events();
  CZAVGridDoc fresh;
  // The sheet is still open and holds its file, so the check reads it without asking for a hold.
  ASSERT_TRUE(fresh.ReadWithoutHold(copy));
  EXPECT_EQ(category_pairs(&fresh, "V10"), kThreeGroups);
}

// Groups are cut by rank, and cases left over go one each to the first groups. With 99 declared
// missing, 10 values give groups of 4, 3 and 3. With 99 as data, 11 values give 4, 4 and 3, and
// since 99 ranks between 90 and 100, row 12 falls in group 3.
TEST_F(Grouping, EqualGroupsHonourTheMissingKind) {
  Variable coded = Variable::numeric("V1", tens());
  coded.missingKind = 1;
  coded.missingCode1 = 99;
  CZAVGridView* v = five(coded);
  {
    CdlgGridDataGroup d(v);
    EXPECT_EQ(messages_of([&] { group_once(d, 0, 1); }), "MSG -: Not all groups are the same size.\n");
    d.accept();
  }
  // A missing case stays missing in the result, whether its cell is empty or holds the declared
  // code.
  EXPECT_EQ(numbers(v, 6), (std::vector<double>{1, 1, 1, 1, 2, 2, 2, 3, 3, 3, M, M}));
  EXPECT_EQ(category_pairs(v->GetDocument(), "V6"), kThreeGroups);
  // A stale 99 (kind 0) is data.
  Variable stale = Variable::numeric("V1", tens());
  stale.missingCode1 = 99;
  CZAVGridView* w = five(stale);
  // One dialog stays open for three runs, and each run adds its result as the next column: 6, 7
  // and 8.
  CdlgGridDataGroup d(w);
  group_once(d, 0, 1);
  EXPECT_EQ(numbers(w, 6), (std::vector<double>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, M, 3}));
  // Two and four groups.
  group_once(d, 0, 0, QStringLiteral("TWO"));
  // Eleven values split as 6 and 5 here, and as 3, 3, 3 and 2 in the four groups below.
  EXPECT_EQ(numbers(w, 7), (std::vector<double>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, M, 2}));
  group_once(d, 0, 2, QStringLiteral("FOUR"));
  EXPECT_EQ(numbers(w, 8), (std::vector<double>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, M, 4}));
}

TEST_F(Grouping, NamesRecordsAndRefusals) {
  zav_fixture::LabelRecord old_v7;
  old_v7.variableName = "V7";
  old_v7.entries = {{"OLD", "9"}};
  zav_fixture::LabelRecord other;
  other.variableName = "V2";
  other.entries = {{"KEEP", "1"}};
  zav_fixture::Sheet s;
  for (const char* n : {"V1", "V2", "V3", "V4", "V5"}) s.variables.push_back(Variable::numeric(n, tens()));
  // The file already has a record for V7, although the sheet has no such variable yet. It must not
  // survive once grouping creates a V7 of its own.
  s.labels = {other, old_v7};
  CZAVGridDoc* doc = open_sheet(write_sheet("names.zvd", s));
  activate(doc);
  CZAVGridView* v = view_of(doc);
  // Puts an entry on the undo stack, so that the count of 0 further down shows that grouping
  // empties it.
  make_undoable_edit(v, 2, 5);
  {
    CdlgGridDataGroup d(v);
    EXPECT_EQ(d.m_name->text(), QStringLiteral("V6"));
    group_once(d, 0, 0);
    EXPECT_EQ(v->undo_stack()->count(), 0);
    // The dialog stays open after OK and makes a new proposal, now that V6 is taken.
    EXPECT_EQ(d.m_name->text(), QStringLiteral("V7"));
    group_once(d, 0, 0);
    EXPECT_EQ(doc->GetVariableCount(), 7);
    d.accept();
  }
  // The new records go in front, the latest first. The old V7 record is gone, replaced by the new
  // one, and the record of V2 is untouched.
  EXPECT_EQ(record_names(doc), (std::vector<std::string>{"V7", "V6", "V2"}));
  EXPECT_EQ(category_pairs(doc, "V7"), (std::vector<Pair>{{"1", "GROUP1"}, {"2", "GROUP2"}}));
  // An empty name replaces the variable itself; a long one is cut first.
  CdlgGridDataGroup e(v);
  group_once(e, 1, 0, QString(""));
  EXPECT_EQ(doc->GetVariableCount(), 7);
  // The first value of V2 was 10 and is now group code 1, written over the variable with no column
  // added.
  EXPECT_EQ(numbers(v, 2)[0], 1);
  group_once(e, 2, 0, QStringLiteral("LONGNAME9"));
  EXPECT_EQ(doc->FindVariable("LONGNAME"), 7);
  // Names are cut to eight characters before they are looked up, so LONGNAME7 meets the LONGNAME
  // just made and replaces it; the count stays at 8.
  group_once(e, 2, 0, QStringLiteral("LONGNAME7"));
  EXPECT_EQ(doc->GetVariableCount(), 8);
  // Leaving without Done drops the records collected by this dialog, while the columns it has
  // already written remain in the sheet.
  e.reject();
  EXPECT_EQ(record_names(doc), (std::vector<std::string>{"V7", "V6", "V2"}));
  // The proposal after V1, V2, V3, V4, V6 is V7.
  CZAVGridView* gap =
      sheet({Variable::numeric("V1", {1}), Variable::numeric("V2", {1}), Variable::numeric("V3", {1}),
             Variable::numeric("V4", {1}), Variable::numeric("V6", {1})});
  CdlgGridDataGroup p(gap);
  // With five variables the search starts at V6, not at the free name V5; V6 is taken, so V7 is
  // next.
  EXPECT_EQ(p.m_name->text(), QStringLiteral("V7"));
  CZAVGridView* text = sheet({Variable::string("S1", 4, {"a", "b"}), Variable::numeric("N", {1, 2})});
  CdlgGridDataGroup t(text);
  EXPECT_EQ(messages_of([&] { group_once(t, 0, 0); }), "MSG -: S1 variable is alphanumeric.\n");
  // Here the source N is numeric and the refusal concerns the target: a text variable cannot be
  // replaced by group codes.
  EXPECT_EQ(messages_of([&] { group_once(t, 1, 0, QStringLiteral("S1")); }),
            "MSG -: S1 variable is alphanumeric.\n");
  EXPECT_EQ(messages_of([&] {
              // Both the selection and the current row are cleared, so that OK finds no variable
              // to work on.
              t.m_variables->clearSelection();
              t.m_variables->setCurrentRow(-1);
              t.OnOK();
            }),
            "MSG -:  You must select one variable !\n");
  EXPECT_EQ(text->GetDocument()->GetVariableCount(), 2);
}

TEST_F(Grouping, CustomizedCategories) {
  std::vector<double> values;
  for (int i = 0; i <= 10; ++i) values.push_back(i);
  CZAVGridView* v = sheet({Variable::numeric("X", values)});
  // The eleven values run from 0 to 10. The first proposed range ends at 5.10 and takes in 0 to 5,
  // which are 6 of 11 values.
  CdlgGridDataGroup d(v);
  queue_dialog_driver([](QDialog& dialog) {
    auto& c = dynamic_cast<CdlgGridDataGroupSel&>(dialog);
    EXPECT_EQ(c.m_title->text(), QStringLiteral("New Variable : V2"));
    EXPECT_EQ(c.m_minimumText->text(), QStringLiteral("   0.00"));
    EXPECT_EQ(c.m_maximumText->text(), QStringLiteral("  10.00"));
    EXPECT_EQ(c.m_lowerText->text(), QStringLiteral("   0.00"));
    EXPECT_EQ(c.m_upperText->text(), QStringLiteral("   5.10"));
    EXPECT_EQ(c.m_count->text(), QStringLiteral("      6"));
    // R: sprintf("%7.2f", 100*6/11)
    EXPECT_EQ(c.m_percent->text(), QStringLiteral("  54.55"));
    ASSERT_TRUE(c.OnOK());
    ASSERT_EQ(c.m_list->count(), 1);
    EXPECT_EQ(c.m_list->item(0)->text(), QStringLiteral("1 - GROUP1 -   6 -   54.55% -   -0.00 -    5.10"));
    EXPECT_EQ(c.m_upperText->text(), QStringLiteral("   6.70"));
    // The next range starts where the last one ended. Between 5.10 and 6.70 only the value 6 lies,
    // 1 of 11 or 9.09 percent.
    EXPECT_EQ(c.m_count->text(), QStringLiteral("1"));
    EXPECT_EQ(c.m_percent->text(), QStringLiteral("   9.09"));
    // Refused codes leave the list as it is.
    c.m_code->setText(QStringLiteral("1000"));
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(c.OnOK()); }), "MSG -:  Category Code is not decimal value !\n");
    c.m_code->setText(QStringLiteral("x"));
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(c.OnOK()); }), "MSG -:  Category Code is not decimal value !\n");
    c.m_code->setText(QString());
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(c.OnOK()); }), "MSG -:  Category Code is Empty!\n");
    c.m_code->setText(QStringLiteral("2"));
    ASSERT_TRUE(c.OnOK());
    // The first line is never taken back; the last one is.
    c.OnRemoveLast(0);
    EXPECT_EQ(c.m_list->count(), 2);
    c.accept();
  });
  group_once(d, 0, 3);
  // Values 0 to 5 get code 1 and the value 6 gets code 2. The values 7 to 10 fall in no range and
  // keep their own value rather than becoming missing.
  EXPECT_EQ(numbers(v, 2), (std::vector<double>{1, 1, 1, 1, 1, 1, 2, 7, 8, 9, 10}));
  EXPECT_EQ(d.m_records.front().entryCount, 2);
  // "2.7" gives the data 2 and the value text "2".
  queue_dialog_driver([](QDialog& dialog) {
    auto& c = dynamic_cast<CdlgGridDataGroupSel&>(dialog);
    c.m_code->setText(QStringLiteral("2.7"));
    ASSERT_TRUE(c.OnOK());
    c.accept();
  });
  group_once(d, 0, 3, QStringLiteral("C"));
  // Only the first range was given a category, so 6 is now among the values that pass through
  // unchanged.
  EXPECT_EQ(numbers(v, 3), (std::vector<double>{2, 2, 2, 2, 2, 2, 6, 7, 8, 9, 10}));
  d.accept();
  // The code is cut to a whole number before it is used, so the record and the cells agree on 2.
  EXPECT_EQ(category_pairs(v->GetDocument(), "C"), (std::vector<Pair>{{"2", "GROUP1"}}));
  // A variable without a valid value opens at 0 with no share.
  CZAVGridView* empty = sheet({Variable::numeric("E", {M, M})});
  CdlgGridDataGroup e(empty);
  queue_dialog_driver([](QDialog& dialog) {
    auto& c = dynamic_cast<CdlgGridDataGroupSel&>(dialog);
    EXPECT_EQ(c.m_minimumText->text(), QStringLiteral("   0.00"));
    EXPECT_EQ(c.m_maximumText->text(), QStringLiteral("   0.00"));
    EXPECT_EQ(c.m_percent->text(), QStringLiteral("   0.00"));
    // Cancelling the categories must leave the sheet without a new column, as the count below
    // checks.
    c.reject();
  });
  group_once(e, 0, 3);
  EXPECT_EQ(empty->GetDocument()->GetVariableCount(), 1);
}

}  // namespace
