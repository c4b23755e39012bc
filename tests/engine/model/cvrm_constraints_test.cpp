// The generated constraints of the CV and RM structures: MODCON's
// templates, the statements and coefficient rows that CVCON, RMCON and
// CONSTR4 fill in along the fitting order, PRTCON's listing, and the
// default start values that DEFLCV, DEFLRM and DEFLCV4 derive from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/model.h"
#include "model_fixture.h"

namespace zav {
namespace {

using test::ListingRun;

// One group of s measured variables V1..Vs with factors F1..Fs (and E's
// when asked), its Phi codes numbered in packed order, its templates
// written by MODCON into the statement store.
struct CvRmGroup {
  ListingRun t;
  Run& run = t.run;
  std::vector<std::int32_t> isp, isg;
  std::vector<float> rows, rhs;
  std::vector<std::int32_t> lengths;
  int text_position = 1;

  // niv: 1 for the constant V999 of code 12; ne: the E's; nd: the D's.
  int count = 0;  // the templates MODCON wrote

  // product_terms: the product variables among the s (the last ones).
  CvRmGroup(int s, int analysis, int cvform, int rmform, bool q, int niv, int ne, int nconst, int nd = 0,
            int product_terms = 0) {
    BWVarsRecord& b = run.BWVARS;
    run.IGROUP = 1;
    run.NGRDEF = 1;
    run.SPECIFICATIONS.IANALY = analysis;
    b.IANALY = analysis;
    run.CvRmSettings.CvForm = cvform;
    run.CvRmSettings.RmForm = rmform;
    run.CvRmSettings.QSuffix = q;
    run.CvRmSettings.ProductTerms = product_terms;
    if (product_terms > 0) run.SPECIFICATIONS.CvRmVariant = 2;
    b.NDV = s;
    b.M = s;
    b.NIV = niv;
    b.NIF = s;
    b.NE = ne;
    b.ND = nd;
    b.N = niv + s + ne + nd;
    for (int i = 0; i < s; ++i) {
      b.DVLIST[i] = i + 1;
      b.IFLIST[i] = i + 1;
      b.ELIST[i] = i + 1;
      b.DLIST[i] = i + 1;
    }
    if (niv > 0) b.IVLIST[0] = 999;
    const int n = b.N;
    isp.assign(static_cast<std::size_t>(n * (n + 1) / 2), 0);
    for (std::size_t k = 0; k < isp.size(); ++k) isp[k] = static_cast<std::int32_t>(k + 1);
    b.NFPHI = static_cast<int>(isp.size());
    isg.assign(static_cast<std::size_t>(b.M * n), 0);
    // Column 1: the intercepts; a product variable (Vk=Fk) has none.
    const int intercepts = niv > 0 ? s - product_terms : 0;
    for (int i = 1; i <= intercepts; ++i) isg[static_cast<std::size_t>(i - 1)] = i;
    b.NFGAM = intercepts;
    b.NFREE = b.NFPHI + b.NFGAM;
    run.GroupCounts[0][GC_NFREE - 1] = b.NFREE;
    run.RunTotals.JLPGB = b.NFREE;
    b.NCONST = nconst;
    rows.assign(static_cast<std::size_t>(nconst * run.RunTotals.JLPGB), 7.0f);
    rhs.assign(static_cast<std::size_t>(nconst), 7.0f);
    lengths.assign(static_cast<std::size_t>(nconst), 0);
    int total = 0, statements = 0, room = 10000;
    MODCON(run, total, statements, count, lengths.data(), run.CMDTXT.data(), s, room);
    EXPECT_EQ(count, b.NCONST);
    if (product_terms == 0) {
      EXPECT_EQ(count, nconst);
    }
    int sum = 0;
    for (std::int32_t l : lengths) sum += l;
    EXPECT_EQ(total, sum);
    run.CvRmSettings.FittingOrder.clear();
    for (int i = 1; i <= s; ++i) run.CvRmSettings.FittingOrder.push_back(i);
  }
  void order(std::vector<std::int32_t> o) { run.CvRmSettings.FittingOrder = std::move(o); }
  std::string statement(int k) const {
    int at = 0;
    for (int i = 0; i < k; ++i) at += lengths[static_cast<std::size_t>(i)];
    return std::string(run.CMDTXT.data() + at,
                       static_cast<std::size_t>(lengths[static_cast<std::size_t>(k)]));
  }
  // The non-zero coefficients of row k as (parameter, coefficient).
  std::vector<std::pair<int, float>> row(int k) const {
    std::vector<std::pair<int, float>> out;
    for (int h = 1; h <= run.RunTotals.JLPGB; ++h) {
      const float c = rows[static_cast<std::size_t>(k * run.RunTotals.JLPGB + h - 1)];
      if (c != 0.0f) out.emplace_back(h, c);
    }
    return out;
  }
  int phi(int i, int j) const {
    return isp[static_cast<std::size_t>(std::max(i, j) * (std::max(i, j) - 1) / 2 + std::min(i, j) - 1)];
  }
};

using Row = std::vector<std::pair<int, float>>;

// CV1 with three variables: the variance of each factor equals its
// covariance with every later factor, chained: (F1,F1)=(F1,F2),
// (F1,F2)=(F1,F3), (F2,F2)=(F2,F3).
TEST(Cvcon, ChainsTheCovariancesOfCv1) {
  CvRmGroup g(3, 10, 1, 0, false, 0, 0, 3);
  CVCON(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), g.text_position);
  EXPECT_EQ(g.statement(0), "(F1  ,F1  )=(F1  ,F2  );");
  EXPECT_EQ(g.statement(1), "(F1  ,F2  )=(F1  ,F3  );");
  EXPECT_EQ(g.statement(2), "(F2  ,F2  )=(F2  ,F3  );");
  EXPECT_EQ(g.row(0), (Row{{g.phi(1, 1), 1.0f}, {g.phi(2, 1), -1.0f}}));
  EXPECT_EQ(g.row(1), (Row{{g.phi(2, 1), 1.0f}, {g.phi(3, 1), -1.0f}}));
  EXPECT_EQ(g.row(2), (Row{{g.phi(2, 2), 1.0f}, {g.phi(3, 2), -1.0f}}));
  EXPECT_EQ(g.rhs, (std::vector<float>{0, 0, 0}));

