// DOELIM, INDXIT and SUBSTU: dropped parameters, renumbered codes and the
// compacted run vectors and constraint rows.
#include "model/parameter_elimination.h"

#include "constraint_fixture.h"
#include "model/constraints.h"

namespace zav {
namespace {

using test::ConstraintRun;
using test::Statements;

// Everything DOELIM works on, for the groups of a ConstraintRun.
struct Elimination {
  ConstraintRun& cr;
  std::vector<std::int32_t> codes, a3n, a2m, aipp, alg, alb, map;
  std::vector<double> x, xold;
  std::vector<float> v1, v2;
  int fixed_total = 0;

  explicit Elimination(ConstraintRun& c) : cr(c) {
    for (auto& m : cr.models) {
      codes.insert(codes.end(), m.isp.begin(), m.isp.end());
      codes.insert(codes.end(), m.isg.begin(), m.isg.end());
      codes.insert(codes.end(), m.isb.begin(), m.isb.end());
      const int N = m.N(), M = m.M();
      a3n.resize(a3n.size() + 3 * N);
      a2m.resize(a2m.size() + 2 * M);
      aipp.resize(aipp.size() + N * N);
      alg.resize(alg.size() + 2 * M * N);
      alb.resize(alb.size() + M * M);
    }
    const int jl = cr.run().RunTotals.JLPGB, nc = cr.run().RunTotals.JNCON;
    std::vector<double> fixed;
    for (auto& m : cr.models) {
      auto f = m.fixed();
      fixed.insert(fixed.end(), f.begin(), f.end() - 1);
    }
    fixed_total = static_cast<int>(fixed.size());
    // Free values 1..JLPGB (as estimated: XOLD), then the fixed values.
    x.assign(jl, -1.0);
    x.insert(x.end(), fixed.begin(), fixed.end());
    for (int i = 1; i <= jl; ++i) xold.push_back(i);
    for (int i = 1; i <= jl + nc; ++i) {
      v1.push_back(static_cast<float>(i));
      v2.push_back(static_cast<float>(-i));
    }
    for (int i = 1; i <= jl; ++i) {
      cr.pmin[i - 1] = static_cast<float>(i);
      cr.pmax[i - 1] = static_cast<float>(100 + i);
    }
    map.assign(jl + 1, -7);
  }
  int drop(std::vector<std::int32_t> list) {
    std::int32_t dropped = -1;
    list.push_back(0);
    DOELIM(cr.run(), codes.data(),
           EliminatedVectors{x.data(), xold.data(), v1.data(), v2.data(), cr.pmin.data(), cr.pmax.data()},
           ConstraintMatrix{cr.ce.data(), cr.csa.data()},
           RunIndexLists{a3n.data(), a2m.data(), aipp.data(), alg.data(), alb.data()}, map.data(),
           list.data(), static_cast<int>(list.size()) - 1, cr.lists.data(), dropped);
    return dropped;
  }
};

TEST(ParameterElimination, IndexMapRenumbersTheKeptParameters) {
  const std::int32_t drop[] = {2, 5, 5};
  std::int32_t map[6] = {};
  int nnew = 0;
  INDXIT(3, drop, 6, nnew, map);
  EXPECT_EQ(nnew, 4);
  EXPECT_EQ(std::vector<int>(map, map + 6), (std::vector<int>{1, 0, 2, 3, 0, 4}));
}

TEST(ParameterElimination, GroupOneDropLowersGroupTwoAndKeepsRowsOnTheirKeptColumns) {
  ConstraintRun cr;
  test::GroupModel g1 = test::d10_model();
  g1.gamma(1, 1, 2.0, false);  // a fixed value, which moves down with the free vector
  cr.add(g1, test::d10_lists());
  cr.add(test::d10_model(), test::d10_lists());
  cr.build(3, 2);
  // Run indices: group 1 1-6, group 2 7-12; (V2,F1) is 5 and 11, (V3,F1) 6 and 12.
  int K = 0;
  Statements s{"(1,V2,F1)=0.5;", "(1,V2,F1)-(2,V2,F1)=0;", "(1,V3,F1)-(2,V3,F1)=0;"};
  EICON(cr.run(), ConstraintMatrix{cr.ce.data(), cr.csa.data()}, 0, K, cr.keys.data(),
        StatementTexts{s.count(), s.lengths.data(), s.text.data()}, cr.lists.data(), LabelList{});
  ASSERT_EQ(cr.run().NERR, 0);
  Elimination e(cr);
  ASSERT_EQ(e.fixed_total, 1);
  EXPECT_EQ(e.drop({5}), 1);

  zav::Run& run = cr.run();
  EXPECT_EQ(run.RunTotals.JLPGB, 11);
  EXPECT_EQ(run.RunTotals.JNCON, 2);
  EXPECT_EQ(run.EliminatedConstraints, 1);
  const std::vector<int> kept = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
  for (int i = 1; i <= 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(e.x[i - 1], kept[i - 1]);
    EXPECT_EQ(e.v1[i - 1], kept[i - 1]);
    EXPECT_EQ(e.v2[i - 1], -kept[i - 1]);
    EXPECT_EQ(cr.pmin[i - 1], kept[i - 1]);
    EXPECT_EQ(cr.pmax[i - 1], 100 + kept[i - 1]);
  }
  EXPECT_EQ(e.x[11], 2.0);  // the fixed value
  // The row that named only the dropped parameter goes; a - b = 0 with a
  // dropped stays as -b = 0; the row between kept parameters is renumbered.
  std::vector<float> row1(cr.ce.begin(), cr.ce.begin() + 11), row2(cr.ce.begin() + 11, cr.ce.begin() + 22);
  std::vector<float> want1(11, 0.0f), want2(11, 0.0f);
  want1[10 - 1] = -1.0f;
  want2[5 - 1] = 1.0f;
  want2[11 - 1] = -1.0f;
  EXPECT_EQ(row1, want1);
  EXPECT_EQ(row2, want2);
  // The rows' entries of the two vectors move with them (old rows 2, 3).
  EXPECT_EQ(e.v1[11], 12 + 2);
  EXPECT_EQ(e.v1[12], 12 + 3);
  EXPECT_EQ(e.v2[12], -(12 + 3));

  // Codes: group 1's (V2,F1) is a fixed zero and (V3,F1) its first Gamma
  // parameter; group 2 keeps its numbering within its matrices.
  const int isg1 = 10;  // ISP of group 1 holds N2 = 10 codes
  EXPECT_EQ(e.codes[isg1 + 1], 0);
  EXPECT_EQ(e.codes[isg1 + 2], 1);
  EXPECT_EQ(e.codes[isg1 + 0], -2);
  const int isg2 = 10 + 12 + 9 + 10;
  EXPECT_EQ(e.codes[isg2 + 1], 1);
  EXPECT_EQ(e.codes[isg2 + 2], 2);
  const std::int32_t* c1 = run.GroupCounts[0];
  const std::int32_t* c2 = run.GroupCounts[1];
  EXPECT_EQ(c1[GC_NFPHI - 1], 4);
  EXPECT_EQ(c1[GC_NFGAM - 1], 1);
  EXPECT_EQ(c1[GC_NFREE - 1], 5);
  EXPECT_EQ(c1[GC_LGAM - 1], 5);
  EXPECT_EQ(c2[GC_NFREE - 1], 6);
  EXPECT_EQ(c2[GC_LGAM - 1], 6);
  // Gamma's column lists by rows, group 2's slice right after group 1's
  // new one (2 LGAM entries).
  EXPECT_EQ(std::vector<int>(e.alg.begin(), e.alg.begin() + 5), (std::vector<int>{1, 2, 3, 1, 4}));
  EXPECT_EQ(std::vector<int>(e.alg.begin() + 10, e.alg.begin() + 16), (std::vector<int>{1, 2, 1, 3, 1, 4}));
}

TEST(ParameterElimination, DroppingTheOnlyBetaParameter) {
  // V1 = E1, V2 = *V1 + E2: parameters 1, 2 the E variances, 3 the Beta.
  test::GroupModel g(2, 0, 0, 0, 2, 0);
  g.phi(1, 1, 1.0).phi(2, 2, 1.0).gamma(1, 1, 1.0, false).gamma(2, 2, 1.0, false).beta(2, 1, 0.5);
  ConstraintRun cr;
  cr.add(g, {{1, 2}, {}, {}, {}, {1, 2}, {}});
  cr.build(0, 1);
  test::CurrentGroup before(cr.run(), cr.models[0]);
  ASSERT_EQ(cr.run().GroupCounts[0][GC_BOFFD - 1], 1);
  cr.make_current(1);
  Elimination e(cr);
  EXPECT_EQ(e.drop({3}), 1);
  EXPECT_EQ(cr.run().RunTotals.JLPGB, 2);
  const int isb = 3 + 4;
  EXPECT_EQ(e.codes[isb + 1], 0);  // (2,1)
  EXPECT_EQ(e.codes[isb + 0], -1);
  EXPECT_EQ(cr.run().GroupCounts[0][GC_NFBET - 1], 0);
  EXPECT_EQ(cr.run().GroupCounts[0][GC_BOFFD - 1], 0);
}

TEST(ParameterElimination, EmptyDropListChangesNothing) {
  ConstraintRun cr;
  cr.add(test::d10_model(), test::d10_lists());
  cr.build(0, 1);
  Elimination e(cr);
  const auto codes = e.codes;
  EXPECT_EQ(e.drop({}), 0);
  EXPECT_EQ(cr.run().RunTotals.JLPGB, 6);
  EXPECT_EQ(e.codes, codes);
  EXPECT_EQ(e.x[0], -1.0);
}

}  // namespace
}  // namespace zav
