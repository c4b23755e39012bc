// Multiple regression on the reg sheet against R's lm and add1(test = "F"),
// the HC3 errors (X'X)^-1 X' diag(e^2/(1 - h)^2) X (X'X)^-1 and the
// imputation worked in python3 (exact normal equations, no numpy); p values
// from t with 5 df.
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

// Several tests run the same eight cases by different methods, so a figure in one report can be
// traced in another.
class Regression : public stat_test::StatisticsTest {
 protected:
  // `vars` starts with 0, ahead of the 1-based column numbers, and ends with the dependent
  // variable: {0, 1, 2, 3} regresses column 3 on columns 1 and 2. The count handed on includes the
  // 0.
  RegressionResult run(CZAVGridDoc& doc, std::vector<std::int32_t> vars, RegressionOptions options,
                       std::string* messages = nullptr, std::vector<int> selected = {}) {
    DocumentSheetAccess sheet(doc, std::move(selected));
    RegressionResult result;
    // The result leaves through the reference capture because messages_of returns just the stderr
    // text. Googletest allows one stderr capture at a time, so run() must not itself be called
    // inside messages_of.
    const std::string out = messages_of(
        [&] { result = do_regression(sheet, static_cast<int>(vars.size()), vars.data(), options); });
    // Replaces the string, so a test that reuses it sees the last run's messages alone.
    if (messages) *messages = out;
    return result;
  }
  // The reports below show 0 as the standard method, 1 as stepwise and 2 as hierarchical;
  // `forward` = 0 turns stepping into backward removal.
  static RegressionOptions method(int m, int forward = 1) {
    RegressionOptions o;
    o.method = m;
    o.forward = forward;
    return o;
  }
};

const char* const kStandardLines[] = {
    "REGRESSION            135.349     2        67.674  643.197    0.000",
    "RESIDUAL                0.526     5         0.105",
    "R-square           =    0.9961",
    "Adjusted R-square  =    0.9946",
    "F(  2,     5)      =  643.1974",
    "Std. Error of Est. =    0.3244",
    "Durbin-Watson Stat.=    2.5348",
    "       X1        1.064        0.138        0.162   0.591   6.556  0.001",
    "       X2        0.663        0.120        0.163   0.424   4.069  0.010",
};

// The coefficient columns are B, its ordinary error, its HC3 error, beta, t and p. t divides by
// the HC3 error: for the intercept 0.690 / 0.325 gives about 2.12, where the ordinary 0.253 would
// give about 2.73.
TEST_F(Regression, StandardOnReg) {
  CZAVGridDoc& doc = open_sheet("reg.zvd", stat_test::reg_variables());
  std::string messages;
  const RegressionResult r = run(doc, {0, 1, 2, 3}, method(0), &messages);
  for (const char* line : kStandardLines) EXPECT_TRUE(has_line(r.text, line)) << line;
  EXPECT_TRUE(has_line(r.text, std::string(71, '_')));
  EXPECT_TRUE(has_line(r.text, "Intercept        0.690        0.253        0.325           2.121  0.087"));
  EXPECT_TRUE(has_line(r.text, "Dependent Variable =         Y"));
  EXPECT_TRUE(has_line(r.text, "Number of obs.     =         8"));
  // A line break inside the box text is printed as a backslash and an n; the real newline ends the
  // message.
  EXPECT_EQ(messages, "MSG 11821: MULTIPLE REGRESSION DONE !\\n\n");
  EXPECT_FALSE(r.imputed);
}

