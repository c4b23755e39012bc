/*
 * Changes which grid rows are selected, by one of seven options numbered 96 to 102. OnOption
 * records the choice in m_option and update_enabling greys out the controls it does not use;
 * accept, run by the OK button, then switches on m_option and does the work. For the formula
 * option, OnApply can compose the text from the filter rows, but run_formula parses whatever
 * stands in the formula box, typed or composed. Option 98 is different: its own dialog selects the
 * rows as soon as the option is clicked.
 */
#include "datasheet/use_data_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datasheet/cell_number_text.h"
#include "datasheet/data_access.h"
#include "datasheet/default_files.h"
#include "datasheet/grid_column_source.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/grid_view.h"
#include "datasheet/select_by_number_dialog.h"
#include "datasheet/transform_dialog.h"
#include "platform/atomic_write.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "services/number_checks.h"
#include "services/small_dialogs.h"

namespace {

// The combo box index is the meaning used by OnApply: 0 is no function, 1 to 4 take several
// variables, and those from 5 on take one. Adding or moving a name means adjusting those tests.
const char* const kFunctions[] = {"None", "MEAN", "MIN", "MAX",  "SUM",  "Z",    "ABS",  "EXP",
                                  "INT",  "LN",   "LOG", "RANK", "SIGN", "SQRT", "RNDU", "RNDG",
                                  "SEQ",  "SIN",  "COS", "TAN",  "ASIN", "ACOS", "ATAN"};
// Runs parallel to kOperators: index 2, "Greater than", is written as ">". Both lists must keep
// the same order.
const char* const kOperatorNames[] = {"Equal to",  "Not equal to",     "Greater than",
                                      "less than", "Greater or equal", "less or equal"};
const char* const kOperators[] = {"==", "!=", ">", "<", ">=", "<="};
// Indexed by the condition combo boxes, whose items are added as "and", then "or".
const char* const kConditions[] = {"&&", "||"};

}  // namespace

QString CdlgGridDataUse::filter_value_text(double value) {
  char buffer[64];
  // For example, 2.5 gives "2.50", which reads back equal and is kept, while 0.125 cannot survive
  // two decimals and takes the shortest text. A number too long for the buffer is cut short by
  // snprintf, so it fails the comparison and takes the second way as well.
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  double back = 0.0;
  if (parse_cell_number(buffer, &back) && back == value) return QString::fromLatin1(buffer);
  return QString::fromStdString(shortest_number_text(value));
}

CdlgGridDataUse::CdlgGridDataUse(CZAVGridView* view, QWidget* parent) : QDialog(parent), m_view(view) {
  setWindowTitle(QStringLiteral("Case Selection Specification"));
  auto* layout = new QVBoxLayout(this);
  auto* options = new QGroupBox(QStringLiteral("Case Selection Options"), this);
  auto* ol = new QGridLayout(options);
  const char* const texts[7] = {"Reset or unselect all cases",
                                "Reverse selection/unselection of cases",
                                "Select cases from case list",
                                "Select all odd cases",
                                "Select complete cases only",
                                "Randomly select half of the cases",
                                "Select cases based on following formula"};
  for (int i = 0; i < 7; ++i) {
    m_options[i] = new QRadioButton(QString::fromLatin1(texts[i]), options);
    ol->addWidget(m_options[i], i, 0);
    // Button i stands for option 96 + i. The clicked signal comes from the user and not from
    // setChecked, so the setChecked calls in OnOption do not lead back here.
    connect(m_options[i], &QRadioButton::clicked, this, [this, i] { OnOption(96 + i); });
  }
  ol->addWidget(new QLabel(QStringLiteral("Seed:"), options), 5, 1);
  m_seed = new QLineEdit(QStringLiteral("1234"), options);
  ol->addWidget(m_seed, 5, 2);
  layout->addWidget(options);
  m_formula = new QPlainTextEdit(this);
  layout->addWidget(m_formula);
  auto* filters = new QGroupBox(QStringLiteral("Case selection filters"), this);
  auto* fl = new QGridLayout(filters);
  const char* const heads[] = {"Filter", "Function", "Variable", "Operator", "Value", "Condition"};
  for (int c = 0; c < 6; ++c) fl->addWidget(new QLabel(QString::fromLatin1(heads[c]), filters), 0, c);
  // Without a view or document the dialog still opens, with empty variable lists; accept then ends
  // as a rejection.
  const CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  for (int k = 0; k < 4; ++k) {
    m_switch[k] = new QCheckBox(QString::number(k + 1), filters);
    m_function[k] = new QComboBox(filters);
    for (const char* f : kFunctions) m_function[k]->addItem(QString::fromLatin1(f));
    m_variables[k] = new QListWidget(filters);
    m_variables[k]->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (doc)
      for (int v = 0; v < doc->GetVariableCount(); ++v) m_variables[k]->addItem(doc->GetVariableNameText(v));
    m_operator[k] = new QComboBox(filters);
    for (const char* o : kOperatorNames) m_operator[k]->addItem(QString::fromLatin1(o));
    m_value[k] = new QLineEdit(filters);
    fl->addWidget(m_switch[k], k + 1, 0);
    fl->addWidget(m_function[k], k + 1, 1);
    fl->addWidget(m_variables[k], k + 1, 2);
    fl->addWidget(m_operator[k], k + 1, 3);
    fl->addWidget(m_value[k], k + 1, 4);
    // Condition k joins filter row k to row k + 1, so the last row has none.
    if (k < 3) {
      m_condition[k] = new QComboBox(filters);
      m_condition[k]->addItem(QStringLiteral("and"));
      m_condition[k]->addItem(QStringLiteral("or"));
      fl->addWidget(m_condition[k], k + 1, 5);
    }
    connect(m_switch[k], &QCheckBox::clicked, this, [this, k] { OnFilterSwitch(k); });
  }
  layout->addWidget(filters);
  m_apply = new QPushButton(QStringLiteral("Apply"), this);
  layout->addWidget(m_apply);
  connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // setChecked does not emit clicked, so OnOption does not run here. The button agrees with
  // m_option's initial 96, and the enabling has to be worked out by hand.
  m_options[0]->setChecked(true);
  update_enabling();
}

