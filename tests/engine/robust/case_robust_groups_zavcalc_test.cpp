// Case-robust weighting of several groups: the hs9 halves (hs9_odd.dat,
// hs9_even.dat) as two groups, each with its own CROBUST= or HU= in its
// /SPECIFICATIONS. CROBUST=100 and HU=0.0001 leave every case weight of
// either half at 1 (the report says so for both groups), so the estimates
// are the ordinary ML fit's and each group's Gamma_w is its Gamma_N
// (n/(n - 1))^2. Expected values: case_robust_groups_reference.py (plain
// python, beside this file, at the independent program's estimates of
// hs9_halves.estimates.csv and hs9_halves_gvf.estimates.csv):
// - the halves fitted without constraints (group 2's factor variances 1):
//   T 113.249727 on 48 df, tr(U Gamma_w) 49.782906, scaled 109.193845;
//   mean- and variance-adjusted 79.454892 on 35 df and residual-based
//   143.358694 (the sums of the groups' traces and statistics);
// - the loadings equal across the halves (SET = GVF): T 115.052856 on 54
//   df, tr(U Gamma_w) 55.968398, scaled 111.006468; the constraints join
//   the groups' blocks of M, so the adjusted statistic takes U's blocks
//   between the groups (U_gh = delta_gh V_g - sqrt(n'_g n'_h) C_g' I^-1_gh
//   C_h): 78.223112 on 38 df, and the residual-based statistic is the
//   run's over its parameters, sum_g n'_g e_g'G_g e_g - h'J^-1 h with G_g =
//   Gamma_w,g^-1: 150.091988;
// - the robust standard errors Cov = I^-1 (sum n'_g^2 / n_g c' Gamma_w c)
//   I^-1, the robust moments' covariance Gamma_w / n_g (the one-group
//   route's divisor N); without constraints each half's are its one-group
//   Satorra-Zavezed errors times sqrt(n/(n - 1)).
// By LS (case_robust_ls_reference.py halves: each half's LS fit, the
// printed normal-theory chi-square, U in its metric, the sandwich in the
// LS weight): T 110.210943, scaled 102.828791, adjusted 72.322609 on 34
// df, residual-based 134.717675.
// By GLS (A = S^-1, at the script's GLS fit of each half, chi-square
// 102.891620) the statistics of the halves without constraints: scaled
// 100.335424, adjusted 78.610343 on 38 df, residual-based 143.739985.
// Under HU the halves' moments are S (n - 1)/(n kappa_9): ML's scale
// invariance leaves T, and the per-group scaling of Gamma and U leaves the
// three statistics, at CR's values (the standard errors move with the
// estimates' scale and are not checked there).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

// Group 1's (V2,F1) squared equal to group 2's (V3,F1) squared.
const char* const kCrossGroupConstraint =
    "/DEFINE\n P2=(1,V2,F1); P3=(2,V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n";

struct GroupsCase {
  const char* name;
  const char* method;
  const char* weighting;
  bool equal_loadings;
  double T, scaled;
  double adjusted;
  int adjusted_df;
  double residual;
  // The script's order: loadings, group 2's factor variances (equal
  // loadings), error variances, factor covariances; empty: not checked.
  std::vector<double> se1, se2;
};

class CaseRobustGroups : public HalvesRun, public ::testing::WithParamInterface<GroupsCase> {};

TEST_P(CaseRobustGroups, EachGroupsWeightsJoinIntoTheRunsStatistics) {
  const GroupsCase& c = GetParam();
  const auto out = run_halves(c.method, c.weighting, c.equal_loadings);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
  const int first = find_line(out, "   CASE ROBUST WEIGHTS FOR ALL CASES ARE 1.0.");
  ASSERT_GE(first, 0);
  EXPECT_GE(find_line(out, "   CASE ROBUST WEIGHTS FOR ALL CASES ARE 1.0.", first + 1), 0);
  EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="), 0);

  const auto zvi = lines("m.zvi");
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  const std::vector<double>& s = stats.back();
  ASSERT_GE(s.size(), 73u);
  EXPECT_NEAR(s[1], c.T, 1e-4 * c.T);
  EXPECT_NEAR(s[53], c.scaled, 1e-4 * c.scaled);
  EXPECT_NEAR(s[72], c.adjusted, 1e-4 * c.adjusted);
  EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
  const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(at, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);

  if (c.se1.empty()) return;
  const auto se = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 2u);
  const std::vector<double>* want[] = {&c.se1, &c.se2};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const auto order = engine_order(c.equal_loadings && g == 1);
    ASSERT_EQ(se[g].size(), order.size());
    ASSERT_EQ(want[g]->size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      const double w = (*want[g])[order[k]];
      EXPECT_NEAR(se[g][k], w, 1e-4 * w) << k;
    }
  }
}

// The loadings equal across the halves (SET = GVF) under CROBUST=100 by
// LS, the elliptical methods and AGLS (after ML): U takes a weight other
// than the fit's M (the normal-theory metric of LS's printed chi-square,
// the pass's own weight otherwise), so its inverse information is the
// run's in that weight, joined by the constraints, and its blocks between
// the halves enter tr((U Gamma_w)^2). Expected values:
// elliptical_robust_groups_reference.py ls|els|egls|erls|agls gvf crobust
// (plain python: the joined fit by Gauss-Newton, the traces of U_gh =
// delta_gh V_g - sqrt(n'_g n'_h) C_g' I_V^-1_gh C_h, the residual-based
// statistic over the run's parameters, the sandwich in the fit's weight
// with Gamma_w,g / n_g). LS's and ELS's T is the engine's normal-theory
// statistic: only their ratios to T are checked. Standard errors in the
// script's order (loadings, group 2's factor variances, error variances,
// factor covariances).
// The Nonlinear cases fit the halves' own models (every factor variance 1)
// under the constraint optimizer's P2*P2-P3*P3=0 (group 1's (V2,F1),
// group 2's (V3,F1)): its row linearised at the estimates joins the
// groups, M = I^-1 - I^-1 c (c'I^-1 c)^-1 c'I^-1 in the fit's weight (for
// LS U's inverse information the same of I_V), the residual-based
// statistic over the directions c'd = 0, 49 df. Expected values:
// elliptical_robust_groups_reference.py ls|els|egls|erls|agls nonlinear
// crobust (its fit solves the bordered Gauss-Newton system). The
// NonlinearHu cases the same under HU=0.0001, every Huber weight 1:
// elliptical_robust_groups_reference.py els|egls|erls|agls nonlinear huber
// (each half's Huber moments S (n - 1) / (n kappa_h) and Gamma_h =
// Gamma_N / kappa_h^2 in the traces and the sandwich, the AGLS weight the
// data pass's Gamma_N^-1, the elliptical kappa Mardia's in the Huber
// covariance).
struct JoinedCase {
  const char* name;
  const char* methods;
  double T;  // 0: not checked
  double scaled_ratio, adjusted_ratio;
  int adjusted_df;
  double residual;
  std::vector<double> se1, se2;
  bool nonlinear = false;
  const char* weighting = "CROBUST=100,1.25;";
};

