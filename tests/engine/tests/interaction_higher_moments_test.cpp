// The higher moments of an interaction model's data: the one-factor fit
// that picks an indicator (MINRES1), the automatic choice of third-order
// moments (INT3FL), the fourth-order matrix of the moment vectors
// (INTFRTH), and zavcalc's set-up and LS estimation of int.zav
// (int500.dat, made by make_int500.py beside this test). Expected values
// are worked by hand, computed directly from the data in the test or taken
// from interaction_ls_reference.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "common/run.h"
#include "report_job.h"
#include "support/listing_run.h"
#include "tests/interactions.h"

namespace zav {
namespace {

TEST(InteractionHigherMoments, OneFactorFitPicksTheLaterOfEqualIndicators) {
  struct Case {
    std::vector<double> R;
    int h, chosen;
  } cases[] = {
      {{1, 0.6, 0.6, 1}, 2, 2},                         // equal loadings: the later
      {{1, -1, -1, 1}, 2, 2},                           // every other loading 0: finite, the later
      {{1, 0.2, 0.3, 0.2, 1, 0.8, 0.3, 0.8, 1}, 3, 3},  // V3 loads most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    std::vector<double> loading;
    EXPECT_EQ(MINRES1(c.R, c.h, loading), c.chosen);
    for (double l : loading) EXPECT_TRUE(std::isfinite(l));
  }
}

// Dependent V1-V5 and F7, F8 (places 6, 7), independent V999, F1, F3 and
// the errors: V1, V2 on F1, V3 on F3, V5 on F8, F8 on F7 (a second-order
// path) and the F record F7 = F1 & F3.
struct Layout {
  std::vector<std::int32_t> isg = std::vector<std::int32_t>(7 * 10, 0);
  std::vector<std::int32_t> isb = std::vector<std::int32_t>(7 * 7, 0);
  std::vector<std::int32_t> records = {6, 2, 3, -1, 0, 0, 0, 1};
};

Layout layout(zav::Run& run) {
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 5;
  b.NDF = 2;
  b.M = 7;
  for (int v = 0; v < 5; ++v) b.DVLIST[v] = v + 1;
  b.DFLIST[0] = 7;
  b.DFLIST[1] = 8;
  b.NIV = 1;
  b.IVLIST[0] = 999;
  b.NIF = 2;
  b.IFLIST[0] = 1;
  b.IFLIST[1] = 3;
  b.NE = 5;
  b.ND = 2;
  b.N = 10;
  Layout l;
  auto g = [](int dep, int ind) { return (ind - 1) * 7 + (dep - 1); };
  l.isg[g(1, 2)] = l.isg[g(2, 2)] = -1;
  l.isg[g(3, 3)] = -1;
  l.isb[g(5, 7)] = -1;  // V5 on F8
  l.isb[g(7, 6)] = 1;   // F8 on F7
  run.INTCOM.FProductCount = run.INTCOM.ThirdOrderCount = 1;
  return l;
}

TEST(InteractionHigherMoments, AutomaticChoiceOfThirdOrderMoments) {
  test::ListingRun t;
  Layout l = layout(t.run);
  // V1 and V2 correlate 0.6: the later, V2; F3 has V3 alone; F7 reaches V5
  // through F8.
  auto cov = [](int i, int j) { return i == j ? 1.0 : 0.6; };
  EXPECT_EQ(INT3FL(t.run, l.records.data(), l.records.data() + 4, l.isg.data(), l.isb.data(), cov), 0);
  EXPECT_EQ(std::vector<std::int32_t>(l.records.begin() + 4, l.records.end()),
            (std::vector<std::int32_t>{2, 3, 5, 1}));
  std::vector<std::string> lines = t.lines();
  for (std::string& s : lines)
    while (!s.empty() && s.back() == ' ') s.pop_back();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "ZAV CHOSE THESE 3RD-ORDER MOMENTS FOR F-INTERACTIONS:");
  EXPECT_EQ(lines[3], " FACTOR   VARIABLES");
  EXPECT_EQ(lines[4], " F7       V2   V3   V5");
}

TEST(InteractionHigherMoments, NoIndicatorForAFactor) {
  test::ListingRun t;
  Layout l = layout(t.run);
  l.isg[(3 - 1) * 7 + (3 - 1)] = 0;  // F3 without an indicator
  auto cov = [](int i, int j) { return i == j ? 1.0 : 0.6; };
  EXPECT_EQ(INT3FL(t.run, l.records.data(), l.records.data() + 4, l.isg.data(), l.isb.data(), cov), 3);
  const std::vector<std::string> lines = t.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "*** ERROR *** NO 3RD-ORDER MOMENT COULD BE FOUND FOR F3  ");
  EXPECT_EQ(lines.back(), std::string(15, ' ') + "SO YOU MUST SPECIFY 3RD-ORDER MOMENTS.");
}

// Three cases of two variables, with means, and the third-order record
// (1, 1, 2): the moment vectors built directly and their covariance with
// divisor n - 1.
TEST(InteractionHigherMoments, FourthOrderMatrixOfTheMomentVectors) {
  zav::Run run;
  run.INTCOM.FProductCount = 0;
  run.INTCOM.ThirdOrderCount = 1;
  const std::vector<double> cases = {1.0, 2.0, 6.0, 0.0, 3.0, 3.0};  // two columns
  const std::vector<double> means = {3.0, 2.0};
  const std::vector<double> S = {7.0, 1.5, 3.0};  // packed covariances, divisor n - 1
  const std::vector<std::int32_t> third = {1, 1, 2, 1};
  const int m = 3 + 3 + 1;
  std::vector<double> fourth(m * (m + 1) / 2);
  INTFRTH(run, 3, 2, cases.data(), 3, means.data(), true, third.data(), S.data(), fourth.data());
  std::vector<std::vector<double>> x;
  for (int c = 0; c < 3; ++c) {
    const double d1 = cases[c] - 3.0, d2 = cases[3 + c] - 2.0;
    x.push_back({d1 * d1, d2 * d1, d2 * d2, cases[c], cases[3 + c], 1.0,
                 d1 * d1 * d2 - (d1 * 1.5 + d1 * 1.5 + d2 * 7.0)});
  }
  for (int i = 0; i < m; ++i)
    for (int j = 0; j <= i; ++j) {
      double mi = 0, mj = 0;
      for (int c = 0; c < 3; ++c) {
        mi += x[c][i] / 3;
        mj += x[c][j] / 3;
      }
      double s = 0;
      for (int c = 0; c < 3; ++c) s += (x[c][i] - mi) * (x[c][j] - mj);
      const double expected = i == 5 && j == 5 ? 1.0 : s / 2;
      EXPECT_NEAR(fourth[i * (i + 1) / 2 + j], expected, 1e-10) << i << "," << j;
    }
}

}  // namespace

namespace testing {
namespace {

// int.zav: the latent interaction model of int500.dat.
std::string int_zav() {
  return "/TITLE\n latent interaction\n/SPECIFICATIONS\n DATA='int500.dat'; VARIABLES=5; CASES=500;\n"
         " MATRIX=RAW; ANALYSIS=MOMENT; METHOD=LS;\n/PRINT\n COVARIANCE=YES;\n/INTERACTION\n F7=F1&F3;\n"
         "/EQUATIONS\n V1 = *V999 + 1F1 + E1; V2 = *V999 + 1F1 + E2;\n V3 = *V999 + 1F3 + E3;"
         " V4 = *V999 + 1F3 + E4;\n V5 = *V999 + 1F8 + E5; F7 = *V999 + D7; F8 = *F1 + *F3 + *F7 + D8;\n"
         "/VARIANCES\n F1 = 1; F3 = 1; E1 = 1; E2 = .25; E3 = 1; E4 = .25; E5 = .25; D7 = *; D8 = *;\n"
         "/COVARIANCES\n F1,F3 = *;\n/END\n";
}

// (1/N) sum d2 d4 d5 of the cases of `data` (five columns).
double sample_third_moment(const std::string& data) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(data);
  for (std::string l; std::getline(in, l);) {
    std::istringstream f(l);
    std::vector<double> r(5);
    for (double& v : r) f >> v;
    rows.push_back(r);
  }
  double m[5] = {};
  for (const auto& r : rows)
    for (int i = 0; i < 5; ++i) m[i] += r[i] / rows.size();
  double s = 0;
  for (const auto& r : rows) s += (r[1] - m[1]) * (r[3] - m[3]) * (r[4] - m[4]);
  return s / rows.size();
}

// The value of the line under the "   VARIABLES       MOMENT" heading
// that follows `title`; NaN when the table is missing.
double third_order_value(const std::vector<std::string>& out, const std::string& title) {
  const int at = find_line(out, title);
  if (at < 0) return std::nan("");
  const int heading = find_line(out, "   VARIABLES       MOMENT", at);
  if (heading < 0 || static_cast<std::size_t>(heading) + 1 >= out.size()) return std::nan("");
  const std::string& line = out[static_cast<std::size_t>(heading) + 1];
  EXPECT_EQ(line.substr(0, 15), " V2   V4   V5  ") << title;
  EXPECT_EQ(line.size(), 25u) << line;
  return line.size() > 15 ? std::stod(line.substr(15)) : std::nan("");
}

// The LS fit of int.zav against interaction_ls_reference.py (printed to 3
// decimals), with V5's intercept and its standard error given: the
// estimates and sandwich standard errors, and the residual-based statistic
// on 21 moments less 10 parameters (D7's variance and the product's mean
// are functions of the others or fixed).
struct Reference {
  const char* key;
  double estimate, se;
};

// The printed estimates and standard errors of `out` against a table.
void expect_estimates(const std::vector<std::string>& out, const std::vector<Reference>& reference,
                      double se_tolerance = 0.0006) {
  const PrintedMap p = read_parameters(out);
  for (const Reference& r : reference) {
    SCOPED_TRACE(r.key);
    ASSERT_TRUE(p.count(r.key));
    EXPECT_NEAR(p.at(r.key).estimate, r.estimate, 0.0006);
    ASSERT_TRUE(p.at(r.key).se.has_value());
    EXPECT_NEAR(*p.at(r.key).se, r.se, se_tolerance);
  }
}

void expect_reference_fit(const std::vector<std::string>& out, std::pair<double, double> v5) {
  expect_estimates(out, {
                            {"path:V1,V999", 0.000538, 0.064774},
                            {"path:V2,V999", -0.059192, 0.048828},
                            {"path:V3,V999", -0.047559, 0.064471},
                            {"path:V4,V999", -0.048641, 0.050279},
                            {"path:V5,V999", v5.first, v5.second},
                            {"covariance:F1,F3", 0.360947, 0.063412},
                            {"path:F8,F1", 0.414346, 0.062852},
                            {"path:F8,F3", 0.366144, 0.060331},
                            {"path:F8,F7", 0.216609, 0.075618},
                            {"variance:D8", 0.304572, 0.055600},
                        });
  const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_EQ(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 7.774739, 0.0006);
  EXPECT_EQ(chi[1], 11);
}

// The robust block: the scaled statistic and the adjusted one (value and
// degrees of freedom each) and the residual-based statistic.
void expect_robust_lines(const std::vector<std::string>& out, std::pair<double, int> scaled,
                         std::pair<double, int> adjusted, double residual) {
  const std::pair<const char*, std::pair<double, int>> lines[] = {
      {"  SATORRA-ZAVEZED SCALED CHI-SQUARE =", scaled},
      {"  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE", adjusted},
  };
  for (const auto& [prefix, expected] : lines) {
    SCOPED_TRACE(prefix);
    const std::vector<double> v = numbers_of(line_with(out, prefix));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], expected.first, 0.0006);
    EXPECT_EQ(v[1], expected.second);
  }
  const std::optional<double> r = value_after(out, "  RESIDUAL-BASED TEST STATISTIC");
  ASSERT_TRUE(r.has_value());
  EXPECT_NEAR(*r, residual, 0.0006);
}

