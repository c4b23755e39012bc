/*
 * Checks a file hold that is exclusive: while one object has a file open, a second open of it
 * fails, even within the same process. A closed object keeps its path, so it can try to take the
 * file again with open_again. A hold falls back to reading when the file cannot be written, and
 * moves from object to object without being released.
 */
#include "platform/held_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The file is closed when f goes out of scope, so the bytes are written out before a test opens
// the returned path.
QString make_file(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

TEST(HeldFile, SecondHoldOfTheSameFileFailsUntilTheFirstIsClosed) {
  QTemporaryDir dir;
  const QString path = make_file(dir, "a.zvd", "abc");
  HeldFile first;
  ASSERT_TRUE(first.open(path));
  EXPECT_TRUE(first.is_open());
  EXPECT_FALSE(first.read_only());
  EXPECT_EQ(first.path(), path);
  EXPECT_TRUE(is_file_held(path));

  HeldFile second;
  EXPECT_FALSE(second.open(path));
  EXPECT_FALSE(second.is_open());

  first.close();
  EXPECT_FALSE(first.is_open());
  EXPECT_EQ(first.path(), path);  // remembered for open_again
  EXPECT_FALSE(is_file_held(path));
  // The hold changes hands here: first cannot reopen while second has the file, and can as soon as
  // second closes it.
  EXPECT_TRUE(second.open(path));
  EXPECT_FALSE(first.open_again());
  second.close();
  EXPECT_TRUE(first.open_again());
}

TEST(HeldFile, ReadOnlyFileIsHeldForReading) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  QTemporaryDir dir;
  const QString path = make_file(dir, "ro.zvd", "abc");
  ::chmod(QFile::encodeName(path).constData(), 0444);
  HeldFile h;
  ASSERT_TRUE(h.open(path));
  EXPECT_TRUE(h.read_only());
}

TEST(HeldFile, MissingFileIsNeitherHeldNorOpenable) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("none.zvd"));
  EXPECT_FALSE(is_file_held(path));
  HeldFile h;
  EXPECT_FALSE(h.open(path));
}

TEST(HeldFile, HoldReadsTheFileAndMovesWithItsObject) {
  QTemporaryDir dir;
  const QString path = make_file(dir, "m.zvd", "xyz");
  HeldFile a;
  ASSERT_TRUE(a.open(path));
  HeldFile b(std::move(a));
  // The moved-from object must give up its descriptor, otherwise its destructor would close the
  // one that b now uses.
  EXPECT_FALSE(a.is_open());
  ASSERT_TRUE(b.is_open());
  char buf[3] = {};
  ASSERT_EQ(::pread(b.descriptor(), buf, 3, 0), 3);
  EXPECT_EQ(QByteArray(buf, 3), QByteArray("xyz"));
  EXPECT_TRUE(is_file_held(path));
}

}  // namespace
