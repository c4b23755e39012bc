// The dual QP solver on a state built by hand: one violated inequality
// x1 - 1 >= 0 at d = 0 with the identity as factor, no objective gradient
// and slack price 2. The subproblem
//   min 2 xi + 1/2 xi^2 + 1/2 |d|^2  s.t.  xi + d1 - 1 >= 0, xi >= 0
// has, by its KKT conditions (d1 - u = 0, 2 + xi - u - v = 0), the
// solution d = (1, 0), xi = 0 with multiplier u = 1 (and v = 1 on xi >= 0).
#include <gtest/gtest.h>

#include "tests/nonlinear.h"
#include "tests/optimizer/optimizer.h"

namespace zav {
namespace {

TEST(Donlp2DualQp, HandSolvableInequalityMeetsItsKktSolution) {
  zav::Run run;
  OptimizerProblem seam;
  seam.EF = [](const double*) { return 0.0; };
  seam.EGRADF = [](const double*, double* g) { g[0] = g[1] = 0.0; };
  seam.EG = [](int, const double* x) { return x[0] - 1.0; };
  OptimizerState& o = optimizer_records(run, 2, 1);
  o8_zav_settings(o, 2, 0, 1);
  o.problem = &seam;
  O8ST(o);
  // The working set: inequality 1, binding and violated by 1.
  o.NSTEP = 1;
  o.NR = 1;
  o.ACTLST[1] = 1;
  o.BINDS[1] = 1;
  o.GRES(1, 1) = 1.0;
  o.GRES(2, 1) = 0.0;
  o.GRESN[1] = 1.0;
  o.RES[1] = o.RESBEG[1] = -1.0;
  o.UPSI = 1.0;
  o.TAUQP = 2.0;
  for (int j = 1; j <= 2; ++j) {
    o.GRADF[static_cast<std::size_t>(j)] = 0.0;
    o.X[static_cast<std::size_t>(j)] = 0.0;
    o.D0[static_cast<std::size_t>(j)] = 0.0;
  }
  O8QPDU(o);
  EXPECT_EQ(o.QPTERM, 1);
  EXPECT_NEAR(o.D[1], 1.0, 1e-10);
  EXPECT_NEAR(o.D[2], 0.0, 1e-10);
  EXPECT_NEAR(o.QPVEC[1], 0.0, 1e-10);  // the slack
  EXPECT_NEAR(o.U[1], 1.0, 1e-10);
  EXPECT_EQ(o.TAUQP, 2.0);  // accepted at the first price
  EXPECT_LT(o.DIRDER, 0.0);
}

}  // namespace
}  // namespace zav
