// The potential structured means test of a one-group covariance model run
// through zavcalc: with raw data its statistic N Q/(Q+1) on p - k degrees
// of freedom; without means the report gives the reason instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
};

// hs9's CFA with the loadings fixed at the reference ML estimates
// (hs9_cfa_ml.estimates.csv), the factor variances 1, Phi's covariances and
// the error variances free: their ML estimates are the reference ones, and
// nothing is widened. structured_means_reference.py gives at that point
// Q = 15.5195227769, so 301 Q/(Q+1) = 282.7791 on 9 - 3 = 6 df.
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
  bool found = false;
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i].find("TEST STATISTIC FOR A POTENTIAL STRUCTURED MEANS MODEL IS:") == std::string::npos)
      continue;
    found = true;
    const std::string& chi = out[i + 1];
    const auto eq = chi.find("CHI-SQUARE =");
    ASSERT_NE(eq, std::string::npos) << chi;
    EXPECT_NEAR(std::strtod(chi.c_str() + eq + 12, nullptr), 282.7791, 0.002) << chi;
    const auto on = chi.find("BASED ON");
    ASSERT_NE(on, std::string::npos) << chi;
    EXPECT_EQ(std::atoi(chi.c_str() + on + 8), 6) << chi;
  }
  EXPECT_TRUE(found);
}

// A covariance matrix alone carries no means: the test cannot run.
TEST_F(StructuredMeans, ACovarianceMatrixAloneGivesTheReason) {
  std::string text = folded_reference("hs9_cov.zav");
  const auto end = text.find("/END");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "/PRINT\n FMEANS=BGLS;\n");
  const std::vector<std::string> out = report_of(text);
  bool reason = false, statistic = false;
  for (const std::string& l : out) {
    if (l == " NEITHER RAW DATA NOR SAMPLE MEANS ARE AVAILABLE.") reason = true;
    if (l.find("POTENTIAL STRUCTURED MEANS MODEL IS:") != std::string::npos) statistic = true;
  }
  EXPECT_TRUE(reason);
  EXPECT_FALSE(statistic);
}

}  // namespace
}  // namespace zav::testing
