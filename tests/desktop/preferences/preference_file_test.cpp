// The preference file: read and written through the five parts, derived
// fields of the default model record, and missing, short, read-only or held
// files.
#include "services/preference_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "common/byte_codec.h"
#include "common/preference_set.h"
#include "platform/held_file.h"
#include "platform/message_box.h"
#include "support/zvd_fixture.h"

using namespace zav_fixture;

class PreferenceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_headless(true);
    ASSERT_TRUE(dir_.isValid());
    // The user's files under <dir>/config/zav, the installed ones beside
    // <dir>/bin (InstallPath).
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("config/zav/pref")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("bin")));
    const std::string ini = dir_.path().toStdString() + "/zavdesk.ini";
    ASSERT_TRUE(write_file(ini, text_bytes("[ZAVDESK]\nStartupPath=" + dir_.path().toStdString() +
                                           "\nInstallPath=" + dir_.path().toStdString() + "/bin\n")));
    ::setenv("ZAV_SETTINGS", ini.c_str(), 1);
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    had_config_ = !config.isNull();
    old_config_ = config.toStdString();
    ::setenv("XDG_CONFIG_HOME", (dir_.path().toStdString() + "/config").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZAV_SETTINGS");
    if (had_config_)
      ::setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }

  static Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
  std::string prf() const { return dir_.path().toStdString() + "/config/zav/pref/ZAV_PREFERENCE.PRF"; }
  std::string installed_prf() const {
    QDir(dir_.path()).mkpath(QStringLiteral("bin/pref"));
    return dir_.path().toStdString() + "/bin/pref/ZAV_PREFERENCE.PRF";
  }

  // Reads the file into a fresh set; returns the messages printed.
  std::string read(PreferenceSet& set, int* result = nullptr,
                   PreferenceReadReport report = PreferenceReadReport::kShow) {
    ::testing::internal::CaptureStderr();
    const int r = ZAV_Preference_read_file(&set, report);
    if (result) *result = r;
    return ::testing::internal::GetCapturedStderr();
  }
  static Bytes encoded(const PreferenceSet& set) {
    Bytes b(PreferenceSet::kFileSize);
    set.encode(b.data());
    return b;
  }

  QTemporaryDir dir_;
  bool had_config_ = false;
  std::string old_config_;
};

TEST_F(PreferenceFileTest, ReadAndWrittenFileDiffersOnlyInTheDerivedFields) {
  PreferenceFile f;
  // Every byte non-zero and distinct from its neighbours, so that a lost
  // or moved byte shows; then the fields the reader derives from.
  for (std::size_t i = 0; i < f.bytes.size(); ++i) f.bytes[i] = static_cast<std::uint8_t>(1 + i % 251);
  for (std::size_t off : {std::size_t{700}, std::size_t{920}, std::size_t{1480}})  // present switches
    f.model_i16(off, 0);
  for (std::size_t off :
       {702, 706, 712, 714,  716,  718,  848,  850,  852,  854,  856,  858,  860,  922,  926,
        930, 936, 960, 1484, 1486, 1488, 1490, 1492, 1494, 1496, 1498, 1500, 1502, 1508, 1510})
    f.model_i16(static_cast<std::size_t>(off), 0);
  f.model_i32(12, 0);
  f.model_i32(16, 0);
  f.model_i16(348, -1);
  f.model_i16(350, 1);
  f.model_i16(710, 1);
  f.model_i16(952, 1);
  f.model_i16(1504, 1);
  ASSERT_TRUE(write_file(prf(), f.bytes));

  PreferenceSet set;
  int result = 0;
  EXPECT_EQ(read(set, &result), "");
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(set.has_parts());
  EXPECT_EQ(ZAV_Preference_write_file(&set), 1);
  const Bytes after = read_file(prf());
  ASSERT_EQ(after.size(), 3344u);
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] != f.bytes[i]) differing.push_back(i);
  // 1120 + 12 (int32 -1: four bytes), 1120 + 16 (int32 1: one byte),
  // 1120 + 700 (/PRINT present), 1120 + 920 (/TECHNICAL present).
  EXPECT_EQ(differing, (std::vector<std::size_t>{1132, 1133, 1134, 1135, 1136, 1820, 2040}));
  EXPECT_EQ(set.model->i32(ModelGroupRecord::kMissingMethod), -1);
  EXPECT_EQ(set.model->i16(ModelGroupRecord::kOutputPresent), 0);  // 1504 is not an /OUTPUT switch
}

