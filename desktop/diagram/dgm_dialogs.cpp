/*
 * Builds the modal Qt dialogs that edit a diagram variable, a link or the page settings, and
 * connects the variable and link ones to a controller as callbacks. A dialog copies the record it
 * is given, fills its widgets from it, and writes the widgets back to that copy only in accept(),
 * so cancelling changes nothing for the caller. The callbacks run a dialog and copy its record out
 * after OK. The controller's text and start-value questions are answered by callbacks installed in
 * the same place.
 */
#include "diagram/dgm_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "services/equ_specification.h"

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The id becomes the object name in decimal, so 306 gives a field that findChild can look up as
// "306".
QLineEdit* edit_with_id(QWidget* parent, int id, const std::string& text) {
  auto* e = new QLineEdit(q(text), parent);
  e->setObjectName(QString::number(id));
  return e;
}

// A variance is named as the covariance of a variable with itself: code V1 gives (V1,V1).
QString variance_name(const QString& code) {
  return QLatin1Char('(') + code + QLatin1Char(',') + code + QLatin1Char(')');
}

// The "Parameter Type" pair: index 0 Free, 1 Fixed, in a group box.
QButtonGroup* parameter_type_pair(QWidget* parent, QBoxLayout* layout, int boxId, int freeId, int fixedId,
                                  int fixed) {
  auto* box = new QGroupBox(QStringLiteral("Parameter Type"), parent);
  box->setObjectName(QString::number(boxId));
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(parent);
  auto* free = new QRadioButton(QStringLiteral("Free Parameter"), box);
  free->setObjectName(QString::number(freeId));
  auto* fix = new QRadioButton(QStringLiteral("Fixed Parameter"), box);
  fix->setObjectName(QString::number(fixedId));
  // The explicit button ids equal the fixed flag, which lets accept() read the choice back with
  // checkedId().
  group->addButton(free, 0);
  group->addButton(fix, 1);
  (fixed ? fix : free)->setChecked(true);
  row->addWidget(free);
  row->addWidget(fix);
  layout->addWidget(box);
  return group;
}

// Any value other than the measured and factor dialogs gets the variance title.
const char* variable_title(DgmVariableDialog d) {
  switch (d) {
    case kMeasuredVariableDialog:
      return "Measured Variable Specification";
    case kFactorDialog:
      return "Factor Specification";
    default:
      return "Variance Specification";
  }
}

}  // namespace

