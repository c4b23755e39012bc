// The general linear model's report: summary, iteration history, analysis
// of variance, Wald tests, regression and covariance estimates with normal
// confidence intervals, the compound-symmetry diagnostic test and the model
// covariance and correlation matrices. A printer only formats the values
// the estimation left in the record.
#include <algorithm>
#include <cmath>

#include "statistics/glm_model.h"
#include "statistics/statistics.h"

namespace {

// Turns a finished estimation into the text of the report. print_glm_report is the entry: it
// starts with the summary, then chooses the tables by the status, the covariance structure, the
// number of measures and the print options, and joins the strings that the table printers return.
// Those printers share the small helpers here for padding, standard errors, intervals and degrees
// of freedom. The record is only read, but its matrices must be in their final state, since
// gls_matrix and covariance_information supply the standard errors.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// The heading table of the analysis of variance, by term kind + 1.
constexpr const char* kTermSectionHeadings[] = {"Error", "Intercept", "Main effects", "Interactions",
                                                "Fixed Covariates"};
// In the order of GlmStatus, whose values 0 to 3 index this table.
constexpr const char* kStatusNames[] = {"Convergence", "Too Many Iterations", "Too Many Step Halvings",
                                        "Failure"};

// Text longer than the width is kept whole, so a long name pushes the columns after it to the
// right instead of being cut.
std::string padded(const std::string& text, std::int64_t width) {
  return text + blank_text(static_cast<int>(
                    std::max<std::int64_t>(0, width - static_cast<std::int64_t>(text.size()))));
}

std::string rule(std::int64_t n) { return underline_text(static_cast<int>(n)); }

std::string label_line(const char* label, const std::string& value) {
  return std::string(label) + " " + value + "\r\n";
}

double standard_error(double variance) {
  const double se = std::sqrt(std::fabs(variance));
  return se < 0.00000001 ? 0.0 : se;
}

// One row of an estimate table: estimate, error, interval, z and p.
std::string estimate_row(double estimate, double se, double u) {
  // A zero error would divide by zero, so z is set to 0. The p value is two-sided, since z squared
  // is chi-square with 1 degree of freedom. An estimate of 3 with error 1.5 and u = 1.96 gives the
  // interval 0.06 to 5.94 and z = 2.
  const double z = se == 0.0 ? 0.0 : estimate / se;
  return c_format("%11.3f%11.3f%11.3f%11.3f%9.3f%9.3f\r\n", estimate, se, estimate - u * se,
                  estimate + u * se, z, chi_square_probability(z * z, 1));
}

// Puts half of the remaining probability in each tail: a level of 95 asks for the 0.975 quantile,
// about 1.96.
double quantile_for(float level) { return normal_quantile((static_cast<double>(level) / 100.0 + 1.0) / 2.0); }

// The term's degrees of freedom, as the distance between last columns. These are 0-based, so the
// first term counts from -1: last columns 0, 2, 5 give 1, 2 and 3.
std::int64_t term_columns(const GlmAnalysisRecord& record, std::int64_t term) {
  return record.term_last_columns[at(term)] - (term == 0 ? -1 : record.term_last_columns[at(term - 1)]);
}

}  // namespace