  // Along the order 3, 1, 2 the labels and parameters follow the order.
  CvRmGroup h(3, 10, 1, 0, false, 0, 0, 3);
  h.order({3, 1, 2});
  CVCON(h.run, h.isp.data(), h.isg.data(), h.rows.data(), h.rhs.data(), h.text_position);
  EXPECT_EQ(h.statement(0), "(F3  ,F3  )=(F3  ,F1  );");
  EXPECT_EQ(h.statement(1), "(F3  ,F1  )=(F3  ,F2  );");
  EXPECT_EQ(h.statement(2), "(F1  ,F1  )=(F1  ,F2  );");
  EXPECT_EQ(h.row(1), (Row{{h.phi(3, 1), 1.0f}, {h.phi(3, 2), -1.0f}}));
}

// Q holds one error variance at zero: the last variable of the order in a
// CV analysis, the first in an RA analysis.
TEST(Cvcon, QHoldsAnErrorVariance) {
  struct Case {
    int analysis;
    const char* text;
    int e;
  };
  for (const Case& c : {Case{10, "(E2  ,E2  )=0;", 2}, Case{11, "(E3  ,E3  )=0;", 3}}) {
    CvRmGroup g(3, c.analysis, c.analysis == 10 ? 1 : 0, c.analysis == 11 ? 1 : 0, true, 0, 3, 4);
    g.order({3, 1, 2});
    CVCON(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), g.text_position);
    EXPECT_EQ(g.lengths, (std::vector<std::int32_t>{24, 24, 24, 14}));
    EXPECT_EQ(g.statement(3), c.text);
    const int x = 3 + c.e;  // the E's follow the three F's
    EXPECT_EQ(g.row(3), (Row{{g.phi(x, x), 1.0f}}));
  }
}

