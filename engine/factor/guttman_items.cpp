// The binary items of a Guttman scale, appended to the data being saved:
// one item per category boundary of a categorical variable (ORDBIN), or a
// fixed number of items cut from a score of a continuous variable at
// equally spaced points of a range (CONBIN). Item h of a source is 1 when
// the source lies above boundary h, so each case carries ones followed by
// zeros, and a missing value carries zeros only.
//
// The data matrix holds one case a row, column-major with leading
// dimension ld; the nv data columns come first, the items after them.
// Each item is named by the 4-character name of its source ("  V5") and
// the suffix "B" + item number, left-justified in 4 ("  V5B3  "); the
// save step appends these names to its list after the saved variables'.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/labels.h"

namespace zav {

namespace {

constexpr double kMissingMark = 1.0E30;  // a value this large is missing

bool observed(double x) { return x < kMissingMark; }

double& cell(double* X, int ld, int c, int col) { return X[static_cast<std::size_t>(col - 1) * ld + c - 1]; }

// The 8-character name of item h of the source named `source`.
std::string item_name(const std::string& source, int h) {
  std::string suffix = "B" + std::to_string(h);
  suffix.resize(4, ' ');
  return source + suffix;
}

// Names items 1..m of `source` into `labels` from item place `first`
// (0-based) and lists the source's line.
void name_items(Run& run, const std::string& source, int m, int first, char* labels) {
  for (int h = 1; h <= m; ++h)
    item_name(source, h).copy(labels + 8 * static_cast<std::size_t>(first + h - 1), 8);
  report(run, " " + source + " GENERATES" + edit_I(m, 3) + " VARIABLES, " + source + "B1   THROUGH " +
                  item_name(source, m));
}

}  // namespace

int ORDBIN(Run& run, double* X, int ld, int n, int nv, int reserved, char* labels) {
  for (int j = nv + 1; j <= nv + reserved; ++j)
    for (int c = 1; c <= n; ++c) cell(X, ld, c, j) = 0.0;
  report_blank(run);
  report(run, " CATEGORICAL VARIABLES GENERATE GUTTMAN SCALE BINARY (0-1) VARIABLES:");
  std::vector<int> vs(static_cast<std::size_t>(std::max(nv, 0)) + 1, 0);
  SETDX(run, vs.data());
  const BWVarsRecord& b = run.BWVARS;
  const int ncat = std::min(b.CategoricalList[kMaxListVariables], kMaxListVariables);
  int used = 0;
  for (int k = 0; k < ncat; ++k) {
    const int v = b.CategoricalList[k];
    const auto at = std::find(vs.begin(), vs.begin() + nv, v);
    if (at == vs.begin() + nv) continue;  // not among the data: no items
    const int col = static_cast<int>(at - vs.begin()) + 1;
    // Category c sets items 1..c-1; the items stay inside the columns
    // reserved, and a missing value (category 0 once the codes are
    // ranked, or still the mark) sets none.
    const int room = reserved - used;
    int top = 0;
    for (int c = 1; c <= n; ++c) {
      const double x = cell(X, ld, c, col);
      const int category = observed(x) && x >= 1.0 ? static_cast<int>(std::min<double>(x, room + 1)) : 0;
      top = std::max(top, category);
      for (int h = 1; h < category; ++h) cell(X, ld, c, nv + used + h) = 1.0;
    }
    const int m = std::max(top - 1, 0);
    name_items(run, SNGLAB(run, v, 0, 1), m, used, labels);
    used += m;
  }
  report(run, " ");
  return used;
}

int CONBIN(Run& run, double* X, int ld, int n, int nv, const double* means, const double* sds, double* score,
           std::int32_t* order, char* labels) {
  const GuttmanSettings& g = run.GUTOPT;
  const int items = g.GUITEM, nvar = std::min(g.GUNVAR, kMaxGuttmanVariables);
  const double low = g.GURANG[0], high = g.GURANG[1];
  std::vector<double> cut(static_cast<std::size_t>(std::max(items, 0)));
  for (int k = 1; k <= items; ++k)
    cut[static_cast<std::size_t>(k - 1)] = k == items ? high
                                           : k == 1   ? low
                                                      : low + (high - low) * (k - 1) / (items - 1);
  for (int j = nv + 1; j <= nv + items * nvar; ++j)
    for (int c = 1; c <= n; ++c) cell(X, ld, c, j) = 0.0;
  report_blank(run);
  report(run, " CONTINUOUS VARIABLES GENERATE GUTTMAN SCALE BINARY (0-1) VARIABLES,");
  report(run, " USING RANGE = (" + edit_F(low, 8, 4) + "," + edit_F(high, 8, 4) + "):");
  std::vector<int> vs(static_cast<std::size_t>(std::max(nv, 0)) + 1, 0);
  SETDX(run, vs.data());
  const int code = g.GUSCAL;
  for (int l = 0; l < nvar; ++l) {
    const int col = g.GUVARS[static_cast<std::size_t>(l)];
    const double sd = sds[col - 1] * std::sqrt(static_cast<double>(n - 1) / n);
    if (code == 2 || code == 3) {
      // Ranks of the observed cases only: a missing value is the mark or
      // larger, so it sorts after every observed one.
      int nobs = 0;
      for (int c = 1; c <= n; ++c) {
        score[c - 1] = cell(X, ld, c, col);
        if (observed(score[c - 1])) ++nobs;
      }
      SORTDV(score, n, order);
      for (int i = 1; i <= nobs; ++i) {
        const double p = (i - 0.5) / nobs;
        score[order[i - 1] - 1] = code == 3 ? GAUINV(p) : p;
      }
    }
    const int first = nv + l * items;
    for (int c = 1; c <= n; ++c) {
      const double x = cell(X, ld, c, col);
      if (!observed(x)) continue;  // a missing value keeps all zeros
      double s = code == 2 || code == 3 ? score[c - 1] : (x - means[col - 1]) / sd;
      if (code == 4) s = ALNORM(s, false);
      for (int k = 1; k <= items && s >= cut[static_cast<std::size_t>(k - 1)]; ++k)
        cell(X, ld, c, first + k) = 1.0;
    }
    const int v = col >= 1 && col <= nv ? vs[static_cast<std::size_t>(col - 1)] : 0;
    name_items(run, SNGLAB(run, v, 0, 1), items, l * items, labels);
  }
  report(run, " ");
  return items * nvar;
}

}  // namespace zav
