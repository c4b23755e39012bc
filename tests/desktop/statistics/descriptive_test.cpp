// Descriptive statistics against hand values and R (sd(1:4) = sqrt(5/3),
// quantile(1:4, type = 7) = 1.75, 2.5, 3.25; kurtosis m4/m2^2 - 3 = -1.36):
// the report, the scratch file's bytes and the result sheet's bytes.
#include <QFileInfo>
#include <cmath>
#include <cstring>

#include "statistics_test_support.h"
#include "support/file_size_limit.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Follows the descriptive statistics through their stages: the values go into a binary scratch
// file, and from there come a text report and, on request, a result sheet. The small readers pick
// numbers and text out of the files at fixed offsets, so the tests pin the layout byte by byte.
// The fixture sends scratch file and report to folders of its own. Failure tests then check that a
// scratch file that cannot be written stops the later stages, and the last test covers the scratch
// format by itself.
std::int32_t i32_at(const zav_fixture::Bytes& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::int16_t i16_at(const zav_fixture::Bytes& b, std::size_t at) {
  std::int16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
// memcpy is needed because the doubles are not aligned: in the scratch file they start at offset
// 149. There is no bounds check, so callers assert the file size first.
double f64_at(const zav_fixture::Bytes& b, std::size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
// Takes exactly n bytes, zero bytes included, which lets the tests check terminators and padding
// as well as the letters.
std::string text_at(const zav_fixture::Bytes& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

class Descriptive : public stat_test::StatisticsTest {
 protected:
  // Adds a product name and a scratch folder to the installation settings. The name is fixed
  // because the report begins with it.
  void SetUp() override {
    StatisticsTest::SetUp();
    QDir(dir_.path()).mkpath(QStringLiteral("tmp"));
    set_installation(QStringLiteral("ProductName=ZAVTEST\nTempFilePath=%1\nOutputPath=%2\n")
                         .arg(scratch_folder(), output_folder()));
  }
  QString scratch_folder() const { return dir_.path() + QStringLiteral("/tmp"); }
  std::string scratch_file() const { return scratch_folder().toStdString() + "/RADEDIV&.STA"; }
  // Relies on the fixed time stamp in report names; with a running clock a report could exist
  // under another name.
  bool no_report(const std::string& title) const {
    return !QFileInfo::exists(output_folder() + "/" + QString::fromStdString(title) + "01Mar03140509.out");
  }
};

TEST_F(Descriptive, OneToFourReportAndScratchFile) {
  CZAVGridDoc& doc = open_sheet("t1.zvd", {numeric("V1", {1, 2, 3, 4})});
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { DoDescriptiveStatistics(sheet, {1}, false); }),
            "MSG -: DESCRIPTIVE STATS DONE !\n");
  const std::string r = report_of("t1.zvd");
  // Line break, 7 letters of product name and 15 blanks make 24 characters, so the date line
  // starts at offset 24.
  EXPECT_EQ(r.substr(0, 2 + 7 + 15), "\r\nZAVTEST               ");
  EXPECT_EQ(r.substr(24, 25), "Sat Mar  3 14:05:09 2001\n");
  for (const char* line :
       {"DESCRIPTIVE STATISTICS", "1 Variables are selected from file   t1.zvd",
        " Number of cases in data file are ...........      4",
        "     1        V1         4       2.500         10.000          5.000",
        "     1        1.291       2.500       1.750       3.250       1.000       4.000",
        "     1       3.000       0.000      -1.360", "    ID       Range    SKEWNESS    KURTOSIS"})
    EXPECT_TRUE(has_line(r, line)) << line;
  EXPECT_EQ(r.find("Page"), std::string::npos);
  const zav_fixture::Bytes b = zav_fixture::read_file(scratch_file());
  // A 140-byte header, then for each variable a 9-byte name and 14 doubles: 140 + 9 + 112 = 261.
  ASSERT_EQ(b.size(), 261u);
  EXPECT_EQ(text_at(b, 0, 7), std::string("t1.zvd\0", 7));
  // The title field is 128 bytes long and its last byte stays zero.
  EXPECT_EQ(b[127], 0);
  EXPECT_EQ(i32_at(b, 128), 1);
  EXPECT_EQ(i32_at(b, 132), 4);
  EXPECT_EQ(i32_at(b, 136), 4);
  EXPECT_EQ(text_at(b, 140, 9), std::string("V1\0\0\0\0\0\0\0", 9));
  // The deviation divides by n - 1, sqrt(5 / 3), while the kurtosis uses moments divided by n:
  // 2.5625 / 1.25^2 - 3 = -1.36. The first quartile lies at position 1 + 0.25 * 3 = 1.75, between
  // the values 1 and 2.
  const double expected[] = {1, 4, 2.5, 10, 5, std::sqrt(5.0 / 3.0), 2.5, 1.75, 3.25, 1, 4, 3, 0, -1.36};
  for (int j = 0; j < 14; ++j) EXPECT_NEAR(f64_at(b, 149 + 8 * j), expected[j], 1e-15) << j;
}

TEST_F(Descriptive, ConstantsRowsAndUserMissingCodes) {
  zav_fixture::Variable coded = numeric("C", {1, -9, 3, 8});
  coded.missingCode1 = -9;
  coded.missingKind = 1;
  CZAVGridDoc& doc = open_sheet(
      "c.zvd", {numeric("V1", {5, 5, 5, 5}), coded, numeric("E", {kEmpty, kEmpty, kEmpty, kEmpty})});
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] {
              DoDescriptiveStatistics(sheet, {1, 2, 3}, false);
            }),
            "MSG -:  One or more variables have no usable cases.\nMSG -: DESCRIPTIVE STATS DONE !\n");
  const std::string r = report_of("c.zvd");
  EXPECT_TRUE(has_line(r, "     1       0.000       0.000       0.000"));
  EXPECT_TRUE(has_line(r, "     1        0.000       5.000       5.000       5.000       5.000       5.000"));
  // -9 is C's missing code: 1, 3, 8 remain (mean 4, sum 12, SS 26).
  EXPECT_TRUE(has_line(r, "     2         C         3       4.000         12.000         26.000"));
  EXPECT_TRUE(has_line(r, "     3         E         0       0.000          0.000          0.000"));
  // Rows 2 and 3 selected: V1's two fives, C's 3 alone.
  QFile::remove(output_folder() + "/c.zvd01Mar03140509.out");
  DocumentSheetAccess rows(doc, {2, 3});
  messages_of([&] { DoDescriptiveStatistics(rows, {2}, false); });
  // Row 2 holds the missing code, which leaves one value and a sum of squares of 0. The number in
  // front is the variable's position in the sheet, 2, not its place in the request.
  EXPECT_TRUE(
      has_line(report_of("c.zvd"), "     2         C         1       3.000          3.000          0.000"));
}

