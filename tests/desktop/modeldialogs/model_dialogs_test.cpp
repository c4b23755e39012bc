// The Specifications, Equations and Variances/Covariances dialogs on small
// data sheets laid down by zav_fixture, driven from the model window; and
// the grid window's click and drag. Expected lines are the command text the
// dialogs' records give (the builder's own format).
#include <QListWidget>
#include <QTabWidget>

#include "common/diagram_document_access.h"
#include "datasheet/document_lookup.h"
#include "desktop/documents/test_diagram.h"
#include "desktop/modeldialogs/model_dialogs_support.h"
#include "documents/model_file.h"
#include "modeldialogs/specification_subdialogs.h"
#include "platform/choosers.h"
#include "statistics/library/statistics_state.h"

namespace {

using namespace model_dialogs;
using zav_fixture::Sheet;
using zav_fixture::Variable;

// Cell i of column k is 1 + (7i + 3k) mod 11, so values run from 1 to 11. Column 0 starts 1, 8, 4
// and column 1 starts 4, 11, 7. A column repeats after eleven cases, and column 11 equals column 0
// because 3 * 11 is divisible by 11.
Sheet raw_sheet(const std::vector<std::string>& names, int cases) {
  Sheet s;
  s.fileName = "raw.zvd";
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::vector<double> cells;
    for (int i = 0; i < cases; ++i) cells.push_back(1.0 + static_cast<double>((i * 7 + k * 3) % 11));
    s.variables.push_back(Variable::numeric(names[k], cells));
  }
  return s;
}
Sheet s3() { return raw_sheet({"ANX", "DEP", "STR"}, 10); }
// Twelve variables and twenty cases are enough to push the category and deletion lists past ten
// entries, where the command text starts a new line. Twelve also differs from the three variables
// of the other sheets, which sets off the question about a changed shape.
Sheet s12() {
  std::vector<std::string> names;
  for (int k = 1; k <= 12; ++k) names.push_back("X" + std::to_string(k));
  return raw_sheet(names, 20);
}
// Has three variables like s3, so a model can switch between the two without being rebuilt. The
// last argument comes back as the case count 50, which tells this sheet from s3 with its 10 cases.
Sheet m3() {
  return zav_fixture::matrix_sheet({"A", "B", "C"},
                                   {{1, 0.5, 0.2, 1, 0}, {0.5, 1, 0.3, 1, 0}, {0.2, 0.3, 1, 1, 0}}, 50);
}
// The scale 2.5 is what the two-level test later finds as the loadings " 2.50" in the between
// level's grid.
Sheet b3() {
  Sheet s = s3();
  s.betweenScale = 2.5;
  return s;
}

// Drivers are queued before the menu command that opens their dialogs, and each opening dialog
// takes the next one. The queue must therefore follow the exact order of the dialogs: one driver
// too many or too few hands every later dialog the wrong script.
class ModelDialogs : public ModelDialogTest {
 protected:
  // A model window made from the sheet at `path` (opened if needed) by
  // Build_ZAV > Title/Specifications, its dialog driven by `driver`.
  CZAVModelDoc* model_on(const QString& path, DialogDriver driver) {
    // A sheet that is already open is reused, not opened a second time. The driver must be queued
    // before the command, because the dialog runs inside choose().
    if (!find_data_sheet_by_path(path)) open_sheet(path);
    queue_dialog_driver(std::move(driver));
    EXPECT_TRUE(choose(QStringLiteral("Title/Specifications")));
    return model();
  }
  // Looks the model up again on each call and needs an open model with at least one group. Writing
  // through the reference changes the record directly, without the dialogs' checks, which several
  // tests use to set up a state.
  ModelGroupRecord& first() { return model()->contents.groupList.front().record; }
  // Equations with `factors`, the grid filled by `cells` (row, column,
  // text), the variances by `variances`.
  void equations(const QString& factors, std::vector<std::tuple<int, int, QString>> cells,
                 std::vector<std::tuple<int, int, QString>> variances = {}, bool means = false) {
    // Queues the three dialogs that the Equations command shows for a one-group model: the build
    // dialog, the equation grid and the variance grid. With more groups the command goes on to
    // further dialogs, so those tests queue their own drivers.
    queue_dialog_driver([factors, means](QDialog& d) {
      type(d, 9, factors);
      // Clicks just when the box is clear, so `means` asks for the box to be on instead of
      // toggling it. With `means` false the box stays as the dialog shows it.
      if (means && !control<QCheckBox>(d, 11)->isChecked()) click(d, 11);
      d.accept();
    });
    queue_dialog_driver([cells](QDialog& d) {
      for (const auto& [r, c, t] : cells) grid(d)->SetValueRange(r, c, t);
      d.accept();
    });
    queue_dialog_driver([variances](QDialog& d) {
      for (const auto& [r, c, t] : variances) grid(d)->SetValueRange(r, c, t);
      d.accept();
    });
    EXPECT_TRUE(choose(QStringLiteral("Equations")));
  }
};

