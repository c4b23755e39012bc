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
//
// The step's decision on that derivative, on one equality (NHNG = 1,
// DELMIN 1E-6) at HS 71's last iterate: SCF = 1, FX = 17.014, PSI = 5E-15,
// so the negligible bound is 2.3E-14 (17.014 + 5E-15 + 1) = 4.1432E-13 by
// hand. Within it, either sign finishes when the subproblem was solved
// (QPTERM >= 0): OPTITE 2, STPRES 1 when UPSI <= 1E-6, else OPTITE -1,
// STPRES -1. After a failed QP (QPTERM < 0) a non-negative one stays "no
// descent" (STPRES -2). Below minus the bound D is searched along.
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

struct Decision {
  const char* name;
  double dirder;
  int qpterm;
  double upsi;
  bool search;
  double stpres;
  float optite;
};

TEST(Donlp2DirectionCheck, StepDecisionOnTheDerivative) {
  const float untouched = 99.0f;
  const Decision cases[] = {
      {"rounding-level rise after the working-set step", 3.84e-15, 0, 7.1e-15, false, 1.0, 2.0f},
      {"rounding-level rise after a solved QP", 3.84e-15, 1, 7.1e-15, false, 1.0, 2.0f},
      {"rounding-level rise, infeasible", 3.84e-15, 0, 1e-3, false, -1.0, -1.0f},
      {"zero after the working-set step", 0.0, 0, 7.1e-15, false, 1.0, 2.0f},
      {"rise just inside the bound", 4.1e-13, 0, 7.1e-15, false, 1.0, 2.0f},
      {"rise just beyond the bound", 4.2e-13, 0, 7.1e-15, false, -2.0, untouched},
      {"rounding-level rise after a failed QP", 3.84e-15, -1, 7.1e-15, false, -2.0, untouched},
      {"zero direction of a failed QP", 0.0, -1, 7.1e-15, false, -2.0, untouched},
      {"rounding-level rise after a QP ended with -2", 3.84e-15, -2, 7.1e-15, false, -2.0, untouched},
      {"rounding-level fall after a failed QP", -3.84e-15, -1, 7.1e-15, false, 1.0, 2.0f},
      {"fall just beyond the bound", -4.2e-13, 0, 7.1e-15, true, 5.0, untouched},
  };
  for (const Decision& c : cases) {
    SCOPED_TRACE(c.name);
    zav::Run run;
    OptimizerState& o = optimizer_records(run, 2, 1);
    o8_zav_settings(o, 2, 1, 0);
    O8ST(o);
    o.SILENT = true;
    o.DELMIN = 1e-6;
    o.SCF = 1.0;
    o.FX = 17.014;
    o.PSI = 5e-15;
    o.UPSI = c.upsi;
    o.QPTERM = c.qpterm;
    o.DIRDER = c.dirder;
    o.OPTITE = untouched;
    o.STPRES = 5.0;
    o.SIG = 0.5;
    EXPECT_EQ(o8_direction_test(o), c.search);
    EXPECT_EQ(o.STPRES, c.stpres);
    EXPECT_EQ(o.OPTITE, c.optite);
    EXPECT_EQ(o.SIG, c.search ? 0.5 : 0.0);
  }
}

}  // namespace
}  // namespace zav
