// The preference sheet: its tabs and buttons, the General and Analysis
// pages, the model-default pages and the Diagrammer page with its preview,
// each driven as a user would and checked in the file it writes (offsets
// are file offsets).
#include "shell/preference_sheet.h"

#include <sys/stat.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <cstring>
#include <functional>

#include "../desk_test_support.h"
#include "common/byte_codec.h"
#include "common/preference_set.h"
#include "platform/choosers.h"
#include "platform/modal_dialog.h"
#include "services/preference_file.h"
#include "shell/diagrammer_preference_page.h"
#include "shell/model_preference_pages.h"
#include "shell/preference_pages.h"

namespace {

using desk_test::DeskTest;
using zav_fixture::Bytes;

template <typename W>
W* control(QWidget* page, int id) {
  W* w = page->findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << "control " << id << " of page " << page->objectName().toStdString();
  return w;
}

std::int32_t i32_at(const Bytes& b, std::size_t at) { return zav_bytes::get_i32(b.data(), at); }
std::int16_t i16_at(const Bytes& b, std::size_t at) { return zav_bytes::get_i16(b.data(), at); }
double f64_at(const Bytes& b, std::size_t at) { return zav_bytes::get_f64(b.data(), at); }

// zavdesk started on a zero preference file with 9 at 4 (a file type the
// list has not) and 7 at 732 (a rotation it has not).
class PreferenceSheetTest : public DeskTest {
 protected:
  void SetUp() override {
    desk_test::application();
    fixture_.put_i32(4, 9);
    fixture_.put_i32(732, 7);
    desk_test::write_preferences(fixture_);
    write_default_preferences_ = false;
    clear_dialog_drivers();
    clear_chooser_answers();
    DeskTest::SetUp();
  }
  void TearDown() override {
    clear_dialog_drivers();
    clear_chooser_answers();
    ::chmod(desk_test::preference_path().toLocal8Bit().constData(), 0644);
    DeskTest::TearDown();
  }
  // Edit > Preference... from the main frame with `driver` working the
  // sheet; the messages printed.
  std::string run_sheet(const std::function<void(CMyPropertySheet&)>& driver, int command = 57645) {
    bool ran = false;
    queue_dialog_driver([&](QDialog& d) {
      auto* sheet = dynamic_cast<CMyPropertySheet*>(&d);
      ASSERT_NE(sheet, nullptr);
      ran = true;
      driver(*sheet);
    });
    const std::string said = messages_of([&] { frame()->route_command(command); });
    EXPECT_TRUE(ran) << "no sheet for command " << command;
    return said;
  }
  static Bytes file() { return zav_fixture::read_file(desk_test::preference_path().toStdString()); }
  // The file's bytes that differ from the fixture's.
  std::vector<std::size_t> changed() const {
    const Bytes now = file();
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < now.size() && i < fixture_.bytes.size(); ++i)
      if (now[i] != fixture_.bytes[i]) at.push_back(i);
    return at;
  }

  zav_fixture::PreferenceFile fixture_;
};

TEST_F(PreferenceSheetTest, EightTabsOkAndCancelOnly) {
  QStringList tabs;
  QStringList buttons;
  QString title;
  run_sheet([&](CMyPropertySheet& sheet) {
    title = sheet.windowTitle();
    for (int i = 0; i < sheet.tabs()->count(); ++i) tabs << sheet.tabs()->tabText(i);
    for (QPushButton* b : sheet.findChildren<QPushButton*>())
      if (qobject_cast<QDialogButtonBox*>(b->parentWidget())) buttons << b->text().remove(QLatin1Char('&'));
    sheet.reject();
  });
  EXPECT_EQ(title, QStringLiteral("ZAV Preference"));
  EXPECT_EQ(tabs, (QStringList{"General", "Build ZAV Model", "ZAV info", "ZAV Simulation",
                               "ZAV Parameter Test", "ZAV Diagrammer", "ZAV Save", "Analysis"}));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Cancel", "OK"}));
  EXPECT_EQ(file(), fixture_.bytes);  // Cancel writes nothing
}

