// CZAVGridView: row and column insertion, moves and removal (kept square on
// a matrix sheet), the column reads, and the Edit-menu operations.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QUndoStack>
#include <algorithm>
#include <numeric>
#include <set>

#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"

// ---- column reads ------------------------------------------------------------

bool CZAVGridView::GetColumnData(int k, void* buffer) {
  CZAVGridDoc* doc = GetDocument();
  // The open edit is committed before the copy, so the caller gets the value on screen; a refused
  // text makes the read fail. No size is passed on, so the caller must supply a buffer large
  // enough for the whole column.
  if (!doc || !StoreCurrentEdit()) return false;
  return doc->CopyColumnData(k, buffer);
}

bool CZAVGridView::GetCaseData(int r, void* buffer) {
  CZAVGridDoc* doc = GetDocument();
  // Same rule as for a column: commit first, fail when the text is refused. The buffer must have
  // room for the case's values in all variables.
  if (!doc || !StoreCurrentEdit()) return false;
  return doc->CopyCaseData(r, buffer);
}

bool CZAVGridView::AddVariableColumn(int /*k*/, const std::string& name, const double* values) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc) return false;
  // Both counts are taken before the insertion. They give the place of the new column and the
  // length of `values`, and on a matrix the insertion changes both.
  const int C = doc->GetVariableCount();
  const int R = doc->GetRowCount();
  InsertCols(C + 1, 1);
  if (values) {
    // `values` has one entry per row before the insertion; on a matrix
    // the new variable's own row (ahead of STD_DEV) starts empty.
    std::vector<double> column(values, values + R);
    // True when the insertion also added a row, as on a matrix. With 3 variables and 5 rows the
    // sheet now has 6 rows: one missing value goes in at index 3, which is row 4, and the last two
    // values move on to rows 5 and 6. Without this the column would be one entry short and the
    // last two values would stand a row too high.
    if (doc->GetRowCount() > R)
      column.insert(column.begin() + std::min(C, R), static_cast<std::size_t>(doc->GetRowCount() - R),
                    kMissingCell);
    doc->SetColumnValues(C + 1, column.data());
  }
  // Names are cut to 8 characters. The column number here is 1-based, unlike the 0-based
  // GetVariableNameText.
  doc->SetVariableName(name.substr(0, 8), C + 1);
  m_table->reset_all();
  Repaint(true);
  return true;
}

void CZAVGridView::SyncDocumentHeader() {
  // The grid shows the document's own counts and names; a new look at
  // them is all that is needed.
  m_table->reset_all();
}

void CZAVGridView::Repaint(bool /*erase*/) { viewport()->update(); }

// ---- structure operations ---------------------------------------------------------

bool CZAVGridView::InsertRows(int first, int count) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc || count <= 0) return false;
  doc->InsertRows(first, first + count - 1);
  Repaint(true);
  return true;
}

bool CZAVGridView::InsertCols(int first, int count) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc || count <= 0) return false;
  // Each new column goes one place further right, so a block of `count` numeric columns ends up at
  // first to first + count - 1.
  for (int i = 0; i < count; ++i) doc->InsertColumn(first + i, kGridValueNumber, 8, "V");
  // On a matrix the new variables get their rows too, ahead of the
  // standard-deviation and mean rows.
  if (doc->IsMatrix()) doc->InsertRows(first, first + count - 1);
  Repaint(true);
  return true;
}

bool CZAVGridView::MoveRows(int first, int last, int destination) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc) return false;
  // The rows move first; on a matrix the columns are then put in the same order, since row i and
  // column i stand for the same variable.
  doc->MoveRows(first, last, destination);
  if (doc->IsMatrix()) {
    // The columns follow in the same order (the same block move).
    const int count = last - first + 1;
    // Keeps the whole block inside the variables: with 5 variables and a block of 2, the first
    // column can land no further right than 4.
    const int d = std::clamp(destination, 1, doc->GetVariableCount() - count + 1);
    if (d > first)
      for (int i = 0; i < count; ++i) doc->MoveColumn(first, d + count - 1);
    else
      for (int i = 0; i < count; ++i) doc->MoveColumn(first + i, d + i);
  }
  Repaint(true);
  return true;
}

