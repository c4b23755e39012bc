// The residual section of a CV, RAW or RM analysis: the residual and
// standardized residual matrices shown a second time in the fitting order,
// the mean residuals (divided by 1 + S(k, k) for CV, not shown for RM),
// the largest residuals named from that second showing, and the L letter
// (or an ordinary analysis) that keeps the one showing in variable order.
//
// The hand-made group: V2 "AGE", V5 "BMI", V7 "CHOL", held in the model's
// order V5, V2, V7 (so model places, ascending positions and variable
// numbers all differ), fitted in the order CHOL, AGE, BMI: model places
// 3, 2, 1. Residuals S - Sigma by pair:
//   (AGE,AGE) .1, (BMI,BMI) .2, (CHOL,CHOL) .3,
//   (BMI,AGE) .8, (CHOL,AGE) -.9, (CHOL,BMI) 1.2;
// sample variances 1, 4, 9 (roots 1, 2, 3), so the standardized residuals
// are .1, .05, .3/9 = .0333, .8/2 = .4, -.9/3 = -.3, 1.2/6 = .2.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/edits.h"
#include "report/residual_analysis.h"
#include "report/symmetric_print.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::find_line;
using testing::find_prefix;
using testing::in_order;
using testing::ReportRun;
using testing::rtrim;

constexpr int kAge = 2, kBmi = 5, kChol = 7, kOne = 999;

// One pair of variables: its residual S - Sigma and its sample value.
struct Entry {
  int row, column;
  double residual, sample;
};

struct Group {
  std::vector<int> model;  // variable numbers in model order
  std::map<std::pair<int, int>, Entry> pairs;
  std::string labels;  // ascending variable order
  std::vector<std::int32_t> order;

  void add(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) pairs[key(e.row, e.column)] = e;
  }
  static std::pair<int, int> key(int a, int b) { return {std::max(a, b), std::min(a, b)}; }
  // The residuals (times `sign`: -1 gives Sigma - S) or the sample
  // values, packed in model order.
  std::vector<double> packed(bool sample, double sign = 1.0) const {
    std::vector<double> out;
    for (std::size_t i = 0; i < model.size(); ++i)
      for (std::size_t j = 0; j <= i; ++j) {
        const Entry& e = pairs.at(key(model[i], model[j]));
        out.push_back(sign * (sample ? e.sample : e.residual));
      }
    return out;
  }
};

Group three_variables() {
  Group g;
  g.model = {kBmi, kAge, kChol};
  g.add({{kAge, kAge, 0.1, 1.0},
         {kBmi, kBmi, 0.2, 4.0},
         {kChol, kChol, 0.3, 9.0},
         {kBmi, kAge, 0.8, 0.5},
         {kChol, kAge, -0.9, 0.6},
         {kChol, kBmi, 1.2, 0.7}});
  g.labels = "AGE     BMI     CHOL    ";
  g.order = {3, 2, 1};
  return g;
}

// RM: the constant V999 last in both orders, its row the mean residuals
// (.01, .02, .03 for AGE, BMI, CHOL) and its diagonal residual 0 against
// a sample value 1; fitted in the order CHOL, AGE, BMI, then the constant.
Group with_constant() {
  Group g = three_variables();
  g.model.push_back(kOne);
  g.add({{kOne, kAge, 0.01, 3.0}, {kOne, kBmi, 0.02, 2.0}, {kOne, kChol, 0.03, 1.0}, {kOne, kOne, 0.0, 1.0}});
  g.labels += "V999    ";
  g.order = {3, 2, 1, 4};
  return g;
}

void set_group(Run& run, const Group& g, int kind) {
  BWVarsRecord& b = run.BWVARS;
  b.IANALY = kind;
  b.NDV = 3;
  b.NIV = static_cast<int>(g.model.size()) - 3;
  for (int i = 0; i < 3; ++i) b.DVLIST[i] = g.model[i];
  for (int i = 3; i < static_cast<int>(g.model.size()); ++i) b.IVLIST[i - 3] = g.model[i];
}

