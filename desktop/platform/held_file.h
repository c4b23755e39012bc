// Held files: how a document keeps its data file open and locked while it is
// open, and how every writer asks whether a target is held.
//
// A hold is an open descriptor (read-write, or read-only for a file we may
// not write) with flock(LOCK_EX | LOCK_NB) on it. flock locks belong to the
// open file description, so a second hold of the same file fails even inside
// this process: that is how one open document keeps a second from opening or
// overwriting its file. A hold names an inode: after the file is renamed over
// (an atomic save), the old hold names no file; a document re-takes its hold
// after every save.
#pragma once

#include <QString>

class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;

  // Opens `path` and takes the lock. Returns false (and holds nothing) when
  // the file cannot be opened or someone else holds it.
  bool open(const QString& path);
  // Takes the hold again on the remembered path (after close() or a save).
  bool open_again();
  // Releases lock and descriptor; the path is remembered for open_again().
  void close();

  bool is_open() const { return fd_ >= 0; }
  const QString& path() const { return path_; }
  bool read_only() const { return read_only_; }
  // The descriptor, for reading the held file (-1 when not open).
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  bool read_only_ = false;
  QString path_;
};

// True when `path` names an existing file that somebody holds (a hold could
// not be taken just now). A missing file is not held. Every writer of a
// data-sheet or preference file asks this before it writes its target and
// refuses a held target with "Cannot save file <path>.".
bool is_file_held(const QString& path);