// int.zav: the set-up of a latent interaction model. Phase 1 reads the
// groups' data (the chosen moments and the sample third moments) before
// it notes, after the last group, the constraints interactions generate.
TEST_F(ReportJob, LatentInteractionSetUp) {
  const std::string data = reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat");
  write("int500.dat", data);
  const std::vector<std::string> out = job(int_zav());
  const int chose = find_line(out, "ZAV CHOSE THESE 3RD-ORDER MOMENTS FOR F-INTERACTIONS:");
  ASSERT_GE(chose, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(chose) + 1], " FACTOR   VARIABLES");
  EXPECT_EQ(out[static_cast<std::size_t>(chose) + 2], " F7       V2   V4   V5");
  const int moments = find_line(out, " 3RD-ORDER SAMPLE MOMENTS", chose);
  EXPECT_GT(moments, chose);
  EXPECT_NEAR(third_order_value(out, " 3RD-ORDER SAMPLE MOMENTS"), sample_third_moment(data), 0.0005);
  const int note = find_line(out, " *** NOTE *** INTERACTIONS GENERATED THESE   1 ADDITIONAL CONSTRAINT(S):");
  ASSERT_GE(note, 0);
  EXPECT_GT(note, moments);
  EXPECT_EQ(out[static_cast<std::size_t>(note) + 1], " (F7,V999) = (F1,F3)");
}

// int.zav estimated by LS on the central moments, the means and the
// third-order moment of V2, V4, V5. Expected: the relations the model
// imposes (the product's mean equals the factors' covariance, Var(D7) =
// 1 + phi^2, the model moment E(F1 F3 b D7) = b Var(D7)), the residual
// sample minus model with the sample moment from the file, and the values
// of interaction_ls_reference.py beside this test (plain python: the LS
// fit of the same moment vector by Gauss-Newton, the sandwich standard
// errors and Browne's residual-based statistic), printed to 3 decimals.
TEST_F(ReportJob, LatentInteractionEstimated) {
  const std::string data = reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat");
  write("int500.dat", data);
  const std::vector<std::string> out = job(int_zav());
  EXPECT_LT(
      find_line(out,
                " *** ESTIMATION BY INTERACTION AND MODERATION MODELS IS NOT AVAILABLE IN THIS VERSION."),
      0);
  const PrintedMap p = read_parameters(out);
  ASSERT_TRUE(p.count("path:F7,V999") && p.count("covariance:F1,F3") && p.count("variance:D7") &&
              p.count("path:F8,F7"));
  const double phi = p.at("covariance:F1,F3").estimate, d7 = p.at("variance:D7").estimate;
  const double b = p.at("path:F8,F7").estimate;
  EXPECT_EQ(p.at("path:F7,V999").estimate, phi);
  EXPECT_NEAR(d7, 1 + phi * phi, 0.001);
  // The tables stand after the model covariance matrix and after the
  // residual matrix, before its average residuals.
  const int covariance = find_line(out, "  MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES");
  const int residual = find_line(out, "  RESIDUAL COVARIANCE/MEAN MATRIX  (S-SIGMA) :");
  ASSERT_GE(covariance, 0);
  ASSERT_GE(residual, 0);
  const int third = find_line(out, " 3RD-ORDER RESIDUALS", residual);
  EXPECT_GT(third, residual);
  const auto average = std::find_if(out.begin() + residual, out.end(), [](const std::string& l) {
    return l.find("AVERAGE ABSOLUTE RESIDUAL =") != std::string::npos;
  });
  ASSERT_NE(average, out.end());
  EXPECT_LT(third, average - out.begin());
  EXPECT_GT(find_line(out, " 3RD-ORDER MODEL MOMENTS", covariance), covariance);
  const double model = third_order_value(out, " 3RD-ORDER MODEL MOMENTS");
  EXPECT_NEAR(model, b * d7, 0.002);
  EXPECT_NEAR(third_order_value(out, " 3RD-ORDER RESIDUALS"), sample_third_moment(data) - model, 0.001);
  expect_reference_fit(out, {-0.057475, 0.051513});
}

// The product's mean fixed at 0.3 (F7 = .3V999 + D7): no constraint is
// generated, V5's intercept takes the rest of its mean
// (interaction_ls_reference.py 0.3 gives -0.044273, se 0.049448), the
// other values and the statistic are those of the free mean.
TEST_F(ReportJob, LatentInteractionWithAFixedMean) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  std::string text = int_zav();
  text.replace(text.find("F7 = *V999"), 10, "F7 = .3V999");
  const std::vector<std::string> out = job(text);
  EXPECT_LT(find_line(out, " *** NOTE *** INTERACTIONS GENERATED THESE   1 ADDITIONAL CONSTRAINT(S):"), 0);
  expect_reference_fit(out, {-0.044273, 0.049448});
}

// The robust independence model of the LS fit, against
// interaction_ls_reference.py: the diagonal model of the covariances whose
// normal-theory chi-square T0 (on d0 degrees of freedom) the LS block
// prints, scaled by d0 / tr(U0 G), its information criteria T0r - 2 d0
// and T0r - (ln N + 1) d0, the model's of the scaled statistic Ts on d
// degrees of freedom, and the robust indices of qs = T d / tr(U G) (NFI
// 1 - qs / T0r, NNFI (T0r - d0 qs / d) / (T0r - d0), CFI cut to 1).
struct RobustIndependence {
  double ratio, qs, Ts;
  int d0, d;
};