bool CZAVGridView::MoveCols(int first, int last, int destination) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc) return false;
  const int count = last - first + 1;
  // `d` is the final place of the block's first column. Moving right, column `first` is sent to
  // the block's end each time, because the next one slides into its place: B, C of A B C D E moved
  // to 4 gives A C D E B, then A D E B C. Moving left, the columns are taken one after another,
  // since each move leaves the rest of the block where it was.
  const int d = std::clamp(destination, 1, doc->GetVariableCount() - count + 1);
  if (d > first)
    for (int i = 0; i < count; ++i) doc->MoveColumn(first, d + count - 1);
  else
    for (int i = 0; i < count; ++i) doc->MoveColumn(first + i, d + i);
  // The rows follow with the clamped destination, so both directions of a matrix get the same
  // move.
  if (doc->IsMatrix()) doc->MoveRows(first, last, d);
  Repaint(true);
  return true;
}

bool CZAVGridView::RemoveRows(int first, int last) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc) return false;
  const int C = doc->GetVariableCount();
  // On a matrix the rows past the last variable are the standard deviation and mean. A range that
  // reaches them is refused as a whole, before anything has been removed, so the sheet is not left
  // half changed.
  if (doc->IsMatrix() && (first > C || last > C)) {
    message_box(str::kLastMatrixRowsStay);
    return false;
  }
  doc->RemoveRows(first, last);
  if (doc->IsMatrix())
    for (int r = first; r <= last; ++r) doc->RemoveColumn(first);
  Repaint(true);
  return true;
}

bool CZAVGridView::RemoveCols(int first, int last) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc) return false;
  // Removes column `first` each time because the later columns close up: taking out 2 to 4 is
  // three removals at 2. Counting the index up would skip every second column.
  for (int c = first; c <= last; ++c) doc->RemoveColumn(first);
  // The rows of the same variables go as well, which keeps the matrix square.
  if (doc->IsMatrix()) doc->RemoveRows(first, last);
  Repaint(true);
  return true;
}

// ---- selections ------------------------------------------------------------

std::vector<CZAVGridView::Range> CZAVGridView::whole_column_ranges() const {
  std::vector<Range> out;
  const int R = m_table->rowCount();
  for (const QItemSelectionRange& range : selectionModel()->selection())
    if (range.top() == 0 && range.bottom() == R - 1)
      out.push_back(Range{range.left() + 1, range.right() + 1});
  return out;
}

// The same test across the columns: a range counts when it reaches from the first column to the
// last, and its rows come back 1-based.
std::vector<CZAVGridView::Range> CZAVGridView::whole_row_ranges() const {
  std::vector<Range> out;
  const int C = m_table->columnCount();
  for (const QItemSelectionRange& range : selectionModel()->selection())
    if (range.left() == 0 && range.right() == C - 1)
      out.push_back(Range{range.top() + 1, range.bottom() + 1});
  return out;
}

bool CZAVGridView::has_whole_columns_or_rows() const {
  return !whole_column_ranges().empty() || !whole_row_ranges().empty();
}

// ---- Edit commands -----------------------------------------------------------

void CZAVGridView::OnEditDelete() {
  CZAVGridDoc* doc = GetDocument();
  if (!doc || !StoreCurrentEdit()) return;
  // All selected ranges are counted, not just the whole ones, so one whole column together with a
  // loose cell elsewhere is also turned down. The ranges are collected before anything is removed,
  // since clearSelection empties the selection they are read from.
  const int ranges = static_cast<int>(selectionModel()->selection().size());
  const std::vector<Range> columns = whole_column_ranges();
  const std::vector<Range> rows = whole_row_ranges();
  if (!columns.empty()) {
    if (ranges > 1) {
      message_box(str::kOneColumnAtATime);
      return;
    }
    const Range r = columns.front();
    // The selection is dropped before the removal so that it does not go on pointing at columns
    // that are about to disappear.
    clearSelection();
    RemoveCols(std::max(1, r.first), std::min(r.last, doc->GetVariableCount()));
  }
  if (!rows.empty()) {
    if (ranges > 1) {
      message_box(str::kOneRowAtATime);
      return;
    }
    const Range r = rows.front();
    clearSelection();
    RemoveRows(std::max(1, r.first), std::min(r.last, doc->GetRowCount()));
  }
  SyncDocumentHeader();
  doc->SetModifiedFlag(true);
}

