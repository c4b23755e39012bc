// The nonparametric run over data sheets, its report lines against R:
// binom.test, wilcox.test(paired = TRUE, exact = FALSE, correct = FALSE),
// cor.test(method = "kendall"/"spearman", exact = FALSE), ks.test,
// kruskal.test, friedman.test (calls beside the values).
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "../datasheet/decimal_comma_locale.h"
#include "datasheet/working_memory.h"
#include "statistics/nonparametric_tests.h"
#include "statistics_test_support.h"

namespace {

using nonparametric::DoNonparametricTests;
using nonparametric::NonparametricRequest;
using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Drives whole nonparametric runs from a request and a data sheet and checks the printed lines,
// the message boxes and whether a report file is left behind. Tests of report text go through
// run(), which builds the sheet access, captures the messages, reads the report and deletes it.
// Tests of refusals, cancels and failures call DoNonparametricTests themselves, because run()
// drops its return value. The report name is the sheet title plus a fixed stamp, so successive
// runs on one sheet use the same file, and a test must clear it before checking that none was
// written.
class NonparametricRun : public stat_test::StatisticsTest {
 protected:
  // An empty row list stands for the whole sheet; otherwise the rows are case numbers counted from
  // 1.
  std::string run(CZAVGridDoc& doc, const NonparametricRequest& request, std::vector<int> rows = {},
                  std::string* messages = nullptr) {
    DocumentSheetAccess sheet(doc, std::move(rows));
    const std::string m = messages_of([&] { DoNonparametricTests(sheet, request); });
    if (messages) *messages = m;
    const std::string title = doc.GetTitle().toStdString();
    const std::string r = report_of(title);
    // Without this a later run in the same test could be judged by the report of the earlier one,
    // since both have the same name.
    QFile::remove(output_folder() + "/" + QString::fromStdString(title) + "01Mar03140509.out");
    return r;
  }
};

// Gives column A for 0 and column B for any other number. The extra two cases have a value in A
// only, so the sheet has 12 cases but just 10 complete pairs.
std::vector<double> ab(int which, bool extra) {
  std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<double> b = {2.1, 4.2, 2.7, 7.3, 9.4, 0.5, 7.6, 8.7, 9.8, 10.9};
  if (extra) {
    a.insert(a.end(), {11, 12});
    b.insert(b.end(), {kEmpty, kEmpty});
  }
  return which == 0 ? a : b;
}

TEST_F(NonparametricRun, PairedTestsReport) {
  CZAVGridDoc& doc = open_sheet("ab.zvd", {numeric("A", ab(0, false)), numeric("B", ab(1, false))});
  NonparametricRequest request;
  request.variables = {1, 2};
  // All five paired tests go into one report, so the rows checked below differ only in their
  // numbers: each is the B row of some lower triangle.
  request.sign = request.wilcoxon = request.kendall = request.spearman = request.kolmogorov = true;
  std::string messages;
  std::string r = run(doc, request, {}, &messages);
  // A - B is positive in cases 3 and 6 only (0.3 and 5.5). That gives 2 * (1 + 10 + 45) / 1024 =
  // 0.1094 for the sign test. Those two differences have the smallest and the largest size, ranks
  // 1 and 10, hence T = 11.
  EXPECT_EQ(messages, "MSG -: NONPAR IS DONE !\n");
  EXPECT_TRUE(has_line(r, "NONPARAMETRIC STATISTICS"));
  // binom.test(2, 10): 0.1094
  EXPECT_TRUE(has_line(r, "          B    0.1094    1.0000"));
  // T 11; 2*pnorm(-16.5/sqrt(96.25)) = 0.0926
  EXPECT_TRUE(has_line(r, "          B      11.0       0.0"));
  EXPECT_TRUE(has_line(r, "          B    0.0926    1.0000"));
  // cor(A, B, method = "kendall") 0.6444; N 10 prints no Kendall p-values.
  EXPECT_TRUE(has_line(r, "          B    0.6444    1.0000"));
  // With 10 cases the note takes the place of the Kendall p-values, while the Spearman p-value is
  // still printed.
  const std::size_t note = r.find("p-values are not printed when the number of used cases is less than 11.");
  ASSERT_NE(note, std::string::npos);
  EXPECT_GT(note, r.find("          B    0.6444    1.0000"));  // under the coefficients
  // cor.test(A, B, method = "spearman", exact = FALSE)$p.value 0.0133
  EXPECT_TRUE(has_line(r, "          B    0.0133    1.0000"));
  // ks.test(A, B)$statistic 0.3
  EXPECT_TRUE(has_line(r, "          B    0.3000    0.0000"));
  // Rows 1-8: binom.test(2, 8) 0.2891; T 9, 2*psignrank(9, 8) = 0.25.
  r = run(doc, request, {1, 2, 3, 4, 5, 6, 7, 8});
  // The same two positive differences remain among rows 1-8, now with ranks 1 and 8, so T = 9. At
  // 8 cases the Wilcoxon p-value is the exact one; at 10 it was the normal approximation.
  EXPECT_TRUE(has_line(r, "          B    0.2891    1.0000"));
  EXPECT_TRUE(has_line(r, "          B       9.0       0.0"));
  EXPECT_TRUE(has_line(r, "          B    0.2500    1.0000"));
}

// Under a decimal-comma locale the report's numbers keep their points.
TEST_F(NonparametricRun, ReportNumbersIgnoreTheLocale) {
  // The locale has to be active before the sheet is opened and the report written. A machine that
  // cannot build it skips the test instead of passing without having tried anything.
  DecimalCommaLocale german;
  if (!german.active()) GTEST_SKIP() << "localedef could not make de_DE.UTF-8";
  CZAVGridDoc& doc = open_sheet("abc.zvd", {numeric("A", ab(0, false)), numeric("B", ab(1, false))});
  NonparametricRequest request;
  request.variables = {1, 2};
  request.sign = request.wilcoxon = request.kolmogorov = true;
  const std::string r = run(doc, request);
  EXPECT_TRUE(has_line(r, "          B    0.1094    1.0000"));
  EXPECT_TRUE(has_line(r, "          B      11.0       0.0"));
  EXPECT_TRUE(has_line(r, "          B    0.3000    0.0000"));
  // One comma anywhere fails the test, so the request must stay with tests whose fixed text has
  // none; the Friedman heading, for example, contains one.
  EXPECT_EQ(r.find(','), std::string::npos);
}

TEST_F(NonparametricRun, AllPairsMarksShortPairs) {
  CZAVGridDoc& doc = open_sheet("ab2.zvd", {numeric("A", ab(0, true)), numeric("B", ab(1, true))});
  NonparametricRequest request;
  request.variables = {1, 2};
  request.kendall = true;
  // Each pair now uses its own cases: A with itself has 12, but A with B only 10. The shortage is
  // therefore marked in the cell and explained by a footnote, not by one note for the whole table.
  request.complete_cases = false;
  const std::string r = run(doc, request);
  EXPECT_TRUE(has_line(r, "          B     *        1.0000"));
  EXPECT_TRUE(has_line(r, "An asterisk indicates that the number of used cases is less than 11."));
  // Complete cases only: the two cases are out, N = 10.
  request.complete_cases = true;
  EXPECT_NE(run(doc, request).find("p-values are not printed"), std::string::npos);
}

TEST_F(NonparametricRun, KolmogorovSmirnovTies) {
  std::vector<double> x, y;
  // Twenty cases are enough for a p-value here; the pair tests with 10 or fewer get none. Z
  // repeats X, which gives a pair with distance 0 and p 1.
  for (int k = 1; k <= 20; ++k) {
    x.push_back(k);
    y.push_back(k + 5.5);
  }
  CZAVGridDoc& doc = open_sheet("ks.zvd", {numeric("X", x), numeric("Y", y), numeric("Z", x)});
  NonparametricRequest request;
  request.variables = {1, 2, 3};
  request.kolmogorov = true;
  const std::string r = run(doc, request);
  // The smallest Y is 6.5, so at 6 the X sample has reached 6/20 and Y still 0: D = 0.3. With two
  // samples of 20, lambda squared is 0.09 * 400 / 40 = 0.9.
  EXPECT_TRUE(has_line(r, "          Y    0.3000    0.0000"));
  EXPECT_TRUE(has_line(r, "          Z    0.0000    0.3000    0.0000"));
  // 2 sum (-1)^(k-1) exp(-1.8 k^2) = 0.329105 (ks.test(exact = FALSE) 0.329116)
  EXPECT_TRUE(has_line(r, "          Y    0.3291    1.0000"));
  EXPECT_TRUE(has_line(r, "          Z    1.0000    0.3291    1.0000"));
}

TEST_F(NonparametricRun, KruskalWallisReport) {
  const std::vector<double> y = {2.1, 3.4, 1.7, 5.0, 2.8, 4.2,  6.3, 4.9, 7.7,
                                 5.6, 8.1, 3.9, 9.4, 7.2, 10.6, 8.8, 6.9, 11.3};
  // The same 18 values are grouped two ways: g makes three groups of 6, h two groups of 9. The
  // second way brings out the Mann-Whitney lines.
  std::vector<double> g, h;
  for (int c = 0; c < 18; ++c) {
    g.push_back(1 + c / 6);
    h.push_back(1 + c / 9);
  }
  CZAVGridDoc& doc = open_sheet("kw.zvd", {numeric("Y", y), numeric("G", g), numeric("H", h)});
  NonparametricRequest request;
  request.variables = {1};
  request.kruskal = true;
  request.grouping = 2;
  std::string r = run(doc, request);
  EXPECT_TRUE(has_line(r, " Kruskal-Wallis One-way ANOVA for         Y"));
  EXPECT_TRUE(has_line(r, "         G Frequency   Rank Sum   Mean Rank"));
  // The first six values have ranks 2, 4, 1, 8, 3 and 6 among the 18, which sum to 24.
  EXPECT_TRUE(has_line(r, "       1       6          24.0       4.000"));
  // kruskal.test(Y, G): H 12.3626, p 0.0021
  EXPECT_TRUE(has_line(r, "Kruskal-Wallis Test Statistic =      12.3626"));
  EXPECT_TRUE(has_line(r, "Degrees of Freedom            =       2"));
  EXPECT_TRUE(has_line(r, "P-value                       =       0.0021"));
  // |qnorm(alpha/6)| for 0.1, 0.05, 0.01
  EXPECT_TRUE(has_line(r, "                        2.128 for an overall alpha of  0.10 (*)"));
  EXPECT_TRUE(has_line(r, "                        2.394 for an overall alpha of  0.05 (**)"));
  EXPECT_TRUE(has_line(r, "                        2.935 for an overall alpha of  0.01 (***)"));
  // Group 3 has rank sum 89 and mean 14.833, so the difference is 4 - 14.833 = -10.833. Its
  // standard error is sqrt(18 * 19 / 12 * (1/6 + 1/6)) = sqrt(9.5) = 3.082.
  EXPECT_TRUE(has_line(r, "        1         3     -10.833     3.082    -3.515 -"));
  // kruskal.test(Y, H): p 0.0054; U = wilcox.test(Y[1:9], Y[10:18])$statistic 9.
  request.grouping = 3;
  r = run(doc, request);
  // The first nine values have rank sum 54, and U = 54 - 9 * 10 / 2 = 9.
  EXPECT_TRUE(has_line(r, "Mann-Whitney Test Statistic   =           9.0"));
  EXPECT_TRUE(has_line(r, "P-value for both statistics   =       0.0054"));
  // Rows 2-18: group 1 has 5 cases.
  request.grouping = 2;
  r = run(doc, request, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  EXPECT_TRUE(has_line(r, "The p-value is not calculated when a group size is smaller than    6."));
}

TEST_F(NonparametricRun, GroupingRefusals) {
  std::vector<double> y, g15, g16, c;
  for (int k = 0; k < 16; ++k) {
    y.push_back(k * 1.5);
    // Case 16 repeats category 0, so G15 has exactly 15 categories, the most that is accepted. G16
    // has one more, and C has a single one.
    g15.push_back(k < 15 ? k : 0);
    g16.push_back(k);
    c.push_back(3);
  }
  CZAVGridDoc& doc =
      open_sheet("g.zvd", {numeric("Y", y), numeric("G15", g15), numeric("G16", g16), numeric("C", c)});
  NonparametricRequest request;
  request.variables = {1};
  request.kruskal = true;
  DocumentSheetAccess sheet(doc);
  request.grouping = 2;
  EXPECT_EQ(messages_of([&] { EXPECT_TRUE(DoNonparametricTests(sheet, request)); }),
            "MSG -: NONPAR IS DONE !\n");
  // The accepted run wrote a report. It has to go, or the existence checks below would find it and
  // blame the refused runs.
  QFile::remove(output_folder() + "/g.zvd01Mar03140509.out");
  request.grouping = 3;
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(DoNonparametricTests(sheet, request)); }),
            "MSG -:  Grouping variable has more than 15 categories.\n");
  EXPECT_FALSE(QFileInfo::exists(output_folder() + "/g.zvd01Mar03140509.out"));
  request.grouping = 4;
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(DoNonparametricTests(sheet, request)); }),
            "MSG -:  Grouping variable is a constant.\n");
  EXPECT_FALSE(QFileInfo::exists(output_folder() + "/g.zvd01Mar03140509.out"));
  // A progress callback that cancels: no report, no box.
  request.grouping = 2;
  request.progress = [] { return false; };
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(DoNonparametricTests(sheet, request)); }), "");
  EXPECT_FALSE(QFileInfo::exists(output_folder() + "/g.zvd01Mar03140509.out"));
}

