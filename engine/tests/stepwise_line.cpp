// CHIVAL: one line of a stepwise Wald or Lagrange multiplier table, called
// by STEP after every accepted step. The cumulative statistic is minus the
// objective cell of the swept matrix times n = CHIMUL; its degrees of
// freedom are those carried into the process plus the steps taken. The line
// goes to the report (listing switch 1), the interface file (when open) and
// the /OUTPUT data file (the a priori Wald processes and the LM processes,
// when /OUTPUT asks for WTEST or LMTEST). Also the table heading and the
// condition-code warning that every table of the tests shares.
//
// Remaining model degrees of freedom: in an LM table d - IDFCUM, with d the
// model's degrees of freedom; a step that uses the last of them ends the
// process (step code 9). A Wald table never ends on them, because dropping
// or equating parameters adds degrees of freedom.
#include <cmath>
#include <string>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "numerics/distributions.h"
#include "platform/edits.h"
#include "report/interface_file.h"
#include "tests/tests_internal.h"

namespace zav {

namespace {

std::string label_text(const char* label) { return std::string(label, 4) + "," + std::string(label + 4, 4); }

}  // namespace

void tests_both(Run& run, std::string_view line) {
  report(run, line);
  if (interface_on(run)) zvi_line(run, line);
}

void tests_table_name(Run& run, std::string_view name) {
  if (interface_on(run)) zvi_header(run, name, "C132", -1, 1);
}

void stepwise_heading(Run& run, std::string_view first, std::string_view second, bool to_report) {
  const std::string lines[] = {
      "",
      "",
      "",
      std::string(9, ' ') + "CUMULATIVE MULTIVARIATE STATISTICS" + std::string(14, ' ') +
          "UNIVARIATE INCREMENT",
      std::string(9, ' ') + std::string(34, '-') + std::string(14, ' ') + std::string(20, '-'),
      std::string(22, ' ') + std::string(first) + std::string(30, ' ') + std::string(second),
      "  STEP  PARAMETER   CHI-SQUARE  D.F.  PROBABILITY       CHI-SQUARE  PROBABILITY",
      "  ---- -" + std::string(10, '-') + "  " + std::string(10, '-') + "  " + std::string(4, '-') + "  " +
          std::string(11, '-') + std::string(7, ' ') + std::string(10, '-') + "  " + std::string(11, '-'),
      ""};
  for (const std::string& l : lines) {
    if (to_report) report(run, l);
    if (interface_on(run)) zvi_line(run, l);
  }
}

void condition_code_warning(Run& run) {
  const bool shown = SHOWMSG(run, 2, 15);
  const std::string text = "  *** WARNING *** TEST RESULTS MAY NOT BE APPROPRIATE DUE TO CONDITION CODE";
  if (shown) {
    report_blank(run);
    report(run, text);
    report_blank(run);
  }
  if (interface_on(run)) {
    zvi_line(run, "");
    zvi_line(run, text);
    zvi_line(run, "");
  }
}

void CHIVAL(Run& run, const StepLine& values, int& step_code, int& process) {
  const double* A = values.A;
  const long corner = values.corner;
  const int step = values.step, item = values.item, test_mode = values.test_mode, noprob = values.noprob;
  const int group = values.group;
  const char* label = values.label;
  const double increment = values.increment, increment_prob = values.increment_prob;
  const float level = values.level;
  StepwiseTestRecord& st = run.STPTST;
  const int data_unit = run.IOUNIT.output_data;
  // The data-file lines are counted also where this pass writes none (the
  // switch held negative) or the file is not open yet: a run that writes
  // the last method's results alone opens it after the earlier methods'
  // tests, whose counts its description gives.
  const bool data_wanted = run.item(OUT_PRESENT) != 0;
  const bool data_on = run.item(OUT_PRESENT) > 0 && run.units.is_open(data_unit);
  const bool wald = test_mode == -1;
  // 2-4. The cumulative statistic and its probabilities.
  const double chi = -A[corner - 1] * static_cast<double>(st.CHIMUL);
  st.IDFCUM = st.IDFBAS + step;
  double prob = 1.0, probh = 1.0;
  if (noprob == 0 || test_mode < 0) SA01AD(chi, st.IDFCUM, prob);
  if (st.IHNCDF > 0) SA01AD(increment, st.IHNCDF, probh);
  // 6-7. The simultaneous Wald process rejects a significant step; a
  // comparison with a NaN leaves the step accepted.
  if (wald && process == 1 && prob < static_cast<double>(level)) step_code = 8;
  if (step_code == 8) {
    if (step == 1) process = 9;
    if (st.IHNCDF >= 0) --st.IHNCDF;
    return;
  }
  // 8. The model's degrees of freedom are used up (LM tables only).
  if (!wald && st.ModelDf - st.IDFCUM == 0) step_code = 9;
  // 9. The report and interface line.
  const std::string lab = label_text(label);
  std::string line;
  if (process == 4) {
    const std::string head = edit_I(step, 4) + "  " + std::string(label, 8) + edit_I(item, 4) +
                             edit_F(chi, 10, 3) + "   " + edit_I(st.IDFCUM, 4);
    if (noprob != 0)
      line = std::string(8, ' ') + head + std::string(13, ' ') + edit_F(increment, 11, 3);
    else
      line = " " + head + std::string(6, ' ') + edit_F(prob, 5, 3) + std::string(7, ' ') +
             edit_F(increment, 11, 3) + std::string(7, ' ') + edit_F(increment_prob, 5, 3);
  } else if (st.IHNCDF < 1) {
    if (noprob != 0 && !wald) {
      if (group > 0)
        line = std::string(8, ' ') + edit_I(step, 4) + edit_I(group, 4) + "," + lab + edit_F(chi, 11, 3) +
               edit_I(st.IDFCUM, 6) + edit_F(increment, 24, 3);
      else
        line = std::string(8, ' ') + edit_I(step, 4) + "   " + lab + edit_F(chi, 11, 3) + "   " +
               edit_I(st.IDFCUM, 4) + std::string(13, ' ') + edit_F(increment, 11, 3);
    } else if (group > 0) {
      line = " " + edit_I(step, 4) + edit_I(group, 4) + "," + lab + edit_F(chi, 11, 3) +
             edit_I(st.IDFCUM, 6) + edit_F(prob, 11, 3) + edit_F(increment, 18, 3) +
             edit_F(increment_prob, 12, 3);
    } else {
      line = " " + edit_I(step, 4) + "   " + lab + edit_F(chi, 11, 3) + "   " + edit_I(st.IDFCUM, 4) +
             std::string(6, ' ') + edit_F(prob, 5, 3) + std::string(7, ' ') + edit_F(increment, 11, 3) +
             std::string(7, ' ') + edit_F(increment_prob, 5, 3);
    }
  } else {
    double cfi = 0.0, rmsea = 0.0;
    LMPRED(run, chi, st.IDFCUM, cfi, rmsea);
    line = " " + edit_I(step, 4) + (group > 0 ? edit_I(group, 4) + "," : std::string(5, ' ')) + lab +
           edit_F(chi, 9, 3) + edit_I(st.IDFCUM, 6) + edit_F(prob, 6, 3) + edit_F(increment, 9, 3) +
           edit_F(increment_prob, 6, 3) + edit_I(st.IHNCDF, 6) + edit_F(probh, 6, 3) + edit_F(rmsea, 7, 3) +
           edit_F(cfi, 6, 3);
  }
  if (run.item(OUT_LISTING) == 1) {
    report(run, line);
    if (interface_on(run)) zvi_line(run, line);
  }
  // 10. The data-file line.
  if (data_wanted) {
    std::string d;
    const std::string lead = " " + edit_I(step, 4) + "   " + lab + "  ";
    if (wald) {
      if ((process == 2 || process == 3) && run.item(OUT_WTEST) == 1 && run.WLDINF.NWAPR > 0) {
        d = lead + edit_E(chi, 16, 8) + edit_I(st.IDFCUM, 6) + edit_E(prob, 16, 8) +
            edit_E(increment, 16, 8) + edit_E(increment_prob, 16, 8);
        ++run.TestCounts.WaldLines;
      }
    } else if (run.item(OUT_LMTEST) == 1) {
      if (process == 2 || (process == 3 && run.LMTINF.NLMAPR > 0)) {
        if (noprob != 0)
          d = lead + edit_E(chi, 16, 8) + edit_I(st.IDFCUM, 6) + edit_E(increment, 16, 8);
        else
          d = " " + edit_I(step, 4) + "   " + lab + edit_F(chi, 11, 3) + "   " + edit_I(st.IDFCUM, 4) +
              std::string(6, ' ') + edit_F(prob, 5, 3) + std::string(7, ' ') + edit_F(increment, 11, 3) +
              std::string(7, ' ') + edit_F(increment_prob, 5, 3);
        ++run.TestCounts.LmParameterLines;
      } else if (process == 4) {
        const std::string head = " " + edit_I(step, 4) + "  " + std::string(label, 8) + edit_I(item, 4) +
                                 edit_E(chi, 15, 8) + "   " + edit_I(st.IDFCUM, 4) + "  ";
        if (noprob != 0)
          d = head + edit_E(increment, 16, 8);
        else
          d = head + edit_E(prob, 16, 8) + edit_E(increment, 16, 8) + edit_E(increment_prob, 16, 8);
        ++run.TestCounts.LmConstraintLines;
      }
    }
    if (!d.empty() && data_on) run.units.write_line(data_unit, d);
  }
  // 11.
  if (st.IHNCDF >= 0) --st.IHNCDF;
}

}  // namespace zav
