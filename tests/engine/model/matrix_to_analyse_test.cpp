// BENWEE on the D10 data (V1 = 2 4 3 5 6 4 7 5 3 6, V2 = 3 5 4 6 7 5 8 5 4
// 6, V3 = 1 3 2 4 6 3 5 4 2 5): the covariance matrix by hand, divisor
// n - 1: 5/2; 41/18, 67/30; 43/18, 13/6, 5/2. Its correlations: r21 =
// (41/18)/sqrt(5/2 * 67/30) = 0.963972, r31 = (43/18)/(5/2) = 0.955556,
// r32 = (13/6)/sqrt(67/30 * 5/2) = 0.916949. Model M1: V1 = F1 + E1; V2 =
// *F1 + E2; V3 = *F1 + E3; F1 = *; E1 TO E3 = *: 6 free and 4 fixed
// non-zero parameters (the loading of V1 and the three error paths).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "model_fixture.h"
#include "numerics/numerics.h"
#include "report/interface_file.h"

namespace zav {
namespace {

using test::GroupModel;
using test::ListingRun;

const std::vector<double> kD10Cov = {5.0 / 2, 41.0 / 18, 67.0 / 30, 43.0 / 18, 13.0 / 6, 5.0 / 2};

GroupModel d10_model() {
  GroupModel g(3, 0, 0, 1, 3, 0);
  g.gamma(1, 1, 1.0, false).gamma(2, 1, 0.8).gamma(3, 1, 0.8);
  for (int i = 1; i <= 3; ++i) g.gamma(i, i + 1, 1.0, false);
  for (int j = 1; j <= 4; ++j) g.phi(j, j, 1.0);
  return g;
}

// V1 = *V2 + E1; V3 = *V2 + E3; V2 = *; E1, E3 = *: S in the order V1, V3,
// V2 (dependent V's, then the independent V).
GroupModel regression_model() {
  GroupModel g(2, 0, 1, 0, 2, 0);
  g.gamma(1, 1, 0.5).gamma(2, 1, 0.5).gamma(1, 2, 1.0, false).gamma(2, 3, 1.0, false);
  for (int j = 1; j <= 3; ++j) g.phi(j, j, 1.0);
  return g;
}

struct Benwee : ListingRun {
  GroupModel g;
  std::string zvi_path;
  std::vector<double> S, work, means_sd, copy, reg;
  std::string labels;
  BenweeArguments a;
  std::vector<std::int32_t> dv, iv;

