// The likelihood of incomplete data by pattern (FUNSUB) and the expected
// information over the patterns (FISHER), against their definitions
// evaluated directly: the normal log-density of each case's observed
// variables, and tr(Sigma_p^-1 dSigma_p Sigma_p^-1 dSigma_p) with the
// derivatives of each pattern's block taken by central differences of
// the model's implied moments.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "estimation_fixture.h"
#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav::test {
namespace {

// Checks two engine routines against slow dense arithmetic built from the helpers below. A Cases
// object lays rows out column-major with their pattern words, the engine call reads it through raw
// pointers, and direct_term or direct_information recomputes the result from explicit lists of
// observed variables. Those lists are written by hand, so they must agree with the words and case
// counts given to Cases. The direct side never reads a cell holding kMiss, because its lists leave
// such cells out. The information check still takes its moments from the engine's model_sigma, so
// it tests the pattern algebra rather than the moments themselves.
constexpr double kMiss = 1.0e30;

// A small dense inverse (Gauss-Jordan with partial pivoting) and log|A|.
std::vector<double> dense_inverse(std::vector<double> a, int n, double& logdet) {
  // The matrix a is passed by value, so the reduction destroys a copy. It must be nonsingular,
  // since each pivot is divided by without a test.
  std::vector<double> inv(n * n, 0.0);
  for (int i = 0; i < n; ++i) inv[i * n + i] = 1.0;
  logdet = 0.0;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
    // The same swap is applied to both matrices, which keeps inv the record of every row
    // operation. A swap changes only the sign of the determinant, which the absolute value below
    // removes.
    for (int k = 0; k < n; ++k) {
      std::swap(a[c * n + k], a[p * n + k]);
      std::swap(inv[c * n + k], inv[p * n + k]);
    }
    const double d = a[c * n + c];
    // The pivots multiply to the determinant up to sign. For {2, 0.5; 0.5, 1} they are 2 and 1 -
    // 0.5 * 0.5 / 2 = 0.875, so logdet is ln 1.75.
    logdet += std::log(std::fabs(d));
    for (int k = 0; k < n; ++k) {
      a[c * n + k] /= d;
      inv[c * n + k] /= d;
    }
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      // The factor is saved first because the loop sets a[r * n + c] to zero when k reaches c, and
      // the columns after it still need the old value.
      const double f = a[r * n + c];
      for (int k = 0; k < n; ++k) {
        a[r * n + k] -= f * a[c * n + k];
        inv[r * n + k] -= f * inv[c * n + k];
      }
    }
  }
  return inv;
}

// The dense block of packed `s` on the 1-based variables `idx`.
std::vector<double> block(const std::vector<double>& s, const std::vector<int>& idx) {
  // The order of idx sets the order of rows and columns, so data and means must be picked with the
  // same list, as direct_term does.
  const int m = static_cast<int>(idx.size());
  std::vector<double> out(m * m);
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b) out[a * m + b] = packed_at(s, idx[a], idx[b]);
  return out;
}

// Cases column-major with one pattern word each.
struct Cases {
  int n, columns;
  std::vector<double> data;
  // Bit i - 1 of a word stands for column i, so 6 means columns 2 and 3. Each entry of ends is the
  // 1-based number of the last case of its pattern, so rows must be grouped by pattern: ends {2,
  // 4, 5, 6} gives cases 1-2, 3-4, 5 and 6.
  std::vector<std::int32_t> bits, ends;
  Cases(const std::vector<std::vector<double>>& rows, std::vector<std::int32_t> b,
        std::vector<std::int32_t> e)
      : n(static_cast<int>(rows.size())), columns(static_cast<int>(rows[0].size())), bits(b), ends(e) {
    // Two zeroed columns follow the record. The casewise call of FUNSUB writes each case's term
    // into the first of them, so the buffer must reach past the data.
    data.assign(static_cast<std::size_t>(n) * (columns + 2), 0.0);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < columns; ++c) data[static_cast<std::size_t>(c) * n + r] = rows[r][c];
  }
  // The result points into bits and ends, so this object must outlive every use of it.
  MissingPatterns patterns(int weight_column = 0) const {
    return MissingPatterns{bits.data(),  1, ends.data(), static_cast<int>(ends.size()), columns,
                           weight_column};
  }
  // Both indices are 1-based. With 6 cases, at(3, 4) reads element 3 * 6 + 2 = 20.
  double at(int r, int c) const { return data[static_cast<std::size_t>(c - 1) * n + r - 1]; }
};

