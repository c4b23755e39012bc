// The random numbers, criteria and rotation kernels of the gradient
// projection, simplicity and functionplane rotations and of parallel
// analysis, in-process. References: the Park-Miller generator's published
// check value (seed 1 gives 1043618065 after 10000 draws; Park and Miller
// 1988) and 16807 x 213541 mod (2^31 - 1) by hand; the criteria's
// gradients against central differences of their values; closed forms of
// the criteria at special loadings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "factor/exploratory.h"
#include "factor/factor.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace {

using zav::test::ListingRun;

// Drops trailing blanks so that a listing line can be compared by its exact length. A line of
// blanks only becomes empty, and the caller's string is not changed because the argument is a
// copy.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(ParallelAnalysisStream, ParkMillerCheckValues) {
  // The seed is passed by reference and holds the whole state of the generator, so the loop needs
  // no other variable and the integer check is exact.
  std::int32_t seed = 1;
  for (int i = 0; i < 10000; ++i) zav::R8_UNIFORM_01(seed);
  EXPECT_EQ(seed, 1043618065);
  seed = 213541;
  const double u = zav::R8_UNIFORM_01(seed);
  EXPECT_EQ(seed, 1441499940);
  // The uniform is the new seed times a fixed factor, here about 0.6713, so it must come from the
  // advanced seed and not from the 213541 passed in.
  EXPECT_DOUBLE_EQ(u, 1441499940 * 4.656612875E-10);
}

TEST(ParallelAnalysisStream, BoxMullerPairsAndAnOddCount) {
  // Three deviates use two pairs: the cosine and sine of the first, the
  // cosine of the second.
  std::int32_t seed = 213541, copy = 213541;
  // An odd count still uses a whole last pair: z[2] needs both u[2] and u[3], and the sine that
  // would go with it is dropped. Three deviates thus move the seed four steps, which the
  // comparison with the copy checks.
  double z[3], scratch[4];
  zav::R8VEC_NORMAL_01(3, seed, z, scratch);
  double u[4];
  for (double& x : u) x = zav::R8_UNIFORM_01(copy);
  EXPECT_EQ(seed, copy);
  // The first uniform of each pair gives the radius and the second the angle, so u[0] and u[2]
  // enter here and u[1] and u[3] enter the cosines and sines.
  const double r1 = std::sqrt(-2.0 * std::log(u[0])), r2 = std::sqrt(-2.0 * std::log(u[2]));
  EXPECT_DOUBLE_EQ(z[0], r1 * std::cos(6.283185307179586 * u[1]));
  EXPECT_DOUBLE_EQ(z[1], r1 * std::sin(6.283185307179586 * u[1]));
  EXPECT_DOUBLE_EQ(z[2], r2 * std::cos(6.283185307179586 * u[3]));
}

TEST(ParallelAnalysisStream, TheStreamRunsOnWithinARunAndRestartsWithTheNext) {
  const double S[10] = {1, .56, 1, .48, .42, 1, .40, .35, .30, 1};
  // Returns only the lines that this call adds. The listing of a run accumulates, so without the
  // cut at the old length the second table would contain the first and the two would differ for
  // that reason alone.
  auto table = [&](ListingRun& r) {
    const auto before = r.lines().size();
    r.run.FACINF.FACYCL = 20;
    zav::FACPA(r.run, S, nullptr, nullptr, 0, 200, 4, false);
    const auto all = r.lines();
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
  };
  ListingRun first, fresh;
  // The order matters: the declarators are evaluated from left to right, so `one` is the first
  // table of its run and is the one that must equal the table of the fresh run.
  const auto one = table(first), two = table(first), again = table(fresh);
  // Two empty tables would also compare equal, so the length is checked first.
  ASSERT_GT(one.size(), 10u);
  EXPECT_NE(one, two);
  EXPECT_EQ(one, again);
}

TEST(ParallelAnalysisStream, ThePercentilePositionStaysInsideTheTable) {
  // The position counts from 1 and is held between 1 and the number of cycles: 95 percent of 20 is
  // 19, 1 percent of 20 is 0.2 and gives 1, 150 percent gives 30 and is cut to 20. With no cycles
  // the lower bound wins and the result is 1.
  const struct {
    int cycle;
    float percent;
    int position;
  } cases[] = {{1000, 95.0f, 950}, {20, 95.0f, 19},    {20, 1.0f, 1},
               {20, 150.0f, 20},   {1000, 50.0f, 500}, {0, 95.0f, 1}};
  for (const auto& c : cases) EXPECT_EQ(zav::percentile_position(c.cycle, c.percent), c.position) << c.cycle;
}