// RM2 with three variables: statements of 24, 36 and 48 characters; the
// intercept of the b-th variable of the order equals the sum of the
// variances of the factors of the first b variables.
TEST(Rmcon, Rm2AccumulatesTheVariances) {
  CvRmGroup g(3, 12, 0, 2, false, 1, 0, 3);
  g.order({2, 3, 1});
  RMCON(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), g.text_position);
  EXPECT_EQ(g.lengths, (std::vector<std::int32_t>{24, 36, 48}));
  EXPECT_EQ(g.statement(0), "(V2  ,V999)=(F2  ,F2  );");
  EXPECT_EQ(g.statement(1), "(V3  ,V999)=(F2  ,F2  )+(F3  ,F3  );");
  EXPECT_EQ(g.statement(2), "(V1  ,V999)=(F2  ,F2  )+(F3  ,F3  )+(F1  ,F1  );");
  const int nphi = g.run.BWVARS.NFPHI;
  // Factor k is independent position k + 1 (after the constant); the
  // intercept of V k is Gamma code k.
  auto var = [&](int k) { return g.phi(k + 1, k + 1); };
  auto sorted = [](Row r) {
    std::sort(r.begin(), r.end());
    return r;
  };
  EXPECT_EQ(sorted(g.row(0)), sorted(Row{{var(2), -1.0f}, {nphi + 2, 1.0f}}));
  EXPECT_EQ(sorted(g.row(1)), sorted(Row{{var(2), -1.0f}, {var(3), -1.0f}, {nphi + 3, 1.0f}}));
  EXPECT_EQ(sorted(g.row(2)),
            sorted(Row{{var(1), -1.0f}, {var(2), -1.0f}, {var(3), -1.0f}, {nphi + 1, 1.0f}}));
}

// RM3Q with three variables in the order V2, V1, V3: the first holds the
// chain's independent factor F2, the others their D's, whose list (D1, D3)
// leaves V2 out; each intercept equals its own increment's variance, and
// V2's error variance is held at 0.
TEST(Rmcon, Rm3qTiesEachInterceptToItsOwnIncrement) {
  CvRmGroup g(3, 12, 0, 3, true, 1, 3, 4, 2);
  BWVarsRecord& b = g.run.BWVARS;
  b.NIF = 1;  // V999, F2, E1 to E3, D1 and D3
  b.N = 7;
  b.IFLIST[0] = 2;
  b.DLIST[1] = 3;
  g.order({2, 1, 3});
  RMCON(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), g.text_position);
  EXPECT_EQ(g.statement(0), "(V2  ,V999)=(F2  ,F2  );");
  EXPECT_EQ(g.statement(1), "(V1  ,V999)=(D1  ,D1  );");
  EXPECT_EQ(g.statement(2), "(V3  ,V999)=(D3  ,D3  );");
  EXPECT_EQ(g.statement(3), "(E2  ,E2  )=0;");
  const int nphi = b.NFPHI;
  auto sorted = [](Row r) {
    std::sort(r.begin(), r.end());
    return r;
  };
  EXPECT_EQ(sorted(g.row(0)), sorted(Row{{g.phi(2, 2), -1.0f}, {nphi + 2, 1.0f}}));
  EXPECT_EQ(sorted(g.row(1)), sorted(Row{{g.phi(6, 6), -1.0f}, {nphi + 1, 1.0f}}));
  EXPECT_EQ(sorted(g.row(2)), sorted(Row{{g.phi(7, 7), -1.0f}, {nphi + 3, 1.0f}}));
  EXPECT_EQ(g.row(3), (Row{{g.phi(4, 4), 1.0f}}));
}

// RM1: each intercept equals its factor's variance, then the CV1 chain
// shifted past the constant.
TEST(Rmcon, Rm1AddsTheChain) {
  CvRmGroup g(2, 12, 0, 1, false, 1, 0, 3);
  RMCON(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), g.text_position);
  EXPECT_EQ(g.statement(0), "(V1  ,V999)=(F1  ,F1  );");
  EXPECT_EQ(g.statement(1), "(V2  ,V999)=(F2  ,F2  );");
  EXPECT_EQ(g.statement(2), "(F1  ,F1  )=(F1  ,F2  );");
  EXPECT_EQ(g.row(2), (Row{{g.phi(2, 2), 1.0f}, {g.phi(3, 2), -1.0f}}));
}