  Benwee(GroupModel model, std::vector<std::int32_t> dvs, std::vector<std::int32_t> ivs,
         std::vector<double> s, int analysis)
      : g(std::move(model)), S(std::move(s)), dv(std::move(dvs)), iv(std::move(ivs)) {
    zvi_path = run.units.private_path("x.zvi");
    EXPECT_TRUE(run.units.open(run.IOUNIT.interface, zvi_path, UnitStatus::Unknown));
    EXPECT_TRUE(run.WORK.allocate(20000));
    g.store_counts(run, 1);
    run.count(1, GC_IANALY) = analysis;
    run.count(1, GC_NCASES) = 10;
    RECVAR(run, 1, nullptr, 0);
    BWVarsRecord& b = run.BWVARS;
    b.IANALY = analysis;
    b.NCASES = 10;
    for (std::size_t i = 0; i < dv.size(); ++i) b.DVLIST[i] = dv[i];
    for (std::size_t i = 0; i < iv.size(); ++i) b.IVLIST[i] = iv[i];
    for (int i = 0; i < b.NIF; ++i) b.IFLIST[i] = i + 1;
    const int e[3] = {dv.size() > 0 ? dv[0] : 0, dv.size() > 1 ? dv[1] : 0, dv.size() > 2 ? dv[2] : 0};
    for (int i = 0; i < b.NE; ++i) b.ELIST[i] = e[i];
    run.SPECIFICATIONS.IANALY = analysis;
    run.SPECIFICATIONS.IVB = 3;
    run.SPECIFICATIONS.INDATA = 3;
    const int p = b.NV;
    // The group's label list: its variables in ascending order.
    std::vector<std::int32_t> vars = dv;
    vars.insert(vars.end(), iv.begin(), iv.end());
    std::sort(vars.begin(), vars.end());
    for (int v : vars) labels += "V" + std::to_string(v) + std::string(8 - 1 - std::to_string(v).size(), ' ');
    work.assign(4000, 0.0);
    means_sd.assign(2 * p, 0.0);
    for (int i = 1; i <= p; ++i) means_sd[p + i - 1] = std::sqrt(S[i * (i + 1) / 2 - 1]);
    copy.assign(S.size(), 0.0);
    reg.assign(S.size(), 0.0);
    a.S = S.data();
    a.Labels = labels.data();
    a.Work = work.data();
    a.FreeDoubles = static_cast<std::int64_t>(work.size());
    a.MeansSD = means_sd.data();
    a.NV = p;
    a.ISP = g.isp.data();
    a.ISG = g.isg.data();
    a.ISB = g.isb.data();
    a.SCopy = copy.data();
    a.RegularisedCopy = reg.data();
  }
  // The interface file's lines, read as the listing's are.
  std::vector<std::string> zvi() {
    run.units.flush(run.IOUNIT.interface);
    std::swap(path, zvi_path);
    std::vector<std::string> out = lines();
    std::swap(path, zvi_path);
    return out;
  }
};

bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l == text) return true;
  return false;
}
int find_from(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return i;
  return -1;
}
// The numbers of the matrix row of `name` after line `from`.
std::vector<double> matrix_row(const std::vector<std::string>& lines, const std::string& name, int from) {
  const int at = find_from(lines, "   " + name + " ", from);
  if (at < 0) return {};
  std::istringstream in(lines[at].substr(12));
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

TEST(Benwee, D10CovarianceMatrixAndRepresentation) {
  Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 0);
  BENWEE(t.run, t.a);
  EXPECT_EQ(t.run.NERR, 0);
  const std::vector<std::string> lines = t.lines();
  const int head = find_from(lines, "  COVARIANCE  MATRIX TO BE ANALYZED:");
  ASSERT_GE(head, 0);
  EXPECT_EQ(lines[head],
            "  COVARIANCE  MATRIX TO BE ANALYZED:     3 VARIABLES (SELECTED FROM   3 VARIABLES)");
  EXPECT_EQ(lines[head + 1], "  BASED ON    10 CASES.");
  // Printed to three decimals.
  EXPECT_EQ(matrix_row(lines, "V1", head), (std::vector<double>{2.5}));
  EXPECT_EQ(matrix_row(lines, "V2", head), (std::vector<double>{2.278, 2.233}));
  EXPECT_EQ(matrix_row(lines, "V3", head), (std::vector<double>{2.389, 2.167, 2.5}));
  const std::string eight(8, ' ');
  for (const std::string& line :
       {std::string("  ZAVEZED-ZIVID STRUCTURAL REPRESENTATION:"),
        eight + "NUMBER OF DEPENDENT VARIABLES =  3",
        std::string(12, ' ') + "DEPENDENT V'S :     1    2    3",
        eight + "NUMBER OF INDEPENDENT VARIABLES =  4", std::string(12, ' ') + "INDEPENDENT F'S :     1",
        std::string(12, ' ') + "INDEPENDENT E'S :     1    2    3", eight + "NUMBER OF FREE PARAMETERS =   6",
        eight + "NUMBER OF FIXED NONZERO PARAMETERS =   4"})
    EXPECT_TRUE(has(lines, line)) << line;
  EXPECT_EQ(find_from(lines, std::string(12, ' ') + "INDEPENDENT V'S"), -1);
  EXPECT_EQ(t.run.RunFixedNonzero, 4);
  // The interface record: 46-character name, 1 x 6 reals.
  const std::vector<std::string> zvi = t.zvi();
  const std::string name = ">" + std::string("COVARIANCE MATRIX TO BE ANALYZED:") + std::string(13, ' ');
  ASSERT_EQ(name.size(), 47u);
  int at = -1;
  for (int i = 0; i < static_cast<int>(zvi.size()); ++i)
    if (zvi[i] == name) at = i;
  ASSERT_GE(at, 0);
  EXPECT_EQ(zvi[at + 1], zvi_type_line("D", 1, 6));
  std::istringstream in(zvi[at + 2] + " " + (at + 3 < int(zvi.size()) ? zvi[at + 3] : ""));
  std::vector<double> v;
  for (double x; in >> x && v.size() < 6;) v.push_back(x);
  ASSERT_EQ(v.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[k], kD10Cov[k], 5e-7 * kD10Cov[k]) << k;
  EXPECT_TRUE(has(zvi, ">DEPENDENT V'S"));
  EXPECT_FALSE(has(zvi, ">INDEPENDENT V'S"));
}