// The run steps once per pair (i, j), j <= i, of test variables and once per
// Kruskal-Wallis variable: two variables grouped make 3 + 2 steps; a cancel
// at the last still leaves no report and no box.
TEST_F(NonparametricRun, ProgressStepsPerPairAndPerGroupedVariable) {
  CZAVGridDoc& doc = open_sheet("pr.zvd", {numeric("A", ab(0, false)), numeric("B", ab(1, false)),
                                           numeric("G", {1, 1, 1, 1, 1, 2, 2, 2, 2, 2})});
  NonparametricRequest request;
  request.variables = {1, 2};
  request.sign = true;
  request.kruskal = true;
  request.grouping = 3;
  int steps = 0;
  request.progress = [&steps] {
    ++steps;
    return true;
  };
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { EXPECT_TRUE(DoNonparametricTests(sheet, request)); }),
            "MSG -: NONPAR IS DONE !\n");
  EXPECT_EQ(steps, 5);
  const QString out = output_folder() + "/pr.zvd01Mar03140509.out";
  // Asserting the removal proves that the full run wrote its report and clears the name for the
  // check after the cancelled run.
  ASSERT_TRUE(QFile::remove(out));
  steps = 0;
  // Returns true for steps 1 to 4 and false at the fifth. The count must then still be 5, so
  // nothing calls back after the cancel.
  request.progress = [&steps] { return ++steps < 5; };
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(DoNonparametricTests(sheet, request)); }), "");
  EXPECT_EQ(steps, 5);
  EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(NonparametricRun, FriedmanReport) {
  CZAVGridDoc& doc = open_sheet(
      "fr.zvd", {numeric("T1", {1.2, 2.0, 1.1, 3.0, 0.5, 1.6}), numeric("T2", {2.5, 3.3, 1.9, 2.2, 2.7, 3.8}),
                 numeric("T3", {3.1, 2.9, 4.0, 4.4, 1.8, 3.5})});
  NonparametricRequest request;
  request.variables = {1, 2, 3};
  request.friedman = true;
  const std::string r = run(doc, request);
  EXPECT_TRUE(has_line(r, "Friedman Two-way ANOVA by Ranks, Using   3 Variables and      6 Cases"));
  // T1 has rank 1 in every case except the fourth, where T2 is lower and T1 gets 2: 5 * 1 + 2 = 7,
  // and 7 / 6 = 1.167. The sums for T2 and T3 are 14 and 15.
  EXPECT_TRUE(has_line(r, "       T1            7.0       1.167"));
  // friedman.test: Fr 19/3, p exp(-19/6) = 0.0421; W = Fr/12
  EXPECT_TRUE(has_line(r, "Kendall's Coefficient of Concordance =            0.5278"));
  EXPECT_TRUE(has_line(r, "Friedman Test Statistic              =            6.3333"));
  EXPECT_TRUE(has_line(r, "Degrees of Freedom                   =            2"));
  EXPECT_TRUE(has_line(r, "P-value                              =            0.0421"));
  // (7 - 15)/6 over sqrt(3*4/36)
  EXPECT_TRUE(has_line(r, "       T1        T3      -1.333     0.577    -2.309*"));
  // One variable: df 0, W 0, p 1, no comparisons.
  request.variables = {1};
  // With k = 1 the divisor of W, cases times (k - 1), is zero, so this result needs a case of its
  // own.
  const std::string one = run(doc, request);
  EXPECT_TRUE(has_line(one, "Degrees of Freedom                   =            0"));
  EXPECT_TRUE(has_line(one, "P-value                              =            1.0000"));
  EXPECT_EQ(one.find("Multiple Comparisons"), std::string::npos);
}

