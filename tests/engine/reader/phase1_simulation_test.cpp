// /SIMULATION: keywords, group rules, conflicts and the per-variable fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "phase1_fixture.h"
#include "reader/phase1_sections.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::GroupLists;
using testing::ReaderRun;
using testing::set_group;
using testing::Statements;

// Per-variable arrays of 10 entries and a threshold store of 100 words.
struct Arrays {
  // Number of variables the arrays have room for. Some arrays take several entries per variable: 2
  // * n for the means and constants, 4 * n for the distributions.
  static constexpr int n = 10;
  std::vector<double> skew = std::vector<double>(n), kurt = std::vector<double>(n),
                      mc = std::vector<double>(2 * n), miss = std::vector<double>(n),
                      cond = std::vector<double>(n);
  std::vector<std::int32_t> dist = std::vector<std::int32_t>(4 * n), trans = std::vector<std::int32_t>(n),
                            sel = std::vector<std::int32_t>(n), thr = std::vector<std::int32_t>(100),
                            first = std::vector<std::int32_t>(n), count = std::vector<std::int32_t>(n),
                            varlist = std::vector<std::int32_t>(2 * n);
  // Holds plain pointers into the vectors above, which must not be resized afterwards. A copy of
  // Arrays would still point at the original's vectors, so it is passed by reference.
  SimulationArrays a;
  Arrays() {
    a.n = n;
    a.SKEWNESS = skew.data();
    a.KURTOSIS = kurt.data();
    a.MEANS_CONSTANT = mc.data();
    a.DISTRIBUTION = dist.data();
    a.TRANSFORMATION = trans.data();
    a.SELECTION = sel.data();
    a.MISSING = miss.data();
    a.CONDITION = cond.data();
    a.THRESHOLDS = thr.data();
    // Must equal the length of thr, which is counted in words and not per variable.
    a.threshold_room = 100;
    a.FIRST = first.data();
    a.COUNT = count.data();
  }
  // Words are counted from 1, so threshold(1) reads thr[0]. The store is an integer array that
  // holds thresholds as float bit patterns; memcpy takes the bits over unchanged, whereas
  // converting the integer would give a different number and reading it through a float pointer
  // would break the aliasing rule.
  float threshold(int word) const {
    float f = 0.0f;
    std::memcpy(&f, &thr[static_cast<std::size_t>(word - 1)], sizeof f);
    return f;
  }
};

// A model V1, V2 on F1 and V3: measured V1 V2 V3, independent V3 F1 E1 E2.
void model(zav::Run& run) {
  set_group(run, 1, GroupLists{{1, 2}, {}, {3}, {1}, {1, 2}, {}});
  // set_group does not set the number of measured variables, so it is given here.
  run.SPECIFICATIONS.INDATA = 3;
}

// Returns the flag that SIMSYN sets through its last argument. It starts as false, so a true
// result comes from the call.
bool parse(ReaderRun& r, Arrays& arrays, const Statements& s, int group = 1) {
  bool modified = false;
  SIMSYN(r.run(), s.view(), arrays.a, arrays.varlist.data(), nullptr, 0, group, modified);
  return modified;
}

// Each case: statements, the message line expected (empty: none) and NERR.
struct Case {
  const char* name;
  Statements statements;
  const char* line;
  int nerr;
};

