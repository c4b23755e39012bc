// PRIEQM: the measurement and construct equations in matrix form.
#include <algorithm>
#include <string>
#include <vector>

#include "report/headings.h"
#include "report/labels.h"
#include "report/line_buffer.h"
#include "report/parameter_printers.h"

namespace zav {

namespace {

// Gives the 1-based place of the first match and 0 when the value is absent, so a result above 0
// doubles as the membership test.
int position_in(const std::int32_t* list, int n, int value) {
  for (int k = 0; k < n; ++k)
    if (list[k] == value) return k + 1;
  return 0;
}

std::string label_entry(const ParameterPrintInput& in, int entry) {
  if (entry <= 0 || in.labels == nullptr) return std::string(8, ' ');
  return std::string(in.labels + static_cast<std::size_t>(entry - 1) * 8, 8);
}

struct Candidate {
  int code;             // -j a Beta column, +j a Gamma column, 0 none
  std::string heading;  // text at h_k + 1
  bool error_kind;      // an E or D
};

}  // namespace

// PRIEQM: column width L = max(p + d + 5, 9), C = 71 div L columns a block
// at 80 columns (124 div L at 132); column k's field at (k - 1) L + 11.
// A dependent variable is a column only when another equation uses it.
void PRIEQM(Run& run, const ParameterPrintInput& in) {
  const BWVarsRecord& b = run.BWVARS;
  const int d = run.PRTINF.JDIGIT, p = in.p;
  const int M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  const int L = std::max(p + d + 5, 9);
  // With p = 3 and d = 3, L is 11, which gives 71 / 11 = 6 columns a block at 80 columns and 124 /
  // 11 = 11 at 132.
  const int C = std::max(1, (run.PRTINF.JPROUT == 1 ? 71 : 124) / L);
  const bool stats = !in.no_se;
  const bool robust = stats && in.robust;
  // Lines one row takes in print_matrix_row: 1 for the value alone, 4 with standard error,
  // statistic and blank line, 6 with the robust pair. The page test below relies on the two
  // agreeing.
  const int nl = !stats ? 1 : robust ? 6 : 4;
  const int gamma_offset = b.NFPHI, beta_offset = b.NFPHI + b.NFGAM;
  auto beta_code = [&](int i, int j) { return in.isb[(j - 1) * M + i - 1]; };
  auto gamma_code = [&](int i, int j) { return in.isg[(j - 1) * M + i - 1]; };

  // Candidate columns: factors (F list), measured variables (V list), E's and D's.
  std::vector<Candidate> candidates;
  // The dependent list is asked first, and a variable on neither list adds no column. The search
  // skips the variable's own equation, so a code on Beta's diagonal does not make it a column.
  auto add_variable = [&](int dependent, int independent, const std::string& heading) {
    if (dependent > 0) {
      bool used = false;
      for (int i = 1; i <= M && !used; ++i) used = i != dependent && beta_code(i, dependent) != 0;
      if (used) candidates.push_back({-dependent, heading, false});
    } else if (independent > 0) {
      candidates.push_back({independent, heading, false});
    }
  };
  for (int k = 1; k <= in.nf; ++k) {
    const int f = in.flist[k - 1];
    // Positions run through the V's and then the F's, so a factor's place is shifted by the count
    // of V's; a 0 must stay 0 to mean absent.
    const int dep = position_in(b.DFLIST, b.NDF, f), ind = position_in(b.IFLIST, b.NIF, f);
    add_variable(dep > 0 ? b.NDV + dep : 0, ind > 0 ? b.NIV + ind : 0, label_entry(in, in.nv + k));
  }
  for (int k = 1; k <= in.nv; ++k) {
    const int v = in.vlist[k - 1];
    add_variable(position_in(b.DVLIST, b.NDV, v), position_in(b.IVLIST, b.NIV, v), label_entry(in, k));
  }
  for (int j = b.NIV + b.NIF + 1; j <= N; ++j) candidates.push_back({j, SNGLAB(run, j, 1, 1), true});

  GAJO(run, in.method, in.group);
  HTMWRI(run, 19);
  report_blank(run);
  report_blank(run);
  report(run, "  MEASUREMENT AND CONSTRUCT EQUATIONS IN MATRIX FORM WITH STANDARD ERRORS AND");
  report(run, "  TEST STATISTICS.  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
  if (nl == 6) PRITTL(run, in.method, in.robust_kind);
  if (in.first_between > 1) report(run, "  THESE EQUATIONS ARE THE WITHIN-LEVEL MODEL");
  report(run, " ");
  run.NLPAGE = nl == 6 ? 6 : 5;

  LineBuffer header, lines[5];
  bool caret = false, between_done = false;
  std::size_t next = 0;
  for (int block = 0;; ++block) {
    std::vector<int> codes;
    header.clear();
    header.put(1, "DEP.VAR.");
    int header_end = 8;
    while (next < candidates.size() && static_cast<int>(codes.size()) < C) {
      const Candidate& cand = candidates[next];
      // The first E or D opens a new block when the current one already holds two or more columns;
      // after a single column it shares the block. The size test also keeps next - 1 in range.
      if (cand.error_kind && codes.size() >= 2 && !candidates[next - 1].error_kind) break;
      const int k = static_cast<int>(codes.size()) + 1;
      const int h = (L - 8) / 2 + (k - 1) * L + 9;
      header.put(h + 1, cand.heading);
      header_end = h + static_cast<int>(cand.heading.size());
      codes.push_back(cand.code);
      ++next;
    }
    // C is at least 1 and the break above needs two columns, so each pass takes a candidate while
    // one is left. An empty block therefore means the end.
    if (codes.empty()) break;
    auto continuation = [&] {
      GAJO(run, in.method, in.group);
      report_blank(run);
      report_blank(run);
      report(run, "  MEASUREMENT AND CONSTRUCT EQUATIONS (CONTINUED)");
      if (nl == 6) PRITTL(run, in.method, in.robust_kind);
      report(run, " ");
      run.NLPAGE = std::max(nl - 1, 4);
    };
    if (block > 0) continuation();
    header.print(run, header_end);

    for (int i = 1; i <= M; ++i) {
      int length = 0;
      for (std::size_t k = 0; k < codes.size(); ++k) {
        const int col = codes[k];
        const bool is_beta = col < 0;
        const int j = is_beta ? -col : col;
        if (is_beta && j == i) continue;
        const std::int32_t code = is_beta ? beta_code(i, j) : gamma_code(i, j);
        if (code == 0) continue;
        const int c = static_cast<int>(k) * L + 11;
        const double value =
            is_beta ? coded_value(code, in.betr, in.betr1) : coded_value(code, in.gamr, in.gamr1);
        // q is 0-based in Phi, Gamma, Beta order: with NFPHI = 4 and NFGAM = 5, Beta code 2 gives
        // 2 + 9 - 1 = 10. For a fixed code it has no meaning, and matrix_cell returns before using
        // it.
        const int q = code + (is_beta ? beta_offset : gamma_offset) - 1;
        if (matrix_cell(lines, c, p, d, value, code > 0, q, {in.se, in.z, in.rse, in.rz, stats, robust}))
          caret = true;
        // The row ends at its last filled field. Length stays 0 for an equation with nothing in
        // this block, which is then skipped.
        length = c + p + d + 1;
      }
      if (length == 0) continue;
      // A row is not split over pages: with nl = 4 and 57 lines counted, 61 exceeds 60, so the
      // headings are repeated first.
      if (nl + run.NLPAGE > 60) {
        continuation();
        header.print(run, header_end);
      }
      if (!between_done && in.first_between > 0 && i == in.first_between) {
        report_blank(run);
        report(run, "  THESE EQUATIONS ARE THE BETWEEN-LEVEL MODEL");
        report_blank(run);
        between_done = true;
      }
      run.NLPAGE += nl;
      // The row's label goes with its coefficient line.
      std::string label(8, ' ');
      if (i <= b.NDV)
        label = label_entry(in, position_in(in.vlist, in.nv, b.DVLIST[i - 1]));
      else {
        const int k = position_in(in.flist, in.nf, b.DFLIST[i - b.NDV - 1]);
        label = label_entry(in, k > 0 ? in.nv + k : 0);
      }
      lines[0].put(1, label);
      print_matrix_row(run, lines, length, stats, robust);
    }
  }
  if (caret) caret_note(run);
}

}  // namespace zav
