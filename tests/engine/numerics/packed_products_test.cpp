// Packed storage and the product kernels, checked against products formed
// here in long double from full matrices. The tolerance is relative to the
// sum of the magnitudes of the terms of each element (|A||B|), the bound a
// double dot product meets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "numerics/numerics.h"

namespace zav {
namespace {

using Vec = std::vector<double>;

// A full column-major matrix with its own leading dimension.
struct Full {
  // ld is declared before a because members are initialized in declaration order and the size of a
  // may depend on ld.
  int rows = 0, cols = 0, ld = 0;
  Vec a;
  // An ldim of 0 means tight storage, with ld = r. The -99 fill stays in the padding rows when ld
  // > r, so a kernel that steps by the wrong leading dimension picks up values that spoil its
  // product.
  Full(int r, int c, int ldim = 0) : rows(r), cols(c), ld(ldim ? ldim : r), a(std::size_t(ld) * c, -99.0) {}
  // Indices start at 1, as in the kernels' formulas. With ld = 5, element (2, 3) is at offset 2 *
  // 5 + 1 = 11.
  double& operator()(int i, int j) { return a[std::size_t(j - 1) * ld + (i - 1)]; }
  double operator()(int i, int j) const { return a[std::size_t(j - 1) * ld + (i - 1)]; }
};

// All tests draw from this one generator, so the matrices a test sees depend on which tests ran
// before it. Expected values must be computed from the drawn operands and not written down as
// constants.
std::mt19937 rng(20261217);
double uniform() { return std::uniform_real_distribution<double>(-2.0, 2.0)(rng); }

// Fills only the r rows in use; padding keeps its -99.
Full random_full(int r, int c, int ld = 0) {
  Full f(r, c, ld);
  for (int j = 1; j <= c; ++j)
    for (int i = 1; i <= r; ++i) f(i, j) = uniform();
  return f;
}

// Draws once for each pair and stores it on both sides, so the matrix is symmetric to the last bit
// and packing one triangle loses nothing.
Full random_symmetric(int n) {
  Full f(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) f(i, j) = f(j, i) = uniform();
  return f;
}

// Lays out the lower triangle row by row: (1,1), (2,1), (2,2), (3,1) and so on, which puts (i,j)
// at position i(i-1)/2 + j for j <= i.
Vec pack(const Full& s) {
  Vec p;
  for (int i = 1; i <= s.rows; ++i)
    for (int j = 1; j <= i; ++j) p.push_back(s(i, j));
  return p;
}

Full transpose(const Full& a) {
  Full t(a.cols, a.rows);
  for (int i = 1; i <= a.rows; ++i)
    for (int j = 1; j <= a.cols; ++j) t(j, i) = a(i, j);
  return t;
}

Full diag(const Vec& d) {
  Full f(int(d.size()), int(d.size()));
  for (int i = 1; i <= f.rows; ++i)
    for (int j = 1; j <= f.cols; ++j) f(i, j) = (i == j) ? d[i - 1] : 0.0;
  return f;
}

// Reference product in long double, with the magnitude |A||B|.
struct Ref {
  // Both arrays are column-major with no padding, whatever the leading dimensions of the operands
  // were.
  std::vector<long double> v, mag;
  int rows, cols;
  long double at(int i, int j) const { return v[std::size_t(j - 1) * rows + (i - 1)]; }
  long double m(int i, int j) const { return mag[std::size_t(j - 1) * rows + (i - 1)]; }
};

// The magnitude is accumulated beside the value because terms may cancel: 2 - 2 + 0.001 gives a
// small element whose rounding error still scales with a sum of about 4.
Ref mul(const Full& A, const Full& B) {
  Ref r{std::vector<long double>(std::size_t(A.rows) * B.cols),
        std::vector<long double>(std::size_t(A.rows) * B.cols), A.rows, B.cols};
  for (int i = 1; i <= A.rows; ++i)
    for (int j = 1; j <= B.cols; ++j) {
      long double s = 0, m = 0;
      for (int l = 1; l <= A.cols; ++l) {
        // Widening one factor is enough to have the product itself formed in long double.
        s += (long double)A(i, l) * B(l, j);
        m += std::fabs((long double)A(i, l) * B(l, j));
      }
      r.v[std::size_t(j - 1) * r.rows + (i - 1)] = s;
      r.mag[std::size_t(j - 1) * r.rows + (i - 1)] = m;
    }
  return r;
}

// Product of three: (A B) C with magnitudes (|A||B|)|C|.
Ref mul3(const Full& A, const Full& B, const Full& C) {
  Ref ab = mul(A, B);
  Ref r{std::vector<long double>(std::size_t(A.rows) * C.cols),
        std::vector<long double>(std::size_t(A.rows) * C.cols), A.rows, C.cols};
  for (int i = 1; i <= A.rows; ++i)
    for (int j = 1; j <= C.cols; ++j) {
      long double s = 0, m = 0;
      for (int l = 1; l <= B.cols; ++l) {
        s += ab.at(i, l) * C(l, j);
        // Uses the magnitudes of A B and not the absolute values of its elements. Where A B
        // cancels to nearly 0, the latter would give a tolerance too tight for a kernel that works
        // in double.
        m += ab.m(i, l) * std::fabs(C(l, j));
      }
      r.v[std::size_t(j - 1) * r.rows + (i - 1)] = s;
      r.mag[std::size_t(j - 1) * r.rows + (i - 1)] = m;
    }
  return r;
}

// About 45 times the double spacing at 1 (2.2e-16), which leaves room for the few roundings in the
// short sums formed here.
constexpr double kRel = 1e-14;

// Compares the rows and columns of the reference, so padding rows of c are not looked at. The
// 1e-300 only matters where the magnitude is practically 0.
void expect_full(const Full& c, const Ref& r, const char* what) {
  for (int j = 1; j <= r.cols; ++j)
    for (int i = 1; i <= r.rows; ++i)
      EXPECT_LE(std::fabs(c(i, j) - (double)r.at(i, j)), kRel * (double)r.m(i, j) + 1e-300)
          << what << " (" << i << "," << j << ")";
}

// Walks c in packed order with k, checking the lower triangle and ignoring the upper part of r.
// The reference may therefore be unsymmetric, but c must hold n(n+1)/2 values.
void expect_packed(const Vec& c, const Ref& r, const char* what) {
  std::size_t k = 0;
  for (int i = 1; i <= r.rows; ++i)
    for (int j = 1; j <= i; ++j, ++k)
      EXPECT_LE(std::fabs(c[k] - (double)r.at(i, j)), kRel * (double)r.m(i, j) + 1e-300)
          << what << " (" << i << "," << j << ")";
}

TEST(PackedStorage, PositionsAndOffsets) {
  // The larger index is the row, so (3,5) and (5,3) share position 5 * 4/2 + 3 = 13.
  EXPECT_EQ(IDSYMM(3, 5), 13);
  EXPECT_EQ(IDSYMM(5, 3), 13);
  EXPECT_EQ(IDSYMM(1, 1), 1);
  int kd[6];
  INITKD(kd, 6);
  const int expected[6] = {0, 1, 3, 6, 10, 15};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(kd[i - 1], expected[i - 1]);
    // The offset of row i is the number of elements in the rows before it, so adding the column
    // gives the position. For i = 4 this is 6 + 4 = 10.
    EXPECT_EQ(IDSYMM(i, i), kd[i - 1] + i);
  }
}

TEST(PackedStorage, FullFormIdentitiesAndTranspose) {
  const double s[6] = {1, 2, 3, 4, 5, 6};
  double f[9];
  // The last argument is the packed length, 6 for order 3. Since the result is symmetric, reading
  // it by rows or by columns gives the same nine numbers.
  SYM(s, f, 3, 6);
  const double full[9] = {1, 2, 4, 2, 3, 5, 4, 5, 6};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(f[k], full[k]);
  double one = 0;
  SYM(s + 5, &one, 1, 1);
  EXPECT_EQ(one, 6);

  double id[6];
  IDENTY(id, 3);
  EXPECT_EQ(Vec(id, id + 6), (Vec{1, 0, 1, 0, 0, 1}));
  double untouched = 7;
  IDENTY(&untouched, 0);
  EXPECT_EQ(untouched, 7);

  double c[6];
  CROSSLS(c, 2, 3, false);
  EXPECT_EQ(Vec(c, c + 6), (Vec{1, 0, 1, 0, 0, 1}));
  // With true, the third diagonal element becomes 0. c still holds the identity from the call
  // before, so this also shows that the zero is really written.
  CROSSLS(c, 2, 3, true);
  EXPECT_EQ(Vec(c, c + 6), (Vec{1, 0, 1, 0, 0, 0}));

  const double a[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
  double b[6];
  TRNSPOS(a, b, 2, 3);
  EXPECT_EQ(Vec(b, b + 6), (Vec{1, 3, 5, 2, 4, 6}));
}

// For products of full matrices the result is m x n and k is the summed dimension. In the tests
// with a packed operand, n is the order of the symmetric matrix.
struct Shape {
  int m, n, k;
};
const Shape kShapes[] = {{1, 1, 1}, {3, 2, 4}, {5, 5, 3}, {4, 7, 6}};

TEST(PackedProducts, FullByFull) {
  for (const Shape& sh : kShapes) {
    // MTXP with leading dimensions larger than the row counts.
    Full A = random_full(sh.m, sh.k, sh.m + 2), B = random_full(sh.k, sh.n, sh.k + 1);
    Full C(sh.m, sh.n, sh.m + 3);
    // ProductShape takes the summed dimension in the middle (m, k, n), unlike Shape. The three
    // leading dimensions go in places 1, 3 and 5 of StorageDimensions.
    MTXP(ProductShape{sh.m, sh.k, sh.n}, A.a.data(), B.a.data(), C.a.data(),
         StorageDimensions{A.ld, 0, B.ld, 0, C.ld, 0});
    expect_full(C, mul(A, B), "MTXP");

    // The second operand is stored as n x k and used transposed; the call names the summed
    // dimension k first.
    Full A2 = random_full(sh.m, sh.k), B2 = random_full(sh.n, sh.k);
    Full C2(sh.m, sh.n);
    MLFFTR(A2.a.data(), B2.a.data(), C2.a.data(), sh.k, sh.m, sh.n);
    expect_full(C2, mul(A2, transpose(B2)), "MLFFTR");

    Full A3 = random_full(sh.k, sh.m), B3 = random_full(sh.k, sh.n);
    Full C3(sh.m, sh.n);
    MLTRFF(A3.a.data(), B3.a.data(), C3.a.data(), sh.k, sh.m, sh.n);
    expect_full(C3, mul(transpose(A3), B3), "MLTRFF");

    // Packed results of full operands: A'A, the lower triangle of A'B and
    // of A B (not symmetric: only the lower triangle is formed).
    Full A4 = random_full(sh.k, sh.n);
    // P is used by three kernels in turn, so each must overwrite it; adding to the old contents
    // would fail the next comparison.
    Vec P(std::size_t(sh.n) * (sh.n + 1) / 2);
    MLPTRN(P.data(), A4.a.data(), sh.k, sh.n);
    expect_packed(P, mul(transpose(A4), A4), "MLPTRN");

    Full A5 = random_full(sh.k, sh.n, sh.k + 2), B5 = random_full(sh.k, sh.n, sh.k + 2);
    // One leading dimension serves both operands here, so A5 and B5 have to be allocated alike.
    // MATSPRD below takes one for each.
    MLPTRS(A5.a.data(), B5.a.data(), P.data(), sh.k, sh.n, sh.k + 2);
    expect_packed(P, mul(transpose(A5), B5), "MLPTRS");

    Full A6 = random_full(sh.n, sh.k, sh.n + 1), B6 = random_full(sh.k, sh.n, sh.k + 3);
    MATSPRD(A6.a.data(), B6.a.data(), P.data(), sh.n, sh.k, A6.ld, B6.ld);
    expect_packed(P, mul(A6, B6), "MATSPRD");
  }
}

TEST(PackedProducts, PackedByFull) {
  for (const Shape& sh : kShapes) {
    Full S = random_symmetric(sh.n);
    Vec s = pack(S);

    Full B = random_full(sh.m, sh.n, sh.m + 2);
    Full C(sh.n, sh.m, sh.n + 1);
    // m and n describe B as stored, while the result S B' has the opposite shape, n x m.
    MATRPRD(s.data(), B.a.data(), C.a.data(), sh.m, sh.n, B.ld, C.ld);
    expect_full(C, mul(S, transpose(B)), "MATRPRD");

    Full A = random_full(sh.m, sh.n);
    Full C2(sh.m, sh.n);
    MLPFLS(sh.m, sh.n, A.a.data(), s.data(), C2.a.data());
    expect_full(C2, mul(A, S), "MLPFLS");

    Full B3 = random_full(sh.n, sh.m);
    Full C3(sh.n, sh.m);
    MLPSFL(sh.n, sh.m, s.data(), B3.a.data(), C3.a.data());
    expect_full(C3, mul(S, B3), "MLPSFL");

    // MLPSFR: the full operand in 4-byte reals; the reference uses the same
    // widened values.
    const int ldb = sh.n + 2;
    std::vector<float> bf(std::size_t(ldb) * sh.m, -99.0f);
    Full B4(sh.n, sh.m);
    for (int j = 1; j <= sh.m; ++j)
      for (int i = 1; i <= sh.n; ++i) {
        bf[std::size_t(j - 1) * ldb + (i - 1)] = float(uniform());
        // Reads the value back after it was narrowed to float. Keeping the double draw instead
        // would put a relative error near 1e-8 in the reference, far above kRel.
        B4(i, j) = bf[std::size_t(j - 1) * ldb + (i - 1)];
      }
    Full C4(sh.n, sh.m);
    MLPSFR(sh.n, ldb, sh.m, s.data(), bf.data(), C4.a.data());
    expect_full(C4, mul(S, B4), "MLPSFR");

    Full x = random_full(sh.n, 1);
    Full y(sh.n, 1);
    MLPSVC(sh.n, s.data(), x.a.data(), y.a.data());
    expect_full(y, mul(S, x), "MLPSVC");
  }
}

TEST(PackedProducts, PackedByPacked) {
  for (const Shape& sh : kShapes) {
    const int n = sh.n;
    Full A = random_symmetric(n), B = random_symmetric(n);
    Vec a = pack(A), b = pack(B);
    std::vector<int> kd(n);
    INITKD(kd.data(), n);
    Vec w(n), c(std::size_t(n) * (n + 1) / 2);
    // The result is the second argument, between the two operands. kd must already hold the row
    // offsets from INITKD, and w has room for one row of n values.
    MLPMTX(a.data(), c.data(), b.data(), kd.data(), n, w.data());
    expect_packed(c, mul3(B, A, B), "MLPMTX");

    Full C(n, n);
    // The product of two symmetric matrices is in general not symmetric, so this result needs full
    // storage and is checked in full.
    MLPSYM(n, a.data(), b.data(), C.a.data());
    expect_full(C, mul(A, B), "MLPSYM");
  }
}

// An identity operand separates the two forms: with B = I, B A B is A while A B A would be A^2.
// Products with 0 and 1 are exact, so the first check can ask for equality.
TEST(PackedProducts, MlpmtxIsBABNotABA) {
  const int n = 4;
  Full A = random_symmetric(n), B = random_symmetric(n);
  Vec a = pack(A), b = pack(B), id(10);
  IDENTY(id.data(), n);
  int kd[4];
  INITKD(kd, n);
  Vec w(n), c(10);
  MLPMTX(a.data(), c.data(), id.data(), kd, n, w.data());
  for (int k = 0; k < 10; ++k) EXPECT_EQ(c[k], a[k]);  // B = I gives A
  MLPMTX(id.data(), c.data(), b.data(), kd, n, w.data());
  expect_packed(c, mul(B, B), "B^2");  // A = I gives B^2
}

TEST(PackedProducts, CongruenceForms) {
  for (const Shape& sh : kShapes) {
    const int m = sh.m, n = sh.n;
    Full B = random_symmetric(n);
    Vec b = pack(B);
    Vec c(std::size_t(m) * (m + 1) / 2);

    Full A = random_full(m, n);
    ABAT(A.a.data(), b.data(), c.data(), m, n, 0, 0);
    expect_packed(c, mul3(A, B, transpose(A)), "ABAT");

    Full A2 = random_full(n, m);
    // A2 is stored n x m, yet the arguments are still m, n: m is the order of the packed result
    // and n that of b.
    ATBA(A2.a.data(), b.data(), c.data(), m, n, 0, 0);
    expect_packed(c, mul3(transpose(A2), B, A2), "ATBA");

    Vec d(n);
    for (double& v : d) v = uniform();
    // d holds just the diagonal, and the reference expands it to a full matrix.
    ADAT(A.a.data(), d.data(), c.data(), m, n);
    expect_packed(c, mul3(A, diag(d), transpose(A)), "ADAT");
    ATDA(A2.a.data(), d.data(), c.data(), m, n);
    expect_packed(c, mul3(transpose(A2), diag(d), A2), "ATDA");
  }
}

TEST(PackedProducts, ZeroOrderWritesNothing) {
  // The fives mark c as unwritten through the three calls below that take it as their result.
  double c[3] = {5, 5, 5};
  const double a[4] = {1, 1, 1, 1};
  MLPTRN(c, a, 3, 0);
  MLPSVC(0, a, a, c);
  ADAT(a, a, c, 0, 1);
  Full C(2, 2);
  MTXP(ProductShape{0, 1, 2}, a, a, C.a.data(), StorageDimensions{1, 1, 1, 1, 1, 1});
  EXPECT_EQ(Vec(c, c + 3), (Vec{5, 5, 5}));
}

TEST(VectorUpdates, IncrementsAndZeroScale) {
  const double x[5] = {1, 2, 3, 4, 5};
  const float xf[5] = {1, 2, 3, 4, 5};

  double y[5] = {10, 20, 30, 40, 50};
  DAYPX(5, 0.0, x, 1, y, 1);  // a = 0 copies x
  EXPECT_EQ(Vec(y, y + 5), (Vec{1, 2, 3, 4, 5}));

  double y2[6] = {10, 20, 30, 40, 50, 60};
  DAYPX(3, 2.0, x, 2, y2, 1);  // y(k) = x(1 + 2(k-1)) + 2 y(k)
  // Elements 4 to 6 lie past the count of 3 and must keep their values.
  EXPECT_EQ(Vec(y2, y2 + 6), (Vec{21, 43, 65, 40, 50, 60}));

  double y3[3] = {10, 20, 30};
  DAYPX(3, 1.0, x, -1, y3, 1);  // x walked from its far end: x(3), x(2), x(1)
  EXPECT_EQ(Vec(y3, y3 + 3), (Vec{13, 22, 31}));

  double y4[3] = {10, 20, 30};
  // The factor scales x here, so 0 leaves y as it was, whereas in DAYPX it scales y and 0 replaces
  // y by x.
  DRAXPY(3, 0.0, xf, 1, y4, 1);
  EXPECT_EQ(Vec(y4, y4 + 3), (Vec{10, 20, 30}));
  DRAXPY(3, 0.5, xf, 1, y4, -1);  // incy -1: y walked from its far end
  EXPECT_EQ(Vec(y4, y4 + 3), (Vec{11.5, 21, 30.5}));
  double y5[6] = {0, 0, 0, 0, 0, 0};
  // x(1) and x(4) go to y(1) and y(3); the skipped elements stay 0.
  DRAXPY(2, 1.0, xf, 3, y5, 2);
  EXPECT_EQ(Vec(y5, y5 + 6), (Vec{1, 0, 4, 0, 0, 0}));
}

}  // namespace
}  // namespace zav
