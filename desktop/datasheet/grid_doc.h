// CZAVGridDoc: the data-sheet document. One document holds one data set -- the
// header, the variable names, one variable record per variable, the value-label
// records and one column buffer per variable -- and, while it is open, holds its
// data file open and locked. It reads every column in full when it opens a
// file; views only show and edit the buffers. It never shows a widget: its
// messages go through message_box, its dialogs through the prompt hooks below.
//
// Numbering: grid rows and columns are 1-based (row 0 / column 0 are the
// headings, buffer 0 is the row-header column); variable positions in the name
// table and the record array are 0-based. Each function says which it takes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_sheet_records.h"
#include "platform/document.h"
#include "platform/held_file.h"

// Filled by the new-data-sheet dialog; read by the document and the grid view.
struct NewSheetSpec {
  std::int32_t variables = 0;
  std::int32_t cases = 0;        // for a matrix: the number of observations
  std::int32_t fileType = 0;     // 0 raw data, 1 matrix
  std::int32_t enterByRows = 0;  // direction of Tab in the grid: 1 along rows, 0 down columns
};

// The fields a plot command leaves for the plot window's document, in the
// order the plot document copies them. The plot document takes the surface
// arrays over (they are moved, not copied) and empties the two name lists.
struct PlotRequest {
  std::int32_t histUserCategories = 0;
  std::int32_t histRelative = 0;
  std::int32_t histWithGrouping = 0;
  std::int32_t histCurve = 0;  // 0 normal, 1 cumulative, 2 both, 3 none
  std::int32_t histCategories = 0;
  std::int32_t barVerticalBars = 0;
  std::int32_t barPlainDisplay = 0;
  std::int32_t barRealScores = 0;
  std::int32_t barWithGrouping = 0;
  std::int32_t barDisplayStyle = 0;  // 0 standard, 1 stacked, 2 parallel
  std::vector<double> surfaceX;      // 100 x values
  std::vector<double> surfaceY;      // 100 y values
  std::vector<double> surfaceZ;      // z of x value i and y value k at k * 100 + i
  QString surfaceFormula;
  std::int32_t missingZScoreMap = 0;
  std::int32_t missingOutliers = 0;
  double missingOutlierDeviations = 3.0;
  std::int32_t missingExclude = 0;
  double missingExcludeShare = 0.0;  // the percentage entered / 100
  std::int16_t errorWithGrouping = 0;
  QString groupingName;
  QString variableName;
  std::int32_t kind = 0;  // 1-based plot kind
  QStringList variableNames;
  QStringList xVariableNames;
};

// One entry of the data sheet's table of open plots: the plot window (none:
// a free entry; a window that goes is none too), the kind it was built for
// and that plot's copy of the request. The plot windows fill and empty it.
struct OpenPlotEntry {
  QPointer<QObject> window;
  std::int32_t kind = 0;
  PlotRequest request;
  // A line plot of cases keeps its mode and case flags here.
  std::int16_t caseMode = 0;
  std::vector<std::int32_t> caseFlags;
};
inline constexpr int kOpenPlotCount = 12;

// What Save As saves: shared by Save As, its dialog and the writers.
struct SaveSelection {
  std::vector<std::int32_t> variableNumbers;  // 1-based, ascending, first variablesToSave slots used
  std::int32_t variablesToSave = 0;
  std::int32_t allVariables = 1;        // 1 when every variable is saved
  std::vector<std::int32_t> caseFlags;  // one per row: 0 save, 1 leave out
  std::int32_t casesToSave = 0;
  std::int32_t caseMode = 0;          // 0 all, 1 selected rows, -1 rows not selected
  std::int32_t writeMissingCode = 0;  // "Write system missing into"
  std::int32_t missingCode = 0;
};

// Grid value types as the grid passes them to InsertColumn / AddVariable.
enum GridValueType : int { kGridValueText = 0, kGridValueNumber = 1, kGridValueExpression = 2 };

// The grid view's own settings object; the first view makes it, the document
// keeps it so that further views share it. Opaque to the document.
class CZAVGridParam {
 public:
  virtual ~CZAVGridParam() = default;
};

