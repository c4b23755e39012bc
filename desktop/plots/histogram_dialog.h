// "Histogram" (6301): one variable to plot and an optional grouping
// variable, the number of categories, the curve and three switches. OK
// checks the choices and hands them over as the request's histogram fields.
#pragma once

#include <QDialog>
#include <memory>

#include "datasheet/plot_request.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class PlotVariablePickers;

class CdlgDataplotHistogram : public QDialog {
 public:
  // `choices` holds the command's presets (curve, relative, grouping, user
  // categories); the dialog shows them and, after OK, holds what was chosen.
  CdlgDataplotHistogram(const QString& title, const QString& description, const PlotDialogChoices& presets,
                        QWidget* parent = nullptr);
  ~CdlgDataplotHistogram() override;

  const PlotDialogChoices& choices() const { return m_choices; }

  void accept() override;

 private:
  PlotDialogChoices m_choices;
  std::unique_ptr<PlotVariablePickers> m_pickers;
  QLineEdit* m_edit14 = nullptr;
  QRadioButton* m_curves[4] = {};  // 101 normal, 102 cumulative, 103 both, 104 none
  QCheckBox* m_box107 = nullptr;
  QCheckBox* m_box115 = nullptr;
  QCheckBox* m_box109 = nullptr;
};
