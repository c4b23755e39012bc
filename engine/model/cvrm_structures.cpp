// The CV and RM structures in a computed fitting order. The command reader
// writes the equations of a CV or RM statement in the order the user lists
// the variables; when the order is computed from the row statistics of the
// analysed matrix instead, these routines rewrite the code matrices so the
// structure follows the computed order: structure 2 (each variable loads
// on the factors of all variables before it), structure 3 (a chain of unit
// paths, whose head becomes an independent variable) and structure 4
// (covarying errors of neighbours). They also form the order of an
// analysis with product variables and undo the two variable orders that
// other parts of the run impose (the chain head of structure 3 after the
// fit, and the categorical variables first).
//
// Structure 3 moves the data: the head of the chain is the independent V
// and so the last measured variable, while the dependent V's stay
// ascending. The new order of the data follows from the new lists by
// variable number, and the fitting order is carried over to the new
// positions, so every later reader of the order, of S and of the lists
// sees the same variables in the same places.
#include "model/cvrm_structures.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/cvrm_common.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// Element (row, col), 1-based, of a column-major matrix with `rows` rows.
std::int32_t& at(std::int32_t* m, int rows, int row, int col) {
  return m[static_cast<std::size_t>(col - 1) * rows + row - 1];
}

// Position (1-based) of `value` in list[0..n-1], 0 when absent.
int position_of(const std::int32_t* list, int n, std::int32_t value) {
  const std::int32_t* it = std::find(list, list + n, value);
  return it == list + n ? 0 : static_cast<int>(it - list) + 1;
}

// The group's block of the filed lists (word 1 of WORK on): dependent V's,
// dependent F's, independent V's, F's, E's and D's, rewritten from BWVARS.
// The block starts after the blocks of all earlier groups.
void file_lists(Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  const int g = run.IGROUP;
  if (g < 1 || run.WORK.LEN() <= 0) return;
  std::int64_t pos = 0;
  for (int k = 1; k < g; ++k) {
    const std::int32_t* e = run.GroupCounts[k - 1];
    pos += e[0] + e[1] + e[2] + e[3] + e[4] + e[5] + run.GroupAuxCounts[k - 1];
  }
  const std::int32_t* lists[6] = {b.DVLIST, b.DFLIST, b.IVLIST, b.IFLIST, b.ELIST, b.DLIST};
  const std::int32_t counts[6] = {b.NDV, b.NDF, b.NIV, b.NIF, b.NE, b.ND};
  std::int64_t size = 0;
  for (int k = 0; k < 6; ++k) size += counts[k];
  if (pos + size > run.LISTPOS || pos + size > run.WORK.LEN()) return;
  std::int32_t* save = run.WORK.IP(1) + pos;
  for (int k = 0; k < 6; ++k) save = std::copy(lists[k], lists[k] + counts[k], save);
}

// The packed positions (order n(n+1)/2) of a variable permutation.
std::vector<int> packed_permutation(const std::vector<int>& ip) {
  const int n = static_cast<int>(ip.size());
  std::vector<int> jp(static_cast<std::size_t>(n) * (n + 1) / 2);
  PRMCOV(ip.data(), n, jp.data());
  return jp;
}

// Applies the variable permutation `ip` (new i = old ip(i), p entries) to
// the data of a structure-3 group: means and standard deviations, S, the
// case columns and the weight matrix (covariances by packed position, the
// means of an order p* + p matrix by `ip`).
void permute_data(Run& run, std::vector<int> ip, Cvgen3Data& d) {
  const int p = static_cast<int>(ip.size());
  if (d.Means) PRMUDV(run, d.Means, p, ip.data());
  if (d.SD) PRMUDV(run, d.SD, p, ip.data());
  std::vector<int> jp = packed_permutation(ip);
  const int ps = static_cast<int>(jp.size());
  if (d.S) PRMUDV(run, d.S, ps, jp.data());
  if (d.Cases && d.CaseRows > 0) {
    std::vector<double> column(static_cast<std::size_t>(d.CaseRows));
    PRMUDM(run, d.Cases, d.CaseRows, p, ip.data(), column.data());
  }
  if (d.Weights && (d.WeightOrder == ps || d.WeightOrder == ps + p)) {
    std::vector<int> full = jp;
    if (d.WeightOrder == ps + p)
      for (int i = 0; i < p; ++i) full.push_back(ps + ip[static_cast<std::size_t>(i)]);
    std::vector<int> packed = packed_permutation(full);
    PRMUDV(run, d.Weights, static_cast<int>(packed.size()), packed.data());
  }
}