TEST_F(NonparametricRun, UnwritableReportGivesNoBox) {
  CZAVGridDoc& doc = open_sheet("w.zvd", {numeric("A", ab(0, false)), numeric("B", ab(1, false))});
  // A plain file stands where the output folder should be, so no report can be created below it.
  // Its path must be taken before set_installation changes the output path.
  const QString plain = output_folder() + "/plain";
  QFile file(plain);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  set_installation(QStringLiteral("ProductName=ZAV\nOutputPath=%1\n").arg(plain));
  NonparametricRequest request;
  request.variables = {1, 2};
  request.sign = true;
  DocumentSheetAccess sheet(doc);
  const std::string m = messages_of([&] { EXPECT_FALSE(DoNonparametricTests(sheet, request)); });
  // The whole text: the refused path, and no completion box after it.
  EXPECT_EQ(m, "MSG -: Cannot save file " + plain.toStdString() + "/w.zvd01Mar03140509.out.\n");
}

// A working area that cannot be had, at the first claim and at the second:
// the memory message alone, no report and no completion box.
TEST_F(NonparametricRun, ShortageOfMemoryGivesItsMessageAndNoReport) {
  CZAVGridDoc& doc = open_sheet("mem.zvd", {numeric("A", ab(0, false)), numeric("B", ab(1, false))});
  NonparametricRequest request;
  request.variables = {1, 2};
  request.sign = true;
  // The number is how many claims succeed before one fails: 0 makes the first fail, 1 the second.
  for (int granted : {0, 1}) {
    SCOPED_TRACE(granted);
    fail_working_area(granted);
    DocumentSheetAccess sheet(doc);
    const std::string m = messages_of([&] { EXPECT_FALSE(DoNonparametricTests(sheet, request)); });
    // The failure must have been used up; otherwise the run never reached that claim and the pass
    // proves nothing.
    EXPECT_FALSE(working_area_failure_pending());
    // Disarms the failure even when the check above did not hold, so that it cannot strike in the
    // next pass or another test.
    fail_working_area(-1);
    EXPECT_EQ(m, "MSG -:  Do not have enough memory space\n");
    // Looks for a report under any name, not just the expected one.
    EXPECT_TRUE(QDir(output_folder()).entryList({QStringLiteral("*.out")}, QDir::Files).isEmpty());
  }
}

