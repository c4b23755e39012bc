// O8MSG, O8INFO, O8SHMS, O8MDRU: the optimizer's warnings (message file),
// its detailed intermediate output (protocol file) and its one-line step
// summary. Nothing is written while SILENT is set; free-format records are
// gfortran's list-directed output.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/edits.h"
#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

// The lists hold int indices; the cast keeps the subscripts free of signed conversions. It checks
// no range.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A list-directed record: a blank at its start, one before every number
// and before a text that follows a number.
struct ListRecord {
  std::string s = "";
  bool number = false;
  // Two texts in a row are joined without a blank; only an empty record or a preceding number
  // brings one. Each call returns the record itself, so a line is built as one chain and read from
  // s.
  ListRecord& t(const std::string& text) {
    if (s.empty() || number) s += ' ';
    s += text;
    number = false;
    return *this;
  }
  ListRecord& i(long long v) {
    s += ' ' + edit_list_I(v);
    number = true;
    return *this;
  }
  ListRecord& r(double v) {
    s += ' ' + edit_list_R(v);
    number = true;
    return *this;
  }
};

void mes(OptimizerState& o, const std::string& line) { o.run->units.write_line(o.mes_unit, line); }
// Protocol lines are repeated on the console when TOSTD is set; message lines never are. Output
// that must differ between the two has to bypass this function.
void pro(OptimizerState& o, const std::string& line) {
  o.run->units.write_line(o.pro_unit, line);
  if (o.TOSTD) o.run->console.write_line(line);
}

// The usual column is 12 wide with 5 digits, and the fixed line layouts here build on that width.
std::string D(double v, int w = 12, int d = 5) { return edit_D(v, w, d); }

// A vector under a label, six to a line.
void vector_lines(OptimizerState& o, const std::string& label, const O8Vector& v, int n) {
  std::string line = label;
  for (int j = 1; j <= n; ++j) {
    line += D(v[at(j)]);
    if (j % 6 == 0 || j == n) {
      pro(o, line);
      line = std::string(label.size(), ' ');
    }
  }
  if (n == 0) pro(o, label);
}

void active_values(OptimizerState& o) {
  if (o.NR == 0) return;
  pro(o, "VALUES OF RESTRICTIONS");
  std::string line;
  for (int p = 1; p <= o.NR; ++p) {
    // ACTLST maps a position among the NR active constraints to the constraint's own number, which
    // then indexes RES and GRESN. The gradient norm stands in parentheses after each value; two
    // constraints share a line.
    const int k = o.ACTLST[at(p)];
    line += edit_I(k, 4) + "  " + D(o.RES[at(k)]) + " (" + D(o.GRESN[at(k)]) + ")";
    if (p % 2 == 0 || p == o.NR) {
      pro(o, line);
      line.clear();
    }
  }
}

// With all set it walks constraints 1 to NHNG directly, otherwise only the active ones through
// ACTLST. If there are none, just the heading is written. Later lines start with five blanks, the
// width of "  U =".
void multiplier_pairs(OptimizerState& o, const std::string& head, bool all) {
  pro(o, head);
  std::string line = "  U =";
  const int n = all ? o.NHNG : o.NR;
  for (int p = 1; p <= n; ++p) {
    const int k = all ? p : o.ACTLST[at(p)];
    line += edit_I(k, 4) + D(o.U[at(k)]);
    if (p % 4 == 0 || p == n) {
      pro(o, line);
      line = "     ";
    }
  }
}

}  // namespace

std::string o8_list(int value) { return edit_list_I(value); }
std::string o8_list(double value) { return edit_list_R(value); }