// One class lays out all three dialogs, chosen by edit.dialog. Only the variance case creates
// m_varianceName, m_type and m_start; in the other two they stay null, and accept() relies on
// that. The controller may be null, in which case accept() skips the name check.
CdlgDgmVariableDialog::CdlgDgmVariableDialog(CZAVDgmControler* controller, CZAVDgmSym* symbol,
                                             const DgmVariableEdit& edit, QWidget* parent)
    : QDialog(parent), m_edit(edit), m_controller(controller), m_symbol(symbol) {
  setWindowTitle(QString::fromLatin1(variable_title(edit.dialog)));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  switch (edit.dialog) {
    case kVarianceDialog: {
      setObjectName(QStringLiteral("6307"));
      m_varianceName = new QLabel(variance_name(q(edit.code)), this);
      m_varianceName->setObjectName(QStringLiteral("302"));
      form->addRow(QStringLiteral("Variance Name: "), m_varianceName);
      m_label = edit_with_id(this, 306, edit.label);
      m_code = edit_with_id(this, 303, edit.code);
      form->addRow(QStringLiteral("Variable Label:"), m_label);
      form->addRow(QStringLiteral("Variable Name:"), m_code);
      m_show = new QCheckBox(QStringLiteral("Show this variance ?"), this);
      m_show->setObjectName(QStringLiteral("315"));
      layout->addWidget(m_show);
      m_type = parameter_type_pair(this, layout, 309, 311, 313, edit.fixed);
      m_start = edit_with_id(this, 314, edit.start);
      auto* startRow = new QFormLayout;
      startRow->addRow(QStringLiteral("Start Value:"), m_start);
      layout->addLayout(startRow);
      // The name label follows each keystroke, so it shows the variance name that the code being
      // typed would give.
      connect(m_code, &QLineEdit::textChanged, this,
              [this](const QString& text) { m_varianceName->setText(variance_name(text)); });
      // idClicked comes from user clicks, not from setChecked(). The stored start value therefore
      // survives the opening of the dialog, and SetParameterType() can check a button without
      // calling itself again.
      connect(m_type, &QButtonGroup::idClicked, this, [this](int type) { SetParameterType(type); });
      break;
    }
    case kMeasuredVariableDialog:
      setObjectName(QStringLiteral("278"));
      // The form is already in the layout, so the hint lines are inserted at 0 and 1 to stand
      // above it.
      layout->insertWidget(0, new QLabel(QStringLiteral("Enter variable name and"), this));
      layout->insertWidget(1, new QLabel(QStringLiteral("Variable label (32 chars)"), this));
      m_code = edit_with_id(this, 1032, edit.code);
      m_label = edit_with_id(this, 1033, edit.label);
      form->addRow(QStringLiteral("Variable Name:"), m_code);
      form->addRow(QStringLiteral("Variable Label:"), m_label);
      m_show = new QCheckBox(QStringLiteral("Show this variable?"), this);
      m_show->setObjectName(QStringLiteral("1034"));
      layout->addWidget(m_show);
      break;
    case kFactorDialog:
      setObjectName(QStringLiteral("292"));
      layout->insertWidget(
          0, new QLabel(QStringLiteral("Enter factor variable variable label (32 chars)"), this));
      m_code = edit_with_id(this, 1019, edit.code);
      m_label = edit_with_id(this, 1020, edit.label);
      form->addRow(QStringLiteral("Factor Variable:"), m_code);
      form->addRow(QStringLiteral("Variable Label:"), m_label);
      m_show = new QCheckBox(QStringLiteral("Show this factor?"), this);
      m_show->setObjectName(QStringLiteral("1021"));
      layout->addWidget(m_show);
      break;
  }
  // m_show has no default in the class, so each case above has to create it before this point.
  m_show->setChecked(edit.show != 0);
  add_ok_cancel(this, layout);
}

// Replaces the start value with the default of the chosen type: "*" for free (0), "1.0" for fixed
// (1). Whatever was typed there is lost, even when the user clicks the button that is already
// checked.
void CdlgDgmVariableDialog::SetParameterType(int type) {
  if (QAbstractButton* b = m_type->button(type)) b->setChecked(true);
  m_start->setText(type == 0 ? QStringLiteral("*") : QStringLiteral("1.0"));
}

// Checks the code name before anything is stored. A nonzero result from CheckCodeName is the
// message to show; the dialog then stays open with m_edit unchanged, so the user can correct the
// name or cancel.
void CdlgDgmVariableDialog::accept() {
  const std::string code = m_code->text().toStdString();
  if (const int refusal = m_controller ? m_controller->CheckCodeName(code, m_symbol) : 0) {
    message_box(refusal);
    return;
  }
  m_edit.code = code;
  m_edit.label = m_label->text().toStdString();
  m_edit.show = m_show->isChecked() ? 1 : 0;
  // Without the type buttons (measured variable and factor) the fixed flag and start value stay as
  // the caller passed them.
  if (m_type) {
    m_edit.fixed = m_type->checkedId() == 1 ? 1 : 0;
    m_edit.start = m_start->text().toStdString();
  }
  QDialog::accept();
}