void expect_robust_independence(const std::vector<std::string>& out, const RobustIndependence& r) {
  const std::vector<double> t0 = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
  ASSERT_EQ(t0.size(), 2u);
  const int at = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST");
  ASSERT_GE(at, 0);
  const std::vector<std::string> block(out.begin() + at, out.end());
  const double T0r = t0[0] * r.ratio, qs = r.qs, d0 = r.d0, d = r.d, lnN1 = std::log(500.0) + 1;
  const std::vector<double> robust = numbers_of(line_with(block, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="));
  ASSERT_EQ(robust.size(), 2u);
  EXPECT_NEAR(robust[0], T0r, 0.002);
  EXPECT_EQ(robust[1], d0);
  const std::vector<double> aic = numbers_of(line_with(block, "  INDEPENDENCE AIC ="));
  ASSERT_EQ(aic.size(), 2u);
  EXPECT_NEAR(aic[0], T0r - 2 * d0, 0.002);
  EXPECT_NEAR(aic[1], T0r - lnN1 * d0, 0.002);
  const std::vector<double> model = numbers_of(line_with(block, "         MODEL AIC ="));
  ASSERT_EQ(model.size(), 2u);
  EXPECT_NEAR(model[0], r.Ts - 2 * d, 0.0006);
  EXPECT_NEAR(model[1], r.Ts - lnN1 * d, 0.0006);
  const struct {
    const char* prefix;
    double value;
  } lines[] = {
      {"  ZAVEZED-BONETT     NORMED FIT INDEX", 1 - qs / T0r},
      {"  ZAVEZED-BONETT NON-NORMED FIT INDEX", (T0r - d0 * qs / d) / (T0r - d0)},
      {"  COMPARATIVE FIT INDEX (CFI)", 1.0},
  };
  for (const auto& l : lines) {
    const std::optional<double> v = value_after(block, l.prefix);
    ASSERT_TRUE(v.has_value()) << l.prefix;
    EXPECT_NEAR(*v, l.value, 0.0006) << l.prefix;
  }
}

// The robust statistics of the LS fit (METHOD=LS,ROBUST), against
// interaction_ls_reference.py: the scaled statistic (n - 1) e'e d / tr(U G)
// on 11 df, the mean- and variance-adjusted one (n - 1) e'e tr(U G) /
// tr((U G)^2) on 4 df, the residual-based statistic the model's
// chi-square, and the robust standard errors in parentheses the sandwich
// ones, in the report's order (V1 to V5 on V999, F7 on V999 = (F1,F3), F8
// on F7, F1, F3, D8, (F1,F3)). The scaling factor is the scaled statistic
// over the printed chi-square.
TEST_F(ReportJob, LatentInteractionRobustStatistics) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  // The free product mean (a generated constraint) and the mean fixed at
  // 0.3 (none; interaction_ls_reference.py 0.3): the same traces, V5's
  // intercept and its error differ, and a fixed mean has no bracket.
  const struct {
    const char* mean;
    std::pair<double, double> v5;
    std::vector<double> robust;
  } cases[] = {
      {"F7 = *V999",
       {-0.057475, 0.051513},
       {0.064774, 0.048828, 0.064471, 0.050279, 0.051513, 0.063412, 0.075618, 0.062852, 0.060331, 0.055600,
        0.063412}},
      {"F7 = .3V999",
       {-0.044273, 0.049448},
       {0.064774, 0.048828, 0.064471, 0.050279, 0.049448, 0.075618, 0.062852, 0.060331, 0.055600, 0.063412}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mean);
    std::string text = int_zav();
    text.replace(text.find("METHOD=LS;"), 10, "METHOD=LS,ROBUST;");
    text.replace(text.find("F7 = *V999"), 10, c.mean);
    const std::vector<std::string> out = job(text);
    EXPECT_LT(find_line(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT"), 0);
    expect_reference_fit(out, c.v5);
    expect_robust_lines(out, {5.175317, 11}, {1.688486, 4}, 7.774739);
    // 15 / tr(U0 G) = 1.090602, qs = 2.156235.
    expect_robust_independence(out, {1.090602, 2.156235, 5.175317, 15, 11});
    const std::optional<double> factor = value_after(out, "  SATORRA-ZAVEZED SCALING FACTOR");
    ASSERT_TRUE(factor.has_value());
    EXPECT_NEAR(*factor, 5.175317 / 7.774739, 0.0006);
    const std::vector<double> robust = bracketed_errors(out.begin(), out.end());
    ASSERT_EQ(robust.size(), c.robust.size());
    for (std::size_t k = 0; k < robust.size(); ++k) EXPECT_NEAR(robust[k], c.robust[k], 0.0006) << k;
  }
}

// The distribution-free fit (METHOD=AGLS: the LS pass, then e' G^-1 e
// with G the Gamma of the extended moments), against
// interaction_ls_reference.py: the AGLS estimates and standard errors, the
// corrected errors in brackets (times sqrt(N / (N - 22))), the chi-square,
// the independence model of the covariances in the leading block of G^-1
// (15 covariances less 5 variances: 10 degrees of freedom, the constant
// no variable of it; its AIC T0 - 2 x 10) and the normed and non-normed
// indices of the covariance part; the Yuan-Zavezed corrected statistic is
// T (N - 1) / (T + N - 1). With METHOD=AGLS,ROBUST the same.
TEST_F(ReportJob, LatentInteractionDistributionFree) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  for (const char* method : {"METHOD=AGLS;", "METHOD=AGLS,ROBUST;"}) {
    SCOPED_TRACE(method);
    std::string text = int_zav();
    text.replace(text.find("METHOD=LS;"), 10, method);
    const std::vector<std::string> all = job(text);
    // ROBUST beside AGLS is dropped by the reader (warning 49): the AGLS
    // statistics are distribution-free already, and no robust block follows.
    const bool robust = std::string(method).find("ROBUST") != std::string::npos;
    EXPECT_EQ(find_line(all, " *** WARNING *** ROBUST OPTION CANNOT APPLY TO ARBITRARY DISTRIBUTION.") >= 0,
              robust);
    EXPECT_LT(find_prefix(all, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 0);
    EXPECT_LT(find_prefix(all, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), 0);
    const int at = find_line(all, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    expect_estimates(out, {
                              {"path:V1,V999", -0.010801, 0.064088},
                              {"path:V2,V999", -0.066871, 0.047882},
                              {"path:V3,V999", -0.057363, 0.062950},
                              {"path:V4,V999", -0.049431, 0.049201},
                              {"path:V5,V999", -0.052961, 0.048403},
                              {"covariance:F1,F3", 0.332890, 0.046431},
                              {"path:F8,F1", 0.411055, 0.045458},
                              {"path:F8,F3", 0.368547, 0.047830},
                              {"path:F8,F7", 0.218907, 0.071625},
                              {"variance:D8", 0.301491, 0.045950},
                          });
    const PrintedMap p = read_parameters(out);
    ASSERT_TRUE(p.count("variance:D7"));
    EXPECT_NEAR(p.at("variance:D7").estimate, 1 + 0.332890 * 0.332890, 0.0006);
    // In the report's order, as under the robust statistics.
    const double corrected[] = {0.065546, 0.048972, 0.064382, 0.050320, 0.049504, 0.047487,
                                0.073255, 0.046492, 0.048919, 0.046996, 0.047487};
    const std::vector<double> brackets = bracketed_errors(out.begin(), out.end());
    ASSERT_EQ(brackets.size(), std::size(corrected));
    for (std::size_t k = 0; k < brackets.size(); ++k) EXPECT_NEAR(brackets[k], corrected[k], 0.0006) << k;
    const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_NEAR(chi[0], 7.774739, 0.0006);
    EXPECT_EQ(chi[1], 11);
    const std::vector<double> independence = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
    ASSERT_EQ(independence.size(), 2u);
    EXPECT_NEAR(independence[0], 313.321343, 0.0006);
    EXPECT_EQ(independence[1], 10);
    const struct {
      const char* prefix;
      double value;
    } lines[] = {
        {"  ZAVEZED-BONETT     NORMED FIT INDEX", 0.974955},
        {"  ZAVEZED-BONETT NON-NORMED FIT INDEX", 1.009450},
        {"  INDEPENDENCE AIC =", 313.321343 - 20},
        {"  YUAN-ZAVEZED CORRECTED AGLS TEST STATISTIC", 7.774739 * 499 / (7.774739 + 499)},
    };
    for (const auto& l : lines) {
      const std::optional<double> v = value_after(out, l.prefix);
      ASSERT_TRUE(v.has_value()) << l.prefix;
      EXPECT_NEAR(*v, l.value, 0.0006) << l.prefix;
    }
  }
}

// ML and GLS, alone, with LS or with the ROBUST option, leave the job's
// interaction mode 0: they have no fit of the third-order moments, and
// without them the product's disturbance variance and F8's regression on
// F7 are not identified. They end before estimation with ERROR 424 and
// exit status 1 (no "not available" line, no estimates, no model moments);
// the model lines before estimation are still printed. Followed by AGLS
// (interaction mode 2) they end the same way: that pass would start from
// their fit.
TEST_F(ReportJob, LatentInteractionRefusedByMlAndGls) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  for (const char* method : {"METHOD=ML;", "METHOD=GLS;", "METHOD=LS,ML;", "METHOD=ML,ROBUST;",
                             "METHOD=ML,AGLS;", "METHOD=GLS,AGLS;"}) {
    SCOPED_TRACE(method);
    std::string text = int_zav();
    text.replace(text.find("METHOD=LS;"), 10, method);
    const std::vector<std::string> out = job(text, 1);
    const int error =
        find_line(out, " *** ERROR *** ML AND GLS CANNOT FIT F INTERACTIONS OR 3RD-ORDER MOMENTS.");
    ASSERT_GE(error, 0);
    EXPECT_EQ(out[static_cast<std::size_t>(error) + 1],
              std::string(15, ' ') + "USE METHOD=LS, METHOD=LS,ROBUST OR METHOD=AGLS.");
    EXPECT_GE(find_line(out, " (F7,V999) = (F1,F3)"), 0);
    EXPECT_LT(
        find_line(out,
                  " *** ESTIMATION BY INTERACTION AND MODERATION MODELS IS NOT AVAILABLE IN THIS VERSION."),
        0);
    EXPECT_TRUE(read_parameters(out).empty());
    EXPECT_LT(find_line(out, " 3RD-ORDER MODEL MOMENTS"), 0);
  }
  // LS of the same job is estimated (the check is on the method alone).
  EXPECT_LT(find_prefix(job(int_zav()), " *** ERROR *** ML AND GLS CANNOT FIT"), 0);
}

// The LM test of int.zav (/LMTEST SET=PFF,GVF;) on the moments the fit
// used: the univariate statistics against interaction_ls_reference.py lm
// (plain python: 499 g^2 / d with g = J_i'e and d the Schur complement of
// J'J over the 21 moments, the expanded model's moments written out by
// hand with Var(D7) = phi11 phi33 + phi13^2 and the third moment by
// Isserlis), printed to 3 decimals; by AGLS "lm-agls", the same in the
// metric of Gamma^-1 at the AGLS estimates. V5's own loadings duplicate
// F8's regressions (d = 0) and test 0. The generated constraint is not
// tested. With the product's mean fixed at .3 (no constraint; "lm 0.3")
// V5's intercept takes up the mean and the statistics stay the same.
TEST_F(ReportJob, LatentInteractionLagrangeMultipliers) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  using Reference = std::vector<std::pair<const char*, double>>;
  const Reference ls = {{"V3,F1", 9.742487}, {"V4,F1", 3.373303}, {"V1,F3", 4.594655}, {"V2,F3", 2.211362},
                        {"F1,F1", 0.491840}, {"F3,F3", 1.900851}, {"V1,F1", 5.298925}, {"V3,F3", 4.499142},
                        {"E1,E1", 4.377111}, {"V5,F1", 0.0},      {"V5,F3", 0.0}};
  const Reference agls = {{"V3,F1", 3.590108}, {"V4,F1", 2.731013}, {"V1,F3", 0.147440}, {"V2,F3", 0.528070},
                          {"F1,F1", 0.705441}, {"F3,F3", 0.105843}, {"V1,F1", 1.626336}, {"V3,F3", 0.184868},
                          {"E1,E1", 0.001139}, {"V5,F1", 0.0},      {"V5,F3", 0.0}};
  const struct {
    const char *product, *method;
    const Reference& reference;
  } cases[] = {{"F7 = *V999", "METHOD=LS;", ls},
               {"F7 = .3V999", "METHOD=LS;", ls},
               {"F7 = *V999", "METHOD=AGLS;", agls}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + c.method);
    std::string text = int_zav();
    text.replace(text.find("/END"), 4, "/LMTEST\n SET=PFF,GVF;\n/END");
    text.replace(text.find("F7 = *V999"), 10, c.product);
    text.replace(text.find("METHOD=LS;"), 10, c.method);
    const std::vector<std::string> out = job(text);
    const int table = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
    ASSERT_GE(table, 0);
    EXPECT_LT(find_line(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"), 0);
    for (const auto& r : c.reference) {
      SCOPED_TRACE(r.first);
      const std::string label = r.first;
      auto row = std::find_if(out.begin() + table, out.end(), [&label](const std::string& l) {
        return l.size() > 28 && l.substr(17, 11).find(label) != std::string::npos;
      });
      ASSERT_NE(row, out.end());
      const std::vector<double> v = numbers_of(row->substr(28));
      ASSERT_FALSE(v.empty());
      EXPECT_NEAR(v[0], r.second, 0.0006);
    }
  }
}

// The robust test on added constraints (its heading at `robust`): each
// constraint's univariate statistic, and an added one's line naming its
// parameter (null: the user's constraint). Returns the univariate heading.
struct RobustConstraint {
  int number;
  const char* name;
  double value;
};
int expect_robust_constraints(const std::vector<std::string>& out, int robust,
                              std::initializer_list<RobustConstraint> rows, double tolerance) {
  const int univariate = find_line(out, "           UNIVARIATE TEST STATISTICS:", robust);
  if (univariate < 0) return univariate;
  for (const RobustConstraint& a : rows) {
    SCOPED_TRACE(a.number);
    std::string number = std::to_string(a.number);  // as I4
    number.insert(0, 4 - std::min<std::size_t>(number.size(), 4), ' ');
    if (a.name != nullptr) {
      EXPECT_GT(find_prefix(out, "          CONSTR: " + number + "   (  " + a.name + "  ) =", robust),
                robust);
    }
    const int row = find_prefix(out, " " + number + "    CONSTR: " + number, univariate);
    EXPECT_GT(row, univariate);
    if (row > univariate) {
      EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(row)].substr(21)).at(0), a.value, tolerance);
    }
  }
  return univariate;
}

// A robust run's test on the user's constraints and the added ones: the
// release line of constraint 1 (rows' first, the user's), the robust test's
// univariate rows, no line for the generated constraints `held`, and the
// stepwise rows. Returns the stepwise heading (-1 when a part is missing).
int expect_robust_constraint_test(const std::vector<std::string>& out,
                                  std::initializer_list<RobustConstraint> rows,
                                  std::initializer_list<int> held,
                                  std::initializer_list<std::pair<const char*, double>> steps,
                                  double tolerance) {
  const int release = find_line(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  const int released = find_prefix(out, "    1    CONSTR:    1", release);
  EXPECT_GT(released, release);
  if (release < 0 || released < 0) return -1;
  EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(released)].substr(21)).at(0), rows.begin()->value,
              tolerance);
  const int robust = find_line(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", released);
  EXPECT_GT(robust, released);
  if (robust < 0) return -1;
  const int univariate = expect_robust_constraints(out, robust, rows, tolerance);
  const int stepwise = find_prefix(out, "  STEP  PARAMETER", univariate);
  EXPECT_GT(stepwise, univariate);
  if (univariate < 0 || stepwise < 0) return -1;
  for (int h : held) {
    const std::string number = std::to_string(h);
    EXPECT_LT(find_prefix(out, "    " + number + "    CONSTR:    " + number, univariate), 0) << h;
  }
  for (const auto& [prefix, v] : steps) {
    SCOPED_TRACE(prefix);
    const int row = find_prefix(out, prefix, stepwise);
    EXPECT_GT(row, stepwise);
    if (row > stepwise) {
      EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(row)].substr(std::strlen(prefix))).at(0), v,
                  tolerance);
    }
  }
  return stepwise;
}

// The robust LM table after the line `from`: its first rows name the
// candidates at 0 in order, each with its statistic given those held.
void expect_robust_table(const std::vector<std::string>& out, int from,
                         std::initializer_list<std::pair<const char*, double>> given) {
  const int table = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:", from);
  ASSERT_GT(table, from);
  std::size_t k = 0;
  for (const auto& [name, value] : given) {
    SCOPED_TRACE(name);
    const std::string& line = out[static_cast<std::size_t>(table) + 5 + k++];
    ASSERT_GT(line.size(), 28u);
    EXPECT_NE(line.substr(0, 28).find(name), std::string::npos) << line;
    const std::vector<double> v = numbers_of(line.substr(28));
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v[0], value, 0.0006);
  }
}

