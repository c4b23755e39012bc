/*
 * Ties a lock to an open descriptor: open() remembers the path and hands over to open_again(),
 * which opens, locks and only then fills the members, so a failure leaves the object closed.
 * is_file_held() makes the same attempt with a temporary descriptor and reports whether the lock
 * was refused.
 */
#include "held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace {

// Opens for reading and writing, or for reading only when the file may not
// be written; -1 when neither works.
int open_for_hold(const QByteArray& name, bool* read_only) {
  int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
  *read_only = false;
  // Only a refusal of write access earns the read-only retry; a missing file fails at once.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    *read_only = true;
  }
  return fd;
}

}  // namespace

HeldFile::~HeldFile() { close(); }

HeldFile::HeldFile(HeldFile&& other) noexcept
    : fd_(other.fd_), read_only_(other.read_only_), path_(std::move(other.path_)) {
  // Without this, both destructors would close one descriptor.
  other.fd_ = -1;
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    read_only_ = other.read_only_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

bool HeldFile::open(const QString& path) {
  close();
  path_ = path;
  return open_again();
}

bool HeldFile::open_again() {
  // The old hold goes first, since a second flock on the same file would conflict with it.
  close();
  if (path_.isEmpty()) return false;
  bool read_only = false;
  const int fd = open_for_hold(QFile::encodeName(path_), &read_only);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  read_only_ = read_only;
  return true;
}

void HeldFile::close() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

bool is_file_held(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  bool read_only = false;
  const int fd = open_for_hold(name, &read_only);
  if (fd < 0) return false;  // no such file (or unreadable): nobody holds it
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) ::flock(fd, LOCK_UN);
  ::close(fd);
  return held;
}
