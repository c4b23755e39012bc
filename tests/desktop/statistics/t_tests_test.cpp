// The t tests against R: t.test(1:4) (t 3.87298, p 0.03047);
// t.test(c(5, 7, 9), c(1, 2, 4), paired = TRUE, mu = 1) (t 11, p 0.00816);
// two groups of SDs 1 and 3, n 10 each, means 0 and 2: pooled t -2 with
// 2 * pt(-2, 18) = 0.06082, Welch df 10.9756 with 2 * pt(-2, 11) = 0.07080;
// 2 * pt(-2, 12) = 0.06857.
#include <QFileInfo>

#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Runs the t test commands from sheet to report: a test opens a sheet of named columns, calls a
// command on it, and then checks both the message text and the report file. Columns are chosen by
// numbers that start at 1. Report names are fixed for a given sheet title, so a test that runs
// several commands on one sheet removes the file in between; otherwise a check could read the
// earlier report. Refused commands are expected to leave a message and no file.
class TTests : public stat_test::StatisticsTest {
 protected:
  // Builds the same file name that the tests remove, so it shows whether a command has written
  // anything since the last removal.
  bool no_report(const std::string& title) const {
    return !QFileInfo::exists(output_folder() + "/" + QString::fromStdString(title) + "01Mar03140509.out");
  }
};

TEST_F(TTests, TestValueTexts) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"", true, 0.0},       {"  ", true, 0.0},   {" -1.5 ", true, -1.5},
               {"1e-1", true, 0.1},   {"2.50", true, 2.5}, {"abc", false, 0.0},
               {"1.2.3", false, 0.0}, {"-", false, 0.0},   {"2,5", false, 0.0}};
  for (const auto& c : cases) {
    // Starting from 99 shows that blank text really stores 0 and does not just leave the variable
    // alone.
    double v = 99.0;
    EXPECT_EQ(read_number_field(QString::fromLatin1(c.text), &v), c.ok) << c.text;
    // For refused text only the return value is checked, so the 0.0 in those rows has no effect.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST_F(TTests, OneSample) {
  CZAVGridDoc& doc =
      open_sheet("t.zvd", {numeric("V1", {1, 2, 3, 4}), numeric("V2", {5, kEmpty, kEmpty, kEmpty}),
                           numeric("V3", {kEmpty, kEmpty, kEmpty, kEmpty})});
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { DoOneSampleTTest(sheet, 1, 0.0); }), "MSG -: T-TEST DONE !\n");
  std::string r = report_of("t.zvd");
  EXPECT_TRUE(has_line(r, "ONE-SAMPLE T-TEST"));
  EXPECT_TRUE(has_line(r, " Compare        V1 with test value =   0.000"));
  EXPECT_TRUE(has_line(r, "    DIFFERENCE       STD. ERR        t        DF         p"));
  // The standard error is 1.291/2 = 0.645 and t is 2.5/0.645 = 3.873, with 4 - 1 = 3 degrees of
  // freedom.
  EXPECT_TRUE(has_line(r, "   2.500 -   0.000      0.645      3.873       3       0.030"));
  QFile::remove(output_folder() + "/t.zvd01Mar03140509.out");
  messages_of([&] { DoOneSampleTTest(sheet, 2, 0.0); });
  // V2 has a single case, so error and degrees of freedom are both 0; the line then shows t 0 and
  // p 1.
  EXPECT_TRUE(has_line(report_of("t.zvd"), "   5.000 -   0.000      0.000      0.000       0       1.000"));
  QFile::remove(output_folder() + "/t.zvd01Mar03140509.out");
  messages_of([&] { DoOneSampleTTest(sheet, 3, 0.0); });
  r = report_of("t.zvd");
  EXPECT_TRUE(has_line(r, "No used cases were found for this variable."));
  // A column without cases gets the notice, and the test table is left out.
  EXPECT_EQ(r.find("DIFFERENCE"), std::string::npos);
}

