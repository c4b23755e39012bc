/*
 * Lets the user pick a face and size, or enter a line number, and hands the result back when the
 * dialog is accepted. In the font dialog, choosing a face reads and checks the current size,
 * rebuilds the size list for that face and then sets the size again. Each face row carries a
 * pointer to a FontEntry owned by the dialog, from which accept() fills the caller's format. Sizes
 * are held in twips, 20 to a point, and shown in points. The fill methods block their list's
 * signals, so that a rebuild doesn't set off the selection handlers.
 */
#include "documents/text_editor_dialogs.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <map>

#include "documents/text_editor_rules.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

CdlgFontSelection::CdlgFontSelection(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Font Selection"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* faces = new QVBoxLayout;
  faces->addWidget(new QLabel(QStringLiteral("Face   Name"), this));
  faceEdit = new QLineEdit(this);
  faceEdit->setObjectName(QStringLiteral("faceEdit"));
  faces->addWidget(faceEdit);
  faceList = new QListWidget(this);
  faceList->setObjectName(QStringLiteral("faceList"));
  faceList->setSortingEnabled(true);
  faces->addWidget(faceList);
  auto* sizes = new QVBoxLayout;
  sizes->addWidget(new QLabel(QStringLiteral("Point"), this));
  sizeEdit = new QLineEdit(this);
  sizeEdit->setObjectName(QStringLiteral("sizeEdit"));
  sizes->addWidget(sizeEdit);
  sizeList = new QListWidget(this);
  sizeList->setObjectName(QStringLiteral("sizeList"));
  sizes->addWidget(sizeList);
  row->addLayout(faces, 3);
  row->addLayout(sizes, 1);
  layout->addLayout(row);
  add_ok_cancel(this, layout);
  // Row changes made by the user, or by code that doesn't block the list's signals, end up in
  // these two handlers.
  connect(faceList, &QListWidget::currentRowChanged, this, [this] { OnSelchangeFaceList(); });
  connect(sizeList, &QListWidget::currentRowChanged, this, [this] { OnSelchangeSizeList(); });
  // No printer is asked: faces and sizes come from the screen.
  FillFaceList();
}

CdlgFontSelection::~CdlgFontSelection() = default;

// Works in two passes: the first gathers each family with its writing systems, the second builds
// the rows, because a row's text depends on how many rows its family has.
void CdlgFontSelection::FillFaceList() {
  const QString remembered = faceList->currentItem() ? faceList->currentItem()->text() : QString();
  const QSignalBlocker block(faceList);
  // The rows go before m_entries, since their item data points into it. The selected text was
  // copied above because clearing destroys the current item.
  faceList->clear();
  m_entries.clear();
  std::map<QString, int> count;
  struct Pending {
    QString face, script;
    bool scalable;
  };
  std::vector<Pending> pending;
  for (const QString& family : QFontDatabase::families()) {
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    const bool scalable = QFontDatabase::isScalable(family);
    // A family that reports no writing system still gets one row, with no script.
    if (systems.isEmpty()) {
      pending.push_back({family, QString(), scalable});
      continue;
    }
    for (QFontDatabase::WritingSystem ws : systems)
      pending.push_back({family, QFontDatabase::writingSystemName(ws), scalable});
  }
  // The count decides whether the script is shown: a family listed for Latin and Greek gives "Name
  // (Latin)" and "Name (Greek)", one with a single system just "Name".
  for (const Pending& p : pending) ++count[p.face];
  for (const Pending& p : pending) {
    auto entry = std::make_unique<FontEntry>();
    entry->faceName = p.face;
    entry->scriptName = count[p.face] > 1 ? p.script : QString();
    entry->fontFlags = p.scalable ? 0x200 : 0;
    entry->pitchAndFamily = QFontDatabase::isFixedPitch(p.face) ? 1 : 0;
    const QString shown = entry->scriptName.isEmpty()
                              ? p.face
                              : p.face + QStringLiteral(" (") + entry->scriptName + QLatin1Char(')');
    auto* item = new QListWidgetItem(shown, faceList);
    // The item holds a plain pointer and m_entries owns the object. The address stays valid while
    // the vector grows, because only the unique_ptr moves. A row number would not do, since the
    // list sorts its rows.
    item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(entry.get())));
    m_entries.push_back(std::move(entry));
  }
  // Selects the first row that begins with the earlier text, ignoring case. Signals are still
  // blocked, so the edit fields and the size list stay as they were.
  if (!remembered.isEmpty())
    for (int i = 0; i < faceList->count(); ++i)
      if (faceList->item(i)->text().startsWith(remembered, Qt::CaseInsensitive)) {
        faceList->setCurrentRow(i);
        break;
      }
}

// Finds a row by its exact text, script included. The result is null for a typed name with no row,
// and otherwise points into m_entries, so it is valid only until the next FillFaceList.
const FontEntry* CdlgFontSelection::entry_of(const QString& shown) const {
  for (int i = 0; i < faceList->count(); ++i)
    if (faceList->item(i)->text() == shown)
      return reinterpret_cast<const FontEntry*>(faceList->item(i)->data(Qt::UserRole).value<quintptr>());
  return nullptr;
}

