// O8OPTI and O8EGPH: the main loop of the SQP method DONLP2 (Spellucci,
// 1998: an SQP method with an exact penalty function, an active-set
// strategy on the working set of nearly active constraints and a
// regularised full SQP step in the singular case). Each iteration:
//   1. working set and multipliers: the activity threshold DEL, the
//      decomposition of the transformed working-set gradients, two
//      multiplier estimates and the Lagrangian violation B2N;
//   2. the direction: the equality-constrained subproblem on the working set
//      or, when its gradients are dependent, the dual QP;
//   3. an optional second-order correction and the step-size search;
//   4. termination tests, new gradients, the next working set and the
//      quasi-Newton update.
// A directional derivative of either sign within rounding of zero counts as
// negligible after a solved subproblem. O8DIRD takes an equality whose
// residual is at rounding level as zero and adds its weight times
// |grad h^T D|, even where D restores it exactly (grad h^T D = -h, the
// Newton step), while the objective's part is only -u h. At a KKT point the
// derivative then comes out a few units of rounding positive (HS 71 from
// (1, 5, 5, 1): +3.8E-15 at step 117, against the bound 4.1E-13), the
// repeat with the reset matrix gives the same D, and a sign test alone
// would end the run at its optimum as "no descent" (-4).
// Every start of a run begins from the values a fresh process holds: the
// previous iterate's objective and infeasibility and the QP slacks start at
// zero, so no run depends on an earlier one.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/blas.h"
#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Takes a pointer to the first element, unlike the one-based arrays elsewhere, hence the + 1 at
// many calls. The n <= 0 case occurs when the working set has full rank n and no projected
// gradient is left.
double norm_n(int n, const double* x) { return n > 0 ? blas::dnrm2(n, x, 1) : 0.0; }

// The sum runs over all constraints, so multipliers outside the working set must be zero; estimate
// clears them first. The result still carries the factor SCF, which callers divide out after
// checking that it is not zero.
double lagrangian_violation(OptimizerState& o) {
  double s = 0.0;
  for (int j = 1; j <= o.N; ++j) {
    double g = o.SCF * o.GRADF[at(j)];
    for (int i = 1; i <= o.NHNG; ++i) g -= o.U[at(i)] * o.GRES(j, i);
    s += g * g;
  }
  return std::sqrt(s);
}

// An inequality contributes only if its scaled residual exceeds DELMIN and its multiplier exceeds
// SW at the same time. The sum is therefore exactly zero when each inequality is either nearly
// active or has a small multiplier.
double complementarity(const OptimizerState& o) {
  double c = 0.0;
  for (int i = o.NH + 1; i <= o.NHNG; ++i) {
    const double g = o.GRESN[at(i)];
    c += std::max(0.0, o.RES[at(i)] / g - o.DELMIN) * std::max(0.0, o.U[at(i)] - o.SW) / g;
  }
  return c;
}

// The ratio is squared because A is the factor of B = R^T R. Diagonal entries between 0.1 and 10
// give (10 / 0.1)^2 = 1E4. It is an estimate from the diagonal alone and can be far below the true
// condition.
double hessian_condition(OptimizerState& o) {
  double amax = 0.0, amin = 1e300;
  for (int j = 1; j <= o.N; ++j) {
    amax = std::max(amax, std::fabs(o.A(j, j)));
    amin = std::min(amin, std::fabs(o.A(j, j)));
  }
  return (amax / amin) * (amax / amin);
}

// The gradient of constraint k at X into column k of GRES, its norm.
void constraint_gradient(OptimizerState& o, int k) {
  std::vector<double> y(at(o.N + 1), 0.0);
  if (k <= o.NH)
    ESGRADH(o, k, o.X, y.data() + 1);
  else
    ESGRADG(o, k - o.NH, o.X, y.data() + 1);
  for (int j = 1; j <= o.N; ++j) o.GRES(j, k) = y[at(j)];
  // The floor of 1 means that residuals are scaled down by long gradients but not scaled up by
  // short ones: a norm of 5 divides by 5, a norm of 0.01 divides by 1. It also rules out division
  // by zero.
  o.GRESN[at(k)] = std::max(1.0, norm_n(o.N, y.data() + 1));
}

// Adds inequality i to the working set.
void add_constraint(OptimizerState& o, int i) {
  // The caller must have checked that BINDS is 0, or the constraint would be listed twice.
  // Appending at the end keeps the positions of the columns already decomposed, which extend
  // relies on.
  o.BINDS[at(i)] = 1;
  o.ACTLST[at(++o.ACTLST[0])] = i;
  if (!o.GVALID[at(i)]) {
    o.GVALID[at(i)] = 1;
    constraint_gradient(o, i);
  }
}

// The iteration's working vectors (stage 1 and 2).
struct Stage {
  // One-based vectors, long enough for either variables or constraints. The contents of y must
  // survive from the last call of estimate to direction, which takes the part beyond the rank from
  // it.
  std::vector<double> y, z, r, w;
  explicit Stage(int n, int m)
      : y(at(std::max(n, m) + 1), 0.0),
        z(at(std::max(n, m) + 1), 0.0),
        r(at(std::max(n, m) + 1), 0.0),
        w(at(std::max(n, m) + 1), 0.0) {}
};

// D: extends the decomposition by the entries added since na.
void extend(OptimizerState& o, Stage& st, bool message) {
  // The old rank and count must be read before O8DEC changes RANKR. Column 0 of GRES already
  // carries the first ra transformations, so just the new ones, from ra + 1, are applied to it;
  // starting at 1 would apply the old ones twice.
  const int ra = o.RANKR, na = o.NR;
  o.NR = o.ACTLST[0];
  O8DEC(o, na + 1, o.NR);
  O8HT(1, 0, ra + 1, o.RANKR, o.N, o.R, o.QRW1, o.GRES.col(0) - 1, st.w.data());
  for (int j = 1; j <= o.N; ++j) o.GRES(j, 0) = st.w[at(j)];
  if (message && o.RANKR != o.NR && !o.SILENT) O8MSG(o, 3);
}

