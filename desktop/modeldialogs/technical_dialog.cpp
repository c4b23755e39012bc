/*
 * Edits a group's iteration limits, convergence criterion and tolerance in a working copy of its
 * record. A click on a working switch goes into that copy at once, while typed numbers stay in the
 * edits until ReadControls parses them; FillControls loads both from the copy.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"

using namespace dialog_controls;
using namespace section_parts;

dlgZAVTechnical::dlgZAVTechnical(QWidget* parent) : CZAVSectionDialogOf(6210, parent) {
  QBoxLayout* layout = column(this, QStringLiteral("Build Technical Options"));
  // The record is looked up when the function is called, so nothing here keeps a reference to a
  // record that a later working copy would replace.
  const RecordAccess rec = [this]() -> ModelGroupRecord& { return workingCopy->record(); };
  const auto row = [&](int boxId, int editId, const char* text, model_field::I16 field) {
    QCheckBox* b = check(this, boxId, QString::fromLatin1(text));
    layout->addWidget(b);
    // Offset 0 stands for "no 16-bit field": such a box is neither bound nor listed in m_switches,
    // and the constructor treats it separately below.
    if (field.offset != 0) {
      bind_switch(b, this, rec, field);
      m_switches.emplace_back(b, field);
    }
    QLineEdit* e = edit(this, editId, QString::fromLatin1(text));
    layout->addWidget(e);
    return std::pair{b, e};
  };
  using namespace TechnicalRecord;
  m_iter = row(1284, 1285, "Normal Theory Iterations = ", iterOn).second;
  m_eIter = row(1286, 1287, "Elliptical Theory Iterations = ", eIterOn).second;
  std::tie(m_hIterOn, m_hIter) = row(7, 8, "Heter. Kurtosis Iterations = ", model_field::I16{0});
  // The heterogeneous-kurtosis switch is the record's 32-bit word.
  connect(m_hIterOn, &QAbstractButton::clicked, this, [this](bool) {
    // The new state comes from the record, not from the box: 0 becomes 1 and anything else becomes
    // 0. The box is then set from the stored word so that the two agree.
    ModelGroupRecord& r = workingCopy->record();
    set(r, hIterOn, get(r, hIterOn) == 0 ? 1 : 0);
    m_hIterOn->setChecked(get(r, hIterOn) == 1);
  });
  m_aIter = row(1288, 1289, "AGLS (ADF) Iterations = ", aIterOn).second;
  m_conv = row(1290, 1291, "Convergence Criterion = ", convOn).second;
  // The arbitrary start value has no field: shown, inert.
  const auto [startBox, startEdit] = row(14, 15, "Arbitrary Starting Value =", model_field::I16{0});
  startBox->setEnabled(false);
  startEdit->setEnabled(false);
  layout->addWidget(label(this, 18, QStringLiteral("Options are ELLIP or AGLS")));
  m_tol = row(1292, 1293, "Tolerance = ", tolOn).second;
  finish(this, layout);
}

void dlgZAVTechnical::FillControls() {
  using namespace TechnicalRecord;
  const ModelGroupRecord& r = workingCopy->record();
  show_switches(m_switches, r);
  m_hIterOn->setChecked(get(r, hIterOn) == 1);
  m_iter->setText(c_format_int(get(r, iter)));
  m_eIter->setText(c_format_int(get(r, eIter)));
  m_aIter->setText(c_format_int(get(r, aIter)));
  m_hIter->setText(c_format_int(get(r, hIter)));
  // The shortest form that reads back: reopen and OK keep every bit.
  m_conv->setText(shortest_real_text(get(r, conv)));
  m_tol->setText(shortest_real_text(get(r, tol)));
}

bool dlgZAVTechnical::ReadControls() {
  using namespace TechnicalRecord;
  ModelGroupRecord& r = workingCopy->record();
  // All four integers are parsed before any is stored, so a failed read returns false with the
  // record's numbers unchanged. The kurtosis count is read at 32 bits because it is stored without
  // narrowing; the other three are cut to 16 bits.
  const auto it = read_int16(m_iter);
  if (!it) return false;
  const auto e = read_int16(m_eIter);
  if (!e) return false;
  const auto h = read_int32(m_hIter);
  if (!h) return false;
  const auto a = read_int16(m_aIter);
  if (!a) return false;
  set(r, iter, static_cast<std::int16_t>(*it));
  set(r, eIter, static_cast<std::int16_t>(*e));
  set(r, hIter, *h);
  set(r, aIter, static_cast<std::int16_t>(*a));
  set(r, tol, read_real_number(m_tol->text()));
  set(r, conv, read_real_number(m_conv->text()));
  set(r, technicalOn, 1);
  return true;
}
