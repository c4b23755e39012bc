/*
 * Collects the settings for importing raw data or a covariance matrix and for creating a new
 * sheet. Each dialog writes into a structure owned by its caller: the constructor fills in
 * defaults, and accept reads the controls back. For fixed-format data the specification dialog
 * opens the format generator, which shares its FormatEntry with the repeater and keeps the field
 * list in a table until accept copies it into the settings. That list is also saved to a layout
 * file, which is offered again when the generator next opens for the same data file.
 */
#include "datasheet/import_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "datasheet/default_files.h"
#include "datasheet/grid_doc.h"
#include "platform/atomic_write.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "services/number_checks.h"
#include "services/try_grid_wnd.h"

namespace {

// QDialog::accept and reject are virtual, so connecting the base class's pointers still runs the
// overrides of the dialog passed in.
QDialogButtonBox* ok_cancel(QDialog* d, QLayout* layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  layout->addWidget(buttons);
  return buttons;
}

// Puts the label in column 0 and the edit in column 1 of the given row. The parent owns both
// widgets, so callers only keep the pointer.
QLineEdit* labelled_edit(QGridLayout* grid, int row, const QString& label, const QString& text,
                         QWidget* parent) {
  grid->addWidget(new QLabel(label, parent), row, 0);
  auto* edit = new QLineEdit(text, parent);
  grid->addWidget(edit, row, 1);
  return edit;
}

}  // namespace

// Reads the leading integer and ignores the rest: "12abc" gives 12, "3.7" gives 3, and empty or
// non-numeric text gives 0. It also reads the table's cells, not just the edits.
int dialog_decimal(const QString& text) {
  const QByteArray b = text.toLatin1();
  return static_cast<int>(std::strtol(b.constData(), nullptr, 10));
}

// The reader and the writer of the layout both take the path from here, so they use the same file.
QString layout_file_path() { return default_file_path(QStringLiteral("&&default&zavwin6.zvr")); }

// ---- Raw Data File Information ------------------------------------------------------

