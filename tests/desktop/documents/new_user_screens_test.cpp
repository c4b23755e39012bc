// What a new user sees, on a real X display (run under xvfb-run): the
// example command file opened in its window with the installed keyword file,
// then Build_ZAV > Run ZAV chosen from the menu bar, zavcalc run on it, and
// its report opened. Both screens are saved as PNGs in the test's output
// folder for a person to look at.
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <iostream>
#include <set>

#include "desktop/documents/hs9_reference.h"
#include "desktop/documents/text_windows_support.h"
#include "desktop/modeldialogs/model_dialogs_support.h"

namespace {

using hs9_reference::source_file;
using text_windows::read_bytes;
using text_windows::TextWindowTest;
using text_windows::write_bytes;

// The folder the screenshots stay in after the test ends.
QString screens_folder() {
  const QString folder = QStringLiteral(ZAV_TEST_BINARY_DIR) + QStringLiteral("/new_user_screens");
  QDir().mkpath(folder);
  return folder;
}

QString without_ampersands(QString text) { return text.remove(QLatin1Char('&')); }

// The menu bar's action `item` under the menu `title`, as a user finds it.
QAction* menu_item(QMenuBar* bar, const QString& title, const QString& item, QMenu** menu) {
  for (QAction* top : bar->actions()) {
    if (without_ampersands(top->text()) != title || !top->menu()) continue;
    for (QAction* a : top->menu()->actions())
      if (without_ampersands(a->text()) == item) {
        *menu = top->menu();
        return a;
      }
  }
  return nullptr;
}

// Saves `widget` as it is drawn and returns the count of distinct colours.
int save_screen(QWidget* widget, const QString& path, QImage* image) {
  *image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(image->save(path, "PNG")) << path.toStdString();
  std::cout << "screenshot: " << path.toStdString() << std::endl;
  const QImage back(path);
  std::set<QRgb> colours;
  for (int y = 0; y < back.height() && colours.size() < 2; ++y)
    for (int x = 0; x < back.width() && colours.size() < 2; ++x)
      colours.insert(back.pixel(x, y) | 0xFF000000u);
  return static_cast<int>(colours.size());
}

// Pixels drawn in a strong blue (the section names' 0,0,255 after
// anti-aliasing on the white page).
int blue_pixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qBlue(p) >= 200 && qRed(p) <= 60 && qGreen(p) <= 60) ++n;
    }
  return n;
}

class NewUserScreens : public TextWindowTest {};