class CaseRobustJoined : public HalvesRun, public ::testing::WithParamInterface<JoinedCase> {};

TEST_P(CaseRobustJoined, TheConstraintsJoinTheInverseInformationOfUsWeight) {
  const JoinedCase& c = GetParam();
  const std::string weighting = c.weighting;
  const auto out = c.nonlinear
                       ? run_halves(c.methods, weighting + " NONLINEAR;", false, kCrossGroupConstraint)
                       : run_halves(c.methods, weighting, true);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
  const std::string methods = c.methods;
  const std::string last = methods.substr(methods.rfind(',') + 1);
  const int pass = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + last);
  ASSERT_GE(pass, 0);
  EXPECT_GT(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =", pass), pass);
  const auto zvi = lines("m.zvi");
  const RunRecords r = run_records(zvi);
  ASSERT_GE(r.stats.size(), 73u);
  const std::vector<double>& s = r.stats;
  if (c.T > 0.0) {
    EXPECT_NEAR(s[1], c.T, 1e-4 * c.T);
  }
  EXPECT_NEAR(s[53] / s[1], c.scaled_ratio, 1e-4 * c.scaled_ratio);
  EXPECT_NEAR(s[72] / s[1], c.adjusted_ratio, 1e-4 * c.adjusted_ratio);
  EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
  const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE", pass);
  ASSERT_GE(at, 0);
  EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(at)]).at(1)), c.adjusted_df);
  ASSERT_GE(r.se.size(), 2u);
  const std::vector<double>* want[] = {&c.se1, &c.se2};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::vector<double>& got = r.se[r.se.size() - 2 + g];
    const auto order = engine_order(!c.nonlinear && g == 1);
    ASSERT_EQ(got.size(), order.size());
    ASSERT_EQ(want[g]->size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      const double w = (*want[g])[order[k]];
      EXPECT_NEAR(got[k], w, 1e-4 * w) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseRobustJoined,
    ::testing::Values(
        JoinedCase{
            "Ls",
            "LS",
            0.0,
            0.94119251,
            0.65537440,
            38,
            142.38628652,
            {0.12081890, 0.09310041, 0.08863655, 0.07266865, 0.07430145, 0.07344373, 0.07739525,
             0.07032537, 0.09825456, 0.20428654, 0.17493484, 0.12156174, 0.08420259, 0.10825399,
             0.08511355, 0.12408466, 0.07764102, 0.13916533, 0.09462996, 0.09329441, 0.09550473},
            {0.12081890, 0.09310041, 0.08863655, 0.07266865, 0.07430145, 0.07344373, 0.07739525, 0.07032537,
             0.09825456, 0.18198196, 0.14246279, 0.29116091, 0.21091363, 0.15316517, 0.10956013, 0.08937092,
             0.10349046, 0.10291815, 0.10587112, 0.15127820, 0.15643497, 0.10894381, 0.14116908, 0.11998622}},
        JoinedCase{
            "Els",
            "ELS",
            0.0,
            1.09719367,
            0.49059948,
            24,
            142.36610850,
            {0.12094418, 0.09335418, 0.08887512, 0.07271648, 0.07425413, 0.07337812, 0.07790978,
             0.07032996, 0.09847029, 0.20424516, 0.17478667, 0.12137380, 0.08360060, 0.10739493,
             0.08361199, 0.12406488, 0.07721849, 0.13894252, 0.09467050, 0.09332187, 0.09553137},
            {0.12094418, 0.09335418, 0.08887512, 0.07271648, 0.07425413, 0.07337812, 0.07790978, 0.07032996,
             0.09847029, 0.18199135, 0.14246784, 0.29117669, 0.21185706, 0.15348777, 0.10982790, 0.09011992,
             0.10450784, 0.10394348, 0.10659660, 0.15185090, 0.15813320, 0.10895008, 0.14108048, 0.11997148}},
        JoinedCase{
            "Egls",
            "EGLS",
            103.45994224,
            0.99297359,
            0.76082482,
            41,
            148.98454534,
            {0.11194099, 0.08669701, 0.08416803, 0.07031301, 0.07284844, 0.06684455, 0.06893719,
             0.06282760, 0.06698406, 0.13246213, 0.14953578, 0.10028412, 0.06321996, 0.06491134,
             0.04907943, 0.10238828, 0.06638240, 0.09470067, 0.10910494, 0.10292159, 0.09539339},
            {0.11194099, 0.08669701, 0.08416803, 0.07031301, 0.07284844, 0.06684455, 0.06893719, 0.06282760,
             0.06698406, 0.31781919, 0.14240197, 0.25452131, 0.15778253, 0.12352866, 0.09680731, 0.06174738,
             0.06826354, 0.07195370, 0.08436161, 0.10738683, 0.07884543, 0.14591096, 0.19251825, 0.12202867}},
        JoinedCase{
            "Erls",
            "ERLS",
            106.11577614,
            0.98398024,
            0.69323901,
            38,
            150.11988838,
            {0.10884487, 0.09173565, 0.08348624, 0.07241338, 0.07311401, 0.06807974, 0.06910163,
             0.06670699, 0.07182540, 0.15959891, 0.16413903, 0.11310837, 0.07257240, 0.07738803,
             0.05798328, 0.11787700, 0.07002366, 0.10294000, 0.09132502, 0.09059349, 0.09591296},
            {0.10884487, 0.09173565, 0.08348624, 0.07241338, 0.07311401, 0.06807974, 0.06910163, 0.06670699,
             0.07182540, 0.19458785, 0.14322540, 0.28021532, 0.17898709, 0.14411901, 0.10424782, 0.06215754,
             0.07744067, 0.07306130, 0.08765553, 0.12269376, 0.08689531, 0.11537558, 0.14895554, 0.12104251}},
        JoinedCase{
            "Agls",
            "ML,AGLS",
            149.83202686,
            0.98675515,
            0.98675515,
            54,
            147.84741504,
            {0.08497960, 0.06242850, 0.06563704, 0.05824762, 0.06128413, 0.05258672, 0.05622886,
             0.05036347, 0.05600496, 0.10276844, 0.13580779, 0.08854763, 0.05582474, 0.05670682,
             0.04127865, 0.08703894, 0.05644341, 0.07604698, 0.07371819, 0.07558489, 0.07194548},
            {0.08497960, 0.06242850, 0.06563704, 0.05824762, 0.06128413, 0.05258672, 0.05622886, 0.05036347,
             0.05600496, 0.25059638, 0.11784187, 0.18168036, 0.13695437, 0.10114821, 0.08913420, 0.05575276,
             0.06113550, 0.06394611, 0.07186252, 0.08470071, 0.07218760, 0.11221308, 0.14744535, 0.09851246}},
        JoinedCase{"NonlinearLs",
                   "LS",
                   0.0,
                   0.93578109,
                   0.65296772,
                   34,
                   137.90505472,
                   {0.15627671, 0.07545472, 0.11434231, 0.08016906, 0.08103296, 0.07995690, 0.11105585,
                    0.08439293, 0.12229343, 0.28099171, 0.17862456, 0.13557388, 0.08674212, 0.10486980,
                    0.06145094, 0.13653374, 0.07948149, 0.16393041, 0.09768594, 0.09565748, 0.09677236},
                   {0.14564346, 0.09032481, 0.07545472, 0.09512601, 0.08100361, 0.09998905, 0.10876123,
                    0.11849965, 0.08663103, 0.22758826, 0.14834388, 0.11971298, 0.08354434, 0.09671188,
                    0.08204562, 0.09432986, 0.15091871, 0.14898608, 0.11443406, 0.11513991, 0.11371240},
                   true},
        JoinedCase{"NonlinearEls",
                   "ELS",
                   0.0,
                   1.20642887,
                   0.56196387,
                   23,
                   137.89928821,
                   {0.15640574, 0.07604933, 0.11434847, 0.08016833, 0.08103353, 0.07995497, 0.11105537,
                    0.08439248, 0.12229072, 0.28154357, 0.17832664, 0.13557163, 0.08673896, 0.10486962,
                    0.06144976, 0.13653510, 0.07947950, 0.16392116, 0.09768254, 0.09565915, 0.09677266},
                   {0.14568292, 0.09032855, 0.07604933, 0.09512624, 0.08100265, 0.09998873, 0.10876173,
                    0.11850178, 0.08663386, 0.22765576, 0.14835092, 0.12045888, 0.08354346, 0.09671006,
                    0.08204630, 0.09433189, 0.15091831, 0.14899129, 0.11453317, 0.11527909, 0.11371211},
                   true},
        JoinedCase{"NonlinearEgls",
                   "EGLS",
                   101.54601838,
                   0.99886708,
                   0.78053042,
                   38,
                   150.44780944,
                   {0.14292317, 0.07080987, 0.10236121, 0.07807790, 0.07520818, 0.07122723, 0.09249280,
                    0.07631729, 0.08757682, 0.17475474, 0.15617113, 0.09838954, 0.06549584, 0.06963325,
                    0.04814789, 0.11624391, 0.07663101, 0.09268864, 0.12179888, 0.10812765, 0.09941772},
                   {0.13386117, 0.08959444, 0.07080987, 0.09479499, 0.08096081, 0.09561607, 0.09410582,
                    0.10434260, 0.06860918, 0.17799387, 0.12328247, 0.09770242, 0.06464399, 0.07492847,
                    0.07161080, 0.08470424, 0.10838006, 0.08025076, 0.12580044, 0.11871460, 0.11809398},
                   true},
        JoinedCase{"NonlinearErls",
                   "ERLS",
                   104.64976711,
                   0.98578099,
                   0.70875127,
                   35,
                   148.38885796,
                   {0.12756483, 0.06977905, 0.09749911, 0.08002219, 0.07543182, 0.07176828, 0.09381581,
                    0.08135983, 0.09335675, 0.18501954, 0.16660108, 0.11945295, 0.07523703, 0.08064035,
                    0.05648601, 0.13244063, 0.08481068, 0.10293650, 0.09290947, 0.09208070, 0.09589281},
                   {0.13387401, 0.08748425, 0.06977905, 0.09365829, 0.07996056, 0.09397099, 0.09789902,
                    0.10855612, 0.07176734, 0.20016239, 0.14288944, 0.10534934, 0.06596562, 0.08513174,
                    0.07383425, 0.08555286, 0.12285692, 0.09010190, 0.11106194, 0.10857404, 0.11556791},
                   true},
        JoinedCase{"NonlinearAgls",
                   "ML,AGLS",
                   147.57494988,
                   0.98675522,
                   0.98675521,
                   49,
                   145.62027030,
                   {0.09858502, 0.05341647, 0.07608281, 0.06510535, 0.06433413, 0.05994971, 0.07157062,
                    0.05675889, 0.07188536, 0.12530813, 0.13935036, 0.09287417, 0.06044432, 0.05609938,
                    0.04249133, 0.08797105, 0.05488002, 0.09349531, 0.06910962, 0.06741484, 0.07028754},
                   {0.10910978, 0.07729171, 0.05341647, 0.08645276, 0.07307484, 0.08635816, 0.08276668,
                    0.08696405, 0.05649639, 0.16024139, 0.10193829, 0.08792517, 0.05782337, 0.08556420,
                    0.06393082, 0.07192338, 0.09361981, 0.07363658, 0.09002353, 0.08665789, 0.10099616},
                   true},
        JoinedCase{"NonlinearHuEls",
                   "ELS",
                   0.00000000,
                   1.23888457,
                   0.57706790,
                   23,
                   137.89879784,
                   {0.15589042, 0.07579958, 0.11397101, 0.07990351, 0.08076587, 0.07969084, 0.11068853,
                    0.08411371, 0.12188673, 0.27969139, 0.17714924, 0.13467758, 0.08616682, 0.10417795,
                    0.06104445, 0.13563460, 0.07895527, 0.16283988, 0.09768259, 0.09565922, 0.09677267},
                   {0.14519817, 0.09002814, 0.07579958, 0.09480991, 0.08073329, 0.09965624, 0.10840006,
                    0.11810770, 0.08634575, 0.22614349, 0.14736584, 0.11966287, 0.08298877, 0.09606795,
                    0.08150154, 0.09370553, 0.14991627, 0.14800199, 0.11453301, 0.11527913, 0.11371211},
                   true,
                   "HU=0.0001;"},
        JoinedCase{"NonlinearHuEgls",
                   "EGLS",
                   99.75803131,
                   1.01238592,
                   0.79106056,
                   38,
                   150.44622573,
                   {0.14277704, 0.07073726, 0.10226707, 0.07804706, 0.07512247, 0.07115069, 0.09241975,
                    0.07625463, 0.08752543, 0.17352983, 0.15517722, 0.09784993, 0.06502127, 0.06918953,
                    0.04779519, 0.11546602, 0.07615103, 0.09202651, 0.12237433, 0.10863981, 0.09989290},
                   {0.13371836, 0.08948967, 0.07073726, 0.09465692, 0.08088545, 0.09548451, 0.09398464,
                    0.10421660, 0.06852856, 0.17677816, 0.12239153, 0.09710015, 0.06421392, 0.07441559,
                    0.07112579, 0.08418243, 0.10756797, 0.07972337, 0.12632901, 0.11921443, 0.11858850},
                   true,
                   "HU=0.0001;"},
        JoinedCase{"NonlinearHuErls",
                   "ERLS",
                   103.26837006,
                   0.99897125,
                   0.71823742,
                   35,
                   148.38841309,
                   {0.12714653, 0.06954902, 0.09716906, 0.07976285, 0.07518320, 0.07152403, 0.09351409,
                    0.08108367, 0.09303914, 0.18380094, 0.16551877, 0.11869385, 0.07474066, 0.08011219,
                    0.05610267, 0.13154766, 0.08425502, 0.10225627, 0.09290587, 0.09207668, 0.09588866},
                   {0.13342945, 0.08719524, 0.06954902, 0.09334504, 0.07970318, 0.09364927, 0.09757243,
                    0.10819573, 0.07152576, 0.19882635, 0.14193618, 0.10465722, 0.06553126, 0.08456252,
                    0.07334582, 0.08499229, 0.12204114, 0.08950560, 0.11106557, 0.10857783, 0.11557299},
                   true,
                   "HU=0.0001;"},
        JoinedCase{"NonlinearHuAgls",
                   "ML,AGLS",
                   145.62775022,
                   0.99994561,
                   0.99994561,
                   49,
                   145.61982995,
                   {0.09826032, 0.05323931, 0.07583180, 0.06489033, 0.06412166, 0.05975149, 0.07133424,
                    0.05657145, 0.07164769, 0.12448361, 0.13843104, 0.09226140, 0.06004570, 0.05572943,
                    0.04221103, 0.08739100, 0.05451809, 0.09287795, 0.06910976, 0.06741517, 0.07028745},
                   {0.10874690, 0.07703468, 0.05323931, 0.08616531, 0.07283184, 0.08607104, 0.08249147,
                    0.08667486, 0.05630854, 0.15917745, 0.10126146, 0.08734149, 0.05743945, 0.08499609,
                    0.06350634, 0.07144583, 0.09299821, 0.07314766, 0.09002350, 0.08665789, 0.10099617},
                   true,
                   "HU=0.0001;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every factor variance 1 and, through the constraint optimizer, group
// 1's (V2,F1) squared equal to group 2's (V3,F1) squared, under
// CROBUST=100: the constraint's gradient at the estimates takes the place
// of the linear rows, in M = I^-1 - I^-1 c (c'I^-1 c)^-1 c'I^-1 (which
// joins the groups, so the adjusted statistic takes U's blocks between
// them) and in the residual-based statistic's directions c'd = 0.
// Expected values: case_robust_groups_reference.py nonlinear (plain
// python: the fit under the constraint by scoring, P2 = P3 = 0.5922495, T
// 113.326430 on 49 df, tr(U Gamma_w) 50.673743; the sandwich with
// Gamma_w,g / n_g), in the script's order (loadings, error variances,
// factor covariances). HU=0.0001 scales each half's moments, which ML's
// scale invariance (the constraint is homogeneous) leaves the statistics
// of (the standard errors move with the estimates' scale). The other
// methods under the same constraint: CaseRobustJoined's Nonlinear cases.
TEST_F(HalvesRun, NonlinearConstraintRowsAtTheEstimatesJoinTheGroups) {
  const std::string constraint = kCrossGroupConstraint;
  const std::string note = " *** NOTE *** THE CASE-ROBUST STATISTICS";
  for (const char* weighting : {"CROBUST=100,1.25;", "HU=0.0001;"}) {
    SCOPED_TRACE(weighting);
    const auto out = run_halves("ML", std::string(weighting) + " NONLINEAR;", false, constraint);
    EXPECT_LT(find_prefix(out, note), 0);
    const RunRecords r = run_records(lines("m.zvi"));
    ASSERT_GE(r.stats.size(), 73u);
    const std::vector<double>& s = r.stats;
    EXPECT_NEAR(s[1], 113.326430, 1e-4 * 113.326430);
    EXPECT_NEAR(s[53], 109.583283, 1e-4 * 109.583283);
    EXPECT_NEAR(s[72], 78.840358, 1e-4 * 78.840358);
    EXPECT_NEAR(s[14], 148.392225, 1e-4 * 148.392225);
    const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(at, 0);
    EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(at)]).at(1)), 35);
    if (weighting[0] == 'H') continue;
    const std::vector<double> want[] = {
        {0.127499, 0.069388, 0.097420, 0.080026, 0.075431, 0.071763, 0.093819,
         0.081353, 0.093351, 0.184800, 0.166571, 0.119419, 0.075238, 0.080640,
         0.056484, 0.132436, 0.084809, 0.102935, 0.092898, 0.092080, 0.095889},
        {0.133822, 0.087464, 0.069388, 0.093667, 0.079924, 0.094011, 0.097901,
         0.108547, 0.071778, 0.200116, 0.142897, 0.105386, 0.065953, 0.085145,
         0.073828, 0.085527, 0.122859, 0.090094, 0.111008, 0.108531, 0.115549}};
    ASSERT_GE(r.se.size(), 2u);
    const auto order = engine_order(false);
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double>& got = r.se[r.se.size() - 2 + g];
      ASSERT_EQ(got.size(), order.size());
      for (std::size_t k = 0; k < order.size(); ++k)
        EXPECT_NEAR(got[k], want[g][order[k]], 1e-4 * want[g][order[k]]) << k;
    }
  }
}

