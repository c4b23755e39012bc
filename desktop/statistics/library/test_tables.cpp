// The t-test statistics and the printed t-test and analysis-of-variance
// tables. Separate-variance df: B. L. Welch (1947), F. E. Satterthwaite
// (1946).
#include <cmath>

#include "statistics/library/statistics_library.h"

// Turns descriptive records into pooled and separate-variance t statistics, and sets ready test
// results and variance sums as fixed-width report text. The functions share no state: statistics
// come back through pointers, tables as strings, and p-values are worked out by f_probability
// during printing. Mode 2 compares two groups; any other mode reads only the first record, and
// mode 3 also ignores the hypothesized value.
void t_test_statistics(int mode, const DescriptiveRecord& first, int N1, const DescriptiveRecord& second,
                       int N2, double hypothesized, double* t, double* df, double* separate_t,
                       double* separate_df, double* standard_error) {
  const bool two = mode == 2;
  const double m1 = first[2], sd1 = first[5];
  const double m2 = two ? second[2] : 0.0, sd2 = two ? second[5] : 0.0;
  const int n2m1 = two ? N2 - 1 : 0;
  const double difference = m1 - m2 - (mode == 3 ? 0.0 : hypothesized);
  *df = (N1 - 1) + n2m1;
  *t = 0.0;
  if (*df > 0) {
    double w = (N1 > 0 ? 1.0 / N1 : 0.0) + (two && N2 > 0 ? 1.0 / N2 : 0.0);
    // The pooled variance times 1/N1 + 1/N2: two groups of 5 with deviations of 2 give 0.4 * (16 +
    // 16) / 8 = 1.6. With one group it reduces to sd1 squared over N1.
    w *= (sd1 * sd1 * (N1 - 1) + sd2 * sd2 * n2m1) / *df;
    if (w > 0.0) *t = difference / std::sqrt(w);
  }
  *separate_t = *separate_df = 0.0;
  if (two && N1 > 0 && N2 > 0) {
    const double v = sd1 * sd1 / N1 + sd2 * sd2 / N2;
    if (v > 0.0) {
      // The first group's share of the variance of the difference. Two groups of 5 with equal
      // deviations give c = 0.5 and 1 / (0.25/4 + 0.25/4) = 8 df, as in the pooled test.
      const double c = (sd1 * sd1 / N1) / v;
      *separate_t = difference / std::sqrt(v);
      double denominator = 0.0;
      if (N1 - 1 > 0) denominator += c * c / (N1 - 1);
      if (N2 - 1 > 0) denominator += (1.0 - c) * (1.0 - c) / (N2 - 1);
      *separate_df = denominator > 0.0 ? 1.0 / denominator : 0.0;
    }
  }
  *standard_error = !two && N1 > 0 ? sd1 / std::sqrt(static_cast<double>(N1)) : 0.0;
}

std::string print_t_test_line(double a, double b, double t, double standard_error, int n) {
  // The square of a t with n - 1 df is an F with 1 and n - 1 df, so the F tail is the two-sided p.
  const double p = f_probability(t * t, 1, n - 1);
  return "\r\n    DIFFERENCE       STD. ERR        t        DF         p\r\n"
         "------------------------------------------------------------\r\n" +
         c_format("%8.3f -%8.3f   %8.3f  %9.3f %7ld  %10.3f\r\n", a, b, standard_error, t,
                  static_cast<long>(n - 1), p);
}

std::string print_anova_table(const std::vector<std::string>& names, const double* sums,
                              const std::int32_t* df, const double* mean_squares, const double* F, int rows) {
  std::string text =
      "\r\n\r\n                       ANALYSIS OF VARIANCE\r\n                       "
      "====================\r\n\r\n"
      "Source         SUM OF SQUARES    DF  MEAN SQUARES        F        p\r\n" +
      underline_text(67);
  double total = 0.0;
  int total_df = 0;
  for (int r = 0; r < rows; ++r) {
    const char* name = names[static_cast<std::size_t>(r)].c_str();
    // The last row is the error term: its df is the denominator for each F above it, and it has no
    // F or p itself.
    if (r < rows - 1)
      text += c_format("%-11s% 18.3lf %5d %13.3lf %8.3lf %8.3f\r\n", name, sums[r], df[r], mean_squares[r],
                       F[r], f_probability(F[r], df[r], df[rows - 1]));
    else
      text += c_format("%-11s% 18.3lf %5d %13.3lf\r\n", name, sums[r], df[r], mean_squares[r]);
    total += sums[r];
    total_df += df[r];
  }
  return text + c_format("TOTAL      %18.3lf %5d\r\n", total, total_df) + underline_text(67);
}
