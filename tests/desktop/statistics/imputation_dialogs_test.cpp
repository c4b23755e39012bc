// The imputation dialogs in a started zavdesk (offscreen, headless), run
// through their Analysis commands on a sheet's window: the cells they
// change, their undo, their refusals. Expected values by hand and, for the
// regression, least squares worked in python3 with exact fractions.
#include "statistics/imputation_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QUndoStack>
#include <cstring>

#include "sheet_dialog_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Each test opens a sheet and queues what the user would do as a lambda. run_command issues the
// command, the lambda drives the dialog through its controls and slots, and the messages shown on
// the way come back as one string to compare in order.
class ImputationDialogs : public stat_test::SheetDialogTest {
 protected:
  // mi.zvd: V1 = 1, ·, 3, 2; V2 = 1, 1, 2, 2; V3 = 4, ·, ·, 8; V4 = -9 x4,
  // -9 its user missing code.
  CZAVGridDoc* open_mi() {
    // V4 holds nothing but its missing code, so there is no valid value to take a mean from. V1
    // and V3 have empty cells, and V2 is complete and can serve as the grouping variable.
    zav_fixture::Variable v4 = numeric("V4", {-9, -9, -9, -9});
    v4.missingCode1 = -9;
    v4.missingKind = 1;
    return open_columns("mi.zvd", {numeric("V1", {1, kEmpty, 3, 2}), numeric("V2", {1, 1, 2, 2}),
                                   numeric("V3", {4, kEmpty, kEmpty, 8}), v4});
  }
};

TEST_F(ImputationDialogs, MeanImputationFromTheMenuAndItsUndo) {
  CZAVGridDoc* doc = open_mi();
  ASSERT_NE(doc, nullptr);
  const std::string messages = run_command<dlgGridStatMissMean>(doc, 57392, [](dlgGridStatMissMean& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Mean Imputations"));
    EXPECT_TRUE(d.variableMean()->isChecked());
    ASSERT_EQ(d.variableList()->count(), 4);
    // List rows count from 0, but ReadNumericColumn and the report count variables from 1: rows 0
    // and 3 here are columns 1 and 4, V1 and V4.
    highlight(d.variableList(), {0, 3});
    d.OnAddVariable();
    EXPECT_EQ(d.imputedList()->count(), 2);
    d.OnOK();
  });
  EXPECT_EQ(messages, "MSG 11840: \"IMPUTATION DONE !\"\n");
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{1, 2, 3, 2}));
  EXPECT_EQ(doc->ReadNumericColumn(4), (std::vector<double>{-9, -9, -9, -9}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(has_line(report("mi.zvd"), "              1         V1         2.0000"));
  EXPECT_TRUE(has_line(report("mi.zvd"), "              4         V4  NO VALID CASES"));
  view_of(doc)->OnEditUndo();
  // Whole columns can be compared this way only because kEmpty equals itself, which a NaN would
  // not. The undo has to bring back that very marker, since the last run below needs V1's cell
  // empty again.
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{1, kEmpty, 3, 2}));

  // V3 by the groups of V2; one Undo takes back both cells.
  run_command<dlgGridStatMissMean>(doc, 57392, [](dlgGridStatMissMean& d) {
    highlight(d.variableList(), {1});
    // Choosing V2 takes it out of the variable list, which shrinks from four rows to three, and
    // switches the option from variable mean to group mean without a click on the radio button.
    d.OnSetGroupingVariable();
    EXPECT_EQ(d.groupingVariable()->text(), QStringLiteral("V2"));
    EXPECT_TRUE(d.groupMean()->isChecked());
    EXPECT_FALSE(d.variableMean()->isChecked());
    ASSERT_EQ(d.variableList()->count(), 3);
    highlight(d.variableList(), {1});  // V3
    d.OnAddVariable();
    d.OnOK();
  });
  // Cases 1 and 2 form group 1, whose only V3 value is 4; cases 3 and 4 form group 2, whose only
  // value is 8. The plain variable mean would have put 6 in both cells.
  EXPECT_EQ(doc->ReadNumericColumn(3), (std::vector<double>{4, 4, 8, 8}));
  EXPECT_TRUE(has_line(report("mi.zvd"), "              3            V3        1.00        4.0000"));
  view_of(doc)->OnEditUndo();
  EXPECT_EQ(doc->ReadNumericColumn(3), (std::vector<double>{4, kEmpty, kEmpty, 8}));

  // V1 and V3 in one run: one Undo takes back the cells of both columns.
  run_command<dlgGridStatMissMean>(doc, 57392, [](dlgGridStatMissMean& d) {
    // The new dialog starts with the full list and no grouping variable, so V3 is at row 2 again
    // and the variable means are used: 6 / 3 = 2 for V1 and 12 / 2 = 6 for V3.
    highlight(d.variableList(), {0, 2});
    d.OnAddVariable();
    d.OnOK();
  });
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{1, 2, 3, 2}));
  EXPECT_EQ(doc->ReadNumericColumn(3), (std::vector<double>{4, 6, 6, 8}));
  view_of(doc)->OnEditUndo();
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{1, kEmpty, 3, 2}));
  EXPECT_EQ(doc->ReadNumericColumn(3), (std::vector<double>{4, kEmpty, kEmpty, 8}));
}

