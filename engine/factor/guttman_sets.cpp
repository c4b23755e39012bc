// The sets of binary items that were each cut from one categorical (or
// continuous) variable, as a Guttman scale: their pairs are not free to
// vary independently, so the fit summary of a CV, RA or RM analysis
// lowers the degrees of freedom by the number of within-set pairs.
//
// An item's label is a stem that ends in the letter B followed by the item
// number ("  V5B3  " is item 3 of V5); the next item of a set is the other
// variable with the same stem and the smallest higher number. The OR
// keyword of /SPECIFICATIONS gives the links explicitly instead.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

constexpr int kNoItem = 999;           // the item numbers are below this
constexpr int kKeptMembers = 15;       // members of a set shown in the listing
constexpr int kOrderChainSize = 1000;  // entries of the OR chain, by V number

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The character at `pos` (1-based) of label `i` (0-based).
char at(const char* labels, int i, int pos) { return labels[8L * i + pos - 1]; }

// The link of variable `i` (0-based) derived from the labels: the 1-based
// place of the next item of its set, 0 when it has none.
int derived_link(const char* labels, int nv, int i) {
  int k = 8;
  while (k >= 2 && at(labels, i, k) == ' ') --k;
  if (!digit(at(labels, i, k))) return 0;
  int j = k;
  while (j >= 1 && digit(at(labels, i, j))) --j;
  if (j < 2 || at(labels, i, j) != 'B') return 0;
  int num = 0;
  for (int q = j + 1; q <= k; ++q) num = 10 * num + (at(labels, i, q) - '0');
  if (num >= kNoItem) return 0;
  // The other items of the stem, cyclically from the next variable: the
  // smallest number above this one; the one just above ends the search.
  int best = kNoItem, link = 0;
  const int last = std::min(k + 1, 8);
  for (int step = 1; step < nv; ++step) {
    const int cand = (i + step) % nv;
    if (std::memcmp(labels + 8L * cand, labels + 8L * i, static_cast<std::size_t>(j)) != 0) continue;
    int num2 = 0;
    for (int q = j + 1; q <= last; ++q)
      if (digit(at(labels, cand, q))) num2 = 10 * num2 + (at(labels, cand, q) - '0');
    if (num2 >= best || num2 <= num) continue;
    best = num2;
    link = cand + 1;
    if (num2 == num + 1) break;
  }
  return link;
}

}  // namespace

void guttman_set_links(Run& run, const std::int32_t* orderchain, std::int32_t* links, int nv) {
  std::vector<int> vs(static_cast<std::size_t>(std::max(nv, 0)) + 1, 0);
  SETDX(run, vs.data());
  for (int i = 0; i < nv; ++i) {
    const int v = vs[static_cast<std::size_t>(i)];
    const int next = v >= 1 && v <= kOrderChainSize ? orderchain[v - 1] : 0;
    links[i] = 0;
    for (int j = 0; j < nv && next > 0; ++j)
      if (vs[static_cast<std::size_t>(j)] == next) links[i] = j + 1;
  }
}

void GUTCOR(Run& run, const char* printed, const char* analysed, std::int32_t* links, int nv, int group,
            int flag) {
  if ((flag & 1) == 0)
    for (int i = 0; i < nv; ++i) links[i] = derived_link(analysed, nv, i);
  // The count is the job's; a negative one is only the mark that no OR
  // list was met, and counts as none.
  if (group == 1 || run.SPECIFICATIONS.OrderCounter < 0) run.SPECIFICATIONS.OrderCounter = 0;

  int sets = 0;
  for (int i = 1; i <= nv; ++i) {
    if (links[i - 1] <= 0) continue;
    // The walk may end on a member of an earlier set (whose link is
    // already marked); it never takes a member of its own set twice.
    std::vector<int> kept;
    std::vector<bool> member(static_cast<std::size_t>(nv) + 1, false);
    int m = 0, j = i;
    for (;;) {
      ++m;
      member[static_cast<std::size_t>(j)] = true;
      if (static_cast<int>(kept.size()) < kKeptMembers)
        kept.push_back(j);
      else
        kept.back() = j;
      const int next = links[j - 1];
      if (next <= 0) break;
      links[j - 1] = -next;
      if (next > nv || member[static_cast<std::size_t>(next)]) break;
      j = next;
    }
    run.SPECIFICATIONS.OrderCounter += m * (m - 1) / 2;
    if (++sets == 1) {
      report_blank(run);
      report_blank(run);
      report(run, " SET(S) OF BINARY VARIABLES ARE EACH DERIVED FROM ONE CATEGORICAL VARIABLE:");
    }
    report_blank(run);
    std::string line = " " + edit_I(sets, 3) + ".";
    for (std::size_t q = 0; q < kept.size(); ++q) {
      if (q == 8) {
        report(run, line);
        line = std::string(5, ' ');
      }
      line += " " + std::string(printed + 8L * (kept[q] - 1), 8);
    }
    report(run, line);
  }
  for (int i = 0; i < nv; ++i) links[i] = std::abs(links[i]);
}

}  // namespace zav
