/*
 * Shows a group's term table as an editable grid and turns the confirmed text into cells, labels
 * and parameter codes. The constructor fills the grid from the stored cells. accept() first checks
 * all the text, then decides which rows are equations, writes the cells and finally calls
 * MakeListsAndCodes(), which needs the dependent flags and matrix sizes set just before.
 * Everything uses one column order: the constant if present, the factors, the measured variables,
 * and the error term last. cov.hasConstant must therefore be set before the dialog is created.
 */
#include "modeldialogs/equation_grid_dialog.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QVBoxLayout>

#include "documents/sheet_data_header.h"
#include "modeldialogs/dialog_numbers.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/string_table.h"
#include "services/try_grid_wnd.h"

using namespace dialog_controls;
namespace S = SpecificationsRecord;

// A single group has no caption. In a multilevel model the two texts name the levels; otherwise
// the zero-based number is shown from 1, so group number 1 reads "Group 2".
QString GroupTables::caption() const {
  const ModelGroupRecord& r = group.record;
  if (get(r, S::groupsEntered) <= 1) return QString();
  const int number = get(r, S::groupNumber);
  if (get(r, S::multilevelOn)) return load_string(number == 0 ? 11606 : 11607);
  return QStringLiteral("Group %1").arg(number + 1);
}

namespace {

// Rows and columns count from 1 here and from 0 in item(). A cell that was never written has no
// item to colour, so an empty text is stored first to create it.
void colour(CTryGridWnd* grid, int r0, int r1, int c0, int c1, const QColor& c) {
  for (int r = r0; r <= r1; ++r)
    for (int k = c0; k <= c1; ++k) {
      if (!grid->item(r - 1, k - 1)) grid->SetValueRange(r, k, QString());
      grid->item(r - 1, k - 1)->setBackground(QBrush(c));
    }
}

}  // namespace

CEquation::CEquation(GroupTables tables, QWidget* parent) : QDialog(parent), t(tables) {
  setObjectName(QStringLiteral("6401"));
  setWindowTitle(QStringLiteral("Build Equations"));
  auto* layout = new QVBoxLayout(this);
  m_caption = label(this, 17, QString());
  layout->addWidget(m_caption);
  m_grid = named(new CTryGridWnd(this), 5, QStringLiteral("Equations"));
  m_grid->horizontalHeader()->setDefaultSectionSize(56);
  m_grid->setMinimumSize(640, 400);
  layout->addWidget(m_grid);
  m_labels = button(this, 1073, QStringLiteral("Variable Labels"));
  layout->addWidget(m_labels);
  add_ok_cancel(this, layout);
  on_click(m_labels, this, [this](QPushButton*) { OnLabels(); });

  // Opening.
  t.cov.variancesWanted = 0;
  m_caption->setText(t.caption());
  // With 6 variables, 2 factors and a constant, the grid has 8 rows and 10 columns: V999, F1-F2,
  // the six variables and the error column.
  const int nV = t.nV(), nF = t.nF(), m = t.cov.hasConstant, W = nV + nF + m + 1;
  m_grid->SetRowCount(nV + nF);
  m_grid->SetColCount(W);
  labelMode = 1;
  // Writes the default 1 into the error column, so it has to come before the stored cells, which
  // may replace it.
  WriteHeaders(true);
  for (int r = 1; r <= nV + nF; ++r)
    for (int c = 1; c <= W; ++c)
      if (const TermCell* cell = t.table.term(r, c))
        if (cell->is_parameter()) m_grid->SetValueRange(r, c, grid_cell_text(cell->state, cell->value));
  if (nF > 0) {
    colour(m_grid, 1, nV, 1, nF + m, QColor(0, 255, 255));
    colour(m_grid, nV + 1, nV + nF, 1, nF + m, QColor(255, 0, 255));
    // Marks the cells where a measured variable would predict itself.
    for (int i = 1; i <= nV; ++i) colour(m_grid, i, i, nF + m + i, nF + m + i, QColor(200, 200, 200));
  }
  const ModelGroupRecord& r = t.group.record;
  if (get(r, S::multilevelOn) && (static_cast<std::uint32_t>(get(r, S::optionFlags)) & S::kMultilevelMuml) &&
      get(r, S::groupNumber) == 0)
    for (int i = 1; i <= nV; ++i) m_grid->SetValueRange(i, 1, QStringLiteral("0.0"));
}

