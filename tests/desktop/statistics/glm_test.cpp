// The general linear model by maximum likelihood against closed forms and
// R: a one-way design (ML is least squares: theta = RSS/N, aov's sums), a
// repeated-measures design under compound symmetry (theta0 the within-
// subject mean square, theta0 + 3 theta1 the between-subject one; aov on
// the subjects' means times t) and the same with one measure missing
// (R's optim on the likelihood). glm_reference.py recomputes the
// unstructured fit of the repeated-measures design from the formulas.
#include <cmath>
#include <cstdio>

#include "statistics/glm_model.h"
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

class Glm : public stat_test::StatisticsTest {
 protected:
  // The dialog's settings for the roles given (1-based variables).
  static GlmAnalysisRecord settings(std::vector<std::int32_t> dependents, std::vector<std::int32_t> groups,
                                    std::vector<std::int32_t> covariates, const std::string& name) {
    GlmAnalysisRecord record;
    record.dependent_numbers = std::move(dependents);
    record.grouping_numbers = std::move(groups);
    record.covariate_numbers = std::move(covariates);
    record.dependent_name = record.dependent_numbers.size() > 1 ? "DEPENDENT" : name;
    record.covariance_structure = record.dependent_numbers.size() > 1 ? kCompoundSymmetry : kUnstructured;
    return record;
  }

  // Lines that must occur in this order, whole.
  static void expect_lines_in_order(const std::string& report, const std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      const std::size_t at = report.find("\n" + line + "\r\n", from);
      ASSERT_NE(at, std::string::npos) << report;
      from = at + line.size();
    }
  }

  static std::vector<zav_fixture::Variable> rm3(double y3_case6 = 7) {
    return {numeric("Y1", {3, 6, 6, 7, 9, 8}), numeric("Y2", {4, 7, 4, 8, 10, 6}),
            numeric("Y3", {5, 5, 5, 9, 8, y3_case6}), numeric("GRP", {1, 1, 1, 2, 2, 2})};
  }
};

