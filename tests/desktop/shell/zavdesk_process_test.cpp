// zavdesk as a program: started headless and offscreen, ended by timeout.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "common/byte_codec.h"
#include "support/zvd_fixture.h"

namespace {

struct ProgramRun {
  int status = -1;
  QString stderr_text;
};

// Runs zavdesk under `timeout 5` in `cwd` with the given arguments and an
// installation file whose StartupPath and InstallPath are `startup` (so no
// installed preference file), the user's files under `startup` too.
ProgramRun run_zavdesk(const QTemporaryDir& scratch, const QString& startup, const QString& cwd,
                       const QStringList& args) {
  const QString ini = scratch.path() + QStringLiteral("/zavdesk.ini");
  QFile f(ini);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral("StartupPath=%1\nInstallPath=%1\n").arg(startup).toUtf8());
  f.close();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZAV_SETTINGS"), ini);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), startup);
  env.insert(QStringLiteral("ZAV_HEADLESS"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(cwd);
  QStringList all{QStringLiteral("5"), qEnvironmentVariable("ZAVDESK_PROGRAM")};
  all << args;
  p.start(QStringLiteral("timeout"), all);
  EXPECT_TRUE(p.waitForFinished(30000));
  ProgramRun r;
  r.status = p.exitCode();
  r.stderr_text = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

QStringList msg_lines(const QString& text) {
  QStringList out;
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("MSG "))) out << line;
  return out;
}

TEST(ZavdeskProgram, EmptyStartupFolderReportsPreferencesOnceAndRunsOn) {
  QTemporaryDir scratch;
  QTemporaryDir t;
  // The profile had another tab size before the start.
  {
    QSettings before(t.path() + QStringLiteral("/Pelorin/ZAV 6.ini"), QSettings::IniFormat);
    before.setValue(QStringLiteral("Editor/Default Files/Tab size"), 8);
  }
  const ProgramRun r = run_zavdesk(scratch, t.path(), scratch.path(), {});
  EXPECT_EQ(r.status, 124) << r.stderr_text.toStdString();
  EXPECT_EQ(
      msg_lines(r.stderr_text),
      QStringList{QStringLiteral(
          "MSG 12201: ZAV Preference file open error (for reading).\\nin ZAV_Preference_read_file().")});
  // The headless start-up dialog's OK saved the compiled defaults as the
  // user's file.
  const zav_fixture::Bytes made =
      zav_fixture::read_file((t.path() + QStringLiteral("/zav/pref/ZAV_PREFERENCE.PRF")).toStdString());
  ASSERT_EQ(made.size(), 3344u);
  const auto u32 = [&made](std::size_t at) {
    return static_cast<std::uint32_t>(zav_bytes::get_i32(made.data(), at));
  };
  EXPECT_EQ(u32(0), 1u);
  EXPECT_EQ(u32(392), 10u);
  EXPECT_EQ(u32(400), 0x00FFFFFFu);
  EXPECT_EQ(u32(404), 2000000u);
  QSettings profile(t.path() + QStringLiteral("/zav/profile.ini"), QSettings::IniFormat);
  profile.beginGroup(QStringLiteral("Editor/Default Files"));
  EXPECT_EQ(profile.value(QStringLiteral("Chroma")).toInt(), 1);
  EXPECT_EQ(profile.value(QStringLiteral("Keywords")).toString(), QStringLiteral("zavmodel.ini"));
  EXPECT_EQ(profile.value(QStringLiteral("Comment Start 1")).toString(), QStringLiteral("!"));
  EXPECT_EQ(profile.value(QStringLiteral("Comment End 1")).toString(), QString());
  EXPECT_EQ(profile.value(QStringLiteral("Case")).toInt(), 0);
  EXPECT_EQ(profile.value(QStringLiteral("Tab size")).toInt(), 4);
}

TEST(ZavdeskProgram, CommandLineNamesAreMadeAbsoluteBeforeTheMoveToStartupPath) {
  QTemporaryDir scratch;
  QTemporaryDir data;
  QTemporaryDir startup;
  // The user's preference file (XDG_CONFIG_HOME is the start-up folder).
  QDir(startup.path()).mkpath(QStringLiteral("zav/pref"));
  ASSERT_TRUE(
      zav_fixture::write_file((startup.path() + QStringLiteral("/zav/pref/ZAV_PREFERENCE.PRF")).toStdString(),
                              zav_fixture::PreferenceFile{}.bytes));
  ASSERT_TRUE(zav_fixture::write_file((data.path() + QStringLiteral("/f3.zvd")).toStdString(),
                                      zav_fixture::build_zvd(zav_fixture::f3_sheet())));
  // Opened from its own folder by a relative name: the program runs on.
  const ProgramRun ok = run_zavdesk(scratch, startup.path(), data.path(), {QStringLiteral("f3.zvd")});
  EXPECT_EQ(ok.status, 124) << ok.stderr_text.toStdString();
  EXPECT_TRUE(msg_lines(ok.stderr_text).isEmpty()) << ok.stderr_text.toStdString();
  // A file that cannot be opened ends the program.
  const ProgramRun bad = run_zavdesk(scratch, startup.path(), data.path(), {QStringLiteral("none.zvd")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(msg_lines(bad.stderr_text), QStringList{QStringLiteral("MSG -: Cannot open file %1/none.zvd.")
                                                        .arg(QFileInfo(data.path()).absoluteFilePath())});
}

// A damaged user file (1000 bytes), or a folder in its place, is reported
// once and survives the start-up dialog's OK and the end of the program.
TEST(ZavdeskProgram, ADamagedUserFileIsReportedOnceAndKept) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "1000 bytes");
    QTemporaryDir scratch;
    QTemporaryDir startup;
    QDir(startup.path()).mkpath(QStringLiteral("zav/pref"));
    QDir(startup.path()).mkpath(QStringLiteral("pref"));
    zav_fixture::PreferenceFile installed;
    installed.showStartupTips(1);
    installed.workingArrayLength(2000000);
    ASSERT_TRUE(zav_fixture::write_file(
        (startup.path() + QStringLiteral("/pref/ZAV_PREFERENCE.PRF")).toStdString(), installed.bytes));
    const QString own = startup.path() + QStringLiteral("/zav/pref/ZAV_PREFERENCE.PRF");
    const zav_fixture::Bytes damaged(1000, 0x33);
    if (folder) {
      ASSERT_TRUE(QDir().mkpath(own + QStringLiteral("/inside")));
    } else {
      ASSERT_TRUE(zav_fixture::write_file(own.toStdString(), damaged));
    }
    const ProgramRun r = run_zavdesk(scratch, startup.path(), scratch.path(), {});
    EXPECT_EQ(r.status, 124) << r.stderr_text.toStdString();
    EXPECT_EQ(
        msg_lines(r.stderr_text),
        QStringList{QStringLiteral(
            "MSG 12201: ZAV Preference file open error (for reading).\\nin ZAV_Preference_read_file().")});
    if (folder) {
      EXPECT_TRUE(QFileInfo(own).isDir());
      EXPECT_TRUE(QFileInfo(own + QStringLiteral("/inside")).isDir());
    } else {
      EXPECT_EQ(zav_fixture::read_file(own.toStdString()), damaged);
    }
  }
}