// The order of statements matters in some rows: BOOTSTRAP before TRANSFORMATION passes silently,
// the reverse is a conflict. Repeating Z5 is accepted because only a different Z value is refused.
// The skewness row draws a warning, which does not count in NERR.
TEST(Simsyn, MessagesOfTheSection) {
  const Case cases[] = {
      {"bootstrap cancelled by a later transformation", {"BOOTSTRAP=100;", "TRANSFORMATION=V3:S1.5;"}, "", 0},
      {"bootstrap after a transformation",
       {"TRANSFORMATION=V3:S1.5;", "BOOTSTRAP=100;"},
       "  ERROR: DATA GENERATION CONFLICTS WITH BOOTSTRAP OR JACKKNIFE",
       1},
      {"sixteen thresholds",
       {"CATEGORIZATION=V3:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16;"},
       "  ERROR: A VARIABLE HAS MORE THAN 15 THRESHOLDS.",
       1},
      {"two Z values",
       {"TRANSFORMATION=V3:Z5&F1:Z6;"},
       " ERROR: MORE THAN ONE DIFFERENT Z-VALUE IS USED.",
       1},
      {"same Z value twice", {"TRANSFORMATION=V3:Z5&F1:Z5,100;"}, "", 0},
      {"TUNE without a value", {"TUNE;"}, "  ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\"", 1},
      {"unknown keyword", {"XX=1;"}, "  ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS", 1},
      {"TYPE is refused", {"TYPE=1;"}, "  ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS", 1},
      {"mixture with partition", {"MIXTURE;", "PARTITION;"}, "  ERROR: PARTITION CONFLICTS WITH MIXTURE", 1},
      {"model-based bootstrap and jackknife",
       {"MBB=10;", "JACKKNIFE;"},
       "  ERROR: MODEL-BASED BOOTSTRAP CONFLICTS WITH",
       1},
      {"power above 30", {"TRANSFORMATION=V3:**31;"}, "  ERROR: POWER TRANSFORMATION EXCEEDS 30", 1},
      {"a constant of zero",
       {"TRANSFORMATION=V3:0;"},
       "  ERROR: INVALID TRANSFORMATION, DEFINITION KEY OR \"&\" IS MISSING",
       1},
      {"an unknown variable in a list",
       {"VARIABLES=V7;"},
       "  ERROR: AN ILLEGAL VARIABLE APPEARS IN THE LIST.",
       1},
      {"skewness beside a contamination",
       {"TRANSFORMATION=V3:S1&F1:C0.2;"},
       " *** WARNING *** WHEN SKEWNESS OR KURTOSIS ARE GIVEN FOR SOME",
       0},
      {"a factor under a matrix population",
       {"TRANSFORMATION=F1:S1;", "POPULATION=MATRIX;"},
       "  ERROR: AN ILLEGAL VARIABLE APPEARS IN THE LIST.",
       1},
      {"uniform with skewness",
       {"TRANSFORMATION=V3:U,S1;"},
       "  ERROR: UNIFORM DISTRIBUTION CANNOT COEXIST WITH",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    Arrays arrays;
    model(r.run());
    parse(r, arrays, c.statements);
    EXPECT_EQ(r.run().NERR, c.nerr) << r.report_text();
    if (*c.line) {
      // With a warning nerr is 0, so this also demands that the error header is absent.
      EXPECT_EQ(r.count_lines(" *** ERROR IN SIMULATION SECTION"), c.nerr);
      EXPECT_EQ(r.count_lines(c.line), 1) << r.report_text();
    } else if (c.nerr == 0) {
      // A row without a message must leave the report completely empty, which would expose a stray
      // note or warning.
      EXPECT_EQ(r.report_lines().size(), 0u) << r.report_text();
    }
  }
}

// One section sets many fields, and the closing BOOTSTRAP conflicts with the transformation. The
// error does not undo what was stored, so the remaining fields can still be checked.
TEST(Simsyn, SettingsAndPerVariableFields) {
  ReaderRun r("");
  zav::Run& run = r.run();
  Arrays arrays;
  model(run);
  const bool modified = parse(r, arrays,
                              Statements{"REPLICATIONS=20;", "SEED=4711;", "DATA_PREFIX='ABCDEFGH';",
                                         "TRANSFORMATION=V3:S1.5,K2&F1:C0.3;", "CR;", "BOOTSTRAP;"});
  EXPECT_EQ(run.NERR, 1) << "the bootstrap after a transformation conflicts";
  EXPECT_TRUE(modified);
  const SimulationSettings& sim = run.SIMINF;
  EXPECT_EQ(sim.REPLICATION, 20);
  EXPECT_EQ(sim.CURREP, -9);
  EXPECT_DOUBLE_EQ(sim.SEED, 4711.0);
  EXPECT_DOUBLE_EQ(sim.SEED0, 4711.0);
  // The prefix is cut to five characters and padded with blanks to eight.
  EXPECT_EQ(sim.DATA_PREFIX, "ABCDE   ");
  // BOOTSTRAP without a value is stored as this large number, even though the statement is also
  // reported as a conflict.
  EXPECT_EQ(sim.BOOTSTRAP, 9999999);
  // CR without a value yields this default pair.
  EXPECT_EQ(sim.CaseRobustPair[0][0], 2.0);
  EXPECT_EQ(sim.CaseRobustPair[0][1], 1.25);
  // Model population: V3 is independent variable 1, F1 is 2.
  EXPECT_EQ(sim.SIMMODE, 2);
  // In a model population the independent variables are generated: V3, F1, E1 and E2 make 4.
  EXPECT_EQ(sim.NSIMVAR, 4);
  // Kind 2 stands for given skewness or kurtosis, and kind 4 for a contamination. The arrays are
  // shared between kinds, so for F1 the skewness entry holds the 0.3 of C0.3.
  EXPECT_EQ(arrays.trans[0], 2);
  EXPECT_DOUBLE_EQ(arrays.skew[0], 1.5);
  EXPECT_DOUBLE_EQ(arrays.kurt[0], 2.0);
  EXPECT_EQ(arrays.trans[1], 4);
  EXPECT_DOUBLE_EQ(arrays.skew[1], 0.3);
  EXPECT_EQ(sim.NORM, 0);
}

// The E and L codes, one letter or written out, end at the separator after
// them wherever the item stands: the next item is read whole.
TEST(Simsyn, ExponentialAndLogarithmicCodesKeepTheSeparatorAfterThem) {
  struct Item {
    const char* statement;
    int v3_kurtosis, f1_kind;  // V3's function kind (2 E, 3 L); F1's transformation
    // What the two shared arrays hold for F1. For a function the kurtosis entry is its kind, so
    // F1:L expects 0.0 and 3.0.
    double f1_skewness, f1_kurtosis;
  };
  // An E or L code that swallowed the & after it would lose or garble the next item. The last two
  // rows state the same content in both orders and expect equal results.
  const Item items[] = {
      {"TRANSFORMATION=V3:E&F1:S1;", 2, 2, 1.0, 0.0},   {"TRANSFORMATION=V3:L&F1:S1;", 3, 2, 1.0, 0.0},
      {"TRANSFORMATION=V3:EXP&F1:S1;", 2, 2, 1.0, 0.0}, {"TRANSFORMATION=V3:LOG&F1:K2;", 3, 2, 0.0, 2.0},
      {"TRANSFORMATION=V3:E&F1:L;", 2, 3, 0.0, 3.0},    {"TRANSFORMATION=F1:L&V3:E;", 2, 3, 0.0, 3.0},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.statement);
    ReaderRun r("");
    Arrays arrays;
    model(r.run());
    parse(r, arrays, Statements{item.statement});
    // Mixed kinds draw only the covariance warning.
    EXPECT_EQ(r.run().NERR, 0) << r.report_text();
    EXPECT_EQ(r.count_lines(" *** ERROR IN SIMULATION SECTION"), 0) << r.report_text();
    // V3 is independent variable 1 of the model population, F1 is 2.
    EXPECT_EQ(arrays.trans[0], 3);
    // With transformation kind 3 this entry is not a kurtosis but the function kind, 2 for E and 3
    // for L.
    EXPECT_DOUBLE_EQ(arrays.kurt[0], item.v3_kurtosis);
    // The logarithm takes a uniform base.
    EXPECT_EQ(arrays.dist[0], item.v3_kurtosis == 3 ? 1 : 2);
    // F1 is the variable that shows whether the separator survived, since it follows the code in
    // all rows but the last.
    EXPECT_EQ(arrays.trans[1], item.f1_kind);
    EXPECT_DOUBLE_EQ(arrays.skew[1], item.f1_skewness);
    EXPECT_DOUBLE_EQ(arrays.kurt[1], item.f1_kurtosis);
  }
}