dlgGridRawdataSpec::dlgGridRawdataSpec(RawDataSettings* settings, const QString& path, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_path(path) {
  setWindowTitle(QStringLiteral("Raw Data File Information"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Specify column delimiter and missing character"), this));
  auto* group = new QGroupBox(QStringLiteral("Variables separated by"), this);
  auto* g = new QGridLayout(group);
  const char* const texts[5] = {"Space", "Comma & space", "Tab", "User-defined character", "Fixed format"};
  // The index is at once the button's grid row and the inputKind it selects. That is why the
  // delimiter edit sits in row 3 and the Format Builder button in row 4.
  for (int k = 0; k < 5; ++k) {
    m_kind[k] = new QRadioButton(QString::fromLatin1(texts[k]), group);
    g->addWidget(m_kind[k], k, 0);
    connect(m_kind[k], &QRadioButton::clicked, this, [this, k] { set_kind(k); });
  }
  m_delimiters = new QLineEdit(group);
  m_delimiters->setMaxLength(15);
  g->addWidget(m_delimiters, 3, 1);
  m_formatBuilder = new QPushButton(QStringLiteral("Format Builder"), group);
  g->addWidget(m_formatBuilder, 4, 1);
  connect(m_formatBuilder, &QPushButton::clicked, this, &dlgGridRawdataSpec::OnFormatBuilder);
  layout->addWidget(group);
  auto* grid = new QGridLayout;
  m_missingMark = labelled_edit(grid, 0, QStringLiteral("Missing character"), QStringLiteral("*"), this);
  m_missingMark->setMaxLength(15);
  m_linesPerCase = labelled_edit(grid, 1, QStringLiteral("Lines per case"), QStringLiteral("1"), this);
  layout->addLayout(grid);
  ok_cancel(this, layout);

  // Every opening starts from the defaults, whatever the last import used.
  m_settings->inputKind = 0;
  m_settings->linesPerCase = 1;
  m_settings->missingMark = "*";
  m_settings->delimiters.clear();
  // A layout left from an earlier import must not count as the one accept asks for with the fixed
  // format.
  m_settings->clear_layout();
  set_kind(0);
}

// Keeps the setting, the radio buttons and the Format Builder button in step. Calling setChecked
// does not emit clicked, so the handlers that call this method are not entered again.
void dlgGridRawdataSpec::set_kind(int kind) {
  m_settings->inputKind = kind;
  for (int k = 0; k < 5; ++k) m_kind[k]->setChecked(k == kind);
  m_formatBuilder->setEnabled(kind == 4);
}

void dlgGridRawdataSpec::OnFormatBuilder() {
  dlgGridRawdataFormat format(&m_entry, m_settings, m_path, this);
  // The generator leaves its current record number in m_entry, and that number is proposed as the
  // lines per case. It stays editable, and accept takes what the edit then holds.
  if (run_modal(format) == QDialog::Accepted) m_linesPerCase->setText(QString::number(m_entry.record));
}

void dlgGridRawdataSpec::accept() {
  // Fixed format needs a field list from the generator. Without one the dialog stays open and the
  // three settings below are not written.
  if (m_settings->inputKind == 4 && m_settings->variableCount <= 0) {
    message_box(str::kFixedFormatMissing);
    return;
  }
  m_settings->linesPerCase = dialog_decimal(m_linesPerCase->text());
  // Latin-1 gives one byte per character, so cutting to 15 first also limits the stored text to 15
  // bytes.
  m_settings->missingMark = m_missingMark->text().left(15).toLatin1().toStdString();
  m_settings->delimiters = m_delimiters->text().left(15).toLatin1().toStdString();
  QDialog::accept();
}

// ---- Format Generator ----------------------------------------------------------------

dlgGridRawdataFormat::dlgGridRawdataFormat(FormatEntry* entry, RawDataSettings* settings, const QString& path,
                                           QWidget* parent)
    : QDialog(parent), m_entry(entry), m_settings(settings), m_path(path) {
  setWindowTitle(QStringLiteral("Format Generator"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Raw Data File Format Generator"), this));
  auto* grid = new QGridLayout;
  m_variableNumber = labelled_edit(grid, 0, QStringLiteral("Variable Number"), QString(), this);
  m_fromColumn = labelled_edit(grid, 1, QStringLiteral("Column from "), QString(), this);
  m_toColumn = labelled_edit(grid, 2, QStringLiteral("to "), QString(), this);
  m_decimals = labelled_edit(grid, 3, QStringLiteral("Decimal Places"), QString(), this);
  grid->addWidget(new QLabel(QStringLiteral("Rec #="), this), 4, 0);
  m_record = new QLabel(this);
  grid->addWidget(m_record, 4, 1);
  layout->addLayout(grid);
  auto* types = new QGroupBox(QStringLiteral("Variable Type"), this);
  auto* tl = new QVBoxLayout(types);
  m_numeric = new QRadioButton(QStringLiteral("Numeric Variable"), types);
  m_character = new QRadioButton(QStringLiteral("Character Variable"), types);
  tl->addWidget(m_numeric);
  tl->addWidget(m_character);
  layout->addWidget(types);
  // The type goes into the entry at the click because add_layout_variable reads it from there,
  // while it reads the numbers from the edits.
  connect(m_numeric, &QRadioButton::clicked, this, [this] { m_entry->type = 0; });
  connect(m_character, &QRadioButton::clicked, this, [this] { m_entry->type = 1; });
  m_table = new CTryGridWnd(this);
  m_table->m_spec.pathType = 5;  // a plain grid: no parameter shortcuts
  layout->addWidget(m_table);
  auto* row = new QHBoxLayout;
  const std::pair<const char*, void (dlgGridRawdataFormat::*)()> buttons[] = {
      {"Add var.", &dlgGridRawdataFormat::add_layout_variable},
      {"+ Rec", &dlgGridRawdataFormat::OnAddRecord},
      {"- Rec", &dlgGridRawdataFormat::OnRemoveRecord},
      {"Repeat", &dlgGridRawdataFormat::OnRepeat}};
  for (const auto& [text, handler] : buttons) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(text));
    connect(b, &QPushButton::clicked, this, handler);
    row->addWidget(b);
  }
  layout->addLayout(row);
  ok_cancel(this, layout);

  *m_entry = FormatEntry{};
  m_table->SetRowCount(0);
  // The count leaves out column 0, which holds the row number; hence the loop below runs from 0 to
  // 5. Row 0 takes the headings and fields start at row 1.
  m_table->SetColCount(5);
  m_table->SetFontSize(10);
  const char* const heads[] = {"Variable", "Rec", "From Col", "To Col", "Type", "Format"};
  const int widths[] = {60, 40, 60, 60, 35, 80};
  for (int c = 0; c <= 5; ++c) {
    m_table->SetColWidth(c, widths[c]);
    if (c > 0) m_table->SetValueRange(0, c, QString::fromLatin1(heads[c]));
  }
  // Must come after the entry and the table are reset, since it fills both, and before the buttons
  // and edits are set, since they show what it loaded.
  read_layout_file();
  m_numeric->setChecked(m_entry->type == 0);
  m_character->setChecked(m_entry->type == 1);
  show_entry();
}

// Copies the entry to the edits. Anything typed there but not yet added is overwritten, and the
// type buttons are not touched.
void dlgGridRawdataFormat::show_entry() {
  m_record->setText(QString::number(m_entry->record));
  m_variableNumber->setText(QString::number(m_entry->variableNumber));
  m_fromColumn->setText(QString::number(m_entry->fromColumn));
  m_toColumn->setText(QString::number(m_entry->toColumn));
  m_decimals->setText(QString::number(m_entry->decimalPlaces));
}

void dlgGridRawdataFormat::write_row(int row, int record, int from, int to, int type, int decimals) {
  // The table only grows here, so rewriting an earlier row keeps the rows after it.
  if (row > m_table->GetRowCount()) m_table->SetRowCount(row);
  // Both end columns belong to the field: 5 to 12 is 8 wide, shown as F8.2 for a number with two
  // decimals or A8 for text.
  const int width = to - from + 1;
  m_table->SetValueRange(row, 0, QString::number(row));
  m_table->SetValueRange(row, 1, QString::number(record));
  m_table->SetValueRange(row, 2, QString::number(from));
  m_table->SetValueRange(row, 3, QString::number(to));
  m_table->SetValueRange(row, 4, type == 0 ? QStringLiteral("N") : QStringLiteral("S"));
  m_table->SetValueRange(
      row, 5,
      type == 0 ? QStringLiteral("F%1.%2").arg(width).arg(decimals) : QStringLiteral("A%1").arg(width));
}

// "Add var.": writes the edits into row variableNumber (an existing row
// rewritten, else a new last row), then offers the next field right after it.
void dlgGridRawdataFormat::add_layout_variable() {
  FormatEntry& e = *m_entry;
  e.decimalPlaces = dialog_decimal(m_decimals->text());
  e.fromColumn = dialog_decimal(m_fromColumn->text());
  e.toColumn = dialog_decimal(m_toColumn->text());
  e.variableNumber = dialog_decimal(m_variableNumber->text());
  // "Add var." adds at most one row: a number past the next free row (or
  // below 1) fills the next free row.
  const int next = m_table->GetRowCount() + 1;
  if (e.variableNumber < 1 || e.variableNumber > next) e.variableNumber = next;
  write_row(e.variableNumber, e.record, e.fromColumn, e.toColumn, e.type, e.decimalPlaces);
  // The next field gets the same width right after this one: 5 to 8 is 4 wide, so 9 to 12 is
  // offered. fromColumn has to be set first, while toColumn still holds the old end.
  const int width = e.toColumn - e.fromColumn + 1;
  e.variableNumber += 1;
  e.fromColumn = e.toColumn + 1;
  e.toColumn = e.toColumn + width;
  show_entry();
}

// Copies the rows of the last record `times` times, giving each copy the next record number. With
// rows 1 to 3 in record 1, rows 4 and 5 in record 2, and v = 6, two repeats write rows 6 and 7 as
// record 3 and rows 8 and 9 as record 4.
void dlgGridRawdataFormat::repeat_layout_record(int times) {
  FormatEntry& e = *m_entry;
  const int v = e.variableNumber;
  // Row v - 1 is the model for the copy, so at least one row must come before v.
  if (v < 2) return;
  const int R = dialog_decimal(m_table->GetValueRowCol(v - 1, 1));
  int first = 1;
  // Finds the first row of record R. For record 1 the search is not needed, and the copy starts at
  // row 1.
  if (R > 1) {
    for (int row = 1; row < v; ++row)
      if (dialog_decimal(m_table->GetValueRowCol(row, 1)) >= R) {
        first = row;
        break;
      }
  }
  for (int k = 1; k <= times; ++k) {
    // The bound stays at the original v while e.variableNumber moves on, so fresh copies are not
    // copied again.
    for (int row = first; row <= v - 1; ++row) {
      const QString format = m_table->GetValueRowCol(row, 5);
      const int type = m_table->GetValueRowCol(row, 4) == QLatin1String("N") ? 0 : 1;
      // The decimals are kept only in the format text: "F8.2" gives 2, while "A8" has no dot and
      // gives 0.
      const int dot = format.indexOf(QLatin1Char('.'));
      write_row(e.variableNumber, R + k, dialog_decimal(m_table->GetValueRowCol(row, 2)),
                dialog_decimal(m_table->GetValueRowCol(row, 3)), type,
                dot < 0 ? 0 : dialog_decimal(format.mid(dot + 1)));
      e.variableNumber += 1;
    }
  }
  OnAddRecord();
  show_entry();
}

// Only the record number changes; the columns offered for the next field stay as they are.
void dlgGridRawdataFormat::OnAddRecord() {
  m_entry->record += 1;
  m_record->setText(QString::number(m_entry->record));
}

void dlgGridRawdataFormat::OnRemoveRecord() {
  // Records are numbered from 1, so the count stops there.
  if (m_entry->record > 1) m_entry->record -= 1;
  m_record->setText(QString::number(m_entry->record));
}

void dlgGridRawdataFormat::OnRepeat() {
  // The repeater writes its mode and count into the same entry, which is read below after it is
  // accepted.
  dlgGridRawdataRepeat repeat(m_entry, this);
  if (run_modal(repeat) != QDialog::Accepted) return;
  // Holds back the grid's updates while many cells are written. No path between the two calls
  // returns early, so the lock is released again.
  m_table->LockUpdate(true);
  if (m_entry->repeatMode == 0) {
    // Each pass reads the edits that the previous pass refilled through show_entry. Starting from
    // columns 1 to 4, a count of 3 adds 1 to 4, 5 to 8 and 9 to 12; a count of 0 or less adds
    // nothing.
    for (int i = 0; i < m_entry->repeatCount; ++i) add_layout_variable();
  } else {
    repeat_layout_record(m_entry->repeatCount);
  }
  m_table->LockUpdate(false);
}

// Offers the saved layout when it belongs to this data file (paths
// compared byte for byte).
void dlgGridRawdataFormat::read_layout_file() {
  QByteArray bytes;
  if (!read_text_file(layout_file_path(), &bytes)) return;
  const QList<QByteArray> lines = bytes.split('\n');
  if (lines.isEmpty()) return;
  const QByteArray& head = lines.front();
  int kind = 0, n = 0, used = 0;
  // Both numbers must be present; otherwise the entry keeps its defaults and no row is loaded.
  if (std::sscanf(head.constData(), "%d %d %n", &kind, &n, &used) < 2) return;
  // The path is the rest of the line after the two numbers and one blank.
  int at = 0, fields = 0;
  while (at < head.size() && fields < 2) {
    while (at < head.size() && head[at] == ' ') ++at;
    while (at < head.size() && head[at] != ' ') ++at;
    ++fields;
  }
  // Skips exactly one blank, so further blanks belong to the path. In "4 12 C:/my data/x.dat" the
  // two fields end at index 4 and the path starts at index 5.
  if (at < head.size()) ++at;
  const QString saved = QString::fromLocal8Bit(head.mid(at));
  // The question is asked only when the path matches. With another file or any answer but yes, the
  // table stays empty and numbering starts at 1.
  if (saved != m_path || message_box(str::kReloadFormatSpecifications, MB_YESNO) != IDYES) {
    m_entry->variableNumber = 1;
    return;
  }
  FormatEntry& e = *m_entry;
  int loaded = 0;
  for (int i = 0; i < n && i + 1 < lines.size(); ++i) {
    int rec = 0, from = 0, to = 0, type = 0, dec = 0;
    // Stops at the first line without five numbers; the rows read before it are kept.
    if (std::sscanf(lines[i + 1].constData(), "%d %d %d %d %d", &rec, &from, &to, &type, &dec) != 5) break;
    write_row(i + 1, rec, from, to, type, dec);
    // The entry ends up holding the last loaded field, which the edits then show.
    e.record = rec;
    e.fromColumn = from;
    e.toColumn = to;
    e.type = type;
    e.decimalPlaces = dec;
    ++loaded;
  }
  // Counts the rows really loaded, not those announced: 10 good lines out of 12 make 11 the next
  // number.
  e.variableNumber = loaded + 1;
}

void dlgGridRawdataFormat::write_layout_file(const RawDataSettings& s) {
  // The leading 4 is the inputKind of the fixed format. The path comes last because it may contain
  // blanks, and the reader takes the rest of the line for it.
  QByteArray text =
      QByteArray::number(4) + ' ' + QByteArray::number(s.variableCount) + ' ' + m_path.toLocal8Bit() + '\n';
  for (int v = 0; v < s.variableCount; ++v) {
    // The order of the five numbers must match the sscanf in read_layout_file.
    text += QByteArray::number(s.recordNumbers[v]) + ' ' + QByteArray::number(s.startColumns[v]) + ' ' +
            QByteArray::number(s.endColumns[v]) + ' ' + QByteArray::number(s.types[v]) + ' ' +
            QByteArray::number(s.decimals[v]) + '\n';
  }
  // A layout file that cannot be written is no reason to stop the import.
  write_file_atomically(layout_file_path(), text);
}

void dlgGridRawdataFormat::accept() {
  const int rows = m_table->GetRowCount();
  // The arrays must have their size before the loop stores into them; table row r goes to element
  // r - 1.
  m_settings->set_layout_size(rows);
  for (int r = 1; r <= rows; ++r) {
    // The table is the source, so values still in the edits and not yet added do not become part
    // of the layout.
    m_settings->recordNumbers[r - 1] = dialog_decimal(m_table->GetValueRowCol(r, 1));
    m_settings->startColumns[r - 1] = dialog_decimal(m_table->GetValueRowCol(r, 2));
    m_settings->endColumns[r - 1] = dialog_decimal(m_table->GetValueRowCol(r, 3));
    const bool numeric = m_table->GetValueRowCol(r, 4) == QLatin1String("N");
    const QString format = m_table->GetValueRowCol(r, 5);
    const int dot = format.indexOf(QLatin1Char('.'));
    m_settings->types[r - 1] = numeric ? 0 : 1;
    // Character fields get 0 decimals, as does a numeric format without a dot.
    m_settings->decimals[r - 1] = numeric && dot >= 0 ? dialog_decimal(format.mid(dot + 1)) : 0;
  }
  // Comes after the loop because it writes the arrays just filled.
  write_layout_file(*m_settings);
  QDialog::accept();
}

void dlgGridRawdataFormat::reject() {
  // Cancelling also drops a layout accepted from an earlier opening of the generator, so the fixed
  // format then needs a new one.
  m_settings->clear_layout();
  QDialog::reject();
}

// ---- Format Repeater ------------------------------------------------------------------

dlgGridRawdataRepeat::dlgGridRawdataRepeat(FormatEntry* entry, QWidget* parent)
    : QDialog(parent), m_entry(entry) {
  setWindowTitle(QStringLiteral("Format Repeater"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Repeat Options"), this);
  auto* gl = new QVBoxLayout(group);
  m_variable = new QRadioButton(QStringLiteral("Current variable"), group);
  m_record = new QRadioButton(QStringLiteral("Current record"), group);
  gl->addWidget(m_variable);
  gl->addWidget(m_record);
  layout->addWidget(group);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Repeat"), this));
  m_count = new QLineEdit(QStringLiteral("1"), this);
  row->addWidget(m_count);
  row->addWidget(new QLabel(QStringLiteral("times"), this));
  layout->addLayout(row);
  ok_cancel(this, layout);
  // The entry outlives this dialog, so the mode and count of the last repeat are reset to one copy
  // of the current variable.
  m_entry->repeatMode = 0;
  m_entry->repeatCount = 1;
  m_variable->setChecked(true);
  connect(m_variable, &QRadioButton::clicked, this, [this] { m_entry->repeatMode = 0; });
  connect(m_record, &QRadioButton::clicked, this, [this] { m_entry->repeatMode = 1; });
}

void dlgGridRawdataRepeat::accept() {
  // Mode 0 makes OnRepeat add further fields, mode 1 copies the whole last record.
  m_entry->repeatMode = m_record->isChecked() ? 1 : 0;
  m_entry->repeatCount = dialog_decimal(m_count->text());
  QDialog::accept();
}

// ---- Covariance Matrix Input Information ------------------------------------------------

dlgGridMatrixSpec::dlgGridMatrixSpec(RawDataSettings* settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
  setWindowTitle(QStringLiteral("Covariance Matrix Input Information"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Input Matrix Type"), this);
  auto* gl = new QVBoxLayout(group);
  m_full = new QRadioButton(QStringLiteral("Full Matrix"), group);
  m_lower = new QRadioButton(QStringLiteral("Lower Triangular Matrix"), group);
  gl->addWidget(m_full);
  gl->addWidget(m_lower);
  layout->addWidget(group);
  auto* grid = new QGridLayout;
  m_linesPerCase = labelled_edit(grid, 0, QStringLiteral("Lines per variable"), QStringLiteral("1"), this);
  grid->addWidget(new QLabel(QStringLiteral("Variable delimiter must be a space, a comma, or"), this), 1, 0,
                  1, 2);
  grid->addWidget(new QLabel(QStringLiteral("a tab character."), this), 2, 0, 1, 2);
  m_cases = labelled_edit(grid, 3, QStringLiteral("Number of Observations"), QStringLiteral("100"), this);
  layout->addLayout(grid);
  ok_cancel(this, layout);
  // Kinds 5 (full) and 6 (lower triangle) follow the raw data kinds 0 to 4 in the same setting.
  // These defaults are written on opening, so they remain in the settings even if the dialog is
  // cancelled.
  m_settings->inputKind = 5;
  m_settings->caseCount = 100;
  m_settings->linesPerCase = 1;
  m_settings->missingMark = "*";
  m_settings->delimiters.clear();
  m_full->setChecked(true);
  connect(m_full, &QRadioButton::clicked, this, [this] { m_settings->inputKind = 5; });
  connect(m_lower, &QRadioButton::clicked, this, [this] { m_settings->inputKind = 6; });
}

void dlgGridMatrixSpec::accept() {
  // Taken from the button again, so the result does not depend on a click having been handled. The
  // edits are read only here.
  m_settings->inputKind = m_lower->isChecked() ? 6 : 5;
  m_settings->caseCount = dialog_decimal(m_cases->text());
  m_settings->linesPerCase = dialog_decimal(m_linesPerCase->text());
  QDialog::accept();
}

// ---- Create a New Data File ----------------------------------------------------------

dlgGridNewDataSheet::dlgGridNewDataSheet(NewSheetSpec* spec, QWidget* parent)
    : QDialog(parent), m_spec(spec) {
  setWindowTitle(QStringLiteral("Create a New Data File"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Select a data file type"), this);
  auto* gl = new QVBoxLayout(group);
  m_raw = new QRadioButton(QStringLiteral("Create a Raw Data File"), group);
  m_matrix = new QRadioButton(QStringLiteral("Create a Covariance Matrix"), group);
  gl->addWidget(m_raw);
  gl->addWidget(m_matrix);
  layout->addWidget(group);
  auto* info = new QGroupBox(QStringLiteral("Variable information"), this);
  auto* grid = new QGridLayout(info);
  m_variables = labelled_edit(grid, 0, QStringLiteral("Number of Variables:"), QStringLiteral("5"), info);
  m_cases = labelled_edit(grid, 1, QStringLiteral("Number of Cases:"), QStringLiteral("100"), info);
  m_byRows = new QCheckBox(QStringLiteral("Enter Data by Rows (otherwise, by Columns)"), info);
  grid->addWidget(m_byRows, 2, 0, 1, 2);
  layout->addWidget(info);
  ok_cancel(this, layout);
  *m_spec = NewSheetSpec{5, 100, 0, 0};
  m_raw->setChecked(true);
  // The clicks keep the specification current while the dialog is open; accept sets the same
  // fields once more from the buttons.
  connect(m_raw, &QRadioButton::clicked, this, [this] { m_spec->fileType = 0; });
  connect(m_matrix, &QRadioButton::clicked, this, [this] { m_spec->fileType = 1; });
  connect(m_byRows, &QCheckBox::toggled, this, [this](bool on) { m_spec->enterByRows = on ? 1 : 0; });
}

void dlgGridNewDataSheet::accept() {
  // Counts must be non-negative numbers (the check shows its own message).
  if (!check_nonnegative_number(m_variables->text()) || !check_nonnegative_number(m_cases->text())) return;
  // Reached only when both counts pass, so a refused entry leaves the counts in the specification
  // unchanged and the dialog open. Zero is accepted.
  m_spec->fileType = m_matrix->isChecked() ? 1 : 0;
  m_spec->enterByRows = m_byRows->isChecked() ? 1 : 0;
  m_spec->variables = dialog_decimal(m_variables->text());
  m_spec->cases = dialog_decimal(m_cases->text());
  QDialog::accept();
}

// Hands the document a function to call when it needs a new sheet's size, so that the document
// need not know the dialog. The function returns true only for OK; after a cancel the
// specification holds the dialog's values and is not an answer.
void install_new_sheet_prompter() {
  CZAVGridDoc::SetNewSheetPrompter([](CZAVGridDoc&, NewSheetSpec& spec) {
    dlgGridNewDataSheet dialog(&spec);
    return run_modal(dialog) == QDialog::Accepted;
  });
}