TEST_F(NewUserScreens, TheExampleRunsFromTheBuildMenu) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  install_engine(QStringLiteral(ZAVCALC_PATH));
  // The keyword file an installation starts with.
  ASSERT_TRUE(write_bytes(desk_test::user_folder() + QStringLiteral("/pref/zavmodel.ini"),
                          read_bytes(source_file("resources/zavmodel.ini"))));
  const QString folder = dir_.filePath(QStringLiteral("example"));
  QDir().mkpath(folder);
  const QString zav = folder + QStringLiteral("/hs9_cfa.zav");
  ASSERT_TRUE(QFile::copy(source_file("examples/hs9_cfa.zav"), zav));
  ASSERT_TRUE(QFile::copy(source_file("examples/hs9.dat"), folder + QStringLiteral("/hs9.dat")));
  frame()->resize(1024, 768);

  CDocument* command = nullptr;
  EXPECT_EQ(messages_of([&] { command = open<CZAVCommandDoc>(zav); }), "");
  ASSERT_NE(command, nullptr);
  auto* view = view_of<CZAVCommandView>(command);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame()));
  desk_test::process_events();

  // Every section name is blue (0,0,255 is 16711680 as B*65536 + G*256 + R);
  // other words keep the text colour.
  const QString text = view->GetWindowText();
  for (const char* section :
       {"TITLE", "SPECIFICATIONS", "LABELS", "EQUATIONS", "VARIANCES", "COVARIANCES", "TECHNICAL", "END"}) {
    const qsizetype at = text.indexOf(QLatin1Char('/') + QLatin1String(section));
    ASSERT_GE(at, 0) << section;
    for (qsizetype i = 1; i <= static_cast<qsizetype>(std::strlen(section)); ++i)
      EXPECT_EQ(view->ColourAt(static_cast<long>(at + i)), 16711680u) << section << " at " << i;
    EXPECT_EQ(view->ColourAt(static_cast<long>(at)), 0u) << section;
  }
  for (const char* word : {"VISPERC", "CONVERGENCE", "Nine"})
    EXPECT_EQ(view->ColourAt(static_cast<long>(text.indexOf(QLatin1String(word)))), 0u) << word;

  QImage commandScreen;
  EXPECT_GT(save_screen(frame(), screens_folder() + QStringLiteral("/command_window.png"), &commandScreen),
            1);
  EXPECT_GT(blue_pixels(commandScreen), 100);

  // Build_ZAV > Run ZAV, as chosen from the menu bar: the menu updates its
  // items when it opens.
  QMenu* build = nullptr;
  QAction* run =
      menu_item(frame()->menuBar(), QStringLiteral("Build_ZAV"), QStringLiteral("Run ZAV"), &build);
  ASSERT_NE(run, nullptr);
  emit build->aboutToShow();
  ASSERT_TRUE(run->isEnabled());
  bool opened = false;
  std::string said = messages_of([&] {
    run->trigger();
    opened = QTest::qWaitFor([&] { return !app_->m_pOutputTemplate->documents().empty(); }, 120000);
    desk_test::process_events();
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(said, "");
  ASSERT_EQ(app_->m_pOutputTemplate->documents().size(), 1u);
  auto* report = dynamic_cast<CZAVOutputDoc*>(app_->m_pOutputTemplate->documents().front());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetTitle(), QStringLiteral("hs9_cfa.out"));
  EXPECT_EQ(report->GetPathName(), folder + QStringLiteral("/hs9_cfa.out"));
  // The independent program's chi-square and degrees of freedom, in the
  // report's own line ("  CHI-SQUARE =       85.022 BASED ON      24 ...").
  const auto fit = hs9_reference::fit();
  const QString line = QString::asprintf("  CHI-SQUARE = %12.3f BASED ON %7d DEGREES OF FREEDOM",
                                         fit.at("chisq"), static_cast<int>(fit.at("df")));
  EXPECT_TRUE(report->text().contains(line)) << report->text().left(3000).toStdString();
  auto* reportView = view_of<CZAVOutputView>(report);
  ASSERT_NE(reportView, nullptr);
  EXPECT_TRUE(reportView->GetWindowText().contains(line));
  EXPECT_EQ(frame()->statusBar()->currentMessage(), QStringLiteral(" ... ZAV is done ..."));
  // The report window is the one in front.
  ASSERT_EQ(frame()->active_view(), static_cast<CView*>(reportView));

  // Scrolled to that line, as the user would.
  EXPECT_TRUE(reportView->find(line));
  desk_test::process_events();
  QImage reportScreen;
  EXPECT_GT(save_screen(frame(), screens_folder() + QStringLiteral("/report_window.png"), &reportScreen), 1);
  EXPECT_NE(reportScreen, commandScreen);
}

