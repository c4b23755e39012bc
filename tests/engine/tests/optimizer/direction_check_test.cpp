// The directional derivative of the exact penalty function,
//   SCF f + sum over equalities w |h| + sum over inequalities w max(0, -g),
// along D, on one constraint at a time. Every case has SCF = 1,
// grad f = (1, 0), D = (-2, 3) (so SCF grad f^T D = -2), the constraint's
// weight w = 0.5 and gradient (0, s) with s = +1 or -1, so that
// t = w grad c^T D = 1.5 s. By hand, from the penalty's one-sided
// derivative at the constraint's value:
//   equality h < 0: -2 - t; h > 0: -2 + t; h zero to rounding (|h| / |grad
//   h| <= 2.3E-13): -2 + |t|, a move that restores a rounding-level
//   residual counts as raising the penalty;
//   working-set inequality g zero to rounding: -2 - min(0, t); violated
//   (g = -1): -2 - min(t, -g w) for t > 0, -2 - t otherwise; clearly
//   satisfied, or outside the working set: -2.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/nonlinear.h"
#include "tests/optimizer/optimizer.h"

namespace zav {
namespace {

struct Case {
  const char* name;
  bool equality;
  int binds;
  double res, s, dirder;
};

TEST(Donlp2DirectionCheck, PenaltyDerivativeByConstraintState) {
  const Case cases[] = {
      {"equality below", true, 1, -1e-3, 1.0, -3.5},
      {"equality below, falling", true, 1, -1e-3, -1.0, -0.5},
      {"equality above", true, 1, 1e-3, 1.0, -0.5},
      {"equality above, falling", true, 1, 1e-3, -1.0, -3.5},
      {"equality at rounding, restored", true, 1, -7.105e-15, 1.0, -0.5},
      {"equality at rounding, falling", true, 1, -7.105e-15, -1.0, -0.5},
      {"inequality at rounding, rising", false, 1, 1e-14, 1.0, -2.0},
      {"inequality at rounding, falling", false, 1, 1e-14, -1.0, -0.5},
      {"violated inequality, rising", false, 1, -1.0, 1.0, -2.5},
      {"violated inequality, falling", false, 1, -1.0, -1.0, -0.5},
      {"satisfied inequality", false, 1, 1.0, -1.0, -2.0},
      {"inequality outside the working set", false, 0, -1.0, -1.0, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zav::Run run;
    const int nh = c.equality ? 1 : 0, ng = c.equality ? 0 : 1;
    OptimizerState& o = optimizer_records(run, 2, 1);
    o8_zav_settings(o, 2, nh, ng);
    O8ST(o);
    o.SCF = 1.0;
    o.GRADF[1] = 1.0;
    o.GRADF[2] = 0.0;
    o.D[1] = -2.0;
    o.D[2] = 3.0;
    o.GRES(1, 1) = 0.0;
    o.GRES(2, 1) = c.s;
    o.GRESN[1] = 1.0;
    o.RES[1] = c.res;
    o.SCALRES[1] = 0.5;
    o.BINDS[1] = c.binds;
    O8DIRD(o);
    EXPECT_DOUBLE_EQ(o.DIRDER, c.dirder);
  }
}

}  // namespace
}  // namespace zav
