// Whole runs of /FACTOR sections. EFA9 is the nine ability tests (hs9.dat,
// N = 301) with the model sections replaced by /FACTOR; the /MATRIX jobs
// are small correlation matrices with closed-form factor solutions (ONE4 =
// l l' + diag(1 - l^2), l = (.8, .7, .6, .5)). Expected values: the
// eigenvalues of hs9.efa3.fit.csv and the loadings of hs9.efa3.csv (an
// independent maximum likelihood factor analysis), the CFA estimates of
// hs9_cfa_ml.*, the squared multiple correlations 1 - 1/diag(R^-1), the
// histogram bars trunc(60 l_i/l_1 + 0.5), the Harris eigenvalues of D R D
// with D = diag(R^-1)^1/2 and the QR form of the unrotated loadings, all
// computed offline with numpy from hs9.cov, and R's pchisq for P.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "factor_run.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;
using zav::testing::folded_reference;

using zav::testing::efa9;
const std::string& kReference = zav::testing::kFactorReference;

const std::map<std::string, std::vector<std::string>> kMatrices = {
    {"ONE4", {"1", ".56 1", ".48 .42 1", ".40 .35 .30 1"}},
    {"ID4", {"1", "0 1", "0 0 1", "0 0 0 1"}},
    {"SING3", {"1", ".5 1", "1.5 1.5 3"}},
    {"NPD3", {"1", ".9 1", ".9 .1 1"}},
};

// The map is const and read through at(), so a misspelt matrix name throws std::out_of_range
// instead of running a job on an empty matrix.
std::string matrix_job(const std::string& name, const std::string& statements) {
  return zav::testing::factor_matrix_job(name, kMatrices.at(name), statements);
}

// The helpers the tests call without a qualifier (job, at, at_prefix, has_prefix, rows_after) and
// the listing `out` are inherited. `out` belongs to the latest job, so a line index taken before a
// second job must not be used after it.
class Efa : public zav::testing::FactorRun {};

// `first` counts from the first numeric column, since r[0] is the variable's name. The tests below
// take the unrotated loadings from 0, the varimax loadings from 3 and the uniquenesses from 6.
std::vector<std::vector<double>> reference_columns(int first, int count) {
  std::vector<std::vector<double>> rows;
  for (const auto& r : zav::testing::read_csv(kReference + "hs9.efa3.csv")) {
    if (r[0] == "var") continue;
    std::vector<double> v;
    for (int j = 0; j < count; ++j) v.push_back(std::stod(r[1 + first + j]));
    rows.push_back(v);
  }
  return rows;
}

TEST_F(Efa, PrincipalComponentsPrintTheHistogramCommunalitiesAndVarianceTable) {
  job(efa9("METHOD=PC; NFACTOR=3; ROTATE=NONE;"));
  int k = at(" HISTOGRAM OF EIGENVALUES OF UNALTERED CORRELATION MATRIX");
  // Bars of 60 l_i / l_1 on the eigenvalues of hs9.efa3.fit.csv.
  const int bars[9] = {60, 31, 25, 13, 11, 9, 9, 5, 4};
  k = at("   1  3.21634     " + std::string(60, '*'), k);
  // A bar starts after 18 characters (number, eigenvalue, blanks), so the line's length minus 18
  // is the number of stars. For the fourth, 60 x 0.698918 / 3.21634 + 0.5 = 13.54 gives 13. A line
  // shorter than 18 wraps to a huge unsigned value and fails the comparison.
  for (int i = 1; i < 9; ++i)
    EXPECT_EQ(out[k + i].size() - 18, static_cast<std::size_t>(bars[i])) << out[k + i];
  EXPECT_EQ(out[k + 3], "   4 0.698918     *************");
  // Largest over smallest eigenvalue. 3.21634 / 13.53 puts the smallest near 0.238, which agrees
  // with its bar of 4 stars.
  at(" CONDITION NUMBER =    13.53", k);
  k = at(" SQUARED MULTIPLE CORRELATIONS (SMC) OF");
  EXPECT_EQ(out[k + 4], "    1 VISPERC    0.35840");
  EXPECT_EQ(out[k + 12], "    9 SPEEDCAP   0.34861");
  at(" COMMUNALITIES OBTAINED FROM  3 FACTORS AFTER    1 ITERATIONS.");
  // 0.7752 = 9 (l1 - 1) / (8 l1).
  at("    1     3.2163          0.3574          0.5171         0.7752");
  // The row of a factor that is not kept stops after the cumulative share of the total variance.
  // The three kept factors explain 3.2163 / 0.5171 = 6.220, and (6.220 + 0.699) / 9 = 0.7688.
  at("    4     0.6989          0.7688");
  k = at(" FOR PRINCIPAL COMPONENTS");
  EXPECT_EQ(out[k + 5], "   1 VISPERC    0.658   0.126   0.371");
  at_prefix(" THIS MATRIX IS USED TO BUILD THE FACTOR MODEL:");
  // ROTATE=NONE must leave no rotated table, and the unrotated loadings are then the matrix the
  // factor model is built from.
  EXPECT_FALSE(has_prefix(" FACTOR LOADINGS FROM"));
  at(" *** PROGRAM TERMINATED BECAUSE CFA MODEL WAS NOT CHOSEN");
}

