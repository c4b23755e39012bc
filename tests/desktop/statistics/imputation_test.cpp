// The imputations on small sheets without a window: the cells they change
// (means and group means worked by hand; EM against
// em_imputation_reference.py, conditional expectations without sweeps),
// the report lines and the runs that end before anything changes.
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Runs DoMeanImputation directly on a document, with no dialog or view, so that cells, report and
// messages can be checked on their own.
class Imputation : public stat_test::StatisticsTest {
 protected:
  // mi.zvd: V1 = 1, ·, 3, 2; V2 = 1, 1, 2, 2; V3 = 4, ·, ·, 8; V4 = -9 x4
  // with -9 its user missing code.
  CZAVGridDoc& open_mi(const std::string& file = "mi.zvd") {
    zav_fixture::Variable v4 = numeric("V4", {-9, -9, -9, -9});
    v4.missingCode1 = -9;
    v4.missingKind = 1;
    return open_sheet(file, {numeric("V1", {1, kEmpty, 3, 2}), numeric("V2", {1, 1, 2, 2}),
                             numeric("V3", {4, kEmpty, kEmpty, 8}), v4});
  }
  // Variables and grouping are numbered from 1, which leaves 0 free to mean no grouping variable.
  // The result tells whether the imputation was carried out; the messages shown during the run
  // replace whatever the string held before.
  bool mean(CZAVGridDoc& doc, std::vector<std::int32_t> variables, int grouping, std::string* messages,
            std::vector<int> selected = {}) {
    DocumentSheetAccess sheet(doc, std::move(selected));
    bool done = false;
    *messages = messages_of([&] { done = DoMeanImputation(sheet, variables, grouping); });
    return done;
  }
};

TEST_F(Imputation, VariableMeansFillTheEmptyCellsAndKeepAVariableWithoutValues) {
  CZAVGridDoc& doc = open_mi();
  std::string messages;
  EXPECT_TRUE(mean(doc, {1, 4}, 0, &messages));
  EXPECT_EQ(messages, "MSG 11840: \"IMPUTATION DONE !\"\n");
  // (1 + 3 + 2) / 3
  EXPECT_EQ(doc.ReadNumericColumn(1), (std::vector<double>{1, 2, 3, 2}));
  // No valid value: the user missing codes stay (not the empty-cell marker).
  EXPECT_EQ(doc.ReadNumericColumn(4), (std::vector<double>{-9, -9, -9, -9}));
  EXPECT_TRUE(doc.IsModified());
  const std::string r = report_of("mi.zvd");
  EXPECT_TRUE(has_line(r, "IMPUTE MISSING CELLS USING VARIABLE MEANS"));
  EXPECT_TRUE(has_line(r, "2   Variables are selected from file   mi.zvd"));
  EXPECT_TRUE(has_line(r, " Number of cases in data file are ...........      4"));
  EXPECT_TRUE(has_line(r, " Number of cases used in this analysis are ..      4"));
  EXPECT_TRUE(has_line(r, "    VARIABLE ID      NAME            MEAN"));
  EXPECT_TRUE(has_line(r, "              1         V1         2.0000"));
  // A variable without a valid value gets this text in place of a mean, and the run still counts
  // as done because of V1.
  EXPECT_TRUE(has_line(r, "              4         V4  NO VALID CASES"));
}