TEST_F(Regression, LargeMeansPassTheToleranceTest) {
  CZAVGridDoc& doc =
      open_sheet("year.zvd", stat_test::reg_variables({2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008}));
  const RegressionResult r = run(doc, {0, 1, 2, 3}, method(0));
  for (const char* line : kStandardLines) EXPECT_TRUE(has_line(r.text, line)) << line;
  EXPECT_TRUE(has_line(r.text, "Intercept    -2126.761      276.374      324.448          -6.555  0.001"));
  EXPECT_EQ(r.text.find("tolerance"), std::string::npos);
  EXPECT_EQ(r.text.find("Intercept could not"), std::string::npos);
  // Stepping must give X1 the same first F as in ForwardStepping, since a shift does not change a
  // correlation.
  const RegressionResult f = run(doc, {0, 1, 2, 3}, method(1));
  EXPECT_TRUE(has_line(f.text, "       X1     212.789"));
  EXPECT_EQ(f.text.find("FAILS TOLERANCE TEST"), std::string::npos);

  std::vector<zav_fixture::Variable> vars = stat_test::reg_variables();
  std::vector<double> x3(8);
  for (int i = 0; i < 8; ++i)
    x3[static_cast<std::size_t>(i)] = (i + 1) + vars[1].numbers[static_cast<std::size_t>(i)];
  // X3 is exactly X1 + X2 (3, 3, 7, 7, ...), so one of the three predictors must fail. It goes in
  // before Y because the dependent variable has to stay last, now as column 4.
  vars.insert(vars.begin() + 2, numeric("X3", x3));
  CZAVGridDoc& collinear = open_sheet("coll.zvd", vars);
  const RegressionResult c = run(collinear, {0, 1, 2, 3, 4}, method(0));
  EXPECT_TRUE(has_line(c.text, "   1 variables were not entered because they failed the tolerance test"));
}

// The first F values follow from the correlations with Y: for X1, r squared is 0.97258, and
// 0.97258 / 0.02742 * 6 gives 212.79. Both exceed 3.84 and X1 is the larger, so it enters first.
TEST_F(Regression, ForwardStepping) {
  CZAVGridDoc& doc = open_sheet("reg.zvd", stat_test::reg_variables());
  const RegressionResult r = run(doc, {0, 1, 2, 3}, method(1));
  const std::string& t = r.text;
  const std::size_t step2 = t.find("STEP  2"), step3 = t.find("STEP  3");
  ASSERT_NE(step2, std::string::npos);
  ASSERT_NE(step3, std::string::npos);
  // The report is cut at the step headings so that a line is looked for within its own step; X2,
  // for one, has an F of 114.516 before X1 enters and 30.415 after.
  const std::string one = t.substr(0, step2), two = t.substr(step2, step3 - step2), three = t.substr(step3);
  EXPECT_TRUE(has_line(one, "STEP  1"));
  EXPECT_TRUE(has_line(one, "       X1     212.789"));
  EXPECT_TRUE(has_line(one, "       X2     114.516"));
  EXPECT_TRUE(has_line(one, "F-RATIO > 3.84 will be entered."));
  EXPECT_TRUE(has_line(two, "VARIABLE ENTERED: X1"));
  EXPECT_TRUE(has_line(two, "       X2      30.415"));
  EXPECT_TRUE(has_line(three, "VARIABLE ENTERED: X2"));
  EXPECT_EQ(three.find("VARIABLES TO ENTER"), std::string::npos);
  EXPECT_TRUE(has_line(three, "       X2        0.663        0.120        0.163   0.424   4.069  0.010"));
}

TEST_F(Regression, HierarchicalAndBackward) {
  CZAVGridDoc& doc = open_sheet("reg.zvd", stat_test::reg_variables());
  // The first block holds no predictor. Its HC3 error is sd_y / sqrt(7) = 4.406 / 2.646 = 1.665,
  // since each case has a leverage of 1/8.
  const RegressionResult h = run(doc, {0, 1, 2, 3}, method(2));
  // The intercept alone: the mean of Y, SE = sd_y/sqrt(8).
  EXPECT_TRUE(has_line(h.text, "Intercept        8.625        1.558        1.665           5.179  0.001"));
  // Backward removal adds a last column, the square of the HC3-based t: 6.556 squared is 42.98 for
  // X1. All three values exceed 2.71, so nothing is removed and the coefficients stay those of the
  // standard run. The extra column widens the rule from 71 to 79 characters.
  const RegressionResult b = run(doc, {0, 1, 2, 3}, method(1, 0));
  EXPECT_TRUE(
      has_line(b.text, "Intercept        0.690        0.253        0.325           2.121  0.087   4.498"));
  EXPECT_TRUE(
      has_line(b.text, "       X1        1.064        0.138        0.162   0.591   6.556  0.001  42.981"));
  EXPECT_TRUE(
      has_line(b.text, "       X2        0.663        0.120        0.163   0.424   4.069  0.010  16.556"));
  EXPECT_TRUE(has_line(b.text, std::string(79, '_')));
  EXPECT_TRUE(has_line(b.text, "F-RATIO < 2.71 will be removed."));
  EXPECT_TRUE(has_line(b.text, "F-levels or tolerance do not allow additional steps."));
}