// The robust LM test of int.zav by LS,ROBUST, with the product's mean
// fixed (no equality constraint) and with it free, tied by the generated
// constraint: the five candidates significant at .05 (python's
// normal-theory statistics 9.742, 5.299, 4.595, 4.499, 4.377 against the
// table's) carried as added constraints, their multipliers g_C and
// sandwich V = r_C' Gamma r_C (r_i the part of J_i off the free
// parameters' derivatives, Gamma of the case moment vectors);
// interaction_ls_reference.py lm 0.3 and lm (the tie written into the
// model's mean, so no constraint; V5's free intercept takes up the mean
// either way, so both give the same numbers): each alone 499 g_i^2 / V_ii,
// and in the robust table the two at 0 given the three held at 1. The
// engine conditions on the generated constraint, constraint 1 of the
// robust test, and does not test it: the candidates are numbered 2 to 6
// after it (1 to 5 with the mean fixed).
TEST_F(ReportJob, LatentInteractionRobustLagrangeMultipliers) {
  for (const bool tied : {false, true}) {
    SCOPED_TRACE(tied ? "generated constraint" : "fixed mean");
    write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
    std::string text = int_zav();
    text.replace(text.find("/END"), 4, "/LMTEST\n SET=PFF,GVF;\n/END");
    if (!tied) text.replace(text.find("F7 = *V999"), 10, "F7 = .3V999");
    text.replace(text.find("METHOD=LS;"), 10, "METHOD=LS,ROBUST;");
    const std::vector<std::string> out = job(text);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    const int robust = find_line(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_GE(robust, 0);
    const std::pair<const char*, double> alone[] = {{"E1,E1", 0.479053},
                                                    {"V1,F1", 0.445560},
                                                    {"V1,F3", 0.726049},
                                                    {"V3,F1", 1.299770},
                                                    {"V3,F3", 0.343837}};
    const int univariate = find_line(out, "           UNIVARIATE TEST STATISTICS:", robust);
    ASSERT_GT(univariate, robust);
    // The generated constraint, when there is one, is number 1 and is not
    // among those tested; no number follows the candidates'.
    const std::size_t first = tied ? 2 : 1;
    if (tied) {
      EXPECT_LT(find_prefix(out, "    1    CONSTR:    1", univariate), 0);
    }
    const std::string after = std::to_string(first + std::size(alone));
    EXPECT_LT(find_prefix(out, "    " + after + "    CONSTR:    " + after, univariate), 0);
    for (std::size_t k = 0; k < std::size(alone); ++k) {
      SCOPED_TRACE(alone[k].first);
      const std::string number = std::to_string(first + k);
      const std::string constraint = "          CONSTR:    " + number + "   (  " + alone[k].first + "  ) =";
      EXPECT_GT(find_prefix(out, constraint, robust), robust);
      const int row = find_prefix(out, "    " + number + "    CONSTR:    " + number, univariate);
      ASSERT_GT(row, univariate);
      const std::vector<double> v = numbers_of(out[static_cast<std::size_t>(row)].substr(21));
      ASSERT_FALSE(v.empty());
      EXPECT_NEAR(v[0], alone[k].second, 0.0006);
    }
    expect_robust_table(out, univariate, {{"V3,F1", 2.630002}, {"V1,F3", 0.629254}});
  }
}

// The robust LM test of int.zav by LS,ROBUST under the user's constraint
// (F8,F1) = (F8,F3) beside the generated one. Against
// interaction_ls_reference.py lm-equal V3,F1 V3,F3 release V1,F3 V1,F1
// E1,E1 (plain python: the model written with one g for both, nine
// parameters; releasing the constraint is g3's own column; robust
// statistics (N - 1) g^2 / (r' Gamma r) with r the column's part off the
// nine parameters' derivatives): the release test of the robust run in
// the sandwich of the multipliers from the middle matrix Delta' Gamma
// Delta the statistics leave (0.217720; LS alone 0.473496); in the robust
// test the user's constraint first, the generated one (number 2) held and
// not tested, the five carried candidates numbered 3 to 7 and each alone,
// the stepwise statistics of the set (N - 1) g' V^-1 g in the order the
// run takes them, and in the robust table the two at 0 given the three
// held at 1.
TEST_F(ReportJob, LatentInteractionRobustLagrangeMultipliersUnderAConstraint) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  std::string text = int_zav();
  text.replace(text.find("/END"), 4, "/CONSTRAINTS\n (F8,F1) = (F8,F3);\n/LMTEST\n SET=PFF,GVF;\n/END");
  text.replace(text.find("METHOD=LS;"), 10, "METHOD=LS,ROBUST;");
  const std::vector<std::string> out = job(text);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  const int stepwise = expect_robust_constraint_test(out,
                                                     {{1, nullptr, 0.217720},
                                                      {3, "E1,E1", 0.479053},
                                                      {4, "V1,F1", 0.457485},
                                                      {5, "V1,F3", 0.753308},
                                                      {6, "V3,F1", 1.119929},
                                                      {7, "V3,F3", 0.309090}},
                                                     {2},
                                                     {{"    1  CONSTR:    6", 1.119929},
                                                      {"    2  CONSTR:    7", 2.825066},
                                                      {"    3  CONSTR:    1", 3.435818},
                                                      {"    4  CONSTR:    5", 3.576320},
                                                      {"    5  CONSTR:    4", 3.931521},
                                                      {"    6  CONSTR:    3", 4.594071}},
                                                     0.0006);
  ASSERT_GE(stepwise, 0);
  expect_robust_table(out, stepwise, {{"V3,F1", 2.325801}, {"V1,F3", 0.737187}});
}

// The cumulative statistic of each Wald step row (found by its step and
// parameter prefix between the lines from and to) against its reference.
void expect_wald_steps(const std::vector<std::string>& out, int from, int to,
                       std::initializer_list<std::pair<const char*, double>> steps) {
  for (const auto& step : steps) {
    SCOPED_TRACE(step.first);
    const int row = find_prefix(out, step.first, from);
    ASSERT_GT(row, from);
    ASSERT_LT(row, to);
    const std::vector<double> v =
        numbers_of(out[static_cast<std::size_t>(row)].substr(std::strlen(step.first)));
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v[0], step.second, 0.0006);
  }
}

// The Wald test of int.zav's LS fit (/WTEST APRIORI=(F8,F7),(F8,F1);)
// reads the sandwich whose standard errors the report prints, not the
// inverse of Delta'Delta (29.729 and 140.795 with that): against
// interaction_ls_reference.py wald, 499 b^2 / C_bb and the two-parameter
// form in the plain-python sandwich C (b / SE = 0.216609 / 0.075618).
// That sandwich is the fit's robust covariance (the script's robust
// standard errors): with LS,ROBUST the same test says it takes the robust
// covariance matrix.
TEST_F(ReportJob, LatentInteractionWaldTest) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  for (const bool robust : {false, true}) {
    SCOPED_TRACE(robust);
    std::string text = int_zav();
    text.replace(text.find("/END"), 4, "/WTEST\n APRIORI=(F8,F7),(F8,F1);\n/END");
    if (robust) text.replace(text.find("METHOD=LS;"), 10, "METHOD=LS,ROBUST;");
    const std::vector<std::string> out = job(text);
    const int wald = find_line(out, "  WALD TEST (FOR DROPPING PARAMETERS)");
    ASSERT_GE(wald, 0);
    EXPECT_EQ(
        out[static_cast<std::size_t>(wald) + 1].rfind("  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED", 0) == 0,
        robust);
    expect_wald_steps(out, wald, static_cast<int>(out.size()),
                      {{"    1     F8,F7", 8.205414}, {"    2     F8,F1", 43.726162}});
  }
}

// The effects' standard errors of the LS fit (/PRINT EFFECT=YES) by the
// delta method in the same sandwich (interaction_ls_reference.py's
// sandwich C over 499): V5's indirect effects of F7 and D7 (b: 0.075618),
// V999 (b phi: sqrt((phi^2 C_bb + b^2 C_pp + 2 b phi C_bp) / 499) =
// 0.032109, "wald"), F1 (g1: 0.062852) and F3 (g3: 0.060331); the inverse of
// Delta'Delta gave .040, .015, .039, .039, .040.
TEST_F(ReportJob, LatentInteractionEffectStandardErrors) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  std::string text = int_zav();
  text.replace(text.find("COVARIANCE=YES;"), 15, "COVARIANCE=YES; EFFECT=YES;");
  const std::vector<std::string> out = job(text);
  const int indirect = find_line(out, "  PARAMETER INDIRECT EFFECTS");
  ASSERT_GE(indirect, 0);
  const int v5 = find_prefix(out, "    V5   =V5  =", indirect);
  ASSERT_GT(v5, indirect);
  const std::vector<double> first = numbers_of(out[static_cast<std::size_t>(v5) + 1]);
  const std::vector<double> second = numbers_of(out[static_cast<std::size_t>(v5) + 5]);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NEAR(first[0], 0.075618, 0.0006);   // F7
  EXPECT_NEAR(first[1], 0.032109, 0.0006);   // V999
  EXPECT_NEAR(first[2], 0.062852, 0.0006);   // F1
  EXPECT_NEAR(second[0], 0.060331, 0.0006);  // F3
  EXPECT_NEAR(second[1], 0.075618, 0.0006);  // D7
}

// The LS fit of the case-robust moments (CROBUST=2.0,1.25, and the
// Huber-type ones of HU=0.1), against interaction_ls_reference.py crobust
// (huber): the robust covariances and means with the cases' third-order
// moment; the sandwich standard errors and Browne's statistic on the Gamma
// of the robust moments' estimating equations, extended by that moment
// (its covariance with the robust moments from their influence, its own
// variance the cases'). With the ROBUST option the same: those are its
// robust statistics. The Wald test of (F8,F7) reads that sandwich: (b /
// se(b))^2.
TEST_F(ReportJob, LatentInteractionCaseRobust) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  const struct {
    const char* weighting;
    std::vector<Reference> estimates;
    double chi;
  } cases[] = {
      {" CROBUST=2.0,1.25;",
       {
           {"path:V1,V999", -0.004363, 0.064780},
           {"path:V2,V999", -0.065519, 0.048648},
           {"path:V3,V999", -0.056020, 0.064242},
           {"path:V4,V999", -0.048516, 0.050446},
           {"path:V5,V999", -0.058635, 0.051441},
           {"covariance:F1,F3", 0.317271, 0.058863},
           {"path:F8,F1", 0.375844, 0.055263},
           {"path:F8,F3", 0.353493, 0.057410},
           {"path:F8,F7", 0.222438, 0.079550},
           {"variance:D8", 0.286213, 0.056746},
       },
       7.685004},
      {" HU=0.1;",
       {
           {"path:V1,V999", -0.003233, 0.064601},
           {"path:V2,V999", -0.062938, 0.048422},
           {"path:V3,V999", -0.050333, 0.064188},
           {"path:V4,V999", -0.046574, 0.050082},
           {"path:V5,V999", -0.055177, 0.050754},
           {"covariance:F1,F3", 0.317205, 0.058645},
           {"path:F8,F1", 0.384031, 0.055322},
           {"path:F8,F3", 0.359971, 0.057092},
           {"path:F8,F7", 0.222447, 0.079064},
           {"variance:D8", 0.298267, 0.057432},
       },
       7.645564},
  };
  for (const auto& c : cases)
    for (const char* method : {"METHOD=LS;", "METHOD=LS,ROBUST;"}) {
      SCOPED_TRACE(std::string(method) + c.weighting);
      std::string text = int_zav();
      text.replace(text.find("METHOD=LS;"), 10,
                   std::string(method) + c.weighting + "\n/TECHNICAL\n CONVERGENCE=0.000001;");
      text.replace(text.find("/END"), 4, "/WTEST\n APRIORI=(F8,F7);\n/END");
      const std::vector<std::string> out = job(text);
      EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
      EXPECT_GE(find_line(out, "  ROBUST ESTIMATES OF MEANS AND COVARIANCE MATRIX"), 0);
      expect_estimates(out, c.estimates);
      const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
      ASSERT_EQ(chi.size(), 2u);
      EXPECT_NEAR(chi[0], c.chi, 0.0006);
      EXPECT_EQ(chi[1], 11);
      const int wald = find_line(out, "  WALD TEST (FOR DROPPING PARAMETERS)");
      ASSERT_GE(wald, 0);
      const std::vector<std::string> tail(out.begin() + wald, out.end());
      const std::vector<double> w = numbers_of(line_with(tail, "    1     F8,F7").substr(15));
      ASSERT_GE(w.size(), 1u);
      const Reference& b = c.estimates[8];
      EXPECT_NEAR(w[0], std::pow(b.estimate / b.se, 2), 0.002);
    }
}

