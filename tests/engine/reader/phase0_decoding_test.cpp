// The phase-0 decoders on whole command texts: the pre-pass stores and
// lists the model, phase 0 decodes /INTERACTION, /VARIANCES, /COVARIANCES
// and /EQUATIONS into the group's codes and values, and the parameter
// counts are checked against independent references.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/phase0.h"
#include "prepass_fixture.h"
#include "reader/model_sections.h"

namespace zav {
namespace {

using testing::PrepassRun;

std::string read_case(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Phase 0 at fixed regions, so that the group's blocks can be read back.
struct Decoded {
  explicit Decoded(const std::string& text) : t(text) {
    t.prepass();
    if (t.run().NERR > 0) return;
    r.codes = 40000;
    r.code_words = 20000;
    r.values = 60000;
    r.value_count = 20000;
    r.interactions = 10000;
    r.intvalues = 12000;
    r.marks = 14000;
    r.marks_words = 1000;
    SAVE0(t.run(), r, totals);
  }
  int count(int item) { return t.run().count(1, item); }
  // ISP, ISG, ISB of group 1 (the last group current after phase 0).
  const std::int32_t* isp() { return t.run().WORK.IP(r.codes); }
  int n() { return t.run().BWVARS.N; }
  int m() { return t.run().BWVARS.M; }
  const std::int32_t* isg() { return isp() + n() * (n() + 1) / 2; }
  const std::int32_t* isb() { return isg() + n() * m(); }
  double value(int k) { return t.run().WORK.D(r.values + 2 * k); }
  std::int32_t phi(int row, int col) {
    if (row < col) std::swap(row, col);
    return isp()[row * (row - 1) / 2 + col - 1];
  }
  std::int32_t gamma(int i, int j) { return isg()[(j - 1) * m() + i - 1]; }
  PrepassRun t;
  Phase0Regions r;
  Phase0Totals totals;
};

std::string job(const std::string& specs, const std::string& sections) {
  return "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; " + specs + "\n" + sections + "/END\n";
}

TEST(Phase0Counts, AgainstIndependentReferences) {
  // npar of hs9_cfa_ml.fit.csv and poldem_sem_ml.fit.csv (an independent
  // SEM program on the same models): 21 and 31.
  struct Case {
    std::string text;
    int nfree, nfphi, nfgam, nfbet;
  } cases[] = {
      {read_case("hs9_cov.zav"), 21, 12, 9, 0},
      {read_case("poldem_sem.zav"), 31, 20, 4, 7},
      {job("VARIABLES=9; MATRIX=COVARIANCE;",
           "/MODEL\n (V1,V2,V3) ON F1; (V4,V5,V6) ON F2; (V7,V8,V9) ON F3; COV FF;\n"),
       21, 15, 6, 0},
      {job("VARIABLES=9; MATRIX=COVARIANCE;",
           "/MODEL\n (V1,V2,V3) ON F1; (V4,V5,V6) ON F2; (V7,V8,V9) ON F3;\n"),
       18, 12, 6, 0},
      // One factor, four indicators: 8 parameters, df = 10 - 8 = 2.
      {job("VARIABLES=4; MATRIX=COVARIANCE;", "/RELIABILITY\n SCALE=V1 TO V4;\n"), 8, 5, 3, 0},
  };
  for (const Case& c : cases) {
    Decoded d(c.text);
    ASSERT_EQ(d.t.run().NERR, 0) << d.t.report_text();
    EXPECT_EQ(d.count(GC_NFREE), c.nfree);
    EXPECT_EQ(d.count(GC_NFPHI), c.nfphi);
    EXPECT_EQ(d.count(GC_NFGAM), c.nfgam);
    EXPECT_EQ(d.count(GC_NFBET), c.nfbet);
  }
}

TEST(Phase0Decoding, FreeLoadingsAndStartValues) {
  Decoded d(job("VARIABLES=3; MATRIX=COVARIANCE;", "/EQUATIONS\n V2=.7*F1+E2;\n V3=*F1+E3;\n"));
  ASSERT_EQ(d.t.run().NERR, 0) << d.t.report_text();
  // Independent F1, E2, E3: three free variances with the marker.
  const int nphi = d.count(GC_NFPHI) + d.count(GC_NXPHI);
  ASSERT_EQ(nphi, 3);
  EXPECT_EQ(d.gamma(1, 1), 1);
  EXPECT_EQ(d.gamma(2, 1), 2);
  EXPECT_EQ(d.gamma(1, 2), -1);
  EXPECT_EQ(d.gamma(2, 3), -1);
  EXPECT_DOUBLE_EQ(d.value(nphi), 0.7);
  EXPECT_DOUBLE_EQ(d.value(nphi + 1), 9999.0);
  EXPECT_DOUBLE_EQ(d.value(0), -9999.0);
}

TEST(Phase0Decoding, FreeCodesAreNumberedEquationByEquation) {
  Decoded d(job("VARIABLES=3; MATRIX=COVARIANCE;", "/EQUATIONS\n V1=*F1+E1;\n V2=*F2+*F1+E2;\n"));
  ASSERT_EQ(d.t.run().NERR, 0) << d.t.report_text();
  EXPECT_EQ(d.gamma(1, 1), 1);  // F1 in V1
  EXPECT_EQ(d.gamma(2, 1), 2);  // F1 in V2
  EXPECT_EQ(d.gamma(2, 2), 3);  // F2 in V2
}

TEST(Phase0Decoding, CovarianceLists) {
  struct Case {
    const char* statement;
    int covariances;
  } cases[] = {{" E1 TO E4=*;", 6}, {" F1,F2,F3,F4=*;", 2}};
  for (const Case& c : cases) {
    Decoded d(job("VARIABLES=4; MATRIX=COVARIANCE;",
                  std::string("/EQUATIONS\n V1=F1+E1;\n V2=F2+E2;\n V3=F3+E3;\n V4=F4+E4;\n/COVARIANCES\n") +
                      c.statement + "\n"));
    ASSERT_EQ(d.t.run().NERR, 0) << d.t.report_text();
    // 8 variances and the covariances, all free.
    EXPECT_EQ(d.count(GC_NFPHI), 8 + c.covariances) << c.statement;
  }
}

TEST(Phase0Decoding, FixedValueOneIsAValueSlot) {
  // Without a mean structure F1 = 2; is the first value written; it is a
  // fixed value of its own, not the default fixed at 1.
  Decoded d(job("VARIABLES=3; MATRIX=COVARIANCE;",
                "/EQUATIONS\n V1=F1+E1;\n V2=*F1+E2;\n V3=*F1+E3;\n/VARIANCES\n F1 = 2; E1 TO E3 = *;\n"));
  ASSERT_EQ(d.t.run().NERR, 0) << d.t.report_text();
  EXPECT_EQ(d.phi(1, 1), -2);
  EXPECT_EQ(d.count(GC_NXPHI), 1);
  EXPECT_DOUBLE_EQ(d.value(d.count(GC_NFPHI)), 2.0);
  EXPECT_EQ(d.count(GC_NFPHI), 3);
}

TEST(Phase0Decoding, InteractionFactorsAreFixedInSlotsOfTheirOwn) {
  const std::string eq =
      "/EQUATIONS\n V1=.8*F1+E1;\n V2=.7*F1+E2;\n V3=.6*F3+E3;\n V4=.5*F3+E4;\n F7=*V999+D7;\n"
      "/INTERACTION\n F7=F1&F3;\n";
  {
    Decoded d(job("VARIABLES=4; MATRIX=RAW;", eq));
    ASSERT_EQ(d.t.run().NERR, 0) << d.t.report_text();
    EXPECT_EQ(d.count(GC_NFGAM), 1);  // V999 in F7's equation
    EXPECT_EQ(d.count(GC_NXGAM), 4);
    const int fixed_gamma = d.count(GC_NFPHI) + d.count(GC_NXPHI) + d.count(GC_NFGAM);
    const double loadings[4] = {.8, .7, .6, .5};
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(d.value(fixed_gamma + k), loadings[k]);
    // F1, F3 and E1-E4 keep fixed variances (at 1, each in its own slot).
    EXPECT_EQ(d.count(GC_NXPHI), 6);
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(d.value(d.count(GC_NFPHI) + k), 1.0);
  }
  {
    // A forced variance written "*" without a number stays fixed at 1.
    Decoded d(job("VARIABLES=4; MATRIX=RAW;", eq + "/VARIANCES\n F1 = *;\n"));
    ASSERT_EQ(d.t.run().NERR, 0) << d.t.report_text();
    EXPECT_EQ(d.count(GC_NXPHI), 6);
    EXPECT_LT(d.phi(2, 2), -1);  // F1 follows V999 among the independent variables
    EXPECT_DOUBLE_EQ(d.value(d.count(GC_NFPHI) - d.phi(2, 2) - 2), 1.0);
  }
}

// AUX=V7 under MISSING=ML: V7's equation V7 = E7 and E7 correlated with
// V1, V2 (marker -9999) and E1-E6 (start 0), its variance free.
TEST(Phase0Decoding, AuxiliaryVariableTerms) {
  const std::string eq =
      "/EQUATIONS\n V3=*V1+E1;\n V4=*V1+E2;\n V5=*V2+E3;\n V6=*V2+E4;\n V8=*V1+E5;\n V9=*V2+E6;\n";
  Decoded d(job("VARIABLES=9; MISSING=ML; AU=V7;", eq));
  ASSERT_EQ(d.t.run().NERR, 0) << d.t.report_text();
  ASSERT_EQ(d.n(), 9);           // V1, V2, E1-E7
  EXPECT_EQ(d.gamma(5, 9), -1);  // V7 (fifth dependent V) on E7
  EXPECT_EQ(d.count(GC_NFGAM), 6);
  EXPECT_EQ(d.count(GC_NFPHI), 2 + 7 + 8);
  for (int c = 1; c <= 9; ++c) {
    const std::int32_t code = d.phi(9, c);
    ASSERT_GT(code, 0) << c;
    EXPECT_DOUBLE_EQ(d.value(code - 1), c <= 2 || c == 9 ? -9999.0 : 0.0) << c;
  }
  Decoded twice(job("VARIABLES=9; MISSING=ML; AU=V7;", eq + "/COVARIANCES\n E7,E2 = *;\n"));
  EXPECT_GT(twice.t.run().NERR, 0);
  EXPECT_TRUE(twice.t.has_line(std::string(15, ' ') + "VARIABLE.  ITS VARIANCE, AND ITS COVARIANCE(S) WITH"))
      << twice.t.report_text();
  Decoded dependent(job("VARIABLES=9; MISSING=ML; AU=V3;", eq));
  EXPECT_TRUE(
      dependent.t.has_line(std::string(15, ' ') + "VARIABLE IN THE MODEL.  IT MUST BE REMOVED FROM THE"))
      << dependent.t.report_text();
}

// Repeated statements number more values than the value region holds:
// phase 0 stops at the end of the region and reports the overflow (the
// driver's ERROR 110) instead of writing past it.
TEST(Phase0Decoding, ValueRegionOverflow) {
  std::string repeated = "/VARIANCES\n";
  for (int i = 0; i < 40; ++i) repeated += " E1 TO E3 = .5*;\n";
  PrepassRun t(job("VARIABLES=3; MATRIX=COVARIANCE;",
                   "/EQUATIONS\n V1=F1+E1;\n V2=*F1+E2;\n V3=*F1+E3;\n" + repeated));
  t.prepass();
  ASSERT_EQ(t.run().NERR, 0) << t.report_text();
  Phase0Regions r;
  r.codes = 40000;
  r.code_words = 20000;
  r.values = 60000;
  r.value_count = 20;  // E = 10 + 3 x 7 = 31 elements; 121 values are written
  r.interactions = 10000;
  r.intvalues = 12000;
  r.marks = 14000;
  r.marks_words = 1000;
  const double guard = 12345.0;
  t.run().WORK.setD(r.values + 2 * r.value_count, guard);
  Phase0Totals totals;
  SAVE0(t.run(), r, totals);
  EXPECT_TRUE(totals.overflow);
  EXPECT_EQ(t.run().WORK.D(r.values + 2 * r.value_count), guard);
  r.value_count = 200;
  SAVE0(t.run(), r, totals);
  EXPECT_FALSE(totals.overflow);
  EXPECT_EQ(t.run().count(1, GC_NFPHI), 4);
}

TEST(Phase0Decoding, VProductRecord) {
  PrepassRun t("");
  const std::string text = "V9=2*V2&.5*V4;";
  const std::int32_t len[1] = {static_cast<std::int32_t>(text.size())};
  std::int32_t records[8] = {};
  double coefficients[4] = {};
  t.run().NVLAB = 8;
  const int n = INTSYN(t.run(), SectionStatements{1, len, text.data()}, records, coefficients, 0, nullptr, 8);
  ASSERT_EQ(n, 1) << t.report_text();
  EXPECT_EQ(records[0], 9);
  EXPECT_EQ(records[1], 2);
  EXPECT_EQ(records[2], 4);
  EXPECT_EQ(records[3], 0);
  EXPECT_DOUBLE_EQ(coefficients[0], 2.0);
  EXPECT_DOUBLE_EQ(coefficients[1], 0.5);
}

TEST(Phase0Messages, DecoderAndDriverMessages) {
  const std::string k15(15, ' ');
  const std::string k17(17, ' ');
  const std::string two = "/EQUATIONS\n V1=*F1+E1;\n V2=*F1+E2;\n";
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {job("VARIABLES=2; MATRIX=COVARIANCE;", two + " F2=*F2+D2;\n"),
       {" *** ERROR *** THIS VARIABLE APPEARS ON BOTH THE LEFT AND RIGHT", k15 + "SIDE OF AN EQUATION-- F2"}},
      {job("VARIABLES=2; MATRIX=COVARIANCE;", two + "/VARIANCES\n V1 = *;\n"),
       {" *** ERROR *** DEPENDENT VARIABLE V  1 SPECIFIED IN VARIANCE SECTION",
        " *** ERROR *** V1 APPEARS IN THE   VARIANCE SECTION,", k15 + "BUT IT IS A DEPENDENT VARIABLE."}},
      {job("VARIABLES=2; MATRIX=COVARIANCE; ANALYSIS=MOMENT;",
           "/EQUATIONS\n V1=*V999+*F1+E1;\n V2=*V999+*F1+E2;\n/VARIANCES\n V999 = *;\n"),
       {" *** WARNING *** VARIANCE OF V999 IS FIXED AT 1."}},
      {job("VARIABLES=3; MATRIX=COVARIANCE; ANALYSIS=CORRELATION;",
           "/EQUATIONS\n V2=*V1+E2;\n V3=*V1+E3;\n/VARIANCES\n V1 = 2;\n"),
       {" *** WARNING *** FOR CORRELATION ANALYSIS, VARIANCES OF ONE OR",
        k17 + " MORE INDEPENDENT V'S WERE FIXED AT 1."}},
      {job("VARIABLES=4; MATRIX=COVARIANCE;",
           "/EQUATIONS\n V1=.8*F1+E1;\n V2=.6*F3+E2;\n F7=*V999+D7;\n"
           "/INTERACTION\n F7=F1&F3;\n"),
       {" *** ERROR *** INTERACTIONS REQUIRE RAW DATA INPUT."}},
      {job("VARIABLES=4; MATRIX=RAW; NONLINEAR;",
           "/EQUATIONS\n V1=.8*F1+E1;\n V2=.6*F3+E2;\n F7=*V999+D7;\n"
           "/INTERACTION\n F7=F1&F3;\n"),
       {" *** ERROR *** NONLINEAR CONSTRAINTS DISALLOW INTERACTIONS."}},
      {job("VARIABLES=2; MATRIX=COVARIANCE; NONLINEAR;", two + "/TECHNICAL\n OP=RE;\n"),
       {" *** ERROR *** NONLINEAR CONSTRAINTS DISALLOW REDUCED GRADIENT METHOD."}},
      {job("VARIABLES=2; MATRIX=COVARIANCE;", two + "/TECHNICAL\n OP=RE;\n"),
       {" *** REDUCED GRADIENT METHOD IS NOT USED, BECAUSE THERE ARE NO CONSTRAINTS."}},
  };
  for (const Case& c : cases) {
    PrepassRun t(c.text);
    t.both();
    for (const std::string& l : c.lines) EXPECT_EQ(t.count_lines(l), 1) << l << "\n" << t.report_text();
  }
}

}  // namespace
}  // namespace zav
