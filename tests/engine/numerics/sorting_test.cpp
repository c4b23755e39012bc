// The quicksort of ACM Algorithm 347: sorted results, the order of equal
// keys it produces, NaN keys and a long sorted run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "numerics/numerics.h"

namespace zav {
namespace {

using IVec = std::vector<int>;
using Vec = std::vector<double>;

IVec sortiv(const IVec& x) {
  IVec idx(x.size());
  SORTIV(x.data(), int(x.size()), idx.data());
  return idx;
}

TEST(Sort, TieOrders) {
  // Worked through the steps by hand: four equal keys exchange 2 and 3 in
  // the partition; two or three equal keys come back in place.
  EXPECT_EQ(sortiv({5, 5, 5, 5}), (IVec{1, 3, 2, 4}));
  EXPECT_EQ(sortiv({5, 5, 5}), (IVec{1, 2, 3}));
  EXPECT_EQ(sortiv({5, 5}), (IVec{1, 2}));
  EXPECT_EQ(sortiv({7}), (IVec{1}));
  const Vec keys = {2.0, 1.0, 2.0};
  IVec idx(3);
  SORTDV(keys.data(), 3, idx.data());
  EXPECT_EQ(idx, (IVec{2, 1, 3}));
  const Vec down = {1.0, 3.0, 2.0};
  SRTDWN(down.data(), 3, idx.data());
  EXPECT_EQ(idx, (IVec{2, 3, 1}));
}

TEST(Sort, RandomKeysAreOrdered) {
  std::mt19937 rng(1);
  for (int n : {2, 11, 12, 13, 50, 1000}) {
    IVec a(n);
    Vec d(n);
    for (int i = 0; i < n; ++i) {
      a[i] = int(rng() % 21) - 10;  // many ties, negatives
      d[i] = std::uniform_real_distribution<double>(-5, 5)(rng);
    }
    IVec sorted = a;
    SORT(n, sorted.data());
    IVec expected = a;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    IVec idx = sortiv(a);
    IVec perm = idx;
    std::sort(perm.begin(), perm.end());
    for (int i = 0; i < n; ++i) EXPECT_EQ(perm[i], i + 1);
    for (int i = 1; i < n; ++i) EXPECT_LE(a[idx[i - 1] - 1], a[idx[i] - 1]);

    IVec up(n), dn(n);
    SORTDV(d.data(), n, up.data());
    SRTDWN(d.data(), n, dn.data());
    for (int i = 1; i < n; ++i) {
      EXPECT_LE(d[up[i - 1] - 1], d[up[i] - 1]);
      EXPECT_GE(d[dn[i - 1] - 1], d[dn[i] - 1]);
    }
  }
}

TEST(Sort, NanKeysSortAsInfinity) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Vec d = {3, nan, -1, 2, nan, 0, 5, 1, 4, -2, 6, 7, nan, 8};
  const int n = int(d.size());
  IVec up(n), dn(n);
  SORTDV(d.data(), n, up.data());
  SRTDWN(d.data(), n, dn.data());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isnan(d[up[n - 1 - i] - 1]));
    EXPECT_TRUE(std::isnan(d[dn[i] - 1]));
  }
  for (int i = 1; i < n - 3; ++i) EXPECT_LE(d[up[i - 1] - 1], d[up[i] - 1]);
  for (int i = 4; i < n; ++i) EXPECT_GE(d[dn[i - 1] - 1], d[dn[i] - 1]);
}

TEST(Sort, NothingToMove) {
  int one = 3;
  SORT(1, &one);
  SORT(0, &one);
  EXPECT_EQ(one, 3);
  int idx = -1;
  SORTDV(nullptr, 0, &idx);
  EXPECT_EQ(idx, -1);
}

TEST(Sort, LongSortedRunsNeedMoreThanTwentyLevels) {
  // 2^22 + 1 keys, sorted and reversed: past the depth a 20-level stack holds.
  const int n = (1 << 22) + 1;
  IVec a(n);
  for (int i = 0; i < n; ++i) a[i] = i - 5;
  SORT(n, a.data());
  for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], i - 5);
  for (int i = 0; i < n; ++i) a[i] = n - i;
  SORT(n, a.data());
  for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], i + 1);
}

}  // namespace
}  // namespace zav
