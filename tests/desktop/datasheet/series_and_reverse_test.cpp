// Data > Differences, Moving Average and Reverse: the series of one
// variable with its missing values, the lag checks, the saved cells, and
// the reversed codes of a categorical variable.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <bit>
#include <cmath>

#include "data_operations_support.h"
#include "datasheet/reverse_dialog.h"
#include "datasheet/series_dialogs.h"

namespace {

using data_operations::category_pairs;
using data_operations::DataOperationTest;
using data_operations::M;
using data_operations::Pair;
using data_operations::Variable;

// Chooses variable `row` (0-based), the lag text and the name; OK.
DialogDriver series(int row, const QString& lag, const QString& name = QString(),
                    bool* stayed_open = nullptr) {
  // The lambda captures by value because it runs after series() has returned; `stayed_open` is
  // copied as a pointer, so its target must outlive the command. A negative row selects nothing,
  // and a null name keeps the dialog's proposal. A result still at -1 after accept() is taken to
  // mean that the dialog refused the input.
  return [=](QDialog& d) {
    auto& dialog = dynamic_cast<SeriesDialog&>(d);
    if (row >= 0) dialog.m_variables->setCurrentRow(row);
    dialog.m_lag->setText(lag);
    if (!name.isNull()) dialog.m_name->setText(name);
    dialog.accept();
    if (stayed_open) *stayed_open = dialog.result() == -1;
  };
}

// Kind 1 declares a single missing code: with code 99, a cell holding 99 is treated as missing by
// the series commands.
Variable coded(const char* name, std::vector<double> cells, double kind, double code) {
  Variable v = Variable::numeric(name, std::move(cells));
  v.missingKind = kind;
  v.missingCode1 = code;
  return v;
}

using SeriesOperations = DataOperationTest;

TEST_F(SeriesOperations, DifferencesLeaveMissingValuesOut) {
  CZAVGridView* v = sheet({Variable::numeric("X", {1, 4, 9, 16})});
  run_command(cmd::kDataDifferences, series(0, "1"));
  ASSERT_EQ(v->GetDocument()->GetVariableCount(), 2);
  EXPECT_EQ(v->GetDocument()->GetVariableName(1), "V2");
  // Each cell is the value minus the one `lag` cases later: 1-4, 4-9, 9-16. The last case has no
  // later partner and becomes missing.
  EXPECT_EQ(numbers(v, 2), (std::vector<double>{-3, -5, -7, M}));
  run_command(cmd::kDataDifferences, series(0, "2", "V2"));  // into the existing V2
  // With lag 2 the values are 1-9 and 4-16, and two cases at the end lack a partner. The result
  // replaces column V2, since the name already exists.
  EXPECT_EQ(numbers(v, 2), (std::vector<double>{-8, -12, M, M}));
  EXPECT_TRUE(v->GetDocument()->IsModified());

  CZAVGridView* e = sheet({Variable::numeric("X", {1, M, 4, 9, M})});
  run_command(cmd::kDataDifferences, series(0, "1", "D1"));
  run_command(cmd::kDataDifferences, series(0, "0", "D0"));
  // One missing partner is enough to make a difference missing, so only 4-9 gives a value.
  EXPECT_EQ(numbers(e, 2), (std::vector<double>{M, M, -5, M, M}));
  // Lag 0 is accepted and subtracts each value from itself; a missing cell stays missing and does
  // not become 0.
  EXPECT_EQ(numbers(e, 3), (std::vector<double>{0, M, 0, 0, M}));

  CZAVGridView* c = sheet({coded("X", {5, 99, 7}, 1, 99)});
  run_command(cmd::kDataDifferences, series(0, "1", "D"));
  run_command(cmd::kDataMovingAverage, series(0, "1", "A"));
  EXPECT_EQ(numbers(c, 2), (std::vector<double>{M, M, M}));
  // The average skips missing values where the difference does not: the window {5, 99} gives 5 and
  // {99, 7} gives 7. The last window would run past the end, so it is missing.
  EXPECT_EQ(numbers(c, 3), (std::vector<double>{5, 7, M}));
}

TEST_F(SeriesOperations, MovingAverageAndSavedEmptyCells) {
  // The second column is called V3 on purpose, because with two columns the next free number would
  // propose that same name.
  CZAVGridView* v =
      sheet({Variable::numeric("X", {2.5, 4, 7.25, M, 3.5}), Variable::numeric("V3", {0, 0, 0, 0, 0})});
  // The proposal skips an existing name.
  run_command(cmd::kDataMovingAverage, [](QDialog& d) {
    EXPECT_EQ(dynamic_cast<SeriesDialog&>(d).m_name->text(), QStringLiteral("V4"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Compute Moving Average"));
    d.reject();
  });
  // Each change marks the sheet and clears the grid's undo history.
  make_undoable_edit(v, 2, 1);
  // The nine-character name is cut to eight, so the new column is found below as LONGNAME at
  // 0-based index 2.
  run_command(cmd::kDataMovingAverage, series(0, "2", "LONGNAME9"));
  CZAVGridDoc* doc = v->GetDocument();
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(v->undo_stack()->count(), 0);
  ASSERT_EQ(doc->FindVariable("LONGNAME"), 2);
  // R: x <- c(2.5, 4, 7.25, NA, 3.5);
  //    sapply(1:3, function(i) mean(x[i:(i+2)], na.rm = TRUE))
  const std::vector<double> expected{4.583333333333333, 5.625, 5.375};
  // Lag 2 averages a case with the two after it: (2.5+4+7.25)/3, then (4+7.25)/2 and (7.25+3.5)/2
  // with the missing cell left out. The windows of cases 4 and 5 pass the end of the data and give
  // missing.
  const std::vector<double> y = numbers(v, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], expected[i], 1e-14) << i;
  EXPECT_EQ(y[3], M);
  EXPECT_EQ(y[4], M);
  // The undo history is empty after the first command, so a second edit is needed for the next
  // check to show that Differences clears it too.
  make_undoable_edit(v, 2, 2);
  run_command(cmd::kDataDifferences, series(0, "1", "D"));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(v->undo_stack()->count(), 0);
  ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
  bool ok = false;
  CZAVGridDoc saved;
  // The file is read into a second document while the first is still open on it, so the cells
  // checked below come from the disk.
  ASSERT_TRUE(saved.ReadWithoutHold(doc->GetPathName()));
  for (int k = 0; k < saved.GetVariableCount(); ++k)
    for (int r = 1; r <= saved.GetRowCount(); ++r) {
      const double cell = saved.GetColumn(k + 1)->number(r);
      EXPECT_GE(cell, -1.0e30) << k << " " << r;
      // The bits are compared, not the value, so a number that is merely close does not pass.
      ok = ok || std::bit_cast<std::uint64_t>(cell) == 0x4733426172C74D82ULL;
    }
  EXPECT_TRUE(ok);
  // Column 4 is D, and its row 3 is 7.25 minus a missing value. This pins the bit pattern written
  // for an empty computed cell to a known place.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(saved.GetColumn(4)->number(3)), 0x4733426172C74D82ULL);
}

TEST_F(SeriesOperations, RefusedLagsVariablesAndTexts) {
  CZAVGridView* v =
      sheet({Variable::numeric("X", {1, 2, 3, 4}), Variable::string("S1", 4, {"a", "b", "c", "d"})});
  // With four cases a lag of 4 is already too large, as no case would have a partner; a negative
  // lag gets the same message. Row -1 stands for no variable chosen, and row 1 is the string
  // variable.
  struct Case {
    int row;
    const char* lag;
    const char* line;
  } cases[] = {
      {0, "4", "MSG -:  Lag time must be less than the number of cases !\n"},
      {0, "-1", "MSG -:  Lag time must be less than the number of cases !\n"},
      {0, "2.5", "MSG -: Please enter an integer.\n"},
      {0, "abc", "MSG -: Please enter an integer.\n"},
      {-1, "1", "MSG -:  You must select one variable !\n"},
      {1, "1", "MSG -: S1 variable is alphanumeric.\n"},
  };
  for (const Case& c : cases) {
    // Both commands must make the same checks with the same texts.
    for (int id : {cmd::kDataDifferences, cmd::kDataMovingAverage}) {
      bool stayed_open = false;
      EXPECT_EQ(messages_of([&] { run_command(id, series(c.row, c.lag, QString(), &stayed_open)); }), c.line)
          << c.lag;
      EXPECT_TRUE(stayed_open);
    }
  }
  // A refused command leaves no trace: no column is added and the sheet is not marked modified.
  EXPECT_EQ(v->GetDocument()->GetVariableCount(), 2);
  EXPECT_FALSE(v->GetDocument()->IsModified());
}

// Reverse: codes 1, 2, 3 labelled LOW, MID, HIGH.
zav_fixture::LabelRecord labels(const char* name, std::vector<zav_fixture::LabelEntry> entries) {
  zav_fixture::LabelRecord r;
  r.variableName = name;
  r.entries = std::move(entries);
  return r;
}
DialogDriver reverse(int row, bool codes, bool names) {
  // Unlike series(), this passes row -1 on to the list, which leaves a QListWidget without a
  // current item. That is how the test for a missing choice is driven.
  return [=](QDialog& d) {
    auto& dialog = dynamic_cast<CdlgGridDataReverse&>(d);
    dialog.m_codes->setChecked(codes);
    dialog.m_names->setChecked(names);
    dialog.m_variables->setCurrentRow(row);
    dialog.OnOK();
    dialog.accept();
  };
}

using ReverseCodes = DataOperationTest;

TEST_F(ReverseCodes, CodesNamesAndBoth) {
  // Label entries are written as {label, code}, whereas the expected pairs below are {code,
  // label}.
  const auto lmh = labels("C", {{"LOW", "1"}, {"MID", "2"}, {"HIGH", "3"}});
  // `codes` turns the codes round and `names` the labels. With both set, each label keeps its own
  // code and only the order of the entries is reversed; with neither, the record stays as it was.
  struct Case {
    bool codes, names;
    std::vector<Pair> record;
  } cases[] = {
      {true, false, {{"3", "LOW"}, {"2", "MID"}, {"1", "HIGH"}}},
      {true, true, {{"3", "HIGH"}, {"2", "MID"}, {"1", "LOW"}}},
      {false, true, {{"1", "HIGH"}, {"2", "MID"}, {"3", "LOW"}}},
      {false, false, {{"1", "LOW"}, {"2", "MID"}, {"3", "HIGH"}}},
  };
  for (const Case& c : cases) {
    // A new sheet for each case, because a run changes both the cells and the record.
    CZAVGridView* v = sheet({Variable::numeric("C", {7, 3, 2, 1, M, 5})}, {lmh});
    make_undoable_edit(v, 1, 1);
    run_command(cmd::kDataReverse, reverse(0, c.codes, c.names));
    EXPECT_EQ(category_pairs(v->GetDocument(), "C"), c.record);
    // The edit above put 1 in the first cell in place of 7, so it comes out as 3. The cells are
    // recoded under all four settings, even when the record is unchanged. The missing cell and 5,
    // which has no category, are kept.
    EXPECT_EQ(numbers(v, 1), (std::vector<double>{3, 1, 2, 3, M, 5}));
    EXPECT_TRUE(v->GetDocument()->IsModified());
    EXPECT_EQ(v->undo_stack()->count(), 0);
  }
}

// Three-digit codes fill their 3 bytes; the next entry's label, here all
// digits, is not read as part of the code.
TEST_F(ReverseCodes, ThreeDigitCodesAreReadOverTheirThreeBytes) {
  CZAVGridView* v = sheet({Variable::numeric("C", {100, 300, 200})},
                          {labels("C", {{"111", "100"}, {"222", "200"}, {"333", "300"}})});
  run_command(cmd::kDataReverse, reverse(0, true, false));
  EXPECT_EQ(category_pairs(v->GetDocument(), "C"),
            (std::vector<Pair>{{"300", "111"}, {"200", "222"}, {"100", "333"}}));
  // The cells follow the codes: 100 and 300 change places and the middle code 200 maps to itself.
  EXPECT_EQ(numbers(v, 1), (std::vector<double>{300, 100, 200}));
}

TEST_F(ReverseCodes, CodeNinetyNineLeavesTheRecordAndRefusals) {
  CZAVGridView* v = sheet({Variable::numeric("C", {1, 99, 2}), Variable::numeric("N", {1, 2, 3}),
                           Variable::string("S", 2, {"a", "b", "c"})},
                          {labels("C", {{"NA", "99"}, {"TWO", "2"}, {"ONE", "1"}})});
  run_command(cmd::kDataReverse, reverse(0, true, false));
  // Code 99 takes no part in the reversal and its entry is dropped. The other two swap codes and
  // are listed from the lowest old code up, although the input had TWO before ONE.
  EXPECT_EQ(category_pairs(v->GetDocument(), "C"), (std::vector<Pair>{{"2", "ONE"}, {"1", "TWO"}}));
  // The cell holding 99 keeps its value even though its label is gone.
  EXPECT_EQ(numbers(v, 1), (std::vector<double>{2, 99, 1}));
  EXPECT_EQ(messages_of([&] { run_command(cmd::kDataReverse, reverse(1, true, false)); }),
            "MSG -:  This variable has no categories defined !\n");
  EXPECT_EQ(messages_of([&] { run_command(cmd::kDataReverse, reverse(2, true, false)); }),
            "MSG -: S variable is alphanumeric.\n");
  EXPECT_EQ(messages_of([&] { run_command(cmd::kDataReverse, reverse(-1, true, false)); }),
            "MSG -: You must select one variable!\n");
}

}  // namespace
