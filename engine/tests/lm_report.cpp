// LMREAD: the report of the Lagrange multiplier test for adding parameters
// (Lee and Bentler 1980; Bentler 1986). The bordered information matrix of
// the expanded model is swept on the model's free parameters (and its
// constraints), the candidates held out; for candidate i with conditional
// gradient g and conditional information v (the Schur complement),
//     LM = n g^2 / v,  change = g / v,
// n = CHIMUL. The candidates are ranked by LM (equal values: the later
// parameter first) and printed with the probability at 1 df, Hancock's
// probability at the model's df, the change, the standardized change and
// the predicted RMSEA and CFI. The multivariate test then enters
// candidates forward, stage by stage, by the largest increment (STEP in LM
// mode), each line written by CHIVAL.
//
// Under PROCESS=SEPARATE every SET stage starts from the matrix and the
// gradient as the a priori stage (or the univariate sweep) left them, so a
// stage equals its sets tested alone.
#include <algorithm>
#include <cmath>
#include <numeric>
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

// Six labels in fields of 12 characters each, padded with blanks, so a label is found by position
// alone. Changing the padding of one label shifts all those after it.
const char kProcessLabels[] = "      ROBUST  APRIORI   SIMULTANEOUS SEQUENTIAL   SEPARATE  HIERARCHICAL";
// slice counts from 1: slice 2 starts at character 12 and yields APRIORI, slice 6 starts at
// character 60 and yields HIERARCHICAL. A slice outside 1 to 6 would read outside the string.
std::string process_label(int slice) { return std::string(kProcessLabels + 12 * (slice - 1), 12); }

const char* const kSetNames[kLmSubmatrices] = {"PVV", "PFV", "PFF", "PEV", "PEF", "PEE", "PDV", "PDF",
                                               "PDE", "PDD", "GVV", "GVF", "GVE", "GVD", "GFV", "GFF",
                                               "GFE", "GFD", "BVV", "BVF", "BFV", "BFF"};

bool listing(const Run& run) { return run.item(OUT_LISTING) == 1; }

// A parameter label is 8 characters without a separator, two names of 4 characters each. The comma
// goes between them, and their padding is kept so that the columns line up.
std::string pair_text(const char* label) { return std::string(label, 4) + "," + std::string(label + 4, 4); }

// Zero-based position of element (i, j), both counted from 1, in a lower triangle packed by rows:
// (3, 2) lies at 3 + 2 - 1 = 4. Swapping the indices when i < j lets callers ask for either
// triangle.
long pk(int i, int j) { return i >= j ? static_cast<long>(i) * (i - 1) / 2 + j - 1 : pk(j, i); }

void empty_lines(Run& run, int n) {
  for (int k = 0; k < n; ++k) tests_both(run, "");
}

void stage_line(Run& run, const std::string& label, int stage) {
  const std::string text =
      "MULTIVARIATE LAGRANGE MULTIPLIER TEST BY " + label + " PROCESS IN STAGE" + edit_I(stage, 3);
  report_blank(run);
  report_blank(run);
  report(run, "  " + text);
  // The title is also registered as the table name, so it is built once and the two texts cannot
  // differ.
  tests_table_name(run, text);
}

void hancock_heading(Run& run, const std::string& label) {
  const std::string lines[] = {
      "",
      "",
      "",
      std::string(6, ' ') + "CUMULATIVE MULTIVARIATE STATISTICS" + std::string(6, ' ') +
          "UNIVARIATE INCREMENT",
      std::string(6, ' ') + std::string(34, '-') + std::string(6, ' ') + std::string(30, '-'),
      std::string(57, ' ') + "HANCOCK'S     " + label,
      "                       CHI-                 CHI-         SEQUENTIAL   PREDICTED",
      " STEP   PARAMETER     SQUARE  D.F. PROB.   SQUARE PROB.  D.F. PROB.  RMSEA   CFI",
      " ----  ----------     ------  ---- -----   ------ -----  ---- -----  -----------"};
  for (const std::string& l : lines) tests_both(run, l);
}

