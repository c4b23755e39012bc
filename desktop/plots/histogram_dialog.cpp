/*
 * Shows a set of histogram presets in a dialog and, on OK, turns the controls back into the same
 * five-number array. The constructor keeps the presets in m_choices and fills the controls from
 * them. accept reads the controls into locals first, and writes m_choices only after its checks
 * pass. A failed check returns before QDialog::accept, so the dialog stays open with the entries
 * as typed.
 */
#include "plots/histogram_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "plots/variable_pickers.h"

namespace {

constexpr int kGroupingNoCumulative = 11409;
constexpr int kPositiveCategories = 11410;

// The request's histogram fields by position.
enum { kUserCategories, kRelative, kWithGrouping, kCurve, kCategories };
// Curves: 0 normal, 1 cumulative, 2 both, 3 none.
constexpr int kCurveCumulative = 1;
constexpr int kCurveBoth = 2;

}  // namespace

using namespace dialog_controls;

CdlgDataplotHistogram::CdlgDataplotHistogram(const QString& title, const QString& description,
                                             const PlotDialogChoices& presets, QWidget* parent)
    : QDialog(parent), m_choices(presets) {
  setObjectName(QStringLiteral("6301"));
  setWindowTitle(title.isEmpty() ? QStringLiteral("Histogram") : title);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, 3, description));
  m_box107 = check(this, 107, QStringLiteral("Display relative freq. (vs counts)"));
  m_box115 = check(this, 115, QStringLiteral("Display with grouping variable"));
  m_box109 = check(this, 109, QStringLiteral("Display user-defined categories"));
  auto* grid = new QGridLayout;
  // The pickers are handed the grouping box, so m_box115 has to be created before them; it joins
  // the layout further down.
  m_pickers = std::make_unique<PlotVariablePickers>(this, grid, m_box115);
  layout->addLayout(grid);
  auto* categories = new QHBoxLayout;
  categories->addWidget(label(this, 13, QStringLiteral("Number of categories")));
  m_edit14 = edit(this, 14, QStringLiteral("Number of categories"));
  m_edit14->setText(QString::number(m_choices.histogram[kCategories]));
  categories->addWidget(m_edit14);
  layout->addLayout(categories);
  add_radio_row(this, layout, 101, {"Normal curve", "Cumulative curve", "both", "None"},
                m_choices.histogram[kCurve], m_curves);
  layout->addWidget(m_box107);
  layout->addWidget(m_box115);
  layout->addWidget(m_box109);
  add_ok_cancel(this, layout);
  m_box107->setChecked(m_choices.histogram[kRelative] != 0);
  m_box115->setChecked(m_choices.histogram[kWithGrouping] != 0);
  m_box109->setChecked(m_choices.histogram[kUserCategories] != 0);
}

CdlgDataplotHistogram::~CdlgDataplotHistogram() = default;

void CdlgDataplotHistogram::accept() {
  const bool relative = m_box107->isChecked();
  const bool grouping = m_box115->isChecked();
  const bool user = m_box109->isChecked();
  const int curve = checked_radio(m_curves, 4, m_choices.histogram[kCurve]);
  // A number that does not read counts as none.
  const int categories = m_edit14->text().trimmed().toInt();
  if (!m_pickers->names_pass(grouping)) return;
  // Cumulative curves are refused for grouped data; the normal curve (0) and none (3) pass.
  if (grouping && (curve == kCurveCumulative || curve == kCurveBoth)) {
    message_box(kGroupingNoCumulative);
    return;
  }
  // The number matters only with the user's own categories switched on. An empty field reads as 0
  // and is refused here, but passes when the box is clear.
  if (user && categories <= 0) {
    message_box(kPositiveCategories);
    return;
  }
  m_pickers->hand_over(m_choices);
  // The order must follow the enum above, since the fields are found by position. Only the
  // relative box ticked, no curve and 10 categories give {0, 1, 0, 3, 10}.
  m_choices.histogram = {user ? 1 : 0, relative ? 1 : 0, grouping ? 1 : 0, curve, categories};
  QDialog::accept();
}
