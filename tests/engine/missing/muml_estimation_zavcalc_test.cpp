// A MUML job estimated from its generated model file: muml4.dat (V1-V4,
// 198 cases in 30 clusters of 4 to 10 cases, cluster V5) with a one-factor
// within model whose copy on the between level gets its own factor,
// intercepts and disturbances. The estimates, the chi-square and the
// standard errors are those of the offline fit
// muml_reference/muml_reference.py: the two-group normal ML function with
// weights N - G - 1 = 167 and G - 1 = 29, minimised by damped Newton steps
// to a gradient of 3e-7; the standard errors from I^-1 B I^-1, I the two
// groups' expected information, B the same with the between group's part
// at weight G and the between sample matrix's excess variance from the
// unequal cluster sizes (D = 0.1390184663 from the exact variance of the
// cluster means' quadratic form), and for the intercepts the variance of
// their score under the clusters' grand mean, (G - 1)^2 d' Sigma_B^-1 V
// Sigma_B^-1 d with V = sum n_g^2 / N^2 Sigma_b + Sigma_W / N ("corrected
// se with the means" lines of its output; the two-group form, "corrected
// se", gave the intercepts about sqrt(c) times these, 0.171 for a1).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

struct Value {
  const char* name;
  double estimate, se;
};

class MumlEstimation : public Zavcalc {
 protected:
  // The values of the last .zvi record of this name.
  std::vector<double> last_record(const std::string& name) {
    const auto all = zvi_record_values(name);
    return all.empty() ? std::vector<double>() : all.back();
  }
  // The job of the cases in muml4.dat as `data` holds them; its chi-square
  // line, no note or warning of the correction, the 20 estimates and
  // standard errors to 1e-4 relative. The between group's record holds
  // all 20 parameters: phi_w, phi_b, psi1-4, d1-4, l2-l4, then the
  // intercepts a and the between loadings b as the equations of F2-F5
  // take them.
  void check(const std::string& data, int cases, const char* chi_line, const Value (&reference)[20]) {
    write("muml4.dat", data);
    const auto out =
        run_job("/TITLE\n muml four variables\n/SPECIFICATIONS\n DATA='muml4.dat'; VARIABLES=5; CASES=" +
                std::to_string(cases) +
                "; MULTILEVEL=MUML; CLUSTER=V5;\n/MODEL\n (V1-V4) ON F1 = .8*;\n VAR F1 = .9*;\n"
                " VAR E1-E4 = .5*;\n/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n/END\n");
    EXPECT_GE(find_line(out, chi_line), 0);
    EXPECT_LT(
        find_line(
            out,
            " *** NOTE *** THE MUML CORRECTION OF THE STANDARD ERRORS IS NOT AVAILABLE IN THIS VERSION."),
        0);
    EXPECT_LT(find_line(out, " *** WARNING *** STANDARD ERRORS CANNOT BE CORRECTED"), 0);
    const std::vector<double> estimates = last_record("FREE PARAMETER VALUES");
    const std::vector<double> se = last_record("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(estimates.size(), 20u);
    ASSERT_EQ(se.size(), 20u);
    for (std::size_t k = 0; k < 20; ++k) {
      EXPECT_NEAR(estimates[k], reference[k].estimate, 1e-4 * reference[k].estimate) << reference[k].name;
      EXPECT_NEAR(se[k], reference[k].se, 1e-4 * reference[k].se) << reference[k].name;
    }
  }
  std::string muml4() {
    std::ifstream data(std::string(ZAV_TEST_SOURCE_DIR) + "/muml_reference/muml4.dat");
    return std::string(std::istreambuf_iterator<char>(data), {});
  }
};

TEST_F(MumlEstimation, TheTwoGroupFitOfTheGeneratedFileIsTheOfflineOne) {
  const Value reference[20] = {
      {"phi_w", 1.26918885, 0.17682142}, {"phi_b", 0.49429690, 0.23594552}, {"psi1", 0.34943176, 0.05338464},
      {"psi2", 0.35128101, 0.04525394},  {"psi3", 0.32559297, 0.05478183},  {"psi4", 0.26930044, 0.04047175},
      {"d1", 0.08356347, 0.07873879},    {"d2", 0.24117498, 0.09177253},    {"d3", 0.11324769, 0.09062545},
      {"d4", 0.21547419, 0.08269938},    {"l2", 0.74010837, 0.05349764},    {"l3", 1.07143400, 0.06351711},
      {"l4", 0.85994330, 0.05358267},    {"a1", 0.06028589, 0.06671894},    {"a2", 0.10245155, 0.06033692},
      {"b2", 0.73874667, 0.21680347},    {"a3", 0.32182800, 0.07158115},    {"b3", 1.06727660, 0.23838238},
      {"a4", 0.42968884, 0.05207941},    {"b4", 0.46302412, 0.19611993}};
  check(muml4(), 198, "  CHI-SQUARE =        7.423 BASED ON       4 DEGREES OF FREEDOM", reference);
}

// Equal clusters (the first 4 cases of each, 120 cases): c = 4, D = 0, so
// the correction only weighs the between group's information by G = 30
// instead of G - 1 in the middle of the sandwich, and the intercepts' by
// the variance of the grand mean ("python3 muml_reference.py --first 4":
// its estimates, "corrected se with the means" lines and chi-square
// 9.108475).
TEST_F(MumlEstimation, EqualClustersOnlyReweighTheBetweenGroup) {
  std::istringstream all(muml4());
  std::string data, line;
  std::map<std::string, int> seen;
  while (std::getline(all, line)) {
    std::istringstream fields(line);
    std::string v;
    for (int k = 0; k < 5; ++k) fields >> v;
    if (++seen[v] <= 4) data += line + "\n";
  }
  const Value reference[20] = {
      {"phi_w", 1.20052735, 0.23670156}, {"phi_b", 0.47337949, 0.27600408}, {"psi1", 0.39455046, 0.07960605},
      {"psi2", 0.37888635, 0.06690671},  {"psi3", 0.35529551, 0.07807774},  {"psi4", 0.25266360, 0.05642578},
      {"d1", 0.10451301, 0.10144335},    {"d2", 0.26876883, 0.11551634},    {"d3", 0.15584771, 0.13059005},
      {"d4", 0.21602265, 0.09785533},    {"l2", 0.75947519, 0.07927359},    {"l3", 1.05164574, 0.09233528},
      {"l4", 0.90151456, 0.07929159},    {"a1", 0.10682500, 0.09021557},    {"a2", 0.12960000, 0.08388990},
      {"b2", 0.80648514, 0.27138368},    {"a3", 0.42213333, 0.09964006},    {"b3", 1.13959959, 0.32714480},
      {"a4", 0.59037500, 0.07232673},    {"b4", 0.47012333, 0.23583504}};
  check(data, 120, "  CHI-SQUARE =        9.108 BASED ON       4 DEGREES OF FREEDOM", reference);
}

}  // namespace
}  // namespace zav::testing