TEST_F(Regression, MatrixInput) {
  // Correlations, standard deviations and means of reg (N 8), from python3.
  const double r12 = 0.9320546490018001, r13 = 0.9861928488089114, r23 = 0.9747891629292122;
  const double sd[] = {2.449489742783178, 2.8157719063467175, 4.405759217854998};
  const double mean[] = {4.5, 4.75, 8.625};
  const zav_fixture::Sheet sheet = zav_fixture::matrix_sheet(
      {"X1", "X2", "Y"},
      {{1, r12, r13, sd[0], mean[0]}, {r12, 1, r23, sd[1], mean[1]}, {r13, r23, 1, sd[2], mean[2]}}, 8);
  CZAVGridDoc& doc = open_file("regm.zvd", zav_fixture::build_zvd(sheet));
  // A matrix sheet has no single cases, so the HC3 column and Durbin-Watson are absent and the
  // rule shrinks to 58. t then uses the ordinary error, which gives 7.700 for X1 instead of 6.556.
  // Saving estimates is asked for but adds no column.
  RegressionOptions o = method(0);
  o.matrix_input = 1;
  o.save_estimates = 1;
  const RegressionResult r = run(doc, {0, 1, 2, 3}, o);
  EXPECT_TRUE(has_line(r.text, "       X1        1.064        0.138   0.591   7.700  0.001"));
  EXPECT_TRUE(has_line(r.text, std::string(58, '_')));
  EXPECT_EQ(r.text.find("Durbin-Watson"), std::string::npos);
  EXPECT_EQ(doc.GetVariableCount(), 3);
}

TEST_F(Regression, ImputationAndSavedEstimates) {
  CZAVGridDoc& doc = open_sheet(
      "reg.zvd",
      stat_test::reg_variables({1, 2, 3, 4, 5, 6, 7, 8}, {3.1, 3.9, kEmpty, 6.8, 9.9, kEmpty, 13.8, 15.2}));
  RegressionOptions o;
  o.impute = 1;
  o.draws = 1;
  o.seed = 1.0;
  o.save_estimates = 1;
  std::string messages;
  // Cases 3 and 6 have no Y, so the fit rests on the other six. An imputed value is the estimate
  // plus a drawn residual: 6.607 - 0.047 = 6.560 for case 3. An imputing run shows no completion
  // box.
  const RegressionResult r = run(doc, {0, 1, 2, 3}, o, &messages);
  EXPECT_TRUE(r.imputed);
  EXPECT_TRUE(messages.empty()) << messages;
  EXPECT_TRUE(has_line(r.text, "     3           6.560      0.047"));
  EXPECT_TRUE(has_line(r.text, "     6          10.373      0.167"));
  EXPECT_TRUE(has_line(r.text, "This residual is an average of 1 random drawings with 1 as starting seed."));
  const std::vector<double> y = doc.ReadNumericColumn(3);
  EXPECT_NEAR(y[2], 6.60731707317068 - 0.04715447154471297, 1e-12);
  EXPECT_NEAR(y[5], 10.540243902438878 - 0.16747967479664716, 1e-12);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(doc.GetVariableCount(), 5);
  // Names are read by 0-based index and columns by 1-based number, so name 3 belongs to column 4.
  EXPECT_EQ(doc.GetVariableName(3), "YEST2");
  EXPECT_EQ(doc.GetVariableName(4), "RESID2");
  EXPECT_NEAR(doc.ReadNumericColumn(4)[2], 6.60731707317068, 1e-12);
  // Case 1's residual equals the one drawn for case 3 above.
  EXPECT_NEAR(doc.ReadNumericColumn(5)[0], -0.04715447154471297, 1e-12);
  EXPECT_NEAR(doc.ReadNumericColumn(5)[2], y[2] - 6.60731707317068, 1e-12);

  // The same data and seed impute the same.
  CZAVGridDoc& again = open_sheet(
      "reg2.zvd",
      stat_test::reg_variables({1, 2, 3, 4, 5, 6, 7, 8}, {3.1, 3.9, kEmpty, 6.8, 9.9, kEmpty, 13.8, 15.2}));
  // Without saved estimates Y must still be filled in, and to the last bit as before.
  o.save_estimates = 0;
  run(again, {0, 1, 2, 3}, o);
  EXPECT_EQ(again.ReadNumericColumn(3), y);
}

