/*
 * Runs a formula typed by the user over the data sheet and writes the variables it assigns back as
 * columns. The constructor fills the box from the default formula file, and OnSave and OnRetrieve
 * move the text to and from .zvu files. OnTransform is the main path: it stores a pending cell
 * edit, normalises the text, keeps it in the default file, parses it against the grid's columns
 * and only then applies the parser's updates. A failure at any step before the updates shows no
 * half-written columns and leaves the dialog open.
 */
#include "datasheet/transform_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "datasheet/cell_number_text.h"
#include "datasheet/default_files.h"
#include "datasheet/grid_column_source.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "platform/atomic_write.h"
#include "platform/choosers.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"

namespace {

// Each function owns three consecutive string ids: name, syntax, description. Function 2, for
// example, uses offsets 6, 7 and 8 from kFunctionStrings, so a change to this count needs a
// matching change in the string table.
constexpr int kFunctionCount = 27;
constexpr int kFunctionStrings = str::kTransformFunctions;

const QString& formula_filter() {
  static const QString f = QStringLiteral("ZAV Transformation formula (*.zvu)");
  return f;
}

// Text of a file up to its first zero byte.
QString file_text(const QByteArray& bytes) {
  // indexOf gives -1 when there is no zero byte, and then the whole file is used.
  const qsizetype zero = bytes.indexOf('\0');
  return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

}  // namespace

QString formula_for_parser(QString text) {
  // The pairs must go first: replacing lone carriage returns first would turn each "\r\n" into two
  // line feeds.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // An empty text stays empty. The test looks at the very last character only, so "A=1" becomes
  // "A=1;".
  if (!text.isEmpty() && !text.endsWith(QLatin1Char(';'))) text += QLatin1Char(';');
  return text;
}

QString CdlgGridDataTransform::default_formula_path() {
  return default_file_path(QStringLiteral("&&default&formula.zvu"));
}

CdlgGridDataTransform::CdlgGridDataTransform(CZAVGridView* view, QWidget* parent)
    : QDialog(parent), m_view(view) {
  setWindowTitle(QStringLiteral("Transform..."));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Formula Text:"), this), 0, 0);
  m_formula = new QPlainTextEdit(this);
  layout->addWidget(m_formula, 1, 0, 1, 2);
  m_functions = new QListWidget(this);
  layout->addWidget(m_functions, 2, 0, 3, 1);
  layout->addWidget(new QLabel(QStringLiteral("Syntax:"), this), 2, 1);
  m_syntax = new QLabel(QStringLiteral("Function name"), this);
  layout->addWidget(m_syntax, 3, 1);
  layout->addWidget(new QLabel(QStringLiteral("Description:"), this), 4, 1);
  m_description = new QLabel(QStringLiteral("Function description"), this);
  layout->addWidget(m_description, 5, 1);
  auto* buttons = new QHBoxLayout;
  m_save = new QPushButton(QStringLiteral("&Save ..."), this);
  m_retrieve = new QPushButton(QStringLiteral("&Retrieve ..."), this);
  m_transform = new QPushButton(QStringLiteral("&Transform"), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  for (QPushButton* b : {m_save, m_retrieve, m_transform, close}) buttons->addWidget(b);
  layout->addLayout(buttons, 6, 0, 1, 2);
  connect(m_save, &QPushButton::clicked, this, &CdlgGridDataTransform::OnSave);
  connect(m_retrieve, &QPushButton::clicked, this, &CdlgGridDataTransform::OnRetrieve);
  connect(m_transform, &QPushButton::clicked, this, [this] { OnTransform(); });
  // Close ends with Accepted, just as a successful Transform does, so the dialog's result alone
  // does not tell a caller whether a formula was applied.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_functions, &QListWidget::currentRowChanged, this, &CdlgGridDataTransform::OnSelectFunction);
  connect(m_functions, &QListWidget::itemDoubleClicked, this, &CdlgGridDataTransform::OnAppendFunction);

  for (int k = 0; k < kFunctionCount; ++k) m_functions->addItem(load_string(kFunctionStrings + 3 * k));
  m_functions->setCurrentRow(0);
  OnSelectFunction();
  QByteArray bytes;
  // When the default file cannot be read the box simply stays empty, without a message.
  if (read_text_file(default_formula_path(), &bytes)) m_formula->setPlainText(file_text(bytes));
}

void CdlgGridDataTransform::OnSelectFunction() {
  const int k = m_functions->currentRow();
  // currentRow is -1 while no row is current; the labels then keep their texts.
  if (k < 0 || k >= kFunctionCount) return;
  m_syntax->setText(load_string(kFunctionStrings + 3 * k + 1));
  m_description->setText(load_string(kFunctionStrings + 3 * k + 2));
}

void CdlgGridDataTransform::OnAppendFunction() {
  const QListWidgetItem* item = m_functions->currentItem();
  if (!item) return;
  // The name goes to the end of the text, not to the cursor. setPlainText also clears the box's
  // own undo history.
  m_formula->setPlainText(m_formula->toPlainText() + item->text());
}

void CdlgGridDataTransform::OnSave() {
  ChooserRequest request;
  request.filters = QStringList{formula_filter()};
  request.confirmOverwrite = false;
  QString path;
  if (!choose_save_file(request, &path)) return;
  // The test ignores case, so "a.ZVU" is kept while "a.txt" becomes "a.txt.zvu".
  if (!path.endsWith(QStringLiteral(".zvu"), Qt::CaseInsensitive)) path += QStringLiteral(".zvu");
  QString text = m_formula->toPlainText();
  // The box holds plain line feeds and the file gets "\r\n"; OnRetrieve turns them back.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (!write_file_atomically(path, text.toLatin1())) message_box(text_cannot_save_file(path));
}

void CdlgGridDataTransform::OnRetrieve() {
  ChooserRequest request;
  request.filters = QStringList{formula_filter()};
  QString path;
  if (!choose_open_file(request, &path)) return;
  QByteArray bytes;
  if (!read_text_file(path, &bytes)) {
    message_box(text_cannot_open_file(path));
    return;
  }
  QString text = file_text(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_formula->setPlainText(text);
}

bool CdlgGridDataTransform::OnTransform() {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  // A null view gives a null document, so the test returns before m_view is used. The edit is
  // stored ahead of reading the counts and columns, so the formula sees the value just typed.
  if (!doc || !m_view->StoreCurrentEdit()) return false;
  const int rows = doc->GetRowCount();
  const int columns = doc->GetVariableCount();
  const QString text = formula_for_parser(m_formula->toPlainText());
  // The last formula run is kept, whether it then succeeds or not.
  const QString keep = default_formula_path();
  if (!write_file_atomically(keep, text.toLatin1())) {
    message_box(text_cannot_save_file(keep));
    return false;
  }
  GridColumnSource source(m_view);
  DevuriYaccClass parser(text.toLatin1().toStdString(), rows, columns, 0, &source);
  try {
    // Results are collected in parser.updates(), so an exception here leaves every column as it
    // was.
    parser.parse();
  } catch (const SSException& e) {
    message_box(QString::fromLatin1(e.message().c_str()));
    return false;
  }
  for (const CUpdateTab& u : parser.updates()) {
    int target = 0;
    // Targets count from 1, with 0 for "not found"; names match without regard to case and the
    // first match wins. The count is read again for each update, so columns added by an earlier
    // update are searched too.
    for (int c = 1; c <= doc->GetVariableCount() && !target; ++c)
      if (QString::fromLatin1(doc->GetVariableName(c - 1).c_str())
              .compare(QString::fromLatin1(u.name.c_str()), Qt::CaseInsensitive) == 0)
        target = c;
    if (!target) {
      // An unknown name becomes a new column after the last one.
      m_view->AddVariableColumn(doc->GetVariableCount() + 1, u.name, u.values.data());
      continue;
    }
    if (doc->GetVariableRecord(target - 1).is_string()) {
      // A text variable receives the numbers as their shortest texts.
      ColumnBuffer* col = doc->GetColumn(target);
      // Rows count from 1 but u.values from 0. The missing marker turns into an empty text.
      for (int r = 1; r <= rows; ++r)
        col->set_text(
            r, u.values[r - 1] == kMissingCell ? std::string() : shortest_number_text(u.values[r - 1]));
    } else {
      doc->SetColumnValues(target, u.values.data());
    }
  }
  // The columns were rewritten underneath the grid's undo history.
  m_view->undo_stack()->clear();
  // Flag, signal and repaint come once, after the last update, so listeners see the finished
  // sheet.
  doc->SetModifiedFlag(true);
  emit doc->cellsChanged();
  m_view->Repaint(true);
  accept();
  return true;
}