// The case count of the heading keeps a blank before it at any size, in
// the covariance heading and in the one-line form of the augmented moment
// matrix.
TEST(Benwee, LargeCaseCountsInTheHeading) {
  const struct {
    std::int32_t cases;
    const char* count;
  } cases[] = {{99999, " 99999"}, {100000, " 100000"}, {2000000, " 2000000"}, {2147483647, " 2147483647"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cases);
    Benwee cov(d10_model(), {1, 2, 3}, {}, kD10Cov, 0);
    cov.run.BWVARS.NCASES = c.cases;
    BENWEE(cov.run, cov.a);
    std::vector<std::string> lines = cov.lines();
    const int head = find_from(lines, "  COVARIANCE  MATRIX TO BE ANALYZED:");
    ASSERT_GE(head, 0);
    EXPECT_EQ(lines[head + 1], std::string("  BASED ON") + c.count + " CASES.");
    Benwee am(d10_model(), {1, 2, 3}, {}, kD10Cov, 8);
    am.run.BWVARS.NCASES = c.cases;
    BENWEE(am.run, am.a);
    lines = am.lines();
    EXPECT_TRUE(has(lines, std::string("     3 VARIABLES (SELECTED FROM   3 VARIABLES), BASED ON") + c.count +
                               " CASES."));
  }
}

TEST(Benwee, CorrelationHeadingsAndCodes) {
  struct Case {
    int analysis;
    std::vector<double> S;  // as the case loop leaves it
    int code_after;
  } cases[] = {
      {2, kD10Cov, 2},
      // ZSCORE: the case loop standardised the cases, so S is the
      // correlation matrix; the group's code becomes 0 for estimation.
      {-1, {1.0, 0.963972, 1.0, 0.955556, 0.916949, 1.0}, 0},
  };
  for (const Case& c : cases) {
    Benwee t(d10_model(), {1, 2, 3}, {}, c.S, c.analysis);
    BENWEE(t.run, t.a);
    const std::vector<std::string> lines = t.lines();
    const int head = find_from(lines, "  CORRELATION MATRIX TO BE ANALYZED:");
    ASSERT_GE(head, 0) << c.analysis;
    EXPECT_EQ(matrix_row(lines, "V2", head), (std::vector<double>{0.964, 1.0})) << c.analysis;
    EXPECT_EQ(matrix_row(lines, "V3", head), (std::vector<double>{0.956, 0.917, 1.0})) << c.analysis;
    EXPECT_NEAR(t.S[1], 0.963972, 5e-7);
    EXPECT_NEAR(t.S[4], 0.916949, 5e-7);
    EXPECT_EQ(t.run.BWVARS.IANALY, c.code_after);
    EXPECT_EQ(t.run.count(1, GC_IANALY), c.code_after);
    EXPECT_EQ(t.run.SPECIFICATIONS.IANALY, c.analysis) << "the specification code stays for the case loop";
  }
}