TEST_F(Descriptive, ResultSheetBytes) {
  CZAVGridDoc& doc = open_sheet("t1.zvd", {numeric("V1", {1, 2, 3, 4})});
  DocumentSheetAccess sheet(doc);
  // Without a window the sheet cannot open here; its file is written.
  const std::string messages = messages_of([&] { DoDescriptiveStatistics(sheet, {1}, true); });
  // Searches instead of comparing the whole text, since the attempt to open the sheet may add
  // messages of its own.
  EXPECT_NE(messages.find("MSG -: DESCRIPTIVE STATS DONE !\n"), std::string::npos);
  const zav_fixture::Bytes b = zav_fixture::read_file(work_folder().toStdString() + "/describe.zvd");
  // The 14 names of 9 bytes start at 176 and end at 302, an 8-byte marker follows, and each column
  // takes a 48-byte record and one double: 310 + 14 * 56 = 1094.
  ASSERT_EQ(b.size(), 1094u);
  // The header spells the name with a capital D, while the file on disk is describe.zvd.
  EXPECT_EQ(text_at(b, 12, 13), std::string("Describe.zvd\0", 13));
  EXPECT_EQ(text_at(b, 42, 3), "zvd");
  EXPECT_EQ(text_at(b, 78, 9), "ZOZAZUZAR");
  EXPECT_EQ(text_at(b, 90, 7), "ZAVW603");
  EXPECT_EQ(i32_at(b, 116), 2);
  // Statistics are the columns here, 14 of them, and the analysed variables are the rows, in this
  // case one.
  EXPECT_EQ(i32_at(b, 120), 14);
  EXPECT_EQ(i32_at(b, 124), 1);
  EXPECT_EQ(text_at(b, 176, 3), std::string("ID\0", 3));
  EXPECT_EQ(text_at(b, 176 + 13 * 9, 9), std::string("KURTOSIS\0", 9));
  EXPECT_EQ(text_at(b, 302, 8), "$$&&$$&&");
  EXPECT_EQ(i16_at(b, 310), 4);
  EXPECT_EQ(i16_at(b, 312), 0);
  EXPECT_EQ(i32_at(b, 314), 0);
  EXPECT_EQ(i32_at(b, 318), 8);
  EXPECT_EQ(i32_at(b, 322), 0);
  // The column's missing codes hold 1.0e35 and its kind, the double after them, is 0, so no
  // statistic is taken for a user-missing value.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(f64_at(b, 326 + 8 * c), 1.0e35);
  EXPECT_EQ(f64_at(b, 350), 0.0);
  EXPECT_EQ(f64_at(b, 358), 1.0);  // ID of the one case
  // Statistic j's column: its record at 310 + 56 j, the value after it.
  const double expected[] = {1, 4, 2.5, 10, 5, std::sqrt(5.0 / 3.0), 2.5, 1.75, 3.25, 1, 4, 3, 0, -1.36};
  for (int j = 0; j < 14; ++j) EXPECT_NEAR(f64_at(b, 310 + 56 * j + 48), expected[j], 1e-15) << j;
  // It reads back as a raw data sheet of one case.
  CZAVGridDoc described;
  ASSERT_TRUE(described.OnOpenDocument(work_folder() + QStringLiteral("/describe.zvd")));
  EXPECT_EQ(described.GetVariableCount(), 14);
  EXPECT_EQ(described.GetRowCount(), 1);
}

