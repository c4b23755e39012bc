// STOLAB and PRIVRM: the variances and covariances of the independent
// variables as the lower triangle of Phi.
#include <algorithm>
#include <string>
#include <vector>

#include "report/headings.h"
#include "report/labels.h"
#include "report/line_buffer.h"
#include "report/parameter_printers.h"

namespace zav {

namespace {

// Gives the position of value in list counted from 1, the first one if it occurs twice, and 0 when
// it is absent. STOLAB relies on the 0 to fall back to a blank label.
int position_in(const std::int32_t* list, int n, int value) {
  for (int k = 0; k < n; ++k)
    if (list[k] == value) return k + 1;
  return 0;
}

}  // namespace

// STOLAB: display indices 1..NIF are the independent F's, NIF + 1 ..
// NIF + NIV the independent V's, the rest the E's and D's in their own
// order.
int STOLAB(Run& run, int x, const ParameterPrintInput& in, std::string& dest) {
  const BWVarsRecord& b = run.BWVARS;
  int entry = 0, j = x;
  if (x <= b.NIF) {
    // The returned position counts the V's first and the F's after them, the reverse of the
    // display order. With NIV = 3, display index 2 (the second F) gives j = 5.
    j = b.NIV + x;
    const int k = position_in(in.flist, in.nf, b.IFLIST[x - 1]);
    // The label table holds the in.nv V labels first, so an F's entry lies that many places
    // further on.
    if (k > 0) entry = in.nv + k;
  } else if (x <= b.NIF + b.NIV) {
    j = x - b.NIF;
    entry = position_in(in.vlist, in.nv, b.IVLIST[j - 1]);
  } else {
    // E's and D's have the same position in both orders, since only the first NIF + NIV places are
    // exchanged.
    dest = SNGLAB(run, x, 1, 1);
    return x;
  }
  // Without an entry or a label table the name is 8 blanks, which keeps the width the header
  // layout counts on.
  dest = entry > 0 && in.labels != nullptr
             ? std::string(in.labels + static_cast<std::size_t>(entry - 1) * 8, 8)
             : std::string(8, ' ');
  return j;
}

// PRIVRM: the layout of the matrix equations (column width L = max(p + d +
// 5, 9), field of column k at (k - 1) L + 11); a row stops at its own
// column, so only the lower triangle is printed.
void PRIVRM(Run& run, const ParameterPrintInput& in) {
  const BWVarsRecord& b = run.BWVARS;
  const int d = run.PRTINF.JDIGIT, p = in.p;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  const int L = std::max(p + d + 5, 9);
  // Columns that fit in one block, at least 1 so that each block moves on. With p = 8 and d = 3, L
  // is 16, giving 71 / 16 = 4 or 124 / 16 = 7 columns.
  const int C = std::max(1, (run.PRTINF.JPROUT == 1 ? 71 : 124) / L);
  const bool stats = !in.no_se;
  const bool robust = stats && in.robust;
  // Lines charged to the page for one row: 1 for the value alone, 4 with standard errors and
  // tests, 6 with the robust ones as well.
  const int nl = !stats ? 1 : robust ? 6 : 4;
  const bool mean_structure = constant_in_variables(b.IANALY);
  // Display index of the last independent V, left out as row and column in a mean structure.
  // Display indices start at 1, so 0 leaves nothing out.
  const int v999 = mean_structure && b.NIV > 0 ? b.NIF + b.NIV : 0;
  const int first_error = b.NIF + b.NIV + 1;

  GAJO(run, in.method, in.group);
  HTMWRI(run, 23);
  report_blank(run);
  report_blank(run);
  report(run, "  VARIANCE/COVARIANCE MATRIX OF INDEPENDENT VARIABLES WITH STANDARD ERRORS AND");
  report(run, "  TEST STATISTICS.  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
  if (nl == 6) PRITTL(run, in.method, in.robust_kind);
  report(run, " ");
  run.NLPAGE = nl == 6 ? 6 : 5;

  LineBuffer header, lines[5];
  bool caret = false;
  int next = 1;
  for (int block = 0;; ++block) {
    std::vector<int> columns;  // independent positions
    int first_display = 0;
    header.clear();
    int header_end = 0;
    while (next <= N && static_cast<int>(columns.size()) < C) {
      if (next == v999) {
        ++next;
        continue;
      }
      // The errors start a block of their own unless the current block has fewer than two columns.
      if (next == first_error && columns.size() >= 2) break;
      const int k = static_cast<int>(columns.size()) + 1;
      // For L = 16 the second header starts at 5 + 16 + 9 = 30, three places into its field at 27.
      const int h = (L - 6) / 2 + (k - 1) * L + 9;
      std::string text;
      columns.push_back(STOLAB(run, next, in, text));
      header.put(h, text);
      header_end = h + 7;
      if (first_display == 0) first_display = next;
      ++next;
    }
    if (columns.empty()) break;
    auto continuation = [&] {
      GAJO(run, in.method, in.group);
      report_blank(run);
      report_blank(run);
      report(run, "  VARIANCE/COVARIANCE MATRIX OF INDEPENDENT VARIABLES (CONTINUED)");
      if (nl == 6) PRITTL(run, in.method, in.robust_kind);
      report(run, " ");
      run.NLPAGE = std::max(nl - 1, 4);
    };
    if (block > 0) continuation();
    header.print(run, header_end);

    // Earlier rows would have no cell in this block, as they end at their own diagonal.
    for (int x = first_display; x <= N; ++x) {
      if (x == v999) continue;
      std::string label;
      const int i = STOLAB(run, x, in, label);
      int length = 0;
      for (std::size_t k = 0; k < columns.size(); ++k) {
        const int l = columns[k];
        // Positions follow the V-first order, so a row's position can be smaller than its
        // column's. The larger goes first to stay in the stored triangle: 5 and 2 give 5 * 4 / 2 +
        // 2 - 1 = 11.
        const int m = std::max(i, l), n = std::min(i, l);
        const std::int32_t code = in.isp[m * (m - 1) / 2 + n - 1];
        if (code != 0) {
          const int c = static_cast<int>(k) * L + 11;
          const double value = coded_value(code, in.phir, in.phir1);
          if (matrix_cell(lines, c, p, d, value, code > 0, code - 1,
                          {in.se, in.z, in.rse, in.rz, stats, robust}))
            caret = true;
          length = c + p + d + 1;
        }
        if (l == i) break;
      }
      if (length == 0) {
        for (LineBuffer& b5 : lines) b5.clear();
        continue;
      }
      // Tested for the whole row before any of it is printed, so that a value is not parted from
      // its statistics by a page break.
      if (nl + run.NLPAGE > 60) {
        continuation();
        header.print(run, header_end);
      }
      run.NLPAGE += nl;
      lines[0].put(1, label);
      print_matrix_row(run, lines, length, stats, robust);
    }
  }
  if (caret) caret_note(run);
}

}  // namespace zav
