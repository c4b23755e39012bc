/*
 * Checks how paths are split at the extension and how installation values are read from an ini
 * file. The ZAV_SETTINGS variable names that file, so each registry test writes its own, points
 * the variable at it and unsets it at the end. Some values have a default when the ini lacks them,
 * and others are then reported as not found.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/settings.h"

namespace {

// Only a dot after the last slash counts, and of several only the last: d.e.f gives f and leaves
// d.e. A trailing dot yields an empty extension but is still stripped.
TEST(Paths, ExtensionComesFromTheFileNameOnly) {
  struct Case {
    const char* path;
    const char* ext;
    const char* stripped;
  } cases[] = {
      {"/x/run.dat", "dat", "/x/run"},     {"/my.data/file", "", ""},
      {"/t/Run1.ZVD", "ZVD", "/t/Run1"},   {"noext", "", ""},
      {"/a/b.c/d.e.f", "f", "/a/b.c/d.e"}, {"/x/run.", "", "/x/run"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_file_extension(QString::fromLatin1(c.path)), QString::fromLatin1(c.ext)) << c.path;
    EXPECT_EQ(strip_file_extension(QString::fromLatin1(c.path)), QString::fromLatin1(c.stripped)) << c.path;
  }
  EXPECT_TRUE(has_extension(QStringLiteral("/t/Run1.ZVD"), QStringLiteral("zvd")));
  EXPECT_FALSE(has_extension(QStringLiteral("/t.zvd/Run1"), QStringLiteral("zvd")));
  EXPECT_EQ(replace_extension(QStringLiteral("/d.x/y.dat"), QStringLiteral("zvd")),
            QStringLiteral("/d.x/y.zvd"));
  // With no extension to replace, the new one is appended; the dot in the folder name is left
  // alone.
  EXPECT_EQ(replace_extension(QStringLiteral("/d.x/part"), QStringLiteral("dat")),
            QStringLiteral("/d.x/part.dat"));
}

TEST(RegistryValues, ReadFromTheNamedIniWholeWithProgramFolderDefaults) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("zavdesk.ini"));
  {
    // The inner block closes the file, so its text is on disk before the settings are read.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The spaces around the equals sign must be dropped, and the comma must not split the value
    // into a list.
    f.write("; installation values\n[ZAVDESK]\nStartupPath = /data/start, with comma\nProductName=ZAV 6.3\n");
  }
  ::setenv("ZAV_SETTINGS", QFile::encodeName(ini).constData(), 1);

  char buf[128];
  ASSERT_EQ(read_registry_value(kZavdeskRegistryKey, "StartupPath", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "/data/start, with comma");
  ASSERT_EQ(read_registry_value(kZavdeskRegistryKey, "ProductName", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "ZAV 6.3");
  // The value needs seven characters and a terminator. A buffer that is too small is reported as a
  // failure instead of giving a shortened value.
  EXPECT_EQ(read_registry_value(kZavdeskRegistryKey, "ProductName", buf, 4), 0);  // does not fit
  EXPECT_EQ(read_registry_value(kZavdeskRegistryKey, "TempFilePath", buf, sizeof buf), 0);
  EXPECT_EQ(read_registry_value(kZavdeskRegistryKey, "OutputPath", buf, sizeof buf), 0);
  // InstallPath is not in the ini either, but unlike the two values above it falls back to the
  // program's folder.
  ASSERT_EQ(read_registry_value(kZavdeskRegistryKey, "InstallPath", buf, sizeof buf), 1);
  EXPECT_EQ(QString::fromLatin1(buf), program_folder());

  ::unsetenv("ZAV_SETTINGS");
}

// Without a StartupPath in the settings the start-up folder (where File >
// Open starts) is the folder the program was started in, whatever the
// current folder is later.
TEST(RegistryValues, StartupPathDefaultsToTheFolderTheProgramWasStartedIn) {
  // Equals the start folder only if no earlier test has left the current folder changed.
  const QString startedIn = QDir::currentPath();
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("zavdesk.ini"));
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ProductName=ZAV 6.3\n");
  }
  ::setenv("ZAV_SETTINGS", QFile::encodeName(ini).constData(), 1);
  // Moving away before the read separates the two candidates: a default taken from the current
  // folder would now give the temporary one.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  QString value;
  EXPECT_TRUE(read_registry_value(QStringLiteral("StartupPath"), &value));
  // Restored before the comparison, so that later tests and the removal of the temporary folder do
  // not depend on its result.
  QDir::setCurrent(startedIn);
  EXPECT_EQ(value, startedIn);
  ::unsetenv("ZAV_SETTINGS");
}

}  // namespace