void fit_note(Run& run) {
  if (!SHOWMSG(run, 3, 39)) return;
  report_blank(run);
  report(run, " *** NOTE *** IF PREDICTED RMSEA COULD NOT BE CALCULATED, 99.999 IS PRINTED.");
  report(run, std::string(14, ' ') + "IF PREDICTED  CFI  COULD NOT BE CALCULATED,  9.999 IS PRINTED.");
}

// LMSET: the parameter sets of stage s.
void LMSET(Run& run, int s) {
  if (run.item(OUT_LISTING) == 0) return;
  std::string names;
  // An LMIDX entry codes stage * 1000 + set, as the FIXFRM codes do: 2003 belongs to stage 2. The
  // integer division keeps only the stage.
  for (int j = 1; j <= kLmSubmatrices; ++j)
    if (run.LMTINF.LMIDX[j - 1] / 1000 == s) names += std::string(" ") + kSetNames[j - 1];
  // A stage without sets prints nothing, not even the heading.
  if (names.empty()) return;
  tests_both(run, "");
  tests_both(run, "  PARAMETER SETS (SUBMATRICES) ACTIVE AT THIS STAGE ARE:");
  tests_both(run, "");
  tests_both(run, "    " + names);
}

// The point a STEP call starts from: the parameters X, the gradient G and
// the parameters' lower and upper bounds.
struct StepPoint {
  const double* X = nullptr;
  const double* G = nullptr;
  const float* lower = nullptr;
  const float* upper = nullptr;
};

// The caller's work vectors of a STEP call, sized by step_arguments.
struct StepVectors {
  // These are references because the StepArguments returned by step_arguments hold raw pointers
  // into the vectors. The caller's vectors must outlive the STEP call and must not be resized
  // before it is done.
  std::vector<double>& delta;
  std::vector<double>& diag;
  std::vector<double>& toler;
  std::vector<double>& row;
};

// The arguments of one STEP call on a packed matrix of order n + c + 1.
StepArguments step_arguments(Run& run, double* A, int n, int c, const float* C, const float* CC,
                             const StepPoint& point, std::int32_t* status, const StepVectors& work,
                             const int* KD) {
  const double *X = point.X, *G = point.G;
  const float *lower = point.lower, *upper = point.upper;
  std::vector<double>&delta = work.delta, &diag = work.diag, &toler = work.toler, &row = work.row;
  // One row and column more than the parameters and constraints: the border. After the plain sweep
  // LMREAD reads the conditional gradient from this last row.
  const int order = n + c + 1;
  delta.assign(static_cast<std::size_t>(order), 0.0);
  diag.assign(static_cast<std::size_t>(order), 0.0);
  toler.assign(static_cast<std::size_t>(order), 0.0);
  row.assign(static_cast<std::size_t>(order), 0.0);
  StepArguments s;
  s.A = A;
  s.C = C;
  s.CC = CC;
  s.X = X;
  s.G = G;
  s.PMIN = lower;
  s.PMAX = upper;
  s.STATUS = status;
  s.DELTA = delta.data();
  s.DIAG = diag.data();
  s.TOLER = toler.data();
  s.ROW = row.data();
  s.KD = KD;
  s.NPAR = n;
  s.NCON = c;
  s.NPC = n + c;
  s.NSTEP = order;
  // The count of packed elements, which is also the position, counted from 1, of the bottom right
  // corner: order 3 gives 6.
  s.NCORNER = order * (order + 1) / 2;
  s.TOL = run.TECH.TOL;
  s.LDC = n;
  return s;
}

}  // namespace