// A matrix whose eigenvalues cannot be found (a correlation that is not a
// number keeps the QL iteration from converging) ends parallel analysis
// with ERROR 32 and no table, and counts one job error; so does a failed
// square root of the bootstrap's conversion.
TEST(ParallelAnalysisStream, AFailedEigenDecompositionPrintsError32AndNoTable) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    int distribution;
  } cases[] = {{"the data's eigenvalues", 2}, {"the bootstrap's square root", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Packed by rows of the lower triangle, so the fourth value is the correlation of variables 3
    // and 1; the diagonal stays valid.
    const double S[10] = {1, .56, 1, nan, .42, 1, .40, .35, .30, 1};
    const double data[8] = {0, 1, 0, 1, 1, 0, 0, 1};  // 2 cases x 4 variables
    ListingRun r;
    r.run.FACINF.FACYCL = 3;
    r.run.FACINF.FADIST = c.distribution;
    const int before = r.run.NERR;
    const int chosen = zav::FACPA(r.run, S, nullptr, data, 2, 2, 4, false);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(r.run.NERR, before + 1);
    std::vector<std::string> out = r.lines();
    // Stays -1 when no line has the error text, which the assertion after the loop turns into a
    // failure before the index is used.
    int at = -1;
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = rtrim(out[i]);
      if (out[i].rfind(" *** ERROR   *** UNABLE TO DETERMINE", 0) == 0) at = static_cast<int>(i);
      EXPECT_EQ(out[i].find("PARALLEL ANALYSIS"), std::string::npos) << out[i];
    }
    ASSERT_GE(at, 0);
    // The index in 5 columns, then "-TH EIGENVALUE".
    const std::string& line = out[static_cast<std::size_t>(at)];
    // The text up to DETERMINE fills 36 columns, the index 5 and the ending 14, 55 in all. The
    // length is exact only because trailing blanks were removed above.
    ASSERT_EQ(line.size(), 36u + 5u + 14u);
    EXPECT_EQ(line.substr(41), "-TH EIGENVALUE");
    EXPECT_GT(std::stoi(line.substr(36, 5)), 0);
    ASSERT_LT(static_cast<std::size_t>(at) + 1, out.size());
    EXPECT_EQ(out[static_cast<std::size_t>(at) + 1], std::string(16, ' ') + " AFTER 30 ITERATIONS.");
  }
}

TEST(ParallelAnalysisStream, TheSquareRootUsesTheQueriedWorkspace) {
  // S = diag(1..400) + 0.5 J: positive definite of order 400.
  const int n = 400;
  // Packed lower triangle: element (i, j) with j <= i is at i(i + 1)/2 + j, which makes 80200
  // values for order 400.
  std::vector<double> S(static_cast<std::size_t>(n) * (n + 1) / 2);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j)
      S[static_cast<std::size_t>(i) * (i + 1) / 2 + j] = (i == j ? i + 1.0 : 0.0) + 0.5;
  std::vector<double> A(static_cast<std::size_t>(n) * n);
  EXPECT_EQ(zav::symmetric_square_root(n, S.data(), A.data()), 0);
  // A A = S on a few elements.
  for (int i : {0, 7, 399})
    for (int j : {0, 200, 399}) {
      // Row i of A times column j, both read column-major. Nine elements, the corners among them,
      // are enough here; the full product would take 400 cubed, or 64 million, multiplications.
      double s = 0.0;
      for (int k = 0; k < n; ++k)
        s += A[static_cast<std::size_t>(k) * n + i] * A[static_cast<std::size_t>(j) * n + k];
      // Only the lower triangle is stored, so the larger index must come first: (7, 200) is read
      // as (200, 7), at 20107, where S is 0.5.
      const int a = std::max(i, j), b = std::min(i, j);
      EXPECT_NEAR(s, S[static_cast<std::size_t>(a) * (a + 1) / 2 + b], 1e-9);
    }
}

