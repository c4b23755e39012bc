// The report pieces, the report file and the matrix sheet's bytes.
#include <QFileInfo>
#include <cstring>
#include <functional>

#include "common/byte_codec.h"
#include "platform/held_file.h"
#include "statistics_test_support.h"

namespace {

using stat_test::numeric;

// Adds nothing to the base fixture. Its fixed time is what puts 01Mar03140509 into the file names
// and the date into the page header, so both can be compared literally.
class Reports : public stat_test::StatisticsTest {};

// A negative count drops its own line and those after it, whatever they hold: in the last call -1
// suppresses both 5s. The two closing blank lines go as well when no count is printed at all.
TEST_F(Reports, SelectionBlockEndsAtTheFirstNegativeCount) {
  EXPECT_EQ(report_selection_block(QStringLiteral("t.zvd"), 3, 120, 100, 20),
            "3   Variables are selected from file   t.zvd\r\n\r\n"
            " Number of cases in data file are ...........    120\r\n"
            " Number of cases used in this analysis are ..    100\r\n"
            " Number of cases deleted are ................     20\r\n\r\n\r\n");
  EXPECT_EQ(report_selection_block(QStringLiteral("t.zvd"), 3, 120, 100, -1),
            "3   Variables are selected from file   t.zvd\r\n\r\n"
            " Number of cases in data file are ...........    120\r\n"
            " Number of cases used in this analysis are ..    100\r\n\r\n\r\n");
  EXPECT_EQ(report_selection_block(QStringLiteral("t.zvd"), 1, -1, 5, 5),
            "1   Variables are selected from file   t.zvd\r\n\r\n");
}

// The matrix is a packed lower triangle, row by row: 12 * 13 / 2 = 78 values, with row i, column j
// (from 0) at i * (i + 1) / 2 + j. So m[1] and m[2] form row W2, and m[5] is the diagonal of W3.
TEST_F(Reports, MatrixPrinterBlocksFormatsAndMarker) {
  std::vector<zav_fixture::Variable> vars;
  for (int i = 1; i <= 12; ++i) vars.push_back(numeric("W" + std::to_string(i), {1.0}));
  CZAVGridDoc& doc = open_sheet("twelve.zvd", vars);
  std::vector<std::int32_t> numbers;
  for (int i = 1; i <= 12; ++i) numbers.push_back(i);
  std::vector<double> m(78, 0.5);
  m[1] = 5.0e4;
  m[2] = 2.5e7;
  const std::string text = print_correlation_matrix(doc, 12, numbers.data(), m.data(), 0, 3);
  // Two blocks: ten columns with rows 1-12, then two columns with rows 11-12.
  EXPECT_TRUE(
      stat_test::has_line(text,
                          "                   W1        W2        W3        W4        W5        W6        "
                          "W7        W8        W9       W10"));
  EXPECT_TRUE(stat_test::has_line(text, "                  W11       W12"));
  // Cells are 10 wide and the format follows the size: 0.5 gets four decimals, 50000 one, and
  // 2.5e7 an exponent, so columns stay aligned.
  EXPECT_TRUE(stat_test::has_line(text, "         W2   50000.0   2.5e+07"));
  EXPECT_TRUE(stat_test::has_line(text, "        W12    0.5000    0.5000"));
  EXPECT_EQ(text.find("An asterisk"), std::string::npos);
  // 1.0e35 prints as an asterisk, and the last argument, 3, is the limit named in the footnote.
  // The earlier call passed 3 too but had no such cell, so it got no footnote.
  m[5] = 1.0e35;
  const std::string marked = print_correlation_matrix(doc, 12, numbers.data(), m.data(), 0, 3);
  EXPECT_NE(marked.find("     *    "), std::string::npos);
  EXPECT_TRUE(
      stat_test::has_line(marked, "An asterisk indicates that the number of used cases is less than  3."));
  // m[5] is still 1.0e35 here; -1 as the limit suppresses the footnote all the same.
  EXPECT_EQ(print_correlation_matrix(doc, 12, numbers.data(), m.data(), 0, -1).find("An asterisk"),
            std::string::npos);
  // The same packed triangle with whole numbers: 1 is row W1, 2 and 3 are row W2.
  const std::int32_t counts[] = {1, 2, 3};
  EXPECT_EQ(
      print_count_matrix(doc, 2, numbers.data(), counts),
      "\r\n                   W1        W2\r\n         W1         1\r\n         W2         2         3\r\n");
  // A rounding residue prints without a sign.
  const double residue[] = {-1e-17, 0.0, 1.0};
  EXPECT_TRUE(stat_test::has_line(print_correlation_matrix(doc, 2, numbers.data(), residue, 0, -1),
                                  "         W2    0.0000    1.0000"));
  // Here the values are a single row of two, not a triangle, and the row has no name in front.
  const double row[] = {0.5, 12345.0};
  EXPECT_EQ(print_matrix(doc, 2, numbers.data(), row, 0),
            "\r\n                   W1        W2\r\n               0.5000   12345.0\r\n");
  // The title takes 0-based indexes, unlike the 1-based numbers given to the matrix printers: 0
  // and 1 are W1 and W2.
  EXPECT_EQ(report_box_title(doc, 0, 1),
            "\r\n **************      **************\r\n *  W1        *  by  *  W2        *\r\n"
            " **************      **************\r\n");
}

TEST_F(Reports, PageHeadersCountPages) {
  EXPECT_EQ(report_page_header(), "\r\nZAV       Sat Mar  3 14:05:09 2001\n       Page       1\r\n\r\n\r\n");
  // The result is dropped on purpose: the call itself advances the counter to 2, so the next
  // header shows page 3.
  report_page_header();
  EXPECT_NE(report_page_header().find("       Page       3\r\n"), std::string::npos);
  // Emptying the settings removes the product name but not the seven spaces after it. The ten
  // characters compared are CR, LF, those spaces and the S of Sat. The name must therefore be read
  // again after the settings change.
  set_installation(QString());
  EXPECT_EQ(report_page_header().substr(0, 10), "\r\n       S");
}

// The clock stands still, so the file name stays the same throughout and the folder alone tells
// which rule chose the place. The sheet lies in dir_, while the current folder is its work
// subfolder.
TEST_F(Reports, ReportFileNameAndFolder) {
  CZAVGridDoc& doc = open_sheet("grade.zvd", {numeric("A", {1.0})});
  ASSERT_TRUE(write_report(doc, "x\r\n"));
  EXPECT_EQ(report_of("grade.zvd"), "x\r\n");
  // No OutputPath: beside the data sheet, not in the current folder.
  set_installation(QStringLiteral("ProductName=ZAV\n"));
  ASSERT_TRUE(write_report(doc, "y"));
  EXPECT_TRUE(QFileInfo::exists(dir_.path() + QStringLiteral("/grade.zvd01Mar03140509.out")));
  EXPECT_FALSE(QFileInfo::exists(work_folder() + QStringLiteral("/grade.zvd01Mar03140509.out")));
  // An unsaved sheet: the start-up folder, not the current one.
  const QString startup = dir_.path() + QStringLiteral("/start");
  ASSERT_TRUE(QDir().mkpath(startup));
  set_installation(QStringLiteral("ProductName=ZAV\nStartupPath=%1\n").arg(startup));
  // Clears the path but not the title, which still supplies grade.zvd in the report's name.
  doc.SetPathName(QString(), false);
  ASSERT_TRUE(write_report(doc, "u"));
  EXPECT_EQ(zav_fixture::read_file(startup.toStdString() + "/grade.zvd01Mar03140509.out"),
            (zav_fixture::Bytes{'u'}));
  EXPECT_FALSE(QFileInfo::exists(work_folder() + QStringLiteral("/grade.zvd01Mar03140509.out")));
  // OutputPath a regular file: the report cannot be made.
  const QString file = dir_.path() + QStringLiteral("/plain");
  ASSERT_TRUE(zav_fixture::write_file(file.toStdString(), {'x'}));
  set_installation(QStringLiteral("OutputPath=%1\n").arg(file));
  // Starts as true so that the false checked below must come from write_report.
  bool written = true;
  EXPECT_EQ(messages_of([&] { written = write_report(doc, "z"); }),
            "MSG -: Cannot save file " + file.toStdString() + "/grade.zvd01Mar03140509.out.\n");
  EXPECT_FALSE(written);
}

// Every analysis that makes a report takes write_report's answer: a report
// that cannot be written gets its message and no completion box.
TEST_F(Reports, AnalysesWhoseReportCannotBeWrittenShowNoBox) {
  // G splits the six cases into groups 1 and 2 for the analyses that need a grouping column; A and
  // B serve as the measured ones.
  CZAVGridDoc& doc = open_sheet("w.zvd", {numeric("A", {1, 2, 3, 4, 5, 6}), numeric("B", {2, 1, 4, 3, 6, 8}),
                                          numeric("G", {1, 1, 1, 2, 2, 2})});
  const QString file = dir_.path() + QStringLiteral("/plain");
  ASSERT_TRUE(zav_fixture::write_file(file.toStdString(), {'x'}));
  set_installation(QStringLiteral("OutputPath=%1\n").arg(file));
  const std::string refused = "MSG -: Cannot save file " + file.toStdString() + "/w.zvd01Mar03140509.out.\n";
  const std::int32_t pair[] = {1, 3};
  // One entry per analysis, all with the same signature, so the loop can hold them to the same
  // answer. A new analysis that writes a report belongs here too.
  const struct {
    const char* name;
    std::function<bool(DataSheetAccess&)> run;
  } analyses[] = {
      {"descriptive",
       [](DataSheetAccess& s) {
         return DoDescriptiveStatistics(s, {1, 2}, false);
       }},
      {"frequency", [](DataSheetAccess& s) { return FrequencyTables(s, {1}, false); }},
      {"crosstab", [&](DataSheetAccess& s) { return DoCrosstabTwo(s, pair, CrosstabSwitches{}); }},
      {"one-sample", [](DataSheetAccess& s) { return DoOneSampleTTest(s, 1, 0.0); }},
      {"paired", [](DataSheetAccess& s) { return DoPairedTTest(s, 1, 2, 0.0); }},
      {"matched", [](DataSheetAccess& s) { return DoMatchedTTest(s, 1, 3, 0.0); }},
      {"independent", [](DataSheetAccess& s) { return DoIndependentTTest(s, 1, 3, 0.0); }},
  };
  for (const auto& a : analyses) {
    DocumentSheetAccess sheet(doc);
    bool done = true;
    // Comparing the whole captured text also shows that no box followed, since a headless box
    // would have been written to the same stream.
    EXPECT_EQ(messages_of([&] { done = a.run(sheet); }), refused) << a.name;
    EXPECT_FALSE(done) << a.name;
  }
  // With a folder to write to, the same call ends in its box.
  set_installation(QStringLiteral("OutputPath=%1\n").arg(output_folder()));
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { DoCrosstabTwo(sheet, pair, CrosstabSwitches{}); }), "MSG -: CROSSTAB DONE !\n");
}

