// A run whose work array holds the estimation but not the report's
// matrices: the report says so and the job ends, instead of going on to
// later tests with no estimates or chi-square printed.
#include <fstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

const std::string kReference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ReportMemory : public Zavcalc {};

// hs9 with an LM test: at LEN=12000 the estimation fits and the report's
// slices do not (2 x 998 words short of them); at 14000 the results and the
// LM test's own memory warning are printed.
TEST_F(ReportMemory, ResultsThatCannotBePrintedEndTheJobWithAMessage) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.insert(job.find("/END"), "/LMTEST\n SET=PEE,GVF;\n");
  write("m.zav", job);
  write("hs9.dat", slurp(kReference + "hs9.dat"));
  ASSERT_EQ(run({"IN=m.zav", "OUT=m.out", "LEN=12000"}).status, 1);  // the job stopped
  const std::vector<std::string> out = lines("m.out");
  const int at = find_line(out, "  INSUFFICIENT MEMORY TO PRINT THE RESULTS, PROGRAM TERMINATED");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(at + 1)], "  AT LEAST      1996 MORE WORDS ARE NEEDED.");
  for (const std::string& line : out) {
    EXPECT_EQ(line.find("CHI-SQUARE ="), std::string::npos) << line;
    EXPECT_EQ(line.find("LAGRANGE MULTIPLIER"), std::string::npos) << line;
  }
  // 12000 + 1996 words are enough for the report.
  ASSERT_EQ(run({"IN=m.zav", "OUT=m.out", "LEN=13996"}).status, 0);
  const std::vector<std::string> enough = lines("m.out");
  EXPECT_LT(find_line(enough, "  INSUFFICIENT MEMORY TO PRINT THE RESULTS, PROGRAM TERMINATED"), 0);
  bool chi_square = false;
  for (const std::string& line : enough)
    chi_square = chi_square || line.find("CHI-SQUARE =") != std::string::npos;
  EXPECT_TRUE(chi_square);
}

}  // namespace
}  // namespace zav::testing
