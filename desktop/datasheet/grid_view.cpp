// CZAVGridView: first display, the cell exchange with the document, the
// matrix mirroring, activation and the movement of the current cell.
#include "datasheet/grid_view.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QStyledItemDelegate>
#include <QUndoStack>
#include <algorithm>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_view_settings.h"
#include "services/application_services.h"
#include "services/child_frame.h"

// ---- the table --------------------------------------------------------------

CZAVGridTable::CZAVGridTable(CZAVGridView* view) : QAbstractTableModel(view), m_view(view) {}

// The table is flat: a valid parent is a cell, and cells have no children.
int CZAVGridTable::rowCount(const QModelIndex& parent) const {
  const CZAVGridDoc* doc = m_view->GetDocument();
  return parent.isValid() || !doc ? 0 : doc->GetRowCount();
}

int CZAVGridTable::columnCount(const QModelIndex& parent) const {
  const CZAVGridDoc* doc = m_view->GetDocument();
  // Buffer 0 is not shown, and a variable without its buffer yet stays hidden until both exist.
  return parent.isValid() || !doc ? 0 : std::min(doc->GetVariableCount(), doc->GetColumnCount() - 1);
}

QVariant CZAVGridTable::data(const QModelIndex& index, int role) const {
  const CZAVGridDoc* doc = m_view->GetDocument();
  if (!doc || !index.isValid()) return {};
  // Model indexes start at 0 and the document's cells at 1, while variable records start at 0
  // again, hence c - 1 below.
  const int r = index.row() + 1;
  const int c = index.column() + 1;
  switch (role) {
    case Qt::DisplayRole:
      return doc->CellDisplayText(r, c);
    case Qt::EditRole:
      return doc->CellEditText(r, c);
    case Qt::TextAlignmentRole:
      return doc->GetVariableRecord(c - 1).is_string() ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool CZAVGridTable::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  // Going through store_cell gives model edits the same matrix mirroring and undo step as typed
  // ones.
  return m_view->store_cell(index.row() + 1, index.column() + 1, value.toString());
}

QVariant CZAVGridTable::headerData(int section, Qt::Orientation orientation, int role) const {
  const CZAVGridDoc* doc = m_view->GetDocument();
  if (!doc || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return doc->GetVariableNameText(section);
  if (doc->IsMatrix()) {
    // The last two rows of a matrix are not variables: with 5 rows, sections 3 and 4 get the fixed
    // names and 0 to 2 the variable names.
    const int rows = doc->GetRowCount();
    if (section == rows - 2) return QStringLiteral("STD_DEV");
    if (section == rows - 1) return QStringLiteral("_MEAN_");
    return doc->GetVariableNameText(section);
  }
  return QString::number(section + 1);
}

Qt::ItemFlags CZAVGridTable::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// The document has already changed when this runs, so nothing stands between the two calls. A
// reset makes the view drop its current cell and selection.
void CZAVGridTable::reset_all() {
  beginResetModel();
  endResetModel();
}

void CZAVGridTable::cell_changed(int row, int column) {
  const QModelIndex i = index(row - 1, column - 1);
  emit dataChanged(i, i);
}

// ---- the edit box -------------------------------------------------------------

class GridCellDelegate : public QStyledItemDelegate {
 public:
  explicit GridCellDelegate(CZAVGridView* view) : QStyledItemDelegate(view), m_view(view) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight ? Qt::AlignRight
                                                                                    : Qt::AlignLeft);
    editor->setFont(option.font);
    // Remembered so that StoreCurrentEdit can read and close the open editor from outside Qt's own
    // commit sequence.
    m_view->m_editor = editor;
    return editor;
  }
  // Fills only an empty box, so a refresh of the cell during editing does not overwrite what has
  // been typed.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      if (line->text().isEmpty()) line->setText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {
    // The view's commitData stores the text (and may refuse it).
  }

 private:
  CZAVGridView* m_view;
};

// ---- undo of cell values ------------------------------------------------------

namespace {

// One undoable cell change, kept as edit texts and a cell position. The position is only good
// while rows and columns stay put, which is why on_structure_changed clears the stack.
class CellEditCommand : public QUndoCommand {
 public:
  CellEditCommand(CZAVGridView* view, int r, int c, QString before, QString after)
      : QUndoCommand(QStringLiteral("Typing")),
        m_view(view),
        m_r(r),
        m_c(c),
        m_before(std::move(before)),
        m_after(std::move(after)) {}
  // Passing false keeps the replay from pushing a new command. In a matrix, store_cell restores
  // the mirrored cell as well.
  void undo() override { m_view->store_cell(m_r, m_c, m_before, false); }
  void redo() override {
    // QUndoStack::push calls redo at once, and store_cell has written the value by then.
    if (m_first) {
      m_first = false;  // already stored when it was typed
      return;
    }
    m_view->store_cell(m_r, m_c, m_after, false);
  }

