// The missing-data plot's dialog.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "Missing Data Specifications" (288): box 1031 "Display Z-score Map",
// 1030 "Exclude cases with more than" (edit 1033, the percentage of
// missing variables, default 0) and 1032 "Display univariate outlier
// from" (edit 1034, standard deviations, default 3.0).
class CdlgDataplotMissing : public QDialog {
 public:
  explicit CdlgDataplotMissing(QWidget* parent = nullptr);

  // After OK.
  int zScoreMap() const { return m_zScoreMap; }
  int exclude() const { return m_exclude; }
  double excludePercent() const { return m_percent; }
  int outliers() const { return m_outliers; }
  double outlierDeviations() const { return m_deviations; }

  void accept() override;

 private:
  QCheckBox* m_box1030 = nullptr;
  QCheckBox* m_box1031 = nullptr;
  QCheckBox* m_box1032 = nullptr;
  QLineEdit* m_edit1033 = nullptr;
  QLineEdit* m_edit1034 = nullptr;
  int m_zScoreMap = 0, m_exclude = 0, m_outliers = 0;
  double m_percent = 0.0, m_deviations = 3.0;
};