TEST_F(Imputation, GroupMeansAndTheEmptyGroup) {
  CZAVGridDoc& doc = open_mi();
  std::string messages;
  EXPECT_TRUE(mean(doc, {3}, 2, &messages));
  EXPECT_EQ(doc.ReadNumericColumn(3), (std::vector<double>{4, 4, 8, 8}));
  std::string r = report_of("mi.zvd");
  EXPECT_TRUE(has_line(r, "IMPUTE MISSING CELLS USING GROUP MEANS"));
  // The count includes the grouping variable: V3 is imputed and V2 groups it, which makes 2.
  EXPECT_TRUE(has_line(r, "2   Variables are selected from file   mi.zvd"));
  EXPECT_TRUE(has_line(r, "GROUPING VARIABLE IS VARIABLE #2 (       V2)"));
  EXPECT_TRUE(has_line(r, "    VARIABLE ID         NAME    GROUP CODE          MEAN"));
  EXPECT_TRUE(has_line(r, "              3            V3        1.00        4.0000"));
  // The number and name of a variable stand only on the row of its first group; the rows of its
  // further groups begin with 30 blanks.
  EXPECT_TRUE(has_line(r, std::string(30, ' ') + "       2.00        8.0000"));
  // Both groups have a valid V3 value, so the footnote on replaced group means must be absent. The
  // next sheet has an empty group and must show it.
  EXPECT_EQ(r.find("REPLACED"), std::string::npos);

  // Codes 3, 1, 3, 1, 2 (listed ascending): group 1 has the mean 1, group 3
  // (2 + 6) / 2 = 4; group 2 has no valid Y and takes Y's mean
  // (2 + 6 + 1) / 3 = 3. Case 6, its code missing, is neither used nor filled.
  CZAVGridDoc& g = open_sheet(
      "grp.zvd", {numeric("G", {3, 1, 3, 1, 2, kEmpty}), numeric("Y", {2, kEmpty, 6, 1, kEmpty, kEmpty})});
  EXPECT_TRUE(mean(g, {2}, 1, &messages));
  // Case 2 is in group 1 and gets 1, and case 5 is in the empty group 2 and gets 3. The valid
  // values stay as they are, even where they differ from their group's mean, as 2 and 6 do from 4.
  EXPECT_EQ(g.ReadNumericColumn(2), (std::vector<double>{2, 1, 6, 1, 3, kEmpty}));
  r = report_of("grp.zvd");
  // The sheet has six cases, but the one without a group code is not counted as used.
  EXPECT_TRUE(has_line(r, " Number of cases used in this analysis are ..      5"));
  EXPECT_TRUE(has_line(r, "              2             Y        1.00        1.0000"));
  // The asterisk ties this row to the footnote below: 3 is the mean of Y, not of group 2.
  EXPECT_TRUE(has_line(r, std::string(30, ' ') + "       2.00        3.0000 *"));
  EXPECT_TRUE(has_line(r, std::string(30, ' ') + "       3.00        4.0000"));
  EXPECT_TRUE(has_line(r, "*  GROUP MEAN REPLACED BY VARIABLE MEAN (EMPTY GROUP)"));
}

TEST_F(Imputation, GroupMeansDifferFromTheVariableMean) {
  // Group 1: (2 + 4) / 2 = 3, group 2: 10; overall (2 + 4 + 10) / 3.
  CZAVGridDoc& doc =
      open_sheet("gm.zvd", {numeric("G", {1, 2, 1, 2, 1}), numeric("Y", {2, 10, 4, kEmpty, kEmpty})});
  std::string messages;
  EXPECT_TRUE(mean(doc, {2}, 1, &messages));
  // Case 4 belongs to group 2 and gets 10; case 5 belongs to group 1 and gets 3.
  EXPECT_EQ(doc.ReadNumericColumn(2), (std::vector<double>{2, 10, 4, 10, 3}));
  // The first run has filled its empty cells, so the comparison without grouping needs a second
  // sheet with the same data.
  CZAVGridDoc& plain =
      open_sheet("pm.zvd", {numeric("G", {1, 2, 1, 2, 1}), numeric("Y", {2, 10, 4, kEmpty, kEmpty})});
  EXPECT_TRUE(mean(plain, {2}, 0, &messages));
  // The comparison is exact, so the cells must hold the full double 16 / 3 and not the four
  // decimals printed in the report.
  EXPECT_EQ(plain.ReadNumericColumn(2), (std::vector<double>{2, 10, 4, 16.0 / 3, 16.0 / 3}));
}

TEST_F(Imputation, RunsThatEndBeforeAnyCellChanges) {
  std::vector<double> codes, y;
  // Sixteen different codes exceed the limit of 15 by one, and the empty Y in the fourth case
  // gives the run a cell it could have filled.
  for (int i = 0; i < 16; ++i) {
    codes.push_back(i);
    y.push_back(i == 3 ? kEmpty : i);
  }
  CZAVGridDoc& doc = open_sheet("g16.zvd", {numeric("G", codes), numeric("Y", y)});
  std::string messages;
  EXPECT_FALSE(mean(doc, {2}, 1, &messages));
  EXPECT_EQ(messages, "MSG -: Grouping variable G has more than 15 categories.\n");
  EXPECT_EQ(doc.ReadNumericColumn(2), y);
  // A refused run must also leave the document unmodified, not just put the same values back.
  EXPECT_FALSE(doc.IsModified());

  CZAVGridDoc& constant = open_sheet("c.zvd", {numeric("G", {7, 7, 7}), numeric("Y", {1, kEmpty, 3})});
  EXPECT_FALSE(mean(constant, {2}, 1, &messages));
  EXPECT_EQ(messages, "MSG -: Grouping variable G is a constant.\n");
  EXPECT_EQ(constant.ReadNumericColumn(2), (std::vector<double>{1, kEmpty, 3}));

  // Case 2 has neither code nor value, so one used case remains. G then has a single code as well,
  // yet the message is about the number of cases, not about a constant grouping variable.
  CZAVGridDoc& one = open_sheet("one.zvd", {numeric("G", {1, kEmpty}), numeric("Y", {1, kEmpty})});
  EXPECT_FALSE(mean(one, {2}, 1, &messages));
  EXPECT_EQ(messages, "MSG 11836: There are fewer than two used cases.  Imputation cannot proceed.\n");
  EXPECT_EQ(one.ReadNumericColumn(2), (std::vector<double>{1, kEmpty}));
}