std::string print_glm_summary(const GlmAnalysisRecord& record, double minimum_tolerance) {
  std::string text;
  text += label_line(" Number of complete cases ..................",
                     c_format("%7d", static_cast<int>(record.complete_cases)));
  text += label_line(" Number of observations ....................",
                     c_format("%7d", static_cast<int>(record.observations)));
  // The mask keeps the index within the four names whatever the status holds.
  text += label_line(" Final status ..............................", kStatusNames[record.status & 3]);
  text +=
      label_line(" Maximized log likelihood ..................", c_format("%-12.6g", record.log_likelihood));
  // Printed as the log likelihood less the number of covariance parameters, so a larger value is
  // better: -120.5 with 3 parameters gives -123.5.
  text += label_line(
      " Akaike information criterion ..............",
      c_format("%-12.6g", record.log_likelihood - static_cast<double>(record.covariance_parameters)));
  text +=
      label_line(" Approximate convergence rate ..............", c_format("%-8.3g", record.convergence_rate));
  text +=
      label_line(" Maximum number of iterations ..............", c_format("%7d", record.maximum_iterations));
  text += label_line(" Maximum number of step halvings ...........",
                     c_format("%7d", record.maximum_step_halvings));
  text += label_line(" Convergence criterion for cov. parameters .",
                     c_format("%-12.6g", record.covariance_criterion));
  text += label_line(" Convergence criterion for log likelihood ..",
                     c_format("%-12.6g", record.loglik_criterion));
  text +=
      label_line(" Tolerance for pivoting ....................", c_format("%-12.6g", record.pivot_tolerance));
  // A tolerance of 1 or more leaves this line out of the summary.
  if (minimum_tolerance < 1.0)
    text +=
        label_line(" Minimum tolerance of covariance matrix ....", c_format("%-12.6g", minimum_tolerance));
  text += label_line(" Algorithm used ............................", "Newton Raphson");
  text += label_line(" Covariance structure ......................",
                     record.covariance_structure == kCompoundSymmetry ? "Compound Symmetry" : "Unstructured");
  return text;
}

std::string print_iterations(const GlmAnalysisRecord& record) {
  std::string text = report_page_header() + "\r\n" +
                     "             Step       Log      Improvement   Max. Rel. Change\r\n" +
                     "Iteration  Halvings  Likelihood  in Log Lik.    in Cov. Params.\r\n" + rule(63);
  // The history has rows 0 to maximum_iterations, so the counter is capped there to keep the reads
  // inside the array.
  const int last = std::min(record.iteration, record.maximum_iterations);
  for (int k = 0; k <= last; ++k) {
    const double* h = record.history.data() + 4 * k;
    // Row 0 is the starting point; with nothing before it to compare, it shows no improvement or
    // change.
    if (k == 0)
      text += c_format("%5d %10d %14.3f\r\n", k, static_cast<int>(h[0]), h[1]);
    else
      text += c_format("%5d %10d %14.3f %12.3e  %14.3e\r\n", k, static_cast<int>(h[0]), h[1], h[2], h[3]);
  }
  return text + rule(63);
}

std::string print_glm_anova(const GlmAnalysisRecord& record) {
  // A subject's variance of its mean times t: theta0 + t theta1 under
  // compound symmetry (the residual variance with one measure), so that the
  // sums of squares are the classical ones.
  const double t = static_cast<double>(record.dependents);
  // Theta[0] alone serves for a single measure, where both structures have the variance in that
  // place.
  const double s = record.dependents > 1 && record.covariance_structure == kCompoundSymmetry
                       ? record.theta[0] + t * record.theta[1]
                       : record.theta[0];
  const std::int64_t n = record.used_cases;
  // Degrees of freedom count subjects, not single observations, so n is the number of used cases.
  const std::int64_t df_error = n - record.between_columns;
  const double ss_error = static_cast<double>(n) * s;
  std::string text = report_page_header() + "\r\n" + "                       ANALYSIS OF VARIANCE\r\n" +
                     "                       ====================\r\n" + "\r\n";
  text += blank_text(23) + "      Sum of               Mean\r\n" + "Source" + blank_text(17) +
          "      Squares     DF      Square     F         p\r\n" + rule(72);
  int previous_kind = 0;
  // Going through the kinds on the outside groups the terms under their headings, whatever their
  // order in the record.
  for (int kind = 0; kind <= kTermCovariate; ++kind)
    for (std::int64_t term = 0; term < record.terms; ++term) {
      if (record.term_kinds[at(term)] != kind) continue;
      std::string name = record.term_names[at(term)];
      // The intercept has no heading line of its own; the heading text becomes the name of its
      // row.
      if (kind == kTermIntercept) {
        text += "\r\n";
        name = kTermSectionHeadings[1];
      } else if (kind > previous_kind) {
        text += "\r\n" + c_format("%-s\r\n", kTermSectionHeadings[kind + 1]);
      }
      previous_kind = kind;
      const std::int64_t df = term_columns(record, term);
      // Scaling the Wald statistic by s puts it on the same footing as the error sum of squares,
      // and s then cancels in F. With Wald 12 on 2 columns, n = 20 and 16 error degrees of
      // freedom, F = 6 * 16 / 20 = 4.8.
      const double ss = s * record.wald[at(term)];
      const double ms = df < 1 ? 0.0 : ss / static_cast<double>(df);
      // Without a positive mean square, error sum and error degrees of freedom F is printed as 0,
      // which avoids a division by zero.
      const double F =
          ms > 0.0 && ss_error > 0.0 && df_error > 0 ? ms / (ss_error / static_cast<double>(df_error)) : 0.0;
      const double p =
          df > 0 && df_error > 0 ? f_probability(F, static_cast<int>(df), static_cast<int>(df_error)) : 1.0;
      text += padded(c_format("%-s", name.c_str()), 22) +
              c_format("%14.3f%7d%12.3f", ss, static_cast<int>(df), ms) + c_format("%10.3f%7.3f", F, p) +
              "\r\n";
    }
  text += "\r\n" + padded(kTermSectionHeadings[0], 22) +
          c_format("%14.3f%7d%12.3f", ss_error, static_cast<int>(df_error),
                   df_error != 0 ? ss_error / static_cast<double>(df_error) : 0.0) +
          "\r\n" + rule(72);
  return text;
}

