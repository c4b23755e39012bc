// The histogram and bar-chart dialogs in a started zavdesk, headless: their
// pickers and checks driven through the widgets, and each command from the
// menu bar, its dialog driven to OK, the request it leaves and the plot
// window it opens.
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>

#include "platform/chart_view.h"
#include "platform/choosers.h"
#include "platform/command_context.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "plot_window_test_support.h"
#include "plots/bar_dialog.h"
#include "plots/histogram_dialog.h"
#include "plots/open_plots.h"
#include "plots/plot_doc.h"
#include "plots/plot_view.h"

namespace {

using zav_fixture::kEmpty;

// Finds a control by its object name, which is its numeric id in decimal. A missing control is
// recorded as a failure and returned as null, and the test runs on, so a caller that must survive
// this has to check the pointer.
template <typename W>
W* child(QDialog& d, int id) {
  W* w = d.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

void highlight(QDialog& d, const QString& name) {
  auto* list5 = child<QListWidget>(d, 5);
  // Cleared first so that `name` ends up as the sole highlighted entry; a name not in the list
  // leaves nothing highlighted.
  list5->clearSelection();
  for (QListWidgetItem* item : list5->findItems(name, Qt::MatchExactly)) item->setSelected(true);
}

// `name` highlighted in list 5, then button `id` (10 the variable, 15 the
// grouping variable).
void pick(QDialog& d, const QString& name, int id) {
  // The highlight has to come first, because the button acts on what is highlighted at the moment
  // of the click.
  highlight(d, name);
  child<QPushButton>(d, id)->click();
}

// The texts of list 5 from top to bottom, so comparisons check the order as well as the names.
QStringList listed(QDialog& d) {
  QStringList out;
  auto* list5 = child<QListWidget>(d, 5);
  for (int i = 0; i < list5->count(); ++i) out << list5->item(i)->text();
  return out;
}

// Fixture for both dialogs, used in two ways. Some tests construct a dialog directly and call
// accept() on it; the others queue a driver, run the command through from_menu(), then read the
// request left in the sheet's document and the bars of the new window through drawn_bars().
class HistogramBarDialogs : public plot_test::PlotWindowTest {
 protected:
  // Two numeric variables with a string variable between them, so a test can see that the string
  // one is left out of the list. The result can be null, which callers check before use.
  CZAVGridDoc* three_variables() {
    return sheet({zav_fixture::Variable::numeric("V1", {1, 2, 3}),
                  zav_fixture::Variable::string("S1", 4, {"a", "b", "c"}),
                  zav_fixture::Variable::numeric("G", {1, 1, 2})});
  }
  // Triggers the Data Plot menu's item `text` in the menu bar, then lets
  // the new window draw.
  std::string from_menu(const QString& text) {
    QAction* item = nullptr;
    for (QAction* menu : frame()->menuBar()->actions())
      if (menu->text() == QStringLiteral("Data &Plot"))
        for (QAction* a : menu->menu()->actions())
          if (a->text() == text) item = a;
    EXPECT_NE(item, nullptr) << text.toStdString();
    if (!item) return {};
    // Refreshes the enabled states first: Qt doesn't trigger a disabled action, so a stale state
    // would keep the dialog from opening.
    frame()->update_command_ui();
    EXPECT_TRUE(item->isEnabled()) << text.toStdString();
    return messages_of([&] {
      // The dialog opens and closes inside this call, so its driver must be queued before
      // from_menu() is called.
      item->trigger();
      desk_test::process_events();
      // Draws each open plot now and handles the resulting events, so that drawn_bars() finds a
      // filled chart on return.
      for (CZAVPlotView* v : plot_views()) v->OnDraw();
      desk_test::process_events();
    });
  }
  // The bars of the newest plot window's only bar set.
  std::vector<double> drawn_bars() {
    const auto views = plot_views();
    EXPECT_FALSE(views.empty());
    // No window or no chart gives an empty vector, which then fails the caller's comparison
    // instead of crashing.
    if (views.empty() || !views.back()->chartHandle()) return {};
    ChartView* view = chart_view_of(views.back()->chartHandle());
    EXPECT_NE(view, nullptr);
    if (!view) return {};
    for (QAbstractSeries* s : view->chart()->series())
      if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
        // One set is expected, as ungrouped plots have; only the first set is read.
        EXPECT_EQ(bars->count(), 1);
        std::vector<double> out;
        const QBarSet* set = bars->barSets().front();
        for (int i = 0; i < set->count(); ++i) out.push_back(set->at(i));
        return out;
      }
    ADD_FAILURE() << "no bar series";
    return {};
  }
};

TEST_F(HistogramBarDialogs, HistogramShowsPresetsAndChecksInOrder) {
  CZAVGridDoc* doc = three_variables();
  ASSERT_NE(doc, nullptr);
  CommandViewScope scope(view_of(doc));
  PlotDialogChoices presets;
  // Slot 4 is the number of categories, in the order spelled out at the end of this test.
  presets.histogram[4] = 7;  // an earlier number of categories stays shown
  CdlgDataplotHistogram d(QStringLiteral("Histogram"),
                          QStringLiteral("Plot frequency distributions in bar shape."), presets);
  EXPECT_EQ(d.objectName(), QStringLiteral("6301"));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Histogram"));
  EXPECT_EQ(child<QLabel>(d, 3)->text(), QStringLiteral("Plot frequency distributions in bar shape."));
  EXPECT_EQ(listed(d), (QStringList{"V1", "G"}));  // the string variable left out
  // The curve radios run from 101, stored as 0, to 104, stored as 3. The default 104 is what
  // HistogramFromTheMenu leaves untouched when its request ends up with curve 3.
  EXPECT_TRUE(child<QRadioButton>(d, 104)->isChecked());
  EXPECT_TRUE(child<QCheckBox>(d, 107)->isChecked());
  EXPECT_FALSE(child<QCheckBox>(d, 115)->isChecked());
  EXPECT_FALSE(child<QCheckBox>(d, 109)->isChecked());
  EXPECT_EQ(child<QLineEdit>(d, 14)->text(), QStringLiteral("7"));

  // The pickers: nothing highlighted, then the other edit's name.
  child<QListWidget>(d, 5)->clearSelection();
  EXPECT_EQ(messages_of([&] { child<QPushButton>(d, 10)->click(); }),
            "MSG 11405: Can not select variable.\n");
  // accept() runs the dialog's checks itself, so calling it stands in for the OK button. A failed
  // check shows its message and leaves the dialog unaccepted.
  EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11407: You must select at least one variable.\n");
  pick(d, QStringLiteral("V1"), 10);
  EXPECT_EQ(child<QLineEdit>(d, 7)->text(), QStringLiteral("V1"));
  EXPECT_EQ(messages_of([&] { pick(d, QStringLiteral("V1"), 15); }),
            "MSG 11406: Variable to plot cannot coincide with a grouping variable.\n");
  // The refused pick must change nothing: the grouping edit stays empty and the grouping check
  // stays off.
  EXPECT_EQ(child<QLineEdit>(d, 12)->text(), QString());
  EXPECT_FALSE(child<QCheckBox>(d, 115)->isChecked());

  // Checked by hand, without a grouping variable, to reach the check in accept().
  child<QCheckBox>(d, 115)->click();
  EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11408: Grouping option requires a grouping variable.\n");
  // Off again, so that the next pick has to switch it on by itself.
  child<QCheckBox>(d, 115)->click();
  pick(d, QStringLiteral("G"), 15);
  EXPECT_EQ(child<QLineEdit>(d, 12)->text(), QStringLiteral("G"));
  EXPECT_TRUE(child<QCheckBox>(d, 115)->isChecked());  // picking a grouping variable checks it
  // Variable and grouping are both valid by now, so the curve is what gets refused. Both
  // cumulative choices are tried.
  for (int curve : {102, 103}) {
    child<QRadioButton>(d, curve)->click();
    EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11409: Grouping option disallows cumulative curve.\n")
        << curve;
  }
  child<QRadioButton>(d, 101)->click();
  EXPECT_FALSE(child<QRadioButton>(d, 103)->isChecked());
  child<QCheckBox>(d, 109)->click();
  // Zero and a negative number are refused in the same way as text that is no number and an empty
  // edit.
  for (const char* text : {"0", "-3", "x", ""}) {
    child<QLineEdit>(d, 14)->setText(QString::fromLatin1(text));
    EXPECT_EQ(messages_of([&] { d.accept(); }),
              "MSG 11410: You must enter a positive number for categories.\n")
        << text;
  }
  // Still 0 after all the refused attempts: none of them closed the dialog with a result.
  EXPECT_EQ(d.result(), 0);
  child<QLineEdit>(d, 14)->setText(QStringLiteral("4"));
  // Switches relative off, which puts the 0 in the second slot below.
  child<QCheckBox>(d, 107)->click();
  // The normal curve passes with grouping.
  EXPECT_EQ(messages_of([&] { d.accept(); }), "");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.choices().variableName, QStringLiteral("V1"));
  EXPECT_EQ(d.choices().groupingName, QStringLiteral("G"));
  // user categories, relative, grouping, curve (0 normal), categories
  EXPECT_EQ(d.choices().histogram, (std::array<std::int32_t, 5>{1, 0, 1, 0, 4}));
}

