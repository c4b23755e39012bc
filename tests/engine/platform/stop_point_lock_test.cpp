// The stop point of the long loops and the lock of a report's name, in
// process: a stop point runs the unit table's safe point only after a stop
// signal, only while a handler is set and only on the thread that set it;
// the lock file is held by one owner at a time and removed with the lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/report_lock.h"
#include "platform/stop_signals.h"
#include "platform/units.h"

namespace zav {
namespace {

namespace fs = std::filesystem;

TEST(StopPoint, RunsTheSafePointOnceAfterASignalOnTheHandlersThread) {
  install_stop_signals();
  UnitTable units;
  int stops = 0;
  units.set_stop_handler([&stops] { ++stops; });
  stop_point();
  EXPECT_EQ(stops, 0) << "no signal yet";

  ::raise(SIGTERM);
  ASSERT_TRUE(stop_requested());
  // Another thread's stop point leaves the request for the main thread.
  std::thread([] { stop_point(); }).join();
  EXPECT_EQ(stops, 0);
  EXPECT_TRUE(stop_requested());
  stop_point();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(stop_requested());
  stop_point();
  EXPECT_EQ(stops, 1);

  // Without a handler the request waits for a record write.
  units.set_stop_handler([&stops] { ++stops; });
  units.set_stop_handler(nullptr);
  ::raise(SIGINT);
  stop_point();
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(stop_requested());
  clear_stop_request();
}

TEST(StopPoint, AGoneTableIsNotCalled) {
  install_stop_signals();
  int stops = 0;
  {
    UnitTable units;
    units.set_stop_handler([&stops] { ++stops; });
  }
  ::raise(SIGHUP);
  stop_point();
  EXPECT_EQ(stops, 0);
  clear_stop_request();
}

class ReportLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("report_lock_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(ReportLockTest, OneHolderAtATimeAndTheFileGoesWithTheLock) {
  const std::string report = path("m.out");
  EXPECT_EQ(ReportLock::lock_path(report), path(".m.out.zavlock"));
  ReportLock first, second;
  ASSERT_EQ(first.take(report), ReportLock::Outcome::Taken);
  EXPECT_TRUE(fs::exists(path(".m.out.zavlock")));
  // A second open file description of the same file is refused, in this
  // process as in another; it names the holder.
  EXPECT_EQ(second.take(report), ReportLock::Outcome::Held);
  EXPECT_EQ(second.holder(), static_cast<long>(::getpid()));
  EXPECT_FALSE(second.held());
  // Another report's name is another lock.
  ReportLock other;
  EXPECT_EQ(other.take(path("n.out")), ReportLock::Outcome::Taken);
  first.release();
  EXPECT_FALSE(fs::exists(path(".m.out.zavlock")));
  EXPECT_EQ(second.take(report), ReportLock::Outcome::Taken);
  second.release();
  other.release();
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ReportLockTest, AnUnlockedFileLeftByAKilledRunIsTakenAndRemoved) {
  std::ofstream(path(".m.out.zavlock")) << "999999999\n";
  {
    ReportLock lock;
    ASSERT_EQ(lock.take(path("m.out")), ReportLock::Outcome::Taken);
  }
  EXPECT_FALSE(fs::exists(path(".m.out.zavlock")));
}

TEST_F(ReportLockTest, NoLockWhereNoneCanBeMadeSafely) {
  ReportLock lock;
  // A folder that does not exist: the report's own open says so.
  EXPECT_EQ(lock.take(path("none/m.out")), ReportLock::Outcome::NotTaken);
  // A device is written in place; nothing is made beside it.
  EXPECT_EQ(lock.take("/dev/null"), ReportLock::Outcome::NotTaken);
  EXPECT_FALSE(fs::exists("/dev/.null.zavlock"));
  // A link planted at the lock's name is not followed.
  std::ofstream(path("victim")) << "keep\n";
  fs::create_symlink(path("victim"), path(".m.out.zavlock"));
  EXPECT_EQ(lock.take(path("m.out")), ReportLock::Outcome::NotTaken);
  std::ifstream in(path("victim"));
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep");
  EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace zav
