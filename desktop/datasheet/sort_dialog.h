// "Sort Variables" (Data > Sort): up to three key variables, each ascending
// or descending; OK sorts the cases of the view's sheet in place.
#pragma once

#include <QDialog>

class CZAVGridView;
class QComboBox;
class QRadioButton;

class CdlgGridDataSort : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataSort(CZAVGridView* view, QWidget* parent = nullptr);
  // With no key chosen: " No sort variables are selected !" and the dialog
  // stays open. Otherwise the dialog closes and the sort runs.
  void accept() override;

  QComboBox* m_keys[3] = {};           // 16, 8, 12
  QRadioButton* m_ascending[3] = {};   // 5, 9, 13
  QRadioButton* m_descending[3] = {};  // 6, 10, 14
  bool m_sorted = false;               // the cases were reordered

 private:
  CZAVGridView* m_view;
};