// -2 log L of case r's observed variables, without 2 pi, the quadratic
// term times w.
double direct_term(const Cases& d, int r, const std::vector<int>& idx, const std::vector<double>& mu,
                   const std::vector<double>& sigma, double w) {
  const int m = static_cast<int>(idx.size());
  double logdet = 0.0;
  const std::vector<double> inv = dense_inverse(block(sigma, idx), m, logdet);
  double q = 0.0;
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b)
      q += (d.at(r, idx[a]) - mu[idx[a] - 1]) * inv[a * m + b] * (d.at(r, idx[b]) - mu[idx[b] - 1]);
  return logdet + w * q;
}

const std::vector<double> kMu = {1.0, -0.5, 2.0};
const std::vector<double> kSigma = {2.0, 0.5, 1.0, 0.3, -0.2, 1.5};

TEST(Funsub, CompletePatternIsTheNormalLikelihood) {
  // The flag below starts as true, so the check that it is false shows that FUNSUB clears it.
  ListingRun lr;
  Cases d({{1.2, 0.1, 2.5}, {0.4, -1.0, 1.1}, {2.0, 0.3, 3.2}, {1.1, -0.4, 1.9}}, {7}, {4});
  bool bad = true;
  const double F = FUNSUB(lr.run, IncompleteData{d.data.data(), d.n, d.patterns()}, 3, 3, kMu.data(),
                          kSigma.data(), 1, bad);
  double expected = 0.0;
  for (int r = 1; r <= 4; ++r) expected += direct_term(d, r, {1, 2, 3}, kMu, kSigma, 1.0);
  EXPECT_FALSE(bad);
  EXPECT_NEAR(F, expected, 1e-12 * std::fabs(expected));
}

TEST(Funsub, WeightsScaleOnlyTheQuadraticTerm) {
  ListingRun lr;
  // Weight 2 in column 4 of every case; the weight's bit is bit 4.
  Cases d({{1.2, 0.1, 2.5, 2}, {0.4, -1.0, 1.1, 2}, {2.0, 0.3, 3.2, 2}}, {15}, {3});
  bool bad = true;
  const double F = FUNSUB(lr.run, IncompleteData{d.data.data(), d.n, d.patterns(4)}, 4, 3, kMu.data(),
                          kSigma.data(), 1, bad);
  // The weight 2 reaches only q in direct_term; a log determinant scaled along with it would break
  // the match.
  double expected = 0.0;
  for (int r = 1; r <= 3; ++r) expected += direct_term(d, r, {1, 2, 3}, kMu, kSigma, 2.0);
  EXPECT_NEAR(F, expected, 1e-12 * std::fabs(expected));
}

TEST(Funsub, PatternsCasewiseAndEmptyPatterns) {
  ListingRun lr;
  // Patterns: complete (2 cases), V1 missing (2), V3 missing (1), nothing
  // observed (1), and in the weighted table a pattern without its weight.
  Cases d({{1.2, 0.1, 2.5},
           {0.4, -1.0, 1.1},
           {kMiss, 0.3, 3.2},
           {kMiss, -0.4, 1.9},
           {0.7, 0.2, kMiss},
           {kMiss, kMiss, kMiss}},
          {7, 6, 3, 0}, {2, 4, 5, 6});
  bool bad = true;
  const double F = FUNSUB(lr.run, IncompleteData{d.data.data(), d.n, d.patterns()}, 3, 3, kMu.data(),
                          kSigma.data(), 1, bad);
  // Case 6 has word 0 and therefore no term here.
  const double expected =
      direct_term(d, 1, {1, 2, 3}, kMu, kSigma, 1) + direct_term(d, 2, {1, 2, 3}, kMu, kSigma, 1) +
      direct_term(d, 3, {2, 3}, kMu, kSigma, 1) + direct_term(d, 4, {2, 3}, kMu, kSigma, 1) +
      direct_term(d, 5, {1, 2}, kMu, kSigma, 1);
  EXPECT_NEAR(F, expected, 1e-12 * std::fabs(expected));
  // Casewise: the column after the record sums to F, 0 for the empty case.
  const double Fc = FUNSUB(lr.run, IncompleteData{d.data.data(), d.n, d.patterns()}, 3, 3, kMu.data(),
                           kSigma.data(), 1, bad, true);
  double sum = 0.0;
  for (int r = 1; r <= 6; ++r) sum += d.at(r, 4);
  EXPECT_NEAR(Fc, expected, 1e-12 * std::fabs(expected));
  EXPECT_NEAR(sum, Fc, 1e-12 * std::fabs(expected));
  EXPECT_NEAR(d.at(3, 4), direct_term(d, 3, {2, 3}, kMu, kSigma, 1), 1e-12);
  EXPECT_EQ(d.at(6, 4), 0.0);

  // With weights (column 4) a pattern whose weight is missing adds 0.
  Cases w({{1.2, 0.1, 2.5, 1}, {0.4, -1.0, 1.1, kMiss}}, {15, 7}, {1, 2});
  const double Fw = FUNSUB(lr.run, IncompleteData{w.data.data(), w.n, w.patterns(4)}, 4, 3, kMu.data(),
                           kSigma.data(), 1, bad);
  // Word 7 lacks bit 4, the weight's, so the second case drops out although its three variables
  // are observed.
  EXPECT_NEAR(Fw, direct_term(w, 1, {1, 2, 3}, kMu, kSigma, 1), 1e-12);
}

