// The set-up of the regressions of a CV, RA or RM analysis whose structure
// carries the R, C or L letter: the chain of 0-1 variables is checked, and
// every block gets a score column, the proportion of cases with fewer ones
// in the block (its odds s / (1 - s) for ANALYSIS=CV).
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/factor.h"
#include "platform/edits.h"

namespace zav {

namespace {

std::size_t packed(int i, int j) {  // 1-based, i >= j
  return static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1;
}

// The model column (1-based) of chain variable k (1-based): after the r
// leading block variables, or else the variable of V-number rank k.
std::vector<int> chain_columns(const RmScoreInput& in) {
  const int c = in.nvt - in.r;
  std::vector<int> cols(static_cast<std::size_t>(c));
  if (in.r > 0) {
    std::iota(cols.begin(), cols.end(), in.r + 1);
    return cols;
  }
  std::vector<int> order(static_cast<std::size_t>(in.nvt));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return in.vnumbers[a] < in.vnumbers[b]; });
  for (int k = 0; k < c; ++k) cols[k] = order[k] + 1;
  return cols;
}

double& cell(const RmScoreInput& in, int row, int col) {  // row 0-based, col 1-based
  return in.data[static_cast<std::ptrdiff_t>(col - 1) * in.ld + row];
}

}  // namespace

bool RMREGR1(Run& run, const RmScoreInput& in) {
  const int c = in.nvt - in.r;
  const std::vector<int> cols = chain_columns(in);
  const double* means = in.moments + packed(in.nvt, in.nvt) + 1;
  // The chain in ascending order of its probability of 0 (CV: of the
  // coefficient's share d / (d + 1)).
  std::vector<double> d(static_cast<std::size_t>(c));
  for (int k = 0; k < c; ++k) {
    const int v = cols[k];
    const double diag = in.moments[packed(v, v)];
    d[k] = in.code == 12 ? 1.0 - means[v - 1] : in.code == 10 ? diag / (diag + 1.0) : 1.0 - diag;
  }
  std::vector<int> chain(static_cast<std::size_t>(c));
  std::iota(chain.begin(), chain.end(), 0);
  std::stable_sort(chain.begin(), chain.end(), [&](int a, int b) { return d[a] < d[b]; });
  for (int i = 0; i < in.n; ++i)
    for (const int k : chain) {
      const double x = cell(in, i, cols[k]);
      if (x == 0.0 || x == 1.0) continue;
      if (SHOWMSG(run, 1, 410)) {
        report_blank(run);
        report(run, " *** ERROR *** VARIABLE V" + edit_I(in.vnumbers[cols[k] - 1], 3) +
                        " HAS VALUES OTHER THAN 0 AND 1.");
      }
      run.NERR += 1;
      return false;
    }
  RMREGD(in);
  return true;
}

void RMREGD(const RmScoreInput& in) {
  const int c = in.nvt - in.r;
  const std::vector<int> cols = chain_columns(in);
  std::size_t next = 0;
  for (int g = 1; g <= in.nblocks; ++g) {
    // Block g: the next entry, and those after it while their block number
    // is at most g.
    std::vector<int> members;
    while (next < static_cast<std::size_t>(c) && (members.empty() || in.blocks[next] / 1000 <= g))
      members.push_back(in.blocks[next++] % 1000);
    std::vector<int> count(static_cast<std::size_t>(in.n), 0);
    for (int i = 0; i < in.n; ++i)
      for (const int m : members)
        if (cell(in, i, in.r > 0 ? in.r + m : cols[m - 1]) == 1.0) ++count[i];
    // The share of the cases with fewer ones.
    std::vector<int> sorted(count);
    std::sort(sorted.begin(), sorted.end());
    const int column = in.r > 0 ? g : c + g;
    for (int i = 0; i < in.n; ++i) {
      const auto below = std::lower_bound(sorted.begin(), sorted.end(), count[i]) - sorted.begin();
      const double s = static_cast<double>(below) / in.n;
      cell(in, i, column) = in.code == 10 ? s / (1.0 - s) : s;
    }
  }
}

}  // namespace zav
