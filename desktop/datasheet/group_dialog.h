// "Group/Recode Variable " (Data > Group): each OK turns one numeric
// variable into a grouping variable, split by rank into two to four equal
// groups or recoded into customized categories ("Create Categories "); Done
// hands the results' category records to the document.
#pragma once

#include <QDialog>
#include <vector>

#include "common/data_sheet_records.h"

class CZAVGridView;
class QLineEdit;
class QListWidget;
class QRadioButton;

class CdlgGridDataGroup : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataGroup(CZAVGridView* view, QWidget* parent = nullptr);
  // Makes one grouping; the dialog stays open. False (after a message)
  // when no variable is chosen or it holds text, or the result could not
  // be stored.
  bool OnOK();
  // Done: the new records go first in the document's list, replacing
  // those of the same names; the dialog ends as OK.
  void accept() override;

  QRadioButton* m_options[4] = {};  // 10 .. 13
  QListWidget* m_variables;         // 1010
  QLineEdit* m_name;                // 1011
  // The records of this run, newest first.
  std::vector<ValueLabelRecord> m_records;

 private:
  CZAVGridView* m_view;
};
