// O8FIN: the end of an optimizer run. The multipliers are rescaled to an
// objective of scale 1 and the problem's SOLCHK is called; unless SILENT,
// the final report (settings, termination reason, counts, the solution, the
// multipliers, the condition estimates and, after a failure, the per-step
// history) goes to the protocol file, and the protocol and message files
// are closed.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/edits.h"
#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

// Turns the optimizer's state into printed lines through two local writers: one sends a line to
// the protocol unit and, on request, the console, the other to the protocol unit alone. The order
// matters, because the multipliers are rescaled before the problem's callback, the dual violation
// and the multiplier table read them. The step counts are taken from STEPINF before NSTEP may be
// lowered, while the condition estimates and the history use the lowered value. The run's state is
// changed on the way: U, NSTEP, HISTLOG and the two unit numbers.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The order is fixed by OPTITE, which runs from -10 for the first entry to 7 for the last. OPTITE
// 0 picks the eleventh entry, and -3 the eighth, the iteration limit. An inserted or moved entry
// shifts the meaning of those after it.
const char* const kTermination[18] = {
    "CONSTRAINT EVALUATION RETURNS ERROR WITH CURRENT POINT",
    "OBJECTIVE EVALUATION RETURNS ERROR WITH CURRENT POINT",
    "QPSOLVER: WORKING SET SINGULAR IN DUAL EXTENDED QP",
    "QPSOLVER: EXTENDED QP-PROBLEM SEEMINGLY INFEASIBLE",
    "QPSOLVER: NO DESCENT DIRECTION FROM QP FOR TAU=TAU_MAX",
    "QPSOLVER: ON EXIT CORRECTION SMALL, INFEASIBLE POINT",
    "STEPSIZESELECTION: COMPUTED D NOT A DIRECTION OF DESCENT",
    "MORE THAN MAXIT ITERATION STEPS",
    "STEPSIZESELECTION: NO ACCEPTABLE STEPSIZE IN [SIGSM,SIGLA]",
    "STEPSIZESELECTION: DIRECTIONAL DERIV. VERY SMALL, INFEASIBLE",
    "KT-CONDITIONS SATISFIED, NO FURTHER CORRECTION COMPUTED",
    "KT-CONDITIONS SATISFIED, COMPUTED CORRECTION SMALL",
    "STEPSIZESELECTION: X (ALMOST) FEASIBLE, DIR. DERIV. VERY SMALL",
    "KT-CONDITIONS (RELAXED) SATISFIED, SINGULAR POINT",
    "VERY SLOW PRIMAL PROGRESS, SINGULAR OR ILLCONDITONED PROBLEM",
    "VERY SLOW PROGRESS IN X, SINGULAR PROBLEM",
    "CORRECTION VERY SMALL, ALMOST FEASIBLE BUT SINGULAR POINT",
    "NUMSM  SMALL DIFFERENCES IN PENALTY FUNCTION,TERMINATE",
};

// Widens short labels and never cuts long ones. The longest label used below is exactly 35
// characters, so a longer one would push its number out of the column.
std::string pad(const std::string& s, std::size_t n) {
  std::string t = s;
  if (t.size() < n) t.resize(n, ' ');
  return t;
}

}  // namespace

std::string o8_termination_text(float optite) {
  const int k = static_cast<int>(optite) + 11;
  // The cast drops any fraction, so the value is compared with its truncated self: -0.5 would give
  // k = 11 and pass the range test, but 0 differs from -0.5 and the undefined text is returned.
  if (static_cast<float>(static_cast<int>(optite)) != optite || k < 1 || k > 18)
    return "VARIABLE OPTITE UNDEFINED ON EXIT";
  return kTermination[k - 1];
}

