/*
 * Edits a group's print options in two ways. Check boxes and format buttons write to the working
 * copy when clicked, through handlers that fetch the record at that moment, while the digits, the
 * line size and the RETEST file name stay in their boxes until ReadControls checks them on OK.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"

using namespace dialog_controls;
using namespace section_parts;

dlgZAVPrint::dlgZAVPrint(QWidget* parent) : CZAVSectionDialogOf(6209, parent) {
  QBoxLayout* layout = column(this, QStringLiteral("Build Print Options"));
  const RecordAccess rec = [this]() -> ModelGroupRecord& { return workingCopy->record(); };
  const auto box = [&](int id, const char* text, model_field::I16 field) {
    return add_switch(this, layout, m_switches, rec, id, text, field);
  };
  using namespace PrintRecord;
  box(1250, "Effect Decomposition", effectOn);
  box(1251, "Model Covariance Matrix", covarianceOn);
  box(1252, "Model Correlation Matrix", correlationOn);
  box(1253, "Correlation of Parameter Estimates", parameterCorrelationsOn);
  box(1257, "Digits=", digitsOn);
  layout->addWidget(m_digits = edit(this, 1258, QStringLiteral("Digits=")));
  box(1259, "Line Size=", lineSizeOn);
  layout->addWidget(m_lineSize = edit(this, 1260, QStringLiteral("Line Size=")));
  box(1262, "RETEST File=", retestOn);
  layout->addWidget(m_retest = edit(this, 1263, QStringLiteral("RETEST File=")));
  box(1264, "LMtest--Add LM parameters to RETEST", lmRetestOn);
  box(1265, "Wtest --Remove parameters from RETEST", waldRetestOn);
  box(1266, "Attach Constants to WTEST Parameters for RETEST", waldConstantsOn);
  box(1254, "Report full fit indices", fitAllOn);
  box(1261, "Factor means", factorMeansOn);
  box(1146, "Reliability", reliabilityCoefficientsOn);
  layout->addWidget(group(this, 22, QStringLiteral("Parameters Output Format")));
  // The number beside each button is the value kept in tableFormat, so "Compact" stores 1.
  // FillControls finds the button to mark by the same numbers, so changing one changes how
  // existing records are shown.
  m_format = {{radio(this, 23, QStringLiteral("Equation")), 0},
              {radio(this, 24, QStringLiteral("Compact")), 1},
              {radio(this, 1255, QStringLiteral("Matrix")), 2}};
  for (const RadioChoice& c : m_format) layout->addWidget(c.button);
  // m_format must be filled by now: bind_radios connects the buttons it finds and gives each
  // handler its own copy of the list.
  bind_radios(m_format, this, [this](int code) { set(workingCopy->record(), tableFormat, code); });
  finish(this, layout);
}

void dlgZAVPrint::FillControls() {
  const ModelGroupRecord& r = workingCopy->record();
  show_switches(m_switches, r);
  set_radio(m_format, get(r, PrintRecord::tableFormat));
  m_digits->setText(c_format_int(get(r, PrintRecord::digits)));
  m_lineSize->setText(c_format_int(get(r, PrintRecord::lineSize)));
  m_retest->setText(QString::fromLatin1(get(r, PrintRecord::retestFile).c_str()));
}

bool dlgZAVPrint::ReadControls() {
  ModelGroupRecord& r = workingCopy->record();
  // Both numbers are parsed before either is stored, so a bad line size leaves the old digits in
  // the working copy. The failed read has already shown its message.
  const auto digits = read_int16(m_digits);
  if (!digits) return false;
  const auto lineSize = read_int16(m_lineSize);
  if (!lineSize) return false;
  // This is the last check; past it, printOn becomes 1 whichever boxes are ticked. The casts below
  // lose nothing, as read_int16 accepts -32768 to 32767.
  if (!store_text(r, PrintRecord::retestFile, m_retest->text())) return false;
  set(r, PrintRecord::printOn, 1);
  set(r, PrintRecord::digits, static_cast<std::int16_t>(*digits));
  set(r, PrintRecord::lineSize, static_cast<std::int16_t>(*lineSize));
  return true;
}