TEST_F(HistogramBarDialogs, BarChartShowsPresetsAndChecks) {
  CZAVGridDoc* doc = three_variables();
  ASSERT_NE(doc, nullptr);
  CommandViewScope scope(view_of(doc));
  CdlgDataplotBar d(QStringLiteral("Plot categories on bar shapes."), PlotDialogChoices{});
  EXPECT_EQ(d.objectName(), QStringLiteral("6305"));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Bar Chart"));
  EXPECT_EQ(child<QLabel>(d, 3)->text(), QStringLiteral("Plot categories on bar shapes."));
  EXPECT_EQ(listed(d), (QStringList{"V1", "G"}));
  // The first style is the default and is stored as 0; radio 103, clicked further down, is stored
  // as 2.
  EXPECT_TRUE(child<QRadioButton>(d, 101)->isChecked());
  EXPECT_TRUE(child<QCheckBox>(d, 106)->isChecked());
  EXPECT_TRUE(child<QCheckBox>(d, 107)->isChecked());
  EXPECT_FALSE(child<QCheckBox>(d, 108)->isChecked());
  EXPECT_FALSE(child<QCheckBox>(d, 109)->isChecked());

  EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11407: You must select at least one variable.\n");
  pick(d, QStringLiteral("G"), 15);
  EXPECT_TRUE(child<QCheckBox>(d, 109)->isChecked());
  // The same clash as in the histogram dialog, met from the other side: the grouping variable is
  // taken first and the plotted variable is refused.
  EXPECT_EQ(messages_of([&] { pick(d, QStringLiteral("G"), 10); }),
            "MSG 11406: Variable to plot cannot coincide with a grouping variable.\n");
  EXPECT_EQ(child<QLineEdit>(d, 7)->text(), QString());
  pick(d, QStringLiteral("V1"), 10);
  // Two clicks bring the check back on. The name G must survive the round trip, since it is not
  // picked again.
  child<QCheckBox>(d, 109)->click();  // unchecked: the grouping name is not needed
  child<QCheckBox>(d, 109)->click();
  child<QRadioButton>(d, 103)->click();
  EXPECT_FALSE(child<QRadioButton>(d, 101)->isChecked());
  // These three clicks flip each display check away from its default, so a choice that merely kept
  // its preset would show in the array below.
  child<QCheckBox>(d, 106)->click();
  child<QCheckBox>(d, 107)->click();
  child<QCheckBox>(d, 108)->click();
  EXPECT_EQ(messages_of([&] { d.accept(); }), "");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.choices().variableName, QStringLiteral("V1"));
  EXPECT_EQ(d.choices().groupingName, QStringLiteral("G"));
  // vertical, plain, real scores, grouping, style (2 parallel)
  EXPECT_EQ(d.choices().bar, (std::array<std::int32_t, 5>{0, 1, 0, 1, 2}));
}