void CZAVGridView::OnEditSelectAll() {
  const int C = m_table->columnCount();
  const int R = m_table->rowCount();
  // An empty table has no corner cells to build a selection from.
  if (C == 0 || R == 0) return;
  selectionModel()->select(QItemSelection(m_table->index(0, 0), m_table->index(R - 1, C - 1)),
                           QItemSelectionModel::ClearAndSelect);
}

void CZAVGridView::OnEditInsertColumn() {
  CZAVGridDoc* doc = GetDocument();
  if (!doc || !StoreCurrentEdit()) return;
  const int C = doc->GetVariableCount();
  // Position taken from the selection first, then from the current cell, and otherwise one past
  // the last variable. Table columns count from 0, so a selection starting at index 2 gives k = 3.
  int k = C + 1;
  const QItemSelection sel = selectionModel()->selection();
  if (!sel.isEmpty())
    k = sel.first().left() + 1;
  else if (currentIndex().isValid())
    k = currentIndex().column() + 1;
  k = std::max(k, 1);
  // "V<k>", or the next number no variable has yet.
  const std::string name = doc->UnusedVariableName(k);
  std::vector<double> empty(static_cast<std::size_t>(doc->GetRowCount()), kMissingCell);
  // The new variable is added behind the last one; `k` serves for the number in its name and for
  // the scroll position.
  AddVariableColumn(C + 1, name, empty.data());
  scrollTo(m_table->index(rowAt(0) < 0 ? 0 : rowAt(0), std::min(k, m_table->columnCount() - 1)));
}

void CZAVGridView::OnEditInsertRow() {
  CZAVGridDoc* doc = GetDocument();
  // A matrix is turned away here too, for callers that do not come through the greyed menu item.
  if (!doc || doc->IsMatrix() || !StoreCurrentEdit()) return;
  int k = doc->GetRowCount() + 1;
  const QItemSelection sel = selectionModel()->selection();
  if (!sel.isEmpty())
    k = sel.first().top() + 1;
  else if (currentIndex().isValid())
    k = currentIndex().row() + 1;
  k = std::max(k, 1);
  // The new row takes the number of the selected or current row; with neither, it is added after
  // the last.
  InsertRows(k, 1);
  scrollTo(m_table->index(std::min(k, m_table->rowCount() - 1), 0));
}

// Copies one cell along each selected line. The source is the first selected cell in the direction
// of the fill, and the other selected cells of the line receive its text: Down over rows 2 to 5
// reads row 2 and writes rows 3, 4 and 5. Unselected cells in between are left alone.
void CZAVGridView::OnEditFill(Fill direction) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc || !StoreCurrentEdit()) return;
  const int R = m_table->rowCount();
  const int C = m_table->columnCount();
  QItemSelectionModel* sm = selectionModel();
  const auto selected = [sm, this](int r, int c) { return sm->isSelected(m_table->index(r - 1, c - 1)); };
  // A set, so that a column with many selected cells is filled once.
  std::set<int> lines;  // selected columns (Down, Up) or rows (Right, Left)
  for (const QModelIndex& i : sm->selectedIndexes())
    lines.insert(direction == Fill::Down || direction == Fill::Up ? i.column() + 1 : i.row() + 1);
  // The stores up to endMacro form a single undo step. Nothing between the two calls may return
  // early, or the macro would stay open and undo would be blocked.
  m_undo->beginMacro(QStringLiteral("Fill"));
  for (int line : lines) {
    const bool vertical = direction == Fill::Down || direction == Fill::Up;
    const int n = vertical ? R : C;
    const bool forward = direction == Fill::Down || direction == Fill::Right;
    const auto cell_selected = [&](int k) { return vertical ? selected(k, line) : selected(line, k); };
    int source = 0;
    if (forward) {
      for (int k = 1; k <= n && !source; ++k)
        if (cell_selected(k)) source = k;
    } else {
      for (int k = n; k >= 1 && !source; --k)
        if (cell_selected(k)) source = k;
    }
    if (!source) continue;
    // The text is read once, before any store, so the mirrored writes on a matrix cannot change
    // what is being copied.
    const QString text = vertical ? doc->CellEditText(source, line) : doc->CellEditText(line, source);
    if (forward) {
      for (int k = source + 1; k <= n; ++k)
        if (cell_selected(k)) vertical ? store_cell(k, line, text) : store_cell(line, k, text);
    } else {
      for (int k = source - 1; k >= 1; --k)
        if (cell_selected(k)) vertical ? store_cell(k, line, text) : store_cell(line, k, text);
    }
  }
  m_undo->endMacro();
  viewport()->update();
}

