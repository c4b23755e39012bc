#include "platform/report_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace zav {

namespace {

// The lock of this process, released by an exit that does not return
// through the run (std::exit at a stop signal or a run-time stop).
ReportLock* active = nullptr;

void release_active() {
  if (active != nullptr) active->release();
}

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

long read_holder(int fd) {
  char text[24] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  long pid = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9' && pid < 100000000000L; ++i)
    pid = pid * 10 + (text[i] - '0');
  return pid;
}

}  // namespace

std::string ReportLock::lock_path(const std::string& report) {
  const std::filesystem::path target(report);
  return (target.parent_path() / ("." + target.filename().string() + ".zavlock")).string();
}

ReportLock::Outcome ReportLock::take(const std::string& report) {
  release();
  holder_ = 0;
  struct stat target {};
  if (::stat(report.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return Outcome::NotTaken;
  const std::string path = lock_path(report);
  // A few rounds: each one that fails the name check met a holder that
  // removed the file between this run's open and its lock.
  for (int round = 0; round < 8; ++round) {
    // No link is followed and nothing but a regular file is locked, so
    // that a name planted in a shared folder changes no other file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return Outcome::NotTaken;
    struct stat mine {};
    if (::fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode)) {
      ::close(fd);
      return Outcome::NotTaken;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      if (busy) holder_ = read_holder(fd);
      ::close(fd);
      return busy ? Outcome::Held : Outcome::NotTaken;
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !same_inode(mine, named)) {
      ::close(fd);
      continue;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
      // The number is for the message of a refused run only.
      [[maybe_unused]] const ssize_t put = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    path_ = path;
    owner_ = ::getpid();
    static const bool registered = std::atexit(release_active) == 0;
    (void)registered;
    active = this;
    return Outcome::Taken;
  }
  return Outcome::NotTaken;
}

void ReportLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked (see the header); a child process would
  // hold no lock of its own and leaves the file.
  if (owner_ == ::getpid()) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
  if (active == this) active = nullptr;
}

ReportLock::~ReportLock() { release(); }

}  // namespace zav
