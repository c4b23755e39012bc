// The CV, RA and RM analyses estimated by zavcalc on the D10 cases
// (V1 = 2 4 3 5 6 4 7 5 3 6, V2 = 3 5 4 6 7 5 8 5 4 6, V3 = 1 3 2 4 6 3 5 4 2 5;
// covariances with divisor N, means 4.5, 5.3, 3.5), the estimates printed
// with /PRINT DIGITS=6, and the probabilities BINPROB leaves after the fit.
//
// Reference values (python3 offline, no library): the matrix analysed is
// formed from the cases, c_ij = s_ij / (m_i m_j) (CV), r_ij = s_ij + m_i m_j
// (RA), and for RM the raw moments R in the covariance slot with the means
// below, in moment form [[R + m m', m], [m', 1]]. Each model is written as
// Sigma(theta) in the free parameters that remain after the generated
// constraints, and the function is minimised by Nelder-Mead (six restarts,
// simplex spread below 1e-12):
//   ML  F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p,
//   GLS F = 1/2 tr(((S - Sigma) S^-1)^2),
//   LS  F = 1/2 tr((S - Sigma)^2)  (Sigma linear in theta: closed form too),
// chi-square (n - 1) F with n = 10, standard errors from the inverse of the
// expected information (n - 1)/2 tr(W^-1 dSigma_a W^-1 dSigma_b) (W = Sigma
// for ML, S for GLS; the derivatives by central differences).
//
// The models, with the fitting order the CV=FR or RM=FR computation gives
// (V2, V1, V3 for D10's CV matrix, V3, V1, V2 for its raw moments):
//   CV1 in order V2, V1, V3: var F2 = cov(F2,F1) = cov(F2,F3) = a,
//     var F1 = cov(F1,F3) = b, var F3 = c; Vi = Fi;
//   CV3 in the same order: V2 heads the chain as the independent V,
//     V1 = V2 + E1, V3 = V1 + E3 (a = var V2, e1, e3);
//   RA1 (RM1 of the raw moments) in order V3, V1, V2: var F3 = cov(F3,F1) =
//     cov(F3,F2) = a, var F1 = cov(F1,F2) = b, var F2 = c;
//   RM1 with means, same order: Vi = g_i V999 + Fi with the intercept g_i
//     equal to var Fi (g = (b, c, a) for V1, V2, V3), the F's as in RA1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/job_fixture.h"
#include "../driver/zavcalc_fixture.h"
#include "../model/d10_cases.h"
#include "../reference/report_numbers.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

// A one-group job on the cases of `data`; `tail` holds the sections after
// /MODEL.
std::string d10_job(const std::string& analysis, const std::string& method, const std::string& model,
                    const std::string& tail, const std::string& specs = "",
                    const std::string& data = "d10.dat") {
  return "/TITLE\n d10 " + analysis + "\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;\n DATA='" +
         data + "';\n ANALYSIS=" + analysis + "; METHOD=" + method + ";" + specs + "\n/MODEL\n " + model +
         "\n/PRINT\n DIGITS=6;\n" + tail + "/END\n";
}

struct Parameter {
  std::string key;
  double estimate, se;  // se NaN: not checked
};

struct EstimationCase {
  std::string name, analysis, method, model, technical;
  std::vector<Parameter> parameters;
  double chi_square;  // NaN: not checked
  int df;
};

const double kNoValue = NAN;

// The CV1 chain a, b, c of the ML fit, the other fits' values after.
const EstimationCase kCases[] = {
    {"CV1 ML",
     "CV",
     "ML",
     "CV1 V1 TO V3;",
     "CV=FR;",
     {{"variance:F2", 0.071556, 0.033732},
      {"variance:F1", 0.082315, 0.034111},
      {"variance:F3", 0.104083, 0.035621},
      {"covariance:F1,F2", 0.071556, 0.033732},
      {"covariance:F1,F3", 0.082315, 0.034111},
      {"covariance:F2,F3", 0.071556, 0.033732}},
     5.640456,
     3},
    {"CV1 GLS",
     "CV",
     "GLS",
     "CV1 V1 TO V3;",
     "CV=FR;",
     {{"variance:F2", 0.034669, 0.022047},
      {"variance:F1", 0.040990, 0.021771},
      {"variance:F3", 0.054845, 0.022146}},
     2.398602,
     3},
    // LS: a = (2 c12 + c22 + 2 c23) / 5, b = (c11 + 2 c13) / 3, c = c33.
    {"CV1 LS",
     "CV",
     "LS",
     "CV1 V1 TO V3;",
     "CV=FR;",
     {{"variance:F2", 0.090741, kNoValue},
      {"variance:F1", 0.128042, kNoValue},
      {"variance:F3", 0.183673, kNoValue}},
     kNoValue,
     3},
    // The same fit as CV1, reparametrised: e1 = b - a, e3 = c - b.
    {"CV3 ML",
     "CV",
     "ML",
     "CV3 V1 TO V3;",
     "CV=FR;",
     {{"variance:V2", 0.071556, 0.033732},
      {"variance:E1", 0.010759, 0.005072},
      {"variance:E3", 0.021769, 0.010262},
      {"path:V1,V2", 1.0, kNoValue},
      {"path:V3,V1", 1.0, kNoValue}},
     5.640456,
     3},
    {"RA1 ML",
     "RA",
     "ML",
     "RM1 V1 TO V3;",
     "RM=FR;",
     {{"variance:F3", 14.5, 6.835366}, {"variance:F1", 15.7, 6.858733}, {"variance:F2", 16.5, 6.869094}},
     20.518712,
     3},
    // Nine moments (six and the three means) less three free parameters.
    {"RM1 ML",
     "RM",
     "ML",
     "RM1 V1 TO V3;",
     "RM=FR;",
     {{"variance:F3", 4.696152, 0.686720},
      {"variance:F1", 5.761400, 0.743059},
      {"variance:F2", 6.561400, 0.778998},
      {"path:V1,V999", 5.761400, 0.743059},
      {"path:V2,V999", 6.561400, 0.778998},
      {"path:V3,V999", 4.696152, 0.686720}},
     32.005237,
     6},
    // The moment form of GLS and LS: the covariance slot and the means,
    // GLS F = 1/2 tr(((R - Phi) R^-1)^2) + (m - g)' R^-1 (m - g), its
    // information (n - 1)(1/2 tr(R^-1 dPhi_a R^-1 dPhi_b) + dg_a' R^-1 dg_b);
    // LS F = 1/2 tr((R - Phi)^2) + (m - g)'(m - g).
    {"RM1 GLS",
     "RM",
     "GLS",
     "RM1 V1 TO V3;",
     "RM=FR;",
     {{"variance:F3", 1.495411, 0.692064},
      {"variance:F1", 1.768883, 0.726814},
      {"variance:F2", 1.991696, 0.746197}},
     9.387873,
     6},
    {"RM1 LS",
     "RM",
     "LS",
     "RM1 V1 TO V3;",
     "RM=FR;",
     {{"variance:F3", 14.042857, kNoValue},
      {"variance:F1", 16.660000, kNoValue},
      {"variance:F2", 13.566667, kNoValue}},
     kNoValue,
     6},
};