namespace {

// The numbers of independent (N) and dependent (M) variables of a group's
// expanded model, from the sizes of its code matrices.
void model_dimensions(const LmGroupModel& m, int& M, int& N) {
  // ISPM holds a packed triangle of N(N + 1)/2 codes, and this solves that for N: 6 codes give
  // sqrt(12.25) - 0.5 = 3. Rounding absorbs the floating-point error of the root.
  N = static_cast<int>(std::lround(std::sqrt(2.0 * m.ISPM.size() + 0.25) - 0.5));
  // ISGM is M by N, so its size over N gives M. With no independent variables it is empty, and M
  // comes from the square matrix ISBM instead: 16 codes give M = 4.
  M = N > 0 ? static_cast<int>(m.ISGM.size()) / N : static_cast<int>(std::lround(std::sqrt(m.ISBM.size())));
}

// Where run-wide parameter q of the expanded model lies: its group (0 with
// one group), its number within the group and the group's model with its
// standard deviations.
struct ItemPlace {
  int group = 0, local = 0;
  const LmGroupModel* model = nullptr;
  const double* sd_dep = nullptr;
  const double* sd_ind = nullptr;
};

// Walks the groups and takes off each one's LPGBM parameters until q falls inside a group. With
// LPGBM of 10 and 8, q = 13 becomes group 2, local number 3. Without a group list q is already the
// local number and the group stays 0.
ItemPlace item_place(const LmReportInputs& in, int q) {
  ItemPlace p;
  p.local = q;
  p.model = in.model;
  p.sd_dep = in.sd_dep;
  p.sd_ind = in.sd_ind;
  if (in.groups == nullptr) return p;
  int k0 = 0, dep = 0, ind = 0;
  for (std::size_t g = 0; g < in.groups->size(); ++g) {
    const LmGroupModel& m = (*in.groups)[g];
    int M = 0, N = 0;
    model_dimensions(m, M, N);
    // The last group takes whatever remains, without a check against its own LPGBM, so a nonempty
    // list always yields a model.
    if (q <= k0 + m.LPGBM || g + 1 == in.groups->size()) {
      p.group = static_cast<int>(g) + 1;
      p.local = q - k0;
      p.model = &m;
      // The standard deviations of all groups lie end to end, so a group's part starts after the M
      // (dependent) or N (independent) values of the groups before it. A null array stays null,
      // which STNDLM tests for.
      p.sd_dep = in.sd_dep != nullptr ? in.sd_dep + dep : nullptr;
      p.sd_ind = in.sd_ind != nullptr ? in.sd_ind + ind : nullptr;
      return p;
    }
    k0 += m.LPGBM;
    dep += M;
    ind += N;
  }
  return p;
}

}  // namespace

// Finds the matrix cell that carries local parameter k and rescales the change by the standard
// deviations of that cell's variables. Numbers run through ISPM first, then ISGM, then ISBM, while
// each matrix counts its own codes from 1, hence the subtractions. The first matching cell
// decides. The result is 0 when no cell matches, the needed standard deviations are absent or the
// divisor is 0.
double STNDLM(Run& /*run*/, const LmGroupModel& m, int k, double change, const double* sd_dep,
              const double* sd_ind) {
  int M = 0, N = 0;
  model_dimensions(m, M, N);
  auto ratio = [](double num, double den) { return den != 0.0 ? num / den : 0.0; };
  // A covariance is divided by both standard deviations: a change of 0.6 with deviations 2 and 3
  // becomes 0.1. Only the lower triangle is searched, since ISPM is packed.
  if (k <= m.NFRPM) {
    if (sd_ind == nullptr) return 0.0;
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j <= i; ++j)
        if (m.ISPM[pk(i, j)] == k) return ratio(change, sd_ind[i - 1] * sd_ind[j - 1]);
    return 0.0;
  }
  // A coefficient from independent variable j to dependent variable i is multiplied by the
  // deviation of j and divided by that of i: 0.5 with deviations 2 and 4 becomes 0.25. ISGM is
  // stored by columns of length M.
  if (k <= m.NFRPM + m.NFRGM) {
    if (sd_ind == nullptr || sd_dep == nullptr) return 0.0;
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j)
        if (m.ISGM[static_cast<long>(j - 1) * M + (i - 1)] == k - m.NFRPM)
          return ratio(change * sd_ind[j - 1], sd_dep[i - 1]);
    return 0.0;
  }
  // The remaining numbers belong to ISBM, where both variables are dependent, so sd_ind is not
  // needed here.
  if (sd_dep == nullptr) return 0.0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      if (m.ISBM[static_cast<long>(j - 1) * M + (i - 1)] == k - m.NFRPM - m.NFRGM)
        return ratio(change * sd_dep[j - 1], sd_dep[i - 1]);
  return 0.0;
}