// V1-V2 share one pair of thresholds, which is stored once, so the third word already belongs to
// V3.
TEST(Simsyn, ThresholdsAndTheirPackedWords) {
  ReaderRun r("");
  zav::Run& run = r.run();
  Arrays arrays;
  model(run);
  parse(r, arrays, Statements{"POPULATION=MATRIX;", "CATEGORIZATION=V1-V2:-0.5,0.5&V3:0;"});
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  // Three thresholds, then one packed word per measured variable:
  // 100 * first + count.
  EXPECT_EQ(run.SIMINF.NTHRESH, 3 + 3);
  EXPECT_FLOAT_EQ(arrays.threshold(1), -0.5f);
  EXPECT_FLOAT_EQ(arrays.threshold(2), 0.5f);
  EXPECT_FLOAT_EQ(arrays.threshold(3), 0.0f);
  // These words are plain integers behind the float patterns: 102 is first 1 with count 2, for
  // both V1 and V2, and 301 is first 3 with count 1.
  EXPECT_EQ(arrays.thr[3], 102);
  EXPECT_EQ(arrays.thr[4], 102);
  EXPECT_EQ(arrays.thr[5], 301);
}

// The selection holds 1 or 0 per measured variable.
TEST(Simsyn, VariableSelection) {
  ReaderRun r("");
  zav::Run& run = r.run();
  Arrays arrays;
  model(run);
  parse(r, arrays, Statements{"VARIABLES=V1,V3;"});
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  EXPECT_EQ(arrays.sel[0], 1);
  EXPECT_EQ(arrays.sel[1], 0);
  EXPECT_EQ(arrays.sel[2], 1);
  // The same arrays are used again, so ALL must turn the 0 of V2 into 1.
  parse(r, arrays, Statements{"VARIABLES=ALL;"});
  EXPECT_EQ(arrays.sel[1], 1);
}

