// The pages of the preference sheet (preference_sheet.h). Controls are
// named by their ids and labels (platform/dialog_controls.h).
#pragma once

#include <QString>
#include <array>

#include "shell/preference_sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "General": GeneralPreferences.
class CPageGeneral : public CPreferencePage {
  Q_OBJECT
 public:
  CPageGeneral();
  void LoadPreferences(PreferenceSet* set) override;
  // The nine texts of the file-type list, in index order.
  static const std::array<const char*, 9> kFileTypes;
  // A folder button: the browser, then the folder if it fits its field.
  void choose_folder_for(int which);
  void choose_colour_for(CColorBox* box);

  QCheckBox* m_startupTips;
  QComboBox* m_fileType;
  std::array<QPushButton*, 3> m_folderButtons{};
  std::array<QLabel*, 3> m_folderLabels{};
  std::array<QString, 3> m_folders;  // project, temporary, output
  QLineEdit* m_fontSize;
  QPushButton* m_textColorButton;
  QPushButton* m_backgroundButton;
  CColorBox* m_textColor;
  CColorBox* m_backgroundColor;
  QLineEdit* m_workingArray;

 protected:
  void store_fields() override;
};

// "Analysis": AnalysisPreferences.
class CPageAnalysis : public CPreferencePage {
  Q_OBJECT
 public:
  CPageAnalysis();
  void LoadPreferences(PreferenceSet* set) override;
  static const std::array<const char*, 4> kRotations;

  std::array<QCheckBox*, 10> m_checks{};  // in the order of kCheckFields
  std::array<QLineEdit*, 4> m_means{};
  QButtonGroup* m_factorMissing;
  QButtonGroup* m_factorInitial;
  QButtonGroup* m_corrMissing;
  QButtonGroup* m_corrOutcome;
  QComboBox* m_rotation;

 protected:
  void store_fields() override;
};