// Row 0 and column 0 hold the headings. With errorColumn set, the error column is also reset to 1
// in every row, which would wipe out typed values if done after opening.
void CEquation::WriteHeaders(bool errorColumn) {
  const int nV = t.nV(), nF = t.nF(), m = t.cov.hasConstant, W = nV + nF + m + 1;
  // A position in the grid is not a variable number: with variables 2 and 5 selected, the second
  // heading is V5.
  const auto name = [&](int i) {
    const int number = t.map.selectedVariables[static_cast<std::size_t>(i - 1)];
    return labelMode ? QString::fromLatin1(variable_name(t.group, number).c_str())
                     : QStringLiteral("V%1").arg(number);
  };
  if (m) m_grid->SetValueRange(0, 1, QStringLiteral("V999"));
  for (int j = 1; j <= nF; ++j) m_grid->SetValueRange(0, m + j, QStringLiteral("F%1").arg(j));
  for (int i = 1; i <= nV; ++i) m_grid->SetValueRange(0, nF + m + i, name(i));
  m_grid->SetValueRange(0, W, QStringLiteral("E or D"));
  if (errorColumn)
    for (int r = 1; r <= nV + nF; ++r) m_grid->SetValueRange(r, W, QStringLiteral("1"));
  for (int i = 1; i <= nV; ++i) m_grid->SetValueRange(i, 0, name(i));
  for (int j = 1; j <= nF; ++j) m_grid->SetValueRange(nV + j, 0, QStringLiteral("F%1").arg(j));
  m_grid->SetColWidth(0, labelMode ? 72 : 32);
}

void CEquation::OnLabels() {
  labelMode = 1 - labelMode;
  // Only the headings change: what was typed in the error column stays.
  WriteHeaders(false);
  m_labels->setText(labelMode ? QStringLiteral("Variable Labels") : QStringLiteral("Variable Names"));
}

