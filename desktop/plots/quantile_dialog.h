// The single-variable plot dialog of the quantile, normal probability and
// pie plots.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

// "Quantile plot" (6303): list 5 holds the current sheet's numeric
// variables in sheet order; ">" (button 10) puts the highlighted one into
// edit 7 (none highlighted: 11405). OK hands the name in edit 7 over.
class CdlgDataplotQuantile : public QDialog {
 public:
  CdlgDataplotQuantile(int kind, const QString& title, const QString& description, QWidget* parent = nullptr);

  int kind() const { return m_kind; }
  // The variable to plot (after OK).
  const QString& variableName() const { return m_variableName; }

  void accept() override;

 private:
  void pick();

  int m_kind;
  QString m_variableName;
  QListWidget* m_list5 = nullptr;
  QLineEdit* m_edit7 = nullptr;
};
