// The chooser layer's headless answers and the private temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/choosers.h"
#include "platform/message_box.h"
#include "platform/private_temp_folder.h"

namespace {

// The queued answers live outside the fixture, so they are cleared on both sides of a test: an
// answer left unused here would otherwise be taken by the next chooser that runs headless.
class Choosers : public ::testing::Test {
 protected:
  void SetUp() override {
    set_headless(true);
    clear_chooser_answers();
  }
  void TearDown() override { clear_chooser_answers(); }
};

// One queue serves the save, open, colour and folder choosers, so the calls below have to follow
// the order of queueing. A cancel takes up a place in that order too, which is why four entries
// are pending.
TEST_F(Choosers, HeadlessTakeQueuedAnswersInOrderThenCancel) {
  queue_chooser_answer(QStringLiteral("/tmp/a.zvu"), 1);
  queue_chooser_cancel();
  // The explicit type selects the overload that queues a colour.
  queue_chooser_answer(std::uint32_t{0x00102030});
  queue_chooser_answer(QStringLiteral("/tmp/folder"));
  EXPECT_EQ(pending_chooser_answers(), 4);

  QString path;
  int filter = -1;
  ASSERT_TRUE(choose_save_file(ChooserRequest{}, &path, &filter));
  EXPECT_EQ(path, QStringLiteral("/tmp/a.zvu"));
  EXPECT_EQ(filter, 1);
  // Path still holds the first answer, so it is emptied to let the check after the cancelled open
  // show that nothing was written to it.
  path.clear();
  EXPECT_FALSE(choose_open_file(ChooserRequest{}, &path));
  EXPECT_TRUE(path.isEmpty());
  std::uint32_t colour = 0;
  ASSERT_TRUE(choose_colour(0, &colour));
  EXPECT_EQ(colour, 0x00102030u);
  QString folder;
  ASSERT_TRUE(choose_folder(QString(), &folder));
  EXPECT_EQ(folder, QStringLiteral("/tmp/folder"));
  // Nothing queued: every chooser is cancelled.
  EXPECT_FALSE(choose_open_file(ChooserRequest{}, &path));
  EXPECT_FALSE(choose_folder(QString(), &folder));
  EXPECT_FALSE(choose_colour(0, &colour));
}

TEST(PrivateTempFolder, IsMadeOnceForTheOwnerAloneAndRemovedWithItsFiles) {
  const QString dir = private_temp_folder();
  ASSERT_FALSE(dir.isEmpty());
  EXPECT_EQ(private_temp_folder(), dir);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const QString scratch = private_temp_path(QStringLiteral("TAVOBODY&&.TMP"));
  EXPECT_EQ(QFileInfo(scratch).absolutePath(), dir);
  QFile f(scratch);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  // The folder now holds a file, so removing it has to delete its contents first.
  f.close();
  remove_private_temp_folder();
  EXPECT_FALSE(QDir(dir).exists());
  // Removal also forgets the folder, so the next call makes a usable one again, and this one needs
  // its own removal.
  const QString again = private_temp_folder();
  EXPECT_FALSE(again.isEmpty());
  remove_private_temp_folder();
}

}  // namespace
