// The /OUTPUT technical data file and the /SAVE data files through zavcalc:
// PATH3 in closed form (a = .5, b = .4, variances 1, .75, .84, N = 200;
// standard errors sqrt(2 phi^2 / 199), sqrt(.75 / 199), sqrt(.84 / 199))
// and RAW10's data sheet and text files (byte layout of the data sheet,
// 1PE10.3 forms as gfortran writes them).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "../driver/zavcalc_fixture.h"
#include "technical_lines.h"

namespace {

using zav::testing::find_line;
using zav::testing::Zavcalc;
namespace fs = std::filesystem;

// Returns the whole file as one string; a file that cannot be opened gives an empty one.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string path3(const std::string& output) {
  return "/TITLE\n PATH3: a chain of three variables\n/SPECIFICATIONS\n"
         " CASES=200; VARIABLES=3; METHOD=ML; MATRIX=COVARIANCE;\n"
         "/EQUATIONS\n V2 = *V1 + E2;\n V3 = *V2 + E3;\n/VARIANCES\n V1 = *;\n E2 TO E3 = *;\n"
         "/OUTPUT\n " +
         output + "\n/MATRIX\n 1\n .5 1\n .3 .4 1\n/END\n";
}

TEST_F(Zavcalc, Path3TechnicalDataFile) {
  write("x.zav", path3("PARAMETERS; STANDARD ERRORS; SS; DATA='path3.dat';"));
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto f = lines("path3.dat");
  ASSERT_EQ(f.size(), 19u);
  EXPECT_EQ(f[0], "ANALYSIS USING METHOD = ML" + std::string(13, ' '));
  EXPECT_EQ(f[1].substr(0, 8), "       3");
  // The estimates in the order Phi (V1, E2, E3), Gamma, Beta.
  zav::testing::expect_technical_line(f[14], {1.0, 0.75, 0.84, 0.5, 0.4}, 1e-5);
  // The standard errors in the same order; for the variance of E2, sqrt(2 x .75^2 / 199) =
  // .0751882.
  zav::testing::expect_technical_line(f[15], {0.1002509, 0.0751882, 0.0842108, 0.0613909, 0.0649700}, 1e-5);
  // The standardized solution: variances of 1, then the paths V2,V1, V2,E2 and V3,E3, then Beta. A
  // standardized error path is the root of the error variance, sqrt(.75) = .8660254.
  zav::testing::expect_technical_line(f[16], {1, 1, 1, 0.5, 0.8660254, 0.9165151, 0.4}, 1e-5);
  // The standard deviations of V2 and V3, followed on the next line by those of V1, E2 and E3.
  zav::testing::expect_technical_line(f[17], {1, 1}, 1e-5);
  zav::testing::expect_technical_line(f[18], {1, 0.8660254, 0.9165151}, 1e-5);
  const auto zvp = lines("path3.zvp");
  ASSERT_GE(zvp.size(), 2u);
  // The companion file takes the data file's name with .zvp in place of .dat. It names the
  // independent variables, then the dependent ones, in fields of five columns.
  EXPECT_EQ(zvp[0], "   V1   E2   E3");
  EXPECT_EQ(zvp[1], "   V2   V3");
}

TEST_F(Zavcalc, TechnicalFileInAFolder) {
  // The folder is made before the run. Its name has a dot while the file name has none, so the
  // .zvp ending must be added to "run" and not put in place of the folder's ".d/run".
  std::filesystem::create_directories(dir_ / "out.d");
  write("x.zav", path3("PARAMETERS; DATA='./out.d/run';"));
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.d" / "run"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.d" / "run.zvp"));
}

// poldem: 20 Phi, 4 Gamma, 7 Beta estimates; line 18 holds the seven Beta
// coefficients of the reference estimates (poldem_sem_ml.estimates.csv);
// the covariance of the F3,F2 (31) and F2,F1 (23) estimates is negative
// (-0.0027 at the reference estimates and their information matrix).
TEST_F(Zavcalc, PoldemEstimatesAndInverse) {
  const fs::path ref = fs::path(ZAV_TEST_SOURCE_DIR) / ".." / ".." / "data" / "reference";
  fs::copy_file(ref / "poldem.dat", dir_ / "poldem.dat");
  std::string zav = read_file(ref / "poldem_sem.zav");
  // The new paragraph goes in front of the last /END. If the reference file could not be read,
  // rfind finds nothing and replace throws, which fails the test.
  zav.replace(zav.rfind("/END"), 4, "/OUTPUT\n PARAMETERS; INVERSE; DATA='pd.dat';\n/END");
  write("x.zav", zav);
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto f = lines("pd.dat");
  // 18 lines come before the inverse, which takes 31 rows of 4 lines: 142 lines in all.
  ASSERT_GE(f.size(), 18u + 31u * 4u);
  const double beta[7] = {1.2567463, 1.0577165, 1.2647864, 1.1856968, 1.2795124, 1.2659475, 0.8373444};
  const auto b = zav::testing::technical_fields(f[17]);
  ASSERT_EQ(b.size(), 7u);
  // The tolerance is relative: about 1.3e-4 for the first coefficient and 0.8e-4 for the last.
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(b[k], beta[k], 1e-4 * beta[k]);
  // Row 31 of the inverse: lines 139-142 (4 lines a row of 31), entry 23.
  std::vector<double> row;
  // Row 31 starts after 30 rows of 4 lines, at index 18 + 120 = 138.
  for (int l = 0; l < 4; ++l)
    for (double v : zav::testing::technical_fields(f[18 + 30 * 4 + l])) row.push_back(v);
  ASSERT_EQ(row.size(), 31u);
  EXPECT_LT(row[22], 0.0);
}