// METHOD=AGLS under CROBUST=2.0,1.25 (and HU=0.1): the AGLS pass after
// that LS fit weighs the moments by the inverse of the extended Gamma
// above (interaction_ls_reference.py crobust, huber): its estimates,
// standard errors and corrected ones in brackets, the chi-square, the
// independence model of the covariances in the leading block of that
// weight and the indices of the covariance part. The corrected errors in
// the report's order (V1 to V5 on V999, F7 on V999 = (F1,F3), F8 on F7,
// F1, F3, D8, (F1,F3)).
TEST_F(ReportJob, LatentInteractionCaseRobustDistributionFree) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  const struct {
    const char* weighting;
    std::vector<Reference> estimates;
    std::vector<double> corrected;
    double chi, independence, nfi, nnfi;
  } cases[] = {
      {" CROBUST=2.0,1.25;",
       {
           {"path:V1,V999", -0.018105, 0.063849},
           {"path:V2,V999", -0.073879, 0.047611},
           {"path:V3,V999", -0.066114, 0.062895},
           {"path:V4,V999", -0.052625, 0.049366},
           {"path:V5,V999", -0.062522, 0.050013},
           {"covariance:F1,F3", 0.323660, 0.045651},
           {"path:F8,F1", 0.392604, 0.041567},
           {"path:F8,F3", 0.366600, 0.046943},
           {"path:F8,F7", 0.236485, 0.078359},
           {"variance:D8", 0.262787, 0.053571},
       },
       {0.065302, 0.048695, 0.064326, 0.050490, 0.051151, 0.046690, 0.080142, 0.042513, 0.048011, 0.054790,
        0.046690},
       7.685004,
       281.104552,
       0.972160,
       1.010644},
      {" HU=0.1;",
       {
           {"path:V1,V999", -0.021094, 0.063641},
           {"path:V2,V999", -0.074804, 0.047375},
           {"path:V3,V999", -0.060755, 0.062655},
           {"path:V4,V999", -0.051432, 0.048991},
           {"path:V5,V999", -0.059209, 0.049029},
           {"covariance:F1,F3", 0.319399, 0.045342},
           {"path:F8,F1", 0.404489, 0.041467},
           {"path:F8,F3", 0.378339, 0.044815},
           {"path:F8,F7", 0.238636, 0.077449},
           {"variance:D8", 0.268789, 0.052519},
       },
       {0.065090, 0.048453, 0.064080, 0.050106, 0.050144, 0.046374, 0.079212, 0.042411, 0.045834, 0.053714,
        0.046374},
       7.645564,
       280.393181,
       0.972006,
       1.010593},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weighting);
    std::string text = int_zav();
    text.replace(text.find("METHOD=LS;"), 10,
                 std::string("METHOD=AGLS;") + c.weighting + "\n/TECHNICAL\n CONVERGENCE=0.000001;");
    const std::vector<std::string> all = job(text);
    const int at = find_line(all, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    expect_estimates(out, c.estimates);
    const std::vector<double> brackets = bracketed_errors(out.begin(), out.end());
    ASSERT_EQ(brackets.size(), c.corrected.size());
    for (std::size_t k = 0; k < brackets.size(); ++k) EXPECT_NEAR(brackets[k], c.corrected[k], 0.0006) << k;
    const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_NEAR(chi[0], c.chi, 0.0006);
    const std::vector<double> independence = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
    ASSERT_EQ(independence.size(), 2u);
    EXPECT_NEAR(independence[0], c.independence, 0.0006);
    EXPECT_EQ(independence[1], 10);
    for (const auto& [prefix, value] :
         {std::pair<const char*, double>{"  ZAVEZED-BONETT     NORMED FIT INDEX", c.nfi},
          {"  ZAVEZED-BONETT NON-NORMED FIT INDEX", c.nnfi}}) {
      const std::optional<double> v = value_after(out, prefix);
      ASSERT_TRUE(v.has_value()) << prefix;
      EXPECT_NEAR(*v, value, 0.0006) << prefix;
    }
  }
}

// The elliptical statistics of an LS fit, which would take the
// second-order moments alone, keep the refusal before estimation.
TEST_F(ReportJob, LatentInteractionRoutesNotBuilt) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  for (const char* method : {"METHOD=ELS;"}) {
    SCOPED_TRACE(method);
    std::string text = int_zav();
    text.replace(text.find("METHOD=LS;"), 10, method);
    const std::vector<std::string> out = job(text, 1);
    EXPECT_GE(
        find_line(out,
                  " *** ESTIMATION BY INTERACTION AND MODERATION MODELS IS NOT AVAILABLE IN THIS VERSION."),
        0);
    EXPECT_LT(find_line(out, " 3RD-ORDER MODEL MOMENTS"), 0);
  }
}
// int.zav as two groups, the first 200 cases of int500.dat and the last
// 300, with the product's coefficient equal in both.
std::string two_group_zav(const std::string& method, const std::string& sections = "") {
  std::string model =
      " MATRIX=RAW; ANALYSIS=MOMENT; " + method +
      "\n/INTERACTION\n F7=F1&F3;\n/EQUATIONS\n V1 = *V999 + 1F1 + E1; V2 = *V999 + 1F1 + E2;\n"
      " V3 = *V999 + 1F3 + E3; V4 = *V999 + 1F3 + E4;\n V5 = *V999 + 1F8 + E5; F7 = *V999 + D7;"
      " F8 = *F1 + *F3 + *F7 + D8;\n/VARIANCES\n F1 = 1; F3 = 1; E1 = 1; E2 = .25; E3 = 1; E4 = .25; E5 = "
      ".25;"
      " D7 = *; D8 = *;\n/COVARIANCES\n F1,F3 = *;\n";
  return "/TITLE\n first\n/SPECIFICATIONS\n GROUPS=2; DATA='g1.dat'; VARIABLES=5; CASES=200;\n" + model +
         "/END\n/TITLE\n second\n/SPECIFICATIONS\n DATA='g2.dat'; VARIABLES=5; CASES=300;\n" + model +
         sections + "/CONSTRAINTS\n (1,F8,F7) = (2,F8,F7);\n/END\n";
}

void write_two_groups(ReportJob& t) {
  std::istringstream in(reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  std::string first, second;
  int n = 0;
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) (n++ < 200 ? first : second) += l + "\n";
  ASSERT_EQ(n, 500);
  t.write("g1.dat", first);
  t.write("g2.dat", second);
}

// Each group's product of centred V1 and V3 (the first 200 cases of
// int500.dat, then the last 300): its mean and its variance (divisor
// n - 1).
std::vector<std::pair<double, double>> product_moments() {
  std::istringstream in(reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  std::vector<std::vector<double>> rows;
  for (std::string l; std::getline(in, l);) {
    std::istringstream r(l);
    std::vector<double> v;
    for (double x; r >> x;) v.push_back(x);
    if (v.size() >= 3) rows.push_back(v);
  }
  std::vector<std::pair<double, double>> out;
  for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, 200}, {200, rows.size()}}) {
    const double n = static_cast<double>(last - first);
    double m1 = 0, m3 = 0;
    for (std::size_t i = first; i < last; ++i) m1 += rows[i][0] / n, m3 += rows[i][2] / n;
    std::vector<double> z;
    for (std::size_t i = first; i < last; ++i) z.push_back((rows[i][0] - m1) * (rows[i][2] - m3));
    double mz = 0, ss = 0;
    for (double v : z) mz += v / n;
    for (double v : z) ss += (v - mz) * (v - mz);
    out.emplace_back(mz, ss / (n - 1));
  }
  return out;
}

// The joint LS fit against interaction_ls_reference.py groups (plain
// python: Gauss-Newton on sum_g c_g e_g'e_g, c_g = (n_g - 1)/(N - 2), the
// run's sandwich and Browne's statistic of the stacked groups). Each
// group's report holds its own estimates; b is one parameter; D7 =
// 1 + phi^2 of the group is a function of the others (printed to 3
// decimals: 1.050 and 1.206).
// Beside a V product V6 = V1&V3 with its own mean and error variance
// alone, the product's moments with the other variables are residuals no
// parameter moves, so the LS fit and its sandwich of the other parameters
// stay the reference's; E6 is the variance (divisor n - 1) and V6's
// intercept the mean of the group's product of centred V1 and V3,
// computed here.
TEST_F(ReportJob, LatentInteractionOfTwoGroups) {
  write_two_groups(*this);
  for (const bool product : {false, true}) {
    SCOPED_TRACE(product ? "beside a V product" : "alone");
    std::string text = two_group_zav("METHOD=LS;");
    if (product)
      for (const auto& [from, to] :
           {std::pair<std::string, std::string>{" F7=F1&F3;\n", " F7=F1&F3; V6=V1&V3;\n"},
            {" F8 = *F1 + *F3 + *F7 + D8;\n", " F8 = *F1 + *F3 + *F7 + D8;\n V6 = *V999 + E6;\n"},
            {" D8 = *;\n", " D8 = *;\n E6 = *;\n"}})
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
          text.replace(at, from.size(), to);
    const std::vector<std::string> out = job(text);
    const int note =
        find_line(out, " *** NOTE *** INTERACTIONS GENERATED THESE   2 ADDITIONAL CONSTRAINT(S):");
    ASSERT_GE(note, 0);
    EXPECT_EQ(out[static_cast<std::size_t>(note) + 1], " (1,F7,V999) = (1,F1,F3)");
    EXPECT_EQ(out[static_cast<std::size_t>(note) + 2], " (2,F7,V999) = (2,F1,F3)");
    const std::string heading = "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS";
    const int first = find_line(out, heading);
    ASSERT_GE(first, 0);
    const int second = find_line(out, heading, first + 1);
    ASSERT_GT(second, first);
    const std::vector<std::string> group1(out.begin(), out.begin() + second),
        group2(out.begin() + second, out.end());
    expect_estimates(group1, {
                                 {"path:V1,V999", -0.017803, 0.098233},
                                 {"path:V2,V999", -0.044864, 0.072458},
                                 {"path:V5,V999", -0.034658, 0.071823},
                                 {"covariance:F1,F3", 0.224464, 0.075243},
                                 {"path:F7,V999", 0.224464, 0.075243},
                                 {"path:F8,F1", 0.415584, 0.078932},
                                 {"path:F8,F3", 0.308517, 0.088728},
                                 {"path:F8,F7", 0.220301, 0.075482},
                                 {"variance:D8", 0.351651, 0.082795},
                             });
    expect_estimates(group2, {
                                 {"path:V3,V999", -0.073918, 0.083571},
                                 {"path:V4,V999", -0.072228, 0.065966},
                                 {"path:V5,V999", -0.075426, 0.065003},
                                 {"covariance:F1,F3", 0.454289, 0.093072},
                                 {"path:F8,F1", 0.402903, 0.091144},
                                 {"path:F8,F3", 0.410444, 0.082443},
                                 {"path:F8,F7", 0.220301, 0.075482},
                                 {"variance:D8", 0.266462, 0.068591},
                             });
    const PrintedMap p1 = read_parameters(group1), p2 = read_parameters(group2);
    ASSERT_TRUE(p1.count("variance:D7") && p2.count("variance:D7"));
    EXPECT_NEAR(p1.at("variance:D7").estimate, 1.0 + 0.224464 * 0.224464, 0.0006);
    EXPECT_NEAR(p2.at("variance:D7").estimate, 1.0 + 0.454289 * 0.454289, 0.0006);
    // Each group's third-order residual, sample - model: .134492 - .231401
    // and .321924 - .265767 (the script).
    const int residuals = find_line(out, " 3RD-ORDER RESIDUALS");
    ASSERT_GE(residuals, 0);
    const std::vector<std::string> rest(out.begin() + residuals + 1, out.end());
    EXPECT_NEAR(third_order_value(out, " 3RD-ORDER RESIDUALS"), -0.096909, 0.0006);
    EXPECT_NEAR(third_order_value(rest, " 3RD-ORDER RESIDUALS"), 0.056157, 0.0006);
    if (product) {
      const auto moments = product_moments();
      for (int g = 0; g < 2; ++g) {
        const PrintedMap& p = g == 0 ? p1 : p2;
        ASSERT_TRUE(p.count("variance:E6") && p.count("path:V6,V999")) << g;
        EXPECT_NEAR(p.at("variance:E6").estimate, moments[g].second, 0.0006) << g;
        EXPECT_NEAR(p.at("path:V6,V999").estimate, moments[g].first, 0.0006) << g;
      }
      continue;
    }
    // 42 moments less 19 parameters.
    const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_NEAR(chi[0], 15.024355, 0.0006);
    EXPECT_EQ(chi[1], 23);
  }
}

