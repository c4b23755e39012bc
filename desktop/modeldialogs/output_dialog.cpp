/*
 * Edits which results a group stores, with check boxes that change the working copy as they are
 * clicked and a file name that is taken over on OK. The constructor connects the controls,
 * FillControls shows the copy's values, and ReadControls stores the name and works out outputOn
 * from the other switches. The base class then commits the copy.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"

using namespace dialog_controls;
using namespace section_parts;

namespace {
// The name a data-file box shows while the record names none.
const char kDefaultOutputFile[] = "ZAVOUT.ZVT";
}  // namespace

dlgZAVOutput::dlgZAVOutput(QWidget* parent) : CZAVSectionDialogOf(6212, parent) {
  QBoxLayout* layout = column(this, QStringLiteral("Build Output Options"));
  // The record is looked up at each click, because the working copy is made in OnInitDialog, after
  // this constructor has run.
  const RecordAccess rec = [this]() -> ModelGroupRecord& { return workingCopy->record(); };
  const auto box = [&](int id, const char* text, model_field::I16 field) {
    return add_switch(this, layout, m_switches, rec, id, text, field);
  };
  using namespace OutputRecord;
  box(1268, "Store derivatives", derivativesOn);
  box(1269, "Store gradient", gradientsOn);
  box(1270, "Store inverted information matrix", informationOn);
  box(1271, "Store parameter estimates", parametersOn);
  box(1272, "Store model covariance matrix (SIGMA)", sigmaOn);
  box(1273, "Store sample covariance matrix", sampleCovarianceOn);
  box(1274, "Store standard errors", standardErrorsOn);
  box(1275, "Store weight matrix", weightMatrixOn);
  box(1276, "Store standardized solutions", standardizedOn);
  box(1277, "Store results from LMtest", lmResultsOn);
  box(1278, "Store results from Wtest", waldResultsOn);
  box(20, "Store Zavezed-Viriri corrected R-square", rSquareOn);
  box(1206, "Store Total and Indirect Effects", effectsOn);
  box(1140, "Store univariate statistics of the input data", univariateOn);
  box(1279, "Store all of the above results", allOn);
  m_codebook = box(1141, "Write a codebook for information stored in the paragraph", codebookOn);
  box(17, "List ZAV results in the log file", listingOn);
  m_fileOn = check(this, 1281, QStringLiteral("Data file name"));
  layout->addWidget(m_fileOn);
  layout->addWidget(m_file = edit(this, 1282, QStringLiteral("Data file name")));
  // Runs after the flip with the new value. Turning the data file on turns the codebook on too;
  // setChecked emits no clicked signal, so codebookOn is not flipped back. Turning the file off
  // leaves the codebook alone.
  bind_switch(m_fileOn, this, rec, outputDataFileOn, [this](int v) {
    m_file->setEnabled(v == 1);
    if (v == 1) {
      set(workingCopy->record(), codebookOn, 1);
      m_codebook->setChecked(true);
    }
  });
  finish(this, layout);
}

void dlgZAVOutput::FillControls() {
  const ModelGroupRecord& r = workingCopy->record();
  show_switches(m_switches, r);
  const bool on = get(r, OutputRecord::outputDataFileOn) == 1;
  m_fileOn->setChecked(on);
  const std::string name = get(r, OutputRecord::outputDataFile);
  // The default is put in the box, not in the record; ReadControls stores whatever the box holds,
  // even while it is disabled.
  m_file->setText(QString::fromLatin1(name.empty() ? kDefaultOutputFile : name.c_str()));
  m_file->setEnabled(on);
}

bool dlgZAVOutput::ReadControls() {
  using namespace OutputRecord;
  ModelGroupRecord& r = workingCopy->record();
  if (!store_text(r, outputDataFile, m_file->text())) return false;
  // The clicks have already stored the switches, so they are read from the record. With
  // gradientsOn as the one field at 1, outputOn becomes 1; with none at 1 it becomes 0.
  bool any = get(r, outputDataFileOn) == 1;
  for (const auto& [b, field] : m_switches) any = any || get(r, field) == 1;
  set(r, outputOn, any ? 1 : 0);
  return true;
}
