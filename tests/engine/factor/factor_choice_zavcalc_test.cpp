// Whole runs of the /FACTOR settings that choose or fit the factors in
// other ways: parallel analysis (COMPONENT=PA) with its loadings file,
// EFAC (METHOD=EF), the gradient projection geomin rotation against the
// reference geomin solution of the nine ability tests (hs9.efa3.geomin.*:
// oblique geomin, epsilon 0.01, no normalisation, best criterion 0.4592605,
// from the unrotated maximum likelihood loadings), the partially specified
// target, and the refusal of parallel analysis in a simulation. ONE4 is
// l l' + diag(1 - l^2) with l = (.8, .7, .6, .5), which one factor fits
// exactly; NPD3 is not positive definite (its determinant is -0.62).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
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

// Each string in rows is one row of the lower triangle, diagonal included, so the count of strings
// is also the number of variables.
std::string matrix_job(const std::vector<std::string>& rows, const std::string& statements) {
  return zav::testing::factor_matrix_job("M", rows, statements);
}
// The entries below the diagonal are products of two loadings: .56 = .8 * .7, .48 = .8 * .6, .30 =
// .6 * .5.
const std::vector<std::string> kOne4 = {"1", ".56 1", ".48 .42 1", ".40 .35 .30 1"};
const std::vector<std::string> kNpd3 = {"1", ".9 1", ".9 .1 1"};

class FactorChoice : public zav::testing::FactorRun {
 protected:
  // Copies the listing from the heading through the line with the chosen number, both included. It
  // reads the output of the latest job, so it must be called before the next one replaces that. A
  // missing end line gives an empty vector, which the callers' size checks turn into a stop before
  // any indexing.
  std::vector<std::string> table() {
    const int k = at(" PARALLEL ANALYSIS");
    const int end = at_prefix("    NUMBER OF FACTORS BASED ON PARALLEL ANALYSIS IS", k);
    if (k < 0 || end < 0) return {};
    return std::vector<std::string>(out.begin() + k, out.begin() + end + 1);
  }
};

TEST_F(FactorChoice, ParallelAnalysisChoosesThreeFactorsAndWritesTheLoadings) {
  job(efa9("METHOD=ML; COMPONENT=PA; DA='load.txt';"));
  const std::vector<std::string> t = table();
  // The indices below rest on this layout: heading at 0, kind of data at 1, column titles at 4,
  // the nine factors at 6 to 14, the conclusion at 16.
  ASSERT_EQ(t.size(), 17u);
  EXPECT_EQ(t[1], " BASED ON 1000 SETS OF SIMULATED RANDOM NORMAL    DATA");
  EXPECT_EQ(t[4], "   NO      DATA      MEAN    95.00%");
  // The data column: the eigenvalues of hs9.efa3.fit.csv.
  const double eigen[9] = {3.21634418, 1.63871322, 1.36515935, 0.69891845, 0.58434753,
                           0.49968720, 0.47310206, 0.28600236, 0.23772565};
  double mean = 0.0;
  for (int j = 0; j < 9; ++j) {
    const auto v = zav::testing::numbers_of(t[6 + j]);
    ASSERT_EQ(v.size(), 4u) << t[6 + j];
    EXPECT_EQ(v[0], j + 1);
    EXPECT_NEAR(v[1], eigen[j], 0.5e-3);
    mean += v[2];
    // The third eigenvalue lies about 0.2 above its percentile, the fourth below 1.
    if (j == 2) {
      EXPECT_GT(v[1] - v[3], 0.1);
    }
  }
  EXPECT_NEAR(mean, 9.0, 0.005);  // every random correlation matrix has trace 9
  EXPECT_EQ(t.back(), "    NUMBER OF FACTORS BASED ON PARALLEL ANALYSIS IS    3");
  at_prefix(" COMMUNALITIES OBTAINED FROM  3 FACTORS");
  // The file: "    3    9" and the printed varimax rows before the cut.
  const auto file = lines("load.txt");
  // One line of dimensions and one line per variable.
  ASSERT_EQ(file.size(), 10u);
  EXPECT_EQ(file[0], "    3    9");
  const int k = at_prefix(" FACTOR LOADINGS FROM VARIMAX ROTATION");
  // The rows are compared as text, so the file must keep the listing's column layout and rounding
  // as well as its values. The first row stands six lines below the heading.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(file[1 + i], out[k + 6 + i]);

  // The same table in a fresh run; the SAMPLE kind gives the same numbers.
  job(efa9("METHOD=ML; COMPONENT=PA; DA='load.txt';"));
  // Exact equality of the lines requires the simulated sets to repeat from run to run; t is a copy
  // and survives the second job.
  EXPECT_EQ(table(), t);
  job(efa9("METHOD=ML; COMPONENT=PA; DISTRIBUTION=DA;"));
  std::vector<std::string> sample = table();
  ASSERT_EQ(sample.size(), t.size());
  EXPECT_EQ(sample[1], " BASED ON 1000 SETS OF SIMULATED RANDOM SAMPLE    DATA");
  for (std::size_t i = 2; i < t.size(); ++i) {
    const auto a = zav::testing::numbers_of(sample[i]), b = zav::testing::numbers_of(t[i]);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t q = 0; q < a.size(); ++q) EXPECT_NEAR(a[q], b[q], 1.5e-3) << sample[i];
  }
}