std::string print_wald_tests(const GlmAnalysisRecord& record) {
  // The intercept, when present, is term 0 and is not tested in this table.
  const std::int64_t first = record.intercept == 1 ? 1 : 0;
  std::int64_t V = 4;
  for (std::int64_t term = first; term < record.terms; ++term)
    V = std::max<std::int64_t>(V, static_cast<std::int64_t>(record.term_names[at(term)].size()));
  const std::int64_t width = V + 1;
  std::string text = report_page_header() + "\r\n" + "Wald Tests of Significance\r\n" + "\r\n";
  // With the shortest width of 5 the six letters of the heading already overrun it, so the padding
  // is held at 0 instead of going negative.
  text += "Source" + blank_text(static_cast<int>(std::max<std::int64_t>(0, width - 6))) +
          "     DF    Chi-square        p\r\n" + rule(width + 30);
  // The number fields take 7 + 2 + 12 + 9 = 30 characters, which is the 30 added to the width in
  // both rules.
  for (std::int64_t term = first; term < record.terms; ++term) {
    const std::int64_t df = term_columns(record, term);
    text += padded(record.term_names[at(term)], width) +
            c_format("%7d  %12.3f%9.3f\r\n", static_cast<int>(df), record.wald[at(term)],
                     chi_square_probability(record.wald[at(term)], static_cast<int>(df)));
  }
  return text + rule(width + 30);
}

std::string print_regression_estimates(const GlmAnalysisRecord& record) {
  const std::int64_t p = record.design_columns;
  // Nine is the length of the heading word, so the column is never narrower than that. The
  // intercept's name is not measured.
  std::int64_t W = 9;
  for (std::int64_t c = record.intercept == 1 ? 1 : 0; c < p; ++c)
    W = std::max<std::int64_t>(W, static_cast<std::int64_t>(record.column_names[at(c)].size()));
  const std::int64_t width = W + 1;
  std::string text = report_page_header() + "\r\n" + "Estimates of Regression Parameters\r\n" + "\r\n";
  text += blank_text(static_cast<int>(width + 13)) +
          c_format("Asymptotic         %4.1f%s\r\n", static_cast<double>(record.regression_confidence), "%");
  // The padding ends the word Estimate at width + 11, the right edge of the first 11-character
  // number field.
  text += "Parameter" + blank_text(static_cast<int>(width - 6)) +
          "Estimate   Std. Err.  Confidence Interval        z       p\r\n" + rule(width + 62);
  // The level applies to one parameter at a time; the intervals are not widened for the number of
  // rows.
  const double u = quantile_for(record.regression_confidence);
  for (std::int64_t c = 0; c < p; ++c)
    text +=
        padded(record.column_names[at(c)], width) +
        estimate_row(record.beta[at(c)], standard_error(record.gls_matrix[at(glm_packed_index(c, c))]), u);
  return text + rule(width + 62);
}