TEST(Benwee, RidgeSmoothing) {
  {
    Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 2);
    t.run.SPECIFICATIONS.SmoothingMode = 2;
    t.run.SPECIFICATIONS.RidgeConstant = 0.2;
    BENWEE(t.run, t.a);
    const std::vector<std::string> lines = t.lines();
    EXPECT_GE(find_from(lines, "  CORRELATION MATRIX BEFORE SMOOTHING:"), 0);
    const int head = find_from(lines, " SMOOTHED CORRELATION MATRIX TO BE ANALYZED:");
    ASSERT_GE(head, 0);
    EXPECT_EQ(matrix_row(lines, "V3", head), (std::vector<double>{0.956, 0.917, 1.2}));
    EXPECT_EQ(t.S[0], 1.2);
  }
  {
    // An independent V: CHKRIDG refuses, the diagonal stays 1, the heading
    // still says smoothed. S in the order V1, V3, V2.
    Benwee t(regression_model(), {1, 3}, {2}, {5.0 / 2, 43.0 / 18, 5.0 / 2, 41.0 / 18, 13.0 / 6, 67.0 / 30},
             2);
    t.run.SPECIFICATIONS.SmoothingMode = 2;
    t.run.SPECIFICATIONS.RidgeConstant = 0.2;
    BENWEE(t.run, t.a);
    const std::vector<std::string> lines = t.lines();
    EXPECT_TRUE(has(lines, " *** WARNING *** RIDGE SMOOTHING IS NOT APPROPRIATE WITH"));
    EXPECT_TRUE(has(lines, std::string(17, ' ') + "INDEPENDENT MEASURE VARIABLES."));
    const int head = find_from(lines, " SMOOTHED CORRELATION MATRIX TO BE ANALYZED:");
    ASSERT_GE(head, 0);
    // Printed in ascending order V1, V2, V3.
    EXPECT_EQ(matrix_row(lines, "V2", head), (std::vector<double>{0.964, 1.0}));
    EXPECT_EQ(matrix_row(lines, "V3", head), (std::vector<double>{0.956, 0.917, 1.0}));
  }
}

TEST(Benwee, PrincipalComponentsSmoothingAndTheMemoryMessage) {
  // Correlation 1.2 between V1 and V2 (from a correlation analysis of a
  // covariance matrix with that off-diagonal and unit variances).
  const std::vector<double> S = {1.0, 1.2, 1.0, 0.0, 0.0, 1.0};
  {
    Benwee t(d10_model(), {1, 2, 3}, {}, S, 2);
    t.run.SPECIFICATIONS.SmoothingMode = 3;
    BENWEE(t.run, t.a);
    EXPECT_EQ(t.run.NERR, 0);
    EXPECT_GE(find_from(t.lines(), " SMOOTHED CORRELATION MATRIX TO BE ANALYZED:"), 0);
    EXPECT_LT(t.S[1], 1.0);
  }
  {
    // PCA room for n = 3: (54 + 153 + 147 + 4)/2 = 179 reals, plus 6 for
    // the determinant's work copy: 185. With 100 free the message reads
    // LEN + 2 (185 - 100) = 20000 + 170 words.
    Benwee t(d10_model(), {1, 2, 3}, {}, S, 2);
    t.run.SPECIFICATIONS.SmoothingMode = 3;
    t.a.FreeDoubles = 100;
    BENWEE(t.run, t.a);
    EXPECT_EQ(t.run.NERR, 1);
    const std::vector<std::string> lines = t.lines();
    EXPECT_TRUE(has(lines, "  THIS MODEL REQUIRES AT LEAST    20170 WORDS OF MEMORY."));
    EXPECT_TRUE(has(lines, "  PROGRAM ALLOCATED     20000 WORDS."));
    EXPECT_EQ(t.S[1], 1.2);
  }
  {
    // One real short: LEN + 2.
    Benwee t(d10_model(), {1, 2, 3}, {}, S, 2);
    t.run.SPECIFICATIONS.SmoothingMode = 3;
    t.a.FreeDoubles = 184;
    BENWEE(t.run, t.a);
    EXPECT_TRUE(has(t.lines(), "  THIS MODEL REQUIRES AT LEAST    20002 WORDS OF MEMORY."));
  }
}