TEST_F(PreferenceFileTest, PresentSwitchesAreRaisedNeverCleared) {
  struct Case {
    std::size_t field;
    std::int16_t value;
    std::size_t present;
    std::int16_t stored_present;
    std::int16_t expected_present;
  };
  const Case cases[] = {
      {702, 0, 700, 1, 1},  // no print switch, present stays 1
      {710, 1, 700, 0, 1},   {952, 0, 920, 0, 0},   {952, 1, 920, 0, 1},
      {952, -1, 920, 0, 0},  // a negative value does not count
      {1506, 1, 1480, 0, 0}, {1512, 1, 1480, 0, 0}, {1510, 1, 1480, 0, 1},
  };
  for (const Case& c : cases) {
    PreferenceFile f;
    f.model_i16(c.field, c.value);
    f.model_i16(c.present, c.stored_present);
    ASSERT_TRUE(write_file(prf(), f.bytes));
    PreferenceSet set;
    read(set);
    EXPECT_EQ(set.model->i16(c.present), c.expected_present) << "field " << c.field << " = " << c.value;
  }
}

// The installed defaults beside InstallPath, told apart from the user's.
TEST_F(PreferenceFileTest, WithoutAUserFileTheInstalledOneIsReadSilentlyAndNeverWritten) {
  PreferenceFile installed;
  installed.textFontSize(14);
  installed.workingArrayLength(3000000);
  ASSERT_TRUE(write_file(installed_prf(), installed.bytes));
  PreferenceSet set;
  int result = 0;
  EXPECT_EQ(read(set, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(set.general->textFontSize, 14);
  EXPECT_EQ(set.general->workingArrayLength, 3000000);
  EXPECT_FALSE(preference_file_damaged());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(prf())));  // reading makes no copy

  // The write goes to the user's file, making its folder.
  ASSERT_TRUE(QDir(dir_.path() + QStringLiteral("/config/zav/pref")).removeRecursively());
  set.general->textFontSize = 9;
  EXPECT_EQ(ZAV_Preference_write_file(&set), 1);
  const Bytes own = read_file(prf());
  ASSERT_EQ(own.size(), 3344u);
  EXPECT_EQ(own[392], 9);
  EXPECT_EQ(read_file(installed_prf()), installed.bytes);
}

// A user's file of another length, or a folder in its place: 12201, the
// installed values, and the user's file left as it is.
TEST_F(PreferenceFileTest, DamagedUserFileReportsAndReadsTheInstalledOne) {
  PreferenceFile installed;
  installed.textFontSize(14);
  ASSERT_TRUE(write_file(installed_prf(), installed.bytes));
  const std::string kReadError =
      "MSG 12201: ZAV Preference file open error (for reading).\\nin ZAV_Preference_read_file().\n";
  for (int shape = 0; shape < 3; ++shape) {
    QFile::remove(QString::fromStdString(prf()));
    QDir(QString::fromStdString(prf())).removeRecursively();
    Bytes damaged(shape == 0 ? 1000 : 3345, 0x5A);
    if (shape == 2)
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(prf())));
    else
      ASSERT_TRUE(write_file(prf(), damaged));
    PreferenceSet set;
    int result = 0;
    EXPECT_EQ(read(set, &result), kReadError) << shape;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(set.general->textFontSize, 14) << shape;
    EXPECT_TRUE(preference_file_damaged());
    if (shape != 2) {
      EXPECT_EQ(read_file(prf()), damaged);
    }
    // The model view's re-read says nothing.
    PreferenceSet again;
    EXPECT_EQ(read(again, nullptr, PreferenceReadReport::kSilent), "");
    EXPECT_EQ(again.general->textFontSize, 14);
  }
  // A folder in the file's place cannot be replaced.
  PreferenceSet set;
  read(set);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ZAV_Preference_write_file(&set), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("MSG 12202:"), std::string::npos);
  EXPECT_TRUE(QFileInfo(QString::fromStdString(prf())).isDir());
  // A 1000-byte file is replaced by the sheet's write, which ends the damage.
  QDir(QString::fromStdString(prf())).removeRecursively();
  ASSERT_TRUE(write_file(prf(), Bytes(1000, 1)));
  read(set);
  EXPECT_TRUE(preference_file_damaged());
  EXPECT_EQ(ZAV_Preference_write_file(&set), 1);
  EXPECT_EQ(read_file(prf()), installed.bytes);
  EXPECT_FALSE(preference_file_damaged());
}

// Neither file: 12201 and the defaults of resources/default_preferences.txt
// compiled in (text on white, LEN 2000000), never an all-zero set.
TEST_F(PreferenceFileTest, NoFileAtAllGivesTheCompiledTable) {
  PreferenceSet set;
  int result = 1;
  EXPECT_EQ(read(set, &result),
            "MSG 12201: ZAV Preference file open error (for reading).\\nin ZAV_Preference_read_file().\n");
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(set.has_parts());
  EXPECT_FALSE(preference_file_damaged());  // no user file to keep
  const Bytes b = encoded(set);
  const auto u32 = [&b](std::size_t at) {
    return static_cast<std::uint32_t>(zav_bytes::get_i32(b.data(), at));
  };
  EXPECT_EQ(u32(0), 1u);
  EXPECT_EQ(u32(392), 10u);
  EXPECT_EQ(u32(396), 0u);
  EXPECT_EQ(u32(400), 0x00FFFFFFu);
  EXPECT_EQ(u32(404), 2000000u);
  EXPECT_EQ(u32(3068), 0x00C0E0FFu);
  // An installed file of another length is passed over the same way.
  ASSERT_TRUE(write_file(installed_prf(), Bytes(3000, 7)));
  PreferenceSet again;
  EXPECT_NE(read(again).find("MSG 12201:"), std::string::npos);
  EXPECT_EQ(again.general->workingArrayLength, 2000000);
}

