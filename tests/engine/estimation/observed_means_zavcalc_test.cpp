// SE=OBSERVED of mean structures (ANALYSIS=MOMENT, complete raw data) as
// zavcalc runs it, against a plain-python computation beside this file
// (observed_means_reference.py) that fits the model itself and takes the
// Hessian H of the fit function by central differences of the function.
//
// V4-V9 of hs9, two correlated factors of unit variance,
// V_i = *V999 + *F + E_i, the intercepts of V8 and V9 equal: Sigma is
// quadratic in the loadings, so the observed information differs from
// the expected one (by 7 % for F2,F1). One group: ML (chi-square 20.488415
// on 9 df) and GLS of the central moments (20.143364), standard errors
// sqrt(diag((H/2)^-1) / (N - 1)); LS of the central moments, its standard
// errors the sandwich with H/2 in place of the expected information as
// the bread, and its chi-square, the ML function at the LS estimates less
// its one-step decrease, with the ML function's Hessian in that step
// (19.447186; 20.915335 with the expected information). Two groups (the odd and even cases of
// hs9, the loadings and F2,F1 equal across them, each group its own E and
// intercepts): ML, T = sum (n_g - 1) F_g = 34.692439 on 25 df, standard
// errors sqrt(diag((H_T/2)^-1)). Without SE=OBSERVED each run keeps the
// expected information's standard errors (the script's second column).
// With ROBUST the sandwich takes the observed information as its bread
// (the script's robust forms, see below).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

// The script's values in its order: the loadings of V4 .. V9, F2,F1,
// E4 .. E9, the intercepts of V4 .. V7 and the common one of V8 and V9;
// with two groups the seven shared values, then group 1's E and
// intercepts, then group 2's.
struct Reference {
  std::vector<double> estimate, observed, expected;
};

const Reference kMl = {{0.98587783, 1.11625959, 0.91217363, 0.67831830, 0.77410738, 0.58692998, 0.26169002,
                        0.38325311, 0.41933609, 0.36832101, 0.72725431, 0.43206899, 0.67967639, 3.05446726,
                        4.33323894, 2.17961259, 4.16896786, 5.45012316},
                       {0.05709354, 0.06274912, 0.05410314, 0.07059363, 0.07011023, 0.06680959, 0.07060656,
                        0.04885409, 0.05897686, 0.04409401, 0.08261393, 0.08453701, 0.07296102, 0.06725348,
                        0.07455546, 0.06329417, 0.06315849, 0.05021497},
                       {0.05709940, 0.06275854, 0.05409153, 0.07191077, 0.07024300, 0.06600130, 0.06882780,
                        0.04888898, 0.05903842, 0.04405428, 0.08467778, 0.08500156, 0.07189788, 0.06716087,
                        0.07444830, 0.06320973, 0.06253833, 0.04970013}};

const Reference kGls = {{0.96929740, 1.09161476, 0.89581375, 0.68240249, 0.78349598, 0.59562833, 0.26752151,
                         0.35752189, 0.41377985, 0.36997142, 0.69420574, 0.39964247, 0.64155295, 3.07695757,
                         4.35615405, 2.19518855, 4.16383197, 5.45012431},
                        {0.05772964, 0.06340187, 0.05469782, 0.07047111, 0.07048984, 0.06770875, 0.07370985,
                         0.04801505, 0.05819469, 0.04380428, 0.08367443, 0.08477188, 0.07008338, 0.06690212,
                         0.07424218, 0.06313728, 0.06227994, 0.04967742},
                        {0.05714214, 0.06301952, 0.05442799, 0.07087280, 0.06924937, 0.06480252, 0.06914564,
                         0.04798957, 0.05817556, 0.04379622, 0.08419671, 0.08438379, 0.06974141, 0.06690212,
                         0.07424218, 0.06313728, 0.06227994, 0.04967742}};

