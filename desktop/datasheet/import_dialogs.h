// The dialogs that shape data before it is in a data sheet: the raw-data
// specification with its format generator and repeater (fixed columns and
// the layout file "&&default&zavwin6.zvr"), the covariance-matrix input, and
// the new-data-sheet dialog. Each copies its record in when it opens and
// out on OK; each starts from its defaults at every opening.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "datasheet/text_import.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CTryGridWnd;
struct NewSheetSpec;

// The entry the format generator edits, shared with the repeater.
struct FormatEntry {
  std::int32_t type = 0;  // 0 numeric, 1 character
  std::int32_t record = 1;
  std::int32_t variableNumber = 1;
  std::int32_t fromColumn = 1;
  std::int32_t toColumn = 3;
  std::int32_t decimalPlaces = 0;
  std::int32_t repeatMode = 0;  // 0 the current variable, 1 the current record
  std::int32_t repeatCount = 1;
};

// A text read as a decimal integer the way the dialogs read their edits:
// its leading number, 0 when there is none.
int dialog_decimal(const QString& text);

// The layout file's path.
QString layout_file_path();

// "Raw Data File Information" (6062).
class dlgGridRawdataSpec : public QDialog {
  Q_OBJECT
 public:
  dlgGridRawdataSpec(RawDataSettings* settings, const QString& path, QWidget* parent = nullptr);
  void accept() override;
  void OnFormatBuilder();

  RawDataSettings* m_settings;
  FormatEntry m_entry;
  QString m_path;
  QRadioButton* m_kind[5] = {};  // 10 .. 14
  QLineEdit* m_delimiters;       // 16
  QLineEdit* m_missingMark;      // 18
  QLineEdit* m_linesPerCase;     // 20
  QPushButton* m_formatBuilder;  // 21

 private:
  void set_kind(int kind);
};

// "Format Generator" (6061).
class dlgGridRawdataFormat : public QDialog {
  Q_OBJECT
 public:
  dlgGridRawdataFormat(FormatEntry* entry, RawDataSettings* settings, const QString& path,
                       QWidget* parent = nullptr);
  void accept() override;
  void reject() override;
  void add_layout_variable();
  void repeat_layout_record(int times);
  void read_layout_file();
  void write_layout_file(const RawDataSettings& settings);
  void OnAddRecord();
  void OnRemoveRecord();
  void OnRepeat();

  FormatEntry* m_entry;
  RawDataSettings* m_settings;
  QString m_path;
  CTryGridWnd* m_table;         // 16
  QLineEdit* m_variableNumber;  // 5
  QLineEdit* m_fromColumn;      // 7
  QLineEdit* m_toColumn;        // 9
  QLineEdit* m_decimals;        // 11
  QRadioButton* m_numeric;      // 13
  QRadioButton* m_character;    // 14
  QLabel* m_record;             // 21

 private:
  void show_entry();
  void write_row(int row, int record, int from, int to, int type, int decimals);
};

// "Format Repeater" (6057).
class dlgGridRawdataRepeat : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridRawdataRepeat(FormatEntry* entry, QWidget* parent = nullptr);
  void accept() override;

  FormatEntry* m_entry;
  QRadioButton* m_variable;  // 3
  QRadioButton* m_record;    // 4
  QLineEdit* m_count;        // 7
};

// "Covariance Matrix Input Information" (6059).
class dlgGridMatrixSpec : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridMatrixSpec(RawDataSettings* settings, QWidget* parent = nullptr);
  void accept() override;

  RawDataSettings* m_settings;
  QRadioButton* m_full;       // 3
  QRadioButton* m_lower;      // 4
  QLineEdit* m_linesPerCase;  // 7
  QLineEdit* m_cases;         // 8
};

// "Create a New Data File" (6060).
class dlgGridNewDataSheet : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridNewDataSheet(NewSheetSpec* spec, QWidget* parent = nullptr);
  void accept() override;

  NewSheetSpec* m_spec;
  QRadioButton* m_raw;     // 4
  QRadioButton* m_matrix;  // 5
  QLineEdit* m_variables;  // 6
  QLineEdit* m_cases;      // 8
  QCheckBox* m_byRows;     // 9
};

// Installs the new-data-sheet dialog as the data-sheet document's prompt.
void install_new_sheet_prompter();
