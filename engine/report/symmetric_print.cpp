// PRISYM, PRSYMI, PRMUSYM and PNTSYM.
//
// Layout of a block (columns j1..j2): two empty lines; the label line, 18
// blanks with user labels (14 without), then per column d blanks and the
// 8-character label; with user labels a name line, 17 blanks and per column
// d + 4 blanks and the 4-character name; then rows j1..n: 3 blanks, the
// label, with user labels a blank and the name, a blank, a blank, and the
// values of columns j1..min(i, j2). Columns per block: min(10, B / w), B =
// 75 (80-column report) or 127, less 4 with user labels, less 8.
#include "report/symmetric_print.h"

#include <functional>
#include <string>
#include <vector>

#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/labels.h"

namespace zav {

namespace {

int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// Builds the codes of a reordering mode: dependent V's, [dependent F's],
// independent V's, [independent F's] (F numbers + 10000), at most n of
// them: a matrix with the unit constant (not among the independent V's of
// a correlation structure with means) takes one F code in the constant's
// place, which sorts last as the constant does, and no more.
int build_codes(const BWVarsRecord& b, std::int32_t* codes, int n, bool with_f, bool f_always) {
  int k = 0;
  const int measured = b.NDV + b.NIV;
  for (int i = 0; i < b.NDV && k < n; ++i) codes[k++] = b.DVLIST[i];
  if (with_f && (f_always || n > measured))
    for (int i = 0; i < b.NDF && k < n; ++i) codes[k++] = 10000 + b.DFLIST[i];
  for (int i = 0; i < b.NIV && k < n; ++i) codes[k++] = b.IVLIST[i];
  if (with_f && (f_always || k < n))
    for (int i = 0; i < b.NIF && k < n; ++i) codes[k++] = 10000 + b.IFLIST[i];
  return k;
}

// Sorts the codes, fills perm with the source positions and removes the
// F offset.
void sort_codes(Run& run, std::int32_t* codes, std::int32_t* perm, int n) {
  std::vector<int> c(codes, codes + n), q(n);
  SORTIV(c.data(), n, q.data());
  std::vector<int> qc = q;
  PRMUIV(run, c.data(), n, qc.data());
  for (int k = 0; k < n; ++k) {
    codes[k] = c[k] > 10000 ? c[k] - 10000 : c[k];
    perm[k] = q[k];
  }
}

std::string label8(const char* labels, int k) {
  return std::string(labels + static_cast<std::size_t>(k) * 8, 8);
}

// Prints the blocks. name(i) is the 4-character name of printed row i
// (0-based), label(i) its label, value(i, j) the element (1-based i >= j).
void print_blocks(Run& run, int n, int d, int w, int decimals, const std::function<std::string(int)>& label,
                  const std::function<std::string(int)>& name, const std::function<double(int, int)>& value) {
  if (n <= 0) return;
  const bool U = run.LabelsDiffer;
  const int B = (run.PRTINF.JPROUT != 0 ? 75 : 127) - (U ? 4 : 0) - 8;
  int C = B / w;
  if (C > 10) C = 10;
  if (C < 1) C = 1;
  for (int j1 = 1; j1 <= n; j1 += C) {
    const int j2 = j1 + C - 1 < n ? j1 + C - 1 : n;
    report_blank(run);
    report_blank(run);
    std::string head(U ? 18 : 14, ' ');
    for (int j = j1; j <= j2; ++j) head += std::string(d, ' ') + label(j - 1);
    report(run, head);
    if (U) {
      std::string tags(17, ' ');
      for (int j = j1; j <= j2; ++j) tags += std::string(d + 4, ' ') + name(j - 1);
      report(run, tags);
    }
    for (int i = j1; i <= n; ++i) {
      std::string row = "   " + label(i - 1) + " ";
      row += U ? name(i - 1) : std::string(4, ' ').substr(0, 0);
      row += " ";
      const int last = i < j2 ? i : j2;
      for (int j = j1; j <= last; ++j) row += edit_F(value(i, j), w, decimals);
      report(run, row);
    }
  }
}

// Rows beyond the measured variables are F's, except the unit constant a
// caller appends to a model without V999 (code 999 in the last row).
std::string row_name(Run& run, int code, int position, int n) {
  const BWVarsRecord& b = run.BWVARS;
  const bool v = position <= b.NDV + b.NIV || (code == 999 && position == n && b.NDV + b.NIV == n - 1);
  return SNGLAB(run, code, v ? 0 : -1, 2);
}

}  // namespace

void PRISYM(Run& run, const double* source, const char* labels, double* result, std::int32_t* codes,
            std::int32_t* perm, int mode, int n) {
  const BWVarsRecord& b = run.BWVARS;
  if (mode == -1) {
    for (int k = 0; k < n; ++k) codes[k] = b.DVLIST[k];
  } else if (mode != 0) {
    build_codes(b, codes, n, mode != 1, false);
    sort_codes(run, codes, perm, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) result[packed(i, j) - 1] = source[packed(perm[i - 1], perm[j - 1]) - 1];
    if (mode < 0) return;
  }
  const int d = run.PRTINF.JDIGIT;
  print_blocks(
      run, n, d, d + 8, d, [&](int i) { return label8(labels, i); },
      [&](int i) { return row_name(run, codes[i], i + 1, n); },
      [&](int i, int j) { return result[packed(i, j) - 1]; });
}

void PRSYMI(Run& run, const std::int32_t* source, const char* labels, double* result, std::int32_t* codes,
            std::int32_t* perm, int mode, int n) {
  const BWVarsRecord& b = run.BWVARS;
  if (mode == 0) {
    for (int k = 0; k < n * (n + 1) / 2; ++k) result[k] = source[k];
  } else {
    build_codes(b, codes, n, mode != 1, true);
    sort_codes(run, codes, perm, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) result[packed(i, j) - 1] = source[packed(perm[i - 1], perm[j - 1]) - 1];
    if (mode < 0) return;
  }
  print_blocks(
      run, n, 3, 11, 0, [&](int i) { return label8(labels, i); },
      [&](int i) { return row_name(run, codes[i], i + 1, n); },
      [&](int i, int j) { return result[packed(i, j) - 1]; });
}

void PRMUSYM(Run& run, const char* labels, double* matrix, std::int32_t* order, std::int32_t* codes,
             std::int32_t* perm, int n, const std::int32_t* numbers) {
  const BWVarsRecord& b = run.BWVARS;
  const int m = b.NDV + b.NIV;
  if (n <= 0) return;
  if (order[0] < 0) {
    order[0] = -order[0];
  } else {
    for (int k = 0; k < n; ++k) codes[k] = k < m ? order[k] : m + codes[k - m];
    std::vector<int> c(codes, codes + n);
    PRMCOV(c.data(), n, perm);
    PRMUDV(run, matrix, n * (n + 1) / 2, perm);
  }
  const int d = run.PRTINF.JDIGIT;
  print_blocks(
      run, n, d, d + 8, d, [&](int i) { return label8(labels, codes[i] - 1); },
      [&](int i) {
        const int code = codes[i];
        if (numbers != nullptr) return SNGLAB(run, numbers[code - 1], code <= m ? 0 : -1, 2);
        return code <= m ? SNGLAB(run, code, 0, 2) : SNGLAB(run, code - m, -1, 2);
      },
      [&](int i, int j) { return matrix[packed(i, j) - 1]; });
}

void PNTSYM(Run& run, const double* matrix, int n) {
  for (int i = 1; i <= n; ++i) {
    std::string line = " ";
    int on_line = 0;
    for (int j = 1; j <= i; ++j) {
      if (on_line == 10) {
        report(run, line);
        line = " ";
        on_line = 0;
      }
      line += edit_F(matrix[packed(i, j) - 1], 9, 4);
      ++on_line;
    }
    report(run, line);
  }
}

}  // namespace zav