// Positive codes of a column-major matrix renumbered 1, 2, ... row by row.
void renumber_rows(std::int32_t* m, int rows, int cols) {
  int next = 0;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j)
      if (at(m, rows, i, j) > 0) at(m, rows, i, j) = ++next;
}

}  // namespace

void CVMERG2(Run& run, int r, std::int32_t* order, std::int32_t* ranking, bool computed) {
  const int k = run.CvRmSettings.ProductTerms;
  const int a = r - k;
  auto product = [a](int i, int j) {
    if (i < j) std::swap(i, j);
    return a + (i - 1) * (i - 2) / 2 + j;
  };
  std::vector<std::int32_t> base;
  if (computed) {
    for (int pos = 0; pos < r; ++pos)
      if (ranking[pos] >= 1 && ranking[pos] <= a) base.push_back(ranking[pos]);
  } else {
    base.assign(order, order + a);
  }
  std::vector<std::int32_t> result;
  std::vector<bool> in_set(static_cast<std::size_t>(r) + 1);
  for (const std::int32_t v : base) {
    std::fill(in_set.begin(), in_set.end(), false);
    if (v < 1 || v > a) continue;
    in_set[static_cast<std::size_t>(v)] = true;
    for (int w = 1; w <= a; ++w)
      if (w != v && product(v, w) <= r) in_set[static_cast<std::size_t>(product(v, w))] = true;
    for (int pos = 0; pos < r; ++pos) {
      const std::int32_t e = ranking[pos];
      if (e >= 1 && e <= r && in_set[static_cast<std::size_t>(e)]) {
        result.push_back(e);
        ranking[pos] = 0;
      }
    }
  }
  std::copy(result.begin(),
            result.begin() + std::min<std::size_t>(result.size(), static_cast<std::size_t>(r)), order);
}

void CVGEN2(Run& run, bool means, bool nletter, const std::int32_t* order, std::int32_t* isg) {
  const BWVarsRecord& b = run.BWVARS;
  const int rows = b.M, ndv = b.NDV, cols = b.NIV + b.NIF;
  const int o = nletter ? ndv : 0;
  const int shift = means ? 1 : 0;
  for (int i = o + 1; i <= o + ndv; ++i)
    for (int j = 1; j <= cols; ++j) at(isg, rows, i, j) = 0;
  for (int i = 1; i <= std::min(cols, ndv); ++i)
    for (int k = i; k <= ndv; ++k) at(isg, rows, o + order[k - 1], order[i - 1] + shift) = -1;
  if (means)
    for (int i = 1; i <= ndv; ++i) at(isg, rows, i, 1) = i;
}

