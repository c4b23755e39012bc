// The engine's files through zavcalc: inputs are never outputs, inputs
// that are not regular files end the run at once, the null device as the
// command file creates nothing, and a refused allocation is reported in
// the report as well as in the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "zavcalc_fixture.h"

namespace zav {
namespace {

using testing::find_line;
using testing::Zavcalc;
namespace fs = std::filesystem;

const char* kData = "2 3 1\n4 5 3\n3 4 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 4\n3 4 2\n6 6 5\n";

std::string job(const std::string& data = "d.dat") {
  return "/TITLE\n THREE MEASURES\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=3; CASES=10; MATRIX=RAW;\n"
         "/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
         "/VARIANCES\n F1 = *;\n E1 TO E3 = *;\n/END\n";
}

class RunFiles : public Zavcalc {};

// Done when: each of the three leaves the command file and the data as
// they were and says why.
TEST_F(RunFiles, InputsAreNeverOutputs) {
  write("d.dat", kData);
  write("m.zav", job());
  write("model.log", job());
  const struct {
    std::vector<std::string> args;
    const char* why;
    const char* report;  // the report that is written instead, if any
    int status;          // 2: the run could not start (no report)
  } cases[] = {
      {{"IN=m.zav", "OUT=m.zav"}, " is the command file; it is not written over.", nullptr, 2},
      {{"IN=./m.zav", "OUT=m.zav"}, " is the command file; it is not written over.", nullptr, 2},
      {{"IN=model.log"}, " is the command file; the report is ", "model.log.log", 0},
      {{"IN=m.zav", "OUT=d.dat"}, " *** THE REPORT IS NOT WRITTEN: ", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const testing::Result r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.why), std::string::npos) << r.out;
    EXPECT_EQ(read("m.zav"), job());
    EXPECT_EQ(read("model.log"), job());
    EXPECT_EQ(read("d.dat"), kData);
    std::vector<std::string> expected = {"d.dat", "m.zav", "model.log"};
    if (c.report != nullptr) expected.push_back(c.report);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    if (c.report != nullptr) {
      EXPECT_NE(read(c.report).find("THREE MEASURES"), std::string::npos) << r.out;
      fs::remove(dir_ / c.report);
    }
  }
}

// A saved file that names the data is not written, and the window says
// which file and why.
TEST_F(RunFiles, SavedFilesNamingAnInputAreRefusedInTheWindow) {
  write("d.dat", kData);
  const std::string with_saves = job().substr(0, job().size() - 5);
  // The save file that cannot be opened stops the job with its ERROR
  // (exit status 1); the technical data file is only left out.
  const struct {
    const char* section;
    int status;
  } cases[] = {{"/SAVE\n FILE='d.dat'; FSCORE=REG; TYPE=TEXT;\n", 1},
               {"/OUTPUT\n PARAMETERS; DATA='d.dat';\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    write("m.zav", with_saves + c.section + "/END\n");
    const testing::Result r = run({"IN=m.zav", "OUT=m.out"});
    EXPECT_EQ(r.status, c.status);
    const std::size_t at = r.out.find(" *** THE FILE IS NOT WRITTEN: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("d.dat IS AN INPUT OF THIS RUN.", at), std::string::npos) << r.out;
    EXPECT_EQ(read("d.dat"), kData);
  }
}

// A FIFO as IN= or DATA= ends the run at once with the reason (nothing
// writes to the FIFO, so a blocking open would hang this test).
TEST_F(RunFiles, FifosAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  const testing::Result in = run({"IN=pipe", "OUT=p.out"});
  EXPECT_NE(in.out.find(" Fatal error: incorrect input model file "), std::string::npos) << in.out;
  EXPECT_NE(in.out.find("pipe: IT IS A FIFO (A PIPE), NOT A REGULAR FILE"), std::string::npos) << in.out;
  EXPECT_FALSE(fs::exists(dir_ / "p.out"));

  write("m.zav", job("pipe"));
  // The data file refused: an error of the job.
  ASSERT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 1);
  const std::vector<std::string> report = lines("m.out");
  const int at = find_line(report, "  INPUT FILE OPEN ERROR, PLEASE CHECK YOUR INPUT FILE NAME");
  ASSERT_NE(at, -1);
  EXPECT_EQ(report[at + 1], "  pipe: IT IS A FIFO (A PIPE), NOT A REGULAR FILE");
}

// The null device as the command file: the "NO PROGRAM INPUT" report goes
// to the window and no file is made, beside the device or here.
TEST_F(RunFiles, TheNullDeviceAsCommandFileCreatesNoFile) {
  struct stat st {};
  if (::stat("/dev/null.log", &st) == 0 && S_ISREG(st.st_mode)) fs::remove("/dev/null.log");
  const testing::Result r = run({"IN=/dev/null"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("NO PROGRAM INPUT"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists("/dev/null.log"));
  EXPECT_EQ(files(), std::vector<std::string>{});
  // With OUT= the report is that file.
  ASSERT_EQ(run({"IN=/dev/null", "OUT=n.out"}).status, 0);
  EXPECT_NE(read("n.out").find("NO PROGRAM INPUT"), std::string::npos);
}

// Under a 1.5 GB address-space limit the 4 GB work array of LEN=999999999
// is refused before anything of the run has happened: the report of an
// earlier run of that name stays byte for byte, the window names LEN and
// the words and bytes asked for, and the run ends with status 2.
TEST_F(RunFiles, ARefusedAllocationLeavesTheEarlierReport) {
#if defined(ZAV_SANITIZED_ZAVCALC)
  // The address sanitizer reserves terabytes of address space for its shadow
  // memory, so no program of that build starts under an address-space limit;
  // the run against the optimised zavcalc takes this case.
  if (exe_ == ZAVCALC_PATH) GTEST_SKIP() << "an address-space limit cannot be set for a sanitizer build";
#endif
  write("d.dat", kData);
  write("m.zav", job());
  ASSERT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
  const std::string earlier = read("m.out");
  const std::vector<std::string> before = files();
  const std::string cmd = "cd '" + dir_.string() + "' && ulimit -v 1500000 && '" + exe_ +
                          "' IN=m.zav OUT=m.out LEN=999999999 </dev/null 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int st = ::pclose(p);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << st;
  EXPECT_NE(out.find(" Cannot allocate memory: LEN=999999999 asks for 999999999 words of 4 bytes, "
                     "3999999996 bytes, more than this machine gives the run."),
            std::string::npos)
      << out;
  EXPECT_EQ(read("m.out"), earlier);
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace zav