struct Shown {
  std::vector<std::string> lines, zvi;
  std::vector<double> D, work;
};

// RESID on the group (kind, then `adjust` on the run); D = Sigma - S is
// handed in and checked restored by the callers.
Shown resid(const Group& g, int kind, const std::int32_t* order,
            const std::function<void(Run&)>& adjust = nullptr) {
  ReportRun r;
  set_group(r.run, g, kind);
  if (adjust) adjust(r.run);
  r.open_interface();
  Shown s;
  const std::vector<double> S = g.packed(true);
  s.D = g.packed(false, -1.0);
  s.work.assign(s.D.size(), 0.0);
  ResidualInput in;
  in.labels = g.labels.data();
  in.S = S.data();
  in.order = order;
  RESID(r.run, in, s.D.data(), s.work.data());
  s.lines = r.listing();
  s.zvi = r.interface_lines();
  return s;
}

std::string row(const std::string& label, const std::vector<double>& values) {
  std::string line = "   " + label + std::string(2, ' ');
  for (double v : values) line += edit_F(v, 11, 3);
  return line;
}

// " ", the value F11.4, two blanks, the 8-character label.
std::string mean_line(double m, const std::string& label) { return " " + edit_F(m, 11, 4) + "  " + label; }

TEST(CvRmResiduals, CvShowsTheFittingOrderAndTheMeanResiduals) {
  const Group g = three_variables();
  const Shown s = resid(g, 10, g.order.data());
  // Rows CHOL, AGE, BMI; the ascending print (AGE first, .1 alone) is not
  // shown. Mean residuals: .3 / (1 + 9), .1 / (1 + 1), .2 / (1 + 4).
  EXPECT_TRUE(in_order(
      s.lines,
      {"  RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :", row("CHOL    ", {0.3}), row("AGE     ", {-0.9, 0.1}),
       row("BMI     ", {1.2, 0.8, 0.2}), "", " MEAN RESIDUALS", " --------------",
       mean_line(0.03, "CHOL    "), mean_line(0.05, "AGE     "), mean_line(0.04, "BMI     "),
       std::string(8, ' ') +
           "                          AVERAGE ABSOLUTE RESIDUAL =" + edit_F(3.5 / 6.0, 15, 4),
       std::string(8, ' ') +
           "             AVERAGE OFF-DIAGONAL ABSOLUTE RESIDUAL =" + edit_F(2.9 / 3.0, 15, 4),
       "  STANDARDIZED RESIDUAL MATRIX:", row("CHOL    ", {0.3 / 9.0}), row("AGE     ", {-0.3, 0.1}),
       row("BMI     ", {0.2, 0.4, 0.05}), "  LARGEST STANDARDIZED RESIDUALS:",
       "      NO.    PARAMETER   ESTIMATE", "      ---    ---------   --------",
       // Named in the fitting order: the row variable is the later one there.
       "       1     V5,  V2        0.400", "       2     V2,  V7       -0.300",
       "       3     V5,  V7        0.200", "       4     V2,  V2        0.100",
       "       5     V5,  V5        0.050", "       6     V7,  V7        0.033",
       "  DISTRIBUTION OF STANDARDIZED RESIDUALS"}));
  EXPECT_EQ(find_line(s.lines, row("AGE     ", {0.1})), -1);
  // Each matrix is shown once: one block heading per matrix.
  int headings = 0;
  for (const auto& l : s.lines) headings += rtrim(l) == std::string(14, ' ') + "   CHOL       AGE        BMI";
  EXPECT_EQ(headings, 2);
  // D restored; the work matrix holds the standardized residuals in model
  // order (BMI, AGE, CHOL).
  const std::vector<double> D = g.packed(false, -1.0);
  const double standardized[6] = {0.05, 0.4, 0.1, 0.2, -0.3, 0.3 / 9.0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(s.D[k], D[k]);
    EXPECT_NEAR(s.work[k], standardized[k], 1e-12);
  }
  // The matrix records keep the ascending order (AGE, BMI, CHOL): their
  // first values are (AGE,AGE) and (BMI,AGE).
  EXPECT_TRUE(in_order(
      s.zvi, {">RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :" + std::string(7, ' '),
              ">STANDARDIZED RESIDUAL MATRIX:" + std::string(17, ' '), ">PARAMETERS FOR LARGEST RESIDUALS"}));
  struct Record {
    std::string name;
    double first, second;
  };
  const Record records[] = {{"RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :" + std::string(7, ' '), 0.1, 0.8},
                            {"STANDARDIZED RESIDUAL MATRIX:" + std::string(17, ' '), 0.1, 0.4}};
  for (const Record& rec : records) {
    const int k = find_line(s.zvi, ">" + rec.name);
    ASSERT_GE(k, 0);
    EXPECT_NEAR(std::stod(s.zvi[k + 2].substr(0, 13)), rec.first, 1e-9) << rec.name;
    EXPECT_NEAR(std::stod(s.zvi[k + 2].substr(14, 13)), rec.second, 1e-9) << rec.name;
  }
  const int cells = find_line(s.zvi, ">PARAMETERS FOR LARGEST RESIDUALS");
  EXPECT_EQ(s.zvi[cells + 2].substr(0, 17), "V5, V2   V2, V7  ");
}

