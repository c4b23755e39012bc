// The variable pickers of the single-variable plot dialogs that also take a
// grouping variable (histogram, bar chart): list 5 of the sheet's numeric
// variables, ">" (10) into edit 7 "Variable to plot" and ">" (15) into edit
// 12 "Grouping variable".
#pragma once

#include <QString>
#include <initializer_list>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QRadioButton;
struct PlotDialogChoices;

class PlotVariablePickers {
 public:
  // Adds the controls to `layout`; picking a grouping variable checks
  // `groupingBox`.
  PlotVariablePickers(QDialog* dialog, QGridLayout* layout, QAbstractButton* groupingBox);

  const QString& variableName() const { return m_variable; }
  const QString& groupingName() const { return m_grouping; }
  // OK's first checks: no variable: 11407; `grouping` without a grouping
  // variable: 11408. True when both pass.
  bool names_pass(bool grouping) const;
  // The picked names into the choices.
  void hand_over(PlotDialogChoices& choices) const;

 private:
  // The selected name into `edit` and `member`; none selected: 11405; the
  // other edit's name: 11406 (nothing changes).
  void pick(QLineEdit* edit, QString& member, const QString& other);

  QListWidget* m_list5 = nullptr;
  QLineEdit* m_edit7 = nullptr;
  QLineEdit* m_edit12 = nullptr;
  QAbstractButton* m_groupingBox = nullptr;
  QString m_variable;
  QString m_grouping;
};

// A row of option buttons, ids from `firstId` on, one of them checked at a
// time; `buttons` gets them in order, button `checked` checked (none when
// out of range).
void add_radio_row(QDialog* dialog, QBoxLayout* layout, int firstId, std::initializer_list<const char*> texts,
                   int checked, QRadioButton** buttons);
// The position of the checked one of `count` buttons; `fallback` for none.
int checked_radio(QRadioButton* const* buttons, int count, int fallback);