// Reads the grid in three steps: reserved values are refused before any table is touched, then
// each row is classed as dependent or not, and then the cells are written. The classing has to be
// complete first, as it decides whether a row keeps its error term.
void CEquation::accept() {
  const int nV = t.nV(), nF = t.nF(), m = t.cov.hasConstant, W = nV + nF + m + 1;
  // -999 marks a cell without value: it cannot be typed as one.
  for (int r = 1; r <= nV + nF; ++r)
    for (int c = 1; c <= W; ++c)
      if (read_grid_cell(m_grid->GetValueRowCol(r, c), m && c == 1).reserved) {
        message_box(text_reserved_value());
        m_grid->setCurrentCell(r - 1, c - 1);
        return;
      }
  GroupCovarianceTable& cov = t.cov;
  GroupEquationTable& table = t.table;
  cov.dependentFlags.assign(static_cast<std::size_t>(nV + nF + m), 0);
  cov.independentFactors = nF;
  cov.variancesWanted = 1;
  const bool compare = get(t.group.record, EquationBuildSettings::buildType) == 2;
  const auto text = [&](int r, int c) { return m_grid->GetValueRowCol(r, c); };
  int dM = 0, dF = 0;
  // A row is an equation when any predictor cell has text. A measured variable also counts when
  // its error cell was changed from the default 1, so entering * there is enough. When comparing
  // covariance matrices even the default 1 counts, which makes every variable with an error term
  // dependent.
  for (int r = 1; r <= nV + nF; ++r) {
    bool dependent = false;
    for (int c = 1; c < W && !dependent; ++c) dependent = !text(r, c).isEmpty();
    if (r <= nV && !dependent) {
      const QString e = text(r, W);
      dependent = !e.isEmpty() && (e != QLatin1String("1") || compare);
    }
    if (dependent) {
      cov.dependentFlags[static_cast<std::size_t>(r - 1)] = 1;
      (r <= nV ? dM : dF) += 1;
    }
  }
  cov.dependentMeasured = dM;
  cov.independentMeasured = nV - dM;
  cov.dependentFactors = dF;
  cov.independentFactors = nF - dF;
  const auto variable = [&](int i) { return t.map.selectedVariables[static_cast<std::size_t>(i - 1)]; };
  for (int r = 1; r <= nV + nF; ++r) {
    const bool dependent = cov.dependentFlags[static_cast<std::size_t>(r - 1)] == 1;
    for (int c = 1; c <= W; ++c) {
      TermCell* cell = table.term(r, c);
      if (!cell) continue;
      QString s = text(r, c);
      // An error term belongs to an equation only (the tables' invariant).
      if (c == W && !dependent) s.clear();
      const GridCellReading reading = read_grid_cell(s, m && c == 1);
      cell->state = reading.state;
      cell->value = reading.value;
      if (m && c == 1) {
        cell->predictorKind = kKindV;
        cell->predictorNumber = kConstantNumber;
      } else if (c <= m + nF) {
        cell->predictorKind = kKindF;
        cell->predictorNumber = c - m;
      } else if (c < W) {
        cell->predictorKind = kKindV;
        cell->predictorNumber = variable(c - nF - m);
      } else {
        // The error term carries the number of its row's variable or factor, so the row of V5 gets
        // E5 and the row of F2 gets D2.
        cell->predictorKind = r <= nV ? kKindE : kKindD;
        cell->predictorNumber = r <= nV ? variable(r) : r - nV;
      }
      cell->dependentKind = r <= nV ? kKindV : kKindF;
      cell->dependentNumber = r <= nV ? variable(r) : r - nV;
      cell->cleared32 = kNoValue;
      cell->cleared20 = 0;
      cell->next.reset();
      if (s.isEmpty()) cell->marked = 0;
    }
  }
  // Gamma has a column for the constant, each independent variable or factor, and the error of
  // each equation. With 6 dependent variables, 2 independent factors and no constant it is 6 by 8,
  // and Beta is 6 by 6.
  table.gammaColumns = cov.independentMeasured + cov.independentFactors + dM + dF + m;
  table.gammaRows = dM + dF;
  table.betaColumns = table.betaRows = table.gammaRows;
  MakeListsAndCodes();
  QDialog::accept();
}