// E: a multiplier estimate; `second` also sets UMI.
void estimate(OptimizerState& o, Stage& st, bool second) {
  for (int j = 1; j <= o.N; ++j) st.y[at(j)] = -o.SCF * o.GRES(j, 0);
  for (int i = 1; i <= o.NHNG; ++i) o.SOLVEC[at(i)] = 0.0;
  O8SOL(o, 1, o.RANKR, st.y.data(), o.SOLVEC.data());
  // Clearing first gives constraints outside the working set, and columns beyond the rank, a zero
  // multiplier.
  for (int i = 1; i <= o.NHNG; ++i) o.U[at(i)] = 0.0;
  o.UMIREL = 0.0;
  if (second) o.UMI = 0.0;
  // QRW4 maps a column of the decomposition to a position in ACTLST, which in turn gives the
  // constraint number. UMI and UMIREL start at zero and so are never positive: multipliers 3 and
  // -2 with gradient norms 1 and 4 give UMI = -2 and UMIREL = -0.5.
  for (int p = 1; p <= o.RANKR; ++p) {
    const int k = o.ACTLST[at(o.QRW4[at(p)])];
    o.U[at(k)] = -o.SOLVEC[at(p)];
    if (k > o.NH) {
      o.UMIREL = std::min(o.UMIREL, o.U[at(k)] / o.GRESN[at(k)]);
      if (second) o.UMI = std::min(o.UMI, o.U[at(k)]);
    }
  }
  // -1 stands for "no value" while the objective is switched off. Tests of the form B2N <= bound
  // must exclude it explicitly, since -1 would pass them.
  o.B2N = o.SCF == 0.0 ? -1.0 : lagrangian_violation(o) / o.SCF;
}

double activity(const OptimizerState& o, int i) { return o.RES[at(i)] / o.GRESN[at(i)] / o.DELFAC[at(i)]; }

// The steps of the main loop. Done is reached just through the optimality test of stage_one; the
// other ends of a run return directly from O8OPTI.
enum class Next { Gate, Start, FullSqp, Step, Update, Done };

