// A working area that cannot be had, in every Data operation and in the
// join and merge: each shortage shows the operation's memory message and
// leaves the sheet, its undo history and the folder's files as they were.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QUndoStack>
#include <functional>

#include "data_operations_support.h"
#include "datasheet/contract_dialog.h"
#include "datasheet/expand_dialog.h"
#include "datasheet/join_dialog.h"
#include "datasheet/merge_dialog.h"
#include "datasheet/reverse_dialog.h"
#include "datasheet/series_dialogs.h"
#include "datasheet/working_memory.h"
#include "platform/choosers.h"

namespace {

using data_operations::category_pairs;
using data_operations::DataOperationTest;
using data_operations::M;
using data_operations::Pair;
using data_operations::Variable;

// What an operation may change: the sheet's variables, cells, category
// records, modified flag and undo history, and the files of the folder.
struct Snapshot {
  std::vector<std::string> names;
  std::vector<std::vector<char>> cells;
  std::vector<std::vector<Pair>> categories;
  bool modified = false;
  int undo = 0;
  QStringList files;
  bool operator==(const Snapshot&) const = default;
};

struct Case {
  const char* name;
  std::function<CZAVGridView*()> open;  // the sheet in front, or null
  std::function<bool()> run;            // true: the dialog stayed open
  // The message of the k-th failing claim (the last one repeats when
  // `every_claim` is false), and the number of claims of a whole run.
  std::vector<std::string> shortages;
  bool every_claim;
  int claims;
  bool stays_open;
  std::string done;  // what a run without a shortage prints
};

class FailedAllocation : public DataOperationTest {
 protected:
  void TearDown() override {
    fail_working_area(-1);
    DataOperationTest::TearDown();
  }
  Snapshot snapshot(CZAVGridView* v) const {
    Snapshot s;
    s.files = QDir(dir_.path()).entryList(QDir::Files, QDir::Name);
    if (!v) return s;
    const CZAVGridDoc* doc = v->GetDocument();
    for (int k = 0; k < doc->GetVariableCount(); ++k) {
      s.names.push_back(doc->GetVariableName(k));
      const DataSheetVariableRecord& r = doc->GetVariableRecord(k);
      const int width = r.is_string() ? std::max(1, static_cast<int>(r.width)) : 8;
      std::vector<char> bytes(static_cast<std::size_t>(doc->GetRowCount()) * width);
      EXPECT_TRUE(v->GetColumnData(k + 1, bytes.data()));
      s.cells.push_back(std::move(bytes));
      s.categories.push_back(category_pairs(doc, doc->GetVariableName(k)));
    }
    s.modified = doc->IsModified();
    s.undo = v->undo_stack()->count();
    return s;
  }
  // Sends `id` to the window in front and drives its dialog with `drive`;
  // true when the dialog was still open after it.
  bool drive(int id, std::function<void(QDialog&)> drive) {
    bool open = false;
    run_command(id, [&](QDialog& d) {
      drive(d);
      open = d.result() == -1;
    });
    return open;
  }
  CZAVGridView* edited(std::vector<Variable> variables, std::vector<zav_fixture::LabelRecord> labels = {}) {
    CZAVGridView* v = sheet(std::move(variables), std::move(labels));
    make_undoable_edit(v, 1, 2);  // no first cell below holds 2
    return v;
  }
  QString source(const std::string& name, std::vector<Variable> variables) {
    zav_fixture::Sheet s;
    s.variables = std::move(variables);
    return write_sheet(name, s);
  }
};

std::string msg(int id, const char* text) {
  return "MSG " + (id ? std::to_string(id) : std::string("-")) + ": " + text + "\n";
}

TEST_F(FailedAllocation, EachShortageShowsItsMessageAndChangesNothing) {
  const std::string space = msg(0, " Do not have enough memory space");
  const auto series = [this](int id, const char* lag, const char* name) {
    return drive(id, [=](QDialog& d) {
      auto& dialog = dynamic_cast<SeriesDialog&>(d);
      dialog.m_variables->setCurrentRow(0);
      dialog.m_lag->setText(QString::fromLatin1(lag));
      dialog.m_name->setText(QString::fromLatin1(name));
      dialog.accept();
    });
  };
  const auto series_sheet = [this] {
    return edited({Variable::numeric("X", {1, 4, 9, 16}), Variable::numeric("V2", {0, 0, 0, 0})});
  };
  zav_fixture::LabelRecord lmh;
  lmh.variableName = "C";
  lmh.entries = {{"LOW", "1"}, {"MID", "2"}, {"HIGH", "3"}};
  const QString k1 = source("k1.zvd", {Variable::numeric("K", {1, 2, 3}), Variable::numeric("A", {4, 5, 6})});
  const QString k2 = source("k2.zvd", {Variable::numeric("K", {2, 3, 4}), Variable::numeric("A", {7, 8, 9})});
  const auto join = [&] {
    queue_dialog_driver([&](QDialog& d) {
      auto& dialog = dynamic_cast<CdlgGridDataJoin&>(d);
      queue_chooser_answer(k1);
      dialog.OnChooseSource(1);
      queue_chooser_answer(k2);
      dialog.OnChooseSource(2);
      dialog.m_target->setText(QStringLiteral("t.zvd"));
      dialog.m_byKey->setChecked(true);
      dialog.m_key[0]->setCurrentIndex(0);
      dialog.m_key[1]->setCurrentIndex(0);
      dialog.accept();
    });
    frame()->route_command(cmd::kFileJoinFiles);
    desk_test::process_events();
    clear_dialog_drivers();
    return false;
  };
  const auto merge = [&] {
    queue_dialog_driver([&](QDialog& d) {
      auto& dialog = dynamic_cast<CdlgGridDataMerge&>(d);
      queue_chooser_answer(k1);
      dialog.OnChooseSource(1);
      queue_chooser_answer(k2);
      dialog.OnChooseSource(2);
      dialog.m_target->setText(QStringLiteral("t.zvd"));
      dialog.accept();
    });
    frame()->route_command(cmd::kFileMergeFiles);
    desk_test::process_events();
    clear_dialog_drivers();
    return false;
  };
  const char* join_columns_1 = "Cannot create working memory #1 for JOIN FILES procedures.";
  const char* join_columns_2 = "Cannot create working memory #2 for JOIN FILES procedures.";
  const char* merge_space = "Do not have enough memory for working space in merging files.";
  const char* merge_file = "Do not have enough memory in creating merged file.";
  const Case cases[] = {
      // The series and the result column it fills (new, then existing).
      {"differences",
       series_sheet,
       [&] { return series(cmd::kDataDifferences, "1", "D"); },
       {space},
       false,
       2,
       true,
       ""},
      {"moving average",
       series_sheet,
       [&] { return series(cmd::kDataMovingAverage, "1", "V2"); },
       {space},
       false,
       3,
       true,
       ""},
      // The column, its copy and the changed cells.
      {"reverse",
       [&] {
         return edited({Variable::numeric("C", {7, 3, 2, 1, M})}, {lmh});
       },
       [this] {
         return drive(cmd::kDataReverse, [](QDialog& d) {
           auto& dialog = dynamic_cast<CdlgGridDataReverse&>(d);
           dialog.m_variables->setCurrentRow(0);
           dialog.OnOK();
         });
       },
       {msg(0, "Memory space is not enough!")},
       false,
       3,
       true,
       ""},
      // Per variable its column and each of its two repeats.
      {"expand",
       [&] {
         return edited({Variable::numeric("X", {1, 2, 3, 4}), Variable::numeric("Y", {5, 6, 7, 8})});
       },
       [this] {
         return drive(cmd::kDataExpandVariables, [](QDialog& d) {
           auto& dialog = dynamic_cast<dlgGridDataContractCases&>(d);
           dialog.m_byCases->setChecked(true);
           dialog.m_cases->setText(QStringLiteral("2"));
           dialog.accept();
         });
       },
       {space},
       false,
       6,
       true,
       ""},
      // The ungrouped Z (column, cells), the group (column, values and
      // their cells), CLUSTER and SEQ (two areas, then their cells).
      {"contract",
       [&] {
         return edited({Variable::numeric("X", {1, 2}), Variable::numeric("Y", {3, 4}),
                        Variable::numeric("Z", {5, 6})});
       },
       [this] {
         return drive(cmd::kDataContractVariables, [](QDialog& d) {
           auto& dialog = dynamic_cast<dlgGridDataSplitVariable&>(d);
           dialog.m_variables->clearSelection();
           dialog.m_variables->item(0)->setSelected(true);
           dialog.m_variables->item(1)->setSelected(true);
           dialog.OnMoveRight();
           dialog.m_name->setText(QStringLiteral("G"));
           EXPECT_TRUE(dialog.OnAdd());
           dialog.m_clusterAndSequence->setChecked(true);
           dialog.accept();
         });
       },
       {space},
       false,
       9,
       true,
       ""},
      // Two columns per source, the output area, the key columns, the
      // target's records and its category records.
      {"join",
       [] { return nullptr; },
       join,
       {msg(11067, join_columns_1), msg(11067, join_columns_1), msg(11068, join_columns_2),
        msg(11068, join_columns_2), msg(11069, "Cannot create working memory #3 for JOIN FILES procedures."),
        msg(11071, "Cannot create working memory for index_1 for JOIN FILES procedures."),
        msg(11072, "Cannot create working memory for index_2 for JOIN FILES procedures."),
        msg(11074, "Could not create target file header (possible cause is insifficient memory)."),
        msg(11076, "Cannot create categorical variable header for JOIN FILES.")},
       true,
       9,
       false,
       msg(0, "JOIN FILES DONE!")},
      // Two columns per source, then per united variable its cells and
      // its record.
      {"merge",
       [] { return nullptr; },
       merge,
       {msg(11057, merge_space), msg(11057, merge_space), msg(11057, merge_space), msg(11057, merge_space),
        msg(11057, merge_space), msg(11058, merge_file), msg(11057, merge_space), msg(11058, merge_file)},
       true,
       8,
       false,
       msg(11062, "File Merge is Done.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int k = 0;
    for (;; ++k) {
      SCOPED_TRACE(k);
      ASSERT_LE(k, c.claims);
      CZAVGridView* v = c.open();
      const Snapshot before = snapshot(v);
      fail_working_area(k);
      bool open = false;
      const std::string shown = messages_of([&] { open = c.run(); });
      const bool failed = !working_area_failure_pending();
      fail_working_area(-1);
      if (!failed) {
        EXPECT_EQ(shown, c.done);
        EXPECT_NE(snapshot(v), before);
        QFile::remove(dir_.path() + QStringLiteral("/t.zvd"));
        break;
      }
      const std::size_t at = std::min<std::size_t>(k, c.shortages.size() - 1);
      EXPECT_EQ(shown, c.shortages[at]);
      EXPECT_EQ(snapshot(v), before);
      EXPECT_EQ(open, c.stays_open);
    }
    // Every claim was made to fail once, and then the run went through.
    EXPECT_EQ(k, c.claims);
    if (c.every_claim) {
      EXPECT_EQ(c.shortages.size(), static_cast<std::size_t>(c.claims));
    }
  }
}

// A working area's size is a 64-bit count: one beyond what a vector can
// hold is a shortage, not a wrapped-around small area; an asked-for
// failure comes after the granted claims and only once.
TEST_F(FailedAllocation, WorkingAreaSizesAreSixtyFourBit) {
  EXPECT_THROW(working_area<double>(std::uint64_t{1} << 62), std::bad_alloc);
  fail_working_area(1);
  EXPECT_NO_THROW(working_area<char>(4));
  EXPECT_TRUE(working_area_failure_pending());
  EXPECT_THROW(working_area<char>(4), std::bad_alloc);
  EXPECT_FALSE(working_area_failure_pending());
  EXPECT_EQ(working_area<char>(3, 'x'), std::vector<char>(3, 'x'));
}

}  // namespace
