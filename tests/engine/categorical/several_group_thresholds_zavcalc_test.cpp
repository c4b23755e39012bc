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

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/zavcalc_fixture.h"
#include "lm_tables.h"

namespace zav {
namespace {

using testing::Zavcalc;

constexpr int K = 5;

// A reference fit: the statistic and its df, the independence model's
// (each group's correlations 0, its thresholds free; under D group 2's
// tied pairwise estimates), and each group's free parameters in the
// order of its technical data block with their standard errors: group 1's
// error variances (functions of its loadings: 1 - l^2, no standard error)
// and loadings; group 2's error variances, factor variance (when free),
// factor mean and loadings.
struct Case {
  const char* name;
  bool equal;  // loadings equal across groups, group 2's factor variance free (else 1)
  bool tie;    // group 2's /TCONSTRAINTS (T2,3) - (T3,3) = 0
  double statistic;
  int df;
  double independence;
  std::vector<double> est1, se1, est2, se2;
  // NFI, NNFI and CFI: of the correlations alone, each group's residuals
  // weighted by the inverse of its correlations' block of V_g.
  std::vector<double> indices;
  bool observed = false;  // SE=OBSERVED: each group's weights of its pairwise likelihood's Hessian
};

const Case kCases[] = {
    {"A: loadings free",
     false,
     false,
     154.962245,
     14,
     3355.525416,
     {-0.4390550, 0.7189803, 0.8095269, 0.5337850, 0.6716500},
     {0.0266913, 0.0189090, 0.0173179, 0.0242426, 0.0193511},
     {0.9695724, 0.4705131, 0.2739540, 0.6846270, 0.4884753, -0.0608813, -0.5496284, 0.7944533, 0.7985377,
      0.5192220, 0.7363350},
     {0.1210693, 0.0484242, 0.0351212, 0.0697293, 0.0525881, 0.0773844, 0.0465939, 0.0485227, 0.0481924,
      0.0368075, 0.0456578},
     {0.954997, 0.941321, 0.958925}},
    {"B: loadings equal",
     true,
     false,
     161.061614,
     18,
     3355.525416,
     {-0.4623378, 0.7282513, 0.7968218, 0.5207103, 0.6783665},
     {0.0231042, 0.0167080, 0.0156223, 0.0200433, 0.0169722},
     {0.8855797, 0.4770295, 0.2925743, 0.7329863, 0.4991004, 1.1606558, -0.0203773, -0.4623378, 0.7282513,
      0.7968218, 0.5207103, 0.6783665},
     {0.0963480, 0.0463672, 0.0377551, 0.0724907, 0.0498847, 0.1153128, 0.0813283, 0.0231042, 0.0167080,
      0.0156223, 0.0200433, 0.0169722},
     {0.954068, 0.954654, 0.959189}},
    {"D: B with a threshold constraint of group 2",
     true,
     true,
     184.784139,
     19,
     3300.541398,
     {-0.4681972, 0.7316661, 0.7956387, 0.5214112, 0.6762072},
     {0.0231088, 0.0163955, 0.0153118, 0.0200276, 0.0168680},
     {0.8736669, 0.4480948, 0.3179634, 0.7328189, 0.5018652, 1.1605431, -0.0178518, -0.4681972, 0.7316661,
      0.7956387, 0.5214112, 0.6762072},
     {0.0950605, 0.0443213, 0.0382884, 0.0724249, 0.0501264, 0.1144698, 0.0807572, 0.0231088, 0.0163955,
      0.0153118, 0.0200276, 0.0168680},
     {0.951511, 0.954744, 0.957007}},
    // B with SE=OBSERVED: each group's sandwich H^-1 J H^-1 takes minus the
    // Hessian of its pairwise likelihood for H (the reference's
    // --observed).
    {"B with SE=OBSERVED",
     true,
     false,
     91.040332,
     18,
     2178.513675,
     {-0.4551749, 0.7478626, 0.7806193, 0.5187597, 0.6751790},
     {0.0273137, 0.0210519, 0.0200572, 0.0223657, 0.0218382},
     {0.9415726, 0.4595462, 0.2905200, 0.7250436, 0.5517932, 1.1365633, -0.0225907, -0.4551749, 0.7478626,
      0.7806193, 0.5187597, 0.6751790},
     {0.1086250, 0.0556781, 0.0455355, 0.0801304, 0.0678411, 0.1176680, 0.0885198, 0.0273137, 0.0210519,
      0.0200572, 0.0223657, 0.0218382},
     {0.960274, 0.964716, 0.968245},
     true},
};

// Groups of bfi_a's respondents of `sizes` cases, in order (g1.dat,
// g2.dat, ...); the loadings tied to group 1's in the last group's
// /CONSTRAINTS, with `nonlinear` under the constraint optimizer as their
// squares' equalities (the same tie at these loadings' signs).
std::string job(const Case& c, const std::vector<int>& sizes = {1354, 1355}, const std::string& first = "",
                bool nonlinear = false) {
  std::string m;
  const int G = static_cast<int>(sizes.size());
  for (int g = 1; g <= G; ++g) {
    m += "/TITLE\n BFI\n/SPECIFICATIONS\n DATA='g" + std::to_string(g) +
         ".dat'; VARIABLES=6; CASES=" + std::to_string(sizes[static_cast<std::size_t>(g - 1)]) +
         ";\n MATRIX=RAW; METHOD=" + first + "AGLS; ANALYSIS=CM;" + (c.observed ? " SE=OBSERVED;" : "") +
         (g == 1 ? " GROUPS=" + std::to_string(G) + ";" + (nonlinear ? " NONLINEAR;" : "") : "") +
         "\n CATEGORY=V1 TO V5; GCM;\n/EQUATIONS\n";
    for (int i = 1; i <= K; ++i) m += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
    if (g == 1)
      m += " F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;\n";
    else
      m += std::string(" F1 = *V999 + D1;\n/VARIANCES\n D1 = ") + (c.equal ? "*" : "1") + ";\n";
    m += " E1 TO E5 = *;\n";
    if (g == 2 && c.tie)
      m += "/TCONSTRAINTS\n (T2,3) - (T3,3) = 0;\n/THRESHOLDS\n T2,3 = -1.05*; T3,3 = -1.05*;\n";
    if (g == G && c.equal && nonlinear) {
      std::string define = "/DEFINE\n", constraints = "/CONSTRAINTS\n";
      for (int h = 2; h <= G; ++h)
        for (int i = 1; i <= K; ++i) {
          const std::string a = "A" + std::to_string(i), b = "B" + std::to_string(h) + std::to_string(i);
          define += " " + a + "=(1,V" + std::to_string(i) + ",F1); " + b + "=(" + std::to_string(h) + ",V" +
                    std::to_string(i) + ",F1);\n";
          constraints += " " + a + "*" + a + "-" + b + "*" + b + "=0;\n";
        }
      m += define + constraints;
    } else if (g == G && c.equal) {
      m += "/CONSTRAINTS\n";
      for (int h = 2; h <= G; ++h)
        for (int i = 1; i <= K; ++i)
          m += " (1,V" + std::to_string(i) + ",F1) = (" + std::to_string(h) + ",V" + std::to_string(i) +
               ",F1);\n";
    }
    if (g == 1) m += "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n";
    m += "/TECHNICAL\n CONVERGENCE=0.00000001;\n/END\n";
  }
  return m;
}

// The numbers of the technical data file's D-edited lines in the blocks
// of the AGLS pass, group by group.
std::vector<std::vector<double>> agls_blocks(const std::vector<std::string>& tec) {
  std::vector<std::vector<double>> out;
  for (const std::string& l : tec) {
    if (l.rfind("ANALYSIS USING METHOD", 0) == 0) {
      if (l.find("AGLS") != std::string::npos) out.emplace_back();
      continue;
    }
    if (out.empty() || (l.find("D+") == std::string::npos && l.find("D-") == std::string::npos)) continue;
    std::string line = l;
    std::replace(line.begin(), line.end(), 'D', 'E');
    std::istringstream in(line);
    for (double v; in >> v;) out.back().push_back(v);
  }
  return out;
}

class SeveralGroupThresholdsRun : public Zavcalc {
 protected:
  std::vector<std::string> out_, tec_;
  void go(const std::string& command, const std::vector<int>& sizes = {1354, 1355}) {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
    std::vector<std::string> part(sizes.size());
    std::string line;
    for (std::size_t g = 0, k = 0; std::getline(in, line); ++k) {
      if (g + 1 < sizes.size() && k == static_cast<std::size_t>(sizes[g])) {
        ++g;
        k = 0;
      }
      part[g] += line + "\n";
    }
    for (std::size_t g = 0; g < sizes.size(); ++g) write("g" + std::to_string(g + 1) + ".dat", part[g]);
    write("x.zav", command);
    const testing::Result r = run({"IN=x.zav", "OUT=x.out"});
    EXPECT_EQ(r.status, 0) << r.out;
    out_ = lines("x.out");
    tec_ = lines("case.tec");
  }
  // The last line holding `text`, or "".
  std::string last(const std::string& text) const {
    std::string found;
    for (const std::string& l : out_)
      if (l.find(text) != std::string::npos) found = l;
    return found;
  }
};

// The AGLS pass's statistic on its degrees of freedom and the independence
// model's (the report), each group's estimates and standard errors (the
// technical data file; the reference's covariance (D' W D)^-1 with
// W = diag(c_g V_g^-1) is the run's inverse information over N - G).
// The AGLS pass may follow an LS, a GLS or an ML pass that gives its
// starts (case A after each). Each group's reliability coefficient rho is
// 1 - sum psi / 1'Sigma 1 at the AGLS estimates, Sigma = phi l l' + Psi:
// group 1's psi = 1 - l^2 and phi 1, a later group's as estimated. The
// fit indices take the correlations alone (the reference's chi-square of
// the correlations' residuals in their own weight).
TEST_F(SeveralGroupThresholdsRun, AglsOfTwoGroupsWithTheirThresholds) {
  struct Run {
    const Case* c;
    const char* first;
    bool nonlinear = false;
  };
  std::vector<Run> runs;
  for (const Case& c : kCases) runs.push_back({&c, ""});
  runs.push_back({&kCases[0], "GLS,"});
  runs.push_back({&kCases[0], "ML,"});
  // B and D under the constraint optimizer: the ties as nonlinear rows,
  // the thresholds' equalities across the groups (and D's /TCONSTRAINTS)
  // linear rows of its set beside them; the same reference fits.
  runs.push_back({&kCases[1], "", true});
  runs.push_back({&kCases[2], "", true});
  for (const Run& run : runs) {
    const Case& c = *run.c;
    SCOPED_TRACE(std::string(c.name) + " after " + run.first + (run.nonlinear ? " (NONLINEAR)" : ""));
    go(job(c, {1354, 1355}, run.first, run.nonlinear));
    EXPECT_EQ(last("LINEARLY DEPENDENT"), "");
    EXPECT_EQ(last("IS NOT AVAILABLE IN THIS VERSION"), "");
    EXPECT_EQ(last("DID NOT CONVERGE"), "");
    // The LS pass that gives the starts (the thresholds held, a later
    // group's latent correlations fitted as its moments) is no fit of the
    // model: it has no report.
    EXPECT_EQ(last("  LEAST SQUARES SOLUTION (NORMAL DISTRIBUTION THEORY)"), "");
    const std::string chi = last("  CHI-SQUARE = ");
    ASSERT_NE(chi, "");
    EXPECT_NEAR(std::atof(chi.substr(chi.find('=') + 1).c_str()), c.statistic, 1e-3);
    EXPECT_NE(chi.find("BASED ON      " + std::to_string(c.df) + " DEGREES OF FREEDOM"), std::string::npos)
        << chi;
    const std::string t0 = last("  INDEPENDENCE MODEL CHI-SQUARE");
    ASSERT_NE(t0, "");
    EXPECT_NEAR(std::atof(t0.substr(t0.find('=') + 1).c_str()), c.independence, 4e-3);
    EXPECT_NE(t0.find("ON    20 DEGREES OF FREEDOM"), std::string::npos) << t0;
    const std::vector<std::vector<double>> blocks = agls_blocks(tec_);
    ASSERT_EQ(blocks.size(), 2u);
    // Group 1: five error variances, then the loadings; group 2 as listed.
    const std::size_t q[2] = {2 * K, c.est2.size()};
    const std::vector<double>* est[2] = {&c.est1, &c.est2};
    const std::vector<double>* se[2] = {&c.se1, &c.se2};
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double>& v = blocks[g];
      ASSERT_GE(v.size(), 2 * q[g]);
      const std::size_t skip = g == 0 ? K : 0;
      // With its loadings free and its factor variance 1, group 2's factor
      // has no sign of its own: its loadings and mean may come reflected.
      const double sign =
          g == 1 && !c.equal && (v[q[g] - K] < 0.0) != ((*est[g])[q[g] - K] < 0.0) ? -1.0 : 1.0;
      for (std::size_t k = 0; k < est[g]->size(); ++k) {
        const double s = g == 1 && k >= q[g] - K - 1 ? sign : 1.0;  // the mean and the loadings
        EXPECT_NEAR(s * v[skip + k], (*est[g])[k], 2e-6) << k;
        EXPECT_NEAR(v[q[g] + skip + k], (*se[g])[k], 1e-5 * (*se[g])[k]) << k;
      }
      if (g == 0)
        for (std::size_t i = 0; i < K; ++i) {
          EXPECT_NEAR(v[i], 1.0 - c.est1[i] * c.est1[i], 2e-6) << i;
          EXPECT_EQ(v[q[0] + i], 0.0) << i;
        }
    }
    const char* index_lines[] = {
        "  ZAVEZED-BONETT     NORMED FIT INDEX =", "  ZAVEZED-BONETT NON-NORMED FIT INDEX =",
        "  COMPARATIVE FIT INDEX (CFI)         ="};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string l = last(index_lines[k]);
      ASSERT_NE(l, "") << index_lines[k];
      EXPECT_NEAR(std::atof(l.substr(l.find('=') + 1).c_str()), c.indices[k], 6e-4) << index_lines[k];
    }
    std::vector<double> rho;
    for (const std::string& l : out_)
      if (l.rfind("  RELIABILITY COEFFICIENT RHO  ", 0) == 0)
        rho.push_back(std::atof(l.substr(l.find('=') + 1).c_str()));
    ASSERT_EQ(rho.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
      const std::vector<double>& e = g == 0 ? c.est1 : c.est2;
      const std::size_t l0 = e.size() - K;
      double sum = 0.0, psi = 0.0;
      for (std::size_t i = 0; i < K; ++i) {
        sum += e[l0 + i];
        psi += g == 0 ? 1.0 - e[i] * e[i] : e[i];
      }
      const double phi = g == 1 && c.equal ? e[K] : 1.0;
      EXPECT_NEAR(rho[g], 1.0 - psi / (phi * sum * sum + psi), 6e-4) << g + 1;
    }
  }
}