class EMImputation : public stat_test::StatisticsTest {
 protected:
  // Works like mean() above, for DoEMImputation: variables are numbered from 1, the result tells
  // whether cells were imputed, and the messages replace the string's old content.
  bool em(CZAVGridDoc& doc, std::vector<std::int32_t> variables, std::string* messages) {
    DocumentSheetAccess sheet(doc);
    bool done = false;
    *messages = messages_of([&] { done = DoEMImputation(sheet, variables, false); });
    return done;
  }
};

// By hand the E steps impute 4 - 0.9 * 0.6^(t-1) towards the factored
// likelihood's 2.8, 1.2, 1.52, 4; step 12 is the first with every change
// within 0.001 (the reference script's "ab").
TEST_F(EMImputation, TwoVariablesOneMissingCell) {
  CZAVGridDoc& doc =
      open_sheet("ab.zvd", {numeric("A", {1, 2, 3, 4, 5}), numeric("B", {2, 1, 4, 3, kEmpty})});
  std::string messages;
  EXPECT_TRUE(em(doc, {1, 2}, &messages));
  EXPECT_EQ(messages, "MSG 11835: EM missing data imputation is done.\n");
  // Step 12 of the formula above gives 4 - 0.9 * 0.6^11 = 4 - 0.003265 = 3.996735. The expected
  // value is therefore that of the stopping step, not the limit 4, and a change to the stopping
  // rule would break this check.
  EXPECT_NEAR(doc.ReadNumericColumn(2)[4], 3.9967348264960005, 1e-9);
  EXPECT_EQ(doc.ReadNumericColumn(1), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(doc.IsModified());
  const std::string r = report_of("ab.zvd");
  // In the pattern table the digits 12 head one column for each variable, so the M below the 2
  // marks B as missing in one case of five. The final estimates divide by all 5 cases, unlike the
  // pairwise matrix, which divides by n - 1. The variance 1.5184 of B is the 1.3584 of the filled
  // column plus about 0.16, the share of the conditional variance that EM adds for the imputed
  // cell.
  for (const char* line :
       {"EM IMPUTATION OF MISSING DATA", "2   Variables are selected from file   ab.zvd",
        " Number of cases with missing data ..........      1",
        " Number of missingness patterns in the data .      2",
        "In the summary of missingness patterns, M represents a missing value.",
        "                         Variables", "   #        #       %    ", "Missing   Cases   Cases  12",
        "-------   -----   -----", "      0       4   80.00    ", "      1       1   20.00   M",
        "No. Cases           5         4", "Mean           3.0000    2.5000",
        "Pairwise-Present Covariance Matrix", "Sample Sizes for Each Pair of Variables",
        "          B         4         4", "Maximum Likelihood Estimate of Means and Covariances",
        "Mean           3.0000    2.7993", "          B    1.1987    1.5184"})
    EXPECT_TRUE(has_line(r, line)) << line;
  // Convergence at step 12 is well within the 30 steps allowed, so the report must not carry the
  // notice.
  EXPECT_EQ(r.find("did not converge"), std::string::npos);
  // Pairwise: A over 5 cases (10 / 4), B and A with B over cases 1-4 (5 / 3, 3 / 3).
  EXPECT_TRUE(has_line(r, "          A    2.5000"));
  EXPECT_TRUE(has_line(r, "          B    1.0000    1.6667"));
}

// Five patterns (complete, Y, Z, X, Y and Z missing), a case missing
// everywhere left out, a user missing code replaced (the reference
// script's "xyz").
TEST_F(EMImputation, ThreeVariablesFivePatterns) {
  // Z is missing in case 3 by its code and in cases 6 and 7 by empty cells, and both kinds have to
  // count alike. Cases 1, 4, 8, 9 and 10 are complete; case 7 is empty in X and Y too.
  zav_fixture::Variable z = numeric("Z", {2, 1, -9, 3, 6, kEmpty, kEmpty, 5, 2, 4});
  z.missingCode1 = -9;
  z.missingKind = 1;
  CZAVGridDoc& doc = open_sheet("xyz.zvd", {numeric("X", {1, 2, 3, 4, kEmpty, 6, kEmpty, 7, 5, 2}),
                                            numeric("Y", {4, kEmpty, 1, 5, 2, kEmpty, kEmpty, 3, 6, 2}), z});
  std::string messages;
  EXPECT_TRUE(em(doc, {1, 2, 3}, &messages));
  const std::vector<double> x = doc.ReadNumericColumn(1), y = doc.ReadNumericColumn(2),
                            zz = doc.ReadNumericColumn(3);
  EXPECT_NEAR(y[1], 5.997338013218982, 1e-9);
  // Index 2 is case 3, whose -9 gives way to an estimate. Mean imputation keeps such codes only
  // where the variable has no valid value at all.
  EXPECT_NEAR(zz[2], 5.112054775612651, 1e-9);
  EXPECT_NEAR(x[4], 7.036179624425001, 1e-9);
  // Case 6 lacks both Y and Z, so its two estimates rest on its X value of 6 alone.
  EXPECT_NEAR(y[5], 3.374209401993947, 1e-9);
  EXPECT_NEAR(zz[5], 4.504308884016245, 1e-9);
  // The case missing everywhere stays empty.
  EXPECT_EQ(x[6], kEmpty);
  EXPECT_EQ(y[6], kEmpty);
  EXPECT_EQ(zz[6], kEmpty);
  const std::string r = report_of("xyz.zvd");
  // Ten cases less the one missing everywhere. That case does not count as a pattern either, which
  // leaves five.
  EXPECT_TRUE(has_line(r, " Number of cases used in this analysis are ..      9"));
  EXPECT_TRUE(has_line(r, " Number of missingness patterns in the data .      5"));
  EXPECT_TRUE(has_line(r, "Mean           4.1151    3.5968    3.6240"));
  EXPECT_TRUE(has_line(r, "          Z    2.1509   -2.5943    2.7843"));
}

// Nearly collinear (the reference script's "slow"): 30 steps without
// convergence; the cells of the last E step.
TEST_F(EMImputation, ThirtyStepsWithoutConvergence) {
  CZAVGridDoc& doc = open_sheet("slow.zvd", {numeric("X", {1, 2, 3, 4, kEmpty, 6, kEmpty, 7, 5}),
                                             numeric("Y", {2, kEmpty, 5, 4, 7, kEmpty, kEmpty, 9, 6}),
                                             numeric("Z", {1.5, 2.5, kEmpty, 3, 6, kEmpty, kEmpty, 6.5, 4})});
  std::string messages;
  // Running out of steps is not a failure: the run returns true, shows the usual completion
  // message and fills the cells. Only the report says that the estimates did not converge.
  EXPECT_TRUE(em(doc, {1, 2, 3}, &messages));
  EXPECT_EQ(messages, "MSG 11835: EM missing data imputation is done.\n");
  EXPECT_TRUE(
      has_line(report_of("slow.zvd"), "Maximum likelihood algorithm did not converge in  30 iterations."));
  EXPECT_TRUE(has_line(report_of("slow.zvd"), "Mean           4.1282    5.4594    4.1344"));
  EXPECT_NEAR(doc.ReadNumericColumn(2)[1], 3.152348983392118, 1e-8);
  EXPECT_NEAR(doc.ReadNumericColumn(3)[2], 3.95963482784418, 1e-8);
  EXPECT_NEAR(doc.ReadNumericColumn(1)[4], 5.025329986888522, 1e-8);
  EXPECT_NEAR(doc.ReadNumericColumn(2)[5], 7.522722018657308, 1e-8);
  EXPECT_NEAR(doc.ReadNumericColumn(3)[5], 5.615315252778656, 1e-8);
}

// No complete case: the sums start from zero. A and B are never present
// together, so their covariance stays 0 and every E step imputes the
// pairwise means 2 and 4.
TEST_F(EMImputation, NoCompleteCase) {
  CZAVGridDoc& doc =
      open_sheet("nc.zvd", {numeric("A", {1, kEmpty, 3, kEmpty}), numeric("B", {kEmpty, 2, kEmpty, 6})});
  std::string messages;
  EXPECT_TRUE(em(doc, {1, 2}, &messages));
  // With a covariance of 0 the other variable tells nothing, so each empty cell gets its own
  // variable's mean: (1 + 3) / 2 = 2 for A and (2 + 6) / 2 = 4 for B.
  EXPECT_EQ(doc.ReadNumericColumn(1), (std::vector<double>{1, 2, 3, 2}));
  EXPECT_EQ(doc.ReadNumericColumn(2), (std::vector<double>{4, 2, 4, 6}));
  const std::string r = report_of("nc.zvd");
  EXPECT_TRUE(has_line(r, " Number of cases with missing data ..........      4"));
  // Both patterns have one missing variable and two cases, so only the place of the M tells them
  // apart: here under B, in the next line under A, followed by a blank for the B that is present.
  EXPECT_TRUE(has_line(r, "      1       2   50.00   M"));
  EXPECT_TRUE(has_line(r, "      1       2   50.00  M "));
  // No case has both A and B, so the sample size of the pair is 0, while B alone has 2.
  EXPECT_TRUE(has_line(r, "          B         0         2"));
}

TEST_F(EMImputation, RunsThatChangeNothing) {
  // A never varies, so its variance is 0 and the covariance matrix cannot be inverted.
  CZAVGridDoc& constant =
      open_sheet("c.zvd", {numeric("A", {3, 3, 3, 3, 3}), numeric("B", {2, 1, 4, 3, kEmpty})});
  std::string messages;
  EXPECT_FALSE(em(constant, {1, 2}, &messages));
  // This failure shows no message box. Besides the false result, only the last line of the report
  // tells of it.
  EXPECT_EQ(messages, "");
  EXPECT_EQ(constant.ReadNumericColumn(2)[4], kEmpty);
  EXPECT_FALSE(constant.IsModified());
  const std::string r = report_of("c.zvd");
  const std::string last = "EM Imputation failed because of a singular matrix.\r\n";
  // Without this check a report shorter than the expected line would make the unsigned subtraction
  // below wrap around, and substr would throw.
  ASSERT_GE(r.size(), last.size());
  EXPECT_EQ(r.substr(r.size() - last.size()), last);

  CZAVGridDoc& full = open_sheet("f.zvd", {numeric("A", {1, 2, 3}), numeric("B", {2, 1, 4})});
  EXPECT_FALSE(em(full, {1, 2}, &messages));
  EXPECT_EQ(messages, "MSG 11837: There is no missing data.\n");
  // Complete data is noticed before a report is started, so no output file may exist, in contrast
  // to the singular matrix above, where the report is already written when the run fails.
  EXPECT_FALSE(QFile::exists(output_folder() + QStringLiteral("/f.zvd01Mar03140509.out")));

  // The second case is missing in both variables and is left out, which leaves one used case.
  CZAVGridDoc& one = open_sheet("o.zvd", {numeric("A", {1, kEmpty}), numeric("B", {kEmpty, kEmpty})});
  EXPECT_FALSE(em(one, {1, 2}, &messages));
  EXPECT_EQ(messages, "MSG 11836: There are fewer than two used cases.  Imputation cannot proceed.\n");
}

// OutputPath a plain file: the report cannot be made, and the run ends with
// that message, without its completion box.
TEST_F(Imputation, AReportThatCannotBeWrittenEndsWithoutTheBox) {
  CZAVGridDoc& doc = open_mi();
  const QString file = dir_.path() + QStringLiteral("/plain");
  // A plain file stands where the output folder should be, so no report can be created below that
  // path.
  ASSERT_TRUE(zav_fixture::write_file(file.toStdString(), {'x'}));
  set_installation(QStringLiteral("OutputPath=%1\n").arg(file));
  std::string messages;
  // V1 has an empty cell and valid values, so the same call would succeed with a usable output
  // folder; the false result is due to the report alone.
  EXPECT_FALSE(mean(doc, {1}, 0, &messages));
  EXPECT_EQ(messages, "MSG -: Cannot save file " + file.toStdString() + "/mi.zvd01Mar03140509.out.\n");
}

}  // namespace
