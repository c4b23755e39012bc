#include "shell/startup_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include "../desk_test_support.h"
#include "common/preference_set.h"
#include "platform/modal_dialog.h"

namespace {

using desk_test::DeskTest;

// Starts zavdesk on a preference file asking for the start-up dialog.
class StartupDialogTest : public DeskTest {
 protected:
  void SetUp() override {
    zav_fixture::PreferenceFile prefs;
    prefs.showStartupTips(1);
    prefs.workingArrayLength(2000000);
    desk_test::application();
    if (damaged_)
      ASSERT_TRUE(zav_fixture::write_file(desk_test::preference_path().toStdString(), kDamaged));
    else
      desk_test::write_preferences(prefs);
    write_default_preferences_ = false;
    // Whenever a start-up dialog runs (headless, through run_modal): tick
    // the box (if asked), press OK. Spare drivers show a second offer.
    clear_dialog_drivers();
    for (int i = 0; i < 3; ++i)
      queue_dialog_driver([this](QDialog& d) {
        auto* dialog = dynamic_cast<dlgZAVStartup*>(&d);
        if (!dialog) return;
        ++shown_;
        titles_ << dialog->windowTitle();
        if (tick_) dialog->check_box()->click();
        dialog->accept();
      });
    DeskTest::SetUp();
  }
  void TearDown() override {
    clear_dialog_drivers();
    DeskTest::TearDown();
  }
  // Runs the event loop until the first paint has offered the dialog.
  void wait_for_first_paint() {
    for (int i = 0; i < 200 && frame()->m_bFirstPaint; ++i) desk_test::process_events();
    for (int i = 0; i < 50; ++i) desk_test::process_events();
  }

  static inline const zav_fixture::Bytes kDamaged = zav_fixture::Bytes(1000, 0x11);
  bool damaged_ = false;
  bool tick_ = true;
  int shown_ = 0;
  QStringList titles_;
};

TEST_F(StartupDialogTest, ShownOnceAndDoNotDisplayWritesZero) {
  frame()->show();
  wait_for_first_paint();
  EXPECT_FALSE(frame()->m_bFirstPaint);
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(titles_.value(0), QStringLiteral("ZAV 6.3 for Linux Startup"));
  const zav_fixture::Bytes bytes = zav_fixture::read_file(desk_test::preference_path().toStdString());
  ASSERT_EQ(bytes.size(), 3344u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(thePreferences->general->showStartupTips, 0);

  // Another paint shows nothing more; the next start shows none.
  frame()->update();
  desk_test::process_events();
  EXPECT_EQ(shown_, 1);
  CZAVTavoApp next;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(next.InitInstance({}));
  testing::internal::GetCapturedStderr();
  for (int i = 0; i < 50; ++i) desk_test::process_events();
  EXPECT_EQ(shown_, 1);
}

// A damaged user file is kept: the start-up dialog's OK changes only the set
// in memory (the preference sheet's OK alone replaces the file).
class DamagedPreferencesStartupTest : public StartupDialogTest {
 protected:
  void SetUp() override {
    damaged_ = true;
    StartupDialogTest::SetUp();
  }
};

TEST_F(DamagedPreferencesStartupTest, StartupDialogOkLeavesTheDamagedFile) {
  frame()->show();
  wait_for_first_paint();
  EXPECT_NE(startup_messages_.find("MSG 12201:"), std::string::npos);
  EXPECT_EQ(shown_, 1);  // the compiled defaults ask for it
  EXPECT_EQ(thePreferences->general->showStartupTips, 0);
  EXPECT_EQ(zav_fixture::read_file(desk_test::preference_path().toStdString()), kDamaged);
}

TEST(StartupDialog, TwoClicksLeaveThePreferenceAsItWas) {
  desk_test::application();
  std::int32_t tips = 1;
  dlgZAVStartup dialog;
  dialog.m_pShowStartupTips = &tips;
  dialog.show();
  EXPECT_FALSE(dialog.check_box()->isChecked());
  dialog.check_box()->click();
  EXPECT_EQ(tips, 0);
  dialog.check_box()->click();
  EXPECT_EQ(tips, 1);
}

}  // namespace
