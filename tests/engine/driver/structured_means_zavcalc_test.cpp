// The potential structured means test of a one-group covariance model run
// through zavcalc: with raw data its statistic N Q/(Q+1) on p - k degrees
// of freedom and the factor means (printed under the factors' labels, in
// the interface file and in the technical data file's FM record); without
// means, or with several groups, the report gives the reason instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../report/technical_lines.h"
#include "zavcalc_fixture.h"

namespace zav::testing {
namespace {

class StructuredMeans : public Zavcalc {
 protected:
  static std::string read_reference(const std::string& name) {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> report_of(const std::string& text) {
    write("m.zav", text);
    run({"IN=m.zav", "OUT=m.out"});
    return lines("m.out");
  }
  // The statistic and its degrees of freedom from the line after the
  // test's heading.
  static void expect_statistic(const std::vector<std::string>& out, double chi, double tol) {
    bool found = false;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      if (out[i].find("TEST STATISTIC FOR A POTENTIAL STRUCTURED MEANS MODEL IS:") == std::string::npos)
        continue;
      found = true;
      const std::string& line = out[i + 1];
      const auto eq = line.find("CHI-SQUARE =");
      ASSERT_NE(eq, std::string::npos) << line;
      EXPECT_NEAR(std::strtod(line.c_str() + eq + 12, nullptr), chi, tol) << line;
      const auto on = line.find("BASED ON");
      ASSERT_NE(on, std::string::npos) << line;
      EXPECT_EQ(std::atoi(line.c_str() + on + 8), 6) << line;
    }
    EXPECT_TRUE(found);
  }
  // The printed factor means: the label line and the value line under the
  // "(ZAVEZED-YUAN BEST GLS ESTIMATES)" line.
  static void expect_printed_means(const std::vector<std::string>& out,
                                   const std::vector<std::string>& labels, const std::vector<double>& means) {
    std::size_t at = 0;
    while (at < out.size() && out[at] != "  (ZAVEZED-YUAN BEST GLS ESTIMATES)") ++at;
    ASSERT_LT(at + 2, out.size());
    EXPECT_EQ(out[at - 1], "  FACTOR MEANS FOR A POTENTIAL STRUCTURED MEANS MODEL");
    std::istringstream label_line(out[at + 1]), value_line(out[at + 2]);
    std::vector<std::string> got_labels;
    for (std::string l; label_line >> l;) got_labels.push_back(l);
    EXPECT_EQ(got_labels, labels) << out[at + 1];
    std::vector<double> got;
    for (double v; value_line >> v;) got.push_back(v);
    ASSERT_EQ(got.size(), means.size()) << out[at + 2];
    // Four decimals are printed.
    for (std::size_t k = 0; k < means.size(); ++k) EXPECT_NEAR(got[k], means[k], 6e-5) << out[at + 2];
  }
};

// hs9's CFA with the loadings fixed at the reference ML estimates
// (hs9_cfa_ml.estimates.csv), the factor variances 1, Phi's covariances and
// the error variances free: their ML estimates are the reference ones, and
// nothing is widened. structured_means_reference.py gives at that point
// Q = 15.5195227769, so 301 Q/(Q+1) = 282.7791 on 9 - 3 = 6 df, and the
// factor means 5.6700381535, 3.1696200870, 7.5398561325.
TEST_F(StructuredMeans, RawDataGiveTheStatisticOnPMinusKDegreesOfFreedom) {
  write("hs9.dat", read_reference("hs9.dat"));
  const char* loadings[9] = {"0.9011184206", "0.4987686057", "0.657248781",  "0.9913409014", "1.103438168",
                             "0.9181266179", "0.6205063028", "0.7321662373", "0.6710954403"};
  std::string text =
      "/TITLE\n structured means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; METHOD=ML;\n"
      " MATRIX=RAW; ANALYSIS=COVARIANCE;\n/EQUATIONS\n";
  for (int i = 1; i <= 9; ++i)
    text += " V" + std::to_string(i) + " = " + loadings[i - 1] + "F" + std::to_string((i - 1) / 3 + 1) +
            " + E" + std::to_string(i) + ";\n";
  text +=
      "/VARIANCES\n F1 TO F3 = 1;\n E1 TO E9 = *;\n/COVARIANCES\n F1 TO F3 = *;\n/PRINT\n FMEANS=BGLS;\n"
      "/TECHNICAL\n CONVERGENCE=0.000001;\n/END\n";
  const std::vector<std::string> out = report_of(text);
  expect_statistic(out, 282.7791, 0.002);
  expect_printed_means(out, {"F1", "F2", "F3"}, {5.6700381535, 3.1696200870, 7.5398561325});
}

// hs9_cfa.zav (ML) and hs9_cfa_gls.zav (GLS) themselves, the loadings
// free: the measured variables' covariances are widened by kappa_D
// kappa_H cov(a, b) over the loadings, cov the estimates' covariance (the
// inverse information over N - 1, weighted by the model's covariances
// under ML and by the sample's under GLS; its standard errors equal the
// files' to 3e-8). structured_means_reference.py: ML Q = 13.6055803936,
// 301 Q/(Q+1) = 280.391439, the factor means 5.6847654689, 3.1694265030,
// 7.5374338977 (the fixed loadings' case above gives 282.779 and 5.6700
// for F1); GLS 283.254258 and 6.5626862917, 3.2592357649, 7.4082199706.
// The means are printed under the factors' labels, written to the
// interface file, and form the FM record of the technical data file: one
// line of three values before sd_dep and sd_ind (two lines each), to 5e-5
// (the estimates agree with the files' to about 1e-5 relative; the
// widening moves the means by 0.015). LISTING keeps the report, which
// /OUTPUT would otherwise cut short.
TEST_F(StructuredMeans, FreeLoadingsWidenTheCovariancesAndWriteTheFactorMeans) {
  write("hs9.dat", read_reference("hs9.dat"));
  struct Case {
    const char* model;
    double chi;
    std::vector<double> means;
  };
  const Case cases[] = {
      {"hs9_cfa.zav", 280.3914, {5.6847654689, 3.1694265030, 7.5374338977}},
      {"hs9_cfa_gls.zav", 283.2543, {6.5626862917, 3.2592357649, 7.4082199706}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    std::string text = folded_reference(c.model);
    const auto end = text.find("/END");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "/PRINT\n FMEANS=BGLS; ZVI;\n/OUTPUT\n FM; LISTING; DATA='hs9.tec';\n");
    const std::vector<std::string> out = run_job(text);
    expect_statistic(out, c.chi, 0.002);
    expect_printed_means(out, {"VISUAL", "TEXTUAL", "SPEED"}, c.means);
    const auto zvi = zvi_record_values("FACTOR MEANS FOR A POTENTIAL STRUCTURED MEANS MODEL");
    ASSERT_EQ(zvi.size(), 1u);
    ASSERT_EQ(zvi[0].size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(zvi[0][k], c.means[k], 5e-5) << k;
    const std::vector<std::string> tec = lines("hs9.tec");
    ASSERT_GE(tec.size(), 5u);
    expect_technical_line(tec[tec.size() - 5], c.means, 5e-5);
  }
}

// Two measured variables, each the only indicator of its own factor with
// the loading 1: Lambda = I, so the GLS factor means are the sample means
// of V1 and V2 (4.9357696564 and 6.0880398671, plain python over
// hs9.dat), whatever the weight; with k = p the test has no degrees of
// freedom, the means are still printed and written to the FM record (one
// line before sd_dep and sd_ind, one line each). The means follow the
// factors' ascending numbers under their labels: with V1 on F5 and V2 on
// F2, F2's (V2's) first.
TEST_F(StructuredMeans, AsManyFactorsAsVariablesGiveTheMeansWithoutATest) {
  write("hs9.dat", read_reference("hs9.dat"));
  struct Case {
    const char *labels, *equations, *factors;
    std::vector<std::string> names;
    std::vector<double> means;
  };
  const Case cases[] = {
      {"", " V1 = F1 + E1;\n V2 = F2 + E2;\n", "F1 TO F2", {"F1", "F2"}, {4.9357696564, 6.0880398671}},
      {"/LABELS\n F2=ALPHA; F5=BETA;\n",
       " V1 = F5 + E1;\n V2 = F2 + E2;\n",
       "F2,F5",
       {"ALPHA", "BETA"},
       {6.0880398671, 4.9357696564}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equations);
    const std::vector<std::string> out = run_job(
        std::string(
            "/TITLE\n two factors\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; METHOD=ML;\n"
            " MATRIX=RAW; ANALYSIS=COVARIANCE;\n") +
        c.labels + "/EQUATIONS\n" + c.equations + "/VARIANCES\n " + c.factors + " = *;\n E1 TO E2 = 0.5;\n" +
        "/COVARIANCES\n " + c.factors +
        " = *;\n/PRINT\n FMEANS=BGLS;\n/OUTPUT\n FM; LISTING; DATA='k.tec';\n/END\n");
    expect_printed_means(out, c.names, c.means);
    const auto at =
        std::find(out.begin(), out.end(), " CANNOT ESTIMATE TEST FOR STRUCTURED MEANS MODEL BECAUSE");
    ASSERT_NE(at, out.end());
    ASSERT_NE(at + 1, out.end());
    EXPECT_EQ(at[1], " THERE ARE NO DEGREES OF FREEDOM.");
    for (const std::string& l : out)
      EXPECT_EQ(l.find("POTENTIAL STRUCTURED MEANS MODEL IS:"), std::string::npos);
    const std::vector<std::string> tec = lines("k.tec");
    ASSERT_GE(tec.size(), 3u);
    expect_technical_line(tec[tec.size() - 3], c.means, 1e-7);
  }
}

// A covariance matrix alone carries no means: the test cannot run, and
// the technical data file neither announces nor writes the factor means.
TEST_F(StructuredMeans, ACovarianceMatrixAloneGivesTheReason) {
  std::string text = folded_reference("hs9_cov.zav");
  const auto end = text.find("/END");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "/PRINT\n FMEANS=BGLS;\n/OUTPUT\n FM; LISTING; DATA='c.tec';\n");
  const std::vector<std::string> out = report_of(text);
  bool reason = false, statistic = false, announced = false;
  for (const std::string& l : out) {
    if (l == " NEITHER RAW DATA NOR SAMPLE MEANS ARE AVAILABLE.") reason = true;
    if (l.find("POTENTIAL STRUCTURED MEANS MODEL IS:") != std::string::npos) statistic = true;
    if (l.find("FACTOR MEANS ON LINE") != std::string::npos) announced = true;
  }
  EXPECT_TRUE(reason);
  EXPECT_FALSE(statistic);
  EXPECT_FALSE(announced);
  // The summary line (301 cases, 9 and 3 variables) is followed at once by
  // sd_dep and sd_ind, two lines each.
  const std::vector<std::string> tec = lines("c.tec");
  ASSERT_GE(tec.size(), 5u);
  EXPECT_EQ(tec[tec.size() - 5].substr(0, 8), "     301") << tec[tec.size() - 5];
}

// Two groups of raw data under a factor model: the one reason is that
// there are several groups.
TEST_F(StructuredMeans, SeveralGroupsGiveTheirReasonAlone) {
  write("hs9_odd.dat", read_reference("hs9_odd.dat"));
  write("hs9_even.dat", read_reference("hs9_even.dat"));
  std::string text = folded_reference("hs9_halves_gvf.zav");
  const auto end = text.find("/END");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "/PRINT\n FMEANS=BGLS;\n");
  const std::vector<std::string> out = run_job(text);
  const auto at = std::find(out.begin(), out.end(),
                            " CANNOT ESTIMATE FACTOR MEANS OR TEST FOR STRUCTURED MEANS MODEL BECAUSE");
  ASSERT_NE(at, out.end());
  ASSERT_LT(at + 2, out.end());
  EXPECT_EQ(at[1], " THIS TEST IS NOT AVAILABLE FOR MULTIPLE GROUPS.");
  EXPECT_EQ(at[2], "");
}

}  // namespace
}  // namespace zav::testing