// Calls STEP first on the whole bordered matrix and then, stage by stage, on a smaller matrix of
// the candidates left. in.HBLM is overwritten by the first sweep. in.FIXFRM changes too: on entry
// 0 means a free parameter and a nonzero code a candidate, and later a positive value means still
// in the multivariate test.
void LMREAD(Run& run, LmReportInputs& in) {
  const LmTestSettings& lm = run.LMTINF;
  StepwiseTestRecord& st = run.STPTST;
  const int P = in.P, C = in.C, order = P + C + 1;
  const double n = static_cast<double>(st.CHIMUL);
  st.NFREE = P;
  // A negative IHNCDF stands for no Hancock column; the stage loop sets it again before each test.
  st.IHNCDF = -1;
  std::vector<int> KD(static_cast<std::size_t>(order) + 1);
  // KD[i - 1] is the number of packed elements before row i: 0, 1, 3, 6 and so on. One entry past
  // the last row is filled as well.
  for (int i = 1; i <= order + 1; ++i) KD[i - 1] = i * (i - 1) / 2;
  std::vector<std::int32_t> status(static_cast<std::size_t>(order));
  // Free parameters get 20 and are swept; candidates get 40 and are held out, yet their rows are
  // adjusted for the swept ones. Constraints and the border get 30.
  for (int i = 0; i < P; ++i) status[i] = in.FIXFRM[i] != 0 ? 40 : 20;
  for (int i = P; i < order; ++i) status[i] = 30;
  if (run.DiagnosticLevel > 8) {
    std::string line = " INN=";
    for (int i = 0; i < order; ++i) line += edit_I(status[i], 4);
    report(run, line);
    PNTSYM(run, in.HBLM, order);
  }
  // 2. The plain sweep on the free parameters and the constraints.
  std::vector<double> delta, diag, toler, row;
  StepArguments s = step_arguments(run, in.HBLM, P, C, in.CTM, in.CTCM, {in.CEM, in.GST, in.PMINM, in.PMAXM},
                                   status.data(), {delta, diag, toler, row}, KD.data());
  s.MODE = 0;
  STEP(run, s);
  // Copied after STEP, so the caller receives the codes as the sweep left them rather than the
  // initial ones.
  in.swept.assign(status.begin(), status.end());
  auto A = [&](int i, int j) -> double& { return in.HBLM[pk(i, j)]; };
  // 3. The univariate statistics of the candidates.
  std::vector<int> cand;
  std::vector<double> chi(static_cast<std::size_t>(P), 0.0), change(static_cast<std::size_t>(P), 0.0),
      grad(static_cast<std::size_t>(P), 0.0);
  const double tol = static_cast<double>(run.TECH.TOL);
  for (int i = 1; i <= P; ++i) {
    // Taken for every parameter, before the test for candidates, because the whole vector is
    // handed back in conditional_gradient.
    grad[i - 1] = A(order, i);
    if (in.FIXFRM[i - 1] == 0) continue;
    cand.push_back(i);
    const double v = A(i, i), g = grad[i - 1];
    // With n = 200, g = 0.1 and v = 0.5 this gives a chi-square of 0.01 / 0.0025 = 4 and a change
    // of 0.2. When v is not above the tolerance both stay 0, and the rows below treat the
    // candidate as having no usable statistic.
    if (v > tol) {
      chi[i - 1] = g * g / (v / n);
      change[i - 1] = g / v;
    }
  }
  in.conditional_gradient = grad;
  // 4. Largest first; equal values: the later parameter first.
  std::vector<int> rank(cand.rbegin(), cand.rend());
  std::stable_sort(rank.begin(), rank.end(), [&](int a, int b) { return chi[a - 1] > chi[b - 1]; });
  // 5. Headings.
  const bool list = listing(run);
  if (list) {
    HTMWRI(run, 29);
    const std::string title1 = "LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)";
    std::string title2 = "ORDERED UNIVARIATE TEST STATISTICS:";
    title2.resize(48, ' ');
    if (interface_on(run)) {
      zvi_header(run, title1, "C132", -1, 1);
      zvi_line(run, "");
      zvi_line(run, "");
      zvi_line(run, "  " + title2);
    }
    report_blank(run);
    report_blank(run);
    report(run, "  " + title1);
    report_blank(run);
    report_blank(run);
    report(run, "  " + title2);
    if (run.ConditionFlag != 0) condition_code_warning(run);
    tests_both(run,
               std::string(22, ' ') + "                    HANCOCK          STANDAR-   " + in.robust_label);
    tests_both(run, std::string(22, ' ') + "       CHI-    " + edit_I(st.ModelDf, 8) +
                        " DF   PARAM.   DIZED    PREDICTED");
    tests_both(run, "   NO  CODE   PARAMETER     SQUARE  PROB.  PROB.   CHANGE   CHANGE  RMSEA   CFI");
    tests_both(run, "   --  ----   ---------     ------  -----  -----   ------  -------  -----------");
  }
  // Set before the test for an empty candidate list, so it is true even when no statistic is
  // printed.
  run.TestCounts.LmParametersRan = true;
  // 6. No candidate.
  if (cand.empty()) {
    if (list) {
      empty_lines(run, 2);
      tests_both(run, "  *** THERE IS NO FIXED PARAMETER IN THIS MODEL");
      tests_both(run, "      THE UNIVARIATE AND MULTIVARIATE TESTS WILL NOT BE EXECUTED");
    }
    return;
  }
  // 7-9. The rows and the marks.
  std::vector<int> zero_list;
  // The order of this loop matters beyond printing: robust_selection is filled in it, so when
  // robust_capacity is reached the candidates with the largest statistics are the ones kept.
  for (std::size_t r = 0; r < rank.size(); ++r) {
    const int q = rank[r];
    // A candidate whose statistic is 0 skips SA01AD and keeps both probabilities at 1.
    double prob = 1.0, hancock = 1.0;
    if (chi[q - 1] > 0.0) {
      SA01AD(chi[q - 1], 1, prob);
      // A model with 0 degrees of freedom is tested with 1, so SA01AD is not asked for a
      // probability at 0.
      SA01AD(chi[q - 1], std::max(st.ModelDf, 1), hancock);
    }
    // The robust test carries the significant candidates in rank order.
    if (lm.JLMAPR == 0 && chi[q - 1] > 0.0 && prob <= static_cast<double>(lm.PLMVAL) &&
        static_cast<int>(in.robust_selection.size()) < in.robust_capacity)
      in.robust_selection.push_back(q);
    // A negative code asks for the change with its sign reversed. The code is then made positive,
    // and this must come before it is split: -2003 becomes 2003, stage 2 and set 3.
    if (in.FIXFRM[q - 1] < 0) {
      change[q - 1] = -change[q - 1];
      in.FIXFRM[q - 1] = -in.FIXFRM[q - 1];
    }
    const int stage = in.FIXFRM[q - 1] / 1000, set = in.FIXFRM[q - 1] % 1000;
    if (list) {
      double cfi = 0.0, rmsea = 0.0;
      LMPRED(run, chi[q - 1], 1, cfi, rmsea);
      // STNDLM needs a number within one group, so the position in this matrix is first turned
      // into the run-wide number, if item_param gives one, and then into a local one.
      const ItemPlace at = item_place(in, in.item_param != nullptr ? in.item_param[q - 1] : q);
      const double standardized = STNDLM(run, *at.model, at.local, change[q - 1], at.sd_dep, at.sd_ind);
      const std::string group = at.group > 0 ? edit_I(at.group, 4) + "," : std::string(5, ' ');
      tests_both(run, " " + edit_I(static_cast<long long>(r) + 1, 4) + edit_I(stage, 3) + edit_I(set, 3) +
                          group + pair_text(in.labels + 8L * (q - 1)) + edit_F(chi[q - 1], 9, 3) +
                          edit_F(prob, 7, 3) + edit_F(hancock, 7, 3) + edit_F(change[q - 1], 9, 3) +
                          edit_F(standardized, 9, 3) + edit_F(rmsea, 7, 3) + edit_F(cfi, 6, 3));
    }
    // An a priori candidate (stage 1) is dropped only for lack of a positive statistic, however
    // large its probability; others are dropped when their probability exceeds PLMVAL. The
    // negative marks keep both kinds out of the compacted matrix. Writing the test as a negation
    // also catches a NaN.
    if (stage == 1 && !(chi[q - 1] > 0.0)) {
      zero_list.push_back(q);
      in.FIXFRM[q - 1] = -2;
    } else if (stage != 1 && prob > static_cast<double>(lm.PLMVAL)) {
      in.FIXFRM[q - 1] = -1;
    }
  }
  if (list) fit_note(run);

  // The multivariate tests. 1.
  int remaining = 0;
  for (int q : cand)
    if (in.FIXFRM[q - 1] > 0) ++remaining;
  // With a priori parameters requested the procedure goes on even when none remain, and the stages
  // then run with Nc = 0.
  if (remaining == 0 && lm.JLMAPR == 0) {
    if (list) {
      empty_lines(run, 2);
      tests_both(run, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,");
      tests_both(run, " ***** THE MULTIVARIATE TEST PROCEDURE WILL NOT BE EXECUTED.");
    }
    return;
  }
  // 2-3.
  std::vector<std::int32_t> lmapos(static_cast<std::size_t>(lm.NLMAPR) + static_cast<std::size_t>(P) + 1, 0);
  if (lm.JLMAPR > 0) {
    if (list) {
      GAJO(run, -in.method, in.ellipse);
      // JLMAPR 1 selects slice 2, APRIORI, and JLMAPR 2 selects slice 6, HIERARCHICAL.
      stage_line(run, process_label(4 * lm.JLMAPR - 2), 0);
    }
    // Marks every a priori slot as unfilled. Slots whose parameter was dropped keep -9, and the
    // dependency listing below passes over them.
    for (int k = 0; k < lm.NLMAPR; ++k) lmapos[k] = -9;
    if (!zero_list.empty() && list) {
      empty_lines(run, 2);
      tests_both(run, " *****  DUE TO ZERO CHI-SQUARE VALUES( CAUSED, E.G., BY UNDER IDENTIFICATION),");
      tests_both(run, " *****  THE FOLLOWING PARAMETERS WILL NOT BE INCLUDED IN THE APRIORI PROCESS:");
      tests_both(run, "");
      // The list was gathered in rank order; it is printed in parameter order.
      std::sort(zero_list.begin(), zero_list.end());
      for (std::size_t k = 0; k < zero_list.size(); ++k)
        tests_both(run, std::string(15, ' ') + edit_I(static_cast<long long>(k) + 1, 3) + "   (" +
                            pair_text(in.labels + 8L * (zero_list[k] - 1)) + ")");
    }
  }
  // 4. The included candidates, compacted.
  std::vector<int> inc;
  for (int q : cand)
    if (in.FIXFRM[q - 1] > 0) inc.push_back(q);
  std::sort(inc.begin(), inc.end());
  const int Nc = static_cast<int>(inc.size());
  int apriori_included = 0;
  // B has one row more than the candidates, for the border. That row stays zero here, and the
  // gradient goes to STEP separately in g.
  std::vector<double> B(static_cast<std::size_t>(Nc + 1) * (Nc + 2) / 2, 0.0),
      g(static_cast<std::size_t>(Nc) + 1);
  std::vector<std::int32_t> codes(static_cast<std::size_t>(Nc));
  std::vector<float> lo(static_cast<std::size_t>(Nc) + 1, -1.0e30f),
      hi(static_cast<std::size_t>(Nc) + 1, 1.0e30f);
  std::vector<double> x(static_cast<std::size_t>(Nc) + 1, 0.0);
  std::string labels(8 * static_cast<std::size_t>(Nc), ' ');
  for (int k = 1; k <= Nc; ++k) {
    const int q = inc[k - 1];
    codes[k - 1] = in.FIXFRM[q - 1];
    g[k - 1] = grad[q - 1];
    lo[k - 1] = in.PMINM[q - 1];
    hi[k - 1] = in.PMAXM[q - 1];
    x[k - 1] = in.CEM[q - 1];
    labels.replace(8 * (k - 1), 8, in.labels + 8L * (q - 1), 8);
    // Behind the a priori entries: the candidate's run-wide parameter,
    // whose group labels its steps (a carried candidate's own number).
    lmapos[lm.NLMAPR + k - 1] = in.item_param != nullptr ? in.item_param[q - 1] : q;
    // For a priori codes the last three digits are the place in the user's list: code 1003 at
    // compact position k sets lmapos[2] = k.
    if (codes[k - 1] / 1000 == 1) {
      lmapos[codes[k - 1] % 1000 - 1] = k;
      ++apriori_included;
    }
    // These elements come from the swept matrix, so they are already conditional on the free
    // parameters and the constraints. B therefore needs no constraint rows of its own.
    for (int l = 1; l <= k; ++l) B[pk(k, l)] = A(q, inc[l - 1]);
  }
  std::vector<int> KDc(static_cast<std::size_t>(Nc) + 2);
  for (int i = 1; i <= Nc + 2; ++i) KDc[i - 1] = i * (i - 1) / 2;
  double carried = 0.0;
  st.IDFBAS = 0;
  st.IDFCUM = 0;
  // Taken before the first stage so that a separate process has a starting point even when there
  // is no a priori stage; stage 1 replaces both copies.
  std::vector<double> B0 = B, g0 = g;
  std::vector<std::int32_t> cstatus(static_cast<std::size_t>(Nc) + 1);
  // 5. The stages.
  const int first_stage = lm.JLMAPR > 0 ? 1 : 2;
  const bool separate = lm.IPROC == 3;
  // Stage 2 is run even when NPROC is smaller. The stage printed in the heading is one less, since
  // stage 1 is the a priori one.
  for (int stage = first_stage; stage <= std::max(lm.NPROC, 2); ++stage) {
    // The STEP mode: stage 1 uses 2 or 3 depending on JLMAPR, and the later stages use 1.
    const int process = stage == 1 ? lm.JLMAPR + 1 : 1;
    // Stage 2 needs no restoring, because B and g still hold what was saved.
    if (separate && stage > 2) {
      B = B0;
      g = g0;
    }
    cstatus[Nc] = 30;
    for (int k = 0; k < Nc; ++k) {
      const int cs = codes[k] / 1000;
      // At stage 2 the codes 1001, 2003 and 3001 give 50, 20 and 40: earlier, active and still to
      // come. Under a separate process the last becomes 50 as well, since no later stage will use
      // the matrix this one leaves.
      cstatus[k] = cs == stage ? 20 : cs < stage ? 50 : (separate && stage > 1 ? 50 : 40);
    }
    // A separate stage starts its cumulative chi-square and degrees of freedom from zero; the
    // other processes continue from the totals of the stage before.
    if (separate) {
      carried = 0.0;
      st.IDFBAS = 0;
    }
    if (stage > 1 && list) {
      GAJO(run, -in.method, in.ellipse);
      stage_line(run, process_label(lm.IPROC + 2), stage - 1);
    }
    if (stage > 1 && lm.NOSET == 0) LMSET(run, stage);
    // Hancock's probability is shown only without an a priori test. The same value chooses the
    // heading, so heading and lines agree.
    st.IHNCDF = lm.JLMAPR == 0 ? std::max(st.ModelDf, 0) : -1;
    const bool hancock = st.IHNCDF >= 0;
    if (list) {
      if (!hancock)
        stepwise_heading(run, in.robust_label, in.robust_label);
      else
        hancock_heading(run, in.robust_label);
    }
    // 9 is the value that means nothing entered; it stands when STEP is not called and is
    // otherwise replaced by the mode STEP returns.
    int returned = 9;
    if (Nc > 0) {
      std::vector<double> d2, dg2, t2, r2;
      StepArguments t =
          step_arguments(run, B.data(), Nc, 0, nullptr, nullptr, {x.data(), g.data(), lo.data(), hi.data()},
                         cstatus.data(), {d2, dg2, t2, r2}, KDc.data());
      t.MODE = process;
      t.CORNER = carried;
      t.CRIT = lm.PLMVAL;
      t.FAC = st.CHIMUL;
      t.NLIST = lm.NLMAPR;
      t.LIST = lmapos.data();
      t.LINE = CHIVAL;
      t.LABELS = labels.data();
      t.GROUPS = in.groups != nullptr;
      STEP(run, t);
      returned = t.MODE;
      if (list && hancock) fit_note(run);
      // The degrees of freedom reached so far become the base of the next stage, as carried does
      // for the chi-square.
      st.IDFBAS = st.IDFCUM;
      carried = t.CORNER;
      // The gradient left by this stage is the start of the next. A separate process keeps it only
      // after stage 1, because its later stages go back to g0.
      if (stage == 1 || !separate)
        for (int k = 0; k < Nc; ++k) g[k] = d2[k];
      if (stage == 1) {
        B0 = B;
        g0 = g;
      }
    }
    // Fewer degrees of freedom than a priori candidates means that some did not enter. Those whose
    // status is not -20 are listed, in the order of the user's list.
    if (stage == 1 && st.IDFCUM != apriori_included && list) {
      empty_lines(run, 3);
      tests_both(run, "  ***** FOLLOWING PARAMETERS WERE NOT INCLUDED DUE TO LINEAR DEPENDENCY PROBLEM");
      tests_both(run, "");
      int count = 0;
      for (int k = 0; k < lm.NLMAPR; ++k) {
        const int pos = lmapos[k];
        if (pos < 1 || cstatus[pos - 1] == -20) continue;
        tests_both(run, std::string(15, ' ') + edit_I(++count, 3) + "   (" +
                            pair_text(labels.data() + 8L * (pos - 1)) + ")");
      }
    }
    if ((returned == 9 || Nc == 0) && list) {
      tests_both(run, "");
      tests_both(run, "     ************");
      tests_both(run,
                 "          NONE OF THE PARAMETERS IN THIS SECTION IS SIGNIFICANT, THIS STAGE IS SKIPPED.");
    }
    // 6. Only entered candidates stay marked for the retest file.
    if (run.PRTINF.IRTEST != 0)
      for (int k = 0; k < Nc; ++k)
        if (codes[k] / 1000 == stage && cstatus[k] != -20) in.FIXFRM[inc[k] - 1] = 0;
  }
}

}  // namespace zav
