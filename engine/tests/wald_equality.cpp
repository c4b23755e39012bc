// CWALD1, CWALD2, CWALD3: the multivariate Wald test for adding equality
// constraints between two groups (Bentler 1986). A parameter of group g1
// and one of group g2 that are the same model element (the same covariance
// or path between the same variables) and are not tied already by the
// run's equality constraints form a pair; d = theta_1 - theta_2 is the
// pair's difference, and W = C' V C, C the contrasts (+1, -1), is the
// covariance of the differences, V that of the estimates scaled by n =
// CHIMUL. The simultaneous stepwise process then sets, smallest increment
// first, one difference after another to zero until an increment or the
// cumulative statistic is significant; the statistic of a set S is
// n d_S' W_SS^-1 d_S, which STEP forms by sweeping W bordered by d.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "tests/tests.h"
#include "tests/tests_internal.h"

namespace zav {

int CWDEP(const BWVarsRecord& b, int i) {
  if (i <= b.NDV) return 1000 + b.DVLIST[i - 1];
  return 2000 + b.DFLIST[i - b.NDV - 1];
}

int CWIND(const BWVarsRecord& b, int i) {
  if (i <= b.NIV) return 1000 + b.IVLIST[i - 1];
  i -= b.NIV;
  if (i <= b.NIF) return 2000 + b.IFLIST[i - 1];
  i -= b.NIF;
  if (i <= b.NE) return 3000 + b.ELIST[i - 1];
  return 4000 + b.DLIST[i - b.NE - 1];
}

int CWFUNC(const BWVarsRecord& b, int kind, int row, int column) {
  const int r = kind == 1 ? CWIND(b, row) : CWDEP(b, row);
  const int c = kind == 3 ? CWDEP(b, column) : CWIND(b, column);
  return r * 10000 + c;
}

void CWCODE(const BWVarsRecord& b, const std::int32_t* codes, int kind, int offset,
            std::vector<int>& element) {
  auto store = [&](std::int32_t code, int row, int column) {
    if (code > 0) element[static_cast<std::size_t>(offset + code - 1)] = CWFUNC(b, kind, row, column);
  };
  if (kind == 1) {
    long at = 0;
    for (int i = 1; i <= b.N; ++i)
      for (int j = 1; j <= i; ++j) store(codes[at++], i, j);
    return;
  }
  const int columns = kind == 2 ? b.N : b.M;
  for (int i = 1; i <= b.M; ++i)
    for (int j = 1; j <= columns; ++j) store(codes[static_cast<long>(j - 1) * b.M + i - 1], i, j);
}

void CWALD1(Run& run, int g1, int g2, const WaldGroupModel& first, const WaldGroupModel& second,
            const float* C, std::vector<int>& classes, std::vector<WaldPair>& pairs) {
  const int q = run.RunTotals.JLPGB;
  // 1. The equality classes, once for the run: a constraint c a - c b = 0
  // ties a and b.
  if (g1 == 1 && g2 == 2) {
    classes.resize(static_cast<std::size_t>(q));
    for (int i = 0; i < q; ++i) classes[i] = i + 1;
    for (int k = 0; k < run.RunTotals.JNCON; ++k) {
      const float* row = C + static_cast<long>(k) * q;
      std::vector<int> nonzero;
      for (int i = 0; i < q; ++i)
        if (row[i] != 0.0f) nonzero.push_back(i);
      if (nonzero.size() != 2 || row[nonzero[0]] + row[nonzero[1]] != 0.0f) continue;
      const int a = classes[nonzero[0]], b = classes[nonzero[1]], merged = std::min(a, b);
      for (int& c : classes)
        if (c == a || c == b) c = merged;
    }
  }
  // 2. The element codes of the two groups.
  std::vector<int> element(static_cast<std::size_t>(q), 0);
  for (const WaldGroupModel* m : {&first, &second}) {
    const BWVarsRecord& b = m->vars;
    CWCODE(b, m->ISP, 1, m->k0, element);
    CWCODE(b, m->ISG, 2, m->k0 + b.NFPHI, element);
    CWCODE(b, m->ISB, 3, m->k0 + b.NFPHI + b.NFGAM, element);
  }
  // 3. The pairs: at most one for each parameter of g1.
  pairs.clear();
  for (int i = first.k0 + 1; i <= first.k0 + first.vars.NFREE; ++i) {
    const int code = element[static_cast<std::size_t>(i - 1)];
    if (code == 0) continue;
    for (int j = second.k0 + 1; j <= second.k0 + second.vars.NFREE; ++j) {
      if (element[static_cast<std::size_t>(j - 1)] != code) continue;
      if (classes[static_cast<std::size_t>(i - 1)] != classes[static_cast<std::size_t>(j - 1)])
        pairs.push_back({i, j});
      break;
    }
  }
}

namespace {

bool at_bound(std::int32_t s) { return s == 21 || s == 22 || s == -21 || s == -22; }

}  // namespace

void CWALD2(Run& run, const std::vector<WaldPair>& pairs, const double* V, const WaldArguments& w,
            WaldDifferences& d) {
  const int n = static_cast<int>(pairs.size()), q = w.q;
  d.W.assign(static_cast<std::size_t>(n + 1) * (n + 2) / 2, 0.0);
  d.value.assign(static_cast<std::size_t>(n), 0.0);
  d.status.assign(static_cast<std::size_t>(n) + 1, 20);
  d.labels.assign(8 * static_cast<std::size_t>(std::max(n, 1)), ' ');
  d.lower.assign(static_cast<std::size_t>(n), 0.0f);
  d.upper.assign(static_cast<std::size_t>(n), 0.0f);
  if (n < 1) return;
  (void)run;
  std::vector<double> contrast(static_cast<std::size_t>(n) * q, 0.0);
  for (int k = 0; k < n; ++k) {
    const int a = pairs[k].first, b = pairs[k].second;
    contrast[static_cast<std::size_t>(k) * q + a - 1] = 1.0;
    contrast[static_cast<std::size_t>(k) * q + b - 1] = -1.0;
    d.value[k] = w.estimates[a - 1] - w.estimates[b - 1];
    // A pair with either parameter at a bound is not tested.
    const std::int32_t sa = w.status[a - 1], sb = w.status[b - 1];
    d.status[k] = at_bound(sa) ? sa : at_bound(sb) ? sb : sa;
    d.labels.replace(8 * static_cast<std::size_t>(k), 8, w.labels + 8L * (a - 1), 8);
    d.lower[k] = w.lower[a - 1] - w.upper[b - 1];
    d.upper[k] = w.upper[a - 1] - w.lower[b - 1];
  }
  ATBA(contrast.data(), V, d.W.data(), n, q, 0, 0);
}

void CWALD3(Run& run, int g1, int g2, WaldDifferences& d, int method_index, int heading, int matrix_kind) {
  StepwiseTestRecord& st = run.STPTST;
  const int n = static_cast<int>(d.value.size());
  const bool list = run.item(OUT_LISTING) == 1;
  st.IHNCDF = -1;
  std::string robust(6, ' ');
  if (list) {
    GAJO(run, -method_index, heading);
    HTMWRI(run, 28);
    report_blank(run);
    report_blank(run);
    report(run, "  WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)");
    tests_table_name(run, "WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)");
    if (matrix_kind == 1 || matrix_kind == 2) {
      robust = "ROBUST";
      tests_both(run, matrix_kind == 1 ? "  ROBUST INFORMATION MATRIX USED IN THIS WALD TEST"
                                       : "  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED IN THIS WALD TEST");
    }
    const std::string process = "  MULTIVARIATE WALD TEST BY SIMULTANEOUS PROCESS";
    report(run, process);
    report_blank(run);
    report(run, "  THE CONSTRAINTS COMPRISE EQUALITY OF THESE" + edit_I(n, 4));
    report(run, "  PARAMETERS BETWEEN GROUP" + edit_I(g1, 3) + " AND GROUP" + edit_I(g2, 3) + ":");
    report_blank(run);
    if (n < 1) {
      report(run, std::string(10, ' ') + "THERE ARE NO PAIRS OF PARAMETERS TO TEST.");
      return;
    }
    for (int k = 0; k < n; k += 8) {
      std::string line;
      for (int j = k; j < std::min(n, k + 8); ++j)
        line += " " + d.labels.substr(8 * static_cast<std::size_t>(j), 4) + "," +
                d.labels.substr(8 * static_cast<std::size_t>(j) + 4, 4);
      report(run, line);
    }
    if (interface_on(run)) zvi_line(run, process);
    stepwise_heading(run, robust, robust);
  }
  if (n < 1) return;
  // 4. The set-up: the model's degrees of freedom never run out here.
  st.NVOBS = 0;
  st.NFREE = n;
  st.IDFBAS = 0;
  st.IDFCUM = 0;
  for (int k = 0; k < n; ++k) d.status[k] = at_bound(d.status[k]) ? 50 : 20;
  d.status[n] = 30;
  std::vector<double> work(d.value), delta(static_cast<std::size_t>(n) + 1),
      diag(static_cast<std::size_t>(n) + 1), toler(static_cast<std::size_t>(n) + 1),
      row(static_cast<std::size_t>(n) + 1);
  std::vector<int> KD(static_cast<std::size_t>(n) + 2);
  for (int i = 1; i <= n + 2; ++i) KD[i - 1] = i * (i - 1) / 2;
  StepArguments s;
  s.A = d.W.data();
  s.X = d.value.data();
  s.G = work.data();
  s.PMIN = d.lower.data();
  s.PMAX = d.upper.data();
  s.STATUS = d.status.data();
  s.DELTA = delta.data();
  s.DIAG = diag.data();
  s.TOLER = toler.data();
  s.ROW = row.data();
  s.KD = KD.data();
  s.NPAR = n;
  s.NCON = 0;
  s.NPC = n;
  s.NSTEP = n + 1;
  s.NCORNER = (n + 1) * (n + 2) / 2;
  s.CORNER = 0.0;
  s.TOL = run.TECH.TOL;
  s.BACKWARD = -1;
  s.LDC = n;
  s.MODE = method_index == 1 ? 11 : 1;
  s.CRIT = run.WLDINF.WPVAL;
  s.FAC = st.CHIMUL;
  s.NLIST = 0;
  s.LIST = nullptr;
  s.LINE = CHIVAL;
  s.LABELS = d.labels.data();
  // The table lines carry no group.
  s.GROUPS = false;
  STEP(run, s);
  if (s.MODE == 9 && list) {
    tests_both(run, "");
    tests_both(run, "     ************");
    tests_both(run, "          NO CONSTRAINTS ARE ADDED IN THIS PROCESS.");
  }
  st.NFREE = 0;
  st.IDFCUM = 0;
}

}  // namespace zav
