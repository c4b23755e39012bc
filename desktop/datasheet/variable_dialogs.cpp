/*
 * Dialogs for renaming variables, changing their type, labelling their categories and setting a
 * matrix's sample size, plus one that asks for a row and column. CdlgGridDataInformation opens the
 * variable and case dialogs, and the variable dialog opens the category dialog. Each inner dialog
 * resets a field of its owner when built and sets it in accept; the owner reads it once run_modal
 * returns. Type changes reach the document at once, while label changes are collected in m_record
 * and stored only when the variable dialog is accepted. CdlgGridEditGoto stands alone and leaves
 * its answer in row and column.
 */
#include "datasheet/variable_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/byte_codec.h"
#include "datasheet/cell_number_text.h"
#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/grid_view.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "services/number_checks.h"
#include "statistics/library/statistics_library.h"

namespace {

// QDialog::accept is virtual, so the OK button reaches the accept overrides of the dialogs that
// use this helper. Qt's parent links own the button box.
QDialogButtonBox* ok_cancel(QDialog* d, QGridLayout* layout, int row) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  layout->addWidget(buttons, row, 0, 1, 2);
  return buttons;
}

// build_categories fills one record entry per distinct value, so this limit must not exceed the
// number of entries a ValueLabelRecord holds.
constexpr int kMaxCategories = 15;

// The value-label record of a variable, by name, to change it.
ValueLabelRecord* find_record(std::vector<ValueLabelRecord>& records, const std::string& name) {
  // The search returns a const pointer into the vector; its distance from data() gives the index
  // of the same element for writing. The result is null when the name is unknown, and it becomes
  // invalid once the vector grows.
  const ValueLabelRecord* found = find_category_labels(name, records);
  return found ? &records[static_cast<std::size_t>(found - records.data())] : nullptr;
}

// A field that is completely full has no terminating zero, so the scan stops at the width as well
// as at a zero byte.
std::string field_string(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return std::string(field, n);
}

}  // namespace

// ---- Define Variable and Group Names ------------------------------------------------

