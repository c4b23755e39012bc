/*
 * Runs the Save As steps of a data sheet: a dialog for choosing cases and variables, then a file
 * dialog for name and type. The variable choice lives in one flag per variable; the move buttons
 * change the flags and both lists are rebuilt from them, so the lists never hold state of their
 * own. OK translates flags and buttons into the caller's SaveSelection. The prompter that chains
 * both dialogs is registered with the document class at start-up.
 */
#include "datasheet/save_data_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "datasheet/data_sheet_view.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/list_box_pairs.h"
#include "platform/message_box.h"
#include "platform/paths.h"

// The document and the selection are held by reference and must outlive the dialog. The flags
// start at 0, which places every variable in the list to save, and their count is fixed here.
dlgGridSaveData::dlgGridSaveData(CZAVGridDoc& doc, SaveSelection& selection, std::vector<int> selectedRows,
                                 QWidget* parent)
    : QDialog(parent),
      m_doc(doc),
      m_selection(selection),
      m_selectedRows(std::move(selectedRows)),
      m_flags(static_cast<std::size_t>(doc.GetVariableCount()), 0) {
  setWindowTitle(QStringLiteral("Save Selected Cases or Variables"));
  auto* group = new QGroupBox(QStringLiteral("Options for saving cases"), this);
  m_radio10 = new QRadioButton(QStringLiteral("Save Not-Selected Cases"), group);
  m_radio11 = new QRadioButton(QStringLiteral("Save Selected Cases"), group);
  m_radio12 = new QRadioButton(QStringLiteral("Save All Cases"), group);
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(m_radio10);
  group_layout->addWidget(m_radio11);
  group_layout->addWidget(m_radio12);

  m_list5 = new QListWidget(this);
  m_list6 = new QListWidget(this);
  m_list5->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list6->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* to_save = new QPushButton(QStringLiteral(">"), this);
  auto* all_to_save = new QPushButton(QStringLiteral(">>"), this);
  auto* to_list = new QPushButton(QStringLiteral("<"), this);
  auto* all_to_list = new QPushButton(QStringLiteral("<<"), this);
  m_check1174 = new QCheckBox(QStringLiteral("Write system missing into"), this);
  m_edit1176 = new QLineEdit(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(group, 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Variable list"), this), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Variables to save"), this), 1, 2);
  grid->addWidget(m_list5, 2, 0, 4, 1);
  grid->addWidget(to_save, 2, 1);
  grid->addWidget(all_to_save, 3, 1);
  grid->addWidget(to_list, 4, 1);
  grid->addWidget(all_to_list, 5, 1);
  grid->addWidget(m_list6, 2, 2, 4, 1);
  grid->addWidget(m_check1174, 6, 0);
  grid->addWidget(m_edit1176, 6, 1);
  grid->addWidget(new QLabel(QStringLiteral("(applied to raw data file only)"), this), 6, 2);
  grid->addWidget(buttons, 7, 0, 1, 3);

  connect(to_save, &QPushButton::clicked, this, &dlgGridSaveData::OnMoveToSave);
  connect(all_to_save, &QPushButton::clicked, this, &dlgGridSaveData::OnMoveAllToSave);
  connect(to_list, &QPushButton::clicked, this, &dlgGridSaveData::OnMoveToList);
  connect(all_to_list, &QPushButton::clicked, this, &dlgGridSaveData::OnMoveAllToList);
  connect(m_check1174, &QCheckBox::toggled, this, &dlgGridSaveData::OnWriteMissing);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridSaveData::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Opening: every variable to be saved, all cases, no missing code.
  const bool raw = doc.header().kind == kSheetKindRaw;
  // Choosing by case is offered for raw data sheets only; on other kinds "Save All Cases" is the
  // one button left enabled.
  m_radio10->setEnabled(raw);
  m_radio11->setEnabled(raw);
  m_radio12->setChecked(true);
  // Set directly because unchecking a box that is already unchecked emits no toggled signal, so
  // OnWriteMissing does not run during set-up. The edit is disabled by hand for the same reason.
  m_selection.writeMissingCode = 0;
  m_check1174->setChecked(false);
  m_edit1176->setText(QStringLiteral("*"));
  m_edit1176->setEnabled(false);
  refill();
}

// List 5 shows the variables flagged 1 (not saved), list 6 those flagged 0.
void dlgGridSaveData::refill() { fill_variable_lists(m_list5, m_list6, m_flags.data(), m_doc, 1); }

void dlgGridSaveData::OnMoveToSave() {
  // The last argument is the flag that the source list's variables carry: 1 for the left list
  // here, 0 for the right list in OnMoveToList.
  move_selected_variables(m_list5, m_doc.GetVariableCount(), m_flags.data(), 1);
  refill();
}

void dlgGridSaveData::OnMoveAllToSave() {
  std::fill(m_flags.begin(), m_flags.end(), 0);
  refill();
}

void dlgGridSaveData::OnMoveToList() {
  move_selected_variables(m_list6, m_doc.GetVariableCount(), m_flags.data(), 0);
  refill();
}

void dlgGridSaveData::OnMoveAllToList() {
  std::fill(m_flags.begin(), m_flags.end(), 1);
  refill();
}

