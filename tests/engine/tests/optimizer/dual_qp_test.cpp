// The dual QP solver on states built by hand. The subproblem over the
// slacks xi (one per working-set entry) and the step d,
//   min TAUQP sum(xi) + 1/2 c2 |xi|^2 + GRADF^T d + 1/2 d^T A^T A d
//   s.t. sigma_i xi_i + GRES_i^T d + RES_i = 0    (equalities; sigma_i = -1
//                                                   when RES_i > 0, else 1)
//        xi_k + GRES_k^T d + RES_k >= 0, xi >= 0    (inequalities)
// with c2 = sum_{i<=j} A(i,j)^2 / N, has a solution whatever the
// constraints. Its KKT conditions are checked directly: for the step,
// GRADF + A^T A d = sum U_c GRES_c; for each slack the bound's multiplier
// v_k = TAUQP + c2 xi_k - sigma_k U_c must be >= 0 with v_k xi_k = 0; the
// constraints hold; inequality multipliers are >= 0 and vanish off their
// constraint.
//
// The hand-solvable case, x1 - 1 >= 0 at d = 0 with A = I, GRADF = 0 and
// TAUQP = 2: min 2 xi + 1/2 xi^2 + 1/2 |d|^2 s.t. xi + d1 - 1 >= 0,
// xi >= 0. By its KKT conditions (d1 - u = 0, 2 + xi - u - v = 0) the
// solution is d = (1, 0), xi = 0 with multiplier u = 1 (v = 1).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/nonlinear.h"
#include "tests/optimizer/optimizer.h"

namespace zav {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A reproducible uniform stream on (-1, 1) (a 64-bit LCG), so that the
// random states do not depend on the standard library's distributions.
struct Stream {
  std::uint64_t s;
  double next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / 9007199254740992.0 * 2.0 - 1.0;
  }
};

// One working-set state: N, the factor A (upper triangle, column-major
// N x N), NH equalities then the inequalities, all in the working set,
// their gradients (column per constraint) and values, the objective
// gradient and the slack price.
struct QpState {
  std::string name;
  int n = 0, nh = 0, ng = 0;
  std::vector<double> a, gres, res, gradf;
  double tauqp = 1.0;
  // Every coordinate of the current point: far from the origin, so that the
  // step bound never cuts D.
  double x = 10.0;
};

struct QpResult {
  int qpterm = 0, qpadd = 0;
  double tauqp = 0.0, c2 = 0.0, dirder = 0.0;
  std::vector<double> d, xi, u, a;  // xi and u by constraint
  std::vector<int> qpwset;          // the working set recorded at a dependent inequality
};

QpResult solve(const QpState& st) {
  Run run;
  OptimizerProblem seam;
  seam.EF = [](const double*) { return 0.0; };
  seam.EGRADF = [n = st.n](const double*, double* g) {
    for (int j = 0; j < n; ++j) g[j] = 0.0;
  };
  const int m = st.nh + st.ng;
  OptimizerState& o = optimizer_records(run, st.n, m);
  o8_zav_settings(o, st.n, st.nh, st.ng);
  o.problem = &seam;
  O8ST(o);
  o.NSTEP = 1;
  o.NR = m;
  o.NHNGQ = m;
  double upsi = 0.0;
  for (int c = 1; c <= m; ++c) {
    o.ACTLST[at(c)] = c;
    o.BINDS[at(c)] = 1;
    double norm = 0.0;
    for (int j = 1; j <= st.n; ++j) {
      o.GRES(j, c) = st.gres[at((c - 1) * st.n + j - 1)];
      norm += o.GRES(j, c) * o.GRES(j, c);
    }
    o.GRESN[at(c)] = std::max(1.0, std::sqrt(norm));
    o.RES[at(c)] = o.RESBEG[at(c)] = st.res[at(c - 1)];
    o.SCALRES[at(c)] = 1.0;
    upsi += c <= st.nh ? std::fabs(st.res[at(c - 1)]) : std::max(0.0, -st.res[at(c - 1)]);
  }
  o.UPSI = upsi;
  o.TAUQP = st.tauqp;
  for (int i = 1; i <= st.n; ++i)
    for (int j = 1; j <= st.n; ++j) o.A(i, j) = st.a[at((j - 1) * st.n + i - 1)];
  for (int j = 1; j <= st.n; ++j) {
    o.GRADF[at(j)] = st.gradf[at(j - 1)];
    o.X[at(j)] = st.x;
    o.D0[at(j)] = 0.0;
  }
  o.QPADD = 0;
  o.QPWSET[0] = 0;
  O8QPDU(o);
  QpResult r;
  r.qpterm = o.QPTERM;
  r.qpadd = o.QPADD;
  r.tauqp = o.TAUQP;
  r.dirder = o.DIRDER;
  for (int k = 1; k <= o.QPWSET[0]; ++k) r.qpwset.push_back(o.QPWSET[at(k)]);
  double c2 = 0.0;
  for (int j = 1; j <= st.n; ++j)
    for (int i = 1; i <= j; ++i) c2 += o.A(i, j) * o.A(i, j);
  r.c2 = c2 / st.n;
  for (int j = 1; j <= st.n; ++j) r.d.push_back(o.D[at(j)]);
  for (int c = 1; c <= m; ++c) {
    r.xi.push_back(o.QPVEC[at(c)]);
    r.u.push_back(o.U[at(c)]);
  }
  for (int j = 1; j <= st.n; ++j)
    for (int i = 1; i <= st.n; ++i) r.a.push_back(o.A(i, j));
  return r;
}

