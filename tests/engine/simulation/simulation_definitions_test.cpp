// The simulation definitions' refusals: a chi or chi-square base with the
// power method or a function transformation (their moments are not those
// the standardisation assumes), and a model population without start
// values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

TEST(Simdef, ChiBasesRefuseSkewnessKurtosisAndFunctions) {
  test::ListingRun l;
  zav::Run& run = l.run;
  run.IOUNIT.interface = -21;
  run.IGROUP = 1;
  run.NGRDEF = 1;
  run.SPECIFICATIONS.KNNN = 100;
  run.SIMINF.POPULATION = kPopulationMatrix;
  run.SIMINF.NSIMVAR = 3;
  // V1 chi-square of 2 df (code 4) with skewness; V2 chi of 1 df (code -1)
  // with the logarithm; V3 normal.
  const double skew[] = {1.0, 0.0, 0.0}, kurt[] = {0.0, 3.0, 0.0}, means[] = {0, 1, 0, 1, 0, 1};
  const std::int32_t codes[] = {4, 0, 2, 0, -1, 0, 2, 0, 2, 0, 2, 0}, types[] = {2, 3, 1}, sel[] = {1, 1, 1};
  const double moments[] = {1, 0, 1, 0, 0, 1};
  SimulationInputs in;
  in.skewness = skew;
  in.kurtosis = kurt;
  in.means_constant = means;
  in.distribution = codes;
  in.transformation = types;
  in.selection = sel;
  in.moments = moments;
  in.moment_order = 3;
  SIMDEF(run, in);
  EXPECT_EQ(run.NERR, 2);
  const std::vector<std::string> out = l.lines();
  const std::string second = std::string(15, ' ') + "CANNOT BE COMBINED WITH SKEWNESS, KURTOSIS, **, E OR L.";
  int found = 0;
  for (std::size_t i = 1; i + 1 < out.size(); ++i) {
    for (const char* v : {"V1", "V2"}) {
      if (out[i] !=
          std::string(" *** ERROR *** VARIABLE ") + v + " HAS A CHI OR CHI-SQUARE DISTRIBUTION, WHICH")
        continue;
      EXPECT_EQ(out[i - 1], "");
      EXPECT_EQ(out[i + 1], second);
      ++found;
    }
  }
  EXPECT_EQ(found, 2);
  // No correlation matrix for a refused population.
  for (const std::string& s : out) EXPECT_EQ(s.find("DATA GENERATED BASED ON"), std::string::npos);
}

TEST(Chkinit, AFreeParameterWithoutAStartValue) {
  test::ListingRun l;
  const double phi[] = {1.0, 0.5}, gamma[] = {-9999.0}, beta[] = {0.2};
  CHKINIT(l.run, phi, 2, gamma, 1, beta, 1, l.run.IOUNIT.report);
  EXPECT_EQ(l.run.NERR, 1);
  EXPECT_EQ(l.lines(), (std::vector<std::string>{
                           "", " *** ERROR *** POPULATION=MODEL, BUT SOME MODEL PARAMETERS HAVE NO",
                           std::string(15, ' ') + "INITIAL ESTIMATES."}));
  test::ListingRun ok;
  const double started[] = {9998.0};
  CHKINIT(ok.run, phi, 2, started, 1, beta, 1, ok.run.IOUNIT.report);
  EXPECT_EQ(ok.run.NERR, 0);
  EXPECT_TRUE(ok.lines().empty());
}

}  // namespace
}  // namespace zav