// Checking the grouping box by hand, unlike picking a grouping variable, leaves the grouping name
// empty, so accept() must refuse.
TEST_F(HistogramBarDialogs, BarChartGroupingWithoutVariable) {
  CZAVGridDoc* doc = three_variables();
  ASSERT_NE(doc, nullptr);
  CommandViewScope scope(view_of(doc));
  CdlgDataplotBar d(QString(), PlotDialogChoices{});
  pick(d, QStringLiteral("V1"), 10);
  child<QCheckBox>(d, 109)->click();
  EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11408: Grouping option requires a grouping variable.\n");
  EXPECT_EQ(d.result(), 0);
}

// 1 … 10 in four user categories of width 5 (counted by hand): 1-4, 5-9,
// 10 and none.
TEST_F(HistogramBarDialogs, HistogramFromTheMenu) {
  std::vector<double> ten(10);
  for (int i = 0; i < 10; ++i) ten[static_cast<std::size_t>(i)] = i + 1.0;
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", ten)});
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(frame()->update_command(cmd::kPlotHistogram).enabled);
  // Cancel opens nothing and leaves the request.
  queue_dialog_driver([](QDialog& d) {
    pick(d, QStringLiteral("V1"), 10);
    d.reject();
  });
  EXPECT_EQ(from_menu(QStringLiteral("&Histogram")), "");
  EXPECT_TRUE(plot_views().empty());
  EXPECT_EQ(doc->m_plotRequest.variableName, QString());

  queue_dialog_driver([](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("6301"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Histogram"));
    pick(d, QStringLiteral("V1"), 10);
    // User categories go on and relative goes off. With relative off, the bars are plain counts
    // that can be compared with whole numbers.
    child<QCheckBox>(d, 109)->click();
    child<QCheckBox>(d, 107)->click();
    child<QLineEdit>(d, 14)->setText(QStringLiteral("4"));
    d.accept();
  });
  EXPECT_EQ(from_menu(QStringLiteral("&Histogram")), "");
  const PlotRequest& q = doc->m_plotRequest;
  EXPECT_EQ(q.kind, 3);
  EXPECT_EQ(q.variableName, QStringLiteral("V1"));
  EXPECT_EQ(q.groupingName, QString());
  // No curve radio was clicked, so this is the dialog's default.
  EXPECT_EQ(q.histCurve, 3);
  EXPECT_EQ(q.histCategories, 4);
  EXPECT_EQ(q.histRelative, 0);
  EXPECT_EQ(q.histWithGrouping, 0);
  EXPECT_EQ(q.histUserCategories, 1);
  ASSERT_EQ(plot_views().size(), 1u);
  EXPECT_EQ(plot_views().back()->GetDocument()->GetTitle(), QStringLiteral("Histogram"));
  // The counts add up to the 10 cases, and the empty last category still gets a bar, of height 0.
  EXPECT_EQ(drawn_bars(), (std::vector<double>{4, 5, 1, 0}));
  // The sheet's own count of open plots has to agree with the windows found; the cancelled run
  // must not have added to it.
  EXPECT_EQ(open_plot_count(*doc), 1);
}

// 1, 2, 2, 3, 3, 3 in real scores: counts 1, 2, 3.
TEST_F(HistogramBarDialogs, BarChartFromTheMenu) {
  // S comes first and is constant, so plotting the wrong column could not give the three bars
  // expected for B.
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("S", {9, 9, 9, 9, 9, 9}),
                            zav_fixture::Variable::numeric("B", {1, 2, 2, 3, 3, 3})});
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(frame()->update_command(cmd::kPlotBarChart).enabled);
  queue_dialog_driver([](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("6305"));
    EXPECT_EQ(child<QLabel>(d, 3)->text(), QStringLiteral("Plot categories on bar shapes."));
    // Only the variable is picked; the request values checked below are therefore the dialog's
    // defaults.
    pick(d, QStringLiteral("B"), 10);
    d.accept();
  });
  EXPECT_EQ(from_menu(QStringLiteral("&Bar Chart")), "");
  const PlotRequest& q = doc->m_plotRequest;
  EXPECT_EQ(q.kind, 5);
  EXPECT_EQ(q.variableName, QStringLiteral("B"));
  EXPECT_EQ(q.groupingName, QString());
  EXPECT_EQ(q.barVerticalBars, 1);
  EXPECT_EQ(q.barPlainDisplay, 0);
  EXPECT_EQ(q.barRealScores, 1);
  EXPECT_EQ(q.barWithGrouping, 0);
  EXPECT_EQ(q.barDisplayStyle, 0);
  ASSERT_EQ(plot_views().size(), 1u);
  // The window is titled "Bar Plot", although the dialog is titled "Bar Chart".
  EXPECT_EQ(plot_views().back()->GetDocument()->GetTitle(), QStringLiteral("Bar Plot"));
  EXPECT_EQ(drawn_bars(), (std::vector<double>{1, 2, 3}));
}

