// The project transfer on small projects made here: which members are
// copied, which are refused and why, what is asked before a file is
// replaced, and that a failure leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_size_limit.h"
#include "console_ui.h"
#include "transfer.h"

namespace fs = std::filesystem;

namespace {

// Most tests hand transfer_project a source project, a destination and a RecordingUi, then compare
// the resulting files with the source and the recorded messages with exact texts. The fixture
// rebuilds the same source tree for each test in a temporary folder named after the process id, so
// a test may change it freely. The command-line tests take another path: run_zavshell starts the
// program named by the ZAVSHELL environment variable through the shell and returns its exit status
// and error output. Projects are written by write_project in the binary layout the transfer reads,
// with backslashes in the member names.
struct Record {
  int32_t type;
  std::string name;
};

void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A project file: a 32-byte header, then one 428-byte record per member
// (type at 0, name at 290, zero-terminated when it is shorter than 138).
void write_project(const fs::path& p, const std::vector<Record>& records,
                   const std::string& signature = "1234554321") {
  // The signature overwrites the start of a zeroed header, so the default ten characters are
  // followed by a zero byte, while "1234554321X" puts an X at offset 10. It must not be longer
  // than 32 bytes.
  std::string bytes(32, '\0');
  std::memcpy(bytes.data(), signature.data(), signature.size());
  for (const Record& r : records) {
    std::string rec(428, '\0');
    std::memcpy(rec.data(), &r.type, 4);
    // The name field runs from 290 to the record's end (290 + 138 = 428). A name of 138 bytes or
    // more fills it and leaves no terminating zero; anything longer is cut.
    std::memcpy(rec.data() + 290, r.name.data(), std::min<std::size_t>(r.name.size(), 138));
    bytes += rec;
  }
  write_file(p, bytes);
}

// Records every box and answers questions from a queue (No when empty).
class RecordingUi : public zavshell::TransferUi {
 public:
  void box(const std::string& caption, const std::string& text) override {
    shown.push_back(caption + ": " + text);
  }
  // The question is recorded before it is answered, so a test sees it even when the queue is
  // empty. Each call uses up one answer.
  bool ask(const std::string& caption, const std::string& text) override {
    shown.push_back(caption + ": " + text);
    if (answers.empty()) return false;
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  // Boxes and questions share this list in call order, so a size of 1 after a box also proves that
  // nothing was asked.
  std::vector<std::string> shown;
  std::deque<bool> answers;
};

// Returns files and folders relative to root, or an empty list when root does not exist. Sorting
// is needed because directory iteration has no fixed order.
std::vector<fs::path> tree(const fs::path& root) {
  std::vector<fs::path> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root));
  std::sort(out.begin(), out.end());
  return out;
}

class ProjectTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    t = fs::temp_directory_path() / ("zavshell_test_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(t);
    fs::create_directories(t);
    // The project sits two folders deep so that "..\shared\y.zvd" resolves to a/shared/y.zvd, a
    // real file outside the project's own folder but still inside t.
    src = t / "a/b/p.zvw";
    write_file(t / "a/b/data/x.zvd", "x data");
    write_file(t / "a/b/data/s.zvd", "s data");
    write_file(t / "a/b/data/deep/w.zvd", std::string(3000, 'w'));
    write_file(t / "a/shared/y.zvd", "y data");
    write_project(src, {{0, "data\\x.zvd"},
                        {14, "data\\s.zvd"},
                        {5, "data\\deep\\w.zvd"},
                        {0, "..\\shared\\y.zvd"},
                        {3, "C:\\abs\\z.zvd"},
                        {0, "gone.zvd"}});
  }
  void TearDown() override { fs::remove_all(t); }
  fs::path t, src;
};

