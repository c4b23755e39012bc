// SNGLAB, SERLAB, SERLBD, DBLAB and SSLAB: variable and parameter names.
#include "report/labels.h"

#include <cstring>

namespace zav {

namespace {

// Builds a four-character name from the letter and the last three decimal digits of n, without
// leading zeros. For 'V' and 12, alignment 2 gives "V12 " and any other value " V12".
std::string name_of(char letter, int n, int alignment) {
  std::string s(4, ' ');
  const int h = n / 100 % 10, t = n / 10 % 10, u = n % 10;
  std::string digits;
  // Testing the hundreds first keeps an inner zero, so 105 stays "105".
  if (h != 0)
    digits = {static_cast<char>('0' + h), static_cast<char>('0' + t), static_cast<char>('0' + u)};
  else if (t != 0)
    digits = {static_cast<char>('0' + t), static_cast<char>('0' + u)};
  else
    digits = {static_cast<char>('0' + u)};
  const std::string text = letter + digits;
  if (alignment == 2)
    s.replace(0, text.size(), text);
  else
    s.replace(4 - text.size(), text.size(), text);
  return s;
}

// 1-based position of `value` in list[0..n-1]; 0 when absent.
int find_in(const std::int32_t* list, int n, int value) {
  for (int k = 0; k < n; ++k)
    if (list[k] == value) return k + 1;
  return 0;
}

// s must already hold 13 characters: the name in 0-3, the dash in 4, the label in 5-12. Entry 0,
// meaning not found, leaves the label blank.
void put_label(std::string& s, const char* labels, int entry) {
  if (entry > 0) s.replace(5, 8, labels + static_cast<std::size_t>(entry - 1) * 8, 8);
}

}  // namespace

// Modes 0 and -1 take p as the variable's own number. Mode 2 takes it as a position among the
// dependent variables, V before F, and other modes as a position among the independent ones in the
// order V, F, E, D. With NIV = 2, NIF = 1 and NE = 3, position 5 is the second entry of ELIST.
std::string SNGLAB(Run& run, int p, int mode, int alignment) {
  const BWVarsRecord& b = run.BWVARS;
  char letter = 'V';
  int n = p;
  if (mode == 0) {
    letter = 'V';
  } else if (mode == -1) {
    letter = 'F';
  } else if (mode == 2) {
    if (p > b.NDV) {
      letter = 'F';
      n = b.DFLIST[p - b.NDV - 1];
    } else {
      n = b.DVLIST[p - 1];
    }
  } else {
    const int v = b.NIV, f = b.NIF, e = b.NE;
    if (p <= v)
      n = b.IVLIST[p - 1];
    else if (p <= v + f) {
      letter = 'F';
      n = b.IFLIST[p - v - 1];
    } else if (p <= v + f + e) {
      letter = 'E';
      n = b.ELIST[p - v - f - 1];
    } else {
      letter = 'D';
      n = b.DLIST[p - v - f - e - 1];
    }
  }
  return name_of(letter, n, alignment);
}

// Returns 13 characters: name, dash and label. E and D have no label of their own, so they borrow
// that of the dependent variable whose equation contains them, found through isg. With MODERA set,
// only the name padded with blanks is returned.
std::string SERLAB(Run& run, int p, const char* labels, const std::int32_t* factors, int nfactors,
                   const std::int32_t* measured, int nmeasured, const std::int32_t* isg) {
  const BWVarsRecord& b = run.BWVARS;
  std::string s = SNGLAB(run, p, 1, 2) + std::string(9, ' ');
  if (run.TECH.MODERA != 0) return s;
  s[4] = '-';
  const int v = b.NIV, f = b.NIF, e = b.NE;
  const int M = b.NDV + b.NDF;
  // isg is stored by column with M rows, and row and col count from 1. With M = 3, row 2 of column
  // 4 is isg[10].
  auto code = [&](int row, int col) { return isg[static_cast<std::size_t>(col - 1) * M + row - 1]; };
  if (p <= v) {
    put_label(s, labels, find_in(measured, nmeasured, b.IVLIST[p - 1]));
  } else if (p <= v + f) {
    const int k = find_in(factors, nfactors, b.IFLIST[p - v - 1]);
    // Factor labels follow the nmeasured labels of the measured variables. Without the test, a
    // factor that is not found would get the last measured variable's label.
    if (k > 0) put_label(s, labels, nmeasured + k);
  } else if (p <= v + f + e) {
    const int k = p - v - f;
    // The search for the k-th E starts at row k, so earlier equations are not considered. The
    // first non-zero code decides, and if there is none the label stays blank.
    for (int i = k; i <= b.NDV; ++i) {
      if (code(i, p) != 0) {
        put_label(s, labels, find_in(measured, nmeasured, b.DVLIST[i - 1]));
        break;
      }
    }
  } else {
    const int k = p - v - f - e;
    // The same search for the k-th D, over the factor equations, which follow the NDV rows of the
    // V equations.
    for (int i = b.NDV + k; i <= M; ++i) {
      if (code(i, p) != 0) {
        const int kk = find_in(factors, nfactors, b.DFLIST[i - b.NDV - 1]);
        if (kk > 0) put_label(s, labels, nmeasured + kk);
        break;
      }
    }
  }
  return s;
}

// Counterpart of SERLAB for dependent positions. These have labels of their own, so no coefficient
// matrix is needed.
std::string SERLBD(Run& run, int p, const char* labels, const std::int32_t* factors, int nfactors,
                   const std::int32_t* measured, int nmeasured) {
  const BWVarsRecord& b = run.BWVARS;
  std::string s = SNGLAB(run, p, 2, 2) + std::string(9, ' ');
  s[4] = '-';
  if (p <= b.NDV) {
    put_label(s, labels, find_in(measured, nmeasured, b.DVLIST[p - 1]));
  } else {
    const int k = find_in(factors, nfactors, b.DFLIST[p - b.NDV - 1]);
    if (k > 0) put_label(s, labels, nmeasured + k);
  }
  return s;
}

// Appends a pair of names for each positive code. Kind 1 reads a packed lower triangle of
// independent variables, where i = 3, j = 2 is codes[4]. Other kinds read a full matrix with
// leading dimension ld. count is not reset, so the caller must initialise it and provide 8
// characters per pair.
void DBLAB(Run& run, int kind, const std::int32_t* codes, char* labels, int& count, int ld, int rows,
           int cols) {
  const int row_mode = kind == 1 ? 1 : 2;
  const int col_mode = kind == 3 ? 2 : 1;
  for (int i = 1; i <= rows; ++i) {
    const int last = kind == 1 ? i : cols;
    for (int j = 1; j <= last; ++j) {
      const int code =
          kind == 1 ? codes[i * (i - 1) / 2 + j - 1] : codes[static_cast<std::size_t>(j - 1) * ld + i - 1];
      if (code <= 0) continue;
      ++count;
      // Pair number count fills 8 characters without a terminator: for count = 3 the row name goes
      // to offset 16 and the column name to 20.
      std::memcpy(labels + static_cast<std::size_t>(2 * count - 2) * 4, SNGLAB(run, i, row_mode, 1).data(),
                  4);
      std::memcpy(labels + static_cast<std::size_t>(2 * count - 1) * 4, SNGLAB(run, j, col_mode, 2).data(),
                  4);
    }
  }
}

// With print_mode 1, names is a reusable buffer of eight pairs (64 characters), printed as it
// fills. Otherwise pairs are appended after the incoming count, and names must have room for all
// of them. Unlike DBLAB, negative codes are listed too.
void SSLAB(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* isb, char* names,
           int& count, int print_mode,
           const std::function<std::string(const char* cells, int ncells)>& line) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  if (print_mode == 1) count = 0;
  auto add = [&](int row, int row_mode, int col, int col_mode) {
    // Printing waits until a ninth pair arrives, so exactly eight pairs are printed once, by the
    // final block.
    if (print_mode == 1 && count == 8) {
      report(run, line(names, 16));
      count = 0;
    }
    ++count;
    std::memcpy(names + static_cast<std::size_t>(2 * count - 2) * 4, SNGLAB(run, row, row_mode, 1).data(), 4);
    std::memcpy(names + static_cast<std::size_t>(2 * count - 1) * 4, SNGLAB(run, col, col_mode, 2).data(), 4);
  };
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= i; ++j)
      if (isp[i * (i - 1) / 2 + j - 1] != 0) add(i, 1, j, 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (isg[static_cast<std::size_t>(j - 1) * M + i - 1] != 0) add(i, 2, j, 1);
  // Here both names are dependent variables, and the diagonal is skipped whatever its code.
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      if (i != j && isb[static_cast<std::size_t>(j - 1) * M + i - 1] != 0) add(i, 2, j, 2);
  // Prints the last, possibly partial row: three pairs are passed as 6 cells.
  if (print_mode == 1 && count > 0) {
    report(run, line(names, 2 * count));
    count = 0;
  }
}

}  // namespace zav