// A later group may not give REPLICATIONS: the 50 is refused and the 100 of group 1 stays.
// Repeating TUNE with the same value draws no error, as the single error and the four report lines
// show.
TEST(Simsyn, LaterGroupsRepeatTheFirstGroupsSettings) {
  ReaderRun r("");
  zav::Run& run = r.run();
  Arrays arrays;
  model(run);
  parse(r, arrays, Statements{"REPLICATIONS=100;", "TUNE=0.5;"}, 1);
  parse(r, arrays, Statements{"REPLICATIONS=50;", "TUNE=0.5;"}, 2);
  EXPECT_EQ(run.SIMINF.REPLICATION, 100);
  EXPECT_DOUBLE_EQ(run.SIMINF.TUNE, 0.5);
  EXPECT_EQ(run.NERR, 1);
  const std::vector<std::string> lines = r.report_lines();
  ASSERT_EQ(lines.size(), 4u) << r.report_text();
  EXPECT_EQ(lines[1], " *** ERROR IN SIMULATION SECTION");
  EXPECT_EQ(lines[2], " REPLICATIONS=50;");
  EXPECT_EQ(lines[3], "  ERROR: REPLICATIONS MAY ONLY BE SPECIFIED IN THE FIRST GROUP");
}

// V999 is listed among the group's independent V's, so it is a known variable and gets a message
// of its own instead of the one for an illegal variable.
TEST(Simsyn, ConstantOfAMomentStructureIsRefused) {
  ReaderRun r("");
  Arrays arrays;
  set_group(r.run(), 1, GroupLists{{1, 2}, {}, {3, 999}, {1}, {1, 2}, {}});
  r.run().SPECIFICATIONS.IANALY = 1;
  parse(r, arrays, Statements{"VARIABLES=V999;"});
  EXPECT_EQ(r.run().NERR, 1);
  EXPECT_EQ(r.count_lines("  ERROR: V999 IS ILLEGAL IN TRANSFORM, CATEGORIZE, MAR, OR VARIABLE LIST"), 1)
      << r.report_text();
}

// 0 lies just below the smallest seed accepted.
TEST(Simsyn, SeedBelowOne) {
  ReaderRun r("");
  Arrays arrays;
  model(r.run());
  parse(r, arrays, Statements{"SEED=0;"});
  EXPECT_EQ(r.run().NERR, 1);
  EXPECT_EQ(r.count_lines("  ERROR: THE SEED MUST BE AT LEAST 1."), 1) << r.report_text();
}