// A fixed 6 x 3 loading matrix with no special structure.
std::vector<double> some_loadings() {
  // Stored column by column, so the first six values are the loadings on factor 1 and variable i
  // on factor j is at j * 6 + i.
  return {0.71,  0.12, -0.35, 0.44, 0.05,  0.62, -0.20, 0.58, 0.33,
          -0.07, 0.81, 0.15,  0.09, -0.41, 0.52, 0.66,  0.27, -0.13};
}

TEST(RotationCriteria, GradientsAreTheDerivativesOfTheValues) {
  const std::vector<double> L0 = some_loadings();
  std::vector<double> B(18), W(18);
  for (int k = 0; k < 18; ++k) {
    // Of the six elements with W equal to 1, two (k = 0 and 12) have a target of zero and four a
    // target of 0.9 times the loading, so large and small distances both occur.
    B[k] = k % 4 == 0 ? 0.0 : L0[k] * 0.9;
    W[k] = k % 3 == 0 ? 1.0 : 0.0;
  }
  const struct {
    const char* name;
    std::function<void(const double*, double&, double*)> f;
  } criteria[] = {
      {"BCONCAV", [](const double* L, double& f, double* G) { zav::BCONCAV(6, 3, L, f, G); }},
      {"GEOMIN", [](const double* L, double& f, double* G) { zav::GEOMIN(6, 3, L, f, G); }},
      {"BIQRTMO", [](const double* L, double& f, double* G) { zav::BIQRTMO(6, 3, L, f, G); }},
      {"BIQRTMN", [](const double* L, double& f, double* G) { zav::BIQRTMN(6, 3, L, f, G); }},
      {"TARGET",
       [&](const double* L, double& f, double* G) { zav::TARGET(6, 3, L, B.data(), W.data(), f, G); }},
  };
  for (const auto& c : criteria) {
    SCOPED_TRACE(c.name);
    std::vector<double> L = L0, Gq(18), scratch(18);
    double f = 0.0;
    c.f(L.data(), f, Gq.data());
    for (int k = 0; k < 18; ++k) {
      // The step balances two errors: the central difference is off by the order of h squared,
      // 1e-10, and rounding by about 1e-16 / h, 1e-11. Both are well below the tolerance of 1e-7.
      const double h = 1e-5;
      double fp = 0.0, fm = 0.0;
      L[k] = L0[k] + h;
      c.f(L.data(), fp, scratch.data());
      L[k] = L0[k] - h;
      c.f(L.data(), fm, scratch.data());
      // Restored before the next element, so that one loading at a time is moved. The gradients of
      // the shifted calls go to scratch and leave Gq as computed at L0.
      L[k] = L0[k];
      EXPECT_NEAR(Gq[k], (fp - fm) / (2 * h), 1e-7) << k;
    }
  }
}

TEST(RotationCriteria, ClosedFormsAtSpecialLoadings) {
  std::vector<double> zero(18, 0.0), G(18);
  double f = 0.0;
  zav::BCONCAV(6, 3, zero.data(), f, G.data());
  // Each of the 18 zero loadings adds 1 - exp(-0.1), about 0.0952, which makes about 1.713.
  EXPECT_NEAR(f, 18 * (1 - std::exp(-0.1)), 1e-14);
  for (double g : G) EXPECT_EQ(g, 0.0);
  // A perfect bifactor pattern: a general factor and one group factor each.
  const std::vector<double> bifactor = {0.5, 0.6, 0.7, 0.4, 0.3, 0.8, 0.6, 0.5, 0.4,
                                        0,   0,   0,   0,   0,   0,   0.7, 0.6, 0.5};
  // No variable loads on both group factors, so the value is exactly zero, although the first
  // column overlaps with both: the general factor does not count.
  zav::BIQRTMO(6, 3, bifactor.data(), f, G.data());
  EXPECT_EQ(f, 0.0);
  for (double g : G) EXPECT_EQ(g, 0.0);
  const std::vector<double> L = some_loadings();
  double fo = 0.0, fn = 0.0;
  zav::BIQRTMO(6, 3, L.data(), fo, G.data());
  zav::BIQRTMN(6, 3, L.data(), fn, G.data());
  // Without this the ratio below would also hold for two zeros.
  EXPECT_GT(fo, 0.0);
  EXPECT_DOUBLE_EQ(fn, fo / 4);
}