TEST_F(ProjectTransfer, CopiesMembersInsideTheNewFolderAndListsTheOthers) {
  RecordingUi ui;
  // Neither n nor n/m exists yet, so the transfer has to create both.
  ASSERT_TRUE(zavshell::transfer_project(src, t / "n/m/q.zvw", ui));
  EXPECT_EQ(read_file(t / "n/m/q.zvw"), read_file(src));
  EXPECT_EQ(read_file(t / "n/m/data/x.zvd"), "x data");
  EXPECT_EQ(read_file(t / "n/m/data/deep/w.zvd"), std::string(3000, 'w'));
  // Type 14 is not copied, "..\" would leave the folder, the drive-letter
  // name and the missing member name no file.
  std::vector<fs::path> expected = {"m",      "m/data", "m/data/deep", "m/data/deep/w.zvd", "m/data/x.zvd",
                                    "m/q.zvw"};
  // Comparing the whole tree also catches a file that should not have been copied, which checks on
  // single files would miss.
  EXPECT_EQ(tree(t / "n"), expected);
  ASSERT_EQ(ui.shown.size(), 1u);
  // Only the member that exists but falls outside is reported; the type 14 member, the
  // drive-letter name and the missing file are passed over without a word.
  EXPECT_EQ(ui.shown[0],
            "Transfer Project: These member files were not copied:\n"
            "..\\shared\\y.zvd (outside the new project's folder)");
  // rfind with position 0 only tests the start of the name: it returns 0 for a name beginning with
  // ".zavshell" and npos for one such as "n". The search is in t because n itself was new.
  for (auto& e : fs::directory_iterator(t)) EXPECT_NE(e.path().filename().string().rfind(".zavshell", 0), 0u);
}

TEST_F(ProjectTransfer, AsksBeforeReplacingAndNoWritesNothing) {
  RecordingUi first;
  ASSERT_TRUE(zavshell::transfer_project(src, t / "n/m/q.zvw", first));
  // The target now differs from its source, so both a wrong overwrite and a missing one show up in
  // the content.
  write_file(t / "n/m/data/x.zvd", "changed");
  auto before = fs::last_write_time(t / "n/m/data/x.zvd");

  RecordingUi no;
  // The empty answer queue makes ask return false, which the transfer reports as false.
  EXPECT_FALSE(zavshell::transfer_project(src, t / "n/m/q.zvw", no));
  ASSERT_EQ(no.shown.size(), 1u);
  // Members come in record order and the project file last. The refused y.zvd is not mentioned,
  // and after No the list of members not copied is not shown either.
  EXPECT_EQ(no.shown[0], "Transfer Project: These files will be replaced:\n" +
                             (t / "n/m/data/x.zvd").string() + "\n" + (t / "n/m/data/deep/w.zvd").string() +
                             "\n" + (t / "n/m/q.zvw").string() + "\nReplace them?");
  EXPECT_EQ(read_file(t / "n/m/data/x.zvd"), "changed");
  EXPECT_EQ(fs::last_write_time(t / "n/m/data/x.zvd"), before);

  RecordingUi yes;
  // One Yes has to cover all three files, since a second question would find the queue empty and
  // get No.
  yes.answers = {true};
  EXPECT_TRUE(zavshell::transfer_project(src, t / "n/m/q.zvw", yes));
  EXPECT_EQ(read_file(t / "n/m/data/x.zvd"), "x data");
  for (auto& e : fs::directory_iterator(t / "n/m"))
    EXPECT_NE(e.path().filename().string().rfind(".zavshell", 0), 0u);
}

TEST_F(ProjectTransfer, RefusesTheSourceAndABadHeader) {
  const std::string project = read_file(src);
  fs::create_directories(t / "link");
  fs::create_symlink(t / "a/b", t / "link/b");
  // Three spellings of the source: with a "." component, through a symlinked folder, and as a
  // folder, where the project's own name is added to give a/b/p.zvw again.
  for (const fs::path& dest : {t / "a/b/./p.zvw", t / "link/b/p.zvw", t / "a/b"}) {
    SCOPED_TRACE(dest);
    RecordingUi ui;
    EXPECT_FALSE(zavshell::transfer_project(src, dest, ui));
    EXPECT_EQ(ui.shown,
              std::vector<std::string>{"Invalid Project Name: An identical new project is not allowed"});
    EXPECT_EQ(read_file(src), project);
  }
  // Seen from t, the member name leads to the existing a/b/data/x.zvd, so there would be something
  // to copy if the header were accepted.
  write_project(t / "bad.zvw", {{0, "a\\b\\data\\x.zvd"}}, "1234554321X");
  RecordingUi ui;
  EXPECT_FALSE(zavshell::transfer_project(t / "bad.zvw", t / "n/q.zvw", ui));
  EXPECT_EQ(ui.shown, std::vector<std::string>{"Read File Error: The source project is not a project file."});
  // The header is rejected before any folder is made for the destination.
  EXPECT_FALSE(fs::exists(t / "n"));
  RecordingUi none;
  EXPECT_FALSE(zavshell::transfer_project(t / "none.zvw", t / "n/q.zvw", none));
  EXPECT_EQ(none.shown, std::vector<std::string>{"Open File Error: Failed to open the source project."});
}

