/*
 * Leads the user through up to three modal dialogs and gathers a factor model as plain lists of
 * names and column numbers. Steps 1 and 2 keep their accepted answers in vectors whose index
 * equals the row of the list that shows them, so vectors and list must change together; step 3
 * keeps its answers in the list itself until OK. A factor travels between the steps as one text of
 * name, hyphen and label, and later steps compare that whole text. The caller's request is written
 * only after the last dialog shown has been accepted.
 */
#include "diagram/dgm_factor_model_wizard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "datasheet/grid_doc.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"

namespace dc = dialog_controls;
using section_parts::selected_rows;

namespace {

// The part before the first hyphen: "F1-Verbal" gives "F1". A text without a hyphen comes back
// whole, because find then returns npos and substr takes everything.
std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('-')); }

// Latin-1 here matches the toLatin1 calls that read texts back from the widgets, so an entry shown
// in a list still compares equal to the stored string.
QString q(const std::string& s) { return QString::fromLatin1(s.c_str()); }

// The step's explanation in its group box, and Next (or OK) and Cancel.
QGridLayout* step_frame(QDialog* d, const QString& title, const QString& group, const QStringList& lines,
                        const QString& next) {
  d->setWindowTitle(title);
  auto* layout = new QVBoxLayout(d);
  auto* box = new QGroupBox(group, d);
  auto* boxLayout = new QVBoxLayout(box);
  for (const QString& l : lines) boxLayout->addWidget(new QLabel(l, box));
  layout->addWidget(box);
  // The grid goes into the layout while still empty and ahead of the button row. The caller fills
  // it later, and its widgets still appear between the explanation and the buttons.
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* ok = dc::button(d, 1, next);
  QPushButton* cancel = dc::button(d, 2, QStringLiteral("Cancel"));
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  // The slot is virtual, so a dialog that overrides accept, as step 3 does, gets its own version
  // called by this button.
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  return grid;
}

// Replaces the whole content, so row i of the list shows texts[i] afterwards. The handlers rely on
// that match when they turn a selected row into an index.
void fill(QListWidget* list, const std::vector<std::string>& texts) {
  list->clear();
  for (const std::string& t : texts) list->addItem(q(t));
}

}  // namespace

// ---- step 1 ----------------------------------------------------------------------