// What a new user sees: File > Open of the example sheet, Data Plot >
// Histogram of V1 with the normal curve; the window at 800 x 600 saved by
// File > Save As as a PNG.
TEST_F(HistogramBarDialogs, NewUserHistogramWithTheNormalCurveOfTheExampleSheet) {
  ASSERT_TRUE(open_example_sheet(QStringLiteral("hs9.zvd")));
  queue_dialog_driver([](QDialog& d) {
    pick(d, QStringLiteral("V1"), 10);
    auto* normal = child<QRadioButton>(d, 101);
    // Inside the driver this leaves only the lambda, not the test. It keeps the lines below from
    // using a null pointer.
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->text(), QStringLiteral("Normal curve"));
    normal->click();
    d.accept();
  });
  EXPECT_EQ(from_menu(QStringLiteral("&Histogram")), "");
  ASSERT_EQ(plot_views().size(), 1u);
  CZAVPlotView* v = plot_views().back();
  ASSERT_NE(v->chartHandle(), nullptr);
  ChartView* view = chart_view_of(v->chartHandle());
  ASSERT_NE(view, nullptr);
  // Size first, then paint at once: the primitives read below come from the drawn chart, and the
  // saved image must have this size.
  view->resize_window(800, 600);
  view->paint_now();
  const std::vector<ChartPrimitive> curve = v->chartHandle()->record().primitives_of(1);
  // The curve must have been drawn, and in no more than 60 pieces.
  EXPECT_GE(curve.size(), 1u);
  EXPECT_LE(curve.size(), 60u);

  const QString png = dir_.path() + QStringLiteral("/histogram.png");
  // Queued before the command runs, because the command asks for the file name while it is being
  // handled.
  queue_chooser_answer(png, 2);  // the PNG filter
  frame()->route_command(57604);
  QImage image;
  ASSERT_TRUE(image.load(png, "PNG"));
  // The image is in device pixels: at a pixel ratio of 2, a window of 800 x 600 gives 1600 x 1200.
  EXPECT_EQ(image.size(), QSize(800, 600) * view->devicePixelRatioF());
  QSet<QRgb> colours;
  // Samples every second pixel in both directions and stops at the third colour, which is enough
  // to tell a drawn plot from a blank or two-coloured image.
  for (int y = 0; y < image.height() && colours.size() < 3; y += 2)
    for (int x = 0; x < image.width() && colours.size() < 3; x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 2);
}

}  // namespace
