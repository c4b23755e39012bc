/*
 * Checks that a save goes to a temporary file first and takes the target's place only on success.
 * The tests put a first version in a fresh directory, then save over it with success, without a
 * commit or with too little room, and look at what is left. Bytes show which version won, and the
 * directory listing shows whether a temporary file stayed behind. The last test ties this to file
 * holds, which follow the inode and not the name.
 */
#include "platform/atomic_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "platform/held_file.h"

namespace {

QByteArray read_all(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Hidden files are listed too, so a leftover temporary file with a leading dot would also break
// the comparison.
QStringList entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(AtomicWrite, ReplacesTargetAndLeavesNoTemporaryFile) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("t.zvd"));
  ASSERT_TRUE(write_file_atomically(target, "old bytes"));
  // A reader that opened the old file keeps reading it after the rename.
  const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(write_file_atomically(target, "new"));
  EXPECT_EQ(read_all(target), QByteArray("new"));
  char buf[16] = {};
  EXPECT_EQ(::pread(fd, buf, sizeof buf, 0), 9);
  EXPECT_EQ(QByteArray(buf, 9), QByteArray("old bytes"));
  ::close(fd);
  EXPECT_EQ(entries(dir), QStringList{QStringLiteral("t.zvd")});
}

TEST(AtomicWrite, DiscardedOrFailedWriteKeepsTheTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("t.zvd"));
  ASSERT_TRUE(write_file_atomically(target, "keep"));
  {
    AtomicFileWriter w(target);
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(QFile::exists(w.temporary_path()));
    w.write("partial", 7);
  }  // never committed
  EXPECT_EQ(read_all(target), QByteArray("keep"));
  EXPECT_EQ(entries(dir), QStringList{QStringLiteral("t.zvd")});

  // A folder that does not exist: open fails, nothing is made.
  AtomicFileWriter w(dir.filePath(QStringLiteral("no/such/t.zvd")));
  EXPECT_FALSE(w.open());
  EXPECT_FALSE(w.commit());
}

TEST(AtomicWrite, FileSizeLimitFailsTheWriteAndKeepsTheTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("big.zvd"));
  const QByteArray old(200, 'o');
  ASSERT_TRUE(write_file_atomically(target, old));

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process; ignored, the oversized write returns an error
  // that the writer can handle.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  // 300 lies between the 200 old bytes and the 1000 new ones, so the save starts and then fails
  // partway. Only the soft limit is lowered, so it can be raised again afterwards.
  limit.rlim_cur = 300;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool ok = write_file_atomically(target, QByteArray(1000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(ok);
  EXPECT_EQ(read_all(target), old);
  EXPECT_EQ(entries(dir), QStringList{QStringLiteral("big.zvd")});
}

TEST(AtomicWrite, SaveOverHeldFileLeavesOldHoldOnNoFile) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("h.zvd"));
  ASSERT_TRUE(write_file_atomically(target, "one"));
  HeldFile hold;
  ASSERT_TRUE(hold.open(target));
  // The writer itself does not look at holds; callers ask is_file_held.
  EXPECT_TRUE(is_file_held(target));
  ASSERT_TRUE(write_file_atomically(target, "two"));
  EXPECT_FALSE(is_file_held(target));  // the hold names the old inode
  HeldFile again;
  EXPECT_TRUE(again.open(target));
}

}  // namespace
