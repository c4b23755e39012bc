// The library's sorts: a quicksort with a comparison callback (pseudo-random
// pivots, insertion below 7), index sorts of doubles, strings and integers
// (median of three, insertion below 11), permutation by an index, ranks with
// ties, an exchange sort and a table of distinct values. None is stable.
// Sizes are int; a failed allocation shows the memory message and sorts
// nothing.
#include <QString>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"
#include "statistics/library/statistics_library.h"

// qsort: positions 1..count of `base`, a temporary element and a stack of
// pending ranges; the pivot position follows f = (211 f + 1663) mod 7875.
void qsort(void* base, int count, int size, int (*compare)(const void*, const void*)) {
  if (count < 2 || size <= 0) return;
  const int stack_size = static_cast<int>(2.0 * std::log10(static_cast<double>(count)) / std::log10(2.0)) + 5;
  std::vector<int> stack;
  std::vector<unsigned char> temp;
  try {
    stack.resize(static_cast<std::size_t>(stack_size));
    temp.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    message_box(str::kQsortNoMemory);
    return;
  }
  unsigned char* bytes = static_cast<unsigned char*>(base);
  const auto at = [&](int i) {
    return bytes + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(size);
  };
  const auto put = [&](int i, const unsigned char* from) {
    std::memmove(at(i), from, static_cast<std::size_t>(size));
  };
  unsigned char* a = temp.data();
  const int n = count;
  int top = 0, l = 1, r = n;
  long f = 0;
  for (;;) {
    if (r - l < 7) {
      for (int j = l + 1; j <= r; ++j) {
        std::memcpy(a, at(j), static_cast<std::size_t>(size));
        int i = j - 1;
        while (i >= l && compare(at(i), a) > 0) {
          put(i + 1, at(i));
          --i;
        }
        put(i + 1, a);
      }
      if (top == 0) return;
      r = stack[static_cast<std::size_t>(--top)];
      l = stack[static_cast<std::size_t>(--top)];
      continue;
    }
    f = (211 * f + 1663) % 7875;
    const int q = l + static_cast<int>((static_cast<long>(r - l + 1) * f) / 7875);
    std::memcpy(a, at(q), static_cast<std::size_t>(size));
    put(q, at(l));
    int i = l, j = r;
    for (;;) {
      while (j > 0 && compare(at(j), a) > 0) --j;
      if (j <= i) {
        put(i, a);
        break;
      }
      put(i, at(j));
      ++i;
      // The bound first: element n + 1 does not exist.
      while (i <= n && compare(a, at(i)) > 0) ++i;
      if (j <= i) {
        i = j;
        put(i, a);
        break;
      }
      put(j, at(i));
      --j;
    }
    if (top + 2 > stack_size) {
      message_box(QStringLiteral("%1, jstack=%2").arg(load_string(str::kQsortStackTooSmall)).arg(top));
      return;
    }
    if (r - i >= i - l) {
      stack[static_cast<std::size_t>(top++)] = i + 1;
      stack[static_cast<std::size_t>(top++)] = r;
      r = i - 1;
    } else {
      stack[static_cast<std::size_t>(top++)] = l;
      stack[static_cast<std::size_t>(top++)] = i - 1;
      l = i + 1;
    }
  }
}

int compare_doubles(const void* a, const void* b) {
  const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  if (std::isnan(x) || std::isnan(y) || x < y) return -1;
  if (x == y) return 0;
  return 1;
}

