// "ZAV Working Array Size" (template 8105): the engine's working-array
// length of the general preferences, edited in place (no working copy).
#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;

class dlgZAVWorkingArray : public QDialog {
  Q_OBJECT
 public:
  // `field` is the general preferences' length (its value is shown).
  explicit dlgZAVWorkingArray(std::int32_t* field, QWidget* parent = nullptr);
  void accept() override;

  QLineEdit* m_edit = nullptr;  // 4

 private:
  std::int32_t* m_field;
};
