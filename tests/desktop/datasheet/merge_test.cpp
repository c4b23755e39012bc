// File > Merge Files: the cases of two sources one after the other, their
// variables united by name, the records kept, and the refusals.
#include <QLineEdit>
#include <QRadioButton>

#include "data_operations_support.h"
#include "datasheet/document_lookup.h"
#include "datasheet/merge_dialog.h"
#include "platform/choosers.h"

namespace {

using data_operations::DataOperationTest;
using data_operations::M;
using data_operations::Variable;

// Each test writes its sources into the test folder, drives the merge through the menu command and
// its dialog, then checks both the reported messages and the target file read back from disk.
class Merge : public DataOperationTest {
 protected:
  QString source(const std::string& name, std::vector<Variable> variables,
                 std::vector<zav_fixture::LabelRecord> labels = {}) {
    zav_fixture::Sheet s;
    s.variables = std::move(variables);
    s.labels = std::move(labels);
    return write_sheet(name, s);
  }
  QString target() const { return dir_.path() + QStringLiteral("/t.zvd"); }
  // The driver has to be queued before the command is routed, because the command opens the dialog
  // that the driver fills in. Each chooser answer is likewise queued just before the
  // OnChooseSource call that consumes it. A target without a folder ends up beside the sources,
  // which is where target() looks.
  std::string merge(const QString& s1, const QString& s2, bool both = false,
                    const QString& target = QStringLiteral("t.zvd")) {
    return messages_of([&] {
      queue_dialog_driver([=](QDialog& d) {
        auto& dialog = dynamic_cast<CdlgGridDataMerge&>(d);
        queue_chooser_answer(s1);
        dialog.OnChooseSource(1);
        queue_chooser_answer(s2);
        dialog.OnChooseSource(2);
        dialog.m_target->setText(target);
        if (both) dialog.m_both->setChecked(true);
        dialog.accept();
      });
      frame()->route_command(cmd::kFileMergeFiles);
      desk_test::process_events();
    });
  }
};

// B is the one shared name. Three records from ab and two from bc give five rows, and a variable
// absent from a source is filled with M for that source's rows: A becomes 1, 2, 3, M, M and C
// becomes M, M, M, 1, 9.
TEST_F(Merge, EitherAndBoth) {
  zav_fixture::LabelRecord c_labels;
  c_labels.variableName = "C";
  c_labels.entries = {{"ONE", "1"}};
  const QString ab = source("ab.zvd", {Variable::numeric("A", {1, 2, 3}), Variable::numeric("B", {4, 5, 6})});
  const QString bc =
      source("bc.zvd", {Variable::numeric("B", {7, 8}), Variable::numeric("C", {1, 9})}, {c_labels});
  EXPECT_EQ(merge(ab, bc), "MSG 11062: File Merge is Done.\n");
  EXPECT_EQ(find_data_sheet_by_path(target()), nullptr);
  CZAVGridDoc t;
  ASSERT_TRUE(t.ReadWithoutHold(target()));
  ASSERT_EQ(t.GetVariableCount(), 3);
  EXPECT_EQ(t.GetVariableName(2), "C");
  const auto column = [&](int k) {
    std::vector<double> v;
    for (int r = 1; r <= t.GetRowCount(); ++r) v.push_back(t.GetColumn(k)->number(r));
    return v;
  };
  EXPECT_EQ(column(1), (std::vector<double>{1, 2, 3, M, M}));
  EXPECT_EQ(column(2), (std::vector<double>{4, 5, 6, 7, 8}));
  EXPECT_EQ(column(3), (std::vector<double>{M, M, M, 1, 9}));
  ASSERT_EQ(t.GetValueLabels().size(), 1u);
  EXPECT_EQ(t.GetValueLabels()[0].name(), "C");
  // With m_both checked only the shared variable B is left, still with all 3 + 2 records. This run
  // also replaces the target of the first one.
  EXPECT_EQ(merge(ab, bc, true), "MSG 11062: File Merge is Done.\n");
  CZAVGridDoc b;
  ASSERT_TRUE(b.ReadWithoutHold(target()));
  ASSERT_EQ(b.GetVariableCount(), 1);
  EXPECT_EQ(b.GetVariableName(0), "B");
  EXPECT_EQ(b.GetRowCount(), 5);
}

TEST_F(Merge, RecordsWidthsAndRefusals) {
  Variable coded = Variable::numeric("B", {1, 99, 3});
  coded.missingKind = 1;
  coded.missingCode1 = 99;
  const QString s1 = source("c1.zvd", {coded, Variable::string("T", 4, {"abcd", "b", "c"})});
  const QString s2 = source("c2.zvd", {Variable::numeric("B", {99}), Variable::string("T", 8, {"longtext"})});
  EXPECT_EQ(merge(s1, s2), "MSG 11062: File Merge is Done.\n");
  CZAVGridDoc t;
  ASSERT_TRUE(t.ReadWithoutHold(target()));
  // Only the first source declares 99 as missing, and the merged record takes that declaration.
  // The data stay raw: row 4, the second source's record, still holds 99.
  EXPECT_EQ(t.GetVariableRecord(0).missingKind, 1);
  EXPECT_EQ(t.GetVariableRecord(0).missingCode1, 99);
  EXPECT_EQ(t.GetColumn(1)->number(4), 99);
  // Widths 4 and 8 merge to the wider one, so "longtext" is not cut.
  EXPECT_EQ(t.GetVariableRecord(1).width, 8);
  EXPECT_EQ(t.CellDisplayText(1, 2), QStringLiteral("abcd"));
  EXPECT_EQ(t.CellDisplayText(4, 2), QStringLiteral("longtext"));

  // The target of the successful merge is removed so that the checks below show whether a refused
  // merge wrote one.
  QFile::remove(target());
  const QString text_b = source("tb.zvd", {Variable::string("B", 4, {"x"})});
  EXPECT_EQ(merge(s1, text_b), "MSG -:  Variable B is numeric in one file and text in the other.\n");
  EXPECT_FALSE(QFile::exists(target()));
  const QString other = source("o.zvd", {Variable::numeric("Z", {1})});
  EXPECT_EQ(merge(s1, other, true).substr(0, 10), "MSG 11059:");
  EXPECT_FALSE(QFile::exists(target()));
  // A target open in a window stays as it is.
  const QString shown = source("t.zvd", {Variable::numeric("Q", {1})});
  ASSERT_NE(open_sheet(shown), nullptr);
  const zav_fixture::Bytes before = zav_fixture::read_file(shown.toStdString());
  // The same two sources merged without complaint above, so the open target is what causes this
  // refusal.
  EXPECT_EQ(merge(s1, s2).substr(0, 10), "MSG 11060:");
  EXPECT_EQ(zav_fixture::read_file(shown.toStdString()), before);
  // Here t.zvd is the first source as well as the target, and the message differs from the one for
  // an open target alone.
  EXPECT_EQ(merge(shown, s2).substr(0, 10), "MSG 11063:");
  // A target that cannot be written (its folder is missing).
  EXPECT_EQ(merge(s1, s2, false, dir_.path() + QStringLiteral("/missing/t.zvd")).substr(0, 10), "MSG 11060:");
  EXPECT_FALSE(QFileInfo::exists(dir_.path() + QStringLiteral("/missing")));
}

}  // namespace
