/*
 * Saves a chart under a name and format picked in the file dialog. The filter's index ties the
 * steps together: it selects the text offered, the extension added and the export kind sent to the
 * chart. run_chart_save_as asks for the name, then save_chart completes the path and exports.
 */
#include "plots/chart_saving.h"

#include <QFileInfo>

#include "platform/choosers.h"
#include "platform/message_box.h"
#include "platform/settings.h"

namespace {

struct SaveFilter {
  const char* filter;
  const char* extension;
  int exportKind;
};
// Row order is the filter index that callers pass, so a new format belongs at the end.
constexpr SaveFilter kFilters[] = {
    {"ZAV Chart Files(*.CHF *.chf)", ".chf", chart_codes::kExportChartFile},
    {"SVG Files(*.SVG *.svg)", ".svg", chart_codes::kExportSvg},
    {"PNG Files(*.PNG *.png)", ".png", chart_codes::kExportPng},
};

}  // namespace

QStringList chart_save_filters() {
  QStringList out;
  for (const SaveFilter& f : kFilters) out << QString::fromLatin1(f.filter);
  return out;
}

QString chart_save_target(const QString& chosen, int filter) {
  if (filter < 0 || filter >= static_cast<int>(std::size(kFilters))) return {};
  const QString ext = QString::fromLatin1(kFilters[filter].extension);
  // With filter 2, "plot" becomes "plot.png", "plot.PNG" stays as it is and "plot.svg" becomes
  // "plot.svg.png".
  return chosen.endsWith(ext, Qt::CaseInsensitive) ? chosen : chosen + ext;
}

bool save_chart(ChartHandle chart, const QString& chosen, int filter) {
  const QString path = chart_save_target(chosen, filter);
  if (path.isEmpty() || !chart) return false;
  // A nonzero answer from the chart means the export succeeded.
  if (chart_send(chart, chart_codes::kExport, kFilters[filter].exportKind, path) != 0) return true;
  message_box(text_cannot_save_file(path));
  return false;
}

bool run_chart_save_as(ChartHandle chart, const QString& document_path) {
  ChooserRequest request;
  request.kind = ChooserKind::SaveFile;
  request.title = QStringLiteral("Save As");
  request.filters = chart_save_filters();
  request.filterIndex = 0;
  QString folder;
  if (!document_path.isEmpty())
    folder = QFileInfo(document_path).absolutePath();
  else
    read_registry_value(QStringLiteral("StartupPath"), &folder);
  request.initialPath = folder;
  QString path;
  int filter = 0;
  // Cancelling returns false without a message, just as a failed export returns false after one.
  if (!choose_save_file(request, &path, &filter)) return false;
  return save_chart(chart, path, filter);
}
