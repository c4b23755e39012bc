// A new user's road through the model dialogs, by the menu bar: a data
// sheet, Build_ZAV > Title/Specifications, Equations with its grids, and
// Run ZAV, whose Save As saves the model and whose run of zavcalc gives the
// independent SEM program's chi-square (hs9_cfa_ml.fit.csv).
#include "desktop/modeldialogs/model_dialogs_support.h"
#include "documents/model_group_record.h"
#include "platform/choosers.h"

namespace {

using namespace model_dialogs;
using hs9_reference::source_file;
using text_windows::read_bytes;

class NewUserRoad : public ModelDialogTest {};

TEST_F(NewUserRoad, Hs9FromTheSheetToTheReport) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  const QString folder = dir_.filePath(QStringLiteral("road"));
  QDir().mkpath(folder);
  const QString sheetPath = folder + QStringLiteral("/hs9.zvd");
  ASSERT_TRUE(QFile::copy(source_file("examples/hs9.zvd"), sheetPath));
  CZAVGridDoc* sheet = open_sheet(sheetPath);
  ASSERT_NE(sheet, nullptr);

  // Title/Specifications: the model window opens on hs9.zvm and the
  // dialog shows the sheet's description.
  QString shownTitle, shownVariables, shownCases;
  queue_dialog_driver([&](QDialog& d) {
    shownTitle = control<QLineEdit>(d, 5)->text();
    shownVariables = control<QLineEdit>(d, 105)->text();
    shownCases = control<QLineEdit>(d, 107)->text();
    click(d, 124);  // ML
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  CZAVModelDoc* doc = model();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPathName(), folder + QStringLiteral("/hs9.zvm"));
  EXPECT_EQ(shownTitle, QStringLiteral("Model built by ZAV 6 for Linux"));
  EXPECT_EQ(shownVariables, QStringLiteral("9"));
  EXPECT_EQ(shownCases, QStringLiteral("301"));
  EXPECT_FALSE(enabled(QStringLiteral("Run ZAV")));

  // Equations: 3 factors, the loadings free, the factor variances fixed at
  // 1 and their covariances free.
  queue_dialog_driver([](QDialog& d) {
    type(d, 9, QStringLiteral("3"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) {
    CTryGridWnd* g = grid(d);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetRowCount(), 12);
    ASSERT_EQ(g->GetColCount(), 13);
    for (int i = 1; i <= 9; ++i) g->SetValueRange(i, (i - 1) / 3 + 1, QStringLiteral("*"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) {
    CTryGridWnd* g = grid(d);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetRowCount(), 12);  // F1..F3, E1..E9
    EXPECT_EQ(g->GetValueRowCol(0, 1), QStringLiteral("F1"));
    EXPECT_EQ(g->GetValueRowCol(4, 0), QStringLiteral("E1"));
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(g->GetValueRowCol(k, k), QStringLiteral("*"));
      g->SetValueRange(k, k, QStringLiteral("1"));
    }
    for (auto [i, j] : {std::pair{2, 1}, {3, 1}, {3, 2}}) g->SetValueRange(i, j, QStringLiteral("*"));
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Equations")));
  ASSERT_EQ(model(), doc);
  EXPECT_EQ(get(doc->contents.groupList.front().record, GroupRecordHeader::modelBuilt), 1);

  // The convergence criterion through the technical record (its dialog is
  // built beside this one).
  ModelGroupRecord& r = doc->contents.groupList.front().record;
  set(r, TechnicalRecord::technicalOn, 1);
  set(r, TechnicalRecord::convOn, 1);
  set(r, TechnicalRecord::conv, 0.000001);
  model_view()->BuildCommandText(9);

  // Run ZAV: Save As first, then the run.
  ASSERT_TRUE(enabled(QStringLiteral("Run ZAV")));
  const QString zvm = folder + QStringLiteral("/hs9.zvm");
  queue_chooser_answer(zvm, 0);
  std::string said = messages_of([&] {
    ASSERT_TRUE(choose(QStringLiteral("Run ZAV")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app_->m_pOutputTemplate->documents().empty(); }, 120000));
    desk_test::process_events();
  });
  EXPECT_EQ(said, "");
  EXPECT_TRUE(QFileInfo::exists(zvm));
  ASSERT_EQ(app_->m_pOutputTemplate->documents().size(), 1u);
  auto* report = dynamic_cast<CZAVOutputDoc*>(app_->m_pOutputTemplate->documents().front());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetPathName(), folder + QStringLiteral("/hs9.out"));

  // The command file is the window's text, as the dialogs made it.
  const QString zav = QString::fromLatin1(read_bytes(folder + QStringLiteral("/hs9.zav")));
  ASSERT_NE(model(), nullptr);
  EXPECT_EQ(zav, model()->commandText);
  for (const char* line :
       {"/TITLE", "Model built by ZAV 6 for Linux", "VARIABLES=9; CASES=301; ",
        "METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=RAW; ", "V1 =   *F1 + E1; ", "V4 =   *F2 + E4; ",
        "V9 =   *F3 + E9; ", " F1 = 1;", " F3 = 1;", " E1 = *; ", "F3,F2 = *; ", "CONV=0.000001;"})
    EXPECT_TRUE(has_line(zav, QString::fromLatin1(line))) << line << "\n" << zav.toStdString();
  const auto fit = hs9_reference::fit();
  const QString chi = QString::asprintf("  CHI-SQUARE = %12.3f BASED ON %7d DEGREES OF FREEDOM",
                                        fit.at("chisq"), static_cast<int>(fit.at("df")));
  EXPECT_TRUE(report->text().contains(chi)) << report->text().left(3000).toStdString();
}

}  // namespace