const Reference kLs = {{0.98889819, 1.11108595, 0.91424507, 0.64429418, 0.70486283, 0.67996942, 0.28650223,
                        0.37724709, 0.43080639, 0.36450219, 0.77196827, 0.52855782, 0.55602880, 3.06090809,
                        4.34053156, 2.18557190, 4.18590207, 5.45059985},
                       {0.05783314, 0.06400500, 0.05462245, 0.08214060, 0.08016082, 0.08307570, 0.07175228,
                        0.05235889, 0.06485595, 0.04631444, 0.09790030, 0.09663380, 0.09863416, 0.06721029,
                        0.07450544, 0.06325468, 0.06290425, 0.05001955},
                       {0.05782506, 0.06399197, 0.05462752, 0.08045535, 0.07658706, 0.07548681, 0.06934239,
                        0.05228754, 0.06486287, 0.04629405, 0.09643452, 0.09150031, 0.08801538, 0.06721028,
                        0.07450544, 0.06325468, 0.06290425, 0.05001955}};

const Reference kTwoGroups = {
    {0.98651054, 1.11730667, 0.91496051, 0.67931785, 0.77165316, 0.58484328, 0.26255287, 0.38907277,
     0.44236480, 0.33584001, 0.78048945, 0.33064320, 0.73185928, 3.07602435, 4.34459047, 2.21613794,
     4.22041604, 5.51571736, 0.38298577, 0.39900784, 0.40049933, 0.67131079, 0.54040106, 0.63471186,
     3.03288807, 4.32194514, 2.14292769, 4.11757917, 5.38204847},
    {0.05730776, 0.06299741, 0.05416985, 0.07056812, 0.06992057, 0.06717518, 0.07056639, 0.06689187,
     0.08115871, 0.05819826, 0.11409081, 0.09482507, 0.10167074, 0.09527564, 0.10614125, 0.08840928,
     0.09079335, 0.06978603, 0.06700231, 0.07867524, 0.06351818, 0.10601506, 0.11185958, 0.09558226,
     0.09541646, 0.10516319, 0.09115077, 0.08723018, 0.07166425},
    {0.05729019, 0.06292314, 0.05420769, 0.07195649, 0.07006952, 0.06600172, 0.06872445, 0.06669273,
     0.08092071, 0.05753603, 0.11591507, 0.09586751, 0.10129732, 0.09522403, 0.10608180, 0.08836129,
     0.09045393, 0.06931422, 0.06709259, 0.07887227, 0.06380167, 0.10770651, 0.11114697, 0.09313089,
     0.09533600, 0.10506949, 0.09107810, 0.08667900, 0.07087986}};

// GLS of the two groups (the script with "gls"): T = 33.872145.
const Reference kGlsTwoGroups = {
    {0.94877508, 1.07742013, 0.88293022, 0.67753775, 0.74570876, 0.56877981, 0.26728136, 0.35572235,
     0.44075023, 0.29635166, 0.70820887, 0.29622138, 0.67477481, 3.09463706, 4.36690776, 2.22687111,
     4.21203348, 5.51357216, 0.37621132, 0.36318338, 0.39686932, 0.63257265, 0.49940198, 0.60113972,
     3.05920374, 4.34420167, 2.16399588, 4.11667015, 5.38320576},
    {0.05800136, 0.06344889, 0.05472773, 0.07229926, 0.07017658, 0.06892402, 0.07620883, 0.06391579,
     0.07922096, 0.05442340, 0.11390219, 0.09244784, 0.09792897, 0.09834250, 0.11033770, 0.09209198,
     0.09014965, 0.06738872, 0.06609721, 0.07689283, 0.06358436, 0.10705087, 0.10564976, 0.08854466,
     0.09131541, 0.09998930, 0.08685151, 0.08619918, 0.07288598},
    {0.05746081, 0.06303457, 0.05434716, 0.07275354, 0.06939272, 0.06549486, 0.07128030, 0.06389719,
     0.07924507, 0.05442823, 0.11447953, 0.09234961, 0.09768842, 0.09834250, 0.11033770, 0.09209198,
     0.09014965, 0.06738872, 0.06607592, 0.07682995, 0.06353104, 0.10747455, 0.10568833, 0.08825789,
     0.09131541, 0.09998930, 0.08685151, 0.08619918, 0.07288598}};

// The engine's order of a group's 19 free values (the common intercept
// twice): F2,F1, E4 .. E9, then equation by equation the intercept and
// the loading, as indices into the script's values; `own` is where the
// group's E and intercepts start there.
std::vector<int> engine_order(int own) {
  std::vector<int> order = {6};
  for (int k = 0; k < 6; ++k) order.push_back(own + k);
  for (int v = 0; v < 6; ++v) {
    order.push_back(own + 6 + std::min(v, 4));
    order.push_back(v);
  }
  return order;
}