// Draws one value to show where a stream stands: equal draws from two runs mean that both have
// used the same number of uniforms. It moves both streams by one, so they stay in step for later
// comparisons.
double next_uniform(zav::Run& run) {
  double u = 0.0;
  zav::RANDU(run, 1, &u);
  return u;
}

TEST(GradientProjection, RandomStartsAndTheirUseOfTheStream) {
  ListingRun a, b;
  double seed = 123456789.0;
  zav::FMRGI(a.run, 0, seed);
  // Set again so that both runs start from the same value, whatever the first call left in the
  // variable.
  seed = 123456789.0;
  zav::FMRGI(b.run, 0, seed);
  std::vector<double> Q(9), u(10);
  zav::QRANDM(a.run, 3, Q.data());
  // A 3 x 3 start has nine elements but uses ten uniforms, an even number; the second run skips
  // the same ten.
  zav::RANDU(b.run, 10, u.data());
  EXPECT_EQ(next_uniform(a.run), next_uniform(b.run));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += Q[i * 3 + k] * Q[j * 3 + k];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
  // 100 starts of 3 x 3: 1000 uniforms.
  std::vector<double> A = some_loadings(), phi(9), many(1000);
  zav::GPFOBLQ(a.run, 6, 3, A.data(), 9, phi.data(), false);
  zav::RANDU(b.run, 1000, many.data());
  EXPECT_EQ(next_uniform(a.run), next_uniform(b.run));
}

TEST(GradientProjection, TheIterationLimitFollowsItenorAboveFiveHundred) {
  ListingRun r;
  // The limit is the larger of 500 and ITENOR, but stays at 500 for a target rotation even when
  // ITENOR is 800.
  const struct {
    int itenor;
    bool target;
    int limit;
  } cases[] = {{300, false, 500}, {800, false, 800}, {800, true, 500}, {500, false, 500}};
  for (const auto& c : cases) {
    r.run.TECH.ITENOR = c.itenor;
    EXPECT_EQ(zav::gradient_projection_limit(r.run, c.target), c.limit) << c.itenor;
  }
}

TEST(SimplicityRotations, OrthosimReportsTheIndexOfTheLoadingsItReturns) {
  ListingRun r;
  double seed = 123456789.0;
  zav::FMRGI(r.run, 0, seed);
  std::vector<double> A = some_loadings();
  const double best = zav::ORTHSIM(r.run, 6, 3, A.data(), true);
  const auto out = r.lines();
  ASSERT_GE(out.size(), 2u);
  // The listing shows the index with six decimals, so it may differ from the returned value by
  // half a unit of the last one.
  EXPECT_NEAR(std::stod(out.back().substr(out.back().find('=') + 1)), best, 0.5e-6);
  // log(det M / prod M_jj), M = (A*A)'(A*A), by cofactors.
  double M[3][3];
  // Uses A after the call, when it holds the rotated loadings. The log is at most 0, by Hadamard's
  // inequality, and reaches 0 when the columns of squared loadings are orthogonal.
  for (int j = 0; j < 3; ++j)
    for (int l = 0; l < 3; ++l) {
      M[j][l] = 0.0;
      for (int i = 0; i < 6; ++i) M[j][l] += A[j * 6 + i] * A[j * 6 + i] * A[l * 6 + i] * A[l * 6 + i];
    }
  const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                     M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                     M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
  EXPECT_NEAR(std::log(det / (M[0][0] * M[1][1] * M[2][2])), best, 1e-9);
}