CdlgGridDataInformation::CdlgGridDataInformation(CZAVGridView* view, QWidget* parent)
    : QDialog(parent), m_view(view) {
  setWindowTitle(QStringLiteral("Define Variable and Group Names"));
  auto* layout = new QGridLayout(this);
  auto labelled = [&](int row, const QString& text) {
    layout->addWidget(new QLabel(text, this), row, 0);
    auto* value = new QLabel(this);
    layout->addWidget(value, row, 1);
    return value;
  };
  m_title = labelled(0, QStringLiteral("Data File Name:"));
  m_variables = labelled(1, QStringLiteral("Number of Variables = "));
  m_cases = labelled(2, QStringLiteral("Number of Cases     = "));
  m_marked = labelled(3, QStringLiteral("No. of Marked Cases = "));
  layout->addWidget(new QLabel(QStringLiteral("List of Variables:"), this), 4, 0);
  m_list = new QListWidget(this);
  layout->addWidget(m_list, 5, 0, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Double-click on a variable to change its name"), this), 6, 0,
                    1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Variable Type"), this), 7, 0);
  m_type = new QComboBox(this);
  layout->addWidget(m_type, 7, 1);
  m_casesButton = new QPushButton(QStringLiteral("Cases"), this);
  layout->addWidget(m_casesButton, 8, 0);
  ok_cancel(this, layout, 9);

  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (doc) {
    isMatrix = doc->IsMatrix() ? 1 : 0;
    m_title->setText(doc->GetTitle());
    m_variables->setText(QString::number(doc->GetVariableCount()));
    // For a matrix the number of cases is kept in the header, since the rows of the sheet are not
    // cases.
    m_cases->setText(QString::number(isMatrix ? doc->header().sampleSize : doc->GetRowCount()));
    m_marked->setText(QString::number(selected_grid_rows(m_view).size()));
    for (int k = 0; k < doc->GetVariableCount(); ++k) m_list->addItem(doc->GetVariableNameText(k));
  }
  m_casesButton->setEnabled(isMatrix == 1);
  // Connected after the list is filled, so adding the names does not trigger OnSelectVariable.
  connect(m_list, &QListWidget::currentRowChanged, this, &CdlgGridDataInformation::OnSelectVariable);
  connect(m_list, &QListWidget::itemDoubleClicked, this, &CdlgGridDataInformation::OnEditVariable);
  // activated reports choices by the user only, so setCurrentIndex in fill_types does not start a
  // conversion.
  connect(m_type, qOverload<int>(&QComboBox::activated), this, [this](int type) { OnSelectType(type); });
  connect(m_casesButton, &QPushButton::clicked, this, &CdlgGridDataInformation::OnCases);
}

// Callers must have checked the view and selectedVariable. The order of the items is the type
// code: 0 numeric, 1 string, 2 boolean. The list is rebuilt each time because the string item
// shows the current width.
void CdlgGridDataInformation::fill_types() {
  CZAVGridDoc* doc = m_view->GetDocument();
  const DataSheetVariableRecord& rec = doc->GetVariableRecord(selectedVariable);
  m_type->clear();
  m_type->addItem(QStringLiteral("Numeric"));
  m_type->addItem(QStringLiteral("String - %1").arg(rec.width));
  m_type->addItem(QStringLiteral("Boolean"));
  m_type->setCurrentIndex(std::clamp<int>(rec.type, 0, 2));
}

void CdlgGridDataInformation::OnSelectVariable() {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  // Stored before it is checked, and -1 when no row is current, so the other methods test it
  // themselves.
  selectedVariable = m_list->currentRow();
  if (!doc || selectedVariable < 0 || selectedVariable >= doc->GetVariableCount()) return;
  fill_types();
}

// Numbers and texts convert so that no cell changes its meaning: a number
// becomes its shortest round-trip text (the column at least 8 wide), a text
// must spell a number in C form (an empty one is the empty cell).
bool CdlgGridDataInformation::OnSelectType(int type) {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc || selectedVariable < 0 || selectedVariable >= doc->GetVariableCount() || type < 0 || type > 2)
    return false;
  // A cell still being edited is stored first, so its value is converted along with the rest of
  // the column.
  if (!m_view->StoreCurrentEdit()) return false;
  DataSheetVariableRecord& rec = doc->GetVariableRecord(selectedVariable);
  ColumnBuffer* col = doc->GetColumn(selectedVariable + 1);
  const int rows = doc->GetRowCount();
  const bool wasString = rec.is_string();
  // Cells are rebuilt only when the change goes into or out of string. Between numeric and boolean
  // nothing but the type code changes.
  if (type == 1 && !wasString) {
    // The texts are collected before the new column is made, because its width depends on the
    // longest one: 12 characters give width 12, while a column of short numbers keeps 8.
    std::vector<std::string> texts(static_cast<std::size_t>(rows));
    std::size_t width = 8;
    for (int r = 1; r <= rows; ++r) {
      // User cells that count as missing are brought to one marker first, which then becomes the
      // empty text.
      const double v = normalize_missing(col->number(r));
      texts[r - 1] = v == kMissingCell ? std::string() : shortest_number_text(v);
      width = std::max(width, texts[r - 1].size());
    }
    ColumnBuffer converted(static_cast<int>(width), rows);
    for (int r = 1; r <= rows; ++r) converted.set_text(r, texts[r - 1]);
    *col = std::move(converted);
    rec.width = static_cast<std::int32_t>(width);
  } else if (type != 1 && wasString) {
    std::vector<double> numbers(static_cast<std::size_t>(rows));
    // All texts are parsed before the column is replaced, so one that is not a number leaves the
    // data untouched. fill_types then puts the combo box back to the type the variable still has.
    for (int r = 1; r <= rows; ++r) {
      if (!parse_cell_number(col->text(r), &numbers[r - 1])) {
        message_box(QStringLiteral(" Variable holds texts that are not numbers."));
        fill_types();
        return false;
      }
    }
    ColumnBuffer converted(8, rows);
    for (int r = 1; r <= rows; ++r) converted.set_number(r, numbers[r - 1]);
    *col = std::move(converted);
    rec.width = 8;
  }
  // Set after the cells have been converted, so the type code never describes cells of the other
  // kind.
  rec.type = static_cast<std::int16_t>(type);
  doc->SetModifiedFlag(true);
  emit doc->cellsChanged();
  m_view->SyncDocumentHeader();
  fill_types();
  return true;
}

void CdlgGridDataInformation::OnEditVariable() {
  if (selectedVariable < 0) return;
  CdlgGridDataVariableEdit edit(this);
  // The new name is read back from the document, where the inner dialog's accept has stored it, so
  // the list shows the name as kept there.
  if (run_modal(edit) == QDialog::Accepted && nameChanged)
    m_list->item(selectedVariable)->setText(m_view->GetDocument()->GetVariableNameText(selectedVariable));
}

