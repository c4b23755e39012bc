// Satorra-Zavezed robust statistics of ML and GLS fits of a CV analysis
// (ANALYSIS=CV, METHOD=ML,ROBUST or GLS,ROBUST) of D10's cases, CV1 in the
// fitting order V2, V1, V3, as zavcalc prints and records them.
//
// Expected numbers: cv_robust_reference.py (plain python beside this
// file): its own ML fit of the coefficients of variation (T 5.640456 on 3
// df, as ../estimation/cvrm_estimation_test.cpp's "CV1 ML"), Gamma of
// the coefficients by the delta method from the divisor-N covariance of
// the cases' deviation products and deviations, the Jacobian at the
// sample coefficients (the data pass's) or, under /TECHNICAL CV=M, at the
// model's coefficients at the estimates; W the normal-theory weight of
// the model; U = W - W Delta (Delta'W Delta)^-1 Delta'W; the independence
// model's trace in the weight of diag(c_ii)^-1; the sandwich's standard
// errors with the divisor N - 1. GLS: cv_robust_groups_reference.py's
// group 1 (its own GLS fit, T 2.398602 as "CV1 GLS", W the weight of the
// sample coefficients, the independence model's trace as ML's, in the
// weight of diag(c_ii)^-1 with the coefficients' Gamma: the raw cases'
// Gamma, which ROBNUL's GLS trace would take, printed 0.007 for 3.363).
// LS: cv_robust_reference.py's LS fit; the printed LS chi-square (the ML
// function at the LS estimates less its one-step improvement, which the
// script forms too) with U in that chi-square's normal-theory metric at
// the LS estimates and the independence model's U0 in ML's (diag(C) is
// both fits' solution, its chi-square ML's), the sandwich in the LS
// weight's metric, as the LS routes of covariance and correlation
// structures take them: scaled 39.792 on 3 df. (With U in the LS weight's
// metric the coefficients' small scale made it 9786.080.)
// MISSING=PAIR: the script's run with "pairwise", 16 cases with four
// values missing: the coefficients of the pairwise covariances and the
// available-case means, their Gamma by the same delta method from the
// pairwise Gamma of the covariances and the means, the Jacobian at the
// sample or (CV=M) the model's coefficients; ML, GLS (the script's own
// fit in the weight of the sample coefficients, whose complete-data lines
// are cv_robust_groups_reference.py's group 1) and LS as above. With
// "pairwise 2" the second and third forms' model, the first's in the
// variances along the order: the same chi-squares and traces, their own
// standard errors; "complete 3" the third form of the complete cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../model/d10_cases.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"
#include "pairwise_jobs.h"