// Works out every enabled state afresh from m_option and the check boxes, so it can be called
// after any change, in any order.
void CdlgGridDataUse::update_enabling() {
  const bool formula = m_option == 102;
  m_seed->setEnabled(m_option == 101);
  m_formula->setEnabled(formula);
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    m_switch[k]->setEnabled(formula);
    // A row keeps its tick while another option is chosen, but it counts as on only under the
    // formula option.
    const bool on = formula && m_switch[k]->isChecked();
    any = any || on;
    for (QWidget* w : {static_cast<QWidget*>(m_function[k]), static_cast<QWidget*>(m_variables[k]),
                       static_cast<QWidget*>(m_operator[k]), static_cast<QWidget*>(m_value[k])})
      w->setEnabled(on);
    // The joiner in front of row k follows row k, the later of the two rows it connects.
    if (k > 0) m_condition[k - 1]->setEnabled(on);
  }
  m_apply->setEnabled(any);
}

void CdlgGridDataUse::OnOption(int option) {
  m_option = option;
  for (int i = 0; i < 7; ++i) m_options[i]->setChecked(96 + i == option);
  update_enabling();
  if (option == 98) {
    // The case-number dialog selects the rows itself; its OK ends this
    // dialog too.
    CSelectByNumber byNumber(m_view, this);
    // The qualified call goes past this class's accept, whose switch has nothing to do for this
    // option. If the inner dialog is cancelled, this one stays open with option 98 still set.
    if (run_modal(byNumber) == QDialog::Accepted) QDialog::accept();
  }
}

void CdlgGridDataUse::OnFilterSwitch(int /*row*/) { update_enabling(); }

