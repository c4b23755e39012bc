// The technical data file's description and codebook of
// hs9_cfa_robust.zav with /OUTPUT PARAMETERS, STANDARD ERRORS, CODEBOOK,
// LISTING. The expected layout follows from the file's items: a summary
// section of 13 lines (the heading, 14 integers, 20 probabilities on 2
// lines, 83 statistics on 9), then the 9-number line (14), the 21
// estimates (15-17), standard errors (18-20) and robust standard errors
// (21-23), the 9 model-based standard deviations of the dependent (24-25)
// and the 12 of the independent variables (26-27): 27 lines a set, and
// 8 header lines + 117 summary entries + 9 + 3 x 21 + 9 + 12 = 218
// codebook lines. The robust standard errors are the reference file's
// robust_se (an independent SEM program).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

class CodebookRun : public Zavcalc {
 protected:
  std::vector<std::string> run_codebook(const std::string& method, const std::string& data) {
    std::string text = slurp("hs9_cfa_robust.zav");
    text = edit(text, "METHOD=ML,ROBUST;", method);
    text =
        edit(text, "/TECHNICAL\n",
             "/OUTPUT\n PARAMETERS; STANDARD ERRORS; CODEBOOK; LISTING; DATA='" + data + "';\n/TECHNICAL\n");
    write("hs9.dat", slurp("hs9.dat"));
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    return lines("x.out");
  }
};

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string i8(int v) {
  std::string s = std::to_string(v);
  return blanks(8 - static_cast<int>(s.size())) + s;
}

// The 23 items' values as a header vector: lines of 14, 8 and 1.
std::vector<std::string> header_vector(const std::vector<int>& v) {
  std::vector<std::string> out;
  for (const auto& [from, to] : {std::pair{0, 14}, std::pair{14, 22}, std::pair{22, 23}}) {
    std::string line = blanks(8);
    for (int i = from; i < to; ++i) line += i8(v[static_cast<std::size_t>(i)]);
    out.push_back(line);
  }
  return out;
}

std::string entry(const std::string& key, int line, const std::string& description) {
  std::string d = description;
  d.resize(60, ' ');
  std::string k = key;
  k.resize(8, ' ');
  return k + i8(line) + " " + d + " ";
}

int count_after(const std::vector<std::string>& out, const std::string& text) {
  const int at = find_prefix(out, text);
  if (at < 0) return -1;
  return std::stoi(out[static_cast<std::size_t>(at)].substr(text.size()));
}

TEST_F(CodebookRun, OneMethodDescribesAndIndexesItsSet) {
  const auto out = run_codebook("METHOD=ML,ROBUST;", "hs9r.dat");
  EXPECT_EQ(count_after(out, "  TOTAL NUMBER OF LINES IN SUMMARY SECTION IS:"), 13);
  EXPECT_EQ(count_after(out, "  TOTAL NUMBER OF LINES PER SET IS:"), 27);

  const auto data = lines("hs9r.dat");
  ASSERT_EQ(data.size(), 27u);
  EXPECT_EQ(data[0], "ANALYSIS USING METHOD = ML   +ROBUST   ");
  EXPECT_EQ(data[1].substr(0, 8), "      13");
  // Lines 21-23: the robust standard errors in the engine's order (factor
  // covariances, error variances, loadings).
  std::vector<double> file;
  for (const auto& r : read_csv(reference_file("hs9_cfa_ml.estimates.csv")))
    if (r.size() >= 8) file.push_back(std::stod(r[7]));
  ASSERT_EQ(file.size(), 21u);
  std::vector<double> expected(file.begin() + 18, file.end());
  expected.insert(expected.end(), file.begin() + 9, file.begin() + 18);
  expected.insert(expected.end(), file.begin(), file.begin() + 9);
  std::vector<double> rse;
  for (int k = 20; k < 23; ++k)
    for (std::size_t c = 0; c + 16 <= data[static_cast<std::size_t>(k)].size(); c += 16) {
      std::string field = data[static_cast<std::size_t>(k)].substr(c, 16);
      for (char& ch : field)
        if (ch == 'D') ch = 'E';
      rse.push_back(std::stod(field));
    }
  ASSERT_EQ(rse.size(), 21u);
  for (int k = 0; k < 21; ++k) EXPECT_NEAR(rse[k], expected[k], expected[k] * 1e-3) << k;

  const auto cbk = lines("hs9r.cbk");
  ASSERT_EQ(cbk.size(), 218u);
  EXPECT_EQ(cbk[0], blanks(8) + i8(27));
  EXPECT_EQ(cbk[1], blanks(8) + i8(0) + i8(1) + i8(0));
  std::vector<int> counts(23, 0), firsts(23, 0);
  // PA, ST, RST, ..., STDD (22), STDI (23).
  counts[0] = counts[1] = counts[2] = 21;
  counts[21] = 9;
  counts[22] = 12;
  firsts[0] = 15;
  firsts[1] = 18;
  firsts[2] = 21;
  firsts[21] = 24;
  firsts[22] = 26;
  const auto c = header_vector(counts), f = header_vector(firsts);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(cbk[2 + k], c[k]) << k;
    EXPECT_EQ(cbk[5 + k], f[k]) << k;
  }
  EXPECT_EQ(cbk[8], entry("METHOD", 2, "ESTIMATION METHOD (LS,GLS,ML,ELS,EGLS,ERLS,AGLS,HKGLS,HKRLS)"));
  for (const std::string key : {"N", "NINP2", "NDEP2"})
    EXPECT_GE(find_prefix(cbk, key + blanks(8 - static_cast<int>(key.size())) + i8(14)), 0) << key;
  EXPECT_GE(find_line(cbk, entry("PA1", 15, "PARAMETER ESTIMATES")), 0);
  EXPECT_GE(find_line(cbk, entry("PA9", 16, "PARAMETER ESTIMATES")), 0);
  EXPECT_GE(find_line(cbk, entry("RST1", 21, "ROBUST STANDARD ERRORS")), 0);
  EXPECT_EQ(cbk.back(), entry("STDI12", 27, "MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS."));
  for (std::size_t k = 8; k < cbk.size(); ++k) EXPECT_EQ(cbk[k].size(), 78u) << k;
}

TEST_F(CodebookRun, SeveralMethodsWriteNoCodebook) {
  const auto out = run_codebook("METHOD=LS,ML,ROBUST;", "hs9r.dat");
  EXPECT_GE(find_line(out, " *** WHEN MULTIPLE METHODS ARE RUN, CODEBOOK IS NOT WRITTEN."), 0);
  EXPECT_GE(find_prefix(out, "  TOTAL NUMBER OF LINES PER SET IS:"), 0);
  EXPECT_TRUE(lines("hs9r.cbk").empty());
  EXPECT_FALSE(lines("hs9r.dat").empty());
}

TEST_F(CodebookRun, TheCodebookGoesBesideTheDataFile) {
  write("out.d/.keep", "");
  run_codebook("METHOD=ML,ROBUST;", "out.d/run");
  EXPECT_EQ(lines("out.d/run.cbk").size(), 218u);
}

}  // namespace
}  // namespace zav::testing
