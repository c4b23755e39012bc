// A later job of the same run, in-process on one run object: after a
// covariate reliability model with the lower bounds requested, the next
// job's settings are its own. The nine ability tests' model then prints
// the reliability block of a fresh run and nothing of the earlier job:
// alpha 9/8 (1 - tr S / 1'S1) = 0.7604886 from hs9.cov, rho 1 - sum theta
// / 1'Sigma 1 = 0.8453352 from the reference estimates, no lambda4, no
// coefficients of the bound loadings, no bounds and no memory note.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/reliability_settings.h"
#include "driver/job_driver.h"
#include "job_fixture.h"

namespace zav {
namespace {

using testing::JobRun;

std::string reference(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
  std::string text;
  for (std::string line; std::getline(in, line);) text += line + "\n";
  return text;
}

// hs9_cov.zav with `print` before /TECHNICAL, and with its model replaced
// by `reliability` when that is given.
std::string hs9(const std::string& print, const std::string& reliability = "") {
  std::string text = reference("hs9_cov.zav");
  const auto technical = text.find("/TECHNICAL");
  if (reliability.empty()) return text.substr(0, technical) + print + text.substr(technical);
  const auto model = text.find("/EQUATIONS");
  return text.substr(0, model) + "/RELIABILITY\n" + reliability + print + text.substr(technical);
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The reliability block: from its heading to the iterative summary.
std::vector<std::string> block(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  bool in = false;
  for (const std::string& l : lines) {
    if (l.compare(0, 26, "  RELIABILITY COEFFICIENTS") == 0) in = true;
    if (l.find("ITERATIVE SUMMARY") != std::string::npos) in = false;
    if (in) kept.push_back(l);
  }
  return kept;
}

bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

TEST(LaterJob, StartsFromItsOwnReliabilitySettings) {
  const std::string bounds = "/PRINT\n RELIABILITY=YES; ZVI;\n";
  const std::string plain = "/PRINT\n ZVI;\n";
  JobRun t(hs9(bounds, " SCALE = V1 TO V3;\n COVARIATES = V4, V5;\n SP;\n"));
  const std::vector<std::string> first = t.go();
  ASSERT_TRUE(has_prefix(first, "  SPLIT HALF RELIABILITY LAMBDA4 (0.95)"));
  ASSERT_TRUE(has_prefix(first, "  RELIABILITY COEFFICIENT RHO BASED ON BLB LOADINGS"));
  ASSERT_TRUE(has_prefix(first, "  GREATEST LOWER BOUND RELIABILITY"));

  // The next job's start.
  NXTLVL(t.run);
  const ReliabilitySettings initial;
  EXPECT_EQ(t.run.RELINF.RELSTAGE, 0);
  EXPECT_EQ(t.run.RELINF.TWOSTAGE, 0);
  EXPECT_EQ(t.run.RELINF.COVFACTOR, 0);
  EXPECT_FALSE(t.run.RELINF.SPLITHALF);
  EXPECT_FALSE(t.run.RELINF.COVBASED);
  EXPECT_EQ(t.run.RELINF.L4PROB, initial.L4PROB);
  EXPECT_EQ(t.run.RELINF.L4STARTS, initial.L4STARTS);
  EXPECT_EQ(t.run.PRTINF.IRELPR, -2);

  // The nine tests' model as the later job of the same run object.
  t.write("z.zav", hs9(plain));
  MAIN__(t.run, {"zavcalc", "IN=" + t.path("z.zav"), "OUT=" + t.path("z.out"), "LEN=2000000"});
  const std::vector<std::string> later = read_lines(t.path("z.out"));
  const std::vector<std::string> got = block(later);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], "  RELIABILITY COEFFICIENTS");
  EXPECT_EQ(got[2], "  CRONBACH'S ALPHA                                   =     0.760");
  EXPECT_EQ(got[3], "  RELIABILITY COEFFICIENT RHO                        =     0.845");
  for (const char* absent : {"  SPLIT HALF", "  COVARIATE-", "  RELIABILITY COEFFICIENT RHO BASED ON",
                             "  GREATEST LOWER BOUND", "  GLB RELIABILITY", "  SHAPIRO'S",
                             " NOT ENOUGH MEMORY", "  COEFFICIENT ALPHA FOR AN OPTIMAL SHORT SCALE"})
    EXPECT_FALSE(has_prefix(later, absent)) << absent;
  const ModelStatisticsStore& st = t.run.ModelStatistics;
  EXPECT_NEAR(st.S(22), 0.7604886, 1e-6);
  EXPECT_NEAR(st.S(32), 0.8453352, 1e-4);
  for (int k = 35; k <= 43; ++k) EXPECT_EQ(st.S(k), -9.0) << k;

  // The same block as the model's own run on a fresh run object.
  JobRun fresh(hs9(plain));
  fresh.go();
  std::vector<std::string> alone;
  for (std::string l : fresh.lines) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    alone.push_back(l);
  }
  EXPECT_EQ(got, block(alone));
}

}  // namespace
}  // namespace zav