TEST_F(ModelDialogs, SpecificationsOnARawSheet) {
  const QString path = write_sheet("s3.zvd", s3());
  // A model whose first dialog is cancelled already describes the sheet.
  CZAVModelDoc* doc = model_on(path, [](QDialog& d) { d.reject(); });
  ASSERT_NE(doc, nullptr);
  expect_lines({"VARIABLES=3; CASES=10; "});
  EXPECT_FALSE(doc->IsModified());

  // Both start at the opposite of what is expected, so the checks below fail if the driver is not
  // run. The other captured flags in these tests mostly follow the same pattern.
  bool gls = false, lsEnabled = true;
  queue_dialog_driver([&](QDialog& d) {
    click(d, 122);  // LS
    click(d, 127);  // heterogeneous kurtosis
    // LS was clicked first, but heterogeneous kurtosis cannot go with it: the choice moves to GLS
    // and LS is greyed. The written method is then HKGLS.
    gls = control<QRadioButton>(d, 123)->isChecked();
    lsEnabled = control<QRadioButton>(d, 122)->isEnabled();
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  EXPECT_TRUE(gls);
  EXPECT_FALSE(lsEnabled);
  const QStringList want = {"/TITLE",
                            "Model built by ZAV 6 for Linux",
                            "/SPECIFICATIONS",
                            "DATA='" + path + "';",
                            "VARIABLES=3; CASES=10; ",
                            "METHOD=HKGLS; ANALYSIS=COVARIANCE; MATRIX=RAW; ",
                            "HK=AVERAGE; ",
                            "/LABELS",
                            "V1=ANX; V2=DEP; V3=STR; ",
                            "/END"};
  // The whole text is compared, not single lines, so an extra or misplaced section fails too.
  // Empty strings at the end come from splitting after the last newline and are dropped first.
  QStringList got = lines_of(text());
  while (!got.isEmpty() && got.back().isEmpty()) got.removeLast();
  EXPECT_EQ(got, want) << text().toStdString();

  // The analyst's title is shown again and kept.
  queue_dialog_driver([](QDialog& d) {
    // Three passes check the title: this one types it, the next one reads what the reopened dialog
    // shows, and the last one below tries a title that is refused and must leave this one in
    // place.
    type(d, 5, QStringLiteral("Anxiety model"));
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  QString shown;
  queue_dialog_driver([&](QDialog& d) {
    shown = control<QLineEdit>(d, 5)->text();
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  EXPECT_EQ(shown, QStringLiteral("Anxiety model"));
  expect_lines({"Anxiety model"});

  // A title the command text cannot hold refuses OK, the dialog open.
  bool open = false;
  const std::string said = messages_of([&] {
    queue_dialog_driver([&](QDialog& d) {
      type(d, 5, QStringLiteral("/END"));
      d.accept();
      // A refused OK leaves the result at -1, whereas QDialog's own accept and reject set 1 and 0.
      // The reject after it is needed to end the dialog, since choose() does not return while it
      // is open.
      open = d.result() == -1;
      d.reject();
    });
    ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(said, "MSG -: \"/END\" cannot be written to a command file.\n");
  expect_lines({"Anxiety model"});
}

TEST_F(ModelDialogs, SpecificationsChecksAndGroups) {
  const QString m3Path = write_sheet("m3.zvd", m3());
  ASSERT_NE(model_on(m3Path, [](QDialog& d) { d.accept(); }), nullptr);
  // The matrix sheet sets the input kind to 0, and its case count comes from the sheet's own 50,
  // not from counting its three rows.
  EXPECT_EQ(get(first(), SpecificationsRecord::inputKind), 0);
  EXPECT_EQ(get(first(), SpecificationsRecord::caseCount), 50);
  // Robust statistics need raw data.
  bool open = false;
  std::string said = messages_of([&] {
    queue_dialog_driver([&](QDialog& d) {
      // Asks for robust statistics on matrix input. The click itself is let through and the
      // refusal comes at OK; the record still holds 0 afterwards because the dialog is then
      // cancelled.
      click(d, 131);
      d.accept();
      open = d.result() == -1;
      d.reject();
    });
    choose(QStringLiteral("Title/Specifications"));
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(said, "MSG -: Robust statistic requires a raw data file input.\n");
  EXPECT_EQ(get(first(), SpecificationsRecord::robustOn), 0);
  // AGLS with ML missing data: refused, the boxes as they were.
  set(first(), SpecificationsRecord::missingMethod, 1);
  bool agls = true, elliptical = false;
  said = messages_of([&] {
    queue_dialog_driver([&](QDialog& d) {
      // The order matters: 126 is accepted first, then 130 (AGLS) is refused because the record
      // already has ML missing data. The refused click must clear its own box and leave 126
      // checked, and the message comes at the click, as OK is not pressed here.
      click(d, 126);
      click(d, 130);
      agls = control<QCheckBox>(d, 130)->isChecked();
      elliptical = control<QCheckBox>(d, 126)->isChecked();
      d.reject();
    });
    choose(QStringLiteral("Title/Specifications"));
  });
  EXPECT_EQ(said, "MSG 11615: AGLS cannot co-exist with ML missing data procedure.\n");
  EXPECT_FALSE(agls);
  EXPECT_TRUE(elliptical);
  // Groups outside 2 .. 100.
  said = messages_of([&] {
    queue_dialog_driver([&](QDialog& d) {
      click(d, 99);
      // 101 is one past the upper limit. The control that takes the number also happens to have
      // the id 101, so the two equal numbers in this call are unrelated.
      type(d, 101, QStringLiteral("101"));
      d.accept();
      d.reject();
    });
    choose(QStringLiteral("Title/Specifications"));
  });
  EXPECT_EQ(said, "MSG -: The number of groups must be between 2 and 100.\n");
}

TEST_F(ModelDialogs, MeanStructureChangeOnAGroupWithEquations) {
  const QString path = write_sheet("s3.zvd", s3());
  ASSERT_NE(model_on(path, [](QDialog& d) { d.accept(); }), nullptr);
  // The group needs equations first, because the question below is about destroying them. The
  // record is then set straight to analysis kind 4, the moment structure, without going through
  // the dialog.
  equations(QStringLiteral("1"), {{1, 1, "1"}, {2, 1, "*"}, {3, 1, "*"}});
  set(first(), SpecificationsRecord::analysisKind, 4);
  bool open = false, checked = true;
  const std::string said = messages_of([&] {
    // One answer is queued and one message expected, so the question is put once over the click
    // and OK together. After No the dialog stays open, and cancelling it leaves the equation table
    // with its terms.
    queue_message_answer(IDNO);
    queue_dialog_driver([&](QDialog& d) {
      click(d, 97);
      checked = control<QCheckBox>(d, 97)->isChecked();
      d.accept();
      open = d.result() == -1;
      d.reject();
    });
    choose(QStringLiteral("Title/Specifications"));
  });
  EXPECT_FALSE(checked);
  EXPECT_TRUE(open);
  EXPECT_EQ(said,
            "MSG 11617: Chang to mean structure will result in destruction of existing model.  Proceed?\n");
  EXPECT_TRUE(model()->contents.equationTables[0].has_terms());
}

// The model is built on the twelve-variable sheet, that sheet is closed, and the three-variable
// one becomes the current sheet. Confirming the specifications again must still write 12 variables
// and 20 cases: once a group is built, its record counts and not the sheet that happens to be
// open.
TEST_F(ModelDialogs, ABuiltGroupKeepsItsOwnDataDescription) {
  const QString s12Path = write_sheet("s12.zvd", s12());
  ASSERT_NE(model_on(s12Path, [](QDialog& d) { d.accept(); }), nullptr);
  equations(QStringLiteral("1"), {{1, 1, "1"}, {2, 1, "*"}});
  ASSERT_EQ(get(first(), GroupRecordHeader::modelBuilt), 1);
  CZAVGridDoc* sheet = find_data_sheet_by_path(s12Path);
  ASSERT_NE(sheet, nullptr);
  // The sheet's window is brought to the front before it is closed, and later the model's window
  // is activated again, so that the menu command acts on the model and not on the new sheet.
  frame()->mdi_area()->setActiveSubWindow(frame_of(sheet));
  sheet->OnCloseDocument();
  desk_test::process_events();
  open_sheet(write_sheet("s3.zvd", s3()));
  frame()->mdi_area()->setActiveSubWindow(text_frame(model()));
  desk_test::process_events();
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  expect_lines({"VARIABLES=12; CASES=20; ", "V1=X1; V2=X2; V3=X3; V4=X4; V5=X5; "});
}

TEST_F(ModelDialogs, InputDataChoices) {
  const QString s3Path = write_sheet("s3.zvd", s3());
  const QString m3Path = write_sheet("m3.zvd", m3());
  const QString s12Path = write_sheet("s12.zvd", s12());
  const QString textPath = dir_.filePath(QStringLiteral("plain.zvd"));
  // The file has the data sheet's extension but plain text inside, so the later refusal shows that
  // the contents are checked and not the name.
  ASSERT_TRUE(text_windows::write_bytes(textPath, "1 2 3\n"));
  ASSERT_NE(model_on(s3Path, [](QDialog& d) { d.accept(); }), nullptr);
  // Runs the input-data dialog on the answer `chosen` and confirms both.
  const auto choose_file = [&](const QString& chosen) {
    queue_chooser_answer(chosen);
    return messages_of([&] {
      // The inner driver is queued while the outer one runs, just before control 102 opens the
      // input-data dialog. Control 3 there takes the chooser's answer. Messages from both dialogs
      // are collected together, so an empty string means the whole round went without a question.
      queue_dialog_driver([](QDialog& d) {
        queue_dialog_driver([](QDialog& input) {
          click(input, 10);
          click(input, 3);
          input.accept();
        });
        click(d, 102);
        d.accept();
      });
      choose(QStringLiteral("Title/Specifications"));
    });
  };
  // The open sheet itself can be chosen.
  EXPECT_EQ(choose_file(s3Path), "");
  EXPECT_EQ(get(first(), SpecificationsRecord::dataStatus), 1);
  // A matrix under "ZVD raw data file" switches to the matrix kind.
  EXPECT_EQ(choose_file(m3Path), "");
  // m3 has the same three variables as s3, so the switch needs no question. Kind 0 and 50 cases
  // show that the description was taken from the new file, replacing the 10 cases of s3.
  EXPECT_EQ(get(first(), SpecificationsRecord::inputKind), 0);
  EXPECT_EQ(get(first(), SpecificationsRecord::caseCount), 50);
  EXPECT_EQ(get(first(), SpecificationsRecord::dataStatus), 1);
  EXPECT_EQ(get(first(), SpecificationsRecord::dataFile), m3Path.toStdString());
  // Another shape, No: nothing changes.
  queue_message_answer(IDNO);
  // Twelve variables against the model's three is a changed shape, so the user is asked first.
  // After No, the file name and the count must both stay at m3's, even though both dialogs are
  // then confirmed.
  EXPECT_EQ(choose_file(s12Path),
            "MSG 11619: Open this data file will destroy existing ZAV model.  Do you want to proceed?\n");
  EXPECT_EQ(get(first(), SpecificationsRecord::dataFile), m3Path.toStdString());
  EXPECT_EQ(get(first(), SpecificationsRecord::variableCount), 3);
  EXPECT_EQ(choose_file(textPath), "MSG -: Unexpected file format.\n");
  // One slash and 129 letters make 130 characters, two over the limit. The message is about the
  // length and not the file format, so the length is checked before the contents are judged.
  const QString longPath = QStringLiteral("/") + QString(129, QLatin1Char('a'));
  EXPECT_EQ(choose_file(longPath), "MSG -: File name too long (at most 128 characters).\n");
  EXPECT_EQ(get(first(), SpecificationsRecord::dataFile), m3Path.toStdString());
}

TEST_F(ModelDialogs, CategoriesDeletedCasesOptionsAndMissingData) {
  const QString path = write_sheet("s12.zvd", s12());
  ASSERT_NE(model_on(path, [](QDialog& d) { d.accept(); }), nullptr);
  // Every variable categorical, cases 1 .. 11 deleted.
  queue_dialog_driver([](QDialog& d) {
    // Each sub-dialog's driver is queued just before the click that opens it. Queuing both at the
    // start would also work in order, but this keeps each script beside its button.
    queue_dialog_driver([](QDialog& c) {
      control<QListWidget>(c, 5)->selectAll();
      click(c, 11);
      c.accept();
    });
    click(d, 116);
    queue_dialog_driver([](QDialog& c) {
      QListWidget* cases = control<QListWidget>(c, 5);
      // List rows count from 0 and cases from 1, so rows 0 to 10 are cases 1 to 11. Eleven is the
      // smallest number that needs a second line: ten go on the first, which ends in a comma, and
      // the last one ends in a semicolon.
      for (int i = 0; i < 11; ++i) cases->item(i)->setSelected(true);
      click(c, 8);
      c.accept();
    });
    click(d, 120);
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  expect_lines(
      {"CATEGORY=V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,", "V11,V12;", "DELETE=1,2,3,4,5,6,7,8,9,10,", "11;"});
  // Options on a moment structure keep it when no analysis button is set.
  set(first(), SpecificationsRecord::analysisKind, 4);
  // The options dialog is confirmed untouched. Its OK must not write a default analysis over kind
  // 4, or the line below would no longer say ANALYSIS=MOMENT.
  queue_dialog_driver([](QDialog& d) {
    queue_dialog_driver([](QDialog& o) { o.accept(); });
    click(d, 118);
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  expect_lines({"METHOD=LS; ANALYSIS=MOMENT; MATRIX=RAW; "});
  // ML missing data: the mean structure box checked and disabled.
  bool meansChecked = false, meansEnabled = true;
  queue_dialog_driver([&](QDialog& d) {
    queue_dialog_driver([](QDialog& m) {
      click(m, 5);
      m.accept();
    });
    click(d, 117);
    // Read while the specifications dialog is still open, because the mean structure box has to
    // follow as soon as the missing-data dialog closes, not at the next opening.
    meansChecked = control<QCheckBox>(d, 97)->isChecked();
    meansEnabled = control<QCheckBox>(d, 97)->isEnabled();
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  EXPECT_TRUE(meansChecked);
  EXPECT_FALSE(meansEnabled);
  expect_lines({"MISSING=ML; SE=FISHER; "});
}

TEST_F(ModelDialogs, EquationsOfOneFactor) {
  const QString path = write_sheet("s3.zvd", s3());
  ASSERT_NE(model_on(path, [](QDialog& d) { d.accept(); }), nullptr);
  bool compareEnabled = true;
  queue_dialog_driver([&](QDialog& d) {
    // Comparison across groups is greyed here because the model has a single group.
    compareEnabled = control<QRadioButton>(d, 5)->isEnabled();
    type(d, 9, QStringLiteral("1"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) {
    grid(d)->SetValueRange(1, 1, QStringLiteral("1"));
    grid(d)->SetValueRange(2, 1, QStringLiteral("*"));
    grid(d)->SetValueRange(3, 1, QStringLiteral("*"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  ASSERT_TRUE(choose(QStringLiteral("Equations")));
  EXPECT_FALSE(compareEnabled);
  // The grid's "1" becomes a fixed loading and each star a free one. The error terms were not
  // typed: every equation gets its own, and the variances of F1 and the three errors start out
  // free.
  expect_lines({"/EQUATIONS", "V1 =   1F1 + E1; ", "V2 =   *F1 + E2; ", "V3 =   *F1 + E3; ", "/VARIANCES",
                " F1 = *;", " E1 = *; ", " E2 = *; ", " E3 = *; ", "/COVARIANCES"});
  const GroupEquationTable& t = model()->contents.equationTables[0];
  const GroupCovarianceTable& c = model()->contents.covarianceTables[0];
  // Four columns are the independent variables F1, E1, E2 and E3; three rows are V1 to V3. The
  // codes are stored row by row, so indexes 0, 4 and 8 are the F1 column. -1 marks the fixed
  // loading, and 1 and 2 number the free ones in order. The four free variances give freePhiCount.
  ASSERT_EQ(t.gammaColumns, 4);
  ASSERT_EQ(t.gammaRows, 3);
  EXPECT_EQ(t.gammaCodes[0], -1);
  EXPECT_EQ(t.gammaCodes[4], 1);
  EXPECT_EQ(t.gammaCodes[8], 2);
  EXPECT_EQ(c.freePhiCount, 4);
  EXPECT_EQ(get(first(), GroupRecordHeader::modelBuilt), 1);
  EXPECT_FALSE(enabled(QStringLiteral("Reliability")));
  EXPECT_FALSE(enabled(QStringLiteral("EFA")));

  // Letters for factors, and a comparison in one group, keep it open.
  std::string said = messages_of([&] {
    queue_dialog_driver([](QDialog& d) {
      type(d, 9, QStringLiteral("abc"));
      d.accept();
      click(d, 5);
      // The first click on the greyed button has no effect, since Qt ignores click() on a disabled
      // button. Enabling it by force lets the second click through, so that the check made at OK
      // for a single group is reached.
      control<QRadioButton>(d, 5)->setEnabled(true);
      click(d, 5);
      d.accept();
      d.reject();
    });
    choose(QStringLiteral("Equations"));
  });
  EXPECT_EQ(said,
            "MSG 11803: Number is not decimal number.\\n\n"
            "MSG 11609: Matrix comparision has to be preformed on multisample analysis.\n");

  // 0.3 below the diagonal of the variance grid; text above it is ignored.
  queue_dialog_driver([](QDialog& d) {
    // The grid's order is F1, E1, E2, E3, so row 3 and column 2 are the pair E2,E1. The star at
    // row 2 and column 3 is the same pair mirrored above the diagonal; if it were read, the
    // covariance would come out free instead of fixed at 0.30.
    grid(d)->SetValueRange(3, 2, QStringLiteral("0.3"));
    grid(d)->SetValueRange(2, 3, QStringLiteral("*"));
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Variances/Covariances")));
  expect_lines({"E2,E1 =  0.30;"});
  EXPECT_FALSE(text().contains(QStringLiteral("E1,E2")));
}

TEST_F(ModelDialogs, EquationGridWithStructuredMeans) {
  const QString path = write_sheet("s3.zvd", s3());
  ASSERT_NE(model_on(path, [](QDialog& d) { d.accept(); }), nullptr);
  QStringList headers;
  std::string reserved;
  queue_dialog_driver([](QDialog& d) {
    type(d, 9, QStringLiteral("1"));
    click(d, 11);
    d.accept();
  });
  queue_dialog_driver([&](QDialog& d) {
    CTryGridWnd* g = grid(d);
    // Six columns: the constant V999, the one factor, the three variables and the shared error
    // column. Structured means put V999 first, which moves F1 to column 2.
    for (int c = 1; c <= g->GetColCount(); ++c) headers << g->GetValueRowCol(0, c);
    // Three kinds of entry for the constant: "0.0" is kept as a fixed zero and written 0.00V999,
    // "0" counts as empty so V2 gets no V999 term, and "2.5*" is free with a starting value.
    const char* column1[] = {"0.0", "0", "2.5*"};
    const char* column2[] = {"1", "*", "0.8*"};
    for (int r = 1; r <= 3; ++r) {
      g->SetValueRange(r, 1, QString::fromLatin1(column1[r - 1]));
      g->SetValueRange(r, 2, QString::fromLatin1(column2[r - 1]));
    }
    // -999 is no value: refused, that cell current.
    g->SetValueRange(2, 2, QStringLiteral("-999"));
    // OK is pressed inside the driver so the refusal can be examined while the grid is still
    // there. The current cell is counted from 0 without the headers, so grid cell (2, 2) is
    // reported as row 1, column 1.
    reserved = messages_of([&] { d.accept(); });
    EXPECT_EQ(d.result(), -1);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 1);
    // The refused cell gets its star back; otherwise the final OK would be refused as well.
    g->SetValueRange(2, 2, QStringLiteral("*"));
    // An error term typed in the last column survives the header switch.
    g->SetValueRange(1, 6, QStringLiteral("*"));
    // Control 1073 switches the headers from names to numbers, here ANX to V1. It must rewrite the
    // headers alone: cells already typed, such as the star in column 6, have to stay.
    click(d, 1073);
    EXPECT_EQ(g->GetValueRowCol(1, 6), QStringLiteral("*"));
    EXPECT_EQ(g->GetValueRowCol(0, 3), QStringLiteral("V1"));
    // A fixed 1 gives the plain "+ E1" in the expected equation, where a star would have made the
    // error's path free.
    g->SetValueRange(1, 6, QStringLiteral("1"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  ASSERT_TRUE(choose(QStringLiteral("Equations")));
  EXPECT_EQ(headers, (QStringList{"V999", "F1", "ANX", "DEP", "STR", "E or D"}));
  EXPECT_EQ(reserved, "MSG -: The value -999 is reserved and cannot be entered.\n");
  expect_lines({"V1 =   0.00V999 + 1F1 + E1; ", "V2 =   *F1 + E2; ", "V3 =   2.50*V999 + 0.80*F1 + E3; ",
                " V999 = 1; "});
}

TEST_F(ModelDialogs, TwoGroupsAndACancelledGrid) {
  const QString path = write_sheet("s3.zvd", s3());
  ASSERT_NE(model_on(path,
                     [](QDialog& d) {
                       // Turning on multiple groups without typing a count gives two groups.
                       click(d, 99);
                       d.accept();
                     }),
            nullptr);
  ASSERT_EQ(model()->contents.groupList.size(), 2u);
  QString startCell, startTriangle;
  // One Equations command goes through both groups. The queue is group 1's build dialog, equation
  // grid and variance grid, then group 2's specifications, build dialog and equation grid. The
  // last one is cancelled, and the queued No answers the question that follows.
  queue_dialog_driver([](QDialog& d) {
    type(d, 9, QStringLiteral("1"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) {
    grid(d)->SetValueRange(1, 1, QStringLiteral("1"));
    grid(d)->SetValueRange(2, 1, QStringLiteral("*"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) {
    grid(d)->SetValueRange(2, 1, QStringLiteral("0.5*"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { d.accept(); });  // group 2's specifications
  queue_dialog_driver([](QDialog& d) {
    type(d, 9, QStringLiteral("1"));
    d.accept();
  });
  queue_dialog_driver([&](QDialog& d) {
    // Group 2's grid already shows group 1's star as a proposal. Cancelling must drop these
    // proposed cells, which the later checks on table 1 confirm.
    startCell = grid(d)->GetValueRowCol(2, 1);
    d.reject();
  });
  queue_message_answer(IDNO);
  const std::string said = messages_of([&] { ASSERT_TRUE(choose(QStringLiteral("Equations"))); });
  EXPECT_EQ(startCell, QStringLiteral("*"));
  EXPECT_EQ(said, "MSG 11614: Continue model building?\n");
  // Group 1 was confirmed in full, yet the built mark stays 0 because the pass over the groups was
  // not finished.
  EXPECT_EQ(get(first(), GroupRecordHeader::modelBuilt), 0);
  const auto group2_ends_plain = [&](const QString& t) {
    QStringList lines = lines_of(t);
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    // The last /TITLE begins group 2's part. The index must be above 0: -1 would mean no title at
    // all, and 0 that there is just one group. From there, the text must end with /LABELS, one
    // line of labels and /END, with no equations between.
    const int second = static_cast<int>(lines.lastIndexOf(QStringLiteral("/TITLE")));
    ASSERT_GT(second, 0);
    const QStringList tail = lines.mid(second);
    ASSERT_GE(tail.size(), 3);
    EXPECT_EQ(tail[tail.size() - 3], QStringLiteral("/LABELS"));
    EXPECT_EQ(tail.back(), QStringLiteral("/END"));
    EXPECT_FALSE(tail.contains(QStringLiteral("/EQUATIONS")));
  };
  group2_ends_plain(text());
  EXPECT_FALSE(model()->contents.equationTables[1].has_terms());
  // Saved and read back, group 2 is still without equations.
  const QString zvm = dir_.filePath(QStringLiteral("two.zvm"));
  // SaveAs asks for a path, so the answer is queued first. Reading the bytes into a fresh
  // ModelContents checks the file itself and not the model still in memory.
  queue_chooser_answer(zvm);
  model()->SaveAs();
  ModelContents back;
  const QByteArray bytes = text_windows::read_bytes(zvm);
  ASSERT_TRUE(ReadModelFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), back));
  EXPECT_FALSE(back.equationTables[1].has_terms());
}

TEST_F(ModelDialogs, CancelChangesNothing) {
  const QString path = write_sheet("s3.zvd", s3());
  ASSERT_NE(model_on(path, [](QDialog& d) { d.accept(); }), nullptr);
  equations(QStringLiteral("1"), {{1, 1, "1"}, {2, 1, "*"}, {3, 1, "*"}});
  // Saving clears the modified mark, so that a mark seen at the end can come from the cancelled
  // dialogs alone. The byte image taken next covers all of the contents that a model file holds.
  queue_chooser_answer(dir_.filePath(QStringLiteral("c.zvm")));
  model()->SaveAs();
  ASSERT_FALSE(model()->IsModified());
  const QByteArray before = model_file_bytes(model()->contents);
  // Every control clicked, then Cancel; a sub-dialog confirmed under a
  // cancelled parent.
  queue_dialog_driver([](QDialog& d) {
    // Some of these clicks grey or clear other boxes, and clicks on greyed ones do nothing. The
    // aim is to disturb the dialog's state widely, not to reach one certain setting.
    for (int id : {122, 123, 124, 126, 127, 128, 129, 130, 131, 132, 133, 97, 99}) click(d, id);
    type(d, 5, QStringLiteral("changed"));
    queue_dialog_driver([](QDialog& c) {
      control<QListWidget>(c, 5)->selectAll();
      click(c, 11);
      // The sub-dialogs are confirmed while their parent is cancelled below, so what they set may
      // reach the model no earlier than the parent's OK.
      c.accept();
    });
    click(d, 116);
    queue_dialog_driver([](QDialog& o) {
      for (int id : {5, 17, 6, 9, 11, 25, 28}) click(o, id);
      o.accept();
    });
    click(d, 118);
    d.reject();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  queue_dialog_driver([](QDialog& d) {
    grid(d)->SetValueRange(2, 1, QStringLiteral("0.3"));
    d.reject();
  });
  ASSERT_TRUE(choose(QStringLiteral("Variances/Covariances")));
  EXPECT_EQ(model_file_bytes(model()->contents), before);
  EXPECT_FALSE(model()->IsModified());
}

TEST_F(ModelDialogs, GridClickAndDrag) {
  CTryGridWnd g;
  g.SetRowCount(5);
  g.SetColCount(6);
  // Row 0 holds the headers, so a click there must not put a star in it. A click on an ordinary
  // cell replaces its content, here 0.5, with a star.
  g.OnLButtonClickedRowCol(0, 2);
  EXPECT_EQ(g.GetValueRowCol(0, 2), QString());
  g.SetValueRange(1, 1, QStringLiteral("0.5"));
  g.OnLButtonClickedRowCol(1, 1);
  EXPECT_EQ(g.GetValueRowCol(1, 1), QStringLiteral("*"));
  queue_dialog_driver([](QDialog& d) {
    click(d, 7);  // slope paths
    type(d, 16, QStringLiteral("0.5"));
    type(d, 17, QStringLiteral("0.25"));
    d.accept();
  });
  // The drag fills rows 2 to 4 and columns 3 to 5, row by row, adding the step 0.25 to the start
  // 0.5. Cell (3, 3) is the fourth one, 0.5 + 3 * 0.25 = 1.25, and (4, 5) the ninth, 0.5 + 8 *
  // 0.25 = 2.5.
  g.OnLButtonDragRowCol(2, 3, 4, 5);
  EXPECT_EQ(g.GetValueRowCol(2, 3), QStringLiteral("0.500000"));
  EXPECT_EQ(g.GetValueRowCol(2, 4), QStringLiteral("0.750000"));
  EXPECT_EQ(g.GetValueRowCol(2, 5), QStringLiteral("1.000000"));
  EXPECT_EQ(g.GetValueRowCol(3, 3), QStringLiteral("1.250000"));
  EXPECT_EQ(g.GetValueRowCol(4, 5), QStringLiteral("2.500000"));
  // Up and to the left: only the start cell's "1".
  queue_dialog_driver([](QDialog& d) {
    click(d, 5);  // fix one and free others
    click(d, 15);
    d.accept();
  });
  // A drag is filled from its start cell down and to the right. Here the end lies above and to the
  // left, so the start cell gets its fixed 1 and the cells in between stay empty.
  g.OnLButtonDragRowCol(5, 6, 4, 5);
  EXPECT_EQ(g.GetValueRowCol(5, 6), QStringLiteral("1"));
  EXPECT_EQ(g.GetValueRowCol(4, 6), QString());
  EXPECT_EQ(g.GetValueRowCol(5, 5), QString());
  // Repeat without asking: no dialog shows (none is queued: one would
  // press OK and change nothing visible, so count the drivers' use).
  bool shown = false;
  // This driver is a detector: it would set `shown` if a dialog opened. As it is left unused, it
  // must be cleared below, or the next dialog would take it.
  queue_dialog_driver([&](QDialog& d) {
    shown = true;
    d.reject();
  });
  g.OnLButtonDragRowCol(1, 5, 1, 6);
  EXPECT_FALSE(shown);
  EXPECT_EQ(g.GetValueRowCol(1, 5), QStringLiteral("1"));
  EXPECT_EQ(g.GetValueRowCol(1, 6), QStringLiteral("*"));
  clear_dialog_drivers();
  // A plain grid ignores both.
  CTryGridWnd plain;
  // With path type 5 the grid does not react to clicks or drags. The drag here also queues no
  // driver, since no dialog should ask for one.
  plain.m_spec.pathType = 5;
  plain.SetRowCount(3);
  plain.SetColCount(3);
  plain.OnLButtonClickedRowCol(1, 1);
  plain.OnLButtonDragRowCol(1, 1, 2, 2);
  EXPECT_EQ(plain.GetValueRowCol(1, 1), QString());
  EXPECT_EQ(plain.GetValueRowCol(2, 2), QString());
}

}  // namespace

namespace {

// The default record of a new model: the user's preference file in the
// configuration folder when there is one, else one made from the installed
// copy (<InstallPath>/pref) at the first read.
class UserFiles : public model_dialogs::ModelDialogTest {
 protected:
  QString own() const { return desk_test::preference_path(); }
  // Beside the program: the window tests' InstallPath.
  QString installed() const { return install_folder() + QStringLiteral("/pref/ZAV_PREFERENCE.PRF"); }
  // The installed preference file lies in the install folder and not in the test's own directory,
  // so it is removed by hand; otherwise later tests would start their models from it. If a test
  // did not write one, the removal simply fails without harm.
  void TearDown() override {
    QFile::remove(installed());
    ModelDialogTest::TearDown();
  }
  // Cancelling the first dialog still leaves a new model with its default record, and that record
  // is read here. All documents are closed afterwards so that a second call makes a new model and
  // does not find the old one. -1 means no model was made.
  int method_of_a_new_model() {
    const QString path = write_sheet("s3.zvd", s3());
    open_sheet(path);
    queue_dialog_driver([](QDialog& d) { d.reject(); });
    EXPECT_TRUE(choose(QStringLiteral("Title/Specifications")));
    const int method =
        model() ? get(model()->contents.groupList.front().record, SpecificationsRecord::methodFamily) : -1;
    CDocManager::instance().CloseAllDocuments();
    desk_test::process_events();
    return method;
  }
  // The QByteArray copies the bytes, so the result does not depend on how long the preference file
  // object lives.
  static QByteArray bytes_of(const zav_fixture::PreferenceFile& f) {
    return QByteArray(reinterpret_cast<const char*>(f.bytes.data()), static_cast<qsizetype>(f.bytes.size()));
  }
};

TEST_F(UserFiles, TheUsersPreferenceFileComesFirst) {
  // No copy of the user's: the installed one (GLS) is read as it is, and
  // no copy is made (a new model's re-read says nothing).
  ASSERT_TRUE(QFile::remove(own()));
  zav_fixture::PreferenceFile gls;
  gls.workingArrayLength(2000000);
  gls.model_i16(8 + 360, 1);  // methodFamily: GLS
  ASSERT_TRUE(QDir().mkpath(install_folder() + QStringLiteral("/pref")));
  ASSERT_TRUE(text_windows::write_bytes(installed(), bytes_of(gls)));
  std::string said = messages_of([&] { EXPECT_EQ(method_of_a_new_model(), 1); });
  EXPECT_EQ(said, "");
  // Reading the defaults must not create a copy for the user. The installed file stays in place
  // for the second half, so the change from 1 (GLS) to 2 (ML) can come just from the order in
  // which the two files are looked up.
  EXPECT_FALSE(QFileInfo(own()).exists());
  // The user's own copy then comes first.
  zav_fixture::PreferenceFile mine;
  mine.workingArrayLength(2000000);
  mine.model_i16(8 + 360, 2);  // methodFamily: ML
  ASSERT_TRUE(text_windows::write_bytes(own(), bytes_of(mine)));
  int method = -1;
  said = messages_of([&] { method = method_of_a_new_model(); });
  EXPECT_EQ(method, 2);
  EXPECT_EQ(said, "");
}

// A new user changes a preference from a data sheet's Edit menu: the
// user's file is made (3344 bytes), the installed one stays, and the next
// model starts from the changed default record.
TEST_F(UserFiles, APreferenceChangedInTheSheetReachesTheNextModel) {
  ASSERT_TRUE(QFile::remove(own()));
  zav_fixture::PreferenceFile defaults;
  defaults.workingArrayLength(2000000);
  ASSERT_TRUE(QDir().mkpath(install_folder() + QStringLiteral("/pref")));
  ASSERT_TRUE(text_windows::write_bytes(installed(), bytes_of(defaults)));
  open_sheet(write_sheet("s3.zvd", s3()));
  // The sheet is the front window here, so this is the sheet's own Edit menu. The action is found
  // and checked first because triggering it opens the dialog at once.
  QAction* preference =
      menu_item(frame()->menuBar(), QStringLiteral("Edit"), QStringLiteral("Preference..."));
  ASSERT_NE(preference, nullptr);
  ASSERT_TRUE(preference->isEnabled());
  queue_dialog_driver([](QDialog& d) {
    auto* tabs = d.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(2);       // ZAV info
    // The search is limited to the third page, so a control with the same id on another page
    // cannot be picked by mistake.
    click(*tabs->widget(2), 1266);  // "Remove Wald parameters from retest"
    d.accept();
  });
  EXPECT_EQ(messages_of([&] { preference->trigger(); }), "");
  const zav_fixture::Bytes mine = zav_fixture::read_file(own().toStdString());
  ASSERT_EQ(mine.size(), 3344u);
  // Byte 1970 of the user's file holds the flag just clicked. Comparing the installed file with
  // the bytes written earlier shows that the change went to the user's copy alone.
  EXPECT_EQ(mine[1970], 1);
  EXPECT_EQ(zav_fixture::read_file(installed().toStdString()), defaults.bytes);

  // Cancel is enough: the new model takes its default record when it is created, before the dialog
  // is answered.
  queue_dialog_driver([](QDialog& d) { d.reject(); });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  ASSERT_NE(model(), nullptr);
  const ModelGroupRecord& first = model()->contents.groupList.front().record;
  EXPECT_EQ(get(first, PrintRecord::waldRetestOn), 1);  // 850
  EXPECT_EQ(get(first, PrintRecord::printOn), 1);       // 700: /PRINT present
}

}  // namespace

namespace {

using namespace model_dialogs;

class TwoLevelAndAdopted : public ModelDialogTest {};

TEST_F(TwoLevelAndAdopted, TheBetweenLevelIsGeneratedFromTheWithinLevel) {
  const QString s3Path = write_sheet("s3.zvd", s3());
  const QString b3Path = write_sheet("b3.zvd", b3());
  open_sheet(s3Path);
  // MUML through the options dialog.
  queue_dialog_driver([](QDialog& d) {
    // Choosing MUML gives the model two groups, which serve as the within and the between level.
    // The single Equations command below then goes through both, and the drivers are queued in
    // that order.
    queue_dialog_driver([](QDialog& o) {
      click(o, 17);
      o.accept();
    });
    click(d, 118);
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  ASSERT_EQ(model()->contents.groupList.size(), 2u);
  QStringList withinColumn1;
  queue_dialog_driver([](QDialog& d) {
    type(d, 9, QStringLiteral("1"));
    d.accept();
  });
  queue_dialog_driver([&](QDialog& d) {
    CTryGridWnd* g = grid(d);
    // Both levels have the constant V999 in column 1, so the within factor F1 is in column 2. The
    // grid is read before anything is typed, to catch what it fills in by itself.
    for (int r = 1; r <= 3; ++r) withinColumn1 << g->GetValueRowCol(r, 1);
    g->SetValueRange(1, 2, QStringLiteral("1"));
    g->SetValueRange(2, 2, QStringLiteral("*"));
    g->SetValueRange(3, 2, QStringLiteral("*"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  // The between level's data: b3.
  queue_chooser_answer(b3Path);
  queue_dialog_driver([](QDialog& d) {
    click(d, 102);  // the input-data dialog takes the next driver
    d.accept();
  });
  queue_dialog_driver([](QDialog& input) {
    // Control 3 takes the path b3 queued above. That sheet carries the scale 2.5 which the
    // generated loadings need.
    click(input, 3);
    input.accept();
  });
  std::string tooFew;
  queue_dialog_driver([&](QDialog& d) {
    // The between level needs one factor for the within factor, one for each of the three
    // variables and at least one of its own: 1 + 3 + 1 = 5. Three is refused with the dialog left
    // open, so the same driver can type 5 and press OK again.
    type(d, 9, QStringLiteral("3"));
    tooFew = messages_of([&] { d.accept(); });
    type(d, 9, QStringLiteral("5"));
    d.accept();
  });
  std::map<std::pair<int, int>, QString> between;
  queue_dialog_driver([&](QDialog& d) {
    CTryGridWnd* g = grid(d);
    // The whole grid is copied and checked after the command. It has eight rows, V1 to V3 and F1
    // to F5, and its columns begin with V999 and the five factors.
    for (int r = 1; r <= g->GetRowCount(); ++r)
      for (int c = 1; c <= g->GetColCount(); ++c) between[{r, c}] = g->GetValueRowCol(r, c);
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  ASSERT_TRUE(choose(QStringLiteral("Equations")));
  // The zeros are written "0.0" because a plain "0" in the constant column would be read as an
  // empty cell.
  EXPECT_EQ(withinColumn1, (QStringList{"0.0", "0.0", "0.0"}));
  EXPECT_EQ(tooFew, "MSG -: The between level needs at least 5 factors.\n");
  const auto at = [&](int r, int c) { return between[{r, c}]; };
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(at(r, 1), QStringLiteral(" 0.00")) << r;
  // Columns 3 to 5 are F2 to F4, one for each variable, each loading on its own variable with the
  // sheet's scale. Rows 5 to 7 are the same factors as dependent variables, with free paths from
  // the constant.
  EXPECT_EQ(at(1, 3), QStringLiteral(" 2.50"));
  EXPECT_EQ(at(2, 4), QStringLiteral(" 2.50"));
  EXPECT_EQ(at(3, 5), QStringLiteral(" 2.50"));
  for (int r = 5; r <= 7; ++r) EXPECT_EQ(at(r, 1), QStringLiteral("*")) << r;
  // Column 2 repeats the within level's loadings 1, *, * on V1 to V3. Column 6, the between factor
  // F5, puts the same pattern on F2 to F4.
  EXPECT_EQ(at(1, 2), QStringLiteral("1"));
  EXPECT_EQ(at(5, 6), QStringLiteral("1"));
  for (auto [r, c] : {std::pair{2, 2}, {3, 2}, {6, 6}, {7, 6}})
    EXPECT_EQ(at(r, c), QStringLiteral("*")) << r << c;
}

TEST_F(TwoLevelAndAdopted, EquationsAdoptedFromAFactorAnalysis) {
  const QString s12Path = write_sheet("s12.zvd", s12());
  CZAVGridDoc* data = open_sheet(s12Path);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(model_on_current(), nullptr);
  // These marks and the variable list stand in for a finished factor analysis, so none has to be
  // run. The list is shared state that outlives the documents, which is why it is cleared on the
  // last line of the test.
  data->m_factorAnalysisMark = 1;
  data->m_bPreferred = 1;
  statistics_state().factor_analysis_variables = {1, 2, 3, 4};
  Sheet loadings;
  loadings.fileName = "factor1.zvd";
  // Read across, the loadings on F1 and F2 are 0.8 and 0.1 for V1, 0.7 and 0.3 for V2, 0.2 and 0.9
  // for V3, and 0.5 twice for V4. The larger values become paths, 0.3 and below do not, so V4 gets
  // both factors. The first variable of each factor, V1 and V3, is fixed at 1.
  loadings.variables = {Variable::numeric("F1", {0.8, 0.7, 0.2, 0.5}),
                        Variable::numeric("F2", {0.1, 0.3, 0.9, 0.5})};
  ASSERT_NE(open_sheet(write_sheet("factor1.zvd", loadings)), nullptr);
  // Opening the loadings sheet put it in front; the model's window must be active again before the
  // Equations command is chosen.
  frame()->mdi_area()->setActiveSubWindow(text_frame(model()));
  desk_test::process_events();
  bool adoptEnabled = false;
  queue_dialog_driver([&](QDialog& d) {
    adoptEnabled = control<QRadioButton>(d, 3)->isEnabled();
    click(d, 3);
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  ASSERT_TRUE(choose(QStringLiteral("Equations")));
  EXPECT_TRUE(adoptEnabled);
  const QString t = model()->commandText;
  for (const char* line :
       {"V1 =   1F1 + E1; ", "V2 =   *F1 + E2; ", "V3 =   1F2 + E3; ", "V4 =   *F1 + *F2 + E4; "})
    EXPECT_TRUE(has_line(t, QString::fromLatin1(line))) << line << "\n" << t.toStdString();

  // Another sheet opened last is not the loadings sheet.
  open_sheet(write_sheet("s3.zvd", s3()));
  frame()->mdi_area()->setActiveSubWindow(text_frame(model()));
  desk_test::process_events();
  const std::string said = messages_of([&] {
    // The factor analysis state is unchanged, but s3 was opened after the loadings sheet. Adopting
    // is then refused at OK and the dialog stays open, so the driver has to cancel it.
    queue_dialog_driver([](QDialog& d) {
      click(d, 3);
      d.accept();
      d.reject();
    });
    choose(QStringLiteral("Equations"));
  });
  EXPECT_EQ(said, "MSG -: Adopting equations needs the loadings sheet of the last factor analysis.\n");
  statistics_state().factor_analysis_variables.clear();
}

}  // namespace

namespace {

using namespace model_dialogs;

class Groups : public ModelDialogTest {
 protected:
  // Two groups on s3, each with one factor ("1", "*", "*"), built in one
  // pass of the Equations command.
  void two_built_groups() {
    // Fills in everything that one pass of the command asks for. A failed assertion in here leaves
    // just this helper, not the test that called it.
    open_sheet(write_sheet("s3.zvd", s3()));
    queue_dialog_driver([](QDialog& d) {
      click(d, 99);
      d.accept();
    });
    ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
    for (int group = 0; group < 2; ++group) {
      queue_dialog_driver([](QDialog& d) {
        type(d, 9, QStringLiteral("1"));
        d.accept();
      });
      queue_dialog_driver([](QDialog& d) {
        grid(d)->SetValueRange(1, 1, QStringLiteral("1"));
        grid(d)->SetValueRange(2, 1, QStringLiteral("*"));
        grid(d)->SetValueRange(3, 1, QStringLiteral("*"));
        d.accept();
      });
      queue_dialog_driver([](QDialog& d) { d.accept(); });
      // Group 2's specifications come between the two groups' grids, so their driver is queued
      // after group 1's three and not after group 2's.
      if (group == 0) queue_dialog_driver([](QDialog& d) { d.accept(); });  // group 2's specifications
    }
    ASSERT_TRUE(choose(QStringLiteral("Equations")));
    ASSERT_EQ(get(model()->contents.groupList.front().record, GroupRecordHeader::modelBuilt), 1);
  }
};

TEST_F(Groups, TheSelectedGroupIsShownAndWritten) {
  two_built_groups();
  // The reference stays in use after the dialog has closed, so the test reads the same live
  // contents that the dialog writes to.
  ModelContents& m = model()->contents;
  ASSERT_EQ(m.groupList.size(), 2u);
  ASSERT_TRUE(set(m.groupList[1].record, SpecificationsRecord::title, "Second sample"));
  const std::string firstTitle = get(m.groupList[0].record, SpecificationsRecord::title);
  QString shown;
  bool selectorEnabled = false;
  queue_dialog_driver([&](QDialog& d) {
    QComboBox* selector = control<QComboBox>(d, 1019);
    selectorEnabled = selector->isEnabled();
    selector->setCurrentIndex(1);
    // Qt sends activated() for a user's choice but not for setCurrentIndex(), so the signal is
    // sent by hand. Without it the dialog would go on showing group 1.
    emit selector->activated(1);
    shown = control<QLineEdit>(d, 5)->text();
    type(d, 5, QStringLiteral("Group two"));
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  EXPECT_TRUE(selectorEnabled);
  EXPECT_EQ(shown, QStringLiteral("Second sample"));
  // The typed title must land in the second record and leave the first untouched. The view also
  // remembers the group, here by its index counted from 0.
  EXPECT_EQ(get(m.groupList[1].record, SpecificationsRecord::title), "Group two");
  EXPECT_EQ(get(m.groupList[0].record, SpecificationsRecord::title), firstTitle);
  EXPECT_EQ(model_view()->selectedGroup, 1);
}

TEST_F(Groups, CompareModeMakesEveryVariableDependent) {
  open_sheet(write_sheet("s3.zvd", s3()));
  queue_dialog_driver([](QDialog& d) {
    click(d, 99);
    d.accept();
  });
  ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
  QStringList triangle;
  for (int group = 0; group < 2; ++group) {
    // Comparison mode asks for no factor count. For each group the build dialog, the equation grid
    // and the variance grid are confirmed, with group 2's specifications in between.
    queue_dialog_driver([](QDialog& d) {
      click(d, 5);
      d.accept();
    });
    queue_dialog_driver([](QDialog& d) { d.accept(); });
    queue_dialog_driver([&, group](QDialog& d) {
      if (group == 0) {
        CTryGridWnd* g = grid(d);
        // Just the lower triangle with its diagonal is read. Without factors the independent
        // variables are the three errors, so there are 1 + 2 + 3 = 6 cells, all of them free.
        for (int i = 1; i <= g->GetRowCount(); ++i)
          for (int j = 1; j <= i; ++j) triangle << g->GetValueRowCol(i, j);
      }
      d.accept();
    });
    if (group == 0) queue_dialog_driver([](QDialog& d) { d.accept(); });
  }
  // The pass ends in the multiple-group constraints, confirmed as they open.
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  ASSERT_TRUE(choose(QStringLiteral("Equations")));
  EXPECT_EQ(triangle, QStringList(6, QStringLiteral("*")));
  expect_lines({"V1 =   E1; ", "V2 =   E2; ", "V3 =   E3; ", "E2,E1 = *; ", "E3,E2 = *; "});
  // The constraints are kept in the last group's record. Each one sets a variance or covariance of
  // group 1 equal to the same one in group 2, such as (E3,E2).
  EXPECT_EQ(get(model()->contents.groupList.back().record, ConstraintsRecord::autoCrossGroup), 1);
  expect_lines({"/CONSTRAINTS", "(1,E1,E1)=(2,E1,E1);", "(1,E3,E2)=(2,E3,E2);"});
}

// A model without a sheet and without a data description has nothing the
// specifications can describe.
TEST_F(Groups, TitleSpecificationsNeedsDataOrADiagram) {
  // An empty path makes a new, untitled model with no sheet behind it. No driver is queued,
  // because the command must stop at its message before any dialog opens.
  CZAVModelDoc* doc = dynamic_cast<CZAVModelDoc*>(app_->m_pModelTemplate->OpenDocumentFile(QString()));
  desk_test::process_events();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(messages_of([&] { choose(QStringLiteral("Title/Specifications")); }),
            "MSG 11603: You must create ZAV model file from an existing Diagram or ZVD file.\n");
}

}  // namespace

namespace {

using namespace model_dialogs;

// The strings passed in are filled by the drivers, which run inside choose() before build()
// returns, so the caller's variables are still there. The cells are read before OK and show what
// group 2 proposes by itself.
class Carried : public ModelDialogTest {
 protected:
  // Group 1 of two on s3 built ("1", "*" in column 1; 0.5* for (E2,E1)),
  // then group 2's build dialog with Structured Means as `means`; what
  // group 2's grids show first.
  void build(bool means, QString* cell21, QString* cell22, QString* triangle21) {
    open_sheet(write_sheet("s3.zvd", s3()));
    queue_dialog_driver([](QDialog& d) {
      click(d, 99);
      d.accept();
    });
    ASSERT_TRUE(choose(QStringLiteral("Title/Specifications")));
    queue_dialog_driver([](QDialog& d) {
      type(d, 9, QStringLiteral("1"));
      d.accept();
    });
    queue_dialog_driver([](QDialog& d) {
      grid(d)->SetValueRange(1, 1, QStringLiteral("1"));
      grid(d)->SetValueRange(2, 1, QStringLiteral("*"));
      d.accept();
    });
    queue_dialog_driver([](QDialog& d) {
      grid(d)->SetValueRange(3, 2, QStringLiteral("0.5*"));
      d.accept();
    });
    queue_dialog_driver([](QDialog& d) { d.accept(); });
    queue_dialog_driver([means](QDialog& d) {
      type(d, 9, QStringLiteral("1"));
      // Group 1 was built without structured means, so this click makes the two groups differ in
      // their columns.
      if (means) click(d, 11);
      d.accept();
    });
    queue_dialog_driver([=](QDialog& d) {
      *cell21 = grid(d)->GetValueRowCol(2, 1);
      *cell22 = grid(d)->GetValueRowCol(2, 2);
      d.accept();
    });
    queue_dialog_driver([=](QDialog& d) {
      *triangle21 = grid(d)->GetValueRowCol(3, 2);
      d.accept();
    });
    ASSERT_TRUE(choose(QStringLiteral("Equations")));
  }
};

TEST_F(Carried, GroupTwoStartsFromGroupOne) {
  QString c21, c22, t21;
  build(false, &c21, &c22, &t21);
  EXPECT_EQ(c21, QStringLiteral("*"));
  // The entry typed as 0.5* comes back in the grid's own format, with two decimals and a leading
  // blank.
  EXPECT_EQ(t21, QStringLiteral(" 0.50*"));
}

TEST_F(Carried, WithAMeanStructureGroupTwoStartsEmpty) {
  QString c21, c22, t21;
  build(true, &c21, &c22, &t21);
  // With structured means column 1 is V999 and F1 moves to column 2, so group 1's cells no longer
  // match. Both columns are checked: the old star must appear neither in its old place nor in the
  // factor's new one.
  EXPECT_EQ(c21, QString());
  EXPECT_EQ(c22, QString());
}

// The missing-data dialog with an open diagram that lacks V999: ML is
// refused on opening and at OK, and complete cases are stored.
TEST_F(Carried, MaximumLikelihoodNeedsTheConstantInTheDiagram) {
  struct Diagram : DiagramDocumentAccess {
    // The dialog reaches the diagram through this small interface, so the test needs no diagram
    // window. The drawn components and the settings live in this object and must outlast both runs
    // of the dialog.
    test_diagram::Diagram d;
    DgmSettingsRecord settings;
    DiagramComponent* GetModel() override { return d.root; }
    DgmSettingsRecord* GetSettings() override { return &settings; }
    std::int32_t GetEstimatesFlag() const override { return 0; }
    void SetEstimatesFlag(std::int32_t) override {}
  } diagram;
  diagram.d.variable(0, 1, true);
  ModelGroup g;
  set(g.record, SpecificationsRecord::missingMethod, 1);
  set(g.record, SpecificationsRecord::missingOn, 1);
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  // The same refusal is expected twice, once when the dialog opens and once at OK. The dialog
  // still returns true, since OK goes through with ML replaced by complete cases.
  const std::string said = messages_of([&] { EXPECT_TRUE(run_missing_dialog(g, &diagram)); });
  const std::string refusal =
      "MSG 11621: V999 is not in your diagram window, ML missing data procedure is ignored.\n";
  EXPECT_EQ(said, refusal + refusal);
  EXPECT_EQ(get(g.record, SpecificationsRecord::missingMethod), 0);
  EXPECT_EQ(get(g.record, SpecificationsRecord::missingOn), 0);
  // With V999 in the diagram, ML stays.
  diagram.d.variable(0, 999, false);
  set(g.record, SpecificationsRecord::missingMethod, 1);
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  EXPECT_EQ(messages_of([&] { EXPECT_TRUE(run_missing_dialog(g, &diagram)); }), "");
  EXPECT_EQ(get(g.record, SpecificationsRecord::missingMethod), 1);
  // The second run sets the method alone; this flag was left at 0 by the first run, so the 1 is
  // written by the dialog's OK.
  EXPECT_EQ(get(g.record, SpecificationsRecord::missingOn), 1);
}

}  // namespace

namespace {

using namespace model_dialogs;

class VariancesFirst : public ModelDialogTest {};

// The variances belong to the equations' independent variables: without
// equations there are none to show.
TEST_F(VariancesFirst, VariancesNeedTheEquationsFirst) {
  open_sheet(write_sheet("s3.zvd", s3()));
  ASSERT_NE(model_on_current(), nullptr);
  const QByteArray before = model_file_bytes(model()->contents);
  // The command is enabled and choose() returns true, but it ends in a message and opens no grid,
  // so no driver is queued. The byte comparison shows that nothing was prepared in the model on
  // the way.
  EXPECT_EQ(messages_of([&] { EXPECT_TRUE(choose(QStringLiteral("Variances/Covariances"))); }),
            "MSG -: Build the equations of this group first.\n");
  EXPECT_EQ(model_file_bytes(model()->contents), before);
}

}  // namespace

namespace {

using namespace model_dialogs;

class ChosenVariables : public ModelDialogTest {};

// Without "Use All Variables" the select dialog picks the equations'
// variables; a changed count asks 11622 (Yes).
TEST_F(ChosenVariables, OnlyTheChosenVariablesGetEquations) {
  open_sheet(write_sheet("s3.zvd", s3()));
  ASSERT_NE(model_on_current(), nullptr);
  int rows = 0;
  QStringList names;
  queue_dialog_driver([](QDialog& d) {
    type(d, 9, QStringLiteral("1"));
    // Clears "Use All Variables", which adds the select dialog between the build dialog and the
    // equation grid; its driver is therefore queued second.
    click(d, 12);
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) {
    // All three start in the equations; DEP goes back.
    QListWidget* chosen = control<QListWidget>(d, 6);
    ASSERT_EQ(chosen->count(), 3);
    // Row 1 is DEP, as rows count from 0. Button 4 moves the selected entry out of the equations'
    // list.
    chosen->item(1)->setSelected(true);
    click(d, 4);
    d.accept();
  });
  queue_dialog_driver([&](QDialog& d) {
    CTryGridWnd* g = grid(d);
    rows = g->GetRowCount();
    for (int r = 1; r <= 2; ++r) names << g->GetValueRowCol(r, 0);
    g->SetValueRange(1, 1, QStringLiteral("1"));
    g->SetValueRange(2, 1, QStringLiteral("*"));
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  // No answer is queued for the question about the changed structure, and the command goes on as
  // after Yes, rebuilding the table for two variables.
  const std::string said = messages_of([&] { ASSERT_TRUE(choose(QStringLiteral("Equations"))); });
  EXPECT_EQ(
      said,
      "MSG 11622: You are changing the structure of the ZAV equation table.  Existing equation table will be "
      "destroyed.  Proceed?\n");
  EXPECT_EQ(rows, 3);  // V1, V3 and F1
  EXPECT_EQ(names, (QStringList{"ANX", "STR"}));
  // STR keeps its sheet number, so its equation is V3 with E3 although it is the second row of the
  // grid. Renumbering it to V2 would tie the equation to DEP's data.
  expect_lines({"V1 =   1F1 + E1; ", "V3 =   *F1 + E3; "});
  EXPECT_FALSE(text().contains(QStringLiteral("V2 =")));
}

}  // namespace