// RM1 with product variables: the reader's count holds one constraint per
// product (7 = 3 intercepts + 3 chain links + 1 product for two base
// variables and their product V3), but a product has no intercept
// (V3=F3) and RMCON writes no product constraints, so MODCON leaves 5
// templates and the group has 5 constraints, all filled. Along the order
// 1, 3, 2 (the product after its first base variable): each base
// variable's intercept equals its factor's variance, then the chain
// F1-F3-F2 and F3-F2, past the constant at position 1. An intercept
// constraint of the product would hold its factor's variance at 0.
TEST(Rmcon, ProductVariablesGetNoEmptyConstraints) {
  CvRmGroup g(3, 12, 0, 1, false, 1, 0, 7, 0, 1);
  EXPECT_EQ(g.count, 5);
  EXPECT_EQ(g.run.BWVARS.NCONST, 5);
  EXPECT_EQ(g.statement(4), "(F1  ,F1  )=(F1  ,F1  );") << "a blank template";
  g.order({1, 3, 2, 4});
  RMCON(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), g.text_position);
  const char* const texts[] = {"(V1  ,V999)=(F1  ,F1  );", "(V2  ,V999)=(F2  ,F2  );",
                               "(F1  ,F1  )=(F1  ,F3  );", "(F1  ,F3  )=(F1  ,F2  );",
                               "(F3  ,F3  )=(F3  ,F2  );"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(g.statement(k), texts[k]) << k;
  const int nphi = g.run.BWVARS.NFPHI;
  // Factor k is independent position k + 1; the intercept of V k is Gamma
  // code k.
  auto sorted = [](Row r) {
    std::sort(r.begin(), r.end());
    return r;
  };
  const Row rows[] = {
      {{nphi + 1, 1.0f}, {g.phi(2, 2), -1.0f}},    {{nphi + 2, 1.0f}, {g.phi(3, 3), -1.0f}},
      {{g.phi(2, 2), 1.0f}, {g.phi(2, 4), -1.0f}}, {{g.phi(2, 4), 1.0f}, {g.phi(2, 3), -1.0f}},
      {{g.phi(4, 4), 1.0f}, {g.phi(4, 3), -1.0f}},
  };
  for (int k = 0; k < 5; ++k) EXPECT_EQ(sorted(g.row(k)), sorted(rows[k])) << k;
  EXPECT_EQ(std::vector<float>(g.rhs.begin(), g.rhs.begin() + 5), std::vector<float>(5, 0.0f));

  // RA,2 keeps the product constraint that CVCON2 writes: 3 + 1 templates.
  CvRmGroup ra(3, 11, 0, 1, false, 0, 0, 4, 0, 1);
  EXPECT_EQ(ra.count, 4);
}

// Structure 4: the error variance plus the covariances with the
// neighbouring errors in the order sum to zero.
TEST(Constr4, NeighbouringErrorsSumToZero) {
  CvRmGroup two(2, 10, 4, 0, false, 0, 2, 2);
  std::vector<double> work(8, 0.0);
  CONSTR4(two.run, two.isp.data(), two.isg.data(), two.rows.data(), two.rhs.data(), two.text_position,
          work.data());
  EXPECT_EQ(two.lengths, (std::vector<std::int32_t>{26, 26}));
  EXPECT_EQ(two.statement(0), "(E1  ,E1  )+(E1  ,E2  )=0;");
  EXPECT_EQ(two.statement(1), "(E2  ,E2  )+(E2  ,E1  )=0;");
  EXPECT_EQ(two.row(0), (Row{{two.phi(3, 3), 1.0f}, {two.phi(4, 3), 1.0f}}));
  EXPECT_EQ(work[1], two.phi(3, 4)) << "the adjacent covariance for DEFLCV4";

  CvRmGroup three(3, 10, 4, 0, false, 0, 3, 3);
  three.order({2, 1, 3});
  CONSTR4(three.run, three.isp.data(), three.isg.data(), three.rows.data(), three.rhs.data(),
          three.text_position, work.data());
  EXPECT_EQ(three.lengths, (std::vector<std::int32_t>{26, 38, 26}));
  EXPECT_EQ(three.statement(0), "(E2  ,E2  )+(E2  ,E1  )=0;");
  EXPECT_EQ(three.statement(1), "(E1  ,E1  )+(E1  ,E3  )+(E1  ,E2  )=0;");
  EXPECT_EQ(three.statement(2), "(E3  ,E3  )+(E3  ,E1  )=0;");
}

