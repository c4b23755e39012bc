// PPVC and PRIVAR: variances, covariances and correlations of the
// independent variables in kind columns (V, F, E, D).
#include <algorithm>
#include <cmath>
#include <string>

#include "model/code_matrices.h"
#include "report/headings.h"
#include "report/labels.h"
#include "report/line_buffer.h"
#include "report/parameter_printers.h"

namespace zav {

namespace {

// Kind of independent position l: 0 V, 1 F, 2 E, 3 D.
int kind_of(const BWVarsRecord& b, int l) {
  if (l <= b.NIV) return 0;
  if (l <= b.NIV + b.NIF) return 1;
  if (l <= b.NIV + b.NIF + b.NE) return 2;
  return 3;
}

}  // namespace

// PPVC: the entries (i, l), i >= l, of every non-zero Phi code, in the
// order of l, so the entries of one kind are consecutive.
void PPVC(Run& run, const std::int32_t* isp, VarianceEntries& out, int mode) {
  const BWVarsRecord& b = run.BWVARS;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  const bool mean_structure = constant_in_variables(b.IANALY);
  out = VarianceEntries{};
  for (int l = 1; l <= N; ++l) {
    for (int i = l; i <= N; ++i) {
      if (isp[i * (i - 1) / 2 + l - 1] == 0) continue;
      if (mode == 0 ? (i != l || (mean_structure && l == b.NIV)) : i == l) continue;
      out.first.push_back(i);
      out.second.push_back(l);
      ++out.count[kind_of(b, l)];
    }
  }
  out.largest = *std::max_element(out.count, out.count + 4);
}

// PRIVAR: row r of a pass holds the r-th entry of each of its kinds. A
// kind column starting at t has its number field at c = t + 29 - d - p, so
// that the mark position t + 30 is the same whatever the widths. Mode 2
// divides each covariance by |sd(i) sd(l)| (999.9999999 when that is 0)
// and marks "#" when a standard deviation is the root of a negative
// variance. A parameter without a standard error shows "^" in every kind
// column.
void PRIVAR(Run& run, const ParameterPrintInput& in, VarianceEntries& entries, int mode) {
  const BWVarsRecord& b = run.BWVARS;
  if (mode != 2) PPVC(run, in.isp, entries, mode);
  const int d = run.PRTINF.JDIGIT, p = in.p;
  const bool wide = run.PRTINF.JPROUT != 1;
  const int Wp = wide ? 132 : 79;
  const bool moderation = run.TECH.MODERA != 0;
  const bool stats = mode != 2 && !in.no_se;
  const bool robust = stats && in.robust;
  HTMWRI(run, mode == 0 ? 24 : mode == 1 ? 25 : 26);

  // Start of each kind's entries in the list.
  int start[4] = {0, 0, 0, 0};
  for (int k = 1; k < 4; ++k) start[k] = start[k - 1] + entries.count[k - 1];

  LineBuffer lines[5];  // entry, se, z, robust se, robust z
  auto reset = [&](LineBuffer& l) {
    l.clear();
    l.put(32, 'I');
    l.put(65, 'I');
    l.put(98, 'I');
  };
  for (LineBuffer& l : lines) reset(l);

  const char* title = mode == 0   ? "  VARIANCES OF INDEPENDENT VARIABLES"
                      : mode == 1 ? "  COVARIANCES AMONG INDEPENDENT VARIABLES"
                                  : "  CORRELATIONS AMONG INDEPENDENT VARIABLES";
  const int dashes = mode == 0 ? 34 : 39;
  bool caret = false, hash = false;

  struct Pass {
    int kinds[4];
    int nkinds;
  };
  std::vector<Pass> passes;
  if (wide)
    passes.push_back({{0, 1, 2, 3}, 4});
  else
    passes = {{{0, 1, 0, 0}, 2}, {{2, 3, 0, 0}, 2}};

  for (const Pass& pass : passes) {
    int rows = 0;
    for (int k = 0; k < pass.nkinds; ++k) rows = std::max(rows, entries.count[pass.kinds[k]]);
    if (!wide && rows == 0) continue;
    GAJO(run, in.method, in.group);
    report_blank(run);
    report(run, title);
    report(run, "  " + std::string(dashes, '-'));
    if (mode != 2) report(run, "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
    report_blank(run);
    std::string letters, bars;
    for (int k = 0; k < pass.nkinds; ++k) {
      const int col = 19 + 33 * k;  // record column
      letters.resize(col, ' ');
      letters[col - 1] = "VFED"[pass.kinds[k]];
      bars.resize(col + 1, ' ');
      bars.replace(col - 2, 3, "---");
    }
    report(run, letters);
    report(run, bars);

    int on_page = 0;
    for (int r = 1; r <= rows; ++r) {
      if (on_page == (mode == 2 ? 16 : 12)) {
        if (mode == 2 && hash) {
          WARNEG(run, 1, '#', '&');
          hash = false;
        }
        GAJO(run, in.method, in.group);
        report_blank(run);
        report(run, std::string(title) + " (CONTINUED)");
        report(run, "  " + std::string(mode == 0 ? 46 : 51, '-'));
        report(run, " ");
        on_page = 0;
      }
      ++on_page;
      for (int k = 0; k < pass.nkinds; ++k) {
        const int kind = pass.kinds[k];
        if (r > entries.count[kind]) continue;
        const int i = entries.first[start[kind] + r - 1];
        const int l = entries.second[start[kind] + r - 1];
        const int t = 1 + 33 * k, u = t + 14, c = u + 15 - d - p, s = u + 16;
        const std::int32_t code = in.isp[i * (i - 1) / 2 + l - 1];
        double value = VALP(i, l, in.isp, in.phir, b.N2, in.phir1);
        lines[0].put(t, SERLAB(run, i, in.labels, in.flist, in.nf, in.vlist, in.nv, in.isg));
        if (mode != 0) lines[1].put(t, SERLAB(run, l, in.labels, in.flist, in.nf, in.vlist, in.nv, in.isg));
        bool negative = false;
        if (mode == 2) {
          const double product = std::fabs(in.sd_ind[i - 1] * in.sd_ind[l - 1]);
          value = central_phi(i, l, in.isp, in.phir, in.phir1, constant_column(b.IANALY, b.NIV));
          value = product == 0.0 ? 999.9999999 : value / product;
          negative = in.sd_ind[i - 1] < 0.0 || in.sd_ind[l - 1] < 0.0;
        }
        lines[0].put(c, DP2CHR(value, p, code >= 1, true, d));
        if (negative) {
          lines[0].put(s, '#');
          hash = true;
        }
        if (!stats || code < 1 || (kind == 0 && moderation)) continue;
        const int q = code - 1;
        if (in.se[q] < 0.0) {
          lines[1].put(c + p, '^');
          caret = true;
          continue;
        }
        lines[1].put(c, DP2CHR(in.se[q], p, false, true, d));
        lines[2].put(c, DP2CHR(in.z[q], p, false, true, d));
        if (significant(in.z[q])) lines[2].put(s, '@');
        if (robust) {
          lines[3].put(c - 2, '(');
          lines[3].put(c, DP2CHR(in.rse[q], p, false, true, d));
          lines[3].put(s, ')');
          lines[4].put(c - 2, '(');
          // One decimal less; with no decimals the "@" takes the point's place.
          lines[4].put(c, DP2CHR(in.rz[q], p, false, true, d > 0 ? d - 1 : 0));
          if (significant(in.rz[q])) lines[4].put(s - 1, '@');
          lines[4].put(s, ')');
        }
      }
      lines[0].print(run, Wp);
      // The standard-error line also holds the second label of a pair, so
      // it is printed for covariances and correlations even without
      // standard errors.
      if (!in.no_se || mode != 0) lines[1].print(run, Wp);
      if (stats) {
        lines[2].print(run, Wp);
        if (robust) {
          lines[3].print(run, Wp);
          lines[4].print(run, Wp);
        }
      }
      for (LineBuffer& l : lines) reset(l);
      lines[0].print(run, Wp);
    }
  }
  if (caret) caret_note(run);
  if (mode == 2 && hash) WARNEG(run, 1, '#', '&');
}

}  // namespace zav
