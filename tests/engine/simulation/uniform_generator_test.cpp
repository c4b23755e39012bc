// The engine's uniform generator against a plain 64-bit integer computation
// of the published recurrences (x_i = 16807 x_(i-1) mod m for the fill,
// x_n = (46329 x_(n-102) + x_(n-1)) mod m for the stream, m = 2^31 - 1),
// written here independently of the engine's double arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/run.h"
#include "factor/reliability.h"
#include "simulation/simulation.h"

namespace zav {
namespace {

constexpr std::int64_t kM = 2147483647;
constexpr double kC = 2.328306437622898e-10;

// The stream as a queue of the last 102 values: x_n from x_(n-102), x_(n-1).
struct Reference {
  std::vector<std::int64_t> x;  // x[0] is the oldest of the last 102 values
  explicit Reference(std::int64_t seed) {
    x.push_back(seed);
    for (int i = 1; i < 102; ++i) x.push_back(16807 * x.back() % kM);
  }
  double next() {
    const std::int64_t v = (46329 * x.front() + x.back()) % kM;
    x.erase(x.begin());
    x.push_back(v);
    return static_cast<double>(v) / static_cast<double>(kM) + kC;
  }
};

std::vector<double> draws(Run& run, int n) {
  std::vector<double> u(n);
  RANDU(run, n, u.data());
  return u;
}

TEST(UniformGenerator, FirstDeviatesOfTheRunSeed) {
  zav::Run run;
  double seed = 123456789.0;
  FMRGI(run, 0, seed);
  const std::vector<double> u = draws(run, 3);
  // Printed to 15 decimals by the reference computation.
  EXPECT_NEAR(u[0], 0.950611862098152, 1e-15);
  EXPECT_NEAR(u[1], 0.051893292717586, 1e-15);
  EXPECT_NEAR(u[2], 0.288897713547991, 1e-15);
}

TEST(UniformGenerator, AgreesBitForBitWithTheIntegerRecurrenceOverManyWraps) {
  for (std::int64_t s : {123456789LL, 1LL, 987654321LL, 2147483646LL}) {
    SCOPED_TRACE(s);
    zav::Run run;
    double seed = static_cast<double>(s);
    FMRGI(run, 0, seed);
    Reference ref(s);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(FMRGK(run), ref.next()) << "draw " << i + 1;
  }
}

TEST(UniformGenerator, SeedsThatAreNotWholeNumbersFollowTheFloatingRemainder) {
  // A seed with a fraction, a negative one and one beyond 2^52 over the
  // modulus: the words are what fmod's floating remainder gives, word for
  // word, as the recurrence written with fmod here.
  for (double seed : {12345.5, -777.0, -2147483647.0, 1.0e20}) {
    std::vector<double> x(102);
    x[0] = seed;
    for (int i = 1; i < 102; ++i)
      x[static_cast<std::size_t>(i)] = std::fmod(16807.0 * x[i - 1], 2147483647.0);
    zav::Run run;
    double s = seed;
    FMRGI(run, 0, s);
    for (int n = 0; n < 3000; ++n) {
      const std::size_t k = static_cast<std::size_t>(n % 102), j = (k + 101) % 102;
      x[k] = std::fmod(46329.0 * x[k] + x[j], 2147483647.0);
      const double want = x[k] / 2147483647.0 + kC;
      const double got = FMRGK(run);
      ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << seed << " draw " << n;
      ASSERT_EQ(std::signbit(run.MRGSTA.X[k]), std::signbit(x[k])) << seed << " draw " << n;
    }
  }
}

TEST(UniformGenerator, SeedsThatFillZerosGiveTheOffsetOnly) {
  for (double s : {2147483647.0, 0.0}) {
    SCOPED_TRACE(s);
    zav::Run run;
    FMRGI(run, 0, s);
    for (double u : draws(run, 250)) ASSERT_EQ(u, 2.328306437622898e-10);
  }
}

TEST(UniformGenerator, NoDrawsForCountsBelowOne) {
  zav::Run run;
  double seed = 123456789.0;
  FMRGI(run, 0, seed);
  draws(run, 7);
  const UniformGeneratorState before = run.MRGSTA;
  double u[2] = {-1.0, -2.0};
  for (int n : {0, -3}) RANDU(run, n, u);
  EXPECT_EQ(u[0], -1.0);
  EXPECT_EQ(u[1], -2.0);
  EXPECT_EQ(run.MRGSTA.K, before.K);
  EXPECT_EQ(run.MRGSTA.X, before.X);
}

TEST(UniformGenerator, Draw103UpdatesTheFirstWordFromItselfAndTheLast) {
  zav::Run run;
  double seed = 123456789.0;
  FMRGI(run, 0, seed);
  draws(run, 102);
  EXPECT_EQ(run.MRGSTA.K, 1);
  const double x1 = run.MRGSTA.X[0];
  const double x102 = run.MRGSTA.X[101];
  const double u = FMRGK(run);
  const std::int64_t expected =
      (46329 * static_cast<std::int64_t>(x1) + static_cast<std::int64_t>(x102)) % kM;
  EXPECT_EQ(run.MRGSTA.X[0], static_cast<double>(expected));
  EXPECT_EQ(u, static_cast<double>(expected) / static_cast<double>(kM) + kC);
  EXPECT_EQ(run.MRGSTA.K, 2);
}

TEST(UniformGenerator, CheckpointRestartsTheStreamOfItsValue) {
  struct Case {
    int before;
    double checkpoint;  // x_n after n draws, from the reference computation
  };
  for (const Case c : {Case{5, 2041423428.0}, Case{200, 1930861945.0}}) {
    SCOPED_TRACE(c.before);
    zav::Run run;
    double seed = 123456789.0;
    FMRGI(run, 0, seed);
    draws(run, c.before);
    double s = 0.0;
    FMRGI(run, 1, s);
    EXPECT_EQ(s, c.checkpoint);
    const std::vector<double> after = draws(run, 150);
    zav::Run fresh;
    double t = c.checkpoint;
    FMRGI(fresh, 0, t);
    EXPECT_EQ(after, draws(fresh, 150));
  }
}

TEST(UniformGenerator, SavingTheWholeStateLeavesTheStreamAsIfNothingRan) {
  zav::Run plain;
  double seed = 123456789.0;
  FMRGI(plain, 0, seed);
  const std::vector<double> expected = draws(plain, 10);

  zav::Run run;
  seed = 123456789.0;
  FMRGI(run, 0, seed);
  std::vector<double> got = draws(run, 5);
  const UniformGeneratorState saved = save_uniform_state(run);
  double own = 987654321.0;
  FMRGI(run, 0, own);
  draws(run, 7);
  restore_uniform_state(run, saved);
  for (double u : draws(run, 5)) got.push_back(u);
  EXPECT_EQ(got, expected);
}

// Random split halves draw from a stream of their own seed and put the
// engine's generator back: the draws after SPLITRL are those of a run that
// never called it. hs9's nine tests (hs9.cov) have 256 splits, more than
// the 100 random starts; the best split by brute force gives lambda4
// 0.8590517, which the improved random splits reach.
TEST(UniformGenerator, RandomSplitHalvesLeaveTheStreamAsTheyFoundIt) {
  const double S[45] = {1.3628977450, 0.4087292346, 1.3863898117, 0.5818323201, 0.4525674834,  1.2791144103,
                        0.5065177795, 0.2096197816, 0.2088635116, 1.3551667229, 0.4420842558,  0.2117947121,
                        0.1126706118, 1.1014119575, 1.6653183832, 0.4563241577, 0.2483697199,  0.2449226781,
                        0.8985007618, 1.0179057889, 1.2003462393, 0.0850479859, -0.0970735210, 0.0886363108,
                        0.2204750651, 0.1434762133, 0.1445586505, 1.1870832625, 0.2647171433,  0.1100249169,
                        0.2130303848, 0.1260119945, 0.1812072259, 0.1659824416, 0.5370293720,  1.0253894241,
                        0.4598663422, 0.2448228157, 0.3750987462, 0.2441739463, 0.2962254674,  0.2367836059,
                        0.3745415433, 0.4588409483, 1.0183872162};
  zav::Run plain;
  double seed = 123456789.0;
  FMRGI(plain, 0, seed);
  draws(plain, 5);
  const std::vector<double> expected = draws(plain, 10);

  zav::Run run;
  seed = 123456789.0;
  FMRGI(run, 0, seed);
  draws(run, 5);
  run.RELINF.L4STARTS = 100;
  double D[45], t[9], ones[9], results[2] = {-9.0, -9.0};
  int order[9], best[9];
  SPLITRL(run, 9, S, D, t, ones, order, best, results);
  EXPECT_NEAR(results[1], 0.8590517, 1e-6);
  EXPECT_EQ(draws(run, 10), expected);
}

TEST(Alfrnd, PrivateLehmerStreamLeavesTheMainGeneratorAlone) {
  zav::Run run;
  double seed = 123456789.0;
  FMRGI(run, 0, seed);
  const UniformGeneratorState before = run.MRGSTA;
  double u[3];
  ALFRND(run, 3, u);
  EXPECT_EQ(u[0], 469049721.0 / 2147483648.0);
  std::int64_t x = 469049721;
  for (int i = 1; i < 3; ++i) {
    x = 16807 * x % kM;
    EXPECT_EQ(u[i], static_cast<double>(x) / 2147483648.0);
  }
  EXPECT_EQ(run.MRGSTA.X, before.X);
  // The seed runs on from call to call.
  double v;
  ALFRND(run, 1, &v);
  EXPECT_EQ(v, static_cast<double>(16807 * x % kM) / 2147483648.0);
}

}  // namespace
}  // namespace zav