// A number without a case writes nothing. The unit test covers calls made before O8ST has given
// the message file its unit, as long as the field is still zero.
void O8MSG(OptimizerState& o, int number) {
  if (o.SILENT || o.mes_unit == 0) return;
  // Writes the current step number as its own record ahead of the text. The error messages 22 to
  // 25 pass false and get the heading without the equals sign.
  auto step = [&](bool equals = true) { mes(o, ListRecord().t(equals ? "STEP=" : "STEP").i(o.NSTEP).s); };
  auto text = [&](const std::string& t) { mes(o, ListRecord().t(t).s); };
  switch (number) {
    case 1:
      step();
      text("RANKDEFICIENCY OF GRAD'S OF ACTIVE CONSTR.!");
      text("ON THE BASIS OF DELMIN!");
      break;
    case 2:
      step();
      mes(o, ListRecord().t("RESCALING OF OBJECTIVE FUNCTION SCF=").r(o.SCF).s);
      break;
    // Both numbers give the same text; the caller's distinction between them does not show in the
    // file.
    case 3:
    case 4:
      step();
      text("RANKDEFICIENCY OF GRAD'S OF ACTIVE CONSTR.!");
      mes(o, ListRecord().t(" DEL=").r(o.DEL).s);
      break;
    case 5:
      // The one message that is written without a step line in front.
      text("QPTERM<0: NO DIR. OF. DESC., TAUQP MAX");
      break;
    case 6:
      step();
      text("SECOND ORDER CORRECTION SUPPRESSED! ");
      break;
    case 7:
      step();
      text("RETRY NEXT STEP WITH A=ID ");
      break;
    case 8:
      step();
      text("SOME CONSTRAINT HAS GRADIENT EQUAL TO ZERO ");
      text("RESULTING D MAY BE NO DIRECTION OF DESCENT");
      break;
    case 10:
      step();
      text("QPSOLVER DID NOT COMPLETE, TRY D ANYWAY, MAY FAIL");
      break;
    case 11:
      step();
      text("DIRECT. DERIV. POSITIVE! MAY BE DUE TO INACCURATE");
      text("GRADIENTS OR EXTREME ILLCONDITIONING");
      mes(o, ListRecord().t("DIRDER= ").r(o.DIRDER).s);
      break;
    case 13:
      step();
      text("STARTVALUE CORRECTED IN ORDER TO FIT BOUNDS");
      break;
    case 17:
      step();
      text("TRY REGULARIZED SQP WITH INCREASED WEIGHTS");
      text("NO DECREASE OF WEIGHTS POSSIBLE");
      text("AND INCOMPATIBILITY LARGE");
      break;
    case 18:
      step();
      text("TRY REGULARIZED SQP WITH INCREASED WEIGHTS");
      text("SINCE NO DIRECTION OF DESCENT HAS BEEN OBTAINED");
      break;
    case 19: {
      step();
      text("DEGENERACY IN DUAL QP");
      mes(o, ListRecord().t("RESTR. ").i(o.QPADD).t(" TO BE ADDED").s);
      mes(o, ListRecord().t("NEW RII=").r(o.RII).s);
      mes(o, ListRecord().t("LENGTH OF CURRENT WORKING SET=").i(o.QPWSET[0]).s);
      text("WORKING SET");
      std::string line;
      // QPWSET[0] is the length and the labels start at slot 1. They go out fifteen to a line, the
      // last line shorter; an empty set leaves only its heading.
      for (int k = 1; k <= o.QPWSET[0]; ++k) {
        line += edit_I(o.QPWSET[at(k)], 4) + " ";
        if (k % 15 == 0 || k == o.QPWSET[0]) {
          mes(o, line);
          line.clear();
        }
      }
      mes(o, ListRecord().t("PRIMAL FEASIBILITY VIOLATION IS=").r(o.QPPFV).s);
      break;
    }
    case 20:
      step();
      text("DUAL QP SEEMINGLY INFEASIBLE ");
      text("THEORETICALLY IMPOSSIBLE");
      break;
    case 21:
      step();
      text("NO UPDATE SINCE DG=0");
      break;
    case 22:
      step(false);
      text("FUNCTION EVALUATION RETURNS ERR=.TRUE.");
      break;
    case 23:
      step(false);
      text("CONTRAINT EVALUATION RETURNS ERR=.TRUE.");
      break;
    case 24:
      step(false);
      text("CURRENT POINT CANNOT BE CHANGED IN CURRENT");
      text("DIRECTION DUE TO ERROR-MESSAGE FROM FUNCTION");
      text("EVALUATION");
      break;
    case 25:
      step(false);
      text("REDUCE STEPSIZE DUE TO ERROR-INDICATOR SET");
      text("BY USERS FUNCTION EVALUATION");
      break;
    default:
      break;
  }
}

