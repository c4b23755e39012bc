// BINPROB: probabilities of the value 0 of binary variables from CV, RA
// and RM fits, with and without the R/C letters, product variables and
// the end mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "model/model.h"
#include "model_fixture.h"

namespace zav {
namespace {

using test::ListingRun;

std::uint64_t bits(double v) {
  std::uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

struct Fit {
  ListingRun t;
  Run& run = t.run;
  std::vector<std::int32_t> isp = std::vector<std::int32_t>(10, 0), isg = std::vector<std::int32_t>(16, 0);
  std::vector<std::int32_t> order = {1, 2, 3}, list = std::vector<std::int32_t>(8),
                            perm = std::vector<std::int32_t>(8);
  std::vector<double> free_values = std::vector<double>(4, 0.0);
  std::vector<double> prob = std::vector<double>(5, -1.0), before = std::vector<double>(5, -1.0);

  Fit(int analysis, int ndv, int products = 0) {
    BWVarsRecord& b = run.BWVARS;
    b.IANALY = analysis;
    b.NDV = ndv;
    b.NVOBS = ndv;
    b.M = ndv;
    b.N = ndv;
    for (int i = 0; i < ndv; ++i) b.DVLIST[i] = i + 1;
    run.CvRmSettings.ProductTerms = products;
  }
  void call(std::vector<double>& fitted, const std::vector<double>& first,
            const std::vector<double>& second) {
    BINPROB(run, fitted.data(), order.data(), first.data(), second.data(),
            BinaryModel{isp.data(), isg.data(), free_values.data()},
            BinaryResults{prob.data(), before.data()}, BinaryWork{list.data(), perm.data()});
  }
};

TEST(Binprob, CvWithTheCLetterUsesTheFittedDiagonal) {
  Fit f(10, 2);
  f.run.CvRmSettings.CvC = true;
  // Fitted squared coefficients of variation 1 and 3: 1/2 and 3/4.
  std::vector<double> fitted = {1.0, 0.2, 3.0};
  const std::vector<double> first = {0.5, 0.1, 0.25}, second = {0.25, 0.05, 0.5};
  f.call(fitted, first, second);
  EXPECT_EQ(f.prob[0], 0.5);
  EXPECT_EQ(f.prob[1], 0.75);
  EXPECT_EQ(bits(f.prob[2]), 0x3FF000010C6F7A0Bull);
  EXPECT_EQ(fitted, (std::vector<double>{0.75, 0.15000000000000002, 0.75}));
}

TEST(Binprob, RmFromTheSummedMeans) {
  Fit f(12, 2);
  // p* = 3 packed elements, then the means 0.3 and 0.6 as sums of parts.
  std::vector<double> fitted(5, 0.0);
  const std::vector<double> first = {0, 0, 0, 0.25, 0.5}, second = {0, 0, 0, 0.05, 0.1};
  f.call(fitted, first, second);
  EXPECT_NEAR(f.prob[0], 0.7, 1e-15);
  EXPECT_NEAR(f.prob[1], 0.4, 1e-15);
  EXPECT_EQ(bits(f.prob[2]), 0x3FF000010C6F7A0Bull);
  EXPECT_EQ(fitted, std::vector<double>(5, 0.0)) << "without R or C the fitted matrix stays";
}

TEST(Binprob, RaDiagonalAndProductVariables) {
  // Three variables of which one is a product: two probabilities, then
  // the end mark at position 3.
  Fit f(11, 3, 1);
  std::vector<double> fitted(6, 0.0);
  const std::vector<double> first = {0.2, 0, 0.5, 0, 0, 0.9}, second(6, 0.0);
  f.call(fitted, first, second);
  EXPECT_NEAR(f.prob[0], 0.8, 1e-15);
  EXPECT_NEAR(f.prob[1], 0.5, 1e-15);
  EXPECT_EQ(bits(f.prob[2]), 0x3FF000010C6F7A0Bull);
  EXPECT_EQ(f.prob[3], -1.0);
}

}  // namespace
}  // namespace zav
