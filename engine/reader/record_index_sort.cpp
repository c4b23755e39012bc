// SORTIM, the index sort of integer records by one of their words, and
// PRMUIM, the reordering of a table's rows by a permutation.
#include <string>
#include <vector>

#include "base/base.h"
#include "reader/model_sections.h"

namespace zav {

// SORTIM: order(1..n) receives 1..n so that word `keyrow` of the records
// table((j-1)*rows + 1 .. j*rows) ascends along order; `table` is not
// changed. Singleton's quicksort (R. C. Singleton, "An efficient algorithm
// for sorting with minimal storage", CACM algorithm 347, 1969): median of
// three, the larger part stacked, segments of at most 11 entries finished by
// straight insertion. The insertion needs no bound test because the entry
// before a segment holds a key not above any of its keys; the segment that
// starts at position 1 has none and is split down to single entries.
void SORTIM(const std::int32_t* table, int rows, int n, int keyrow, std::int32_t* order) {
  if (n <= 0) return;
  auto key = [&](int pos) { return table[static_cast<std::size_t>(order[pos - 1] - 1) * rows + keyrow - 1]; };
  auto swap = [&](int a, int b) { std::swap(order[a - 1], order[b - 1]); };
  for (int i = 1; i <= n; ++i) order[i - 1] = i;
  int stack_lo[32], stack_hi[32];
  int top = 0;
  int lo = 1, hi = n;
  for (;;) {
    if (hi - lo > 10 || (lo == 1 && hi > lo)) {
      const int mid = (lo + hi) / 2;
      if (key(lo) > key(mid)) swap(lo, mid);
      if (key(mid) > key(hi)) {
        swap(mid, hi);
        if (key(lo) > key(mid)) swap(lo, mid);
      }
      if (hi - lo <= 2) {
        // Three entries or fewer are in order now.
        lo = hi;
      } else {
        const std::int32_t divider = key(mid);
        int k = lo, l = hi;
        for (;;) {
          while (key(l) > divider) --l;
          while (key(k) < divider) ++k;
          if (k <= l) {
            swap(k, l);
            ++k;
            --l;
          }
          if (k > l) break;
        }
        // [lo, l] and [k, hi]: stack the larger, go on with the smaller.
        if (l - lo > hi - k) {
          stack_lo[top] = lo;
          stack_hi[top] = l;
          ++top;
          lo = k;
        } else {
          stack_lo[top] = k;
          stack_hi[top] = hi;
          ++top;
          hi = l;
        }
        continue;
      }
    } else if (hi > lo) {
      for (int i = lo + 1; i <= hi; ++i) {
        const std::int32_t moving = order[i - 1];
        const std::int32_t v = table[static_cast<std::size_t>(moving - 1) * rows + keyrow - 1];
        int j = i - 1;
        while (key(j) > v) {
          order[j] = order[j - 1];
          --j;
        }
        order[j] = moving;
      }
    }
    if (top == 0) return;
    --top;
    lo = stack_lo[top];
    hi = stack_hi[top];
  }
}

// PRMUIM: follows the cycles of the permutation, marking visited entries by
// negating them, copies through one work row and restores the signs. An
// entry that is 0 or above `rows` stops it with ERROR 408.
void PRMUIM(Run& run, std::int32_t* table, int columns, int rows, std::int32_t* permutation,
            std::int32_t* work) {
  for (int i = 0; i < rows; ++i) {
    if (permutation[i] == 0 || permutation[i] > rows || permutation[i] < -rows) {
      if (SHOWMSG(run, 1, 408))
        report(run, " ***  ERROR  ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMUIM.");
      for (int k = 0; k < rows; ++k) permutation[k] = permutation[k] < 0 ? -permutation[k] : permutation[k];
      return;
    }
  }
  auto row = [&](int r) { return table + static_cast<std::size_t>(r - 1) * columns; };
  for (int start = 1; start <= rows; ++start) {
    if (permutation[start - 1] < 0) continue;
    // Row start takes row p(start), that row takes row p(p(start)), ...
    std::copy(row(start), row(start) + columns, work);
    int at = start;
    for (;;) {
      const int from = permutation[at - 1];
      permutation[at - 1] = -from;
      if (from == start) {
        std::copy(work, work + columns, row(at));
        break;
      }
      std::copy(row(from), row(from) + columns, row(at));
      at = from;
    }
  }
  for (int k = 0; k < rows; ++k) permutation[k] = -permutation[k];
}

}  // namespace zav
