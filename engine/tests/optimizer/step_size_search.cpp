// O8UNIM, O8EVAL, O8SAVE, O8REST, O8SMAX: the step size along the arc
// X + SIG (D + SIG DD), projected on the bounds, for the exact penalty
// function PHI = SCF f + PSI. Backtracking with safeguarded quadratic
// interpolation and an Armijo test (with a nonmonotone reference of the
// last three iterates near convergence), extrapolation up to SMAX, and
// constraints evaluated before the objective so that a hopeless trial is
// rejected before f is computed.
#include <algorithm>
#include <cmath>

#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

// Shrink factor for trial n. It is both the plain reduction after a failed trial and the lower
// limit for a computed step. Starting from 1, three failures in a row give 0.5, 0.125 and 0.0125.
double step_factor(int n) { return n == 1 ? 0.5 : (n == 2 ? 0.25 : 0.1); }

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// SMAX is the step beyond which the projected point stops moving along D, so the largest distance
// to a bound counts, not the smallest. Distances of 1 and 3 give 3. One component free to move
// without a bound makes it SIGLA.
void O8SMAX(OptimizerState& o) {
  bool limited = true;
  for (int j = 1; j <= o.N; ++j) {
    const double d = o.D[at(j)];
    if (!(d == 0.0 || (d < 0.0 && o.HASLOW[at(j)]) || (d > 0.0 && o.HASUPP[at(j)]))) {
      limited = false;
      break;
    }
  }
  if (!limited) {
    o.SMAX = o.SIGLA;
    return;
  }
  o.SMAX = o.SIGSM;
  for (int j = 1; j <= o.N; ++j) {
    const double d = o.D[at(j)], x = o.X[at(j)];
    if (d < 0.0 && o.HASLOW[at(j)]) {
      // Comparing products before dividing keeps a tiny d from giving a huge or overflowing
      // quotient.
      if (-d * o.SIGLA >= x - o.XLOW[at(j)])
        o.SMAX = std::max(o.SMAX, (x - o.XLOW[at(j)]) / (-d));
      else
        o.SMAX = o.SIGLA;
    } else if (d > 0.0 && o.HASUPP[at(j)]) {
      if (d * o.SIGLA >= o.XUPP[at(j)] - x)
        o.SMAX = std::max(o.SMAX, (o.XUPP[at(j)] - x) / d);
      else
        o.SMAX = o.SIGLA;
    }
  }
  o.SMAX = std::min(o.SIGLA, o.SMAX);
}

void O8EVAL(OptimizerState& o, double sig, double& sigcut, bool& reject, bool& error) {
  o.SIG = sig;
  for (int j = 1; j <= o.N; ++j) {
    double t = o.X[at(j)] + o.SIG * (o.D[at(j)] + o.SIG * o.DD[at(j)]);
    // Projecting each component separately bends the path along the bounds, so XTRY - X need not
    // be a multiple of D.
    if (o.HASLOW[at(j)]) t = std::max(t, o.XLOW[at(j)]);
    if (o.HASUPP[at(j)]) t = std::min(t, o.XUPP[at(j)]);
    o.XTRY[at(j)] = t;
  }
  reject = error = false;
  // Stays equal to SIG unless a constraint changes sign; O8UNIM tests sigcut < SIG to detect that.
  sigcut = o.SIG;
  o.UPSITRY = o.PSITRY = 0.0;
  for (int l = 1; l <= o.NHNG; ++l) {
    const int i = o.RESORD[at(l)];
    o.EVALERR[at(i)] = 0;
    double v = 0.0;
    if (i > o.NH) {
      o.RESTRY[at(i)] = ESG(o, i - o.NH, o.XTRY);
      if (o.EVALERR[at(i)]) {
        error = true;
        return;
      }
      // Each constraint is listed once per search.
      if (o.RESTRY[at(i)] < -o.DELMIN && o.BINDS[at(i)] == 0) {
        bool listed = false;
        for (int k = 1; k <= o.HITLST[0]; ++k) listed = listed || o.HITLST[at(k)] == i;
        if (!listed) o.HITLST[at(++o.HITLST[0])] = i;
      }
      v = std::max(0.0, -o.RESTRY[at(i)]);
    } else {
      o.RESTRY[at(i)] = ESH(o, i, o.XTRY);
      if (o.EVALERR[at(i)]) {
        error = true;
        return;
      }
      v = std::fabs(o.RESTRY[at(i)]);
    }
    o.UPSITRY += v;
    // The terms are nonnegative, so a partial sum above TAU0 can't recover. This return and the
    // error returns leave PHITRY unset for this trial, so callers must check both flags before
    // reading it.
    if (o.UPSITRY > o.TAU0 && o.PHASE != -1) {
      reject = true;
      return;
    }
    o.PSITRY += v * o.SCALRES[at(i)];
    const double r = o.RES[at(i)], rt = o.RESTRY[at(i)];
    // A sign change between X and the trial puts a zero between them, estimated by the secant.
    // With SIG = 1, r = 0.2 and rt = -0.3 it lies at 0.4.
    if (r * rt < 0.0 && o.SIG <= 1.0 &&
        (o.BINDS[at(i)] == 0 || (o.BINDS[at(i)] == 1 && (std::fabs(r) / o.GRESN[at(i)] >= 2.3e-13 ||
                                                         std::fabs(rt) / o.GRESN[at(i)] >= 2.3e-13))))
      sigcut = std::min(sigcut, o.SIG * r / (r - rt));
  }
  if (o.PHASE == -1) {
    o.FXTRY = 0.0;
  } else {
    o.EVALERR[0] = 0;
    o.FXTRY = ESF(o, o.XTRY);
    if (o.EVALERR[0]) {
      error = true;
      return;
    }
  }
  o.PHITRY = o.SCF * o.FXTRY + o.PSITRY;
}