std::string group(const std::string& data, int cases, const std::string& method, const std::string& option,
                  const std::string& head, const std::string& constraints, const std::string& tail) {
  return "/TITLE\n observed information with means\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=9; CASES=" + std::to_string(cases) + "; MATRIX=RAW;" + head +
         "\n ANALYSIS=MOMENT; METHOD=" + method + ";" + option +
         "\n/EQUATIONS\n V4 = *V999 + *F1 + E4;\n V5 = *V999 + *F1 + E5;\n V6 = *V999 + *F1 + E6;\n"
         " V7 = *V999 + *F2 + E7;\n V8 = *V999 + *F2 + E8;\n V9 = *V999 + *F2 + E9;\n"
         "/VARIANCES\n F1 TO F2 = 1;\n E4 TO E9 = *;\n/COVARIANCES\n F1 TO F2 = *;\n/CONSTRAINTS\n" +
         constraints + " (V8,V999) = (V9,V999);\n" + tail + "/END\n";
}

const std::string kTail = "/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n";

class ObservedMeans : public Zavcalc {
 protected:
  // The chi-square of the listing's "CHI-SQUARE =" line and its df.
  void expect_chisquare(const std::vector<std::string>& out, double chi, int df) {
    const int at = find_prefix(out, "  CHI-SQUARE =");
    ASSERT_GE(at, 0);
    double value = 0.0;
    int degrees = 0;
    ASSERT_EQ(std::sscanf(out[at].c_str(), "  CHI-SQUARE = %lf BASED ON %d", &value, &degrees), 2) << out[at];
    EXPECT_NEAR(value, chi, 6e-4);
    EXPECT_EQ(degrees, df);
  }

  // Each group's free values and standard errors against the script's, the
  // observed or the expected information's.
  void expect_groups(const Reference& r, bool observed) {
    const auto estimates = zvi_record_values("FREE PARAMETER VALUES");
    const auto se = zvi_record_values("PARAMETER STANDARD ERRORS");
    const std::size_t groups = r.estimate.size() == 18 ? 1 : 2;
    ASSERT_EQ(estimates.size(), groups);
    ASSERT_EQ(se.size(), groups);
    for (std::size_t g = 0; g < groups; ++g) {
      const std::vector<int> order = engine_order(g == 0 ? 7 : 18);
      ASSERT_EQ(estimates[g].size(), order.size());
      ASSERT_EQ(se[g].size(), order.size());
      for (std::size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        EXPECT_NEAR(estimates[g][k], r.estimate[i], 2e-6 * std::max(1.0, r.estimate[i])) << g << " " << k;
        const double reference = observed ? r.observed[i] : r.expected[i];
        EXPECT_NEAR(se[g][k], reference, 1e-5 * reference) << g << " " << k;
      }
    }
  }
};

TEST_F(ObservedMeans, OneGroupTakesTheHessianOfItsFunctionByMlGlsAndLs) {
  write("hs9.dat", slurp("hs9.dat"));
  struct Case {
    const char* method;
    const Reference* reference;
    double chi_observed, chi_expected;
  };
  for (const Case& c : {Case{"ML", &kMl, 20.488415, 20.488415}, Case{"GLS", &kGls, 20.143364, 20.143364},
                        Case{"LS", &kLs, 19.447186, 20.915335}}) {
    for (const bool observed : {true, false}) {
      SCOPED_TRACE(std::string(c.method) + (observed ? " OBSERVED" : " EXPECTED"));
      const auto out =
          run_job(group("hs9.dat", 301, c.method, observed ? " SE=OBSERVED;" : "", "", "", kTail));
      EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
      EXPECT_EQ(find_prefix(out, "*** WARNING *** OBSERVED INFORMATION MATRIX"), -1);
      expect_chisquare(out, observed ? c.chi_observed : c.chi_expected, 9);
      expect_groups(*c.reference, observed);
    }
  }
}

