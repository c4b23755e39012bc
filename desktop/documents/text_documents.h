// The command document (.zav) and the output document (.out): a plain text
// each, held as the file's Latin-1 text and kept in the window's editor
// while a view shows it; whole-text undo snapshots (CUndo, 4 levels).
#pragma once

#include <QString>
#include <functional>

#include "documents/undo_snapshots.h"
#include "platform/document.h"

class CZAVTextDocument : public CDocument, public CUndo {
  Q_OBJECT
 public:
  CZAVTextDocument();
  ~CZAVTextDocument() override;

  bool OnNewDocument() override;
  bool OnSaveDocument(const QString& path) override;
  void DeleteContents() override;
  void Serialize(SnapshotArchive& archive) override;

  // The file's text as read (empty for a new document); the view takes it
  // once.
  const QString& loadedText() const { return m_loadedText; }
  // The current text: the editor's while a view shows it.
  QString text() const;
  // The view's editor: where text() reads and a restored snapshot goes.
  void set_text_source(std::function<QString()> read, std::function<void(const QString&)> write);
  // Whether the file's first line ended with CR LF (saved the same way).
  bool crlf() const { return m_crlf; }

  // Writes `text` to `path` as a text file (atomic); false, with "Cannot
  // save file <path>.", when it cannot.
  static bool write_text(const QString& path, const QString& text, bool crlf);

 protected:
  // Reads the file; "Cannot open file <path>." and false when it cannot.
  bool load_file(const QString& path, bool writable);

  QString m_loadedText;
  QString m_restored;  // text of a snapshot read while no view shows the document
  bool m_crlf = false;
  std::function<QString()> m_readText;
  std::function<void(const QString&)> m_writeText;
};

// The text a new command window shows.
QString new_command_file_text();

class CZAVCommandDoc : public CZAVTextDocument {
  Q_OBJECT
 public:
  bool OnOpenDocument(const QString& path) override;
  // File > Save As: a .zav name (another name gets ".zav" added); the
  // document is saved there, closed and opened again from the new file.
  // Returns the new document, or none (cancelled, or the save failed).
  CDocument* SaveAs();
  CZAVCommandDoc();
};

class CZAVOutputDoc : public CZAVTextDocument {
  Q_OBJECT
 public:
  CZAVOutputDoc();
  // Opens the report for reading and writing (a read-only report does not
  // open).
  bool OnOpenDocument(const QString& path) override;
  // File > Save As: any name; the document takes it.
  bool SaveAs();
};
