// The unit table: statuses, record reads, unformatted frames, scratch files.
#include "platform/units.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zav {
namespace {

namespace fs = std::filesystem;

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zav_units_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) { return (dir_ / name).string(); }
  std::string text(const char* name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The files of the test folder, by name.
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

// A process number that is not in use: a child that has ended and been
// waited for.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(UnitsTest, OldNeedsAnExistingFile) {
  UnitTable units;
  EXPECT_FALSE(units.open(8, path("none.zav"), UnitStatus::Old));
  EXPECT_FALSE(units.is_open(8));
  EXPECT_FALSE(fs::exists(path("none.zav")));
}

TEST_F(UnitsTest, RecordsAreStrippedAndPadded) {
  {
    std::ofstream f(path("m.zav"), std::ios::binary);
    f << "/TITLE\r\n"
      << "abc\x1a\n"
      << "0123456789012345678901234567890123456789012345678901234567890123456789012345678"
      << "9XYZ\n"
      << "last";
  }
  UnitTable units;
  ASSERT_TRUE(units.open(8, path("m.zav"), UnitStatus::Old));
  std::string rec;
  ASSERT_TRUE(units.read_record(8, rec));
  EXPECT_EQ(rec, "/TITLE" + std::string(74, ' '));
  ASSERT_TRUE(units.read_record(8, rec));
  EXPECT_EQ(rec, "abc" + std::string(77, ' '));
  std::string line;
  ASSERT_EQ(units.read_line(8, line), RecordRead::Ok);
  EXPECT_EQ(line.size(), 83u);
  ASSERT_EQ(units.read_line(8, line), RecordRead::Ok);  // a last record without a line end
  EXPECT_EQ(line, "last");
  EXPECT_EQ(units.read_line(8, line), RecordRead::End);
  units.rewind(8);
  EXPECT_EQ(units.read_line(8, line, 3), RecordRead::TooLong);
  EXPECT_EQ(line, "/TI");
  ASSERT_EQ(units.read_line(8, line), RecordRead::Ok);  // the rest of the long record was consumed
  EXPECT_EQ(line, "abc");
}

// A record keeps every byte up to its line end, a NUL included, and an
// empty record is a record, not the end of the file.
TEST_F(UnitsTest, RecordsKeepEveryByteAndEmptyRecordsCount) {
  {
    std::ofstream f(path("n.dat"), std::ios::binary);
    f << std::string("a\0b\n", 4) << "\n"
      << "x";
  }
  UnitTable units;
  ASSERT_TRUE(units.open(8, path("n.dat"), UnitStatus::Old));
  std::string line;
  ASSERT_EQ(units.read_line(8, line), RecordRead::Ok);
  EXPECT_EQ(line, std::string("a\0b", 3));
  ASSERT_EQ(units.read_line(8, line), RecordRead::Ok);
  EXPECT_EQ(line, "");
  ASSERT_EQ(units.read_line(8, line), RecordRead::Ok);
  EXPECT_EQ(line, "x");
  EXPECT_EQ(units.read_line(8, line), RecordRead::End);
}

TEST_F(UnitsTest, ClosedUnitsReadAsEndAndCloseQuietly) {
  UnitTable units;
  std::string line;
  EXPECT_EQ(units.read_line(44, line), RecordRead::End);
  units.close(44, CloseStatus::Delete);  // never opened: nothing happens
  units.write_line(44, "lost");          // nothing to write to: nothing happens
  EXPECT_EQ(units.name(44), "");
}

TEST_F(UnitsTest, UnknownOverwritesAndDeleteRemoves) {
  {
    std::ofstream f(path("o.out"));
    f << "old contents\n";
  }
  UnitTable units;
  ASSERT_TRUE(units.open(3, path("o.out"), UnitStatus::Unknown));
  units.write_line(3, " line");
  EXPECT_EQ(units.name(3), fs::absolute(path("o.out")).lexically_normal().string());
  units.close(3, CloseStatus::Keep);
  std::ifstream in(path("o.out"));
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, " line\n");
  ASSERT_TRUE(units.open(21, path("o.zvi"), UnitStatus::Unknown));
  units.close(21, CloseStatus::Delete);
  EXPECT_FALSE(fs::exists(path("o.zvi")));
}

