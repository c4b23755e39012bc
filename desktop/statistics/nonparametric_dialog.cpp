// "Nonparametric Statistics": test variables moved between two lists, a
// grouping variable kept out of both, seven tests and the missing-data
// option. OK checks the choice, closes the dialog and runs the tests on the
// sheet of the command's window, a progress box with Cancel showing when
// the run takes over a second.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/nonparametric_tests.h"
#include "statistics/statistics.h"

namespace {

using dialog_controls::named;

// Collects the choices for a nonparametric run and starts it. Each variable has one state in
// m_state: 1 in the source list, 0 among the test variables, -1 as the grouping variable; the
// button handlers change states and then redraw both lists from them. OnOK turns states and check
// boxes into a request with 1-based variable numbers, turns back choices that cannot run, and only
// then closes the dialog and calls DoNonparametricTests. These control ids must stay consecutive,
// because an id minus kKruskal is the index into m_checks.
enum {
  kKruskal = 21,
  kFriedman = 22,
  kKolmogorov = 23,
  kWilcoxon = 24,
  kSpearman = 25,
  kKendall = 26,
  kSign = 27
};

}  // namespace

// m_state takes its size from m_doc, so the class must declare m_doc first: members are
// initialised in declaration order, not in the order written here.
dlgGridStatNonparametric::dlgGridStatNonparametric(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(QStringLiteral("Nonparametric Statistics"));
  m_list5 = named(new QListWidget(this), 5, QStringLiteral("Variable List"));
  m_list6 = named(new QListWidget(this), 6, QStringLiteral("Test Variable(s)"));
  m_list5->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list6->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_edit12 = named(new QLineEdit(this), 12, QStringLiteral("Grouping Variable"));
  m_edit12->setReadOnly(true);
  auto* add = named(new QPushButton(QStringLiteral(">"), this), 8, QStringLiteral(">"));
  auto* remove = named(new QPushButton(QStringLiteral("<"), this), 33, QStringLiteral("<"));
  auto* group = named(new QPushButton(QStringLiteral(">"), this), 14, QStringLiteral(">"));
  const struct {
    int id;
    const char* label;
  } boxes[] = {{kKruskal, "Kruskal-Wallis ANOVA"},
               {kFriedman, "Friedman ANOVA"},
               {kKolmogorov, "Kolmogorov-Smirnov 2-sample"},
               {kWilcoxon, "Wilcoxon signed-rank test"},
               {kSpearman, "Spearman rank correlation"},
               {kKendall, "Kendall rank correlation"},
               {kSign, "Sign test"}};
  // Id 21 goes to index 0 and id 27 to index 6, the mapping test() reverses. The boxes must exist
  // before the group boxes below ask test() for them.
  for (const auto& b : boxes)
    m_checks[b.id - kKruskal] =
        named(new QCheckBox(QString::fromLatin1(b.label), this), b.id, QString::fromLatin1(b.label));
  // Adding a widget to the group box's layout also makes the group box its parent, in place of the
  // dialog.
  const auto box = [this](int id, const QString& title, std::initializer_list<QWidget*> widgets) {
    auto* g = named(new QGroupBox(title, this), id, title);
    auto* layout = new QVBoxLayout(g);
    for (QWidget* w : widgets) layout->addWidget(w);
    return g;
  };
  m_radio34 = named(new QRadioButton(QStringLiteral("Use complete cases only"), this), 34,
                    QStringLiteral("Use complete cases only"));
  m_radio35 =
      named(new QRadioButton(QStringLiteral("Use all pairs"), this), 35, QStringLiteral("Use all pairs"));
  // Checking one radio button clears the other because they share a parent, first the dialog and
  // later group box 32.
  m_radio34->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(
      named(new QLabel(QStringLiteral("Variable List"), this), 13, QStringLiteral("Variable List")), 0, 0);
  grid->addWidget(m_list5, 1, 0, 3, 1);
  grid->addWidget(add, 1, 1);
  grid->addWidget(remove, 2, 1);
  grid->addWidget(
      named(new QLabel(QStringLiteral("Test Variable(s)"), this), 36, QStringLiteral("Test Variable(s)")), 0,
      2);
  grid->addWidget(m_list6, 1, 2, 2, 1);
  grid->addWidget(group, 3, 1);
  grid->addWidget(
      named(new QLabel(QStringLiteral("Grouping Variable"), this), 15, QStringLiteral("Grouping Variable")),
      3, 2);
  grid->addWidget(m_edit12, 4, 2);
  grid->addWidget(box(28, QStringLiteral("Between Subject"), {test(kKruskal)}), 5, 0);
  grid->addWidget(box(29, QStringLiteral("Within Subject"),
                      {test(kSign), test(kWilcoxon), test(kKolmogorov), test(kFriedman)}),
                  5, 2);
  grid->addWidget(box(30, QStringLiteral("Correlation"), {test(kSpearman), test(kKendall)}), 6, 0);
  grid->addWidget(box(32, QStringLiteral("Missing Data Options"), {m_radio34, m_radio35}), 6, 2);
  grid->addWidget(buttons, 7, 0, 1, 3);
  connect(add, &QPushButton::clicked, this, &dlgGridStatNonparametric::OnAddVariable);
  connect(remove, &QPushButton::clicked, this, &dlgGridStatNonparametric::OnRemoveVariable);
  connect(group, &QPushButton::clicked, this, &dlgGridStatNonparametric::OnSelectGroupVariable);
  // OK goes to OnOK and not straight to accept, so that a failed check can keep the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatNonparametric::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refill();
}

