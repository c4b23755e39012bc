// "Compute Differences" (Data > Differences) and "Compute Moving Average"
// (Data > Moving Average): one numeric variable, a time lag and the result's
// name; OK stores the series and closes.
#pragma once

#include <QDialog>

class CZAVGridView;
class QLineEdit;
class QListWidget;

class SeriesDialog : public QDialog {
  Q_OBJECT
 public:
  // Refused (the dialog stays open): a lag that is not a whole number
  // ("Please enter an integer."), negative or not below the case count,
  // no variable chosen, a text variable.
  void accept() override;

  QListWidget* m_variables;  // 1005 / 1008
  QLineEdit* m_name;         // 1006 / 1009
  QLineEdit* m_lag;          // 1007 / 104

 protected:
  enum class Kind { Differences, MovingAverage };
  SeriesDialog(Kind kind, CZAVGridView* view, QWidget* parent);

 private:
  Kind m_kind;
  CZAVGridView* m_view;
};

class CdlgGridDataDifferences : public SeriesDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataDifferences(CZAVGridView* view, QWidget* parent = nullptr)
      : SeriesDialog(Kind::Differences, view, parent) {}
};

class CdlgGridDataMovingAverage : public SeriesDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataMovingAverage(CZAVGridView* view, QWidget* parent = nullptr)
      : SeriesDialog(Kind::MovingAverage, view, parent) {}
};
