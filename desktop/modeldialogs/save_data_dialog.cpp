/*
 * Edits how a group's data are saved. Check boxes and option buttons change the working copy at
 * once, while the file name and the two numbers are read on OK. The saveOn switch governs the
 * widgets collected in m_options, which EnableOptions turns on or off after a click and after the
 * controls are filled. The constructor needs no working copy, since its handlers look the record
 * up when they run.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"

using namespace dialog_controls;
using namespace section_parts;

dlgZAVSaveData::dlgZAVSaveData(QWidget* parent) : CZAVSectionDialogOf(6213, parent) {
  using namespace SaveDataRecord;
  QBoxLayout* layout = column(this, QStringLiteral("Save Data Dialog Box"));
  const RecordAccess rec = [this]() -> ModelGroupRecord& { return workingCopy->record(); };
  m_saveOn = check(this, 1202, QStringLiteral("Do you want to save ZAV data?"));
  layout->addWidget(m_saveOn);
  // The handler runs after saveOn has been flipped in the working copy, so EnableOptions reads the
  // new value there.
  bind_switch(m_saveOn, this, rec, saveOn, [this](int) { EnableOptions(); });
  // The file-name button has no action: the name is typed.
  QPushButton* nameButton = button(this, 1215, QStringLiteral("File Name"));
  nameButton->setEnabled(false);
  layout->addWidget(nameButton);
  layout->addWidget(m_fileName = edit(this, 1216, QStringLiteral("File Name")));
  // Makes one group of buttons, codes them 0, 1, 2 in the order given and adds them to m_options.
  // "Matrix file" is second in its group and so stores 1; reordering a list would change what
  // stored codes mean. Inside this lambda the parameter `group` hides the helper function of that
  // name.
  const auto radios = [&](std::vector<RadioChoice>& group, model_field::I16 field,
                          std::initializer_list<std::pair<int, const char*>> buttons) {
    int code = 0;
    for (const auto& [id, text] : buttons)
      group.push_back({radio(this, id, QString::fromLatin1(text)), code++});
    for (const RadioChoice& c : group) {
      layout->addWidget(c.button);
      m_options.push_back(c.button);
    }
    // The handler outlives this lambda's call, so field is captured by value; a reference to the
    // parameter would dangle by the time of a click.
    bind_radios(group, this,
                [this, field](int v) { set(workingCopy->record(), field, static_cast<std::int16_t>(v)); });
  };
  layout->addWidget(group(this, 4, QStringLiteral("Type of Files to Save")));
  radios(m_contents, contents,
         {{1205, "Raw data file"}, {1206, "Matrix file"}, {1207, "Factor Scores only"}});
  layout->addWidget(group(this, 8, QStringLiteral("Format of File")));
  radios(m_fileType, fileType, {{1209, "ZAV System (ZVD) file"}, {1210, "Text data (DAT) file"}});
  QCheckBox* scores =
      add_switch(this, layout, m_switches, rec, 1212, "Saving Factor Scores ?", factorScoresOn);
  layout->addWidget(group(this, 12, QStringLiteral("Factor Score Methods")));
  radios(m_method, factorScoreMethod, {{1213, "GLS Estimator"}, {1214, "Regression Estimator"}});
  layout->addWidget(group(this, 15, QStringLiteral("Text Data File Parameters")));
  layout->addWidget(label(this, 16, QStringLiteral("Variable delimiter ?")));
  radios(m_delimiter, delimiter, {{1219, "tab"}, {1220, "space"}, {1221, "comma"}});
  QCheckBox* labels = add_switch(this, layout, m_switches, rec, 1222, "Saving variable labels?", labelsOn);
  layout->addWidget(label(this, 21, QStringLiteral("Number of decimal places ?")));
  layout->addWidget(m_decimals = edit(this, 1224, QStringLiteral("Number of decimal places ?")));
  layout->addWidget(label(this, 23, QStringLiteral("(3-7)")));
  layout->addWidget(label(this, 24, QStringLiteral("Number of variables per line of data")));
  layout->addWidget(m_perLine = edit(this, 25, QStringLiteral("Number of variables per line of data")));
  layout->addWidget(label(this, 26, QStringLiteral("Missing characters")));
  layout->addWidget(m_missing = edit(this, 1229, QStringLiteral("Missing characters")));
  // These widgets can be added only after they are created. The file-name button is left out, so
  // it stays disabled when saving is switched on.
  m_options.insert(m_options.end(), {scores, labels, m_decimals, m_perLine, m_missing, m_fileName});
  finish(this, layout);
}

void dlgZAVSaveData::EnableOptions() {
  // Reads the working copy and not the check box, so it must run between OnInitDialog making the
  // copy and the dialog's end.
  const bool on = get(workingCopy->record(), SaveDataRecord::saveOn) == 1;
  for (QWidget* w : m_options) w->setEnabled(on);
}

void dlgZAVSaveData::FillControls() {
  using namespace SaveDataRecord;
  const ModelGroupRecord& r = workingCopy->record();
  m_saveOn->setChecked(get(r, saveOn) == 1);
  show_switches(m_switches, r);
  // The four groups are marked from their stored codes without storing anything, because
  // setChecked does not emit the clicked signal that the handlers wait for.
  set_radio(m_contents, get(r, contents));
  set_radio(m_fileType, get(r, fileType));
  set_radio(m_method, get(r, factorScoreMethod));
  set_radio(m_delimiter, get(r, delimiter));
  m_decimals->setText(c_format_int(get(r, decimals)));
  m_perLine->setText(c_format_int(get(r, variablesPerLine)));
  m_missing->setText(QString::fromLatin1(get(r, missingText).c_str()));
  m_fileName->setText(QString::fromLatin1(get(r, fileName).c_str()));
  // Setting the mark of m_saveOn above did not run its click handler, so the options are enabled
  // or disabled here.
  EnableOptions();
}

bool dlgZAVSaveData::ReadControls() {
  using namespace SaveDataRecord;
  ModelGroupRecord& r = workingCopy->record();
  // Both numbers are parsed and the file name is stored before the numbers are set, so a failure
  // at one of these steps leaves the old numbers in the working copy. The checks run whether or
  // not saveOn is 1.
  const auto d = read_int32(m_decimals);
  if (!d) return false;
  const auto perLine = read_int32(m_perLine);
  if (!perLine) return false;
  if (!store_text(r, fileName, m_fileName->text())) return false;
  set(r, decimals, *d);
  set(r, variablesPerLine, *perLine);
  return true;
}
