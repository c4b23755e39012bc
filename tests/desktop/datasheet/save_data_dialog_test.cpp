// "Save Selected Cases or Variables": opening state, the movers, and OK.
#include "datasheet/save_data_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "sheet_test_support.h"

using namespace zav_fixture;

namespace {

// QApplication keeps a reference to argc and the argv pointer for its whole life, so these stand
// at file scope and not inside SetUpTestSuite.
int argc_ = 1;
char arg0_[] = "save_data_dialog_test";
char* argv_[] = {arg0_, nullptr};

}  // namespace

class SaveDataDialogTest : public SheetTest {
 protected:
  static void SetUpTestSuite() {
    // A process may hold one QApplication at a time and widgets need it first. An instance made
    // earlier is reused; a new one stays allocated until the process ends.
    if (!QApplication::instance()) new QApplication(argc_, argv_);
  }
  // Opens the three-variable, three-case sheet. The caller must keep the document alive while a
  // dialog built on it is in use, because OK writes its choices back into that document.
  std::unique_ptr<CZAVGridDoc> f3() {
    bool ok = false;
    auto doc = open(write_sheet("f3.zvd", f3_sheet()), &ok);
    EXPECT_TRUE(ok);
    // The selection is prepared before any test passes GetSaveSelection() to a dialog; on a new
    // document the dialog then lists all three variables for saving.
    doc->PrepareSaveSelection();
    return doc;
  }
};

TEST_F(SaveDataDialogTest, OpensWithEveryVariableAndAllCases) {
  auto doc = f3();
  dlgGridSaveData dialog(*doc, doc->GetSaveSelection(), {});
  EXPECT_EQ(dialog.saveList()->count(), 3);
  EXPECT_EQ(dialog.variableList()->count(), 0);
  EXPECT_TRUE(dialog.allCases()->isChecked());
  EXPECT_TRUE(dialog.selectedCases()->isEnabled());
  EXPECT_FALSE(dialog.writeMissing()->isChecked());
  EXPECT_EQ(dialog.missingCode()->text(), QStringLiteral("*"));
  EXPECT_FALSE(dialog.missingCode()->isEnabled());
  // The code field follows the check box at once, without OK.
  dialog.writeMissing()->setChecked(true);
  EXPECT_TRUE(dialog.missingCode()->isEnabled());
}

TEST_F(SaveDataDialogTest, MatrixSheetCannotChooseCases) {
  bool ok = false;
  // The rows are a 2 by 2 identity matrix, then a row of ones and a row of zeros. They are not
  // cases, so both choices by case selection must be disabled.
  auto doc = open(write_sheet("m.zvd", matrix_sheet({"V1", "V2"}, {{1, 0, 1, 0}, {0, 1, 1, 0}}, 9)), &ok);
  ASSERT_TRUE(ok);
  doc->PrepareSaveSelection();
  dlgGridSaveData dialog(*doc, doc->GetSaveSelection(), {});
  EXPECT_FALSE(dialog.notSelectedCases()->isEnabled());
  EXPECT_FALSE(dialog.selectedCases()->isEnabled());
}

TEST_F(SaveDataDialogTest, EmptyVariablesToSaveKeepsTheDialogOpen) {
  auto doc = f3();
  dlgGridSaveData dialog(*doc, doc->GetSaveSelection(), {});
  dialog.OnMoveAllToList();
  EXPECT_EQ(dialog.saveList()->count(), 0);
  const std::string messages = messages_of([&] { dialog.OnOK(); });
  EXPECT_EQ(messages, "MSG -:  At least one variable must be selected !\n");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(SaveDataDialogTest, MovingOneVariableOutMakesASubsetSelection) {
  auto doc = f3();
  // The last argument lists the selected cases by 1-based number, here 2 and 3 of the three.
  dlgGridSaveData dialog(*doc, doc->GetSaveSelection(), {2, 3});
  dialog.saveList()->item(1)->setSelected(true);  // V2
  dialog.OnMoveToList();
  EXPECT_EQ(dialog.variableList()->count(), 1);
  EXPECT_EQ(dialog.variableList()->item(0)->text(), QStringLiteral("V2"));
  dialog.selectedCases()->setChecked(true);
  dialog.writeMissing()->setChecked(true);
  // The leading number is read and the rest dropped: "-9x" is stored as -9.
  dialog.missingCode()->setText(QStringLiteral("-9x"));
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const SaveSelection& s = doc->GetSaveSelection();
  EXPECT_EQ(s.allVariables, 0);
  EXPECT_EQ(s.variablesToSave, 2);
  // Variable numbers count from 1 while list rows count from 0: taking out row 1 (V2) leaves
  // variables 1 and 3.
  EXPECT_EQ(s.variableNumbers[0], 1);
  EXPECT_EQ(s.variableNumbers[1], 3);
  EXPECT_EQ(s.caseMode, 1);
  EXPECT_EQ(s.casesToSave, 2);
  // A flag of 0 keeps the case and 1 leaves it out. With cases 2 and 3 selected the flags are 1,
  // 0, 0, which agrees with casesToSave being 2.
  EXPECT_EQ(s.caseFlags, (std::vector<std::int32_t>{1, 0, 0}));
  EXPECT_EQ(s.missingCode, -9);
}

TEST_F(SaveDataDialogTest, SelectedCasesWithoutASelectionSaveAllCases) {
  auto doc = f3();
  dlgGridSaveData dialog(*doc, doc->GetSaveSelection(), {});
  dialog.selectedCases()->setChecked(true);
  const std::string messages = messages_of([&] { dialog.OnOK(); });
  EXPECT_EQ(messages, "MSG -:  All cases are saved since there is no selection list.\n");
  // An empty selection does not block OK: the mode falls back from 1 to 0, which means all cases.
  EXPECT_EQ(doc->GetSaveSelection().caseMode, 0);
}

TEST(SaveAsFilters, EachFilterNamesItsType) {
  EXPECT_EQ(save_as_file_filters().size(), 3);
  EXPECT_EQ(save_as_filter_extension(0), QStringLiteral("zvd"));
  EXPECT_EQ(save_as_filter_extension(1), QStringLiteral("dat"));
  EXPECT_EQ(save_as_filter_extension(2), QStringLiteral("sav"));
}
