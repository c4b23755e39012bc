// The sweep operator on small matrices whose inverses and determinants are
// worked exactly (python3's fractions), the descriptive block and the t test
// against hand sums and R's t.test, and the analysis-of-variance table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "statistics/statistics.h"

namespace {

// Exercises the numeric helpers on inputs small enough to work by hand, from packed symmetric
// matrices up to finished report text. A packed matrix holds its lower triangle row by row, and
// the sweep calls overwrite it in place, using state, work and saved arrays that the caller
// supplies. The t tests first fill descriptive records and pass those on, so the statistics never
// see the raw samples. Results that are exact in binary are compared with EXPECT_EQ, and rounded
// ones get a small tolerance.
TEST(Sweep, OneByOneForwardAndBack) {
  double A[] = {4.0};
  std::int32_t state[] = {1};
  double work[1], saved[1];
  SweepResult r;
  EXPECT_EQ(sweep_packed(1, A, state, work, saved, 1e-8, 1, &r), 0);
  // Sweeping the only pivot of [4] leaves minus the inverse, -1/4, and the log determinant is ln
  // 4.
  EXPECT_EQ(A[0], -0.25);
  EXPECT_NEAR(r.log_determinant, 1.3862943611198906, 1e-15);
  EXPECT_EQ(r.positive_definite, 1);
  // A mark of 1 asks for a forward sweep; -1, together with the 0 passed below, undoes it and
  // brings back 4.
  state[0] = -1;
  sweep_packed(1, A, state, work, saved, 1e-8, 0, &r);
  EXPECT_EQ(A[0], 4.0);
  // The larger index is taken as the row, so both orders reach cell 2*3/2 + 1 = 4.
  EXPECT_EQ(packed_index(2, 1), 4);
  EXPECT_EQ(packed_index(1, 2), 4);
  EXPECT_EQ(packed_index(0, 0), 0);
  EXPECT_EQ(sweep_packed(1, nullptr, state, work, saved, 1e-8, 1, &r), 2);
  EXPECT_EQ(r.pivots_left, 1);
}

TEST(Sweep, SingularMatrixLeavesAPivotAndIsRestored) {
  double A[] = {1.0, 1.0, 1.0};
  const std::vector<double> before(A, A + 3);
  std::int32_t state[2] = {1, 1};
  double work[2], saved[2], backup[3];
  SweepResult r;
  sweep_packed(2, A, state, work, saved, 1e-8, 1, &r);
  EXPECT_EQ(r.pivots_left, 1);
  // Sweeping one pivot turns the other diagonal into 1 - 1*1/1 = 0, which is under the tolerance.
  // With a pivot left over, -40 stands in for the log determinant.
  EXPECT_EQ(r.log_determinant, -40.0);
  EXPECT_EQ(state[0], 1);  // the first was refused; the later one went first
  EXPECT_EQ(state[1], 0);
  double B[] = {1.0, 1.0, 1.0};
  EXPECT_EQ(invert_packed_safe(2, B, state, work, saved, 1e-8, backup, &r), 0);
  // The restored matrix must match byte for byte, not just within rounding.
  EXPECT_EQ(std::memcmp(B, before.data(), sizeof B), 0);
}

TEST(Sweep, InvertsAPositiveDefiniteMatrix) {
  double A[] = {4, 2, 5, 0.6, 1, 3};
  // The marks are passed uninitialised, so invert_packed_safe has to set them itself.
  std::int32_t state[3];
  double work[3], saved[3], backup[6];
  SweepResult r;
  ASSERT_EQ(invert_packed_safe(3, A, state, work, saved, 1e-8, backup, &r), 1);
  // -solve(A), exact by fractions.
  const double minus_inverse[] = {-0.31390134529147984, 0.1210762331838565,  -0.2609865470852018,
                                  0.02242152466367713,  0.06278026905829596, -0.35874439461883406};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(A[i], minus_inverse[i], 1e-14) << i;
  // The matrix is [[4, 2, 0.6], [2, 5, 1], [0.6, 1, 3]]; its determinant is 56 - 10.8 - 0.6 =
  // 44.6, and ln 44.6 = 3.7977.
  EXPECT_NEAR(r.log_determinant, 3.7977338590260183, 1e-13);
}

TEST(Sweep, NegativePivotClearsPositiveDefinite) {
  double A[] = {-2.0};
  std::int32_t state[] = {1};
  double work[1], saved[1];
  SweepResult r;
  sweep_packed(1, A, state, work, saved, 1e-8, 1, &r);
  EXPECT_EQ(r.positive_definite, 0);
  EXPECT_EQ(r.log_determinant, -40.0);
}

TEST(Sweep, CriterionChoosesTheBestReduction) {
  // x1, x2 and y: y's covariance with x2 is the larger.
  double A[] = {1.0, 0.0, 1.0, 0.2, 0.9, 1.0};
  // Marks of 1 make x1 and x2 candidates, while the 2 keeps y out of the choice as the criterion.
  std::int32_t state[] = {1, 1, 2};
  double work[3], saved[3];
  double score = 0.0;
  // The chooser is called directly here, so the test fills saved itself.
  for (int i = 0; i < 3; ++i) saved[i] = A[packed_index(i, i)];
  saved[2] = 0.0;
  EXPECT_EQ(choose_sweep_pivot(3, A, state, saved, 1e-8, 2, &score), 1);
  // x2 reduces y by 0.9^2/1 = 0.81, against 0.2^2/1 = 0.04 for x1; the returned index 1 is
  // zero-based.
  EXPECT_NEAR(score, 0.81, 1e-15);
  (void)work;
}

TEST(PackedProducts, FormsAndTraces) {
  const double A[] = {2, 1, 3};  // [[2, 1], [1, 3]]
  const double x[] = {1, 2}, y[] = {3, -1};
  // The off-diagonal 1 is stored once but counts twice: 2*1*1*2 = 4.
  EXPECT_EQ(packed_quadratic_form(x, A, 2), 2 + 4 + 12.0);
  EXPECT_EQ(packed_bilinear_form(x, A, y, 2), 6 - 1 + 6 - 6.0);
  EXPECT_EQ(packed_trace_product(A, A, 2), 4 + 2 + 9.0);
  double T[4], C[3];
  packed_sandwich_product(A, A, 2, T, C);  // A A A = [[15, 20], [20, 35]]
  // A A is [[5, 5], [5, 10]]; C is packed, so C[2] is the lower right corner.
  EXPECT_EQ(C[0], 2 * 5 + 1 * 5.0);
  EXPECT_EQ(C[2], 5 * 1 + 10 * 3.0);
  const double full[] = {1, 2, 3, 4};
  EXPECT_EQ(matrix_trace(full, 2), 5.0);
  EXPECT_EQ(dot_product(x, y, 2), 1.0);
}

TEST(Descriptive, BlockOfOneToFour) {
  const double values[] = {1, 2, 3, 4};
  const int n = 4;
  DescriptiveRecord r{};
  get_descriptive(values, &n, r);
  EXPECT_EQ(r[2], 2.5);
  EXPECT_EQ(r[3], 10.0);
  EXPECT_EQ(r[4], 5.0);
  EXPECT_NEAR(r[5], std::sqrt(5.0 / 3.0), 1e-15);
  EXPECT_EQ(r[6], 2.5);
  // The quartiles interpolate between sorted values: 1 + 0.75 = 1.75 and 3 + 0.25 = 3.25.
  EXPECT_EQ(r[7], 1.75);
  EXPECT_EQ(r[8], 3.25);
  EXPECT_EQ(r[11], 3.0);
  EXPECT_NEAR(r[12], 0.0, 1e-15);
  EXPECT_NEAR(r[13], -1.36, 1e-14);  // m4/m2^2 - 3 = 2.5625/1.5625 - 3
  const std::string text = print_descriptive(r);
  EXPECT_NE(text.find("   SUM OF SQR:          5.000 THIRD QUARTILE:         3.250\r\n"), std::string::npos);
  EXPECT_NE(text.find("      MINIMUM:          1.000       KURTOSIS:        -1.360\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(0, 2), "\r\n");

  const double one[] = {7.0}, same[] = {2.0, 2.0, 2.0};
  const int n1 = 1, n3 = 3;
  DescriptiveRecord s{}, c{};
  get_descriptive(one, &n1, s);
  // One case leaves n - 1 = 0, and the deviation is reported as 0 instead of a division by zero.
  EXPECT_EQ(s[5], 0.0);
  EXPECT_EQ(s[6], 7.0);
  EXPECT_EQ(s[9], 7.0);
  get_descriptive(same, &n3, c);
  // Equal values have no variance to divide by, so both shape measures are 0.
  EXPECT_EQ(c[12], 0.0);
  EXPECT_EQ(c[13], 0.0);
}

TEST(TTest, TwoSamplesMatchRsTTest) {
  const double a[] = {5.1, 4.8, 6.0, 5.5, 5.9, 4.7, 5.2, 6.1, 5.4, 5.0};
  const double b[] = {5.8, 6.2, 6.6, 5.9, 7.1, 6.4, 6.0, 6.8, 7.3, 6.1, 5.7, 6.9};
  const int na = 10, nb = 12;
  DescriptiveRecord ra{}, rb{};
  get_descriptive(a, &na, ra);
  get_descriptive(b, &nb, rb);
  double t, df, st, sdf, se;
  t_test_statistics(2, ra, na, rb, nb, 0.0, &t, &df, &st, &sdf, &se);
  EXPECT_NEAR(t, -4.63767177870051, 1e-12);
  // The pooled test has 10 + 12 - 2 = 20 degrees of freedom; st and sdf hold the separate-variance
  // version.
  EXPECT_EQ(df, 20.0);
  EXPECT_NEAR(st, -4.66795647351582, 1e-12);
  EXPECT_NEAR(sdf, 19.6997260295374, 1e-12);
  EXPECT_EQ(se, 0.0);
}

TEST(TTest, OneSampleLine) {
  const double v[] = {1, 2, 3, 4};
  const int n = 4;
  DescriptiveRecord r{}, none{};
  get_descriptive(v, &n, r);
  double t, df, st, sdf, se;
  t_test_statistics(0, r, n, none, 0, 0.0, &t, &df, &st, &sdf, &se);
  // t = 2.5/(sqrt(5/3)/2) = 3.873; p two-sided from t with 3 df = 0.030.
  EXPECT_EQ(print_t_test_line(2.5, 0.0, t, se, n),
            "\r\n    DIFFERENCE       STD. ERR        t        DF         p\r\n"
            "------------------------------------------------------------\r\n"
            "   2.500 -   0.000      0.645      3.873       3       0.030\r\n");
}

TEST(AnovaTable, RowsErrorAndTotal) {
  const std::vector<std::string> names = {"GROUP", "ERROR"};
  const double ss[] = {34.6666666666667, 6.0};
  const std::int32_t df[] = {2, 9};
  const double ms[] = {17.3333333333333, 6.0 / 9.0};
  const double F[] = {26.0, 0.0};
  const std::string text = print_anova_table(names, ss, df, ms, F, 2);
  EXPECT_NE(text.find("GROUP                  34.667     2        17.333   26.000    0.000\r\n"),
            std::string::npos);
  // The error row stops after its mean square, although an F of 0 is passed for it.
  EXPECT_NE(text.find("ERROR                   6.000     9         0.667\r\n"), std::string::npos);
  // The total is summed from the rows: 34.667 + 6 and 2 + 9.
  EXPECT_NE(text.find("TOTAL                  40.667    11\r\n"), std::string::npos);
  EXPECT_NE(text.find("Source         SUM OF SQUARES    DF  MEAN SQUARES        F        p\r\n" +
                      std::string(67, '_') + "\r\n"),
            std::string::npos);
}

}  // namespace
