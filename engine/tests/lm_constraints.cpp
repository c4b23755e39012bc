// LMCON: the Lagrange multiplier test on the model's equality constraints.
// For constraint i with multiplier lambda_i and multiplier covariance
// V_ii (scaled by n = CHIMUL), LM = lambda_i^2 / (V_ii / n) and the
// change lambda_i / V_ii; then the forward stepwise test over all
// constraints (STEP, process 4). LABCON lists the constraints as the
// user wrote them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "numerics/distributions.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/symmetric_print.h"
#include "tests/lm_model.h"
#include "tests/tests_internal.h"

namespace zav {

namespace {

// Whether a statement of the constraint optimizer is an inequality: its
// relation, after the expression and before the zeros that alone may
// follow it, is "GE" or ">".
bool inequality_statement(const std::string& statement) {
  std::size_t end = statement.find_last_not_of("0123456789. ;");
  if (end == std::string::npos) return false;
  return statement[end] == '>' || (end >= 1 && statement.compare(end - 1, 2, "GE") == 0);
}

}  // namespace

void LABCON(Run& run) {
  if (run.item(OUT_LISTING) != 1) return;
  // Under the constraint optimizer the test's rows are its equalities
  // alone, numbered in the order written.
  const bool equalities_only = run.DONLC1.NLMODE == 1 && run.DONLC1.NLNH + run.DONLC1.NLNG > 0;
  int running = 0;
  for (int g = 1; g <= std::max(run.NGRDEF, 1); ++g) {
    if (run.NGRDEF > 1) RECVAR(run, g, nullptr, 0);
    const int nc = run.BWVARS.NCONST;
    if (run.NGRDEF > 1 && nc > 0) {
      tests_both(run, "");
      tests_both(run, std::string(10, ' ') + "CONSTRAINTS FROM GROUP" + edit_I(g, 3));
      tests_both(run, "");
    }
    const std::int64_t start = g <= static_cast<int>(run.ConstraintTextStart.size())
                                   ? run.ConstraintTextStart[static_cast<std::size_t>(g - 1)]
                                   : 0;
    std::size_t at = start > 0 ? static_cast<std::size_t>(start - 1) : run.CMDTXT.size();
    const StatementStore& text = run.CMDTXT;
    for (int k = 1; k <= nc; ++k) {
      // The statement runs through its ";", however long it is.
      std::size_t end = at < text.size() ? text.find(';', at) : std::string::npos;
      std::string statement;
      if (at < text.size())
        statement = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      at = end == std::string::npos ? text.size() : end + 1;
      if (equalities_only && inequality_statement(statement)) continue;
      const std::string head = std::string(10, ' ') + "CONSTR: " + edit_I(++running, 4) + "   ";
      for (std::size_t p = 0; p == 0 || p < statement.size(); p += 100)
        tests_both(run, (p == 0 ? head : std::string(25, ' ')) + statement.substr(p, 100));
    }
  }
}

void LABCNX(Run& run, const AddedConstraints& added) {
  tests_both(run, "");
  tests_both(run, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:");
  for (int i = 0; i < added.count; ++i) {
    const char* l = added.labels + 8L * i;
    const std::string group = added.groups != nullptr ? edit_I(added.groups[i], 3) + "," : "";
    tests_both(run, std::string(10, ' ') + "CONSTR: " + edit_I(added.first + i, 4) + "   (" + group +
                        std::string(l, 4) + "," + std::string(l + 4, 4) +
                        ") =" + edit_F(added.values[i], 9, 3));
  }
}

void LMCON(Run& run, bool robust, int nc, const double* V, const double* lambda, const float* CTCM,
           const AddedConstraints* added) {
  StepwiseTestRecord& st = run.STPTST;
  const bool list = run.item(OUT_LISTING) == 1;
  const double n = static_cast<double>(st.CHIMUL);
  st.IHNCDF = -1;
  run.TestCounts.LmConstraintsRan = true;
  std::vector<std::int32_t> status(static_cast<std::size_t>(nc) + 1, 20);
  status[nc] = 30;
  // Beside the user's constraints and the added ones, those interactions
  // generate (the last of the run's) are held, never tested.
  const int J = information_constraint_rows(run);
  if (robust && added != nullptr && nc == J + added->count)
    for (int i = J - run.INTCOM.NINCON + 1; i <= J; ++i) status[i - 1] = 50;
  auto diag = [&](int i) { return V[static_cast<long>(i) * (i + 1) / 2 - 1]; };
  float dmax = 0.0f;
  for (int i = 1; i <= nc; ++i) dmax = std::max(dmax, static_cast<float>(std::fabs(diag(i))));
  // 2. Headings.
  const std::string title = "LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
  std::string field = "CONSTRAINTS TO BE RELEASED ARE:";
  field.resize(52, ' ');
  if (list) {
    HTMWRI(run, 29);
    report_blank(run);
    report_blank(run);
    report(run, std::string("  ") + (run.LmRobustTest && !robust ? "ROBUST " : "") + title);
    if (robust) report(run, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    report_blank(run);
    report_blank(run);
    report(run, "  " + field);
    if (interface_on(run)) {
      zvi_header(run, title, "C132", -1, 1);
      zvi_line(run, "");
      zvi_line(run, "");
      zvi_line(run, "  " + field);
    }
    if (run.ConditionFlag != 0) condition_code_warning(run);
  }
  // 3-4.
  LABCON(run);
  if (robust && added != nullptr && list) LABCNX(run, *added);
  if (run.DiagnosticLevel == 9) {
    report(run, " LMTEST ON EQUALITY CONSTRAINTS");
    PNTSYM(run, V, nc);
  }
  // 5.
  if (list) {
    tests_both(run, "");
    tests_both(run, "");
    tests_both(run, std::string(11, ' ') + "UNIVARIATE TEST STATISTICS:");
    tests_both(run, "");
    tests_both(run, "   NO    CONSTRAINT    CHI-SQUARE   PROBABILITY   CHANGE");
    tests_both(run, "   --    -----------   ----------   -----------   ------");
    tests_both(run, "");
  }
  // 6-7.
  float t =
      std::min(0.01f, 0.5f * run.TECH.TOL * static_cast<float>(run.RunTotals.JLPGB) * static_cast<float>(nc));
  const double threshold = static_cast<double>(t) * static_cast<double>(dmax);
  int tested = 0;
  for (int i = 1; i <= nc; ++i) {
    if (status[i - 1] == 50) continue;
    const double v = diag(i), l = lambda[i - 1];
    const std::string head = " " + edit_I(i, 4) + "    CONSTR: " + edit_I(i, 4);
    // A variance or multiplier that is not finite cannot be tested.
    if (v > threshold && std::isfinite(v) && std::isfinite(l)) {
      const double chi = std::min(l * l / (v / n), 9999999.999);
      double prob = 1.0;
      SA01AD(chi, 1, prob);
      if (list)
        tests_both(run, head + " " + edit_F(chi, 11, 3) + std::string(7, ' ') + edit_F(prob, 5, 3) +
                            edit_F(l / v, 11, 3));
      ++tested;
    } else {
      if (list) tests_both(run, head + "   NOT TESTED DUE TO NUMERICAL PROBLEMS.");
      status[i - 1] = 50;
    }
  }
  // 8-9. The stepwise test over the constraints.
  st.IDFBAS = 0;
  st.IDFCUM = 0;
  if (tested == 0) return;
  if (list) {
    const char* word = run.LmRobustTest ? "ROBUST" : "      ";
    stepwise_heading(run, word, word);
  }
  t = std::max(t, run.TECH.TOL);
  const int order = nc + 1;
  std::vector<double> A(static_cast<std::size_t>(order) * (order + 1) / 2, 0.0);
  std::copy(V, V + static_cast<long>(nc) * (nc + 1) / 2, A.begin());
  std::vector<int> KD(static_cast<std::size_t>(order) + 1);
  for (int i = 1; i <= order + 1; ++i) KD[i - 1] = i * (i - 1) / 2;
  std::vector<double> g(lambda, lambda + nc), x(static_cast<std::size_t>(nc), 0.0);
  std::vector<float> lo(static_cast<std::size_t>(nc), -1.0e30f), hi(static_cast<std::size_t>(nc), 1.0e30f);
  std::vector<double> delta(order), dg(order), tl(order), row(order);
  std::string labels;
  for (int i = 0; i < nc; ++i) labels += "CONSTR: ";
  (void)CTCM;
  StepArguments s;
  s.A = A.data();
  s.X = x.data();
  s.G = g.data();
  s.PMIN = lo.data();
  s.PMAX = hi.data();
  s.STATUS = status.data();
  s.DELTA = delta.data();
  s.DIAG = dg.data();
  s.TOLER = tl.data();
  s.ROW = row.data();
  s.KD = KD.data();
  s.NPAR = nc;
  s.NPC = nc;
  s.NSTEP = order;
  s.NCORNER = order * (order + 1) / 2;
  s.TOL = t;
  s.LDC = nc;
  s.MODE = 4;
  s.FAC = st.CHIMUL;
  s.CRIT = run.LMTINF.PLMVAL;
  s.LINE = CHIVAL;
  s.LABELS = labels.data();
  STEP(run, s);
}

}  // namespace zav
