// The equation grid ("Build Equations", 6401): one group's term table, a row
// per measured variable and factor, a column per predictor and one for the
// error or disturbance term. OK turns the whole grid back into the group's
// equation and covariance tables.
#pragma once

#include <QDialog>

#include "documents/model_contents.h"

class CTryGridWnd;
class QLabel;
class QPushButton;

// The tables of one group the equation dialogs work on (live, not copies).
struct GroupTables {
  ModelContents& contents;
  ModelGroup& group;
  GroupEquationTable& table;
  GroupCovarianceTable& cov;
  ModelVariableMap& map;

  int nV() const { return static_cast<int>(map.selectedVariables.size()); }
  int nF() const { return static_cast<int>(map.factorNumbers.size()); }
  ModelGroup& head() { return contents.groupList.front(); }
  // The caption of a group of several: the level of a multilevel model,
  // else "Group <n>"; empty for one group.
  QString caption() const;
};

class CEquation : public QDialog {
 public:
  explicit CEquation(GroupTables tables, QWidget* parent = nullptr);
  void accept() override;

  CTryGridWnd* m_grid;    // 5
  QLabel* m_caption;      // 17
  QPushButton* m_labels;  // 1073
  int labelMode = 1;      // 1 names, 0 V numbers

 private:
  // Row 0 and column 0 (and, at the opening, the "1" of the error column).
  void WriteHeaders(bool errorColumn);
  void OnLabels();
  // The label and code lists and the Gamma and Beta code matrices.
  void MakeListsAndCodes();
  GroupTables t;
};