TEST_F(PreferenceSheetTest, OkWithOnlyGeneralShownStoresGeneralOnly) {
  QString shown;
  EXPECT_EQ(run_sheet([&](CMyPropertySheet& sheet) {
              shown = control<QComboBox>(sheet.m_general, 1089)->currentText();
              sheet.accept();
            }),
            "");
  EXPECT_EQ(shown, QStringLiteral("ZAV Data Files *.ZVD"));
  EXPECT_EQ(changed(), (std::vector<std::size_t>{4}));
  EXPECT_EQ(i32_at(file(), 4), 0);
  EXPECT_EQ(i32_at(file(), 732), 7);  // the Analysis page was never shown
}

TEST_F(PreferenceSheetTest, RotationIsStoredByItsExactName) {
  const struct {
    const char* typed;
    std::int32_t stored;
  } cases[] = {{"Orthosim", 1}, {"oblimin", 2}, {"None", 0}, {"Oblimin", 3}};
  for (const auto& c : cases) {
    run_sheet([&](CMyPropertySheet& sheet) {
      sheet.show_page(7);
      control<QComboBox>(sheet.m_analysis, 1423)->setEditText(QString::fromLatin1(c.typed));
      sheet.accept();
    });
    EXPECT_EQ(i32_at(file(), 732), c.stored) << c.typed;
  }
}

// Option buttons change only their page: Cancel leaves the set and the file.
TEST_F(PreferenceSheetTest, ARadioThenCancelChangesNothing) {
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(7);
    control<QRadioButton>(sheet.m_analysis, 1432)->click();  // "Correlation"
    sheet.reject();
  });
  EXPECT_EQ(thePreferences->analysis->corrOutcomeType, 0);
  EXPECT_EQ(file(), fixture_.bytes);
  // The next OK with the General page alone does not bring it in.
  run_sheet([&](CMyPropertySheet& sheet) { sheet.accept(); });
  EXPECT_EQ(i32_at(file(), 488 + 284), 0);
  // Chosen and kept with OK.
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(7);
    control<QRadioButton>(sheet.m_analysis, 1432)->click();
    sheet.accept();
  });
  EXPECT_EQ(i32_at(file(), 488 + 284), 1);
}

TEST_F(PreferenceSheetTest, GeneralPageFontColourAndFolders) {
  // "12pt" reads as 12; red from the colour chooser (0x00BBGGRR).
  // The working array's label keeps its words; the value is LEN itself.
  queue_chooser_answer(std::uint32_t{0x000000FF});
  QString array_label, array_shown;
  run_sheet([&](CMyPropertySheet& sheet) {
    control<QLineEdit>(sheet.m_general, 1549)->setText(QStringLiteral("12pt"));
    control<QPushButton>(sheet.m_general, 1550)->click();
    array_label = control<QLabel>(sheet.m_general, 1555)->text();
    array_shown = control<QLineEdit>(sheet.m_general, 1556)->text();
    control<QLineEdit>(sheet.m_general, 1556)->setText(QStringLiteral("3000000"));
    sheet.accept();
  });
  EXPECT_EQ(array_label, QStringLiteral("Size of ZAV working array (in 8 byte unit)"));
  EXPECT_EQ(array_shown, QStringLiteral("0"));
  EXPECT_EQ(i32_at(file(), 404), 3000000);
  EXPECT_EQ(i32_at(file(), 392), 12);
  EXPECT_EQ(i32_at(file(), 396), 0x000000FF);
  EXPECT_EQ(thePreferences->general->textColor, 0x000000FFu);

  // A folder that fits is stored; one of 130 characters, or one with a
  // character outside Latin-1, is refused and the field keeps its folder.
  const QString fits = dir_.path() + QStringLiteral("/temp");
  const QString long_folder = QStringLiteral("/") + QString(129, QLatin1Char('f'));
  const QString greek = dir_.path() + QStringLiteral("/\u03B1");
  ASSERT_TRUE(QDir().mkpath(fits));
  std::string said = run_sheet([&](CMyPropertySheet& sheet) {
    queue_chooser_answer(fits);
    control<QPushButton>(sheet.m_general, 1091)->click();
    EXPECT_EQ(control<QLabel>(sheet.m_general, 1017)->text(), fits);
    for (const QString& refused : {long_folder, greek}) {
      queue_chooser_answer(refused);
      control<QPushButton>(sheet.m_general, 1091)->click();
      EXPECT_EQ(control<QLabel>(sheet.m_general, 1017)->text(), fits);
    }
    sheet.accept();
  });
  EXPECT_EQ(said,
            "MSG -:  Folder path does not fit the preference file.\n"
            "MSG -:  Folder path does not fit the preference file.\n");
  const Bytes b = file();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 136), fits.toStdString());
}

