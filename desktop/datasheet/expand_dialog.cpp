/*
 * Collects the choice of how cases form clusters, checks it and turns the sheet into a new flat
 * file. The constructor builds the controls; accept() fills an ExpandRequest from the checked
 * method's entry, stores the cell being edited, has expand_variables build the result in memory,
 * writes it, and only then closes the dialog and opens the file. A failed check returns before
 * QDialog::accept(), so the user can correct the entry.
 */
#include "datasheet/expand_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <new>

#include "datasheet/expand_variables.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/operation_controls.h"
#include "datasheet/result_column_store.h"
#include "platform/document.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "services/number_checks.h"

dlgGridDataContractCases::dlgGridDataContractCases(CZAVGridView* view, QWidget* parent)
    : QDialog(parent ? parent : view), m_view(view) {
  setWindowTitle(QStringLiteral("Expand Variables into Flat Data"));
  auto* layout = new QVBoxLayout(this);
  auto* method =
      named(new QGroupBox(QStringLiteral("Expand Method"), this), 1118, QStringLiteral("Expand Method"));
  auto* ml = new QGridLayout(method);
  m_byCluster = named(new QRadioButton(QStringLiteral("Using Cluster Variable"), method), 1119,
                      QStringLiteral("Using Cluster Variable"));
  ml->addWidget(m_byCluster, 0, 0, 1, 2);
  ml->addWidget(named(new QLabel(QStringLiteral("Cluster Variable"), method), 1121), 1, 0);
  m_cluster = named(new QComboBox(method), 1120, QStringLiteral("Cluster Variable"));
  // Items are added in variable order, so the combo index is the 0-based variable number that
  // accept() puts into the request.
  if (const CZAVGridDoc* doc = view ? view->GetDocument() : nullptr)
    for (int v = 0; v < doc->GetVariableCount(); ++v) m_cluster->addItem(doc->GetVariableNameText(v));
  // Adding items makes the first one current; clearing that lets accept() notice that no variable
  // was chosen.
  m_cluster->setCurrentIndex(-1);
  ml->addWidget(m_cluster, 1, 1);
  m_byCases = named(new QRadioButton(QStringLiteral("Using Case Number"), method), 1122,
                    QStringLiteral("Using Case Number"));
  ml->addWidget(m_byCases, 2, 0, 1, 2);
  ml->addWidget(named(new QLabel(QStringLiteral("Number of Cases"), method), 1123), 3, 0);
  m_cases = named(new QLineEdit(method), 1126, QStringLiteral("Number of Cases"));
  ml->addWidget(m_cases, 3, 1);
  auto* choice = new QButtonGroup(this);
  choice->addButton(m_byCluster);
  choice->addButton(m_byCases);
  m_byCluster->setChecked(true);
  layout->addWidget(method);
  add_ok_cancel(this, layout);
}

void dlgGridDataContractCases::accept() {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc) return;
  const int N = doc->GetRowCount();
  ExpandRequest request;
  request.byCluster = m_byCluster->isChecked();
  if (request.byCluster) {
    if (m_cluster->currentIndex() < 0) {
      message_box(QStringLiteral(" Cluster variable not selected !"));
      return;
    }
    request.clusterVariable = m_cluster->currentIndex();
    // The request holds a 0-based number, while this check takes a 1-based one.
    if (!is_numeric_variable(*doc, request.clusterVariable + 1)) return;
  } else {
    const QString text = m_cases->text();
    if (text.isEmpty()) {
      message_box(QStringLiteral(" Number of cases must be provided!"));
      return;
    }
    if (!is_number_text(text)) {
      message_box(QStringLiteral(" Number of cases must be an integer!"));
      return;
    }
    const double value = text.trimmed().toDouble();
    if (value < 2.0) {
      message_box(QStringLiteral(" Number of cases must be at least 2!"));
      return;
    }
    if (N < value) {
      message_box(QStringLiteral(" Number of cases exceeds number in data file!"));
      return;
    }
    // The range checks above must come before this cast and the remainder: they keep out 0 as a
    // divisor and values too large for an int. With N = 12, an entry of 4 passes and gives 3
    // clusters, while 5 leaves a remainder of 2 and is refused.
    request.casesPerCluster = static_cast<int>(std::floor(value));
    if (N % request.casesPerCluster != 0) {
      message_box(QStringLiteral(" Number of cases is not a divisor of number in data file!"));
      return;
    }
  }
  const QString target = result_file_path(*doc, QStringLiteral("expand_data.zvd"));
  SheetFileContent content;
  // Must precede the reading of the columns, so that the result includes a cell text still being
  // typed.
  if (!m_view->StoreCurrentEdit()) return;
  // The whole result is built before the file is written: a shortage
  // writes nothing and leaves the dialog open.
  try {
    if (!expand_variables(*m_view, request, target, &content)) return;
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return;
  }
  // A window still holding an earlier result keeps it: the writer refuses
  // a held target with "Cannot save file <path>." and writes nothing.
  if (!write_sheet_file(target, content)) return;
  // Set only after a successful write, so it stays empty through refused attempts.
  m_written = target;
  QDialog::accept();
  CDocManager::instance().OpenDocumentFile(target);
}