void dlgGridSaveData::OnWriteMissing() {
  // Goes into the caller's selection at once, not at OK; OnOK later reads it to decide whether the
  // code is taken from the edit.
  m_selection.writeMissingCode = m_check1174->isChecked() ? 1 : 0;
  m_edit1176->setEnabled(m_selection.writeMissingCode != 0);
}

void dlgGridSaveData::OnOK() {
  // Returning without accept() keeps the dialog open, and nothing has been written to the
  // selection yet.
  if (m_list6->count() == 0) {
    message_box(QStringLiteral(" At least one variable must be selected !"));
    return;
  }
  m_selection.allVariables = m_list5->count() == 0 ? 1 : 0;
  // Case mode: 0 saves all cases, 1 the selected ones, -1 those not selected.
  m_selection.caseMode = m_radio12->isChecked() ? 0 : (m_radio11->isChecked() ? 1 : -1);
  // Uses the rows handed over when the dialog was built, and runs for every case mode.
  m_doc.MarkCases(m_selectedRows);
  // Sized for all variables but filled from the front with 1-based numbers; the tail stays 0.
  // Flags 0, 1, 0 give 1, 3, 0 with a count of 2, so readers must go by variablesToSave.
  m_selection.variableNumbers.assign(m_flags.size(), 0);
  int n = 0;
  for (std::size_t v = 0; v < m_flags.size(); ++v)
    if (m_flags[v] == 0)
      m_selection.variableNumbers[static_cast<std::size_t>(n++)] = static_cast<std::int32_t>(v + 1);
  m_selection.variablesToSave = n;
  if (m_selection.writeMissingCode)
    m_selection.missingCode = std::atoi(m_edit1176->text().toLatin1().constData());
  accept();
}

// The order here must match the extensions in save_as_filter_extension, which is indexed by
// position in this list.
QStringList save_as_file_filters() {
  // "ZAV System Data(*.ZVD)|*.ZVD|Tab Delimited Data(*.DAT)|*.DAT|SPSS System File(*.SAV)|*.SAV||",
  // matching both cases.
  return {QStringLiteral("ZAV System Data(*.ZVD) (*.ZVD *.zvd)"),
          QStringLiteral("Tab Delimited Data(*.DAT) (*.DAT *.dat)"),
          QStringLiteral("SPSS System File(*.SAV) (*.SAV *.sav)")};
}

// Out-of-range indexes are clamped, so the -1 of a filter that was not found yields "zvd".
QString save_as_filter_extension(int filterIndex) {
  static const char* const kExtensions[] = {"zvd", "dat", "sav"};
  return QString::fromLatin1(kExtensions[std::clamp(filterIndex, 0, 2)]);
}

std::vector<int> selected_grid_rows(CZAVGridDoc& doc) {
  CZAVGridView* view = get_data_sheet_view();
  // Another sheet's window may be the current one; its rows would be wrong for this document, so
  // the document's own first view is used. If that is not a grid view the cast gives null and the
  // result is empty.
  if (!view || view->GetDocument() != &doc) view = dynamic_cast<CZAVGridView*>(doc.first_view());
  return view ? view->selected_rows() : std::vector<int>{};
}

namespace {

// The path and extension are written only when both dialogs are accepted. The selection is already
// filled once the first one is, even if the file dialog is then cancelled.
bool prompt_save_as(CZAVGridDoc& doc, SaveSelection& selection, QString& path, QString& filterExtension) {
  dlgGridSaveData dialog(doc, selection, selected_grid_rows(doc));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QString current = doc.GetPathName();
  const QStringList filters = save_as_file_filters();
  QFileDialog files;
  files.setAcceptMode(QFileDialog::AcceptSave);
  // Initial name: the sheet's path without its extension.
  if (!current.isEmpty()) {
    // Falls back to the full path when stripping the extension would leave nothing.
    const QFileInfo initial(strip_file_extension(current).isEmpty() ? current
                                                                    : strip_file_extension(current));
    files.setDirectory(initial.absolutePath());
    files.selectFile(initial.fileName());
  }
  // Each filter ends in a second pattern list covering both cases; this option hides it, so the
  // user sees just "SPSS System File(*.SAV)".
  files.setOption(QFileDialog::HideNameFilterDetails, true);
  files.setNameFilters(filters);
  const QString ext = get_file_extension(current);
  // Added by the file dialog when the typed name has no extension; it comes from the sheet's
  // present path, while the chosen type is reported separately through filterExtension.
  if (!ext.isEmpty()) files.setDefaultSuffix(ext);
  // A sheet that has no path yet is offered under its title.
  if (current.isEmpty()) files.selectFile(doc.GetTitle());
  // The overwrite question is the dialog's own (on by default).
  if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return false;
  path = files.selectedFiles().constFirst();
  filterExtension = save_as_filter_extension(static_cast<int>(filters.indexOf(files.selectedNameFilter())));
  return true;
}

}  // namespace

void install_data_sheet_prompters() {
  CZAVGridDoc::SetSaveAsPrompter(prompt_save_as);
  CZAVGridDoc::SetDocumentOpener(
      [](const QString& path) { return CDocManager::instance().OpenDocumentFile(path) != nullptr; });
}