// With all pairs a group may be empty for one variable: it prints no group
// line and no comparison.
TEST_F(NonparametricRun, EmptyGroupPrintsNoComparison) {
  // Y is missing in cases 4 to 6, which are the whole of group 2, while X has values in all nine.
  CZAVGridDoc& doc = open_sheet(
      "eg.zvd", {numeric("Y", {1, 2, 3, kEmpty, kEmpty, kEmpty, 7, 8, 9}),
                 numeric("X", {1, 2, 3, 4, 5, 6, 7, 8, 9}), numeric("G", {1, 1, 1, 2, 2, 2, 3, 3, 3})});
  NonparametricRequest request;
  request.variables = {1, 2};
  request.kruskal = true;
  request.grouping = 3;
  // Needed for the empty group: keeping complete cases only would take cases 4 to 6 from X as
  // well.
  request.complete_cases = false;
  const std::string r = run(doc, request);
  // Y: groups 1 and 3, ranks 1-3 and 4-6; the only comparison is 1 - 3.
  EXPECT_TRUE(has_line(r, "       1       3           6.0       2.000"));
  // Only two groups of Y hold cases, so it is treated as a two-group comparison: U = 6 - 3 * 4 / 2
  // = 0.
  EXPECT_TRUE(has_line(r, "Mann-Whitney Test Statistic   =           0.0"));
  // Equal results from both ends mean that the text occurs once or not at all; the last check
  // rules out the second for groups 1 and 2.
  EXPECT_EQ(r.find("        1         2"), r.rfind("        1         2"));  // X's only
  EXPECT_EQ(r.find("        2         3"), r.rfind("        2         3"));
  EXPECT_NE(r.find("        1         2"), std::string::npos);
}

}  // namespace
