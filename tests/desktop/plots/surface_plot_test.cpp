// The surface plot's chart record from a request's grid, built without a
// window; colours from the ramp's rule by hand.
#include "plots/surface_plot.h"

#include <gtest/gtest.h>

#include "datasheet/grid_doc.h"
#include "datasheet/plot_request.h"
#include "desktop/plots/no_chart_parent.h"
#include "platform/message_box.h"

namespace {

using plot_test::NoParent;

// Runs the chart builder registered for kind 16 on a surface request and inspects the chart record
// it produces, from grid values and axis to title and colours. The fixture owns one chart at a
// time, which the next build or TearDown destroys. The title rule is also tested on its own,
// without a chart.
class SurfacePlot : public ::testing::Test {
 protected:
  void TearDown() override {
    if (chart_.chartHandle) chart_destroy(chart_.chartHandle);
  }
  // The returned pointer refers to a record inside the chart handle, so it is valid only until the
  // next build. It is null when the builder refuses the request.
  const ChartRecord* build(const PlotRequest& request, bool in_frame = false) {
    // The old chart must go before chart_ is reset, because the reset drops the only handle to it.
    if (chart_.chartHandle) chart_destroy(chart_.chartHandle);
    chart_ = PlotChart{};
    chart_.kind = 16;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, in_frame, nullptr, &request};
    return plot_kind_row(16)->build(chart_, a) ? &chart_.chartHandle->record() : nullptr;
  }
  NoParent parent_;
  PlotChart chart_;
};

TEST_F(SurfacePlot, GridColoursAxesAndTitle) {
  set_headless(true);
  PlotRequest r;
  ASSERT_TRUE(write_surface_request(r, 0, 1, 0, 1, QStringLiteral("V3=x*y;")));
  EXPECT_EQ(r.surfaceFormula, QStringLiteral("V3=x*y;"));
  const ChartRecord* c = build(r);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->style, 0x400D0Au);
  EXPECT_EQ(c->chart_type(), 10);
  EXPECT_EQ(c->child_id, 57420);
  ASSERT_EQ(c->y.series, 100);
  ASSERT_EQ(c->y.points, 100);
  // x and y run 0, 0.01 .. 0.99: z at (99, 99) is 0.99 * 0.99.
  EXPECT_NEAR(c->y_value(99, 99), 0.9801, 1e-12);
  EXPECT_NEAR(c->y_value(10, 20), 0.20 * 0.10, 1e-12);  // series k is y, point i is x
  EXPECT_EQ(c->axis.at(0), 0.0);
  EXPECT_EQ(c->axis.at(1), 1.0);
  EXPECT_EQ(c->axis.at(2), 5.0);
  EXPECT_EQ(c->title(2), "Surface Plot \n=x*y;");
  // Colour c is ramp entry 4c: blue (0, 0, 255), entry 100 (0, 255, 10),
  // entry 120 (90, 255, 0); colour 50 the last entry, (255, 5, 0).
  ASSERT_EQ(c->colours.entries.size(), 51u);
  // Colours are packed with red in the lowest byte: 0x00FF5A reads as red 90, green 255, blue 0,
  // which is ramp entry 4 * 30 = 120.
  EXPECT_EQ(c->colours.entries.at(0), 0xFF0000u);
  EXPECT_EQ(c->colours.entries.at(25), 0x0AFF00u);
  EXPECT_EQ(c->colours.entries.at(30), 0x00FF5Au);
  EXPECT_EQ(c->colours.entries.at(50), 0x0005FFu);
  EXPECT_EQ(c->decimals.at(0), 3);
  for (int w : {0, 2, 3}) EXPECT_EQ(c->title_fonts.at(w), 0x109);
  EXPECT_FALSE(c->y.open);
  EXPECT_FALSE(c->colours.open);
  // This second build destroys the chart behind c, so checks on c have to come before it.
  EXPECT_EQ(build(r, true)->style, 0x1000010Au);
}

TEST_F(SurfacePlot, AxisFromTheRoundedRange) {
  PlotRequest r;
  // A flat grid of 100 * 100 zeros with two cells changed, so those two alone set the range. It is
  // rounded outward to whole numbers: -2.3 to -3 and 4.6 to 5.
  r.surfaceZ.assign(10000, 0.0);
  r.surfaceZ[17] = -2.3;
  r.surfaceZ[9999] = 4.6;
  const ChartRecord* c = build(r);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->axis.at(0), -3.0);
  EXPECT_EQ(c->axis.at(1), 5.0);
  // No grid: no chart.
  EXPECT_EQ(build(PlotRequest{}), nullptr);
}

TEST(SurfaceTitle, DropsOnlyALeadingV3AndKeepsTheRest) {
  EXPECT_EQ(surface_title(QStringLiteral("x2=x*x; V3=x2*y;")),
            QStringLiteral("Surface Plot \nx2=x*x; V3=x2*y;"));
  EXPECT_EQ(surface_title(QStringLiteral("V3=x^2*sin(x)*cos(y);")),
            QStringLiteral("Surface Plot \n=x^2*sin(x)*cos(y);"));
  const QString long_formula = QStringLiteral("V3=") + QString(296, QLatin1Char('x')) + QStringLiteral(";");
  ASSERT_EQ(long_formula.size(), 300);
  // At 300 characters the title is still uncut: mid(2) removes just the leading V3 and keeps the
  // equals sign.
  EXPECT_EQ(surface_title(long_formula), QStringLiteral("Surface Plot \n") + long_formula.mid(2));
}

}  // namespace
