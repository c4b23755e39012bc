/*
 * Builds the bar chart's dialog from a copy of the command's presets and, on OK, writes the user's
 * choices back into that same copy. The constructor sets the boxes and radios from m_choices;
 * accept reads them, has the pickers check the names and only then changes m_choices. When the
 * names do not pass, the dialog stays open and the presets are still intact.
 */
#include "plots/bar_dialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "platform/dialog_controls.h"
#include "platform/modal_dialog.h"
#include "plots/variable_pickers.h"

namespace {

// The request's bar-chart fields by position.
enum { kVertical, kPlain, kRealScores, kWithGrouping, kStyle };

}  // namespace

using namespace dialog_controls;

CdlgDataplotBar::CdlgDataplotBar(const QString& description, const PlotDialogChoices& presets,
                                 QWidget* parent)
    : QDialog(parent), m_choices(presets) {
  setObjectName(QStringLiteral("6305"));
  setWindowTitle(QStringLiteral("Bar Chart"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, 3, description));
  m_box106 = check(this, 106, QStringLiteral("Display vertical bars"));
  m_box107 = check(this, 107, QStringLiteral("Real scores (vs percentile)"));
  m_box108 = check(this, 108, QStringLiteral("Plain display (vs 3D display)"));
  m_box109 = check(this, 109, QStringLiteral("Display with grouping variable"));
  auto* grid = new QGridLayout;
  m_pickers = std::make_unique<PlotVariablePickers>(this, grid, m_box109);
  layout->addLayout(grid);
  add_radio_row(this, layout, 101, {"Standard display", "Stacked display", "Parallel display"},
                m_choices.bar[kStyle], m_styles);
  for (QCheckBox* box : {m_box106, m_box107, m_box108, m_box109}) layout->addWidget(box);
  add_ok_cancel(this, layout);
  m_box106->setChecked(m_choices.bar[kVertical] != 0);
  // Box order and field order differ here: 107 is real scores, the third field, while 108 is plain
  // display, the second.
  m_box107->setChecked(m_choices.bar[kRealScores] != 0);
  m_box108->setChecked(m_choices.bar[kPlain] != 0);
  m_box109->setChecked(m_choices.bar[kWithGrouping] != 0);
}

// Defined here because the unique_ptr's deleter needs the complete PlotVariablePickers, which the
// header only declares.
CdlgDataplotBar::~CdlgDataplotBar() = default;

void CdlgDataplotBar::accept() {
  const bool vertical = m_box106->isChecked();
  const bool real = m_box107->isChecked();
  const bool plain = m_box108->isChecked();
  const bool grouping = m_box109->isChecked();
  const int style = checked_radio(m_styles, 3, m_choices.bar[kStyle]);
  if (!m_pickers->names_pass(grouping)) return;
  m_pickers->hand_over(m_choices);
  // Filled by position, so the order must match the enum above.
  m_choices.bar = {vertical ? 1 : 0, plain ? 1 : 0, real ? 1 : 0, grouping ? 1 : 0, style};
  QDialog::accept();
}