// By the bars of the previous test the second eigenvalue lies between 1.63 and 1.69 and the third
// between 1.31 and 1.37. A threshold of 1.5 therefore keeps two factors and the default keeps
// three, as the fourth is 0.699. The last case shows that NFACTOR overrides the threshold.
TEST_F(Efa, TheNumberOfFactorsFollowsTheThresholdOnlyWithoutNfactor) {
  const struct {
    const char* statements;
    const char* factors;
  } cases[] = {{"METHOD=PC;", "  3 FACTORS"},
               {"METHOD=PC; EIGENVALUE=1.5;", "  2 FACTORS"},
               {"METHOD=PC; EIGENVALUE=1.5; NFACTOR=3;", "  3 FACTORS"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    job(efa9(c.statements));
    at_prefix(std::string(" COMMUNALITIES OBTAINED FROM") + c.factors);
  }
}

// All four eigenvalues are exactly 1, so each bar has the full 60 stars and the condition number
// is 1. An eigenvalue equal to 1 does not pass the default threshold, so no factor is left and the
// run ends in an error.
TEST_F(Efa, AnIdentityMatrixHasNoFactorAboveTheDefaultThreshold) {
  job(matrix_job("ID4", "METHOD=PC;"), 1);
  const int k = at("   1  1.00000     " + std::string(60, '*'));
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(out[k + i], "   " + std::to_string(i + 1) + "  1.00000     " + std::string(60, '*'));
  at(" CONDITION NUMBER =    1.000");
  at(" *** ERROR   *** EIGENVALUES ARE ALL TOO SMALL.");
}

TEST_F(Efa, MoreFactorsThanVariablesStopBeforeTheHistogram) {
  job(matrix_job("ONE4", "NFACTOR=5;"), 1);
  at(" *** ERROR   *** NUMBER OF FACTORS EXCEEDS THE NUMBER OF VARIABLES.");
  // The count is checked before any eigenvalue is printed, so the heading of the histogram must be
  // absent too.
  EXPECT_FALSE(has_prefix(" HISTOGRAM OF"));
}

TEST_F(Efa, LeastSquaresIteratesTheCommunalities) {
  job(efa9("METHOD=LS; NFACTOR=3;"));
  at(" HISTOGRAM OF INITIAL EIGENVALUES, AFTER REPLACING");
  // The largest eigenvalue of R with the SMCs on its diagonal.
  const int k = at("   1  2.71201     " + std::string(60, '*'));
  // Three bars fill lines k to k + 2, then the list of small eigenvalues begins. A bar needs 60 l
  // / l1 + 0.5 to reach 1, so any eigenvalue below 2.71201 / 120 = 0.0226 gets none, the negative
  // ones included.
  EXPECT_EQ(out[k + 3], "");
  EXPECT_EQ(out[k + 4], " REMAINING EIGENVALUES ARE TOO SMALL TO APPEAR.  THEY ARE--");
  // max |h - SMC| of the first pass.
  at("         1             0.10666");
  at(" FOR LEAST SQUARES");
  // With the SMCs in place of the unit diagonal the matrix need not be positive semidefinite, so
  // negative eigenvalues can occur; this note explains them to the reader of the listing.
  at(" NEGATIVE VALUES FOR VARIANCE EXPLAINED INDICATE THE DEGREE");
}

// V3 = V1 + V2 makes the matrix singular. The SMCs of V1 and V2 come out as .5^2 = 0.25, each
// predicted from the other alone, while V3 is predicted perfectly and gets 1. Maximum likelihood
// then stops with an error, but principal components goes on with the same matrix.
TEST_F(Efa, ASingularMatrixGetsAGeneralizedInverse) {
  job(matrix_job("SING3", "METHOD=ML;"), 1);
  int k = at(" CORRELATION MATRIX IS SINGULAR.  RANK =    2.  A GENERALIZED INVERSE IS COMPUTED.");
  k = at(" SQUARED MULTIPLE CORRELATIONS (SMC) OF", k);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(out[k + 4 + i].substr(out[k + 4 + i].size() - 7), i < 2 ? "0.25000" : "1.00000");
  at(" SINCE THE CORRELATION MATRIX IS SINGULAR, YOU MAY WANT TO");
  k = at("  *** ERROR ***  MAXIMUM LIKELIHOOD FACTOR ANALYSIS MAY");
  EXPECT_EQ(out[k + 1], std::string(17, ' ') + "NOT BE USED WHEN CORRELATION MATRIX IS SINGULAR.");
  EXPECT_EQ(out[k + 2], "");

  job(matrix_job("SING3", "METHOD=PC; NFACTOR=1;"));
  at(" CORRELATION MATRIX IS SINGULAR.  RANK =    2.  A GENERALIZED INVERSE IS COMPUTED.");
  at(" FOR PRINCIPAL COMPONENTS");
  EXPECT_FALSE(has_prefix("  *** ERROR ***  MAXIMUM LIKELIHOOD"));
}

// Checks of the maximum likelihood run with CFA=YES: extraction, varimax and
// the confirmatory model estimated afterwards.
TEST_F(Efa, MaximumLikelihoodVarimaxAndTheConfirmatoryModel) {
  // Neither METHOD nor ROTATE is given, so this job also pins the defaults: maximum likelihood
  // extraction and varimax rotation.
  job(efa9("NFACTOR=3; CFA=YES;"));
  int k = at(" ITERATION FOR MAXIMUM LIKELIHOOD");
  // F at u = sqrt(1 - SMC) over the six largest eigenvalues of U R^-1 U.
  EXPECT_EQ(out[k + 5], std::string(31, ' ') + "              0.272530");
  // The last criterion is the file's F.
  const int chi = at(" GOODNESS-OF-FIT CHI-SQUARE =    22.897  D.F. =  12  P-VALUE = 0.029");
  // An iteration row has at least four words, with the criterion next to last, and each row
  // overwrites the one before, so the final iteration remains. The start value -1 cannot pass the
  // check below if no row is found.
  double last = -1;
  for (int i = k + 6; i < chi; ++i) {
    std::istringstream s(out[i]);
    std::vector<std::string> w;
    for (std::string x; s >> x;) w.push_back(x);
    if (w.size() >= 4) last = std::stod(w[w.size() - 2]);
  }
  // This criterion also gives the chi-square checked above, which is N F: 301 x 0.0760689 =
  // 22.897.
  EXPECT_NEAR(last, 0.0760688857894873, 0.5e-6);
  k = at(" CANONICAL CORRELATIONS");
  // sqrt(d/(1 + d)), d_m = sum_i l_im^2 / psi_i of the file's loadings.
  EXPECT_EQ(out[k + 3], "                 0.9477");
  EXPECT_EQ(out[k + 4], "                 0.8554");
  EXPECT_EQ(out[k + 5], "                 0.7775");
  k = at_prefix(" COMMUNALITIES OBTAINED FROM  3 FACTORS AFTER", k);
  const auto uniq = reference_columns(6, 1);
  // substr(15) cuts off the variable's number and name, which std::stod would otherwise read
  // first. The communality is one minus the uniqueness of the reference.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(std::stod(out[k + 6 + i].substr(15)), 1.0 - uniq[i][0], 1e-4);
  // 2.7174 / 9 = 0.3019 is the share of the total variance and 2.7174 / 4.855 = 0.5597 the share
  // of what the three factors explain. Rotation keeps that sum: the varimax VPs 2.184, 1.343 and
  // 1.328 also add to 4.855.
  at("    1     2.7174          0.3019          0.5597");
  k = at(" FOR MAXIMUM LIKELIHOOD");
  const auto unrotated = rows_after(k, 9), ref_unrotated = reference_columns(0, 3);
  ASSERT_EQ(unrotated.size(), 9u);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(unrotated[i][j], ref_unrotated[i][j], 1e-3) << i << "," << j;

  // Varimax: the criterion -p sum_j var(b^2) of the file's normalised columns.
  k = at(" ORTHOGONAL ROTATION, GAMMA =     1.0000");
  const int loadings = at_prefix(" FACTOR LOADINGS FROM VARIMAX ROTATION", k);
  // The lines between the two headings are the iterations. Blank ones are skipped and the last
  // value read is the converged criterion.
  double criterion = 0;
  for (int i = k + 4; i < loadings; ++i)
    if (!out[i].empty()) criterion = std::stod(out[i].substr(6));
  EXPECT_NEAR(criterion, -4.52761, 3e-5);
  const auto varimax = rows_after(loadings, 9), ref_varimax = reference_columns(3, 3);
  // The engine's order is the file's by VP (2.184, 1.343, 1.328): its columns 1, 2, 3.
  ASSERT_EQ(varimax.size(), 9u);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(varimax[i][j], ref_varimax[i][j], 2e-3) << i << "," << j;
  at(" THE VP IS THE VARIANCE EXPLAINED BY THE FACTOR.", loadings);
  k = at(" AFTER REPLACING LOADINGS LESS THAN 0.5000", loadings);
  const auto kept = rows_after(k, 9);
  ASSERT_EQ(kept.size(), 9u);
  // The column, counted from 0, in which each variable keeps its one loading. The equations of the
  // model below follow from it: V1 to V3 in column 1 load on F2, V4 to V6 on F1 and V7 to V9 on
  // F3.
  const int column[9] = {1, 1, 1, 0, 0, 0, 2, 2, 2};
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(kept[i][j] != 0.0, j == column[i]) << i << "," << j;
  EXPECT_NEAR(kept[1][1], ref_varimax[1][1], 2e-3);  // V2 keeps its 0.489; V9 drops its 0.406

  // The confirmatory model.
  k = at(" CFA MODEL BASED ON ROTATED FACTORS:");
  const std::vector<std::string> model = {
      " /EQUATIONS",    " V1 = *F2 +E1;", " V2 = *F2 +E2;", " V3 = *F2 +E3;", " V4 = *F1 +E4;",
      " V5 = *F1 +E5;", " V6 = *F1 +E6;", " V7 = *F3 +E7;", " V8 = *F3 +E8;", " V9 = *F3 +E9;",
      " /VARIANCES",    " E1-E9 = *;",    " F1-F3 = 1;",    " /COVARIANCES",  " F1-F3 = *;"};
  for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(out[k + 2 + i], model[i]);
  // hs9_cfa_ml's estimates with F1 and F2 exchanged.
  const auto chi2 = zav::testing::value_after(out, "  CHI-SQUARE =");
  ASSERT_TRUE(chi2.has_value());
  EXPECT_NEAR(*chi2, 85.02211, 85.02211 * 1e-4);
  // Nine variables give 9 x 10 / 2 = 45 moments. The model frees 9 loadings, 9 error variances and
  // 3 factor covariances, 21 in all, which leaves 24 degrees of freedom.
  at_prefix("  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM");
  const auto printed = zav::testing::read_parameters(out);
  // The rotated factors are ordered by the variance they explain, so the factor of V4 to V6 comes
  // first here but second in the reference. Exchanging the two names lets the estimates be looked
  // up by key.
  auto swap12 = [](std::string f) { return f == "F1" ? "F2" : f == "F2" ? "F1" : f; };
  int compared = 0;
  for (const auto& e : zav::testing::read_estimates(kReference + "hs9_cfa_ml.estimates.csv")) {
    SCOPED_TRACE(e.kind + " " + e.first + " " + e.second);
    std::string key;
    if (e.kind == "path")
      key = "path:" + e.first + "," + swap12(e.second);
    else if (e.kind == "variance")
      key = "variance:" + swap12(e.first);
    else
      key = zav::testing::pair_key("covariance", swap12(e.first), swap12(e.second));
    const auto p = printed.find(key);
    if (e.kind == "variance" && e.first[0] == 'F') continue;  // fixed at 1
    ASSERT_NE(p, printed.end()) << key;
    // The relative tolerance has a floor of half a unit in the third decimal, to allow for
    // rounding in the listing. For estimates below 5 in size the floor is the larger of the two.
    EXPECT_NEAR(p->second.estimate, e.estimate, std::max(1e-4 * std::fabs(e.estimate), 0.5e-3));
    ASSERT_TRUE(p->second.se.has_value());
    EXPECT_NEAR(*p->second.se, e.se, std::max(1e-3 * e.se, 0.5e-3));
    ++compared;
  }
  // Guards the loop against comparing too little: 9 paths, 9 error variances and 3 covariances
  // must have been checked, the skipped factor variances not counted.
  EXPECT_EQ(compared, 21);
}

TEST_F(Efa, DirectQuartiminWithRowNormalisation) {
  job(efa9("METHOD=ML; NFACTOR=3; ROTATE=DQ;"));
  at(" DIRECT QUARTIMIN ROTATION, GAMMA =     0.0000");
  const int k = at_prefix(" FACTOR LOADINGS FROM DIRECT QUARTIMIN ROTATION");
  const auto rows = rows_after(k, 9);
  // hs9.efa3.quartimin.kaiser.csv, its columns 1, 2, 3 in the printed order.
  std::vector<std::vector<double>> ref;
  for (const auto& r : zav::testing::read_csv(kReference + "hs9.efa3.quartimin.kaiser.csv"))
    if (r[0] != "var") ref.push_back({std::stod(r[1]), std::stod(r[2]), std::stod(r[3])});
  ASSERT_EQ(rows.size(), 9u);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(rows[i][j], ref[i][j], 1e-3) << i << "," << j;
  const int c = at(" FACTOR CORRELATIONS FOR ROTATED FACTORS", k);
  // kaiser.phi.txt: 0.2164449, 0.3312990, 0.2346359.
  const double phi[3] = {0.2164449338, 0.3312989721, 0.2346359279};
  const auto f2 = zav::testing::numbers_of(out[c + 5].substr(3)),
             f3 = zav::testing::numbers_of(out[c + 6].substr(3));
  // The correlations are printed as a lower triangle with its diagonal, so row 2 has two numbers
  // and row 3 has three once substr(3) has removed the row number.
  ASSERT_EQ(f2.size(), 2u);
  ASSERT_EQ(f3.size(), 3u);
  EXPECT_NEAR(f2[0], phi[0], 1e-3);
  EXPECT_NEAR(f3[0], phi[1], 1e-3);
  EXPECT_NEAR(f3[1], phi[2], 1e-3);
}

TEST_F(Efa, RotationHeadings) {
  const struct {
    const char* statements;
    const char* line;
  } cases[] = {
      {"METHOD=ML; NFACTOR=3; ROTATE=EQUAMAX;", " ORTHOGONAL ROTATION, GAMMA =     1.5000"},
      {"METHOD=ML; NFACTOR=3; ROTATE=DO;", " DIRECT   OBLIMIN ROTATION, GAMMA =     1.0000"},
  };
  // Equamax takes gamma as half the number of factors, 3 / 2 = 1.5. Direct oblimin is given no
  // gamma here, so its heading shows the default.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    job(efa9(c.statements));
    at(c.line);
  }
}

