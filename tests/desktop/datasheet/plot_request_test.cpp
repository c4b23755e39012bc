// The Data Plot commands' request fields, and the surface grid computed by
// the transformation language from a formula of x and y.
#include "datasheet/plot_request.h"

#include <gtest/gtest.h>

#include <cmath>

#include "datasheet/grid_doc.h"
#include "sheet_test_support.h"

namespace {

TEST(PlotRequest, CommandsWriteTheirKindAndLists) {
  PlotRequest r;
  PlotDialogChoices c;
  c.variables = {"V1", "V2"};
  write_plot_request(r, 57410, c);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.variableNames, (QStringList{"V1", "V2"}));

  PlotDialogChoices scatter;
  scatter.variables = {"V1", "V2"};
  scatter.xVariables = {"V3"};
  write_plot_request(r, 57419, scatter);
  EXPECT_EQ(r.kind, 9);
  EXPECT_EQ(r.xVariableNames, (QStringList{"V3"}));

  // A pie chart after a histogram keeps the histogram's grouping name.
  PlotDialogChoices hist;
  hist.variableName = "AGE";
  hist.groupingName = "SEX";
  write_plot_request(r, 57413, hist);
  EXPECT_EQ(r.histCurve, 3);
  EXPECT_EQ(r.histRelative, 1);
  PlotDialogChoices pie;
  pie.variableName = "INCOME";
  write_plot_request(r, 57414, pie);
  EXPECT_EQ(r.kind, 4);
  EXPECT_EQ(r.variableName, QStringLiteral("INCOME"));
  EXPECT_EQ(r.groupingName, QStringLiteral("SEX"));

  // The error plot at its preset is without grouping; with it, 1.
  write_plot_request(r, 57423, PlotDialogChoices{});
  EXPECT_EQ(r.errorWithGrouping, 0);
  PlotDialogChoices with;
  with.errorChoice = 0;
  write_plot_request(r, 57423, with);
  EXPECT_EQ(r.errorWithGrouping, 1);

  PlotDialogChoices missing;
  missing.exclude = 1;
  missing.excludePercent = 25;
  write_plot_request(r, 57396, missing);
  EXPECT_EQ(r.kind, 14);
  EXPECT_EQ(r.missingExcludeShare, 0.25);

  ASSERT_NE(plot_command_preset(57418), nullptr);
  EXPECT_STREQ(plot_command_preset(57418)->title, "Normal Probability Plot");
  EXPECT_EQ(plot_command_preset(1), nullptr);
}

TEST(PlotRequest, SurfaceGridFromAFormulaOfXAndY) {
  set_headless(true);
  PlotRequest r;
  ASSERT_TRUE(write_surface_request(r, 5, 10, -5, 5, QStringLiteral("V3=x^2*sin(x)*cos(y)")));
  EXPECT_EQ(r.kind, 16);
  EXPECT_EQ(r.surfaceFormula, QStringLiteral("V3=x^2*sin(x)*cos(y);"));
  ASSERT_EQ(r.surfaceX.size(), 100u);
  ASSERT_EQ(r.surfaceZ.size(), 10000u);
  EXPECT_EQ(r.surfaceX[0], 5.0);
  EXPECT_EQ(r.surfaceX[1], 5 + 0.05);
  EXPECT_EQ(r.surfaceX[99], 5 + 99 * 0.05);
  EXPECT_EQ(r.surfaceY[0], -5.0);
  // z(x, y) at position k * 100 + i: 25 sin 5 cos 5 first.
  EXPECT_EQ(r.surfaceZ[0], -6.8002638861171221);
  const double x = 5 + 3 * 0.05, y = -5 + 7 * 0.1;
  EXPECT_NEAR(r.surfaceZ[7 * 100 + 3], x * x * std::sin(x) * std::cos(y), 1e-12);

  // A formula that ends with ";" (blanks aside) is kept as it is.
  for (const QString& f : {QStringLiteral("V3=x*y;"), QStringLiteral("V3=x*y;  ")}) {
    PlotRequest kept;
    ASSERT_TRUE(write_surface_request(kept, 0, 1, 0, 1, f));
    EXPECT_EQ(kept.surfaceFormula, f);
    EXPECT_DOUBLE_EQ(kept.surfaceZ[99 * 100 + 99], 0.99 * 0.99);
  }

  PlotRequest untouched;
  EXPECT_EQ(messages_of(
                [&] { EXPECT_FALSE(write_surface_request(untouched, 0, 1, 0, 1, QStringLiteral("W=x;"))); }),
            "MSG -: The surface formula assigns no variable V3.\n");
  EXPECT_EQ(messages_of([&] {
              EXPECT_FALSE(write_surface_request(untouched, 0, 1, 0, 1, QStringLiteral("V3=x**2")));
            }),
            "MSG -: Syntax error: '**' at offset 5 on line 1\n");
  EXPECT_TRUE(untouched.surfaceZ.empty());
  EXPECT_EQ(untouched.kind, 0);
}

}  // namespace