std::string print_residual_covariance(const GlmAnalysisRecord& record) {
  std::string text = report_page_header() + "\r\n" + "Estimates of Residual Covariance\r\n" + "\r\n";
  text += c_format("                      Asymptotic         %4.1f%s\r\n",
                   static_cast<double>(record.covariance_confidence), "%");
  text += "Parameter   Estimate   Std. Err.  Confidence Interval        z        p\r\n" + rule(71);
  const double u = quantile_for(record.covariance_confidence);
  // Parameters are numbered from 1 in the order of theta. Under compound symmetry 2 is the common
  // covariance; unstructured numbers follow the packed triangle, so with two measures 1 and 3 are
  // variances and 2 is the covariance.
  for (std::int64_t m = 0; m < record.covariance_parameters; ++m)
    text += c_format("%5d    ", static_cast<int>(m + 1)) +
            estimate_row(record.theta[at(m)],
                         standard_error(record.covariance_information[at(glm_packed_index(m, m))]), u);
  return text + rule(71);
}

std::string print_diagnostic_test(const GlmAnalysisRecord& record) {
  std::string text = report_page_header() + "\r\n" + "Diagnostic Test         DF  Chi-square  p-value\r\n" +
                     rule(47) + "Compound Symmetry" + blank_text(3);
  // The unstructured log likelihood starts out as 1.0e35 in the record, and without a real value
  // there is nothing to compare with.
  if (is_missing_marker(record.unstructured_log_likelihood)) return text + "No Convergence\r\n";
  const std::int64_t t = record.dependents;
  // The unstructured matrix has t(t+1)/2 parameters against 2 here: three measures leave 6 - 2 = 4
  // degrees of freedom.
  const int df = static_cast<int>(t * (t + 1) / 2 - 2);
  // The likelihood ratio statistic: log likelihoods of -100 unstructured and -104 under compound
  // symmetry give 8.
  const double chi = 2.0 * (record.unstructured_log_likelihood - record.log_likelihood);
  return text + c_format("%6d%12G%9.4f", df, chi, chi_square_probability(chi, df)) + "\r\n";
}

std::string print_glm_report(const CZAVGridDoc& doc, const GlmAnalysisRecord& record,
                             double minimum_tolerance) {
  std::string text = print_glm_summary(record, minimum_tolerance);
  if (record.print_options & 0x1000) text += print_iterations(record);
  // After these two outcomes no estimates are printed. Running out of iterations does not stop the
  // report, and the summary's status line tells the reader so.
  if (record.status == kGlmTooManyHalvings || record.status == kGlmFailure) return text;
  // The analysis of variance needs a single variance s for the subject means, which an
  // unstructured matrix of several measures does not give.
  if (record.intercept == 1 && (record.covariance_structure == kCompoundSymmetry || record.dependents == 1))
    text += print_glm_anova(record);
  // Asks for at least one term besides the intercept, as the Wald table would otherwise have no
  // rows.
  if (record.terms >= 2 || (record.terms == 1 && record.intercept != 1)) text += print_wald_tests(record);
  text += print_regression_estimates(record);
  text += print_residual_covariance(record);
  if (record.dependents >= 2) {
    const int t = static_cast<int>(record.dependents);
    if (record.covariance_structure == kCompoundSymmetry) text += print_diagnostic_test(record);
    // A copy, because the conversion to correlations overwrites its input and the record is const.
    std::vector<double> matrix(record.sigma);
    if (record.print_options & 0x2000)
      text += report_page_header() + "Model Covariance Matrix\r\n" +
              print_correlation_matrix(doc, t, record.dependent_numbers.data(), matrix.data(), 0, -1);
    // Must come after the covariance matrix is printed, since from here on the copy holds
    // correlations.
    if (record.print_options & 0x4000) {
      covariance_to_correlation(t, matrix.data(), nullptr);
      text += report_page_header() + "Model Correlation Matrix\r\n" +
              print_correlation_matrix(doc, t, record.dependent_numbers.data(), matrix.data(), 0, -1);
    }
  }
  return text;
}