// The KKT conditions of the slack-relaxed QP at the returned solution.
void expect_kkt(const QpState& st, const QpResult& r, double tol) {
  const int n = st.n, m = st.nh + st.ng;
  auto A = [&](int i, int j) { return r.a[at((j - 1) * n + i - 1)]; };
  auto G = [&](int j, int c) { return st.gres[at((c - 1) * n + j - 1)]; };
  // Stationarity in d: GRADF + A^T A d - sum U_c GRES_c = 0.
  std::vector<double> ad(at(n), 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) ad[at(i - 1)] += A(i, j) * r.d[at(j - 1)];
  for (int k = 1; k <= n; ++k) {
    double g = st.gradf[at(k - 1)];
    for (int i = 1; i <= k; ++i) g += A(i, k) * ad[at(i - 1)];
    for (int c = 1; c <= m; ++c) g -= r.u[at(c - 1)] * G(k, c);
    EXPECT_NEAR(g, 0.0, tol) << st.name << ": stationarity in d" << k;
  }
  for (int c = 1; c <= m; ++c) {
    const bool equality = c <= st.nh;
    const double sigma = equality && st.res[at(c - 1)] > 0.0 ? -1.0 : 1.0;
    const double xi = r.xi[at(c - 1)], u = r.u[at(c - 1)];
    double value = sigma * xi + st.res[at(c - 1)];
    for (int j = 1; j <= n; ++j) value += G(j, c) * r.d[at(j - 1)];
    const double v = r.tauqp + r.c2 * xi - sigma * u;
    EXPECT_GE(xi, -tol) << st.name << ": slack " << c;
    EXPECT_GE(v, -tol) << st.name << ": slack bound multiplier " << c;
    EXPECT_NEAR(v * xi, 0.0, tol) << st.name << ": slack complementarity " << c;
    if (equality) {
      EXPECT_NEAR(value, 0.0, tol) << st.name << ": equality " << c;
    } else {
      EXPECT_GE(value, -tol) << st.name << ": inequality " << c;
      EXPECT_GE(u, -tol) << st.name << ": multiplier " << c;
      EXPECT_NEAR(u * value, 0.0, tol) << st.name << ": complementarity " << c;
    }
  }
}

// A random state: A the identity or a random upper triangle with diagonal
// in [0.5, 1.5], gradients and values in (-1, 1) (an inequality value made
// negative, i.e. violated, with probability one half).
QpState random_state(const std::string& name, std::uint64_t seed, int n, int nh, int ng, bool identity) {
  Stream s{seed};
  QpState st;
  st.name = name;
  st.n = n;
  st.nh = nh;
  st.ng = ng;
  st.a.assign(at(n * n), 0.0);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i)
      st.a[at((j - 1) * n + i - 1)] =
          identity ? (i == j ? 1.0 : 0.0) : (i == j ? 1.0 + 0.5 * s.next() : s.next());
  for (int k = 0; k < (nh + ng) * n; ++k) st.gres.push_back(s.next());
  for (int c = 0; c < nh + ng; ++c) st.res.push_back(s.next());
  for (int j = 0; j < n; ++j) st.gradf.push_back(0.5 * s.next());
  st.tauqp = 1.0 + std::fabs(s.next());
  return st;
}