// Three groups (bfi_a in thirds of 900, 900 and 909 cases), the loadings
// equal: each later group equates its first two thresholds of every item
// with group 1's. pairwise_three_group_reference.py (plain Python, the
// same fit over three groups): T 182.971177 on 31 df, the independence
// model 3555.948601 on 30, and each group's estimates and standard errors
// as listed (group 1's loadings; a later group's error variances, factor
// variance, factor mean and loadings).
struct ThreeGroupFit {
  std::vector<double> est1, se1, est2, se2, est3, se3;
};
const ThreeGroupFit kThirds = {
    {-0.4505164, 0.7363657, 0.7765688, 0.5282686, 0.6737919},
    {0.0263646, 0.0198654, 0.0192869, 0.0226025, 0.0197400},
    {0.6550214, 0.5005729, 0.2210184, 0.8083043, 0.5082237, 1.0373163, -0.1397605, -0.4505164, 0.7363657,
     0.7765688, 0.5282686, 0.6737919},
    {0.0853761, 0.0607555, 0.0344647, 0.0951316, 0.0610971, 0.1257400, 0.0936500, 0.0263646, 0.0198654,
     0.0192869, 0.0226025, 0.0197400},
    {0.8567659, 0.4500458, 0.2891027, 0.6796815, 0.4325764, 1.1230471, -0.0732701, -0.4505164, 0.7363657,
     0.7765688, 0.5282686, 0.6737919},
    {0.1149889, 0.0538767, 0.0461375, 0.0820477, 0.0547959, 0.1385864, 0.1004021, 0.0263646, 0.0198654,
     0.0192869, 0.0226025, 0.0197400},
};

