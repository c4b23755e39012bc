// The independence model of incomplete data when the user's model lists
// the variables in another order than the data (V2 = *V1 + E2 lists V2
// first): the independence pass takes them in ascending order, and under
// MISSING=ML its cases, their patterns and means follow that order, so its
// chi-square and its Yuan-Zavezed scaled form are those of the data
// whatever the model's order. Under MISSING=TS the pass fits the EM
// moments alone.
//
// The values are independence_order_reference.py's (plain python: its own
// EM, the independence model's closed-form estimates, the likelihoods of
// the observed data, the Yuan-Zavezed trace from the cases' scores; for
// MISSING=TS the ML fit of the EM moments and the trace with the
// two-stage covariance). em2: V1 = 1..10, V2 = 3 2 5 4 6 8 and four
// missing; em3 adds V3 = 2 1 * 4 5 7 6 9 * 9, so that two variables are
// incomplete; its two models list the variables as V2, V3, V1 and V3, V1,
// V2, the two cycles of three.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

const char kEm2[] = "1 3\n2 2\n3 5\n4 4\n5 6\n6 8\n7 *\n8 *\n9 *\n10 *\n";
const char kEm3[] = "1 3 2\n2 2 1\n3 5 *\n4 4 4\n5 6 5\n6 8 7\n7 * 6\n8 * 9\n9 * *\n10 * 9\n";

struct OrderCase {
  const char* name;
  const char* data;
  int variables;
  const char* specifications;
  const char* model;
  const char* independence;  // the listing's line
  double chi;                // the reference's, and the model statistics' first value
  const char* scaled;        // the robust line, or null
  double scaled_value;       // the reference's (the model statistics' 56th value under ML)
  const char* means;         // the saturated block's MEAN line of the user's pass
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name << " " << c.specifications << " " << c.model;
}

class IndependenceOrder : public Zavcalc, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(IndependenceOrder, IndependenceModelIsThatOfTheDataInAnyModelOrder) {
  const OrderCase& c = GetParam();
  write("em.dat", c.data);
  const std::string labels =
      c.variables == 2 ? " V1 = ITEM1; V2 = ITEM2;\n" : " V1 = ITEM1; V2 = ITEM2; V3 = ITEM3;\n";
  const auto out = run_job(std::string("/TITLE\n ") + c.name +
                           "\n/SPECIFICATIONS\n DATA='em.dat'; VARIABLES=" + std::to_string(c.variables) +
                           "; CASES=10;\n MATRIX=RAW; " + c.specifications + "\n/LABELS\n" + labels +
                           c.model + "/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n/END\n");
  std::vector<std::string> trimmed = out;
  for (auto& l : trimmed) l.erase(l.find_last_not_of(' ') + 1);
  EXPECT_GE(find_line(trimmed, c.independence), 0);
  if (c.scaled != nullptr) {
    EXPECT_GE(find_line(trimmed, c.scaled), 0);
  }
  // The user's pass after it reads the data as the data pass left them.
  EXPECT_GE(find_line(trimmed, c.means), 0);
  const auto zvi = lines("x.zvi");
  int at = -1;
  for (int i = 0; i + 2 < static_cast<int>(zvi.size()) && at < 0; ++i)
    if (zvi[static_cast<std::size_t>(i)].rfind(">MODEL STATISTICS", 0) == 0) at = i;
  ASSERT_GE(at, 0);
  const auto statistics = numbers_of(zvi[static_cast<std::size_t>(at) + 2]);
  ASSERT_GE(statistics.size(), 56u);
  EXPECT_NEAR(statistics[0], c.chi, 1e-4 * c.chi);
  if (c.scaled != nullptr && std::string(c.specifications).find("MISSING=ML") != std::string::npos) {
    EXPECT_NEAR(statistics[55], c.scaled_value, 1e-4 * c.scaled_value);
  }
}

const char kEm2Model[] = "/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n";
const char kEm3First[] =
    "/EQUATIONS\n V2 = *V1 + E2;\n V3 = *V1 + E3;\n/VARIANCES\n V1 = *; E2 = *; E3 = *;\n";
const char kEm3Second[] =
    "/EQUATIONS\n V3 = *V2 + E3;\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = *; E3 = *;\n";
const char kEm3Moment[] =
    "/EQUATIONS\n V2 = *V999 + *V1 + E2;\n V3 = *V999 + *V1 + E3;\n V1 = *V999 + E1;\n"
    "/VARIANCES\n E1 = *; E2 = *; E3 = *;\n";
const char kEm3Independence[] =
    "  INDEPENDENCE MODEL CHI-SQUARE        =      36.621 ON     3 DEGREES OF FREEDOM";
const char kEm3Scaled[] = "  SCALED (YUAN-ZAVEZED) INDEPENDENCE MODEL CHI-SQUARE=      58.043 ON     3 D.F.";
const char kEm3Means[] = "  MEAN               5.5000     6.3229     5.5724";
const char kEm3TsIndependence[] =
    "  INDEPENDENCE MODEL CHI-SQUARE        =      55.978 ON     3 DEGREES OF FREEDOM";
const char kEm3TsRobust[] =
    "  ROBUST INDEPENDENCE MODEL CHI-SQUARE =      28.728 ON     3 DEGREES OF FREEDOM";

INSTANTIATE_TEST_SUITE_P(
    Cases, IndependenceOrder,
    ::testing::Values(
        OrderCase{"em2", kEm2, 2, "ANALYSIS=COVARIANCE; METHOD=ML; MISSING=ML;", kEm2Model,
                  "  INDEPENDENCE MODEL CHI-SQUARE        =       9.464 ON     1 DEGREES OF FREEDOM",
                  9.46383981, nullptr, 0.0, "  MEAN               5.5000     6.7238"},
        OrderCase{"em2", kEm2, 2, "ANALYSIS=COVARIANCE; METHOD=ML,ROBUST; MISSING=ML;", kEm2Model,
                  "  INDEPENDENCE MODEL CHI-SQUARE        =       9.464 ON     1 DEGREES OF FREEDOM",
                  9.46383981,
                  "  SCALED (YUAN-ZAVEZED) INDEPENDENCE MODEL CHI-SQUARE=       7.115 ON     1 D.F.",
                  7.11519413, "  MEAN               5.5000     6.7238"},
        OrderCase{"em3", kEm3, 3, "ANALYSIS=COVARIANCE; METHOD=ML,ROBUST; MISSING=ML;", kEm3First,
                  kEm3Independence, 36.62143942, kEm3Scaled, 58.04321262, kEm3Means},
        OrderCase{"em3", kEm3, 3, "ANALYSIS=COVARIANCE; METHOD=ML,ROBUST; MISSING=ML;", kEm3Second,
                  kEm3Independence, 36.62143942, kEm3Scaled, 58.04321262, kEm3Means},
        OrderCase{"em3", kEm3, 3, "ANALYSIS=MOMENT; METHOD=ML; MISSING=ML;", kEm3Moment, kEm3Independence,
                  36.62143942, nullptr, 0.0, kEm3Means},
        OrderCase{"em3", kEm3, 3, "ANALYSIS=COVARIANCE; METHOD=ML; MISSING=TS;", kEm3First,
                  kEm3TsIndependence, 55.97812540, kEm3TsRobust, 28.72848324, kEm3Means},
        OrderCase{"em3", kEm3, 3, "ANALYSIS=COVARIANCE; METHOD=ML; MISSING=TS;", kEm3Second,
                  kEm3TsIndependence, 55.97812540, kEm3TsRobust, 28.72848324, kEm3Means}));

}  // namespace
}  // namespace zav::testing
