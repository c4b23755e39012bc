// One-way and two-way analyses of variance against R's aov (Y ~ GROUP,
// Y ~ A * B), and the design checks.
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::numeric;

// Feeds small data sheets to the one-way and two-way variance analyses and compares the messages
// and report lines they leave with known results. In each test a sheet is opened, wrapped in a
// DocumentSheetAccess, and analysed inside messages_of, which returns the message text; where a
// report is wanted it is then read back by sheet title. Variables are passed by their 1-based
// position in the sheet, the dependent variable first and the grouping variables after it.
// Accepted designs are checked down to the printed table columns, refused ones by their exact
// message.
class Anova : public stat_test::StatisticsTest {};

TEST_F(Anova, OneWayBalanced) {
  // Group means are 5, 8 and 4 around a grand mean of 68/12 = 5.667, so the between sum of squares
  // is 4 * (0.444 + 5.444 + 2.778) = 34.667. Each group adds 2 to the error, 6 in total on 12 - 3
  // = 9 degrees of freedom, and F = 17.333 / 0.667 = 26.
  CZAVGridDoc& doc = open_sheet("one.zvd", {numeric("Y", {4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4}),
                                            numeric("GROUP", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3})});
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { run_one_way_anova(sheet, 1, 2); }), "MSG -: ANOVA IS DONE !\n");
  const std::string r = report_of("one.zvd");
  EXPECT_TRUE(has_line(r, "ONE-WAY ANOVA"));
  EXPECT_TRUE(has_line(r, " *  Y         *  by  *  GROUP     *"));
  EXPECT_TRUE(has_line(r, "GROUP                  34.667     2        17.333   26.000    0.000"));
  EXPECT_TRUE(has_line(r, "ERROR                   6.000     9         0.667"));
  EXPECT_TRUE(has_line(r, "TOTAL                  40.667    11"));
  EXPECT_TRUE(has_line(r, "Variable Y       "));
  // Positions rather than mere presence are compared because the groups must be listed in
  // ascending order.
  const std::size_t g1 = r.find("GROUP (       1)"), g2 = r.find("GROUP (       2)"),
                    g3 = r.find("GROUP (       3)");
  ASSERT_NE(g1, std::string::npos);
  EXPECT_LT(g1, g2);
  EXPECT_LT(g2, g3);
  // A missing third group would give npos, the largest size_t, and still pass the g2 < g3
  // comparison, so it needs its own check.
  EXPECT_NE(g3, std::string::npos);
}

TEST_F(Anova, OneWayRefusals) {
  // Thirteen cases fall into groups of 4, 4 and 5; one extra case in the last group is enough for
  // a refusal.
  CZAVGridDoc& unequal = open_sheet("un.zvd", {numeric("Y", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
                                               numeric("G", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3})});
  DocumentSheetAccess sheet(unequal);
  bool done = true;
  EXPECT_EQ(messages_of([&] { done = run_one_way_anova(sheet, 1, 2); }),
            "MSG -: Independent variable has unequal-size categories!\n");
  EXPECT_FALSE(done);
  // Both sides of the category limit: 36 groups are analysed, 37 are refused.
  for (int groups : {36, 37}) {
    std::vector<double> y, g;
    for (int i = 0; i < groups * 2; ++i) {
      y.push_back(i % 5);
      // Integer division puts cases 0 and 1 in group 0, cases 2 and 3 in group 1, and so on. Each
      // group has two cases, so the equal-size rule holds and the number of groups alone decides
      // the outcome.
      g.push_back(i / 2);
    }
    CZAVGridDoc& many =
        open_sheet("many" + std::to_string(groups) + ".zvd", {numeric("Y", y), numeric("G", g)});
    DocumentSheetAccess access(many);
    EXPECT_EQ(messages_of([&] { run_one_way_anova(access, 1, 2); }),
              groups == 36 ? "MSG -: ANOVA IS DONE !\n"
                           : "MSG -: Independent variable has more than 36 categories!\n");
  }
  // Both cases share category 1, which leaves nothing to compare between groups.
  CZAVGridDoc& constant = open_sheet("c.zvd", {numeric("Y", {1, 2}), numeric("G", {1, 1})});
  DocumentSheetAccess c(constant);
  EXPECT_EQ(messages_of([&] { run_one_way_anova(c, 1, 2); }),
            "MSG -:  Independent variable is a constant!\n");
}

