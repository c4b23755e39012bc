// Data > Expand Variables: clusters into flat cases, the file beside the
// sheet as zavcalc reads it, its window, and the refused entries.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "data_operations_support.h"
#include "datasheet/document_lookup.h"
#include "datasheet/expand_dialog.h"
#include "datasheet/import_dialogs.h"

namespace {

using data_operations::DataOperationTest;
using data_operations::M;
using data_operations::Variable;
using data_operations::zavcalc_report;

// Makes a driver that picks the cluster variable by its index from 0 (-1 for no choice) and
// accepts. The driver runs later, so it copies its arguments, and the target of `stayed_open` must
// outlive the dialog.
DialogDriver by_cluster(int variable, bool* stayed_open = nullptr) {
  return [=](QDialog& d) {
    auto& dialog = dynamic_cast<dlgGridDataContractCases&>(d);
    // Grouping by cluster is expected as the dialog's preset, so it is checked here and not set.
    EXPECT_TRUE(dialog.m_byCluster->isChecked());
    dialog.m_cluster->setCurrentIndex(variable);
    dialog.accept();
    // A result still at -1 after accept() means that the entry was refused and the dialog is
    // waiting.
    if (stayed_open) *stayed_open = dialog.result() == -1;
  };
}
// Like by_cluster, but switches to a fixed number of cases first. The text goes in as typed, so
// that entries which are no number can be tried too.
DialogDriver by_cases(const QString& text, bool* stayed_open = nullptr) {
  return [=](QDialog& d) {
    auto& dialog = dynamic_cast<dlgGridDataContractCases&>(d);
    dialog.m_byCases->setChecked(true);
    dialog.m_cases->setText(text);
    dialog.accept();
    if (stayed_open) *stayed_open = dialog.result() == -1;
  };
}

class Expand : public DataOperationTest {
 protected:
  // The name is fixed, so a second run on sheets of this folder aims at the same file.
  QString result() const { return dir_.path() + QStringLiteral("/expand_data.zvd"); }
};

TEST_F(Expand, ClustersBecomeFlatCasesBesideTheSheet) {
  // The clusters have 2, 3 and 1 cases. The longest sets the number of columns for X, while Y and
  // S are constant within each cluster and need no split.
  CZAVGridView* v =
      sheet({Variable::numeric("CL", {1, 1, 2, 2, 2, 3}), Variable::numeric("X", {10, 11, 20, 21, 22, 30}),
             Variable::numeric("Y", {5, 5, 6, 6, 6, 7}),
             Variable::string("S", 2, {"a", "a", "bb", "bb", "bb", ""})});
  run_command(cmd::kDataExpandVariables, by_cluster(0));
  CZAVGridDoc* flat = find_data_sheet_by_path(result());
  ASSERT_NE(flat, nullptr);
  EXPECT_NE(flat, v->GetDocument());
  EXPECT_TRUE(v->GetDocument()->IsModified());
  const zav_fixture::Bytes bytes = zav_fixture::read_file(result().toStdString());
  // Guards the reads at fixed offsets below.
  ASSERT_GT(bytes.size(), 176u);
  // Bytes 78 to 96 are the 19 characters of the identifier.
  EXPECT_EQ(std::string(bytes.begin() + 78, bytes.begin() + 97), "ZOZAZUZAR   ZAVW603");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 12), "expand_data.zvd");
  ASSERT_EQ(flat->GetVariableCount(), 6);
  std::vector<std::string> names;
  for (int k = 0; k < 6; ++k) names.push_back(flat->GetVariableName(k));
  EXPECT_EQ(names, (std::vector<std::string>{"CL", "XA", "XB", "XC", "Y", "S"}));
  CZAVGridView* fv = view_of(flat);
  // One list per column, one entry per cluster. Cluster 1 has X values 10 and 11 only, so its XC
  // is missing; cluster 3 has just 30, so XB and XC are both missing.
  const std::vector<std::vector<double>> cases{{1, 2, 3}, {10, 20, 30}, {11, 21, M}, {M, 22, M}, {5, 6, 7}};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(numbers(fv, k + 1), cases[k]) << k;
  // A text constant in every cluster stays one text column of its width.
  EXPECT_EQ(flat->GetVariableRecord(5).type, 1);
  EXPECT_EQ(flat->GetVariableRecord(5).width, 2);
  EXPECT_EQ(texts(fv, 6), (std::vector<std::string>{"a", "bb", ""}));

  // With the earlier result open, nothing is written.
  activate(v->GetDocument());
  // The first run left the flag set; it is cleared so that the check below can show that the
  // refused run does not set it.
  v->GetDocument()->SetModifiedFlag(false);
  bool stayed_open = false;
  EXPECT_EQ(messages_of([&] { run_command(cmd::kDataExpandVariables, by_cluster(0, &stayed_open)); }),
            "MSG -: Cannot save file " + result().toStdString() + ".\n");
  EXPECT_TRUE(stayed_open);
  EXPECT_FALSE(v->GetDocument()->IsModified());
  EXPECT_EQ(zav_fixture::read_file(result().toStdString()), bytes);

  // zavcalc reads the result as raw data; without the identifier it would not.
  flat->OnCloseDocument();
  desk_test::process_events();
  // CL, XA, XB, XC, Y and the text S.
  const std::string report = zavcalc_report(dir_.path(), "expand_data.zvd", 6, 3);
  EXPECT_NE(report.find("    THERE ARE   6 VARIABLES AND     3 CASES"), std::string::npos) << report;
  EXPECT_NE(report.find("    IT IS A RAW DATA ZVD FILE"), std::string::npos);
  zav_fixture::Bytes zeroed = bytes;
  // Clears only the nine characters of the identifier's first word. All other bytes stay the same,
  // so the changed report can come only from them.
  std::fill(zeroed.begin() + 78, zeroed.begin() + 87, 0);
  ASSERT_TRUE(zav_fixture::write_file((dir_.path() + QStringLiteral("/zeroed.zvd")).toStdString(), zeroed));
  EXPECT_EQ(zavcalc_report(dir_.path(), "zeroed.zvd", 6, 3).find("IT IS A RAW DATA ZVD FILE"),
            std::string::npos);
}