// Goes to the console whatever TOSTD says, and to the protocol file as well once that has a unit.
// SHORTLOG alone switches it on, independently of INFOLOG.
void O8SHMS(OptimizerState& o) {
  if (!o.SHORTLOG || o.SILENT) return;
  const std::string line = edit_I(o.NSTEP, 5) + " FX=" + edit_D(o.FX, 15, 7) +
                           " UPSI=" + edit_D(o.UPSI, 9, 2) + " B2N=" + edit_D(o.B2N, 9, 2) +
                           " UMI=" + edit_D(o.STEPINF(o.NSTEP, 11), 9, 2) + " NR" + edit_I(o.NR, 4) + " SI" +
                           edit_I(static_cast<long long>(o.STEPINF(o.NSTEP, 10)), 2);
  o.run->console.write_line(line);
  if (o.pro_unit != 0) o.run->units.write_line(o.pro_unit, line);
}

// Writes straight to the given unit, so a matrix never reaches the console, even with TOSTD. It
// tests no flags itself; O8INFO calls it only under MATLOG.
void O8MDRU(OptimizerState& o, const O8Matrix& a, int rows, int cols, const std::string& head, int unit) {
  Run& run = *o.run;
  run.units.write_line(unit, "");
  run.units.write_line(unit, head);
  // Blocks of four columns: ten columns come out as 1-4, 5-8 and 9-10, each with all rows.
  for (int j1 = 1; j1 <= cols; j1 += 4) {
    const int j2 = std::min(cols, j1 + 3);
    run.units.write_line(unit, "");
    std::string line = "ROW/COLUMN";
    // A heading takes 6 + 3 + 6 = 15 characters, the same as a value of 14 and its blank. The row
    // label is 3 + 4 + 3 = 10 wide, like "ROW/COLUMN". Changing one width means changing its
    // partner.
    for (int j = j1; j <= j2; ++j) line += std::string(6, ' ') + edit_I(j, 3) + std::string(6, ' ');
    run.units.write_line(unit, line);
    for (int i = 1; i <= rows; ++i) {
      std::string row = "   " + edit_I(i, 4) + "   ";
      for (int j = j1; j <= j2; ++j) row += edit_D(a(i, j), 14, 7) + " ";
      run.units.write_line(unit, row);
    }
  }
}