TEST_F(Anova, OneWayWithoutItsReportFolder) {
  CZAVGridDoc& doc = open_sheet("grade.zvd", {numeric("Y", {1, 2, 3, 5}), numeric("G", {1, 1, 2, 2})});
  // The output path names an ordinary file, so no report can be created beneath it, whatever the
  // user's permissions.
  const QString file = dir_.path() + QStringLiteral("/plain");
  ASSERT_TRUE(zav_fixture::write_file(file.toStdString(), {'x'}));
  set_installation(QStringLiteral("OutputPath=%1\n").arg(file));
  DocumentSheetAccess sheet(doc);
  ::testing::internal::CaptureStdout();
  const std::string messages = messages_of([&] { run_one_way_anova(sheet, 1, 2); });
  // A report that cannot be saved must not be printed on standard output instead.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // The name is the sheet title followed by year, month, day and time: 01Mar03140509 stands for 3
  // March 2001, 14:05:09. Comparing the whole text also shows that no completion message follows
  // the failure.
  EXPECT_EQ(messages, "MSG -: Cannot save file " + file.toStdString() + "/grade.zvd01Mar03140509.out.\n");
}

TEST_F(Anova, TwoWayBalanced) {
  // Six cells of two cases. A's means are 5.667 and 7.667 around 6.667, giving 6 * (1 + 1) = 12;
  // B's means are 3.75, 6.5 and 9.75, giving 72.167. Differences within the cells add up to 4 on
  // 12 - 6 = 6 degrees of freedom, and the interaction is the rest: 92.667 - 12 - 72.167 - 4 =
  // 4.5.
  CZAVGridDoc& doc = open_sheet("two.zvd", {numeric("Y", {3, 4, 5, 6, 7, 9, 4, 4, 8, 7, 12, 11}),
                                            numeric("A", {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}),
                                            numeric("B", {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3})});
  DocumentSheetAccess sheet(doc);
  EXPECT_EQ(messages_of([&] { run_two_way_anova(sheet, 1, 2, 3); }), "MSG -: ANOVA IS DONE !\n");
  const std::string r = report_of("two.zvd");
  EXPECT_TRUE(has_line(r, "A                      12.000     1        12.000   18.000    0.005"));
  EXPECT_TRUE(has_line(r, "B                      72.167     2        36.083   54.125    0.000"));
  EXPECT_TRUE(has_line(r, "INTERACTION             4.500     2         2.250    3.375    0.104"));
  EXPECT_TRUE(has_line(r, "ERROR                   4.000     6         0.667"));
  EXPECT_TRUE(has_line(r, "TOTAL                  92.667    11"));
  // Cells run through A's levels within each level of B.
  const std::size_t a2b1 = r.find("A (       2) and B (       1)"),
                    a1b2 = r.find("A (       1) and B (       2)");
  ASSERT_NE(a2b1, std::string::npos);
  EXPECT_LT(a2b1, a1b2);
}

TEST_F(Anova, TwoWayDesignChecks) {
  struct Case {
    std::vector<double> a, b;
    const char* message;
  };
  // The first design has no case with A = 2 and B = 3. The second has 13 cases, so its six cells
  // cannot be equal. The third has 12, which six divides evenly, yet cell (1, 1) holds three cases
  // and (1, 2) one; a test of the total alone would let it through.
  const Case cases[] = {
      {{1, 1, 1, 2, 2}, {1, 2, 3, 1, 2}, "MSG -: Some cells are empty!\n"},
      {{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 1},
       {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 1},
       "MSG -: The design is unbalanced (Cell sizes not all equal)!\n"},
      {{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2},
       {1, 1, 1, 2, 3, 3, 1, 1, 2, 2, 3, 3},
       "MSG -: The design is unbalanced (Cell sizes not all equal)!\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<double> y(c.a.size(), 1.0);
    // The counter gives each design its own sheet title.
    CZAVGridDoc& doc = open_sheet("d" + std::to_string(n++) + ".zvd",
                                  {numeric("Y", y), numeric("A", c.a), numeric("B", c.b)});
    DocumentSheetAccess sheet(doc);
    EXPECT_EQ(messages_of([&] { run_two_way_anova(sheet, 1, 2, 3); }), c.message);
  }
  std::vector<double> a, b, y;
  // i % 4 and i / 4 pair four levels of A with ten of B, one case in each of the 40 cells. No cell
  // is empty and the sizes are equal, so the cell limit is what refuses the design.
  for (int i = 0; i < 40; ++i) {
    a.push_back(i % 4);
    b.push_back(i / 4);
    y.push_back(i);
  }
  CZAVGridDoc& big = open_sheet("big.zvd", {numeric("Y", y), numeric("A", a), numeric("B", b)});
  DocumentSheetAccess sheet(big);
  EXPECT_EQ(messages_of([&] { run_two_way_anova(sheet, 1, 2, 3); }),
            "MSG -: The design has more than 36 cells!\n");
}

}  // namespace