TEST_F(Efa, LittleJiffyAndTheOrthobliqueRotationForceEachOther) {
  job(efa9("METHOD=LJ; NFACTOR=3; ROTATE=VARIMAX;"));
  at(" *** NOTE *** LITTLE JIFFY FACTOR METHOD FORCES ORTHOBLIQUE ROTATION.");
  const int k = at(" HARRIS EIGENVALUES   IMAGE EIGENVALUES");
  // The image eigenvalue is (l - 1)^2 / l of the Harris eigenvalue l: 6.198^2 / 7.198 = 5.337. At
  // l = 1 it is 0, which is why the identity matrix at the end of this test has zero loadings.
  EXPECT_EQ(out[k + 2], "             7.198               5.337");
  at(" FOR LITTLE JIFFY");
  at(" ORTHOGONAL ROTATION, GAMMA =     0.0000");
  at_prefix(" FACTOR LOADINGS FROM ORTHOBLIQUE ROTATION");

  // Here the rotation wins over an explicit METHOD=ML, and a note says so. In the next job no
  // method was given, so Little Jiffy is taken without a note.
  job(efa9("METHOD=ML; NFACTOR=3; ROTATE=ORTHO-BLIQUE;"));
  at(" *** NOTE *** ORTHOBLIQUE ROTATION FORCES LITTLE JIFFY FACTOR METHOD.");
  job(efa9("NFACTOR=3; ROTATE=ORTHO-BLIQUE;"));
  EXPECT_FALSE(has_prefix(" *** NOTE *** ORTHOBLIQUE ROTATION FORCES"));
  at(" FOR LITTLE JIFFY");

  // Every Harris eigenvalue of an identity is 1: zero loadings, no NaN.
  job(matrix_job("ID4", "METHOD=LJ; NFACTOR=1;"));
  const int l = at_prefix(" FACTOR LOADINGS FROM ORTHOBLIQUE ROTATION");
  const auto rows = rows_after(l, 4);
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& r : rows) EXPECT_EQ(r, std::vector<double>{0.0});
  for (const auto& line : out) EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
}

