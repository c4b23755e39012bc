// Runs that fail as a user's runs fail: a syntax error in the command
// file, a data file that does not exist, a model that does not converge.
// Each ends with its message in the report and exit status 0, and leaves
// no file behind but the report.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;
using Zavcalc = zav::testing::Zavcalc;

std::string example(const std::string& name) {
  std::ifstream in(std::string(ZAV_EXAMPLES_DIR) + "/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string with(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(Zavcalc, FailedRunsSayWhyAndLeaveOnlyTheReport) {
  const std::string model = example("hs9_cfa.zav");
  ASSERT_NE(model.find("METHOD=ML;"), std::string::npos);
  struct Case {
    std::string text;
    std::vector<std::string> message;  // consecutive report lines
    int status = 0;                    // 1: the job ended on its error
  } cases[] = {
      {with(model, "METHOD=ML;", "METHOD=ML; BOGUS=3;"), {" *** ERROR IN SPECIFICATION SECTION"}, 1},
      {with(model, "hs9.dat", "nothere.dat"),
       {"", "", "  INPUT FILE OPEN ERROR, PLEASE CHECK YOUR INPUT FILE NAME"},
       1},
      {with(model, "CONVERGENCE=0.000001;", "CONVERGENCE=0.000001; ITERATIONS=3;"),
       {" ** NOTE: DO NOT TRUST THIS OUTPUT.  ITERATIVE PROCESS HAS NOT CONVERGED.  MAXIMUM NUMBER OF "
        "ITERATIONS WAS "
        "REACHED. **"}},
  };
  write("hs9.dat", example("hs9.dat"));
  for (const Case& c : cases) {
    write("m.zav", c.text);
    const auto r = run({"IN=m.zav", "OUT=m.out"});
    EXPECT_EQ(r.status, c.status);
    const auto out = lines("m.out");
    int at = find_line(out, c.message.back());
    ASSERT_GE(at, static_cast<int>(c.message.size()) - 1) << c.message.back();
    for (std::size_t k = 0; k < c.message.size(); ++k)
      EXPECT_EQ(out[at - (c.message.size() - 1) + k], c.message[k]);
    EXPECT_EQ(out[out.size() - 5], "1");
    EXPECT_EQ(files(), (std::vector<std::string>{"hs9.dat", "m.out", "m.zav"}));
    std::filesystem::remove(dir_ / "m.out");
  }
}

}  // namespace