TEST_F(ImputationDialogs, MeanImputationRefusals) {
  std::vector<double> codes, y;
  // Codes 0 to 15 make 16 categories, one more than the 15 allowed. Y has one empty cell, so there
  // would be something to impute if the run were not refused.
  for (int i = 0; i < 16; ++i) {
    codes.push_back(i);
    y.push_back(i == 3 ? kEmpty : i);
  }
  CZAVGridDoc* doc = open_columns("g16.zvd", {numeric("G", codes), numeric("Y", y)});
  ASSERT_NE(doc, nullptr);
  std::string messages = run_command<dlgGridStatMissMean>(doc, 57392, [](dlgGridStatMissMean& d) {
    // A refused OnOK leaves the dialog open, so one dialog can go through several refusals in
    // turn, and the messages add up in that order.
    d.OnOK();
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.OnSetGroupingVariable();  // nothing highlighted: nothing happens
    EXPECT_TRUE(d.groupingVariable()->text().isEmpty());
    highlight(d.variableList(), {1});
    d.OnAddVariable();
    // The group option is switched on by hand because OnSetGroupingVariable would also supply the
    // variable whose absence is tested here.
    d.groupMean()->setChecked(true);
    d.variableMean()->setChecked(false);
    d.OnOK();
    EXPECT_NE(d.result(), QDialog::Accepted);
    highlight(d.variableList(), {0});
    d.OnSetGroupingVariable();
    // Both selections are complete now, so this refusal comes from the imputation itself, which
    // counts the categories in the data. DoMeanImputation gives the same message when called
    // without a dialog.
    d.OnOK();
  });
  EXPECT_EQ(messages,
            "MSG 11838: You must select at least one variable for imputation.\n"
            "MSG 11839: Group option is activated but no grouping variable is slected.\n"
            "MSG -: Grouping variable G has more than 15 categories.\n");
  EXPECT_EQ(doc->ReadNumericColumn(2), y);

  // Two cells selected: no dialog.
  view_of(doc)->selectionModel()->select(view_of(doc)->model()->index(0, 0), QItemSelectionModel::Select);
  // Select without Clear adds to the selection, so the cells in rows 0 and 1 of the first column
  // are both selected.
  view_of(doc)->selectionModel()->select(view_of(doc)->model()->index(1, 0), QItemSelectionModel::Select);
  bool opened = false;
  // If a dialog did open, this driver would record it and reject it, so the test would fail at the
  // check below instead of waiting in a modal loop.
  queue_dialog_driver([&](QDialog& d) {
    opened = true;
    d.reject();
  });
  for (int id : {57392, 57393, 57394}) {
    EXPECT_EQ(messages_of([&] { view_of(doc)->OnCmdMsg(id, nullptr); }),
              "MSG 11849: You cannot use selected data sheet to perform Missing Data Analysis.\n");
  }
  EXPECT_FALSE(opened);
}