TEST_F(Efa, LowerTriangularAndTheBifactorSubstitute) {
  job(efa9("METHOD=ML; NFACTOR=3; ROTATE=LOWER;"));
  const int k = at_prefix(" FACTOR LOADINGS FROM LOWER TRIANGULAR ROTATION");
  // The first factor is defined by V1 alone, so 0.698 is the length of V1's row of loadings, the
  // square root of its communality. V2 may use the first two columns, and what lies to the right
  // stays zero.
  EXPECT_EQ(out[k + 6], "   1 VISPERC    0.698   0.000   0.000");
  EXPECT_EQ(out[k + 7], "   2 CUBES      0.472  -0.168   0.000");

  job(efa9("NFACTOR=2; ROTATE=BF;"));
  const int n = at(" *** NOTE *** BIFACTOR ROTATION REQUIRES 3 OR MORE FACTORS.");
  EXPECT_EQ(out[n + 1], std::string(14, ' ') + "DEFAULT ROTATION SUBSTITUTED.");
  // The searches start at the note, so the varimax heading and loadings must come after the
  // substitution was announced.
  at(" ORTHOGONAL ROTATION, GAMMA =     1.0000", n);
  at_prefix(" FACTOR LOADINGS FROM VARIMAX ROTATION", n);
}

TEST_F(Efa, OneFactorFitsItsOwnCorrelationMatrixExactly) {
  job(matrix_job("ONE4", "METHOD=ML; NFACTOR=1;"));
  // The matrix is exactly of one-factor form, so the minimum is 0 and P is 1. The degrees of
  // freedom are ((4 - 1)^2 - (4 + 1)) / 2 = 2.
  const int c = at_prefix(" GOODNESS-OF-FIT CHI-SQUARE =");
  EXPECT_EQ(out[c], " GOODNESS-OF-FIT CHI-SQUARE =     0.000  D.F. =   2  P-VALUE = 1.000");
  // sqrt(d/(1 + d)), d = sum l^2/(1 - l^2) = 3.6343954.
  const int k = at(" CANONICAL CORRELATIONS");
  EXPECT_EQ(out[k + 3], "                 0.8856");
  const auto rows = rows_after(at(" FOR MAXIMUM LIKELIHOOD"), 4);
  ASSERT_EQ(rows.size(), 4u);
  const double l[4] = {0.8, 0.7, 0.6, 0.5};
  // Exact equality holds because the loadings are read back from their printed decimals: the text
  // 0.800 and the literal 0.8 convert to the same double.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i], std::vector<double>{l[i]});
}

