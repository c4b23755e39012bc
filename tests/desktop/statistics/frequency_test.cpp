// Frequency tables: counts and percents by hand (c x 100 / N, running sums),
// the marks of the missing-code kinds, value labels, the row selection and
// the report that cannot be written.
#include <cstring>

#include "common/data_sheet_records.h"
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

class Frequency : public stat_test::StatisticsTest {};

TEST_F(Frequency, CountsPercentsAndMissingRow) {
  // The empty cell counts in N = 4: two ones give 2 x 100 / 4 = 50, the single 2 gives 25 and a
  // running sum of 75, and the missing row brings it to 100.
  CZAVGridDoc& doc = open_sheet("f.zvd", {numeric("V1", {1, 1, 2, kEmpty})});
  DocumentSheetAccess sheet(doc);
  // Variables are numbered from 1, in the order in which the sheet was given them.
  EXPECT_EQ(messages_of([&] { FrequencyTables(sheet, {1}, false); }), "MSG -: FREQUENCY TABLES DONE !\n");
  std::string r = report_of("f.zvd");
  for (const char* line : {"FREQUENCY TABLES", "1   Variables are selected from file   f.zvd",
                           " Number of cases in data file are ...........      4", " *  V1        *",
                           "       CATEGORY                     P  E  R  C  E  N  T",
                           "         VALUE          COUNT       CELL     CUMULATIVE",
                           "          1.00              2      50.00          50.00",
                           "          2.00              1      25.00          75.00",
                           "       MISSING              1      25.00         100.00",
                           "        TOTAL COUNTS        4     TOTAL PERCENT  100.00"})
    EXPECT_TRUE(has_line(r, line)) << line;
  // Neither the descriptive block nor the explanation of the range marks may appear unless it was
  // asked for or needed.
  EXPECT_EQ(r.find("CASES:"), std::string::npos);
  EXPECT_EQ(r.find("denoted"), std::string::npos);
  // With the descriptive statistics: the valid values only.
  QFile::remove(output_folder() + "/f.zvd01Mar03140509.out");
  messages_of([&] { FrequencyTables(sheet, {1}, true); });
  r = report_of("f.zvd");
  // The empty cell drops out here, unlike in the table: three cases, mean 4 / 3 = 1.333, median 1.
  EXPECT_TRUE(has_line(r, "        CASES:              3"));
  EXPECT_TRUE(has_line(r, "         MEAN:          1.333         MEDIAN:         1.000"));
  // Rows 1 and 2 selected: two ones of N = 2.
  QFile::remove(output_folder() + "/f.zvd01Mar03140509.out");
  // The selection belongs to the access object, not to the document, so the earlier object still
  // sees all four rows. Rows count from 1.
  DocumentSheetAccess rows(doc, {1, 2});
  messages_of([&] { FrequencyTables(rows, {1}, false); });
  r = report_of("f.zvd");
  EXPECT_TRUE(has_line(r, "          1.00              2      100.00         100.00"));
  // The value 2 stands in row 3, outside the selection, and must not show up even with a count of
  // zero.
  EXPECT_EQ(r.find("2.00 "), std::string::npos);
}

TEST_F(Frequency, MarksFollowTheKindOfTheCodes) {
  // Kind 2 with the codes 8 and 9: the 8 is marked VARMISS but still counts in N = 3, so every
  // line is 33.33 percent.
  zav_fixture::Variable discrete = numeric("D", {1, 2, 8});
  discrete.missingCode1 = 8;
  discrete.missingCode2 = 9;
  discrete.missingCode3 = 1.0e35;
  discrete.missingKind = 2;
  // Kind 4 takes its lower end from the third code and its upper end from the second, here 90 to
  // 99. So 5 gets "<", 95 gets no mark and 120 gets ">".
  zav_fixture::Variable range = numeric("R", {5, 95, 120});
  range.missingCode1 = 1.0e35;
  range.missingCode2 = 99;
  range.missingCode3 = 90;
  range.missingKind = 4;
  zav_fixture::Variable none = numeric("N", {5, 95, 120});  // codes 1.0e35, 1.0e35, -1.0e35, kind 0
  CZAVGridDoc& doc = open_sheet("k.zvd", {discrete, range, none});
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { FrequencyTables(sheet, {1}, false); }), "MSG -: FREQUENCY TABLES DONE !\n");
  std::string r = report_of("k.zvd");
  EXPECT_TRUE(has_line(r, "          1.00              1      33.33          33.33"));
  EXPECT_TRUE(has_line(r, "       VARMISS              1      33.33         100.00"));
  EXPECT_EQ(r.find(" <"), std::string::npos);
  EXPECT_EQ(r.find("denoted"), std::string::npos);
  QFile::remove(output_folder() + "/k.zvd01Mar03140509.out");
  messages_of([&] { FrequencyTables(sheet, {2, 3}, false); });
  r = report_of("k.zvd");
  // Both tables stand in one report and hold the same three values. Cutting the text at N's
  // heading lets the marks be required in the first part and ruled out in the second.
  const std::size_t second = r.find(" *  N         *");
  ASSERT_NE(second, std::string::npos);
  const std::string ranged = r.substr(0, second), plain = r.substr(second);
  for (const char* line :
       {"          5.00 <            1      33.33          33.33",
        "         95.00              1      33.33          66.67",
        "        120.00 >            1      33.33         100.00",
        "Values above the maximum are denoted by >", "Values below the minimum are denoted by <"})
    EXPECT_TRUE(has_line(ranged, line)) << line;
  EXPECT_TRUE(has_line(plain, "          5.00              1      33.33          33.33"));
  EXPECT_EQ(plain.find("denoted"), std::string::npos);
  // Each table after the first starts a page.
  EXPECT_NE(r.find("       Page       3"), std::string::npos);
}