// Meant to run once at the end of a run: a second call would divide U by SCF again and, with
// OPTITE still 0, could lower NSTEP again.
void O8FIN(OptimizerState& o) {
  // 1-3.
  if (o.SCF != 0.0)
    for (int i = 1; i <= o.NHNG; ++i) o.U[at(i)] /= o.SCF;
  // The callback is optional, and calling an empty std::function would throw. It stands before the
  // silent return, so silent runs get it too, with U already rescaled.
  if (o.problem->SOLCHK) o.problem->SOLCHK();
  // A silent run with TOSTD set goes on past this point, but write is then false, so it prints
  // nothing and just reaches the state updates further down.
  if (o.SILENT && !o.TOSTD) return;
  Run& run = *o.run;
  const bool write = !o.SILENT && o.pro_unit != 0;
  // Console output also depends on the protocol unit being open, since write is tested first.
  auto both = [&](const std::string& line) {
    if (!write) return;
    if (o.TOSTD) run.console.write_line(line);
    run.units.write_line(o.pro_unit, line);
  };
  auto pro = [&](const std::string& line) {
    if (write) run.units.write_line(o.pro_unit, line);
  };
  // 4. Header and start point.
  if (write && o.TOSTD) run.console.write_line(" " + o.NAME);
  both("");
  both("     N=" + edit_I(o.N, 10) + "    NH=" + edit_I(o.NH, 10) + "    NG=" + edit_I(o.NG, 10));
  both("");
  both("  EPSX=" + edit_D(o.EPSX, 10, 4) + " SIGSM=" + edit_D(o.SIGSM, 10, 4));
  both("");
  both("STARTVALUE");
  std::string line;
  // Five values go on a line, and the test for j == N flushes a short last one: N = 7 gives lines
  // of 5 and 2. The clear matters because later blocks append to the same string.
  for (int j = 1; j <= o.N; ++j) {
    line += edit_D(o.XSTART[at(j)], 15, 8) + " ";
    if (j % 5 == 0 || j == o.N) {
      both(line);
      line.clear();
    }
  }
  // 5. Settings.
  both("");
  // EPS and TOL are printed from literals here, not read from the state like their neighbours.
  both("  EPS=" + edit_D(2.3e-16, 10, 3) + "  TOL=" + edit_D(2.3e-308, 10, 3) + " DEL0=" +
       edit_D(o.DEL0, 10, 3) + " DELM=" + edit_D(o.DELMIN, 10, 3) + " TAU0=" + edit_D(o.TAU0, 10, 3));
  both("  TAU=" + edit_D(o.TAU, 10, 3) + "   SD=" + edit_D(o.SD, 10, 3) + "   SW=" + edit_D(o.SW, 10, 3) +
       "  RHO=" + edit_D(o.RHO, 10, 3) + " RHO1=" + edit_D(o.RHO1, 10, 3));
  both(" SCFM=" + edit_D(o.SCFM, 10, 3) + "  C1D=" + edit_D(o.C1D, 10, 3) +
       " EPDI=" + edit_D(o.EPSDIF, 10, 3));
  both("  NRE=" + edit_I(o.NRESET, 10) + " ANAL=" + std::string(9, ' ') + (o.ANALYT ? "T" : "F"));
  // These settings matter when gradients are not analytic. The protocol and console use different
  // labels, so the shared writer can't serve both.
  if (!o.ANALYT) {
    pro(" VBND=" + edit_D(o.TAUBND, 10, 3) + " EFCN=" + edit_D(o.EPSFCN, 10, 3) +
        " DIFF=" + edit_I(o.DIFFTYPE, 1));
    if (write && o.TOSTD)
      run.console.write_line("TAUBND=" + edit_D(o.TAUBND, 10, 3) + " EPSFCN=" + edit_D(o.EPSFCN, 10, 3) +
                             " DIFFTYPE=" + edit_I(o.DIFFTYPE, 1));
  }
  // 6. Counts.
  long long nres = 0, ngrs = 0;
  for (int i = 1; i <= o.NHNG; ++i) {
    nres += o.NEVRES[at(i)];
    ngrs += o.NEVGRS[at(i)];
  }
  // The most negative multiplier of the inequalities, which follow the NH equalities. Starting
  // from 0 makes nonnegative multipliers count as no violation: 0.5, -0.2 and -0.03 give -0.2.
  double dual = 0.0;
  for (int i = o.NH + 1; i <= o.NHNG; ++i) dual = std::min(dual, o.U[at(i)]);
  int restarts = 0, regular = 0, updates = 0, full = 0;
  // Column 27 holds -1 for a restart and 1 for an update, which is regular if column 29 is 0;
  // column 10 is 1 for a full step. All NSTEP rows are counted, including a last one that the
  // total printed later may leave out.
  for (int i = 1; i <= o.NSTEP; ++i) {
    if (o.STEPINF(i, 27) == -1.0) ++restarts;
    if (o.STEPINF(i, 27) == 1.0 && o.STEPINF(i, 29) == 0.0) ++regular;
    if (o.STEPINF(i, 27) == 1.0) ++updates;
    if (o.STEPINF(i, 10) == 1.0) ++full;
  }
  // 7-8. The summary.
  both(" TERMINATION REASON:");
  // Cut at 62 characters, the length of the longest table entry, so a longer new text would lose
  // its end.
  both(" " + o8_termination_text(o.OPTITE).substr(0, 62));
  both(" " + pad("EVALUATIONS OF F", 35) + edit_I(o.NEVF, 10));
  both(" " + pad("EVALUATIONS OF GRAD F", 35) + edit_I(o.NEVGF, 10));
  both(" " + pad("EVALUATIONS OF CONSTRAINTS", 35) + edit_I(nres, 10));
  both(" " + pad("EVALUATIONS OF GRADS OF CONSTRAINTS", 35) + edit_I(ngrs, 10));
  both(" " + pad("FINAL SCALING OF OBJECTIVE", 35) + edit_D(o.SCF, 14, 7));
  both(" " + pad("NORM OF GRAD(F)", 35) + edit_D(o.GFN, 14, 7));
  both(" " + pad("LAGRANGIAN VIOLATION", 35) + edit_D(o.B2N, 14, 7));
  both(" " + pad("FEASIBILITY VIOLATION", 35) + edit_D(o.UPSI, 14, 7));
  both(" " + pad("DUAL FEASIBILITY VIOLATION", 35) + edit_D(dual, 14, 7));
  both(" " + pad("OPTIMIZER RUNTIME SEC'S", 35) + edit_E(o.RUNTIME, 14, 7));
  // 9. The solution.
  both("");
  both("");
  both("OPTIMAL VALUE OF F =  " + edit_D(o.FX, 21, 15));
  both("OPTIMAL SOLUTION  X =  ");
  for (int j = 1; j <= o.N; ++j) {
    line += " " + edit_D(o.X[at(j)], 21, 15) + " ";
    if (j % 3 == 0 || j == o.N) {
      both(line);
      line.clear();
    }
  }
  // 10-11.
  if (o.NHNG != 0) {
    both("");
    both("  MULTIPLIERS ARE RELATIVE TO SCF=1");
    both("  NR.    CONSTRAINT      NORMGRAD (OR 1)   MULTIPLIER");
    for (int i = 1; i <= o.NHNG; ++i)
      both(" " + edit_I(i, 4) + " " + edit_D(o.RES[at(i)], 15, 8) + "  " + edit_D(o.GRESN[at(i)], 15, 8) +
           "  " + edit_D(o.U[at(i)], 15, 8) + "  ");
    both("");
    both("  EVALUATIONS OF RESTRICTIONS AND THEIR GRADIENTS");
    for (int i = 1; i <= o.NHNG; ++i) {
      line += " (" + edit_I(o.NEVRES[at(i)], 6) + "," + edit_I(o.NEVGRS[at(i)], 6) + ")";
      if (i % 5 == 0 || i == o.NHNG) {
        both(line);
        line.clear();
      }
    }
  }
  // 12-13.
  if (o.NSTEP > 1 && o.OPTITE == 0.0f) --o.NSTEP;
  double hess = 0.0;
  // Searches backwards for the latest nonzero Hessian estimate, as a step may have left column 14
  // at 0. If no step has one, 0 is printed.
  for (int i = o.NSTEP; i >= 1; --i) {
    if (o.STEPINF(i, 14) != 0.0) {
      hess = o.STEPINF(i, 14);
      break;
    }
  }
  pro("");
  pro(" LAST ESTIMATE OF CONDITION OF ACTIVE GRADIENTS " + edit_E(o.STEPINF(o.NSTEP, 13), 11, 4));
  pro(" LAST ESTIMATE OF CONDITION OF APPROX. HESSIAN  " + edit_E(hess, 11, 4));
  pro(" ITERATIVE STEPS TOTAL           " + edit_I(o.NSTEP, 5));
  pro(" # OF RESTARTS                   " + edit_I(restarts, 5));
  pro(" # OF FULL REGULAR UPDATES       " + edit_I(regular, 5));
  pro(" # OF UPDATES                    " + edit_I(updates, 5));
  pro(" # OF FULL REGULARIZED SQP-STEPS " + edit_I(full, 5));
  // The console has its own wording and takes the Hessian estimate straight from the last row, so
  // it can show 0 where the protocol shows an earlier step's value.
  if (write && o.TOSTD) {
    run.console.write_line(" LAST ESTIMATE OF COND.NR. OF ACTIVE GRADIENTS " +
                           edit_E(o.STEPINF(o.NSTEP, 13), 11, 4));
    run.console.write_line(" LAST ESTIMATE OF COND.NR. OF APPROX.  HESSIAN " +
                           edit_E(o.STEPINF(o.NSTEP, 14), 11, 4));
    run.console.write_line(" ITERATIVE STEPS TOTAL           " + edit_I(o.NSTEP, 5));
    run.console.write_line(" # OF RESTARTS                   " + edit_I(restarts, 5));
    run.console.write_line(" # OF FULL REGULAR UPDATES       " + edit_I(regular, 5));
    run.console.write_line(" # OF UPDATES                    " + edit_I(updates, 5));
    run.console.write_line(" # OF REGULARIZED FULL SQP-STEPS " + edit_I(full, 5));
  }
  // 14. The history.
  if (o.OPTITE < 0.0f) o.HISTLOG = true;
  if (o.SILENT) o.HISTLOG = false;
  if (o.HISTLOG) {
    auto e = [](double v) { return edit_E(v, 14, 7); };
    // STEPINF stores its integer codes as doubles, so they are converted back before integer
    // editing.
    auto ii = [](double v, int w) { return edit_I(static_cast<long long>(v), w); };
    for (int i = 1; i <= o.NSTEP; ++i) {
      auto s = [&](int c) { return o.STEPINF(i, c); };
      pro(ii(s(1), 4) + "  FX=" + e(s(2)) + " SCF=" + e(s(3)) + " PSI=" + e(s(4)) + " UPS=" + e(s(5)));
      pro("     DEL=" + e(s(6)) + " B20=" + e(s(7)) + " B2N=" + e(s(8)) + "  NR=" + ii(s(9), 5) +
          std::string(9, ' '));
      pro("      SI=" + ii(s(10), 4) + std::string(10, ' ') + "  U-=" + e(s(11)) + " C-R=" + e(s(13)) +
          " C-D=" + e(s(14)));
      pro("      XN=" + e(s(16)) + "  DN=" + e(s(17)) + " PHA=" + ii(s(18), 4) + std::string(10, ' ') +
          "  CL=" + ii(s(19), 14));
      pro("     SKM=" + e(s(20)) + " SIG=" + e(s(21)) + " CF+=" + ii(s(22), 5) + std::string(9, ' ') +
          " DIR=" + e(s(23)));
      pro("     DSC=" + e(s(24)) + " COS=" + e(s(25)) + " VIO=" + ii(s(26), 5));
      pro("     UPD=" + ii(s(27), 5) + std::string(9, ' ') + "  TK=" + e(s(28)) + " XSI=" + e(s(29)));
      // Columns 30 to 32 are printed just for steps whose column 10 is 1.
      if (s(10) == 1.0) pro("     QPT=" + edit_E(s(30), 14, 1) + " TQP=" + e(s(31)) + " SLA=" + e(s(32)));
    }
  }
  // 15.
  if (!o.SILENT) {
    // Unit 0 means not open, so it is skipped. Zeroing both numbers afterwards keeps a later call
    // from writing to or closing units already released.
    if (o.pro_unit != 0) run.units.close(o.pro_unit);
    if (o.mes_unit != 0) run.units.close(o.mes_unit);
    o.pro_unit = o.mes_unit = 0;
  }
}

}  // namespace zav