TEST(CvRmResiduals, RawMeanResidualsAreTheDiagonal) {
  const Group g = three_variables();
  const Shown s = resid(g, 11, g.order.data());
  EXPECT_TRUE(in_order(s.lines, {" MEAN RESIDUALS", " --------------", mean_line(0.3, "CHOL    "),
                                 mean_line(0.1, "AGE     "), mean_line(0.2, "BMI     ")}));
}

TEST(CvRmResiduals, RmShowsTheFittingOrderWithoutMeanResiduals) {
  const Group g = with_constant();
  const Shown s = resid(g, 12, g.order.data());
  // The constant's row: .03, .01, .02 in the fitting order, then 0; its
  // standardized form divides by 3, 1, 2 (roots of the variances) and 1.
  EXPECT_TRUE(
      in_order(s.lines, {"  RESIDUAL COVARIANCE/MEAN MATRIX  (S-SIGMA) :", row("CHOL    ", {0.3}),
                         row("BMI     ", {1.2, 0.8, 0.2}), row("V999    ", {0.03, 0.01, 0.02, 0.0}),
                         "  STANDARDIZED RESIDUAL MATRIX:", row("V999    ", {0.01, 0.01, 0.01, 0.0})}));
  EXPECT_EQ(find_line(s.lines, " MEAN RESIDUALS"), -1);
  // Averages over the 9 elements without the constant's diagonal: 3.56 / 9,
  // and (3.56 - .6) / 6 off the diagonal.
  EXPECT_GE(find_line(s.lines, std::string(8, ' ') + "                          AVERAGE ABSOLUTE RESIDUAL =" +
                                   edit_F(3.56 / 9.0, 15, 4)),
            0);
  EXPECT_GE(find_line(s.lines, std::string(8, ' ') + "             AVERAGE OFF-DIAGONAL ABSOLUTE RESIDUAL =" +
                                   edit_F(2.96 / 6.0, 15, 4)),
            0);
}