// Stage 1: A to J. Returns Done (optimal), FullSqp (rank deficient) or
// Step (the equality-constrained direction follows in stage 2).
Next stage_one(OptimizerState& o, Stage& st) {
  const int n = o.N;
  // A.
  if (o.NR < 1)
    o.RANKR = 0;
  else
    O8DEC(o, 1, o.NR);
  // Column 0 of GRES holds the objective gradient in the coordinates of the decomposition:
  // transformed by the factor A, permuted by PERM, then multiplied by the Householder reflections.
  // In the feasibility phase it is zero, so GRADF need not be current.
  if (o.SCF != 0.0) {
    double s = 0.0;
    O8LEFT(o.A, o.GRADF.data(), st.y.data(), s, n);
    for (int j = 1; j <= n; ++j) o.GRES(j, 0) = st.y[at(o.PERM[at(j)])];
  } else {
    for (int j = 1; j <= n; ++j) o.GRES(j, 0) = 0.0;
  }
  O8HT(1, 0, 1, o.RANKR, n, o.R, o.QRW1, o.GRES.col(0) - 1, st.w.data());
  for (int j = 1; j <= n; ++j) o.GRES(j, 0) = st.w[at(j)];
  if (o.RANKR != o.NR && !o.SILENT) O8MSG(o, 1);
  // The entries beyond the rank are the part of the transformed gradient that no working-set
  // multiplier can cancel.
  o.B2N0 = norm_n(n - o.RANKR, o.GRES.col(0) + o.RANKR);
  o.UPSIREL = 0.0;
  for (int i = 1; i <= o.NHNG; ++i)
    o.UPSIREL += (i <= o.NH ? std::fabs(o.RES[at(i)]) : std::max(0.0, -o.RES[at(i)])) / o.GRESN[at(i)];
  // Has to stand here: it uses the UPSIREL just summed, but still the COMPVIO and UMIREL of the
  // preceding estimate, which are overwritten further down.
  o8_first_eta(o);
  // B. The activity threshold.
  double d = o.NSTEP < 2 ? o.DEL1 : o.DELMIN;
  const double t = o.SCF * (o.FX0 - o.FX) + o.PSI0 - o.PSI;
  // The threshold follows the last decrease t of the penalty function as t^0.49, so it shrinks
  // with progress. A decrease of 1E-4 gives about 0.011. The logarithm needs t > 0.
  if (t > 0.0 && o.SCF != 0.0 && o.NSTEP > 1) d = std::max(d, std::exp(0.48999999999999994 * std::log(t)));
  if (o.SCF == 0.0) d = std::min(1e-4 * o.DEL0, std::max(d, 0.01 * o.UPSI));
  double h = o.DELMIN;
  // Constraints in HITLST pull the threshold up far enough to include them, but to no more than 5
  // d. With d = 0.01 and DEL0 large, an activity of 0.03 gives DEL = 0.033, while an activity of
  // 0.2 is cut off at 0.05.
  for (int k = 1; k <= o.HITLST[0]; ++k) h = std::max(h, 1.1 * activity(o, o.HITLST[at(k)]));
  o.DEL = std::min(o.DEL0, std::max(d, std::min(h, 5.0 * d)));
  if (o.HITLST[0] == 0) o.DEL = std::min(o.DEL, o.DEL1);
  if (o.PHASE == 2 && o.HITLST[0] == 0)
    for (int i = o.NH + 1; i <= o.NHNG; ++i)
      if (o.BINDS0[at(i)] == 1)
        o.DEL = std::min(o.DEL1, std::max(o.DEL, std::fabs(o.RES[at(i)]) / o.GRESN[at(i)]));
  double tt = o.DEL;
  // Keeps DEL just below the activity of constraints chosen for deletion, so that they do not come
  // straight back. One whose activity is tiny against DEL is ignored, as it would shrink the
  // threshold to almost nothing.
  for (int k = 1; k <= o.DELLST[0]; ++k) {
    const double q = 0.99 * activity(o, o.DELLST[at(k)]);
    if (q >= 0.01 * o.DEL) tt = std::min(tt, q);
  }
  o.DEL = tt;
  // U still holds the multipliers of the preceding iteration here. A constraint with a clear
  // multiplier and a clear distance from its boundary is pushed out of the working set by lowering
  // DEL beneath its activity, though not below DELMIN.
  if (o.NSTEP > 1 && !o.RESTART && o.SCF != 0.0 && complementarity(o) > 0.0) {
    for (int i = o.NH + 1; i <= o.NHNG; ++i)
      if (o.U[at(i)] > o.SW && o.RES[at(i)] / o.GRESN[at(i)] > o.DELMIN)
        o.DEL = std::max(o.DELMIN, std::min(o.DEL, 0.99 * activity(o, i)));
  }
  if (o.NSTEP > 1 && o.STEPINF(o.NSTEP - 1, 30) < 0.0) o.DEL = std::min(10.0 * o.DELOLD, o.DEL0);
  // C-D. First addition.
  for (int i = o.NH + 1; i <= o.NHNG; ++i)
    if (o.BINDS[at(i)] == 0 && o.RES[at(i)] / o.GRESN[at(i)] <= o.DEL * o.DELFAC[at(i)]) add_constraint(o, i);
  extend(o, st, true);
  // F. First estimate and the optimality test.
  estimate(o, st, false);
  if (!o.SILENT) O8INFO(o, 3);
  double del2 = o.DEL;
  // The second, wider threshold grows with the total optimality error to the power 0.7, so more
  // constraints are taken in far from a solution. An error of 0.01 gives 0.040, hence 0.0040 after
  // the factor 0.1 if DEL0 is larger than 0.04.
  if (o.B2N > 0.0)
    del2 = std::max(o.DEL, 0.1 * std::min(o.DEL0, std::pow(std::fabs(o.B2N) / (o.GFN + 1.0) +
                                                               std::max(0.0, -o.UMIREL) + o.UPSIREL,
                                                           0.7)));
  for (int k = 1; k <= o.DELLST[0]; ++k) {
    const double q = 0.99 * activity(o, o.DELLST[at(k)]);
    if (q >= 0.01 * del2) del2 = std::max(o.DELMIN, std::min(del2, q));
  }
  o.COMPVIO = complementarity(o);
  // Feasibility, a small Lagrangian gradient, no clearly negative multiplier and complementarity
  // must hold together. Without the test against -1 the feasibility phase could pass as
  // stationary.
  if (o.UPSI <= o.DELMIN && o.B2N <= o.EPSX * (o.GFN + 1.0) && o.B2N != -1.0 && o.UMIREL >= -o.SW &&
      o.COMPVIO <= o.DELMIN * o.SW * o.NHNG) {
    o.OPTITE = 0.0f;
    return Next::Done;
  }
  // G. Second addition.
  const int before = o.ACTLST[0];
  // Constraints up to DEL were handled by the first addition, so this takes the band between DEL
  // and del2. DEL may be replaced only after the loop, which uses it as the lower limit.
  for (int i = o.NH + 1; i <= o.NHNG; ++i) {
    if (o.BINDS[at(i)] != 0) continue;
    const double a = activity(o, i);
    if (a > o.DEL && a <= del2) add_constraint(o, i);
  }
  o.DEL = del2;
  o.STEPINF(o.NSTEP, 6) = o.DEL;
  o.STEPINF(o.NSTEP, 7) = o.B2N0;
  o.STEPINF(o.NSTEP, 9) = o.ACTLST[0];
  // -1 marks an equality-constrained step and 1 a full SQP step; the next iteration reads this
  // column to decide whether the objective may be rescaled.
  o.STEPINF(o.NSTEP, 10) = -1.0;
  if (o.ACTLST[0] > before) extend(o, st, false);
  if (!o.SILENT) O8INFO(o, 2);
  // With dependent gradients the multipliers are not unique, so the second estimate and the
  // direction built on it are skipped.
  if (o.RANKR != o.NR) {
    if (!o.SILENT) O8MSG(o, 4);
    return Next::FullSqp;
  }
  // H. Second estimate.
  estimate(o, st, true);
  o.STEPINF(o.NSTEP, 8) = o.B2N;
  o.STEPINF(o.NSTEP, 11) = o.UMI;
  O8SHMS(o);
  if (!o.SILENT) O8INFO(o, 4);
  // I. Deletion list.
  o.DELLST[0] = 0;
  // Deletion is considered only when the negative multipliers outweigh the Lagrangian violation;
  // before that their signs say little. The list takes effect through the activity threshold of
  // the next iteration, while direction already moves away from constraints with negative
  // multipliers.
  if (o.PHASE >= 0 && o.B2N != -1.0 &&
      std::fabs(o.UMIREL) >= std::max(o.SW, std::fabs(o.B2N) / (o.GFN + 1.0) * o.C1D)) {
    for (int p = o.NH + 1; p <= o.NR; ++p) {
      const int k = o.ACTLST[at(o.QRW4[at(p)])];
      if (o.U[at(k)] / o.GRESN[at(k)] <= -o.SW) o.DELLST[at(++o.DELLST[0])] = k;
    }
  }
  // J. Condition estimates.
  if (o.NR == 0) {
    o.STEPINF(o.NSTEP, 13) = -1.0;
  } else if (o.NR == 1) {
    o.STEPINF(o.NSTEP, 13) = 1.0;
  } else {
    // The diagonal of the triangular factor serves as a cheap condition measure: entries 4 and 0.5
    // give 8. O8OPTI compares the result with 1E4 when a step turns out tiny or fails.
    double big = 0.0, small = 1.0;
    for (int p = 1; p <= o.NR; ++p) {
      big = std::max(big, std::fabs(o.DIAG[at(p)]));
      small = std::min(small, std::fabs(o.DIAG[at(p)]));
    }
    o.STEPINF(o.NSTEP, 13) = big / small;
  }
  o.STEPINF(o.NSTEP, 14) = hessian_condition(o);
  if (!o.SILENT) O8INFO(o, 5);
  o.COMPVIO = complementarity(o);
  return Next::Step;
}