 private:
  CZAVGridView* m_view;
  int m_r;
  int m_c;
  QString m_before;
  QString m_after;
  bool m_first = true;
};

}  // namespace

// ---- the view -------------------------------------------------------------

CZAVGridView::CZAVGridView() : m_table(new CZAVGridTable(this)), m_undo(new QUndoStack(this)) {
  setModel(m_table);
  setItemDelegate(new GridCellDelegate(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Cells are selected singly rather than as rows; selected_grid_rows derives the cases from them.
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(true);
  setWordWrap(false);
  horizontalHeader()->setSectionsClickable(true);
  verticalHeader()->setSectionsClickable(true);
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int section) { sort_rows_by_column(section + 1); });
  register_commands();
}

CZAVGridView::~CZAVGridView() {
  CZAVGridDoc* doc = GetDocument();
  ApplicationServices* app = application_services();
  // The active sheet is cleared only when the document has no other view; otherwise it stays
  // active for the remaining one.
  if (doc && app && app->active_data_sheet() == doc && doc->views().size() <= 1)
    app->set_active_data_sheet(nullptr);
}

CZAVGridDoc* CZAVGridView::GetDocument() const { return static_cast<CZAVGridDoc*>(CView::GetDocument()); }

CZAVGridSettings* CZAVGridView::settings() const {
  CZAVGridDoc* doc = GetDocument();
  return doc ? static_cast<CZAVGridSettings*>(doc->m_pGridParam.get()) : nullptr;
}

void CZAVGridView::OnInitialUpdate() {
  CZAVGridDoc* doc = GetDocument();
  if (!doc) return;
  // The settings belong to the document, so a further view of it finds and shares the existing
  // ones.
  if (!doc->m_pGridParam) doc->m_pGridParam = std::make_unique<CZAVGridSettings>();
  // One changed cell repaints just that cell, and a bulk change resets the table. A structure
  // change also ends the undo history and puts the current cell back.
  connect(doc, &CZAVGridDoc::cellChanged, m_table, &CZAVGridTable::cell_changed);
  connect(doc, &CZAVGridDoc::structureChanged, this, &CZAVGridView::on_structure_changed);
  connect(doc, &CZAVGridDoc::cellsChanged, m_table, &CZAVGridTable::reset_all);
  // The header needs its sections before the column widths below can be read and set.
  m_table->reset_all();
  apply_zoom();
  // A string column wider than its cells' text gets 7 pixels a byte.
  for (int c = 0; c < m_table->columnCount(); ++c) {
    const DataSheetVariableRecord& rec = doc->GetVariableRecord(c);
    // The test allows 10 pixels a byte: at 100 pixels, a width of 20 fails 10 < 20 and gets 140
    // pixels, while a width of 8 leaves the column alone.
    if (rec.is_string() && columnWidth(c) / 10 < rec.width) setColumnWidth(c, 7 * rec.width);
  }
  // The title keeps its case and gains ".zvd" when it lacks it.
  doc->m_titlePath = CZAVGridDoc::MakeTitlePath(doc->GetTitle());
  doc->SetTitle(doc->m_titlePath);
  // The current cell is no case selection: placing it selects nothing.
  if (m_table->rowCount() > 0 && m_table->columnCount() > 0 && selectionModel())
    selectionModel()->setCurrentIndex(m_table->index(0, 0), QItemSelectionModel::NoUpdate);
}

void CZAVGridView::OnUpdate(CView*, int, void*) { m_table->reset_all(); }

void CZAVGridView::on_structure_changed() {
  // A divergent undo would write cells into moved rows: structure edits
  // end the history.
  m_undo->clear();
  // Read before the reset, after which there is no current cell and both would fall back to 1.
  const int r = current_row();
  const int c = current_column();
  m_table->reset_all();
  // A position past the new end moves to the last row or column: row 10 becomes 7 when 7 rows
  // remain.
  if (m_table->rowCount() > 0 && m_table->columnCount() > 0)
    set_current_cell(std::min(r, m_table->rowCount()), std::min(c, m_table->columnCount()));
}

void CZAVGridView::ActivateFrame() {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* frame = dynamic_cast<CChildFrame*>(w)) {
      if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
      frame->show();
      return;
    }
}

void CZAVGridView::CloseFrame() {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* frame = dynamic_cast<CChildFrame*>(w)) {
      frame->close_without_asking();
      return;
    }
  // Without an enclosing frame there is nothing to close, so the view is only taken off its
  // document.
  if (CDocument* doc = CView::GetDocument()) doc->RemoveView(this);
}

