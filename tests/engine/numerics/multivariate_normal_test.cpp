// Bivariate and multivariate normal rectangle probabilities against closed
// forms and R's mvtnorm.

#include <gtest/gtest.h>

#include <cmath>

#include "numerics/distributions.h"

namespace zav {
namespace {

// Bounds of about equal size at a correlation near 0 put Owen's T near
// w = +-1, where its series would take some 10^7 terms. At rho = +-1e-13
// the value is the independent product (the correlation's share is below
// 1e-13); the others are P(X > h, Y > k) by 48-point Gauss-Legendre of
// Sheppard's integral over asin(rho), computed offline (plain Python).
TEST(BIVNOR, BoundsNearTheDiagonalAtSmallCorrelations) {
  // The bounds cover both signs and a tail, and h = k puts each call exactly on the diagonal. The
  // true shift from the product is about rho times the squared normal density at h, at most
  // 1e-13/(2 pi) = 1.6e-14, so the 1e-12 tolerance is there for rounding.
  for (double h : {-1.3, 0.4, 2.2}) {
    // With true, ALNORM gives the upper tail P(X > h), so under independence the joint probability
    // is q * q.
    const double q = ALNORM(h, true);
    EXPECT_NEAR(BIVNOR(h, h, 1e-13), q * q, 1e-12) << h;
    EXPECT_NEAR(BIVNOR(h, h, -1e-13), q * q, 1e-12) << h;
  }
  // Columns are h, k, rho and the expected P(X > h, Y > k). The rows lie on or near h = k, except
  // the last, which is near h = -k.
  const double cases[][4] = {{0.7, 0.7, 0.05, 0.063481862095},
                             {-1.2, -1.2, -0.05, 0.781284033246},
                             {0.5, 0.55, 0.05, 0.095913509806},
                             {2.0, 2.1, 0.02, 0.000455939511},
                             {-0.3, 0.31, -0.08, 0.222089178317}};
  // The references carry 12 decimals, so their own rounding (up to 5e-13) is far inside 1e-10.
  // Even the smallest value, 0.000456, is then checked to about six digits.
  for (const auto& c : cases) EXPECT_NEAR(BIVNOR(c[0], c[1], c[2]), c[3], 1e-10) << c[0] << "," << c[1];
}

// Exact equality is used where the result must reduce to ALNORM values or to 0. The values at the
// origin go through an arc sine or a division, so they get a tolerance of a few units in the last
// place.
TEST(BIVNOR, ClosedForms) {
  EXPECT_NEAR(BIVNOR(0.0, 0.0, 0.0), 0.25, 1e-16);
  // At the origin the probability is 1/4 + asin(rho)/(2 pi). For rho = 0.5, asin is pi/6, which
  // adds 1/12 and gives 1/3; for rho = -0.5 it takes 1/12 away and gives 1/6.
  EXPECT_NEAR(BIVNOR(0.0, 0.0, 0.5), 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(BIVNOR(0.0, 0.0, -0.5), 1.0 / 6.0, 1e-15);
  // At rho = 1 both variables are the same, so both limits hold when X exceeds the larger one.
  // Limits (1, 2) and (2, 1) must both give the upper tail at 2.
  EXPECT_EQ(BIVNOR(1.0, 2.0, 1.0), ALNORM(2.0, true));
  EXPECT_EQ(BIVNOR(2.0, 1.0, 1.0), ALNORM(2.0, true));
  // At rho = -1, Y = -X, so the event is h < X < -k with probability Q(h) + Q(k) - 1, Q being the
  // upper tail. Here -1 < X < -0.5 gives about 0.841 + 0.309 - 1 = 0.150.
  EXPECT_EQ(BIVNOR(-1.0, 0.5, -1.0), ALNORM(-1.0, true) + ALNORM(0.5, true) - 1.0);
  // Here the event would be 1 < X < 0.5, which is empty. The sum of tails would give about -0.150,
  // so the result has to be cut off at 0.
  EXPECT_EQ(BIVNOR(1.0, -0.5, -1.0), 0.0);
  // A correlation outside [-1, 1] gives exactly 0, whatever the limits. Nothing else in the call
  // reports it, so a caller has to check rho itself to tell this from a true zero.
  EXPECT_EQ(BIVNOR(0.0, 0.0, 1.2), 0.0);
  EXPECT_EQ(BIVNOR(0.3, -0.7, -1.2), 0.0);
  EXPECT_EQ(BIVNOR(1.3, -0.7, 0.0), ALNORM(1.3, true) * ALNORM(-0.7, true));
}

// One row of the table below: limits h and k, correlation r, and p = P(X > h, Y > k). Rows are
// filled by position, so the order of the fields must match the order in which the R values were
// printed.
struct BivariateCase {
  double h, k, r, p;
};

// sprintf("%.17g") of h, k, r and pmvnorm(lower = c(h, k), upper = c(Inf,
// Inf), corr = matrix(c(1, r, r, 1), 2), algorithm = TVPACK(abseps =
// 1e-15)) with mvtnorm 1.1-3 in R 4.2.2.
const BivariateCase kBivariate[] = {
    {-2, -1.2, -0.94999999999999996, 0.86218019783011257},
    {-2, -1.2, -0.5, 0.86225570423099296},
    {-2, -1.2, 0.29999999999999999, 0.86912772140905892},
    {-2, -1.2, 0.69999999999999996, 0.8787663470079039},
    {-2, -1.2, 0.98999999999999999, 0.88493032975815544},
    {-2, 0, -0.94999999999999996, 0.47724986805328817},
    {-2, 0, -0.5, 0.47927634116940226},
    {-2, 0, 0.29999999999999999, 0.4947895822509033},
    {-2, 0, 0.69999999999999996, 0.49971088196370644},
    {-2, 0, 0.98999999999999999, 0.5},
    {-2, 0.80000000000000004, -0.94999999999999996, 0.18910608174438617},
    {-2, 0.80000000000000004, -0.5, 0.19663753462438746},
    {-2, 0.80000000000000004, 0.29999999999999999, 0.21054840372506625},
    {-2, 0.80000000000000004, 0.69999999999999996, 0.21184546391079306},
    {-2, 0.80000000000000004, 0.98999999999999999, 0.21185539858339666},
    {-2, 2.5, -0.94999999999999996, 0.00023473552790536463},
    {-2, 2.5, -0.5, 0.004649843375211583},
    {-2, 2.5, 0.29999999999999999, 0.0062005025537601221},
    {-2, 2.5, 0.69999999999999996, 0.0062096651612405874},
    {-2, 2.5, 0.98999999999999999, 0.0062096653257761349},
    {-0.69999999999999996, -1.2, -0.94999999999999996, 0.64296667757356429},
    {-0.69999999999999996, -1.2, -0.5, 0.64769528282736133},
    {-0.69999999999999996, -1.2, 0.29999999999999999, 0.6912983675763037},
    {-0.69999999999999996, -1.2, 0.69999999999999996, 0.7271675167215742},
    {-0.69999999999999996, -1.2, 0.98999999999999999, 0.75803452420732098},
    {-0.69999999999999996, 0, -0.94999999999999996, 0.25859921376381451},
    {-0.69999999999999996, 0, -0.5, 0.31539514346633923},
    {-0.69999999999999996, 0, 0.29999999999999999, 0.4166773938486148},
    {-0.69999999999999996, 0, 0.69999999999999996, 0.46974697477838157},
    {-0.69999999999999996, 0, 0.98999999999999999, 0.49999999628239744},
    {-0.69999999999999996, 0.80000000000000004, -0.94999999999999996, 0.024878772593673309},
    {-0.69999999999999996, 0.80000000000000004, -0.5, 0.10778445474951556},
    {-0.69999999999999996, 0.80000000000000004, 0.29999999999999999, 0.18542011828424798},
    {-0.69999999999999996, 0.80000000000000004, 0.69999999999999996, 0.20855464180643724},
    {-0.69999999999999996, 0.80000000000000004, 0.98999999999999999, 0.21185539858339666},
    {-0.69999999999999996, 2.5, -0.94999999999999996, 3.5888225387915532e-11},
    {-0.69999999999999996, 2.5, -0.5, 0.0012989490773323746},
    {-0.69999999999999996, 2.5, 0.29999999999999999, 0.0058794409996857366},
    {-0.69999999999999996, 2.5, 0.69999999999999996, 0.0062088407777323275},
    {-0.69999999999999996, 2.5, 0.98999999999999999, 0.0062096653257761349},
    {0, -1.2, -0.94999999999999996, 0.38493217766295118},
    {0, -1.2, -0.5, 0.40470300667703063},
    {0, -1.2, 0.29999999999999999, 0.46553454000758981},
    {0, -1.2, 0.69999999999999996, 0.49299696796001596},
    {0, -1.2, 0.98999999999999999, 0.5},
    {0, 0, -0.94999999999999996, 0.050541312052129958},
    {0, 0, -0.5, 0.16666666666666669},
    {0, 0, 0.29999999999999999, 0.29849334201033911},
    {0, 0, 0.69999999999999996, 0.37340834444668247},
    {0, 0, 0.98999999999999999, 0.47747329317779397},
    {0, 0.80000000000000004, -0.94999999999999996, 0.00021460391344226438},
    {0, 0.80000000000000004, -0.5, 0.047343115926889848},
    {0, 0.80000000000000004, 0.29999999999999999, 0.14078230731394947},
    {0, 0.80000000000000004, 0.69999999999999996, 0.18856945246666162},
    {0, 0.80000000000000004, 0.98999999999999999, 0.21185539851615864},
    {0, 2.5, -0.94999999999999996, 9.3767716848029053e-18},
    {0, 2.5, -0.5, 0.00033468237376315562},
    {0, 2.5, 0.29999999999999999, 0.0050397590572901357},
    {0, 2.5, 0.69999999999999996, 0.0061871152017813763},
    {0, 2.5, 0.98999999999999999, 0.0062096653257761349},
    {0.40000000000000002, -1.2, -0.94999999999999996, 0.22967654014225336},
    {0.40000000000000002, -1.2, -0.5, 0.26517137095203025},
    {0.40000000000000002, -1.2, 0.29999999999999999, 0.32465422944568528},
    {0.40000000000000002, -1.2, 0.69999999999999996, 0.34244041487997295},
    {0.40000000000000002, -1.2, 0.98999999999999999, 0.34457825838967582},
    {0.40000000000000002, 0, -0.94999999999999996, 0.0061137311953624283},
    {0.40000000000000002, 0, -0.5, 0.095989675795339582},
    {0.40000000000000002, 0, 0.29999999999999999, 0.21693929618534191},
    {0.40000000000000002, 0, 0.69999999999999996, 0.28385270699521098},
    {0.40000000000000002, 0, 0.98999999999999999, 0.34453993477945311},
    {0.40000000000000002, 0.80000000000000004, -0.94999999999999996, 2.1765408982271181e-06},
    {0.40000000000000002, 0.80000000000000004, -0.5, 0.023992821708468899},
    {0.40000000000000002, 0.80000000000000004, 0.29999999999999999, 0.10676702869478037},
    {0.40000000000000002, 0.80000000000000004, 0.69999999999999996, 0.16081961900601166},
    {0.40000000000000002, 0.80000000000000004, 0.98999999999999999, 0.21182276379131193},
    {0.40000000000000002, 2.5, -0.94999999999999996, 1.8197784164989211e-22},
    {0.40000000000000002, 2.5, -0.5, 0.0001207852388537111},
    {0.40000000000000002, 2.5, 0.29999999999999999, 0.0042192295709504628},
    {0.40000000000000002, 2.5, 0.69999999999999996, 0.0061082940943041914},
    {0.40000000000000002, 2.5, 0.98999999999999999, 0.0062096653257761349},
    {1.5, -1.2, -0.94999999999999996, 0.0046243168112661626},
    {1.5, -1.2, -0.5, 0.040317247811098779},
    {1.5, -1.2, 0.29999999999999999, 0.064682733290045341},
    {1.5, -1.2, 0.69999999999999996, 0.066786914482026616},
    {1.5, -1.2, 0.98999999999999999, 0.066807201268858071},
    {1.5, 0, -0.94999999999999996, 1.9637081529311863e-08},
    {1.5, 0, -0.5, 0.0091615209960519937},
    {1.5, 0, 0.29999999999999999, 0.048596152027172317},
    {1.5, 0, 0.69999999999999996, 0.064404060239440841},
    {1.5, 0, 0.98999999999999999, 0.066807201268858071},
    {1.5, 0.80000000000000004, -0.94999999999999996, 2.7935351565040044e-15},
    {1.5, 0.80000000000000004, -0.5, 0.0015166569247186332},
    {1.5, 0.80000000000000004, 0.29999999999999999, 0.027387456424234579},
    {1.5, 0.80000000000000004, 0.69999999999999996, 0.05120120495857082},
    {1.5, 0.80000000000000004, 0.98999999999999999, 0.066807199234338296},
    {1.5, 2.5, -0.94999999999999996, 4.9652251061676349e-39},
    {1.5, 2.5, -0.5, 2.758943531710556e-06},
    {1.5, 2.5, 0.29999999999999999, 0.0015379129507226998},
    {1.5, 2.5, 0.69999999999999996, 0.0045833579323489252},
    {1.5, 2.5, 0.98999999999999999, 0.0062096653257753412},
};

// The table is a full grid of 5 values of h, 4 of k and 5 of r, 100 rows in all. The tolerance is
// absolute, so rows with tiny probabilities, such as 5e-39, check only that the result stays near
// 0, not its leading digits.
TEST(BIVNOR, MatchesPmvnorm) {
  for (const auto& c : kBivariate) {
    SCOPED_TRACE(testing::Message() << c.h << " " << c.k << " " << c.r);
    EXPECT_NEAR(BIVNOR(c.h, c.k, c.r), c.p, 1e-8);
    // Exchanging the limits does not change the probability.
    EXPECT_NEAR(BIVNOR(c.k, c.h, c.r), c.p, 1e-8);
  }
}

// The -7 values can be neither a probability, an error bound nor a fault code. A field that still
// holds -7 after a call therefore shows that MULNOR did not write it, which the fault tests rely
// on.
struct MulnorResult {
  double prob = -7.0, bound = -7.0;
  int ifault = -7;
};

// Wraps MULNOR, which returns its three results through arguments. Each call starts from a new
// MulnorResult, so a value left by an earlier call cannot pass for a result of this one.
MulnorResult mulnor(const double* upper, const double* lower, const double* sigma, double tol, int n,
                    const int* inf) {
  MulnorResult r;
  MULNOR(upper, lower, sigma, tol, n, inf, r.prob, r.bound, r.ifault);
  return r;
}

TEST(MULNOR, OneAndTwoVariables) {
  const double upper[] = {1.0, 2.0}, lower[] = {-1.0, -0.5}, sigma[] = {0.3};
  // Codes in inf choose the limits used for each variable: 2 takes both, 1 takes only the upper
  // and 0 takes only the lower. The orthant checks at the end of this test pin down 1 and 0.
  const int inf2[] = {2, 2};
  MulnorResult r = mulnor(upper, lower, sigma, 1e-4, 1, inf2);
  EXPECT_EQ(r.ifault, 0);
  EXPECT_EQ(r.prob, ALNORM(1.0, false) - ALNORM(-1.0, false));
  // With one or two variables the returned bound is simply the requested tolerance, not an error
  // estimate.
  EXPECT_EQ(r.bound, 1e-4);
  // pnorm(1) - pnorm(-1).
  EXPECT_NEAR(r.prob, 0.68268949213708585, 1e-14);

  // With B(h, k) = P(X > h, Y > k), the rectangle is B(-1, -0.5) - B(1, -0.5) - B(-1, 2) + B(1,
  // 2).
  r = mulnor(upper, lower, sigma, 1e-4, 2, inf2);
  EXPECT_EQ(r.ifault, 0);
  EXPECT_EQ(r.bound, 1e-4);
  EXPECT_NEAR(r.prob, 0.46283462, 1e-4);
  // The rectangle by inclusion and exclusion of four TVPACK orthants.
  EXPECT_NEAR(r.prob, 0.46283462425905775, 1e-8);

  // Lower and upper orthants are one bivariate probability each.
  const int lower_orthant[] = {1, 1}, upper_orthant[] = {0, 0};
  // Changing the sign of both variables keeps their correlation, so P(X < 1, Y < 2) equals P(X >
  // -1, Y > -2). That is why the upper limits enter BIVNOR negated, while the lower limits below
  // enter as they are.
  r = mulnor(upper, lower, sigma, 1e-4, 2, lower_orthant);
  EXPECT_EQ(r.prob, BIVNOR(-1.0, -2.0, 0.3));
  r = mulnor(upper, lower, sigma, 1e-4, 2, upper_orthant);
  EXPECT_EQ(r.prob, BIVNOR(-1.0, -0.5, 0.3));
}

TEST(MULNOR, ThreeVariablesWithinTheBound) {
  const double sigma[] = {0.5, 0.3, 0.2};
  const double zero[] = {0.0, 0.0, 0.0};
  const int lower_orthant[] = {1, 1, 1}, upper_orthant[] = {0, 0, 0};
  // 1/8 + (asin 0.5 + asin 0.3 + asin 0.2)/(4 pi).
  const double orthant = 0.20693689188407999;
  for (double tol : {1e-4, 1e-6}) {
    SCOPED_TRACE(tol);
    // The same zeros serve as both limits, and the inf code decides which side is integrated. By
    // symmetry the two orthants have equal probability, so one reference covers both.
    for (const int* inf : {lower_orthant, upper_orthant}) {
      const MulnorResult r = mulnor(zero, zero, sigma, tol, 3, inf);
      EXPECT_EQ(r.ifault, 0);
      EXPECT_LE(r.bound, tol);
      // The returned bound has to hold for the actual error, not merely be smaller than the
      // tolerance.
      EXPECT_LE(std::fabs(r.prob - orthant), r.bound);
    }
  }

  struct {
    double upper[3], lower[3], sigma[3];
    // In the second case, codes {0, 1, 2} mean X1 > -1, X2 < 2 and -2 < X3 < 0.5. The limits on
    // the open sides, upper[0] and lower[1], are just fillers.
    int inf[3];
    double expected;  // rectangles by inclusion and exclusion of TVPACK orthants
  } const cases[] = {
      {{1, 2, 0.5}, {-1, -0.5, -2}, {0.5, 0.3, 0.2}, {2, 2, 2}, 0.3152494276533081},
      {{0, 2, 0.5}, {-1, 0, -2}, {0.5, 0.3, 0.2}, {0, 1, 2}, 0.53277561095539883},
      {{1, 2, 0.5}, {-1, -0.5, -2}, {0.9, 0.85, 0.8}, {2, 2, 2}, 0.36379975103577139},
      {{1, 2, 0.5}, {-1, -0.5, -2}, {-0.4, 0.3, -0.5}, {2, 2, 2}, 0.35320367117042789},
  };
  for (const auto& c : cases) {
    for (double tol : {1e-4, 1e-7}) {
      SCOPED_TRACE(testing::Message() << c.expected << " " << tol);
      const MulnorResult r = mulnor(c.upper, c.lower, c.sigma, tol, 3, c.inf);
      EXPECT_EQ(r.ifault, 0);
      // A zero bound would claim an exact result, so it must be positive for these proper
      // rectangles.
      EXPECT_GT(r.bound, 0.0);
      EXPECT_LE(r.bound, tol);
      EXPECT_LE(std::fabs(r.prob - c.expected), r.bound);
    }
  }
}

TEST(MULNOR, FourAndFiveVariablesWithinTheBound) {
  // pmvnorm(..., algorithm = GenzBretz(abseps = 1e-12)), estimated error
  // about 5e-11.
  const double upper[] = {1, 2, 0.5, 1.5, 1}, lower[] = {-1, -0.5, -2, -1, -1.5};
  // N variables need N(N - 1)/2 correlations: 10 for five variables and 6 for four. The call with
  // N = 4 gets the same arrays and uses just their leading entries.
  const double sigma[] = {0.5, 0.3, 0.2, 0.1, 0.4, 0.25, 0.2, 0.1, 0.3, 0.15};
  const int inf[] = {2, 2, 2, 2, 2};
  MulnorResult r = mulnor(upper, lower, sigma, 1e-3, 4, inf);
  EXPECT_EQ(r.ifault, 0);
  // The reference error of about 5e-11 is negligible beside bounds for a tolerance of 1e-3, so the
  // difference can be compared with the bound directly.
  EXPECT_LE(std::fabs(r.prob - 0.25595876619188818), r.bound);
  r = mulnor(upper, lower, sigma, 1e-3, 5, inf);
  EXPECT_EQ(r.ifault, 0);
  EXPECT_LE(std::fabs(r.prob - 0.20513664087160347), r.bound);
}

TEST(MULNOR, FaultCodes) {
  const double upper[] = {1, 2, 0.5, 1, 1, 1, 1, 1}, lower[] = {-1, -0.5, -2, -1, -1, -1, -1, -1};
  // Sized for the largest N tried here, 8 * 7/2 = 28. Entries after the first are 0.
  double sigma[28] = {0.3};
  const int inf[] = {2, 2, 2, 2, 2, 2, 2, 2};
  struct {
    double tol;
    int n;
    int ifault;
  } const simple[] = {{1e-9, 2, 2}, {1e-8, 2, 2}, {1e-4, 8, 3}, {1e-9, 8, 3}, {1e-4, 0, 3}};
  // A tolerance of exactly 1e-8 is already refused with code 2, while 1e-7 is accepted in the
  // three-variable test. N = 0 and N = 8 give code 3, and {1e-9, 8} shows that N is judged before
  // the tolerance.
  for (const auto& c : simple) {
    SCOPED_TRACE(testing::Message() << c.tol << " " << c.n);
    const MulnorResult r = mulnor(upper, lower, sigma, c.tol, c.n, inf);
    EXPECT_EQ(r.ifault, c.ifault);
    EXPECT_EQ(r.prob, -7.0);
    EXPECT_EQ(r.bound, -7.0);
  }

  // A correlation outside [-1, 1].
  sigma[0] = 1.5;
  // By this stage the bound has been set to the tolerance, but the probability is still unwritten.
  // Code 4 thus differs from codes 2 and 3, which leave both alone.
  MulnorResult r = mulnor(upper, lower, sigma, 1e-4, 2, inf);
  EXPECT_EQ(r.ifault, 4);
  EXPECT_EQ(r.prob, -7.0);
  EXPECT_EQ(r.bound, 1e-4);

  // A correlation matrix that is not positive definite (N >= 3).
  const double indefinite[] = {0.9, 0.9, -0.9};
  // Each entry is a valid correlation, but together they are impossible: two correlations of 0.9
  // with the first variable force the other one to be at least 0.81 - 0.19 = 0.62. The determinant
  // is 1 - 1.458 - 2.43 = -2.888.
  r = mulnor(upper, lower, indefinite, 1e-4, 3, inf);
  EXPECT_EQ(r.ifault, 4);
  EXPECT_EQ(r.prob, -7.0);
  EXPECT_EQ(r.bound, 1e-4);

  // The truncation point is out of reach when 0.15 TOL/N >= 1.
  sigma[0] = 0.3;
  // Here 0.15 * 10/1 = 1.5, so code 1 is returned even for a single variable.
  r = mulnor(upper, lower, sigma, 10.0, 1, inf);
  EXPECT_EQ(r.ifault, 1);
  EXPECT_EQ(r.prob, -7.0);
  EXPECT_EQ(r.bound, 10.0);

  // UPPER(3) < LOWER(3): the largest such index is reported.
  const double sigma3[] = {0.5, 0.3, 0.2, 0.1, 0.1, 0.1};
  const double up_bad[] = {1, -1, 0.5, 0}, lo_bad[] = {-1, 0, 1, 0};
  // Variables 2 (-1 < 0) and 3 (0.5 < 1) are both reversed, and the code is 100 plus the larger
  // index. The bound is still -7, so the limits are checked before it is set.
  r = mulnor(up_bad, lo_bad, sigma3, 1e-4, 3, inf);
  EXPECT_EQ(r.ifault, 103);
  EXPECT_EQ(r.prob, -7.0);
  EXPECT_EQ(r.bound, -7.0);
  const int inf_open[] = {2, 2, 2, 1};
  // A fourth variable with limits in order leaves the code at 103: the number names the reversed
  // variable, not N.
  r = mulnor(up_bad, lo_bad, sigma3, 1e-4, 4, inf_open);
  EXPECT_EQ(r.ifault, 103);

  // An empty interval passes the checks and gives probability 0.
  const double up_eq[] = {1, 0.5, 0.5}, lo_eq[] = {-1, 0.5, -2};
  // The second variable has both limits at 0.5. Only upper < lower is a fault, so equality must
  // pass, and the bound is then the tolerance even with three variables.
  r = mulnor(up_eq, lo_eq, sigma3, 1e-4, 3, inf);
  EXPECT_EQ(r.ifault, 0);
  EXPECT_EQ(r.prob, 0.0);
  EXPECT_EQ(r.bound, 1e-4);
}

}  // namespace
}  // namespace zav