TEST_F(ProjectTransfer, AMemberThatIsItsOwnTargetIsLeftAlone) {
  struct stat before {};
  // The inode would change if the file were replaced by a new one, and the modification time if it
  // were rewritten in place; the content alone would show neither.
  ASSERT_EQ(::stat((t / "a/b/data/x.zvd").c_str(), &before), 0);
  RecordingUi ui;
  // The new project goes beside the old one under another name, so each relative member name
  // resolves to the very file it would be copied from.
  ASSERT_TRUE(zavshell::transfer_project(src, t / "a/b/q.zvw", ui));
  struct stat after {};
  ASSERT_EQ(::stat((t / "a/b/data/x.zvd").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(read_file(t / "a/b/data/x.zvd"), "x data");
  ASSERT_EQ(ui.shown.size(), 1u);
  // y.zvd lies outside a/b, yet it is listed as the same file, so that reason takes precedence
  // over the folder check.
  EXPECT_EQ(ui.shown[0],
            "Transfer Project: These member files were not copied:\n"
            "data\\x.zvd (the same file)\n"
            "data\\deep\\w.zvd (the same file)\n"
            "..\\shared\\y.zvd (the same file)");
  EXPECT_EQ(read_file(t / "a/b/q.zvw"), read_file(src));
}

TEST_F(ProjectTransfer, ASymlinkOutOfTheNewFolderIsNotFollowed) {
  fs::create_directories(t / "out");
  fs::create_directories(t / "n/m");
  // The link makes n/m/data/x.zvd look like a path inside the new folder while it really leads to
  // t/out.
  fs::create_symlink(t / "out", t / "n/m/data");
  RecordingUi ui;
  // Refused members do not fail the transfer: the result is true even though no member could be
  // copied.
  ASSERT_TRUE(zavshell::transfer_project(src, t / "n/m/q.zvw", ui));
  EXPECT_TRUE(fs::is_empty(t / "out"));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0],
            "Transfer Project: These member files were not copied:\n"
            "data\\x.zvd (outside the new project's folder)\n"
            "data\\deep\\w.zvd (outside the new project's folder)\n"
            "..\\shared\\y.zvd (outside the new project's folder)");
}

TEST_F(ProjectTransfer, AFailedCopyLeavesNothing) {
  // Raises this member to 102400 bytes, above the 10240-byte limit set below. The project file (32
  // + 6 * 428 = 2600 bytes) and x.zvd stay under it, so the failure comes only after x.zvd, the
  // earlier record, had its turn.
  write_file(t / "a/b/data/deep/w.zvd", std::string(100 * 1024, 'w'));
  RecordingUi ui;
  {
    // The inner block ends the limit object's life before the checks run.
    zav_fixture::FileSizeLimit limit(10 * 1024);
    EXPECT_FALSE(zavshell::transfer_project(src, t / "n/m/q.zvw", ui));
  }
  EXPECT_EQ(ui.shown,
            std::vector<std::string>{
                "Transfer Project: The project was not transferred: data\\deep\\w.zvd cannot be copied."});
  // The folders made for the destination must go as well, not just the files in them.
  EXPECT_FALSE(fs::exists(t / "n"));
  for (auto& e : fs::directory_iterator(t)) EXPECT_NE(e.path().filename().string().rfind(".zavshell", 0), 0u);

  // Into an existing folder too: nothing of the project appears.
  fs::create_directories(t / "e");
  {
    zav_fixture::FileSizeLimit limit(10 * 1024);
    EXPECT_FALSE(zavshell::transfer_project(src, t / "e/q.zvw", ui));
  }
  // A folder that was there before the transfer is kept, but empty.
  EXPECT_TRUE(fs::is_empty(t / "e"));
}

TEST_F(ProjectTransfer, NamesWithBlanksAndAFullLengthName) {
  std::string long_name = "data\\" + std::string(133, 'L');  // 138 bytes, no zero byte
  write_file(t / "a/b/my data/a b.zvd", "blanks");
  write_file(t / "a/b/data" / std::string(133, 'L'), "long");
  // Replaces the fixture's project. Type 302 is copied and type -1 is not, although data/x.zvd
  // exists on disk.
  write_project(src, {{0, "my data\\a b.zvd"}, {302, long_name}, {-1, "data\\x.zvd"}});
  RecordingUi ui;
  ASSERT_TRUE(zavshell::transfer_project(src, t / "n m/q p.zvw", ui));
  EXPECT_EQ(read_file(t / "n m/my data/a b.zvd"), "blanks");
  EXPECT_EQ(read_file(t / "n m/data" / std::string(133, 'L')), "long");
  EXPECT_FALSE(fs::exists(t / "n m/data/x.zvd"));
  // A member skipped for its type is not reported, so no box appears at all.
  EXPECT_TRUE(ui.shown.empty());
}