// Keeps the rows in ascending order of the twips stored in them. Two sizes that round to the same
// point string give one row, the first inserted.
void CdlgFontSelection::InsertSize(int twips) {
  if (twips <= 0) return;
  const QString text = point_string(twips);
  for (int i = 0; i < sizeList->count(); ++i)
    if (sizeList->item(i)->text() == text) return;
  int at = sizeList->count();
  for (int i = 0; i < sizeList->count(); ++i)
    if (sizeList->item(i)->data(Qt::UserRole).toInt() > twips) {
      at = i;
      break;
    }
  auto* item = new QListWidgetItem(text);
  item->setData(Qt::UserRole, twips);
  sizeList->insertItem(at, item);
}

void CdlgFontSelection::FillSizeList(const QString& face) {
  const QSignalBlocker block(sizeList);
  sizeList->clear();
  if (face.isEmpty()) return;
  // Cuts the script off again, since the font database knows only the family: "Name (Greek)"
  // becomes "Name".
  const QString family = face.section(QStringLiteral(" ("), 0, 0);
  // A scalable face gets the standard sizes, in the text order of standard_size_list; another face
  // gets its own sizes, which InsertSize puts in numeric order.
  if (QFontDatabase::isScalable(family) || QFontDatabase::isSmoothlyScalable(family)) {
    for (const QString& s : standard_size_list()) {
      auto* item = new QListWidgetItem(s, sizeList);
      item->setData(Qt::UserRole, s.toInt() * 20);
    }
    return;
  }
  for (int points : QFontDatabase::pointSizes(family)) InsertSize(points * 20);
}

int CdlgFontSelection::GetTwipSize() const {
  // A selected row takes precedence over the typed text. Besides twips the result can be one of
  // the negative codes of twip_size_from_text.
  const QString text = sizeList->currentItem() ? sizeList->currentItem()->text() : sizeEdit->text();
  return twip_size_from_text(text);
}

// Looks for a row only when the controls don't already give this size. If no row matches, the
// selection stays as it is, but lastTwipSize is still updated. The blocked signal keeps sizeEdit
// unchanged.
void CdlgFontSelection::SetTwipSize(int twips) {
  if (twips != GetTwipSize()) {
    const QString text = point_string(twips);
    for (int i = 0; i < sizeList->count(); ++i)
      if (sizeList->item(i)->text() == text) {
        const QSignalBlocker block(sizeList);
        sizeList->setCurrentRow(i);
      }
  }
  lastTwipSize = twips;
}

void CdlgFontSelection::OnSelchangeFaceList() {
  QListWidgetItem* item = faceList->currentItem();
  if (!item) return;
  faceEdit->setText(item->text());
  // The size must be read before FillSizeList, which clears the list and with it a selected row.
  int size = GetTwipSize();
  if (size == -2) {
    message_box(QStringLiteral("This is not a valid number."));
    size = lastTwipSize;
  } else if ((size >= 0 && size < 20) || size > 32760) {
    message_box(QStringLiteral("The number must be between 1 and 1638."));
    size = lastTwipSize;
  }
  FillSizeList(item->text());
  SetTwipSize(size);
}

void CdlgFontSelection::OnSelchangeSizeList() {
  if (QListWidgetItem* item = sizeList->currentItem()) sizeEdit->setText(item->text());
}

void CdlgFontSelection::accept() {
  // Without a caller's format, OK only closes the dialog.
  if (charFormat) {
    const QString face = faceEdit->text();
    if (!face.isEmpty()) {
      // This assignment discards earlier mask bits, whereas the size bit below is added. With an
      // empty face field the caller's mask is therefore kept and only gains the size bit.
      charFormat->mask = RichCharFormat::kFace | RichCharFormat::kCharSet;
      if (const FontEntry* e = entry_of(face)) {
        charFormat->faceName = e->faceName.left(31);
        charFormat->charSet = e->charSet;
        charFormat->pitchAndFamily = e->pitchAndFamily;
      } else {
        // A typed name that matches no row is taken as it is, with the character set FontEntry has
        // by default.
        charFormat->faceName = face.left(31);
        charFormat->charSet = 1;
        charFormat->pitchAndFamily = 0;
      }
    }
    charFormat->mask |= RichCharFormat::kSize;
    charFormat->heightTwips = std::atoi(sizeEdit->text().toLatin1().constData()) * 20;
  }
  QDialog::accept();
}

CdlgFontStyle::CdlgFontStyle(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  list = new QListWidget(this);
  list->addItem(QStringLiteral("Default Paragraph Font"));
  layout->addWidget(list);
  add_ok_cancel(this, layout);
}

CdlgGotoLine::CdlgGotoLine(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Goto Line"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Jump to Line Number:"), this));
  edit = new QLineEdit(this);
  edit->setObjectName(QStringLiteral("lineNumber"));
  // The field is filled only here, so a lineNumber set after construction doesn't appear in it.
  edit->setText(QString::number(lineNumber));
  layout->addWidget(edit);
  add_ok_cancel(this, layout);
  edit->setFocus();
}

void CdlgGotoLine::accept() {
  bool ok = false;
  const int n = edit->text().trimmed().toInt(&ok);
  // On bad input the dialog stays open and lineNumber keeps its value. Any integer passes,
  // including zero and negative ones, so the range is left to the caller.
  if (!ok) {
    message_box(QStringLiteral("Please enter an integer."));
    return;
  }
  lineNumber = n;
  QDialog::accept();
}
