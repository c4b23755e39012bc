/*
 * Computes a lagged-difference or moving-average series from one variable and stores it as a
 * result column. One dialog class serves both operations; its kind picks the texts, the control
 * ids and the function that computes the series. accept() checks lag, variable and type in turn,
 * computes the whole result, and only then touches the sheet. It closes only on success, so after
 * a refusal the user's entries are still there to correct.
 */
#include "datasheet/series_dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <limits>
#include <new>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/operation_controls.h"
#include "datasheet/result_column_store.h"
#include "datasheet/series_operations.h"
#include "datasheet/working_memory.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

namespace {

// A whole number in the lag edit (blanks around it allowed).
bool read_whole_number(const QString& text, long long* out) {
  // Fails on empty text, on "1.5" and on numbers beyond 64 bits; the output is then left
  // unchanged.
  bool ok = false;
  const long long v = text.trimmed().toLongLong(&ok);
  if (ok) *out = v;
  return ok;
}

}  // namespace

SeriesDialog::SeriesDialog(Kind kind, CZAVGridView* view, QWidget* parent)
    : QDialog(parent ? parent : view), m_kind(kind), m_view(view) {
  // Decides between the two sets of texts and ids below; the layout is otherwise common, apart
  // from one extra label line for differences.
  const bool differences = kind == Kind::Differences;
  setWindowTitle(differences ? QStringLiteral("Compute Differences")
                             : QStringLiteral("Compute Moving Average"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(named(new QLabel(differences ? QStringLiteral("Select a variable and specify a time lag")
                                                 : QStringLiteral("Select a Variable and Specify Time Lag"),
                                     this),
                          100));
  if (differences)
    layout->addWidget(named(new QLabel(QStringLiteral("to compute differences between lags"), this), 107));
  auto* grid = new QGridLayout;
  grid->addWidget(named(new QLabel(QStringLiteral("Variable Name"), this), 101), 0, 0);
  m_variables = named(new QListWidget(this), differences ? 1005 : 1008, QStringLiteral("Variable Name"));
  const CZAVGridDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc)
    for (int v = 0; v < doc->GetVariableCount(); ++v) m_variables->addItem(doc->GetVariableNameText(v));
  grid->addWidget(m_variables, 1, 0, 3, 1);
  grid->addWidget(named(new QLabel(QStringLiteral("New Variable:"), this), 105), 1, 1);
  m_name = named(new QLineEdit(this), differences ? 1006 : 1009, QStringLiteral("New Variable:"));
  // Only a proposal that the user may overwrite; entering the name of an existing numeric variable
  // replaces that variable's values.
  if (doc) m_name->setText(QString::fromStdString(proposed_result_name(*doc)));
  grid->addWidget(m_name, 1, 2);
  const QString lag_label = differences ? QStringLiteral("Time Lag for Differences")
                                        : QStringLiteral("Time Lag for Moving Average");
  grid->addWidget(named(new QLabel(lag_label, this), 103), 2, 1);
  m_lag = named(new QLineEdit(QStringLiteral("1"), this), differences ? 1007 : 104, lag_label);
  grid->addWidget(m_lag, 2, 2);
  layout->addLayout(grid);
  add_ok_cancel(this, layout);
}

void SeriesDialog::accept() {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc) return;
  long long lag = 0;
  // Read as a 64-bit number and then checked against the int range, so that 3000000000 is refused
  // with a message and the later cast to int keeps its value.
  if (!read_whole_number(m_lag->text(), &lag) || lag < std::numeric_limits<int>::min() ||
      lag > std::numeric_limits<int>::max()) {
    message_box(QStringLiteral("Please enter an integer."));
    return;
  }
  const int n = doc->GetRowCount();
  // With 10 cases, lags 0 to 9 pass. An empty sheet refuses every lag, so n is at least 1 from
  // here on.
  if (lag < 0 || lag >= n) {
    message_box(QStringLiteral(" Lag time must be less than the number of cases !"));
    return;
  }
  const int row = m_variables->currentRow();
  if (row < 0 || m_variables->selectedItems().isEmpty()) {
    message_box(QStringLiteral(" You must select one variable !"));
    return;
  }
  // List rows are 0-based, while the type check and the column read take 1-based variables; the
  // record lookup further down still uses the row itself.
  const int variable = row + 1;
  if (!is_numeric_variable(*doc, variable)) return;
  // Both series are had before the sheet changes: a shortage leaves it as
  // it was and the dialog open.
  try {
    std::vector<double> x = working_area<double>(static_cast<std::uint64_t>(n));
    // The buffer is sized to the row count beforehand because only a bare pointer is passed.
    if (!m_view->GetColumnData(variable, x.data())) return;
    const DataSheetVariableRecord& record = doc->GetVariableRecord(row);
    const int step = static_cast<int>(lag);
    const std::vector<double> y =
        m_kind == Kind::Differences ? lag_differences(x, step, record) : moving_average(x, step, record);
    // An empty name field would make a variable without a name, which no
    // command file can refer to: the result takes the proposed name instead.
    std::string name = m_name->text().toLatin1().toStdString();
    if (name.empty()) name = proposed_result_name(*doc);
    // The name is cut to 8 characters in there, and a text variable already bearing it causes a
    // refusal; the dialog then stays open.
    if (!store_result_column(*m_view, name, y)) return;
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return;
  }
  // Reached only after the column is stored, so a failed run keeps the undo history.
  note_sheet_change(*m_view);
  QDialog::accept();
}