CdlgDgmModelStep1::CdlgDgmModelStep1(CZAVGridDoc& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet) {
  QGridLayout* grid = step_frame(
      this, QStringLiteral("Factor Model Builder (Step 1 of 3)"),
      QStringLiteral("ZAV Factor Structure Builder"),
      {QStringLiteral("This factor structure builder is the first step of a three-step factor model"),
       QStringLiteral("builder.  You construct a factor structure by adding one or more indicators"),
       QStringLiteral("to each factor.  Use ADD button to add more factor structures.")},
      QStringLiteral("Next"));
  m_variables = dc::list(this, 6, QStringLiteral("Variable List"));
  m_name = dc::edit(this, 8, QStringLiteral("Factor"));
  m_label = dc::edit(this, 22, QStringLiteral("Label"));
  m_pendingList = dc::list(this, 10, QStringLiteral("Indicators"));
  QPushButton* in = dc::button(this, 12, QStringLiteral(">"));
  QPushButton* out = dc::button(this, 25, QStringLiteral("<"));
  m_factorList = dc::list(this, 14, QStringLiteral("Factors"));
  // One factor at a time: both the selection handler below and OnDelete look only at the first
  // selected row.
  m_factorList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_factorIndicators = dc::list(this, 16, QStringLiteral("Indicators"));
  QPushButton* add = dc::button(this, 17, QStringLiteral("Add"));
  QPushButton* del = dc::button(this, 24, QStringLiteral("Del"));
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 0, 0);
  grid->addWidget(m_variables, 1, 0, 4, 1);
  grid->addWidget(in, 2, 1);
  grid->addWidget(out, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Factor"), this), 0, 2);
  grid->addWidget(m_name, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Label"), this), 0, 3);
  grid->addWidget(m_label, 1, 3);
  grid->addWidget(m_pendingList, 2, 2, 3, 2);
  grid->addWidget(add, 1, 4);
  grid->addWidget(del, 2, 4);
  auto* components = dc::group(this, 0, QStringLiteral("Model Components"));
  auto* cl = new QGridLayout(components);
  cl->addWidget(new QLabel(QStringLiteral("Factors"), components), 0, 0);
  cl->addWidget(m_factorList, 1, 0);
  cl->addWidget(new QLabel(QStringLiteral("Indicators"), components), 0, 1);
  cl->addWidget(m_factorIndicators, 1, 1);
  grid->addWidget(components, 1, 5, 4, 1);
  // Row i holds the sheet's variable i, which lets OnChooseIndicators store the selected row
  // numbers directly as column numbers.
  for (int i = 0; i < sheet.GetVariableCount(); ++i) m_variables->addItem(sheet.GetVariableNameText(i));
  ProposeName();
  connect(in, &QPushButton::clicked, this, [this] { OnChooseIndicators(); });
  connect(out, &QPushButton::clicked, this, [this] { OnRemoveIndicators(); });
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(m_factorList, &QListWidget::itemSelectionChanged, this, [this] {
    const std::vector<int> rows = selected_rows(m_factorList);
    // The selection may be empty, and a row may have no indicator set behind it; in both cases the
    // indicators on display stay as they are.
    if (!rows.empty() && rows.front() < static_cast<int>(m_indicatorSets.size()))
      ShowNames(m_factorIndicators, m_indicatorSets[static_cast<std::size_t>(rows.front())]);
  });
}

// Name and label get the same text, for example "F3" when m_nNextFactor is 3. The counter follows
// the Add and Del buttons and ignores what the user typed, and even "F1" is long enough to meet
// OnAdd's minimum of two characters for a label.
void CdlgDgmModelStep1::ProposeName() {
  const QString f = QStringLiteral("F%1").arg(m_nNextFactor);
  m_name->setText(f);
  m_label->setText(f);
}

void CdlgDgmModelStep1::ShowNames(QListWidget* list, const std::vector<int>& columns) {
  list->clear();
  for (int c : columns) list->addItem(m_sheet.GetVariableNameText(c));
}

// The selection replaces the pending indicators instead of adding to them: choosing rows 0 and 2
// and then row 4 leaves only column 4. With nothing selected the earlier choice is kept.
void CdlgDgmModelStep1::OnChooseIndicators() {
  const std::vector<int> rows = selected_rows(m_variables);
  if (rows.empty()) {
    message_box(str::kNoFactorIndicators);
    return;
  }
  m_pending = rows;
  ShowNames(m_pendingList, m_pending);
}

void CdlgDgmModelStep1::OnRemoveIndicators() {
  const std::vector<int> rows = selected_rows(m_pendingList);
  if (rows.empty()) {
    message_box(str::kNoFactorIndicators);
    return;
  }
  // Erases from the back so that the positions still to be erased stay valid. With four pending
  // columns and rows 1 and 3 selected, position 3 goes first and then 1, leaving the first and
  // third. This needs the rows in ascending order.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(*it));
  ShowNames(m_pendingList, m_pending);
}

void CdlgDgmModelStep1::OnAdd() {
  const std::string name = m_name->text().toLatin1().toStdString();
  const std::string label = m_label->text().toLatin1().toStdString();
  // The checks run in a fixed order and only the first failure is reported; 0 means accepted.
  // Uniqueness looks at the name alone, so "F1-Verbal" and "F1-Math" clash although their labels
  // differ. Until all the checks pass nothing is stored and the user's input stays in the fields.
  int refusal = 0;
  if (m_pendingList->count() == 0)
    refusal = str::kNoFactorIndicators;
  else if (name.empty() || (name[0] != 'F' && name[0] != 'f'))
    refusal = str::kFactorNameNotF;
  else if (CZAVDgmControler::CodeNameTag(name) <= 0)
    refusal = str::kFactorTagNotPositive;
  else if (label.size() < 2)
    refusal = str::kFactorLabelTooShort;
  else if (std::any_of(m_factors.begin(), m_factors.end(),
                       [&](const std::string& e) { return name_of(e) == name; }))
    refusal = str::kFactorNameNotUnique;
  if (refusal) {
    message_box(refusal);
    return;
  }
  // Both vectors grow together, so factor k always has its indicators at m_indicatorSets[k]. The
  // name and label are joined here into the text the next steps receive.
  m_factors.push_back(name + "-" + label);
  m_indicatorSets.push_back(m_pending);
  {
    // The selection handler stays silent while the row is added; the indicators of the new factor
    // are put on display directly afterwards.
    const QSignalBlocker quiet(m_factorList);
    m_factorList->addItem(q(m_factors.back()));
  }
  // Has to come before m_pending is cleared, since it shows the columns just stored.
  ShowNames(m_factorIndicators, m_pending);
  m_pending.clear();
  m_pendingList->clear();
  ++m_nNextFactor;
  ProposeName();
}

void CdlgDgmModelStep1::OnDelete() {
  const std::vector<int> rows = selected_rows(m_factorList);
  if (rows.empty()) {
    message_box(str::kNoFactorToDelete);
    return;
  }
  // The selected row is also the index into both vectors. They are shortened at the same position,
  // otherwise the factors behind it would be paired with the wrong indicators.
  const auto k = static_cast<std::ptrdiff_t>(rows.front());
  m_factors.erase(m_factors.begin() + k);
  m_indicatorSets.erase(m_indicatorSets.begin() + k);
  {
    const QSignalBlocker quiet(m_factorList);
    // takeItem hands the item over to the caller, so it has to be deleted here. Signals are held
    // meanwhile, and the indicator display is emptied by hand below.
    delete m_factorList->takeItem(rows.front());
  }
  m_factorIndicators->clear();
  --m_nNextFactor;
}

// ---- step 2 ----------------------------------------------------------------------

CdlgDgmModelStep2::CdlgDgmModelStep2(const std::vector<std::string>& factors, QWidget* parent)
    : QDialog(parent), m_factors(factors) {
  QGridLayout* grid = step_frame(
      this, QStringLiteral("Factor Model Builder (Step 2 of 3)"),
      QStringLiteral("ZAV Structural Equations Builder"),
      {QStringLiteral("This Structural Equations Builder is the second step of a three-step factor "),
       QStringLiteral("model builder.  Go to NEXT button if you do not have any structural equations"),
       QStringLiteral("or factor regressions.  Use ADD button to add more structural equations.")},
      QStringLiteral("Next"));
  m_factorList = dc::list(this, 6, QStringLiteral("Factor List"));
  m_predictedEdit = dc::edit(this, 8, QStringLiteral("Predicted Factor"));
  QPushButton* choosePredicted = dc::button(this, 11, QStringLiteral(">"));
  m_pendingList = dc::list(this, 10, QStringLiteral("Factor predictors"));
  QPushButton* in = dc::button(this, 12, QStringLiteral(">"));
  QPushButton* out = dc::button(this, 23, QStringLiteral("<"));
  m_equations = dc::list(this, 14, QStringLiteral("Predicted Factors"));
  // Single selection again, because showing the predictors and deleting an equation both work on
  // one row.
  m_equations->setSelectionMode(QAbstractItemView::SingleSelection);
  m_equationPredictors = dc::list(this, 16, QStringLiteral("Predictors"));
  QPushButton* add = dc::button(this, 17, QStringLiteral("Add"));
  QPushButton* del = dc::button(this, 21, QStringLiteral("Del"));
  grid->addWidget(new QLabel(QStringLiteral("Factor List"), this), 0, 0);
  grid->addWidget(m_factorList, 1, 0, 4, 1);
  grid->addWidget(choosePredicted, 1, 1);
  grid->addWidget(in, 3, 1);
  grid->addWidget(out, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Predicted Factor"), this), 0, 2);
  grid->addWidget(m_predictedEdit, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Factor predictors"), this), 2, 2);
  grid->addWidget(m_pendingList, 3, 2, 2, 1);
  grid->addWidget(add, 1, 3);
  grid->addWidget(del, 2, 3);
  auto* equations = dc::group(this, 0, QStringLiteral("Structural Equations"));
  auto* el = new QGridLayout(equations);
  el->addWidget(new QLabel(QStringLiteral("Predicted Factors"), equations), 0, 0);
  el->addWidget(m_equations, 1, 0);
  el->addWidget(new QLabel(QStringLiteral("Predictors"), equations), 0, 1);
  el->addWidget(m_equationPredictors, 1, 1);
  grid->addWidget(equations, 1, 4, 4, 1);
  // Filled in the order of m_factors, so a selected row can serve as an index into that vector in
  // ShowPending.
  fill(m_factorList, factors);
  connect(choosePredicted, &QPushButton::clicked, this, [this] { OnChoosePredicted(); });
  connect(in, &QPushButton::clicked, this, [this] { OnChoosePredictors(); });
  connect(out, &QPushButton::clicked, this, [this] { OnRemovePredictors(); });
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(m_equations, &QListWidget::itemSelectionChanged, this, [this] {
    const std::vector<int> rows = selected_rows(m_equations);
    if (!rows.empty() && rows.front() < static_cast<int>(m_predictorSets.size()))
      fill(m_equationPredictors, m_predictorSets[static_cast<std::size_t>(rows.front())]);
  });
}

// Rebuilds the list from m_pending, which holds positions in step 1's factor list and not texts.
// The handlers change m_pending first and then call this.
void CdlgDgmModelStep2::ShowPending() {
  m_pendingList->clear();
  for (int p : m_pending) m_pendingList->addItem(q(m_factors[static_cast<std::size_t>(p)]));
}

// Exactly one factor may be on the left side of an equation, so none and several selected give
// different messages. The full entry with its label is copied, as OnAdd looks for the full entry
// among the factors.
void CdlgDgmModelStep2::OnChoosePredicted() {
  const std::vector<int> rows = selected_rows(m_factorList);
  if (rows.size() != 1) {
    message_box(rows.empty() ? str::kNoFactorSelected : str::kOnePredictedFactor);
    return;
  }
  m_predictedEdit->setText(m_factorList->item(rows.front())->text());
}

void CdlgDgmModelStep2::OnChoosePredictors() {
  const std::vector<int> rows = selected_rows(m_factorList);
  if (rows.empty()) {
    message_box(str::kNoFactorPredictorSelected);
    return;
  }
  // Appends to what is already pending, unlike the choice of indicators in step 1, so a set of
  // predictors can be built up in several picks.
  m_pending.insert(m_pending.end(), rows.begin(), rows.end());
  ShowPending();
}

void CdlgDgmModelStep2::OnRemovePredictors() {
  const std::vector<int> rows = selected_rows(m_pendingList);
  if (rows.empty()) {
    message_box(str::kNoFactorPredictorSelected);
    return;
  }
  // Goes backwards so that earlier erasures do not shift the later ones. The bounds check matters
  // because OnAdd empties m_pending but leaves the rows on display; a row without a position in
  // m_pending is skipped, and ShowPending then brings the list in line.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it < static_cast<int>(m_pending.size())) m_pending.erase(m_pending.begin() + *it);
  ShowPending();
}

void CdlgDgmModelStep2::OnAdd() {
  const std::string text = m_predictedEdit->text().toLatin1().toStdString();
  // The predicted factor may also be typed, so it is compared with the complete entries: "F2"
  // alone is refused when the factor is "F2-Math". Each factor can be predicted by one equation
  // only, which run_factor_model_wizard counts on when it compares the sizes of the two lists.
  int refusal = 0;
  if (text.empty())
    refusal = str::kNoPredictedFactor;
  else if (std::find(m_predicted.begin(), m_predicted.end(), text) != m_predicted.end())
    refusal = str::kFactorNameNotUnique;
  else if (std::find(m_factors.begin(), m_factors.end(), text) == m_factors.end())
    refusal = str::kPredictedNotAFactor;
  else if (m_pendingList->count() == 0)
    refusal = str::kNoFactorPredictor;
  if (refusal) {
    message_box(refusal);
    return;
  }
  m_predicted.push_back(text);
  std::vector<std::string> set;
  // The predictors are taken as texts from the rows on display and not from m_pending, so the
  // stored set is exactly what the user sees.
  for (int i = 0; i < m_pendingList->count(); ++i)
    set.push_back(m_pendingList->item(i)->text().toLatin1().toStdString());
  m_predictorSets.push_back(set);
  {
    const QSignalBlocker quiet(m_equations);
    m_equations->addItem(q(text));
  }
  fill(m_equationPredictors, set);
  m_pending.clear();
}

void CdlgDgmModelStep2::OnDelete() {
  const std::vector<int> rows = selected_rows(m_equations);
  if (rows.empty()) {
    message_box(str::kNoEquationSelected);
    return;
  }
  // One row stands for one equation, so its predicted factor and its set of predictors are removed
  // at the same index.
  const auto k = static_cast<std::ptrdiff_t>(rows.front());
  m_predicted.erase(m_predicted.begin() + k);
  m_predictorSets.erase(m_predictorSets.begin() + k);
  {
    const QSignalBlocker quiet(m_equations);
    delete m_equations->takeItem(rows.front());
  }
  m_equationPredictors->clear();
}

// ---- step 3 ----------------------------------------------------------------------

CdlgDgmModelStep3::CdlgDgmModelStep3(const std::vector<std::string>& factors,
                                     const std::vector<std::string>& predicted, QWidget* parent)
    : QDialog(parent) {
  QGridLayout* grid =
      step_frame(this, QStringLiteral("Factor Model Builder (Step 3 of 3)"),
                 QStringLiteral("ZAV Factor Correlation Builder"),
                 {QStringLiteral("This Factor Correlation Builder is the last step of a three "),
                  QStringLiteral("steps factor model builder.  Click OK button if you are done"),
                  QStringLiteral("specifying factor correlations.")},
                 QStringLiteral("OK"));
  m_independent = dc::list(this, 6, QStringLiteral("Independent factors"));
  m_pairs = dc::list(this, 10, QStringLiteral("Factor correlations"));
  QPushButton* all = dc::button(this, 11, QStringLiteral("All"));
  QPushButton* in = dc::button(this, 30, QStringLiteral(">"));
  QPushButton* out = dc::button(this, 13, QStringLiteral("<"));
  grid->addWidget(new QLabel(QStringLiteral("Independent factors"), this), 0, 0);
  grid->addWidget(m_independent, 1, 0, 3, 1);
  grid->addWidget(all, 1, 1);
  grid->addWidget(in, 2, 1);
  grid->addWidget(out, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Factor correlations"), this), 0, 2);
  grid->addWidget(m_pairs, 1, 2, 3, 1);
  // Only factors that no equation predicts are offered. With F1, F2 and F3 and an equation for F3,
  // the list shows F1 and F2. The texts match because step 2 accepts a predicted factor only when
  // it equals a complete entry.
  for (const std::string& f : factors)
    if (std::find(predicted.begin(), predicted.end(), f) == predicted.end()) m_independent->addItem(q(f));
  connect(all, &QPushButton::clicked, this, [this] { OnAll(); });
  connect(in, &QPushButton::clicked, this, [this] { OnChoose(); });
  connect(out, &QPushButton::clicked, this, [this] { OnRemove(); });
}

// Labels are dropped for the pair: "F1-Verbal" and "F2-Math" give "(F1,F2)". The search for an
// existing pair ignores case but not order, so "(F2,F1)" would count as a new one; callers should
// pass the factors in list order.
void CdlgDgmModelStep3::AddPair(const QString& a, const QString& b, bool unlessPresent) {
  const QString pair =
      QStringLiteral("(%1,%2)").arg(a.section(QLatin1Char('-'), 0, 0), b.section(QLatin1Char('-'), 0, 0));
  if (unlessPresent)
    for (int i = 0; i < m_pairs->count(); ++i)
      if (m_pairs->item(i)->text().compare(pair, Qt::CaseInsensitive) == 0) return;
  m_pairs->addItem(pair);
}

void CdlgDgmModelStep3::OnAll() {
  m_pairs->clear();
  if (m_independent->count() < 2) {
    message_box(str::kCorrelateTwoFactors);
    return;
  }
  // Each factor is paired with those below it, so no factor meets itself and no pair comes twice:
  // three factors give (F1,F2), (F1,F3) and (F2,F3). The list was emptied above, which is why
  // AddPair need not look for duplicates.
  for (int i = 0; i < m_independent->count(); ++i)
    for (int j = i + 1; j < m_independent->count(); ++j)
      AddPair(m_independent->item(i)->text(), m_independent->item(j)->text(), false);
}

void CdlgDgmModelStep3::OnChoose() {
  const std::vector<int> rows = selected_rows(m_independent);
  if (rows.size() < 2) {
    message_box(str::kSelectTwoFactors);
    return;
  }
  // Pairs up the selected factors only and keeps the pairs already listed, so repeated choices can
  // overlap; AddPair leaves out those present.
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = i + 1; j < rows.size(); ++j)
      AddPair(m_independent->item(rows[i])->text(), m_independent->item(rows[j])->text(), true);
}

void CdlgDgmModelStep3::OnRemove() {
  const std::vector<int> rows = selected_rows(m_pairs);
  if (rows.empty()) {
    message_box(str::kNoCorrelationSelected);
    return;
  }
  // Removes from the bottom up, since taking a row moves the ones below it. Each taken item
  // belongs to the caller and is deleted.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) delete m_pairs->takeItem(*it);
}

// Copies the pairs out of the widget before the dialog closes; until then the list is their only
// store. An empty list is accepted and means no correlations.
void CdlgDgmModelStep3::accept() {
  m_correlations.clear();
  for (int i = 0; i < m_pairs->count(); ++i)
    m_correlations.push_back(m_pairs->item(i)->text().toLatin1().toStdString());
  QDialog::accept();
}

// ---- the three steps -------------------------------------------------------------

bool run_factor_model_wizard(CZAVGridDoc& sheet, FactorModelRequest& request, QWidget* parent) {
  CdlgDgmModelStep1 step1(sheet, parent);
  if (run_modal(step1) != QDialog::Accepted) return false;
  // Step 2 keeps a reference to step 1's factors and does not copy them, so step1 has to stay
  // alive as long as step2 does.
  CdlgDgmModelStep2 step2(step1.m_factors, parent);
  if (run_modal(step2) != QDialog::Accepted) return false;
  std::vector<std::string> correlations;
  // Step 3 needs two factors without an equation. Three factors and one equation give 3 >= 3 and
  // the step is shown; two factors and one equation give 2 >= 3 and it is skipped, leaving the
  // correlations empty. Adding on the right avoids a subtraction of unsigned sizes that could wrap
  // around.
  if (step1.m_factors.size() >= step2.m_predicted.size() + 2) {
    CdlgDgmModelStep3 step3(step1.m_factors, step2.m_predicted, parent);
    if (run_modal(step3) != QDialog::Accepted) return false;
    correlations = step3.m_correlations;
  }
  // Reached only when no step was cancelled, so a cancelled wizard leaves the caller's request as
  // it was.
  request.factors = step1.m_factors;
  request.indicators = step1.m_indicatorSets;
  request.predicted = step2.m_predicted;
  request.predictors = step2.m_predictorSets;
  request.correlations = correlations;
  return true;
}