TEST_F(SeveralGroupThresholdsRun, ThreeGroupsEquateTheirThresholdsWithTheFirst) {
  const std::vector<int> sizes{900, 900, 909};
  go(job(kCases[1], sizes), sizes);
  const std::string chi = last("  CHI-SQUARE = ");
  ASSERT_NE(chi, "");
  EXPECT_NEAR(std::atof(chi.substr(chi.find('=') + 1).c_str()), 182.971177, 1e-3);
  EXPECT_NE(chi.find("BASED ON      31 DEGREES OF FREEDOM"), std::string::npos) << chi;
  const std::string t0 = last("  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(std::atof(t0.substr(t0.find('=') + 1).c_str()), 3555.948601, 4e-3);
  EXPECT_NE(t0.find("ON    30 DEGREES OF FREEDOM"), std::string::npos) << t0;
  const std::vector<std::vector<double>> blocks = agls_blocks(tec_);
  ASSERT_EQ(blocks.size(), 3u);
  const std::vector<double>* est[3] = {&kThirds.est1, &kThirds.est2, &kThirds.est3};
  const std::vector<double>* se[3] = {&kThirds.se1, &kThirds.se2, &kThirds.se3};
  for (std::size_t g = 0; g < 3; ++g) {
    SCOPED_TRACE(g + 1);
    const std::size_t q = g == 0 ? 2 * K : est[g]->size(), skip = g == 0 ? K : 0;
    ASSERT_GE(blocks[g].size(), 2 * q);
    for (std::size_t k = 0; k < est[g]->size(); ++k) {
      EXPECT_NEAR(blocks[g][skip + k], (*est[g])[k], 2e-6) << k;
      EXPECT_NEAR(blocks[g][q + skip + k], (*se[g])[k], 1e-5 * (*se[g])[k]) << k;
    }
  }
}

// The steps of the simultaneous Wald process printed after `heading`: the
// parameter's label and the cumulative statistic.
struct WaldStep {
  std::string label;
  double cumulative;
};

std::vector<WaldStep> wald_steps(const std::vector<std::string>& out, const std::string& heading) {
  std::vector<WaldStep> steps;
  std::size_t k = 0;
  while (k < out.size() && out[k] != heading) ++k;
  for (; k < out.size(); ++k) {
    std::istringstream in(out[k]);
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    if (t.size() < 7 || t[0] != std::to_string(steps.size() + 1)) {
      if (!steps.empty()) break;
      continue;
    }
    std::string label = t[1];
    for (std::size_t w = 2; w + 5 < t.size(); ++w) label += " " + t[w];
    steps.push_back({label, std::atof(t[t.size() - 5].c_str())});
  }
  return steps;
}

// With /WTEST and /LMTEST in the last group the Wald tests are those of
// the model parameters, numbered over the run without the thresholds, on
// the block of the covariance of all estimates (the reference's (D' W D)^-1
// over every parameter, thresholds included, its model parameters' rows):
// the equality of each pair of like parameters across the groups (group 1's
// error variances, 1 - l^2 by its correlation structure, enter with their
// values and no variance of their own), and dropping parameters, of which
// only group 2's factor mean goes (kappa^2 / var kappa). Each process
// stops at its first significant increment: A's ninth equality step (l_5,
// 4.647) and both runs' second drop (psi_1, 63.811; psi_3, 82.933). The
// fit is as without the tests.
//
// The LM tests (SET=PEE: each group's ten error covariances; with the
// loadings equal also the five constraints) against
// lm_pairwise_threshold_reference.py (plain python: the reference's fit,
// the expanded model's D over every parameter, the thresholds included, by
// central differences, g = D' W e and I = D' W D with W the block c_g
// V_g^-1, each statistic g' I^-1 g over the free parameters with the
// tested ones added; a released equality a difference added to group 2's
// loading; the stepwise process over the univariately significant
// candidates). The test takes the information of the model's parameters
// with the thresholds profiled out under GCMCON's equalities; it printed
// its note, and the constraint rows on the information file were
// thresholds' rows. With SE=OBSERVED (B) the script's --observed: each
// group's weight of its pairwise likelihood's Hessian, the tests' form the
// same (the AGLS information D' W D).
struct LmExpected {
  std::map<std::string, double> univariate;
  std::vector<LmEntry> steps, released, released_steps;
};

const LmExpected kLmFree = {
    {{"1,E2,E1", 34.175217}, {"1,E3,E1", 4.586069},  {"1,E3,E2", 1.587008},  {"1,E4,E1", 1.712014},
     {"1,E4,E2", 3.170753},  {"1,E4,E3", 5.089805},  {"1,E5,E1", 6.771513},  {"1,E5,E2", 15.915396},
     {"1,E5,E3", 27.486710}, {"1,E5,E4", 2.363302},  {"2,E2,E1", 83.647883}, {"2,E3,E1", 0.720133},
     {"2,E3,E2", 41.128141}, {"2,E4,E1", 11.449412}, {"2,E4,E2", 14.312206}, {"2,E4,E3", 0.158329},
     {"2,E5,E1", 24.167129}, {"2,E5,E2", 2.951835},  {"2,E5,E3", 62.017034}, {"2,E5,E4", 5.916834}},
    {{"2,E2,E1", 83.647883},
     {"1,E2,E1", 117.955639},
     {"2,E4,E2", 132.413437},
     {"1,E4,E3", 144.758368},
     {"2,E3,E2", 149.078169}},
    {},
    {}};

const LmExpected kLmEqual = {
    {{"1,E2,E1", 28.335542}, {"1,E3,E1", 4.443967},  {"1,E3,E2", 0.729545},  {"1,E4,E1", 1.702445},
     {"1,E4,E2", 3.048143},  {"1,E4,E3", 2.230946},  {"1,E5,E1", 8.482788},  {"1,E5,E2", 18.357424},
     {"1,E5,E3", 24.452009}, {"1,E5,E4", 2.101096},  {"2,E2,E1", 87.372478}, {"2,E3,E1", 0.520491},
     {"2,E3,E2", 37.214521}, {"2,E4,E1", 11.204507}, {"2,E4,E2", 13.408885}, {"2,E4,E3", 0.053701},
     {"2,E5,E1", 21.955561}, {"2,E5,E2", 0.884005},  {"2,E5,E3", 44.658878}, {"2,E5,E4", 5.726230}},
    {{"2,E2,E1", 87.372478},
     {"1,E2,E1", 120.952005},
     {"2,E4,E2", 134.402375},
     {"1,E5,E2", 141.368287},
     {"1,E5,E1", 147.336230},
     {"2,E5,E1", 151.640141}},
    // The constraints (1,Vi,F1) = (2,Vi,F1), i = 1..5; the fifth
    // released with the others leaves group 2's factor unscaled and
    // cannot enter.
    {{"CONSTR: 1", 1.942790},
     {"CONSTR: 2", 0.608748},
     {"CONSTR: 3", 2.634486},
     {"CONSTR: 4", 1.015828},
     {"CONSTR: 5", 1.018503}},
    {{"CONSTR: 3", 2.634486}, {"CONSTR: 4", 4.984416}, {"CONSTR: 1", 5.990140}, {"CONSTR: 2", 5.995409}}};

// B with SE=OBSERVED: the weights of each group's pairwise likelihood's
// Hessian (the script's --observed), the test's form unchanged.
const LmExpected kLmObserved = {
    {{"1,E2,E1", 13.008926}, {"1,E3,E1", 1.264045}, {"1,E3,E2", 0.521479},  {"1,E4,E1", 1.593983},
     {"1,E4,E2", 1.578411},  {"1,E4,E3", 0.655928}, {"1,E5,E1", 4.722014},  {"1,E5,E2", 10.184928},
     {"1,E5,E3", 11.927280}, {"1,E5,E4", 1.525115}, {"2,E2,E1", 43.996121}, {"2,E3,E1", 0.013669},
     {"2,E3,E2", 17.977580}, {"2,E4,E1", 8.391770}, {"2,E4,E2", 8.572345},  {"2,E4,E3", 0.055990},
     {"2,E5,E1", 9.076390},  {"2,E5,E2", 0.160582}, {"2,E5,E3", 17.913301}, {"2,E5,E4", 3.339000}},
    {{"2,E2,E1", 43.996121}, {"1,E2,E1", 61.571870}, {"2,E4,E2", 71.593598}, {"1,E5,E2", 75.891796}},
    {{"CONSTR: 1", 1.048654},
     {"CONSTR: 2", 0.885297},
     {"CONSTR: 3", 1.655308},
     {"CONSTR: 4", 0.928572},
     {"CONSTR: 5", 0.363430}},
    {{"CONSTR: 3", 1.655308}, {"CONSTR: 4", 3.530065}, {"CONSTR: 1", 3.995790}, {"CONSTR: 2", 4.029223}}};

void expect_entries(const std::vector<LmEntry>& got, const std::vector<LmEntry>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].label, want[k].label) << k;
    EXPECT_NEAR(got[k].chi, want[k].chi, 6e-4) << k;
  }
}

