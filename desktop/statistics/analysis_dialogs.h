// The dialogs of the first analyses: correlations with their options, the
// one-way and two-way analyses of variance and the three-way crosstab. Each
// works on the sheet its caller passes (the grid view of the command's
// window); controls are reachable by their resource ids for tests.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

#include "statistics/library/data_sheet_access.h"

class CZAVGridDoc;
class QCheckBox;
class QLineEdit;
class QGridLayout;
class QListWidget;
class QPushButton;
class QRadioButton;
struct GlmAnalysisRecord;
struct StatisticsState;

// "Covariance/Correlation Matrix Options" (6155): opens from the analysis
// preferences; OK stores the four states into the kept options.
class dlgGridStatCorrelationsOption : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatCorrelationsOption(QWidget* parent = nullptr);
  QRadioButton* completeCases() const { return m_radio1428; }
  QRadioButton* allPairs() const { return m_radio1429; }
  QCheckBox* alpha() const { return m_check1433; }
  QCheckBox* matrixSheet() const { return m_check1434; }
  QCheckBox* stay() const { return m_check1435; }
  void OnOK();

 private:
  QRadioButton* m_radio1428;
  QRadioButton* m_radio1429;
  QCheckBox* m_check1433;
  QCheckBox* m_check1434;
  QCheckBox* m_check1435;
};

// "Covariance/Correlation Matrix" (6143).
class dlgGridStatCorrelations : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatCorrelations(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QRadioButton* covarianceMatrix() const { return m_radio1431; }
  QRadioButton* correlationMatrix() const { return m_radio1432; }
  QListWidget* variableList() const { return m_list5; }
  QListWidget* selectionList() const { return m_list6; }
  const std::vector<std::int32_t>& listState() const { return m_state; }
  void OnSelect();     // ">"
  void OnSelectAll();  // ">>"
  void OnRemove();     // "<"
  void OnRemoveAll();  // "<<"
  void OnOptions();    // "Options"
  void OnOK();

 private:
  void refill();
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_state;  // 1 Variable List, 0 Selection List
  QRadioButton* m_radio1431;
  QRadioButton* m_radio1432;
  QListWidget* m_list5;
  QListWidget* m_list6;
};

// "One-way ANOVA" (6139).
class dlgGridStatAnovaOneWay : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatAnovaOneWay(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* variableList() const { return m_list5; }
  QLineEdit* dependent() const { return m_edit6; }
  QLineEdit* independent() const { return m_edit16; }
  void OnDependent();    // button 10
  void OnIndependent();  // button 11
  void OnOK();

 private:
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_state;  // 1 listed, 0 chosen
  int m_dependent = -1;
  int m_independent = -1;
  QListWidget* m_list5;
  QLineEdit* m_edit6;
  QLineEdit* m_edit16;
};

// "Two-way ANOVA" (6140).
class dlgGridStatAnovaTwoWay : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatAnovaTwoWay(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* variableList() const { return m_list5; }
  QLineEdit* dependent() const { return m_edit7; }
  QListWidget* independents() const { return m_list9; }
  void OnDependent();     // button 10
  void OnIndependents();  // button 11
  void OnOK();

 private:
  void refill();
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_state;  // 1 listed, 0 independent, -1 dependent
  QListWidget* m_list5;
  QLineEdit* m_edit7;
  QListWidget* m_list9;
};

// "Two-way Crosstab" (6136): the list keeps every variable; one may be
// both the row and the column variable.
class dlgGridStatCrosstabTwo : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatCrosstabTwo(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* variableList() const { return m_list5; }
  QLineEdit* rowVariable() const { return m_edit9; }
  QLineEdit* columnVariable() const { return m_edit11; }
  QCheckBox* percentages() const { return m_check14; }
  QCheckBox* expected() const { return m_check15; }
  QCheckBox* stay() const { return m_check19; }
  void OnSelectRowVariable();     // button 17
  void OnSelectColumnVariable();  // button 18
  void OnOK();

 private:
  void choose(int& role, QLineEdit* edit);
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_state;  // every variable listed
  int m_roles[2] = {-1, -1};
  QListWidget* m_list5;
  QLineEdit* m_edit9;
  QLineEdit* m_edit11;
  QCheckBox* m_check14;
  QCheckBox* m_check15;
  QCheckBox* m_check19;
};

