// The interface file's record writers and the model-statistics records.
#include "report/interface_file.h"

#include <gtest/gtest.h>

#include "report/model_statistics_records.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::ReportRun;

// Builds a 24-column line: the type left-aligned in 8, then both counts right-aligned in 8 each. A
// count may have at most eight digits, because the unsigned subtraction would wrap beyond that.
std::string type_line(const char* type, int rows, int cols) {
  std::string t = type;
  t.resize(8, ' ');
  std::string r = std::to_string(rows), c = std::to_string(cols);
  return t + std::string(8 - r.size(), ' ') + r + std::string(8 - c.size(), ' ') + c;
}

TEST(InterfaceFile, RealMatrixIsWrittenRowByRow) {
  ReportRun r;
  r.open_interface();
  // The matrix is stored by columns, so with three rows the first written row takes elements 0 and
  // 3, the values 1 and 4.
  const double v[6] = {1, 2, 3, 4, 5, 6};
  ZVIDBL(r.run, "M", v, 3, 2);
  EXPECT_EQ(r.interface_lines(),
            (std::vector<std::string>{">M", type_line("D", 3, 2), " 1.000000      4.000000    ",
                                      " 2.000000      5.000000    ", " 3.000000      6.000000    "}));
}

TEST(InterfaceFile, RealFieldsAsGfortranG13_7) {
  ReportRun r;
  r.open_interface();
  // The last value, 1.0e-120, is .1 times 10 to the -119; its three-digit exponent leaves no room
  // for the letter E. The -0.5 loses its leading zero for lack of width.
  const double v[4] = {1.0, -0.5, 0.0, 1.0e-120};
  ZVIDBL(r.run, "F", v, 1, 4);
  EXPECT_EQ(r.interface_lines()[2], " 1.000000     -.5000000      0.000000     0.1000000-119");
}

TEST(InterfaceFile, LongRowContinuesAfterTheLineLimit) {
  ReportRun r;
  r.open_interface();
  // The first value takes 13 characters and each further one 14 with its separating blank. After
  // 2340 values the line has 32759 characters, and the last value moves to a line of its own,
  // separator included.
  std::vector<double> v(2341, 1.0);
  ZVIDBL(r.run, "LONG", v.data(), 1, 2341);
  const auto lines = r.interface_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].size(), 13u + 2339u * 14u);
  EXPECT_EQ(lines[3], "  1.000000    ");
}

TEST(InterfaceFile, EmptyMatricesAndClosedFileWriteNothing) {
  ReportRun r;
  r.open_interface();
  const double v[1] = {1.0};
  // A zero in either dimension suppresses the whole record, including its name and type lines.
  ZVIDBL(r.run, "NONE", v, 0, 1);
  ZVIDBL(r.run, "NONE", v, 1, 0);
  ZVIALF(r.run, "NONE", "ABCDEFGH", 0);
  EXPECT_TRUE(r.interface_lines().empty());
  // A negative unit number switches the interface file off. The sign is turned back afterwards so
  // that the file can be read again.
  r.run.IOUNIT.interface = -r.run.IOUNIT.interface;
  ZVIDBL(r.run, "OFF", v, 1, 1);
  r.run.IOUNIT.interface = -r.run.IOUNIT.interface;
  EXPECT_TRUE(r.interface_lines().empty());
}

TEST(InterfaceFile, IntegersAndCells) {
  ReportRun r;
  r.open_interface();
  // The third number has nine digits and the fields are eight wide, so it comes out as eight
  // asterisks.
  const std::int32_t v[3] = {1, -1, 123456789};
  ZVIINT(r.run, "I", v, 1, 3);
  // The text is cut into cells of eight characters, written with one blank between them.
  ZVIALF(r.run, "C", "  V1,F1   V2,F1 ", 2);
  EXPECT_EQ(r.interface_lines(),
            (std::vector<std::string>{">I", type_line("I", 1, 3), "       1      -1********", ">C",
                                      type_line("C8", 1, 2), "  V1,F1    V2,F1 "}));
}

TEST(InterfaceFile, VariableListsSkipEmptyKinds) {
  ReportRun r;
  r.open_interface();
  testing::one_factor_group(r.run, 2);
  ZVIBEN1(r.run);
  EXPECT_EQ(r.interface_lines(),
            (std::vector<std::string>{">DEPENDENT V'S", type_line("I", 1, 2), "       1       2",
                                      ">INDEPENDENT F'S", type_line("I", 1, 1), "       1",
                                      ">INDEPENDENT E'S", type_line("I", 1, 2), "       1       2"}));
}

