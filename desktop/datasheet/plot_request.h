// What the Data Plot commands write into the data sheet's plot request:
// each command's kind, its dialog's presets, the fields its dialog's
// choices fill, and the surface grid computed from a formula of x and y.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct PlotRequest;

// A Data Plot command: its kind code and the title and description its
// dialog is preset with (empty: none).
struct PlotCommandPreset {
  int id;
  int kind;
  const char* title;
  const char* description;
};
// The preset of command `id`; none for an id that is no Data Plot command.
const PlotCommandPreset* plot_command_preset(int id);

// What a plot dialog hands back.
struct PlotDialogChoices {
  QStringList variables;   // line, area, box, Q-Q, error; scatter: the Y axis
  QStringList xVariables;  // scatter: the X axis
  QString groupingName;    // histogram, bar, error, scatter
  QString variableName;    // pie, quantile, normal probability, histogram, bar
  int errorChoice = 1;     // error plot: 0 with the grouping variable, 1 without
  // histogram: user categories, relative, grouping, curve, categories
  std::array<std::int32_t, 5> histogram{0, 1, 0, 3, 0};
  // bar chart: vertical, plain, real scores, grouping, style
  std::array<std::int32_t, 5> bar{1, 0, 1, 0, 0};
  std::int32_t zScoreMap = 0;
  std::int32_t outliers = 0;
  double outlierDeviations = 3.0;
  std::int32_t exclude = 0;
  double excludePercent = 0.0;
};

// Writes the fields of command `id` from the choices; a list is emptied,
// then filled in list order. Fields the command does not write keep what
// an earlier command left.
void write_plot_request(PlotRequest& request, int id, const PlotDialogChoices& choices);

// The surface plot: x from x0 and y from y0 in 100 steps each (the last
// point one step before the end), the formula (";" appended) evaluated in
// the language's function mode for every x value, its update "V3" giving
// the z values. False, after showing the language's message or "The surface
// formula assigns no variable V3.", when it fails; the request is then
// unchanged.
bool write_surface_request(PlotRequest& request, double x0, double x1, double y0, double y1,
                           const QString& formula);