// Ten cases of V1, V2 and V3. The tests below replace pieces of this text by exact match, so its
// spacing matters.
const char* kRaw10Data =
    "1.0 12.5 -0.5\n2.0 11.0 0.5\n3.0 14.0 1.5\n4.0 13.0 0.0\n5.0 15.5 2.0\n"
    "6.0 12.0 1.0\n7.0 16.0 2.5\n8.0 14.5 1.5\n9.0 13.5 3.0\n10.0 17.0 2.0\n";

// The RAW10 command file with the given keywords in its /SAVE paragraph.
std::string raw10(const std::string& save) {
  return "/TITLE\n RAW10\n/SPECIFICATIONS\n CASES=10; VARIABLES=3; METHOD=ML; MATRIX=RAW; DATA='raw10.dat';\n"
         "/EQUATIONS\n V3 = *V1 + *V2 + E3;\n/VARIANCES\n V1 TO V2 = *;\n E3 = *;\n/COVARIANCES\n V1,V2 = "
         "*;\n"
         "/SAVE\n " +
         save + "\n/END\n";
}

TEST_F(Zavcalc, Raw10DataSheet) {
  write("raw10.dat", kRaw10Data);
  write("x.zav", raw10("FILE='r.zvd';"));
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const std::string b = read("r.zvd");
  ASSERT_EQ(b.size(), 595u);
  EXPECT_EQ(b.substr(78, 19), "ZOZAZUZAR   ZAVW602");
  std::int32_t kind = 0;
  // Copied byte by byte because the fields sit at offsets that need not suit the type's alignment:
  // 259 is not a multiple of 8. The bytes are read in the machine's own order.
  std::memcpy(&kind, b.data() + 116, 4);
  EXPECT_EQ(kind, 2);
  double v = 0.0;
  std::memcpy(&v, b.data() + 259, 8);
  // The value of V1 in the first case.
  EXPECT_EQ(v, 1.0);
  const auto out = lines("x.out");
  EXPECT_NE(find_line(out, " TYPE    = ZAV"), -1);
  EXPECT_NE(find_line(out, " CONTENT = RAW DATA"), -1);
  EXPECT_NE(find_line(out, " THERE ARE     3 VARIABLES ON THE FILE."), -1);
}

TEST_F(Zavcalc, Raw10TextFile) {
  write("raw10.dat", kRaw10Data);
  write("x.zav", raw10("FILE='r.txt'; TYPE=TEXT; DECIMAL=3;"));
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto f = lines("r.txt");
  // One line of labels and ten cases.
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f[0], "V1 V2 V3");
  // Trailing zeros and a zero exponent are dropped: 12.5 is 1.250E+01 and becomes 1.25E+01, while
  // 1.0 is 1.000E+00 and becomes "1.".
  EXPECT_EQ(f[1], "1. 1.25E+01 -5.E-01");
  const auto out = lines("x.out");
  EXPECT_NE(find_line(out, " VARIABLE LABELS ARE ON THE FIRST  1 LINE(S)."), -1);
  EXPECT_NE(find_line(out, " EACH CASE OF DATA TAKES  1 LINE(S)."), -1);
}

// Incomplete cases are held sorted by missing-data pattern; the saved raw
// data still come out in input order, a missing value as "*".
TEST_F(Zavcalc, Raw10PairwiseTextFileInInputOrder) {
  std::string data = kRaw10Data;
  // Case 2 loses V2 and case 5 loses V3, which makes three patterns with the complete cases. Both
  // replaced pieces are 12 characters long.
  data.replace(data.find("2.0 11.0 0.5"), 12, "2.0 * 0.5");
  data.replace(data.find("5.0 15.5 2.0"), 12, "5.0 15.5 *");
  write("raw10.dat", data);
  std::string zav = raw10("FILE='r.txt'; TYPE=TEXT; DECIMAL=3;");
  zav.replace(zav.find("MATRIX=RAW;"), 11, "MATRIX=RAW;\n MISSING=PAIR;");
  write("x.zav", zav);
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto f = lines("r.txt");
  ASSERT_EQ(f.size(), 11u);
  const struct {
    std::size_t line;
    const char* text;
  } expected[] = {{1, "1. 1.25E+01 -5.E-01"},
                  {2, "2. * 5.E-01"},
                  {3, "3. 1.4E+01 1.5"},
                  {5, "5. 1.55E+01 *"},
                  {10, "1.E+01 1.7E+01 2."}};
  for (const auto& e : expected) EXPECT_EQ(f[e.line], e.text) << "line " << e.line;
}

}  // namespace
