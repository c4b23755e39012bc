// The standard window: lines and prompts reach standard output in the order
// written, mixed correctly with other stdio output, and replies are read
// whole from standard input. Each case runs in a child process whose
// standard streams are files, so the test's own output is left alone.
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zav {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `body` in a child whose standard input is `input` and whose standard
// output goes to a file; returns what the child wrote there.
template <class Body>
std::string in_child(const std::string& input, Body body) {
  const fs::path dir = fs::temp_directory_path() / ("zav_console_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path in_path = dir / "in", out_path = dir / "out";
  std::ofstream(in_path, std::ios::binary) << input;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(2);
    body();
    std::fflush(stdout);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string out = read_file(out_path);
  fs::remove_all(dir);
  return out;
}

TEST(ConsoleTest, StandardWindowWritesLinesAndPromptsInOrder) {
  const std::string out = in_child("", [] {
    Console console;
    console.write_line("FIRST LINE");
    std::fputs("[stdio]", stdout);
    console.write_prompt("Reply? ");
    console.write_line("");
    console.write_line(std::string("a\0b", 3));
  });
  EXPECT_EQ(out, std::string("FIRST LINE\n[stdio]Reply? \na\0b\n", 30));
}

TEST(ConsoleTest, StandardWindowReadsWholeReplies) {
  // One case per reply form: a CR LF end, a plain end, an empty line, a NUL
  // inside a line, a last line without its end; then the end of the input.
  const std::string out = in_child(std::string("first\r\nsecond\n\na\0b\nlast", 23), [] {
    Console console;
    std::string reply;
    while (console.read_reply(reply)) std::printf("<%zu:%s>", reply.size(), reply.c_str());
    std::printf("end%zu", reply.size());
  });
  EXPECT_EQ(out, "<5:first><6:second><0:><3:a><4:last>end0");
}

}  // namespace
}  // namespace zav