// summary(aov(Y ~ factor(GROUP))): GROUP 34.667 on 2, residuals 6.000 on 9;
// theta = 6/12 = 0.5 with information 12/(2 theta^2), ell = -1/2 (12 ln 0.5
// + 12 + 12 ln 2 pi) = -12.8684.
TEST_F(Glm, OneWayIsLeastSquares) {
  CZAVGridDoc& doc = open_sheet("oneway.zvd", {numeric("Y", {4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4}),
                                               numeric("GROUP", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3})});
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1}, {2}, {}, "Y");
  bool done = false;
  EXPECT_EQ(messages_of([&] { done = run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  EXPECT_TRUE(done);
  const std::string r = report_of("oneway.zvd");
  expect_lines_in_order(r, {"GENERAL LINEAR MODEL", "2   Variables are selected from file   oneway.zvd",
                            " VARIABLE Y", " Number of cases in data file are ...........     12",
                            " Number of cases used in this analysis are ..     12",
                            " Number of complete cases ..................      12",
                            " Number of observations ....................      12",
                            " Final status .............................. Convergence",
                            " Maximized log likelihood .................. -12.8684    ",
                            " Akaike information criterion .............. -13.8684    ",
                            " Algorithm used ............................ Newton Raphson",
                            " Covariance structure ...................... Unstructured",
                            "Intercept                    385.333      1     385.333   578.000  0.000",
                            "GROUP (G)                     34.667      2      17.333    26.000  0.000",
                            "Error                          6.000      9       0.667",
                            "GROUP (G)       2        69.333    0.000",
                            "Intercept       5.667      0.204      5.267      6.067   27.761    0.000",
                            "G1             -0.667      0.289     -1.232     -0.101   -2.309    0.021",
                            "    1          0.500      0.204      0.100      0.900    2.449    0.014"});
  EXPECT_EQ(r.find("Minimum tolerance"), std::string::npos);
  EXPECT_EQ(r.find("Diagnostic Test"), std::string::npos);
  EXPECT_EQ(r.find("Model Covariance Matrix"), std::string::npos);
  EXPECT_NEAR(record.theta[0], 0.5, 1e-9);
  EXPECT_NEAR(record.beta[0], 17.0 / 3.0, 1e-9);
  // G1 and G2: the group means 5 and 8 minus the grand mean.
  EXPECT_NEAR(record.beta[1], 5.0 - 17.0 / 3.0, 1e-9);
  EXPECT_NEAR(record.beta[2], 8.0 - 17.0 / 3.0, 1e-9);
}

// Compound symmetry: theta0 = 1, theta0 + 3 theta1 = 2; aov on the subjects'
// means: GRP 13.5, residuals 4.0, times t = 3 (not the 67.5 and 20.0 of
// t theta0 + theta1); the unstructured fit of glm_reference.py gives the
// diagnostic chi-square 2 (-23.4614517746 + 27.6203348579).
TEST_F(Glm, RepeatedMeasuresUnderCompoundSymmetry) {
  CZAVGridDoc& doc = open_sheet("rm3.zvd", rm3());
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1, 2, 3}, {4}, {}, "");
  EXPECT_EQ(messages_of([&] { run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  const std::string r = report_of("rm3.zvd");
  expect_lines_in_order(
      r,
      {" VARIABLE DEPENDENT", " Maximized log likelihood .................. -27.6203    ",
       " Minimum tolerance of covariance matrix .... 0.9         ",
       " Covariance structure ...................... Compound Symmetry",
       "Intercept                    760.500      1     760.500   253.500  0.000",
       "GRP (G)                       40.500      1      40.500    13.500  0.021",
       "Error                         12.000      4       3.000", "GRP (G)       1        20.250    0.000",
       "G1             -1.500      0.333     -2.153     -0.847   -4.500    0.000",
       "    1          1.000      0.408      0.200      1.800    2.449    0.014",
       "    2          0.333      0.408     -0.467      1.133    0.816    0.414",
       "Compound Symmetry        4     8.31777   0.0806", "Model Covariance Matrix", "         Y1    1.3333",
       "         Y2    0.3333    1.3333", "Model Correlation Matrix", "         Y2    0.2500    1.0000"});
  EXPECT_EQ(r.find("67.500"), std::string::npos);
  EXPECT_NEAR(record.theta[0], 1.0, 1e-6);
  EXPECT_NEAR(record.theta[1], 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(record.unstructured_log_likelihood, -23.4614517746, 1e-6);
  EXPECT_NEAR(record.log_likelihood, -27.6203348579, 1e-6);
}

// The unstructured fit alone, against glm_reference.py: Sigma the mean of
// the residual cross-products at the GLS beta.
TEST_F(Glm, UnstructuredFitMatchesItsReference) {
  CZAVGridDoc& doc = open_sheet("rm3u.zvd", rm3());
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1, 2, 3}, {4}, {}, "");
  record.covariance_structure = kUnstructured;
  EXPECT_EQ(messages_of([&] { run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  EXPECT_EQ(record.status, kGlmConvergence);
  const double sigma[] = {1.3333333333,  0.8333333333, 2.3333333333,
                          -0.1666666667, 0.3333333333, 0.3333333333};
  ASSERT_EQ(record.theta.size(), 6u);
  for (int m = 0; m < 6; ++m) EXPECT_NEAR(record.theta[static_cast<std::size_t>(m)], sigma[m], 1e-5) << m;
  EXPECT_NEAR(record.beta[0], 6.5, 1e-6);
  EXPECT_NEAR(record.beta[1], -1.5, 1e-6);
  EXPECT_NEAR(record.log_likelihood, -23.4614517746, 1e-6);
  const std::string r = report_of("rm3u.zvd");
  // No analysis of variance with several measures unstructured.
  EXPECT_EQ(r.find("ANALYSIS OF VARIANCE"), std::string::npos);
  expect_lines_in_order(r, {" Covariance structure ...................... Unstructured",
                            "Intercept       6.500      0.167      6.173      6.827   39.000    0.000"});
  EXPECT_EQ(r.find("Diagnostic Test"), std::string::npos);
}

// Stopped by the iteration limit, every table belongs to the theta printed
// (the last accepted point):
// with complete balanced data beta is least squares whatever theta, and
// Var(b0) = Var(b1) = (theta0 + 3 theta1)/(3 n); the log likelihood is the
// closed form -1/2 (n (2 ln theta0 + ln(theta0 + 3 theta1)) + 12/theta0
// + 12/(theta0 + 3 theta1) + N ln 2 pi) (within and between sums 12 each).
TEST_F(Glm, TooManyIterationsReportsTheLastAcceptedPoint) {
  CZAVGridDoc& doc = open_sheet("rm3i.zvd", rm3());
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1, 2, 3}, {4}, {}, "");
  // Iteration 0 is accepted at the start values and the limit is passed.
  record.maximum_iterations = 0;
  EXPECT_EQ(messages_of([&] { run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  ASSERT_EQ(record.status, kGlmTooManyIterations);
  const double t0 = record.theta[0], s = record.theta[0] + 3.0 * record.theta[1];
  // The start: the variance of the 18 measures (SS 64.5 on 17), theta1 0.
  EXPECT_NEAR(t0, 64.5 / 17.0, 1e-12);
  EXPECT_EQ(record.theta[1], 0.0);
  const double ell =
      -0.5 * (6.0 * (2.0 * std::log(t0) + std::log(s)) + 12.0 / t0 + 12.0 / s + 18.0 * kGlmLogTwoPi);
  EXPECT_NEAR(record.log_likelihood, ell, 1e-9);
  EXPECT_NEAR(record.beta[0], 6.5, 1e-9);
  EXPECT_NEAR(record.beta[1], -1.5, 1e-9);
  EXPECT_NEAR(-record.gls_matrix[0], s / 18.0, 1e-9);
  EXPECT_NEAR(record.wald[1], 2.25 * 18.0 / s, 1e-9);
  const std::string r = report_of("rm3i.zvd");
  EXPECT_TRUE(has_line(r, " Final status .............................. Too Many Iterations")) << r;
  EXPECT_TRUE(has_line(
      r, c_format("GRP (G)       1  %12.3f%9.3f", record.wald[1], chi_square_probability(record.wald[1], 1))))
      << r;
}

// The iteration history of the one-way design, row by row. One dependent:
// beta is least squares at every theta and a scoring step on the single
// variance goes straight to RSS/N, so iteration 0 is at the start value
// SS_total/(N - 1) = 40.6667/11 (log likelihood -19.684), iteration 1 at
// theta = 0.5 (-12.868, an improvement of 6.815), after which the step is
// zero but for rounding, and iteration 2 converges at the same point
// (glm_reference.py prints the rows).
TEST_F(Glm, TheIterationHistoryOfTheOneWayDesign) {
  CZAVGridDoc& doc = open_sheet("onewayh.zvd", {numeric("Y", {4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4}),
                                                numeric("GROUP", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3})});
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1}, {2}, {}, "Y");
  EXPECT_EQ(messages_of([&] { run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  ASSERT_EQ(record.status, kGlmConvergence);
  ASSERT_EQ(record.iteration, 2);
  const std::string r = report_of("onewayh.zvd");
  const std::string rule = std::string(63, '_');
  const std::string head =
      "             Step       Log      Improvement   Max. Rel. Change\r\n"
      "Iteration  Halvings  Likelihood  in Log Lik.    in Cov. Params.\r\n" +
      rule + "\r\n    0          0        -19.684\r\n";
  const std::size_t at = r.find(head);
  ASSERT_NE(at, std::string::npos) << r;
  // The later rows: the fields read back must print as the row stands;
  // the changes that are rounding noise are only bounded.
  struct Row {
    const char* log_likelihood;
    const char* improvement;  // nullptr: noise
  };
  const Row rows[] = {{"-12.868", "6.815e+00"}, {"-12.868", nullptr}};
  std::size_t from = at + head.size();
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const std::size_t eol = r.find("\r\n", from);
    ASSERT_NE(eol, std::string::npos);
    const std::string line = r.substr(from, eol - from);
    int iteration = -1, halvings = -1;
    double l = 0.0, improvement = 1.0, change = 1.0;
    ASSERT_EQ(
        std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &iteration, &halvings, &l, &improvement, &change), 5)
        << line;
    EXPECT_EQ(line, c_format("%5d %10d %14.3f %12.3e  %14.3e", iteration, halvings, l, improvement, change));
    EXPECT_EQ(iteration, k);
    EXPECT_EQ(halvings, 0);
    EXPECT_EQ(c_format("%.3f", l), rows[k - 1].log_likelihood);
    if (rows[k - 1].improvement)
      EXPECT_EQ(c_format("%.3e", improvement), rows[k - 1].improvement);
    else
      EXPECT_LT(improvement, 1e-10);
    EXPECT_LT(change, 1e-10);
    from = eol + 2;
  }
  EXPECT_EQ(r.compare(from, rule.size() + 2, rule + "\r\n"), 0) << r.substr(at, 600);
}

// A maximum of 0 step halvings disables halving: with the log-likelihood
// criterion 0 nothing converges, so the iterations go on at theta = RSS/N
// until an evaluation does not raise the log likelihood strictly, which
// ends the estimation there with "Too Many Step Halvings" (the halving
// steps stay 0, theta stays at the maximum) and a report that stops after
// the iteration history.
TEST_F(Glm, NoStepHalvingsAllowedEndsWithTooManyStepHalvings) {
  CZAVGridDoc& doc = open_sheet("oneway0.zvd", {numeric("Y", {4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4}),
                                                numeric("GROUP", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3})});
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1}, {2}, {}, "Y");
  record.maximum_step_halvings = 0;
  record.loglik_criterion = 0.0;
  EXPECT_EQ(messages_of([&] { run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  ASSERT_EQ(record.status, kGlmTooManyHalvings);
  EXPECT_EQ(record.step_halvings, 1);
  EXPECT_GE(record.iteration, 2);
  EXPECT_LT(record.iteration, record.maximum_iterations);
  for (double h : record.halving_step) EXPECT_EQ(h, 0.0);
  EXPECT_NEAR(record.theta[0], 0.5, 1e-9);
  const std::string r = report_of("oneway0.zvd");
  expect_lines_in_order(
      r, {" Final status .............................. Too Many Step Halvings",
          " Maximized log likelihood .................. -12.8684    ",
          " Maximum number of step halvings ...........       0", "    0          0        -19.684"});
  EXPECT_NE(r.find("\n    1          0        -12.868    6.815e+00 "), std::string::npos) << r;
  const std::string last = c_format("\n%5d %10d %14.3f ", record.iteration, 0, -12.8684);
  EXPECT_NE(r.find(last), std::string::npos) << r;
  for (const char* table : {"ANALYSIS OF VARIANCE", "Wald Tests", "Estimates of Regression Parameters",
                            "Estimates of Residual Covariance"})
    EXPECT_EQ(r.find(table), std::string::npos) << table;
}

// A covariate equal to another: the iterations sweep through the ridge,
// the final fit reports one of the pair aliased, standard error 0 and an
// estimate of zero.
TEST_F(Glm, AnAliasedCovariateGetsNoStandardError) {
  const std::vector<double> x{1, 3, 2, 5, 4, 6, 8, 7, 9, 12, 10, 11};
  CZAVGridDoc& doc = open_sheet("alias.zvd", {numeric("Y", {4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4}),
                                              numeric("GROUP", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}),
                                              numeric("X", x), numeric("XX", x)});
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1}, {2}, {3, 4}, "Y");
  EXPECT_EQ(messages_of([&] { run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  EXPECT_EQ(record.status, kGlmConvergence);
  ASSERT_EQ(record.design_columns, 5);
  const auto diagonal = [&](int k) {
    return record.gls_matrix[static_cast<std::size_t>(k * (k + 1) / 2 + k)];
  };
  EXPECT_TRUE((diagonal(3) == 0.0) != (diagonal(4) == 0.0)) << diagonal(3) << " " << diagonal(4);
  const int aliased = diagonal(3) == 0.0 ? 3 : 4;
  EXPECT_NEAR(record.beta[static_cast<std::size_t>(aliased)], 0.0, 1e-6);
  const std::string r = report_of("alias.zvd");
  EXPECT_NE(r.find(std::string(aliased == 3 ? "X         " : "XX        ") + "      0.000      0.000"),
            std::string::npos)
      << r;
}

// Case 6's Y3 empty: the measures observed stay in, one covariance serves
// all (R's optim on the likelihood).
TEST_F(Glm, AMissingMeasureStaysOut) {
  CZAVGridDoc& doc = open_sheet("rm3m.zvd", rm3(kEmpty));
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1, 2, 3}, {4}, {}, "");
  EXPECT_EQ(messages_of([&] { run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  const std::string r = report_of("rm3m.zvd");
  expect_lines_in_order(r, {" Number of complete cases ..................       5",
                            " Number of observations ....................      17",
                            " Maximized log likelihood .................. -26.4157    "});
  for (const char* start : {"    1          1.102", "    2          0.247",
                            "Intercept       6.542      0.326", "G1             -1.542      0.326"})
    EXPECT_NE(r.find(std::string("\n") + start), std::string::npos) << start;
  EXPECT_TRUE(has_line(r, "Compound Symmetry        4     12.0955   0.0167"));
  // The last steps were joint Newton-Raphson steps on (beta, theta).
  EXPECT_TRUE(record.joint_mode);
  EXPECT_GE(record.iteration, 2);
}

}  // namespace

namespace {

// A fitted record made by hand for the printers.
GlmAnalysisRecord printed_record(std::vector<std::string> columns, std::vector<double> beta,
                                 std::vector<double> variances) {
  GlmAnalysisRecord record;
  record.design_columns = static_cast<std::int64_t>(columns.size());
  record.column_names = std::move(columns);
  record.beta = std::move(beta);
  const std::size_t p = record.beta.size();
  record.gls_matrix.assign((p + 1) * (p + 2) / 2, 0.0);
  // The swept block holds minus C.
  for (std::size_t k = 0; k < p; ++k) record.gls_matrix[k * (k + 1) / 2 + k] = -variances[k];
  return record;
}

class GlmReport : public stat_test::StatisticsTest {};

// 2 +- 1.96 and the two-sided normal p of z = 2; the widths follow the
// longest column name after the intercept, at least 9.
TEST_F(GlmReport, RegressionTableWidths) {
  struct Case {
    std::string name;
    std::size_t rule;
    std::string row;
  };
  const Case cases[] = {
      {"X", 72, "X               2.000      1.000      0.040      3.960    2.000    0.046"},
      {"LONGNAME1234", 75, "LONGNAME1234       2.000      1.000      0.040      3.960    2.000    0.046"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text =
        print_regression_estimates(printed_record({"Intercept", c.name}, {0.0, 2.0}, {1.0, 1.0}));
    EXPECT_TRUE(has_line(text, c.row)) << text;
    EXPECT_TRUE(has_line(text, std::string(c.rule, '_'))) << text;
    EXPECT_TRUE(has_line(text, std::string(c.rule - 62 + 13, ' ') + "Asymptotic         95.0%")) << text;
  }
}

// Which tables a model prints: an intercept alone has no Wald table; one
// term without intercept has one Wald row and no analysis of variance.
TEST_F(GlmReport, TablesFollowTheTerms) {
  struct Case {
    std::int16_t intercept;
    std::vector<std::string> terms;
    bool anova, wald;
  };
  const Case cases[] = {
      {1, {"Constant"}, true, false}, {0, {"X"}, false, true}, {1, {"Constant", "X"}, true, true}};
  CZAVGridDoc& doc = open_sheet("names.zvd", {numeric("Y", {1, 2})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terms.size() * 2 + static_cast<std::size_t>(c.intercept));
    GlmAnalysisRecord record =
        printed_record(c.terms.size() == 2 ? std::vector<std::string>{"Intercept", "X"}
                                           : std::vector<std::string>{c.terms[0]},
                       std::vector<double>(c.terms.size(), 1.0), std::vector<double>(c.terms.size(), 1.0));
    record.intercept = c.intercept;
    record.terms = static_cast<std::int64_t>(c.terms.size());
    record.term_names = c.terms;
    for (std::size_t k = 0; k < c.terms.size(); ++k) {
      record.term_last_columns.push_back(static_cast<std::int64_t>(k));
      record.term_kinds.push_back(c.intercept == 1 && k == 0 ? kTermIntercept : kTermCovariate);
    }
    record.wald.assign(c.terms.size(), 4.0);
    record.dependents = 1;
    record.used_cases = 10;
    record.between_columns = record.design_columns;
    record.covariance_parameters = 1;
    record.theta = {1.0};
    record.covariance_information = {0.2};
    record.status = kGlmConvergence;
    record.print_options = 0;
    const std::string text = print_glm_report(doc, record, 1.0);
    EXPECT_EQ(text.find("ANALYSIS OF VARIANCE") != std::string::npos, c.anova) << text;
    EXPECT_EQ(text.find("Wald Tests of Significance") != std::string::npos, c.wald) << text;
    if (!c.intercept) {
      EXPECT_TRUE(has_line(text, "X          1         4.000    0.046")) << text;
    }
  }
}

}  // namespace