TEST_F(PreferenceSheetTest, AReadOnlyFileIsReportedAndKept) {
  ASSERT_EQ(::chmod(desk_test::preference_path().toLocal8Bit().constData(), 0444), 0);
  EXPECT_EQ(run_sheet([&](CMyPropertySheet& sheet) {
              control<QLineEdit>(sheet.m_general, 1549)->setText(QStringLiteral("14"));
              sheet.accept();
            }),
            "MSG 12202: ZAV Preference file open error (for writing).\\nin ZAV_Preference_write_file().\n");
  EXPECT_EQ(file(), fixture_.bytes);
  EXPECT_EQ(thePreferences->general->textFontSize, 14);  // the set keeps the edit
}

// The model-default pages: offsets 1120 + the record's, 3224 + the build part's.
TEST_F(PreferenceSheetTest, BuildModelPageMultilevelStartValuesAndLoopCount) {
  fixture_.model_i32(404, 0x0123);
  desk_test::write_preferences(fixture_);
  ZAV_Preference_read_file(thePreferences);
  bool muml = false;
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(1);
    muml = control<QRadioButton>(sheet.m_buildModel, 1351)->isChecked();
    control<QRadioButton>(sheet.m_buildModel, 1353)->click();  // None
    control<QRadioButton>(sheet.m_buildModel, 1340)->click();  // "Intercept "
    control<QLineEdit>(sheet.m_buildModel, 1342)->setText(QStringLiteral("1.25"));
    control<QLineEdit>(sheet.m_buildModel, 1344)->setText(QStringLiteral("0.5"));
    control<QLineEdit>(sheet.m_buildModel, 1331)->setText(QStringLiteral("3"));
    sheet.accept();
  });
  EXPECT_TRUE(muml);
  const Bytes b = file();
  EXPECT_EQ(i32_at(b, 1120 + 404), 0x0183);
  EXPECT_EQ(i32_at(b, 3224), 2);  // startValueOption
  EXPECT_EQ(f64_at(b, 3248), 1.25);
  EXPECT_EQ(f64_at(b, 3240), 0.5);
  EXPECT_EQ(i32_at(b, 1120 + 344), 3);

  // A loop count that is not a whole number keeps the sheet open and stores
  // nothing, from any page.
  const Bytes before = file();
  bool still_open = false;
  std::string said = run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(1);
    control<QLineEdit>(sheet.m_buildModel, 1331)->setText(QStringLiteral("abc"));
    control<QLineEdit>(sheet.m_general, 1549)->setText(QStringLiteral("30"));
    sheet.accept();
    still_open = sheet.result() != QDialog::Accepted;
    sheet.reject();
  });
  EXPECT_EQ(said, "MSG -: Please enter an integer.\n");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(file(), before);
  EXPECT_EQ(thePreferences->general->textFontSize, 0);
}

TEST_F(PreferenceSheetTest, InfoPageSwitchesAndOutputPresence) {
  // Every /OUTPUT switch and the present switch set; the boxes then cleared.
  for (std::size_t off = 1484; off <= 1512; off += 2) fixture_.model_i16(off, 1);
  fixture_.model_i16(1480, 1);
  desk_test::write_preferences(fixture_);
  ZAV_Preference_read_file(thePreferences);
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(2);
    for (QCheckBox* b : sheet.m_info->m_outputChecks) b->setChecked(false);
    control<QLineEdit>(sheet.m_info, 1257)->setText(QStringLiteral("12.9"));  // digits
    control<QLineEdit>(sheet.m_info, 1259)->setText(QStringLiteral("-3"));    // line size
    control<QCheckBox>(sheet.m_info, 1266)->click();                   // "Remove Wald parameters from retest"
    control<QCheckBox>(sheet.m_info, 1265)->click();                   // "Add constants to WTEST parameters"
    control<QCheckBox>(sheet.m_info, 1295)->click();                   // "Elliptical fully iterated"
    EXPECT_TRUE(control<QCheckBox>(sheet.m_info, 1294)->isChecked());  // ticks with it
    sheet.accept();
  });
  const Bytes b = file();
  EXPECT_EQ(i16_at(b, 2600), 0);  // 1120 + 1480
  EXPECT_EQ(i16_at(b, 1824), 12);
  EXPECT_EQ(i16_at(b, 1828), -3);
  EXPECT_EQ(i16_at(b, 1970), 1);
  EXPECT_EQ(i16_at(b, 1972), 1);
  EXPECT_EQ(i16_at(b, 2072), 1);
  // The next read keeps /OUTPUT absent.
  PreferenceSet again;
  ZAV_Preference_read_file(&again);
  EXPECT_EQ(again.model->i16(1480), 0);
}