TEST_F(Regression, EstimateNamesAvoidTakenOnes) {
  std::vector<zav_fixture::Variable> vars = stat_test::reg_variables();
  vars.push_back(numeric("YEST2", std::vector<double>(8, 0.0)));
  CZAVGridDoc& doc = open_sheet("names.zvd", vars);
  RegressionOptions o;
  o.save_estimates = 1;
  // One taken name moves both new ones to the next suffix, so the pair keeps a common letter. The
  // lettered residual name drops its I.
  run(doc, {0, 1, 2, 3}, o);
  ASSERT_EQ(doc.GetVariableCount(), 6);
  EXPECT_EQ(doc.GetVariableName(4), "YEST2A");
  EXPECT_EQ(doc.GetVariableName(5), "RESD2A");
  // Every pair A-Z taken: the message, no column.
  std::vector<zav_fixture::Variable> full = stat_test::reg_variables();
  full.push_back(numeric("RESID2", std::vector<double>(8, 0.0)));
  // RESID2 blocks the plain pair and a taken YEST2 name blocks each lettered one, although RESD2A
  // to RESD2Z are free.
  for (char c = 'A'; c <= 'Z'; ++c)
    full.push_back(numeric(std::string("YEST2") + c, std::vector<double>(8, 0.0)));
  CZAVGridDoc& taken = open_sheet("taken.zvd", full);
  std::string messages;
  run(taken, {0, 1, 2, 3}, o, &messages);
  EXPECT_NE(messages.find("MSG -:  No unused name is left for the new variables.\n"), std::string::npos);
  EXPECT_EQ(taken.GetVariableCount(), static_cast<int>(full.size()));
}

TEST_F(Regression, FactorScoreNames) {
  std::vector<zav_fixture::Variable> vars = {numeric("FACTOR2A", {1, 2}), numeric("V", {3, 4})};
  CZAVGridDoc& doc = open_sheet("fs.zvd", vars);
  DocumentSheetAccess sheet(doc);
  const double scores[] = {0.1, 0.2, 0.3, 0.4};
  double work[2];
  // FACTOR2A is taken, so both names move on to B, even though FACTOR1A is free.
  add_factor_score_variables(sheet, scores, work, nullptr, 2, 2, 2);
  ASSERT_EQ(doc.GetVariableCount(), 4);
  EXPECT_EQ(doc.GetVariableName(2), "FACTOR1B");
  EXPECT_EQ(doc.GetVariableName(3), "FACTOR2B");
  EXPECT_EQ(doc.ReadNumericColumn(4)[1], 0.4);
  // Twelve factors by two cases need 24 scores. The stem shortens to FACTR, which keeps FACTR12A
  // at 8 characters, and the letter starts again at A because no such name is taken.
  std::vector<double> twelve(24, 0.0);
  add_factor_score_variables(sheet, twelve.data(), work, nullptr, 12, 2, 2);
  EXPECT_EQ(doc.GetVariableName(4), "FACTR1A");
  EXPECT_EQ(doc.GetVariableName(15), "FACTR12A");
  // The first value becomes (1 - 2) / 1 = -1, while 1.0e35 is turned into 0 instead of a huge
  // score.
  double v[] = {1.0, 3.0, 1.0e35};
  standardize_values(v, 2.0, 1.0, 3);
  EXPECT_EQ(v[0], -1.0);
  EXPECT_EQ(v[2], 0.0);
  // A standard deviation of 0 must give 0, not a division by zero.
  standardize_values(v, 2.0, 0.0, 3);
  EXPECT_EQ(v[1], 0.0);
}

TEST_F(Regression, TooFewCasesAndConstantDependent) {
  // X is empty in the second case, which leaves one complete case: a message and an empty report.
  CZAVGridDoc& doc = open_sheet("few.zvd", {numeric("X", {1, kEmpty}), numeric("Y", {1, 2})});
  std::string messages;
  EXPECT_TRUE(run(doc, {0, 1, 2}, method(0), &messages).text.empty());
  EXPECT_EQ(messages, "MSG 11819: At most one used case was found!\\nin do_regression().\\n\n");
  // A constant Y, by contrast, is explained in the report text and brings no message, not even the
  // completion box.
  CZAVGridDoc& flat = open_sheet("flat.zvd", {numeric("X", {1, 2, 3}), numeric("Y", {2, 2, 2})});
  EXPECT_TRUE(has_line(run(flat, {0, 1, 2}, method(0), &messages).text,
                       "Dependent variable is constant, so no regression is done."));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