// Builds the label lists and the Gamma and Beta code matrices from the cells. Columns follow the
// order in which the labels are appended, so both must change together.
void CEquation::MakeListsAndCodes() {
  const int nV = t.nV(), nF = t.nF(), m = t.cov.hasConstant, W = nV + nF + m + 1;
  GroupEquationTable& table = t.table;
  GroupCovarianceTable& cov = t.cov;
  const auto dependent = [&](int r) { return cov.dependentFlags[static_cast<std::size_t>(r - 1)] == 1; };
  const auto variable = [&](int i) { return t.map.selectedVariables[static_cast<std::size_t>(i - 1)]; };
  const auto entry = [](const std::string& label, const std::string& code, int number, int kind) {
    LabelEntry e;
    e.set_label(label);
    e.set_code_name(code);
    e.number = static_cast<std::int16_t>(number);
    e.kind = kind;
    return e;
  };
  table.independentLabels.assign(static_cast<std::size_t>(W), LabelEntry{});
  table.dependentRowLabels.assign(static_cast<std::size_t>(nV + nF), LabelEntry{});
  std::vector<LabelEntry> independent, dependents;
  // Gamma column of each predictor row (measured 1..nV, factors nV+1..), and
  // Beta column of each dependent row.
  std::vector<int> gammaColumn(static_cast<std::size_t>(nV + nF + 1), -1), betaColumn(gammaColumn);
  // The constant goes in first, which is why its codes below are written to Gamma column 0.
  if (m) independent.push_back(entry("MEAN", "V999", kConstantNumber, kKindV));
  for (int i = 1; i <= nV; ++i)
    if (!dependent(i)) {
      gammaColumn[static_cast<std::size_t>(i)] = static_cast<int>(independent.size());
      const std::string code = "V" + std::to_string(variable(i));
      independent.push_back(entry(variable_name(t.group, variable(i)), code, variable(i), kKindV));
    }
  for (int j = 1; j <= nF; ++j)
    if (!dependent(nV + j)) {
      gammaColumn[static_cast<std::size_t>(nV + j)] = static_cast<int>(independent.size());
      const std::string code = "F" + std::to_string(j);
      independent.push_back(entry(code, code, j, kKindF));
    }
  // Error terms follow all other independents in equation order, so the error of equation e sits
  // in column errorBase + e.
  const int errorBase = static_cast<int>(independent.size());
  std::vector<int> rowsInOrder;
  for (int r = 1; r <= nV + nF; ++r)
    if (dependent(r)) {
      betaColumn[static_cast<std::size_t>(r)] = static_cast<int>(rowsInOrder.size());
      rowsInOrder.push_back(r);
      const bool v = r <= nV;
      const int number = v ? variable(r) : r - nV;
      const std::string code = (v ? "E" : "D") + std::to_string(number);
      independent.push_back(entry(code, code, number, v ? kKindE : kKindD));
      const std::string own = (v ? "V" : "F") + std::to_string(number);
      dependents.push_back(entry(v ? variable_name(t.group, number) : own, own, number, v ? kKindV : kKindF));
    }
  std::copy(independent.begin(), independent.end(), table.independentLabels.begin());
  std::copy(dependents.begin(), dependents.end(), table.dependentRowLabels.begin());
  table.dependentColumnLabels = table.dependentRowLabels;

  const int gR = table.gammaRows, gC = table.gammaColumns, bC = table.betaColumns;
  table.gammaCodes.assign(static_cast<std::size_t>(gR * gC), 0);
  table.betaCodes.assign(static_cast<std::size_t>(gR * bC), 0);
  // Free cells are only marked while the matrices are filled, and numbered afterwards. The mark is
  // far above the other codes, -1 for fixed and 0 for none.
  constexpr int kFreeMark = 1 << 30;
  const auto code = [&](const TermCell& cell) {
    return cell.state == kStateFree ? kFreeMark : cell.state == kStateFixed ? -1 : 0;
  };
  for (int e = 0; e < gR; ++e) {
    const int r = rowsInOrder[static_cast<std::size_t>(e)];
    for (int c = 1; c <= W; ++c) {
      const TermCell* cell = t.table.term(r, c);
      if (!cell || !cell->is_parameter()) continue;
      int predictorRow = 0;
      if (m && c == 1) {
        table.gammaCodes[static_cast<std::size_t>(e * gC)] = code(*cell);
        continue;
      }
      if (c == W) {
        table.gammaCodes[static_cast<std::size_t>(e * gC + errorBase + e)] = code(*cell);
        continue;
      }
      // Turns a grid column into the grid row of the same variable or factor. With 6 variables, 2
      // factors and no constant, column 1 (F1) gives row 7 and column 3 gives row 1.
      predictorRow = c <= m + nF ? nV + (c - m) : c - nF - m;
      // A predictor that has its own equation belongs in Beta, and any other in Gamma. Each index
      // array holds -1 for the opposite case, so this test must agree with the one that filled
      // them.
      if (dependent(predictorRow))
        table.betaCodes[static_cast<std::size_t>(
            e * bC + betaColumn[static_cast<std::size_t>(predictorRow)])] = code(*cell);
      else
        table.gammaCodes[static_cast<std::size_t>(
            e * gC + gammaColumn[static_cast<std::size_t>(predictorRow)])] = code(*cell);
    }
  }
  // Replaces the marks by 1, 2, 3 in storage order, row by row, and returns how many there were.
  // Codes of -1, mark, 0, mark become -1, 1, 0, 2 with a count of 2.
  const auto number = [](std::vector<std::int32_t>& codes) {
    int n = 0;
    for (std::int32_t& c : codes)
      if (c == kFreeMark) c = ++n;
    return n;
  };
  // The two matrices are numbered separately, so each starts again at 1.
  cov.freeGammaCount = number(table.gammaCodes);
  cov.freeBetaCount = number(table.betaCodes);
}