// One showing, in ascending order, and no mean residuals: the L letter on
// the form (as a flag or as the form in force), an ordinary analysis that
// is handed an order, a CV analysis without one, and an order that is not
// a permutation of the places.
TEST(CvRmResiduals, OneShowingInVariableOrder) {
  struct Case {
    const char* what;
    int kind;
    bool cv_l, rm_l;
    int cv_form;
    std::vector<std::int32_t> order;
  };
  const Case cases[] = {{"CV with L", 10, true, false, 0, {3, 2, 1}},
                        {"RAW with L", 11, false, true, 0, {3, 2, 1}},
                        {"RM's L with CV", 10, false, true, 0, {3, 2, 1}},
                        {"CV L form in force", 10, false, false, -1, {3, 2, 1}},
                        {"covariances", 0, false, false, 0, {3, 2, 1}},
                        {"no order", 10, false, false, 0, {}},
                        {"a place twice", 10, false, false, 0, {3, 3, 1}},
                        {"a place beyond p", 10, false, false, 0, {4, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Shown s =
        resid(three_variables(), c.kind, c.order.empty() ? nullptr : c.order.data(), [&](zav::Run& run) {
          run.CvRmSettings.CvL = c.cv_l;
          run.CvRmSettings.RmL = c.rm_l;
          run.CvRmSettings.CvForm = c.cv_form;
        });
    EXPECT_TRUE(in_order(
        s.lines,
        {"  RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :", row("AGE     ", {0.1}), row("BMI     ", {0.8, 0.2}),
         row("CHOL    ", {-0.9, 1.2, 0.3}), "  STANDARDIZED RESIDUAL MATRIX:", row("AGE     ", {0.1}),
         "       1     V5,  V2        0.400", "       2     V7,  V2       -0.300"}));
    EXPECT_EQ(find_line(s.lines, row("CHOL    ", {0.3})), -1);
    EXPECT_EQ(find_line(s.lines, " MEAN RESIDUALS"), -1);
    EXPECT_EQ(find_prefix(s.lines, "   AGE", find_line(s.lines, "  STANDARDIZED RESIDUAL MATRIX:") + 6), -1);
  }
}

// With user labels the fitting-order print carries the variables' own
// names (V7, V2, V5), not their places.
TEST(CvRmResiduals, UserLabelsNameTheVariablesInTheFittingOrder) {
  const Group g = three_variables();
  const Shown s = resid(g, 10, g.order.data(), [](zav::Run& run) { run.LabelsDiffer = true; });
  const std::string tags = std::string(17, ' ') + "       V7  " + "       V2  " + "       V5";
  const int head = find_line(s.lines, "  RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :");
  ASSERT_GE(head, 0);
  const int t = find_prefix(s.lines, tags, head);
  ASSERT_GE(t, 0);
  EXPECT_EQ(rtrim(s.lines[t]), tags);
  EXPECT_EQ(s.lines[t - 1], std::string(18, ' ') + "   CHOL       AGE        BMI     ");
  EXPECT_EQ(s.lines[t + 1], "   CHOL     V7  " + std::string(" ") + edit_F(0.3, 11, 3));
  EXPECT_EQ(s.lines[t + 2], "   AGE      V2  " + std::string(" ") + edit_F(-0.9, 11, 3) + edit_F(0.1, 11, 3));
}

// PRMUSYM alone: the order of places, its 4-character names from the
// variable numbers when given, from the places otherwise.
TEST(CvRmResiduals, PermutedPrintNamesByNumberOrByPlace) {
  struct Case {
    const std::int32_t* numbers;
    const char* second_row;
  };
  const std::int32_t numbers[2] = {4, 9};
  const Case cases[] = {{numbers, "   FIRST    V4  "}, {nullptr, "   FIRST    V1  "}};
  for (const Case& c : cases) {
    ReportRun r;
    r.run.BWVARS.NDV = 2;
    r.run.LabelsDiffer = true;
    // (1,1) 1, (2,1) .2, (2,2) 2 shown in the places 2, 1: 2; .2, 1.
    std::vector<double> m = {1.0, 0.2, 2.0};
    std::int32_t order[2] = {2, 1}, codes[2], perm[3];
    PRMUSYM(r.run, "FIRST   SECOND  ", m.data(), order, codes, perm, 2, c.numbers);
    EXPECT_EQ(m, (std::vector<double>{2.0, 0.2, 1.0}));
    EXPECT_EQ(codes[0], 2);
    EXPECT_EQ(codes[1], 1);
    const auto lines = r.listing();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], c.second_row + std::string(" ") + edit_F(0.2, 11, 3) + edit_F(1.0, 11, 3));
  }
}

}  // namespace
}  // namespace zav
