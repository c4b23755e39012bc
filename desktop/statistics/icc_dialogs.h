// The Intraclass Correlation dialogs: the roles of the variables (6152),
// the clusters listed by hand (6156) and the options (6157). Controls are
// reachable by their resource ids for tests.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "statistics/library/data_sheet_access.h"
#include "statistics/statistics.h"

class CZAVGridDoc;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "Intraclass Correlation" (6152): list 5 the Variables (role 0), list 20
// the within-level variables (role 2), list 21 the between-level-only ones
// (role 3); the cluster variable (role 1) in edit 24, or clusters defined.
class dlgGridStatIntraClass : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatIntraClass(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* variableList() const { return m_list5; }
  QListWidget* withinList() const { return m_list20; }
  QListWidget* betweenList() const { return m_list21; }
  QLineEdit* clusterVariable() const { return m_edit24; }
  QRadioButton* byVariable() const { return m_radio22; }
  QRadioButton* defineCluster() const { return m_radio25; }
  IntraclassSettings& settings() { return m_settings; }
  int sheetCases() { return m_sheet.row_count(); }
  void OnAddWithin() { MoveToRoleList(2); }        // 16
  void OnRemoveWithin() { MoveFromRoleList(2); }   // 17
  void OnAddBetween() { MoveToRoleList(3); }       // 18
  void OnRemoveBetween() { MoveFromRoleList(3); }  // 19
  void OnSetClusterVariable();                     // 7
  void OnDefineCluster();                          // 25
  void OnOptions();                                // 3
  void OnOK();

 private:
  void MoveToRoleList(int role);
  void MoveFromRoleList(int role);
  QListWidget* role_list(int role) const { return role == 2 ? m_list20 : m_list21; }
  // The variables of `role` highlighted in the list showing them.
  std::vector<int> highlighted(QListWidget* list, int role) const;
  void refill();
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_variableRoles;  // 0 listed, 1 cluster, 2 within, 3 between
  IntraclassSettings m_settings;
  QListWidget* m_list5;
  QListWidget* m_list20;
  QListWidget* m_list21;
  QLineEdit* m_edit24;
  QRadioButton* m_radio22;
  QRadioButton* m_radio25;
};

// "Intraclass Correlation: Cluster Specification" (6156): entries of a
// number of clusters and their size; Continue defines the clusters of the
// calling dialog.
class dlgGridStatIntraClassCluster : public QDialog {
  Q_OBJECT
 public:
  dlgGridStatIntraClassCluster(dlgGridStatIntraClass& owner, QWidget* parent = nullptr);
  QLineEdit* clusters() const { return m_edit5; }
  QLineEdit* cases() const { return m_edit6; }
  QListWidget* entries() const { return m_list10; }
  void OnAdd();     // 7
  void OnRemove();  // 9
  void OnOK();      // Continue

 private:
  dlgGridStatIntraClass& m_owner;
  QLineEdit* m_edit5;
  QLineEdit* m_edit6;
  QListWidget* m_list10;
};

// "Intraclass Correlation: Options" (6157): always opens on the initial
// choices; Continue stores them into the calling dialog's settings.
class dlgGridStatIntraClassOption : public QDialog {
  Q_OBJECT
 public:
  dlgGridStatIntraClassOption(IntraclassSettings& settings, QWidget* parent = nullptr);
  QRadioButton* radio(int id) const;  // 4, 5, 7, 8, 12, 13
  QLineEdit* prefix() const { return m_edit9; }
  void OnOK();  // Continue

 private:
  IntraclassSettings& m_settings;
  QRadioButton* m_radios[6];
  QLineEdit* m_edit9;
};
