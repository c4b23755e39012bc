// "Bar Chart" (6305): one variable to plot and an optional grouping
// variable, the display style and four switches. OK checks the choices and
// hands them over as the request's bar-chart fields.
#pragma once

#include <QDialog>
#include <memory>

#include "datasheet/plot_request.h"

class QCheckBox;
class QRadioButton;
class PlotVariablePickers;

class CdlgDataplotBar : public QDialog {
 public:
  // `presets` holds the command's presets (vertical, plain, real scores,
  // grouping, style); after OK the choices hold what was chosen.
  CdlgDataplotBar(const QString& description, const PlotDialogChoices& presets, QWidget* parent = nullptr);
  ~CdlgDataplotBar() override;

  const PlotDialogChoices& choices() const { return m_choices; }

  void accept() override;

 private:
  PlotDialogChoices m_choices;
  std::unique_ptr<PlotVariablePickers> m_pickers;
  QRadioButton* m_styles[3] = {};  // 101 standard, 102 stacked, 103 parallel
  QCheckBox* m_box106 = nullptr;
  QCheckBox* m_box107 = nullptr;
  QCheckBox* m_box108 = nullptr;
  QCheckBox* m_box109 = nullptr;
};
