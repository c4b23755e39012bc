/*
 * Shows the variances and covariances of one group as the lower triangle of a grid and stores them
 * at OK. run_variances_dialog finds the group's tables by its group number and needs built
 * equations, because the independent labels head the rows and columns. The constructor creates the
 * cells when there are none, possibly starting from the previous group's triangle, and writes them
 * into the grid. accept() first checks the whole grid, then rebuilds the cells from its text and
 * counts the free ones.
 */
#include "modeldialogs/variance_dialog.h"

#include <QBrush>
#include <QHeaderView>
#include <QVBoxLayout>

#include "documents/model_document.h"
#include "documents/sheet_data_header.h"
#include "documents/text_views.h"
#include "modeldialogs/dialog_numbers.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "services/try_grid_wnd.h"

using namespace dialog_controls;
namespace S = SpecificationsRecord;
namespace B = EquationBuildSettings;

// The side of the square grid. For example, 4 independent and 6 dependent measured variables, 2
// independent factors, 1 dependent factor and a constant give 4 + 2 + 6 + 1 + 1 = 14.
int CShowEquation::N() const {
  const GroupCovarianceTable& c = t.cov;
  return c.independentMeasured + c.independentFactors + c.dependentMeasured + c.dependentFactors +
         c.hasConstant;
}

CShowEquation::CShowEquation(GroupTables tables, bool carryOver, QWidget* parent)
    : QDialog(parent), t(tables) {
  setObjectName(QStringLiteral("6402"));
  setWindowTitle(QStringLiteral("Build Variances/Covariances"));
  auto* layout = new QVBoxLayout(this);
  m_caption = label(this, 1014, QString());
  layout->addWidget(m_caption);
  m_grid = named(new CTryGridWnd(this), 5, QStringLiteral("Variances and covariances"));
  m_grid->horizontalHeader()->setDefaultSectionSize(56);
  m_grid->setMinimumSize(640, 400);
  layout->addWidget(m_grid);
  add_ok_cancel(this, layout);

  const int n = N();
  m_grid->SetRowCount(n);
  m_grid->SetColCount(n);
  m_caption->setText(t.caption());
  GroupEquationTable& table = t.table;
  // Grid rows and columns count from 1, the label vector from 0. The vector must hold at least N()
  // labels.
  const auto label_of = [&](int k) -> const LabelEntry& {
    return table.independentLabels[static_cast<std::size_t>(k - 1)];
  };
  for (int k = 1; k <= n; ++k) {
    const LabelEntry& e = label_of(k);
    QString h;
    if (e.kind == kKindV && e.number == kConstantNumber)
      h = QStringLiteral("V999");
    else if (e.kind == kKindV)
      h = QString::fromLatin1(variable_name(t.group, e.number).c_str());
    else
      h = QString::fromLatin1(e.code_name().c_str());
    // Row 0 and column 0 of SetValueRange are the headings, so label k heads both row k and column
    // k.
    m_grid->SetValueRange(0, k, h);
    m_grid->SetValueRange(k, 0, h);
  }
  const ModelGroupRecord& r = t.group.record;
  const bool correlations = get(r, S::analysisKind) == 1;
  // Defaults are made only for a table without cells; a triangle that already exists is shown with
  // its own states and values.
  if (table.varianceCells.empty()) {
    table.varianceCells.assign(static_cast<std::size_t>((n + 1) * (n + 2) / 2), TermCell{});
    const bool compare = get(r, B::buildType) == 2;
    // Sets up the cell of row i and column j. With `fresh` false the state is kept and only the
    // value, marks, chain and labels are reset.
    const auto make = [&](int i, int j, bool fresh) {
      TermCell* cell = table.variance(i, j);
      if (fresh) {
        // With build type 2 every cell starts free. Otherwise covariances start empty and
        // variances free, except that the constant's variance (row 1 when there is a constant)
        // and, for correlations, all variances start fixed.
        if (compare)
          cell->state = kStateFree;
        else if (i == j)
          cell->state = (t.cov.hasConstant && i == 1) || correlations ? kStateFixed : kStateFree;
        else
          cell->state = kStateNone;
      }
      cell->value = kNoValue;
      cell->marked = 0;
      cell->cleared32 = kNoValue;
      cell->cleared20 = 0;
      cell->next.reset();
      // The column supplies the predictor and the row the dependent side; accept() fills the
      // labels the same way round.
      cell->predictorKind = label_of(j).kind;
      cell->predictorNumber = label_of(j).number;
      cell->dependentKind = label_of(i).kind;
      cell->dependentNumber = label_of(i).number;
    };
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) make(i, j, true);
    // The previous group's triangle, when its variables come first in the
    // same order (same shape of table).
    const int number = t.group.group_number();
    if (carryOver && number > 0 && !get(r, S::multilevelOn)) {
      const ModelGroup* previous = FindGroupRecord(t.contents, number - 1);
      const GroupEquationTable& before = t.contents.equationTables[static_cast<std::size_t>(number - 1)];
      if (previous && before.hasConstant == table.hasConstant) {
        // The side of the previous group's triangle, taken from its own record because its table
        // may be smaller than this one.
        const int p = get(previous->record, B::modelVariableCount) +
                      get(previous->record, B::modelFactorCount) + get(previous->record, B::structuredMeans);
        // A triangle of side p has p(p+1)/2 cells, so p = 4 copies 10. The copy relies on the
        // smaller triangle being the beginning of the larger one.
        const std::size_t cells = static_cast<std::size_t>(p * (p + 1) / 2);
        if (p <= n && before.varianceCells.size() >= cells) {
          std::copy_n(before.varianceCells.begin(), cells, table.varianceCells.begin());
          // Rows beyond the copied ones keep their fresh defaults, except that their variances
          // become free whatever the default was.
          for (int i = p + 1; i <= n; ++i) {
            table.variance(i, i)->state = kStateFree;
            make(i, i, false);
          }
        }
      }
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      TermCell* cell = table.variance(i, j);
      if (!cell) continue;
      // This also covers cells kept from an earlier opening or copied from the previous group.
      // Only free variances change; one that is already fixed keeps its value.
      if (correlations && i == j && cell->state == kStateFree) {
        cell->state = kStateFixed;
        cell->value = kNoValue;
      }
      if (cell->is_parameter()) m_grid->SetValueRange(i, j, grid_cell_text(cell->state, cell->value));
    }
  for (int i = 1; i <= n; ++i) {
    // A cell that was never written may have no item to colour, so an empty text creates one.
    // item() counts from 0, SetValueRange from 1.
    if (!m_grid->item(i - 1, i - 1)) m_grid->SetValueRange(i, i, QString());
    m_grid->item(i - 1, i - 1)->setBackground(QBrush(QColor(0, 255, 255)));
  }
}