// Kind 5 is both: its first code is "VARMISS" and codes 3 and 2 end the
// range. A result sheet's codes (1.0e35 thrice, kind 0) mark nothing.
TEST_F(Frequency, MarksOfTheCodeAndRangeKindAndOfAResultSheet) {
  // The range is 0 to 10. The value 99 lies above it too, but the single code is looked at first,
  // so its line reads VARMISS and not ">".
  DataSheetVariableRecord both;
  both.missingCode1 = 99;
  both.missingCode2 = 10;
  both.missingCode3 = 0;
  both.missingKind = 5;
  const double values[] = {-1, 5, 11, 99};
  const std::int32_t counts[] = {1, 1, 1, 1};
  // The first argument is the total that the percents are taken of, the second the length of both
  // arrays. Without labels a null pointer is passed.
  std::string t = PrintFrequencyTable(4, 4, values, counts, nullptr, both);
  for (const char* line : {"         -1.00 <            1      25.00          25.00",
                           "          5.00              1      25.00          50.00",
                           "         11.00 >            1      25.00          75.00",
                           "       VARMISS              1      25.00         100.00",
                           "Values above the maximum are denoted by >"})
    EXPECT_TRUE(has_line(t, line)) << line;
  DataSheetVariableRecord result;
  result.missingCode1 = result.missingCode2 = result.missingCode3 = 1.0e35;
  result.missingKind = 0;
  // The same values with the other record: -1 and 99 now print as plain categories, since kind 0
  // makes the codes count for nothing.
  t = PrintFrequencyTable(4, 4, values, counts, nullptr, result);
  EXPECT_TRUE(has_line(t, "         -1.00              1      25.00          25.00"));
  EXPECT_TRUE(has_line(t, "         99.00              1      25.00         100.00"));
  EXPECT_EQ(t.find(" <"), std::string::npos);
  EXPECT_EQ(t.find("denoted"), std::string::npos);
}

TEST_F(Frequency, TableTextsWithLabels) {
  // The braces fill the record with zeros, and memcpy brings no terminator along, so these zeros
  // are what ends each text. The value is stored as text as well: "1" is matched with the category
  // 1.00.
  ValueLabelRecord labels{};
  labels.entryCount = 2;
  std::memcpy(labels.entries[0].label.data(), "one", 3);
  std::memcpy(labels.entries[0].value.data(), "1", 1);
  std::memcpy(labels.entries[1].label.data(), "two", 3);
  std::memcpy(labels.entries[1].value.data(), "2", 1);
  DataSheetVariableRecord record;
  // With kind 1 only this code counts. A category without a label shows its number in the name
  // column, and 1.0e35 is marked MISSING, apart from the variable's own code.
  record.missingCode1 = 3;
  record.missingKind = 1;
  const double values[] = {1, 2, 3, 1.0e35};
  const std::int32_t counts[] = {1, 2, 1, 4};
  // The whole text is compared, line ends and rules included. The counts add up to 8, so the
  // percents are 12.5, 25, 12.5 and 50, with running sums of 12.5, 37.5, 50 and 100.
  EXPECT_EQ(PrintFrequencyTable(8, 4, values, counts, &labels, record),
            "\r\n       CATEGORY                     P  E  R  C  E  N  T\r\n"
            "       NAME(  VALUE)    COUNT       CELL     CUMULATIVE\r\n" +
                std::string(55, '_') +
                "\r\n"
                "        one(   1.00)        1      12.50          12.50\r\n"
                "        two(   2.00)        2      25.00          37.50\r\n"
                "          3(VARMISS)        1      12.50          50.00\r\n"
                "      1e+35(MISSING)        4      50.00         100.00\r\n" +
                std::string(55, '_') + "\r\n        TOTAL COUNTS        8     TOTAL PERCENT  100.00\r\n");
}

TEST_F(Frequency, ReportThatCannotBeWrittenGetsNoBox) {
  CZAVGridDoc& doc = open_sheet("w.zvd", {numeric("V1", {1, 2})});
  // No file can be created below a path that is itself a plain file, whatever the user's rights,
  // so the write fails reliably.
  const QString file = dir_.path() + QStringLiteral("/plain");
  ASSERT_TRUE(zav_fixture::write_file(file.toStdString(), {'x'}));
  set_installation(QStringLiteral("OutputPath=%1\n").arg(file));
  DocumentSheetAccess sheet(doc);
  // Starts as true, so the false checked at the end can only come from the run.
  bool done = true;
  EXPECT_EQ(messages_of([&] { done = FrequencyTables(sheet, {1}, false); }),
            "MSG -: Cannot save file " + file.toStdString() + "/w.zvd01Mar03140509.out.\n");
  EXPECT_FALSE(done);
}

}  // namespace
