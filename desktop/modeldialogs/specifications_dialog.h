// "ZAV Model Specifications" (template 6217): a group's title, data
// description, groups, estimation method and, through its sub-dialogs, data
// file, categorical variables, deleted cases, options and missing data.
#pragma once

#include "documents/model_contents.h"
#include "modeldialogs/section_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CZAVGridDoc;
class CZAVModelView;
class DiagramDocumentAccess;

class dlgZAVSpecifications : public CZAVSectionDialogOf<SpecificationsSection> {
 public:
  // `contents` is the model; the owner also sets `record` (the group the
  // dialog opens on), `modelBuiltFlag` and `shownGroup`.
  dlgZAVSpecifications(ModelContents& contents, QWidget* parent = nullptr);

  ModelContents& contents;
  int modelBuiltFlag = 0;
  int shownGroup = 0;
  // The record the dialog showed last (OK wrote into it).
  ModelGroup* groupRecord = nullptr;
  // The diagram open beside the model (the missing-data dialog asks it).
  DiagramDocumentAccess* diagram = nullptr;
  // The model's file (the input-data chooser may start in its folder).
  QString modelPath;

  QLineEdit* m_title;                                                       // 5
  QLabel* m_caption;                                                        // 10
  QLabel* m_dataFile;                                                       // 103
  QLineEdit* m_variables;                                                   // 105
  QLineEdit* m_cases;                                                       // 107
  QCheckBox* m_multisample;                                                 // 99
  QLineEdit* m_groups;                                                      // 101
  QLabel* m_groupsLabel;                                                    // 100
  QCheckBox* m_means;                                                       // 97
  QCheckBox* m_multilevel;                                                  // 98
  QPushButton *m_fileInfo, *m_category, *m_missing, *m_options, *m_delete;  // 102 116 117 118 120
  QRadioButton* m_method[3];                                                // 122 123 124
  QCheckBox *m_elliptical, *m_agls, *m_hk, *m_robust;                       // 126 130 127 131
  QRadioButton* m_hkKind[2];                                                // 128 129
  QRadioButton* m_robustKind[2];                                            // 132 133
  QComboBox* m_selector;                                                    // 1019

 protected:
  void FillControls() override;
  bool ReadControls() override;
  void HandOver() override;

 private:
  ModelGroupRecord& w();
  void ShowMethods();
  void ShowCaption();
  void OnEstimator(int which);
  void OnMultisample();
  void OnGroupSelected(int index);
  void OnFileInfo();
  void OnMissing();
  void OnOptions();
  void OnCategory();
  void OnDeleteCases();
  // Whether the title edit holds one of the default titles.
  bool TitleIsDefault() const;
  QString DefaultTitle() const;
  bool m_filling = false;
  // The group's equation table goes at OK: a data file of another shape
  // was chosen, or the mean structure changed (Yes to the question).
  bool m_clearTable = false;
  bool m_clearTableAtOk = false;
};

// Build_ZAV > Title/Specifications of the model window.
void run_title_specifications(CZAVModelView& view);
// The dialog on group `index` of the view's model (the next group of a
// pass over the groups); OK marks the model modified. True after OK.
bool run_specifications_dialog(CZAVModelView& view, int index);
