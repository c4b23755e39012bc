// The CV and RM structures in a computed fitting order, in process: the
// order with product variables (CVMERG2), the code rewrites of structures
// 2, 3 and 4 (CVGEN2, CVGEN3, CVGEN4) from the codes of the user-order
// equations, the data and lists that follow the new head of a chain, the
// chain head undone after the fit (CVAMU3) and the categorical-first
// order undone (SRTWGT). Every expectation is derived by hand in the
// comment beside it, from the variables the positions hold.
#include "model/cvrm_structures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "../reader/phase1_fixture.h"
#include "base/base.h"
#include "model/model.h"
#include "model_fixture.h"

namespace zav {
namespace {

using test::ListingRun;
using Codes = std::vector<std::int32_t>;

using Lists = zav::testing::GroupLists;

// A group's lists made current (group 1) with the sizes the rewrites read.
void install(Run& run, const Lists& l, int analysis) {
  run.BWVARS = BWVarsRecord{};
  zav::testing::set_group(run, 1, l);
  BWVarsRecord& b = run.BWVARS;
  b.NV = b.NDV + b.NIV;
  b.NVOBS = b.NV - (analysis == 12 ? 1 : 0);
  b.IANALY = analysis;
  run.SPECIFICATIONS.IANALY = analysis;
}

// Column-major codes of M rows from (row, col, code) triples.
Codes matrix(int rows, int cols, std::initializer_list<std::array<int, 3>> entries,
             bool unit_diagonal = false) {
  Codes m(static_cast<std::size_t>(rows) * cols, 0);
  if (unit_diagonal)
    for (int i = 1; i <= rows; ++i) m[static_cast<std::size_t>(i - 1) * rows + i - 1] = -1;
  for (const auto& e : entries) m[static_cast<std::size_t>(e[1] - 1) * rows + e[0] - 1] = e[2];
  return m;
}

std::vector<std::int32_t> list_of(const std::int32_t* v, int n) {
  return std::vector<std::int32_t>(v, v + n);
}

// Packed position (1-based) of (i, j).
int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// ---- CVMERG2 -------------------------------------------------------------

struct MergeCase {
  const char* what;
  int r, products;
  bool computed;
  std::vector<std::int32_t> order, ranking, expected;
};

class Cvmerg2 : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Cvmerg2, PlacesEachBaseVariableWithItsProducts) {
  const MergeCase& c = GetParam();
  ListingRun t;
  t.run.CvRmSettings.ProductTerms = c.products;
  std::vector<std::int32_t> order = c.order, ranking = c.ranking;
  CVMERG2(t.run, c.r, order.data(), ranking.data(), c.computed);
  EXPECT_EQ(order, c.expected) << c.what;
  EXPECT_EQ(ranking, std::vector<std::int32_t>(static_cast<std::size_t>(c.r), 0))
      << "every entry placed once";
}

// Base a = r - k; product of i > j is a + (i-1)(i-2)/2 + j:
// a = 3: (2,1) = 4, (3,1) = 5, (3,2) = 6.
// a = 4: (2,1) = 5, (3,1) = 6, (3,2) = 7, (4,1) = 8, (4,2) = 9, (4,3) = 10.
INSTANTIATE_TEST_SUITE_P(
    Table, Cvmerg2,
    ::testing::Values(
        // Base order from q: 2, 1, 3. v = 2: {2, 4, 6} in q order 6, 2, 4;
        // v = 1: {1, 4, 5}, left 1, 5; v = 3: {3, 5, 6}, left 3.
        MergeCase{"computed", 6, 3, true, {0, 0, 0, 0, 0, 0}, {6, 2, 4, 1, 3, 5}, {6, 2, 4, 1, 5, 3}},
        // User base order 3, 1, 2; q the identity. v = 3: {3, 5, 6};
        // v = 1: {1, 4, 5}, left 1, 4; v = 2: {2, 4, 6}, left 2.
        MergeCase{"user order", 6, 3, false, {3, 1, 2, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {3, 5, 6, 1, 4, 2}},
        // Four base variables, q the identity: 1 with 5, 6, 8; 2 with 7, 9;
        // 3 with 10; then 4 alone.
        MergeCase{"four base variables",
                  10,
                  6,
                  false,
                  {1, 2, 3, 4, 0, 0, 0, 0, 0, 0},
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                  {1, 5, 6, 8, 2, 7, 9, 3, 10, 4}}));

// ---- CVGEN2 --------------------------------------------------------------

struct Gen2Case {
  const char* what;
  int analysis;
  bool nletter;
  Lists lists;
  Codes before, expected;
};

class Cvgen2 : public ::testing::TestWithParam<Gen2Case> {};

TEST_P(Cvgen2, LoadsOnTheFactorsOfAllEarlierVariables) {
  const Gen2Case& c = GetParam();
  ListingRun t;
  install(t.run, c.lists, c.analysis);
  Codes isg = c.before;
  const std::int32_t order[4] = {2, 1, 3, 4};
  CVGEN2(t.run, c.analysis == 12, c.nletter, order, isg.data());
  EXPECT_EQ(isg, c.expected) << c.what;
}

// Order 2, 1, 3: V2 loads on F2; V1 on F2, F1; V3 on F2, F1, F3 (fixed 1).
// The user-order codes (V1 on F1; V2 on F1, F2; V3 on all) must give way:
// V2's loading on F1 is cleared.
INSTANTIATE_TEST_SUITE_P(
    Table, Cvgen2,
    ::testing::Values(
        Gen2Case{"CV2",
                 10,
                 false,
                 {{1, 2, 3}, {}, {}, {1, 2, 3}, {}, {}},
                 matrix(3, 3, {{1, 1, -1}, {2, 1, -1}, {2, 2, -1}, {3, 1, -1}, {3, 2, -1}, {3, 3, -1}}),
                 matrix(3, 3, {{1, 1, -1}, {1, 2, -1}, {2, 2, -1}, {3, 1, -1}, {3, 2, -1}, {3, 3, -1}})},
        // RM2: V999 is column 1, the F's one column on; the intercepts are
        // the free codes 1, 2, 3 of column 1.
        Gen2Case{"RM2 with the constant",
                 12,
                 false,
                 {{1, 2, 3}, {}, {999}, {1, 2, 3}, {}, {}},
                 matrix(3, 4,
                        {{1, 1, 1},
                         {2, 1, 2},
                         {3, 1, 3},
                         {1, 2, -1},
                         {2, 2, -1},
                         {2, 3, -1},
                         {3, 2, -1},
                         {3, 3, -1},
                         {3, 4, -1}}),
                 matrix(3, 4,
                        {{1, 1, 1},
                         {2, 1, 2},
                         {3, 1, 3},
                         {1, 2, -1},
                         {1, 3, -1},
                         {2, 3, -1},
                         {3, 2, -1},
                         {3, 3, -1},
                         {3, 4, -1}})},
        // N: the loadings are those of the dependent F's (rows 4 to 6); the
        // V rows (here V_i on F_i, column 3 + i) stay.
        Gen2Case{
            "CV2N",
            10,
            true,
            {{1, 2, 3}, {1, 2, 3}, {}, {4, 5, 6}, {}, {}},
            matrix(6, 3, {{4, 1, -1}, {5, 1, -1}, {5, 2, -1}, {6, 1, -1}, {6, 2, -1}, {6, 3, -1}, {1, 1, 7}}),
            matrix(6, 3,
                   {{4, 1, -1}, {4, 2, -1}, {5, 2, -1}, {6, 1, -1}, {6, 2, -1}, {6, 3, -1}, {1, 1, 7}})}));

// ---- CVGEN3 --------------------------------------------------------------

// CV3 V1 TO V3 in the user order: V2 = V1 + E2; V3 = V2 + E3. Lists:
// dependent V2, V3; independent V1, E2, E3. ISG columns V1, E2, E3.
Lists cv3_lists() { return {{2, 3}, {}, {1}, {}, {2, 3}, {}}; }

// Moment identity of a packed position or a mean, by variable numbers:
// covariance (x, y) -> 10 max + min; mean of x -> 100 + x.
int moment_id(const std::vector<int>& vars, int k) {
  const int ps = static_cast<int>(vars.size() * (vars.size() + 1) / 2);
  if (k > ps) return 100 + vars[static_cast<std::size_t>(k - ps - 1)];
  int i = 1;
  while (i * (i + 1) / 2 < k) ++i;
  const int j = k - i * (i - 1) / 2;
  const int x = vars[static_cast<std::size_t>(i - 1)], y = vars[static_cast<std::size_t>(j - 1)];
  return 10 * std::max(x, y) + std::min(x, y);
}

// A packed symmetric matrix of order w over the moments of `vars`,
// element (a, b) = 1000 max(id) + min(id): it moves with the variables.
std::vector<double> weight_matrix(const std::vector<int>& vars, int w) {
  std::vector<double> m;
  for (int a = 1; a <= w; ++a)
    for (int b = 1; b <= a; ++b) {
      const int x = moment_id(vars, a), y = moment_id(vars, b);
      m.push_back(1000.0 * std::max(x, y) + std::min(x, y));
    }
  return m;
}

TEST(Cvgen3, TheHeadOfTheChainBecomesTheIndependentV) {
  ListingRun t;
  zav::Run& run = t.run;
  install(run, cv3_lists(), 10);
  // Filed lists of the one group: DV 2 3, IV 1, E 2 3 (five words).
  ASSERT_TRUE(run.WORK.allocate(64));
  const std::int32_t filed[5] = {2, 3, 1, 2, 3};
  std::copy(filed, filed + 5, run.WORK.IP(1));
  run.LISTPOS = 5;
  run.IGROUP = 1;
  Codes isg = matrix(2, 3, {{1, 1, -1}, {1, 2, -1}, {2, 3, -1}});
  Codes isb = matrix(2, 2, {{2, 1, -1}}, true);
  // D10 in the data order V2, V3, V1: means 5.3, 3.5, 4.5; covariances
  // (V2,V2) 2.01; (V3,V2) 1.95, (V3,V3) 2.25; (V1,V2) 2.05, (V1,V3) 2.15,
  // (V1,V1) 2.25. Two cases (D10's first two) and a weight matrix of
  // order p* + p = 9.
  std::vector<double> means = {5.3, 3.5, 4.5}, sd = {1.42, 1.5, 1.5};
  std::vector<double> S = {2.01, 1.95, 2.25, 2.05, 2.15, 2.25};
  std::vector<double> cases = {3, 5, 1, 3, 2, 4};
  std::vector<double> weights = weight_matrix({2, 3, 1}, 9);
  Cvgen3Data data{means.data(), sd.data(), S.data(), cases.data(), 2, weights.data(), 9};
  // Computed order V2, V1, V3: positions 1, 3, 2 of V2, V3, V1.
  std::int32_t order[3] = {1, 3, 2};
  CVGEN3(run, false, false, false, order, isg.data(), isb.data(), data);
  EXPECT_EQ(run.NERR, 0);

  // V2 heads the chain: lists DV 1 3, IV 2, E 1 3; the data in the order
  // V1, V3, V2; the fitting order V2, V1, V3 at the new positions 3, 1, 2.
  EXPECT_EQ(list_of(run.BWVARS.DVLIST, 2), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(run.BWVARS.IVLIST[0], 2);
  EXPECT_EQ(list_of(run.BWVARS.ELIST, 2), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(list_of(run.WORK.IP(1), 5), (std::vector<std::int32_t>{1, 3, 2, 1, 3}));
  EXPECT_EQ(list_of(order, 3), (std::vector<std::int32_t>{3, 1, 2}));
  EXPECT_EQ(means, (std::vector<double>{4.5, 3.5, 5.3}));
  EXPECT_EQ(sd, (std::vector<double>{1.5, 1.5, 1.42}));
  EXPECT_EQ(S, (std::vector<double>{2.25, 2.15, 2.25, 2.05, 1.95, 2.01}));
  EXPECT_EQ(cases, (std::vector<double>{2, 4, 1, 3, 3, 5}));
  EXPECT_EQ(weights, weight_matrix({1, 3, 2}, 9));
  // Codes: V1 (row 1) on the head V2 (column 1) with fixed 1, V3 (row 2)
  // on V1 (Beta); the errors stay on their own rows.
  EXPECT_EQ(isg, matrix(2, 3, {{1, 1, -1}, {1, 2, -1}, {2, 3, -1}}));
  EXPECT_EQ(isb, matrix(2, 2, {{2, 1, -1}}, true));
}

// When the first of the computed order already heads the chain, nothing
// moves; the chain is rebuilt along the order.
TEST(Cvgen3, AHeadInPlaceMovesNothing) {
  ListingRun t;
  install(t.run, cv3_lists(), 10);
  Codes isg = matrix(2, 3, {{1, 1, -1}, {1, 2, -1}, {2, 3, -1}});
  Codes isb = matrix(2, 2, {{2, 1, -1}}, true);
  std::vector<double> S = {2.01, 1.95, 2.25, 2.05, 2.15, 2.25};
  const std::vector<double> S0 = S;
  Cvgen3Data data;
  data.S = S.data();
  // Order V1, V3, V2: positions 3, 2, 1. Chain V1 -> V3 -> V2: V3 (row 2)
  // on V1 (Gamma column 1), V2 (row 1) on V3 (Beta).
  std::int32_t order[3] = {3, 2, 1};
  CVGEN3(t.run, false, false, false, order, isg.data(), isb.data(), data);
  EXPECT_EQ(S, S0);
  EXPECT_EQ(list_of(t.run.BWVARS.DVLIST, 2), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(t.run.BWVARS.IVLIST[0], 1);
  EXPECT_EQ(list_of(order, 3), (std::vector<std::int32_t>{3, 2, 1}));
  EXPECT_EQ(isg, matrix(2, 3, {{2, 1, -1}, {1, 2, -1}, {2, 3, -1}}));
  EXPECT_EQ(isb, matrix(2, 2, {{1, 2, -1}}, true));
}

// CV3Q V1 TO V3 in the user order: F2 = F1 + D2; F3 = F2 + D3; V_i = F_i
// + E_i. Rows V1 V2 V3 F2 F3; columns F1, E1 E2 E3, D2 D3.
struct Gen3FactorCase {
  const char* what;
  bool q, n;
  Codes isg, isb;
};

class Cvgen3Factors : public ::testing::TestWithParam<Gen3FactorCase> {};

TEST_P(Cvgen3Factors, TheChainRunsThroughTheFactors) {
  const Gen3FactorCase& c = GetParam();
  ListingRun t;
  install(t.run, {{1, 2, 3}, {2, 3}, {}, {1}, {1, 2, 3}, {2, 3}}, 10);
  Codes isg =
      matrix(5, 6, {{1, 1, -1}, {4, 1, -1}, {1, 2, -1}, {2, 3, -1}, {3, 4, -1}, {4, 5, -1}, {5, 6, -1}});
  Codes isb = matrix(5, 5, {{2, 4, -1}, {3, 5, -1}, {5, 4, -1}}, true);
  std::vector<double> S = {1, 2, 3, 4, 5, 6};
  Cvgen3Data data;
  data.S = S.data();
  std::int32_t order[3] = {2, 1, 3};
  CVGEN3(t.run, false, c.q, c.n, order, isg.data(), isb.data(), data);
  // F2 heads: DF 1 3, IF 2, D 1 3; V's and data unchanged.
  const BWVarsRecord& b = t.run.BWVARS;
  EXPECT_EQ(list_of(b.DFLIST, 2), (std::vector<std::int32_t>{1, 3})) << c.what;
  EXPECT_EQ(b.IFLIST[0], 2);
  EXPECT_EQ(list_of(b.DLIST, 2), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(list_of(b.DVLIST, 3), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(S, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(list_of(order, 3), (std::vector<std::int32_t>{2, 1, 3}));
  EXPECT_EQ(isg, c.isg) << c.what;
  EXPECT_EQ(isb, c.isb) << c.what;
}

// Order V2, V1, V3. V2 (row 2) loads on the independent F2 (column 1),
// V1 on F1 (row 4), V3 on F3 (row 5), code s (-1 with Q). F1, the factor
// of the second of the order, on F2 with fixed 1 (Gamma row 4); F3 on F1
// (Beta row 5, column 4). Under N s = 1 and the positive codes are
// renumbered row by row: Gamma (2,1) -> 1; Beta (1,4) -> 1, (3,5) -> 2.
INSTANTIATE_TEST_SUITE_P(
    Table, Cvgen3Factors,
    ::testing::Values(
        Gen3FactorCase{
            "Q", true, false,
            matrix(5, 6,
                   {{2, 1, -1}, {4, 1, -1}, {1, 2, -1}, {2, 3, -1}, {3, 4, -1}, {4, 5, -1}, {5, 6, -1}}),
            matrix(5, 5, {{1, 4, -1}, {3, 5, -1}, {5, 4, -1}}, true)},
        Gen3FactorCase{
            "N", false, true,
            matrix(5, 6, {{2, 1, 1}, {4, 1, -1}, {1, 2, -1}, {2, 3, -1}, {3, 4, -1}, {4, 5, -1}, {5, 6, -1}}),
            matrix(5, 5, {{1, 4, 1}, {3, 5, 2}, {5, 4, -1}}, true)}));

// RM3 (code 12) V1 TO V3 without Q: V_i = *V999 + V_{i-1} + E_i. The
// intercepts are free codes 1, 2, 3 in the constant's column; along the
// order 3, 1, 2 V1 regresses on V3 and V2 on V1; V3 on V2 is cleared.
TEST(Cvgen3, RawMomentsWithMeansChainTheDependentVs) {
  ListingRun t;
  install(t.run, {{1, 2, 3}, {}, {999}, {}, {1, 2, 3}, {}}, 12);
  Codes isg = matrix(3, 4, {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {1, 2, -1}, {2, 3, -1}, {3, 4, -1}});
  Codes isb = matrix(3, 3, {{2, 1, -1}, {3, 2, -1}}, true);
  Cvgen3Data data;
  std::int32_t order[4] = {3, 1, 2, 4};
  CVGEN3(t.run, true, false, false, order, isg.data(), isb.data(), data);
  EXPECT_EQ(isg, matrix(3, 4, {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {1, 2, -1}, {2, 3, -1}, {3, 4, -1}}));
  EXPECT_EQ(isb, matrix(3, 3, {{1, 3, -1}, {2, 1, -1}}, true));
}

// ---- CVGEN4 --------------------------------------------------------------

// CV4 V1 TO V3: V_i = F_i + E_i; Phi over F1 F2 F3 E1 E2 E3 with the
// factor variances 1..3 and, in packed order, E1 4, (E2,E1) 5, E2 6,
// (E3,E2) 7, E3 8. Order 2, 1, 3: (E2,E1) gets NIF + 2 = 5 and (E1,E3)
// NIF + 4 = 7; (E3,E2) is cleared; the variances stay.
// Packed Phi codes of order 6 from (i, j, code) triples.
Codes phi_codes(std::initializer_list<std::array<int, 3>> entries) {
  Codes m(21, 0);
  for (const auto& e : entries) m[static_cast<std::size_t>(packed(e[0], e[1]) - 1)] = e[2];
  return m;
}

TEST(Cvgen4, NeighboursInTheOrderCovary) {
  ListingRun t;
  install(t.run, {{1, 2, 3}, {}, {}, {1, 2, 3}, {1, 2, 3}, {}}, 10);
  Codes isp =
      phi_codes({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 4, 5}, {5, 5, 6}, {6, 5, 7}, {6, 6, 8}});
  const std::int32_t order[3] = {2, 1, 3};
  CVGEN4(t.run, order, isp.data());
  EXPECT_EQ(
      isp,
      phi_codes({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 4, 5}, {5, 5, 6}, {6, 4, 7}, {6, 6, 8}}));
}

// ---- CVAMU3 --------------------------------------------------------------

// After the head change of the first CVGEN3 test (DV 1 3, IV 2): entry 3 of
// the dependent-V list becomes 2, the list 1 3 2 sorts by 1, 3, 2, and the
// values by variable (V1, V2, V3) scatter to the list order V1, V3, V2.
// Gathering by the same permutation gives them back.
TEST(Cvamu3, ScattersToTheListOrderAndBack) {
  ListingRun t;
  install(t.run, {{1, 3}, {}, {2}, {}, {1, 3}, {}}, 10);
  const std::vector<double> by_variable = {10.0, 20.0, 30.0};
  std::vector<double> out(3);
  std::vector<std::int32_t> perm(3);
  CVAMU3(t.run, 3, out.data(), by_variable.data(), perm.data());
  EXPECT_EQ(list_of(t.run.BWVARS.DVLIST, 3), (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_EQ(out, (std::vector<double>{10.0, 30.0, 20.0}));
  std::vector<double> back(3);
  for (int i = 0; i < 3; ++i)
    back[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)] - 1)];
  EXPECT_EQ(back, by_variable);
}

// ---- SRTWGT --------------------------------------------------------------

// Dependent V's 3 5 1 2 4 with the categorical V3 and V5 first: rotated
// 1 2 4 3 5, the order S and the weights come in. Afterwards the list is
// ascending and S(i, j) holds the moment of (V_i, V_j). The second weight
// matrix follows only with SmoothingMode 2.
TEST(Srtwgt, UndoesTheCategoricalFirstOrder) {
  for (const int mode : {0, 2}) {
    ListingRun t;
    install(t.run, {{3, 5, 1, 2, 4}, {}, {}, {}, {}, {}}, 2);
    t.run.BWVARS.CategoricalList[0] = 3;
    t.run.BWVARS.CategoricalList[1] = 5;
    t.run.BWVARS.CategoricalList[kMaxListVariables] = 2;
    t.run.SPECIFICATIONS.SmoothingMode = mode;
    const std::vector<int> rotated = {1, 2, 4, 3, 5}, ascending = {1, 2, 3, 4, 5};
    std::vector<double> S;
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= i; ++j) S.push_back(moment_id(rotated, packed(i, j)));
    std::vector<double> w = weight_matrix(rotated, 15), w2 = w;
    std::vector<std::int32_t> list = {3, 5, 1, 2, 4};
    SRTWGT(t.run, list.data(), 5, S.data(), w.data(), w2.data());
    EXPECT_EQ(list, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= i; ++j) EXPECT_EQ(S[static_cast<std::size_t>(packed(i, j) - 1)], 10 * i + j);
    EXPECT_EQ(w, weight_matrix(ascending, 15));
    EXPECT_EQ(w2, mode == 2 ? weight_matrix(ascending, 15) : weight_matrix(rotated, 15)) << mode;
  }
}

// ---- CVROWS with product variables ---------------------------------------

// Rows V1 (1, 2, 3), V2 (2, 8, 5), V3 (3, 5, 5.5): row means 2, 5, 4.5 and
// standard deviations 1, 3, sqrt(1.75) both rank V1, V3, V2. V3 is the
// product of V1 and V2 (a = 2: number 2 + 0 + 1). Computed: base order
// 1, 2 from the ranking; 1 with {1, 3} in ranking order gives 1, 3, then
// 2. User order 2, 1: 2 with {2, 3} gives 3, 2 (ranking order), then 1.
TEST(CvrowsProducts, TheOrderBelowIsUsed) {
  const std::vector<double> S = {1, 2, 8, 3, 5, 5.5}, means = {1, 1, 1};
  const char labels[] = "V1      V2      V3      ";
  struct Case {
    bool computed;
    std::vector<std::int32_t> user, order;
    std::string labels_line;
  } cases[] = {{true, {1, 2, 3}, {1, 3, 2}, std::string(16, ' ') + "   V1         V3         V2      "},
               {false, {2, 1, 3}, {3, 2, 1}, std::string(16, ' ') + "   V3         V2         V1      "}};
  for (const Case& c : cases) {
    ListingRun t;
    t.run.SPECIFICATIONS.CvRmVariant = 2;
    t.run.CvRmSettings.ProductTerms = 1;
    t.run.CVSWFR = c.computed ? -1 : 0;
    std::vector<double> mean(3), sd(3);
    std::vector<std::int32_t> ranking(3), ranks(3), order = c.user;
    int permute = 0;
    CVROWS(t.run, CvRowInput{S.data(), means.data(), labels, 3}, RowStatistics{mean.data(), sd.data()},
           RowOrdering{ranking.data(), ranks.data(), order.data()}, 10, t.run.IOUNIT.report, permute);
    EXPECT_EQ(order, c.order) << c.computed;
    EXPECT_EQ(permute, -1) << "the permuted matrix is always shown";
    const std::vector<std::string> lines = t.lines();
    const auto at = std::find(lines.begin(), lines.end(), " THE ORDER BELOW IS USED IN FITTING THE MODEL.");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "");
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), c.labels_line);
  }
}

// ---- BENWEE with structure 3 in a computed order --------------------------

// CV3 V1 TO V3 on D10 given as moments in the data order V2, V3, V1 (the
// dependent V's, then the head V1). The computed order V2, V1, V3 makes V2
// the head: BENWEE first needs floor(q (q + 1) / 4) = 10 reals of room
// (q = 6); with 9 free the memory message reads LEN + 2 (10 - 9) words.
// With the room, S ends in the order V1, V3, V2 as the coefficients
// s_ij / (m_i m_j), and the fitting order reads 3, 1, 2.
struct Cv3Benwee : ListingRun {
  test::GroupModel g{2, 0, 1, 0, 2, 0};
  std::vector<double> S = {2.01, 1.95, 2.25, 2.05, 2.15, 2.25};
  std::vector<double> means_sd = {5.3, 3.5, 4.5, std::sqrt(2.01), 1.5, 1.5};
  std::vector<double> work = std::vector<double>(6);
  BenweeArguments a;
  explicit Cv3Benwee(std::int64_t free) {
    EXPECT_TRUE(run.WORK.allocate(20000));
    EXPECT_TRUE(run.units.open(run.IOUNIT.interface, run.units.private_path("x.zvi"), UnitStatus::Unknown));
    g.gamma(1, 1, 1.0, false).gamma(1, 2, 1.0, false).gamma(2, 3, 1.0, false).beta(2, 1, 1.0, false);
    g.phi(1, 1, 1.0).phi(2, 2, 1.0).phi(3, 3, 1.0);
    install(run, cv3_lists(), 10);
    g.store_counts(run, 1);
    run.count(1, GC_IANALY) = 10;
    run.count(1, GC_NCASES) = 10;
    RECVAR(run, 1, nullptr, 0);  // the counts; the lists stay
    run.SPECIFICATIONS.IVB = 3;
    run.CvRmSettings.CvForm = 3;
    run.CVSWFR = -1;
    a.S = S.data();
    a.Labels = "V1      V2      V3      ";
    a.Work = work.data();
    a.MeansSD = means_sd.data();
    a.NV = 3;
    a.ISP = g.isp.data();
    a.ISG = g.isg.data();
    a.ISB = g.isb.data();
    a.FreeDoubles = free;
  }
};

TEST(Cv3Benwee, ChecksTheRoomThenMovesTheHead) {
  {
    Cv3Benwee t(9);
    BENWEE(t.run, t.a);
    EXPECT_EQ(t.run.NERR, 1);
    const std::vector<std::string> lines = t.lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "  THIS MODEL REQUIRES AT LEAST    20002 WORDS OF MEMORY."),
        lines.end());
    EXPECT_EQ(t.run.BWVARS.IVLIST[0], 1) << "nothing moved";
  }
  Cv3Benwee t(10);
  BENWEE(t.run, t.a);
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_EQ(list_of(t.run.BWVARS.DVLIST, 2), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(t.run.BWVARS.IVLIST[0], 2);
  const double expected[6] = {2.25 / 20.25, 2.15 / 15.75, 2.25 / 12.25,
                              2.05 / 23.85, 1.95 / 18.55, 2.01 / 28.09};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(t.S[static_cast<std::size_t>(k)], expected[k], 1e-15) << k;
  EXPECT_EQ(t.run.CvRmSettings.FittingOrder, (std::vector<std::int32_t>{3, 1, 2}));
  // Chain V2 -> V1 -> V3: V1 (row 1) on V2 (column 1), V3 (row 2) on V1.
  EXPECT_EQ(t.g.isg, matrix(2, 3, {{1, 1, -1}, {1, 2, -1}, {2, 3, -1}}));
  EXPECT_EQ(t.g.isb, matrix(2, 2, {{2, 1, -1}}, true));
}

}  // namespace
}  // namespace zav
