// "Reverse Category Codes" (Data > Reverse): each OK reverses the codes of
// one categorical variable in its data and, as the two boxes choose, in its
// category record; Done ends the dialog.
#pragma once

#include <QDialog>

class CZAVGridView;
class QCheckBox;
class QListWidget;

class CdlgGridDataReverse : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataReverse(CZAVGridView* view, QWidget* parent = nullptr);
  // Reverses the chosen variable; the dialog stays open. False (after a
  // message) when nothing is chosen, the variable holds text or has no
  // category record.
  bool OnOK();

  QCheckBox* m_codes;        // 3 "Reverse Category Code"
  QCheckBox* m_names;        // 4 "Reverse Code Name"
  QListWidget* m_variables;  // 6

 private:
  CZAVGridView* m_view;
};