int compare_record_numbers(const void* a, const void* b) {
  const auto read = [](const void* p) {
    char text[16] = {};
    std::memcpy(text, static_cast<const char*>(p) + 9, 3);
    return static_cast<std::int16_t>(std::atol(text));
  };
  const std::int16_t x = read(a), y = read(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {

// The index sort shared by the three key kinds: `less(i, j)` compares the
// keys of data positions i and j, `less_equal` likewise.
template <typename Less>
void index_sort(int n, std::int32_t* index, bool identity, Less less) {
  if (identity)
    for (int i = 0; i < n; ++i) index[i] = i;
  if (n < 2) return;
  struct Range {
    int l, r;
  };
  Range stack[64];
  int top = 0;
  int l = 0, r = n - 1;
  const auto swap = [&](int i, int j) { std::swap(index[i], index[j]); };
  for (;;) {
    while (r > l) {
      if (r - l <= 10 && l > 0) {
        for (int p = l + 1; p <= r; ++p) {
          const std::int32_t entry = index[p];
          int q = p;
          while (less(entry, index[q - 1])) {
            index[q] = index[q - 1];
            --q;
          }
          index[q] = entry;
        }
        break;
      }
      const int m = (l + r) / 2;
      if (less(index[m], index[l])) swap(l, m);
      if (less(index[r], index[m])) {
        swap(r, m);
        if (less(index[m], index[l])) swap(l, m);
      }
      const std::int32_t pivot = index[m];
      int i = l, j = r;
      for (;;) {
        do --j;
        while (j > l && less(pivot, index[j]));
        do ++i;
        while (i < r && less(index[i], pivot));
        if (i > j) break;
        swap(i, j);
      }
      if (j - l > r - i) {
        stack[top++] = {l, j};
        l = i;
      } else {
        stack[top++] = {i, r};
        r = j;
      }
      if (top >= 64) return;
    }
    if (top == 0) return;
    --top;
    l = stack[top].l;
    r = stack[top].r;
  }
}

}  // namespace

void index_sort_values(const double* values, int n, std::int32_t* index) {
  index_sort(std::abs(n), index, n > 0, [&](int i, int j) { return values[i] < values[j]; });
}

void index_sort_strings(const char* strings, int n, std::int32_t* index, int width) {
  const auto key = [&](int i) {
    return strings + static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
  };
  index_sort(std::abs(n), index, n > 0,
             [&](int i, int j) { return std::strncmp(key(i), key(j), static_cast<std::size_t>(width)) < 0; });
}

void index_sort_integers(const std::int32_t* values, int n, std::int32_t* index) {
  index_sort(n, index, true, [&](int i, int j) { return values[i] < values[j]; });
}

namespace {

// The cycle walk of the permutations: new element i = old element index[i].
template <typename Move>
void permute(int n, std::int32_t* index, Move move) {
  // move(to, from) copies an element; move(to, -1) / move(-1, from) use a
  // temporary element.
  for (int start = 0; start < n; ++start) {
    if (index[start] < 0 || index[start] >= n || index[start] == start) {
      if (index[start] == start) index[start] += n;
      continue;
    }
    move(-1, start);
    int i = start;
    for (;;) {
      const int next = index[i];
      index[i] += n;
      if (next == start) {
        move(i, -1);
        break;
      }
      move(i, next);
      i = next;
      if (index[i] < 0 || index[i] >= n) break;
    }
  }
  for (int i = 0; i < n; ++i) index[i] %= n;
}

}  // namespace

void permute_values(double* values, int n, std::int32_t* index) {
  double temp = 0.0;
  permute(n, index, [&](int to, int from) {
    const double v = from < 0 ? temp : values[from];
    if (to < 0)
      temp = v;
    else
      values[to] = v;
  });
}

void permute_strings(char* strings, int n, std::int32_t* index, int width) {
  std::vector<char> temp(static_cast<std::size_t>(width));
  const auto at = [&](int i) {
    return strings + static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
  };
  permute(n, index, [&](int to, int from) {
    std::memcpy(to < 0 ? temp.data() : at(to), from < 0 ? temp.data() : at(from),
                static_cast<std::size_t>(width));
  });
}

// rank_values: ranks 1-based with tied values at the mean of their ranks;
// returns the sum of t^3 - t over the groups of t ties.
double rank_values(double* values, int n, std::int32_t* index) {
  index_sort_values(values, n, index);
  double ties = 0.0;
  for (int j = 0; j < n;) {
    int t = 1;
    while (j + t < n && values[index[j + t]] == values[index[j]]) ++t;
    const double rank = (2.0 * j + t + 1.0) / 2.0;
    for (int k = j; k < j + t; ++k) values[index[k]] = rank;
    if (t > 1) ties += static_cast<double>(t) * t * t - t;
    j += t;
  }
  return ties;
}

void sort_integers(std::int32_t* values, int n) {
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (values[i] > values[j]) std::swap(values[i], values[j]);
}

int count_distinct_values(const double* values, int n, double* distinct, std::int32_t* frequencies) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const double v = values[i];
    int p = 0;
    while (p < count && distinct[p] < v) ++p;
    if (p < count && distinct[p] == v) {
      if (frequencies) ++frequencies[p];
      continue;
    }
    for (int q = count; q > p; --q) {
      distinct[q] = distinct[q - 1];
      if (frequencies) frequencies[q] = frequencies[q - 1];
    }
    distinct[p] = v;
    if (frequencies) frequencies[p] = 1;
    ++count;
  }
  return count;
}