TEST_F(PreferenceSheetTest, SimulationParamTestAndSavePages) {
  fixture_.model_i16(1364 + 2, 2);
  desk_test::write_preferences(fixture_);
  ZAV_Preference_read_file(thePreferences);
  bool separately = false;
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(3);
    auto* prefix = control<QLineEdit>(sheet.m_simulation, 1031);
    prefix->setText(QStringLiteral("RUNX"));  // the edit takes three
    control<QLineEdit>(sheet.m_simulation, 1023)->setText(QStringLiteral("250.7"));
    control<QLineEdit>(sheet.m_simulation, 1025)->setText(QStringLiteral("123456789"));
    control<QRadioButton>(sheet.m_simulation, 1003)->click();  // Jackknife
    sheet.show_page(4);
    separately = control<QRadioButton>(sheet.m_paramTest, 1049)->isChecked();
    control<QRadioButton>(sheet.m_paramTest, 12)->click();
    control<QRadioButton>(sheet.m_paramTest, 19)->click();
    control<QCheckBox>(sheet.m_paramTest, 1076)->click();  // BFF
    sheet.show_page(6);
    control<QRadioButton>(sheet.m_save, 1214)->click();  // "Regression estimators"
    control<QLineEdit>(sheet.m_save, 1229)->setText(QStringLiteral("-9"));
    sheet.accept();
  });
  EXPECT_TRUE(separately);
  const Bytes b = file();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 2268), "RUN");
  EXPECT_EQ(i32_at(b, 1120 + 1132), 250);
  EXPECT_EQ(f64_at(b, 1120 + 1136), 123456789.0);
  EXPECT_EQ(i32_at(b, 1120 + 1124), 2);
  EXPECT_EQ(i32_at(b, 1120 + 1656), 1);
  EXPECT_EQ(i32_at(b, 1120 + 1660), 1);
  EXPECT_EQ(i16_at(b, 1120 + 1418), 1);
  EXPECT_EQ(i16_at(b, 1120 + 658), 1);
  EXPECT_EQ(i16_at(b, 1120 + 656), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 1120 + 672), "-9");
}

// Either "fully iterated" box shows the one switch: ticking one ticks both.
TEST_F(PreferenceSheetTest, EitherFullyIteratedBoxSetsTheSwitch) {
  for (int box : {1294, 1295}) {
    desk_test::write_preferences(fixture_);
    ZAV_Preference_read_file(thePreferences);
    bool other = false;
    run_sheet([&](CMyPropertySheet& sheet) {
      sheet.show_page(2);
      control<QCheckBox>(sheet.m_info, box)->click();
      other = control<QCheckBox>(sheet.m_info, box == 1294 ? 1295 : 1294)->isChecked();
      sheet.accept();
    });
    EXPECT_TRUE(other) << box;
    EXPECT_EQ(i16_at(file(), 2072), 1) << box;
  }
}

