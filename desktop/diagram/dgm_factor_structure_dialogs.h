// "Factor Structure Specification": what the factor-structure tool places.
// Without a data sheet (dialog 8150) the indicators are new measured
// variables named by a range or a typed list; with one (dialog 8149) they
// are the sheet's variables the diagram does not show yet, with loadings
// that can be set as intercepts or as slopes.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "diagram/dgm_controller.h"

class QLineEdit;
class QListWidget;
class QRadioButton;

// The loading of each listed indicator and the factor's names, common to
// both dialogs.
class FactorStructureDialogBase : public QDialog {
 public:
  // On OK: the indicators, their loadings and the factor's names.
  FactorStructureRequest m_result;

 protected:
  FactorStructureDialogBase(CZAVDgmControler& controller, QWidget* parent, const QString& startText);
  // Every loading free with start value "*", one per listed indicator.
  void ResetLoadings();
  int CurrentItem() const;
  // The current item's loading in the radios and the start box.
  void ShowCurrentLoading();
  void OnFree();
  void OnFixed();
  void ShowStart(const std::string& text);

  CZAVDgmControler& m_controller;
  QListWidget* m_indicatorList;
  QLineEdit* m_factorName;
  QLineEdit* m_factorLabel;
  QRadioButton* m_free;
  QRadioButton* m_fixed;
  QLineEdit* m_start;
  std::vector<int> m_fixedLoading;
  std::vector<std::string> m_startValues;
};

class CdlgDgmFactorStructSpec : public FactorStructureDialogBase {
  Q_OBJECT
 public:
  CdlgDgmFactorStructSpec(CZAVDgmControler& controller, QWidget* parent);
  void OnApply();
  void accept() override;

 private:
  void UseRange(bool range);
  QRadioButton* m_fromRadio;
  QRadioButton* m_listRadio;
  QLineEdit* m_from;
  QLineEdit* m_to;
  QLineEdit* m_list;
};

class CdlgDgmFactorDStruct : public FactorStructureDialogBase {
  Q_OBJECT
 public:
  CdlgDgmFactorDStruct(CZAVDgmControler& controller, CZAVGridDoc& sheet, QWidget* parent);
  void accept() override;

 private:
  void OnIndicatorSelection();
  void OnSlope();
  void OnIncrements();
  CZAVGridDoc& m_sheet;
  QListWidget* m_variables;
  QLineEdit* m_increments;
};
