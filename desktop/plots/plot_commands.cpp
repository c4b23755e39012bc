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
#include "plots/histogram_dialog.h"
#include "plots/plot_builders.h"
#include "plots/plot_dialogs.h"
#include "plots/plot_doc.h"
#include "plots/plots.h"
#include "statistics/statistics.h"

namespace {

// The dialog each kind's command runs: the line-plot dialog's kinds.
bool uses_line_dialog(int kind) { return kind == 1 || kind == 2 || kind == 7 || kind == 11; }
constexpr int kKindHistogram = 3;
constexpr int kKindBarChart = 5;
// The kinds whose own dialog is built: the line dialog's, histogram, bar.
bool has_dialog(int kind) {
  return uses_line_dialog(kind) || kind == kKindHistogram || kind == kKindBarChart;
}

// Runs kind `preset`'s dialog; false on Cancel. The choices start from the
// command's presets (PlotDialogChoices' defaults).
bool run_plot_dialog(const PlotCommandPreset& preset, QWidget* parent, PlotDialogChoices& choices) {
  const QString title = QString::fromLatin1(preset.title);
  const QString description = QString::fromLatin1(preset.description);
  if (preset.kind == kKindHistogram) {
    CdlgDataplotHistogram dialog(title, description, choices, parent);
    if (run_modal(dialog) != QDialog::Accepted) return false;
    choices = dialog.choices();
    return true;
  }
  if (preset.kind == kKindBarChart) {
    CdlgDataplotBar dialog(description, choices, parent);
    if (run_modal(dialog) != QDialog::Accepted) return false;
    choices = dialog.choices();
    return true;
  }
  CdlgDataplotLine dialog(preset.kind, title, description, parent);
  if (run_modal(dialog) != QDialog::Accepted) return false;
  choices.variables = dialog.chosenNames();
  return true;
}

// Opens a new window of template `id` with no file.
void open_plot_window(int template_id) {
  if (CDocTemplate* t = CDocManager::instance().find_template(template_id)) t->OpenDocumentFile(QString());
}

}  // namespace

bool is_plot_command(int id) {
  const PlotKindRow* row = plot_kind_row_of_command(id);
  if (!row) return false;
  if (row->kind == kPlotKindMultipleFrame) return true;
  return row->build != nullptr && has_dialog(row->kind);
}

void run_plot_command(int id, QWidget* parent) {
  if (!is_plot_command(id)) return;
  const PlotCommandPreset* preset = plot_command_preset(id);
  PlotDialogChoices choices;
  const bool scree = preset->kind == 1 && ScreePlotMode != 0;
  if (preset->kind != kPlotKindMultipleFrame && !scree) {
    if (!run_plot_dialog(*preset, parent, choices)) return;
  }
  CZAVGridDoc* sheet = get_current_data_sheet();
  if (!sheet) {
    message_box(QStringLiteral("Command failed."));
    return;
  }
  write_plot_request(sheet->m_plotRequest, id, choices);
  expect_plot_request();
  open_plot_window(scree ? res::kPlotTemplate : res::kChartTemplate);
}