// "AGLS" and "Loop" only show the record; choices come back on reopening.
TEST_F(PreferenceSheetTest, ShownOnlyBoxesAndReopenedChoices) {
  fixture_.model_i32(364, 4);  // AGLS
  fixture_.model_i32(344, 2);  // loop count
  desk_test::write_preferences(fixture_);
  ZAV_Preference_read_file(thePreferences);
  bool agls = false, loop = false;
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(1);
    agls = control<QCheckBox>(sheet.m_buildModel, 1319)->isChecked();
    loop = control<QCheckBox>(sheet.m_buildModel, 1332)->isChecked();
    control<QCheckBox>(sheet.m_buildModel, 1319)->click();
    control<QCheckBox>(sheet.m_buildModel, 1332)->click();
    sheet.show_page(4);
    control<QRadioButton>(sheet.m_paramTest, 12)->click();  // "Test against non-zero constant"
    control<QRadioButton>(sheet.m_paramTest, 19)->click();  // "Based on user specified sequence"
    sheet.accept();
  });
  EXPECT_TRUE(agls);
  EXPECT_TRUE(loop);
  // Besides the two choices: the file type (General was shown) and the
  // multilevel word, whose unknown 0 reads as ML and is stored as ML.
  EXPECT_EQ(changed(), (std::vector<std::size_t>{4, 1120 + 404, 1120 + 1656, 1120 + 1660}));
  EXPECT_EQ(i32_at(file(), 1120 + 404), 0x10);
  bool nonzero = false, sequence = false;
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(1);
    agls = control<QCheckBox>(sheet.m_buildModel, 1319)->isChecked();
    sheet.show_page(4);
    nonzero = control<QRadioButton>(sheet.m_paramTest, 12)->isChecked();
    sequence = control<QRadioButton>(sheet.m_paramTest, 19)->isChecked();
    sheet.reject();
  });
  EXPECT_TRUE(agls);
  EXPECT_TRUE(nonzero);
  EXPECT_TRUE(sequence);
}

// A text the model cannot take (an apostrophe in a quoted name) is refused
// with the field's name, the sheet open.
TEST_F(PreferenceSheetTest, ATextTheModelCannotTakeKeepsTheSheetOpen) {
  bool still_open = false;
  std::string said = run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(6);
    control<QLineEdit>(sheet.m_save, 1216)->setText(QStringLiteral("it's.dat"));
    sheet.accept();
    still_open = sheet.result() != QDialog::Accepted;
    sheet.reject();
  });
  EXPECT_EQ(said, "MSG -:  File name to save cannot be used in a model.\n");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(file(), fixture_.bytes);
}

// The Diagrammer page (file offset 3032) and its preview.
TEST_F(PreferenceSheetTest, DiagrammerSizesZoomAndTrackBars) {
  fixture_.put_i32(3032 + 56, 20);  // variable width: beyond the sliders
  fixture_.put_i32(3032 + 60, 15);  // variable height: the sliders' end and one more
  fixture_.put_i32(3032 + 88, 3);   // vertical space
  desk_test::write_preferences(fixture_);
  ZAV_Preference_read_file(thePreferences);
  int horizontal = -1, vertical = -1;
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(5);
    CPageZavDiagrammer& page = *sheet.m_diagrammer;
    horizontal = page.m_horizontal->value();
    vertical = page.m_vertical->value();
    control<QComboBox>(&page, 1100)->setEditText(QStringLiteral("90%"));
    // "Vertical space": the horizontal bar does nothing, the vertical one
    // sets the space.
    control<QRadioButton>(&page, 1132)->click();
    page.OnHorizontalReleased(9);
    page.OnVerticalReleased(6);
    sheet.accept();
  });
  EXPECT_EQ(horizontal, 0);
  EXPECT_EQ(vertical, 14);
  const Bytes b = file();
  EXPECT_EQ(i32_at(b, 3088), 0);
  EXPECT_EQ(i32_at(b, 3092), 15);
  EXPECT_EQ(i32_at(b, 3036), 3);  // 90% is none of the list: 100%
  EXPECT_EQ(i32_at(b, 3120), 6);  // vertical space
  EXPECT_EQ(i32_at(b, 3124), 0);  // horizontal space untouched
}

// "Horizontal space" shows the factor (steps 1, 1 from the file) beside the
// variable (steps 0, 0) across the space (step 0).
TEST_F(PreferenceSheetTest, HorizontalSpacePreviewComesFromThePagesSizes) {
  fixture_.put_i32(3032 + 64, 1);
  fixture_.put_i32(3032 + 68, 1);
  desk_test::write_preferences(fixture_);
  ZAV_Preference_read_file(thePreferences);
  std::vector<DiagrammerObject::Shape> shapes;
  int kind = -1;
  run_sheet([&](CMyPropertySheet& sheet) {
    sheet.show_page(5);
    control<QRadioButton>(sheet.m_diagrammer, 1133)->click();
    kind = sheet.m_diagrammer->m_preview->kind;
    shapes = sheet.m_diagrammer->m_preview->shapes(QSize(240, 145), 96);
    sheet.reject();
  });
  EXPECT_EQ(kind, 5);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_TRUE(shapes[0].ellipse);
  EXPECT_EQ((shapes[0].left + shapes[0].right) / 2, 90);
  EXPECT_EQ(shapes[0].right - shapes[0].left, 30);
  EXPECT_EQ((shapes[1].left + shapes[1].right) / 2, 155);
  EXPECT_EQ(shapes[1].top - shapes[1].bottom, 20);
}