TEST_F(FactorChoice, TheLoadingsFileAndBootstrapNeedTheirConditions) {
  job(matrix_job(kOne4, "COMPONENT=PA; DISTRIBUTION=BOOTSTRAP;"), 1);
  at(" *** ERROR *** PARALLEL ANALYSIS WITH DISTRIBUTION=BOOTSTRAP REQUIRES RAW DATA.");
  EXPECT_FALSE(has_prefix(" PARALLEL ANALYSIS"));

  // An output file that cannot be opened is only a warning: the job still ends with status 0 and
  // goes on to print the rotated loadings.
  job(efa9("METHOD=ML; COMPONENT=PA; DA='nodir/x.txt';"));
  const int k = at(" *** WARNING *** THE FACTOR LOADINGS FILE COULD NOT BE OPENED:");
  EXPECT_EQ(out[k + 1], " nodir/x.txt");
  at_prefix(" FACTOR LOADINGS FROM VARIMAX ROTATION");

  job(efa9("METHOD=ML; NFACTOR=3; DA='x.txt';"));
  at(" *** NOTE *** THE FACTOR LOADINGS FILE IS WRITTEN ONLY WITH COMPONENT=PA.");
  for (const auto& f : files()) EXPECT_NE(f, "x.txt");
}

TEST_F(FactorChoice, BootstrapParallelAnalysisOfRawData) {
  job(efa9("METHOD=ML; COMPONENT=PA; DISTRIBUTION=BOOTSTRAP; CYCLE=100;"));
  const std::vector<std::string> t = table();
  ASSERT_EQ(t.size(), 17u);
  // CYCLE replaces the 1000 sets seen without it, and the count is padded to four places.
  EXPECT_EQ(t[1], " BASED ON  100 SETS OF BOOTSTRAP DATA");
  double mean = 0.0;
  for (int j = 0; j < 9; ++j) mean += zav::testing::numbers_of(t[6 + j])[2];
  EXPECT_NEAR(mean, 9.0, 0.005);
}

TEST_F(FactorChoice, EfacFitsTheOneFactorMatrixAndRefusesAnIndefiniteOne) {
  job(matrix_job(kOne4, "METHOD=EF; NFACTOR=1;"));
  EXPECT_FALSE(has_prefix(" COMMUNALITIES FAILED TO CONVERGE"));
  const int k = at(" UNROTATED FACTOR LOADINGS (PATTERN)");
  const auto rows = rows_after(k, 4);
  ASSERT_EQ(rows.size(), 4u);
  const double l[4] = {0.8, 0.7, 0.6, 0.5};
  // Comparing whole vectors checks the number of columns too: each row must hold one number, and
  // its printed decimals must read back as exactly the literal, with a positive sign.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i], std::vector<double>{l[i]});

  job(matrix_job(kNpd3, "METHOD=EF; NFACTOR=1;"), 1);
  at(" *** ERROR IN FACTOR ANALYSIS.  CORRELATION MATRIX IS NOT POSITIVE DEFINITE.");
  EXPECT_FALSE(has_prefix(" UNROTATED FACTOR LOADINGS"));
  EXPECT_FALSE(has_prefix(" FACTOR LOADINGS FROM"));
}

