// Permutations in place, packed-position permutations, moving a variable,
// bit strings and combinations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numerics/numerics.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using Vec = std::vector<double>;
using IVec = std::vector<int>;
using test::ListingRun;

// The rule is new x(k) = old x(ip(k)): with ip = {2, 3, 1} the first place receives the second
// value, 20. The index vector is not const, so each call is followed by a check that it came back
// unchanged where that matters.
TEST(Permute, AppliesInPlaceAndRestoresIndex) {
  zav::Run run;
  Vec x = {10, 20, 30};
  IVec ip = {2, 3, 1};
  PRMUDV(run, x.data(), 3, ip.data());
  EXPECT_EQ(x, (Vec{20, 30, 10}));
  EXPECT_EQ(ip, (IVec{2, 3, 1}));

  IVec xi = {1, 2, 3, 4, 5};
  IVec p5 = {5, 3, 4, 1, 2};  // cycles (1 5 2 3 4)
  // Starting from 1..5, the permuted vector must equal the index vector itself.
  PRMUIV(run, xi.data(), 5, p5.data());
  EXPECT_EQ(xi, (IVec{5, 3, 4, 1, 2}));
  EXPECT_EQ(p5, (IVec{5, 3, 4, 1, 2}));

  std::vector<float> xf = {1.5f, 2.5f, 3.5f, 4.5f};
  IVec p4 = {2, 1, 4, 3};  // two 2-cycles
  PRMURV(run, xf.data(), 4, p4.data());
  EXPECT_EQ(xf, (std::vector<float>{2.5f, 1.5f, 4.5f, 3.5f}));

  // Columns of a 2 x 3 matrix.
  Vec a = {1, 2, 3, 4, 5, 6}, w(2);
  IVec pc = {3, 1, 2};
  // Whole columns move, and w has room for one column of 2 rows. Column 3, (5, 6), becomes column
  // 1.
  PRMUDM(run, a.data(), 2, 3, pc.data(), w.data());
  EXPECT_EQ(a, (Vec{5, 6, 1, 2, 3, 4}));
  EXPECT_EQ(pc, (IVec{3, 1, 2}));

  Vec id = {7, 8, 9};
  IVec same = {1, 2, 3};
  PRMUDV(run, id.data(), 3, same.data());
  EXPECT_EQ(id, (Vec{7, 8, 9}));
  EXPECT_EQ(run.NERR, 0);
}

TEST(Permute, InvalidIndexVectorChangesNothing) {
  // The cases hold a duplicate, a value above n, a zero and two longer vectors. In {2, 3, 1, 2}
  // the first three entries form a complete cycle and the fault shows only at the fourth, so x
  // stays unchanged only if the whole vector is checked before anything moves.
  struct Case {
    IVec ip;
  } cases[] = {{{2, 2}}, {{1, 3}}, {{0, 1}}, {{3, 1, 1}}, {{2, 3, 1, 2}}};
  for (const Case& c : cases) {
    // A new run for each case starts the error count and the listing afresh, so one message is
    // expected each time.
    ListingRun L;
    const int n = int(c.ip.size());
    Vec x(n);
    for (int i = 0; i < n; ++i) x[i] = 10.0 * (i + 1);
    const Vec x0 = x;
    IVec ip = c.ip;
    PRMUDV(L.run, x.data(), n, ip.data());
    EXPECT_EQ(x, x0);
    EXPECT_EQ(ip, c.ip);
    EXPECT_EQ(L.run.NERR, 1);
    EXPECT_EQ(L.lines(), (std::vector<std::string>{
                             "", " ***  ERROR  ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMUDV."}));
  }
  // One run takes all three errors, so the count reaches 3 and the messages follow in call order.
  // Their texts are compared exactly, including the different spacing in the PRMUDM message.
  ListingRun L;
  IVec ip = {2, 2};
  IVec xi = {1, 2};
  PRMUIV(L.run, xi.data(), 2, ip.data());
  std::vector<float> xf = {1, 2};
  PRMURV(L.run, xf.data(), 2, ip.data());
  Vec a = {1, 2, 3, 4}, w(2);
  PRMUDM(L.run, a.data(), 2, 2, ip.data(), w.data());
  EXPECT_EQ(a, (Vec{1, 2, 3, 4}));
  EXPECT_EQ(L.run.NERR, 3);
  EXPECT_EQ(L.lines(), (std::vector<std::string>{
                           "", " ***  ERROR  ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMUIV.", "",
                           " ***  ERROR  ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMURV.", "",
                           " *** ERROR ***' VECTOR I IS NOT A PERMUTATION IN SUBROUTINE PRMUDM."}));
  // Order 0 or 1 does nothing, even with an invalid index.
  ListingRun M;
  double one = 5;
  int bad = 7;
  PRMUDV(M.run, &one, 1, &bad);
  EXPECT_EQ(M.run.NERR, 0);
  EXPECT_TRUE(M.lines().empty());
}