void O8SAVE(OptimizerState& o) {
  o.PHIBEST = o.PHITRY;
  o.UPSIBEST = o.UPSITRY;
  o.PSIBEST = o.PSITRY;
  o.FXBEST = o.FXTRY;
  o.SIGBEST = o.SIG;
  for (int j = 1; j <= o.N; ++j) o.XBEST[at(j)] = o.XTRY[at(j)];
  for (int i = 1; i <= o.NHNG; ++i) o.RESBEST[at(i)] = o.RESTRY[at(i)];
}

// Also brings back SIG, so that a following accept() records the step belonging to the restored
// point.
void O8REST(OptimizerState& o) {
  o.PHITRY = o.PHIBEST;
  o.UPSITRY = o.UPSIBEST;
  o.PSITRY = o.PSIBEST;
  o.FXTRY = o.FXBEST;
  o.SIG = o.SIGBEST;
  for (int j = 1; j <= o.N; ++j) o.XTRY[at(j)] = o.XBEST[at(j)];
  for (int i = 1; i <= o.NHNG; ++i) o.RESTRY[at(i)] = o.RESBEST[at(i)];
}

// On success STPRES is 1 and the state has moved to the trial; on failure STPRES is -1, SIG is 0
// and X, FX and RES are untouched.
void O8UNIM(OptimizerState& o, double& sig1) {
  int n = 0;
  bool error = false, reject = false;
  o.PHI = o.SCF * o.FX + o.PSI;
  o.SIG = sig1;
  o.HITLST[0] = 0;
  if (!o.SILENT) O8INFO(o, 8);
  // Copies the current trial into the iterate. X0 must be taken before X is overwritten, and DX is
  // the actual projected move.
  auto accept = [&]() {
    o.FX0 = o.FX;
    o.FX = o.FXTRY;
    o.UPSI0 = o.UPSI;
    o.UPSI = o.UPSITRY;
    o.PSI0 = o.PSI;
    o.PSI = o.PSITRY;
    o.STPRES = 1.0;
    o.SIGPREV = o.SIG;
    for (int j = 1; j <= o.N; ++j) {
      o.X0[at(j)] = o.X[at(j)];
      o.D0[at(j)] = o.D[at(j)];
      o.X[at(j)] = o.XTRY[at(j)];
      o.DX[at(j)] = o.X[at(j)] - o.X0[at(j)];
    }
    o.D0NORM = o.DNORM;
    o.XNORM0 = o.XNORM;
    for (int i = 1; i <= o.NHNG; ++i) o.RES[at(i)] = o.RESTRY[at(i)];
  };
  for (;;) {
    ++n;
    // Failed and rejected trials skip the minimum length test at the bottom of the loop, so this
    // count is what ends a run of them.
    if (n > 40) {
      if (error && !o.SILENT) O8MSG(o, 24);
      o.STPRES = -1.0;
      o.SIG = 0.0;
      return;
    }
    double sigcut = 0.0;
    O8EVAL(o, o.SIG, sigcut, reject, error);
    if (error) {
      // The loop goes beyond 1 only after O8SAVE, so a failure there falls back to the stored
      // point instead of shrinking the step.
      if (o.SIG > 1.0) {
        O8REST(o);
        accept();
        return;
      }
      if (!o.SILENT) O8MSG(o, 25);
      o.SIG *= step_factor(n);
      continue;
    }
    if (reject) {
      if (o.SIG > 1.0) {
        O8REST(o);
        accept();
        return;
      }
      o.SIG *= step_factor(n);
      continue;
    }
    if (!o.SILENT) O8INFO(o, 9);
    if (o.SIG > 1.0) {
      if (o.PHITRY >= o.PHIBEST) {
        O8REST(o);
        accept();
        return;
      }
      if (o.SIG >= o.SMAX) {
        accept();
        return;
      }
      O8SAVE(o);
      // With SMAX = 5 the trials run 1, 2, 4, 5 as long as PHITRY keeps falling.
      o.SIG = std::min(o.SMAX, 2.0 * o.SIG);
      continue;
    }
    double phiref = o.PHI;
    // The older values are consulted only in phase 2, when not SINGUL and with LASTU more than
    // three steps back; otherwise the test is monotone.
    if (!(o.LASTU >= o.NSTEP - 3 || o.PHASE != 2 || o.SINGUL)) {
      for (int k = 1; k <= 3; ++k) {
        if (o.NSTEP - k < 0) break;
        phiref = std::max(phiref, o.SCF * o.STEPINF(o.NSTEP - k, 2) + o.STEPINF(o.NSTEP - k, 4));
      }
    }
    const double delta = phiref - o.PHITRY;
    // DIRDER is negative for a descent direction, so the required decrease is positive; DECLEV
    // caps it.
    const bool decrease = delta >= std::min(-o.SIG * o.STPD * o.DIRDER, o.DECLEV);
    // From a nearly feasible point the trial need only stay within TAU0; otherwise the violation
    // itself must fall in proportion to SIG.
    const bool feasible =
        (o.UPSITRY <= o.TAU0 && o.UPSI <= 0.5 * o.TAU0) ||
        (o.UPSI > 0.5 * o.TAU0 && o.UPSI - o.UPSITRY >= o.SIG * o.STPD * o.STPD * o.UPSI / o.TAUQP);
    if (decrease && feasible) {
      if (o.SIG == 1.0 && o.SMAX > 1.0 && o.UPSI < 0.5 * o.TAU0 &&
          ((o.COSPHI >= o.STPC && o.SIGPREV >= 1.0 && o.PHASE != 2 && o.PHASE != -1 && !o.SINGUL) ||
           delta >= -o.STPE * o.DIRDER)) {
        O8SAVE(o);
        o.SIG = std::min(o.SMAX, 2.0);
        continue;
      }
      accept();
      return;
    }
    if (sigcut < o.SIG) {
      // The new step is kept between step_factor(n) and one half of the old. For n = 2, SIG = 0.5
      // and sigcut = 0.3 the result is 0.25.
      o.SIG = std::min(0.5 * o.SIG, std::max(step_factor(n) * o.SIG, sigcut));
    } else {
      const double q = 2.0 * (delta - o.DIRDER * o.SIG);
      if (q > 2.3e-16 * (o.SCF * std::fabs(o.FX) + o.PSI))
        o.SIG = std::min(0.5 * o.SIG, std::max(step_factor(n) * o.SIG, -o.DIRDER * o.SIG * o.SIG / q));
      else
        o.SIG = step_factor(n) * o.SIG;
    }
    if (o.SIG * std::max(1.0, o.DNORM) < o.SIGSM) {
      o.STPRES = -1.0;
      o.SIG = 0.0;
      return;
    }
  }
}

}  // namespace zav