TEST_F(FactorChoice, GeominFindsTheReferenceMinimum) {
  job(efa9("METHOD=ML; NFACTOR=3; ROTATE=GEOMIN;"));
  const int k = at(" BEST  GEOMIN   ROTATION OF 100 RANDOM STARTS:");
  ASSERT_GE(k, 0);
  const std::string& line = out[k + 1];
  ASSERT_NE(line.find("ITERATIONS, MINIMIZED FUNCTION ="), std::string::npos) << line;
  EXPECT_NEAR(std::stod(line.substr(line.find('=') + 1)), 0.4592605, 1e-5);
  const int l = at_prefix(" FACTOR LOADINGS FROM OBLIQUE GEOMIN ROTATION");
  const auto rows = rows_after(l, 9);
  std::vector<std::vector<double>> ref;
  for (const auto& r : zav::testing::read_csv(kReference + "hs9.efa3.geomin.csv"))
    ref.push_back({std::stod(r[1]), std::stod(r[2]), std::stod(r[3])});
  // The matching below indexes nine rows, so a short table has to stop the test here.
  ASSERT_EQ(rows.size(), 9u);
  // Match the printed columns to the reference's by their largest loadings.
  int match[3], sign[3];
  // Rotation fixes neither the order nor the sign of the factors. Each printed column is therefore
  // tried against the three reference columns with both signs, six candidates in all, and the one
  // with the smallest largest absolute difference is kept.
  for (int j = 0; j < 3; ++j) {
    // Starts far above a difference between loadings, so the first candidate is accepted and match
    // and sign get their values.
    double best = 1e9;
    for (int m = 0; m < 3; ++m)
      for (int s : {1, -1}) {
        double d = 0.0;
        for (int i = 0; i < 9; ++i) d = std::max(d, std::fabs(rows[i][j] - s * ref[i][m]));
        if (d < best) {
          best = d;
          match[j] = m;
          sign[j] = s;
        }
      }
    EXPECT_LT(best, 1e-3) << "column " << j;
  }
  const double phi[3][3] = {{1.0, 0.2295941121, -0.3271599306},
                            {0.2295941121, 1.0, -0.2776651888},
                            {-0.3271599306, -0.2776651888, 1.0}};
  const int c = at(" FACTOR CORRELATIONS FOR ROTATED FACTORS", l);
  for (int i = 1; i < 3; ++i) {
    // Row i of the printed lower triangle; its first three characters are cut off so that they add
    // nothing to the i + 1 values expected, the diagonal among them.
    const auto v = zav::testing::numbers_of(out[c + 4 + i].substr(3));
    ASSERT_EQ(v.size(), static_cast<std::size_t>(i + 1));
    // The reference correlation is looked up by matched columns and changes sign when just one of
    // the two factors is reflected. If printed columns 0 and 1 match reference columns 1 and 0
    // with signs -1 and 1, the expected value is -0.2296; with both reflected it stays 0.2296.
    for (int j = 0; j < i; ++j)
      EXPECT_NEAR(v[j], sign[i] * sign[j] * phi[match[i]][match[j]], 1e-3) << i << "," << j;
  }
}

TEST_F(FactorChoice, APartiallySpecifiedTargetFollowsVarimax) {
  job(efa9("METHOD=ML; NFACTOR=3; ROTATE=VARIMAX T0;"));
  const int v = at_prefix(" FACTOR LOADINGS FROM VARIMAX ROTATION");
  // Passing the position of an earlier heading as the start makes these searches check the order
  // of the sections, not just their presence.
  at(" THIS MATRIX IS USED FOR THE PARTIALLY SPECIFIED TARGET", v);
  const int b = at(" BEST TARGET ROTATION OF 100 RANDOM STARTS:", v);
  const int t = at_prefix(" FACTOR LOADINGS FROM OBLIQUE PARTIALLY SPECIFIED TARGET ROTATION", b);
  at(" FACTOR CORRELATIONS FOR ROTATED FACTORS", t);
  at(" THIS MATRIX IS USED TO BUILD THE FACTOR MODEL:", t);
}

TEST_F(FactorChoice, ASimulationNeedsAFixedNumberOfFactors) {
  const std::string simulation = "/SIMULATION\n REPLICATIONS=2; BOOTSTRAP=301;\n";
  // Parallel analysis is refused even though NFACTOR is given as well.
  job(efa9("NFACTOR=3; COMPONENT=PA;", simulation), 1);
  const int k = at(" *** ERROR *** SIMULATION WITH FACTOR ANALYSIS REQUIRES THAT");
  EXPECT_EQ(out[k + 1], std::string(15, ' ') + "THE NUMBER OF FACTORS MUST BE FIXED.");
  // The same simulation without COMPONENT=PA must run, which ties the refusal to that setting.
  job(efa9("NFACTOR=3;", simulation));
  EXPECT_FALSE(has_prefix(" *** ERROR *** SIMULATION WITH FACTOR ANALYSIS REQUIRES THAT"));
}

}  // namespace
