// "Select Cases by Case Number" (Use Data): cases chosen by number are
// selected in the grid, appended to the selection or replacing it.
#pragma once

#include <QDialog>

class CZAVGridView;
class QListWidget;
class QRadioButton;

class CSelectByNumber : public QDialog {
  Q_OBJECT
 public:
  CSelectByNumber(CZAVGridView* view, QWidget* parent = nullptr);
  void accept() override;

  CZAVGridView* m_view;
  QRadioButton* m_append;    // 100
  QRadioButton* m_replace;   // 101
  QListWidget* m_listCases;  // 103
};
