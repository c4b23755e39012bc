// "Start Value Specifications" (dialog 6202): how a batch of marked paths is
// to be specified. It works on its opener's record itself: a type button
// stores the path type at once, OK the two numbers and the repeat box.
#pragma once

#include <QDialog>

#include "common/start_value_spec.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CEquSpecification : public QDialog {
  Q_OBJECT
 public:
  explicit CEquSpecification(QWidget* parent = nullptr);
  ~CEquSpecification() override;

  // The opener's record; set before the dialog runs.
  StartValueSpec* m_pSpec = nullptr;

  // Shows the record and runs the dialog modally: QDialog::Accepted or
  // QDialog::Rejected.
  int DoModal();
  void accept() override;

 private:
  void Load();
  void OnTypeClicked(int type);
  void EnableEdits(int type);

  QButtonGroup* m_types;
  QLineEdit* m_start;      // 16 "Start with"
  QLineEdit* m_increment;  // 17 "Increment by"
  QCheckBox* m_repeat;     // 15
};