// Y on X (X = 1 ... 6, Y missing in case 4): b = 1.986046511627907,
// a = 0.06744186046511629, fitted 8.011627906976743 at X = 4. Seed 12345:
// the first draw (46339 * 12345 + 5678901) mod (2^31 - 1) / (2^31 - 1) =
// 0.26903 takes residual 1 of 5 (X = 2): 0.13953488372093023.
TEST_F(ImputationDialogs, RegressionImputationFromTheMenu) {
  const std::vector<double> y{2.1, 3.9, 6.2, kEmpty, 9.8, 12.1};
  CZAVGridDoc* doc = open_columns("ri.zvd", {numeric("X", {1, 2, 3, 4, 5, 6}), numeric("Y", y)});
  ASSERT_NE(doc, nullptr);
  // Checks the dialog's starting values, then picks Y as dependent and X as predictor. Y is taken
  // first from row 1; X is at row 0 before and after that. The two later runs use it, while the
  // first run makes the same choices step by step to meet the refusals between them.
  const auto choose = [](dlgGridStatMissRegression& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Regression Imputation"));
    EXPECT_EQ(d.imputations()->text(), QStringLiteral("1"));
    EXPECT_EQ(d.seed()->text(), QStringLiteral("12345"));
    EXPECT_EQ(d.addEstimates(), nullptr);
    highlight(d.variableList(), {1});
    d.OnSetDependent();
    highlight(d.variableList(), {0});
    d.OnAddVariable();
  };
  // An earlier step on the undo history, which the appended columns end.
  view_of(doc)->undo_stack()->push(new QUndoCommand(QStringLiteral("earlier")));
  ASSERT_TRUE(view_of(doc)->undo_stack()->canUndo());
  std::string messages =
      run_command<dlgGridStatMissRegression>(doc, 57393, [&](dlgGridStatMissRegression& d) {
        d.OnOK();  // no variable to be imputed
        highlight(d.variableList(), {1});
        d.OnSetDependent();
        d.OnOK();  // no predictor
        highlight(d.variableList(), {0});
        d.OnAddVariable();
        // Here "abc" is not a number and 1001 is one above the limit of 1000. Each refusal keeps
        // the dialog open for the next text.
        for (const char* text : {"abc", "", "1001"}) {
          d.imputations()->setText(QString::fromLatin1(text));
          d.OnOK();
        }
        // A valid count goes back in first, so that the seed is the only entry left to refuse.
        d.imputations()->setText(QStringLiteral("1"));
        d.seed()->setText(QStringLiteral("0"));
        d.OnOK();
        d.seed()->setText(QStringLiteral("x"));
        d.OnOK();
        EXPECT_NE(d.result(), QDialog::Accepted);
        // A seed with a fraction is accepted and cut, not rounded: the report line below names
        // 12345 as the starting seed, not 12346.
        d.seed()->setText(QStringLiteral("12345.7"));
        d.OnOK();
      });
  EXPECT_EQ(messages,
            "MSG 11841: You must select a dependent variable.\n"
            "MSG 11842: You must select at least one independent variable.\n"
            "MSG 11843: The number of imputation is not a decimal number.\n"
            "MSG 11844: The number of imputation is fewer than one.\n"
            "MSG 11845: The number of imputation is greater than 1000.\n"
            "MSG 11847: The random seed is smaller than one.\n"
            "MSG 11846: The random seed is not a decimal number.\n"
            "MSG 11848: Regression imputation is done.\n");
  const std::string r = report("ri.zvd");
  EXPECT_TRUE(has_line(r, "STANDARD MULTIPLE REGRESSION"));
  EXPECT_TRUE(has_line(r, "This residual is an average of 1 random drawings with 12345 as starting seed."));
  EXPECT_TRUE(has_line(r, "     4           7.872      0.140"));
  const std::vector<double> imputed = doc->ReadNumericColumn(2);
  // The residual is fitted minus observed, 4.0395 - 3.9 = 0.1395 at X = 2, so it is subtracted
  // from the fitted value: 8.0116 - 0.1395 = 7.8721, the 7.872 of the report. The draw picks that
  // case because 0.26903 * 5 = 1.345 is cut to index 1, counted from 0.
  EXPECT_NEAR(imputed[3], 8.011627906976743 - 0.13953488372093023, 1e-12);
  ASSERT_EQ(doc->GetVariableCount(), 4);
  // GetVariableName counts from 0, unlike ReadNumericColumn, so 2 and 3 are the two columns
  // appended after X and Y.
  EXPECT_EQ(doc->GetVariableName(2), "YEST1");
  EXPECT_EQ(doc->GetVariableName(3), "RESID1");
  EXPECT_TRUE(doc->IsModified());
  // QUndoStack::count also includes undone commands, so 0 means that the whole history is gone,
  // the "earlier" step included, with nothing left to undo or redo.
  EXPECT_EQ(view_of(doc)->undo_stack()->count(), 0);

  // A fresh copy imputes the same bits.
  CZAVGridDoc* copy = open_columns("ri2.zvd", {numeric("X", {1, 2, 3, 4, 5, 6}), numeric("Y", y)});
  ASSERT_NE(copy, nullptr);
  run_command<dlgGridStatMissRegression>(copy, 57393, [&](dlgGridStatMissRegression& d) {
    choose(d);
    d.OnOK();
  });
  const double a = imputed[3], b = copy->ReadNumericColumn(2)[3];
  // The same data and seed must give the same draw and the same arithmetic, so the bytes are
  // compared and no tolerance is allowed.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);

  // Y in one case: the driver stops before imputing, no cell changes.
  CZAVGridDoc* one = open_columns("ri1.zvd", {numeric("X", {1, 2, 3}), numeric("Y", {kEmpty, 5, kEmpty})});
  ASSERT_NE(one, nullptr);
  messages = run_command<dlgGridStatMissRegression>(one, 57393, [&](dlgGridStatMissRegression& d) {
    choose(d);
    d.OnOK();
  });
  // The doubled backslashes are a literal backslash and n within the message text; only the last
  // \n is a real line end, as after the other messages.
  EXPECT_EQ(messages, "MSG 11819: At most one used case was found!\\nin do_regression().\\n\n");
  EXPECT_EQ(one->ReadNumericColumn(2), (std::vector<double>{kEmpty, 5, kEmpty}));
}