TEST_F(Expand, CaseNumberBlocksAndRefusedEntries) {
  // Six cases, so that 7 is too many and 4 is within range but leaves a remainder of 2.
  sheet({Variable::numeric("ABCDEFGH", {1, 2, 3, 4, 5, 6}), Variable::numeric("K", {7, 7, 8, 8, 9, 9}),
         Variable::string("T", 4, {"x", "y", "x", "x", "", "z"})});
  struct Case {
    const char* text;
    const char* line;
  } refused[] = {
      {"", "MSG -:  Number of cases must be provided!\n"},
      {"two", "MSG -:  Number of cases must be an integer!\n"},
      {"1", "MSG -:  Number of cases must be at least 2!\n"},
      {"7", "MSG -:  Number of cases exceeds number in data file!\n"},
      {"4", "MSG -:  Number of cases is not a divisor of number in data file!\n"},
  };
  for (const Case& c : refused) {
    bool stayed_open = false;
    EXPECT_EQ(messages_of([&] { run_command(cmd::kDataExpandVariables, by_cases(c.text, &stayed_open)); }),
              c.line)
        << c.text;
    EXPECT_TRUE(stayed_open);
  }
  bool stayed_open = false;
  // Index -1 empties the choice in the combo box.
  EXPECT_EQ(messages_of([&] { run_command(cmd::kDataExpandVariables, by_cluster(-1, &stayed_open)); }),
            "MSG -:  Cluster variable not selected !\n");
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(messages_of([&] { run_command(cmd::kDataExpandVariables, by_cluster(2, &stayed_open)); }),
            "MSG -: T variable is alphanumeric.\n");
  // None of the refused entries may leave a file behind; this has to be checked before the
  // accepted run below writes one.
  EXPECT_FALSE(QFile::exists(result()));
  // The fraction is dropped: 2.9 counts as 2, which turns the six cases into three rows.
  run_command(cmd::kDataExpandVariables, by_cases(QStringLiteral("2.9")));
  CZAVGridDoc* flat = find_data_sheet_by_path(result());
  ASSERT_NE(flat, nullptr);
  std::vector<std::string> names;
  for (int k = 0; k < flat->GetVariableCount(); ++k) names.push_back(flat->GetVariableName(k));
  // The first name already has eight characters, so the suffix replaces its last letter: ABCDEFGH
  // gives ABCDEFGA and ABCDEFGB. K is equal within each pair and stays whole; T differs in the
  // pairs x, y and empty, z, so it is split.
  EXPECT_EQ(names, (std::vector<std::string>{"ABCDEFGA", "ABCDEFGB", "K", "TA", "TB"}));
  EXPECT_EQ(numbers(view_of(flat), 2), (std::vector<double>{2, 4, 6}));
  EXPECT_EQ(texts(view_of(flat), 5), (std::vector<std::string>{"y", "x", "z"}));
}

// A sheet with no file yet puts its result into the start-up folder.
TEST_F(Expand, AnUnsavedSheetExpandsIntoTheStartupFolder) {
  // Queued before the sheet is made, because the dialog asking for its size comes up inside
  // OpenDocumentFile.
  queue_dialog_driver([](QDialog& d) {
    auto& n = dynamic_cast<dlgGridNewDataSheet&>(d);
    n.m_variables->setText(QStringLiteral("2"));
    n.m_cases->setText(QStringLiteral("4"));
    n.accept();
  });
  CDocTemplate* sheets = CDocManager::instance().find_template(133);
  ASSERT_NE(sheets, nullptr);
  auto* doc = dynamic_cast<CZAVGridDoc*>(sheets->OpenDocumentFile(QString()));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->GetPathName().isEmpty());
  activate(doc);
  const QString in_start = desk_test::startup_folder() + QStringLiteral("/expand_data.zvd");
  // Removes a leftover result first, so that the file found below is from this run.
  QFile::remove(in_start);
  run_command(cmd::kDataExpandVariables, by_cases(QStringLiteral("2")));
  CZAVGridDoc* flat = find_data_sheet_by_path(in_start);
  ASSERT_NE(flat, nullptr);
  // The new sheet's empty columns are constant in each block: not split.
  EXPECT_EQ(flat->GetVariableCount(), 2);
  // Four cases in blocks of two give two rows.
  EXPECT_EQ(flat->GetRowCount(), 2);
  flat->OnCloseDocument();
  desk_test::process_events();
  QFile::remove(in_start);
}

}  // namespace
