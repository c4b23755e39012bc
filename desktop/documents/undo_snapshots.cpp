/*
 * Keeps document states as byte arrays in two deques, where the front of undoSnapshots_ is the
 * state the document now has. A first CheckPoint must therefore come before the first edit, or
 * there is nothing to go back to.
 */
#include "documents/undo_snapshots.h"

CUndo::CUndo(int maxUndoLevels, int snapshotGrowBytes)
    : snapshotGrowBytes_(snapshotGrowBytes), maxUndoLevels_(maxUndoLevels) {}

CUndo::~CUndo() = default;

void CUndo::push_undo(QByteArray snapshot) {
  // The test comes before the push: at most maxUndoLevels + 1 snapshots.
  if (static_cast<int>(undoSnapshots_.size()) > maxUndoLevels_) undoSnapshots_.pop_back();
  undoSnapshots_.push_front(std::move(snapshot));
}

void CUndo::CheckPoint() {
  QByteArray snapshot;
  snapshot.reserve(snapshotGrowBytes_);
  SnapshotArchive archive(true, &snapshot);
  Serialize(archive);
  push_undo(std::move(snapshot));
  redoSnapshots_.clear();
}

void CUndo::restore(QByteArray& snapshot) {
  DeleteContents();
  SnapshotArchive archive(false, &snapshot);
  Serialize(archive);
}

void CUndo::Undo() {
  if (!CanUndo()) return;
  redoSnapshots_.push_front(std::move(undoSnapshots_.front()));
  undoSnapshots_.pop_front();
  restore(undoSnapshots_.front());
}

void CUndo::Redo() {
  if (!CanRedo()) return;
  QByteArray snapshot = std::move(redoSnapshots_.front());
  redoSnapshots_.pop_front();
  // push_undo rather than CheckPoint, which would clear the redo steps that are still left.
  push_undo(std::move(snapshot));
  restore(undoSnapshots_.front());
}