TEST_F(ObservedMeans, TwoGroupsTakeTheHessianOfTheirPooledFunction) {
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  for (const bool observed : {true, false}) {
    SCOPED_TRACE(observed ? "OBSERVED" : "EXPECTED");
    const std::string option = observed ? " SE=OBSERVED;" : "";
    const auto out = run_job(group("hs9_odd.dat", 151, "ML", option, " GROUPS=2;", "", kTail) +
                             group("hs9_even.dat", 150, "ML", option, "", " SET = GVF, PFF;\n", ""));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    expect_chisquare(out, 34.692439, 25);
    expect_groups(kTwoGroups, observed);
  }
}

// ROBUST with SE=OBSERVED of a mean structure: the sandwich whose bread
// is the observed information and whose middle is the derivative of the
// gradient in the sample moments (the central covariances and the means),
// the script's exact form J Gamma J', J = -H^-1 X: by ML the mean
// residuals add A dSigma A (m - mu) to the means' rows of W Delta
// (V8,V999 0.049589; with the observed information as the bread beside
// the expected form's middle 0.050608, with CORREC3's observed form as
// the weight F2,F1 0.084781 for 0.080051); by LS the identity weight's
// W Delta is that derivative already. The scaled chi-square takes
// tr(U Gamma), U = W - 1/2 X' H^-1 X: ML 20.488415 x 9 / 9.46369432; LS
// (its one-step chi-square, the ML function at the LS estimates less its
// improvement) in that chi-square's normal-theory metric, U = V - V Delta
// (Delta'V Delta)^-1 Delta'V with V of Sigma^-1 at the LS estimates,
// 19.447186 x 9 / 9.75526118; two groups
// sum_g tr(U_g Gamma_g), U_g = W_g - (n_g - 1)/2 X_g' H_T^-1 X_g, each
// group's Gamma from its own cases: 34.692439 x 25 / 25.71499041.
// By GLS (W of S^-1, Gamma's means block S) X is that of GLS's function
// with its weight S^-1 moving with the sample covariances, whose
// residuals then add to the covariances' rows of W Delta (the script
// with "gls"; with the weight held at S, X = -2 Delta'W, F2,F1 0.089564
// for 0.081921, V4,V999 0.066902 for 0.069015): 20.143364 x 9 /
// 9.38929728 (held 9.42016570), two groups 33.872145 x 25 / 25.09559572.
// The two groups' mean- and variance-adjusted statistic T tr / tr2 takes
// tr((U Gamma)^2) = sum_g,h tr(U_gh Gamma_h U_hg Gamma_g) with the cross
// blocks U_gh = -1/2 sqrt((n_g - 1)(n_h - 1)) X_g' H_T^-1 X_h of the shared
// parameters, each X_g the observed middle's rows (the script's exact
// form): ML 27.091482 on 20.08 df, GLS 25.092231 on 18.59.
const std::vector<double> kMlRobust = {0.06160011, 0.05453240, 0.05753638, 0.06579322, 0.07045342,
                                       0.06676500, 0.08005088, 0.05094156, 0.05773382, 0.04786725,
                                       0.07769747, 0.08901143, 0.07720775, 0.06742107, 0.07488658,
                                       0.06320770, 0.06400739, 0.04958881};
const std::vector<double> kLsRobust = {0.06151969, 0.05533139, 0.05866852, 0.07949425, 0.07662872,
                                       0.08618443, 0.07784953, 0.05387876, 0.06182301, 0.04926141,
                                       0.09260252, 0.09928750, 0.10286946, 0.06721028, 0.07450544,
                                       0.06325468, 0.06290425, 0.04967778};
const std::vector<double> kTwoGroupsRobust = {
    0.06148275, 0.05462765, 0.05731099, 0.06599236, 0.06930608, 0.06779788, 0.07917641, 0.07326951,
    0.07422028, 0.06367420, 0.11543601, 0.08613452, 0.10846575, 0.09551662, 0.10658875, 0.08864300,
    0.09166488, 0.07011979, 0.06303454, 0.07707257, 0.07335239, 0.08918941, 0.14177117, 0.10308638,
    0.09535774, 0.10509145, 0.09071891, 0.08791583, 0.06894662};
const std::vector<double> kGlsRobust = {0.06434444, 0.05775440, 0.05587349, 0.06608091, 0.07136373,
                                        0.06520430, 0.08192115, 0.05176960, 0.05375712, 0.04769110,
                                        0.07375170, 0.08606857, 0.07504643, 0.06901517, 0.07573211,
                                        0.06529585, 0.06372906, 0.04956451};