TEST(Donlp2DualQp, HandSolvableInequalityMeetsItsKktSolution) {
  QpState st;
  st.name = "hand";
  st.n = 2;
  st.ng = 1;
  st.a = {1.0, 0.0, 0.0, 1.0};
  st.gres = {1.0, 0.0};
  st.res = {-1.0};
  st.gradf = {0.0, 0.0};
  st.tauqp = 2.0;
  const QpResult r = solve(st);
  EXPECT_EQ(r.qpterm, 1);
  EXPECT_NEAR(r.d[0], 1.0, 1e-10);
  EXPECT_NEAR(r.d[1], 0.0, 1e-10);
  EXPECT_NEAR(r.xi[0], 0.0, 1e-10);
  EXPECT_NEAR(r.u[0], 1.0, 1e-10);
  EXPECT_EQ(r.tauqp, 2.0);  // accepted at the first price
  EXPECT_LT(r.dirder, 0.0);
  expect_kkt(st, r, 1e-10);
}

// Parallel normals (degenerate working sets), A = I, GRADF = 0, TAUQP = 2
// (c2 = 1). Both have the KKT solution d = (1, 0), all slacks 0:
// - d1 - 1 >= 0 and 2 d1 - 1.5 >= 0: the second enters first (it is the
//   more violated), the first then depends on it in the step space and the
//   second leaves; U = (1, 0) (d1 = u1 + 2 u2 with the second inactive);
// - the equality d1 - 1 = 0 with d1 - 0.5 >= 0: U = (1, 0).
TEST(Donlp2DualQp, ParallelNormalsMeetTheirKktSolution) {
  struct Case {
    std::string name;
    int nh, ng;
    std::vector<double> gres, res;
  };
  const Case cases[] = {{"two parallel inequalities", 0, 2, {1.0, 0.0, 2.0, 0.0}, {-1.0, -1.5}},
                        {"equality beside a parallel inequality", 1, 1, {1.0, 0.0, 1.0, 0.0}, {-1.0, -0.5}}};
  for (const Case& c : cases) {
    QpState st;
    st.name = c.name;
    st.n = 2;
    st.nh = c.nh;
    st.ng = c.ng;
    st.a = {1.0, 0.0, 0.0, 1.0};
    st.gres = c.gres;
    st.res = c.res;
    st.gradf = {0.0, 0.0};
    st.tauqp = 2.0;
    const QpResult r = solve(st);
    ASSERT_EQ(r.qpterm, 1) << c.name;
    EXPECT_NEAR(r.d[0], 1.0, 1e-10) << c.name;
    EXPECT_NEAR(r.d[1], 0.0, 1e-10) << c.name;
    EXPECT_NEAR(r.u[0], 1.0, 1e-10) << c.name;
    EXPECT_NEAR(r.u[1], 0.0, 1e-10) << c.name;
    expect_kkt(st, r, 1e-10);
  }
}

