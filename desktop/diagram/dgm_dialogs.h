// The specification dialogs of diagram objects: a variable's variance, a
// dependent measured variable, a dependent factor, a path and a covariance.
// Each shows the fields of a DgmVariableEdit or DgmLinkEdit and, on OK,
// leaves the user's values in it for the controller to write back.
#pragma once

#include <QDialog>

#include "diagram/dgm_controller.h"
#include "platform/document.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

// "Variance Specification" (6307), "Measured Variable Specification" (278)
// and "Factor Specification" (292). OK is refused while the code name's tag
// is not above 0 (11213) or another variable has that code (11214).
class CdlgDgmVariableDialog : public QDialog {
  Q_OBJECT
 public:
  CdlgDgmVariableDialog(CZAVDgmControler* controller, CZAVDgmSym* symbol, const DgmVariableEdit& edit,
                        QWidget* parent = nullptr);
  void accept() override;
  DgmVariableEdit m_edit;

 private:
  void SetParameterType(int type);

  CZAVDgmControler* m_controller;
  CZAVDgmSym* m_symbol;
  QLineEdit* m_label;
  QLineEdit* m_code;
  QCheckBox* m_show;
  QLabel* m_varianceName = nullptr;
  QButtonGroup* m_type = nullptr;
  QLineEdit* m_start = nullptr;
};

class CdlgDgmVarianceSpec : public CdlgDgmVariableDialog {
  Q_OBJECT
 public:
  using CdlgDgmVariableDialog::CdlgDgmVariableDialog;
};
class CdlgDgmVariableSpec : public CdlgDgmVariableDialog {
  Q_OBJECT
 public:
  using CdlgDgmVariableDialog::CdlgDgmVariableDialog;
};
class CdlgDgmFactorSpec : public CdlgDgmVariableDialog {
  Q_OBJECT
 public:
  using CdlgDgmVariableDialog::CdlgDgmVariableDialog;
};

// "Parameter Specification" (8156) and "Covariance Specification" (8155).
class CdlgDgmLinkDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgDgmLinkDialog(const DgmLinkEdit& edit, QWidget* parent = nullptr);
  void accept() override;
  DgmLinkEdit m_edit;

 private:
  QButtonGroup* m_type;
  QLineEdit* m_start;
  QCheckBox* m_show;
};

class CdlgDgmParameterSpec : public CdlgDgmLinkDialog {
  Q_OBJECT
 public:
  using CdlgDgmLinkDialog::CdlgDgmLinkDialog;
};
class CdlgDgmCovarianceSpec : public CdlgDgmLinkDialog {
  Q_OBJECT
 public:
  using CdlgDgmLinkDialog::CdlgDgmLinkDialog;
};

// "Measurements and Size" (View > Scale): the diagram's measurement units,
// drawing scale, canvas size, grid and snap.
class CdlgDgmMeasurements : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgDgmMeasurements(const CODPageSettings& page, QWidget* parent = nullptr);
  void accept() override;
  CODPageSettings m_page;

 private:
  class QComboBox* m_units;
  class QSpinBox* m_scale;
  class QSpinBox* m_width;
  class QSpinBox* m_height;
  class QSpinBox* m_grid;
  QCheckBox* m_gridVisible;
  QCheckBox* m_snap;
};

// Installs the dialogs (and the start-value dialog of the multi-click
// tools) on a window's controller.
void install_specification_dialogs(CZAVDgmControler* controller, QWidget* parent);
