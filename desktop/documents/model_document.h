// CZAVModelDoc: the document of a model window (.zvm). It owns the model
// (its ModelContents) and the command text built from it; a save writes the
// model file, or once the command text (the store switch). The model's
// text changes only by a rebuild, so the document takes no undo snapshots.
#pragma once

#include <QPointer>
#include <QString>

#include "documents/model_contents.h"
#include "documents/undo_snapshots.h"
#include "platform/document.h"

class CZAVModelDoc : public CDocument, public CUndo {
  Q_OBJECT
 public:
  CZAVModelDoc();
  ~CZAVModelDoc() override;

  bool OnNewDocument() override;
  // Reads the model file; "Unexpected file format." (or "Cannot open file
  // <path>.") and false when it cannot.
  bool OnOpenDocument(const QString& path) override;
  // The model file when `storeRecords` is on, else the command text (once:
  // the switch turns on again and the modified flag stays as it was).
  bool OnSaveDocument(const QString& path) override;
  void Serialize(SnapshotArchive& archive) override;
  void DeleteContents() override {}

  // File > Save As: to a .zvm the model file (a new path reopens it), to a
  // .zav the command text (a command window on it replaces this one); any
  // other name takes the chosen filter's extension. A Run that asked for
  // the save runs after it.
  void SaveAs();

  // The diagram the model belongs to: for a new model the diagram active
  // when it opened, kept while both are open; for an opened model the open
  // diagram of base + ".zvg". None when it is not open.
  CDocument* diagram() const;
  void set_diagram(CDocument* diagram) { m_diagram = diagram; }

  // The model's file names: its path without the extension, + ".zav",
  // ".out", ".zvi".
  QString base_path() const;

  bool storeRecords = true;
  ModelContents contents;
  QString modelPath;
  int runAfterSave = 0;
  // The command text the window shows (the last rebuild).
  QString commandText;

 private:
  QPointer<CDocument> m_diagram;
};

// The model file or command text of `doc`'s records (for Save of each kind).
QByteArray model_file_bytes(const ModelContents& contents);
