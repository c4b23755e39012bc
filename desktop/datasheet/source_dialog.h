// What the join and merge dialogs share: their two sources, held by
// documents of the dialog's own while it runs, and the writing of the
// target, which no window opens.
#pragma once

#include <QDialog>
#include <memory>

#include "datasheet/join_files.h"
#include "datasheet/source_pair.h"

class CZAVGridDoc;
class QPushButton;

class SourcesDialog : public QDialog {
 public:
  ~SourcesDialog() override;
  SourcePair m_pair;
  QPushButton* m_source[2] = {};  // the source buttons; their captions name the files

 protected:
  SourcesDialog(const QString& start_folder, QWidget* parent);
  // Chooses source `side` (1 or 2); a file a window shows gets
  // `open_message`, and the side keeps its earlier choice. True when taken.
  bool take_source(int side, int open_message);
  bool has_sources() const { return m_docs[0] && m_docs[1]; }
  CZAVGridDoc* source(int side) const { return m_docs[side - 1].get(); }
  // A relative target lands beside the source chosen last.
  QString resolve_target(const QString& target) const;
  JoinSide side(int s) const;
  // Writes the target unless a document holds it (the sources hold their
  // own files); false on any failure, the target then untouched.
  static bool write_target(const QString& target, const SheetFileContent& content);
  void release_sources();

 private:
  QString m_startFolder;
  QString m_lastSourceFolder;
  std::unique_ptr<CZAVGridDoc> m_docs[2];
};
