// "Merge Two Files End to End" (File > Merge Files): two source sheets,
// read through documents of the dialog's own, and a target written as a
// new data sheet that is not opened.
#pragma once

#include "datasheet/source_dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CdlgGridDataMerge : public SourcesDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataMerge(const QString& start_folder, QWidget* parent = nullptr);
  void OnChooseSource(int side);     // 6, 8
  void OnSelectVariables(int side);  // 13, 14
  void accept() override;

  QLineEdit* m_target;            // 5
  QRadioButton* m_either;         // 11
  QRadioButton* m_both;           // 12
  QCheckBox* m_chooseVariables;   // 16
  QPushButton* m_select[2] = {};  // 13, 14

 private:
  void update_enabling();
};