// Each group's moments under CROBUST=2.0,1.25 or HU=0.1, against
// interaction_ls_reference.py groups-crobust, groups-huber (and
// groups-agls-crobust, groups-agls-huber): the joint LS fit of the groups'
// robust moments, its sandwich standard errors and Browne's statistic of
// the stacked groups on the groups' extended Gammas (block-diagonal, each
// that of its own cases' robust moments, as one group's); the AGLS pass
// after it in the inverse of those Gammas, with the groups' independence
// models of the covariances summed. The report divides the AGLS
// standard errors' variances by the case count N under case-robust
// weighting, the script (as for the LS fit) by N - G: they print
// sqrt((N - 2) / N), 0.2 % below it, and with the three printed decimals
// are held to 0.0008.
TEST_F(ReportJob, LatentInteractionOfTwoGroupsCaseRobust) {
  write_two_groups(*this);
  const struct {
    const char* method;
    std::vector<Reference> group1, group2;
    double chi, independence;
  } cases[] = {
      {"METHOD=LS; CROBUST=2.0,1.25;",
       {{"path:V1,V999", -0.019653, 0.099107},
        {"covariance:F1,F3", 0.220168, 0.077823},
        {"path:F8,F1", 0.400831, 0.082058},
        {"path:F8,F7", 0.226607, 0.080152},
        {"variance:D8", 0.342198, 0.085574}},
       {{"path:V5,V999", -0.079729, 0.065018},
        {"covariance:F1,F3", 0.377917, 0.084594},
        {"path:F8,F3", 0.376994, 0.073865},
        {"path:F8,F7", 0.226607, 0.080152}},
       14.710221,
       -1.0},
      {"METHOD=LS; HU=0.1;",
       {{"path:V1,V999", -0.026611, 0.097792},
        {"covariance:F1,F3", 0.206441, 0.074549},
        {"path:F8,F1", 0.383195, 0.076317},
        {"path:F8,F7", 0.226216, 0.079318},
        {"variance:D8", 0.355250, 0.082949}},
       {{"path:V5,V999", -0.070754, 0.064626},
        {"covariance:F1,F3", 0.391827, 0.085408},
        {"path:F8,F3", 0.389569, 0.075998},
        {"path:F8,F7", 0.226216, 0.079318}},
       15.942385,
       -1.0},
      {"METHOD=AGLS; CROBUST=2.0,1.25;",
       {{"path:V1,V999", 0.003458, 0.093473},
        {"covariance:F1,F3", 0.269279, 0.063958},
        {"path:F8,F1", 0.495300, 0.059772},
        {"path:F8,F7", 0.185303, 0.064156},
        {"variance:D8", 0.335247, 0.067971}},
       {{"path:V5,V999", -0.072816, 0.058320},
        {"covariance:F1,F3", 0.350971, 0.061251},
        {"path:F8,F3", 0.414231, 0.058764},
        {"path:F8,F7", 0.185303, 0.064156}},
       14.688268,
       295.647637},
      {"METHOD=AGLS; HU=0.1;",
       {{"path:V1,V999", -0.016835, 0.092856},
        {"covariance:F1,F3", 0.252936, 0.062640},
        {"path:F8,F1", 0.491184, 0.057451},
        {"path:F8,F7", 0.191884, 0.064616},
        {"variance:D8", 0.337144, 0.067780}},
       {{"path:V5,V999", -0.066788, 0.058038},
        {"covariance:F1,F3", 0.349386, 0.061003},
        {"path:F8,F3", 0.432847, 0.056133},
        {"path:F8,F7", 0.191884, 0.064616}},
       15.915220,
       303.803677},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::string text = two_group_zav(c.method);
    text.replace(text.find("/END"), 4, "/TECHNICAL\n CONVERGENCE=0.000001;\n/END");
    const std::vector<std::string> all = job(text);
    EXPECT_LT(find_prefix(all, " *** ESTIMATION BY"), 0);
    EXPECT_GE(find_line(all, "  ROBUST ESTIMATES OF MEANS AND COVARIANCE MATRIX"), 0);
    const bool agls = c.independence > 0;
    const int at =
        agls ? find_line(all, "  GENERALIZED LEAST SQUARES SOLUTION (ARBITRARY DISTRIBUTION THEORY)") : 0;
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const std::string heading = "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS";
    const int first = find_line(out, heading);
    ASSERT_GE(first, 0);
    const int second = find_line(out, heading, first + 1);
    ASSERT_GT(second, first);
    const double tolerance = agls ? 0.0008 : 0.0006;
    expect_estimates(std::vector<std::string>(out.begin(), out.begin() + second), c.group1, tolerance);
    expect_estimates(std::vector<std::string>(out.begin() + second, out.end()), c.group2, tolerance);
    const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_NEAR(chi[0], c.chi, 0.0006);
    EXPECT_EQ(chi[1], 23);
    if (!agls) continue;
    const std::vector<double> independence = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
    ASSERT_EQ(independence.size(), 2u);
    EXPECT_NEAR(independence[0], c.independence, 0.0006);
    EXPECT_EQ(independence[1], 20);
  }
}

// Two groups by ML or GLS have no fit of the third-order moments either:
// ERROR 424 as for one group, not the engine's not-available line.
TEST_F(ReportJob, LatentInteractionOfTwoGroupsRefusedByMlAndGls) {
  write_two_groups(*this);
  for (const char* method : {"METHOD=ML;", "METHOD=GLS;", "METHOD=ML,ROBUST;", "METHOD=ML,AGLS;"}) {
    SCOPED_TRACE(method);
    const std::vector<std::string> out = job(two_group_zav(method), 1);
    const int error =
        find_line(out, " *** ERROR *** ML AND GLS CANNOT FIT F INTERACTIONS OR 3RD-ORDER MOMENTS.");
    ASSERT_GE(error, 0);
    EXPECT_EQ(out[static_cast<std::size_t>(error) + 1],
              std::string(15, ' ') + "USE METHOD=LS, METHOD=LS,ROBUST OR METHOD=AGLS.");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_TRUE(read_parameters(out).empty());
    EXPECT_LT(find_line(out, "  CHI-SQUARE ="), 0);
  }
}