const std::vector<double> kGlsTwoGroupsRobust = {
    0.06943834, 0.05918730, 0.06493723, 0.07201342, 0.06851293, 0.06635891, 0.09246329, 0.07008678,
    0.06814690, 0.05306440, 0.10411855, 0.08207649, 0.09970296, 0.10146813, 0.11204847, 0.09530539,
    0.09182529, 0.06860929, 0.06773436, 0.06851917, 0.07321705, 0.09215897, 0.12263872, 0.10050216,
    0.09377926, 0.10231836, 0.08947388, 0.08866272, 0.07084521};

TEST_F(ObservedMeans, RobustStatisticsTakeTheObservedInformationAsTheirBread) {
  write("hs9.dat", slurp("hs9.dat"));
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  const std::string option = " SE=OBSERVED;";
  struct Case {
    const char* name;
    std::string job;
    const std::vector<double>* robust;
    double scaled;
    const Reference* standard_errors;
    double adjusted = 0.0;  // with its degrees of freedom; 0: not checked
    int adjusted_df = 0;
  };
  const Case cases[] = {
      {"ML", group("hs9.dat", 301, "ML,ROBUST", option, "", "", kTail), &kMlRobust, 19.484541, &kMl},
      {"LS", group("hs9.dat", 301, "LS,ROBUST", option, "", "", kTail), &kLsRobust, 17.941567, &kLs},
      {"GLS", group("hs9.dat", 301, "GLS,ROBUST", option, "", "", kTail), &kGlsRobust, 19.308184, &kGls},
      {"two groups",
       group("hs9_odd.dat", 151, "ML,ROBUST", option, " GROUPS=2;", "", kTail) +
           group("hs9_even.dat", 150, "ML,ROBUST", option, "", " SET = GVF, PFF;\n", ""),
       &kTwoGroupsRobust, 33.727836, &kTwoGroups, 27.091482, 20},
      {"GLS two groups",
       group("hs9_odd.dat", 151, "GLS,ROBUST", option, " GROUPS=2;", "", kTail) +
           group("hs9_even.dat", 150, "GLS,ROBUST", option, "", " SET = GVF, PFF;\n", ""),
       &kGlsTwoGroupsRobust, 33.743117, &kGlsTwoGroups, 25.092231, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = run_job(c.job);
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"),
              -1);
    const int at = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
    ASSERT_GE(at, 0);
    double scaled = 0.0;
    ASSERT_EQ(std::sscanf(out[at].c_str(), "  SATORRA-ZAVEZED SCALED CHI-SQUARE = %lf", &scaled), 1);
    EXPECT_NEAR(scaled, c.scaled, 1e-4);
    if (c.adjusted > 0.0) {
      const int adjusted = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
      ASSERT_GE(adjusted, 0);
      double value = 0.0;
      int df = 0;
      ASSERT_EQ(std::sscanf(out[adjusted].c_str(), "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE = %lf ON %d",
                            &value, &df),
                2)
          << out[adjusted];
      EXPECT_NEAR(value, c.adjusted, 6e-4);  // printed to 3 decimals
      EXPECT_EQ(df, c.adjusted_df);
    }
    const auto robust = zvi_record_values("PARAMETER ROBUST STANDARD ERRORS");
    const std::size_t groups = c.robust->size() == 18 ? 1 : 2;
    ASSERT_EQ(robust.size(), groups);
    for (std::size_t g = 0; g < groups; ++g) {
      const std::vector<int> order = engine_order(g == 0 ? 7 : 18);
      ASSERT_EQ(robust[g].size(), order.size());
      for (std::size_t k = 0; k < order.size(); ++k) {
        const double reference = (*c.robust)[static_cast<std::size_t>(order[k])];
        EXPECT_NEAR(robust[g][k], reference, 2e-5 * reference) << g << " " << k;
      }
    }
    // The standard errors stay the observed information's.
    expect_groups(*c.standard_errors, true);
  }
}

