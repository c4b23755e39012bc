// The Build_ZAV section dialogs other than the specifications: print,
// technical, output, save data, simulation, reliability, factor analysis,
// the equality and inequality constraints, the LM test with its two
// sub-dialogs and the Wald test. Each edits a working copy of its group
// (CZAVSectionDialogOf); the ones that list parameters or variables also
// read the model's tables (`contents`), which they never change.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "modeldialogs/section_dialog.h"

struct ModelContents;
struct GroupEquationTable;
struct GroupCovarianceTable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// An option button of a group and the code it stores.
struct RadioChoice {
  QRadioButton* button;
  int code;
};

// "Build Print Options" (6209).
class dlgZAVPrint : public CZAVSectionDialogOf<PrintSection> {
 public:
  explicit dlgZAVPrint(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  std::vector<std::pair<QCheckBox*, model_field::I16>> m_switches;
  std::vector<RadioChoice> m_format;
  QLineEdit *m_digits, *m_lineSize, *m_retest;
};

// "Build Technical Options" (6210).
class dlgZAVTechnical : public CZAVSectionDialogOf<TechnicalSection> {
 public:
  explicit dlgZAVTechnical(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  std::vector<std::pair<QCheckBox*, model_field::I16>> m_switches;
  QCheckBox* m_hIterOn;
  QLineEdit *m_iter, *m_eIter, *m_hIter, *m_aIter, *m_conv, *m_tol;
};

// "Build Output Options" (6212).
class dlgZAVOutput : public CZAVSectionDialogOf<OutputSection> {
 public:
  explicit dlgZAVOutput(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  std::vector<std::pair<QCheckBox*, model_field::I16>> m_switches;
  QCheckBox *m_fileOn, *m_codebook;
  QLineEdit* m_file;
};

// "Save Data Dialog Box" (6213).
class dlgZAVSaveData : public CZAVSectionDialogOf<SaveDataSection> {
 public:
  explicit dlgZAVSaveData(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void EnableOptions();
  QCheckBox* m_saveOn;
  std::vector<std::pair<QCheckBox*, model_field::I16>> m_switches;
  std::vector<RadioChoice> m_contents, m_fileType, m_method, m_delimiter;
  QLineEdit *m_fileName, *m_decimals, *m_perLine, *m_missing;
  std::vector<QWidget*> m_options;  // enabled while saveOn
};

// "Build SIMULATION Options" (6211). `caseCount` is the current data
// sheet's (0: none open), taken by a stored N of 0 or less.
class dlgZAVSimulation : public CZAVSectionDialogOf<SimulationSection> {
 public:
  explicit dlgZAVSimulation(QWidget* parent = nullptr);
  std::int32_t caseCount = 0;

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void EnableOptions();
  QCheckBox *m_on, *m_contaminate, *m_missing;
  std::vector<RadioChoice> m_type, m_save, m_population;
  QLineEdit *m_n, *m_replications, *m_seed, *m_prefix, *m_factor, *m_percent, *m_ratio;
  std::vector<QWidget*> m_options;
};

// The two lists of a variable picker: flag 1 on the left (available), 0 on
// the right (chosen); both show the group's variables in data order.
class VariablePicker {
 public:
  VariablePicker(QListWidget* left, QListWidget* right) : m_left(left), m_right(right) {}
  // `count` rows named by the group's data header, the `chosen` numbers
  // (1-based) on the right.
  void load(const ModelGroup& group, const std::vector<std::int32_t>& chosen);
  void move_right();
  void move_left();
  std::vector<std::int32_t> chosen() const;