// One column buffer: rows + 1 cells of a fixed width (8 for numbers); cell 0
// is unused, cell r holds row r.
class ColumnBuffer {
 public:
  ColumnBuffer(int width, int rows);

  int width() const { return width_; }
  int cell_count() const { return width_ > 0 ? static_cast<int>(bytes_.size()) / width_ : 0; }
  int rows() const { return cell_count() - 1; }

  std::uint8_t* cell(int r) { return bytes_.data() + static_cast<std::size_t>(r) * width_; }
  const std::uint8_t* cell(int r) const { return bytes_.data() + static_cast<std::size_t>(r) * width_; }

  // Numeric cells (width 8).
  double number(int r) const;
  void set_number(int r, double v);
  // String cells: the bytes up to the first zero byte, at most the width;
  // set_text cuts to the width and zero-fills the rest of the cell.
  std::string text(int r) const;
  void set_text(int r, std::string_view text);

  // Row operations on the cells (1-based rows, as CZAVGridDoc's).
  void insert_cells(int first, int count);
  void remove_cells(int first, int count);
  void move_cells(int first, int last, int destination);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  int width_;
  std::vector<std::uint8_t> bytes_;
};

class CZAVGridDoc : public CDocument {
  Q_OBJECT
 public:
  CZAVGridDoc();
  ~CZAVGridDoc() override;
  CZAVGridDoc(const CZAVGridDoc&) = delete;
  CZAVGridDoc& operator=(const CZAVGridDoc&) = delete;

  // ---- document life -------------------------------------------------
  // File New: runs the new-sheet prompt on m_newSheetSpec; false when it is
  // cancelled or no prompt is installed (the dialog comes with a later part).
  bool OnNewDocument() override;
  // Makes an empty sheet from a spec (names V1.., default records, every
  // cell empty; a matrix gets 1 in STD_DEV and 0 in _MEAN_). No path.
  bool NewSheet(const NewSheetSpec& spec);
  // Loads the whole file (header, names, labels, every column), then holds
  // it. False, with "Unexpected file format." or "Cannot open file <path>.",
  // when it is not a readable data sheet or cannot be held; the document is
  // then empty.
  bool OnOpenDocument(const QString& path) override;
  // Reads the file as OnOpenDocument checks it, without holding it and
  // without a message (a sheet another document holds can be read). False,
  // and the document empty, when it is not a readable data sheet of the
  // current layout.
  bool ReadWithoutHold(const QString& path);
  // Saves the whole sheet to `path` through a temporary file renamed over
  // it, then holds the file again. False with "Cannot save file <path>."
  // (the old file untouched, the sheet still modified) when the target is
  // held by another document, is read-only, or any write fails; false with
  // no message when a view refuses to store the cell being edited.
  bool OnSaveDocument(const QString& path) override;
  // Forgets the grid settings object (the view makes a new one).
  void DeleteContents() override;
  // File > Save through the kit (Save changes?, Yes): OnFileSave.
  bool DoFileSave() override;

  // The title the grid shows: `title` with its case, ".zvd" appended only
  // when it does not end so (ignoring case).
  static QString MakeTitlePath(const QString& title);

  // ---- header, names, records, labels --------------------------------
  const DataSheetHeader& header() const { return m_header; }
  DataSheetHeader& header() { return m_header; }
  int GetVariableCount() const { return m_header.variableCount; }
  int GetRowCount() const { return m_header.rowCount; }
  bool IsMatrix() const { return m_header.kind == kSheetKindMatrix; }
  static constexpr int GetNameWidth() { return static_cast<int>(kNameSlotSize); }

  // Name of the variable at 0-based position k (bytes as in the file).
  std::string GetVariableName(int k) const;
  // The same as shown to the user (Latin-1).
  QString GetVariableNameText(int k) const;
  // Record of the variable at 0-based position k.
  const DataSheetVariableRecord& GetVariableRecord(int k) const { return m_pVarRecords.at(k); }
  DataSheetVariableRecord& GetVariableRecord(int k) { return m_pVarRecords.at(k); }
  const std::vector<ValueLabelRecord>& GetValueLabels() const { return m_pValueLabels; }
  std::vector<ValueLabelRecord>& GetValueLabels() { return m_pValueLabels; }