TEST(Permute, PackedPositionsAndCopies) {
  zav::Run run;
  IVec jp(3);
  const IVec ip = {2, 1};
  // Turns an order of variables into an order of packed positions, n(n+1)/2 = 3 of them.
  // Exchanging two variables swaps the diagonal positions 1 and 3 and keeps the covariance at 2.
  PRMCOV(ip.data(), 2, jp.data());
  EXPECT_EQ(jp, (IVec{3, 2, 1}));
  Vec s = {1, 2, 3};  // (a, b, c)
  PRMUDV(run, s.data(), 3, jp.data());
  EXPECT_EQ(s, (Vec{3, 2, 1}));

  const Vec x = {1, 2, 3};
  Vec y(3, 0);
  // A leading 0 asks for a plain copy; the 5 and 9 would be out of range as indices.
  const IVec none = {0, 5, 9};
  PRMCDV(x.data(), 3, none.data(), true, y.data());
  EXPECT_EQ(y, x);
  const IVec p = {3, 1, 2};
  // Scatter sets y(p(k)) = x(k), so x(1) = 1 lands in y(3). Gather sets y(k) = x(p(k)), so y(1) =
  // x(3) = 3.
  PRMCDV(x.data(), 3, p.data(), true, y.data());  // scatter
  EXPECT_EQ(y, (Vec{2, 3, 1}));
  PRMCDV(x.data(), 3, p.data(), false, y.data());  // gather
  EXPECT_EQ(y, (Vec{3, 1, 2}));
}

TEST(Permute, ShuffleMovesAVariableAndBack) {
  zav::Run run;
  // Packed S with element (i,j) = 10i + j.
  Vec s, x = {1, 2, 3};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) s.push_back(10 * i + j);
  const Vec s0 = s, x0 = x;
  IVec ip(3), jp(6);
  // Takes the first variable to the end of both x and s; the later call with 2 brings it back.
  // Values are moved without arithmetic, so the originals must return exactly.
  SHUFFL(run, 1, 0, 3, x.data(), s.data(), ip.data(), jp.data());
  EXPECT_EQ(x, (Vec{2, 3, 1}));
  // New order (2, 3, 1): new (2,1) is old (3,2) = 32; new (3,1) is old (1,2) = 21.
  EXPECT_EQ(s[IDSYMM(2, 1) - 1], 32);
  EXPECT_EQ(s[IDSYMM(3, 1) - 1], 21);
  EXPECT_EQ(s[IDSYMM(3, 3) - 1], 11);
  SHUFFL(run, 2, 0, 3, x.data(), s.data(), ip.data(), jp.data());
  EXPECT_EQ(x, x0);
  EXPECT_EQ(s, s0);
  EXPECT_EQ(run.NERR, 0);
}

TEST(BitStrings, ThirtyBitsPerWordFromTheLastWord) {
  const int iw[2] = {1, 5};
  IVec ib(32, -1);
  // Bits come out lowest first, starting with the last word: 5 gives 1, 0, 1. Bit 31 is then the
  // lowest bit of the word before it.
  TENBIN(iw, ib.data(), 32, 2);
  EXPECT_EQ(ib[0], 1);
  EXPECT_EQ(ib[1], 0);
  EXPECT_EQ(ib[2], 1);
  for (int b = 4; b <= 30; ++b) EXPECT_EQ(ib[b - 1], 0) << b;
  EXPECT_EQ(ib[30], 1);
  EXPECT_EQ(ib[31], 0);
  // After the first word the bits come out 0.
  const int w1[1] = {(1 << 29) | 1};
  IVec b1(35, -1);
  TENBIN(w1, b1.data(), 35, 1);
  EXPECT_EQ(b1[0], 1);
  EXPECT_EQ(b1[29], 1);
  for (int b = 31; b <= 35; ++b) EXPECT_EQ(b1[b - 1], 0);
}

TEST(Combinations, LexicographicOrder) {
  IVec ic = {0, 0};
  std::vector<IVec> seen;
  for (int k = 0; k < 10; ++k) {
    // All zeros asks for the first combination, and a 0 in ic(1) marks the end. There are 6
    // combinations, so the seventh call stops the loop; the limit of 10 only guards against
    // running on.
    NXTCOM(4, 2, ic.data());
    if (ic[0] == 0) break;
    seen.push_back(ic);
  }
  EXPECT_EQ(seen, (std::vector<IVec>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  EXPECT_EQ(ic[0], 0);
}

TEST(ModelOrder, DependentThenIndependent) {
  zav::Run run;
  run.BWVARS.NDV = 2;
  run.BWVARS.DVLIST[0] = 4;
  run.BWVARS.DVLIST[1] = 1;
  run.BWVARS.NIV = 1;
  run.BWVARS.IVLIST[0] = 3;
  IVec ix(4, -1);
  // Writes the NDV entries of DVLIST, then the NIV entries of IVLIST. With 2 + 1 entries, the
  // fourth place keeps its -1.
  SETDX(run, ix.data());
  EXPECT_EQ(ix, (IVec{4, 1, 3, -1}));
  run.BWVARS.NIV = 0;
  IVec iy(3, -1);
  SETDX(run, iy.data());
  EXPECT_EQ(iy, (IVec{4, 1, -1}));
}

}  // namespace
}  // namespace zav