void CdlgGridDataInformation::OnCases() {
  CdlgGridDataCaseEdit edit(this);
  run_modal(edit);
  // The result of run_modal is not needed: the inner dialog sets newSampleSize to 0 when built,
  // and only an accepted value of at least 1 changes it.
  if (newSampleSize > 0) {
    CZAVGridDoc* doc = m_view->GetDocument();
    doc->header().sampleSize = newSampleSize;
    doc->SetModifiedFlag(true);
    m_cases->setText(QString::number(newSampleSize));
  }
}

// ---- Variable and Code Name Editing ----------------------------------------------------

CdlgGridDataVariableEdit::CdlgGridDataVariableEdit(CdlgGridDataInformation* owner)
    : QDialog(owner), m_owner(owner) {
  setWindowTitle(QStringLiteral("Variable and Code Name Editing"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Variable Name:"), this), 0, 0);
  m_name = new QLineEdit(this);
  // Matches the 8 characters that accept takes from this field.
  m_name->setMaxLength(8);
  layout->addWidget(m_name, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("Code"), this), 1, 0);
  layout->addWidget(new QLabel(QStringLiteral("Name"), this), 1, 1);
  m_codes = new QListWidget(this);
  layout->addWidget(m_codes, 2, 0, 1, 2);
  m_categorical = new QCheckBox(QStringLiteral("Categorical Variable"), this);
  layout->addWidget(m_categorical, 3, 0, 1, 2);
  ok_cancel(this, layout, 4);
  connect(m_categorical, &QCheckBox::clicked, this, &CdlgGridDataVariableEdit::OnCategorical);
  connect(m_codes, &QListWidget::itemDoubleClicked, this, &CdlgGridDataVariableEdit::OnEditCategory);

  m_owner->nameChanged = 0;
  m_codes->setEnabled(false);
  CZAVGridDoc* doc = m_owner->m_view->GetDocument();
  const std::string name = doc->GetVariableName(m_owner->selectedVariable);
  m_name->setText(doc->GetVariableNameText(m_owner->selectedVariable));
  m_name->selectAll();
  // Categories are not offered for a matrix, so the constructor stops before looking for labels.
  if (m_owner->isMatrix) {
    m_categorical->setEnabled(false);
    return;
  }
  m_categorical->setChecked(false);
  // Works on a copy of the stored record, so Cancel leaves the document's labels alone.
  // isNewRecord = 0 makes accept replace the stored record instead of inserting one.
  if (const ValueLabelRecord* r = find_category_labels(name, doc->GetValueLabels())) {
    m_record = *r;
    isNewRecord = 0;
    isCategorical = 1;
    categoryCount = m_record.entryCount;
    m_categorical->setChecked(true);
    m_codes->setEnabled(true);
    fill_codes();
  }
}

QString CdlgGridDataVariableEdit::category_line(int i) const {
  const ValueLabelEntry& e = m_record.entries[static_cast<std::size_t>(i)];
  const std::string code = field_string(e.value.data(), e.value.size());
  const std::string label = field_string(e.label.data(), e.label.size());
  char line[64];
  // Code and label are right-aligned in 8 columns each with three blanks between them, 19
  // characters for parts of up to 8.
  std::snprintf(line, sizeof line, "%8s   %8s", code.c_str(), label.c_str());
  return QString::fromLatin1(line);
}

void CdlgGridDataVariableEdit::fill_codes() {
  m_codes->clear();
  // Bounded by the array size too, so a stored count that is too large cannot lead past the
  // entries.
  for (int i = 0; i < m_record.entryCount && i < ValueLabelRecord::kMaxEntries; ++i)
    m_codes->addItem(category_line(i));
}

void CdlgGridDataVariableEdit::OnCategorical() {
  // The flag isCategorical decides, not the state of the check box. Switching off keeps m_record
  // and categoryCount, so switching on again shows the same codes, edited names included.
  if (isCategorical) {
    isCategorical = 0;
    m_categorical->setChecked(false);
    m_codes->setEnabled(false);
    return;
  }
  isCategorical = 1;
  m_categorical->setChecked(true);
  m_codes->setEnabled(true);
  // Zero means that nothing was built or loaded yet. A build refused for its values leaves -1 and
  // is not repeated here.
  if (categoryCount == 0) build_categories();
}

// Categories from the variable's sorted distinct values, with missing cells
// and user-missing codes as the marker (the selected rows, or every row):
// code "MIS" for the marker, else the value truncated toward zero; names
// GROUP1, GROUP2, ... Codes are 3 characters at most.
void CdlgGridDataVariableEdit::build_categories() {
  CZAVGridView* view = m_owner->m_view;
  CZAVGridDoc* doc = view->GetDocument();
  const int k = m_owner->selectedVariable + 1;
  std::vector<double> values, distinct;
  try {
    // At least one element, so data() is usable for a sheet without rows.
    values.resize(static_cast<std::size_t>(std::max(doc->GetRowCount(), 1)));
    distinct.resize(values.size());
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space!"));
    return;
  }
  const int used = get_values_with_missing(*view, values.data(), k, nullptr);
  const int count = count_distinct_values(values.data(), used, distinct.data(), nullptr);
  distinct.resize(static_cast<std::size_t>(count));
  // 15 distinct values pass and 16 are refused. The marker for missing cells counts as one of
  // them.
  if (count > kMaxCategories) {
    categoryCount = -1;
    char text[80];
    std::snprintf(text, sizeof text, " Grouping variable has more than%3d categories.", kMaxCategories);
    message_box(QString::fromLatin1(text));
    return;
  }
  ValueLabelRecord record;
  std::vector<std::string> codes;
  for (double v : distinct) {
    const double t = std::trunc(v);
    // The bounds keep a code within 3 characters: -99.7 is cut to -99 and passes, 1000.2 is cut to
    // 1000 and is refused. Testing before the cast also keeps the conversion to int in range, and
    // NaN fails both comparisons.
    if (v != kMissingCell && !(t >= -99.0 && t <= 999.0)) {
      categoryCount = -1;
      message_box(QStringLiteral(" Category values must lie between -99 and 999."));
      return;
    }
    codes.push_back(v == kMissingCell ? std::string("MIS") : std::to_string(static_cast<int>(t)));
  }
  const std::string name = doc->GetVariableName(k - 1);
  std::memcpy(record.variableName.data(), name.data(), std::min<std::size_t>(name.size(), 8));
  // k counts from 1 for the value functions, while the record and GetVariableName count from 0.
  record.variableNumber = k - 1;
  record.entryCount = static_cast<std::int32_t>(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ValueLabelEntry& e = record.entries[i];
    std::memcpy(e.value.data(), codes[i].data(), codes[i].size());
    // The longest name, GROUP15, has 7 characters and so fits the 8 copied at most.
    const std::string label = "GROUP" + std::to_string(i + 1);
    std::memcpy(e.label.data(), label.data(), std::min<std::size_t>(label.size(), 8));
  }
  // m_record is replaced only here, after all checks have passed, so a refused build keeps its
  // former content.
  m_record = record;
  ownsRecord = 1;
  categoryCount = record.entryCount;
  fill_codes();
}

void CdlgGridDataVariableEdit::OnEditCategory() {
  selectedCategory = m_codes->currentRow();
  if (selectedCategory < 0) return;
  CdlgGridDataCategoryEdit edit(this);
  // The inner dialog writes the name straight into m_record; only the line in the list has to be
  // refreshed.
  if (run_modal(edit) == QDialog::Accepted && categoryChanged)
    m_codes->item(selectedCategory)->setText(category_line(selectedCategory));
}

void CdlgGridDataVariableEdit::accept() {
  const std::string name = m_name->text().left(8).toLatin1().toStdString();
  if (name.empty()) {
    message_box(QStringLiteral(" Variable name is empty."));
    return;
  }
  CZAVGridDoc* doc = m_owner->m_view->GetDocument();
  const int k = m_owner->selectedVariable;
  // The old name must be read before SetVariableName, because the label record is still filed
  // under it.
  const std::string old = doc->GetVariableName(k);
  doc->SetVariableName(name, k + 1);
  // The labels follow their variable's new name.
  std::vector<ValueLabelRecord>& labels = doc->GetValueLabels();
  if (ValueLabelRecord* existing = find_record(labels, old))
    zav_bytes::set_field_text(existing->variableName, name, 9);
  m_owner->nameChanged = 1;
  // Labels are stored only while the variable is marked categorical and the record has at least
  // one entry.
  if (isCategorical == 1 && m_record.entryCount >= 1) {
    zav_bytes::set_field_text(m_record.variableName, name, 9);
    if (isNewRecord == 1) {
      // A new record goes to second place, or first when the list is empty. The replacing branch
      // below can search by the new name because the stored record was renamed above.
      labels.insert(labels.empty() ? labels.begin() : labels.begin() + 1, m_record);
    } else if (ValueLabelRecord* r = find_record(labels, name)) {
      *r = m_record;
    }
    ownsRecord = 0;
  }
  doc->SetModifiedFlag(true);
  m_owner->m_view->Repaint(true);
  QDialog::accept();
}

// ---- Categorical Name Editing ------------------------------------------------------------

CdlgGridDataCategoryEdit::CdlgGridDataCategoryEdit(CdlgGridDataVariableEdit* owner)
    : QDialog(owner), m_owner(owner) {
  setWindowTitle(QStringLiteral("Categorical Name Editing"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Code:"), this), 0, 0);
  m_code = new QLabel(this);
  layout->addWidget(m_code, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("Name:"), this), 1, 0);
  m_name = new QLineEdit(this);
  m_name->setMaxLength(8);
  layout->addWidget(m_name, 1, 1);
  ok_cancel(this, layout, 2);
  // Cleared here and set in accept, so the owner can tell a changed name from a cancelled dialog.
  m_owner->categoryChanged = 0;
  const ValueLabelEntry& e = m_owner->m_record.entries[static_cast<std::size_t>(m_owner->selectedCategory)];
  m_code->setText(QString::fromLatin1(field_string(e.value.data(), e.value.size()).c_str()));
  m_name->setText(QString::fromLatin1(field_string(e.label.data(), e.label.size()).c_str()));
  m_name->selectAll();
}

void CdlgGridDataCategoryEdit::accept() {
  const std::string name = m_name->text().left(8).toLatin1().toStdString();
  // An empty name is refused and the dialog stays open, with the entry unchanged.
  if (name.empty()) {
    message_box(QStringLiteral(" Category name is empty."));
    return;
  }
  m_owner->categoryChanged = 1;
  ValueLabelEntry& e = m_owner->m_record.entries[static_cast<std::size_t>(m_owner->selectedCategory)];
  // The field is zeroed first because the copy adds no terminator: "MEN" written over "GROUP12"
  // would otherwise read "MENUP12".
  e.label.fill('\0');
  // Latin-1 uses one byte per character, so left(8) above limits the copy to 8 bytes.
  std::memcpy(e.label.data(), name.data(), name.size());
  QDialog::accept();
}

// ---- Matrix Sample Size -------------------------------------------------------------

CdlgGridDataCaseEdit::CdlgGridDataCaseEdit(CdlgGridDataInformation* owner) : QDialog(owner), m_owner(owner) {
  setWindowTitle(QStringLiteral("Matrix Sample Size"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Matrix Sample Size"), this), 0, 0);
  m_size = new QLineEdit(this);
  layout->addWidget(m_size, 0, 1);
  ok_cancel(this, layout, 1);
  // Zero stands for "nothing entered" and is what OnCases finds after Cancel.
  m_owner->newSampleSize = 0;
  m_size->setText(QString::number(m_owner->m_view->GetDocument()->header().sampleSize));
}

void CdlgGridDataCaseEdit::accept() {
  const QString text = m_size->text();
  if (!is_number_text(text)) {
    message_box(QStringLiteral(" Number of cases is not a decimal number !"));
    return;
  }
  const double v = leading_number_value(text.toLatin1().toStdString());
  // Keeps every accepted size at 1 or more, which OnCases relies on when it takes 0 as no change.
  if (v < 1.0) {
    message_box(QStringLiteral(" Number of cases is less than 1 !"));
    return;
  }
  // The fraction is dropped: 120.7 is stored as 120.
  m_owner->newSampleSize = static_cast<std::int32_t>(v);
  QDialog::accept();
}

CdlgGridEditGoto::CdlgGridEditGoto(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Goto Row/Column"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Row"), this), 0, 0);
  // The fields open with the current values of row and column, the same members that accept fills.
  m_row = new QLineEdit(QString::number(row), this);
  layout->addWidget(m_row, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("Column"), this), 1, 0);
  m_column = new QLineEdit(QString::number(column), this);
  layout->addWidget(m_column, 1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons, 2, 0, 1, 2);
}

void CdlgGridEditGoto::accept() {
  bool rowOk = false, columnOk = false;
  // Blanks around the number are allowed, but "1.5" and an empty field are refused. Zero and
  // negative numbers pass, so the range is left for the caller to check.
  const int r = m_row->text().trimmed().toInt(&rowOk);
  const int c = m_column->text().trimmed().toInt(&columnOk);
  if (!rowOk || !columnOk) {
    message_box(QStringLiteral("Please enter an integer."));
    return;
  }
  // Both numbers are stored only after both have parsed, so a wrong entry in one field changes
  // neither.
  row = r;
  column = c;
  QDialog::accept();
}