// "Three-way Crosstab" (6137).
class dlgGridStatCrosstabThree : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatCrosstabThree(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* variableList() const { return m_list5; }
  QLineEdit* rowVariable() const { return m_edit9; }
  QLineEdit* columnVariable() const { return m_edit11; }
  QLineEdit* controlVariable() const { return m_edit16; }
  QCheckBox* percentages() const { return m_check14; }
  QCheckBox* expected() const { return m_check15; }
  QCheckBox* stay() const { return m_check19; }
  void OnRow();      // button 17
  void OnColumn();   // button 18
  void OnControl();  // button 20
  void OnOK();

 private:
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_state;  // 1 listed, 0 in a role
  int m_roles[3] = {-1, -1, -1};
  QListWidget* m_list5;
  QLineEdit* m_edit9;
  QLineEdit* m_edit11;
  QLineEdit* m_edit16;
  QCheckBox* m_check14;
  QCheckBox* m_check15;
  QCheckBox* m_check19;
};

// A dialog choosing variables with two lists: "Variables List" (state 1,
// the available ones) and "Selections" (state 0), moved by ">" and "<" and
// refilled in data-sheet order after every move.
class TwoListAnalysisDialog : public QDialog {
  Q_OBJECT
 public:
  QListWidget* variableList() const { return m_list5; }
  QListWidget* selectionList() const { return m_list6; }
  QCheckBox* option() const { return m_check4; }
  void OnAddVariable();     // ">"
  void OnRemoveVariable();  // "<"
  void OnOK();

 protected:
  // The buttons' ids and the check box's label; the run gets the numeric
  // chosen variables (1-based, data-sheet order) and the check box.
  TwoListAnalysisDialog(DataSheetAccess& sheet, const QString& title, int add_id, int remove_id,
                        const QString& option, QWidget* parent);
  virtual void run(const std::vector<std::int32_t>& variables, bool option) = 0;
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;

 private:
  void refill();
  std::vector<std::int32_t> m_state;
  QListWidget* m_list5;
  QListWidget* m_list6;
  QCheckBox* m_check4;
};

// "Descriptive Statistics" (6130).
class CdlgGridStatDescStatistics : public TwoListAnalysisDialog {
  Q_OBJECT
 public:
  explicit CdlgGridStatDescStatistics(DataSheetAccess& sheet, QWidget* parent = nullptr);

 protected:
  void run(const std::vector<std::int32_t>& variables, bool option) override;
};

// "Frequency Tables" (6131).
class dlgGridStatFrequency : public TwoListAnalysisDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatFrequency(DataSheetAccess& sheet, QWidget* parent = nullptr);

 protected:
  void run(const std::vector<std::int32_t>& variables, bool option) override;
};

// The t-test dialogs: a "Variable List" (5), the chosen variables and a
// "Test Value" (15) read on OK (empty 0; else one number).
class TTestDialog : public QDialog {
  Q_OBJECT
 public:
  QListWidget* variableList() const { return m_list5; }
  QLineEdit* testValue() const { return m_edit15; }
  virtual void OnOK() = 0;

 protected:
  TTestDialog(DataSheetAccess& sheet, const QString& title, double default_value, bool extended,
              QWidget* parent);
  // False after " Test Value is not a decimal number !".
  bool read_value(double* value);
  // Adds a ">" button (its id) before a role's field with its label.
  QPushButton* add_role(int row, int id, const QString& label, QWidget* field);
  // OK and Cancel under the last row.
  void finish_layout(int row);
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_state;  // 1 listed, 0 chosen
  QListWidget* m_list5;
  QLineEdit* m_edit15;
  QGridLayout* m_grid;
};

