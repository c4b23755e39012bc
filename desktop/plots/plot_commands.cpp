// The Data Plot commands of the data-sheet window: one table (the plot
// kinds' rows) says which kinds are built; a command runs its dialog,
// writes the current sheet's request and opens a new plot window.
#include <QDialog>

#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "datasheet/plot_request.h"
#include "platform/document.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "plots/bar_dialog.h"
#include "plots/error_bar_dialog.h"
#include "plots/histogram_dialog.h"
#include "plots/missing_data_dialog.h"
#include "plots/plot_builders.h"
#include "plots/plot_dialogs.h"
#include "plots/plot_doc.h"
#include "plots/plots.h"
#include "plots/quantile_dialog.h"
#include "plots/scatter_dialog.h"
#include "plots/surface_dialog.h"
#include "statistics/statistics.h"

namespace {

// The dialog each kind's command runs: the line-plot dialog's kinds.
bool uses_line_dialog(int kind) { return kind == 1 || kind == 2 || kind == 7 || kind == 11; }
// The single-variable dialog's kinds.
bool uses_quantile_dialog(int kind) { return kind == 4 || kind == 6 || kind == 8; }
constexpr int kKindScatter = 9;
constexpr int kKindErrorBar = 12;
constexpr int kKindSurface = 16;
constexpr int kKindHistogram = 3;
constexpr int kKindBarChart = 5;

// True when the kind's command has its dialog in this build.
bool has_dialog(int kind) {
  // Each kind accepted here needs its own branch in run_plot_command. One added without a branch
  // would end up in the last one there and get the line-plot dialog.
  return uses_line_dialog(kind) || uses_quantile_dialog(kind) || kind == kKindScatter ||
         kind == kKindErrorBar || kind == kKindSurface || kind == kPlotKindMissingData ||
         kind == kKindHistogram || kind == kKindBarChart;
}

// Opens a new window of template `id` with no file.
void open_plot_window(int template_id) {
  if (CDocTemplate* t = CDocManager::instance().find_template(template_id)) t->OpenDocumentFile(QString());
}

}  // namespace

// The multiple-frame kind is let through before the builder test, because its row has no builder
// and it asks for no dialog. The pie plot, kind 4, passes the last test: it has a builder and uses
// the single-variable dialog.
bool is_plot_command(int id) {
  const PlotKindRow* row = plot_kind_row_of_command(id);
  if (!row) return false;
  if (row->kind == kPlotKindMultipleFrame) return true;
  return row->build != nullptr && has_dialog(row->kind);
}

void run_plot_command(int id, QWidget* parent) {
  if (!is_plot_command(id)) return;
  // Cannot be null here: is_plot_command has already found a row through this same preset.
  const PlotCommandPreset* preset = plot_command_preset(id);
  PlotDialogChoices choices;
  // A scree plot takes no branch below, so it shows no dialog and `choices` keeps its defaults.
  const bool scree = preset->kind == 1 && ScreePlotMode != 0;
  if (preset->kind == kKindSurface) {
    // The surface's grid is computed here, from the formula; a formula
    // that fails opens no window.
    CdlgDataplotSurface dialog(QString::fromLatin1(preset->description), parent);
    // As in the other branches, a dialog that is not accepted returns before the sheet's request
    // is written, so the previous request stays as it was.
    if (run_modal(dialog) != QDialog::Accepted) return;
    CZAVGridDoc* sheet = get_current_data_sheet();
    if (!sheet) {
      message_box(QStringLiteral("Command failed."));
      return;
    }
    // This request can be refused, unlike the one written at the end, so its result decides
    // whether a window opens.
    if (!write_surface_request(sheet->m_plotRequest, dialog.xStart(), dialog.xEnd(), dialog.yStart(),
                               dialog.yEnd(), dialog.formula()))
      return;
    // Keep this order: the request written, then expect_plot_request, then the window. The window
    // is opened with an empty file name, so that call itself hands over nothing of the request.
    expect_plot_request();
    open_plot_window(res::kChartTemplate);
    return;
  }
  if (preset->kind == kPlotKindMissingData) {
    CdlgDataplotMissing dialog(parent);
    if (run_modal(dialog) != QDialog::Accepted) return;
    choices.zScoreMap = dialog.zScoreMap();
    choices.exclude = dialog.exclude();
    choices.excludePercent = dialog.excludePercent();
    choices.outliers = dialog.outliers();
    choices.outlierDeviations = dialog.outlierDeviations();
  } else if (preset->kind == kKindErrorBar) {
    CdlgDataplotError dialog(QString::fromLatin1(preset->title), QString::fromLatin1(preset->description),
                             parent);
    if (run_modal(dialog) != QDialog::Accepted) return;
    choices.variables = dialog.chosenNames();
    choices.groupingName = dialog.groupingName();
    choices.errorChoice = dialog.errorChoice();
  } else if (preset->kind == kKindScatter) {
    CdlgDataplotScatter dialog(QString::fromLatin1(preset->description), parent);
    if (run_modal(dialog) != QDialog::Accepted) return;
    choices.variables = dialog.yNames();
    choices.xVariables = dialog.xNames();
    choices.groupingName = dialog.groupingName();
  } else if (preset->kind == kKindHistogram) {
    CdlgDataplotHistogram dialog(QString::fromLatin1(preset->title), QString::fromLatin1(preset->description),
                                 choices, parent);
    if (run_modal(dialog) != QDialog::Accepted) return;
    // The dialog was given `choices` to start from and returns the whole set, so it replaces the
    // struct instead of single fields.
    choices = dialog.choices();
  } else if (preset->kind == kKindBarChart) {
    CdlgDataplotBar dialog(QString::fromLatin1(preset->description), choices, parent);
    if (run_modal(dialog) != QDialog::Accepted) return;
    choices = dialog.choices();
  } else if (uses_quantile_dialog(preset->kind)) {
    // One dialog serves kinds 4, 6 and 8. It yields a single name, which goes into variableName
    // and not into the list the other dialogs fill.
    CdlgDataplotQuantile dialog(preset->kind, QString::fromLatin1(preset->title),
                                QString::fromLatin1(preset->description), parent);
    if (run_modal(dialog) != QDialog::Accepted) return;
    choices.variableName = dialog.variableName();
  } else if (preset->kind != kPlotKindMultipleFrame && !scree) {
    // Serves kinds 1, 2, 7 and 11. When the user picks cases, the choice travels in the globals
    // LinePlotCaseMode and LinePlotCaseFlags and not in `choices`.
    CdlgDataplotLine dialog(preset->kind, QString::fromLatin1(preset->title),
                            QString::fromLatin1(preset->description), parent);
    if (run_modal(dialog) != QDialog::Accepted) return;
    choices.variables = dialog.chosenNames();
  }
  // The multiple-frame and scree plots come straight here. The sheet is looked up after the dialog
  // has closed, so the request goes to the sheet that is current then.
  CZAVGridDoc* sheet = get_current_data_sheet();
  if (!sheet) {
    message_box(QStringLiteral("Command failed."));
    return;
  }
  write_plot_request(sheet->m_plotRequest, id, choices);
  expect_plot_request();
  // Only the scree plot uses the other window template.
  open_plot_window(scree ? res::kPlotTemplate : res::kChartTemplate);
}