TEST(Funsub, SingularBlockIsFlagged) {
  ListingRun lr;
  // Word 3 selects V1 and V2, whose block {1, 1; 1, 1} has determinant 0. The flag starts as false
  // here, so only FUNSUB can raise it.
  const std::vector<double> singular = {1.0, 1.0, 1.0, 0.0, 0.0, 1.0};
  Cases d({{1.0, 2.0, 3.0}}, {3}, {1});
  bool bad = false;
  FUNSUB(lr.run, IncompleteData{d.data.data(), d.n, d.patterns()}, 3, 3, kMu.data(), singular.data(), 1, bad);
  EXPECT_TRUE(bad);
}

// V2 = *V1 + E2; V3 = *V2 + E3 (moments in the order V2, V3, V1).
std::unique_ptr<PhaseFixture> chain_model() {
  // With these values V2 has variance 0.8^2 * 2 + 1 = 2.28 and V3 has 0.6^2 * 2.28 + 0.5 = 1.3208.
  // The two paths marked false are fixed at 1 and have no label; the five labels give the
  // parameter order that the tests index by.
  zav::test::GroupModel m(2, 0, 1, 0, 2, 0);
  m.phi(1, 1, 2.0);  // V1
  m.phi(2, 2, 1.0);  // E2
  m.phi(3, 3, 0.5);  // E3
  m.gamma(1, 1, 0.8);
  m.gamma(1, 2, 1.0, false);
  m.gamma(2, 3, 1.0, false);
  m.beta(2, 1, 0.6);
  auto f = std::make_unique<PhaseFixture>(
      m, std::vector<std::string>{"variance V1 V1", "variance E2 E2", "variance E3 E3", "path V2 V1",
                                  "path V3 V2"});
  f->prepare(std::vector<double>(6, 0.0), 12);
  return f;
}

// D sum_p n_p tr(Sigma_p^-1 dSigma_p,a Sigma_p^-1 dSigma_p,b) / sum n_p.
std::vector<double> direct_information(PhaseFixture& f, const std::vector<std::vector<int>>& present,
                                       const std::vector<int>& counts, double D) {
  const int np = f.np(), nv2 = f.run.BWVARS.NV2;
  std::vector<std::vector<double>> dsig(np, std::vector<double>(nv2));
  std::vector<double> sp(nv2), sm(nv2), sigma(nv2);
  for (int k = 0; k < np; ++k) {
    // Each moment of the chain model is at most quadratic in any single parameter, so the central
    // difference has no truncation error, only rounding. The parameter is changed in place and
    // must be put back before the next one is moved and before sigma is formed.
    const double keep = f.ce[k], h = 1e-5;
    f.ce[k] = keep + h;
    model_sigma(f.run, f.view, sp.data(), -9, false);
    f.ce[k] = keep - h;
    model_sigma(f.run, f.view, sm.data(), -9, false);
    f.ce[k] = keep;
    for (int e = 0; e < nv2; ++e) dsig[k][e] = (sp[e] - sm[e]) / (2 * h);
  }
  model_sigma(f.run, f.view, sigma.data(), -9, false);
  std::vector<double> info(np * (np + 1) / 2, 0.0);
  double total = 0.0;
  for (std::size_t p = 0; p < present.size(); ++p) {
    const std::vector<int>& idx = present[p];
    const int m = static_cast<int>(idx.size());
    double ld = 0.0;
    const std::vector<double> inv = dense_inverse(block(sigma, idx), m, ld);
    std::vector<std::vector<double>> q(np, std::vector<double>(m * m, 0.0));
    for (int k = 0; k < np; ++k) {
      const std::vector<double> dk = block(dsig[k], idx);
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
          for (int l = 0; l < m; ++l) q[k][i * m + j] += inv[i * m + l] * dk[l * m + j];
    }
    for (int a = 0; a < np; ++a)
      for (int b = 0; b <= a; ++b) {
        // The trace of q[a] q[b] is summed without forming the product. It is symmetric in a and
        // b, so the lower triangle suffices, stored at a(a + 1)/2 + b.
        double t = 0.0;
        for (int i = 0; i < m; ++i)
          for (int j = 0; j < m; ++j) t += q[a][i * m + j] * q[b][j * m + i];
        info[a * (a + 1) / 2 + b] += counts[p] * D * t;
      }
    total += counts[p];
  }
  // Dividing by the case total makes this an average per case: counts 5, 3 and 4 weigh the
  // patterns by 5/12, 3/12 and 4/12.
  for (double& v : info) v /= total;
  return info;
}