void CShowEquation::accept() {
  const int n = N();
  GroupEquationTable& table = t.table;
  // This pass only checks. A reserved value anywhere stops OK before any cell has changed, and the
  // offending cell becomes the current one.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      if (read_grid_cell(m_grid->GetValueRowCol(i, j), false).reserved) {
        message_box(text_reserved_value());
        m_grid->setCurrentCell(i - 1, j - 1);
        return;
      }
  int free = 0;
  if (!table.varianceCells.empty())
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) {
        TermCell* cell = table.variance(i, j);
        if (!cell) continue;
        // The text alone decides state and value. Marks and chained cells are dropped, and the
        // labels are set anew, which also replaces those copied from another group.
        const GridCellReading reading = read_grid_cell(m_grid->GetValueRowCol(i, j), false);
        cell->state = reading.state;
        cell->value = reading.value;
        cell->marked = 0;
        cell->cleared32 = kNoValue;
        cell->cleared20 = 0;
        cell->next.reset();
        const LabelEntry& p = table.independentLabels[static_cast<std::size_t>(j - 1)];
        const LabelEntry& d = table.independentLabels[static_cast<std::size_t>(i - 1)];
        cell->predictorKind = p.kind;
        cell->predictorNumber = p.number;
        cell->dependentKind = d.kind;
        cell->dependentNumber = d.number;
        // Variances and covariances both count, since the loop covers the diagonal too.
        if (cell->state == kStateFree) ++free;
      }
  t.cov.freePhiCount = free;
  QDialog::accept();
}

bool run_variances_dialog(CZAVModelView& view, int index, bool carryOver) {
  CZAVModelDoc* doc = view.GetDocument();
  if (!doc || index < 0 || index >= static_cast<int>(doc->contents.groupList.size())) return false;
  ModelContents& contents = doc->contents;
  ModelGroup& group = contents.groupList[static_cast<std::size_t>(index)];
  // `index` is a position in the group list, `slot` the group number that selects the tables. They
  // are separate values, so each has its own range check.
  const int slot = group.group_number();
  if (slot < 0 || slot >= kGroupSlots) return false;
  GroupTables tables{contents, group, contents.equationTables[static_cast<std::size_t>(slot)],
                     contents.covarianceTables[static_cast<std::size_t>(slot)], contents.variableMap};
  if (tables.table.independentLabels.empty() || !tables.table.has_terms()) {
    message_box(QStringLiteral("Build the equations of this group first."));
    return false;
  }
  CShowEquation dialog(tables, carryOver);
  return run_modal(dialog) == QDialog::Accepted;
}

void run_variances_command(CZAVModelView& view) {
  CZAVModelDoc* doc = view.GetDocument();
  if (!doc || doc->contents.groupList.empty()) return;
  // Brings a position outside the list back into it: with 2 groups, 5 becomes 1. The list must not
  // be empty here, or the upper bound would lie below the lower one.
  view.currentGroup = std::clamp(view.currentGroup, 0, static_cast<int>(doc->contents.groupList.size()) - 1);
  // Only OK marks the document modified and rebuilds the command text.
  if (!run_variances_dialog(view, view.currentGroup, false)) return;
  doc->SetModifiedFlag(true);
  view.BuildCommandText(0);
}
