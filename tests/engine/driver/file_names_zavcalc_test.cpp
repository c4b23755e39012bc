// File names read without quotes keep the case typed: the data file of
// hs9_cfa.zav named hs9.dat without quotes is read whether the file is
// hs9.dat, HS9.DAT or Hs9.Dat (the name as typed, then upper-cased, then the
// one file that matches without regard to case); with two such files and
// neither hs9.dat nor HS9.DAT the open error names both. An output named
// without quotes (/OUTPUT DATA=, /SAVE FILE=, the /SIMULATION data prefix)
// is created as typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zavcalc_fixture.h"

namespace zav::testing {
namespace {

// hs9_cfa.zav with `section` put before its /END.
std::string hs9_with(const std::string& section) {
  std::string text = folded_reference("hs9_cfa.zav");
  return text.insert(text.rfind("/END"), section);
}

std::string reference(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char* kChiSquare = "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM";

class FileNames : public Zavcalc {
 protected:
  // hs9_cfa.zav with its data file named without quotes.
  std::string unquoted() {
    std::string text = folded_reference("hs9_cfa.zav");
    const std::string quoted = "DATA='hs9.dat';";
    EXPECT_NE(text.find(quoted), std::string::npos);
    return text.replace(text.find(quoted), quoted.size(), "DATA=hs9.dat;");
  }
};

TEST_F(FileNames, AnUnquotedDataFileIsFoundInAnyCase) {
  const struct Case {
    const char* name;
    std::vector<std::string> files;
  } cases[] = {{"as typed", {"hs9.dat"}}, {"upper-cased", {"HS9.DAT"}}, {"another case", {"Hs9.Dat"}}};
  const std::string data = reference("hs9.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"hs9.dat", "HS9.DAT", "Hs9.Dat"}) fs::remove(dir_ / f);
    for (const std::string& f : c.files) write(f, data);
    write("m.zav", unquoted());
    const Result r = run({"IN=m.zav", "OUT=m.out"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> out = lines("m.out");
    EXPECT_GE(find_line(out, kChiSquare), 0);
    // The echo of the command file is as typed.
    EXPECT_GE(find_line(out, "     4   DATA=hs9.dat; VARIABLES=9; CASES=301; METHOD=ML; MATRIX=RAW;" +
                                 std::string(19, ' ')),
              0);
  }
}

TEST_F(FileNames, TwoFilesThatMatchAreNamedByTheOpenError) {
  const std::string data = reference("hs9.dat");
  write("Hs9.dat", data);
  write("hS9.dat", data);
  write("m.zav", unquoted());
  const Result r = run({"IN=m.zav", "OUT=m.out"});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> out = lines("m.out");
  const int at = find_line(out, "  INPUT FILE OPEN ERROR, PLEASE CHECK YOUR INPUT FILE NAME");
  ASSERT_GE(at, 0);
  const int names =
      find_line(out, "  hs9.dat: 2 FILES MATCH THIS NAME WITHOUT REGARD TO CASE, SO NONE IS READ:", at);
  ASSERT_GE(names, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(names) + 1], "    Hs9.dat");
  EXPECT_EQ(out[static_cast<std::size_t>(names) + 2], "    hS9.dat");
  EXPECT_LT(find_line(out, kChiSquare), 0);
}

TEST_F(FileNames, AnUnquotedOutputIsCreatedAsTyped) {
  write("hs9.dat", reference("hs9.dat"));
  write("m.zav", hs9_with("/OUTPUT\n DATA=out.dat; PARAMETERS;\n"));
  const Result r = run({"IN=m.zav", "OUT=m.out"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "out.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "OUT.DAT"));
  // /SAVE's file and the prefix of the simulated data files too (the
  // numbers and the extension the engine adds keep their spelling).
  write("s.zav", hs9_with("/SAVE\n FILE=saved.dat; CONTENT=RAW;\n"));
  EXPECT_EQ(run({"IN=s.zav", "OUT=s.out"}).status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "saved.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "SAVED.DAT"));
  write("sim.zav",
        "/TITLE\n simulated\n/SPECIFICATIONS\n CASES=100; VARIABLES=4; METHOD=ML;\n"
        "/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
        "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n/MATRIX\n1\n.56 1\n.48 .42 1\n.40 .35 .30 1\n"
        "/SIMULATION\n REPLICATIONS=2; DATA=mine; POPULATION=MATRIX; SAVE=SEPARATE;\n/END\n");
  EXPECT_EQ(run({"IN=sim.zav", "OUT=sim.out"}).status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "mine001.DAT"));
  EXPECT_TRUE(fs::exists(dir_ / "mine002.DAT"));
  EXPECT_FALSE(fs::exists(dir_ / "MINE001.DAT"));
  // The default name keeps its own spelling.
  write("d.zav", hs9_with("/OUTPUT\n PARAMETERS;\n"));
  EXPECT_EQ(run({"IN=d.zav", "OUT=d.out"}).status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "ZAVOUT.DAT"));
}

}  // namespace
}  // namespace zav::testing
