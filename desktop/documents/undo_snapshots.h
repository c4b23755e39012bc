// CUndo: a short history of whole-document snapshots for Undo and Redo of
// the text windows. A snapshot is what the document's own Serialize writes;
// undoing empties the document (DeleteContents) and reads the snapshot back.
// Both operations carry the names of the document's own, so one override in
// the document serves both bases.
#pragma once

#include <QByteArray>
#include <deque>

// The archive a snapshot is written into or read from.
class SnapshotArchive {
 public:
  SnapshotArchive(bool storing, QByteArray* bytes) : storing_(storing), bytes_(bytes) {}
  bool IsStoring() const { return storing_; }
  bool IsLoading() const { return !storing_; }
  QByteArray& bytes() { return *bytes_; }

 private:
  bool storing_;
  QByteArray* bytes_;
};

class CUndo {
 public:
  // The text documents pass (4, 32768).
  CUndo(int maxUndoLevels, int snapshotGrowBytes);
  virtual ~CUndo();

  virtual void Serialize(SnapshotArchive& archive) = 0;
  virtual void DeleteContents() = 0;

  // Takes a snapshot of the current state; the redo history ends.
  void CheckPoint();
  bool CanUndo() const { return undoSnapshots_.size() > 1; }
  bool CanRedo() const { return !redoSnapshots_.empty(); }
  // Steps back (forward) one snapshot; nothing when not possible.
  void Undo();
  void Redo();

  std::size_t undo_count() const { return undoSnapshots_.size(); }
  std::size_t redo_count() const { return redoSnapshots_.size(); }

 private:
  void push_undo(QByteArray snapshot);
  void restore(QByteArray& snapshot);

  std::deque<QByteArray> undoSnapshots_;  // newest first
  std::deque<QByteArray> redoSnapshots_;  // most recently undone first
  int snapshotGrowBytes_;
  int maxUndoLevels_;
};
