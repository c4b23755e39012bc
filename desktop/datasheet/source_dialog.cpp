/*
 * Keeps up to two source documents and a SourcePair that describes them. The documents are owned
 * by m_docs, while m_pair holds plain pointers to them, so both must change together. Sides are
 * numbered 1 and 2 and stored at side - 1.
 */
#include "datasheet/source_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include "datasheet/grid_doc.h"
#include "datasheet/source_chooser.h"
#include "platform/atomic_write.h"
#include "platform/held_file.h"

SourcesDialog::SourcesDialog(const QString& start_folder, QWidget* parent)
    : QDialog(parent), m_startFolder(start_folder) {}

// Defined here because destroying the owned documents needs the full CZAVGridDoc type.
SourcesDialog::~SourcesDialog() = default;

bool SourcesDialog::take_source(int side, int open_message) {
  QString path;
  std::unique_ptr<CZAVGridDoc> doc =
      choose_source(m_lastSourceFolder.isEmpty() ? m_startFolder : m_lastSourceFolder, open_message, &path);
  // The new document stays local until it is known to be good, so a cancelled choice leaves the
  // side as it was.
  if (!doc) return false;
  const int count = doc->GetVariableCount();
  m_docs[side - 1] = std::move(doc);
  m_pair.source[side - 1] = m_docs[side - 1].get();
  m_pair.selection[side - 1].clear();
  // A new source starts with all its variables selected, in file order.
  for (int v = 0; v < count; ++v) m_pair.selection[side - 1].push_back(v);
  if (m_source[side - 1]) m_source[side - 1]->setText(QFileInfo(path).fileName());
  m_lastSourceFolder = QFileInfo(path).absolutePath();
  return true;
}

QString SourcesDialog::resolve_target(const QString& target) const {
  return QFileInfo(target).isRelative() ? QDir(m_lastSourceFolder).filePath(target) : target;
}

JoinSide SourcesDialog::side(int s) const {
  JoinSide out;
  out.doc = m_docs[s - 1].get();
  out.selection = m_pair.selection[s - 1];
  return out;
}

bool SourcesDialog::write_target(const QString& target, const SheetFileContent& content) {
  // Fails without a message, so telling the user is left to the caller.
  if (is_file_held(target)) return false;
  const std::vector<std::uint8_t> bytes = sheet_file_bytes(content);
  return write_file_atomically(
      target, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

void SourcesDialog::release_sources() {
  // Drops the plain pointers before the documents they point to are destroyed.
  m_pair = SourcePair{};
  m_docs[0].reset();
  m_docs[1].reset();
}
