// Save As of a chart without a window: the file dialog's filters and the
// folder it opens in, the name each filter writes, and a refused filter.
#include "plots/chart_saving.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "desktop/plots/no_chart_parent.h"
#include "desktop/statistics/statistics_test_support.h"
#include "platform/chart_file.h"
#include "platform/choosers.h"
#include "platform/message_box.h"

namespace {

// Records what the file dialog was asked and answers with a path.
class RecordingChooser : public ChooserPresenter {
 public:
  explicit RecordingChooser(QString answer) : answer_(std::move(answer)) {}
  ChooserAnswer present(const ChooserRequest& request) override {
    asked = request;
    ++calls;
    ChooserAnswer a;
    a.accepted = true;
    a.path = answer_;
    return a;
  }
  ChooserRequest asked;
  int calls = 0;

 private:
  QString answer_;
};

// With the dialogs on screen, a message box would fail the test.
class NoMessages : public MessagePresenter {
 public:
  int present(int, const QString& text, int) override {
    ADD_FAILURE() << text.toStdString();
    return 1;
  }
};

using plot_test::NoParent;

class ChartSaving : public stat_test::StatisticsTest {
 protected:
  void SetUp() override {
    StatisticsTest::SetUp();
    chart_ = chart_create(0x01C04D08u, -1, &parent_, 0, 0, 400, 300, 0, 0, 57410);
    ASSERT_NE(chart_, nullptr);
  }
  void TearDown() override {
    install_chooser_presenter(nullptr);
    install_message_presenter(nullptr);
    set_headless(true);
    chart_destroy(chart_);
    StatisticsTest::TearDown();
  }
  // run_chart_save_as with the dialog shown (not headless) by `chooser`.
  bool save_as(RecordingChooser& chooser, const QString& document_path) {
    NoMessages no_messages;
    install_message_presenter(&no_messages);
    install_chooser_presenter(&chooser);
    set_headless(false);
    const bool saved = run_chart_save_as(chart_, document_path);
    set_headless(true);
    install_chooser_presenter(nullptr);
    install_message_presenter(nullptr);
    return saved;
  }

  NoParent parent_;
  ChartHandle chart_ = nullptr;
};

TEST_F(ChartSaving, FiltersPutTheChartFileFirst) {
  EXPECT_EQ(chart_save_filters(), (QStringList{"ZAV Chart Files(*.CHF *.chf)", "SVG Files(*.SVG *.svg)",
                                               "PNG Files(*.PNG *.png)"}));
  const struct {
    const char* chosen;
    int filter;
    const char* target;
  } cases[] = {{"/d/x", 0, "/d/x.chf"},
               {"/d/x.png", 0, "/d/x.png.chf"},
               {"/d/x.CHF", 0, "/d/x.CHF"},
               {"/d/x", 1, "/d/x.svg"},
               {"/d/x.Svg", 1, "/d/x.Svg"},
               {"/d/x.chf", 2, "/d/x.chf.png"},
               {"/d/x.PNG", 2, "/d/x.PNG"},
               {"/d/x", 3, ""},
               {"/d/x", -1, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(chart_save_target(QString::fromLatin1(c.chosen), c.filter), QString::fromLatin1(c.target))
        << c.chosen << " " << c.filter;
}

TEST_F(ChartSaving, TheDialogOpensInTheChartFilesFolderElseTheStartUpFolder) {
  const QString startup = dir_.path() + QStringLiteral("/start");
  QDir().mkpath(startup);
  set_installation(QStringLiteral("StartupPath=%1\nOutputPath=%2\n").arg(startup, output_folder()));
  const QString first = dir_.path() + QStringLiteral("/charts/a");
  QDir().mkpath(dir_.path() + QStringLiteral("/charts"));
  // A plot never saved: the start-up folder.
  RecordingChooser chooser(first);
  ASSERT_TRUE(save_as(chooser, QString()));
  EXPECT_EQ(chooser.calls, 1);
  EXPECT_EQ(chooser.asked.kind, ChooserKind::SaveFile);
  EXPECT_EQ(chooser.asked.title, QStringLiteral("Save As"));
  EXPECT_EQ(chooser.asked.filters, chart_save_filters());
  EXPECT_EQ(chooser.asked.filterIndex, 0);
  EXPECT_EQ(chooser.asked.initialPath, startup);
  ASSERT_TRUE(QFileInfo::exists(first + QStringLiteral(".chf")));
  // A chart file: its own folder, not the current or the start-up one.
  RecordingChooser again(dir_.path() + QStringLiteral("/b"));
  ASSERT_TRUE(save_as(again, first + QStringLiteral(".chf")));
  EXPECT_EQ(again.asked.initialPath, dir_.path() + QStringLiteral("/charts"));
  // What was written reads back as this chart.
  ChartRecord back;
  ASSERT_TRUE(read_chart_file(dir_.path() + QStringLiteral("/b.chf"), &back));
  EXPECT_TRUE(back.content_equal(chart_->record()));
}

TEST_F(ChartSaving, CancelledOrAnotherFilterWritesNothing) {
  queue_chooser_cancel();
  EXPECT_FALSE(run_chart_save_as(chart_, QString()));
  EXPECT_FALSE(save_chart(chart_, dir_.path() + QStringLiteral("/z"), 3));
  EXPECT_TRUE(
      QDir(dir_.path()).entryList({QStringLiteral("z.*"), QStringLiteral("z")}, QDir::Files).isEmpty());
}

}  // namespace