// A read-only user file is read without a word; the start-up dialog it asks
// for cannot save it (12202), and it stays as it was.
TEST(ZavdeskProgram, AReadOnlyUserFileIsReadAndKept) {
  QTemporaryDir scratch;
  QTemporaryDir startup;
  QDir(startup.path()).mkpath(QStringLiteral("zav/pref"));
  zav_fixture::PreferenceFile mine;
  mine.showStartupTips(1);
  mine.workingArrayLength(2000000);
  const QString own = startup.path() + QStringLiteral("/zav/pref/ZAV_PREFERENCE.PRF");
  ASSERT_TRUE(zav_fixture::write_file(own.toStdString(), mine.bytes));
  ASSERT_TRUE(QFile::setPermissions(own, QFile::ReadOwner | QFile::ReadUser));
  const ProgramRun r = run_zavdesk(scratch, startup.path(), scratch.path(), {});
  EXPECT_EQ(r.status, 124) << r.stderr_text.toStdString();
  EXPECT_EQ(
      msg_lines(r.stderr_text),
      QStringList{QStringLiteral(
          "MSG 12202: ZAV Preference file open error (for writing).\\nin ZAV_Preference_write_file().")});
  EXPECT_EQ(zav_fixture::read_file(own.toStdString()), mine.bytes);
  QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner);
}

// A first start: with HOME an empty folder the user's preference file is
// made from the one installed beside zavdesk, and nothing is written into
// the program's folder.
TEST(ZavdeskProgram, AFirstStartMakesTheUsersPreferencesAndWritesNothingBesideTheProgram) {
  QTemporaryDir home;
  QTemporaryDir cwd;
  const QString program = qEnvironmentVariable("ZAVDESK_PROGRAM");
  const QDir folder = QFileInfo(program).absoluteDir();
  const QString installed = folder.filePath(QStringLiteral("pref/ZAV_PREFERENCE.PRF"));
  ASSERT_TRUE(QFileInfo(installed).isFile()) << installed.toStdString();
  const auto listing = [&folder] {
    QStringList all;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      if (!it.filePath().contains(QStringLiteral("/CMakeFiles/")))
        all << it.filePath() + QLatin1Char(' ') +
                   QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    all.sort();
    return all;
  };
  const QStringList before = listing();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_CONFIG_HOME"));
  env.remove(QStringLiteral("ZAV_SETTINGS"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("ZAV_HEADLESS"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(cwd.path());
  p.start(QStringLiteral("timeout"), {QStringLiteral("5"), program});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), 124) << errors.toStdString();
  EXPECT_TRUE(msg_lines(errors).isEmpty()) << errors.toStdString();  // the installed file, silently
  const QString made = home.path() + QStringLiteral("/.config/zav/pref/ZAV_PREFERENCE.PRF");
  ASSERT_TRUE(QFileInfo(made).isFile());
  EXPECT_EQ(zav_fixture::read_file(made.toStdString()), zav_fixture::read_file(installed.toStdString()));
  EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/.config/zav/profile.ini")).isFile());
  EXPECT_EQ(listing(), before);
}

}  // namespace