bool CdlgGridDataUse::OnApply() {
  QString parts[4];
  int on = 0;
  // This first pass only checks. The second pass builds, so a failing row leaves the formula box
  // as it was.
  for (int k = 0; k < 4; ++k) {
    if (!m_switch[k]->isChecked()) continue;
    const int f = m_function[k]->currentIndex();
    QStringList chosen;
    for (int v = 0; v < m_variables[k]->count(); ++v)
      if (m_variables[k]->item(v)->isSelected()) chosen << m_variables[k]->item(v)->text();
    QString message;
    // Rows are numbered from 1 in the messages: MEAN with one variable in the second row gives
    // "Function 2 requires multiple variables."
    if (f >= 1 && f <= 4 && chosen.size() < 2)
      message = QStringLiteral("Function %1 requires multiple variables.").arg(k + 1);
    else if ((f < 1 || f > 4) && chosen.size() > 1)
      message = QStringLiteral("Function %1 requires single variable.").arg(k + 1);
    // These two checks come last because they overwrite the message chosen above. With MEAN and
    // nothing selected the user reads about the missing variable, and an empty value takes
    // precedence over everything else.
    if (chosen.isEmpty()) message = QStringLiteral("No variable is selected in Filter %1.").arg(k + 1);
    if (m_value[k]->text().isEmpty()) message = QStringLiteral("Value in Filter %1 is empty. ").arg(k + 1);
    if (!message.isEmpty()) {
      message_box(message);
      return false;
    }
  }
  for (int k = 0; k < 4; ++k) {
    if (!m_switch[k]->isChecked()) continue;
    const int f = m_function[k]->currentIndex();
    const QString op = QString::fromLatin1(kOperators[std::max(0, m_operator[k]->currentIndex())]);
    const QString v = filter_value_text(leading_number_value(m_value[k]->text().toLatin1().toStdString()));
    const QListWidgetItem* caret = m_variables[k]->currentItem();
    const QString variable = caret ? caret->text() : QString();
    if (f <= 0) {
      // Variable AGE, operator ">" and value 30 give "AGE>30.00". The three-argument form of arg
      // fills the places in one pass, so a percent sign in a variable name is not taken for a
      // place marker.
      parts[k] = (k == 3 ? QStringLiteral("(%1%2%3)") : QStringLiteral("%1%2%3")).arg(variable, op, v);
    } else if (f <= 4) {
      QStringList chosen;
      for (int i = 0; i < m_variables[k]->count(); ++i)
        if (m_variables[k]->item(i)->isSelected()) chosen << m_variables[k]->item(i)->text();
      // With X and Y selected, MEAN, ">=" and 3 give "MEAN(X,Y)>=3.00".
      parts[k] = QStringLiteral("%1(%2)%3%4")
                     .arg(QString::fromLatin1(kFunctions[f]), chosen.join(QLatin1Char(',')), op, v);
    } else {
      // The language's natural logarithm is LOG.
      const QString name = f == 9 ? QStringLiteral("LOG") : QString::fromLatin1(kFunctions[f]);
      parts[k] = QStringLiteral("%1(%2)%3%4").arg(name, variable, op, v);
    }
  }
  // Only a leading run of switched-on rows enters the formula.
  while (on < 4 && m_switch[on]->isChecked()) ++on;
  // The parts are chained from left to right without grouping: "X>1.00", "or" and "Y<2.00" become
  // "X>1.00||Y<2.00".
  QString condition = parts[0];
  for (int k = 1; k < on; ++k)
    condition += QString::fromLatin1(kConditions[std::max(0, m_condition[k - 1]->currentIndex())]) + parts[k];
  // Rows that meet the condition get 1 in V888, the value that run_formula looks for.
  m_formula->setPlainText(QStringLiteral("if(%1) V888=1; else V888=0;").arg(condition));
  return true;
}

// The complete cases: every column is fetched through the grid (a cell
// being edited is stored first); a numeric cell is missing when it is the
// marker or one of its variable's user-missing codes, a text cell when it is
// empty. False, with the selection cleared, when a column cannot be fetched.
bool CdlgGridDataUse::select_complete_cases() {
  // Expects a view with a document; accept has checked both before calling.
  CZAVGridDoc* doc = m_view->GetDocument();
  const int n = doc->GetRowCount();
  clear_grid_row_selection(m_view);
  // Each row starts as complete, and one missing cell in any column is enough to rule it out. With
  // no variables at all, every row therefore stays complete.
  std::vector<bool> incomplete(static_cast<std::size_t>(n), false);
  std::vector<double> numbers(static_cast<std::size_t>(n));
  std::vector<char> texts;
  for (int c = 1; c <= doc->GetVariableCount(); ++c) {
    const DataSheetVariableRecord& rec = doc->GetVariableRecord(c - 1);
    if (rec.is_string()) {
      // A column of width 0 holds only empty texts.
      const std::size_t w = static_cast<std::size_t>(std::max(rec.width, 0));
      // The texts lie end to end, w bytes each: with w = 8, row 3 starts at byte 16. A zero first
      // byte means an empty text. At least one byte is allocated, so data() points at real storage
      // even without rows or width.
      texts.assign(std::max<std::size_t>(w * static_cast<std::size_t>(n), 1), '\0');
      if (!m_view->GetColumnData(c, texts.data())) return false;
      for (int r = 1; r <= n; ++r)
        if (w == 0 || texts[(r - 1) * w] == '\0') incomplete[r - 1] = true;
      continue;
    }
    if (!m_view->GetColumnData(c, numbers.data())) return false;
    for (int r = 1; r <= n; ++r)
      if (is_missing_value(numbers[r - 1], rec)) incomplete[r - 1] = true;
  }
  for (int r = 1; r <= n; ++r)
    if (!incomplete[r - 1]) select_grid_rows(m_view, r, r);
  return true;
}