// ANALYSIS=AM without the constant: the raw moments s_ij + m_i m_j of the
// variables, as the matrix to be analysed (D10's means 4.5, 5.3, 3.5).
TEST(Benwee, AugmentedMomentMatrix) {
  Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 8);
  const double mean[3] = {4.5, 5.3, 3.5};
  std::copy(mean, mean + 3, t.means_sd.begin());
  BENWEE(t.run, t.a);
  EXPECT_EQ(t.run.NERR, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) {
      const int k = i * (i - 1) / 2 + j - 1;
      EXPECT_NEAR(t.S[k], kD10Cov[k] + mean[i - 1] * mean[j - 1], 1e-12) << i << "," << j;
    }
  const std::vector<std::string> lines = t.lines();
  const int head = find_from(lines, "  AUGMENTED MOMENT MATRIX TO BE ANALYZED:  ");
  ASSERT_GE(head, 0);
  EXPECT_EQ(lines[head + 1], "     3 VARIABLES (SELECTED FROM   3 VARIABLES), BASED ON    10 CASES.");
  // 2.5 + 20.25; 2.2778 + 23.85, 2.2333 + 28.09.
  EXPECT_EQ(matrix_row(lines, "V1", head), (std::vector<double>{22.75}));
  EXPECT_EQ(matrix_row(lines, "V2", head), (std::vector<double>{26.128, 30.323}));
  EXPECT_GE(find_from(lines, "  ZAVEZED-ZIVID"), 0);
  const std::vector<std::string> zvi = t.zvi();
  EXPECT_TRUE(has(zvi, ">AUGMENTED MOMENT MATRIX TO BE ANALYZED:" + std::string(7, ' ')));
}

TEST(Benwee, MtfaSmoothingOnlyWhenNeeded) {
  // D10's correlation matrix is positive definite: nothing to smooth. A
  // correlation of 1.2 is smoothed by minimum trace factor analysis.
  const struct {
    std::vector<double> S;
    bool needed;
  } cases[] = {{kD10Cov, false}, {{1.0, 1.2, 1.0, 0.0, 0.0, 1.0}, true}};
  for (const auto& c : cases) {
    Benwee t(d10_model(), {1, 2, 3}, {}, c.S, 2);
    t.run.SPECIFICATIONS.SmoothingMode = 1;
    BENWEE(t.run, t.a);
    EXPECT_EQ(t.run.NERR, 0);
    const std::vector<std::string> lines = t.lines();
    EXPECT_EQ(has(lines, " MATRIX TO BE ANALYZED IS PRINTED ABOVE; NO SMOOTHING WAS NEEDED."), !c.needed);
    EXPECT_EQ(has(lines, " SMOOTHED CORRELATION MATRIX TO BE ANALYZED:"), c.needed);
    EXPECT_FALSE(has(lines, " *** SM=MTFA IS NOT AVAILABLE IN THIS VERSION."));
    EXPECT_FALSE(has(lines, " *** ZOD-ZUVU-ZAVEZED MATRIX COULD NOT BE SMOOTHED."));
    if (c.needed) {
      EXPECT_LT(t.S[1], 1.0);
    }
  }
}