TEST_F(PreferenceFileTest, ReadOnlyFileIsReadButNotWritten) {
  PreferenceFile f;
  f.workingArrayLength(2000000);
  ASSERT_TRUE(write_file(prf(), f.bytes));
  ASSERT_EQ(::chmod(prf().c_str(), 0444), 0);
  PreferenceSet set;
  EXPECT_EQ(read(set), "");
  EXPECT_EQ(set.general->workingArrayLength, 2000000);
  set.general->workingArrayLength = 5;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ZAV_Preference_write_file(&set), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "MSG 12202: ZAV Preference file open error (for writing).\\nin ZAV_Preference_write_file().\n");
  EXPECT_EQ(read_file(prf()), f.bytes);
}

// A configuration folder that cannot be made (a file stands in its way).
TEST_F(PreferenceFileTest, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
  ASSERT_TRUE(QDir(dir_.path() + QStringLiteral("/config/zav")).removeRecursively());
  ASSERT_TRUE(write_file(dir_.path().toStdString() + "/config/zav", text_bytes("in the way")));
  PreferenceSet set;
  read(set);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ZAV_Preference_write_file(&set), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("MSG 12202:"), std::string::npos);
  EXPECT_EQ(read_file(dir_.path().toStdString() + "/config/zav"), text_bytes("in the way"));
  EXPECT_FALSE(QFileInfo::exists(dir_.path() + QStringLiteral("/bin/pref/ZAV_PREFERENCE.PRF")));
}

TEST_F(PreferenceFileTest, HeldFileIsNotWritten) {
  PreferenceFile f;
  ASSERT_TRUE(write_file(prf(), f.bytes));
  PreferenceSet set;
  read(set);
  set.general->showStartupTips = 1;
  HeldFile hold;
  ASSERT_TRUE(hold.open(QString::fromStdString(prf())));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ZAV_Preference_write_file(&set), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("MSG 12202:"), std::string::npos);
  hold.close();
  EXPECT_EQ(read_file(prf()), f.bytes);
  EXPECT_EQ(ZAV_Preference_write_file(&set), 1);
  EXPECT_EQ(read_file(prf())[0], 1);
  // Nothing but the file is left in the folder.
  EXPECT_EQ(
      QDir(dir_.path() + QStringLiteral("/config/zav/pref")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The keyword file: the user's own when there is one, else the installed
// one, which is never copied or written.
TEST_F(PreferenceFileTest, KeywordFileIsTheUsersWhenPresentElseTheInstalledOne) {
  const QString own = dir_.path() + QStringLiteral("/config/zav/pref/zavmodel.ini");
  const QString installed = dir_.path() + QStringLiteral("/share/zav/pref/zavmodel.ini");
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("share/zav/pref")));
  ASSERT_TRUE(write_file(installed.toStdString(), text_bytes("[Keywords]\n")));
  EXPECT_EQ(get_keyword_ini_path(), installed);
  EXPECT_FALSE(QFileInfo::exists(own));
  ASSERT_TRUE(write_file(own.toStdString(), text_bytes("[Mine]\n")));
  EXPECT_EQ(get_keyword_ini_path(), own);
  EXPECT_EQ(get_preference_file_path(), QString::fromStdString(prf()));
}

TEST(PreferenceSetLayout, NamedFieldsSitAtTheirOffsets) {
  PreferenceFile f;
  f.showStartupTips(1);
  f.textFontSize(10);
  f.textColor(0x00000000);
  f.textBackgroundColor(0x00FFFFFF);
  f.workingArrayLength(2000000);
  f.tempFolder("/tmp/zav");
  PreferenceSet set;
  set.decode(f.bytes.data(), f.bytes.size());
  EXPECT_EQ(set.general->showStartupTips, 1);
  EXPECT_EQ(set.general->textFontSize, 10);
  EXPECT_EQ(set.general->textBackgroundColor, 0x00FFFFFFu);
  EXPECT_EQ(set.general->workingArrayLength, 2000000);
  EXPECT_STREQ(set.general->tempFolder.data(), "/tmp/zav");
  // Fields of the other parts at their published offsets.
  f.put_i32(PreferenceFile::kAnalysis + 244, 2);   // factorRotation
  f.put_i32(PreferenceFile::kDiagrammer + 96, 1);  // parameterDocking
  f.put_i32(PreferenceFile::kBuildModel + 4, 1);   // showStartValueDialog
  set.decode(f.bytes.data(), f.bytes.size());
  EXPECT_EQ(set.analysis->factorRotation, 2);
  EXPECT_EQ(set.diagrammer->parameterDocking, 1);
  EXPECT_EQ(set.buildModel->showStartValueDialog, 1);
}