// A dependent inequality found after a drop since the last restart, so
// that the solver must return to the restart's whole state (labels,
// multipliers, point, the factors J and Rq, the constraint values). N = 2,
// A = 2^-20 I (c2 = 2^-40, so slacks and step alike have metric gain
// 2^20), GRADF = (-2^-20, 0), TAUQP = 1:
//   constraint 1: equality 16 d2 - 2^20 = 0 (sigma +1; its normal, large
//                 against the others, sets rnorm/rlow = 16)
//   constraint 2: equality 2^-52 d1 + 1.6e-10 = 0 (sigma -1)
//   constraint 3: inequality -d1 - 2^20 >= 0
//   constraint 4: inequality d2 - 65536.00000000003 >= 0
// The solver's labels: slack bounds 1-4, equalities -5 and -6,
// inequalities 5 (constraint 3) and 6 (constraint 4); NQ = 6. The path:
// - the equality phase drops slack bound 2 (constraint 2's multiplier
//   reaches -TAUQP); inequality 5 enters with a full step, and the
//   restart then has six labels 1, 3, 4, -5, -6, 5 active (the vertex
//   d = (-2^20, 2^16)), where xi_2 = 2^-52 (-2^20) + 1.6e-10 = -7.28e-11
//   and inequality 6 is at -2.9e-11;
// - slack bound 2 enters. In the full working set its normal is
//   -n(-6) - 2^-52 n(5) + 2^-52 e_3: the only positive coefficient
//   among the inequalities is slack bound 3's 2^-52, so the dual step
//   drops slack bound 3; what is left of the normal, 2^-52 times the
//   free direction, has |J2^T n| below EPS rnorm but a step |z| above
//   tiny rnorm, so the full step ends in the dependence test: dependent
//   after a drop;
// - back at the restart, inequality 6 enters from the restored factor
//   (dropping slack bound 4 and taking its value into xi_4), and slack
//   bound 2, again dependent after the same drop, stays excluded.
// The solution by hand: constraints 1 and 3 hold with zero slack, so
// d = (-2^20, 2^16); constraint 2 takes its value into xi_2 = -2^-32 +
// 1.6e-10 (a violation below the 1e-10 of the KKT check: the normal's
// lever on d is 2^-52) and constraint 4 into xi_4 = 65536.00000000003 -
// 65536. Stationarity in d1 gives U_3 = 2^-19 + 2^-52 U_2; slack 2 free
// gives U_2 = -(TAUQP + c2 xi_2); slack 4 free gives U_4 = TAUQP + c2 xi_4;
// stationarity in d2 gives U_1 = (2^-24 - U_4) / 16. Restoring only the
// labels of the current positions (q and the factors left as they were)
// loses U_3; restoring the labels but not J and Rq makes inequality 6's
// entry fail as infeasible.
TEST(Donlp2DualQp, DependentInequalityAfterADropReturnsToTheWholeRestartState) {
  const double a = std::ldexp(1.0, -20), res4 = -65536.00000000003;
  QpState st;
  st.name = "dependent after a drop";
  st.n = 2;
  st.nh = 2;
  st.ng = 2;
  st.a = {a, 0.0, 0.0, a};
  st.gres = {0.0, 16.0, std::ldexp(1.0, -52), 0.0, -1.0, 0.0, 0.0, 1.0};
  st.res = {-std::ldexp(1.0, 20), 1.6e-10, -std::ldexp(1.0, 20), res4};
  st.gradf = {-a, 0.0};
  st.tauqp = 1.0;
  st.x = 1e9;
  const QpResult r = solve(st);
  ASSERT_EQ(r.qpterm, 1);
  // The probes step 28 sets: the dependent label and the working set at
  // that moment, which lacks slack bound 3 (active at the restart and in
  // the solution below: xi_3 = 0 with multiplier TAUQP - U_3 > 0).
  EXPECT_EQ(r.qpadd, 2);
  EXPECT_EQ(r.qpwset, (std::vector<int>{1, -5, -6, 5, 6}));
  const double c2 = std::ldexp(1.0, -40);
  const double xi2 = -std::ldexp(1.0, -32) + 1.6e-10, xi4 = -(65536.0 + res4);
  const double u2 = -(1.0 + c2 * xi2), u4 = 1.0 + c2 * xi4;
  EXPECT_EQ(r.tauqp, 1.0);
  EXPECT_NEAR(r.d[0], -std::ldexp(1.0, 20), 1e-6);
  EXPECT_NEAR(r.d[1], std::ldexp(1.0, 16), 1e-8);
  const double xi[] = {0.0, xi2, 0.0, xi4};
  const double u[] = {(std::ldexp(1.0, -24) - u4) / 16.0, u2, std::ldexp(1.0, -19) + std::ldexp(u2, -52), u4};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(r.xi[at(c)], xi[c], 1e-15) << "slack " << c + 1;
    EXPECT_NEAR(r.u[at(c)], u[c], 1e-14) << "multiplier " << c + 1;
  }
  expect_kkt(st, r, 1e-10);
}

// Fixed-seed random states, N = 2 to 4, one to three working-set
// constraints, equalities and inequalities mixed.
TEST(Donlp2DualQp, RandomStatesMeetTheKktConditions) {
  struct Shape {
    int n, nh, ng;
    bool identity;
  };
  const Shape shapes[] = {{2, 0, 1, true},  {2, 1, 1, false}, {3, 0, 3, false}, {3, 1, 2, true},
                          {4, 2, 1, false}, {4, 0, 2, false}, {3, 3, 0, false}};
  int solved = 0;
  for (const Shape& sh : shapes) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
      const std::string name = "N" + std::to_string(sh.n) + " NH" + std::to_string(sh.nh) + " NG" +
                               std::to_string(sh.ng) + " seed " + std::to_string(seed);
      const QpState st = random_state(name, seed * 7919 + static_cast<std::uint64_t>(sh.n * 31 + sh.nh), sh.n,
                                      sh.nh, sh.ng, sh.identity);
      const QpResult r = solve(st);
      ASSERT_EQ(r.qpterm, 1) << name;
      expect_kkt(st, r, 1e-10);
      ++solved;
    }
  }
  EXPECT_EQ(solved, 56);
}

}  // namespace
}  // namespace zav
