/*
 * Builds the modal dialog that edits a caller's start-value record and moves values between that
 * record and the widgets. The opener sets m_pSpec, then calls DoModal, which loads the record
 * before it runs the dialog. Each click on a type button goes through OnTypeClicked to the record
 * and to the enabled state of the two edits, while accept writes the remaining fields.
 */
#include "services/equ_specification.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cctype>
#include <charconv>

#include "platform/modal_dialog.h"

namespace {

// atof's reading (blanks, then the longest number at the front, else 0),
// with the decimal point whatever the user's locale.
double c_atof(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+0.5" reads as
  // 0.5.
  if (p < end && *p == '+') ++p;
  double v = 0.0;
  // A text with no number and a number outside double's range both give 0; characters after the
  // number are ignored, so "1.5x" gives 1.5.
  if (std::from_chars(p, end, v).ec != std::errc()) return 0.0;
  return v;
}

// "%.2f" in the C locale.
QString two_decimals(double v) {
  // The largest double has 309 digits before the point, so sign, point and two decimals still fit.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return r.ec == std::errc() ? QString::fromLatin1(buf, static_cast<int>(r.ptr - buf)) : QString();
}

}  // namespace

CEquSpecification::CEquSpecification(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Start Value Specifications"));
  setObjectName(QStringLiteral("6202"));
  auto* layout = new QVBoxLayout(this);
  auto* typeBox = new QGroupBox(QStringLiteral("Select type of paths"), this);
  typeBox->setObjectName(QStringLiteral("3"));
  auto* typeLayout = new QVBoxLayout(typeBox);
  m_types = new QButtonGroup(this);
  const char* names[] = {"Regular free parameters", "Fix one and free others", "Intercept paths",
                         "Slope paths", "Remove parameters"};
  for (int type = 0; type < 5; ++type) {
    auto* b = new QRadioButton(QString::fromLatin1(names[type]), typeBox);
    b->setObjectName(QString::number(type + 4));
    // The button's id in the group is the path type itself, 0 to 4, which Load and OnTypeClicked
    // rely on.
    m_types->addButton(b, type);
    typeLayout->addWidget(b);
  }
  layout->addWidget(typeBox);
  m_repeat = new QCheckBox(QStringLiteral("Repeat without asking ?"), this);
  m_repeat->setObjectName(QStringLiteral("15"));
  layout->addWidget(m_repeat);
  auto* valueBox = new QGroupBox(QStringLiteral("Path characteristics"), this);
  valueBox->setObjectName(QStringLiteral("12"));
  auto* grid = new QGridLayout(valueBox);
  auto* startLabel = new QLabel(QStringLiteral("Start with"), valueBox);
  startLabel->setObjectName(QStringLiteral("14"));
  m_start = new QLineEdit(valueBox);
  m_start->setObjectName(QStringLiteral("16"));
  auto* incrementLabel = new QLabel(QStringLiteral("Increment by"), valueBox);
  incrementLabel->setObjectName(QStringLiteral("10"));
  m_increment = new QLineEdit(valueBox);
  m_increment->setObjectName(QStringLiteral("17"));
  grid->addWidget(startLabel, 0, 0);
  grid->addWidget(m_start, 0, 1);
  grid->addWidget(incrementLabel, 1, 0);
  grid->addWidget(m_increment, 1, 1);
  layout->addWidget(valueBox);
  add_ok_cancel(this, layout);
  connect(m_types, &QButtonGroup::idClicked, this, &CEquSpecification::OnTypeClicked);
}

CEquSpecification::~CEquSpecification() = default;

int CEquSpecification::DoModal() {
  Load();
  return run_modal(*this);
}

void CEquSpecification::Load() {
  // With no record the widgets stay as the constructor left them.
  if (!m_pSpec) return;
  m_start->setText(two_decimals(m_pSpec->startValue));
  m_increment->setText(two_decimals(m_pSpec->increment));
  m_repeat->setChecked(m_pSpec->repeatWithoutAsking != 0);
  // A path type outside 0 to 4 has no button, so none gets checked.
  if (QAbstractButton* b = m_types->button(m_pSpec->pathType)) {
    b->setChecked(true);
    b->setFocus();
  }
  // idClicked reports user clicks, not setChecked, so the edits must be set here too.
  EnableEdits(m_pSpec->pathType);
  m_types->button(4)->setEnabled(m_pSpec->removeDisabled == 0);
}

void CEquSpecification::OnTypeClicked(int type) {
  // Stored before OK is pressed; nothing in this class puts the old type back on Cancel.
  if (m_pSpec) m_pSpec->pathType = type;
  EnableEdits(type);
}

void CEquSpecification::EnableEdits(int type) {
  // Type 2 opens only the start value, type 3 both edits, and 0, 1 and 4 neither.
  m_start->setEnabled(type == 2 || type == 3);
  m_increment->setEnabled(type == 3);
}

void CEquSpecification::accept() {
  if (m_pSpec) {
    // Both edits are read whether enabled or not.
    m_pSpec->startValue = c_atof(m_start->text());
    m_pSpec->increment = c_atof(m_increment->text());
    m_pSpec->repeatWithoutAsking = m_repeat->isChecked() ? 1 : 0;
  }
  QDialog::accept();
}