TEST(Benwee, SampleStatisticsOnlyForRawData) {
  // The univariate table of D10 (means, SDs, G1, G2 = -142/135, -2834/4489,
  // cases); KappaChoice -9 leaves the kurtosis block out.
  std::vector<double> table = {4.5, 5.3,    3.5, std::sqrt(2.5), std::sqrt(67.0 / 30), std::sqrt(2.5),
                               0,   0.3032, 0,   -142.0 / 135,   -2834.0 / 4489,       -142.0 / 135,
                               10,  10,     10};
  std::vector<double> kwork(6);
  std::vector<std::int32_t> kiwork(6);
  for (int indata : {3, 1}) {
    Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 0);
    t.run.SPECIFICATIONS.INDATA = indata;
    t.a.KurtosisReport.UnivariateTable = table.data();
    t.a.KurtosisReport.Work = kwork.data();
    t.a.KurtosisReport.IntWork = kiwork.data();
    t.a.KurtosisReport.KappaChoice = -9;
    BENWEE(t.run, t.a);
    const std::vector<std::string> lines = t.lines();
    EXPECT_EQ(has(lines, std::string(28, ' ') + "UNIVARIATE STATISTICS"), indata == 3) << indata;
    EXPECT_GE(find_from(lines, "  COVARIANCE  MATRIX TO BE ANALYZED:"), 0);
  }
}

TEST(Benwee, RegularisationMessages) {
  // D10's cases, column-major with leading dimension 10.
  std::vector<double> cases = {2, 4, 3, 5, 6, 4, 7, 5, 3, 6, 3, 5, 4, 6, 7,
                               5, 8, 5, 4, 6, 1, 3, 2, 4, 6, 3, 5, 4, 2, 5};
  {
    Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 0);
    t.run.TECH.REGCOV = 1;
    t.a.CaseData = cases.data();
    t.a.CaseLD = 10;
    BENWEE(t.run, t.a);
    EXPECT_EQ(t.run.NERR, 0);
    const std::vector<std::string> lines = t.lines();
    const int head = find_from(lines, " REGULARIZED COVARIANCE MATRIX TO BE ANALYZED:");
    ASSERT_GE(head, 0);
    EXPECT_EQ(matrix_row(lines, "V1", head).size(), 1u);
    std::vector<double> s = t.S;
    int info = 0;
    DPPFA(s.data(), 3, info);
    EXPECT_EQ(info, 0);
  }
  {
    // The regularised method alone: S kept, the result in the copy.
    Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 0);
    t.run.SPECIFICATIONS.RGLSSW = 1;
    t.a.CaseData = cases.data();
    t.a.CaseLD = 10;
    BENWEE(t.run, t.a);
    EXPECT_EQ(t.S, kD10Cov);
    EXPECT_GT(t.reg[0], 0.0);
    EXPECT_EQ(find_from(t.lines(), " REGULARIZED COVARIANCE MATRIX"), -1);
  }
  {
    Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 0);
    t.run.TECH.REGWGT = -1;
    BENWEE(t.run, t.a);
    EXPECT_TRUE(
        has(t.lines(), " REGULARIZED WEIGHT MATRIX WAS REQUESTED, BUT THE WEIGHT MATRIX IS NOT USED."));
    EXPECT_EQ(t.S, kD10Cov);
  }
}

TEST(Benwee, CaseRobustCovarianceIsPrintedAbove) {
  Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 0);
  t.run.SPECIFICATIONS.CaseWeighting = -1;
  BENWEE(t.run, t.a);
  const std::vector<std::string> lines = t.lines();
  EXPECT_TRUE(has(lines, "  COVARIANCE  MATRIX TO BE ANALYZED IS PRINTED ABOVE."));
  EXPECT_EQ(find_from(lines, "   V1 "), -1);
  EXPECT_GE(find_from(lines, "  ZAVEZED-ZIVID STRUCTURAL REPRESENTATION:"), 0);
}