  // Sets the name of variable k (1-based; the last one or one past it) to
  // the first 8 bytes of `name`; past the end the sheet gains a variable
  // with a default record. Marks the sheet modified. True.
  bool SetVariableName(const std::string& name, int k);
  // 0-based number of the first variable named exactly `name`; -1 if none.
  int FindVariable(const std::string& name) const;
  // Name/record operations, 0-based positions. They do not touch the
  // column buffers: the column operations below call them.
  void AddVariable(int position, int valueType, int width, const std::string& name);
  void MoveVariable(int from, int to);
  void RemoveVariable(int position);
  // The first name "V<k>", "V<k+1>", ... that no variable has yet.
  std::string UnusedVariableName(int k) const;

  // ---- column buffers (grid columns, 1-based; 0 the row headers) -----
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  ColumnBuffer* GetColumn(int c);
  const ColumnBuffer* GetColumn(int c) const;
  void SetColumnValues(int c, const double* values);   // rows reals into cells 1..rows
  void SetTextColumnValues(int c, const char* cells);  // rows x width bytes
  // Row operations on every buffer (grid rows, 1-based). Each marks the
  // sheet modified and emits structureChanged().
  void InsertRows(int first, int last);
  void MoveRows(int first, int last, int destination);
  void RemoveRows(int first, int last);
  // Column operations (grid columns, 1-based). Each marks the sheet
  // modified and emits structureChanged(). A new column's cells are empty
  // (1.0e35 or zero bytes).
  void InsertColumn(int c, int valueType, int width, const std::string& name);
  void MoveColumn(int from, int to);
  int RemoveColumn(int c);  // the new number of buffers

  // ---- cells as the grid shows and edits them (rows, columns 1-based) -
  // Display: numbers fixed with 4 decimals, empty for |v| >= 1.0e35;
  // strings up to their terminator or width.
  QString CellDisplayText(int r, int c) const;
  // Edit box: the shortest text that reads back to the same double.
  QString CellEditText(int r, int c) const;
  // Stores a typed text. Numbers: one number in C form with blanks around it
  // allowed, or empty/blank for 1.0e35; anything else is refused (false,
  // nothing changes). Strings: cut to the width. A stored cell marks the
  // sheet modified and emits cellChanged(r, c).
  bool StoreCellText(int r, int c, const QString& text);
  // Stores a number directly (sort, matrix mirroring, data operations).
  void StoreCellNumber(int r, int c, double value);

  // ---- column and row reads at full precision ------------------------
  // Variable k (1-based): rows reals, |v| >= 1.0e35 read as 1.0e35.
  std::vector<double> ReadNumericColumn(int k) const;
  // The grid view's column read into a caller's buffer: numeric variables
  // rows reals, string variables rows slots of their width (terminated when
  // shorter). False for a variable of any other type.
  bool CopyColumnData(int k, void* buffer) const;
  // One row of every variable packed in column order (numbers 8 bytes,
  // strings their width). Bytes needed: CaseDataSize().
  bool CopyCaseData(int r, void* buffer) const;
  std::size_t CaseDataSize() const;
  // The record and cells of variable k (1-based) from the held file; false
  // when the file is not held or is cut short. The in-memory buffers are
  // not touched.
  bool ReadVariableColumn(double* numbers, char* texts, int k);

  // ---- matrix sheets --------------------------------------------------
  // Turns covariances into correlations with standard deviations before a
  // save (only positive variances are converted; see the .cpp).
  void PrepareMatrixForSave();