namespace zav::testing {
namespace {

struct CvCase {
  const char* name;
  const char* method;
  const char* technical;
  double T;
  double trace, trace2;
  int adjusted_df;  // 0: no adjusted statistic
  double residual, independence_trace;
  double a, b, c;         // the robust standard errors of a, b and c
  bool pairwise = false;  // kPairwiseCases under MISSING=PAIR
  int form = 1;           // CV1, CV2 or CV3 (a, b, c then the variances v1, v2, v3)
};

class CvRobust : public Zavcalc, public ::testing::WithParamInterface<CvCase> {};

TEST_P(CvRobust, TheCoefficientsTakeTheirGamma) {
  const CvCase& c = GetParam();
  write("d10.dat", c.pairwise ? kPairwiseCases : kD10Cases);
  write("x.zav", std::string("/TITLE\n d10 CV\n/SPECIFICATIONS\n VARIABLES=3; MATRIX=RAW;") +
                     (c.pairwise ? " CASES=16; MISSING=PAIR;" : " CASES=10;") +
                     "\n DATA='d10.dat';\n ANALYSIS=CV; METHOD=" + c.method + ",ROBUST;\n/MODEL\n CV" +
                     std::to_string(c.form) + " V1 TO V3;\n/PRINT\n ZVI;\n/TECHNICAL\n " + c.technical +
                     "\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  // The printed chi-square has three decimals: the script's value.
  const double T = c.T;
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), T, 1e-3);
  // Pairwise-present data name the statistic in their own line.
  const char* scaled =
      c.pairwise ? "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE =" : "  SATORRA-ZAVEZED SCALED CHI-SQUARE =";
  EXPECT_NEAR(printed_value(out, scaled), T * 3.0 / c.trace, 1e-4 * T / c.trace + 1e-4);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  if (c.adjusted_df == 0) {
    // tr((U Gamma)^2) at or below 1E-4 forms no adjusted statistic.
    EXPECT_LT(mv, 0);
  } else {
    ASSERT_GE(mv, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], T * c.trace / c.trace2, 2e-3);
    EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  }
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
  // The robust independence chi-square from the record's T0 ([1], [44]).
  const auto stats = zvi_records(lines("x.zvi"), ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  ASSERT_GE(stats.back().size(), 44u);
  const double T0 = stats.back()[0];
  EXPECT_NEAR(printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE"), T0, 1e-3);
  EXPECT_NEAR(stats.back()[43], T0 * 3.0 / c.independence_trace, 1e-4 * T0 * 3.0 / c.independence_trace);
  // The six free values of Phi in packed order: b, a, a, b, a, c. CV2's
  // factor variances, F1 to F3 (V1's second along the order): v2, v1, v3;
  // CV3's chain from V2 (its variance, then E1's and E3's): v1, v2, v3.
  const auto se = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 1u);
  const std::vector<double> want = c.form == 1   ? std::vector<double>{c.b, c.a, c.a, c.b, c.a, c.c}
                                   : c.form == 2 ? std::vector<double>{c.b, c.a, c.c}
                                                 : std::vector<double>{c.a, c.b, c.c};
  ASSERT_EQ(se[0].size(), want.size());
  for (std::size_t x = 0; x < want.size(); ++x) EXPECT_NEAR(se[0][x], want[x], 1e-4 * want[x]) << x;
}

// The *Form cases: the script's "pairwise 2", the same fits in the
// variances along the order (CV2's and CV3's).
INSTANTIATE_TEST_SUITE_P(
    Weights, CvRobust,
    ::testing::Values(
        CvCase{"SampleCoefficients", "ML", "CV=FR;", 5.640456070, 3.0136249632, 6.1185380620, 1, 2.711903977,
               4.0368043696, 0.027512386, 0.028298210, 0.034682971},
        CvCase{"ModelCoefficients", "ML", "CV=FR,M;", 5.640456070, 1.9095393781, 1.9538321239, 2, 6.382003087,
               3.3372620172, 0.027512386, 0.027899768, 0.033481607},
        CvCase{"GlsSampleCoefficients", "GLS", "CV=FR;", 2.398602130, 2.0888541278, 1.9622441098, 2,
               2.711903977, 4.0368043696, 0.024659755, 0.023144678, 0.025149126},
        CvCase{"GlsModelCoefficients", "GLS", "CV=FR,M;", 2.398602130, 1.9574224063, 2.1441087680, 2,
               6.941332798, 2.8724752641, 0.025303277, 0.023729808, 0.025155862},
        CvCase{"LsSampleCoefficients", "LS", "CV=FR;", 9.480072891, 0.7147162432, 0.3572018676, 1,
               2.711903977, 4.0368043696, 0.035923351, 0.051890227, 0.079423103},
        CvCase{"LsModelCoefficients", "LS", "CV=FR,M;", 9.480072891, 0.5044546703, 0.1479146550, 2,
               5.047826732, 3.8896076037, 0.035716021, 0.051752524, 0.079423103},
        // CV3 moves the chain's head, V2, to the independent V and its
        // moments with it: the means of the weight at the model's
        // coefficients follow (the script's "complete 3").
        CvCase{"ModelCoefficientsThirdForm", "ML", "CV=FR,M;", 5.640456070, 1.9095393781, 1.9538321239, 2,
               6.382003087, 3.3372620172, 0.027512386, 0.004694550, 0.012123080, false, 3},
        CvCase{"GlsModelCoefficientsThirdForm", "GLS", "CV=FR,M;", 2.398602130, 1.9574224063, 2.1441087680, 2,
               6.941332797, 2.8724752643, 0.025303277, 0.003964791, 0.008937199, false, 3},
        CvCase{"LsModelCoefficientsThirdForm", "LS", "CV=FR,M;", 9.480072891, 0.5044546703, 0.1479146550, 2,
               5.047826732, 3.8896076037, 0.035716021, 0.019324511, 0.033269285, false, 3},
        CvCase{"PairwiseMl", "ML", "CV=FR;", 3.307943313, 3.9306797486, 6.5681811125, 2, 3.592401244,
               3.2076466356, 0.031780240, 0.048620383, 0.063460128, true},
        CvCase{"PairwiseGls", "GLS", "CV=FR;", 2.504900636, 3.8761049013, 5.8507007383, 3, 3.592401244,
               3.2076466356, 0.029161926, 0.038747960, 0.049093499, true},
        CvCase{"PairwiseLs", "LS", "CV=FR;", 0.834622744, 9.4283743950, 35.9213351678, 2, 3.592401244,
               3.2076466356, 0.026469697, 0.039023836, 0.057158355, true},
        CvCase{"PairwiseMlModel", "ML", "CV=FR,M;", 3.307943313, 4.1168598950, 7.3064337736, 2, 3.616435894,
               4.2911527538, 0.031780240, 0.048312041, 0.066021400, true},
        CvCase{"PairwiseGlsModel", "GLS", "CV=FR,M;", 2.504900636, 3.8399734596, 5.8058027854, 3, 3.609680631,
               3.5503287771, 0.029215616, 0.038958564, 0.050460896, true},
        CvCase{"PairwiseLsModel", "LS", "CV=FR,M;", 0.834622744, 9.2410659700, 36.3860211382, 2, 3.595859650,
               3.3426398300, 0.026515305, 0.039008753, 0.057158355, true},
        CvCase{"PairwiseMlSecondForm", "ML", "CV=FR;", 3.307943313, 3.9306797486, 6.5681811125, 2,
               3.592401244, 3.2076466356, 0.031780240, 0.035258241, 0.035865662, true, 2},
        CvCase{"PairwiseGlsSecondForm", "GLS", "CV=FR;", 2.504900636, 3.8761049013, 5.8507007383, 3,
               3.592401244, 3.2076466356, 0.029161926, 0.032870463, 0.026413225, true, 2},
        CvCase{"PairwiseLsSecondForm", "LS", "CV=FR;", 0.834622744, 9.4283743950, 35.9213351678, 2,
               3.592401244, 3.2076466356, 0.026469697, 0.029520049, 0.035543638, true, 2},
        CvCase{"PairwiseMlThirdForm", "ML", "CV=FR;", 3.307943313, 3.9306797486, 6.5681811125, 2, 3.592401244,
               3.2076466356, 0.031780240, 0.035258241, 0.035865662, true, 3},
        CvCase{"PairwiseGlsSecondFormModel", "GLS", "CV=FR,M;", 2.504900636, 3.8399734596, 5.8058027854, 3,
               3.609680631, 3.5503287771, 0.029215616, 0.033675115, 0.026367387, true, 2},
        CvCase{"PairwiseLsSecondFormModel", "LS", "CV=FR,M;", 0.834622744, 9.2410659700, 36.3860211382, 2,
               3.595859650, 3.3426398300, 0.026515305, 0.029476801, 0.035407744, true, 2},
        CvCase{"PairwiseLsThirdForm", "LS", "CV=FR;", 0.834622744, 9.4283743950, 35.9213351678, 2,
               3.592401244, 3.2076466356, 0.026469697, 0.029520049, 0.035543638, true, 3},
        CvCase{"PairwiseMlThirdFormModel", "ML", "CV=FR,M;", 3.307943313, 4.1168598950, 7.3064337736, 2,
               3.616435894, 4.2911527538, 0.031780240, 0.036179996, 0.036522159, true, 3},
        CvCase{"PairwiseGlsThirdFormModel", "GLS", "CV=FR,M;", 2.504900636, 3.8399734596, 5.8058027854, 3,
               3.609680631, 3.5503287771, 0.029215616, 0.033675115, 0.026367387, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Of pairwise-present data the analyses no independent computation checks
// yet keep the note and print no robust statistic: the fourth CV form
// with the weight at the model's coefficients (CV=M) and the Q letter.
TEST_F(Zavcalc, PairwisePresentCvRmAnalysesLeftOutKeepTheNote) {
  struct Refused {
    const char* analysis;
    const char* form;
    const char* method;
    const char* technical;
  };
  const Refused refused[] = {
      {"CV", "CV4", "ML", "CV=FR,M;"}, {"RM", "RM1Q", "GLS", "RM=FR;"}, {"CV", "CV1Q", "ML", "CV=FR;"}};
  write("pw.dat", kPairwiseCases);
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(r.analysis) + " " + r.form + " " + r.method);
    write("x.zav", std::string("/TITLE\n pairwise\n/SPECIFICATIONS\n VARIABLES=3; CASES=16; MATRIX=RAW;"
                               " MISSING=PAIR;\n DATA='pw.dat';\n ANALYSIS=") +
                       r.analysis + "; METHOD=" + r.method + ",ROBUST;\n/MODEL\n " + r.form +
                       " V1 TO V3;\n/TECHNICAL\n " + r.technical + "\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_GE(find_prefix(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"),
              0);
    EXPECT_LT(find_prefix(out, "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="), 0);
    EXPECT_GE(find_prefix(out, "  CHI-SQUARE ="), 0);
  }
}

}  // namespace
}  // namespace zav::testing