// Typed edits, model edits and undo all write through here. It returns false when the document
// refuses the text, before any mirroring or undo step.
bool CZAVGridView::store_cell(int r, int c, const QString& text, bool record_undo) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc) return false;
  const QString before = doc->CellEditText(r, c);
  if (!doc->StoreCellText(r, c, text)) return false;
  // A matrix is symmetric: a cell of its square part is mirrored; the
  // standard-deviation and mean rows are not.
  const int n = doc->GetVariableCount();
  // With 3 variables, storing (1,3) also writes (3,1); row 4 lies outside the square and (2,2) is
  // its own mirror.
  if (doc->IsMatrix() && r != c && r >= 1 && c >= 1 && r <= n && c <= n)
    doc->StoreCellText(c, r, doc->CellEditText(r, c));
  // Compares the text as the document gives it back, not as typed, so an edit that leaves the
  // cell's text unchanged adds no undo step.
  if (record_undo && before != doc->CellEditText(r, c))
    m_undo->push(new CellEditCommand(this, r, c, before, doc->CellEditText(r, c)));
  return true;
}

bool CZAVGridView::is_editing() const { return state() == QAbstractItemView::EditingState && m_editor; }

// Stores an open edit without waiting for the user to end it. True also covers having nothing to
// store; false means the text was refused and the editor is still open with the focus.
bool CZAVGridView::StoreCurrentEdit() {
  if (!is_editing()) return true;
  const QModelIndex i = currentIndex();
  if (!i.isValid()) return true;
  if (!store_cell(i.row() + 1, i.column() + 1, m_editor->text())) {
    m_editor->setFocus();
    return false;
  }
  QWidget* editor = m_editor;
  m_refused = false;
  // Calls the base class directly, since the text is already stored and the refusal check in
  // closeEditor does not apply.
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

// On Enter or Tab, Qt commits first and closes next, so m_refused carries the outcome over to
// closeEditor. The base version is not called.
void CZAVGridView::commitData(QWidget* editor) {
  auto* line = qobject_cast<QLineEdit*>(editor);
  const QModelIndex i = currentIndex();
  if (!line || !i.isValid()) return;
  m_refused = !store_cell(i.row() + 1, i.column() + 1, line->text());
}

void CZAVGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (m_refused) {
    // The text is not a value of this cell: the edit stays open.
    m_refused = false;
    editor->setFocus();
    return;
  }
  QTableView::closeEditor(editor, hint);
}

// The sheet that last got the focus becomes the application's active one; the destructor withdraws
// it.
void CZAVGridView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (ApplicationServices* app = application_services()) app->set_active_data_sheet(GetDocument());
}

// Without a current cell this gives 1, as current_column does, so callers cannot tell that case
// from row 1.
int CZAVGridView::current_row() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : 1;
}

int CZAVGridView::current_column() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() + 1 : 1;
}

void CZAVGridView::set_current_cell(int r, int c) {
  // A cell outside the table gives an invalid index, and the current cell then stays where it is.
  const QModelIndex i = m_table->index(r - 1, c - 1);
  if (i.isValid() && selectionModel()) {
    // Moving the current cell keeps the case selection as it is.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    scrollTo(i);
  }
}

bool CZAVGridView::enter_by_rows() const {
  const CZAVGridDoc* doc = GetDocument();
  return doc && doc->m_newSheetSpec.enterByRows == 1;
}

QModelIndex CZAVGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const int R = m_table->rowCount();
  const int C = m_table->columnCount();
  // With no cells there is no position to compute, so the base class decides.
  if (R == 0 || C == 0) return QTableView::moveCursor(action, modifiers);
  const int r = current_row();
  const int c = current_column();
  const auto at = [this](int row, int col) { return m_table->index(row - 1, col - 1); };
  const bool by_rows = enter_by_rows();
  switch (action) {
    case MoveDown:
      return r < R ? at(r + 1, c) : at(r, c);
    case MoveUp:
      return r > 1 ? at(r - 1, c) : at(r, c);
    case MoveRight:
      return c < C ? at(r, c + 1) : at(r, c);
    case MoveLeft:
      return c > 1 ? at(r, c - 1) : at(r, C);
    case MoveNext:  // Tab
      // Tab runs down the column, then to the top of the next: with 3 rows, (3,1) leads to (1,2).
      // Entering by rows, it runs along the row instead, and with 2 columns (1,2) leads to (2,1).
      if (!by_rows) {
        if (r < R) return at(r + 1, c);
        if (c < C) return at(1, c + 1);
        return at(1, std::max(1, c - 1));
      }
      if (c < C) return at(r, c + 1);
      if (r < R) return at(r + 1, 1);
      return at(1, std::max(1, c - 1));
    case MovePrevious:  // Shift+Tab
      // The reverse path: with 3 rows, (1,2) goes back to (3,1), or to (1,1) when entering by
      // rows. The first cell stays put in both modes.
      if (!by_rows) {
        if (r > 1) return at(r - 1, c);
        if (c > 1) return at(R, c - 1);
        return at(r, c);
      }
      if (c > 1) return at(r, c - 1);
      if (r > 1) return at(r - 1, C);
      return at(r, c);
    default:
      return QTableView::moveCursor(action, modifiers);
  }
}
