/*
 * Replaces a file in one step, in the order open, write, commit. A failure is remembered in
 * failed_, so callers may skip checking each write and rely on the result of commit.
 */
#include "atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

AtomicFileWriter::AtomicFileWriter(QString target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) discard();
}

bool AtomicFileWriter::open() {
  // A second open() starts over: an earlier temporary file is dropped first.
  discard();
  failed_ = false;
  committed_ = false;
  const QFileInfo info(target_);
  // The temporary file must share the target's folder because rename works only within one file
  // system. For a target "a.txt" the name is ".a.txt." plus six characters that mkstemp puts in
  // place of the X's.
  const QString pattern =
      info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX");
  QByteArray name = QFile::encodeName(pattern);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    failed_ = true;
    return false;
  }
  // A new file gets the usual mode; a replaced one keeps its own.
  struct stat st {};
  // mkstemp creates the file for its owner alone, so the mode has to be set explicitly.
  mode_t mode = 0;
  if (::stat(QFile::encodeName(target_).constData(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // umask can be read only by setting it, so it is restored at once. A mask of 022 gives mode
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  fd_ = fd;
  temp_path_ = QFile::decodeName(name);
  return true;
}

bool AtomicFileWriter::write(const void* data, std::size_t size) {
  if (failed_ || fd_ < 0) {
    failed_ = true;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  // One call may take only part of the bytes; the loop continues with the rest and repeats a call
  // that a signal interrupted.
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    if (n == 0) {
      failed_ = true;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::commit() {
  if (failed_ || fd_ < 0) {
    discard();
    failed_ = true;
    return false;
  }
  bool ok = ::fsync(fd_) == 0;
  // close comes first in the expression so that it runs even after a failed fsync. Clearing fd_
  // then keeps discard() from closing it again.
  ok = (::close(fd_) == 0) && ok;
  fd_ = -1;
  if (ok)
    ok = ::rename(QFile::encodeName(temp_path_).constData(), QFile::encodeName(target_).constData()) == 0;
  if (!ok) {
    failed_ = true;
    discard();
    return false;
  }
  temp_path_.clear();
  committed_ = true;
  return true;
}

void AtomicFileWriter::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.isEmpty()) {
    ::unlink(QFile::encodeName(temp_path_).constData());
    temp_path_.clear();
  }
}

bool write_file_atomically(const QString& target, const QByteArray& bytes) {
  AtomicFileWriter writer(target);
  if (!writer.open()) return false;
  // The result can be ignored because commit() refuses after a failed write.
  writer.write(bytes);
  return writer.commit();
}