// The default intercepts take the factor means from the V rows of I - B
// only when Lambda'Lambda (V rows, dependent-F columns) is regular. A
// product factor has no V indicator, so its column of Lambda is zero and
// Lambda'Lambda = diag(0, 1) (F7, F8; V5 = 1F8) is singular: the set-up
// warns once per group, as for any dependent F without a V of its own
// (int.zav without /INTERACTION), and goes on with the F rows' means.
// With F7 left out, Lambda'Lambda = (1) and nothing is printed.
TEST_F(ReportJob, LatentInteractionDefaultInterceptsWarnOncePerGroup) {
  write("int500.dat", reference_text(std::string(ZAV_TESTS_DIR) + "/int500.dat"));
  write_two_groups(*this);
  std::string plain = int_zav();
  plain.erase(plain.find("/INTERACTION"), std::string("/INTERACTION\n F7=F1&F3;\n").size());
  std::string no_f7 = plain;
  no_f7.replace(no_f7.find(" F7 = *V999 + D7; F8 = *F1 + *F3 + *F7 + D8;"), 44, " F8 = *F1 + *F3 + D8;");
  no_f7.replace(no_f7.find(" D7 = *;"), 8, "");
  const std::string warning = " *** WARNING *** MATRIX _DEFLCE_ MAY BE SINGULAR.";
  const struct {
    const char* name;
    std::string text;
    long warnings;
  } cases[] = {
      {"two groups", two_group_zav("METHOD=LS;"), 2},
      {"one group", int_zav(), 1},
      {"no interaction", plain, 1},
      {"no F7", no_f7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> out = job(c.text);
    const int model = find_line(out, "     CALCULATIONS FOR INDEPENDENCE MODEL NOW BEGIN.");
    ASSERT_GE(model, 0);
    EXPECT_EQ(std::count(out.begin(), out.begin() + model, warning), c.warnings);
    EXPECT_EQ(std::count(out.begin() + model, out.end(), warning), 0);
    EXPECT_GE(find_prefix(out, "  CHI-SQUARE ="), 0);
  }
}

// The robust statistics of the joint LS fit (METHOD=LS,ROBUST) against
// interaction_ls_reference.py groups: the base sum_g (n_g - 1) e_g'e_g =
// 49.605198, U Gamma of the stacked groups (its cross-group blocks enter
// tr((U G)^2)) with tr(U G) 80.230819 and tr((U G)^2) 877.444400; the
// scaled statistic 49.605198 x 23 / 80.230819 on 23 df, the adjusted one
// 49.605198 x 80.230819 / 877.444400 on int(80.23^2 / 877.44 + .5) = 7 df,
// the residual-based statistic the model's chi-square, and each group's
// robust standard errors in parentheses the run's sandwich ones, in the
// report's order (V1 to V5 on V999, F7 on V999 = (F1,F3), F8 on F7, F1,
// F3, D8, (F1,F3)). Each group's own block of U Gamma alone would give
// tr((U G)^2) 873.981815 and the adjusted statistic 4.553717 (the script
// with the cross-group blocks left out). The robust independence model
// sums the groups' traces: 30 / tr(U0 G) = 1.140917, qs = 15.024355 x 23 /
// 80.230819 = 4.307075.
TEST_F(ReportJob, LatentInteractionOfTwoGroupsRobust) {
  write_two_groups(*this);
  const std::vector<std::string> out = job(two_group_zav("METHOD=LS,ROBUST;"));
  EXPECT_LT(find_line(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT"), 0);
  const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_EQ(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 15.024355, 0.0006);
  expect_robust_lines(out, {14.220465, 23}, {4.535747, 7}, 15.024355);
  expect_robust_independence(out, {1.140917, 4.307075, 14.220465, 30, 23});
  const std::string heading = "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS";
  const int first = find_line(out, heading);
  ASSERT_GE(first, 0);
  const int second = find_line(out, heading, first + 1);
  ASSERT_GT(second, first);
  const std::vector<double> expected[] = {
      {0.098233, 0.072458, 0.101759, 0.077852, 0.071823, 0.075243, 0.075482, 0.078932, 0.088728, 0.082795,
       0.075243},
      {0.086083, 0.065681, 0.083571, 0.065966, 0.065003, 0.093072, 0.075482, 0.091144, 0.082443, 0.068591,
       0.093072},
  };
  const std::vector<double> robust[] = {bracketed_errors(out.begin() + first, out.begin() + second),
                                        bracketed_errors(out.begin() + second, out.end())};
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    ASSERT_EQ(robust[g].size(), expected[g].size());
    for (std::size_t k = 0; k < robust[g].size(); ++k) EXPECT_NEAR(robust[g][k], expected[g][k], 0.0006) << k;
  }
}

// METHOD=AGLS of the two groups: the joint LS fit, then T = sum_g (n_g - 1)
// e_g' G_g^-1 e_g with G_g the Gamma of group g's extended moments, from
// the LS estimates. Against interaction_ls_reference.py groups-agls (plain
// python Gauss-Newton from the joint LS estimates, standard errors
// sqrt(diag A^-1) with A = sum_g (n_g - 1) J_g' G_g^-1 J_g): the estimates
// and errors of both groups (b one parameter), D7 = 1 + phi^2 of each
// group, the third-order residuals (sample - model: .134492 - .192371
// and .321924 - .203752), the chi-square on 42 - 19 df, each group's
// independence model of its covariances in the leading block of its
// G^-1, summed (on 2 x (15 - 5) df), the normed and non-normed indices of
// the covariance part q = 15.680056 (1 - q/T0, (T0 - 20 q/23)/(T0 - 20))
// and the Yuan-Zavezed statistic T (N - 1)/(T + N - 1). Had the AGLS pass
// kept the identity weight, its estimates would be the LS ones (phi
// .224464, b .220301).
TEST_F(ReportJob, LatentInteractionOfTwoGroupsDistributionFree) {
  write_two_groups(*this);
  const std::vector<std::string> out = job(two_group_zav("METHOD=AGLS;"));
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  const std::string heading = "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS";
  int at[4] = {-1, -1, -1, -1};
  for (int k = 0; k < 4; ++k) {
    at[k] = find_line(out, heading, k == 0 ? 0 : at[k - 1] + 1);
    ASSERT_GE(at[k], 0) << k;
  }
  const std::vector<std::string> group1(out.begin() + at[2], out.begin() + at[3]),
      group2(out.begin() + at[3], out.end());
  expect_estimates(group1, {
                               {"path:V1,V999", 0.002372, 0.092984},
                               {"path:V2,V999", -0.013117, 0.068125},
                               {"path:V5,V999", -0.010303, 0.069085},
                               {"covariance:F1,F3", 0.262570, 0.062518},
                               {"path:F7,V999", 0.262570, 0.062518},
                               {"path:F8,F1", 0.503992, 0.058187},
                               {"path:F8,F3", 0.263211, 0.070243},
                               {"path:F8,F7", 0.179964, 0.060086},
                               {"variance:D8", 0.346112, 0.066157},
                           });
  expect_estimates(group2, {
                               {"path:V3,V999", -0.100789, 0.079312},
                               {"path:V4,V999", -0.079380, 0.063197},
                               {"path:V5,V999", -0.060022, 0.057780},
                               {"covariance:F1,F3", 0.363569, 0.062358},
                               {"path:F8,F1", 0.341754, 0.059415},
                               {"path:F8,F3", 0.424520, 0.059483},
                               {"path:F8,F7", 0.179964, 0.060086},
                               {"variance:D8", 0.272109, 0.051313},
                           });
  // The corrected errors in brackets (interaction_ls_reference.py
  // groups-agls prints them): each group's errors times its own
  // sqrt(n_g / (n_g - 22)), 22 moments of the group (the constant's and
  // the third-order one counted), in the report's order (intercepts of V1
  // to V5, F7's mean, F8 on F7, F1, F3, D8, the F1,F3 covariance); the
  // shared b thus (.064) in group 1 and (.062) in group 2, where the run's
  // N would give (.061) in both.
  const struct {
    const std::vector<std::string>& report;
    double n;
    std::vector<double> se;
  } corrected[] = {
      {group1,
       200,
       {0.092984, 0.068125, 0.099041, 0.074697, 0.069085, 0.062518, 0.060086, 0.058187, 0.070243, 0.066157,
        0.062518}},
      {group2,
       300,
       {0.083829, 0.062724, 0.079312, 0.063197, 0.057780, 0.062358, 0.060086, 0.059415, 0.059483, 0.051313,
        0.062358}},
  };
  for (const auto& g : corrected) {
    SCOPED_TRACE(g.n);
    const std::vector<double> brackets = bracketed_errors(g.report.begin(), g.report.end());
    ASSERT_EQ(brackets.size(), g.se.size());
    for (std::size_t k = 0; k < brackets.size(); ++k)
      EXPECT_NEAR(brackets[k], g.se[k] * std::sqrt(g.n / (g.n - 22)), 0.0006) << k;
  }
  const PrintedMap p1 = read_parameters(group1), p2 = read_parameters(group2);
  ASSERT_TRUE(p1.count("variance:D7") && p2.count("variance:D7"));
  EXPECT_NEAR(p1.at("variance:D7").estimate, 1.0 + 0.262570 * 0.262570, 0.0006);
  EXPECT_NEAR(p2.at("variance:D7").estimate, 1.0 + 0.363569 * 0.363569, 0.0006);
  // Each group's residuals precede its equations.
  const int residuals = find_line(out, " 3RD-ORDER RESIDUALS", at[1] + 1);
  ASSERT_GT(residuals, at[1]);
  ASSERT_LT(residuals, at[2]);
  const std::vector<std::string> agls(out.begin() + residuals, out.end()),
      rest(out.begin() + residuals + 1, out.end());
  EXPECT_NEAR(third_order_value(agls, " 3RD-ORDER RESIDUALS"), 0.134492 - 0.192371, 0.0006);
  EXPECT_NEAR(third_order_value(rest, " 3RD-ORDER RESIDUALS"), 0.321924 - 0.203752, 0.0006);
  const int fit = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GT(fit, at[3]);
  const std::vector<std::string> summary(out.begin() + fit, out.end());
  const std::vector<double> chi = numbers_of(line_with(summary, "  CHI-SQUARE ="));
  ASSERT_EQ(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 14.956812, 0.0006);
  EXPECT_EQ(chi[1], 23);
  const std::vector<double> independence = numbers_of(line_with(summary, "  INDEPENDENCE MODEL CHI-SQUARE"));
  ASSERT_EQ(independence.size(), 2u);
  EXPECT_NEAR(independence[0], 338.212795, 0.0006);
  EXPECT_EQ(independence[1], 20);
  const struct {
    const char* prefix;
    double value;
  } lines[] = {
      {"  ZAVEZED-BONETT     NORMED FIT INDEX", 0.953638},
      {"  ZAVEZED-BONETT NON-NORMED FIT INDEX", 1.020003},
      {"  YUAN-ZAVEZED CORRECTED AGLS TEST STATISTIC", 14.956812 * 499 / (14.956812 + 499)},
  };
  for (const auto& l : lines) {
    const std::optional<double> v = value_after(summary, l.prefix);
    ASSERT_TRUE(v.has_value()) << l.prefix;
    EXPECT_NEAR(*v, l.value, 0.0006) << l.prefix;
  }
}

// The Wald tests of the joint LS fit (/WTEST APRIORI=(F8,F1); in group 2)
// read the run's sandwich, cross-group blocks included, not the inverse
// of the LS information. Against interaction_ls_reference.py groups-wald
// (the plain-python sandwich over N - G): dropping group 2's F8,F1,
// g1^2 / C = 19.540909; the equality of the groups' like parameters
// cumulated in the order the run's simultaneous process takes them
// (d'(A C A')^-1 d, d the groups' differences). With LS,ROBUST the same
// sandwich is the run's robust covariance, and the tests say so.
TEST_F(ReportJob, LatentInteractionOfTwoGroupsWaldTests) {
  write_two_groups(*this);
  for (const char* method : {"METHOD=LS;", "METHOD=LS,ROBUST;"}) {
    SCOPED_TRACE(method);
    const std::vector<std::string> out = job(two_group_zav(method, "/WTEST\n APRIORI=(F8,F1);\n"));
    const int equal = find_line(out, "  WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)");
    ASSERT_GE(equal, 0);
    const int drop = find_line(out, "  WALD TEST (FOR DROPPING PARAMETERS)");
    ASSERT_GT(drop, equal);
    const bool robust = std::string(method) != "METHOD=LS;";
    for (const int head : {equal, drop})
      EXPECT_EQ(
          out[static_cast<std::size_t>(head) + 1].rfind("  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED", 0) == 0,
          robust);
    expect_wald_steps(out, equal, drop,
                      {
                          {"    1     F8,F1", 0.011091},
                          {"    2     V1,V999", 0.065498},
                          {"    3     V2,V999", 0.324519},
                          {"    4     V5,V999", 0.504784},
                          {"    5     V3,V999", 0.653314},
                          {"    6     V4,V999", 0.711279},
                          {"    7     D8,D8", 1.373783},
                          {"    8     F8,F3", 1.845985},
                          {"    9     F3,F1", 4.574709},
                      });
    expect_wald_steps(out, drop, static_cast<int>(out.size()), {{"    1   2,  F8,F1", 19.540909}});
  }
}

// Without the cross-group constraint the joint fit separates into the
// groups' own fits and group 2's block of the run's sandwich is the
// group's own: dropping its b (F8,F7, a Beta parameter, whose covariances
// change sign to the printed sign) and then g1 (F8,F1) against
// interaction_ls_reference.py wald last300 (6.524329, then 20.662428 for
// the pair).
TEST_F(ReportJob, LatentInteractionOfTwoFreeGroupsWaldTest) {
  write_two_groups(*this);
  std::string text = two_group_zav("METHOD=LS;", "/WTEST\n APRIORI=(F8,F7),(F8,F1);\n");
  const std::string constraint = "/CONSTRAINTS\n (1,F8,F7) = (2,F8,F7);\n";
  text.erase(text.find(constraint), constraint.size());
  const std::vector<std::string> out = job(text);
  const int drop = find_line(out, "  WALD TEST (FOR DROPPING PARAMETERS)");
  ASSERT_GE(drop, 0);
  expect_wald_steps(out, drop, static_cast<int>(out.size()),
                    {{"    1   2,  F8,F7", 6.524329}, {"    2   2,  F8,F1", 20.662428}});
}

// Under the cross-group constraint b is one parameter held in both groups'
// places: dropping either side drops it, b^2 / C_bb = 8.518272 (the
// shared b .220301 over its SE .075482), and with group 2's g1 after it
// the pair's x' C_xx^-1 x = 21.860324 (interaction_ls_reference.py
// groups-wald, the joint fit's sandwich over N - G). Naming both sides
// drops the parameter once: the second side has nothing left to drop.
TEST_F(ReportJob, LatentInteractionOfTwoGroupsWaldDropOfTheSharedParameter) {
  write_two_groups(*this);
  const struct {
    const char* apriori;
    std::vector<std::pair<const char*, double>> steps;
    const char* absent;
  } cases[] = {
      {"(F8,F7)", {{"    1   2,  F8,F7", 8.518272}}, "    2   "},
      {"(1,F8,F7)", {{"    1   1,  F8,F7", 8.518272}}, "    2   "},
      {"(F8,F7),(F8,F1)", {{"    1   2,  F8,F7", 8.518272}, {"    2   2,  F8,F1", 21.860324}}, "    3   "},
      {"(1,F8,F7),(2,F8,F7)", {{"    1   2,  F8,F7", 8.518272}}, "    2   1,  F8,F7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apriori);
    const std::vector<std::string> out =
        job(two_group_zav("METHOD=LS;", std::string("/WTEST\n APRIORI=") + c.apriori + ";\n"));
    const int drop = find_line(out, "  WALD TEST (FOR DROPPING PARAMETERS)");
    ASSERT_GE(drop, 0);
    const int simultaneous = find_line(out, "  MULTIVARIATE WALD TEST BY SIMULTANEOUS PROCESS", drop);
    ASSERT_GT(simultaneous, drop);
    for (const auto& [prefix, value] : c.steps) {
      SCOPED_TRACE(prefix);
      const int row = find_prefix(out, prefix, drop);
      ASSERT_GT(row, drop);
      ASSERT_LT(row, simultaneous);
      EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(row)].substr(std::strlen(prefix))).at(0), value,
                  0.0006);
    }
    const int absent = find_prefix(out, c.absent, drop);
    EXPECT_TRUE(absent < 0 || absent > simultaneous) << out[static_cast<std::size_t>(absent)];
  }
}