TEST_F(SeveralGroupThresholdsRun, WaldAndLmTestsOfTheModelParameters) {
  struct Expected {
    const Case& c;
    const char* wtest;
    std::vector<WaldStep> equality, dropping;
    const LmExpected& lm;
  };
  const std::vector<WaldStep> free_loadings = {{"V3,F1", 0.043336}, {"E2,E2", 0.079107}, {"V4,F1", 0.138555},
                                               {"E4,E4", 0.216114}, {"E5,E5", 1.536646}, {"E1,E1", 3.314085},
                                               {"V1,F1", 5.662015}, {"V2,F1", 9.452036}};
  const Expected expected[] = {
      {kCases[0], "/WTEST\n", free_loadings, {{"2, F1,V999", 0.618958}}, kLmFree},
      {kCases[1],
       "/WTEST\n",
       {{"E4,E4", 0.003239}, {"E2,E2", 0.025387}, {"E1,E1", 1.076936}, {"E5,E5", 2.418470}},
       {{"2, F1,V999", 0.062778}},
       kLmEqual},
      // pairwise_two_group_reference.py --observed's Wald tests of that fit.
      {kCases[3],
       "/WTEST\n",
       {{"E4,E4", 0.005320}, {"E5,E5", 0.027856}, {"E2,E2", 0.155984}, {"E1,E1", 2.019838}},
       {{"2, F1,V999", 0.065129}},
       kLmObserved},
      // The a priori process numbers group 2's parameters after group 1's
      // ten: psi_1, then with l2_1.
      {kCases[0],
       "/WTEST\n APRIORI=(2,V1,F1),(2,E1,E1);\n",
       free_loadings,
       {{"2, E1,E1", 64.134568}, {"2, V1,F1", 140.396188}},
       kLmFree},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(std::string(e.c.name) + " " + e.wtest);
    std::string text = job(e.c);
    const std::size_t at = text.rfind("/TECHNICAL");
    text.insert(at, std::string("/LMTEST\n SET=PEE;\n") + e.wtest);
    go(text);
    EXPECT_EQ(last(" *** NOTE *** THE WALD TEST FOR THIS METHOD IS NOT AVAILABLE IN THIS VERSION."), "");
    EXPECT_EQ(
        last(" *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS METHOD IS NOT AVAILABLE IN THIS VERSION."),
        "");
    const std::string chi = last("  CHI-SQUARE = ");
    ASSERT_NE(chi, "");
    EXPECT_NEAR(std::atof(chi.substr(chi.find('=') + 1).c_str()), e.c.statistic, 1e-3);
    for (const auto& [heading, want] :
         {std::pair{"  WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)", &e.equality},
          std::pair{"  WALD TEST (FOR DROPPING PARAMETERS)", &e.dropping}}) {
      SCOPED_TRACE(heading);
      const std::vector<WaldStep> got = wald_steps(out_, heading);
      ASSERT_EQ(got.size(), want->size());
      for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].label, (*want)[k].label);
        EXPECT_NEAR(got[k].cumulative, (*want)[k].cumulative, 6e-4);
      }
    }
    const std::map<std::string, double> univariate = lm_univariate(out_);
    EXPECT_EQ(univariate.size(), e.lm.univariate.size() + (e.c.equal ? 1 : 2));  // and each fixed D1,D1
    for (const auto& [label, chi] : e.lm.univariate) {
      SCOPED_TRACE(label);
      ASSERT_EQ(univariate.count(label), 1u);
      EXPECT_NEAR(univariate.at(label), chi, 6e-4);
    }
    expect_entries(lm_steps(out_), e.lm.steps);
    expect_entries(lm_constraints(out_), e.lm.released);
    expect_entries(lm_constraint_steps(out_), e.lm.released_steps);
  }
}

}  // namespace
}  // namespace zav