 private:
  void fill();
  QListWidget *m_left, *m_right;
  std::vector<QString> m_names;
  std::vector<std::int32_t> m_flags;
};

// "ZAV Reliability tests" (6214).
class dlgZAVReliability : public CZAVSectionDialogOf<ReliabilitySection> {
 public:
  explicit dlgZAVReliability(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  QListWidget *m_left, *m_right;
  VariablePicker m_picker{nullptr, nullptr};
};

// "Exploratory Factor Analysis" (319).
class dlgZAVEFA : public CZAVSectionDialogOf<EFASection> {
 public:
  explicit dlgZAVEFA(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void EnableByMethod();
  int m_method = 0;
  std::vector<RadioChoice> m_methods;
  QComboBox *m_distribution, *m_extraction, *m_rotation;
  QLineEdit *m_cycles, *m_percentile, *m_eigenvalue, *m_factors, *m_loading;
  QCheckBox* m_cfa;
  QListWidget *m_left, *m_right;
  VariablePicker m_picker{nullptr, nullptr};
};

// The dialogs over the model's parameters: they read the tables of
// `contents` (only the parameter lists' kind buffer changes).
struct ModelTablesInput {
  ModelContents* contents = nullptr;
  // The tables of group slot `slot` (none outside the slots).
  GroupEquationTable* equations(int slot) const;
  GroupCovarianceTable* covariances(int slot) const;
};

// "Single Group Equality Constraints" (6203).
class dlgZAVSingleConstraints : public CZAVSectionDialogOf<ConstraintsSection>, public ModelTablesInput {
 public:
  explicit dlgZAVSingleConstraints(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void Predefined(int box);
  void FillStatements();
  NamedEntryList m_parameters;
  std::array<QCheckBox*, 5> m_boxes{};
  QListWidget *m_parameterList, *m_statements;
};

// "Multiple Group Equality Constraints" (6222).
class dlgZAVMultiConstraints : public CZAVSectionDialogOf<ConstraintsSection>, public ModelTablesInput {
 public:
  explicit dlgZAVMultiConstraints(QWidget* parent = nullptr);
  // Cross-group constraints wanted by the equations build: the working
  // copy opens with autoCrossGroup set (the record keeps its own until OK).
  bool crossGroups = false;

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void Predefined(int box);
  void FillStatements();
  void ShowGroup(int g);
  void Customize();
  void Build();
  int m_groups = 0;
  std::vector<NamedEntryList> m_parameters;
  std::vector<std::vector<int>> m_recorded;
  bool m_customized = false;
  std::array<QCheckBox*, 5> m_boxes{};
  QListWidget *m_parameterList, *m_groupList, *m_statements;
};

// "Build Inequality Constraints" (6204).
class dlgZAVInequality : public CZAVSectionDialogOf<InequalitySection>, public ModelTablesInput {
 public:
  explicit dlgZAVInequality(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void FillStatements();
  NamedEntryList m_parameters;
  QLineEdit *m_lower, *m_upper;
  QListWidget *m_parameterList, *m_statements;
};

// "Build Wtest" (6208).
class dlgZAVWaldTest : public CZAVSectionDialogOf<WaldTestSection>, public ModelTablesInput {
 public:
  explicit dlgZAVWaldTest(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void EnableByOn();
  void FillLists();
  void Move(QListWidget* from, NamedEntryList* to, model_field::I16 has);
  void MoveBack(QListWidget* from, NamedEntryList* list, model_field::I16 has);
  NamedEntryList m_available;
  QCheckBox *m_on, *m_compare;
  QLineEdit* m_pValue;
  std::vector<RadioChoice> m_priority, m_order;
  QListWidget *m_noFixAvailable, *m_noFix, *m_aprioriAvailable, *m_apriori;
};

// "Build LMtest" (6205). The sub-dialogs list the variables of the
// edited group's equation table.
class dlgZAVLMtest : public CZAVSectionDialogOf<LMTestSection>, public ModelTablesInput {
 public:
  explicit dlgZAVLMtest(QWidget* parent = nullptr);
  QPushButton *m_fixedButton, *m_blockButton;

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void Enable();
  std::array<std::int16_t, 22> m_switches{};
  std::array<QCheckBox*, 22> m_boxes{};
  QCheckBox *m_on, *m_setOn;
  std::vector<RadioChoice> m_process;
};

// What every sub-dialog of the LM test edits: its own copy of the main
// dialog's working copy, handed back there on OK.
class LMTestSubDialog : public CZAVSectionDialogOf<LMTestSection> {
 public:
  using CZAVSectionDialogOf<LMTestSection>::CZAVSectionDialogOf;
  const GroupEquationTable* table = nullptr;
};

// "LMtest on Individual Fixed Parameters" (6206).
class dlgZAVLMtestFixedParameters : public LMTestSubDialog {
 public:
  explicit dlgZAVLMtestFixedParameters(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void ChooseMatrix(int m);
  void Add();
  void FillApriori();
  int m_matrix = 0;
  std::vector<RadioChoice> m_matrices;
  QCheckBox* m_hierarchical;
  QListWidget *m_leftList, *m_rightList, *m_apriori;
};

// "Build BLOCK and LAG in LMtest" (6207).
class dlgZAVLMtestBlock : public LMTestSubDialog {
 public:
  explicit dlgZAVLMtestBlock(QWidget* parent = nullptr);

 protected:
  void FillControls() override;
  bool ReadControls() override;

 private:
  void MarkBlock(const std::string& block, bool inBlock);
  void FillVariables();
  void FillLags();
  std::vector<std::string> m_codes;  // the model's V's and F's
  std::vector<int> m_inBlock;
  std::vector<int> m_lagUsed;
  QListWidget *m_variables, *m_blocks, *m_lags, *m_used;
};

// What the commands do to the model after OK. Simulation: the first
// group's /OUTPUT stores the data, under "ZAVOUT.ZVT" when it names no
// file. Reliability and factor analysis switched on: the model is built.
void simulation_switches_output(ModelContents& contents);
void mark_model_built(ModelContents& contents);

class CZAVModelView;
// The Build_ZAV commands of these dialogs on a model window.
namespace section_commands {
void run_print(CZAVModelView& view);
void run_technical(CZAVModelView& view);
void run_output(CZAVModelView& view);
void run_save_data(CZAVModelView& view);
void run_simulation(CZAVModelView& view);
void run_reliability(CZAVModelView& view);
void run_efa(CZAVModelView& view);
void run_constraints(CZAVModelView& view);
void run_inequality(CZAVModelView& view);
void run_lm_test(CZAVModelView& view);
void run_wald_test(CZAVModelView& view);
}  // namespace section_commands
