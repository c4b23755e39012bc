// Two groups of the grouped continuous model by AGLS (METHOD=AGLS;
// ANALYSIS=CM; GCM), their thresholds estimated with the model, through
// zavcalc: bfi_a in halves (the first 1354 respondents, then 1355) against
// pairwise_two_group_reference.py (plain Python: each half's pairwise
// estimates and their sandwich covariance V_g, then a Gauss-Newton fit of
// T = sum_g (n_g - 1)/n_g (s_g - sigma_g)' V_g^-1 (s_g - sigma_g); group
// 2's model correlations phi l_i l_j / (sigma_i sigma_j), its model
// thresholds (tau - l kappa)/sigma, sigma^2 = psi + phi l^2, the first two
// thresholds of every item equal across the groups).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/driver/zavcalc_fixture.h"

namespace zav {
namespace {

using testing::Zavcalc;

constexpr int K = 5;

struct Case {
  const char* name;
  bool equal;  // loadings equal across groups, group 2's factor variance free (else 1)
  bool tie;    // group 2's /TCONSTRAINTS (T2,3) - (T3,3) = 0
  double statistic;
  int df;
  double independence;  // 0: not in the reference
  double l1[K], l2[K], kappa, phi, psi[K];
};

const Case kCases[] = {
    {"A: loadings free",
     false,
     false,
     154.962245,
     14,
     3355.525416,
     {-0.4390550, 0.7189803, 0.8095269, 0.5337850, 0.6716500},
     {-0.5496284, 0.7944533, 0.7985377, 0.5192220, 0.7363350},
     -0.0608813,
     1.0,
     {0.9695724, 0.4705131, 0.2739540, 0.6846270, 0.4884753}},
    {"B: loadings equal",
     true,
     false,
     161.061614,
     18,
     3355.525416,
     {-0.4623378, 0.7282513, 0.7968218, 0.5207103, 0.6783665},
     {-0.4623378, 0.7282513, 0.7968218, 0.5207103, 0.6783665},
     -0.0203773,
     1.1606558,
     {0.8855797, 0.4770295, 0.2925743, 0.7329863, 0.4991004}},
    {"D: B with a threshold constraint of group 2",
     true,
     true,
     184.784139,
     19,
     0.0,
     {-0.4681972, 0.7316661, 0.7956387, 0.5214112, 0.6762072},
     {-0.4681972, 0.7316661, 0.7956387, 0.5214112, 0.6762072},
     -0.0178518,
     1.1605431,
     {0.8736669, 0.4480948, 0.3179634, 0.7328189, 0.5018652}},
};

std::string job(const Case& c) {
  std::string m;
  for (int g = 1; g <= 2; ++g) {
    m += "/TITLE\n BFI\n/SPECIFICATIONS\n DATA='g" + std::to_string(g) +
         ".dat'; VARIABLES=6; CASES=" + (g == 1 ? "1354" : "1355") +
         ";\n MATRIX=RAW; METHOD=AGLS; ANALYSIS=CM;" + (g == 1 ? " GROUPS=2;" : "") +
         "\n CATEGORY=V1 TO V5; GCM;\n/EQUATIONS\n";
    for (int i = 1; i <= K; ++i) m += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
    if (g == 1)
      m += " F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;\n";
    else
      m += std::string(" F1 = *V999 + D1;\n/VARIANCES\n D1 = ") + (c.equal ? "*" : "1") + ";\n";
    m += " E1 TO E5 = *;\n";
    if (g == 2 && c.tie)
      m += "/TCONSTRAINTS\n (T2,3) - (T3,3) = 0;\n/THRESHOLDS\n T2,3 = -1.05*; T3,3 = -1.05*;\n";
    if (g == 2 && c.equal) {
      m += "/CONSTRAINTS\n";
      for (int i = 1; i <= K; ++i)
        m += " (1,V" + std::to_string(i) + ",F1) = (2,V" + std::to_string(i) + ",F1);\n";
    }
    m += "/TECHNICAL\n CONVERGENCE=0.00000001;\n/END\n";
  }
  return m;
}

// The number just before `mark` in `line` (the report's edits, such as
// "-.462*F1"), or 99 when there is none.
double before(const std::string& line, const std::string& mark) {
  const std::size_t at = line.find(mark);
  if (at == std::string::npos) return 99.0;
  std::size_t from = line.find_last_of(' ', at);
  from = from == std::string::npos ? 0 : from + 1;
  return std::atof(line.substr(from, at - from).c_str());
}

class SeveralGroupThresholdsRun : public Zavcalc {
 protected:
  std::vector<std::string> out_;
  void go(const std::string& command) {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
    std::string line, half[2];
    for (int k = 0; std::getline(in, line); ++k) half[k < 1354 ? 0 : 1] += line + "\n";
    write("g1.dat", half[0]);
    write("g2.dat", half[1]);
    write("x.zav", command);
    const testing::Result r = run({"IN=x.zav", "OUT=x.out"});
    EXPECT_EQ(r.status, 0) << r.out;
    out_ = lines("x.out");
  }
  // The lines holding `text`, in order.
  std::vector<std::string> with(const std::string& text) const {
    std::vector<std::string> v;
    for (const std::string& l : out_)
      if (l.find(text) != std::string::npos) v.push_back(l);
    return v;
  }
};

// The statistic on its degrees of freedom, the independence model's, and
// the estimates of the AGLS pass (the last of the report's lines of each
// kind: group 1's, then group 2's) to the report's three decimals.
TEST_F(SeveralGroupThresholdsRun, AglsOfTwoGroupsWithTheirThresholds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    go(job(c));
    EXPECT_TRUE(with("IS NOT AVAILABLE IN THIS VERSION").empty());
    EXPECT_TRUE(with("DID NOT CONVERGE").empty());
    const std::vector<std::string> chi = with("  CHI-SQUARE = ");
    ASSERT_FALSE(chi.empty());
    EXPECT_NEAR(std::atof(chi.back().substr(chi.back().find('=') + 1).c_str()), c.statistic, 1e-3);
    EXPECT_NE(chi.back().find("BASED ON " + std::string(c.df < 10 ? "      " : "     ") +
                              std::to_string(c.df) + " DEGREES OF FREEDOM"),
              std::string::npos)
        << chi.back();
    const std::vector<std::string> t0 = with("  INDEPENDENCE MODEL CHI-SQUARE");
    ASSERT_FALSE(t0.empty());
    if (c.independence > 0.0) {
      EXPECT_NEAR(std::atof(t0.back().substr(t0.back().find('=') + 1).c_str()), c.independence, 2e-3);
      EXPECT_NE(t0.back().find("ON    20 DEGREES OF FREEDOM"), std::string::npos) << t0.back();
    }
    // With its loadings free and its factor variance 1, group 2's factor
    // has no sign of its own: its loadings and mean may come reflected.
    double sign = 1.0, l2[K] = {};
    for (int i = 1; i <= K; ++i) {
      SCOPED_TRACE(i);
      const std::string v = "V" + std::to_string(i);
      // The measurement equations with standard errors (not the
      // standardized solution's, which start at column 17).
      std::vector<double> loadings;
      for (const std::string& l : with("    " + v + "   =" + v + "  =    "))
        if (l.find("*F1") != std::string::npos) loadings.push_back(before(l, "*F1"));
      ASSERT_GE(loadings.size(), 2u);
      EXPECT_NEAR(loadings[loadings.size() - 2], c.l1[i - 1], 6e-4);
      l2[i - 1] = loadings.back();
      if (i == 1 && !c.equal && (l2[0] < 0.0) != (c.l2[0] < 0.0)) sign = -1.0;
      EXPECT_NEAR(sign * l2[i - 1], c.l2[i - 1], 6e-4);
      const std::vector<std::string> psi = with(" E" + std::to_string(i) + "  -   " + v + " ");
      ASSERT_FALSE(psi.empty());
      EXPECT_NEAR(before(psi.back(), "*I"), c.psi[i - 1], 6e-4);
      // Group 2's error variances are its own parameters, with standard
      // errors (group 1's are functions of its loadings, marked ^).
      EXPECT_EQ(psi.back().find('^'), std::string::npos) << psi.back();
    }
    const std::vector<std::string> kappa = with("*V999");
    ASSERT_FALSE(kappa.empty());
    double k = 99.0;
    for (const std::string& l : kappa)
      if (l.find("    F1   =F1  =    ") == 0) k = before(l, "*V999");
    EXPECT_NEAR(sign * k, c.kappa, 6e-4);
    // Group 2's factor variance, beside its first error variance (fixed at
    // 1 without a "*").
    const std::vector<std::string> phi = with(" D1  -   F1 ");
    ASSERT_FALSE(phi.empty());
    const std::string& l = phi.back();
    EXPECT_NEAR(std::atof(l.substr(l.find(" D1  -   F1 ") + 12).c_str()), c.phi, 6e-4) << l;
  }
}

}  // namespace
}  // namespace zav