  // ---- Save, Save As, export -----------------------------------------
  // File > Save (57603): a ".zvd" path is saved in place; a sheet without
  // one goes to Save As.
  bool OnFileSave();
  // File > Save As (57604): the save-as prompt fills the selection and the
  // path, then PerformSaveAs.
  bool OnFileSaveAs();
  // Save As step 2: every variable, every case.
  void PrepareSaveSelection();
  // The dialog's OK step 4: marks the cases from the selected rows (1-based)
  // for the current case mode; shows " All cases are saved since there is
  // no selection list." and falls back to all cases when none or all rows
  // are selected.
  void MarkCases(const std::vector<int>& selectedRows);
  // Save As steps 5-9 for the chosen path. `filterExtension` ("zvd",
  // "dat", "sav") is the file dialog's chosen type, used when the path's own
  // extension is none of the three; the path then gets that extension.
  bool PerformSaveAs(const QString& chosenPath, const QString& filterExtension);
  bool WriteSubsetFile(const QString& path);
  bool ExportTabText(const QString& path);
  bool ExportSpssFile(const QString& path);
  // Variable k's cells (k 1-based) of the rows whose flag is 0 (all rows
  // for case mode 0), packed in row order; returns the number of rows.
  int ReadSelectedColumn(void* buffer, int k, const std::vector<std::int32_t>& caseFlags) const;
  SaveSelection& GetSaveSelection() { return m_saveSelection; }
  const SaveSelection& GetSaveSelection() const { return m_saveSelection; }

  // ---- the held file --------------------------------------------------
  // The model run releases it before the engine starts and takes it again
  // afterwards (path, is_open, close, open_again).
  HeldFile& GetDataFile() { return m_dataFile; }

  // ---- hooks installed by the user interface (and by tests) ----------
  // New sheet: fills in the new sheet's shape; false = cancelled.
  using NewSheetPrompter = std::function<bool(CZAVGridDoc& doc, NewSheetSpec& spec)>;
  // Save As: runs "Save Selected Cases or Variables" (filling the
  // selection, MarkCases included) and the file dialog; returns false when
  // either is cancelled, else the chosen path and the chosen filter's
  // extension ("zvd", "dat" or "sav").
  using SaveAsPrompter = std::function<bool(CZAVGridDoc& doc, SaveSelection& selection, QString& path,
                                            QString& filterExtension)>;
  // Opens a file in a new window (the application's open-document).
  using DocumentOpener = std::function<bool(const QString& path)>;
  static void SetNewSheetPrompter(NewSheetPrompter prompter);
  static void SetSaveAsPrompter(SaveAsPrompter prompter);
  static void SetDocumentOpener(DocumentOpener opener);

  // ---- members other subsystems use directly -------------------------
  std::unique_ptr<CZAVGridParam> m_pGridParam;  // the grid view's settings
  NewSheetSpec m_newSheetSpec;
  QString m_titlePath;  // the title the grid shows
  std::array<OpenPlotEntry, kOpenPlotCount> openPlots{};
  PlotRequest m_plotRequest;
  std::int32_t m_bPreferred = 0;
  // 1 once the data sheet's factor analysis ran on this sheet.
  std::int32_t m_factorAnalysisMark = 0;

 signals:
  // (modifiedChanged and titleChanged come from CDocument.)
  void cellChanged(int row, int column);
  // Rows or columns inserted, moved or removed, or many cells rewritten.
  void structureChanged();
  void cellsChanged();

 private:
  bool LoadFromBytes(const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> WriteDataFile() const;
  void ClearSheet();
  void MakeEmptyBuffers();
  bool SaveBytesTo(const QString& path, const std::vector<std::uint8_t>& bytes);
  int CountValueLabels(const std::vector<std::string>& names) const;
  void WriteValueLabels(const std::vector<std::string>& names, std::vector<std::uint8_t>& out) const;

  HeldFile m_dataFile;
  DataSheetHeader m_header;
  std::vector<std::array<char, kNameSlotSize>> m_pNames;
  std::vector<ValueLabelRecord> m_pValueLabels;
  std::vector<DataSheetVariableRecord> m_pVarRecords;
  std::vector<std::unique_ptr<ColumnBuffer>> m_columns;
  SaveSelection m_saveSelection;
};