// Reads the records as they stand at the call, so each number must be used when its fields are
// current. INFOLOG is needed, and SILENT overrides it.
void O8INFO(OptimizerState& o, int icase) {
  if (o.SILENT || !o.INFOLOG || o.pro_unit == 0) return;
  // Numbers outside 1 to 22 are treated as the step heading. Those inside the range that have no
  // case, 6, 13, 19 and 22, write nothing.
  if (icase < 1 || icase > 22) icase = 1;
  switch (icase) {
    case 1: {
      pro(o, "");
      pro(o, "");
      pro(o, "");
      pro(o, std::string(80, '='));
      pro(o, edit_I(o.NSTEP, 4) + "-TH ITERATION STEP");
      pro(o, "   SCF=" + D(o.SCF) + " PSIST=" + D(o.PSIST) + "   PSI=" + D(o.PSI) + "  UPSI=" + D(o.UPSI));
      pro(o, "  FXST=" + D(o.FXST) + "    FX=" + D(o.FX));
      vector_lines(o, "  X=", o.X, o.N);
      pro(o, " VALID PERMUTATION OF X");
      std::string line;
      for (int j = 1; j <= o.N; ++j) {
        line += edit_I(o.PERM[at(j)], 3);
        if (j % 20 == 0 || j == o.N) {
          pro(o, line);
          line.clear();
        }
      }
      // The full matrix needs MATLOG on top of INFOLOG, and is left out while PHASE is negative.
      if (o.PHASE >= 0 && o.MATLOG) O8MDRU(o, o.A, o.N, o.N, "QUASI-NEWTON-MATRIX FULL UPDATE", o.pro_unit);
      break;
    }
    case 2:
      pro(o, "");
      pro(o,
          "  DEL=" + D(o.DEL) + "  B2N0=" + D(o.B2N0) + "   B2N=" + D(o.B2N) + "   GFN=" + D(o.GFN, 13, 6));
      active_values(o);
      // The diagonal is shown only for a nonsingular case with active constraints. All NR entries
      // go on one line, unlike the vectors.
      if (o.NR > 0 && !o.SINGUL) {
        std::string line = "  DIAG(R)=";
        for (int p = 1; p <= o.NR; ++p) line += D(o.DIAG[at(p)]);
        pro(o, line);
      }
      if (o.MATLOG) {
        for (int p = 1; p <= o.NR; ++p) {
          const int k = o.ACTLST[at(p)];
          pro(o, "GRADIENT OF RESTRICTION NR." + edit_I(k, 4));
          std::string line;
          for (int j = 1; j <= o.N; ++j) {
            // Column k of GRES is the gradient of constraint k, printed five components to a line.
            line += D(o.GRES(j, k));
            if (j % 5 == 0 || j == o.N) {
              pro(o, line);
              line.clear();
            }
          }
        }
      }
      break;
    case 3:
    case 4:
      // Estimates are skipped in phase -1 and when no constraint is active. Cases 3 and 4 differ
      // only in the heading.
      if (o.NR > 0 && o.PHASE != -1)
        multiplier_pairs(o, icase == 3 ? "  MULTIPLIERS: FIRST ESTIMATE" : "  MULTIPLIERS: SECOND ESTIMATE",
                         false);
      break;
    case 5: {
      ListRecord r;
      r.t("  CONDITION NUMBER OF R     ").r(o.STEPINF(o.NSTEP, 13));
      pro(o, r.s);
      if (o.PHASE != -1) pro(o, ListRecord().t("  CONDITION NUMBER OF A     ").r(o.STEPINF(o.NSTEP, 14)).s);
      break;
    }
    case 7:
      pro(o, "");
      pro(o, " PHASE=" + edit_I(o.PHASE, 3) + "  SCF0=" + D(o.SCF0));
      vector_lines(o, " D =", o.D, o.N);
      if (o.PHASE == 2) vector_lines(o, " DD=", o.DD, o.N);
      break;
    case 8:
      pro(o, "");
      pro(o, "START UNIMIN");
      // PHI is put together here from its parts: SCF = 2, FX = 3 and PSI = 0.5 give 6.5.
      pro(o, "    PHI=" + D(o.SCF * o.FX + o.PSI) + "   DPHI=" + D(o.DIRDER) + "    PSI=" + D(o.PSI) +
                 " TAU0/2=" + D(0.5 * o.TAU0));
      pro(o, "     FX=" + D(o.FX) + "  DSCAL=" + D(o.DSCAL) + "    SCF=" + D(o.SCF) + "   UPSI=" + D(o.UPSI));
      break;
    case 9:
      // Shows the trial point's values, FXTRY, PSITRY and UPSITRY, whereas case 8 shows those of
      // the current point.
      pro(o, "    SIG=" + D(o.SIG) + "     FX=" + D(o.FXTRY) + "    PSI=" + D(o.PSITRY) +
                 "   UPSI=" + D(o.UPSITRY));
      break;
    case 10: {
      pro(o, "END UNIMIN");
      // Slot 0 of NEVRES belongs to the objective; the constraints' own counters start at 1.
      pro(o, "SIG=" + D(o.SIG) + "  NUM. F-EVALUATIONS" + edit_I(o.NEVRES[0], 2));
      pro(o, "LIST OF INACTIVE HIT CONSTRAINTS");
      // HITLST[0] is the number of entries. With zero the loop below does not run, so NONE stands
      // in for the list.
      if (o.HITLST[0] == 0) pro(o, "NONE");
      std::string line;
      for (int k = 1; k <= o.HITLST[0]; ++k) {
        line += edit_I(o.HITLST[at(k)], 4);
        if (k % 13 == 0 || k == o.HITLST[0]) {
          pro(o, line);
          line.clear();
        }
      }
      break;
    }
    case 11:
      pro(o, ListRecord().t("ADDITIONAL INCREASE OF ETA DUE TO LARGE CLOW").s);
      break;
    case 12: {
      pro(o,
          "  CURRENT SCALING,  SCF = " + D(o.SCF) + " CLOW = " + edit_I(o.CLOW, 12) + " ETA = " + D(o.ETA));
      // The test is needed because vector_lines would print a bare label for an empty vector.
      if (o.NHNG > 0) vector_lines(o, "SCALRES=", o.SCALRES, o.NHNG);
      break;
    }
    case 14: {
      // The entry picks the text: 0 for no update, 1 for the BFGS update, any other value for a
      // restart.
      const double kind = o.STEPINF(o.NSTEP, 27);
      if (kind == 0.0) {
        pro(o, ListRecord().t("UPDATE SUPPRESSED").s);
      } else if (kind == 1.0) {
        // Bypasses pro because the console gets a shorter text than the protocol file; TOSTD is
        // therefore tested by hand.
        o.run->units.write_line(o.pro_unit, ListRecord().t("BFGS-UPDATE AS IN PANTOJA AND MAYNE").s);
        if (o.TOSTD) o.run->console.write_line(ListRecord().t("BFGS-UPDATE").s);
        pro(o, "  TK  =" + edit_D(o.STEPINF(o.NSTEP, 28), 15, 7) +
                   " XSIK =" + edit_D(o.STEPINF(o.NSTEP, 29), 15, 7));
      } else {
        pro(o, ListRecord().t("RESTART WITH SCALED UNIT MATRIX").s);
      }
      break;
    }
    case 15:
      pro(o, "");
      pro(o, " SINGULAR CASE : FULL REGULARIZED SQP");
      pro(o, "  DEL =" + D(o.DEL));
      active_values(o);
      vector_lines(o, "SCALRES=", o.SCALRES, o.NHNG);
      if (o.MATLOG) {
        // GRES is dimensioned for the room allocated, which may exceed this problem. The copy
        // holds just its N rows and NHNG constraint columns.
        O8Matrix g;
        g.resize(o.N, o.NHNG);
        for (int j = 1; j <= o.NHNG; ++j)
          for (int i = 1; i <= o.N; ++i) g(i, j) = o.GRES(i, j);
        O8MDRU(o, g, o.N, o.NHNG, "GRADIENTS OF CONSTRAINTS", o.pro_unit);
      }
      break;
    case 16:
      pro(o, "");
      pro(o, "EXIT FROM FULL SQP");
      pro(o, "TERMINATION REASON" + edit_E(o.STEPINF(o.NSTEP, 30), 8, 1));
      pro(o, "FINAL VALUE OF TAUQP" + edit_E(o.STEPINF(o.NSTEP, 31), 11, 4));
      pro(o, "SUM NORM OF SLACK VECTOR" + edit_E(o.STEPINF(o.NSTEP, 32), 11, 4));
      pro(o, " PHASE=" + edit_I(o.PHASE, 3) + "  SCF0=" + D(o.SCF0));
      vector_lines(o, " D =", o.D, o.N);
      // Lists the multipliers of every constraint, not only the active ones as in cases 3 and 4.
      multiplier_pairs(o, "  MULTIPLIERS: FIRST ESTIMATE", true);
      break;
    case 17:
      // The text after the number gets its own leading blank from ListRecord, so ": FINISH" stands
      // apart from the value.
      pro(o, ListRecord().t("SMALL DIRECTIONAL DERIVATIVE ").r(o.DIRDER).t(": FINISH").s);
      break;
    case 18:
      pro(o, ListRecord().t("SMALL CORRECTION FROM FULL REGULARIZED SQP,FINISH").s);
      break;
    case 20:
      pro(o, ListRecord().t("RESTART WITH SCALED UNIT MATRIX").s);
      break;
    case 21:
      pro(o, ListRecord().t("NO INCREASE IN DUAL QP: QP TERMINATED").s);
      break;
    default:
      break;
  }
}

}  // namespace zav