void CVGEN3(Run& run, [[maybe_unused]] bool means, bool qletter, bool nletter, std::int32_t* order,
            std::int32_t* isg, std::int32_t* isb, Cvgen3Data& data) {
  BWVarsRecord& b = run.BWVARS;
  const int rows = b.M, ndv = b.NDV;
  // 1. Beta: the unit diagonal only.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= rows; ++j) at(isb, rows, i, j) = i == j ? -1 : 0;
  // 2. Raw moments with means: every variable dependent, the intercepts
  // free, each regressing on its predecessor.
  if (b.IANALY == 12 && !qletter && !nletter) {
    for (int i = 1; i <= ndv; ++i) at(isg, rows, i, b.NIV) = i;
    for (int k = 2; k <= ndv; ++k) at(isb, rows, order[k - 1], order[k - 2]) = -1;
    return;
  }
  if (qletter || nletter) {
    // The chain runs through the factors: the head's factor becomes the
    // independent F; the V's stay where they are.
    const int p = ndv;
    const int f = order[0];
    const std::int32_t head = b.DVLIST[f - 1];
    const std::int32_t former = b.IFLIST[0];
    const int at_head = position_of(b.DFLIST, b.NDF, head);
    if (at_head > 0) b.DFLIST[at_head - 1] = former;
    SORT(b.NDF, b.DFLIST);
    b.IFLIST[0] = head;
    std::copy(b.DFLIST, b.DFLIST + std::min(b.NDF, b.ND), b.DLIST);
    file_lists(run);
    // Factor row (beyond the V's) of the factor of the variable at
    // measured position i.
    auto factor_row = [&](int i) { return ndv + position_of(b.DFLIST, b.NDF, b.DVLIST[i - 1]); };
    const int s = qletter ? -1 : 1;
    const int col = b.NIV + 1;
    for (int i = 1; i <= rows; ++i) at(isg, rows, i, col) = 0;
    for (int i = 1; i <= p; ++i) {
      if (i == f)
        at(isg, rows, i, col) = s;
      else
        at(isb, rows, i, factor_row(i)) = s;
    }
    if (p >= 2) at(isg, rows, factor_row(order[1]), col) = -1;
    for (int k = 3; k <= p; ++k) at(isb, rows, factor_row(order[k - 1]), factor_row(order[k - 2])) = -1;
    if (nletter) {
      renumber_rows(isg, rows, b.N);
      renumber_rows(isb, rows, rows);
    }
    return;
  }
  // The chain runs through the V's: the head becomes the independent V,
  // the former head returns among the dependent V's (ascending), and the
  // data follow the new lists. A constant V999 would sort last by its
  // number, so the mean-structure flag needs no case of its own.
  const int p = b.NDV + b.NIV;
  std::vector<int> before(static_cast<std::size_t>(p));
  SETDX(run, before.data());
  const int f = order[0];
  const std::int32_t head = before[static_cast<std::size_t>(f - 1)];
  std::vector<int> ip(static_cast<std::size_t>(p));
  SORTIV(before.data(), p, ip.data());
  ip.erase(std::find(ip.begin(), ip.end(), f));
  ip.push_back(f);
  bool moved = false;
  for (int i = 0; i < p; ++i) moved = moved || ip[static_cast<std::size_t>(i)] != i + 1;
  if (moved) permute_data(run, ip, data);
  // New position of each old position: new i holds old ip(i).
  std::vector<int> now(static_cast<std::size_t>(p) + 1);
  for (int i = 1; i <= p; ++i) now[static_cast<std::size_t>(ip[static_cast<std::size_t>(i - 1)])] = i;
  for (int i = 1; i < p; ++i)
    b.DVLIST[i - 1] = before[static_cast<std::size_t>(ip[static_cast<std::size_t>(i - 1)] - 1)];
  b.IVLIST[0] = head;
  std::copy(b.DVLIST, b.DVLIST + std::min(b.NDV, b.NE), b.ELIST);
  file_lists(run);
  for (int k = 1; k <= p; ++k) order[k - 1] = now[static_cast<std::size_t>(order[k - 1])];
  // 5. The codes of the chain, in the new positions.
  for (int i = 1; i <= ndv; ++i) at(isg, rows, i, 1) = 0;
  if (p >= 2) at(isg, rows, order[1], 1) = -1;
  for (int k = 3; k <= p; ++k) at(isb, rows, order[k - 1], order[k - 2]) = -1;
}

void CVGEN4(Run& run, const std::int32_t* order, std::int32_t* isp) {
  const BWVarsRecord& b = run.BWVARS;
  const int e = b.NIV + b.NIF;
  for (int j = 2; j <= b.NE; ++j) isp[cvrm::packed(e + j, e + j - 1) - 1] = 0;
  for (int g = 2; g <= b.NE; ++g)
    isp[cvrm::packed(e + order[g - 2], e + order[g - 1]) - 1] = b.NIF + 2 * (g - 1);
}

void CVAMU3(Run& run, int p, double* out, const double* in, std::int32_t* perm) {
  BWVarsRecord& b = run.BWVARS;
  if (p < 1) return;
  b.DVLIST[p - 1] = b.IVLIST[0];
  SORTIV(b.DVLIST, p, perm);
  PRMCDV(in, p, perm, true, out);
}

void SRTWGT(Run& run, std::int32_t* lstdv, int p, double* S, double* weights, double* weights2) {
  const BWVarsRecord& b = run.BWVARS;
  const int k = b.CategoricalList[kMaxListVariables];
  const int n = std::min(p, b.NDV);
  if (k <= 0 || n < 1) return;
  std::vector<int> rotated(lstdv, lstdv + n);
  std::rotate(rotated.begin(), rotated.begin() + std::min(k, n), rotated.end());
  std::vector<int> ip(static_cast<std::size_t>(p));
  SORTIV(rotated.data(), n, ip.data());
  for (int i = n + 1; i <= p; ++i) ip[static_cast<std::size_t>(i - 1)] = i;
  std::vector<int> jp = packed_permutation(ip);
  PRMUDV(run, S, static_cast<int>(jp.size()), jp.data());
  SORT(n, lstdv);
  if (!weights) return;
  std::vector<int> packed = packed_permutation(jp);
  PRMUDV(run, weights, static_cast<int>(packed.size()), packed.data());
  if (weights2 && run.SPECIFICATIONS.SmoothingMode == 2)
    PRMUDV(run, weights2, static_cast<int>(packed.size()), packed.data());
}

}  // namespace zav