TEST(Benwee, CorrelationsWithStandardDeviationsAndMeans) {
  // ANALYSIS=CM on D10: V999 is the constant, the correlations (D10's
  // covariances over the SDs sqrt(5/2), sqrt(67/30), sqrt(5/2)) stay the
  // matrix of the correlation structure, and the last row holds the means
  // 4.5, 5.3, 3.5 and 1.
  GroupModel g(3, 0, 1, 1, 3, 0);
  for (int i = 1; i <= 3; ++i) g.gamma(i, 1, 4.0).gamma(i, i + 2, 1.0, false);
  g.gamma(1, 2, 1.0, false).gamma(2, 2, 0.8).gamma(3, 2, 0.8);
  for (int j = 2; j <= 5; ++j) g.phi(j, j, 1.0);
  const double sd[3] = {std::sqrt(2.5), std::sqrt(67.0 / 30), std::sqrt(2.5)};
  std::vector<double> S(10, 0.0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j)
      S[i * (i - 1) / 2 + j - 1] = kD10Cov[i * (i - 1) / 2 + j - 1] / (sd[i - 1] * sd[j - 1]);
  Benwee t(std::move(g), {1, 2, 3}, {999}, S, 3);
  const double means[3] = {4.5, 5.3, 3.5};
  for (int i = 0; i < 3; ++i) {
    t.means_sd[i] = means[i];
    t.means_sd[4 + i] = sd[i];
  }
  BENWEE(t.run, t.a);
  EXPECT_EQ(t.run.NERR, 0);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(t.S[k], S[k], 1e-14) << k;
  EXPECT_EQ((std::vector<double>(t.S.begin() + 6, t.S.end())), (std::vector<double>{4.5, 5.3, 3.5, 1.0}));
  const std::vector<std::string> lines = t.lines();
  EXPECT_TRUE(has(lines, "  MATRIX CONTAINS SPECIAL VARIABLE V999, THE UNIT CONSTANT."));
  EXPECT_TRUE(has(lines, "  COVARIANCE/MEAN MATRIX TO BE ANALYZED:  "));
  EXPECT_TRUE(has(lines, "     3 VARIABLES (SELECTED FROM   3 VARIABLES), BASED ON    10 CASES."));
  EXPECT_TRUE(has(lines, std::string(12, ' ') + "INDEPENDENT V'S :   999"));
}

TEST(Benwee, HeterogeneousKurtosisFactors) {
  // Factor sqrt((G2 + 3)/3): G2 = 0, 3, -1.5 give 1, sqrt(2), sqrt(1/2);
  // HK=GEOMETRIC takes the square root, HK=AVERAGE halves it.
  struct Case {
    int mode;
    std::vector<double> expected;
  } cases[] = {
      {1, {1.0, std::pow(2.0, 0.25), std::pow(0.5, 0.25)}},
      {2, {0.5, std::sqrt(2.0) / 2, std::sqrt(0.5) / 2}},
  };
  for (const Case& c : cases) {
    Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, 0);
    t.run.SPECIFICATIONS.KanoCorrection = c.mode;
    std::vector<double> kurtosis = {0.0, 3.0, -1.5}, factors(3, -1.0);
    t.a.Kurtosis = kurtosis.data();
    t.a.HKFactors = factors.data();
    BENWEE(t.run, t.a);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(factors[i], c.expected[i], 1e-15) << c.mode << " " << i;
  }
}

TEST(Benwee, UnivariateLabelsInVariableOrder) {
  // S in the order V1, V3, V2; the univariate table's rows are V1, V2, V3.
  std::vector<double> table(15, 1.0), kwork(6);
  std::vector<std::int32_t> kiwork(6);
  Benwee t(regression_model(), {1, 3}, {2}, {2.5, 43.0 / 18, 2.5, 41.0 / 18, 13.0 / 6, 67.0 / 30}, 0);
  t.a.KurtosisReport.UnivariateTable = table.data();
  t.a.KurtosisReport.Work = kwork.data();
  t.a.KurtosisReport.IntWork = kiwork.data();
  BENWEE(t.run, t.a);
  const std::vector<std::string> lines = t.lines();
  const int at = find_from(lines, " VARIABLE");
  ASSERT_GE(at, 0);
  EXPECT_EQ(lines[at], " VARIABLE" + std::string(6, ' ') + "         V1         V2         V3");
}

