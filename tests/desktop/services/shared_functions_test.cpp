/*
 * Checks small helpers that work on plain values and list boxes: number checks, the file name in a
 * sheet header, the mean of a column, and moving cases or variables between lists. The text and
 * number tests compare tables of inputs with exact results, including the message printed on
 * standard error. The list box tests share a fixture that sets up the application first, and they
 * check either the flag arrays or the item order after a move.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <cstring>
#include <string>

#include "../desk_test_support.h"
#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/message_box.h"
#include "services/column_mean.h"
#include "services/header_file_name.h"
#include "services/number_checks.h"

namespace {

// Catches what headless message boxes print while f runs. GoogleTest allows one standard error
// capture at a time, so f must not start another.
std::string messages(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

TEST(NumberChecks, CharacterTestAndNonNegativeNumbers) {
  // This test has no desktop fixture, so it turns headless mode on itself.
  set_headless(true);
  // The two checks differ on purpose: an empty text, a point or a minus passes the character test
  // but is refused as a number, while "1 2" and "1.2.3" pass both.
  struct Case {
    const char* text;
    bool is_number;
    bool nonnegative;
    const char* message;
  } cases[] = {
      {"  12", true, true, ""},
      {"0", true, true, ""},
      {"1.5", true, true, ""},
      {" -5", true, false, "MSG 11804: Number is less than zero.\n"},
      {"5-", false, false, "MSG 11803: Number is not decimal number.\\n\n"},
      {"abc", false, false, "MSG 11803: Number is not decimal number.\\n\n"},
      {"", true, false, "MSG 11803: Number is not decimal number.\\n\n"},
      {".", true, false, "MSG 11803: Number is not decimal number.\\n\n"},
      {"-", true, false, "MSG 11803: Number is not decimal number.\\n\n"},
      {"1 2", true, true, ""},
      {"1.2.3", true, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_number_text(QString::fromLatin1(c.text)), c.is_number) << c.text;
    bool result = false;
    // One call yields both the message and the result, which the lambda stores for the check
    // below.
    EXPECT_EQ(messages([&] { result = check_nonnegative_number(QString::fromLatin1(c.text)); }), c.message)
        << c.text;
    EXPECT_EQ(result, c.nonnegative) << c.text;
  }
}

// Reads up to the first zero byte, so the field has to be terminated.
std::string field(const std::array<char, 30>& f) { return std::string(f.data()); }

TEST(HeaderFileName, FitsTheThirtyByteField) {
  // A path that fits is kept whole. The second path has 39 characters, so only its file name is
  // stored. The third name is too long even alone: it is cut to 29 characters and the last three
  // become the extension, leaving 26 letters and "zvd".
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/x/run.dat", "/x/run.zvd"},
      {"/data/a-rather-long-folder-name/run.dat", "run.zvd"},
      {"/d/abcdefghijklmnopqrstuvwxyz0123456.dat", "abcdefghijklmnopqrstuvwxyzzvd"},
      {"ab", "vd"},
  };
  for (const Case& c : cases) {
    DataSheetHeader h = DataSheetHeader::fresh();
    // Filled with a visible character so that the zero at the end must come from the function
    // under test.
    h.fileName.fill('#');
    set_header_file_name(h, QString::fromLatin1(c.path));
    const std::string expected = std::string(c.name).substr(0, 29);
    EXPECT_EQ(field(h.fileName), expected) << c.path;
    EXPECT_LE(std::strlen(h.fileName.data()), 29u);
    EXPECT_EQ(h.fileName[29], '\0');
    EXPECT_STREQ(h.extension.data(), "zvd");
  }
}

TEST(ColumnMean, SkipsEmptyCells) {
  // The value 1.0e35 marks an empty cell and is left out of the divisor too: (1 + 3) / 2 = 2. With
  // no filled cell the mean is 0.
  const double cells[] = {1.0, 1.0e35, 3.0};
  EXPECT_EQ(column_mean(cells, 3), 2.0);
  const double empty[] = {1.0e35};
  EXPECT_EQ(column_mean(empty, 1), 0.0);
  EXPECT_EQ(column_mean(cells, 0), 0.0);
}

class ListBoxes : public ::testing::Test {
 protected:
  // Qt needs an application object before any widget is constructed.
  void SetUp() override { desk_test::application(); }
};

TEST_F(ListBoxes, MovingCasesExaminesEveryFlag) {
  // Flags -1, 0, 0, 1: the chosen list shows case 4, the available 2 and 3.
  std::int32_t flags[] = {-1, 0, 0, 1};
  QListWidget chosen, available;
  fill_case_lists(&chosen, &available, flags, 4, 1);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.item(0)->text(), QStringLiteral("4"));
  ASSERT_EQ(available.count(), 2);
  chosen.item(0)->setSelected(true);
  // The move clears the flag of case 4; the lists are then filled afresh from the flags. Case 1,
  // flagged -1, stays out of both, so three cases are available.
  move_selected_cases(&chosen, &available, flags, 4, 1);
  EXPECT_EQ(flags[3], 0);
  EXPECT_EQ(flags[0], -1);
  fill_case_lists(&chosen, &available, flags, 4, 1);
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_EQ(available.count(), 3);
}

TEST_F(ListBoxes, MovingVariablesSkipsFlagsOutOfBothLists) {
  // V2 is flagged -1 and has no row, so rows and flags do not line up: row 1 is V3 at flag 2, and
  // row 3 is V5 at flag 4.
  std::int32_t flags[] = {0, -1, 0, 0, 0};
  QListWidget available;
  // A list widget's default mode keeps only one item selected.
  available.setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const char* n : {"V1", "V3", "V4", "V5"}) available.addItem(QString::fromLatin1(n));
  available.item(1)->setSelected(true);  // V3
  available.item(3)->setSelected(true);  // V5
  move_selected_variables(&available, 5, flags, 0);
  const std::int32_t expected[] = {0, -1, 1, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], expected[i]) << i;
}

TEST_F(ListBoxes, TransferKeepsTheSheetsVariableOrder) {
  CZAVGridDoc doc;
  NewSheetSpec spec;
  spec.variables = 6;
  spec.cases = 1;
  ASSERT_TRUE(doc.NewSheet(spec));
  QListWidget source, target;
  source.setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const char* n : {"V1", "V3", "V5"}) source.addItem(QString::fromLatin1(n));
  for (const char* n : {"V2", "V4", "V6"}) target.addItem(QString::fromLatin1(n));
  for (int i = 0; i < 3; ++i) source.item(i)->setSelected(true);
  // The moved names are not appended at the end but slotted in between V2, V4 and V6, following
  // the order in the document.
  EXPECT_EQ(transfer_list_box_variables(&source, &target, doc), 1);
  EXPECT_EQ(source.count(), 0);
  QStringList names;
  for (int i = 0; i < target.count(); ++i) names << target.item(i)->text();
  EXPECT_EQ(names, (QStringList{"V1", "V2", "V3", "V4", "V5", "V6"}));
}

}  // namespace
