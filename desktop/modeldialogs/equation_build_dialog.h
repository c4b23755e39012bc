// Build_ZAV > Equations: the "Build Equations" dialog (6201) prepares a
// group's term table (new equations, equations adopted from a factor
// analysis, or the comparison of covariance matrices) and opens the
// equation grid; "Select Variables to Build Equations" (6400) picks the
// measured variables when not all are used.
#pragma once

#include <QDialog>
#include <vector>

#include "modeldialogs/equation_grid_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class CZAVModelView;

class CBuildEquation : public QDialog {
 public:
  explicit CBuildEquation(GroupTables tables, QWidget* parent = nullptr);
  void accept() override;
  // Fills the controls from the settings (each time the dialog is shown).
  void Open();

  QRadioButton *m_adopt, *m_create, *m_compare;   // 3 4 5
  QLabel* m_filterLabel;                          // 13
  QLineEdit *m_filter, *m_variables, *m_factors;  // 14 7 9
  QCheckBox *m_means, *m_allVariables;            // 11 12
  QLabel* m_caption;                              // 17

 private:
  ModelGroupRecord& g() { return t.group.record; }
  ModelGroupRecord& f() { return t.head().record; }
  void SetBuildType(int type);
  // Prepares the term table for nF factors (the map gives the variables).
  void PrepareTable(int nF, bool means);
  // The between level of a two-level MUML model from its within level.
  void GenerateBetweenLevel();
  bool Adopt();
  bool RunGrid();
  GroupTables t;
};

class CEquationSelect : public QDialog {
 public:
  CEquationSelect(ModelVariableMap& map, const ModelGroup& group, QWidget* parent = nullptr);
  void accept() override;

  QListWidget *m_available, *m_chosen;  // 5 6

 private:
  void Refill();
  void Move(QListWidget* from, int fromFlag, int toFlag);
  ModelVariableMap& map;
  const ModelGroup& group;
  std::vector<int> flags, initial;
};

// Build_ZAV > Equations of the model window.
void run_equations_command(CZAVModelView& view);