// Serves both paths and covariances; the covariance flag changes only the wording and the object
// name. The link's name is a plain label, so it can't be edited here and accept() doesn't write
// it.
CdlgDgmLinkDialog::CdlgDgmLinkDialog(const DgmLinkEdit& edit, QWidget* parent)
    : QDialog(parent), m_edit(edit) {
  setWindowTitle(edit.covariance ? QStringLiteral("Covariance Specification")
                                 : QStringLiteral("Parameter Specification"));
  setObjectName(edit.covariance ? QStringLiteral("8155") : QStringLiteral("8156"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* name = new QLabel(q(edit.name), this);
  name->setObjectName(QStringLiteral("100"));
  form->addRow(edit.covariance ? QStringLiteral("Covariance Name:  ") : QStringLiteral("Parameter Name:  "),
               name);
  layout->addLayout(form);
  m_type = parameter_type_pair(this, layout, 101, 102, 103, edit.fixed);
  m_start = edit_with_id(this, 105, edit.start);
  auto* startRow = new QFormLayout;
  startRow->addRow(QStringLiteral("Start Value:"), m_start);
  layout->addLayout(startRow);
  m_show = new QCheckBox(
      edit.covariance ? QStringLiteral("Show this covariance ?") : QStringLiteral("Show this parameter ?"),
      this);
  m_show->setObjectName(QStringLiteral("106"));
  m_show->setChecked(edit.show != 0);
  layout->addWidget(m_show);
  // Follows the same rule as CdlgDgmVariableDialog::SetParameterType(): a click puts "*" or "1.0"
  // in the start field, while opening the dialog leaves the stored text alone.
  connect(m_type, &QButtonGroup::idClicked, this, [this](int type) {
    if (QAbstractButton* b = m_type->button(type)) b->setChecked(true);
    m_start->setText(type == 0 ? QStringLiteral("*") : QStringLiteral("1.0"));
  });
  add_ok_cancel(this, layout);
}

// Nothing is validated, so OK closes the dialog with the start value exactly as typed, even if
// empty.
void CdlgDgmLinkDialog::accept() {
  m_edit.fixed = m_type->checkedId() == 1 ? 1 : 0;
  m_edit.start = m_start->text().toStdString();
  m_edit.show = m_show->isChecked() ? 1 : 0;
  QDialog::accept();
}

namespace {

// Limits the value to the range, so a stored scale of 5 appears as 10 and is written back as 10 on
// OK even if the user touched nothing.
QSpinBox* spin_with_name(QWidget* parent, const char* name, int low, int high, int value) {
  auto* b = new QSpinBox(parent);
  b->setObjectName(QString::fromLatin1(name));
  // The range must come before the value: a new QSpinBox stops at 99 and would cut a scale of 100
  // to 99.
  b->setRange(low, high);
  b->setValue(std::clamp(value, low, high));
  return b;
}

}  // namespace

CdlgDgmMeasurements::CdlgDgmMeasurements(const CODPageSettings& page, QWidget* parent)
    : QDialog(parent), m_page(page) {
  setWindowTitle(QStringLiteral("Measurements and Size"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  m_units = new QComboBox(this);
  m_units->setObjectName(QStringLiteral("units"));
  // The position in this list is the number stored in units: 0 logical, 1 inches, 2 centimeters.
  // Reordering the items would change the meaning of stored settings.
  m_units->addItems(
      {QStringLiteral("Logical units"), QStringLiteral("Inches"), QStringLiteral("Centimeters")});
  // An index outside the list would leave the box with no selection, and accept() would then store
  // -1.
  m_units->setCurrentIndex(std::clamp(page.units, 0, 2));
  form->addRow(QStringLiteral("Measurement units:"), m_units);
  m_scale = spin_with_name(this, "scale", 10, 400, page.scalePercent);
  // The suffix is only displayed; value() still returns the plain number.
  m_scale->setSuffix(QStringLiteral(" %"));
  form->addRow(QStringLiteral("Drawing scale:"), m_scale);
  m_width = spin_with_name(this, "width", 100, 100000, page.canvasWidth);
  form->addRow(QStringLiteral("Canvas width:"), m_width);
  m_height = spin_with_name(this, "height", 100, 100000, page.canvasHeight);
  form->addRow(QStringLiteral("Canvas height:"), m_height);
  // The lower bound of 1 keeps a zero or negative spacing from being returned.
  m_grid = spin_with_name(this, "grid", 1, 1000, page.gridSpacing);
  form->addRow(QStringLiteral("Grid spacing:"), m_grid);
  m_gridVisible = new QCheckBox(QStringLiteral("Show grid"), this);
  m_gridVisible->setObjectName(QStringLiteral("gridVisible"));
  m_gridVisible->setChecked(page.gridVisible != 0);
  layout->addWidget(m_gridVisible);
  m_snap = new QCheckBox(QStringLiteral("Snap to grid"), this);
  m_snap->setObjectName(QStringLiteral("snap"));
  m_snap->setChecked(page.snapToGrid != 0);
  layout->addWidget(m_snap);
  add_ok_cancel(this, layout);
}

// Leaves the result in m_page for the caller to read after OK. Choosing another unit changes only
// the units index; the width, height and spacing are not converted.
void CdlgDgmMeasurements::accept() {
  m_page.units = m_units->currentIndex();
  m_page.scalePercent = m_scale->value();
  m_page.canvasWidth = m_width->value();
  m_page.canvasHeight = m_height->value();
  m_page.gridSpacing = m_grid->value();
  m_page.gridVisible = m_gridVisible->isChecked() ? 1 : 0;
  m_page.snapToGrid = m_snap->isChecked() ? 1 : 0;
  QDialog::accept();
}

// Needs a non-null controller. The callbacks keep raw pointers, so the parent widget must live as
// long as they can be called. Calling this again replaces the earlier callbacks.
void install_specification_dialogs(CZAVDgmControler* controller, QWidget* parent) {
  controller->edit_variable = [controller, parent](CZAVDgmSym& symbol, DgmVariableEdit& edit) {
    // The three subclasses add no members or behaviour, only a class name of their own, so a base
    // pointer is enough to run them and read m_edit.
    std::unique_ptr<CdlgDgmVariableDialog> dialog;
    switch (edit.dialog) {
      case kMeasuredVariableDialog:
        dialog = std::make_unique<CdlgDgmVariableSpec>(controller, &symbol, edit, parent);
        break;
      case kFactorDialog:
        dialog = std::make_unique<CdlgDgmFactorSpec>(controller, &symbol, edit, parent);
        break;
      default:
        dialog = std::make_unique<CdlgDgmVarianceSpec>(controller, &symbol, edit, parent);
        break;
    }
    // Returning before the assignment leaves the caller's record untouched on Cancel.
    if (run_modal(*dialog) != QDialog::Accepted) return false;
    edit = dialog->m_edit;
    return true;
  };
  controller->edit_link = [parent](DgmLinkEdit& edit) {
    std::unique_ptr<CdlgDgmLinkDialog> dialog;
    if (edit.covariance)
      dialog = std::make_unique<CdlgDgmCovarianceSpec>(edit, parent);
    else
      dialog = std::make_unique<CdlgDgmParameterSpec>(edit, parent);
    if (run_modal(*dialog) != QDialog::Accepted) return false;
    edit = dialog->m_edit;
    return true;
  };
  // The field starts empty, whatever text holds on entry. On OK text is overwritten, possibly with
  // an empty string; on Cancel it keeps its value.
  controller->ask_text = [parent](std::string& text) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Text"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("text"));
    layout->addWidget(edit);
    add_ok_cancel(&dialog, layout);
    if (run_modal(dialog) != QDialog::Accepted) return false;
    text = edit->text().toStdString();
    return true;
  };
  controller->ask_start_values = [](StartValueSpec& settings) {
    CEquSpecification dialog;
    // The dialog gets a pointer to the caller's own settings instead of a copy, so it must be set
    // before DoModal() and nothing is copied back afterwards.
    dialog.m_pSpec = &settings;
    return dialog.DoModal() == QDialog::Accepted;
  };
}