void CZAVGridView::OnEditCopy() {
  CZAVGridDoc* doc = GetDocument();
  if (!doc || !StoreCurrentEdit()) return;
  QModelIndexList cells = selectionModel()->selectedIndexes();
  if (cells.isEmpty() && currentIndex().isValid()) cells << currentIndex();
  if (cells.isEmpty()) return;
  // Finds the smallest rectangle around the selected cells, which need not be adjacent.
  int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
  for (const QModelIndex& i : cells) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
    left = std::min(left, i.column());
    right = std::max(right, i.column());
  }
  QString text;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (c > left) text += QLatin1Char('\t');
      // Unselected cells inside the rectangle leave an empty field, so the others keep their
      // places: a at (1, 1) and b at (2, 2) give a and a tab on the first line, a tab and b on the
      // second. The size test lets through a current cell that is not itself selected.
      if (selectionModel()->isSelected(m_table->index(r, c)) || cells.size() == 1)
        text += doc->CellEditText(r + 1, c + 1);
    }
    text += QLatin1Char('\n');
  }
  QApplication::clipboard()->setText(text);
}

void CZAVGridView::OnEditPaste() {
  CZAVGridDoc* doc = GetDocument();
  if (!doc || !StoreCurrentEdit()) return;
  QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // OnEditCopy ends each line with a newline. Left in, the last one would split off an extra empty
  // line and store an empty text in the row below the pasted block.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  const int r0 = current_row();
  const int c0 = current_column();
  const QStringList lines = text.split(QLatin1Char('\n'));
  // The whole paste is one undo step. Field j of line i goes to (r0 + i, c0 + j), both counted
  // from 0; what falls outside the sheet is dropped, as pasting does not add rows or columns.
  m_undo->beginMacro(QStringLiteral("Paste"));
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
    for (int j = 0; j < fields.size(); ++j) {
      const int r = r0 + i;
      const int c = c0 + j;
      if (r <= doc->GetRowCount() && c <= doc->GetVariableCount())
        store_cell(r, c, fields.at(j));  // a text that is no value of its cell keeps the cell
    }
  }
  m_undo->endMacro();
  viewport()->update();
}

void CZAVGridView::OnEditUndo() {
  // An open edit is stored before the stack moves. When its text is refused the undo is not run,
  // and the user is left in the edit box.
  if (StoreCurrentEdit()) m_undo->undo();
}

void CZAVGridView::OnEditRedo() {
  if (StoreCurrentEdit()) m_undo->redo();
}

bool CZAVGridView::find_text(const QString& text) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc || text.isEmpty()) return false;
  // Remembered even when nothing is found, so that Find Next can repeat the search.
  m_lastFind = text;
  const int R = doc->GetRowCount();
  const int C = doc->GetVariableCount();
  const long total = static_cast<long>(R) * C;
  // Cells are numbered row by row from 0. With 3 rows of 4 and the current cell at (2, 3) the
  // start is 1 * 4 + 2 = 6, so step 1 looks at 7, which is (2, 4), and step 6 wraps to 0, which is
  // (1, 1). The last step comes back to the starting cell, and on an empty sheet the loop does not
  // run.
  const long start = static_cast<long>(current_row() - 1) * C + (current_column() - 1);
  for (long step = 1; step <= total; ++step) {
    const long at = (start + step) % total;
    const int r = static_cast<int>(at / C) + 1;
    const int c = static_cast<int>(at % C) + 1;
    if (doc->CellEditText(r, c).contains(text, Qt::CaseInsensitive)) {
      set_current_cell(r, c);
      return true;
    }
  }
  return false;
}