TEST(Modcon, RefusesWhatDoesNotFit) {
  ListingRun t;
  t.run.CvRmSettings.CvForm = 1;
  t.run.SPECIFICATIONS.IANALY = 10;
  t.run.BWVARS.NCONST = 3;
  std::vector<std::int32_t> lengths(3, -5);
  std::string buffer(100, '#');
  int total = 11, statements = 4, count = 0, room = 71;  // 3 x 24 = 72 characters
  MODCON(t.run, total, statements, count, lengths.data(), buffer.data(), 3, room);
  EXPECT_EQ(room, -1);
  EXPECT_EQ(total, 11);
  EXPECT_EQ(statements, 4);
  EXPECT_EQ(buffer, std::string(100, '#'));
  room = 72;
  MODCON(t.run, total, statements, count, lengths.data(), buffer.data(), 3, room);
  EXPECT_EQ(total, 83);
  EXPECT_EQ(statements, 7);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buffer.substr(0, 24), "(F1  ,F1  )=(F1  ,F1  );");
}

TEST(Prtcon, ListsTheStatements) {
  struct Case {
    int groups;
    const char* heading;
  };
  for (const Case& c : {Case{1, " CONSTRAINTS GENERATED"}, Case{2, " CONSTRAINTS GENERATED IN GROUP  2"}}) {
    ListingRun t;
    t.run.NGRDEF = c.groups;
    const std::string text = "(F1  ,F1  )=(F1  ,F2  );" + std::string(80, 'X');
    const std::int32_t lengths[2] = {24, 80};
    PRTCON(t.run, 2, 2, lengths, text.data(), t.run.IOUNIT.report);
    const std::vector<std::string> lines = t.lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], c.heading);
    EXPECT_EQ(lines[2], " (F1  ,F1  )=(F1  ,F2  );");
    EXPECT_EQ(lines[3], " " + std::string(72, 'X'));
    EXPECT_EQ(lines[4], " " + std::string(8, 'X'));
  }
  ListingRun none;
  PRTCON(none.run, 1, 0, nullptr, nullptr, none.run.IOUNIT.report);
  EXPECT_TRUE(none.lines().empty());
}

// DEFLCV on CV1 with three variables: the variances come from the
// diagonal, and each covariance of row b follows from its constraint as
// the variance of factor b.
TEST(Deflcv, VariancesFromTheDiagonalCovariancesFromTheChain) {
  CvRmGroup g(3, 10, 1, 0, false, 0, 0, 3);
  CVCON(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), g.text_position);
  const std::vector<double> moments = {0.5, 0.1, 0.7, 0.2, 0.3, 0.9};
  std::vector<double> values(6, 0.0);
  DEFLCV(g.run, values.data(), moments.data(), g.rows.data());
  // Packed codes: 1 (1,1), 2 (2,1), 3 (2,2), 4 (3,1), 5 (3,2), 6 (3,3).
  EXPECT_EQ(values, (std::vector<double>{0.5, 0.5, 0.7, 0.5, 0.7, 0.9}));
}