// A result file is written beside its target and put in place when it is
// kept: until then, and for good when it is abandoned, the target holds
// its old content, and no temporary is left either way.
TEST_F(UnitsTest, ResultFilesAreReplacedNeverTruncated) {
  std::ofstream(path("r.out")) << "old report\n";
  ::chmod(path("r.out").c_str(), 0640);
  UnitTable units;
  ASSERT_TRUE(units.open(3, path("r.out"), UnitStatus::Unknown));
  units.write_line(3, " new report");
  units.flush(3);
  EXPECT_EQ(text("r.out"), "old report\n");
  EXPECT_NE(units.current_path(3), units.name(3));
  EXPECT_EQ(files().size(), 2u);  // the target and its temporary
  EXPECT_TRUE(units.close(3, CloseStatus::Keep));
  EXPECT_EQ(text("r.out"), " new report\n");
  EXPECT_EQ(files(), std::vector<std::string>{"r.out"});
  struct stat st {};
  ASSERT_EQ(::stat(path("r.out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions

  ASSERT_TRUE(units.open(3, path("r.out"), UnitStatus::Unknown));
  units.write_line(3, " half a report");
  units.abandon(3);
  EXPECT_EQ(text("r.out"), " new report\n");
  EXPECT_EQ(files(), std::vector<std::string>{"r.out"});

  // APPEND keeps the old records in the replaced file.
  ASSERT_TRUE(units.open(4, path("r.out"), UnitStatus::Append));
  units.write_line(4, " more");
  EXPECT_EQ(text("r.out"), " new report\n");
  units.close(4);
  EXPECT_EQ(text("r.out"), " new report\n more\n");

  // A stopped run: the kept units are put in place, the others dropped.
  std::ofstream(path("s.dat")) << "old save\n";
  ASSERT_TRUE(units.open(3, path("r.out"), UnitStatus::Unknown));
  ASSERT_TRUE(units.open(12, path("s.dat"), UnitStatus::Unknown));
  units.write_line(3, " stopped");
  units.write_line(12, " half");
  units.abandon_all_except({3});
  EXPECT_EQ(text("r.out"), " stopped\n");
  EXPECT_EQ(text("s.dat"), "old save\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"r.out", "s.dat"}));
}

// A write that fails (a full disk) keeps the old file: the half-written one
// is never put in place.
TEST_F(UnitsTest, FailedWritesAreNotReportedAsKept) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // A device target is written in place (a rename must never replace it).
  UnitTable units;
  ASSERT_TRUE(units.open(13, "/dev/full", UnitStatus::Unknown));
  units.write_line(13, std::string(70000, 'x'));
  EXPECT_FALSE(units.close(13, CloseStatus::Keep));
  EXPECT_TRUE(fs::exists("/dev/full"));
}

// The temporaries of a run that was killed are removed when the next run
// opens the same target; those of a live process are not.
TEST_F(UnitsTest, StaleTemporariesGoWhenTheTargetIsOpenedAgain) {
  const std::string dead = ".r.out." + std::to_string(ended_process()) + ".1.zavtmp";
  const std::string live = ".r.out." + std::to_string(::getppid()) + ".1.zavtmp";
  std::ofstream(dir_ / dead) << "half";
  std::ofstream(dir_ / live) << "half";
  UnitTable units;
  ASSERT_TRUE(units.open(3, path("r.out"), UnitStatus::Unknown));
  units.close(3);
  EXPECT_EQ(files(), (std::vector<std::string>{live, "r.out"}));
}

// Private folders are named by their process, so a later run removes the
// folder of a run that was killed, and no other. They live in the user's
// own folder of the temporary folder, which is made private (mode 0700).
TEST_F(UnitsTest, StalePrivateFoldersAreRemoved) {
  const fs::path parent = fs::temp_directory_path() / ("zavcalc-" + std::to_string(::getuid()));
  UnitTable units;
  const std::string mine = units.private_dir();
  EXPECT_EQ(fs::path(mine).parent_path(), parent);
  EXPECT_EQ(fs::path(mine).filename().string().rfind("zavcalc." + std::to_string(::getpid()) + ".", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::lstat(parent.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const fs::path dead = parent / ("zavcalc." + std::to_string(ended_process()) + ".test01");
  fs::create_directories(dead);
  std::ofstream(dead / "scratch11_1.tmp") << "x";
  UnitTable::remove_stale_private_dirs();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::is_directory(mine));
}

// The user's folder has a name anyone can take first in a shared temporary
// folder: a link, a file, or a folder others may enter is not used, and
// the private folder goes into the temporary folder itself (where the
// stale folders are then looked for).
TEST_F(UnitsTest, AUsersFolderThatIsNotPrivateIsNotUsed) {
  const char* old_tmpdir = std::getenv("TMPDIR");
  const std::string saved = old_tmpdir != nullptr ? old_tmpdir : "";
  ::setenv("TMPDIR", dir_.c_str(), 1);
  const fs::path taken = dir_ / ("zavcalc-" + std::to_string(::getuid()));
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  enum Kind { Link, File, OpenFolder };
  for (Kind kind : {Link, File, OpenFolder}) {
    SCOPED_TRACE(kind);
    fs::remove_all(taken);
    if (kind == Link) fs::create_directory_symlink(elsewhere, taken);
    if (kind == File) std::ofstream(taken) << "x";
    if (kind == OpenFolder) {
      fs::create_directories(taken);
      ::chmod(taken.c_str(), 0755);
    }
    const fs::path dead = dir_ / ("zavcalc." + std::to_string(ended_process()) + ".test02");
    fs::create_directories(dead);
    {
      UnitTable units;
      const std::string mine = units.private_dir();
      EXPECT_EQ(fs::path(mine).parent_path(), dir_);
      EXPECT_TRUE(fs::is_directory(mine));
      UnitTable::remove_stale_private_dirs();
      EXPECT_FALSE(fs::exists(dead));
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
  fs::remove_all(taken);
  if (old_tmpdir != nullptr)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// Inputs are read-only regular files: a FIFO, a folder or a device is
// refused at once (a FIFO without a writer would block an open for ever);
// the null device reads as an empty file. No output may be opened on an
// input, by any of its names.
TEST_F(UnitsTest, InputsAreRegularFilesAndNeverOutputs) {
  std::ofstream(path("m.zav")) << "/TITLE\n";
  ::chmod(path("m.zav").c_str(), 0444);
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_directories(path("folder"));
  UnitTable units;
  ASSERT_TRUE(units.open(8, path("m.zav"), UnitStatus::Old));
  std::string line;
  EXPECT_EQ(units.read_line(8, line), RecordRead::Ok);
  EXPECT_EQ(line, "/TITLE");
  for (const char* name : {"pipe", "folder"}) {
    EXPECT_FALSE(units.open(9, path(name), UnitStatus::Old)) << name;
    EXPECT_FALSE(units.last_error().empty()) << name;
  }
  EXPECT_NE((units.open(9, path("pipe"), UnitStatus::Old), units.last_error()).find("FIFO"),
            std::string::npos);
  ASSERT_TRUE(units.open(9, "/dev/null", UnitStatus::Old));
  EXPECT_EQ(units.read_line(9, line), RecordRead::End);

  ::chmod(path("m.zav").c_str(), 0644);
  fs::create_directories(path("sub"));
  const std::string other_name = (fs::path(path("sub")) / ".." / "m.zav").string();
  EXPECT_TRUE(units.is_input(other_name));
  EXPECT_FALSE(units.open(3, other_name, UnitStatus::Unknown));
  EXPECT_FALSE(units.open(3, path("m.zav"), UnitStatus::Append));
  EXPECT_EQ(text("m.zav"), "/TITLE\n");
  // A file read outside the table (a data sheet) is noted as an input too;
  // a result file opened before that is not put in place over it.
  std::ofstream(path("d.zvd")) << "sheet";
  ASSERT_TRUE(units.open(3, path("d.zvd"), UnitStatus::Unknown));
  units.write_line(3, "report");
  units.note_input(path("d.zvd"));
  EXPECT_FALSE(units.close(3));
  EXPECT_EQ(text("d.zvd"), "sheet");
}

TEST_F(UnitsTest, UnformattedRecordsRoundTrip) {
  UnitTable units;
  ASSERT_TRUE(units.open(11, "", UnitStatus::Scratch, UnitForm::Unformatted));
  std::string scratch = units.name(11);
  EXPECT_EQ(fs::path(scratch).parent_path(), fs::path(units.private_dir()));
  const double a[3] = {1.5, -2.0, 1e300};
  units.write_unformatted(11, a, sizeof a);
  units.write_unformatted(11, nullptr, 0);  // an empty record
  units.rewind(11);
  double b[3] = {};
  EXPECT_EQ(units.read_unformatted(11, b, sizeof b), static_cast<long long>(sizeof a));
  EXPECT_EQ(b[0], 1.5);
  EXPECT_EQ(b[2], 1e300);
  std::vector<unsigned char> rec;
  EXPECT_TRUE(units.read_unformatted(11, rec));
  EXPECT_TRUE(rec.empty());
  EXPECT_FALSE(units.read_unformatted(11, rec));  // end of file
  units.close(11);
  EXPECT_FALSE(fs::exists(scratch));  // a scratch file is gone at close
}

// Records written after records were read go where the reading stopped,
// and records read after records were written follow them: the stream is
// positioned between input and output. The file's bytes are checked
// against the frames written by hand (4-byte length, the bytes, the length).
TEST_F(UnitsTest, UnformattedWritesAfterReadsGoWhereTheReadingStopped) {
  UnitTable units;
  ASSERT_TRUE(units.open(11, path("u.bin"), UnitStatus::Unknown, UnitForm::Unformatted));
  const std::int32_t one = 1, two = 2, three = 3, four = 4;
  ASSERT_TRUE(units.write_unformatted(11, &one, sizeof one));
  ASSERT_TRUE(units.write_unformatted(11, &two, sizeof two));
  ASSERT_TRUE(units.write_unformatted(11, &three, sizeof three));
  units.rewind(11);
  std::int32_t got = 0;
  ASSERT_EQ(units.read_unformatted(11, &got, sizeof got), 4);
  EXPECT_EQ(got, 1);
  // Over the second record, then the third is read after the write.
  ASSERT_TRUE(units.write_unformatted(11, &four, sizeof four));
  ASSERT_EQ(units.read_unformatted(11, &got, sizeof got), 4);
  EXPECT_EQ(got, 3);
  // At the end of the file after a read: the record is appended.
  ASSERT_TRUE(units.write_unformatted(11, &two, sizeof two));
  ASSERT_TRUE(units.close(11));
  std::string expected;
  for (std::int32_t v : {1, 4, 3, 2}) {
    const std::int32_t length = 4;
    expected.append(reinterpret_cast<const char*>(&length), 4);
    expected.append(reinterpret_cast<const char*>(&v), 4);
    expected.append(reinterpret_cast<const char*>(&length), 4);
  }
  EXPECT_EQ(text("u.bin"), expected);
}

// A record write says whether it reached the file: a full device fails at
// the write itself (the record is not left in a buffer), with the
// message naming the unit, its file and the C library's reason.
TEST_F(UnitsTest, FailedUnformattedWriteGivesTheIoErrorMessage) {
  UnitTable units;
  const double a[2] = {1.0, 2.0};
  const UnitWrite closed = units.write_unformatted(12, a, sizeof a);
  EXPECT_FALSE(closed);
  EXPECT_EQ(closed.message, "I/O ERROR WRITING UNIT 12: UNIT IS NOT OPEN");
  ASSERT_TRUE(units.open(11, "", UnitStatus::Scratch, UnitForm::Unformatted));
  const UnitWrite fine = units.write_unformatted(11, a, sizeof a);
  EXPECT_TRUE(fine);
  EXPECT_TRUE(fine.message.empty());
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ASSERT_TRUE(units.open(13, "/dev/full", UnitStatus::Unknown, UnitForm::Unformatted));
  const UnitWrite full = units.write_unformatted(13, a, sizeof a);
  EXPECT_FALSE(full);
  EXPECT_EQ(full.message, std::string("I/O ERROR WRITING UNIT 13, FILE /dev/full: ") + std::strerror(ENOSPC));
}

// Held records wait in the buffer and reach the file at the flush, in the
// order written; the hold ends there, and a read or rewind writes held
// records out first. Sizes: a frame is the 4-byte length, the bytes and
// the length again.
TEST_F(UnitsTest, HeldRecordsReachTheFileAtTheFlushInOrder) {
  UnitTable units;
  units.set_memory_limit(0);  // scratch units in their files from the start
  ASSERT_TRUE(units.open(11, "", UnitStatus::Scratch, UnitForm::Unformatted));
  const std::string file = units.name(11);
  units.hold_records(11);
  for (std::int32_t v : {1, 2, 3}) ASSERT_TRUE(units.write_unformatted(11, &v, sizeof v));
  EXPECT_EQ(fs::file_size(file), 0u);  // nothing has reached the file yet
  ASSERT_TRUE(units.flush_records(11));
  EXPECT_EQ(fs::file_size(file), 3u * 12u);
  const std::int32_t four = 4, five = 5;
  ASSERT_TRUE(units.write_unformatted(11, &four, sizeof four));  // no longer held
  EXPECT_EQ(fs::file_size(file), 4u * 12u);
  units.hold_records(11);
  ASSERT_TRUE(units.write_unformatted(11, &five, sizeof five));
  units.rewind(11);
  std::vector<std::int32_t> back;
  std::int32_t got = 0;
  while (units.read_unformatted(11, &got, sizeof got) == 4) back.push_back(got);
  EXPECT_EQ(back, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  std::string expected;
  for (std::int32_t v : back) {
    const std::int32_t length = 4;
    for (std::int32_t w : {length, v, length}) expected.append(reinterpret_cast<const char*>(&w), 4);
  }
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), expected);
  ASSERT_TRUE(units.close(11));
}

// A file that cannot take held records (a file size limit of 1,000 bytes,
// the limit's signal ignored): the failure is reported with the unit's
// message by the write whose bytes met it, by every later write while the
// records are held, and by the flush; the unit does not close as written.
// Records of 8,000 bytes: eight frames (64,064 bytes) fit the 65,536-byte
// buffer, the ninth does not, so the ninth write meets the limit. Records
// of 8 bytes (100 frames, 1,600 bytes) all fit: only the flush meets it.
TEST_F(UnitsTest, HeldRecordsThatFailAreReportedBeforeTheFileIsUsed) {
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < 1000)
    GTEST_SKIP() << "file size limit below the test's";
  struct Case {
    std::size_t bytes;
    int records;
    int first_failure;  // 0: none before the flush
  };
  const Case cases[] = {{8000, 12, 9}, {8, 100, 0}};
  auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit low = old;
  low.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    UnitTable units;
    units.set_memory_limit(0);  // scratch units in their files from the start
    ASSERT_TRUE(units.open(11, "", UnitStatus::Scratch, UnitForm::Unformatted));
    const std::string message =
        "I/O ERROR WRITING UNIT 11, FILE " + units.name(11) + ": " + std::strerror(EFBIG);
    units.hold_records(11);
    const std::vector<unsigned char> record(c.bytes, 7);
    int first = 0;
    for (int k = 1; k <= c.records; ++k) {
      const UnitWrite w = units.write_unformatted(11, record.data(), record.size());
      if (!w && first == 0) first = k;
      if (first != 0) {
        EXPECT_EQ(w.message, message) << "record " << k;
      }
    }
    EXPECT_EQ(first, c.first_failure);
    const UnitWrite flushed = units.flush_records(11);
    EXPECT_FALSE(flushed);
    EXPECT_EQ(flushed.message, message);
    EXPECT_FALSE(units.close(11));
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
}

// A result file that this table put in place and that nobody changed since
// is left as it is (same inode, no temporary) when it is replaced with the
// same bytes; other bytes, or a file changed meanwhile by someone else,
// replace it as always. Bytes are remembered from the second replacement.
TEST_F(UnitsTest, ResultFilesReplacedWithTheSameBytesAreLeftInPlace) {
  struct Step {
    const char* bytes;
    bool changed_outside;  // rewritten in place by another writer first
    bool left_in_place;
  };
  const Step steps[] = {
      {"one\n", false, false},            // made
      {"one\n", false, false},            // replaced; its bytes remembered
      {"one\n", false, true},             // the same bytes
      {"two\n", false, false},            // other bytes of the same length
      {"two\n", false, true},             // remembered from the last one
      {"a longer text\n", false, false},  // past the old length while written
      {"a longer text\n", true, false},   // changed by another writer first
      {"a longer text\n", false, true},   // remembered from the last one
      {"", false, false},                 // shorter
  };
  UnitTable units;
  auto inode = [&] {
    struct stat st {};
    return ::stat(path("s.zvp").c_str(), &st) == 0 ? st.st_ino : 0;
  };
  int k = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << ++k);
    if (s.changed_outside) {
      // Its bytes written again in place and its time set back an hour (a
      // copy that keeps times): the file is no longer the one put in place,
      // whatever the clock's granularity.
      {
        std::fstream f(path("s.zvp"), std::ios::in | std::ios::out | std::ios::binary);
        f << text("s.zvp");
      }
      fs::last_write_time(path("s.zvp"), fs::last_write_time(path("s.zvp")) - std::chrono::hours(1));
    }
    const auto before = inode();
    ASSERT_TRUE(units.open(3, path("s.zvp"), UnitStatus::Unknown));
    units.write_text(3, s.bytes);
    ASSERT_TRUE(units.close(3));
    EXPECT_EQ(text("s.zvp"), s.bytes);
    EXPECT_EQ(inode() == before, s.left_in_place);
    EXPECT_EQ(files(), std::vector<std::string>{"s.zvp"});  // no temporary left
  }
  // Abandoned, or closed with DELETE, while its bytes are held: the old
  // file stays, or goes.
  ASSERT_TRUE(units.open(3, path("s.zvp"), UnitStatus::Unknown));
  units.write_text(3, "other");
  units.abandon(3);
  EXPECT_EQ(text("s.zvp"), "");
  ASSERT_TRUE(units.open(3, path("s.zvp"), UnitStatus::Unknown));
  ASSERT_TRUE(units.close(3, CloseStatus::Delete));
  EXPECT_TRUE(files().empty());
  // A remembered file whose folder has gone is refused at the open, as
  // any file of a missing folder.
  fs::create_directories(path("sub"));
  const std::string sub = (dir_ / "sub" / "s.zvp").string();
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(units.open(3, sub, UnitStatus::Unknown));
    units.write_text(3, "one\n");
    ASSERT_TRUE(units.close(3));
  }
  fs::remove_all(path("sub"));
  EXPECT_FALSE(units.open(3, sub, UnitStatus::Unknown));
  EXPECT_EQ(units.last_error(), std::strerror(ENOENT));
}

// The frames of unformatted records, written by hand: the 4-byte
// little-endian length, the bytes, the length again.
std::string frames(const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) {
    const auto n = static_cast<std::uint32_t>(r.size());
    const char length[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                            static_cast<char>(n >> 24)};
    out.append(length, 4).append(r).append(length, 4);
  }
  return out;
}

std::string file_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scratch unit is held in memory: written, rewound, read back, stepped
// back over, written again after reads and positioned, it makes no file;
// asked for its file it writes there exactly the frames and lines written
// by hand, and its file goes at close.
TEST_F(UnitsTest, ScratchUnitsInMemoryMakeNoFile) {
  UnitTable units;
  ASSERT_TRUE(units.open(11, "", UnitStatus::Scratch, UnitForm::Unformatted));
  ASSERT_TRUE(units.open(12, "SIMZAV.DAT", UnitStatus::Scratch));
  EXPECT_EQ(units.name(12), units.private_path("SIMZAV.DAT"));
  EXPECT_TRUE(units.in_memory(11));
  EXPECT_TRUE(units.in_memory(12));
  for (const char* r : {"one", "two", "three"}) ASSERT_TRUE(units.write_unformatted(11, r, std::strlen(r)));
  units.rewind(11);
  std::vector<unsigned char> rec;
  ASSERT_TRUE(units.read_unformatted(11, rec));
  EXPECT_EQ(std::string(rec.begin(), rec.end()), "one");
  const long long second = units.tell(11);
  EXPECT_EQ(second, 11);
  // Over the second record, then the third is read after the write.
  ASSERT_TRUE(units.write_unformatted(11, "TWO", 3));
  ASSERT_TRUE(units.read_unformatted(11, rec));
  EXPECT_EQ(std::string(rec.begin(), rec.end()), "three");
  EXPECT_FALSE(units.read_unformatted(11, rec));  // end of file
  ASSERT_TRUE(units.seek(11, second));
  ASSERT_TRUE(units.read_unformatted(11, rec));
  EXPECT_EQ(std::string(rec.begin(), rec.end()), "TWO");

  units.write_line(12, " 1.0 2.0");
  units.write_line(12, " 3.0");
  units.rewind(12);
  std::string line;
  ASSERT_EQ(units.read_line(12, line), RecordRead::Ok);
  EXPECT_EQ(line, " 1.0 2.0");
  units.backspace(12);
  ASSERT_EQ(units.read_line(12, line), RecordRead::Ok);
  EXPECT_EQ(line, " 1.0 2.0");
  ASSERT_EQ(units.read_line(12, line), RecordRead::Ok);
  EXPECT_EQ(line, " 3.0");
  EXPECT_EQ(units.read_line(12, line), RecordRead::End);

  EXPECT_FALSE(fs::exists(units.name(11)));
  EXPECT_FALSE(fs::exists(units.name(12)));
  EXPECT_TRUE(fs::is_empty(units.private_dir()));
  // Asked for its file, the unit writes its bytes there and goes on in it.
  const std::string file = units.current_path(11);
  EXPECT_EQ(file, units.name(11));
  EXPECT_FALSE(units.in_memory(11));
  EXPECT_EQ(file_bytes(file), frames({"one", "TWO", "three"}));
  // At the end of the file: the record follows the others there.
  ASSERT_TRUE(units.seek(11, static_cast<long long>(frames({"one", "TWO", "three"}).size())));
  ASSERT_TRUE(units.write_unformatted(11, "four", 4));
  units.flush(11);
  EXPECT_EQ(file_bytes(file), frames({"one", "TWO", "three", "four"}));
  EXPECT_EQ(file_bytes(units.current_path(12)), " 1.0 2.0\n 3.0\n");
  ASSERT_TRUE(units.close(11));
  ASSERT_TRUE(units.close(12, CloseStatus::Delete));
  EXPECT_TRUE(fs::is_empty(units.private_dir()));
}

// Above the memory limit (all the table's units in memory together) the
// unit whose write passes it moves to its file, its earlier records first;
// the others stay in memory. Records of 20 bytes are 28-byte frames.
TEST_F(UnitsTest, ScratchUnitsMoveToTheirFilesAboveTheLimit) {
  struct Case {
    std::size_t limit;
    int first, second;  // records written to units 11 and 12, in turn
    bool first_in_memory, second_in_memory;
  };
  const Case cases[] = {
      {100, 3, 0, true, true},     // 84 bytes
      {100, 4, 0, false, true},    // 112: the fourth write moves unit 11
      {100, 2, 2, true, false},    // 56 + 56: unit 12's second write moves it
      {1000, 10, 10, true, true},  // 560
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.limit << " " << c.first << " " << c.second);
    UnitTable units;
    units.set_memory_limit(c.limit);
    ASSERT_TRUE(units.open(11, "", UnitStatus::Scratch, UnitForm::Unformatted));
    ASSERT_TRUE(units.open(12, "", UnitStatus::Scratch, UnitForm::Unformatted));
    std::vector<std::string> written[2];
    for (int k = 0; k < std::max(c.first, c.second); ++k)
      for (int u = 0; u < 2; ++u) {
        if (k >= (u == 0 ? c.first : c.second)) {
          continue;
        }
        const std::string r(20, static_cast<char>('a' + k + 10 * u));
        ASSERT_TRUE(units.write_unformatted(11 + u, r.data(), r.size()));
        written[u].push_back(r);
      }
    EXPECT_EQ(units.in_memory(11), c.first_in_memory);
    EXPECT_EQ(units.in_memory(12), c.second_in_memory);
    for (int u = 0; u < 2; ++u) {
      const std::string file = units.name(11 + u);
      EXPECT_EQ(fs::exists(file), !units.in_memory(11 + u));
      if (!units.in_memory(11 + u)) {
        EXPECT_EQ(file_bytes(file), frames(written[u]));
      }
      units.rewind(11 + u);
      std::vector<std::string> back;
      for (std::vector<unsigned char> rec; units.read_unformatted(11 + u, rec);)
        back.emplace_back(rec.begin(), rec.end());
      EXPECT_EQ(back, written[u]);
      ASSERT_TRUE(units.close(11 + u));
      EXPECT_FALSE(fs::exists(file));
    }
  }
}

// A unit that cannot move to its file fails the write that needed the
// file, with the unit's I/O error message and the system's reason: its
// folder gone, or a full file system (a file size limit of 1,000 bytes,
// the limit's signal ignored). A formatted unit whose bytes could not be
// written does not close as written.
TEST_F(UnitsTest, ScratchUnitsThatCannotMoveToTheirFilesFail) {
  const std::string record(600, 'x');
  {
    UnitTable units;
    units.set_memory_limit(1000);
    ASSERT_TRUE(units.open(11, "", UnitStatus::Scratch, UnitForm::Unformatted));
    ASSERT_TRUE(units.write_unformatted(11, record.data(), record.size()));
    const std::string message =
        "I/O ERROR WRITING UNIT 11, FILE " + units.name(11) + ": " + std::strerror(ENOENT);
    fs::remove_all(units.private_dir());
    const UnitWrite w = units.write_unformatted(11, record.data(), record.size());
    EXPECT_FALSE(w);
    EXPECT_EQ(w.message, message);
    fs::create_directories(units.private_dir());
  }
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < 1000)
    GTEST_SKIP() << "file size limit below the test's";
  auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit low = old;
  low.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  {
    UnitTable units;
    units.set_memory_limit(1000);
    ASSERT_TRUE(units.open(11, "", UnitStatus::Scratch, UnitForm::Unformatted));
    ASSERT_TRUE(units.open(12, "", UnitStatus::Scratch));
    ASSERT_TRUE(units.write_unformatted(11, record.data(), record.size()));
    // 1,216 bytes of frames: past the memory limit and the file's.
    const UnitWrite w = units.write_unformatted(11, record.data(), record.size());
    EXPECT_FALSE(w);
    EXPECT_EQ(w.message, "I/O ERROR WRITING UNIT 11, FILE " + units.name(11) + ": " + std::strerror(EFBIG));
    units.close(11);
    units.set_memory_limit(100);
    for (int k = 0; k < 3; ++k) units.write_line(12, record);
    EXPECT_FALSE(units.close(12));
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
}

TEST_F(UnitsTest, ByteStreamHasNoFrame) {
  UnitTable units;
  ASSERT_TRUE(units.open(25, path("b.zvd"), UnitStatus::Unknown, UnitForm::Unformatted));
  const std::int32_t kind = 2;
  const double big = 3.402823466E38;
  EXPECT_TRUE(units.write_bytes(25, &kind, sizeof kind));
  EXPECT_TRUE(units.write_bytes(25, "$$&&", 4));
  EXPECT_TRUE(units.write_bytes(25, &big, sizeof big));
  EXPECT_TRUE(units.write_bytes(25, nullptr, 0));
  units.close(25);
  std::ifstream in(path("b.zvd"), std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 16u);  // 4 + 4 + 8, nothing between or around them
  const std::vector<unsigned char> head = {2, 0, 0, 0, '$', '$', '&', '&'};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  double back = 0.0;
  std::memcpy(&back, bytes.data() + 8, sizeof back);
  EXPECT_EQ(back, big);
  EXPECT_FALSE(units.write_bytes(25, &kind, sizeof kind));  // closed unit
}

TEST_F(UnitsTest, SameFileByDeviceAndInode) {
  std::ofstream(path("one.txt")) << "x";
  std::ofstream(path("two.txt")) << "x";
  fs::create_directories(path("sub"));
  const std::string via_sub = (fs::path(path("sub")) / ".." / "one.txt").string();
  EXPECT_TRUE(UnitTable::same_file(path("one.txt"), via_sub));
  EXPECT_FALSE(UnitTable::same_file(path("one.txt"), path("two.txt")));
  EXPECT_FALSE(UnitTable::same_file(path("one.txt"), path("absent.txt")));
  EXPECT_FALSE(UnitTable::same_file("", path("one.txt")));
  std::error_code ec;
  fs::create_hard_link(path("one.txt"), path("link.txt"), ec);
  if (!ec) {
    EXPECT_TRUE(UnitTable::same_file(path("one.txt"), path("link.txt")));
  }
}

TEST_F(UnitsTest, PrivateFolderGoesWithTheTable) {
  std::string dir;
  {
    UnitTable units;
    dir = units.private_dir();
    EXPECT_TRUE(fs::is_directory(dir));
    std::ofstream(units.private_path("JUNK&&&.DAT")) << "x";
    UnitTable other;
    EXPECT_NE(other.private_dir(), dir);  // two runs never share one
  }
  EXPECT_FALSE(fs::exists(dir));
}

// BACKSPACE: after k reads of a formatted file, stepping back once makes
// the next read return record k again (record k - 1 when k passed the end).
TEST_F(UnitsTest, BackspaceStepsBackOverTheLastRecordRead) {
  struct Case {
    const char* text;
    int reads;
    const char* again;  // the record read after one step back
  };
  const Case cases[] = {
      {"/MATRIX\n1 2\n/MEANS\n", 3, "/MEANS"},
      {"/MATRIX\n1 2\n/MEANS\n", 1, "/MATRIX"},
      {"A\n\nB\n", 2, ""},     // an empty record is a record
      {"A\r\nB\r\n", 2, "B"},  // carriage returns stay part of the record
      {"A\nlast", 2, "last"},  // a last record without a line end
      {"A\nB\n", 3, "B"},      // after end of file: the last record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    {
      std::ofstream f(path("b.zav"), std::ios::binary);
      f << c.text;
    }
    UnitTable units;
    ASSERT_TRUE(units.open(5, path("b.zav"), UnitStatus::Old));
    std::string line;
    for (int k = 0; k < c.reads; ++k) units.read_line(5, line);
    units.backspace(5);
    ASSERT_EQ(units.read_line(5, line), RecordRead::Ok);
    EXPECT_EQ(line, c.again);
  }
  // At the start of the file and on a closed unit nothing happens.
  UnitTable units;
  ASSERT_TRUE(units.open(5, path("b.zav"), UnitStatus::Old));
  units.backspace(5);
  std::string line;
  units.read_line(5, line);
  EXPECT_EQ(line, "A");
  units.backspace(9);
}

}  // namespace
}  // namespace zav