// The file goes to the current folder as Matrix.zvd, not to OutputPath. For two variables the
// layout is a header of 176 bytes, two 9-byte names up to 194, an 8-byte mark up to 202, then 48 +
// 32 bytes per variable, 362 in all.
TEST_F(Reports, MatrixFileBytes) {
  CZAVGridDoc& doc = open_sheet("m.zvd", {numeric("AA", {1.0}), numeric("BB", {2.0})});
  const std::int32_t vars[] = {1, 2};
  const double r[] = {1.0, 0.25, 1.0}, sd[] = {2.0, 3.0}, mean[] = {4.0, 5.0};
  ASSERT_TRUE(write_matrix_file(doc, 2, 17, vars, r, sd, mean));
  const zav_fixture::Bytes bytes = zav_fixture::read_file(work_folder().toStdString() + "/Matrix.zvd");
  ASSERT_EQ(bytes.size(), 176u + 18 + 8 + 2 * (48 + 32));
  using zav_bytes::get_f64;
  using zav_bytes::get_i32;
  EXPECT_EQ(get_i32(bytes.data(), 116), 10);
  EXPECT_EQ(get_i32(bytes.data(), 120), 2);
  // Four rows: two of correlations, then the standard deviations and the means. The 17 cases
  // behind the matrix are stored separately at 128.
  EXPECT_EQ(get_i32(bytes.data(), 124), 4);
  EXPECT_EQ(get_i32(bytes.data(), 128), 17);
  EXPECT_EQ(std::memcmp(bytes.data() + 12, "Matrix.zvd\0", 11), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 78, "ZOZAZUZAR\0", 10), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 90, "ZAVW603", 7), 0);
  EXPECT_EQ(bytes[114], 0);
  // Names are padded with zero bytes to 9, so BB begins at 176 + 9.
  EXPECT_EQ(std::memcmp(bytes.data() + 176, "AA\0\0\0\0\0\0\0BB", 11), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 194, "$$&&$$&&", 8), 0);
  const std::size_t first = 202;
  EXPECT_EQ(zav_bytes::get_i16(bytes.data(), first), 4);
  EXPECT_EQ(get_i32(bytes.data(), first + 12), 0);
  EXPECT_EQ(get_f64(bytes.data(), first + 32), 1.0e35);
  // Column AA holds its correlations 1 and 0.25, then its standard deviation 2 and mean 4; the
  // packed triangle has been spread into full columns.
  const double column1[] = {1.0, 0.25, 2.0, 4.0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(get_f64(bytes.data(), first + 48 + 8 * i), column1[i]);
  // Held by a window: refused, the file untouched.
  HeldFile held;
  ASSERT_TRUE(held.open(work_folder() + QStringLiteral("/Matrix.zvd")));
  // Differs from the first matrix, so a write that went through would show in the byte comparison
  // at the end.
  const double other[] = {1.0, 0.5, 1.0};
  bool written = true;
  EXPECT_EQ(messages_of([&] { written = write_matrix_file(doc, 2, 17, vars, other, sd, mean); }),
            "MSG -: Cannot save file " + work_folder().toStdString() + "/Matrix.zvd.\n");
  EXPECT_FALSE(written);
  EXPECT_EQ(zav_fixture::read_file(work_folder().toStdString() + "/Matrix.zvd"), bytes);
}

}  // namespace