// One group's fit in a run of one group or several: its chi-square, the
// free parameters' estimates and standard errors in the ZVI records' order.
struct GroupFit {
  double chi;
  std::vector<double> estimate, se;
};

class CvRmEstimation : public Zavcalc {
 protected:
  // The run of `out` estimated each group in `fits` (in group order): the
  // run's chi-square the sum of theirs, their estimates and standard
  // errors.
  void expect_group_fits(const std::vector<std::string>& out, const std::vector<const GroupFit*>& fits) {
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
    ASSERT_GE(chi.size(), 2u);
    double total = 0.0;
    for (const GroupFit* f : fits) total += f->chi;
    EXPECT_NEAR(chi[0], total, 6e-4);
    const auto estimates = zvi_record_values("FREE PARAMETER VALUES");
    const auto se = zvi_record_values("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(estimates.size(), fits.size());
    ASSERT_EQ(se.size(), fits.size());
    for (std::size_t g = 0; g < fits.size(); ++g) {
      const GroupFit& f = *fits[g];
      ASSERT_EQ(estimates[g].size(), f.estimate.size());
      ASSERT_EQ(se[g].size(), f.se.size());
      for (std::size_t k = 0; k < f.se.size(); ++k) {
        EXPECT_NEAR(estimates[g][k], f.estimate[k], 2e-6 * f.estimate[k]) << g << " " << k;
        EXPECT_NEAR(se[g][k], f.se[k], 2e-5 * f.se[k]) << g << " " << k;
      }
    }
  }

  // The univariate LM tests of `job` with /LMTEST SET=PEE: each
  // parameter's chi-square and change.
  void expect_univariate_tests(std::string job,
                               const std::vector<std::pair<const char*, std::pair<double, double>>>& tests) {
    job.insert(job.find("/PRINT"), "/LMTEST\n SET=PEE;\n");
    const auto out = run_job(job);
    const int ordered = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
    ASSERT_GE(ordered, 0);
    for (const auto& [parameter, want] : tests) {
      SCOPED_TRACE(parameter);
      std::vector<double> row;
      for (std::size_t k = static_cast<std::size_t>(ordered); k < out.size() && row.empty(); ++k)
        if (out[k].find(std::string(" ") + parameter + " ") != std::string::npos) row = numbers_of(out[k]);
      // NO, the code's two numbers, the chi-square, its probability,
      // Hancock's probability, the change.
      ASSERT_GE(row.size(), 7u);
      EXPECT_NEAR(row[3], want.first, 6e-4);
      EXPECT_NEAR(row[6], want.second, 6e-4);
    }
  }
};

TEST_F(CvRmEstimation, EstimatesAndChiSquareAgreeWithAnIndependentMinimisation) {
  write("d10.dat", kD10Cases);
  for (const EstimationCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> out =
        run_job(d10_job(c.analysis, c.method, c.model, "/TECHNICAL\n " + c.technical + "\n"));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    const PrintedMap printed = read_parameters(out);
    for (const Parameter& q : c.parameters) expect_printed(printed, q.key, q.estimate, q.se, 2e-5, 2e-4);
    const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
    ASSERT_GE(chi.size(), 2u);
    if (!std::isnan(c.chi_square)) {
      EXPECT_NEAR(chi[0], c.chi_square, 0.0006);
    }
    EXPECT_EQ(chi[1], c.df);
  }
}

// CV=M: the distribution-free weight of the coefficients of variation,
// (J Gamma J')^-1 with J the delta method's Jacobian taken at the model's
// coefficients, follows the estimates. Reference:
// cv_model_weight_reference.py beside this test (plain python): Gamma of
// D10's covariances and means (divisor N), the fixed point of the
// reweighted fit of CV1 in the order V2, V1, V3, where the estimates
// minimise e' W e with W at those estimates: a = 0.040772 (se 0.013505),
// b = 0.045389 (0.014346), c = 0.060324 (0.017487), F = 0.771714, chi-square
// 9 F = 6.945428 on 3 df. With ten cases the weight's last pivot on the
// way is 4.7e-7 of its diagonal, so the tolerance is lowered.
TEST_F(CvRmEstimation, TheCvWeightFollowsTheEstimates) {
  write("d10.dat", kD10Cases);
  // AGLS alone, and after ML (whose estimates are those of "CV1 ML" above:
  // the weight does not enter ML); both passes reach the same fixed point.
  struct Case {
    std::string method, heading;  // heading: the method whose results are read
    std::vector<Parameter> parameters;
    double chi_square;
  };
  const std::vector<Parameter> agls = {{"variance:F2", 0.040772, 0.013505},
                                       {"variance:F1", 0.045389, 0.014346},
                                       {"variance:F3", 0.060324, 0.017487},
                                       {"covariance:F1,F2", 0.040772, 0.013505},
                                       {"covariance:F1,F3", 0.045389, 0.014346}};
  const Case cases[] = {
      {"AGLS", "AGLS", agls, 6.945428},
      {"ML,AGLS", "AGLS", agls, 6.945428},
      {"ML", "ML", {{"variance:F2", 0.071556, 0.033732}, {"variance:F3", 0.104083, 0.035621}}, 5.640456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::vector<std::string> out = run_job(d10_job(
        "CV", c.method, "CV1 V1 TO V3;", "/TECHNICAL\n CV=FR,M; TO=0.00000001; CO=0.000000001; IT=500;\n"));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    // The fit summary of the method, then its estimates.
    const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + c.heading);
    ASSERT_GE(at, 0);
    const std::vector<std::string> tail(out.begin() + at, out.end());
    const PrintedMap printed = read_parameters(tail);
    for (const Parameter& q : c.parameters) expect_printed(printed, q.key, q.estimate, q.se, 2e-6, 2e-6);
    const std::vector<double> chi = numbers_of(line_with(tail, "  CHI-SQUARE ="));
    ASSERT_GE(chi.size(), 2u);
    EXPECT_NEAR(chi[0], c.chi_square, 0.0006);
    EXPECT_EQ(chi[1], 3);
  }
}

// LOOP=2 on two data sets: D10, then D10 with V1 and V3 raised by 1 (means
// 5.5, 5.3, 4.5, the same covariances). Each loop is estimated from its own
// matrix and order (V2, V1, V3 again); the second fit, by the same
// minimisation: a = 0.071556, b = 0.076840, c = 0.088594, chi-square
// 1.830138. A loop writes its block of the technical data file (the
// listing shows no results): the first statistics record (the independence
// chi-square, then the model's), the six free values in packed order of Phi
// (b, a, a, b, a, c) and the loop's means.
TEST_F(CvRmEstimation, EachLoopIsEstimatedFromItsOwnData) {
  std::string cases = kD10Cases, shifted;
  for (std::size_t at = 0; at < cases.size();) {
    const std::size_t end = cases.find('\n', at);
    std::vector<double> v = numbers_of(cases.substr(at, end - at));
    shifted += std::to_string(static_cast<int>(v[0]) + 1) + " " + std::to_string(static_cast<int>(v[1])) +
               " " + std::to_string(static_cast<int>(v[2]) + 1) + "\n";
    at = end + 1;
  }
  write("d10.dat", cases + shifted);
  run_job(d10_job("CV", "ML", "CV1 V1 TO V3;",
                  "/TECHNICAL\n CV=FR;\n/OUTPUT\n PARAMETERS; UNIVARIATE; DATA='t.dat';\n", " LOOP=2;"));
  const std::vector<std::string> file = lines("t.dat");
  auto values = [&](std::size_t k) {
    std::string line = k < file.size() ? file[k] : std::string();
    for (char& ch : line)
      if (ch == 'D') ch = 'E';
    return numbers_of(line);
  };
  const double fits[2][4] = {{0.071556, 0.082315, 0.104083, 5.640456},
                             {0.071556, 0.076840, 0.088594, 1.830138}};
  const double means[2][3] = {{4.5, 5.3, 3.5}, {5.5, 5.3, 4.5}};
  std::vector<std::size_t> heads;
  for (std::size_t k = 0; k < file.size(); ++k)
    if (file[k].rfind("ANALYSIS USING METHOD = ML", 0) == 0) heads.push_back(k);
  ASSERT_EQ(heads.size(), 2u);
  for (int l = 0; l < 2; ++l) {
    SCOPED_TRACE(l + 1);
    const std::vector<double> statistics = values(heads[l] + 4), free = values(heads[l] + 14),
                              m = values(heads[l] + 15);
    ASSERT_GE(statistics.size(), 2u);
    EXPECT_NEAR(statistics[1], fits[l][3], 1e-4);
    const double a = fits[l][0], b = fits[l][1], c = fits[l][2];
    const double expected[6] = {b, a, a, b, a, c};
    ASSERT_EQ(free.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(free[k], expected[k], 2e-6) << k;
    ASSERT_EQ(m.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], means[l][k], 1e-7) << k;
  }
}

// BINPROB after the fit, seen in the run's CV/RM record: for CV c/(c + 1)
// of each fitted diagonal element in the order of the model's lists (CV1:
// b, a, c for V1, V2, V3), for RM1 one less each fitted mean (b, c, a),
// then the end mark 1.000001.
TEST(CvRmProbabilities, TheFitLeavesOneValuePerVariable) {
  struct Case {
    std::string analysis, model, technical;
    std::vector<double> probabilities;
  };
  auto cv = [](double x) { return x / (x + 1.0); };
  const Case cases[] = {
      {"CV", "CV1 V1 TO V3;", "CV=FR;", {cv(0.08231478), cv(0.07155571), cv(0.10408349), 1.000001}},
      // The head V2 of the chain is the independent V: the list is V1, V3,
      // V2, and V2 gets its value too.
      {"CV", "CV3 V1 TO V3;", "CV=FR;", {cv(0.08231478), cv(0.10408349), cv(0.07155571), 1.000001}},
      {"RM", "RM1 V1 TO V3;", "RM=FR;", {1.0 - 5.76140006, 1.0 - 6.56140011, 1.0 - 4.69615245, 1.000001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    JobRun job("");
    job.write("d10.dat", kD10Cases);
    job.write("m.zav", d10_job(c.analysis, "ML", c.model, "/TECHNICAL\n " + c.technical + "\n", "",
                               job.path("d10.dat")));
    job.go();
    const std::vector<double>& p = job.run.CvRmSettings.BinaryProbabilities;
    ASSERT_EQ(p.size(), c.probabilities.size());
    for (std::size_t i = 0; i + 1 < p.size(); ++i) EXPECT_NEAR(p[i], c.probabilities[i], 1e-5) << i;
    EXPECT_EQ(p.back(), 1.000001);
    EXPECT_TRUE(job.run.CvRmSettings.BinaryUntransformed.empty());
  }
}

// Two groups fitted together by ML (and CV1 by LS and by AGLS after ML),
// no cross-group constraints: group 1 the D10 cases, group 2 D10 with V1
// and V3 raised by 1 and its columns taken as (V3, V1, V2), so that each
// group computes its own fitting order. Reference: cvrm_groups_reference.py
// beside this test (plain python: each group's own Fisher-scoring ML fit
// of the structure in its computed order, its LS fit, or its AGLS fit
// under the delta method's weight; the joint chi-square the sum of the
// groups' chi-squares; group 1 reproduces the one-group values above).
// Each group's residuals are shown in its own fitting order, not in the
// last group's.
std::string two_groups(const std::string& analysis, const std::string& model, const std::string& technical,
                       const std::string& first, const std::string& second,
                       const std::string& method = "ML") {
  const std::string tail = "/TECHNICAL\n " + technical + "\n";
  return d10_job(analysis, method, model, tail, " GROUPS=2;", first) +
         d10_job(analysis, method, model, tail, "", second);
}

// The two groups' reports of the pass whose output starts at line `base`:
// group 1's from its first heading there to group 2's first heading, then
// group 2's to the end; empty when either heading is missing.
std::vector<std::vector<std::string>> group_reports(const std::vector<std::string>& out, int base) {
  const std::vector<std::string> pass(out.begin() + base, out.end());
  const int first = find_prefix(pass, "  MULTIPLE POPULATION ANALYSIS, INFORMATION IN GROUP  1");
  const int second = find_prefix(pass, "  MULTIPLE POPULATION ANALYSIS, INFORMATION IN GROUP  2");
  if (first <= 0 || second <= first) return {};
  return {{pass.begin() + first, pass.begin() + second}, {pass.begin() + second, pass.end()}};
}

std::string shifted_and_permuted() {
  std::string out;
  const std::string cases = kD10Cases;
  for (std::size_t at = 0; at < cases.size();) {
    const std::size_t end = cases.find('\n', at);
    const std::vector<double> v = numbers_of(cases.substr(at, end - at));
    out += std::to_string(static_cast<int>(v[2]) + 1) + " " + std::to_string(static_cast<int>(v[0]) + 1) +
           " " + std::to_string(static_cast<int>(v[1])) + "\n";
    at = end + 1;
  }
  return out;
}

TEST_F(CvRmEstimation, EachGroupIsFittedInItsOwnOrder) {
  write("d10.dat", kD10Cases);
  write("g2.dat", shifted_and_permuted());
  struct Case {
    std::string analysis, method, model, technical;
    std::vector<Parameter> groups[2];
    std::vector<std::string> orders[2];  // the labels of the residual matrix
    double chi_square;
    int df;
  };
  const Case cases[] = {
      {"CV",
       "ML",
       "CV1 V1 TO V3;",
       "CV=FR;",
       {{{"variance:F2", 0.071556, 0.033732},
         {"variance:F1", 0.082315, 0.034111},
         {"variance:F3", 0.104083, 0.035621},
         {"covariance:F1,F3", 0.082315, 0.034111}},
        {{"variance:F3", 0.071556, 0.033732},
         {"variance:F2", 0.076840, 0.033824},
         {"variance:F1", 0.088594, 0.034274},
         {"covariance:F1,F2", 0.076840, 0.033824}}},
       {{"V2", "V1", "V3"}, {"V3", "V2", "V1"}},
       7.470594,
       6},
      // LS: each group's sandwich standard errors with the normal-theory
      // covariance of its matrix at the model; the chi-square the ML
      // function's one step from the LS estimates (the script's
      // least_squares).
      {"CV",
       "LS",
       "CV1 V1 TO V3;",
       "CV=FR;",
       {{{"variance:F2", 0.090741, 0.046478},
         {"variance:F1", 0.128042, 0.063206},
         {"variance:F3", 0.183673, 0.086585}},
        {{"variance:F3", 0.075146, 0.036513},
         {"variance:F2", 0.082706, 0.040448},
         {"variance:F1", 0.111111, 0.052378}}},
       {{"V2", "V1", "V3"}, {"V3", "V2", "V1"}},
       12.536103,
       6},
      // The AGLS pass after ML: each group's weight the inverse of the
      // delta method's covariance of its coefficients (the script's agls).
      {"CV",
       "ML,AGLS",
       "CV1 V1 TO V3;",
       "CV=FR;",
       {{{"variance:F2", 0.039703, 0.013844},
         {"variance:F1", 0.046796, 0.014602},
         {"variance:F3", 0.058507, 0.016334}},
        {{"variance:F3", 0.011622, 0.019415},
         {"variance:F2", 0.014342, 0.017424},
         {"variance:F1", 0.022064, 0.020524}}},
       {{"V2", "V1", "V3"}, {"V3", "V2", "V1"}},
       12.518232,
       6},
      {"RM",
       "ML",
       "RM1 V1 TO V3;",
       "RM=FR;",
       {{{"variance:F3", 4.696152, 0.686720},
         {"variance:F1", 5.761400, 0.743059},
         {"variance:F2", 6.561400, 0.778998},
         {"path:V2,V999", 6.561400, 0.778998}},
        {{"variance:F1", 6.057439, 0.788498},
         {"variance:F3", 6.932211, 0.826787},
         {"variance:F2", 7.132211, 0.830617},
         {"path:V3,V999", 6.932211, 0.826787}}},
       {{"V3", "V1", "V2", "V999"}, {"V1", "V3", "V2", "V999"}},
       60.952119,
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis);
    const std::vector<std::string> out =
        run_job(two_groups(c.analysis, c.model, c.technical, "d10.dat", "g2.dat", c.method));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    // The pass's reports follow the determinants (ML) or the ML pass's fit
    // summary (AGLS); group 1's runs from its first heading there to group
    // 2's first heading.
    const int base = c.method != "ML,AGLS" ? find_prefix(out, "  DETERMINANT OF INPUT MATRIX IN GROUP  2")
                                           : find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML");
    ASSERT_GE(base, 0);
    const auto reports = group_reports(out, base);
    ASSERT_EQ(reports.size(), 2u);
    for (int g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const PrintedMap printed = read_parameters(reports[g]);
      for (const Parameter& q : c.groups[g]) expect_printed(printed, q.key, q.estimate, q.se, 2e-5, 2e-4);
      const int title = find_prefix(reports[g], "  RESIDUAL COVARIANCE");
      ASSERT_GE(title, 0);
      int header = title + 1;
      while (header < static_cast<int>(reports[g].size()) &&
             reports[g][header].find_first_not_of(' ') == std::string::npos)
        ++header;
      std::vector<std::string> labels;
      std::istringstream words(reports[g][header]);
      for (std::string w; words >> w;) labels.push_back(w);
      EXPECT_EQ(labels, c.orders[g]);
    }
    const std::vector<double> chi = numbers_of(line_with(reports[1], "  CHI-SQUARE ="));
    ASSERT_GE(chi.size(), 2u);
    EXPECT_NEAR(chi[0], c.chi_square, 0.0006);
    EXPECT_EQ(chi[1], c.df);
  }
}

// The independence model of two CV or RA groups fits each group's own
// matrix: Sigma = diag(A), the ML chi-square (n - 1)(sum ln a_ii - ln|A|)
// per group, summed (cvrm_groups_reference.py's independence: CV 45.847666
// for D10, the scale of each variable dropping out, so also for the
// shifted group; RA 79.548474 for D10, 89.038083 for the shifted group).
// Two groups of the same D10 cases give twice one group's value. A CV or
// RA group's block of the moments holds the extra row of the constant:
// read past group 1's variables' triangle, group 2's independence model
// took the end of group 1's block as its matrix ("MATRIX SMPLCOVA MAY NOT
// BE POSITIVE DEFINITE" and a chi-square of 0).
TEST_F(CvRmEstimation, EachGroupsIndependenceModelFitsItsOwnMatrix) {
  write("d10.dat", kD10Cases);
  write("g2.dat", shifted_and_permuted());
  struct Case {
    std::string analysis, model, technical, second;
    double chi_square;
  };
  const Case cases[] = {
      {"CV", "CV1 V1 TO V3;", "CV=FR;", "d10.dat", 2 * 45.847666},
      {"CV", "CV1 V1 TO V3;", "CV=FR;", "g2.dat", 45.847666 + 45.847666},
      {"RA", "RM1 V1 TO V3;", "RM=FR;", "d10.dat", 2 * 79.548474},
      {"RA", "RM1 V1 TO V3;", "RM=FR;", "g2.dat", 79.548474 + 89.038083},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " " + c.second);
    const std::vector<std::string> out =
        run_job(two_groups(c.analysis, c.model, c.technical, "d10.dat", c.second));
    EXPECT_EQ(find_prefix(out, " *** WARNING *** MATRIX SMPLCOVA"), -1);
    EXPECT_EQ(find_prefix(out, "  NOTE: POSSIBLE ERROR. INDEPENDENCE MODEL FIT"), -1);
    const std::vector<double> chi = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
    ASSERT_GE(chi.size(), 2u);
    EXPECT_NEAR(chi[0], c.chi_square, 0.0006);
    EXPECT_EQ(chi[1], 6);
  }
}

// CV=M in two groups (D10, and D10's cases followed by each case again as
// (V2, V1 + 2, V3 + 1), twenty cases; no cross-group constraint): each
// group's weight follows its own estimates, (J Gamma J')^-1 at its model's
// coefficients, formed again at every turn. Reference:
// cvrm_groups_reference.py's agls_model_weight (plain python, the fixed
// point of each group's reweighted fit): group 1 as one group alone
// (0.040772 (0.013505), 0.045389 (0.014346), 0.060324 (0.017487)), group 2,
// also in the order V2, V1, V3, 0.023169 (0.008037), 0.031718 (0.009337),
// 0.038528 (0.009332); the joint chi-square 6.945428 + 13.161947 =
// 20.107375 on 6 df. Before, group 2's last standard deviation overwrote
// group 1's first mean (the statistics copy of a CV group took one column
// more than its slot) and group 1's weight could not be swept. ROBUST with
// CV=M stays refused.
TEST_F(CvRmEstimation, EachGroupsCvWeightFollowsItsEstimates) {
  write("d10.dat", kD10Cases);
  const std::string cases = kD10Cases;
  std::string twenty = cases;
  for (std::size_t at = 0; at < cases.size();) {
    const std::size_t end = cases.find('\n', at);
    const std::vector<double> v = numbers_of(cases.substr(at, end - at));
    twenty += std::to_string(static_cast<int>(v[1])) + " " + std::to_string(static_cast<int>(v[0]) + 2) +
              " " + std::to_string(static_cast<int>(v[2]) + 1) + "\n";
    at = end + 1;
  }
  write("g2.dat", twenty);
  const std::string technical = "CV=FR,M; TO=0.00000001; CO=0.000000001; IT=500;";
  std::string text = two_groups("CV", "CV1 V1 TO V3;", technical, "d10.dat", "g2.dat", "ML,AGLS");
  const std::size_t cut = text.find("/TITLE", 1);
  ASSERT_NE(cut, std::string::npos);
  text = text.substr(0, cut) + edit(text.substr(cut), "CASES=10;", "CASES=20;");
  const std::vector<std::string> out = run_job(text);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const int base = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML");
  ASSERT_GE(base, 0);
  const auto reports = group_reports(out, base);
  ASSERT_EQ(reports.size(), 2u);
  const std::vector<Parameter> groups[2] = {{{"variance:F2", 0.040772, 0.013505},
                                             {"variance:F1", 0.045389, 0.014346},
                                             {"variance:F3", 0.060324, 0.017487},
                                             {"covariance:F1,F3", 0.045389, 0.014346}},
                                            {{"variance:F2", 0.023169, 0.008037},
                                             {"variance:F1", 0.031718, 0.009337},
                                             {"variance:F3", 0.038528, 0.009332},
                                             {"covariance:F1,F3", 0.031718, 0.009337}}};
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const PrintedMap printed = read_parameters(reports[g]);
    for (const Parameter& q : groups[g]) expect_printed(printed, q.key, q.estimate, q.se, 2e-6, 2e-6);
  }
  EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS", base), 0);
  const std::vector<double> chi = numbers_of(line_with(reports[1], "  CHI-SQUARE ="));
  ASSERT_GE(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 20.107375, 0.0006);
  EXPECT_EQ(chi[1], 6);
}

// The data phase keeps each group's fitting order, and BINPROB runs for
// each group's report: the last group's probabilities are left, c/(c + 1)
// of its fitted diagonal in list order (V1 c, V2 b, V3 a of group 2's
// chain V3, V2, V1 above).
TEST(CvRmProbabilities, EachGroupKeepsItsOrderAndItsProbabilities) {
  JobRun job("");
  job.write("d10.dat", kD10Cases);
  job.write("g2.dat", shifted_and_permuted());
  job.write("m.zav", two_groups("CV", "CV1 V1 TO V3;", "CV=FR;", job.path("d10.dat"), job.path("g2.dat")));
  job.go();
  const CvRmSettingsRecord& cv = job.run.CvRmSettings;
  ASSERT_EQ(cv.GroupFittingOrders.size(), 2u);
  EXPECT_EQ(cv.GroupFittingOrders[0], (std::vector<std::int32_t>{2, 1, 3}));
  EXPECT_EQ(cv.GroupFittingOrders[1], (std::vector<std::int32_t>{3, 2, 1}));
  auto p = [](double x) { return x / (x + 1.0); };
  const std::vector<double> expected = {p(0.088594), p(0.076840), p(0.071556), 1.000001};
  ASSERT_EQ(cv.BinaryProbabilities.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(cv.BinaryProbabilities[i], expected[i], 1e-5) << i;
}

// The R letter's regressions need a chain of 0-1 variables: D10's values
// end the group with ERROR 410, naming the first chain variable (in the
// order of its coefficient of variation: V2 .0795, V1 .1235, V3 .2041 by
// hand) with another value in case 1. The C letter's regressions are not
// built: the job ends before any estimation, with no fit reported.
// SE=OBSERVED of a CV or RA analysis: the Hessian of the function of the
// transformed matrix (observed_cvrm_reference.py, plain python: its own
// fits, the Hessian of T / 2 = 9 F / 2 by central differences). D10's CV
// matrix, and its raw moments (RA), as one factor of unit variance with
// the three error variances equal (Sigma = l l' + e I): CV by ML T
// 3.824859, by GLS 2.314614, RA by ML 6.816034, by GLS 3.121822, the
// standard errors sqrt(diag((H_T / 2)^-1)) (the expected information's
// differ: CV ML V1,F1 0.081347, RA GLS V2,F1 1.296948, V3,F1 0.905339;
// RA ML only in the fifth digit). (D10's CV1 and RM1 models give the
// expected information's values, the script shows.) Two groups of the
// same cases reproduce the one group in each.
TEST_F(CvRmEstimation, TheObservedInformationIsTheHessianOfTheTransformedMatrixFunction) {
  write("d10.dat", kD10Cases);
  struct Case {
    const char* analysis;
    const char* method;
    const char* loading;  // start values
    const char* error;
    double chi;
    std::vector<double> estimate, se;  // E (three times), V1,F1 .. V3,F1
  };
  const Case cases[] = {{"CV",
                         "ML",
                         "0.2",
                         "0.03",
                         3.824859,
                         {0.00622130, 0.32628840, 0.25549918, 0.41944301},
                         {0.00207375, 0.08132790, 0.06580184, 0.10236805}},
                        {"CV",
                         "GLS",
                         "0.2",
                         "0.03",
                         2.314614,
                         {0.00302132, 0.32778652, 0.25667229, 0.42136885},
                         {0.00116851, 0.08183080, 0.07313185, 0.10827742}},
                        {"RA",
                         "ML",
                         "4",
                         "0.2",
                         6.816034,
                         {0.21341902, 4.73158849, 5.46410965, 3.77032318},
                         {0.07113968, 1.12584233, 1.29710686, 0.90197121}},
                        {"RA",
                         "GLS",
                         "4",
                         "0.2",
                         3.121822,
                         {0.06536211, 4.73685536, 5.47019191, 3.77452004},
                         {0.02695906, 1.11985885, 1.32410828, 0.96888897}}};
  // A group of D10's cases (`groups` 2: the first of two).
  auto job = [](const Case& c, int groups, bool first) {
    const std::string l = c.loading;
    return std::string("/TITLE\n d10 ") + c.analysis +
           "\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;" +
           (first && groups > 1 ? " GROUPS=2;" : "") + "\n DATA='d10.dat';\n ANALYSIS=" + c.analysis +
           "; METHOD=" + c.method + "; SE=OBSERVED;\n/EQUATIONS\n V1 = " + l + "*F1 + E1;\n V2 = " + l +
           "*F1 + E2;\n V3 = " + l + "*F1 + E3;\n/VARIANCES\n F1 = 1;\n E1 TO E3 = " + c.error +
           "*;\n/CONSTRAINTS\n" + " (E1,E1) = (E2,E2) = (E3,E3);\n" +
           (first ? "/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n" : "") + "/END\n";
  };
  // Two groups of the same cases, nothing shared, reproduce the one group
  // in each (the chi-square twice).
  for (const Case& c : cases) {
    for (const int groups : {1, 2}) {
      SCOPED_TRACE(std::string(c.analysis) + " " + c.method + " " + std::to_string(groups));
      const auto out = run_job(groups == 1 ? job(c, 1, true) : job(c, 2, true) + job(c, 2, false));
      EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
      const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
      ASSERT_GE(chi.size(), 2u);
      EXPECT_NEAR(chi[0], groups * c.chi, 6e-4);
      const auto estimates = zvi_record_values("FREE PARAMETER VALUES");
      const auto se = zvi_record_values("PARAMETER STANDARD ERRORS");
      ASSERT_EQ(estimates.size(), static_cast<std::size_t>(groups));
      ASSERT_EQ(se.size(), static_cast<std::size_t>(groups));
      for (int g = 0; g < groups; ++g) {
        ASSERT_EQ(se[g].size(), 6u);
        for (std::size_t k = 0; k < 6; ++k) {
          const std::size_t i = k < 3 ? 0 : k - 2;
          EXPECT_NEAR(estimates[g][k], c.estimate[i], 2e-6 * c.estimate[i]) << g << " " << k;
          EXPECT_NEAR(se[g][k], c.se[i], 2e-5 * c.se[i]) << g << " " << k;
        }
      }
    }
  }
}

// SE=OBSERVED of an RM analysis: the Hessian of its mean structure's
// function of the raw moments and the means (observed_cvrm_reference.py's
// rm_factor_case: its own fits, the Hessian of T / 2 by central
// differences). D10's raw moments R and means m as one factor of unit
// variance, loadings l free, the error variances fixed at 0.1, the
// intercepts g free (Sigma = l l' + 0.1 I against R, g against m): by ML T
// 13.585887, by GLS 4.772618; twenty cases, D10's and the shifted ones
// (V3 + 1, V1 + 1, V2), by ML 74.693525, by GLS 7.525138 (T = 19 F). The
// expected information's standard errors differ (GLS V2,F1 1.29728503,
// V3,F1 0.90557402; ML only in the sixth digit); the intercepts' equal
// them. Two groups, D10 and the twenty cases, each reproduce their own
// fit. The LM test takes the
// observed information too.
TEST_F(CvRmEstimation, TheObservedInformationOfAnRmAnalysisIsTheHessianOfItsMomentFunction) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  // (V1,V999), (V1,F1) .. (V3,V999), (V3,F1)
  struct Case {
    const char* method;
    GroupFit d10, twenty;
  };
  const Case cases[] = {{"ML",
                         {13.585887,
                          {4.5, 4.7356258, 5.3, 5.4687720, 3.5, 3.7735403},
                          {1.5820575, 1.1211693, 1.8259691, 1.2933171, 1.2622558, 0.8956807}},
                         {74.693525,
                          {4.5, 4.7215108, 5.4, 5.5770934, 4.4, 4.6679041},
                          {1.0856156, 0.7693684, 1.2815281, 0.9076364, 1.0733452, 0.7607256}}},
                        {"GLS",
                         {4.772618,
                          {4.5, 4.73562356, 5.3, 5.46876941, 3.5, 3.77353849},
                          {1.58113883, 1.11936115, 1.82878223, 1.31292895, 1.26929552, 0.94270546}},
                         {7.525138,
                          {4.5, 4.72150729, 5.4, 5.57708927, 4.4, 4.66790062},
                          {1.08821438, 0.79432365, 1.28349851, 0.92691692, 1.08336707, 0.86535309}}}};
  // A group of D10's cases ("d10.dat") or the twenty ("g2.dat").
  auto job = [](const char* method, const char* data, int groups, bool first) {
    const std::string cases = std::string(data) == "g2.dat" ? "20" : "10";
    return "/TITLE\n d10 RM\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + cases + "; MATRIX=RAW;" +
           (first && groups > 1 ? " GROUPS=2;" : "") + "\n DATA='" + data +
           "';\n ANALYSIS=RM; METHOD=" + method +
           "; SE=OBSERVED;\n/EQUATIONS\n V1 = 4*V999 + 4*F1 + E1;\n V2 = 5*V999 + 4*F1 + E2;\n"
           " V3 = 3*V999 + 4*F1 + E3;\n/VARIANCES\n F1 = 1;\n E1 TO E3 = 0.1;\n" +
           (first ? "/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n" : "") + "/END\n";
  };
  for (const Case& c : cases) {
    for (const int groups : {1, 2}) {
      SCOPED_TRACE(std::string(c.method) + " " + std::to_string(groups));
      if (groups == 1)
        expect_group_fits(run_job(job(c.method, "d10.dat", 1, true)), {&c.d10});
      else
        expect_group_fits(run_job(job(c.method, "d10.dat", 2, true) + job(c.method, "g2.dat", 2, false)),
                          {&c.d10, &c.twenty});
    }
  }
  // The univariate LM tests of the GLS fit of D10 take the observed
  // information of the widened model (rm_lm_case: E3,E2 4.073812, change
  // -0.145942; E1,E1 2.367418, -0.063773; the expected information's
  // 4.077097 and 2.368295).
  expect_univariate_tests(job("GLS", "d10.dat", 1, true),
                          {{"E3,E2", {4.073812, -0.145942}}, {"E1,E1", {2.367418, -0.063773}}});
}

// SE=OBSERVED of a CV, RA or RM analysis by LS: the Hessian of the LS
// function of the transformed moments is the bread of the LS sandwich, its
// middle matrix the normal-theory covariance of the LS gradient at the
// model as without SE=OBSERVED, and the printed chi-square the ML
// function's one step from the LS estimates with the ML function's
// Hessian (observed_cvrm_reference.py's ls_case: its own LS fits, the
// Hessians by central differences, the sandwich B^-1 M B^-1). One factor
// of unit variance, loadings free; CV and RA: E1 and E2 of equal variance,
// E3's free; RM: the error variances fixed at 1, 0.1 and 3, the
// intercepts free. Without SE=OBSERVED the expected forms (the script's
// second column): D10's CV V2,F1 0.06390107 for 0.06395606, RM V3,F1
// 1.03672107 for 1.02842613, T 23.421670 for 23.420769. Two groups, the
// twenty cases and D10, each reproduce their own fit. The univariate LM
// tests of the RM fit take the LS function's observed information of the
// widened model (rm_lm_case with "LS": E1,E1 3.857692, change -1.386411;
// E3,E2 3.742819, 0.884639; the expected information's 3.911991 and
// 3.803727).
TEST_F(CvRmEstimation, TheLsSandwichOfTheTransformedMomentsTakesTheirObservedInformation) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  // CV, RA: E1,E1 (twice), E3,E3, V1,F1 .. V3,F1; RM: (V1,V999), (V1,F1)
  // .. (V3,V999), (V3,F1).
  struct Case {
    const char* analysis;
    bool observed;
    GroupFit d10, twenty;
  };
  const std::vector<double> cv_d10 = {0.00314438, 0.00314438, 0.01538219, 0.33062418, 0.25897050, 0.41023320};
  const std::vector<double> cv_twenty = {0.00381240, 0.00381240, 0.04753695,
                                         0.32496992, 0.26696268, 0.32299002};
  const std::vector<double> ra_d10 = {0.12278469, 0.12278469, 0.35320451, 4.73655068, 5.46987370, 3.76122261};
  const std::vector<double> ra_twenty = {0.13585003, 0.13585003, 0.89740903,
                                         4.72734098, 5.58395444, 4.62629344};
  const std::vector<double> rm_d10 = {4.5, 4.70301326, 5.3, 5.50593462, 3.5, 3.63787461};
  const std::vector<double> rm_twenty = {4.5, 4.69874195, 5.4, 5.61755985, 4.4, 4.52356549};
  const Case cases[] = {
      {"CV",
       true,
       {1.286467, cv_d10, {0.00148763, 0.00148763, 0.00878804, 0.08014307, 0.06395606, 0.10533563}},
       {1.327132, cv_twenty, {0.00124290, 0.00124290, 0.01617150, 0.05471449, 0.04562119, 0.07283580}}},
      {"CV",
       false,
       {1.286584, cv_d10, {0.00148227, 0.00148227, 0.00878021, 0.08018515, 0.06390107, 0.10533309}},
       {1.327812, cv_twenty, {0.00123691, 0.00123691, 0.01616903, 0.05466339, 0.04567748, 0.07282687}}},
      {"RA",
       true,
       {5.024428, ra_d10, {0.05791204, 0.05791204, 0.18283591, 1.12250560, 1.29457091, 0.90844884}},
       {0.200114, ra_twenty, {0.04407726, 0.04407726, 0.30928426, 0.77154518, 0.90978536, 0.78139957}}},
      {"RA",
       false,
       {5.024430, ra_d10, {0.05788126, 0.05788126, 0.18281268, 1.12252422, 1.29455459, 0.90844852}},
       {0.200114, ra_twenty, {0.04407557, 0.04407557, 0.30928347, 0.77154130, 0.90978864, 0.78139955}}},
      {"RM",
       true,
       {23.420769, rm_d10, {1.60271761, 1.15727417, 1.83833609, 1.30214757, 1.34305339, 1.02842613}},
       {23.403582, rm_twenty, {1.10210745, 0.79593896, 1.29079695, 0.91426356, 1.11124976, 0.83336080}}},
      {"RM",
       false,
       {23.421670, rm_d10, {1.60271761, 1.15814533, 1.83833609, 1.30218927, 1.34305339, 1.03672107}},
       {23.405831, rm_twenty, {1.10210745, 0.79644711, 1.29079695, 0.91429317, 1.11124976, 0.83630139}}}};
  // A group of D10's cases ("d10.dat") or the twenty ("g2.dat").
  auto job = [](const Case& c, const char* data, int groups, bool first) {
    const std::string a = c.analysis, cases = std::string(data) == "g2.dat" ? "20" : "10";
    return "/TITLE\n d10 " + a + "\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + cases + "; MATRIX=RAW;" +
           (first && groups > 1 ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + a +
           "; METHOD=LS;" + (c.observed ? " SE=OBSERVED;" : "") + "\n/EQUATIONS\n" +
           d10_one_factor_sections(a) +
           (first ? "/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n" : "") + "/END\n";
  };
  for (const Case& c : cases) {
    for (const int groups : {1, 2}) {
      SCOPED_TRACE(std::string(c.analysis) + (c.observed ? " observed " : " expected ") +
                   std::to_string(groups));
      if (groups == 1)
        expect_group_fits(run_job(job(c, "d10.dat", 1, true)), {&c.d10});
      else
        expect_group_fits(run_job(job(c, "g2.dat", 2, true) + job(c, "d10.dat", 2, false)),
                          {&c.twenty, &c.d10});
    }
  }
  expect_univariate_tests(job(cases[4], "d10.dat", 1, true),
                          {{"E1,E1", {3.857692, -1.386411}}, {"E3,E2", {3.742819, 0.884639}}});
}

// SE=OBSERVED of the products of CV,2, RA,2 and RM,2 (CV1 or RM1 V1 TO
// V3) by GLS: the structures the analyses generate are linear in their
// parameters, so GLS's function is quadratic in them and its Hessian, the
// observed information, is the expected one, (N - 1) X'W X. D10's cases
// with V4 = V1 V2, V5 = V1 V3, V6 = V2 V3 appended:
// ../robust/products_robust_reference.py (CV,2 T 18.500084, RA,2
// 20.874511; in the order F1, F4, F5, F2, F6, F3 each position's variance
// equals its covariances with the later ones, with the parameters a a a b
// b c) and rm_products_reference.py (RM,2 T 28.816135; the order V1 V5 V4
// V2 V6 V3, each position its own variance, a base variable's intercept
// its factor's variance), each fitting the structure itself. (By ML the
// CV,2 and RA,2 structures are singular for every value, the first three
// positions sharing a, and RM,2's start is not positive definite: no ML
// fit to take the information of.)
TEST_F(CvRmEstimation, TheObservedInformationOfTheProductsByGlsIsTheirExpectedOne) {
  write("d10.dat", kD10Cases);
  struct Case {
    const char* analysis;
    double chi;
    int position[6];  // of F1 .. F6 in the fitting order
    double se[6];     // of each position's variance
  };
  const Case cases[] = {
      {"CV,2",
       18.500084,
       {0, 3, 5, 1, 2, 4},
       {0.000104884639, 0.000104884639, 0.000104884639, 0.000337607135, 0.000337607135, 0.000332423471}},
      {"RA,2",
       20.874511,
       {0, 3, 5, 1, 2, 4},
       {0.0696836138, 0.0696836138, 0.0696836138, 0.0716465714, 0.0716465714, 0.0673103118}},
      {"RM,2",
       28.816135,
       {0, 3, 5, 2, 1, 4},
       {0.0729834565, 0.0694048297, 0.0887680503, 0.0750480684, 0.0692444279, 0.0645084459}}};
  // A group of D10's cases (`groups` 2: the first of two).
  auto job = [](const Case& c, int groups, bool first) {
    return std::string("/TITLE\n products\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;") +
           (first && groups > 1 ? " GROUPS=2;" : "") + " DATA='d10.dat';\n ANALYSIS=" + c.analysis +
           "; METHOD=GLS; SE=OBSERVED;\n/MODEL\n " + (c.analysis[0] == 'C' ? "CV1" : "RM1") + " V1 TO V3;\n" +
           (first ? "/PRINT\n ZVI;\n" : "") + "/END\n";
  };
  // Two groups of the same cases, nothing shared, reproduce the one group
  // in each.
  for (const Case& c : cases) {
    for (const int groups : {1, 2}) {
      SCOPED_TRACE(std::string(c.analysis) + " " + std::to_string(groups));
      const bool rm = std::string(c.analysis) == "RM,2";
      const auto out = run_job(groups == 1 ? job(c, 1, true) : job(c, 2, true) + job(c, 2, false));
      EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
      const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
      ASSERT_GE(chi.size(), 2u);
      EXPECT_NEAR(chi[0], groups * c.chi, 6e-4);
      const auto se = zvi_record_values("PARAMETER STANDARD ERRORS");
      ASSERT_EQ(se.size(), static_cast<std::size_t>(groups));
      for (int g = 0; g < groups; ++g) {
        // The 21 free values of Phi in packed order, each the earlier of
        // its two positions' parameter; RM,2's three intercepts after them.
        ASSERT_EQ(se[g].size(), rm ? 24u : 21u);
        std::size_t x = 0;
        for (int i = 0; i < 6; ++i)
          for (int j = 0; j <= i; ++j, ++x) {
            const double want = c.se[std::min(c.position[i], c.position[j])];
            EXPECT_NEAR(se[g][x], want, 2e-5 * want) << g << " " << i << "," << j;
          }
        for (int i = 0; rm && i < 3; ++i)
          EXPECT_NEAR(se[g][21 + i], c.se[c.position[i]], 2e-5 * c.se[c.position[i]]) << g << " " << i;
      }
    }
  }
}

// D10's variables are not 0-1: the set-up of either letter's regressions
// stops at the first other value along the chain (ascending 1 - mean for
// RM: V2, mean 5.3, first, its first case 3).
TEST_F(CvRmEstimation, TheRegressionLettersAreNotEstimated) {
  write("d10.dat", kD10Cases);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CV1R V1 TO V3;", " *** ERROR *** VARIABLE V  2 HAS VALUES OTHER THAN 0 AND 1."},
      {"RM1C V1 TO V3;", " *** ERROR *** VARIABLE V  2 HAS VALUES OTHER THAN 0 AND 1."},
  };
  for (const auto& [model, line] : cases) {
    SCOPED_TRACE(model);
    const std::vector<std::string> out = run_job(d10_job(model[0] == 'C' ? "CV" : "RM", "ML", model, ""), 1);
    EXPECT_GE(find_line(out, line), 0);
    EXPECT_EQ(find_prefix(out, "  CHI-SQUARE ="), -1);
    EXPECT_EQ(find_prefix(out, "  MEASUREMENT EQUATIONS"), -1);
  }
}

}  // namespace
}  // namespace zav::testing