// K: the direction of the equality-constrained subproblem.
void direction(OptimizerState& o, Stage& st) {
  const int n = o.N, nr = o.NR;
  o.SCF0 = 1.0;
  // Far from feasibility the objective's share of the step is damped. With TAU0 = 1, UPSI = 0.8,
  // GFN and SCF at 1 and a large SCFM, SCF0 = 0.2 * 0.2 * 0.8 = 0.032.
  if (o.PHASE >= 0 && o.UPSI > 0.5 * o.TAU0)
    o.SCF0 =
        std::max(1.0 / o.SCFM, 0.2 * (o.TAU0 - o.UPSI) * o.UPSI / (o.TAU0 * std::max(1.0, o.GFN))) / o.SCF;
  o.STEPINF(o.NSTEP, 15) = o.SCF0;
  for (int j = 1; j <= n; ++j) st.z[at(j)] = 0.0;
  // In the transformed coordinates the first nr components are fixed by the constraints and the
  // rest are free. The free ones take the negative scaled gradient left in y by estimate.
  for (int j = nr + 1; j <= n; ++j) st.z[at(j)] = o.SCF0 * st.y[at(j)];
  double rhsfac = 1.0;
  if (-o.UMI * o.C1D > o.B2N + o.UPSI && o.B2N != -1.0) rhsfac = o.C1D;
  if (o.UPSI > 0.5 * o.TAU0) rhsfac = 0.0;
  for (int p = 1; p <= nr; ++p) {
    const int k = o.ACTLST[at(o.QRW4[at(p)])];
    double t = o.RES[at(k)];
    // The usual right-hand side -RES aims at the boundary. For a negative multiplier it is made
    // positive, so the step leads into the interior: RES = 0.1, U = -2 and rhsfac = 1 give t =
    // -2.1 and r = 2.1, whereas a positive U would give r = -0.1.
    if (k > o.NH && o.U[at(k)] < 0.0) {
      if (t > 0.0) t = -t;
      t += rhsfac * o.U[at(k)];
    }
    st.r[at(p)] = -t;
  }
  O8SOLT(o, 1, nr, st.r.data(), st.z.data());
  // The way back reverses stage_one: undo the reflections, undo the permutation, then solve with
  // A. Changing this order would give a direction that no longer meets the linearised constraints.
  O8HT(-1, 0, 1, nr, n, o.R, o.QRW1, st.z.data(), st.w.data());
  for (int j = 1; j <= n; ++j) st.z[at(o.PERM[at(j)])] = st.w[at(j)];
  double s = 0.0;
  O8RGHT(o.A, st.z.data(), o.D.data(), s, n);
}

// L: the second-order correction into DD.
void second_order_correction(OptimizerState& o, Stage& st) {
  const int n = o.N, m = o.ACTLST[0];
  std::vector<double> v(at(m + 1), 0.0), r(at(std::max(m, n) + 1), 0.0);
  // The residuals at X + D measure what the linearisation missed. Constraints with a fixed
  // gradient are left at zero. Taking p <= NH for an equality relies on the equalities filling the
  // first NH places of ACTLST.
  for (int p = 1; p <= m; ++p) {
    const int k = o.ACTLST[at(p)];
    if (o.GFIXED[at(k)]) continue;
    o.EVALERR[at(k)] = 0;
    const double value = p <= o.NH ? ESH(o, k, o.XTRY) : ESG(o, k - o.NH, o.XTRY);
    // A failed evaluation at the trial point is no reason to stop: the correction is dropped and
    // the search goes on with D alone.
    if (o.EVALERR[at(k)]) {
      for (int j = 1; j <= n; ++j) o.DD[at(j)] = 0.0;
      return;
    }
    v[at(p)] = -value;
  }
  for (int p = 1; p <= m; ++p) r[at(p)] = v[at(o.QRW4[at(p)])];
  O8SOLT(o, 1, o.NR, r.data(), o.DD.data());
  for (int j = o.NR + 1; j <= n; ++j) o.DD[at(j)] = 0.0;
  O8HT(-1, 0, 1, o.NR, n, o.R, o.QRW1, o.DD.data(), st.w.data());
  for (int j = 1; j <= n; ++j) o.DD[at(o.PERM[at(j)])] = st.w[at(j)];
  // A copy is needed because the solution of the triangular system is written to DD itself.
  std::vector<double> b(o.DD.begin(), o.DD.begin() + n + 1);
  double s = 0.0;
  O8RGHT(o.A, b.data(), o.DD.data(), s, n);
  // A correction longer than half of D is no longer a small refinement and is discarded; with
  // DNORM = 1 a length of 0.6 is set to zero.
  if (std::sqrt(s) > 0.5 * o.DNORM) {
    for (int j = 1; j <= n; ++j) o.DD[at(j)] = 0.0;
    if (!o.SILENT) O8MSG(o, 6);
  }
}

}  // namespace

// Decides, before the step-size search, what the direction D gives. In:
// DIRDER (O8DIRD), SCF, FX, PSI, UPSI, NHNG, DELMIN, QPTERM (0 after the
// equality-constrained step, the dual QP's code after the full SQP step).
// A derivative within rounding of zero, |DIRDER| <= 2.3E-14 (SCF |FX| +
// PSI + 1), leaves nothing to gain along D: SIG = 0, and OPTITE 2 with
// STPRES 1 when UPSI <= NHNG DELMIN, else OPTITE -1 with STPRES -1. A
// positive one is taken as such only when the subproblem was solved
// (QPTERM >= 0); beyond the bound, or after a failed QP (whose D may have
// been set to zero), DIRDER >= 0 is no descent: message 11, STPRES -2,
// SIG 0, and the iteration is repeated with the reset matrix. Returns true
// for a descent direction (DIRDER below minus the bound).
bool o8_direction_test(OptimizerState& o) {
  const double negligible = 2.3e-14 * (o.SCF * std::fabs(o.FX) + o.PSI + 1.0);
  // This is true for clearly negative derivatives as well, which does no harm, since the flag is
  // used only together with DIRDER >= 0.
  const bool rounding = o.QPTERM >= 0 && o.DIRDER <= negligible;
  if (o.DIRDER >= 0.0 && !rounding) {
    if (!o.SILENT) O8MSG(o, 11);
    o.STPRES = -2.0;
    o.SIG = 0.0;
    return false;
  }
  if (-o.DIRDER <= negligible) {
    o.SIG = 0.0;
    if (o.UPSI <= o.NHNG * o.DELMIN) {
      o.OPTITE = 2.0f;
      o.STPRES = 1.0;
    } else {
      // Not final yet: the negative STPRES makes O8OPTI repeat the iteration once with a reset
      // matrix, and the code stands only if the repeat fails as well.
      o.OPTITE = -1.0f;
      o.STPRES = -1.0;
    }
    return false;
  }
  return true;
}

// Inequalities enter through ACTLST and only with a positive multiplier, because gradients outside
// the list may be out of date. The result is one-based. O8OPTI calls this twice with the same U
// and the same list, before and after the gradients are renewed, so the difference reflects the
// change of X alone.
void O8EGPH(OptimizerState& o, double* g) {
  for (int j = 1; j <= o.N; ++j) {
    double s = o.SCF * o.GRADF[at(j)];
    for (int i = 1; i <= o.NH; ++i) s -= o.U[at(i)] * o.GRES(j, i);
    for (int k = o.NH + 1; k <= o.ACTLST[0]; ++k) {
      const int c = o.ACTLST[at(k)];
      const double u = o.U[at(c)];
      if (u > 0.0) s -= u * o.GRES(j, c);
    }
    g[j] = s;
  }
}

