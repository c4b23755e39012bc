// Variances, covariances and correlations of the independent variables in
// kind columns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "report/parameter_printers.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::ReportRun;

// One 80-column record of the table: the separators "I" at positions 32
// and 65 and the given texts at their positions (position k is column k + 1).
std::string row(const std::vector<std::pair<int, std::string>>& texts) {
  // Each text overwrites exactly as many characters as it has, so the columns to its right stay
  // put and the record keeps its 80 characters. Trailing blanks count in the comparisons.
  std::string s(80, ' ');
  s[32] = 'I';
  s[65] = 'I';
  for (const auto& [at, text] : texts) s.replace(at, text.size(), text);
  return s;
}

// V1..V3 on F1 with errors E1..E3. Independent positions: F1, E1, E2, E3.
struct Model {
  std::string labels = "VISPERC CUBES   LOZENGESVISUAL  ";
  std::int32_t vlist[3] = {1, 2, 3};
  std::int32_t flist[1] = {1};
  // Three rows by four columns, stored column by column. The first three entries are the loadings
  // on F1 (free 1, fixed, free 2); each later column ties one error to its own variable with a
  // fixed path.
  std::int32_t isg[12] = {1, -1, 2, -1, 0, 0, 0, -1, 0, 0, 0, -1};
  // Packed Phi: F1 free 1, E1 2, E2 3, E3 4; (E2, E1) covariance free 5.
  std::int32_t isp[10] = {1, 0, 2, 0, 5, 3, 0, 0, 0, 4};
  double phir[5] = {1.0, 0.551, 0.75, -0.2, 0.064};
  double phir1[1] = {0.0};
  // F1 is a function of other parameters; z = estimate / se.
  std::vector<double> se = {-1.0, 0.114, 0.1, 0.05, 0.032};
  // Shares its index with se and phir: the fourth entry is E3, -.2 / .05 = -4.0. F1 has no usable
  // standard error, so its z stays 0.
  std::vector<double> z = {0.0, 0.551 / 0.114, 7.5, -4.0, 2.0};

  // The returned struct holds pointers into this Model, so the Model must outlive it and its
  // vectors must not be resized in between.
  ParameterPrintInput input(int p) {
    ParameterPrintInput in;
    in.p = p;
    in.labels = labels.data();
    in.vlist = vlist;
    in.nv = 3;
    in.flist = flist;
    in.nf = 1;
    in.se = se.data();
    in.z = z.data();
    in.isp = isp;
    in.isg = isg;
    in.phir = phir;
    in.phir1 = phir1;
    return in;
  }
};

