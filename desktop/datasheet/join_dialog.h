// "Join Two Files Side by Side" (File > Join Files): two source sheets,
// read through documents of the dialog's own that no window shows, and a
// target written as a new data sheet that is not opened.
#pragma once

#include "datasheet/source_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CdlgGridDataJoin : public SourcesDialog {
  Q_OBJECT
 public:
  // `start_folder`: where the source choosers open (the folder of the
  // command's sheet, else StartupPath).
  explicit CdlgGridDataJoin(const QString& start_folder, QWidget* parent = nullptr);
  // Chooses source `side` (1 or 2) through the file chooser.
  void OnChooseSource(int side);
  // "Variables from file 1/2".
  void OnSelectVariables(int side);
  void accept() override;

  QLineEdit* m_target;            // 4
  QRadioButton* m_bySequence;     // 26
  QRadioButton* m_byKey;          // 27
  QComboBox* m_key[2] = {};       // 11, 13
  QCheckBox* m_expand;            // 1142
  QRadioButton* m_common;         // 14
  QRadioButton* m_either;         // 15
  QRadioButton* m_allVariables;   // 17
  QRadioButton* m_someVariables;  // 18
  QPushButton* m_select[2] = {};  // 30, 31
  int m_mode = 0;                 // 0 common, 1 either, 2 expand

 private:
  void update_enabling();
  void fill_key_list(int side);
};