// F1 belongs to the model but is not measured. It is refused even though POPULATION=MATRIX comes
// after the transformation, and the error is followed by two lines of explanation.
TEST(Simsyn, MatrixPopulationExplainsUnknownVariables) {
  ReaderRun r("");
  Arrays arrays;
  model(r.run());
  parse(r, arrays, Statements{"TRANSFORMATION=F1:S1;", "POPULATION=MATRIX;"});
  EXPECT_EQ(r.count_lines(" *** WHEN POPULATION = MATRIX EACH VARIABLE IN THE TRANSFORM OR CATEGORIZATION"),
            1)
      << r.report_text();
  EXPECT_EQ(r.count_lines("  OR VARIABLE COMMAND MUST BE A MEASURED VARIABLE (V)."), 1);
}

// A condition is packed as (1000 * comparison + conditioning variable) * 1000 + compared variable,
// with 1 for > and 3 for =. V3>0.5 becomes 1003000; its last three digits are 0 because the limit
// is a number and goes into CONDITION. V1=V2 becomes 3001002.
TEST(Simsyn, MissingAtRandomConditions) {
  ReaderRun r("");
  zav::Run& run = r.run();
  Arrays arrays;
  model(run);
  parse(r, arrays, Statements{"POPULATION=MATRIX;", "MAR=V1,V2:0.2V3>0.5&V3:0.1(V1=V2);"});
  // V1 and V2: missing when V3 > 0.5; V3 when V1 = V2. Every conditioning
  // or compared variable has missing values of its own: four errors 324,
  // and NERR unchanged.
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  // The fraction before the condition applies to every variable of its list, here V1 and V2.
  EXPECT_DOUBLE_EQ(arrays.miss[0], 0.2);
  EXPECT_DOUBLE_EQ(arrays.miss[2], 0.1);
  EXPECT_EQ(arrays.sel[0], (1000 * 1 + 3) * 1000);
  EXPECT_EQ(arrays.sel[1], (1000 * 1 + 3) * 1000);
  EXPECT_DOUBLE_EQ(arrays.cond[0], 0.5);
  EXPECT_EQ(arrays.sel[2], (1000 * 3 + 1) * 1000 + 2);
  EXPECT_EQ(r.count_lines(" *** ERROR *** V1 APPEARS IN THE MAR-CONDITION FOR V3,"), 1) << r.report_text();
  EXPECT_EQ(r.count_lines(" *** ERROR *** V2 APPEARS IN THE MAR-CONDITION FOR V3,"), 1);
  EXPECT_EQ(r.count_lines(" *** ERROR *** V3 APPEARS IN THE MAR-CONDITION FOR V1,"), 1);
  EXPECT_EQ(r.count_lines(" *** ERROR *** V3 APPEARS IN THE MAR-CONDITION FOR V2,"), 1);
  EXPECT_EQ(r.count_lines(std::string(15, ' ') + "BUT HAS MISSING VALUES DEFINED ITSELF."), 4);
  EXPECT_EQ(run.SIMINF.MissingDataState, 2);

  // A second run with its own arrays keeps the errors and missing fractions above out of this
  // check.
  ReaderRun both("");
  Arrays more;
  model(both.run());
  parse(both, more, Statements{"MISSING=0.1;", "MAR=V3:0.2;"});
  EXPECT_EQ(both.count_lines("  ERROR: IF MISSING OR MAR IS USED, THEY MUST APPEAR IN THE"), 1)
      << both.report_text();
}

// Packing is 100 * first + count, so 1 and 3 give 103. A count of 0 still keeps its first index, 4
// giving 400. The two parts stay separable as long as the count is below 100, which the section's
// limit of 15 thresholds per variable ensures.
TEST(Catego, PacksFirstAndCount) {
  const std::int32_t first[3] = {1, 1, 4}, count[3] = {3, 3, 0};
  std::int32_t out[3] = {};
  CATEGO(out, first, count, 3);
  EXPECT_EQ(out[0], 103);
  EXPECT_EQ(out[2], 400);
}

}  // namespace
}  // namespace zav