// "One-Sample t-test" (6132).
class dlgGridStatTTestOneSample : public TTestDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatTTestOneSample(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QLineEdit* testVariable() const { return m_edit6; }
  void OnSetTestVariable();  // button 8
  void OnOK() override;

 private:
  int m_testVariable = -1;
  QLineEdit* m_edit6;
};

// "Paired-Samples t-test" (6133): the two test variables in list 6, the
// latest single choice first.
class dlgGridStatTTestPaired : public TTestDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatTTestPaired(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* testVariables() const { return m_list6; }
  int first() const { return m_testVariable; }
  int second() const { return m_secondVariable; }
  void OnAddVariable();  // button 8
  void OnOK() override;

 private:
  int m_testVariable = -1;
  int m_secondVariable = -1;
  QListWidget* m_list6;
};

// "Matched-Samples t-test" (6135) and "Independent-Samples t-test" (6134):
// a test and a grouping variable.
class TTestGroupsDialog : public TTestDialog {
  Q_OBJECT
 public:
  QLineEdit* testVariable() const { return m_edit6; }
  QLineEdit* groupingVariable() const { return m_edit12; }
  void OnSetTestVariable();      // button 8
  void OnSetGroupingVariable();  // button 14
  void OnOK() override;

 protected:
  TTestGroupsDialog(DataSheetAccess& sheet, const QString& title, double default_value, bool independent,
                    QWidget* parent);

 private:
  bool m_independent;
  int m_testVariable = -1;
  int m_groupingVariable = -1;
  QLineEdit* m_edit6;
  QLineEdit* m_edit12;
};

class dlgGridStatTTestMatched : public TTestGroupsDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatTTestMatched(DataSheetAccess& sheet, QWidget* parent = nullptr);
};

class dlgGridStatTTestIndependent : public TTestGroupsDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatTTestIndependent(DataSheetAccess& sheet, QWidget* parent = nullptr);
};

// "Standard Multiple Regression" (6144), "Stepwise Multiple Regression"
// (6145) and "Hierachical Multiple Regression" (6146): a dependent and the
// independents, passed in data-sheet order, or (hierarchical) in the order
// they were added.
class RegressionDialog : public QDialog {
  Q_OBJECT
 public:
  QListWidget* variableList() const { return m_list5; }
  QLineEdit* dependent() const { return m_edit10; }
  QListWidget* independents() const { return m_list11; }
  QCheckBox* addEstimates() const { return m_check15; }
  // The stepwise dialog's stepping options (none in the others).
  QRadioButton* forward() const { return m_radio21; }
  QRadioButton* backward() const { return m_radio22; }
  QLineEdit* fToEnter() const { return m_edit18; }
  QLineEdit* fToDrop() const { return m_edit19; }
  void OnSetDependent();    // button 7
  void OnAddVariable();     // button 12
  void OnRemoveVariable();  // button 13
  virtual void OnOK();

 protected:
  // Mode 3: the regression imputation's layout (no check box 15; the
  // residual options group 99).
  RegressionDialog(DataSheetAccess& sheet, int mode, QWidget* parent);
  QLineEdit* m_edit101 = nullptr;
  QLineEdit* m_edit103 = nullptr;

 private:
  void refill();

 protected:
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  int m_mode;
  int m_dependent = -1;
  std::vector<int> m_available;    // list 5, ascending
  std::vector<int> m_independent;  // list 11

 private:
  QListWidget* m_list5;
  QLineEdit* m_edit10;
  QListWidget* m_list11;
  QCheckBox* m_check15 = nullptr;
  QRadioButton* m_radio21 = nullptr;
  QRadioButton* m_radio22 = nullptr;
  QLineEdit* m_edit18 = nullptr;
  QLineEdit* m_edit19 = nullptr;
};

class dlgGridStatRegStandard : public RegressionDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatRegStandard(DataSheetAccess& sheet, QWidget* parent = nullptr)
      : RegressionDialog(sheet, 0, parent) {}
};
class dlgGridStatRegStepwise : public RegressionDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatRegStepwise(DataSheetAccess& sheet, QWidget* parent = nullptr)
      : RegressionDialog(sheet, 1, parent) {}
};
class dlgGridStatRegHierarchical : public RegressionDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatRegHierarchical(DataSheetAccess& sheet, QWidget* parent = nullptr)
      : RegressionDialog(sheet, 2, parent) {}
};