// HU=0.0001 by LS under the same constraint: every Huber weight is 1 and
// each half's moments are its S scaled by the same constant, so the LS
// estimates scale with them (the factor variances are fixed and the
// constraint is homogeneous), and the normal-theory chi-square, U's traces
// in its metric and the residual-based statistic are those of CROBUST=100
// (CaseRobustJoined's NonlinearLs case, from
// elliptical_robust_groups_reference.py ls nonlinear crobust).
TEST_F(HalvesRun, HuberWeightsOfLsUnderTheConstraintKeepItsStatistics) {
  const auto out = run_halves("LS", "HU=0.0001; NONLINEAR;", false, kCrossGroupConstraint);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
  const RunRecords r = run_records(lines("m.zvi"));
  ASSERT_GE(r.stats.size(), 73u);
  const std::vector<double>& s = r.stats;
  EXPECT_NEAR(s[53] / s[1], 0.93578109, 1e-4 * 0.93578109);
  EXPECT_NEAR(s[72] / s[1], 0.65296772, 1e-4 * 0.65296772);
  EXPECT_NEAR(s[14], 137.90505472, 1e-4 * 137.90505472);
}

// With the default constants (CROBUST=2,1.25) cases of either half are
// down-weighted, each by its own group's robust moments. Without a
// constraint between the halves the run's pieces are the halves' own:
// U_g = W_g + G_g M_g G_g' with M_g the half's own inverse information, so
// tr(U Gamma_w) = t_1 + t_2 with t_g = T_g d_g / scaled_g of the half fitted
// alone, and the scaled statistic of the run is (T_1 + T_2)(d_1 + d_2) /
// (t_1 + t_2); each half's robust standard errors are those of its own
// run (Gamma_w,g / n_g, the divisor n_g there).
TEST_F(HalvesRun, DownWeightedHalvesCombineTheirOwnRuns) {
  const auto out = run_halves("ML", "CROBUST=2,1.25;", false);
  EXPECT_GE(find_prefix(out, "   CASE NUMBERS WITH SMALLEST CASE ROBUST WEIGHTS"), 0);
  const RunRecords both = run_records(lines("m.zvi"));
  ASSERT_GE(both.stats.size(), 54u);
  ASSERT_EQ(both.se.size(), 2u);
  // Each half alone: its /SPECIFICATIONS without GROUPS=, group 2's
  // factor variances 1.
  const std::string whole = slurp("hs9_halves_gvf.zav");
  const auto second = whole.find("/TITLE", 1);
  ASSERT_NE(second, std::string::npos);
  const std::string tail = "/TECHNICAL\n CONVERGENCE=0.000001;\n/PRINT\n ZVI;\n/END\n";
  std::string half1 = whole.substr(0, whole.find("/TECHNICAL"));
  half1 = edit(half1, " GROUPS=2;\n", " CROBUST=2,1.25;\n") + tail;
  std::string half2 = whole.substr(second, whole.find("/CONSTRAINTS") - second);
  half2 = edit(half2, " MATRIX=RAW;\n", " MATRIX=RAW;\n CROBUST=2,1.25;\n");
  half2 = edit(half2, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;") + tail;
  double T = 0.0, t = 0.0;
  const int d = 24;
  int g = 0;
  for (const std::string& job : {half1, half2}) {
    SCOPED_TRACE(g + 1);
    write("h.zav", job);
    ASSERT_EQ(run({"IN=h.zav", "OUT=h.out"}).status, 0);
    const RunRecords one = run_records(lines("h.zvi"));
    ASSERT_GE(one.stats.size(), 54u);
    ASSERT_EQ(one.se.size(), 1u);
    T += one.stats[1];
    t += one.stats[1] * d / one.stats[53];
    const std::vector<double>& want = one.se[0];
    ASSERT_EQ(want.size(), both.se[static_cast<std::size_t>(g)].size());
    for (std::size_t k = 0; k < want.size(); ++k)
      EXPECT_NEAR(both.se[static_cast<std::size_t>(g)][k], want[k], 1e-4 * want[k]) << k;
    ++g;
  }
  EXPECT_NEAR(both.stats[1], T, 1e-4 * T);
  EXPECT_NEAR(both.stats[53], T * 2 * d / t, 1e-4 * T * 2 * d / t);
}

// A mean structure in each half (ANALYSIS=MOMENT, the equal-means model
// V_i = F1 + E_i, F1 = g V999 + D1 of V1-V3, CROBUST=100: every weight 1)
// against case_robust_means_reference.py halves (plain python: each half's
// Gamma_w over the central covariances and the means, the model fitted to
// each half by Newton steps): by ML T 870.487505 on 8 df, scaled
// 3892.629955, adjusted 2149.244361 on 4 df, residual-based 3122.799920;
// by GLS (halves gls: each half's fit and U in the weight of its own
// S^-1, the sandwich in that of its model's Sigma^-1) T 2918.327165, scaled 2831.071078, adjusted 2592.576692
// on 7 df, the same residual-based statistic; by LS (halves ls: U in the
// normal-theory metric of each half's model Sigma^-1, the sandwich in the
// LS weight) only the ratios to the printed normal-theory T, scaled / T
// 0.97242793 and adjusted / T 0.88611178 on 7 df; each half's estimates
// and robust standard errors (divisor n_g).
struct HalvesMeansCase {
  const char* method;
  // T 0: only the ratios scaled / T and adjusted / T are checked.
  double T, scaled, adjusted, scaled_ratio, adjusted_ratio, residual;
  int adjusted_df;
  // The engine's order: E1, E2, E3, D1, g; a row per half.
  std::vector<std::vector<double>> estimates, se;
};

TEST_F(HalvesRun, MeanStructuresTakeTheirMeansRows) {
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  const HalvesMeansCase cases[] = {
      {"ML",
       870.487505,
       3892.629955,
       2149.244361,
       4.47178154,
       2.46901231,
       3122.799920,
       4,
       {{0.97879752, 2.59178647, 8.87269459, 0.34971402, 5.04355842},
        {1.35792368, 1.97049603, 9.74021762, 0.01601803, 5.14176702}},
       {{0.13952808, 0.16736701, 0.11622996, 0.12089614, 0.08141340},
        {0.15199230, 0.16321261, 0.12317692, 0.08859661, 0.07087956}}},
      {"GLS",
       2918.327165,
       2831.071078,
       2592.576692,
       0.97010065,
       0.88837767,
       3122.799920,
       7,
       {{0.77771206, 1.04844022, 0.81239448, 0.57781611, 4.44513029},
        {0.87324825, 0.86075684, 0.65348833, 0.39496916, 4.46183870}},
       {{0.12729655, 0.16336335, 0.10793307, 0.10302621, 0.07606906},
        {0.14760789, 0.15202461, 0.10264389, 0.07825755, 0.06776426}}},
      {"LS",
       0.0,
       0.0,
       0.0,
       0.97242793,
       0.88611178,
       3122.799920,
       7,
       {{0.82233857, 0.99564616, 0.85359455, 0.57266510, 4.45787344},
        {0.94888702, 0.81342841, 0.74514891, 0.39072148, 4.39138889}},
       {{0.14084939, 0.16219643, 0.12312431, 0.10315852, 0.07563195},
        {0.14102229, 0.15522947, 0.10624245, 0.07547185, 0.06657659}}},
  };
  const std::string model =
      "/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n F1 = *V999 + D1;\n"
      "/VARIANCES\n D1 = *; E1 = *; E2 = *; E3 = *;\n";
  for (const HalvesMeansCase& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string method = c.method;
    const std::string text =
        "/TITLE\n odd half\n/SPECIFICATIONS\n DATA='hs9_odd.dat'; VARIABLES=9; CASES=151; MATRIX=RAW;\n"
        " ANALYSIS=MOMENT; METHOD=" +
        method + "; GROUPS=2;\n CROBUST=100,1.25;\n" + model +
        "/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n" +
        "/TITLE\n even half\n/SPECIFICATIONS\n DATA='hs9_even.dat'; VARIABLES=9; CASES=150; MATRIX=RAW;\n"
        " ANALYSIS=MOMENT; METHOD=" +
        method + ";\n CROBUST=100,1.25;\n" + model + "/END\n";
    write("m.zav", text);
    ASSERT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
    const auto out = lines("m.out");
    EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
    const auto zvi = lines("m.zvi");
    const RunRecords r = run_records(zvi);
    ASSERT_GE(r.stats.size(), 73u);
    const double want[][2] = {{1, c.T}, {53, c.scaled}, {72, c.adjusted}, {14, c.residual}};
    for (const auto& w : want)
      if (w[1] > 0.0) {
        EXPECT_NEAR(r.stats[static_cast<std::size_t>(w[0])], w[1], 1e-4 * w[1]) << w[0];
      }
    EXPECT_NEAR(r.stats[53] / r.stats[1], c.scaled_ratio, 1e-4 * c.scaled_ratio);
    EXPECT_NEAR(r.stats[72] / r.stats[1], c.adjusted_ratio, 1e-4 * c.adjusted_ratio);
    const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(at, 0);
    EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(at)])[1]), c.adjusted_df);
    const auto est = zvi_records(zvi, ">FREE PARAMETER VALUES");
    ASSERT_EQ(est.size(), 2u);
    ASSERT_EQ(r.se.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      ASSERT_EQ(est[g].size(), 5u);
      ASSERT_EQ(r.se[g].size(), 5u);
      for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(est[g][k], c.estimates[g][k], 1e-5 * std::fabs(c.estimates[g][k]) + 1e-6) << k;
        EXPECT_NEAR(r.se[g][k], c.se[g][k], 1e-4 * c.se[g][k]) << k;
      }
    }
  }
}