// The robust independence model is the same whatever the structural
// model: a tie of two loadings changes the model's mean residuals, not the
// independence model's, which fits the means freely (with the model's
// residuals in its observed weight the two runs printed different values).
TEST_F(ObservedMeans, RobustIndependenceModelDoesNotDependOnTheModel) {
  write("hs9.dat", slurp("hs9.dat"));
  const auto value = [this](const std::string& constraints) {
    const auto out = run_job(group("hs9.dat", 301, "ML,ROBUST", " SE=OBSERVED;", "", constraints, kTail));
    const int at = find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE =");
    double v = -1.0;
    if (at >= 0) std::sscanf(out[at].c_str(), "  ROBUST INDEPENDENCE MODEL CHI-SQUARE = %lf", &v);
    return v;
  };
  const double free = value(""), tied = value(" (V4,F1) = (V5,F1);\n");
  ASSERT_GT(free, 0.0);
  EXPECT_NEAR(tied, free, 1e-3);
}

// The LM tests take the observed information too: the script's
// LM = 1/2 g' H^-1 g, g and H the gradient and Hessian of (N - 1) F over
// the expanded model's values at the estimates, releasing the equal
// intercepts 6.374429, adding E7,E4 6.113732.
TEST_F(ObservedMeans, LagrangeMultiplierTestsTakeTheObservedInformation) {
  write("hs9.dat", slurp("hs9.dat"));
  const auto out =
      run_job(group("hs9.dat", 301, "ML", " SE=OBSERVED;", "", "", "/LMTEST\n SET = PEE;\n" + kTail));
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH OBSERVED"), -1);
  const int release = find_prefix(out, "    1    CONSTR:    1");
  ASSERT_GE(release, 0);
  double chi = 0.0;
  ASSERT_EQ(std::sscanf(out[release].c_str(), "    1    CONSTR:    1 %lf", &chi), 1);
  EXPECT_NEAR(chi, 6.374429, 6e-4);
  const int add = find_prefix(out, "    1  2  6       E7,E4");
  ASSERT_GE(add, 0);
  ASSERT_EQ(std::sscanf(out[add].c_str(), "    1  2  6       E7,E4 %lf", &chi), 1);
  EXPECT_NEAR(chi, 6.113732, 6e-4);
}