// In a simulation every replication builds the confirmatory model again
// from its own rotated loadings and estimates it; the model is shown once,
// in the first replication.
TEST_F(Efa, ASimulationShowsTheConfirmatoryModelOnce) {
  // The statements string carries a whole further section, /SIMULATION, behind those of /FACTOR.
  // The samples are drawn from the ONE4 matrix itself.
  job(matrix_job("ONE4", "NFACTOR=1; CFA=YES;\n/SIMULATION\n REPLICATIONS=3; POPULATION=MATRIX;"));
  const int first = at("  SIMULATION PROCEED IN REPLICATION     1, SEED IS   123456789.00");
  const int second = at_prefix("  SIMULATION PROCEED IN REPLICATION     2, SEED IS", first);
  const int third = at_prefix("  SIMULATION PROCEED IN REPLICATION     3, SEED IS", second);
  const int model = at(" CFA MODEL BASED ON ROTATED FACTORS:", first);
  // The model must stand between the headings of replications 1 and 2, and the search from the
  // line after it must find no second copy.
  EXPECT_LT(model, second);
  EXPECT_EQ(find_line(out, " CFA MODEL BASED ON ROTATED FACTORS:", model + 1), -1);
  const std::vector<std::string> text = {" /EQUATIONS",    " V1 = *F1 +E1;", " V2 = *F1 +E2;",
                                         " V3 = *F1 +E3;", " V4 = *F1 +E4;", " /VARIANCES",
                                         " E1-E4 = *;",    " F1-F1 = 1;"};
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(out[model + 2 + i], text[i]) << i;
  for (const int from : {first, second, third})
    at("  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS", from);
}

}  // namespace
