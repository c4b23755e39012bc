/*
 * Drives a section dialog from opening to closing, leaving the working copy and the transfer of
 * controls to derived classes.
 */
#include "modeldialogs/section_dialog.h"

CZAVSectionDialog::CZAVSectionDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_templateId(templateId) {
  setModal(true);
}

CZAVSectionDialog::~CZAVSectionDialog() = default;

bool CZAVSectionDialog::OnInitDialog() {
  m_confirmed = false;
  if (!record) return false;
  MakeWorkingCopy(*record);
  FillControls();
  return true;
}

void CZAVSectionDialog::OnOK() {
  if (!record) {
    OnCancel();
    return;
  }
  if (!ReadControls()) return;  // the check said why; the entries stay
  // Handing over must come before the release, which destroys the copy that is committed.
  HandOver();
  m_confirmed = true;
  ReleaseWorkingCopy();
  QDialog::accept();
}

void CZAVSectionDialog::OnCancel() {
  ReleaseWorkingCopy();
  QDialog::reject();
}