// An id outside the seven tests gives null; the callers here use the result unchecked and so must
// pass one of the enum's ids.
QCheckBox* dlgGridStatNonparametric::test(int id) const {
  return id >= kKruskal && id <= kSign ? m_checks[id - kKruskal] : nullptr;
}

// Must follow each change of m_state, so that the rows on screen agree with the states the next
// handler reads.
void dlgGridStatNonparametric::refill() { fill_variable_lists(m_list5, m_list6, m_state.data(), m_doc, 1); }

// The highlighted rows are gathered before the first state changes and the lists redrawn only
// after the last, so the loop works on what the user saw.
void dlgGridStatNonparametric::OnAddVariable() {
  // Nothing highlighted moves nothing.
  for (int v : highlighted_variables(m_list5, m_state, 1)) m_state[static_cast<std::size_t>(v)] = 0;
  refill();
}

void dlgGridStatNonparametric::OnRemoveVariable() {
  for (int v : highlighted_variables(m_list6, m_state, 0)) m_state[static_cast<std::size_t>(v)] = 1;
  refill();
}

void dlgGridStatNonparametric::OnSelectGroupVariable() {
  // The first highlighted variable; the others stay in the list.
  const std::vector<int> chosen = highlighted_variables(m_list5, m_state, 1);
  if (chosen.empty()) return;
  // The former grouping variable goes back to the source list first; left at -1 it would be in
  // neither list and could not be chosen again.
  if (m_grouping >= 0) m_state[static_cast<std::size_t>(m_grouping)] = 1;
  m_grouping = chosen.front();
  m_state[static_cast<std::size_t>(m_grouping)] = -1;
  refill();
  m_edit12->setText(m_doc.GetVariableNameText(m_grouping));
  test(kKruskal)->setChecked(true);
}

// Every early return comes before accept, so a refused choice leaves the dialog open with its
// states as they were.
void dlgGridStatNonparametric::OnOK() {
  nonparametric::NonparametricRequest request;
  for (std::size_t v = 0; v < m_state.size(); ++v)
    if (m_state[v] == 0) request.variables.push_back(static_cast<std::int32_t>(v) + 1);
  if (request.variables.empty()) {
    message_box(QStringLiteral(" You must select at least one variable !"));
    return;
  }
  // The count as chosen, before alphanumeric variables are dropped; the one-variable rule below
  // tests this count, the run uses `kept`.
  const int listed = static_cast<int>(request.variables.size());
  const int kept =
      drop_alphanumeric_variables(m_doc, request.variables.data(), listed, 1, QStringLiteral("Test"));
  request.variables.resize(static_cast<std::size_t>(kept));
  request.complete_cases = m_radio34->isChecked();
  // A chosen grouping variable asks for Kruskal-Wallis by itself, whatever its check box says by
  // now.
  request.kruskal = m_grouping >= 0 || test(kKruskal)->isChecked();
  request.friedman = test(kFriedman)->isChecked();
  request.kolmogorov = test(kKolmogorov)->isChecked();
  request.wilcoxon = test(kWilcoxon)->isChecked();
  request.spearman = test(kSpearman)->isChecked();
  request.kendall = test(kKendall)->isChecked();
  request.sign = test(kSign)->isChecked();
  // These tests compare variables with each other, so a single one leaves them nothing to do. They
  // are switched off, not refused, and a Kruskal-Wallis request still goes ahead.
  if (listed == 1 && (request.friedman || request.kolmogorov || request.wilcoxon || request.spearman ||
                      request.kendall || request.sign)) {
    message_box(QStringLiteral(" When one variable is analyzed, only Kruskal test can be done."));
    request.friedman = request.kolmogorov = request.wilcoxon = request.spearman = request.kendall =
        request.sign = false;
  }
  if (request.kruskal) {
    if (m_grouping < 0) {
      message_box(QStringLiteral(" Kruskal-Wallis test requires a grouping variable."));
      return;
    }
    // With no list passed, the argument that held the count above carries the grouping variable's
    // own 1-based number.
    if (drop_alphanumeric_variables(m_doc, nullptr, m_grouping + 1, 0, QStringLiteral("Group")) == 0) return;
    request.grouping = m_grouping + 1;
  }
  if (kept == 0) return;
  if (!(request.kruskal || request.friedman || request.kolmogorov || request.wilcoxon || request.spearman ||
        request.kendall || request.sign)) {
    message_box(QStringLiteral(" No nonparametric statistics were selected."));
    return;
  }
  // The dialog closes before the run, which is why the progress box below takes the dialog's
  // parent as its own.
  accept();
  const int p = kept;
  // One step for each cell of the lower triangle with its diagonal, plus one per variable for
  // Kruskal-Wallis: 4 variables make 10 steps, or 14. The count must match the progress calls in
  // DoNonparametricTests.
  const int steps = p * (p + 1) / 2 + (request.kruskal ? p : 0);
  QProgressDialog progress(QStringLiteral("Computing nonparametric statistics..."), QStringLiteral("Cancel"),
                           0, steps, parentWidget());
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(1000);
  int step = 0;
  request.progress = [&] {
    // For a window-modal box setValue also processes events, which is how a click on Cancel gets
    // noticed during the run. The values end at steps - 1, so the box stays until it is destroyed.
    progress.setValue(step++);
    return !progress.wasCanceled();
  };
  nonparametric::DoNonparametricTests(m_sheet, request);
}