TEST(SimplicityRotations, OneFactor) {
  {
    ListingRun r;
    double seed = 123456789.0;
    zav::FMRGI(r.run, 0, seed);
    // With one factor M has a single element, so the determinant equals the diagonal product and
    // the log of their ratio is 0.
    std::vector<double> A = {0.8, 0.7, 0.6};
    zav::ORTHSIM(r.run, 3, 1, A.data(), true);
    const auto out = r.lines();
    EXPECT_NE(out.back().find("MAXIMIZED FUNCTION =    0.000000"), std::string::npos) << out.back();
  }
  {
    ListingRun r;
    const std::vector<double> A = {0.8, 0.7, 0.6};
    // Starts at a value other than the expected 1, so the check shows that the call has written T.
    // The same holds for the -3 below.
    double T = 2.0;
    zav::OBLISIM(r.run, 3, 1, A.data(), &T, true);
    const auto out = r.lines();
    EXPECT_EQ(out.back().substr(0, 6), "     7");
    EXPECT_EQ(T, 1.0);
  }
  {
    ListingRun r;
    const std::vector<double> A = {0.8, 0.7, 0.6};
    double T = -3.0;
    zav::PPFPL(r.run, 3, 1, A.data(), &T, true);
    const auto out = r.lines();
    EXPECT_EQ(out.back().substr(0, 6), "   200");
    EXPECT_EQ(T, -1.0);
  }
}

TEST(SimplicityRotations, TheObliquePatternKeepsTheCommonPart) {
  ListingRun r;
  const std::vector<double> A = some_loadings();
  std::vector<double> B = A, T(9), P(18), phi(9), d(3);
  // ORTOB rotates in place, so it gets the copy B; A must stay unrotated as the reference for both
  // checks.
  zav::ORTOB(6, 3, B.data(), T.data(), 1.0, 0.0);
  // The rotated copy is the loadings times T.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += A[k * 6 + i] * T[j * 3 + k];
      EXPECT_NEAR(B[j * 6 + i], s, 1e-12);
    }
  zav::OBLISIM(r.run, 6, 3, A.data(), T.data(), false);
  // P and phi are used only after success. With correlated factors the common part is P phi P',
  // which must equal A A' for whatever rotation T holds.
  ASSERT_TRUE(zav::FTPCD(r.run, 6, 3, A.data(), P.data(), T.data(), phi.data(), d.data()));
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 6; ++k) {
      double p = 0.0, a = 0.0;
      for (int j = 0; j < 3; ++j) {
        a += A[j * 6 + i] * A[j * 6 + k];
        for (int l = 0; l < 3; ++l) p += P[j * 6 + i] * phi[l * 3 + j] * P[l * 6 + k];
      }
      EXPECT_NEAR(p, a, 1e-12);
    }
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(phi[j * 3 + j], 1.0, 1e-14);
}

TEST(FactorRun, AWorkSliceOneValueShortPrintsNoRotation) {
  // ONE4 = l l' + diag(1 - l^2), l = (.8, .7, .6, .5), one factor above 1.
  const double S[10] = {1, .56, 1, .48, .42, 1, .40, .35, .30, 1};
  // Four names of eight characters each, padded with blanks and without separators.
  const char* labels = "A1      A2      A3      A4      ";
  auto prepare = [](zav::Run& run) {
    run.BWVARS.NDV = 4;
    run.BWVARS.NCASES = 200;
    run.FACINF.FAEIGV = 1.0f;
  };
  int needed = 0;
  {
    ListingRun r;
    prepare(r.run);
    std::vector<double> work(1);
    // A room of 0 only asks for the size: `needed` is set and nothing is printed.
    zav::FACSUB(r.run, S, labels, nullptr, nullptr, 0, work.data(), 0, needed);
    EXPECT_GT(needed, 0);
    EXPECT_TRUE(r.lines().empty());
  }
  for (int room : {needed - 1, needed}) {
    SCOPED_TRACE(room);
    ListingRun r;
    prepare(r.run);
    // Both rounds allocate the full size, so the short one differs only in the room passed. The
    // fill of -1 makes sure that loadings above 0.5 were written by the call.
    std::vector<double> work(static_cast<std::size_t>(needed), -1.0);
    int need = 0;
    zav::FACSUB(r.run, S, labels, nullptr, nullptr, 0, work.data(), room, need);
    EXPECT_EQ(need, needed);
    bool rotated = false;
    for (const auto& line : r.lines())
      if (line.rfind(" FACTOR LOADINGS FROM VARIMAX ROTATION", 0) == 0) rotated = true;
    EXPECT_EQ(rotated, room == needed);
    // The final matrix: one component, every loading above the cut (numpy:
    // 0.830, 0.788, 0.730, 0.652).
    if (room == needed) {
      for (int i = 0; i < 4; ++i) EXPECT_GT(work[i], 0.5);
    }
  }
}

}  // namespace
