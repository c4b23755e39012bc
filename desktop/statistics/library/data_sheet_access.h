// DataSheetAccess: how the statistics library reaches a data sheet. The grid
// view implements it for its window; DocumentSheetAccess implements it over
// a document alone (no window), with a row selection of the caller's. Every
// analysis takes the access of its command's window from its caller and
// never looks up a current sheet itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CZAVGridDoc;

// The cells (row, value) of one column (1-based) to store.
struct ColumnCells {
  int column = 0;
  std::vector<std::pair<int, double>> cells;
};

class DataSheetAccess {
 public:
  virtual ~DataSheetAccess() = default;

  // The data-sheet document behind the access.
  virtual CZAVGridDoc& sheet_document() = 0;
  // Grid rows (one per case).
  virtual int row_count() = 0;
  // The selected rows, 1-based, ascending: every row touched by a selected
  // range; the current cell alone selects nothing.
  virtual std::vector<int> selected_rows() = 0;
  // Variable k's (1-based) cells of every row: numbers as doubles (empty
  // 1.0e35), strings their width per case. False when it cannot be read.
  virtual bool read_column(int k, void* buffer) = 0;
  // Appends a numeric variable after the last with one value per row
  // (a structure edit: the grid's undo history is cleared).
  virtual bool append_numeric_column(const std::string& name, const std::vector<double>& values) = 0;
  // Stores numbers into cells (row, value) of column k (1-based) at full
  // precision, as one undoable step.
  virtual void store_cells(int k, const std::vector<std::pair<int, double>>& cells) = 0;
  // The cells of several columns, as one undoable step.
  virtual void store_columns(const std::vector<ColumnCells>& columns) = 0;
  // Repaints the window (nothing without one).
  virtual void repaint_sheet() = 0;
  // Makes `rows` (1-based, ascending) the row selection: the grid's, or
  // the caller's own without a window.
  virtual void select_rows(const std::vector<int>& rows) = 0;
};

// The access over a document alone.
class DocumentSheetAccess : public DataSheetAccess {
 public:
  explicit DocumentSheetAccess(CZAVGridDoc& doc, std::vector<int> selected = {})
      : doc_(doc), selected_(std::move(selected)) {}

  CZAVGridDoc& sheet_document() override { return doc_; }
  int row_count() override;
  std::vector<int> selected_rows() override { return selected_; }
  bool read_column(int k, void* buffer) override;
  bool append_numeric_column(const std::string& name, const std::vector<double>& values) override;
  void store_cells(int k, const std::vector<std::pair<int, double>>& cells) override;
  void store_columns(const std::vector<ColumnCells>& columns) override;
  void repaint_sheet() override {}
  void select_rows(const std::vector<int>& rows) override { selected_ = rows; }

  void set_selected_rows(std::vector<int> rows) { selected_ = std::move(rows); }

 private:
  CZAVGridDoc& doc_;
  std::vector<int> selected_;
};