// The LM tests of the joint fit (/LMTEST SET=PFF; in group 2), each group's
// expanded model on its own extended moments, in the metric of the fit: by
// LS, and by AGLS at its estimates with each group's moments weighted by
// its own Gamma^-1. Against interaction_ls_reference.py groups-lm and
// groups-lm-agls (plain python: (N - G) g^2 / d over the stacked moments
// weighted by c_g I or c_g G_g^-1, the candidate's column 0 in the other
// group's rows): releasing b's equality (the generated constraints are not
// released: no second row); the candidates of both groups; the
// simultaneous process's first steps cumulated (groups-lm with the order
// given). Tolerance 0.0015: the printed three decimals and the run's stop
// at CONVERGENCE=0.000001 (about 4e-5 of the larger statistics).
TEST_F(ReportJob, LatentInteractionOfTwoGroupsLagrangeMultipliers) {
  write_two_groups(*this);
  struct Case {
    const char* method;
    const char* summary;  // the last method's, after which the tests follow
    double release;
    std::vector<std::pair<const char*, double>> candidates, steps;
  } cases[] = {
      {"METHOD=LS;",
       "LS",
       2.825823,
       {{"2,  V1,F1", 20.199400},
        {"2,  F1,F1", 15.009621},
        {"2,  E1,E1", 13.906469},
        {"1,  F1,F1", 12.144674},
        {"2,  V3,F3", 3.943963},
        {"2,  F3,F3", 3.476312},
        {"1,  V1,F1", 2.967343},
        {"1,  E1,E1", 1.263978},
        {"1,  V3,F3", 1.007124},
        {"1,  F3,F3", 0.000205}},
       {{"    1   2,  V1,F1", 20.199400},
        {"    2   1,  F1,F1", 32.380610},
        {"    3   2,  V3,F3", 36.338445}}},
      {"METHOD=AGLS;",
       "AGLS",
       0.868192,
       {{"1,  F1,F1", 3.648742},
        {"2,  V1,F1", 1.546057},
        {"1,  V1,F1", 0.703075},
        {"2,  F3,F3", 0.102313},
        {"1,  V3,F3", 0.085317},
        {"2,  V3,F3", 0.051676},
        {"2,  F1,F1", 0.045868},
        {"2,  E1,E1", 0.004952},
        {"1,  E1,E1", 0.004750},
        {"1,  F3,F3", 0.000430}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::vector<std::string> all = job(two_group_zav(c.method, "/LMTEST\n SET=PFF;\n"));
    EXPECT_LT(find_prefix(all, " *** WARNING *** LAGRANGE MULTIPLIER TEST CANNOT"), 0);
    EXPECT_LT(find_prefix(all, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    const int last = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.summary);
    ASSERT_GE(last, 0);
    const std::vector<std::string> out(all.begin() + last, all.end());
    const int release = find_line(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
    ASSERT_GE(release, 0);
    const int univariate = find_line(out, "           UNIVARIATE TEST STATISTICS:", release);
    ASSERT_GT(univariate, release);
    const int first = find_prefix(out, "    1    CONSTR:    1", univariate);
    ASSERT_GT(first, univariate);
    EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(first)].substr(21)).at(0), c.release, 0.0015);
    EXPECT_LT(find_prefix(out, "    2    CONSTR:    2", univariate), 0);
    const int table = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:", univariate);
    ASSERT_GT(table, univariate);
    const int simultaneous =
        find_prefix(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS", table);
    ASSERT_GT(simultaneous, table);
    for (const auto& [name, value] : c.candidates) {
      SCOPED_TRACE(name);
      int row = -1;
      for (int k = table; k < simultaneous && row < 0; ++k)
        if (out[static_cast<std::size_t>(k)].find(name) != std::string::npos) row = k;
      ASSERT_GE(row, 0);
      const std::string& line = out[static_cast<std::size_t>(row)];
      EXPECT_NEAR(numbers_of(line.substr(line.find(name) + std::strlen(name))).at(0), value, 0.0015);
    }
    for (const auto& [prefix, value] : c.steps) {
      SCOPED_TRACE(prefix);
      const int row = find_prefix(out, prefix, simultaneous);
      ASSERT_GT(row, simultaneous);
      EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(row)].substr(std::strlen(prefix))).at(0), value,
                  0.0015);
    }
  }
}

// The robust LM test of two groups by LS,ROBUST with b free in each
// group, the products' means fixed (F7 = .3V999) or tied by the generated
// constraints: no constraint of the user's, so the groups' parameters are
// their own and each group's part equals the group's own test (its middle
// matrix from its own Gamma; V5's free intercept takes up the mean either
// way, as for one group). Against interaction_ls_reference.py lm first200
// 0.3 and lm last300 0.3: group 2's V1,F1 in the normal-theory table
// (20.369645, its change -g/d = 0.605267/5.377508 and the standardized
// change that over sqrt(Var V1 / Var F1) = sqrt 2, which needs the
// model's standard deviations behind the robust records); the
// carried candidates alone (group 1's F1,F1; group 2's F1,F1, E1,E1,
// V1,F1, V1,F3, V3,F1, V3,F3; group 1's E2,E2 and V2,F1 are not in the
// script's list), and in the robust table group 2's two at 0 given its
// four held at 1 (group 1's carried ones are independent of them). The
// two generated constraints, when there are, are the robust test's
// constraints 1 and 2, held and not tested, and the candidates follow.
TEST_F(ReportJob, LatentInteractionOfTwoGroupsRobustLagrangeMultipliers) {
  write_two_groups(*this);
  for (const bool tied : {false, true}) {
    SCOPED_TRACE(tied ? "generated constraints" : "fixed means");
    std::string text = two_group_zav("METHOD=LS,ROBUST;", "/LMTEST\n SET=PFF,GVF;\n");
    const std::string constraint = "/CONSTRAINTS\n (1,F8,F7) = (2,F8,F7);\n";
    text.erase(text.find(constraint), constraint.size());
    if (!tied)
      for (std::size_t at = text.find("F7 = *V999"); at != std::string::npos; at = text.find("F7 = *V999"))
        text.replace(at, 10, "F7 = .3V999");
    const std::vector<std::string> out = job(text);
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    const int robust = find_line(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_GE(robust, 0);
    const int normal = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
    ASSERT_GE(normal, 0);
    ASSERT_LT(normal, robust);
    const int v1 = find_prefix(out, "    1  2  0   2,  V1,F1", normal);
    ASSERT_GT(v1, normal);
    const std::vector<double> row = numbers_of(out[static_cast<std::size_t>(v1)].substr(24));
    ASSERT_GE(row.size(), 5u);
    EXPECT_NEAR(row[0], 20.369645, 0.0015);
    EXPECT_NEAR(row[3], 0.605267 / 5.377508, 0.0006);
    EXPECT_NEAR(row[4], 0.605267 / 5.377508 / std::sqrt(2.0), 0.0006);
    // The generated constraints, one per group, come first and are held.
    const int o = tied ? 2 : 0;
    const int univariate = expect_robust_constraints(out, robust,
                                                     {{1 + o, "1,  F1,F1", 1.139982},
                                                      {4 + o, "2,  F1,F1", 1.025818},
                                                      {5 + o, "2,  E1,E1", 1.404564},
                                                      {6 + o, "2,  V1,F1", 1.583015},
                                                      {7 + o, "2,  V1,F3", 1.987811},
                                                      {8 + o, "2,  V3,F1", 0.713760},
                                                      {9 + o, "2,  V3,F3", 0.282801}},
                                                     0.0015);
    ASSERT_GT(univariate, robust);
    for (int h = 1; h <= o; ++h)
      EXPECT_LT(
          find_prefix(out, "    " + std::to_string(h) + "    CONSTR:    " + std::to_string(h), univariate),
          0);
    const int table = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:", univariate);
    ASSERT_GT(table, univariate);
    const std::pair<const char*, double> given[] = {{"2,  V3,F1", 1.521462}, {"2,  V1,F3", 0.009111}};
    for (std::size_t k = 0; k < std::size(given); ++k) {
      SCOPED_TRACE(given[k].first);
      const std::string& line = out[static_cast<std::size_t>(table) + 5 + k];
      const std::size_t name = line.find(given[k].first);
      ASSERT_NE(name, std::string::npos) << line;
      EXPECT_NEAR(numbers_of(line.substr(name + std::strlen(given[k].first))).at(0), given[k].second, 0.0015);
    }
  }
}

// The robust LM test of two groups by LS,ROBUST under the cross-group
// constraint (1,F8,F7) = (2,F8,F7), beside the generated ones. Against
// interaction_ls_reference.py groups-lm-robust with the order of the run's
// stepwise test (plain python: the joint LS fit, Var(g) = sum_g c_g r_g'
// Gamma_g r_g / (N - G) of the candidate's stacked residual column in the
// fit's metric): the release of the constraint in the robust run (the
// multipliers' sandwich from the middle rows the robust statistics leave,
// 1.053200; by normal theory 2.825823); in the robust test the user's
// constraint first, the generated ones (2 and 3) held and not tested, the
// nine carried candidates (group 1's F1,F1, E2,E2, V2,F1, group 2's F1,F1,
// E1,E1, V1,F1, V1,F3, V3,F1, V3,F3, each line with its group's number)
// numbered 4 to 12 and each alone, the
// stepwise statistics of the set, and in the robust table group 2's two at
// 0 given the seven held.
TEST_F(ReportJob, LatentInteractionOfTwoGroupsRobustLagrangeMultipliersUnderTheConstraint) {
  write_two_groups(*this);
  const std::vector<std::string> out = job(two_group_zav("METHOD=LS,ROBUST;", "/LMTEST\n SET=PFF,GVF;\n"));
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  const int stepwise = expect_robust_constraint_test(out,
                                                     {{1, nullptr, 1.053200},
                                                      {4, "1,  F1,F1", 1.248265},
                                                      {5, "1,  E2,E2", 3.474456},
                                                      {6, "1,  V2,F1", 2.886260},
                                                      {7, "2,  F1,F1", 1.076711},
                                                      {8, "2,  E1,E1", 1.404564},
                                                      {9, "2,  V1,F1", 1.573105},
                                                      {10, "2,  V1,F3", 1.933376},
                                                      {11, "2,  V3,F1", 0.681812},
                                                      {12, "2,  V3,F3", 0.278649}},
                                                     {2, 3},
                                                     {{"    1  CONSTR:    5", 3.474456},
                                                      {"    2  CONSTR:   10", 5.409286},
                                                      {"    3  CONSTR:    1", 6.091328},
                                                      {"    4  CONSTR:    6", 6.961825},
                                                      {"    5  CONSTR:    7", 7.409221},
                                                      {"    6  CONSTR:   11", 7.564649},
                                                      {"    7  CONSTR:   12", 8.600705},
                                                      {"    8  CONSTR:    4", 8.708540},
                                                      {"    9  CONSTR:    8", 8.716901},
                                                      {"   10  CONSTR:    9", 8.909113}},
                                                     0.0015);
  ASSERT_GE(stepwise, 0);
  expect_robust_table(out, stepwise, {{"2,  V3,F1", 1.396135}, {"2,  V1,F3", 0.041465}});
}

// Of several groups the elliptical statistics, as one group's, keep the
// refusal before estimation.
TEST_F(ReportJob, LatentInteractionOfTwoGroupsRoutesNotBuilt) {
  write_two_groups(*this);
  const std::vector<std::string> out = job(two_group_zav("METHOD=ELS;"), 1);
  EXPECT_GE(find_line(out,
                      " *** ESTIMATION BY INTERACTION AND MODERATION MODELS IS NOT AVAILABLE IN THIS "
                      "VERSION."),
            0);
  EXPECT_LT(find_line(out, "  CHI-SQUARE ="), 0);
}

}  // namespace
}  // namespace testing
}  // namespace zav