// Case-robust weighting with AGLS after ML or GLS (METHOD=ML,AGLS,
// GLS,AGLS): the ML or GLS pass has the statistics of the single-method
// runs above (the same values of
// case_robust_groups_reference.py), each once, before the AGLS summary.
// The AGLS chi-square, with every weight 1 under CROBUST=100, is the plain
// AGLS fit's of agls_groups_reference.py (plain python Gauss-Newton):
// 142.896417 on 48 df for the separate halves, 149.832027 on 54 with the
// loadings equal (whose AGLS statistics CaseRobustJoined checks).
// Under HU=0.0001 (every Huber weight 1) the AGLS pass fits each half's
// Huber moments S (n - 1) / (n kappa_h) in the data pass's weight
// Gamma_N^-1: 141.011286 on 48 df (elliptical_robust_groups_reference.py
// agls halves huber).
struct AglsCase {
  const char* name;
  const char* methods;
  const char* weighting;
  bool equal_loadings;
  double T, scaled, adjusted, residual;  // the ML pass
  double agls;                           // the AGLS chi-square; 0: not checked
  int agls_df;
};

class CaseRobustAgls : public HalvesRun, public ::testing::WithParamInterface<AglsCase> {};

TEST_P(CaseRobustAgls, TheMlPassAndTheAglsPassHaveTheirStatistics) {
  const AglsCase& c = GetParam();
  const auto out = run_halves(c.methods, c.weighting, c.equal_loadings);
  const std::string first(c.methods, std::string(c.methods).find(','));
  const int ml = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + first);
  const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(ml, 0);
  ASSERT_GT(agls, ml);
  const std::string scaled_line = "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =";
  const int scaled = find_prefix(out, scaled_line, ml);
  ASSERT_GT(scaled, ml);
  EXPECT_LT(scaled, agls);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
  EXPECT_GT(find_prefix(out, scaled_line, agls), agls);

  const auto stats = zvi_records(lines("m.zvi"), ">MODEL STATISTICS");
  ASSERT_EQ(stats.size(), 2u);
  const std::vector<double>& m = stats[0];
  const std::vector<double>& a = stats[1];
  ASSERT_GE(m.size(), 73u);
  ASSERT_GE(a.size(), 54u);
  EXPECT_NEAR(m[1], c.T, 1e-4 * c.T);
  EXPECT_NEAR(m[53], c.scaled, 1e-4 * c.scaled);
  EXPECT_NEAR(m[72], c.adjusted, 1e-4 * c.adjusted);
  EXPECT_NEAR(m[14], c.residual, 1e-4 * c.residual);
  const double chi = c.agls > 0.0 ? c.agls : a[1];
  EXPECT_NEAR(a[1], chi, 1e-4 * chi);
  const int chi_line = find_prefix(out, "  CHI-SQUARE =", agls);
  ASSERT_GT(chi_line, agls);
  EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(chi_line)]).at(1)), c.agls_df);
  const int residual_line = find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC", agls);
  ASSERT_GT(residual_line, agls);
  if (c.equal_loadings) return;
  // The separate halves' AGLS pass has the case-robust statistics in its
  // own weight. Under CROBUST=100 that weight is each half's Gamma_N^-1
  // and Gamma_w = Gamma_N k_g^2 (k_g = n_g/(n_g - 1)), so each half's U
  // Gamma_w is k_g^2 times a projection of rank 24: tr(U Gamma_w) = 24
  // (k_1^2 + k_2^2), tr((U Gamma_w)^2) = 24 (k_1^4 + k_2^4), and the
  // residual-based statistic, (n_g - 1) e'Gamma_w^-1 e summed (D'W e = 0
  // at the AGLS estimates), lies between chi / k_1^2 and chi / k_2^2.
  if (std::string(c.weighting).find("CROBUST") == std::string::npos) return;
  const double k1 = std::pow(151.0 / 150.0, 2), k2 = std::pow(150.0 / 149.0, 2);
  const double t = 24.0 * (k1 + k2), t2 = 24.0 * (k1 * k1 + k2 * k2);
  EXPECT_NEAR(a[53], chi * 48.0 / t, 1e-4 * chi);
  EXPECT_NEAR(a[72], chi * t / t2, 1e-4 * chi);
  EXPECT_GE(a[14], chi / k2 * (1.0 - 1e-5));
  EXPECT_LE(a[14], chi / k1 * (1.0 + 1e-5));
  // The sandwich k_g^2 M_g / n_g against agls_groups_reference.py halves'
  // errors sqrt(M_g / (n_g - 1)): times sqrt(n_g / (n_g - 1)). Script
  // order (loadings, error variances, factor covariances).
  const std::vector<std::vector<double>> agls_se = {
      {0.121882, 0.093274, 0.088350, 0.065528, 0.065096, 0.056671, 0.073344,
       0.057725, 0.071364, 0.185429, 0.137261, 0.090065, 0.060605, 0.056595,
       0.042174, 0.091273, 0.055463, 0.083704, 0.074912, 0.074444, 0.069463},
      {0.101791, 0.073864, 0.062357, 0.085056, 0.071392, 0.087221, 0.081510,
       0.084100, 0.055210, 0.149942, 0.101644, 0.093094, 0.057768, 0.078721,
       0.064167, 0.071381, 0.091854, 0.073297, 0.084168, 0.079954, 0.098602}};
  const auto robust = zvi_records(lines("m.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(robust.size(), 4u);
  const auto order = engine_order(false);
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const double n = g == 0 ? 151.0 : 150.0;
    const std::vector<double>& se = robust[2 + g];
    ASSERT_EQ(se.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      const double want = agls_se[g][order[k]] * std::sqrt(n / (n - 1.0));
      EXPECT_NEAR(se[k], want, 2e-4 * want) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseRobustAgls,
    ::testing::Values(AglsCase{"SeparateCr", "ML,AGLS", "CROBUST=100,1.25;", false, 113.249727, 109.193845,
                               79.454892, 143.358694, 142.896417, 48},
                      AglsCase{"SeparateHu", "ML,AGLS", "HU=0.0001;", false, 113.249727, 109.193845,
                               79.454892, 143.358694, 141.01128573, 48},
                      AglsCase{"SeparateGlsCr", "GLS,AGLS", "CROBUST=100,1.25;", false, 102.891620,
                               100.335424, 78.610343, 143.739985, 142.896417, 48},
                      AglsCase{"EqualLoadingsCr", "ML,AGLS", "CROBUST=100,1.25;", true, 115.052856,
                               111.006468, 78.223112, 150.091988, 149.832027, 54}),
    [](const auto& info) { return std::string(info.param.name); });

// The separate halves' AGLS fit with a free intercept for every test
// (ANALYSIS=MOMENT) under CROBUST=100: the means are saturated, so U,
// in the AGLS weight Gamma_g^-1 of the central moments, vanishes over
// them, and the fit and its statistics are the covariance structure's of
// TheMlPassAndTheAglsPassHaveTheirStatistics: T 142.896417 on 48 df
// (agls_groups_reference.py means), tr(U Gamma_w) = 24 (k_1^2 + k_2^2),
// tr((U Gamma_w)^2) = 24 (k_1^4 + k_2^4), the residual-based statistic
// between chi / k_1^2 and chi / k_2^2 (k_g = n_g/(n_g - 1)).
TEST_F(HalvesRun, AglsWithSaturatedMeansKeepsTheCovarianceStructures) {
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  std::string text = slurp("hs9_halves_gvf.zav");
  for (int g = 0; g < 2; ++g)
    text = edit(text, " METHOD=ML; MATRIX=RAW;\n",
                " METHOD=AGLS; MATRIX=RAW;\n ANALYSIS=MOMENT; CROBUST=100;\n");
  text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
  text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
  text = edit(text, " FIT=ALL;", " FIT=ALL; ZVI;");
  for (std::size_t k = text.find(" = *F"); k != std::string::npos; k = text.find(" = *F", k + 10))
    text.replace(k, 5, " = *V999 + *F");
  write("m.zav", text);
  ASSERT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
  const auto out = lines("m.out");
  EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
  const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(agls, 0);
  EXPECT_GT(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =", agls), agls);
  const RunRecords r = run_records(lines("m.zvi"));
  ASSERT_GE(r.stats.size(), 73u);
  const double chi = 142.896417;
  EXPECT_NEAR(r.stats[1], chi, 1e-4 * chi);
  const double k1 = std::pow(151.0 / 150.0, 2), k2 = std::pow(150.0 / 149.0, 2);
  const double t = 24.0 * (k1 + k2), t2 = 24.0 * (k1 * k1 + k2 * k2);
  EXPECT_NEAR(r.stats[53], chi * 48.0 / t, 1e-4 * chi);
  EXPECT_NEAR(r.stats[72], chi * t / t2, 1e-4 * chi);
  EXPECT_GE(r.stats[14], chi / k2 * (1.0 - 1e-5));
  EXPECT_LE(r.stats[14], chi / k1 * (1.0 + 1e-5));
}

// METHOD=AGLS alone with the loadings equal: its LS pass has the LS
// statistics of the joined halves and the AGLS pass from the LS estimates
// reaches the AGLS fit of METHOD=ML,AGLS with its statistics
// (elliptical_robust_groups_reference.py ls|agls gvf crobust, as
// CaseRobustJoined): T 149.832027 on 54 df (agls_groups_reference.py's
// too), the residual-based statistic of Gamma_w 147.847415.
TEST_F(HalvesRun, AglsAfterLsTakesTheStatisticsOfBothPasses) {
  const auto out = run_halves("AGLS", "CROBUST=100,1.25;", true);
  const int ls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = LS");
  const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(ls, 0);
  ASSERT_GT(agls, ls);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
  const std::string scaled = "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =";
  const int first = find_prefix(out, scaled, ls);
  EXPECT_GT(first, ls);
  EXPECT_LT(first, agls);
  EXPECT_GT(find_prefix(out, scaled, agls), agls);
  const auto stats = zvi_records(lines("m.zvi"), ">MODEL STATISTICS");
  ASSERT_EQ(stats.size(), 2u);
  const std::vector<double>&l = stats[0], &a = stats[1];
  ASSERT_GE(l.size(), 73u);
  ASSERT_GE(a.size(), 73u);
  EXPECT_NEAR(l[53] / l[1], 0.94119251, 1e-4);
  EXPECT_NEAR(l[14], 142.38628652, 1e-4 * 142.38628652);
  EXPECT_NEAR(a[1], 149.832027, 1e-4 * 149.832027);
  EXPECT_NEAR(a[53] / a[1], 0.98675515, 1e-4);
  EXPECT_NEAR(a[14], 147.84741504, 1e-4 * 147.84741504);
}

// The elliptical methods of the separate halves under CROBUST=100:
// elliptical_robust_groups_reference.py els|egls|erls halves crobust
// (plain python: each half's fit in its elliptical weight of its own
// kappa, Gamma_w,g = Gamma_g (n_g/(n_g - 1))^2 in U's traces and the
// residual-based statistic, the sandwich of Gamma_w,g / n_g). ELS's
// chi-square is the engine's LS-type statistic: only the ratios to T are
// checked, EGLS's and ERLS's T too. Standard errors in the script's order
// (loadings, error variances, factor covariances).
struct EllipticalCase {
  const char* method;
  double T;  // 0: not checked
  double scaled_ratio, adjusted_ratio;
  int adjusted_df;
  double residual;
  std::vector<std::vector<double>> se;
};

TEST_F(HalvesRun, EllipticalPassesTakeTheirOwnWeight) {
  const EllipticalCase cases[] = {
      {"ELS",
       0.0,
       1.27727743,
       0.62150616,
       23,
       134.71767518,
       {{0.16412030, 0.11926935, 0.11474208, 0.08013773, 0.08105579, 0.07987421, 0.11103562,
         0.08437502, 0.12217917, 0.31038571, 0.18059499, 0.13560725, 0.08660509, 0.10485800,
         0.06139890, 0.13659125, 0.07940048, 0.16353365, 0.09761674, 0.09576456, 0.09678554},
        {0.14373508, 0.09013790, 0.08749763, 0.09511483, 0.08104871, 0.10000197, 0.10873553,
         0.11839509, 0.08649161, 0.22456596, 0.14802057, 0.11508669, 0.08358238, 0.09679416,
         0.08201010, 0.09423213, 0.15093690, 0.14872535, 0.11117503, 0.10989991, 0.11372735}}},
      {"EGLS",
       100.47358298,
       0.99437403,
       0.77828347,
       38,
       143.73999347,
       {{0.17955883, 0.12536152, 0.11323876, 0.07897385, 0.07621240, 0.06952998, 0.09361240,
         0.07715630, 0.08753233, 0.25607968, 0.15682113, 0.09801562, 0.06556589, 0.06896077,
         0.04816932, 0.11980862, 0.07755228, 0.09201625, 0.13293950, 0.11232436, 0.09887384},
        {0.12660535, 0.08787900, 0.08169764, 0.09505049, 0.08103697, 0.09647321, 0.09362309,
         0.10363391, 0.06860834, 0.16589293, 0.12297944, 0.10436999, 0.06459259, 0.07419478,
         0.07172190, 0.08300279, 0.10768860, 0.08067832, 0.11868793, 0.10909164, 0.11850797}}},
      {"ERLS",
       104.84817651,
       0.98312501,
       0.71502738,
       35,
       143.35870659,
       {{0.13131770, 0.12040306, 0.10275675, 0.07990748, 0.07549805, 0.07199774, 0.09373786,
         0.08164008, 0.09356285, 0.20032749, 0.16982796, 0.12199464, 0.07517740, 0.08069741,
         0.05648060, 0.13248033, 0.08495832, 0.10302285, 0.09387496, 0.09237518, 0.09606483},
        {0.13214058, 0.08711742, 0.08187505, 0.09377992, 0.07964591, 0.09441137, 0.09788630,
         0.10832094, 0.07185852, 0.19867033, 0.14261634, 0.11089468, 0.06592969, 0.08513120,
         0.07379011, 0.08543426, 0.12289367, 0.09003540, 0.10960639, 0.10756705, 0.11557489}}},
  };
  for (const EllipticalCase& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = run_halves(c.method, "CROBUST=100,1.25;", false);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE CASE-ROBUST STATISTICS"), 0);
    const auto zvi = lines("m.zvi");
    const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
    ASSERT_FALSE(stats.empty());
    const std::vector<double>& s = stats.back();
    ASSERT_GE(s.size(), 73u);
    if (c.T > 0.0) {
      EXPECT_NEAR(s[1], c.T, 1e-4 * c.T);
    }
    EXPECT_NEAR(s[53] / s[1], c.scaled_ratio, 1e-4 * c.scaled_ratio);
    EXPECT_NEAR(s[72] / s[1], c.adjusted_ratio, 1e-4 * c.adjusted_ratio);
    EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
    const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE",
                               find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = E"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(at)]).at(1)), c.adjusted_df);
    const auto se = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_GE(se.size(), 2u);
    const auto order = engine_order(false);
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double>& got = se[se.size() - 2 + g];
      ASSERT_EQ(got.size(), order.size());
      for (std::size_t k = 0; k < order.size(); ++k) {
        const double want = c.se[g][order[k]];
        EXPECT_NEAR(got[k], want, 1e-4 * want) << k;
      }
    }
  }
}

const std::vector<double> kSeparate1 = {0.131318, 0.120403, 0.102757, 0.079907, 0.075498, 0.071998, 0.093738,
                                        0.081640, 0.093563, 0.200328, 0.169828, 0.121995, 0.075177, 0.080697,
                                        0.056481, 0.132480, 0.084958, 0.103023, 0.093875, 0.092375, 0.096065};
const std::vector<double> kSeparate2 = {0.132141, 0.087117, 0.081875, 0.093780, 0.079646, 0.094411, 0.097886,
                                        0.108321, 0.071859, 0.198670, 0.142616, 0.110895, 0.065930, 0.085131,
                                        0.073790, 0.085434, 0.122894, 0.090035, 0.109606, 0.107567, 0.115575};
// case_robust_ls_reference.py halves: each half's LS fit and sandwich in
// the LS weight, U in the normal-theory metric of its model Sigma^-1.
const std::vector<double> kLsSeparate1 = {
    0.16412030, 0.11926935, 0.11474208, 0.08013773, 0.08105579, 0.07987421, 0.11103562,
    0.08437502, 0.12217917, 0.31038571, 0.18059499, 0.13560725, 0.08660509, 0.10485800,
    0.06139890, 0.13659125, 0.07940048, 0.16353365, 0.09761674, 0.09576456, 0.09678554};
const std::vector<double> kLsSeparate2 = {
    0.14373508, 0.09013790, 0.08749763, 0.09511483, 0.08104871, 0.10000197, 0.10873553,
    0.11839509, 0.08649161, 0.22456596, 0.14802057, 0.11508669, 0.08358238, 0.09679416,
    0.08201010, 0.09423213, 0.15093690, 0.14872535, 0.11117503, 0.10989991, 0.11372735};
const std::vector<double> kEqual1 = {0.108726, 0.091524, 0.083550, 0.072371, 0.073328, 0.068190, 0.069010,
                                     0.066745, 0.071736, 0.159418, 0.164092, 0.113081, 0.072536, 0.077381,
                                     0.058088, 0.117772, 0.070033, 0.103044, 0.091288, 0.090562, 0.095914};
const std::vector<double> kEqual2 = {0.108726, 0.091524, 0.083550, 0.072371, 0.073328, 0.068190,
                                     0.069010, 0.066745, 0.071736, 0.194642, 0.143248, 0.280442,
                                     0.179200, 0.144053, 0.104300, 0.062158, 0.077490, 0.073026,
                                     0.087532, 0.122525, 0.086795, 0.115373, 0.149041, 0.121083};

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseRobustGroups,
    ::testing::Values(GroupsCase{"SeparateCr", "ML", "CROBUST=100,1.25;", false, 113.249727, 109.193845,
                                 79.454892, 35, 143.358694, kSeparate1, kSeparate2},
                      GroupsCase{"SeparateGls",
                                 "GLS",
                                 "CROBUST=100,1.25;",
                                 false,
                                 102.891620,
                                 100.335424,
                                 78.610343,
                                 38,
                                 143.739985,
                                 {},
                                 {}},
                      GroupsCase{"SeparateHu",
                                 "ML",
                                 "HU=0.0001;",
                                 false,
                                 113.249727,
                                 109.193845,
                                 79.454892,
                                 35,
                                 143.358694,
                                 {},
                                 {}},
                      GroupsCase{"EqualLoadingsCr", "ML", "CROBUST=100,1.25;", true, 115.052856, 111.006468,
                                 78.223112, 38, 150.091988, kEqual1, kEqual2},
                      GroupsCase{"SeparateLsCr", "LS", "CROBUST=100,1.25;", false, 110.210943, 102.828791,
                                 72.322609, 34, 134.717675, kLsSeparate1, kLsSeparate2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