int CZAVGridView::replace_text(const QString& text, const QString& with) {
  CZAVGridDoc* doc = GetDocument();
  // An empty search text is refused because every cell contains it.
  if (!doc || text.isEmpty() || !StoreCurrentEdit()) return 0;
  int count = 0;
  m_undo->beginMacro(QStringLiteral("Replace"));
  for (int r = 1; r <= doc->GetRowCount(); ++r)
    for (int c = 1; c <= doc->GetVariableCount(); ++c) {
      QString cell = doc->CellEditText(r, c);
      if (!cell.contains(text, Qt::CaseInsensitive)) continue;
      cell.replace(text, with, Qt::CaseInsensitive);
      // Counts cells, not occurrences, and only those whose new text the store accepts: turning a
      // digit into a letter in a numeric cell leaves that cell as it was and uncounted.
      if (store_cell(r, c, cell)) ++count;
    }
  m_undo->endMacro();
  viewport()->update();
  return count;
}

void CZAVGridView::sort_rows_by_column(int c) {
  CZAVGridDoc* doc = GetDocument();
  // Rows of a matrix are its variables: they are not sorted.
  if (!doc || doc->IsMatrix() || c < 1 || c > doc->GetVariableCount() || !StoreCurrentEdit()) return;
  const int R = doc->GetRowCount();
  const int C = doc->GetVariableCount();
  // order[i] is the old row that goes to new row i + 1. Only these numbers are sorted; the cells
  // are moved afterwards, all columns by the same list.
  std::vector<int> order(static_cast<std::size_t>(R));
  std::iota(order.begin(), order.end(), 1);
  const bool text_key = doc->GetVariableRecord(c - 1).is_string();
  if (text_key) {
    // One entry longer than the rows so that the 1-based row number can be used directly. The
    // numeric keys below count from 0 and need a - 1.
    std::vector<std::string> keys(static_cast<std::size_t>(R) + 1);
    for (int r = 1; r <= R; ++r) keys[static_cast<std::size_t>(r)] = doc->GetColumn(c)->text(r);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
      const std::string& x = keys[static_cast<std::size_t>(a)];
      const std::string& y = keys[static_cast<std::size_t>(b)];
      // When just one of the two is empty, the filled one goes first. Two empty keys compare as
      // equal and keep their order. Texts compare character by character, so "10" comes before
      // "9".
      if (x.empty() != y.empty()) return y.empty();
      return x < y;
    });
  } else {
    const std::vector<double> keys = doc->ReadNumericColumn(c);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
      const double x = keys[static_cast<std::size_t>(a - 1)];
      const double y = keys[static_cast<std::size_t>(b - 1)];
      // Values at or beyond the missing mark on either side count as empty. Keys of 3, missing, 1,
      // 3 give the order 3, 1, 4, 2: the missing row goes last and the two equal rows stay as they
      // stood.
      const bool xe = x >= kMissingCell || x <= -kMissingCell;
      const bool ye = y >= kMissingCell || y <= -kMissingCell;
      if (xe != ye) return ye;
      return !xe && x < y;
    });
  }
  doc->SetModifiedFlag(true);
  {
    // Every cell is stored once in its new row; one redraw at the end.
    const QSignalBlocker block(doc);
    for (int k = 1; k <= C; ++k) {
      ColumnBuffer* col = doc->GetColumn(k);
      const int w = col->width();
      // A copy of the whole column is needed because rows are written over while others are still
      // to be read. Row r starts at r * w in it, so a slot 0 lies ahead of the first row and takes
      // no part in the sort.
      std::vector<std::uint8_t> old(col->bytes());
      for (int r = 1; r <= R; ++r)
        std::copy_n(old.data() + static_cast<std::size_t>(order[static_cast<std::size_t>(r - 1)]) * w, w,
                    col->cell(r));
    }
  }
  // Called after the block above has ended, when the document's signals are no longer held back.
  on_structure_changed();
}
