// Several groups on the thresholds route: each group's share of the
// distribution-free function over its correlations and thresholds, against
// the two-group fits of pairwise_two_group_reference.py (plain Python, bfi_a
// in halves of 1354 and 1355 cases): A, the loadings free in each group
// and group 2's factor variance 1; B, the loadings equal and that variance
// free; D, B with group 2's /TCONSTRAINTS (T2,3) - (T3,3) = 0 in its
// pairwise likelihood and on its thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "engine/driver/job_fixture.h"
#include "estimation/estimation_kernel.h"
#include "estimation/several_group_robust.h"
#include "estimation/threshold_route.h"
#include "model/model.h"

namespace zav {
namespace {

constexpr int K = 5, C = 6, T = K * (C - 1);

// A reference fit: group 1's loadings and thresholds, group 2's loadings
// (those of group 1 when equal), kappa, phi, the error variances and the
// free thresholds 3..5 of every item (its first two are group 1's).
struct Fit {
  const char* name;
  bool equal;  // loadings equal across groups, phi free; else phi = 1
  double statistic;
  double l1[K], tau1[T], l2[K], kappa, phi, psi[K], tau2[K * 3];
  bool tie = false;  // group 2's /TCONSTRAINTS (T2,3) - (T3,3) = 0
};

const Fit kFits[] = {
    {"A",
     false,
     154.962245,
     {-0.4390550, 0.7189803, 0.8095269, 0.5337850, 0.6716500},
     {-0.4498845, 0.3648608,  0.8044492,  1.2984025,  1.9857555,  -2.1694735, -1.5821684,
      -1.2232328, -0.5004905, 0.4845045,  -1.7715483, -1.2698911, -0.9712352, -0.3454062,
      0.5625296,  -1.6661982, -1.1498738, -0.8544732, -0.3568529, 0.2518851,  -2.0220247,
      -1.3780515, -0.9392311, -0.2651857, 0.6992127},
     {-0.5496284, 0.7944533, 0.7985377, 0.5192220, 0.7363350},
     -0.0608813,
     1.0,
     {0.9695724, 0.4705131, 0.2739540, 0.6846270, 0.4884753},
     {0.8227366, 1.3607523, 2.0436156, -1.2305014, -0.4908862, 0.5025210, -0.8972155, -0.3177768, 0.5804688,
      -0.8934902, -0.4030850, 0.1936884, -0.9417764, -0.2762847, 0.6174767}},
    {"B",
     true,
     161.061614,
     {-0.4623378, 0.7282513, 0.7968218, 0.5207103, 0.6783665},
     {-0.4485074, 0.3443477,  0.7868428,  1.2781218,  1.9607925,  -2.1465943, -1.5620024,
      -1.2138822, -0.4977755, 0.4821754,  -1.8023650, -1.2899666, -0.9819074, -0.3467268,
      0.5685832,  -1.6917860, -1.1630942, -0.8627238, -0.3590300, 0.2523538,  -2.0061715,
      -1.3623739, -0.9326836, -0.2622590, 0.6983221},
     {-0.4623378, 0.7282513, 0.7968218, 0.5207103, 0.6783665},
     -0.0203773,
     1.1606558,
     {0.8855797, 0.4770295, 0.2925743, 0.7329863, 0.4991004},
     {0.7755560, 1.2842884, 1.9330923, -1.2035468, -0.4606906, 0.5364250, -0.9077680, -0.2996940, 0.6486909,
      -0.9021030, -0.3954730, 0.2245767, -0.9167049, -0.2459698, 0.6521614}},
    {"D",
     true,
     184.784139,
     {-0.4681972, 0.7316661, 0.7956387, 0.5214112, 0.6762072},
     {-0.4501580, 0.3405138,  0.7834873,  1.2722083,  1.9471775,  -2.0767629, -1.4716520,
      -1.1721114, -0.4871948, 0.4819039,  -1.8474486, -1.3505202, -1.0159871, -0.3592937,
      0.5658885,  -1.6906267, -1.1618750, -0.8628237, -0.3584861, 0.2509141,  -2.0115825,
      -1.3653647, -0.9357862, -0.2646535, 0.6950814},
     {-0.4681972, 0.7316661, 0.7956387, 0.5214112, 0.6762072},
     -0.0178518,
     1.1605431,
     {0.8736669, 0.4480948, 0.3179634, 0.7328189, 0.5018652},
     {0.7722403, 1.2792574, 1.9227981, -1.0364619, -0.3977740, 0.5509344, -1.0364619, -0.3471457, 0.6442350,
      -0.9008345, -0.3948555, 0.2253265, -0.9201265, -0.2479935, 0.6521349},
     true},
};

std::size_t packed(int i, int j) {  // 1-based, either order
  if (i < j) std::swap(i, j);
  return static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1;
}

// Where an item's values lie among the group's free parameters (0-based,
// -1 when fixed): its error variance, its loading; the factor's V999 path
// and disturbance variance.
struct Places {
  int psi[K], lambda[K], kappa = -1, phi = -1;
};

Places places(Run& run, const EstimationArrays& a) {
  const BWVarsRecord& b = run.BWVARS;
  Places p{};
  const int beta0 = b.NFPHI + b.NFGAM, gamma0 = b.NFPHI;
  int f = 0;
  for (int k = 1; k <= K; ++k) {
    int d = 0;
    for (int r = 1; r <= b.NDV; ++r)
      if (std::abs(b.DVLIST[r - 1]) == b.CategoricalList[k - 1]) d = r;
    const int e = GETED(run, d, a.ISG, b.M, b.N);
    p.psi[k - 1] = a.ISP[packed(e, e)] - 1;
    for (int c = b.NDV + 1; c <= b.M; ++c)
      if (a.ISB[static_cast<std::size_t>(c - 1) * b.M + (d - 1)] != 0) f = c;
    const int code = a.ISB[static_cast<std::size_t>(f - 1) * b.M + (d - 1)];
    p.lambda[k - 1] = code > 0 ? beta0 + code - 1 : -1;
  }
  const int kc = a.ISG[static_cast<std::size_t>(b.NIV - 1) * b.M + (f - 1)];
  p.kappa = kc > 0 ? gamma0 + kc - 1 : -1;
  const int dist = GETED(run, f, a.ISG, b.M, b.N);
  p.phi = a.ISP[packed(dist, dist)] - 1;
  return p;
}

// The share of each group at a fit's estimates, with the gradient.
struct Share {
  double value = 0.0;
  std::vector<double> h, CE, tau, sample;
  Places at{};
  double n = 0.0;
};

// The job: group 2's factor has a free mean and, with the loadings equal,
// a free variance; every error variance is free (group 1's are functions
// of its loadings, its correlation structure's).
std::string job(const Fit& fit) {
  std::string model;
  for (int g = 1; g <= 2; ++g) {
    model += "/TITLE\n BFI\n/SPECIFICATIONS\n DATA='g" + std::to_string(g) +
             ".dat'; VARIABLES=6; CASES=" + (g == 1 ? "1354" : "1355") +
             ";\n MATRIX=RAW; METHOD=AGLS; ANALYSIS=CM;" + (g == 1 ? " GROUPS=2;" : "") +
             "\n CATEGORY=V1 TO V5; GCM;\n/EQUATIONS\n";
    for (int i = 1; i <= K; ++i) model += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
    model += g == 1 ? " F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;\n" : " F1 = *V999 + D1;\n/VARIANCES\n D1 = ";
    if (g == 2) model += fit.equal ? "*;\n" : "1;\n";
    model += " E1 TO E5 = *;\n";
    if (g == 2 && fit.tie)
      model += "/TCONSTRAINTS\n (T2,3) - (T3,3) = 0;\n/THRESHOLDS\n T2,3 = -1.05*; T3,3 = -1.05*;\n";
    model += "/TECHNICAL\n CONVERGENCE=0.00000001;\n/END\n";
  }
  return model;
}

// Each group's share at the fit's estimates (stored values: Beta as
// I - B, so minus the loadings).
std::vector<Share> shares_at(const Fit& fit, std::vector<std::string>& problems) {
  testing::JobRun t("");
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
  std::string line, half[2];
  for (int k = 0; std::getline(in, line); ++k) half[k < 1354 ? 0 : 1] += line + "\n";
  t.write("g1.dat", half[0]);
  t.write("g2.dat", half[1]);
  t.write("m.zav", job(fit));
  std::vector<Share> shares(2);
  t.svc().SAVE3G = [&](zav::Run& run, EstimationArrays& all, std::vector<EstimationArrays>& groups) {
    if (run.IndependencePass || groups.size() < 2) return;
    int f0 = 0;
    for (int g = 1; g <= 2; ++g) {
      EstimationArrays& a = groups[static_cast<std::size_t>(g - 1)];
      make_group_current(run, g);
      const BWVarsRecord& b = run.BWVARS;
      Share& s = shares[static_cast<std::size_t>(g - 1)];
      s.n = b.NCASES;
      s.sample.assign(T, 0.0);
      std::vector<std::int32_t> counts;
      if (a.FourthMoments == nullptr ||
          !group_threshold_start(run, b.NV, a.S, a.FourthMoments, s.sample.data(), counts)) {
        problems.push_back("no start in group " + std::to_string(g));
        return;
      }
      const int n = b.NV2 - 1 + T;
      if (!sweep_threshold_block(run, b.NV, n, a.FourthMoments)) {
        problems.push_back("block not swept in group " + std::to_string(g));
        return;
      }
      s.at = places(run, a);
      s.CE.assign(static_cast<std::size_t>(b.NFREE), 0.0);
      for (int k = 0; k < K; ++k) {
        const double l = g == 1 ? fit.l1[k] : fit.l2[k];
        s.CE[static_cast<std::size_t>(s.at.lambda[k])] = -l;
        s.CE[static_cast<std::size_t>(s.at.psi[k])] = g == 1 ? 1.0 - l * l : fit.psi[k];
      }
      if (g == 2) {
        s.CE[static_cast<std::size_t>(s.at.kappa)] = fit.kappa;
        if (s.at.phi >= 0) s.CE[static_cast<std::size_t>(s.at.phi)] = fit.phi;
      }
      s.tau.assign(fit.tau1, fit.tau1 + T);
      if (g == 2)
        for (int k = 0; k < K; ++k)
          for (int c = 3; c < C; ++c)
            s.tau[static_cast<std::size_t>(k * (C - 1) + c - 1)] = fit.tau2[k * 3 + c - 3];
      std::vector<double> cnu(static_cast<std::size_t>(b.N * b.M)), binv(static_cast<std::size_t>(b.M * b.M)),
          wn(static_cast<std::size_t>(b.N) + 1);
      std::vector<std::int32_t> iwork(static_cast<std::size_t>(b.M) + 1), status(b.NFREE + T, 20);
      std::vector<int> KD(static_cast<std::size_t>(b.NV + b.NCONST + b.NFREE + T) + 2);
      GroupModel gm{a.ISP,       a.ISG,     a.ISB,       s.CE.data(), all.CE + run.RunTotals.JLPGB + f0,
                    a.NPRH,      a.IPP,     a.NGC,       a.LPGC,      cnu.data(),
                    binv.data(), wn.data(), iwork.data()};
      f0 += b.NFIXED;
      s.h.assign(static_cast<std::size_t>(b.NFREE + T), 0.0);
      GroupThresholdTerms x;
      x.g = &gm;
      x.KD = KD.data();
      x.S = a.S;
      x.swept = a.FourthMoments;
      x.tau = s.tau.data();
      x.sample = s.sample.data();
      x.counts = counts.data();
      x.status = status.data();
      x.h = s.h.data();
      if (!group_threshold_terms(run, x)) {
        problems.push_back("no terms in group " + std::to_string(g));
        return;
      }
      s.value = x.value;
      // The gradient is minus o = 0.5 times the function's central
      // differences in every stored value but group 1's error variances,
      // which its correlation structure derives.
      std::vector<double> h(s.h.size());
      for (int c = 0; c < b.NFREE + T; ++c) {
        const bool derived = g == 1 && c < b.NFREE && status[static_cast<std::size_t>(c)] == 50;
        double& v =
            c < b.NFREE ? s.CE[static_cast<std::size_t>(c)] : s.tau[static_cast<std::size_t>(c - b.NFREE)];
        const double keep = v, step = 1e-5;
        double F[2];
        for (int side = 0; side < 2; ++side) {
          v = keep + (side == 0 ? step : -step);
          x.h = h.data();
          group_threshold_terms(run, x);
          F[side] = x.value;
        }
        v = keep;
        const double d = -0.5 * (F[0] - F[1]) / (2 * step);
        if (derived) continue;
        if (std::fabs(s.h[static_cast<std::size_t>(c)] - d) > 1e-5 * std::max(1.0, std::fabs(d)))
          problems.push_back("group " + std::to_string(g) + " parameter " + std::to_string(c + 1) + ": " +
                             std::to_string(s.h[static_cast<std::size_t>(c)]) + " against " +
                             std::to_string(d));
      }
    }
    make_group_current(run, 1);
  };
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(t.path("m.zav")).parent_path());
  t.go();
  std::filesystem::current_path(here);
  return shares;
}

// At the reference's estimates the groups' shares, weighted by n_g - 1,
// add up to its statistic (with the loadings' sign of the model, not of
// their stored values, in a later group's thresholds: 172.29 for A with
// it turned), and the gradient of the whole function with the
// loadings (B) and each item's first two thresholds (both) tied across
// groups vanishes: each tied pair's sum and every other entry is at most
// what the reference's seven printed decimals leave.
TEST(SeveralGroupThresholds, SharesAtTheReferenceEstimatesGiveItsStatistic) {
  for (const Fit& fit : kFits) {
    SCOPED_TRACE(fit.name);
    std::vector<std::string> problems;
    const std::vector<Share> s = shares_at(fit, problems);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    if (!problems.empty()) continue;
    const double statistic = (s[0].n - 1.0) * s[0].value + (s[1].n - 1.0) * s[1].value;
    EXPECT_NEAR(statistic, fit.statistic, 1e-5 * fit.statistic);
    // dT = sum_g (n_g - 1) dF_g = -2 sum_g (n_g - 1) h_g.
    auto grad = [&](int g, int c) { return -2.0 * (s[g].n - 1.0) * s[g].h[static_cast<std::size_t>(c)]; };
    const int P1 = static_cast<int>(s[0].CE.size()), P2 = static_cast<int>(s[1].CE.size());
    std::vector<double> tied;
    for (int k = 0; k < K; ++k) {
      const int l1 = s[0].at.lambda[k], l2 = s[1].at.lambda[k];
      if (fit.equal) {
        tied.push_back(grad(0, l1) + grad(1, l2));
      } else {
        tied.push_back(grad(0, l1));
        tied.push_back(grad(1, l2));
      }
      tied.push_back(grad(1, s[1].at.psi[k]));
      for (int c = 1; c < C; ++c) {
        const int r = k * (C - 1) + c - 1;
        if (c <= 2) {
          tied.push_back(grad(0, P1 + r) + grad(1, P2 + r));
        } else {
          tied.push_back(grad(0, P1 + r));
          // D: group 2's (T3,3) is its (T2,3).
          if (fit.tie && r == 2 * (C - 1) + 2) continue;
          tied.push_back(grad(1, P2 + r) + (fit.tie && r == C - 1 + 2 ? grad(1, P2 + r + C - 1) : 0.0));
        }
      }
    }
    tied.push_back(grad(1, s[1].at.kappa));
    if (fit.equal) tied.push_back(grad(1, s[1].at.phi));
    for (std::size_t i = 0; i < tied.size(); ++i) EXPECT_LT(std::fabs(tied[i]), 0.01) << i;
  }
}

}  // namespace
}  // namespace zav