TEST(Fisher, PatternsWithAbsentVariablesKeepTheirWholeModel) {
  std::unique_ptr<PhaseFixture> fixture = chain_model();
  PhaseFixture& f = *fixture;
  zav::Run& run = f.run;
  const int np = f.np(), nv2 = run.BWVARS.NV2;
  std::vector<double> sigma(nv2);
  model_sigma(run, f.view, sigma.data(), -9, false);
  // Columns V2, V3, V1: complete (5 cases), V1 absent (3), V2 absent (4).
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 5; ++i) rows.push_back({0.1 * i, 0.2, 0.3});
  for (int i = 0; i < 3; ++i) rows.push_back({0.5, 0.1, kMiss});
  for (int i = 0; i < 4; ++i) rows.push_back({kMiss, 0.4, 0.2});
  // In the column order V2, V3, V1, word 3 lacks V1 and word 6 lacks V2.
  Cases d(rows, {7, 3, 6}, {5, 8, 12});
  // H starts at -1 so that an element left unwritten does not pass for a computed zero.
  std::vector<double> H(np * (np + 1) / 2 + 1, -1.0), products(gradient_products_size(run));
  // INVSYM works on this copy, because FISHER needs sigma itself as well as W.
  std::vector<double> W(sigma);
  int code = 0;
  double logdet = 0.0, det = 0.0;
  std::vector<int> ipv(4);
  std::vector<double> w1(4), d1(4);
  INVSYM(run, 3, W.data(), {ipv.data(), w1.data(), d1.data()}, 0.0f, -1, "TEST", logdet, det, code);
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(FISHER(run, f.view, sigma.data(), W.data(),
                     IncompleteData{d.data.data(), d.n, d.patterns(), 5, 12.0}, H.data(), 0, 0.5f,
                     products.data()));
  const std::vector<double> expected = direct_information(f, {{1, 2, 3}, {1, 2}, {2, 3}}, {5, 3, 4}, 0.5);
  for (int e = 0; e < np * (np + 1) / 2; ++e) {
    SCOPED_TRACE(e);
    // The tolerance is wider than the 1e-12 used elsewhere because the expected values rest on
    // numerical differences.
    EXPECT_NEAR(H[e], expected[e], 1e-7 * (1.0 + std::fabs(expected[e])));
  }
  // The V1-absent pattern still carries V1's variance and the V2-on-V1 path.
  const std::vector<double> absent = direct_information(f, {{1, 2}}, {1}, 0.5);
  // V1 acts through V2's variance: the element for its variance is 0.5 * (0.64 / 2.28)^2, about
  // 0.039, and the one for the path, parameter 3 counted from 0, is 0.5 * (3.2 / 2.28)^2, about
  // 0.98. Both lie well above the bound, so the comparison above would notice if FISHER dropped
  // them.
  EXPECT_GT(absent[0], 1e-3);
  EXPECT_GT(absent[3 * 4 / 2 + 3], 1e-3);

  // The complete pattern alone: CH's matrix with W.
  Cases c(std::vector<std::vector<double>>(rows.begin(), rows.begin() + 5), {7}, {5});
  FISHER(run, f.view, sigma.data(), W.data(), IncompleteData{c.data.data(), c.n, c.patterns(), 5, 5.0},
         H.data(), 0, 0.5f, products.data());
  std::vector<double> G(np * (np + 1) / 2 + 1), g(np + 1), t(np + 1);
  std::vector<double> zero(nv2, 0.0);
  // CGSTAR has to run before CH, which builds G from the products it leaves. Its other outputs, g
  // and t, are not compared.
  CGSTAR(run, f.view, zero.data(), W.data(), g.data(), t.data(), products.data());
  CH(run, products.data(), G.data(), 0, 0.5f);
  for (int e = 0; e < np * (np + 1) / 2; ++e) EXPECT_NEAR(H[e], G[e], 1e-12 * (1.0 + std::fabs(G[e])));
}

}  // namespace
}  // namespace zav::test