// A = 1 ... 5, B = 2, 1, 4, 3, ·: the imputed 3.9967348264960005 of
// em_imputation_reference.py.
TEST_F(ImputationDialogs, EmImputationFromTheMenuAndItsUndo) {
  CZAVGridDoc* doc =
      open_columns("ab.zvd", {numeric("A", {1, 2, 3, 4, 5}), numeric("B", {2, 1, 4, 3, kEmpty})});
  ASSERT_NE(doc, nullptr);
  const std::string messages = run_command<dlgGridStatMissEM>(doc, 57394, [](dlgGridStatMissEM& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("EM Imputation"));
    EXPECT_FALSE(d.showMatrix()->isChecked());
    highlight(d.variableList(), {0});
    d.OnAddVariable();
    d.OnOK();
    EXPECT_NE(d.result(), QDialog::Accepted);
    // A left the list with the first OnAddVariable, so row 0 is now B. Adding it brings the
    // selection to the two variables required.
    highlight(d.variableList(), {0});
    d.OnAddVariable();
    d.showMatrix()->setChecked(true);
    d.OnOK();
  });
  EXPECT_EQ(messages,
            "MSG 11833: You must select at least two variables.\n"
            "MSG 11835: EM missing data imputation is done.\n");
  EXPECT_NEAR(doc->ReadNumericColumn(2)[4], 3.9967348264960005, 1e-9);
  EXPECT_TRUE(has_line(report("ab.zvd"), "Mean           3.0000    2.7993"));
  // With showMatrix checked the run also leaves a Matrix.zvd in the current directory. It is
  // removed at the end, because a leftover file would let the existence check pass in a later run
  // that wrote none.
  const QString matrix = QDir::current().absoluteFilePath(QStringLiteral("Matrix.zvd"));
  EXPECT_TRUE(QFile::exists(matrix));
  view_of(doc)->OnEditUndo();
  EXPECT_EQ(doc->ReadNumericColumn(2)[4], kEmpty);
  QFile::remove(matrix);
}

TEST_F(ImputationDialogs, MatrixSheetsRefuseTheseCommands) {
  CZAVGridDoc* matrix = open_sheet(
      write_sheet("m.zvd", zav_fixture::matrix_sheet({"A", "B"}, {{1, 0, 1, 0}, {0, 1, 1, 0}}, 9)));
  ASSERT_NE(matrix, nullptr);
  activate(matrix);
  const struct {
    int id;
    const char* refusal;
  } commands[] = {
      {57392, "MSG 11049: You have to use a raw data file to perform missing data mean imputation.\n"},
      {57393, "MSG 11050: You have to use a raw data file to perform missing data regression imputation.\n"},
      {57394, "MSG 11051: You have to use a raw data file to perform missing data EM imputation.\n"},
      {57395, "MSG 11053: You have to use a raw data file to Intraclass correlation.\n"},
  };
  // The menu state and the handler are tested apart: update_command tells that the item is
  // disabled, and calling OnCmdMsg directly gets past that state, so the view has to refuse with
  // its own message.
  for (const auto& c : commands) {
    EXPECT_FALSE(frame()->update_command(c.id).enabled) << c.id;
    EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(c.id, nullptr); }), c.refusal) << c.id;
  }
  CZAVGridDoc* raw = open_columns("r.zvd", {numeric("A", {1, 2})});
  ASSERT_NE(raw, nullptr);
  // With a raw data sheet open the same four commands are enabled, so it was the matrix sheet that
  // disabled them.
  for (const auto& c : commands) EXPECT_TRUE(frame()->update_command(c.id).enabled) << c.id;
}

}  // namespace
