// "Missing Value Specification": each variable's user-missing codes (none,
// up to three values, or a range with one more value) edited in a working
// copy of the variable records, handed to the document on OK; and the
// warning shown before several variables are rewritten at once.
#pragma once

#include <QDialog>
#include <vector>

#include "common/data_sheet_records.h"

class CZAVGridDoc;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CdlgGridDataMissingValues : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataMissingValues(CZAVGridDoc* doc, QWidget* parent = nullptr);
  void accept() override;
  void set_mode(int mode);
  void OnSelectVariable();
  void OnApply();

  CZAVGridDoc* m_doc;
  int missingMode = 0;
  std::vector<DataSheetVariableRecord> m_records;  // the working copy
  QListWidget* m_variables;                        // 6
  QRadioButton* m_mode[3] = {};                    // 1064, 1065, 1068
  QLineEdit* m_discrete[3] = {};                   // 1071, 1066, 1067
  QLineEdit* m_value;                              // 8
  QLineEdit* m_low;                                // 1069
  QLineEdit* m_high;                               // 1070
  QPushButton* m_apply;                            // 1072
};

// "ZAV for Linux" (9051): Yes goes on; "&Discard" and "Cancel" stop.
class CdlgGridWarning : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridWarning(QWidget* parent = nullptr);
  QLabel* m_text;  // 5
};