// A new user's road from a data sheet: Build_ZAV > Title/Specifications,
// Equations with its grids, Run ZAV; the Specifications dialog and the
// equation grid are saved as they are drawn.
TEST_F(NewUserScreens, TheModelIsBuiltFromTheSheetByTheDialogs) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  install_engine(QStringLiteral(ZAVCALC_PATH));
  const QString folder = dir_.filePath(QStringLiteral("sheet"));
  QDir().mkpath(folder);
  const QString sheetPath = folder + QStringLiteral("/hs9.zvd");
  ASSERT_TRUE(QFile::copy(source_file("examples/hs9.zvd"), sheetPath));
  frame()->resize(1024, 768);
  ASSERT_NE(open<CZAVGridDoc>(sheetPath), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame()));
  const auto shoot = [](QDialog& d, const char* name) {
    d.resize(d.sizeHint());
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    QImage image;
    EXPECT_GT(save_screen(&d, screens_folder() + QLatin1Char('/') + QLatin1String(name), &image), 1);
  };
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(model_dialogs::control<QLineEdit>(d, 5)->text(),
              QStringLiteral("Model built by ZAV 6 for Linux"));
    EXPECT_EQ(model_dialogs::control<QLineEdit>(d, 105)->text(), QStringLiteral("9"));
    EXPECT_EQ(model_dialogs::control<QLineEdit>(d, 107)->text(), QStringLiteral("301"));
    model_dialogs::click(d, 124);
    shoot(d, "specifications_dialog.png");
    d.accept();
  });
  QMenu* build = nullptr;
  QAction* title = menu_item(frame()->menuBar(), QStringLiteral("Build_ZAV"),
                             QStringLiteral("Title/Specifications"), &build);
  ASSERT_NE(title, nullptr);
  emit build->aboutToShow();
  title->trigger();
  desk_test::process_events();
  ASSERT_EQ(app_->m_pModelTemplate->documents().size(), 1u);
  auto* doc = dynamic_cast<CZAVModelDoc*>(app_->m_pModelTemplate->documents().front());
  ASSERT_NE(doc, nullptr);
  QAction* run =
      menu_item(frame()->menuBar(), QStringLiteral("Build_ZAV"), QStringLiteral("Run ZAV"), &build);
  ASSERT_NE(run, nullptr);
  emit build->aboutToShow();
  EXPECT_FALSE(run->isEnabled());

  queue_dialog_driver([](QDialog& d) {
    model_dialogs::type(d, 9, QStringLiteral("3"));
    d.accept();
  });
  queue_dialog_driver([&](QDialog& d) {
    CTryGridWnd* g = model_dialogs::grid(d);
    for (int i = 1; i <= 9; ++i) g->SetValueRange(i, (i - 1) / 3 + 1, QStringLiteral("*"));
    shoot(d, "equation_grid.png");
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) {
    CTryGridWnd* g = model_dialogs::grid(d);
    for (int k = 1; k <= 3; ++k) g->SetValueRange(k, k, QStringLiteral("1"));
    for (auto [i, j] : {std::pair{2, 1}, {3, 1}, {3, 2}}) g->SetValueRange(i, j, QStringLiteral("*"));
    d.accept();
  });
  QAction* equations =
      menu_item(frame()->menuBar(), QStringLiteral("Build_ZAV"), QStringLiteral("Equations"), &build);
  ASSERT_NE(equations, nullptr);
  emit build->aboutToShow();
  equations->trigger();
  desk_test::process_events();
  // CONV through the technical record.
  ModelGroupRecord& r = doc->contents.groupList.front().record;
  set(r, TechnicalRecord::technicalOn, 1);
  set(r, TechnicalRecord::convOn, 1);
  set(r, TechnicalRecord::conv, 0.000001);
  queue_chooser_answer(folder + QStringLiteral("/hs9.zvm"));
  emit build->aboutToShow();
  ASSERT_TRUE(run->isEnabled());
  const std::string said = messages_of([&] {
    run->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app_->m_pOutputTemplate->documents().empty(); }, 120000));
    desk_test::process_events();
  });
  EXPECT_EQ(said, "");
  ASSERT_EQ(app_->m_pOutputTemplate->documents().size(), 1u);
  auto* report = dynamic_cast<CZAVOutputDoc*>(app_->m_pOutputTemplate->documents().front());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetPathName(), folder + QStringLiteral("/hs9.out"));
  const auto fit = hs9_reference::fit();
  const QString line = QString::asprintf("  CHI-SQUARE = %12.3f BASED ON %7d DEGREES OF FREEDOM",
                                         fit.at("chisq"), static_cast<int>(fit.at("df")));
  EXPECT_TRUE(report->text().contains(line)) << report->text().left(3000).toStdString();
}

}  // namespace