TEST(InterfaceFile, UnivariateSampleSizeByDataKind) {
  ReportRun r;
  r.open_interface();
  r.run.BWVARS.NCASES = 301;
  // Five groups of two values, one per variable; the last group, 100 and 90, holds the sample
  // sizes by variable.
  const double stats[10] = {1, 2, 3, 4, 5, 6, 7, 8, 100, 90};
  const double extra[4] = {0, 10, 0, 0};
  ZVIUNI(r.run, stats, false, false, extra, 2);
  // With the first flag set, the sizes come from the last group of stats as a real row, followed
  // by the missing percentages. The call before it writes the single integer NCASES.
  ZVIUNI(r.run, stats, true, false, extra, 2);
  const auto lines = r.interface_lines();
  EXPECT_TRUE(
      testing::in_order(lines, {">SAMPLE SIZE", type_line("I", 1, 1), "     301", ">MEAN", ">SKEWNESS (G1)",
                                ">KURTOSIS (G2)", ">STANDARD DEV.", ">SAMPLE SIZE", type_line("D", 1, 2),
                                " 100.0000      90.00000    ", ">% MISSING", ">MEAN"}));
}

TEST(ModelStatisticsRecords, TinyValuesAreClearedOutsideTheSevenSlots) {
  ReportRun r;
  r.open_interface();
  ModelStatisticsStore& s = r.run.ModelStatistics;
  s.S(2) = 3.0e-120;
  s.S(58) = 3.0e-120;
  ZVIOUT(r.run, r.run.IOUNIT.interface, 3);
  // The clearing changes the store itself, not just the written text. Slot 58 holds the same tiny
  // value and keeps it.
  EXPECT_EQ(s.S(2), 0.0);
  EXPECT_EQ(s.S(58), 3.0e-120);
  const auto lines = r.interface_lines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], ">INTEGERS FOR MODEL STATISTICS");
  EXPECT_EQ(lines[1], "I" + std::string(14, ' ') + "1" + std::string(6, ' ') + "14");
  EXPECT_EQ(lines[2].substr(0, 8), "       3");
  EXPECT_EQ(lines[3], ">PROBABILITIES FOR MODEL STATISTICS");
  EXPECT_EQ(lines[5].substr(0, 13), "  -1.0000    ");
  EXPECT_EQ(lines[6], ">MODEL STATISTICS");
  EXPECT_EQ(lines[7], "D" + std::string(14, ' ') + "1" + std::string(6, ' ') + "83");
  EXPECT_EQ(lines[8].size(), 83u * 13u);
  EXPECT_EQ(lines[8].substr(0, 26), "  -9.0000       0.0000    ");
  // Fields are 13 wide and S counts from 1, so S(58) starts at 57 * 13.
  EXPECT_EQ(lines[8].substr(57 * 13, 13), "  0.30000-119");
}

TEST(ModelStatisticsRecords, TechnicalFormTakesNineStatisticLines) {
  ReportRun r;
  // A unit other than the interface file's selects the technical form: no name or type lines, and
  // fields of 12 characters, ten to a line.
  const int unit = 4;
  const std::string path = r.run.units.private_dir() + "/tech.dat";
  r.run.units.open(unit, path, UnitStatus::Unknown);
  ZVIOUT(r.run, unit, 21);
  r.run.units.close(unit);
  const auto lines = testing::read_lines(path);
  // One line of integers, two of probabilities and nine of statistics: 83 values fill eight lines
  // of ten and leave three for the last.
  ASSERT_EQ(lines.size(), 1u + 2u + 9u);
  EXPECT_EQ(lines[0].substr(0, 8), "      21");
  EXPECT_EQ(lines[1], std::string(10 * 12, ' ').replace(0, 120, [] {
    std::string t;
    for (int k = 0; k < 10; ++k) t += "    -1.00000";
    return t;
  }()));
  EXPECT_EQ(lines[3].size(), 10u * 12u);
  EXPECT_EQ(lines[3].substr(0, 12), " -9.0000    ");
  EXPECT_EQ(lines[11].size(), 3u * 12u);
}

}  // namespace
}  // namespace zav
