/*
 * Turns a Data Plot command and its dialog's choices into the fields of a plot request. A table
 * maps the command id to a kind code, and that kind selects which choices are copied. The surface
 * plot takes its own route: a formula is evaluated over a square grid into local arrays, which
 * move into the request only after every evaluation has succeeded.
 */
#include "datasheet/plot_request.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "datasheet/grid_doc.h"
#include "datasheet/transform/transform_language.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"

namespace {

// Searched by id, so the order of rows is free. The kind column must agree with the case labels in
// write_plot_request; the codes are not consecutive (10 and 15 do not occur), so a row's position
// cannot stand in for its kind.
constexpr PlotCommandPreset kPresets[] = {
    {cmd::kPlotLine, 1, "Line Plot", "Plot one or more variables in line shape."},
    {cmd::kPlotArea, 2, "Area Plot", "Plot one or more variables in shadows."},
    {cmd::kPlotHistogram, 3, "Histogram", "Plot frequency distributions in bar shape."},
    {cmd::kPlotPieChart, 4, "Pie Chart", "Plot categories on pie shapes."},
    {cmd::kPlotBarChart, 5, "", "Plot categories on bar shapes."},
    {cmd::kPlotQuantile, 6, "Quantile Plot", "Plot data against fractions."},
    {cmd::kPlotQuantileQuantile, 7, "Quantile-Quantile Plot", "Plot two quantiles against each other."},
    {cmd::kPlotNormalProbability, 8, "Normal Probability Plot",
     "Plot quantiles against the oritical normal distribution."},
    {cmd::kPlotScatter, 9, "", "Plot scatterness between Y axis and X axis variables."},
    {cmd::kPlotBox, 11, "Box Plot", "Plot median and interquartile range."},
    {cmd::kPlotError, 12, "", "Plot error bars"},
    {cmd::kPlotMultipleFrame, 13, "", ""},
    {cmd::kPlotMissingData, 14, "", ""},
    {cmd::kPlotSurface, 16, "", "Plot continuous surface of a function."},
};

// Steps along each axis; the z grid therefore holds 100 * 100 = 10000 values.
constexpr int kSurfacePoints = 100;

}  // namespace

const PlotCommandPreset* plot_command_preset(int id) {
  for (const PlotCommandPreset& p : kPresets)
    if (p.id == id) return &p;
  return nullptr;
}

void write_plot_request(PlotRequest& r, int id, const PlotDialogChoices& c) {
  const PlotCommandPreset* preset = plot_command_preset(id);
  // An unknown id leaves the whole request as it was, the kind included.
  if (!preset) return;
  r.kind = preset->kind;
  switch (preset->kind) {
    case 1:
    case 2:
    case 7:
    case 11:
      r.variableNames = c.variables;
      break;
    case 4:
    case 6:
    case 8:
      r.variableName = c.variableName;
      break;
    case 3:
      r.variableName = c.variableName;
      r.groupingName = c.groupingName;
      r.histUserCategories = c.histogram[0];
      r.histRelative = c.histogram[1];
      r.histWithGrouping = c.histogram[2];
      r.histCurve = c.histogram[3];
      r.histCategories = c.histogram[4];
      break;
    case 5:
      r.barVerticalBars = c.bar[0];
      r.barPlainDisplay = c.bar[1];
      r.barRealScores = c.bar[2];
      r.barWithGrouping = c.bar[3];
      r.barDisplayStyle = c.bar[4];
      r.variableName = c.variableName;
      r.groupingName = c.groupingName;
      break;
    case 9:
      r.groupingName = c.groupingName;
      r.variableNames = c.variables;
      r.xVariableNames = c.xVariables;
      break;
    case 12:
      r.groupingName = c.groupingName;
      r.variableNames = c.variables;
      // The choice is a position and the request wants a flag, so the sense turns round: choice 0
      // (with grouping) stores 1, and the default choice 1 stores 0.
      r.errorWithGrouping = c.errorChoice == 0 ? 1 : 0;
      break;
    case 14:
      r.missingZScoreMap = c.zScoreMap;
      r.missingExclude = c.exclude;
      r.missingOutliers = c.outliers;
      r.missingOutlierDeviations = c.outlierDeviations;
      // The dialog's percentage becomes a fraction: 25 is stored as 0.25.
      r.missingExcludeShare = c.excludePercent / 100.0;
      break;
    default:
      break;  // 13: the kind alone; 16: write_surface_request
  }
}

bool write_surface_request(PlotRequest& r, double x0, double x1, double y0, double y1,
                           const QString& formula) {
  const int n = kSurfacePoints;
  // Dividing by n, not n - 1, leaves the end value out: from 0 to 10 the step is 0.1 and the last
  // point 9.9.
  const double dx = (x1 - x0) / n, dy = (y1 - y0) / n;
  std::vector<double> xs(n), ys(n), zs(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    xs[i] = x0 + i * dx;
    ys[i] = y0 + i * dy;
  }
  // A formula ends with one ";": it gets one only when it has none.
  QString trimmed = formula;
  while (trimmed.endsWith(QLatin1Char(' '))) trimmed.chop(1);
  // Trailing blanks are ignored for the test only; the text keeps them, so "V3=V1 " becomes "V3=V1
  // ;".
  const QString text = trimmed.endsWith(QLatin1Char(';')) ? formula : formula + QLatin1Char(';');
  const std::string source = text.toLatin1().toStdString();
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) {
    // The x column repeats one value while the y column runs through all its points, so a single
    // parse yields the z values of one x for every y.
    std::fill(x.begin(), x.end(), xs[i]);
    DevuriYaccClass parser(source, n, 2, 0, x.data(), ys.data());
    try {
      parser.parse();
    } catch (const SSException& e) {
      message_box(QString::fromLatin1(e.message().c_str()));
      return false;
    }
    const CUpdateTab* v3 = nullptr;
    // The search runs to the end of the list, so with several updates named V3 the last one
    // counts.
    for (const CUpdateTab& u : parser.updates())
      if (QString::fromLatin1(u.name.c_str()).compare(QStringLiteral("V3"), Qt::CaseInsensitive) == 0)
        v3 = &u;
    if (!v3) {
      message_box(QStringLiteral("The surface formula assigns no variable V3."));
      return false;
    }
    // Rows follow y and columns follow x: the value for x index 2 and y index 3 lands at 3 * 100 +
    // 2 = 302.
    for (int j = 0; j < n; ++j) zs[static_cast<std::size_t>(j) * n + i] = v3->values[j];
  }
  r.surfaceX = std::move(xs);
  r.surfaceY = std::move(ys);
  r.surfaceZ = std::move(zs);
  r.surfaceFormula = text;
  r.kind = 16;
  return true;
}