TEST(DiagrammerPreview, ShapesInHundredthsOfAnInch) {
  desk_test::application();
  DiagrammerObject preview;
  preview.kind = 0;
  preview.width = preview.height = 5;
  const QSize client(240, 145);
  // 240 x 145 pixels at 96 dpi: 250 x 151 hundredths, centre (125, -75);
  // a step of 5 is 5 * 10 + 20 = 70 across.
  auto shapes = preview.shapes(client, 96);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_FALSE(shapes[0].ellipse);
  EXPECT_EQ((std::vector<int>{shapes[0].left, shapes[0].top, shapes[0].right, shapes[0].bottom}),
            (std::vector<int>{90, -40, 160, -110}));
  // Horizontal space: a 30 x 30 ellipse (factor steps 1) and a 20 x 20
  // rectangle (variable steps 0), 40 apart (gap 0).
  preview.kind = 5;
  preview.width = preview.height = 1;
  preview.width2 = preview.height2 = 0;
  preview.gap = 0;
  shapes = preview.shapes(client, 96);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_TRUE(shapes[0].ellipse);
  EXPECT_EQ((std::vector<int>{shapes[0].left, shapes[0].top, shapes[0].right, shapes[0].bottom}),
            (std::vector<int>{75, -60, 105, -90}));
  EXPECT_FALSE(shapes[1].ellipse);
  EXPECT_EQ((std::vector<int>{shapes[1].left, shapes[1].top, shapes[1].right, shapes[1].bottom}),
            (std::vector<int>{145, -65, 165, -85}));

  // Painted at 96 dpi: the variable's left edge at 90 * 0.96 = 86.4 pixels,
  // rows 38.4 to 105.6; white inside and beyond it.
  preview.kind = 0;
  preview.width = preview.height = 5;
  QImage image(client, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);  // 96 dpi
  image.setDotsPerMeterY(3780);
  preview.paint_on(&image);
  const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  EXPECT_TRUE(dark(86, 70) || dark(87, 70));
  EXPECT_FALSE(dark(120, 70));
  EXPECT_FALSE(dark(80, 70));
  EXPECT_TRUE(dark(120, 38) || dark(120, 39));
}

// Edit > Preference... from every kind of window, and the data-sheet view's
// own 32786; the text windows own the sheet.
TEST_F(PreferenceSheetTest, EveryWindowOpensTheSheet) {
  EXPECT_TRUE(frame()->update_command(57645).enabled);
  QWidget* owner = reinterpret_cast<QWidget*>(1);
  run_sheet([&](CMyPropertySheet& sheet) {
    owner = sheet.parentWidget();
    sheet.reject();
  });
  EXPECT_EQ(owner, nullptr);
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  ASSERT_NE(doc, nullptr);
  for (int command : {57645, 32786}) {
    EXPECT_TRUE(frame()->update_command(command).enabled) << command;
    run_sheet(
        [&](CMyPropertySheet& sheet) {
          owner = sheet.parentWidget();
          sheet.reject();
        },
        command);
    EXPECT_EQ(owner, nullptr) << command;
  }
  for (CDocTemplate* t : {app_->m_pCommandTemplate, app_->m_pOutputTemplate, app_->m_pModelTemplate}) {
    ASSERT_NE(t, nullptr);
    CDocument* text = t->OpenDocumentFile(QString());
    desk_test::process_events();
    ASSERT_NE(text, nullptr);
    CView* view = text->first_view();
    run_sheet([&](CMyPropertySheet& sheet) {
      owner = sheet.parentWidget();
      sheet.reject();
    });
    EXPECT_EQ(owner, dynamic_cast<QWidget*>(view))
        << t->GetDocString(DocStringIndex::filterExt).toStdString();
  }
}

}  // namespace