// The command line: a folder as DEST keeps the project's name, the
// question reads stdin, and the statuses say what happened.
int run_zavshell(const std::string& args, const std::string& input, std::string& err) {
  const char* program = std::getenv("ZAVSHELL");
  // Without the variable nothing is run and err keeps its old value; the -1 then fails the
  // callers' status checks.
  if (!program) return -1;
  fs::path in = fs::temp_directory_path() / ("zavshell_in_" + std::to_string(::getpid()));
  fs::path errf = in.string() + ".err";
  write_file(in, input);
  // The arguments go to the shell unquoted, so callers put paths in single quotes. Input comes
  // from a file, which means an empty input gives end of file at the question.
  std::string cmd = std::string(program) + " " + args + " <" + in.string() + " 2>" + errf.string();
  int status = std::system(cmd.c_str());
  err = read_file(errf);
  fs::remove(in);
  fs::remove(errf);
  // std::system returns a wait status, not an exit code. A program ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ProjectTransfer, CommandLine) {
  std::string err;
  fs::create_directories(t / "n");
  const std::string args = "transfer '" + src.string() + "' '" + (t / "n").string() + "'";
  // The status is 0 although y.zvd was refused, in line with the true result of transfer_project.
  EXPECT_EQ(run_zavshell(args, "", err), 0) << err;
  EXPECT_EQ(read_file(t / "n/p.zvw"), read_file(src));
  EXPECT_NE(err.find("Transfer Project: These member files were not copied:\n..\\shared\\y.zvd"),
            std::string::npos);
  // The files now exist, so the same command asks; No gives status 1, and the missing arguments
  // further down give 2.
  EXPECT_EQ(run_zavshell(args, "n\n", err), 1);
  EXPECT_NE(err.find("\nReplace them? [y/N] "), std::string::npos) << err;
  EXPECT_EQ(run_zavshell(args, "yes\n", err), 0) << err;
  EXPECT_EQ(run_zavshell("transfer", "", err), 2);
}

// A new user's transfer as a run, to a project path two new levels deep.
TEST_F(ProjectTransfer, CommandLineToANewProjectPath) {
  std::string err;
  const fs::path q = t / "n/m/q.zvw";
  const std::string args = "transfer '" + src.string() + "' '" + q.string() + "'";
  EXPECT_EQ(run_zavshell(args, "", err), 0) << err;
  EXPECT_EQ(read_file(q), read_file(src));
  EXPECT_EQ(read_file(t / "n/m/data/x.zvd"), "x data");
  EXPECT_EQ(read_file(t / "n/m/data/deep/w.zvd"), std::string(3000, 'w'));
  const std::vector<fs::path> expected = {
      "m", "m/data", "m/data/deep", "m/data/deep/w.zvd", "m/data/x.zvd", "m/q.zvw"};
  EXPECT_EQ(tree(t / "n"), expected);
  EXPECT_NE(err.find("Transfer Project: These member files were not copied:\n"
                     "..\\shared\\y.zvd (outside the new project's folder)\n"),
            std::string::npos)
      << err;

  const auto before = fs::last_write_time(t / "n/m/data/x.zvd");
  EXPECT_EQ(run_zavshell(args, "n\n", err), 1);
  EXPECT_NE(
      err.find("Transfer Project: These files will be replaced:\n" + (t / "n/m/data/x.zvd").string() + "\n" +
               (t / "n/m/data/deep/w.zvd").string() + "\n" + q.string() + "\nReplace them? [y/N] "),
      std::string::npos)
      << err;
  EXPECT_EQ(fs::last_write_time(t / "n/m/data/x.zvd"), before);
  EXPECT_EQ(run_zavshell(args, "y\n", err), 0) << err;

  write_project(t / "bad.zvw", {{0, "a\\b\\data\\x.zvd"}}, "1234554321X");
  EXPECT_EQ(
      run_zavshell("transfer '" + (t / "bad.zvw").string() + "' '" + (t / "o/q.zvw").string() + "'", "", err),
      1);
  // The whole error output is compared, so any extra line would fail the test.
  EXPECT_EQ(err, "Read File Error: The source project is not a project file.\n");
  EXPECT_FALSE(fs::exists(t / "o"));
}

}  // namespace