// The robust LM test with the observed information (ML,ROBUST and GLS,ROBUST): the
// script's held test (lm_groups_reference.held_tests) over the expanded
// model, H the Hessian of T / 2, M = (N - 1)/4 X Gamma X', X the second
// derivatives of F in the expanded model's values and the sample moments
// (two groups: each group's blocks side by side); the candidates the
// normal-theory test carries held by unit rows beside the constraints.
// One group: E7,E4 and E8,E4 beside the equal intercepts, releasing them
// 6.643176 (change 0.166026; the same before the candidates' table, from
// the estimation's middle-matrix records), the steps 6.643176 and
// 11.973754. Two groups (the loadings and F2,F1 equal across them): group
// 1's E7,E4 and E8,E6 beside the nine constraints, steps 6.732358,
// 12.157372, 16.785862. By GLS,ROBUST (the script with "gls") X is that of
// GLS's function with its weight S^-1 re-formed from the moved sample
// covariances, Gamma's means block S; the same candidates carried: one
// group releasing the intercepts 6.203144 (change 0.152232; normal theory
// 6.232510), E7,E4 6.681900 (0.111290), E8,E4 4.459371 (-0.072072), the
// steps 6.681900 and 12.402237; two groups E7,E4 8.458679 (0.215758),
// E8,E6 8.564410 (0.171127), the steps 8.564410, 15.897109, 20.486176.
TEST_F(ObservedMeans, RobustLagrangeMultiplierTestsTakeTheObservedInformation) {
  write("hs9.dat", slurp("hs9.dat"));
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  struct Row {
    int constraint;
    double chi, change;
  };
  struct Step {
    int constraint;
    double chi;
  };
  struct Case {
    const char* name;
    std::string job;
    std::vector<std::string> carried;
    std::vector<Row> rows;
    std::vector<Step> steps;
  };
  const std::string option = " SE=OBSERVED;", lm = "/LMTEST\n SET = PEE;\n";
  const Case cases[] = {
      {"one group",
       group("hs9.dat", 301, "ML,ROBUST", option, "", "", lm + kTail),
       {"          CONSTR:    2   (  E7,E4  ) =    0.000", "          CONSTR:    3   (  E8,E4  ) =    0.000"},
       {{1, 6.643176, 0.166026}, {2, 5.591784, 0.094189}, {3, 3.899220, -0.067174}},
       {{1, 6.643176}, {2, 11.973754}}},
      {"two groups",
       group("hs9_odd.dat", 151, "ML,ROBUST", option, " GROUPS=2;", "", kTail) +
           group("hs9_even.dat", 150, "ML,ROBUST", option, "", " SET = GVF, PFF;\n", lm),
       {"          CONSTR:   10   (  1,  E7,E4  ) =    0.000",
        "          CONSTR:   11   (  1,  E8,E6  ) =    0.000"},
       {{1, 2.221749, 0.126770},
        {2, 4.693782, 0.214322},
        {3, 1.561127, 0.166416},
        {4, 0.019166, 0.012693},
        {5, 0.288511, 0.055091},
        {6, 0.174637, 0.032636},
        {7, 0.165870, 0.062600},
        {8, 0.135813, -0.052225},
        {9, 1.144310, -0.151370},
        {10, 6.732358, 0.168942},
        {11, 6.616972, 0.133958}},
       {{10, 6.732358}, {11, 12.157372}, {2, 16.785862}}},
      {"GLS one group",
       group("hs9.dat", 301, "GLS,ROBUST", option, "", "", lm + kTail),
       {"          CONSTR:    2   (  E7,E4  ) =    0.000", "          CONSTR:    3   (  E8,E4  ) =    0.000"},
       {{1, 6.203144, 0.152232}, {2, 6.681900, 0.111290}, {3, 4.459371, -0.072072}},
       {{2, 6.681900}, {1, 12.402237}}},
      {"GLS two groups",
       group("hs9_odd.dat", 151, "GLS,ROBUST", option, " GROUPS=2;", "", kTail) +
           group("hs9_even.dat", 150, "GLS,ROBUST", option, "", " SET = GVF, PFF;\n", lm),
       {"          CONSTR:   10   (  1,  E7,E4  ) =    0.000",
        "          CONSTR:   11   (  1,  E8,E6  ) =    0.000"},
       {{1, 2.058341, 0.120331},
        {2, 4.510746, 0.193052},
        {3, 3.039701, 0.283140},
        {4, 0.004866, 0.006377},
        {5, 0.157588, 0.041995},
        {6, 0.380829, 0.055410},
        {7, 0.140379, 0.059262},
        {8, 0.042218, -0.031699},
        {9, 2.900044, -0.268565},
        {10, 8.458679, 0.215758},
        {11, 8.564410, 0.171127}},
       {{11, 8.564410}, {10, 15.897109}, {2, 20.486176}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = run_job(c.job);
    const int held = find_prefix(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_GE(held, 0);
    for (const std::string& line : c.carried) EXPECT_GE(find_prefix(out, line, held), held) << line;
    char prefix[40];
    double chi = 0.0, p = 0.0, change = 0.0;
    for (const Row& r : c.rows) {
      std::snprintf(prefix, sizeof prefix, "%5d    CONSTR:%5d", r.constraint, r.constraint);
      const int at = find_prefix(out, prefix, held);
      ASSERT_GT(at, held) << prefix;
      ASSERT_EQ(std::sscanf(out[at].c_str() + std::strlen(prefix), "%lf %lf %lf", &chi, &p, &change), 3);
      EXPECT_NEAR(chi, r.chi, 6e-4) << prefix;
      EXPECT_NEAR(change, r.change, 6e-4) << prefix;
    }
    // The first constraint's test before the candidates' (the estimation's
    // middle-matrix records).
    const int alone = find_prefix(out, "    1    CONSTR:    1");
    ASSERT_GE(alone, 0);
    ASSERT_LT(alone, held);
    ASSERT_EQ(std::sscanf(out[alone].c_str(), "    1    CONSTR:    1 %lf", &chi), 1);
    EXPECT_NEAR(chi, c.rows[0].chi, 6e-4);
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
      std::snprintf(prefix, sizeof prefix, "%5d  CONSTR:%5d", static_cast<int>(k + 1), c.steps[k].constraint);
      const int at = find_prefix(out, prefix, held);
      ASSERT_GT(at, held) << prefix;
      ASSERT_EQ(std::sscanf(out[at].c_str() + std::strlen(prefix), "%lf", &chi), 1);
      EXPECT_NEAR(chi, c.steps[k].chi, 6e-4) << prefix;
    }
  }
}

}  // namespace
}  // namespace zav::testing