TEST(IndependentVariances, EntryListsByKind) {
  ReportRun r;
  testing::one_factor_group(r.run, 3);
  Model m;
  VarianceEntries v;
  PPVC(r.run, m.isp, v, 0);
  EXPECT_EQ(v.first, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(v.second, (std::vector<int>{1, 2, 3, 4}));
  // Entries are counted by kind: one factor and three errors. The largest count, 3, belongs to the
  // errors.
  EXPECT_EQ(v.count[1], 1);
  EXPECT_EQ(v.count[2], 3);
  EXPECT_EQ(v.largest, 3);
  // The same object is filled again, so a call must replace the earlier lists, not append to them.
  // Of the off-diagonal elements only (3, 2) is nonzero: packed index 3 * 2 / 2 + 2 - 1 = 4, which
  // holds free parameter 5. The larger position comes first.
  PPVC(r.run, m.isp, v, 1);
  EXPECT_EQ(v.first, (std::vector<int>{3}));
  EXPECT_EQ(v.second, (std::vector<int>{2}));
  EXPECT_EQ(v.count[2], 1);
  EXPECT_EQ(v.largest, 1);
}

TEST(IndependentVariances, VariancesAtEightyColumnsInTwoPasses) {
  ReportRun r;
  testing::one_factor_group(r.run, 3);
  Model m;
  VarianceEntries v;
  PRIVAR(r.run, m.input(2), v, 0);
  const auto lines = r.listing();
  EXPECT_TRUE(
      testing::in_order(lines, {"", "  VARIANCES OF INDEPENDENT VARIABLES", "  " + std::string(34, '-'),
                                "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.", "",
                                std::string(18, ' ') + "V" + std::string(32, ' ') + "F",
                                std::string(17, ' ') + "---" + std::string(30, ' ') + "---"}));
  // The F column starts at 34: mark position 64, field 58..64 with p = 2.
  const int f = testing::find_prefix(lines, std::string(32, ' ') + "I F1  -VISUAL");
  ASSERT_GE(f, 0);
  EXPECT_EQ(lines[f], row({{34, "F1  -VISUAL"}, {59, "1.000*"}}));
  // A free variance without a standard error: "^" at the decimal point, no z.
  EXPECT_EQ(lines[f + 1], row({{60, "^"}}));
  // The line for the statistic is still printed, with only the separators, so an entry keeps its
  // four lines: estimate, standard error, statistic, spacer.
  EXPECT_EQ(lines[f + 2], row({}));
  EXPECT_EQ(lines[f + 3], row({}));
  // Second pass: E's in the first column, field 25..31.
  EXPECT_GE(testing::find_line(lines, std::string(18, ' ') + "E" + std::string(32, ' ') + "D"), 0);
  const int e = testing::find_prefix(lines, " E1  -VISPERC");
  ASSERT_GE(e, 0);
  EXPECT_EQ(lines[e], row({{1, "E1  -VISPERC"}, {27, ".551*"}}));
  EXPECT_EQ(lines[e + 1], row({{27, ".114"}}));
  EXPECT_EQ(lines[e + 2], row({{26, "4.833@"}}));  // .551 / .114 = 4.8333
  EXPECT_EQ(lines[e + 3], row({}));
  EXPECT_EQ(lines[e + 4], row({{1, "E2  -CUBES"}, {27, ".750*"}}));
  EXPECT_EQ(lines[e + 6], row({{26, "7.500@"}}));
  // The minus sign takes the position left of the decimal point, which stays at position 27 as in
  // the lines above. Entries start four lines apart, hence e, e + 4 and e + 8.
  EXPECT_EQ(lines[e + 8], row({{1, "E3  -LOZENGES"}, {26, "-.200*"}}));
  EXPECT_EQ(lines[e + 9], row({{27, ".050"}}));
  // The significance mark goes by the size of the statistic, not its sign: -4.000 is marked just
  // as 7.500 is.
  EXPECT_EQ(lines[e + 10], row({{25, "-4.000@"}}));
  EXPECT_TRUE(testing::in_order(lines, {"", " ^ STANDARD ERRORS ARE NOT CALCULATED FOR",
                                        "   PARAMETERS WHICH ARE FUNCTIONS OF OTHER PARAMETERS."}));
}

TEST(IndependentVariances, CovarianceAndCorrelationShowBothLabels) {
  struct Case {
    double sd_e2;      // signed standard deviation of E2
    std::string mark;  // after the correlation .064 / (.8 * .4) = .200
  };
  // Both cases must print .200: with -0.4 the signed product .8 * -.4 would give -.200, so the
  // expected text shows that the magnitude is used and only the mark changes.
  for (const Case& k : {Case{0.4, "*"}, Case{-0.4, "#"}}) {
    ReportRun r;
    testing::one_factor_group(r.run, 3);
    Model m;
    VarianceEntries v;
    ParameterPrintInput in = m.input(1);
    // Ordered by independent position F1, E1, E2, E3; the covariance tested here uses the second
    // and third. The array must live until both PRIVAR calls are done, since the input only points
    // to it.
    const double sd[4] = {1.0, 0.8, k.sd_e2, 0.3};
    in.sd_ind = sd;
    PRIVAR(r.run, in, v, 1);
    PRIVAR(r.run, in, v, 2);
    const auto lines = r.listing();
    EXPECT_GE(testing::find_line(lines, "  COVARIANCES AMONG INDEPENDENT VARIABLES"), 0);
    EXPECT_GE(testing::find_line(lines, "  CORRELATIONS AMONG INDEPENDENT VARIABLES"), 0);
    // p = 1: field 26..31, the larger-index variable above, the other below.
    const int c = testing::find_prefix(lines, " E2  -CUBES");
    ASSERT_GE(c, 0);
    EXPECT_EQ(lines[c], row({{1, "E2  -CUBES"}, {27, ".064*"}}));
    EXPECT_EQ(lines[c + 1], row({{1, "E1  -VISPERC"}, {27, ".032"}}));
    EXPECT_EQ(lines[c + 2], row({{26, "2.000@"}}));  // .064 / .032
    EXPECT_EQ(lines[c + 3], row({}));
    // Both sections have an entry that begins with the label of E2, so the search for the
    // correlation starts after the four lines of the covariance. The size check avoids forming an
    // iterator past the end when the listing is too short.
    const int q = testing::find_prefix(lines.size() > static_cast<std::size_t>(c + 4)
                                           ? std::vector<std::string>(lines.begin() + c + 4, lines.end())
                                           : std::vector<std::string>{},
                                       " E2  -CUBES");
    ASSERT_GE(q, 0);
    // The search ran on a copy that starts at c + 4, so its result is shifted back to an index
    // into the full listing.
    const int at = c + 4 + q;
    EXPECT_EQ(lines[at], row({{1, "E2  -CUBES"}, {27, ".200" + k.mark}}));
    // A correlation has no standard error or statistic, yet the second label still needs its own
    // line.
    EXPECT_EQ(lines[at + 1], row({{1, "E1  -VISPERC"}}));
    EXPECT_EQ(lines[at + 2], row({}));
    const int note =
        testing::find_line(lines, " # IN COMPUTING THIS COEFFICIENT, SQRT(NEGATIVE) WAS ENCOUNTERED.");
    // A missing note gives -1, which is never greater than at, so one comparison covers both
    // cases: the note follows the entry for "#" and is absent for "*".
    EXPECT_EQ(k.mark == "#", note > at) << k.mark;
  }
}

TEST(IndependentVariances, WithoutStandardErrorsCovariancesKeepTheirSecondLabel) {
  ReportRun r;
  testing::one_factor_group(r.run, 3);
  Model m;
  VarianceEntries v;
  ParameterPrintInput in = m.input(1);
  // The se and z pointers remain set, so the missing statistics are due to this flag alone.
  in.no_se = true;
  PRIVAR(r.run, in, v, 0);
  PRIVAR(r.run, in, v, 1);
  const auto lines = r.listing();
  // Variances: the entry line and the separators only.
  const int e = testing::find_prefix(lines, " E1  -VISPERC");
  ASSERT_GE(e, 0);
  EXPECT_EQ(lines[e], row({{1, "E1  -VISPERC"}, {27, ".551*"}}));
  EXPECT_EQ(lines[e + 1], row({}));
  // Entries are now two lines apart. This line starts with the same label as the covariance entry,
  // which is why the next search begins at e + 3.
  EXPECT_EQ(lines[e + 2], row({{1, "E2  -CUBES"}, {27, ".750*"}}));
  // The covariance: the second label on the line below, no statistics.
  const int c = testing::find_prefix(lines, " E2  -CUBES", e + 3);
  ASSERT_GE(c, 0);
  ASSERT_LT(c + 2, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[c], row({{1, "E2  -CUBES"}, {27, ".064*"}}));
  EXPECT_EQ(lines[c + 1], row({{1, "E1  -VISPERC"}}));
  EXPECT_EQ(lines[c + 2], row({}));
  // F1 still carries the standard error -1.0, which would otherwise bring the "^" and its
  // footnote.
  EXPECT_EQ(testing::find_prefix(lines, " ^ STANDARD"), -1);
}

TEST(IndependentVariances, ThirteenthRowStartsAContinuedPage) {
  // Thirteen error variances, each .5 with se .25 (z 2.0).
  ReportRun r;
  const int p = 13;
  testing::one_factor_group(r.run, p);
  const int N = p + 1;
  std::vector<std::int32_t> isp(N * (N + 1) / 2, 0), isg(p * N, 0);
  for (int k = 1; k <= p; ++k) {
    // Position i has its diagonal at i * (i + 1) / 2 - 1. With i = k + 1, k = 1 gives index 2 and
    // k = 13 gives 104, the last of the 105 elements.
    isp[(k + 1) * k / 2 + k] = k;  // diagonal of position k + 1
    isg[k * p + k - 1] = -1;
  }
  // With F1's variance fixed, the free numbers 1..13 belong to the errors alone and match the 13
  // elements of phir, se and z.
  isp[0] = -1;
  std::vector<double> phir(p, 0.5), se(p, 0.25), z(p, 2.0), none(1, 0.0);
  std::string labels(8 * (p + 1), ' ');
  std::vector<std::int32_t> vlist(p), flist(1, 1);
  for (int k = 0; k < p; ++k) vlist[k] = k + 1;
  ParameterPrintInput in;
  in.p = 1;
  in.labels = labels.data();
  in.vlist = vlist.data();
  in.nv = p;
  in.flist = flist.data();
  in.nf = 1;
  in.se = se.data();
  in.z = z.data();
  in.isp = isp.data();
  in.isg = isg.data();
  in.phir = phir.data();
  in.phir1 = none.data();
  VarianceEntries v;
  PRIVAR(r.run, in, v, 0);
  const auto lines = r.listing();
  const int e12 = testing::find_prefix(lines, " E12 -");
  const int cont = testing::find_line(lines, "  VARIANCES OF INDEPENDENT VARIABLES (CONTINUED)");
  const int e13 = testing::find_prefix(lines, " E13 -");
  ASSERT_GE(e12, 0);
  ASSERT_GE(cont, 0);
  EXPECT_LT(e12, cont);
  EXPECT_LT(cont, e13);
  // The underline grows with the title: 34 characters plus 12 for " (CONTINUED)" make 46.
  EXPECT_EQ(lines[cont + 1], "  " + std::string(46, '-'));
  EXPECT_EQ(lines[cont + 2], " ");
  // The thirteenth entry follows the blank line directly, so the column headings are not repeated
  // on the continued page.
  EXPECT_EQ(lines[cont + 3], lines[e13]);
}

}  // namespace
}  // namespace zav
