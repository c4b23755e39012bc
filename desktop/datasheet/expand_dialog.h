// "Expand Variables into Flat Data" (Data > Expand Variables): clusters by
// a cluster variable or by a number of cases; OK writes "expand_data.zvd"
// beside the sheet and opens it in a new window.
#pragma once

#include <QDialog>

class CZAVGridView;
class QComboBox;
class QLineEdit;
class QRadioButton;

class dlgGridDataContractCases : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridDataContractCases(CZAVGridView* view, QWidget* parent = nullptr);
  // Checks the entries, writes and opens the result; a refused entry or a
  // result that cannot be written leaves the dialog open.
  void accept() override;

  QRadioButton* m_byCluster;  // 1119
  QComboBox* m_cluster;       // 1120
  QRadioButton* m_byCases;    // 1122
  QLineEdit* m_cases;         // 1126
  QString m_written;          // the result's path once written

 private:
  CZAVGridView* m_view;
};