TEST_F(TTests, PairedAndMatchedAgreeWithR) {
  CZAVGridDoc& doc = open_sheet(
      "p.zvd", {numeric("V1", {5, 7, 9, 3, kEmpty, kEmpty}), numeric("V2", {1, 2, 4, kEmpty, kEmpty, kEmpty}),
                numeric("Y", {5, 7, 9, 1, 2, 4}), numeric("G", {1, 1, 1, 2, 2, 2})});
  DocumentSheetAccess sheet(doc);
  // The pairs differ by 4, 5 and 5: mean 4.667, deviation 0.577, error 0.577/sqrt(3) = 0.333, and
  // t = (4.667 - 1)/0.333 = 11.
  const std::string line = "   4.667 -   1.000      0.333     11.000       2       0.008";
  EXPECT_EQ(messages_of([&] { DoPairedTTest(sheet, 1, 2, 1.0); }), "MSG -: T-TEST DONE !\n");
  std::string r = report_of("p.zvd");
  EXPECT_TRUE(has_line(r, " Compare        V1 with V2        using test value =   1.000"));
  // The fourth case lacks V2: both blocks count three.
  EXPECT_EQ(r.find("        CASES:              4"), std::string::npos);
  EXPECT_TRUE(has_line(r, "DIFFERENCE"));
  EXPECT_TRUE(has_line(r, line));
  QFile::remove(output_folder() + "/p.zvd01Mar03140509.out");
  // Y stacks the three complete pairs, with G telling the two halves apart. Cases are matched by
  // their order within each group, so the result line must equal the paired one.
  EXPECT_EQ(messages_of([&] { DoMatchedTTest(sheet, 3, 4, 1.0); }), "MSG -: T-TEST DONE !\n");
  r = report_of("p.zvd");
  EXPECT_TRUE(has_line(r, "MATCHED-SAMPLES T-TEST"));
  EXPECT_TRUE(has_line(r, "         Y is paired by G         using test value =   1.000"));
  EXPECT_TRUE(has_line(r, "         Y on         G (  1.00)"));
  EXPECT_TRUE(has_line(r, "         Y on         G (  2.00)"));
  EXPECT_TRUE(has_line(r, line));
}

TEST_F(TTests, PairedWithoutAPairAndMatchedRefusals) {
  CZAVGridDoc& doc = open_sheet(
      "m.zvd", {numeric("A", {1, kEmpty, 3, 4, 5}), numeric("B", {kEmpty, 2, kEmpty, kEmpty, kEmpty}),
                numeric("G", {1, 1, 1, 2, 2}), numeric("H", {1, 2, 3, 1, 2}), numeric("K", {7, 7, 7, 7, 7})});
  DocumentSheetAccess sheet(doc);
  // No row has both A and B, yet the command still finishes and writes a report.
  EXPECT_EQ(messages_of([&] { DoPairedTTest(sheet, 1, 2, 0.0); }), "MSG -: T-TEST DONE !\n");
  const std::string r = report_of("m.zvd");
  const std::size_t difference = r.find("DIFFERENCE\r\n");
  // This has to be an ASSERT, because substr throws when given npos.
  ASSERT_NE(difference, std::string::npos);
  // Comparing the whole tail proves that nothing is printed after the notice.
  EXPECT_EQ(r.substr(difference), "DIFFERENCE\r\nNo used cases were found for this variable.\r\n");
  QFile::remove(output_folder() + "/m.zvd01Mar03140509.out");
  const struct {
    int test, grouping;
    // G splits K into three and two cases, H holds three values, and K, used as a grouping
    // variable, is always 7.
    const char* message;
  } refusals[] = {{5, 3, "MSG -:  The two groups are not the same size!\n"},
                  {5, 4, "MSG -:  The grouping variable has more than two values!\n"},
                  {1, 5, "MSG -:  The grouping variable is constant!\n"}};
  for (const auto& c : refusals) {
    EXPECT_EQ(messages_of([&] { DoMatchedTTest(sheet, c.test, c.grouping, 0.0); }), c.message) << c.grouping;
    EXPECT_TRUE(no_report("m.zvd"));
  }
  EXPECT_EQ(messages_of([&] { DoIndependentTTest(sheet, 5, 4, 0.0); }),
            "MSG -:  The grouping variable has more than two values!\n");
  EXPECT_TRUE(no_report("m.zvd"));
}