// A state machine: Gate chooses the phase, Start runs stage_one and leads to Step or FullSqp, and
// Step leads to Update, which goes on to the next iteration, repeats the current one or ends the
// run. Each end sets OPTITE. RESTART marks a repeat under the same NSTEP.
void O8OPTI(OptimizerState& o) {
  const int n = o.N;
  Stage st(n, o.NHNG);
  // 1. Initialisation.
  for (int j = 1; j <= n; ++j) o.D[at(j)] = o.D0[at(j)] = 0.0;
  o.NSTEP = 0;
  o.ACTLST[0] = o.NH;
  o.DELLST[0] = 0;
  o.HITLST[0] = 0;
  o.UPSI = o.PSI = o.PSI0 = 0.0;
  o.FX0 = o.UPSI0 = 0.0;
  std::fill(o.QPVEC.begin(), o.QPVEC.end(), 0.0);
  o.SIGPREV = 0.0;
  o.UMIREL = o.COMPVIO = 0.0;
  o.D0NORM = o.DNORM = 1.0;
  o.DEL = o.DEL0;
  o.NSMALL = o.NSMSTEP = o.NMOD = o.NSMX = o.NNOCH = 0;
  o.TAUQP = 1.0;
  o.RESTART = false;
  o.ETAINI = false;
  if (n > 100 || o.NHNG > 100) o.MATLOG = false;
  for (int i = 1; i <= n; ++i) o.PERM[at(i)] = o.PERM1[at(i)] = i;
  for (int i = 1; i <= o.NH; ++i) {
    o.BINDS[at(i)] = o.BINDS0[at(i)] = 1;
    o.ACTLST[at(i)] = i;
  }
  if (o.ANALYT) {
    o.FTOL = std::min(o.EPSX, 1.51657508881031e-8);
  } else {
    o.FTOL = o.EPSDIF;
    // Difference quotients limit the attainable accuracy, so EPSX is raised to at least EPSDIF^2;
    // EPSDIF = 1E-4 allows no EPSX below 1E-8.
    if (o.EPSX < o.EPSDIF * o.EPSDIF) o.EPSX = o.EPSDIF * o.EPSDIF;
  }
  o.FTOL = std::max(2.3e-13, std::min(0.001, o.FTOL));
  for (int i = 1; i <= o.NHNG; ++i) {
    double v = 0.0;
    if (i > o.NH) {
      o.BINDS[at(i)] = 0;
      o.EVALERR[at(i)] = 0;
      o.RES[at(i)] = ESG(o, i - o.NH, o.X);
      // At the starting point there is no earlier iterate to fall back on, so a failed evaluation
      // ends the run.
      if (o.EVALERR[at(i)]) {
        if (!o.SILENT) O8MSG(o, 23);
        o.OPTITE = -10.0f;
        return;
      }
      v = std::max(0.0, -o.RES[at(i)]);
      if (o.RES[at(i)] <= o.DELMIN) {
        o.BINDS[at(i)] = 1;
        o.ACTLST[at(++o.ACTLST[0])] = i;
        if (!o.GFIXED[at(i)]) {
          o.GVALID[at(i)] = 1;
          constraint_gradient(o, i);
        }
      }
    } else {
      o.EVALERR[at(i)] = 0;
      o.RES[at(i)] = ESH(o, i, o.X);
      if (o.EVALERR[at(i)]) {
        if (!o.SILENT) O8MSG(o, 23);
        o.OPTITE = -10.0f;
        return;
      }
      v = std::fabs(o.RES[at(i)]);
      if (!o.GFIXED[at(i)]) {
        o.GVALID[at(i)] = 1;
        constraint_gradient(o, i);
      }
    }
    // UPSI is the plain sum of violations and decides about feasibility; PSI is the weighted one
    // that enters the penalty function.
    o.UPSI += v;
    o.PSI += v * o.SCALRES[at(i)];
  }

  Next next = Next::Gate;
  while (next != Next::Done) {
    switch (next) {
      case Next::Gate:
        // 2. Feasibility gate.
        if (o.UPSI >= o.TAU0) {
          // Too infeasible: the objective is switched off and the iteration works on the
          // constraints alone until Update sends it back here with a smaller UPSI.
          o.SCF = 0.0;
          o.PHASE = -1;
        } else {
          o.EVALERR[0] = 0;
          o.FX = ESF(o, o.X);
          if (o.EVALERR[0]) {
            if (!o.SILENT) O8MSG(o, 22);
            o.OPTITE = -9.0f;
            return;
          }
          if (!o.GVALID[0]) {
            ESGRADF(o, o.X, o.GRADF.data() + 1);
            o.GVALID[0] = 1;
          }
          o.SCF = 1.0;
          o.PHASE = 0;
          // FXST, PSIST and RESBEG become the reference point from which O8SCE measures the
          // decrease. They must be set together, since the penalty function has changed by the
          // return of the objective.
          o.FXST = o.FX;
          o.PSIST = o.PSI;
          for (int i = 1; i <= o.NHNG; ++i) o.RESBEG[at(i)] = o.RES[at(i)];
          o.ETA = 0.0;
        }
        next = Next::Start;
        break;
      case Next::Start: {
        // 3. Iteration start.
        if (!o.RESTART) {
          ++o.NSTEP;
          if (o.NSTEP > o.ITERMA) {
            o.OPTITE = -3.0f;
            o.NSTEP = o.ITERMA;
            o.B2N = o.STEPINF(o.ITERMA, 8);
            o.B2N0 = o.STEPINF(o.ITERMA, 7);
            return;
          }
          o.WRESET = false;
          o.QPTERM = 0;
          o.DELOLD = o.DEL;
          o.DEL = 0.0;
          o.B2N0 = o.B2N = -1.0;
          o.SINGUL = false;
          for (int i = 1; i <= n; ++i) o.PERM[at(i)] = o.PERM1[at(i)];
          for (int i = 1; i <= o.NHNG; ++i) o.DIAG[at(i)] = 0.0;
        }
        o.NR = o.ACTLST[0];
        o.NRSAVE = o.NR;
        // stage_one appends to the working set, so its state on entry is saved here, with NRSAVE,
        // for a repeat to begin from the same set.
        for (int i = 1; i <= o.NHNG; ++i) o.BINDSV[at(i)] = o.BINDS[at(i)];
        for (int c = 1; c <= 32; ++c) o.STEPINF(o.NSTEP, c) = 0.0;
        o.GFN = o.SCF != 0.0 ? norm_n(n, o.GRADF.data() + 1) : 0.0;
        if (o.NHNG > 0 && o.PHASE >= 0 && !o.RESTART && o.NSTEP > 1 &&
            ((o.STEPINF(o.NSTEP - 1, 10) == -1.0 && o.SCF0 == 1.0) || o.STEPINF(o.NSTEP - 1, 10) == 1.0))
          o8_rescale_objective(o, false);
        o.STEPINF(o.NSTEP, 1) = o.NSTEP;
        o.STEPINF(o.NSTEP, 2) = o.FX;
        o.STEPINF(o.NSTEP, 3) = o.SCF;
        o.STEPINF(o.NSTEP, 4) = o.PSI;
        o.STEPINF(o.NSTEP, 5) = o.UPSI;
        if (!o.SILENT) O8INFO(o, 1);
        // 4. Stage 1.
        const Next s1 = stage_one(o, st);
        // The break leaves the switch only. Done then ends the loop with OPTITE 0, and FullSqp is
        // entered without passing Start again.
        if (s1 != Next::Step) {
          next = s1;
          break;
        }
        o.SAMEWS = true;
        for (int i = 1; i <= o.NHNG; ++i)
          if (o.BINDS[at(i)] != o.BINDS0[at(i)]) o.SAMEWS = false;
        // 5. Near-optimality counter and stage 2.
        const double small = o.NHNG * o.DELMIN;
        if (o.UMI >= -o.SW && o.COMPVIO <= o.DELMIN * o.SW * o.NHNG && o.UPSI <= small && o.UPSI0 <= small &&
            std::fabs(o.FX - o.FX0) <= o.FTOL * (std::fabs(o.FX) + 1.0) && o.B2N != -1.0 &&
            o.B2N <= 100.0 * o.EPSX * (o.GFN + 1.0))
          ++o.NSMALL;
        else
          o.NSMALL = 0;
        // Needs more than n near-optimal iterations in a row, and a reason why full accuracy is
        // out of reach: a badly conditioned matrix or numerical gradients.
        if (o.PHASE >= 0 && (o.STEPINF(o.NSTEP, 14) > 1000.0 || !o.ANALYT) && o.NSMALL > n) {
          o.OPTITE = 4.0f;
          return;
        }
        direction(o, st);
        o.CLOW0 = o.CLOW;
        if (o.PHASE >= 0) O8SCE(o);
        // A larger CLOW means that the weights were just lowered, so TAUQP follows the largest of
        // them but stays at least 1: from 100 it goes to 10 for a largest weight of 10, and to 1
        // for 0.5.
        if (o.CLOW > o.CLOW0) {
          double wmax = 0.0;
          for (int i = 1; i <= o.NHNG; ++i) wmax = std::max(wmax, o.SCALRES[at(i)]);
          o.TAUQP = std::max(1.0, std::min(o.TAUQP, wmax));
        }
        // The order counts. A clearly negative multiplier caps the phase at 1, a changed working
        // set at 0, and an unchanged one with UPSI < TAU0 then lifts it to at least 1.
        if (o.UMIREL < -o.SW) o.PHASE = std::min(o.PHASE, 1);
        if (!o.SAMEWS) o.PHASE = std::min(o.PHASE, 0);
        if (o.SAMEWS && o.UPSI < o.TAU0) o.PHASE = std::max(o.PHASE, 1);
        O8CUTD(o);
        O8DIRD(o);
        if (o.DNORM <= o.EPSX * (o.XNORM + o.EPSX) && o.UPSI <= o.DELMIN && o.B2N != -1.0 &&
            o.UMIREL >= -o.SW && o.B2N <= o.EPSX * (o.GFN + 1.0)) {
          o.OPTITE = 1.0f;
          return;
        }
        next = Next::Step;
        break;
      }
      case Next::FullSqp: {
        // 6. Full SQP step.
        o.SINGUL = true;
        o.PHASE = std::min(o.PHASE, 0);
        o.STEPINF(o.NSTEP, 10) = 1.0;
        o.SCF0 = 1.0;
        if (o.PHASE >= 0 && o.UPSI > 0.5 * o.TAU0) o8_rescale_objective(o, true);
        o.STEPINF(o.NSTEP, 32) = o.UPSI;
        if (!o.SILENT) O8INFO(o, 15);
        o.STEPINF(o.NSTEP, 13) = -1.0;
        o.STEPINF(o.NSTEP, 14) = hessian_condition(o);
        if (!o.SILENT) O8INFO(o, 5);
        o.CLOW0 = o.CLOW;
        o.TAUQP0 = o.TAUQP;
        for (int i = 1; i <= o.NHNG; ++i) o.U[at(i)] = 0.0;
        for (int j = 1; j <= n; ++j) o.DD[at(j)] = 0.0;
        O8QPDU(o);
        if (o.DNORM == 0.0 && o.QPTERM == 1 && o.OPTITE == 3.0f) return;
        // A failed QP with almost no step gets one second chance with unit weights, a reset matrix
        // and the saved working set. If it fails again, the code is -1 while infeasible, otherwise
        // QPTERM - 5, so a QPTERM of -1 gives -6.
        if (o.DNORM <= o.EPSX * (std::min(1.0, o.XNORM) + o.EPSX) && o.QPTERM < 0) {
          if (o.UPSI >= o.NHNG * o.DELMIN && o.WRESET) {
            o.OPTITE = -1.0f;
            if (!o.SILENT) O8INFO(o, 18);
            return;
          }
          if (o.WRESET) {
            o.OPTITE = static_cast<float>(o.QPTERM - 5);
            if (!o.SILENT) O8INFO(o, 18);
            return;
          }
          o.WRESET = true;
          for (int i = 1; i <= o.NHNG; ++i) o.SCALRES[at(i)] = 1.0;
          o.LASTU = o.NSTEP;
          O8INIM(o);
          o.RESTART = true;
          o.TAUQP = 1.0;
          o.ACTLST[0] = o.NRSAVE;
          for (int i = 1; i <= o.NHNG; ++i) o.BINDS[at(i)] = o.BINDSV[at(i)];
          next = o.SCF == 0.0 ? Next::Gate : Next::Start;
          break;
        }
        o.STEPINF(o.NSTEP, 11) = 0.0;
        o.DELLST[0] = 0;
        o.UMI = 0.0;
        O8SHMS(o);
        if ((o.QPTERM < 0 && o.QPTERM != -3) || o.SCF == 0.0)
          o.B2N = -1.0;
        else
          o.B2N = lagrangian_violation(o) / o.SCF;
        if (!o.SILENT) {
          O8INFO(o, 2);
          O8INFO(o, 16);
        }
        // The missing value is replaced only after the output. A huge number makes the later tests
        // for a small B2N fail by themselves.
        if (o.B2N == -1.0) o.B2N = 1e292;
        if (o.QPTERM >= 0 && o.DNORM <= 0.01 * o.EPSX * (o.EPSX + std::min(1.0, o.XNORM))) {
          // The QP was solved but yields no movement: at a feasible point this counts as a
          // solution, at an infeasible one as a point where the constraints cannot be improved
          // further.
          o.OPTITE = o.UPSI <= o.NHNG * o.DELMIN ? 6.0f : -5.0f;
          return;
        }
        if (o.QPTERM < 0 && !o.SILENT) O8MSG(o, 10);
        if (o.CLOW > o.CLOW0) {
          double wmax = 0.0;
          for (int i = 1; i <= o.NHNG; ++i) wmax = std::max(wmax, o.SCALRES[at(i)]);
          o.TAUQP = std::max(1.0, wmax);
        }
        // Limits the growth of TAUQP within one full SQP step to SCFFAC^3 times its value on
        // entry.
        const double limit = o.SCFFAC * o.SCFFAC * o.SCFFAC * o.TAUQP0;
        if (o.TAUQP > limit) o.TAUQP = limit;
        o.B2N0 = o.B2N;
        o.UMI = 0.0;
        o.UMIREL = 0.0;
        // Without a fully solved QP the multipliers prove nothing, so a violation of 1 is entered
        // to block the termination tests that need complementarity.
        o.COMPVIO = o.QPTERM < 1 ? 1.0 : complementarity(o);
        next = Next::Step;
        break;
      }
      case Next::Step: {
        // 7. Step stage.
        o.STEPINF(o.NSTEP, 16) = o.XNORM;
        o.STEPINF(o.NSTEP, 17) = o.DNORM;
        o.STEPINF(o.NSTEP, 18) = o.PHASE;
        // Holds the evaluation count at the start of the step until it is turned into a difference
        // below.
        o.NEVRES[0] = o.NEVF;
        if (o8_direction_test(o)) {
          // Phase 2 needs a short, undamped step from independent gradients. With XNORM = 10 and
          // SD = 0.1 the step may be at most 1.01 long.
          if (o.PHASE > 0 && o.DNORM <= o.SD * (o.XNORM + o.SD) && o.SCF0 == 1.0 && o.UMIREL >= -o.SW &&
              !o.SINGUL)
            o.PHASE = 2;
          if (o.PHASE == 2 && o.DNORM > o.XNORM + o.SD) o.PHASE = 1;
          O8SMAX(o);
          o.OVERSHT = false;
          for (int j = 1; j <= n; ++j) {
            o.DD[at(j)] = 0.0;
            o.XTRY[at(j)] = o.X[at(j)] + o.D[at(j)];
            if ((o.HASLOW[at(j)] && o.XTRY[at(j)] < o.XLOW[at(j)] - o.TAUBND) ||
                (o.HASUPP[at(j)] && o.XTRY[at(j)] > o.XUPP[at(j)] + o.TAUBND))
              o.OVERSHT = true;
          }
          // The correction evaluates constraints at X + D, so it is skipped when the full step
          // leaves the bounds, and also when D is so short that rounding would dominate.
          if (o.PHASE == 2 && o.DNORM > o.XNORM * 1.51657508881031e-8 && !o.SINGUL && !o.OVERSHT)
            second_order_correction(o, st);
          if (!o.SILENT) O8INFO(o, 7);
          double sig = std::min(1.0, o.SMAX);
          O8UNIM(o, sig);
        }
        o.NEVRES[0] = o.NEVF - o.NEVRES[0];
        if (!o.SILENT) O8INFO(o, 10);
        next = Next::Update;
        break;
      }
      case Next::Update: {
        // 8. Update stage.
        const double t = o.SCF * (o.FX0 - o.FX) + o.PSI0 - o.PSI;
        if (std::fabs(t) <= o.EPSFX * (o.SCF * std::fabs(o.FX) + o.PSI))
          ++o.NNOCH;
        else
          o.NNOCH = 0;
        if (o.NNOCH > o.NUPMAX) {
          o.OPTITE = 7.0f;
          return;
        }
        // A small step is counted only if the one before was small too; a single one leaves the
        // counter unchanged, and a larger step clears it.
        if (o.SIG > 0.05)
          o.NSMSTEP = 0;
        else if (o.SIGPREV <= 0.05)
          ++o.NSMSTEP;
        o.STEPINF(o.NSTEP, 21) = o.SIG;
        o.STEPINF(o.NSTEP, 22) = o.NEVRES[0];
        o.STEPINF(o.NSTEP, 23) = o.DIRDER;
        o.STEPINF(o.NSTEP, 24) = o.DSCAL;
        o.STEPINF(o.NSTEP, 25) = o.COSPHI;
        o.STEPINF(o.NSTEP, 26) = o.HITLST[0];
        if (o.SIG == 0.0 && o.STPRES == 1.0 && o.OPTITE == 2.0f) {
          if (!o.SILENT) O8INFO(o, 17);
          return;
        }
        // The step was accepted but hardly moved, and the working-set gradients are nearly
        // dependent. The same iteration is continued with the QP, which does not rest on their
        // decomposition.
        if (o.STPRES == 1.0 && o.SIG <= 1e-4 && o.STEPINF(o.NSTEP, 13) > 1e4 && !o.SINGUL && o.NHNG >= 1) {
          if (o.STEPINF(o.NSTEP, 14) > 1e4) O8INIM(o);
          o.RESTART = true;
          next = Next::FullSqp;
          break;
        }
        if (o.STPRES < 0.0) {
          // First response to a failed step: repeat from the saved working set with a reset matrix
          // and empty lists. RESTART ensures that this is tried once before the harsher measures
          // below.
          if (!o.RESTART) {
            if (!o.SILENT) O8MSG(o, 7);
            o.RESTART = true;
            o.DELLST[0] = 0;
            o.HITLST[0] = 0;
            o.NMOD = o.NSMSTEP = 0;
            O8INIM(o);
            o.ACTLST[0] = o.NRSAVE;
            for (int i = 1; i <= o.NHNG; ++i) o.BINDS[at(i)] = o.BINDSV[at(i)];
            next = o.UPSI >= o.TAU0 ? Next::Gate : Next::Start;
            break;
          }
          // After the repeat has failed too, the full SQP step is tried only if an ill-conditioned
          // working set may be to blame. Otherwise the run ends: -4 without descent, -1 kept from
          // the direction test, -2 for a failed search.
          if (o.SINGUL || o.STEPINF(o.NSTEP, 13) <= 1e4 || o.NHNG < 1) {
            if (o.STPRES == -2.0)
              o.OPTITE = -4.0f;
            else if (!(o.SIG == 0.0 && o.OPTITE == -1.0f))
              o.OPTITE = -2.0f;
            return;
          }
          o.RESTART = true;
          next = Next::FullSqp;
          break;
        }
        // 8.7. Accepted step.
        const double small = o.NHNG * o.DELMIN;
        if (o.SINGUL && o.NSTEP > n && std::fabs(o.FX - o.FX0) <= o.FTOL * (std::fabs(o.FX) + 1.0) &&
            o.PHASE >= 0 && o.UPSI <= small && o.UPSI0 <= small && o.COMPVIO <= o.DELMIN * o.SW * o.NHNG &&
            o.UPSIQP <= o.UPSI && !o.RESTART) {
          o.OPTITE = 4.0f;
          return;
        }
        if (o.SINGUL && o.UPSI <= small && o.UPSI0 <= small && o.B2N != -1.0 &&
            o.B2N <= 100.0 * o.EPSX * (o.GFN + 1.0) && o.PHASE >= 0 &&
            o.COMPVIO <= o.DELMIN * o.SW * o.NHNG && o.UPSIQP <= o.UPSI) {
          o.OPTITE = 3.0f;
          return;
        }
        bool moved = false;
        for (int j = 1; j <= n; ++j)
          if (std::fabs(o.DX[at(j)]) >= o.EPSX * (std::fabs(o.X[at(j)]) + 0.01)) moved = true;
        // Counts iterations in a row in which no variable moved by a relative EPSX; the 0.01 keeps
        // the measure meaningful for variables near zero.
        o.NSMX = moved ? 0 : o.NSMX + 1;
        if (o.NSMX > o.NRESET && o.SINGUL) {
          o.OPTITE = 5.0f;
          return;
        }
        o.XNORM = norm_n(n, o.X.data() + 1);
        o.RESTART = false;
        // Must precede the renewal of the gradients, as it needs the old ones in GRADF and GRES.
        O8EGPH(o, o.GLAG0.data());
        for (int i = 0; i <= o.NHNG; ++i)
          if (!o.GFIXED[at(i)]) o.GVALID[at(i)] = 0;
        if (o.PHASE >= 0 && !o.GFIXED[0]) {
          o.GVALID[0] = 1;
          ESGRADF(o, o.X, o.GRADF.data() + 1);
        }
        // ACTLST is still the old working set here. Its gradients are renewed first so that GLAG1
        // covers the same constraints as GLAG0.
        for (int p = 1; p <= o.ACTLST[0]; ++p) {
          const int k = o.ACTLST[at(p)];
          if (o.GVALID[at(k)]) continue;
          o.GVALID[at(k)] = 1;
          constraint_gradient(o, k);
        }
        O8EGPH(o, o.GLAG1.data());
        double dg = 0.0, dxn = 0.0;
        for (int j = 1; j <= n; ++j) {
          dg += (o.GLAG1[at(j)] - o.GLAG0[at(j)]) * (o.GLAG1[at(j)] - o.GLAG0[at(j)]);
          dxn += (o.X[at(j)] - o.X0[at(j)]) * (o.X[at(j)] - o.X0[at(j)]);
        }
        const double tq = dxn > 0.0 ? std::sqrt(std::sqrt(dg) / std::sqrt(dxn)) : 0.0;
        // A reset gives B = MATSC^2 I, so the root of the observed curvature is used, halved. A
        // gradient change of 8 over a step of 2 gives tq = 2 and MATSC = 1, within the limits set
        // by SCFM.
        if (tq != 0.0 && o.PHASE >= 0) o.MATSC = std::max(1.0 / o.SCFM, std::min(o.SCFM, 0.5 * tq));
        // The list can be rebuilt only now that both Lagrangian gradients are formed. Going
        // through i in ascending order puts the equalities back into the first NH places.
        o.ACTLST[0] = 0;
        for (int i = 1; i <= o.NHNG; ++i) {
          o.U0[at(i)] = o.U[at(i)];
          o.BINDS0[at(i)] = o.BINDS[at(i)];
          o.RESPREV[at(i)] = o.RES[at(i)];
          if (i <= o.NH) {
            o.BINDS[at(i)] = 1;
          } else {
            o.BINDS[at(i)] = o.RES[at(i)] / o.GRESN[at(i)] <= o.DELMIN ? 1 : 0;
            if (o.BINDS[at(i)] == 1 && !o.GVALID[at(i)]) {
              o.GVALID[at(i)] = 1;
              constraint_gradient(o, i);
            }
          }
          if (o.BINDS[at(i)] == 1) o.ACTLST[at(++o.ACTLST[0])] = i;
        }
        if (o.SCF != 0.0) {
          // Too many modified updates or small steps in a row suggest that the matrix has lost
          // touch with the problem, so it is started afresh instead of updated.
          if (o.NMOD > o.NRESET || o.NSMSTEP > o.NRESET) {
            o.NMOD = o.NSMSTEP = 0;
            O8INIM(o);
          } else {
            O8BFGS(o);
            if (!o.SILENT) O8INFO(o, 14);
          }
        }
        if (o.STEPINF(o.NSTEP, 27) == 1.0) {
          // A modified update counts only if its multiple in column 29 and the one of the
          // iteration before are both nonzero; otherwise the series is broken. Other kinds of
          // update leave NMOD as it is.
          if (o.NSTEP < 2 || o.STEPINF(o.NSTEP - 1, 29) == 0.0 || o.STEPINF(o.NSTEP, 29) == 0.0)
            o.NMOD = 0;
          else
            ++o.NMOD;
        }
        // In the feasibility phase Gate must check UPSI again, since the objective may now come
        // back in.
        next = o.PHASE == -1 ? Next::Gate : Next::Start;
        break;
      }
      case Next::Done:
        break;
    }
  }
}

}  // namespace zav