// DEFLRM under RM3 with the means 2, 3, 2.5 along the order: intercepts
// 2, 1 and 0 (the negative increment becomes 0); RM1 takes the means.
TEST(Deflrm, InterceptsFromTheMeans) {
  for (int form : {3, 1}) {
    CvRmGroup g(3, 12, 0, form, false, 1, 0, 0);
    const int nphi = g.run.BWVARS.NFPHI;
    // Order 3, 1, 2 with the means of V3, V1, V2 equal to 2, 3, 2.5.
    g.order({3, 1, 2, 4});
    std::vector<double> moments(10, 0.0);
    moments[6] = 3.0;  // mean of V1
    moments[7] = 2.5;  // V2
    moments[8] = 2.0;  // V3
    std::vector<double> values(static_cast<std::size_t>(g.run.BWVARS.NFREE), 0.0);
    DEFLRM(g.run, values.data(), moments.data(), g.rows.data());
    const std::vector<double> expected =
        form == 3 ? std::vector<double>{1, 0, 2} : std::vector<double>{3, 2.5, 2};
    for (int v = 1; v <= 3; ++v)
      EXPECT_EQ(values[static_cast<std::size_t>(nphi + v - 1)], expected[v - 1]) << v;
    EXPECT_EQ(values[0], 9999.0) << "no constraint sets the variances";
  }
}

// DEFLCV4: the covariance of adjacent errors along the order comes from
// the matrix; each error variance then follows from its constraint.
TEST(Deflcv4, AdjacentCovariancesThenTheVariances) {
  CvRmGroup g(2, 10, 4, 0, false, 0, 2, 2);
  std::vector<double> work(8, 0.0);
  CONSTR4(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), g.text_position, work.data());
  const std::vector<double> moments = {0.4, 0.1, 0.3};
  std::vector<double> values(static_cast<std::size_t>(g.run.BWVARS.NFREE), 0.0);
  DEFLCV4(g.run, values.data(), moments.data(), g.rows.data(), work.data());
  // Independent positions: F1, F2, E1, E2. (E1,E2) = 0.1; (E1,E1) + 0.1 =
  // 0 and (E2,E2) + 0.1 = 0.
  EXPECT_EQ(values[static_cast<std::size_t>(g.phi(3, 4) - 1)], 0.1);
  EXPECT_EQ(values[static_cast<std::size_t>(g.phi(3, 3) - 1)], -0.1);
  EXPECT_EQ(values[static_cast<std::size_t>(g.phi(4, 4) - 1)], -0.1);
  EXPECT_EQ(values[static_cast<std::size_t>(g.phi(1, 1) - 1)], 9999.0);
}

// The constraint solving: a row with two unset parameters sets only the
// last; a computed 9999 counts as unset for the later rows; a row without
// unset parameters changes nothing.
TEST(Deflcv, SolvesRowByRow) {
  CvRmGroup g(2, 10, 2, 0, false, 0, 0, 3);
  std::fill(g.rows.begin(), g.rows.end(), 0.0f);
  const int jl = g.run.RunTotals.JLPGB;  // parameters 1, 2, 3: Phi (1,1), (2,1), (2,2)
  auto set = [&](int r, int h, float c) { g.rows[static_cast<std::size_t>(r * jl + h - 1)] = c; };
  // Structure 2: DEFLCV sets parameter b to diagonal element b, so p1 =
  // 9999 (unset as given) and p2 = 9998. Row 0: p1 + p2 - 2 p3 = 0; row
  // 1: p3 - p1 = 0; row 2 is empty.
  set(0, 1, 1.0f);
  set(0, 2, 1.0f);
  set(0, 3, -2.0f);
  set(1, 3, 1.0f);
  set(1, 1, -1.0f);
  const std::vector<double> moments = {9999.0, 0.0, 9999.0 - 1.0};
  std::vector<double> values(3, 0.0);
  DEFLCV(g.run, values.data(), moments.data(), g.rows.data());
  // Row 0 has the unknowns p1 and p3; the last one, p3, is solved from p2
  // alone: p3 = 9998 / 2.
  EXPECT_EQ(values[1], 9998.0);
  EXPECT_EQ(values[2], 4999.0);
  // Row 1: p3 is set, p1 the unknown: p1 = p3 = 4999.
  EXPECT_EQ(values[0], 4999.0);
}

}  // namespace
}  // namespace zav