// "Nonparametric Statistics" (6147): test variables in list 6 (state 0),
// the grouping variable (state -1) in edit 12, seven tests and the
// missing-data option.
class dlgGridStatNonparametric : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatNonparametric(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* variableList() const { return m_list5; }
  QListWidget* testVariables() const { return m_list6; }
  QLineEdit* groupingVariable() const { return m_edit12; }
  QCheckBox* test(int id) const;  // check boxes 21-27
  QRadioButton* completeCases() const { return m_radio34; }
  QRadioButton* allPairs() const { return m_radio35; }
  void OnAddVariable();          // button 8
  void OnRemoveVariable();       // button 33
  void OnSelectGroupVariable();  // button 14
  void OnOK();

 private:
  void refill();
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_state;  // 1 listed, 0 test variable, -1 grouping
  int m_grouping = -1;                // 0-based
  QListWidget* m_list5;
  QListWidget* m_list6;
  QLineEdit* m_edit12;
  QCheckBox* m_checks[7];  // ids 21-27
  QRadioButton* m_radio34;
  QRadioButton* m_radio35;
};

// "General Linear Model" (6141): the variable list 5, the dependent edit 10
// (the last dependent chosen), the independent (grouping) list 11 and the
// covariate list 17. Several dependents are repeated measures. OK runs the
// analysis under a progress box whose Cancel stops between iterations.
class dlgGridStatAnovaGLM : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatAnovaGLM(DataSheetAccess& sheet, QWidget* parent = nullptr);
  ~dlgGridStatAnovaGLM() override;
  QListWidget* variableList() const { return m_list5; }
  QLineEdit* dependent() const { return m_edit10; }
  QListWidget* independents() const { return m_list11; }
  QListWidget* covariates() const { return m_list17; }
  // 0 none, 1 dependent, 2 independent, 3 covariate, per variable.
  const std::vector<std::int32_t>& roles() const { return m_role; }
  void OnDependent();        // button 7
  void OnIndependent();      // button 12
  void OnIndependentBack();  // button 13
  void OnCovariate();        // button 14
  void OnCovariateBack();    // button 15
  void OnOK();

 private:
  void refill();
  void assign(QListWidget* from, std::int32_t from_role, std::int32_t to_role);
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_role;
  int m_shown = -1;  // the dependent in the edit box, 0-based
  // The analysis record from OK until the dialog goes (the statistics
  // state points to it meanwhile).
  std::unique_ptr<GlmAnalysisRecord> m_record;
  QListWidget* m_list5;
  QLineEdit* m_edit10;
  QListWidget* m_list11;
  QListWidget* m_list17;
};

// The variables (0-based) of the highlighted entries of a list that shows
// the variables whose state is `listed`, in data-sheet order.
std::vector<int> highlighted_variables(const QListWidget* list, const std::vector<std::int32_t>& state,
                                       std::int32_t listed);

// A role button of a dialog with one variable list: the highlighted
// variables leave the list (state 0), the first takes the role, the role's
// earlier one returns to the list (state 1), the list is refilled and the
// edit shows the name. Nothing changes when nothing is highlighted.
void choose_role_variable(QListWidget* list, std::vector<std::int32_t>& state, const CZAVGridDoc& doc,
                          int& role, QLineEdit* edit);

// The data sheet's Analysis commands of these analyses (57373 descriptive
// statistics, 57374 frequency tables, 57375-57378 t tests, 57379 two-way
// crosstab, 57387-57389 regressions, 57386 correlations, 57391 missing-data
// diagnosis, 57382 and 57383 analyses of variance, 57384 the general
// linear model, 57380 three-way
// crosstab, 57390 nonparametric tests): true when `id` is one of them;
// runs it on `sheet`.
bool is_statistics_command(int id);
void run_statistics_command(int id, DataSheetAccess& sheet, QWidget* parent);
