// CZAVGridView: the view of a data-sheet window. A table over the
// document's column buffers: every painted cell is made on demand from the
// buffers, every edited cell goes back through the view's cell store, which
// refuses a text that is not a number in a numeric cell (the edit stays
// open). Row 0 shows the variable names, column 0 the row headings (row
// numbers, or for a matrix the names, "STD_DEV" and "_MEAN_").
//
// The structure edits keep a matrix sheet square: every row change is made
// to the columns as well, and the standard-deviation and mean rows stay last.
#pragma once

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <string>
#include <vector>

#include "platform/document.h"
#include "statistics/library/data_sheet_access.h"

class CZAVGridDoc;
class CZAVGridView;

class QPrinter;
class QUndoStack;

// The grid's settings kept by the document, shared by all views of it.
struct CZAVGridSettings;

// The table the grid shows: cells and headings of the view's document.
class CZAVGridTable : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit CZAVGridTable(CZAVGridView* view);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void reset_all();
  void cell_changed(int row, int column);

 private:
  CZAVGridView* m_view;
};

class CZAVGridView : public QTableView, public CView, public DataSheetAccess {
  Q_OBJECT
 public:
  CZAVGridView();
  ~CZAVGridView() override;

  CZAVGridDoc* GetDocument() const;
  // First display: settings object, headings, title.
  void OnInitialUpdate();
  void OnUpdate(CView* sender, int hint, void* extra) override;
  bool StoreCurrentEdit() override;
  void ActivateFrame() override;
  void CloseFrame() override;

  // ---- the cell store (rows and columns 1-based) ----------------------
  // Stores a typed text into (r, c); on a matrix a cell of the square part
  // is mirrored to (c, r). False when the text is refused.
  bool store_cell(int r, int c, const QString& text, bool record_undo = true);

  // ---- operations other parts call ------------------------------------
  bool GetColumnData(int k, void* buffer);
  bool GetCaseData(int r, void* buffer);
  bool AddVariableColumn(int k, const std::string& name, const double* values);
  void SyncDocumentHeader();
  void Repaint(bool erase);

  // ---- the statistics library's access to this window's sheet ----------
  CZAVGridDoc& sheet_document() override;
  int row_count() override;
  // Every row touched by a selected range; the current cell alone selects
  // nothing.
  std::vector<int> selected_rows() override;
  bool read_column(int k, void* buffer) override;
  bool append_numeric_column(const std::string& name, const std::vector<double>& values) override;
  // Through the cell store at full precision, as one undoable step.
  void store_cells(int k, const std::vector<std::pair<int, double>>& cells) override;
  void store_columns(const std::vector<ColumnCells>& columns) override;
  void repaint_sheet() override;
  void select_rows(const std::vector<int>& rows) override;

  // ---- structure operations (1-based, inclusive) ------------------------
  bool InsertRows(int first, int count);
  bool InsertCols(int first, int count);
  bool MoveRows(int first, int last, int destination);
  bool MoveCols(int first, int last, int destination);
  bool RemoveRows(int first, int last);
  bool RemoveCols(int first, int last);

  // ---- Edit and View commands ------------------------------------------
  void OnEditDelete();
  void OnEditClear() {}
  void OnEditSelectAll();
  void OnEditInsertColumn();
  void OnEditInsertRow();
  enum class Fill { Down, Right, Up, Left };
  void OnEditFill(Fill direction);
  void OnEditCopy();
  void OnEditPaste();
  void OnEditUndo();
  void OnEditRedo();
  void OnEditFind();
  void OnEditFindNext();
  void OnEditReplace();
  // Finds `text` in the cells after the current one (row by row); true
  // and the current cell moves there when found.
  bool find_text(const QString& text);
  // Replaces `text` by `with` in every cell that holds it; the count.
  int replace_text(const QString& text, const QString& with);
  void OnZoomIn();
  void OnZoomOut();
  void OnZoom100();
  int zoom() const;
  void set_zoom(int percent);
  // Sorts the rows by column `c`: stable, ascending, empty cells last.
  void sort_rows_by_column(int c);
  void print_to(QPrinter* printer);

  // Current cell (1-based; (1, 1) when there is none).
  int current_row() const;
  int current_column() const;
  void set_current_cell(int r, int c);
  CZAVGridTable* table() const { return m_table; }
  QUndoStack* undo_stack() const { return m_undo; }
  bool is_editing() const;
  // The open edit box (none when no cell is being edited).
  QLineEdit* edit_box() const { return m_editor; }

  // Tab direction: the document's enterByRows (1 along rows, 0 down columns).
  bool enter_by_rows() const;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  friend class CZAVGridTable;
  friend class GridCellDelegate;
  void register_commands();
  void apply_zoom();
  void on_structure_changed();
  CZAVGridSettings* settings() const;
  // Selected whole-column and whole-row ranges.
  struct Range {
    int first;
    int last;
  };
  std::vector<Range> whole_column_ranges() const;
  std::vector<Range> whole_row_ranges() const;
  bool has_whole_columns_or_rows() const;

  CZAVGridTable* m_table;
  QUndoStack* m_undo;
  QPointer<QLineEdit> m_editor;
  bool m_refused = false;
  bool m_building = false;
  QString m_lastFind;
};