// Half the cases at random: s <- 16807 s mod (2^31 - 1) (Park and Miller,
// 1988), case floor(n s / 2^31) + 1, until n / 2 different cases are marked.
void CdlgGridDataUse::select_random_half() {
  const int n = m_view->GetDocument()->GetRowCount();
  // Cleared ahead of the seed check, so a refused seed leaves no row selected.
  clear_grid_row_selection(m_view);
  const QString text = m_seed->text();
  constexpr double M = 2147483647.0;
  double s = leading_number_value(text.toLatin1().toStdString());
  // A multiple of M must be refused: s would become 0 and stay 0, each draw would give case 1, and
  // the loop below would never reach a second case.
  if (!check_nonnegative_number(text) || std::fmod(s, M) == 0.0) {
    message_box(QStringLiteral("RandomSeed is not decimal number!"));
    return;
  }
  std::vector<bool> marked(static_cast<std::size_t>(n), false);
  // The half is rounded down: 7 cases mark 3, and with 0 or 1 cases the loop does not run.
  int k = n / 2, count = 0;
  while (count < k) {
    // Once s is below M, the product stays far under 2^53, so double arithmetic is exact. With
    // seed 1234 and n = 10, s is first 20739838, giving case 1, then 682106452, giving case 4.
    s = std::fmod(16807.0 * s, M);
    const int c = static_cast<int>(std::floor(n * s / (M + 1.0))) + 1;
    // A case drawn before is not counted again; the loop just draws the next one.
    if (c >= 1 && c <= n && !marked[c - 1]) {
      marked[c - 1] = true;
      ++count;
    }
  }
  for (int r = 1; r <= n; ++r)
    if (marked[r - 1]) select_grid_rows(m_view, r, r);
}

void CdlgGridDataUse::run_formula() {
  const QString typed = m_formula->toPlainText();
  if (typed.isEmpty()) {
    message_box(QStringLiteral("No variable selection is specified."));
    return;
  }
  const QString text = formula_for_parser(typed);
  // Kept apart from the Transform dialog's default file, so the two do not overwrite each other's
  // formula.
  const QString keep = default_file_path(QStringLiteral("&&default&useformula.zvu"));
  if (!write_file_atomically(keep, text.toLatin1())) {
    message_box(text_cannot_save_file(keep));
    return;
  }
  CZAVGridDoc* doc = m_view->GetDocument();
  GridColumnSource source(m_view);
  DevuriYaccClass parser(text.toLatin1().toStdString(), doc->GetRowCount(), doc->GetVariableCount(), 0,
                         &source);
  // The selection is changed here only after parse has returned, so a faulty formula leaves it as
  // it was.
  try {
    parser.parse();
  } catch (const SSException& e) {
    message_box(QString::fromLatin1(e.message().c_str()));
    return;
  }
  // Each update clears the selection first, so the last variable in the list decides. The values
  // are only read: V888 is not added to the sheet as a column.
  for (const CUpdateTab& u : parser.updates()) {
    clear_grid_row_selection(m_view);
    for (int r = 1; r <= doc->GetRowCount() && r <= u.count; ++r)
      if (u.values[r - 1] == 1.0) select_grid_rows(m_view, r, r);
  }
  m_view->Repaint(true);
}

void CdlgGridDataUse::accept() {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc) return QDialog::reject();
  const int n = doc->GetRowCount();
  switch (m_option) {
    case 96:
      clear_grid_row_selection(m_view);
      break;
    case 97: {
      const std::vector<int> rows = selected_grid_rows(m_view);
      // Reversing an empty selection is selecting every row, done in one call.
      if (rows.empty()) {
        select_grid_rows(m_view, 1, n);
      } else {
        // The old selection has to be copied before it is cleared. With 5 rows and 2 and 3
        // selected, rows 1, 4 and 5 end up selected.
        std::vector<bool> was(static_cast<std::size_t>(n), false);
        for (int r : rows) was[r - 1] = true;
        clear_grid_row_selection(m_view);
        for (int r = 1; r <= n; ++r)
          if (!was[r - 1]) select_grid_rows(m_view, r, r);
      }
      break;
    }
    // CSelectByNumber has selected the rows already, or was cancelled; either way the selection
    // stays as it is.
    case 98:
      break;
    case 99:
      clear_grid_row_selection(m_view);
      for (int r = 1; r <= n; r += 2) select_grid_rows(m_view, r, r);
      break;
    case 100:
      // Returning without QDialog::accept keeps the dialog open when a column could not be
      // fetched.
      if (!select_complete_cases()) return;
      break;
    case 101:
      select_random_half();
      break;
    // Option 102, the formula, is the one left over.
    default:
      run_formula();
      break;
  }
  QDialog::accept();
}
