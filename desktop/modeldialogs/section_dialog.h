// The base of every section dialog of Build_ZAV: the owner points the
// dialog at a group's record, the dialog edits a working copy of the
// section and the lists it owns, and only OK hands the copy back.
#pragma once

#include <QDialog>
#include <optional>

#include "documents/model_dialog_commands.h"
#include "documents/section_exchange.h"

// What every section dialog does, whatever its section: OnInitDialog makes
// the working copy and fills the controls, OnOK reads the controls and runs
// the checks (a failed check keeps the dialog open), then hands the copy
// over; OnCancel drops it. `record` is set by the owner before the run.
class CZAVSectionDialog : public QDialog, public SectionDialogRun {
  Q_OBJECT
 public:
  // `templateId` is the dialog's template (6203 for the constraints ...).
  explicit CZAVSectionDialog(int templateId, QWidget* parent = nullptr);
  ~CZAVSectionDialog() override;

  int template_id() const { return m_templateId; }
  ModelGroup* record = nullptr;
  void attach_record(ModelGroup* group) override { record = group; }
  QDialog& modal_dialog() override { return *this; }

  // Makes the working copy of `record` and fills the controls from it;
  // false, with the controls empty, when there is no record.
  bool OnInitDialog() override;
  // OK and Cancel as the dialog's buttons (and a test's driver) press them.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  virtual void OnOK();
  virtual void OnCancel();
  // Whether OK handed the working copy over.
  bool confirmed() const override { return m_confirmed; }

 protected:
  // Moves the working copy into the controls (after OnInitDialog made it).
  virtual void FillControls() {}
  // Moves the controls into the working copy and checks them; false (after
  // the check's message) keeps the dialog open.
  virtual bool ReadControls() { return true; }
  // The working copy's lifetime, per section (see CZAVSectionDialogOf).
  virtual void MakeWorkingCopy(ModelGroup& group) = 0;
  virtual void HandOver() = 0;
  virtual void ReleaseWorkingCopy() = 0;

 private:
  int m_templateId;
  bool m_confirmed = false;
};

// A section dialog over `Section` (ConstraintsSection ...): the working copy
// is a SectionExchange, released when the dialog ends either way.
template <typename Section>
class CZAVSectionDialogOf : public CZAVSectionDialog {
 public:
  using CZAVSectionDialog::CZAVSectionDialog;
  ~CZAVSectionDialogOf() override { ReleaseWorkingCopy(); }

  // The working copy (only between OnInitDialog and the dialog's end).
  SectionExchange<Section>* working_copy() { return workingCopy ? &*workingCopy : nullptr; }

 protected:
  void MakeWorkingCopy(ModelGroup& group) override { workingCopy.emplace(group); }
  void HandOver() override {
    if (workingCopy) workingCopy->commit();
  }
  void ReleaseWorkingCopy() override { workingCopy.reset(); }

  std::optional<SectionExchange<Section>> workingCopy;
};
