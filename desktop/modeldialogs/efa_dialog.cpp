/*
 * Edits the settings of an exploratory factor analysis for one model group. FillControls loads the
 * controls from the working copy's record, and ReadControls checks the edit boxes and writes the
 * values back. In between, the choice of how to count factors is held in m_method, which
 * EnableByMethod turns into enabled and disabled fields. The chosen variables stay in m_picker
 * until ReadControls hands them to the group.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"

using namespace dialog_controls;
using namespace section_parts;

namespace {

// The rotation list's last item is empty: choosing it, or nothing, stores
// this code, which writes no rotation.
constexpr int kNoRotation = 15;

// Whether the whole text (blanks around it allowed) is one integer, or one
// real number, the way a bound edit box accepts it.
bool is_integer_text(const QString& text) {
  const QByteArray b = text.trimmed().toLatin1();
  // Needed before the conversion: for an empty text strtol stops at once on the closing zero, and
  // the test below would accept it as a number.
  if (b.isEmpty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise refuse a good number.
  errno = 0;
  const long v = std::strtol(b.constData(), &end, 10);
  // The whole text must have been used up, so 12a fails. The bounds are tested too because long
  // has 64 bits on some platforms.
  return *end == '\0' && errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
}
bool is_real_text(const QString& text) {
  const QByteArray b = text.trimmed().toLatin1();
  if (b.isEmpty()) return false;
  char* end = nullptr;
  const double v = std::strtod(b.constData(), &end);
  // strtod also accepts inf and nan, and it returns infinity for a number that is too large; the
  // finite test refuses all three.
  return *end == '\0' && std::isfinite(v);
}

// A real shown as the plain number it is: 95.0 as "95", 0.5 as "0.5".
QString plain_real(double v) { return shortest_real_text(v); }

}  // namespace

dlgZAVEFA::dlgZAVEFA(QWidget* parent) : CZAVSectionDialogOf(319, parent) {
  using namespace EFARecord;
  QBoxLayout* layout = column(this, QStringLiteral("Exploratory Factor Analysis"));
  layout->addWidget(group(this, 1179, QStringLiteral("Number of Factors by")));
  QRadioButton* pa = radio(this, 1180, QStringLiteral("Parallel Analysis"));
  layout->addWidget(pa);
  layout->addWidget(label(this, 1199, QStringLiteral("Distribution Type")));
  layout->addWidget(m_distribution = combo(this, 1200, QStringLiteral("Distribution Type")));
  // The record stores the position of the chosen item, here and in the two combo boxes below, so
  // the order of the items is part of the stored data.
  m_distribution->addItems(
      {QStringLiteral("Uniform"), QStringLiteral("Normal"), QStringLiteral("Bootstrap")});
  layout->addWidget(label(this, 1183, QStringLiteral("Cycles")));
  layout->addWidget(m_cycles = edit(this, 1184, QStringLiteral("Cycles")));
  layout->addWidget(label(this, 1185, QStringLiteral("Percentile")));
  layout->addWidget(m_percentile = edit(this, 1186, QStringLiteral("Percentile")));
  QRadioButton* eigen = radio(this, 1181, QStringLiteral("Eigenvalues of R >"));
  layout->addWidget(eigen);
  layout->addWidget(m_eigenvalue = edit(this, 1188, QStringLiteral("Eigenvalues of R >")));
  QRadioButton* apriori = radio(this, 1182, QStringLiteral("A Priori Number"));
  layout->addWidget(apriori);
  layout->addWidget(m_factors = edit(this, 1189, QStringLiteral("A Priori Number")));
  // The codes stored as factorCountMethod. EnableByMethod tests for the same numbers.
  m_methods = {{pa, 0}, {eigen, 1}, {apriori, 2}};
  bind_radios(m_methods, this, [this](int code) {
    m_method = code;
    EnableByMethod();
  });
  layout->addWidget(group(this, 1190, QStringLiteral("Factoring Options")));
  layout->addWidget(label(this, 1191, QStringLiteral("Extraction Method")));
  layout->addWidget(m_extraction = combo(this, 1192, QStringLiteral("Extraction Method")));
  m_extraction->addItems(
      {QStringLiteral("PCA"), QStringLiteral("LS "), QStringLiteral("ML"), QStringLiteral("LJIFFY")});
  layout->addWidget(label(this, 1193, QStringLiteral("Rotation Method")));
  layout->addWidget(m_rotation = combo(this, 1194, QStringLiteral("Rotation Method")));
  // The empty item comes sixteenth, at index 15, and so matches kNoRotation. An item added before
  // it would shift that match.
  m_rotation->addItems({QStringLiteral("VArimax"), QStringLiteral("QUartimax "), QStringLiteral("EQuamax"),
                        QStringLiteral("ORtho-Blique"), QStringLiteral("OBlisim"),
                        QStringLiteral("DQ (Direct Quartimin)"), QStringLiteral("DO (Direct Oblimin)"),
                        QStringLiteral("OS (Orthosim)"), QStringLiteral("BConcave"), QStringLiteral("GEomin"),
                        QStringLiteral("BF (Bi-factor Orthogonal)"), QStringLiteral("BO (Bi-factor Oblique)"),
                        QStringLiteral("LOwer "), QStringLiteral("PPFP"), QStringLiteral("NOne"), QString()});
  layout->addWidget(label(this, 1195, QStringLiteral("Factor Loading Threshold")));
  layout->addWidget(m_loading = edit(this, 1196, QStringLiteral("Factor Loading Threshold")));
  m_cfa = check(this, 1197, QStringLiteral("Build CFA model from EFA"));
  layout->addWidget(m_cfa);
  // The box is bound to cfaOn in the working copy's record, so ReadControls does not store it with
  // the other fields.
  bind_switch(
      m_cfa, this, [this]() -> ModelGroupRecord& { return workingCopy->record(); }, cfaOn);
  layout->addWidget(new QLabel(QStringLiteral("Total Variable List"), this));
  layout->addWidget(m_left = list(this, 1201, QStringLiteral("Total Variable List")));
  layout->addWidget(new QLabel(QStringLiteral("Use Variable List"), this));
  layout->addWidget(m_right = list(this, 1202, QStringLiteral("Use Variable List")));
  m_picker = VariablePicker(m_left, m_right);
  add_picker_buttons(this, layout, m_picker, 1203, 1204);
  finish(this, layout);
}

void dlgZAVEFA::EnableByMethod() {
  // Any code other than 1 and 2 counts as parallel analysis, so an unexpected stored value still
  // leaves one set of fields open for input.
  const bool pa = m_method != 1 && m_method != 2;
  m_distribution->setEnabled(pa);
  m_cycles->setEnabled(pa);
  m_percentile->setEnabled(pa);
  m_eigenvalue->setEnabled(m_method == 1);
  m_factors->setEnabled(m_method == 2);
}

void dlgZAVEFA::FillControls() {
  using namespace EFARecord;
  ModelGroup& g = workingCopy->group();
  const ModelGroupRecord& r = g.record;
  m_cycles->setText(c_format_int(get(r, paCycles)));
  m_percentile->setText(plain_real(get(r, paPercentile)));
  m_eigenvalue->setText(plain_real(get(r, eigenvalueThreshold)));
  m_factors->setText(c_format_int(get(r, aprioriFactorCount)));
  m_loading->setText(plain_real(get(r, loadingThreshold)));
  // Must be set before EnableByMethod runs below, which reads m_method and not the radio buttons.
  m_method = get(r, factorCountMethod);
  set_radio(m_methods, m_method);
  m_cfa->setChecked(get(r, cfaOn) == 1);
  EnableByMethod();
  m_distribution->setCurrentIndex(get(r, paDistribution));
  m_rotation->setCurrentIndex(get(r, rotationMethod));
  m_extraction->setCurrentIndex(get(r, extractionMethod));
  // With the analysis not yet switched on, the dialog starts with no variables chosen, whatever
  // the group's use list holds.
  m_picker.load(g, get(r, efaOn) == 1 ? g.useVariables : std::vector<std::int32_t>{});
}

bool dlgZAVEFA::ReadControls() {
  using namespace EFARecord;
  // The fields of the methods not chosen are checked as well, since all five numbers are stored
  // whichever method is active. A disabled box with a bad text therefore also keeps the dialog
  // from being accepted.
  for (QLineEdit* e : {m_cycles, m_factors})
    if (!is_integer_text(e->text())) {
      message_box(QStringLiteral("Please enter an integer."));
      e->setFocus();
      return false;
    }
  for (QLineEdit* e : {m_percentile, m_eigenvalue, m_loading})
    if (!is_real_text(e->text())) {
      message_box(QStringLiteral("Please enter a number."));
      e->setFocus();
      return false;
    }
  // The record is written from here on, after every check has passed, so a refused entry leaves
  // these fields as they were.
  ModelGroup& g = workingCopy->group();
  ModelGroupRecord& r = g.record;
  set(r, efaOn, 1);
  set(r, extractionMethod, m_extraction->currentIndex());
  // A combo box without a selection reports -1, which is stored as the code of the empty item.
  const int rotation = m_rotation->currentIndex();
  set(r, rotationMethod, rotation < 0 ? kNoRotation : rotation);
  set(r, paDistribution, m_distribution->currentIndex());
  set(r, paCycles, m_cycles->text().trimmed().toInt());
  set(r, eigenvalueThreshold, read_real_number(m_eigenvalue->text()));
  set(r, loadingThreshold, read_real_number(m_loading->text()));
  set(r, paPercentile, read_real_number(m_percentile->text()));
  set(r, aprioriFactorCount, m_factors->text().trimmed().toInt());
  set(r, factorCountMethod, m_method);
  // Replaces the group's use list with the picker's choice; until this call, moving variables in
  // the dialog has not been written to the group here.
  g.set_use_variables(m_picker.chosen());
  return true;
}
