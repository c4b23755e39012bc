// "Contract Variables into Clustered Data" (Data > Contract Variables):
// groups of variables are formed one at a time (">" lists them, Add stores
// them under a name, Del removes a stored group); OK writes
// "contract_data.zvd" beside the sheet and opens it in a new window.
#pragma once

#include <QDialog>
#include <vector>

#include "datasheet/contract_variables.h"

class CZAVGridView;
class QCheckBox;
class QLineEdit;
class QListWidget;

class dlgGridDataSplitVariable : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridDataSplitVariable(CZAVGridView* view, QWidget* parent = nullptr);
  void OnMoveRight();           // ">"
  void OnMoveLeft();            // "<"
  bool OnAdd();                 // Add
  void OnDelete();              // Del
  void OnChooseGroup(int row);  // a line of list 1132
  // With at least one group: writes and opens the result; a result that
  // cannot be written leaves the dialog open.
  void accept() override;

  QListWidget* m_variables;         // 1128
  QLineEdit* m_name;                // 1129
  QListWidget* m_pending;           // 1127
  QListWidget* m_groupList;         // 1132
  QListWidget* m_members;           // 1133
  QCheckBox* m_clusterAndSequence;  // 1136
  std::vector<ContractGroup> m_groups;

 private:
  void show_members(const ContractGroup& group);
  CZAVGridView* m_view;
};
