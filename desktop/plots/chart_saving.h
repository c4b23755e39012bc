// Save As of a plot's chart: a chart file, an SVG or a PNG, by the chosen
// filter; its extension is appended unless the name ends in it (any case).
#pragma once

#include <QString>
#include <QStringList>

#include "platform/chart_binding.h"

// The file dialog's filters, the chart file's first.
QStringList chart_save_filters();
// The path written for `chosen` under filter `filter` (0 chart file, 1 SVG,
// 2 PNG); empty for another filter.
QString chart_save_target(const QString& chosen, int filter);
// Exports the chart; false after "Cannot save file <path>." (the target
// untouched) when the export fails. Another filter writes nothing.
bool save_chart(ChartHandle chart, const QString& chosen, int filter);
// The file dialog, opening in `document_path`'s folder (else StartupPath),
// then save_chart. False when cancelled or the export fails.
bool run_chart_save_as(ChartHandle chart, const QString& document_path);