TEST_F(TTests, IndependentEqualAndUnequalVariances) {
  // Group 1 has squares 4*2.25 = 9 and variance 9/9 = 1; group 2 has mean 2, squares 4*20.25 = 81
  // and variance 9. The standard error is sqrt(0.1 + 0.9) = 1, hence t = -2.
  std::vector<double> y = {1.5, 1.5, -1.5, -1.5, 0, 0, 0, 0, 0, 0, 6.5, 6.5, -2.5, -2.5, 2, 2, 2, 2, 2, 2};
  std::vector<double> g(10, 2.0);
  g.insert(g.begin(), 10, 1.0);
  // Coded 2 then 1 in the sheet: group 1 is still the cases coded 1.
  std::reverse(y.begin(), y.end());
  std::reverse(g.begin(), g.end());
  CZAVGridDoc& doc = open_sheet("i.zvd", {numeric("Y", y), numeric("G", g)});
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { DoIndependentTTest(sheet, 1, 2, 0.0); }), "MSG -: T-TEST DONE !\n");
  std::string r = report_of("i.zvd");
  EXPECT_TRUE(has_line(r, "INDEPENDENT-SAMPLES T-TEST"));
  EXPECT_TRUE(has_line(r, "         Y is grouped by G         using test value =   0.000"));
  EXPECT_TRUE(has_line(r, "VARIANCE                 t        DF           p"));
  EXPECT_TRUE(has_line(r, "EQUAL                 -2.000      18.0       0.061"));
  EXPECT_TRUE(has_line(r, "UNEQUAL               -2.000      11.0       0.071"));
  // Blocks follow the group codes, not the order in which the sheet meets them.
  EXPECT_LT(r.find("G (  1.00)"), r.find("G (  2.00)"));
  CZAVGridDoc& small =
      open_sheet("s.zvd", {numeric("Y", {1, 2, 3, 4, 5, 7, 8, 9}), numeric("G", {1, 1, 1, 1, 1, 2, 2, 2})});
  DocumentSheetAccess s(small);
  messages_of([&] { DoIndependentTTest(s, 1, 2, 0.0); });
  // Unlike the matched test, this one accepts groups of different sizes: 5 + 3 - 2 = 6.
  EXPECT_NE(report_of("s.zvd").find("     6.0"), std::string::npos);
  // The printed degrees of freedom keep their decimal, but p uses them rounded to a whole number:
  // 11.4 gives 11 and p 0.071, 11.5 gives 12 and p 0.069.
  EXPECT_TRUE(
      has_line(PrintVarianceTable(-2, 18, -2, 11.4), "UNEQUAL               -2.000      11.4       0.071"));
  EXPECT_TRUE(
      has_line(PrintVarianceTable(-2, 18, -2, 11.5), "UNEQUAL               -2.000      11.5       0.069"));
  // With all values zero the row still prints, with p 1.
  EXPECT_TRUE(has_line(PrintVarianceTable(0, 0, 0, 0), "EQUAL                  0.000       0.0       1.000"));
}

TEST_F(TTests, ReportThatCannotBeWrittenGetsNoBox) {
  CZAVGridDoc& doc = open_sheet("w.zvd", {numeric("V1", {1, 2})});
  // The output path names a plain file, so no report can be created beneath it. The failure
  // message must then be the only one, with no done message after it.
  const QString file = dir_.path() + QStringLiteral("/plain");
  ASSERT_TRUE(zav_fixture::write_file(file.toStdString(), {'x'}));
  set_installation(QStringLiteral("OutputPath=%1\n").arg(file));
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { DoOneSampleTTest(sheet, 1, 0.0); }),
            "MSG -: Cannot save file " + file.toStdString() + "/w.zvd01Mar03140509.out.\n");
}

}  // namespace
