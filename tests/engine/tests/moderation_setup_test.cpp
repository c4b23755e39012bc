// The moderation set-up on a fresh Run: the rewriting of a moderator
// equation's left side, the counts of the moderated regression, the
// checks of the variance and covariance sections, and the generated
// equality constraints. The model is that of mod.dat: V1 = *V999 + *V2 +
// E1 with the intercept (V1,V999) = *V999 + *V3 + D1 and the slope (V1,V2)
// = *V999 + *V3 + D2; independent V2, V3, V999, E1, D1, D2. The expected
// values are worked by hand from the codes each case sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run.h"
#include "mod_model.h"
#include "support/listing_run.h"
#include "tests/tests.h"

namespace zav {
namespace {

using testing::mod_model;
using testing::ModModel;

TEST(ModerationSetUp, LeftSideOfAModeratorEquationIsRewritten) {
  struct Case {
    std::string text, rewritten;
    bool on;
    int first, second;
    bool error;
  } cases[] = {
      {"(V5,V2)=*V999+D2;", "F000001=*V999+D2;", true, 5, 2, false},
      {"(V1,V999)=*V999+D1;", "F00000001=*V999+D1;", true, 1, 999, false},
      {"V1=*V2+E1;", "V1=*V2+E1;", true, 0, 0, false},
      {"(V5,V2)=*V999+D2;", "(V5,V2)=*V999+D2;", false, 0, 0, false},
      {"(V5,F1)=*V999+D2;", "(V5,F1)=*V999+D2;", true, 0, 0, true},
      {"(E1,V2)=*V999+D2;", "(E1,V2)=*V999+D2;", true, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::ListingRun t;
    t.run.TECH.MODERA = c.on ? -1 : 0;
    std::string text = c.text;
    int first = -1, second = -1;
    MODRVS(t.run, "", 0, text.data(), static_cast<int>(text.size()), 1, first, second);
    EXPECT_EQ(text, c.rewritten);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(t.run.NERR, c.error ? 1 : 0);
    const std::vector<std::string> lines = t.lines();
    if (c.error) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1], " *** ERROR *** F, E, OR D APPEARS IN PARENTHESES IN A MODERATOR EQUATION.");
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

// One predictor (V2) with one moderator (V3): C has the columns 1, z, x,
// xz (4 terms, V999 counted), H has x^2, 2x, 1 (3 columns), 7 parameters.
TEST(ModerationSetUp, CountsOfTheModeratedRegression) {
  test::ListingRun t;
  ModModel m = mod_model(t.run);
  EXPECT_EQ(MODRTR1(t.run, m.pairs.data(), m.isg.data()), 8);
  const ModerationCounts& c = t.run.MODCNT;
  EXPECT_EQ(c.NMODX, 1);
  EXPECT_EQ(c.NMODZ, 1);
  EXPECT_EQ(c.NDEPV, 1);
  EXPECT_EQ(c.NHCOL, 3);
  EXPECT_EQ(c.NCTERM, 4);
  EXPECT_EQ(c.NMPAR, 7);
  EXPECT_EQ(c.Predictors, std::vector<std::int32_t>{2});
  EXPECT_EQ(c.Moderators, std::vector<std::int32_t>{3});
  EXPECT_EQ(t.run.NERR, 0);
}

TEST(ModerationSetUp, VarianceAndCovarianceSections) {
  struct Case {
    const char* name;
    int packed;  // the extra nonzero element
    std::string second_line;
  } cases[] = {
      {"variance of an independent V", 0, ""},
      {"covariance of V2 and V3", 1, "               MUST NOT INCLUDE ANY INDEPENDENT V."},
      {"covariance of E1 and D1", 13, "               NONZERO COVARIANCE WITH A DISTURBANCE."},
      {"covariance of D1 and D2", 19, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ListingRun t;
    ModModel m = mod_model(t.run);
    if (m.isp[static_cast<std::size_t>(c.packed)] == 0) m.isp[static_cast<std::size_t>(c.packed)] = 6;
    MODRTR3(t.run, m.isp.data());
    const std::vector<std::string> lines = t.lines();
    if (c.second_line.empty()) {
      EXPECT_EQ(t.run.NERR, 0);
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(t.run.NERR, 1);
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[2], c.second_line);
    }
  }
}

// An error covariance with another error is allowed: a model with two E's
// (V1 and V4 dependent) and their covariance.
TEST(ModerationSetUp, ErrorCovarianceIsAccepted) {
  test::ListingRun t;
  BWVarsRecord& b = t.run.BWVARS;
  b.NIV = 1;
  b.NE = 2;
  b.N = 3;
  // V999, E1, E4: the E1-E4 covariance at packed (3, 2).
  std::vector<std::int32_t> isp = {-1, 0, 1, 0, 3, 2};
  MODRTR3(t.run, isp.data());
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_TRUE(t.lines().empty());
}

TEST(ModerationSetUp, TemplateLinesNeedTheirRoom) {
  for (int room : {23, 24}) {
    SCOPED_TRACE(room);
    test::ListingRun t;
    t.run.BWVARS.NDV = 1;
    std::string text(30, '#');
    std::int32_t lengths[2] = {0, 0}, count = 9;
    int textlen = 5, entries = 2, free_space = room;
    MDRCON1(t.run, textlen, entries, count, lengths, text.data(), free_space);
    if (room == 23) {
      EXPECT_EQ(free_space, -1);
      EXPECT_EQ(textlen, 5);
      EXPECT_EQ(text, std::string(30, '#'));
    } else {
      EXPECT_EQ(text.substr(0, 24), "(E1  ,E1  )=(D1  ,D1  );");
      EXPECT_EQ(lengths[0], 24);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(textlen, 29);
      EXPECT_EQ(entries, 3);
    }
  }
}

// E1's variance is parameter 3 and D1's parameter 4 of the group; the
// names of the template are replaced by those of the model (E7 and D1 when
// V1's error is E7).
TEST(ModerationSetUp, ErrorVarianceEqualsTheInterceptDisturbanceVariance) {
  for (int e : {1, 7}) {
    SCOPED_TRACE(e);
    test::ListingRun t;
    zav::Run& run = t.run;
    ModModel m = mod_model(run);
    run.BWVARS.ELIST[0] = e;
    run.IGROUP = 1;
    run.NGRDEF = 1;
    run.RunTotals.JLPGB = 5;
    run.CMDTXT.replace(0, 24, "(E1  ,E1  )=(D1  ,D1  );");
    run.ConstraintTextStart = {1};
    std::vector<float> ct(10, 9.0f), rhs(2, 9.0f);
    int position = 1;
    MDRCON2(run, m.isp.data(), m.isg.data(), m.pairs.data(), ct.data(), rhs.data(), position);
    EXPECT_EQ(position, 2);
    const std::vector<float> row = {0.0f, 0.0f, 1.0f, -1.0f, 0.0f};
    EXPECT_EQ(std::vector<float>(ct.begin(), ct.begin() + 5), row);
    EXPECT_EQ(ct[5], 9.0f);
    EXPECT_EQ(rhs[0], 0.0f);
    const std::string line = e == 1 ? " (E1  ,E1  )=(D1  ,D1  );" : " (E7  ,E7  )=(D1  ,D1  );";
    const std::vector<std::string> lines = t.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], " EQUALITY CONSTRAINTS ADDED TO IDENTIFY PARAMETERS");
    EXPECT_EQ(lines[2], line);
  }
}

TEST(ModerationSetUp, PartnerTakesTheConstrainedResults) {
  const std::vector<float> constraint = {0.0f, 0.0f, 1.0f, -1.0f, 0.0f};
  std::vector<double> x = {1, 2, 3, 4, 5}, se = {.1, .2, .3, .4, .5}, rse = {1.1, 1.2, 1.3, 1.4, 1.5};
  MDRCON3(constraint.data(), 5, x.data(), se.data(), rse.data());
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 3, 5}));
  EXPECT_EQ(se, (std::vector<double>{.1, .2, .3, .3, .5}));
  EXPECT_EQ(rse, (std::vector<double>{1.1, 1.2, 1.3, 1.3, 1.5}));
  // A single nonzero coefficient changes nothing.
  const std::vector<float> single = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  MDRCON3(single.data(), 5, x.data(), se.data(), rse.data());
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 3, 5}));
}

}  // namespace
}  // namespace zav