TEST_F(Descriptive, ScratchFileThatCannotBeWritten) {
  CZAVGridDoc& doc = open_sheet("t1.zvd", {numeric("V1", {1, 2, 3, 4})});
  DocumentSheetAccess sheet(doc);
  // The folder is never created, so opening the scratch file fails.
  const QString missing = dir_.path() + QStringLiteral("/no");
  set_installation(
      QStringLiteral("ProductName=ZAVTEST\nTempFilePath=%1\nOutputPath=%2\n").arg(missing, output_folder()));
  bool done = true;
  // The result sheet is requested as well, to show that neither it nor the report is produced
  // after the failure.
  EXPECT_EQ(messages_of([&] { done = DoDescriptiveStatistics(sheet, {1}, true); }),
            "MSG -: Can't open \"" + missing.toStdString() + "/RADEDIV&.STA\".\n");
  EXPECT_FALSE(done);
  EXPECT_TRUE(no_report("t1.zvd"));
  EXPECT_FALSE(QFileInfo::exists(work_folder() + "/describe.zvd"));
  set_installation(QStringLiteral("ProductName=ZAVTEST\nTempFilePath=%1\nOutputPath=%2\n")
                       .arg(scratch_folder(), output_folder()));
  std::string messages;
  {
    // The file needs 261 bytes, so a limit of 200 lets it open and breaks the write inside the
    // variable's record. A partial file must be reported like one that cannot be opened. The block
    // ends the limit before anything else is written.
    zav_fixture::FileSizeLimit limit(200);
    messages = messages_of([&] { done = DoDescriptiveStatistics(sheet, {1}, false); });
  }
  EXPECT_EQ(messages, "MSG -: Can't open \"" + scratch_file() + "\".\n");
  EXPECT_FALSE(done);
  EXPECT_TRUE(no_report("t1.zvd"));
}

TEST_F(Descriptive, ScratchRecordsRoundTripAndFolder) {
  DescriptiveScratch scratch;
  // Longer than the title field, which keeps 127 characters and a terminating zero.
  scratch.title = std::string(140, 'T');
  // Too large for 16 bits, so the count has to survive as a 32-bit number.
  scratch.cases = 70000;
  // An eight-letter name fills its 9-byte field together with the terminator.
  scratch.names = {"A", "LONGNAME"};
  scratch.records.resize(2);
  for (int j = 0; j < 14; ++j) {
    // Multiples of 0.1 have no exact binary form and the second record has very large magnitudes,
    // so exact equality after reading shows that the doubles are stored bit for bit and not as
    // text.
    scratch.records[0][static_cast<std::size_t>(j)] = j * 0.1;
    scratch.records[1][static_cast<std::size_t>(j)] = -j * 1e300;
  }
  const std::vector<std::uint8_t> bytes = descriptive_scratch_bytes(scratch);
  ASSERT_EQ(bytes.size(), 140u + 2 * (9 + 112));
  DescriptiveScratch back;
  ASSERT_TRUE(parse_descriptive_scratch(bytes, back));
  EXPECT_EQ(back.title, std::string(127, 'T'));
  EXPECT_EQ(back.cases, 70000);
  EXPECT_EQ(back.names, scratch.names);
  EXPECT_EQ(back.records, scratch.records);
  // Short or inconsistent files are refused.
  EXPECT_FALSE(parse_descriptive_scratch(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), back));
  // 100 bytes are fewer than the 140-byte header, so parsing must stop before reading the counts.
  EXPECT_FALSE(parse_descriptive_scratch(std::vector<std::uint8_t>(100, 0), back));
  EXPECT_EQ(descriptive_scratch_path(), scratch_folder() + QStringLiteral("/RADEDIV&.STA"));
  // Without a TempFilePath entry the path falls back to a folder outside the test's directory,
  // with the same file name.
  set_installation(QStringLiteral("ProductName=ZAVTEST\n"));
  EXPECT_TRUE(descriptive_scratch_path().endsWith(QStringLiteral("/RADEDIV&.STA")));
  EXPECT_FALSE(descriptive_scratch_path().startsWith(dir_.path()));
  // No product name: the line starts with the 15 blanks.
  EXPECT_EQ(MakeDescriptiveReport(DescriptiveScratch{}, "", "now\n").substr(0, 23),
            "\r\n" + std::string(15, ' ') + "now\n\r\n");
}

}  // namespace
