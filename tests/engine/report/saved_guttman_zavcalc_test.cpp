// Guttman items in the /SAVE file through zavcalc: /GUTTMAN VAR=V2 with
// three items cuts V2's z-score (population standard deviation) at -3, 0
// and 3. The test computes the z-scores itself from hs9.dat
// (tests/data/reference/hs9.dat, 301 cases); plain python offline gives
// mean 6.0880399, standard deviation 1.1754930, z from -3.265 to 2.690, so
// the items hold 300, 129 and 0 ones.
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav {
namespace {

using testing::find_prefix;

const std::string kReference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";

// Extraction stops at the first token that is not a number, so a blank line gives an empty vector
// and stray text shortens the row, which the size check on each saved row then catches.
std::vector<double> numbers(const std::string& line) {
  std::istringstream fields(line);
  std::vector<double> row;
  for (double x; fields >> x;) row.push_back(x);
  return row;
}

// For a string of blanks only, find_last_not_of returns npos; adding 1 wraps it to 0, so the whole
// string is erased. Leading blanks stay and still count in the comparison.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class SavedGuttman : public testing::Zavcalc {};

TEST_F(SavedGuttman, ItemsCutTheZScoreOfTheListedVariable) {
  std::ifstream in(kReference + "hs9.dat");
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  write("hs9.dat", data);
  // The equations use three of the nine variables read, so the saved file holds 3 raw columns plus
  // 3 items, the 6 variables expected in the listing.
  const auto report = run_job(
      "/TITLE\n guttman items\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW; "
      "METHOD=ML;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = 1;\n"
      " E1 TO E3 = *;\n/GUTTMAN\n VAR=V2; ITEMS=3;\n/SAVE\n FILE='gu.txt'; TYPE=TEXT; GU=YES;\n/END\n");
  const int at = find_prefix(report, " CONTENT = RAW DATA, INCLUDING BINARIES");
  ASSERT_NE(at, -1);
  const std::vector<std::string> listing = {
      "",
      " CONTINUOUS VARIABLES GENERATE GUTTMAN SCALE BINARY (0-1) VARIABLES,",
      " USING RANGE = ( -3.0000,  3.0000):",
      "   V2 GENERATES  3 VARIABLES,   V2B1   THROUGH   V2B3",
      "",
      " THERE ARE     6 VARIABLES ON THE FILE."};
  ASSERT_GE(report.size(), at + 1 + listing.size());
  for (std::size_t k = 0; k < listing.size(); ++k) EXPECT_EQ(trimmed(report[at + 1 + k]), listing[k]) << k;

  std::vector<std::vector<double>> x;
  // eof is only set by a failed or final read, so a trailing newline yields one extra empty line;
  // the emptiness check drops it.
  for (std::istringstream d(data); !d.eof();) {
    std::string line;
    std::getline(d, line);
    if (!numbers(line).empty()) x.push_back(numbers(line));
  }
  ASSERT_EQ(x.size(), 301u);
  double mean = 0, ss = 0;
  for (const auto& row : x) mean += row[1] / 301.0;
  for (const auto& row : x) ss += (row[1] - mean) * (row[1] - mean);
  // The divisor is the number of cases, 301, not 300.
  const double sd = std::sqrt(ss / 301.0);

  const auto saved = lines("gu.txt");
  ASSERT_EQ(saved.size(), 302u);
  EXPECT_EQ(saved[0], "V1 V2 V3 V2B1 V2B2 V2B3");
  int ones[3] = {0, 0, 0};
  for (std::size_t c = 0; c < x.size(); ++c) {
    const auto row = numbers(saved[c + 1]);
    ASSERT_EQ(row.size(), 6u) << saved[c + 1];
    EXPECT_NEAR(row[1], x[c][1], 1e-6);
    const double z = (x[c][1] - mean) / sd;
    const double cut[3] = {-3, 0, 3};
    for (int k = 0; k < 3; ++k) {
      // The items are cumulative and a cut belongs to the upper side: z = 1 gives 1, 1, 0, while z
      // = -3.265 gives 0, 0, 0.
      EXPECT_EQ(row[3 + k], z >= cut[k] ? 1.0 : 0.0) << "case " << c + 1 << " item " << k + 1;
      ones[k] += row[3 + k] == 1.0;
    }
  }
  EXPECT_EQ(ones[0], 300);
  EXPECT_EQ(ones[1], 129);
  EXPECT_EQ(ones[2], 0);
}

}  // namespace
}  // namespace zav