// The weight matrix of the moments (order p* + p + 1 as the case loop
// leaves it: covariances, means, the constant) carried over to the CV and
// RA matrices by the delta method. With Gamma = I the result is J J', J
// the derivatives of the analysed elements: for CV, row (1,1) has 1/m1^2
// and -2 cv11/m1 (mean 1), row (2,1) has 1/(m1 m2), -cv21/m1 (mean 1) and
// -cv21/m2 (mean 2), so W11 = 1/m1^4 + 4 cv11^2/m1^2 and W21 = 2 cv11
// cv21/m1^2; for RA, rows (1,1): 1 and 2 m1; (2,1): 1, m2 and m1, so
// W11 = 1 + 4 m1^2 and W21 = 2 m1 m2. p = 3, p* = 6: the room needed is
// 6*7/2 + 9*6 + 1 = 76 reals; one short gives LEN + 2 words.
TEST(Benwee, CvAndRawMomentWeightMatrices) {
  const double m1 = 4.5, m2 = 5.3, m3 = 3.5;
  const double cv11 = (5.0 / 2) / (m1 * m1), cv21 = (41.0 / 18) / (m1 * m2);
  struct Case {
    int analysis, robust, cv_m;
    std::int64_t free;
    bool formed;
    double w11, w21;
  } cases[] = {
      {10, 1, 0, 76, true, 1 / std::pow(m1, 4) + 4 * cv11 * cv11 / (m1 * m1), 2 * cv11 * cv21 / (m1 * m1)},
      {11, 1, 0, 76, true, 1 + 4 * m1 * m1, 2 * m1 * m2},
      {10, 1, 0, 75, false, 1, 0},   // the memory message
      {10, 0, 0, 76, false, 1, 0},   // neither AGLS nor robust statistics
      {10, 1, -1, 76, false, 1, 0},  // CV=M: estimation forms it
  };
  for (const Case& c : cases) {
    Benwee t(d10_model(), {1, 2, 3}, {}, kD10Cov, c.analysis);
    t.means_sd[0] = m1;
    t.means_sd[1] = m2;
    t.means_sd[2] = m3;
    std::vector<double> gamma(55, 0.0);
    for (int i = 1; i <= 10; ++i) gamma[static_cast<std::size_t>(i * (i + 1) / 2 - 1)] = 1.0;
    t.a.Weights = gamma.data();
    t.run.GroupWeightSizes[0] = 55;
    t.run.SPECIFICATIONS.JROBST = c.robust;
    t.run.CVSWM = c.cv_m;
    t.a.FreeDoubles = c.free;
    BENWEE(t.run, t.a);
    const std::string what = std::to_string(c.analysis) + "/" + std::to_string(c.free) + "/" +
                             std::to_string(c.robust) + "/" + std::to_string(c.cv_m);
    const bool short_of_room = c.free < 76 && c.robust;
    EXPECT_EQ(t.run.NERR, short_of_room ? 1 : 0) << what;
    EXPECT_EQ(has(t.lines(), "  THIS MODEL REQUIRES AT LEAST    20002 WORDS OF MEMORY."), short_of_room)
        << what;
    EXPECT_NEAR(gamma[0], c.w11, 1e-12 * std::max(1.0, c.w11)) << what;
    EXPECT_NEAR(gamma[1], c.w21, 1e-12 * std::max(1.0, c.w21)) << what;
    if (!c.formed) {
      EXPECT_EQ(gamma[2], 1.0) << what;
    }
  }
}

}  // namespace
}  // namespace zav
