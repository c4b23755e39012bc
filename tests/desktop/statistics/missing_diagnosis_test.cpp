// The missing-data diagnosis on a sheet whose counts, percentages and
// indicator correlations are worked by hand: A is missing in cases 1 and 2,
// B in 2 and 3, so the pair lacks 3 of 4 cases and the indicators
// (0, 0, 1, 1) and (1, 0, 0, 1) are uncorrelated.
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Runs the missing-data diagnosis on small sheets and checks the boxes it raises and the report it
// writes. A sheet test opens its sheet, wraps it in an access object, queues one answer per
// expected question and only then runs the diagnosis with its messages captured. The first two
// tests go on to read the report by the sheet's title. The last one needs no sheet and calls the
// moment routine directly.
class MissingDiagnosis : public stat_test::StatisticsTest {
 protected:
  CZAVGridDoc& sheet() {
    // C and D are both complete: C raises the question, and D shows what the answer changed.
    return open_sheet("miss.zvd", {numeric("A", {kEmpty, kEmpty, 3, 4}), numeric("B", {1, kEmpty, kEmpty, 4}),
                                   numeric("C", {1, 2, 3, 4}), numeric("D", {4, 3, 2, 1})});
  }
};

TEST_F(MissingDiagnosis, YesLeavesLaterCompleteVariablesOut) {
  CZAVGridDoc& doc = sheet();
  DocumentSheetAccess access(doc);
  queue_message_answer(IDYES);
  EXPECT_EQ(
      messages_of([&] { do_missing_diagnosis(access); }),
      "MSG -: Variable #3 is not used because it has no missing data.  Ignore all other variables without "
      "missing cells?\n"
      "MSG 11816: MISSING DATA DIAGNOSIS DONE !\n");
  const std::string report = report_of("miss.zvd");
  SCOPED_TRACE(report);
  EXPECT_TRUE(has_line(report, "MISSING DATA DIAGNOSIS"));
  EXPECT_TRUE(has_line(report, "4   Variables are selected from file   miss.zvd"));
  EXPECT_TRUE(has_line(report, "                    A         B"));
  EXPECT_TRUE(has_line(report, "          A         2"));
  EXPECT_TRUE(has_line(report, "          B         3         2"));
  EXPECT_TRUE(has_line(report, "          B   75.0000   50.0000"));
  EXPECT_TRUE(has_line(report, "          B    0.0000    1.0000"));
  // Nine blanks before the letter match a right-aligned row label as well as a column heading, so
  // C and D may appear as neither.
  EXPECT_EQ(report.find("         C"), std::string::npos);
  EXPECT_EQ(report.find("         D"), std::string::npos);
}

TEST_F(MissingDiagnosis, NoAsksAgainAndLeavesTheNextOutToo) {
  CZAVGridDoc& doc = sheet();
  DocumentSheetAccess access(doc);
  // After a No each complete variable gets its own box, so C and D need an answer each. The answer
  // settles only whether to ask again, not whether D is used.
  queue_message_answer(IDNO);
  queue_message_answer(IDNO);
  const std::string messages = messages_of([&] { do_missing_diagnosis(access); });
  EXPECT_NE(messages.find("MSG -: Variable #4 is not used because it has no missing data."),
            std::string::npos);
  EXPECT_EQ(report_of("miss.zvd").find("         D"), std::string::npos);
}

TEST_F(MissingDiagnosis, AllMissingAndSelections) {
  // A keeps one value and stays in. E raises the question, and the Yes drops F without a second
  // box.
  CZAVGridDoc& doc =
      open_sheet("empty.zvd", {numeric("A", {kEmpty, kEmpty, 3}), numeric("E", {kEmpty, kEmpty, kEmpty}),
                               numeric("F", {kEmpty, kEmpty, kEmpty})});
  DocumentSheetAccess access(doc);
  queue_message_answer(IDYES);
  EXPECT_EQ(
      messages_of([&] { do_missing_diagnosis(access); }),
      "MSG -: Variable #2 is not used because it has all missing data.  Ignore all other variables with all "
      "missing?\n"
      "MSG 11816: MISSING DATA DIAGNOSIS DONE !\n");
  // Two of the three cases are a real selection, refused before any question, so no answer is
  // queued. The flag starts as true to show that the false comes from the call.
  DocumentSheetAccess selected(doc, {2, 3});
  bool done = true;
  EXPECT_EQ(messages_of([&] { done = do_missing_diagnosis(selected); }),
            "MSG 11849: You cannot use selected data sheet to perform Missing Data Analysis.\n");
  EXPECT_FALSE(done);
  // Naming all three rows counts as the whole sheet, so the run goes through and asks about E
  // again.
  DocumentSheetAccess every(doc, {1, 2, 3});
  queue_message_answer(IDYES);
  EXPECT_NE(messages_of([&] { do_missing_diagnosis(every); }).find("DONE"), std::string::npos);
}

TEST_F(MissingDiagnosis, IndicatorMoments) {
  // Four cases: missing in 1, 2 and in 2, 3: counts 2, 2 and 3.
  const std::int32_t indicators[] = {0, 0, 1, 1, 1, 0, 0, 1};
  // Packed lower triangles, in the order (1,1), (2,1), (2,2). The first indicator has mean 0.5 and
  // squared deviations summing to 1, over n - 1 = 3; the cross products -0.25, 0.25, -0.25, 0.25
  // cancel.
  double cov[3], means[2];
  std::int32_t counts[3];
  missing_indicator_moments(2, 4, indicators, cov, means, counts);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(counts[2], 2);
  EXPECT_NEAR(cov[0], 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(cov[1], 0.0, 1e-15);
}

}  // namespace
